// Cost of one settings write (a committed WAL transaction) and one read, on a file-backed store.
#include "platform/store/settings_store.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
namespace fs = std::filesystem;

// Google Benchmark runs SetUp and TearDown around each run, the short trial runs that settle the
// iteration count included, so the timings start from a newly opened store.
class StoreFixture : public benchmark::Fixture {
  public:
    void SetUp(const benchmark::State&) override {
        std::string pattern = (fs::temp_directory_path() / "apebreak-bench-store-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the
        // edited string is then the directory's path.
        if (mkdtemp(pattern.data())) dir_ = pattern;
        std::string error;
        store_ = ape::SettingsStore::open(dir_ / "settings.db", &error);
        // Seeds the key, so GetInt times a read that finds a value.
        if (store_) store_->setInt("volume", 1);
    }
    void TearDown(const benchmark::State&) override {
        // The store goes before the directory that holds its file.
        store_.reset();
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

  protected:
    fs::path dir_;
    std::unique_ptr<ape::SettingsStore> store_;
};

BENCHMARK_DEFINE_F(StoreFixture, SetInt)(benchmark::State& state) {
    if (!store_) return state.SkipWithError("cannot open the store");
    // Counts up so that each write after the first changes the stored value.
    int value = 0;
    for (auto _ : state)
        store_->setInt("volume", ++value);
}
BENCHMARK_REGISTER_F(StoreFixture, SetInt);

BENCHMARK_DEFINE_F(StoreFixture, GetInt)(benchmark::State& state) {
    if (!store_) return state.SkipWithError("cannot open the store");
    for (auto _ : state)
        benchmark::DoNotOptimize(store_->getInt("volume"));
}
BENCHMARK_REGISTER_F(StoreFixture, GetInt);

} // namespace
