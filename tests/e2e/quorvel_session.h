// One run of the real Quorvel.exe, started from a fresh folder of its own (so
// its Quorvel.ini starts out absent), and what a person does with it: press a
// mouse button on the tray icon, pick a menu item by its access key, work a
// dialog with the keyboard, exit.
#pragma once

#include <string>
#include <vector>

#include "e2e/desktop_driver.h"

namespace e2e {

// The tray icon's callback message and ID, as Quorvel registers them.
constexpr UINT kTrayNotify = WM_USER + 1;
constexpr WPARAM kTrayIconId = 100;

enum class Button { Left, Right };

class Dialog;

class QuorvelSession {
public:
    // The Quorvel.exe under test, set once from the command line.
    static std::wstring exePath;

    QuorvelSession();  // makes the fresh folder
    ~QuorvelSession();  // ends the program if it still runs; the folder goes when the driver ends
    QuorvelSession(const QuorvelSession&) = delete;
    QuorvelSession& operator=(const QuorvelSession&) = delete;

    const std::wstring& Folder() const { return folder_; }
    std::wstring IniPath() const { return folder_ + L"\\Quorvel.ini"; }
    std::wstring ExeCopy() const { return folder_ + L"\\Quorvel.exe"; }

    // Copies Quorvel.exe into the folder, starts it and waits until its main
    // form answers messages. False (with the reason in Failure()) otherwise.
    bool Start();
    // Starts another copy from the same folder and waits for it to end;
    // its exit code, or -1 when it did not end in time.
    long StartSecondCopy();

    bool Running() const;
    DWORD Pid() const { return pi_.dwProcessId; }
    DWORD UiThread() const { return uiThread_; }
    HWND MainForm() const { return mainForm_; }
    HANDLE Process() const { return pi_.hProcess; }
    const std::string& Failure() const { return failure_; }

    // The main form's candidates: hidden top-level windows of the process
    // captioned "Quorvel", other than the application window.
    std::vector<HWND> MainFormCandidates() const;

    // Delivers the tray icon's callback for a button press and waits for the
    // pop-up menu; returns it, or nullptr.
    HWND OpenMenu(Button button);
    // Presses an item's access key in the open menu and waits for the menu to
    // close (the item's command has then been started).
    bool PressAccessKey(HWND menu, wchar_t key);
    // Both of the above.
    bool Choose(Button button, wchar_t key);
    // Closes the open menu with Esc.
    bool Dismiss(HWND menu);

    // Proof that every command chosen before has returned: the tray callback is
    // only handled from the message loop, so once a menu opens and closes again
    // nothing earlier is still running.
    bool Sync();

    // A shown top-level window of Quorvel's process with this caption.
    HWND WaitForWindow(const std::wstring& caption, DWORD timeoutMs = kWaitMs) const;
    std::vector<HWND> ShownWindows(const std::wstring& caption) const;

    // Chooses the exit item and waits for the process to end.
    bool Exit();
    // The process's exit code once it has ended, or -1.
    long ExitCode() const;
    // Ends the process the hard way (a test that left it in a bad state).
    void Kill();

    // The settings file's bytes; empty when it does not exist.
    std::string SettingsFile() const;
    bool SettingsFileExists() const;
    void WriteSettingsFile(const std::string& text) const;

private:
    bool WaitForMainForm();

    std::wstring folder_;
    PROCESS_INFORMATION pi_{};
    DWORD uiThread_ = 0;
    HWND mainForm_ = nullptr;
    std::string failure_;
};

// A dialog of Quorvel's, worked with the keyboard the way a person would:
// Tab to a control, arrows inside a radio group, typing, Enter, Esc.
class Dialog {
public:
    Dialog(const QuorvelSession& quorvel, HWND window) : quorvel_(quorvel), window_(window) {}

    HWND Window() const { return window_; }
    bool Shown() const { return IsWindow(window_) && IsWindowVisible(window_); }
    bool WaitClosed(DWORD timeoutMs = kWaitMs) const;

    // A control by its caption (radio buttons, check boxes, buttons, labels).
    HWND Control(const std::wstring& caption) const;
    // The dialog's edit boxes, top to bottom, then left to right.
    std::vector<HWND> Edits() const;
    HWND Focused() const;

    // Moves the focus with Tab, and with the arrow keys inside a radio
    // group, until the control has it; false when it cannot be reached.
    bool Focus(HWND control);
    // Focuses a radio button by the keyboard, which also selects it.
    bool Select(const std::wstring& caption);
    // Focuses a check box and presses Space until it shows the wanted state.
    bool SetCheck(const std::wstring& caption, bool checked);
    // Focuses an edit, clears it and types the text.
    bool Enter(HWND edit, const std::wstring& text);

    // A key to the focused control (Enter, Esc, ...).
    void Press(UINT vk) const;

    bool Checked(HWND button) const;
    bool Checked(const std::wstring& caption) const { return Checked(Control(caption)); }
    std::wstring Text(HWND control) const { return WindowText(control); }

private:
    bool PressAndWaitForFocusChange(UINT vk);

    const QuorvelSession& quorvel_;
    HWND window_;
};

// The text of a message box of Quorvel's (its static text).
std::wstring MessageBoxText(HWND box);

}  // namespace e2e
