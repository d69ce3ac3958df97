// One run of the native quorvel, started from a fresh folder of its own (so
// its Quorvel.ini starts out absent), and what a person does with it: click
// its docked tray icon with the left or the right button, pick a menu item by
// its access key, work a dialog with the keyboard, exit.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "e2e_x11/sni_tray.h"
#include "e2e_x11/x11_driver.h"

namespace x11e2e {

enum class Button { Left = 1, Right = 3 };

class QuorvelSession {
public:
    // The quorvel under test, set once from the command line.
    static std::string exePath;

    QuorvelSession();   // makes the fresh folder
    ~QuorvelSession();  // ends the program if it still runs, removes the folder
    QuorvelSession(const QuorvelSession&) = delete;
    QuorvelSession& operator=(const QuorvelSession&) = delete;

    const std::string& Folder() const { return folder_; }
    std::string IniPath() const { return folder_ + "/Quorvel.ini"; }
    std::string ExeCopy() const { return folder_ + "/quorvel"; }
    // What the program wrote on stderr (its log), kept beside the folder.
    std::string LogPath() const { return folder_ + ".log"; }
    std::string Log() const;

    // Copies quorvel into the folder, starts it from another working
    // directory and waits until its icon is docked in the tray: an XEmbed
    // window in the tray host, or, where the session bus has a status
    // notifier host, an item that host draws on its panel.
    bool Start();
    // Starts another copy from the same folder and waits for it to end; its
    // exit code, or -1 when it did not end in time.
    int StartSecondCopy();

    bool Running() const;
    pid_t Pid() const { return pid_; }
    const std::string& Failure() const { return failure_; }

    // Its docked icon's rectangle on the screen (empty when not docked).
    Rect IconRect() const;
    // How many icons it has in the tray (XEmbed windows, or registered items).
    size_t IconCount() const;
    // No program's icon is in the tray, of either kind.
    static bool TrayEmpty();
    // Clicks the icon and waits for the pop-up menu; returns it, or 0.
    Window OpenMenu(Button button);
    // Presses an item's access key in the open menu and waits for the menu to
    // close (the item's command has then been started).
    bool PressAccessKey(Window menu, const std::string& key);
    bool Choose(Button button, const std::string& key);
    // Closes the open menu with Esc.
    bool Dismiss(Window menu);
    // Proof that every command chosen before has returned: the icon's clicks
    // are handled only in the event loop, so once a menu opens and closes
    // again nothing earlier is still running.
    bool Sync();

    // A shown window of quorvel's process with this title.
    Window WaitForWindow(const std::string& title, int timeoutMs = kWaitMs) const;
    std::vector<Window> ShownWindows(const std::string& title) const { return ShownWindowsOf(pid_, title); }

    // Chooses the exit item and waits for the process to end.
    bool Exit();
    // The exit code once the process has ended, or -1.
    int ExitCode() const { return exitCode_; }
    // Ends the process with a signal and waits for it (SIGKILL: the hard way).
    void Signal(int signal);

    std::string SettingsFile() const;
    bool SettingsFileExists() const;
    void WriteSettingsFile(const std::string& text) const;

private:
    std::string folder_;
    pid_t pid_ = -1;
    int exitCode_ = -1;
    std::string failure_;
    // Its icon on a status notifier tray; null on an XEmbed tray.
    std::unique_ptr<StatusNotifierIcon> item_;
};

}  // namespace x11e2e
