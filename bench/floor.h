// The floor of the command benchmarks: the Win32 calls that the tile, cascade,
// minimize-all and restore-all commands must make, in the order they make
// them, issued straight to user32 with nothing of the program around them
// (no form, no service layer, no layout helpers). What the program costs
// beyond this is the price of its own code.
#pragma once

#include <windows.h>

namespace floorcalls {

// The settings the benchmark runs the program with: the defaults of a fresh
// install (a 70-pixel strip kept free at the left, none at the top, grid tiling).
inline constexpr int kOffsetX = 70;

void Tile(HWND mainWindow);
void Cascade(HWND mainWindow);
void MinimizeAll(HWND mainWindow);
void RestoreAll(HWND mainWindow);

// One hot-corner tick's platform reads: the screen size and the pointer.
void HotCornerTick(POINT* cursor, int* width, int* height);

}  // namespace floorcalls
