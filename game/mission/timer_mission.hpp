#pragma once
// The mission countdown on the HUD's timer panel, and a second whole-second countdown that ends the
// game when the scene switches it on.
#include "platform/core/object.hpp"

#include <string>

namespace game {

class QuestManager;

class TimerMission : public ape::Behaviour {
    APE_TYPE(TimerMission)
  public:
    ape::Ref<QuestManager> questM;
    float timeRemaining = 120;
    bool timerIsRunning = false;
    ape::Ref<ape::GameObject> timeText;
    bool runTimer = false;
    int counter = 0;

    using ape::Behaviour::start;
    void start() { timerIsRunning = true; }
    void onUpdate() override;
    ape::Routine timer();
    void DisplayTime(float timeToDisplay);

    // "{0:00}:{1:00}" of the minutes and seconds of t + 1 second.
    static std::string format(float timeToDisplay);
};

} // namespace game
