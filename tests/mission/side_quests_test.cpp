// The tutorial pager, the celebration camera, the collection quest, the thrown goal object, the
// mission end action and the free-mode notifier.
#include "fixture.hpp"

#include "game/common/keys.hpp"
#include "platform/log/log.hpp"
#include "platform/store/settings_store.hpp"
#include "platform/ui/ui.hpp"

#include <gtest/gtest.h>

using namespace missiontest;
namespace keys = game::keys;

namespace {

// Nineteen identical rows give each id from 0 to 18 an entry, so a test can start at any stored
// mission; a test that depends on a goal replaces its own row.
std::vector<game::AllQuests> anyTable() {
    return std::vector<game::AllQuests>(19, quest("Go", {{"X", 1}}));
}

TEST(Tutorial, AFreshStorePagesThroughThenStartsTheStoredMission) {
    MissionScene s;
    // Neither the tutorial flag nor a mission is stored beforehand, so the pager comes up and the
    // mission it finally starts is the default, 0.
    s.begin(anyTable(), 3);
    // The creation call shows page 0 and already stores the flag.
    EXPECT_TRUE(s.world.store().hasKey(keys::Tutorial));
    EXPECT_TRUE(s.pages->activeSelf());
    EXPECT_TRUE(s.pages->child(0)->activeSelf());
    EXPECT_FALSE(s.qm->startQuest);
    EXPECT_TRUE(s.dogs->cams->activeSelf());
    // Pages 1 and 2 each take one OK, which hides the page before; the mission must not start
    // while a page is still left.
    for (int page = 1; page < 3; ++page) {
        s.tutorials->tutorialOk();
        EXPECT_TRUE(s.pages->child(static_cast<std::size_t>(page))->activeSelf()) << page;
        EXPECT_FALSE(s.pages->child(static_cast<std::size_t>(page - 1))->activeSelf()) << page;
        EXPECT_FALSE(s.qm->startQuest);
    }
    // The third OK goes past the last page, index 2, so it closes the pager and starts the mission
    // instead of showing a page.
    s.tutorials->tutorialOk();
    EXPECT_FALSE(s.pages->activeSelf());
    EXPECT_TRUE(s.qm->startQuest);
    EXPECT_EQ(s.qm->questId, 0);
}

TEST(Tutorial, WithNoPagesTheFirstCallStartsTheMission) {
    MissionScene s;
    // A mission other than the default 0 shows that the id comes from the store.
    s.world.store().setInt(keys::Quest, 5);
    s.begin(anyTable(), 0);
    EXPECT_TRUE(s.world.store().hasKey(keys::Tutorial));
    // No OK was pressed: with zero pages the creation call is already past the end.
    EXPECT_TRUE(s.qm->startQuest);
    EXPECT_EQ(s.qm->questId, 5);
}

TEST(Tutorial, ASeenTutorialIsSkipped) {
    MissionScene s;
    // This entry marks the tutorial as seen. Without it the pager would open, as in the first
    // test, and hold the mission back.
    s.world.store().setInt(keys::Tutorial, 0);
    s.begin(anyTable(), 3);
    EXPECT_FALSE(s.pages->activeSelf());
    EXPECT_TRUE(s.qm->startQuest);
}

TEST(Celebration, CirclesThePointAt50DegreesASecond) {
    MissionScene s;
    s.world.store().setInt(keys::Tutorial, 0);
    s.begin(anyTable());
    ape::GameObject* cam = s.celebration->RotCam;
    s.celebration->rotationPoint = s.starts[0];
    // The camera starts straight along +z from the point, so atan2(x, z) begins at 0 and later
    // reads as the angle travelled.
    cam->transform.setPosition(s.starts[0]->transform.position() + ape::Vec3(0, 0, 10));
    s.celebration->StartCelebration();
    EXPECT_TRUE(cam->activeSelf());
    EXPECT_FALSE(s.dogs->cams->activeSelf());
    // 1.8 s at 50 degrees a second makes 90 degrees.
    runSeconds(s.world, 1.8f);
    ape::Vec3 d = cam->transform.position() - s.starts[0]->transform.position();
    float degrees = glm::degrees(std::atan2(d.x, d.z));
    // The sign is dropped, so either direction of turn passes. The tolerance is below one frame's
    // turn, 50 / 60 = 0.83 degrees, so a frame too many or too few fails.
    EXPECT_NEAR(std::abs(degrees), 90.0f, 0.5f);
    EXPECT_NEAR(glm::length(d), 10.0f, 1e-3f);
    // It keeps looking at the point.
    ape::Vec3 f = cam->transform.forward();
    // d runs from the point to the camera, so -d is the wanted view direction; a dot product of 1
    // means both agree.
    EXPECT_NEAR(glm::dot(glm::normalize(-d), f), 1.0f, 1e-3f);
    s.celebration->StopCelebration();
    EXPECT_FALSE(cam->activeSelf());
    EXPECT_TRUE(s.dogs->cams->activeSelf());
}

// A scene whose hub carries a collection quest with two places to fill. The quest refers to the
// template by address, so meat is a member and not a local of SetUp.
struct Collecting : ::testing::Test {
    MissionScene s;
    game::CollectionQuest* cq = nullptr;
    ape::Template meat;
    void SetUp() override {
        s.world.store().setInt(keys::Tutorial, 0);
        s.begin(anyTable());
        meat.name = "MeatPiece";
        meat.root.name = "MeatPiece";
        // The tag is how pieces() finds the copies; the template itself is not in the world and is
        // not counted.
        meat.root.tag = "Food";
        cq = &s.hub->add<game::CollectionQuest>();
        cq->Meat.ptr = &meat;
        cq->Meat.name = "MeatPiece";
        for (int i = 0; i < 2; ++i)
            cq->positions.push_back(s.qm->points[static_cast<std::size_t>(i)]);
    }
    std::vector<ape::GameObject*> pieces() { return s.world.findAllWithTag("Food"); }
};

TEST_F(Collecting, LaysOutOnePieceAtATimeAndStopsAfterTheLast) {
    cq->StartQuest();
    // The first piece comes one second after the start, so this stops a single frame short of it.
    runSeconds(s.world, 1 - 1.0f / 60);
    EXPECT_TRUE(pieces().empty());
    runSeconds(s.world, 1.0f / 60);
    ASSERT_EQ(pieces().size(), 1u);
    EXPECT_EQ(pieces()[0]->transform.position(), s.qm->points[0]->transform.position());
    EXPECT_EQ(pieces()[0]->name, "MeatPiece(Clone)");
    EXPECT_EQ(cq->counter, 1);
    // Reporting a piece both removes it and lays out the next. The frame afterwards lets the
    // removal take effect, leaving exactly one piece to find.
    cq->gotOne(pieces()[0]);
    s.world.frame();
    ASSERT_EQ(pieces().size(), 1u);
    EXPECT_EQ(pieces()[0]->transform.position(), s.qm->points[1]->transform.position());
    EXPECT_EQ(cq->counter, 2);
    cq->gotOne(pieces()[0]);
    s.world.frame();
    EXPECT_TRUE(pieces().empty());
    // The counter tells how many pieces were laid out, not how many were collected: it is 2 once
    // the second lies there and stays 2 when that one is taken.
    EXPECT_EQ(cq->counter, 2);
}

TEST_F(Collecting, NoPositionsLaysOutNothing) {
    cq->positions.clear();
    ape::LogCapture log;
    cq->StartQuest();
    // Just over the one-second delay, so a piece that was merely late would show up here.
    runSeconds(s.world, 1.1f);
    EXPECT_TRUE(pieces().empty());
    EXPECT_TRUE(log.contains("no positions"));
}

TEST(ThrownObject, WithoutAManagerReportsNothingAndStillDisappears) {
    MissionScene s;
    s.world.store().setInt(keys::Tutorial, 0);
    s.begin(anyTable());
    ape::GameObject& chalk = s.world.createObject("Chalk");
    auto& t = chalk.add<game::TriggerObject>();
    // A null manager is accepted: there is nobody to report to, but the five-second lifetime still
    // runs.
    t.SetTriggerObject(nullptr);
    EXPECT_FALSE(t.manager);
    runSeconds(s.world, 5 - 1.0f / 60);
    EXPECT_FALSE(chalk.isDestroyed());
    // The first of these frames completes the five seconds, the second leaves room for the removal
    // itself.
    runSeconds(s.world, 2.0f / 60);
    // The search goes by name because the chalk reference must not be used once the object is
    // gone.
    EXPECT_EQ(s.world.findByName("Chalk"), nullptr);
}

TEST(EndAction, AfterQuest12MovesTheStoryOn) {
    MissionScene s;
    s.world.store().setInt(keys::Tutorial, 0);
    s.world.store().setInt(keys::Quest, 12);
    s.begin(anyTable());
    auto& action = s.hub->add<game::PointsAndDestinations>();
    action.Action();
    // The action works after a one-second delay, so nothing is checked before that.
    runSeconds(s.world, 1);
    EXPECT_EQ(s.world.store().getInt(keys::Quest), 13);
    EXPECT_EQ(s.world.store().getString(keys::Scene), "CutScene");
    EXPECT_EQ(s.world.sceneName, "Loading");
}

TEST(EndAction, InAnyOtherQuestOnlyRemovesThePlayerModel) {
    MissionScene s;
    s.world.store().setInt(keys::Tutorial, 0);
    s.world.store().setInt(keys::Quest, 11);
    s.begin(anyTable());
    auto& action = s.hub->add<game::PointsAndDestinations>();
    action.Action();
    runSeconds(s.world, 1 - 1.0f / 60);
    EXPECT_NE(s.world.findByName("Player"), nullptr);
    runSeconds(s.world, 1.0f / 60);
    // One more frame, since the removed model may still be found in the frame that removes it.
    s.world.frame();
    EXPECT_EQ(s.world.findByName("Player"), nullptr);
    // Unlike quest 12, the stored mission and the scene stay as they were.
    EXPECT_EQ(s.world.store().getInt(keys::Quest), 11);
    EXPECT_EQ(s.world.sceneName, "");
}

TEST(EndAction, ShowNextRevealsByTheTriggerersName) {
    MissionScene s;
    s.world.store().setInt(keys::Tutorial, 0);
    s.world.store().setInt(keys::Quest, 14);
    std::vector<game::AllQuests> t = anyTable();
    // Row 14 gets a single goal with an amount of 1, so one report brings it to 0 in the last
    // check.
    t[14] = quest("Break the jail", {{"Jail", 1}});
    s.begin(t);
    auto& action = s.hub->add<game::PointsAndDestinations>();
    std::vector<ape::GameObject*> revealed;
    for (int i = 0; i < 3; ++i) {
        ape::GameObject& o = s.world.createObject("Revealed" + std::to_string(i));
        o.setActive(false);
        action.objects.push_back(&o);
        revealed.push_back(&o);
    }
    // The index says which entry of objects a name reveals, -1 for none. The order 1, 0, 2 shows
    // that the name decides, not the number of calls.
    const struct {
        const char* name;
        int index;
    } cases[] = {{"Guard", -1}, {"Test", 1}, {"Book1", 0}, {"Bag", 2}};
    // A guard reveals nothing.
    action.showNext(&s.world.createObject("Guard"));
    for (auto* o : revealed)
        EXPECT_FALSE(o->activeSelf());
    for (const auto& c : cases) {
        ape::GameObject& who = s.world.createObject(c.name);
        action.showNext(&who);
        if (c.index >= 0) {
            EXPECT_TRUE(revealed[static_cast<std::size_t>(c.index)]->activeSelf()) << c.name;
        }
    }
    EXPECT_FALSE(game::process::RunAtPoint.startRun);
    action.apesStartRunning();
    EXPECT_TRUE(game::process::RunAtPoint.startRun);
    // Starting the run also reports the jail goal, taking its amount from 1 to 0.
    EXPECT_EQ(s.qm->Amount, std::vector<int>{0});
}

TEST(FreeQuests, OnlyQuest4SetsTheNotifier) {
    ape::World w;
    ape::GameObject& notifier = w.createObject("Notifier");
    // The label sits on a child of the notifier, so the quest has to look below the object it is
    // given.
    auto& text = w.createObject("Text", &notifier).add<ape::Text>();
    auto& fq = w.createObject("Free").add<game::FreeQuests>();
    fq.sideNotifier = &notifier;
    fq.StartFreeQuest(3);
    EXPECT_EQ(text.text, "");
    fq.StartFreeQuest(4);
    EXPECT_EQ(text.text, "Go Sleep to get Baby Wolf");
    EXPECT_EQ(fq.FreeQuestVar.size(), 4u);
}

} // namespace
