// The tile and cascade menu commands on real windows, through the win32
// desktop services: the rectangles are read back from the window manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/Unit1.h"
#include "platform/desktop.h"
#include "platform/shell.h"
#include "windows/real_windows.h"

namespace {

using realwin::NoTray;
using realwin::Pump;

// The real desktop services, with a note of every move and system command on
// the way through, so a test knows the order in which the windows were placed
// (Wine restacks its windows while it handles X events, so the Z-order read
// afterwards is not a record of it).
class RecordingDesktop final : public qv::DesktopServices {
public:
    struct Call {
        enum Kind { Restore, ReadRect, Move } kind;
        ::HWND window;
        int x, y, width, height;
    };
    std::vector<Call> calls;

    std::vector<Call> Moves() const {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.kind == Call::Move) out.push_back(c);
        return out;
    }

    qv::HWND GetWindow(qv::HWND h, qv::UINT cmd) override { return real().GetWindow(h, cmd); }
    qv::BOOL IsWindowVisible(qv::HWND h) override { return real().IsWindowVisible(h); }
    qv::LONG GetWindowLongA(qv::HWND h, int index) override { return real().GetWindowLongA(h, index); }
    qv::BOOL GetWindowRect(qv::HWND h, qv::RECT* r) override {
        calls.push_back({Call::ReadRect, Native(h), 0, 0, 0, 0});
        return real().GetWindowRect(h, r);
    }
    qv::BOOL MoveWindow(qv::HWND h, int x, int y, int w, int hgt, qv::BOOL repaint) override {
        calls.push_back({Call::Move, Native(h), x, y, w, hgt});
        return real().MoveWindow(h, x, y, w, hgt, repaint);
    }
    qv::LRESULT SendMessageA(qv::HWND h, qv::UINT msg, qv::WPARAM w, qv::LPARAM l) override {
        if (msg == WM_SYSCOMMAND && w == SC_RESTORE) calls.push_back({Call::Restore, Native(h), 0, 0, 0, 0});
        return real().SendMessageA(h, msg, w, l);
    }
    qv::BOOL SystemParametersInfoA(qv::UINT a, qv::UINT p, void* pv, qv::UINT f) override {
        return real().SystemParametersInfoA(a, p, pv, f);
    }
    int GetSystemMetrics(int index) override { return real().GetSystemMetrics(index); }
    qv::BOOL GetCursorPos(qv::POINT* p) override { return real().GetCursorPos(p); }
    qv::BOOL SetForegroundWindow(qv::HWND h) override { return real().SetForegroundWindow(h); }
    qv::BOOL ShowWindow(qv::HWND h, int cmd) override { return real().ShowWindow(h, cmd); }

private:
    static qv::DesktopServices& real() { return qv::DefaultDesktop(); }
    static ::HWND Native(qv::HWND h) { return reinterpret_cast<::HWND>(h); }
};

class RealArrangeTest : public ::testing::Test {
protected:
    // Sizes stay well above the minimum tracking size of a captioned window.
    ::HWND Make(const wchar_t* title, int show, DWORD exStyle = WS_EX_WINDOWEDGE, int w = 320, int h = 240) {
        created.push_back(realwin::MakeWindow(title, exStyle, WS_OVERLAPPEDWINDOW, 150, 120, w, h, show));
        return created.back();
    }
    void SetUp() override {
        qv::SetShell(&noTray);
        app = std::make_unique<TApplication>();
        // The real main form: its window is a hidden top-level window of this process.
        form = std::make_unique<TForm1>(nullptr);
        // The settings record as it stands without a settings file.
        form->LeaveLeft = true;
        form->OffsetX = 70;
        form->LeaveTop = false;
        form->OffsetY = 50;
        form->ArrangeMethod = 0;
        form->TileLayout = 0;
        form->SizeMode = 0;
        form->SizeWidth = 0;
        form->SizeHeight = 0;
    }
    void TearDown() override {
        qv::SetDesktop(nullptr);
        for (::HWND h : created) DestroyWindow(h);
        form.reset();
        app.reset();
        qv::SetShell(nullptr);
        Pump();
    }
    // From here on the commands' calls are noted. Call it just before the
    // command: the window set-up above it is not the command's doing.
    void Record() { qv::SetDesktop(&recorder); }

    // The non-minimized targets, bottom of the Z-order first.
    std::vector<::HWND> Targets() {
        const int n = form->CollectWindows(true);
        std::vector<::HWND> out;
        for (int i = 0; i < n; i++) out.push_back(reinterpret_cast<::HWND>(WindowList[i]));
        return out;
    }
    // The commands see every shown window of the session, so the test only
    // means something when they see exactly ours.
    void ExpectOnlyOurTargets(std::vector<::HWND> ours) {
        std::vector<::HWND> seen = Targets();
        std::sort(seen.begin(), seen.end());
        std::sort(ours.begin(), ours.end());
        ASSERT_EQ(seen, ours) << "other shown windows on the test display";
    }
    static RECT WorkArea() {
        RECT r{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
        return r;
    }
    // Where a placement move put the window, as the window manager reports it.
    static void ExpectPlacedAs(const RecordingDesktop::Call& move, int index) {
        RECT r{};
        GetWindowRect(move.window, &r);
        EXPECT_EQ(r.left, move.x) << "window " << index;
        EXPECT_EQ(r.top, move.y) << "window " << index;
        EXPECT_EQ(r.right - r.left, move.width) << "window " << index;
        EXPECT_EQ(r.bottom - r.top, move.height) << "window " << index;
    }
    // The restore reached the window before the rectangle that its first move
    // is built on was read (the collection's own reads come earlier).
    void ExpectRestoredBeforeRead(::HWND h) {
        using Call = RecordingDesktop::Call;
        const auto& calls = recorder.calls;
        int restore = -1, move = -1;
        for (int i = 0; i < static_cast<int>(calls.size()); i++) {
            if (calls[i].window != h) continue;
            if (calls[i].kind == Call::Restore && restore < 0) restore = i;
            if (calls[i].kind == Call::Move && move < 0) move = i;
        }
        ASSERT_GE(restore, 0) << "no restore sent";
        ASSERT_GE(move, 0) << "never moved";
        int read = -1;
        for (int i = move - 1; i >= 0 && read < 0; i--)
            if (calls[i].window == h && calls[i].kind == Call::ReadRect) read = i;
        EXPECT_LT(restore, read) << "the rectangle was read before the restore";
    }
    static RECT RectOf(::HWND h) {
        RECT r{};
        GetWindowRect(h, &r);
        return r;
    }

    NoTray noTray;
    std::vector<::HWND> created;
    std::unique_ptr<TApplication> app;
    std::unique_ptr<TForm1> form;
    RecordingDesktop recorder;
};

TEST_F(RealArrangeTest, TileMenuCommandSizesAndPlacesOnAGrid) {
    ::HWND a = Make(L"a", SW_SHOWNORMAL);
    ::HWND b = Make(L"b", SW_SHOWNORMAL);
    ::HWND c = Make(L"c", SW_SHOWMAXIMIZED);
    ::HWND d = Make(L"d", SW_SHOWNORMAL);
    ::HWND iconic = Make(L"iconic", SW_SHOWMINNOACTIVE);
    Pump();
    ASSERT_TRUE(IsZoomed(c));
    WINDOWPLACEMENT iconicBefore{};
    iconicBefore.length = sizeof iconicBefore;
    GetWindowPlacement(iconic, &iconicBefore);
    ExpectOnlyOurTargets({a, b, c, d});

    Record();
    form->T1Click(nullptr);
    // Judged before X events are handled: with no window manager on the test
    // display, Wine takes a window that was shown maximized back to the
    // maximized state from its X properties on the next configure event.
    EXPECT_FALSE(IsZoomed(c));
    ExpectRestoredBeforeRead(c);

    const RECT wa = WorkArea();
    const int x0 = wa.left + 70;
    const int y0 = wa.top;
    const int cellW = (wa.right - wa.left - 70) / 2;  // four windows: 2 x 2
    const int cellH = (wa.bottom - wa.top) / 2;
    // Four resizes at the windows' own corners, then four placements.
    const auto moves = recorder.Moves();
    ASSERT_EQ(moves.size(), 8u);
    std::vector<::HWND> placed;
    for (int i = 0; i < 4; i++) {
        const auto& resize = moves[i];
        EXPECT_EQ(resize.width, cellW);
        EXPECT_EQ(resize.height, cellH);
        // (The restore raised c, so the placing order need not be the resizing order.)
        const auto& move = moves[4 + i];
        EXPECT_EQ(move.x, x0 + (i % 2) * cellW) << "window " << i;
        EXPECT_EQ(move.y, y0 + (i / 2) * cellH) << "window " << i;
        EXPECT_EQ(move.width, cellW) << "window " << i;
        EXPECT_EQ(move.height, cellH) << "window " << i;
        ExpectPlacedAs(move, i);
        placed.push_back(move.window);
    }
    std::sort(placed.begin(), placed.end());
    std::vector<::HWND> ours{a, b, c, d};
    std::sort(ours.begin(), ours.end());
    EXPECT_EQ(placed, ours);
    // The minimized window took no cell and kept its restored place.
    EXPECT_TRUE(IsIconic(iconic));
    WINDOWPLACEMENT iconicAfter{};
    iconicAfter.length = sizeof iconicAfter;
    GetWindowPlacement(iconic, &iconicAfter);
    EXPECT_TRUE(EqualRect(&iconicBefore.rcNormalPosition, &iconicAfter.rcNormalPosition));
    std::printf("[ under Wine ] work area %ld,%ld-%ld,%ld, cell %d x %d\n", wa.left, wa.top, wa.right, wa.bottom,
                cellW, cellH);
}

TEST_F(RealArrangeTest, CascadeMenuCommandResizesThenSteps) {
    ::HWND a = Make(L"a", SW_SHOWNORMAL);
    ::HWND m = Make(L"m", SW_SHOWMAXIMIZED);
    // A dialog-like window keeps its size but is cascaded with the others.
    ::HWND dialog = Make(L"dialog", SW_SHOWNORMAL, WS_EX_CONTROLPARENT | WS_EX_WINDOWEDGE, 330, 250);
    Pump();
    ASSERT_TRUE(IsZoomed(m));
    ExpectOnlyOurTargets({a, m, dialog});

    Record();
    form->C2Click(nullptr);
    EXPECT_FALSE(IsZoomed(m));  // judged before X events; see the tile test
    ExpectRestoredBeforeRead(m);

    const RECT wa = WorkArea();
    const int step = GetSystemMetrics(SM_CYCAPTION) + 5;
    // Two resizes (the dialog-like window is left out), then three placements.
    const auto moves = recorder.Moves();
    ASSERT_EQ(moves.size(), 5u);
    for (int i = 0; i < 2; i++) {
        EXPECT_NE(moves[i].window, dialog);
        EXPECT_EQ(moves[i].width, 500);
        EXPECT_EQ(moves[i].height, 400);
    }
    for (int i = 0; i < 3; i++) {
        const auto& move = moves[2 + i];
        // Three steps stay well short of 70 % of the area: nothing starts again.
        EXPECT_EQ(move.x, wa.left + 70 + i * step) << "window " << i;
        EXPECT_EQ(move.y, wa.top + i * step) << "window " << i;
        if (move.window == dialog) {
            EXPECT_EQ(move.width, 330);
            EXPECT_EQ(move.height, 250);
        } else {
            EXPECT_EQ(move.width, 500) << "window " << i;
            EXPECT_EQ(move.height, 400) << "window " << i;
        }
        ExpectPlacedAs(move, i);
    }
    std::printf("[ under Wine ] caption height %d\n", GetSystemMetrics(SM_CYCAPTION));
}

TEST_F(RealArrangeTest, StackingBySettingsGoesBackWithATopGap) {
    form->ArrangeMethod = 1;
    form->TileLayout = 1;
    form->SizeMode = 1;  // keep sizes: only the corners move
    form->LeaveTop = true;
    // A wide top gap makes the screen coordinate reach the available length
    // early: on a 738-pixel work area the column runs 250, 372, then back.
    form->OffsetY = 250;
    constexpr int kCount = 4;
    std::vector<::HWND> ours;
    for (int i = 0; i < kCount; i++) ours.push_back(Make(L"s", SW_SHOWNOACTIVATE));
    Pump();
    ExpectOnlyOurTargets(ours);
    const std::vector<::HWND> bottomFirst = Targets();

    Record();
    form->ArrangeBySettings();

    const RECT wa = WorkArea();
    const int y0 = wa.top + 250;
    const int available = wa.bottom - wa.top - 250;
    const int step = available / kCount;
    const auto moves = recorder.Moves();  // sizes kept: placements only
    ASSERT_EQ(moves.size(), static_cast<size_t>(kCount));
    int y = y0;
    for (int i = 0; i < kCount; i++) {
        EXPECT_EQ(moves[i].window, bottomFirst[i]) << "not bottom of the Z-order first";
        EXPECT_EQ(moves[i].x, wa.left + 70) << "window " << i;
        EXPECT_EQ(moves[i].y, y) << "window " << i;
        EXPECT_EQ(moves[i].width, 320) << "window " << i;
        EXPECT_EQ(moves[i].height, 240) << "window " << i;
        ExpectPlacedAs(moves[i], i);
        y += step;
        if (y >= available) y = y0;
    }
    if (wa.top == 0 && wa.bottom == 738) {
        EXPECT_EQ(moves[2].y, 250);
        EXPECT_EQ(moves[3].y, 372);
    }
}

}  // namespace
