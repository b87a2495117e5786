/*
 * Draws a frame of the world with OpenGL. render() first walks the object tree once and flattens
 * it into lists of mesh instances, ground marks, lines, signs and world text; the cameras, and
 * then the minimap, draw from those same lists with their own culling. Within a perspective view
 * the order is opaque meshes, sky, then transparent things without depth writes. init() has to
 * succeed in a current GL context first, since render() draws nothing until ready_ is set. Text is
 * not drawn here: labels_ and map_ are only filled. motion_ carries per-object speed between
 * frames.
 */
#include "platform/frontend/scene_renderer.hpp"

#include "platform/camera/camera.hpp"
#include "platform/render/components.hpp"
#include "platform/render/mesh.hpp"
#include "platform/touch/touch.hpp"
#include "platform/ui/ui.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/gtc/matrix_transform.hpp>
#include <numbers>

namespace ape {

namespace {

// Faces are flat, so the light is worked out once a vertex from the face's own normal and held
// across the face; fragments only add the fog. Far cheaper than lighting every pixel on a
// software rasteriser.
const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 iModel;
layout(location = 6) in vec4 iColour;
layout(location = 7) in vec4 iParams;
layout(location = 8) in mat3 iNormal; // the model's inverse transpose
uniform mat4 uViewProj;
uniform vec3 uSunDir;
uniform vec3 uSunColour;
uniform vec3 uAmbient;
uniform vec3 uEye;
out vec3 vWorld;
flat out vec4 vColour;
void main() {
    vec4 w = iModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vec3 n = normalize(iNormal * aNormal);
    vec3 c = iColour.rgb;
    float emission = iParams.x;
    if (emission < 0.999) {
        float diff = max(dot(n, -uSunDir), 0.0);
        vec3 ambient = uAmbient * (0.8 + 0.2 * n.y);
        float r = 1.0 - max(dot(n, normalize(uEye - w.xyz)), 0.0);
        vec3 lit = c * (ambient + uSunColour * diff) + (r * r * r * 0.12) * uSunColour;
        c = mix(lit, c, emission);
    }
    vColour = vec4(c, iColour.a);
    gl_Position = uViewProj * w;
}
)";

// Fog grows linearly with the distance from the eye: with a start of 60 and an end of 250, a
// fragment 155 units away is half fog. The 0.001 floor keeps the division defined when start and
// end are equal. Alpha is left as it came.
const char* kLitFragment = R"(#version 330 core
in vec3 vWorld;
flat in vec4 vColour;
uniform vec3 uEye;
uniform vec4 uFog; // start, end, on, unused
uniform vec3 uFogColour;
out vec4 fragColour;
void main() {
    vec3 c = vColour.rgb;
    if (uFog.z > 0.5) {
        float f = clamp((length(uEye - vWorld) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
        c = mix(c, uFogColour, f);
    }
    fragColour = vec4(c, vColour.a);
}
)";

// Positions arrive already in world space, so there is no model matrix; the vertices are built on
// the CPU for ground marks, lines and signs.
const char* kFlatVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColour;
uniform mat4 uViewProj;
out vec4 vColour;
out vec3 vWorld;
void main() {
    vColour = aColour;
    vWorld = aPos;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kFlatFragment = R"(#version 330 core
in vec4 vColour;
in vec3 vWorld;
uniform vec3 uEye;
uniform vec4 uFog;
uniform vec3 uFogColour;
out vec4 fragColour;
void main() {
    vec3 c = vColour.rgb;
    if (uFog.z > 0.5) {
        float f = clamp((length(uEye - vWorld) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
        c = mix(c, uFogColour, f);
    }
    fragColour = vec4(c, vColour.a);
}
)";

// The view ray is linear across the screen, so the vertices carry it and the fragments only
// normalise: a full-screen pass stays cheap on a software rasteriser.
const char* kSkyVertex = R"(#version 330 core
uniform mat3 uCamRot; // camera to world
uniform vec2 uTan;    // half-extents of the view at distance 1
out vec3 vRay;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vRay = uCamRot * vec3(p * uTan, 1.0);
    gl_Position = vec4(p, 1.0, 1.0); // on the far plane: drawn last, it fills only what is empty
}
)";

// y is the sine of the ray's elevation. The top colour is reached at 0.6, about 37 degrees up;
// below the horizon the colour darkens to 55 percent at -0.25, about 14.5 degrees down, and stays
// there.
const char* kSkyFragment = R"(#version 330 core
in vec3 vRay;
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec4 fragColour;
void main() {
    float y = normalize(vRay).y;
    vec3 c = y >= 0.0 ? mix(uHorizon, uTop, pow(smoothstep(0.0, 0.6, y), 0.7))
                      : mix(uHorizon, uHorizon * 0.55, smoothstep(0.0, 0.25, -y));
    fragColour = vec4(c, 1.0);
}
)";

constexpr float kPi = std::numbers::pi_v<float>;

Vec4 v4(Colour c) {
    return {c.r, c.g, c.b, c.a};
}
// Keeps a's alpha, so flashing a see-through part does not make it opaque and it stays in the
// blended batch.
Colour mixColour(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a};
}

const TypeInfo& tMesh() {
    return typeOf<MeshRenderer>();
}
const TypeInfo& tModel() {
    return typeOf<ModelRenderer>();
}

} // namespace

// Deletes GL objects, so the context must still be current unless shutdown() has run already;
// ready_ then makes this call do nothing.
SceneRenderer::~SceneRenderer() {
    shutdown();
}

// Records in one vertex array both the mesh's own buffers and the layout of the shared instance
// buffer, so a draw needs just the vertex array bound. instanceVbo_ must exist by now: each
// glVertexAttribPointer call captures the buffer bound to GL_ARRAY_BUFFER at that moment.
void SceneRenderer::upload(GpuMesh& m, const MeshData& d) {
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ebo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.vertices.size() * sizeof(MeshVertex)),
                 d.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.indices.size() * sizeof(std::uint32_t)),
                 d.indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // A mat4 attribute takes four locations, one per column, here 2 to 5. Divisor 1 moves on once
    // per instance instead of once per vertex.
    for (int i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(2 + i);
        glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(offsetof(Instance, model) + sizeof(Vec4) * i));
        glVertexAttribDivisor(2 + i, 1);
    }
    glEnableVertexAttribArray(6);
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(offsetof(Instance, colour)));
    glVertexAttribDivisor(6, 1);
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(offsetof(Instance, params)));
    glVertexAttribDivisor(7, 1);
    // The normal matrix takes locations 8 to 10, with columns of three floats packed tightly: the
    // last one starts 24 bytes into it.
    for (int i = 0; i < 3; ++i) {
        glEnableVertexAttribArray(8 + i);
        glVertexAttribPointer(8 + i, 3, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(offsetof(Instance, normal) + sizeof(float) * 3 * i));
        glVertexAttribDivisor(8 + i, 1);
    }
    glBindVertexArray(0);
    m.count = static_cast<GLsizei>(d.indices.size());
    m.triangles = static_cast<long>(d.indices.size() / 3);
}

bool SceneRenderer::init(std::string* error) {
    lit_ = gl::program(kLitVertex, kLitFragment, error);
    if (!lit_) return false;
    flat_ = gl::program(kFlatVertex, kFlatFragment, error);
    if (!flat_) return false;
    sky_ = gl::program(kSkyVertex, kSkyFragment, error);
    if (!sky_) return false;
    glGenBuffers(1, &instanceVbo_);
    // The order is a contract: visit() and addModel() use a MeshShape's value directly as the
    // index into meshes_, so slot i must hold the shape with value i.
    const MeshShape shapes[] = {MeshShape::Box,      MeshShape::Sphere, MeshShape::Capsule,
                                MeshShape::Cylinder, MeshShape::Cone,   MeshShape::Plane};
    for (int i = 0; i < 6; ++i)
        upload(meshes_[i], makeMesh(shapes[i], 12));
    upload(meshes_[MDisc], makeQuad(true, 16));
    // Sphere, capsule, cylinder and cone again with less detail, in the same order as the fine
    // ones, so drawView() can swap by adding a fixed step.
    for (int i = 1; i <= 4; ++i)
        upload(meshes_[MSphereFar + i - 1], makeMesh(shapes[i], 6));

    glGenVertexArrays(1, &flatVao_);
    glGenBuffers(1, &flatVbo_);
    glBindVertexArray(flatVao_);
    glBindBuffer(GL_ARRAY_BUFFER, flatVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FlatVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(FlatVertex),
                          reinterpret_cast<void*>(offsetof(FlatVertex, colour)));
    // Holds no attributes: the sky's corners come from gl_VertexID, but a core profile still wants
    // a vertex array bound to draw.
    glGenVertexArrays(1, &skyVao_);
    glBindVertexArray(0);
    ready_ = true;
    return true;
}

void SceneRenderer::shutdown() {
    if (!ready_) return;
    for (auto& m : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
    }
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteBuffers(1, &flatVbo_);
    glDeleteVertexArrays(1, &flatVao_);
    glDeleteVertexArrays(1, &skyVao_);
    glDeleteProgram(lit_);
    glDeleteProgram(flat_);
    glDeleteProgram(sky_);
    ready_ = false;
}

// ---- Gathering the world

SceneRenderer::Motion& SceneRenderer::motionOf(GameObject& o) {
    // Speed comes from how far the object moved since the last frame, whoever moved it. The first
    // call in a frame updates the entry and later calls in that frame return it unchanged. An
    // object that is new or was missed last frame starts again from rest, so the gap does not read
    // as one fast step.
    auto [it, fresh] = motion_.try_emplace(&o);
    Motion& m = it->second;
    Vec3 p = o.transform.position();
    if (fresh || m.frame + 1 < frame_) {
        m = Motion{};
        m.last = p;
    } else if (m.frame != frame_ && dt_ > 0) {
        Vec3 d = p - m.last;
        d.y = 0;
        float v = glm::length(d) / dt_;
        if (v > 40) v = 0; // a teleport, not a run
        // Moves a share of the way to the new value: at 60 frames a second dt_ * 10 is about 0.17,
        // so a sixth of the gap closes each frame. The cap at 1 stops a long frame from
        // overshooting.
        m.speed += (v - m.speed) * std::min(1.0f, dt_ * 10);
        float fwd = glm::dot(d, o.transform.forward()) / dt_;
        m.forwardSpeed += (fwd - m.forwardSpeed) * std::min(1.0f, dt_ * 10);
        m.gaitTime += dt_;
        // Distance over a rolling radius of 0.36 is an angle in radians, turned into degrees: one
        // unit forward adds about 159, and moving backwards turns it back.
        m.wheel += m.forwardSpeed * dt_ / 0.36f * 180 / kPi;
        m.last = p;
    }
    m.frame = frame_;
    return m;
}

// A level fan of 14 triangles, alpha 0.28 in the middle and 0 at the rim, so the edge is soft. The
// 0.03 lift keeps it from fighting the surface below for depth.
void SceneRenderer::addShadow(Vec3 at, float radius) {
    const int seg = 14;
    Vec4 c{0, 0, 0, 0.28f};
    Vec3 centre = at + Vec3(0, 0.03f, 0);
    for (int i = 0; i < seg; ++i) {
        float a0 = 2 * kPi * i / seg, a1 = 2 * kPi * (i + 1) / seg;
        ground_.push_back({centre, c});
        ground_.push_back({centre + Vec3(std::sin(a0), 0, std::cos(a0)) * radius, Vec4(0, 0, 0, 0.0f)});
        ground_.push_back({centre + Vec3(std::sin(a1), 0, std::cos(a1)) * radius, Vec4(0, 0, 0, 0.0f)});
    }
}

void SceneRenderer::addDecal(const Decal& d) {
    Colour col = d.colour;
    col.a *= d.opacity();
    if (col.a <= 0.001f) return;
    Vec4 c = v4(col);
    const Transform& t = d.transform();
    Vec3 centre = t.position() + Vec3(0, 0.025f, 0);
    // Only the yaw is taken, so a decal lies level however its object is tilted. At yaw 90 right
    // is -z and fwd is +x.
    float yaw = glm::radians(t.eulerAngles().y);
    Vec3 right{std::cos(yaw), 0, -std::sin(yaw)}, fwd{std::sin(yaw), 0, std::cos(yaw)};
    Vec3 s = d.size * t.lossyScale();
    auto ellipse = [&](Vec2 at, Vec2 radii, int seg) {
        Vec3 mid = centre + right * at.x + fwd * at.y;
        for (int i = 0; i < seg; ++i) {
            float a0 = 2 * kPi * i / seg, a1 = 2 * kPi * (i + 1) / seg;
            ground_.push_back({mid, c});
            ground_.push_back({mid + right * (std::sin(a0) * radii.x) + fwd * (std::cos(a0) * radii.y), c});
            ground_.push_back({mid + right * (std::sin(a1) * radii.x) + fwd * (std::cos(a1) * radii.y), c});
        }
    };
    float w = s.x, l = s.z;
    switch (d.shape) {
    case DecalShape::Square: {
        Vec3 a = centre - right * (w / 2) - fwd * (l / 2), b = centre + right * (w / 2) - fwd * (l / 2);
        Vec3 e = centre + right * (w / 2) + fwd * (l / 2), f = centre - right * (w / 2) + fwd * (l / 2);
        for (Vec3 p : {a, b, e, a, e, f})
            ground_.push_back({p, c});
        break;
    }
    case DecalShape::Round:
        ellipse({0, 0}, {w / 2, l / 2}, 16);
        break;
    case DecalShape::Footprint:
        // Offsets are fractions of the size, heel behind and toes in front: for a print 1 long the
        // heel sits at -0.28, the ball at 0.12 and the toes at 0.43.
        ellipse({0, -l * 0.28f}, {w * 0.36f, l * 0.22f}, 10);       // heel
        ellipse({w * 0.04f, l * 0.12f}, {w * 0.46f, l * 0.3f}, 12); // ball
        for (int i = 0; i < 4; ++i)
            ellipse({w * (-0.3f + 0.2f * i), l * 0.43f}, {w * 0.09f, l * 0.07f}, 6);
        break;
    case DecalShape::Pawprint:
        ellipse({0, -l * 0.12f}, {w * 0.42f, l * 0.32f}, 12);
        for (int i = 0; i < 4; ++i)
            ellipse({w * (-0.36f + 0.24f * i), l * (0.3f + (i == 1 || i == 2 ? 0.08f : 0.0f))},
                    {w * 0.11f, l * 0.1f}, 8);
        break;
    }
}

// Turns one model into an item per part plus a single group that drawView() culls as a whole. It
// first settles the pose, then places each part with it. mr is null when a MeshRenderer names the
// model; tint then multiplies the part colours, while a ModelRenderer picks them itself through
// partColour(). A model name that is not found draws nothing.
void SceneRenderer::addModel(GameObject& o, const ModelRenderer* mr, const std::string& modelName,
                             Colour tint, Vec3 offset, float scale, const std::string& forcedPose,
                             bool shadows, const Inherited& inh) {
    const Model* model = findModel(modelName);
    if (!model) return;
    PoseParams pose;
    float wheel = 0;
    if (model->character || !forcedPose.empty()) {
        Motion& mot = motionOf(o);
        PoseBlend pb;
        if (!forcedPose.empty()) {
            pb.current.kind = poseFromName(forcedPose);
            // An Idle answer for some other name is not taken at face value: the enum's own names
            // are searched for an exact match.
            if (pb.current.kind == PoseKind::Idle && forcedPose != "Idle")
                for (std::size_t i = 0; i < EnumNames<PoseKind>::names().size(); ++i)
                    if (EnumNames<PoseKind>::names()[i] == forcedPose)
                        pb.current.kind = static_cast<PoseKind>(i);
            pb.current.time = 10 + mot.gaitTime; // held poses are shown settled
            pb.previous = pb.current;
        } else {
            pb = poseOf(o);
            // Characters moved by code with nothing animating them still walk.
            if (pb.current.kind == PoseKind::Idle && pb.weight >= 1 && mot.speed > 0.4f) {
                // Above 3.2 units a second the walk becomes a run: 2 walks, 5 runs. previous is
                // set to match, so there is nothing to blend from.
                pb.current.kind = mot.speed > 3.2f ? PoseKind::Run : PoseKind::Walk;
                pb.current.time = mot.gaitTime;
                pb.current.speed = mot.speed;
                pb.previous = pb.current;
            } else if (pb.current.speed <= 0) {
                pb.current.speed = mot.speed;
            }
        }
        pose = blend(poseParams(pb.previous), poseParams(pb.current), pb.weight);
    } else {
        bool wheels = std::any_of(model->parts.begin(), model->parts.end(),
                                  [](const ModelPart& p) { return p.role == PartRole::Wheel; });
        if (wheels) wheel = motionOf(o).wheel;
    }
    posedParts(*model, pose, partScratch_, wheel);

    // Scale applies first, then the offset, then the object's transform, so `scale` does not
    // stretch the offset.
    Mat4 world =
        o.transform.localToWorld() * glm::translate(Mat4(1.0f), offset) * glm::scale(Mat4(1.0f), Vec3(scale));
    Group g;
    // Grown by 0.3 on each side, because the bounds are the model's and a posed limb can reach
    // past them; too small a sphere would cull parts still in view.
    boundingSphere(world, model->boundsMin - Vec3(0.3f), model->boundsMax + Vec3(0.3f), &g.centre, &g.radius);
    g.first = items_.size();
    for (std::size_t i = 0; i < model->parts.size(); ++i) {
        const ModelPart& part = model->parts[i];
        Colour c = mr ? mr->partColour(part) : part.colour;
        if (!mr) c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
        if (inh.flash > 0) c = mixColour(c, inh.flashColour, inh.flash * 0.75f);
        items_.push_back(
            {static_cast<int>(part.shape), {world * partScratch_[i], v4(c), Vec4(emission_, 0, 0, 0)}});
    }
    g.count = items_.size() - g.first;
    groups_.push_back(g);
    if (shadows &&
        (model->character || model->name.find("car") != std::string::npos || model->name == "bike")) {
        Vec3 ext = (model->boundsMax - model->boundsMin) * scale * o.transform.lossyScale();
        float r = 0.55f * std::max(ext.x, ext.z);
        if (model->character) r = 0.45f * std::max(ext.x, ext.z) + 0.15f;
        addShadow(Vec3(world * Vec4(0, 0, 0, 1)), r);
    }
}

// Goes through an object's behaviours twice: the first pass collects what affects drawing, the
// second draws, so the order in which components were added does not matter for flashes or
// emission. inh is passed by value, so a flash or a canvas reaches the children but not the
// siblings. emission_ is reset per object and so is not inherited. An inactive object ends the
// walk for its whole subtree.
void SceneRenderer::visit(GameObject& o, Inherited inh) {
    if (!o.activeInHierarchy() || o.isDestroyed()) return;
    bool drew = false;
    emission_ = 0;
    for (auto& bp : o.behaviours()) {
        Behaviour* b = bp.get();
        if (!b->enabled()) continue;
        const TypeInfo* ti = &b->typeInfo();
        if (ti == &typeOf<HitFlash>()) {
            auto* f = static_cast<HitFlash*>(b);
            if (f->amount() > inh.flash) {
                inh.flash = f->amount();
                inh.flashColour = f->colour;
            }
        } else if (ti == &typeOf<PopupText>()) {
            inh.inPopup = true;
        } else if (ti == &typeOf<Canvas>()) {
            inh.inCanvas = true;
        } else if (ti == &typeOf<Material>()) {
            emission_ = std::clamp(static_cast<Material*>(b)->emission, 0.0f, 1.0f);
        }
    }
    for (auto& bp : o.behaviours()) {
        Behaviour* b = bp.get();
        if (!b->enabled()) continue;
        const TypeInfo* ti = &b->typeInfo();
        if (ti == &tMesh()) {
            auto* m = static_cast<MeshRenderer*>(b);
            drew = true;
            if (!m->model.empty()) {
                addModel(o, nullptr, m->model, Colour{}, m->offset, 1, {}, m->castShadows, inh);
                continue;
            }
            Vec3 unit = unitSize(m->shape);
            // A flat shape has no height; 1 in its place avoids dividing by zero below.
            if (unit.y == 0) unit.y = 1;
            Vec3 size = m->size;
            if (m->shape == MeshShape::Plane) size.y = 1;
            // The mesh has its own unit size, so a shape 2 high asked to be 3 high is scaled by
            // 1.5. Scaling comes before the offset, which therefore stays in object units.
            Mat4 local = glm::translate(Mat4(1.0f), m->offset) * glm::scale(Mat4(1.0f), size / unit);
            // A shape with an animation on it stands in for a character: the whole body shows the pose.
            if (m->shape != MeshShape::Plane) {
                PoseBlend pb = poseOf(o);
                if (pb.animated) {
                    Motion& mot = motionOf(o);
                    if (pb.current.kind == PoseKind::Idle && pb.weight >= 1 && mot.speed > 0.4f) {
                        pb.current.kind = mot.speed > 3.2f ? PoseKind::Run : PoseKind::Walk;
                        pb.current.time = mot.gaitTime;
                        pb.previous = pb.current;
                    }
                    local = posedPrimitive(m->shape, m->size, m->offset,
                                           blend(poseParams(pb.previous), poseParams(pb.current), pb.weight));
                }
            }
            Mat4 world = o.transform.localToWorld() * local;
            Colour c = m->colour;
            if (inh.flash > 0) c = mixColour(c, inh.flashColour, inh.flash * 0.75f);
            Group g;
            Vec3 h = unit * 0.5f;
            boundingSphere(world, -h, h, &g.centre, &g.radius);
            g.first = items_.size();
            g.count = 1;
            items_.push_back({static_cast<int>(m->shape), {world, v4(c), Vec4(emission_, 0, 0, 0)}});
            groups_.push_back(g);
            if (m->castShadows && m->shape == MeshShape::Capsule) {
                Vec3 s = m->size * o.transform.lossyScale();
                Vec3 base = o.transform.transformPoint(m->offset - Vec3(0, m->size.y * 0.5f, 0));
                addShadow(base, 0.5f * std::max(s.x, s.z) + 0.1f);
            }
        } else if (ti == &tModel()) {
            auto* m = static_cast<ModelRenderer*>(b);
            drew = true;
            addModel(o, m, m->model, m->tint, m->offset, m->scale, m->pose, m->castShadows, inh);
        } else if (ti == &typeOf<LineRenderer>()) {
            auto* l = static_cast<LineRenderer*>(b);
            // drawView() counts n - 1 segments in an unsigned type, so an empty list must not get
            // past here.
            if (l->positions.size() >= 2) {
                lines_.push_back({l->worldPositions(), l->startColour, l->endColour, l->width, l->loop});
                drew = true;
            }
        } else if (ti == &typeOf<Billboard>()) {
            auto* s = static_cast<Billboard*>(b);
            Vec3 sc = o.transform.lossyScale();
            signs_.push_back({o.transform.transformPoint(s->offset), Vec2(s->size.x * sc.x, s->size.y * sc.y),
                              s->colour, s->shape == BillboardShape::Disc, s->upright, s->text, s->textColour,
                              static_cast<float>(s->fontSize)});
            drew = true;
        } else if (ti == &typeOf<Decal>()) {
            addDecal(*static_cast<Decal*>(b));
            drew = true;
        } else if (ti == &typeOf<BurstEffect>()) {
            auto* e = static_cast<BurstEffect*>(b);
            float k = e->pieceSize * e->pieceScale();
            if (k <= 0) continue;
            Vec3 unit = unitSize(e->shape);
            if (unit.y == 0) unit.y = 1;
            // At most 200 pieces are drawn, and a negative count draws none. Each piece is its own
            // group with radius k, so pieces are culled one by one.
            for (int i = 0; i < std::clamp(e->count, 0, 200); ++i) {
                Vec3 p = e->piecePosition(i);
                Mat4 m =
                    glm::translate(Mat4(1.0f), p) *
                    glm::rotate(Mat4(1.0f), e->age() * 9.0f + static_cast<float>(i), Vec3(0.3f, 1, 0.2f)) *
                    glm::scale(Mat4(1.0f), Vec3(k) / unit);
                groups_.push_back({p, k, items_.size(), 1});
                items_.push_back({static_cast<int>(e->shape), {m, v4(e->colour), Vec4(0.0f)}});
            }
            drew = true;
        } else if (ti == &typeOf<PopupText>()) {
            auto* p = static_cast<PopupText*>(b);
            std::string text = p->shownText();
            if (!text.empty()) {
                Colour c = p->colour;
                c.a *= p->opacity();
                worldText_.push_back(
                    {o.transform.position(), std::move(text), c, static_cast<float>(p->fontSize)});
            }
        } else if (ti == &typeOf<Text>() && !inh.inCanvas && !inh.inPopup) {
            // A text label outside any canvas is world text.
            auto* t = static_cast<Text*>(b);
            std::string text = t->plainText();
            if (!text.empty())
                worldText_.push_back(
                    {o.transform.position(), std::move(text), t->colour, static_cast<float>(t->fontSize)});
        }
    }
    if (drew) ++stats_.objects;
    for (std::size_t i = 0; i < o.childCount(); ++i)
        visit(*o.child(i), inh);
}

// Rebuilds the draw lists from the roots. motion_ is not cleared with them, since speeds need the
// previous frame: an entry last touched in frame 7 is dropped in frame 10.
void SceneRenderer::gather(World& w) {
    items_.clear();
    groups_.clear();
    ground_.clear();
    lines_.clear();
    signs_.clear();
    worldText_.clear();
    for (std::size_t i = 0; i < w.roots().size(); ++i)
        visit(*w.roots()[i], Inherited{});
    // Forget objects not seen for a while (destroyed ones among them).
    std::erase_if(motion_, [&](const auto& kv) { return kv.second.frame + 2 < frame_; });
}

// ---- Drawing

void SceneRenderer::drawSky(const View& v, float aspect, Colour top, Colour horizon) {
    glUseProgram(sky_);
    glm::mat3 rot = glm::mat3_cast(v.rotation);
    glUniformMatrix3fv(glGetUniformLocation(sky_, "uCamRot"), 1, GL_FALSE, &rot[0][0]);
    // Half-extents at distance 1 from the vertical field of view: 60 degrees gives 0.577 up, and
    // 1.026 across at 16:9.
    float t = std::tan(glm::radians(v.fov) * 0.5f);
    glUniform2f(glGetUniformLocation(sky_, "uTan"), t * aspect, t);
    gl::uniform(sky_, "uTop", gl::rgb(top));
    gl::uniform(sky_, "uHorizon", gl::rgb(horizon));
    glEnable(GL_DEPTH_TEST);
    // The sky lies at depth 1, the value the depth buffer was cleared to, so GL_LESS would reject
    // it everywhere. Depth writes are off while it draws and are turned back on at the end.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glDepthMask(GL_TRUE);
}

// Draws each mesh's list in one instanced call. The caller has bound lit_ and set its uniforms.
// The same instance buffer is refilled for each mesh, which works because the vertex arrays refer
// to it by name and glBufferData gives it fresh contents without disturbing earlier draws.
void SceneRenderer::drawInstances(std::vector<Instance>* batches, bool blended) {
    for (int m = 0; m < MeshCount; ++m) {
        auto& list = batches[m];
        if (list.empty()) continue;
        for (auto& inst : list) {
            glm::mat3 m3(inst.model);
            float det = glm::determinant(m3);
            // The inverse transpose keeps normals at right angles to the face under uneven
            // scaling. An object squashed to zero along an axis has no inverse, so the plain
            // matrix stands in.
            inst.normal = std::abs(det) > 1e-12f ? glm::transpose(glm::inverse(m3)) : m3;
        }
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.size() * sizeof(Instance)), list.data(),
                     GL_STREAM_DRAW);
        glBindVertexArray(meshes_[m].vao);
        // Planes and discs show from both sides.
        if (m == MPlane || m == MDisc || blended)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        glDrawElementsInstanced(GL_TRIANGLES, meshes_[m].count, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(list.size()));
        ++stats_.drawCalls;
        stats_.instances += static_cast<int>(list.size());
        stats_.triangles += meshes_[m].triangles * static_cast<long>(list.size());
    }
}

// Sets just the matrix: uEye and the fog uniforms must already be on flat_. They stay with the
// program, so drawView() sets them once for both the ground marks and the later lines and signs.
void SceneRenderer::drawFlat(const std::vector<FlatVertex>& verts, const Mat4& viewProj) {
    if (verts.empty()) return;
    glUseProgram(flat_);
    gl::uniform(flat_, "uViewProj", viewProj);
    glBindVertexArray(flatVao_);
    glBindBuffer(GL_ARRAY_BUFFER, flatVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(FlatVertex)), verts.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts.size()));
    ++stats_.drawCalls;
    stats_.triangles += static_cast<long>(verts.size() / 3);
}

SceneRenderer::View SceneRenderer::viewOf(const Camera& cam, int width, int height) {
    View v;
    v.rect = cam.pixelRect(Vec2(static_cast<float>(width), static_cast<float>(height)));
    float aspect = v.rect.height > 0 ? v.rect.width / v.rect.height : 1;
    v.view = cam.viewMatrix();
    v.proj = cam.projectionMatrix(aspect);
    v.eye = cam.transform().position();
    v.rotation = cam.transform().rotation();
    v.fov = cam.fieldOfView;
    v.orthographic = cam.orthographic;
    v.background = cam.background;
    v.camera = &cam;
    return v;
}

void SceneRenderer::drawView(World& w, const View& v, int width, int height, bool wantLabels) {
    const Rect& r = v.rect;
    int x = static_cast<int>(std::lround(r.x)), wpx = static_cast<int>(std::lround(r.width));
    int hpx = static_cast<int>(std::lround(r.height));
    // Screen rectangles are from the top-left; GL's viewport from the bottom-left.
    int y = height - static_cast<int>(std::lround(r.y)) - hpx;
    if (wpx <= 0 || hpx <= 0) return;
    ++stats_.cameras;
    // With 720 rows, a rectangle 20 from the top and 216 high starts at GL row 484. glClear
    // ignores the viewport, so the scissor is what keeps this view from wiping its neighbours.
    glViewport(x, y, wpx, hpx);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, wpx, hpx);
    Colour bg = v.background;
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClearDepth(1.0);
    // Depth clears obey the depth mask, so it must be on first.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    Mat4 viewProj = v.proj * v.view;
    Vec3 eye = v.eye;
    Frustum frustum = Frustum::fromMatrix(viewProj);

    RenderSettings* rs = RenderSettings::current(w);
    Colour ambient = rs ? rs->ambient : Colour{0.38f, 0.4f, 0.46f, 1};
    bool fog = rs && rs->fog && !v.orthographic;
    Colour fogColour = rs ? rs->fogColour : Colour{0.7f, 0.75f, 0.8f, 1};
    Vec4 fogParams{rs ? rs->fogStart : 60.0f, rs ? rs->fogEnd : 250.0f, fog ? 1.0f : 0.0f, 0};
    // The direction the light travels, used when the scene has no sun; the shader negates it.
    Vec3 sunDir = glm::normalize(quatFromEuler(Vec3(50, -30, 0)) * Vec3(0, 0, 1));
    Vec3 sunColour{1.0f, 0.96f, 0.9f};
    if (Light* sun = Light::sun(w)) {
        sunDir = sun->transform().forward();
        sunColour = gl::rgb(sun->colour) * sun->intensity;
    }

    for (auto& b : batches_)
        b.clear();
    for (auto& b : blendBatches_)
        b.clear();
    // Culling takes a whole group or none of it; the parts of a visible one all go on to the
    // batches, sharing the distance to the group's centre.
    for (auto& g : groups_) {
        if (!frustum.sphereVisible(g.centre, g.radius)) {
            ++stats_.culled;
            continue;
        }
        float distance = glm::length(g.centre - eye);
        for (std::size_t i = g.first; i < g.first + g.count; ++i) {
            const Item& it = items_[i];
            int mesh = it.mesh;
            // A round part a few pixels across is drawn coarse.
            if (mesh >= MSphere && mesh <= MCone && !v.orthographic) {
                const Mat4& m = it.inst.model;
                // The longest column is the largest scale. At 0.25 the coarse mesh takes over
                // beyond 10 units; a capsule, one after MSphere, becomes MSphereFar + 1.
                float size =
                    std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
                if (distance > 40 * size) mesh = MSphereFar + (mesh - MSphere);
            }
            (it.inst.colour.w < 0.999f ? blendBatches_ : batches_)[mesh].push_back(it.inst);
        }
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW); // the view mirrors z, so outward faces wind clockwise on screen
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glUseProgram(lit_);
    gl::uniform(lit_, "uViewProj", viewProj);
    gl::uniform(lit_, "uSunDir", sunDir);
    gl::uniform(lit_, "uSunColour", sunColour);
    gl::uniform(lit_, "uAmbient", gl::rgb(ambient));
    gl::uniform(lit_, "uEye", eye);
    gl::uniform(lit_, "uFog", fogParams);
    gl::uniform(lit_, "uFogColour", gl::rgb(fogColour));
    drawInstances(batches_, false);

    // The sky after the opaque meshes: only the pixels they left empty are shaded.
    if (!v.orthographic) {
        // With fog the horizon takes the fog colour, so distant meshes fade into the sky;
        // otherwise it is the background moved 35 percent towards white.
        Colour horizon = fog ? fogColour : mixColour(bg, Colour{1, 1, 1, 1}, 0.35f);
        drawSky(v, static_cast<float>(wpx) / static_cast<float>(hpx), bg, horizon);
    }

    // Transparent things: ground marks first, then blended meshes, lines and signs.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent things are still tested against the opaque depth but write none, so one drawn
    // earlier does not cut out one drawn later behind it.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glUseProgram(flat_);
    gl::uniform(flat_, "uEye", eye);
    gl::uniform(flat_, "uFog", fogParams);
    gl::uniform(flat_, "uFogColour", gl::rgb(fogColour));
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls the marks towards the viewer in depth, on top of their small lift, so they win against
    // the ground at a distance or a shallow angle.
    glPolygonOffset(-1, -2);
    drawFlat(ground_, viewProj);
    glDisable(GL_POLYGON_OFFSET_FILL);

    glUseProgram(lit_);
    drawInstances(blendBatches_, true);

    flatScratch_.clear();
    Vec3 camRight = v.rotation * Vec3(1, 0, 0), camUp = v.rotation * Vec3(0, 1, 0);
    for (auto& l : lines_) {
        std::size_t n = l.points.size();
        std::size_t segs = l.loop ? n : n - 1;
        for (std::size_t i = 0; i < segs; ++i) {
            Vec3 a = l.points[i], b = l.points[(i + 1) % n];
            Vec3 d = b - a;
            if (glm::length(d) < 1e-5f) continue;
            Vec3 toEye = eye - (a + b) * 0.5f;
            // Perpendicular to both the segment and the line of sight, so the ribbon turns its
            // flat side to the eye. Seen end-on the product vanishes, and normalising it would
            // give no direction, hence camRight.
            Vec3 side = glm::cross(d, toEye);
            if (glm::length(side) < 1e-6f) side = camRight;
            side = glm::normalize(side) * (l.width * 0.5f);
            // Colour runs by segment number, not by length: the third of four segments goes from
            // 0.5 to 0.75.
            float t0 = static_cast<float>(i) / static_cast<float>(segs),
                  t1 = static_cast<float>(i + 1) / segs;
            Vec4 c0 = glm::mix(v4(l.start), v4(l.end), t0), c1 = glm::mix(v4(l.start), v4(l.end), t1);
            flatScratch_.insert(flatScratch_.end(), {{a - side, c0},
                                                     {a + side, c0},
                                                     {b + side, c1},
                                                     {a - side, c0},
                                                     {b + side, c1},
                                                     {b - side, c1}});
        }
    }
    for (auto& s : signs_) {
        if (!frustum.sphereVisible(s.centre, std::max(s.size.x, s.size.y))) continue;
        Vec3 up = s.upright ? Vec3(0, 1, 0) : camUp;
        // An upright sign turns about the vertical to face the camera. The tiny nudge keeps the
        // vector from being zero when the camera's right points straight up.
        Vec3 right =
            s.upright ? glm::normalize(Vec3(camRight.x, 0, camRight.z) + Vec3(1e-6f, 0, 0)) : camRight;
        Vec3 hx = right * (s.size.x * 0.5f), hy = up * (s.size.y * 0.5f);
        Vec4 c = v4(s.colour);
        if (s.disc) {
            for (int i = 0; i < 20; ++i) {
                float a0 = 2 * kPi * i / 20, a1 = 2 * kPi * (i + 1) / 20;
                flatScratch_.insert(flatScratch_.end(),
                                    {{s.centre, c},
                                     {s.centre + hx * std::cos(a0) + hy * std::sin(a0), c},
                                     {s.centre + hx * std::cos(a1) + hy * std::sin(a1), c}});
            }
        } else {
            Vec3 p0 = s.centre - hx - hy, p1 = s.centre + hx - hy, p2 = s.centre + hx + hy,
                 p3 = s.centre - hx + hy;
            flatScratch_.insert(flatScratch_.end(), {{p0, c}, {p1, c}, {p2, c}, {p0, c}, {p2, c}, {p3, c}});
        }
    }
    glUseProgram(flat_);
    drawFlat(flatScratch_, viewProj);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);

    if (!wantLabels || !v.camera) return;
    const Camera& cam = *v.camera;
    Vec2 screen{static_cast<float>(width), static_cast<float>(height)};
    // Text sizes are given for a window 720 high; at 1080 size 20 becomes 30.
    float k = static_cast<float>(height) / 720.0f;
    auto project = [&](Vec3 p, std::string text, Colour c, float size) {
        Vec3 sp = cam.worldToScreenPoint(p, screen);
        // z is the depth into the view, checked against the clip planes so text behind the camera
        // is not projected back onto the screen.
        if (sp.z <= cam.nearClip || sp.z > cam.farClip) return;
        if (!r.contains(Vec2(sp.x, sp.y))) return;
        labels_.push_back({Vec2(sp.x, sp.y), std::move(text), c, size * k, sp.z});
    };
    for (auto& t : worldText_)
        project(t.position, t.text, t.colour, t.size);
    for (auto& s : signs_)
        if (!s.text.empty()) project(s.centre, s.text, s.textColour, s.fontSize);
    // Far ones first, so near text draws on top.
    std::stable_sort(labels_.begin(), labels_.end(),
                     [](const WorldLabel& a, const WorldLabel& b) { return a.depth > b.depth; });
}

// The minimap's own small top-down view, unless it moves a camera of the scene that draws itself.
void SceneRenderer::drawMinimap(World& w, int width, int height) {
    // Reset first, so every early return below leaves the map hidden.
    map_ = MapView{};
    Minimap* mm = Minimap::current(w);
    if (!mm || !mm->isActiveAndEnabled()) return;
    if (GameObject* mc = mm->mapCamera.get())
        if (Camera* c = mc->get<Camera>(); c && c->isActiveAndEnabled()) return;
    Vec2 screen{static_cast<float>(width), static_cast<float>(height)};
    Rect r;
    if (auto* rt = mm->gameObject().get<RectTransform>()) {
        r = rt->screenRect(screen);
    } else {
        float side = 0.3f * screen.y;
        // Without a RectTransform the map is a square in the top right corner: at 1280 by 720, 216
        // pixels wide with a margin of 14.4.
        r = {screen.x - side - 0.02f * screen.y, 0.02f * screen.y, side, side};
    }
    if (r.width < 8 || r.height < 8) return;
    const GameObject& carrier = mm->mapCamera ? *mm->mapCamera.get() : mm->gameObject();
    View v;
    v.rect = r;
    v.eye = carrier.transform.position();
    v.rotation = carrier.transform.rotation();
    Mat4 pose = glm::translate(Mat4(1.0f), v.eye) * glm::mat4_cast(v.rotation);
    // The inverse pose brings the world in front of the carrier, looking along +z; the flip turns
    // that to GL's -z, and is the mirroring that drawView()'s clockwise front faces count on.
    v.view = glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(pose);
    // size is half the height of what is shown: 20 in a square map covers 40 by 40 units.
    float half = mm->size > 0 ? mm->size : 1, aspect = r.width / r.height;
    v.proj =
        glm::ortho(-half * aspect, half * aspect, -half, half, 0.1f, std::max(1.0f, mm->height * 2 + 50));
    v.orthographic = true;
    v.background = {0.16f, 0.2f, 0.16f, 1};
    drawView(w, v, width, height, false);
    map_.visible = true;
    map_.rect = r;
    for (MinimapMarker* m : mm->markers()) {
        Vec2 p = mm->mapPoint(m->transform().position());
        // Inside the map x runs to plus or minus the aspect and y to plus or minus 1; markers
        // beyond are dropped, not pinned to the edge. y = 1 lands on the rectangle's top, as
        // screen rows grow downwards.
        if (std::abs(p.x) > aspect || std::abs(p.y) > 1) continue;
        map_.markers.push_back(
            {Vec2(r.x + (p.x / aspect * 0.5f + 0.5f) * r.width, r.y + (0.5f - p.y * 0.5f) * r.height),
             m->colour, m->iconSize * static_cast<float>(height) / 720.0f, m->icon});
    }
}

void SceneRenderer::render(World& w, int width, int height) {
    // Cleared before the early return, so a frame that cannot be drawn leaves no old labels
    // behind.
    stats_ = RenderStats{};
    labels_.clear();
    if (!ready_ || width <= 0 || height <= 0) return;
    world_ = &w;
    // Advanced before gather(), because motionOf() tells a new frame by comparing with it.
    ++frame_;
    dt_ = w.time().deltaTime;
    gather(w);

    // Clears the whole window, with no scissor, so parts that no camera covers show emptyColour.
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(emptyColour.r, emptyColour.g, emptyColour.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    auto cams = Camera::drawOrder(w);
    // Labels go with the main full-screen view: the camera tagged "MainCamera", else the top one.
    Camera* labelCam = Camera::main(w);
    // Where rectangles overlap, a later camera replaces what an earlier one drew, as each view
    // clears its own area first.
    for (Camera* c : cams)
        drawView(w, viewOf(*c, width, height), width, height, c == labelCam);
    drawMinimap(w, width, height);
    glBindVertexArray(0);
}

} // namespace ape
