// Helpers for tests on real windows under Wine: a plain window class, a pump
// that lets queued messages settle, and shell services that show no icon.
#pragma once

#include "platform/shell.h"

#include <windows.h>

namespace realwin {

// The main form adds its tray icon when it is created; tests about windows
// send the icon nowhere.
class NoTray final : public qv::ShellServices {
public:
    qv::BOOL Shell_NotifyIconA(qv::DWORD, qv::NOTIFYICONDATAA*) override { return 1; }  // accepted, shown nowhere
};

inline LRESULT CALLBACK PlainProc(::HWND h, UINT msg, WPARAM w, LPARAM l) {
    return DefWindowProcW(h, msg, w, l);
}

// An ordinary top-level window class of the test process.
inline const wchar_t* PlainClass() {
    static const wchar_t* name = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = PlainProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QuorvelTestWindow";
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        RegisterClassW(&wc);
        return L"QuorvelTestWindow";
    }();
    return name;
}

// A top-level window of the plain class, shown with `show` (or left hidden
// when it is negative).
inline ::HWND MakeWindow(const wchar_t* title, DWORD exStyle, DWORD style, int x, int y, int w, int h, int show) {
    ::HWND hwnd = CreateWindowExW(exStyle, PlainClass(), title, style, x, y, w, h, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (show >= 0) ShowWindow(hwnd, show);
    return hwnd;
}

// Lets queued messages (show, size, activation) settle.
inline void Pump() {
    MSG msg;
    for (int round = 0; round < 5; round++) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    }
}

}  // namespace realwin
