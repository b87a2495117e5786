/*
 * Registers the test behaviours' fields and methods under the names that scene text and calls by
 * name use, and holds the journal to which probes and the switcher append. The switcher asks for a
 * scene from inside its update and then journals that it is still running, which lets tests
 * compare that entry with the old scene's teardown.
 */
#include "tests/scene/test_types.hpp"

#include "platform/scene/scene_manager.hpp"

namespace scenetest {

// Built on the first call and kept until the process ends, so tests must clear it themselves.
std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

void Entry::reflect(ape::RecordBuilder<Entry>& b) {
    b.field("label", &Entry::label);
    b.field("amount", &Entry::amount);
    b.field("where", &Entry::where);
}

APE_REGISTER(AllKinds, t) {
    t.field("flag", &AllKinds::flag);
    t.field("count", &AllKinds::count);
    t.field("speed", &AllKinds::speed);
    t.field("title", &AllKinds::title);
    t.field("offset", &AllKinds::offset);
    t.field("turn", &AllKinds::turn);
    t.field("tint", &AllKinds::tint);
    t.field("mood", &AllKinds::mood);
    t.field("target", &AllKinds::target);
    t.field("probe", &AllKinds::probe);
    t.field("spawn", &AllKinds::spawn);
    t.field("sound", &AllKinds::sound);
    t.field("clip", &AllKinds::clip);
    t.field("entry", &AllKinds::entry);
    t.field("numbers", &AllKinds::numbers);
    t.field("entries", &AllKinds::entries);
    t.field("targets", &AllKinds::targets);
}

APE_REGISTER(Probe, t) {
    t.field("label", &Probe::label);
    t.field("hits", &Probe::hits);
    t.field("lastText", &Probe::lastText);
    t.field("lastInt", &Probe::lastInt);
    t.method("Hit", &Probe::Hit);
    t.method("Say", &Probe::Say);
    t.method("Count", &Probe::Count);
    t.method("Scale", &Probe::Scale);
    t.method("Aim", &Probe::Aim);
    t.method("Pick", &Probe::Pick);
    t.method("Two", &Probe::Two);
    // The name alone is ambiguous between two overloads, so the signature picks one.
    t.overload<void()>("GameOver", &Probe::GameOver);
    t.overload<void(std::string)>("GameOver", &Probe::GameOver);
}

APE_REGISTER(SceneSwitcher, t) {
    t.field("scene", &SceneSwitcher::scene);
    t.field("async", &SceneSwitcher::async);
}

void SceneSwitcher::onUpdate() {
    if (scene.empty()) return;
    auto& m = ape::SceneManager::of(world());
    if (async)
        m.loadSceneAsync(world(), scene);
    else
        m.loadScene(world(), scene);
    // Makes the request happen once. An asynchronous load spans several frames, and without this
    // each update would ask again.
    scene.clear();
    // Still running after asking: the load waits for the end of the frame.
    finishedHook = gameObject().liveness()->alive;
    journal().push_back("switcher.after-load");
}

} // namespace scenetest
