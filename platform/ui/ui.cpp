/*
 * Holds the logic behind the UI components: layout, text and buttons. Rectangles are computed in
 * canvas units from the outermost parent inwards and multiplied by the canvas scale only at the
 * end, to give pixels. Text passes through tokenize() and parseRichText() to become runs of one
 * style each, which wrapText() breaks into lines using a measuring function from the caller.
 * Buttons run the bindings held in their fields first and the listeners added in code after them,
 * both through runBindings().
 */
#include "platform/ui/ui.hpp"

#include "platform/log/log.hpp"
#include "platform/scene/scene_file.hpp"

#include <algorithm>
#include <cmath>

namespace ape {

APE_REGISTER(Canvas, t) {
    t.field("sortOrder", &Canvas::sortOrder);
    t.field("referenceResolution", &Canvas::referenceResolution);
    t.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
}

APE_REGISTER(RectTransform, t) {
    t.field("anchorMin", &RectTransform::anchorMin);
    t.field("anchorMax", &RectTransform::anchorMax);
    t.field("anchoredPosition", &RectTransform::anchoredPosition);
    t.field("sizeDelta", &RectTransform::sizeDelta);
    t.field("pivot", &RectTransform::pivot);
}

APE_REGISTER(Image, t) {
    t.field("colour", &Image::colour);
    t.field("sprite", &Image::sprite);
    t.field("type", &Image::type);
    t.field("fillMethod", &Image::fillMethod);
    t.field("fillAmount", &Image::fillAmount);
    t.field("raycastTarget", &Image::raycastTarget);
    t.method("setFillAmount", &Image::setFillAmount);
}

APE_REGISTER(Text, t) {
    t.field("text", &Text::text);
    t.field("fontSize", &Text::fontSize);
    t.field("colour", &Text::colour);
    t.field("alignment", &Text::alignment);
    t.field("richText", &Text::richText);
    t.field("raycastTarget", &Text::raycastTarget);
    t.method("setText", &Text::setText);
}

void ButtonBinding::reflect(RecordBuilder<ButtonBinding>& b) {
    b.field("target", &ButtonBinding::target);
    b.field("behaviour", &ButtonBinding::behaviour);
    b.field("method", &ButtonBinding::method);
    b.field("argType", &ButtonBinding::argType);
    b.field("intArg", &ButtonBinding::intArg);
    b.field("floatArg", &ButtonBinding::floatArg);
    b.field("stringArg", &ButtonBinding::stringArg);
    b.field("boolArg", &ButtonBinding::boolArg);
    b.field("objectArg", &ButtonBinding::objectArg);
}

APE_REGISTER(Button, t) {
    t.field("interactable", &Button::interactable);
    t.field("onClick", &Button::onClick);
    t.field("onPointerDown", &Button::onPointerDown);
    t.field("onPointerUp", &Button::onPointerUp);
    t.method("click", &Button::click);
}

// ---- Layout

float Canvas::scaleFactor(Vec2 screen) const {
    float rw = referenceResolution.x > 0 ? referenceResolution.x : 1280;
    float rh = referenceResolution.y > 0 ? referenceResolution.y : 720;
    if (screen.x <= 0 || screen.y <= 0) return 1;
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Blends the two ratios as logarithms, so doubling one axis and halving the other cancel out
    // at a match of 0.5. A 2560x720 screen against 1280x720 gives 1 and 0, blended to 0.5, a scale
    // of about 1.41.
    float lw = std::log2(screen.x / rw), lh = std::log2(screen.y / rh);
    return std::exp2(lw + (lh - lw) * m);
}

// The anchors mark out a part of the parent, sizeDelta is added to its size, and the pivot is the
// point of the rectangle that anchoredPosition places. In an 800x600 parent, with anchors and
// pivot at 0.5, size 200x100 and position (10, 20), the result starts at (310, 270).
Rect RectTransform::rectIn(const Rect& p) const {
    float ax0 = p.x + anchorMin.x * p.width, ax1 = p.x + anchorMax.x * p.width;
    float ay0 = p.y + anchorMin.y * p.height, ay1 = p.y + anchorMax.y * p.height;
    float w = (ax1 - ax0) + sizeDelta.x, h = (ay1 - ay0) + sizeDelta.y;
    float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x;
    float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y;
    return {px - w * pivot.x, py - h * pivot.y, w, h};
}

namespace {
// The parent's rectangle in canvas units, and the canvas scale.
Rect parentRectUnits(const RectTransform& rt, Vec2 screen, float* scale) {
    const GameObject& self = rt.gameObject();
    Canvas* canvas = self.getInParent<Canvas>();
    *scale = canvas ? canvas->scaleFactor(screen) : 1.0f;
    // Collected from the nearest parent outwards, then applied in reverse, since each rectangle
    // needs its parent's first. Objects without a RectTransform are skipped, and the walk stops at
    // the canvas, whose own rectangle is the whole screen.
    std::vector<const RectTransform*> chain;
    for (GameObject* o = self.parent(); o; o = o->parent()) {
        if (canvas && o == &canvas->gameObject()) break;
        if (auto* r = o->get<RectTransform>()) chain.push_back(r);
    }
    Rect r{0, 0, screen.x / *scale, screen.y / *scale};
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        r = (*it)->rectIn(r);
    return r;
}
Vec2 worldScreen(const Behaviour& b) {
    const Screen& s = b.world().screen();
    return {static_cast<float>(s.width), static_cast<float>(s.height)};
}
} // namespace

Rect RectTransform::screenRect(Vec2 screen) const {
    float scale = 1;
    Rect r = rectIn(parentRectUnits(*this, screen, &scale));
    // An object that carries a Canvas itself fills the screen, whatever its anchors and size say.
    if (gameObject().get<Canvas>()) r = {0, 0, screen.x / scale, screen.y / scale};
    return {r.x * scale, r.y * scale, r.width * scale, r.height * scale};
}

Rect RectTransform::screenRect() const {
    return screenRect(worldScreen(*this));
}

// Solves rectIn() for anchoredPosition, so the pivot lands on pixel p. With scale 2, a parent of
// 800x600 units and centred anchors and pivot, p = (1000, 640) becomes (500, 320) and the position
// (100, 20).
void RectTransform::setScreenPosition(Vec2 p, Vec2 screen) {
    float scale = 1;
    Rect parent = parentRectUnits(*this, screen, &scale);
    float ax0 = parent.x + anchorMin.x * parent.width, ax1 = parent.x + anchorMax.x * parent.width;
    float ay0 = parent.y + anchorMin.y * parent.height, ay1 = parent.y + anchorMax.y * parent.height;
    anchoredPosition.x = p.x / scale - (ax0 + (ax1 - ax0) * pivot.x);
    anchoredPosition.y = p.y / scale - (ay0 + (ay1 - ay0) * pivot.y);
}

void RectTransform::setScreenPosition(Vec2 p) {
    setScreenPosition(p, worldScreen(*this));
}

// This equals the laid-out size only where the anchors coincide; with anchors apart it is what
// gets added to their span.
Vec2 RectTransform::size() const {
    return {sizeDelta.x, sizeDelta.y};
}

void Image::setFillAmount(float f) {
    fillAmount = std::clamp(f, 0.0f, 1.0f);
}

// ---- Word wrap

std::vector<TextLine> wrapText(const std::vector<TextRun>& runs, float size, float unitScale, float maxWidth,
                               const TextMeasure& measure) {
    // Starting with one line means empty text still yields a line with a height. The pieces keep
    // the address of their run, so the runs passed in must outlive the result.
    std::vector<TextLine> lines(1);
    for (const TextRun& run : runs) {
        // Only a run's own size is multiplied by unitScale; the default size has to arrive already
        // scaled.
        float s = run.size > 0 ? static_cast<float>(run.size) * unitScale : size;
        std::size_t i = 0;
        while (i < run.text.size()) {
            if (run.text[i] == '\n') {
                lines.emplace_back();
                ++i;
                continue;
            }
            // A word and the spaces after it.
            std::size_t j = i;
            while (j < run.text.size() && run.text[j] != ' ' && run.text[j] != '\n')
                ++j;
            std::size_t wordEnd = j;
            while (j < run.text.size() && run.text[j] == ' ')
                ++j;
            std::string word = run.text.substr(i, j - i);
            float w = measure(word, s, run.bold);
            // The width check keeps a word too long for any line from leaving an empty line before
            // it; it goes on a line of its own and overflows. With a maximum of 100 and 60 used, a
            // word of 40.4 still fits and one of 41 wraps.
            if (lines.back().width > 0 && lines.back().width + w > maxWidth + 0.5f) lines.emplace_back();
            TextLine& line = lines.back();
            // The width of the spaces after the line's last word, found by subtraction, so it can
            // be told apart from the visible text. Each further word overwrites it.
            line.trailing = wordEnd < j ? w - measure(run.text.substr(i, wordEnd - i), s, run.bold) : 0;
            line.pieces.push_back({std::move(word), &run, s, w});
            line.width += w;
            line.height = std::max(line.height, s * 1.15f);
            i = j;
        }
    }
    for (auto& l : lines)
        if (l.height == 0) l.height = size * 1.15f;
    return lines;
}

// ---- Rich text

bool colourByName(std::string_view name, Colour* out) {
    return parseColourText(name, out);
}

namespace {

struct Token {
    enum class Type { Text, Open, Close };
    Type type = Type::Text;
    std::string kind;  // color, b, i, size
    std::string value; // tag value
    std::string raw;
    bool matched = false;
};

std::vector<Token> tokenize(std::string_view s) {
    std::vector<Token> out;
    std::string text;
    auto flush = [&] {
        if (!text.empty()) out.push_back({Token::Type::Text, {}, {}, text});
        text.clear();
    };
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == '<') {
            auto end = s.find('>', i);
            if (end != std::string_view::npos) {
                std::string_view body = s.substr(i + 1, end - i - 1);
                Token t;
                t.raw = std::string(s.substr(i, end - i + 1));
                bool close = !body.empty() && body[0] == '/';
                if (close) body.remove_prefix(1);
                auto eq = body.find('=');
                std::string kind(body.substr(0, eq));
                std::string value = eq == std::string_view::npos ? "" : std::string(body.substr(eq + 1));
                if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                    value.back() == value.front())
                    value = value.substr(1, value.size() - 2);
                bool known = kind == "color" || kind == "b" || kind == "i" || kind == "size";
                // Opening color and size tags need a value, b and i must have none, and a closing
                // tag may not contain an equals sign.
                bool valueOk = close ? eq == std::string_view::npos
                                     : ((kind == "color" || kind == "size") ? !value.empty() : value.empty());
                if (known && valueOk) {
                    flush();
                    t.type = close ? Token::Type::Close : Token::Type::Open;
                    t.kind = kind;
                    t.value = value;
                    out.push_back(std::move(t));
                    i = end + 1;
                    continue;
                }
            }
        }
        // Anything that is not a valid tag gives up only its first character, and scanning resumes
        // right after it. In "a < <b>c</b>" the first bracket therefore becomes text while the
        // bold tag is still found.
        text += s[i++];
    }
    flush();
    // Pair each closing tag with the nearest open one of its kind; the rest stay plain text.
    std::vector<std::size_t> stack;
    // Matching a tag also drops every tag opened after it, so matched pairs always nest. In
    // "<b><i>x</b></i>" the closing b removes the i from the stack, both i tags stay unmatched and
    // appear as text.
    for (std::size_t k = 0; k < out.size(); ++k) {
        if (out[k].type == Token::Type::Open) stack.push_back(k);
        if (out[k].type != Token::Type::Close) continue;
        for (std::size_t n = stack.size(); n-- > 0;)
            if (out[stack[n]].kind == out[k].kind) {
                out[stack[n]].matched = true;
                out[k].matched = true;
                stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(n), stack.end());
                break;
            }
    }
    return out;
}

} // namespace

std::vector<TextRun> parseRichText(std::string_view s, Colour base) {
    struct Style {
        std::string kind;
        TextRun style;
    };
    std::vector<Style> stack;
    TextRun cur{"", base};
    std::vector<TextRun> runs;
    auto emit = [&](const std::string& text) {
        if (text.empty()) return;
        // Text in an unchanged style joins the previous run. This matters for wrapping, as
        // wrapText() may break a line between two runs even inside a word.
        if (!runs.empty()) {
            TextRun& last = runs.back();
            if (last.colour == cur.colour && last.bold == cur.bold && last.italic == cur.italic &&
                last.size == cur.size) {
                last.text += text;
                return;
            }
        }
        TextRun r = cur;
        r.text = text;
        runs.push_back(r);
    };
    for (auto& t : tokenize(s)) {
        if (t.type == Token::Type::Text || !t.matched) {
            emit(t.raw);
            continue;
        }
        if (t.type == Token::Type::Open) {
            stack.push_back({t.kind, cur});
            if (t.kind == "color") {
                Colour c;
                // An unknown colour keeps the current one, but the tag is still hidden.
                if (colourByName(t.value, &c)) cur.colour = c;
            } else if (t.kind == "b") {
                cur.bold = true;
            } else if (t.kind == "i") {
                cur.italic = true;
            } else if (t.kind == "size") {
                // Text that is not a number gives 0, which wrapText() treats as the default size.
                cur.size = std::atoi(t.value.c_str());
            }
        } else {
            // The stack holds the style from before each opening tag, so closing one restores what
            // surrounded it.
            while (!stack.empty()) {
                Style top = stack.back();
                stack.pop_back();
                cur = top.style;
                if (top.kind == t.kind) break;
            }
        }
    }
    return runs;
}

std::string stripRichText(std::string_view s) {
    std::string out;
    for (auto& r : parseRichText(s, {}))
        out += r.text;
    return out;
}

std::vector<TextRun> Text::runs() const {
    if (!richText) return {TextRun{text, colour}};
    return parseRichText(text, colour);
}

std::string Text::plainText() const {
    return richText ? stripRichText(text) : text;
}

// ---- Buttons

bool ButtonBinding::invoke() const {
    GameObject* t = target.get();
    if (!t) {
        log("Button binding for \"", method, "\" has no target object");
        return false;
    }
    BoundArgs a;
    a.kind = argType;
    a.i = intArg;
    a.f = floatArg;
    a.s = stringArg;
    a.b = boolArg;
    a.obj = objectArg.get();
    std::string err;
    if (!callBound(*t, method, a, behaviour, &err)) {
        log("Button binding: ", err);
        return false;
    }
    return true;
}

namespace {
void runBindings(Button& b, const std::vector<ButtonBinding>& list,
                 const std::vector<std::function<void()>>& fns) {
    auto keep = b.liveness();
    // Copies first: a binding may change the lists, or load a scene that destroys the button.
    auto bindings = list;
    auto listeners = fns;
    for (auto& x : bindings) {
        // Checked before each call because the previous one may have destroyed the button; from
        // then on only the local copies are used.
        if (!keep->alive) return;
        x.invoke();
    }
    for (auto& f : listeners) {
        if (!keep->alive) return;
        if (f) f();
    }
}
} // namespace

// Clears only the listeners added in code; the bindings in onClick, onPointerDown and onPointerUp
// stay.
void Button::removeAllListeners() {
    clickListeners_.clear();
    downListeners_.clear();
    upListeners_.clear();
}

void Button::pointerDown() {
    if (!usable()) return;
    pressed_ = true;
    runBindings(*this, onPointerDown, downListeners_);
}

void Button::pointerUp() {
    if (!pressed_) return;
    // Cleared before the check below, so a button disabled while held does not stay pressed. A
    // release without an earlier accepted press is ignored.
    pressed_ = false;
    if (!isActiveAndEnabled()) return;
    runBindings(*this, onPointerUp, upListeners_);
}

void Button::click() {
    if (!usable()) return;
    runBindings(*this, onClick, clickListeners_);
}

} // namespace ape
