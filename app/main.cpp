// apebreak: the game's executable.
#include "app/options.hpp"
#include "platform/core/world.hpp"
#include "platform/log/log.hpp"
#include "platform/store/settings_store.hpp"

#include <cstdio>

#ifndef APE_VERSION
#define APE_VERSION "0.0.0"
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto opts = ape::parseOptions(args, &error);
    if (!opts) {
        std::fprintf(stderr, "apebreak: %s\n%s", error.c_str(), ape::usageText());
        return 2;
    }
    if (opts->help) {
        std::fputs(ape::usageText(), stdout);
        return 0;
    }
    if (opts->version) {
        std::printf("apebreak %s\n", APE_VERSION);
        return 0;
    }

    std::filesystem::path dataDir;
    if (!ape::resolveDataDir(opts->dataDir, &dataDir, &error)) {
        std::fprintf(stderr, "apebreak: %s\n", error.c_str());
        return 3;
    }
    if (!ape::setLogFile(dataDir / "apebreak.log"))
        std::fprintf(stderr, "apebreak: cannot write the log file in %s\n", dataDir.c_str());
    auto store = ape::SettingsStore::open(dataDir / "settings.db", &error);
    if (!store) {
        std::fprintf(stderr, "apebreak: %s\n", error.c_str());
        return 3;
    }

    ape::World world;
    world.setStore(std::move(store));
    if (opts->seed) world.random().seed(*opts->seed);
    std::uint64_t frames = opts->frames.value_or(600);
    ape::log("apebreak ", APE_VERSION, ": headless run of ", frames, " frames");
    for (std::uint64_t i = 0; i < frames && !world.quitRequested(); ++i) world.frame();
    ape::log("apebreak: stopped after ", world.time().frameCount, " frames");
    return 0;
}
