#pragma once
// The game scene's shared one-shot sounds: pick-ups, kicks, doors, falls, the bully's laugh and the
// teacher's slap, played on the audio source beside it; the drink sound is read by the drink routine.
#include "game/common/seams.hpp"
#include "platform/audio/audio_backend.hpp"
#include "platform/core/world.hpp"

namespace ape {
class AudioSource;
}

namespace game {

class SoundContainer : public ape::Behaviour, public SceneSounds {
    APE_TYPE(SoundContainer)
  public:
    // Set in scene files under the names drinkSound, throwChalkSound, teacherHitSound, ...
    ape::SoundRef drinkClip, throwChalkSound, teacherHitSound, pickedObjectSound, bullyLaughSound, fallSound,
        kickSound, openDoorSound;

    void onStart() override;

    void PlayPickObjectSound() override { play(pickedObjectSound); }
    void PlayKickSound() override { play(kickSound); }
    void PlayOpenDoorSound() override { play(openDoorSound); }
    void PlayfallSound() override { play(fallSound); }
    void PlayBullyLaughSound() override { play(bullyLaughSound); }
    void PlayTeacherHitSound() override { play(teacherHitSound); }
    void PlayThrowChalkSound() { play(throwChalkSound); }
    ape::SoundRef drinkSound() const override { return drinkClip; }

  private:
    void play(const ape::SoundRef& clip);
    ape::AudioSource* source();
    ape::AudioSource* audioSource_ = nullptr;
    bool reported_ = false;
};

} // namespace game
