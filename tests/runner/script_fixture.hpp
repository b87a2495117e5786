#pragma once
// A world with the game's content open and an inline scene built, and a runner for scripts on it.
#include "platform/runner/runner.hpp"
#include "platform/scene/scene_manager.hpp"
#include "tests/scene/build_scene.hpp"

#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace runnertest {

// A script and the line its output starts with (FAIL or ERROR, with what was found).
struct OutputCase {
    const char* script;
    const char* line;
};

class ScriptFixture : public ::testing::Test {
  protected:
    ape::World world;
    std::ostringstream out;
    void build(const char* scene) {
        ASSERT_TRUE(ape::SceneManager::of(world).openContent(world, ape::Content::defaultDir()));
        scenetest::buildScene(world, scene);
    }
    int run(const std::string& script) {
        out.str({});
        ape::ScriptRunner r(world);
        r.out = &out;
        return r.run(script);
    }
    // Each script exits with `code` and its output starts with its line.
    template <std::size_t N> void expectOutputs(const OutputCase (&cases)[N], int code) {
        for (const auto& c : cases) {
            EXPECT_EQ(run(c.script), code) << c.script << out.str();
            EXPECT_EQ(out.str().rfind(c.line, 0), 0u) << "wanted: " << c.line << "\ngot:    " << out.str();
        }
    }
};

} // namespace runnertest
