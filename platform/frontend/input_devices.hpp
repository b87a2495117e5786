#pragma once
// Input devices: SDL keyboard, mouse and touch events into the engine's input model. Keys go in by
// name ("A", "Escape", "F5", "Space", "Left Shift"...), W/A/S/D and the arrows drive "Horizontal"
// and "Vertical", Space holds the virtual button "Jump" and Left Shift "Sprint"; mouse motion gives
// "Mouse X" and "Mouse Y" while the cursor is locked or a button is held. Touches reach the UI and
// the touch controls through the input model, a finger on the left drives the virtual joystick,
// swipes on the right look around, and on-screen "Jump" and "Sprint" buttons stand in when the
// scene has no touch controls of its own.
#include "platform/core/world.hpp"
#include "platform/touch/fingers.hpp"

#include <SDL.h>

#include <map>
#include <string>
#include <vector>

namespace ape {

// What the touch overlay shows, for the UI pass.
struct TouchOverlay {
    bool visible = false;
    bool stick = false;
    Vec2 stickCentre{0.0f};
    float stickRadius = 0;
    Vec2 knob{0.0f};
    std::vector<TouchButtonView> buttons;
};

// Our name for an SDL key; empty for keys we do not name.
std::string keyName(SDL_Keycode key);

class InputDevices {
  public:
    explicit InputDevices(World& world) : world_(world) {}

    void handle(const SDL_Event& e);
    // Once per frame, before the world's frame: axes, touches, the joystick (through the world's
    // fingers, which the automation runner feeds too).
    void update();
    // Lets go of everything (focus lost, scene change).
    void releaseAll();

    bool consumeDebugToggle() {
        bool t = debugToggle_;
        debugToggle_ = false;
        return t;
    }
    bool cursorLocked = false;
    float mouseSensitivity = 0.1f; // axis units per pixel
    float swipeSensitivity = 0.1f;
    const TouchOverlay& overlay() const { return overlay_; }

  private:
    Vec2 fingerPoint(float nx, float ny) const;
    Fingers& fingers() { return Fingers::of(world_); }
    float keyAxis(const char* plus1, const char* plus2, const char* minus1, const char* minus2) const;

    World& world_;
    std::map<std::string, bool, std::less<>> held_;
    bool mouseHeld_[3] = {false, false, false};
    bool debugToggle_ = false;
    bool touchMode_ = false;
    int fingersSeen_ = 0;
    TouchOverlay overlay_;
};

} // namespace ape
