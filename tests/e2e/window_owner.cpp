// A stand-in for "some other program": owns ordinary top-level windows in a
// process of its own, so the end-to-end tests see Quorvel act across process
// boundaries as it does on a real desktop.
//
//   e2e_window_owner.exe SPEC...
//   SPEC = TITLE:X,Y,W,H[:STATE...]
//   STATE = min | max | hang | asks | cloaked | elsewhere | bordered
//
// "hang" gives the window a thread of its own that stops pumping messages once
// the window is shown (for 60 s), the way a busy or frozen program does.
// "asks" makes the window ask before it closes, as an editor holding unsaved
// text does: a close waits on a message box titled "Unsaved changes" until
// someone answers it.
// "cloaked", "elsewhere" and "bordered" mark the window for the stand-in
// dwmapi and virtual desktop manager (tests/standins): kept from view though
// shown, on another virtual desktop, and with Windows 11's invisible borders.
// The process ends when its last window has been destroyed (closed by Quorvel,
// say); the tests end it otherwise.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include "standins/marks.h"

namespace {

constexpr UINT kAllClosed = WM_APP + 1;
constexpr DWORD kHangMs = 60000;
constexpr wchar_t kAsksProperty[] = L"QuorvelE2eAsks";

struct WindowSpec {
    std::wstring title;
    int x = 0, y = 0, w = 0, h = 0;
    int show = SW_SHOWNOACTIVATE;
    bool hang = false;
    bool asks = false;
    std::vector<const wchar_t*> marks;  // window properties for the stand-ins
};

std::atomic<int> liveWindows{0};
DWORD mainThread = 0;

// Each window shows its title on a colour of its own (by the order they were
// opened in), so a screenshot tells them apart.
void Paint(HWND h) {
    static const COLORREF colours[] = {RGB(250, 224, 196), RGB(204, 232, 207), RGB(206, 222, 247),
                                       RGB(246, 214, 230), RGB(240, 236, 196), RGB(220, 214, 246)};
    wchar_t title[256] = L"";
    const int length = GetWindowTextW(h, title, 256);
    const LONG_PTR serial = GetWindowLongPtrW(h, GWLP_USERDATA);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT client;
    GetClientRect(h, &client);
    HBRUSH brush = CreateSolidBrush(colours[serial % (sizeof colours / sizeof colours[0])]);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, title, length, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    EndPaint(h, &ps);
}

LRESULT CALLBACK OwnedProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    case WM_PAINT: Paint(h); return 0;
    case WM_CLOSE:
        // Not owned by the window: a minimized owner would hide its question.
        if (GetPropW(h, kAsksProperty)) MessageBoxW(nullptr, L"Save the changes?", L"Unsaved changes", MB_OK);
        break;
    case WM_DESTROY:
        RemovePropW(h, kAsksProperty);
        for (const wchar_t* mark : {QUORVEL_MARK_CLOAKED, QUORVEL_MARK_OTHER_DESKTOP, QUORVEL_MARK_BORDERED})
            RemovePropW(h, mark);
        if (--liveWindows == 0) PostThreadMessageW(mainThread, kAllClosed, 0, 0);
        break;
    }
    return DefWindowProcW(h, msg, w, l);
}

const wchar_t* WindowClass() {
    static const wchar_t* name = [] {
        WNDCLASSW wc{};
        wc.style = CS_HREDRAW | CS_VREDRAW;  // the title stays centred when Quorvel resizes
        wc.lpfnWndProc = OwnedProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = L"QuorvelE2eOwned";
        RegisterClassW(&wc);
        return L"QuorvelE2eOwned";
    }();
    return name;
}

HWND Open(const WindowSpec& spec) {
    static std::atomic<LONG_PTR> opened{0};
    HWND h = CreateWindowExW(WS_EX_WINDOWEDGE, WindowClass(), spec.title.c_str(), WS_OVERLAPPEDWINDOW, spec.x,
                             spec.y, spec.w, spec.h, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!h) return nullptr;
    SetWindowLongPtrW(h, GWLP_USERDATA, opened++);
    // Marked before it shows: the window is never seen unmarked.
    for (const wchar_t* mark : spec.marks) SetPropW(h, mark, reinterpret_cast<HANDLE>(1));
    if (spec.asks) SetPropW(h, kAsksProperty, reinterpret_cast<HANDLE>(1));
    ++liveWindows;
    ShowWindow(h, spec.show);
    UpdateWindow(h);
    return h;
}

void DrainMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool Parse(const std::wstring& arg, WindowSpec& spec) {
    const size_t colon = arg.find(L':');
    if (colon == std::wstring::npos || colon == 0) return false;
    spec.title = arg.substr(0, colon);
    std::wstring rest = arg.substr(colon + 1);
    const size_t states = rest.find(L':');
    if (swscanf(rest.substr(0, states).c_str(), L"%d,%d,%d,%d", &spec.x, &spec.y, &spec.w, &spec.h) != 4) return false;
    for (size_t at = states; at != std::wstring::npos;) {
        const size_t next = rest.find(L':', at + 1);
        const std::wstring state = rest.substr(at + 1, next == std::wstring::npos ? next : next - at - 1);
        if (state == L"min")
            spec.show = SW_SHOWMINNOACTIVE;
        else if (state == L"max")
            spec.show = SW_SHOWMAXIMIZED;
        else if (state == L"hang")
            spec.hang = true;
        else if (state == L"asks")
            spec.asks = true;
        else if (state == L"cloaked")
            spec.marks.push_back(QUORVEL_MARK_CLOAKED);
        else if (state == L"elsewhere")
            spec.marks.push_back(QUORVEL_MARK_OTHER_DESKTOP);
        else if (state == L"bordered")
            spec.marks.push_back(QUORVEL_MARK_BORDERED);
        else
            return false;
        at = next;
    }
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    mainThread = GetCurrentThreadId();
    std::vector<WindowSpec> specs;
    for (int i = 1; i < argc; i++) {
        WindowSpec spec;
        if (!Parse(argv[i], spec)) {
            std::fwprintf(stderr, L"e2e_window_owner: bad window spec '%ls'\n", argv[i]);
            return 2;
        }
        specs.push_back(spec);
    }

    std::vector<std::thread> hungThreads;
    for (const WindowSpec& spec : specs) {
        if (!spec.hang) {
            if (!Open(spec)) return 3;
            continue;
        }
        // The window lives on a thread of its own that answers until the window
        // is on screen and then stops, so only this window turns unresponsive.
        HANDLE shown = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        hungThreads.emplace_back([spec, shown] {
            HWND h = Open(spec);
            DrainMessages();
            SetEvent(shown);
            if (!h) return;
            Sleep(kHangMs);
            MSG msg;
            while (IsWindow(h) && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        });
        WaitForSingleObject(shown, INFINITE);
        CloseHandle(shown);
    }

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.hwnd == nullptr && msg.message == kAllClosed) break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // A hung thread may still sleep; the process ends without waiting for it.
    for (std::thread& t : hungThreads) t.detach();
    std::fflush(nullptr);
    ExitProcess(0);
}
