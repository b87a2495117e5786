#pragma once
// Combat numbers are 32-bit; intermediates that could overflow are computed in 64 bits and
// saturated back.
#include <cstdint>
#include <limits>

namespace game::arith {

constexpr int clamp32(long long v) {
    constexpr long long lo = std::numeric_limits<std::int32_t>::min();
    constexpr long long hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<int>(v < lo ? lo : (v > hi ? hi : v));
}

inline int clamp32(double v) {
    if (!(v == v)) return 0;
    if (v <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (v >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<int>(v);
}

} // namespace game::arith
