/*
 * Turns the frame's world labels, canvases, immediate-mode GUI, map markers, touch controls and
 * debug text into ImGui draw lists. draw() starts an ImGui frame, fills the background list and
 * then the foreground list, and hands the result to OpenGL. Sprites are not loaded as pictures
 * here: shapeOf() picks a simple shape from the sprite name and shape() paints it. All text goes
 * through font(), which chooses one of the six faces that init() loaded. Until init() has
 * succeeded, draw(), processEvent() and shutdown() do nothing.
 */
#include "platform/frontend/ui_renderer.hpp"

#include "platform/log/log.hpp"
#include "platform/touch/touch.hpp"
#include "platform/ui/gui.hpp"
#include "platform/ui/ui.hpp"
#include "platform/ui/ui_events.hpp"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>

namespace ape {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Clamps before converting, because a channel above 1 would spill into its neighbour's bits once
// packed. A value of 0.5 becomes 127.5 and rounds to 128.
ImU32 col(Colour c, float alphaScale = 1) {
    auto b = [](float x) { return static_cast<int>(std::lround(std::clamp(x, 0.0f, 1.0f) * 255)); };
    return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a * alphaScale));
}
Colour scaled(Colour c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}
// Squeezes the luminance into 0.25 to 0.75, so neither black nor white stays at its extreme, and
// cuts alpha to 60 %. Opaque red has luminance 0.3 and becomes a grey of 0.4 at alpha 0.6.
Colour greyed(Colour c) {
    float l = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    return {0.5f * l + 0.25f, 0.5f * l + 0.25f, 0.5f * l + 0.25f, c.a * 0.6f};
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes above 127 have where char is signed.
std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

enum class SpriteShape { Plain, Rounded, Ellipse, Ring, Heart, Star, Lock };

// Matches fragments anywhere in the name, ignoring case, and the first hit wins, so the order of
// the tests matters: "HeartOutline" is a Ring, not a Heart. An empty name gives Plain and an
// unmatched one Rounded.
SpriteShape shapeOf(std::string_view sprite) {
    if (sprite.empty()) return SpriteShape::Plain;
    std::string s = lower(sprite);
    auto has = [&](const char* w) { return s.find(w) != std::string::npos; };
    if (has("ring") || has("outline")) return SpriteShape::Ring;
    if (has("heart")) return SpriteShape::Heart;
    // "start" contains "star", so without the second test "StartButton" would be drawn as a star;
    // it falls through to Rounded instead. The lock test excludes "clock" for the same reason.
    if (has("star") && !has("start")) return SpriteShape::Star;
    if (has("lock") && !has("clock")) return SpriteShape::Lock;
    if (has("circle") || has("round") || has("knob") || has("dot") || has("joystick") || has("ball") ||
        has("coin") || has("disc"))
        return SpriteShape::Ellipse;
    return SpriteShape::Rounded;
}

// Approximates the ellipse with 40 points. As y grows downwards they run clockwise on screen, the
// order ImGui's anti-aliased fill expects. The thickness matters only for the outline.
void ellipse(ImDrawList* dl, ImVec2 c, ImVec2 r, ImU32 colour, bool filled, float thickness = 2) {
    const int seg = 40;
    ImVec2 pts[seg];
    for (int i = 0; i < seg; ++i) {
        float a = 2 * kPi * i / seg;
        pts[i] = ImVec2(c.x + std::cos(a) * r.x, c.y + std::sin(a) * r.y);
    }
    if (filled)
        dl->AddConvexPolyFilled(pts, seg, colour);
    else
        dl->AddPolyline(pts, seg, colour, ImDrawFlags_Closed, thickness);
}

// The plate behind a padlock: the image's colour at 45 % brightness.
ImU32 lockPlate(ImU32 c) {
    // Unpacks with ImGui's own shift constants, so it holds for either channel order. The product
    // is truncated: 255 gives 114. Alpha passes through unchanged.
    auto ch = [&](int shift) { return static_cast<int>(((c >> shift) & 0xff) * 0.45f); };
    return IM_COL32(ch(IM_COL32_R_SHIFT), ch(IM_COL32_G_SHIFT), ch(IM_COL32_B_SHIFT),
                    (c >> IM_COL32_A_SHIFT) & 0xff);
}

// A shape filling a screen rectangle.
void shape(ImDrawList* dl, const Rect& r, SpriteShape s, ImU32 c) {
    ImVec2 a(r.x, r.y), b(r.x + r.width, r.y + r.height);
    ImVec2 mid((a.x + b.x) / 2, (a.y + b.y) / 2), rad(r.width / 2, r.height / 2);
    switch (s) {
    case SpriteShape::Plain:
        dl->AddRectFilled(a, b, c);
        break;
    case SpriteShape::Rounded:
        // The corner radius follows the shorter side, so a 200 by 50 plate gets corners of 10.
        dl->AddRectFilled(a, b, c, std::min(r.width, r.height) * 0.2f);
        break;
    case SpriteShape::Ellipse:
        ellipse(dl, mid, rad, c, true);
        break;
    case SpriteShape::Ring:
        // The stroke is centred on its path, so the radii shrink to 92 % to keep the ring inside
        // the rectangle. At 100 by 100 the radius is 46 and the stroke 8, which puts the outer
        // edge at exactly 50.
        ellipse(dl, mid, ImVec2(rad.x * 0.92f, rad.y * 0.92f), c, false,
                std::max(2.0f, std::min(r.width, r.height) * 0.08f));
        break;
    case SpriteShape::Heart: {
        float w = r.width, h = r.height;
        // The two lobes cover 4 % to 56 % and 44 % to 96 % of the width, so they overlap in the
        // middle. The triangle's upper corners lie on the lobes' rims, which lets its sides
        // continue the curve down to the tip. Changing one of these fractions alone opens a gap or
        // a step.
        ellipse(dl, ImVec2(a.x + w * 0.3f, a.y + h * 0.32f), ImVec2(w * 0.26f, h * 0.26f), c, true);
        ellipse(dl, ImVec2(a.x + w * 0.7f, a.y + h * 0.32f), ImVec2(w * 0.26f, h * 0.26f), c, true);
        dl->AddTriangleFilled(ImVec2(a.x + w * 0.06f, a.y + h * 0.42f),
                              ImVec2(a.x + w * 0.94f, a.y + h * 0.42f),
                              ImVec2(a.x + w * 0.5f, a.y + h * 0.95f), c);
        break;
    }
    case SpriteShape::Star: {
        // Five points in the centred square, the top one up.
        float rOut = std::min(r.width, r.height) / 2, rIn = rOut * 0.45f;
        // Even points lie on the outer radius and odd ones on the inner, 36 degrees apart,
        // starting straight up.
        ImVec2 pts[10];
        for (int i = 0; i < 10; ++i) {
            float angle = -kPi / 2 + kPi * static_cast<float>(i) / 5;
            float k = i % 2 ? rIn : rOut;
            pts[i] = ImVec2(mid.x + std::cos(angle) * k, mid.y + std::sin(angle) * k);
        }
        // A star is not convex, so AddConvexPolyFilled would not fill it properly; a fan of
        // triangles from the centre does. The modulo joins the last point back to the first.
        for (int i = 0; i < 10; ++i)
            dl->AddTriangleFilled(mid, pts[i], pts[(i + 1) % 10], c);
        break;
    }
    case SpriteShape::Lock: {
        // A darkened plate with a padlock in its right-hand square: a locked button or level.
        dl->AddRectFilled(a, b, lockPlate(c), std::min(r.width, r.height) * 0.2f);
        // The padlock's square is 62 % of the shorter side, and the 19 % margin on the right
        // equals what is left above and below on a wide plate. A 200 by 50 button gets a 31 pixel
        // padlock, 9.5 from the right edge.
        float s = std::min(r.width, r.height) * 0.62f;
        ImVec2 o(b.x - s - std::min(r.width, r.height) * 0.19f, mid.y - s / 2);
        ImU32 ink = IM_COL32(245, 245, 240, ((c >> IM_COL32_A_SHIFT) & 0xff) * 235 / 255);
        dl->AddRectFilled(ImVec2(o.x + s * 0.12f, o.y + s * 0.45f), ImVec2(o.x + s * 0.88f, o.y + s), ink,
                          s * 0.1f);
        // With y pointing down, the angles from pi to 2 pi pass over the top. The arc is centred
        // on the body's upper edge, so both ends of the shackle meet the body.
        dl->PathArcTo(ImVec2(o.x + s / 2, o.y + s * 0.45f), s * 0.26f, kPi, 2 * kPi, 16);
        dl->PathStroke(ink, 0, std::max(2.0f, s * 0.11f));
        // The keyhole takes the plate's colour so that it looks cut through the body.
        dl->AddCircleFilled(ImVec2(o.x + s / 2, o.y + s * 0.68f), s * 0.08f, lockPlate(c), 12);
        break;
    }
    }
}

// Draws the whole shape unless the image is of the Filled type and not yet full; fillAmount has no
// effect on other types. Amounts from 0.999 up count as full, and zero or less draws nothing.
void drawImage(ImDrawList* dl, const Rect& r, const Image& img, Colour c) {
    SpriteShape s = shapeOf(img.sprite);
    if (img.type != ImageType::Filled || img.fillAmount >= 0.999f) {
        shape(dl, r, s, col(c));
        return;
    }
    float f = std::clamp(img.fillAmount, 0.0f, 1.0f);
    if (f <= 0) return;
    switch (img.fillMethod) {
    case FillMethod::Horizontal:
        // Clips the full-size shape instead of narrowing it, so corners and curves keep their form
        // as the bar moves. At 0.25 a 200 wide bar shows its left 50 pixels. The last argument
        // intersects with the clip rectangle already in force.
        dl->PushClipRect(ImVec2(r.x, r.y), ImVec2(r.x + r.width * f, r.y + r.height), true);
        shape(dl, r, s, col(c));
        dl->PopClipRect();
        break;
    case FillMethod::Vertical:
        // Fills from the bottom up: at 0.3 a 100 high image is visible from 70 below its top.
        dl->PushClipRect(ImVec2(r.x, r.y + r.height * (1 - f)), ImVec2(r.x + r.width, r.y + r.height), true);
        shape(dl, r, s, col(c));
        dl->PopClipRect();
        break;
    case FillMethod::Radial360: {
        // Clockwise from the top, as a cooldown or timer dial.
        ImVec2 m(r.x + r.width / 2, r.y + r.height / 2);
        // The number of slices grows with the sweep, 32 for half a turn, and never drops below 3,
        // so small amounts still have a curved edge. This branch draws an elliptical sector
        // whatever shape the sprite name gave.
        int seg = std::max(3, static_cast<int>(64 * f));
        float a0 = -kPi / 2;
        for (int i = 0; i < seg; ++i) {
            float t0 = a0 + 2 * kPi * f * i / seg, t1 = a0 + 2 * kPi * f * (i + 1) / seg;
            dl->AddTriangleFilled(
                m, ImVec2(m.x + std::cos(t0) * r.width / 2, m.y + std::sin(t0) * r.height / 2),
                ImVec2(m.x + std::cos(t1) * r.width / 2, m.y + std::sin(t1) * r.height / 2), col(c));
        }
        break;
    }
    }
}

} // namespace

const char* UiRenderer::fontPath() {
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

// The GL context has to be current still, since shutting down the OpenGL back end deletes its GL
// objects. After an explicit shutdown() this does nothing.
UiRenderer::~UiRenderer() {
    shutdown();
}

// Creates the context first, then the fonts, then the two back ends. On failure it returns false,
// writes the reason through error, which must not be null, and leaves ready_ false so that the
// other methods stay inactive.
bool UiRenderer::init(SDL_Window* window, void* glContext, std::string* error) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Null names stop ImGui from writing its settings and log files into the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    const char* regular = fontPath();
    const char* bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    // Both faces must exist; if one is missing, all six slots take the built-in font, so regular
    // and bold text never mix two families.
    bool haveFont = std::filesystem::exists(regular) && std::filesystem::exists(bold);
    if (!haveFont) log("UI font ", regular, " not found (fonts-dejavu-core); using ImGui's built-in font");
    for (int b = 0; b < 2; ++b)
        for (int i = 0; i < 3; ++i) {
            ImFontConfig cfg;
            cfg.OversampleH = 2;
            cfg.OversampleV = 1;
            fonts_[b][i] =
                haveFont ? io.Fonts->AddFontFromFileTTF(b ? bold : regular, sizes_[i], &cfg) : nullptr;
            // Also covers a file that exists but does not load, so font() has a face to return in
            // every slot.
            if (!fonts_[b][i]) fonts_[b][i] = io.Fonts->AddFontDefault();
        }
    if (!ImGui_ImplSDL2_InitForOpenGL(window, glContext)) {
        *error = "ImGui's SDL2 back end did not start";
        return false;
    }
    if (!ImGui_ImplOpenGL3_Init("#version 330")) {
        *error = "ImGui's OpenGL3 back end did not start";
        // shutdown() will not do this later, because ready_ is still false.
        ImGui_ImplSDL2_Shutdown();
        return false;
    }
    ready_ = true;
    return true;
}

void UiRenderer::shutdown() {
    if (!ready_) return;
    // The back ends keep their state in the ImGui context, so they go first, in the reverse order
    // of init(), and the context last.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    ready_ = false;
}

void UiRenderer::processEvent(const SDL_Event& e) {
    if (ready_) ImGui_ImplSDL2_ProcessEvent(&e);
}

// Takes the smallest loaded size that is at least 95 % of the request, so glyphs are mostly shrunk
// rather than enlarged, which would blur them. With 18, 36 and 72 loaded, a request for 18.5 gets
// 18, one for 20 gets 36, and one for 100 falls through to 72.
ImFont* UiRenderer::font(float size, bool bold) const {
    int b = bold ? 1 : 0;
    for (int i = 0; i < 3; ++i)
        if (sizes_[i] >= size * 0.95f) return fonts_[b][i];
    return fonts_[b][2];
}

// Wraps the runs into lines, places the block vertically and each line horizontally by the
// alignment, then draws piece by piece from left to right. Nothing is clipped, so text taller than
// the rectangle runs past it.
void UiRenderer::drawText(ImDrawList* dl, const Rect& r, const std::vector<TextRun>& runs, float size,
                          TextAlign align, bool outline, float unitScale) {
    // Measuring has to pick its face through font() just as the drawing below does, or the wrapped
    // widths would not match the glyphs. The copy supplies the terminating zero that a string_view
    // does not promise.
    auto measure = [this](std::string_view text, float s, bool bold) {
        std::string t(text);
        return font(s, bold)->CalcTextSizeA(s, FLT_MAX, 0, t.c_str()).x;
    };
    // A rectangle no wider than 1 means no wrapping: the limit becomes too large to reach.
    std::vector<TextLine> lines = wrapText(runs, size, unitScale, r.width > 1 ? r.width : 1e9f, measure);
    float total = 0;
    for (auto& l : lines)
        total += l.height;
    // Relies on the nine TextAlign values running row by row from the top left. The value 4 gives
    // column 1 and row 1, the centre of both axes.
    int a = static_cast<int>(align);
    int col3 = a % 3, row3 = a / 3;
    float y = row3 == 0 ? r.y : row3 == 1 ? r.y + (r.height - total) / 2 : r.y + r.height - total;
    for (auto& l : lines) {
        // Trailing spaces do not count for alignment.
        float w = l.width - l.trailing;
        float x = col3 == 0 ? r.x : col3 == 1 ? r.x + (r.width - w) / 2 : r.x + r.width - w;
        for (auto& p : l.pieces) {
            ImFont* f = font(p.size, p.run->bold);
            ImU32 c = col(p.run->colour);
            float base = y + (l.height - p.size * 1.15f);
            // The outline is one dark copy shifted 1.5 pixels right and down, drawn first so that
            // the text covers it.
            if (outline) {
                ImU32 shadow = IM_COL32(0, 0, 0, (c >> IM_COL32_A_SHIFT) & 0xff) & 0xb0ffffff;
                dl->AddText(f, p.size, ImVec2(x + 1.5f, base + 1.5f), shadow, p.text.c_str());
            }
            dl->AddText(f, p.size, ImVec2(x, base), c, p.text.c_str());
            x += p.width;
        }
        y += l.height;
    }
}

// Paints the elements in the order the event system lists them, so later ones cover earlier ones.
// The rectangles are used as given; the canvas scale is applied only to text.
void UiRenderer::drawCanvases(World& w, ImDrawList* dl) {
    Vec2 screen{static_cast<float>(w.screen().width), static_cast<float>(w.screen().height)};
    for (const UiElement& el : UiEventSystem::of(w).elements(w, screen)) {
        GameObject& o = *el.object;
        float scale = el.canvas ? el.canvas->scaleFactor(screen) : 1.0f;
        Button* button = o.get<Button>();
        for (auto& bp : o.behaviours()) {
            if (!bp->enabled()) continue;
            if (auto* img = dynamic_cast<Image*>(bp.get())) {
                Colour c = img->colour;
                // The disabled look wins over the pressed one, and a button component that is
                // itself disabled leaves the image's colour alone.
                if (button && button->enabled()) {
                    if (!button->usable() || !button->interactable)
                        c = greyed(c);
                    else if (button->pressed())
                        c = scaled(c, 0.72f);
                }
                Rect r = el.rect;
                // Insets every side by 4 % of the shorter one: a 200 by 50 button moves in by 2
                // and is drawn 196 by 46.
                if (button && button->pressed() && button->usable()) {
                    // Pressed buttons sink a little.
                    float d = std::min(r.width, r.height) * 0.04f;
                    r = {r.x + d, r.y + d, r.width - 2 * d, r.height - 2 * d};
                }
                drawImage(dl, r, *img, c);
            } else if (auto* text = dynamic_cast<Text*>(bp.get())) {
                auto runs = text->runs();
                Button* owner = button;
                // A label usually sits on a child of its button, so the direct parent is tried
                // when the object has no Button. Ancestors further up are not searched.
                if (!owner)
                    if (GameObject* p = o.parent()) owner = p->get<Button>();
                if (owner && owner->enabled() && !owner->usable())
                    for (auto& r : runs)
                        r.colour = greyed(r.colour);
                drawText(dl, el.rect, runs, static_cast<float>(text->fontSize) * scale, text->alignment,
                         false, scale);
            }
        }
    }
}

void UiRenderer::drawGui(World& w, ImDrawList* dl) {
    Gui* gui = w.system<Gui>();
    if (!gui) return;
    Input& in = w.input();
    for (const GuiCommand& c : gui->commands()) {
        const Rect& r = c.rect;
        ImVec2 a(r.x, r.y), b(r.x + r.width, r.y + r.height);
        switch (c.type) {
        case GuiCommand::Type::Label:
            drawText(dl, r, parseRichText(c.text, c.style.colour), static_cast<float>(c.style.fontSize),
                     c.style.alignment);
            break;
        case GuiCommand::Type::Texture:
            shape(dl, r, c.texture.empty() ? SpriteShape::Plain : shapeOf(c.texture), col(c.colour));
            break;
        case GuiCommand::Type::Box:
            dl->AddRectFilled(a, b, IM_COL32(20, 22, 28, 190), 4);
            dl->AddRect(a, b, IM_COL32(200, 200, 210, 120), 4);
            drawText(dl, {r.x, r.y + 4, r.width, r.height}, parseRichText(c.text, Colour{1, 1, 1, 1}), 14,
                     TextAlign::UpperCenter);
            break;
        case GuiCommand::Type::Button: {
            // The look comes from the mouse as it is at drawing time. A press that began elsewhere
            // also shows as down once the pointer is over the button.
            bool over = r.contains(in.mousePosition());
            bool down = over && in.getMouseButton(0);
            ImU32 fill = down   ? IM_COL32(40, 44, 55, 235)
                         : over ? IM_COL32(90, 96, 115, 235)
                                : IM_COL32(64, 68, 82, 235);
            dl->AddRectFilled(a, b, fill, 5);
            dl->AddRect(a, b, IM_COL32(220, 220, 230, 160), 5);
            // The label follows the button's height within 12 to 28: a 40 high button gets size
            // 18.
            drawText(dl, r, parseRichText(c.text, Colour{1, 1, 1, 1}),
                     std::clamp(r.height * 0.45f, 12.0f, 28.0f), TextAlign::MiddleCenter);
            break;
        }
        }
    }
}

void UiRenderer::drawDebug(World& w, const SceneRenderer& scene, const FrameTimes& times, ImDrawList* dl) {
    float avg = 0, worst = 0;
    for (float t : times.recent) {
        avg += t;
        worst = std::max(worst, t);
    }
    // With no frame recorded the average stays 0, and the frame rate below prints as 0 instead of
    // dividing by zero. An average of 0.02 s reads as 50 fps and 20 ms.
    if (!times.recent.empty()) avg /= static_cast<float>(times.recent.size());
    const RenderStats& s = scene.stats();
    char buf[512];
    // snprintf cuts the text to the buffer and still terminates it, so a very long scene name
    // shortens the report. Each format specifier must match the type of its argument.
    std::snprintf(buf, sizeof buf,
                  "%.1f fps   frame %.2f ms (worst %.2f)\nscene %s   objects %zu   routines %zu\n"
                  "drawn %d   culled %d   instances %d   draw calls %d   triangles %ld\n"
                  "time scale %.2f   touches %d   screen %d x %d",
                  avg > 0 ? 1 / avg : 0.0f, avg * 1000, worst * 1000,
                  w.sceneName.empty() ? "-" : w.sceneName.c_str(), w.objectCount(), w.routineCount(),
                  s.objects, s.culled, s.instances, s.drawCalls, s.triangles, w.time().timeScale,
                  w.input().touchCount(), w.screen().width, w.screen().height);
    ImFont* f = font(16, false);
    ImVec2 size = f->CalcTextSizeA(16, FLT_MAX, 0, buf);
    // The panel starts 6 pixels before the text and ends 6 after it, at 8 and 20 around text
    // placed at 14.
    dl->AddRectFilled(ImVec2(8, 8), ImVec2(20 + size.x, 20 + size.y), IM_COL32(0, 0, 0, 170), 4);
    dl->AddText(f, 16, ImVec2(14, 14), IM_COL32(230, 255, 200, 255), buf);
}

void UiRenderer::draw(World& w, const SceneRenderer& scene, const TouchOverlay& touch,
                      const FrameTimes& times) {
    if (!ready_) return;
    // The order is fixed: the SDL back end writes its own display size, so the override must
    // follow it, and ImGui::NewFrame() reads that size, so the override must precede it.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    // The screen the game laid out for, not what SDL reported this frame.
    io.DisplaySize = ImVec2(static_cast<float>(w.screen().width), static_cast<float>(w.screen().height));
    ImGui::NewFrame();
    // World labels, canvases and GUI share this list and cover each other in that order. Whatever
    // goes to the foreground list lies above all three.
    ImDrawList* dl = ImGui::GetBackgroundDrawList();

    for (const WorldLabel& l : scene.labels()) {
        std::vector<TextRun> runs{{l.text, l.colour, true, false, 0}};
        // Measured with the same bold face that drawText() uses. The rectangle is 4 pixels wider
        // than the text, so rounding cannot make a label wrap, and it is centred on the label's
        // position.
        float width = font(l.size, true)->CalcTextSizeA(l.size, FLT_MAX, 0, l.text.c_str()).x;
        drawText(dl, {l.position.x - width / 2 - 2, l.position.y - l.size / 2, width + 4, l.size * 1.2f},
                 runs, l.size, TextAlign::MiddleCenter, true);
    }
    drawCanvases(w, dl);
    drawGui(w, dl);
    // Markers over the map's frame, whatever the map canvas draws.
    const MapView& map = scene.map();
    if (map.visible) {
        ImDrawList* fg = ImGui::GetForegroundDrawList();
        ImVec2 a(map.rect.x, map.rect.y), b(map.rect.x + map.rect.width, map.rect.y + map.rect.height);
        fg->AddRect(a, b, IM_COL32(255, 255, 255, 170), 0, 0, 2);
        for (auto& m : map.markers) {
            // The radius is half the marker's size but at least 3, so small markers stay visible:
            // size 4 gives 3, size 20 gives 10.
            float r = std::max(3.0f, m.size * 0.5f);
            fg->AddCircleFilled(ImVec2(m.position.x, m.position.y), r, col(m.colour), 16);
            fg->AddCircle(ImVec2(m.position.x, m.position.y), r, IM_COL32(0, 0, 0, 160), 16, 1.5f);
        }
    }

    if (touch.visible) {
        ImDrawList* fg = ImGui::GetForegroundDrawList();
        // Dark discs with light rims read over both sky and ground.
        if (touch.stick) {
            ImVec2 c(touch.stickCentre.x, touch.stickCentre.y);
            fg->AddCircleFilled(c, touch.stickRadius, IM_COL32(0, 0, 0, 60), 48);
            fg->AddCircle(c, touch.stickRadius, IM_COL32(255, 255, 255, 150), 48, 3);
            ImVec2 k(touch.knob.x, touch.knob.y);
            fg->AddCircleFilled(k, touch.stickRadius * 0.42f, IM_COL32(255, 255, 255, 170), 32);
            fg->AddCircle(k, touch.stickRadius * 0.42f, IM_COL32(0, 0, 0, 110), 32, 2);
        }
        for (auto& b : touch.buttons) {
            ImVec2 c(b.centre.x, b.centre.y);
            fg->AddCircleFilled(c, b.radius, b.held ? IM_COL32(255, 200, 80, 190) : IM_COL32(0, 0, 0, 70),
                                40);
            fg->AddCircle(c, b.radius, IM_COL32(255, 255, 255, 160), 40, 3);
            // The label is centred in the square around the disc, and its size follows the radius
            // within 12 to 40: a radius of 50 gives 21.
            float s = std::clamp(b.radius * 0.42f, 12.0f, 40.0f);
            drawText(fg, {b.centre.x - b.radius, b.centre.y - b.radius, 2 * b.radius, 2 * b.radius},
                     {{b.label, Colour{1, 1, 1, 1}, true, false, 0}}, s, TextAlign::MiddleCenter, true);
        }
    }
    // Added last to the foreground list, so the report covers the markers and touch controls.
    if (showDebug) drawDebug(w, scene, times, ImGui::GetForegroundDrawList());

    // Up to here the draw calls have only been recorded; Render() closes the lists and the next
    // call issues the GL commands.
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

} // namespace ape
