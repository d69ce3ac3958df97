// The arithmetic of the arrangements on its own: layout area, grid table,
// cascade and stacking steps and their wrap tests, tile cells.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "app/Layout.h"

using namespace qv;
using layout::Area;

namespace {

// --- layout area -------------------------------------------------------------

struct AreaCase {
    const char* name;
    RECT work;
    bool leaveLeft;
    int offsetX;
    bool leaveTop;
    int offsetY;
    Area expected;
};

class AreaTest : public ::testing::TestWithParam<AreaCase> {};

TEST_P(AreaTest, StartPointAndAvailableLengths) {
    const AreaCase& c = GetParam();
    const Area a = layout::AreaOf(c.work, c.leaveLeft, c.offsetX, c.leaveTop, c.offsetY);
    EXPECT_EQ(a.x0, c.expected.x0);
    EXPECT_EQ(a.y0, c.expected.y0);
    EXPECT_EQ(a.availableWidth, c.expected.availableWidth);
    EXPECT_EQ(a.availableHeight, c.expected.availableHeight);
}

INSTANTIATE_TEST_SUITE_P(
    WorkAreasAndGaps, AreaTest,
    ::testing::Values(
        AreaCase{"DefaultLeftGap", {0, 0, 1024, 738}, true, 70, false, 50, {70, 0, 954, 738}},
        AreaCase{"BothGaps", {0, 0, 1024, 738}, true, 70, true, 50, {70, 50, 954, 688}},
        AreaCase{"NoGaps", {0, 0, 1024, 738}, false, 70, false, 50, {0, 0, 1024, 738}},
        // The offsets count only while their switch is on.
        AreaCase{"TopGapOnly", {0, 0, 1024, 738}, false, 999, true, 50, {0, 50, 1024, 688}},
        // The start point includes the work area's own origin; the lengths do not.
        AreaCase{"TaskbarAtTop", {0, 30, 1024, 768}, true, 70, false, 50, {70, 30, 954, 738}},
        AreaCase{"TaskbarAtTopWithTopGap", {0, 30, 1024, 768}, true, 70, true, 50, {70, 80, 954, 688}},
        AreaCase{"TaskbarAtLeft", {60, 0, 1024, 768}, true, 70, false, 50, {130, 0, 894, 768}},
        AreaCase{"SecondaryOriginNegative", {-1280, -200, 0, 824}, true, 70, true, 50, {-1210, -150, 1210, 974}},
        // Every gap the work area can hold, up to its length less 100, as stored.
        AreaCase{"LargestHeldGaps", {0, 0, 1024, 738}, true, 924, true, 638, {924, 638, 100, 100}},
        AreaCase{"LargestHeldGapsOffTheOrigin", {60, 30, 1024, 768}, true, 864, true, 638, {924, 668, 100, 100}},
        // Beyond, the gap is held in: the layout area stays inside the work
        // area, so every window keeps a part on screen.
        AreaCase{"OneBeyondTheLargest", {0, 0, 1024, 738}, true, 925, true, 639, {924, 638, 100, 100}},
        AreaCase{"NegativeOffsets", {0, 0, 1024, 738}, true, -20, true, -10, {0, 0, 1024, 738}},
        AreaCase{"OffsetAsWideAsWorkArea", {0, 0, 1024, 738}, true, 1024, true, 738, {924, 638, 100, 100}},
        AreaCase{"OffsetWiderThanWorkArea", {0, 0, 1024, 738}, true, 2000, false, 0, {924, 0, 100, 738}},
        AreaCase{"ExtremeNegativeOffset", {-10, 0, 1024, 738}, true, INT_MIN, false, 0, {-10, 0, 1034, 738}},
        AreaCase{"ExtremePositiveOffset", {10, 5, 1024, 738}, true, INT_MAX, true, INT_MAX, {924, 638, 100, 100}},
        AreaCase{"NearTheLimitsOnAScreenOf1280By1024", {0, 0, 1280, 1024}, true, INT_MAX - 1, true, INT_MAX - 1,
                 {1180, 924, 100, 100}},
        AreaCase{"LargeNegativeTopStripUnderAPanel", {0, 30, 1280, 1024}, false, 0, true, -30000, {0, 30, 1280, 994}},
        AreaCase{"ExtremesOnASecondaryOrigin", {-1280, -200, 0, 824}, true, INT_MAX, true, INT_MIN,
                 {-100, -200, 100, 1024}},
        // A work area shorter than the least length keeps no gap; an empty one
        // (the work area unread) gives an empty area at its origin.
        AreaCase{"WorkAreaShorterThanTheLeastLength", {0, 0, 80, 60}, true, 10, true, 10, {0, 0, 80, 60}},
        AreaCase{"NoWorkArea", {0, 0, 0, 0}, true, 70, true, 50, {0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever the offsets, the layout area lies inside the work area, ends at
// its right and bottom edges, and keeps at least 100 pixels of a work area
// that has them.
TEST(AreaInsideTheWorkArea, ForAnyOffsets) {
    const RECT works[] = {{0, 0, 1280, 1024}, {0, 30, 1024, 768}, {-1280, -200, 0, 824}, {60, 0, 150, 90},
                          {-5000, -5000, 5000, 5000}};
    const int offsets[] = {INT_MIN, INT_MIN + 1, -30000, -1, 0, 1, 99, 100, 1179, 1180, 1181, 30000, INT_MAX - 1,
                           INT_MAX};
    for (const RECT& w : works) {
        for (int x : offsets) {
            for (int y : offsets) {
                const Area a = layout::AreaOf(w, true, x, true, y);
                const std::int64_t spanX = static_cast<std::int64_t>(w.right) - w.left;
                const std::int64_t spanY = static_cast<std::int64_t>(w.bottom) - w.top;
                const std::string at = std::to_string(w.left) + "," + std::to_string(w.top) + " gaps " +
                                       std::to_string(x) + "," + std::to_string(y);
                EXPECT_GE(a.x0, w.left) << at;
                EXPECT_GE(a.y0, w.top) << at;
                EXPECT_EQ(layout::Clamp32(static_cast<std::int64_t>(a.x0) + a.availableWidth), w.right) << at;
                EXPECT_EQ(layout::Clamp32(static_cast<std::int64_t>(a.y0) + a.availableHeight), w.bottom) << at;
                EXPECT_GE(a.availableWidth, std::min<std::int64_t>(spanX, 100)) << at;
                EXPECT_GE(a.availableHeight, std::min<std::int64_t>(spanY, 100)) << at;
            }
        }
    }
}

// --- grid table ----------------------------------------------------------------

struct GridCase {
    int count;
    int columns;
    int rows;
};

TEST(GridTable, ShapeByWindowCount) {
    const GridCase cases[] = {
        {1, 1, 1},  {2, 2, 1},  {3, 2, 2},  {4, 2, 2},  {5, 3, 2},  {6, 3, 2},  {7, 3, 3},
        {8, 3, 3},  {9, 3, 3},  {10, 4, 3}, {11, 4, 3}, {12, 4, 3}, {13, 4, 4}, {16, 4, 4},
        {17, 4, 4}, {20, 4, 4}, {99, 4, 4}, {100, 4, 4},
    };
    for (const GridCase& c : cases) {
        const layout::GridShape g = layout::GridFor(c.count);
        EXPECT_EQ(g.columns, c.columns) << c.count << " windows";
        EXPECT_EQ(g.rows, c.rows) << c.count << " windows";
        // Every window up to 16 has a cell of its own.
        if (c.count <= 16) {
            EXPECT_GE(g.columns * g.rows, c.count) << c.count << " windows";
        }
    }
}

// --- tile plan -------------------------------------------------------------------

struct PlanCase {
    const char* name;
    int tileLayout;
    int count;
    int availableWidth;
    int availableHeight;
    layout::TilePlan expected;
};

class PlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanTest, CellsAndShape) {
    const PlanCase& c = GetParam();
    const layout::TilePlan p = layout::PlanTileLayout(c.tileLayout, c.count, c.availableWidth, c.availableHeight);
    EXPECT_EQ(p.cellWidth, c.expected.cellWidth);
    EXPECT_EQ(p.cellHeight, c.expected.cellHeight);
    EXPECT_EQ(p.columns, c.expected.columns);
    EXPECT_EQ(p.rows, c.expected.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PlanTest,
    ::testing::Values(
        PlanCase{"GridFive", 0, 5, 954, 738, {318, 369, 3, 2}},
        PlanCase{"GridTwenty", 0, 20, 954, 738, {238, 184, 4, 4}},
        PlanCase{"GridOne", 0, 1, 954, 738, {954, 738, 1, 1}},
        PlanCase{"GridTwo", 0, 2, 954, 738, {477, 738, 2, 1}},
        // The leftover pixel column stays free.
        PlanCase{"GridThreeColumnsOf1000", 0, 5, 1000, 738, {333, 369, 3, 2}},
        PlanCase{"VerticalThree", 1, 3, 954, 738, {954, 246, 1, 3}},
        PlanCase{"VerticalSixteenWithTopGap", 1, 16, 954, 688, {954, 43, 1, 16}},
        PlanCase{"HorizontalThree", 2, 3, 954, 738, {318, 738, 3, 1}},
        PlanCase{"HorizontalHundred", 2, 100, 954, 738, {9, 738, 100, 1}},
        // Divisions truncate toward zero, also for an area used up by its gap.
        PlanCase{"GridNegativeArea", 0, 5, -976, -7, {-325, -3, 3, 2}},
        // A layout no dialog can choose is planned as the grid.
        PlanCase{"UnknownLayoutThree", 3, 5, 954, 738, {318, 369, 3, 2}},
        PlanCase{"UnknownLayoutNegative", -1, 20, 954, 738, {238, 184, 4, 4}},
        PlanCase{"UnknownLayoutHuge", INT_MAX, 1, 954, 738, {954, 738, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- tile cells ----------------------------------------------------------------

TEST(TileCells, TwentyWindowsFillTheGridThenStartAgain) {
    // Grid 4 x 4 of 238 x 184 from (70, 0).
    struct {
        int index;
        POINT at;
    } const cases[] = {
        {0, {70, 0}},    {1, {308, 0}},   {3, {784, 0}},   {4, {70, 184}},
        {15, {784, 552}}, {16, {70, 0}},   {17, {308, 0}},  {19, {784, 0}},
    };
    for (const auto& c : cases) {
        const POINT p = layout::TileCellOrigin(c.index, 4, 4, 70, 0, 238, 184);
        EXPECT_EQ(p.x, c.at.x) << "window " << c.index + 1;
        EXPECT_EQ(p.y, c.at.y) << "window " << c.index + 1;
    }
}

TEST(TileCells, OneColumnOfManyRows) {
    const POINT p = layout::TileCellOrigin(15, 1, 16, 70, 50, 954, 43);
    EXPECT_EQ(p.x, 70);
    EXPECT_EQ(p.y, 695);
}

TEST(TileCells, FarCellsSaturateInsteadOfWrapping) {
    const POINT p = layout::TileCellOrigin(15, 4, 4, INT_MAX - 10, INT_MAX - 10, INT_MAX / 4, INT_MAX / 4);
    EXPECT_EQ(p.x, INT_MAX);
    EXPECT_EQ(p.y, INT_MAX);
}

// --- cascade -----------------------------------------------------------------------

TEST(CascadeStep, CaptionPlusFive) {
    EXPECT_EQ(layout::CascadeStep(18), 23);
    EXPECT_EQ(layout::CascadeStep(20), 25);
    EXPECT_EQ(layout::CascadeStep(INT_MAX), INT_MAX);
}

TEST(CascadeWrap, ExactlySeventyPercentStartsAgain) {
    struct {
        std::int64_t coord;
        int available;
        bool wraps;
    } const cases[] = {
        {700, 1000, true},  {699, 1000, false}, {701, 1000, true},
        {667, 954, false},  {668, 954, true},   // threshold 667.8
        {516, 738, false},  {517, 738, true},   // threshold 516.6
        {0, 0, true},       {5, -100, true},    {-100, 0, false},
        {-71, -100, false}, {-70, -100, true},  // negative lengths: -70 is exactly 70 % of -100
    };
    for (const auto& c : cases)
        EXPECT_EQ(layout::CascadeWraps(c.coord, c.available), c.wraps) << c.coord << " of " << c.available;
}

// The integer test stands for the floating-point one the cascade is defined
// by (0.7 times the length, in doubles); for every length of 0 or more they
// agree, the extremes of the 32-bit range included.
TEST(CascadeWrap, AgreesWithTheFloatingPointTestForNonNegativeLengths) {
    auto floating = [](int coord, int available) { return !(0.7 * static_cast<double>(available) > coord); };
    const int coords[] = {INT_MIN, INT_MIN + 1, -1000, -700, -1, 0, 1, 7, 10, 700, 1000, INT_MAX - 1, INT_MAX};
    const int lengths[] = {0, 1, 7, 10, 700, 1000, 2880, INT_MAX - 1, INT_MAX};
    for (int x : coords)
        for (int a : lengths) EXPECT_EQ(layout::CascadeWraps(x, a), floating(x, a)) << x << " of " << a;
    std::mt19937 rng(20240601);
    std::uniform_int_distribution<int> any(0, INT_MAX);
    std::uniform_int_distribution<int> small(0, 3000);
    std::uniform_int_distribution<int> near(-2, 2);
    for (int i = 0; i < 200000; i++) {
        const int a = i % 2 ? any(rng) : small(rng);
        // Mostly near the threshold, where rounding would show.
        const int x = i % 3 ? static_cast<int>(0.7 * a) + near(rng) : any(rng);
        ASSERT_EQ(layout::CascadeWraps(x, a), floating(x, a)) << x << " of " << a;
    }
}

// For a length below 0 (only an offset larger than the work area gives one)
// the double product can round off an exact 70 %: 0.7 * -2880 comes out a
// hair above -2016. The integer test keeps the rule that exactly 70 % starts
// again on both sides of zero.
TEST(CascadeWrap, ExactSeventyPercentOfANegativeLengthStartsAgain) {
    EXPECT_TRUE(layout::CascadeWraps(-2016, -2880));
    EXPECT_FALSE(layout::CascadeWraps(-2017, -2880));
    EXPECT_TRUE(layout::CascadeWraps(2016, 2880));
    EXPECT_FALSE(layout::CascadeWraps(2015, 2880));
}

TEST(CascadeNext, AdvancesOrStartsAgain) {
    EXPECT_EQ(layout::CascadeNext(70, 23, 70, 954), 93);
    EXPECT_EQ(layout::CascadeNext(645, 23, 70, 954), 70);  // 668 >= 667.8
    EXPECT_EQ(layout::CascadeNext(675, 25, 0, 1000), 0);   // 700 is exactly 70 %
    EXPECT_EQ(layout::CascadeNext(650, 25, 0, 1000), 675);
    // Nothing available: back to the start at once.
    EXPECT_EQ(layout::CascadeNext(1024, 23, 1024, 0), 1024);
    // Near the top of the range the sum is not allowed to wrap round.
    EXPECT_EQ(layout::CascadeNext(INT_MAX - 5, 23, 7, INT_MAX), 7);
    EXPECT_EQ(layout::CascadeNext(INT_MIN + 5, -23, INT_MIN + 5, INT_MIN), INT_MIN);
}

// --- stacking ------------------------------------------------------------------------

TEST(StackStep, AvailableLengthOverCount) {
    EXPECT_EQ(layout::StackStep(738, 5), 147);
    EXPECT_EQ(layout::StackStep(688, 5), 137);
    EXPECT_EQ(layout::StackStep(688, 16), 43);
    EXPECT_EQ(layout::StackStep(954, 14), 68);
    EXPECT_EQ(layout::StackStep(954, 13), 73);
    EXPECT_EQ(layout::StackStep(-976, 3), -325);  // truncates toward zero
}

TEST(StackNext, ComparesTheScreenCoordinateWithTheLength) {
    EXPECT_EQ(layout::StackNext(0, 147, 0, 738), 147);
    EXPECT_EQ(layout::StackNext(652, 43, 50, 688), 50);  // 695 >= 688
    EXPECT_EQ(layout::StackNext(886, 68, 70, 954), 70);  // 954 == 954
    EXPECT_EQ(layout::StackNext(873, 73, 70, 954), 946);
    // Nothing available: every window at the start.
    EXPECT_EQ(layout::StackNext(70, 0, 70, 0), 70);
    EXPECT_EQ(layout::StackNext(2000, -325, 2000, -976), 2000);
    EXPECT_EQ(layout::StackNext(INT_MIN + 1, INT_MIN, 0, INT_MIN), INT_MIN);  // saturates
}

// The whole run of a stacking axis from the pure functions, for the cases the
// stacking commands are judged by.
std::vector<int> StackRun(int start, int available, int count) {
    std::vector<int> out;
    const int step = layout::StackStep(available, count);
    int c = start;
    for (int i = 0; i < count; i++) {
        out.push_back(c);
        c = layout::StackNext(c, step, start, available);
    }
    return out;
}

TEST(StackRun, WithoutAGapAtZeroNothingGoesBack) {
    for (int count = 1; count <= 100; count++) {
        const std::vector<int> run = StackRun(0, 738, count);
        for (int i = 1; i < count; i++) ASSERT_GT(run[i], run[i - 1]) << count << " windows";
    }
}

TEST(StackRun, WithATopGapTheSixteenthGoesBack) {
    const std::vector<int> run = StackRun(50, 688, 16);
    EXPECT_EQ(run[0], 50);
    EXPECT_EQ(run[14], 652);
    EXPECT_EQ(run[15], 50);
}

}  // namespace
