#pragma once
// The player's survival meters: health bar, hunger and thirst running down, and the red hurt
// overlay flashed on a hit.
#include "platform/core/world.hpp"

namespace game {

class StatusC;

class NewHealthBarC : public ape::Behaviour {
    APE_TYPE(NewHealthBarC)
public:
    bool allowHunger = false;
    float hunger = 100;
    float thirst = 100;
    ape::Ref<ape::GameObject> player;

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
    void onStart() override;
    void onUpdate() override;
    void onDisable() override;

private:
    double healthChange = 0;
    bool hurting = true;
    double drainClock_ = 0;

    StatusC* playerStatus() const;
    // One drain step; true when it ended the player's life.
    bool drainStep();
};

} // namespace game
