// The work area, the screen metrics, the pointer, and the coordinates that
// all of them share: (0, 0) is the primary monitor's top-left corner.
#include <xcb/xcb.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "x11_fixture.h"

using namespace x11test;
using namespace qv;

namespace {

RECT WorkArea() {
    RECT r{0, 0, 0, 0};
    EXPECT_TRUE(Desktop().SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0));
    return r;
}

struct Panel {
    const char* what;
    const char* strut;  // left, right, top, bottom [, the 8 start/end values]
    RECT expected;
};

// Two monitors side by side, the right one primary and 100 pixels lower
// than the root's top, for as long as the object lives (Xvfb's own screen
// monitor stays, not primary).
class TwoMonitors {
public:
    TwoMonitors() {
        Xrandr({"--setmonitor", "left", "640/169x1024/270+0+0", "none"});
        Xrandr({"--setmonitor", "*right", "640/169x900/240+640+100", "none"});
    }
    ~TwoMonitors() {
        Xrandr({"--delmonitor", "right"});
        Xrandr({"--delmonitor", "left"});
    }

private:
    static void Xrandr(std::vector<std::string> args) {
        args.insert(args.begin(), "xrandr");
        const RunResult r = RunProgram(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
};

// The client's top-left corner and its frame's, in root coordinates,
// measured without the services.
struct Corners {
    int clientX, clientY, frameX, frameY;
};

Corners CornersOf(HWND client) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto w = static_cast<xcb_window_t>(reinterpret_cast<std::uintptr_t>(client));
    Corners k{0, 0, 0, 0};
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
    auto* at = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr);
    if (tree && at) {
        auto* frame = xcb_get_geometry_reply(c, xcb_get_geometry(c, tree->parent), nullptr);
        if (frame) k = Corners{at->dst_x, at->dst_y, frame->x, frame->y};
        std::free(frame);
    }
    std::free(tree);
    std::free(at);
    xcb_disconnect(c);
    return k;
}

// openbox's margins (left, right, top, bottom) for as long as the object
// lives: space the window manager keeps free that no window's strut
// reserves, as icewm keeps its taskbar's and fluxbox its toolbar's. Set in
// the configuration file of the running openbox (scripts/with-openbox.sh
// names it on its command line), which is then told to read it again.
class OpenboxMargins {
public:
    OpenboxMargins(int left, int right, int top, int bottom) {
        const char* pid = std::getenv("QUORVEL_WM_PID");
        std::ifstream cmdline(std::string("/proc/") + (pid ? pid : "0") + "/cmdline");
        std::string argument, previous;
        while (std::getline(cmdline, argument, '\0')) {
            if (previous == "--config-file") path_ = argument;
            previous = argument;
        }
        std::ifstream in(path_);
        original_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        const size_t from = original_.find("<margins>"), to = original_.find("</margins>");
        if (from == std::string::npos || to == std::string::npos) return;
        const std::string margins = "<margins><top>" + std::to_string(top) + "</top><bottom>" +
                                    std::to_string(bottom) + "</bottom><left>" + std::to_string(left) +
                                    "</left><right>" + std::to_string(right) + "</right>";
        Write(original_.substr(0, from) + margins + original_.substr(to));
        set_ = true;
    }
    ~OpenboxMargins() {
        if (!set_) return;
        Write(original_);
        EXPECT_TRUE(Eventually([] { return SameRect(WorkArea(), RECT{0, 0, 1280, 1024}); })) << Show(WorkArea());
    }
    // Whether openbox was found and given them.
    bool Set() const { return set_; }

private:
    void Write(const std::string& text) const {
        std::ofstream(path_) << text;
        const RunResult r = RunProgram({"openbox", "--reconfigure"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
    std::string path_, original_;
    bool set_ = false;
};

// Each panel alone on the desktop gives its expected work area.
void ExpectWorkAreas(const std::vector<Panel>& panels) {
    for (const Panel& p : panels) {
        SCOPED_TRACE(p.what);
        TestWindow panel({"--title", p.what, "--type", "dock", "--geometry", "20x20+600+500", "--strut", p.strut});
        EXPECT_TRUE(SameRect(WorkArea(), p.expected)) << Show(WorkArea());
    }
}

}  // namespace

TEST(WorkArea, TheWholeScreenWithoutPanels) {
    EXPECT_TRUE(SameRect(WorkArea(), RECT{0, 0, 1280, 1024})) << Show(WorkArea());
    EXPECT_EQ(Desktop().GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(Desktop().GetSystemMetrics(SM_CYSCREEN), 1024);
}

TEST(WorkArea, APanelTakesTheSpaceItsStrutReserves) {
    ExpectWorkAreas({
        {"top, whole width", "0,0,30,0,0,0,0,0,0,1279,0,0", {0, 30, 1280, 1024}},
        {"bottom, part of the width", "0,0,0,50,0,0,0,0,0,0,200,700", {0, 0, 1280, 974}},
        {"left, old property only", "60,0,0,0", {60, 0, 1280, 1024}},
        {"right", "0,40,0,0,0,0,0,1023,0,0,0,0", {0, 0, 1240, 1024}},
        // As awesome's bar: the width, and no range along the edge.
        {"top, no range", "0,0,21,0,0,0,0,0,0,0,0,0", {0, 21, 1280, 1024}},
    });
    // A panel that has gone gives its space back, once the window manager
    // has let go of it.
    EXPECT_TRUE(Eventually([] { return SameRect(WorkArea(), RECT{0, 0, 1280, 1024}); })) << Show(WorkArea());
}

// What the window manager keeps free without a strut is left out too, and
// a panel's strut still counts within it.
TEST(WorkArea, SpaceTheWindowManagerKeepsWithoutAStrutIsLeftOut) {
    OpenboxMargins margins(0, 40, 0, 26);
    if (!margins.Set()) GTEST_SKIP() << "openbox's configuration file was not found (QUORVEL_WM_PID)";
    EXPECT_TRUE(Eventually([] { return SameRect(WorkArea(), RECT{0, 0, 1240, 998}); })) << Show(WorkArea());
    ExpectWorkAreas({{"top, whole width", "0,0,30,0,0,0,0,0,0,1279,0,0", {0, 30, 1240, 998}}});
}

TEST(WorkArea, OnlyStrutsThatReachThePrimaryMonitorCount) {
    TwoMonitors monitors;
    EXPECT_EQ(Desktop().GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(Desktop().GetSystemMetrics(SM_CYSCREEN), 900);
    EXPECT_TRUE(SameRect(WorkArea(), RECT{0, 0, 640, 900})) << Show(WorkArea());
    ExpectWorkAreas({
        // Struts count from the root's edges: 130 from its top is 30 into the primary.
        {"top of the primary", "0,0,130,0,0,0,0,0,640,1279,0,0", {0, 30, 640, 900}},
        {"top of the other monitor", "0,0,30,0,0,0,0,0,0,639,0,0", {0, 0, 640, 900}},
        {"left edge of the root", "100,0,0,0,0,1023,0,0,0,0,0,0", {0, 0, 640, 900}},
        {"bottom of the root under the primary", "0,0,0,40,0,0,0,0,0,0,640,1279", {0, 0, 640, 884}},
        {"right edge of the root", "0,50,0,0,0,0,0,1023,0,0,0,0", {0, 0, 590, 900}},
    });
}

TEST(WorkArea, WindowsAndThePointerAreSeenFromThePrimaryMonitorsCorner) {
    TwoMonitors monitors;
    DesktopServices& d = Desktop();
    TestWindow t({"--title", "on the primary", "--geometry", "300x200+700+150"});
    const Corners before = CornersOf(t.Window());
    RECT r = RectOf(t.Window());
    EXPECT_EQ(r.left, before.frameX - 640);
    EXPECT_EQ(r.top, before.frameY - 100);
    ASSERT_TRUE(d.MoveWindow(t.Window(), 0, 0, 400, 300, TRUE));
    // The command ends before the test looks on its own connection.
    d.EndCommand();
    const Corners after = CornersOf(t.Window());
    EXPECT_EQ(after.frameX, 640);
    EXPECT_EQ(after.frameY, 100);
    EXPECT_TRUE(SameRect(RectOf(t.Window()), RECT{0, 0, 400, 300})) << Show(RectOf(t.Window()));
    // Left of and above the primary monitor is negative, as on Windows.
    ASSERT_TRUE(d.MoveWindow(t.Window(), -600, -50, 400, 300, TRUE));
    d.EndCommand();
    EXPECT_EQ(CornersOf(t.Window()).frameX, 40);
    EXPECT_EQ(CornersOf(t.Window()).frameY, 50);

    ASSERT_EQ(RunProgram({"xdotool", "mousemove", "700", "300"}).exitCode, 0);
    POINT p{0, 0};
    ASSERT_TRUE(d.GetCursorPos(&p));
    EXPECT_EQ(p.x, 60);
    EXPECT_EQ(p.y, 200);
}

TEST(Metrics, TheCaptionIsTheTitleBarOfANormalWindow) {
    TestWindow t({"--title", "measured"});
    const Corners k = CornersOf(t.Window());
    // The frame's top extent: from the frame's outer edge to the client.
    EXPECT_EQ(Desktop().GetSystemMetrics(SM_CYCAPTION), k.clientY - k.frameY);
    EXPECT_GT(k.clientY - k.frameY, 10);
}

TEST(Metrics, ThePointerIsReadFromTheRoot) {
    ASSERT_EQ(RunProgram({"xdotool", "mousemove", "321", "654"}).exitCode, 0);
    POINT p{0, 0};
    ASSERT_TRUE(Desktop().GetCursorPos(&p));
    EXPECT_EQ(p.x, 321);
    EXPECT_EQ(p.y, 654);
}
