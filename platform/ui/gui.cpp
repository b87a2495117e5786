/*
 * Records the GUI calls of behaviours into a draw list and answers button clicks while doing so.
 * runPass() empties the list, walks the object tree from the roots and calls onGui() on enabled
 * behaviours; label(), texture(), box() and button() append commands in call order, which is also
 * the drawing order. During the walk current_ names the calling behaviour, and each command stores
 * it as its owner.
 */
#include "platform/ui/gui.hpp"

#include "platform/ui/save_notice.hpp"

namespace ape {

void GuiStyle::reflect(RecordBuilder<GuiStyle>& b) {
    b.field("fontSize", &GuiStyle::fontSize);
    b.field("colour", &GuiStyle::colour);
    b.field("alignment", &GuiStyle::alignment);
    b.field("bold", &GuiStyle::bold);
}

void Gui::label(Rect r, std::string_view text, const GuiStyle& style) {
    GuiCommand c;
    c.type = GuiCommand::Type::Label;
    c.rect = r;
    c.text = std::string(text);
    c.colour = style.colour;
    c.style = style;
    c.owner = current_;
    commands_.push_back(std::move(c));
}

void Gui::texture(Rect r, Colour colour) {
    GuiCommand c;
    c.type = GuiCommand::Type::Texture;
    c.rect = r;
    c.colour = colour;
    c.owner = current_;
    commands_.push_back(std::move(c));
}

void Gui::texture(Rect r, std::string_view name, Colour tint) {
    GuiCommand c;
    c.type = GuiCommand::Type::Texture;
    c.rect = r;
    c.texture = std::string(name);
    c.colour = tint;
    c.owner = current_;
    commands_.push_back(std::move(c));
}

void Gui::box(Rect r, std::string_view text) {
    GuiCommand c;
    c.type = GuiCommand::Type::Box;
    c.rect = r;
    c.text = std::string(text);
    c.owner = current_;
    commands_.push_back(std::move(c));
}

bool Gui::button(Rect r, std::string_view text) {
    GuiCommand c;
    c.type = GuiCommand::Type::Button;
    c.rect = r;
    c.text = std::string(text);
    c.owner = current_;
    commands_.push_back(std::move(c));
    // The input comes from the world that runPass() stores, so before the first pass a button is
    // recorded but cannot report a click.
    if (!world_) return false;
    Input& in = world_->input();
    return in.getMouseButtonUp(0) && r.contains(in.mousePosition());
}

// A parent's behaviours run before its children, so children draw on top. onGui() may destroy the
// object or change its lists, hence the liveness check and the sizes read again at each step.
void Gui::pass(GameObject& o) {
    if (!o.activeInHierarchy() || o.isDestroyed()) return;
    auto keep = o.liveness();
    for (std::size_t i = 0; i < o.behaviours().size() && keep->alive; ++i) {
        Behaviour* b = o.behaviours()[i].get();
        if (!b->enabled() || !b->liveness()->alive) continue;
        current_ = b;
        b->onGui();
    }
    for (std::size_t i = 0; i < o.childList().size() && keep->alive; ++i)
        pass(*o.childList()[i]);
}

void Gui::runPass(World& w) {
    world_ = &w;
    commands_.clear();
    for (std::size_t i = 0; i < w.roots().size(); ++i) {
        GameObject& r = *w.roots()[i];
        pass(r);
    }
    current_ = nullptr;
    // Last, so it is drawn above everything the game put on screen.
    SaveNotice::draw(w, *this);
}

} // namespace ape
