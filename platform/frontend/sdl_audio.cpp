/*
 * Plays named sound clips as stereo float audio through an SDL output device. Control calls look a
 * clip up, convert it to the device's rate on first use and add it to a shared list of voices;
 * SDL's audio thread then pulls buffers through the callback, which sums those voices. One mutex
 * guards the list between the two sides. Opening the device comes before playing, because cached
 * clips are converted to the rate it reports. Finished voices are only marked by the mixer and
 * stay listed until a later update, or a stop or replay of their id.
 */
#include "platform/frontend/sdl_audio.hpp"

#include "platform/log/log.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ape {

SdlAudioBackend::SdlAudioBackend(const SoundLibrary& library, const float* master)
    : library_(library), master_(master) {}

SdlAudioBackend::~SdlAudioBackend() {
    // Closing the device ends the callbacks, which use this object's members, before those members
    // are destroyed.
    if (device_) SDL_CloseAudioDevice(device_);
}

bool SdlAudioBackend::open(std::string* error) {
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioBackend::callback;
    want.userdata = this;
    // Only the frequency may differ from the request; SDL converts format and channel count
    // itself, so the mixer can rely on interleaved stereo floats.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!device_) {
        *error = SDL_GetError();
        return false;
    }
    rate_ = have.freq;
    // SDL opens devices paused, so rate_ is already set when the first real callback arrives.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioBackend::callback(void* self, Uint8* stream, int len) {
    // SDL gives the length in bytes; a stereo float frame takes 8, so 8192 bytes make 1024 frames.
    static_cast<SdlAudioBackend*>(self)->mix(reinterpret_cast<float*>(stream),
                                             len / static_cast<int>(2 * sizeof(float)));
}

std::shared_ptr<const SdlAudioBackend::Clip> SdlAudioBackend::load(const std::string& name) {
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;
    std::string path = library_.pathOf(name);
    // Logs a name's first failure only. Failures are not cached, so the next request tries the
    // file again.
    auto fail = [&](const std::string& why) -> std::shared_ptr<const Clip> {
        if (!reported_[name]) log("Sound \"", name, "\": ", why);
        reported_[name] = true;
        return nullptr;
    };
    if (path.empty()) return fail("no such clip in the sounds folder");
    SDL_AudioSpec spec;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &buf, &len))
        return fail(std::string("cannot read ") + path + ": " + SDL_GetError());
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, 2, rate_) < 0) {
        SDL_FreeWAV(buf);
        return fail(std::string("cannot convert ") + path + ": " + SDL_GetError());
    }
    // The rate conversion filters across neighbouring samples; with the clip's own end before it
    // and its start after it, a loop's seam is filtered as smoothly as the rest instead of against
    // silence (which clicks at every turn). One-shots start and end silent, so they are unchanged.
    std::size_t frameBytes = static_cast<std::size_t>(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
    // Rounds down to whole frames, dropping a partial one at the end of the data.
    std::size_t frames = frameBytes ? len / frameBytes : 0;
    std::size_t context = std::min<std::size_t>(frames, 256);
    std::size_t ctxBytes = context * frameBytes, clipBytes = frames * frameBytes;
    std::size_t inBytes = clipBytes + 2 * ctxBytes;
    // SDL converts in place, so the buffer needs len_mult times the input size to hold the largest
    // intermediate stage.
    std::vector<Uint8> work(inBytes * static_cast<std::size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(work.data(), buf + clipBytes - ctxBytes, ctxBytes);
    std::memcpy(work.data() + ctxBytes, buf, clipBytes);
    std::memcpy(work.data() + ctxBytes + clipBytes, buf, ctxBytes);
    SDL_FreeWAV(buf);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(inBytes);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) return fail(std::string("cannot convert ") + path);
    std::size_t outBytes = cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : inBytes;
    std::size_t outFrames = outBytes / (2 * sizeof(float));
    double ratio = static_cast<double>(rate_) / static_cast<double>(spec.freq);
    // Cuts the padding off again, measured at the output rate. For 1000 frames at 22050 Hz going
    // to 44100, the ratio is 2: skip 512 frames, keep 2000. The min calls stop the copy from
    // running past what the converter produced.
    auto skip =
        std::min(outFrames, static_cast<std::size_t>(std::lround(static_cast<double>(context) * ratio)));
    auto keep = std::min(outFrames - skip,
                         static_cast<std::size_t>(std::lround(static_cast<double>(frames) * ratio)));
    auto clip = std::make_shared<Clip>();
    clip->samples.resize(keep * 2);
    std::memcpy(clip->samples.data(), work.data() + skip * 2 * sizeof(float),
                clip->samples.size() * sizeof(float));
    cache_[name] = clip;
    return clip;
}

void SdlAudioBackend::play(int id, const std::string& clip, float volume, bool loop) {
    // Loading happens before the lock is taken, so file reading and conversion do not hold up the
    // mixer.
    auto c = load(clip);
    std::lock_guard lock(mutex_);
    // An id has at most one voice: replaying it restarts the sound, and a clip that fails to load
    // still silences the old one.
    std::erase_if(voices_, [&](const Voice& v) { return v.id == id; });
    // Empty clips must stay out of the list: a looping one would keep the mixer's inner loop from
    // advancing.
    if (!c || c->samples.empty()) return;
    voices_.push_back({id, std::move(c), 0, std::max(0.0f, volume), loop, false});
}

void SdlAudioBackend::stop(int id) {
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [&](const Voice& v) { return v.id == id; });
}

void SdlAudioBackend::setVolume(int id, float volume) {
    std::lock_guard lock(mutex_);
    for (auto& v : voices_)
        if (v.id == id) v.volume = std::max(0.0f, volume);
}

bool SdlAudioBackend::isPlaying(int id) const {
    std::lock_guard lock(mutex_);
    return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == id && !v.done; });
}

int SdlAudioBackend::voiceCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.done; }));
}

void SdlAudioBackend::update(double) {
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [](const Voice& v) { return v.done; });
}

void SdlAudioBackend::mix(float* out, int frames) {
    std::size_t n = static_cast<std::size_t>(std::max(0, frames)) * 2;
    // Voices are added onto the buffer, so it must start at zero; this also gives silence when
    // nothing plays.
    std::fill(out, out + n, 0.0f);
    float master = master_ ? std::max(0.0f, *master_) : 1.0f;
    std::lock_guard lock(mutex_);
    for (auto& v : voices_) {
        if (v.done) continue;
        const auto& s = v.clip->samples;
        float g = v.volume * master;
        std::size_t i = 0;
        while (i < n) {
            // Counts are in floats, not frames. A looping 300-frame clip fills a 1024-frame buffer
            // in runs of 600, 600, 600 and 248 floats, leaving pos at 248 for the next callback.
            std::size_t take = std::min(n - i, s.size() - v.pos);
            for (std::size_t k = 0; k < take; ++k)
                out[i + k] += s[v.pos + k] * g;
            i += take;
            v.pos += take;
            if (v.pos >= s.size()) {
                if (!v.loop) {
                    v.done = true;
                    break;
                }
                v.pos = 0;
            }
        }
    }
    // Many voices at once saturate softly instead of clipping hard.
    for (std::size_t i = 0; i < n; ++i) {
        // Samples within ±0.8 pass unchanged; beyond that tanh squeezes the excess towards ±1, so
        // 1.0 becomes about 0.95.
        float x = out[i];
        if (x > 0.8f || x < -0.8f)
            out[i] = std::copysign(0.8f + 0.2f * std::tanh((std::abs(x) - 0.8f) / 0.2f), x);
    }
}

} // namespace ape
