#include "game/story/day_night.hpp"

#include "game/common/process_wide.hpp"
#include "game/player/player_input_controller_c.hpp"
#include "platform/log/log.hpp"
#include "platform/render/components.hpp"

namespace game {

void DayNight::onStart() {
    auto i = static_cast<std::size_t>(process::gameplay.count);
    if (i < Cams.size() && Cams[i]) MainCam = Cams[i];
}

PlayerInputControllerC* DayNight::controller() const {
    if (ape::GameObject* p = player.get()) return p->get<PlayerInputControllerC>();
    return world().findFirst<PlayerInputControllerC>();
}

void DayNight::setPeriod(bool night) {
    night_ = night;
    if (Day) Day->setActive(!night);
    if (Night) Night->setActive(night);
    for (auto& part : nightParts)
        if (part) part->setActive(night);
    // A night with no camera of its own keeps the day camera, so the scene is never left unseen.
    if (NightCam) {
        if (MainCam) MainCam->setActive(!night);
        NightCam->setActive(night);
    }
    ape::LightingSettings* sets = lighting ? lighting.get() : world().findFirst<ape::LightingSettings>();
    if (sets) sets->SetNight(night);
}

void DayNight::startDay() {
    setPeriod(false);
}

void DayNight::startNight() {
    setPeriod(true);
}

void DayNight::Sleep() {
    if (auto* c = controller())
        c->Sleep();
    else
        ape::log("DayNight on ", gameObject().path(), ": no player controller to put to sleep");
}

// Night falls as the player lies down and the day comes back when it is up again; a period set by
// the scene's own controls in between is left alone.
void DayNight::onUpdate() {
    if (!followSleep) return;
    auto* c = controller();
    bool asleep = c && c->sleeping();
    if (asleep && !wasAsleep_) {
        nightForSleep_ = !night_;
        if (nightForSleep_) startNight();
    } else if (!asleep && wasAsleep_ && nightForSleep_) {
        nightForSleep_ = false;
        if (night_) startDay();
    }
    wasAsleep_ = asleep;
}

APE_REGISTER(DayNight, t) {
    t.field("Day", &DayNight::Day)
        .field("Night", &DayNight::Night)
        .field("nightParts", &DayNight::nightParts)
        .field("Cams", &DayNight::Cams)
        .field("MainCam", &DayNight::MainCam)
        .field("NightCam", &DayNight::NightCam)
        .field("player", &DayNight::player)
        .field("lighting", &DayNight::lighting)
        .field("followSleep", &DayNight::followSleep);
    t.method("startDay", &DayNight::startDay)
        .method("startNight", &DayNight::startNight)
        .method("Sleep", &DayNight::Sleep);
}

} // namespace game
