/*
 * Turns a camera's fields and its object's transform into matrices, screen points and rays, and
 * picks which camera, sun and render settings apply in a world. Projecting a point and casting a
 * ray both start from pixelRect, so they agree on the viewport and its aspect. The overloads
 * without a screen size take it from the world's screen and forward to the others. Nothing
 * computed here is stored, so a changed field or transform counts from the next call.
 */
#include "platform/camera/camera.hpp"

#include <glm/gtc/matrix_transform.hpp>

namespace ape {

APE_REGISTER(Camera, t) {
    t.field("fieldOfView", &Camera::fieldOfView);
    t.field("nearClip", &Camera::nearClip);
    t.field("farClip", &Camera::farClip);
    t.field("depth", &Camera::depth);
    t.field("background", &Camera::background);
    t.field("orthographic", &Camera::orthographic);
    t.field("orthographicSize", &Camera::orthographicSize);
    t.field("viewportPosition", &Camera::viewportPosition);
    t.field("viewportSize", &Camera::viewportSize);
    t.method("setFieldOfView", &Camera::setFieldOfView);
}

APE_REGISTER(Light, t) {
    t.field("type", &Light::type);
    t.field("colour", &Light::colour);
    t.field("intensity", &Light::intensity);
    t.field("range", &Light::range);
    t.field("shadows", &Light::shadows);
}

APE_REGISTER(MeshRenderer, t) {
    t.field("shape", &MeshRenderer::shape);
    t.field("model", &MeshRenderer::model);
    t.field("colour", &MeshRenderer::colour);
    t.field("size", &MeshRenderer::size);
    t.field("offset", &MeshRenderer::offset);
    t.field("castShadows", &MeshRenderer::castShadows);
}

APE_REGISTER(RenderSettings, t) {
    t.field("ambient", &RenderSettings::ambient);
    t.field("fog", &RenderSettings::fog);
    t.field("fogColour", &RenderSettings::fogColour);
    t.field("fogStart", &RenderSettings::fogStart);
    t.field("fogEnd", &RenderSettings::fogEnd);
}

namespace {
Vec2 screenOf(const Behaviour& b) {
    const Screen& s = b.world().screen();
    return {static_cast<float>(s.width), static_cast<float>(s.height)};
}
} // namespace

// Viewport fractions scale straight to pixels: position (0.75, 0) and size (0.25, 0.25) on a
// 1920x1080 screen give x 1440, y 0, 480 wide and 270 high.
Rect Camera::pixelRect(Vec2 screen) const {
    return {viewportPosition.x * screen.x, viewportPosition.y * screen.y, viewportSize.x * screen.x,
            viewportSize.y * screen.y};
}

// Uses position and rotation only, so scaling the camera's own object does not zoom or distort the
// view.
Mat4 Camera::viewMatrix() const {
    // Our cameras look along +z; OpenGL's look along -z, hence the flip.
    Mat4 world = glm::translate(Mat4(1.0f), transform().position()) * glm::mat4_cast(transform().rotation());
    // The flip comes after the inverse, in camera space: a point 5 units ahead has z 5 there and
    // becomes -5.
    return glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(world);
}

Mat4 Camera::projectionMatrix(float aspect) const {
    // A zero aspect would cause a division by zero in either projection.
    if (aspect <= 0) aspect = 1;
    if (orthographic)
        return glm::ortho(-orthographicSize * aspect, orthographicSize * aspect, -orthographicSize,
                          orthographicSize, nearClip, farClip);
    return glm::perspective(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

Vec3 Camera::worldToScreenPoint(Vec3 p, Vec2 screen) const {
    Rect r = pixelRect(screen);
    float aspect = r.height > 0 ? r.width / r.height : 1;
    Vec4 clip = projectionMatrix(aspect) * viewMatrix() * Vec4(p, 1.0f);
    // Measured along the forward axis, because clip.w is 1 for an orthographic camera and carries
    // no distance.
    float depth = glm::dot(p - transform().position(), transform().forward());
    // w reaches zero in the camera's own plane, so a tiny value keeps the division finite. Behind
    // a perspective camera w stays negative and x and y come out mirrored; check z before using
    // them.
    float w = std::abs(clip.w) > 1e-6f ? clip.w : 1e-6f;
    Vec3 ndc = Vec3(clip) / w;
    // NDC y points up and screen y down, hence the minus. In an 800x600 viewport at the origin,
    // NDC (0, 0.5) lands on (400, 150).
    return {r.x + (ndc.x * 0.5f + 0.5f) * r.width, r.y + (0.5f - ndc.y * 0.5f) * r.height, depth};
}

Vec3 Camera::worldToScreenPoint(Vec3 p) const {
    return worldToScreenPoint(p, screenOf(*this));
}

Ray Camera::screenPointToRay(Vec2 sp, Vec2 screen) const {
    Rect r = pixelRect(screen);
    float aspect = r.height > 0 ? r.width / r.height : 1;
    // Undoes the mapping in worldToScreenPoint: pixel 600 of an 800 wide viewport gives 0.5. An
    // empty viewport gives 0, the centre.
    float nx = r.width > 0 ? (sp.x - r.x) / r.width * 2 - 1 : 0;
    float ny = r.height > 0 ? 1 - (sp.y - r.y) / r.height * 2 : 0;
    Quat q = transform().rotation();
    Vec3 pos = transform().position();
    Ray ray;
    // Orthographic rays are parallel, so the screen point shifts the origin and leaves the
    // direction alone.
    if (orthographic) {
        ray.origin = pos + q * Vec3(nx * orthographicSize * aspect, ny * orthographicSize, 0);
        ray.direction = q * Vec3(0, 0, 1);
        return ray;
    }
    // Half the view height at distance 1: about 0.577 for 60 degrees, so the top edge's ray is (0,
    // 0.577, 1) before normalizing.
    float t = std::tan(glm::radians(fieldOfView) * 0.5f);
    ray.origin = pos;
    ray.direction = glm::normalize(q * Vec3(nx * t * aspect, ny * t, 1));
    return ray;
}

Ray Camera::screenPointToRay(Vec2 sp) const {
    return screenPointToRay(sp, screenOf(*this));
}

std::vector<Camera*> Camera::drawOrder(const World& w) {
    std::vector<Camera*> out;
    for (Camera* c : w.findAll<Camera>())
        if (c->enabled()) out.push_back(c);
    // Stable, so cameras of equal depth keep the order findAll gave them.
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

Camera* Camera::active(const World& w) {
    Camera* best = nullptr;
    for (Camera* c : w.findAll<Camera>())
        if (c->enabled() && (!best || c->depth > best->depth)) best = c;
    return best;
}

Camera* Camera::main(const World& w) {
    // A tagged object without an enabled camera is passed over and the search goes on.
    for (GameObject* o : w.findAllWithTag("MainCamera"))
        if (auto* c = o->get<Camera>(); c && c->enabled()) return c;
    return active(w);
}

Light* Light::sun(const World& w) {
    Light* best = nullptr;
    for (Light* l : w.findAll<Light>())
        if (l->enabled() && l->type == LightType::Directional && (!best || l->intensity > best->intensity))
            best = l;
    return best;
}

RenderSettings* RenderSettings::current(const World& w) {
    for (RenderSettings* r : w.findAll<RenderSettings>())
        if (r->enabled()) return r;
    return nullptr;
}

} // namespace ape
