#pragma once
// The game scene "MainScene" as the game loads it: the real content folder, a fresh settings store
// arranged before the load, frames at 60 a second.
#include "platform/core/world.hpp"

#include <gtest/gtest.h>

#include <string>

namespace scenetest {

class GameScene : public ::testing::Test {
  protected:
    ape::World world;

    void SetUp() override;
    // Loads "MainScene" with the tutorial done and the stored quest set (and free mode off).
    void loadQuest(int quest);
    void frames(int n);
    void seconds(float s);
    // Runs frames until the condition holds or the seconds (scaled or not, as frames run) are up.
    bool runUntil(const std::function<bool()>& done, float timeout);
    // Clicks an active button of the scene; false when there is none to click there.
    bool click(const std::string& path);
    // Waits out the cut-scene and the info box and confirms the quest statement.
    void confirm();
    ape::GameObject* at(const std::string& path) const;
    ape::GameObject* player() const { return at("/Player"); }
    bool shown(const std::string& path) const;
    std::string text(const std::string& path) const;
};

} // namespace scenetest
