#include "platform/frontend/input_devices.hpp"

#include "platform/touch/touch.hpp"
#include "platform/ui/ui_events.hpp"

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
    const char* n = SDL_GetKeyName(key);
    return n ? std::string(n) : std::string();
}

Vec2 InputDevices::screenSize() const {
    const Screen& s = world_.screen();
    return {static_cast<float>(s.width), static_cast<float>(s.height)};
}

Vec2 InputDevices::fingerPoint(float nx, float ny) const {
    return Vec2(nx, ny) * screenSize();
}

float InputDevices::keyAxis(const char* p1, const char* p2, const char* m1, const char* m2) const {
    auto on = [&](const char* k) {
        auto it = held_.find(k);
        return it != held_.end() && it->second;
    };
    return (on(p1) || on(p2) ? 1.0f : 0.0f) - (on(m1) || on(m2) ? 1.0f : 0.0f);
}

void InputDevices::fallbackButtons(std::vector<TouchButtonView>& out) const {
    Vec2 s = screenSize();
    float k = s.y / 720.0f;
    Input& in = world_.input();
    out.push_back({{s.x - 120 * k, s.y - 130 * k}, 62 * k, "Jump", in.getButton("Jump")});
    out.push_back({{s.x - 265 * k, s.y - 85 * k}, 50 * k, "Sprint", in.getButton("Sprint")});
}

void InputDevices::fingerDown(SDL_FingerID sid, Vec2 p) {
    Finger f;
    f.id = nextFingerId_++;
    f.position = f.start = p;
    Vec2 s = screenSize();
    float k = s.y / 720.0f;
    bool overUi = UiEventSystem::of(world_).isPointerOverUi(world_, p);
    if (!overUi) {
        VirtualJoystick* js = VirtualJoystick::current(world_);
        Vec2 centre =
            js ? Vec2(js->screenPosition.x, js->screenPosition.y) * k : Vec2(160 * k, s.y - 160 * k);
        float radius = (js ? js->radius : 90.0f) * k;
        bool stickTaken = std::any_of(fingers_.begin(), fingers_.end(),
                                      [](const auto& kv) { return kv.second.role == Finger::Role::Stick; });
        if (!TouchControls::current(world_)) {
            std::vector<TouchButtonView> buttons;
            fallbackButtons(buttons);
            for (auto& b : buttons)
                if (glm::length(p - b.centre) <= b.radius * 1.15f) {
                    f.role = Finger::Role::Button;
                    f.button = b.label;
                    world_.input().setButton(b.label, true);
                }
        }
        if (f.role == Finger::Role::Ui && !stickTaken && p.x < s.x * 0.45f &&
            glm::length(p - centre) <= radius * 2.2f)
            f.role = Finger::Role::Stick;
        else if (f.role == Finger::Role::Ui && p.x >= s.x * 0.45f)
            f.role = Finger::Role::Look;
    }
    fingers_[sid] = f;
}

void InputDevices::handle(const SDL_Event& e) {
    Input& in = world_.input();
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        bool down = e.type == SDL_KEYDOWN;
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
        if (b < 0) break;
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        touchMode_ = false;
        mouseHeld_[b] = down;
        in.setMousePosition(Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        in.setMouseButton(b, down);
        break;
    }
    case SDL_FINGERDOWN:
        touchMode_ = true;
        fingerDown(e.tfinger.fingerId, fingerPoint(e.tfinger.x, e.tfinger.y));
        break;
    case SDL_FINGERMOTION: {
        auto it = fingers_.find(e.tfinger.fingerId);
        if (it == fingers_.end()) break;
        Vec2 p = fingerPoint(e.tfinger.x, e.tfinger.y);
        it->second.delta += p - it->second.position;
        it->second.position = p;
        break;
    }
    case SDL_FINGERUP: {
        auto it = fingers_.find(e.tfinger.fingerId);
        if (it == fingers_.end()) break;
        it->second.position = fingerPoint(e.tfinger.x, e.tfinger.y);
        it->second.ended = true;
        break;
    }
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll();
        break;
    default:
        break;
    }
}

void InputDevices::releaseAll() {
    Input& in = world_.input();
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
    for (auto& [id, f] : fingers_)
        f.ended = true;
}

void InputDevices::update() {
    Input& in = world_.input();
    Vec2 s = screenSize();
    float k = s.y / 720.0f;
    VirtualJoystick* js = VirtualJoystick::current(world_);
    Vec2 centre = js ? Vec2(js->screenPosition.x, js->screenPosition.y) * k : Vec2(160 * k, s.y - 160 * k);
    float radius = (js ? js->radius : 90.0f) * k;
    bool ownControls = TouchControls::current(world_) != nullptr;

    // Touches for the UI and the touch controls; a finger's last frame reports it ended.
    std::vector<Touch> touches;
    stick_ = Vec2(0.0f);
    bool stickHeld = false;
    for (auto it = fingers_.begin(); it != fingers_.end();) {
        Finger& f = it->second;
        if (f.endReported) {
            if (f.role == Finger::Role::Button) in.setButton(f.button, false);
            it = fingers_.erase(it);
            continue;
        }
        Touch t;
        t.id = f.id;
        // A touch begins where the finger landed, even when it moved before the frame.
        t.position = f.began ? f.start : f.position;
        t.delta = f.began ? Vec2(0.0f) : f.delta;
        t.phase = f.began                    ? Touch::Phase::Began
                  : f.ended                  ? Touch::Phase::Ended
                  : glm::length(f.delta) > 0 ? Touch::Phase::Moved
                                             : Touch::Phase::Stationary;
        if (!f.began && f.ended) f.endReported = true;
        touches.push_back(t);
        if (f.role == Finger::Role::Stick && !f.ended) {
            Vec2 v = (f.position - centre) / std::max(radius, 1.0f);
            if (glm::length(v) > 1) v = glm::normalize(v);
            stick_ = Vec2(v.x, -v.y); // screen y grows down; up the stick is forward
            stickHeld = true;
        }
        if (f.role == Finger::Role::Look && !ownControls && !f.began) {
            in.addAxisDelta("Mouse X", f.delta.x * swipeSensitivity);
            in.addAxisDelta("Mouse Y", -f.delta.y * swipeSensitivity);
        }
        if (!f.began) f.delta = Vec2(0.0f);
        f.began = false;
        ++it;
    }
    in.setTouches(std::move(touches));

    float h = keyAxis("D", "Right", "A", "Left"), v = keyAxis("W", "Up", "S", "Down");
    if (js) {
        js->setStick(stick_);
    } else {
        h += stick_.x;
        v += stick_.y;
    }
    in.setAxis("Horizontal", std::clamp(h, -1.0f, 1.0f));
    in.setAxis("Vertical", std::clamp(v, -1.0f, 1.0f));

    // What the overlay shows.
    overlay_ = TouchOverlay{};
    overlay_.visible = touchMode_;
    if (!touchMode_) return;
    overlay_.stick = !js || js->isActiveAndEnabled();
    overlay_.stickCentre = centre;
    overlay_.stickRadius = radius;
    overlay_.knob = centre + Vec2(stick_.x, -stick_.y) * radius * (stickHeld ? 1.0f : 0.0f);
    if (TouchControls* tc = TouchControls::current(world_)) {
        for (auto& z : tc->zones) {
            if (z.button.empty() || !z.enabled || !in.touchZoneEnabled(z.name)) continue;
            Vec2 a = Vec2(z.min.x, z.min.y) * s, b = Vec2(z.max.x, z.max.y) * s;
            overlay_.buttons.push_back(
                {(a + b) * 0.5f, 0.35f * std::min(b.x - a.x, b.y - a.y), z.button, in.getButton(z.button)});
        }
    } else {
        fallbackButtons(overlay_.buttons);
    }
}

} // namespace ape
