#include "fixture.hpp"

#include "game/status/furious_attack.hpp"
#include "game/status/weapon_switch.hpp"

namespace weaptest {

namespace {
// Null when there is no player or it lacks the behaviour; the callers then do nothing more.
template <class T> T* onPlayer(ape::World& w) {
    ape::GameObject* p = w.findWithTag("Player");
    return p ? p->get<T>() : nullptr;
}
} // namespace

void FakeQuestManager::changeWeapon() {
    // Recorded before the switch, so the call is logged even without a player.
    calls.push_back("changeWeapon");
    if (auto* ws = onPlayer<game::WeaponSwitch>(world())) ws->nextWeapon();
}
void FakeQuestManager::startFuriousAttack() {
    if (auto* fa = onPlayer<game::FuriousAttack>(world())) fa->showTargets();
}

namespace {
// GameOver has two overloads, so the signature picks the one without arguments.
void buildQuestManager(ape::TypeBuilder<FakeQuestManager>& t) {
    t.field("questId", &FakeQuestManager::questId).field("CFPP", &FakeQuestManager::CFPP);
    t.method("hideGUI", &FakeQuestManager::hideGUI)
        .method("showGUI", &FakeQuestManager::showGUI)
        .overload<void()>("GameOver", &FakeQuestManager::GameOver)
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
// Nothing reads this flag; its initialiser exists to run the registrations.
[[maybe_unused]] const bool registered =
    ape::registerType<FakeQuestManager>("QuestManager", &buildQuestManager) &&
    ape::registerType<FakeEnemyBrain>("StandInEnemyBrain", &buildEnemy) &&
    ape::registerType<FakeAllyBrain>("StandInAllyBrain", &buildAlly);
} // namespace

} // namespace weaptest
