/*
 * Turns the words of the command line into an Options value and holds the help text for them.
 * parseOptions walks the words once from left to right: a flag sets a bool, an option with a value
 * takes the next word through the local helper, and numbers also pass through parseCount. The
 * first bad word ends the parse with nullopt and a message in *error, so the caller gets no
 * half-filled Options. Help and version are just recorded, so a bad word beside --help still gives
 * the error.
 */
#include "app/options.hpp"

#include <charconv>

namespace ape {

namespace {
// from_chars takes no leading space or plus sign, and stops at the first character that is not a
// digit. "12x" therefore stores 12 in *out but returns false, because the end was not reached. Use
// *out on success alone.
bool parseCount(const std::string& s, std::uint64_t* out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
    return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}
} // namespace

const char* usageText() {
    return "usage: apebreak [options]\n"
           "  --help             show this help and exit\n"
           "  --version          show the version and exit\n"
           "  --data-dir DIR     keep the settings store and log in DIR\n"
           "                     (default: $APEBREAK_DATA_DIR, else $XDG_DATA_HOME/apebreak)\n"
           "  --headless         run without a window, at a fixed frame time\n"
           "  --frames N         stop after N frames\n"
           "  --seed N           seed the random numbers, for a reproducible run\n"
           "  --scene NAME       start in this scene (default MainMenu)\n"
           "  --script FILE      play an automation script (with --headless)\n"
           "  --content DIR      read scenes and templates from DIR\n"
           "  --check-content    load every scene and template, print every error\n"
           "  --screenshot FILE  write a PNG of the last frame (with --frames)\n"
           "  --no-vsync         do not wait for the display between frames\n"
           "  --fullscreen       start in full screen\n";
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Steps i past the value, so the loop does not read it as an option. The next word is
        // taken whatever it looks like: "--scene --headless" names a scene "--headless".
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                *error = a + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--check-content") {
            o.checkContent = true;
        } else if (a == "--no-vsync") {
            o.noVsync = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--scene" || a == "--script" || a == "--content" || a == "--screenshot") {
            auto* v = value(a == "--scene" ? "a scene name" : a == "--content" ? "a folder" : "a file");
            if (!v) return std::nullopt;
            // An empty string in Options means "not given", so an empty value must be refused here
            // or it would pass for a missing option.
            if (v->empty()) {
                *error = a + " needs a value";
                return std::nullopt;
            }
            (a == "--scene"     ? o.scene
             : a == "--script"  ? o.script
             : a == "--content" ? o.contentDir
                                : o.screenshot) = *v;
        } else if (a == "--data-dir") {
            auto* v = value("a folder");
            if (!v) return std::nullopt;
            if (v->empty()) {
                *error = "--data-dir needs a folder";
                return std::nullopt;
            }
            o.dataDir = *v;
        } else if (a == "--frames" || a == "--seed") {
            auto* v = value("a whole number");
            if (!v) return std::nullopt;
            // Zero is a valid count: "--frames 0" sets the optional to 0, which differs from
            // leaving it unset.
            std::uint64_t n = 0;
            if (!parseCount(*v, &n)) {
                *error = a + " needs a whole number, not \"" + *v + "\"";
                return std::nullopt;
            }
            (a == "--frames" ? o.frames : o.seed) = n;
        } else {
            *error = "unknown option \"" + a + "\"";
            return std::nullopt;
        }
    }
    return o;
}

} // namespace ape
