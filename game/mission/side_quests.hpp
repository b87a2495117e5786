#pragma once
// Behaviours beside the mission manager that serve particular missions: the tutorial pager, the
// celebration camera, the food collection quest, the thrown goal object, the mission end action
// and the free-mode notifier.
#include "game/common/seams.hpp"
#include "game/player/seams.hpp"
#include "platform/core/object.hpp"
#include "platform/core/reflect.hpp"

#include <string>
#include <vector>

namespace game {

class QuestManager;

class Tutorials : public ape::Behaviour {
    APE_TYPE(Tutorials)
  public:
    ape::Ref<ape::GameObject> tutorialPanel; // its children are the pages, in order
    int progress = 0;                        // the next page to show

    void tutorialOk();
};

class QuestProgress : public ape::Behaviour {
    APE_TYPE(QuestProgress)
  public:
    ape::Ref<ape::GameObject> RotCam;
    ape::Ref<ape::GameObject> rotationPoint;
    ape::Ref<QuestManager> questManager; // the scene's manager when left unset
    bool celebrate = false;

    static constexpr float DegreesPerSecond = 50;

    void onCreate() override;
    void onUpdate() override;
    void StartCelebration();
    void StopCelebration();

  private:
    ape::GameObject* selectorCams() const;
};

class CollectionQuest : public ape::Behaviour, public FoodCollection {
    APE_TYPE(CollectionQuest)
  public:
    ape::TemplateRef Meat; // the food piece to collect
    std::vector<ape::Ref<ape::GameObject>> positions;
    int counter = 0; // pieces laid out so far

    void StartQuest();
    ape::Routine starter();
    void gotOne(ape::GameObject* piece) override;

  private:
    void layOut(std::size_t index);
};

class TriggerObject : public ape::Behaviour {
    APE_TYPE(TriggerObject)
  public:
    ape::Ref<QuestManager> manager;
    float destroyDelay = 5;

    void SetTriggerObject(QuestManager* m);
    // By name: the manager found on the given object.
    void SetTriggerObjectOn(ape::GameObject* managerObject);
    void onTriggerEnter(ape::Collider& other) override;
};

class PointsAndDestinations : public ape::Behaviour, public DestinationChain {
    APE_TYPE(PointsAndDestinations)
  public:
    std::vector<ape::Ref<ape::GameObject>> objects; // revealed by showNext
    int questId = 0;
    ape::Ref<ape::GameObject> player;
    ape::Ref<QuestManager> questM;

    void onCreate() override;
    void Action();
    ape::Routine doAction();
    void showNext(ape::GameObject* triggerer) override;
    void apesStartRunning();
};

class FreeQuests : public ape::Behaviour {
    APE_TYPE(FreeQuests)
  public:
    ape::Ref<ape::GameObject> sideNotifier; // image with a text child
    ape::Ref<ape::GameObject> mate, Child1, Player;
    std::vector<int> FreeQuestVar = std::vector<int>(4);

    void StartFreeQuest(int quest);
};

} // namespace game
