#pragma once
// The automation runner: plays the game from a script at a fixed frame time and checks what it
// expects. The language is described in docs/script-language.md. run() returns the exit code:
// 0 when every expectation held, 1 at the first failure (a line "FAIL line N: ..." saying what was
// found instead), 2 for a malformed script (a line "ERROR line N: ..."); nothing runs then.
#include "platform/core/world.hpp"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ape {

class ScriptRunner {
  public:
    explicit ScriptRunner(World& world);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Upper bounds of waits and timeouts, of frame counts and of the time scale.
    static constexpr float kMaxSeconds = 3600;
    static constexpr int kMaxFrames = 216000;
    static constexpr float kMaxTimeScale = 100;
    // How near walkto brings the player unless told.
    static constexpr float kWalkWithin = 1.5f;

    int run(std::string_view script);
    int runFile(const std::filesystem::path& file);
    // Checks a script without running it: empty when well formed, else "line N: ...".
    static std::string check(std::string_view script);

    // Where results and dumps go (standard output unless set).
    std::ostream* out = nullptr;
    float frameTime = 1.0f / 60.0f;
    // Runs one frame; a front end that renders sets it.
    std::function<void(World&, float dt)> frame;
    // Saves the last frame as a PNG; false with *error set. Without one, `screenshot` fails.
    std::function<bool(World&, const std::string& file, std::string* error)> screenshot;
    // Moves an object's colliders and character controller with it (`place`); the physics sets it.
    std::function<void(GameObject&, Vec3)> place;

    // The hooks every new runner starts with; a front end or the physics sets these once at start.
    struct Hooks {
        std::function<void(World&, float dt)> frame;
        std::function<bool(World&, const std::string& file, std::string* error)> screenshot;
        std::function<void(GameObject&, Vec3)> place;
    };
    static Hooks& defaults();

    struct Command;
    struct Expectation;

  private:
    struct Commands; // the table of commands (commands.cpp)
    struct Capture;
    // The whole script, each line through the table of commands; false with "line N: ..." set.
    static bool parse(std::string_view script, std::vector<Command>& out, std::string* error);
    bool execute(const Command& c, std::string* failure);
    bool holds(const Expectation& e, std::string* found);
    void runFrame();
    std::ostream& os();

    World& world_;
    std::map<const GameObject*, std::pair<Ref<GameObject>, Vec3>> marks_;
    std::size_t logCursor_ = 0;
    std::unique_ptr<Capture> capture_;
};

} // namespace ape
