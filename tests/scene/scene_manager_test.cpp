// The scene manager: loads by index name, the old scene's hooks, kept objects, loads inside a frame,
// asynchronous progress, and refusals.
#include "platform/log/log.hpp"
#include "platform/scene/scene_manager.hpp"
#include "tests/scene/test_types.hpp"
#include "tests/support/temp_dir.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace ape;
using scenetest::journal;
namespace fs = std::filesystem;

namespace {

// Gives every test its own content directory and world, with the index already open. The probes'
// labels tell the scenes apart in the journal: a1 and keeper belong to A, b1 to B and s1 to
// Switch.
class SceneManagerTest : public ::testing::Test {
  protected:
    ape::test::TempDir temp;
    // Bound to a path inside temp, so temp has to be declared first: members are initialised in
    // order of declaration.
    const fs::path& dir = temp.path();
    World world;

    void write(const std::string& name, const std::string& text) { temp.write(name, text); }
    void SetUp() override {
        write("index.json",
              R"({"scenes": {"A": "a.json", "B": "b.json", "Broken": "broken.json", "Switch": "switch.json"},
                                "templates": ["t.json"]})");
        write(
            "t.json",
            R"({"templates": [{"name": "Spark", "behaviours": [{"type": "Probe", "fields": {"label": "spark"}}]}]})");
        write("a.json", R"({"objects": [
            {"name": "Thing", "behaviours": [{"type": "Probe", "fields": {"label": "a1"}}]},
            {"name": "Keeper", "keep": true, "behaviours": [{"type": "Probe", "fields": {"label": "keeper"}}]}]})");
        write(
            "b.json",
            R"({"objects": [{"name": "Other", "behaviours": [{"type": "Probe", "fields": {"label": "b1"}}]}]})");
        // A number where Probe.label needs a string makes this scene fail to load, though its name
        // is in the index.
        write("broken.json",
              R"({"objects": [{"name": "X", "behaviours": [{"type": "Probe", "fields": {"label": 3}}]}]})");
        // The Probe beside the switcher journals s1.disable, which marks the moment the scene is
        // taken down.
        write("switch.json", R"({"objects": [
            {"name": "Switcher", "behaviours": [{"type": "SceneSwitcher", "fields": {"scene": "B"}},
                                                {"type": "Probe", "fields": {"label": "s1"}}]}]})");
        ASSERT_TRUE(SceneManager::of(world).openContent(world, dir));
        // The journal is shared by the whole process, so entries from earlier tests have to go.
        journal().clear();
    }
    SceneManager& scenes() { return SceneManager::of(world); }
    // Gives the position of the first matching entry. A missing entry gives npos, the largest
    // size_t, so in the EXPECT_LT checks it compares as later than any entry that was found.
    std::size_t at(const std::string& entry) {
        auto it = std::find(journal().begin(), journal().end(), entry);
        return it == journal().end() ? std::string::npos : static_cast<std::size_t>(it - journal().begin());
    }
};

} // namespace

TEST_F(SceneManagerTest, LoadRunsTheOldScenesHooksAndKeepsMarkedObjects) {
    ASSERT_TRUE(scenes().loadScene(world, "A"));
    EXPECT_EQ(world.sceneName, "A");
    EXPECT_NE(world.findTemplate("Spark"), nullptr);
    world.frame();
    // Drops what A's own load and first frame wrote, so the checks below see only the change to B.
    journal().clear();

    ASSERT_TRUE(scenes().loadScene(world, "B"));
    EXPECT_EQ(world.sceneName, "B");
    EXPECT_NE(at("a1.disable"), std::string::npos);
    EXPECT_NE(at("a1.destroy"), std::string::npos);
    EXPECT_LT(at("a1.destroy"), at("b1.create")); // the old scene is gone before the new one is built
    // Keeper is marked "keep" in a.json, so its probe must not be destroyed along with Thing's.
    EXPECT_EQ(at("keeper.destroy"), std::string::npos);
    EXPECT_EQ(world.findPath("/Thing"), nullptr);
    ASSERT_NE(world.findPath("/Keeper"), nullptr);
    EXPECT_NE(world.findPath("/Other"), nullptr);
    world.frame();
    EXPECT_NE(at("b1.start"), std::string::npos);
}

// The frame runs SceneSwitcher::onUpdate, which asks for B and then writes its journal entry.
// s1.disable may come only after that, and B must be in place when the same frame returns.
TEST_F(SceneManagerTest, ALoadAskedForDuringAFrameHappensAtItsEnd) {
    ASSERT_TRUE(scenes().loadScene(world, "Switch"));
    world.frame();
    // The switcher's hook finished before its scene went away.
    EXPECT_LT(at("switcher.after-load"), at("s1.disable"));
    EXPECT_EQ(world.sceneName, "B");
    EXPECT_NE(world.findPath("/Other"), nullptr);
    EXPECT_EQ(world.findPath("/Switcher"), nullptr);
}

TEST_F(SceneManagerTest, AsyncLoadReportsRisingProgressAndEndsInTheNewScene) {
    ASSERT_TRUE(scenes().loadScene(world, "A"));
    auto op = scenes().loadSceneAsync(world, "B");
    std::vector<float> seen;
    int frames = 0;
    // The limit of 100 frames turns a load that never finishes into a failed assertion instead of
    // an endless loop.
    while (!op->done && frames < 100) {
        world.frame();
        ++frames;
        seen.push_back(op->progress);
        // Until the load is done the old scene stays current, and progress may not claim to be
        // complete.
        if (!op->done) {
            EXPECT_EQ(world.sceneName, "A");
            EXPECT_LT(op->progress, 1.0f);
        }
    }
    ASSERT_TRUE(op->done);
    EXPECT_FALSE(op->failed);
    EXPECT_GE(frames, 3); // over a few frames, not at once
    // Sorted allows equal neighbours, so progress may stand still for a frame but never fall. The
    // next check asks for a real rise between the first value and the last.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_LT(seen.front(), seen.back());
    EXPECT_FLOAT_EQ(seen.back(), 1.0f);
    EXPECT_EQ(world.sceneName, "B");
    EXPECT_NE(world.findPath("/Other"), nullptr);
    EXPECT_NE(world.findPath("/Keeper"), nullptr);
}

TEST_F(SceneManagerTest, RefusesNamesNotInTheIndexAndBrokenScenes) {
    ASSERT_TRUE(scenes().loadScene(world, "A"));
    struct Case {
        const char* name;
        const char* logged;
    } cases[] = {
        {"Nowhere", "Scene 'Nowhere' couldn't be loaded: it is not in the content index"},
        {"a.json", "Scene 'a.json' couldn't be loaded"}, // names are never paths
        {"Broken", "broken.json: /X: Probe.label: expected string, found int"},
    };
    for (auto& c : cases) {
        // A capture for each case means the message must come from this load and not from an
        // earlier one.
        LogCapture log;
        EXPECT_FALSE(scenes().loadScene(world, c.name)) << c.name;
        EXPECT_TRUE(log.contains(c.logged)) << c.name;
        // A refused load must leave the current scene as it was, so failure has to be found before
        // anything of A is taken down.
        EXPECT_EQ(world.sceneName, "A") << c.name;
        EXPECT_NE(world.findPath("/Thing"), nullptr) << c.name;
    }
    // The asynchronous form reports the refusal through op->failed, which may take some frames to
    // be set.
    auto op = scenes().loadSceneAsync(world, "Broken");
    for (int i = 0; i < 10 && !op->done; ++i)
        world.frame();
    EXPECT_TRUE(op->failed);
    EXPECT_EQ(world.sceneName, "A");
}

TEST(SceneContent, TheFiveScenesLoadCleanWithACameraAndALight) {
    World world;
    auto& scenes = SceneManager::of(world);
    ASSERT_TRUE(scenes.openContent(world, Content::defaultDir()));
    for (const char* name : {"MainMenu", "InAppPurchase", "Loading", "CutScene", "MainScene"}) {
        EXPECT_TRUE(scenes.checkScene(world, name).empty()) << name;
        ASSERT_TRUE(scenes.loadScene(world, name)) << name;
        world.frame();
        bool camera = false, light = false;
        // Looks at root objects only, so a camera or light on a child would not count.
        for (auto& r : world.roots())
            for (auto& b : r->behaviours()) {
                camera |= b->typeInfo().name == "Camera";
                light |= b->typeInfo().name == "Light";
            }
        EXPECT_TRUE(camera && light) << name;
    }
}
