// The kernel services on Windows: a thin pass-through to kernel32.
// Our declarations come first: <windows.h> turns many names into macros.
#include "platform/kernel.h"
#include "platform/win32/win32_text.h"

#include <windows.h>

#include <utility>
#include <vector>

namespace {

// Outside our namespace, where the macro's HWND is the system's.
::HWND MessageOnlyParent() { return HWND_MESSAGE; }

}  // namespace

namespace qv {

namespace {

// The running copy listens on a message-only window of this class, captioned
// with the mutex's name: a later copy finds it with FindWindowEx, and it is
// never listed among the desktop's windows.
constexpr wchar_t kListenerClass[] = L"QuorvelCopies";
constexpr ::UINT kLaterCopyStarted = WM_APP + 1;

std::function<void()>& ListenerCall() {
    static std::function<void()> call;
    return call;
}

// The call must not throw: nothing may unwind through the system's frames.
void RunListenerCall() noexcept {
    if (ListenerCall()) ListenerCall()();
}

::LRESULT CALLBACK ListenerProc(::HWND hwnd, ::UINT msg, ::WPARAM wParam, ::LPARAM lParam) {
    if (msg == kLaterCopyStarted) {
        RunListenerCall();
        return 0;
    }
    return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

class Win32Kernel final : public KernelServices {
public:
    HANDLE CreateMutexA(void* lpMutexAttributes, BOOL bInitialOwner, const char* lpName) override {
        return reinterpret_cast<HANDLE>(
            ::CreateMutexA(static_cast<SECURITY_ATTRIBUTES*>(lpMutexAttributes), bInitialOwner, lpName));
    }
    DWORD GetLastError() override { return ::GetLastError(); }
    std::string ModuleFileName() override {
        // Long paths do not fit MAX_PATH; the call truncates silently, so grow
        // the buffer until the whole name fits.
        std::vector<wchar_t> buffer(MAX_PATH);
        for (;;) {
            const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
            if (length == 0) return std::string();
            if (length < buffer.size()) return win32::Narrow(buffer.data(), length);
            if (buffer.size() >= 32768) return std::string();
            buffer.resize(buffer.size() * 2);
        }
    }

    void ListenForLaterCopies(const char* name, std::function<void()> onCall) override {
        ListenerCall() = std::move(onCall);
        static ::HWND listener = nullptr;
        if (listener) return;
        HINSTANCE instance = ::GetModuleHandleW(nullptr);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = ListenerProc;
        wc.hInstance = instance;
        wc.lpszClassName = kListenerClass;
        ::RegisterClassExW(&wc);
        const std::wstring caption = win32::Widen(name ? name : "");
        listener = ::CreateWindowExW(0, kListenerClass, caption.c_str(), 0, 0, 0, 0, 0, MessageOnlyParent(), nullptr,
                                     instance, nullptr);
        // A later copy may run with less privilege than this one (this one
        // started "as administrator"); its call is still welcome.
        if (listener) ::ChangeWindowMessageFilterEx(listener, kLaterCopyStarted, MSGFLT_ALLOW, nullptr);
    }

    BOOL CallRunningCopy(const char* name) override {
        const std::wstring caption = win32::Widen(name ? name : "");
        ::HWND listener = ::FindWindowExW(MessageOnlyParent(), nullptr, kListenerClass, caption.c_str());
        if (!listener) return FALSE;
        // This copy was just started by the user, so it may hand the right to
        // come to the foreground on to the running one.
        ::DWORD pid = 0;
        ::GetWindowThreadProcessId(listener, &pid);
        if (pid) ::AllowSetForegroundWindow(pid);
        return ::PostMessageW(listener, kLaterCopyStarted, 0, 0);
    }
};

}  // namespace

KernelServices& DefaultKernel() {
    static Win32Kernel kernel;
    return kernel;
}

}  // namespace qv
