#pragma once
// A character's health, mana and experience bars and level, drawn through the immediate-mode GUI.
#include "platform/core/world.hpp"
#include "platform/ui/gui.hpp"

#include <string>

namespace game {

class HealthBarC : public ape::Behaviour {
    APE_TYPE(HealthBarC)
  public:
    std::string maxHpBar; // texture names
    std::string hpBar;
    std::string mpBar;
    std::string expBar;
    std::string staminaBar;                // declared for the scene; not drawn
    ape::Vec3 maxHpBarPosition{20, 20, 0}; // screen points; z unused
    ape::Vec3 hpBarPosition{152, 48, 0};
    ape::Vec3 mpBarPosition{152, 71, 0};
    ape::Vec3 expBarPosition{152, 94, 0};
    ape::Vec3 levelPosition{24, 86, 0};
    int maxHpBarWidth = 310;
    int maxHpBarHeigh = 115;
    int barHeight = 19;
    int expBarHeight = 8;
    ape::GuiStyle textStyle;
    ape::GuiStyle hpTextStyle;
    float barMultiply = 1.6f;
    ape::Ref<ape::GameObject> player;

    float textWidth() const { return hptext; }

    void onCreate() override;
    void onGui() override;

  private:
    float hptext = 100;
};

} // namespace game
