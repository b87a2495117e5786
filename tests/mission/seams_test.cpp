// The mission manager's calls into behaviours of other subsystems that reach it through their
// seams: the driving mode, the target arrow, the submit text, the score text, the performance
// switch and the drinking sound. Stand-ins on the hub receive them; without them each is skipped
// and said once in the log.
#include "fixture.hpp"

#include "game/common/keys.hpp"
#include "game/common/seams.hpp"
#include "game/hud/seams.hpp"
#include "game/menus/seams.hpp"
#include "game/player/seams.hpp"
#include "game/vehicles/seams.hpp"
#include "platform/audio/audio.hpp"
#include "platform/log/log.hpp"
#include "platform/store/settings_store.hpp"
#include "platform/ui/ui.hpp"

#include <gtest/gtest.h>

using namespace missiontest;

namespace {

class Driving : public ape::Behaviour, public game::VehicleDriving {
    APE_TYPE(Driving)
  public:
    bool driving = false;
    void OnTriggerVehicle(ape::GameObject*, bool) override {}
    bool inVehicleMode() const override { return driving; }
};
class Arrow : public ape::Behaviour, public game::TargetArrow {
    APE_TYPE(Arrow)
  public:
    ape::Ref<ape::GameObject> target;
    int calls = 0;
    void setTarget(ape::GameObject* t) override {
        target = t;
        ++calls;
    }
};
class Interaction : public ape::Behaviour, public game::InteractionHub {
    APE_TYPE(Interaction)
  public:
    ape::Ref<ape::GameObject> submit;
    void OnInteractActivate(ape::GameObject*, ape::GameObject*) override {}
    void OnInteractDeactivate() override {}
    ape::GameObject* submitText() const override { return submit.get(); }
};
class Texts : public ape::Behaviour, public game::HudEventTexts {
    APE_TYPE(Texts)
  public:
    ape::Ref<ape::GameObject> score;
    ape::GameObject* scoreText() const override { return score.get(); }
    ape::GameObject* waitText() const override { return nullptr; }
};
class Performance : public ape::Behaviour, public game::PerformanceSwitch {
    APE_TYPE(Performance)
  public:
    std::vector<int> set;
    void SetPerformance(int questNum) override { set.push_back(questNum); }
};
class Sounds : public ape::Behaviour, public game::SceneSounds {
    APE_TYPE(Sounds)
  public:
    int picks = 0;
    void PlayPickObjectSound() override { ++picks; }
    void PlayKickSound() override {}
    void PlayOpenDoorSound() override {}
    void PlayfallSound() override {}
    void PlayBullyLaughSound() override {}
    void PlayTeacherHitSound() override {}
    ape::SoundRef drinkSound() const override { return {"gulp"}; }
};
template <class T> void plain(ape::TypeBuilder<T>&) {}
[[maybe_unused]] const bool registered =
    ape::registerType<Driving>("SeamDriving", &plain<Driving>) &&
    ape::registerType<Arrow>("SeamArrow", &plain<Arrow>) &&
    ape::registerType<Interaction>("SeamInteraction", &plain<Interaction>) &&
    ape::registerType<Texts>("SeamTexts", &plain<Texts>) &&
    ape::registerType<Performance>("SeamPerformance", &plain<Performance>) &&
    ape::registerType<Sounds>("SeamSounds", &plain<Sounds>);

// Quest `id` starting, with `configure` adding to the scene before it comes live.
void play(MissionScene& s, int id, const std::function<void()>& configure = {}) {
    s.world.store().setInt(game::keys::Tutorial, 0);
    s.world.store().setInt(game::keys::Quest, id);
    s.begin(std::vector<game::AllQuests>(19, quest("Go", {{"Student", 3}})), 0, configure);
}

TEST(MissionSeams, ReachTheBehavioursOnTheHub) {
    MissionScene s;
    game::process::gameplay.count = 1;
    ape::GameObject& submit = s.world.createObject("SubmitText");
    submit.setActive(false);
    ape::GameObject& score = s.world.createObject("ScoreText");
    auto& scoreLabel = score.add<ape::Text>();
    Driving* driving = nullptr;
    Performance* performance = nullptr;
    Arrow *arrow = nullptr, *otherArrow = nullptr;
    // The hub's neighbours come live with it, so they are added before the scene starts.
    play(s, 2, [&] { // a hand-in mission: its submit text shows
        driving = &s.hub->add<Driving>();
        s.hub->add<Interaction>().submit = &submit;
        s.hub->add<Texts>().score = &score;
        performance = &s.hub->add<Performance>();
        s.hub->add<Sounds>();
        arrow = &s.arrows[1]->add<Arrow>();
        otherArrow = &s.arrows[0]->add<Arrow>();
    });
    EXPECT_TRUE(submit.activeSelf());
    EXPECT_EQ(performance->set, std::vector<int>{2});
    EXPECT_EQ(s.qm->hudEventHandler.get(), static_cast<game::HudEventTexts*>(s.hub->get<Texts>()));

    s.qm->setArrowDirection(s.qm->points[3]);
    EXPECT_EQ(arrow->target.get(), s.qm->points[3].get());
    EXPECT_EQ(otherArrow->calls, 0); // only the selected character's arrow

    s.qm->targetGoal("Student");
    s.qm->targetGoal("Student");
    EXPECT_EQ(scoreLabel.text, "2");

    // In a vehicle the HUD comes back without the on-foot joystick; on foot with it.
    struct Case {
        bool driving;
        bool joystick;
    } cases[] = {{true, false}, {false, true}};
    for (const Case& c : cases) {
        driving->driving = c.driving;
        s.qm->hideGUI();
        runSeconds(s.world, 0.1f);
        s.qm->showGUI();
        EXPECT_EQ(s.dogs->joysticks->activeSelf(), c.joystick) << c.driving;
    }

    auto* silent = ape::AudioSystem::of(s.world).silent();
    ASSERT_NE(silent, nullptr);
    silent->clearRecord();
    s.qm->drink();
    ASSERT_EQ(silent->record().size(), 1u);
    EXPECT_EQ(silent->record()[0].clip, "gulp");
    EXPECT_NEAR(silent->record()[0].volume, 0.9f, 1e-5f);
    game::process::resetAll();
}

TEST(MissionSeams, WithoutTheirBehavioursEachIsSkippedAndSaidOnce) {
    MissionScene s;
    ape::LogCapture log;
    play(s, 2);
    for (int i = 0; i < 2; ++i) {
        s.qm->getQuest(2);
        s.qm->showGUI();
        s.qm->targetGoal("Student");
        s.qm->setArrowDirection(s.qm->points[1]);
        s.qm->drink();
    }
    runSeconds(s.world, 0.1f);
    for (const char* missing : {"DrivingManager", "arrow", "Interactable", "HUDEventHandler",
                                "PerformanceManager", "SoundContainer"})
        EXPECT_EQ(log.count(std::string("QuestManager: no ") + missing), 1u) << missing;
    EXPECT_TRUE(
        log.contains("QuestManager: no PerformanceManager on /Scene/GameManager; its calls are skipped"));
    // Without a driving manager the player counts as on foot: the HUD comes back with the joystick.
    s.qm->showGUI();
    EXPECT_TRUE(s.dogs->joysticks->activeSelf());
}

} // namespace
