/*
 * Plays one-shot sounds through the AudioSource on the same object. The Play methods hand their
 * clip to play(), which drops an unset clip before it asks source() for the output. The source is
 * looked up at the start and again on demand until one is found.
 */
#include "game/story/sound_container.hpp"

#include "platform/audio/audio.hpp"
#include "platform/log/log.hpp"

namespace game {

void SoundContainer::onStart() {
    audioSource_ = get<ape::AudioSource>();
}

// A sound asked for before the first frame still finds the source.
ape::AudioSource* SoundContainer::source() {
    if (!audioSource_) audioSource_ = get<ape::AudioSource>();
    // The missing source is logged once, but the lookup is repeated for later sounds.
    if (!audioSource_ && !reported_) {
        ape::log("SoundContainer on ", gameObject().path(),
                 ": no AudioSource on the object; its sounds stay silent");
        reported_ = true;
    }
    return audioSource_;
}

void SoundContainer::play(const ape::SoundRef& clip) {
    if (!clip) return;
    if (auto* s = source()) s->playOneShot(clip, 1);
}

APE_REGISTER(SoundContainer, t) {
    using S = SoundContainer;
    // The registered name drinkSound belongs to the field drinkClip, because drinkSound in the
    // class is the method that returns the clip.
    t.field("drinkSound", &S::drinkClip)
        .field("throwChalkSound", &S::throwChalkSound)
        .field("teacherHitSound", &S::teacherHitSound)
        .field("pickedObjectSound", &S::pickedObjectSound)
        .field("bullyLaughSound", &S::bullyLaughSound)
        .field("fallSound", &S::fallSound)
        .field("kickSound", &S::kickSound)
        .field("openDoorSound", &S::openDoorSound);
    t.method("PlayPickObjectSound", &S::PlayPickObjectSound)
        .method("PlayKickSound", &S::PlayKickSound)
        .method("PlayOpenDoorSound", &S::PlayOpenDoorSound)
        .method("PlayfallSound", &S::PlayfallSound)
        .method("PlayBullyLaughSound", &S::PlayBullyLaughSound)
        .method("PlayTeacherHitSound", &S::PlayTeacherHitSound)
        .method("PlayThrowChalkSound", &S::PlayThrowChalkSound);
}

} // namespace game
