#pragma once
// Seams that several subsystems call: what they report to the mission manager, the HUD and panels
// it owns, the game scene's shared sounds, the screen fader and the link to the mission manager's
// object. Each interface is implemented by one behaviour of a higher subsystem (named by
// kImplementer), which derives from ape::Behaviour first and the interface next; callers find it
// by type (ape::findSeam, ape::seamOn) and skip it, said once in the log, while it is missing.
#include "platform/core/seam.hpp"

#include <string>
#include <string_view>

namespace game {

// ---- The mission manager (QuestManager, on the game scene's hub object)

// What the rest of the game reports to the running mission. Target names are matched exactly,
// case-sensitively, against the running quest's targets.
class MissionEvents {
  public:
    static constexpr std::string_view kImplementer = "QuestManager";
    virtual ~MissionEvents() = default;
    virtual void reached(std::string targetName) = 0;      // a place or switch point was reached
    virtual void consumed(std::string targetName) = 0;     // something was eaten or picked
    virtual void targetKilled(std::string targetName) = 0; // a character died or an object was taken
    virtual void targetGoal(std::string targetName) = 0;   // a thrown object hit its goal
    virtual void GameOver() = 0;                           // the player died
    virtual void GameOver(std::string reason) = 0;         // lost, with the text for the panel
    virtual int getQuestID() = 0;                          // the running mission's id
};

// The in-game HUD as a whole, and the pause window.
class MissionHud {
  public:
    static constexpr std::string_view kImplementer = "QuestManager";
    virtual ~MissionHud() = default;
    virtual void hideGUI() = 0; // HUD, map, joystick and touch controls off (cut-scenes, sleep, charges)
    virtual void showGUI() = 0; // and back
    virtual void PauseMenu() = 0;
};

// Scene objects the mission manager holds that other subsystems work with.
class MissionObjects {
  public:
    static constexpr std::string_view kImplementer = "QuestManager";
    virtual ~MissionObjects() = default;
    virtual ape::GameObject* touchControls() const = 0; // the on-foot touch-controls panel
    virtual ape::GameObject* interactPanel() const = 0; // the interaction panel the rifle pick-up opens
    virtual ape::GameObject* screenFader() const = 0;   // the full-screen fader (carries a ScreenFade)
};

// The chain of destinations a mission reveals one after another (PointsAndDestinations).
class DestinationChain {
  public:
    static constexpr std::string_view kImplementer = "PointsAndDestinations";
    virtual ~DestinationChain() = default;
    // `triggerer` was picked up or reached; the destination that goes with it is shown.
    virtual void showNext(ape::GameObject* triggerer) = 0;
};

// The texts of the throwing HUD that missions and characters write (HUDEventHandler, on the hub).
class HudEventTexts {
  public:
    static constexpr std::string_view kImplementer = "HUDEventHandler";
    virtual ~HudEventTexts() = default;
    // The label objects (a text on the object or its first text child), or null.
    virtual ape::GameObject* scoreText() const = 0;
    virtual ape::GameObject* waitText() const = 0;
};

// ---- The game scene's shared one-shot sounds (SoundContainer, on the hub)

class SceneSounds {
  public:
    static constexpr std::string_view kImplementer = "SoundContainer";
    virtual ~SceneSounds() = default;
    // Each plays its clip once at volume 1 on the container's own audio source.
    virtual void PlayPickObjectSound() = 0;
    virtual void PlayKickSound() = 0;
    virtual void PlayOpenDoorSound() = 0;
    virtual void PlayfallSound() = 0;
    virtual void PlayBullyLaughSound() = 0;
    virtual void PlayTeacherHitSound() = 0;
    // The drinking clip, which the mission's drink routine plays itself (at volume 0.9).
    virtual ape::SoundRef drinkSound() const = 0;
};

// ---- The full-screen fader (Fader, on the object MissionObjects::screenFader names)

class ScreenFade {
  public:
    static constexpr std::string_view kImplementer = "Fader";
    virtual ~ScreenFade() = default;
    virtual void ExecuteFading() = 0; // one flash: up to opaque and back
};

// ---- The link from an object to the game manager object (Manager, on the player and others)

class ManagerLink {
  public:
    static constexpr std::string_view kImplementer = "Manager";
    virtual ~ManagerLink() = default;
    // The object carrying the mission manager and its neighbours, or null.
    virtual ape::GameObject* gameManager() const = 0;
};

} // namespace game
