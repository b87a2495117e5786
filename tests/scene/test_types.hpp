#pragma once
// Behaviour types for the scene-data tests: one with a field of every kind, and a probe that
// notes its hooks and the calls it receives.
#include "platform/core/world.hpp"

#include <string>
#include <vector>

namespace scenetest {

enum class Mood { Calm, Angry, Asleep };

struct Entry {
    std::string label;
    int amount = 0;
    ape::Ref<ape::GameObject> where;
    static void reflect(ape::RecordBuilder<Entry>& b);
};

class Probe;

class AllKinds : public ape::Behaviour {
    APE_TYPE(AllKinds)
  public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string title;
    ape::Vec3 offset{0.0f};
    ape::Quat turn{1, 0, 0, 0};
    ape::Colour tint;
    Mood mood = Mood::Calm;
    ape::Ref<ape::GameObject> target;
    ape::Ref<Probe> probe;
    ape::TemplateRef spawn;
    ape::SoundRef sound;
    ape::AnimClipRef clip;
    Entry entry;
    std::vector<int> numbers;
    std::vector<Entry> entries;
    std::vector<ape::Ref<ape::GameObject>> targets;
};

// Journal of what happened to probes, shared by all of them.
std::vector<std::string>& journal();

class Probe : public ape::Behaviour {
    APE_TYPE(Probe)
  public:
    std::string label = "p";
    int hits = 0;
    std::string lastText;
    int lastInt = 0;
    float lastFloat = 0;
    ape::Vec3 lastVec{0.0f};
    ape::GameObject* lastObject = nullptr;
    void note(const std::string& what) { journal().push_back(label + "." + what); }
    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void onStart() override { note("start"); }
    void onDestroy() override { note("destroy"); }
    void Hit() {
        ++hits;
        note("Hit");
    }
    void Say(std::string s) {
        lastText = s;
        note("Say(" + s + ")");
    }
    void Count(int i) {
        lastInt = i;
        note("Count(" + std::to_string(i) + ")");
    }
    void Scale(float f) {
        lastFloat = f;
        note("Scale");
    }
    void Aim(ape::Vec3 v) { lastVec = v; }
    void Pick(ape::GameObject* o) { lastObject = o; }
    void Two(int a, std::string b) {
        lastInt = a;
        lastText = b;
    }
    void GameOver() { note("GameOver()"); }
    void GameOver(std::string why) { note("GameOver(" + why + ")"); }
};

// Calls a method by name during its update, to test loads asked for inside a frame.
class SceneSwitcher : public ape::Behaviour {
    APE_TYPE(SceneSwitcher)
  public:
    std::string scene;
    bool async = false;
    bool finishedHook = false;
    void onUpdate() override;
};

} // namespace scenetest

APE_ENUM(scenetest::Mood, "Calm", "Angry", "Asleep")
