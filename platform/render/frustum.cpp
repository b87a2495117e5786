/*
 * Takes six clip planes from a view-projection matrix and tests spheres and boxes against them,
 * rejecting a volume only when a single plane has it wholly outside. A volume just off a corner of
 * the view can therefore still pass, which costs a wasted draw but hides nothing visible.
 */
#include "platform/render/frustum.hpp"

#include <algorithm>
#include <cmath>

namespace ape {

Frustum Frustum::fromMatrix(const Mat4& m) {
    // Rows of the matrix (glm is column-major: m[col][row]).
    auto row = [&](int r) { return Vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    Frustum f;
    f.planes[0] = r3 + r0; // left
    f.planes[1] = r3 - r0; // right
    f.planes[2] = r3 + r1; // bottom
    f.planes[3] = r3 - r1; // top
    f.planes[4] = r3 + r2; // near
    f.planes[5] = r3 - r2; // far
    for (auto& p : f.planes) {
        float len = glm::length(Vec3(p));
        // Unit normals make p.w a true distance, which sphereVisible needs when it compares
        // against a radius.
        if (len > 0) p /= len;
    }
    return f;
}

bool Frustum::sphereVisible(Vec3 c, float r) const {
    for (auto& p : planes)
        if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
}

bool Frustum::boxVisible(Vec3 mn, Vec3 mx) const {
    for (auto& p : planes) {
        // The corner farthest along the plane's normal.
        Vec3 v{p.x >= 0 ? mx.x : mn.x, p.y >= 0 ? mx.y : mn.y, p.z >= 0 ? mx.z : mn.z};
        if (glm::dot(Vec3(p), v) + p.w < 0) return false;
    }
    return true;
}

void boundingSphere(const Mat4& t, Vec3 mn, Vec3 mx, Vec3* centre, float* radius) {
    Vec3 c = (mn + mx) * 0.5f, h = (mx - mn) * 0.5f;
    *centre = Vec3(t * Vec4(c, 1));
    // The column lengths are the axis scales. The largest one keeps the sphere big enough when
    // they differ.
    float sx = glm::length(Vec3(t[0])), sy = glm::length(Vec3(t[1])), sz = glm::length(Vec3(t[2]));
    *radius = glm::length(h) * std::max({sx, sy, sz});
}

} // namespace ape
