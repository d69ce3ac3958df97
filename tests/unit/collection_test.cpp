// Which windows are targets, in what order, and the capacity of the list.
#include "program_fixture.h"

using namespace qv;

namespace {

// One window with the expected answer for both arguments of CollectWindows. The two flags differ
// only in the minimized row, because true leaves minimized windows out.
struct TargetCase {
    // Printed when a check fails. The test names are built from the row index instead, since these
    // descriptions contain spaces, which a test name may not.
    const char* what;
    SimDesktop::WindowSpec spec;
    bool targetWhenSkipping;   // CollectWindows(true)
    bool targetWhenAll;        // CollectWindows(false)
};

// Builds the window for one row. The fixed name is enough because each test adds a single window.
SimDesktop::WindowSpec Spec(bool visible, LONG exStyle, RECT rect, bool minimized = false,
                            bool maximized = false) {
    SimDesktop::WindowSpec s;
    s.name = "x";
    s.visible = visible;
    s.exStyle = exStyle;
    s.rect = rect;
    s.minimized = minimized;
    s.maximized = maximized;
    return s;
}

// A plain 400 by 300 rectangle, for the rows where size is not what is being tested.
const RECT kNormal{10, 10, 410, 310};

}  // namespace

class TargetTest : public ProgramTest, public ::testing::WithParamInterface<TargetCase> {};

// Both calls run on the same desktop, so the second also shows that counting starts afresh: an
// ordinary window gives 1 again, not 2.
TEST_P(TargetTest, WindowIsTargetExactlyWhenAllTestsPass) {
    const TargetCase& c = GetParam();
    desk.AddWindow(c.spec);
    EXPECT_EQ(form->CollectWindows(true), c.targetWhenSkipping ? 1 : 0) << c.what;
    EXPECT_EQ(form->CollectWindows(false), c.targetWhenAll ? 1 : 0) << c.what;
}

// Size counts but position does not: the window at 5000 is a target, while the inverted rectangle,
// with a width of 10 - 300 = -290, is not. The huge one has an area of 4,900,000,000, more than 32
// bits can hold, and must still be accepted.
INSTANTIATE_TEST_SUITE_P(
    Collection, TargetTest,
    ::testing::Values(
        TargetCase{"ordinary shown window", Spec(true, WS_EX_WINDOWEDGE, kNormal), true, true},
        TargetCase{"hidden window", Spec(false, WS_EX_WINDOWEDGE, kNormal), false, false},
        TargetCase{"tool window", Spec(true, WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE, kNormal), false, false},
        TargetCase{"extended style exactly 0", Spec(true, 0, kNormal), false, false},
        TargetCase{"control parent only", Spec(true, WS_EX_CONTROLPARENT, kNormal), true, true},
        TargetCase{"zero width", Spec(true, WS_EX_WINDOWEDGE, {10, 10, 10, 300}), false, false},
        TargetCase{"zero height", Spec(true, WS_EX_WINDOWEDGE, {10, 10, 300, 10}), false, false},
        TargetCase{"inverted rectangle", Spec(true, WS_EX_WINDOWEDGE, {300, 10, 10, 300}), false, false},
        TargetCase{"wholly off the screen", Spec(true, WS_EX_WINDOWEDGE, {5000, 5000, 5400, 5300}), true, true},
        TargetCase{"huge window whose area overflows 32 bits",
                   Spec(true, WS_EX_WINDOWEDGE, {0, 0, 70000, 70000}), true, true},
        TargetCase{"minimized", Spec(true, WS_EX_WINDOWEDGE, kNormal, true), false, true},
        TargetCase{"maximized", Spec(true, WS_EX_WINDOWEDGE, kNormal, false, true), true, true}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The tool window and the minimized one stand between targets, so leaving them out must close the
// gap without changing the order.
TEST_F(ProgramTest, ListIsBottomFirstAndSkipsNonTargetsInPlace) {
    desk.AddWindow("a");
    SimDesktop::WindowSpec tool;
    tool.name = "tool";
    tool.exStyle = WS_EX_TOOLWINDOW;
    desk.AddWindow(tool);
    desk.AddWindow("b");
    SimDesktop::WindowSpec mini;
    mini.name = "mini";
    mini.minimized = true;
    desk.AddWindow(mini);
    desk.AddWindow("c");

    ASSERT_EQ(form->CollectWindows(false), 4);
    EXPECT_EQ(Listed(4), (std::vector<std::string>{"a", "b", "mini", "c"}));
    // The second call refills the list from its start: c moves from index 3 to index 2, and only
    // the first three entries count now.
    ASSERT_EQ(form->CollectWindows(true), 3);
    EXPECT_EQ(Listed(3), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ProgramTest, WalkStartsFromTheMainFormsLastSiblingAndNeverListsIt) {
    AddWindows(2);
    desk.ClearLog();
    ASSERT_EQ(form->CollectWindows(false), 2);
    ASSERT_FALSE(desk.Log().empty());
    // The main form is the lowest window here, so asking for its last sibling returns the form
    // itself. The walk then climbs with GW_HWNDPREV until the topmost window, t2, has nothing
    // above it.
    EXPECT_EQ(desk.Log().front(), "GetWindow(main,GW_HWNDLAST)=main");
    EXPECT_EQ(desk.Log().back(), "GetWindow(t2,GW_HWNDPREV)=null");
}

// Compares the full call log, so adding, dropping or reordering a query in CollectWindows fails
// this test even when the resulting list is the same.
TEST_F(ProgramTest, TestsStopAtTheFirstFailure) {
    SimDesktop::WindowSpec hidden;
    hidden.name = "hidden";
    hidden.visible = false;
    desk.AddWindow(hidden);
    SimDesktop::WindowSpec tool;
    tool.name = "tool";
    tool.exStyle = WS_EX_TOOLWINDOW;
    desk.AddWindow(tool);
    desk.AddWindow("ok");
    desk.ClearLog();
    form->CollectWindows(true);
    // hidden costs one query and tool two, because a failed test ends the questions about that
    // window. ok passes them all and so shows the full order: visibility, extended style,
    // rectangle, style.
    const std::vector<std::string> expected{
        "GetWindow(main,GW_HWNDLAST)=main", "IsWindowVisible(main)",
        "GetWindow(main,GW_HWNDPREV)=hidden", "IsWindowVisible(hidden)",
        "GetWindow(hidden,GW_HWNDPREV)=tool", "IsWindowVisible(tool)", "GetWindowLongA(tool,GWL_EXSTYLE)",
        "GetWindow(tool,GW_HWNDPREV)=ok", "IsWindowVisible(ok)", "GetWindowLongA(ok,GWL_EXSTYLE)",
        "GetWindowRect(ok)", "GetWindowLongA(ok,GWL_STYLE)", "GetWindow(ok,GW_HWNDPREV)=null"};
    EXPECT_EQ(desk.Log(), expected);
}

TEST_F(ProgramTest, CapacityCountsTargetsNotWindowsExamined) {
    // 300 top-level windows, every seventh and a few more qualifying: 40 targets.
    int targets = 0;
    for (int i = 0; i < 300; i++) {
        // Multiples of 7 qualify until there are 40, the last being i = 39 * 7 = 273. All the
        // others are hidden.
        const bool qualifies = targets < 40 && i % 7 == 0;
        SimDesktop::WindowSpec s;
        s.name = "w" + std::to_string(i);
        s.visible = qualifies;
        desk.AddWindow(s);
        targets += qualifies;
    }
    ASSERT_EQ(targets, 40);
    // The walk passes far more than 100 windows, so a limit on windows examined would end it early
    // and give a smaller count.
    EXPECT_EQ(form->CollectWindows(false), 40);
}

TEST_F(ProgramTest, WithMoreThanAHundredTargetsTheLowestHundredAreListed) {
    const auto windows = AddWindows(150);
    // The count stops at the capacity of 100, although 150 windows qualify.
    ASSERT_EQ(form->CollectWindows(true), 100);
    EXPECT_EQ(WindowList[0], windows[0]);
    EXPECT_EQ(WindowList[99], windows[99]);  // the 100th from the bottom, not the topmost
}

TEST_F(ProgramTest, WalkStopsAsSoonAsTheListIsFull) {
    // One more than the list holds, so t101 is the first window that must stay untouched.
    AddWindows(101);
    desk.ClearLog();
    form->CollectWindows(false);
    // Nothing above the 100th target is even looked at.
    EXPECT_TRUE(desk.Log("IsWindowVisible(t101)").empty());
}

// doomed passes the visibility and extended style tests and is gone when its rectangle is asked
// for. Being topmost, it has no windows above it that the broken walk could miss.
TEST_F(ProgramTest, WindowDestroyedDuringTheWalkIsLeftOut) {
    desk.AddWindow("a");
    desk.AddWindow("b");
    HWND doomed = desk.AddWindow("doomed");
    // The topmost window goes away between its style read and its rectangle read.
    desk.OnCall([&](const std::string& line) {
        if (line == "GetWindowLongA(doomed,GWL_EXSTYLE)") desk.DestroyWindow(doomed);
    });
    ASSERT_EQ(form->CollectWindows(false), 2);
    EXPECT_EQ(Listed(2), (std::vector<std::string>{"a", "b"}));
}

// One description is reused for three windows. The first two fail on their extended style under
// either argument, so only the minimized one is counted, and only when false is passed.
TEST_F(ProgramTest, NoTargetsGivesZero) {
    SimDesktop::WindowSpec s;
    s.exStyle = 0;
    desk.AddWindow(s);
    s.exStyle = WS_EX_TOOLWINDOW;
    desk.AddWindow(s);
    s.exStyle = WS_EX_WINDOWEDGE;
    s.minimized = true;
    desk.AddWindow(s);
    EXPECT_EQ(form->CollectWindows(true), 0);
    EXPECT_EQ(form->CollectWindows(false), 1);
}
