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
