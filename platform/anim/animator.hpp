#pragma once
// Animation components as game code sees them. Both are logical: states and clips advance with
// scaled time and end, and what a behaviour asked for can be observed; how a model shows it is the
// renderer's concern. The animation system advances them after the delayed calls of each frame.
#include "platform/core/world.hpp"
#include "platform/scene/call.hpp"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ape {

// An event on a clip or state: at `time` seconds into it, `method` is called by name on the
// behaviours of the animated object that have it, with the argument its parameter asks for.
struct AnimEvent {
    float time = 0;
    std::string method;
    int intArg = 0;
    float floatArg = 0;
    std::string stringArg;
    static void reflect(RecordBuilder<AnimEvent>& b);
};

// ---- The state machine

struct AnimatorState {
    std::string name;
    AnimClipRef clip; // what the renderer shows; defaults to the state's name
    float length = 1; // seconds, from the clip-length table of the scene
    bool loop = true;
    float speed = 1;
    std::string next; // for states that do not loop: the state that follows at the end (empty: hold)
    std::vector<AnimEvent> events;
    static void reflect(RecordBuilder<AnimatorState>& b);
};

enum class ParamType { Float, Int, Bool, Trigger };
struct AnimatorParameter {
    std::string name;
    ParamType type = ParamType::Float;
    float value = 0; // the default
    static void reflect(RecordBuilder<AnimatorParameter>& b);
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };
// A transition taken when its condition holds (and, with exitTime >= 0, once the state has played that
// far, in normalised time). `from` empty or "Any" means any state; a trigger used is consumed.
struct AnimatorTransition {
    std::string from;
    std::string to;
    std::string parameter; // empty: only the exit time decides
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
    float exitTime = -1;
    float duration = 0.1f; // cross-fade seconds
    static void reflect(RecordBuilder<AnimatorTransition>& b);
};

enum class HumanBone {
    Hips,
    Spine,
    Chest,
    Neck,
    Head,
    LeftShoulder,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightShoulder,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot
};
struct BoneBinding {
    HumanBone bone = HumanBone::Hips;
    Ref<GameObject> object;
    static void reflect(RecordBuilder<BoneBinding>& b);
};

enum class IkGoal { LeftFoot, RightFoot, LeftHand, RightHand };

class Animator : public Behaviour {
    APE_TYPE(Animator)
  public:
    std::vector<AnimatorState> states;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorTransition> transitions;
    std::string defaultState; // empty: the first state
    float speed = 1;
    bool humanoid = true;
    std::vector<BoneBinding> bones; // bones not listed are found as descendants named after the bone
    bool applyRootMotion = false;

    // Plays a state from its start (or from normalizedTime). Unknown names log a line and are ignored.
    void play(std::string_view state, float normalizedTime = 0);
    void crossFade(std::string_view state, float duration, float normalizedTime = 0);
    std::string currentStateName() const;
    bool isInState(std::string_view state) const { return currentStateName() == state; }
    float normalizedTime() const; // 0 at the start, 1 at the end of the first play; keeps rising on loops
    float stateTime() const { return time_; } // seconds into the current state
    bool isInTransition() const { return fadeDuration_ > 0 && fadeTime_ < fadeDuration_; }
    std::string previousStateName() const { return previous_; }
    float transitionWeight() const; // 0..1 toward the current state while cross-fading
    const AnimatorState* state(std::string_view name) const;
    const AnimatorState* currentState() const;

    // Parameters; names not declared are created when set and read 0 / false.
    void setBool(std::string_view name, bool v);
    void setInt(std::string_view name, int v);
    void setFloat(std::string_view name, float v);
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool getBool(std::string_view name) const;
    int getInt(std::string_view name) const;
    float getFloat(std::string_view name) const;

    // Humanoid bones: the bound object, else the first descendant named after the bone ("Head").
    GameObject* getBoneTransform(HumanBone bone) const;
    GameObject* getBoneTransform(std::string_view boneName) const;

    // Inverse-kinematics goals, stored for the renderer; set during the IK pass (OnAnimatorIK).
    void setIKPosition(IkGoal g, Vec3 p) { ik_[idx(g)].position = p; }
    void setIKRotation(IkGoal g, Quat q) { ik_[idx(g)].rotation = q; }
    void setIKPositionWeight(IkGoal g, float w) { ik_[idx(g)].positionWeight = w; }
    void setIKRotationWeight(IkGoal g, float w) { ik_[idx(g)].rotationWeight = w; }
    Vec3 getIKPosition(IkGoal g) const { return ik_[idx(g)].position; }
    Quat getIKRotation(IkGoal g) const { return ik_[idx(g)].rotation; }
    float getIKPositionWeight(IkGoal g) const { return ik_[idx(g)].positionWeight; }
    float getIKRotationWeight(IkGoal g) const { return ik_[idx(g)].rotationWeight; }
    void setLookAtPosition(Vec3 p) { lookAt_ = p; }
    void setLookAtWeight(float w) { lookAtWeight_ = w; }
    Vec3 lookAtPosition() const { return lookAt_; }
    float lookAtWeight() const { return lookAtWeight_; }

    // Advances by dt seconds of scaled time (the animation system calls it; tests may too), firing
    // events and transitions, then runs the IK pass: "OnAnimatorIK" (int layer 0) on the object's
    // behaviours.
    void advance(float dt);

    // The same for calls by name (runner, bindings, events): "play", "crossFade", "setBool", ...
    void playByName(std::string s) { play(s); }
    void crossFadeByName(std::string s, float d) { crossFade(s, d); }
    void setBoolByName(std::string n, bool v) { setBool(n, v); }
    void setIntByName(std::string n, int v) { setInt(n, v); }
    void setFloatByName(std::string n, float v) { setFloat(n, v); }
    void setTriggerByName(std::string n) { setTrigger(n); }

    void onEnable() override;

  private:
    struct Ik {
        Vec3 position{0.0f};
        Quat rotation{1, 0, 0, 0};
        float positionWeight = 0, rotationWeight = 0;
    };
    static int idx(IkGoal g) { return static_cast<int>(g); }
    void enter(const AnimatorState* s, float normalizedTime, float fade);
    void fireEvents(const AnimatorState& s, float from, float to);
    float param(std::string_view name) const;
    bool conditionHolds(const AnimatorTransition& t) const;
    std::string current_;
    std::string previous_;
    float time_ = 0;
    float fadeTime_ = 0, fadeDuration_ = 0;
    std::map<std::string, float, std::less<>> values_;
    std::map<std::string, ParamType, std::less<>> types_;
    Ik ik_[4];
    Vec3 lookAt_{0.0f};
    float lookAtWeight_ = 0;
    bool initialised_ = false;
    bool registered_ = false;
};

// ---- Legacy clips

enum class WrapMode { Default, Once, Loop, PingPong, ClampForever };
enum class QueueMode { CompleteOthers, PlayNow };

struct AnimationClipInfo {
    std::string name;
    AnimClipRef clip; // what the renderer shows; defaults to the name
    float length = 1; // seconds
    bool loop = false;
    WrapMode wrapMode = WrapMode::Default; // Default follows `loop`
    std::vector<AnimEvent> events;
    static void reflect(RecordBuilder<AnimationClipInfo>& b);
};

// The playing state of one clip.
struct AnimationState {
    std::string name;
    float time = 0; // seconds
    float speed = 1;
    float weight = 0;
    float targetWeight = 0;
    float fadeSpeed = 0; // weight per second toward targetWeight
    int layer = 0;
    bool enabled = false;
    WrapMode wrapMode = WrapMode::Once;
    float length = 1;
    float normalizedTime() const { return length > 0 ? time / length : 0; }
};

class Animation : public Behaviour {
    APE_TYPE(Animation)
  public:
    std::vector<AnimationClipInfo> clips;
    std::string defaultClip; // empty: the first clip
    bool playAutomatically = true;

    // Plays a clip (the default one without a name), stopping the others of its layer.
    bool play(std::string_view name = {});
    // Fades the clip in over `fade` seconds and the others of its layer out.
    void crossFade(std::string_view name, float fade = 0.3f);
    // Plays the clip after the others (of any layer) end, or at once with PlayNow.
    void playQueued(std::string_view name, QueueMode mode = QueueMode::CompleteOthers);
    void crossFadeQueued(std::string_view name, float fade = 0.3f,
                         QueueMode mode = QueueMode::CompleteOthers);
    void stop();
    void stop(std::string_view name);
    void rewind(std::string_view name);
    bool isPlaying() const;
    bool isPlaying(std::string_view name) const;
    bool hasClip(std::string_view name) const { return findState(name) != nullptr; }
    // The state of a clip (null for an unknown name): time, speed, layer, weight, wrap mode.
    AnimationState* operator[](std::string_view name) { return findState(name); }
    AnimationState* state(std::string_view name) { return findState(name); }
    void setLayer(std::string_view name, int layer);
    int layer(std::string_view name) const;
    void setSpeed(std::string_view name, float speed);
    // The clip that shows: the enabled clip of the highest layer with the highest weight.
    std::string currentClip() const;
    const std::vector<AnimationState>& states() const { return states_; }

    void advance(float dt);
    // For calls by name: "play", "crossFade", "playQueued", "stop".
    void playByName(std::string s) { play(s); }
    void crossFadeByName(std::string s, float f) { crossFade(s, f); }
    void playQueuedByName(std::string s) { playQueued(s); }
    void stopAll() { stop(); }

    void onCreate() override;
    void onEnable() override;

  private:
    AnimationState* findState(std::string_view name);
    const AnimationState* findState(std::string_view name) const;
    const AnimationClipInfo* info(std::string_view name) const;
    void ensureStates();
    void start(AnimationState& s);
    struct Queued {
        std::string name;
        float fade;
    };
    std::vector<AnimationState> states_;
    std::vector<Queued> queue_;
    bool registered_ = false;
};

// Advances every active Animator and Animation once per frame, in scaled time.
class AnimationSystem : public System {
  public:
    void update(World& w) override;
    void add(Animator& a) { animators_.emplace_back(&a); }
    void add(Animation& a) { animations_.emplace_back(&a); }

  private:
    std::vector<Ref<Animator>> animators_;
    std::vector<Ref<Animation>> animations_;
};

} // namespace ape

APE_ENUM(ape::ParamType, "Float", "Int", "Bool", "Trigger")
APE_ENUM(ape::ConditionMode, "If", "IfNot", "Greater", "Less", "Equals", "NotEqual")
APE_ENUM(ape::HumanBone, "Hips", "Spine", "Chest", "Neck", "Head", "LeftShoulder", "LeftUpperArm",
         "LeftLowerArm", "LeftHand", "RightShoulder", "RightUpperArm", "RightLowerArm", "RightHand",
         "LeftUpperLeg", "LeftLowerLeg", "LeftFoot", "RightUpperLeg", "RightLowerLeg", "RightFoot")
APE_ENUM(ape::IkGoal, "LeftFoot", "RightFoot", "LeftHand", "RightHand")
APE_ENUM(ape::WrapMode, "Default", "Once", "Loop", "PingPong", "ClampForever")
APE_ENUM(ape::QueueMode, "CompleteOthers", "PlayNow")
