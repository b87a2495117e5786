#pragma once
// UI drawing with Dear ImGui's draw lists: the canvases (images with colour and fill, rich-text
// labels, buttons with pressed and disabled looks), the immediate-mode GUI list, world text, the
// touch overlay and the F3 debug overlay. Canvases scale with the window from their reference
// resolution, as a phone layout does.
#include "platform/core/world.hpp"
#include "platform/frontend/input_devices.hpp"
#include "platform/frontend/scene_renderer.hpp"

#include <SDL.h>

#include <deque>
#include <string>

struct ImFont;
struct ImDrawList;

namespace ape {

struct TextRun;
enum class TextAlign;

struct FrameTimes {
    std::deque<float> recent; // seconds, newest last
    void add(float s) {
        recent.push_back(s);
        if (recent.size() > 240) recent.pop_front();
    }
};

class UiRenderer {
  public:
    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Needs the window and its current GL context. The font comes from fonts-dejavu-core.
    bool init(SDL_Window* window, void* glContext, std::string* error);
    void shutdown();
    void processEvent(const SDL_Event& e);

    // Draws everything over the rendered scene, into the current framebuffer.
    void draw(World& w, const SceneRenderer& scene, const TouchOverlay& touch, const FrameTimes& times);
    bool showDebug = false;

    static const char* fontPath();

  private:
    ImFont* font(float size, bool bold) const;
    void drawCanvases(World& w, ImDrawList* dl);
    void drawGui(World& w, ImDrawList* dl);
    void drawText(ImDrawList* dl, const struct Rect& r, const std::vector<TextRun>& runs, float size,
                  TextAlign align, bool outline = false, float unitScale = 1);
    void drawDebug(World& w, const SceneRenderer& scene, const FrameTimes& times, ImDrawList* dl);

    bool ready_ = false;
    ImFont* fonts_[2][3] = {}; // [bold][size]
    float sizes_[3] = {18, 36, 72};
};

} // namespace ape
