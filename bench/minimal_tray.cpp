// The smallest resident tray program we could write with the toolchain and
// flags that build Quorvel.exe: one hidden window, one notification icon, one
// message loop. The benchmarks hold Quorvel's start-up time, memory and file
// size against it, so it does nothing else on purpose.
//
// Closing its window (WM_CLOSE, as the benchmark driver sends) removes the
// icon and ends the loop.
//
// With the argument "tick" it also does what a hot-corner watcher cannot do
// without: every 500 ms it reads the screen size and the pointer, the three
// calls of Quorvel's tick, and nothing more. That is the floor of Quorvel's
// CPU time while it rests in the tray. Its window is then "MinimalTrayTick".
// With "timer" the 500 ms timer runs but its ticks do nothing (window
// "MinimalTrayTimer"): what the wake-ups alone cost.
#include <windows.h>
#include <shellapi.h>

namespace {

constexpr UINT kIconId = 100;
constexpr UINT kCallbackMessage = WM_USER + 1;

void RemoveIcon(HWND hwnd) {
    NOTIFYICONDATAA nid{};
    nid.cbSize = NOTIFYICONDATAA_V1_SIZE;
    nid.hWnd = hwnd;
    nid.uID = kIconId;
    Shell_NotifyIconA(NIM_DELETE, &nid);
}

volatile LONG sink;
bool readOnTick = false;

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_TIMER: {
        if (!readOnTick) return 0;
        POINT p;
        const int w = GetSystemMetrics(SM_CXSCREEN);
        const int h = GetSystemMetrics(SM_CYSCREEN);
        GetCursorPos(&p);
        sink = p.x + p.y + w + h;
        return 0;
    }
    case WM_CLOSE:
        RemoveIcon(hwnd);
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    const bool tick = lstrcmpA(commandLine, "tick") == 0;
    const bool timer = tick || lstrcmpA(commandLine, "timer") == 0;
    readOnTick = tick;
    WNDCLASSA wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = "MinimalTray";
    RegisterClassA(&wc);
    const char* title = tick ? "MinimalTrayTick" : timer ? "MinimalTrayTimer" : "MinimalTray";
    HWND hwnd = CreateWindowExA(0, "MinimalTray", title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0,
                                nullptr, nullptr, instance, nullptr);

    NOTIFYICONDATAA nid{};
    nid.cbSize = NOTIFYICONDATAA_V1_SIZE;
    nid.hWnd = hwnd;
    nid.uID = kIconId;
    nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    nid.uCallbackMessage = kCallbackMessage;
    nid.hIcon = LoadIconA(instance, "MAINICON");
    lstrcpyA(nid.szTip, title);
    Shell_NotifyIconA(NIM_ADD, &nid);
    if (timer) SetTimer(hwnd, 1, 500, nullptr);

    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
