/*
 * Gives SettingsStore::open paths it cannot use as they are and checks the two possible outcomes.
 * A file that is not a sound store is renamed with a timestamp and an empty store takes its place;
 * a path where no file can be made yields null and an error naming the obstacle, with nothing
 * moved. Each parameterised suite runs from a table whose functions build the bad state in a
 * temporary folder before the test calls open. The single tests cover the details of the new name,
 * the side files and the creation of folders.
 */
#include "platform/log/log.hpp"
#include "platform/store/settings_store.hpp"
#include "tests/store/store_test_util.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace ape {
namespace {
namespace fs = std::filesystem;
using test::RawDb;
using test::readFile;
using test::TempDir;
using test::writeFile;
using ::testing::MatchesRegex;

// The C++ standard fixes the output of mt19937 for a given seed, so each case gets the same bytes
// on every run and a failure can be repeated. Each byte is the low 8 bits of one draw.
std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(rng());
    return s;
}

// A real store holding "volume" and a few hundred other keys, closed so it is all in the main file.
void makeFullStore(const fs::path& file) {
    std::string error;
    auto store = SettingsStore::open(file, &error);
    ASSERT_NE(store, nullptr) << error;
    store->setInt("volume", 9);
    // The values alone come to 500 * 200 = 100000 bytes, well above the 12 * 4096 = 49152 that the
    // DamagedPages case requires.
    for (int i = 0; i < 500; ++i)
        store->setString("key" + std::to_string(i), std::string(200, 'a' + i % 26));
}

// Drops SQLite's side files from a listing, so that a moved store counts once however many of them
// went with it. The argument is a copy, so the caller's list is unchanged.
std::vector<std::string> mainFilesOnly(std::vector<std::string> names) {
    std::erase_if(names, [](const std::string& n) {
        return n.ends_with("-wal") || n.ends_with("-shm") || n.ends_with("-journal");
    });
    return names;
}

struct CorruptCase {
    const char* name;
    // Gets the path that the test will open and must leave the bad file there.
    std::function<void(const fs::path&)> make;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name; otherwise
// it would dump the bytes of the struct.
void PrintTo(const CorruptCase& c, std::ostream* os) {
    *os << c.name;
}

class CorruptFileTest : public ::testing::TestWithParam<CorruptCase> {};

// The cases go from files that are no database, through valid databases without the expected
// table, to real stores damaged afterwards. Each must be recognised by open itself, since the test
// makes no other call before checking for the moved copy.
const CorruptCase kCorruptCases[] = {
    {"Text", [](const fs::path& f) { writeFile(f, "this is not a settings store\n"); }},
    {"RandomBytes", [](const fs::path& f) { writeFile(f, randomBytes(16384, 1)); }},
    {"SqliteHeaderThenGarbage",
     [](const fs::path& f) { writeFile(f, std::string("SQLite format 3\0", 16) + randomBytes(8176, 2)); }},
    {"OnlyOtherTables",
     [](const fs::path& f) {
         // The connection closes when the lambda returns, before the store opens the file.
         RawDb raw(f);
         ASSERT_TRUE(
             raw.exec("CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1)"));
     }},
    {"SettingsTableWithWrongColumns",
     [](const fs::path& f) {
         // The table name and the "volume" key are the ones the store uses, but the columns
         // differ. The later check that "volume" is absent shows that the 9 is not carried over.
         RawDb raw(f);
         ASSERT_TRUE(raw.exec("CREATE TABLE settings (key TEXT PRIMARY KEY, value); "
                              "INSERT INTO settings VALUES ('volume', 9)"));
     }},
    {"DamagedPages",
     [](const fs::path& f) {
         makeFullStore(f);
         std::string bytes = readFile(f);
         // Guards the replacement below, which overwrites bytes 16384 to 40959 with the same
         // number of random ones. The file keeps its length and its intact start, so the damage
         // lies only in the middle.
         ASSERT_GT(bytes.size(), 12 * 4096u);
         bytes.replace(4 * 4096, 6 * 4096, randomBytes(6 * 4096, 3));
         writeFile(f, bytes);
     }},
    {"Truncated",
     [](const fs::path& f) {
         makeFullStore(f);
         // The start of the file still looks like a proper store; only the missing second half
         // gives it away.
         fs::resize_file(f, fs::file_size(f) / 2);
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, CorruptFileTest, ::testing::ValuesIn(kCorruptCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(CorruptFileTest, IsMovedAsideAndAnEmptyStoreStarted) {
    TempDir dir;
    const auto file = dir / "settings.db";
    GetParam().make(file);
    // An ASSERT inside make leaves only that function, so the test has to stop itself when the
    // setup failed.
    if (HasFatalFailure()) return;
    // Read before open, which renames the file and puts a new one at this path.
    const std::string original = readFile(file);

    LogCapture log;
    std::string error;
    auto store = SettingsStore::open(file, &error);
    ASSERT_NE(store, nullptr) << error;

    // Side files SQLite made while looking at the file go with it; only the main copy is checked.
    const auto moved = mainFilesOnly(test::namesStartingWith(dir.path(), "settings.db.corrupt-"));
    ASSERT_EQ(moved.size(), 1u) << ::testing::PrintToString(moved);
    // The whole name must match: eight digits for the date, six for the time and no counter, since
    // no earlier copy exists in this folder.
    EXPECT_THAT(moved[0], MatchesRegex(R"(settings\.db\.corrupt-[0-9]{8}-[0-9]{6})"));
    EXPECT_EQ(readFile(dir / moved[0]), original);
    EXPECT_TRUE(log.contains(file.string())) << ::testing::PrintToString(log.lines());
    EXPECT_TRUE(log.contains((dir / moved[0]).string())) << ::testing::PrintToString(log.lines());

    EXPECT_FALSE(store->hasKey("volume"));
    store->setInt("volume", 4);
    store.reset();
    store = SettingsStore::open(file, &error);
    ASSERT_NE(store, nullptr) << error;
    EXPECT_EQ(store->getInt("volume"), 4);
    // Still one copy after the second open, so the replacement store was accepted as sound and not
    // moved aside in its turn.
    EXPECT_EQ(mainFilesOnly(test::namesStartingWith(dir.path(), "settings.db.corrupt-")).size(), 1u);
}

// The timestamp in the new name matches the moment of the move, in local time.
TEST(CorruptFile, NameCarriesTheTimeOfTheMove) {
    TempDir dir;
    const auto file = dir / "settings.db";
    writeFile(file, "garbage");
    // The clock may tick while open runs, so each second from before to after is accepted. If the
    // two readings differ by one, two names are allowed.
    const std::time_t before = std::time(nullptr);
    std::string error;
    ASSERT_NE(SettingsStore::open(file, &error), nullptr) << error;
    const std::time_t after = std::time(nullptr);

    const auto moved = test::namesStartingWith(dir.path(), "settings.db.corrupt-");
    ASSERT_EQ(moved.size(), 1u);
    std::vector<std::string> allowed;
    for (std::time_t t = before; t <= after; ++t) {
        std::tm local{};
        localtime_r(&t, &local);
        char buf[64];
        std::strftime(buf, sizeof buf, "settings.db.corrupt-%Y%m%d-%H%M%S", &local);
        allowed.emplace_back(buf);
    }
    EXPECT_THAT(allowed, ::testing::Contains(moved[0]));
}

// A side file left behind could be taken for part of the new store. At the end only the journal is
// checked for absence, because an open store in write-ahead mode has -wal and -shm files of its
// own.
TEST(CorruptFile, SideFilesMoveWithTheMainFile) {
    TempDir dir;
    const auto file = dir / "settings.db";
    writeFile(file, "garbage main");
    writeFile(dir / "settings.db-wal", "garbage wal");
    writeFile(dir / "settings.db-shm", "garbage shm");
    writeFile(dir / "settings.db-journal", "garbage journal");

    std::string error;
    auto store = SettingsStore::open(file, &error);
    ASSERT_NE(store, nullptr) << error;
    const auto moved = test::namesStartingWith(dir.path(), "settings.db.corrupt-");
    ASSERT_EQ(moved.size(), 4u) << ::testing::PrintToString(moved);
    // Relies on the names being in sorted order: the main copy's name is a prefix of the other
    // three and so comes first. The side files must carry the same timestamp, with their suffix at
    // the very end.
    const fs::path base = dir / moved[0];
    EXPECT_EQ(readFile(base), "garbage main");
    EXPECT_EQ(readFile(base.string() + "-wal"), "garbage wal");
    EXPECT_EQ(readFile(base.string() + "-shm"), "garbage shm");
    EXPECT_EQ(readFile(base.string() + "-journal"), "garbage journal");
    // The fresh store did not pick up the old journal.
    EXPECT_FALSE(fs::exists(dir / "settings.db-journal"));
    store->setInt("a", 1);
    EXPECT_EQ(store->getInt("a"), 1);
}

// An earlier corrupt copy with the same timestamp is never overwritten.
TEST(CorruptFile, ExistingCopyWithTheSameNameGetsACounter) {
    TempDir dir;
    const auto file = dir / "settings.db";
    std::vector<fs::path> decoys;
    // Decoys take the names for this second and the next two, so open finds its name in use even
    // if the clock ticks meanwhile. Starting at 12:00:00, they end in 120000, 120001 and 120002.
    const std::time_t now = std::time(nullptr);
    for (std::time_t t = now; t < now + 3; ++t) {
        std::tm local{};
        localtime_r(&t, &local);
        char buf[64];
        std::strftime(buf, sizeof buf, "settings.db.corrupt-%Y%m%d-%H%M%S", &local);
        decoys.push_back(dir / buf);
        writeFile(decoys.back(), "older copy");
    }
    writeFile(file, "new garbage");

    std::string error;
    ASSERT_NE(SettingsStore::open(file, &error), nullptr) << error;
    for (const auto& decoy : decoys)
        EXPECT_EQ(readFile(decoy), "older copy") << decoy;
    const auto names = test::namesStartingWith(dir.path(), "settings.db.corrupt-");
    ASSERT_EQ(names.size(), decoys.size() + 1);
    // Which decoy was hit depends on the second of the move, so the new copy is found by its
    // content and not by its name.
    std::vector<std::string> fresh;
    for (const auto& name : names)
        if (readFile(dir / name) == "new garbage") fresh.push_back(name);
    ASSERT_EQ(fresh.size(), 1u) << ::testing::PrintToString(names);
    // The counter starts at 1 and follows the time.
    EXPECT_THAT(fresh[0], MatchesRegex(R"(settings\.db\.corrupt-[0-9]{8}-[0-9]{6}-1)"));
}

struct UnwritableCase {
    const char* name;
    std::function<fs::path(const TempDir&)> make; // returns the store path to open
    const char* named;                            // what the error must mention, relative to the folder
};
void PrintTo(const UnwritableCase& c, std::ostream* os) {
    *os << c.name;
}

class UnwritableTest : public ::testing::TestWithParam<UnwritableCase> {};

// Tests run as root, where permission bits do not stop writes, so the blockers are regular files
// standing where folders must be, and a folder standing where the file must be.
const UnwritableCase kUnwritableCases[] = {
    {"ParentIsAFile",
     [](const TempDir& d) {
         writeFile(d / "blocker", "x");
         return d / "blocker" / "settings.db";
     },
     "blocker"},
    {"AncestorIsAFile",
     [](const TempDir& d) {
         // The obstacle is two levels above the file, so creating the missing "sub" folder is what
         // has to fail.
         writeFile(d / "blocker", "x");
         return d / "blocker" / "sub" / "settings.db";
     },
     "blocker"},
    {"PathIsAFolder",
     [](const TempDir& d) {
         fs::create_directory(d / "settings.db");
         // The file inside gives the test something to check afterwards: the folder must be
         // neither renamed nor emptied.
         writeFile(d / "settings.db" / "inside", "keep me");
         return d / "settings.db";
     },
     "settings.db"},
};

INSTANTIATE_TEST_SUITE_P(Cases, UnwritableTest, ::testing::ValuesIn(kUnwritableCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(UnwritableTest, OpenFailsWithAnErrorNamingThePath) {
    TempDir dir;
    const fs::path file = GetParam().make(dir);
    std::string error;
    EXPECT_EQ(SettingsStore::open(file, &error), nullptr);
    // The error must contain the full path of the obstacle. For the two "blocker" cases that path
    // is also the beginning of the store's path, so a message quoting either one passes.
    EXPECT_THAT(error, ::testing::HasSubstr((dir / GetParam().named).string()));
    // A null error pointer is allowed.
    EXPECT_EQ(SettingsStore::open(file, nullptr), nullptr);
    // Nothing was moved aside or disturbed.
    EXPECT_THAT(test::namesStartingWith(dir.path(), "settings.db.corrupt"), ::testing::IsEmpty());
    // True only for PathIsAFolder; in the other cases the path lies below a regular file and does
    // not exist.
    if (fs::is_directory(file)) {
        EXPECT_EQ(readFile(file / "inside"), "keep me");
    }
}

TEST(Unwritable, EmptyPathFails) {
    std::string error;
    EXPECT_EQ(SettingsStore::open("", &error), nullptr);
    // With no path to name, the error only has to say something.
    EXPECT_FALSE(error.empty());
}

TEST(OpenFolders, MissingParentFoldersAreCreated) {
    TempDir dir;
    // Two levels are missing, so creating just the direct parent would not be enough.
    const auto file = dir / "a" / "b" / "settings.db";
    std::string error;
    auto store = SettingsStore::open(file, &error);
    ASSERT_NE(store, nullptr) << error;
    store->setInt("x", 1);
    EXPECT_TRUE(fs::is_regular_file(file));
}

} // namespace
} // namespace ape
