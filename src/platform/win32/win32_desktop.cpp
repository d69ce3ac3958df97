// The desktop window services on the real Windows desktop: a thin pass-through
// to user32, translating our declarations to the toolchain's at the boundary.
// Our declarations come first: <windows.h> turns the same names into macros.
#include "platform/desktop.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace qv {

namespace {

::HWND Native(HWND h) { return reinterpret_cast<::HWND>(h); }
HWND Ours(::HWND h) { return reinterpret_cast<HWND>(h); }

static_assert(sizeof(RECT) == sizeof(::RECT), "RECT layout");
static_assert(sizeof(POINT) == sizeof(::POINT), "POINT layout");

// How long a synchronous system command may keep us waiting on a target that
// still pumps messages (one asking its user whether to save, say). Such a
// target holds the operation until the user answers, so the bound is only a
// last resort; a target that has stopped pumping is passed over at once.
constexpr UINT kSendTimeoutMs = 0x7FFFFFFF;

class Win32Desktop final : public DesktopServices {
public:
    // A walk of the top-level windows steps through the stack as it stood
    // when the walk began. Stepping through the live stack, a window raised
    // meanwhile (as activation does when a menu closes) ends the walk early
    // or comes round a second time: windows left unplaced, or placed twice.
    HWND GetWindow(HWND hWnd, UINT uCmd) override {
        const ::HWND w = Native(hWnd);
        if ((uCmd == GW_HWNDFIRST || uCmd == GW_HWNDLAST) && TopLevel(w)) {
            stack_.clear();
            // Listed in one piece, top first.
            ::EnumWindows(Listed, reinterpret_cast<LPARAM>(&stack_));
            if (stack_.empty()) return nullptr;
            return Ours(uCmd == GW_HWNDFIRST ? stack_.front() : stack_.back());
        }
        if (uCmd == GW_HWNDPREV || uCmd == GW_HWNDNEXT) {
            const auto at = std::find(stack_.begin(), stack_.end(), w);
            if (at != stack_.end()) {
                if (uCmd == GW_HWNDPREV) return at == stack_.begin() ? nullptr : Ours(*(at - 1));
                return at + 1 == stack_.end() ? nullptr : Ours(*(at + 1));
            }
        }
        return Ours(::GetWindow(w, uCmd));
    }
    BOOL IsWindowVisible(HWND hWnd) override { return ::IsWindowVisible(Native(hWnd)); }
    LONG GetWindowLongA(HWND hWnd, int nIndex) override { return ::GetWindowLongA(Native(hWnd), nIndex); }
    BOOL GetWindowRect(HWND hWnd, RECT* lpRect) override {
        return ::GetWindowRect(Native(hWnd), reinterpret_cast<::RECT*>(lpRect));
    }
    BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) override {
        // Moving another thread's window waits for that thread: one that has
        // stopped answering would freeze the whole program with it, so it is
        // left where it is, as a system command to it is passed over.
        if (::IsHungAppWindow(Native(hWnd))) return FALSE;
        return ::MoveWindow(Native(hWnd), X, Y, nWidth, nHeight, bRepaint);
    }
    LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) override {
        DWORD_PTR result = 0;
        // SMTO_ABORTIFHUNG: a window that has stopped answering would otherwise
        // freeze the whole program with it.
        if (!::SendMessageTimeoutA(Native(hWnd), Msg, wParam, lParam, SMTO_ABORTIFHUNG | SMTO_NORMAL,
                                   kSendTimeoutMs, &result))
            return 0;
        return static_cast<LRESULT>(result);
    }
    BOOL SystemParametersInfoA(UINT uiAction, UINT uiParam, void* pvParam, UINT fWinIni) override {
        return ::SystemParametersInfoA(uiAction, uiParam, pvParam, fWinIni);
    }
    int GetSystemMetrics(int nIndex) override { return ::GetSystemMetrics(nIndex); }
    BOOL GetCursorPos(POINT* lpPoint) override { return ::GetCursorPos(reinterpret_cast<::POINT*>(lpPoint)); }
    BOOL SetForegroundWindow(HWND hWnd) override { return ::SetForegroundWindow(Native(hWnd)); }
    BOOL ShowWindow(HWND hWnd, int nCmdShow) override { return ::ShowWindow(Native(hWnd), nCmdShow); }

private:
    static ::BOOL CALLBACK Listed(::HWND h, ::LPARAM list) {
        reinterpret_cast<std::vector<::HWND>*>(list)->push_back(h);
        return TRUE;
    }
    static bool TopLevel(::HWND w) { return w && ::GetAncestor(w, GA_PARENT) == ::GetDesktopWindow(); }

    std::vector<::HWND> stack_;  // the last walk's, top first
};

}  // namespace

DesktopServices& DefaultDesktop() {
    static Win32Desktop desktop;
    return desktop;
}

}  // namespace qv
