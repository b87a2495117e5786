#pragma once
// The procedural model library: composite low-poly models made of a few primitives, each part with
// a local transform, a colour and a role. Characters are posed by role (pose.hpp); the rest are
// static scenery and props. Models stand on y = 0 and face +z; one unit is one metre.
#include "platform/camera/camera.hpp"
#include "platform/core/types.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace ape {

enum class PartRole {
    Body,    // the torso: leans with the upper body
    Head,    // follows the body, nods and turns on its own
    LeftArm, // swings about `pivot` (the shoulder)
    RightArm,
    LeftLeg, // swings about `pivot` (the hip)
    RightLeg,
    Tail,
    Held,  // carried in the right hand: follows the right arm
    Wheel, // spins about its local x axis with speed
    Static // never posed (vehicle bodies, buildings)
};

struct ModelPart {
    std::string name;
    PartRole role = PartRole::Static;
    MeshShape shape = MeshShape::Box;
    Vec3 position{0.0f}; // centre, model space
    Vec3 size{1.0f};     // extents
    Vec3 rotation{0.0f}; // Euler degrees
    Colour colour;
    Vec3 pivot{0.0f}; // the joint limbs turn about, model space
};

struct Model {
    std::string name;
    std::vector<ModelPart> parts;
    bool character = false; // posed from its animation
    float hipHeight = 0;    // the upper body leans about this height
    Vec3 boundsMin{0.0f}, boundsMax{0.0f};
    const ModelPart* part(std::string_view name) const;
};

// The model of that name (case-insensitive), null when there is none.
const Model* findModel(std::string_view name);
std::vector<std::string> modelNames();

// The matrix that puts a part's unit primitive in model space at rest.
Mat4 partRestMatrix(const ModelPart& p);

} // namespace ape

APE_ENUM(ape::PartRole, "Body", "Head", "LeftArm", "RightArm", "LeftLeg", "RightLeg", "Tail", "Held", "Wheel",
         "Static")
