#pragma once
// Render components that scene files use: composite models, sight lines, camera-facing signs,
// ground decals, hit flashes, world text and the scene's day and night light sets. All headless:
// they hold what to draw and advance their own timers; the front end's renderer draws them.
#include "platform/camera/camera.hpp"
#include "platform/core/world.hpp"
#include "platform/render/models.hpp"
#include "platform/render/pose.hpp"

#include <string>
#include <vector>

namespace ape {

// A colour for the parts of a model with this name or role ("Torso", "LeftArm", "Head"...).
struct PartColour {
    std::string part;
    Colour colour;
    static void reflect(RecordBuilder<PartColour>& b);
};

// A model from the procedural library (models.hpp), posed from the Animator or Animation on this
// object or its nearest parent.
class ModelRenderer : public Behaviour {
    APE_TYPE(ModelRenderer)
  public:
    std::string model;
    Colour tint{1, 1, 1, 1};         // multiplies every part's colour
    std::vector<PartColour> colours; // replaces the colour of matching parts
    Vec3 offset{0.0f};               // in the object's space
    float scale = 1;
    std::string pose; // a pose name ("Sleep", "Sit"...) held regardless of animation; empty: animated
    bool castShadows = true;

    void setColour(Colour c) { tint = c; }
    const Model* resolved() const { return findModel(model); }
    Colour partColour(const ModelPart& part) const;
    void onCreate() override;
};

// How the meshes and models of this object take the light: `emission` 0 is fully lit, 1 shows the
// plain colour whatever the light (lamps, police lights, signs, screens).
class Material : public Behaviour {
    APE_TYPE(Material)
  public:
    float emission = 0;
};

// A polyline, as the watch posts' sight lines use.
class LineRenderer : public Behaviour {
    APE_TYPE(LineRenderer)
  public:
    std::vector<Vec3> positions;
    bool useWorldSpace = true; // else the points are in the object's space
    float width = 0.05f;
    Colour startColour{1, 0.2f, 0.2f, 1};
    Colour endColour{1, 0.2f, 0.2f, 1};
    bool loop = false;

    int positionCount() const { return static_cast<int>(positions.size()); }
    void setPositionCount(int n);
    void setPosition(int index, Vec3 p); // grows the list when needed
    Vec3 position(int index) const;
    std::vector<Vec3> worldPositions() const;
};

enum class BillboardShape { Quad, Disc };

// A flat sign that always faces the camera, with optional text.
class Billboard : public Behaviour {
    APE_TYPE(Billboard)
  public:
    Vec3 size{1, 1, 0}; // width, height
    Vec3 offset{0.0f};  // centre, in the object's space
    Colour colour{1, 1, 1, 1};
    BillboardShape shape = BillboardShape::Quad;
    bool upright = true; // turns about the vertical axis only
    std::string text;
    Colour textColour{0, 0, 0, 1};
    int fontSize = 18;
};

enum class DecalShape { Square, Round, Footprint, Pawprint };

// A flat mark on the ground (footprints, shadows, puddles), fading out at the end of its life.
class Decal : public Behaviour {
    APE_TYPE(Decal)
  public:
    DecalShape shape = DecalShape::Round;
    Vec3 size{0.4f, 0, 0.4f}; // x and z extents
    Colour colour{0.1f, 0.08f, 0.06f, 0.6f};
    float lifetime = 0; // seconds; 0 keeps it
    float fadeTime = 1; // the last seconds of its life fade it out
    bool destroyWhenDone = true;

    float age() const { return age_; }
    float opacity() const; // 0..1 of colour.a
    void onUpdate() override;

  private:
    float age_ = 0;
};

// Tints an object's models and meshes for a moment; flashes on "Flinch" (an attack's hit) too.
class HitFlash : public Behaviour {
    APE_TYPE(HitFlash)
  public:
    Colour colour{1, 0.25f, 0.2f, 1};
    float duration = 0.25f;

    void Flash();
    void Flinch(Vec3 direction);
    float amount() const; // 1 when a flash starts, falling to 0
    void onUpdate() override;

  private:
    float left_ = 0;
};

// Text in the world at the object's position, optionally rising and fading (hit numbers, "+1").
// With `text` empty it shows the text of a Text component on the object or its children.
class PopupText : public Behaviour {
    APE_TYPE(PopupText)
  public:
    std::string text;
    Colour colour{1, 0.92f, 0.3f, 1};
    int fontSize = 22;
    float riseSpeed = 0; // metres a second
    float lifetime = 0;  // seconds; 0 keeps it
    bool destroyWhenDone = true;

    std::string shownText() const;
    float opacity() const;
    float age() const { return age_; }
    void onUpdate() override;

  private:
    float age_ = 0;
};

// A short burst of small pieces flying out and falling (hit sparks, splashes, dust), then gone.
class BurstEffect : public Behaviour {
    APE_TYPE(BurstEffect)
  public:
    Colour colour{1, 0.85f, 0.3f, 1};
    MeshShape shape = MeshShape::Box;
    int count = 10;
    float speed = 3;
    float pieceSize = 0.08f;
    float lifetime = 0.6f;
    float gravity = 9;
    bool destroyWhenDone = true;
    int seed = 1;

    float age() const { return age_; }
    // Where piece i is now, in world space, and its size scale (shrinking to 0 at the end).
    Vec3 piecePosition(int i) const;
    float pieceScale() const;
    void onUpdate() override;

  private:
    float age_ = 0;
};

// One set of scene lighting: the sun, ambient light, fog and sky.
struct LightSet {
    Colour sunColour{1, 0.96f, 0.88f, 1};
    float sunIntensity = 1.1f;
    Vec3 sunAngles{50, -30, 0}; // Euler degrees of the sun's direction
    Colour ambient{0.42f, 0.45f, 0.52f, 1};
    Colour sky{0.47f, 0.66f, 0.88f, 1};
    bool fog = true;
    Colour fogColour{0.7f, 0.78f, 0.86f, 1};
    float fogStart = 60;
    float fogEnd = 220;
    static void reflect(RecordBuilder<LightSet>& b);
};

LightSet nightDefaults();

// The day and night light sets of a scene. Switching blends over `blendTime` seconds into the
// scene's sun (the Light it names, else the brightest directional one), its RenderSettings and the
// cameras' background.
class LightingSettings : public Behaviour {
    APE_TYPE(LightingSettings)
  public:
    LightSet day;
    LightSet night = nightDefaults();
    bool isNight = false;
    float blendTime = 1.5f;
    Ref<GameObject> sun;

    void SetNight(bool on);
    void Day() { SetNight(false); }
    void Night() { SetNight(true); }
    void Toggle() { SetNight(!isNight); }
    // The blended set in use now.
    LightSet current() const;
    float nightAmount() const { return amount_; } // 0 day .. 1 night

    void onCreate() override;
    void onStart() override { apply(); }
    void onUpdate() override;
    void apply();

  private:
    float amount_ = 0;
};

} // namespace ape

APE_ENUM(ape::BillboardShape, "Quad", "Disc")
APE_ENUM(ape::DecalShape, "Square", "Round", "Footprint", "Pawprint")
