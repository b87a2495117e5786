#pragma once
// Day and night in the game scene: each period's set of lights, sounds and props, the camera that
// goes with it and the scene's light sets; the night falls while the player sleeps.
#include "platform/core/world.hpp"

#include <vector>

namespace ape {
class LightingSettings;
}

namespace game {

class PlayerInputControllerC;

class DayNight : public ape::Behaviour {
    APE_TYPE(DayNight)
  public:
    ape::Ref<ape::GameObject> Day, Night;
    std::vector<ape::Ref<ape::GameObject>> nightParts; // more of the night set, elsewhere in the scene
    std::vector<ape::Ref<ape::GameObject>> Cams{3};    // the day camera of each selectable character
    ape::Ref<ape::GameObject> MainCam;                 // the day camera in use
    ape::Ref<ape::GameObject> NightCam;                // none: the day camera stays at night
    ape::Ref<ape::GameObject> player;                  // none: the scene's player controller
    ape::Ref<ape::LightingSettings> lighting;          // none: the scene's first light sets
    bool followSleep = true;                           // night while the player sleeps

    void onStart() override;
    void onUpdate() override;

    void startDay();
    void startNight();
    void Sleep();
    bool isNight() const { return night_; }

  private:
    void setPeriod(bool night);
    PlayerInputControllerC* controller() const;
    bool night_ = false;
    bool wasAsleep_ = false;
    bool nightForSleep_ = false;
};

} // namespace game
