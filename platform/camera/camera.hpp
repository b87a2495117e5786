#pragma once
// Cameras, lights and the plain renderable shape, as game code sees them; the front end draws from
// these fields. A camera looks along its object's +z (forward) with +y up. Screen points are pixels
// with the origin at the top-left corner, y down (as the UI and touches use).
#include "platform/core/world.hpp"
#include "platform/ui/rect.hpp"

#include <string>

namespace ape {

struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0, 0, 1}; // unit length
    Vec3 at(float t) const { return origin + direction * t; }
};

class Camera : public Behaviour {
    APE_TYPE(Camera)
  public:
    float fieldOfView = 60; // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    int depth = 0; // the active camera is the active one with the highest depth
    Colour background{0.45f, 0.62f, 0.85f, 1};
    bool orthographic = false;
    float orthographicSize = 5; // half the view height, for orthographic cameras (the minimap)
    // The part of the screen it draws to, in 0..1 of the screen (x, y from the top-left, width, height).
    Vec3 viewportPosition{0.0f};
    Vec3 viewportSize{1, 1, 0};

    void setFieldOfView(float f) { fieldOfView = f; }
    // The pixel rectangle it draws to.
    Rect pixelRect(Vec2 screenSize) const;
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix(float aspect) const; // OpenGL clip space
    // x, y in screen pixels, z the distance in front of the camera (negative behind it).
    Vec3 worldToScreenPoint(Vec3 world, Vec2 screenSize) const;
    Vec3 worldToScreenPoint(Vec3 world) const; // for the world's screen
    // The ray from the camera through a screen point.
    Ray screenPointToRay(Vec2 screenPoint, Vec2 screenSize) const;
    Ray screenPointToRay(Vec2 screenPoint) const;

    // The camera that renders: the highest depth among active, enabled cameras (the first such in
    // hierarchy order on a tie). Null when there is none.
    static Camera* active(const World& w);
    // The camera tagged "MainCamera" if one is active, else the active camera.
    static Camera* main(const World& w);
    // Active cameras lowest depth first, the order they draw in.
    static std::vector<Camera*> drawOrder(const World& w);
};

enum class LightType { Directional, Point };

class Light : public Behaviour {
    APE_TYPE(Light)
  public:
    LightType type = LightType::Directional; // directional lights shine along the object's forward
    Colour colour{1, 0.96f, 0.9f, 1};
    float intensity = 1;
    float range = 10; // point lights
    bool shadows = false;
    // The brightest active directional light, for the renderer's single sun.
    static Light* sun(const World& w);
};

// A visible shape: a primitive, or a composite low-poly model the renderer knows by name.
enum class MeshShape { Box, Sphere, Capsule, Cylinder, Cone, Plane };

class MeshRenderer : public Behaviour {
    APE_TYPE(MeshRenderer)
  public:
    MeshShape shape = MeshShape::Box;
    std::string model; // a named composite model; empty draws `shape`
    Colour colour{0.8f, 0.8f, 0.8f, 1};
    Vec3 size{1, 1, 1}; // the shape's extents before the object's scale (a plane uses x and z)
    Vec3 offset{0.0f};  // centre offset in the object's space
    bool castShadows = true;
    void setColour(Colour c) { colour = c; }
};

// Scene-wide ambient light and fog, one per scene (the day and night switches set it).
class RenderSettings : public Behaviour {
    APE_TYPE(RenderSettings)
  public:
    Colour ambient{0.35f, 0.38f, 0.45f, 1};
    bool fog = false;
    Colour fogColour{0.6f, 0.65f, 0.7f, 1};
    float fogStart = 60;
    float fogEnd = 250;
    static RenderSettings* current(const World& w);
};

} // namespace ape

APE_ENUM(ape::LightType, "Directional", "Point")
APE_ENUM(ape::MeshShape, "Box", "Sphere", "Capsule", "Cylinder", "Cone", "Plane")
