// Quorvel's life as a resident program where it is the Windows edition's
// own: Alt+F4 reaching the hidden main form that a tray command leaves
// active (under X11 that window is never active), a window whose thread
// stopped answering (Windows' hung windows, which the program passes over),
// and a close that waits on a window asking its user (under X11 a close is
// asked for, never waited on).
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

// --- A verb given up on while a close waits ----------------------------------------

// `Quorvel.exe ARGS` as a shell starts it, not waited for here.
HANDLE StartVerb(const std::wstring& args) {
    std::wstring command = L"\"" + QuorvelSession::exePath + L"\" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si,
                        &pi))
        return nullptr;
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

long ExitCodeOf(HANDLE process) {
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    return static_cast<long>(code);
}

// A close rule sends each close and waits for it, as Windows' own commands
// do; a window that asks its user first holds the command until answered. A
// verb given meanwhile was told it had not run (its caller gave up): once
// the close is done, it must not run after all.
TEST_F(QuorvelTest, AVerbGivenUpOnWhileACloseWaitsForItsWindowNeverRunsLater) {
    const std::vector<HWND> windows = OpenWindows({kDN, kON});
    const std::vector<HWND> asks = Foreign().Open({L"Unsaved text:600,300,300,200:min:asks"});
    ASSERT_EQ(asks.size(), 1u);
    const RECT before[] = {RectOf(windows[0]), RectOf(windows[1])};

    HANDLE close = StartVerb(L"close-minimized --timeout=120");
    ASSERT_TRUE(close);
    HWND prompt = nullptr;
    EXPECT_TRUE(WaitUntil([&] { return (prompt = FindWindowW(L"#32770", L"Unsaved changes")) != nullptr; }, 30000))
        << "the window was not asked to close";
    HANDLE tile = StartVerb(L"tile --timeout=2");
    ASSERT_TRUE(tile);
    EXPECT_TRUE(WaitForExit(tile, 30000));
    EXPECT_EQ(ExitCodeOf(tile), 4) << "the tile given while the close waited did not time out";
    CloseHandle(tile);

    if (prompt) PostMessageW(prompt, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitForExit(close, 30000));
    EXPECT_EQ(ExitCodeOf(close), 0);
    CloseHandle(close);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(asks[0]); })) << "the window that asked is still open";

    ASSERT_TRUE(Q().Sync());
    for (size_t i = 0; i < 2; i++)
        EXPECT_TRUE(RectIs(windows[i], before[i])) << "the tile given up on ran later: " << RectText(RectOf(windows[i]));
    ASSERT_TRUE(Q().Exit());
}

}  // namespace
}  // namespace e2e
