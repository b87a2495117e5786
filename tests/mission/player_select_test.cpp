// The active-model selector, the model switching of one mission and its switch points.
#include "fixture.hpp"

#include "game/common/keys.hpp"
#include "platform/anim/animator.hpp"
#include "platform/store/settings_store.hpp"
#include "platform/ui/ui.hpp"

#include <gtest/gtest.h>

using namespace missiontest;

namespace {

std::vector<game::AllQuests> anyTable() {
    return std::vector<game::AllQuests>(19, quest("Go", {{"X", 1}}));
}

// begin alone leaves the quest before its statement is confirmed; a test that needs the game in
// play calls confirm itself.
void startAt(MissionScene& s, int id) {
    s.world.store().setInt(game::keys::Tutorial, 0);
    s.world.store().setInt(game::keys::Quest, id);
    s.begin(anyTable());
}

TEST(Selector, PicksTheStoresApeWhenTheFamilyIs0) {
    MissionScene s;
    // Set after the scene is built and before begin, since the selector takes its pick at the
    // start. The number is an index: 2 is the third model.
    game::process::gameplay.count = 2;
    startAt(s, 6);
    EXPECT_EQ(s.dogs->currentModel.get(), s.models[2]);
    EXPECT_TRUE(s.models[2]->activeSelf());
    EXPECT_TRUE(s.playerObject->activeSelf());
    EXPECT_EQ(s.world.time().timeScale, 1.0f);
}

TEST(Selector, AnotherFamilyKeepsTheScenesModel) {
    MissionScene s;
    game::process::gameplay.count = 2;
    // With a family other than 0 the count of 2 is ignored and the first model stays.
    game::process::CharacterSelection.characterID = 1;
    startAt(s, 6);
    EXPECT_EQ(s.dogs->currentModel.get(), s.models[0]);
    EXPECT_FALSE(s.models[2]->activeSelf());
}

TEST(Selector, SetModelAtRunTimeShowsOneModel) {
    MissionScene s;
    startAt(s, 6);
    s.dogs->SetModelAtRunTime(1);
    EXPECT_EQ(s.dogs->currentModel.get(), s.models[1]);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.models[static_cast<std::size_t>(i)]->activeSelf(), i == 1);
    s.dogs->SetModelAtRunTime(7); // no such model: nothing changes
    EXPECT_EQ(s.dogs->currentModel.get(), s.models[1]);
}

TEST(Selector, HidingTheHudHidesTheJoystickOneFrameLater) {
    MissionScene s;
    startAt(s, 6);
    s.confirm(7);
    // If the joystick were hidden already, the check after hideGUI would prove nothing. Hiding
    // takes frames to reach the selector, while showGUI works within the call.
    ASSERT_TRUE(s.dogs->joysticks->activeSelf());
    s.qm->hideGUI();
    EXPECT_TRUE(s.dogs->joysticks->activeSelf());
    s.world.frame();
    s.world.frame();
    EXPECT_FALSE(s.dogs->joysticks->activeSelf());
    s.qm->showGUI();
    EXPECT_TRUE(s.dogs->joysticks->activeSelf());
}

TEST(Selector, FpsCameraTwiceReturnsToTheRig) {
    MissionScene s;
    startAt(s, 6);
    ape::GameObject* action = s.playerObject->find("ActionCamera");
    // The rig is switched on by hand so the toggle starts from a known camera. Each call swaps the
    // two cameras, and tps is true while the rig is the active one.
    s.dogs->cams->setActive(true);
    s.dogs->FpsCamera();
    EXPECT_TRUE(action->activeSelf());
    EXPECT_FALSE(s.dogs->cams->activeSelf());
    EXPECT_FALSE(s.dogs->tps);
    s.dogs->FpsCamera();
    EXPECT_FALSE(action->activeSelf());
    EXPECT_TRUE(s.dogs->cams->activeSelf());
    EXPECT_TRUE(s.dogs->tps);
}

TEST(Selector, CameraRefreshWithoutAVehicleCameraEndsAfterOneFrame) {
    MissionScene s;
    startAt(s, 6);
    // These frames let routines begun at the start run out, so the count of 1 below belongs to
    // CameraRefresh.
    s.world.frame();
    s.world.frame();
    ASSERT_EQ(s.dogs->runningRoutines(), 0);
    s.dogs->CameraRefresh();
    EXPECT_EQ(s.dogs->runningRoutines(), 1);
    s.world.frame();
    s.world.frame();
    EXPECT_EQ(s.dogs->runningRoutines(), 0);
}

TEST(Selector, StopJoystickPlayerIdlesTheModel) {
    MissionScene s;
    startAt(s, 6);
    auto* anim = s.models[0]->get<ape::Animator>();
    // The animator is given an idle state to go to, and Combo1 is raised so that clearing it can
    // be seen.
    ape::AnimatorState idle;
    idle.name = "idle";
    anim->states.push_back(idle);
    anim->setBool("Combo1", true);
    s.dogs->StopJoystickPlayer();
    EXPECT_FALSE(anim->getBool("Combo1"));
    EXPECT_EQ(anim->currentStateName(), "idle");
}

struct Switching : ::testing::Test {
    MissionScene s;
    std::vector<ape::GameObject*> places;
    void SetUp() override {
        startAt(s, 7);
        // The index of a place matches that of the model that will stand there. Places differ in x
        // (0, 7, 14), so a position check tells which one was used.
        for (int i = 0; i < 3; ++i) {
            ape::GameObject& p = s.world.createObject("Place" + std::to_string(i));
            p.transform.setPosition({static_cast<float>(i) * 7, 1, 2});
            p.transform.setEulerAngles({0, 45.0f * static_cast<float>(i), 0});
            s.switching->playerPositions.push_back(&p);
            places.push_back(&p);
        }
    }
};

TEST_F(Switching, ThreeModelsWalkThroughTheirPlacesThenTheLastIsHidden) {
    ASSERT_EQ(s.switching->maxCount, 3);
    // The counter goes up with each call. At 1 and 2 it selects model and place; at 3 it meets
    // maxCount and the last model is hidden; at 4 it still counts but changes nothing.
    s.switching->SwitchPlayer();
    EXPECT_EQ(s.dogs->currentModel.get(), s.models[1]);
    EXPECT_EQ(s.playerObject->transform.position(), places[1]->transform.position());
    s.switching->SwitchPlayer();
    EXPECT_EQ(s.dogs->currentModel.get(), s.models[2]);
    EXPECT_EQ(s.playerObject->transform.position(), places[2]->transform.position());
    s.switching->SwitchPlayer();
    EXPECT_FALSE(s.models[2]->activeSelf());
    for (auto* m : s.models)
        EXPECT_FALSE(m->activeSelf());
    s.switching->SwitchPlayer(); // past the end nothing more happens
    EXPECT_EQ(s.switching->counter, 4);
}

TEST_F(Switching, ASwitchPointSwitchesReportsItsNameAndGoes) {
    std::vector<game::AllQuests> t = anyTable();
    // The running table is changed and loaded again, because the target has to carry the name of
    // the switch point for its report to count.
    s.quests->allQuests[7] = quest("Switch", {{"Switch1", 1}});
    s.qm->getQuest(7);
    ape::GameObject& point = s.world.createObject("Switch1");
    ape::GameObject& shown = s.world.createObject("Shown");
    shown.setActive(false);
    ape::GameObject& hidden = s.world.createObject("Hidden");
    auto& sw = point.add<game::SwitcherC>();
    EXPECT_EQ(sw.questManager.get(), s.qm);
    sw.enableObject.push_back(&shown);
    sw.disableObject.push_back(&hidden);
    sw.Reach();
    s.world.frame();
    EXPECT_TRUE(shown.activeSelf());
    EXPECT_FALSE(hidden.activeSelf());
    EXPECT_EQ(s.dogs->currentModel.get(), s.models[1]);
    EXPECT_EQ(s.qm->Amount, std::vector<int>{0});
    EXPECT_EQ(s.world.findByName("Switch1"), nullptr);
}

TEST_F(Switching, AFadingSwitchPointFlashesTheFaderFirst) {
    ape::GameObject& screen = s.world.createObject("Fader");
    screen.add<ape::Image>();
    screen.add<game::Fader>();
    screen.setActive(false);
    s.qm->fader = &screen;
    ape::GameObject& point = s.world.createObject("Switch2");
    auto& sw = point.add<game::SwitcherC>();
    sw.fade = true;
    // Reach shows the fader at once and leaves the switch for one second later. The model is still
    // the first after 59 frames and has changed by frame 61.
    sw.Reach();
    EXPECT_TRUE(screen.activeSelf());
    runSeconds(s.world, 1 - 1.0f / 60);
    EXPECT_EQ(s.dogs->currentModel.get(), s.models[0]);
    runSeconds(s.world, 2.0f / 60);
    EXPECT_EQ(s.dogs->currentModel.get(), s.models[1]);
}

TEST_F(Switching, ReachingTwiceSwitchesOnce) {
    ape::GameObject& point = s.world.createObject("Switch1");
    auto& sw = point.add<game::SwitcherC>();
    // Fading keeps the point waiting for a second, which leaves room for a second Reach before the
    // switch; it must not start another.
    sw.fade = true;
    sw.Reach();
    sw.Reach();
    runSeconds(s.world, 1.1f);
    EXPECT_EQ(s.switching->counter, 1);
}

} // namespace
