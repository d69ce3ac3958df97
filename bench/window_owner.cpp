// The other program whose windows the command benchmarks arrange: it opens N
// ordinary top-level windows and pumps their messages, as any application
// would. On request it puts every window back where it started, so each timed
// run begins from the same desktop.
//   window_owner.exe N
#include "bench_protocol.h"

#include <algorithm>
#include <cwchar>
#include <cstdlib>
#include <vector>

namespace {

std::vector<HWND> targets;

LRESULT CALLBACK TargetProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Every window to its first place and state, then the Z-order as created
// (window 0 lowest). SetWindowPlacement sets the restored rectangle even for
// a window that is to start minimized.
//
// No window starts maximized: under Wine without a window manager a window
// restored from maximized is sometimes maximized again a moment later by
// the X11 driver, so runs that begin with maximized windows do not repeat.
void Reset(bench::StartState state) {
    for (size_t i = 0; i < targets.size(); i++) {
        WINDOWPLACEMENT wp{};
        wp.length = sizeof wp;
        wp.ptMinPosition = POINT{-1, -1};
        wp.ptMaxPosition = POINT{-1, -1};
        wp.rcNormalPosition = bench::FirstPlace(static_cast<int>(i));
        wp.showCmd = state == bench::StartState::Minimized ? SW_SHOWMINNOACTIVE : SW_SHOWNOACTIVATE;
        SetWindowPlacement(targets[i], &wp);
    }
    for (HWND w : targets)
        SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Paint now, so no repainting of ours is left to overlap the next run.
    for (HWND w : targets) UpdateWindow(w);
}

LRESULT CALLBACK ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case bench::kMsgReset:
        Reset(static_cast<bench::StartState>(wParam));
        return static_cast<LRESULT>(targets.size());
    case bench::kMsgPing:
        return static_cast<LRESULT>(targets.size());
    case bench::kMsgQuit:
        for (HWND w : targets) DestroyWindow(w);
        targets.clear();
        DestroyWindow(hwnd);
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    const int count = std::max(1, std::min(1000, static_cast<int>(std::wcstol(commandLine, nullptr, 10))));

    WNDCLASSW target{};
    target.lpfnWndProc = TargetProc;
    target.hInstance = instance;
    target.hCursor = LoadCursor(nullptr, IDC_ARROW);
    target.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    target.lpszClassName = bench::kTargetClass;
    RegisterClassW(&target);

    for (int i = 0; i < count; i++) {
        wchar_t title[32];
        std::swprintf(title, 32, L"Bench window %d", i + 1);
        const RECT r = bench::FirstPlace(i);
        HWND w = CreateWindowExW(0, bench::kTargetClass, title, WS_OVERLAPPEDWINDOW, r.left, r.top,
                                 r.right - r.left, r.bottom - r.top, nullptr, nullptr, instance, nullptr);
        if (w) targets.push_back(w);
    }
    Reset(bench::StartState::Normal);

    // The control window appears last: once the driver finds it, every target is up.
    WNDCLASSW control{};
    control.lpfnWndProc = ControlProc;
    control.hInstance = instance;
    control.lpszClassName = bench::kOwnerControlClass;
    RegisterClassW(&control);
    CreateWindowExW(0, bench::kOwnerControlClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
