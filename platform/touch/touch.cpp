/*
 * Turns the input model's touches into gestures, button presses and look motion, and drives the
 * joystick's targets and the minimap. TouchGestures and TouchControls each follow a touch by its
 * id from its first frame to its last, in lists of their own, so neither depends on the other. The
 * joystick does not read touches: it acts on the stick value handed to setStick, plus the input
 * axes if asked. The minimap keeps its carrier above the target, and mapPoint measures from that
 * carrier.
 */
#include "platform/touch/touch.hpp"

#include "platform/ui/ui_events.hpp"

#include <algorithm>
#include <cmath>

namespace ape {

APE_REGISTER(PickBounds, t) {
    t.field("centre", &PickBounds::centre);
    t.field("radius", &PickBounds::radius);
    t.field("size", &PickBounds::size);
}

// The stick value is not registered: it is passing state, set through setStick and zeroed on
// disable.
APE_REGISTER(VirtualJoystick, t) {
    t.field("horizontalSpeed", &VirtualJoystick::horizontalSpeed);
    t.field("verticalSpeed", &VirtualJoystick::verticalSpeed);
    t.field("horizontalTarget", &VirtualJoystick::horizontalTarget);
    t.field("verticalTarget", &VirtualJoystick::verticalTarget);
    t.field("horizontalAction", &VirtualJoystick::horizontalAction);
    t.field("verticalAction", &VirtualJoystick::verticalAction);
    t.field("horizontalAxis", &VirtualJoystick::horizontalAxis);
    t.field("verticalAxis", &VirtualJoystick::verticalAxis);
    t.field("enableJoystick", &VirtualJoystick::enableJoystick);
    t.field("readInputAxes", &VirtualJoystick::readInputAxes);
    t.field("screenPosition", &VirtualJoystick::screenPosition);
    t.field("radius", &VirtualJoystick::radius);
    t.method("setSpeeds", &VirtualJoystick::setSpeeds);
    t.method("setTargets", &VirtualJoystick::setTargets);
}

void TouchZone::reflect(RecordBuilder<TouchZone>& b) {
    b.field("name", &TouchZone::name);
    b.field("min", &TouchZone::min);
    b.field("max", &TouchZone::max);
    b.field("enabled", &TouchZone::enabled);
    b.field("button", &TouchZone::button);
    b.field("look", &TouchZone::look);
}

APE_REGISTER(TouchControls, t) {
    t.field("controlPanel", &TouchControls::controlPanel);
    t.field("zones", &TouchControls::zones);
    t.field("lookSensitivity", &TouchControls::lookSensitivity);
    t.method("setZoneEnabled", &TouchControls::setZoneEnabled);
    t.method("showControls", &TouchControls::showControls);
}

APE_REGISTER(Minimap, t) {
    t.field("target", &Minimap::target);
    t.field("height", &Minimap::height);
    t.field("size", &Minimap::size);
    t.field("rotateWithTarget", &Minimap::rotateWithTarget);
    t.field("mapCamera", &Minimap::mapCamera);
    t.method("setTarget", &Minimap::setTarget);
}

APE_REGISTER(MinimapMarker, t) {
    t.field("icon", &MinimapMarker::icon);
    t.field("colour", &MinimapMarker::colour);
    t.field("iconSize", &MinimapMarker::iconSize);
}

// ---- Picking

float PickBounds::intersect(const Ray& r) const {
    const Transform& tr = transform();
    if (radius > 0) {
        Vec3 s = tr.lossyScale();
        // A sphere stays a sphere under uneven scale by taking the largest factor: radius 0.5 at
        // scale (1, 2, 3) becomes 1.5.
        float rad = radius * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
        Vec3 c = tr.transformPoint(centre);
        Vec3 oc = r.origin - c;
        float b = glm::dot(oc, r.direction);
        float cc = glm::dot(oc, oc) - rad * rad;
        // These are the terms of the ray-sphere quadratic for a direction of length 1. From 10
        // units away, aimed at the centre of a sphere of radius 1, b is -10, cc is 99 and disc is
        // 1, so t is 9.
        float disc = b * b - cc;
        if (disc < 0) return -1;
        float sq = std::sqrt(disc);
        float t = -b - sq;
        // A negative near root means the origin is inside or past the sphere. Inside, the far root
        // gives the way out; past it, both are negative and the ray misses.
        if (t < 0) t = -b + sq;
        return t >= 0 ? t : -1;
    }
    // A box: the ray in the object's own space, where the box is axis-aligned.
    Mat4 inv = tr.worldToLocal();
    Vec3 o = Vec3(inv * Vec4(r.origin, 1.0f));
    // The direction is not normalised again after scaling, so t stays a distance along the world
    // ray and can be compared between objects.
    Vec3 d = Vec3(inv * Vec4(r.direction, 0.0f));
    Vec3 lo = centre - size * 0.5f, hi = centre + size * 0.5f;
    float tmin = 0, tmax = 1e30f;
    for (int k = 0; k < 3; ++k) {
        // A ray parallel to this pair of faces would divide by nearly zero; it can only hit if it
        // already runs between them.
        if (std::abs(d[k]) < 1e-9f) {
            if (o[k] < lo[k] || o[k] > hi[k]) return -1;
            continue;
        }
        float t1 = (lo[k] - o[k]) / d[k], t2 = (hi[k] - o[k]) / d[k];
        if (t1 > t2) std::swap(t1, t2);
        // The ray is inside the box where its spans on the three axes overlap. As tmin starts at
        // 0, a box behind the origin misses and an origin inside the box returns 0.
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return -1;
    }
    return tmin;
}

GameObject* TouchGestures::pick(World& w, Vec2 p) const {
    Camera* cam = Camera::active(w);
    if (!cam) return nullptr;
    Ray ray = cam->screenPointToRay(p);
    // An installed picker replaces the PickBounds test entirely; there is no fallback when it
    // finds nothing.
    if (picker_) return picker_(ray, pickDistance, pickMask);
    return pickByBounds(w, ray, pickDistance, pickMask);
}

GameObject* TouchGestures::pickByBounds(const World& w, const Ray& ray, float maxDistance,
                                        std::uint32_t mask) {
    GameObject* best = nullptr;
    float bestT = maxDistance;
    for (PickBounds* b : w.findAll<PickBounds>()) {
        if (!b->enabled() || !(mask & (1u << (b->gameObject().layer & 31)))) continue;
        float t = b->intersect(ray);
        // The limit shrinks with each hit, leaving the nearest. A hit at exactly maxDistance
        // counts, and on a tie the later one wins.
        if (t >= 0 && t <= bestT) {
            bestT = t;
            best = &b->gameObject();
        }
    }
    return best;
}

// ---- Gestures

void TouchGestures::add(Behaviour& owner, GesturePhase phase, Handler h) {
    // The liveness is held beside the pointer so that a dead owner can be noticed without touching
    // it; the pointer itself is only compared.
    handlers_.push_back({&owner, owner.liveness(), phase, std::move(h)});
}

void TouchGestures::removeHandlers(Behaviour& owner) {
    std::erase_if(handlers_, [&](const Entry& e) { return e.owner == &owner; });
}

void TouchGestures::beginFrame(World& w) {
    gestures_.clear();
    const auto& touches = w.input().touches();
    touchCount_ = static_cast<int>(touches.size());
    UiEventSystem* ui = w.system<UiEventSystem>();
    double now = w.time().unscaledTime;
    for (const Touch& t : touches) {
        Gesture g;
        g.fingerIndex = t.id;
        g.touchCount = touchCount_;
        g.position = t.position;
        g.delta = t.delta;
        auto it = std::find_if(active_.begin(), active_.end(), [&](const Active& a) { return a.id == t.id; });
        // A touch first seen midway, without its Began, also starts a gesture, and a Began on a
        // known id starts it afresh.
        if (t.phase == Touch::Phase::Began || it == active_.end()) {
            if (it != active_.end()) active_.erase(it);
            GameObject* picked = pick(w, t.position);
            active_.push_back(
                {t.id, t.position, now, Ref<GameObject>(picked), ui && ui->isPointerOverUi(w, t.position)});
            // Adding to the vector can move its storage, so the iterator has to be taken again.
            it = active_.end() - 1;
            g.phase = GesturePhase::Start;
        } else if (t.phase == Touch::Phase::Ended || t.phase == Touch::Phase::Canceled) {
            g.phase = GesturePhase::Up;
        } else {
            g.phase = GesturePhase::Down;
        }
        g.startPosition = it->start;
        g.actionTime = static_cast<float>(now - it->began);
        g.overUi = it->overUi;
        // The pick follows the finger from frame to frame, while overUi keeps the answer from
        // where the touch began.
        g.pickedObject = g.phase == GesturePhase::Start ? it->pickedRef.get() : pick(w, t.position);
        if (g.phase == GesturePhase::Up) active_.erase(it);
        gestures_.push_back(g);
    }
    // A touch that vanished without an end is forgotten here, and no Up gesture is sent for it.
    std::erase_if(active_, [&](const Active& a) {
        return std::none_of(touches.begin(), touches.end(), [&](const Touch& t) { return t.id == a.id; });
    });
    if (gestures_.empty()) return;
    std::erase_if(handlers_, [](const Entry& e) { return !e.life->alive; });
    auto handlers = handlers_; // a handler may add handlers
    for (const Gesture& g : gestures_)
        for (auto& h : handlers)
            if (h.phase == g.phase && h.life->alive && h.fn) h.fn(g);
}

// ---- Joystick

namespace {
// One mover serves every joystick; the local static is built on first use.
VirtualJoystick::Mover& mover() {
    static VirtualJoystick::Mover m;
    return m;
}
Vec3 axisVector(Axis a) {
    switch (a) {
    case Axis::X:
        return {1, 0, 0};
    case Axis::Y:
        return {0, 1, 0};
    case Axis::Z:
        return {0, 0, 1};
    }
    return {0, 1, 0};
}
void act(GameObject* target, JoystickAction action, Axis axis, float amount) {
    if (!target || amount == 0) return;
    Transform& tr = target->transform;
    if (action == JoystickAction::Rotate) {
        // Multiplying on the right turns about the object's own axis, and normalising keeps
        // rounding errors from building up over many frames.
        tr.localRotation = glm::normalize(tr.localRotation * angleAxis(amount, axisVector(axis)));
    } else if (action == JoystickAction::Translate) {
        // The local axis is rotated into world space first, since the mover expects a world
        // motion.
        Vec3 motion = tr.rotation() * axisVector(axis) * amount;
        if (mover())
            mover()(*target, motion);
        else
            tr.translate(motion);
    }
}
} // namespace

void VirtualJoystick::setMover(Mover m) {
    mover() = std::move(m);
}

void VirtualJoystick::setStick(Vec2 v) {
    float len = glm::length(v);
    // Only the length is limited, so the direction survives: (3, 4) becomes (0.6, 0.8).
    stick_ = len > 1 ? v / len : v;
}

Vec2 VirtualJoystick::axisValues() const {
    Vec2 v = stick_;
    if (readInputAxes) v += Vec2(input().getAxis("Horizontal"), input().getAxis("Vertical"));
    // The sum is clamped per axis, so with input axes added a diagonal may reach (1, 1), longer
    // than the stick alone allows.
    return glm::clamp(v, Vec2(-1.0f), Vec2(1.0f));
}

VirtualJoystick* VirtualJoystick::current(const World& w) {
    for (VirtualJoystick* j : w.findAll<VirtualJoystick>())
        if (j->enabled()) return j;
    return nullptr;
}

void VirtualJoystick::onUpdate() {
    if (!enableJoystick) return;
    Vec2 v = axisValues();
    float dt = time().deltaTime;
    // Scaling by the frame time makes the speed independent of frame rate: full deflection at
    // speed 70 over 0.02 s turns by 1.4 degrees.
    act(horizontalTarget.get(), horizontalAction, horizontalAxis, v.x * horizontalSpeed * dt);
    act(verticalTarget.get(), verticalAction, verticalAxis, v.y * verticalSpeed * dt);
}

// ---- Touch controls

void TouchControls::onEnable() {
    // The input model keeps its own flag per zone name, and onUpdate needs both that and the
    // zone's to be true, so they are brought into line here.
    for (auto& z : zones)
        input().setTouchZoneEnabled(z.name, z.enabled);
}

void TouchControls::onDisable() {
    // While disabled, onUpdate cannot see these touches end, so their buttons are released now.
    for (auto& h : held_)
        for (auto& z : zones)
            if (z.name == h.zone && !z.button.empty()) input().setButton(z.button, false);
    held_.clear();
}

void TouchControls::setZoneEnabled(std::string name, bool enabled) {
    for (auto& z : zones)
        if (z.name == name) z.enabled = enabled;
    input().setTouchZoneEnabled(name, enabled);
    if (enabled) return;
    for (auto& h : held_)
        if (h.zone == name)
            for (auto& z : zones)
                if (z.name == name && !z.button.empty()) input().setButton(z.button, false);
    // Forgetting the touch means a finger still resting there does nothing after the zone is
    // enabled again; only a new Began can claim a zone.
    std::erase_if(held_, [&](const Held& h) { return h.zone == name; });
}

bool TouchControls::zoneEnabled(std::string_view name) const {
    return input().touchZoneEnabled(name);
}

void TouchControls::showControls(bool show) {
    if (GameObject* p = controlPanel.get()) p->setActive(show);
}

TouchControls* TouchControls::current(const World& w) {
    for (TouchControls* t : w.findAll<TouchControls>())
        if (t->enabled()) return t;
    return nullptr;
}

void TouchControls::onUpdate() {
    const Screen& s = world().screen();
    Vec2 size(static_cast<float>(s.width), static_cast<float>(s.height));
    for (const Touch& t : input().touches()) {
        auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.touch == t.id; });
        if (t.phase == Touch::Phase::Began && it == held_.end()) {
            // Zones are fractions of the screen: a touch at (960, 360) on 1280 x 720 becomes
            // (0.75, 0.5).
            Vec2 n = t.position / size;
            for (auto& z : zones) {
                if (!z.enabled || !input().touchZoneEnabled(z.name)) continue;
                // The lower edges belong to the zone and the upper ones do not, so of two zones
                // meeting at 0.5 only the second takes a touch there.
                if (n.x < z.min.x || n.y < z.min.y || n.x >= z.max.x || n.y >= z.max.y) continue;
                held_.push_back({t.id, z.name});
                if (!z.button.empty()) input().setButton(z.button, true);
                // Where zones overlap, the first usable one in the list takes the touch.
                break;
            }
            continue;
        }
        if (it == held_.end()) continue;
        // The zone is looked up by name each frame because the list can change during a touch;
        // null means it is gone.
        const TouchZone* zone = nullptr;
        for (auto& z : zones)
            if (z.name == it->zone) zone = &z;
        if (t.phase == Touch::Phase::Ended || t.phase == Touch::Phase::Canceled) {
            if (zone && !zone->button.empty()) input().setButton(zone->button, false);
            held_.erase(it);
        } else if (zone && zone->look && t.phase == Touch::Phase::Moved) {
            input().addAxisDelta("Mouse X", t.delta.x * lookSensitivity);
            // Screen y grows downwards, so the sign is flipped to make an upward swipe positive.
            input().addAxisDelta("Mouse Y", -t.delta.y * lookSensitivity);
        }
    }
}

// ---- Minimap

void Minimap::addMarker(MinimapMarker& m) {
    for (auto& r : markers_)
        if (r.get() == &m) return;
    markers_.emplace_back(&m);
}

void Minimap::removeMarker(MinimapMarker& m) {
    // References whose marker no longer exists are swept out in the same pass.
    std::erase_if(markers_, [&](const Ref<MinimapMarker>& r) { return !r || r.get() == &m; });
}

std::vector<MinimapMarker*> Minimap::markers() const {
    std::vector<MinimapMarker*> out;
    for (auto& r : markers_)
        if (r && r->isActiveAndEnabled()) out.push_back(r.get());
    return out;
}

Minimap* Minimap::current(const World& w) {
    return w.findFirst<Minimap>();
}

void Minimap::onEnable() {
    // Markers enabled before the map found none to join, so they are gathered here; addMarker
    // ignores those already listed.
    for (MinimapMarker* m : world().findAll<MinimapMarker>())
        addMarker(*m);
}

Vec2 Minimap::mapPoint(Vec3 p) const {
    const GameObject* carrier = mapCamera ? mapCamera.get() : &gameObject();
    Vec3 rel = p - carrier->transform.position();
    if (rotateWithTarget && target) {
        float yaw = glm::radians(target->transform.eulerAngles().y);
        float c = std::cos(-yaw), s = std::sin(-yaw);
        // This undoes the target's yaw so that its heading points up the map. At yaw 90, c is 0
        // and s is -1, and a point 10 units along +x becomes 10 along +z.
        rel = Vec3(rel.x * c + rel.z * s, rel.y, -rel.x * s + rel.z * c);
    }
    // A size of zero or less would divide by zero or mirror the map, so 1 stands in. With size 40,
    // a point 20 units away lands at 0.5.
    float half = size > 0 ? size : 1;
    return {rel.x / half, rel.z / half};
}

void Minimap::onLateUpdate() {
    GameObject* t = target.get();
    if (!t) return;
    GameObject* carrier = mapCamera ? mapCamera.get() : &gameObject();
    Vec3 p = t->transform.position();
    carrier->transform.setPosition(p + Vec3(0, height, 0));
    float yaw = rotateWithTarget ? t->transform.eulerAngles().y : 0;
    // The pitch of 90 degrees turns the carrier to face straight down; the yaw follows the target
    // only when the map rotates with it.
    carrier->transform.setRotation(quatFromEuler(Vec3(90, yaw, 0)));
}

void MinimapMarker::onEnable() {
    // With no map yet, nothing is registered; the map collects the marker when it is enabled.
    if (Minimap* m = Minimap::current(world())) m->addMarker(*this);
}

void MinimapMarker::onDisable() {
    if (Minimap* m = Minimap::current(world())) m->removeMarker(*this);
}

} // namespace ape
