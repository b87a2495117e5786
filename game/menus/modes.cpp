/*
 * Two behaviours that meet through the settings store. The mode choice stores 0 for career or 1
 * for free roam and leaves by way of the loading scene; its lock is opened in the store by quest
 * progress, or only on screen by a bonus break. The loading scene takes its destination from the
 * store in onCreate, swaps an unusable name for the main menu, then runs Load as a routine that
 * polls the load once a frame.
 */
#include "game/menus/modes.hpp"

#include "game/common/keys.hpp"
#include "game/common/scene_calls.hpp"
#include "game/menus/ui_steps.hpp"
#include "platform/core/world.hpp"
#include "platform/log/log.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/store/settings_store.hpp"

namespace game {

// ---- Modes

APE_REGISTER(Modes, t) {
    t.field("CnvFreeMode", &Modes::CnvFreeMode)
        .field("lockImage", &Modes::lockImage)
        .field("bonusPanel", &Modes::bonusPanel);
    t.method("playCareerMode", &Modes::playCareerMode)
        .method("playFreeMode", &Modes::playFreeMode)
        .method("showCnvFreeMode", &Modes::showCnvFreeMode)
        .method("hideCnvFreeMode", &Modes::hideCnvFreeMode)
        .method("watchVideo", &Modes::watchVideo)
        .method("requestBonus", &Modes::requestBonus);
}

void Modes::onCreate() {
    ape::SettingsStore& s = store();
    // Quest 11 is the first to open free roam; 10 is not enough. The result is stored, so the lock
    // stays open even if Quest later drops, as long as the key remains.
    if (s.getInt(keys::Quest) > 10) s.setString(keys::FreeModeLock, "unlocked");
    bool open = s.hasKey(keys::FreeModeLock) && s.getString(keys::FreeModeLock) == "unlocked";
    fx::show(lockImage, !open);
}

void Modes::playCareerMode() {
    store().setInt(keys::FreeMode, 0);
    ape::log("Career Mode");
    menu::loadThroughLoading(world(), scenes::CutScene);
}

void Modes::playFreeMode() {
    store().setInt(keys::FreeMode, 1);
    ape::log("Free Mode");
    menu::loadThroughLoading(world(), scenes::MainScene);
}

void Modes::showCnvFreeMode() {
    fx::show(CnvFreeMode, true);
}

void Modes::hideCnvFreeMode() {
    fx::show(CnvFreeMode, false);
}

void Modes::watchVideo() {
    fx::show(CnvFreeMode, false);
    fx::show(lockImage, false);
}

void Modes::requestBonus() {
    if (!bonusPanel) {
        ape::log("Modes on ", gameObject().name, ": no bonus panel to show");
        return;
    }
    bonusPanel->begin(*this, *this);
}

// Any other outcome leaves the offer and the lock as they are.
void Modes::rewardFinished(ape::RewardOutcome outcome) {
    if (outcome == ape::RewardOutcome::Watched) watchVideo();
}

// ---- loadingscene

APE_REGISTER(loadingscene, t) {
    t.field("loadobj", &loadingscene::loadobj)
        .field("loadingBarFiller", &loadingscene::loadingBarFiller)
        .field("levelName", &loadingscene::levelName)
        .field("holdSeconds", &loadingscene::holdSeconds);
}

void loadingscene::onCreate() {
    std::string stored = store().getString(keys::Scene);
    auto& scenes = ape::SceneManager::of(world());
    // hasContent comes first so that the content is read only when there is some. The loading
    // scene itself is refused, since it would only load itself again.
    bool known = scenes.hasContent() && scenes.content().sceneFile(stored) && stored != scenes::Loading;
    if (known) {
        levelName = stored;
    } else {
        if (stored.empty())
            ape::log("Loading: nothing stored under \"Scene\"; going to ", scenes::MainMenu);
        else
            ape::log("Loading: \"", stored, "\" stored under \"Scene\" is not a scene to load; going to ",
                     scenes::MainMenu);
        levelName = scenes::MainMenu;
    }
    // The loader outlives the switch so that it can see the load end, then it goes.
    ape::GameObject* root = gameObject().root();
    root->keepAcrossLoads = true;
    fx::setFill(loadingBarFiller, 0);
    start(Load(), "Load");
}

float loadingscene::shownFill() const {
    return fx::fill(loadingBarFiller);
}

ape::Routine loadingscene::Load() {
    // Counted in real time, so a time scale of 0 cannot hold the load back.
    co_await ape::waitRealtime(holdSeconds);
    auto op = ape::SceneManager::of(world()).loadSceneAsync(world(), levelName);
    while (true) {
        if (op->done) {
            ape::GameObject* root = gameObject().root();
            // Cleared on both paths: after a failure the root has to go with the old scene when
            // the menu replaces it.
            root->keepAcrossLoads = false;
            if (op->failed) {
                // Never left on a loading screen that leads nowhere.
                ape::log("Loading: \"", levelName, "\" could not be loaded; going to ", scenes::MainMenu);
                if (levelName != scenes::MainMenu) fx::loadScene(world(), scenes::MainMenu);
                co_return;
            }
            ape::log("Loading complete");
            fx::show(loadobj, false);
            world().destroy(root);
            co_return;
        }
        float f = op->progress;
        // The bar jumps to full past 0.85: a progress of 0.84 shows as 0.84, but 0.86 shows as 1.
        if (f > 0.85f) f = 1;
        fx::setFill(loadingBarFiller, f);
        co_await ape::nextFrame();
    }
}

} // namespace game
