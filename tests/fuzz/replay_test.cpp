// Replays what the fuzzers found (tests/fuzz/regressions/TARGET/) and the seeds they start from
// through the same entry points, so a fault found once stays mended.
#include "tests/fuzz/entry_points.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The files of a corpus folder, sorted; none when it does not exist.
std::vector<fs::path> filesIn(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file()) out.push_back(it->path());
    std::sort(out.begin(), out.end());
    return out;
}

// The seeds each fuzzer starts from, by the same rules as scripts/fuzz: the game's own files of
// that kind in content/ and tests/scenarios/.
bool isSeed(const std::string& target, const fs::path& p) {
    const std::string name = p.filename().string(), ext = p.extension().string();
    if (target == "scene") return ext == ".json" && name != "index.json" && name != "sounds.json";
    if (target == "content_index") return name == "index.json";
    if (target == "sound_index") return name == "sounds.json";
    if (target == "script") return ext == ".script";
    return false;
}

std::vector<fs::path> inputsOf(const std::string& target) {
    std::vector<fs::path> inputs = filesIn(fs::path(APE_SOURCE_DIR) / "tests/fuzz/regressions" / target);
    for (const char* dir : {"content", "tests/scenarios"})
        for (const fs::path& f : filesIn(fs::path(APE_SOURCE_DIR) / dir))
            if (isSeed(target, f)) inputs.push_back(f);
    return inputs;
}

class Replay : public ::testing::TestWithParam<ape::fuzz::Target> {
  protected:
    static void SetUpTestSuite() { ape::fuzz::setUp(); }
};

INSTANTIATE_TEST_SUITE_P(Targets, Replay, ::testing::ValuesIn(ape::fuzz::targets()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(Replay, EveryCorpusInputIsHandled) {
    const ape::fuzz::Target& t = GetParam();
    const std::vector<fs::path> inputs = inputsOf(t.name);
    for (const fs::path& f : inputs) {
        SCOPED_TRACE(f.string());
        EXPECT_NO_THROW(t.run(readAll(f)));
    }
    // Every target has seeds from the game's own files; finding none means the paths are wrong.
    EXPECT_GT(inputs.size(), 0u);
}

} // namespace
