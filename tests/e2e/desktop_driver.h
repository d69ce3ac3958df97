// What the end-to-end driver does with the desktop around Quorvel: waiting
// while its own windows keep answering, opening windows for Quorvel to act on
// (here and in a second process), reading window states back, and the keys a
// person would press.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <windows.h>

namespace e2e {

// Every wait is bounded by this unless a case says otherwise.
constexpr DWORD kWaitMs = 10000;

// How many times longer every bounded wait may last: more than 1 for a
// program under test that runs emulated (--wait-scale=N). A case that passes
// waits no longer than its condition takes; only the bounds grow.
extern DWORD waitScale;

// Handles the driver's own window messages for a while. Quorvel sends its
// system commands synchronously, so the driver's windows must keep answering
// whenever the driver waits.
void Pump(DWORD ms = 0);

// Pumps until the condition holds or the time (times waitScale) is up;
// returns the condition.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = kWaitMs);

// Waits for a process to end, pumping meanwhile; true when it ended.
bool WaitForExit(HANDLE process, DWORD timeoutMs = kWaitMs);

// Windows-side full path of a path given on the command line: a Unix path (as
// CTest passes it to Wine) becomes the DOS path Wine maps it to.
std::wstring DosPath(const std::string& path);
// The whole of a file, read while its writer may still hold it open ("" when absent).
std::string ReadFileText(const std::wstring& path);

std::wstring WindowText(HWND h);
std::wstring ClassName(HWND h);
DWORD ProcessOf(HWND h);

// Top-level windows of a process (all when pid is 0) that pass the filter.
std::vector<HWND> TopLevelWindows(DWORD pid, const std::function<bool(HWND)>& filter);
// Child windows of a window, in Z-order, at every depth.
std::vector<HWND> ChildWindows(HWND parent);
// Whether `upper` lies above `lower` in the Z-order of top-level windows.
bool IsAbove(HWND upper, HWND lower);
// A balloon showing this text on a tray icon (Wine draws it as a tooltip
// window whose text is the balloon's).
bool BalloonShown(const std::wstring& text);
// Tray icons docked anywhere on the desktop (Wine's icon windows).
std::vector<HWND> TrayIcons();
inline int TrayIconCount() { return static_cast<int>(TrayIcons().size()); }

// Quorvel's notion of a window it acts on: shown, not a tool window, extended
// style not 0, not empty; and with skipMinimized, not minimized. Listed from
// the bottom of the Z-order up, as Quorvel walks them.
std::vector<HWND> TargetWindows(bool skipMinimized);

RECT WorkArea();
RECT RectOf(HWND h);
std::string Describe(HWND h);
std::string DescribeDesktop();

// Ordinary top-level windows owned by the driver's own thread.
class OwnWindows {
public:
    OwnWindows() = default;
    OwnWindows(const OwnWindows&) = delete;
    OwnWindows& operator=(const OwnWindows&) = delete;
    ~OwnWindows();

    HWND Open(const std::wstring& title, RECT at, int show = SW_SHOWNORMAL);
    const std::vector<HWND>& All() const { return windows_; }

private:
    std::vector<HWND> windows_;
};

// The journal of one of the driver's own windows: every SC_MINIMIZE and
// SC_RESTORE it got since its journal started, in order ("minimized",
// "restored"). A window's journal ends when the window does.
void StartJournal(HWND h);
std::vector<std::string> JournalOf(HWND h);
// Changes of place or size a driver's window saw since StartJournal.
int MovesOf(HWND h);

// A second process holding ordinary windows (tests/e2e/window_owner.cpp).
class ForeignWindows {
public:
    // The owner program, set once from the command line.
    static std::wstring ownerPath;

    ForeignWindows() = default;
    ForeignWindows(const ForeignWindows&) = delete;
    ForeignWindows& operator=(const ForeignWindows&) = delete;
    ~ForeignWindows();

    // Each spec is TITLE:X,Y,W,H[:min|:max|:hang]; returns when all of the
    // windows are on screen, in the order of the specs (empty on failure).
    std::vector<HWND> Open(const std::vector<std::wstring>& specs);
    DWORD Pid() const { return pi_.dwProcessId; }
    bool Exited(DWORD timeoutMs = kWaitMs);

private:
    PROCESS_INFORMATION pi_{};
};

// Keys as a keyboard delivers them to the focused window of a thread: a key
// goes in as WM_KEYDOWN / WM_KEYUP, typed text as WM_CHAR.
//
// Why posted and not SendInput: under Wine on a display without a window
// manager, the foreground follows the X input focus and moves back to the
// driver's own windows at unpredictable moments, so injected input lands in the
// wrong process now and then. Posting to the window that the target thread
// reports as focused queues the very messages the keyboard would have queued.
HWND FocusOf(DWORD threadId);
void PressKey(HWND target, UINT vk);
// A key pressed while Alt is held (Alt+F4), as the keyboard queues it: system
// key messages with the Alt bit set in their key data.
void PressWithAlt(HWND target, UINT vk);
// The window a key pressed now would reach in a thread: its focus window, else
// its active window (which takes the keys when nothing in it has the focus).
HWND KeyboardTargetOf(DWORD threadId);
void TypeText(HWND target, const std::wstring& text);

// Moves the mouse pointer and waits until the desktop reports it there.
bool MoveCursor(int x, int y);
// A click at a point of the screen, as the mouse makes it.
bool ClickAt(int x, int y, bool rightButton = false);

}  // namespace e2e
