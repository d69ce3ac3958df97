// Cascade, tile and stacking on the simulated desktop: where each window goes,
// what size it keeps or gets, and the order of the calls that put it there.
#include <climits>

#include "arrange_fixture.h"

using namespace qv;

namespace {

// ===== cascade =====================================================================

TEST_F(ArrangeTest, CascadeWithCaptionEighteenStartsYAgainThenX) {
    // The cascade's step is the caption height plus 5, so 18 gives steps of 23 pixels in both
    // directions, from the start point (70, 0).
    desk.SetCaptionHeight(18);
    const auto w = AddWindows(27);
    form->CascadeWindows();
    // Each coordinate goes back to its own start once it reaches 70 % of the area left beside the
    // gaps, without touching the other. Down, the limit is 516.6 (of 738): window 23 sits at 22 *
    // 23 = 506, window 24 would be at 529 and goes to 0. Across, it is 667.8 (of 954): window 26
    // sits at 645, window 27 would be at 668 and goes to 70, while its y simply goes on to 69.
    const struct {
        int window;  // counted from 1, bottom of the Z-order first
        XY at;
    } expected[] = {
        {1, {70, 0}},    {2, {93, 23}},   {23, {576, 506}}, {24, {599, 0}},
        {25, {622, 23}}, {26, {645, 46}}, {27, {70, 69}},
    };
    // The table counts windows from 1 and the vector from 0, hence the subtraction.
    for (const auto& e : expected) EXPECT_EQ(PosOf(w[e.window - 1]), e.at) << "window " << e.window;
    for (HWND h : w) EXPECT_EQ(SizeOf(h), XY(400, 300));  // sizes are not the cascade's business
}

// Round numbers put a coordinate right on the limit, which tells "reaches" from "passes". Caption
// 20 makes the step 25, the limits are 700 across and 560 down, and without the left gap x starts
// at 0. Window 29 gets x = 28 * 25 = 700, which already counts as too far.
TEST_F(ArrangeTest, CascadeCoordinateExactlyAtSeventyPercentStartsAgain) {
    desk.SetWorkArea({0, 0, 1000, 800});
    desk.SetCaptionHeight(20);
    form->LeaveLeft = false;
    const auto w = AddWindows(29);
    form->CascadeWindows();
    EXPECT_EQ(PosOf(w[22]), XY(550, 550));
    EXPECT_EQ(PosOf(w[23]), XY(575, 0));  // y 575 is not below 560
    EXPECT_EQ(PosOf(w[27]), XY(675, 100));
    EXPECT_EQ(PosOf(w[28]), XY(0, 125));  // x 700 is exactly 70 % of 1000
}

TEST_F(ArrangeTest, CascadeOfThreeOnDefaultsPlacesTheTopmostLast) {
    const auto w = AddWindows(3);
    form->CascadeWindows();
    EXPECT_EQ(Positions(w), (std::vector<XY>{{70, 0}, {93, 23}, {116, 46}}));
    // MoveWindow takes a size as well as a position, so the cascade has to hand back the 400 x 300
    // each window already has. The log also pins the order: bottom of the Z-order first.
    EXPECT_EQ(desk.Log("MoveWindow"), (std::vector<std::string>{"MoveWindow(t1,70,0,400,300)",
                                                                "MoveWindow(t2,93,23,400,300)",
                                                                "MoveWindow(t3,116,46,400,300)"}));
    EXPECT_EQ(desk.ZOrder().front(), w[2]);  // moving changes no Z-order
}

// The start point, step and limits are fixed before the walk over the windows, so one run places
// all its windows by the same numbers. A read inside the loop would raise the counts checked at
// the end.
TEST_F(ArrangeTest, CascadeReadsWorkAreaAndCaptionOnceBeforeCollecting) {
    AddWindows(2);
    form->CascadeWindows();
    const auto& log = desk.Log();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "SystemParametersInfoA(SPI_GETWORKAREA)");
    EXPECT_EQ(log[1], "GetSystemMetrics(SM_CYCAPTION)");
    // Tests only how the line begins, since the log adds the call's result after the closing
    // bracket.
    EXPECT_EQ(log[2].rfind("GetWindow(main,GW_HWNDLAST)", 0), 0u);
    EXPECT_EQ(desk.Log("SystemParametersInfoA").size(), 1u);
    EXPECT_EQ(desk.Log("GetSystemMetrics").size(), 1u);
}

// Parameter: a left gap as wide as the work area, or wider.
class CascadeNoWidthTest : public ArrangeTest, public ::testing::WithParamInterface<int> {};

// With the gap held to 924 only 100 pixels of width remain, so the limit across is 70. The next x,
// 924 + 23 = 947, is past it at once and x returns to the start for each window. The height is
// unaffected, so y still advances by 23.
TEST_P(CascadeNoWidthTest, EveryWindowAtTheStartXAndOnlyYAdvances) {
    form->OffsetX = GetParam();
    const auto w = AddWindows(4);
    form->CascadeWindows();
    // The gap is held to the work area's width less 100: the windows stay in reach.
    const int x0 = 924;
    EXPECT_EQ(Positions(w), (std::vector<XY>{{x0, 0}, {x0, 23}, {x0, 46}, {x0, 69}}));
}

INSTANTIATE_TEST_SUITE_P(OffsetsAtLeastTheWidth, CascadeNoWidthTest, ::testing::Values(1024, 1500));

// The menu command does two things in turn: it gives the windows a fixed size, then cascades them.
// The resize leaves out dialog-like windows, the cascade does not, so the third window keeps 320 x
// 240 and still takes the third place.
TEST_F(ArrangeTest, CascadeMenuCommandResizesTo500By400ThenCascades) {
    const auto w = AddWindows(2);
    SimDesktop::WindowSpec dialog;
    dialog.name = "dialog";
    dialog.rect = {300, 200, 620, 440};
    // These two extended styles together mark the window as dialog-like for the resize step.
    dialog.exStyle = WS_EX_CONTROLPARENT | WS_EX_WINDOWEDGE;
    const HWND d = desk.AddWindow(dialog);
    form->C2Click(nullptr);
    EXPECT_EQ(SizeOf(w[0]), XY(500, 400));
    EXPECT_EQ(SizeOf(w[1]), XY(500, 400));
    EXPECT_EQ(Positions(w), (std::vector<XY>{{70, 0}, {93, 23}}));
    // The dialog-like window keeps its size but is cascaded all the same.
    EXPECT_EQ(SizeOf(d), XY(320, 240));
    EXPECT_EQ(PosOf(d), XY(116, 46));
}

// Size mode 1 makes the arrangement by settings keep sizes; the menu command must give 500 x 400
// even then.
TEST_F(ArrangeTest, CascadeMenuCommandIgnoresSizeMode) {
    form->SizeMode = 1;
    const auto w = AddWindows(1);
    form->C2Click(nullptr);
    EXPECT_EQ(SizeOf(w[0]), XY(500, 400));
}

// ===== the placing step, shared by every arrangement ============================

using Arrangement = void (*)(TForm1&);

// One row for each arrangement that has to share the same placing rules. A new arrangement is put
// under all the tests of this group by adding a row to the instantiation below.
struct PlacingCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table must capture nothing; the form is
    // passed in when the test runs.
    Arrangement run;
    XY firstAt;  // where the single window of the desktop goes
};

// Runs each test below once per arrangement. The tests check only what the arrangements have in
// common: the first window's place, the calls made and the sizes kept.
class PlacingTest : public ArrangeTest, public ::testing::WithParamInterface<PlacingCase> {};

// The order of the calls matters: the rectangle must be read after the restore, or the window
// would be moved with its maximized size instead of 400 x 300. WindowCalls leaves out the reads
// made while collecting, so the list holds the placing step alone.
TEST_P(PlacingTest, MaximizedWindowIsRestoredBeforeItIsReadAndMoved) {
    const HWND m = AddMaximized("m", {50, 60, 450, 360});
    ASSERT_TRUE(desk.IsMaximized(m));
    // Drops what the setup logged, so that the exact comparison below sees only the arrangement's
    // calls.
    desk.ClearLog();
    GetParam().run(*form);
    const auto [x, y] = GetParam().firstAt;
    EXPECT_EQ(WindowCalls(), (std::vector<std::string>{
                                 "GetWindowLongA(m,GWL_STYLE)",
                                 "SendMessageA(m,SC_RESTORE)",
                                 "GetWindowRect(m)",
                                 "MoveWindow(m," + std::to_string(x) + "," + std::to_string(y) + ",400,300)",
                             }));
    EXPECT_FALSE(desk.IsMaximized(m));
    EXPECT_EQ(PosOf(m), GetParam().firstAt);
    EXPECT_EQ(SizeOf(m), XY(400, 300));  // its restored size, not the work area's
}

// A minimized window must keep both its icon and the rectangle it will return to. The second of
// these would change unnoticed until the user restores the window, so it is read separately.
// Window a shows that the arrangement did run and that m took no place before it.
TEST_P(PlacingTest, MinimizedWindowIsLeftAlone) {
    const HWND a = desk.AddWindow("a", kStartRect);
    const HWND m = AddMinimized("m");
    const RECT iconRect = desk.RectOf(m);
    const RECT normal = desk.NormalRectOf(m);
    desk.ClearLog();
    GetParam().run(*form);
    // Looks for calls that name m as first of several arguments, such as sends, moves and style
    // reads.
    for (const std::string& line : WindowCalls()) EXPECT_EQ(line.find("(m,"), std::string::npos) << line;
    EXPECT_TRUE(desk.IsMinimized(m));
    EXPECT_EQ(desk.RectOf(m).left, iconRect.left);
    EXPECT_EQ(desk.NormalRectOf(m).left, normal.left);
    EXPECT_EQ(desk.NormalRectOf(m).top, normal.top);
    EXPECT_EQ(PosOf(a), GetParam().firstAt);
}

// Two windows that are no targets, one minimized and one hidden: the arrangement has to end with
// nothing to place, without dividing by a count of zero on the way.
TEST_P(PlacingTest, NoTargetMovesNothing) {
    AddMinimized("m");
    SimDesktop::WindowSpec hidden;
    hidden.visible = false;
    desk.AddWindow(hidden);
    desk.ClearLog();
    GetParam().run(*form);
    EXPECT_TRUE(desk.Log("MoveWindow").empty());
    EXPECT_TRUE(desk.Log("SendMessageA").empty());
}

// The collected list is a snapshot of handles, and a window may close before its turn. The failed
// calls must neither stop the loop nor spoil the size of the next window. Where b lands depends on
// the arrangement, so only its size and its single move are checked.
TEST_P(PlacingTest, WindowGoneSinceTheCollectionIsSimplyNotMoved) {
    const HWND a = desk.AddWindow("a", kStartRect);
    const HWND gone = desk.AddWindow("gone", kStartRect);
    const HWND b = desk.AddWindow("b", kStartRect);
    desk.VanishAfterListed(gone);
    GetParam().run(*form);
    EXPECT_FALSE(desk.Exists(gone));
    EXPECT_EQ(PosOf(a), GetParam().firstAt);
    EXPECT_EQ(SizeOf(b), XY(400, 300));
    // The stale handle got its calls, which failed; the window after it was placed.
    EXPECT_EQ(desk.Log("MoveWindow(gone").size(), 1u);
    EXPECT_EQ(desk.Log("MoveWindow(b").size(), 1u);
}

// Unlike the test before, the window disappears while the placing loop is already running, between
// two of its steps.
TEST_P(PlacingTest, WindowClosedInTheMiddleOfTheRunIsPassedOver) {
    const HWND a = desk.AddWindow("a", kStartRect);
    const HWND b = desk.AddWindow("b", kStartRect);
    const HWND c = desk.AddWindow("c", kStartRect);
    // b closes the moment a has been moved: after being listed, before its turn.
    desk.OnCall([&](const std::string& line) {
        if (line.rfind("MoveWindow(a,", 0) == 0) desk.DestroyWindow(b);
    });
    GetParam().run(*form);
    // The hook refers to local variables of this test, so it is taken off before they go out of
    // scope.
    desk.OnCall(nullptr);
    EXPECT_FALSE(desk.Exists(b));
    EXPECT_EQ(PosOf(a), GetParam().firstAt);
    EXPECT_EQ(desk.Log("MoveWindow(c").size(), 1u);
    EXPECT_EQ(SizeOf(c), XY(400, 300));
}

// All four begin at the same point on the default settings: the left gap of 70 is on and the top
// gap is off, which gives (70, 0).
INSTANTIATE_TEST_SUITE_P(
    Arrangements, PlacingTest,
    ::testing::Values(PlacingCase{"Cascade", [](TForm1& f) { f.CascadeWindows(); }, {70, 0}},
                      PlacingCase{"TileGrid2x2", [](TForm1& f) { f.TileWindows(2, 2); }, {70, 0}},
                      PlacingCase{"StackVertically", [](TForm1& f) { f.StackVertically(); }, {70, 0}},
                      PlacingCase{"StackHorizontally", [](TForm1& f) { f.StackHorizontally(); }, {70, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// ===== tile grid ====================================================================

TEST_F(ArrangeTest, TileFiveWindowsLeavesTheSixthCellEmpty) {
    // Five windows need 3 columns and 2 rows. The area beside the gap is 954 x 738, so a cell is
    // 954 / 3 = 318 by 738 / 2 = 369, and the cells fill row by row.
    const auto w = AddWindows(5);
    // -7 is no possible result, so an output that PlanTile fails to set would show up in the
    // comparison.
    int cw = -7, ch = -7, cols = -7, rows = -7;
    EXPECT_EQ(form->PlanTile(cw, ch, cols, rows), 5);
    EXPECT_EQ(std::vector<int>({cw, ch, cols, rows}), std::vector<int>({318, 369, 3, 2}));
    desk.ClearLog();
    form->T1Click(nullptr);
    for (HWND h : w) EXPECT_EQ(SizeOf(h), XY(318, 369));
    EXPECT_EQ(Positions(w), (std::vector<XY>{{70, 0}, {388, 0}, {706, 0}, {70, 369}, {388, 369}}));
}

// Twenty windows still get a grid of 4 x 4, and numbers 17 to 20 begin again at the first cell.
// Division rounds down: 954 / 4 gives 238 and 738 / 4 gives 184, so a strip of two pixels stays
// free at the right and at the bottom.
TEST_F(ArrangeTest, TileTwentyWindowsStartAgainAtTheTopLeftCell) {
    const auto w = AddWindows(20);
    form->T1Click(nullptr);
    const int xs[] = {70, 308, 546, 784};
    const int ys[] = {0, 184, 368, 552};
    std::vector<XY> expected;
    for (int row = 0; row < 4; row++)
        for (int col = 0; col < 4; col++) expected.push_back({xs[col], ys[row]});
    for (int col = 0; col < 4; col++) expected.push_back({xs[col], 0});  // over windows 1 to 4
    EXPECT_EQ(Positions(w), expected);
    for (HWND h : w) EXPECT_EQ(SizeOf(h), XY(238, 184));
}

// A tile layout with a number of windows, and the cell size and positions the menu command must
// give them.
struct TileCase {
    const char* name;
    // 0 is the grid, 1 one column, 2 one row; other values count as the grid here, whereas the
    // arrangement by settings places nothing for them.
    int tileLayout;
    int count;
    XY cell;
    // One position for each window, in the order they were added.
    std::vector<XY> at;
};

class TileMenuTest : public ArrangeTest, public ::testing::WithParamInterface<TileCase> {};

TEST_P(TileMenuTest, SizesAndPlaces) {
    const TileCase& c = GetParam();
    form->TileLayout = c.tileLayout;
    const auto w = AddWindows(c.count);
    form->T1Click(nullptr);
    for (HWND h : w) EXPECT_EQ(SizeOf(h), c.cell);
    EXPECT_EQ(Positions(w), c.at);
}

// The grid grows with the count: one window takes the whole 954 x 738, two share it as columns of
// 477, three need 2 x 2 cells. One column of three divides the height, 738 / 3 = 246, and one row
// of three the width, 954 / 3 = 318.
INSTANTIATE_TEST_SUITE_P(
    Layouts, TileMenuTest,
    ::testing::Values(
        TileCase{"OneWindowFillsTheArea", 0, 1, {954, 738}, {{70, 0}}},
        TileCase{"TwoSideBySide", 0, 2, {477, 738}, {{70, 0}, {547, 0}}},
        TileCase{"ThreeOnAFourCellGrid", 0, 3, {477, 369}, {{70, 0}, {547, 0}, {70, 369}}},
        TileCase{"VerticalThree", 1, 3, {954, 246}, {{70, 0}, {70, 246}, {70, 492}}},
        TileCase{"HorizontalThree", 2, 3, {318, 738}, {{70, 0}, {388, 0}, {706, 0}}},
        // A layout no dialog can choose tiles a grid.
        TileCase{"UnknownLayoutThree", 3, 5, {318, 369}, {{70, 0}, {388, 0}, {706, 0}, {70, 369}, {388, 369}}},
        TileCase{"UnknownLayoutNegative", -1, 2, {477, 738}, {{70, 0}, {547, 0}}},
        TileCase{"UnknownLayoutHuge", INT_MAX, 1, {954, 738}, {{70, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// With the top gap 738 - 50 = 688 pixels remain, 43 for each of 16 windows. The last starts at 50
// + 15 * 43 = 695 and ends at 738, exactly the bottom of the work area. The 4 x 4 bound of the
// grid does not apply to a single column.
TEST_F(ArrangeTest, TileMenuCommandWithSixteenInOneColumnGoesOnDownward) {
    form->LeaveTop = true;
    form->TileLayout = 1;
    const auto w = AddWindows(16);
    form->T1Click(nullptr);
    EXPECT_EQ(PosOf(w[0]), XY(70, 50));
    EXPECT_EQ(PosOf(w[14]), XY(70, 652));
    EXPECT_EQ(PosOf(w[15]), XY(70, 695));  // no going back, unlike stacking
    for (HWND h : w) EXPECT_EQ(SizeOf(h), XY(954, 43));
}

// Size mode 1 would keep sizes in an arrangement by settings; the tile command gives each window
// its cell size regardless.
TEST_F(ArrangeTest, TileMenuCommandIgnoresSizeMode) {
    form->SizeMode = 1;
    const auto w = AddWindows(2);
    form->T1Click(nullptr);
    EXPECT_EQ(SizeOf(w[0]), XY(477, 738));
}

// A return of 0 means there is no plan, and the four outputs keep what the caller had in them.
// Callers must therefore check the count before using any of them.
TEST_F(ArrangeTest, PlanTileWithoutATargetWritesNothing) {
    AddMinimized("m");
    int cw = -7, ch = -7, cols = -7, rows = -7;
    EXPECT_EQ(form->PlanTile(cw, ch, cols, rows), 0);
    EXPECT_EQ(std::vector<int>({cw, ch, cols, rows}), std::vector<int>({-7, -7, -7, -7}));
    desk.ClearLog();
    form->T1Click(nullptr);
    // The command stops after its plan: one work-area read, one walk, nothing else.
    EXPECT_EQ(desk.Log("SystemParametersInfoA").size(), 1u);
    EXPECT_EQ(desk.Log("GetWindow(main,GW_HWNDLAST)").size(), 1u);
    EXPECT_TRUE(desk.Log("MoveWindow").empty());
    EXPECT_TRUE(desk.Log("SendMessageA").empty());
}

// The plan and the placing must both skip the minimized window. Three shown windows get a 2 x 2
// grid, and b follows a directly in the second cell although m lies between them in the Z-order.
TEST_F(ArrangeTest, TileMinimizedWindowsTakeNoCell) {
    const HWND a = desk.AddWindow("a", kStartRect);
    const HWND m = AddMinimized("m");
    const HWND b = desk.AddWindow("b", kStartRect);
    const HWND c = desk.AddWindow("c", kStartRect);
    form->T1Click(nullptr);
    EXPECT_EQ(Positions({a, b, c}), (std::vector<XY>{{70, 0}, {547, 0}, {70, 369}}));
    EXPECT_TRUE(desk.IsMinimized(m));
    EXPECT_EQ(desk.Log("MoveWindow(m").size(), 0u);
}

// Tiling works in two passes: first each window gets the cell size without leaving its corner,
// then each is moved to its cell. The second pass passes on the size it finds, so it relies on the
// first being complete.
TEST_F(ArrangeTest, TileMenuCommandResizesAtTheOwnCornerThenPlaces) {
    desk.AddWindow("a", kStartRect);
    AddMaximized("m", {50, 60, 450, 360});
    desk.ClearLog();
    form->T1Click(nullptr);
    std::vector<std::string> acts;
    // Keeps the sends and moves only; the style and rectangle reads between them are of no
    // interest here.
    for (const std::string& line : WindowCalls())
        if (line.rfind("GetWindowLongA", 0) != 0 && line.rfind("GetWindowRect", 0) != 0) acts.push_back(line);
    EXPECT_EQ(acts, (std::vector<std::string>{
                        "MoveWindow(a,100,100,477,738)",
                        "SendMessageA(m,SC_RESTORE)",  // once: it obeyed, so the resize sends no second one
                        "MoveWindow(m,50,60,477,738)",
                        "MoveWindow(a,70,0,477,738)",
                        "MoveWindow(m,547,0,477,738)",
                    }));
}

// The threadsafe style runs the dying statement in a freshly started copy of the test program. In
// a debug build the parent's desktop is thus untouched, and in a release build the calls run right
// here, so the empty move log at the end holds in both.
TEST_F(ArrangeTest, TileWindowsRequiresAtLeastOneColumnAndRow) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    AddWindows(2);
    desk.ClearLog();
    // An internal invariant: debug builds stop on it; release builds refuse
    // to place anything rather than divide by zero.
    EXPECT_DEBUG_DEATH(form->TileWindows(0, 1), "columns >= 1");
    EXPECT_DEBUG_DEATH(form->TileWindows(2, 0), "rows >= 1");
    EXPECT_TRUE(desk.Log("MoveWindow").empty());
}

// Work areas that do not begin at 0, gaps on and off, offsets out of the
// ordinary: four windows tiled by the menu command.
struct AreaCase {
    const char* name;
    // Work area in screen coordinates; its left and top are added to the gaps to get the start
    // point.
    RECT work;
    // Switches the gap on; with false the offset below it has no effect, as the rows with an
    // unused 50 show.
    bool leaveLeft;
    int offsetX;
    bool leaveTop;
    int offsetY;
    // Expected cell: what the gaps leave of the work area, halved both ways for the 2 x 2 grid of
    // four windows.
    XY size;
    std::vector<XY> at;
};

class TileAreaTest : public ArrangeTest, public ::testing::WithParamInterface<AreaCase> {};

// The work area and the settings are in place before the command runs, since it reads them afresh
// when it plans.
TEST_P(TileAreaTest, FourWindows) {
    const AreaCase& c = GetParam();
    desk.SetWorkArea(c.work);
    form->LeaveLeft = c.leaveLeft;
    form->OffsetX = c.offsetX;
    form->LeaveTop = c.leaveTop;
    form->OffsetY = c.offsetY;
    const auto w = AddWindows(4);
    form->T1Click(nullptr);
    for (HWND h : w) EXPECT_EQ(SizeOf(h), c.size);
    EXPECT_EQ(Positions(w), c.at);
    // Held in for the arrangement only: the settings keep what was typed.
    EXPECT_EQ(form->OffsetX, c.offsetX);
    EXPECT_EQ(form->OffsetY, c.offsetY);
}

// Worked example, TaskbarAtTopWithTopGap: the height is 768 - 30 - 50 = 688, so a cell is 344
// high; the rows start at 30 + 50 = 80 and 80 + 344 = 424. In OffsetsNearTheLimits the gaps must
// be cut down before anything is added to them, or INT_MAX would overflow: 1280 - 100 = 1180 and
// 994 - 100 = 894 remain as the start, with cells of 50 x 50.
INSTANTIATE_TEST_SUITE_P(
    WorkAreas, TileAreaTest,
    ::testing::Values(
        AreaCase{"TaskbarAtBottom", {0, 0, 1024, 738}, true, 70, false, 50, {477, 369},
                 {{70, 0}, {547, 0}, {70, 369}, {547, 369}}},
        AreaCase{"TaskbarAtTop", {0, 30, 1024, 768}, true, 70, false, 50, {477, 369},
                 {{70, 30}, {547, 30}, {70, 399}, {547, 399}}},
        AreaCase{"TaskbarAtTopWithTopGap", {0, 30, 1024, 768}, true, 70, true, 50, {477, 344},
                 {{70, 80}, {547, 80}, {70, 424}, {547, 424}}},
        AreaCase{"TaskbarAtLeft", {60, 0, 1024, 768}, true, 70, false, 50, {447, 384},
                 {{130, 0}, {577, 0}, {130, 384}, {577, 384}}},
        AreaCase{"NoGaps", {0, 0, 1024, 738}, false, 70, false, 50, {512, 369},
                 {{0, 0}, {512, 0}, {0, 369}, {512, 369}}},
        // Gaps the work area cannot hold are held in: a negative one counts as
        // none, one wider than the work area leaves its last 100 pixels.
        AreaCase{"NegativeOffsets", {0, 0, 1024, 738}, true, -20, true, -10, {512, 369},
                 {{0, 0}, {512, 0}, {0, 369}, {512, 369}}},
        AreaCase{"OffsetWiderThanWorkArea", {0, 0, 1024, 738}, true, 2000, false, 50, {50, 369},
                 {{924, 0}, {974, 0}, {924, 369}, {974, 369}}},
        AreaCase{"OffsetsNearTheLimits", {0, 0, 1280, 994}, true, INT_MAX, true, INT_MAX, {50, 50},
                 {{1180, 894}, {1230, 894}, {1180, 944}, {1230, 944}}},
        AreaCase{"LargeNegativeTopStripUnderAPanel", {0, 30, 1280, 1024}, false, 0, true, -30000, {640, 497},
                 {{0, 30}, {640, 30}, {0, 527}, {640, 527}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ===== column and row stacking ======================================================

struct StackCase {
    const char* name;
    // True for one column (StackVertically), false for one row (StackHorizontally).
    bool vertical;
    RECT work;
    // There is no such switch for the left gap: it stays on in these cases, so offsetX counts in
    // all of them.
    bool leaveTop;
    int offsetX;
    int offsetY;
    int count;
    // Only the telling windows are listed, mainly the first, the last before the limit and the one
    // that goes back.
    std::vector<std::pair<int, XY>> at;  // (window counted from 1, position)
};

class StackTest : public ArrangeTest, public ::testing::WithParamInterface<StackCase> {};

// Stacking spreads positions but does not resize, so windows of 400 x 300 overlap and keep their
// size.
TEST_P(StackTest, Places) {
    const StackCase& c = GetParam();
    desk.SetWorkArea(c.work);
    form->LeaveTop = c.leaveTop;
    form->OffsetX = c.offsetX;
    form->OffsetY = c.offsetY;
    const auto w = AddWindows(c.count);
    if (c.vertical) form->StackVertically();
    else form->StackHorizontally();
    for (const auto& [window, at] : c.at) EXPECT_EQ(PosOf(w[window - 1]), at) << "window " << window;
    for (HWND h : w) EXPECT_EQ(SizeOf(h), XY(400, 300));
}

// The work area most of the cases share.
const RECT kScreen{0, 0, 1024, 738};

// The step is the length left after the gap divided by the count, rounded down, and a window whose
// screen coordinate reaches that length goes back to the start. Fourteen in a row: 954 / 14 = 68,
// the 13th sits at 70 + 12 * 68 = 886, the 14th would be at 954 and returns to 70. With thirteen
// the step is 73 and the last, at 946, stays below 954.
INSTANTIATE_TEST_SUITE_P(
    Runs, StackTest,
    ::testing::Values(
        StackCase{"VerticalFive", true, kScreen, false, 70, 50, 5,
                  {{1, {70, 0}}, {2, {70, 147}}, {3, {70, 294}}, {4, {70, 441}}, {5, {70, 588}}}},
        StackCase{"VerticalFiveWithTopGap", true, kScreen, true, 70, 50, 5,
                  {{1, {70, 50}}, {2, {70, 187}}, {3, {70, 324}}, {4, {70, 461}}, {5, {70, 598}}}},
        StackCase{"VerticalSixteenWithTopGapLastGoesBack", true, kScreen, true, 70, 50, 16,
                  {{1, {70, 50}}, {2, {70, 93}}, {15, {70, 652}}, {16, {70, 50}}}},
        StackCase{"HorizontalFourteenLastGoesBack", false, kScreen, false, 70, 50, 14,
                  {{1, {70, 0}}, {2, {138, 0}}, {13, {886, 0}}, {14, {70, 0}}}},
        StackCase{"HorizontalThirteenNoneGoesBack", false, kScreen, false, 70, 50, 13,
                  {{1, {70, 0}}, {2, {143, 0}}, {13, {946, 0}}}},
        StackCase{"VerticalOne", true, kScreen, true, 70, 50, 1, {{1, {70, 50}}}},
        StackCase{"HorizontalOne", false, kScreen, false, 70, 50, 1, {{1, {70, 0}}}},
        // The taskbar at the left puts the start further in, so the eighth of
        // eight reaches the test (907 >= 894) and goes back over the first.
        StackCase{"HorizontalTaskbarAtLeft", false, {60, 0, 1024, 768}, false, 70, 50, 8,
                  {{1, {130, 0}}, {7, {796, 0}}, {8, {130, 0}}}},
        StackCase{"VerticalTaskbarAtTop", true, {0, 30, 1024, 768}, false, 70, 50, 41,
                  {{1, {70, 30}}, {40, {70, 732}}, {41, {70, 30}}}},
        // A gap as long as the work area or longer is held to its last 100
        // pixels; the screen coordinate there is past the 100 already, so
        // every window goes to the start point, in reach.
        StackCase{"VerticalNoHeight", true, kScreen, true, 70, 738, 3, {{1, {70, 638}}, {2, {70, 638}}, {3, {70, 638}}}},
        StackCase{"VerticalNegativeHeight", true, kScreen, true, 70, 900, 3,
                  {{1, {70, 638}}, {2, {70, 638}}, {3, {70, 638}}}},
        StackCase{"HorizontalNoWidth", false, kScreen, false, 1024, 50, 3,
                  {{1, {924, 0}}, {2, {924, 0}}, {3, {924, 0}}}},
        StackCase{"HorizontalNegativeWidth", false, kScreen, false, 2000, 50, 3,
                  {{1, {924, 0}}, {2, {924, 0}}, {3, {924, 0}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The same order as in the cascade, but stacking takes its step from the area and the count, so it
// has no need of the caption height.
TEST_F(ArrangeTest, StackingReadsTheWorkAreaThenCollectsOnce) {
    AddWindows(3);
    form->StackHorizontally();
    EXPECT_EQ(desk.Log().front(), "SystemParametersInfoA(SPI_GETWORKAREA)");
    EXPECT_EQ(desk.Log("GetWindow(main,GW_HWNDLAST)").size(), 1u);
    EXPECT_TRUE(desk.Log("GetSystemMetrics").empty());
}

// ===== resizing ========================================================================

struct ResizeCase {
    const char* name;
    // Zero or any negative number keeps the present width; the height below follows the same rule
    // on its own.
    int width;
    int height;
    XY size;
};

class ResizeWindowTest : public ArrangeTest, public ::testing::WithParamInterface<ResizeCase> {};

// The result is true because the window was an ordinary one that could be sized. Its top left
// corner must stay where it was.
TEST_P(ResizeWindowTest, NewSizeAtTheOwnCorner) {
    const ResizeCase& c = GetParam();
    const HWND a = desk.AddWindow("a", kStartRect);
    desk.ClearLog();
    EXPECT_TRUE(form->ResizeWindow(a, c.width, c.height));
    EXPECT_EQ(PosOf(a), XY(100, 100));
    EXPECT_EQ(SizeOf(a), c.size);
    // Even with nothing to change the window is moved, to its own rectangle.
    EXPECT_EQ(desk.Log("MoveWindow"),
              (std::vector<std::string>{"MoveWindow(a,100,100," + std::to_string(c.size.first) + "," +
                                        std::to_string(c.size.second) + ")"}));
}

// Mixed rows show that the two dimensions are decided apart: -5 by 250 keeps the width of 400 and
// changes only the height. INT_MIN and 1 are the far and near ends of "keep" and "set".
INSTANTIATE_TEST_SUITE_P(
    Sizes, ResizeWindowTest,
    ::testing::Values(ResizeCase{"ZeroKeepsBoth", 0, 0, {400, 300}},
                      ResizeCase{"WidthOnly", 640, -1, {640, 300}},
                      ResizeCase{"HeightOnly", -5, 250, {400, 250}},
                      ResizeCase{"Both", 300, 200, {300, 200}},
                      ResizeCase{"MostNegativeKeepsBoth", INT_MIN, INT_MIN, {400, 300}},
                      ResizeCase{"OnePixel", 1, 1, {1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// The whole log is compared, as resizing one window involves no walk. The restore comes before the
// rectangle is read, so the corner kept is (50, 60) of the restored window and not that of the
// maximized one.
TEST_F(ArrangeTest, ResizeWindowRestoresAMaximizedWindowFirst) {
    const HWND m = AddMaximized("m", {50, 60, 450, 360});
    desk.ClearLog();
    EXPECT_TRUE(form->ResizeWindow(m, 640, 480));
    EXPECT_EQ(desk.Log(), (std::vector<std::string>{
                              "GetWindowLongA(m,GWL_STYLE)",
                              "SendMessageA(m,SC_RESTORE)",
                              "GetWindowLongA(m,GWL_EXSTYLE)",
                              "GetWindowRect(m)",
                              "MoveWindow(m,50,60,640,480)",
                          }));
    EXPECT_FALSE(desk.IsMaximized(m));
    EXPECT_EQ(PosOf(m), XY(50, 60));
    EXPECT_EQ(SizeOf(m), XY(640, 480));
}

// False tells the caller that the size was left alone. The check for a dialog-like window comes
// after the restore, so a maximized one is still brought back to its normal state.
TEST_F(ArrangeTest, ResizeWindowLeavesADialogLikeWindowItsSize) {
    SimDesktop::WindowSpec s;
    s.name = "d";
    s.rect = kStartRect;
    s.exStyle = WS_EX_CONTROLPARENT | WS_EX_WINDOWEDGE;
    const HWND d = desk.AddWindow(s);
    s.name = "dm";
    s.rect = {50, 60, 450, 360};
    s.maximized = true;
    const HWND dm = desk.AddWindow(s);
    desk.ClearLog();

    EXPECT_FALSE(form->ResizeWindow(d, 640, 480));
    EXPECT_EQ(SizeOf(d), XY(400, 300));
    // Restored all the same, though then left at its restored size.
    EXPECT_FALSE(form->ResizeWindow(dm, 640, 480));
    EXPECT_FALSE(desk.IsMaximized(dm));
    EXPECT_EQ(PosOf(dm), XY(50, 60));
    EXPECT_EQ(SizeOf(dm), XY(400, 300));
    EXPECT_TRUE(desk.Log("MoveWindow").empty());
    EXPECT_EQ(desk.Log("SendMessageA"), (std::vector<std::string>{"SendMessageA(dm,SC_RESTORE)"}));
}

// Being a target does not depend on lying inside the work area: a window beyond its right edge is
// resized where it is. Only a placing step brings it over, here to the second cascade position, as
// the minimized window takes none.
TEST_F(ArrangeTest, ResizeAllTouchesEveryShownTargetAndNoMinimizedOne) {
    const HWND a = desk.AddWindow("a", kStartRect);
    const HWND m = AddMinimized("m");
    const HWND far = desk.AddWindow("far", {1500, 100, 1900, 400});  // on another display
    form->ResizeAllWindows(640, 480);
    EXPECT_EQ(SizeOf(a), XY(640, 480));
    EXPECT_EQ(SizeOf(far), XY(640, 480));
    EXPECT_EQ(PosOf(far), XY(1500, 100));  // resizing alone brings nothing over
    EXPECT_TRUE(desk.IsMinimized(m));
    EXPECT_EQ(desk.SendsTo(m), 0);
    EXPECT_TRUE(desk.Log("MoveWindow(m").empty());
    form->CascadeWindows();
    EXPECT_EQ(PosOf(far), XY(93, 23));
}

// A restore request may go unanswered. One is sent to each maximized window before the sizing, and
// the sizing of a window sends another if it finds it still maximized: one request for the window
// that obeys, two for the one that does not.
TEST_F(ArrangeTest, ResizeAllRestoresAgainAWindowThatStayedMaximized) {
    const HWND obeys = AddMaximized("obeys", {50, 60, 450, 360});
    const HWND deaf = AddMaximized("deaf", {50, 60, 450, 360});
    desk.NeverAnswers(deaf);
    form->ResizeAllWindows(640, 480);
    EXPECT_EQ(desk.SendsTo(obeys), 1);
    EXPECT_EQ(desk.SendsTo(deaf), 2);
    EXPECT_EQ(SizeOf(obeys), XY(640, 480));
}

// Minimized windows alone are nothing to work on; in particular they must not be restored in order
// to be sized.
TEST_F(ArrangeTest, ResizeAllWithoutATargetDoesNothing) {
    AddMinimized("m");
    desk.ClearLog();
    form->ResizeAllWindows(640, 480);
    EXPECT_TRUE(desk.Log("MoveWindow").empty());
    EXPECT_TRUE(desk.Log("SendMessageA").empty());
}

// The resize loop has the same duty as the placing loop: a stale handle in the middle of the list
// must not keep the windows after it from being sized.
TEST_F(ArrangeTest, ResizeAllPassesOverAWindowGoneSinceTheCollection) {
    const HWND a = desk.AddWindow("a", kStartRect);
    const HWND gone = desk.AddWindow("gone", kStartRect);
    const HWND b = desk.AddWindow("b", kStartRect);
    desk.VanishAfterListed(gone);
    form->ResizeAllWindows(640, 480);
    EXPECT_FALSE(desk.Exists(gone));
    EXPECT_EQ(SizeOf(a), XY(640, 480));
    EXPECT_EQ(SizeOf(b), XY(640, 480));
}

}  // namespace
