// Survival meters: how many frames hunger and thirst last, their messages, the pace at other frame
// rates and while paused, refills, the health and meter bars, and the hurt flash.
#include "fixture.hpp"

#include "game/status/new_health_bar_c.hpp"

using game::NewHealthBarC;
using game::StatusC;

namespace {

// After the player dies, `status_` and `bar` point into a destroyed object. A test may then go on
// using `playerRef`, which turns false, and `qm`, which holds the messages.
class Meters : public statustest::World {
  protected:
    statustest::FakeQuestManager* qm = nullptr;
    StatusC* status_ = nullptr;
    NewHealthBarC* bar = nullptr;
    ape::Ref<ape::GameObject> playerRef;

    // The player object with its status and meters, and the HUD's bars and overlay.
    void makePlayer(bool withImages = true) {
        qm = &questManager();
        ape::GameObject& p = character("Player", "Player");
        playerRef = &p;
        status_ = &p.add<StatusC>();
        bar = &p.add<NewHealthBarC>();
        bar->allowHunger = true;
        if (!withImages) return;
        bar->health = &image("HealthBar");
        bar->hungerBar = &image("HungerBar");
        bar->thirstBar = &image("ThirstBar");
        ape::Image& hurt = image("Hurt");
        // The overlay starts hidden with alpha 0.3. A flash shows this colour first and must
        // restore it at the end, so the tests compare against it.
        hurt.colour = {1, 0, 0, 0.3f};
        hurt.gameObject().setActive(false);
        bar->hurtImage = &hurt;
    }
    ape::Image& image(const std::string& name) {
        auto& img = world.createObject(name).add<ape::Image>();
        img.type = ape::ImageType::Filled;
        return img;
    }
    // Frames until the player object is gone, at most `limit`; returns the frame count.
    int framesUntilDeath(int limit, float dt = 1.0f / 60) {
        // The reference is tested after the frame, so the count includes the frame of the death;
        // -1 means the player outlived the limit.
        for (int i = 1; i <= limit; ++i) {
            world.frame(dt);
            if (!playerRef) return i;
        }
        return -1;
    }
};

// Thirst loses 0.02 in a frame of 1/60 s, so plain division gives 5000 frames. The expected count
// is one more, so a change in how the drain is summed can shift it. Hunger drains half as fast and
// still stands near 50, which leaves a single message.
TEST_F(Meters, ThirstRunsOutOnFrame5001AndEndsTheGameWithItsMessage) {
    makePlayer();
    EXPECT_EQ(framesUntilDeath(6000), 5001);
    EXPECT_EQ(qm->calls,
              (std::vector<std::string>{"GameOver(Your player is died of Thrist. GAME OVER !!!)"}));
}

TEST_F(Meters, HungerAloneLastsTenThousandFrames) {
    makePlayer();
    int n = 0;
    while (playerRef && n < 11000) {
        // fillThirst puts thirst back to 100 whatever amount it gets, so 0 is enough. Hunger, at
        // 0.01 a frame, is then the one meter that can run out: 100 / 0.01 = 10000. The loop tests
        // `playerRef` first because `bar` goes with the player.
        bar->fillThirst(0);
        world.frame(1.0f / 60);
        ++n;
    }
    EXPECT_EQ(n, 10000);
    EXPECT_EQ(qm->calls,
              (std::vector<std::string>{"GameOver(Your player is died of Hunger. GAME OVER !!!)"}));
}

TEST_F(Meters, BothRunningOutInOneFrameReportHungerFirst) {
    makePlayer();
    world.frame(1.0f / 60);
    // One frame takes 0.01 from hunger and 0.02 from thirst, so both fall below zero together:
    // 0.005 to -0.005 and 0.01 to -0.01. The first death does not stop the thirst check, hence two
    // messages.
    bar->hunger = 0.005f;
    bar->thirst = 0.01f;
    world.frame(1.0f / 60);
    EXPECT_EQ(qm->calls,
              (std::vector<std::string>{"GameOver(Your player is died of Hunger. GAME OVER !!!)",
                                        "GameOver(Your player is died of Thrist. GAME OVER !!!)"}));
}

TEST_F(Meters, ThePaceFollowsUnscaledTimeNotTheFrameRate) {
    // Thirst drains 1.2 a second. A frame of 0.5 s takes 0.6, and 100 / 0.6 = 166.7 gives 167
    // frames; one of 3 s takes 3.6, and 27.8 gives 28. The short frames divide evenly, to 5000,
    // 2500 and 10000, and there the expected counts run one or two over.
    struct {
        float dt;
        int frames; // frames of drain until thirst runs out
    } cases[] = {{1.0f / 60, 5001}, {1.0f / 30, 2501}, {1.0f / 120, 10002}, {0.5f, 167}, {3.0f, 28}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.dt);
        ape::World fresh;
        ape::GameObject& p = fresh.createObject("Player");
        p.tag = "Player";
        p.add<StatusC>();
        auto& b = p.add<NewHealthBarC>();
        b.allowHunger = true;
        auto& qm = fresh.createObject("Hub").add<statustest::FakeQuestManager>();
        ape::Ref<ape::GameObject> ref(&p);
        int n = 0;
        while (ref && n < 20000) {
            fresh.frame(c.dt);
            ++n;
        }
        EXPECT_EQ(n, c.frames);
        EXPECT_EQ(qm.calls.size(), 1u) << "a slow frame reports the death once";
    }
}

TEST_F(Meters, DrainingGoesOnWhilePausedAndStopsWithoutAllowHunger) {
    makePlayer();
    world.setTimeScale(0);
    frames(100);
    EXPECT_NEAR(bar->thirst, 100 - 2.0f, 1e-3f);
    EXPECT_NEAR(bar->hunger, 100 - 1.0f, 1e-3f);
    bar->allowHunger = false;
    frames(100);
    EXPECT_NEAR(bar->thirst, 98.0f, 1e-3f);
}

TEST_F(Meters, EatingDrinkingAndHealing) {
    makePlayer();
    // fillHunger looks at the meter before it adds: 95 is below 100, so the full 20 goes on top.
    bar->hunger = 95;
    bar->fillHunger(20);
    EXPECT_FLOAT_EQ(bar->hunger, 115); // no upper cap
    bar->fillHunger(20);
    EXPECT_FLOAT_EQ(bar->hunger, 115); // at 100 or more nothing happens
    bar->hunger = 100;
    bar->fillHunger(20);
    EXPECT_FLOAT_EQ(bar->hunger, 100);
    bar->thirst = 3;
    bar->fillThirst(10);
    EXPECT_FLOAT_EQ(bar->thirst, 100);
    // Healing is capped, unlike eating: 70 + 40 = 110 ends at 100.
    status_->health = 70;
    bar->increaseHealth(40);
    EXPECT_EQ(status_->health, 100);
    status_->health = 30;
    bar->increaseHealth(40);
    EXPECT_EQ(status_->health, 70);
}

// The bar divides by 200: 17 gives 0.085, while 16 would give 0.08 and is drawn as 0.
// lastHealthFill() keeps the plain quotient, so 250 gives 1.25 and -30 gives -0.15 where the image
// stays between 0 and 1.
TEST_F(Meters, TheHealthBarIsFullAt200AndEmptyAt16OrLess) {
    makePlayer();
    struct {
        int health;
        float fill;
    } cases[] = {{16, 0}, {17, 0.085f}, {0, 0}, {100, 0.5f}, {200, 1}, {250, 1}, {-30, 0}};
    world.frame(1.0f / 60);
    for (auto& c : cases) {
        // Writing the field goes round OnDamage, so the rows at 0 and -30 do not kill the player
        // and the loop can go on.
        status_->health = c.health;
        world.frame(1.0f / 60);
        EXPECT_FLOAT_EQ(bar->health->fillAmount, c.fill) << c.health;
        EXPECT_DOUBLE_EQ(bar->lastHealthFill(), c.health / 200.0);
    }
}

TEST_F(Meters, MeterBarsShowTheMetersOnlyWhenBothAreSet) {
    makePlayer();
    world.frame(1.0f / 60);
    // Hunger above 100 fills the bar to 1. Thirst loses 0.02 in the frame before it is drawn:
    // 39.98 / 100 = 0.3998.
    bar->hunger = 115;
    bar->thirst = 40;
    world.frame(1.0f / 60);
    EXPECT_FLOAT_EQ(bar->hungerBar->fillAmount, 1);
    EXPECT_NEAR(bar->thirstBar->fillAmount, 0.3998f, 1e-5f);
    bar->thirstBar = nullptr;
    bar->hunger = 50;
    world.frame(1.0f / 60);
    EXPECT_FLOAT_EQ(bar->hungerBar->fillAmount, 1); // left as it was
}

TEST_F(Meters, WithoutImagesOrAStatusTheMetersStillRun) {
    makePlayer(false);
    bar->player = nullptr;
    frames(10);
    EXPECT_LT(bar->thirst, 100);
}

TEST_F(Meters, ThePlayerIsFoundByTagWhenTheSceneLeavesItEmpty) {
    // Name and tag differ, and the bar sits on another object, so neither can lead to this player
    // by chance. No frame runs before the check: adding the component is enough.
    ape::GameObject& p = character("Ape", "Player");
    p.add<StatusC>();
    auto& b = world.createObject("Hud").add<NewHealthBarC>();
    EXPECT_EQ(b.player.get(), &p);
}

class HurtFlash : public Meters {
  protected:
    ape::Image& hurt() { return *bar->hurtImage; }
};

// Alpha falls from 0.8 in steps of 0.05, one every 0.1 s: the 16th, 0.05, comes at 1.6 s, when the
// overlay hides.
TEST_F(HurtFlash, ShowsTheOwnColourThenSixteenFadingStepsAndHidesAfter1_6Seconds) {
    makePlayer();
    bar->allowHunger = false;
    world.frame(1.0f / 60);
    double t0 = world.time().time;
    status_->OnDamage(30, 0);
    EXPECT_TRUE(hurt().gameObject().activeSelf());
    EXPECT_FALSE(bar->hurtReady());
    EXPECT_FLOAT_EQ(hurt().colour.a, 0.3f);
    std::vector<float> alphas;
    float last = hurt().colour.a;
    double hiddenAt = -1;
    while (world.time().time - t0 < 2.5) {
        world.frame(1.0f / 60);
        // `last` starts at the own alpha of 0.3, so that first colour is not recorded, and testing
        // activeSelf() first leaves out the 0.3 restored on hiding.
        if (hurt().gameObject().activeSelf() && hurt().colour.a != last)
            alphas.push_back(last = hurt().colour.a);
        if (hiddenAt < 0 && !hurt().gameObject().activeSelf()) hiddenAt = world.time().time - t0;
    }
    ASSERT_EQ(alphas.size(), 15u); // 0.8 .. 0.1 while shown; 0.05 is set in the frame it hides
    EXPECT_FLOAT_EQ(alphas.front(), 0.8f);
    EXPECT_NEAR(alphas.back(), 0.1f, 1e-5f);
    EXPECT_NEAR(hiddenAt, 1.6, 1.0 / 60 + 1e-6);
    EXPECT_TRUE(bar->hurtReady());
    EXPECT_EQ(hurt().colour, (ape::Colour{1, 0, 0, 0.3f})); // the scene's colour for the next flash
    EXPECT_FLOAT_EQ(hurt().colour.r, 1);
}

TEST_F(HurtFlash, HitsDuringAFlashNeitherRestartNorExtendIt) {
    makePlayer();
    bar->allowHunger = false;
    world.frame(1.0f / 60);
    // Enough health for the 16 hits of these 8 seconds, so that no hit kills the player.
    status_->health = 100000;
    status_->maxHealth = 100000;
    int flashes = 0;
    bool was = false;
    for (int f = 0; f < 60 * 8; ++f) {
        if (f % 30 == 0) status_->OnDamage(5, 0); // every 0.5 s
        world.frame(1.0f / 60);
        bool now = hurt().gameObject().activeSelf();
        // The change from hidden to shown is what counts. A flash extended by the hits at 0.5, 1.0
        // and 1.5 s would stay shown and give 1.
        if (now && !was) ++flashes;
        was = now;
    }
    // One flash per 1.6 s and the following hit: starts at 0, 2.0, 4.0, 6.0 s.
    EXPECT_EQ(flashes, 4);
}

TEST_F(HurtFlash, OnlyPhysicalHitsThatGetPastTheDodgeFlash) {
    struct {
        const char* what;
        bool magic, dodge;
        int amount;
        bool flashes;
    } cases[] = {
        {"physical hit", false, false, 30, true},
        {"physical hit reduced to the minimum", false, false, 1, true},
        {"magic hit", true, false, 30, false},
        {"dodged hit", false, true, 30, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        ape::World fresh;
        ape::GameObject& p = fresh.createObject("Player");
        p.tag = "Player";
        auto& s = p.add<StatusC>();
        auto& b = p.add<NewHealthBarC>();
        // A hit costs its amount less 10, but at least 1: 30 leaves 80 and 1 leaves 99. The magic
        // hit costs 20 too, yet must not flash.
        s.def = 10;
        s.mdef = 10;
        s.dodge = c.dodge;
        auto& img = fresh.createObject("Hurt").add<ape::Image>();
        img.gameObject().setActive(false);
        b.hurtImage = &img;
        c.magic ? s.OnMagicDamage(c.amount, 0) : s.OnDamage(c.amount, 0);
        EXPECT_EQ(img.gameObject().activeSelf(), c.flashes);
        EXPECT_EQ(s.health, c.dodge ? 100 : 100 - (c.amount > 10 ? c.amount - 10 : 1));
    }
    // Characters not tagged "Player" never flash.
    ape::World fresh;
    ape::GameObject& e = fresh.createObject("Guard");
    e.tag = "Enemy";
    auto& s = e.add<StatusC>();
    auto& b = e.add<NewHealthBarC>();
    auto& img = fresh.createObject("Hurt").add<ape::Image>();
    img.gameObject().setActive(false);
    // The overlay is set here, so the tag alone can hold the flash back.
    b.hurtImage = &img;
    s.OnDamage(30, 0);
    EXPECT_FALSE(img.gameObject().activeSelf());
}

TEST_F(HurtFlash, DeactivatingThePlayerMidFlashHidesTheOverlayAndLetsTheNextHitFlash) {
    makePlayer();
    bar->allowHunger = false;
    world.frame(1.0f / 60);
    status_->OnDamage(30, 0);
    // Half a second into the 1.6 s. The reset must come from the deactivation itself, as no frame
    // runs before the checks; otherwise the overlay would stay up and the next hit would be
    // ignored.
    frames(30);
    status_->gameObject().setActive(false);
    EXPECT_FALSE(hurt().gameObject().activeSelf());
    EXPECT_TRUE(bar->hurtReady());
    status_->gameObject().setActive(true);
    status_->OnDamage(30, 0);
    EXPECT_TRUE(hurt().gameObject().activeSelf());
}

TEST_F(HurtFlash, TheFlashWaitsInScaledTime) {
    makePlayer();
    bar->allowHunger = false;
    world.frame(1.0f / 60);
    status_->OnDamage(30, 0);
    world.setTimeScale(0);
    // Five seconds of paused frames, well past 1.6 s, leave it shown; the later 100 frames make
    // 1.67 s and end it.
    frames(300);
    EXPECT_TRUE(hurt().gameObject().activeSelf());
    world.setTimeScale(1);
    frames(100);
    EXPECT_FALSE(hurt().gameObject().activeSelf());
}

} // namespace
