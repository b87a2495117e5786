#include "fixture.hpp"

#include "platform/core/by_name.hpp"

namespace weaptest {

void FakeQuestManager::changeWeapon() {
    calls.push_back("changeWeapon");
    ape::byname::call(ape::byname::find(world().findWithTag("Player"), "WeaponSwitch"), "nextWeapon");
}
void FakeQuestManager::startFuriousAttack() {
    ape::byname::call(ape::byname::find(world().findWithTag("Player"), "FuriousAttack"), "showTargets");
}

namespace {
void buildQuestManager(ape::TypeBuilder<FakeQuestManager>& t) {
    t.field("questId", &FakeQuestManager::questId).field("CFPP", &FakeQuestManager::CFPP);
    t.method("hideGUI", &FakeQuestManager::hideGUI)
        .method("showGUI", &FakeQuestManager::showGUI)
        .method("GameOver", &FakeQuestManager::GameOver)
        .method("targetKilled", &FakeQuestManager::targetKilled)
        .method("changeWeapon", &FakeQuestManager::changeWeapon)
        .method("startFuriousAttack", &FakeQuestManager::startFuriousAttack);
}
void buildEnemy(ape::TypeBuilder<FakeEnemyBrain>& t) {
    t.field("followTarget", &FakeEnemyBrain::followTarget);
}
void buildAlly(ape::TypeBuilder<FakeAllyBrain>& t) {
    t.field("master", &FakeAllyBrain::master);
}
[[maybe_unused]] const bool registered =
    ape::registerType<FakeQuestManager>("QuestManager", &buildQuestManager) &&
    ape::registerType<FakeEnemyBrain>("AIsetC", &buildEnemy) &&
    ape::registerType<FakeAllyBrain>("AIfriendC", &buildAlly);
} // namespace

} // namespace weaptest
