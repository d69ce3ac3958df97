// What the end-to-end cases need of an edition: the program started from a
// folder of its own, the program run as a command (alone or from a shell
// loop), the windows it acts on, its tray menus and dialogs, and a record of
// what happened to some windows. The Wine driver (tests/e2e/driver_wine.cpp)
// and the X11 driver (tests/e2e_x11/driver_x11.cpp) implement it; the cases
// (tests/e2e_shared/*_test.cpp) are written once over it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace shared_e2e {

// A window as the edition names it (an HWND, an X window id).
using WindowId = std::uint64_t;

enum class WinState { Normal, Minimized, Maximized };

// Who holds a window the program acts on. Under Wine the driver's own
// windows answer on the driver's thread and the others are a second
// process's (tests/e2e/window_owner.cpp), so a command meets both kinds;
// under X11 every window is a client of a process of its own, and the owner
// asked for makes no difference.
enum class Owner { Driver, Other };

struct WindowPlan {
    WindowPlan(WinState s = WinState::Normal, Owner o = Owner::Driver) : state(s), owner(o) {}
    WinState state;
    Owner owner;
};

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Box&) const = default;
};

// What a case looks at of a window: whether it still exists, whether it is
// on screen (visible under Wine, mapped under X11), its state, and its
// rectangle on the screen as the edition's arrangements are checked (the
// outer window under Wine, the frame under X11).
struct Look {
    bool exists = false;
    bool shown = false;
    WinState state = WinState::Normal;
    Box rect;
    bool operator==(const Look&) const = default;
};

// The program run as a command: its exit code (-1 when it did not end in
// time) and what it wrote.
struct Ran {
    int code = -1;
    std::string out, err;
};

enum class Menu { Left, Right };

class Driver {
public:
    virtual ~Driver() = default;  // ends the program and closes every window it opened

    // --- the resident program -------------------------------------------------
    // Starts a fresh copy from a folder of its own and waits until it runs
    // with its icon in the tray.
    virtual bool Start() = 0;
    // What went wrong in the last Start or OpenWindows ("" when nothing did).
    virtual std::string Failure() = 0;
    virtual bool Running() = 0;
    // Whether any copy of the program holds the display (or session) now.
    virtual bool AnyCopyRunning() = 0;
    // Waits for the started copy to end; its exit code, or -1.
    virtual int WaitForEnd() = 0;
    // The settings file beside the started copy ("" when absent).
    virtual std::string SettingsFile() = 0;
    // Stops and resumes the started copy's message loop.
    virtual void Freeze(bool frozen) = 0;

    // --- the program as a command ---------------------------------------------
    // Runs the program (the started copy's file, or the one under test when
    // none was started) with these arguments and waits for it to end.
    virtual Ran Run(const std::vector<std::string>& args) = 0;
    // Runs it once per verb from the edition's shell (sh, cmd), in one loop
    // that stops at the first failure; the loop's exit code.
    virtual Ran RunInShellLoop(const std::vector<std::string>& verbs) = 0;

    // --- windows to act on ----------------------------------------------------
    // Opens the windows, one above the last, at staggered places of
    // different sizes, and waits until they are on screen as asked, the
    // stack has settled, and they are exactly the targets the program will
    // see; what did not come as asked is in Failure().
    virtual std::vector<WindowId> OpenWindows(const std::vector<WindowPlan>& plans) = 0;
    // Closes every window opened so far and waits until they are gone.
    virtual void CloseWindows() = 0;
    virtual Look LookAt(WindowId w) = 0;
    // The targets the program sees, bottom of the stack first.
    virtual std::vector<WindowId> Targets(bool skipMinimized) = 0;
    virtual Box WorkArea() = 0;
    // The height of the title bar the edition's cascade steps by.
    virtual int CaptionHeight(WindowId decorated) = 0;
    // Records, from now on, every minimize and restore that reaches these
    // windows; Journal gives them in order ("minimized", "restored").
    virtual void StartJournal(const std::vector<WindowId>& windows) = 0;
    virtual std::vector<std::string> Journal(WindowId w) = 0;
    // How often, since StartJournal, a window was moved or resized: under
    // Wine the changes of place or size the window saw (the driver's own
    // windows only), under X11 the move requests sent for it to the window
    // manager.
    virtual int Moves(WindowId w) = 0;

    // --- the tray menus and the dialogs ---------------------------------------
    // Opens a menu from the icon and picks the item with this access key.
    virtual bool Choose(Menu menu, const std::string& key) = 0;
    // Proof that every command chosen or sent before has returned.
    virtual bool Sync() = 0;
    // The program's shown window with this title once it is there, or 0.
    virtual WindowId WaitForDialog(const std::string& title) = 0;
    virtual bool DialogShown(const std::string& title) = 0;
    // Enter or Escape in a dialog of the program (its focused control).
    virtual bool PressInDialog(WindowId dialog, bool enter) = 0;
    // Waits until no window of the program has this title.
    virtual bool WaitDialogGone(const std::string& title) = 0;
    virtual void PointerTo(int x, int y) = 0;
    virtual void PointerAt(int& x, int& y) = 0;

    // Waits (keeping the driver's own windows answering) until the condition
    // holds or the edition's bound is up; returns the condition.
    virtual bool WaitUntil(const std::function<bool()>& condition) = 0;
    // One line a window: the state, place and owner of one window, and of
    // every shown window of the desktop, top first.
    virtual std::string Describe(WindowId w) = 0;
    virtual std::vector<std::string> DescribeShown() = 0;
    // The desktop and what the program logged, for a case that failed.
    virtual std::string DescribeDesktop() = 0;

    // --- what differs between the editions, as the cases must know it ------
    // Whether the stack holds still while the program arranges windows.
    // Under Wine it does not: when a menu or a dialog of the program closes,
    // Wine activates another window, and a window of another thread is
    // raised when that thread gets to it, before the program reads the
    // stack or after, and again a moment later. An arrangement is then
    // checked by the places it filled, not by which window took which.
    virtual bool StackHoldsStill() = 0;
};

// The edition's driver; nullptr when the program under test was not given.
std::unique_ptr<Driver> MakeDriver();

}  // namespace shared_e2e
