// The story scene: which pages a stored mission shows, their order, actors, camera, motions and
// lighting, the narration typed letter by letter, and the hand-over to the game through the
// loading scene.
#include "../mission/fixture.hpp"
#include "game/common/keys.hpp"
#include "game/story/story_scene.hpp"
#include "platform/audio/audio.hpp"
#include "platform/log/log.hpp"
#include "platform/render/components.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/store/settings_store.hpp"
#include "platform/ui/ui.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace keys = game::keys;
using game::StoryScene;

namespace {

// One more than the highest page a run reaches, which is 11.
constexpr int kPages = 12;

// A story scene built in code: twelve pages, each with six actors in a row and its own camera
// point; page 1 has no narration, page 8 is lit at night.
struct Story {
    ape::World w;
    ape::GameObject* root = nullptr;
    ape::GameObject* camera = nullptr;
    ape::Text* label = nullptr;
    ape::LightingSettings* lighting = nullptr;
    StoryScene* story = nullptr;
    std::vector<ape::GameObject*> actors, points;

    // Builds the whole set switched off, then lets arrange change it, then switches it on and runs
    // one frame. When the constructor returns, the first page of the run is already showing and
    // none of its narration has been typed.
    explicit Story(int quest, float dt = 1.0f / 60.0f, const std::function<void(Story&)>& arrange = {}) {
        w.setHeadlessFrameTime(dt);
        missiontest::openSceneStubs(w);
        // Loaded before the set is built, so sceneName reads "CutScene" until the story hands
        // over.
        ape::SceneManager::of(w).loadScene(w, "CutScene");
        // The mission must be stored before the story starts, because the story picks its run from
        // this value.
        w.store().setInt(keys::Quest, quest);
        root = &w.createObject("Story Set");
        root->setActive(false);
        camera = &w.createObject("Camera", root);
        camera->add<ape::AudioSource>();
        auto& panel = w.createObject("Panel", root);
        panel.add<ape::Image>();
        label = &w.createObject("Narration", &panel).add<ape::Text>();
        // Stale text, so that a label found empty after the first frame shows the story cleared
        // it.
        label->text = "left over";
        lighting = &w.createObject("Lighting", root).add<ape::LightingSettings>();
        // No blend, so that a page's lighting does not depend on how long ago it was switched.
        lighting->blendTime = 0;
        story = &w.createObject("Story", root).add<StoryScene>();
        story->Camera = camera;
        story->panel = &panel;
        story->sounds = {ape::SoundRef{"truck_away"}};
        story->SceneNum.resize(kPages);
        for (int p = 0; p < kPages; ++p) {
            auto& group = w.createObject("Page " + std::to_string(p), root);
            for (int k = 0; k < 6; ++k)
                w.createObject("Actor " + std::to_string(k), &group).transform.setPosition({2.0f * k, 0, 0});
            auto& point = w.createObject("Point " + std::to_string(p), root);
            // Points lie 100 units apart, so an equal camera position tells which page the camera
            // is on.
            point.transform.setPosition({100.0f * p, 2, -10});
            auto& s = story->SceneNum[static_cast<std::size_t>(p)];
            s.Actors = &group;
            s.camPosition = &point;
            s.time = 2;
            s.narration = p == 1 ? "" : "Page " + std::to_string(p) + " says its line.";
            s.night = p == 8;
            actors.push_back(&group);
            points.push_back(&point);
        }
        // The last chance to alter the set: fields are filled in, and nothing has run yet.
        if (arrange) arrange(*this);
        root->setActive(true);
        w.frame(); // the first frame starts the run
    }
    std::string text() const { return label->text; }
    // Counts the page groups switched on; it should be 1 while a page is showing.
    int shownPages() const {
        int n = 0;
        for (auto* a : actors)
            n += a->activeSelf();
        return n;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            w.frame();
    }
    // Rounds to the nearest whole frame. Without the added half, a quotient such as 119.9999 for 2
    // s at 1/60 s would be cut to 119 frames, and the page would not yet have turned.
    void runSeconds(float s) { frames(static_cast<int>(s / w.headlessFrameTime() + 0.5f)); }
    ape::Vec3 actorAt(int page, int k) const {
        return actors[static_cast<std::size_t>(page)]
            ->child(static_cast<std::size_t>(k))
            ->transform.position();
    }
};

TEST(StoryRuns, TheStoredMissionPicksTheFirstAndLastPage) {
    // Both sides of each boundary are covered (2 and 3, 9 and 10, 11 and 12), along with a
    // negative quest, which gets the opening run, and a large one, which gets the last.
    struct Case {
        int quest;
        StoryScene::Run run;
    } cases[] = {{-4, {0, 5}}, {0, {0, 5}},  {2, {0, 5}},    {3, {6, 7}},    {9, {6, 7}},
                 {10, {8, 9}}, {11, {8, 9}}, {12, {10, 11}}, {13, {10, 11}}, {40, {10, 11}}};
    for (const Case& c : cases) {
        EXPECT_EQ(StoryScene::runFor(c.quest), c.run) << "quest " << c.quest;
        // A full story is started for each row, to show that the stored quest leads to the same
        // run as the direct call.
        Story s(c.quest);
        EXPECT_EQ(s.story->page(), c.run.first) << "quest " << c.quest;
        EXPECT_EQ(s.story->lastPage(), c.run.last) << "quest " << c.quest;
        EXPECT_EQ(s.shownPages(), 1) << "quest " << c.quest;
        EXPECT_TRUE(s.actors[static_cast<std::size_t>(c.run.first)]->activeSelf()) << "quest " << c.quest;
    }
}

TEST(StoryPages, PlayInOrderEachWithItsActorsAndCameraThenHandOverToTheGame) {
    ape::LogCapture log;
    Story s(5);
    EXPECT_TRUE(log.contains("Scene : 6"));
    EXPECT_EQ(s.camera->transform.position(), s.points[6]->transform.position());
    // Each page built here lasts 2 s, so this lands on the turn from page 6 to page 7.
    s.runSeconds(2);
    EXPECT_EQ(s.story->page(), 7);
    EXPECT_TRUE(log.contains("Scene : 7"));
    EXPECT_FALSE(s.actors[6]->activeSelf());
    EXPECT_TRUE(s.actors[7]->activeSelf());
    EXPECT_EQ(s.camera->transform.position(), s.points[7]->transform.position());
    EXPECT_EQ(s.w.sceneName, "CutScene");
    s.runSeconds(2);
    // The scene to go to is left in the store while "Loading" is the scene actually loaded.
    EXPECT_EQ(s.w.store().getString(keys::Scene), "MainScene");
    EXPECT_EQ(s.w.sceneName, "Loading");
    EXPECT_EQ(log.count("start mission"), 1u);
    EXPECT_FALSE(log.contains("Scene : 8"));
}

TEST(StoryPages, TheOpeningPlaysItsSoundOnceOnTheCamera) {
    Story s(0);
    auto* silent = ape::AudioSystem::of(s.w).silent();
    ASSERT_NE(silent, nullptr);
    int truck = 0;
    // The record is not cleared after construction, so a sound started in the constructor's first
    // frame is counted here.
    for (auto& p : silent->record())
        if (p.clip == "truck_away") {
            ++truck;
            EXPECT_FLOAT_EQ(p.volume, 0.6f);
        }
    EXPECT_EQ(truck, 1);
}

// A letter per wait of 0.01 s, and never more than one a frame: slow frames type a letter each,
// fast ones wait several frames for the next.
TEST(StoryText, LettersAreTypedOnePerWait) {
    // Must match the narration the constructor gives page 0.
    const std::string line = "Page 0 says its line.";
    // At 0.004 s a frame, two frames make 0.008 s, short of the 0.01 s wait, and the third makes
    // 0.012 s, hence 3 frames per letter. From 0.01 s upwards a single frame is enough.
    struct Case {
        float dt;
        int framesPerLetter;
    } cases[] = {{1.0f / 30.0f, 1}, {1.0f / 60.0f, 1}, {0.01f, 1}, {0.004f, 3}};
    for (const Case& c : cases) {
        Story s(0, c.dt);
        EXPECT_EQ(s.text(), "") << c.dt;
        // Looks just before the letter is due and again on its frame, so typing too early fails as
        // well as typing too late.
        for (std::size_t k = 1; k <= line.size(); ++k) {
            s.frames(c.framesPerLetter - 1);
            EXPECT_EQ(s.text(), line.substr(0, k - 1)) << "letter " << k << " at " << c.dt;
            s.frames(1);
            EXPECT_EQ(s.text(), line.substr(0, k)) << "letter " << k << " at " << c.dt;
        }
        // Runs on past the last letter, still well within the 2 s page, to check that the finished
        // line stays as it is.
        s.frames(10);
        EXPECT_EQ(s.text(), line) << c.dt;
    }
}

TEST(StoryText, APageWithoutNarrationKeepsTheTextAndTheNextOneReplacesIt) {
    Story s(0);
    s.runSeconds(2);
    ASSERT_EQ(s.story->page(), 1);
    // The 21 letters of page 0 were done after about 0.35 s, so the text still seen in the middle
    // of page 1 was left there and not typed by it.
    s.runSeconds(1);
    EXPECT_EQ(s.text(), "Page 0 says its line.");
    s.runSeconds(1);
    ASSERT_EQ(s.story->page(), 2);
    // The old text goes at the turn of the page, before the first new letter.
    EXPECT_EQ(s.text(), "");
    s.runSeconds(1);
    EXPECT_EQ(s.text(), "Page 2 says its line.");
}

// At one letter a frame, 300 letters need 5 s, but pages 0 and 1 last 4 s together. About 60
// letters are therefore still to come when page 2 starts its own line, and that typing has to
// stop.
TEST(StoryText, ALineCutShortByItsPageIsReplacedNotMixed) {
    // Far longer than its page: it goes on through page 1, which has no line of its own.
    Story s(0, 1.0f / 60.0f, [](Story& st) { st.story->SceneNum[0].narration = std::string(300, 'a'); });
    s.runSeconds(2);
    ASSERT_EQ(s.story->page(), 1);
    s.runSeconds(2); // page 1 has no narration: the long line goes on being typed
    ASSERT_EQ(s.story->page(), 2);
    // 60 frames are plenty for 21 letters; letters still arriving from the old line would show up
    // in the text by now.
    s.runSeconds(1);
    EXPECT_EQ(s.text(), "Page 2 says its line.");
}

// The line has 6 letters but 8 bytes in UTF-8, as two of its letters take two bytes each. Typing
// byte by byte would show half a letter on some frames.
TEST(StoryText, LettersOutsideAsciiAreTypedWhole) {
    Story s(0, 1.0f / 60.0f, [](Story& st) { st.story->SceneNum[0].narration = "Caf\u00e9 \u00bb"; });
    std::vector<std::string> seen;
    for (int i = 0; i < 8; ++i) {
        seen.push_back(s.text());
        s.frames(1);
    }
    // Entry 0 was taken before any letter, so entry 4 holds four letters, the last of them the
    // whole accented one.
    EXPECT_EQ(seen[4], "Caf\u00e9");
    EXPECT_EQ(s.text(), "Caf\u00e9 \u00bb");
}

TEST(StorySkip, GoesStraightToTheLoadingScene) {
    ape::LogCapture log;
    Story s(0);
    s.runSeconds(0.5f);
    // The results are checked with no frame in between, so the skip has to store the target and
    // change the scene within the call itself.
    s.story->skipStory();
    EXPECT_EQ(s.w.store().getString(keys::Scene), "MainScene");
    EXPECT_EQ(s.w.sceneName, "Loading");
    EXPECT_EQ(log.count("start mission"), 1u);
    EXPECT_FALSE(log.contains("Scene : 1"));
}

TEST(StoryPages, ARunPastTheLastPageOfTheSceneEndsTheStoryAndSaysSo) {
    ape::LogCapture log;
    // Quest 12 runs pages 10 and 11, but 11 entries end at index 10. Page 10 still plays, and the
    // story ends when page 11 falls due.
    Story s(12, 1.0f / 60.0f, [](Story& st) { st.story->SceneNum.resize(11); });
    EXPECT_TRUE(log.contains("SceneNum has 11 pages; the run ends at page 11"));
    s.runSeconds(2);
    EXPECT_TRUE(log.contains("no page 11 in SceneNum; the story ends"));
    EXPECT_EQ(s.w.sceneName, "Loading");
}

TEST(StoryPages, WithoutCameraOrPanelThePagesStillPlayThrough) {
    ape::LogCapture log;
    Story s(3, 1.0f / 60.0f, [](Story& st) {
        // Both are removed before the story starts. The label is a child of the panel, so losing
        // the panel also leaves nothing to type into.
        st.story->Camera = nullptr;
        st.story->panel = nullptr;
    });
    EXPECT_TRUE(log.contains("no Camera"));
    EXPECT_TRUE(log.contains("no text label"));
    // Quest 3 has two pages of 2 s, so 4 s brings the hand-over even though nothing is filmed or
    // typed.
    s.runSeconds(4);
    EXPECT_EQ(s.w.sceneName, "Loading");
}

TEST(StoryMotion, EachPageMovesItsActorsAndCamera) {
    // Each row gives how far one child of a page moves in a second. Rows of zeros check that an
    // actor without a motion stays put.
    struct Case {
        int quest, page, child;
        ape::Vec3 perSecond;
    } cases[] = {
        {0, 0, 0, {0, 0, -11}}, {0, 0, 1, {0, 0, 0}},      {0, 1, 0, {1, 0, 0}},   {0, 1, 1, {0, 0, 2}},
        {0, 1, 5, {-2, 0, 0}},  {0, 2, 4, {1.5, 0, 0}},    {0, 2, 5, {0, 0, 0}},   {0, 3, 2, {-1.5, 0, 0}},
        {0, 4, 0, {0, 0, 0}},   {5, 6, 1, {0, 0, -2}},     {10, 8, 1, {-2, 0, 0}}, {10, 9, 0, {0, 0, 0}},
        {12, 10, 1, {0, 0, 1}}, {12, 11, 5, {0, 0, 1.2f}},
    };
    for (const Case& c : cases) {
        Story s(c.quest);
        // Runs through the earlier pages of the run at 2 s each: quest 0 and page 3 need 6 s,
        // while quest 5 starts on page 6 and needs none.
        s.runSeconds(2.0f * static_cast<float>(c.page - StoryScene::runFor(c.quest).first));
        ASSERT_EQ(s.story->page(), c.page);
        ape::Vec3 from = s.actorAt(c.page, c.child);
        // One second is half a page, so the page does not turn while the distance is measured. At
        // 11 units a second one frame is about 0.18, so a single frame too many or too few would
        // exceed the tolerance.
        s.runSeconds(1);
        ape::Vec3 moved = s.actorAt(c.page, c.child) - from;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(moved[i], c.perSecond[i], 0.05f) << "page " << c.page << " child " << c.child;
    }
}

TEST(StoryMotion, TheCameraFollowsTheTruckAndRisesOverTheLastOpeningPage) {
    Story s(0);
    s.runSeconds(1);
    // The camera should aim one unit above the first actor's position. A dot product above 0.999
    // allows an error of about 2.5 degrees.
    ape::Vec3 toActor = s.actorAt(0, 0) + ape::Vec3(0, 1, 0) - s.camera->transform.position();
    EXPECT_GT(glm::dot(glm::normalize(toActor), s.camera->transform.forward()), 0.999f);
    // With the first second this makes 10 s, five pages of 2 s, so page 5 has just begun and its
    // rise is measured from there.
    s.runSeconds(9);
    ASSERT_EQ(s.story->page(), 5);
    float y = s.camera->transform.position().y;
    s.runSeconds(1);
    EXPECT_NEAR(s.camera->transform.position().y - y, 0.2f, 0.01f);
}

TEST(StoryLight, NightPagesAreLitByTheNightSet) {
    Story s(10);
    EXPECT_TRUE(s.lighting->isNight);
    // Page 8 is the night page of this run and page 9 is not, so the lighting has to be switched
    // back when the page turns.
    s.runSeconds(2);
    ASSERT_EQ(s.story->page(), 9);
    EXPECT_FALSE(s.lighting->isNight);
}

} // namespace
