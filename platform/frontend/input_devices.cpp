/*
 * Turns SDL events into the engine's input model and works out what the touch overlay shows.
 * handle() takes one event at a time and remembers which keys and mouse buttons are down; update()
 * then turns the held movement keys into a direction for the world's fingers and rebuilds the
 * overlay from their state. Touch mode links the two: a key or mouse button switches it off in
 * handle(), and a change in the finger count switches it on in update().
 */
#include "platform/frontend/input_devices.hpp"

#include "platform/touch/touch.hpp"

#include <algorithm>
#include <cctype>

namespace ape {

std::string keyName(SDL_Keycode key) {
    switch (key) {
    case SDLK_LSHIFT:
        return "Left Shift";
    case SDLK_RSHIFT:
        return "Right Shift";
    case SDLK_LCTRL:
        return "Left Ctrl";
    case SDLK_RCTRL:
        return "Right Ctrl";
    case SDLK_LALT:
        return "Left Alt";
    case SDLK_RALT:
        return "Right Alt";
    case SDLK_AC_BACK:
        return "Escape"; // a phone's back key is the game's escape
    default:
        break;
    }
    // SDL gives an empty string for a key it has no name for; handle() drops such keys.
    const char* n = SDL_GetKeyName(key);
    return n ? std::string(n) : std::string();
}

// SDL reports touches as fractions of the window, so 0.25 across a 1280-wide screen is pixel 320.
Vec2 InputDevices::fingerPoint(float nx, float ny) const {
    const Screen& s = world_.screen();
    return Vec2(nx * static_cast<float>(s.width), ny * static_cast<float>(s.height));
}

float InputDevices::keyAxis(const char* p1, const char* p2, const char* m1, const char* m2) const {
    auto on = [&](const char* k) {
        auto it = held_.find(k);
        return it != held_.end() && it->second;
    };
    // Either key of a pair counts once, and opposite keys cancel: D with Right gives 1, D with A
    // gives 0.
    return (on(p1) || on(p2) ? 1.0f : 0.0f) - (on(m1) || on(m2) ? 1.0f : 0.0f);
}

void InputDevices::handle(const SDL_Event& e) {
    Input& in = world_.input();
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        bool down = e.type == SDL_KEYDOWN;
        // Auto-repeat is dropped, so holding a key reaches the input model as a single press.
        if (down && e.key.repeat) break;
        std::string name = keyName(e.key.keysym.sym);
        if (name.empty()) break;
        if (down && name == "F3") debugToggle_ = true;
        touchMode_ = false;
        held_[name] = down;
        in.setKey(name, down);
        // Letters answer to either case ("M" and "m").
        if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0])))
            in.setKey(std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])))),
                      down);
        if (name == "Space") in.setButton("Jump", down);
        if (name == "Left Shift") in.setButton("Sprint", down);
        break;
    }
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break; // touches arrive as fingers
        in.setMousePosition(Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        // Left or right held counts as dragging; the middle button does not. SDL's y grows
        // downwards, so it is negated: 10 pixels up at 0.1 per pixel adds 1 to "Mouse Y".
        if (cursorLocked || mouseHeld_[0] || mouseHeld_[1]) {
            in.addAxisDelta("Mouse X", static_cast<float>(e.motion.xrel) * mouseSensitivity);
            in.addAxisDelta("Mouse Y", -static_cast<float>(e.motion.yrel) * mouseSensitivity);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                : e.button.button == SDL_BUTTON_RIGHT  ? 1
                : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                       : -1;
        // Extra buttons map to -1 and must leave before b indexes the three-entry mouseHeld_.
        if (b < 0) break;
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        touchMode_ = false;
        mouseHeld_[b] = down;
        in.setMousePosition(Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        in.setMouseButton(b, down);
        break;
    }
    case SDL_FINGERDOWN:
        fingers().down(e.tfinger.fingerId, fingerPoint(e.tfinger.x, e.tfinger.y));
        break;
    case SDL_FINGERMOTION:
        fingers().move(e.tfinger.fingerId, fingerPoint(e.tfinger.x, e.tfinger.y));
        break;
    case SDL_FINGERUP:
        fingers().up(e.tfinger.fingerId, fingerPoint(e.tfinger.x, e.tfinger.y));
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll();
        break;
    default:
        break;
    }
}

void InputDevices::releaseAll() {
    Input& in = world_.input();
    // Entries stay in the map with their flag cleared. One-character names are released in lower
    // case too, because handle() pressed letters under both names.
    for (auto& [name, down] : held_)
        if (down) {
            in.setKey(name, false);
            if (name.size() == 1)
                in.setKey(
                    std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])))),
                    false);
            down = false;
        }
    in.setButton("Jump", false);
    in.setButton("Sprint", false);
    for (int b = 0; b < 3; ++b)
        if (mouseHeld_[b]) {
            in.setMouseButton(b, false);
            mouseHeld_[b] = false;
        }
    fingers().releaseAll();
}

void InputDevices::update() {
    Input& in = world_.input();
    Fingers& fingers = this->fingers();
    fingers.swipeSensitivity = swipeSensitivity;
    // Fed before the overlay is built below, so that it shows this frame's stick.
    fingers.feed(Vec2(keyAxis("D", "Right", "A", "Left"), keyAxis("W", "Up", "S", "Down")));
    VirtualJoystick* js = VirtualJoystick::current(world_);
    const Screen& screen = world_.screen();
    Vec2 s(static_cast<float>(screen.width), static_cast<float>(screen.height));

    // What the overlay shows: it comes with a new finger (a script's too) and goes with a key.
    if (fingers.fingersDown() != fingersSeen_) touchMode_ = true;
    fingersSeen_ = fingers.fingersDown();
    overlay_ = TouchOverlay{};
    overlay_.visible = touchMode_;
    if (!touchMode_) return;
    // The scene's own stick and buttons show while it has them on; stand-ins only for a scene with none.
    overlay_.stick = js ? js->isActiveAndEnabled() : world_.findAll<VirtualJoystick>(true).empty();
    overlay_.stickCentre = fingers.stickCentre();
    overlay_.stickRadius = fingers.stickRadius();
    // The stick's y points up and the screen's down, hence the flip; the knob rests at the centre
    // while nothing holds the stick.
    overlay_.knob = overlay_.stickCentre + Vec2(fingers.stick().x, -fingers.stick().y) *
                                               overlay_.stickRadius * (fingers.stickHeld() ? 1.0f : 0.0f);
    if (TouchControls* tc = TouchControls::current(world_)) {
        for (auto& z : tc->zones) {
            if (z.button.empty() || !z.enabled || !in.touchZoneEnabled(z.name)) continue;
            // Zones are fractions of the screen. One that covers 200 by 100 pixels gets a button
            // in its middle with radius 0.35 * 100 = 35.
            Vec2 a = Vec2(z.min.x, z.min.y) * s, b = Vec2(z.max.x, z.max.y) * s;
            overlay_.buttons.push_back(
                {(a + b) * 0.5f, 0.35f * std::min(b.x - a.x, b.y - a.y), z.button, in.getButton(z.button)});
        }
    } else if (world_.findAll<TouchControls>(true).empty()) {
        overlay_.buttons = fingers.fallbackButtons();
    }
}

} // namespace ape
