#include "fixture.hpp"

namespace statustest {

// Registered under the mission manager's name, so combat finds it as it would the real one.
namespace {
void buildFake(ape::TypeBuilder<FakeQuestManager>& t) {
    t.field("questId", &FakeQuestManager::questId);
    t.overload<void()>("GameOver", &FakeQuestManager::GameOver);
    t.overload<void(std::string)>("GameOver", &FakeQuestManager::GameOver);
    t.method("targetKilled", &FakeQuestManager::targetKilled);
}
[[maybe_unused]] const bool fakeRegistered = ape::registerType<FakeQuestManager>("QuestManager", &buildFake);
} // namespace

} // namespace statustest
