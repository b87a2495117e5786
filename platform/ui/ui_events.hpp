#pragma once
// Routes pointer events to the UI. The topmost raycast target under the pointer takes the event:
// canvases with a higher sortOrder first, then within a canvas the later object in hierarchy order
// (what draws last is on top). The event goes to the nearest Button at or above that target; when it
// is not interactable, or the target is a plain image, the event stops there (panels block what is
// under them). Inactive objects take nothing.
//
// Each frame it also reads the Input: mouse button 0 and touches that begin or end become pointer
// downs and ups at their positions, so a front end only has to feed the Input.
#include "platform/core/world.hpp"
#include "platform/ui/rect.hpp"

#include <optional>
#include <vector>

namespace ape {

class Button;
class Canvas;

// One element under consideration, in draw order.
struct UiElement {
    GameObject* object = nullptr;
    Rect rect;
    const Canvas* canvas = nullptr;
};

class UiEventSystem : public System {
  public:
    static UiEventSystem& of(World& w) { return w.systemOrAdd<UiEventSystem>(); }

    // Pointer events at a screen point. Returns the button that took it, if any.
    Button* pointerDown(World& w, Vec2 screenPoint, int pointerId = 0);
    Button* pointerUp(World& w, Vec2 screenPoint, int pointerId = 0);
    // A full click straight on a button (down, up, click), as the automation runner does.
    bool click(Button& b);

    // What the topmost raycast target under a point is (null: no UI there).
    GameObject* hit(World& w, Vec2 screenPoint) const;
    bool isPointerOverUi(World& w, Vec2 screenPoint) const { return hit(w, screenPoint) != nullptr; }
    // Every active UI element in draw order (bottom first), for the renderer and for tests.
    std::vector<UiElement> elements(World& w, Vec2 screenSize) const;

    // Reading the Input each frame can be turned off (tests drive pointerDown/Up directly).
    bool readInput = true;

    void beginFrame(World& w) override;
    void onSceneUnloaded(World&) override { pressed_.clear(); }

  private:
    struct Press {
        int pointer;
        Ref<Button> button;
    };
    std::vector<Press> pressed_;
};

} // namespace ape
