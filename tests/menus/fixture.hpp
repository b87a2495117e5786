#pragma once
// The game's real content in a headless world, for the menu scenes: load a scene, run time, press
// keys and buttons as a player would, read what the screen shows.
#include "platform/core/world.hpp"
#include "platform/log/log.hpp"
#include "platform/store/settings_store.hpp"

#include <string>

namespace menutest {

struct Game {
    ape::World world;
    Game(); // the content folder open, the store empty, the process-wide values fresh
    ~Game();

    bool load(const std::string& scene);
    void seconds(float s); // frames of 1/60 s until s seconds have passed
    void frames(int n);
    void key(const std::string& name); // down for one frame
    // A click on the button at that path; false when it is missing, hidden or not interactable.
    bool click(const std::string& path);
    ape::GameObject* at(const std::string& path) const;
    bool shown(const std::string& path) const; // active in the hierarchy
    std::string text(const std::string& path) const;
    int coins();
    int storedInt(const std::string& key);
    // Runs frames until the scene is `scene` or `timeout` seconds have passed.
    bool reach(const std::string& scene, float timeout);
    // Runs frames until the object at `path` shows, or `timeout` seconds have passed.
    bool waitShown(const std::string& path, float timeout);
};

} // namespace menutest
