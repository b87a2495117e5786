#pragma once
// View-frustum tests for culling: planes taken from a view-projection matrix (OpenGL clip space).
#include "platform/core/types.hpp"

namespace ape {

struct Frustum {
    Vec4 planes[6]; // inward-facing: dot(n, p) + d >= 0 inside

    static Frustum fromMatrix(const Mat4& viewProjection);
    bool sphereVisible(Vec3 centre, float radius) const;
    // An axis-aligned box.
    bool boxVisible(Vec3 min, Vec3 max) const;
};

// The bounding sphere of a box of local extents [min, max] under a transform.
void boundingSphere(const Mat4& transform, Vec3 min, Vec3 max, Vec3* centre, float* radius);

} // namespace ape
