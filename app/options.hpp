#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ape {

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::string dataDir;
    std::optional<std::uint64_t> frames;
    std::optional<std::uint64_t> seed;
    std::string scene;      // first scene (default "MainMenu")
    std::string script;     // automation script to play (headless)
    std::string contentDir; // content folder (default: the built-in one)
    std::string screenshot; // write a PNG of the last frame
    bool checkContent = false;
    bool noVsync = false;
    bool fullscreen = false;
};

// Parses the command line; on a bad option or value returns nullopt with *error set.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error);
const char* usageText();

} // namespace ape
