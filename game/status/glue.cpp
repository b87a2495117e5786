#include "game/status/glue.hpp"

#include "platform/log/log.hpp"
#include "platform/ui/ui.hpp"

namespace game {

void setPopupText(ape::GameObject& popup, const std::string& text) {
    if (ape::Text* t = popup.getInChildren<ape::Text>(true))
        t->setText(text);
    else
        ape::log("Damage pop-up ", popup.name, " has no Text to show \"", text, "\"");
}

// PHYS-LINK: Rigidbody::isKinematic.
void makeKinematic(ape::GameObject& /*o*/) {}

} // namespace game
