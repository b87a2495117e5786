/*
 * Turns device finger events into the input model's state in two stages. The down, move and up
 * calls edit a map of fingers as events arrive; feed, called once a frame, walks that map and
 * writes the touches, the stick and the axes. A finger's role is settled when it lands and kept
 * until feed erases it, so sliding never changes what it controls. Flags left by the previous feed
 * let it send one last neutral value after a release and then leave the model alone.
 */
#include "platform/touch/fingers.hpp"

#include "platform/touch/touch.hpp"
#include "platform/ui/ui_events.hpp"

#include <algorithm>

namespace ape {

namespace {
// A scene with touch controls or a joystick of its own gets no stand-in buttons or stick walking,
// also while it has them switched off (a cut-scene, a panel, the failed box).
template <class T> bool sceneHas(const World& w) {
    return !w.findAll<T>(true).empty();
}
} // namespace

Vec2 Fingers::screenSize() const {
    const Screen& s = world_->screen();
    return {static_cast<float>(s.width), static_cast<float>(s.height)};
}

Vec2 Fingers::stickCentre() const {
    Vec2 s = screenSize();
    float k = s.y / 720.0f;
    VirtualJoystick* js = VirtualJoystick::current(*world_);
    // Layout is scaled by height alone: at 1920 x 1080 k is 1.5, so the default centre is (240,
    // 840).
    return js ? Vec2(js->screenPosition.x, js->screenPosition.y) * k : Vec2(160 * k, s.y - 160 * k);
}

float Fingers::stickRadius() const {
    VirtualJoystick* js = VirtualJoystick::current(*world_);
    return (js ? js->radius : 90.0f) * screenSize().y / 720.0f;
}

std::vector<TouchButtonView> Fingers::fallbackButtons() const {
    Vec2 s = screenSize();
    float k = s.y / 720.0f;
    Input& in = world_->input();
    return {{{s.x - 120 * k, s.y - 130 * k}, 62 * k, "Jump", in.getButton("Jump")},
            {{s.x - 265 * k, s.y - 85 * k}, 50 * k, "Sprint", in.getButton("Sprint")}};
}

void Fingers::down(std::int64_t id, Vec2 p) {
    Finger f;
    f.id = nextTouchId_++;
    f.position = f.start = p;
    Vec2 s = screenSize();
    if (!UiEventSystem::of(*world_).isPointerOverUi(*world_, p)) {
        Vec2 centre = stickCentre();
        float radius = stickRadius();
        bool stickTaken = std::any_of(fingers_.begin(), fingers_.end(),
                                      [](const auto& kv) { return kv.second.role == Finger::Role::Stick; });
        if (!sceneHas<TouchControls>(*world_))
            for (auto& b : fallbackButtons())
                if (glm::length(p - b.centre) <= b.radius * 1.15f) {
                    // The reach is 15% beyond the drawn circle. At k = 1 that is 71.3 and 57.5
                    // pixels against centres about 152 apart, so one finger cannot press both.
                    f.role = Finger::Role::Button;
                    f.button = b.label;
                    world_->input().setButton(b.label, true);
                }
        // The Ui role doubles as "not claimed yet" here. On the left, a finger too far from the
        // stick, or landing while it is taken, stays a plain touch.
        if (f.role == Finger::Role::Ui && !stickTaken && p.x < s.x * 0.45f &&
            glm::length(p - centre) <= radius * 2.2f)
            f.role = Finger::Role::Stick;
        else if (f.role == Finger::Role::Ui && p.x >= s.x * 0.45f)
            f.role = Finger::Role::Look;
    }
    fingers_[id] = f;
}

void Fingers::move(std::int64_t id, Vec2 p) {
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return;
    // Several moves can arrive between two feeds, so the travel adds up until feed reports it.
    it->second.delta += p - it->second.position;
    it->second.position = p;
}

void Fingers::up(std::int64_t id, Vec2 p) {
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return;
    it->second.position = p;
    // The entry has to stay so that feed can still report the end and release a button.
    it->second.ended = true;
}

bool Fingers::isDown(std::int64_t id) const {
    auto it = fingers_.find(id);
    return it != fingers_.end() && !it->second.ended;
}

Vec2 Fingers::position(std::int64_t id) const {
    auto it = fingers_.find(id);
    return it == fingers_.end() ? Vec2(0.0f) : it->second.position;
}

void Fingers::releaseAll() {
    for (auto& [id, f] : fingers_)
        f.ended = true;
}

void Fingers::feed(Vec2 keyAxes) {
    Input& in = world_->input();
    VirtualJoystick* js = VirtualJoystick::current(*world_);
    Vec2 centre = stickCentre();
    float radius = stickRadius();
    bool ownControls = TouchControls::current(*world_) != nullptr;

    // A finger's last frame reports it ended.
    std::vector<Touch> touches;
    stick_ = Vec2(0.0f);
    stickHeld_ = false;
    for (auto it = fingers_.begin(); it != fingers_.end();) {
        Finger& f = it->second;
        // The end went out last feed, so the finger goes now. A tap within one frame takes three
        // feeds: Began, Ended, then this removal, which also lets the button go.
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
            // Beyond the rim only the direction counts: 180 pixels straight up with radius 90
            // gives (0, -2), then (0, -1), and a stick of (0, 1).
            if (glm::length(v) > 1) v = glm::normalize(v);
            stick_ = Vec2(v.x, -v.y); // screen y grows down; up the stick is forward
            stickHeld_ = true;
        }
        if (f.role == Finger::Role::Look && !ownControls && !f.began) {
            in.addAxisDelta("Mouse X", f.delta.x * swipeSensitivity);
            in.addAxisDelta("Mouse Y", -f.delta.y * swipeSensitivity);
        }
        // Travel made before the first report is kept and comes out in the next frame's delta.
        if (!f.began) f.delta = Vec2(0.0f);
        f.began = false;
        ++it;
    }
    // One empty list goes out after the last finger leaves, to clear the model.
    if (!touches.empty() || touchesFed_) in.setTouches(touches);
    touchesFed_ = !touches.empty();

    Vec2 axes = keyAxes;
    if (js) {
        if (stickHeld_ || joystickFed_) js->setStick(stick_);
        joystickFed_ = stickHeld_;
    } else if (!sceneHas<VirtualJoystick>(*world_)) {
        axes += stick_;
    }
    bool deflected = axes != Vec2(0.0f);
    if (deflected || axesFed_) {
        in.setAxis("Horizontal", std::clamp(axes.x, -1.0f, 1.0f));
        in.setAxis("Vertical", std::clamp(axes.y, -1.0f, 1.0f));
    }
    axesFed_ = deflected;
}

} // namespace ape
