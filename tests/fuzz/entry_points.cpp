/*
 * Feeds arbitrary text to the game's loaders, one function per kind of input. Each run makes its
 * own world, content or library, so nothing it loads is carried into the next. Errors are
 * collected and dropped, because rejecting bad input is a normal result. The table returned by
 * targets() is how callers find the functions, and setUp() should run before the first of them.
 */
#include "tests/fuzz/entry_points.hpp"

#include "platform/audio/audio_backend.hpp"
#include "platform/log/log.hpp"
#include "platform/runner/runner.hpp"
#include "platform/scene/content.hpp"
#include "platform/scene/content_file.hpp"
#include "platform/scene/scene_file.hpp"

#include <filesystem>
#include <string>

namespace ape::fuzz {

namespace fs = std::filesystem;

namespace {
// Includes are found next to a scene that is not there, so they read only what they name.
const fs::path kNowhere = "/nonexistent-apebreak-fuzz";
} // namespace

void setUp() {
    setLogToStderr(false);
}

void sceneAndTemplates(std::string_view text) {
    World world;
    SceneLoader loader(world);
    std::vector<std::string> errors;
    loader.loadTemplateText(text, "fuzz.json", errors);
    SceneData data;
    // Runs whatever the template parse returned, and whatever either of them managed to read is
    // built below.
    loader.loadSceneText(text, "fuzz.json", data, errors, kNowhere);
    Instantiator inst(world);
    std::vector<GameObject*> built;
    for (auto& [name, t] : world.templates())
        built.push_back(inst.add(t->root));
    for (auto& r : data.roots)
        built.push_back(inst.add(r));
    // Every root is added before this one call, which finishes them together without bringing them
    // live.
    inst.finish(false);
    for (GameObject* o : built)
        world.destroyNow(o);
}

void contentIndex(std::string_view text) {
    Content content;
    std::string error;
    content.openText(text, kNowhere, &error);
    std::vector<fs::path> files = content.templateFiles();
    // A listed scene may have no file, so only names that resolve join the templates.
    for (auto& name : content.sceneNames())
        if (auto f = content.sceneFile(name)) files.push_back(*f);
    for (auto& f : files) {
        std::string key, body;
        contentPathKey(f, &key, &error);
        readContentFile(f, &body, &error);
    }
}

void soundIndex(std::string_view text) {
    SoundLibrary sounds;
    sounds.loadIndexText(text, "sounds.json");
    for (auto& n : sounds.names())
        (void)sounds.length(n);
}

void script(std::string_view text) {
    (void)ScriptRunner::check(text);
}

const std::vector<Target>& targets() {
    // Built on the first call, so it is ready even for code that asks during static
    // initialisation, and the reference stays valid.
    static const std::vector<Target> all{
        {"scene", sceneAndTemplates},
        {"content_index", contentIndex},
        {"sound_index", soundIndex},
        {"script", script},
    };
    return all;
}

} // namespace ape::fuzz
