/*
 * Converts between quaternions and Euler angles in degrees, with yaw about Y, pitch about X and
 * roll about Z.
 */
#include "platform/core/types.hpp"

#include <cmath>

namespace ape {

Quat angleAxis(float degrees, Vec3 axis) {
    // The axis may have any length but zero, which would normalize to NaN.
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

Quat quatFromEuler(Vec3 d) {
    return angleAxis(d.y, {0, 1, 0}) * angleAxis(d.x, {1, 0, 0}) * angleAxis(d.z, {0, 0, 1});
}

namespace {
float wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 359.9995f) r = 0; // keep -0.0001 from reading as 360
    return r;
}
} // namespace

Vec3 eulerFromQuat(Quat q) {
    Vec3 f = q * Vec3(0, 0, 1);
    Vec3 r = q * Vec3(1, 0, 0);
    Vec3 u = q * Vec3(0, 1, 0);
    // Rounding can push the sine just past 1, where asin returns NaN.
    float sx = glm::clamp(-f.y, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(f.x, f.z);
        // r.y is cos x sin z and u.y is cos x cos z.
        z = std::atan2(r.y, u.y);
    } else {
        // Looking straight up or down: put all the turn into yaw.
        y = std::atan2(-r.z, r.x);
        z = 0;
    }
    return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

} // namespace ape
