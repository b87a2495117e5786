// UI: layout, pointer routing, button bindings from scene files, rich text and the GUI draw list.
#include "platform/log/log.hpp"
#include "platform/ui/gui.hpp"
#include "platform/ui/ui.hpp"
#include "platform/ui/ui_events.hpp"
#include "tests/scene/build_scene.hpp"
#include "tests/scene/test_types.hpp"

#include <gtest/gtest.h>

using namespace ape;
using scenetest::Probe;

namespace {

// A full-screen canvas with elements as JSON children.
std::string canvas(const std::string& children, int order = 0, const std::string& name = "Canvas") {
    // The children text is spliced in as it is, so it has to be a comma-separated list of JSON
    // objects without brackets of its own. The name becomes the first part of paths such as
    // "/Canvas/Panel".
    return R"({"name": ")" + name + R"(", "behaviours": [{"type": "Canvas", "fields": {"sortOrder": )" +
           std::to_string(order) + R"(}}], "children": [)" + children + "]}";
}

// A centred element of this size at this offset, with a button that calls target.Count(value).
std::string button(const std::string& name, int x, int y, int w, int h, int value, bool active = true,
                   bool interactable = true) {
    // "active" belongs to the object while "interactable" is a field of its Button, so a case can
    // switch off either one alone. The binding addresses its target by absolute path, so the scene
    // also needs the object from target().
    return R"({"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") +
           R"(, "behaviours": [
        {"type": "RectTransform", "fields": {"anchoredPosition": [)" +
           std::to_string(x) + "," + std::to_string(y) + R"(, 0], "sizeDelta": [)" + std::to_string(w) + "," +
           std::to_string(h) + R"(, 0]}},
        {"type": "Image"},
        {"type": "Button", "fields": {"interactable": )" +
           (interactable ? "true" : "false") +
           R"(, "onClick": [{"target": "/Target", "method": "Count", "intArg": )" + std::to_string(value) +
           R"(}]}}]})";
}

// Receives the bound calls. It has to be a root object, since the bindings address it as
// "/Target".
std::string target() {
    return R"({"name": "Target", "behaviours": [{"type": "Probe"}]})";
}

} // namespace

TEST(UiLayout, RectanglesFollowAnchorsPivotAndScale) {
    World world;
    // The panel's anchors span the canvas, so sizeDelta is added to the canvas size: 1280 - 40 =
    // 1240 and 720 - 40 = 680. The default pivot splits the 40 evenly, which puts the origin at
    // 20, 20.
    scenetest::buildScene(world, R"({"objects": [)" + canvas(R"(
      {"name": "Panel", "behaviours": [{"type": "RectTransform", "fields": {
          "anchorMin": [0, 0, 0], "anchorMax": [1, 1, 0], "sizeDelta": [-40, -40, 0]}}],
       "children": [{"name": "Corner", "behaviours": [{"type": "RectTransform", "fields": {
          "anchorMin": [1, 0, 0], "anchorMax": [1, 0, 0], "pivot": [1, 0, 0], "anchoredPosition": [-10, 10, 0],
          "sizeDelta": [100, 50, 0]}}]}]}
    )") + "]}");
    auto* panel = world.findPath("/Canvas/Panel")->get<RectTransform>();
    // Both anchors of the corner sit on the panel's edge at x 1260. The offset of -10 puts the
    // pivot at 1250, and pivot x 1 makes that the right edge, so the rectangle starts at 1250 -
    // 100 = 1150. In y it is 20 + 10 = 30.
    auto* corner = world.findPath("/Canvas/Panel/Corner")->get<RectTransform>();
    EXPECT_EQ(panel->screenRect({1280, 720}), (Rect{20, 20, 1240, 680}));
    // The top-right corner of the panel, 10 in from each side.
    EXPECT_EQ(corner->screenRect({1280, 720}), (Rect{1150, 30, 100, 50}));
    // At twice the reference resolution everything doubles.
    EXPECT_EQ(corner->screenRect({2560, 1440}), (Rect{2300, 60, 200, 100}));
    // A pinned marker's pivot lands on the screen point asked for.
    corner->setScreenPosition({640, 360}, {1280, 720});
    // The pivot is 1, 0, so the point asked for is met by the right edge and by y itself, not by
    // the centre.
    Rect r = corner->screenRect({1280, 720});
    EXPECT_FLOAT_EQ(r.x + r.width, 640);
    EXPECT_FLOAT_EQ(r.y, 360);
}

// One routing scene and its outcome. The scene text is a list of root objects, placed after the
// target in the object array.
struct RouteCase {
    const char* what;
    std::string scene;
    int expectCount; // the Count the click delivers, 0 for none
};

TEST(UiRouting, TopmostActiveInteractableTakesThePointer) {
    // Low and High share one rectangle, so order, activity and interactable alone decide. An
    // inactive button lets the press through to Low, but a visible element that cannot react still
    // stops it, hence 0 and not 1 in the blocking cases. Front comes first in the hierarchy and
    // would lose to Back without its sort order of 5.
    const RouteCase cases[] = {
        {"later sibling is on top",
         canvas(button("Low", 0, 0, 200, 100, 1) + "," + button("High", 0, 0, 200, 100, 2)), 2},
        {"inactive gets nothing",
         canvas(button("Low", 0, 0, 200, 100, 1) + "," + button("High", 0, 0, 200, 100, 2, false)), 1},
        {"a non-interactable button on top blocks",
         canvas(button("Low", 0, 0, 200, 100, 1) + "," + button("High", 0, 0, 200, 100, 2, true, false)), 0},
        {"a panel image on top blocks",
         canvas(
             button("Low", 0, 0, 200, 100, 1) +
             R"(, {"name": "Panel", "behaviours": [{"type": "RectTransform", "fields": {"sizeDelta": [400, 400, 0]}}, {"type": "Image"}]})"),
         0},
        {"a higher sort order wins over hierarchy order",
         canvas(button("Front", 0, 0, 200, 100, 3), 5, "Front") + "," +
             canvas(button("Back", 0, 0, 200, 100, 4), 0, "Back"),
         3},
        {"outside every element", canvas(button("Off", 400, 0, 100, 100, 1)), 0},
    };
    for (const auto& c : cases) {
        // A new world per case keeps one case's count out of the next, which matters where 0 is
        // expected.
        World world;
        scenetest::buildScene(world, R"({"objects": [)" + target() + "," + c.scene + "]}");
        auto& ui = UiEventSystem::of(world);
        // This is the centre of a 1280 by 720 view, where the buttons with offset 0 lie. The
        // button named Off covers x 990 to 1090 there and is missed.
        ui.pointerDown(world, {640, 360});
        ui.pointerUp(world, {640, 360});
        auto* p = world.findPath("/Target")->get<Probe>();
        // Buttons within a case carry different non-zero values, so lastInt also tells which one
        // was clicked.
        EXPECT_EQ(p->lastInt, c.expectCount) << c.what;
    }
}

TEST(UiRouting, ClickNeedsTheReleaseOverThePressedButtonAndHoldButtonsGetDownAndUp) {
    World world;
    // In a 1280 by 720 view Hold covers x 540 to 740 and y 310 to 410. Hit is bound ahead of
    // SetActive, so it is delivered while the target is still active.
    scenetest::buildScene(world, R"({"objects": [)" + target() + "," + canvas(R"(
      {"name": "Hold", "behaviours": [{"type": "RectTransform", "fields": {"sizeDelta": [200, 100, 0]}}, {"type": "Image"},
        {"type": "Button", "fields": {
          "onPointerDown": [{"target": "/Target", "method": "Say", "stringArg": "down"}],
          "onPointerUp": [{"target": "/Target", "method": "Say", "stringArg": "up"}],
          "onClick": [{"target": "/Target", "method": "Hit"}, {"target": "/Target", "method": "SetActive", "boolArg": false}]}}]}
    )") + "]}");
    auto& ui = UiEventSystem::of(world);
    auto* p = world.findPath("/Target")->get<Probe>();
    ui.pointerDown(world, {640, 360});
    EXPECT_EQ(p->lastText, "down");
    EXPECT_TRUE(world.findPath("/Canvas/Hold")->get<Button>()->pressed());
    ui.pointerUp(world, {10, 10}); // released away from it: no click
    // The pressed button hears of the release wherever it happens, so something held down with it
    // can end. Only the click depends on the position.
    EXPECT_EQ(p->lastText, "up");
    EXPECT_EQ(p->hits, 0);
    ui.pointerDown(world, {640, 360});
    // The pointer may move between press and release, as long as it ends over the same button.
    ui.pointerUp(world, {650, 370});
    EXPECT_EQ(p->hits, 1);
    EXPECT_FALSE(world.findPath("/Target")->activeSelf()); // SetActive works on the object itself

    // The mouse through the input model does the same.
    world.findPath("/Target")->setActive(true);
    // The previous click left the target inactive, so it had to be switched on again before this
    // second round.
    world.input().setMousePosition({640, 360});
    world.input().setMouseButton(0, true);
    // One frame takes in the press and the next the release, so the click is complete only after
    // the second.
    world.frame();
    world.input().setMouseButton(0, false);
    world.frame();
    EXPECT_EQ(p->hits, 2);
}

TEST(UiBindings, ArgumentsFollowTheMethodsParameterAndOverloadsAreToldApart) {
    World world;
    // Scale reads floatArg because its parameter is a float. GameOver has two overloads: without
    // argType the one with no parameter is called, with "String" the one that takes the text. The
    // last two entries lack a method and a target.
    scenetest::buildScene(world, R"({"objects": [)" + target() + "," + canvas(R"(
      {"name": "B", "behaviours": [{"type": "RectTransform"}, {"type": "Button", "fields": {"onClick": [
          {"target": "/Target", "method": "Scale", "floatArg": 1.5},
          {"target": "/Target", "method": "GameOver"},
          {"target": "/Target", "method": "GameOver", "argType": "String", "stringArg": "time"},
          {"target": "/Target", "method": "Missing"},
          {"method": "Hit"}]}}]}
    )") + "]}");
    // Capturing starts after the scene is built, so the expected lines come from the click and not
    // from loading.
    LogCapture log;
    // The journal is not part of this world, so older entries are dropped before the click.
    scenetest::journal().clear();
    world.findPath("/Canvas/B")->get<Button>()->click();
    auto* p = world.findPath("/Target")->get<Probe>();
    EXPECT_FLOAT_EQ(p->lastFloat, 1.5f);
    auto& j = scenetest::journal();
    // Searching the journal leaves the order and other entries open; both overloads just have to
    // appear.
    EXPECT_NE(std::find(j.begin(), j.end(), "p.GameOver()"), j.end());
    EXPECT_NE(std::find(j.begin(), j.end(), "p.GameOver(time)"), j.end());
    // Broken bindings log a line each and the others still run.
    EXPECT_TRUE(log.contains("no method Missing"));
    EXPECT_TRUE(log.contains("Button binding for \"Hit\" has no target object"));
}

TEST(UiText, RichTextColourTagsBecomeRuns) {
    Colour base{0, 0, 0, 1};
    auto runs = parseRichText("Quest <color=red>failed</color> at <b><color=#00ff00>10</color></b>s", base);
    // The tests below index into the runs, so a wrong count has to stop here. Adjacent tags such
    // as <b><color> add no empty run between them.
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0], (TextRun{"Quest ", base}));
    EXPECT_EQ(runs[1], (TextRun{"failed", Colour{1, 0, 0, 1}}));
    EXPECT_EQ(runs[2].text, " at ");
    // The colour comes from the inner tag and the bold flag from the outer one. After both close,
    // the last run is back to the base style.
    EXPECT_EQ(runs[3], (TextRun{"10", Colour{0, 1, 0, 1}, true}));
    EXPECT_EQ(runs[4], (TextRun{"s", base}));
    // Unbalanced and unknown tags are shown as written.
    EXPECT_EQ(stripRichText("a <color=red>b"), "a <color=red>b");
    // The closing tag has no opening partner and blink is no known tag, so both stay in the text.
    EXPECT_EQ(stripRichText("x</b> <blink>y</blink>"), "x</b> <blink>y</blink>");
    EXPECT_EQ(stripRichText("<color=\"blue\">sky</color>"), "sky");
}

namespace {
class Hud : public Behaviour {
    APE_TYPE(Hud)
  public:
    // Called by the world during a frame. The order of the calls is the order of the recorded
    // commands.
    void onGui() override {
        auto& gui = Gui::of(world());
        gui.texture({20, 20, 200, 16}, Colour{1, 0, 0, 1});
        gui.label({20, 40, 200, 20}, "75/100");
    }
};
// There are no fields or methods to register, as the test adds the behaviour from code; the cast
// only keeps the unused parameter quiet.
APE_REGISTER(Hud, t) {
    (void)t;
}
} // namespace

TEST(UiGui, EachFrameRecordsTheDrawListOfActiveBehaviours) {
    World world;
    Gui::of(world); // the app creates it at start-up
    auto& o = world.createObject("Hud");
    o.add<Hud>();
    world.frame();
    auto cmds = Gui::of(world).commands();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].type, GuiCommand::Type::Texture);
    EXPECT_EQ(cmds[0].rect, (Rect{20, 20, 200, 16}));
    EXPECT_EQ(cmds[1].text, "75/100");
    // Hud passes no owner when it draws, so the link from command to behaviour is filled in by the
    // GUI.
    EXPECT_EQ(cmds[1].owner, o.get<Hud>());
    o.setActive(false);
    world.frame();
    // The list holds one frame's commands: the two from the frame before must not linger.
    EXPECT_TRUE(Gui::of(world).commands().empty());
}

namespace {
// Tears the pressed button down at once, as a synchronous scene load does.
class Demolisher : public Behaviour {
    APE_TYPE(Demolisher)
  public:
    // Takes effect before it returns, so the button is gone while its own click() is still on the
    // call stack.
    void Demolish() { world().destroyNow(world().findPath("/Canvas")); }
};
} // namespace
APE_REGISTER(Demolisher, t) {
    // The name is what the scene's "method" entry is matched against.
    t.method("Demolish", &Demolisher::Demolish);
}

TEST(UiBindings, ABindingThatDestroysItsButtonEndsTheClickSafely) {
    World world;
    // Wrecker stands outside the canvas, so the behaviour that is running survives its own call.
    scenetest::buildScene(world,
                          R"({"objects": [{"name": "Wrecker", "behaviours": [{"type": "Demolisher"}]},)" +
                              canvas(R"({"name": "B", "behaviours": [{"type": "RectTransform"},
          {"type": "Button", "fields": {"onClick": [{"target": "/Wrecker", "method": "Demolish"}]}}]})") +
                              "]}");
    Button* b = world.findPath("/Canvas/B")->get<Button>();
    int listened = 0;
    b->addClickListener([&] { ++listened; });
    b->click(); // the sanitizers see any read of the freed button
    EXPECT_EQ(world.findPath("/Canvas"), nullptr);
    // Listeners come after the bindings and are dropped with the button. From here b dangles,
    // which is why the check above goes by path.
    EXPECT_EQ(listened, 0);
}
