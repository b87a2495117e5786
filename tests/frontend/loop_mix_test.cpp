// The loops as the sound device plays them: read, converted to the device's rate and channels and
// mixed round their seam, they go on without a jump where the end meets the start again.
#include "../story/wav.hpp"
#include "platform/frontend/sdl_audio.hpp"
#include "platform/scene/content.hpp"

#include <gtest/gtest.h>

namespace {

TEST(LoopMixing, EveryLoopWrapsWithoutAJumpInTheMixedStream) {
    ape::SoundLibrary lib;
    lib.load((ape::Content::defaultDir() / "sounds").string());
    int loops = 0;
    for (const std::string& clip : lib.names()) {
        if (!(clip.ends_with("_loop") || clip.ends_with("_ambient") || clip.ends_with("_music"))) continue;
        ++loops;
        ape::SdlAudioBackend b(lib);
        auto wav = storytest::readWav(lib.pathOf(clip));
        ASSERT_TRUE(wav.ok()) << clip;
        // The clip's length at the mixer's rate: the voice is still on one frame before it and done at it.
        auto frames = static_cast<int>(wav.samples.size() * static_cast<std::size_t>(b.rate()) /
                                       static_cast<std::size_t>(wav.rate));
        std::vector<float> out(static_cast<std::size_t>(frames + 4096) * 2);
        b.play(1, clip, 1, false);
        b.mix(out.data(), frames - 1);
        EXPECT_TRUE(b.isPlaying(1)) << clip;
        b.mix(out.data(), 1);
        EXPECT_FALSE(b.isPlaying(1)) << clip;

        b.play(2, clip, 1, true);
        b.mix(out.data(), frames + 4096);
        std::vector<float> left(out.size() / 2);
        for (std::size_t i = 0; i < left.size(); ++i)
            left[i] = out[2 * i];
        std::vector<float> once(left.begin(), left.begin() + frames);
        auto inside = storytest::seamOf(once);
        float jump =
            std::abs(left[static_cast<std::size_t>(frames)] - left[static_cast<std::size_t>(frames) - 1]);
        EXPECT_LE(jump, inside.typicalBig) << clip << ": the mixed stream jumps where the loop turns";
    }
    EXPECT_GE(loops, 8);
}

} // namespace
