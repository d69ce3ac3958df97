// The floor of the command benchmarks on X11: the requests of the tile,
// cascade, minimize-all and restore-all commands made the fastest way X
// allows, straight on an xcb connection with nothing of the program around
// them: every window read in one batch, the requests sent without waiting,
// one confirmation by the window manager, each window moved once. Beside it
// the former pattern (Sequential*): each request confirmed before the next,
// and tile and cascade moving each window twice (its size, then its place).
#pragma once

#include <xcb/xcb.h>

#include <vector>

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

void SequentialTile();
void SequentialCascade();
void SequentialMinimizeAll();
void SequentialRestoreAll();

// One window's final place, as the peer tools are given it: the frame's
// outer corner in root coordinates and the client's size.
struct Move {
    xcb_window_t window;
    int x, y, clientWidth, clientHeight;
};
// The moves of tile and cascade (the windows shown normally), without
// sending anything.
std::vector<Move> PlanTile();
std::vector<Move> PlanCascade();

// True once the window manager has answered a question asked now: it has
// handled everything sent before (and holds no grab for it).
bool WindowManagerIdle();

// One hot-corner tick's reads: the screen size and the pointer.
long HotCornerTick();

// The number of requests the floor's connection has sent so far.
unsigned long RequestsSent();

}  // namespace floorx11
