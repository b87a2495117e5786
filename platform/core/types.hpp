#pragma once
// Math and small value types shared by the engine and game code.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

namespace ape {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Colour {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Colour&) const = default;
};

// Rotation from Euler angles in degrees, applied Z, then X, then Y (yaw last), as level editors do.
Quat quatFromEuler(Vec3 degrees);
Vec3 eulerFromQuat(Quat q);
Quat angleAxis(float degrees, Vec3 axis);

// A named asset the scene refers to; the facility that owns the asset kind resolves the name.
struct SoundRef {
    std::string name;
    bool operator==(const SoundRef&) const = default;
    explicit operator bool() const { return !name.empty(); }
};
struct AnimClipRef {
    std::string name;
    bool operator==(const AnimClipRef&) const = default;
    explicit operator bool() const { return !name.empty(); }
};

} // namespace ape
