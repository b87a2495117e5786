/*
 * Checks which folder resolveDataDir() picks and creates for the game's data: the command line
 * first, then APEBREAK_DATA_DIR, XDG_DATA_HOME and HOME. The function takes the command line as a
 * string, where empty means not given, and reads the rest from the environment. As the whole
 * process shares that, a test that changes it holds an EnvGuard, which saves the three variables
 * and puts them back. On failure the function returns false, fills the error and leaves the output
 * path alone.
 */
#include "platform/store/settings_store.hpp"
#include "tests/store/store_test_util.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace ape {
namespace {
namespace fs = std::filesystem;
using test::TempDir;

// Sets or clears the variables the data folder depends on, and puts them back afterwards.
class EnvGuard {
  public:
    // A later setenv can invalidate what getenv returned, so the text is copied at once. An unset
    // variable becomes nullopt, distinct from one set to empty.
    EnvGuard() {
        for (int i = 0; i < kCount; ++i) {
            const char* v = std::getenv(kNames[i]);
            saved_[i] = v ? std::optional<std::string>(v) : std::nullopt;
        }
    }
    ~EnvGuard() {
        for (int i = 0; i < kCount; ++i)
            set(kNames[i], saved_[i]);
    }
    // A copy would restore the variables a second time, perhaps in the middle of another test.
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

    static void set(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

  private:
    static constexpr int kCount = 3;
    // A test that sets a further variable must add it here and raise `kCount`, or the change leaks
    // into later tests.
    static constexpr const char* kNames[kCount] = {"APEBREAK_DATA_DIR", "XDG_DATA_HOME", "HOME"};
    std::optional<std::string> saved_[kCount];
};

// Each variable is unset (nullopt), set to a folder under the scratch folder, or set to a literal.
struct PrecedenceCase {
    // Becomes part of the test's name, where GoogleTest allows no spaces or punctuation.
    const char* name;
    std::optional<std::string> cli, apebreak, xdg, home;
    std::string expected; // relative to the scratch folder
};
void PrintTo(const PrecedenceCase& c, std::ostream* os) {
    *os << c.name;
}

class DataDirPrecedenceTest : public ::testing::TestWithParam<PrecedenceCase> {};

// The first two sources are used as they stand; XDG_DATA_HOME gets apebreak added, and HOME gets
// .local/share/apebreak.
const PrecedenceCase kPrecedenceCases[] = {
    {"CommandLineWins", "cli", "env", "xdg", "home", "cli"},
    {"ThenApebreakVariable", std::nullopt, "env", "xdg", "home", "env"},
    {"ThenXdgDataHome", std::nullopt, std::nullopt, "xdg", "home", "xdg/apebreak"},
    {"ThenHome", std::nullopt, std::nullopt, std::nullopt, "home", "home/.local/share/apebreak"},
    {"EmptyVariablesCountAsUnset", std::nullopt, "", "", "home", "home/.local/share/apebreak"},
    {"NestedCommandLineFolderIsCreated", "deep/er/cli", "env", "xdg", "home", "deep/er/cli"},
};

INSTANTIATE_TEST_SUITE_P(Cases, DataDirPrecedenceTest, ::testing::ValuesIn(kPrecedenceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(DataDirPrecedenceTest, PicksTheFirstSourceThatIsSetAndCreatesIt) {
    const auto& c = GetParam();
    TempDir dir;
    EnvGuard guard;
    auto under = [&](const std::optional<std::string>& v) -> std::optional<std::string> {
        // An empty value must stay empty: joined to the scratch folder it would name that folder
        // and count as set.
        if (!v || v->empty()) return v;
        return (dir / *v).string();
    };
    EnvGuard::set("APEBREAK_DATA_DIR", under(c.apebreak));
    EnvGuard::set("XDG_DATA_HOME", under(c.xdg));
    EnvGuard::set("HOME", under(c.home));

    fs::path out;
    std::string error;
    ASSERT_TRUE(resolveDataDir(c.cli ? *under(c.cli) : std::string(), &out, &error)) << error;
    const fs::path expected = dir / c.expected;
    EXPECT_EQ(out, expected);
    EXPECT_TRUE(fs::is_directory(expected));
    // The writability probe leaves nothing behind.
    EXPECT_TRUE(fs::is_empty(expected));
}

TEST(DataDir, RelativeXdgDataHomeIsIgnored) {
    TempDir dir;
    EnvGuard guard;
    EnvGuard::set("APEBREAK_DATA_DIR", std::nullopt);
    // Taken as given, this would mean a folder under the working directory; the HOME path must win
    // instead.
    EnvGuard::set("XDG_DATA_HOME", "relative/xdg");
    EnvGuard::set("HOME", (dir / "home").string());
    fs::path out;
    std::string error;
    ASSERT_TRUE(resolveDataDir("", &out, &error)) << error;
    EXPECT_EQ(out, dir / "home" / ".local" / "share" / "apebreak");
}

TEST(DataDir, ExistingFolderIsAccepted) {
    TempDir dir;
    test::writeFile(dir / "settings.db", "kept");
    fs::path out;
    std::string error;
    ASSERT_TRUE(resolveDataDir(dir.path().string(), &out, &error)) << error;
    EXPECT_EQ(out, dir.path());
    EXPECT_EQ(test::readFile(dir / "settings.db"), "kept");
}

// Tests run as root, so the folder is made unusable by a regular file in its way.
TEST(DataDir, UnusableFolderFailsWithAnErrorNamingIt) {
    TempDir dir;
    EnvGuard guard;
    test::writeFile(dir / "blocker", "x");
    // A file stands where the folder should be, or where its parent should be.
    const std::string cases[] = {(dir / "blocker").string(), (dir / "blocker" / "data").string()};
    for (const auto& folder : cases) {
        fs::path out = "untouched";
        std::string error;
        EXPECT_FALSE(resolveDataDir(folder, &out, &error)) << folder;
        EXPECT_THAT(error, ::testing::HasSubstr(folder));
        EXPECT_EQ(out, "untouched");

        // The same folder given through the variable fails the same way.
        EnvGuard::set("APEBREAK_DATA_DIR", folder);
        // Otherwise the text of the first failure would satisfy the next check. The variable's
        // folder must also fail outright, without falling back to HOME.
        error.clear();
        EXPECT_FALSE(resolveDataDir("", &out, &error)) << folder;
        EXPECT_THAT(error, ::testing::HasSubstr(folder));
    }
}

TEST(DataDir, NothingSetFails) {
    EnvGuard guard;
    for (const char* name : {"APEBREAK_DATA_DIR", "XDG_DATA_HOME", "HOME"})
        EnvGuard::set(name, std::nullopt);
    fs::path out;
    std::string error;
    EXPECT_FALSE(resolveDataDir("", &out, &error));
    // With no source left, the message must point to the option that supplies one.
    EXPECT_THAT(error, ::testing::HasSubstr("--data-dir"));
}

} // namespace
} // namespace ape
