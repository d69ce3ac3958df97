// The desktop of Windows 10 and 11, played under Wine by the stand-in dwmapi
// and virtual desktop manager (tests/standins): windows kept from view
// (cloaked) are no targets, and the arrangements place the visible frame
// inside Windows 11's invisible borders. (A window on another virtual
// desktop, which the Linux edition has too, is a case of the shared suite:
// tests/e2e_shared/commands_test.cpp.)
// The window owner marks its windows (":cloaked", ":elsewhere",
// ":bordered"). Run by the CTest entry e2e_standin_tests, which loads the
// stand-ins; skipped elsewhere, as Wine itself has neither.
#include <cstdlib>
#include <cstring>

#include "e2e/e2e_fixture.h"
#include "standins/marks.h"

namespace e2e {
namespace {

constexpr int kBorder = QUORVEL_INVISIBLE_BORDER;

// The visible frame of a bordered window, as the stand-in reports it.
RECT FrameOf(HWND h) {
    RECT r = RectOf(h);
    r.left += kBorder;
    r.right -= kBorder;
    r.bottom -= kBorder;
    return r;
}

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::wstring Spec(const std::wstring& title, int index, const std::wstring& marks) {
    const RECT r = InitialPlace(index);
    return title + L":" + std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L"," +
           std::to_wstring(r.right - r.left) + L"," + std::to_wstring(r.bottom - r.top) + marks;
}

class StandInTest : public QuorvelTest {
protected:
    void SetUp() override {
        const char* on = std::getenv("QUORVEL_STANDINS");
        if (!on || std::strcmp(on, "1") != 0)
            GTEST_SKIP() << "needs the stand-in dwmapi and virtual desktop manager (CTest entry e2e_standin_tests)";
        QuorvelTest::SetUp();
    }

    // The owner's windows, opened one above the other, waited for on screen.
    std::vector<HWND> Open(const std::vector<std::wstring>& specs) {
        std::vector<HWND> out = Foreign().Open(specs);
        EXPECT_EQ(out.size(), specs.size()) << "the window owner did not show its windows";
        return out;
    }

    // Every window has one of the rectangles, each a different one.
    static bool Fill(const std::vector<HWND>& windows, const std::vector<RECT>& frames,
                     RECT (*look)(HWND)) {
        std::vector<bool> taken(frames.size(), false);
        for (HWND h : windows) {
            size_t i = 0;
            while (i < frames.size() && (taken[i] || !Same(look(h), frames[i]))) i++;
            if (i == frames.size()) return false;
            taken[i] = true;
        }
        return true;
    }
};

// Tile with three windows, one of them cloaked: the two a person sees share a
// two-window grid side by side, their visible frames touching; the cloaked
// one is not moved (no empty cell).
TEST_F(StandInTest, TileLeavesNoEmptyCellForACloakedWindow) {
    const std::vector<HWND> w =
        Open({Spec(L"Seen A", 0, L":bordered"), Spec(L"Cloaked", 1, L":cloaked"), Spec(L"Seen B", 2, L":bordered")});
    ASSERT_EQ(w.size(), 3u);
    const RECT cloakedBefore = RectOf(w[1]);
    const std::vector<RECT> cells = TileCells(2, WorkArea(), Gaps{});
    ASSERT_TRUE(Q().Choose(Button::Right, L't'));
    EXPECT_TRUE(WaitUntil([&] { return Fill({w[0], w[2]}, cells, FrameOf); }))
        << Describe(w[0]) << "\n" << Describe(w[2]);
    ASSERT_TRUE(Q().Sync());
    EXPECT_TRUE(Fill({w[0], w[2]}, cells, FrameOf));
    // Side by side, touching: one frame's right edge is the other's left.
    const RECT a = FrameOf(w[0]), b = FrameOf(w[2]);
    EXPECT_TRUE(a.right == b.left || b.right == a.left) << Describe(w[0]) << "\n" << Describe(w[2]);
    EXPECT_TRUE(Same(RectOf(w[1]), cloakedBefore)) << Describe(w[1]);
}

// Cascade: the first window's visible corner is the layout area's corner,
// and its visible frame has the cascade's size.
TEST_F(StandInTest, CascadePutsTheFirstVisibleCornerOnTheLayoutAreasCorner) {
    const std::vector<HWND> w = Open({Spec(L"First", 0, L":bordered"), Spec(L"Second", 1, L":bordered")});
    ASSERT_EQ(w.size(), 2u);
    const Area area = LayoutArea(WorkArea(), Gaps{});
    const int step = GetSystemMetrics(SM_CYCAPTION) + 5;
    const std::vector<RECT> frames{{area.x0, area.y0, area.x0 + 500, area.y0 + 400},
                                   {area.x0 + step, area.y0 + step, area.x0 + step + 500, area.y0 + step + 400}};
    ASSERT_TRUE(Q().Choose(Button::Right, L'c'));
    EXPECT_TRUE(WaitUntil([&] { return Fill(w, frames, FrameOf); })) << Describe(w[0]) << "\n" << Describe(w[1]);
}

// The hot corner minimizes the topmost window a person sees, not the cloaked
// one above it.
TEST_F(StandInTest, TheHotCornerMinimizesTheTopmostWindowAPersonSees) {
    const std::vector<HWND> w = Open({Spec(L"Seen", 0, L""), Spec(L"Cloaked on top", 1, L":cloaked")});
    ASSERT_EQ(w.size(), 2u);
    ASSERT_TRUE(MoveCursor(5, 5));
    EXPECT_TRUE(WaitUntil([&] { return IsIconic(w[0]) != FALSE; })) << Describe(w[0]);
    ASSERT_TRUE(MoveCursor(kRestX, kRestY));
    ASSERT_TRUE(Q().Sync());
    EXPECT_FALSE(IsIconic(w[1])) << Describe(w[1]);
}

}  // namespace
}  // namespace e2e
