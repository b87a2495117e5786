/*
 * Turns one row of the mission table into the loaded quest: its statement plus parallel lists of
 * target names, amounts and labels. The getters return those lists by value, so a caller that
 * counts down its list leaves the loaded quest unchanged.
 */
#include "game/mission/quests.hpp"

#include "platform/log/log.hpp"

namespace game {

void Kill::reflect(ape::RecordBuilder<Kill>& r) {
    r.field("name", &Kill::name).field("target", &Kill::target).field("amount", &Kill::amount);
}

void AllQuests::reflect(ape::RecordBuilder<AllQuests>& r) {
    r.field("name", &AllQuests::name)
        .field("statement", &AllQuests::statement)
        .field("kill", &AllQuests::kill)
        .field("reach", &AllQuests::reach)
        .field("eat", &AllQuests::eat)
        .field("targets", &AllQuests::targets);
}

bool Quests::setQuest(int questId) {
    // A negative id has no entry either; indexing with it would read outside the table.
    if (questId < 0 || questId >= static_cast<int>(allQuests.size())) {
        // With five entries, ids 0 to 4 load; 5 or -1 returns here before any member is written.
        ape::log("No further quests are added !");
        return false;
    }
    const AllQuests& entry = allQuests[static_cast<std::size_t>(questId)];
    quest = "" + entry.statement;
    // The three lists get the same length, so index i means the same target in each.
    targets = std::vector<std::string>(entry.targets.size());
    Amount = std::vector<int>(entry.targets.size());
    labels = std::vector<std::string>(entry.targets.size());
    for (std::size_t i = 0; i < entry.targets.size(); ++i) {
        const Kill& k = entry.targets[i];
        targets[i] = k.target;
        Amount[i] = k.amount;
        // A target with an empty name is labelled by its target string; reports are still matched
        // against target, not the label.
        labels[i] = k.name.empty() ? k.target : k.name;
    }
    return true;
}

APE_REGISTER(Quests, t) {
    t.field("allQuests", &Quests::allQuests)
        .field("targets", &Quests::targets)
        .field("Amount", &Quests::Amount)
        .field("labels", &Quests::labels)
        .field("quest", &Quests::quest)
        .field("action", &Quests::action);
    t.method("setQuest", &Quests::setQuest);
    t.method("getQuestTarget", &Quests::getQuestTarget);
    t.method("getQuestTargetAmount", &Quests::getQuestTargetAmount);
    t.method("getStatement", &Quests::getStatement);
}

} // namespace game
