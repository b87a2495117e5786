// The windowed front end under Xvfb: what reaches the screen, checked by pixels. Scenes are built
// in code so that each test knows exactly what must show where.
#include "platform/anim/animator.hpp"
#include "platform/audio/audio.hpp"
#include "platform/camera/camera.hpp"
#include "platform/frontend/frontend.hpp"
#include "platform/render/components.hpp"
#include "platform/render/models.hpp"
#include "platform/touch/touch.hpp"
#include "platform/ui/ui.hpp"
#include "tests/support/temp_dir.hpp"

#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

using namespace ape;
namespace fs = std::filesystem;

namespace {

// Channels run from 0 to 1, so the limits in the tests don't depend on byte values.
struct Rgb {
    float r, g, b;
};

// One captured frame: `rgb` holds w * h * 3 bytes with no padding between rows, top row first, so
// y grows downward as on screen.
struct Pixels {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    Rgb at(int x, int y) const {
        // There is no range check: x must lie in 0..w-1 and y in 0..h-1. With w = 1280, pixel (10,
        // 2) starts at byte (2 * 1280 + 10) * 3 = 7710.
        const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
    }
    // Bounding box of the pixels that pass a test; false when there are none.
    template <class F> bool box(F f, int* x0, int* y0, int* x1, int* y1) const {
        *x0 = w, *y0 = h, *x1 = -1, *y1 = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (f(at(x, y))) {
                    *x0 = std::min(*x0, x), *y0 = std::min(*y0, y), *x1 = std::max(*x1, x),
                    *y1 = std::max(*y1, y);
                }
        // `x1` starts at -1, so it stays negative only if no pixel passed. On false the outputs
        // hold that inverted start box and mean nothing; on true all four edges are inclusive.
        return *x1 >= 0;
    }
    // Averages every byte of all three channels with equal weight and scales to 0..1. The sum is a
    // double because a frame's total soon passes what a float can count exactly.
    float meanBrightness() const {
        double s = 0;
        for (unsigned char c : rgb)
            s += c;
        return static_cast<float>(s / static_cast<double>(rgb.size()) / 255.0);
    }
};

// Picks out the {0.9, 0.1, 0.1} boxes and pure red even when shading dims them. White and grey
// fail, because their green and blue rise along with red.
bool reddish(Rgb c) {
    return c.r > 0.5f && c.g < 0.25f && c.b < 0.25f;
}

// Each test gets its own world and window. `world` must stay declared before `fe`: the front end
// is built on it, and members are destroyed in reverse order, so the front end goes first.
class Gl : public ::testing::Test {
  protected:
    World world;
    FrontEnd fe{world};
    // Not owned: it points into the component that SetUp adds to `world`.
    Camera* cam = nullptr;

    void SetUp() override {
        FrontEndConfig cfg;
        cfg.vsync = false;
        cfg.audio = false;
        std::string error;
        // A fatal failure here leaves SetUp at once and gtest skips the test body, so no test runs
        // with `cam` still null.
        ASSERT_TRUE(fe.open(cfg, &error)) << error;
        auto& c = world.createObject("Main Camera");
        c.tag = "MainCamera";
        cam = &c.add<Camera>();
        // Tests that need this flat colour behind everything also switch the camera to
        // orthographic, which leaves out the sky.
        cam->background = {0, 0, 0, 1};
        // A sun shining from behind the camera along +z; no fog.
        world.createObject("Sun").add<Light>();
        auto& rs = world.createObject("Render Settings").add<RenderSettings>();
        // The brightness expected of the centre pixel in the first test is worked out from this
        // ambient level; change them together.
        rs.ambient = {0.2f, 0.2f, 0.2f, 1};
    }
    MeshRenderer& box(Vec3 at, Colour c, Vec3 size = Vec3(1)) {
        auto& o = world.createObject("Box");
        o.transform.setPosition(at);
        auto& m = o.add<MeshRenderer>();
        m.colour = c;
        m.size = size;
        // Without shadows one box can't darken another, so the expected colours depend only on
        // light and material.
        m.castShadows = false;
        return m;
    }
    // Steps the world, draws it and reads the result back, in that order, so changes made just
    // before the call are in the picture. Each call also moves world time on by 1/60 s, animations
    // included.
    Pixels shot() {
        world.frame(1.0f / 60);
        fe.draw();
        Pixels p;
        p.rgb = fe.readPixels(&p.w, &p.h);
        // APE_GL_TEST_SHOTS=DIR keeps every frame a test looked at, to see what it saw.
        if (const char* dir = std::getenv("APE_GL_TEST_SHOTS")) {
            // Static, so the number keeps rising across all tests in the process and a test that
            // takes several shots doesn't overwrite its own files.
            static int n = 0;
            std::string error;
            auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            fe.saveScreenshot(std::string(dir) + "/" + info->name() + "_" + std::to_string(n++) + ".png",
                              &error);
        }
        return p;
    }
};

} // namespace

TEST_F(Gl, OutwardFacesShowLitAndTheWorldIsTheRightWayRound) {
    cam->orthographic = false;
    box({0, 0, 5}, {0.5f, 0.5f, 0.5f, 1});
    box({2, 1.2f, 6}, {0.9f, 0.1f, 0.1f, 1}, Vec3(0.5f)); // to the right and up
    Pixels p = shot();
    ASSERT_GT(p.w, 0);
    int cx = p.w / 2, cy = p.h / 2;
    // The face toward the camera is the near one, lit head-on: 0.5 * (ambient 0.16 + sun 1).
    Rgb centre = p.at(cx, cy);
    EXPECT_NEAR(centre.r, 0.58f, 0.05f);
    float depth = 0;
    // OpenGL counts rows from the bottom while Pixels counts from the top, hence the flip: with h
    // = 720, row 360 becomes 359. This reads the depth left by the last draw, so it must follow
    // shot() directly.
    glReadPixels(cx, p.h - 1 - cy, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    // Projects a point on the camera's axis the way the renderer should: clip space, divide by w,
    // then -1..1 mapped to the 0..1 of the depth buffer.
    auto windowDepth = [&](float z) {
        Vec4 clip =
            cam->projectionMatrix(static_cast<float>(p.w) / p.h) * cam->viewMatrix() * Vec4(0, 0, z, 1);
        return clip.z / clip.w * 0.5f + 0.5f;
    };
    // The unit box at z = 5 has its faces at 4.5 and 5.5. If the winding were reversed, the near
    // face would be dropped and the larger depth of the far one would be read.
    EXPECT_NEAR(depth, windowDepth(4.5f), 2e-4f) << "the far face shows: faces wind the wrong way";
    int x0, y0, x1, y1;
    // The grey box is never reddish, so this box encloses just the red one.
    ASSERT_TRUE(p.box(reddish, &x0, &y0, &x1, &y1));
    EXPECT_GT((x0 + x1) / 2, cx); // +x is to the right on screen
    EXPECT_LT((y0 + y1) / 2, cy); // +y is up
    EXPECT_EQ(fe.scene().stats().instances, 2);
}

TEST_F(Gl, EmissiveMaterialsShineInTheDark) {
    // With sun and ambient both at zero, emission is the only light left to tell the two boxes
    // apart.
    world.findByName("Sun")->get<Light>()->intensity = 0;
    world.findByName("Render Settings")->get<RenderSettings>()->ambient = {0, 0, 0, 1};
    auto& lamp = box({-1, 0, 5}, {1, 0.8f, 0.2f, 1}, Vec3(0.8f));
    lamp.gameObject().add<Material>().emission = 1;
    box({1, 0, 5}, {1, 0.8f, 0.2f, 1}, Vec3(0.8f)); // the same, unlit by anything
    Pixels p = shot();
    // The sample points are given for a window 1280 wide and scaled to the real one: at 1920, k is
    // 1.5 and the columns are 825 and 1095.
    float k = static_cast<float>(p.w) / 1280.0f;
    Rgb lit = p.at(static_cast<int>(640 * k - 90 * k), p.h / 2),
        dark = p.at(static_cast<int>(640 * k + 90 * k), p.h / 2);
    EXPECT_NEAR(lit.r, 1.0f, 0.02f);
    EXPECT_NEAR(lit.g, 0.8f, 0.02f);
    EXPECT_LT(dark.r + dark.g + dark.b, 0.3f);
}

TEST_F(Gl, WorldTextFloatsOverItsObject) {
    cam->background = {0, 0, 0, 1};
    cam->orthographic = true; // no sky behind the text
    auto& hit = world.createObject("Popup");
    hit.transform.setPosition({0, 0, 5});
    // The label has no position of its own, so it must appear where its parent does, in the middle
    // of the window.
    auto& label = world.createObject("Text", &hit).add<Text>(); // a damage pop-up's label, outside any canvas
    label.text = "-25";
    label.colour = {1, 1, 1, 1};
    auto& sign = world.createObject("Sign");
    sign.transform.setPosition({3, 2, 5});
    auto& p = sign.add<PopupText>();
    p.text = "+1";
    // This one lies behind the camera and must yield no label at all, which is why two are
    // expected from three texts.
    world.createObject("Behind").transform.setPosition({0, 0, -5});
    world.findByName("Behind")->add<PopupText>().text = "unseen";
    Pixels px = shot();
    const auto& labels = fe.scene().labels();
    ASSERT_EQ(labels.size(), 2u);
    // The order of the labels isn't assumed; the flags make sure both were found, since the loop
    // would pass silently over a missing one.
    bool damage = false, plus = false;
    for (auto& l : labels) {
        if (l.text == "-25") {
            damage = true;
            EXPECT_NEAR(l.position.x, px.w / 2.0f, 1);
            EXPECT_NEAR(l.position.y, px.h / 2.0f, 1);
        }
        if (l.text == "+1") {
            plus = true;
            EXPECT_GT(l.position.x, px.w / 2.0f);
            EXPECT_LT(l.position.y, px.h / 2.0f);
        }
    }
    EXPECT_TRUE(damage && plus);
    // The label list only says where text should go. Counting bright pixels in a 60 x 30 patch
    // around the centre proves that glyphs were really drawn there.
    long lit = 0;
    for (int y = px.h / 2 - 15; y < px.h / 2 + 15; ++y)
        for (int x = px.w / 2 - 30; x < px.w / 2 + 30; ++x)
            lit += px.at(x, y).r > 0.3f;
    EXPECT_GT(lit, 40);
}

TEST_F(Gl, WhatIsOutsideTheViewIsNotDrawn) {
    // Depths run from -5 to -54, all behind the camera. With the box far to the side that makes
    // the 51 culled.
    for (int i = 0; i < 50; ++i)
        box({static_cast<float>(i % 10), 0, -5.0f - i}, {1, 1, 1, 1}); // behind
    box({0, 0, 5}, {1, 1, 1, 1});
    box({80, 0, 5}, {1, 1, 1, 1}); // far off to the side
    shot();
    EXPECT_EQ(fe.scene().stats().instances, 1);
    EXPECT_EQ(fe.scene().stats().culled, 51);
}

TEST_F(Gl, ASleepingApeLiesDownOnScreen) {
    cam->background = {1, 1, 1, 1};
    cam->orthographic = true; // no sky: everything not white is the ape
    cam->orthographicSize = 1.2f;
    cam->transform().setPosition({0, 0.8f, -4});
    auto& ape = world.createObject("Ape");
    auto& model = ape.add<ModelRenderer>();
    model.model = "ape";
    model.castShadows = false;
    // Seen from behind: lying on its side, it stretches across the screen.
    auto& anim = ape.add<Animator>();
    for (const char* s : {"idle", "sleep"}) {
        AnimatorState st;
        st.name = s;
        anim.states.push_back(st);
    }
    // Called by hand once the states are in the list, because the component was added before it
    // had any of them.
    anim.onEnable();
    // Takes a new shot and measures width over height of everything darker than near-white. The +
    // 1 in the divisor keeps a silhouette one row high from dividing by zero; an empty picture
    // gives 0 and false.
    auto silhouette = [&](float* aspect) {
        Pixels p = shot();
        int x0, y0, x1, y1;
        bool any = p.box([](Rgb c) { return c.r + c.g + c.b < 2.7f; }, &x0, &y0, &x1, &y1);
        *aspect = any ? static_cast<float>(x1 - x0) / static_cast<float>(y1 - y0 + 1) : 0;
        return any;
    };
    float standing = 0, lying = 0;
    ASSERT_TRUE(silhouette(&standing));
    anim.play("sleep");
    // 90 frames are 1.5 seconds of world time.
    for (int i = 0; i < 90; ++i)
        world.frame(1.0f / 60); // it takes a moment to lie down
    ASSERT_TRUE(silhouette(&lying));
    EXPECT_LT(standing, 1.0f);
    EXPECT_GT(lying, 1.2f);
    // The ratio guards against a pose that barely changes: a standing aspect of 0.8 needs more
    // than 1.28 lying down.
    EXPECT_GT(lying, standing * 1.6f);
}

TEST_F(Gl, EveryLibraryModelShows) {
    cam->background = {1, 1, 1, 1};
    cam->orthographic = true;
    world.findByName("Sun")->transform.setEulerAngles({45, 30, 0});
    for (const std::string& name : modelNames()) {
        const Model* m = findModel(name);
        auto& o = world.createObject(name);
        o.add<ModelRenderer>().model = name;
        Vec3 centre = (m->boundsMin + m->boundsMax) * 0.5f, ext = m->boundsMax - m->boundsMin;
        // The view grows with the model's longest side, so small and large models fill a similar
        // share of the picture and one limit serves them all.
        cam->orthographicSize = 0.6f * std::max({ext.x, ext.y, ext.z});
        cam->transform().setEulerAngles({20, -30, 0});
        // Backs away from the centre along the camera's own view direction, so the angles must be
        // set first. For extents (1, 2, 2) the diagonal is 3 and the distance 7, well outside the
        // bounds.
        cam->transform().setPosition(centre - cam->transform().forward() * (2 * glm::length(ext) + 1));
        Pixels p = shot();
        long drawn = 0;
        // Every second pixel both ways is a quarter of the picture, which explains the / 4 in the
        // limit: at 1280 x 720 it is 2304 samples.
        for (int y = 0; y < p.h; y += 2)
            for (int x = 0; x < p.w; x += 2) {
                Rgb c = p.at(x, y);
                drawn += c.r + c.g + c.b < 2.9f;
            }
        EXPECT_GT(drawn, p.w * p.h / 4 / 100) << name << " covers under 1% of its close-up";
        // Removed at once, so the next model is alone in its close-up.
        world.destroyNow(&o);
    }
    // All of them in a row of rows, in view together: nothing is culled or lost.
    cam->orthographic = false;
    cam->background = {0.47f, 0.66f, 0.88f, 1};
    int i = 0;
    std::size_t parts = 0;
    float x = -16, z = 0, rowDepth = 0;
    // Small ones at the front, tall ones behind.
    auto names = modelNames();
    // The camera will look from the front towards +z, and rows are laid out in that direction, so
    // rising height keeps tall models from hiding small ones.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return findModel(a)->boundsMax.y < findModel(b)->boundsMax.y;
    });
    for (const std::string& name : names) {
        const Model* m = findModel(name);
        Vec3 ext = m->boundsMax - m->boundsMin;
        // Starts a new row when the model would pass x = 16: one 3 wide at x = 14 would reach 17,
        // so it moves back to -16, beyond the deepest model of the row before plus a gap of 1.5.
        if (x + ext.x > 16) {
            x = -16;
            z += rowDepth + 1.5f;
            rowDepth = 0;
        }
        auto& o = world.createObject(name);
        // Taking away the minimum puts the model's left and front edges, before turning, at (x,
        // z), wherever its origin lies.
        o.transform.setPosition({x - m->boundsMin.x, 0, z - m->boundsMin.z});
        // `i % 3 - 1` cycles through -1, 0 and 1, giving turns of 155, 180 and 205 degrees.
        o.transform.setEulerAngles({0, 180.0f + 25.0f * static_cast<float>(i++ % 3 - 1), 0});
        o.add<ModelRenderer>().model = name;
        parts += m->parts.size();
        x += ext.x + 1;
        rowDepth = std::max(rowDepth, ext.z);
    }
    auto& ground = box({0, -0.05f, 20}, {0.45f, 0.62f, 0.35f, 1}, Vec3(60, 0.1f, 80));
    (void)ground;
    cam->transform().setPosition({0, 11, -14});
    cam->transform().setEulerAngles({30, 0, 0});
    cam->farClip = 200;
    shot();
    EXPECT_EQ(fe.scene().stats().culled, 0);
    // Every part of a model is drawn as one instance, and the ground box adds the last.
    EXPECT_EQ(static_cast<std::size_t>(fe.scene().stats().instances), parts + 1);
}

TEST_F(Gl, CanvasImagesFillsTextAndButtonLooks) {
    auto& canvas = world.createObject("Canvas");
    canvas.add<Canvas>();
    // Zero anchors and pivot make the rect plain canvas coordinates from the top left corner, so
    // the samples below can be read straight off these numbers.
    auto element = [&](const char* name, Rect r) -> GameObject& {
        auto& o = world.createObject(name, &canvas);
        auto& rt = o.add<RectTransform>();
        rt.anchorMin = rt.anchorMax = Vec3(0.0f);
        rt.pivot = Vec3(0.0f);
        rt.anchoredPosition = Vec3(r.x, r.y, 0);
        rt.sizeDelta = Vec3(r.width, r.height, 0);
        return o;
    };
    auto& bar = element("Bar", {100, 100, 400, 50}).add<Image>();
    bar.colour = {1, 0, 0, 1};
    bar.type = ImageType::Filled;
    // Half of 400 fills x from 100 to 300, so the samples at 150 and 450 fall on either side of
    // the edge.
    bar.setFillAmount(0.5f);
    auto& label = element("Label", {100, 300, 400, 80}).add<Text>();
    label.text = "Mission <color=green>complete</color>";
    label.fontSize = 40;
    label.colour = {1, 1, 1, 1};
    GameObject& ok = element("Ok", {700, 100, 200, 100});
    auto& okImage = ok.add<Image>();
    okImage.colour = {0, 0, 1, 1};
    auto& okButton = ok.add<Button>();
    GameObject& off = element("Off", {700, 300, 200, 100});
    off.add<Image>().colour = {0, 0, 1, 1};
    off.add<Button>().interactable = false;

    Pixels p = shot();
    // The canvas is laid out at 1280 x 720 and scaled to the window.
    float k = static_cast<float>(p.h) / 720.0f;
    // Takes canvas units: in a window 1080 high k is 1.5, and (150, 125) reads pixel (225, 187).
    auto px = [&](float x, float y) { return p.at(static_cast<int>(x * k), static_cast<int>(y * k)); };
    EXPECT_TRUE(reddish(px(150, 125)));
    EXPECT_FALSE(reddish(px(450, 125))); // past the fill
    int x0, y0, x1, y1;
    // White letters fail on red and blue, so only the word inside the colour tag is boxed.
    ASSERT_TRUE(p.box([](Rgb c) { return c.g > 0.4f && c.r < 0.3f && c.b < 0.3f; }, &x0, &y0, &x1, &y1));
    EXPECT_GT(x0, 100 * k); // the green word sits inside the label
    EXPECT_LT(x1, 500 * k);
    Rgb normal = px(800, 150), disabled = px(800, 350);
    EXPECT_GT(normal.b, 0.9f);
    EXPECT_LT(disabled.b, 0.7f); // greyed
    // Both buttons have a pure blue image, so red close to blue shows that the disabled one turned
    // grey and not just a darker blue.
    EXPECT_NEAR(disabled.r, disabled.b, 0.1f);
    okButton.pointerDown();
    Rgb pressed = shot().at(static_cast<int>(800 * k), static_cast<int>(150 * k));
    EXPECT_LT(pressed.b, normal.b - 0.15f);
}

TEST_F(Gl, NightIsDarkerAndLinesAndDecalsShow) {
    cam->transform().setPosition({0, 3, -6});
    cam->transform().setEulerAngles({25, 0, 0});
    auto& ground = box({0, -0.05f, 5}, {0.9f, 0.9f, 0.9f, 1}, Vec3(30, 0.1f, 30));
    (void)ground;
    auto& mark = world.createObject("Mark");
    mark.transform.setPosition({0, 0, 2});
    auto& decal = mark.add<Decal>();
    decal.shape = DecalShape::Round;
    decal.size = {2, 0, 2};
    decal.colour = {0, 0, 0, 1};
    auto& ray = world.createObject("Ray").add<LineRenderer>();
    ray.positions = {{-5, 1, 6}, {5, 1, 6}};
    ray.width = 0.2f;
    ray.startColour = ray.endColour = {1, 0, 0, 1};
    auto& light = world.createObject("Lighting").add<LightingSettings>();
    // Without a blend the switch to night is complete in the very next shot.
    light.blendTime = 0;
    light.day.fog = light.night.fog = false;
    light.apply();

    Pixels day = shot();
    int x0, y0, x1, y1;
    ASSERT_TRUE(day.box(reddish, &x0, &y0, &x1, &y1));
    EXPECT_GT(x1 - x0, day.w / 3); // the line spans the view
    // The line's lowest row is kept here because the next search reuses the same four variables.
    int lineY = y1;
    ASSERT_TRUE(day.box([](Rgb c) { return c.r + c.g + c.b < 0.15f; }, &x0, &y0, &x1, &y1)); // the decal
    EXPECT_GT(y0, lineY);              // nearer, so lower on screen
    EXPECT_GT(x1 - x0, 2 * (y1 - y0)); // a disc on the ground, seen at a slant
    light.Night();
    Pixels night = shot();
    EXPECT_LT(night.meanBrightness(), day.meanBrightness() * 0.6f);
}

TEST_F(Gl, EachCameraDrawsIntoItsViewport) {
    cam->background = {0, 0, 1, 1};
    auto& map = world.createObject("Map camera").add<Camera>();
    map.depth = 5;
    map.orthographic = true;
    map.background = {0, 1, 0, 1};
    // Covers the right quarter of the width and the top quarter of the height; y counts from the
    // top, as the sample at row 10 shows. At 1280 x 720 that is columns 960 to 1279 and rows 0 to
    // 179.
    map.viewportPosition = {0.75f, 0, 0};
    map.viewportSize = {0.25f, 0.25f, 0};
    Pixels p = shot();
    Rgb corner = p.at(p.w - 10, 10), elsewhere = p.at(10, p.h - 10);
    EXPECT_GT(corner.g, 0.9f);
    EXPECT_LT(corner.b, 0.1f);
    EXPECT_GT(elsewhere.b, 0.5f); // the main view's sky
    EXPECT_EQ(fe.scene().stats().cameras, 2);
}

TEST_F(Gl, TheMinimapShowsTheAreaFromAboveWithItsMarkers) {
    cam->background = {0, 0, 0, 1};
    // Facing away, the main view can't contain the red box, so any reddish pixel must come from
    // the map.
    cam->transform().setPosition({0, 0, -50}); // the main view looks away from everything
    cam->transform().setEulerAngles({0, 180, 0});
    world.findByName("Sun")->transform.setEulerAngles({90, 0, 0}); // overhead, to light the roofs
    auto& player = world.createObject("Player");
    player.transform.setPosition({100, 0, 100});
    // Spans x from 102.5 to 105.5, wholly east of the player at 100, so even its left edge must
    // fall right of the map's centre.
    box({104, 0, 100}, {0.9f, 0.1f, 0.1f, 1}, Vec3(3, 1, 3)); // east of the player
    auto& mapObject = world.createObject("Map");
    auto& map = mapObject.add<Minimap>();
    map.target = Ref<GameObject>(&player);
    map.size = 10;
    auto& marker = world.createObject("Goal");
    marker.transform.setPosition({100, 0, 108}); // north of the player
    auto& m = marker.add<MinimapMarker>();
    m.colour = {0, 1, 0, 1};
    m.iconSize = 16;
    Pixels p = shot();
    const MapView& view = fe.scene().map();
    ASSERT_TRUE(view.visible);
    Rect r = view.rect;
    EXPECT_GT(r.x, p.w / 2); // top right by default
    EXPECT_LT(r.y + r.height, p.h / 2);
    int x0, y0, x1, y1;
    ASSERT_TRUE(p.box(reddish, &x0, &y0, &x1, &y1));
    EXPECT_GT(x0, r.x + r.width / 2); // east is to the right
    EXPECT_NEAR((y0 + y1) / 2.0f, r.y + r.height / 2, 4);
    ASSERT_EQ(view.markers.size(), 1u);
    // The goal shares the player's x, so its marker must sit on the map's vertical middle line.
    EXPECT_NEAR(view.markers[0].position.x, r.x + r.width / 2, 1);
    EXPECT_LT(view.markers[0].position.y, r.y + r.height / 2); // north is up
    Rgb dot =
        p.at(static_cast<int>(view.markers[0].position.x), static_cast<int>(view.markers[0].position.y));
    EXPECT_GT(dot.g, 0.9f);
    EXPECT_LT(dot.r, 0.2f);
}

TEST_F(Gl, ScreenshotsMatchTheBackBuffer) {
    box({0, 0, 5}, {0.9f, 0.1f, 0.1f, 1});
    Pixels p = shot();
    ape::test::TempDir temp;
    fs::path file = temp / "shot.png";
    std::string error;
    // Nothing is drawn between the shot and this call, so both read the same frame, and PNG loses
    // nothing: the bytes can be compared exactly.
    ASSERT_TRUE(fe.saveScreenshot(file.string(), &error)) << error;
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &n, 3);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, p.w);
    EXPECT_EQ(h, p.h);
    EXPECT_TRUE(std::equal(p.rgb.begin(), p.rgb.end(), data));
    stbi_image_free(data);
    EXPECT_FALSE(fe.saveScreenshot("/nonexistent-dir/x.png", &error));
}

TEST_F(Gl, StallsAreClampedAndClosingTheWindowEndsTheRun) {
    // Sets the starting point for the next measurement; its own result doesn't matter.
    fe.nextFrameTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    // At least 0.25 s have passed, but the step is capped at 0.1 s, so the exact value can be
    // expected however long the sleep really took.
    EXPECT_FLOAT_EQ(fe.nextFrameTime(), 0.1f);
    EXPECT_TRUE(fe.pollEvents());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(fe.pollEvents());
    EXPECT_TRUE(fe.quitRequested());
}

TEST_F(Gl, F3ShowsTheDebugOverlayAndFingersTheTouchControls) {
    cam->background = {1, 1, 1, 1};
    cam->orthographic = true;
    // Counts dark pixels with x1 and y1 left out, so a picture's width and height can be passed as
    // they are.
    auto darkIn = [](const Pixels& p, int x0, int y0, int x1, int y1) {
        long n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += p.at(x, y).r < 0.5f;
        return n;
    };
    Pixels before = shot();
    EXPECT_EQ(darkIn(before, 0, 0, 300, 80), 0);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F3;
    SDL_PushEvent(&e);
    fe.pollEvents();
    EXPECT_TRUE(fe.ui().showDebug);
    Pixels after = shot();
    // 3000 is an eighth of the 24000 pixels in this corner, which held no dark ones before the
    // key.
    EXPECT_GT(darkIn(after, 0, 0, 300, 80), 3000);
    // A finger shows the stick and the Jump and Sprint buttons.
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    // SDL gives finger positions as fractions of the window, so this is its centre.
    f.tfinger.x = 0.5f;
    f.tfinger.y = 0.5f;
    SDL_PushEvent(&f);
    fe.pollEvents();
    // Must follow pollEvents(), which takes the finger event in, and come before the shot that is
    // to show the controls.
    fe.input().update();
    Pixels touch = shot();
    const TouchOverlay& o = fe.input().overlay();
    ASSERT_TRUE(o.visible);
    Rgb stick = touch.at(static_cast<int>(o.stickCentre.x), static_cast<int>(o.stickCentre.y));
    EXPECT_LT(stick.r, 0.95f); // the knob's translucent disc over white
    // The debug overlay is on in both pictures, so it cancels out and a changed count in the lower
    // right quarter points to the touch buttons.
    EXPECT_NE(darkIn(touch, touch.w / 2, touch.h / 2, touch.w, touch.h),
              darkIn(after, after.w / 2, after.h / 2, after.w, after.h));
}

TEST(Windowed, SoundsPlayingBeforeTheWindowOpensCarryOver) {
    // Must be set before open(), which starts the audio device; the 1 replaces any value already
    // there.
    setenv("SDL_AUDIODRIVER", "dummy", 1); // no sound card on a build machine
    World world;
    auto& music = world.createObject("Music").add<AudioSource>();
    music.clip = SoundRef{"menu_music"};
    music.loop = true;
    music.play();
    ASSERT_TRUE(music.isPlaying());
    {
        // The inner block destroys the front end while the world lives on, which the last check
        // needs.
        FrontEnd fe(world);
        FrontEndConfig cfg;
        cfg.vsync = false;
        std::string error;
        ASSERT_TRUE(fe.open(cfg, &error)) << error;
        // `silent()` is non-null only while no device plays, so it tells which side has the
        // sounds.
        EXPECT_EQ(AudioSystem::of(world).silent(), nullptr); // the device plays now
        EXPECT_TRUE(music.isPlaying());
        fe.step(1.0f / 60);
        EXPECT_TRUE(music.isPlaying());
    }
    EXPECT_NE(AudioSystem::of(world).silent(), nullptr); // back to silence once the window is gone
}

TEST(Windowed, TheRunnersScreenshotWorksWithTheWindowOpen) {
    ape::test::TempDir temp;
    const fs::path& dir = temp.path();
    fs::path script = dir / "shot.txt", png = dir / "runner.png";
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before the run opens it.
    std::ofstream(script) << "frames 3\nscreenshot " << png.string() << "\n";
    World world;
    auto& c = world.createObject("Main Camera").add<Camera>();
    c.background = {0.8f, 0.2f, 0.2f, 1};
    WindowedRun run;
    run.script = script.string();
    run.vsync = false;
    EXPECT_EQ(runWindowed(world, run), 0);
    // Only the script's three frames count; taking the screenshot adds none.
    EXPECT_EQ(world.time().frameCount, 3u);
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(png.string().c_str(), &w, &h, &n, 3);
    ASSERT_NE(data, nullptr);
    // The first byte is the red of the top left pixel; the background's 0.8 would be 204.
    EXPECT_GT(data[0], 150); // the camera's background
    stbi_image_free(data);
}
