#pragma once
// A scene's music. The loop plays on through the loads of scenes that ask for the same clip (the
// menus, the store and the loading screen share theirs) and changes or stops where a scene asks for
// another or none.
#include "platform/audio/audio_backend.hpp"
#include "platform/core/world.hpp"

namespace game {

class SceneMusic : public ape::Behaviour {
    APE_TYPE(SceneMusic)
  public:
    ape::SoundRef clip;
    float volume = 0.4f;

    void onEnable() override;
    void onDisable() override;

  private:
    bool claimed_ = false;
};

} // namespace game
