#pragma once
// The tweening facility: moves an object to a point at a speed, or by an offset over a time, and
// rotates it by a fraction of a turn about an axis over a time, along an easing curve, in scaled
// time (at time scale 0 tweens stand still). On completion it calls a method by name on a target
// object (the tweened one unless set) and any callback given in code. A new tween of the same kind
// on an object replaces the running one.
//
//   ape::Tweens::of(world()).moveBy(door, {0, -2, 0}, 2, {.space = ape::Space::Self});
//   ape::Tweens::of(world()).rotateBy(barrier, {1, 0, 0}, 0.25f, 3, {.onComplete = "Opened"});
#include "platform/core/world.hpp"

#include <functional>
#include <string>
#include <vector>

namespace ape {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    OutBack,
    OutBounce
};
// The curve at t in 0..1; every curve starts at 0 and ends at 1.
float ease(Ease e, float t);

enum class Space { World, Self };

struct TweenOptions {
    Ease ease = Ease::InOutQuad; // the default easing
    Space space = Space::World;  // Self: offsets and axes in the object's own axes
    float delay = 0;             // seconds before it starts
    bool ignoreTimeScale = false;
    std::string onComplete;                 // method called by name on completion
    GameObject* onCompleteTarget = nullptr; // default: the tweened object
    Value onCompleteArg;                    // passed when not None
    std::function<void()> done;             // called after onComplete
};

using TweenId = std::uint32_t;

class Tweens : public System {
  public:
    static Tweens& of(World& w) { return w.systemOrAdd<Tweens>(); }

    // To a world point (or a local one with Space::Self) at `speed` units per second.
    TweenId moveTo(GameObject& o, Vec3 target, float speed, TweenOptions opts = {});
    // By an offset over `seconds` (world axes, or the object's own with Space::Self).
    TweenId moveBy(GameObject& o, Vec3 offset, float seconds, TweenOptions opts = {});
    // To a point over `seconds`.
    TweenId moveToOver(GameObject& o, Vec3 target, float seconds, TweenOptions opts = {});
    // By `turns` (1 = a full turn; per axis) about the world axes, or its own with Space::Self.
    TweenId rotateBy(GameObject& o, Vec3 turns, float seconds, TweenOptions opts = {});
    TweenId rotateBy(GameObject& o, Vec3 axis, float turns, float seconds, TweenOptions opts);

    void stop(TweenId id);
    void stop(GameObject& o); // every tween of that object, without completion
    bool isTweening(const GameObject& o) const;
    bool isRunning(TweenId id) const;
    std::size_t count() const;

    void update(World& w) override;
    void onSceneUnloaded(World&) override;

  private:
    enum class Motion { Move, Rotate };
    struct Tween {
        TweenId id;
        Motion kind;
        Ref<GameObject> object;
        Vec3 from{0.0f}, to{0.0f}; // Move: local positions
        Quat start{1, 0, 0, 0};    // Rotate: start local rotation
        Vec3 axis{0, 1, 0};
        float degrees = 0;
        bool selfSpace = false;
        float duration = 0, elapsed = 0, delay = 0;
        bool started = false;
        bool dead = false;
        TweenOptions opts;
        Vec3 worldOffset{0.0f}; // moveBy in world axes, applied at start
        bool relative = false;  // moveBy: from/to set when it starts
        float speed = 0;        // moveTo at a speed: duration set when it starts
        bool worldTarget = false;
    };
    TweenId add(Tween t);
    void begin(Tween& t);
    std::vector<Tween> tweens_;
    TweenId next_ = 1;
};

} // namespace ape

APE_ENUM(ape::Ease, "Linear", "InQuad", "OutQuad", "InOutQuad", "InCubic", "OutCubic", "InOutCubic", "InSine",
         "OutSine", "InOutSine", "InExpo", "OutExpo", "InOutExpo", "OutBack", "OutBounce")
APE_ENUM(ape::Space, "World", "Self")
