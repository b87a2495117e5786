// Who a death is reported to: the player ends the mission, anyone else is a killed target, a named
// cause reaches the game-over panel; the object goes at the end of the frame and leaves its body.
#include "fixture.hpp"

using game::StatusC;

namespace {

class Death : public statustest::World {};

TEST_F(Death, ReportsDependOnTagNameAndCause) {
    // The tag and the name are judged separately. Ape is tagged Player, so its death by a hit ends
    // the mission, and as its name is not Player it is reported as a killed target as well. With a
    // named cause the target report falls away, so a guard that drowns reports nothing.
    struct {
        const char* name;
        const char* tag;
        const char* reason; // null: killed by a hit
        std::vector<std::string> calls;
    } cases[] = {
        {"Player", "Player", nullptr, {"GameOver()"}},
        {"Ape", "Player", nullptr, {"GameOver()", "targetKilled(Ape)"}},
        {"Guard", "Enemy", nullptr, {"targetKilled(Guard)"}},
        {"Friend", "Ally", nullptr, {"targetKilled(Friend)"}},
        {"Player",
         "Player",
         "Your player is died of Thrist. GAME OVER !!!",
         {"GameOver(Your player is died of Thrist. GAME OVER !!!)"}},
        {"Ape", "Player", "drowned", {"GameOver(drowned)"}},
        {"Guard", "Enemy", "drowned", {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.tag);
        // A world for each case keeps one manager per world, so calls from one row cannot reach
        // the next.
        ape::World fresh;
        auto& qm = fresh.createObject("Hub").add<statustest::FakeQuestManager>();
        ape::GameObject& o = fresh.createObject(c.name);
        o.tag = c.tag;
        auto& s = o.add<StatusC>();
        fresh.frame(1.0f / 60);
        if (c.reason) {
            s.Death(c.reason);
            EXPECT_FALSE(s.isDead()); // a named cause leaves the statistics alone
        } else {
            s.health = 3;
            EXPECT_EQ(s.OnDamage(3, 0), "3");
            EXPECT_TRUE(s.isDead());
        }
        EXPECT_EQ(qm.calls, c.calls);
        // Death only marks the object. It is still there to be referred to until the next frame
        // has run.
        ape::Ref<ape::GameObject> ref(&o);
        fresh.frame(1.0f / 60);
        EXPECT_FALSE(ref) << "destroyed at the end of the frame";
    }
}

TEST_F(Death, HitsAfterDeathInTheSameFrameReportNothingMore) {
    auto& qm = questManager();
    StatusC& s = status("Guard");
    frames(1);
    s.health = 5;
    s.OnDamage(5, 0);
    // The object outlives the first hit until the frame ends, so these calls reach a character
    // that is already dead.
    s.OnDamage(5, 0);
    s.OnMagicDamage(5, 0);
    EXPECT_EQ(qm.calls, (std::vector<std::string>{"targetKilled(Guard)"}));
}

TEST_F(Death, TheBodyIsLeftRaisedWithTheDeadCharactersRotation) {
    ape::TemplateRef body = addTemplate("GuardBody");
    StatusC& s = status("Guard");
    s.deathBody = body;
    s.transform().setPosition({3, 1, -2});
    ape::Quat turn = ape::quatFromEuler({0, 90, 0});
    s.transform().setRotation(turn);
    ape::LogCapture log;
    s.Death();
    ape::GameObject* b = world.findByName("GuardBody(Clone)");
    ASSERT_NE(b, nullptr);
    // The body appears 0.7 above the character: 1 + 0.7 = 1.7. The other coordinates are taken
    // over unchanged.
    EXPECT_NEAR(b->transform.position().y, 1.7f, 1e-5f);
    EXPECT_NEAR(b->transform.position().x, 3.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(b->transform.rotation(), turn), 1.0f, 1e-5f);
    EXPECT_FALSE(log.contains("This Object didn't assign the Death Body"));
}

TEST_F(Death, WithoutABodyTheLineIsLoggedAndDeathCompletes) {
    auto& qm = questManager();
    StatusC& s = status("Guard");
    // Taken before Death, and checked only after a frame, since the object is removed at the
    // frame's end.
    ape::Ref<ape::GameObject> ref(&s.gameObject());
    ape::LogCapture log;
    s.Death();
    EXPECT_EQ(log.count("This Object didn't assign the Death Body"), 1u);
    EXPECT_EQ(qm.calls.size(), 1u);
    frames(1);
    EXPECT_FALSE(ref);
}

TEST_F(Death, WithoutAMissionManagerDeathStillRemovesTheCharacter) {
    StatusC& s = status("Player", "Player");
    ape::Ref<ape::GameObject> ref(&s.gameObject());
    frames(1);
    s.health = 1;
    s.OnDamage(50, 0);
    frames(1);
    EXPECT_FALSE(ref);
}

TEST_F(Death, APlayerKilledBeforeItsFirstFrameStillEndsTheMission) {
    auto& qm = questManager();
    StatusC& s = status("Player", "Player");
    // No frame has run yet, so the manager has to be found at the time of death and not only in
    // first-frame set-up.
    s.Death("fell");
    EXPECT_EQ(qm.calls, (std::vector<std::string>{"GameOver(fell)"}));
}

TEST_F(Death, FuriousKillReportsThePreyInLowerCaseAndRemovesIt) {
    auto& qm = questManager();
    StatusC& s = status("Player", "Player");
    // The prey has no StatusC, so the kill works on the bare object and its name.
    ape::GameObject& prey = character("PoliceMan");
    ape::Ref<ape::GameObject> ref(&prey);
    s.FuriousKill(&prey, nullptr);
    EXPECT_EQ(qm.calls, (std::vector<std::string>{"targetKilled(policeman)"}));
    frames(1);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(s.gameObject().isLive());
    // A null prey has to be accepted without a crash.
    s.FuriousKill(nullptr, nullptr); // nothing to kill
}

TEST_F(Death, TheMinimapMarkIsShownAtTheFirstFrame) {
    ape::GameObject& mark = world.createObject("Mark");
    mark.setActive(false);
    StatusC& s = status("Guard");
    s.minimapMark = &mark;
    // Setting the field alone does not show the mark; that happens in the first frame.
    EXPECT_FALSE(mark.activeSelf());
    frames(1);
    EXPECT_TRUE(mark.activeSelf());
}

} // namespace
