// Each quest as it starts on the real scene: the ape at the quest's start point (not moved back by
// the spawner on the first frame), the target panel's rows built from the quest's targets, the
// timer box only on timed quests; and what the scene holds: every live prop drawn, no stray
// character under a target's name, enough apples for the apple quests.
#include "fixture.hpp"

#include "game/mission/quest_manager.hpp"
#include "game/mission/quests.hpp"
#include "game/player/items.hpp"
#include "game/status/bullet_status_c.hpp"
#include "game/status/resource_status.hpp"
#include "game/status/status_c.hpp"
#include "platform/camera/camera.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/components.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/ui/ui.hpp"

#include <set>

namespace {

using scenetest::GameScene;

game::QuestManager* manager(ape::World& w) {
    return w.findFirst<game::QuestManager>();
}

struct StartCase {
    int quest;
    int point; // index into the manager's start points
};

class StartPoints : public GameScene, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartPoints, TheApeBeginsAtItsQuestsStartPoint) {
    const StartCase c = GetParam();
    loadQuest(c.quest);
    frames(3); // past the spawner's first frame
    game::QuestManager* qm = manager(world);
    ASSERT_NE(qm, nullptr);
    ASSERT_LT(static_cast<std::size_t>(c.point), qm->zonePositions.size());
    ape::Vec3 start = qm->zonePositions[static_cast<std::size_t>(c.point)]->transform.position();
    ape::Vec3 at = player()->transform.position();
    EXPECT_LT(glm::length(ape::Vec2(at.x - start.x, at.z - start.z)), 0.5f)
        << "quest " << c.quest << " at (" << at.x << ", " << at.z << ")";
}

INSTANTIATE_TEST_SUITE_P(Quests, StartPoints,
                         ::testing::Values(StartCase{0, 0}, StartCase{1, 4}, StartCase{2, 2}, StartCase{3, 3},
                                           StartCase{4, 1}, StartCase{5, 5}, StartCase{6, 6}, StartCase{7, 7},
                                           StartCase{8, 8}, StartCase{9, 4}, StartCase{10, 4},
                                           StartCase{11, 10}, StartCase{12, 7}, StartCase{13, 7}));

class QuestPanels : public GameScene, public ::testing::WithParamInterface<int> {};

// One row per target, named after it (so reports find it), its count in the row's first text and
// the quest table's label beside it; rows beyond the targets are hidden.
TEST_P(QuestPanels, TheTargetPanelShowsTheQuestsOwnTargetsWithTheirCounts) {
    const int quest = GetParam();
    loadQuest(quest);
    frames(2);
    game::QuestManager* qm = manager(world);
    ASSERT_NE(qm, nullptr);
    const game::AllQuests& entry = qm->questTable()->allQuests[static_cast<std::size_t>(quest)];
    std::size_t shownRows = 0;
    for (std::size_t i = 0; i < qm->animals.size(); ++i) {
        ape::GameObject* row = qm->animals[i];
        ASSERT_NE(row, nullptr);
        if (i >= entry.targets.size()) {
            EXPECT_FALSE(row->activeSelf()) << "row " << i;
            continue;
        }
        ++shownRows;
        EXPECT_TRUE(row->activeSelf());
        EXPECT_EQ(row->name, entry.targets[i].target);
        auto texts = row->getAllInChildren<ape::Text>(true);
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0]->text, std::to_string(entry.targets[i].amount));
        EXPECT_EQ(texts[1]->text, entry.targets[i].name);
    }
    EXPECT_EQ(shownRows, entry.targets.size());
    EXPECT_TRUE(qm->panel->activeSelf());
    // A report of any kind shows on its row at once.
    qm->targetKilled(entry.targets[0].target);
    qm->reached(entry.targets[0].target);
    int left = std::max(0, entry.targets[0].amount - 2);
    EXPECT_EQ(qm->animals[0]->getInChildren<ape::Text>(true)->text, std::to_string(left));
}

INSTANTIATE_TEST_SUITE_P(Quests, QuestPanels, ::testing::Range(0, 19));

struct TimerCase {
    int quest;
    bool timed;
};
class TimerBox : public GameScene, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(TimerBox, ShowsOnlyWhileTheQuestHasACountdown) {
    const TimerCase c = GetParam();
    loadQuest(c.quest);
    confirm();
    if (c.quest == 2) click("/Popups/RateBox/Later"); // the rate prompt of quest 2
    frames(2);
    EXPECT_EQ(shown("/HUD/TimerPanel"), c.timed);
    // No empty bar on the HUD either: every image it shows is a control, a meter or holds text.
    EXPECT_EQ(at("/HUD/PanelInfoBox")->get<ape::Image>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Quests, TimerBox,
                         ::testing::Values(TimerCase{1, true}, TimerCase{2, false}, TimerCase{6, false},
                                           TimerCase{10, false}));

// A first run opens the tutorial pages before any quest: no empty target panel beside them.
TEST_F(GameScene, TheTutorialShowsNoEmptyTargetPanel) {
    ASSERT_TRUE(ape::SceneManager::of(world).loadScene(world, "MainScene"));
    frames(2);
    EXPECT_TRUE(shown("/Popups/TutorialPanel/Page0"));
    EXPECT_FALSE(shown("/HUD/TargetPanel"));
}

// Everything the ape can bump into, get hurt by, hit or break is drawn.
TEST_F(GameScene, EveryLivePropIsDrawn) {
    loadQuest(6);
    std::vector<std::string> unseen;
    std::vector<ape::GameObject*> stack;
    for (auto& r : world.roots())
        stack.push_back(r.get());
    while (!stack.empty()) {
        ape::GameObject* o = stack.back();
        stack.pop_back();
        for (auto& c : o->childList())
            stack.push_back(c.get());
        bool solid = false;
        for (ape::Collider* col : o->getAll<ape::Collider>())
            solid = solid || !col->isTrigger;
        bool live =
            solid || o->get<game::StatusC>() || o->get<game::DamageAreaC>() || o->get<game::ResourceStatus>();
        if (!live) continue;
        auto draws = [](ape::GameObject* g) {
            return g->getInChildren<ape::MeshRenderer>(true) || g->getInChildren<ape::ModelRenderer>(true);
        };
        // A collision part of a drawn whole (the cage's sides beside its model) counts as drawn; the
        // map's edge is meant to be unseen, behind the jungle's trees.
        ape::GameObject* parent = o->parent();
        bool drawn = draws(o) || (parent && draws(parent)) || o->path().rfind("/World/Common/Edge/", 0) == 0;
        if (!drawn) unseen.push_back(o->path());
    }
    EXPECT_TRUE(unseen.empty()) << "not drawn: " << ::testing::PrintToString(unseen);
}

// A fighter outside the quests' enemy groups (a training dummy, a bystander) under a target's
// name would count toward that quest when hit, and draw the mate off to fight it.
TEST_F(GameScene, NoFighterOutsideTheEnemyGroupsCarriesATargetName) {
    loadQuest(6);
    game::QuestManager* qm = manager(world);
    std::set<std::string> targets;
    for (auto& q : qm->questTable()->allQuests)
        for (auto& t : q.targets)
            targets.insert(t.target);
    ape::GameObject* groups = at("/Enemies");
    for (game::StatusC* s : world.findAll<game::StatusC>(true)) {
        ape::GameObject& o = s->gameObject();
        if (o.tag == "Player" || (groups && o.isChildOf(*groups))) continue;
        EXPECT_EQ(targets.count(o.name), 0u) << o.path();
    }
}

// The apple quests count "Apple", which eating a food pick-up reports; the scene holds enough of
// them while each quest runs.
TEST_F(GameScene, TheAppleQuestsHaveEnoughApplesToEat) {
    for (int quest : {3, 12}) {
        SCOPED_TRACE(quest);
        loadQuest(quest);
        frames(2);
        int apples = 0;
        for (game::PickUpItemType* p : world.findAll<game::PickUpItemType>())
            if (p->itemType == game::ItemType::Food && p->gameObject().tag == "PickUp") ++apples;
        game::QuestManager* qm = manager(world);
        ASSERT_EQ(qm->target, std::vector<std::string>{"Apple"});
        EXPECT_GE(apples, qm->Amount[0]);
        for (ape::GameObject* o : world.findAllWithTag("Food"))
            ADD_FAILURE() << o->path()
                          << " is tagged Food: touching it reports \"Food\", which no quest counts";
    }
}

} // namespace
