#pragma once
// The windowed front end: an SDL2 window with an OpenGL 3.3 core context, the renderer, the UI
// drawing, input devices, SDL audio and the desktop services, around the engine's frame loop.
#include "platform/core/world.hpp"
#include "platform/frontend/input_devices.hpp"
#include "platform/frontend/scene_renderer.hpp"
#include "platform/frontend/ui_renderer.hpp"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ape {

struct FrontEndConfig {
    int width = 1280;
    int height = 720;
    bool fullScreen = false;
    bool vsync = true;
    bool audio = true;
    std::string title = "apebreak";
    float maxFrameTime = 0.1f; // a stall longer than this is not simulated in one step
};

class FrontEnd {
  public:
    explicit FrontEnd(World& world) : world_(world), input_(world) {}
    ~FrontEnd();
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    // Opens the window and everything in it; false with *error set (no display, no GL 3.3).
    bool open(const FrontEndConfig& config, std::string* error);
    void close();
    bool isOpen() const { return window_ != nullptr; }

    // Reads the window's events into the input model; false once the window was closed.
    bool pollEvents();
    // Seconds since the previous call, clamped to the config's maximum (1/60 s the first time).
    float nextFrameTime();
    // One frame of the game: events, the world's frame of dt, drawing, presenting.
    bool step(float dt);
    // Draws the world as it is into the back buffer (no present).
    void draw();
    void present();
    // Writes a PNG of what draw() left in the back buffer; false with *error set.
    bool saveScreenshot(const std::string& file, std::string* error);
    // Draws the current state again and saves it (the automation runner's screenshot).
    bool screenshotNow(const std::string& file, std::string* error);

    // The plain pixels of the back buffer, top row first, RGB.
    std::vector<unsigned char> readPixels(int* width, int* height);

    World& world() { return world_; }
    SDL_Window* window() const { return window_; }
    SceneRenderer& scene() { return scene_; }
    UiRenderer& ui() { return ui_; }
    InputDevices& input() { return input_; }
    const FrameTimes& frameTimes() const { return times_; }
    bool quitRequested() const { return quit_ || world_.quitRequested(); }

    void setFullScreen(bool on);
    void setCursorLocked(bool on);
    void setWindowSize(int width, int height);

  private:
    void syncScreen();
    World& world_;
    FrontEndConfig config_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
    SceneRenderer scene_;
    UiRenderer ui_;
    InputDevices input_;
    FrameTimes times_;
    Uint64 lastTick_ = 0;
    bool quit_ = false;
    bool windowFullScreen_ = false;
    bool sdlStarted_ = false;
    bool audioInstalled_ = false;
};

// What a windowed run is asked to do; the app fills it from its command line.
struct WindowedRun {
    bool fullScreen = false;
    bool vsync = true;
    std::string script;                  // an automation script to play with the window open
    std::optional<std::uint64_t> frames; // stop after this many frames (none: until closed)
    std::string screenshot;              // a PNG of the last frame (60 frames when no count is given)
};

// The windowed game: runs until the window closes or the game quits, or for `frames` frames;
// writes the screenshot of the last one; plays the script with the window open. Returns the
// process exit code; 4 when no window could be opened (no display).
int runWindowed(World& world, const WindowedRun& run);

} // namespace ape
