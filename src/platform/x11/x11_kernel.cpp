// The kernel services on X11. The single-instance mutex is an X selection:
// owned by a window of ours, so the X server frees it when this process
// ends however it ends, and one per X display, as a mutex is one per
// Windows session. The executable's path comes from /proc.
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>

#include "platform/kernel.h"
#include "platform/x11/x11_connection.h"

namespace qv {

namespace {

using namespace x11;

// What a failed CreateMutexA leaves as the last error when there is no
// display to hold the name (ERROR_INVALID_HANDLE).
constexpr DWORD kNoDisplayError = 6;

thread_local DWORD lastError = ERROR_SUCCESS;

class X11Kernel final : public KernelServices {
public:
    HANDLE CreateMutexA(void* /*lpMutexAttributes*/, BOOL /*bInitialOwner*/, const char* lpName) override {
        Connection& x = Connection::Get();
        if (!x.Connected()) {
            lastError = kNoDisplayError;
            return nullptr;
        }
        std::string name = lpName ? lpName : "";
        // "Local\" names the session's namespace explicitly: the same name.
        const std::string local = "Local\\";
        if (name.compare(0, local.size(), local) == 0) name.erase(0, local.size());
        if (name.empty()) {
            // An unnamed mutex is always a new one.
            lastError = ERROR_SUCCESS;
            return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(++unnamed_));
        }
        const xcb_atom_t selection = x.Atom("_QUORVEL_MUTEX_" + name);
        const xcb_window_t owner = x.MakeHiddenWindow(true);
        xcb_connection_t* c = x.Conn();
        // Looking and taking under one grab: two copies started together
        // cannot both find the name free.
        xcb_grab_server(c);
        xcb_get_selection_owner_reply_t* current =
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
        const bool taken = current && current->owner != XCB_WINDOW_NONE;
        std::free(current);
        if (!taken) xcb_set_selection_owner(c, owner, selection, XCB_CURRENT_TIME);
        xcb_ungrab_server(c);
        xcb_flush(c);
        if (taken) {
            xcb_destroy_window(c, owner);
            xcb_flush(c);
            lastError = ERROR_ALREADY_EXISTS;
        } else {
            lastError = ERROR_SUCCESS;
        }
        // The handle is never waited on; the selection lasts as long as the
        // process (its window is never destroyed).
        return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(selection));
    }

    DWORD GetLastError() override { return lastError; }

    std::string ModuleFileName() override {
        std::string path(4096, '\0');
        const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
        if (n <= 0 || static_cast<size_t>(n) >= path.size()) return "";
        path.resize(static_cast<size_t>(n));
        return path;
    }

private:
    std::uintptr_t unnamed_ = 0;
};

}  // namespace

KernelServices& DefaultKernel() {
    static X11Kernel kernel;
    return kernel;
}

}  // namespace qv
