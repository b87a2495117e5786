// Bad content folders: every file-system failure on a content path, every document nested too
// deep and everything the game needs at start is reported as an error naming the file, through
// the same calls --check-content makes. Nothing may throw or overflow the stack.
#include "platform/audio/audio_backend.hpp"
#include "platform/scene/content_file.hpp"
#include "platform/scene/scene_manager.hpp"
#include "tests/scene/test_types.hpp"
#include "tests/support/temp_dir.hpp"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

using namespace ape;
namespace fs = std::filesystem;

namespace {

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// A JSON value nested n deep: [[[...]]].
std::string nested(int n) {
    return repeat("[", n) + repeat("]", n);
}

// 305 bytes with the extension, past the 255 that common file systems allow for one name, so even
// looking the file up fails.
const std::string kLongName = repeat("x", 300) + ".json";

// Templates T0 .. Tn-1, each an instance of the next (the last a plain object).
std::string templateChain(int n) {
    // For n = 2 this gives T0 as an instance of T1, and T1 as a plain object.
    std::string t = R"({"templates": [)";
    for (int i = 0; i < n; ++i) {
        t += i ? ", " : "";
        // The last template names no other, so the chain ends properly and its length is the only
        // thing wrong with it.
        if (i + 1 < n)
            t +=
                R"({"name": "T)" + std::to_string(i) + R"(", "template": "T)" + std::to_string(i + 1) + "\"}";
        else
            t += R"({"name": "T)" + std::to_string(i) + "\"}";
    }
    return t + "]}";
}

// Templates whose trees are 40 objects deep, the second holding an instance of the first.
std::string deepTemplates() {
    // One object and 39 wraps make 40 levels. Each level costs two levels of JSON, an object and
    // its children array, so the document is 81 deep and stays under the document limit of 256.
    // The fault shows only once the instance is expanded.
    std::string inner = R"({"name": "L"})";
    for (int i = 0; i < 39; ++i)
        inner = R"({"name": "L", "children": [)" + inner + "]}";
    // The innermost object of the second tree is the instance. It stands at level 40 and brings 40
    // levels of its own, so the expanded tree is 79 objects deep.
    std::string outer = R"({"template": "Tall"})";
    for (int i = 0; i < 39; ++i)
        outer = R"({"name": "M", "children": [)" + outer + "]}";
    std::string tall = inner;
    // Only the first match is replaced, and that is the root, since each wrap puts its own name
    // ahead of its children. The root needs a name of its own for the instance to refer to.
    tall.replace(tall.find("\"L\""), 3, "\"Tall\"");
    std::string taller = outer;
    taller.replace(taller.find("\"M\""), 3, "\"Taller\"");
    return R"({"templates": [)" + tall + ", " + taller + "]}";
}

// One way to break a content folder. The text in what is shown on failure and also becomes the
// test's name, so its letters and digits must differ from those of the other cases.
struct BadContent {
    const char* what;
    std::function<void(const test::TempDir&)> make; // writes the folder beside a plain index
    const char* expected;                           // part of one error
};

// The index every case starts from; a case may overwrite it.
const char* kIndex = R"({"firstScene": "A", "scenes": {"A": "a.json"}, "templates": ["t.json"]})";

// Replaces the scene that the index calls A.
void scene(const test::TempDir& d, const std::string& text) {
    d.write("a.json", text);
}

const BadContent kCases[] = {
    {"an include's name over 255 bytes",
     [](auto& d) { scene(d, R"({"include": [")" + kLongName + R"("]})"); }, "File name too long"},
    {"the index's scene path over 255 bytes",
     [](auto& d) { d.write("index.json", R"({"scenes": {"A": ")" + kLongName + R"("}})"); },
     "File name too long"},
    {"a template file name over 255 bytes",
     [](auto& d) {
         // The scene entry stays valid here, so the template file's name is the only fault in the
         // index.
         d.write("index.json",
                 R"({"firstScene": "A", "scenes": {"A": "a.json"}, "templates": [")" + kLongName + R"("]})");
     },
     "File name too long"},
    {"an include that is a link to itself",
     [](auto& d) {
         scene(d, R"({"include": ["loop.json"]})");
         // A relative link is resolved from the folder it lies in, so this one points to itself.
         fs::create_symlink("loop.json", d / "loop.json");
     },
     "loop.json: cannot read the file: Too many levels of symbolic links"},
    {"the index's scene is a link loop",
     [](auto& d) {
         // The plain scene has already been written, and creating a link over an existing file
         // throws, so it has to go first. Then a.json leads to b.json and back.
         fs::remove(d / "a.json");
         fs::create_symlink("b.json", d / "a.json");
         fs::create_symlink("a.json", d / "b.json");
     },
     "a.json: cannot read the file: Too many levels of symbolic links"},
    {"an include that is a folder",
     [](auto& d) {
         scene(d, R"({"include": ["parts"]})");
         fs::create_directories(d / "parts");
     },
     "parts: cannot read the file: it is a folder"},
    {"an include that is a device", [](auto& d) { scene(d, R"({"include": ["/dev/zero"]})"); },
     "/dev/zero: cannot read the file: it is not a regular file"},
    {"a scene nested too deep",
     [](auto& d) {
         // Six levels surround the value: the document, the objects array, the object, the
         // behaviours array, the behaviour and its fields. With 300 inside, that makes the 306 in
         // the message.
         scene(d, R"({"objects": [{"name": "X", "behaviours": [{"type": "AllKinds", "fields": {"numbers": )" +
                      nested(300) + "}}]}]}");
     },
     "a.json: nested 306 deep, deeper than the limit of 256"},
    {"a template nested 10,000 deep",
     [](auto& d) {
         // The same six levels surround the value here, giving 10006. The message holds the full
         // depth, so the document is measured to its end and not just up to the limit.
         d.write(
             "t.json",
             R"({"templates": [{"name": "Deep", "behaviours": [{"type": "AllKinds", "fields": {"numbers": )" +
                 nested(10000) + "}}]}]}");
     },
     "t.json: nested 10006 deep, deeper than the limit of 256"},
    {"an index nested too deep",
     [](auto& d) { d.write("index.json", R"({"scenes": {"A": "a.json"}, "x": )" + nested(500) + "}"); },
     "index.json: nested 501 deep"},
    {"sounds.json nested too deep",
     [](auto& d) { d.write("sounds/sounds.json", R"({"a": )" + nested(400) + "}"); },
     "sounds.json: nested 401 deep"},
    {"includes nested too deep",
     [](auto& d) {
         // Each file is only two levels deep in itself, so it is the chain of includes that passes
         // 256 and not any one document. The last file includes inc300.json, which does not exist,
         // but the depth error has to come before that.
         for (int i = 0; i < 300; ++i)
             d.write("inc" + std::to_string(i) + ".json",
                     R"({"include": ["inc)" + std::to_string(i + 1) + R"(.json"]})");
         scene(d, R"({"include": ["inc0.json"]})");
     },
     "includes nested more than 256 deep"},
    {"templates that are instances of instances 1,000 deep",
     [](auto& d) { d.write("t.json", templateChain(1000)); }, "templates nested more than 64 deep"},
    {"an instance that takes its tree past the object depth",
     [](auto& d) { d.write("t.json", deepTemplates()); }, "/Taller/M/M/M"},
    {"an index with no scenes", [](auto& d) { d.write("index.json", R"({"scenes": {}})"); },
     "index.json: scenes: the index names no scene"},
    {"a first scene that is not in the index",
     [](auto& d) { d.write("index.json", R"({"firstScene": "Nowhere", "scenes": {"A": "a.json"}})"); },
     "index.json: firstScene: no scene named \"Nowhere\" in scenes"},
    {"an empty scene file name", [](auto& d) { d.write("index.json", R"({"scenes": {"A": ""}})"); },
     "index.json: scenes.A: expected a file name"},
    {"a malformed sound index", [](auto& d) { d.write("sounds/sounds.json", R"({"beep": 0.5)"); },
     "sounds.json: malformed JSON"},
    {"a sound index that is not an object", [](auto& d) { d.write("sounds/sounds.json", "[1, 2]"); },
     "sounds.json: expected {\"clip\": seconds}"},
    {"a sound length that is not a number",
     [](auto& d) { d.write("sounds/sounds.json", R"({"beep": "long"})"); },
     "sounds.json: beep: expected a length in seconds"},
    {"a sound length beyond a float", [](auto& d) { d.write("sounds/sounds.json", R"({"beep": 1e40})"); },
     "sounds.json: beep: expected a length in seconds"},
    {"a sound file that is not a WAV file", [](auto& d) { d.write("sounds/beep.wav", "not a wav"); },
     "beep.wav: not a PCM WAV file"},
};

class BadContentTest : public ::testing::TestWithParam<BadContent> {};

// Test names may hold only letters, digits and underscores, so spaces and punctuation are dropped:
// "an include that is a folder" becomes anincludethatisafolder. Names that come out equal are
// rejected by the test library.
INSTANTIATE_TEST_SUITE_P(Cases, BadContentTest, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.what; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
});

// What --check-content reads, in its order; every error.
std::vector<std::string> checkFolder(const fs::path& dir) {
    World world;
    auto& scenes = SceneManager::of(world);
    // The returned value is not needed, since what went wrong is read from errors() right after.
    // The checks below still run when opening fails.
    scenes.openContent(world, dir);
    std::vector<std::string> errors = scenes.errors();
    for (auto& e : scenes.checkTemplates(world))
        errors.push_back(e);
    // Scene names come from the index, so there are none to go through unless it was read.
    if (scenes.hasContent())
        for (auto& name : scenes.content().sceneNames())
            for (auto& e : scenes.checkScene(world, name))
                errors.push_back(e);
    // Sounds are read by a library of their own, which keeps its own errors, so they have to be
    // collected separately from those of the scenes.
    SoundLibrary sounds;
    sounds.load(scenes.content().soundsDir().string());
    for (auto& e : sounds.errors())
        errors.push_back(e);
    return errors;
}

// An empty list gives an empty string, which the test of the plain folder relies on.
std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (auto& x : v)
        s += x + "\n";
    return s;
}

TEST_P(BadContentTest, IsReportedAsAnErrorNamingTheFile) {
    const BadContent& c = GetParam();
    test::TempDir d;
    d.write("index.json", kIndex);
    d.write("t.json", R"({"templates": []})");
    scene(d, R"({"objects": [{"name": "Plain"}]})");
    // This has to come after the plain files are written: a case overwrites or removes some of
    // them, and writing them later would undo the fault.
    c.make(d);
    std::vector<std::string> errors;
    // The list is declared outside because the macro runs its statement in a block of its own. An
    // exception from any check fails the test here.
    ASSERT_NO_THROW(errors = checkFolder(d.path()));
    // The expected text may be part of any of the errors, and further errors beside it are
    // allowed.
    EXPECT_NE(joined(errors).find(c.expected), std::string::npos) << c.what << ":\n" << joined(errors);
}

// The same folder without the fault is clean, so each case above fails for its own reason.
TEST(BadContent, ThePlainFolderIsClean) {
    test::TempDir d;
    d.write("index.json", kIndex);
    d.write("t.json", R"({"templates": []})");
    scene(d, R"({"objects": [{"name": "Plain"}]})");
    // Compared with an empty string and not just counted, so a failure prints the errors that were
    // found.
    EXPECT_EQ(joined(checkFolder(d.path())), "");
}

// Depth up to the limit is fine: the limit refuses what is deeper, not what is deep.
TEST(BadContent, DocumentsAtTheDepthLimitAreRead) {
    nlohmann::json j;
    std::string error;
    EXPECT_TRUE(parseContentJson(nested(kMaxDocumentDepth), "x.json", j, &error)) << error;
    // j still holds the array from the accepted document, so finding it null at the end shows that
    // a refusal also clears the result.
    EXPECT_FALSE(parseContentJson(nested(kMaxDocumentDepth + 1), "x.json", j, &error));
    EXPECT_EQ(error, "x.json: nested 257 deep, deeper than the limit of 256");
    // The refused document leaves nothing behind.
    EXPECT_TRUE(j.is_null());
}

} // namespace
