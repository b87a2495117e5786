#pragma once
// Fingers on the screen as a device reports them (pixels, origin top-left), turned into the input
// model's touches once a frame. Where a finger lands decides what it does for its whole life: on a
// UI element it is only a touch (the UI and the touch controls read it); near the virtual joystick
// on the left it is the stick; on the right half it looks around ("Mouse X" and "Mouse Y") unless
// the scene has touch controls of its own; in a scene with no touch controls at all (not merely
// switched off), on-screen "Jump" and "Sprint" buttons stand in for them. The front end's devices
// and the automation runner feed the same one.
#include "platform/core/world.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ape {

// An on-screen button of the touch overlay.
struct TouchButtonView {
    Vec2 centre;
    float radius;
    std::string label;
    bool held;
};

class Fingers : public System {
  public:
    static Fingers& of(World& w) {
        Fingers& f = w.systemOrAdd<Fingers>();
        f.world_ = &w;
        return f;
    }

    // A device's finger ids may be any number; a finger's touch gets a fresh id of its own.
    void down(std::int64_t id, Vec2 p);
    void move(std::int64_t id, Vec2 p);
    void up(std::int64_t id, Vec2 p);
    bool isDown(std::int64_t id) const;
    int fingersDown() const { return nextTouchId_; } // how many fingers ever went down
    Vec2 position(std::int64_t id) const;            // where a finger that is down is now
    void releaseAll();

    // Once a frame, before the world's frame: the touches, the stick and the look axes. keyAxes is
    // the keyboard's ("Horizontal", "Vertical"); the stick adds to it when the scene has no virtual
    // joystick. The movement axes are written only while keys or stick deflect them (and once more
    // when they let go), so what a script set stays otherwise.
    void feed(Vec2 keyAxes = Vec2(0.0f));

    float swipeSensitivity = 0.1f;        // look axis units per pixel of swipe
    Vec2 stick() const { return stick_; } // x right, y forward
    bool stickHeld() const { return stickHeld_; }
    Vec2 stickCentre() const;
    float stickRadius() const;
    // The stand-in Jump and Sprint buttons, for a scene without touch controls.
    std::vector<TouchButtonView> fallbackButtons() const;

  private:
    struct Finger {
        int id;
        Vec2 position;
        Vec2 delta{0.0f};
        Vec2 start;
        bool began = true;
        bool ended = false;
        bool endReported = false; // a touch ends one frame after it began at the soonest
        enum class Role { Ui, Stick, Look, Button } role = Role::Ui;
        std::string button;
    };
    Vec2 screenSize() const;

    World* world_ = nullptr;
    std::map<std::int64_t, Finger> fingers_;
    int nextTouchId_ = 0;
    Vec2 stick_{0.0f};
    bool stickHeld_ = false;
    bool touchesFed_ = false; // the input model holds touches from the last feed
    bool axesFed_ = false;    // the movement axes were written by the last feed
    bool joystickFed_ = false;
};

} // namespace ape
