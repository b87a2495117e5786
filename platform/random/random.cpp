/*
 * Draws whole and real numbers between two bounds, which may come in either order.
 */
#include "platform/random/random.hpp"

#include <cmath>
#include <utility>

namespace ape {

int Random::range(int min, int max) {
    // Returns without advancing the generator.
    if (min == max) return min;
    if (min < max) return std::uniform_int_distribution<int>(min, max - 1)(engine_);
    // Bounds (5, 2) draw 3, 4 or 5.
    return std::uniform_int_distribution<int>(max + 1, min)(engine_);
}

float Random::range(float min, float max) {
    if (min == max) return min;
    if (max < min) std::swap(min, max);
    return std::uniform_real_distribution<float>(min, std::nextafter(max, max + 1.0f))(engine_);
}

} // namespace ape
