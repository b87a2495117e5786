#pragma once
// Audio sources and the audio system. A source plays its clip on its own voice; one-shots get voices
// of their own so they overlap the source's clip and each other.
#include "platform/audio/audio_backend.hpp"
#include "platform/core/world.hpp"

#include <memory>
#include <string>

namespace ape {

class AudioSource : public Behaviour {
    APE_TYPE(AudioSource)
  public:
    SoundRef clip;
    float volume = 1;
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;

    void play();
    void stop();
    void pause() { stop(); }
    void playOneShot(const SoundRef& clip, float volumeScale = 1);
    void playOneShot(const std::string& clip, float volumeScale = 1) {
        playOneShot(SoundRef{clip}, volumeScale);
    }
    bool isPlaying() const;
    void setVolume(float v);
    int voice() const { return voice_; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    int voice_ = 0;
};

class AudioSystem : public System {
  public:
    AudioSystem();
    static AudioSystem& of(World& w) { return w.systemOrAdd<AudioSystem>(); }

    // Replaces the back end (the front end installs its device back end at start-up).
    void setBackend(std::unique_ptr<AudioBackend> b) { backend_ = std::move(b); }
    AudioBackend& backend() { return *backend_; }
    // The silent back end's record when that is the one in use, else null.
    SilentAudioBackend* silent() { return dynamic_cast<SilentAudioBackend*>(backend_.get()); }
    SoundLibrary& sounds() { return sounds_; }
    // Reads the clips of content/sounds/; the app and tests call this once.
    void loadSounds(const std::string& folder) { sounds_.load(folder); }
    // The default sounds folder: APE_CONTENT_DIR/sounds when built with it.
    static std::string defaultSoundsFolder();

    float masterVolume = 1;
    int newVoice() { return nextVoice_++; }
    // Plays a clip on a fresh voice (one-shots, scene sounds); returns the voice.
    int playOnce(const std::string& clip, float volume);

    // The music: one looping voice that outlives scene loads. A scene that claims the clip already
    // playing lets it play on; once nothing claims it, it stops at the start of the next frame, so
    // a load that releases and claims the same clip never restarts it.
    void claimMusic(const std::string& clip, float volume);
    void releaseMusic(const std::string& clip);
    const std::string& music() const { return musicClip_; } // empty when none plays
    int musicVoice() const { return musicVoice_; }

    void beginFrame(World& w) override;
    void onSceneUnloaded(World& w) override;

  private:
    std::unique_ptr<AudioBackend> backend_;
    SoundLibrary sounds_;
    int nextVoice_ = 1;
    std::vector<int> oneShots_;
    std::string musicClip_;
    int musicVoice_ = 0;
    int musicClaims_ = 0;
};

} // namespace ape
