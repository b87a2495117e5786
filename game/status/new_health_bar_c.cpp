#include "game/status/new_health_bar_c.hpp"

#include "game/status/arith.hpp"
#include "game/status/status_c.hpp"

namespace game {

void NewHealthBarC::onCreate() {
    if (!player) player = world().findWithTag("Player");
}

void NewHealthBarC::onStart() {}

StatusC* NewHealthBarC::playerStatus() const { return player ? player->get<StatusC>() : nullptr; }

void NewHealthBarC::increaseHealth(int amount) {
    StatusC* s = playerStatus();
    if (!s) return;
    long long h = static_cast<long long>(s->health) + amount;
    s->health = h < s->maxHealth ? static_cast<int>(h) : s->maxHealth;
}

void NewHealthBarC::fillHunger(float amount) {
    if (hunger < 100) hunger += amount;
}

void NewHealthBarC::fillThirst(float /*amount*/) { thirst = 100; }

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

void NewHealthBarC::onUpdate() {
    if (StatusC* s = playerStatus()) {
        healthChange = static_cast<double>(s->health) / 200.0;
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
}

void NewHealthBarC::showHurtImage() {}

ape::Routine NewHealthBarC::showHurt() { co_return; }

void NewHealthBarC::onDisable() {}

APE_REGISTER(NewHealthBarC, t) {
    t.field("allowHunger", &NewHealthBarC::allowHunger)
        .field("hunger", &NewHealthBarC::hunger)
        .field("thirst", &NewHealthBarC::thirst)
        .field("player", &NewHealthBarC::player);
    t.method("increaseHealth", &NewHealthBarC::increaseHealth)
        .method("fillHunger", &NewHealthBarC::fillHunger)
        .method("fillThirst", &NewHealthBarC::fillThirst)
        .method("showHurtImage", &NewHealthBarC::showHurtImage);
}

} // namespace game
