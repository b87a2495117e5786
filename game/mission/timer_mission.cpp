/*
 * Runs two separate countdowns that write to the same label, timeText. The one in onUpdate takes
 * the frame time off timeRemaining and reports to the QuestManager when it runs out; the other is
 * a routine that counts whole seconds and has onUpdate start it again through the runTimer flag.
 */
#include "game/mission/timer_mission.hpp"

#include "game/common/scene_calls.hpp"
#include "game/mission/quest_manager.hpp"
#include "platform/core/world.hpp"
#include "platform/log/log.hpp"

#include <cmath>
#include <cstdio>

namespace game {

// The added second makes a part second count as a whole one: 119.5 left shows 02:00, 0.4 left
// shows 00:01, and 00:00 appears once the time is below zero.
std::string TimerMission::format(float timeToDisplay) {
    // A long last frame can leave the time well below zero; the label stops at 00:00.
    float t = std::max(0.0f, timeToDisplay + 1);
    int minutes = static_cast<int>(std::floor(t / 60));
    int seconds = static_cast<int>(std::floor(std::fmod(t, 60.0f)));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minutes, seconds);
    return buf;
}

void TimerMission::DisplayTime(float timeToDisplay) {
    fx::setText(timeText, format(timeToDisplay));
}

void TimerMission::onUpdate() {
    if (timerIsRunning) {
        if (timeRemaining > 0) {
            timeRemaining -= time().deltaTime;
            DisplayTime(timeRemaining);
        } else {
            ape::log("Time has run out!");
            timeRemaining = 0;
            // Without this the branch would run again next frame and report the time-up
            // repeatedly.
            timerIsRunning = false;
            if (auto* manager = QuestManager::instanc.get())
                manager->TimeUp();
            else
                ape::log("TimerMission on ", gameObject().name, ": no QuestManager to report the time-up to");
        }
    }
    if (runTimer) start(timer(), "timer");
}

ape::Routine TimerMission::timer() {
    // Cleared before the wait, so that onUpdate does not start another routine in each frame of
    // that second.
    runTimer = false;
    co_await ape::waitSeconds(1);
    fx::setText(timeText, std::to_string(counter));
    // With counter at 2 the label shows 2, then 1, then 0 after a third second; runTimer then
    // stays false, which ends the chain.
    if (counter > 0) {
        counter -= 1;
        runTimer = true;
    } else if (auto* manager = questM.get(); manager && !manager->succeed) {
        manager->GameOver();
        fx::setText(timeText, "Time Over");
    }
}

APE_REGISTER(TimerMission, t) {
    t.field("questM", &TimerMission::questM)
        .field("timeRemaining", &TimerMission::timeRemaining)
        .field("timerIsRunning", &TimerMission::timerIsRunning)
        .field("timeText", &TimerMission::timeText)
        .field("runTimer", &TimerMission::runTimer)
        .field("counter", &TimerMission::counter);
    t.overload<void()>("start", &TimerMission::start).method("DisplayTime", &TimerMission::DisplayTime);
}

} // namespace game
