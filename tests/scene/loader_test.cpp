// Scene and template files: errors, every field kind through JSON, includes, templates, references.
#include "platform/scene/scene_file.hpp"
#include "tests/scene/test_types.hpp"
#include "tests/support/temp_dir.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace ape;
using scenetest::AllKinds;
using scenetest::Probe;
namespace fs = std::filesystem;

namespace {

using test::TempDir;

// Puts each message on its own line, so one find can search the whole list and a failing assertion
// can print it. An empty list gives an empty string.
std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (auto& x : v)
        s += x + "\n";
    return s;
}

} // namespace

// ---- Errors: each names the file, the object path and the field.

struct ErrorCase {
    const char* what;
    const char* scene;           // t.json
    const char* expected;        // the whole "file: /path: field: message" or its telling part
    // Stays null in the cases without an include, and the loop tests it before writing the second
    // file.
    const char* other = nullptr; // b.json beside it, for includes
};

// Each case must make loadSceneFile return false and put its expected text among the errors.
// References and template names are covered here too, so the loader has to resolve them while
// loading, before instantiate is ever called.
TEST(SceneLoader, ErrorsNameFileObjectAndField) {
    // Object paths are built from names down the tree, so B inside A is reported as /A/B. List
    // positions count from zero: the second record of entries with a number for its label is
    // reported as AllKinds.entries[1].label. In the include cases the message starts with the file
    // at fault, b.json, and not with t.json, which was asked for.
    const ErrorCase cases[] = {
        {"unknown behaviour type",
         R"({"objects": [{"name": "A", "children": [{"name": "B", "behaviours": [{"type": "Nope"}]}]}]})",
         "t.json: /A/B: unknown behaviour type \"Nope\""},
        {"unknown field",
         R"({"objects": [{"name": "A", "behaviours": [{"type": "AllKinds", "fields": {"nope": 1}}]}]})",
         "t.json: /A: AllKinds.nope: unknown field"},
        {"wrong kind",
         R"({"objects": [{"name": "A", "behaviours": [{"type": "AllKinds", "fields": {"count": "three"}}]}]})",
         "t.json: /A: AllKinds.count: expected int, found string"},
        {"wrong kind in a list of records",
         R"({"objects": [{"name": "A", "behaviours": [{"type": "AllKinds", "fields": {"entries": [{"label": "x"}, {"label": 3}]}}]}]})",
         "t.json: /A: AllKinds.entries[1].label: expected string, found int"},
        {"float for an int",
         R"({"objects": [{"name": "A", "behaviours": [{"type": "AllKinds", "fields": {"numbers": [1, 2.5]}}]}]})",
         "t.json: /A: AllKinds.numbers[1]: expected int, found float"},
        {"enumeration name",
         R"({"objects": [{"name": "A", "behaviours": [{"type": "AllKinds", "fields": {"mood": "Happy"}}]}]})",
         "t.json: /A: AllKinds.mood: no enumeration value named \"Happy\""},
        {"dangling id reference",
         R"({"objects": [{"name": "A", "children": [{"name": "B", "behaviours": [{"type": "AllKinds", "fields": {"target": "#missing"}}]}]}]})",
         "t.json: /A/B: AllKinds.target: dangling reference \"#missing\""},
        {"dangling path reference",
         R"({"objects": [{"name": "A", "behaviours": [{"type": "AllKinds", "fields": {"targets": [{"ref": "/A"}, {"ref": "/Nowhere"}]}}]}]})",
         "t.json: /A: AllKinds.targets[1]: dangling reference \"/Nowhere\""},
        {"reference to a missing behaviour",
         R"({"objects": [{"name": "A", "behaviours": [{"type": "AllKinds", "fields": {"probe": "/A"}}]}]})",
         "t.json: /A: AllKinds.probe: object \"/A\" has no Probe"},
        {"duplicate id", R"({"objects": [{"name": "A", "id": "x"}, {"name": "B", "id": "x"}]})",
         "t.json: /B: duplicate id \"x\""},
        {"unknown template",
         R"({"objects": [{"name": "A", "behaviours": [{"type": "AllKinds", "fields": {"spawn": "Ghost"}}]}]})",
         "t.json: /A: AllKinds.spawn: no template named \"Ghost\""},
        {"unknown object key", R"({"objects": [{"name": "A", "colour": 1}]})",
         "t.json: /A: unknown key \"colour\""},
        {"transform", R"({"objects": [{"name": "A", "position": [1, 2]}]})",
         "t.json: /A: position: expected vector"},
        {"include cycle", R"({"include": ["b.json"], "objects": [{"name": "A"}]})",
         "b.json: include: include cycle t.json -> b.json -> t.json", R"({"include": ["t.json"]})"},
        {"error in an included file", R"({"include": ["b.json"]})",
         "b.json: /B: AllKinds.flag: expected bool, found int",
         R"({"objects": [{"name": "B", "behaviours": [{"type": "AllKinds", "fields": {"flag": 1}}]}]})"},
    };
    for (const auto& c : cases) {
        // The directory, world and loader are new for every case, so an id, a template or a b.json
        // from one case can't affect the next.
        TempDir t;
        t.write("t.json", c.scene);
        if (c.other) t.write("b.json", c.other);
        World world;
        SceneLoader loader(world);
        SceneData data;
        std::vector<std::string> errors;
        EXPECT_FALSE(loader.loadSceneFile(t / "t.json", data, errors)) << c.what;
        // This is a substring search over all the errors, so a case still passes when the loader
        // reports further problems beside the expected one.
        EXPECT_NE(joined(errors).find(c.expected), std::string::npos)
            << c.what << ": wanted \"" << c.expected << "\" in:\n"
            << joined(errors);
    }
}

// The text stops inside an open array, so the parser fails before there is any object to name. The
// message then carries only the file name that was passed in.
TEST(SceneLoader, MalformedJsonIsAnErrorNotACrash) {
    World world;
    SceneLoader loader(world);
    SceneData data;
    std::vector<std::string> errors;
    EXPECT_FALSE(loader.loadSceneText(R"({"objects": [)", "bad.json", data, errors));
    // This has to be an ASSERT, because errors[0] is read next and an empty list would make that
    // read invalid.
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 can match only at the start, which makes this a prefix test. Whatever
    // detail follows the prefix is left open.
    EXPECT_EQ(errors[0].rfind("bad.json: malformed JSON", 0), 0u) << errors[0];
}

// ---- Every field kind, into a live object and back out through JSON.

namespace {
// References are spelled in three ways here: a bare path, an object with a "ref" key, and "#"
// followed by an id. The null in targets is an empty reference. Subject depends on Holder's id,
// child and Probe, and on a template called Crate that the test must supply.
const char* kAllKinds = R"({"objects": [
  {"name": "Holder", "id": "holder", "behaviours": [{"type": "Probe", "fields": {"label": "held"}}],
   "children": [{"name": "Child"}]},
  {"name": "Subject", "behaviours": [{"type": "AllKinds", "fields": {
     "flag": true, "count": -7, "speed": 2.5, "title": "Ape \"Break\"",
     "offset": [1, 2, 3], "turn": [0, 90, 0], "tint": "#ff800080", "mood": "Angry",
     "target": {"ref": "/Holder/Child"}, "probe": "#holder", "spawn": "Crate", "sound": "click", "clip": "run",
     "entry": {"label": "one", "amount": 4, "where": "/Holder"},
     "numbers": [3, 1, 2],
     "entries": [{"label": "a", "amount": 1}, {"label": "b", "amount": 2, "where": "#holder"}],
     "targets": ["/Holder", null, "/Holder/Child"]}}]}
]})";
} // namespace

// Loads the text, compares the live fields with the literals in kAllKinds, then writes the objects
// to JSON and loads that into another world. The first half catches a wrong reader, the second a
// writer that doesn't match it.
TEST(SceneLoader, EveryFieldKindRoundTripsThroughJson) {
    World world;
    auto crate = std::make_shared<Template>();
    crate->name = "Crate";
    // The template has to be in the world before the text is loaded, since a spawn name that
    // matches no template is a load error. A bare name is enough, as nothing is spawned from it.
    world.addTemplate(crate);
    SceneLoader loader(world);
    SceneData data;
    std::vector<std::string> errors;
    ASSERT_TRUE(loader.loadSceneText(kAllKinds, "kinds.json", data, errors)) << joined(errors);
    // Problems at this stage are added to the same list as load errors, so the list has to be
    // checked again afterwards.
    SceneLoader::instantiate(world, data, errors);
    ASSERT_TRUE(errors.empty()) << joined(errors);

    auto* k = world.findPath("/Subject")->get<AllKinds>();
    GameObject* holder = world.findPath("/Holder");
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(k->flag);
    EXPECT_EQ(k->count, -7);
    EXPECT_FLOAT_EQ(k->speed, 2.5f);
    EXPECT_EQ(k->title, "Ape \"Break\"");
    EXPECT_EQ(k->offset, Vec3(1, 2, 3));
    // The angle is in degrees and has passed through a quaternion and back, hence a tolerance
    // instead of an exact match.
    EXPECT_NEAR(eulerFromQuat(k->turn).y, 90, 1e-3);
    // The hex digits are read in pairs with green second and alpha last. Both pairs are 80 in
    // #ff800080, which is 128 of 255, or about 0.502.
    EXPECT_NEAR(k->tint.g, 128 / 255.0f, 1e-6);
    EXPECT_NEAR(k->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(k->mood, scenetest::Mood::Angry);
    EXPECT_EQ(k->target.get(), holder->find("Child"));
    // A reference to a behaviour is written as a reference to its object. "#holder" finds Holder,
    // and the field then gets the Probe on it.
    EXPECT_EQ(k->probe.get(), holder->get<Probe>());
    // Compares addresses: the field must point at the very template registered above, not at
    // another one of the same name.
    EXPECT_EQ(k->spawn.ptr, crate.get());
    EXPECT_EQ(k->sound.name, "click");
    EXPECT_EQ(k->clip.name, "run");
    EXPECT_EQ(k->entry.label, "one");
    EXPECT_EQ(k->entry.where.get(), holder);
    // The values are deliberately out of order, so a reader that sorted or reversed the list would
    // fail.
    EXPECT_EQ(k->numbers, (std::vector<int>{3, 1, 2}));
    ASSERT_EQ(k->entries.size(), 2u);
    EXPECT_EQ(k->entries[1].where.get(), holder);
    ASSERT_EQ(k->targets.size(), 3u);
    // A null keeps its place in the list. If it were dropped, the list would hold two entries and
    // /Holder/Child would move to index 1.
    EXPECT_EQ(k->targets[1].get(), nullptr);

    // Written out and read into a second world, every field reads the same.
    nlohmann::json scene = {{"objects", nlohmann::json::array({objectToJson(*holder),
                                                               objectToJson(*world.findPath("/Subject"))})}};
    World second;
    // The written scene still names Crate, so the second world needs the template before it loads.
    second.addTemplate(crate);
    SceneLoader loader2(second);
    SceneData data2;
    ASSERT_TRUE(loader2.loadSceneText(scene.dump(), "written.json", data2, errors)) << joined(errors);
    SceneLoader::instantiate(second, data2, errors);
    ASSERT_TRUE(errors.empty()) << joined(errors);
    auto* k2 = second.findPath("/Subject")->get<AllKinds>();
    ASSERT_NE(k2, nullptr);
    // Values are compared as text because the two worlds hold different objects, so reference
    // pointers could not match. The loop goes by the reflected fields, so a field newly registered
    // on AllKinds is compared with no change here, though it also needs a value in kAllKinds to
    // prove much.
    for (const FieldInfo* f : k->typeInfo().allFields())
        EXPECT_EQ(f->get(k).toString(), f->get(k2).toString()) << f->name;
}

// ---- Includes, templates and references

TEST(SceneLoader, IncludedFilesJoinTheScene) {
    TempDir t;
    t.write("main.json", R"({"include": ["parts/hud.json"], "objects": [{"name": "Hub", "id": "hub"}]})");
    // An included file may refer to objects of the including file, by id and by path.
    t.write("parts/hud.json", R"({"objects": [{"name": "Hud", "behaviours": [{"type": "AllKinds",
        "fields": {"target": "#hub", "targets": ["/Hub"]}}]}]})");
    World world;
    SceneLoader loader(world);
    SceneData data;
    std::vector<std::string> errors;
    ASSERT_TRUE(loader.loadSceneFile(t / "main.json", data, errors)) << joined(errors);
    // The including file and the included one are both listed.
    EXPECT_EQ(data.files.size(), 2u);
    SceneLoader::instantiate(world, data, errors);
    ASSERT_TRUE(errors.empty()) << joined(errors);
    // Hud is found at the top level, beside Hub: an included file's objects become roots of the
    // same scene and are not nested under anything.
    auto* k = world.findPath("/Hud")->get<AllKinds>();
    EXPECT_EQ(k->target.get(), world.findPath("/Hub"));
    EXPECT_EQ(k->targets[0].get(), world.findPath("/Hub"));
}

// Guard A takes the template nearly as it stands, while Guard B changes it in every way the format
// offers here. Comparing the two shows that an override on one instance doesn't reach the other.
TEST(SceneLoader, TemplateInstancesTakeOverrides) {
    World world;
    SceneLoader loader(world);
    std::vector<std::string> errors;
    // The template's own reference to its child by id stays inside each instance.
    ASSERT_TRUE(loader.loadTemplateText(R"({"templates": [
      {"name": "Guard", "tag": "Enemy", "behaviours": [{"type": "AllKinds", "fields": {"count": 5, "target": "#eyes"}}],
       "children": [{"name": "Eyes", "id": "eyes", "behaviours": [{"type": "Probe", "fields": {"label": "eyes"}}]},
                    {"name": "Hat", "active": true}]}]})",
                                        "guard.json", errors))
        << joined(errors);
    // The templates are loaded first because the scene's objects name Guard.
    SceneData data;
    ASSERT_TRUE(loader.loadSceneText(R"({"objects": [
      {"template": "Guard", "name": "Guard A", "position": [1, 0, 2]},
      {"template": "Guard", "name": "Guard B", "id": "b", "tag": "Boss",
       "fields": {"AllKinds": {"count": 9}},
       "overrides": {"Hat": {"active": false}, "Eyes": {"fields": {"Probe": {"label": "sharp"}}}},
       "behaviours": [{"type": "Probe", "fields": {"label": "extra"}}]},
      {"name": "Watcher", "behaviours": [{"type": "AllKinds", "fields": {"target": "#b"}}]}]})",
                                     "level.json", data, errors))
        << joined(errors);
    SceneLoader::instantiate(world, data, errors);
    ASSERT_TRUE(errors.empty()) << joined(errors);

    GameObject* a = world.findPath("/Guard A");
    GameObject* b = world.findPath("/Guard B");
    // Both pointers are dereferenced in the checks below, so the test has to stop here if either
    // is null.
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->tag, "Enemy");
    EXPECT_EQ(a->transform.localPosition, Vec3(1, 0, 2));
    // Guard A sets no fields, so the template's 5 stands.
    EXPECT_EQ(a->get<AllKinds>()->count, 5);
    // Both instances contain a child with the id "eyes", yet the load reports no duplicate, and
    // each target leads to the instance's own child.
    EXPECT_EQ(a->get<AllKinds>()->target.get(), a->find("Eyes"));
    EXPECT_TRUE(a->find("Hat")->activeSelf());
    EXPECT_EQ(b->tag, "Boss");
    // "fields" is keyed by behaviour type and changes the instance's root object, while
    // "overrides" is keyed by child name and reaches Hat and Eyes.
    EXPECT_EQ(b->get<AllKinds>()->count, 9);
    EXPECT_EQ(b->get<AllKinds>()->target.get(), b->find("Eyes"));
    EXPECT_FALSE(b->find("Hat")->activeSelf());
    EXPECT_EQ(b->find("Eyes")->get<Probe>()->label, "sharp");
    // The template's root has no Probe, so this one comes from the instance's own "behaviours"
    // list, which adds to the template's behaviours. AllKinds is still there, as the checks above
    // show.
    EXPECT_EQ(b->get<Probe>()->label, "extra");
    // An id given to the instance itself can be used from elsewhere in the scene, unlike "eyes",
    // which belongs to the template.
    EXPECT_EQ(world.findPath("/Watcher")->get<AllKinds>()->target.get(), b);

    // Runtime instances are named "(Clone)" and keep their own child references too.
    GameObject* c = world.instantiate(*world.findTemplate("Guard"), Vec3(5, 0, 0), Quat(1, 0, 0, 0));
    EXPECT_EQ(c->name, "Guard(Clone)");
    EXPECT_EQ(c->get<AllKinds>()->target.get(), c->find("Eyes"));
}

TEST(SceneLoader, TemplateErrors) {
    World world;
    SceneLoader loader(world);
    std::vector<std::string> errors;
    // A holds an instance of B and B holds one of A, so expanding either would never end. The
    // loader has to notice this and refuse.
    EXPECT_FALSE(loader.loadTemplateText(R"({"templates": [
      {"name": "A", "children": [{"template": "B"}]},
      {"name": "B", "children": [{"template": "A"}]}]})",
                                         "loop.json", errors));
    EXPECT_NE(joined(errors).find("template cycle"), std::string::npos) << joined(errors);
    // Clears the cycle message, so the next search sees only what the scene load reports.
    errors.clear();
    SceneData data;
    EXPECT_FALSE(loader.loadSceneText(R"({"objects": [{"template": "Nope", "name": "X"},
        {"template": "A", "overrides": {"Missing": {"active": false}}}]})",
                                      "s.json", data, errors));
    // The object's path is built from its own name, so /X can be reported even though its template
    // was not found.
    EXPECT_NE(joined(errors).find("s.json: /X: template: no template named \"Nope\""), std::string::npos)
        << joined(errors);
}

// Covers each way of writing a path, on a behaviour that sits on /Root/Brain. Brain refers to
// /Other, which comes later in the text, so references can't be resolved in a single pass from top
// to bottom.
TEST(SceneLoader, ReferencesByPathAndById) {
    World world;
    SceneLoader loader(world);
    SceneData data;
    std::vector<std::string> errors;
    ASSERT_TRUE(loader.loadSceneText(R"({"objects": [
      {"name": "Root", "children": [
         {"name": "Arm", "children": [{"name": "Hand", "id": "hand", "behaviours": [{"type": "Probe"}]}]},
         {"name": "Brain", "behaviours": [{"type": "AllKinds", "fields": {
            "target": "Arm/Hand", "probe": {"ref": "/Root/Arm/Hand"},
            "targets": ["#hand", "/Other", "Arm", "Arm/../Brain"]}}]}]},
      {"name": "Other"}]})",
                                     "refs.json", data, errors))
        << joined(errors);
    SceneLoader::instantiate(world, data, errors);
    ASSERT_TRUE(errors.empty()) << joined(errors);
    auto* k = world.findPath("/Root/Brain")->get<AllKinds>();
    GameObject* hand = world.findPath("/Root/Arm/Hand");
    // "Arm/Hand" therefore means /Root/Arm/Hand, and not /Root/Brain/Arm/Hand.
    EXPECT_EQ(k->target.get(), hand); // relative paths start at the tree's root object
    EXPECT_EQ(k->probe.get(), hand->get<Probe>());
    ASSERT_EQ(k->targets.size(), 4u);
    EXPECT_EQ(k->targets[0].get(), hand);
    EXPECT_EQ(k->targets[1].get(), world.findPath("/Other"));
    EXPECT_EQ(k->targets[2].get(), world.findPath("/Root/Arm"));
    // "Arm/../Brain" goes from /Root to Arm, back up to /Root and down to Brain, which is the
    // object holding the reference.
    EXPECT_EQ(k->targets[3].get(), world.findPath("/Root/Brain"));
}
