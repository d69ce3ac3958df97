// The window collection and a bulk command on real windows, through the win32
// desktop services.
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

// Fixture that runs the form's window commands on windows it creates itself. The session may show
// other windows too, so its tests look for their own handles in a list and do not compare the
// whole list.
class RealDesktopTest : public ::testing::Test {
protected:
    ::HWND Make(const wchar_t* title, DWORD exStyle, int w, int h, int show, DWORD style = WS_OVERLAPPEDWINDOW) {
        // Each handle is noted as soon as it is created, so TearDown destroys it even when a
        // failed ASSERT leaves the test early.
        created.push_back(realwin::MakeWindow(title, exStyle, style, 100, 100, w, h, show));
        return created.back();
    }
    void SetUp() override {
        // Set before the application and form are built and cleared only after both are gone, so
        // neither outlives the shell object it may use.
        qv::SetShell(&noTray);
        app = std::make_unique<TApplication>();
        // The real main form: its window is a hidden top-level window of this process.
        form = std::make_unique<TForm1>(nullptr);
        mainWindow = reinterpret_cast<::HWND>(static_cast<qv::HWND>(form->Handle));
    }
    void TearDown() override {
        // A test may already have closed some of these windows. DestroyWindow then merely fails,
        // and its result is ignored.
        for (::HWND h : created) DestroyWindow(h);
        form.reset();
        app.reset();
        qv::SetShell(nullptr);
        Pump();
    }
    // Copies the first n entries of the shared WindowList, where n is the count CollectWindows has
    // just returned. The copy keeps one result intact while a later collection refills the list.
    std::vector<::HWND> Listed(int n) {
        std::vector<::HWND> out;
        for (int i = 0; i < n; i++) out.push_back(reinterpret_cast<::HWND>(WindowList[i]));
        return out;
    }
    static bool Contains(const std::vector<::HWND>& v, ::HWND h) {
        return std::find(v.begin(), v.end(), h) != v.end();
    }

    NoTray noTray;
    std::vector<::HWND> created;
    ::HWND mainWindow = nullptr;
    std::unique_ptr<TApplication> app;
    std::unique_ptr<TForm1> form;
};

TEST_F(RealDesktopTest, CollectsOnlyTargetWindowsBottomFirst) {
    ::HWND shown = Make(L"shown", WS_EX_WINDOWEDGE, 300, 200, SW_SHOWNORMAL);
    ::HWND hidden = Make(L"hidden", WS_EX_WINDOWEDGE, 300, 200, -1);
    ::HWND tool = Make(L"tool", WS_EX_TOOLWINDOW, 300, 200, SW_SHOWNORMAL);
    ::HWND minimized = Make(L"minimized", WS_EX_WINDOWEDGE, 300, 200, SW_SHOWMINNOACTIVE);
    ::HWND maximized = Make(L"maximized", WS_EX_WINDOWEDGE, 300, 200, SW_SHOWMAXIMIZED);
    // A frameless pop-up has no minimum size, so it can be shown empty.
    ::HWND zero = Make(L"zero", WS_EX_WINDOWEDGE, 0, 0, SW_SHOWNOACTIVATE, WS_POPUP);
    Pump();
    RECT zr;
    GetWindowRect(zero, &zr);
    // The check on the zero window below means something only if the window really is empty. No
    // extent in one direction is enough.
    ASSERT_TRUE(zr.right == zr.left || zr.bottom == zr.top) << "the platform kept a minimum size";

    std::vector<::HWND> all = Listed(form->CollectWindows(false));
    EXPECT_TRUE(Contains(all, shown));
    EXPECT_TRUE(Contains(all, minimized));
    EXPECT_TRUE(Contains(all, maximized));
    EXPECT_FALSE(Contains(all, hidden));
    EXPECT_FALSE(Contains(all, tool));
    EXPECT_FALSE(Contains(all, zero));
    EXPECT_FALSE(Contains(all, mainWindow));

    std::vector<::HWND> visible = Listed(form->CollectWindows(true));
    EXPECT_TRUE(Contains(visible, shown));
    EXPECT_TRUE(Contains(visible, maximized));
    EXPECT_FALSE(Contains(visible, minimized));

    // Bottom first: the list order follows the real Z-order upward.
    SetWindowPos(shown, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Pump();
    // Collected again because the earlier copy still holds the order from before the raise.
    visible = Listed(form->CollectWindows(true));
    ASSERT_FALSE(visible.empty());
    const auto posShown = std::find(visible.begin(), visible.end(), shown);
    const auto posMax = std::find(visible.begin(), visible.end(), maximized);
    // A smaller index is lower in the stack, so the raised window must come after the maximized
    // one. Other windows may lie between them.
    EXPECT_LT(posMax, posShown);
    std::printf("[ under Wine ] %d targets listed, %d non-minimized\n", static_cast<int>(all.size()),
                static_cast<int>(visible.size()));
}

// A window raised while a walk is under way (activation after a menu closes
// does that) neither ends the walk early nor comes round twice: either would
// leave windows of an arrangement unplaced, or give one two cells.
TEST_F(RealDesktopTest, AWalkSeesEachWindowOnceWhileTheStackChanges) {
    const std::vector<::HWND> ours = {Make(L"a", WS_EX_WINDOWEDGE, 300, 200, SW_SHOWNOACTIVATE),
                                      Make(L"b", WS_EX_WINDOWEDGE, 300, 200, SW_SHOWNOACTIVATE),
                                      Make(L"c", WS_EX_WINDOWEDGE, 300, 200, SW_SHOWNOACTIVATE)};
    Pump();
    struct Raise {
        const char* what;
        size_t after;  // raised once the walk has reached our window number `after`
        size_t which;
    };
    // On the live stack a, b, c each raise would spoil a naive walk. Raising a just after visiting
    // it gives b, c, a, with nothing above a, so the walk would end. Raising b after a gives a, c,
    // b, the wrong order. Raising a after b gives b, c, a, so a would be met twice.
    for (const Raise& r : {Raise{"the window just visited", 0, 0}, Raise{"one still ahead", 0, 1},
                           Raise{"one visited before", 1, 0}}) {
        SCOPED_TRACE(r.what);
        // Raising them in turn leaves a lowest and c highest, which undoes the previous round's
        // raise.
        for (::HWND h : ours) SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        Pump();
        qv::DesktopServices& desktop = qv::Desktop();
        std::vector<::HWND> seen;
        bool raised = false;
        for (qv::HWND w = desktop.GetWindow(form->Handle, GW_HWNDLAST); w;
             w = desktop.GetWindow(w, GW_HWNDPREV)) {
            const ::HWND h = reinterpret_cast<::HWND>(w);
            // Windows of others are passed over uncounted, so the size of seen counts only ours.
            if (!Contains(ours, h)) continue;
            seen.push_back(h);
            if (!raised && seen.size() == r.after + 1) {
                SetWindowPos(ours[r.which], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                raised = true;
            }
        }
        EXPECT_EQ(seen, ours) << "each window once, bottom first, as the stack stood when the walk began";
    }
}

TEST_F(RealDesktopTest, MinimizeAllThenRestoreAllActOnRealWindows) {
    ::HWND a = Make(L"a", WS_EX_WINDOWEDGE, 320, 240, SW_SHOWNORMAL);
    ::HWND b = Make(L"b", WS_EX_WINDOWEDGE, 320, 240, SW_SHOWMAXIMIZED);
    Pump();
    // Read while a is still in its normal state, since a minimized window reports a different
    // rectangle.
    RECT before;
    GetWindowRect(a, &before);

    form->MinimizeAllWindows();
    Pump();
    EXPECT_TRUE(IsIconic(a));
    EXPECT_TRUE(IsIconic(b));

    form->RestoreAllWindows();
    Pump();
    EXPECT_FALSE(IsIconic(a));
    EXPECT_FALSE(IsIconic(b));
    EXPECT_TRUE(IsZoomed(b));  // back to maximized, as it was
    RECT after;
    GetWindowRect(a, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.right, before.right);

    form->CloseAllButTopWindow();
    Pump();
    // At most one, not exactly one: the top window that is spared may be neither a nor b.
    int alive = IsWindow(a) + IsWindow(b);
    EXPECT_LE(alive, 1);
}

}  // namespace
