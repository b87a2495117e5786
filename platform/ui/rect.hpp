#pragma once
// Screen rectangles. Screen coordinates are pixels with the origin at the top-left corner and y
// growing downwards, for the UI, the immediate-mode GUI, touches, the mouse and the cameras alike.
#include "platform/core/types.hpp"

namespace ape {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    Vec2 centre() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool operator==(const Rect&) const = default;
};

} // namespace ape
