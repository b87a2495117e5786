// apebreak: the game's executable.
#include "app/options.hpp"
#include "platform/audio/audio.hpp"
#include "platform/core/world.hpp"
#include "platform/log/log.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/runner/runner.hpp"
#ifdef APE_HAVE_FRONTEND
#include "platform/frontend/frontend.hpp"
#endif
#include "platform/scene/scene_manager.hpp"
#include "platform/store/settings_store.hpp"
#include "platform/touch/touch.hpp"
#include "platform/ui/gui.hpp"
#include "platform/ui/save_notice.hpp"
#include "platform/ui/ui_events.hpp"

#include <csignal>
#include <cstdio>

#ifndef APE_VERSION
#define APE_VERSION "0.0.0"
#endif

namespace {

// ---- The headless path: content, the first scene, scripts and the content check.

std::filesystem::path contentDir(const ape::Options& opts) {
    return opts.contentDir.empty() ? ape::Content::defaultDir() : std::filesystem::path(opts.contentDir);
}

// Opens the content folder (index, templates, sound lengths) for this world.
bool openContent(ape::World& world, const ape::Options& opts) {
    auto& scenes = ape::SceneManager::of(world);
    bool ok = scenes.openContent(world, contentDir(opts));
    ape::AudioSystem::of(world).loadSounds(scenes.content().soundsDir().string());
    ape::Gui::of(world);           // behaviours' onGui passes record into it from the first frame
    ape::UiEventSystem::of(world); // the mouse and touches reach the UI's buttons
    ape::SaveNotice::of(world);    // retries unsaved progress and tells the player about it
    // Touches pick what the physics' rays hit (triggers too), else what PickBounds outline.
    ape::TouchGestures::of(world).setPicker([&world](const ape::Ray& r, float distance, std::uint32_t mask) {
        if (auto hit = ape::PhysicsWorld::raycast(world, r.origin, r.direction, distance, mask, true))
            return hit->object;
        return ape::TouchGestures::pickByBounds(world, r, distance, mask);
    });
    return ok;
}

// The scene to start in: --scene, else the index's first scene ("MainMenu").
std::string firstScene(ape::World& world, const ape::Options& opts) {
    if (!opts.scene.empty()) return opts.scene;
    return ape::SceneManager::of(world).content().firstScene();
}

// Loads every scene and template in a scratch world and prints every error; 1 if there is any.
int checkContent(const ape::Options& opts) {
    ape::World world;
    ape::setLogToStderr(false);
    auto& scenes = ape::SceneManager::of(world);
    bool ok = scenes.openContent(world, contentDir(opts));
    std::size_t errors = 0;
    for (auto& e : scenes.errors()) {
        std::printf("%s\n", e.c_str());
        ++errors;
    }
    for (auto& e : scenes.checkTemplates(world)) {
        std::printf("%s\n", e.c_str());
        ++errors;
    }
    std::vector<std::string> names =
        ok || scenes.hasContent() ? scenes.content().sceneNames() : std::vector<std::string>{};
    // The scene the game starts in must be one of them, whether the index or --scene names it.
    std::string start = firstScene(world, opts);
    if (scenes.hasContent() && !scenes.content().sceneFile(start)) {
        std::printf("%s: the game starts in scene \"%s\", which the index does not name\n",
                    (scenes.content().dir() / "index.json").c_str(), start.c_str());
        ++errors;
    }
    // The sounds are read at start as well.
    ape::SoundLibrary sounds;
    sounds.load(scenes.content().soundsDir().string());
    for (auto& e : sounds.errors()) {
        std::printf("%s\n", e.c_str());
        ++errors;
    }
    for (auto& name : names) {
        auto errs = scenes.checkScene(world, name);
        for (auto& e : errs)
            std::printf("%s\n", e.c_str());
        errors += errs.size();
        std::printf("%s: %s\n", name.c_str(), errs.empty() ? "ok" : "errors");
    }
    std::printf("apebreak: %zu scene(s), %zu template(s), %zu error(s)\n", names.size(),
                world.templates().size(), errors);
    return errors == 0 && scenes.hasContent() ? 0 : 1;
}

// Headless play: a script when given, else a demo of --frames frames that says what happens.
int runHeadless(ape::World& world, const ape::Options& opts) {
    if (!openContent(world, opts)) {
        std::fprintf(stderr, "apebreak: the content in %s has errors\n", contentDir(opts).c_str());
        if (!ape::SceneManager::of(world).hasContent()) return 1;
    }
    auto& scenes = ape::SceneManager::of(world);
    bool demo = opts.script.empty();
    if (demo)
        scenes.onLoaded.push_back([&world](const std::string& name) {
            std::printf("frame %llu: scene \"%s\" loaded, %zu objects\n",
                        static_cast<unsigned long long>(world.time().frameCount), name.c_str(),
                        world.objectCount());
        });
    std::string scene = firstScene(world, opts);
    if (!scenes.loadScene(world, scene)) {
        std::fprintf(stderr, "apebreak: scene \"%s\" could not be loaded\n", scene.c_str());
        return 1;
    }
#ifdef APE_HAVE_FRONTEND
    if (!opts.headless) {
        ape::WindowedRun run;
        run.fullScreen = opts.fullscreen;
        run.vsync = !opts.noVsync;
        run.script = opts.script;
        run.frames = opts.frames;
        run.screenshot = opts.screenshot;
        int code = ape::runWindowed(world, run);
        if (code != 4) return code;
        std::fprintf(stderr, "apebreak: no display available; running the headless demo instead\n");
    }
#endif
    if (!demo) {
        ape::ScriptRunner runner(world);
        return runner.runFile(opts.script);
    }
    std::uint64_t frames = opts.frames.value_or(600);
    ape::log("apebreak ", APE_VERSION, ": headless run of ", frames, " frames");
    for (std::uint64_t i = 0; i < frames && !world.quitRequested(); ++i)
        world.frame();
    std::printf("stopped after %llu frames (%.1f s) in scene \"%s\" with %zu objects\n",
                static_cast<unsigned long long>(world.time().frameCount), world.time().unscaledTime,
                world.sceneName.c_str(), world.objectCount());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // A file that may not grow (a size limit, a full quota) must fail the write, which the store
    // handles, instead of ending the game.
    std::signal(SIGXFSZ, SIG_IGN);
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

    if (opts->checkContent) return checkContent(*opts);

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
    return runHeadless(world, *opts);
}
