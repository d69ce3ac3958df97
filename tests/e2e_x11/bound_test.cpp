// A window manager that carries out nothing (openbox stopped while the
// command runs): the command waits for all its windows together, for one
// bound in all, and the program is back at its tray at once after that,
// where waiting a bound for each window would hold it for many; clicks on
// the icon made meanwhile open one menu, not one inside another.
#include <cstdlib>
#include <cstring>

#include "e2e_x11/x11_fixture.h"

namespace x11e2e {
namespace {

// Whether the window manager has handled everything sent to it so far: it
// answers a frame-extent question for a window of ours in order. Stopped
// amid its work it may hold the server grabbed, and then nobody gets through.
bool WindowManagerIdle() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto atom = [&](const char* name) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(r);
        return a;
    };
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, -100, -100, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
    xcb_client_message_event_t ask{};
    ask.response_type = XCB_CLIENT_MESSAGE;
    ask.format = 32;
    ask.window = w;
    ask.type = atom("_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ask));
    xcb_flush(c);
    const bool answered = WaitUntil([&] {
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
        const bool there = r && r->format == 32 && xcb_get_property_value_length(r) == 16;
        std::free(r);
        return there;
    });
    xcb_disconnect(c);
    return answered;
}

// The cases stop the window manager while a command of theirs runs, and it
// goes on whatever became of the case.
class StoppedWindowManagerTest : public QuorvelTest {
protected:
    void TearDown() override {
        ContinueWindowManager();
        QuorvelTest::TearDown();
    }

    // Opens `count` windows and the full menu, stops the window manager once
    // it has handled everything, and chooses the item by its key. The menu
    // is the program's own pop-up and the icon the tray host's: neither
    // needs the window manager.
    std::vector<Window> ChooseWithTheWindowManagerStopped(size_t count, const std::string& key) {
        const char* wmPid = std::getenv("QUORVEL_WM_PID");
        EXPECT_TRUE(wmPid && std::atoi(wmPid) > 0) << "scripts/with-desktop.sh names the window manager";
        if (!wmPid || std::atoi(wmPid) <= 0) return {};
        const std::vector<Window> windows = OpenWindows(std::vector<State>(count, kN));
        EXPECT_EQ(windows.size(), count);
        const Window menu = Q().OpenMenu(Button::Right);
        EXPECT_NE(menu, 0u);
        if (!menu || !WindowManagerIdle()) return {};
        wm_ = std::atoi(wmPid);
        if (::kill(wm_, SIGSTOP) != 0 || !Q().PressAccessKey(menu, key)) return {};
        return windows;
    }

    void ContinueWindowManager() {
        if (wm_ > 0) ::kill(wm_, SIGCONT);
    }

private:
    pid_t wm_ = 0;
};

TEST_F(StoppedWindowManagerTest, AWindowManagerThatCarriesOutNothingHoldsACommandForOneBound) {
    // Twelve windows: a bound each would hold the program past the wait below.
    const std::vector<Window> windows = ChooseWithTheWindowManagerStopped(12, "m");
    ASSERT_EQ(windows.size(), 12u);
    // The program answers the icon again while the window manager is still stopped.
    EXPECT_TRUE(Q().Sync());
    ContinueWindowManager();
    // The requests were sent, not dropped: the window manager carries them out.
    EXPECT_TRUE(WaitUntil([&] {
        for (Window w : windows)
            if (!Iconic(w)) return false;
        return true;
    }));
}

// Tile resizes every window and then places it: with the window manager
// carrying out nothing, the whole command still goes out within its one
// bound, and once the window manager goes on every window lands in its cell
// at its cell's size.
TEST_F(StoppedWindowManagerTest, TileSentWhileTheWindowManagerIsStoppedLandsOnceItGoesOn) {
    const std::vector<Window> windows = ChooseWithTheWindowManagerStopped(6, "t");
    ASSERT_EQ(windows.size(), 6u);
    EXPECT_TRUE(Q().Sync());
    ContinueWindowManager();
    // None was maximized: bottom of the stack first, as they were opened.
    ExpectArranged(windows, e2e::TileCells(6, Work(), Gaps{}));
}

// Clicks on the icon made while a command holds the program (openbox stopped)
// all reach it once the command is over: one menu opens, and the clicks
// handled while it is open open none on top of it, so one Esc leaves no menu.
TEST_F(StoppedWindowManagerTest, ClicksMadeWhileACommandRunsOpenOneMenuAtMost) {
    ASSERT_EQ(ChooseWithTheWindowManagerStopped(6, "t").size(), 6u);
    // Within the command's bound: the buttons take turns, so no two presses
    // make a double click, which would open nothing anyway.
    ASSERT_NE(RestPointerOnIcon(Q().Pid()), 0u);
    for (int button : {3, 1, 3, 1, 3}) ASSERT_TRUE(Click(button));
    Window opened = 0;
    size_t most = 0;
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<Window> menus = PopupMenus(Q().Pid());
        most = std::max(most, menus.size());
        if (!menus.empty()) opened = menus.front();
        return opened != 0;
    })) << "no menu opened after the command";
    ContinueWindowManager();
    ASSERT_TRUE(PressKey("Escape"));
    EXPECT_TRUE(WaitUntil([&] {
        const std::vector<Window> menus = PopupMenus(Q().Pid());
        most = std::max(most, menus.size());
        return menus.empty();
    })) << PopupMenus(Q().Pid()).size() << " menus are still open after one Esc";
    EXPECT_LE(most, 1u) << "menus were open one on top of another";
    // Nothing else was left queued: the icon opens and closes a menu as usual.
    EXPECT_TRUE(Q().Sync());
}

}  // namespace
}  // namespace x11e2e
