// The spawners and death follow-ups: placing or creating the player, one pet per summoner, the
// delayed respawn under the template's own name, experience and the per-character presentation.
#include "fixture.hpp"

#include "game/common/process_wide.hpp"
#include "game/player/attack_trigger_c.hpp"
#include "game/status/bullet_status_c.hpp"
#include "game/status/spawners.hpp"
#include "game/status/status_c.hpp"
#include "platform/desktop/desktop.hpp"

using namespace game;

namespace {

// Shared base of the spawner tests. It keeps the world's fake quest manager at hand so that a test
// can read back the calls made to it; a derived fixture with its own SetUp has to call this one
// first.
class Spawning : public weaptest::World {
  protected:
    weaptest::FakeQuestManager* qm = nullptr;
    void SetUp() override { qm = &questManager(); }
};

// A player the scene built keeps the place its scene (or the mission's start point) gave it; one
// carried over from another scene comes in at its spawn point. Either way only its camera stays.
TEST_F(Spawning, AnExistingPlayerKeepsItsPlaceUnlessCarriedOverAndKeepsOnlyItsOwnCamera) {
    // Both cases run in the same world, one after the other, so the holder, spawn point and
    // template have different names in each. Otherwise the second case could find objects left by
    // the first.
    for (bool carried : {false, true}) {
        SCOPED_TRACE(carried ? "carried over" : "built by the scene");
        ape::GameObject& holder = object(carried ? "Kept" : "SceneRoot");
        holder.keepAcrossLoads = carried;
        ape::GameObject& p = object("Player", &holder, "Player");
        p.add<StatusC>().spawnPointName = carried ? "KeptRespawn" : "SceneRespawn";
        p.transform.setPosition({1, 2, 3});
        ape::GameObject& own = object("PlayerCam", &p, "MainCamera");
        p.add<AttackTriggerC>().playerCam = &own;
        // This camera is expected to be destroyed, so it is held by a Ref, which can be tested
        // afterwards; a plain reference would dangle.
        ape::Ref<ape::GameObject> other = &object("SceneCam", nullptr, "MainCamera");
        ape::GameObject& point = object(carried ? "KeptRespawn" : "SceneRespawn");
        point.transform.setPosition({5, 1, -3});
        point.transform.setEulerAngles({0, 90, 0});
        object("Spawner").add<SpawnPlayerC>().player = addTemplate(carried ? "KeptApe" : "SceneApe");
        frames(2);
        // Carried over, the player must take the point's position (5, 1, -3) and its 90 degree
        // heading. Built by the scene, it keeps (1, 2, 3) and heading 0 although a point of the
        // right name exists.
        ape::Vec3 expected = carried ? ape::Vec3(5, 1, -3) : ape::Vec3(1, 2, 3);
        EXPECT_NEAR(glm::length(p.transform.position() - expected), 0, 1e-5f);
        EXPECT_NEAR(p.transform.eulerAngles().y, carried ? 90 : 0, 1e-3f);
        EXPECT_FALSE(other);
        EXPECT_FALSE(own.isDestroyed());
        EXPECT_TRUE(named(carried ? "KeptApe(Clone)" : "SceneApe(Clone)").empty());
        p.tag = "Untagged"; // the next case's player is the one found
    }
}

// A quest's cut-scene tags the player "Dragable" before this first frame: it is still the player,
// so no second one is created and only its camera stays.
TEST_F(Spawning, APlayerTaggedOutOfTheFightByACutSceneIsStillFound) {
    ape::GameObject& p = object("Player", nullptr, "Dragable");
    p.add<StatusC>();
    ape::GameObject& own = object("PlayerCam", &p, "MainCamera");
    p.add<AttackTriggerC>().playerCam = &own;
    p.tag = "Dragable"; // the attack component keeps a tag given before it came live
    ape::Ref<ape::GameObject> other = &object("SceneCam", nullptr, "MainCamera");
    object("Spawner").add<SpawnPlayerC>().player = addTemplate("ApePlayer");
    frames(2);
    EXPECT_TRUE(named("ApePlayer(Clone)").empty());
    EXPECT_FALSE(other);
    EXPECT_EQ(p.tag, "Dragable");
}

// No object is called "Nowhere", so the lookup of the spawn point finds nothing and the position
// must be left alone. The spawner also has no template here, and the player has no attack
// component to name a camera.
TEST_F(Spawning, AnExistingPlayerWithNoSpawnPointStaysWhereItIs) {
    ape::GameObject& kept = object("Kept");
    kept.keepAcrossLoads = true;
    ape::GameObject& p = object("Player", &kept, "Player");
    p.add<StatusC>().spawnPointName = "Nowhere";
    p.transform.setPosition({1, 2, 3});
    ape::GameObject& sceneCam = object("SceneCam", nullptr, "MainCamera");
    object("Spawner").add<SpawnPlayerC>();
    frames(2);
    EXPECT_EQ(p.transform.position(), ape::Vec3(1, 2, 3)); // even carried over
    EXPECT_FALSE(sceneCam.isDestroyed());                  // no camera of its own: the scene's stays
}

// The template carries the "Player" tag and the spawner stands at (7, 0, 7), away from the origin,
// so a player created at a default position would fail. One frame is enough for the creation, the
// enemy's target and the cursor lock.
TEST_F(Spawning, WithNoPlayerOneIsCreatedHereAndTheEnemiesFollowIt) {
    ape::GameObject& cam = object("SceneCam", nullptr, "MainCamera");
    ape::GameObject& e1 = object("guard", nullptr, "Enemy");
    auto& b1 = e1.add<weaptest::FakeEnemyBrain>();
    ape::GameObject& spawner = object("Spawner");
    spawner.transform.setPosition({7, 0, 7});
    ape::ObjectDesc desc;
    desc.tag = "Player";
    auto& sp = spawner.add<SpawnPlayerC>();
    sp.player = addTemplate("ApePlayer", desc);
    frames(1);
    auto created = named("ApePlayer(Clone)");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0]->transform.position(), ape::Vec3(7, 0, 7));
    EXPECT_EQ(b1.followTarget.get(), created[0]);
    EXPECT_EQ(sp.mainCam.get(), &cam);
    EXPECT_TRUE(ape::Desktop::of(world).cursorLocked());
}

// Adds a summoner and a pet template to the spawner fixture. The summoner is turned to 45 degrees
// so that a pet that copies its heading can be told from one left at the default 0.
class Pets : public Spawning {
  protected:
    ape::GameObject* summoner = nullptr;
    ape::TemplateRef petTemplate;
    void SetUp() override {
        Spawning::SetUp();
        summoner = &object("Player", nullptr, "Player");
        summoner->transform.setEulerAngles({0, 45, 0});
        summoner->add<AttackTriggerC>();
        ape::ObjectDesc pet;
        pet.tag = "Ally";
        // Template behaviours are listed by name; the created pet's brain is read back as
        // FakeAllyBrain to check its master.
        pet.behaviours.push_back({"StandInAllyBrain", true, {}});
        pet.behaviours.push_back({"StatusC", true, {}});
        petTemplate = addTemplate("Wolf", pet);
    }
    // Builds a shot the way a summon leaves one and runs a single frame. The shooter is set before
    // that frame because the pet's master and heading come from the summoner, which the shot knows
    // only through BulletStatusC.
    void summon(ape::Vec3 at) {
        ape::GameObject& shot = object("Summon(Clone)");
        shot.transform.setPosition(at);
        shot.add<BulletStatusC>().shooter = summoner;
        shot.add<SpawnPetC>().petPrefab = petTemplate;
        frames(1);
    }
};

TEST_F(Pets, ASummonCreatesThePetAboveTheShotFacingAsTheSummonerAndRemovesTheShot) {
    summon({2, 0, 2});
    auto pets = named("Wolf(Clone)");
    ASSERT_EQ(pets.size(), 1u);
    // The shot was at height 0, so the pet stands 0.3 above it.
    EXPECT_NEAR(pets[0]->transform.position().y, 0.3f, 1e-5f);
    EXPECT_NEAR(pets[0]->transform.eulerAngles().y, 45, 1e-3f);
    EXPECT_EQ(pets[0]->get<weaptest::FakeAllyBrain>()->master.get(), summoner);
    EXPECT_TRUE(named("Summon(Clone)").empty());
}

TEST_F(Pets, SummoningTwiceKillsTheFirstPetWithItsReportBeforeTheSecondArrives) {
    summon({0, 0, 0});
    ASSERT_EQ(named("Wolf(Clone)").size(), 1u);
    // Each summon is a new shot with its own SpawnPetC, so the limit of one pet has to hold across
    // shots and not just within one component.
    summon({4, 0, 0});
    auto pets = named("Wolf(Clone)");
    ASSERT_EQ(pets.size(), 1u);
    EXPECT_NEAR(pets[0]->transform.position().x, 4, 1e-5f);
    // Comparing the whole list also proves that the first pet was reported once and that nothing
    // else was reported.
    EXPECT_EQ(qm->calls, std::vector<std::string>{"targetKilled(Wolf(Clone))"});
}

// At 60 frames a second the checks fall at 176 frames (2.93 s, nothing yet), 182 frames (3.03 s,
// the guard is there) and 244 frames (4.07 s, the respawner is gone). The respawner therefore
// outlives the creation by about a second.
TEST_F(Spawning, ARespawnedEnemyAppearsAfterTheDelayNearAPointUnderTheTemplatesName) {
    ape::GameObject& point = object("P1", nullptr, "SpawnPoint");
    point.transform.setPosition({100, 2, 100});
    ape::GameObject& respawner = object("Respawner");
    ape::Ref<ape::GameObject> r = &respawner;
    auto& rm = respawner.add<RespawnMonsterC>();
    rm.enemy = addTemplate("Guard");
    frames(1);
    EXPECT_TRUE(named("Guard").empty());
    frames(175); // just under 3 s
    EXPECT_TRUE(named("Guard").empty());
    frames(6);
    auto guards = named("Guard");
    ASSERT_EQ(guards.size(), 1u);
    // An ordinary copy would be named "Guard(Clone)", as the pets above are. Here the plain name
    // is required, and no object may carry the other one.
    EXPECT_TRUE(named("Guard(Clone)").empty());
    ape::Vec3 at = guards[0]->transform.position();
    // The point is at x 100 and z 100, and the guard may be up to 10 further along each axis but
    // never on the lower side. Height is not varied, so y must be exactly 2.
    EXPECT_GE(at.x, 100);
    EXPECT_LE(at.x, 110);
    EXPECT_GE(at.z, 100);
    EXPECT_LE(at.z, 110);
    EXPECT_EQ(at.y, 2);
    EXPECT_TRUE(r);
    frames(62);
    EXPECT_FALSE(r);
}

TEST_F(Spawning, WithNoSpawnPointTheRespawnerLeavesAfterFourSecondsCreatingNothing) {
    ape::GameObject& respawner = object("Respawner");
    ape::Ref<ape::GameObject> r = &respawner;
    respawner.add<RespawnMonsterC>().enemy = addTemplate("Guard");
    // 235 frames are 3.92 s and the next 10 bring it to 4.08 s, so the two checks sit on either
    // side of the fourth second.
    frames(235);
    EXPECT_TRUE(r);
    frames(10);
    EXPECT_FALSE(r);
    EXPECT_TRUE(named("Guard").empty());
}

TEST_F(Spawning, GainExpGoesToTheTaggedPlayerUnlessTheSceneNamesAnother) {
    ape::GameObject& p = object("Player", nullptr, "Player");
    auto& ps = p.add<StatusC>();
    // The limit of 1000 is far above the gains of 20 and 7, so exp can be compared with the plain
    // gain.
    ps.maxExp = 1000;
    // Nothing is set on this one: it has to find the player by tag and give its default gain of
    // 20.
    object("Body").add<GainEXPC>();
    ape::GameObject& mate = object("Mate", nullptr, "Ally");
    auto& ms = mate.add<StatusC>();
    ms.maxExp = 1000;
    auto& g = object("Body2").add<GainEXPC>();
    g.expGain = 7;
    g.player = &mate;
    frames(1);
    EXPECT_EQ(ps.exp, 20);
    EXPECT_EQ(ms.exp, 7);
}

// One row of the table below: the character picks the squad, the count picks the member within it,
// and shown names the object that must end up active.
struct PresentationCase {
    int characterId;
    int count;
    const char* shown; // null: none
};

class Presentation : public Spawning, public ::testing::WithParamInterface<PresentationCase> {
  protected:
    // The selection and the count are process-wide and outlive the test's world, so they are reset
    // to keep one case from leaking into the next.
    void TearDown() override { process::resetAll(); }
};

TEST_P(Presentation, TheSelectedCharacterPicksItsDeathPresentation) {
    const auto& c = GetParam();
    process::CharacterSelection.characterID = c.characterId;
    process::gameplay.count = c.count;
    std::vector<ape::Ref<ape::GameObject>> s1, s2;
    std::vector<ape::GameObject*> all;
    for (const char* n : {"A0", "A1", "A2"}) {
        all.push_back(&object(n));
        s1.emplace_back(all.back());
    }
    for (const char* n : {"B0", "B1", "B2"}) {
        all.push_back(&object(n));
        s2.emplace_back(all.back());
    }
    // All six start switched off, so an object that is active after the frame was switched on by
    // the activator.
    for (auto* o : all)
        o->setActive(false);
    auto& d = object("Death").add<DeathActivator>();
    d.squad1death = s1;
    d.squad2death = s2;
    frames(1);
    // With shown null the first operand is already false, so the name is not compared with a null
    // pointer and all six objects must be inactive.
    for (auto* o : all)
        EXPECT_EQ(o->activeSelf(), c.shown && o->name == c.shown) << o->name;
}

// Character 0 draws from the first squad and 1 from the second, so {1, 1} gives B1. Character 2
// has no squad, and a count of 5 is past the three members; both must show nothing rather than
// fail.
INSTANTIATE_TEST_SUITE_P(Cases, Presentation,
                         ::testing::Values(PresentationCase{0, 0, "A0"}, PresentationCase{0, 2, "A2"},
                                           PresentationCase{1, 1, "B1"}, PresentationCase{2, 0, nullptr},
                                           PresentationCase{1, 5, nullptr}));

} // namespace
