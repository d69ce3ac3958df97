// The hot-corner zone test: a pure function of the pointer, the screen size
// and the four watch flags.
#pragma once

#include "platform/wintypes.h"

namespace hotcorner {

// Width of the watched band at each corner. The tests are strict, so the left
// and top bands cover 0..15 while the right and bottom ones cover W-15..W-1.
constexpr int kZone = 16;

struct Watch {
    bool topLeft;
    bool topRight;
    bool bottomLeft;
    bool bottomRight;
};

constexpr bool InWatchedZone(qv::POINT p, int screenWidth, int screenHeight, Watch watch) {
    const bool left = p.x < kZone;
    const bool right = p.x > screenWidth - kZone;
    const bool top = p.y < kZone;
    const bool bottom = p.y > screenHeight - kZone;
    return (watch.topLeft && left && top) || (watch.topRight && right && top) ||
           (watch.bottomLeft && left && bottom) || (watch.bottomRight && right && bottom);
}

}  // namespace hotcorner
