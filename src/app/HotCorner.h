// The hot-corner zone test: a pure function of the pointer, the screen size
// and the four watch flags.
#pragma once

#include "platform/wintypes.h"

namespace hotcorner {

// Width of the watched square at each corner. The tests are strict, so the
// left and top bands cover 0..15 while the right and bottom ones cover
// W-15..W-1.
constexpr int kZone = 16;

struct Watch {
    bool topLeft;
    bool topRight;
    bool bottomLeft;
    bool bottomRight;
};

// The squares are the primary monitor's own corners (its top-left is 0,0):
// a monitor beside or above it has coordinates past its edges, and its
// whole edge band must not count as a corner.
constexpr bool InWatchedZone(qv::POINT p, int screenWidth, int screenHeight, Watch watch) {
    const bool left = p.x >= 0 && p.x < kZone;
    const bool right = p.x > screenWidth - kZone && p.x < screenWidth;
    const bool top = p.y >= 0 && p.y < kZone;
    const bool bottom = p.y > screenHeight - kZone && p.y < screenHeight;
    return (watch.topLeft && left && top) || (watch.topRight && right && top) ||
           (watch.bottomLeft && left && bottom) || (watch.bottomRight && right && bottom);
}

}  // namespace hotcorner
