#include "game/status/mission_link.hpp"

#include "platform/core/by_name.hpp"

namespace game::mission_link {

// The mission library builds on this one, so the manager is reached through its registered type
// and method names rather than its header; these functions are the only call sites.

ape::Behaviour* find(ape::World& world) {
    return ape::byname::findInWorld(world, "QuestManager");
}

void gameOver(ape::Behaviour* manager) {
    ape::byname::call(manager, "GameOver");
}

void gameOver(ape::Behaviour* manager, const std::string& reason) {
    ape::byname::call(manager, "GameOver", {ape::Value::of(reason)});
}

void targetKilled(ape::Behaviour* manager, const std::string& name) {
    ape::byname::call(manager, "targetKilled", {ape::Value::of(name)});
}

std::optional<int> questId(ape::Behaviour* manager) {
    auto v = ape::byname::get(manager, "questId");
    if (!v || v->kind != ape::Kind::Int) return std::nullopt;
    return v->i;
}

} // namespace game::mission_link
