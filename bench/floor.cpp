// The floor: the same Win32 call sequences as the program's commands, written
// out flat. Every collection walks the whole desktop with the same tests in
// the same order; every move is preceded by the same style read and restore;
// the synchronous system commands go through SendMessageTimeoutA with
// SMTO_ABORTIFHUNG, and every move is preceded by IsHungAppWindow, as the
// program's desktop backend makes them. Each window is moved once a command:
// the resize pass only settles the size each window will have, and the
// placing pass moves it there at that size, with the rectangle read from
// what the resize pass settled instead of from the system.
#include "floor.h"

namespace floorcalls {

namespace {

constexpr int kCapacity = 100;
HWND list[kCapacity];

// The rectangles the resize pass settled, not yet carried out.
struct Settled {
    HWND w;
    RECT r;
};
Settled settled[kCapacity];
int settledCount = 0;

bool ReadRect(HWND w, RECT* r) {
    for (int i = 0; i < settledCount; i++)
        if (settled[i].w == w) {
            *r = settled[i].r;
            return true;
        }
    return GetWindowRect(w, r) != 0;
}

void SysCommand(HWND w, WPARAM command) {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(w, WM_SYSCOMMAND, command, 0, SMTO_ABORTIFHUNG | SMTO_NORMAL, 0x7FFFFFFF, &result);
}

int Collect(HWND mainWindow, bool skipMinimized) {
    int n = 0;
    for (HWND w = GetWindow(mainWindow, GW_HWNDLAST); w; w = GetWindow(w, GW_HWNDPREV)) {
        if (!IsWindowVisible(w)) continue;
        const LONG ex = GetWindowLongA(w, GWL_EXSTYLE);
        if ((ex & WS_EX_TOOLWINDOW) || ex == 0) continue;
        RECT r{};
        if (!ReadRect(w, &r) || (r.right - r.left) * (r.bottom - r.top) <= 0) continue;
        if (skipMinimized && (GetWindowLongA(w, GWL_STYLE) & WS_MINIMIZE)) continue;
        list[n++] = w;
        if (n == kCapacity) break;
    }
    return n;
}

void Move(HWND w, int x, int y, int width, int height) {
    if (!IsHungAppWindow(w)) MoveWindow(w, x, y, width, height, TRUE);
}

RECT WorkArea() {
    RECT r{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
    return r;
}

// The placing step: restore if maximized, read the size, move.
void Place(HWND w, int x, int y) {
    if (GetWindowLongA(w, GWL_STYLE) & WS_MAXIMIZE) SysCommand(w, SC_RESTORE);
    RECT r{};
    ReadRect(w, &r);
    Move(w, x, y, r.right - r.left, r.bottom - r.top);
}

// The resize pass before an arrangement: the same restores (twice asked, as
// the program asks once per loop and once per window), then the new size at
// the window's own corner unless it lays out its own controls.
void ResizeAll(HWND mainWindow, int width, int height) {
    settledCount = 0;
    const int n = Collect(mainWindow, true);
    for (int i = 0; i < n; i++) {
        const HWND w = list[i];
        if (GetWindowLongA(w, GWL_STYLE) & WS_MAXIMIZE) SysCommand(w, SC_RESTORE);
        if (GetWindowLongA(w, GWL_STYLE) & WS_MAXIMIZE) SysCommand(w, SC_RESTORE);
        const LONG ex = GetWindowLongA(w, GWL_EXSTYLE);
        RECT r{};
        GetWindowRect(w, &r);
        if (ex & WS_EX_CONTROLPARENT) continue;
        settled[settledCount++] = {w, RECT{r.left, r.top, r.left + (width > 0 ? width : r.right - r.left),
                                           r.top + (height > 0 ? height : r.bottom - r.top)}};
    }
}

}  // namespace

void Tile(HWND mainWindow) {
    RECT wa = WorkArea();
    const int n = Collect(mainWindow, true);
    if (n == 0) return;
    const int columns = n <= 1 ? 1 : n <= 4 ? 2 : n <= 9 ? 3 : 4;
    const int rows = n <= 2 ? 1 : n <= 6 ? 2 : n <= 12 ? 3 : 4;
    const int availableWidth = wa.right - wa.left - kOffsetX;
    const int availableHeight = wa.bottom - wa.top;
    ResizeAll(mainWindow, availableWidth / columns, availableHeight / rows);

    wa = WorkArea();
    const int cellWidth = (wa.right - wa.left - kOffsetX) / columns;
    const int cellHeight = (wa.bottom - wa.top) / rows;
    const int x0 = wa.left + kOffsetX;
    const int m = Collect(mainWindow, true);
    for (int i = 0; i < m; i++) {
        const int cell = i % (columns * rows);
        Place(list[i], x0 + (cell % columns) * cellWidth, wa.top + (cell / columns) * cellHeight);
    }
    settledCount = 0;
}

void Cascade(HWND mainWindow) {
    ResizeAll(mainWindow, 500, 400);
    const RECT wa = WorkArea();
    const int availableWidth = wa.right - wa.left - kOffsetX;
    const int availableHeight = wa.bottom - wa.top;
    const int step = GetSystemMetrics(SM_CYCAPTION) + 5;
    const int x0 = wa.left + kOffsetX;
    const int y0 = wa.top;
    int x = x0, y = y0;
    const int n = Collect(mainWindow, true);
    for (int i = 0; i < n; i++) {
        Place(list[i], x, y);
        x += step;
        y += step;
        if (10 * x >= 7 * availableWidth) x = x0;
        if (10 * y >= 7 * availableHeight) y = y0;
    }
    settledCount = 0;
}

void MinimizeAll(HWND mainWindow) {
    const int n = Collect(mainWindow, false);
    for (int i = 0; i < n; i++) SysCommand(list[i], SC_MINIMIZE);
}

void RestoreAll(HWND mainWindow) {
    const int n = Collect(mainWindow, false);
    for (int i = 0; i < n; i++) SysCommand(list[i], SC_RESTORE);
}

void HotCornerTick(POINT* cursor, int* width, int* height) {
    *width = GetSystemMetrics(SM_CXSCREEN);
    *height = GetSystemMetrics(SM_CYSCREEN);
    GetCursorPos(cursor);
}

}  // namespace floorcalls
