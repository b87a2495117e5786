#pragma once
// The player's survival meters: health bar, hunger and thirst running down, and the red hurt
// overlay flashed on a hit.
#include "platform/core/world.hpp"
#include "platform/ui/ui.hpp"

namespace game {

class StatusC;

class NewHealthBarC : public ape::Behaviour {
    APE_TYPE(NewHealthBarC)
  public:
    ape::Ref<ape::Image> health;
    ape::Ref<ape::Image> hungerBar;
    ape::Ref<ape::Image> thirstBar;
    ape::Ref<ape::Image> hurtImage;
    ape::Ref<ape::Image> power;   // declared for the scene; not drawn
    ape::Ref<ape::Image> stamina; // declared for the scene; not drawn
    bool allowHunger = false;
    float hunger = 100;
    float thirst = 100;
    ape::Ref<ape::GameObject> player;
    // A copy of HealthBarC's layout, kept for the scene; nothing reads it.
    ape::Vec3 maxHpBarPosition{20, 20, 0};
    ape::Vec3 hpBarPosition{152, 48, 0};
    ape::Vec3 mpBarPosition{152, 71, 0};
    ape::Vec3 expBarPosition{152, 94, 0};
    ape::Vec3 levelPosition{24, 86, 0};
    int maxHpBarWidth = 310;
    int maxHpBarHeigh = 115;
    int barHeight = 19;
    int expBarHeight = 8;
    float barMultiply = 1.6f;

    // The meters drain once per this much unscaled time, whatever the frame rate.
    static constexpr double kDrainStep = 1.0 / 60.0;

    void increaseHealth(int amount);
    void fillHunger(float amount);
    void fillThirst(float amount);
    void showHurtImage();
    ape::Routine showHurt();

    bool hurtReady() const { return hurting; }
    double lastHealthFill() const { return healthChange; }

    void onCreate() override;
    void onUpdate() override;
    void onDisable() override;

  private:
    double healthChange = 0;
    bool hurting = true;
    double drainClock_ = 0;
    ape::Colour hurtColour_; // the overlay's colour when the running flash began

    StatusC* playerStatus() const;
    void endHurt();
    // One drain step; true when it ended the player's life.
    bool drainStep();
};

} // namespace game
