// Hook order on scene load, instantiation, activation and destruction.
#include "recorder.hpp"

#include <gtest/gtest.h>
#include <malloc.h>

using namespace ape;
using apetest::entries;
using apetest::journal;
using apetest::Recorder;
using apetest::recorderDesc;

namespace {

// Gives each test a fresh world. The journal is reached through a free function and outlives a
// single test, so it has to be emptied before each one.
class Lifecycle : public ::testing::Test {
  protected:
    void SetUp() override { journal().clear(); }
    World world;
    // Loads two roots, each with one child, all carrying recorders: a, a1, b, b1.
    void loadScene() {
        ObjectDesc a = recorderDesc("A", "a"), b = recorderDesc("B", "b");
        a.children.push_back(recorderDesc("A1", "a1"));
        b.children.push_back(recorderDesc("B1", "b1"));
        // Both roots go in before finish, which lets the creation hooks of the whole scene run
        // ahead of the first enable hook.
        Instantiator inst(world);
        inst.add(a);
        inst.add(b);
        EXPECT_TRUE(inst.finish().empty());
    }
};

TEST_F(Lifecycle, SceneLoadRunsEveryCreationHookBeforeAnyStartAndUpdatesInSceneOrder) {
    loadScene();
    std::vector<std::string> afterLoad = {"a.create", "a1.create", "b.create", "b1.create",
                                          "a.enable", "a1.enable", "b.enable", "b1.enable"};
    EXPECT_EQ(journal(), afterLoad);
    journal().clear();
    world.frame();
    // Each phase runs over the whole scene before the next begins, with a parent ahead of its
    // children: all starts, then all updates, then all late updates.
    std::vector<std::string> firstFrame = {"a.start",  "a1.start",  "b.start",  "b1.start",
                                           "a.update", "a1.update", "b.update", "b1.update",
                                           "a.late",   "a1.late",   "b.late",   "b1.late"};
    EXPECT_EQ(journal(), firstFrame);
    journal().clear();
    world.frame();
    EXPECT_EQ(entries("start").size(), 0u);
    EXPECT_EQ(entries("update").size(), 4u);
}

TEST_F(Lifecycle, DeactivatingDisablesChildrenAndStopsUpdatesUntilReactivated) {
    loadScene();
    world.frame();
    journal().clear();
    GameObject* a = world.findPath("/A");
    a->setActive(false);
    EXPECT_EQ(journal(), (std::vector<std::string>{"a.disable", "a1.disable"}));
    EXPECT_FALSE(world.findPath("/A/A1")->activeInHierarchy());
    // The child keeps its own active flag and is inactive only through its parent. That is why
    // reactivating A alone brings A1 back below.
    EXPECT_TRUE(world.findPath("/A/A1")->activeSelf());
    journal().clear();
    world.frame();
    EXPECT_EQ(entries("update"), (std::vector<std::string>{"b.update", "b1.update"}));
    journal().clear();
    a->setActive(true);
    // Re-enabling does not create or start again.
    EXPECT_EQ(journal(), (std::vector<std::string>{"a.enable", "a1.enable"}));
    journal().clear();
    world.frame();
    EXPECT_EQ(entries("start").size(), 0u);
    EXPECT_EQ(entries("update").size(), 4u);
}

TEST_F(Lifecycle, InactiveObjectIsCreatedOnlyWhenFirstActivated) {
    Instantiator inst(world);
    inst.add(recorderDesc("Off", "off", false));
    inst.finish();
    world.frame();
    // Nothing runs for an object that begins inactive, not even its creation hook, though findPath
    // can still reach it.
    EXPECT_TRUE(journal().empty());
    world.findPath("/Off")->setActive(true);
    EXPECT_EQ(journal(), (std::vector<std::string>{"off.create", "off.enable"}));
    world.frame();
    EXPECT_EQ(entries("start").size(), 1u);
}

TEST_F(Lifecycle, DisabledBehaviourIsCreatedButStartsOnlyOnceEnabled) {
    ObjectDesc d = recorderDesc("D", "d");
    d.behaviours[0].enabled = false;
    Instantiator inst(world);
    inst.add(d);
    inst.finish();
    world.frame();
    // The object is active and only its behaviour is disabled, so the creation hook runs while
    // enable and start wait.
    EXPECT_EQ(journal(), (std::vector<std::string>{"d.create"}));
    journal().clear();
    auto* r = world.findPath("/D")->get<Recorder>();
    r->setEnabled(true);
    world.frame();
    // Start was still owed from the earlier frame, so it runs in the first frame after enabling,
    // ahead of that frame's update.
    EXPECT_EQ(journal(), (std::vector<std::string>{"d.enable", "d.start", "d.update", "d.late"}));
    journal().clear();
    r->setEnabled(false);
    world.frame();
    // The disable hook is the only entry: the frame that follows adds no update or late update.
    EXPECT_EQ(journal(), (std::vector<std::string>{"d.disable"}));
}

// Instantiates a template from its per-frame hook, once.
class Spawner : public Behaviour {
    APE_TYPE(Spawner)
  public:
    // Not owned: the template has to stay alive for as long as a frame may still spawn from it.
    const Template* what = nullptr;
    GameObject* spawned = nullptr;
    void onUpdate() override {
        // Testing spawned keeps this to one copy, however many frames run.
        if (what && !spawned) {
            spawned = world().instantiate(*what, Vec3(1, 2, 3), Quat(1, 0, 0, 0));
            journal().push_back("spawned");
        }
    }
};
APE_REGISTER(Spawner, t) {
    (void)t;
}

TEST_F(Lifecycle, InstantiateMidFrameCreatesAtOnceAndStartsNextFrame) {
    Template tmpl{"Melee", recorderDesc("ignored", "m")};
    auto& host = world.createObject("Host");
    auto& sp = host.add<Spawner>();
    sp.what = &tmpl;
    world.frame();
    // The new object's create and enable come before "spawned", so they ran inside instantiate. It
    // has no start, update or late entry, because it joins those phases only from the next frame.
    EXPECT_EQ(journal(), (std::vector<std::string>{"m.create", "m.enable", "spawned"}));
    ASSERT_NE(sp.spawned, nullptr);
    // The name comes from the template with "(Clone)" added, not from the root description, which
    // is named "ignored" to show this.
    EXPECT_EQ(sp.spawned->name, "Melee(Clone)");
    EXPECT_EQ(sp.spawned->transform.position(), Vec3(1, 2, 3));
    journal().clear();
    world.frame();
    EXPECT_EQ(journal(), (std::vector<std::string>{"m.start", "m.update", "m.late"}));
}

TEST_F(Lifecycle, DestroyHappensAtTheEndOfTheFrameWithHooks) {
    loadScene();
    world.frame();
    GameObject* a = world.findPath("/A");
    Ref<GameObject> ref(a);
    // A reference to a behaviour on the child, to show that destroying A takes its whole subtree
    // along and clears references to behaviours as well as to objects.
    Ref<Recorder> child(world.findPath("/A/A1")->get<Recorder>());
    std::size_t before = world.objectCount();
    journal().clear();
    world.destroy(a);
    // Still there until the frame ends, but no longer found or updated.
    EXPECT_TRUE(ref);
    EXPECT_EQ(world.findByName("A"), nullptr);
    // destroy only marks the object: no hook has run at this point.
    EXPECT_TRUE(journal().empty());
    world.frame();
    EXPECT_EQ(entries("update"), (std::vector<std::string>{"b.update", "b1.update"}));
    // The whole subtree is disabled before any part of it is destroyed, parents first in both
    // passes.
    std::vector<std::string> hooks = {"a.disable", "a1.disable", "a.destroy", "a1.destroy"};
    std::vector<std::string> got;
    // The journal also holds the update and late entries of b and b1 from this frame, so only the
    // teardown hooks are picked out, in their order.
    for (auto& e : journal())
        if (e.find("disable") != std::string::npos || e.find("destroy") != std::string::npos)
            got.push_back(e);
    EXPECT_EQ(got, hooks);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(child);
    // A and A1 are the two objects gone.
    EXPECT_EQ(world.objectCount(), before - 2);
}

TEST_F(Lifecycle, DelayedDestroyWaitsScaledSeconds) {
    auto& o = world.createObject("Popup");
    Ref<GameObject> ref(&o);
    world.destroy(&o, 0.5f);
    // 29 frames stop one short of the 0.5 s delay, so the object must still be there.
    for (int i = 0; i < 29; ++i)
        world.frame();
    EXPECT_TRUE(ref);
    world.frame(); // 30 frames = 0.5 s
    EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, SceneUnloadKeepsObjectsMarkedToSurvive) {
    loadScene();
    world.findPath("/B")->keepAcrossLoads = true;
    journal().clear();
    // Unlike destroy, this takes effect without a frame being run: A is gone and its destroy hooks
    // are in the journal right after the call. Marking the root B is enough to keep its child B1.
    world.unloadScene();
    EXPECT_EQ(world.findPath("/A"), nullptr);
    ASSERT_NE(world.findPath("/B/B1"), nullptr);
    EXPECT_EQ(entries("destroy"), (std::vector<std::string>{"a.destroy", "a1.destroy"}));
}

TEST_F(Lifecycle, SpawnAndDestroySoakDoesNotGrowMemory) {
    Template tmpl{"Fx", recorderDesc("fx", "fx")};
    tmpl.root.children.push_back(recorderDesc("part", "p"));
    auto cycle = [&](int n) {
        for (int i = 0; i < n; ++i) {
            GameObject* o = world.instantiate(tmpl, Vec3(0), Quat(1, 0, 0, 0));
            world.destroy(o);
            world.frame();
            // The journal would otherwise grow with each cycle and be counted as heap growth.
            journal().clear();
        }
    };
    cycle(500); // warm up every container to its working size
    // uordblks is the number of bytes currently handed out by malloc, so memory freed but kept by
    // the allocator does not count as growth.
    std::size_t before = mallinfo2().uordblks;
    cycle(5000);
    std::size_t after = mallinfo2().uordblks;
    EXPECT_EQ(world.objectCount(), 0u);
    // 16 KiB over 5000 cycles is about 3 bytes per cycle, so losing even one small block each time
    // round would fail the test, while a one-off allocation still fits.
    EXPECT_LT(after, before + 16 * 1024) << "heap grew from " << before << " to " << after;
}

TEST_F(Lifecycle, LookupsFindActiveObjectsByTagNameAndType) {
    loadScene();
    world.findPath("/B/B1")->tag = "Player";
    EXPECT_EQ(world.findWithTag("Player"), world.findPath("/B/B1"));
    // The first match follows scene order, so it is a's recorder until A is switched off and then
    // b's, with a1 skipped because its parent is inactive.
    EXPECT_EQ(world.findFirst<Recorder>()->label, "a");
    world.findPath("/A")->setActive(false);
    EXPECT_EQ(world.findFirst<Recorder>()->label, "b");
    EXPECT_EQ(world.findByName("A1"), nullptr);  // inactive
    EXPECT_NE(world.findPath("/A/A1"), nullptr); // paths reach inactive objects
    // Passing true takes in inactive objects, so all four recorders count although A and A1 are
    // off.
    EXPECT_EQ(world.findAll<Recorder>(true).size(), 4u);
    // Both searches begin at the object itself: B yields its own recorder before B1's, and B1
    // yields its own before its parent's.
    EXPECT_EQ(world.findPath("/B")->getInChildren<Recorder>()->label, "b");
    EXPECT_EQ(world.findPath("/B/B1")->getInParent<Recorder>()->label, "b1");
    EXPECT_EQ(world.findPath("/B")->child(0)->name, "B1");
    EXPECT_EQ(world.findPath("/B")->findChild("B1")->path(), "/B/B1");
}

} // namespace

namespace {

struct Late : System {
    int updates = 0;
    void update(World&) override { ++updates; }
};
// Creates another facility from inside the loop over facilities, as a hook may do.
struct Maker : System {
    // Runs every frame, but the type is added only when the world has none yet, so the second
    // frame finds the Late made in the first.
    void update(World& w) override { w.systemOrAdd<Late>(); }
};

TEST(Systems, AFacilityCreatedInsideTheLoopJoinsSafely) {
    World world;
    world.addSystem(std::make_unique<Maker>());
    world.frame();
    ASSERT_NE(world.system<Late>(), nullptr);
    world.frame();
    // At least 1 rather than an exact count: the test leaves open whether a system already updates
    // in the frame that creates it, which would make it 2.
    EXPECT_GE(world.system<Late>()->updates, 1);
}

} // namespace
