// The desktop window services on the real Windows desktop: a thin pass-through
// to user32, translating our declarations to the toolchain's at the boundary.
// Our declarations come first: <windows.h> turns the same names into macros.
#include "platform/desktop.h"
#include "platform/size_again.h"
#include "platform/win32/win32_text.h"

#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <vector>

namespace qv {

namespace win32 {

// IVirtualDesktopManager (shobjidl), declared from its documented identity and
// method order. Outside the unnamed namespace: there the compiler would know
// every class of the interface and, finding none that implements it, treat
// its calls as unreachable; the shell's object comes from elsewhere.
const ::GUID kClsidVirtualDesktopManager = {0xaa509086, 0x5ca9, 0x4c25, {0x8f, 0x95, 0x58, 0x9d, 0x3c, 0x07, 0xb4, 0x8a}};
const ::GUID kIidVirtualDesktopManager = {0xa5cd92ff, 0x29be, 0x454c, {0x8d, 0x04, 0xd8, 0x28, 0x79, 0xfb, 0x3f, 0x1b}};
struct VirtualDesktopManager : public ::IUnknown {
    virtual ::HRESULT STDMETHODCALLTYPE IsWindowOnCurrentVirtualDesktop(::HWND topLevelWindow, ::BOOL* onCurrentDesktop) = 0;
    virtual ::HRESULT STDMETHODCALLTYPE GetWindowDesktopId(::HWND topLevelWindow, ::GUID* desktopId) = 0;
    virtual ::HRESULT STDMETHODCALLTYPE MoveWindowToDesktop(::HWND topLevelWindow, const ::GUID& desktopId) = 0;
};

}  // namespace win32

namespace {

using win32::VirtualDesktopManager;
using win32::kClsidVirtualDesktopManager;
using win32::kIidVirtualDesktopManager;

::HWND Native(HWND h) { return reinterpret_cast<::HWND>(h); }
HWND Ours(::HWND h) { return reinterpret_cast<HWND>(h); }

static_assert(sizeof(RECT) == sizeof(::RECT), "RECT layout");
static_assert(sizeof(POINT) == sizeof(::POINT), "POINT layout");

// How long a synchronous system command may keep us waiting on a target that
// still pumps messages (one asking its user whether to save, say). Such a
// target holds the operation until the user answers, so the bound is only a
// last resort; a target that has stopped pumping is passed over at once.
constexpr UINT kSendTimeoutMs = 0x7FFFFFFF;

using DwmGetWindowAttributeFn = ::HRESULT(WINAPI*)(::HWND, ::DWORD, void*, ::DWORD);

// dwmapi from the system folder only: the exe may sit in any folder (a
// Downloads folder among them), and a dwmapi.dll lying beside it must not be
// the one loaded. Without dwmapi or its call (Windows XP, a stripped system)
// nothing is asked, and every window counts as seen with no borders.
DwmGetWindowAttributeFn LoadDwmGetWindowAttribute() {
    const ::HMODULE dwm = ::LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!dwm) return nullptr;
    return reinterpret_cast<DwmGetWindowAttributeFn>(
        reinterpret_cast<void*>(::GetProcAddress(dwm, "DwmGetWindowAttribute")));
}

// COM's two calls, from ole32 in the system folder, loaded only when the
// virtual desktops are first asked about: the exe itself imports nothing
// more than it did before Windows 10, so every start, a verb's included,
// loads only what it needs.
struct Com {
    using InitializeFn = ::HRESULT(WINAPI*)(void*, ::DWORD);
    using CreateInstanceFn = ::HRESULT(WINAPI*)(const ::GUID&, ::IUnknown*, ::DWORD, const ::GUID&, void**);
    InitializeFn initialize = nullptr;
    CreateInstanceFn createInstance = nullptr;
};

Com LoadCom() {
    Com com;
    const ::HMODULE ole32 = ::LoadLibraryExW(L"ole32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!ole32) return com;
    com.initialize =
        reinterpret_cast<Com::InitializeFn>(reinterpret_cast<void*>(::GetProcAddress(ole32, "CoInitializeEx")));
    com.createInstance =
        reinterpret_cast<Com::CreateInstanceFn>(reinterpret_cast<void*>(::GetProcAddress(ole32, "CoCreateInstance")));
    return com;
}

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
        const ::HWND w = Native(hWnd);
        // Moving another thread's window waits for that thread: one that has
        // stopped answering would freeze the whole program with it, so it is
        // left where it is, as a system command to it is passed over.
        if (::IsHungAppWindow(w) || Refused(w)) return FALSE;
        auto move = [&](const RECT& r) {
            ::SetLastError(ERROR_SUCCESS);
            if (::MoveWindow(w, r.left, r.top, r.right - r.left, r.bottom - r.top, bRepaint)) return TRUE;
            NoteRefusal(w);
            return FALSE;
        };
        // Only a restored window's rectangle is the one a move sets.
        auto read = [&](RECT* r) {
            return !::IsIconic(w) && !::IsZoomed(w) && ::GetWindowRect(w, reinterpret_cast<::RECT*>(r));
        };
        return MoveSizedAgain(move, read, RECT{X, Y, X + nWidth, Y + nHeight});
    }
    LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) override {
        const ::HWND w = Native(hWnd);
        if (Refused(w)) return 0;
        DWORD_PTR result = 0;
        // SMTO_ABORTIFHUNG: a window that has stopped answering would otherwise
        // freeze the whole program with it. A window of a program with more
        // rights fails at once (UIPI), without waiting.
        ::SetLastError(ERROR_SUCCESS);
        if (!::SendMessageTimeoutA(w, Msg, wParam, lParam, SMTO_ABORTIFHUNG | SMTO_NORMAL, kSendTimeoutMs,
                                   &result)) {
            NoteRefusal(w);
            return 0;
        }
        return static_cast<LRESULT>(result);
    }
    BOOL SystemParametersInfoA(UINT uiAction, UINT uiParam, void* pvParam, UINT fWinIni) override {
        return ::SystemParametersInfoA(uiAction, uiParam, pvParam, fWinIni);
    }
    int GetSystemMetrics(int nIndex) override { return ::GetSystemMetrics(nIndex); }
    BOOL GetCursorPos(POINT* lpPoint) override { return ::GetCursorPos(reinterpret_cast<::POINT*>(lpPoint)); }
    BOOL SetForegroundWindow(HWND hWnd) override { return ::SetForegroundWindow(Native(hWnd)); }
    BOOL ShowWindow(HWND hWnd, int nCmdShow) override { return ::ShowWindow(Native(hWnd), nCmdShow); }

    HRESULT DwmGetWindowAttribute(HWND hwnd, DWORD dwAttribute, void* pvAttribute, DWORD cbAttribute) override {
        static const DwmGetWindowAttributeFn call = LoadDwmGetWindowAttribute();
        if (!call) return E_NOTIMPL;
        return call(Native(hwnd), dwAttribute, pvAttribute, cbAttribute);
    }

    HRESULT IsWindowOnCurrentVirtualDesktop(HWND topLevelWindow, BOOL* onCurrentDesktop) override {
        VirtualDesktopManager* manager = Manager();
        if (!manager) return E_NOTIMPL;
        ::BOOL on = TRUE;
        const ::HRESULT hr = manager->IsWindowOnCurrentVirtualDesktop(Native(topLevelWindow), &on);
        if (FAILED(hr)) {
            // A window the shell does not track fails alone; a shell that has
            // restarted fails every call: then the next call asks a new one.
            if (hr == RPC_E_DISCONNECTED || hr == CO_E_OBJNOTCONNECTED ||
                hr == HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE)) {
                manager->Release();
                manager_ = nullptr;
            }
            return hr;
        }
        if (onCurrentDesktop) *onCurrentDesktop = on;
        return hr;
    }

    std::vector<Refusal> TakeRefused() override {
        std::vector<Refusal> taken;
        taken.swap(refused_);
        return taken;
    }

private:
    // The shell's virtual desktop manager, made on first use. Where the class
    // is not there (before Windows 10, Wine) it is not looked for again.
    VirtualDesktopManager* Manager() {
        if (manager_ || managerMissing_) return manager_;
        // The program's one thread; a thread that has COM already keeps it.
        static const Com com = LoadCom();
        if (!com.initialize || !com.createInstance) {
            managerMissing_ = true;
            return nullptr;
        }
        const ::HRESULT init = com.initialize(nullptr, COINIT_APARTMENTTHREADED);
        if (FAILED(init) && init != RPC_E_CHANGED_MODE) {
            managerMissing_ = true;
            return nullptr;
        }
        void* made = nullptr;
        const ::HRESULT hr = com.createInstance(kClsidVirtualDesktopManager, nullptr, CLSCTX_ALL,
                                                kIidVirtualDesktopManager, &made);
        if (FAILED(hr) || !made) {
            if (hr == REGDB_E_CLASSNOTREG || hr == CLASS_E_CLASSNOTAVAILABLE || hr == E_NOINTERFACE)
                managerMissing_ = true;
            return nullptr;
        }
        manager_ = static_cast<VirtualDesktopManager*>(made);
        return manager_;
    }

    bool Refused(::HWND w) const {
        return std::any_of(refused_.begin(), refused_.end(),
                           [w](const Refusal& r) { return Native(r.window) == w; });
    }
    // Called right after a call on `w` failed: a refusal by the system is
    // kept, with the window's title as it is now.
    void NoteRefusal(::HWND w) {
        if (::GetLastError() != ERROR_ACCESS_DENIED || Refused(w)) return;
        wchar_t title[256] = L"";
        const int length = ::GetWindowTextW(w, title, 256);
        refused_.push_back(Refusal{Ours(w), win32::Narrow(title, static_cast<size_t>(length > 0 ? length : 0))});
    }

    static ::BOOL CALLBACK Listed(::HWND h, ::LPARAM list) {
        reinterpret_cast<std::vector<::HWND>*>(list)->push_back(h);
        return TRUE;
    }
    static bool TopLevel(::HWND w) { return w && ::GetAncestor(w, GA_PARENT) == ::GetDesktopWindow(); }

    std::vector<::HWND> stack_;  // the last walk's, top first
    VirtualDesktopManager* manager_ = nullptr;
    bool managerMissing_ = false;
    std::vector<Refusal> refused_;  // since they were last taken
};

}  // namespace

DesktopServices& DefaultDesktop() {
    static Win32Desktop desktop;
    return desktop;
}

}  // namespace qv
