#include "platform/store/settings_store.hpp"

#include <cstdlib>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace ape {
namespace fs = std::filesystem;

namespace {

// An empty variable counts as unset, as the XDG base directory rules say.
const char* envValue(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

bool chooseDataDir(const std::string& cliOverride, fs::path* out, std::string* error) {
    if (!cliOverride.empty()) {
        *out = cliOverride;
    } else if (const char* dir = envValue("APEBREAK_DATA_DIR")) {
        *out = dir;
    } else if (const char* xdg = envValue("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute()) {
        // The XDG rules say a relative XDG_DATA_HOME is invalid and to be ignored.
        *out = fs::path(xdg) / "apebreak";
    } else if (const char* home = envValue("HOME")) {
        *out = fs::path(home) / ".local" / "share" / "apebreak";
    } else {
        *error = "Cannot find a data folder: pass --data-dir or set APEBREAK_DATA_DIR or HOME";
        return false;
    }
    return true;
}

} // namespace

bool resolveDataDir(const std::string& cliOverride, fs::path* out, std::string* error) {
    std::string message;
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    try {
        fs::path dir;
        if (!chooseDataDir(cliOverride, &dir, &message)) return fail(message);
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec) return fail("Cannot create the data folder " + dir.string() + ": " + ec.message());
        if (!fs::is_directory(dir, ec)) return fail("The data folder " + dir.string() + " is not a folder");
        // Permission bits say nothing for root or read-only mounts; only a real write tells.
        fs::path probe = dir / (".write-probe-" + std::to_string(::getpid()));
        bool written = false;
        {
            std::ofstream f(probe, std::ios::binary | std::ios::trunc);
            written = f.is_open() && (f << 'x') && f.flush();
        }
        fs::remove(probe, ec);
        if (!written) return fail("Cannot write to the data folder " + dir.string());
        if (out) *out = dir;
        return true;
    } catch (const std::exception& e) {
        return fail(std::string("Cannot set up the data folder: ") + e.what());
    }
}

} // namespace ape
