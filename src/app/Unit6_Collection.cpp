// The window collection: which top-level windows the commands act on, listed
// bottom of the Z-order first.
#include <climits>

#include "app/Unit1.h"
#include "platform/desktop.h"

using namespace qv;

HWND WindowList[kWindowListCapacity];

int TForm1::CollectWindows(bool skipMinimized) {
    DesktopServices& desktop = Desktop();
    int n = 0;
    HWND w = desktop.GetWindow(Handle, GW_HWNDLAST);
    while (w != nullptr) {
        // The tests run in this order and stop at the first that fails, so a
        // window is queried no more than its own verdict needs.
        if (desktop.IsWindowVisible(w) && !IsToolWindow(w) && IsSeenWindow(w) && WindowArea(w) > 0 &&
            (!skipMinimized || !IsMinimizedWindow(w))) {
            WindowList[n++] = w;
            if (n == kWindowListCapacity) break;
        }
        w = desktop.GetWindow(w, GW_HWNDPREV);
    }
    return n;
}

bool TForm1::IsToolWindow(HWND hWnd) {
    const LONG exStyle = Desktop().GetWindowLongA(hWnd, GWL_EXSTYLE);
    return (exStyle & WS_EX_TOOLWINDOW) != 0 || exStyle == 0;
}

// Windows 10 and 11 keep windows shown that nobody sees: a suspended store
// app's frame, every window on another virtual desktop. Where the desktop
// window manager or the virtual desktops cannot tell (none there, or the call
// fails), the window counts as seen.
bool TForm1::IsSeenWindow(HWND hWnd) {
    DesktopServices& desktop = Desktop();
    DWORD cloaked = 0;
    if (SUCCEEDED(desktop.DwmGetWindowAttribute(hWnd, DWMWA_CLOAKED, &cloaked, sizeof cloaked)) && cloaked != 0)
        return false;
    BOOL here = TRUE;
    if (SUCCEEDED(desktop.IsWindowOnCurrentVirtualDesktop(hWnd, &here)) && !here) return false;
    return true;
}

bool TForm1::IsMinimizedWindow(HWND hWnd) {
    return (Desktop().GetWindowLongA(hWnd, GWL_STYLE) & WS_MINIMIZE) != 0;
}

bool TForm1::IsMaximizedWindow(HWND hWnd) {
    return (Desktop().GetWindowLongA(hWnd, GWL_STYLE) & WS_MAXIMIZE) != 0;
}

int TForm1::WindowArea(HWND hWnd) {
    // A window destroyed while the walk looks at it fails the rectangle read;
    // the zeroed rectangle then gives it no area, so it is left out.
    RECT r{0, 0, 0, 0};
    if (!Desktop().GetWindowRect(hWnd, &r)) return 0;
    // Computed in 64 bits and clamped: a 32-bit product would wrap for a
    // window larger than 46341 pixels square and call a huge window empty.
    const long long area = (static_cast<long long>(r.right) - r.left) *
                           (static_cast<long long>(r.bottom) - r.top);
    if (area > INT_MAX) return INT_MAX;
    if (area < INT_MIN) return INT_MIN;
    return static_cast<int>(area);
}
