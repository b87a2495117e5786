#pragma once
// The immediate-mode GUI hook. Once per frame every active behaviour's onGui() runs; the calls it
// makes on Gui::of(world()) are recorded into a draw list (screen pixels, origin top-left). Headless
// runs keep the list for tests; the front end draws it after the frame. The app creates the system
// at start-up (Gui::of(world)); no pass runs before it exists.
//
//   void onGui() override {
//       auto& gui = ape::Gui::of(world());
//       gui.texture({20, 20, 200, 16}, ape::Colour{1, 0, 0, 1});
//       gui.label({20, 40, 200, 20}, "75/100", style);
//   }
#include "platform/core/world.hpp"
#include "platform/ui/rect.hpp"
#include "platform/ui/ui.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace ape {

// A label style, usable as a behaviour field.
struct GuiStyle {
    int fontSize = 14;
    Colour colour{1, 1, 1, 1};
    TextAlign alignment = TextAlign::UpperLeft;
    bool bold = false;
    static void reflect(RecordBuilder<GuiStyle>& b);
};

struct GuiCommand {
    enum class Type { Label, Texture, Box, Button };
    Type type = Type::Label;
    Rect rect;
    std::string text;    // Label, Box and Button text
    std::string texture; // Texture: a named texture; empty draws a plain colour
    Colour colour{1, 1, 1, 1};
    GuiStyle style;
    const Behaviour* owner = nullptr;
};

class Gui : public System {
  public:
    static Gui& of(World& w) { return w.systemOrAdd<Gui>(); }

    void label(Rect r, std::string_view text, const GuiStyle& style = {});
    void texture(Rect r, Colour colour);
    void texture(Rect r, std::string_view name, Colour tint = {});
    void box(Rect r, std::string_view text = {});
    // True in the frame a pointer went down and up inside r.
    bool button(Rect r, std::string_view text);

    // The list of the last GUI pass, in call order.
    const std::vector<GuiCommand>& commands() const { return commands_; }
    // Runs onGui on every active, enabled, started behaviour into a fresh list.
    void runPass(World& w);
    // A headless frame ends with a GUI pass; a front end that runs its own pass turns this off.
    bool passAtEndOfFrame = true;

    void endFrame(World& w) override {
        if (passAtEndOfFrame) runPass(w);
    }

  private:
    void pass(GameObject& o);
    std::vector<GuiCommand> commands_;
    const Behaviour* current_ = nullptr;
    World* world_ = nullptr;
};

} // namespace ape
