#pragma once
// Start-up of the main menu scene: the logo (once per run), the privacy-policy gate (until it has
// been accepted once) and the short loading bar before the menu.
#include "platform/core/object.hpp"

#include <vector>

namespace game {

class LogoPresetation : public ape::Behaviour {
    APE_TYPE(LogoPresetation)
  public:
    ape::Ref<ape::GameObject> logoFiller; // not used by the sequence
    ape::Ref<ape::GameObject> logoPanel;  // the logo; its image and everything drawn below it fade
    ape::Ref<ape::GameObject> mainCanvas; // hidden while the logo shows
    ape::Ref<ape::GameObject> exitCanvas; // likewise
    ape::Ref<ape::GameObject> camera;     // not used by the sequence
    float speed = 0.5f;                   // opacity per second
    float loadSceneAfter = 4;             // seconds from the end of the fade-out to the menu

    void onCreate() override;
    void onUpdate() override;
    void WaitForEmpty();
    void StartMainCanvas();

    float opacity() const { return counter; }

  private:
    void setOpacity(float alpha);
    bool execution = false;
    float counter = 0;
    bool fill = false;
    bool empty = false;
    struct Faded {
        ape::Behaviour* part; // an Image or a Text below logoPanel
        float alpha;          // its alpha as the scene set it
    };
    std::vector<Faded> parts_;
};

class PrivacyPolicy : public ape::Behaviour {
    APE_TYPE(PrivacyPolicy)
  public:
    ape::Ref<ape::GameObject> LoadingCanvas; // shown once the policy has been accepted

    void onCreate() override;
    void AcceptPolicy();
    void Exit();
};

class LoadingOnMainMenu : public ape::Behaviour {
    APE_TYPE(LoadingOnMainMenu)
  public:
    ape::Ref<ape::GameObject> loadobj;          // the loading panel
    ape::Ref<ape::GameObject> loadingBarFiller; // an image whose fill is the bar
    ape::Ref<ape::GameObject> MainCanvas;       // shown when the bar is full
    float Speed = 0.2f;                         // fill per second: five seconds
    ape::Ref<ape::GameObject> MainCam;          // not used

    void onCreate() override;
    void onUpdate() override;

  private:
    float filled_ = 0;
};

} // namespace game
