#pragma once
// The game scene's shared one-shot sounds: pick-ups, kicks, doors, falls, the bully's laugh and the
// teacher's slap, played on the audio source beside it; the drink sound is read by the drink routine.
#include "platform/audio/audio_backend.hpp"
#include "platform/core/world.hpp"

namespace ape {
class AudioSource;
}

namespace game {

class SoundContainer : public ape::Behaviour {
    APE_TYPE(SoundContainer)
  public:
    ape::SoundRef drinkSound, throwChalkSound, teacherHitSound, pickedObjectSound, bullyLaughSound, fallSound,
        kickSound, openDoorSound;

    void onStart() override;

    void PlayPickObjectSound() { play(pickedObjectSound); }
    void PlayKickSound() { play(kickSound); }
    void PlayOpenDoorSound() { play(openDoorSound); }
    void PlayfallSound() { play(fallSound); }
    void PlayBullyLaughSound() { play(bullyLaughSound); }
    void PlayTeacherHitSound() { play(teacherHitSound); }
    void PlayThrowChalkSound() { play(throwChalkSound); }
    // The drink routine plays this one at its own volume.
    void playDrink(float volume);

  private:
    void play(const ape::SoundRef& clip, float volume = 1);
    ape::AudioSource* source();
    ape::AudioSource* audioSource_ = nullptr;
    bool reported_ = false;
};

} // namespace game
