/*
 * Sends each log line to standard error, to an optional file and to the registered sinks. All
 * functions share one state object behind a mutex, and LogCapture is a sink that stores lines
 * under a mutex of its own.
 */
#include "platform/log/log.hpp"

#include <cstdio>
#include <fstream>
#include <map>

namespace ape {
namespace {
struct LogState {
    std::mutex mutex;
    std::map<int, LogSink> sinks;
    int nextId = 1;
    bool toStderr = true;
    std::ofstream file;
};
// Built on first use, so logging already works while other static objects are being constructed.
LogState& state() {
    static LogState s;
    return s;
}
} // namespace

void logLine(std::string_view line) {
    auto& s = state();
    std::map<int, LogSink> sinks;
    {
        std::lock_guard lock(s.mutex);
        if (s.toStderr) {
            std::fwrite(line.data(), 1, line.size(), stderr);
            std::fputc('\n', stderr);
        }
        if (s.file.is_open()) {
            s.file << line << '\n';
            // Flushing every line keeps the log complete up to a crash.
            s.file.flush();
        }
        // Works on a copy, so sinks added or removed while the loop runs count from the next line
        // on.
        sinks = s.sinks;
    }
    // Sinks run outside the lock so that a sink may log or remove itself.
    for (auto& [id, sink] : sinks)
        sink(line);
}

std::string redText(std::string_view text) {
    return "<color=red>" + std::string(text) + "</color>";
}

int addLogSink(LogSink sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Ids are not reused, so a stale id cannot remove a newer sink.
    int id = s.nextId++;
    s.sinks[id] = std::move(sink);
    return id;
}

void removeLogSink(int id) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

void setLogToStderr(bool on) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.toStderr = on;
}

bool setLogFile(const std::filesystem::path& file) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Opening a stream that is already open fails, so the previous file is closed first.
    s.file.close();
    s.file.open(file, std::ios::app);
    return s.file.is_open();
}

void closeLogFile() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.file.close();
}

LogCapture::LogCapture() {
    // The sink holds this object's address, so the object must stay in place until the destructor
    // unregisters it.
    id_ = addLogSink([this](std::string_view line) {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
    });
}
LogCapture::~LogCapture() {
    removeLogSink(id_);
}
std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}
bool LogCapture::contains(std::string_view text) const {
    return count(text) > 0;
}
// Counts matching lines, not occurrences: a line holding the text twice adds one.
std::size_t LogCapture::count(std::string_view text) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (auto& l : lines_)
        if (l.find(text) != std::string::npos) ++n;
    return n;
}
void LogCapture::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

} // namespace ape
