// What the end-to-end driver sees of an X11 desktop and does on it, as a
// person at the keyboard and mouse would: the window manager's own record of
// the client windows (EWMH and ICCCM properties, read with xcb), the icons
// docked in the tray host, the pop-up menus on screen, and the pointer and
// keys (xdotool, which types and clicks through the XTEST extension, so the
// X server delivers them exactly as it delivers a real keyboard's).
#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace x11e2e {

// Every wait is bounded by this unless a case says otherwise.
constexpr int kWaitMs = 10000;

// Polls the condition every 10 ms until it holds or the time is up; returns it.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = kWaitMs);
void SleepMs(int ms);

using Window = xcb_window_t;

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};
std::string RectText(const Rect& r);
// So that a failed comparison shows the rectangles, not their bytes.
inline void PrintTo(const Rect& r, std::ostream* os) { *os << RectText(r); }

struct Point {
    int x = 0, y = 0;
};

// The display named by $DISPLAY; false (with the reason on stderr) when there
// is none or its window manager speaks no EWMH.
bool Connect();

// An atom by name, interned once (atoms are the server's: any connection of
// the display may use it).
xcb_atom_t Atom(const char* name);

// For as long as it lives, the driver reads and acts on another display (one
// without a window manager, say), and the programs it starts run there; then
// on its own again.
class OnDisplay {
public:
    explicit OnDisplay(const std::string& name);
    ~OnDisplay();
    OnDisplay(const OnDisplay&) = delete;
    OnDisplay& operator=(const OnDisplay&) = delete;
    bool Connected() const { return switched_; }

private:
    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
    std::map<std::string, xcb_atom_t> atoms_;
    std::string display_;
    bool hadDisplay_ = false;
    bool switched_ = false;
};

// --- The window manager's record ---------------------------------------------

// Managed client windows, bottom of the stack first (_NET_CLIENT_LIST_STACKING).
std::vector<Window> ClientStacking();
bool Exists(Window w);
std::string Name(Window w);  // _NET_WM_NAME, else WM_NAME
pid_t PidOf(Window w);       // _NET_WM_PID, 0 when unset
// ICCCM WM_STATE Iconic, or _NET_WM_STATE_HIDDEN.
bool Iconic(Window w);
// Both maximized states.
bool Maximized(Window w);
bool Mapped(Window w);
// The frame's rectangle on the screen: the client's geometry in root
// coordinates widened by _NET_FRAME_EXTENTS.
Rect FrameRect(Window w);
// _NET_WORKAREA of the current desktop (one monitor: the screen less the
// struts of docks and panels).
Rect WorkArea();
Rect ScreenRect();
// The title bar's height: the top frame extent of a decorated window.
int CaptionHeight(Window decorated);
Window ActiveWindow();

// Whether the window manager has handled everything sent to it so far: it
// answers a question of the driver's, asked now, in order.
bool WindowManagerIdle();

// A window the program acts on, by the same rules as its X11 services: a
// managed normal (or untyped) window on the current desktop or on all, not
// skipping the taskbar unless owned (transient for another), with a size; with skipIconic, not minimized. Bottom
// first. Windows of `except` (the program under test) are left out.
std::vector<Window> TargetWindows(bool skipIconic, pid_t except = 0);

std::string Describe(Window w);
std::string DescribeDesktop();

// --- Tray host and menus ------------------------------------------------------

// Whether a tray host owns the tray's selection (_NET_SYSTEM_TRAY_S0).
bool TrayHostRunning();
// The window manager's name (_NET_WM_NAME of its check window).
std::string WindowManagerName();

// Icons docked in the tray host (the owner of _NET_SYSTEM_TRAY_S0): XEmbed
// windows in the tree of the tray host's own windows, of one process (all
// when pid is 0).
std::vector<Window> TrayIcons(pid_t pid = 0);
// A window's rectangle in root coordinates, from the server's own geometry
// and a translation to the root (what xwininfo reports as absolute).
Rect AbsoluteRect(Window w);

// Pop-up menus of a process on screen: its mapped override-redirect top-level
// windows other than tooltips (Qt does not type its menus).
std::vector<Window> PopupMenus(pid_t pid);

// Tooltips of a process on screen (the balloon on a tray icon is one): its
// mapped override-redirect top-level windows typed as tooltips.
std::vector<Window> Tooltips(pid_t pid);

// Mapped top-level windows of a process with this title, managed or not
// (on a display without a window manager nothing is managed).
std::vector<Window> TopLevelsOf(pid_t pid, const std::string& title);

// Managed windows of a process with this title that are mapped and not iconic.
std::vector<Window> ShownWindowsOf(pid_t pid, const std::string& title);

// Whether a taskbar lists the window as a program of its own: not when it
// asks to be left out (_NET_WM_STATE_SKIP_TASKBAR), nor when it is a dialog
// transient for a window that a taskbar lists.
bool ListedInTaskbars(Window w);
// The window it is transient for (WM_TRANSIENT_FOR), or 0.
Window OwnerOf(Window w);

// --- Pointer and keys ---------------------------------------------------------

Point Pointer();
// Moves the pointer and waits until the server reports it there.
bool MoveCursor(int x, int y);
// Presses and releases a button (1 left, 3 right) at a point.
bool ClickAt(int x, int y, int button = 1);
// Waits until the process's one tray icon is docked and mapped and the
// pointer rests on it as the server sees it; the icon, or 0.
Window RestPointerOnIcon(pid_t pid);
// A click where the pointer is.
bool Click(int button = 1);
// The deepest window that holds the pointer: the one a press goes to when no
// client holds the pointer grabbed.
Window WindowUnderPointer();
// True while a client holds the pointer grabbed (an open menu, a drag).
bool PointerGrabbed();
// Keys by their X keysym names ("Return", "Escape", "Tab", "Down", "w"),
// sent to whichever window has the input focus.
bool PressKeys(const std::vector<std::string>& keys);
bool PressKey(const std::string& key);
bool TypeText(const std::string& text);

// --- Processes ----------------------------------------------------------------

// Starts a program with its arguments in a working directory; its pid, or -1.
// Each of env is NAME=VALUE to set or NAME alone to unset.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& workDir = "",
            const std::vector<std::string>& env = {});
// Waits for a child to end; its exit status (the code, or 128 + signal), or
// -1 when it has not ended within the time.
int WaitForExit(pid_t pid, int timeoutMs = kWaitMs);
bool ProcessAlive(pid_t pid);

}  // namespace x11e2e
