// The draft combat content loads without errors, and a short scenario runs on it: an enemy blow on
// the player, a rifle shot on a guard, a melee swing on a crate, and the player dying of thirst.
#include "fixture.hpp"

#include "game/status/bullet_status_c.hpp"
#include "game/status/new_health_bar_c.hpp"
#include "game/status/resource_status.hpp"
#include "platform/physics/physics.hpp"
#include "platform/scene/scene_file.hpp"
#include "platform/ui/ui.hpp"

#include <filesystem>

using game::BulletStatusC;
using game::NewHealthBarC;
using game::StatusC;

namespace {

const std::filesystem::path kDrafts = std::filesystem::path(APE_SOURCE_DIR) / "game/status/content-drafts";

class DraftContent : public statustest::World {
  protected:
    statustest::FakeQuestManager* qm = nullptr;
    void SetUp() override {
        // The physics world and the mission manager are in place before any object of the scene is
        // created.
        ape::PhysicsWorld::of(world);
        qm = &questManager();
        ape::SceneLoader loader(world);
        std::vector<std::string> errors;
        EXPECT_TRUE(loader.loadTemplateFiles({kDrafts / "status_templates.json"}, errors));
        ape::SceneData data;
        EXPECT_TRUE(loader.loadSceneFile(kDrafts / "mainscene_status.json", data, errors));
        EXPECT_TRUE(loader.validate(data, errors));
        ape::SceneLoader::instantiate(world, data, errors);
        // The checks above are EXPECT, not ASSERT, so every loading stage runs and adds to one
        // list; each message then becomes a failure of its own.
        for (auto& e : errors)
            ADD_FAILURE() << e;
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i)
            world.frame(1.0f / 60);
    }
    ape::GameObject& spawn(const std::string& tmpl, ape::Vec3 at) {
        const ape::Template* t = world.findTemplate(tmpl);
        EXPECT_NE(t, nullptr) << tmpl;
        return *world.instantiate(*t, at, ape::Quat(1, 0, 0, 0));
    }
    std::vector<std::string> popupTexts() {
        std::vector<std::string> out;
        // Pop-ups are looked for among the root objects only, and those already marked destroyed
        // are left out.
        for (auto& r : world.roots())
            if (r->name == "DamagePopup(Clone)" && !r->isDestroyed())
                out.push_back(r->getInChildren<ape::Text>(true)->text);
        return out;
    }
};

TEST_F(DraftContent, AnEnemyBlowLowersThePlayersHealthFlashesTheOverlayAndShowsThePopup) {
    step();
    ape::GameObject* player = world.findPath("/Player");
    ape::GameObject* guard = world.findPath("/Guard");
    ASSERT_TRUE(player && guard);
    auto* s = player->get<StatusC>();
    auto* overlay = world.findPath("/HUD/HurtOverlay");
    ASSERT_FALSE(overlay->activeSelf());
    ape::GameObject& blow = spawn("EnemyMelee", player->transform.position() + ape::Vec3(0, 0, 0.5f));
    // A fixed seed before Setting makes any draw it takes from the world's generator repeatable.
    world.random().seed(3);
    blow.get<BulletStatusC>()->Setting(guard->get<StatusC>()->atk, 0, "Enemy", guard);
    // Read before stepping, because the blow may be gone once it has landed.
    int carried = blow.get<BulletStatusC>()->totalDamage;
    step(3);
    // Damage is what the blow carries less the defence, but at least 1: 12 against 5 gives 7, and
    // 5 against 5 gives 1.
    int dealt = carried - s->def > 0 && (carried - s->def) * 100 >= 100 ? carried - s->def : 1;
    EXPECT_EQ(s->health, 100 - dealt);
    EXPECT_TRUE(overlay->activeSelf());
    EXPECT_EQ(popupTexts(), (std::vector<std::string>{std::to_string(dealt)}));
    auto* bar = world.findPath("/HUD/HealthBar")->get<ape::Image>();
    // The bar is filled in proportion to 200, not to the starting health of 100, so a loss of 7
    // shows as 93 / 200 = 0.465.
    EXPECT_FLOAT_EQ(bar->fillAmount, static_cast<float>((100 - dealt) / 200.0));
    // Two seconds, enough for both the overlay and the pop-up to run out.
    step(120);
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_TRUE(popupTexts().empty());
}

TEST_F(DraftContent, ARifleShotHitsTheGuardAndAMeleeSwingBreaksTheCrate) {
    step();
    ape::GameObject* player = world.findPath("/Player");
    ape::GameObject* guard = world.findPath("/Guard");
    auto* gs = guard->get<StatusC>();
    ape::GameObject& shot = spawn("BulletC", player->transform.position() + ape::Vec3(0, 0, 1));
    shot.get<BulletStatusC>()->Setting(12, 5, "Player", player);
    int carried = shot.get<BulletStatusC>()->totalDamage;
    step(30);
    // The guard starts the scene with 60 health. The shot's damage was read back after Setting, so
    // the sum holds for whatever value that call produced.
    EXPECT_EQ(gs->health, 60 - (carried - gs->def));

    ape::GameObject* crate = world.findPath("/Crate");
    auto* r = crate->get<game::ResourceStatus>();
    // One swing per point of the crate's health. Each is a new object, so each makes its own
    // contact.
    for (int i = 0; i < 4; ++i) {
        ape::GameObject& swing = spawn("Melee", crate->transform.position() + ape::Vec3(0, 0, -1.2f));
        swing.get<BulletStatusC>()->Setting(12, 5, "Player", player);
        step(20); // the swing's lifetime runs out in between
    }
    EXPECT_FALSE(r->intact());
    EXPECT_EQ(countNamed("Banana(Clone)"), 2u);
}

TEST_F(DraftContent, ThePlayerDyingOfThirstEndsTheMissionWithTheThirstMessage) {
    ape::GameObject* player = world.findPath("/Player");
    ape::Ref<ape::GameObject> ref(player);
    // So little is left that it runs out within the five frames below, which last only 1/12 s.
    player->get<NewHealthBarC>()->thirst = 0.05f;
    step(5);
    EXPECT_FALSE(ref);
    // The whole list is compared, so a second report or an added targetKilled would fail too. The
    // message has to match letter for letter, spelling included.
    EXPECT_EQ(qm->calls,
              (std::vector<std::string>{"GameOver(Your player is died of Thrist. GAME OVER !!!)"}));
}

} // namespace
