/*
 * Runs the staged moments by timed routines that wait between steps. CutsceneManager takes a
 * mission number, places itself at that entry's start point and glides towards its actor each
 * frame until the timer clears started_. FirstCutScene steps through two shots, asks the Fadeinout
 * on the same object for a white flash around each change, and ends by handing over to the
 * mission. Fader fades its image in and out, then switches its own object off. The helpers at the
 * top accept null objects, so a reference left unset skips its step and the rest of the sequence
 * still runs.
 */
#include "game/story/cutscenes.hpp"

#include "game/story/seams.hpp"
#include "platform/camera/camera.hpp"
#include "platform/core/world.hpp"
#include "platform/log/log.hpp"
#include "platform/ui/ui.hpp"

#include <algorithm>

namespace game {

namespace {
void show(ape::GameObject* o, bool on) {
    if (o) o->setActive(on);
}
// A Text on the object itself wins; only without one is the first Text among its children used.
void setText(ape::GameObject* o, const char* text) {
    ape::Text* t = o ? o->get<ape::Text>() : nullptr;
    if (!t && o) t = o->getInChildren<ape::Text>(true);
    if (t) t->setText(text);
}
ape::Image* imageOf(ape::GameObject* o) {
    return o ? o->get<ape::Image>() : nullptr;
}
void setOpacity(ape::GameObject* o, float a) {
    if (auto* img = imageOf(o)) img->colour.a = std::clamp(a, 0.0f, 1.0f);
}
// An object without an image reads as fully transparent.
float opacity(ape::GameObject* o) {
    auto* img = imageOf(o);
    return img ? img->colour.a : 0.0f;
}
} // namespace

// ---- CutsceneManager

void CutsceneManager::Scenes::reflect(ape::RecordBuilder<Scenes>& r) {
    r.field("actor", &Scenes::actor).field("initialPoint", &Scenes::initialPoint);
}

// The mission number is used directly as the index into scene. A negative number or one past the
// end gives null, which callers take as nothing to place or follow.
const CutsceneManager::Scenes* CutsceneManager::entry() const {
    if (questNo_ < 0 || questNo_ >= static_cast<int>(scene.size())) return nullptr;
    return &scene[static_cast<std::size_t>(questNo_)];
}

// The object is switched off at the end of each cutscene, so it is switched on again first.
// Without a start point the camera stays where it is, but the timer still runs and ends the
// cutscene as usual.
void CutsceneManager::StartCutscene(int quest, float time, ape::GameObject* cam) {
    gameObject().setActive(true);
    questNo_ = quest;
    extraCam_ = cam;
    // The extra camera shows the cutscene instead of this one.
    if (cam)
        if (auto* own = get<ape::Camera>()) own->setEnabled(false);
    const Scenes* e = entry();
    if (e && e->initialPoint)
        transform().setPosition(e->initialPoint->transform.position());
    else
        ape::log("CutsceneManager on ", gameObject().name, ": no scene entry with a start point for mission ",
                 quest);
    start(startScene(time), "startScene");
}

// The glide stops half a second before the given time and the last view is then held for one
// second. With time 5 the camera moves for 4.5 seconds and everything is switched off at 5.5.
ape::Routine CutsceneManager::startScene(float time) {
    started_ = true;
    co_await ape::waitSeconds(time - 0.5f);
    started_ = false;
    co_await ape::waitSeconds(1);
    if (auto* cam = extraCam_.get()) cam->setActive(false);
    extraCam_ = nullptr;
    gameObject().setActive(false);
}

void CutsceneManager::onUpdate() {
    if (!started_) return;
    const Scenes* e = entry();
    if (!e || !e->actor) return;
    // Turning comes before moving, because the step goes along the new forward direction; the
    // glide therefore curves after an actor that moves.
    transform().lookAt(e->actor->transform.position());
    transform().translate(transform().forward() * (speed * time().deltaTime));
}

APE_REGISTER(CutsceneManager, t) {
    t.field("speed", &CutsceneManager::speed).field("scene", &CutsceneManager::scene);
    t.method("StartCutscene", &CutsceneManager::StartCutscene);
}

// ---- FirstCutScene

ape::GameObject* FirstCutScene::camera(std::size_t i) const {
    return i < Cameras.size() ? Cameras[i].get() : nullptr;
}

void FirstCutScene::FirstScene() {
    start(FirstScene1(), "FirstScene1");
}

// The flash needs one second to reach full white, so it starts at 4 seconds and the shots are
// swapped at 5, while the screen is covered. The second shot lasts until 8 seconds.
ape::Routine FirstCutScene::FirstScene1() {
    // The mission manager sits on this object.
    auto* flash = get<Fadeinout>();
    if (auto* hud = ape::seamOn<MissionHud>(&gameObject(), *this)) hud->hideGUI();
    show(FirstModels, true);
    show(camera(0), true);
    show(NotifyPanel, true);
    setText(NotifyText, "Poor villagers are effecting by various disease ");
    co_await ape::waitSeconds(4);
    if (flash) flash->Enter();
    co_await ape::waitSeconds(1);
    // The second camera comes on before the first goes off, so there is no moment without one.
    show(camera(1), true);
    show(camera(0), false);
    show(FirstModels, false);
    show(SecondModels, true);
    setText(NotifyText, "Govenment Made Hospital To Cure The Diseases in the Village");
    co_await ape::waitSeconds(2);
    co_await ape::waitSeconds(1);
    show(NotifyPanel, false);
    if (flash) flash->Enter();
    show(camera(1), false);
    show(SecondModels, false);
    // The second flash has only just begun here: the mission starts while the screen is still
    // whitening.
    if (auto* mission = ape::seamOn<OpeningHandOver>(&gameObject(), *this)) mission->FirstLevel();
}

APE_REGISTER(FirstCutScene, t) {
    t.field("Cameras", &FirstCutScene::Cameras)
        .field("FirstModels", &FirstCutScene::FirstModels)
        .field("SecondModels", &FirstCutScene::SecondModels)
        .field("NotifyPanel", &FirstCutScene::NotifyPanel)
        .field("NotifyText", &FirstCutScene::NotifyText);
    t.method("FirstScene", &FirstCutScene::FirstScene);
}

// ---- Fadeinout

void Fadeinout::onStart() {
    show(WhiteScreen, false);
}

void Fadeinout::Enter() {
    start(FadeEnter(), "FadeEnter");
}
void Fadeinout::Exit() {
    start(FadeExit(), "FadeExit");
}

// Moves the opacity in a straight line: from 0 to 1 over one second, 0.25 seconds in gives 0.25.
// The share is capped at 1, so a long last frame still lands exactly on the target. The screen is
// checked after each wait, since it may be gone by then.
ape::Routine Fadeinout::fadeOpacity(float from, float to, float seconds, bool scaled) {
    ape::Ref<ape::GameObject> screen = WhiteScreen;
    float elapsed = 0;
    while (elapsed < seconds) {
        co_await ape::nextFrame();
        if (!screen) co_return;
        elapsed += scaled ? time().deltaTime : time().unscaledDeltaTime;
        setOpacity(screen, from + (to - from) * std::min(1.0f, elapsed / seconds));
    }
}

ape::Routine Fadeinout::FadeEnter() {
    show(WhiteScreen, true);
    setOpacity(WhiteScreen, 0);
    stopRoutine("fade");
    start(fadeOpacity(0, 1, 1, true), "fade");
    // The falling half starts from the opacity reached so far, which avoids a jump if the rise was
    // not quite complete. The rise is stopped first, or both routines would write the same
    // opacity.
    co_await ape::waitSeconds(1);
    stopRoutine("fade");
    start(fadeOpacity(opacity(WhiteScreen), 0, 1, false), "fade");
    co_await ape::waitSeconds(1);
    show(WhiteScreen, false);
}

APE_REGISTER(Fadeinout, t) {
    t.field("WhiteScreen", &Fadeinout::WhiteScreen);
    t.method("Enter", &Fadeinout::Enter).method("Exit", &Fadeinout::Exit);
}

// ---- Fader

void Fader::onStart() {
    if (!faderImage && imageOf(&gameObject())) faderImage = &gameObject();
}

// Looks for the image again, because a fade may be asked for before onStart has run.
void Fader::ExecuteFading() {
    if (!faderImage && imageOf(&gameObject())) faderImage = &gameObject();
    start(FadingRoutine(), "FadingRoutine");
}

// Counted in whole tenths, so that every cycle takes ten steps each way and ends on exactly 1 and 0.
ape::Routine Fader::FadingRoutine() {
    co_await ape::waitSeconds(0.05f);
    for (;;) {
        level_ = std::min(level_ + 1, 10);
        setOpacity(faderImage, count());
        if (level_ >= 10) break;
        co_await ape::waitSeconds(0.05f);
    }
    co_await ape::waitSeconds(1);
    co_await ape::waitSeconds(0.05f);
    for (;;) {
        level_ = std::max(level_ - 1, 0);
        setOpacity(faderImage, count());
        if (level_ <= 0) break;
        co_await ape::waitSeconds(0.05f);
    }
    gameObject().setActive(false);
}

APE_REGISTER(Fader, t) {
    t.field("faderImage", &Fader::faderImage);
    t.method("ExecuteFading", &Fader::ExecuteFading);
}

} // namespace game
