// The runner: reads a script whole (commands.cpp, expectations.cpp), then runs it command by
// command until the first failure.
#include "platform/runner/runner.hpp"

#include "platform/runner/script.hpp"
#include "platform/touch/fingers.hpp"

#include <fstream>
#include <iostream>
#include <sstream>

namespace ape {

// The hooks are copied here, so a later change to defaults() reaches only runners built after it,
// while setting a member of one runner leaves the others alone.
ScriptRunner::ScriptRunner(World& world) : world_(world) {
    frame = defaults().frame;
    screenshot = defaults().screenshot;
    place = defaults().place;
}

ScriptRunner::~ScriptRunner() = default;

// Built on the first call, so start-up code in another source file can set the hooks before main()
// runs.
ScriptRunner::Hooks& ScriptRunner::defaults() {
    static Hooks h;
    return h;
}

std::ostream& ScriptRunner::os() {
    return out ? *out : std::cout;
}

std::string ScriptRunner::check(std::string_view script) {
    std::vector<Command> cmds;
    std::string err;
    parse(script, cmds, &err);
    return err;
}

int ScriptRunner::runFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        os() << "ERROR line 0: cannot read the script " << file.string() << "\n";
        return 2;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return run(ss.str());
}

// The hook replaces both steps below, so a front end that sets it must feed the fingers and
// advance the world itself. Without one the fingers go first, ahead of the frame that is to see
// them.
void ScriptRunner::runFrame() {
    if (frame) {
        frame(world_, frameTime); // the front end feeds its devices and the fingers
        return;
    }
    Fingers::of(world_).feed();
    world_.frame(frameTime);
}

int ScriptRunner::run(std::string_view script) {
    std::vector<Command> cmds;
    std::string err;
    if (!parse(script, cmds, &err)) {
        os() << "ERROR " << err << "\n";
        return 2;
    }
    // Starts only once the whole script has parsed, with the cursor back at 0 to match the new,
    // empty capture. Both ways out below drop it again.
    capture_ = std::make_unique<Capture>();
    logCursor_ = 0;
    for (const Command& c : cmds) {
        std::string failure;
        if (!execute(c, &failure)) {
            os() << "FAIL line " << c.line << ": " << c.source << ": " << failure << "\n";
            os().flush();
            capture_.reset();
            return 1;
        }
    }
    os() << "PASS: " << cmds.size() << " commands\n";
    os().flush();
    capture_.reset();
    return 0;
}

} // namespace ape
