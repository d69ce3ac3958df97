// What every arrangement shares: the layout area read afresh from the desktop,
// and the step that puts one window's top-left corner somewhere.
#pragma once

#include "app/Layout.h"
#include "app/Unit1.h"

// The work area as the desktop reports it now, less the gaps the form's
// settings ask for.
layout::Area ReadLayoutArea(const TForm1& form);

// Moves `hWnd` so that the top-left corner of its visible frame is at (x, y),
// keeping its size. A maximized window is restored first (synchronously), so
// it is its restored size that is kept and read.
void PlaceWindow(TForm1& form, qv::HWND hWnd, int x, int y);

// The invisible resize borders of `hWnd` around its visible frame, given its
// window rectangle as just read: Windows 10 and 11 count them in the window
// rectangle. None where the desktop window manager tells nothing.
layout::Borders InvisibleBorders(qv::HWND hWnd, const qv::RECT& window);
