#pragma once
// The OpenGL 3.3 scene renderer: primitive meshes and posed composite models with per-object colour,
// one directional light, ambient light and fog, a sky gradient, blob shadows, sight lines,
// camera-facing billboards, ground decals and effects; objects outside a camera's frustum are
// skipped. Every active camera draws into its viewport, lowest depth first.
#include "platform/core/world.hpp"
#include "platform/frontend/gl_util.hpp"
#include "platform/render/frustum.hpp"
#include "platform/ui/rect.hpp"

#include <map>
#include <string>
#include <vector>

namespace ape {

class Camera;

struct RenderStats {
    int cameras = 0;
    int objects = 0; // objects with something to draw
    int culled = 0;  // of those, skipped by a camera's frustum (summed over cameras)
    int instances = 0;
    int drawCalls = 0;
    long triangles = 0;
};

// Text placed in the world, already projected to the screen for the UI pass.
struct WorldLabel {
    Vec2 position; // screen pixels, the text's centre
    std::string text;
    Colour colour;
    float size; // pixels
    float depth;
};

// The minimap's view this frame, for the UI pass to draw its markers over.
struct MapView {
    struct Marker {
        Vec2 position; // screen pixels
        Colour colour;
        float size;
        std::string icon;
    };
    bool visible = false;
    Rect rect;
    std::vector<Marker> markers;
};

class SceneRenderer {
  public:
    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Needs a current GL 3.3 context. False with *error set when the shaders do not build.
    bool init(std::string* error);
    void shutdown();
    // Draws the world into the current framebuffer of this size, in pixels.
    void render(World& w, int width, int height);

    const RenderStats& stats() const { return stats_; }
    const std::vector<WorldLabel>& labels() const { return labels_; }
    const MapView& map() const { return map_; }
    // The clear colour used where no camera draws.
    Colour emptyColour{0.05f, 0.05f, 0.07f, 1};

  private:
    // Round shapes also come coarse (the "Far" ones) for objects small on screen.
    enum MeshId {
        MBox,
        MSphere,
        MCapsule,
        MCylinder,
        MCone,
        MPlane,
        MDisc,
        MSphereFar,
        MCapsuleFar,
        MCylinderFar,
        MConeFar,
        MeshCount
    };
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei count = 0;
        long triangles = 0;
    };
    struct Instance {
        Mat4 model;
        Vec4 colour;
        Vec4 params;        // x: emission
        glm::mat3 normal{}; // filled just before drawing
    };
    struct Item {
        int mesh;
        Instance inst;
    };
    struct Group {
        Vec3 centre;
        float radius;
        std::size_t first, count;
    };
    struct FlatVertex {
        Vec3 position;
        Vec4 colour;
    };
    struct Line {
        std::vector<Vec3> points;
        Colour start, end;
        float width;
        bool loop;
    };
    struct Sign {
        Vec3 centre;
        Vec2 size;
        Colour colour;
        bool disc;
        bool upright;
        std::string text;
        Colour textColour;
        float fontSize;
    };
    struct Label {
        Vec3 position;
        std::string text;
        Colour colour;
        float size;
    };
    struct Motion {
        Vec3 last{0.0f};
        float speed = 0;
        float forwardSpeed = 0;
        float gaitTime = 0;
        float wheel = 0;
        std::uint64_t frame = 0;
    };
    struct Inherited {
        float flash = 0;
        Colour flashColour;
        bool inPopup = false;
        bool inCanvas = false;
    };

    void gather(World& w);
    void visit(GameObject& o, Inherited inh);
    void addModel(GameObject& o, const class ModelRenderer* mr, const std::string& modelName, Colour tint,
                  Vec3 offset, float scale, const std::string& forcedPose, bool shadows,
                  const Inherited& inh);
    void addDecal(const class Decal& d);
    void addShadow(Vec3 at, float radius);
    Motion& motionOf(GameObject& o);
    struct View {
        Rect rect; // pixels, from the top-left
        Mat4 view{1.0f}, proj{1.0f};
        Vec3 eye{0.0f};
        Quat rotation{1, 0, 0, 0};
        float fov = 60;
        bool orthographic = false;
        Colour background;
        const Camera* camera = nullptr; // for world text
    };
    static View viewOf(const Camera& cam, int width, int height);
    void drawView(World& w, const View& v, int width, int height, bool labels);
    void drawMinimap(World& w, int width, int height);
    void drawSky(const View& v, float aspect, Colour top, Colour horizon);
    void drawInstances(std::vector<Instance>* batches, bool blended);
    void drawFlat(const std::vector<FlatVertex>& verts, const Mat4& viewProj);
    void upload(GpuMesh& m, const struct MeshData& data);

    bool ready_ = false;
    GpuMesh meshes_[MeshCount];
    GLuint instanceVbo_ = 0, flatVao_ = 0, flatVbo_ = 0, skyVao_ = 0;
    GLuint lit_ = 0, flat_ = 0, sky_ = 0;

    // This frame's world.
    std::vector<Item> items_;
    std::vector<Group> groups_;
    std::vector<FlatVertex> ground_; // decals and shadows, in world space
    std::vector<Line> lines_;
    std::vector<Sign> signs_;
    std::vector<Label> worldText_;
    std::map<const GameObject*, Motion> motion_;
    std::vector<Mat4> partScratch_;
    World* world_ = nullptr;
    float emission_ = 0; // of the object being visited
    float dt_ = 0;
    std::uint64_t frame_ = 0;

    // Per camera.
    std::vector<Instance> batches_[MeshCount];
    std::vector<Instance> blendBatches_[MeshCount];
    std::vector<FlatVertex> flatScratch_;

    RenderStats stats_;
    std::vector<WorldLabel> labels_;
    MapView map_;
};

} // namespace ape
