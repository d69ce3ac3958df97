// Quorvel's life as a resident program: its tray icon and the menus it opens,
// one copy per session, the settings file read at start and written at exit
// (also when it cannot be written), the hot corner, and a frozen window that
// must not freeze Quorvel with it.
#include "e2e/e2e_fixture.h"

namespace e2e {
namespace {

const WindowPlan kDN{Owner::Driver, State::Normal};
const WindowPlan kON{Owner::Other, State::Normal};

std::vector<std::wstring> FilesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (wcscmp(found.cFileName, L".") && wcscmp(found.cFileName, L"..")) names.push_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

int Height(HWND h) {
    const RECT r = RectOf(h);
    return r.bottom - r.top;
}

TEST_F(QuorvelTest, FirstRunWritesTheDefaultSettingsAtExitAndNothingElse) {
    ASSERT_TRUE(Q().Sync());
    EXPECT_FALSE(Q().SettingsFileExists()) << "nothing is written at start";
    EXPECT_TRUE(WaitUntil([&] { return TrayIconCount() == iconsBefore_ + 1; })) << "one icon in the tray";

    ASSERT_TRUE(Q().Exit());
    EXPECT_EQ(Q().ExitCode(), 0);
    EXPECT_EQ(SettingsLines(), kFirstRunSettings);
    EXPECT_EQ(FilesIn(Q().Folder()), (std::vector<std::wstring>{L"Quorvel.exe", L"Quorvel.ini"}));
    EXPECT_TRUE(WaitUntil([&] { return TrayIconCount() == iconsBefore_; })) << "the icon is removed at exit";
}

TEST_F(QuorvelTest, ASecondStartEndsAtOnceWithCodeZeroAndLeavesOneIcon) {
    ASSERT_TRUE(WaitUntil([&] { return TrayIconCount() == iconsBefore_ + 1; }));
    EXPECT_EQ(Q().StartSecondCopy(), 0);

    ASSERT_TRUE(Q().Sync()) << "the first copy still answers";
    // Every hidden window captioned "Quorvel" on the desktop is the first
    // copy's (its main form and its application window).
    const std::vector<HWND> quorvelWindows =
        TopLevelWindows(0, [&](HWND h) { return !IsWindowVisible(h) && WindowText(h) == L"Quorvel"; });
    EXPECT_FALSE(quorvelWindows.empty());
    for (HWND h : quorvelWindows) EXPECT_EQ(ProcessOf(h), Q().Pid()) << "a second copy's window: " << Describe(h);
    EXPECT_EQ(Q().MainFormCandidates().size(), 1u);
    EXPECT_EQ(TrayIconCount(), iconsBefore_ + 1);
    EXPECT_FALSE(Q().SettingsFileExists()) << "the second copy neither read nor wrote settings";
}

TEST_F(QuorvelTest, PressingTheTrayIconOpensTheShortMenuLeftAndTheFullMenuRight) {
    ASSERT_EQ(iconsBefore_, 0) << "another program's icon shares the tray";
    // Wine hands an injected press to the window its own window tree has at
    // that point. The icon is shown before the tray host has docked it, in a
    // place of its own, and Wine learns the docked place a moment later: the
    // press means something once the icon is the window at its own centre.
    int x = 0, y = 0;
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<HWND> icons = TrayIcons();
        if (icons.size() != 1) return false;
        const RECT icon = RectOf(icons.front());
        x = (icon.left + icon.right) / 2, y = (icon.top + icon.bottom) / 2;
        return WindowFromPoint(POINT{x, y}) == icons.front();
    })) << "the icon is not where the tray shows it\n"
        << DescribeDesktop();

    auto openedBy = [&](bool right) -> int {
        if (!ClickAt(x, y, right)) return -1;
        HWND menu = nullptr;
        WaitUntil([&] {
            std::vector<HWND> menus =
                TopLevelWindows(Q().Pid(), [](HWND h) { return IsWindowVisible(h) && ClassName(h) == L"#32768"; });
            if (!menus.empty()) menu = menus.front();
            return menu != nullptr;
        });
        if (!menu) return -1;
        const int height = Height(menu);
        Q().Dismiss(menu);
        return height;
    };
    const int left = openedBy(false);
    const int right = openedBy(true);
    ASSERT_GT(left, 0) << "a left press on the icon opens no menu";
    ASSERT_GT(right, 0) << "a right press on the icon opens no menu";
    EXPECT_LT(left, right) << "the left menu has 3 items, the right one 13 and 3 separators";
    ASSERT_TRUE(MoveCursor(kRestX, kRestY));
}

// Mouse messages over the icon other than a press open nothing: the next menu
// to appear is the one the right press asked for.
TEST_F(QuorvelTest, OnlyButtonPressesOnTheIconOpenAMenu) {
    HWND fullMenu = Q().OpenMenu(Button::Right);
    ASSERT_TRUE(fullMenu);
    const int fullHeight = Height(fullMenu);
    ASSERT_TRUE(Q().Dismiss(fullMenu));

    for (UINT mouse : {WM_LBUTTONUP, WM_RBUTTONUP, WM_MOUSEMOVE, WM_LBUTTONDBLCLK, WM_MBUTTONDOWN})
        PostMessageW(Q().MainForm(), kTrayNotify, kTrayIconId, mouse);
    HWND menu = Q().OpenMenu(Button::Right);
    ASSERT_TRUE(menu);
    EXPECT_EQ(Height(menu), fullHeight);
    ASSERT_TRUE(Q().Dismiss(menu));
    ASSERT_TRUE(Q().Sync());
    EXPECT_TRUE(TopLevelWindows(Q().Pid(), [](HWND h) {
                    return IsWindowVisible(h) && ClassName(h) == L"#32768";
                }).empty());
}

// --- Settings file ------------------------------------------------------------

// A hand-edited file: values are taken as read (hexadecimal, a blank before
// the digits, a word where a flag belongs gives the default), other lines stay
// where they are, and exit writes the fourteen values back in decimal.
class EditedSettingsTest : public QuorvelTest {
protected:
    bool StartQuorvelInSetUp() override { return false; }
};

TEST_F(EditedSettingsTest, StartReadsAHandEditedFileAndExitRewritesItInPlace) {
    Q().WriteSettingsFile(
        "; tidied by hand\r\n"
        "[OTHER]\r\n"
        "KEEP=me\r\n"
        "[PARAM]\r\n"
        "OFFSET_X=0x64\r\n"
        "PARAMC=2\r\n"
        "LEFT=yes\r\n"
        "TOP= 1\r\n"
        "OFFSET_Y=$1E\r\n"
        "NOTE=left alone\r\n");
    ASSERT_TRUE(StartQuorvel());

    // OFFSET_X=0x64 is a left gap of 100 (LEFT=yes keeps the default, on), and
    // TOP= 1 with OFFSET_Y=$1E a top gap of 30.
    OpenWindows({kDN, kON});
    const std::vector<HWND> order = OrderForArranging();
    ASSERT_TRUE(Q().Choose(Button::Right, L'c'));
    ExpectArranged(order, Cascaded(2, Gaps{100, 30}, 500, 400));

    ASSERT_TRUE(Q().Exit());
    const std::vector<std::string> expected = {
        "; tidied by hand", "[OTHER]",     "KEEP=me",  "[PARAM]",  "OFFSET_X=100", "PARAMC=2", "LEFT=1",
        "TOP=1",            "OFFSET_Y=30", "NOTE=left alone", "WIDTH=0", "HEIGHT=0", "PARAM1=0", "PARAM2=0",
        "PARAM3=0",         "FLAG0=1",     "FLAG1=0",  "FLAG2=0",  "FLAG3=0",
    };
    EXPECT_EQ(SettingsLines(), expected);
}

// The settings file cannot be written: exit shows the error with the file's
// path, and Quorvel stays in the tray; once the file can be written, exit works.
TEST_F(QuorvelTest, AReadOnlySettingsFileKeepsTheProgramRunningWithAnError) {
    Q().WriteSettingsFile("[PARAM]\r\nWIDTH=0\r\n");
    ASSERT_TRUE(SetFileAttributesW(Q().IniPath().c_str(), FILE_ATTRIBUTE_READONLY));
    // Wine keeps the read-only flag as Unix permissions, which do not stop
    // root; the file is therefore also held open without write sharing, as an
    // editor or a backup program may hold it. Either alone makes writing fail.
    std::unique_ptr<void, decltype(&CloseHandle)> held(
        CreateFileW(Q().IniPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
        CloseHandle);
    ASSERT_NE(held.get(), INVALID_HANDLE_VALUE);

    ASSERT_TRUE(Q().Choose(Button::Right, L'x'));
    HWND box = Q().WaitForWindow(L"Quorvel");
    ASSERT_TRUE(box) << "no error box captioned with the program's title; the program "
                     << (Q().Running() ? "still runs" : "has ended");
    const std::wstring text = MessageBoxText(box);
    const std::wstring expected = Q().IniPath() + L" に書き込めません";
    // The standard error display ends the message with a full stop.
    EXPECT_TRUE(text == expected + L"。" || text == expected + L".") << Narrow(text);
    Dialog(Q(), box).Press(VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }));

    ASSERT_TRUE(Q().Sync()) << "the program stays";
    EXPECT_TRUE(Q().Running());
    EXPECT_EQ(TrayIconCount(), iconsBefore_ + 1) << "its icon stays";
    held.reset();
    EXPECT_EQ(Q().SettingsFile(), "[PARAM]\r\nWIDTH=0\r\n");

    ASSERT_TRUE(SetFileAttributesW(Q().IniPath().c_str(), FILE_ATTRIBUTE_NORMAL));
    ASSERT_TRUE(Q().Exit());
    EXPECT_EQ(Q().ExitCode(), 0);
    EXPECT_EQ(Setting("OFFSET_Y"), "50");
}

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

// --- Hot corner ---------------------------------------------------------------

TEST_F(QuorvelTest, TheHotCornerMinimizesTheTopWindowOncePerVisit) {
    std::vector<HWND> windows = OpenWindows({kDN, kON, kDN});
    auto minimized = [&] {
        int n = 0;
        for (HWND h : windows) n += IsIconic(h) ? 1 : 0;
        return n;
    };

    const HWND first = TargetWindows(true).back();
    ASSERT_TRUE(MoveCursor(5, 5));
    EXPECT_TRUE(WaitUntil([&] { return IsIconic(first) != FALSE; }, 3000)) << "the top window is minimized";
    // Resting in the corner minimizes nothing more: there is no event to wait
    // for, so the pointer simply stays for two samples.
    Pump(kTwoTicksMs);
    EXPECT_EQ(minimized(), 1);

    ASSERT_TRUE(MoveCursor(400, 300));
    Pump(kTwoTicksMs);
    EXPECT_EQ(minimized(), 1) << "leaving the corner minimizes nothing";
    const HWND second = TargetWindows(true).back();
    ASSERT_NE(second, first);
    ASSERT_TRUE(MoveCursor(15, 15));
    EXPECT_TRUE(WaitUntil([&] { return IsIconic(second) != FALSE; }, 3000)) << "the next window is minimized";
    Pump(kTwoTicksMs);
    EXPECT_EQ(minimized(), 2);

    // Just beside the zone (16 pixels from the left or the top edge), coming
    // from well outside, is still outside.
    for (POINT beside : {POINT{16, 15}, POINT{15, 16}}) {
        ASSERT_TRUE(MoveCursor(400, 300));
        Pump(kTwoTicksMs);
        ASSERT_TRUE(MoveCursor(beside.x, beside.y));
        Pump(kTwoTicksMs);
        EXPECT_EQ(minimized(), 2) << "at (" << beside.x << "," << beside.y << ")";
    }
    ASSERT_TRUE(MoveCursor(kRestX, kRestY));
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
