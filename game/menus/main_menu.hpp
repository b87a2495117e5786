#pragma once
// The main menu: buttons revealed one by one, the exit panel (also on Escape), the rating stars,
// the feedback e-mail, the store links and the two resets.
#include "platform/core/object.hpp"

#include <string>
#include <vector>

namespace ape {
class AudioSource;
}

namespace game {

class mainmenu : public ape::Behaviour {
    APE_TYPE(mainmenu)
  public:
    ape::Ref<ape::GameObject> exitscreen;               // the exit canvas; found above ExitPanel when unset
    std::vector<ape::Ref<ape::GameObject>> menuButtons; // revealed one by one
    ape::Ref<ape::GameObject> resetButton;
    ape::SoundRef sound_touch;
    std::vector<ape::Ref<ape::GameObject>> stars; // five star images
    ape::Ref<ape::GameObject> rateUsbuttons;      // shown for four or five stars
    ape::Ref<ape::GameObject> commentButton;      // shown for one to three
    ape::Ref<ape::GameObject> ExitPanel;
    std::string mailto, subject, body; // the feedback e-mail

    void onCreate() override;
    void onUpdate() override;

    void PlayLevel();
    void StarsSelection(int number);
    void SendEmail();
    void Rateus();
    void more();
    void fb();
    void twitter();
    void yt() {}
    void Exiitscreen();
    void noexit();
    void Exit();
    void Reset(ape::GameObject* button);
    void Resset();
    void Play_ButtonClickSound();

  private:
    ape::Routine StartButtons();
    ape::AudioSource* audio = nullptr;
    ape::SoundRef defaultClip;
};

} // namespace game
