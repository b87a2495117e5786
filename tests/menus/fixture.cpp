/*
 * Builds a world on the default content folder and drives it one frame at a time. Construction
 * resets the process-wide game values before it opens the content, and the destructor resets them
 * again so that one test's changes do not reach the next. The helpers that let time pass all step
 * world.frame(), while clicks and reads find their object by scene path and treat a missing one as
 * a plain failure.
 */
#include "fixture.hpp"

#include "game/common/keys.hpp"
#include "game/common/process_wide.hpp"
#include "platform/audio/audio.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/store/settings_store.hpp"
#include "platform/ui/ui.hpp"
#include "platform/ui/ui_events.hpp"

namespace menutest {

Game::Game() {
    game::process::resetAll();
    auto& scenes = ape::SceneManager::of(world);
    scenes.openContent(world, ape::Content::defaultDir());
    ape::UiEventSystem::of(world);
    ape::AudioSystem::of(world);
}

Game::~Game() {
    game::process::resetAll();
}

bool Game::load(const std::string& scene) {
    return ape::SceneManager::of(world).loadScene(world, scene);
}

void Game::frames(int n) {
    for (int i = 0; i < n; ++i)
        world.frame();
}

void Game::seconds(float s) {
    // The added half rounds to the nearest frame; a product just under a whole number would
    // otherwise lose one.
    frames(static_cast<int>(s * 60.0f + 0.5f));
}

void Game::key(const std::string& name) {
    // The second frame runs with the key up, so a repeated call counts as a new press.
    world.input().setKey(name, true);
    world.frame();
    world.input().setKey(name, false);
    world.frame();
}

ape::GameObject* Game::at(const std::string& path) const {
    return world.findPath(path);
}

bool Game::click(const std::string& path) {
    ape::GameObject* o = at(path);
    auto* b = o ? o->get<ape::Button>() : nullptr;
    return b && ape::UiEventSystem::of(world).click(*b);
}

bool Game::shown(const std::string& path) const {
    ape::GameObject* o = at(path);
    return o && o->activeInHierarchy();
}

std::string Game::text(const std::string& path) const {
    ape::GameObject* o = at(path);
    // The object's own text comes first, then one among its children, so a button's path gives its
    // caption.
    auto* t = o ? (o->get<ape::Text>() ? o->get<ape::Text>() : o->getInChildren<ape::Text>(true)) : nullptr;
    return t ? t->plainText() : std::string();
}

int Game::coins() {
    return world.store().getInt(game::keys::TotalScore);
}

int Game::storedInt(const std::string& key) {
    return world.store().getInt(key);
}

bool Game::reach(const std::string& scene, float timeout) {
    // The scene is compared before each frame, so one already reached costs no frames.
    for (int i = 0; i < static_cast<int>(timeout * 60) && world.sceneName != scene; ++i)
        world.frame();
    return world.sceneName == scene;
}

bool Game::waitShown(const std::string& path, float timeout) {
    for (int i = 0; i < static_cast<int>(timeout * 60) && !shown(path); ++i)
        world.frame();
    return shown(path);
}

} // namespace menutest
