// A status notifier tray (xfce4-panel's, scripts/with-xfce.sh, or
// lxqt-panel's, scripts/with-desktop.sh lxqt) as a person
// meets it: the host draws a StatusNotifierItem's icon inside the panel's own
// window, so there is no window of the program's to find or click. The item
// is found through the host's watcher on the session bus, the icon by what
// the panel shows on screen, and a right click waits until the panel holds
// the menu the item offers (tests/e2e_sni/README.md).
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "e2e_x11/x11_driver.h"

namespace x11e2e {

// Whether the session bus has a watcher with a status notifier host: the
// program's icon is then an item drawn by that host, not an XEmbed window.
bool StatusNotifierHostRunning();

// The items the watcher holds, as "service/path", one a line of dbus-send's
// reply ("" when there is no watcher).
std::string RegisteredItems();

// The bus names of the items a process registered.
std::vector<std::string> ItemServicesOf(pid_t pid);

// The menu path the item offers its hosts now.
std::string MenuPathOf(const std::string& service);

// The panel's own window, a managed dock: the host draws the icons into it.
Window PanelWindow();

// Where the panel shows something on its plain background: the icons (the
// panel holds nothing else). Read from the screen, as a person sees it; empty
// when the panel shows nothing.
Rect DrawnOnPanel();

// Pop-up menus on screen of every process but one (the host's own menus).
std::vector<Window> OtherPopups(pid_t except);

// One program's icon on the status notifier tray, and the person's clicks on
// it. Watch() before the program starts: the host asks for the item's menu
// once it registers, and the monitor must see that.
class StatusNotifierIcon {
public:
    StatusNotifierIcon() = default;
    ~StatusNotifierIcon();
    StatusNotifierIcon(const StatusNotifierIcon&) = delete;
    StatusNotifierIcon& operator=(const StatusNotifierIcon&) = delete;

    // Starts watching what the host asks of items' menus, logged to a file;
    // false when the monitor did not start.
    bool Watch(const std::string& logPath);
    // Waits until the process's item is registered with the watcher (or
    // `gone` says the process has ended) and the panel shows its icon; the
    // pointer is moved off the panel first, which highlights the icon under
    // it. False, with the reason in Failure(), when either does not come.
    bool Find(pid_t pid, const std::function<bool()>& gone = [] { return false; });

    const std::string& Service() const { return service_; }
    Rect Icon() const { return icon_; }
    Rect Panel() const { return panel_; }
    const std::string& Failure() const { return failure_; }

    // The host has read the layout of the menu the item offers now: a right
    // click opens that menu.
    bool HostHoldsTheMenu() const;

    // One click in the middle of the icon, spaced from the last one as a
    // person's clicks are, and for the right button once the host holds the
    // menu. Made once, whatever: what the host then does is the fault seen.
    // The point clicked; menuHeld tells whether the host held the menu.
    bool Click(int button, Point* clicked = nullptr, bool* menuHeld = nullptr);

private:
    bool Logged(const std::string& text) const;

    std::string log_;
    pid_t monitor_ = -1;
    std::string service_;
    Rect icon_;
    Rect panel_;
    std::string failure_;
};

}  // namespace x11e2e
