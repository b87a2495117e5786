// The runner's taps and fingers go through the same input path as a person's: the UI, touch
// gestures with their picking, the touch controls and the virtual joystick see them; and numbers
// that are not finite or out of bounds make a script malformed.
#include "platform/touch/fingers.hpp"
#include "platform/touch/touch.hpp"
#include "tests/runner/script_fixture.hpp"
#include "tests/scene/test_types.hpp"

using namespace ape;
using scenetest::Probe;

namespace runnertest {

// What the input model and the touch gestures passed on, frame by frame.
class PointerWatcher : public Behaviour {
    APE_TYPE(PointerWatcher)
  public:
    // The counters add up over a whole test and are never reset, so after several run calls an
    // expectation states the running total, not what the last script added.
    int mouseDowns = 0;
    int touchBegins = 0;
    int touchEnds = 0;
    int gestureStarts = 0;
    // Holds what the latest gesture start picked. A later tap that meets nothing overwrites it
    // with null, so an earlier pick can't be mistaken for a new one.
    Ref<GameObject> picked;
    void onStart() override {
        // Gestures arrive through this callback, while onUpdate polls the input model. Counting
        // the two routes apart lets a test tell a finger the input model saw from one that also
        // became a gesture.
        TouchGestures::of(world()).onTouchStart(*this, [this](const Gesture& g) {
            ++gestureStarts;
            picked = Ref<GameObject>(g.pickedObject);
        });
    }
    void onUpdate() override {
        // Counts the press itself, not the frames the button is held. Mouse and fingers have
        // separate counters because a finger tap has to leave this one alone.
        if (input().getMouseButtonDown(0)) ++mouseDowns;
        // Goes through all touches of the frame, so two fingers landing together count twice. A
        // finger that only moves or rests adds to neither counter.
        for (const Touch& t : input().touches()) {
            if (t.phase == Touch::Phase::Began) ++touchBegins;
            if (t.phase == Touch::Phase::Ended) ++touchEnds;
        }
    }
};
// The scene text below creates this behaviour by its type name, so the name there and the
// registered one have to stay the same.
APE_REGISTER(PointerWatcher, t) {
    t.field("mouseDowns", &PointerWatcher::mouseDowns);
    t.field("touchBegins", &PointerWatcher::touchBegins);
    t.field("touchEnds", &PointerWatcher::touchEnds);
    t.field("gestureStarts", &PointerWatcher::gestureStarts);
    t.field("picked", &PointerWatcher::picked);
}

} // namespace runnertest

namespace {

// A camera at the origin looking along +z; a crate ahead, one behind the camera, one far to the
// side; a button on the left, a button under a panel, and touch controls with a Jump zone at the
// bottom right and a joystick.
const char* kScene = R"({"objects": [
  {"name": "Hub", "behaviours": [{"type": "PointerWatcher"}, {"type": "Probe"}]},
  {"name": "Camera", "behaviours": [{"type": "Camera", "fields": {"depth": 1}}]},
  {"name": "Crate", "position": [2, 0, 10], "behaviours": [{"type": "PickBounds", "fields": {"radius": 1}}]},
  {"name": "Behind", "position": [0, 0, -10], "behaviours": [{"type": "PickBounds"}]},
  {"name": "Aside", "position": [100, 0, 5]},
  {"name": "Hidden", "active": false, "position": [0, 0, 10]},
  {"name": "Stick", "behaviours": [{"type": "VirtualJoystick", "fields": {"horizontalAction": "None", "verticalAction": "None"}}]},
  {"name": "Controls", "behaviours": [{"type": "TouchControls", "fields": {"zones": [
     {"name": "Jump", "min": [0.8, 0.8, 0], "max": [1, 1, 0], "button": "Jump"}]}}]},
  {"name": "Canvas", "behaviours": [{"type": "Canvas"}], "children": [
     {"name": "Left", "behaviours": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0.5, 0], "anchorMax": [0, 0.5, 0], "anchoredPosition": [100, 0, 0]}},
        {"type": "Image"}, {"type": "Button", "fields": {"onClick": [{"target": "/Hub", "method": "Hit"}]}}]},
     {"name": "Covered", "behaviours": [
        {"type": "RectTransform", "fields": {"anchorMin": [1, 0.5, 0], "anchorMax": [1, 0.5, 0], "anchoredPosition": [-100, 0, 0]}},
        {"type": "Image"}, {"type": "Button", "fields": {"onClick": [{"target": "/Hub", "method": "Hit"}]}}]},
     {"name": "Panel", "behaviours": [
        {"type": "RectTransform", "fields": {"anchorMin": [1, 0.5, 0], "anchorMax": [1, 0.5, 0], "anchoredPosition": [-100, 0, 0], "sizeDelta": [300, 300, 0]}},
        {"type": "Image"}]}]}]})";

// Each test gets a fresh fixture and builds the scene anew, so the counters start at zero. Within
// one test the world lives on from one run call to the next: fingers left down stay down and
// counts go on rising.
class Pointer : public runnertest::ScriptFixture {
  protected:
    void SetUp() override { build(kScene); }
    // Dereferences the lookup without a check, so it may be called only while /Hub exists with its
    // PointerWatcher.
    runnertest::PointerWatcher& watcher() {
        return *world.findPath("/Hub")->get<runnertest::PointerWatcher>();
    }
    // Both buttons call the same Hit on the Hub, so this number says that a button took a tap but
    // not which one.
    int hits() { return world.findPath("/Hub")->get<Probe>()->hits; }
};

using Case = runnertest::OutputCase;

} // namespace

TEST_F(Pointer, ATapIsAFingerDownAndUpThatTheUiTakesWhereItLands) {
    ASSERT_EQ(run("tap /Canvas/Left\n"), 0) << out.str();
    EXPECT_EQ(hits(), 1);
    EXPECT_EQ(watcher().touchBegins, 1);
    EXPECT_EQ(watcher().touchEnds, 1);
    EXPECT_EQ(watcher().mouseDowns, 0);
    // The panel over the other button takes the tap, as it would take a finger.
    ASSERT_EQ(run("tap /Canvas/Covered\n"), 0) << out.str();
    // Panel is a later sibling of Covered with the same centre, (1180, 360), and is 300 pixels a
    // side. It has an Image but no Button, so it swallows the tap and the count stays at 1.
    EXPECT_EQ(hits(), 1);
    // By pixels, and with the mouse instead of a finger.
    ASSERT_EQ(run("tap 100 360\ntap /Canvas/Left mouse\n"), 0) << out.str();
    // Left sits 100 pixels from the left edge and half of 720 down, which is (100, 360), so both
    // taps reach it and the count goes from 1 to 3. The mouse tap adds the single mouse press; the
    // three finger taps, Covered included, make three touch begins.
    EXPECT_EQ(hits(), 3);
    EXPECT_EQ(watcher().mouseDowns, 1);
    EXPECT_EQ(watcher().touchBegins, 3);
}

TEST_F(Pointer, ATapOnAWorldObjectLandsWhereTheActiveCameraShowsIt) {
    ASSERT_EQ(run("tap /Crate\n"), 0) << out.str();
    EXPECT_EQ(watcher().gestureStarts, 1);
    EXPECT_EQ(watcher().picked.get(), world.findPath("/Crate"));
    ASSERT_EQ(run("tap 10 10\n"), 0) << out.str();
    // The corner (10, 10) is far from where the crate appears, so the gesture picks nothing and
    // clears the crate stored by the tap before.
    EXPECT_EQ(watcher().picked.get(), nullptr);
}

// The rows share one world, so their order matters: finger 4 must be moved and lifted in vain
// before the row that really puts it down. Screen positions start at 0 and end before the size, so
// x = 1280 is already outside. The row for /Aside stops before the coordinates, which keeps the
// projected numbers out of the test.
TEST_F(Pointer, TapsThatNoPersonCouldMakeFailAndSayWhy) {
    const Case cases[] = {
        {"tap /Behind\n", "FAIL line 1: tap /Behind: /Behind is behind the camera"},
        {"tap /Aside\n", "FAIL line 1: tap /Aside: /Aside is off screen: ("},
        {"tap /Hidden\n", "FAIL line 1: tap /Hidden: /Hidden is inactive"},
        {"tap 1280 10\n", "FAIL line 1: tap 1280 10: (1280, 10) is off the 1280 x 720 screen"},
        {"tap -1 10 mouse\n", "FAIL line 1: tap -1 10 mouse: (-1, 10) is off the 1280 x 720 screen"},
        {"touch move 4 10 10\n", "FAIL line 1: touch move 4 10 10: finger 4 is not down"},
        {"touch up 4\n", "FAIL line 1: touch up 4: finger 4 is not down"},
        {"touch down 4 10 10\ntouch down 4 20 20\n",
         "FAIL line 2: touch down 4 20 20: finger 4 is already down"},
        {"touch down 5 10 900\n", "FAIL line 1: touch down 5 10 900: (10, 900) is off the 1280 x 720 screen"},
    };
    expectOutputs(cases, 1);
    EXPECT_TRUE(Fingers::of(world).isDown(4)); // the one finger that went down
    // A finger refused for its position must not be left registered as down, or a later touch down
    // with the same id would fail for the wrong reason.
    EXPECT_FALSE(Fingers::of(world).isDown(5));
}

// Each step depends on the fingers left down by the one before. Finger 1 stays on the stick while
// finger 2 presses and lifts, which shows that the two are tracked by id and don't disturb each
// other.
TEST_F(Pointer, FingersDriveTheStickAndHoldTheTouchControlsButtons) {
    auto& stick = *world.findPath("/Stick")->get<VirtualJoystick>();
    // A finger on the stick's centre pushed up its radius: full forward while it stays there.
    ASSERT_EQ(run("touch down 1 160 560\ntouch move 1 160 470\nframes 2\n"), 0) << out.str();
    // The finger went from y = 560 to y = 470. Pixels count downwards, so that is 90 up, the
    // stick's radius, and gives a forward value of 1.
    EXPECT_NEAR(stick.stick().y, 1, 1e-4f);
    EXPECT_NEAR(stick.stick().x, 0, 1e-4f);
    // A second finger on the Jump zone holds "Jump" until it lifts.
    ASSERT_EQ(run("touch down 2 1200 700\nframes 1\n"), 0) << out.str();
    // The zone runs from 0.8 to 1 of the screen both ways, so from x = 1024 and y = 576 to the far
    // corner; (1200, 700) lies inside it.
    EXPECT_TRUE(world.input().getButton("Jump"));
    ASSERT_EQ(run("touch up 2\nframes 2\n"), 0) << out.str();
    EXPECT_FALSE(world.input().getButton("Jump"));
    EXPECT_NEAR(stick.stick().y, 1, 1e-4f); // the first finger is still on the stick
    ASSERT_EQ(run("touch move 1 250 560\nframes 1\n"), 0) << out.str();
    // From the centre (160, 560) to (250, 560) is again 90 pixels, now to the right, so the full
    // value moves from y to x.
    EXPECT_NEAR(stick.stick().x, 1, 1e-4f);
    ASSERT_EQ(run("touch up 1\nframes 2\n"), 0) << out.str();
    EXPECT_EQ(stick.stick(), Vec2(0.0f));
    EXPECT_EQ(world.input().touchCount(), 0);
    // Two fingers went down and both were lifted. The moves in between belong to the same touches
    // and add no new begin or end.
    EXPECT_EQ(watcher().touchBegins, 2);
    EXPECT_EQ(watcher().touchEnds, 2);
}

TEST_F(Pointer, ASwipeLooksAroundWhenTheSceneHasNoLookZoneOfItsOwn) {
    // The scene's own touch controls are switched off first, so that the swipe is left to the
    // default look handling.
    world.findPath("/Controls")->setActive(false);
    ASSERT_EQ(run("touch down 1 900 300\nframes 1\ntouch move 1 950 280\nframes 1\n"), 0) << out.str();
    // The finger moved 50 pixels right and 20 up, from y = 300 to 280. At a tenth of a unit per
    // pixel that gives 5 and 2, with up counting as positive.
    EXPECT_NEAR(world.input().getAxis("Mouse X"), 5, 1e-4f);
    EXPECT_NEAR(world.input().getAxis("Mouse Y"), 2, 1e-4f);
    ASSERT_EQ(run("touch up 1\nframes 2\n"), 0) << out.str();
    EXPECT_EQ(world.input().getAxis("Mouse X"), 0);
}

// 1e308 and 1e39 are finite as doubles but exceed the largest float, about 3.4e38, so they are
// refused like inf. The frame limit matches the time limit: 3600 seconds at 60 frames each make
// 216000. Some rows name types this scene doesn't have; the number is refused before any reference
// is looked up.
TEST_F(Pointer, NumbersThatAreNotFiniteOrOutOfBoundsAreMalformed) {
    const Case cases[] = {
        {"waitfor scene Test timeout nan\n", "ERROR line 1: not a finite number: \"nan\""},
        {"wait inf\n", "ERROR line 1: not a finite number: \"inf\""},
        {"wait 1e308\n", "ERROR line 1: not a finite number: \"1e308\""},
        {"wait 3601\n", "ERROR line 1: the time 3601 is out of range (0 to 3600)"},
        {"wait -1\n", "ERROR line 1: the time -1 is out of range (0 to 3600)"},
        {"frames 2147483647\n", "ERROR line 1: not a frame count: \"2147483647\" (0 to 216000)"},
        {"frames 99999999999\n", "ERROR line 1: not a frame count: \"99999999999\" (0 to 216000)"},
        {"timescale nan\n", "ERROR line 1: not a finite number: \"nan\""},
        {"timescale 1000\n", "ERROR line 1: the time scale 1000 is out of range (0 to 100)"},
        {"move /Hub nan 0 0\n", "ERROR line 1: not a finite number: \"nan\""},
        {"move /Hub 0 -INF 0\n", "ERROR line 1: not a finite number: \"-INF\""},
        {"axis Horizontal NaN\n", "ERROR line 1: not a finite number: \"NaN\""},
        {"set Probe.lastFloat inf\n", "ERROR line 1: not a finite number: \"inf\""},
        {"set Probe.lastVec (1,nan,0)\n", "ERROR line 1: not a finite number: \"nan\""},
        {"expect value Probe.lastFloat = 1e39\n", "ERROR line 1: not a finite number: \"1e39\""},
        {"expect value AllKinds.numbers = [1,infinity]\n", "ERROR line 1: not a finite number: \"infinity\""},
        {"expect timescale nan\n", "ERROR line 1: not a finite number: \"nan\""},
        {"expect travelled /Hub inf 1\n", "ERROR line 1: distance and tolerance must be finite numbers"},
        {"call Probe Count nan\n", "ERROR line 1: not a finite number: \"nan\""},
        {"walkto /Crate timeout inf\n", "ERROR line 1: not a finite number: \"inf\""},
        {"walkto /Crate within nan timeout 5\n", "ERROR line 1: not a finite number: \"nan\""},
        {"walkto /Crate within 0 timeout 5\n", "ERROR line 1: the distance 0 is out of range (0.05 to 1000)"},
        {"walkto /Crate timeout 4000\n", "ERROR line 1: the time 4000 is out of range (0 to 3600)"},
        {"tap nan 3\n", "ERROR line 1: not a finite number: \"nan\""},
        {"touch down 1 10 inf\n", "ERROR line 1: not a finite number: \"inf\""},
        {"touch down -1 10 10\n", "ERROR line 1: not a finger id (0 or more): \"-1\""},
    };
    expectOutputs(cases, 2);
    // The bounds themselves and quoted text that reads like a number are fine.
    EXPECT_EQ(ScriptRunner::check("wait 3600\nframes 216000\ntimescale 100\nset Probe.lastText \"nan\"\n"),
              "");
}

// The number of words decides how a command is read. Two words after tap are taken as X Y, so
// "/Crate" is reported as a bad number, while one word before timeout in walkto is taken as a
// reference, so "4" is reported as a bad one.
TEST_F(Pointer, NewCommandsWithTheWrongShapeAreMalformed) {
    const Case cases[] = {
        {"tap\n", "ERROR line 1: expected: tap REF|X Y [mouse]"},
        {"tap 1 2 3\n", "ERROR line 1: expected: tap REF|X Y [mouse]"},
        {"tap /Crate now\n", "ERROR line 1: not a number: \"/Crate\""},
        {"touch press 1 2 3\n", "ERROR line 1: expected: touch down|move ID X Y, or touch up ID"},
        {"touch down 1 2\n", "ERROR line 1: expected: touch down|move ID X Y"},
        {"touch up 1 2 3\n", "ERROR line 1: expected: touch up ID"},
        {"walkto /Crate\n", "ERROR line 1: expected: walkto REF|X Z [within DISTANCE] timeout SECONDS"},
        {"walkto /Crate near 2 timeout 5\n",
         "ERROR line 1: expected: walkto REF|X Z [within DISTANCE] timeout SECONDS"},
        {"walkto 4 timeout 5\n", "ERROR line 1: not a reference: \"4\""},
        {"walkto 4 5 6 timeout 5\n",
         "ERROR line 1: expected: walkto REF|X Z [within DISTANCE] timeout SECONDS"},
        {"walkto 4 nan timeout 5\n",
         "ERROR line 1: expected: walkto REF|X Z [within DISTANCE] timeout SECONDS"},
        {"walkto (1,2) timeout 5\n", "ERROR line 1: not a reference: \"(1,2)\""},
    };
    expectOutputs(cases, 2);
}
