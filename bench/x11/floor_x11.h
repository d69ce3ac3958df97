// The floor of the command benchmarks on X11: the X requests that the tile,
// cascade, minimize-all and restore-all commands must make through the X11
// desktop services, in the order they make them, issued straight on an xcb
// connection with nothing of the program around them (no form, no service
// layer, no layout helpers). What the program costs beyond this is the price
// of its own code.
#pragma once

#include <xcb/xcb.h>

namespace floorx11 {

// The settings the benchmark runs the program with: the defaults of a fresh
// install (a 70-pixel strip kept free at the left, none at the top, grid tiling).
inline constexpr int kOffsetX = 70;

// Opens the floor's own connection; false without a display.
bool Open();

void Tile();
void Cascade();
void MinimizeAll();
void RestoreAll();

// One hot-corner tick's reads: the screen size and the pointer.
long HotCornerTick();

// The number of requests the floor's connection has sent so far.
unsigned long RequestsSent();

}  // namespace floorx11
