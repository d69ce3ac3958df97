// The kernel services the program uses: the named mutex that keeps a second
// copy from starting, the thread's last error, and the full path of the
// running executable. Backends: win32 (kernel32) and a simulated kernel with a
// registry of mutex names and a settable executable path (sim/sim_kernel.h).
#pragma once

#include <functional>
#include <string>

#include "platform/wintypes.h"

namespace qv {

class KernelServices {
public:
    virtual ~KernelServices() = default;

    // Creates the named mutex, or opens it when it exists already; then
    // GetLastError tells ERROR_ALREADY_EXISTS. The name lies in the namespace
    // of the user's session. Returns nullptr on failure. Security attributes
    // are passed through untouched (the program passes none).
    virtual HANDLE CreateMutexA(void* lpMutexAttributes, BOOL bInitialOwner, const char* lpName) = 0;
    // The last error of the calling thread, as the previous call left it.
    virtual DWORD GetLastError() = 0;
    // The full path of the running executable (the module file name of the
    // process), in UTF-8.
    virtual std::string ModuleFileName() = 0;

    // Between copies of the program in one session, under the single-instance
    // mutex's name: the copy that runs listens, and a later copy calls it
    // before it ends. `onCall` runs from the listening thread's message loop
    // (it must not throw). CallRunningCopy returns FALSE when no copy
    // listens under the name. Services without these (test doubles) hear
    // nothing and reach no one.
    virtual void ListenForLaterCopies(const char* name, std::function<void()> onCall) {
        (void)name, (void)onCall;
    }
    virtual BOOL CallRunningCopy(const char* name) {
        (void)name;
        return FALSE;
    }

    // A command for the running copy from a later one started with a verb:
    // the command's number in the program's own list, and how to answer once
    // it has run. The number and the answer mean nothing to the services;
    // `detail` is a line for the caller's user, which services that can
    // carry text pass on (empty when there is nothing to add).
    using CopyAnswer = std::function<void(DWORD status, const std::string& detail)>;
    // Whether the later copy still waits for the answer: false once it has
    // given up (its time is over) or gone. A command it no longer waits for
    // must not run: its caller was told it had not.
    using CopyWaiting = std::function<bool()>;
    using CopyRequest = std::function<void(DWORD command, CopyAnswer answer, CopyWaiting waiting)>;
    // The running copy hears requests under the mutex's name; `onRequest`
    // runs from the message loop (it must not throw). `answer` may be called
    // later, from the loop, and at most once; so may `waiting`, any number
    // of times.
    virtual void ListenForRequests(const char* name, CopyRequest onRequest) { (void)name, (void)onRequest; }

    enum class AskResult {
        Answered,  // `status` holds the running copy's answer
        NoCopy,    // no copy listens under the name
        NoAnswer,  // none came within the time
        Ended,     // the running copy ended before it answered
    };
    // Sends a command to the running copy and waits up to `timeoutMs` for
    // its answer (the running copy is told the time, and drops the command
    // once it is over). With `untilGone`, an answer of 0 is followed by a wait
    // (within the same time) for the running copy to end. `detail` gets the
    // answer's line for the user, where the services carry one.
    virtual AskResult AskRunningCopy(const char* name, DWORD command, DWORD timeoutMs, bool untilGone,
                                     DWORD* status, std::string* detail) {
        (void)name, (void)command, (void)timeoutMs, (void)untilGone, (void)status, (void)detail;
        return AskResult::NoCopy;
    }
};

// The services the program uses: the real kernel on Windows unless a test
// installs another; elsewhere a simulated kernel.
KernelServices& Kernel();
// Installs the services used from now on; nullptr goes back to the default.
// Returns the previously installed services.
KernelServices* SetKernel(KernelServices* services);
// The backend's default services (defined by the backend linked in).
KernelServices& DefaultKernel();

// The program's calls, under their Win32 names.
inline HANDLE CreateMutexA(void* lpMutexAttributes, BOOL bInitialOwner, const char* lpName) {
    return Kernel().CreateMutexA(lpMutexAttributes, bInitialOwner, lpName);
}
inline DWORD GetLastError() { return Kernel().GetLastError(); }

}  // namespace qv
