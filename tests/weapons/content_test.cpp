// The weapon content draft loads without errors, and a short scenario runs on it: the change-weapon
// button swaps the weapon in hand, and a furious attack on a tapped guard kills it, counts it for
// the mission, hands out experience and brings a new guard near a spawn point.
#include "fixture.hpp"

#include "game/player/attack_trigger_c.hpp"
#include "game/status/furious_attack.hpp"
#include "game/status/status_c.hpp"
#include "game/status/weapon_switch.hpp"
#include "platform/camera/camera.hpp"
#include "platform/physics/physics.hpp"
#include "platform/scene/scene_file.hpp"
#include "platform/ui/ui.hpp"

#include <algorithm>
#include <filesystem>

namespace {

// Templates and scene both come straight from this folder of the source tree, so the tests below
// check the draft files themselves and not copies of them.
const std::filesystem::path kDrafts = std::filesystem::path(APE_SOURCE_DIR) / "game/status/content-drafts";

// Builds each test a fresh world out of the JSON drafts, so the object paths, tags and numbers
// checked below are those of the drafts. Renaming an object or changing a weapon's attack value
// there means changing the matching check here.
class WeaponContent : public weaptest::World {
  protected:
    // Both pointers are borrowed from the world and stay null until SetUp has instantiated the
    // scene.
    weaptest::FakeQuestManager* qm = nullptr;
    ape::GameObject* player = nullptr;
    void SetUp() override {
        ape::PhysicsWorld::of(world);
        ape::SceneLoader loader(world);
        std::vector<std::string> errors;
        // The load and validation checks are EXPECTs, so SetUp carries on after a failure and the
        // loop further down can print the messages gathered from all the steps.
        EXPECT_TRUE(loader.loadTemplateFiles(
            {kDrafts / "status_templates.json", kDrafts / "weapons_templates.json"}, errors));
        ape::SceneData data;
        EXPECT_TRUE(loader.loadSceneFile(kDrafts / "weapons.json", data, errors));
        EXPECT_TRUE(loader.validate(data, errors));
        ape::SceneLoader::instantiate(world, data, errors);
        // One list collects the messages of loading, validating and instantiating. Each message
        // becomes its own failure, which also covers instantiate, whose result is not looked at.
        for (auto& e : errors)
            ADD_FAILURE() << e;
        qm = world.findFirst<weaptest::FakeQuestManager>();
        player = world.findWithTag("Player");
        // Gives the behaviours their first frames before a test acts; FuriousAttack, for one,
        // finds its player and cameras on its first frame.
        frames(2);
    }
    ape::GameObject* find(const std::string& path) { return world.findPath(path); }
    // Projects a world point through the main camera and holds the left button there for one
    // frame. The frame has to lie between press and release, or no behaviour would see the button
    // down. The release is seen by whatever frame the caller runs next.
    void tap(ape::Vec3 at) {
        ape::Vec3 p = ape::Camera::main(world)->worldToScreenPoint(at);
        world.input().setMousePosition({p.x, p.y});
        world.input().setMouseButton(0, true);
        frames(1);
        world.input().setMouseButton(0, false);
    }
};

TEST_F(WeaponContent, TheChangeWeaponButtonSwapsTheWeaponInHand) {
    ASSERT_NE(qm, nullptr);
    ASSERT_NE(player, nullptr);
    auto* attack = player->get<game::AttackTriggerC>();
    ape::GameObject* baton = find("/Player/Ape0/Baton");
    ape::GameObject* rifle = find("/Player/Ape0/Rifle");
    EXPECT_TRUE(baton->activeSelf());
    EXPECT_FALSE(rifle->activeSelf());

    // The click goes through FakeQuestManager::changeWeapon to the player's WeaponSwitch at once:
    // no frame runs before the checks, so the whole swap has to be finished when click returns.
    find("/WeaponHUD/ChangeWeaponButton")->get<ape::Button>()->click();
    EXPECT_EQ(qm->calls.back(), "changeWeapon");
    EXPECT_FALSE(baton->activeSelf());
    EXPECT_TRUE(rifle->activeSelf());
    EXPECT_TRUE(find("/Player/Ape0/BatonHolster")->activeSelf());
    EXPECT_FALSE(find("/Player/Ape0/RifleHolster")->activeSelf());
    EXPECT_TRUE(attack->burst);
    EXPECT_EQ(attack->attackPoint.get(), find("/Player/Ape0/Rifle/RifleMuzzle"));
    EXPECT_EQ(attack->muzzle.get(), find("/Player/Ape0/Rifle/MuzzleFlash"));
    EXPECT_EQ(attack->attackVoice[0].name, "gunshot");
    EXPECT_EQ(player->get<game::StatusC>()->atk, 25);

    // 61 frames at 60 a second are about 1.02 s, so the second click comes just over a second
    // after the first. It leads back to the baton, and attack drops from 25 to 15 again.
    frames(61);
    find("/WeaponHUD/ChangeWeaponButton")->get<ape::Button>()->click();
    EXPECT_TRUE(baton->activeSelf());
    EXPECT_FALSE(attack->burst);
    EXPECT_EQ(player->get<game::StatusC>()->atk, 15);
}

TEST_F(WeaponContent, AFuriousAttackOnATappedGuardKillsItCountsItAndAGuardComesBack) {
    std::vector<ape::GameObject*> guards = world.findAllWithTag("Enemy");
    ASSERT_EQ(guards.size(), 2u);
    // A Ref and not a plain pointer, because the guard is destroyed during the test and the Ref
    // then tests false. Its position is copied now, while it can still be read.
    ape::Ref<ape::GameObject> prey = guards[0];
    ape::Vec3 preyAt = prey->transform.position();
    int expBefore = player->get<game::StatusC>()->exp;

    qm->startFuriousAttack();
    EXPECT_TRUE(prey->findChild("target")->activeSelf());
    tap(preyAt + ape::Vec3(0, 1, 0));
    auto* fa = player->get<game::FuriousAttack>();
    ASSERT_TRUE(fa->rotate);
    EXPECT_EQ(world.time().timeScale, 0.5f);
    EXPECT_TRUE(find("/Player/ActionCamera")->activeSelf());

    // Counted on the unscaled clock, since the world runs at half speed during the attack and
    // scaled time would pass more slowly. The wait has to cover both the charge and the bite.
    realSeconds(6);
    EXPECT_FALSE(prey);
    EXPECT_EQ(world.time().timeScale, 1);
    // Exactly one report is wanted: a second one for the same guard would count the kill twice for
    // the mission.
    EXPECT_EQ(std::count(qm->calls.begin(), qm->calls.end(), "targetKilled(Guard)"), 1);
    EXPECT_EQ(player->get<game::StatusC>()->exp, expBefore + 20);
    EXPECT_TRUE(find("/Player/PlayerCam")->activeSelf());

    // The death body brings a new guard three seconds after the kill, near a spawn point.
    realSeconds(3.5);
    // Two guards less the one killed plus the new one make two. The kill fell within the six
    // seconds before, so 3.5 more are enough for the three-second delay.
    auto now = named("Guard");
    EXPECT_EQ(now.size(), 2u);
}

TEST_F(WeaponContent, TheDeathPresentationShowsTheSelectedApe) {
    ape::GameObject* presentation = find("/DeathPresentation");
    // Switched on by hand, so no death is needed; the frame that follows lets the presentation
    // choose which body to show.
    presentation->setActive(true);
    frames(1);
    EXPECT_TRUE(find("/DeathPresentation/Squad1Ape0Down")->activeSelf());
    EXPECT_FALSE(find("/DeathPresentation/Squad2Ape0Down")->activeSelf());
}

} // namespace
