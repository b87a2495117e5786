#pragma once
// The UI components as game code sees them: canvases, rectangle transforms, images, text labels and
// buttons. They are logical: the front end draws them from these fields; pointer events reach them
// through the UI event system (ui_events.hpp).
//
// Layout is in canvas units: a canvas is laid out at its reference resolution (1280 x 720 unless set)
// and scaled to the screen. Coordinates follow the screen's: origin top-left, y down, so anchors
// (0,0) are the parent's top-left corner and (1,1) its bottom-right; a positive anchoredPosition.y
// moves an element down.
#include "platform/core/world.hpp"
#include "platform/scene/call.hpp"
#include "platform/ui/rect.hpp"

#include <functional>
#include <string>
#include <vector>

namespace ape {

class Canvas : public Behaviour {
    APE_TYPE(Canvas)
  public:
    int sortOrder = 0; // canvases with a higher order draw on top and take pointers first
    Vec3 referenceResolution{1280, 720, 0}; // x, y used
    float matchWidthOrHeight = 0.5f;        // 0 scales with the width, 1 with the height
    // Canvas units to pixels for a screen of this size.
    float scaleFactor(Vec2 screenSize) const;
    // The whole canvas in screen pixels.
    Rect screenRect(Vec2 screenSize) const { return {0, 0, screenSize.x, screenSize.y}; }
};

class RectTransform : public Behaviour {
    APE_TYPE(RectTransform)
  public:
    Vec3 anchorMin{0.5f, 0.5f, 0};
    Vec3 anchorMax{0.5f, 0.5f, 0};
    Vec3 anchoredPosition{0.0f}; // the pivot's offset from the anchor reference point, canvas units
    Vec3 sizeDelta{100, 100, 0}; // size beyond the anchors' span, canvas units
    Vec3 pivot{0.5f, 0.5f, 0};

    // The rectangle in screen pixels for a screen of this size, through the parents' rectangles up
    // to the enclosing canvas (the full screen when there is none).
    Rect screenRect(Vec2 screenSize) const;
    Rect screenRect() const; // for the world's screen
    // The rectangle in the parent's canvas-unit rectangle.
    Rect rectIn(const Rect& parent) const;
    // Moves the pivot to this screen point (for markers pinned over world objects).
    void setScreenPosition(Vec2 screenPoint);
    void setScreenPosition(Vec2 screenPoint, Vec2 screenSize);
    Vec2 size() const; // sizeDelta in x, y (the size when both anchors coincide)
    void setSize(Vec2 s) { sizeDelta = Vec3(s, 0); }
};

enum class FillMethod { Horizontal, Vertical, Radial360 };
enum class ImageType { Simple, Filled };

class Image : public Behaviour {
    APE_TYPE(Image)
  public:
    Colour colour{1, 1, 1, 1};
    std::string sprite; // a named sprite; empty draws a plain colour
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;      // 0..1, kept in range
    bool raycastTarget = true; // blocks pointers to what lies under it
    void setFillAmount(float f);
    void setColour(Colour c) { colour = c; }
};

enum class TextAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// One stretch of text in one style, after the rich-text tags are read.
struct TextRun {
    std::string text;
    Colour colour;
    bool bold = false;
    bool italic = false;
    int size = 0; // 0: the label's size
    bool operator==(const TextRun&) const = default;
};
// Reads <color=red>..</color>, <color=#rrggbb[aa]>, <b>, <i> and <size=N>; unknown or unbalanced
// tags are kept as plain text.
std::vector<TextRun> parseRichText(std::string_view text, Colour base);
// The text with its rich-text tags removed.
std::string stripRichText(std::string_view text);
// Colour names the tags know: red, green, blue, white, black, yellow, cyan, magenta, grey, orange...
bool colourByName(std::string_view name, Colour* out);

// A label broken into lines as it is drawn: words (each with the spaces after it) fill a line until
// the next would pass `maxWidth`; "\n" starts a new line. Lines are 1.15 times their largest size
// high; an empty one takes the label's size.
struct TextPiece {
    std::string text;
    const TextRun* run = nullptr;
    float size = 0;  // pixels: the label's size, or the run's own size scaled as the label is
    float width = 0; // pixels, spaces included
};
struct TextLine {
    std::vector<TextPiece> pieces;
    float width = 0;    // pixels, trailing spaces included
    float trailing = 0; // of which the last piece's trailing spaces
    float height = 0;
};
// `measure(text, size, bold)` gives the width the font draws `text` at `size` pixels.
using TextMeasure = std::function<float(std::string_view text, float size, bool bold)>;
std::vector<TextLine> wrapText(const std::vector<TextRun>& runs, float size, float unitScale, float maxWidth,
                               const TextMeasure& measure);

class Text : public Behaviour {
    APE_TYPE(Text)
  public:
    std::string text;
    int fontSize = 14;
    Colour colour{0.2f, 0.2f, 0.2f, 1};
    TextAlign alignment = TextAlign::UpperLeft;
    bool richText = true;
    bool raycastTarget = false;
    void setText(std::string t) { text = std::move(t); }
    std::vector<TextRun> runs() const; // the styled pieces to draw
    std::string plainText() const;     // what a reader sees, tags removed
};

// A click binding set in a scene file: a method by name on the target object (on its behaviour of
// type `behaviour` if given, else on its first behaviour that has the method; "SetActive" works on
// the object itself). The argument is taken from the field matching `argType`; with argType None the
// method's own parameter decides (no parameter, else the field of that parameter's kind).
struct ButtonBinding {
    Ref<GameObject> target;
    std::string behaviour;
    std::string method;
    ArgKind argType = ArgKind::None;
    int intArg = 0;
    float floatArg = 0;
    std::string stringArg;
    bool boolArg = false;
    Ref<GameObject> objectArg;
    static void reflect(RecordBuilder<ButtonBinding>& b);
    // Calls it; false with a logged line when the target or method is missing.
    bool invoke() const;
};

class Button : public Behaviour {
    APE_TYPE(Button)
  public:
    bool interactable = true;
    std::vector<ButtonBinding> onClick;
    std::vector<ButtonBinding> onPointerDown; // hold buttons
    std::vector<ButtonBinding> onPointerUp;

    // Listeners added by code run after the scene's bindings.
    void addClickListener(std::function<void()> f) { clickListeners_.push_back(std::move(f)); }
    void addPointerDownListener(std::function<void()> f) { downListeners_.push_back(std::move(f)); }
    void addPointerUpListener(std::function<void()> f) { upListeners_.push_back(std::move(f)); }
    void removeAllListeners();

    // What the event system calls; they do nothing on an inactive or non-interactable button.
    void pointerDown();
    void pointerUp();
    void click();
    bool pressed() const { return pressed_; } // between pointer down and up, for the pressed look
    bool usable() const { return interactable && isActiveAndEnabled(); }

    void onDisable() override { pressed_ = false; }

  private:
    std::vector<std::function<void()>> clickListeners_, downListeners_, upListeners_;
    bool pressed_ = false;
};

} // namespace ape

APE_ENUM(ape::FillMethod, "Horizontal", "Vertical", "Radial360")
APE_ENUM(ape::ImageType, "Simple", "Filled")
APE_ENUM(ape::TextAlign, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
         "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight")
