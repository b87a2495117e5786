#pragma once
// The engine's desktop services as game code sees them: opening a URL with the desktop's own
// handler, quitting, cursor lock, the screen's resolution and full-screen switch, and the landscape
// orientation call. Headless: without a front end the calls are recorded and logged; the windowed
// front end installs a back end that does them.
#include "platform/core/world.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ape {

class DesktopBackend {
  public:
    virtual ~DesktopBackend() = default;
    // Hands a checked URL to the desktop's handler; false when that could not be started.
    virtual bool openUrl(const std::string& url) = 0;
    virtual void setCursorLocked(bool locked) = 0;
    virtual void setFullScreen(bool on) = 0;
    virtual void setResolution(int width, int height, bool fullScreen) = 0;
};

// Starts the desktop's URL handler (xdg-open) on a URL, detached, without a shell: the URL is one
// argument, never parsed. False with *error set when the handler is missing or could not start.
bool openWithDesktopHandler(const std::string& url, std::string* error,
                            const std::string& handler = "xdg-open");

class Desktop : public System {
  public:
    static Desktop& of(World& w) {
        Desktop& d = w.systemOrAdd<Desktop>();
        d.world_ = &w;
        return d;
    }

    // Only the schemes the game uses: "market:", "mailto:" and "https:". Any other URL is refused
    // with a log line and false.
    bool openURL(std::string_view url);
    static bool allowedUrl(std::string_view url);

    void quit();
    void lockCursor(bool locked);
    bool cursorLocked() const { return cursorLocked_; }
    void setFullScreen(bool on);
    void toggleFullScreen();
    bool fullScreen() const;
    void setResolution(int width, int height, bool fullScreen);
    // Landscape-left: a phone turns its screen; a desktop window is already landscape.
    void setLandscapeLeft();

    void setBackend(std::unique_ptr<DesktopBackend> b) { backend_ = std::move(b); }
    DesktopBackend* backend() const { return backend_.get(); }
    // The URLs accepted so far (what a headless run would have opened).
    const std::vector<std::string>& opened() const { return opened_; }

  private:
    World* world_ = nullptr;
    std::unique_ptr<DesktopBackend> backend_;
    std::vector<std::string> opened_;
    bool cursorLocked_ = false;
    bool saidLandscape_ = false;
};

} // namespace ape
