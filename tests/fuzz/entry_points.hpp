#pragma once
// What the fuzzers feed and the replay test replays: one input each, read the way the game reads
// that kind of file. None may crash, hang, leak or throw, whatever the input.
#include <string_view>
#include <vector>

namespace ape::fuzz {

// Parsed both as a template file and as a scene file (one document may hold both), then every
// object is built without bringing it live, as --check-content does.
void sceneAndTemplates(std::string_view text);
// The content index, then the file-system look-ups its paths lead to.
void contentIndex(std::string_view text);
// content/sounds/sounds.json.
void soundIndex(std::string_view text);
// An automation script, through the runner's check.
void script(std::string_view text);

struct Target {
    const char* name; // the corpus folder and the fuzzer's name
    void (*run)(std::string_view);
};
const std::vector<Target>& targets();

// Quiets the log and prepares what every run shares; call once before the first input.
void setUp();

} // namespace ape::fuzz
