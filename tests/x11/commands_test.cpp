// Moving, minimizing, restoring and closing through the services, each
// confirmed by the window manager before the services next look at the
// window (or at the end of the command).
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

#include "x11_fixture.h"

using namespace x11test;
using namespace qv;

namespace {

// The window manager's frame around a client, measured independently of the
// services: the client's parent window, border included.
RECT FrameOf(HWND client) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const auto w = static_cast<xcb_window_t>(reinterpret_cast<std::uintptr_t>(client));
    RECT r{0, 0, 0, 0};
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
    if (tree) {
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, tree->parent), nullptr);
        if (g) {
            r = RECT{g->x, g->y, g->x + g->width + 2 * g->border_width, g->y + g->height + 2 * g->border_width};
            std::free(g);
        }
        std::free(tree);
    }
    xcb_disconnect(c);
    return r;
}

bool IsMinimized(HWND w) { return (Desktop().GetWindowLongA(w, GWL_STYLE) & WS_MINIMIZE) != 0; }
bool IsMaximized(HWND w) { return (Desktop().GetWindowLongA(w, GWL_STYLE) & WS_MAXIMIZE) != 0; }
void SysCommand(HWND w, WPARAM command) { Desktop().SendMessageA(w, WM_SYSCOMMAND, command, 0); }

}  // namespace

TEST(Move, TheOuterFrameLandsExactlyWhereAsked) {
    DesktopServices& d = Desktop();
    TestWindow t({"--title", "moved", "--geometry", "300x200+50+60"});
    const RECT before = RectOf(t.Window());
    EXPECT_TRUE(SameRect(before, FrameOf(t.Window()))) << Show(before) << " vs " << Show(FrameOf(t.Window()));
    const RECT targets[] = {{200, 150, 700, 550}, {0, 0, 400, 300}, {613, 407, 614 + 333, 408 + 222}};
    for (const RECT& target : targets) {
        SCOPED_TRACE(Show(target));
        ASSERT_TRUE(d.MoveWindow(t.Window(), target.left, target.top, target.right - target.left,
                                 target.bottom - target.top, TRUE));
        // Read at once: the read confirms the move first.
        EXPECT_TRUE(SameRect(RectOf(t.Window()), target)) << Show(RectOf(t.Window()));
        EXPECT_TRUE(SameRect(FrameOf(t.Window()), target)) << Show(FrameOf(t.Window()));
    }
}

// Offsets near 2^31 (a hand-edited settings file) would wrap in X's 16-bit
// geometry and throw the window out of reach; they stop at X's edge instead,
// and the window manager keeps the window's corner on the screen.
TEST(Move, CoordinatesPastWhatXHoldsLeaveTheWindowWithinReach) {
    DesktopServices& d = Desktop();
    TestWindow t({"--title", "far", "--geometry", "300x200+50+60"});
    const int points[][2] = {{2147483000, 2147483000}, {-2147483000, -2147483000}, {2147483000, 100}, {40000, 100}};
    for (const auto& at : points) {
        SCOPED_TRACE(std::to_string(at[0]) + "," + std::to_string(at[1]));
        ASSERT_TRUE(d.MoveWindow(t.Window(), at[0], at[1], 400, 300, TRUE));
        const RECT r = RectOf(t.Window());
        EXPECT_TRUE(r.left < 1280 && r.right > 0 && r.top < 1024 && r.bottom > 0) << Show(r);
        EXPECT_EQ(r.right - r.left, 400) << Show(r);
        EXPECT_EQ(r.bottom - r.top, 300) << Show(r);
    }
    // And back from there.
    ASSERT_TRUE(d.MoveWindow(t.Window(), 100, 100, 400, 300, TRUE));
    EXPECT_TRUE(SameRect(RectOf(t.Window()), RECT{100, 100, 500, 400})) << Show(RectOf(t.Window()));
}

TEST(Move, AClientThatRoundsToCharacterCellsEndsAtMostOneCellSmaller) {
    // Like xterm: 7x13 cells and a 4-pixel base.
    TestWindow t({"--title", "cells", "--geometry", "564x368+40+40", "--resize-inc", "7x13", "--base", "4x4"});
    const RECT before = RectOf(t.Window());
    const int frameWidth = (before.right - before.left) - 564, frameHeight = (before.bottom - before.top) - 368;
    ASSERT_TRUE(Desktop().MoveWindow(t.Window(), 100, 120, 500 + frameWidth, 400 + frameHeight, TRUE));
    const RECT r = RectOf(t.Window());
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 120);
    const int clientWidth = r.right - r.left - frameWidth, clientHeight = r.bottom - r.top - frameHeight;
    EXPECT_EQ((clientWidth - 4) % 7, 0);
    EXPECT_EQ((clientHeight - 4) % 13, 0);
    EXPECT_GT(clientWidth, 500 - 7);
    EXPECT_LE(clientWidth, 500);
    EXPECT_GT(clientHeight, 400 - 13);
    EXPECT_LE(clientHeight, 400);
}

// A window that stands where it is asked to, at the size its own hints make
// of the size asked for (character cells, a least or a most size), is
// already moved: asked again (tile run twice), the command is no refusal and
// reaches its window, and the log names nothing.
TEST(Move, AMoveItsSizeHintsAlreadyAnswerIsNoRefusal) {
    struct Case {
        const char* what;
        std::vector<std::string> hints;
        int width, height;  // asked of the client
    };
    const Case cases[] = {
        {"cells", {"--resize-inc", "7x13", "--base", "4x4"}, 500, 400},
        {"least", {"--min", "300x200"}, 200, 100},
        {"most", {"--max", "300x200"}, 500, 400},
    };
    DesktopServices& d = Desktop();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> options{"--title", c.what, "--geometry", "300x200+40+40"};
        options.insert(options.end(), c.hints.begin(), c.hints.end());
        TestWindow t(options);
        const RECT before = RectOf(t.Window());
        const int frameWidth = (before.right - before.left) - 300, frameHeight = (before.bottom - before.top) - 200;
        RECT first{};
        for (int run = 0; run < 2; run++) {
            SCOPED_TRACE(run == 0 ? "first" : "again");
            ASSERT_TRUE(d.MoveWindow(t.Window(), 100, 120, c.width + frameWidth, c.height + frameHeight, TRUE));
            d.EndCommand();
            const DesktopServices::Outcome outcome = d.LastOutcome();
            EXPECT_TRUE(outcome.reached) << outcome.why;
            const RECT now = RectOf(t.Window());
            EXPECT_EQ(now.left, 100);
            EXPECT_EQ(now.top, 120);
            if (run == 0) first = now;
            else EXPECT_TRUE(SameRect(now, first)) << Show(now) << " after " << Show(first);
        }
    }
}

// A program that draws its own title bar and shadow (GTK's client-side
// decorations) tells how wide the shadow inside its window is
// (_GTK_FRAME_EXTENTS). What is seen of the window lies inside it; that is
// what is read and what is placed, so arranged windows meet edge to edge
// instead of leaving the shadows' width between them.
TEST(Move, AWindowWithItsOwnShadowIsPlacedByWhatIsSeenOfIt) {
    DesktopServices& d = Desktop();
    // 20 pixels of shadow at either side, 10 above, 30 below; the window
    // manager draws no frame (FrameOf is the X window itself).
    TestWindow t({"--title", "shadowed", "--geometry", "340x240+100+100", "--shadow", "20,20,10,30"});
    EXPECT_TRUE(SameRect(RectOf(t.Window()), RECT{120, 110, 420, 310})) << Show(RectOf(t.Window()));
    const RECT targets[] = {{200, 150, 700, 550}, {0, 0, 400, 300}};
    for (const RECT& target : targets) {
        SCOPED_TRACE(Show(target));
        ASSERT_TRUE(d.MoveWindow(t.Window(), target.left, target.top, target.right - target.left,
                                 target.bottom - target.top, TRUE));
        EXPECT_TRUE(SameRect(RectOf(t.Window()), target)) << Show(RectOf(t.Window()));
        const RECT window{target.left - 20, target.top - 10, target.right + 20, target.bottom + 30};
        EXPECT_TRUE(SameRect(FrameOf(t.Window()), window)) << Show(FrameOf(t.Window()));
    }
}

TEST(SystemCommands, MinimizeAndRestoreAreConfirmedWhenTheCallReturns) {
    DesktopServices& d = Desktop();
    TestWindow t({"--title", "min", "--geometry", "300x200+300+200"});
    const RECT normal = RectOf(t.Window());
    SysCommand(t.Window(), SC_MINIMIZE);
    EXPECT_TRUE(IsMinimized(t.Window()));
    // Minimized is still visible, as on Windows, and keeps its rectangle.
    EXPECT_TRUE(d.IsWindowVisible(t.Window()));
    SysCommand(t.Window(), SC_RESTORE);
    EXPECT_FALSE(IsMinimized(t.Window()));
    EXPECT_TRUE(SameRect(RectOf(t.Window()), normal)) << Show(RectOf(t.Window()));
}

TEST(SystemCommands, RestoreTakesBothMaximizedStatesOff) {
    TestWindow t({"--title", "max", "--geometry", "300x200+300+200"});
    const RECT normal = RectOf(t.Window());
    SysCommand(t.Window(), SC_MAXIMIZE);
    ASSERT_TRUE(IsMaximized(t.Window()));
    EXPECT_FALSE(SameRect(RectOf(t.Window()), normal));
    SysCommand(t.Window(), SC_RESTORE);
    EXPECT_FALSE(IsMaximized(t.Window()));
    EXPECT_TRUE(SameRect(RectOf(t.Window()), normal)) << Show(RectOf(t.Window()));
}

// The window manager holds a fullscreen or half-maximized window where it
// is, as it holds a maximized one: such a window reads as maximized, so the
// program restores it before a move, and the restore takes the state off.
TEST(SystemCommands, FullscreenAndHalfMaximizedWindowsReadAsMaximizedAndRestore) {
    for (const char* state : {"fullscreen", "maximized-vert", "maximized-horz"}) {
        SCOPED_TRACE(state);
        TestWindow t({"--title", state, "--geometry", "300x200+300+200", "--state", state});
        EXPECT_TRUE(IsMaximized(t.Window()));
        SysCommand(t.Window(), SC_RESTORE);
        EXPECT_FALSE(IsMaximized(t.Window()));
        const RECT target{100, 120, 500, 420};
        ASSERT_TRUE(Desktop().MoveWindow(t.Window(), 100, 120, 400, 300, TRUE));
        EXPECT_TRUE(SameRect(RectOf(t.Window()), target)) << Show(RectOf(t.Window()));
    }
}

TEST(SystemCommands, AMinimizedMaximizedWindowComesBackMaximized) {
    TestWindow t({"--title", "max then min", "--state", "maximized"});
    ASSERT_TRUE(IsMaximized(t.Window()));
    SysCommand(t.Window(), SC_MINIMIZE);
    ASSERT_TRUE(IsMinimized(t.Window()));
    SysCommand(t.Window(), SC_RESTORE);
    EXPECT_FALSE(IsMinimized(t.Window()));
    EXPECT_TRUE(IsMaximized(t.Window()));
    // A second restore takes the maximized state off, as on Windows.
    SysCommand(t.Window(), SC_RESTORE);
    EXPECT_FALSE(IsMaximized(t.Window()));
}

TEST(SystemCommands, ARestoreReachesAClientThatStartedMinimized) {
    TestWindow t({"--title", "born minimized", "--state", "minimized"});
    ASSERT_TRUE(IsMinimized(t.Window()));
    SysCommand(t.Window(), SC_RESTORE);
    EXPECT_FALSE(IsMinimized(t.Window()));
}

TEST(SystemCommands, CloseReturnsOnceTheWindowIsGone) {
    DesktopServices& d = Desktop();
    TestWindow polite({"--title", "closes"});
    SysCommand(polite.Window(), SC_CLOSE);
    RECT r;
    EXPECT_FALSE(d.IsWindowVisible(polite.Window()));
    EXPECT_FALSE(d.GetWindowRect(polite.Window(), &r));
    EXPECT_TRUE(Eventually([&] { return polite.Exited(); }));

    // Without WM_DELETE_WINDOW the window manager ends the client itself.
    TestWindow blunt({"--title", "killed", "--no-delete-protocol"});
    SysCommand(blunt.Window(), SC_CLOSE);
    EXPECT_FALSE(d.IsWindowVisible(blunt.Window()));

    // WM_CLOSE closes as SC_CLOSE does.
    TestWindow plain({"--title", "wm_close"});
    d.SendMessageA(plain.Window(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(d.IsWindowVisible(plain.Window()));
}

TEST(SystemCommands, AClientThatKeepsItsWindowHoldsTheCloseOnlyForAMoment) {
    DesktopServices& d = Desktop();
    TestWindow stubborn({"--title", "stays", "--ignore-close"});
    TestWindow next({"--title", "next"});
    SysCommand(stubborn.Window(), SC_CLOSE);
    EXPECT_TRUE(d.IsWindowVisible(stubborn.Window()));
    EXPECT_FALSE(stubborn.Exited());
    // The next command closes the next window: the first's bound is its own.
    d.EndCommand();
    SysCommand(next.Window(), SC_CLOSE);
    EXPECT_FALSE(d.IsWindowVisible(next.Window()));
}

TEST(SystemCommands, ClosingOneWindowOfAClientTakesItsOthersMidCommand) {
    DesktopServices& d = Desktop();
    TestWindow pair({"--title", "pair", "--windows", "2"});
    TestWindow last({"--title", "last"});
    // As a bulk close goes: listed first, then closed one by one.
    const HWND list[] = {pair.Window(0), pair.Window(1), last.Window()};
    for (HWND w : list) SysCommand(w, SC_CLOSE);
    for (HWND w : list) EXPECT_FALSE(d.IsWindowVisible(w));
}
