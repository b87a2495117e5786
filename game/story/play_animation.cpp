#include "game/story/play_animation.hpp"

#include "platform/anim/animator.hpp"
#include "platform/log/log.hpp"

namespace game {

void PlayAnimation::onStart() {
    animator_ = get<ape::Animator>();
    if (!animator_)
        ape::log("PlayAnimation on ", gameObject().path(), ": no Animator on the object to play \"",
                 startAnim, "\"");
}

// Asking again every frame must not restart the state, or a looping animation would stand still
// on its first frame.
void PlayAnimation::onUpdate() {
    if (!allow_ || !animator_ || startAnim.empty()) return;
    if (animateOnce) {
        allow_ = false;
        animator_->play(startAnim);
    } else if (!animator_->isInState(startAnim)) {
        animator_->play(startAnim);
    }
}

APE_REGISTER(PlayAnimation, t) {
    t.field("startAnim", &PlayAnimation::startAnim).field("animateOnce", &PlayAnimation::animateOnce);
}

} // namespace game
