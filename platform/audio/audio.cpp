/*
 * Works out how long each sound clip lasts, and decides which voice plays what and when it ends.
 * The library fills its lengths from WAV headers and then an index file, and the silent back end
 * reads them to tell when a voice that does not loop is over. Sources, one-shots and music take
 * their voice numbers from one counter, with 0 meaning no voice, so they share a back end without
 * clashing. Music is kept alive by counting claims, which are settled at the start of a frame.
 */
#include "platform/audio/audio.hpp"

#include "platform/log/log.hpp"
#include "platform/scene/content_file.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace ape {

namespace fs = std::filesystem;

APE_REGISTER(AudioSource, t) {
    t.field("clip", &AudioSource::clip);
    t.field("volume", &AudioSource::volume);
    t.field("loop", &AudioSource::loop);
    t.field("playOnAwake", &AudioSource::playOnAwake);
    t.field("mute", &AudioSource::mute);
    t.method("play", &AudioSource::play);
    t.method("stop", &AudioSource::stop);
    t.method("setVolume", &AudioSource::setVolume);
}

// ---- Clip lengths

namespace {
// Builds the number byte by byte, low byte first, so the result does not depend on the machine's
// byte order: 44 AC 00 00 (hex) gives 44100.
std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The playing time of a PCM WAV file from its header, or a negative number.
float wavSeconds(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char head[12];
    if (!in.read(reinterpret_cast<char*>(head), 12)) return -1;
    if (std::string(reinterpret_cast<char*>(head), 4) != "RIFF" ||
        std::string(reinterpret_cast<char*>(head + 8), 4) != "WAVE")
        return -1;
    std::uint32_t byteRate = 0;
    unsigned char chunk[8];
    while (in.read(reinterpret_cast<char*>(chunk), 8)) {
        std::string id(reinterpret_cast<char*>(chunk), 4);
        std::uint32_t size = le32(chunk + 4);
        if (id == "fmt ") {
            unsigned char fmt[16];
            if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) return -1;
            byteRate = le32(fmt + 8);
            // Skips what is left of a longer format chunk. Chunks are padded to an even size, so
            // an odd size has one more byte to pass.
            in.seekg(size - 16 + (size & 1), std::ios::cur);
        } else if (id == "data") {
            // Data size over bytes per second: 176400 / 88200 gives 2 seconds. A data chunk that
            // comes before the format chunk leaves the rate at 0 and fails.
            return byteRate > 0 ? static_cast<float>(size) / static_cast<float>(byteRate) : -1;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    return -1;
}
} // namespace

void SoundLibrary::load(const std::string& folder) {
    folder_ = folder;
    errors_.clear();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return; // a content folder without sounds plays silence
    std::vector<fs::path> files;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".wav") files.push_back(it->path());
    if (ec) problem(folder + ": cannot list the sounds: " + ec.message());
    // Directory order is unspecified; sorting keeps the order of clips and problems the same from
    // run to run.
    std::sort(files.begin(), files.end());
    for (auto& f : files) {
        float s = wavSeconds(f);
        if (s < 0) {
            problem(f.string() + ": not a PCM WAV file; it counts as 1 second long");
            s = 1;
        }
        setLength(f.stem().string(), s);
        for (auto& c : clips_)
            if (c.name == f.stem().string()) c.path = f.string();
    }
    fs::path meta = fs::path(folder) / "sounds.json";
    // Looks at the entry itself without following links, so a dangling link goes on to the read
    // instead of passing for an absent file.
    if (!fs::exists(fs::symlink_status(meta, ec))) return; // the lengths file is optional
    std::string text, error;
    if (!readContentFile(meta, &text, &error)) {
        problem(error);
        return;
    }
    // Read after the WAV files, so a length given here replaces the measured one while the clip
    // keeps its path.
    loadIndexText(text, meta.string());
}

void SoundLibrary::loadIndexText(std::string_view text, const std::string& source) {
    nlohmann::json j;
    std::string error;
    if (!parseContentJson(text, source, j, &error)) {
        problem(error);
        return;
    }
    if (!j.is_object()) {
        problem(source + ": expected {\"clip\": seconds}");
        return;
    }
    for (auto& [name, v] : j.items()) {
        // Lengths beyond an hour are typing errors (and beyond a float's range, infinite).
        double seconds = v.is_number() ? v.get<double>() : -1;
        // A value that is not a number became -1 and fails here too. Only the bad entry is
        // skipped; the rest still load.
        if (!(seconds > 0 && seconds <= kMaxClipSeconds)) {
            problem(source + ": " + name + ": expected a length in seconds, more than 0 and at most " +
                    std::to_string(static_cast<int>(kMaxClipSeconds)));
            continue;
        }
        setLength(name, static_cast<float>(seconds));
    }
}

void SoundLibrary::problem(std::string line) {
    log(line);
    errors_.push_back(std::move(line));
}

void SoundLibrary::setLength(const std::string& clip, float seconds) {
    for (auto& c : clips_)
        if (c.name == clip) {
            c.seconds = seconds;
            return;
        }
    clips_.push_back({clip, seconds, {}});
}

float SoundLibrary::length(const std::string& clip) const {
    for (auto& c : clips_)
        if (c.name == clip) return c.seconds;
    // An unknown clip counts as 1 second, so a one-shot of it still ends.
    return 1;
}

bool SoundLibrary::has(const std::string& clip) const {
    return std::any_of(clips_.begin(), clips_.end(), [&](const Entry& e) { return e.name == clip; });
}

std::vector<std::string> SoundLibrary::names() const {
    std::vector<std::string> out;
    for (auto& c : clips_)
        out.push_back(c.name);
    return out;
}

std::string SoundLibrary::pathOf(const std::string& clip) const {
    for (auto& c : clips_)
        if (c.name == clip) return c.path;
    return {};
}

// ---- The silent back end

void SilentAudioBackend::play(int id, const std::string& clip, float volume, bool loop) {
    record_.push_back({id, clip, volume, loop, now_});
    // A voice holds one clip at a time: playing on it again replaces the old entry, while the
    // record keeps both plays.
    std::erase_if(voices_, [&](const Voice& v) { return v.id == id; });
    voices_.push_back({id, clip, volume, loop, now_});
}

void SilentAudioBackend::stop(int id) {
    std::erase_if(voices_, [&](const Voice& v) { return v.id == id; });
}

void SilentAudioBackend::setVolume(int id, float volume) {
    for (auto& v : voices_)
        if (v.id == id) v.volume = volume;
}

bool SilentAudioBackend::isPlaying(int id) const {
    // The small margin lets a clock that lands just short of the end through rounding count as
    // finished. A clip of 1.5 seconds started at 2 is over at 3.5; a looping voice plays until it
    // is stopped.
    for (auto& v : voices_)
        if (v.id == id) return v.loop || now_ < v.start + (lengths_ ? lengths_->length(v.clip) : 1.0f) - 1e-6;
    return false;
}

float SilentAudioBackend::volumeOf(int id) const {
    for (auto& v : voices_)
        if (v.id == id && isPlaying(id)) return v.volume;
    return 0;
}

// ---- The system and sources

AudioSystem::AudioSystem() : backend_(std::make_unique<SilentAudioBackend>(&sounds_)) {
    // The back end is declared first and got the library's address before the library was
    // constructed, so filling it waits for the body.
    sounds_.load(defaultSoundsFolder());
}

std::string AudioSystem::defaultSoundsFolder() {
#ifdef APE_CONTENT_DIR
    return (fs::path(APE_CONTENT_DIR) / "sounds").string();
#else
    return "content/sounds";
#endif
}

int AudioSystem::playOnce(const std::string& clip, float volume) {
    int id = newVoice();
    backend_->play(id, clip, volume * masterVolume, false);
    oneShots_.push_back(id);
    return id;
}

void AudioSystem::claimMusic(const std::string& clip, float volume) {
    if (clip.empty()) return;
    if (clip == musicClip_ && musicVoice_) {
        ++musicClaims_;
        backend_->setVolume(musicVoice_, volume * masterVolume);
        return;
    }
    // The new clip takes over whatever claims the old one had. Their later releases name another
    // clip and change nothing.
    if (musicVoice_) backend_->stop(musicVoice_);
    musicVoice_ = newVoice();
    musicClip_ = clip;
    musicClaims_ = 1;
    backend_->play(musicVoice_, clip, volume * masterVolume, true);
}

void AudioSystem::releaseMusic(const std::string& clip) {
    // Only counts down. If a scene load takes the count from 1 to 0 and the next scene claims the
    // same clip, it is 1 again before the frame starts and the voice never stops.
    if (clip == musicClip_ && musicClaims_ > 0) --musicClaims_;
}

void AudioSystem::beginFrame(World& w) {
    // The clock moves first, so the checks below judge the voices by this frame's time. Unscaled
    // time keeps sounds independent of the game's time scale.
    backend_->update(w.time().unscaledTime);
    std::erase_if(oneShots_, [&](int id) { return !backend_->isPlaying(id); });
    if (musicVoice_ && musicClaims_ == 0) {
        backend_->stop(musicVoice_);
        musicVoice_ = 0;
        musicClip_.clear();
    }
}

void AudioSystem::onSceneUnloaded(World&) {
    for (int id : oneShots_)
        backend_->stop(id);
    oneShots_.clear();
}

void AudioSource::play() {
    if (!clip) return;
    AudioSystem& a = AudioSystem::of(world());
    // The voice is taken on the first play and then kept, so playing again restarts the clip on it
    // instead of overlapping.
    if (!voice_) voice_ = a.newVoice();
    a.backend().play(voice_, clip.name, mute ? 0.0f : volume * a.masterVolume, loop);
}

void AudioSource::stop() {
    if (!voice_) return;
    // Looks the system up without creating it, since there is nothing to stop if it does not
    // exist.
    if (AudioSystem* a = world().system<AudioSystem>()) a->backend().stop(voice_);
}

void AudioSource::playOneShot(const SoundRef& c, float volumeScale) {
    if (!c) return;
    // The master volume is left out because playOnce applies it: volume 0.5, scale 0.8 and master
    // 0.5 play at 0.2.
    AudioSystem::of(world()).playOnce(c.name, mute ? 0.0f : volume * volumeScale);
}

bool AudioSource::isPlaying() const {
    if (!voice_) return false;
    AudioSystem* a = world().system<AudioSystem>();
    return a && a->backend().isPlaying(voice_);
}

void AudioSource::setVolume(float v) {
    // Stored even without a voice, so the next play uses it.
    volume = v;
    if (!voice_) return;
    AudioSystem& a = AudioSystem::of(world());
    a.backend().setVolume(voice_, mute ? 0.0f : volume * a.masterVolume);
}

void AudioSource::onEnable() {
    if (playOnAwake && clip) play();
}

void AudioSource::onDisable() {
    stop();
}
void AudioSource::onDestroy() {
    stop();
}

} // namespace ape
