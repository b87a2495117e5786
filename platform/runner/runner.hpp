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
    struct Target {
        GameObject* object = nullptr;
        Behaviour* behaviour = nullptr;
    };
    bool resolve(const std::string& ref, Target& out, std::string* error) const;
    struct FieldSpot;
    // REF.FIELD[i].sub: the longest reference that names a behaviour with that field.
    bool findField(const std::string& refAndPath, FieldSpot& spot, std::string* error) const;
    // A script token as a value of this type, with references resolved in the scene.
    bool parseValue(const std::string& text, bool quoted, const TypeDesc& type, Value& out,
                    std::string* error) const;
    bool execute(const Command& c, std::string* failure);
    bool tap(const Command& c, std::string* failure);
    bool touch(const Command& c, std::string* failure);
    bool walkTo(const Command& c, std::string* failure);
    // Where a person taps REF: a UI element's middle, else the object through the active camera.
    bool screenPointOf(const std::string& ref, Vec2* out, std::string* failure);
    bool onScreen(Vec2 p, std::string* failure);
    bool holds(const Expectation& e, std::string* found);
    void runFrame();
    std::ostream& os();

    World& world_;
    std::map<const GameObject*, std::pair<Ref<GameObject>, Vec3>> marks_;
    std::size_t logCursor_ = 0;
    struct Capture;
    std::unique_ptr<Capture> capture_;
};

} // namespace ape
