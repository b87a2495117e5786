#pragma once
// The touch facilities game code uses: touch gestures (start, down and up events with the touch count
// and the object picked by a ray from the active camera), the virtual joystick, the touch controls'
// control panel and touch zones, and the minimap. Screen points are pixels, origin top-left.
#include "platform/camera/camera.hpp"
#include "platform/core/world.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ape {

// ---- Gestures

enum class GesturePhase { Start, Down, Up };

struct Gesture {
    GesturePhase phase = GesturePhase::Start;
    int fingerIndex = 0;
    int touchCount = 0;
    Vec2 position{0.0f};
    Vec2 startPosition{0.0f};
    Vec2 delta{0.0f};
    float actionTime = 0; // seconds since the touch began (unscaled)
    GameObject* pickedObject = nullptr;
    bool overUi = false; // the touch began on a UI element
};

// What a touch ray can pick when no physics picker is installed: a sphere (radius > 0) or a box
// around the object's position plus `centre`, scaled with the object.
class PickBounds : public Behaviour {
    APE_TYPE(PickBounds)
  public:
    Vec3 centre{0.0f};
    float radius = 0.5f;
    Vec3 size{1, 1, 1}; // used when radius is 0
    // Distance along the ray to the bounds, or a negative number when it misses.
    float intersect(const Ray& r) const;
};

class TouchGestures : public System {
  public:
    static TouchGestures& of(World& w) { return w.systemOrAdd<TouchGestures>(); }

    // Picking: the physics installs a ray cast here; the default tests PickBounds components.
    using Picker = std::function<GameObject*(const Ray& ray, float maxDistance, std::uint32_t layerMask)>;
    void setPicker(Picker p) { picker_ = std::move(p); }
    std::uint32_t pickMask = 0xffffffffu;
    float pickDistance = 1000;
    // The object under a screen point, seen through the active camera.
    GameObject* pick(World& w, Vec2 screenPoint) const;
    // The default picking: the nearest PickBounds the ray meets within maxDistance.
    static GameObject* pickByBounds(const World& w, const Ray& ray, float maxDistance,
                                    std::uint32_t layerMask);

    using Handler = std::function<void(const Gesture&)>;
    // Handlers belong to a behaviour and stop with it. They run at the start of the frame.
    void onTouchStart(Behaviour& owner, Handler h) { add(owner, GesturePhase::Start, std::move(h)); }
    void onTouchDown(Behaviour& owner, Handler h) { add(owner, GesturePhase::Down, std::move(h)); }
    void onTouchUp(Behaviour& owner, Handler h) { add(owner, GesturePhase::Up, std::move(h)); }
    void removeHandlers(Behaviour& owner);

    int touchCount() const { return touchCount_; }
    const std::vector<Gesture>& gestures() const { return gestures_; } // this frame's

    void beginFrame(World& w) override;

  private:
    struct Entry {
        const Behaviour* owner;
        std::shared_ptr<const Liveness> life;
        GesturePhase phase;
        Handler fn;
    };
    struct Active {
        int id;
        Vec2 start;
        double began;
        Ref<GameObject> pickedRef;
        bool overUi;
    };
    void add(Behaviour& owner, GesturePhase phase, Handler h);
    Picker picker_;
    std::vector<Entry> handlers_;
    std::vector<Active> active_;
    std::vector<Gesture> gestures_;
    int touchCount_ = 0;
};

// ---- The virtual joystick

enum class JoystickAction { None, Rotate, Translate };
enum class Axis { X, Y, Z };

// A stick with a value per axis in -1..1 (fed by the front end's touch stick, or by tests). Each frame
// while the joystick is active it acts on each axis' target: turning it about, or moving it along,
// the local axis that stick axis influences, at that axis' speed (degrees or units per second,
// scaled time). Moves go through the mover the physics installs (a character controller), else
// straight to the transform.
class VirtualJoystick : public Behaviour {
    APE_TYPE(VirtualJoystick)
  public:
    float horizontalSpeed = 70;
    float verticalSpeed = 4;
    Ref<GameObject> horizontalTarget;
    Ref<GameObject> verticalTarget;
    JoystickAction horizontalAction = JoystickAction::Rotate;
    JoystickAction verticalAction = JoystickAction::Translate;
    Axis horizontalAxis = Axis::Y; // the target's local axis the horizontal stick axis influences
    Axis verticalAxis = Axis::Z;
    bool enableJoystick = true;
    bool readInputAxes = false;       // also take "Horizontal" and "Vertical" from the input model
    Vec3 screenPosition{160, 560, 0}; // where the front end draws it, canvas pixels at 1280 x 720
    float radius = 90;

    void setStick(Vec2 v);
    Vec2 stick() const { return stick_; }
    Vec2 axisValues() const; // what acted this frame (stick or input axes)
    void setSpeeds(float horizontal, float vertical) {
        horizontalSpeed = horizontal;
        verticalSpeed = vertical;
    }
    void setTargets(GameObject* t) {
        horizontalTarget = Ref<GameObject>(t);
        verticalTarget = Ref<GameObject>(t);
    }

    // Moves an object by a world-space motion; the physics installs a character-controller move.
    using Mover = std::function<void(GameObject&, Vec3)>;
    static void setMover(Mover m);

    // The first active, enabled joystick (the front end feeds it).
    static VirtualJoystick* current(const World& w);

    void onUpdate() override;
    void onDisable() override { stick_ = Vec2(0.0f); }

  private:
    Vec2 stick_{0.0f};
};

// ---- Touch controls

struct TouchZone {
    std::string name;
    Vec3 min{0.0f}; // 0..1 of the screen, from the top-left (x, y)
    Vec3 max{1, 1, 0};
    bool enabled = true;
    std::string button; // a virtual button held while a touch that began here lasts
    bool look = false;  // swipes here feed "Mouse X" and "Mouse Y"
    static void reflect(RecordBuilder<TouchZone>& b);
};

// Turns touches into the input model's virtual buttons ("Jump", "Sprint") and look axes ("Mouse X",
// "Mouse Y"), per touch zone; zones can be disabled; its control panel is the UI group of the
// on-screen controls.
class TouchControls : public Behaviour {
    APE_TYPE(TouchControls)
  public:
    Ref<GameObject> controlPanel;
    std::vector<TouchZone> zones;
    float lookSensitivity = 0.1f; // axis units per pixel of swipe

    void setZoneEnabled(std::string zone, bool enabled);
    bool zoneEnabled(std::string_view zone) const;
    void showControls(bool show);
    static TouchControls* current(const World& w);

    void onEnable() override;
    void onDisable() override;
    void onUpdate() override;

  private:
    struct Held {
        int touch;
        std::string zone;
    };
    std::vector<Held> held_;
};

// ---- Minimap

class MinimapMarker;

// The map canvas: follows a node from above (the renderer draws the small top-down view), can be
// enabled and disabled, and keeps the markers that registered with it.
class Minimap : public Behaviour {
    APE_TYPE(Minimap)
  public:
    Ref<GameObject> target; // the node followed
    float height = 60;
    float size = 40; // half the shown area, in world units
    bool rotateWithTarget = false;
    Ref<GameObject> mapCamera; // moved with the map when set, else the own object moves

    void setTarget(GameObject* t) { target = Ref<GameObject>(t); }
    GameObject* followed() const { return target.get(); }
    void addMarker(MinimapMarker& m);
    void removeMarker(MinimapMarker& m);
    std::vector<MinimapMarker*> markers() const;
    // Where a world point lies on the map: -1..1 across, +y up the map, or outside that range.
    Vec2 mapPoint(Vec3 world) const;
    static Minimap* current(const World& w);

    void onEnable() override;
    void onLateUpdate() override;

  private:
    std::vector<Ref<MinimapMarker>> markers_;
};

class MinimapMarker : public Behaviour {
    APE_TYPE(MinimapMarker)
  public:
    std::string icon;
    Colour colour{1, 0.2f, 0.2f, 1};
    float iconSize = 12;
    void onEnable() override;
    void onDisable() override;
};

} // namespace ape

APE_ENUM(ape::JoystickAction, "None", "Rotate", "Translate")
APE_ENUM(ape::Axis, "X", "Y", "Z")
