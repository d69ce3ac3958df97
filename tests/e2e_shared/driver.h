// What the end-to-end cases need of an edition: the program started from a
// folder of its own (a second time too), the program run as a command (alone
// or from a shell loop), the windows it acts on, its tray menus, its dialogs
// worked with the keyboard, the pointer at the hot corners, and a record of
// what happened to some windows. The Wine driver (tests/e2e/driver_wine.cpp)
// and the X11 driver (tests/e2e_x11/driver_x11.cpp) implement it; the cases
// (tests/e2e_shared/*_test.cpp) are written once over it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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

// The corners the program can watch, in the order of the settings' FLAG0..3
// and of the environment dialog's check boxes.
enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };

// One way a running copy shows itself on the desktop (its main window, its
// icon), and the process behind it.
struct Sign {
    std::string kind;
    long pid = 0;
};

// A dialog of the program, worked with the keyboard as a person works it:
// Tab from control to control, the arrow keys inside a radio group, Space on
// a check box, typing, Enter for OK and Esc for Cancel. Controls are named by
// their captions, a field (an edit) by the label beside it ("縦",
// "左側を空ける"), a radio group by its caption and its items by theirs.
class DialogHandle {
public:
    virtual ~DialogHandle() = default;
    virtual WindowId Window() const = 0;

    // Selects an item of a radio group: the focus to the group, the arrow
    // keys to the item.
    virtual bool Choose(const std::string& group, const std::string& item) = 0;
    // The focus to a check box, and Space when it shows the other state.
    virtual bool SetCheck(const std::string& box, bool checked) = 0;
    // The focus to a field, its text cleared and this typed.
    virtual bool Type(const std::string& field, const std::string& text) = 0;
    // Tab from the focused control to the next one.
    virtual bool Tab() = 0;
    // Enter (OK) and Esc (Cancel) to the focused control.
    virtual bool Ok() = 0;
    virtual bool Cancel() = 0;
    // Waits until the dialog is off the screen.
    virtual bool WaitClosed() = 0;

    // What the edition can read of the controls (see the last section of
    // Driver); nullopt where it cannot. A radio item or a check box checked,
    // a control enabled, a field's text, the focus on a control.
    virtual std::optional<bool> Checked(const std::string& control) = 0;
    virtual std::optional<bool> Enabled(const std::string& control) = 0;
    virtual std::optional<std::string> Text(const std::string& field) = 0;
    virtual std::optional<bool> Focused(const std::string& control) = 0;
};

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
    // The started copy's process.
    virtual long Pid() = 0;
    // Writes the settings file beside the copy the next Start starts.
    virtual void WriteSettingsFile(const std::string& text) = 0;
    virtual bool SettingsFileExists() = 0;
    // The names of the files in the started copy's folder, sorted, and the
    // name of the program's own file among them.
    virtual std::vector<std::string> FilesBeside() = 0;
    virtual std::string ProgramFile() = 0;
    // Starts the program again from the started copy's folder, as a person
    // who forgot it runs; waits for that second copy to end and gives its
    // exit code, or -1 when it did not end in time.
    virtual int StartSecondCopy() = 0;
    // Every way a copy shows itself on the desktop now: under Wine its hidden
    // windows captioned with the program's name ("main window", the one its
    // icon reports to, and "application window"), under X11 its icons in
    // the tray ("icon").
    virtual std::vector<Sign> SignsOfCopies() = 0;
    // The settings file's path as the program names it.
    virtual std::string SettingsPath() = 0;
    // Makes the started copy's settings file impossible to write, and
    // possible again. Under Wine a file is written, made read-only (which
    // Wine keeps as Unix permissions, and those do not stop root) and held
    // open without write sharing, as an editor may hold it; under X11, where
    // no permission bit stops root either, a folder takes its place. `held`
    // is the text the blocked file holds, nullopt where there is no file.
    virtual bool BlockSettingsFile(std::optional<std::string>& held) = 0;
    virtual void UnblockSettingsFile() = 0;

    // Icons in the tray beyond those there before the started copy.
    virtual int IconsAdded() = 0;
    // Opens a menu from the icon and gives its height, closing it again; -1
    // when none opened (the reason in Failure()). With byPress, a button is
    // pressed on the icon as the mouse does once the icon is where the tray
    // shows it; without, the menu is opened as Choose opens it (the icon's
    // message under Wine, a click under X11 either way).
    virtual int MenuHeight(Menu menu, bool byPress) = 0;
    // What the mouse does on the icon other than a left or right press:
    // under Wine the icon's messages for a release of either button, a move,
    // a double click and a middle press; under X11 a middle click and the
    // pointer resting on the icon.
    virtual bool OtherMouseOnTheIcon() = 0;
    // How many menus of the program are open.
    virtual int MenusOpen() = 0;
    // The balloons shown on the icon now, each with its text where the
    // edition can read it.
    virtual std::vector<std::optional<std::string>> Balloons() = 0;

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
    // Opens one ordinary window on a virtual desktop other than the one
    // shown and waits until it is there; 0 where the edition has no other
    // desktop, with the reason in Failure(). Under X11 a client the window
    // manager puts on its second desktop; under Wine, which has no virtual
    // desktops, a window of another process that the stand-in virtual
    // desktop manager (tests/standins) reports elsewhere, where it is loaded.
    virtual WindowId OpenOnAnotherDesktop() = 0;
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
    // The same with the pointer moved to (x, y) while the menu is open, as
    // a person moves the hand before pressing the key (Choose leaves it where
    // opening the menu left it: on the icon under X11, at rest under Wine).
    virtual bool ChooseWithPointerAt(Menu menu, const std::string& key, int x, int y) = 0;
    // Proof that every command chosen or sent before has returned.
    virtual bool Sync() = 0;
    // The program's shown window with this title once it is there, or 0.
    virtual WindowId WaitForDialog(const std::string& title) = 0;
    virtual bool DialogShown(const std::string& title) = 0;
    // How many shown windows of the program have this title.
    virtual int ShownCount(const std::string& title) = 0;
    // Opens a dialog from a menu item and waits until it is shown (and,
    // where the edition can tell, takes the keys); nullptr when it did not
    // come, with the reason in Failure().
    virtual std::unique_ptr<DialogHandle> OpenDialog(Menu menu, const std::string& key, const std::string& title) = 0;
    // Enter or Escape in a dialog of the program (its focused control), once
    // the dialog takes the keys.
    virtual bool PressInDialog(WindowId dialog, bool enter) = 0;
    // Esc to a window of the program that is in front (a dialog brought
    // back, the about window), once it can take the key.
    virtual bool EscapeTo(WindowId window) = 0;
    // Waits until no window of the program has this title.
    virtual bool WaitDialogGone(const std::string& title) = 0;
    // The text of a message box of the program, where the edition can read it.
    virtual std::optional<std::string> MessageText(WindowId box) = 0;
    // Whether a window takes input (a window under a modal dialog does not),
    // where the edition can read it.
    virtual std::optional<bool> TakesInput(WindowId w) = 0;
    // The top-level window the keys reach now, 0 when none.
    virtual WindowId KeysGoTo() = 0;
    // The top window a command would act on, the program's own shown
    // windows included; 0 when none.
    virtual WindowId TopWindow() = 0;
    // Whether one window lies above another in the stack.
    virtual bool Above(WindowId upper, WindowId lower) = 0;

    // --- the pointer ------------------------------------------------------------
    // Moves the pointer and waits until the desktop reports it there.
    virtual bool PointerTo(int x, int y) = 0;
    virtual void PointerAt(int& x, int& y) = 0;
    // Moves it where it rests between actions: outside every watched corner.
    virtual bool PointerToRest() = 0;
    // A click of the left button at a point, as the mouse makes it.
    virtual bool ClickAt(int x, int y) = 0;
    virtual Box Screen() = 0;
    // The hot corner's watcher samples the pointer every 500 ms and nothing
    // shows that it has: where a case checks that a pointer at rest does
    // nothing, the pointer stays still for two samples (1.2 s).
    virtual void HoldForTwoSamples() = 0;
    // Proof that what the program asked of the desktop before now has been
    // carried out: under Wine the driver's own windows have handled what
    // reached them, under X11 the window manager has answered a question
    // asked after it.
    virtual bool Settle() = 0;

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

    // Whether the keys go back to the window that had them once a menu of
    // the icon has closed with nothing chosen. Under Wine they do not: the
    // program's hidden main window is put in front before its menu opens
    // (as a tray menu needs on Windows) and keeps them. Under X11 the
    // window manager gives the focus back.
    virtual bool MenuGivesTheKeysBack() = 0;

    // A corner the pointer can visit freely. Under X11 the tray host sits
    // in the bottom-right corner and every click on the icon visits it, so
    // watching that corner would minimize a window at each; under Wine the
    // icon is pressed by its message and the pointer never goes there.
    virtual Corner CornerClearOfTheIcon() = 0;

    // Whether the settings writer keeps the blanks after '=' when it
    // replaces a value ("TOP= 1" stays "TOP= 1"): the native one does;
    // Windows' profile functions write the line anew ("TOP=1").
    virtual bool KeepsTheBlankAfterEquals() = 0;

    // What can be read of the program's dialogs. Under Wine the controls
    // are windows of their own: their checked and enabled states, their
    // texts, the focus and a message box's text are read through Win32.
    // Under X11 Qt draws every control inside the dialog's one window, and
    // nothing of them can be read from outside without an accessibility bus;
    // the keyboard driver knows where the focus is by counting Tab stops in
    // the design's order (tests/e2e_x11/keyboard_dialog.h), and the cases
    // check there what the dialog did: the arrangement that runs, the
    // windows that close, the settings file. The same holds for the
    // balloon's text, which Qt draws in a tooltip window, and for whether a
    // window under a modal dialog takes input, which Qt decides itself.
};

// The edition's driver; nullptr when the program under test was not given.
std::unique_ptr<Driver> MakeDriver();

}  // namespace shared_e2e
