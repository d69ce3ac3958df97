// What the X11 platform services can reach, in words the program can show.
// No X11 header here: this is what the rest of the Linux edition includes.
#pragma once

#include <string>

#include "platform/wintypes.h"

namespace qv::x11 {

enum class DisplayState {
    Ready,           // a display with an EWMH window manager
    NoDisplay,       // DISPLAY unset, or the display refused us
    NoWindowManager  // no window manager, or one without EWMH
};

struct DisplayStatus {
    DisplayState state = DisplayState::NoDisplay;
    // The display's name as DISPLAY gives it ("" when unset).
    std::string display;
    // The window manager's name (_NET_WM_NAME of its check window), if any.
    std::string windowManager;
    // A Wayland session: only the windows of X programs (XWayland) can be
    // reached, the others are invisible to the services.
    bool wayland = false;
    // The message to show when state is not Ready ("" when it is).
    std::string problem;
    // The message to show in a Wayland session ("" otherwise).
    std::string waylandNote;
};

// Connects (once per process; later calls reuse the connection) and looks
// at the window manager again. Never fails: a problem is described.
DisplayStatus CheckDisplay();

// A window's title (_NET_WM_NAME, else WM_NAME), for tools that list windows.
std::string WindowTitle(HWND hWnd);

}  // namespace qv::x11
