/*
 * Plays a run of story pages and then loads the next scene. The saved quest number picks the first
 * and last page; startScene sets up the page in scene_, starts the typing of its narration and
 * starts a timer, and waitForNext advances scene_ and calls startScene again until the run is
 * over. Meanwhile onUpdate moves the page's actors and camera for as long as allow_ is set. The
 * end of the run, a missing page and a skip all leave through skipStory.
 */
#include "game/story/story_scene.hpp"

#include "game/common/keys.hpp"
#include "platform/audio/audio.hpp"
#include "platform/log/log.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/render/components.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/store/settings_store.hpp"
#include "platform/ui/ui.hpp"

#include <algorithm>
#include <array>

namespace game {

namespace {

// How each page moves while it shows: a group of its actors walks in a world direction, and the
// camera may follow the first actor, keep its look point in view, or rise.
enum class CameraMove { Still, FollowFirstActor, KeepLookPoint, Rise };
// Child indexes under the page's Actors, both ends included: {2, 7} moves six children.
struct Walk {
    int firstChild, lastChild;
    ape::Vec3 velocity; // units per second
};
// Only the first walkCount entries of walks are read; page is an index into SceneNum.
struct PageMotion {
    int page;
    CameraMove camera;
    float cameraSpeed; // for Rise, units per second along the camera's own up axis
    std::array<Walk, 3> walks;
    int walkCount;
};

// These must stay above kMotions, whose velocities are computed from them.
const ape::Vec3 kLeft{-1, 0, 0}, kRight{1, 0, 0}, kForward{0, 0, 1}, kBack{0, 0, -1};

// Pages 4, 7 and 9 hold still.
const PageMotion kMotions[] = {
    {0, CameraMove::FollowFirstActor, 0, {{{0, 0, kBack * 11.0f}}}, 1},
    {1,
     CameraMove::KeepLookPoint,
     0,
     {{{0, 0, kRight * 1.0f}, {1, 1, kForward * 2.0f}, {2, 7, kLeft * 2.0f}}},
     3},
    {2, CameraMove::Still, 0, {{{0, 4, kRight * 1.5f}}}, 1},
    {3, CameraMove::Still, 0, {{{0, 2, kLeft * 1.5f}}}, 1},
    {5, CameraMove::Rise, 0.2f, {}, 0},
    {6, CameraMove::Still, 0, {{{0, 1, kBack * 2.0f}}}, 1},
    {8, CameraMove::Still, 0, {{{0, 1, kLeft * 2.0f}}}, 1},
    {10, CameraMove::Still, 0, {{{0, 1, kForward * 1.0f}}}, 1},
    {11, CameraMove::FollowFirstActor, 0, {{{0, 5, kForward * 1.2f}}}, 1},
};

// Null means that the page has no motion at all, for its actors or its camera.
const PageMotion* motionOf(int page) {
    for (const PageMotion& m : kMotions)
        if (m.page == page) return &m;
    return nullptr;
}

// The next whole UTF-8 character of `s` from `at`: its length in bytes.
std::size_t charLength(const std::string& s, std::size_t at) {
    // Unsigned, because where char is signed a byte above 0x7f would be negative and pass for a
    // one-byte character.
    auto c = static_cast<unsigned char>(s[at]);
    // The lead byte gives the length: 0xC3 >> 5 is 0x6, so two bytes; 0xE2 >> 4 is 0xe, so three.
    // A byte that cannot lead a character counts as one, so the caller still moves on.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 1;
    // A character cut off at the end of the string yields just the bytes that are left.
    return std::min(n, s.size() - at);
}

} // namespace

void StoryScene::Scenes::reflect(ape::RecordBuilder<Scenes>& r) {
    r.field("scene", &Scenes::scene)
        .field("Actors", &Scenes::Actors)
        .field("camPosition", &Scenes::camPosition)
        .field("lookPoint", &Scenes::lookPoint)
        .field("time", &Scenes::time)
        .field("narration", &Scenes::narration)
        .field("night", &Scenes::night);
}

// First and last page are both included. The tests run upwards, each taking what the one before
// let through: quest 9 plays pages 6 and 7, quest 10 plays 8 and 9, and 12 or more plays 10 and
// 11.
StoryScene::Run StoryScene::runFor(int quest) {
    if (quest <= 2) return {0, 5};  // taken from the jungle, into the city and its prison
    if (quest <= 9) return {6, 7};  // out of the cage, the others still locked up
    if (quest <= 11) return {8, 9}; // the break-out and the city beyond the wall
    return {10, 11};                // the mate and the children, and the way home
}

// How many children the page's Actors must have for its motion. Page 1 walks children up to index
// 7 and so needs 8; a page that follows its first actor needs at least 1, and one without motion
// needs 0.
int StoryScene::actorsUsed(int page) {
    const PageMotion* m = motionOf(page);
    int used = m && m->camera == CameraMove::FollowFirstActor ? 1 : 0;
    for (int w = 0; m && w < m->walkCount; ++w)
        used = std::max(used, m->walks[static_cast<std::size_t>(w)].lastChild + 1);
    return used;
}

const StoryScene::Scenes* StoryScene::pageAt(int page) const {
    if (page < 0 || page >= static_cast<int>(SceneNum.size())) return nullptr;
    return &SceneNum[static_cast<std::size_t>(page)];
}

// Searches the panel's children in order and takes the first Text found.
ape::GameObject* StoryScene::narrationLabel() const {
    ape::GameObject* p = panel.get();
    if (!p) return nullptr;
    for (std::size_t i = 0; i < p->childCount(); ++i)
        if (auto* t = p->child(i)->getInChildren<ape::Text>(true)) return &t->gameObject();
    return nullptr;
}

void StoryScene::showActors(int page, bool on) {
    const Scenes* s = pageAt(page);
    if (s && s->Actors) s->Actors->setActive(on);
}

void StoryScene::placeCamera(const Scenes& s) {
    ape::GameObject* cam = Camera.get();
    if (!cam) return;
    if (s.camPosition) {
        cam->transform.setPosition(s.camPosition->transform.position());
        cam->transform.setRotation(s.camPosition->transform.rotation());
    }
    // Done after the rotation is set, so a look point overrides the direction of camPosition. A
    // page with neither leaves the camera as the previous page left it.
    if (s.lookPoint) cam->transform.lookAt(s.lookPoint->transform.position());
}

void StoryScene::lightFor(const Scenes& s) {
    if (auto* lighting = world().findFirst<ape::LightingSettings>()) lighting->SetNight(s.night);
}

void StoryScene::onStart() {
    for (std::size_t i = 0; i < SceneNum.size(); ++i)
        showActors(static_cast<int>(i), false);
    if (!Camera)
        ape::log("StoryScene on ", gameObject().path(), ": no Camera; the pages keep the scene's camera");
    if (!narrationLabel())
        ape::log("StoryScene on ", gameObject().path(),
                 ": the panel has no text label; the narration is not shown");
    Run run = runFor(store().getInt(keys::Quest));
    scene_ = run.first;
    lastingScene_ = run.last;
    // Only reported here; the pages that exist still play. With 7 entries and a run of 6 to 7,
    // page 6 is shown and startScene then ends the story at page 7.
    if (!pageAt(lastingScene_))
        ape::log("StoryScene on ", gameObject().path(), ": SceneNum has ", SceneNum.size(),
                 " pages; the run ends at page ", lastingScene_);
    startScene();
}

void StoryScene::startScene() {
    ape::log("Scene : ", scene_);
    const Scenes* s = pageAt(scene_);
    if (!s) {
        ape::log("StoryScene on ", gameObject().path(), ": no page ", scene_, " in SceneNum; the story ends");
        skipStory();
        return;
    }
    if (scene_ == 0 && !sounds.empty() && sounds[0] && Camera)
        if (auto* source = Camera->get<ape::AudioSource>()) source->playOneShot(sounds[0], 0.6f);
    showActors(scene_, true);
    placeCamera(*s);
    lightFor(*s);
    if (!s->narration.empty()) {
        // A page can run out before its text is fully typed. The old routine has to stop before
        // the label is emptied, or two lines would be typed into it at once.
        stopRoutine("nextText");
        if (auto* label = narrationLabel()) label->get<ape::Text>()->setText("");
        start(nextText(), "nextText");
    }
    start(waitForNext(s->time), "waitForNext");
}

ape::Routine StoryScene::nextText() {
    const Scenes* s = pageAt(scene_);
    if (!s) co_return;
    // The line is copied and the label held by a Ref because both are used across waits; the label
    // is checked again after each one.
    const std::string line = s->narration;
    ape::Ref<ape::GameObject> label = narrationLabel();
    for (std::size_t at = 0; at < line.size();) {
        co_await ape::waitSeconds(kLetterDelay);
        if (!label) co_return;
        std::size_t n = charLength(line, at);
        auto* text = label->get<ape::Text>();
        // Adds to what the label already shows, so it relies on startScene having emptied it.
        // Whole characters are added, never part of a multi-byte one.
        text->setText(text->text + line.substr(at, n));
        at += n;
    }
}

ape::Routine StoryScene::waitForNext(float delay) {
    allow_ = true;
    co_await ape::waitSeconds(delay);
    allow_ = false;
    // The page number is kept before scene_ moves on, so that the right actors are hidden. After
    // the last page they are left showing until the next scene replaces them.
    int ended = scene_;
    scene_ += 1;
    if (scene_ > lastingScene_) {
        skipStory();
        co_return;
    }
    showActors(ended, false);
    startScene();
}

void StoryScene::onUpdate() {
    if (allow_) move(scene_);
}

void StoryScene::move(int page) {
    const PageMotion* m = motionOf(page);
    const Scenes* s = pageAt(page);
    if (!m || !s) return;
    float dt = time().deltaTime;
    ape::GameObject* actors = s->Actors.get();
    // Actors move before the camera turns, so the camera aims at where they stand in this frame.
    for (int w = 0; w < m->walkCount && actors; ++w) {
        const Walk& walk = m->walks[static_cast<std::size_t>(w)];
        for (int k = walk.firstChild; k <= walk.lastChild; ++k) {
            ape::GameObject* actor = actors->child(static_cast<std::size_t>(k));
            if (!actor) continue;
            // An actor with an active controller is moved through it; the others have their
            // transform shifted directly.
            if (auto* cc = actor->get<ape::CharacterController>(); cc && cc->isActiveAndEnabled())
                cc->move(walk.velocity * dt);
            else
                actor->transform.translate(walk.velocity * dt);
        }
    }
    ape::GameObject* cam = Camera.get();
    if (!cam) return;
    switch (m->camera) {
    case CameraMove::FollowFirstActor:
        // Aims one unit above the actor's origin instead of at the origin itself.
        if (ape::GameObject* first = actors ? actors->child(0) : nullptr)
            cam->transform.lookAt(first->transform.position() + ape::Vec3(0, 1, 0));
        break;
    case CameraMove::KeepLookPoint:
        if (s->lookPoint) cam->transform.lookAt(s->lookPoint->transform.position());
        break;
    case CameraMove::Rise:
        // Scaled by the frame time: at 0.2 units per second a page of 5 seconds lifts the camera
        // by 1 unit.
        cam->transform.translate(cam->transform.up() * (m->cameraSpeed * dt));
        break;
    case CameraMove::Still:
        break;
    }
}

void StoryScene::skipStory() {
    // The page timer keeps running after a skip and may call this again before the scene changes;
    // only the first call saves the target and starts the load.
    if (handedOver_) return;
    handedOver_ = true;
    ape::log("start mission");
    store().setString(keys::Scene, scenes::MainScene);
    ape::SceneManager::of(world()).loadScene(world(), scenes::Loading);
}

APE_REGISTER(StoryScene, t) {
    t.field("QID", &StoryScene::QID)
        .field("Camera", &StoryScene::Camera)
        .field("panel", &StoryScene::panel)
        .field("sounds", &StoryScene::sounds)
        .field("daylight", &StoryScene::daylight)
        .field("underWaterLight", &StoryScene::underWaterLight)
        .field("SceneNum", &StoryScene::SceneNum);
    t.method("skipStory", &StoryScene::skipStory);
}

} // namespace game
