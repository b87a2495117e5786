/*
 * Builds a complete mission scene in memory, so the mission tests can run a real QuestManager
 * without a scene file. The MissionScene constructor clears what an earlier test left behind and
 * opens small stub scenes for the game to change to. begin() then creates the objects under an
 * inactive root, connects them, lets the test adjust them and activates the root last. Tests make
 * the quest table with quest(), move the game on with runSeconds, press and confirm, and read the
 * panels through ui, text and shown, which find nothing before begin() has run.
 */
#include "fixture.hpp"

#include "game/status/new_health_bar_c.hpp"
#include "game/status/status_c.hpp"
#include "platform/anim/animator.hpp"
#include "platform/audio/audio.hpp"
#include "platform/camera/camera.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/ui/ui.hpp"
#include "tests/support/temp_dir.hpp"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace missiontest {

using namespace ape;

// Makes one row of the quest table, with the targets in the order given. The pair {"Meat", 3}
// becomes one Kill with target Meat and amount 3. The row's position in the table passed to
// begin() is its quest id.
game::AllQuests quest(std::string statement, std::vector<std::pair<std::string, int>> targets) {
    game::AllQuests q;
    q.statement = std::move(statement);
    for (auto& [name, amount] : targets) {
        game::Kill k;
        k.target = name;
        k.amount = amount;
        q.targets.push_back(k);
    }
    return q;
}

void openSceneStubs(World& w) {
    namespace fs = std::filesystem;
    // One folder for the whole run, removed when the test program ends.
    static const ape::test::TempDir dir("apebreak-mission-scenes");
    // A static is initialised once, so the first call writes the files and later calls reuse them.
    // The folder is declared before it because this initialiser already writes into it.
    static const bool written = [] {
        std::string index = "{\"scenes\": {";
        const char* names[] = {"MainMenu", "InAppPurchase", "Loading", "CutScene", "MainScene"};
        for (int i = 0; i < 5; ++i) {
            // The comma goes in front of each entry but the first, which keeps the list valid JSON
            // without a trailing comma.
            index += std::string(i ? ", " : "") + "\"" + names[i] + "\": \"" + names[i] + ".json\"";
            // Each stub scene holds a single object named after the scene, enough for a load to
            // succeed without starting game code.
            dir.write(std::string(names[i]) + ".json",
                      std::string("{\"objects\": [{\"name\": \"") + names[i] + "\"}]}");
        }
        dir.write("index.json", index + "}}");
        return true;
    }();
    (void)written;
    // The files are shared, but each world has to open them for its own scene manager.
    SceneManager::of(w).openContent(w, dir.path());
}

// Adding 0.5 rounds to the nearest whole frame. 6.1 seconds make 366 frames even if the float
// product lands slightly below 366, where plain truncation would drop one.
void runSeconds(World& w, float seconds) {
    int frames = static_cast<int>(seconds * 60.0f + 0.5f);
    for (int i = 0; i < frames; ++i)
        w.frame(1.0f / 60.0f);
}

namespace {
GameObject& child(World& w, GameObject* parent, const std::string& name) {
    return w.createObject(name, parent);
}

// The child must be called "Text", since MissionScene::text() and the timer and notice set up
// below look for it by that name.
GameObject& panelWithText(World& w, GameObject* parent, const std::string& name) {
    GameObject& p = child(w, parent, name);
    p.add<RectTransform>();
    p.add<Image>();
    GameObject& t = child(w, &p, "Text");
    t.add<Text>();
    return p;
}
} // namespace

// The two static pointers outlive a test's world, so they are cleared before a new manager is
// built; otherwise they could still point at the one from the previous test.
MissionScene::MissionScene() {
    game::process::resetAll();
    game::QuestManager::questManager = nullptr;
    game::QuestManager::instanc = nullptr;
    world.setHeadlessFrameTime(1.0f / 60.0f);
    openSceneStubs(world);
}

// Call this once for each scene. The table is moved into the Quests component, 0 tutorial pages
// leave the tutorial panel empty, and configure may be empty.
void MissionScene::begin(std::vector<game::AllQuests> table, int tutorialPages,
                         const std::function<void()>& configure) {
    GameObject& root = world.createObject("Scene");
    // Components start when their object becomes active. Keeping the root inactive stops them from
    // starting with references that are still null.
    root.setActive(false);

    // HUD with every panel the manager names.
    hud = &child(world, &root, "HUD");
    hud->add<Canvas>();
    for (const char* name :
         {"infoBox",       "successBox",   "failedBox",     "faildPopUp",   "skipPanel",    "noVideoPanel",
          "gameOverPanel", "timerPanel",   "panel",         "pauseWindow",  "rateBox",      "questInfoPanel",
          "Eat",           "EatBAR",       "panelInteract", "leavingImage", "panelInfoBox", "timerLabel",
          "CFPP",          "drivingPanel", "pauseButton",   "infoButton",   "infoBoxOk"})
        panelWithText(world, hud, name);
    // ui() works from here on because hud is set and its panels exist. Automatic play is off, so
    // the panel stays still until one of its two one-second clips is asked for.
    auto& gameOverAnim = ui("gameOverPanel")->add<Animation>();
    gameOverAnim.playAutomatically = false;
    for (const char* clip : {"GameOver_Open", "GameOver_Close"}) {
        AnimationClipInfo c;
        c.name = clip;
        c.length = 1;
        gameOverAnim.clips.push_back(c);
    }
    // Filled is the image type that can be drawn in part, which a progress bar needs.
    ui("EatBAR")->get<Image>()->type = ImageType::Filled;
    timer = &ui("timerPanel")->add<game::TimerMission>();
    // The timer writes into the panel's own text child, so text("timerPanel") reads the countdown.
    timer->timeText = ui("timerPanel")->find("Text");
    pages = &child(world, hud, "TutorialPanel");
    for (int i = 0; i < tutorialPages; ++i) {
        GameObject& page = panelWithText(world, pages, "Page" + std::to_string(i));
        // The pages start closed, so an open one was opened by the running tutorial.
        page.setActive(false);
    }
    GameObject& mapObject = child(world, &root, "Minimap");
    mapObject.add<Canvas>();

    // World objects.
    GameObject& groupsRoot = child(world, &root, "Enemies");
    // Group i is stored at index i - 1: zone12enemies is groups[11], and the fifteenth,
    // freeQuestenemies, is groups[14].
    for (int i = 1; i <= 15; ++i) {
        std::string name = i <= 14 ? "zone" + std::to_string(i) + "enemies" : "freeQuestenemies";
        GameObject& g = child(world, &groupsRoot, name);
        for (int c = 0; c < 3; ++c)
            child(world, &g, name + "_child" + std::to_string(c));
        // Every group gets the same layout, a camera on the first child and an inactive second
        // child with a Raft below it, so quests that use these parts by position find them in
        // whichever group they take.
        g.child(0)->add<Camera>();
        g.child(1)->setActive(false);
        child(world, g.child(1), "Raft");
        groups.push_back(&g);
    }
    GameObject& startsRoot = child(world, &root, "Starts");
    for (int i = 0; i < 11; ++i) {
        GameObject& s = child(world, &startsRoot, "Start" + std::to_string(i));
        // Each start has its own place and direction, so a test can tell which one was used. Start
        // 3 lies at (30, 0, 5) and is turned by 90 degrees.
        s.transform.localPosition = Vec3(10.0f * static_cast<float>(i), 0, 5);
        s.transform.setEulerAngles(Vec3(0, 30.0f * static_cast<float>(i), 0));
        starts.push_back(&s);
    }
    GameObject& pointsRoot = child(world, &root, "Points");
    GameObject& randomRoot = child(world, &root, "Props");

    // The player object with three ape models, and two more player models.
    playerObject = &child(world, &root, "Player");
    playerObject->tag = "Player";
    playerObject->add<game::StatusC>();
    playerObject->add<game::NewHealthBarC>();
    for (int i = 0; i < 3; ++i) {
        GameObject& m = child(world, playerObject, "Ape" + std::to_string(i));
        m.add<Animator>();
        // The models start inactive, so one found active later was switched on by the game.
        m.setActive(false);
        models.push_back(&m);
    }
    GameObject& actionCamera = child(world, playerObject, "ActionCamera");
    actionCamera.setActive(false);
    // The player object comes first in the list, so index 0 is the one that carries the ape
    // models. The two others have only status and health bar.
    players.push_back(playerObject);
    for (int i = 1; i < 3; ++i) {
        GameObject& p = child(world, &root, "OtherPlayer" + std::to_string(i));
        p.add<game::StatusC>();
        p.add<game::NewHealthBarC>();
        players.push_back(&p);
    }
    for (int i = 0; i < 3; ++i)
        arrows.push_back(&child(world, &root, "Arrow" + std::to_string(i)));

    GameObject& cutCam = child(world, &root, "CutSceneCam");
    cutCam.add<Camera>();
    cutscene = &cutCam.add<game::CutsceneManager>();
    cutscene->speed = 2;
    // There are more entries than the 11 starts, so the index wraps round: entry 13 uses start 2.
    for (int i = 0; i < 19; ++i) {
        game::CutsceneManager::Scenes s;
        s.initialPoint = starts[static_cast<std::size_t>(i % 11)];
        s.actor = playerObject;
        cutscene->scene.push_back(s);
    }

    // The hub.
    hub = &child(world, &root, "GameManager");
    hub->add<AudioSource>();
    dogs = &hub->add<game::dogsactive>();
    quests = &hub->add<game::Quests>();
    tutorials = &hub->add<game::Tutorials>();
    switching = &hub->add<game::PlayerSwitching>();
    progress = &hub->add<game::CLProgress>();
    celebration = &hub->add<game::QuestProgress>();
    opening = &hub->add<game::FirstCutScene>();
    auto& flash = hub->add<game::Fadeinout>();
    qm = &hub->add<game::QuestManager>();

    dogs->germanshepherds = playerObject;
    dogs->joysticks = &child(world, &root, "Joystick");
    dogs->cams = &child(world, &root, "CameraRig");
    dogs->actionCam = &child(world, &root, "ActionCam");
    // The order is kept, so an index into squad1Models means the same ape as in models, and the
    // current model is the first.
    for (auto* m : models)
        dogs->squad1Models.push_back(m);
    dogs->currentModel = models[0];

    quests->allQuests = std::move(table);
    tutorials->tutorialPanel = pages;

    GameObject& rot = child(world, &root, "RotCam");
    rot.setActive(false);
    celebration->RotCam = &rot;
    celebration->rotationPoint = playerObject;

    for (int i = 0; i < 2; ++i) {
        GameObject& c = child(world, &root, "OpeningCam" + std::to_string(i));
        c.setActive(false);
        opening->Cameras.push_back(&c);
    }
    opening->FirstModels = &child(world, &root, "FirstModels");
    opening->SecondModels = &child(world, &root, "SecondModels");
    opening->FirstModels->setActive(false);
    opening->SecondModels->setActive(false);
    // The notice and the white screen are created under the HUD like the other panels, so ui() and
    // the closing loop further down can find them by name.
    opening->NotifyPanel = &panelWithText(world, hud, "NotifyPanel");
    opening->NotifyText = opening->NotifyPanel->find("Text");
    flash.WhiteScreen = &panelWithText(world, hud, "WhiteScreen");

    // Zone n takes groups[n - 1], in line with the loop that made them. Changing the order there
    // would give quests the wrong enemies.
    qm->zone1enemies = groups[0];
    qm->zone2enemies = groups[1];
    qm->zone3enemies = groups[2];
    qm->zone4enemies = groups[3];
    qm->zone5enemies = groups[4];
    qm->zone6enemies = groups[5];
    qm->zone7enemies = groups[6];
    qm->zone8enemies = groups[7];
    qm->zone9enemies = groups[8];
    qm->zone10enemies = groups[9];
    qm->zone11enemies = groups[10];
    qm->zone12enemies = groups[11];
    qm->zone13enemies = groups[12];
    qm->zone14enemies = groups[13];
    qm->freeQuestenemies = groups[14];
    for (auto* s : starts)
        qm->zonePositions.push_back(s);
    for (int i = 0; i < 5; ++i) {
        GameObject& p = child(world, &pointsRoot, "Point" + std::to_string(i));
        // The points lie at z 100 to 104, well away from the starts at z 5 and each at its own
        // distance.
        p.transform.localPosition = Vec3(0, 0, 100.0f + static_cast<float>(i));
        qm->points.push_back(&p);
    }
    for (int i = 0; i < 3; ++i)
        qm->randomObjects.push_back(&child(world, &randomRoot, "Prop" + std::to_string(i)));
    for (auto* p : players)
        qm->players.push_back(p);
    for (auto* a : arrows)
        qm->arrow.push_back(a);
    GameObject& mate = child(world, &root, "Mate");
    mate.setActive(false);
    qm->mate = &mate;
    qm->TargetPoint = &child(world, &root, "TargetPoint");
    qm->CutSceneCam = &cutCam;
    // This object is separate from the "Joystick" given to dogs above, and the names differ only
    // in the first letter. This one hangs under the HUD, the other under the root.
    qm->joystick = &child(world, hud, "joystick");
    qm->canvas = hud;
    qm->map = &mapObject;
    qm->CFPP = ui("CFPP");
    qm->timerPanel = ui("timerPanel");
    qm->drivingPanel = ui("drivingPanel");
    qm->pauseButton = ui("pauseButton");
    qm->infoButton = ui("infoButton");
    qm->infoBox = ui("infoBox");
    qm->infoBoxOk = ui("infoBoxOk");
    qm->panelInfoBox = ui("panelInfoBox");
    qm->successBox = ui("successBox");
    qm->failedBox = ui("failedBox");
    qm->faildPopUp = ui("faildPopUp");
    qm->skipPanel = ui("skipPanel");
    qm->gameOverPanel = ui("gameOverPanel");
    qm->panel = ui("panel");
    qm->rateBox = ui("rateBox");
    qm->leavingImage = ui("leavingImage");
    qm->player1 = &child(world, &root, "player1");
    qm->player2 = &child(world, &root, "player2");
    qm->minimap = &child(world, &root, "MinimapCamera");
    qm->timerLabel = ui("timerLabel");
    qm->pauseWindow = ui("pauseWindow");
    qm->noVideoPanel = ui("noVideoPanel");
    qm->questInfoPanel = ui("questInfoPanel");
    qm->Eat = ui("Eat");
    qm->EatBAR = ui("EatBAR");
    qm->panelInteract = ui("panelInteract");
    // These panels start closed, so shown() becomes true only once the game opens them. Each name
    // must exist under the HUD, because the result of ui() is used here without a check. Panels
    // not listed, such as gameOverPanel, stay active.
    for (const char* name : {"infoBox", "successBox", "failedBox", "faildPopUp", "skipPanel", "noVideoPanel",
                             "pauseWindow", "rateBox", "questInfoPanel", "Eat", "leavingImage",
                             "TutorialPanel", "NotifyPanel", "WhiteScreen", "drivingPanel"})
        ui(name)->setActive(false);

    // This is the last moment to change fields or stored values before the components start, and
    // everything is already connected, so the test can replace or clear a single reference.
    if (configure) configure();
    root.setActive(true);
}

GameObject* MissionScene::ui(const std::string& name) const {
    return hud ? hud->find(name) : nullptr;
}

// A missing panel or text gives a marker in angle brackets, so a failed comparison shows which
// part was absent and no null is followed.
std::string MissionScene::text(const std::string& name) const {
    GameObject* o = ui(name);
    if (!o) return "<no " + name + ">";
    GameObject* t = o->find("Text");
    return t && t->get<Text>() ? t->get<Text>()->text : "<no text>";
}

// Only the panel's own switch counts. It is reported as shown even while the HUD around it is
// hidden.
bool MissionScene::shown(const std::string& name) const {
    GameObject* o = ui(name);
    return o && o->activeSelf();
}

// The key is down for exactly one frame. The release is set afterwards and takes effect with the
// next frame the test runs.
void MissionScene::press(const std::string& key) {
    world.input().setKey(key, true);
    world.frame();
    world.input().setKey(key, false);
}

// The extra 2.1 seconds pass the two-second wait of the info box with a little to spare. For a
// lead-in of 4 seconds this runs 366 frames, then confirms through the manager directly and not
// through a button.
void MissionScene::confirm(float cutSceneSeconds) {
    runSeconds(world, cutSceneSeconds + 2.1f);
    qm->StartOk();
}

} // namespace missiontest
