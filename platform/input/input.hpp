#pragma once
// The input model: named axes, keys by name, mouse, the touch controls' virtual buttons and touch
// zones, and touches. Devices (SDL) and the automation runner feed it; game code reads it.
#include "platform/core/types.hpp"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ape {

struct Touch {
    enum class Phase { Began, Moved, Stationary, Ended, Canceled };
    int id = 0;
    Vec2 position{0.0f};
    Vec2 delta{0.0f};
    Phase phase = Phase::Began;
};

class Input {
  public:
    // Reading, for game code. Unknown names read 0 / false.
    float getAxis(std::string_view name) const;
    bool getKey(std::string_view name) const;
    bool getKeyDown(std::string_view name) const; // went down since the previous frame
    bool getKeyUp(std::string_view name) const;
    bool anyKeyDown() const;
    bool getMouseButton(int button) const;
    bool getMouseButtonDown(int button) const;
    bool getMouseButtonUp(int button) const;
    Vec2 mousePosition() const { return mouse_; }
    // Virtual buttons of the touch controls ("Jump", "Sprint").
    bool getButton(std::string_view name) const;
    bool getButtonDown(std::string_view name) const;
    bool getButtonUp(std::string_view name) const;
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    // Touch zones of the touch controls; a disabled zone takes no touches. Zones are enabled unless set.
    bool touchZoneEnabled(std::string_view name) const;
    void setTouchZoneEnabled(std::string_view name, bool enabled);

    // Feeding, for devices and scripts. Presses and releases between two frames are all seen.
    void setAxis(std::string_view name, float value);
    void setKey(std::string_view name, bool down);
    void setMouseButton(int button, bool down);
    void setMousePosition(Vec2 p) { mouse_ = p; }
    void setButton(std::string_view name, bool down);
    void setTouches(std::vector<Touch> touches) { touches_ = std::move(touches); }
    // Per-frame deltas (mouse motion, swipes) are added up until the next frame and then cleared.
    void addAxisDelta(std::string_view name, float delta);
    void releaseAll();

    // Called by the frame loop at the start of every frame.
    void beginFrame();

  private:
    struct Switch {
        bool held = false;
        bool pendingDown = false, pendingUp = false;
        bool down = false, up = false;
    };
    static void press(Switch& s, bool down);
    static const Switch* lookup(const std::map<std::string, Switch, std::less<>>& m, std::string_view n);
    std::map<std::string, float, std::less<>> axes_;
    std::map<std::string, float, std::less<>> pendingDeltas_;
    std::map<std::string, float, std::less<>> frameDeltas_;
    std::map<std::string, Switch, std::less<>> keys_;
    std::map<std::string, Switch, std::less<>> buttons_;
    std::map<int, Switch> mouseButtons_;
    std::map<std::string, bool, std::less<>> zones_;
    std::vector<Touch> touches_;
    Vec2 mouse_{0.0f};
};

} // namespace ape
