// Tweens (end positions, easing, completion by name, scaled time) and the audio record.
#include "platform/audio/audio.hpp"
#include "platform/log/log.hpp"
#include "platform/tween/tween.hpp"
#include "tests/scene/build_scene.hpp"
#include "tests/scene/test_types.hpp"
#include "tests/support/temp_dir.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace ape;
using scenetest::Probe;

namespace {
// At 0.02 s a frame, 50 frames make one second, and the frame counts below follow from that.
constexpr float kDt = 0.02f;
void run(World& w, int frames) {
    for (int i = 0; i < frames; ++i)
        w.frame(kDt);
}
// Positions are summed or eased in floats over many frames, so they are compared with a small
// tolerance.
void expectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}
} // namespace

TEST(Tween, EasingCurvesStartAtZeroAndEndAtOne) {
    // Steps through the enumeration by value up to OutBounce, so a curve added after that one
    // would not be covered.
    for (int e = 0; e <= static_cast<int>(Ease::OutBounce); ++e) {
        EXPECT_NEAR(ease(static_cast<Ease>(e), 0), 0, 1e-3) << e;
        EXPECT_NEAR(ease(static_cast<Ease>(e), 1), 1, 1e-3) << e;
    }
    EXPECT_FLOAT_EQ(ease(Ease::InOutQuad, 0.5f), 0.5f);
    // An ease-in lags behind linear and an ease-out runs ahead: at 0.25 the quadratic curves give
    // 0.0625 and 0.4375.
    EXPECT_LT(ease(Ease::InQuad, 0.25f), 0.25f);
    EXPECT_GT(ease(Ease::OutQuad, 0.25f), 0.25f);
}

TEST(Tween, MovesEndWhereAskedAndCallTheirCompletionOnce) {
    World world;
    scenetest::buildScene(world, R"({"objects": [
      {"name": "Door", "position": [0, 0, 0], "rotation": [0, 90, 0], "behaviours": [{"type": "Probe"}]},
      {"name": "Box", "position": [1, 0, 0]},
      {"name": "Listener", "behaviours": [{"type": "Probe", "fields": {"label": "listener"}}]}]})");
    GameObject* door = world.findPath("/Door");
    GameObject* box = world.findPath("/Box");
    auto& tw = Tweens::of(world);

    // By an offset along its own axes: the door faces +x, so its forward is world +x.
    TweenOptions opts;
    opts.space = Space::Self;
    opts.onComplete = "Hit";
    tw.moveBy(*door, {0, -2, 1}, 1, opts);
    // Half of the one-second move. No easing was chosen in opts, so the check asks only for a
    // height between start and end.
    run(world, 25);
    EXPECT_GT(door->transform.position().y, -2);
    EXPECT_LT(door->transform.position().y, 0);
    EXPECT_EQ(door->get<Probe>()->hits, 0);
    run(world, 25);
    expectNear(door->transform.position(), {1, -2, 0});
    EXPECT_EQ(door->get<Probe>()->hits, 1);
    // Frames past the end would expose a completion that is called again.
    run(world, 10);
    EXPECT_EQ(door->get<Probe>()->hits, 1);
    EXPECT_FALSE(tw.isTweening(*door));

    // To a point at a speed: 4 units at 2 per second take 2 seconds; the completion may name
    // another object and pass an argument.
    TweenOptions to;
    to.ease = Ease::Linear;
    to.onComplete = "Say";
    to.onCompleteTarget = world.findPath("/Listener");
    to.onCompleteArg = Value::of("arrived");
    // The 2 is a speed here, while the 1 given to moveBy above was a time in seconds. With linear
    // easing, 50 frames cover 2 of the 4 units.
    tw.moveTo(*box, {1, 0, 4}, 2, to);
    run(world, 50);
    expectNear(box->transform.position(), {1, 0, 2});
    run(world, 50);
    expectNear(box->transform.position(), {1, 0, 4});
    EXPECT_EQ(world.findPath("/Listener")->get<Probe>()->lastText, "arrived");

    // A quarter turn about the object's own x axis over 3 seconds; nothing moves at time scale 0.
    TweenOptions self;
    self.space = Space::Self;
    // The angle is in turns, so 0.25 is 90 degrees. The 3 seconds need 150 frames: 75 run before
    // the pause and 80 after it, and the 50 frozen ones must not count.
    tw.rotateBy(*box, {1, 0, 0}, 0.25f, 3, self);
    run(world, 75);
    world.setTimeScale(0);
    Quat frozen = box->transform.localRotation;
    run(world, 50);
    EXPECT_EQ(box->transform.localRotation, frozen);
    world.setTimeScale(1);
    run(world, 80);
    expectNear(box->transform.forward(), {0, -1, 0});
}

TEST(Tween, ANewTweenReplacesTheRunningOneAndDestroyedObjectsAreDropped) {
    World world;
    auto& a = world.createObject("A");
    auto& tw = Tweens::of(world);
    TweenOptions o;
    o.ease = Ease::Linear;
    tw.moveBy(a, {10, 0, 0}, 1, o);
    // Ten frames are 0.2 s of a one-second move of 10 units, which leaves A at x = 2. The
    // replacement starts there and the other 8 units are never travelled, hence the end at {2, 0,
    // 1}.
    run(world, 10);
    tw.moveBy(a, {0, 0, 1}, 0.5f, o);
    run(world, 30);
    expectNear(a.transform.position(), {2, 0, 1});
    tw.moveBy(a, {5, 0, 0}, 1, o);
    // The object goes while its tween is still running, and the tween must be gone within two
    // frames.
    world.destroy(&a);
    run(world, 2);
    EXPECT_EQ(tw.count(), 0u);
}

TEST(Audio, TheSilentBackEndRecordsEveryPlayWithClipVolumeAndTime) {
    World world;
    auto& audio = AudioSystem::of(world);
    // No sound file stands behind this clip, so its length is set by hand for the end-of-play
    // checks below.
    audio.sounds().setLength("jingle", 0.5f);
    scenetest::buildScene(world, R"({"objects": [
      {"name": "Music", "behaviours": [{"type": "AudioSource", "fields": {"clip": "theme", "loop": true, "playOnAwake": true, "volume": 0.5}}]},
      {"name": "Fx", "behaviours": [{"type": "AudioSource", "fields": {"clip": "jingle", "volume": 0.8}}]}]})");
    auto* music = world.findPath("/Music")->get<AudioSource>();
    auto* fx = world.findPath("/Fx")->get<AudioSource>();
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FALSE(fx->isPlaying());
    // Puts the clock at 0.2 s, the time expected in the record of the jingle.
    run(world, 10);
    fx->play();
    fx->playOneShot(SoundRef{"click"}, 0.5f);
    auto* silent = audio.silent();
    ASSERT_NE(silent, nullptr);
    const auto& rec = silent->record();
    // The theme started by playOnAwake comes first, followed by the two plays made above.
    ASSERT_EQ(rec.size(), 3u);
    EXPECT_EQ(rec[0].clip, "theme");
    EXPECT_FLOAT_EQ(rec[0].volume, 0.5f);
    EXPECT_TRUE(rec[0].loop);
    EXPECT_EQ(rec[1].clip, "jingle");
    EXPECT_NEAR(rec[1].time, 0.2, 1e-6);
    EXPECT_EQ(rec[2].clip, "click");
    EXPECT_FLOAT_EQ(rec[2].volume, 0.4f); // the source's volume times the one-shot's
    EXPECT_NE(rec[1].id, rec[2].id);      // one-shots get voices of their own

    run(world, 20); // 0.4 s into a 0.5 s clip
    EXPECT_TRUE(fx->isPlaying());
    // Now 0.6 s after play, past the clip's 0.5 s. The looping theme must carry on regardless.
    run(world, 10);
    EXPECT_FALSE(fx->isPlaying()); // clip lengths end plays
    EXPECT_TRUE(music->isPlaying());
    world.findPath("/Music")->setActive(false);
    EXPECT_FALSE(music->isPlaying());
}

// Writes a minimal WAV file by hand and checks that the library works out its length from the
// header and data.
TEST(Audio, ClipLengthsComeFromTheWavFiles) {
    namespace fs = std::filesystem;
    ape::test::TempDir temp;
    const fs::path& dir = temp.path();
    // 0.25 s of 16-bit mono at 8000 Hz.
    std::ofstream f(dir / "beep.wav", std::ios::binary);
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    // 8000 samples a second at 2 bytes each for a quarter of a second make 4000 bytes.
    std::uint32_t data = 8000 * 2 / 4;
    f.write("RIFF", 4);
    // The RIFF size counts what follows it: 4 bytes for WAVE, 24 for the format chunk, 8 for the
    // data chunk's header, then the samples.
    u32(36 + data);
    f.write("WAVEfmt ", 8);
    // A 16-byte format chunk follows: PCM, one channel, sample rate, bytes per second, bytes per
    // sample frame and bits per sample. Their order and widths are fixed by the format.
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(data);
    std::string zeros(data, '\0');
    f.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    // Flushes the buffered bytes to disk, since the library reads the file next.
    f.close();
    SoundLibrary lib;
    lib.load(dir.string());
    // Sounds are known by file name without the extension.
    EXPECT_TRUE(lib.has("beep"));
    EXPECT_NEAR(lib.length("beep"), 0.25f, 1e-6);
    EXPECT_FLOAT_EQ(lib.length("unknown"), 1); // clips without a file last a second
}
