// Resizing the target windows before an arrangement places them: the size
// changes, the top-left corner stays where it is.
#include "app/Layout.h"
#include "app/Unit1.h"
#include "app/Unit4_Placing.h"
#include "platform/desktop.h"

using namespace qv;

bool TForm1::ResizeWindow(HWND hWnd, int width, int height) {
    DesktopServices& desktop = Desktop();
    // Restored first and synchronously, so the size applies to the restored
    // window at its restored corner, not to the maximized frame.
    if (IsMaximizedWindow(hWnd)) desktop.SendMessageA(hWnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    const LONG exStyle = desktop.GetWindowLongA(hWnd, GWL_EXSTYLE);
    RECT r{0, 0, 0, 0};
    desktop.GetWindowRect(hWnd, &r);
    // Dialog-like windows lay their controls out for one size; stretching them
    // would only leave blank space or cut controls off. They keep their size
    // (and stay restored if they were maximized).
    if ((exStyle & WS_EX_CONTROLPARENT) != 0) return false;
    // The size asked for is the visible frame's: the invisible borders
    // come on top. 0 or less keeps the current dimension.
    const layout::Borders b = InvisibleBorders(hWnd, r);
    const int newWidth = width > 0 ? layout::Clamp32(static_cast<long long>(width) + b.left + b.right)
                                   : layout::Span(r.left, r.right);
    const int newHeight = height > 0 ? layout::Clamp32(static_cast<long long>(height) + b.top + b.bottom)
                                     : layout::Span(r.top, r.bottom);
    desktop.MoveWindow(hWnd, r.left, r.top, newWidth, newHeight, TRUE);
    return true;
}

void TForm1::ResizeAllWindows(int width, int height) {
    const int n = CollectWindows(true);
    for (int i = 0; i < n; i++) {
        const HWND w = WindowList[i];
        // A window that ignored this restore gets another one in ResizeWindow.
        if (IsMaximizedWindow(w)) Desktop().SendMessageA(w, WM_SYSCOMMAND, SC_RESTORE, 0);
        ResizeWindow(w, width, height);
    }
}
