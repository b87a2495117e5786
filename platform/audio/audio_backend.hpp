#pragma once
// What plays sound. The audio system talks to one back end: the silent one below for headless runs
// and tests (it records every play), or the front end's device back end.
#include <string>
#include <string_view>
#include <vector>

namespace ape {

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    // Starts `clip` (a name from content/sounds/) on voice `id`, replacing what that voice played.
    virtual void play(int id, const std::string& clip, float volume, bool loop) = 0;
    virtual void stop(int id) = 0;
    virtual void setVolume(int id, float volume) = 0;
    virtual bool isPlaying(int id) const = 0;
    // Once per frame with the unscaled clock, in seconds.
    virtual void update(double now) { (void)now; }
};

// Clip lengths in seconds by name, read from the WAV files (and an optional sounds.json of
// {"name": seconds}) in a sounds folder; unknown clips last 1 second.
class SoundLibrary {
  public:
    static constexpr double kMaxClipSeconds = 3600;
    // Reads the folder; what was wrong is logged and kept in errors().
    void load(const std::string& folder);
    // Reads sounds.json's text (source names it in errors).
    void loadIndexText(std::string_view text, const std::string& source);
    const std::vector<std::string>& errors() const { return errors_; }
    void setLength(const std::string& clip, float seconds);
    float length(const std::string& clip) const;
    bool has(const std::string& clip) const;
    std::vector<std::string> names() const;
    std::string pathOf(const std::string& clip) const; // the WAV file, empty when none
    const std::string& folder() const { return folder_; }

  private:
    struct Entry {
        std::string name;
        float seconds;
        std::string path;
    };
    void problem(std::string line);
    std::vector<Entry> clips_;
    std::string folder_;
    std::vector<std::string> errors_;
};

// Plays nothing, but keeps a record of every play with its clip, volume and time.
class SilentAudioBackend : public AudioBackend {
  public:
    struct Play {
        int id;
        std::string clip;
        float volume;
        bool loop;
        double time;
    };
    explicit SilentAudioBackend(const SoundLibrary* lengths = nullptr) : lengths_(lengths) {}
    void play(int id, const std::string& clip, float volume, bool loop) override;
    void stop(int id) override;
    void setVolume(int id, float volume) override;
    bool isPlaying(int id) const override;
    void update(double now) override { now_ = now; }

    const std::vector<Play>& record() const { return record_; }
    void clearRecord() { record_.clear(); }
    float volumeOf(int id) const; // the current volume of a playing voice (0 when silent)

  private:
    struct Voice {
        int id;
        std::string clip;
        float volume;
        bool loop;
        double start;
    };
    const SoundLibrary* lengths_;
    std::vector<Play> record_;
    std::vector<Voice> voices_;
    double now_ = 0;
};

} // namespace ape
