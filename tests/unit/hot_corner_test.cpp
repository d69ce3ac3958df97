// The hot-corner watcher: the zone test and the rising edge over ticks.
#include "app/HotCorner.h"
#include "program_fixture.h"

using namespace qv;
using hotcorner::InWatchedZone;
using hotcorner::Watch;

namespace {

struct ZoneCase {
    POINT p;
    Watch watch;
    bool inside;
};

constexpr Watch kTL{true, false, false, false};
constexpr Watch kTR{false, true, false, false};
constexpr Watch kBL{false, false, true, false};
constexpr Watch kBR{false, false, false, true};
constexpr Watch kAll{true, true, true, true};
constexpr Watch kNone{false, false, false, false};
constexpr int W = 1024;
constexpr int H = 768;

}  // namespace

TEST(HotCornerZone, BoundariesAreStrictAndSigned) {
    const ZoneCase cases[] = {
        {{0, 0}, kTL, true},
        {{15, 15}, kTL, true},
        {{16, 15}, kTL, false},
        {{15, 16}, kTL, false},
        {{W - 16, 0}, kTR, false},
        {{W - 15, 0}, kTR, true},
        {{W - 15, 15}, kTR, true},
        {{W - 15, 16}, kTR, false},
        {{0, H - 16}, kBL, false},
        {{0, H - 15}, kBL, true},
        {{15, H - 1}, kBL, true},
        {{W - 15, H - 15}, kBR, true},
        {{W - 16, H - 15}, kBR, false},
        {{W - 15, H - 16}, kBR, false},
        {{0, 0}, kTR, false},            // a corner whose flag is off is outside
        {{0, 0}, kNone, false},
        {{W - 1, H - 1}, kAll, true},
        {{512, 384}, kAll, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InWatchedZone(c.p, W, H, c.watch), c.inside) << c.p.x << "," << c.p.y;
}

// Other monitors lie past the primary one's edges (negative coordinates to
// the left and above): only the primary monitor's own corner squares count,
// not the edge bands that run on across its neighbours.
TEST(HotCornerZone, OnlyThePrimaryMonitorsCornerSquaresCount) {
    const ZoneCase cases[] = {
        {{-600, 5}, kAll, false},        // the top band of a monitor on the left
        {{-1, 0}, kAll, false},          // one pixel left of the corner
        {{0, -1}, kAll, false},          // one pixel above it (a monitor above)
        {{-5, H - 1}, kAll, false},      // bottom band of a monitor on the left
        {{W + 200, 3}, kAll, false},     // a monitor on the right
        {{W, 0}, kAll, false},           // its first column
        {{W - 1, H}, kAll, false},       // a monitor below
        {{W + 10, H + 10}, kAll, false},
        {{5, -20}, kAll, false},
        {{0, 0}, kTL, true},             // the primary monitor's own corners still count
        {{W - 1, 0}, kTR, true},
        {{0, H - 1}, kBL, true},
        {{W - 1, H - 1}, kBR, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InWatchedZone(c.p, W, H, c.watch), c.inside) << c.p.x << "," << c.p.y;
}

class HotCornerTest : public ProgramTest {
protected:
    // One tick with the pointer at p; returns how many SC_MINIMIZE were sent.
    size_t TickAt(POINT p) {
        desk.SetCursor(p);
        const size_t before = desk.Log("SendMessageA").size();
        form->Timer1Timer(nullptr);
        return desk.Log("SendMessageA").size() - before;
    }
};

TEST_F(HotCornerTest, RisingEdgeOnlyOverASequenceOfTicks) {
    AddWindows(5);
    const struct {
        POINT p;
        size_t minimized;
    } ticks[] = {
        {{500, 400}, 0},
        {{3, 3}, 1},          // entering: one window
        {{4, 4}, 0},          // resting: nothing more
        {{0, 0}, 0},
        {{W - 2, 2}, 0},      // straight into another corner whose flag is off: outside
        {{1, 1}, 1},          // back in: the next one
        {{500, 400}, 0},
        {{2, 2}, 1},
    };
    int i = 0;
    for (const auto& t : ticks) EXPECT_EQ(TickAt(t.p), t.minimized) << "tick " << i++;
}

// A pointer on a monitor left of the primary one, in its top band, is not in
// the top-left corner: nothing is minimized there, and the corner itself
// still works after it.
TEST_F(HotCornerTest, ATopBandLeftOfThePrimaryMonitorMinimizesNothing) {
    AddWindows(2);
    EXPECT_EQ(TickAt({-600, 5}), 0u);
    EXPECT_FALSE(form->WasInCorner);
    EXPECT_EQ(TickAt({3, 3}), 1u);
}

TEST_F(HotCornerTest, MovingBetweenWatchedCornersWithoutATickOutsideMinimizesNothingMore) {
    form->WatchBottomRight = true;
    AddWindows(3);
    EXPECT_EQ(TickAt({1, 1}), 1u);
    EXPECT_EQ(TickAt({W - 1, H - 1}), 0u);
}

TEST_F(HotCornerTest, MinimizesTheTopmostNonMinimizedTarget) {
    const auto w = AddWindows(3);
    SimDesktop::WindowSpec mini;
    mini.minimized = true;
    mini.name = "mini";
    desk.AddWindow(mini);
    TickAt({0, 0});
    EXPECT_TRUE(desk.IsMinimized(w[2]));
    EXPECT_FALSE(desk.IsMinimized(w[1]));
    TickAt({500, 500});
    TickAt({0, 0});
    EXPECT_TRUE(desk.IsMinimized(w[1]));
}

TEST_F(HotCornerTest, FirstTickAlreadyInsideMinimizes) {
    AddWindows(1);
    EXPECT_EQ(TickAt({0, 0}), 1u);
}

TEST_F(HotCornerTest, SwitchingAFlagOnWhileThePointerRestsThereMinimizesAtTheNextTick) {
    AddWindows(2);
    form->WatchTopLeft = false;
    EXPECT_EQ(TickAt({W - 1, 0}), 0u);
    EXPECT_EQ(TickAt({W - 1, 0}), 0u);
    form->WatchTopRight = true;
    EXPECT_EQ(TickAt({W - 1, 0}), 1u);
    EXPECT_EQ(TickAt({W - 1, 0}), 0u);
}

TEST_F(HotCornerTest, EdgeWithNoTargetStillCountsAsInside) {
    EXPECT_EQ(TickAt({0, 0}), 0u);
    EXPECT_TRUE(form->WasInCorner);
    AddWindows(1);
    EXPECT_EQ(TickAt({0, 0}), 0u);  // no new attempt until the pointer leaves
    EXPECT_EQ(TickAt({300, 300}), 0u);
    EXPECT_EQ(TickAt({0, 0}), 1u);
}

TEST_F(HotCornerTest, AllFlagsOffNeverMinimizes) {
    form->WatchTopLeft = false;
    AddWindows(2);
    for (POINT p : {POINT{0, 0}, POINT{W - 1, 0}, POINT{0, H - 1}, POINT{W - 1, H - 1}})
        EXPECT_EQ(TickAt(p), 0u);
}

TEST_F(HotCornerTest, ScreenSizeIsReadAtEveryTick) {
    form->WatchBottomRight = true;
    form->WatchTopLeft = false;
    AddWindows(2);
    desk.SetScreenSize(1280, 960);
    EXPECT_EQ(TickAt({1020, 760}), 0u);
    desk.SetScreenSize(1024, 768);
    EXPECT_EQ(TickAt({1020, 760}), 1u);
}

TEST_F(HotCornerTest, UnreadablePointerCountsAsOutside) {
    AddWindows(2);
    EXPECT_EQ(TickAt({0, 0}), 1u);
    desk.SetCursorReadable(false);
    EXPECT_EQ(TickAt({0, 0}), 0u);
    EXPECT_FALSE(form->WasInCorner);
    desk.SetCursorReadable(true);
    EXPECT_EQ(TickAt({0, 0}), 1u);
}

TEST_F(HotCornerTest, TickReadsOnlyMetricsAndPointerWhenNothingHappens) {
    AddWindows(3);
    desk.ClearLog();
    TickAt({400, 400});
    EXPECT_EQ(desk.Log(), (std::vector<std::string>{"GetSystemMetrics(SM_CXSCREEN)",
                                                     "GetSystemMetrics(SM_CYSCREEN)", "GetCursorPos()"}));
}
