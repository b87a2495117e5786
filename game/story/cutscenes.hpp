#pragma once
// Staged moments inside the game scene: the per-mission camera glide, the two-shot opening of the
// first mission, the white flash between its shots, and the screen fader of vehicles and switches.
#include "game/common/seams.hpp"
#include "platform/core/object.hpp"

#include <string>
#include <vector>

namespace game {

class CutsceneManager : public ape::Behaviour {
    APE_TYPE(CutsceneManager)
  public:
    struct Scenes {
        ape::Ref<ape::GameObject> actor;        // what the camera looks at
        ape::Ref<ape::GameObject> initialPoint; // where the camera starts
        static void reflect(ape::RecordBuilder<Scenes>& r);
    };

    float speed = 0; // glide speed, units per second
    std::vector<Scenes> scene;

    void onUpdate() override;
    void StartCutscene(int quest, float time, ape::GameObject* cam);
    ape::Routine startScene(float time);

    bool running() const { return started_; }
    int questNo() const { return questNo_; }

  private:
    const Scenes* entry() const;
    bool started_ = false;
    int questNo_ = 0;
    ape::Ref<ape::GameObject> extraCam_;
};

class FirstCutScene : public ape::Behaviour {
    APE_TYPE(FirstCutScene)
  public:
    std::vector<ape::Ref<ape::GameObject>> Cameras;
    ape::Ref<ape::GameObject> FirstModels, SecondModels;
    ape::Ref<ape::GameObject> NotifyPanel;
    ape::Ref<ape::GameObject> NotifyText;

    void FirstScene();
    ape::Routine FirstScene1();

  private:
    ape::GameObject* camera(std::size_t i) const;
};

class Fadeinout : public ape::Behaviour {
    APE_TYPE(Fadeinout)
  public:
    ape::Ref<ape::GameObject> WhiteScreen;

    void onStart() override;
    void Enter();
    void Exit();
    ape::Routine FadeEnter();
    ape::Routine FadeExit() { return FadeEnter(); }

  private:
    ape::Routine fadeOpacity(float from, float to, float seconds, bool scaled);
};

class Fader : public ape::Behaviour, public ScreenFade {
    APE_TYPE(Fader)
  public:
    ape::Ref<ape::GameObject> faderImage; // the image; defaults to the one on this object

    void onStart() override;
    void ExecuteFading() override;
    ape::Routine FadingRoutine();
    // Current opacity, 0 to 1.
    float count() const { return static_cast<float>(level_) / 10.0f; }

  private:
    int level_ = 0; // opacity in tenths
};

} // namespace game
