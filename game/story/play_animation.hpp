#pragma once
// Starts a named state of the object's animation state machine from its first frame on: once, or
// kept playing (started again whenever something else took the machine out of it).
#include "platform/core/world.hpp"

#include <string>

namespace ape {
class Animator;
}

namespace game {

class PlayAnimation : public ape::Behaviour {
    APE_TYPE(PlayAnimation)
  public:
    std::string startAnim;
    bool animateOnce = false;

    void onStart() override;
    void onUpdate() override;

  private:
    ape::Animator* animator_ = nullptr;
    bool allow_ = true;
};

} // namespace game
