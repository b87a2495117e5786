// The table of commands: for each, how its arguments are checked when the script is read and what
// it does when it runs. The language is described in docs/script-language.md.
#include "platform/camera/camera.hpp"
#include "platform/physics/collider.hpp"
#include "platform/runner/resolver.hpp"
#include "platform/runner/script.hpp"
#include "platform/runner/steering.hpp"
#include "platform/scene/call.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/store/settings_store.hpp"
#include "platform/touch/fingers.hpp"
#include "platform/ui/ui.hpp"
#include "platform/ui/ui_events.hpp"

#include <iomanip>
#include <sstream>

namespace ape {

using namespace script;
using Command = ScriptRunner::Command;

// ---- Reading arguments

namespace {

// A command's arguments as the script is read: each check says what is wrong in *error, and what
// it reads is kept on the command.
class Args {
  public:
    // Keeps a reference to the command and the caller's error pointer, so both must outlive it.
    // The checks fill c.numbers, c.count and c.seconds, which the command's run function reads
    // later.
    Args(Command& c, std::string* error) : c(c), error_(error) {}
    Command& c;

    std::size_t size() const { return c.args.size(); }
    const std::string& text(std::size_t k) const { return c.args[k].text; }
    // Returns false so that a check can end in || fail(...), where the message is built only after
    // the test before it failed.
    bool fail(std::string message) {
        *error_ = std::move(message);
        return false;
    }
    bool count(std::size_t n, const std::string& form) { return size() == n || fail("expected: " + form); }
    bool ref(std::size_t k) { return validRef(text(k)) || fail("not a reference: \"" + text(k) + "\""); }
    bool refField(std::size_t k) {
        return (text(k).find('.') != std::string::npos && validRef(text(k))) ||
               fail("expected REF.FIELD, found \"" + text(k) + "\"");
    }
    bool oneOf(std::size_t k, std::initializer_list<const char*> words, const std::string& said) {
        for (const char* w : words)
            if (text(k) == w) return true;
        return fail("expected " + said + ", found \"" + text(k) + "\"");
    }
    bool number(std::size_t k, float* out) { return toFloat(text(k), out) || fail(notANumber(text(k))); }
    // Numbers from k on, kept in order.
    bool numbers(std::size_t k, std::size_t n) {
        // Whatever was in numbers is replaced, so numbers[0] is the argument at k and not the
        // command's first argument.
        c.numbers.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            if (!number(k + i, &c.numbers[i])) return false;
        return true;
    }
    bool seconds(std::size_t k) {
        return numberIn(text(k), 0, ScriptRunner::kMaxSeconds, "the time", &c.seconds, error_);
    }
    // The id goes into c.count. Refusing negative ids keeps kTapFinger, -1, free for tap.
    bool finger(std::size_t k) {
        return (toInt(text(k), &c.count) && c.count >= 0) ||
               fail("not a finger id (0 or more): \"" + text(k) + "\"");
    }
    bool finite(std::size_t k) { return finiteValue(c.args[k], error_); }
    bool expectation(std::size_t from, std::size_t to) {
        return parseExpectation(c.args, from, to, c.expect, error_);
    }
    std::string* error() { return error_; }

  private:
    std::string* error_;
};

std::string metres(float d) {
    std::ostringstream os;
    os << std::fixed << std::setprecision(2) << d;
    return os.str();
}

std::string point(Vec3 p) {
    std::ostringstream os;
    os << std::fixed << std::setprecision(1) << "(" << p.x << ", " << p.y << ", " << p.z << ")";
    return os.str();
}

// Writes the object, then its behaviours with their fields, then its children one level deeper.
// Each level indents by two spaces.
void dumpObject(std::ostream& os, const GameObject& o, int depth) {
    std::string pad(static_cast<std::size_t>(depth) * 2, ' ');
    Vec3 p = o.transform.position();
    os << pad << o.path() << (o.activeSelf() ? "" : " (inactive)") << " tag=" << o.tag << " layer=" << o.layer
       << " position=(" << p.x << "," << p.y << "," << p.z << ")\n";
    for (auto& b : o.behaviours()) {
        os << pad << "  " << b->typeInfo().name << (b->enabled() ? "" : " (disabled)") << "\n";
        for (const FieldInfo* f : b->typeInfo().allFields())
            os << pad << "    " << f->name << " = " << f->get(b.get()).toString() << "\n";
    }
    for (auto& c : o.childList())
        dumpObject(os, *c, depth + 1);
}

// A call argument as the method would take it: text, bool, int, float, vector, null or object.
Value callArgument(const Token& tok, const Resolver& resolver) {
    std::vector<float> nums;
    int i;
    float f;
    Target arg;
    std::string ignored;
    // The order of these tests decides the type. Quotes win, so a quoted 5 stays text; 3 is tried
    // as an int before a float; three numbers make a vector. A reference that does not resolve is
    // passed on as plain text and its error dropped, so a misspelt name reaches the method as a
    // string.
    if (tok.quoted) return Value::of(tok.text);
    if (tok.text == "true" || tok.text == "false") return Value::of(tok.text == "true");
    if (toInt(tok.text, &i)) return Value::of(i);
    if (toFloat(tok.text, &f)) return Value::of(f);
    if (parseNumbers(tok.text, nums) && nums.size() == 3) return Value::of(Vec3(nums[0], nums[1], nums[2]));
    if (tok.text == "null") return Value::of(static_cast<GameObject*>(nullptr));
    if (validRef(tok.text) && resolver.resolve(tok.text, arg, &ignored)) return Value::of(arg.object);
    return Value::of(tok.text);
}

// The finger a tap uses, out of the way of the script's own finger ids.
constexpr std::int64_t kTapFinger = -1;

} // namespace

// ---- The commands

struct ScriptRunner::Commands {
    using Run = Command::Run;
    // One row of the table: parse checks the arguments while the script is read, run does the work
    // when the command's turn comes.
    struct Entry {
        const char* name;
        bool (*parse)(Args&);
        Run run;
    };
    static const Entry* find(const std::string& name);
    static bool parseLine(const std::string& line, int number, Command& c, bool* empty, std::string* error);

    // Time
    static bool load(ScriptRunner& r, const Command& c, std::string* failure) {
        World& w = r.world_;
        // The scene name is first tried here, as parseLoad checks just the number of arguments. A
        // failed load reports the first of the manager's errors.
        if (SceneManager::of(w).loadScene(w, c.args[0].text)) return true;
        const auto& errs = SceneManager::of(w).errors();
        *failure = errs.empty() ? "the scene did not load" : errs.front();
        return false;
    }
    static bool frames(ScriptRunner& r, const Command& c, std::string*) {
        for (int k = 0; k < c.count; ++k)
            r.runFrame();
        return true;
    }
    static bool wait(ScriptRunner& r, const Command& c, std::string*) {
        const Time& time = r.world_.time();
        double start = time.unscaledTime;
        // Measured in unscaled time, so a time scale of 0 does not make the wait endless. The 1e-6
        // absorbs rounding in the summed frame times, which could otherwise cost one more frame.
        // wait 0 runs no frame.
        while (time.unscaledTime - start + 1e-6 < c.seconds)
            r.runFrame();
        return true;
    }
    static bool waitFor(ScriptRunner& r, const Command& c, std::string* failure) {
        const Time& time = r.world_.time();
        double start = time.unscaledTime;
        // The expectation is tested before the clock, so it gets one test even with timeout 0, and
        // one more after the last frame. The message of the latest failed test is the one
        // reported.
        for (;;) {
            std::string found;
            if (r.holds(c.expect, &found)) return true;
            if (time.unscaledTime - start + 1e-6 >= c.seconds) {
                *failure = found + " (after waiting " + Value::of(c.seconds).toString() + " s)";
                return false;
            }
            r.runFrame();
        }
    }
    static bool expect(ScriptRunner& r, const Command& c, std::string* failure) {
        return r.holds(c.expect, failure);
    }
    static bool timeScale(ScriptRunner& r, const Command& c, std::string*) {
        // parseTimeScale keeps the scale in c.seconds; here it is a factor, not a time.
        r.world_.setTimeScale(c.seconds);
        return true;
    }

    // Input
    static bool key(ScriptRunner& r, const Command& c, std::string*) {
        Input& in = r.world_.input();
        const std::string& what = c.args[0].text;
        // A tap holds the key for one whole frame, as a key set and cleared between frames would
        // not be down in any of them. No frame runs after the release, so it shows in the next
        // frame a later command runs.
        if (what == "tap") {
            in.setKey(c.args[1].text, true);
            r.runFrame();
            in.setKey(c.args[1].text, false);
        } else {
            in.setKey(c.args[1].text, what == "down");
        }
        return true;
    }
    static bool axis(ScriptRunner& r, const Command& c, std::string*) {
        r.world_.input().setAxis(c.args[0].text, c.numbers[0]);
        return true;
    }
    static bool button(ScriptRunner& r, const Command& c, std::string*) {
        r.world_.input().setButton(c.args[0].text, c.args[1].text == "down");
        return true;
    }
    // click, press and release go straight to the object's button.
    static bool pointer(ScriptRunner& r, const Command& c, std::string* failure) {
        Target t;
        if (!Resolver(r.world_).resolve(c.args[0].text, t, failure)) return false;
        if (!t.object->activeInHierarchy()) {
            *failure = t.object->path() + " is inactive";
            return false;
        }
        Button* b = t.object->get<Button>();
        if (!b) {
            *failure = t.object->path() + " is not a button";
            return false;
        }
        // release skips this test, so a press can still be let go after the button has become
        // unusable.
        if (c.name != "release" && !b->usable()) {
            *failure =
                t.object->path() + (b->enabled() ? " is not interactable" : " has its button disabled");
            return false;
        }
        if (c.name == "click")
            UiEventSystem::of(r.world_).click(*b);
        else if (c.name == "press")
            b->pointerDown();
        else
            b->pointerUp();
        return true;
    }
    static bool tap(ScriptRunner& r, const Command& c, std::string* failure) {
        Vec2 p;
        // parseTap fills numbers for tap X Y and leaves it empty for tap REF, so its size tells
        // the two forms apart. Either way the point must be on the screen.
        if (c.numbers.size() == 2) {
            p = Vec2(c.numbers[0], c.numbers[1]);
            if (!onScreen(r.world_, p, failure)) return false;
        } else if (!screenPointOf(r.world_, c.args[0].text, &p, failure)) {
            return false;
        }
        Input& in = r.world_.input();
        if (c.args.back().text == "mouse") {
            in.setMousePosition(p);
            // Press and release get a frame each, so the game runs one frame with the button down
            // and one with it up before the next command starts.
            in.setMouseButton(0, true);
            r.runFrame();
            in.setMouseButton(0, false);
            r.runFrame();
            return true;
        }
        Fingers& f = Fingers::of(r.world_);
        // The same rhythm through kTapFinger, which leaves alone the fingers the script itself
        // holds down.
        f.down(kTapFinger, p);
        r.runFrame();
        f.up(kTapFinger, p);
        r.runFrame();
        return true;
    }
    static bool touch(ScriptRunner& r, const Command& c, std::string* failure) {
        Fingers& f = Fingers::of(r.world_);
        const std::string& what = c.args[0].text;
        const std::int64_t id = c.count;
        const std::string finger = "finger " + std::to_string(id);
        // Whether a finger is down depends on the commands before, so it is checked here and not
        // when the script is read. This command runs no frame: the change shows when a later one
        // does.
        if (what == "down" && f.isDown(id)) {
            *failure = finger + " is already down";
            return false;
        }
        if (what != "down" && !f.isDown(id)) {
            *failure = finger + " is not down";
            return false;
        }
        if (what == "up") {
            // touch up takes no coordinates, so the finger lifts from its last position. Returning
            // here keeps the empty numbers from being read below.
            f.up(id, f.position(id));
            return true;
        }
        Vec2 p(c.numbers[0], c.numbers[1]);
        if (!onScreen(r.world_, p, failure)) return false;
        if (what == "down")
            f.down(id, p);
        else
            f.move(id, p);
        return true;
    }
    // Repeats step, the clock test, a frame and observe until the goal is near enough. Arrival is
    // tested before the timeout, so getting there on the last frame counts. Each way out after
    // steering has begun calls steering.release(), and a new exit must do so too.
    static bool walkTo(ScriptRunner& r, const Command& c, std::string* failure) {
        World& w = r.world_;
        Ref<GameObject> target;
        Vec3 goal(0.0f);
        // numbers holds the distance first, then x and z for a ground point: three entries mean a
        // point, one means a reference.
        if (c.numbers.size() == 3) { // a ground point
            goal = Vec3(c.numbers[1], 0.0f, c.numbers[2]);
        } else {
            Target t;
            if (!Resolver(w).resolve(c.args[0].text, t, failure)) return false;
            target = Ref<GameObject>(t.object);
            goal = t.object->transform.position();
        }
        const float within = c.numbers[0];
        Steering steering(w);
        const double start = w.time().unscaledTime;
        for (;;) {
            if (target) goal = target->transform.position(); // it may move, or go and leave its place
            Steering::State state = steering.step(goal, within);
            if (state == Steering::State::Arrived) break;
            if (state == Steering::State::NoPlayer) {
                steering.release();
                *failure = "no object tagged \"Player\" and no driven car to steer";
                return false;
            }
            if (w.time().unscaledTime - start + 1e-6 >= c.seconds) {
                steering.release();
                *failure = metres(steering.distanceLeft()) + " m left after " +
                           Value::of(c.seconds).toString() + " s (" + steering.mover() + " at " +
                           point(steering.position()) + ", the goal at " + point(goal) + ")";
                return false;
            }
            r.runFrame();
            steering.observe();
        }
        steering.release();
        const std::string what =
            c.numbers.size() == 3 ? c.args[0].text + " " + c.args[1].text : c.args[0].text;
        log("walkto ", what, ": ", metres(steering.distanceLeft()), " m from it after ",
            Value::of(static_cast<float>(w.time().unscaledTime - start)).toString(), " s");
        return true;
    }

    // The scene
    static bool call(ScriptRunner& r, const Command& c, std::string* failure) {
        Resolver resolver(r.world_);
        Target t;
        if (!resolver.resolve(c.args[0].text, t, failure)) return false;
        std::vector<Value> args;
        // Arguments start at index 2, after the reference and the method. They become values now
        // and not at reading, because a reference among them needs the world as it is at this
        // moment.
        for (std::size_t k = 2; k < c.args.size(); ++k)
            args.push_back(callArgument(c.args[k], resolver));
        const std::string& method = c.args[1].text;
        // A reference to an object alone goes to callOn. One that names a behaviour looks for a
        // method by name and arguments together, and fails when none fits.
        if (!t.behaviour) return callOn(*t.object, method, args, {}, failure);
        const MethodInfo* m = t.behaviour->typeInfo().findMethod(method, args);
        if (!m) {
            *failure = t.behaviour->typeInfo().name + " has no method " + method + " taking " +
                       std::to_string(args.size()) + " argument(s) of those kinds";
            return false;
        }
        m->call(*t.behaviour, args);
        return true;
    }
    static bool set(ScriptRunner& r, const Command& c, std::string* failure) {
        Resolver resolver(r.world_);
        FieldSpot spot;
        if (!resolver.findField(c.args[0].text, spot, failure)) return false;
        Value nv;
        // The text is read as the type of the field it is meant for. The parsed value goes into
        // spot.value before field->set takes spot.root, so a failed parse returns without setting
        // the field.
        if (!resolver.parseValue(c.args[1].text, c.args[1].quoted, *spot.type, nv, failure)) return false;
        *spot.value = std::move(nv);
        return spot.field->set(spot.behaviour, spot.root, failure);
    }
    // move to a position, or place at another object's.
    static bool move(ScriptRunner& r, const Command& c, std::string* failure) {
        Resolver resolver(r.world_);
        Target t;
        if (!resolver.resolve(c.args[0].text, t, failure)) return false;
        Vec3 p;
        // move has its coordinates in numbers. place has the word "at" in args[1], so the other
        // object is args[2]; its position is read once and not followed afterwards.
        if (c.name == "move") {
            p = Vec3(c.numbers[0], c.numbers[1], c.numbers[2]);
        } else {
            Target to;
            if (!resolver.resolve(c.args[2].text, to, failure)) return false;
            p = to.object->transform.position();
        }
        t.object->transform.setPosition(p);
        // The optional place callback runs after the transform is set and gets the same position.
        if (r.place) r.place(*t.object, p);
        return true;
    }
    static bool mark(ScriptRunner& r, const Command& c, std::string* failure) {
        Target t;
        if (!Resolver(r.world_).resolve(c.args[0].text, t, failure)) return false;
        // Marking the same object again replaces its old position. The key is a bare pointer, so
        // the Ref beside it is what can tell whether the object still exists.
        r.marks_[t.object] = {Ref<GameObject>(t.object), t.object->transform.position()};
        return true;
    }
    static bool store(ScriptRunner& r, const Command& c, std::string*) {
        SettingsStore& st = r.world_.store();
        // For int, parseStore has already read the number into c.count. The last branch is string,
        // as parseStore lets no other word through.
        const std::string& what = c.args[0].text;
        if (what == "clear")
            st.deleteAll();
        else if (what == "delete")
            st.deleteKey(c.args[1].text);
        else if (what == "int")
            st.setInt(c.args[1].text, c.count);
        else
            st.setString(c.args[1].text, c.args[2].text);
        return true;
    }
    static bool dump(ScriptRunner& r, const Command& c, std::string* failure) {
        Target t;
        if (!Resolver(r.world_).resolve(c.args[0].text, t, failure)) return false;
        dumpObject(r.os(), *t.object, 0);
        return true;
    }
    static bool screenshot(ScriptRunner& r, const Command& c, std::string* failure) {
        // The callback is optional; without it the command fails instead of passing with no
        // picture written.
        if (!r.screenshot) {
            *failure = "screenshots need a renderer; this is a headless run";
            return false;
        }
        std::string err;
        if (r.screenshot(r.world_, c.args[0].text, &err)) return true;
        *failure = err.empty() ? "the screenshot was not written" : err;
        return false;
    }

  private:
    static bool onScreen(World& w, Vec2 p, std::string* failure) {
        const Screen& s = w.screen();
        // Zero is on the screen, the width and height are not: on a screen 800 wide, x = 799.5
        // passes and 800 fails.
        if (p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(s.width) && p.y < static_cast<float>(s.height))
            return true;
        *failure = "(" + Value::of(p.x).toString() + ", " + Value::of(p.y).toString() + ") is off the " +
                   std::to_string(s.width) + " x " + std::to_string(s.height) + " screen";
        return false;
    }
    // Where a person taps REF: a UI element's middle, else the object through the active camera.
    static bool screenPointOf(World& w, const std::string& ref, Vec2* out, std::string* failure) {
        Target t;
        if (!Resolver(w).resolve(ref, t, failure)) return false;
        GameObject& o = *t.object;
        if (!o.activeInHierarchy()) {
            *failure = o.path() + " is inactive";
            return false;
        }
        // UI elements need no camera, as their rectangle is already on the screen: x = 100 with
        // width 40 gives 120.
        if (auto* rt = o.get<RectTransform>()) {
            Rect rect = rt->screenRect();
            *out = Vec2(rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f);
            return onScreen(w, *out, failure);
        }
        // A world object where the player sees it: its collider's middle, else its origin.
        Camera* cam = Camera::active(w);
        if (!cam) {
            *failure = "no active camera shows " + o.path();
            return false;
        }
        const Collider* col = o.get<Collider>();
        // The collider's centre is relative to its object, so transformPoint carries it into the
        // world before the camera projects it.
        Vec3 at = col ? o.transform.transformPoint(col->center) : o.transform.position();
        Vec3 sp = cam->worldToScreenPoint(at);
        // A point behind the camera can still project to an x and y inside the screen, so depth is
        // tested before onScreen.
        if (sp.z <= 0) {
            *failure = o.path() + " is behind the camera";
            return false;
        }
        *out = Vec2(sp.x, sp.y);
        // onScreen leaves its message in *failure, and the next line puts the object's path in
        // front of it.
        if (onScreen(w, *out, failure)) return true;
        *failure = o.path() + " is off screen: " + *failure;
        return false;
    }
};

// ---- The table

namespace {

bool parseLoad(Args& a) {
    return a.count(1, "load SCENE");
}
bool parseFrames(Args& a) {
    if (!a.count(1, "frames N")) return false;
    // Zero is a valid count and runs nothing; the upper limit stops a mistyped number from running
    // on and on.
    if (toInt(a.text(0), &a.c.count) && a.c.count >= 0 && a.c.count <= ScriptRunner::kMaxFrames) return true;
    return a.fail("not a frame count: \"" + a.text(0) + "\" (0 to " +
                  std::to_string(ScriptRunner::kMaxFrames) + ")");
}
bool parseWait(Args& a) {
    return a.count(1, "wait SECONDS") && a.seconds(0);
}
bool parseWaitFor(Args& a) {
    const std::size_t n = a.size();
    // The last two words are fixed, so what stands before them is the expectation, however long.
    // The test n < 3 must come first: it leaves at least one word for the expectation and keeps n
    // - 2 from wrapping round.
    if (n < 3 || a.text(n - 2) != "timeout") return a.fail("expected: waitfor EXPECTATION timeout SECONDS");
    return a.seconds(n - 1) && a.expectation(0, n - 2);
}
bool parseExpect(Args& a) {
    return a.expectation(0, a.size());
}
bool parseTimeScale(Args& a) {
    return a.count(1, "timescale VALUE") &&
           numberIn(a.text(0), 0, ScriptRunner::kMaxTimeScale, "the time scale", &a.c.seconds, a.error());
}
bool parseKey(Args& a) {
    return a.count(2, "key down|up|tap NAME") && a.oneOf(0, {"down", "up", "tap"}, "down, up or tap");
}
bool parseAxis(Args& a) {
    return a.count(2, "axis NAME VALUE") && a.numbers(1, 1);
}
bool parseButton(Args& a) {
    return a.count(2, "button NAME down|up") && a.oneOf(1, {"down", "up"}, "down or up");
}
// click, press, release, mark, dump
bool parseRef(Args& a) {
    // Several commands share this check, so the form in the message is built from the command's
    // own name.
    return a.count(1, a.c.name + " REF") && a.ref(0);
}
bool parseTap(Args& a) {
    // tap REF, tap X Y, either with "mouse" after it
    const std::size_t n = a.size(), k = n - (n >= 2 && a.text(n - 1) == "mouse" ? 1 : 0);
    // k counts the words without a closing "mouse": tap 100 200 mouse has n = 3 and k = 2.
    if (k == 1) return a.ref(0);
    if (k == 2) return a.numbers(0, 2);
    return a.fail("expected: tap REF|X Y [mouse]");
}
bool parseTouch(Args& a) {
    // The first word decides the form, so it is looked at before the count. A bare touch gives an
    // empty word and ends in the general message.
    const std::string what = a.size() ? a.text(0) : "";
    if (what == "up") return a.count(2, "touch up ID") && a.finger(1);
    if (what != "down" && what != "move") return a.fail("expected: touch down|move ID X Y, or touch up ID");
    return a.count(4, "touch down|move ID X Y") && a.finger(1) && a.numbers(2, 2);
}
bool parseWalkTo(Args& a) {
    // walkto REF ... or walkto X Z ...: a ground point, for the waypoints of a route
    const std::size_t n = a.size();
    float x = 0, z = 0;
    // Two leading numbers mean a ground point, else the first word is a reference. walkto 3 -4
    // within 0.5 timeout 20 has k = 2 and n = 6, which is k + 4; walkto Door timeout 10 has k = 1
    // and n = 3, which is k + 2.
    const bool point = n >= 2 && toFloat(a.text(0), &x) && toFloat(a.text(1), &z);
    const std::size_t k = point ? 2 : 1; // where the options begin
    // The length test stands first, so n is at least 3 by the time text(n - 2) and text(k) are
    // read.
    if ((n != k + 2 && n != k + 4) || a.text(n - 2) != "timeout" || (n == k + 4 && a.text(k) != "within"))
        return a.fail("expected: walkto REF|X Z [within DISTANCE] timeout SECONDS");
    // The default distance takes slot 0, and "within" overwrites it there. x and z must follow in
    // this order, because walkTo reads them from slots 1 and 2.
    a.c.numbers = {ScriptRunner::kWalkWithin};
    if (n == k + 4 && !numberIn(a.text(k + 1), 0.05f, 1000, "the distance", &a.c.numbers[0], a.error()))
        return false;
    if (point) {
        if (!a.finite(0) || !a.finite(1)) return false;
        a.c.numbers.push_back(x);
        a.c.numbers.push_back(z);
        return a.seconds(n - 1);
    }
    return a.ref(0) && a.seconds(n - 1);
}
bool parseCall(Args& a) {
    if (a.size() < 2) return a.fail("expected: call REF METHOD [ARG...]");
    // Reference, method and four arguments make six words. Whether the method exists is found out
    // when the call runs.
    if (a.size() > 6) return a.fail("a method takes at most four arguments");
    for (std::size_t k = 2; k < a.size(); ++k)
        if (!a.finite(k)) return false;
    return a.ref(0);
}
bool parseSet(Args& a) {
    return a.count(2, "set REF.FIELD VALUE") && a.refField(0) && a.finite(1);
}
bool parseMove(Args& a) {
    return a.count(4, "move REF X Y Z") && a.ref(0) && a.numbers(1, 3);
}
bool parsePlace(Args& a) {
    // The count comes first, so words 1 and 2 exist when they are read.
    if (!a.count(3, "place REF at REF2") || !a.ref(0) || !a.ref(2)) return false;
    return a.text(1) == "at" || a.fail("expected: place REF at REF2");
}
bool parseStore(Args& a) {
    // The empty default lets a bare store reach the last message without reading past the end of
    // args.
    const std::string what = a.size() ? a.text(0) : "";
    if (what == "clear") return a.count(1, "store clear");
    if (what == "delete") return a.count(2, "store delete KEY");
    if (what == "int") {
        if (!a.count(3, "store int KEY VALUE")) return false;
        return toInt(a.text(2), &a.c.count) || a.fail("not an int: \"" + a.text(2) + "\"");
    }
    if (what == "string") {
        if (!a.count(3, "store string KEY \"VALUE\"")) return false;
        return a.c.args[2].quoted || a.fail("the value must be in double quotes");
    }
    return a.fail("expected: store int|string|delete|clear ...");
}
bool parseScreenshot(Args& a) {
    return a.count(1, "screenshot FILE");
}

} // namespace

// Exact, case-sensitive search; null when no row fits. Some names share a function, such as click,
// press and release, which then looks at c.name to tell them apart. A new command needs a row here
// with both of its functions.
const ScriptRunner::Commands::Entry* ScriptRunner::Commands::find(const std::string& name) {
    using C = Commands;
    static const Entry table[] = {
        {"load", parseLoad, C::load},
        {"frames", parseFrames, C::frames},
        {"wait", parseWait, C::wait},
        {"waitfor", parseWaitFor, C::waitFor},
        {"expect", parseExpect, C::expect},
        {"timescale", parseTimeScale, C::timeScale},
        {"key", parseKey, C::key},
        {"axis", parseAxis, C::axis},
        {"button", parseButton, C::button},
        {"click", parseRef, C::pointer},
        {"press", parseRef, C::pointer},
        {"release", parseRef, C::pointer},
        {"tap", parseTap, C::tap},
        {"touch", parseTouch, C::touch},
        {"walkto", parseWalkTo, C::walkTo},
        {"call", parseCall, C::call},
        {"set", parseSet, C::set},
        {"move", parseMove, C::move},
        {"place", parsePlace, C::move},
        {"mark", parseRef, C::mark},
        {"store", parseStore, C::store},
        {"dump", parseRef, C::dump},
        {"screenshot", parseScreenshot, C::screenshot},
    };
    for (const Entry& e : table)
        if (name == e.name) return &e;
    return nullptr;
}

bool ScriptRunner::execute(const Command& c, std::string* failure) {
    // c.run is filled in by parseLine, so c must be a command that parse accepted.
    return c.run(*this, c, failure);
}

// ---- Reading the script

bool ScriptRunner::Commands::parseLine(const std::string& line, int number, Command& c, bool* empty,
                                       std::string* error) {
    std::vector<Token> t;
    *empty = false;
    // A line without tokens succeeds with *empty set, and c is then left unfilled. Any other line
    // has its number, name and source recorded before the checks.
    if (!tokenize(line, t, error)) return false;
    if (t.empty()) {
        *empty = true;
        return true;
    }
    c.line = number;
    c.name = t[0].text;
    c.args.assign(t.begin() + 1, t.end());
    c.source = written(t, 0, t.size());
    // A quoted first word is refused even if it spells a command.
    if (t[0].quoted) {
        *error = "a line starts with a command";
        return false;
    }
    const Entry* entry = find(c.name);
    if (!entry) {
        *error = "unknown command \"" + c.name + "\"";
        return false;
    }
    c.run = entry->run;
    // args works on c itself, so the numbers its checks read are already in place when the command
    // is handed back.
    Args args(c, error);
    return entry->parse(args);
}

// Nothing is run here, so a mistake in the last line can be found before the first command has had
// an effect. Reading stops at the first bad line; commands already read stay in out, which is
// added to and not cleared.
bool ScriptRunner::parse(std::string_view script, std::vector<Command>& out, std::string* error) {
    std::istringstream in{std::string(script)};
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank lines count too, so the number in a message matches the line in the script.
        ++number;
        Command c;
        bool empty = false;
        std::string err;
        if (!Commands::parseLine(line, number, c, &empty, &err)) {
            *error = "line " + std::to_string(number) + ": " + err;
            return false;
        }
        if (!empty) out.push_back(std::move(c));
    }
    return true;
}

} // namespace ape
