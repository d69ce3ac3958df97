// The desktop side of the end-to-end driver: waits that keep the driver's own
// windows answering, the windows Quorvel acts on, and reading them back.
#include "e2e/desktop_driver.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <map>

namespace e2e {

void Pump(DWORD ms) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= ms) return;
        // Wakes for our own messages and for messages sent by another thread
        // (Quorvel's synchronous system commands) as soon as they arrive.
        MsgWaitForMultipleObjectsEx(0, nullptr, std::min<DWORD>(ms - elapsed, 10), QS_ALLINPUT,
                                    MWMO_INPUTAVAILABLE);
    }
}

DWORD waitScale = 1;

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    timeoutMs *= waitScale;
    const DWORD start = GetTickCount();
    for (;;) {
        Pump();
        if (condition()) return true;
        if (GetTickCount() - start >= timeoutMs) return condition();
        Pump(10);
    }
}

bool WaitForExit(HANDLE process, DWORD timeoutMs) {
    return WaitUntil([process] { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }, timeoutMs);
}

std::string ReadFileText(const std::wstring& path) {
    std::string text;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    CloseHandle(h);
    return text;
}

std::wstring DosPath(const std::string& path) {
    if (!path.empty() && path[0] == '/') {
        // Wine's own export; absent on Windows, where no Unix path arrives.
        using ToDos = WCHAR*(CDECL*)(LPCSTR);
        auto toDos = reinterpret_cast<ToDos>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
        if (toDos) {
            if (WCHAR* dos = toDos(path.c_str())) {
                std::wstring out = dos;
                HeapFree(GetProcessHeap(), 0, dos);
                return out;
            }
        }
    }
    // A relative path is taken from the current directory, as a shell would.
    const std::wstring wide(path.begin(), path.end());
    wchar_t full[MAX_PATH] = L"";
    if (GetFullPathNameW(wide.c_str(), MAX_PATH, full, nullptr)) return full;
    return wide;
}

std::wstring WindowText(HWND h) {
    wchar_t buffer[1024] = L"";
    // WM_GETTEXT reaches a control of another process too (a timeout keeps a
    // hung owner from stalling the driver).
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(h, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 2000,
                             &copied))
        InternalGetWindowText(h, buffer, 1024);
    return buffer;
}

std::wstring ClassName(HWND h) {
    wchar_t buffer[256] = L"";
    GetClassNameW(h, buffer, 256);
    return buffer;
}

DWORD ProcessOf(HWND h) {
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    return pid;
}

namespace {

struct WindowSearch {
    DWORD pid;
    const std::function<bool(HWND)>* filter;
    std::vector<HWND> found;
};

// Enumeration callbacks are named functions, not lambdas: they are stdcall,
// which on 32-bit Windows differs from a lambda's calling convention.
BOOL CALLBACK AddTopLevelWindow(HWND h, LPARAM p) {
    auto* s = reinterpret_cast<WindowSearch*>(p);
    if ((s->pid == 0 || ProcessOf(h) == s->pid) && (*s->filter)(h)) s->found.push_back(h);
    return TRUE;
}

BOOL CALLBACK AddChildWindow(HWND h, LPARAM p) {
    reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
    return TRUE;
}

}  // namespace

std::vector<HWND> TopLevelWindows(DWORD pid, const std::function<bool(HWND)>& filter) {
    WindowSearch search{pid, &filter, {}};
    EnumWindows(AddTopLevelWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HWND> ChildWindows(HWND parent) {
    std::vector<HWND> found;
    EnumChildWindows(parent, AddChildWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

bool IsAbove(HWND upper, HWND lower) {
    for (HWND h = GetWindow(upper, GW_HWNDNEXT); h; h = GetWindow(h, GW_HWNDNEXT))
        if (h == lower) return true;
    return false;
}

bool BalloonShown(const std::wstring& text) {
    return !TopLevelWindows(0, [&](HWND h) {
                return IsWindowVisible(h) && ClassName(h) == L"tooltips_class32" && WindowText(h) == text;
            }).empty();
}

std::vector<HWND> TrayIcons() {
    std::vector<HWND> icons;
    for (HWND top : TopLevelWindows(0, [](HWND) { return true; }))
        for (HWND child : ChildWindows(top))
            // "__winex11_tray_icon" when docked in an XEmbed tray, "__wine_tray_icon"
            // inside Wine's own tray window.
            if (IsWindowVisible(child) && ClassName(child).find(L"tray_icon") != std::wstring::npos)
                icons.push_back(child);
    return icons;
}

std::vector<HWND> TargetWindows(bool skipMinimized) {
    std::vector<HWND> targets;
    HWND w = GetWindow(GetTopWindow(nullptr), GW_HWNDLAST);
    for (; w; w = GetWindow(w, GW_HWNDPREV)) {
        if (!IsWindowVisible(w)) continue;
        const LONG ex = GetWindowLongW(w, GWL_EXSTYLE);
        if (ex == 0 || (ex & WS_EX_TOOLWINDOW)) continue;
        RECT r;
        if (!GetWindowRect(w, &r) || (r.right - r.left) * (r.bottom - r.top) <= 0) continue;
        if (skipMinimized && IsIconic(w)) continue;
        targets.push_back(w);
    }
    return targets;
}

RECT WorkArea() {
    RECT r{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
    return r;
}

RECT RectOf(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return r;
}

std::string Describe(HWND h) {
    char line[512];
    const RECT r = RectOf(h);
    const std::wstring title = WindowText(h), cls = ClassName(h);
    std::snprintf(line, sizeof line, "%p pid %lu \"%ls\" [%ls] vis %d min %d max %d ex %08lx (%ld,%ld)-(%ld,%ld)",
                  static_cast<void*>(h), ProcessOf(h), title.c_str(), cls.c_str(), IsWindowVisible(h), IsIconic(h),
                  IsZoomed(h), static_cast<unsigned long>(GetWindowLongW(h, GWL_EXSTYLE)), r.left, r.top, r.right,
                  r.bottom);
    return line;
}

std::string DescribeDesktop() {
    std::string out = "visible top-level windows, top first:\n";
    for (HWND h : TopLevelWindows(0, [](HWND w) { return IsWindowVisible(w) != FALSE; }))
        out += "  " + Describe(h) + "\n";
    return out;
}

namespace {

std::map<HWND, std::vector<std::string>>& Journals() {
    static std::map<HWND, std::vector<std::string>> journals;
    return journals;
}

std::map<HWND, int>& MoveCounts() {
    static std::map<HWND, int> counts;
    return counts;
}

LRESULT CALLBACK OwnProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_WINDOWPOSCHANGED) {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(l);
        auto it = MoveCounts().find(h);
        if (pos && it != MoveCounts().end() && (pos->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE))
            ++it->second;
    }
    if (msg == WM_SYSCOMMAND) {
        auto it = Journals().find(h);
        if (it != Journals().end()) {
            if ((w & 0xFFF0) == SC_MINIMIZE) it->second.push_back("minimized");
            if ((w & 0xFFF0) == SC_RESTORE) it->second.push_back("restored");
        }
    }
    if (msg == WM_NCDESTROY) {
        Journals().erase(h);
        MoveCounts().erase(h);
    }
    return DefWindowProcW(h, msg, w, l);
}

const wchar_t* OwnClass() {
    static const wchar_t* name = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = OwnProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = L"QuorvelE2eDriverWindow";
        RegisterClassW(&wc);
        return L"QuorvelE2eDriverWindow";
    }();
    return name;
}

}  // namespace

void StartJournal(HWND h) {
    Pump();
    Journals()[h].clear();
    MoveCounts()[h] = 0;
}

int MovesOf(HWND h) {
    Pump();
    const auto it = MoveCounts().find(h);
    return it == MoveCounts().end() ? 0 : it->second;
}

std::vector<std::string> JournalOf(HWND h) {
    Pump();
    const auto it = Journals().find(h);
    return it == Journals().end() ? std::vector<std::string>{} : it->second;
}

OwnWindows::~OwnWindows() {
    for (HWND h : windows_)
        if (IsWindow(h)) DestroyWindow(h);
    Pump();
}

HWND OwnWindows::Open(const std::wstring& title, RECT at, int show) {
    HWND h = CreateWindowExW(WS_EX_WINDOWEDGE, OwnClass(), title.c_str(), WS_OVERLAPPEDWINDOW, at.left, at.top,
                             at.right - at.left, at.bottom - at.top, nullptr, nullptr, GetModuleHandleW(nullptr),
                             nullptr);
    if (!h) return nullptr;
    windows_.push_back(h);
    ShowWindow(h, show);
    UpdateWindow(h);
    Pump();
    return h;
}

std::wstring ForeignWindows::ownerPath;

ForeignWindows::~ForeignWindows() {
    if (!pi_.hProcess) return;
    if (WaitForSingleObject(pi_.hProcess, 0) != WAIT_OBJECT_0) {
        TerminateProcess(pi_.hProcess, 0);
        WaitForExit(pi_.hProcess, 5000);
    }
    CloseHandle(pi_.hProcess);
    CloseHandle(pi_.hThread);
}

std::vector<HWND> ForeignWindows::Open(const std::vector<std::wstring>& specs) {
    std::wstring command = L"\"" + ownerPath + L"\"";
    std::vector<std::wstring> titles;
    for (const std::wstring& spec : specs) {
        command += L" \"" + spec + L"\"";
        titles.push_back(spec.substr(0, spec.find(L':')));
    }
    // Wine reports a new process that ended before its start was complete as
    // ERROR_INTERNAL_ERROR; on a loaded machine a start of the owner has been
    // seen to end so, now and then (tests/e2e/README.md). The owner is the
    // harness's own helper, not the program under test: such a start is
    // tried again, a few times, each failure said on stderr.
    constexpr int kStarts = 4;
    for (int start = 1;; start++) {
        STARTUPINFOW si{};
        si.cb = sizeof si;
        if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_)) break;
        const DWORD error = GetLastError();
        std::fprintf(stderr, "e2e: the window owner did not start (error %lu, start %d of %d)\n", error, start,
                     kStarts);
        if (error != ERROR_INTERNAL_ERROR || start == kStarts) return {};
    }
    std::vector<HWND> found(titles.size());
    const bool all = WaitUntil([&] {
        for (size_t i = 0; i < titles.size(); i++) {
            if (found[i]) continue;
            std::vector<HWND> match = TopLevelWindows(pi_.dwProcessId, [&](HWND h) {
                wchar_t text[256] = L"";
                InternalGetWindowText(h, text, 256);  // sends nothing: safe on a hung window
                return IsWindowVisible(h) && titles[i] == text;
            });
            if (!match.empty()) found[i] = match.front();
        }
        for (HWND h : found)
            if (!h) return false;
        return true;
    });
    if (!all) return {};
    return found;
}

bool ForeignWindows::Exited(DWORD timeoutMs) { return pi_.hProcess && WaitForExit(pi_.hProcess, timeoutMs); }

HWND FocusOf(DWORD threadId) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(threadId, &info)) return nullptr;
    return info.hwndFocus;
}

HWND KeyboardTargetOf(DWORD threadId) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(threadId, &info)) return nullptr;
    return info.hwndFocus ? info.hwndFocus : info.hwndActive;
}

namespace {

LPARAM KeyData(UINT vk, bool up, bool alt = false) {
    const UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    LPARAM data = 1 | (static_cast<LPARAM>(scan & 0xFF) << 16);
    if (alt) data |= 1L << 29;  // the context code: Alt is down
    if (up) data |= (1L << 30) | (1L << 31);
    return data;
}

}  // namespace

void PressKey(HWND target, UINT vk) {
    PostMessageW(target, WM_KEYDOWN, vk, KeyData(vk, false));
    PostMessageW(target, WM_KEYUP, vk, KeyData(vk, true));
}

void PressWithAlt(HWND target, UINT vk) {
    PostMessageW(target, WM_SYSKEYDOWN, VK_MENU, KeyData(VK_MENU, false, true));
    PostMessageW(target, WM_SYSKEYDOWN, vk, KeyData(vk, false, true));
    PostMessageW(target, WM_SYSKEYUP, vk, KeyData(vk, true, true));
    PostMessageW(target, WM_KEYUP, VK_MENU, KeyData(VK_MENU, true));
}

void TypeText(HWND target, const std::wstring& text) {
    for (wchar_t c : text) PostMessageW(target, WM_CHAR, c, 1);
}

bool MoveCursor(int x, int y) {
    // Wine answers GetCursorPos from its own record for 100 ms after a move and
    // asks the X server after that; a warp the X server refused (while another
    // client holds the pointer grabbed) shows only then. So the position must
    // still hold a while after the move, and the move is repeated until it does.
    auto at = [x, y] {
        POINT p{};
        GetCursorPos(&p);
        return p.x == x && p.y == y;
    };
    DWORD movedAt = 0;
    return WaitUntil([&] {
        if (movedAt && at() && GetTickCount() - movedAt >= 200) return true;
        if (!movedAt || !at()) {
            SetCursorPos(x, y);
            movedAt = GetTickCount();
        }
        return false;
    });
}

bool ClickAt(int x, int y, bool rightButton) {
    if (!MoveCursor(x, y)) return false;
    INPUT clicks[2]{};
    clicks[0].type = clicks[1].type = INPUT_MOUSE;
    clicks[0].mi.dwFlags = rightButton ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    clicks[1].mi.dwFlags = rightButton ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    return SendInput(2, clicks, sizeof(INPUT)) == 2;
}

}  // namespace e2e
