// Arrange by settings: each combination of method, size mode and tile layout,
// the values outside the dialogs' choices included.
#include <climits>

#include "arrange_fixture.h"

using namespace qv;

namespace {

struct SettingsCase {
    const char* name;
    int arrangeMethod;
    int sizeMode;
    int tileLayout;
    int sizeWidth;
    int sizeHeight;
    // Expected rectangles of a, b and c (empty: all three minimized).
    std::vector<RECT> rects;
};

// Three shown windows of different sizes and one minimized one, on the
// default settings: work area 0,0-1024,738, a 70-pixel left gap, caption 18.
class ArrangeBySettingsTest : public ArrangeTest, public ::testing::WithParamInterface<SettingsCase> {
protected:
    void SetUp() override {
        a = desk.AddWindow("a", {100, 100, 500, 400});  // 400 x 300
        m = AddMinimized("m");
        b = desk.AddWindow("b", {200, 150, 500, 350});  // 300 x 200
        c = desk.AddWindow("c", {10, 20, 610, 420});    // 600 x 400
        mNormal = desk.NormalRectOf(m);
    }
    HWND a = nullptr, b = nullptr, c = nullptr, m = nullptr;
    RECT mNormal{};
};

bool SameRect(const RECT& x, const RECT& y) {
    return x.left == y.left && x.top == y.top && x.right == y.right && x.bottom == y.bottom;
}

std::string Show(const RECT& r) {
    return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + "}";
}

TEST_P(ArrangeBySettingsTest, Arranges) {
    const SettingsCase& sc = GetParam();
    form->ArrangeMethod = sc.arrangeMethod;
    form->SizeMode = sc.sizeMode;
    form->TileLayout = sc.tileLayout;
    form->SizeWidth = sc.sizeWidth;
    form->SizeHeight = sc.sizeHeight;
    form->ArrangeBySettings();

    const HWND shown[] = {a, b, c};
    if (sc.rects.empty()) {
        for (HWND h : shown) EXPECT_TRUE(desk.IsMinimized(h)) << desk.NameOf(h);
    } else {
        for (int i = 0; i < 3; i++) {
            EXPECT_FALSE(desk.IsMinimized(shown[i])) << desk.NameOf(shown[i]);
            EXPECT_TRUE(SameRect(desk.RectOf(shown[i]), sc.rects[i]))
                << desk.NameOf(shown[i]) << " is at " << Show(desk.RectOf(shown[i])) << ", expected "
                << Show(sc.rects[i]);
        }
        // The minimized window is neither moved nor resized.
        EXPECT_TRUE(desk.Log("MoveWindow(m").empty());
        EXPECT_TRUE(SameRect(desk.NormalRectOf(m), mNormal));
    }
    EXPECT_TRUE(desk.IsMinimized(m));
}

// Unchanged desktop, and the rectangles the cascade and tile placements give.
const std::vector<RECT> kUntouched{{100, 100, 500, 400}, {200, 150, 500, 350}, {10, 20, 610, 420}};

INSTANTIATE_TEST_SUITE_P(
    Table, ArrangeBySettingsTest,
    ::testing::Values(
        // --- cascade: (70,0), (93,23), (116,46)
        SettingsCase{"CascadeChange", 0, 0, 0, 0, 0, {{70, 0, 570, 400}, {93, 23, 593, 423}, {116, 46, 616, 446}}},
        SettingsCase{"CascadeKeep", 0, 1, 0, 0, 0, {{70, 0, 470, 300}, {93, 23, 393, 223}, {116, 46, 716, 446}}},
        SettingsCase{"CascadeSpecify640ByUnchanged", 0, 2, 0, 640, -1,
                     {{70, 0, 710, 300}, {93, 23, 733, 223}, {116, 46, 756, 446}}},
        SettingsCase{"CascadeSpecifyZeroKeeps", 0, 2, 0, 0, 0, {{70, 0, 470, 300}, {93, 23, 393, 223}, {116, 46, 716, 446}}},
        // The tile layout plays no part in a cascade.
        SettingsCase{"CascadeKeepIgnoresLayout", 0, 1, 7, 0, 0, {{70, 0, 470, 300}, {93, 23, 393, 223}, {116, 46, 716, 446}}},
        SettingsCase{"CascadeUnknownSizeModeDoesNothing", 0, 3, 0, 640, 480, kUntouched},
        SettingsCase{"CascadeNegativeSizeModeDoesNothing", 0, -1, 0, 640, 480, kUntouched},
        // --- tile grid: 3 windows on 2 x 2 cells of 477 x 369
        SettingsCase{"GridChange", 1, 0, 0, 0, 0, {{70, 0, 547, 369}, {547, 0, 1024, 369}, {70, 369, 547, 738}}},
        SettingsCase{"GridKeep", 1, 1, 0, 0, 0, {{70, 0, 470, 300}, {547, 0, 847, 200}, {70, 369, 670, 769}}},
        SettingsCase{"GridSpecify640ByUnchanged", 1, 2, 0, 640, -1,
                     {{70, 0, 710, 300}, {547, 0, 1187, 200}, {70, 369, 710, 769}}},
        SettingsCase{"GridSpecifyZeroKeeps", 1, 2, 0, 0, 0, {{70, 0, 470, 300}, {547, 0, 847, 200}, {70, 369, 670, 769}}},
        SettingsCase{"GridUnknownSizeModeKeeps", 1, 5, 0, 640, 480,
                     {{70, 0, 470, 300}, {547, 0, 847, 200}, {70, 369, 670, 769}}},
        // --- one column: stacked at steps of 246
        SettingsCase{"VerticalChange", 1, 0, 1, 0, 0, {{70, 0, 1024, 246}, {70, 246, 1024, 492}, {70, 492, 1024, 738}}},
        SettingsCase{"VerticalKeep", 1, 1, 1, 0, 0, {{70, 0, 470, 300}, {70, 246, 370, 446}, {70, 492, 670, 892}}},
        SettingsCase{"VerticalSpecify", 1, 2, 1, 640, 480, {{70, 0, 710, 480}, {70, 246, 710, 726}, {70, 492, 710, 972}}},
        // --- one row: side by side at steps of 318
        SettingsCase{"HorizontalChange", 1, 0, 2, 0, 0, {{70, 0, 388, 738}, {388, 0, 706, 738}, {706, 0, 1024, 738}}},
        SettingsCase{"HorizontalKeep", 1, 1, 2, 0, 0, {{70, 0, 470, 300}, {388, 0, 688, 200}, {706, 0, 1306, 400}}},
        // --- a layout no dialog can choose: the resize step still runs (with
        // the grid's cell), and nothing is placed
        SettingsCase{"UnknownLayoutChangeResizesToTheGridCell", 1, 0, 3, 0, 0,
                     {{100, 100, 577, 469}, {200, 150, 677, 519}, {10, 20, 487, 389}}},
        SettingsCase{"UnknownLayoutKeepDoesNothing", 1, 1, -1, 0, 0, kUntouched},
        SettingsCase{"UnknownLayoutSpecifyOnlyResizes", 1, 2, INT_MAX, 640, -1,
                     {{100, 100, 740, 400}, {200, 150, 840, 350}, {10, 20, 650, 420}}},
        // --- minimize all, and methods no dialog can choose
        SettingsCase{"MinimizeAll", 2, 0, 0, 0, 0, {}},
        SettingsCase{"MinimizeAllIgnoresSizeMode", 2, 3, 9, 640, 480, {}},
        SettingsCase{"MethodThreeDoesNothing", 3, 0, 0, 0, 0, kUntouched},
        SettingsCase{"NegativeMethodDoesNothing", -1, 0, 0, 0, 0, kUntouched},
        SettingsCase{"HugeMethodDoesNothing", INT_MIN, 0, 0, 0, 0, kUntouched}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing happens without a shown target, whatever the settings say, even when
// minimized targets exist and the method is minimize all.
class ArrangeWithoutShownTargetTest : public ArrangeTest, public ::testing::WithParamInterface<int> {};

TEST_P(ArrangeWithoutShownTargetTest, DoesNothing) {
    AddMinimized("m1");
    AddMinimized("m2");
    form->ArrangeMethod = GetParam();
    desk.ClearLog();
    form->ArrangeBySettings();
    EXPECT_TRUE(desk.Log("SendMessageA").empty());
    EXPECT_TRUE(desk.Log("MoveWindow").empty());
    EXPECT_TRUE(desk.Log("SystemParametersInfoA").empty());
    EXPECT_EQ(desk.Log("GetWindow(main,GW_HWNDLAST)").size(), 1u);  // the guard's walk only
}

INSTANTIATE_TEST_SUITE_P(EveryMethod, ArrangeWithoutShownTargetTest, ::testing::Values(0, 1, 2, 3));

// The one case where stacking and the tile menu command part ways: with the
// top gap the sixteenth window of a column goes back to the start point.
TEST_F(ArrangeTest, SixteenInOneColumnDifferFromTheTileMenuCommand) {
    form->LeaveTop = true;
    form->ArrangeMethod = 1;
    form->TileLayout = 1;
    form->SizeMode = 0;
    const auto w = AddWindows(16);

    form->ArrangeBySettings();
    for (HWND h : w) EXPECT_EQ(SizeOf(h), XY(954, 43));
    for (int i = 0; i < 15; i++) EXPECT_EQ(PosOf(w[i]), XY(70, 50 + 43 * i)) << "window " << i + 1;
    EXPECT_EQ(PosOf(w[15]), XY(70, 50));

    form->T1Click(nullptr);
    EXPECT_EQ(PosOf(w[15]), XY(70, 695));
}

TEST_F(ArrangeTest, CascadeByDefaultSettingsMatchesTheCascadeMenuCommand) {
    const auto w = AddWindows(3);
    form->ArrangeBySettings();
    const std::vector<XY> bySettings = Positions(w);
    for (HWND h : w) desk.SetRect(h, kStartRect);
    form->C2Click(nullptr);
    EXPECT_EQ(Positions(w), bySettings);
    for (HWND h : w) EXPECT_EQ(SizeOf(h), XY(500, 400));
}

// The windows vanish from view after the guard has seen them and come back
// before the resize step: with no plan there is nothing to size or place by,
// so nothing is touched (the tile menu command stops the same way).
class TileWithoutPlanTest : public ArrangeTest, public ::testing::WithParamInterface<int> {};

TEST_P(TileWithoutPlanTest, StopsWhenThePlanFindsNoWindow) {
    form->ArrangeMethod = 1;
    form->SizeMode = 0;
    form->TileLayout = GetParam();
    const auto w = AddWindows(3);
    enum { Guard, Planning, After } phase = Guard;
    desk.OnCall([&](const std::string& line) {
        // The plan is the first to read the work area; its walk is the next one.
        if (phase == Guard && line == "SystemParametersInfoA(SPI_GETWORKAREA)") {
            phase = Planning;
            for (HWND h : w) desk.SetVisible(h, false);
        } else if (phase == Planning && EndsWalk(line)) {
            phase = After;
            for (HWND h : w) desk.SetVisible(h, true);
        }
    });
    form->ArrangeBySettings();
    desk.OnCall(nullptr);
    EXPECT_EQ(phase, After);
    EXPECT_TRUE(desk.Log("MoveWindow").empty());
    for (HWND h : w) EXPECT_EQ(PosOf(h), XY(100, 100));
}

INSTANTIATE_TEST_SUITE_P(Layouts, TileWithoutPlanTest, ::testing::Values(0, 1, 2, 3));

TEST_F(ArrangeTest, WindowsClosedBeforeTheArrangementLeaveNothingToDo) {
    form->ArrangeMethod = 1;
    const auto w = AddWindows(2);
    // Both close right after the guard has listed them.
    desk.OnCall([&](const std::string& line) {
        if (line == "SystemParametersInfoA(SPI_GETWORKAREA)")
            for (HWND h : w) desk.DestroyWindow(h);
    });
    form->ArrangeBySettings();
    desk.OnCall(nullptr);
    EXPECT_TRUE(desk.Log("MoveWindow").empty());
}

}  // namespace
