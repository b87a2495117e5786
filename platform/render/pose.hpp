#pragma once
// Posing composite models from what their animation components say. A state or clip name, or the
// parameters of a state machine, pick a pose kind; each kind is a small set of joint angles over
// time that the renderer applies to the parts by role. Cross-fades blend the angles.
#include "platform/core/world.hpp"
#include "platform/render/models.hpp"

#include <string_view>
#include <vector>

namespace ape {

enum class PoseKind {
    Idle,
    Walk,
    Run,
    Jump,
    Attack,
    Hurt,
    Sleep,
    Eat,
    Death,
    Sit,
    Swim,
    Climb,
    Throw,
    Celebrate,
    Surrender,
    LookAround
};

// The pose a state or clip name asks for: words like "walk", "run", "attack", "death", "sleep",
// "eat", "jump", "hurt" anywhere in it, any case. Unknown names are Idle.
PoseKind poseFromName(std::string_view name);
const char* poseName(PoseKind k);

struct PoseInput {
    PoseKind kind = PoseKind::Idle;
    float time = 0;       // seconds into the pose
    float normalized = 0; // 0..1 over the state's length for one-shot poses (attack, death)
    float speed = 0;      // metres a second, for the gait's stride rate
};

// What an animated object shows now: the current pose, and the one it fades from.
struct PoseBlend {
    PoseInput current;
    PoseInput previous;
    float weight = 1;      // of `current`
    bool animated = false; // an Animator or Animation drives it
};

// Reads the Animator or Animation on the object or its nearest parent. A state machine whose state
// name says nothing is read through its parameters ("speed", "walk", "run", "dead", ...).
PoseBlend poseOf(const GameObject& object);

// Joint angles in degrees and offsets in metres.
struct PoseParams {
    float rootY = 0;     // lift of the whole model
    float rootZ = 0;     // forward shift (lunges)
    float lean = 0;      // upper body pitch about the hips, forward positive
    float twist = 0;     // upper body yaw
    float fallPitch = 0; // whole model turned about its side axis (falling back: negative)
    float fallRoll = 0;  // whole model turned about its forward axis (lying on its side)
    float headPitch = 0; // nod, down positive
    float headYaw = 0;
    float armL = 0, armR = 0;       // arm pitch about the shoulder, forward positive
    float armOutL = 0, armOutR = 0; // arm spread outward
    float legL = 0, legR = 0;       // leg pitch about the hip, forward positive
    float squash = 1;               // vertical scale (a flinch)
    float tail = 0;
    float crouch = 0; // the body lowered by this fraction of the hip height (sitting)
};

PoseParams poseParams(const PoseInput& in);
PoseParams blend(const PoseParams& a, const PoseParams& b, float t);

// Model-space matrices for every part of the model (in part order), posed; with `wheelTurn` in
// degrees for wheels. The result stands on y = 0 however the model lies.
void posedParts(const Model& model, const PoseParams& pose, std::vector<Mat4>& out, float wheelTurn = 0);

// A single primitive (a capsule standing in for a character) posed as a whole body: it bobs, leans,
// lunges, flinches and lies down. The matrix puts the unit mesh in the object's space.
Mat4 posedPrimitive(MeshShape shape, Vec3 size, Vec3 offset, const PoseParams& pose);

} // namespace ape

APE_ENUM(ape::PoseKind, "Idle", "Walk", "Run", "Jump", "Attack", "Hurt", "Sleep", "Eat", "Death", "Sit",
         "Swim", "Climb", "Throw", "Celebrate", "Surrender", "LookAround")
