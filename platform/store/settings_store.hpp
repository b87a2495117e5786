#pragma once
// The persistent key-value settings store: int and string values by exact, case-sensitive key.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace ape {

class SettingsStore {
  public:
    // Opens or creates the store file. A file that is not a valid store is moved aside as
    // "<name>.corrupt-<timestamp>", a line is logged, and an empty store is started.
    // Returns null with *error set when the file cannot be created or written.
    static std::unique_ptr<SettingsStore> open(const std::filesystem::path& file, std::string* error);
    // A store that lives in memory only (tests, headless demos).
    static std::unique_ptr<SettingsStore> inMemory();

    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // A write is durable when it returns, unless the file refuses it (a full disk, an I/O error, a
    // lock held elsewhere): then the change is kept in memory, reads see it, and it is written
    // together with every change after it at the next write or retryUnsaved(); nothing is
    // reordered or lost while the process lives.
    int getInt(std::string_view key) const;            // absent (or not an int) reads 0
    void setInt(std::string_view key, int value);      // durable when it returns (see above)
    std::string getString(std::string_view key) const; // absent (or not a string) reads ""
    void setString(std::string_view key, std::string_view value);
    bool hasKey(std::string_view key) const;
    void deleteKey(std::string_view key);
    void deleteAll();

    // True while changes wait in memory for the file to take them.
    bool hasUnsavedChanges() const;
    // Tries to write the waiting changes; true when none is left.
    bool retryUnsaved();

    const std::filesystem::path& file() const { return file_; }

  private:
    struct Impl;
    explicit SettingsStore(std::unique_ptr<Impl> impl, std::filesystem::path file);
    std::unique_ptr<Impl> impl_;
    std::filesystem::path file_;
};

// The folder the game keeps its store and log in: --data-dir, else $APEBREAK_DATA_DIR, else
// $XDG_DATA_HOME/apebreak, else ~/.local/share/apebreak. Created if missing; returns false with
// *error set when it cannot be created or written.
bool resolveDataDir(const std::string& cliOverride, std::filesystem::path* out, std::string* error);

} // namespace ape
