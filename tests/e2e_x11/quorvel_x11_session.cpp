// One run of the native quorvel from a fresh folder, and the person's side of
// its tray icon, menus and dialogs.
#include "e2e_x11/quorvel_x11_session.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace x11e2e {

std::string QuorvelSession::exePath;

namespace {

// Qt's double-click interval on X11 without a desktop's settings, and a margin.
constexpr auto kDoubleClickTime = std::chrono::milliseconds(500);

// What the status notifier host asks of the item's menus, kept beside the
// folder, which holds only what quorvel writes there.
std::string MenuLogPath(const std::string& folder) { return folder + ".dbusmenu.log"; }

}  // namespace

QuorvelSession::QuorvelSession() {
    char pattern[] = "/tmp/quorvel-x11-e2e-XXXXXX";
    if (mkdtemp(pattern)) folder_ = pattern;
}

QuorvelSession::~QuorvelSession() {
    // A test that failed half-way may leave a menu or a dialog open; whatever
    // it left, the next test needs this copy gone.
    if (Running()) Signal(SIGKILL);
    std::error_code ignored;
    if (!folder_.empty()) {
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(folder_, ignored);
        fs::remove(LogPath(), ignored);
        fs::remove(MenuLogPath(folder_), ignored);
    }
}

bool QuorvelSession::Start() {
    std::error_code error;
    if (folder_.empty() || !fs::copy_file(exePath, ExeCopy(), fs::copy_options::overwrite_existing, error)) {
        failure_ = "cannot copy " + exePath + " into a fresh folder";
        return false;
    }
    item_.reset();
    if (StatusNotifierHostRunning()) {
        item_ = std::make_unique<StatusNotifierIcon>();
        if (!item_->Watch(MenuLogPath(folder_))) {
            failure_ = item_->Failure();
            return false;
        }
    }
    // Started from elsewhere: the settings file belongs beside the program,
    // not in the working directory. The shell gives its process to quorvel.
    pid_ = Spawn({"sh", "-c", "exec \"$0\" 2>>\"$1\"", ExeCopy(), LogPath()}, "/");
    exitCode_ = -1;
    if (pid_ < 0) {
        failure_ = "cannot start " + ExeCopy();
        return false;
    }
    if (item_ && !item_->Find(pid_, [&] { return !Running(); }) && Running()) {
        failure_ = "quorvel's icon on the status notifier tray: " + item_->Failure();
        return false;
    }
    if (!item_ && !WaitUntil([&] { return TrayIcons(pid_).size() == 1 || !Running(); })) {
        failure_ = "quorvel's icon is not docked in the tray";
        return false;
    }
    if (!Running()) {
        exitCode_ = WaitForExit(pid_);
        failure_ = "quorvel ended at start with code " + std::to_string(exitCode_);
        return false;
    }
    return true;
}

int QuorvelSession::StartSecondCopy() {
    const pid_t second = Spawn({ExeCopy()}, "/");
    if (second < 0) return -1;
    const int code = WaitForExit(second);
    if (code == -1) {
        kill(second, SIGKILL);
        WaitForExit(second);
    }
    return code;
}

bool QuorvelSession::Running() const { return ProcessAlive(pid_); }

Rect QuorvelSession::IconRect() const {
    if (item_) return item_->Icon();
    const std::vector<Window> icons = TrayIcons(pid_);
    return icons.empty() ? Rect{} : AbsoluteRect(icons.front());
}

size_t QuorvelSession::IconCount() const {
    return item_ ? ItemServicesOf(pid_).size() : TrayIcons(pid_).size();
}

bool QuorvelSession::TrayEmpty() {
    if (!TrayIcons().empty()) return false;
    if (!StatusNotifierHostRunning()) return true;
    return RegisteredItems().find("string \"") == std::string::npos && DrawnOnPanel().Width() == 0;
}

Window QuorvelSession::OpenMenu(Button button) {
    Point at;
    Window icon = 0;
    bool clicked = false;
    if (item_) {
        // Clicked all the same when the host holds no menu of the item's:
        // what the host then does is the fault seen.
        bool held = true;
        clicked = item_->Click(static_cast<int>(button), &at, &held);
        if (!held)
            std::fprintf(stderr, "e2e: the panel holds no menu of the item's (%s offers %s)\n",
                         item_->Service().c_str(), MenuPathOf(item_->Service()).c_str());
    } else {
        // A second press on the icon within the double-click time is a
        // double click, which opens nothing (as on Windows): a person's next
        // click on the icon comes later than that.
        static auto lastClick = std::chrono::steady_clock::time_point{};
        // The press means something once the pointer rests on the icon as
        // the server sees it: the icon docked, mapped and laid out by the
        // tray host. It is made once: a press that opens no menu is a fault,
        // reported with what the server saw.
        icon = RestPointerOnIcon(pid_);
        if (!icon) {
            std::fprintf(stderr, "e2e: the pointer does not rest on quorvel's icon\n");
            return 0;
        }
        at = Pointer();
        std::this_thread::sleep_until(lastClick + kDoubleClickTime);
        clicked = Click(static_cast<int>(button));
        // Counted from when xdotool has made the press, not from when it was
        // started: on a busy machine it may take a good part of the interval
        // to get there, and the next press would then come within it.
        lastClick = std::chrono::steady_clock::now();
    }
    if (!clicked) return 0;
    // The largest, should a tooltip of the icon show up beside it.
    Window menu = 0;
    WaitUntil([&] {
        int largest = 0;
        for (Window w : PopupMenus(pid_)) {
            const Rect r = AbsoluteRect(w);
            if (r.Width() * r.Height() > largest) menu = w, largest = r.Width() * r.Height();
        }
        return menu != 0;
    });
    if (!menu)
        std::fprintf(stderr, "e2e: no menu after a click on the icon at %d,%d (pointer %s, window under it %s)\n",
                     at.x, at.y, PointerGrabbed() ? "grabbed by a client" : "free",
                     !icon ? "the panel's" : WindowUnderPointer() == icon ? "the icon" : "another");
    return menu;
}

bool QuorvelSession::PressAccessKey(Window menu, const std::string& key) {
    return PressKey(key) && WaitUntil([&] { return !Mapped(menu); });
}

bool QuorvelSession::Choose(Button button, const std::string& key) {
    const Window menu = OpenMenu(button);
    return menu && PressAccessKey(menu, key);
}

bool QuorvelSession::Dismiss(Window menu) {
    if (PressKey("Escape") && WaitUntil([&] { return !Mapped(menu); })) return true;
    std::fprintf(stderr, "e2e: Esc did not close the menu\n");
    return false;
}

bool QuorvelSession::Sync() {
    const Window menu = OpenMenu(Button::Right);
    return menu && Dismiss(menu);
}

Window QuorvelSession::WaitForWindow(const std::string& title, int timeoutMs) const {
    Window found = 0;
    WaitUntil([&] {
        const std::vector<Window> shown = ShownWindows(title);
        if (!shown.empty()) found = shown.front();
        return found != 0;
    }, timeoutMs);
    return found;
}

bool QuorvelSession::Exit() {
    if (!Choose(Button::Right, "x")) return false;
    exitCode_ = WaitForExit(pid_);
    return exitCode_ != -1;
}

void QuorvelSession::Signal(int signal) {
    kill(pid_, signal);
    exitCode_ = WaitForExit(pid_);
}

std::string QuorvelSession::Log() const {
    std::ifstream in(LogPath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string QuorvelSession::SettingsFile() const {
    std::ifstream in(IniPath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool QuorvelSession::SettingsFileExists() const { return fs::exists(IniPath()); }

void QuorvelSession::WriteSettingsFile(const std::string& text) const {
    std::ofstream(IniPath(), std::ios::binary) << text;
}

}  // namespace x11e2e
