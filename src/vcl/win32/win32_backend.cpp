// The win32 backend's application side: the hidden application window, the
// message loop with the dialogs' keys, timers, calls posted to the loop,
// pop-up menus, message boxes and the executable's pictures.
#include <algorithm>
#include <vector>

#include "platform/win32/win32_text.h"
#include "vcl/win32/win32_backend.h"

namespace vcl {

Backend& CurrentBackend() { return win32::Backend32(); }

}  // namespace vcl

namespace vcl::win32 {

namespace {

constexpr wchar_t kApplicationClass[] = L"TApplication";
constexpr wchar_t kUtilityClass[] = L"QuorvelMessageWindow";
// Posted to the utility window: run the oldest call waiting in calls_.
constexpr UINT kRunCall = WM_APP + 1;

HINSTANCE Instance() { return ::GetModuleHandleW(nullptr); }

::HWND Native(qv::HWND h) { return reinterpret_cast<::HWND>(h); }
qv::HWND Ours(::HWND h) { return reinterpret_cast<qv::HWND>(h); }

void RegisterClassOnce(const wchar_t* name, WNDPROC proc) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (::GetClassInfoExW(Instance(), name, &existing)) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = Instance();
    wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = name;
    ::RegisterClassExW(&wc);
}

}  // namespace

Win32Backend& Backend32() {
    static Win32Backend backend;
    return backend;
}

Win32Backend::Win32Backend() = default;

Win32Backend::~Win32Backend() {
    // At process exit the windows go with the process; only our own GDI
    // objects are worth handing back explicitly.
    for (auto& [hwnd, fw] : forms_)
        if (fw.font) ::DeleteObject(fw.font);
}

// --- application ------------------------------------------------------------------

void Win32Backend::ApplicationCreated(TApplication&) {}

void Win32Backend::ApplicationDestroyed(TApplication&) {
    for (auto& [id, timer] : timers_) ::KillTimer(utility_, id);
    timers_.clear();
    calls_.clear();
}

qv::HWND Win32Backend::CreateApplicationWindow(TApplication& app) {
    RegisterClassOnce(kApplicationClass, ApplicationProc);
    const std::wstring title = qv::win32::Widen(app.Title.Get());
    // A popup that is never shown: it owns the forms, so none of them gets a
    // taskbar button, and it takes the session's end for the program.
    appWindow_ = ::CreateWindowExW(WS_EX_TOOLWINDOW, kApplicationClass, title.c_str(),
                                   WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0, nullptr,
                                   nullptr, Instance(), nullptr);
    // A form's window (and its controls) is made at its first showing, so a
    // program resting in the tray holds no dialog windows. When the loop
    // starts, every form is given the size its window will have on this
    // display: the placement of a dialog near the tray relies on Width and
    // Height from its very first opening.
    PostCall([this] {
        if (!Application) return;
        for (TForm* f : Application->Forms()) SizeForDisplay(*f);
    });
    return Ours(appWindow_);
}

void Win32Backend::DestroyApplicationWindow(qv::HWND window) {
    ::DestroyWindow(Native(window));
    if (Native(window) == appWindow_) appWindow_ = nullptr;
}

qv::HICON Win32Backend::LoadApplicationIcon() {
    return reinterpret_cast<qv::HICON>(::LoadIconW(Instance(), L"MAINICON"));
}

LRESULT CALLBACK Win32Backend::ApplicationProc(::HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The session is ending for real: the forms have answered the query
    // already (the main form's close query wrote the settings), so the
    // process goes at once, as the user's logging off expects.
    if (msg == WM_ENDSESSION && wParam) ::ExitProcess(0);
    return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

// --- the utility window: timers and posted calls -------------------------------------

::HWND Win32Backend::UtilityWindow() {
    if (!utility_) {
        RegisterClassOnce(kUtilityClass, UtilityProc);
        // Message-only: never listed among the desktop's windows, yet its
        // messages are dispatched by every loop, the menus' and the message
        // boxes' included, unlike thread messages.
        utility_ = ::CreateWindowExW(0, kUtilityClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, Instance(),
                                     nullptr);
    }
    return utility_;
}

LRESULT CALLBACK Win32Backend::UtilityProc(::HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Win32Backend& b = Backend32();
    try {
        if (msg == WM_TIMER) {
            auto it = b.timers_.find(wParam);
            if (it != b.timers_.end()) it->second->Tick();
            return 0;
        }
        if (msg == kRunCall) {
            if (b.calls_.empty()) return 0;
            std::function<void()> call = std::move(b.calls_.front());
            b.calls_.pop_front();
            call();
            return 0;
        }
    } catch (...) {
        b.Defer(std::current_exception());
        return 0;
    }
    return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

void Win32Backend::PostCall(std::function<void()> call) {
    calls_.push_back(std::move(call));
    ::PostMessageW(UtilityWindow(), kRunCall, 0, 0);
}

void Win32Backend::StartTimer(TTimer& timer) {
    UINT_PTR id = timer.NativeId;
    if (!id || !timers_.count(id)) {
        id = nextTimerId_++;
        timer.NativeId = id;
    }
    timers_[id] = &timer;
    // Same id again: the system restarts the timer with the new interval.
    ::SetTimer(UtilityWindow(), id, std::max(1u, timer.Interval.Get()), nullptr);
}

void Win32Backend::StopTimer(TTimer& timer) {
    auto it = timers_.find(timer.NativeId);
    if (it == timers_.end() || it->second != &timer) return;
    ::KillTimer(utility_, it->first);
    timers_.erase(it);
    timer.NativeId = 0;
}

// --- the message loop ------------------------------------------------------------------

void Win32Backend::RethrowDeferred() {
    if (!deferred_) return;
    std::exception_ptr error = deferred_;
    deferred_ = nullptr;
    std::rethrow_exception(error);
}

void Win32Backend::Dispatch(MSG& msg) {
    if (!PreTranslate(msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    RethrowDeferred();
}

bool Win32Backend::WaitAndDispatch() {
    MSG msg;
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) return false;  // WM_QUIT
    if (got < 0) return true;    // only for bad arguments, which we do not pass
    Dispatch(msg);
    return true;
}

bool Win32Backend::DispatchPending() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) return false;
        Dispatch(msg);
    }
    return true;
}

void Win32Backend::PostQuit() { ::PostQuitMessage(0); }

// The dialogs' keys go to the framework, which knows the default and cancel
// buttons and the tab order; arrow keys move between a radio group's items.
bool Win32Backend::PreTranslate(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || !msg.hwnd) return false;
    FormWindow* fw = FindForm(::GetAncestor(msg.hwnd, GA_ROOT));
    if (!fw) return false;
    const UINT vk = static_cast<UINT>(msg.wParam);
    switch (vk) {
        case VK_RETURN:
        case VK_ESCAPE:
        case VK_TAB: {
            const bool shift = ::GetKeyState(VK_SHIFT) < 0;
            return fw->form->UserKey(vk, shift);
        }
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            ControlLink* link = FindLink(msg.hwnd);
            if (!link || link->item < 0 || link->control->Kind() != TControlKind::RadioGroup) return false;
            const int step = (vk == VK_LEFT || vk == VK_UP) ? -1 : 1;
            return MoveInRadioGroup(*static_cast<TRadioGroup*>(link->control), link->item, step);
        }
        default: return false;
    }
}

bool Win32Backend::MoveInRadioGroup(TRadioGroup& group, int from, int step) {
    auto items = radioItems_.find(&group);
    if (items == radioItems_.end() || items->second.empty() || !group.CanReceiveInput()) return false;
    const int n = static_cast<int>(items->second.size());
    const int to = ((from + step) % n + n) % n;
    ::SetFocus(items->second[static_cast<size_t>(to)]);
    group.UserSelect(to);
    SyncRadioChecks(group);
    return true;
}

// --- menus -------------------------------------------------------------------------------

TMenuItem* Win32Backend::TrackPopupMenu(TPopupMenu& menu, int x, int y, qv::HWND owner) {
    ::HWND ownerWindow = owner ? Native(owner) : appWindow_;
    HMENU popup = ::CreatePopupMenu();
    if (!popup) return nullptr;
    std::vector<TMenuItem*> commands;  // command id i + 1 is commands[i]
    TMenuItem* items = menu.Items();
    for (int i = 0; i < items->Count(); i++) {
        TMenuItem* item = (*items)[i];
        if (item->IsLine()) {
            ::AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        commands.push_back(item);
        const std::wstring caption = qv::win32::Widen(item->Caption);
        ::AppendMenuW(popup, MF_STRING, commands.size(), caption.c_str());
    }
    // Either mouse button chooses; the id comes back here instead of as a
    // WM_COMMAND, so the framework decides when the command runs.
    const UINT flags = TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY;
    const int chosen = ::TrackPopupMenuEx(popup, flags, x, y, ownerWindow, nullptr);
    // A menu opened for a notification icon does not close on a click
    // elsewhere the next time unless its window sees a message after it.
    ::PostMessageW(ownerWindow, WM_NULL, 0, 0);
    ::DestroyMenu(popup);
    if (chosen <= 0 || static_cast<size_t>(chosen) > commands.size()) return nullptr;
    return commands[static_cast<size_t>(chosen - 1)];
}

// --- message boxes -------------------------------------------------------------------------

int Win32Backend::ShowMessageBox(qv::HWND owner, const std::string& text, const std::string& caption,
                                 qv::UINT flags) {
    const std::wstring wideText = qv::win32::Widen(text);
    const std::wstring wideCaption = qv::win32::Widen(caption);
    return ::MessageBoxW(Native(owner), wideText.c_str(), wideCaption.c_str(), flags);
}

// --- pictures ------------------------------------------------------------------------------

bool Win32Backend::LoadBitmapResource(TBitmap& bitmap, const std::string& name) {
    const std::wstring wide = qv::win32::Widen(name);
    HANDLE image = ::LoadImageW(Instance(), wide.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    if (!image) return false;
    BITMAP info{};
    ::GetObjectW(image, sizeof info, &info);
    bitmap.Width = info.bmWidth;
    bitmap.Height = info.bmHeight;
    bitmap.NativeImage = image;
    return true;
}

void Win32Backend::ReleaseBitmap(TBitmap& bitmap) {
    if (bitmap.NativeImage) ::DeleteObject(static_cast<HGDIOBJ>(bitmap.NativeImage));
    bitmap.NativeImage = nullptr;
}

}  // namespace vcl::win32
