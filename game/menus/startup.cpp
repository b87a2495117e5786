/*
 * Three behaviours that each hold back the menu in their own way. The logo runs a small state
 * machine over one counter: fade in, hold, fade out, wait, then show the canvases; a process-wide
 * flag lets it run once. The policy gate steps aside at once when acceptance is already stored.
 * The loading bar fills by elapsed time alone and measures no real work.
 */
#include "game/menus/startup.hpp"

#include "game/common/keys.hpp"
#include "game/common/process_wide.hpp"
#include "game/common/scene_calls.hpp"
#include "platform/core/world.hpp"
#include "platform/desktop/desktop.hpp"
#include "platform/store/settings_store.hpp"
#include "platform/ui/ui.hpp"

#include <algorithm>

namespace game {

// ---- LogoPresetation

APE_REGISTER(LogoPresetation, t) {
    t.field("logoFiller", &LogoPresetation::logoFiller)
        .field("logoPanel", &LogoPresetation::logoPanel)
        .field("mainCanvas", &LogoPresetation::mainCanvas)
        .field("exitCanvas", &LogoPresetation::exitCanvas)
        .field("camera", &LogoPresetation::camera)
        .field("speed", &LogoPresetation::speed)
        .field("loadSceneAfter", &LogoPresetation::loadSceneAfter);
    // The two invoke calls in onUpdate name these methods by string, so the names here must match
    // them.
    t.method("WaitForEmpty", &LogoPresetation::WaitForEmpty)
        .method("StartMainCanvas", &LogoPresetation::StartMainCanvas);
}

void LogoPresetation::onCreate() {
    // On a later visit the canvases appear at once and the object switches itself off, so no fade
    // is ever started.
    if (!process::LogoPresetation.firstLaunch) {
        fx::show(exitCanvas, true);
        fx::show(mainCanvas, true);
        gameObject().setActive(false);
        return;
    }
    fx::show(mainCanvas, false);
    fx::show(exitCanvas, false);
    // The whole logo fades, not only its own image: remember what the scene gave each part.
    if (ape::GameObject* logo = logoPanel.get()) {
        for (auto* img : logo->getAllInChildren<ape::Image>(true))
            parts_.push_back({img, img->colour.a});
        for (auto* text : logo->getAllInChildren<ape::Text>(true))
            parts_.push_back({text, text->colour.a});
    }
    // Only after parts_ is filled: the alphas recorded there would otherwise all be 0 and nothing
    // would fade in.
    setOpacity(0);
    execution = true;
    fill = true;
    process::LogoPresetation.firstLaunch = false;
}

void LogoPresetation::setOpacity(float alpha) {
    for (auto& p : parts_) {
        // At a counter of 0.4, a part the scene gave alpha 0.5 gets 0.2, while the logo's own
        // image gets 0.4 whatever its scene alpha. The clamp matters because the counter can step
        // slightly past 1 or below 0.
        if (auto* img = dynamic_cast<ape::Image*>(p.part)) {
            // The logo's own image follows the counter itself.
            img->colour.a =
                &img->gameObject() == logoPanel.get() ? alpha : p.alpha * std::clamp(alpha, 0.0f, 1.0f);
        } else if (auto* text = dynamic_cast<ape::Text*>(p.part)) {
            text->colour.a = p.alpha * std::clamp(alpha, 0.0f, 1.0f);
        }
    }
}

void LogoPresetation::onUpdate() {
    if (!execution) return;
    float step = speed * time().deltaTime;
    // fill and empty are never both set; both are false during the two-second hold. Each is
    // cleared in the frame that calls invoke, so each call is made once. With the defaults the
    // menu comes after about 2 + 2 + 2 + 4 = 10 seconds.
    if (fill) {
        if (counter < 1) {
            counter += step;
            setOpacity(counter);
        } else {
            fill = false;
            invoke("WaitForEmpty", 2);
        }
    }
    if (empty) {
        if (counter > 0) {
            counter -= step;
            setOpacity(counter);
        } else {
            empty = false;
            execution = false;
            invoke("StartMainCanvas", loadSceneAfter);
        }
    }
}

void LogoPresetation::WaitForEmpty() {
    empty = true;
}

void LogoPresetation::StartMainCanvas() {
    fx::show(exitCanvas, true);
    fx::show(mainCanvas, true);
    gameObject().setActive(false);
}

// ---- PrivacyPolicy

APE_REGISTER(PrivacyPolicy, t) {
    t.field("LoadingCanvas", &PrivacyPolicy::LoadingCanvas);
    t.method("AcceptPolicy", &PrivacyPolicy::AcceptPolicy).method("Exit", &PrivacyPolicy::Exit);
}

void PrivacyPolicy::onCreate() {
    if (store().getInt(keys::PrivacyPolicy) == 1) {
        fx::show(LoadingCanvas, true);
        gameObject().setActive(false);
    }
}

void PrivacyPolicy::AcceptPolicy() {
    // Stored as well as acted on, so the next onCreate goes straight to LoadingCanvas.
    store().setInt(keys::PrivacyPolicy, 1);
    fx::show(LoadingCanvas, true);
    gameObject().setActive(false);
}

void PrivacyPolicy::Exit() {
    ape::Desktop::of(world()).quit();
}

// ---- LoadingOnMainMenu

APE_REGISTER(LoadingOnMainMenu, t) {
    t.field("loadobj", &LoadingOnMainMenu::loadobj)
        .field("loadingBarFiller", &LoadingOnMainMenu::loadingBarFiller)
        .field("MainCanvas", &LoadingOnMainMenu::MainCanvas)
        .field("Speed", &LoadingOnMainMenu::Speed)
        .field("MainCam", &LoadingOnMainMenu::MainCam);
}

void LoadingOnMainMenu::onCreate() {
    // The bar advances by deltaTime, so a time scale left behind by an earlier scene is put back
    // to 1 first.
    world().setTimeScale(1);
    filled_ = 0;
    fx::setFill(loadingBarFiller, 0);
}

void LoadingOnMainMenu::onUpdate() {
    // Kept between 0 and 1 as the image keeps its fill, so the bar lands on 1 exactly; counted here
    // too, so a scene without a bar image still reaches the menu.
    filled_ = std::clamp(filled_ + Speed * time().deltaTime, 0.0f, 1.0f);
    fx::setFill(loadingBarFiller, filled_);
    if (filled_ == 1.0f) {
        fx::show(loadobj, false);
        fx::show(MainCanvas, true);
    }
}

} // namespace game
