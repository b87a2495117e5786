#pragma once
// The SDL2 audio back end: mixes one-shots and loops of the clips in the sounds folder at their
// volumes into one stereo float stream. Clips are read (and converted to the device's rate) the
// first time they play.
#include "platform/audio/audio_backend.hpp"

#include <SDL.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ape {

class SdlAudioBackend : public AudioBackend {
  public:
    explicit SdlAudioBackend(const SoundLibrary& library, const float* masterVolume = nullptr);
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    // Opens the default output device (SDL's audio subsystem must be initialised). Without a
    // device the back end still mixes when asked, which tests use.
    bool open(std::string* error);
    int rate() const { return rate_; }

    void play(int id, const std::string& clip, float volume, bool loop) override;
    void stop(int id) override;
    void setVolume(int id, float volume) override;
    bool isPlaying(int id) const override;
    void update(double now) override;

    int voiceCount() const;
    // Mixes `frames` stereo frames into out (2 floats a frame); the device callback uses this.
    void mix(float* out, int frames);

  private:
    struct Clip {
        std::vector<float> samples; // interleaved stereo at rate_
    };
    struct Voice {
        int id;
        std::shared_ptr<const Clip> clip;
        std::size_t pos = 0;
        float volume = 1;
        bool loop = false;
        bool done = false;
    };
    std::shared_ptr<const Clip> load(const std::string& name);
    static void callback(void* self, Uint8* stream, int len);

    const SoundLibrary& library_;
    const float* master_;
    SDL_AudioDeviceID device_ = 0;
    int rate_ = 44100;
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    std::map<std::string, std::shared_ptr<const Clip>> cache_;
    std::map<std::string, bool> reported_; // clips we already said could not be read
};

} // namespace ape
