/*
 * Builds each primitive from separate flat-shaded faces: the shape functions feed corners to a
 * Builder, which works out normals and indices, and done() measures the bounds and hands the mesh
 * over. Round shapes are cut into segments around the y axis with ring(), and the two public
 * functions raise the segment count to at least three. Corner order sets both the winding and the
 * computed normals, so reversing a face turns it inside out.
 */
#include "platform/render/mesh.hpp"

#include <cmath>
#include <numbers>

namespace ape {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct Builder {
    MeshData m;
    std::uint32_t add(Vec3 p, Vec3 n) {
        m.vertices.push_back({p, n});
        return static_cast<std::uint32_t>(m.vertices.size() - 1);
    }
    void tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        m.indices.insert(m.indices.end(), {a, b, c});
    }
    // A flat-shaded face; corners counter-clockwise seen from outside.
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
        // The normal comes from the first three corners, so these must not lie on one line, and d
        // is taken to be in their plane. Four fresh vertices per face keep the edges hard.
        Vec3 n = glm::normalize(glm::cross(b - a, c - a));
        auto i = add(a, n), j = add(b, n), k = add(c, n), l = add(d, n);
        tri(i, j, k);
        tri(i, k, l);
    }
    void flatTri(Vec3 a, Vec3 b, Vec3 c) {
        Vec3 n = glm::normalize(glm::cross(b - a, c - a));
        tri(add(a, n), add(b, n), add(c, n));
    }
    MeshData done() {
        // Starting from a real vertex keeps the origin from being forced into the bounds; an empty
        // mesh keeps its zero bounds. The final move empties the builder, so this is the last call
        // on it.
        if (!m.vertices.empty()) {
            m.boundsMin = m.boundsMax = m.vertices[0].position;
            for (auto& v : m.vertices) {
                m.boundsMin = glm::min(m.boundsMin, v.position);
                m.boundsMax = glm::max(m.boundsMax, v.position);
            }
        }
        return std::move(m);
    }
};

MeshData box() {
    Builder b;
    const float h = 0.5f;
    Vec3 p[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                 {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
    b.quad(p[4], p[5], p[6], p[7]); // +z
    b.quad(p[1], p[0], p[3], p[2]); // -z
    b.quad(p[5], p[1], p[2], p[6]); // +x
    b.quad(p[0], p[4], p[7], p[3]); // -x
    b.quad(p[7], p[6], p[2], p[3]); // +y
    b.quad(p[0], p[1], p[5], p[4]); // -y
    return b.done();
}

Vec3 ring(float angle, float radius, float y) {
    // Angle 0 points along +z and a quarter turn along +x: radius 0.5 at pi/2 gives (0.5, y, 0).
    return {radius * std::sin(angle), y, radius * std::cos(angle)};
}

// Latitude bands of a sphere of radius r from polar angle a0 to a1, centred at cy; flat facets.
void sphereBands(Builder& b, int seg, int rings, float r, float cy, float a0, float a1) {
    // A face touching a pole becomes a triangle, because two corners of its quad meet there. At
    // the bottom pole those are e and c, which would leave quad() normalizing a zero cross
    // product.
    for (int i = 0; i < rings; ++i) {
        float t0 = a0 + (a1 - a0) * i / rings, t1 = a0 + (a1 - a0) * (i + 1) / rings;
        for (int j = 0; j < seg; ++j) {
            float p0 = 2 * kPi * j / seg, p1 = 2 * kPi * (j + 1) / seg;
            Vec3 a = ring(p0, r * std::sin(t0), cy + r * std::cos(t0));
            Vec3 c = ring(p1, r * std::sin(t1), cy + r * std::cos(t1));
            Vec3 d = ring(p1, r * std::sin(t0), cy + r * std::cos(t0));
            Vec3 e = ring(p0, r * std::sin(t1), cy + r * std::cos(t1));
            // Going down from the top, with the angle rising counter-clockwise seen from above.
            if (std::sin(t0) < 1e-5f)
                b.flatTri(a, e, c);
            else if (std::sin(t1) < 1e-5f)
                b.flatTri(a, e, d);
            else
                b.quad(a, e, c, d);
        }
    }
}

MeshData sphere(int seg) {
    Builder b;
    // With 12 segments this gives 6 bands of 30 degrees each.
    sphereBands(b, seg, std::max(3, seg / 2), 0.5f, 0, 0, kPi);
    return b.done();
}

MeshData capsule(int seg) {
    Builder b;
    // With 12 segments each half gets 3 bands. Half spheres of radius 0.5 centred at y 0.5 and
    // -0.5 put the ends at 1 and -1, the height of 2 that unitSize reports.
    int rings = std::max(2, seg / 4);
    sphereBands(b, seg, rings, 0.5f, 0.5f, 0, kPi / 2);
    for (int j = 0; j < seg; ++j) {
        float p0 = 2 * kPi * j / seg, p1 = 2 * kPi * (j + 1) / seg;
        b.quad(ring(p0, 0.5f, 0.5f), ring(p0, 0.5f, -0.5f), ring(p1, 0.5f, -0.5f), ring(p1, 0.5f, 0.5f));
    }
    sphereBands(b, seg, rings, 0.5f, -0.5f, kPi / 2, kPi);
    return b.done();
}

// A cylinder or cone (top radius 0) with caps, axis along y.
MeshData frustumShape(int seg, float topRadius) {
    Builder b;
    const float r = 0.5f, h = 0.5f;
    for (int j = 0; j < seg; ++j) {
        float p0 = 2 * kPi * j / seg, p1 = 2 * kPi * (j + 1) / seg;
        // A top radius of 0 would make two corners of the quad meet, so a cone gets one triangle
        // per segment and no top cap. The bottom cap takes p1 before p0 so that it faces down.
        if (topRadius > 0)
            b.quad(ring(p0, topRadius, h), ring(p0, r, -h), ring(p1, r, -h), ring(p1, topRadius, h));
        else
            b.flatTri(Vec3(0, h, 0), ring(p0, r, -h), ring(p1, r, -h));
        // Bottom cap, seen from below.
        b.tri(b.add(Vec3(0, -h, 0), {0, -1, 0}), b.add(ring(p1, r, -h), {0, -1, 0}),
              b.add(ring(p0, r, -h), {0, -1, 0}));
        if (topRadius > 0)
            b.tri(b.add(Vec3(0, h, 0), {0, 1, 0}), b.add(ring(p0, topRadius, h), {0, 1, 0}),
                  b.add(ring(p1, topRadius, h), {0, 1, 0}));
    }
    return b.done();
}

MeshData plane() {
    Builder b;
    b.quad({-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, -0.5f});
    return b.done();
}

} // namespace

Vec3 unitSize(MeshShape shape) {
    switch (shape) {
    case MeshShape::Capsule:
        return {1, 2, 1};
    case MeshShape::Plane:
        // The height is zero, so code that divides by this size has to replace it first.
        return {1, 0, 1};
    default:
        return {1, 1, 1};
    }
}

MeshData makeMesh(MeshShape shape, int segments) {
    int seg = std::max(3, segments);
    switch (shape) {
    case MeshShape::Box:
        return box();
    case MeshShape::Sphere:
        return sphere(seg);
    case MeshShape::Capsule:
        return capsule(seg);
    case MeshShape::Cylinder:
        return frustumShape(seg, 0.5f);
    case MeshShape::Cone:
        return frustumShape(seg, 0);
    case MeshShape::Plane:
        return plane();
    }
    // Reached only with a value outside the enum.
    return box();
}

MeshData makeQuad(bool disc, int segments) {
    if (!disc) return plane();
    Builder b;
    int seg = std::max(3, segments);
    for (int j = 0; j < seg; ++j) {
        float p0 = 2 * kPi * j / seg, p1 = 2 * kPi * (j + 1) / seg;
        b.tri(b.add(Vec3(0.0f), {0, 1, 0}), b.add(ring(p0, 0.5f, 0), {0, 1, 0}),
              b.add(ring(p1, 0.5f, 0), {0, 1, 0}));
    }
    return b.done();
}

} // namespace ape
