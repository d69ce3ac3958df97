// The desktop window services: the eleven user32 operations the program acts
// through, under their Win32 names. Backends: win32 (real user32) and the
// simulated desktop used by the tests.
#pragma once

#include <string>

#include "platform/wintypes.h"

namespace qv {

class DesktopServices {
public:
    virtual ~DesktopServices() = default;

    virtual HWND GetWindow(HWND hWnd, UINT uCmd) = 0;
    virtual BOOL IsWindowVisible(HWND hWnd) = 0;
    virtual LONG GetWindowLongA(HWND hWnd, int nIndex) = 0;
    virtual BOOL GetWindowRect(HWND hWnd, RECT* lpRect) = 0;
    virtual BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) = 0;
    // Synchronous: returns after the target has handled the message. A target
    // that has stopped answering messages is passed over (result 0) instead of
    // freezing the caller; one that is busy asking its user still holds it.
    virtual LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) = 0;
    virtual BOOL SystemParametersInfoA(UINT uiAction, UINT uiParam, void* pvParam, UINT fWinIni) = 0;
    virtual int GetSystemMetrics(int nIndex) = 0;
    virtual BOOL GetCursorPos(POINT* lpPoint) = 0;
    virtual BOOL SetForegroundWindow(HWND hWnd) = 0;
    virtual BOOL ShowWindow(HWND hWnd, int nCmdShow) = 0;

    // Not a Win32 call: one command of the program has ended (its message
    // loop goes back to waiting). Services that send requests without
    // waiting for each confirm what is still in flight here, and start the
    // next command afresh.
    virtual void EndCommand() {}

    // Not a Win32 call either: whether the command that ended last reached
    // the windows it acted on. Not when there was no window manager to give
    // it any, or when every request it made was refused or never carried
    // out; `why` then tells the user so, naming the windows. A command that
    // found no windows to act on, or had some of its requests carried out,
    // did reach them.
    struct Outcome {
        bool reached = true;
        std::string why;
    };
    virtual Outcome LastOutcome() const { return {}; }
};

// The services the program uses. On Windows this is the real desktop unless a
// test installs another one; elsewhere it is an empty simulated desktop.
DesktopServices& Desktop();

// Installs the services the program uses from now on; nullptr goes back to the
// default. Returns the previously installed services.
DesktopServices* SetDesktop(DesktopServices* services);

// The backend's default services (defined by the backend linked in).
DesktopServices& DefaultDesktop();

}  // namespace qv
