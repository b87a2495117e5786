// What the player sees of a hit: the damage pop-up's text and placement, its rise and fade, and the
// immediate-mode health display.
#include "fixture.hpp"

#include "game/status/bullet_status_c.hpp"
#include "game/status/effects.hpp"
#include "game/status/health_bar_c.hpp"
#include "platform/camera/camera.hpp"
#include "platform/ui/gui.hpp"
#include "platform/ui/ui.hpp"

#include <algorithm>
#include <cmath>

using game::BulletStatusC;
using game::HealthBarC;
using game::StatusC;

namespace {

class Popups : public statustest::World {
  protected:
    ape::TemplateRef popup;
    void SetUp() override {
        ape::ObjectDesc root;
        ape::BehaviourDesc rise;
        rise.type = "DamagePopupC";
        root.behaviours.push_back(rise);
        ape::ObjectDesc label;
        label.name = "Label";
        ape::BehaviourDesc text;
        text.type = "Text";
        label.behaviours.push_back(text);
        root.children.push_back(label);
        popup = addTemplate("Popup", root);
    }
    BulletStatusC& carrier(const std::string& side) {
        auto& b = world.createObject("Melee(Clone)").add<BulletStatusC>();
        b.shooterTag = side;
        b.Popup = popup;
        b.totalDamage = 30;
        return b;
    }
    // Pop-ups marked as destroyed can still be among the roots, so they are skipped. The others
    // must have a Text in a child, since its text is read directly.
    std::vector<std::string> popupTexts() {
        std::vector<std::string> out;
        for (auto& r : world.roots())
            if (r->name == "Popup(Clone)" && !r->isDestroyed())
                out.push_back(r->getInChildren<ape::Text>(true)->text);
        return out;
    }
};

TEST_F(Popups, PopupsShowTheResultWherePartsSay) {
    // Player side: over the victim, with the attack's rotation; enemy side: at the attack object.
    for (bool playerSide : {true, false}) {
        // Attack and victim stand apart, at (1, 2, 3) and (7, 0, 7), so the position tells which
        // of the two was used.
        auto& b = carrier(playerSide ? "Player" : "Enemy");
        b.transform().setPosition({1, 2, 3});
        b.transform().setRotation(ape::quatFromEuler({0, 30, 0}));
        StatusC& v = status("Victim", playerSide ? "Enemy" : "Player");
        v.transform().setPosition({7, 0, 7});
        b.hit(v.gameObject());
        ape::GameObject* p = world.findByName("Popup(Clone)");
        ASSERT_NE(p, nullptr);
        ape::Vec3 want = playerSide ? ape::Vec3(7, 0, 7) : ape::Vec3(1, 2, 3);
        EXPECT_NEAR(glm::length(p->transform.position() - want), 0, 1e-5f);
        // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1.
        EXPECT_NEAR(std::abs(glm::dot(p->transform.rotation(), b.transform().rotation())), 1, 1e-5f);
        EXPECT_EQ(popupTexts(), (std::vector<std::string>{"30"}));
        // The frame after destroy() clears the objects away; otherwise findByName could return the
        // first round's pop-up in the second round.
        for (auto& r : world.roots())
            world.destroy(r.get());
        frames(1);
    }
}

TEST_F(Popups, PopupTextsForEvadedAndDeadVictims) {
    StatusC& dodger = status("Player", "Player");
    dodger.dodge = true;
    carrier("Enemy").hit(dodger.gameObject());
    EXPECT_EQ(popupTexts(), (std::vector<std::string>{"Evaded"}));
    frames(1);
    for (auto& r : world.roots())
        if (r->name == "Popup(Clone)") world.destroy(r.get());
    frames(1);

    StatusC& gone = status("Guard", "Enemy");
    // One point of health makes the hit of 5 deadly. No frame runs afterwards, so the dead victim
    // can still be hit, and the pop-up shows the attack's own total, 77.
    gone.health = 1;
    gone.OnDamage(5, 0);
    auto& b = carrier("Player");
    b.totalDamage = 77;
    b.hit(gone.gameObject());
    EXPECT_EQ(b.popDamage, "77");
    EXPECT_EQ(popupTexts(), (std::vector<std::string>{"77"}));
}

TEST_F(Popups, APopupWithoutTextIsLogged) {
    ape::LogCapture log;
    auto& b = carrier("Player");
    b.Popup = addTemplate("BarePopup");
    b.hit(status("Guard").gameObject());
    EXPECT_TRUE(log.contains("Damage pop-up BarePopup(Clone) has no Text"));
}

TEST_F(Popups, APopupRisesFadesAndGoesAfterItsLifetime) {
    auto& b = carrier("Player");
    StatusC& v = status("Guard");
    b.hit(v.gameObject());
    // `p` turns false when the object goes, while `t` would dangle, so `t` is read after `p` has
    // been checked.
    ape::Ref<ape::GameObject> p(world.findByName("Popup(Clone)"));
    ASSERT_TRUE(p);
    ape::Text* t = p->getInChildren<ape::Text>(true);
    float a0 = t->colour.a;
    // Half of a life of about 1 s: it climbs 1.5 units a second, so 0.75, and half of the alpha is
    // left. The tolerance of 0.03 is a little more than one frame's rise, 0.025. By frame 62 it is
    // gone.
    frames(30);
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->transform.position().y, 0.75f, 0.03f);
    EXPECT_NEAR(t->colour.a, a0 * 0.5f, 0.03f);
    frames(32);
    EXPECT_FALSE(p);
}

// Blows in quick succession on one victim: each number stands above the ones still shown, and a
// number over a HUD panel is not drawn there.
TEST_F(Popups, PopupsAtOneSpotStackAndNoneShowsOverAPanel) {
    StatusC& v = status("Guard");
    v.transform().setPosition({0, 0, 5});
    // Rising alone would part pop-ups born a frame apart by just 0.025, so gaps of about 0.5 must
    // come from stacking.
    for (int i = 0; i < 3; ++i) {
        carrier("Player").hit(v.gameObject());
        frames(1);
    }
    std::vector<float> heights;
    for (auto& r : world.roots())
        if (r->name == "Popup(Clone)" && !r->isDestroyed()) heights.push_back(r->transform.position().y);
    ASSERT_EQ(heights.size(), 3u);
    std::sort(heights.begin(), heights.end());
    EXPECT_GE(heights[1] - heights[0], 0.49f);
    EXPECT_GE(heights[2] - heights[1], 0.49f);

    ape::GameObject& cam = world.createObject("Camera");
    cam.add<ape::Camera>();
    ape::GameObject& hud = world.createObject("HUD");
    hud.add<ape::Canvas>();
    ape::GameObject& panel = world.createObject("Panel", &hud);
    auto& rect = panel.add<ape::RectTransform>();
    // Anchors from 0 to 1 with no extra size stretch the panel over the whole canvas, so wherever
    // the pop-ups land on the screen, they are under it.
    rect.anchorMin = {0, 0, 0};
    rect.anchorMax = {1, 1, 0};
    rect.sizeDelta = {0, 0, 0};
    panel.add<ape::Image>();
    auto alphas = [&] {
        std::vector<float> out;
        for (auto& r : world.roots())
            if (r->name == "Popup(Clone)" && !r->isDestroyed())
                out.push_back(r->getInChildren<ape::Text>(true)->colour.a);
        return out;
    };
    // The pop-ups are a few frames old, well inside their 1 s, so there are alphas to check.
    // Hiding sets 0 but does not end them: they come back once the panel is off.
    frames(1);
    for (float a : alphas())
        EXPECT_EQ(a, 0.0f);
    panel.setActive(false);
    frames(1);
    for (float a : alphas())
        EXPECT_GT(a, 0.0f);
}

TEST_F(Popups, LifetimeRemovesItsObjectInScaledTime) {
    ape::GameObject& o = world.createObject("Melee(Clone)");
    // 0.2 s is 12 frames. The 60 paused frames do not count; 1 + 11 makes 12, where the object
    // still stands, and two more take it away.
    o.add<game::LifetimeC>().lifetime = 0.2f;
    ape::Ref<ape::GameObject> ref(&o);
    frames(1);
    world.setTimeScale(0);
    frames(60);
    EXPECT_TRUE(ref);
    world.setTimeScale(1);
    frames(11);
    EXPECT_TRUE(ref);
    frames(2);
    EXPECT_FALSE(ref);
}

class HealthDisplay : public statustest::World {
  protected:
    // A new pass builds the list anew, so a reference from an earlier pass must not be relied on
    // after the next one.
    const std::vector<ape::GuiCommand>& pass() {
        ape::Gui& gui = ape::Gui::of(world);
        gui.runPass(world);
        return gui.commands();
    }
};

TEST_F(HealthDisplay, DrawsFrameBarsLevelAndTextsFromThePlayersStatus) {
    StatusC& s = status("Ape", "Player");
    // The bars are 160 wide when full: 75/100 gives 120, 40/80 gives 80 and 25/125 gives 32.
    s.health = 75;
    s.mana = 40;
    s.maxMana = 80;
    s.exp = 25;
    s.maxExp = 125;
    s.level = 3;
    auto& hb = world.createObject("Hud").add<HealthBarC>();
    hb.maxHpBar = "frame";
    hb.hpBar = "hp";
    hb.mpBar = "mp";
    hb.expBar = "xp";
    EXPECT_EQ(hb.player.get(), &s.gameObject());
    EXPECT_FLOAT_EQ(hb.textWidth(), 160);
    frames(1);
    auto& cmds = pass();
    ASSERT_EQ(cmds.size(), 7u);
    using T = ape::GuiCommand::Type;
    struct {
        T type;
        ape::Rect rect;
        std::string what;
    } want[] = {
        {T::Texture, {20, 20, 310, 115}, "frame"}, {T::Texture, {152, 48, 120, 19}, "hp"},
        {T::Texture, {152, 71, 80, 19}, "mp"},     {T::Texture, {152, 94, 32, 8}, "xp"},
        {T::Label, {24, 86, 50, 50}, "3"},         {T::Label, {152, 48, 160, 19}, "75/100"},
        {T::Label, {152, 71, 160, 19}, "40/80"},
    };
    // The order matters: textures first, then labels. The size check above keeps the index inside
    // `want`, which has one row per command.
    for (std::size_t i = 0; i < cmds.size(); ++i) {
        SCOPED_TRACE(want[i].what);
        EXPECT_EQ(cmds[i].type, want[i].type);
        EXPECT_NEAR(cmds[i].rect.x, want[i].rect.x, 1e-3f);
        EXPECT_NEAR(cmds[i].rect.y, want[i].rect.y, 1e-3f);
        EXPECT_NEAR(cmds[i].rect.width, want[i].rect.width, 1e-3f);
        EXPECT_NEAR(cmds[i].rect.height, want[i].rect.height, 1e-3f);
        EXPECT_EQ(want[i].type == T::Texture ? cmds[i].texture : cmds[i].text, want[i].what);
    }
}

TEST_F(HealthDisplay, NothingIsDrawnWithoutAPlayerAndEmptyMaximaDrawEmptyBars) {
    auto& hb = world.createObject("Hud").add<HealthBarC>();
    frames(1);
    EXPECT_TRUE(pass().empty());
    StatusC& s = status("Guard");
    // A maximum of 0 must give width 0, not a division by zero; commands 2 and 3 are the mana and
    // experience bars.
    s.maxMana = 0;
    s.maxExp = 0;
    hb.player = &s.gameObject();
    auto& cmds = pass();
    ASSERT_EQ(cmds.size(), 7u);
    EXPECT_FLOAT_EQ(cmds[2].rect.width, 0);
    EXPECT_FLOAT_EQ(cmds[3].rect.width, 0);
    // destroyNow() needs no frame, so the display finds its player gone in the next pass and draws
    // nothing, as at the start.
    world.destroyNow(&s.gameObject());
    EXPECT_TRUE(pass().empty());
}

} // namespace
