// Every panel of the menu scenes, laid out at three screen sizes (16:9 1280 x 720, a 20:9 phone at
// 2400 x 1080 and 4:3 1024 x 768): inside the screen, buttons at least 48 pixels each way and
// reachable where they are drawn, no box over another, and every text inside its box as the
// renderer wraps it with the game's font.
#include "fixture.hpp"

#include "game/common/keys.hpp"
#include "game/common/process_wide.hpp"
#include "game/menus/main_menu.hpp"
#include "platform/store/settings_store.hpp"
#include "platform/ui/ui.hpp"
#include "platform/ui/ui_events.hpp"

#include <gtest/gtest.h>
#include <stb_truetype.h>

#include <fstream>
#include <functional>
#include <iterator>

namespace {

// Text widths as the renderer measures them: the font's advances at its pixel height, no kerning.
class Font {
  public:
    // stb_truetype keeps a pointer into bytes_ instead of copying the data, so bytes_ must stay
    // unchanged for as long as info_ is used, and a Font must not be copied. A file that cannot be
    // read leaves bytes_ empty and ok_ false.
    explicit Font(const char* file) {
        std::ifstream in(file, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), {});
        ok_ = !bytes_.empty() &&
              stbtt_InitFont(&info_, reinterpret_cast<const unsigned char*>(bytes_.data()), 0) != 0;
        if (ok_) {
            int ascent = 0, descent = 0, gap = 0;
            stbtt_GetFontVMetrics(&info_, &ascent, &descent, &gap);
            // The descent is negative below the baseline, so the difference is the full height in
            // font units. With 1900 and -500 it is 2400, and at size 24 each unit is a hundredth
            // of a pixel.
            unitsPerPixelHeight_ = static_cast<float>(ascent - descent);
        }
    }
    bool ok() const { return ok_; }
    float width(std::string_view s, float size) const {
        float units = 0;
        for (std::size_t i = 0; i < s.size();) {
            unsigned c = static_cast<unsigned char>(s[i]);
            // The lead byte of a UTF-8 sequence gives its length, and the mask keeps its payload
            // bits. For the bytes C3 A9, n is 2, C3 & 1F leaves 3, and 3 << 6 | 29 gives E9, the
            // code point of é.
            int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            unsigned cp = n == 1 ? c : c & (0x3F >> (n - 1));
            // The size check stops a sequence cut off at the end of the string from reading past
            // it.
            for (int k = 1; k < n && i + k < s.size(); ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
            i += n;
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(&info_, static_cast<int>(cp), &advance, &bearing);
            units += static_cast<float>(advance);
        }
        return units * size / unitsPerPixelHeight_;
    }

  private:
    std::string bytes_;
    stbtt_fontinfo info_{};
    float unitsPerPixelHeight_ = 1;
    bool ok_ = false;
};

// Loaded on the first call and then shared by every case. Being static, the font never moves,
// which keeps its pointer into its own bytes valid.
const Font& regular() {
    static Font f(MENUS_FONT);
    return f;
}
const Font& bold() {
    static Font f(MENUS_FONT_BOLD);
    return f;
}

// The size the renderer's word wrap gives a label in a box `maxWidth` wide: the widest line (trailing
// spaces left out) and the total height.
ape::Vec2 wrapped(const ape::Text& t, float size, float maxWidth) {
    // Called for each piece of text with its own weight, so a label with bold parts is measured
    // with both fonts.
    auto measure = [](std::string_view text, float s, bool isBold) {
        return (isBold ? bold() : regular()).width(text, s);
    };
    ape::Vec2 out{0, 0};
    // The ratio tells the wrap how far the label is scaled from its authored size: a 24 point text
    // drawn at 36 passes 1.5.
    for (const ape::TextLine& l :
         ape::wrapText(t.runs(), size, size / static_cast<float>(t.fontSize), maxWidth, measure)) {
        out.x = std::max(out.x, l.width - l.trailing);
        out.y += l.height;
    }
    return out;
}

struct Screen {
    int width, height;
};
// GoogleTest finds this by its name and signature, and prints a failing parameter as "1280 x 720"
// instead of raw bytes.
void PrintTo(const Screen& s, std::ostream* os) {
    *os << s.width << " x " << s.height;
}
const Screen kScreens[] = {{1280, 720}, {2400, 1080}, {1024, 768}};

// A null arrange or open is skipped. After open has run, root must be active in the scene or the
// test stops there.
struct Case {
    const char* name;
    const char* scene;
    std::function<void(menutest::Game&)> arrange; // before the scene loads
    std::function<void(menutest::Game&)> open;    // after
    const char* root;                             // the panel under test
};

// Gets past both the logo and the policy page: with only firstLaunch cleared the policy shows, as
// the Policy case relies on. Call it after the Game is built, since its constructor resets the
// process-wide values.
void menuReady(menutest::Game& g) {
    g.world.store().setInt(game::keys::PrivacyPolicy, 1);
    game::process::LogoPresetation.firstLaunch = false;
}
// 450 frames, enough for the loading bar, still up at 2 seconds in the LoadingBar case, to give
// way to the menu.
void showMenu(menutest::Game& g) {
    g.seconds(7.5f);
}
// Switches the panel on directly instead of through the game's own buttons. The path must exist in
// the loaded scene.
void show(menutest::Game& g, const std::string& path) {
    g.at(path)->setActive(true);
}

// The list is a static inside a function because the suite asks for its size while tests are being
// registered; it is built on that first call, whatever the order of other globals.
const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"Logo", "MainMenu", nullptr, [](menutest::Game& g) { g.seconds(3); }, "/Logo"},
        {"Policy", "MainMenu", [](menutest::Game&) { game::process::LogoPresetation.firstLaunch = false; },
         nullptr, "/Start/Policy"},
        {"LoadingBar", "MainMenu", menuReady, [](menutest::Game& g) { g.seconds(2); }, "/Start/Loading"},
        {"Menu", "MainMenu", menuReady, showMenu, "/Menu"},
        {"RateHigh", "MainMenu", menuReady,
         [](menutest::Game& g) {
             showMenu(g);
             show(g, "/Menu/RatePanel");
             g.at("/Menu")->get<game::mainmenu>()->StarsSelection(3);
         },
         "/Menu/RatePanel"},
        {"RateLow", "MainMenu", menuReady,
         [](menutest::Game& g) {
             showMenu(g);
             show(g, "/Menu/RatePanel");
             g.at("/Menu")->get<game::mainmenu>()->StarsSelection(1);
         },
         "/Menu/RatePanel"},
        {"ResetConfirm", "MainMenu", menuReady,
         [](menutest::Game& g) {
             showMenu(g);
             show(g, "/Menu/ResetConfirm");
         },
         "/Menu/ResetConfirm"},
        {"DeleteConfirm", "MainMenu", menuReady,
         [](menutest::Game& g) {
             showMenu(g);
             show(g, "/Menu/DeleteConfirm");
         },
         "/Menu/DeleteConfirm"},
        {"ExitPanel", "MainMenu", menuReady,
         [](menutest::Game& g) {
             showMenu(g);
             show(g, "/ExitCanvas/ExitPanel");
         },
         "/ExitCanvas/ExitPanel"},
        {"Store", "InAppPurchase", nullptr, [](menutest::Game& g) { g.click("/Store/Next"); }, "/Store"},
        {"StoreFailure", "InAppPurchase", nullptr,
         [](menutest::Game& g) {
             g.click("/Store/Next");
             g.click("/Store/Buy");
         },
         "/Store/FailedBuy"},
        {"Families", "InAppPurchase", nullptr, [](menutest::Game& g) { g.click("/Store/Family"); },
         "/Families"},
        {"Levels", "InAppPurchase",
         [](menutest::Game& g) { g.world.store().setInt(game::keys::SavedQuest, 3); },
         [](menutest::Game& g) {
             g.click("/Store/Play");
             g.click("/Levels/Grid/Level9");
         },
         "/Levels"},
        {"FreeOffer", "InAppPurchase", nullptr,
         [](menutest::Game& g) {
             g.click("/Store/Play");
             g.click("/Levels/Free/Lock");
         },
         "/Levels/FreeOffer"},
        {"Bonus", "InAppPurchase", nullptr, [](menutest::Game& g) { g.click("/Store/AddCoins"); },
         "/Bonus/Break"},
        {"Loading", "Loading", nullptr, [](menutest::Game& g) { g.seconds(0.3f); }, "/Loader/View"},
    };
    return all;
}

// The slack forgives rounding of up to half a pixel a side: a left edge at -0.4 is still inside a
// screen that starts at 0, one at -0.6 is not.
bool inside(const ape::Rect& in, const ape::Rect& out, float slack = 0.5f) {
    return in.x >= out.x - slack && in.y >= out.y - slack && in.x + in.width <= out.x + out.width + slack &&
           in.y + in.height <= out.y + out.height + slack;
}
// Boxes must share more than the slack on both axes. Beside a box that ends at 100, one starting
// at 99.6 only touches it, while one starting at 99 overlaps.
bool overlap(const ape::Rect& a, const ape::Rect& b, float slack = 0.5f) {
    return a.x + slack < b.x + b.width && b.x + slack < a.x + a.width && a.y + slack < b.y + b.height &&
           b.y + slack < a.y + a.height;
}
// Fractions are cut off, so a message may show equal edges for boxes that differ by part of a
// pixel.
std::string str(const ape::Rect& r) {
    return "(" + std::to_string(int(r.x)) + ", " + std::to_string(int(r.y)) + ", " +
           std::to_string(int(r.width)) + " x " + std::to_string(int(r.height)) + ")";
}
// A hit may land on a caption or icon inside a button, so the search climbs from the object itself
// to the nearest button. Null when nothing was hit or no ancestor has one.
ape::Button* buttonAt(ape::GameObject* o) {
    for (; o; o = o->parent())
        if (auto* b = o->get<ape::Button>()) return b;
    return nullptr;
}

class Layout : public ::testing::TestWithParam<std::tuple<std::size_t, Screen>> {};

TEST_P(Layout, FitsTheScreenAndEveryTextItsBox) {
    // Comes first because every width below is read from these fonts.
    ASSERT_TRUE(regular().ok() && bold().ok()) << "the game's font (fonts-dejavu-core) is missing";
    const Case& c = cases()[std::get<0>(GetParam())];
    const Screen screen = std::get<1>(GetParam());
    menutest::Game g;
    // Set before the load, so the scene starts at the size under test.
    g.world.screen() = {screen.width, screen.height, false};
    if (c.arrange) c.arrange(g);
    ASSERT_TRUE(g.load(c.scene));
    if (c.open) c.open(g);
    ape::GameObject* root = g.at(c.root);
    ASSERT_TRUE(root && root->activeInHierarchy()) << c.root << " is not showing";

    ape::Vec2 size{static_cast<float>(screen.width), static_cast<float>(screen.height)};
    ape::Rect whole{0, 0, size.x, size.y};
    auto& ui = ape::UiEventSystem::of(g.world);
    std::vector<ape::UiElement> mine;
    // The world returns the elements of all its panels; only the root and what lies under it are
    // measured.
    for (auto& e : ui.elements(g.world, size))
        if (e.object == root || e.object->isChildOf(*root)) mine.push_back(e);
    // With an empty list the loops below would check nothing and the test would pass.
    ASSERT_FALSE(mine.empty());

    std::vector<const ape::UiElement*> boxes; // buttons and labels that are not a button's caption
    for (auto& e : mine) {
        ape::GameObject& o = *e.object;
        auto* img = o.get<ape::Image>();
        auto* text = o.get<ape::Text>();
        auto* button = o.get<ape::Button>();
        // Turns canvas units into screen pixels; an element without a canvas is taken as already
        // in pixels.
        float scale = e.canvas ? e.canvas->scaleFactor(size) : 1;
        // Decorations that take no pointer may run off the edges; everything else stays on screen.
        if (button || text || (img && img->raycastTarget)) {
            EXPECT_TRUE(inside(e.rect, whole)) << o.path() << " " << str(e.rect) << " leaves the screen";
        }
        if (button) {
            // Measured in pixels of the tested screen: a button 60 units wide on a canvas scaled
            // by 0.75 is 45 pixels and fails.
            EXPECT_GE(e.rect.width, 48) << o.path() << " is too narrow to touch";
            EXPECT_GE(e.rect.height, 48) << o.path() << " is too low to touch";
            // The hit test covers the whole world's UI, so a panel outside the root that lies over
            // the button is caught too.
            ape::Button* top = buttonAt(ui.hit(g.world, e.rect.centre()));
            // Another button nested inside this one may take the centre without counting as a
            // cover.
            bool reachable = top == button || (top && top->gameObject().isChildOf(o));
            EXPECT_TRUE(reachable) << o.path() << " is covered at its centre by "
                                   << (top ? top->gameObject().path() : std::string("nothing"));
        }
        if (text && !text->plainText().empty()) {
            // The box is in pixels, so the font size is scaled to match before wrapping.
            ape::Vec2 need = wrapped(*text, static_cast<float>(text->fontSize) * scale, e.rect.width);
            EXPECT_LE(need.x, e.rect.width + 1)
                << o.path() << " \"" << text->plainText() << "\" is wider than its box";
            EXPECT_LE(need.y, e.rect.height + 1) << o.path() << " \"" << text->plainText() << "\" needs "
                                                 << need.y << " px, its box has " << e.rect.height;
            ape::GameObject* p = o.parent();
            auto* pr = p ? p->get<ape::RectTransform>() : nullptr;
            // Text directly under a canvas needs no parent check; it has already been held against
            // the screen.
            if (pr && !p->get<ape::Canvas>()) {
                EXPECT_TRUE(inside(e.rect, pr->screenRect(size))) << o.path() << " sticks out of its parent";
            }
        }
        // A caption lies on its button by design, so it is left out of the overlap check.
        bool caption = text && o.parent() && o.parent()->get<ape::Button>();
        // These pointers go into mine, which must not grow from here on.
        if (button || (text && !caption)) boxes.push_back(&e);
    }
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            // Each pair is compared once, and a box nested in another is allowed to cover it.
            ape::GameObject* a = boxes[i]->object;
            ape::GameObject* b = boxes[j]->object;
            if (a->isChildOf(*b) || b->isChildOf(*a)) continue;
            EXPECT_FALSE(overlap(boxes[i]->rect, boxes[j]->rect))
                << a->path() << " " << str(boxes[i]->rect) << " overlaps " << b->path() << " "
                << str(boxes[j]->rect);
        }
}

// GoogleTest wants unique names of letters, digits and underscores, so every Case name must keep
// to that. The first case at the first size becomes "Logo_1280x720".
std::string caseName(const ::testing::TestParamInfo<std::tuple<std::size_t, Screen>>& info) {
    const Screen s = std::get<1>(info.param);
    return std::string(cases()[std::get<0>(info.param)].name) + "_" + std::to_string(s.width) + "x" +
           std::to_string(s.height);
}

// Pairs every case with every screen, 16 by 3 for 48 tests. A row added to cases() is picked up
// through its size.
INSTANTIATE_TEST_SUITE_P(Panels, Layout,
                         ::testing::Combine(::testing::Range<std::size_t>(0, cases().size()),
                                            ::testing::ValuesIn(kScreens)),
                         caseName);

} // namespace
