// The native quorvel on a status notifier tray: xfce4-panel's status tray
// (scripts/with-xfce.sh), which shows the icon of a StatusNotifierItem, draws
// it inside the panel's own window and, on a right click, opens a menu the
// item exports where it would otherwise open its own plugin menu. A person
// clicks the icon there: the left button opens the short menu, the right one
// the full menu, both at the pointer, both the program's own.
//   e2e_sni_tests --quorvel=PATH [gtest flags]
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_x11/x11_driver.h"

namespace x11e2e {
namespace {

namespace fs = std::filesystem;

std::string quorvelPath;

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

// The items the watcher holds, as "service/path" (xfce4-panel's own watcher).
std::string RegisteredItems() {
    return Output(
        "dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher "
        "org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher "
        "string:RegisteredStatusNotifierItems 2>/dev/null");
}

// The bus name of the item a process registered, or "". The watcher names
// each item by its bus name and path, or by the unique name of its
// connection, whichever the item gave.
std::string ItemServiceOf(pid_t pid) {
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
        if (number != std::string::npos && std::stol(owner.substr(number + 7)) == pid) return service;
    }
    return {};
}

// The menu path the item offers its hosts now.
std::string MenuPathOf(const std::string& service) {
    const std::string out = Output("dbus-send --session --print-reply --dest=" + service +
                                   " /StatusNotifierItem org.freedesktop.DBus.Properties.Get "
                                   "string:org.kde.StatusNotifierItem string:Menu 2>/dev/null");
    const size_t at = out.find("object path \"");
    if (at == std::string::npos) return {};
    const size_t from = at + 13;
    return out.substr(from, out.find('"', from) - from);
}

// The panel's own window, a managed dock: the host draws the icon into it.
// (xfwm4 keeps no stacking list while no window is framed.)
Window PanelWindow() {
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
            if (Name(windows[i]) == "xfce4-panel") panel = windows[i];
    }
    xcb_disconnect(c);
    return panel;
}

// Where the panel shows something on its plain background: the icon (the
// panel holds nothing else). Read from the screen, as a person sees it.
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

// Pop-up menus on screen of every process but one (the host's own menus).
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

enum class Button { Left = 1, Right = 3 };

class SniTrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quorvel-sni-e2e-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        folder_ = pattern;
        // What the host asks of the item's menus, to know when the host holds
        // the menu a right click opens.
        monitor_ = Spawn({"sh", "-c",
                          "exec dbus-monitor --session \"interface='com.canonical.dbusmenu'\" >" + Log() + " 2>&1"});
        ASSERT_GT(monitor_, 0);
        ASSERT_TRUE(WaitUntil([&] { return Logged("NameLost"); })) << "dbus-monitor did not start";

        fs::copy_file(quorvelPath, folder_ + "/quorvel");
        pid_ = Spawn({folder_ + "/quorvel"}, "/");
        ASSERT_GT(pid_, 0);
        ASSERT_TRUE(WaitUntil([&] { return !(service_ = ItemServiceOf(pid_)).empty(); }))
            << "quorvel's item is not registered with the panel's watcher";
        // Away from the icon, which the panel highlights under the pointer.
        const Rect screen = ScreenRect();
        ASSERT_TRUE(MoveCursor(screen.Width() / 2, screen.Height() / 2));
        ASSERT_TRUE(WaitUntil([&] {
            icon_ = DrawnOnPanel();
            return icon_.Width() >= 16 && icon_.Height() >= 16;
        })) << "the panel does not show the icon (drawn: " << RectText(DrawnOnPanel()) << ")";
        panel_ = AbsoluteRect(PanelWindow());
    }

    void TearDown() override {
        if (pid_ > 0 && ProcessAlive(pid_)) {
            kill(pid_, SIGKILL);
            WaitForExit(pid_);
        }
        if (monitor_ > 0) {
            kill(monitor_, SIGTERM);
            WaitForExit(monitor_);
        }
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    std::string Log() const { return folder_ + "/dbusmenu.log"; }
    bool Logged(const std::string& text) const {
        std::ifstream in(Log());
        std::stringstream all;
        all << in.rdbuf();
        return all.str().find(text) != std::string::npos;
    }
    // The host has read the layout of the menu the item offers now (its items
    // come last): a right click opens that menu.
    bool HostHoldsTheMenu() const {
        const std::string path = MenuPathOf(service_);
        return !path.empty() &&
               Logged("path=" + path + "; interface=com.canonical.dbusmenu; member=GetGroupProperties");
    }

    // One click on the icon; the menu of quorvel's that it opened, or 0. No
    // second click: a press the program lost is a failure.
    Window Click(Button button) {
        // A person's clicks on the icon are further apart than a double
        // click; quicker ones would be a double click to the host.
        std::this_thread::sleep_until(lastClick_ + std::chrono::milliseconds(500));
        // Clicked all the same: what the panel then does is the fault seen.
        if (button == Button::Right && !WaitUntil([&] { return HostHoldsTheMenu(); }))
            ADD_FAILURE() << "the panel holds no menu of the item's (" << service_ << " offers "
                          << MenuPathOf(service_) << ")";
        popupsBefore_ = OtherPopups(pid_);
        clicked_ = {(icon_.left + icon_.right) / 2, (icon_.top + icon_.bottom) / 2};
        lastClick_ = std::chrono::steady_clock::now();
        if (!ClickAt(clicked_.x, clicked_.y, static_cast<int>(button))) return 0;
        Window menu = 0;
        WaitUntil([&] {
            const std::vector<Window> menus = PopupMenus(pid_);
            for (Window w : menus)
                if (!menu || AbsoluteRect(w).Height() > AbsoluteRect(menu).Height()) menu = w;
            return menu != 0;
        });
        return menu;
    }

    std::string folder_;
    pid_t pid_ = -1;
    pid_t monitor_ = -1;
    std::string service_;
    Rect icon_;
    Rect panel_;
    Point clicked_;
    std::vector<Window> popupsBefore_;
    std::chrono::steady_clock::time_point lastClick_{};
};

// Each click opens its menu again, the right one as often as the left one,
// and a click outside a menu closes it, as the menu holds the pointer.
TEST_F(SniTrayTest, LeftAndRightClicksOpenTheShortAndTheFullMenuAtThePointer) {
    struct Step {
        Button button;
        bool closeByClickOutside;
    };
    const Step steps[] = {
        {Button::Left, false}, {Button::Right, true}, {Button::Right, false}, {Button::Left, true}};
    int shortHeight = 0, fullHeight = 0;
    for (const Step& step : steps) {
        const char* which = step.button == Button::Left ? "left" : "right";
        SCOPED_TRACE(std::string(which) + " click");
        const Window menu = Click(step.button);
        EXPECT_EQ(OtherPopups(pid_), popupsBefore_) << "the panel opened a menu of its own";
        ASSERT_NE(menu, 0u) << "no menu after a " << which << " click on the icon at " << RectText(icon_);
        const Rect r = AbsoluteRect(menu);
        // At the pointer: across from it, and above it as far as the panel
        // under it reaches at most (the menu keeps off the panel).
        const int above = r.top > clicked_.y ? r.top - clicked_.y : clicked_.y > r.bottom ? clicked_.y - r.bottom : 0;
        EXPECT_TRUE(r.left - 2 <= clicked_.x && clicked_.x <= r.right + 2 && above <= panel_.Height())
            << "menu at " << RectText(r) << ", pointer at " << clicked_.x << "," << clicked_.y << ", panel at "
            << RectText(panel_);
        int& height = step.button == Button::Left ? shortHeight : fullHeight;
        if (height) {
            EXPECT_EQ(r.Height(), height) << "the same menu each time";
        }
        height = r.Height();

        if (step.closeByClickOutside) {
            const Rect screen = ScreenRect();
            ASSERT_TRUE(ClickAt(screen.Width() - 100, 100, 1));
        } else {
            ASSERT_TRUE(PressKey("Escape"));
        }
        ASSERT_TRUE(WaitUntil([&] { return !Mapped(menu); })) << "the menu stays open";
        ASSERT_TRUE(MoveCursor(ScreenRect().Width() / 2, ScreenRect().Height() / 2));
    }
    // The short menu has three items, the full one thirteen.
    EXPECT_GT(fullHeight, 3 * shortHeight);
}

// The full menu's exit item works as chosen from it: the program saves its
// settings, ends, and its item leaves the tray.
TEST_F(SniTrayTest, TheFullMenusExitItemEndsTheProgramAndTheItemLeavesTheTray) {
    const Window menu = Click(Button::Right);
    ASSERT_NE(menu, 0u) << "no menu after a right click on the icon";
    ASSERT_TRUE(PressKey("x"));
    EXPECT_EQ(WaitForExit(pid_), 0);
    EXPECT_TRUE(fs::exists(folder_ + "/Quorvel.ini"));
    EXPECT_TRUE(WaitUntil([&] { return RegisteredItems().find(service_) == std::string::npos; }))
        << "the item stays registered";
    EXPECT_TRUE(WaitUntil([] { return DrawnOnPanel().Width() == 0; })) << "the panel still shows the icon";
}

}  // namespace
}  // namespace x11e2e

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg.rfind("--quorvel=", 0) != 0) {
            std::fprintf(stderr, "e2e_sni_tests: unknown argument %s\n", argv[i]);
            return 2;
        }
        x11e2e::quorvelPath = std::filesystem::absolute(arg.substr(10)).string();
    }
    if (x11e2e::quorvelPath.empty() || !x11e2e::Connect()) return 2;
    return RUN_ALL_TESTS();
}
