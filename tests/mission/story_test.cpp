// Cutscene glides, the white flash and the screen fader.
#include "fixture.hpp"

#include "platform/camera/camera.hpp"
#include "platform/ui/ui.hpp"

#include <gtest/gtest.h>

using namespace missiontest;

namespace {

// The camera object starts switched off, so a test that finds it active knows StartCutscene did
// that. The actor stands 100 units along z from the start point, farther than the glides here
// reach at speed 1, so the camera's z reads directly as seconds glided.
struct Glide : ::testing::Test {
    ape::World w;
    ape::GameObject* cam = nullptr;
    game::CutsceneManager* cut = nullptr;
    ape::GameObject* actor = nullptr;
    void SetUp() override {
        cam = &w.createObject("CutSceneCam");
        cam->add<ape::Camera>();
        cut = &cam->add<game::CutsceneManager>();
        cut->speed = 1;
        actor = &w.createObject("Actor");
        actor->transform.setPosition({0, 0, 100});
        auto& start = w.createObject("Start");
        start.transform.setPosition({0, 0, 0});
        // The mission number is the index into this list: three entries give 0 to 2, and entry 2
        // is the one filled in.
        cut->scene.resize(3);
        cut->scene[2].actor = actor;
        cut->scene[2].initialPoint = &start;
        cam->setActive(false);
    }
};

TEST_F(Glide, ElevenSecondsGlideForTenAndAHalfStandOneAndSwitchOffAt11AndAHalf) {
    cut->StartCutscene(2, 11, nullptr);
    EXPECT_TRUE(cam->activeSelf());
    EXPECT_TRUE(cam->get<ape::Camera>()->enabled());
    EXPECT_EQ(cam->transform.position(), ape::Vec3(0.0f));
    // The glide lasts the given duration less half a second, 11 - 0.5 = 10.5; the tolerance of
    // 0.05 below is three frames at 60 a second.
    runSeconds(w, 10.5f);
    EXPECT_FALSE(cut->running());
    float glided = cam->transform.position().z;
    EXPECT_NEAR(glided, 10.5f, 0.05f);
    // One frame short of the one-second rest, so the checks before and after the next frame pin
    // the switch-off to a single frame.
    runSeconds(w, 1 - 1.0f / 60);
    EXPECT_TRUE(cam->activeSelf());
    EXPECT_EQ(cam->transform.position().z, glided);
    runSeconds(w, 1.0f / 60);
    EXPECT_FALSE(cam->activeSelf());
}

TEST_F(Glide, AnExtraCameraTakesOverAndIsSwitchedOffAtTheEnd) {
    ape::GameObject& extra = w.createObject("Extra");
    cut->StartCutscene(2, 4, &extra);
    EXPECT_FALSE(cam->get<ape::Camera>()->enabled());
    runSeconds(w, 4.5f);
    EXPECT_FALSE(extra.activeSelf());
    EXPECT_FALSE(cam->activeSelf());
}

// Index 7 lies past the three entries, so there is nothing to glide; the object still has to go
// off at 2 + 0.5 s, just inside the 2.6 s run.
TEST_F(Glide, AMissionWithoutAnEntryIsLoggedAndStillEnds) {
    cut->StartCutscene(7, 2, nullptr);
    runSeconds(w, 2.6f);
    EXPECT_FALSE(cam->activeSelf());
}

struct Flash : ::testing::Test {
    ape::World w;
    game::Fadeinout* fade = nullptr;
    ape::Image* white = nullptr;
    void SetUp() override {
        auto& screen = w.createObject("WhiteScreen");
        white = &screen.add<ape::Image>();
        fade = &w.createObject("Hub").add<game::Fadeinout>();
        fade->WhiteScreen = &screen;
        w.frame();
    }
};

TEST_F(Flash, FadesInForASecondOutForASecondThenHides) {
    EXPECT_FALSE(fade->WhiteScreen->activeSelf());
    fade->Enter();
    EXPECT_TRUE(fade->WhiteScreen->activeSelf());
    EXPECT_EQ(white->colour.a, 0.0f);
    runSeconds(w, 0.5f);
    EXPECT_NEAR(white->colour.a, 0.5f, 0.02f);
    runSeconds(w, 0.5f);
    EXPECT_NEAR(white->colour.a, 1.0f, 0.02f);
    runSeconds(w, 0.5f);
    EXPECT_NEAR(white->colour.a, 0.5f, 0.03f);
    runSeconds(w, 0.5f);
    EXPECT_FALSE(fade->WhiteScreen->activeSelf());
}

TEST_F(Flash, WhilePausedFadingInStandsStillAndFadingOutStillClears) {
    fade->Enter();
    runSeconds(w, 0.5f);
    float reached = white->colour.a;
    w.setTimeScale(0);
    runSeconds(w, 2);
    EXPECT_EQ(white->colour.a, reached);
    w.setTimeScale(1);
    // The half second left of the fade-in plus one frame, so that the second pause falls in the
    // fade-out. The 1.1 s after it then empty the image although scaled time stands still.
    runSeconds(w, 0.5f + 1.0f / 60);
    w.setTimeScale(0);
    runSeconds(w, 1.1f);
    EXPECT_NEAR(white->colour.a, 0.0f, 1e-5f);
    EXPECT_TRUE(fade->WhiteScreen->activeSelf()); // hidden only after the scaled second
}

TEST(Fader, DarkensHoldsClearsAndSwitchesItselfOff) {
    ape::World w;
    auto& o = w.createObject("Fader");
    auto& img = o.add<ape::Image>();
    auto& f = o.add<game::Fader>();
    w.frame();
    EXPECT_EQ(f.faderImage.get(), &o);
    f.ExecuteFading();
    // 0.05 s, then ten tenths every 0.05 s: opaque at 0.5 s.
    runSeconds(w, 0.45f);
    EXPECT_NEAR(img.colour.a, 0.9f, 1e-6f);
    runSeconds(w, 0.05f);
    // The end values are compared exactly and the steps between them with a tolerance, so a
    // rounding rest from adding up tenths would show here.
    EXPECT_EQ(img.colour.a, 1.0f);
    EXPECT_EQ(f.count(), 1.0f);
    runSeconds(w, 1.0f); // held
    EXPECT_EQ(img.colour.a, 1.0f);
    runSeconds(w, 0.05f);
    EXPECT_NEAR(img.colour.a, 0.9f, 1e-6f);
    // Eight more steps of 0.05 s: 0.9 - 0.8 = 0.1, which leaves one step before the object goes
    // off.
    runSeconds(w, 0.40f);
    EXPECT_NEAR(img.colour.a, 0.1f, 1e-6f);
    EXPECT_TRUE(o.activeSelf());
    runSeconds(w, 0.05f);
    EXPECT_EQ(img.colour.a, 0.0f);
    EXPECT_FALSE(o.activeSelf());
    EXPECT_EQ(f.count(), 0.0f);
}

} // namespace
