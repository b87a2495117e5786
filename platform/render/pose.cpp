/*
 * Turns what an object's animation component says into one model-space matrix per part of its
 * model. poseOf climbs from the object to the nearest active Animator or Animation and reads it
 * into two inputs and a weight. poseParams turns one input into joint angles, blend mixes two sets
 * of angles, and posedParts hangs the parts on those joints and settles lying bodies on the
 * ground. posedPrimitive sends a lone shape down the same path as a one-part character. No state
 * is kept between calls.
 */
#include "platform/render/pose.hpp"

#include "platform/anim/animator.hpp"
#include "platform/render/mesh.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <numbers>
#include <string>

namespace ape {

namespace {

constexpr float kTau = 2 * std::numbers::pi_v<float>;

std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Looks for the words anywhere in s. They are lower case, so s must have been through lower first.
bool has(const std::string& s, std::initializer_list<const char*> words) {
    for (auto* w : words)
        if (s.find(w) != std::string::npos) return true;
    return false;
}

float clamp01(float x) {
    return std::clamp(x, 0.0f, 1.0f);
}
// Eased step from 0 at a to 1 at b, held outside them. a and b must differ, as their difference
// divides. smooth(0, 0.8, 0.2) has t = 0.25 and gives 0.0625 * 2.5, about 0.16.
float smooth(float a, float b, float x) {
    float t = clamp01((x - a) / (b - a));
    return t * t * (3 - 2 * t);
}
// 0 before a, rising to 1 at peak, back to 0 at b.
float bump(float x, float a, float peak, float b) {
    if (x <= a || x >= b) return 0;
    return x < peak ? smooth(a, peak, x) : 1 - smooth(peak, b, x);
}

// Which pose wins when several bool parameters are set.
constexpr std::array kPriority = {PoseKind::Death,  PoseKind::Sleep, PoseKind::Hurt,      PoseKind::Surrender,
                                  PoseKind::Attack, PoseKind::Throw, PoseKind::Eat,       PoseKind::Jump,
                                  PoseKind::Swim,   PoseKind::Climb, PoseKind::Sit,       PoseKind::Celebrate,
                                  PoseKind::Run,    PoseKind::Walk,  PoseKind::LookAround};

// A smaller rank wins. Death is 0, Run 12 and Walk 13; Idle is not in the list and gets 15, behind
// them all.
int rank(PoseKind k) {
    for (std::size_t i = 0; i < kPriority.size(); ++i)
        if (kPriority[i] == k) return static_cast<int>(i);
    return static_cast<int>(kPriority.size());
}

bool isSpeedParameter(const std::string& n) {
    return n == "speed" || n == "forward" || n == "velocity" || n == "movespeed" || n == "move" ||
           n == "vertical";
}

// The clip's name is tried first, then the state's, and the parameters last. Time and parameters
// belong to the animator, so calls with different state names share them.
PoseInput fromAnimator(const Animator& a, std::string_view stateName) {
    PoseInput in;
    const AnimatorState* s = a.state(stateName);
    std::string shown = s && s->clip ? s->clip.name : std::string(stateName);
    in.kind = poseFromName(shown);
    if (in.kind == PoseKind::Idle && shown != stateName) in.kind = poseFromName(stateName);
    in.time = a.stateTime();
    float n = a.normalizedTime();
    // A one-shot state holds its last moment, so 1.7 becomes 1; a looping one keeps the fraction,
    // 0.7. A state that was not found counts as looping.
    in.normalized = s && !s->loop ? clamp01(n) : n - std::floor(n);

    // A state that says nothing: the parameters tell.
    PoseKind best = PoseKind::Idle;
    bool hasSpeed = false;
    for (auto& p : a.parameters) {
        std::string name = lower(p.name);
        PoseKind k = PoseKind::Idle;
        if (p.type == ParamType::Float && isSpeedParameter(name)) {
            // The sign is dropped so that moving backwards still gives a gait.
            float v = std::abs(a.getFloat(p.name));
            in.speed = std::max(in.speed, v);
            hasSpeed = true;
            k = v > 2.5f ? PoseKind::Run : v > 0.1f ? PoseKind::Walk : PoseKind::Idle;
        } else if (p.type == ParamType::Bool && a.getBool(p.name)) {
            k = poseFromName(name);
        }
        if (k != PoseKind::Idle && (best == PoseKind::Idle || rank(k) < rank(best))) best = k;
    }
    // Only a gait or an Idle reading yields to the parameters: an Attack state stays Attack at
    // speed 3, while a Walk state becomes Run. Without hasSpeed, a Walk state with no speed
    // parameter would count as speed 0 and turn into Idle.
    bool gait = in.kind == PoseKind::Walk || in.kind == PoseKind::Run;
    if (in.kind == PoseKind::Idle)
        in.kind = best;
    else if (gait && hasSpeed) // a locomotion state follows its speed: standing, walking or running
        in.kind = in.speed > 2.5f ? PoseKind::Run : in.speed > 0.1f ? PoseKind::Walk : PoseKind::Idle;
    return in;
}

} // namespace

// The first hit wins, so the order of the tests carries meaning. "seat" is caught as Sit before
// the "eat" inside it is tried, and "punched" is Hurt before "punch" can make it Attack. Check a
// new word against the lists above and below it.
PoseKind poseFromName(std::string_view name) {
    std::string s = lower(name);
    if (has(s, {"death", "dead", "die", "dying", "killed"})) return PoseKind::Death;
    if (has(s, {"sleep", "lying", "lie_down", "liedown", "lie down"})) return PoseKind::Sleep;
    if (has(s, {"hurt", "flinch", "damage", "pushed", "punched", "hit", "stagger", "knock"}))
        return PoseKind::Hurt;
    if (has(s, {"surrender", "handsup", "hands up"})) return PoseKind::Surrender;
    if (has(s, {"sit", "seat", "drive", "ride"})) return PoseKind::Sit;
    if (has(s, {"eat", "drink", "chew", "feed"})) return PoseKind::Eat;
    if (has(s, {"throw", "toss"})) return PoseKind::Throw;
    if (has(s, {"attack", "punch", "kick", "swing", "combo", "shoot", "shot", "fire", "strike", "bite",
                "slash", "smash", "fight", "angry", "atk"}))
        return PoseKind::Attack;
    if (has(s, {"jump", "fall", "leap", "airborne", "inair", "in_air"})) return PoseKind::Jump;
    if (has(s, {"swim"})) return PoseKind::Swim;
    if (has(s, {"climb"})) return PoseKind::Climb;
    if (has(s, {"celebrat", "dance", "cheer", "victory", "happy", "wave"})) return PoseKind::Celebrate;
    if (has(s, {"run", "sprint", "chase", "flee"})) return PoseKind::Run;
    if (has(s, {"walk", "move", "locomotion", "patrol", "wander"})) return PoseKind::Walk;
    if (has(s, {"look"})) return PoseKind::LookAround;
    return PoseKind::Idle;
}

const char* poseName(PoseKind k) {
    auto& n = EnumNames<PoseKind>::names();
    auto i = static_cast<std::size_t>(k);
    return i < n.size() ? n[i].c_str() : "Idle";
}

PoseBlend poseOf(const GameObject& object) {
    PoseBlend out;
    // Inactive or disabled components are passed over and the climb goes on. On one object the
    // Animator is tried before the Animation. When nothing is found the result is Idle, weight 1,
    // not animated.
    for (const GameObject* o = &object; o; o = o->parent()) {
        if (auto* a = o->get<Animator>(); a && a->isActiveAndEnabled()) {
            out.animated = true;
            std::string cur = a->currentStateName();
            out.current = fromAnimator(*a, cur);
            if (a->isInTransition() && !a->previousStateName().empty()) {
                out.weight = clamp01(a->transitionWeight());
                out.previous = fromAnimator(*a, a->previousStateName());
                // fromAnimator used the animator's one state clock for both inputs. The added half
                // second puts the outgoing pose at another point of its cycle.
                out.previous.time = out.current.time + 0.5f;
            } else {
                out.previous = out.current;
            }
            return out;
        }
        if (auto* a = o->get<Animation>(); a && a->isActiveAndEnabled()) {
            out.animated = true;
            std::string clip = a->currentClip();
            out.current.kind = poseFromName(clip);
            if (auto* s = a->state(clip)) {
                out.current.time = s->time;
                float n = s->normalizedTime();
                out.current.normalized = s->wrapMode == WrapMode::Loop || s->wrapMode == WrapMode::PingPong
                                             ? n - std::floor(n)
                                             : clamp01(n);
                if (s->weight > 0 && s->weight < 1) out.weight = s->weight;
            }
            out.previous = out.current;
            // A partly weighted clip fades from Idle. At full weight there is nothing to fade
            // from, and previous becomes current again.
            out.previous.kind = PoseKind::Idle;
            if (out.weight >= 1) out.previous = out.current;
            return out;
        }
    }
    return out;
}

// Fields a case leaves alone keep their PoseParams defaults. Repeating motions run on t in
// seconds; Attack and Throw run on n, and Jump and Hurt fall back on t while n is 0.
PoseParams poseParams(const PoseInput& in) {
    PoseParams p;
    const float t = in.time;
    const float n = in.normalized;
    switch (in.kind) {
    case PoseKind::Idle: {
        float b = std::sin(kTau * 0.4f * t);
        p.rootY = 0.008f * b;
        p.lean = 3 + 1.5f * b;
        p.armL = p.armR = 4 * b;
        p.armOutL = p.armOutR = 6;
        p.headYaw = 8 * std::sin(kTau * 0.13f * t);
        p.tail = 10 * b;
        break;
    }
    case PoseKind::LookAround:
        // The head is carried by the upper body, so the two yaws add up: at the peak it looks 50 +
        // 12 = 62 degrees aside.
        p.headYaw = 50 * std::sin(kTau * t / 3.0f);
        p.twist = 12 * std::sin(kTau * t / 3.0f);
        p.armOutL = p.armOutR = 6;
        break;
    case PoseKind::Walk:
    case PoseKind::Run: {
        bool run = in.kind == PoseKind::Run;
        float f = run ? 2.6f : 1.7f;
        // The stride rate grows with speed: running at 4 gives 1.4 + 1.0 = 2.4 cycles a second,
        // walking at 0.2 gives 1.09, which is raised to 1.2.
        if (in.speed > 0.1f)
            f = std::clamp(run ? 1.4f + in.speed * 0.25f : 1.0f + in.speed * 0.45f, 1.2f, 3.4f);
        float s = std::sin(kTau * f * t);
        float swing = run ? 48.0f : 28.0f;
        p.legL = swing * s;
        p.legR = -swing * s;
        p.armL = -(run ? 55.0f : 26.0f) * s;
        p.armR = (run ? 55.0f : 26.0f) * s;
        p.armOutL = p.armOutR = run ? 10.0f : 5.0f;
        // The absolute value gives two rises in one cycle, one for each step.
        p.rootY = (run ? 0.09f : 0.035f) * std::abs(s);
        p.lean = run ? 18.0f : 5.0f;
        p.twist = (run ? 8.0f : 5.0f) * s;
        p.tail = 20 * s;
        break;
    }
    case PoseKind::Jump: {
        // Half a sine wave: at n = 0.5 up is 1, with the legs at 60 and 30 and the arms at 150.
        float up = std::sin(std::numbers::pi_v<float> * clamp01(n > 0 ? n : t / 0.8f));
        p.legL = 50 * up + 10;
        p.legR = 25 * up + 5;
        p.armL = p.armR = 60 + 90 * up;
        p.armOutL = p.armOutR = 20;
        p.rootY = 0.12f * up;
        p.lean = -6 * up;
        break;
    }
    case PoseKind::Attack: {
        // The two bumps overlap between 0.22 and 0.4. At n = 0.2 armR is -55, at 0.3 about 9, and
        // at 0.42 it is 105. From 0.85 on both are 0 and the body is at rest.
        float windup = bump(n, 0.0f, 0.2f, 0.4f);
        float strike = bump(n, 0.22f, 0.42f, 0.85f);
        p.armR = -55 * windup + 105 * strike;
        p.armL = -10 * windup + 35 * strike;
        p.armOutR = 10 * windup;
        p.lean = -8 * windup + 24 * strike;
        p.twist = -22 * windup + 26 * strike;
        p.rootZ = 0.4f * strike;
        p.legL = 28 * strike;
        p.legR = -16 * strike;
        p.headPitch = 8 * strike;
        break;
    }
    case PoseKind::Throw: {
        float windup = bump(n, 0.0f, 0.3f, 0.5f);
        float release = bump(n, 0.35f, 0.55f, 0.95f);
        p.armR = 165 * windup + 70 * release;
        p.armL = 40 * windup;
        p.lean = -10 * windup + 18 * release;
        p.twist = -20 * windup + 20 * release;
        p.legL = 20 * release;
        break;
    }
    case PoseKind::Hurt: {
        float x = n > 0 ? n : clamp01(t / 0.5f);
        float e = bump(x, 0.0f, 0.15f, 1.0f);
        p.lean = -24 * e;
        p.headPitch = -25 * e;
        p.armL = p.armR = -20 * e;
        p.armOutL = p.armOutR = 30 * e;
        p.rootZ = -0.18f * e;
        p.squash = 1 - 0.08f * e;
        break;
    }
    case PoseKind::Sleep: {
        // Timed by t, as n starts again at 0 in a looping state and would stand the sleeper up.
        float down = smooth(0.0f, 0.7f, t);
        float breathe = std::sin(kTau * t / 3.5f);
        p.fallRoll = 90 * down;
        p.legL = p.legR = 35 * down;
        p.armL = 50 * down;
        p.armR = 70 * down; // the upper arm rests in front of the body

        p.headPitch = 12 * down;
        p.squash = 1 + 0.02f * breathe * down;
        break;
    }
    case PoseKind::Eat: {
        float chew = std::sin(kTau * 2.5f * t);
        p.headPitch = 22 + 10 * chew;
        p.armR = 95 + 12 * chew;
        p.armOutR = -12;
        p.armL = 55;
        p.lean = 10;
        break;
    }
    case PoseKind::Death: {
        float down = smooth(0.0f, 0.8f, t);
        p.fallPitch = -90 * down;
        p.armOutL = p.armOutR = 65 * down;
        p.armL = p.armR = -20 * down;
        p.legL = 10 * down;
        p.legR = -5 * down;
        p.headPitch = -20 * down;
        break;
    }
    case PoseKind::Sit:
        p.legL = p.legR = 85;
        p.armL = p.armR = 40;
        // With hips at 0.9 the model drops by 0.45 while the legs point almost straight ahead.
        p.crouch = 0.5f;
        p.lean = -4;
        break;
    case PoseKind::Swim: {
        float s = std::sin(kTau * 0.8f * t);
        p.fallPitch = 70;
        p.armL = 90 + 80 * s;
        p.armR = 90 - 80 * s;
        p.armOutL = p.armOutR = 20;
        p.legL = 18 * std::sin(kTau * 2 * t);
        p.legR = -p.legL;
        p.headPitch = -45;
        break;
    }
    case PoseKind::Climb: {
        float s = std::sin(kTau * 1.0f * t);
        p.armL = 155 + 20 * s;
        p.armR = 155 - 20 * s;
        p.legL = 35 + 25 * s;
        p.legR = 35 - 25 * s;
        p.lean = 6;
        break;
    }
    case PoseKind::Celebrate: {
        float s = std::sin(kTau * 2 * t);
        p.armL = p.armR = 160 + 15 * s;
        p.armOutL = p.armOutR = 20;
        p.rootY = 0.14f * std::abs(std::sin(kTau * 1.25f * t));
        p.headPitch = -12;
        p.tail = 30 * s;
        break;
    }
    case PoseKind::Surrender:
        p.armL = p.armR = 170;
        p.armOutL = p.armOutR = 18;
        p.headPitch = 15;
        p.lean = -3;
        break;
    }
    return p;
}

// Linear mix, field by field: t = 0 gives a, 1 gives b, and t is not clamped. As PoseBlend::weight
// belongs to current, previous goes in as a. A field added to PoseParams must be added here too,
// or blended poses lose it.
PoseParams blend(const PoseParams& a, const PoseParams& b, float t) {
    auto l = [t](float x, float y) { return x + (y - x) * t; };
    PoseParams o;
    o.rootY = l(a.rootY, b.rootY);
    o.rootZ = l(a.rootZ, b.rootZ);
    o.lean = l(a.lean, b.lean);
    o.twist = l(a.twist, b.twist);
    o.fallPitch = l(a.fallPitch, b.fallPitch);
    o.fallRoll = l(a.fallRoll, b.fallRoll);
    o.headPitch = l(a.headPitch, b.headPitch);
    o.headYaw = l(a.headYaw, b.headYaw);
    o.armL = l(a.armL, b.armL);
    o.armR = l(a.armR, b.armR);
    o.armOutL = l(a.armOutL, b.armOutL);
    o.armOutR = l(a.armOutR, b.armOutR);
    o.legL = l(a.legL, b.legL);
    o.legR = l(a.legR, b.legR);
    o.squash = l(a.squash, b.squash);
    o.tail = l(a.tail, b.tail);
    o.crouch = l(a.crouch, b.crouch);
    return o;
}

namespace {

Mat4 rotX(float deg) {
    return glm::rotate(Mat4(1.0f), glm::radians(deg), Vec3(1, 0, 0));
}
Mat4 rotY(float deg) {
    return glm::rotate(Mat4(1.0f), glm::radians(deg), Vec3(0, 1, 0));
}
Mat4 rotZ(float deg) {
    return glm::rotate(Mat4(1.0f), glm::radians(deg), Vec3(0, 0, 1));
}
// Read from right to left: the pivot moves to the origin, the turn is made, and the pivot moves
// back, so it stays put.
Mat4 about(Vec3 pivot, const Mat4& r) {
    return glm::translate(Mat4(1.0f), pivot) * r * glm::translate(Mat4(1.0f), -pivot);
}

// Forward-positive pitch of a limb that hangs down: the hand or foot moves toward +z.
Mat4 limb(Vec3 pivot, float pitch, float out) {
    // A positive rotX would take a hanging limb towards -z, hence the minus. Positive out moves
    // the hand towards +x, which is why the left arm is given -armOutL.
    return about(pivot, rotZ(out) * rotX(-pitch));
}

// Measures the eight corners of the box around each unit shape, so a round shape may be reported
// lower than its surface. mats needs a matrix for each part; a model without parts gives 1e9.
float lowestPoint(const Model& m, const std::vector<Mat4>& mats) {
    float lo = 1e9f;
    for (std::size_t i = 0; i < m.parts.size(); ++i) {
        Vec3 h = unitSize(m.parts[i].shape) * 0.5f;
        for (int c = 0; c < 8; ++c) {
            Vec4 corner{(c & 1) ? h.x : -h.x, (c & 2) ? h.y : -h.y, (c & 4) ? h.z : -h.z, 1};
            lo = std::min(lo, (mats[i] * corner).y);
        }
    }
    return lo;
}

} // namespace

void posedParts(const Model& model, const PoseParams& p, std::vector<Mat4>& out, float wheelTurn) {
    out.resize(model.parts.size());
    if (!model.character) {
        for (std::size_t i = 0; i < model.parts.size(); ++i) {
            const ModelPart& part = model.parts[i];
            Mat4 m = partRestMatrix(part);
            if (part.role == PartRole::Wheel && wheelTurn != 0) m = about(part.pivot, rotX(wheelTurn)) * m;
            out[i] = m;
        }
        return;
    }
    const float hip = model.hipHeight;
    const Vec3 hipPoint{0, hip, 0};
    Vec3 rightShoulder = hipPoint;
    // A held item must turn about the shoulder and not its own pivot, so the first RightArm part
    // lends its pivot. With no such part the hip point serves.
    for (auto& part : model.parts)
        if (part.role == PartRole::RightArm) {
            rightShoulder = part.pivot;
            break;
        }
    float rootY = p.rootY - p.crouch * hip;
    Mat4 fall = rotX(-p.fallPitch) * rotZ(p.fallRoll);
    // Turn about the middle of the body so that lying down stays where the character stood.
    Vec3 centre{0, hip, 0};
    // Applied from right to left. The squash comes first, while y = 0 is still the feet, so they
    // stay on the floor; then the fall about the hips, then the shift.
    Mat4 root = glm::translate(Mat4(1.0f), Vec3(0, rootY, p.rootZ)) * about(centre, fall) *
                glm::scale(Mat4(1.0f), Vec3(1, p.squash, 1));
    Mat4 upper = about(hipPoint, rotY(p.twist) * rotX(p.lean));
    Mat4 rightArm = upper * limb(rightShoulder, p.armR, p.armOutR);
    for (std::size_t i = 0; i < model.parts.size(); ++i) {
        const ModelPart& part = model.parts[i];
        Mat4 joint(1.0f);
        switch (part.role) {
        case PartRole::Body:
            joint = upper;
            break;
        case PartRole::Head:
            joint = upper * about(part.pivot, rotY(p.headYaw) * rotX(p.headPitch));
            break;
        case PartRole::LeftArm:
            joint = upper * limb(part.pivot, p.armL, -p.armOutL);
            break;
        case PartRole::RightArm:
        case PartRole::Held:
            joint = rightArm;
            break;
        case PartRole::LeftLeg:
            // Legs leave out upper, so leaning and twisting do not move the feet.
            joint = limb(part.pivot, p.legL, 0);
            break;
        case PartRole::RightLeg:
            joint = limb(part.pivot, p.legR, 0);
            break;
        case PartRole::Tail:
            joint = upper * about(part.pivot, rotY(p.tail));
            break;
        case PartRole::Wheel:
            joint = about(part.pivot, rotX(wheelTurn));
            break;
        case PartRole::Static:
            break;
        }
        // Pivots are given in rest model space, so the rest placement must come first, then the
        // joint, then the whole body.
        out[i] = root * joint * partRestMatrix(part);
    }
    // Lying and falling poses rest where the feet stood, however far the body turned.
    float lying = clamp01(std::max(std::abs(p.fallPitch), std::abs(p.fallRoll)) / 90.0f);
    if (lying > 0) {
        std::vector<Mat4> rest(model.parts.size());
        for (std::size_t i = 0; i < model.parts.size(); ++i)
            rest[i] = partRestMatrix(model.parts[i]);
        // Brings the lowest posed corner to the height of the lowest one at rest. At 45 degrees
        // half of the gap is closed and at 90 all of it, so the body does not jump when a fall
        // begins. Upright poses skip this and keep their hops and crouch.
        float lift = (lowestPoint(model, rest) - lowestPoint(model, out)) * lying;
        Mat4 up = glm::translate(Mat4(1.0f), Vec3(0, lift, 0));
        for (auto& m : out)
            m = up * m;
    }
}

Mat4 posedPrimitive(MeshShape shape, Vec3 size, Vec3 offset, const PoseParams& pose) {
    Model body;
    // Without this flag posedParts would take the static path and ignore the pose.
    body.character = true;
    ModelPart part;
    part.name = "Body";
    part.role = PartRole::Body;
    part.shape = shape;
    part.position = part.pivot = offset;
    part.size = size;
    body.parts.push_back(part);
    // The body leans and turns about its base, where it stands.
    Vec3 unit = unitSize(shape);
    // The base is half the height below the centre: offset.y 1 and size.y 2 give 0. A shape with
    // no height has its base at its centre.
    body.hipHeight = offset.y - 0.5f * size.y * (unit.y > 0 ? 1.0f : 0.0f);
    std::vector<Mat4> out;
    posedParts(body, pose, out);
    return out[0];
}

} // namespace ape
