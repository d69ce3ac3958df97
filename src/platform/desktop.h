// The desktop window services: the eleven user32 operations the program acts
// through, under their Win32 names, and what the desktop window manager and
// the virtual desktops of Windows 10 and 11 tell about a window. Backends:
// win32 (real user32), X11, and the simulated desktop used by the tests.
#pragma once

#include <string>
#include <vector>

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

    // dwmapi's call: DWMWA_CLOAKED (a DWORD, nonzero when the window is kept
    // from view though shown) or DWMWA_EXTENDED_FRAME_BOUNDS (a RECT, the
    // frame a person sees, without the invisible resize borders). Where there
    // is no desktop window manager the call fails, as here.
    virtual HRESULT DwmGetWindowAttribute(HWND hwnd, DWORD dwAttribute, void* pvAttribute, DWORD cbAttribute) {
        (void)hwnd, (void)dwAttribute, (void)pvAttribute, (void)cbAttribute;
        return E_NOTIMPL;
    }
    // IVirtualDesktopManager's call: whether a top-level window is on the
    // virtual desktop shown now. Fails where there are no virtual desktops.
    virtual HRESULT IsWindowOnCurrentVirtualDesktop(HWND topLevelWindow, BOOL* onCurrentDesktop) {
        (void)topLevelWindow, (void)onCurrentDesktop;
        return E_NOTIMPL;
    }

    // Not a Win32 call: the windows the system would not let us move,
    // minimize, restore or close (ERROR_ACCESS_DENIED: their program runs with
    // more rights than ours) since the last call, each once, in the order
    // they were refused. Once refused, a window is passed over at once by
    // every further call that acts on it, until they are taken.
    struct Refusal {
        HWND window;
        std::string title;  // UTF-8, as the window had it when refused
    };
    virtual std::vector<Refusal> TakeRefused() { return {}; }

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
