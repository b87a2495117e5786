/*
 * Draws one character's bars and numbers afresh on each GUI pass from the StatusC on the player
 * object, keeping no copy of the values. Creation settles whose status is shown and how wide the
 * text area is. onGui then turns each value into a percentage of its maximum and multiplies that
 * by barMultiply to get a bar width.
 */
#include "game/status/health_bar_c.hpp"

#include "game/status/status_c.hpp"

namespace game {

void HealthBarC::onCreate() {
    // A player that is already set is kept; the tag search is only a fallback.
    if (!player) player = world().findWithTag("Player");
    // The label width equals a full bar, 1.6 * 100 = 160 by default. It is computed once, so a
    // later change to barMultiply resizes the bars but not the text area.
    hptext = barMultiply * 100;
}

namespace {
// Percent of a maximum in floating point; an empty maximum shows an empty bar rather than NaN.
float percent(int value, int max) {
    if (max == 0) return 0;
    // Converting before the arithmetic keeps the fraction, so 1 of 3 gives about 33.3 and not an
    // integer division's 0.
    return static_cast<float>(value) * 100.0f / static_cast<float>(max);
}
ape::Rect at(ape::Vec3 p, float w, float h) {
    return {p.x, p.y, w, h};
}
} // namespace

void HealthBarC::onGui() {
    ape::GameObject* p = player.get();
    StatusC* s = p ? p->get<StatusC>() : nullptr;
    if (!s) return;
    ape::Gui& gui = ape::Gui::of(world());
    const float bh = static_cast<float>(barHeight);
    gui.texture(at(maxHpBarPosition, static_cast<float>(maxHpBarWidth), static_cast<float>(maxHpBarHeigh)),
                maxHpBar);
    // 50 health of 200 is 25 percent, so the bar is 1.6 * 25 = 40 wide.
    gui.texture(at(hpBarPosition, barMultiply * percent(s->health, s->maxHealth), bh), hpBar);
    gui.texture(at(mpBarPosition, barMultiply * percent(s->mana, s->maxMana), bh), mpBar);
    gui.texture(
        at(expBarPosition, barMultiply * percent(s->exp, s->maxExp), static_cast<float>(expBarHeight)),
        expBar);
    gui.label(at(levelPosition, 50, 50), std::to_string(s->level), textStyle);
    gui.label(at(hpBarPosition, hptext, bh), std::to_string(s->health) + "/" + std::to_string(s->maxHealth),
              hpTextStyle);
    gui.label(at(mpBarPosition, hptext, bh), std::to_string(s->mana) + "/" + std::to_string(s->maxMana),
              hpTextStyle);
}

APE_REGISTER(HealthBarC, t) {
    t.field("maxHpBar", &HealthBarC::maxHpBar)
        .field("hpBar", &HealthBarC::hpBar)
        .field("mpBar", &HealthBarC::mpBar)
        .field("expBar", &HealthBarC::expBar)
        .field("staminaBar", &HealthBarC::staminaBar)
        .field("maxHpBarPosition", &HealthBarC::maxHpBarPosition)
        .field("hpBarPosition", &HealthBarC::hpBarPosition)
        .field("mpBarPosition", &HealthBarC::mpBarPosition)
        .field("expBarPosition", &HealthBarC::expBarPosition)
        .field("levelPosition", &HealthBarC::levelPosition)
        .field("maxHpBarWidth", &HealthBarC::maxHpBarWidth)
        .field("maxHpBarHeigh", &HealthBarC::maxHpBarHeigh)
        .field("barHeight", &HealthBarC::barHeight)
        .field("expBarHeight", &HealthBarC::expBarHeight)
        .field("textStyle", &HealthBarC::textStyle)
        .field("hpTextStyle", &HealthBarC::hpTextStyle)
        .field("barMultiply", &HealthBarC::barMultiply)
        .field("player", &HealthBarC::player);
}

} // namespace game
