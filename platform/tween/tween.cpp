/*
 * Moves and rotates objects over time along easing curves. Each start method fills in a Tween and
 * hands it to add(), which retires a tween of the same kind on the same object; update() then
 * advances the list every frame. Start poses, and durations that depend on a speed, are worked out
 * in begin() on the first update after the delay, not at the request. Ended tweens are only marked
 * dead until update() erases them after its loop, so stopping one never shifts the list mid-loop.
 */
#include "platform/tween/tween.hpp"

#include "platform/log/log.hpp"

#include <algorithm>
#include <cmath>

namespace ape {

float ease(Ease e, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    constexpr float pi = 3.14159265358979f;
    switch (e) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return t * (2 - t);
    case Ease::InOutQuad:
        return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic: {
        float u = t - 1;
        return u * u * u + 1;
    }
    case Ease::InOutCubic:
        return t < 0.5f ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1;
    case Ease::InSine:
        return 1 - std::cos(t * pi / 2);
    case Ease::OutSine:
        return std::sin(t * pi / 2);
    case Ease::InOutSine:
        return -(std::cos(pi * t) - 1) / 2;
    case Ease::InExpo:
        // 2 to the power -10 is about 0.001, not 0, so the exponential curves return their end
        // points explicitly; otherwise a tween would begin or end with a small jump.
        return t == 0 ? 0 : std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo:
        return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
        if (t == 0 || t == 1) return t;
        return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::OutBack: {
        const float c1 = 1.70158f, c3 = c1 + 1;
        float u = t - 1;
        return 1 + c3 * u * u * u + c1 * u * u;
    }
    case Ease::OutBounce: {
        // Four parabolas that meet at 1, each dip shallower than the last. At t = 0.5 the second
        // applies: t becomes about -0.045, giving 0.0156 + 0.75 = 0.766.
        const float n = 7.5625f, d = 2.75f;
        if (t < 1 / d) return n * t * t;
        if (t < 2 / d) {
            t -= 1.5f / d;
            return n * t * t + 0.75f;
        }
        if (t < 2.5f / d) {
            t -= 2.25f / d;
            return n * t * t + 0.9375f;
        }
        t -= 2.625f / d;
        return n * t * t + 0.984375f;
    }
    }
    return t;
}

TweenId Tweens::add(Tween t) {
    // Replacement happens at the request, so an old move stops even if the new one still has a
    // delay to wait, and its completion is not called. A move and a rotation on one object run
    // side by side.
    for (auto& o : tweens_)
        if (!o.dead && o.kind == t.kind && o.object.get() == t.object.get()) o.dead = true;
    t.id = next_++;
    t.delay = std::max(0.0f, t.opts.delay);
    tweens_.push_back(std::move(t));
    return tweens_.back().id;
}

TweenId Tweens::moveTo(GameObject& o, Vec3 target, float speed, TweenOptions opts) {
    if (speed <= 0) {
        log("Tween moveTo on ", o.path(), " needs a speed above 0");
        return 0;
    }
    Tween t;
    t.kind = Motion::Move;
    t.object = Ref<GameObject>(&o);
    t.to = target;
    t.speed = speed;
    t.worldTarget = opts.space == Space::World;
    t.opts = std::move(opts);
    return add(std::move(t));
}

TweenId Tweens::moveToOver(GameObject& o, Vec3 target, float seconds, TweenOptions opts) {
    Tween t;
    t.kind = Motion::Move;
    t.object = Ref<GameObject>(&o);
    t.to = target;
    t.duration = std::max(0.0f, seconds);
    t.worldTarget = opts.space == Space::World;
    t.opts = std::move(opts);
    return add(std::move(t));
}

TweenId Tweens::moveBy(GameObject& o, Vec3 offset, float seconds, TweenOptions opts) {
    Tween t;
    t.kind = Motion::Move;
    t.object = Ref<GameObject>(&o);
    t.worldOffset = offset;
    t.relative = true;
    t.selfSpace = opts.space == Space::Self;
    t.duration = std::max(0.0f, seconds);
    t.opts = std::move(opts);
    return add(std::move(t));
}

TweenId Tweens::rotateBy(GameObject& o, Vec3 axis, float turns, float seconds, TweenOptions opts) {
    Tween t;
    t.kind = Motion::Rotate;
    t.object = Ref<GameObject>(&o);
    float len = glm::length(axis);
    t.axis = len > 1e-6f ? axis / len : Vec3(0, 1, 0);
    t.degrees = turns * 360.0f;
    t.selfSpace = opts.space == Space::Self;
    t.duration = std::max(0.0f, seconds);
    t.opts = std::move(opts);
    return add(std::move(t));
}

TweenId Tweens::rotateBy(GameObject& o, Vec3 turns, float seconds, TweenOptions opts) {
    // Turns per axis, taken as one turn about their common direction.
    float len = glm::length(turns);
    // For example (0.3, 0.4, 0) has length 0.5, so it becomes half a turn, 180 degrees, about
    // (0.6, 0.8, 0).
    return rotateBy(o, len > 1e-6f ? turns / len : Vec3(0, 1, 0), len, seconds, std::move(opts));
}

void Tweens::begin(Tween& t) {
    t.started = true;
    Transform& tr = t.object->transform;
    GameObject* parent = t.object->parent();
    auto toLocal = [&](Vec3 world) {
        return parent ? parent->transform.inverseTransformPoint(world) : world;
    };
    if (t.kind == Motion::Move) {
        t.from = tr.localPosition;
        if (t.relative) {
            // A Self offset is turned into world axes by the object's rotation; its scale is not
            // applied. The end point is then stored in the parent's space, so a parent that moves
            // later carries the path along.
            Vec3 delta = t.selfSpace ? tr.rotation() * t.worldOffset : t.worldOffset;
            t.to = toLocal(tr.position() + delta);
        } else if (t.worldTarget) {
            Vec3 world = t.to;
            // Measured before the conversion to local space, so the speed counts world units even
            // under a scaled parent. 10 units at speed 4 take 2.5 seconds.
            if (t.speed > 0) t.duration = glm::length(world - tr.position()) / t.speed;
            t.to = toLocal(world);
        } else if (t.speed > 0) {
            t.duration = glm::length(t.to - t.from) / t.speed;
        }
    } else {
        // Holds a local rotation for Self and a world rotation otherwise; update() has to combine
        // it and write it back in the same space.
        t.start = t.selfSpace ? tr.localRotation : tr.rotation();
    }
}

void Tweens::stop(TweenId id) {
    for (auto& t : tweens_)
        if (t.id == id) t.dead = true;
}

void Tweens::stop(GameObject& o) {
    for (auto& t : tweens_)
        if (t.object.get() == &o) t.dead = true;
}

bool Tweens::isTweening(const GameObject& o) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](const Tween& t) { return !t.dead && t.object && t.object.get() == &o; });
}

bool Tweens::isRunning(TweenId id) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](const Tween& t) { return t.id == id && !t.dead && t.object; });
}

std::size_t Tweens::count() const {
    return static_cast<std::size_t>(
        std::count_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return !t.dead && t.object; }));
}

void Tweens::update(World& w) {
    // The count is taken once, so tweens added by a completion wait for the next update.
    const std::size_t n = tweens_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (tweens_[i].dead) continue;
        if (!tweens_[i].object) {
            tweens_[i].dead = true;
            continue;
        }
        Tween& t = tweens_[i];
        float dt = t.opts.ignoreTimeScale ? w.time().unscaledDeltaTime : w.time().deltaTime;
        if (t.delay > 0) {
            t.delay -= dt;
            if (t.delay > 0) continue;
            // Time left over after the delay counts towards the motion: a delay of 0.25 with
            // frames of 0.1 ends in the third frame with 0.05 to spend.
            dt = -t.delay;
            t.delay = 0;
        }
        if (!t.started) begin(t);
        t.elapsed += dt;
        // A little slack, so that frame times adding up to the duration end it on that frame.
        float k = t.duration > 0 && t.elapsed + 1e-5f < t.duration ? t.elapsed / t.duration : 1.0f;
        // A duration of zero also gives k = 1, so such a tween jumps to its end and completes in
        // its first update after the delay.
        float e = k >= 1 ? 1.0f : ease(t.opts.ease, k);
        Transform& tr = t.object->transform;
        if (t.kind == Motion::Move) {
            tr.localPosition = t.from + (t.to - t.from) * e;
        } else {
            // The turn is rebuilt from the start pose each frame, so rounding errors do not add
            // up. start * q turns about the object's own axes, q * start about the world's.
            Quat q = angleAxis(t.degrees * e, t.axis);
            if (t.selfSpace)
                tr.localRotation = glm::normalize(t.start * q);
            else
                tr.setRotation(q * t.start);
        }
        if (k < 1) continue;
        // Marked before the callbacks run, so isRunning() is already false for this tween inside
        // them.
        t.dead = true;
        // The completion may start tweens, which moves this list: copy what it needs first.
        Ref<GameObject> target =
            t.opts.onCompleteTarget ? Ref<GameObject>(t.opts.onCompleteTarget) : t.object;
        std::string method = t.opts.onComplete;
        Value arg = t.opts.onCompleteArg;
        auto done = t.opts.done;
        if (!method.empty()) {
            int called = 0;
            if (GameObject* g = target.get())
                called = arg.kind == ape::Kind::None ? g->sendMessage(method) : g->sendMessage(method, arg);
            if (called == 0) log("Tween completion: no method ", method, " to call on its target");
        }
        if (done) done();
    }
    std::erase_if(tweens_, [](const Tween& t) { return t.dead; });
}

void Tweens::onSceneUnloaded(World&) {
    std::erase_if(tweens_, [](const Tween& t) { return !t.object; });
}

} // namespace ape
