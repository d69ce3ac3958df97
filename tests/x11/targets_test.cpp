// Which windows the services show as targets: visibility, the styles the
// window collection reads, and the walk's order and snapshot.
#include <xcb/xcb.h>

#include <algorithm>

#include "x11_fixture.h"

using namespace x11test;
using namespace qv;

namespace {

struct Case {
    const char* what;
    std::vector<std::string> options;
    bool visible;
    bool tool;           // WS_EX_TOOLWINDOW
    bool fixedSize;      // WS_EX_CONTROLPARENT
    bool minimized;      // WS_MINIMIZE
    bool maximized;      // WS_MAXIMIZE
};

const Case kCases[] = {
    {"normal", {}, true, false, false, false, false},
    {"no type at all", {"--type", "none"}, true, false, false, false, false},
    {"dialog", {"--type", "dialog"}, true, false, false, false, false},
    {"utility", {"--type", "utility"}, true, true, false, false, false},
    {"toolbar", {"--type", "toolbar"}, true, true, false, false, false},
    {"splash", {"--type", "splash"}, true, true, false, false, false},
    {"menu", {"--type", "menu"}, true, true, false, false, false},
    {"notification", {"--type", "notification"}, true, true, false, false, false},
    {"dock", {"--type", "dock", "--geometry", "40x40+600+0"}, true, true, false, false, false},
    {"skip taskbar", {"--state", "skip-taskbar"}, true, true, false, false, false},
    // Owned (transient for another window), off the taskbar as Windows keeps
    // an owned window: no tool window. Transient for the root is owned by no one.
    {"owned dialog off the taskbar", {"--type", "dialog", "--state", "skip-taskbar", "--owner", "hidden"},
     true, false, false, false, false},
    {"off the taskbar, transient for the root", {"--state", "skip-taskbar", "--owner", "root"},
     true, true, false, false, false},
    {"other desktop", {"--desktop", "1"}, false, false, false, false, false},
    {"on all desktops", {"--state", "sticky"}, true, false, false, false, false},
    {"minimized", {"--state", "minimized"}, true, false, false, true, false},
    {"maximized", {"--state", "maximized"}, true, false, false, false, true},
    {"fixed size", {"--fixed-size"}, true, false, true, false, false},
    {"only a minimum size", {"--min", "100x80"}, true, false, false, false, false},
};

}  // namespace

TEST(Targets, EachKindOfWindowHasTheStylesTheCollectionReads) {
    DesktopServices& d = Desktop();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> options{"--title", c.what};
        options.insert(options.end(), c.options.begin(), c.options.end());
        TestWindow t(options);
        const HWND w = t.Window();
        const LONG style = d.GetWindowLongA(w, GWL_STYLE);
        const LONG ex = d.GetWindowLongA(w, GWL_EXSTYLE);
        EXPECT_EQ(d.IsWindowVisible(w) != FALSE, c.visible);
        EXPECT_EQ((ex & WS_EX_TOOLWINDOW) != 0, c.tool);
        // Never 0: the collection takes a zero extended style for a tool window.
        EXPECT_NE(ex, 0);
        EXPECT_EQ((ex & WS_EX_CONTROLPARENT) != 0, c.fixedSize);
        EXPECT_EQ((style & WS_MINIMIZE) != 0, c.minimized);
        EXPECT_EQ((style & WS_MAXIMIZE) != 0, c.maximized);
        EXPECT_EQ((style & WS_VISIBLE) != 0, c.visible);
        // A window on another desktop is still in the order: the walk passes it.
        const std::vector<HWND> order = Walk();
        EXPECT_NE(std::find(order.begin(), order.end(), w), order.end());
    }
}

TEST(Targets, WalkGoesBottomToTopAndActivationRaises) {
    TestWindow a({"--title", "a"});
    TestWindow b({"--title", "b"});
    TestWindow c({"--title", "c"});
    auto ours = [&] {
        std::vector<HWND> list;
        for (HWND w : Walk())
            if (w == a.Window() || w == b.Window() || w == c.Window()) list.push_back(w);
        return list;
    };
    EXPECT_EQ(ours(), (std::vector<HWND>{a.Window(), b.Window(), c.Window()}));
    ASSERT_TRUE(Desktop().SetForegroundWindow(a.Window()));
    EXPECT_TRUE(Eventually([&] { return ours() == std::vector<HWND>{b.Window(), c.Window(), a.Window()}; }));
}

TEST(Targets, AWalkKeepsTheOrderItStartedWithWhenAWindowVanishes) {
    DesktopServices& d = Desktop();
    TestWindow a({"--title", "a"});
    TestWindow b({"--title", "b"});
    TestWindow c({"--title", "c"});
    HWND w = d.GetWindow(nullptr, GW_HWNDLAST);
    while (w && w != a.Window()) w = d.GetWindow(w, GW_HWNDPREV);
    ASSERT_EQ(w, a.Window());
    b.Kill();
    // Gone for good, not merely unmapped: the server has destroyed it.
    ASSERT_TRUE(Eventually([&] { RECT r; return !d.GetWindowRect(b.Window(), &r); }));
    w = d.GetWindow(w, GW_HWNDPREV);
    EXPECT_EQ(w, b.Window());
    // Every question about the vanished window fails quietly.
    RECT r{1, 2, 3, 4};
    EXPECT_FALSE(d.IsWindowVisible(w));
    EXPECT_EQ(d.GetWindowLongA(w, GWL_STYLE), 0);
    EXPECT_EQ(d.GetWindowLongA(w, GWL_EXSTYLE), 0);
    EXPECT_FALSE(d.GetWindowRect(w, &r));
    EXPECT_FALSE(d.MoveWindow(w, 10, 10, 200, 200, TRUE));
    EXPECT_EQ(d.SendMessageA(w, WM_SYSCOMMAND, SC_MINIMIZE, 0), 0);
    EXPECT_EQ(d.SendMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    EXPECT_FALSE(d.SetForegroundWindow(w));
    EXPECT_EQ(d.GetWindow(w, GW_HWNDPREV), c.Window());
    // A new walk no longer has it, once the window manager has let it go.
    EXPECT_TRUE(Eventually([&] {
        const std::vector<HWND> order = Walk();
        return std::find(order.begin(), order.end(), b.Window()) == order.end();
    }));
}

TEST(Targets, AWithdrawnWindowIsNeitherVisibleNorWalked) {
    DesktopServices& d = Desktop();
    TestWindow t({"--title", "to hide"});
    EXPECT_TRUE(d.ShowWindow(t.Window(), SW_HIDE));
    EXPECT_TRUE(Eventually([&] { return !d.IsWindowVisible(t.Window()); }));
    EXPECT_TRUE(Eventually([&] {
        const std::vector<HWND> order = Walk();
        return std::find(order.begin(), order.end(), t.Window()) == order.end();
    }));
    EXPECT_FALSE(d.ShowWindow(t.Window(), SW_SHOW));
    EXPECT_TRUE(Eventually([&] { return d.IsWindowVisible(t.Window()) != FALSE; }));
}
