/*
 * Checks the input state and the random generator. Input changes are fed in first and read after
 * beginFrame, which turns them into edges that last one frame and states that stay until changed.
 * The random tests check the ends of integer and float ranges, and that equal seeds give equal
 * sequences.
 */
#include "platform/input/input.hpp"
#include "platform/random/random.hpp"

#include <gtest/gtest.h>

using namespace ape;

namespace {

TEST(Input, KeyEdgesLastOneFrameAndATapWithinAFrameIsSeen) {
    Input in;
    in.setKey("L", true);
    in.beginFrame();
    EXPECT_TRUE(in.getKeyDown("L"));
    EXPECT_TRUE(in.getKey("L"));
    in.beginFrame();
    EXPECT_FALSE(in.getKeyDown("L"));
    EXPECT_TRUE(in.getKey("L"));
    in.setKey("L", false);
    in.beginFrame();
    EXPECT_TRUE(in.getKeyUp("L"));
    EXPECT_FALSE(in.getKey("L"));
    // Down and up between two frames: both edges show, and the key reads held for that frame.
    in.setKey("E", true);
    in.setKey("E", false);
    in.beginFrame();
    EXPECT_TRUE(in.getKeyDown("E"));
    EXPECT_TRUE(in.getKeyUp("E"));
    EXPECT_TRUE(in.getKey("E"));
    in.beginFrame();
    EXPECT_FALSE(in.getKey("E"));
    // A key that was never set reads as not held.
    EXPECT_FALSE(in.getKey("Unknown"));
}

TEST(Input, AxesButtonsDeltasAndZones) {
    Input in;
    in.setAxis("Horizontal", 0.5f);
    in.addAxisDelta("Mouse X", 2);
    in.addAxisDelta("Mouse X", 3);
    in.setButton("Jump", true);
    in.beginFrame();
    EXPECT_FLOAT_EQ(in.getAxis("Horizontal"), 0.5f);
    // Deltas added before the same frame sum up: 2 + 3 = 5. An axis given by setAxis keeps its
    // value on later frames instead.
    EXPECT_FLOAT_EQ(in.getAxis("Mouse X"), 5.0f);
    EXPECT_TRUE(in.getButtonDown("Jump"));
    in.beginFrame();
    EXPECT_FLOAT_EQ(in.getAxis("Mouse X"), 0.0f); // deltas last one frame
    EXPECT_FLOAT_EQ(in.getAxis("Horizontal"), 0.5f);
    EXPECT_TRUE(in.getButton("Jump"));
    EXPECT_TRUE(in.touchZoneEnabled("Look"));
    in.setTouchZoneEnabled("Look", false);
    EXPECT_FALSE(in.touchZoneEnabled("Look"));
    in.releaseAll();
    // The releases made by releaseAll show as button-up edges once the next frame begins.
    in.beginFrame();
    EXPECT_TRUE(in.getButtonUp("Jump"));
    EXPECT_FLOAT_EQ(in.getAxis("Horizontal"), 0.0f);
}

TEST(Random, RangesKeepTheirBoundsAndSeedsRepeat) {
    Random r(42);
    // The first bound is included and the second is not, in either direction: (0, 3) gives 0 to 2,
    // while (3, 0) gives 1 to 3. Equal bounds give that value itself.
    struct Case {
        int lo, hi, min, max;
    } cases[] = {{0, 3, 0, 2}, {5, 5, 5, 5}, {-2, 1, -2, 0}, {3, 0, 1, 3}};
    for (auto c : cases) {
        // The starting values lie outside any case, so the first draw replaces both. With at most
        // three possible values, 2000 draws are ample to meet both ends, and the fixed seed makes
        // each run draw the same numbers.
        int seenMin = 1 << 30, seenMax = -(1 << 30);
        for (int i = 0; i < 2000; ++i) {
            int v = r.range(c.lo, c.hi);
            seenMin = std::min(seenMin, v);
            seenMax = std::max(seenMax, v);
        }
        EXPECT_EQ(seenMin, c.min) << c.lo << ".." << c.hi;
        EXPECT_EQ(seenMax, c.max) << c.lo << ".." << c.hi;
    }
    for (int i = 0; i < 1000; ++i) {
        float f = r.range(-1.0f, 2.0f);
        EXPECT_GE(f, -1.0f);
        // Unlike the integer form, the float form is allowed to return its upper bound.
        EXPECT_LE(f, 2.0f);
    }
    Random a(7), b(7);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(a.range(0, 1000), b.range(0, 1000));
}

} // namespace
