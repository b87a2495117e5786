/*
 * Runs the main menu. Creation restores normal time, hides the exit panel and starts a routine
 * that reveals the buttons one after another; from then on the registered methods do the work,
 * called by name. They open links through the desktop, change panels on this screen or load
 * another scene. Ratings and progress live in the settings store, while the flag PlayLevel clears
 * lives only in the process. Reset puts back mission progress alone, and Resset empties the store
 * and loads the menu afresh.
 */
#include "game/menus/main_menu.hpp"

#include "game/common/constants.hpp"
#include "game/common/keys.hpp"
#include "game/common/process_wide.hpp"
#include "game/common/scene_calls.hpp"
#include "game/menus/links.hpp"
#include "game/menus/ui_steps.hpp"
#include "platform/audio/audio.hpp"
#include "platform/core/world.hpp"
#include "platform/desktop/desktop.hpp"
#include "platform/log/log.hpp"
#include "platform/store/settings_store.hpp"
#include "platform/ui/ui.hpp"

namespace game {

APE_REGISTER(mainmenu, t) {
    t.field("exitscreen", &mainmenu::exitscreen)
        .field("menuButtons", &mainmenu::menuButtons)
        .field("resetButton", &mainmenu::resetButton)
        .field("sound_touch", &mainmenu::sound_touch)
        .field("stars", &mainmenu::stars)
        .field("rateUsbuttons", &mainmenu::rateUsbuttons)
        .field("commentButton", &mainmenu::commentButton)
        .field("ExitPanel", &mainmenu::ExitPanel)
        .field("mailto", &mainmenu::mailto)
        .field("subject", &mainmenu::subject)
        .field("body", &mainmenu::body);
    t.method("PlayLevel", &mainmenu::PlayLevel)
        .method("StarsSelection", &mainmenu::StarsSelection)
        .method("SendEmail", &mainmenu::SendEmail)
        .method("Rateus", &mainmenu::Rateus)
        .method("more", &mainmenu::more)
        .method("fb", &mainmenu::fb)
        .method("twitter", &mainmenu::twitter)
        .method("yt", &mainmenu::yt)
        .method("Exiitscreen", &mainmenu::Exiitscreen)
        .method("noexit", &mainmenu::noexit)
        .method("Exit", &mainmenu::Exit)
        .method("Reset", &mainmenu::Reset)
        .method("Resset", &mainmenu::Resset)
        .method("Play_ButtonClickSound", &mainmenu::Play_ButtonClickSound);
}

void mainmenu::onCreate() {
    // Time scale belongs to the world, so a value left by an earlier scene, such as a paused one,
    // would carry over into the menu.
    world().setTimeScale(1);
    audio = menu::takeAudio(gameObject(), &defaultClip);
    ape::Desktop::of(world()).setLandscapeLeft();
    // An exitscreen set in the scene is kept; otherwise it becomes the canvas above the exit
    // panel, if there is one.
    if (!exitscreen && ExitPanel)
        if (auto* canvas = ExitPanel->getInParent<ape::Canvas>()) exitscreen = &canvas->gameObject();
    fx::show(ExitPanel, false);
    start(StartButtons(), "StartButtons");
}

ape::Routine mainmenu::StartButtons() {
    for (std::size_t i = 0; i < menuButtons.size(); ++i) {
        // The wait comes before each button, so the first appears after half a second and the
        // third after one and a half.
        co_await ape::waitSeconds(0.5f);
        fx::show(menuButtons[i], true);
    }
}

void mainmenu::onUpdate() {
    if (input().getKey("Escape")) Exiitscreen();
}

void mainmenu::Play_ButtonClickSound() {
    fx::playOneShot(&gameObject(), sound_touch, 0.7f);
}

void mainmenu::PlayLevel() {
    Play_ButtonClickSound();
    // This flag outlives scene loads. Left true after a won mission, it would make the store open
    // on its next panel instead of its normal start.
    process::gameplay.startCrazyLevel = false;
    fx::show(resetButton, false);
    for (auto& b : menuButtons)
        fx::show(b, false);
    fx::loadScene(world(), scenes::InAppPurchase);
}

void mainmenu::StarsSelection(int number) {
    store().setInt(keys::stars, number);
    // All are hidden first, so a lower rating chosen after a higher one leaves no extra stars
    // showing.
    for (auto& s : stars)
        fx::show(s, false);
    // The rating counts from 0 and its own star is included: 2 shows stars 0, 1 and 2. The size
    // check keeps a number beyond the list from reading past its end.
    for (int i = 0; i <= number && i < static_cast<int>(stars.size()); ++i)
        fx::show(stars[static_cast<std::size_t>(i)], true);
    // With counting from 0, 3 is the lowest rating that offers the rate buttons; 0 to 2 offer the
    // comment button. Exactly one of the two is shown.
    bool high = number > 2;
    fx::show(rateUsbuttons, high);
    fx::show(commentButton, !high);
}

void mainmenu::SendEmail() {
    std::string link = mailtoLink(mailto, subject, body);
    ape::log("url to open : ", link);
    ape::Desktop::of(world()).openURL(link);
}

void mainmenu::Rateus() {
    Play_ButtonClickSound();
    ape::Desktop::of(world()).openURL("market://details?id=" + Constants::PACKAGE_NAME());
}

void mainmenu::more() {
    Play_ButtonClickSound();
    ape::Desktop::of(world()).openURL(Constants::MORE_APPS_URL());
}

void mainmenu::fb() {
    Play_ButtonClickSound();
}

void mainmenu::twitter() {
    Play_ButtonClickSound();
}

void mainmenu::Exiitscreen() {
    Play_ButtonClickSound();
    fx::show(ExitPanel, true);
}

void mainmenu::noexit() {
    Play_ButtonClickSound();
    fx::show(ExitPanel, false);
}

void mainmenu::Exit() {
    Play_ButtonClickSound();
    ape::Desktop::of(world()).quit();
}

void mainmenu::Reset(ape::GameObject* button) {
    ape::SettingsStore& s = store();
    // SavedQuest at 0 leaves only level 0 open on the level screen. Score, bought items and the
    // privacy answer are not touched.
    s.setInt(keys::Quest, 0);
    s.setInt(keys::SavedQuest, 0);
    // These two are removed, not set to 0, so a hasKey test no longer finds them.
    s.deleteKey(keys::Tutorial);
    s.deleteKey(keys::FreeModeLock);
    fx::show(button, false);
}

void mainmenu::Resset() {
    // One statement in the store: it clears everything or, when it fails, leaves everything, so the
    // game always starts from what remains.
    ape::SettingsStore& s = store();
    s.deleteAll();
    // Success is judged by looking for five well-used keys afterwards: one still present means the
    // delete failed. A key that was never stored counts as gone, so an empty store passes.
    bool left = false;
    for (std::string_view k :
         {keys::PrivacyPolicy, keys::Quest, keys::SavedQuest, keys::TotalScore, keys::Tutorial})
        left = left || s.hasKey(k);
    if (left) {
        // Returns before the scene load, so after a failure the player stays on the present menu
        // with the old values.
        ape::log(ape::redText("Delete all: the stored data could not be deleted; nothing was changed"));
        return;
    }
    ape::log("Delete all: every stored value was deleted");
    // A fresh start at once: the privacy policy asks again.
    fx::loadScene(world(), scenes::MainMenu);
}

} // namespace game
