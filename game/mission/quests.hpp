#pragma once
// The quest table: per quest id, the statement shown to the player and the targets it needs.
#include "platform/core/object.hpp"

#include <string>
#include <vector>

namespace game {

// One target of a mission.
struct Kill {
    std::string name;   // the label of its row on the target panel
    std::string target; // the name reporters send, compared exactly
    int amount = 0;     // reports needed
    static void reflect(ape::RecordBuilder<Kill>& r);
};

// One mission definition; the entry at index i describes quest id i.
struct AllQuests {
    std::string name; // label for the scene author
    std::string statement;
    bool kill = false; // labels for the scene author, not read by the game
    bool reach = false;
    bool eat = false;
    std::vector<Kill> targets;
    static void reflect(ape::RecordBuilder<AllQuests>& r);
};

class Quests : public ape::Behaviour {
    APE_TYPE(Quests)
  public:
    std::vector<AllQuests> allQuests = std::vector<AllQuests>(5);
    // The loaded quest: fresh copies on every load, so counting never touches allQuests.
    std::vector<std::string> targets;
    std::vector<int> Amount;
    std::vector<std::string> labels; // what the target panel calls each target
    std::string quest;
    std::string action;

    // Loads one quest; false (the previous quest stays loaded) when there is no entry for the id.
    bool setQuest(int questId);
    std::vector<std::string> getQuestTarget() { return targets; }
    std::vector<int> getQuestTargetAmount() { return Amount; }
    std::string getStatement() { return quest; }
};

} // namespace game
