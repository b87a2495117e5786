/*
 * Moves career progress forward after a win and runs the level screen. CLProgress writes the next
 * mission under the caller's key and raises SavedQuest when that goes past it. CLManager reads
 * SavedQuest to choose between open and locked pictures, and again when a level is picked. The two
 * share no object, only the stored values, so a change to what SavedQuest means must be made in
 * both.
 */
#include "game/menus/career.hpp"

#include "game/common/keys.hpp"
#include "game/common/scene_calls.hpp"
#include "game/menus/ui_steps.hpp"
#include "platform/core/world.hpp"
#include "platform/log/log.hpp"
#include "platform/store/settings_store.hpp"
#include "platform/ui/ui.hpp"

namespace game {

namespace {
void setSprite(ape::GameObject* o, const std::string& sprite) {
    if (auto* img = o ? o->get<ape::Image>() : nullptr) img->sprite = sprite;
}
} // namespace

// ---- CLProgress

int CLProgress::advance(const std::string& key, int currentLevel, bool logIt) {
    // The key follows the mission just played, while SavedQuest only rises here. Winning mission 2
    // with SavedQuest at 5 stores 3 under the key and leaves 5, so a replay never locks later
    // missions.
    ape::SettingsStore& s = ape::Behaviour::store();
    s.setInt(key, currentLevel + 1);
    // Read back from the store, so the comparison and the returned value use what is actually held
    // there.
    int stored = s.getInt(key);
    if (s.getInt(keys::SavedQuest) < stored) {
        s.setInt(keys::SavedQuest, stored);
        if (logIt) ape::log("Proceed to level : ", currentLevel + 1);
    }
    return stored;
}

void CLProgress::updateLevel(std::string key, int currentLevel) {
    advance(key, currentLevel, true);
}

int CLProgress::getUpdatedLevel(std::string key, int currentLevel) {
    return advance(key, currentLevel, false);
}

void CLProgress::ResetData() {
    ape::Behaviour::store().setInt(keys::SavedQuest, 0);
}

APE_REGISTER(CLProgress, t) {
    t.method("updateLevel", &CLProgress::updateLevel)
        .method("getUpdatedLevel", &CLProgress::getUpdatedLevel)
        .method("ResetData", &CLProgress::ResetData);
}

// ---- CLManager

void CLManager::onCreate() {
    // An unset key leaves the level at the store's default.
    level = store().getInt(levelKey);
    if (!container) return;
    int saved = store().getInt(keys::SavedQuest);
    for (std::size_t i = 0; i < container->childCount(); ++i) {
        int index = static_cast<int>(i);
        // SavedQuest is itself open: at 2, buttons 0 to 2 get their own pictures and 3 onwards the
        // lock. An open button with no entry in levelIcons keeps the picture it has.
        if (index <= saved && i < levelIcons.size())
            setSprite(container->child(i), levelIcons[i]);
        else if (index > saved)
            setSprite(container->child(i), lockImage);
    }
}

void CLManager::onUpdate() {
    if (input().getKeyDown("Escape")) fx::loadScene(world(), scenes::MainMenu);
}

void CLManager::setLevel(int selectedLevel) {
    // The same limit as the pictures: with SavedQuest at 2, level 2 starts and level 3 shows the
    // notice. Nothing is stored for a refused level.
    if (store().getInt(keys::SavedQuest) < selectedLevel) {
        ape::log("Level locked");
        fx::setText(lockedNotice,
                    "Mission " + std::to_string(selectedLevel) + " opens once the story reaches it.");
        fx::show(lockedNotice, true);
        return;
    }
    // Stored before the scene change, because the choice is handed on through the store; the level
    // field keeps the value read at creation.
    store().setInt(levelKey, selectedLevel);
    // A picked mission is a career mission, told by the story scene first: without this a free-roam
    // run stored before would play mission 11 instead.
    store().setInt(keys::FreeMode, 0);
    menu::loadThroughLoading(world(), scenes::CutScene);
}

APE_REGISTER(CLManager, t) {
    t.field("level", &CLManager::level)
        .field("levelKey", &CLManager::levelKey)
        .field("levelIcons", &CLManager::levelIcons)
        .field("container", &CLManager::container)
        .field("lockImage", &CLManager::lockImage)
        .field("lockedNotice", &CLManager::lockedNotice);
    t.method("setLevel", &CLManager::setLevel);
}

} // namespace game
