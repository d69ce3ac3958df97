// The desktop of Windows 10 and 11 on the simulated desktop: windows kept from
// view (cloaked) and windows on another virtual desktop are no targets, the
// visible frame inside the invisible resize borders is what is placed and
// sized, windows of a program with more rights are passed over and named, and
// a move onto a monitor of another scale keeps the size asked for.
#include <functional>

#include "app/Layout.h"
#include "arrange_fixture.h"
#include "platform/move_once.h"
#include "platform/size_again.h"

namespace qv {

// Rectangles compared and printed in failure messages (found by ADL).
bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void PrintTo(const RECT& r, std::ostream* os) {
    *os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

}  // namespace qv

using namespace qv;

namespace {

// Windows 11's invisible borders at 100 %: none at the top, where the
// caption is the frame.
constexpr RECT kBorders{7, 0, 7, 7};

RECT Inset(RECT r, RECT b) { return RECT{r.left + b.left, r.top + b.top, r.right - b.right, r.bottom - b.bottom}; }

class ModernDesktopTest : public ArrangeTest {
protected:
    RECT FrameOf(HWND h) const { return Inset(desk.RectOf(h), kBorders); }
    HWND AddBordered(const std::string& name) {
        const HWND h = desk.AddWindow(name, kStartRect);
        desk.SetInvisibleBorders(h, kBorders);
        return h;
    }
    // Whether any call acted on `h` (a system command or a move).
    bool Touched(HWND h) const {
        const std::string name = desk.NameOf(h);
        return !desk.Log("SendMessageA(" + name + ",").empty() || !desk.Log("MoveWindow(" + name + ",").empty();
    }
};

// ===== the targets ===============================================================

struct UnseenCase {
    const char* name;
    std::function<void(SimDesktop&, HWND)> hide;
};

struct CommandCase {
    const char* name;
    std::function<void(TForm1&)> run;
    bool actsOnBelow = true;  // the window under the unseen one
    bool actsOnAbove = true;  // the topmost one
    // (The hot corner has a case of its own below: the unseen window on top.)
};

void PrintTo(const UnseenCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class UnseenWindows : public ModernDesktopTest,
                      public ::testing::WithParamInterface<std::tuple<UnseenCase, CommandCase>> {};

// Every command that collects targets leaves the unseen window alone and
// still acts on the others, which the unseen one sits between.
TEST_P(UnseenWindows, AreNoTargetOfAnyCommand) {
    const auto& [unseen, command] = GetParam();
    const HWND below = desk.AddWindow("below", kStartRect);
    const HWND hidden = desk.AddWindow("hidden", kStartRect);
    const HWND above = desk.AddWindow("above", kStartRect);
    unseen.hide(desk, hidden);
    desk.ClearLog();
    command.run(*form);
    EXPECT_FALSE(Touched(hidden));
    EXPECT_TRUE(desk.Exists(hidden));
    EXPECT_EQ(desk.RectOf(hidden), kStartRect);
    EXPECT_EQ(Touched(below), command.actsOnBelow);
    EXPECT_EQ(Touched(above), command.actsOnAbove);
}

INSTANTIATE_TEST_SUITE_P(
    ModernDesktop, UnseenWindows,
    ::testing::Combine(
        ::testing::Values(UnseenCase{"Cloaked", [](SimDesktop& d, HWND h) { d.SetCloaked(h, true); }},
                          UnseenCase{"OnAnotherDesktop", [](SimDesktop& d, HWND h) { d.SetOnOtherDesktop(h, true); }}),
        ::testing::Values(CommandCase{"Tile", [](TForm1& f) { f.T1Click(nullptr); }},
                          CommandCase{"Cascade", [](TForm1& f) { f.C2Click(nullptr); }},
                          CommandCase{"StackVertically", [](TForm1& f) { f.StackVertically(); }},
                          CommandCase{"StackHorizontally", [](TForm1& f) { f.StackHorizontally(); }},
                          CommandCase{"ArrangeBySettings", [](TForm1& f) { f.ArrangeBySettings(); }},
                          CommandCase{"MinimizeAll", [](TForm1& f) { f.MinimizeAllWindows(); }},
                          CommandCase{"RestoreAll", [](TForm1& f) { f.RestoreAllWindows(); }},
                          CommandCase{"CloseAll", [](TForm1& f) { f.CloseAllWindows(); }},
                          CommandCase{"CloseAllButTop", [](TForm1& f) { f.CloseAllButTopWindow(); }, true, false},
                          CommandCase{"CloseVisible", [](TForm1& f) { f.CloseVisibleWindows(); }})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// Close minimized: the minimized window on another desktop stays.
TEST_F(ModernDesktopTest, CloseMinimizedLeavesAMinimizedWindowOnAnotherDesktop) {
    const HWND here = AddMinimized("here");
    const HWND there = AddMinimized("there");
    desk.SetOnOtherDesktop(there, true);
    form->CloseMinimizedWindows();
    EXPECT_FALSE(desk.Exists(here));
    EXPECT_TRUE(desk.Exists(there));
}

TEST_F(ModernDesktopTest, TileOfThreeWithOneCloakedIsATwoWindowGrid) {
    const auto w = AddWindows(3);
    desk.SetCloaked(w[1], true);
    form->T1Click(nullptr);
    // Two cells side by side over the whole layout area (954 x 738 from x 70).
    EXPECT_EQ(desk.RectOf(w[0]), (RECT{70, 0, 547, 738}));
    EXPECT_EQ(desk.RectOf(w[2]), (RECT{547, 0, 1024, 738}));
}

TEST_F(ModernDesktopTest, TheHotCornerMinimizesTheTopmostWindowAPersonSees) {
    const HWND seen = desk.AddWindow("seen", kStartRect);
    const HWND cloaked = desk.AddWindow("cloaked", kStartRect);
    desk.SetCloaked(cloaked, true);
    desk.SetCursor({0, 0});
    form->Timer1Timer(nullptr);
    EXPECT_TRUE(desk.IsMinimized(seen));
    EXPECT_FALSE(desk.IsMinimized(cloaked));
}

// Where the desktop window manager or the virtual desktops cannot answer, the
// window counts as seen: nothing changes on Wine or Windows 7.
TEST_F(ModernDesktopTest, AWindowNobodyCanAskAboutCountsAsSeen) {
    const auto w = AddWindows(2);
    EXPECT_EQ(form->CollectWindows(true), 2);
    EXPECT_TRUE(desk.Log("DwmGetWindowAttribute").empty());
    // Asked, and answered "seen" for a window the manager does not know.
    desk.UseDwm();
    desk.UseVirtualDesktops();
    EXPECT_EQ(form->CollectWindows(true), 2);
    EXPECT_EQ(desk.Log("DwmGetWindowAttribute(t1,DWMWA_CLOAKED)").size(), 1u);
    EXPECT_EQ(desk.Log("IsWindowOnCurrentVirtualDesktop(t2)").size(), 1u);
}

// ===== the visible frame ===========================================================

TEST_F(ModernDesktopTest, TiledBorderedWindowsTouchAndFillTheirCells) {
    std::vector<HWND> w;
    for (const char* name : {"a", "b", "c", "d"}) w.push_back(AddBordered(name));
    form->T1Click(nullptr);
    // A 2 x 2 grid of 477 x 369 cells from (70, 0): the visible frames are
    // the cells exactly, so neighbours touch without a gap or an overlap.
    EXPECT_EQ(FrameOf(w[0]), (RECT{70, 0, 547, 369}));
    EXPECT_EQ(FrameOf(w[1]), (RECT{547, 0, 1024, 369}));
    EXPECT_EQ(FrameOf(w[2]), (RECT{70, 369, 547, 738}));
    EXPECT_EQ(FrameOf(w[3]), (RECT{547, 369, 1024, 738}));
}

TEST_F(ModernDesktopTest, ACascadesVisibleCornersStepFromTheLayoutAreasCorner) {
    const HWND a = AddBordered("a");
    const HWND b = AddBordered("b");
    form->C2Click(nullptr);
    EXPECT_EQ(FrameOf(a), (RECT{70, 0, 570, 400}));  // the cascade's 500 x 400
    EXPECT_EQ(FrameOf(b), (RECT{93, 23, 593, 423}));
}

TEST_F(ModernDesktopTest, TheStackedColumnStartsAtTheLayoutAreasEdge) {
    const HWND a = AddBordered("a");
    const HWND b = AddBordered("b");
    form->StackVertically();
    EXPECT_EQ(FrameOf(a).left, 70);
    EXPECT_EQ(FrameOf(a).top, 0);
    EXPECT_EQ(FrameOf(b).left, 70);
    EXPECT_EQ(FrameOf(b).top, 369);
    form->StackHorizontally();
    EXPECT_EQ(FrameOf(a).left, 70);
    EXPECT_EQ(FrameOf(b).left, 547);
}

TEST_F(ModernDesktopTest, AResizeGivesTheVisibleFrameTheSizeAsked) {
    const HWND a = AddBordered("a");
    form->ResizeAllWindows(640, 480);
    EXPECT_EQ(FrameOf(a), (RECT{107, 100, 747, 580}));  // its visible corner stays
    // 0 or less keeps the window's own size.
    form->ResizeAllWindows(0, 300);
    EXPECT_EQ(FrameOf(a), (RECT{107, 100, 747, 400}));
}

TEST_F(ModernDesktopTest, AMaximizedBorderedWindowIsPlacedByItsRestoredFrame) {
    const HWND m = AddMaximized("m", kStartRect);
    desk.SetInvisibleBorders(m, kBorders);
    form->CascadeWindows();
    EXPECT_FALSE(desk.IsMaximized(m));
    EXPECT_EQ(FrameOf(m), (RECT{70, 0, 456, 293}));
}

// The frame read while a move is held answers where the move puts it, so a
// resize then a place of the same window (as tile does) lands exactly.
TEST_F(ModernDesktopTest, HeldMovesAnswerTheVisibleFrameTheyWillGive) {
    std::vector<HWND> w{AddBordered("a"), AddBordered("b")};
    MoveOnceDesktop once(desk);
    SetDesktop(&once);
    form->T1Click(nullptr);
    once.EndCommand();
    SetDesktop(&desk);
    EXPECT_EQ(desk.Log("MoveWindow").size(), 2u);
    EXPECT_EQ(FrameOf(w[0]), (RECT{70, 0, 547, 738}));
    EXPECT_EQ(FrameOf(w[1]), (RECT{547, 0, 1024, 738}));
}

TEST(Borders, AFrameOutsideTheRectangleCountsAsNone) {
    const struct {
        RECT frame;
        int left, top, right, bottom;
    } cases[] = {
        {{107, 100, 493, 393}, 7, 0, 7, 7},
        {{100, 100, 500, 400}, 0, 0, 0, 0},
        {{90, 100, 493, 393}, 0, 0, 0, 0},    // sticks out at the left
        {{107, 100, 493, 410}, 0, 0, 0, 0},   // at the bottom
        {{300, 200, 300, 200}, 0, 0, 0, 0},   // empty
    };
    for (const auto& c : cases) {
        const layout::Borders b = layout::BordersBetween(RECT{100, 100, 500, 400}, c.frame);
        EXPECT_EQ((std::vector<int>{b.left, b.top, b.right, b.bottom}),
                  (std::vector<int>{c.left, c.top, c.right, c.bottom}));
    }
}

// ===== windows the system refuses us ===============================================

class RefusedWindows : public ModernDesktopTest {
protected:
    RefusedWindows() : once(desk, [this] { reminded++; }) { SetDesktop(&once); }
    ~RefusedWindows() override { SetDesktop(&desk); }
    // What the message loop does when reminded: the command ends, and the
    // refusals are told.
    void EndOfCommand() {
        once.EndCommand();
        form->TellRefused();
    }
    MoveOnceDesktop once;
    int reminded = 0;
};

TEST_F(RefusedWindows, ARefusedMoveIsPassedOverAndNamedOnce) {
    const auto w = AddWindows(3);
    desk.SetName(w[1], "管理者のウィンドウ");
    desk.Refuses(w[1]);
    form->T1Click(nullptr);
    EXPECT_EQ(reminded, 1);
    EndOfCommand();
    // The others are tiled as if it had moved: the grid had three cells.
    EXPECT_EQ(PosOf(w[0]), XY(70, 0));
    EXPECT_EQ(PosOf(w[2]), XY(70, 369));
    EXPECT_EQ(desk.RectOf(w[1]), kStartRect);
    ASSERT_EQ(shell.Balloons().size(), 1u);
    EXPECT_EQ(shell.Balloons()[0].title, kRefusedTitle);
    EXPECT_NE(shell.Balloons()[0].text.find("\"管理者のウィンドウ\""), std::string::npos);
    EXPECT_NE(shell.Balloons()[0].text.find("administrator"), std::string::npos);
    EXPECT_EQ(shell.Balloons()[0].text.find("\"t1\""), std::string::npos);
    // Again: refused again, but already named this run.
    form->T1Click(nullptr);
    EndOfCommand();
    EXPECT_EQ(shell.Balloons().size(), 1u);
}

TEST_F(RefusedWindows, ARefusedCloseIsPassedOverAndNamedWithANewOne) {
    const auto w = AddWindows(3);
    desk.Refuses(w[0]);
    form->CloseAllWindows();
    EXPECT_EQ(reminded, 1);
    EndOfCommand();
    EXPECT_TRUE(desk.Exists(w[0]));
    EXPECT_FALSE(desk.Exists(w[1]));
    EXPECT_FALSE(desk.Exists(w[2]));
    ASSERT_EQ(shell.Balloons().size(), 1u);
    EXPECT_NE(shell.Balloons()[0].text.find("\"t1\""), std::string::npos);
    // A second refused window later: named, the first one not again.
    const HWND more = desk.AddWindow("t4", kStartRect);
    desk.Refuses(more);
    form->CloseAllWindows();
    EndOfCommand();
    ASSERT_EQ(shell.Balloons().size(), 2u);
    EXPECT_NE(shell.Balloons()[1].text.find("\"t4\""), std::string::npos);
    EXPECT_EQ(shell.Balloons()[1].text.find("\"t1\""), std::string::npos);
}

TEST_F(RefusedWindows, NothingRefusedNamesNothing) {
    AddWindows(2);
    form->T1Click(nullptr);
    form->CloseAllWindows();
    EndOfCommand();
    EXPECT_TRUE(shell.Balloons().empty());
}

// ===== a monitor of another scale =================================================

// The rule the Windows backend moves by: where the window's program took
// another size for the new monitor's scale, the move is made once more.
TEST_F(ModernDesktopTest, AMoveOntoAMonitorOfAnotherScaleSetsTheSizeAgain) {
    desk.SetScaledMonitor(RECT{1024, 0, 2048, 768}, 150);
    const HWND h = desk.AddWindow("h", kStartRect);
    auto move = [&](const RECT& r) { return desk.MoveWindow(h, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE); };
    auto read = [&](RECT* r) { return desk.GetWindowRect(h, r) != FALSE; };
    desk.ClearLog();
    EXPECT_TRUE(MoveSizedAgain(move, read, RECT{1100, 100, 1500, 400}));
    EXPECT_EQ(desk.RectOf(h), (RECT{1100, 100, 1500, 400}));
    EXPECT_EQ(desk.Log("MoveWindow").size(), 2u);
    // On the same monitor the size holds at once: one move.
    desk.ClearLog();
    EXPECT_TRUE(MoveSizedAgain(move, read, RECT{1200, 100, 1600, 400}));
    EXPECT_EQ(desk.RectOf(h), (RECT{1200, 100, 1600, 400}));
    EXPECT_EQ(desk.Log("MoveWindow").size(), 1u);
}

}  // namespace
