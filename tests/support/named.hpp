#pragma once
// Every live object of a world with a given name, inactive ones included and destroyed ones left
// out: the test fixtures' way of finding what a spawner or a pick-up created or removed.
#include "platform/core/world.hpp"

#include <string>
#include <vector>

namespace apetest {

inline std::vector<ape::GameObject*> named(const ape::World& world, const std::string& name) {
    std::vector<ape::GameObject*> out;
    std::vector<ape::GameObject*> stack;
    for (auto& r : world.roots())
        stack.push_back(r.get());
    while (!stack.empty()) {
        ape::GameObject* o = stack.back();
        stack.pop_back();
        if (o->name == name && !o->isDestroyed()) out.push_back(o);
        for (auto& c : o->childList())
            stack.push_back(c.get());
    }
    return out;
}

} // namespace apetest
