/*
 * Checks that parseOptions turns valid arguments into option values, and that it answers bad ones
 * with no value and an exact message in err.
 */
#include "app/options.hpp"

#include <gtest/gtest.h>

using namespace ape;

namespace {

TEST(Options, GoodCommandLines) {
    std::string err;
    auto o = parseOptions({"--headless", "--frames", "30", "--seed", "9", "--data-dir", "/tmp/x"}, &err);
    ASSERT_TRUE(o) << err;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->frames, 30u);
    EXPECT_EQ(o->seed, 9u);
    EXPECT_EQ(o->dataDir, "/tmp/x");
    // No arguments at all is a valid command line.
    EXPECT_TRUE(parseOptions({}, &err));
}

TEST(Options, BadCommandLinesSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"--frames"}, "--frames needs a whole number"},
        {{"--frames", "ten"}, "--frames needs a whole number, not \"ten\""},
        {{"--frames", "-3"}, "--frames needs a whole number, not \"-3\""},
        {{"--seed", "1x"}, "--seed needs a whole number, not \"1x\""},
        {{"--data-dir"}, "--data-dir needs a folder"},
    };
    // Messages are compared in full. A missing value ends after "whole number", while a wrong one
    // is quoted; "1x" shows that leading digits alone do not pass.
    for (auto& c : cases) {
        std::string err;
        EXPECT_FALSE(parseOptions(c.args, &err));
        EXPECT_EQ(err, c.message);
    }
}

} // namespace
