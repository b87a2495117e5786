// The type registry: every field kind through set and get, overloads, and the errors of building
// objects from descriptions.
#include "recorder.hpp"

#include <gtest/gtest.h>

using namespace ape;

namespace {

// The names passed to APE_ENUM below stand in this same order, and the tests expect "Angry" to
// arrive as Mood::Angry. Change both lists together.
enum class Mood { Calm, Angry, Asleep };
// A record nested in a list field, with a list of its own, so one value exercises two levels of
// conversion. Its reflect function supplies the keys "item", "count" and "weights" that the test
// uses in Value::record.
struct Loot {
    std::string item;
    int count = 0;
    std::vector<float> weights;
    static void reflect(RecordBuilder<Loot>& r) {
        r.field("item", &Loot::item).field("count", &Loot::count).field("weights", &Loot::weights);
    }
};

} // namespace
// Stands at global scope, which is why the unnamed namespace is closed above and opened again
// below.
APE_ENUM(Mood, "Calm", "Angry", "Asleep")

namespace {

// Carries the field kinds that the tests push through the registry, plus overloaded and
// multi-argument methods to call by message. A new field here also needs a line in the
// registration below before a description can set it.
class Everything : public Behaviour {
    APE_TYPE(Everything)
  public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    Vec3 offset{0.0f};
    Quat turn{1, 0, 0, 0};
    Colour tint;
    Mood mood = Mood::Calm;
    Ref<GameObject> target;
    Ref<apetest::Recorder> recorder;
    TemplateRef prefab;
    SoundRef hitSound;
    AnimClipRef clip;
    std::vector<Loot> loot;
    std::vector<Ref<GameObject>> points;
    std::vector<std::string> names;
    // Written by the methods below, so a test can tell which overload ran and with what arguments.
    std::string lastCall;
    void GameOver() { lastCall = "GameOver()"; }
    void GameOver(std::string why) { lastCall = "GameOver(" + why + ")"; }
    // Joins the arguments with no separators, and writes "null" when there is no object.
    // Place({2,0,0}, Hub, true, 4) gives "Place 2.000000Hub14", since std::to_string prints a
    // float with six decimals.
    void Place(Vec3 p, GameObject* who, bool b, int n) {
        lastCall =
            "Place " + std::to_string(p.x) + (who ? who->name : "null") + (b ? "1" : "0") + std::to_string(n);
    }
};
APE_REGISTER(Everything, t) {
    t.field("flag", &Everything::flag)
        .field("count", &Everything::count)
        .field("speed", &Everything::speed)
        .field("label", &Everything::label)
        .field("offset", &Everything::offset)
        .field("turn", &Everything::turn)
        .field("tint", &Everything::tint)
        .field("mood", &Everything::mood)
        .field("target", &Everything::target)
        .field("recorder", &Everything::recorder)
        .field("prefab", &Everything::prefab)
        .field("hitSound", &Everything::hitSound)
        .field("clip", &Everything::clip)
        .field("loot", &Everything::loot)
        .field("points", &Everything::points)
        .field("names", &Everything::names);
    // The address of an overloaded method is ambiguous by itself, so each registration spells out
    // the parameters: void() picks the empty form here, and std::string picks the other one on the
    // next line. Place has one form and needs no such help.
    t.overload<void()>("GameOver", &Everything::GameOver);
    t.method<std::string>("GameOver", &Everything::GameOver);
    t.method("Place", &Everything::Place);
}

// Builds a sound value by hand: the kind marks it as a sound and the string holds its name.
// Value::of on a string is used for plain text, so the kind has to be set here.
Value sound(std::string n) {
    Value v;
    v.kind = Kind::Sound;
    v.s = std::move(n);
    return v;
}
// Same layout as sound(), but the string names a template. That name is looked up while objects
// are built, so an unregistered one gives a build error.
Value tmplRef(std::string n) {
    Value v;
    v.kind = Kind::Template;
    v.s = std::move(n);
    return v;
}

// Fills each field from a description, checks the typed members, then reads several fields back
// through the registry as text.
TEST(Reflection, EveryFieldKindRoundTripsThroughTheRegistry) {
    World world;
    // Registered before the build so that the prefab field can find "BulletC"; the error table
    // below shows the message given when a template is absent.
    world.addTemplate(std::make_shared<Template>(Template{"BulletC", {}}));
    ObjectDesc root;
    root.name = "Hub";
    ObjectDesc target = apetest::recorderDesc("Target", "t");
    // The id is what "#tgt" refers to. The same child can also be reached by its name and by its
    // path, and the fields below use all three spellings.
    target.id = "tgt";
    root.children.push_back(target);
    BehaviourDesc b{"Everything", true, {}};
    // Several values differ in kind from their field on purpose: the string "Angry" fills an enum,
    // the string "attack" fills a clip reference, and whole numbers fill floats, both directly and
    // inside the weights list.
    b.fields = {{"flag", Value::of(true)},
                {"count", Value::of(7)},
                {"speed", Value::of(3)}, // an int literal fills a float field
                {"label", Value::of("hello")},
                {"offset", Value::of(Vec3(1, 2, 3))},
                {"turn", Value::of(Quat(0, 0, 1, 0))},
                {"tint", Value::of(Colour{1, 0, 0, 1})},
                {"mood", Value::of("Angry")},
                {"target", Value::objectRef("#tgt")},
                {"recorder", Value::objectRef("Target")},
                {"prefab", tmplRef("BulletC")},
                {"hitSound", sound("hit")},
                {"clip", Value::of("attack")},
                {"loot", Value::list({Value::record({"item", "count", "weights"},
                                                    {Value::of("Apple"), Value::of(2),
                                                     Value::list({Value::of(0.5f), Value::of(1)})})})},
                {"points", Value::list({Value::objectRef("/Hub/Target"), Value::objectRef("#tgt")})},
                {"names", Value::list({Value::of("a"), Value::of("b")})}};
    root.behaviours.push_back(b);
    // Descriptions are added first and finish() then returns the collected errors. The root refers
    // to its own child here, so a reference has to resolve whatever the nesting.
    Instantiator inst(world);
    inst.add(root);
    auto errors = inst.finish();
    // The streamed errors[0] is evaluated only when the assertion fails, so an empty list is not
    // indexed.
    ASSERT_TRUE(errors.empty()) << errors[0];

    auto* e = world.findPath("/Hub")->get<Everything>();
    GameObject* tgt = world.findPath("/Hub/Target");
    EXPECT_TRUE(e->flag);
    EXPECT_EQ(e->count, 7);
    EXPECT_FLOAT_EQ(e->speed, 3.0f);
    EXPECT_EQ(e->label, "hello");
    EXPECT_EQ(e->offset, Vec3(1, 2, 3));
    EXPECT_EQ(e->turn, Quat(0, 0, 1, 0));
    EXPECT_EQ(e->tint, (Colour{1, 0, 0, 1}));
    EXPECT_EQ(e->mood, Mood::Angry);
    EXPECT_EQ(e->target.get(), tgt);
    // A behaviour reference is written as an object reference; the field's type decides which
    // behaviour is taken from that object.
    EXPECT_EQ(e->recorder.get(), tgt->get<apetest::Recorder>());
    EXPECT_EQ(e->prefab.ptr, world.findTemplate("BulletC"));
    EXPECT_EQ(e->hitSound.name, "hit");
    EXPECT_EQ(e->clip.name, "attack");
    ASSERT_EQ(e->loot.size(), 1u);
    EXPECT_EQ(e->loot[0].item, "Apple");
    // The second weight was given as the int 1 and must arrive as 1.0f.
    EXPECT_EQ(e->loot[0].weights, (std::vector<float>{0.5f, 1.0f}));
    // The path and the id lead to the same object, and a repeated target is kept as two entries.
    EXPECT_EQ(e->points, (std::vector<Ref<GameObject>>{tgt, tgt}));

    // Reading back gives the same values in their readable form.
    const TypeInfo& t = e->typeInfo();
    // The name must be a registered field, because the pointer from field() is used without a
    // check.
    auto read = [&](const char* f) { return t.field(f)->get(e).toString(); };
    EXPECT_EQ(read("mood"), "Angry");
    EXPECT_EQ(read("offset"), "(1,2,3)");
    EXPECT_EQ(read("target"), "/Hub/Target");
    // Strings inside lists and records come back quoted, while the enum name above comes back
    // bare.
    EXPECT_EQ(read("loot"), "[{item: \"Apple\", count: 2, weights: [0.5,1]}]");
    EXPECT_EQ(read("names"), "[\"a\",\"b\"]");
}

// Calls by name must choose an overload from the arguments given, since both forms of GameOver
// share one registered name.
TEST(Reflection, OverloadsAreToldApartByTheirArguments) {
    World world;
    auto& o = world.createObject("Hub");
    auto& e = o.add<Everything>();
    o.sendMessage("GameOver");
    EXPECT_EQ(e.lastCall, "GameOver()");
    o.sendMessage("GameOver", Value::of("Thirst"));
    EXPECT_EQ(e.lastCall, "GameOver(Thirst)");
    // One value per parameter, in the order Place declares them; the object travels as a pointer.
    std::vector<Value> four = {Value::of(Vec3(2, 0, 0)), Value::of(&o), Value::of(true), Value::of(4)};
    o.sendMessage("Place", four);
    EXPECT_EQ(e.lastCall, "Place 2.000000Hub14");
}

// One broken behaviour description and the full message it must give. The first member is a label
// that says which case failed.
struct BadCase {
    const char* what;
    BehaviourDesc behaviour;
    const char* expected;
};

TEST(Reflection, BuildErrorsNameFileObjectAndField) {
    // Each row breaks one thing, so one error is expected per build. The reference "." means the
    // object itself, which is why that row complains that /Hub has no Recorder. List elements are
    // counted from zero: the int 2 after "a" is element 1.
    std::vector<BadCase> cases = {
        {"unknown type", {"NoSuchType", true, {}}, "scene.json: /Hub: unknown behaviour type \"NoSuchType\""},
        {"unknown field",
         {"Everything", true, {{"nope", Value::of(1)}}},
         "scene.json: /Hub: Everything.nope: unknown field"},
        {"wrong kind",
         {"Everything", true, {{"count", Value::of("seven")}}},
         "scene.json: /Hub: Everything.count: expected int, found string"},
        {"dangling",
         {"Everything", true, {{"target", Value::objectRef("/Nowhere")}}},
         "scene.json: /Hub: Everything.target: dangling reference \"/Nowhere\""},
        {"missing behaviour",
         {"Everything", true, {{"recorder", Value::objectRef(".")}}},
         "scene.json: /Hub: Everything.recorder: object \"/Hub\" has no Recorder"},
        {"bad enum",
         {"Everything", true, {{"mood", Value::of("Happy")}}},
         "scene.json: /Hub: Everything.mood: no enumeration value named \"Happy\""},
        {"bad element",
         {"Everything", true, {{"names", Value::list({Value::of("a"), Value::of(2)})}}},
         "scene.json: /Hub: Everything.names: element 1: expected string, found int"},
        {"no template",
         {"Everything", true, {{"prefab", tmplRef("Ghost")}}},
         "scene.json: /Hub: Everything.prefab: no template named \"Ghost\""},
    };
    for (auto& c : cases) {
        // A new world for each row keeps objects and errors of one case out of the next.
        World world;
        ObjectDesc d;
        d.name = "Hub";
        // The source becomes the first part of each message, ahead of the object path.
        d.source = "scene.json";
        d.behaviours.push_back(c.behaviour);
        Instantiator inst(world);
        inst.add(d);
        auto errors = inst.finish();
        // Must be an ASSERT, because the next line indexes the first error.
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_EQ(errors[0], c.expected) << c.what;
        // The object is still built, without the broken part.
        EXPECT_NE(world.findPath("/Hub"), nullptr) << c.what;
    }
}

// Two root objects share one id. The one added second is reported, so the message names /B and the
// order of the add calls matters.
TEST(Reflection, DuplicateIdsAreReported) {
    World world;
    ObjectDesc a, b;
    a.name = "A";
    b.name = "B";
    a.id = b.id = "same";
    a.source = b.source = "x.json";
    Instantiator inst(world);
    inst.add(a);
    inst.add(b);
    auto errors = inst.finish();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "x.json: /B: duplicate id \"same\"");
}

} // namespace
