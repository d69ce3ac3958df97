// The tray menus' direct commands on real windows, written once for both
// editions over the driver interface (driver.h): the four close rules,
// minimize all, restore all (from either menu), cascade and tile with the
// settings of a first run, on the display's actual work area. Under Wine the
// windows are of two processes, the driver's and a second one; under X11
// each is a client of a process of its own.
#include <string>
#include <vector>

#include "e2e_shared/fixture.h"

namespace shared_e2e {
namespace {

// The windows of the tables: held by the driver or by another process (the
// owner tells under Wine only), and in the state they are opened in.
const WindowPlan kDN{kN, Owner::Driver}, kDM{kM, Owner::Driver}, kDX{kX, Owner::Driver};
const WindowPlan kON{kN, Owner::Other}, kOM{kM, Owner::Other}, kOX{kX, Owner::Other};

class CommandTest : public DriverTest {};

struct BulkCase {
    const char* name;
    Menu menu;
    const char* key;
    Rule rule;
    std::vector<WindowPlan> windows;  // bottom of the stack first
};

void PrintTo(const BulkCase& c, std::ostream* os) { *os << c.name; }

class BulkCommandTest : public DriverTest, public ::testing::WithParamInterface<BulkCase> {};

TEST_P(BulkCommandTest, ActsOnEveryTarget) {
    const BulkCase& c = GetParam();
    const std::vector<WindowId> windows = OpenWindows(c.windows);
    ASSERT_EQ(windows.size(), c.windows.size());
    const std::vector<WindowId> order = D().Targets(false);
    ASSERT_FALSE(order.empty());

    std::vector<Expect> expected;
    for (size_t i = 0; i < windows.size(); i++)
        expected.push_back(e2e::Outcome(c.rule, c.windows[i].state == kM, windows[i] == order.back()));
    auto allHold = [&] {
        for (size_t i = 0; i < windows.size(); i++)
            if (!Holds(D().LookAt(windows[i]), expected[i])) return false;
        return true;
    };

    ASSERT_TRUE(D().Choose(c.menu, c.key));
    EXPECT_TRUE(D().WaitUntil(allHold));
    // Once the command has certainly returned, the windows it spared are
    // still as they were: nothing was merely late.
    ASSERT_TRUE(D().Sync());
    for (size_t i = 0; i < windows.size(); i++)
        EXPECT_TRUE(Holds(D().LookAt(windows[i]), expected[i])) << "window " << i << ": " << D().Describe(windows[i]);
}

INSTANTIATE_TEST_SUITE_P(
    TrayMenus, BulkCommandTest,
    ::testing::Values(
        BulkCase{"CloseAll_W", Menu::Right, "w", Rule::CloseAll, {kDN, kOM, kDX, kON}},
        BulkCase{"CloseAllButTop_V", Menu::Right, "v", Rule::CloseAllButTop, {kDN, kOM, kON, kDN}},
        // The topmost target is minimized: it is the one spared.
        BulkCase{"CloseAllButTopMinimizedOnTop_V", Menu::Right, "v", Rule::CloseAllButTop, {kDN, kON, kDM}},
        BulkCase{"CloseShown_U", Menu::Right, "u", Rule::CloseShown, {kDN, kOM, kOX, kDM}},
        BulkCase{"CloseMinimized_S", Menu::Right, "s", Rule::CloseMinimized, {kDM, kON, kOM, kDN}},
        BulkCase{"MinimizeAll_M", Menu::Right, "m", Rule::MinimizeAll, {kDN, kOX, kOM, kDN}},
        BulkCase{"RestoreAllRightMenu_R", Menu::Right, "r", Rule::RestoreAll, {kDM, kOX, kOM, kDX, kDN}},
        BulkCase{"RestoreAllLeftMenu_R", Menu::Left, "r", Rule::RestoreAll, {kDX, kOM, kON, kDM}}),
    [](const ::testing::TestParamInfo<BulkCase>& info) { return std::string(info.param.name); });

// Cascade from the right menu: every shown target becomes 500 x 400 and steps
// down and right from the layout area's start point by the title bar's
// height + 5.
TEST_F(CommandTest, CascadeResizesAndStacksShownWindowsOnTheWorkArea) {
    const std::vector<WindowId> windows = OpenWindows({kDN, kOX, kDM, kON, kDN});
    ASSERT_EQ(windows.size(), 5u);
    const Box minimizedBefore = D().LookAt(windows[2]).rect;

    const std::vector<WindowId> order = OrderForArranging();
    ASSERT_TRUE(D().Choose(Menu::Right, "c"));
    ExpectArranged(order, Cascaded(4, Gaps{}, 500, 400, windows[0]));
    EXPECT_NE(D().LookAt(windows[1]).state, kX) << "the maximized window is restored before it is moved";
    const Look minimized = D().LookAt(windows[2]);
    EXPECT_EQ(minimized.state, kM);
    EXPECT_EQ(minimized.rect, minimizedBefore) << "a minimized window is left where it is";
}

// Tile from the right menu: the grid follows the number of shown windows; each
// window takes the size and place of its cell, the minimized one none.
class TileTest : public DriverTest, public ::testing::WithParamInterface<int> {};

TEST_P(TileTest, PutsEveryShownWindowInItsCell) {
    const int shown = GetParam();
    std::vector<WindowPlan> plans;
    for (int i = 0; i < shown; i++) plans.push_back(i % 3 == 1 ? kON : (i == shown / 2 ? kDX : kDN));
    plans.insert(plans.begin() + 1, kDM);
    const std::vector<WindowId> windows = OpenWindows(plans);
    ASSERT_EQ(windows.size(), plans.size());
    const Box minimizedBefore = D().LookAt(windows[1]).rect;

    const std::vector<WindowId> order = OrderForArranging();
    ASSERT_TRUE(D().Choose(Menu::Right, "t"));
    ExpectArranged(order, e2e::TileCells(shown, ToRECT(D().WorkArea()), Gaps{}));
    const Look minimized = D().LookAt(windows[1]);
    EXPECT_TRUE(minimized.state == kM && minimized.rect == minimizedBefore) << "the minimized window takes no cell";
}

// Tile and cascade set every window's size first and then its place: each
// window moves once, straight to where it ends, not once for each step.
TEST_F(CommandTest, TileAndCascadeMoveEachWindowOnce) {
    const std::vector<WindowId> windows = OpenWindows({kDN, kDN, kDN});
    ASSERT_EQ(windows.size(), 3u);
    struct Step {
        const char* key;
        std::vector<LayoutRect> expected;
    };
    const Step steps[] = {{"t", e2e::TileCells(3, ToRECT(D().WorkArea()), Gaps{})},
                          {"c", Cascaded(3, Gaps{}, 500, 400, windows[0])}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        const std::vector<WindowId> order = OrderForArranging();
        D().StartJournal(windows);
        ASSERT_TRUE(D().Choose(Menu::Right, step.key));
        ExpectArranged(order, step.expected);
        ASSERT_TRUE(D().Sync());
        for (WindowId w : windows) EXPECT_EQ(D().Moves(w), 1) << D().Describe(w);
    }
}

// A window on another virtual desktop is no target: close all closes the
// windows of the desktop shown and leaves it open. (Under Wine the stand-in
// virtual desktop manager plays the other desktop: CTest entry
// e2e_standin_tests.)
TEST_F(CommandTest, CloseAllLeavesAWindowOnAnotherDesktop) {
    const std::vector<WindowId> here = OpenWindows({kDN, kON});
    ASSERT_EQ(here.size(), 2u);
    const WindowId there = D().OpenOnAnotherDesktop();
    if (!there) {
        if (D().Failure().rfind("Wine has no virtual desktops", 0) == 0) GTEST_SKIP() << D().Failure();
        FAIL() << D().Failure();
    }
    ASSERT_TRUE(D().Choose(Menu::Right, "w"));
    EXPECT_TRUE(D().WaitUntil([&] { return !D().LookAt(here[0]).exists && !D().LookAt(here[1]).exists; }));
    ASSERT_TRUE(D().Sync());
    EXPECT_TRUE(D().LookAt(there).exists) << D().Describe(there);
}

INSTANTIATE_TEST_SUITE_P(TrayMenus, TileTest, ::testing::Values(1, 2, 3, 5, 7),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Windows";
                         });

}  // namespace
}  // namespace shared_e2e
