// The kernel services on Windows: a thin pass-through to kernel32.
// Our declarations come first: <windows.h> turns many names into macros.
#include "platform/kernel.h"
#include "platform/win32/win32_text.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
// A later copy's command comes as WM_COPYDATA from the window that waits for
// the answer (its handle in wParam), tagged, with the command, a serial and
// how long the caller waits (a copy that does not say sends the first two
// alone); the answer is posted back to that window with the serial and the
// status.
constexpr ::ULONG_PTR kRequestTag = 0x51564231;  // "QVB1"
constexpr ::UINT kAnswer = WM_APP + 2;
constexpr wchar_t kCallerClass[] = L"QuorvelVerbCaller";

struct RequestData {
    std::uint32_t command;
    std::uint32_t serial;
    std::uint32_t waitMs;
};
constexpr ::DWORD kUntimedRequestSize = offsetof(RequestData, waitMs);

std::function<void()>& ListenerCall() {
    static std::function<void()> call;
    return call;
}

KernelServices::CopyRequest& RequestHandler() {
    static KernelServices::CopyRequest handler;
    return handler;
}

// The calls must not throw: nothing may unwind through the system's frames.
void RunListenerCall() noexcept {
    if (ListenerCall()) ListenerCall()();
}

// Runs inside the caller's SendMessage: the handler only queues the command
// for the loop, so the caller is let go at once.
::LRESULT TakeRequest(::HWND caller, const ::COPYDATASTRUCT* data) noexcept {
    if (!data || data->dwData != kRequestTag ||
        (data->cbData != sizeof(RequestData) && data->cbData != kUntimedRequestSize) || !data->lpData ||
        !RequestHandler() || !::IsWindow(caller))
        return FALSE;
    RequestData request{};
    std::memcpy(&request, data->lpData, data->cbData);
    // Counted from now, which is later than the caller's own count began: a
    // command is never dropped while its caller still waits.
    const ::ULONGLONG deadline = request.waitMs ? ::GetTickCount64() + request.waitMs : 0;
    RequestHandler()(
        request.command,
        // The answer is one posted message: no room for its line, which the
        // caller does without.
        [caller, serial = request.serial](DWORD status, const std::string&) {
            ::PostMessageW(caller, kAnswer, serial, status);
        },
        // The caller's window goes when it gives up or ends in any way.
        [caller, deadline] { return (!deadline || ::GetTickCount64() < deadline) && ::IsWindow(caller); });
    return TRUE;
}

::LRESULT CALLBACK ListenerProc(::HWND hwnd, ::UINT msg, ::WPARAM wParam, ::LPARAM lParam) {
    if (msg == kLaterCopyStarted) {
        RunListenerCall();
        return 0;
    }
    if (msg == WM_COPYDATA)
        return TakeRequest(reinterpret_cast<::HWND>(wParam), reinterpret_cast<const ::COPYDATASTRUCT*>(lParam));
    return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

::HWND FindListener(const char* name) {
    const std::wstring caption = win32::Widen(name ? name : "");
    return ::FindWindowExW(MessageOnlyParent(), nullptr, kListenerClass, caption.c_str());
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
        Listen(name);
    }

    void ListenForRequests(const char* name, CopyRequest onRequest) override {
        RequestHandler() = std::move(onRequest);
        Listen(name);
    }

    BOOL CallRunningCopy(const char* name) override {
        ::HWND listener = FindListener(name);
        if (!listener) return FALSE;
        // This copy was just started by the user, so it may hand the right to
        // come to the foreground on to the running one.
        ::DWORD pid = 0;
        ::GetWindowThreadProcessId(listener, &pid);
        if (pid) ::AllowSetForegroundWindow(pid);
        return ::PostMessageW(listener, kLaterCopyStarted, 0, 0);
    }

    AskResult AskRunningCopy(const char* name, DWORD command, DWORD timeoutMs, bool untilGone,
                             DWORD* status, std::string* detail) override;

private:
    static void Listen(const char* name) {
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
        if (listener) {
            ::ChangeWindowMessageFilterEx(listener, kLaterCopyStarted, MSGFLT_ALLOW, nullptr);
            ::ChangeWindowMessageFilterEx(listener, WM_COPYDATA, MSGFLT_ALLOW, nullptr);
        }
    }
};

// The caller's side: a message-only window of its own gets the answer; the
// running copy's process handle tells of its end.
Win32Kernel::AskResult Win32Kernel::AskRunningCopy(const char* name, DWORD command, DWORD timeoutMs, bool untilGone,
                                                   DWORD* status, std::string* /*detail*/) {
    ::HWND listener = FindListener(name);
    if (!listener) return AskResult::NoCopy;
    ::DWORD pid = 0;
    ::GetWindowThreadProcessId(listener, &pid);
    // A dialog verb brings a dialog to the foreground.
    if (pid) ::AllowSetForegroundWindow(pid);
    ::HANDLE process = pid ? ::OpenProcess(SYNCHRONIZE, FALSE, pid) : nullptr;
    struct Cleanup {
        ::HANDLE process;
        ::HWND self = nullptr;
        ~Cleanup() {
            if (self) ::DestroyWindow(self);
            if (process) ::CloseHandle(process);
        }
    } cleanup{process};

    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = instance;
    wc.lpszClassName = kCallerClass;
    ::RegisterClassExW(&wc);
    ::HWND self = ::CreateWindowExW(0, kCallerClass, L"", 0, 0, 0, 0, 0, MessageOnlyParent(), nullptr, instance, nullptr);
    if (!self) return AskResult::NoAnswer;
    cleanup.self = self;
    // The running copy may have more privilege than this one; its answer
    // comes all the same.
    ::ChangeWindowMessageFilterEx(self, kAnswer, MSGFLT_ALLOW, nullptr);

    const ::ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    const std::uint32_t serial = ::GetCurrentProcessId();
    RequestData request{command, serial, timeoutMs};
    ::COPYDATASTRUCT data{kRequestTag, sizeof request, &request};
    ::DWORD_PTR taken = 0;
    // A copy older than the wait's length takes only the command and serial.
    for (const ::DWORD size : {static_cast<::DWORD>(sizeof request), kUntimedRequestSize}) {
        data.cbData = size;
        const ::ULONGLONG now = ::GetTickCount64();
        if (now >= deadline) return AskResult::NoAnswer;
        if (!::SendMessageTimeoutW(listener, WM_COPYDATA, reinterpret_cast<::WPARAM>(self),
                                   reinterpret_cast<::LPARAM>(&data), SMTO_ABORTIFHUNG,
                                   static_cast<::UINT>(deadline - now), &taken))
            return ::IsWindow(listener) ? AskResult::NoAnswer : AskResult::NoCopy;
        if (taken) break;
    }
    if (!taken) {
        // A copy that hears no requests at all: it knows none of them.
        *status = 1;
        return AskResult::Answered;
    }

    bool answered = false;
    for (;;) {
        ::MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.hwnd == self && msg.message == kAnswer && msg.wParam == serial) {
                answered = true;
                *status = static_cast<DWORD>(msg.lParam);
                continue;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        const bool gone = process ? ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0 : !::IsWindow(listener);
        if (answered && (!untilGone || *status != 0 || gone)) return AskResult::Answered;
        if (!answered && gone) return AskResult::Ended;
        const ::ULONGLONG now = ::GetTickCount64();
        if (now >= deadline) return AskResult::NoAnswer;
        // Without the process's handle, the listener's end is looked for now and then.
        const ::DWORD left = std::min<::DWORD>(static_cast<::DWORD>(deadline - now), process ? INFINITE : 50);
        ::MsgWaitForMultipleObjects(process ? 1 : 0, process ? &process : nullptr, FALSE, left, QS_ALLINPUT);
    }
}

}  // namespace

KernelServices& DefaultKernel() {
    static Win32Kernel kernel;
    return kernel;
}

}  // namespace qv
