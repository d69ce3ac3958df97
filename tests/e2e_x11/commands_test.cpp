// The tray menus' direct commands on real client windows of other processes
// under a real window manager: the four close rules, minimize all, restore
// all (from either menu), cascade and tile with the settings of a first run,
// on the display's actual work area.
#include "e2e_x11/x11_fixture.h"

namespace x11e2e {
namespace {

using S = State;
using e2e::Expect;
using e2e::Rule;

bool Holds(Window w, Expect e) {
    switch (e) {
    case Expect::Closed: return !Exists(w);
    case Expect::Open: return Exists(w);
    case Expect::Minimized: return Exists(w) && Iconic(w);
    case Expect::Restored: return Exists(w) && Mapped(w) && !Iconic(w) && !Maximized(w);
    }
    return false;
}

struct BulkCase {
    const char* name;
    Button button;
    const char* key;
    Rule rule;
    std::vector<State> windows;  // bottom of the stack first
};

void PrintTo(const BulkCase& c, std::ostream* os) { *os << c.name; }

class BulkCommandTest : public QuorvelTest, public ::testing::WithParamInterface<BulkCase> {};

TEST_P(BulkCommandTest, ActsOnEveryTarget) {
    const BulkCase& c = GetParam();
    std::vector<Window> windows = OpenWindows(c.windows);
    ASSERT_EQ(windows.size(), c.windows.size());
    const std::vector<Window> order = Targets(false);
    ASSERT_FALSE(order.empty());

    std::vector<Expect> expected;
    for (size_t i = 0; i < windows.size(); i++)
        expected.push_back(e2e::Outcome(c.rule, c.windows[i] == S::Minimized, windows[i] == order.back()));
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


INSTANTIATE_TEST_SUITE_P(
    TrayMenus, BulkCommandTest,
    ::testing::Values(
        BulkCase{"CloseAll_W", Button::Right, "w", Rule::CloseAll, {kN, kM, kX, kN}},
        BulkCase{"CloseAllButTop_V", Button::Right, "v", Rule::CloseAllButTop, {kN, kM, kN, kN}},
        // The topmost target is minimized: it is the one spared.
        BulkCase{"CloseAllButTopMinimizedOnTop_V", Button::Right, "v", Rule::CloseAllButTop, {kN, kN, kM}},
        BulkCase{"CloseShown_U", Button::Right, "u", Rule::CloseShown, {kN, kM, kX, kM}},
        BulkCase{"CloseMinimized_S", Button::Right, "s", Rule::CloseMinimized, {kM, kN, kM, kN}},
        BulkCase{"MinimizeAll_M", Button::Right, "m", Rule::MinimizeAll, {kN, kX, kM, kN}},
        BulkCase{"RestoreAllRightMenu_R", Button::Right, "r", Rule::RestoreAll, {kM, kX, kM, kX, kN}},
        BulkCase{"RestoreAllLeftMenu_R", Button::Left, "r", Rule::RestoreAll, {kX, kM, kN, kM}}),
    [](const ::testing::TestParamInfo<BulkCase>& info) { return std::string(info.param.name); });

// Cascade from the right menu: every shown target becomes 500 x 400 and steps
// down and right from the layout area's start point by the title bar's
// height + 5.
TEST_F(QuorvelTest, CascadeResizesAndStacksShownWindowsOnTheWorkArea) {
    std::vector<Window> windows = OpenWindows({kN, kX, kM, kN, kN});
    ASSERT_EQ(windows.size(), 5u);
    const Rect minimizedBefore = FrameRect(windows[2]);

    const std::vector<Window> order = OrderForArranging();
    ASSERT_TRUE(Q().Choose(Button::Right, "c"));
    ExpectArranged(order, Cascaded(4, Gaps{}, 500, 400, windows[0]));
    EXPECT_FALSE(Maximized(windows[1])) << "the maximized window is restored before it is moved";
    EXPECT_TRUE(Iconic(windows[2]));
    EXPECT_EQ(FrameRect(windows[2]), minimizedBefore) << "a minimized window is left where it is";
}

// Tile from the right menu: the grid follows the number of shown windows; each
// window takes the size and place of its cell, the minimized one none.
class TileTest : public QuorvelTest, public ::testing::WithParamInterface<int> {};

TEST_P(TileTest, PutsEveryShownWindowInItsCell) {
    const int shown = GetParam();
    std::vector<State> plans;
    for (int i = 0; i < shown; i++) plans.push_back(i % 3 == 1 ? kN : (i == shown / 2 ? kX : kN));
    plans.insert(plans.begin() + 1, kM);
    std::vector<Window> windows = OpenWindows(plans);
    ASSERT_EQ(windows.size(), plans.size());
    const Rect minimizedBefore = FrameRect(windows[1]);

    const std::vector<Window> order = OrderForArranging();
    ASSERT_TRUE(Q().Choose(Button::Right, "t"));
    ExpectArranged(order, e2e::TileCells(shown, Work(), Gaps{}));
    EXPECT_TRUE(Iconic(windows[1]) && FrameRect(windows[1]) == minimizedBefore)
        << "the minimized window takes no cell";
}

INSTANTIATE_TEST_SUITE_P(TrayMenus, TileTest, ::testing::Values(1, 2, 3, 5, 7),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Windows";
                         });

}  // namespace
}  // namespace x11e2e
