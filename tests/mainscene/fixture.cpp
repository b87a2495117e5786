/*
 * Runs the game's main scene without a display, so that tests can play it frame by frame. SetUp
 * readies the world and its input, loadQuest picks the starting point, and the helpers then
 * advance time, press buttons and read what is on screen. Objects are looked up by path on each
 * call, so none is kept across frames.
 */
#include "fixture.hpp"

#include "game/common/keys.hpp"
#include "game/common/process_wide.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/store/settings_store.hpp"
#include "platform/touch/touch.hpp"
#include "platform/ui/gui.hpp"
#include "platform/ui/ui.hpp"
#include "platform/ui/ui_events.hpp"

namespace scenetest {

void GameScene::SetUp() {
    // Comes first because process-wide state outlives the world of the previous test.
    game::process::resetAll();
    world.setHeadlessFrameTime(1.0f / 60.0f);
    auto& scenes = ape::SceneManager::of(world);
    ASSERT_TRUE(scenes.openContent(world, APE_CONTENT_DIR));
    ape::Gui::of(world);
    ape::UiEventSystem::of(world);
    ape::TouchGestures::of(world).setPicker([this](const ape::Ray& r, float distance, std::uint32_t mask) {
        // Physics colliders win; only when the ray meets none are objects picked by their bounds.
        if (auto hit = ape::PhysicsWorld::raycast(world, r.origin, r.direction, distance, mask, true))
            return hit->object;
        return ape::TouchGestures::pickByBounds(world, r, distance, mask);
    });
}

void GameScene::loadQuest(int quest) {
    // Stored before loading, so the scene finds these values as it starts.
    world.store().setInt(game::keys::Tutorial, 0);
    world.store().setInt(game::keys::Quest, quest);
    world.store().setInt(game::keys::FreeMode, 0);
    ASSERT_TRUE(ape::SceneManager::of(world).loadScene(world, "MainScene"));
}

void GameScene::frames(int n) {
    for (int i = 0; i < n; ++i)
        world.frame();
}

void GameScene::seconds(float s) {
    // Rounds to the nearest frame; plain truncation would lose one when the product falls just
    // under a whole number.
    frames(static_cast<int>(s * 60 + 0.5f));
}

bool GameScene::runUntil(const std::function<bool()>& done, float timeout) {
    for (int i = 0; i < static_cast<int>(timeout * 60); ++i) {
        if (done()) return true;
        world.frame();
    }
    // Looks once more after the last frame, so a timeout of 0 still tests the condition.
    return done();
}

bool GameScene::click(const std::string& path) {
    ape::GameObject* o = at(path);
    auto* b = o && o->activeInHierarchy() ? o->get<ape::Button>() : nullptr;
    // False for a missing object, a hidden one or one without a Button, so callers need no check
    // beforehand.
    return b && ape::UiEventSystem::of(world).click(*b);
}

void GameScene::confirm() {
    // A failed assertion leaves only this function; the calling test carries on.
    ASSERT_TRUE(runUntil([&] { return shown("/Popups/InfoBox/InfoBoxOk"); }, 15));
    ASSERT_TRUE(click("/Popups/InfoBox/InfoBoxOk"));
    frames(1);
}

ape::GameObject* GameScene::at(const std::string& path) const {
    return world.findPath(path);
}

bool GameScene::shown(const std::string& path) const {
    ape::GameObject* o = at(path);
    return o && o->activeInHierarchy();
}

std::string GameScene::text(const std::string& path) const {
    ape::GameObject* o = at(path);
    auto* t = o ? o->getInChildren<ape::Text>(true) : nullptr;
    // The marker keeps a missing label apart from an empty one.
    return t ? t->text : "<no text>";
}

} // namespace scenetest
