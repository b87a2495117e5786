/*
 * Checks what a SettingsStore promises its callers: typed reads with defaults, exact round trips,
 * literal keys, deletion, and for a file also reopening, commit timing and failed writes. The
 * fixture opens a new store before each parameterised test, so the bodies use it without knowing
 * which backing they have. The plain tests open a file themselves, because they reopen it or look
 * into it through RawDb, a second connection beside the store's own. LogCapture is created just
 * before the calls under test, so the lines it holds can be tied to those calls.
 */
#include "platform/log/log.hpp"
#include "platform/store/settings_store.hpp"
#include "tests/store/store_test_util.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ape {
namespace {
using namespace std::literals;
using test::RawDb;
using test::TempDir;

// Every behaviour holds for the file-backed store and the in-memory one alike.
enum class Backing { File, Memory };

class SettingsStoreTest : public ::testing::TestWithParam<Backing> {
  protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can use store_
    // without a null check.
    void SetUp() override {
        if (GetParam() == Backing::File) {
            std::string error;
            store_ = SettingsStore::open(dir_ / "settings.db", &error);
            ASSERT_NE(store_, nullptr) << error;
        } else {
            store_ = SettingsStore::inMemory();
            ASSERT_NE(store_, nullptr);
        }
    }
    // Declared before store_ because members are destroyed in reverse order: the store is gone
    // before its folder object is. The in-memory case leaves the folder unused.
    TempDir dir_;
    std::unique_ptr<SettingsStore> store_;
};

// The lambda supplies the last part of the test name, giving for example
// Backings/SettingsStoreTest.IntsRoundTripExactly/File.
INSTANTIATE_TEST_SUITE_P(Backings, SettingsStoreTest, ::testing::Values(Backing::File, Backing::Memory),
                         [](const auto& info) { return info.param == Backing::File ? "File" : "Memory"; });

TEST_P(SettingsStoreTest, AbsentKeysReadAsDefaultsAndDeletingThemIsHarmless) {
    LogCapture log;
    EXPECT_EQ(store_->getInt("missing"), 0);
    EXPECT_EQ(store_->getString("missing"), "");
    EXPECT_FALSE(store_->hasKey("missing"));
    store_->deleteKey("missing");
    store_->deleteAll();
    EXPECT_FALSE(store_->hasKey("missing"));
    // Reading or deleting an absent key is normal use, so none of the calls above may log
    // anything.
    EXPECT_THAT(log.lines(), ::testing::IsEmpty());
}

TEST_P(SettingsStoreTest, IntsRoundTripExactly) {
    // The same key is written six times, so every pass after the first also tests overwriting. The
    // two limits would expose any narrowing of the value.
    const std::vector<int> values{0, 1, -1, 42, INT_MAX, INT_MIN};
    for (int v : values) {
        store_->setInt("level", v);
        EXPECT_EQ(store_->getInt("level"), v);
        // For the value 0 getInt alone proves nothing, because an absent key reads as 0 too.
        EXPECT_TRUE(store_->hasKey("level"));
    }
}

TEST_P(SettingsStoreTest, StringsRoundTripByteForByte) {
    // The s suffix on "with\0nul" keeps all 8 bytes; a plain literal would be cut to the 4 before
    // the NUL. The 100000-character string covers values far longer than usual settings.
    const std::vector<std::string> values{"",
                                          "Ape",
                                          "caf\xc3\xa9 \xe2\x9c\x93",
                                          "with\0nul"s,
                                          "line\nbreak\ttab",
                                          std::string(100000, 'x'),
                                          "'); DROP TABLE settings; --"};
    for (const auto& v : values) {
        store_->setString("name", v);
        EXPECT_EQ(store_->getString("name"), v);
    }
    // An empty string is a stored value, not an absent key.
    store_->setString("empty", "");
    // getString returns "" in both cases, so only hasKey can tell them apart.
    EXPECT_TRUE(store_->hasKey("empty"));
}

TEST_P(SettingsStoreTest, WritingOneTypeReplacesTheOther) {
    store_->setInt("k", 7);
    store_->setString("k", "seven");
    // A key holds one value of one type. Storing "seven" discards the 7, so getInt falls back to
    // its default instead of returning the older number.
    EXPECT_EQ(store_->getInt("k"), 0);
    EXPECT_EQ(store_->getString("k"), "seven");

    store_->setInt("k", 8);
    EXPECT_EQ(store_->getInt("k"), 8);
    EXPECT_EQ(store_->getString("k"), "");
    EXPECT_TRUE(store_->hasKey("k"));

    // No conversion between the types: a numeric string is still a string.
    store_->setString("n", "42");
    EXPECT_EQ(store_->getInt("n"), 0);
    store_->setInt("m", 42);
    EXPECT_EQ(store_->getString("m"), "");
}

TEST_P(SettingsStoreTest, DeleteKeyRemovesOnlyThatKeyAndDeleteAllRemovesEverything) {
    store_->setInt("a", 1);
    store_->setString("b", "two");
    store_->setInt("c", 3);

    // The key between two others is deleted, so losing a neighbour on either side would show in
    // the checks on "a" and "c".
    store_->deleteKey("b");
    EXPECT_FALSE(store_->hasKey("b"));
    EXPECT_EQ(store_->getString("b"), "");
    EXPECT_EQ(store_->getInt("a"), 1);
    EXPECT_EQ(store_->getInt("c"), 3);

    store_->deleteAll();
    for (const char* key : {"a", "b", "c"})
        EXPECT_FALSE(store_->hasKey(key)) << key;
    EXPECT_EQ(store_->getInt("a"), 0);

    // The store stays usable after being emptied.
    store_->setInt("a", 5);
    EXPECT_EQ(store_->getInt("a"), 5);
}

// Keys are taken literally: quotes, wildcards, parameter markers and NUL bytes are just bytes, and
// matching is exact and case-sensitive.
TEST_P(SettingsStoreTest, KeysAreStoredLiterally) {
    // Each key gets its index plus 100, so the values run from 100 to 120 and none equals the 0
    // that an absent key reads as.
    const std::vector<std::string> keys{"plain",
                                        "Plain",
                                        "'",
                                        "\"",
                                        "''",
                                        "'; DROP TABLE settings; --",
                                        "\" OR 1=1 --",
                                        "a%",
                                        "a_",
                                        "?1",
                                        ":key",
                                        "@key",
                                        "$key",
                                        "back\\slash",
                                        "semi;colon",
                                        "with space ",
                                        " with space",
                                        "nul\0inside"s,
                                        "nul",
                                        "",
                                        "\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87"};
    for (std::size_t i = 0; i < keys.size(); ++i)
        store_->setInt(keys[i], static_cast<int>(i) + 100);
    // Reading starts only after all the writes, so two keys treated as one would show up: if case
    // were ignored, "Plain" would overwrite "plain", which would then read 101 instead of 100.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_TRUE(store_->hasKey(keys[i])) << i;
        EXPECT_EQ(store_->getInt(keys[i]), static_cast<int>(i) + 100) << i;
    }
    // Near misses of the stored keys are not found.
    for (std::string_view near :
         {"PLAIN"sv, "plain "sv, "ab"sv, "a"sv, "a%%"sv, "nul\0insidE"sv, "with space"sv})
        EXPECT_FALSE(store_->hasKey(near)) << near;

    // Used as a pattern, "a%" would match "a_" as well and delete both.
    store_->deleteKey("a%");
    EXPECT_FALSE(store_->hasKey("a%"));
    EXPECT_TRUE(store_->hasKey("a_"));
    // If the key were cut at its NUL byte, this would delete "nul" instead.
    store_->deleteKey("nul\0inside"s);
    EXPECT_TRUE(store_->hasKey("nul"));
}

TEST(SettingsStoreFile, ReopeningKeepsTheLastWrittenState) {
    TempDir dir;
    const auto file = dir / "settings.db";
    {
        // The inner scope destroys the first store before the file is opened again, so the values
        // below must come from the file.
        std::string error;
        auto store = SettingsStore::open(file, &error);
        ASSERT_NE(store, nullptr) << error;
        EXPECT_EQ(store->file(), file);
        store->setInt("volume", 80);
        store->setString("name", "Bonzo");
        // This key changes type before the close; after reopening, only the string may be left,
        // with no trace of the integer.
        store->setInt("changes", 1);
        store->setString("changes", "now a string");
        store->setInt("gone", 1);
        store->deleteKey("gone");
    }
    // Created after the first store has closed, so it covers just the second open and the reads.
    LogCapture log;
    std::string error;
    auto store = SettingsStore::open(file, &error);
    ASSERT_NE(store, nullptr) << error;
    EXPECT_EQ(store->getInt("volume"), 80);
    EXPECT_EQ(store->getString("name"), "Bonzo");
    EXPECT_EQ(store->getString("changes"), "now a string");
    EXPECT_EQ(store->getInt("changes"), 0);
    EXPECT_FALSE(store->hasKey("gone"));
    // A healthy file is reopened in place, never moved aside.
    EXPECT_THAT(test::namesStartingWith(dir.path(), "settings.db.corrupt"), ::testing::IsEmpty());
    EXPECT_THAT(log.lines(), ::testing::IsEmpty());
}

// Each write is committed when the call returns, so another connection sees it at once, and the
// file uses the write-ahead log.
TEST(SettingsStoreFile, WritesAreCommittedBeforeTheCallReturns) {
    TempDir dir;
    const auto file = dir / "settings.db";
    std::string error;
    auto store = SettingsStore::open(file, &error);
    ASSERT_NE(store, nullptr) << error;
    // The store stays open beside this connection, so the queries below see only what has been
    // committed, not what a close would have flushed.
    RawDb raw(file);
    EXPECT_EQ(raw.query("PRAGMA journal_mode"), std::vector<std::string>{"wal"});

    store->setInt("score", 1234);
    // The rows are compared as text, so the integer 1234 is expected as "1234".
    EXPECT_EQ(raw.query("SELECT value FROM settings WHERE key = 'score'"), std::vector<std::string>{"1234"});
    store->setString("score", "x");
    EXPECT_EQ(raw.query("SELECT value FROM settings WHERE key = 'score'"), std::vector<std::string>{"x"});
    store->deleteKey("score");
    // Counting rows shows that the row itself is gone, not just its value blanked.
    EXPECT_EQ(raw.query("SELECT count(*) FROM settings"), std::vector<std::string>{"0"});
}

// A write that fails must leave a log line naming the key and must not throw or crash.
TEST(SettingsStoreFile, FailedWritesAreLoggedWithTheKey) {
    TempDir dir;
    const auto file = dir / "settings.db";
    std::string error;
    auto store = SettingsStore::open(file, &error);
    ASSERT_NE(store, nullptr) << error;
    store->setInt("kept", 1);
    {
        // The table is dropped through a second connection while the store is open, so the store
        // meets the failure in its next statement and not while opening.
        RawDb raw(file);
        ASSERT_TRUE(raw.exec("DROP TABLE settings"));
    }
    LogCapture log;
    store->setInt("volume", 3);
    EXPECT_TRUE(log.contains("\"volume\"")) << ::testing::PrintToString(log.lines());
    // Clearing between calls ties each expected line to the one call before it.
    log.clear();
    store->setString("player", "Bonzo");
    EXPECT_TRUE(log.contains("\"player\""));
    log.clear();
    store->deleteKey("kept");
    EXPECT_TRUE(log.contains("\"kept\""));
    log.clear();
    store->deleteAll();
    // deleteAll has no key to name, so the check is that it logs exactly one line.
    EXPECT_EQ(log.lines().size(), 1u);
    // Reads fail too and fall back to the defaults.
    EXPECT_EQ(store->getInt("kept"), 0);
    EXPECT_EQ(store->getString("player"), "");
    EXPECT_FALSE(store->hasKey("kept"));
}

} // namespace
} // namespace ape
