#pragma once
// A behaviour that writes every hook it gets into a shared journal, for order tests.
#include "platform/core/world.hpp"

#include <string>
#include <vector>

namespace apetest {

inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

class Recorder : public ape::Behaviour {
    APE_TYPE(Recorder)
  public:
    std::string label = "r";
    int hits = 0;
    void note(const char* hook) { journal().push_back(label + "." + hook); }
    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void onStart() override { note("start"); }
    void onUpdate() override { note("update"); }
    void onLateUpdate() override { note("late"); }
    void onDestroy() override { note("destroy"); }
    void Hit() {
        ++hits;
        note("Hit");
    }
    void Flinch(float amount) {
        hits += static_cast<int>(amount);
        note("Flinch");
    }
};

// Builds a description of an object with one Recorder labelled `label`.
inline ape::ObjectDesc recorderDesc(const std::string& name, const std::string& label, bool active = true) {
    ape::ObjectDesc d;
    d.name = name;
    d.active = active;
    ape::BehaviourDesc b;
    b.type = "Recorder";
    b.fields.push_back({"label", ape::Value::of(label)});
    d.behaviours.push_back(b);
    return d;
}

// Journal entries that match one hook, in order.
inline std::vector<std::string> entries(const std::string& hook) {
    std::vector<std::string> out;
    for (auto& e : journal())
        if (e.size() > hook.size() && e.compare(e.size() - hook.size(), hook.size(), hook) == 0)
            out.push_back(e);
    return out;
}

} // namespace apetest
