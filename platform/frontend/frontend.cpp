/*
 * Runs the game in an SDL window with an OpenGL 3.3 core context. A frame polls events, updates
 * the input, runs the world, copies the cursor lock, draws and presents; in that order the game
 * sees the newest input and pixels can be read before the swap. The world's Screen is shared
 * state: syncScreen writes the window's real size and mode into it, while pollEvents turns a
 * full-screen flag changed by the game into a window change. runWindowed drives the loop itself or
 * lends the front end to the script runner through hooks.
 */
#include "platform/frontend/frontend.hpp"

#include "platform/audio/audio.hpp"
#include "platform/desktop/desktop.hpp"
#include "platform/frontend/sdl_audio.hpp"
#include "platform/log/log.hpp"
#include "platform/runner/runner.hpp"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
#include <link.h>
#include <map>
#include <string_view>

namespace ape {

namespace {

// Mesa unloads its driver when the display closes. Keeping the loaded driver (and its GLX half)
// in memory until exit spares reloading it for the next window and keeps what it allocated
// attributable to it in a sanitizer build.
void pinGlDriver() {
    // Needs a context to have been made, since only then is the driver among the loaded libraries.
    // RTLD_NOLOAD opens just what is already in memory and RTLD_NODELETE marks it to stay, so the
    // returned handle is not needed. Returning 0 carries the walk on to the next library.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("_dri.so") != std::string_view::npos ||
                name.find("libGLX_mesa") != std::string_view::npos ||
                name.find("libgallium") != std::string_view::npos)
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

// Forwards the desktop services' requests to the window. It holds a plain reference to the front
// end and must not be used after it; FrontEnd::close() takes it out of Desktop.
class SdlDesktop : public DesktopBackend {
  public:
    explicit SdlDesktop(FrontEnd& fe) : fe_(fe) {}
    bool openUrl(const std::string& url) override {
        std::string error;
        if (openWithDesktopHandler(url, &error)) return true;
        log("Open URL: ", error);
        return false;
    }
    void setCursorLocked(bool locked) override { fe_.setCursorLocked(locked); }
    void setFullScreen(bool on) override { fe_.setFullScreen(on); }
    void setResolution(int width, int height, bool fullScreen) override {
        // The mode is switched first so that the size is applied to an ordinary window. When going
        // full screen the requested size is ignored, because the window takes the screen's own.
        fe_.setFullScreen(fullScreen);
        if (!fullScreen) fe_.setWindowSize(width, height);
    }

  private:
    FrontEnd& fe_;
};

} // namespace

FrontEnd::~FrontEnd() {
    close();
}

// Failures after SDL has started go through close(), which takes down what has been made so far,
// and return false with *error set. A missing sound device is not a failure: the game then plays
// silently.
bool FrontEnd::open(const FrontEndConfig& config, std::string* error) {
    config_ = config;
    // Touches reach the game as fingers; the emulated mouse would press everything twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        *error = std::string("SDL could not start the video: ") + SDL_GetError();
        return false;
    }
    sdlStarted_ = true;
    // With no display SDL falls back to drawing off screen; a player would see nothing, so that
    // counts as no display unless asked for by name (SDL_VIDEODRIVER=offscreen).
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") && !(asked && driver == asked)) {
        *error = "no display to open a window on (SDL found only its \"" + driver + "\" video driver)";
        close();
        return false;
    }
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    int width = config.width, height = config.height;
    if (config.fullScreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // Made at the screen's size: without a window manager nothing would resize it later.
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) width = mode.w, height = mode.h;
    }
    window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, flags);
    if (!window_) {
        *error = std::string("no window: ") + SDL_GetError();
        close();
        return false;
    }
    gl_ = SDL_GL_CreateContext(window_);
    if (!gl_) {
        *error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        close();
        return false;
    }
    SDL_GL_MakeCurrent(window_, gl_);
    pinGlDriver();
    // The version is ten times the major number plus the minor: 3.3 is 33, and 31 is printed as
    // "3.1". The query needs the context to be current.
    if (epoxy_gl_version() < 33) {
        *error = "OpenGL 3.3 is needed, the driver offers " + std::to_string(epoxy_gl_version() / 10) + "." +
                 std::to_string(epoxy_gl_version() % 10);
        close();
        return false;
    }
    // The swap interval applies to the current context. A refusal is logged only when vsync was
    // asked for.
    if (SDL_GL_SetSwapInterval(config.vsync ? 1 : 0) != 0 && config.vsync)
        log("Front end: the display does not offer vsync; frames are not synchronised");
    if (!scene_.init(error) || !ui_.init(window_, gl_, error)) {
        close();
        return false;
    }
    log("Front end: ", reinterpret_cast<const char*>(glGetString(GL_RENDERER)), ", OpenGL ",
        reinterpret_cast<const char*>(glGetString(GL_VERSION)));

    if (config.audio) {
        std::string audioError;
        AudioSystem& audio = AudioSystem::of(world_);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            auto backend = std::make_unique<SdlAudioBackend>(audio.sounds());
            if (backend->open(&audioError)) {
                // What already plays (music started with the first scene) carries over, from the start.
                if (SilentAudioBackend* silent = audio.silent()) {
                    // Later records overwrite earlier ones with the same id, leaving the newest
                    // play of each. Those no longer playing are skipped, and the rest are started
                    // before the new back end replaces the silent one.
                    std::map<int, const SilentAudioBackend::Play*> latest;
                    for (auto& p : silent->record())
                        latest[p.id] = &p;
                    for (auto& [id, p] : latest)
                        if (silent->isPlaying(id)) backend->play(id, p->clip, silent->volumeOf(id), p->loop);
                }
                audio.setBackend(std::move(backend));
                // Set only once the sound device is in use, so close() puts the silent back end
                // back only when it was replaced.
                audioInstalled_ = true;
            }
        } else {
            audioError = SDL_GetError();
        }
        if (!audioInstalled_) log("Front end: no sound device (", audioError, "); playing silently");
    }
    Desktop::of(world_).setBackend(std::make_unique<SdlDesktop>(*this));
    syncScreen();
    // The clock starts after all the set-up, so loading time does not count towards the first
    // frame.
    lastTick_ = SDL_GetPerformanceCounter();
    return true;
}

void FrontEnd::close() {
    if (audioInstalled_) {
        AudioSystem& audio = AudioSystem::of(world_);
        // The world can outlive the window, so it gets a silent back end again. This comes before
        // SDL_Quit, which shuts down SDL's audio as well.
        audio.setBackend(std::make_unique<SilentAudioBackend>(&audio.sounds()));
        audioInstalled_ = false;
    }
    // Uses system() rather than of(), which would create a Desktop just to clear it when open()
    // failed early.
    if (Desktop* d = world_.system<Desktop>(); d && d->backend()) d->setBackend(nullptr);
    // The renderers are shut down while their context still exists; the context goes before its
    // window, and SDL itself last.
    if (gl_) {
        ui_.shutdown();
        scene_.shutdown();
        SDL_GL_DeleteContext(gl_);
        gl_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (sdlStarted_) {
        SDL_Quit();
        sdlStarted_ = false;
    }
}

void FrontEnd::syncScreen() {
    if (!window_) return;
    int w = 0, h = 0;
    // This is the size in pixels, which on a high-DPI display can exceed the window's: 1280 x 720
    // at scale 2 gives 2560 x 1440.
    SDL_GL_GetDrawableSize(window_, &w, &h);
    Screen& s = world_.screen();
    // An empty drawable leaves the last usable size in place.
    if (w > 0 && h > 0) {
        s.width = w;
        s.height = h;
    }
    windowFullScreen_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    s.fullscreen = windowFullScreen_;
}

// windowFullScreen_ holds what syncScreen last read from the window, so a difference means the
// world's flag was written since. The check must precede the syncScreen call below, which would
// overwrite the request.
bool FrontEnd::pollEvents() {
    // Game code may flip the screen's full-screen flag itself; the window follows.
    if (window_ && world_.screen().fullscreen != windowFullScreen_) setFullScreen(world_.screen().fullscreen);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        ui_.processEvent(e);
        input_.handle(e);
        if (e.type == SDL_QUIT) quit_ = true;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
    }
    if (input_.consumeDebugToggle()) ui_.showDebug = !ui_.showDebug;
    // Runs after the events, so a resize is in the world's Screen before the next world frame.
    syncScreen();
    return !quit_;
}

float FrontEnd::nextFrameTime() {
    Uint64 now = SDL_GetPerformanceCounter();
    double dt =
        lastTick_ ? static_cast<double>(now - lastTick_) / static_cast<double>(SDL_GetPerformanceFrequency())
                  : 1.0 / 60.0;
    lastTick_ = now;
    // The measured time goes into the statistics before the limits below, so a long stall shows
    // there at full length.
    times_.add(static_cast<float>(dt));
    if (dt <= 0) dt = 1.0 / 1000.0;
    // A stall longer than maxFrameTime reaches the game as maxFrameTime: with a limit of 0.1, a
    // two-second pause advances it by 0.1 seconds.
    return static_cast<float>(std::min(dt, static_cast<double>(config_.maxFrameTime)));
}

void FrontEnd::draw() {
    if (!window_) return;
    // The world frame may have changed the window since the events were polled, so the size is
    // read again before rendering.
    syncScreen();
    scene_.render(world_, world_.screen().width, world_.screen().height);
    ui_.draw(world_, scene_, input_.overlay(), times_);
}

void FrontEnd::present() {
    if (window_) SDL_GL_SwapWindow(window_);
}

// Runs one whole frame with the caller's dt instead of the clock, which lets a script choose its
// own frame length.
bool FrontEnd::step(float dt) {
    pollEvents();
    input_.update();
    world_.frame(dt);
    input_.cursorLocked = Desktop::of(world_).cursorLocked();
    draw();
    present();
    return !quitRequested();
}

std::vector<unsigned char> FrontEnd::readPixels(int* width, int* height) {
    int w = world_.screen().width, h = world_.screen().height;
    std::vector<unsigned char> rows(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    // The back buffer holds the drawn frame only until the swap; after that its contents are
    // undefined, so this must run between draw() and present().
    glReadBuffer(GL_BACK);
    // GL pads rows to 4 bytes by default. A width of 5 needs 15 bytes a row but would be written
    // as 16, running past the end of the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    // GL's rows run bottom-up.
    std::vector<unsigned char> out(rows.size());
    std::size_t stride = static_cast<std::size_t>(w) * 3;
    // Row y is taken from GL row h - 1 - y: with a height of 3, output row 0 comes from row 2.
    for (int y = 0; y < h; ++y)
        std::copy_n(rows.data() + static_cast<std::size_t>(h - 1 - y) * stride, stride,
                    out.data() + static_cast<std::size_t>(y) * stride);
    *width = w;
    *height = h;
    return out;
}

bool FrontEnd::saveScreenshot(const std::string& file, std::string* error) {
    if (!window_) {
        *error = "no window";
        return false;
    }
    int w = 0, h = 0;
    auto pixels = readPixels(&w, &h);
    if (!stbi_write_png(file.c_str(), w, h, 3, pixels.data(), w * 3)) {
        *error = "cannot write " + file;
        return false;
    }
    log("Screenshot: ", file, " (", w, " x ", h, ")");
    return true;
}

bool FrontEnd::screenshotNow(const std::string& file, std::string* error) {
    // Draws afresh because an earlier present() may have left the back buffer undefined. Nothing
    // is presented, so the player's picture does not change.
    draw();
    return saveScreenshot(file, error);
}

void FrontEnd::setFullScreen(bool on) {
    if (!window_) return;
    // The window takes the screen's size itself: without a window manager nothing else resizes it.
    SDL_DisplayMode mode;
    // Asks for the mode of the display the window is on, which need not be the first one.
    if (on && SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0)
        SDL_SetWindowSize(window_, mode.w, mode.h);
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    syncScreen();
}

void FrontEnd::setCursorLocked(bool on) {
    input_.cursorLocked = on;
    // Relative mode hides the cursor and reports movement even when it would have hit the screen's
    // edge.
    SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
}

void FrontEnd::setWindowSize(int width, int height) {
    if (!window_ || width <= 0 || height <= 0) return;
    SDL_SetWindowSize(window_, width, height);
    syncScreen();
}

// ---- The windowed game

int runWindowed(World& world, const WindowedRun& opts) {
    // Returns 4 when the window cannot be opened, the runner's code for a script, and otherwise 0,
    // or 1 when a requested screenshot was not made.
    FrontEndConfig cfg;
    cfg.fullScreen = opts.fullScreen;
    cfg.vsync = opts.vsync;
    FrontEnd fe(world);
    std::string error;
    if (!fe.open(cfg, &error)) {
        log("apebreak: cannot open the game window: ", error);
        return 4;
    }
    // The runner renders and takes screenshots through the window while it is open.
    auto& hooks = ScriptRunner::defaults();
    hooks.frame = [&fe](World&, float dt) { fe.step(dt); };
    hooks.screenshot = [&fe](World&, const std::string& file, std::string* e) {
        return fe.screenshotNow(file, e);
    };
    // The hooks live in shared defaults and capture fe by reference. Declared after fe, this guard
    // is destroyed before it, so the hooks are cleared on return while fe still exists.
    struct Unhook {
        ScriptRunner::Hooks& h;
        ~Unhook() {
            h.frame = nullptr;
            h.screenshot = nullptr;
        }
    } unhook{hooks};

    int code = 0;
    if (!opts.script.empty()) {
        ScriptRunner runner(world);
        code = runner.runFile(opts.script);
    } else {
        // 0 means no limit. An explicit frame count wins; a screenshot without one is taken at
        // frame 60.
        std::uint64_t limit = opts.frames.value_or(opts.screenshot.empty() ? 0 : 60);
        std::uint64_t n = 0;
        // Spells out the frame rather than calling step(), because the screenshot has to be taken
        // between draw() and present().
        while (!fe.quitRequested()) {
            float dt = fe.nextFrameTime();
            fe.pollEvents();
            fe.input().update();
            world.frame(dt);
            fe.input().cursorLocked = Desktop::of(world).cursorLocked();
            fe.draw();
            ++n;
            bool last = limit > 0 && n >= limit;
            if (last && !opts.screenshot.empty() && !fe.saveScreenshot(opts.screenshot, &error)) {
                log("apebreak: ", error);
                code = 1;
            }
            fe.present();
            if (last) break;
        }
        // Closing the window at frame 20 of 60 ends the loop before the screenshot is due, which
        // counts as an error.
        if (limit > 0 && n < limit && !opts.screenshot.empty()) {
            log("apebreak: the game ended after ", n, " frames, before frame ", limit, "; no screenshot");
            code = 1;
        }
        log("apebreak: window closed after ", n, " frames");
    }
    return code;
}

} // namespace ape
