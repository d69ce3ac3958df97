// quorvel_poke: drives a running Quorvel.exe from outside, the way the tray and
// the keyboard would, for the screenshot script and manual checks under Wine.
//
//   quorvel_poke <step> [<step> ...]
//     tray <lParam>      post the tray callback (1025) with this mouse message
//                        to the main form's window (513 left, 516 right down)
//     char <c>           post a character to Quorvel's thread: an open pop-up
//                        menu takes it as an access key
//     key <vk>           post a key press and release to the focused control
//                        of Quorvel's thread (13 Enter, 27 Esc, 9 Tab)
//     threadkey <vk>     post a key press to Quorvel's thread itself: an open
//                        pop-up menu takes it (27 closes the menu)
//     click <class>      click the middle of the first child of the visible
//                        window of this class (the about picture)
//     wait <ms>          sleep
//     waitmain           wait until Quorvel's main form window exists
//     waitmenu           wait until a pop-up menu is on screen
//     waitnomenu         wait until no pop-up menu is on screen
//     waitwin <class>    wait until a window of this class is visible
//     waitgone <class>   wait until no window of this class is visible
//     rect <class>       print the window's rectangle: left top right bottom
//     menurect           the same for the pop-up menu on screen
//     iconic <class>     print 1 when the window of this class is minimized
//
// Quorvel's windows are found by their class, which is the form's class name
// (TForm1 the main form, TForm2 about, TForm3 arrange, TForm5 close, TForm7
// environment settings). Exit code 0 when every step succeeded, 1 otherwise.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <windows.h>

namespace {

constexpr UINT kTrayNotify = WM_USER + 1;
constexpr int kWaitMs = 10000;

std::wstring Wide(const char* s) {
    int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
    std::wstring w(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1) MultiByteToWideChar(CP_UTF8, 0, s, -1, w.data(), n);
    return w;
}

struct Search {
    std::wstring caption;
    std::wstring className;
    bool visibleOnly;
    HWND found;
};

BOOL CALLBACK Match(HWND h, LPARAM l) {
    auto* s = reinterpret_cast<Search*>(l);
    if (s->visibleOnly && !IsWindowVisible(h)) return TRUE;
    wchar_t text[256] = {};
    if (!s->className.empty()) {
        GetClassNameW(h, text, 256);
        if (s->className != text) return TRUE;
    }
    if (!s->caption.empty()) {
        GetWindowTextW(h, text, 256);
        if (s->caption != text) return TRUE;
    }
    s->found = h;
    return FALSE;
}

HWND Find(const std::wstring& caption, const std::wstring& className, bool visibleOnly) {
    Search s{caption, className, visibleOnly, nullptr};
    EnumWindows(Match, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// The main form's window: the hidden top-level window captioned "Quorvel"
// that is not the application window.
HWND MainForm() { return Find(L"Quorvel", L"TForm1", false); }

template <typename Pred>
bool WaitFor(Pred pred) {
    for (int waited = 0; waited < kWaitMs; waited += 50) {
        if (pred()) return true;
        Sleep(50);
    }
    return false;
}

DWORD QuorvelThread() {
    HWND main = MainForm();
    return main ? GetWindowThreadProcessId(main, nullptr) : 0;
}

HWND FocusOfQuorvel() {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    DWORD thread = QuorvelThread();
    if (!thread || !GetGUIThreadInfo(thread, &info)) return nullptr;
    return info.hwndFocus ? info.hwndFocus : info.hwndActive;
}

bool Step(int& i, int argc, char** argv) {
    std::string cmd = argv[i];
    auto arg = [&]() -> const char* {
        if (i + 1 >= argc) {
            std::fprintf(stderr, "quorvel_poke: %s needs an argument\n", cmd.c_str());
            std::exit(2);
        }
        return argv[++i];
    };
    if (cmd == "tray") {
        LPARAM mouse = std::atoi(arg());
        HWND main = MainForm();
        return main && PostMessageW(main, kTrayNotify, 100, mouse);
    }
    if (cmd == "char") {
        std::wstring c = Wide(arg());
        DWORD thread = QuorvelThread();
        return thread && !c.empty() && PostThreadMessageW(thread, WM_CHAR, c[0], 1);
    }
    if (cmd == "key") {
        WPARAM vk = std::atoi(arg());
        HWND focus = FocusOfQuorvel();
        if (!focus) return false;
        LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(static_cast<UINT>(vk), MAPVK_VK_TO_VSC)) << 16;
        return PostMessageW(focus, WM_KEYDOWN, vk, scan | 1) &&
               PostMessageW(focus, WM_KEYUP, vk, scan | 1 | (1u << 30) | (1u << 31));
    }
    if (cmd == "threadkey") {
        WPARAM vk = std::atoi(arg());
        DWORD thread = QuorvelThread();
        LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(static_cast<UINT>(vk), MAPVK_VK_TO_VSC)) << 16;
        return thread && PostThreadMessageW(thread, WM_KEYDOWN, vk, scan | 1);
    }
    if (cmd == "click") {
        HWND top = Find(L"", Wide(arg()), true);
        HWND child = top ? GetWindow(top, GW_CHILD) : nullptr;
        if (!child) return false;
        RECT r;
        GetClientRect(child, &r);
        LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
        return PostMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, at) && PostMessageW(child, WM_LBUTTONUP, 0, at);
    }
    if (cmd == "wait") {
        Sleep(std::atoi(arg()));
        return true;
    }
    if (cmd == "waitmain") return WaitFor([] { return MainForm() != nullptr; });
    if (cmd == "waitmenu") return WaitFor([] { return Find(L"", L"#32768", true) != nullptr; });
    if (cmd == "waitnomenu") return WaitFor([] { return Find(L"", L"#32768", true) == nullptr; });
    if (cmd == "waitwin") {
        std::wstring cls = Wide(arg());
        return WaitFor([&] { return Find(L"", cls, true) != nullptr; });
    }
    if (cmd == "waitgone") {
        std::wstring cls = Wide(arg());
        return WaitFor([&] { return Find(L"", cls, true) == nullptr; });
    }
    if (cmd == "rect" || cmd == "menurect") {
        HWND h = cmd == "rect" ? Find(L"", Wide(arg()), true) : Find(L"", L"#32768", true);
        RECT r;
        if (!h || !GetWindowRect(h, &r)) return false;
        std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
        std::fflush(stdout);
        return true;
    }
    if (cmd == "iconic") {
        HWND h = Find(L"", Wide(arg()), false);
        if (!h) return false;
        std::printf("%d\n", IsIconic(h) ? 1 : 0);
        std::fflush(stdout);
        return true;
    }
    std::fprintf(stderr, "quorvel_poke: unknown step %s\n", cmd.c_str());
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; i++) {
        const char* name = argv[i];
        if (!Step(i, argc, argv)) {
            std::fprintf(stderr, "quorvel_poke: step %s failed\n", name);
            return 1;
        }
    }
    return 0;
}
