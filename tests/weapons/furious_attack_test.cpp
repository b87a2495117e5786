// The furious attack: the offer, the tap, the slow-motion charge under the action camera, the bite
// in scaled time, the kill reported to the mission, and a prey that goes away before the bite.
#include "fixture.hpp"

#include "game/status/furious_attack.hpp"
#include "game/status/status_c.hpp"
#include "platform/anim/animator.hpp"
#include "platform/camera/camera.hpp"
#include "platform/desktop/desktop.hpp"
#include "platform/physics/physics.hpp"

#include <algorithm>

using game::FuriousAttack;

namespace {

// Builds the smallest rig the attack needs by hand: a player with a model and an action camera, a
// separate main camera and a bite image. The world owns all the objects; the pointers here are
// borrowed, and prey and marker dangle once a test destroys the prey.
class Furious : public weaptest::World {
  protected:
    weaptest::FakeQuestManager* qm = nullptr;
    ape::GameObject *player = nullptr, *model = nullptr, *actionCam = nullptr, *mainCam = nullptr;
    ape::GameObject *prey = nullptr, *marker = nullptr, *bite = nullptr;
    ape::Animation* clips = nullptr;
    FuriousAttack* fa = nullptr;

    void SetUp() override {
        ape::PhysicsWorld::of(world);
        qm = &questManager();
        player = &object("Player", nullptr, "Player");
        model = &object("Model", player);
        clips = &model->add<ape::Animation>();
        // Only Run loops, so when a test finds it no longer playing, it was stopped and did not
        // simply reach its end.
        clips->clips = {{"Idle"}, {"Run"}, {"Bite"}};
        clips->clips[1].loop = true;
        actionCam = &object("ActionCamera", player);
        actionCam->transform.localPosition = {0, 2, -4};
        actionCam->add<ape::Camera>().fieldOfView = 31;
        actionCam->setActive(false);

        // The main camera has no parent, so neither the player's charge nor switching the player
        // off moves or hides it.
        mainCam = &object("PlayerCam", nullptr, "MainCamera");
        mainCam->transform.setPosition({0, 2, -10});
        mainCam->add<ape::Camera>();

        bite = &object("BiteImage");
        bite->setActive(false);

        fa = &player->add<FuriousAttack>();
        fa->mainModel = model;
        // Players and cameras are parallel lists with only the first slot filled. The first-frame
        // test expects both to be resolved from that slot, with the empty ones passed over.
        fa->players = {player, nullptr, nullptr};
        fa->Cams = {mainCam, nullptr, nullptr};
        fa->running = {"Run"};
        fa->attack = {"Bite"};
        fa->biteImage = bite;
        // The attack finds its player and cameras in this frame, so the tests can make the offer
        // straight away.
        frames(1);
    }
    // Gives the prey what the attack relies on: the Enemy tag, a collider for the tap to hit, a
    // status, and an inactive child named "target" that the offer switches on. Calling it again
    // points prey and marker at the new object.
    void addPrey(ape::Vec3 at, const std::string& name = "guard") {
        prey = &object(name, nullptr, "Enemy");
        prey->transform.setPosition(at);
        prey->add<ape::BoxCollider>().size = {2, 2, 2};
        prey->add<game::StatusC>();
        marker = &object("target", prey);
        marker->setActive(false);
        frames(1);
    }
    // Aims through the main camera whichever camera is active, so it is meant for taps before the
    // charge. The frame it runs already includes the first step of the charge: a prey in reach is
    // being bitten when this returns.
    void tapAt(ape::Vec3 worldPoint) {
        ape::Vec3 p = mainCam->get<ape::Camera>()->worldToScreenPoint(worldPoint);
        world.input().setMousePosition({p.x, p.y});
        world.input().setMouseButton(0, true);
        frames(1);
        world.input().setMouseButton(0, false);
    }
    bool called(const std::string& c) const {
        return std::find(qm->calls.begin(), qm->calls.end(), c) != qm->calls.end();
    }
    float actionFov() const { return actionCam->get<ape::Camera>()->fieldOfView; }
    // Runs until the bite begins (the action camera narrows); returns the frames it took.
    int untilArrival(int limit = 600) {
        int n = 0;
        // The limit of 600 frames, ten seconds, ends the loop when the charge never arrives, so
        // the test fails on its checks and does not hang.
        while (actionFov() != FuriousAttack::kBiteFieldOfView && n < limit) {
            frames(1);
            ++n;
        }
        return n;
    }
};

TEST_F(Furious, FirstFrameResolvesTheActivePlayerItsCameraAndItsActionCamera) {
    EXPECT_EQ(fa->player.get(), player);
    EXPECT_EQ(fa->MainCam.get(), mainCam);
    EXPECT_EQ(fa->ActionCamera.get(), actionCam);
    EXPECT_FALSE(fa->startFollow);
}

TEST_F(Furious, ShowTargetsMarksEveryEnemyUnlocksTheCursorAndAMissLeavesTheOfferOpen) {
    addPrey({0, 0, 20});
    ape::Desktop::of(world).lockCursor(true);
    fa->showTargets();
    EXPECT_TRUE(marker->activeSelf());
    EXPECT_FALSE(ape::Desktop::of(world).cursorLocked());
    EXPECT_EQ(fa->Enemies.size(), 1u);
    // The prey's box is 2 units wide and centred near x = 0, so a tap at x = 30 goes well past it.
    // The offer has to stay open and time has to keep its normal speed.
    tapAt({30, 0, 20});
    EXPECT_TRUE(fa->enableAttack);
    EXPECT_FALSE(fa->rotate);
    EXPECT_EQ(world.time().timeScale, 1);
}

TEST_F(Furious, AFingerLandingOnThePreyStartsTheChargeAsAClickDoes) {
    addPrey({0, 0, 20});
    fa->showTargets();
    ape::Vec3 p = mainCam->get<ape::Camera>()->worldToScreenPoint({0, 0, 20});
    ape::Touch held;
    held.position = {p.x, p.y};
    // Both fingers lie on the same point of the prey, so only the phase can tell them apart. The
    // held one stays in the list for the second frame, to show that it does not keep the new one
    // from counting.
    held.phase = ape::Touch::Phase::Stationary; // a finger already down is no tap
    world.input().setTouches({held});
    frames(1);
    EXPECT_FALSE(fa->rotate);
    ape::Touch landed = held;
    landed.id = 1;
    landed.phase = ape::Touch::Phase::Began;
    world.input().setTouches({held, landed});
    frames(1);
    world.input().setTouches({});
    EXPECT_EQ(fa->PreyObject.get(), prey);
    EXPECT_TRUE(fa->rotate);
}

TEST_F(Furious, ATapWithoutTheOfferDoesNothing) {
    addPrey({0, 0, 20});
    // The same tap that starts the charge in the next test; only the call to showTargets is left
    // out.
    tapAt({0, 0, 20});
    EXPECT_FALSE(fa->rotate);
    EXPECT_TRUE(mainCam->activeSelf());
}

TEST_F(Furious, TheChargeRunsAtHalfSpeedUnderTheActionCameraAndTheBiteKillsThePrey) {
    addPrey({0, 0, 20});
    fa->showTargets();
    tapAt({0, 0, 20});
    EXPECT_EQ(fa->PreyObject.get(), prey);
    EXPECT_TRUE(fa->rotate);
    EXPECT_FALSE(fa->enableAttack);
    EXPECT_EQ(world.time().timeScale, 0.5f);
    EXPECT_TRUE(actionCam->activeSelf());
    EXPECT_FALSE(mainCam->activeSelf());
    EXPECT_FALSE(marker->activeSelf());
    EXPECT_TRUE(called("hideGUI"));
    EXPECT_EQ(clips->layer("Run"), FuriousAttack::kRunningLayer);
    EXPECT_TRUE(clips->isPlaying("Run"));

    // 17 units to cover at 14 per second of scaled time: about 2.4 s of real time.
    double t0 = world.time().unscaledTime;
    ape::Vec3 camBefore = actionCam->transform.position();
    untilArrival();
    double charge = world.time().unscaledTime - t0;
    // The 17 units are the 20 to the prey less the 3 at which the bite begins. 17 / 14 is about
    // 1.21 s of scaled time, doubled by the half speed to 2.43 s. The tolerance of 0.05 s is three
    // frames, which leaves room for the step already taken during the tap.
    EXPECT_NEAR(charge, 17.0 / 14.0 / 0.5, 0.05);
    EXPECT_NE(actionCam->transform.position(), camBefore); // it orbits
    EXPECT_LE(glm::length(prey->transform.position() - player->transform.position()), 3.0f);
    EXPECT_FALSE(clips->isPlaying("Run"));
    EXPECT_EQ(clips->layer("Run"), 0);
    EXPECT_TRUE(clips->isPlaying("Bite"));
    EXPECT_EQ(world.time().timeScale, 0.5f);

    // The bite waits 0.2 + 0.4 s of scaled time: 1.2 s of real time at half speed.
    realSeconds(1.1);
    EXPECT_FALSE(prey->isDestroyed());
    EXPECT_FALSE(called("targetKilled(guard)"));
    realSeconds(0.15);
    EXPECT_TRUE(called("targetKilled(guard)"));
    EXPECT_EQ(world.time().timeScale, 1);
    EXPECT_FALSE(fa->rotate);
    EXPECT_FALSE(actionCam->activeSelf());
    EXPECT_TRUE(mainCam->activeSelf());
    EXPECT_EQ(actionFov(), FuriousAttack::kActionFieldOfView);
    EXPECT_EQ(qm->calls.back(), "showGUI");
    EXPECT_TRUE(bite->activeSelf());
    // The bite image outlasts the kill by about a second. With the kill at 1.2 s, it is still up
    // at 2.15 s and gone at 2.3 s.
    realSeconds(0.9);
    EXPECT_TRUE(bite->activeSelf());
    realSeconds(0.15);
    EXPECT_FALSE(bite->activeSelf());
}

TEST_F(Furious, APreyWithinThreeUnitsIsBittenOnTheFirstChargeFrame) {
    addPrey({0, 0, 2.5f});
    fa->showTargets();
    tapAt({0, 0, 2.5f});
    // At 2.5 units the prey is already inside the bite distance of 3, so the bite starts within
    // the tap's own frame and the player never leaves the origin.
    EXPECT_EQ(actionFov(), FuriousAttack::kBiteFieldOfView);
    EXPECT_FALSE(fa->run);
    EXPECT_EQ(player->transform.position(), ape::Vec3(0.0f));
}

TEST_F(Furious, APreyGoneBeforeArrivalEndsTheChargeCleanlyWithNoKill) {
    addPrey({0, 0, 20});
    fa->showTargets();
    tapAt({0, 0, 20});
    // Half a second of real time is 0.25 s scaled, about 3.5 of the 17 units, so the prey vanishes
    // in mid-charge. From destroyNow on, prey must not be used until addPrey sets it again.
    frames(30);
    world.destroyNow(prey);
    frames(1);
    EXPECT_EQ(world.time().timeScale, 1);
    EXPECT_FALSE(fa->rotate);
    EXPECT_EQ(fa->PreyObject.get(), nullptr);
    EXPECT_FALSE(actionCam->activeSelf());
    EXPECT_TRUE(mainCam->activeSelf());
    EXPECT_FALSE(clips->isPlaying("Run"));
    EXPECT_EQ(qm->calls.back(), "showGUI");
    // Two seconds are longer than the whole bite would take, so a bite left pending would show its
    // image or report a kill by now.
    frames(120);
    EXPECT_FALSE(bite->activeSelf());
    // Searching backwards from position 0 makes this a prefix test, so a kill reported under any
    // name is caught.
    for (auto& c : qm->calls)
        EXPECT_EQ(c.rfind("targetKilled", 0), std::string::npos) << c;

    // The next offer works again.
    addPrey({0, 0, 5}, "guard2");
    fa->showTargets();
    tapAt(prey->transform.position());
    EXPECT_TRUE(fa->rotate);
}

TEST_F(Furious, APreyGoneDuringTheBiteIsNotKilledButTheBiteEndsAsUsual) {
    addPrey({0, 0, 2});
    fa->showTargets();
    tapAt({0, 0, 2});
    // At 2 units the bite began during the tap, so the prey goes away while the bite is waiting.
    // The 1.3 s then run past its 1.2 s, and unlike a charge cut short, the bite still shows its
    // image.
    world.destroyNow(prey);
    realSeconds(1.3);
    EXPECT_EQ(world.time().timeScale, 1);
    EXPECT_FALSE(actionCam->activeSelf());
    EXPECT_TRUE(mainCam->activeSelf());
    EXPECT_EQ(qm->calls.back(), "showGUI");
    EXPECT_TRUE(bite->activeSelf());
    for (auto& c : qm->calls)
        EXPECT_EQ(c.rfind("targetKilled", 0), std::string::npos) << c;
}

TEST_F(Furious, DeactivatingThePlayerMidBiteStillRestoresTheTimeScaleAndTheCameras) {
    addPrey({0, 0, 2});
    fa->showTargets();
    tapAt({0, 0, 2});
    // Three frames are 0.05 s, well inside the 1.2 s of the bite.
    frames(3);
    // No frame runs between this and the checks, so time scale, cameras and HUD have to be
    // restored by the deactivation itself. Otherwise the world would stay in slow motion, with
    // nobody left to end it.
    player->setActive(false);
    EXPECT_EQ(world.time().timeScale, 1);
    EXPECT_FALSE(fa->rotate);
    EXPECT_TRUE(mainCam->activeSelf());
    EXPECT_EQ(qm->calls.back(), "showGUI");
    player->setActive(true);
    // The player is active again for two seconds, more than a bite needs, to show that the
    // interrupted one does not resume.
    frames(120);
    EXPECT_EQ(world.time().timeScale, 1);
    EXPECT_FALSE(prey->isDestroyed()); // the bite never landed
}

} // namespace
