// The status notifier tray, read through the session bus (dbus-send and
// dbus-monitor, as a person's tools would) and the screen.
#include "e2e_x11/sni_tray.h"

#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

namespace x11e2e {

namespace {

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// Without a session bus, dbus-send would start one of its own on the display.
bool HasSessionBus() {
    const char* address = getenv("DBUS_SESSION_BUS_ADDRESS");
    return address && *address;
}

std::string WatcherProperty(const std::string& name) {
    if (!HasSessionBus()) return {};
    return Output(
        "dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher "
        "org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher string:" +
        name + " 2>/dev/null");
}

// A person's clicks on the icon are further apart than a double click;
// quicker ones would be a double click to the host.
// The host sees one icon after another at the same place, whichever run of
// the program it belongs to: the spacing holds across them.
constexpr auto kDoubleClickTime = std::chrono::milliseconds(500);
std::chrono::steady_clock::time_point lastClick{};

// The status notifier panels the cases run on, by their window's name.
struct TrayPanel {
    const char* name;
    // Reads the item's menu path once, when it first meets the item, and
    // keeps calling that menu (lxqt-panel); the others read it anew on the
    // item's signals (xfce4-panel).
    bool readsMenuPathOnce;
};
const TrayPanel kPanels[] = {{"xfce4-panel", false}, {"LXQt Panel", true}};

// (xfwm4 keeps no stacking list while no window is framed: the client list.)
Window FindPanel(const TrayPanel** found) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    Window panel = 0;
    if (!xcb_connection_has_error(c)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const char name[] = "_NET_CLIENT_LIST";
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr), &std::free);
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> list(
            atom ? xcb_get_property_reply(
                       c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 4096), nullptr)
                 : nullptr,
            &std::free);
        const auto* windows = list ? static_cast<const Window*>(xcb_get_property_value(list.get())) : nullptr;
        const int count = list ? xcb_get_property_value_length(list.get()) / 4 : 0;
        for (int i = 0; i < count && !panel; i++)
            for (const TrayPanel& p : kPanels)
                if (Name(windows[i]) == p.name) {
                    panel = windows[i];
                    if (found) *found = &p;
                }
    }
    xcb_disconnect(c);
    return panel;
}

}  // namespace

bool StatusNotifierHostRunning() {
    return WatcherProperty("IsStatusNotifierHostRegistered").find("boolean true") != std::string::npos;
}

std::string RegisteredItems() { return WatcherProperty("RegisteredStatusNotifierItems"); }

// The watcher names each item by its bus name and path, or by the unique name
// of its connection, whichever the item gave: the item is known by the pid of
// that name's owner.
std::vector<std::string> ItemServicesOf(pid_t pid) {
    std::vector<std::string> out;
    std::istringstream items(RegisteredItems());
    std::string line;
    while (std::getline(items, line)) {
        const size_t open = line.find("string \"");
        if (open == std::string::npos) continue;
        const std::string entry = line.substr(open + 8, line.rfind('"') - open - 8);
        const std::string service = entry.substr(0, entry.find('/'));
        const std::string owner = Output(
            "dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
            "org.freedesktop.DBus.GetConnectionUnixProcessID string:" + service + " 2>/dev/null");
        const size_t number = owner.find("uint32 ");
        if (number != std::string::npos && std::stol(owner.substr(number + 7)) == pid) out.push_back(service);
    }
    return out;
}

std::string MenuPathOf(const std::string& service) {
    const std::string out = Output("dbus-send --session --print-reply --dest=" + service +
                                   " /StatusNotifierItem org.freedesktop.DBus.Properties.Get "
                                   "string:org.kde.StatusNotifierItem string:Menu 2>/dev/null");
    const size_t at = out.find("object path \"");
    if (at == std::string::npos) return {};
    const size_t from = at + 13;
    return out.substr(from, out.find('"', from) - from);
}

Window PanelWindow() { return FindPanel(nullptr); }

Rect DrawnOnPanel() {
    const Window panel = PanelWindow();
    if (!panel) return {};
    const Rect r = AbsoluteRect(panel);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    Rect found{};
    if (!xcb_connection_has_error(c)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
            xcb_get_image_reply(c,
                                xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<int16_t>(r.left),
                                              static_cast<int16_t>(r.top), static_cast<uint16_t>(r.Width()),
                                              static_cast<uint16_t>(r.Height()), ~0u),
                                nullptr),
            &std::free);
        if (image && image->depth == 24 && xcb_get_image_data_length(image.get()) >= r.Width() * r.Height() * 4) {
            const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image.get()));
            auto at = [&](int x, int y) { return pixels[y * r.Width() + x] & 0xffffff; };
            const uint32_t background = at(r.Width() - 1, r.Height() / 2);
            int left = r.Width(), top = r.Height(), right = -1, bottom = -1;
            for (int y = 0; y < r.Height(); y++)
                for (int x = 0; x < r.Width(); x++)
                    if (at(x, y) != background) {
                        left = std::min(left, x), right = std::max(right, x);
                        top = std::min(top, y), bottom = std::max(bottom, y);
                    }
            if (right >= 0) found = {r.left + left, r.top + top, r.left + right + 1, r.top + bottom + 1};
        }
    }
    xcb_disconnect(c);
    return found;
}

std::vector<Window> OtherPopups(pid_t except) {
    std::vector<Window> out;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (!xcb_connection_has_error(c)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
        std::vector<pid_t> seen;
        const int count = tree ? xcb_query_tree_children_length(tree.get()) : 0;
        for (int i = 0; i < count; i++) {
            const pid_t pid = PidOf(xcb_query_tree_children(tree.get())[i]);
            if (pid == 0 || pid == except || std::find(seen.begin(), seen.end(), pid) != seen.end()) continue;
            seen.push_back(pid);
            for (Window w : PopupMenus(pid)) out.push_back(w);
        }
    }
    xcb_disconnect(c);
    return out;
}

StatusNotifierIcon::~StatusNotifierIcon() {
    if (monitor_ > 0) {
        kill(monitor_, SIGTERM);
        WaitForExit(monitor_);
    }
}

bool StatusNotifierIcon::Watch(const std::string& logPath) {
    log_ = logPath;
    monitor_ = Spawn({"sh", "-c",
                      "exec dbus-monitor --session \"interface='com.canonical.dbusmenu'\" >\"$0\" 2>&1", log_});
    // dbus-monitor's own name leaves it once it listens.
    if (monitor_ <= 0 || !WaitUntil([&] { return Logged("NameLost"); })) {
        failure_ = "dbus-monitor did not start";
        return false;
    }
    return true;
}

bool StatusNotifierIcon::Find(pid_t pid, const std::function<bool()>& gone) {
    if (!WaitUntil([&] {
            const std::vector<std::string> services = ItemServicesOf(pid);
            if (!services.empty()) service_ = services.front();
            return !service_.empty() || gone();
        }) ||
        service_.empty()) {
        failure_ = "the item is not registered with the panel's watcher";
        return false;
    }
    const Rect screen = ScreenRect();
    if (!MoveCursor(screen.Width() / 2, screen.Height() / 2)) {
        failure_ = "cannot move the pointer off the panel";
        return false;
    }
    if (!WaitUntil([&] {
            icon_ = DrawnOnPanel();
            return icon_.Width() >= 16 && icon_.Height() >= 16;
        })) {
        failure_ = "the panel does not show the icon (drawn: " + RectText(DrawnOnPanel()) + ")";
        return false;
    }
    panel_ = AbsoluteRect(PanelWindow());
    return true;
}

bool StatusNotifierIcon::Logged(const std::string& text) const {
    std::ifstream in(log_);
    std::stringstream all;
    all << in.rdbuf();
    return all.str().find(text) != std::string::npos;
}

// The layout's items come last: GetGroupProperties on the path offered now.
// A panel that reads the path once holds its menu once it has read its
// layout (GetLayout, which brings the items too), on whichever path.
bool StatusNotifierIcon::HostHoldsTheMenu() const {
    const TrayPanel* panel = nullptr;
    FindPanel(&panel);
    if (panel && panel->readsMenuPathOnce) return Logged("interface=com.canonical.dbusmenu; member=GetLayout");
    const std::string path = MenuPathOf(service_);
    return !path.empty() && Logged("path=" + path + "; interface=com.canonical.dbusmenu; member=GetGroupProperties");
}

bool StatusNotifierIcon::Click(int button, Point* clicked, bool* menuHeld) {
    std::this_thread::sleep_until(lastClick + kDoubleClickTime);
    const bool held = button != 3 || WaitUntil([&] { return HostHoldsTheMenu(); });
    if (menuHeld) *menuHeld = held;
    const Point at{(icon_.left + icon_.right) / 2, (icon_.top + icon_.bottom) / 2};
    if (clicked) *clicked = at;
    const bool done = ClickAt(at.x, at.y, button);
    // Counted from when the press was made, which on a busy machine may take
    // a good part of the interval.
    lastClick = std::chrono::steady_clock::now();
    return done;
}

}  // namespace x11e2e
