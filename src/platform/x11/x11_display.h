// What the X11 platform services can reach, in words the program can show.
// No X11 header here: this is what the rest of the Linux edition includes.
#pragma once

#include <functional>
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
    // The message to show when state is not Ready ("" when it is): for
    // NoDisplay an English line for the command line (there is nowhere else
    // to say it), for NoWindowManager the message box's Japanese text.
    std::string problem;
    // The line to print in a Wayland session, English ("" otherwise).
    std::string waylandNote;
};

// Connects (once per process; later calls reuse the connection) and looks
// at the window manager again. Never fails: a problem is described.
DisplayStatus CheckDisplay();

// How the message loop is told of a descriptor to watch: it calls
// `onReadable` from the loop whenever `fd` can be read, until that returns
// false. The program's entry installs its loop's; without one, the running
// copy does not hear later copies (ListenForLaterCopies does nothing).
using DescriptorWatch = std::function<void(int fd, std::function<bool()> onReadable)>;
void SetDescriptorWatch(DescriptorWatch watch);

// How the desktop services tell the user, once a run, what the window
// manager does differently (a tiling one places the windows itself). The
// text is also written to the log. The entry installs its notice; without
// one, the log alone says it.
void SetWindowManagerNotice(std::function<void(const std::string& text)> notice);

// A window's title (_NET_WM_NAME, else WM_NAME), for tools that list windows.
std::string WindowTitle(HWND hWnd);

}  // namespace qv::x11
