/*
 * Finds the button a pointer event belongs to and runs its press, release and click handling. Each
 * hit test walks the world's roots afresh, sorts the canvases, lists their elements in draw order
 * and scans that list from the end, so no layout is cached between events. A press is remembered
 * by pointer id in pressed_, which lets the release reach the same button wherever the pointer has
 * moved. beginFrame turns mouse and touch input into the same pointerDown and pointerUp calls that
 * callers can make directly.
 */
#include "platform/ui/ui_events.hpp"

#include "platform/ui/ui.hpp"

#include <algorithm>

namespace ape {

namespace {

void collectCanvases(GameObject& o, std::vector<Canvas*>& out) {
    if (!o.activeInHierarchy() || o.isDestroyed()) return;
    // A disabled canvas is passed over but its children are still searched, so an enabled canvas
    // below it is collected in its own right.
    if (auto* c = o.get<Canvas>(); c && c->enabled()) {
        out.push_back(c);
        return; // a nested canvas draws as part of this one
    }
    for (auto& ch : o.childList())
        collectCanvases(*ch, out);
}

bool isElement(const GameObject& o) {
    return o.get<RectTransform>() && (o.get<Image>() || o.get<Text>() || o.get<Button>());
}

// Lists a parent before its children, so children count as drawn on top. Component enabled flags
// are not looked at here; blocksPointer tests them at hit time.
void collectElements(GameObject& o, const Canvas* canvas, Vec2 size, std::vector<UiElement>& out) {
    if (!o.activeInHierarchy() || o.isDestroyed()) return;
    if (isElement(o)) out.push_back({&o, o.get<RectTransform>()->screenRect(size), canvas});
    for (auto& ch : o.childList())
        collectElements(*ch, canvas, size, out);
}

bool blocksPointer(const GameObject& o) {
    if (auto* b = o.get<Button>(); b && b->enabled()) return true;
    if (auto* i = o.get<Image>(); i && i->enabled() && i->raycastTarget) return true;
    if (auto* t = o.get<Text>(); t && t->enabled() && t->raycastTarget) return true;
    return false;
}

Vec2 screenOf(const World& w) {
    return {static_cast<float>(const_cast<World&>(w).screen().width),
            static_cast<float>(const_cast<World&>(w).screen().height)};
}

} // namespace

std::vector<UiElement> UiEventSystem::elements(World& w, Vec2 size) const {
    std::vector<Canvas*> canvases;
    for (auto& r : w.roots())
        collectCanvases(*r, canvases);
    // The sort must be stable: canvases with equal sortOrder keep hierarchy order, and the
    // backward scan in hit then prefers the later one.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    std::vector<UiElement> out;
    for (Canvas* c : canvases)
        collectElements(c->gameObject(), c, size, out);
    return out;
}

GameObject* UiEventSystem::hit(World& w, Vec2 p) const {
    auto all = elements(w, screenOf(w));
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (blocksPointer(*it->object) && it->rect.contains(p)) return it->object;
    return nullptr;
}

namespace {
Button* buttonFor(GameObject* target) {
    if (!target) return nullptr;
    // The climb ends at the first enabled Button even if it is not interactable, so a greyed-out
    // button inside a larger one does not pass the event outwards. A Button whose component is
    // disabled is skipped.
    for (GameObject* o = target; o; o = o->parent())
        if (auto* b = o->get<Button>(); b && b->enabled()) return b->usable() ? b : nullptr;
    return nullptr;
}
} // namespace

Button* UiEventSystem::pointerDown(World& w, Vec2 p, int pointerId) {
    Button* b = buttonFor(hit(w, p));
    // Any earlier press by this pointer is forgotten even when the new one lands on no button, so
    // an id has at most one entry.
    std::erase_if(pressed_, [&](const Press& x) { return x.pointer == pointerId; });
    if (!b) return nullptr;
    pressed_.push_back({pointerId, Ref<Button>(b)});
    b->pointerDown();
    return b;
}

Button* UiEventSystem::pointerUp(World& w, Vec2 p, int pointerId) {
    auto it = std::find_if(pressed_.begin(), pressed_.end(),
                           [&](const Press& x) { return x.pointer == pointerId; });
    if (it == pressed_.end()) return nullptr;
    // Copied out because erase invalidates the iterator. The entry is gone before listeners run,
    // and the reference is tested again after pointerUp since a listener may run any code.
    Ref<Button> b = it->button;
    pressed_.erase(it);
    if (!b) return nullptr;
    b->pointerUp();
    // A click needs the release over the button that was pressed.
    if (b && buttonFor(hit(w, p)) == b.get()) b->click();
    return b.get();
}

bool UiEventSystem::click(Button& b) {
    if (!b.usable()) return false;
    Ref<Button> r(&b);
    b.pointerDown();
    if (r) b.pointerUp();
    if (r) b.click();
    return true;
}

void UiEventSystem::beginFrame(World& w) {
    if (!readInput) return;
    Input& in = w.input();
    // The mouse uses id -1, apart from the default id 0. Down is handled before up, so when both
    // edges show in one frame the press is recorded before the release looks for it.
    if (in.getMouseButtonDown(0)) pointerDown(w, in.mousePosition(), -1);
    if (in.getMouseButtonUp(0)) pointerUp(w, in.mousePosition(), -1);
    for (const Touch& t : in.touches()) {
        if (t.phase == Touch::Phase::Began) pointerDown(w, t.position, t.id);
        if (t.phase == Touch::Phase::Ended || t.phase == Touch::Phase::Canceled)
            pointerUp(w, t.position, t.id);
    }
}

} // namespace ape
