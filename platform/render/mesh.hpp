#pragma once
// Triangle meshes of the primitive shapes, built in code. Every mesh fits the unit box
// [-0.5, 0.5]^3 except the capsule, which is 1 wide and 2 tall (a character's proportions), so a
// renderer scales by size / unitSize(shape). Triangles wind counter-clockwise seen from outside.
#include "platform/camera/camera.hpp"
#include "platform/core/types.hpp"

#include <cstdint>
#include <vector>

namespace ape {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    Vec3 boundsMin{0.0f}, boundsMax{0.0f};
};

// Low-poly by default: facets read better than smooth shading at phone sizes.
MeshData makeMesh(MeshShape shape, int segments = 12);
// The extents of the unit mesh of a shape.
Vec3 unitSize(MeshShape shape);
// A flat quad in the xz plane facing +y, 1 x 1 (decals, shadows); `disc` makes it a round fan.
MeshData makeQuad(bool disc = false, int segments = 16);

} // namespace ape
