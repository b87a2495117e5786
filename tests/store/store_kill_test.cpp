#include "platform/log/log.hpp"
#include "platform/store/settings_store.hpp"
#include "tests/store/store_test_util.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>

namespace ape {
namespace {
using namespace std::chrono;
using test::RawDb;
using test::TempDir;

constexpr int kRounds = 25; // the suite's form; scripts/soak sets APEBREAK_STORE_KILLS for the long one
constexpr int kMaxWrites = 10000000; // more than any child gets through before it is killed

// Every round writes values of its own, so a value left from an earlier round is caught.
int valueFor(int round, int index) {
    return round * 10000000 + index;
}
// Built by appending: GCC 12 gives a false -Wrestrict for "k" + std::to_string(...) at -O2.
std::string keyFor(int index) {
    std::string key = "k";
    key += std::to_string(index);
    return key;
}

// The child must never return into the test runner, whatever happens.
[[noreturn]] void runChild(const std::filesystem::path& file, int round, int reportFd) {
    try {
        std::string error;
        auto store = SettingsStore::open(file, &error);
        if (!store) _exit(2);
        for (int i = 0; i < kMaxWrites; ++i) {
            store->setInt(keyFor(i), valueFor(round, i));
            const std::int32_t done = i;
            if (write(reportFd, &done, sizeof done) != sizeof done) _exit(3);
        }
    } catch (...) {
        _exit(4);
    }
    _exit(0);
}

int rounds() {
    const char* v = std::getenv("APEBREAK_STORE_KILLS");
    int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : kRounds;
}

// Reads completion reports until the deadline (or end of file when there is none).
class Reports {
  public:
    explicit Reports(int fd) : fd_(fd) {}
    void readUntil(std::optional<steady_clock::time_point> deadline) {
        for (;;) {
            int timeout = -1;
            if (deadline) {
                auto left = duration_cast<milliseconds>(*deadline - steady_clock::now()).count();
                if (left <= 0) return;
                timeout = static_cast<int>(left);
            }
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, timeout) <= 0) continue;
            char buf[4096];
            ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0) return; // the child is gone and the pipe is drained
            pending_.append(buf, static_cast<std::size_t>(n));
            while (pending_.size() >= sizeof(std::int32_t)) {
                std::int32_t index;
                std::memcpy(&index, pending_.data(), sizeof index);
                pending_.erase(0, sizeof index);
                if (index != completed_) outOfOrder_ = true;
                ++completed_;
            }
        }
    }
    int completed() const { return completed_; }
    bool outOfOrder() const { return outOfOrder_; }

  private:
    int fd_;
    std::string pending_;
    int completed_ = 0;
    bool outOfOrder_ = false;
};

// A write that returned is on disk even when the process dies right after it: a child writes keys
// and reports each finished write, and is killed at a random moment.
TEST(SettingsStoreKill, CompletedWritesSurviveAKilledProcess) {
    TempDir dir;
    const auto file = dir / "settings.db";
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayMs(1, 30);
    int totalCompleted = 0;
    const int kills = rounds();
    const auto started = steady_clock::now();

    for (int round = 0; round < kills; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            runChild(file, round, fds[1]);
        }
        close(fds[1]);
        Reports reports(fds[0]);
        reports.readUntil(steady_clock::now() + milliseconds(delayMs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        reports.readUntil(std::nullopt);
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child exited with " << status;
        ASSERT_FALSE(reports.outOfOrder());
        totalCompleted += reports.completed();

        // Reopen over whatever the killed process left, as the next game start would.
        LogCapture log;
        std::string error;
        auto store = SettingsStore::open(file, &error);
        ASSERT_NE(store, nullptr) << error;
        {
            RawDb raw(file);
            EXPECT_EQ(raw.query("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
        }
        for (int i = 0; i < reports.completed(); ++i)
            ASSERT_EQ(store->getInt(keyFor(i)), valueFor(round, i))
                << keyFor(i) << " of " << reports.completed();
        EXPECT_THAT(log.lines(), ::testing::IsEmpty());
        EXPECT_THAT(test::namesStartingWith(dir.path(), "settings.db.corrupt"), ::testing::IsEmpty());
    }
    // Without this the test could pass with every child killed before its first write.
    EXPECT_GT(totalCompleted, 0);
    std::printf("store kill test: %d kills, %d completed writes all present, integrity ok, %.1f s\n", kills,
                totalCompleted, duration<double>(steady_clock::now() - started).count());
}

} // namespace
} // namespace ape
