// Quorvel's life as a resident program where it is the Windows edition's
// own: Alt+F4 reaching the hidden main form that a tray command leaves
// active (under X11 that window is never active), and a window whose thread
// stopped answering (Windows' hung windows, which the program passes over).
// What both editions share is in tests/e2e_shared/lifecycle_test.cpp.
#include "e2e/e2e_fixture.h"

namespace e2e {
namespace {

const WindowPlan kDN{Owner::Driver, State::Normal};
const WindowPlan kON{Owner::Other, State::Normal};

// --- Alt+F4 after a tray command -------------------------------------------------

// A tray command leaves the hidden main form the active window of Quorvel's
// thread (it is put in the foreground before its menu opens), so an Alt+F4
// meant for the window in front reaches it. Quorvel stays; exit still works.
TEST_F(QuorvelTest, AltF4AfterATrayCommandLeavesTheProgramRunning) {
    std::vector<HWND> windows = OpenWindows({kDN});
    ASSERT_TRUE(Q().Choose(Button::Left, L'r'));
    ASSERT_TRUE(Q().Sync());
    const HWND target = KeyboardTargetOf(Q().UiThread());
    ASSERT_TRUE(target) << "no window of Quorvel's takes the keys";
    EXPECT_EQ(GetAncestor(target, GA_ROOT), Q().MainForm()) << Describe(target);

    PressWithAlt(target, VK_F4);
    ASSERT_TRUE(Q().Sync()) << "Alt+F4 ended the program";
    EXPECT_TRUE(Q().Running());
    EXPECT_EQ(TrayIconCount(), iconsBefore_ + 1);
    EXPECT_FALSE(Q().SettingsFileExists()) << "Alt+F4 ran the exit sequence";
    EXPECT_TRUE(IsWindowVisible(windows[0]));

    ASSERT_TRUE(Q().Exit());
    EXPECT_EQ(Q().ExitCode(), 0);
    EXPECT_TRUE(Q().SettingsFileExists());
}

// --- A window that stops answering --------------------------------------------

// A window whose thread has stopped pumping messages for more than five
// seconds is hung; Quorvel's commands pass it over instead of waiting on it.
TEST_F(QuorvelTest, AHungWindowDoesNotFreezeTheProgram) {
    std::vector<HWND> windows = OpenWindows({kDN, kON});
    std::vector<HWND> hung = Foreign().Open({L"Hung window:600,300,300,200:hang"});
    ASSERT_EQ(hung.size(), 1u);
    windows.push_back(hung.front());
    ASSERT_TRUE(WaitUntil([&] { return IsHungAppWindow(hung.front()) != FALSE; }, 15000))
        << "the window owner's thread did not stop answering";

    ASSERT_TRUE(Q().Choose(Button::Right, L'm'));
    EXPECT_TRUE(WaitUntil([&] { return IsIconic(windows[0]) && IsIconic(windows[1]); }))
        << "minimize all stopped at the hung window";
    ASSERT_TRUE(Q().Sync()) << "the program answers again";

    ASSERT_TRUE(Q().Choose(Button::Right, L'r'));
    EXPECT_TRUE(WaitUntil([&] { return !IsIconic(windows[0]) && !IsIconic(windows[1]); }));

    // Tile and cascade move and resize every window; the hung one is left as
    // it is, and the program answers right after each.
    const RECT hungBefore = RectOf(hung.front());
    for (wchar_t arrangement : {L't', L'c'}) {
        ASSERT_TRUE(Q().Choose(Button::Right, arrangement));
        ASSERT_TRUE(Q().Sync()) << "the arrangement waited on the hung window";
        EXPECT_TRUE(RectIs(hung.front(), hungBefore));
    }
    EXPECT_TRUE(WaitUntil([&] { return RectOf(windows[0]).right - RectOf(windows[0]).left == 500; }))
        << "the windows that answer are cascaded";

    // The hot corner minimizes the top window, whichever it is.
    ASSERT_TRUE(MoveCursor(5, 5));
    Pump(kTwoTicksMs);
    ASSERT_TRUE(MoveCursor(kRestX, kRestY));
    ASSERT_TRUE(Q().Sync()) << "the hot corner did not freeze the program";

    ASSERT_TRUE(Q().Exit());
    EXPECT_EQ(Q().ExitCode(), 0);
}

}  // namespace
}  // namespace e2e
