#pragma once
// Reads the game's clips (16-bit PCM WAV, any channel count) into samples of -1..1, for the sound
// checks.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace storytest {

struct Wav {
    int rate = 0, channels = 0;
    std::vector<float> samples; // the first channel
    bool ok() const { return rate > 0 && !samples.empty(); }
    float seconds() const { return rate ? static_cast<float>(samples.size()) / static_cast<float>(rate) : 0; }
};

inline Wav readWav(const std::string& path) {
    Wav w;
    std::ifstream in(path, std::ios::binary);
    auto u32 = [&](std::uint32_t& v) {
        unsigned char b[4];
        if (!in.read(reinterpret_cast<char*>(b), 4)) return false;
        v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
        return true;
    };
    char id[5] = {};
    std::uint32_t size = 0;
    if (!in.read(id, 4) || std::string(id) != "RIFF" || !u32(size) || !in.read(id, 4) ||
        std::string(id) != "WAVE")
        return w;
    int bits = 0;
    while (in.read(id, 4) && u32(size)) {
        std::string chunk(id, 4);
        if (chunk == "fmt ") {
            std::vector<unsigned char> f(size);
            if (size < 16 || !in.read(reinterpret_cast<char*>(f.data()), size)) return w;
            if ((f[0] | (f[1] << 8)) != 1) return w; // PCM only
            w.channels = f[2] | (f[3] << 8);
            w.rate = static_cast<int>(f[4] | (f[5] << 8) | (f[6] << 16) |
                                      (static_cast<std::uint32_t>(f[7]) << 24));
            bits = f[14] | (f[15] << 8);
        } else if (chunk == "data") {
            if (bits != 16 || w.channels < 1) return {};
            std::vector<std::int16_t> raw(size / 2);
            if (!in.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(raw.size() * 2)))
                return {};
            for (std::size_t i = 0; i < raw.size(); i += static_cast<std::size_t>(w.channels))
                w.samples.push_back(static_cast<float>(raw[i]) / 32768.0f);
            return w;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    return {};
}

inline float rms(const std::vector<float>& s) {
    double sum = 0;
    for (float x : s)
        sum += static_cast<double>(x) * x;
    return s.empty() ? 0 : static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

// The jumps between neighbouring samples inside a clip, and the jump from its last sample back to
// its first, which a loop plays at every turn.
struct Seam {
    float typicalBig = 0; // the 99th percentile of the jumps inside
    float wrap = 0;
};
inline Seam seamOf(const std::vector<float>& s) {
    Seam out;
    if (s.size() < 2) return out;
    std::vector<float> steps;
    steps.reserve(s.size());
    for (std::size_t i = 1; i < s.size(); ++i)
        steps.push_back(std::abs(s[i] - s[i - 1]));
    auto at = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() * 99 / 100);
    std::nth_element(steps.begin(), at, steps.end());
    out.typicalBig = *at;
    out.wrap = std::abs(s.front() - s.back());
    return out;
}

// The loudest stretch of `window` seconds, as RMS: how loud a short sound is while it sounds.
inline float loudest(const Wav& w, float window) {
    std::size_t n = std::max<std::size_t>(1, static_cast<std::size_t>(window * static_cast<float>(w.rate)));
    float best = 0;
    for (std::size_t start = 0; start < w.samples.size(); start += n / 4 + 1) {
        std::vector<float> part(w.samples.begin() + static_cast<std::ptrdiff_t>(start),
                                w.samples.begin() +
                                    static_cast<std::ptrdiff_t>(std::min(w.samples.size(), start + n)));
        best = std::max(best, rms(part));
    }
    return best;
}

} // namespace storytest
