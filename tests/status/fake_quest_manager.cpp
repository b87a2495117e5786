#include "fixture.hpp"

namespace statustest {

// Combat finds it through its seam, as it would the real manager; registered under a name of its own.
namespace {
void buildFake(ape::TypeBuilder<FakeQuestManager>& t) {
    t.field("questId", &FakeQuestManager::questId);
    t.overload<void()>("GameOver", &FakeQuestManager::GameOver);
    t.overload<void(std::string)>("GameOver", &FakeQuestManager::GameOver);
    t.method("targetKilled", &FakeQuestManager::targetKilled);
}
[[maybe_unused]] const bool fakeRegistered =
    ape::registerType<FakeQuestManager>("StandInQuestManager", &buildFake);
} // namespace

} // namespace statustest
