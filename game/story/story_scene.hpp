#pragma once
// The story between missions: a run of staged pages, each with its actors, a camera placement, a
// duration and a line of narration typed letter by letter into a panel. How far the career has come
// (the stored mission) picks the run; the last page, or the skip button, hands over to the game
// scene through the loading scene.
#include "platform/audio/audio_backend.hpp"
#include "platform/core/world.hpp"

#include <string>
#include <vector>

namespace game {

class StoryScene : public ape::Behaviour {
    APE_TYPE(StoryScene)
  public:
    struct Scenes {
        std::string scene;                     // the page's name, for the reader of the scene file
        ape::Ref<ape::GameObject> Actors;      // the page's characters; active while it shows
        ape::Ref<ape::GameObject> camPosition; // where the camera stands
        ape::Ref<ape::GameObject> lookPoint;   // what it looks at when the page starts; may be none
        float time = 5;                        // seconds, scaled time
        std::string narration;                 // empty: the previous page's text stays
        bool night = false;                    // the page is lit by the scene's night set
        static void reflect(ape::RecordBuilder<Scenes>& r);
    };

    // The pages a run shows, first to last, by the stored mission.
    struct Run {
        int first = 0;
        int last = 0;
        bool operator==(const Run&) const = default;
    };
    static Run runFor(int quest);
    // How many actors a page's motion moves (its actor group needs at least that many children).
    static int actorsUsed(int page);
    static constexpr float kLetterDelay = 0.01f; // seconds between two typed letters

    int QID = 0; // kept for the scene files; the run comes from the store
    ape::Ref<ape::GameObject> Camera;
    ape::Ref<ape::GameObject> panel; // its first text label below it receives the narration
    std::vector<ape::SoundRef> sounds;
    ape::Ref<ape::GameObject> daylight, underWaterLight;
    std::vector<Scenes> SceneNum{1};

    void onStart() override;
    void onUpdate() override;

    void skipStory();
    void startScene();
    ape::Routine nextText();
    ape::Routine waitForNext(float delay);

    int page() const { return scene_; }
    int lastPage() const { return lastingScene_; }
    bool moving() const { return allow_; }

  private:
    const Scenes* pageAt(int page) const;
    ape::GameObject* narrationLabel() const;
    void showActors(int page, bool on);
    void placeCamera(const Scenes& s);
    void lightFor(const Scenes& s);
    void move(int page);

    int lastingScene_ = 0;
    bool allow_ = false;
    int scene_ = 0;
    bool handedOver_ = false;
};

} // namespace game
