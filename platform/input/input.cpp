/*
 * Collects device changes as they arrive and presents them to game code as a steady picture for
 * one frame. The feeding calls update held states and pending edges at once; beginFrame() then
 * turns the pending edges and deltas into the ones that the reading calls return. It must
 * therefore run once a frame, after the devices have been fed and before game code reads.
 */
#include "platform/input/input.hpp"

namespace ape {

// Only a change of state records an edge, so a repeated key-down event does not count as a second
// press. A tap that starts and ends between two frames leaves both pending flags set.
void Input::press(Switch& s, bool down) {
    if (down && !s.held) s.pendingDown = true;
    if (!down && s.held) s.pendingUp = true;
    s.held = down;
}

// Searching with find() keeps a query from creating an entry, and the transparent comparator
// avoids building a string for it.
const Input::Switch* Input::lookup(const std::map<std::string, Switch, std::less<>>& m, std::string_view n) {
    auto it = m.find(n);
    return it == m.end() ? nullptr : &it->second;
}

// Adds the steady value and this frame's delta, so a stick at 0.5 and a swipe of 0.2 under one
// name read 0.7.
float Input::getAxis(std::string_view name) const {
    float v = 0;
    if (auto it = axes_.find(name); it != axes_.end()) v += it->second;
    if (auto it = frameDeltas_.find(name); it != frameDeltas_.end()) v += it->second;
    return v;
}

bool Input::getKey(std::string_view n) const {
    auto* s = lookup(keys_, n);
    // A tap released before the frame began is no longer held, but its down edge still makes it
    // read as pressed for that one frame.
    return s && (s->held || s->down);
}
bool Input::getKeyDown(std::string_view n) const {
    auto* s = lookup(keys_, n);
    return s && s->down;
}
bool Input::getKeyUp(std::string_view n) const {
    auto* s = lookup(keys_, n);
    return s && s->up;
}
bool Input::anyKeyDown() const {
    for (auto& [n, s] : keys_)
        if (s.down) return true;
    return false;
}
bool Input::getButton(std::string_view n) const {
    auto* s = lookup(buttons_, n);
    return s && (s->held || s->down);
}
bool Input::getButtonDown(std::string_view n) const {
    auto* s = lookup(buttons_, n);
    return s && s->down;
}
bool Input::getButtonUp(std::string_view n) const {
    auto* s = lookup(buttons_, n);
    return s && s->up;
}
bool Input::getMouseButton(int b) const {
    auto it = mouseButtons_.find(b);
    return it != mouseButtons_.end() && (it->second.held || it->second.down);
}
bool Input::getMouseButtonDown(int b) const {
    auto it = mouseButtons_.find(b);
    return it != mouseButtons_.end() && it->second.down;
}
bool Input::getMouseButtonUp(int b) const {
    auto it = mouseButtons_.find(b);
    return it != mouseButtons_.end() && it->second.up;
}

bool Input::touchZoneEnabled(std::string_view name) const {
    auto it = zones_.find(name);
    return it == zones_.end() || it->second;
}
void Input::setTouchZoneEnabled(std::string_view name, bool enabled) {
    auto it = zones_.find(name);
    if (it == zones_.end())
        zones_.emplace(std::string(name), enabled);
    else
        it->second = enabled;
}

void Input::setAxis(std::string_view name, float value) {
    auto it = axes_.find(name);
    if (it == axes_.end())
        axes_.emplace(std::string(name), value);
    else
        it->second = value;
}
void Input::addAxisDelta(std::string_view name, float delta) {
    auto it = pendingDeltas_.find(name);
    if (it == pendingDeltas_.end())
        pendingDeltas_.emplace(std::string(name), delta);
    else
        it->second += delta;
}
void Input::setKey(std::string_view name, bool down) {
    auto it = keys_.find(name);
    if (it == keys_.end()) it = keys_.emplace(std::string(name), Switch{}).first;
    press(it->second, down);
}
void Input::setButton(std::string_view name, bool down) {
    auto it = buttons_.find(name);
    if (it == buttons_.end()) it = buttons_.emplace(std::string(name), Switch{}).first;
    press(it->second, down);
}
void Input::setMouseButton(int button, bool down) {
    press(mouseButtons_[button], down);
}

// Goes through press(), so whatever was held reports an up edge in the next frame. Touches vanish
// without an Ended phase, while pending deltas, touch zones and the mouse position are kept.
void Input::releaseAll() {
    for (auto& [n, s] : keys_)
        press(s, false);
    for (auto& [n, s] : buttons_)
        press(s, false);
    for (auto& [n, s] : mouseButtons_)
        press(s, false);
    for (auto& [n, v] : axes_)
        v = 0;
    touches_.clear();
}

void Input::beginFrame() {
    auto latch = [](Switch& s) {
        s.down = s.pendingDown;
        s.up = s.pendingUp;
        // Clearing the pending flags limits each edge to a single frame.
        s.pendingDown = s.pendingUp = false;
    };
    for (auto& [n, s] : keys_)
        latch(s);
    for (auto& [n, s] : buttons_)
        latch(s);
    for (auto& [n, s] : mouseButtons_)
        latch(s);
    for (auto& [n, v] : frameDeltas_)
        v = 0;
    // Moves each sum over and zeroes it, so motion counts once: deltas of 3 and 4 read as 7 in the
    // next frame and 0 in the one after.
    for (auto& [n, v] : pendingDeltas_) {
        frameDeltas_[n] = v;
        v = 0;
    }
}

} // namespace ape
