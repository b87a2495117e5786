/*
 * Carries out what game code asks of the desktop by changing the world's state and passing the
 * request to a back end when one is installed. A URL must first pass allowedUrl, is then recorded,
 * and only after that goes to the back end. openWithDesktopHandler is the launching half that a
 * back end can use: it looks up the program, then starts it through two forks and waits only for
 * the short-lived first child.
 */
#include "platform/desktop/desktop.hpp"

#include "platform/log/log.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace ape {

namespace {
// The handler's full path on PATH, empty when there is none.
std::string findOnPath(const std::string& program) {
    // A name with a slash is taken as a path and checked directly, as a shell would do, so PATH is
    // not searched.
    if (program.find('/') != std::string::npos)
        return access(program.c_str(), X_OK) == 0 ? program : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // The <= lets the last entry through, which no colon ends. For "/a:/b" (size 5) end is 2, then
    // 5; start then becomes 6 and the loop stops.
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (!dir.empty()) {
            std::string full = dir + "/" + program;
            if (access(full.c_str(), X_OK) == 0) return full;
        }
        start = end + 1;
    }
    return {};
}
} // namespace

bool openWithDesktopHandler(const std::string& url, std::string* error, const std::string& handler) {
    std::string exe = findOnPath(handler);
    if (exe.empty()) {
        *error = handler + " was not found";
        return false;
    }
    // Built before the fork, so the children need no allocation. The pointers lead into exe and
    // url, which both outlive the exec call.
    const char* argv[] = {exe.c_str(), url.c_str(), nullptr};
    // Two forks: the handler is adopted by init, so nothing is left to reap and the game never waits
    // for a browser. Only exec and _exit run in the children.
    pid_t child = fork();
    if (child < 0) {
        *error = "fork failed";
        return false;
    }
    if (child == 0) {
        pid_t grandchild = fork();
        if (grandchild == 0) {
            execv(argv[0], const_cast<char* const*>(argv));
            // Reached only when execv fails. _exit skips the exit handlers and stdio buffers
            // copied from the game, which exit would run and flush a second time.
            _exit(127);
        }
        // The exit code carries the result of the second fork back to the game: 1 when it failed,
        // 0 otherwise.
        _exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    // A signal can interrupt the wait, so EINTR tries again; other errors give up.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            *error = "waitpid failed";
            return false;
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *error = "could not start " + handler;
        return false;
    }
    return true;
}

bool Desktop::allowedUrl(std::string_view url) {
    // Control characters and spaces never belong in a URL handed to another program.
    if (std::any_of(url.begin(), url.end(),
                    [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; }))
        return false;
    // The first colon ends the scheme, so later ones, as in a port number, do not matter.
    auto colon = url.find(':');
    if (colon == std::string_view::npos) return false;
    std::string scheme(url.substr(0, colon));
    for (auto& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A bare scheme is refused: "mailto:" has its colon at 6 and size 7.
    if (url.size() == colon + 1) return false;
    return scheme == "market" || scheme == "mailto" || scheme == "https";
}

bool Desktop::openURL(std::string_view url) {
    if (!allowedUrl(url)) {
        log("Open URL refused: \"", url, "\" (only market:, mailto: and https: links open)");
        return false;
    }
    // Recorded before the back end is tried, so a URL whose handler fails to start is still in
    // opened().
    opened_.emplace_back(url);
    if (!backend_) {
        log("Open URL: ", url);
        return true;
    }
    if (!backend_->openUrl(std::string(url))) {
        log("Open URL: could not start the desktop's handler for ", url);
        return false;
    }
    log("Open URL: ", url);
    return true;
}

void Desktop::quit() {
    log("Quit");
    if (world_) world_->quit();
}

void Desktop::lockCursor(bool locked) {
    // Kept even without a back end, because the frame loop copies it into the input after each
    // world frame.
    cursorLocked_ = locked;
    if (backend_) backend_->setCursorLocked(locked);
}

bool Desktop::fullScreen() const {
    return world_ && world_->screen().fullscreen;
}

void Desktop::setFullScreen(bool on) {
    if (world_) world_->screen().fullscreen = on;
    if (backend_) backend_->setFullScreen(on);
}

void Desktop::toggleFullScreen() {
    setFullScreen(!fullScreen());
}

void Desktop::setResolution(int width, int height, bool full) {
    if (width <= 0 || height <= 0) {
        log("Set resolution refused: ", width, " x ", height);
        return;
    }
    if (world_) {
        // A window changes size when the front end says so; headless runs take the size at once.
        if (!backend_) {
            world_->screen().width = width;
            world_->screen().height = height;
        }
        world_->screen().fullscreen = full;
    }
    // Comes after the world's flag is set, so a back end that reads the window's real state back
    // has the last word.
    if (backend_) backend_->setResolution(width, height, full);
}

void Desktop::setLandscapeLeft() {
    if (saidLandscape_) return;
    saidLandscape_ = true;
    log("Screen orientation landscape-left: nothing to turn on desktop");
}

} // namespace ape
