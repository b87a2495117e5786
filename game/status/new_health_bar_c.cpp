#include "game/status/new_health_bar_c.hpp"

#include "game/status/arith.hpp"
#include "game/status/status_c.hpp"

namespace game {

void NewHealthBarC::onCreate() {
    if (!player) player = world().findWithTag("Player");
    // A cut-scene may have retagged the player before this runs; the meters sit on the player.
    if (!player && get<StatusC>()) player = gameObject().ref();
}

StatusC* NewHealthBarC::playerStatus() const {
    return player ? player->get<StatusC>() : nullptr;
}

void NewHealthBarC::increaseHealth(int amount) {
    StatusC* s = playerStatus();
    if (!s) return;
    long long h = static_cast<long long>(s->health) + amount;
    s->health = h < s->maxHealth ? static_cast<int>(h) : s->maxHealth;
}

void NewHealthBarC::fillHunger(float amount) {
    if (hunger < 100) hunger += amount;
}

void NewHealthBarC::fillThirst(float /*amount*/) {
    thirst = 100;
}

bool NewHealthBarC::drainStep() {
    hunger -= 0.01f;
    thirst -= 0.02f;
    StatusC* own = get<StatusC>();
    bool died = false;
    if (hunger < 0 && own) {
        own->Death("Your player is died of Hunger. GAME OVER !!!");
        died = true;
    }
    if (thirst < 0 && own) {
        own->Death("Your player is died of Thrist. GAME OVER !!!");
        died = true;
    }
    return died;
}

namespace {
void setFill(ape::Image& img, double fill) {
    img.setFillAmount(static_cast<float>(fill));
}
} // namespace

void NewHealthBarC::onUpdate() {
    if (StatusC* s = playerStatus()) {
        // Full at 200 health; 16 / 200 in single precision is just under 0.08, so 16 shows empty.
        healthChange = static_cast<double>(s->health) / 200.0;
        if (ape::Image* bar = health.get()) {
            setFill(*bar, healthChange);
            if (static_cast<double>(bar->fillAmount) < 0.08) bar->fillAmount = 0;
        }
    }
    if (allowHunger) {
        drainClock_ += time().unscaledDeltaTime;
        // A slow frame drains several steps, a fast one none; a death ends the frame's steps so
        // that it is reported once.
        while (drainClock_ + 1e-9 >= kDrainStep) {
            drainClock_ -= kDrainStep;
            if (drainStep()) break;
        }
    }
    if (hungerBar && thirstBar) {
        setFill(*hungerBar, hunger / 100.0f);
        setFill(*thirstBar, thirst / 100.0f);
    }
}

void NewHealthBarC::showHurtImage() {
    if (hurtImage && hurting) start(showHurt(), "showHurt");
}

ape::Routine NewHealthBarC::showHurt() {
    ape::Image* img = hurtImage.get();
    if (!img) co_return;
    hurtColour_ = img->colour;
    img->gameObject().setActive(true);
    hurting = false;
    float alpha = 0.8f;
    while (true) {
        co_await ape::waitSeconds(0.1f);
        img = hurtImage.get();
        if (!img) {
            hurting = true;
            co_return;
        }
        img->colour = {hurtColour_.r, hurtColour_.g, hurtColour_.b, alpha};
        alpha -= 0.05f;
        if (!(alpha > 0)) {
            endHurt();
            co_return;
        }
    }
}

void NewHealthBarC::endHurt() {
    hurting = true;
    if (ape::Image* img = hurtImage.get()) {
        // Back to the scene's colour, so the next flash starts from it and not from a faded one.
        img->colour = hurtColour_;
        img->gameObject().setActive(false);
    }
}

void NewHealthBarC::onDisable() {
    // Deactivation stops the flash routine; without this the overlay would stay up and never
    // flash again.
    if (!hurting) endHurt();
}

APE_REGISTER(NewHealthBarC, t) {
    t.field("health", &NewHealthBarC::health)
        .field("hungerBar", &NewHealthBarC::hungerBar)
        .field("thirstBar", &NewHealthBarC::thirstBar)
        .field("hurtImage", &NewHealthBarC::hurtImage)
        .field("power", &NewHealthBarC::power)
        .field("stamina", &NewHealthBarC::stamina)
        .field("allowHunger", &NewHealthBarC::allowHunger)
        .field("hunger", &NewHealthBarC::hunger)
        .field("thirst", &NewHealthBarC::thirst)
        .field("player", &NewHealthBarC::player)
        .field("maxHpBarPosition", &NewHealthBarC::maxHpBarPosition)
        .field("hpBarPosition", &NewHealthBarC::hpBarPosition)
        .field("mpBarPosition", &NewHealthBarC::mpBarPosition)
        .field("expBarPosition", &NewHealthBarC::expBarPosition)
        .field("levelPosition", &NewHealthBarC::levelPosition)
        .field("maxHpBarWidth", &NewHealthBarC::maxHpBarWidth)
        .field("maxHpBarHeigh", &NewHealthBarC::maxHpBarHeigh)
        .field("barHeight", &NewHealthBarC::barHeight)
        .field("expBarHeight", &NewHealthBarC::expBarHeight)
        .field("barMultiply", &NewHealthBarC::barMultiply);
    t.method("increaseHealth", &NewHealthBarC::increaseHealth)
        .method("fillHunger", &NewHealthBarC::fillHunger)
        .method("fillThirst", &NewHealthBarC::fillThirst)
        .method("showHurtImage", &NewHealthBarC::showHurtImage)
        .method("showHurt", &NewHealthBarC::showHurt);
}

} // namespace game
