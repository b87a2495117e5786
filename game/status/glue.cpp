/*
 * Small helpers between combat code and the engine's text and physics; enter and exit share one
 * list of contact counts per object.
 */
#include "game/status/glue.hpp"

#include "platform/log/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/ui/ui.hpp"

#include <algorithm>

namespace game {

void setPopupText(ape::GameObject& popup, const std::string& text) {
    if (ape::Text* t = popup.getInChildren<ape::Text>(true))
        t->setText(text);
    else
        ape::log("Damage pop-up ", popup.name, " has no Text to show \"", text, "\"");
}

void makeKinematic(ape::GameObject& o) {
    if (auto* rb = o.get<ape::Rigidbody>()) rb->isKinematic = true;
}

bool ContactCount::enter(ape::GameObject& o) {
    // Entries whose reference has gone null are dropped here, since exit never removes one.
    std::erase_if(touching_, [](auto& t) { return !t.first; });
    for (auto& [ref, n] : touching_)
        if (ref.get() == &o) return ++n == 1;
    touching_.emplace_back(ape::Ref<ape::GameObject>(&o), 1);
    return true;
}

// The entry stays at zero for reuse: enter, enter, exit, exit counts 1, 2, 1, 0, and the next
// enter returns true again.
void ContactCount::exit(ape::GameObject& o) {
    for (auto& [ref, n] : touching_)
        if (ref.get() == &o && n > 0) --n;
}

} // namespace game
