// The shell's notification area (the tray): Shell_NotifyIconA with our own
// declaration of its ANSI record. Backends: win32 (shell32) and a simulated
// notification area for the tests.
#pragma once

#include <cstdint>
#include <string>

#include "platform/wintypes.h"

namespace qv {

// The ANSI record in its original (version 1) form: 88 bytes on 32-bit
// Windows, which is what cbSize announces.
struct NOTIFYICONDATAA {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    char szTip[64];
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(NOTIFYICONDATAA) == 88, "the 32-bit ANSI record is 88 bytes");
#endif

class ShellServices {
public:
    virtual ~ShellServices() = default;
    // NIM_ADD, NIM_MODIFY or NIM_DELETE an icon identified by (hWnd, uID).
    // Returns FALSE on failure (no notification area, no such icon, ...).
    virtual BOOL Shell_NotifyIconA(DWORD dwMessage, NOTIFYICONDATAA* lpData) = 0;
    // A balloon (a passing notification) on the icon (hWnd, uID) with a title
    // and a text, both UTF-8; it goes by itself. FALSE when there is no such
    // icon or the shell shows no balloons, as one without this operation.
    virtual BOOL ShowBalloon(HWND hWnd, UINT uID, const std::string& title, const std::string& text) {
        (void)hWnd, (void)uID, (void)title, (void)text;
        return FALSE;
    }
};

// The services the program uses: the real shell on Windows unless a test
// installs another; elsewhere an empty simulated notification area.
ShellServices& Shell();
// Installs the services used from now on; nullptr goes back to the default.
// Returns the previously installed services.
ShellServices* SetShell(ShellServices* services);
// The backend's default services (defined by the backend linked in).
ShellServices& DefaultShell();

// The program's call, under its Win32 name.
inline BOOL Shell_NotifyIconA(DWORD dwMessage, NOTIFYICONDATAA* lpData) {
    return Shell().Shell_NotifyIconA(dwMessage, lpData);
}

}  // namespace qv
