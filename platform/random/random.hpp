#pragma once
#include <cstdint>
#include <random>

namespace ape {

// The one seedable generator game code draws from.
class Random {
  public:
    explicit Random(std::uint64_t seed = 5489u) : engine_(seed) {}
    void seed(std::uint64_t s) { engine_.seed(s); }
    // Whole number in [min, max); equal bounds give min; reversed bounds give (max, min].
    int range(int min, int max);
    // Float in [min, max].
    float range(float min, float max);
    float value() { return range(0.0f, 1.0f); }

  private:
    std::mt19937_64 engine_;
};

} // namespace ape
