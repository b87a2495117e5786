/*
 * Supports single missions around the central manager, which these behaviours look up when needed
 * and mostly drive through its public calls. Tutorial pages lead up to the mission start, food
 * pieces and thrown objects feed its arrow and target reports, and the end action moves the game
 * on to another scene. Progress is kept in plain counters on each object, while the stored
 * settings carry the quest id and scene name across scene loads.
 */
#include "game/mission/side_quests.hpp"

#include "game/common/keys.hpp"
#include "game/common/process_wide.hpp"
#include "game/common/scene_calls.hpp"
#include "game/mission/quest_manager.hpp"
#include "game/player/dogsactive.hpp"
#include "platform/core/world.hpp"
#include "platform/log/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/store/settings_store.hpp"

namespace game {

namespace {
// Tries the nearest source first: a manager on the same object, then the one set at creation, then
// a search of the world. The result can be null, so callers test it.
QuestManager* sceneManager(const ape::Behaviour& b) {
    if (auto* m = b.get<QuestManager>()) return m;
    if (auto* m = QuestManager::instanc.get()) return m;
    return b.world().findFirst<QuestManager>();
}
} // namespace

// ---- Tutorials

void Tutorials::tutorialOk() {
    store().setInt(keys::Tutorial, 0);
    int pages = tutorialPanel ? static_cast<int>(tutorialPanel->childCount()) : 0;
    // With three pages, calls at progress 0, 1 and 2 show a page and the fourth, 3 > 2, starts the
    // mission. Without a panel or pages the test is 0 > -1, so the first call starts it and the
    // panel is not dereferenced below.
    if (progress > pages - 1) {
        if (auto* manager = sceneManager(*this))
            manager->setQuestID(store().getInt(keys::Quest));
        else
            ape::log("Tutorials on ", gameObject().name, ": no QuestManager to start the mission");
        fx::show(tutorialPanel, false);
        return;
    }
    fx::show(tutorialPanel, true);
    fx::show(tutorialPanel->child(static_cast<std::size_t>(progress)), true);
    // The first page has no predecessor; progress - 1 would be -1 there.
    if (progress > 0) fx::show(tutorialPanel->child(static_cast<std::size_t>(progress - 1)), false);
    progress += 1;
}

APE_REGISTER(Tutorials, t) {
    t.field("tutorialPanel", &Tutorials::tutorialPanel).field("progress", &Tutorials::progress);
    t.method("tutorialOk", &Tutorials::tutorialOk);
}

// ---- QuestProgress

void QuestProgress::onCreate() {
    // The time scale belongs to the world, so creating this object returns the whole scene to
    // normal speed.
    world().setTimeScale(1);
}

// An assigned questManager wins over the lookup. The result is null when the manager, its selector
// or the cameras are missing.
ape::GameObject* QuestProgress::selectorCams() const {
    QuestManager* m = questManager ? questManager.get() : sceneManager(*this);
    dogsactive* dogs = m ? m->selector() : nullptr;
    return dogs ? dogs->cams.get() : nullptr;
}

void QuestProgress::StartCelebration() {
    celebrate = true;
    // The orbit camera goes on before the selector's cameras go off, and StopCelebration reverses
    // this, so with both set one of them is active throughout.
    fx::show(RotCam, true);
    fx::show(selectorCams(), false);
}

void QuestProgress::StopCelebration() {
    celebrate = false;
    fx::show(selectorCams(), true);
    fx::show(RotCam, false);
}

void QuestProgress::onUpdate() {
    if (!celebrate || !RotCam) return;
    RotCam->setActive(true);
    if (!rotationPoint) return;
    // The centre is read again each frame, so the camera follows a moving point. At 50 degrees per
    // second a 0.02 s frame turns it 1 degree, a full circle in 7.2 s.
    ape::Vec3 centre = rotationPoint->transform.position();
    RotCam->transform.lookAt(centre);
    RotCam->transform.rotateAround(centre, ape::Vec3(0, 1, 0), DegreesPerSecond * time().deltaTime);
}

APE_REGISTER(QuestProgress, t) {
    t.field("RotCam", &QuestProgress::RotCam)
        .field("rotationPoint", &QuestProgress::rotationPoint)
        .field("questManager", &QuestProgress::questManager)
        .field("celebrate", &QuestProgress::celebrate);
    t.method("StartCelebration", &QuestProgress::StartCelebration)
        .method("StopCelebration", &QuestProgress::StopCelebration);
}

// ---- CollectionQuest

void CollectionQuest::StartQuest() {
    start(starter(), "starter");
}

// The index must be below positions.size(); both callers check this first.
void CollectionQuest::layOut(std::size_t index) {
    ape::GameObject* point = positions[index].get();
    if (!point) {
        ape::log("CollectionQuest on ", gameObject().name, ": position ", index, " is missing");
        return;
    }
    // The arrow is aimed before the template is checked, so it turns to the position even when no
    // Meat is set.
    if (auto* manager = sceneManager(*this)) manager->setArrowDirection(point);
    if (!Meat.ptr) {
        ape::log("CollectionQuest on ", gameObject().name, ": no Meat template to lay out");
        return;
    }
    world().instantiate(*Meat.ptr, point->transform.position(), ape::Quat(1, 0, 0, 0));
}

ape::Routine CollectionQuest::starter() {
    co_await ape::waitSeconds(1);
    counter = 0;
    if (positions.empty()) {
        ape::log("CollectionQuest on ", gameObject().name, ": no positions to lay food out at");
        co_return;
    }
    layOut(0);
    // From here counter is both the number of positions handled and the index of the next one.
    counter = 1;
}

void CollectionQuest::gotOne(ape::GameObject* piece) {
    if (piece) world().destroy(piece);
    // With three positions, the first two pickups lay out indices 1 and 2; the third finds counter
    // at 3 and adds nothing. The lower bound keeps a negative counter from becoming a huge index
    // in the cast.
    if (counter >= 0 && counter < static_cast<int>(positions.size())) {
        layOut(static_cast<std::size_t>(counter));
        counter += 1;
    }
}

APE_REGISTER(CollectionQuest, t) {
    t.field("Meat", &CollectionQuest::Meat)
        .field("positions", &CollectionQuest::positions)
        .field("counter", &CollectionQuest::counter);
    t.method("StartQuest", &CollectionQuest::StartQuest).method("gotOne", &CollectionQuest::gotOne);
}

// ---- TriggerObject

void TriggerObject::SetTriggerObject(QuestManager* m) {
    // A null argument keeps the manager already set, but the object is still scheduled for
    // destruction, after 5 seconds by default.
    if (m) manager = m;
    world().destroy(&gameObject(), destroyDelay);
}

void TriggerObject::SetTriggerObjectOn(ape::GameObject* managerObject) {
    SetTriggerObject(managerObject ? managerObject->get<QuestManager>() : nullptr);
}

void TriggerObject::onTriggerEnter(ape::Collider& other) {
    // Reports the tag of whatever entered, not its name, and without filtering; matching is left
    // to the manager.
    if (auto* m = manager.get()) m->targetGoal(other.gameObject().tag);
}

APE_REGISTER(TriggerObject, t) {
    t.field("manager", &TriggerObject::manager).field("destroyDelay", &TriggerObject::destroyDelay);
    // Calls by name reach the version taking a game object, while C++ code can pass the manager
    // directly.
    t.method("SetTriggerObject", &TriggerObject::SetTriggerObjectOn);
}

// ---- PointsAndDestinations

void PointsAndDestinations::onCreate() {
    questM = sceneManager(*this);
}

void PointsAndDestinations::Action() {
    // Looks again in case no manager existed when this object was created.
    if (!questM) questM = sceneManager(*this);
    if (!questM) {
        ape::log("PointsAndDestinations on ", gameObject().name, ": no QuestManager, no end action");
        return;
    }
    // The id and player are captured before the one-second wait, so doAction uses the values from
    // the time of the call.
    questId = questM->questId;
    player = questM->activePlayer();
    start(doAction(), "doAction");
}

ape::Routine PointsAndDestinations::doAction() {
    co_await ape::waitSeconds(1);
    if (player) world().destroy(player.get());
    if (questId == 12) {
        // Both settings are written before the load is requested, so the next scene can read them.
        // Other quest ids only lose the player object.
        store().setInt(keys::Quest, 13);
        store().setString(keys::Scene, scenes::CutScene);
        fx::loadScene(world(), scenes::Loading);
    }
}

void PointsAndDestinations::showNext(ape::GameObject* triggerer) {
    if (!triggerer) return;
    int index = -1;
    if (triggerer->name == "Book1")
        index = 0;
    else if (triggerer->name == "Test")
        index = 1;
    else if (triggerer->name == "Bag")
        index = 2;
    // Unknown names are ignored silently, while a known name without an object is logged: with two
    // objects, "Bag" gives index 2 and stops at the next check.
    if (index < 0) return;
    if (index >= static_cast<int>(objects.size())) {
        ape::log("PointsAndDestinations on ", gameObject().name, ": no object ", index, " to reveal");
        return;
    }
    fx::show(objects[static_cast<std::size_t>(index)], true);
}

void PointsAndDestinations::apesStartRunning() {
    // The flag is set before the manager lookup, so it takes effect even when there is nobody to
    // report "Jail" to.
    process::RunAtPoint.startRun = true;
    if (!questM) questM = sceneManager(*this);
    if (questM) questM->consumed("Jail");
}

APE_REGISTER(PointsAndDestinations, t) {
    t.field("objects", &PointsAndDestinations::objects)
        .field("questId", &PointsAndDestinations::questId)
        .field("player", &PointsAndDestinations::player)
        .field("questM", &PointsAndDestinations::questM);
    t.method("Action", &PointsAndDestinations::Action)
        .method("showNext", &PointsAndDestinations::showNext)
        .method("apesStartRunning", &PointsAndDestinations::apesStartRunning);
}

// ---- FreeQuests

void FreeQuests::StartFreeQuest(int quest) {
    // Only quest 4 has a notice; other ids leave the current text in place.
    if (quest == 4) fx::setText(sideNotifier, "Go Sleep to get Baby Wolf");
}

APE_REGISTER(FreeQuests, t) {
    t.field("sideNotifier", &FreeQuests::sideNotifier)
        .field("mate", &FreeQuests::mate)
        .field("Child1", &FreeQuests::Child1)
        .field("Player", &FreeQuests::Player)
        .field("FreeQuestVar", &FreeQuests::FreeQuestVar);
    t.method("StartFreeQuest", &FreeQuests::StartFreeQuest);
}

} // namespace game
