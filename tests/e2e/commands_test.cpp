// The tray menus' direct commands on real windows of two processes: the four
// close rules, minimize all, restore all (from either menu), cascade and tile
// with the settings of a first run, on the display's actual work area.
#include "e2e/e2e_fixture.h"

namespace e2e {
namespace {

using S = State;

bool Holds(HWND h, Expect e) {
    switch (e) {
    case Expect::Closed: return !IsWindow(h);
    case Expect::Open: return IsWindow(h) != FALSE;
    case Expect::Minimized: return IsWindow(h) && IsIconic(h);
    case Expect::Restored: return IsWindow(h) && !IsIconic(h) && !IsZoomed(h);
    }
    return false;
}

struct BulkCase {
    const char* name;
    Button button;
    wchar_t key;
    Rule rule;
    std::vector<WindowPlan> windows;  // bottom of the Z-order first
};

void PrintTo(const BulkCase& c, std::ostream* os) { *os << c.name; }

class BulkCommandTest : public QuorvelTest, public ::testing::WithParamInterface<BulkCase> {};

TEST_P(BulkCommandTest, ActsOnEveryTargetOfBothProcesses) {
    const BulkCase& c = GetParam();
    std::vector<HWND> windows = OpenWindows(c.windows);
    ASSERT_EQ(windows.size(), c.windows.size());
    const std::vector<HWND> order = TargetWindows(false);
    ASSERT_FALSE(order.empty());

    std::vector<Expect> expected;
    for (size_t i = 0; i < windows.size(); i++)
        expected.push_back(Outcome(c.rule, c.windows[i].state == S::Minimized, windows[i] == order.back()));
    auto allHold = [&] {
        for (size_t i = 0; i < windows.size(); i++)
            if (!Holds(windows[i], expected[i])) return false;
        return true;
    };

    ASSERT_TRUE(Q().Choose(c.button, c.key));
    EXPECT_TRUE(WaitUntil(allHold));
    // Once the command has certainly returned, the windows it spared are
    // still as they were: nothing was merely late.
    ASSERT_TRUE(Q().Sync());
    for (size_t i = 0; i < windows.size(); i++)
        EXPECT_TRUE(Holds(windows[i], expected[i])) << "window " << i << ": " << Describe(windows[i]);
}

const WindowPlan kDN{Owner::Driver, S::Normal}, kDM{Owner::Driver, S::Minimized}, kDX{Owner::Driver, S::Maximized};
const WindowPlan kON{Owner::Other, S::Normal}, kOM{Owner::Other, S::Minimized}, kOX{Owner::Other, S::Maximized};

INSTANTIATE_TEST_SUITE_P(
    TrayMenus, BulkCommandTest,
    ::testing::Values(
        BulkCase{"CloseAll_W", Button::Right, L'w', Rule::CloseAll, {kDN, kOM, kDX, kON}},
        BulkCase{"CloseAllButTop_V", Button::Right, L'v', Rule::CloseAllButTop, {kDN, kOM, kON, kDN}},
        // The topmost target is minimized: it is the one spared.
        BulkCase{"CloseAllButTopMinimizedOnTop_V", Button::Right, L'v', Rule::CloseAllButTop, {kDN, kON, kDM}},
        BulkCase{"CloseShown_U", Button::Right, L'u', Rule::CloseShown, {kDN, kOM, kOX, kDM}},
        BulkCase{"CloseMinimized_S", Button::Right, L's', Rule::CloseMinimized, {kDM, kON, kOM, kDN}},
        BulkCase{"MinimizeAll_M", Button::Right, L'm', Rule::MinimizeAll, {kDN, kOX, kOM, kDN}},
        BulkCase{"RestoreAllRightMenu_R", Button::Right, L'r', Rule::RestoreAll, {kDM, kOX, kOM, kDX, kDN}},
        BulkCase{"RestoreAllLeftMenu_R", Button::Left, L'r', Rule::RestoreAll, {kDX, kOM, kON, kDM}}),
    [](const ::testing::TestParamInfo<BulkCase>& info) { return std::string(info.param.name); });

// Cascade from the right menu: every shown target becomes 500 x 400 and steps
// down and right from the layout area's start point by the caption height + 5.
TEST_F(QuorvelTest, CascadeResizesAndStacksShownWindowsOnTheWorkArea) {
    std::vector<HWND> windows = OpenWindows({kDN, kOX, kDM, kON, kDN});
    ASSERT_EQ(windows.size(), 5u);
    const RECT minimizedBefore = RectOf(windows[2]);

    const std::vector<HWND> order = OrderForArranging();
    ASSERT_TRUE(Q().Choose(Button::Right, L'c'));
    ExpectArranged(order, Cascaded(4, Gaps{}, 500, 400));
    EXPECT_FALSE(IsZoomed(windows[1])) << "the maximized window is restored before it is moved";
    EXPECT_TRUE(IsIconic(windows[2]));
    EXPECT_TRUE(RectIs(windows[2], minimizedBefore)) << "a minimized window is left where it is";
}

// Tile from the right menu: the grid follows the number of shown windows; each
// window takes the size and place of its cell, the minimized one none.
class TileTest : public QuorvelTest, public ::testing::WithParamInterface<int> {};

TEST_P(TileTest, PutsEveryShownWindowInItsCell) {
    const int shown = GetParam();
    std::vector<WindowPlan> plans;
    for (int i = 0; i < shown; i++) plans.push_back(i % 3 == 1 ? kON : (i == shown / 2 ? kDX : kDN));
    plans.insert(plans.begin() + 1, kDM);
    std::vector<HWND> windows = OpenWindows(plans);
    ASSERT_EQ(windows.size(), plans.size());
    const RECT minimizedBefore = RectOf(windows[1]);

    const std::vector<HWND> order = OrderForArranging();
    ASSERT_TRUE(Q().Choose(Button::Right, L't'));
    ExpectArranged(order, TileCells(shown, WorkArea(), Gaps{}));
    EXPECT_TRUE(IsIconic(windows[1]) && RectIs(windows[1], minimizedBefore)) << "the minimized window takes no cell";
}

INSTANTIATE_TEST_SUITE_P(TrayMenus, TileTest, ::testing::Values(1, 2, 3, 5, 7),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Windows";
                         });

}  // namespace
}  // namespace e2e
