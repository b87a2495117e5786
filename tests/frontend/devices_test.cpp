// Input devices and the SDL mixing back end, fed with synthetic SDL events and generated WAV files;
// no display or sound card needed.
#include "platform/audio/audio.hpp"
#include "platform/frontend/input_devices.hpp"
#include "platform/frontend/sdl_audio.hpp"
#include "platform/log/log.hpp"
#include "platform/touch/touch.hpp"
#include "platform/ui/ui.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

using namespace ape;
namespace fs = std::filesystem;

namespace {

// Builds a key event from a zeroed structure, so the members not set here are 0.
SDL_Event key(SDL_Keycode k, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}
// Gives the new position and the relative movement separately, as SDL does. SDL_TOUCH_MOUSEID
// marks a motion that SDL made up from a finger.
SDL_Event motion(int x, int y, int dx, int dy, bool fromTouch = false) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = fromTouch ? SDL_TOUCH_MOUSEID : 0;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return e;
}
// The source stays 0, an ordinary mouse; a test that wants an emulated press sets it afterwards.
SDL_Event button(Uint8 b, bool down, int x = 10, int y = 10) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = b;
    e.button.x = x;
    e.button.y = y;
    return e;
}
// Finger positions in screen pixels of the default 1280 x 720 screen.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    // SDL reports fingers as fractions of the window, so pixels are divided by the screen size: x
    // 640 becomes 0.5.
    e.tfinger.x = x / 1280.0f;
    e.tfinger.y = y / 720.0f;
    return e;
}

// Feeds events to the devices and reads the result from the world's input. The world is declared
// first because the two members after it are built from it.
class Devices : public ::testing::Test {
  protected:
    World world;
    InputDevices dev{world};
    Input& in = world.input();
    // The devices are updated first, so that events handled since the last frame are visible in
    // this one.
    void frame() {
        dev.update();
        world.frame();
    }
};

} // namespace

TEST(KeyNames, SdlKeysGetTheGamesNames) {
    // Letters are named in capitals, and the back key of a phone shares the name "Escape".
    const std::pair<SDL_Keycode, const char*> cases[] = {
        {SDLK_a, "A"},           {SDLK_l, "L"},
        {SDLK_ESCAPE, "Escape"}, {SDLK_F5, "F5"},
        {SDLK_SPACE, "Space"},   {SDLK_LSHIFT, "Left Shift"},
        {SDLK_UP, "Up"},         {SDLK_RETURN, "Return"},
        {SDLK_1, "1"},           {SDLK_AC_BACK, "Escape"},
    };
    for (auto& [k, name] : cases)
        EXPECT_EQ(keyName(k), name);
}

TEST_F(Devices, KeysDriveTheAxesButtonsAndNames) {
    dev.handle(key(SDLK_w, true));
    frame();
    EXPECT_EQ(in.getAxis("Vertical"), 1);
    EXPECT_TRUE(in.getKeyDown("W"));
    // W is still held here, so the two directions cancel to 0; releasing W afterwards leaves -1.
    dev.handle(key(SDLK_s, true));
    frame();
    EXPECT_EQ(in.getAxis("Vertical"), 0);
    dev.handle(key(SDLK_w, false));
    frame();
    EXPECT_EQ(in.getAxis("Vertical"), -1);
    dev.handle(key(SDLK_s, false));
    dev.handle(key(SDLK_RIGHT, true));
    frame();
    EXPECT_EQ(in.getAxis("Vertical"), 0);
    EXPECT_EQ(in.getAxis("Horizontal"), 1);
    // The right arrow is still down, so A cancels it: arrows and letters drive the same axis.
    dev.handle(key(SDLK_a, true));
    frame();
    EXPECT_EQ(in.getAxis("Horizontal"), 0);

    dev.handle(key(SDLK_SPACE, true));
    dev.handle(key(SDLK_LSHIFT, true));
    frame();
    EXPECT_TRUE(in.getButtonDown("Jump"));
    EXPECT_TRUE(in.getButton("Sprint"));
    dev.handle(key(SDLK_SPACE, true, true)); // auto-repeat is not a new press
    frame();
    EXPECT_FALSE(in.getButtonDown("Jump"));
    EXPECT_TRUE(in.getButton("Jump"));
    dev.handle(key(SDLK_SPACE, false));
    frame();
    EXPECT_TRUE(in.getButtonUp("Jump"));

    dev.handle(key(SDLK_m, true));
    dev.handle(key(SDLK_F5, true));
    dev.handle(key(SDLK_ESCAPE, true));
    frame();
    // Key names are looked up without regard to case, as the next line shows.
    EXPECT_TRUE(in.getKeyDown("M"));
    EXPECT_TRUE(in.getKeyDown("m"));
    EXPECT_TRUE(in.getKeyDown("F5"));
    EXPECT_TRUE(in.getKeyDown("Escape"));
    EXPECT_FALSE(dev.consumeDebugToggle());
    // The toggle is set while the event is handled, with no frame needed, and reading it clears
    // it. The second read is therefore false.
    dev.handle(key(SDLK_F3, true));
    EXPECT_TRUE(dev.consumeDebugToggle());
    EXPECT_FALSE(dev.consumeDebugToggle());
}

// No release events are sent for the held keys and button, so the focus event alone has to let go
// of them. Otherwise they would stay held after a switch to another window.
TEST_F(Devices, FocusLostLetsGoOfEverything) {
    dev.handle(key(SDLK_d, true));
    dev.handle(key(SDLK_LSHIFT, true));
    dev.handle(button(SDL_BUTTON_LEFT, true));
    frame();
    ASSERT_EQ(in.getAxis("Horizontal"), 1);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    dev.handle(e);
    frame();
    EXPECT_EQ(in.getAxis("Horizontal"), 0);
    EXPECT_FALSE(in.getKey("D"));
    EXPECT_FALSE(in.getButton("Sprint"));
    EXPECT_FALSE(in.getMouseButton(0));
}

TEST_F(Devices, MouseButtonsPositionAndLook) {
    dev.handle(motion(300, 200, 15, -4));
    frame();
    EXPECT_EQ(in.mousePosition(), Vec2(300, 200));
    EXPECT_EQ(in.getAxis("Mouse X"), 0); // moving to click something is not looking
    // Holding the right button turns motion into looking.
    dev.handle(button(SDL_BUTTON_RIGHT, true, 300, 200));
    dev.handle(motion(310, 196, 10, -4));
    frame();
    EXPECT_TRUE(in.getMouseButtonDown(1));
    // Ten pixels make 1.0 on the axis. SDL's y grows downwards, so the sign is turned round: -4
    // pixels become 0.4.
    EXPECT_NEAR(in.getAxis("Mouse X"), 1.0f, 1e-5f);
    EXPECT_NEAR(in.getAxis("Mouse Y"), 0.4f, 1e-5f); // up is positive
    frame();
    EXPECT_EQ(in.getAxis("Mouse X"), 0); // deltas last one frame
    dev.handle(button(SDL_BUTTON_RIGHT, false));
    // With the cursor locked, motion counts as looking without a button: -20 pixels give -2.
    dev.cursorLocked = true;
    dev.handle(motion(0, 0, -20, 0));
    frame();
    EXPECT_NEAR(in.getAxis("Mouse X"), -2.0f, 1e-5f);
    // Touches arrive as fingers; SDL's emulated mouse is not a second press.
    dev.handle(button(SDL_BUTTON_LEFT, true));
    frame();
    EXPECT_TRUE(in.getMouseButtonDown(0));
    SDL_Event emulated = button(SDL_BUTTON_LEFT, false);
    // Marks the release as coming from a finger, so it must not end the real press made above.
    emulated.button.which = SDL_TOUCH_MOUSEID;
    dev.handle(emulated);
    // The cursor is still locked, so a real motion of 30 pixels would have moved the axis; the
    // emulated one leaves it at 0.
    dev.handle(motion(5, 5, 30, 0, true));
    frame();
    EXPECT_TRUE(in.getMouseButton(0));
    EXPECT_NEAR(in.getAxis("Mouse X"), 0, 1e-5f);
}

// Follows one finger through its phases, with one phase reported per frame.
TEST_F(Devices, TouchesReportEveryPhaseEvenForAQuickTap) {
    dev.handle(finger(SDL_FINGERDOWN, 7, 700, 300));
    frame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touches()[0].phase, Touch::Phase::Began);
    dev.handle(finger(SDL_FINGERMOTION, 7, 720, 300));
    frame();
    EXPECT_EQ(in.touches()[0].phase, Touch::Phase::Moved);
    // The movement is in pixels: 720 - 700 = 20.
    EXPECT_EQ(in.touches()[0].delta, Vec2(20, 0));
    frame();
    EXPECT_EQ(in.touches()[0].phase, Touch::Phase::Stationary);
    dev.handle(finger(SDL_FINGERUP, 7, 720, 300));
    frame();
    EXPECT_EQ(in.touches()[0].phase, Touch::Phase::Ended);
    // An ended touch is reported for one frame and is gone in the next.
    frame();
    EXPECT_EQ(in.touchCount(), 0);
    // Down and up between two frames: it begins in one frame and ends in the next.
    dev.handle(finger(SDL_FINGERDOWN, 8, 700, 300));
    // The release must not overwrite the press in the same frame, or code that waits for Began
    // would miss the tap.
    dev.handle(finger(SDL_FINGERUP, 8, 700, 300));
    frame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touches()[0].phase, Touch::Phase::Began);
    frame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touches()[0].phase, Touch::Phase::Ended);
}

TEST_F(Devices, LeftFingerDrivesTheStickRightFingerLooks) {
    // No joystick in the scene: the stick feeds the axes.
    dev.handle(finger(SDL_FINGERDOWN, 1, 160, 560));
    // From 560 to 470 is 90 pixels, which puts the stick at 1.
    dev.handle(finger(SDL_FINGERMOTION, 1, 160, 470)); // straight up, a full radius
    frame();
    EXPECT_NEAR(in.getAxis("Vertical"), 1, 1e-4f);
    EXPECT_NEAR(in.getAxis("Horizontal"), 0, 1e-4f);
    EXPECT_TRUE(dev.overlay().visible);
    // Lands on the right side of the screen, so it looks instead of steering. The frame that
    // follows lets it begin before it moves.
    dev.handle(finger(SDL_FINGERDOWN, 2, 900, 300));
    frame();
    dev.handle(finger(SDL_FINGERMOTION, 2, 950, 280));
    frame();
    // Finger looking uses the same step as the mouse: 50 pixels give 5, and 20 pixels upwards give
    // 2.
    EXPECT_NEAR(in.getAxis("Mouse X"), 5, 1e-4f);
    EXPECT_NEAR(in.getAxis("Mouse Y"), 2, 1e-4f);
    dev.handle(finger(SDL_FINGERUP, 1, 160, 470));
    // The first frame reports the end of the touch and the second runs without it; the stick is
    // checked after both.
    frame();
    frame();
    EXPECT_EQ(in.getAxis("Vertical"), 0);

    // With a joystick, the stick goes to it instead, clamped to its rim.
    auto& js = world.createObject("Joystick").add<VirtualJoystick>();
    dev.handle(finger(SDL_FINGERDOWN, 3, 160, 560));
    // A drag of 240 pixels is far beyond the 90 pixel radius, so the stick must stop at 1. The
    // axis stays 0 because the joystick takes the movement.
    dev.handle(finger(SDL_FINGERMOTION, 3, 400, 560));
    frame();
    EXPECT_NEAR(js.stick().x, 1, 1e-4f);
    EXPECT_NEAR(js.stick().y, 0, 1e-4f);
    EXPECT_EQ(in.getAxis("Horizontal"), 0);
}

TEST_F(Devices, OnScreenJumpAndSprintWithoutTouchControls) {
    dev.handle(finger(SDL_FINGERDOWN, 1, 0, 0)); // show the overlay
    frame();
    ASSERT_EQ(dev.overlay().buttons.size(), 2u);
    // A copy, because later frames may rebuild the overlay while the centre is still needed for
    // the release.
    const TouchButtonView jump = dev.overlay().buttons[0];
    EXPECT_EQ(jump.label, "Jump");
    dev.handle(finger(SDL_FINGERDOWN, 2, jump.centre.x, jump.centre.y));
    frame();
    EXPECT_TRUE(in.getButtonDown("Jump"));
    EXPECT_TRUE(dev.overlay().buttons[0].held);
    frame();
    EXPECT_TRUE(in.getButton("Jump"));
    // This finger belongs to the button, so it does not turn the view as well.
    EXPECT_EQ(in.getAxis("Mouse X"), 0);
    dev.handle(finger(SDL_FINGERUP, 2, jump.centre.x, jump.centre.y));
    // Two frames again: one in which the touch ends, and one without it.
    frame();
    frame();
    EXPECT_FALSE(in.getButton("Jump"));
    // A key press hides the touch overlay again.
    dev.handle(key(SDLK_w, true));
    frame();
    EXPECT_FALSE(dev.overlay().visible);
}

TEST_F(Devices, AFingerOnTheUiIsNotTheStick) {
    auto& canvas = world.createObject("Canvas");
    canvas.add<Canvas>();
    auto& b = world.createObject("Pause", &canvas);
    auto& rt = b.add<RectTransform>();
    // Anchors and pivot at zero place the rectangle from its corner: it covers x 100 to 220 and y
    // 500 to 620. The finger lands at its centre, (160,560), and then moves to y 480, outside it.
    rt.anchorMin = rt.anchorMax = Vec3(0, 0, 0);
    rt.pivot = Vec3(0, 0, 0);
    rt.anchoredPosition = Vec3(100, 500, 0);
    rt.sizeDelta = Vec3(120, 120, 0);
    b.add<Image>();
    auto& btn = b.add<Button>();
    dev.handle(finger(SDL_FINGERDOWN, 1, 160, 560));
    dev.handle(finger(SDL_FINGERMOTION, 1, 160, 480)); // off the button before the frame
    frame();
    // The landing point decides who owns the finger, so leaving the button does not turn the drag
    // into steering.
    EXPECT_EQ(in.getAxis("Vertical"), 0);
    EXPECT_TRUE(btn.pressed()); // pressed where the finger landed
}

// ---- Mixing

namespace {

// Writes two short clips into a temporary folder and loads them into a library. Members are built
// in the order declared, so the folder exists before dir refers to it, and it is still there while
// the library lives.
struct Sounds {
    ape::test::TempDir temp{"apebreak-sounds"};
    const fs::path& dir = temp.path();
    SoundLibrary lib;
    Sounds() {
        // Both files have to be written before load() reads the folder. The last number is the
        // peak, half of full scale for "tone" and full scale for "loud".
        wav("tone", 0.2, 0.5);
        wav("loud", 0.2, 1.0);
        lib.load(dir.string());
    }
    // A 441 Hz sine at this peak, 22050 Hz mono 16-bit.
    void wav(const std::string& name, double seconds, double peak) {
        // The number of samples: 0.2 s gives 4410. Each one takes two bytes, so the data is 2 * n
        // bytes long.
        int n = static_cast<int>(seconds * 22050);
        std::ofstream f(dir / (name + ".wav"), std::ios::binary);
        // Writes the bytes as they lie in memory. WAV is little-endian, so this relies on the
        // machine being so too.
        auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
        f.write("RIFF", 4);
        // The RIFF size counts what follows it: 36 bytes of headers and the data.
        u32(36 + 2 * n);
        f.write("WAVEfmt ", 8);
        u32(16);
        // Format 1 is plain PCM, and the next value is the single channel.
        u16(1);
        u16(1);
        u32(22050);
        // Bytes per second, 22050 samples of 2 bytes, followed by the bytes per frame and the bits
        // per sample. These must agree with each other if the rate or width changes.
        u32(44100);
        u16(2);
        u16(16);
        f.write("data", 4);
        u32(2 * n);
        // The peak must not exceed 1, so that the rounded sample fits 16 signed bits. The outer
        // cast keeps those bits for the unsigned writer.
        for (int i = 0; i < n; ++i)
            u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(
                std::lround(peak * 32767 * std::sin(2 * 3.14159265358979 * 441 * i / 22050.0)))));
    }
};

// The loudness of a stretch of the buffer. The bounds are indices of single samples, so a frame
// number has to be doubled for stereo, and from must be below to.
float rms(const std::vector<float>& v, std::size_t from, std::size_t to) {
    double s = 0;
    for (std::size_t i = from; i < to; ++i)
        s += static_cast<double>(v[i]) * v[i];
    return static_cast<float>(std::sqrt(s / static_cast<double>(to - from)));
}

} // namespace

TEST(SdlMixing, VoicesAddAtTheirVolumes) {
    Sounds s;
    SdlAudioBackend b(s.lib);
    // Two channels for each frame, left and right in turn.
    std::vector<float> out(2 * 2048);
    b.play(1, "tone", 0.5f, false);
    b.mix(out.data(), 2048);
    float one = rms(out, 0, out.size());
    // A sine has an RMS of its peak divided by the square root of 2. The clip peaks at 0.5 and
    // plays at volume 0.5, so about 0.177 is expected.
    EXPECT_NEAR(one, 0.5f * 0.5f / std::sqrt(2.0f), 0.01f);
    // These two are the left and right samples of frame 100.
    EXPECT_NEAR(out[200], out[201], 0.05f); // left and right carry the mono clip alike
    b.play(2, "tone", 0.5f, false);
    // The restart also brings voice 1 in step with voice 2, so their sum is twice as loud. Had it
    // gone on from frame 2048, it would be 48 frames into a period of 100, and the two would
    // nearly cancel.
    b.play(1, "tone", 0.5f, false); // a voice restarts, it does not double
    b.mix(out.data(), 2048);
    EXPECT_NEAR(rms(out, 0, out.size()), 2 * one, 0.02f);
    EXPECT_EQ(b.voiceCount(), 2);
    // One voice is muted and the other stopped, so both ways must give silence. The buffer still
    // holds the last sound, so mix() has to overwrite it and not add to it.
    b.setVolume(2, 0);
    b.stop(1);
    b.mix(out.data(), 2048);
    EXPECT_LT(rms(out, 0, out.size()), 1e-6f);
}

// Plays the same clip once and looped, and mixes past its end in a single call, so the wrap
// happens inside one buffer.
TEST(SdlMixing, OneShotsEndLoopsWrap) {
    Sounds s;
    SdlAudioBackend b(s.lib);
    b.play(1, "tone", 1, false);
    b.play(2, "tone", 1, true);
    std::vector<float> out(2 * 10000); // past the 0.2 s (8820 frames) clip
    b.mix(out.data(), 10000);
    b.update(0);
    EXPECT_FALSE(b.isPlaying(1));
    EXPECT_TRUE(b.isPlaying(2));
    // Frames 9000 to 10000 lie after the clip's end at 8820, so only the loop can be heard there.
    EXPECT_GT(rms(out, 2 * 9000, 2 * 10000), 0.3f); // the loop keeps sounding after the end
    b.stop(2);
    b.mix(out.data(), 100);
    EXPECT_LT(rms(out, 0, 200), 1e-6f);
}

// Eight voices in step would add up to a peak of 8. The result must stay within 1 and still come
// close to it, so turning everything down too far fails as well.
TEST(SdlMixing, ManyLoudVoicesSaturateSoftly) {
    Sounds s;
    SdlAudioBackend b(s.lib);
    for (int i = 0; i < 8; ++i)
        b.play(i + 1, "loud", 1, true);
    std::vector<float> out(2 * 4096);
    b.mix(out.data(), 4096);
    float peak = 0;
    for (float x : out)
        peak = std::max(peak, std::abs(x));
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.95f);
}

// Two voices ask for the same absent name: one line is logged, and the voice does not count as
// playing.
TEST(SdlMixing, AMissingClipIsReportedOnce) {
    Sounds s;
    SdlAudioBackend b(s.lib);
    LogCapture log;
    b.play(1, "nope", 1, false);
    b.play(2, "nope", 1, false);
    EXPECT_EQ(log.count("Sound \"nope\": no such clip"), 1u);
    EXPECT_FALSE(b.isPlaying(1));
}

TEST(SdlMixing, EveryClipOfTheGameLoadsWithItsIndexedLength) {
    SoundLibrary lib;
    lib.load(AudioSystem::defaultSoundsFolder());
    auto names = lib.names();
    // Stops here when the folder is missing or nearly empty; otherwise the loop below would pass
    // without checking anything.
    ASSERT_GE(names.size(), 40u);
    SdlAudioBackend b(lib);
    int id = 0;
    for (auto& n : names) {
        // A new id for each clip, because playing on a used one would restart that voice.
        b.play(++id, n, 1, false);
        EXPECT_TRUE(b.isPlaying(id)) << n;
        EXPECT_GT(lib.length(n), 0.02f) << n;
    }
    for (const char* wanted : {"click", "hit", "footstep", "bite", "swoosh", "success", "failure",
                               "engine_loop", "water_loop", "city_ambient", "menu_music"})
        EXPECT_TRUE(lib.has(wanted)) << wanted;
}

TEST(SdlMixing, TheDeviceCallbackPlaysThroughOnTheDummyDriver) {
    // Must come before SDL starts its audio, which is when the driver is chosen.
    setenv("SDL_AUDIODRIVER", "dummy", 1); // no sound card on a build machine
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    Sounds s;
    {
        // Lives in its own block so that the backend is destroyed before the audio subsystem is
        // shut down below.
        SdlAudioBackend b(s.lib);
        std::string error;
        ASSERT_TRUE(b.open(&error)) << error;
        b.play(1, "tone", 1, false);
        EXPECT_TRUE(b.isPlaying(1));
        // Nothing here calls mix(), so the clip can end only if the device's callback pulls the
        // sound. The limit is about 3 seconds for a clip of 0.2 s.
        for (int i = 0; i < 300 && b.isPlaying(1); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(b.isPlaying(1));
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
