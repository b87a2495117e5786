// Day and night, the shared sounds, the looping scene animations and the music that carries over
// scene loads.
#include "game/common/process_wide.hpp"
#include "game/player/player_input_controller_c.hpp"
#include "game/story/day_night.hpp"
#include "game/story/play_animation.hpp"
#include "game/story/scene_music.hpp"
#include "game/story/sound_container.hpp"
#include "platform/anim/animator.hpp"
#include "platform/audio/audio.hpp"
#include "platform/log/log.hpp"
#include "platform/render/components.hpp"
#include "platform/scene/scene_file.hpp"
#include "platform/scene/scene_manager.hpp"

#include <gtest/gtest.h>

namespace {

// Steps the world n times by its own headless frame time, so at 1/60 s a count of 60 is one
// second; n of zero or less runs nothing.
void frames(ape::World& w, int n) {
    for (int i = 0; i < n; ++i)
        w.frame();
}

// ---- Day and night

struct Periods : ::testing::Test {
    ape::World w;
    // These raw pointers refer to objects that SetUp makes in w, so they are valid just as long as
    // the fixture's world.
    ape::GameObject *day = nullptr, *night = nullptr, *nightCam = nullptr, *lamps = nullptr;
    std::vector<ape::GameObject*> cams;
    ape::LightingSettings* lighting = nullptr;
    game::DayNight* dn = nullptr;
    game::PlayerInputControllerC* player = nullptr;

    void SetUp() override {
        // begin() writes process-wide state, which outlives the world of one test, so it is
        // cleared here before the next one reads it.
        game::process::resetAll();
        w.setHeadlessFrameTime(1.0f / 60.0f);
        lighting = &w.createObject("Lighting").add<ape::LightingSettings>();
        // With no blend time the lighting reaches its end value within a frame, which lets a test
        // compare nightAmount() with exactly 0.
        lighting->blendTime = 0;
        player = &w.createObject("Player").add<game::PlayerInputControllerC>();
        auto& hub = w.createObject("Hub");
        // The hub stays off until begin(), so the DayNight fields below, and whatever a test
        // changes after SetUp, are in place before it first runs.
        hub.setActive(false);
        day = &w.createObject("Day", &hub);
        night = &w.createObject("Night", &hub);
        night->setActive(false);
        for (int i = 0; i < 3; ++i)
            cams.push_back(&w.createObject("Cam " + std::to_string(i), &hub));
        nightCam = &w.createObject("Night Cam", &hub);
        nightCam->setActive(false);
        dn = &hub.add<game::DayNight>();
        dn->Day = day;
        dn->Night = night;
        dn->Cams = {cams[0], cams[1], cams[2]};
        dn->NightCam = nightCam;
        // The lamps are a root object outside the hub, so their state follows from nightParts and
        // not from the day or night group.
        lamps = &w.createObject("Lamps' Glow");
        lamps->setActive(false);
        dn->nightParts = {lamps};
    }
    // Selects a character and then starts the hub. The order matters: the selection decides which
    // entry of Cams becomes MainCam, so begin(2) ends with cams[2].
    void begin(int selected) {
        game::process::gameplay.count = selected;
        dn->gameObject().setActive(true);
        w.frame();
    }
};

TEST_F(Periods, NightAndBackRestoresTheDaySetAndTheSelectedCharactersCamera) {
    begin(2);
    EXPECT_EQ(dn->MainCam.get(), cams[2]);
    dn->startNight();
    EXPECT_FALSE(day->activeSelf());
    EXPECT_TRUE(night->activeSelf());
    EXPECT_TRUE(lamps->activeSelf());
    // At night the selected character's camera gives way to nightCam; the return to day must undo
    // exactly this swap.
    EXPECT_FALSE(cams[2]->activeSelf());
    EXPECT_TRUE(nightCam->activeSelf());
    EXPECT_TRUE(lighting->isNight);
    EXPECT_TRUE(dn->isNight());
    dn->startDay();
    EXPECT_TRUE(day->activeSelf());
    EXPECT_FALSE(night->activeSelf());
    EXPECT_FALSE(lamps->activeSelf());
    EXPECT_TRUE(cams[2]->activeSelf());
    EXPECT_FALSE(nightCam->activeSelf());
    EXPECT_TRUE(cams[0]->activeSelf()); // the other characters' cameras are not the selector's to touch
    EXPECT_FALSE(lighting->isNight);
    w.frame();
    EXPECT_FLOAT_EQ(lighting->nightAmount(), 0.0f);
}

TEST_F(Periods, ANightWithoutItsOwnCameraKeepsTheDayCamera) {
    // Cleared before begin(), while the hub is still off, so DayNight starts without a night
    // camera and has nothing to swap the day camera for.
    dn->NightCam = nullptr;
    begin(0);
    dn->startNight();
    EXPECT_TRUE(cams[0]->activeSelf());
    EXPECT_TRUE(night->activeSelf());
}

TEST_F(Periods, SleepIsForwardedAndTheNightLastsWhileThePlayerSleeps) {
    begin(0);
    dn->Sleep();
    EXPECT_TRUE(player->sleeping());
    w.frame();
    EXPECT_TRUE(dn->isNight());
    EXPECT_TRUE(night->activeSelf());
    // Brackets the length of the sleep: after 1 + 840 frames, about 14.02 s, it is still night,
    // and after 62 more, about 15.05 s, the player is awake and day is back.
    frames(w, 14 * 60);
    EXPECT_TRUE(dn->isNight());
    frames(w, 62);
    EXPECT_FALSE(player->sleeping());
    EXPECT_FALSE(dn->isNight());
    EXPECT_TRUE(day->activeSelf());
}

TEST_F(Periods, ANightChosenBeforeTheSleepStaysAfterIt) {
    begin(0);
    // Night is already on when the sleep starts, so waking must not end it. In the test above the
    // sleep itself brought the night, and there waking does end it.
    dn->startNight();
    player->Sleep();
    // 960 frames are 16 s, past the point of about 15 s by which the previous test sees the player
    // awake.
    frames(w, 16 * 60);
    EXPECT_FALSE(player->sleeping());
    EXPECT_TRUE(dn->isNight());
}

// ---- The shared sounds

struct Sounds : ::testing::Test {
    ape::World w;
    game::SoundContainer* sc = nullptr;
    ape::SilentAudioBackend* record = nullptr;
    void SetUp() override {
        auto& o = w.createObject("Sounds");
        // The source sits on the same object as the container; the last test of this group shows
        // what happens on an object that has none.
        o.add<ape::AudioSource>();
        sc = &o.add<game::SoundContainer>();
        sc->drinkClip = {"drink"};
        sc->throwChalkSound = {"throw"};
        sc->teacherHitSound = {"slap"};
        sc->pickedObjectSound = {"pickup"};
        sc->bullyLaughSound = {"laugh"};
        sc->fallSound = {"fall"};
        sc->kickSound = {"kick"};
        sc->openDoorSound = {"door_open"};
        // The start-up frame runs before the record is cleared, so the tests count just the sounds
        // they ask for themselves.
        w.frame();
        record = ape::AudioSystem::of(w).silent();
        // A null backend stops SetUp here, before the next line uses the pointer, and the test
        // body is then skipped.
        ASSERT_NE(record, nullptr);
        record->clearRecord();
    }
};

TEST_F(Sounds, EachOperationPlaysItsClipOnceAtFullVolume) {
    using S = game::SoundContainer;
    // Pairs each operation with the clip assigned in SetUp. All names differ, so an operation
    // wired to another one's clip fails its row.
    struct Case {
        void (S::*play)();
        const char* clip;
    } cases[] = {{&S::PlayPickObjectSound, "pickup"},  {&S::PlayKickSound, "kick"},
                 {&S::PlayOpenDoorSound, "door_open"}, {&S::PlayfallSound, "fall"},
                 {&S::PlayBullyLaughSound, "laugh"},   {&S::PlayTeacherHitSound, "slap"},
                 {&S::PlayThrowChalkSound, "throw"}};
    for (const Case& c : cases) {
        // Emptied for each row, so a size of 1 means this one call started exactly one sound.
        record->clearRecord();
        (sc->*c.play)();
        // An ASSERT, because the lines below index the first entry and an empty record would be
        // read out of range.
        ASSERT_EQ(record->record().size(), 1u) << c.clip;
        EXPECT_EQ(record->record()[0].clip, c.clip);
        EXPECT_FLOAT_EQ(record->record()[0].volume, 1.0f) << c.clip;
        EXPECT_FALSE(record->record()[0].loop) << c.clip;
    }
    // Through the seam the mission and player code use.
    game::SceneSounds* seam = ape::seamOn<game::SceneSounds>(&sc->gameObject());
    ASSERT_EQ(seam, sc);
    // The drink clip is not in the table above because it is handed out as a reference for the
    // caller to use, not played by a Play method.
    EXPECT_EQ(seam->drinkSound().name, "drink");
}

TEST_F(Sounds, WithoutAnAudioSourceTheyStaySilentAndSaySoOnce) {
    ape::LogCapture log;
    auto& bare = w.createObject("Bare").add<game::SoundContainer>();
    // The clip is set, so the missing AudioSource is the one reason for the silence.
    bare.kickSound = {"kick"};
    w.frame();
    bare.PlayKickSound();
    // A second call checks that the message is logged once and not repeated per call.
    bare.PlayKickSound();
    EXPECT_TRUE(record->record().empty());
    EXPECT_EQ(log.count("no AudioSource"), 1u);
}

// ---- Looping scene animations

struct Looping : ::testing::Test {
    ape::World w;
    ape::Animator* anim = nullptr;
    game::PlayAnimation* pa = nullptr;
    void SetUp() override {
        w.setHeadlessFrameTime(1.0f / 60.0f);
        auto& o = w.createObject("Sitter");
        // Kept off until begin(), so a test can still set animateOnce before PlayAnimation first
        // runs.
        o.setActive(false);
        anim = &o.add<ape::Animator>();
        for (const char* s : {"idle", "sit"}) {
            ape::AnimatorState st;
            st.name = s;
            // Two seconds is longer than the half second a test plays, so stateTime() is compared
            // within a single pass of the loop.
            st.length = 2;
            anim->states.push_back(st);
        }
        pa = &o.add<game::PlayAnimation>();
        pa->startAnim = "sit";
    }
    void begin() {
        anim->gameObject().setActive(true);
        w.frame();
    }
};

TEST_F(Looping, KeptPlayingWithoutStartingOverAndTakenBackAfterAnInterruption) {
    begin();
    EXPECT_EQ(anim->currentStateName(), "sit");
    // 30 frames of 1/60 s give 0.5 s. A state restarted on each frame would stay near zero, and
    // the tolerance of 0.02 is little more than one frame.
    frames(w, 30);
    EXPECT_NEAR(anim->stateTime(), 0.5f, 0.02f); // asked every frame, yet it runs on
    // Another state takes over from outside; without animateOnce a single frame is enough for
    // "sit" to be back.
    anim->play("idle");
    w.frame();
    EXPECT_EQ(anim->currentStateName(), "sit");
}

TEST_F(Looping, OnceMeansOnceEvenAfterTheObjectIsSwitchedOffAndOn) {
    pa->animateOnce = true;
    begin();
    EXPECT_EQ(anim->currentStateName(), "sit");
    anim->play("idle");
    frames(w, 3);
    EXPECT_EQ(anim->currentStateName(), "idle");
    // Switching off and on could count as a new start, so this checks that the one play allowed is
    // remembered across it.
    anim->gameObject().setActive(false);
    anim->gameObject().setActive(true);
    frames(w, 3);
    // Says just that "sit" was not started again, and leaves open which state the animator holds
    // after being switched back on.
    EXPECT_NE(anim->currentStateName(), "sit");
}

// ---- Music across scene loads

struct Music : ::testing::Test {
    ape::World w;
    ape::SilentAudioBackend* record = nullptr;
    void SetUp() override {
        w.setHeadlessFrameTime(1.0f / 60.0f);
        record = ape::AudioSystem::of(w).silent();
        ASSERT_NE(record, nullptr);
    }
    // A scene holding one object, with music when a clip is named.
    void load(const std::string& name, const std::string& clip) {
        // An empty clip name leaves the behaviours out altogether, which gives a scene without
        // SceneMusic rather than one with an empty clip.
        std::string music = clip.empty() ? ""
                                         : R"(, "behaviours": [{"type": "SceneMusic", "fields": {"clip": ")" +
                                               clip + R"(", "volume": 0.4}}])";
        std::string text = R"({"objects": [{"name": "Thing")" + music + "}]}";
        ape::SceneData data;
        std::vector<std::string> errors;
        ASSERT_TRUE(ape::SceneLoader(w).loadSceneText(text, name, data, errors)) << errors.front();
        ASSERT_TRUE(ape::SceneManager::of(w).loadSceneData(w, name, data));
        // Gives the new scene's behaviours frames to start in before the caller looks at the
        // audio.
        frames(w, 2);
    }
    // Counts starts since the world was made: this fixture does not clear the record, so the total
    // runs across scene loads.
    int playsOf(const std::string& clip) const {
        int n = 0;
        for (auto& p : record->record())
            n += p.clip == clip;
        return n;
    }
};

TEST_F(Music, PlaysOnThroughScenesThatAskForItAndChangesOrStopsWhereOnesDoNot) {
    auto& audio = ape::AudioSystem::of(w);
    load("MainMenu", "menu_music");
    // The voice is kept to compare later. The same voice and still one recorded start together
    // show that the music ran on rather than being restarted.
    int voice = audio.musicVoice();
    EXPECT_EQ(playsOf("menu_music"), 1);
    EXPECT_TRUE(record->isPlaying(voice));
    EXPECT_FLOAT_EQ(record->volumeOf(voice), 0.4f);
    load("InAppPurchase", "menu_music");
    load("MainMenu", "menu_music"); // the same scene again
    EXPECT_EQ(playsOf("menu_music"), 1);
    EXPECT_EQ(audio.musicVoice(), voice);
    EXPECT_TRUE(record->isPlaying(voice));
    // A different clip ends the old voice and starts a new one, which must loop.
    load("MainScene", "game_music");
    EXPECT_FALSE(record->isPlaying(voice));
    EXPECT_EQ(playsOf("game_music"), 1);
    EXPECT_TRUE(record->record().back().loop);
    int game = audio.musicVoice();
    // A scene that asks for no music stops what was playing and leaves the current music name
    // empty.
    load("Quiet", "");
    EXPECT_FALSE(record->isPlaying(game));
    EXPECT_EQ(audio.music(), "");
}

} // namespace
