#include "game/status/mission_link.hpp"

#include "platform/log/log.hpp"

namespace game::mission_link {

// The mission library builds on this one, so the manager is reached through its registered type
// and method names rather than its header; these functions are the only call sites.
namespace {
const ape::TypeInfo* managerType() {
    return ape::TypeInfo::find("QuestManager");
}

void call(ape::Behaviour* manager, const char* method, std::span<const ape::Value> args) {
    if (!manager) return;
    if (const ape::MethodInfo* m = manager->typeInfo().findMethod(method, args))
        m->call(*manager, args);
    else
        ape::log("QuestManager has no ", method, " taking these arguments");
}
} // namespace

ape::Behaviour* find(ape::World& world) {
    const ape::TypeInfo* t = managerType();
    return t ? world.findFirstOfType(*t) : nullptr;
}

void gameOver(ape::Behaviour* manager) {
    call(manager, "GameOver", {});
}

void gameOver(ape::Behaviour* manager, const std::string& reason) {
    ape::Value v = ape::Value::of(reason);
    call(manager, "GameOver", std::span(&v, 1));
}

void targetKilled(ape::Behaviour* manager, const std::string& name) {
    ape::Value v = ape::Value::of(name);
    call(manager, "targetKilled", std::span(&v, 1));
}

std::optional<int> questId(ape::Behaviour* manager) {
    if (!manager) return std::nullopt;
    const ape::FieldInfo* f = manager->typeInfo().field("questId");
    if (!f) return std::nullopt;
    ape::Value v = f->get(manager);
    if (v.kind != ape::Kind::Int) return std::nullopt;
    return v.i;
}

} // namespace game::mission_link
