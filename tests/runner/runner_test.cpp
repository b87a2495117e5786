// The automation runner on small inline scenes: every command, every kind of failure, malformed
// scripts, and the reference forms.
#include "platform/log/log.hpp"
#include "platform/runner/runner.hpp"
#include "platform/store/settings_store.hpp"
#include "tests/runner/script_fixture.hpp"
#include "tests/scene/test_types.hpp"

#include <gtest/gtest.h>
#include <sstream>

using namespace ape;
using scenetest::AllKinds;
using scenetest::Probe;

namespace runnertest {

// Gives scripts something to measure: frames tells how many updates a command ran, and downs
// whether a key press arrived exactly once.
class KeyWatcher : public Behaviour {
    APE_TYPE(KeyWatcher)
  public:
    int downs = 0;
    int frames = 0;
    void onUpdate() override {
        ++frames;
        // True only in the frame the key goes down, so a key held over several frames still counts
        // once.
        if (input().getKeyDown("Space")) ++downs;
    }
};
// Scripts read these fields by name, as in KeyWatcher.frames, so renaming one here breaks the
// script texts below without a compile error.
APE_REGISTER(KeyWatcher, t) {
    t.field("downs", &KeyWatcher::downs);
    t.field("frames", &KeyWatcher::frames);
}

// Lets a script write a log line itself, so that expect log and expect nolog can be tested without
// relying on what other code happens to log.
class Logger : public Behaviour {
    APE_TYPE(Logger)
  public:
    void Write(std::string s) { log(s); }
};
APE_REGISTER(Logger, t) {
    t.method("Write", &Logger::Write);
}

} // namespace runnertest

namespace {

// The values are chosen for the tests below. Panel is inactive so that lookups by path and by name
// differ, Canvas stands at x = 7 to give a known distance, Locked is a button that can't be
// clicked, and the caption holds colour tags that a text check has to ignore.
const char* kScene = R"({"objects": [
  {"name": "Hub", "behaviours": [
     {"type": "Probe", "fields": {"label": "hub"}},
     {"type": "AllKinds", "fields": {"count": 3, "speed": 1.5, "title": "hello", "mood": "Angry", "offset": [1, 2, 3],
        "numbers": [1, 2, 3], "target": "/Panel", "targets": ["/Panel", "/Canvas/Play"],
        "entry": {"label": "first", "amount": 2}}},
     {"type": "KeyWatcher"}, {"type": "Logger"}]},
  {"name": "Panel", "active": false, "behaviours": [{"type": "Probe", "fields": {"label": "panel"}}]},
  {"name": "Walker", "tag": "Player", "position": [0, 0, 0]},
  {"name": "Canvas", "position": [7, 0, 0], "behaviours": [{"type": "Canvas"}], "children": [
     {"name": "Play", "behaviours": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button", "fields": {
        "onClick": [{"target": "/Hub", "method": "Hit"}],
        "onPointerDown": [{"target": "/Hub", "method": "Say", "stringArg": "down"}],
        "onPointerUp": [{"target": "/Hub", "method": "Say", "stringArg": "up"}]}}],
      "children": [{"name": "Caption", "behaviours": [{"type": "RectTransform"}, {"type": "Text", "fields": {"text": "Play <color=red>now</color>"}}]}]},
     {"name": "Locked", "behaviours": [{"type": "RectTransform"}, {"type": "Button", "fields": {"interactable": false}}]},
     {"name": "Label", "behaviours": [{"type": "RectTransform"}, {"type": "Text", "fields": {"text": "Score: 5"}}]}]}]})";

// The world is built once for each test and shared by its run calls, so what one script changes is
// there for the next script and for the checks in C++.
class RunnerTest : public runnertest::ScriptFixture {
  protected:
    void SetUp() override { build(kScene); }
    Probe* hub() { return world.findPath("/Hub")->get<Probe>(); }
};

} // namespace

// The first script leaves Shift, the axis and Jump set when it ends, and the checks read them
// afterwards. Input given by a script therefore lasts until a script releases it, which the second
// run does.
TEST_F(RunnerTest, InputCommandsReachTheInputModel) {
    ASSERT_EQ(run("key tap Space\n"
                  "frames 2\n"
                  "expect value KeyWatcher.downs = 1\n"
                  "key down Shift\n"
                  "axis Horizontal -0.5\n"
                  "button Jump down\n"
                  "frames 1\n"),
              0)
        << out.str();
    EXPECT_TRUE(world.input().getKey("Shift"));
    EXPECT_FLOAT_EQ(world.input().getAxis("Horizontal"), -0.5f);
    EXPECT_TRUE(world.input().getButton("Jump"));
    ASSERT_EQ(run("key up Shift\nbutton Jump up\nframes 1\n"), 0) << out.str();
    EXPECT_FALSE(world.input().getKey("Shift"));
    EXPECT_FALSE(world.input().getButton("Jump"));
}

TEST_F(RunnerTest, TimeCommandsRunFramesAtTheFixedFrameTime) {
    ASSERT_EQ(
        run("frames 3\nexpect value KeyWatcher.frames = 3\nwait 0.5\ntimescale 0.5\nexpect timescale 0.5\n"),
        0)
        << out.str();
    // Three frames at 1/60 s plus half a second make 0.55 s. The time scale changes only after the
    // wait, and unscaled time would ignore it anyway.
    EXPECT_NEAR(world.time().unscaledTime, 3 / 60.0 + 0.5, 1e-4);
    // Half a second is 30 frames at the fixed rate, and 3 + 30 = 33. Setting or checking the time
    // scale runs no frame.
    EXPECT_EQ(world.time().frameCount, 33u);
    // waitfor runs frames only until its expectation holds.
    ASSERT_EQ(run("waitfor value KeyWatcher.frames >= 40 timeout 1\nexpect value KeyWatcher.frames = 40\n"),
              0)
        << out.str();
}

// A press followed by a release raises only the down and up events here: the count is 1 after the
// later click, so the pair did not count as a click. The text check on Play finds the caption in
// its child and compares it without the colour tags.
TEST_F(RunnerTest, UiCommandsClickPressAndRelease) {
    ASSERT_EQ(run("press /Canvas/Play\nexpect value Probe.lastText = \"down\"\nrelease /Canvas/Play\n"
                  "expect value Probe.lastText = \"up\"\nclick /Canvas/Play\nexpect value Probe.hits = 1\n"
                  "expect text /Canvas/Play \"Play now\"\nexpect text /Canvas/Label \"Score: 5\"\n"),
              0)
        << out.str();
    EXPECT_EQ(hub()->hits, 1);
}

// The commands name their target in three ways: by type, by path, and by path with a type after
// ">". Later calls overwrite what earlier ones stored, so the checks see only the last value.
TEST_F(RunnerTest, CallAndSetGoThroughTheRegistry) {
    ASSERT_EQ(run("call Probe Count 5\n"
                  "call /Hub Say \"hi there\"\n"
                  "call /Hub>Probe Two 3 \"x\"\n"
                  "call Probe GameOver\n"
                  "call Probe GameOver \"time up\"\n"
                  "call Probe Aim (1,2,3)\n"
                  "call Probe Pick /Walker\n"
                  "set AllKinds.count 9\n"
                  "set AllKinds.mood Asleep\n"
                  "set AllKinds.offset (4,5,6)\n"
                  "set AllKinds.numbers [4,5]\n"
                  "set AllKinds.numbers[1] 7\n"
                  "set AllKinds.entry.label \"second\"\n"
                  "set AllKinds.target /Canvas/Play\n"
                  "set /Hub.title \"bye\"\n"),
              0)
        << out.str();
    auto* k = world.findPath("/Hub")->get<AllKinds>();
    // Count stored 5 first, then Two replaced it with 3, and likewise its "x" replaced "hi there".
    // The journal is used for calls whose stored values have been overwritten.
    EXPECT_EQ(hub()->lastInt, 3);
    EXPECT_EQ(hub()->lastText, "x");
    EXPECT_EQ(hub()->lastVec, Vec3(1, 2, 3));
    EXPECT_EQ(hub()->lastObject, world.findPath("/Walker"));
    auto& j = scenetest::journal();
    EXPECT_NE(std::find(j.begin(), j.end(), "hub.Say(hi there)"), j.end());
    // GameOver exists with and without a text argument, and the number of arguments in the script
    // picks the overload. Both journal lines are needed to show that neither call went to the
    // wrong one.
    EXPECT_NE(std::find(j.begin(), j.end(), "hub.GameOver(time up)"), j.end());
    EXPECT_NE(std::find(j.begin(), j.end(), "hub.GameOver()"), j.end());
    EXPECT_EQ(k->count, 9);
    EXPECT_EQ(k->mood, scenetest::Mood::Asleep);
    EXPECT_EQ(k->offset, Vec3(4, 5, 6));
    // The whole list was set to [4,5] and then index 1 to 7, which gives 4 and 7. Setting one
    // element must leave the others alone.
    EXPECT_EQ(k->numbers, (std::vector<int>{4, 7}));
    EXPECT_EQ(k->entry.label, "second");
    // Only the label inside entry was set, so the amount from the scene has to survive.
    EXPECT_EQ(k->entry.amount, 2);
    EXPECT_EQ(k->target.get(), world.findPath("/Canvas/Play"));
    EXPECT_EQ(k->title, "bye");
}

TEST_F(RunnerTest, ExpectationsAndReferenceForms) {
    // Decimals compare with a tolerance: 1.5004 passes for 1.5. An enum matches by its name or its
    // number, so Angry and 1 are the same. A field that holds an object can stand in for a
    // reference, even when that object is inactive, as the Panel is.
    ASSERT_EQ(run("expect value AllKinds.count > 2\n"
                  "expect value AllKinds.count <= 3\n"
                  "expect value AllKinds.count != 4\n"
                  "expect value AllKinds.speed = 1.5004\n"
                  "expect value AllKinds.mood = Angry\n"
                  "expect value AllKinds.mood = 1\n"
                  "expect value AllKinds.offset = (1,2,3)\n"
                  "expect value AllKinds.numbers = [1,2,3]\n"
                  "expect value AllKinds.numbers[2] = 3\n"
                  "expect value AllKinds.entry.amount = 2\n"
                  "expect value AllKinds.target = /Panel\n"
                  "expect value AllKinds.title != \"bye\"\n"
                  "expect active AllKinds.target false\n"
                  "expect active AllKinds.targets[1] true\n"
                  "expect value AllKinds.targets[1]>Button.interactable = true\n"
                  "expect value AllKinds.target>Probe.label = \"panel\"\n"
                  "expect exists name:Walker\n"
                  "expect exists tag:Player\n"
                  "expect missing name:Panel\n" // name: and tag: find active objects only
                  "expect exists /Panel\n"
                  "expect missing /Nope\n"
                  "expect scene Test\n"),
              0)
        << out.str();
}

TEST_F(RunnerTest, PlacesMarksStoreLogAndDump) {
    // Empties the store first, so that keys left by anything earlier can't decide the checks for
    // absent ones.
    world.store().deleteAll();
    // The mark is at the origin and the walker moves to (3, 10, 4). The distance is 5, from 3 and
    // 4 alone, so height doesn't count. Placing it at the Canvas then gives 7, measured straight
    // from the same mark and not added to the first move.
    ASSERT_EQ(run("mark tag:Player\n"
                  "move tag:Player 3 10 4\n"
                  "expect travelled tag:Player 5 0.01\n"
                  "place name:Walker at /Canvas\n"
                  "expect travelled name:Walker 7 0.01\n"
                  "store int Coins 500\n"
                  "store string Scene \"CutScene\"\n"
                  "expect store int Coins 500\n"
                  "expect store string Scene \"CutScene\"\n"
                  "store delete Coins\n"
                  "expect store absent Coins\n"
                  "call Logger Write \"Proceed to level : 3\"\n"
                  "expect log \"level : 3\"\n"
                  "expect nolog \"level : 3\"\n" // the previous expect log consumed it
                  "store clear\n"
                  "expect store absent Scene\n"
                  "dump /Hub\n"),
              0)
        << out.str();
    EXPECT_NE(out.str().find("/Hub tag=Untagged"), std::string::npos);
    EXPECT_NE(out.str().find("count = 3"), std::string::npos);
    int placed = 0;
    // This hook takes over what the place command does. It is shared by all runners and captures a
    // local by reference, so it must not outlive this test.
    ScriptRunner::defaults().place = [&](GameObject&, Vec3) { ++placed; };
    // A check that stops the test here would skip the reset on the next line and leave the hook
    // pointing at a dead local, so this one lets the test go on.
    EXPECT_EQ(run("place name:Walker at /Hub\n"), 0);
    ScriptRunner::defaults().place = nullptr;
    EXPECT_EQ(placed, 1);
}

// The new scene is checked after two frames, not straight after load. The path needs quotes
// because the object's name contains a space.
TEST_F(RunnerTest, LoadSwitchesToAnIndexedScene) {
    ASSERT_EQ(
        run("load InAppPurchase\nframes 2\nexpect scene InAppPurchase\nexpect exists \"/Main Camera\"\n"), 0)
        << out.str();
}

// These scripts are well formed and fail only when they run, so the result is 1, not 2. The parser
// doesn't know field types, which is why a text for an int field belongs here. A waitfor that runs
// out reports what it last found along with the time it waited.
TEST_F(RunnerTest, EachKindOfFailureSaysWhatWasFound) {
    const runnertest::OutputCase cases[] = {
        {"frames 1\nexpect value AllKinds.count = 4\n",
         "FAIL line 2: expect value AllKinds.count = 4: found 3"},
        {"expect value AllKinds.speed < 1\n", "FAIL line 1: expect value AllKinds.speed < 1: found 1.5"},
        {"expect value AllKinds.numbers = [1,2]\n",
         "FAIL line 1: expect value AllKinds.numbers = [1,2]: found [1,2,3]"},
        {"expect value AllKinds.nothing = 1\n",
         "FAIL line 1: expect value AllKinds.nothing = 1: AllKinds has no field nothing"},
        {"expect active /Panel true\n", "FAIL line 1: expect active /Panel true: it is inactive"},
        {"expect text /Canvas/Label \"Score: 6\"\n",
         "FAIL line 1: expect text /Canvas/Label \"Score: 6\": the text is \"Score: 5\""},
        {"expect log \"never\"\n", "FAIL line 1: expect log \"never\": no log line"},
        {"call Logger Write \"boom\"\nexpect nolog \"boom\"\n",
         "FAIL line 2: expect nolog \"boom\": a log line contains it"},
        {"expect store int Missing 1\n", "FAIL line 1: expect store int Missing 1: the key is absent"},
        {"expect scene MainScene\n", "FAIL line 1: expect scene MainScene: the scene is \"Test\""},
        {"expect timescale 0\n", "FAIL line 1: expect timescale 0: the time scale is 1"},
        {"expect exists /Hub/Nope\n", "FAIL line 1: expect exists /Hub/Nope: no object at /Hub/Nope"},
        {"expect missing /Hub\n", "FAIL line 1: expect missing /Hub: it exists: /Hub"},
        {"expect travelled /Walker 1 0.1\n",
         "FAIL line 1: expect travelled /Walker 1 0.1: it was never marked"},
        {"waitfor active /Panel true timeout 0.5\n",
         "FAIL line 1: waitfor active /Panel true timeout 0.5: it is inactive (after waiting 0.5 s)"},
        {"click /Panel\n", "FAIL line 1: click /Panel: /Panel is inactive"},
        {"click /Walker\n", "FAIL line 1: click /Walker: /Walker is not a button"},
        {"click /Canvas/Locked\n", "FAIL line 1: click /Canvas/Locked: /Canvas/Locked is not interactable"},
        {"call Probe Fly\n", "FAIL line 1: call Probe Fly: Probe has no method Fly taking 0 argument(s)"},
        {"call Probe Count \"x\"\n",
         "FAIL line 1: call Probe Count \"x\": Probe has no method Count taking 1 argument(s)"},
        {"set AllKinds.count \"many\"\n", "FAIL line 1: set AllKinds.count \"many\": \"many\" is not a int"},
        {"set AllKinds.numbers[5] 1\n",
         "FAIL line 1: set AllKinds.numbers[5] 1: index 5 is beyond the list's 3 elements"},
        {"move /Nope 1 2 3\n", "FAIL line 1: move /Nope 1 2 3: no object at /Nope"},
        {"expect exists Nonexistent\n",
         "FAIL line 1: expect exists Nonexistent: no behaviour type named Nonexistent"},
        {"load Nowhere\n", "FAIL line 1: load Nowhere: Scene 'Nowhere' couldn't be loaded"},
        {"screenshot shot.png\n",
         "FAIL line 1: screenshot shot.png: screenshots need a renderer; this is a headless run"},
    };
    expectOutputs(cases, 1);
    // The script stops at its first failure.
    int before = hub()->hits;
    EXPECT_EQ(run("expect scene Nope\ncall Probe Hit\n"), 1);
    EXPECT_EQ(hub()->hits, before);
}

TEST_F(RunnerTest, MalformedScriptsExitTwoWithTheLineAndRunNothing) {
    const runnertest::OutputCase cases[] = {
        {"frames 1\n\n  # a comment\njump 3\n", "ERROR line 4: unknown command \"jump\""},
        {"frames many\n", "ERROR line 1: not a frame count: \"many\""},
        {"wait\n", "ERROR line 1: expected: wait SECONDS"},
        {"waitfor scene MainMenu 5\n", "ERROR line 1: expected: waitfor EXPECTATION timeout SECONDS"},
        {"expect text /A \"open\n", "ERROR line 1: unterminated string"},
        {"expect value AllKinds.count ~ 3\n", "ERROR line 1: unknown comparison \"~\""},
        {"expect colour /A red\n", "ERROR line 1: unknown expectation \"colour\""},
        {"expect active /A maybe\n", "ERROR line 1: expected true or false, found \"maybe\""},
        {"expect log never\n", "ERROR line 1: the text must be in double quotes"},
        {"set AllKinds 3\n", "ERROR line 1: expected REF.FIELD, found \"AllKinds\""},
        {"key press Space\n", "ERROR line 1: expected down, up or tap, found \"press\""},
        {"move /A 1 2\n", "ERROR line 1: expected: move REF X Y Z"},
        {"place /A on /B\n", "ERROR line 1: expected: place REF at REF2"},
        {"store int Coins lots\n", "ERROR line 1: not an int: \"lots\""},
        {"click (1,2)\n", "ERROR line 1: not a reference: \"(1,2)\""},
        {"call Probe Count (1,2\n", "ERROR line 1: unbalanced brackets in \"(1,2\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.script), 2) << c.script;
        // Looks for the text at position 0 only, so the output has to begin with it but may go on.
        EXPECT_EQ(out.str().rfind(c.line, 0), 0u) << "wanted: " << c.line << "\ngot:    " << out.str();
        // check gives the same message without the leading "ERROR ", so those six characters are
        // cut off before comparing.
        EXPECT_EQ(ScriptRunner::check(c.script).rfind(std::string(c.line).substr(6), 0), 0u) << c.script;
    }
    // The first line is valid and would raise the count if lines ran as they were read. The bad
    // second line has to stop the script before that.
    EXPECT_EQ(run("call Probe Hit\nbogus\n"), 2);
    EXPECT_EQ(hub()->hits, 0); // nothing ran
}
