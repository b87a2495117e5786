// The game's own content: every sound a scene or template names is a clip that loads, every loop
// closes without a click, music and ambience stay under the hits and voices, and the story scene
// has every page a career can reach, with lines a player can read in the page's time.
#include "game/common/process_wide.hpp"
#include "game/common/seams.hpp"
#include "game/story/scene_music.hpp"
#include "game/story/story_scene.hpp"
#include "platform/audio/audio.hpp"
#include "platform/render/components.hpp"
#include "platform/render/models.hpp"
#include "platform/scene/scene_file.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/ui/ui.hpp"
#include "wav.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>

namespace fs = std::filesystem;
using storytest::readWav;

namespace {

// Defined before kSounds, which is built from it: objects at namespace scope in one file are
// initialised in the order they are written.
const fs::path kContent = ape::Content::defaultDir();
const fs::path kSounds = kContent / "sounds";

// Loads a scene of the game's content into a fresh world.
struct Loaded {
    ape::World w;
    // Process-wide state is cleared before the scene starts, so one scene's run does not colour
    // the next. The checks are EXPECTs because a fatal ASSERT cannot be used in a constructor.
    explicit Loaded(const std::string& scene) {
        game::process::resetAll();
        w.setHeadlessFrameTime(1.0f / 60.0f);
        auto& sm = ape::SceneManager::of(w);
        EXPECT_TRUE(sm.openContent(w, kContent));
        EXPECT_TRUE(sm.loadScene(w, scene)) << scene;
    }
    void each(const std::function<void(ape::GameObject&)>& f) const {
        // Visits an object before its children, from each root down. The lambda is held in a
        // std::function so that it can call itself by name.
        std::function<void(ape::GameObject&)> walk = [&](ape::GameObject& o) {
            f(o);
            for (auto& c : o.childList())
                walk(*c);
        };
        for (auto& r : w.roots())
            walk(*r);
    }
};

// Collects sound names from a value and everything nested in it. An item with a key extends the
// label by ".key", one without by its index, so the first entry of a list at "A.sounds" is
// labelled "A.sounds[0]".
void soundsIn(const ape::Value& v, const std::string& where, std::map<std::string, std::string>& out) {
    // Empty names are skipped, since a sound field may be left unset. emplace does not overwrite,
    // so a clip used in many places keeps the first place found.
    if (v.kind == ape::Kind::Sound && !v.s.empty()) out.emplace(v.s, where);
    for (std::size_t i = 0; i < v.items.size(); ++i)
        soundsIn(v.items[i], where + (i < v.keys.size() ? "." + v.keys[i] : "[" + std::to_string(i) + "]"),
                 out);
}

// Walks a template's description rather than live objects. The path grows by one name per level,
// so a label reads like "template T/Root/Child: Type.field".
void soundsIn(const ape::ObjectDesc& d, const std::string& path, std::map<std::string, std::string>& out) {
    for (auto& b : d.behaviours)
        for (auto& [name, v] : b.fields)
            soundsIn(v, path + "/" + d.name + ": " + b.type + "." + name, out);
    for (auto& c : d.children)
        soundsIn(c, path + "/" + d.name, out);
}

TEST(ContentSounds, EverySoundAScenesOrTemplatesNameIsAClipThatLoads) {
    std::map<std::string, std::string> named; // clip -> where it is named first
    ape::World probe;
    // This world loads no scene; it serves to reach the templates and the list of scene names.
    auto& sm = ape::SceneManager::of(probe);
    ASSERT_TRUE(sm.openContent(probe, kContent));
    for (auto& [name, t] : probe.templates())
        soundsIn(t->root, "template " + name, named);
    for (const std::string& scene : sm.content().sceneNames()) {
        // The live scene: its files, and what its behaviours hold by default.
        Loaded l(scene);
        l.each([&](ape::GameObject& o) {
            for (auto& b : o.behaviours())
                for (const ape::FieldInfo* f : b->typeInfo().allFields())
                    soundsIn(f->get(static_cast<const void*>(b.get())),
                             scene + " " + o.path() + ": " + b->typeInfo().name + "." + f->name, named);
        });
    }
    ASSERT_FALSE(named.empty());
    // Guards against a walk that finds too little: with nothing collected, the loop below would
    // pass without checking a clip.
    EXPECT_TRUE(named.count("truck_away") && named.count("slap") && named.count("story_music"));
    ape::SoundLibrary lib;
    lib.load(kSounds.string());
    for (auto& [clip, where] : named) {
        // An ASSERT, because the path and length asked for next make sense just for a clip the
        // library has.
        ASSERT_TRUE(lib.has(clip)) << clip << " named by " << where;
        auto wav = readWav(lib.pathOf(clip));
        EXPECT_TRUE(wav.ok()) << clip << " named by " << where << " does not read as 16-bit PCM";
        // The length from this test's own reader must agree with the one the library reports, to
        // within a hundredth of a second.
        EXPECT_NEAR(wav.seconds(), lib.length(clip), 0.01f) << clip;
        EXPECT_GT(storytest::rms(wav.samples), 0.01f) << clip << " is silent";
    }
}

// Loops are known by the ending of their names: "menu_music" is one, "truck_away" is not. The name
// must be longer than the ending, so a clip called just "_loop" does not count.
bool isLoop(const std::string& clip) {
    for (const char* end : {"_loop", "_ambient", "_music"})
        if (clip.size() > std::string(end).size() && clip.ends_with(end)) return true;
    return false;
}

TEST(ContentSounds, EveryLoopClosesWithoutAJumpAtItsSeam) {
    ape::SoundLibrary lib;
    lib.load(kSounds.string());
    int loops = 0;
    for (const std::string& clip : lib.names()) {
        if (!isLoop(clip)) continue;
        ++loops;
        auto wav = readWav(lib.pathOf(clip));
        ASSERT_TRUE(wav.ok()) << clip;
        // The limit for the step across the seam is measured from the same samples, not fixed for
        // all clips.
        auto seam = storytest::seamOf(wav.samples);
        EXPECT_LE(seam.wrap, seam.typicalBig) << clip << ": from its last sample back to its first";
        // No fade at either end: the first and last tenths of a second are as loud as each other.
        std::size_t tenth = static_cast<std::size_t>(wav.rate / 10);
        // Both slices need a clip of at least a tenth of a second. At a rate of 44100, for
        // example, each holds 4410 samples.
        std::vector<float> head(wav.samples.begin(),
                                wav.samples.begin() + static_cast<std::ptrdiff_t>(tenth));
        std::vector<float> tail(wav.samples.end() - static_cast<std::ptrdiff_t>(tenth), wav.samples.end());
        float h = storytest::rms(head), t = storytest::rms(tail);
        if (std::max(h, t) > 0.005f) { // a loop between silences (snores) is seamless anyway
            // The quieter end must exceed 15% of the louder: with a head of 0.1, a tail of 0.01
            // fails as a fade while 0.02 passes.
            EXPECT_GT(std::min(h, t), 0.15f * std::max(h, t)) << clip << ": head " << h << ", tail " << t;
        }
    }
    // Keeps the test from passing on an empty folder or on names that no longer carry the loop
    // endings.
    EXPECT_GE(loops, 8);
}

// What plays all the time in a scene: its music and its ambience beds.
struct Bed {
    std::string clip;
    // The component's own volume setting, by which the clip's measured level is multiplied before
    // beds are compared.
    float volume;
};
// An AudioSource counts when it has a clip, loops and plays on awake; one missing any of these is
// left out. Scene music counts as soon as a clip is set.
std::vector<Bed> bedsOf(const Loaded& l) {
    std::vector<Bed> out;
    l.each([&](ape::GameObject& o) {
        if (auto* m = o.get<game::SceneMusic>(); m && m->clip) out.push_back({m->clip.name, m->volume});
        for (auto* s : o.getAll<ape::AudioSource>())
            if (s->clip && s->loop && s->playOnAwake) out.push_back({s->clip.name, s->volume});
    });
    return out;
}

TEST(ContentSounds, HitsAndVoicesStandWellAboveTheMusicAndAmbience) {
    ape::SoundLibrary lib;
    lib.load(kSounds.string());
    // Loudness of a whole clip before any volume is applied, used for the beds. The hits below are
    // measured with loudest() instead.
    auto level = [&](const std::string& clip) { return storytest::rms(readWav(lib.pathOf(clip)).samples); };
    float quietest = 1;
    std::string which;
    for (const char* clip : {"hit", "punch", "kick", "slap", "bite", "hurt", "guard_hurt", "ape_hurt",
                             "ape_grunt", "ape_roar", "laugh"}) {
        float l = storytest::loudest(readWav(lib.pathOf(clip)), 0.05f);
        // Keeps the clip's name with its level, so a failure can tell which sound was too quiet.
        if (l < quietest) quietest = l, which = clip;
    }
    for (const char* scene : {"MainMenu", "InAppPurchase", "Loading", "CutScene", "MainScene"}) {
        Loaded l(scene);
        auto beds = bedsOf(l);
        // Without beds the level below would be 0 and the comparison would hold for nothing.
        EXPECT_FALSE(beds.empty()) << scene;
        // The music with the loudest of the ambience beds that can play with it.
        float music = 0, ambience = 0;
        for (const Bed& b : beds) {
            // Music and ambience each keep their loudest entry, so several ambience beds count as
            // one and are not added up.
            float& slot = b.clip.ends_with("_music") ? music : ambience;
            slot = std::max(slot, level(b.clip) * b.volume);
        }
        // Adds the two as unrelated signals, by power: 0.03 and 0.04 give 0.05, and the quietest
        // hit must then reach at least 0.10.
        float bed = std::sqrt(music * music + ambience * ambience);
        // At least 6 dB between the quietest hit or voice and everything that plays under it.
        EXPECT_LE(2 * bed, quietest) << scene << ": the bed " << bed << " against " << which << " "
                                     << quietest;
    }
}

TEST(ContentSounds, TheGameScenesSharedSoundsSitWhereTheMissionAndPlayerFindThem) {
    game::process::resetAll();
    Loaded l("MainScene");
    auto* hub = l.w.findPath("/GameManager");
    ASSERT_NE(hub, nullptr);
    auto* sounds = ape::seamOn<game::SceneSounds>(hub);
    ASSERT_NE(sounds, nullptr);
    auto* record = ape::AudioSystem::of(l.w).silent();
    ASSERT_NE(record, nullptr);
    // Lets the scene start before the record is cleared, so its opening music and ambience are not
    // among the sounds compared below.
    l.w.frame();
    record->clearRecord();
    sounds->PlayPickObjectSound();
    sounds->PlayKickSound();
    std::vector<std::string> played;
    for (auto& p : record->record())
        played.push_back(p.clip);
    // Comparing the whole list checks the order too, and that neither call started an extra sound.
    EXPECT_EQ(played, (std::vector<std::string>{"pickup", "kick"}));
    EXPECT_EQ(sounds->drinkSound().name, "drink");
}

TEST(ContentStory, EveryRunHasItsPagesWithLinesReadableInTheirTime) {
    Loaded l("CutScene");
    auto* story = l.w.findFirst<game::StoryScene>();
    ASSERT_NE(story, nullptr);
    std::set<int> pages;
    // Different quests can share a run, and the set keeps each page once, so what is checked below
    // is the union of all the runs.
    for (int quest = 0; quest <= 20; ++quest) {
        auto run = game::StoryScene::runFor(quest);
        for (int p = run.first; p <= run.last; ++p)
            pages.insert(p);
    }
    // The highest page number plus one is the least size that holds it: a last page of 11 needs 12
    // entries. It must hold before the loop indexes SceneNum.
    ASSERT_GE(story->SceneNum.size(), static_cast<std::size_t>(*pages.rbegin() + 1));
    std::set<ape::GameObject*> groups, cameras;
    for (int p : pages) {
        const auto& s = story->SceneNum[static_cast<std::size_t>(p)];
        ASSERT_TRUE(s.Actors && s.camPosition) << "page " << p;
        groups.insert(s.Actors.get());
        cameras.insert(s.camPosition.get());
        // The page's motions address actors by child index, so the group needs at least as many
        // children as they use.
        EXPECT_GE(static_cast<int>(s.Actors->childCount()), game::StoryScene::actorsUsed(p)) << "page " << p;
        EXPECT_FALSE(s.narration.empty()) << "page " << p;
        // Typed at a letter a frame, then read at 15 letters a second.
        float n = static_cast<float>(s.narration.size());
        // A line of 60 needs 1 s to type and 4 s to read, so 5 s. size() counts bytes, so a letter
        // outside ASCII weighs more than one and makes the limit stricter.
        EXPECT_GE(s.time, n / 60.0f + n / 15.0f) << "page " << p << ": " << s.narration;
        EXPECT_LE(s.narration.size(), 80u) << "page " << p << " has a line too long for one panel";
    }
    EXPECT_EQ(groups.size(), pages.size()); // every page is staged on its own
    EXPECT_EQ(cameras.size(), pages.size());
}

TEST(ContentStory, ThePanelAndTheSkipButtonStayOnScreenOnEveryShapeOfScreen) {
    Loaded l("CutScene");
    // Returns null for a missing object after recording which path failed; the ASSERT after both
    // lookups then stops the test before a null is used.
    auto rectOf = [&](const char* path) {
        auto* o = l.w.findPath(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->get<ape::RectTransform>() : nullptr;
    };
    auto* panel = rectOf("/Canvas/Narration Panel");
    auto* skip = rectOf("/Canvas/Skip");
    ASSERT_TRUE(panel && skip);
    // The shapes run from 4:3 (1024 x 768) to 20:9 (2400 x 1080), with small and large sizes among
    // them.
    for (ape::Vec2 screen : {ape::Vec2(1280, 720), ape::Vec2(2400, 1080), ape::Vec2(1920, 1080),
                             ape::Vec2(1024, 768), ape::Vec2(800, 480), ape::Vec2(2732, 2048)}) {
        for (auto* r : {panel, skip}) {
            ape::Rect at = r->screenRect(screen);
            EXPECT_GE(at.x, 0) << r->gameObject().name << " on " << screen.x << " x " << screen.y;
            EXPECT_GE(at.y, 0) << r->gameObject().name << " on " << screen.x << " x " << screen.y;
            EXPECT_LE(at.x + at.width, screen.x)
                << r->gameObject().name << " on " << screen.x << " x " << screen.y;
            EXPECT_LE(at.y + at.height, screen.y)
                << r->gameObject().name << " on " << screen.x << " x " << screen.y;
        }
        ape::Rect p = panel->screenRect(screen), k = skip->screenRect(screen);
        // The two are apart when the button ends before the panel begins on either axis. Touching
        // edges pass: a button from y 20 to 80 clears a panel that starts at 80.
        EXPECT_TRUE(k.y + k.height <= p.y || k.x + k.width <= p.x) << "the skip button covers the narration";
    }
}

TEST(ContentStory, EveryModelTheStoryShowsIsInTheLibrary) {
    Loaded l("CutScene");
    int models = 0;
    l.each([&](ape::GameObject& o) {
        if (auto* m = o.get<ape::ModelRenderer>()) {
            ++models;
            EXPECT_NE(ape::findModel(m->model), nullptr) << o.path() << ": " << m->model;
        }
    });
    // Shows that the walk really met the story's models, since finding none would pass the check
    // inside it.
    EXPECT_GT(models, 100);
}

} // namespace
