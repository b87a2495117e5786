#pragma once
// One level of plain log lines, to standard error, to a file, and to any sink a test or runner adds.
#include <filesystem>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace ape {

void logLine(std::string_view line);

// log("Proceed to level : ", 3) writes "Proceed to level : 3".
template <class... A> void log(const A&... parts) {
    std::ostringstream os;
    (os << ... << parts);
    logLine(os.str());
}

// The red rich-text form some error lines use.
std::string redText(std::string_view text);

using LogSink = std::function<void(std::string_view)>;
int addLogSink(LogSink sink);
void removeLogSink(int id);
void setLogToStderr(bool on);
// Appends every line to this file (created if missing); returns false when it cannot be opened.
bool setLogFile(const std::filesystem::path& file);
void closeLogFile();

// Collects every line logged while it lives; for tests.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::vector<std::string> lines() const;
    bool contains(std::string_view text) const;
    std::size_t count(std::string_view text) const;
    void clear();

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    int id_;
};

} // namespace ape
