// A disk that refuses writes during play: the changes wait in memory in their order, reads see
// them, and they reach the file once it takes writes again. The refusal is real: the process's file
// size limit makes every write to a file fail as a full disk would.
#include "platform/log/log.hpp"
#include "platform/store/settings_store.hpp"
#include "platform/ui/gui.hpp"
#include "platform/ui/save_notice.hpp"
#include "tests/store/store_test_util.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <functional>
#include <string>
#include <vector>

namespace ape {
namespace {
using test::RawDb;
using test::TempDir;

// While it lives, no file of this process can be written (and the signal that would end the
// process is ignored, so writes fail with an error instead).
class DiskRefusesWrites {
  public:
    DiskRefusesWrites() {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit none = saved_;
        none.rlim_cur = 0;
        ok_ = setrlimit(RLIMIT_FSIZE, &none) == 0;
    }
    ~DiskRefusesWrites() { end(); }
    DiskRefusesWrites(const DiskRefusesWrites&) = delete;
    DiskRefusesWrites& operator=(const DiskRefusesWrites&) = delete;
    bool ok() const { return ok_; }
    // Space returns.
    void end() {
        if (!ended_) setrlimit(RLIMIT_FSIZE, &saved_);
        if (!ended_) signal(SIGXFSZ, oldHandler_);
        ended_ = true;
    }

  private:
    rlimit saved_{};
    sighandler_t oldHandler_ = SIG_DFL;
    bool ok_ = false;
    bool ended_ = false;
};

std::unique_ptr<SettingsStore> openStore(const std::filesystem::path& file) {
    std::string error;
    auto store = SettingsStore::open(file, &error);
    EXPECT_NE(store, nullptr) << error;
    return store;
}

// key=value rows of the file, sorted, read behind the store's back.
std::vector<std::string> rowsOf(const std::filesystem::path& file) {
    RawDb raw(file);
    EXPECT_EQ(raw.query("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    return raw.query("SELECT key || '=' || value FROM settings ORDER BY key")
        .value_or(std::vector<std::string>{"?"});
}

struct DiskFullCase {
    const char* what;
    std::function<void(SettingsStore&)> whileFull; // on a store holding a=1 and s="x"
    std::vector<std::string> rows;                 // what the file and reads hold afterwards
};

class DiskFullTest : public ::testing::TestWithParam<DiskFullCase> {};

const DiskFullCase kDiskFullCases[] = {
    {"an overwrite", [](SettingsStore& s) { s.setInt("a", 2); }, {"a=2", "s=x"}},
    {"later writes to one key win",
     [](SettingsStore& s) {
         s.setInt("a", 2);
         s.setString("a", "two");
         s.setInt("a", 3);
     },
     {"a=3", "s=x"}},
    {"new keys and a delete",
     [](SettingsStore& s) {
         s.setInt("b", 5);
         s.deleteKey("s");
         s.setString("c", "");
     },
     {"a=1", "b=5", "c="}},
    {"a delete then a write of the same key",
     [](SettingsStore& s) {
         s.deleteKey("a");
         s.setInt("a", 7);
     },
     {"a=7", "s=x"}},
    {"deleteAll drops what came before it, not what came after",
     [](SettingsStore& s) {
         s.setInt("b", 5);
         s.deleteAll();
         s.setInt("c", 6);
     },
     {"c=6"}},
    {"deleteAll first", [](SettingsStore& s) { s.deleteAll(); }, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, DiskFullTest, ::testing::ValuesIn(kDiskFullCases), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.what; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
});

// Reads what the store says, in the rows' form, for the keys any case uses.
std::vector<std::string> rowsSeenBy(const SettingsStore& s) {
    std::vector<std::string> rows;
    for (const char* key : {"a", "b", "c", "s"}) {
        if (!s.hasKey(key)) continue;
        std::string text = s.getString(key);
        rows.push_back(std::string(key) + "=" +
                       (text.empty() && s.getInt(key) ? std::to_string(s.getInt(key)) : text));
    }
    return rows;
}

TEST_P(DiskFullTest, ChangesWaitInOrderAndLandWhenSpaceReturns) {
    const DiskFullCase& c = GetParam();
    TempDir dir;
    const auto file = dir / "settings.db";
    auto store = openStore(file);
    ASSERT_NE(store, nullptr);
    store->setInt("a", 1);
    store->setString("s", "x");
    LogCapture log;
    {
        DiskRefusesWrites full;
        ASSERT_TRUE(full.ok());
        c.whileFull(*store);
        EXPECT_TRUE(store->hasUnsavedChanges());
        EXPECT_EQ(rowsSeenBy(*store), c.rows) << "reads see the waiting changes";
        EXPECT_FALSE(store->retryUnsaved()) << "the disk is still full";
        full.end();
        EXPECT_EQ(rowsOf(file), (std::vector<std::string>{"a=1", "s=x"})) << "nothing half-written";
        EXPECT_TRUE(store->retryUnsaved());
    }
    EXPECT_FALSE(store->hasUnsavedChanges());
    EXPECT_EQ(rowsOf(file), c.rows);
    EXPECT_EQ(rowsSeenBy(*store), c.rows);
    EXPECT_TRUE(log.contains("keeping it in memory") || log.contains("trying again"))
        << ::testing::PrintToString(log.lines());
    // A reopened store (the next start of the game) reads the same.
    store.reset();
    auto again = openStore(file);
    EXPECT_EQ(rowsSeenBy(*again), c.rows);
}

// A write while others wait goes with them, so it cannot land before them; closing the store
// tries once more.
TEST(SettingsStoreDiskFull, AWriteAfterSpaceReturnsTakesTheWaitingOnesAlong) {
    TempDir dir;
    const auto file = dir / "settings.db";
    {
        auto store = openStore(file);
        {
            DiskRefusesWrites full;
            ASSERT_TRUE(full.ok());
            store->setInt("level", 3);
        }
        store->setInt("coins", 40);
        EXPECT_FALSE(store->hasUnsavedChanges());
        EXPECT_EQ(rowsOf(file), (std::vector<std::string>{"coins=40", "level=3"}));
        {
            DiskRefusesWrites full;
            ASSERT_TRUE(full.ok());
            store->setInt("level", 4);
        }
    }
    EXPECT_EQ(rowsOf(file), (std::vector<std::string>{"coins=40", "level=4"}));
}

bool showsNotice(const Gui& gui) {
    const auto& cmds = gui.commands();
    return !cmds.empty() && cmds.back().type == GuiCommand::Type::Label &&
           cmds.back().text == SaveNotice::kText;
}

// The player is told while progress waits unsaved, above everything else on screen, and the notice
// goes by itself once a retry has written it.
TEST(SettingsStoreDiskFull, TheNoticeShowsWhileProgressIsUnsavedAndGoesAfterARetry) {
    TempDir dir;
    const auto file = dir / "settings.db";
    World world;
    world.setStore(openStore(file));
    world.setHeadlessFrameTime(1.0f / 60.0f);
    Gui& gui = Gui::of(world);
    SaveNotice::of(world).retrySeconds = 1;
    world.createObject("Scene");
    world.frame();
    EXPECT_FALSE(showsNotice(gui));
    DiskRefusesWrites full;
    ASSERT_TRUE(full.ok());
    world.store().setInt("coins", 12);
    for (int i = 0; i < 120; ++i)
        world.frame();
    EXPECT_TRUE(showsNotice(gui)) << "still full after two seconds of retries";
    full.end();
    int frames = 0;
    while (showsNotice(gui) && frames < 120) {
        world.frame();
        ++frames;
    }
    EXPECT_FALSE(showsNotice(gui));
    EXPECT_GT(frames, 0);
    EXPECT_LE(frames, 61) << "a retry comes within a second";
    EXPECT_EQ(rowsOf(file), std::vector<std::string>{"coins=12"});
}

} // namespace
} // namespace ape
