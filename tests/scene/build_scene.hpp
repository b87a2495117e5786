#pragma once
// Builds a scene from inline JSON for tests; fails the test on any content error.
#include "platform/scene/scene_manager.hpp"

#include <gtest/gtest.h>
#include <string>

namespace scenetest {

inline void buildScene(ape::World& world, const std::string& json, const std::string& name = "Test") {
    ape::SceneLoader loader(world);
    ape::SceneData data;
    std::vector<std::string> errors;
    bool ok = loader.loadSceneText(json, name + ".json", data, errors);
    std::string all;
    for (auto& e : errors)
        all += e + "\n";
    ASSERT_TRUE(ok) << all;
    ASSERT_TRUE(ape::SceneManager::of(world).loadSceneData(world, name, data)) << all;
}

} // namespace scenetest
