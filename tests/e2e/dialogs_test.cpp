// Quorvel's dialogs, worked with the keyboard from the tray menus: the arrange,
// close and environment settings dialogs on their OK, Cancel and error paths,
// the about window, and exit while a dialog is open. What a dialog stored is
// read back from what it does and from the settings file written at exit.
#include "e2e/e2e_fixture.h"

namespace e2e {
namespace {

const wchar_t kArrange[] = L"ウインドウを整頓する";
const wchar_t kClose[] = L"ウインドウを閉じる";
const wchar_t kEnvironment[] = L"動作環境設定";
const wchar_t kAbout[] = L"Quorvel ver.1.7について";
const wchar_t kError[] = L"エラー";

const WindowPlan kDN{Owner::Driver, State::Normal}, kDM{Owner::Driver, State::Minimized};
const WindowPlan kON{Owner::Other, State::Normal}, kOM{Owner::Other, State::Minimized};

class DialogTest : public QuorvelTest {
protected:
    // Opens a dialog from a menu item; a Dialog bound to it, or to nullptr.
    Dialog Open(Button button, wchar_t key, const wchar_t* caption) {
        EXPECT_TRUE(Q().Choose(button, key));
        HWND window = Q().WaitForWindow(caption);
        EXPECT_TRUE(window) << "no dialog \"" << Narrow(caption) << "\"";
        return Dialog(Q(), window);
    }

    // The rectangles of the windows, to show that nothing was arranged.
    static std::vector<RECT> Rects(const std::vector<HWND>& windows) {
        std::vector<RECT> out;
        for (HWND h : windows) out.push_back(RectOf(h));
        return out;
    }
    static bool Unchanged(const std::vector<HWND>& windows, const std::vector<RECT>& rects) {
        for (size_t i = 0; i < windows.size(); i++)
            if (!IsWindow(windows[i]) || IsIconic(windows[i]) || !RectIs(windows[i], rects[i])) return false;
        return true;
    }

    // An error box of Quorvel's: waits for it, reads its text, dismisses it
    // with Enter.
    std::wstring DismissErrorBox(const wchar_t* caption) {
        HWND box = Q().WaitForWindow(caption);
        EXPECT_TRUE(box) << "no message box \"" << Narrow(caption) << "\"";
        if (!box) return L"";
        const std::wstring text = MessageBoxText(box);
        Dialog(Q(), box).Press(VK_RETURN);
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }));
        return text;
    }

    // The topmost shown target window, or nullptr.
    static HWND TopTarget() {
        const std::vector<HWND> shown = TargetWindows(true);
        return shown.empty() ? nullptr : shown.back();
    }

    bool ExitAndCheck() {
        const bool ended = Q().Exit();
        EXPECT_TRUE(ended) << "Quorvel did not end after its exit item";
        EXPECT_EQ(Q().ExitCode(), 0);
        return ended;
    }
};

// --- Arrange dialog --------------------------------------------------------

// Tile in one column with the top strip left free, all chosen with the
// keyboard; Enter on a radio button is OK.
TEST_F(DialogTest, ArrangeOkRunsTheChosenArrangementAndStoresIt) {
    std::vector<HWND> windows = OpenWindows({kDN, kON, kDM, kDN});
    const std::vector<HWND> order = OrderForArranging();
    Dialog d = Open(Button::Left, L'a', kArrange);
    ASSERT_TRUE(d.Window());
    EXPECT_TRUE(d.Checked(L"重ねて表示する"));
    EXPECT_TRUE(d.Checked(L"変える"));
    EXPECT_TRUE(d.Checked(L"左側を空ける"));
    EXPECT_FALSE(d.Checked(L"上側を空ける"));
    EXPECT_FALSE(IsWindowEnabled(d.Control(L"縦に並べる"))) << "the tile layout is greyed while cascade is chosen";

    ASSERT_TRUE(d.Select(L"並べて表示する"));
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(d.Control(L"縦に並べる")) != FALSE; }));
    ASSERT_TRUE(d.Select(L"縦に並べる"));
    ASSERT_TRUE(d.SetCheck(L"上側を空ける", true));
    ASSERT_TRUE(d.Select(L"変える"));
    d.Press(VK_RETURN);
    ASSERT_TRUE(d.WaitClosed());
    ExpectArranged(order, ColumnCells(3, WorkArea(), Gaps{70, 50}));
    EXPECT_TRUE(IsIconic(windows[2]));

    ASSERT_TRUE(ExitAndCheck());
    EXPECT_EQ(Setting("PARAM1"), "1");
    EXPECT_EQ(Setting("PARAM2"), "1");
    EXPECT_EQ(Setting("PARAM3"), "0");
    EXPECT_EQ(Setting("LEFT"), "1");
    EXPECT_EQ(Setting("TOP"), "1");
}

// A fixed size typed into the size fields (one in hexadecimal), confirmed with
// Enter inside the edit: the windows are cascaded at that size.
TEST_F(DialogTest, ArrangeWithTypedSizeCascadesAtThatSize) {
    OpenWindows({kDN, kON, kDN});
    const std::vector<HWND> order = OrderForArranging();
    Dialog d = Open(Button::Right, L'b', kArrange);
    ASSERT_TRUE(d.Window());
    ASSERT_TRUE(d.Select(L"指定する"));
    const std::vector<HWND> edits = d.Edits();
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(edits[0]) && IsWindowEnabled(edits[1]); }));
    ASSERT_TRUE(d.Enter(edits[0], L"300"));  // beside 縦: the height
    ASSERT_TRUE(d.Enter(edits[1], L"$1F4"));  // beside 横: the width, 500
    d.Press(VK_RETURN);
    ASSERT_TRUE(d.WaitClosed());
    ExpectArranged(order, Cascaded(3, Gaps{}, 500, 300));

    ASSERT_TRUE(ExitAndCheck());
    EXPECT_EQ(Setting("PARAM1"), "0");
    EXPECT_EQ(Setting("PARAM3"), "2");
    EXPECT_EQ(Setting("HEIGHT"), "300");
    EXPECT_EQ(Setting("WIDTH"), "500");
}

TEST_F(DialogTest, ArrangeCancelStoresNothingAndArrangesNothing) {
    std::vector<HWND> windows = OpenWindows({kDN, kON});
    const std::vector<RECT> before = Rects(windows);
    Dialog d = Open(Button::Left, L'a', kArrange);
    ASSERT_TRUE(d.Window());
    ASSERT_TRUE(d.Select(L"並べて表示する"));
    ASSERT_TRUE(d.Select(L"横に並べる"));
    ASSERT_TRUE(d.Select(L"指定する"));
    ASSERT_TRUE(d.Enter(d.Edits()[0], L"123"));
    ASSERT_TRUE(d.SetCheck(L"左側を空ける", false));
    ASSERT_TRUE(d.SetCheck(L"上側を空ける", true));
    ASSERT_TRUE(d.Select(L"すべて最小化する"));
    // Minimize all greys out everything it does not use.
    for (const wchar_t* greyed : {L"縦・横に並べる", L"変える", L"指定する", L"左側を空ける", L"上側を空ける"})
        EXPECT_TRUE(WaitUntil([&] { return !IsWindowEnabled(d.Control(greyed)); }, 3000)) << Narrow(greyed);
    for (HWND edit : d.Edits()) EXPECT_FALSE(IsWindowEnabled(edit));
    d.Press(VK_ESCAPE);
    ASSERT_TRUE(d.WaitClosed());
    ASSERT_TRUE(Q().Sync());
    EXPECT_TRUE(Unchanged(windows, before));

    // The next showing shows the stored settings again.
    Dialog again = Open(Button::Right, L'b', kArrange);
    ASSERT_TRUE(again.Window());
    EXPECT_TRUE(again.Checked(L"重ねて表示する"));
    EXPECT_TRUE(again.Checked(L"縦・横に並べる"));
    EXPECT_TRUE(again.Checked(L"変える"));
    EXPECT_TRUE(again.Checked(L"左側を空ける"));
    EXPECT_FALSE(again.Checked(L"上側を空ける"));
    EXPECT_EQ(again.Text(again.Edits()[0]), L"0");
    again.Press(VK_ESCAPE);
    ASSERT_TRUE(again.WaitClosed());

    ASSERT_TRUE(ExitAndCheck());
    EXPECT_EQ(Setting("PARAM1"), "0");
    EXPECT_EQ(Setting("PARAM2"), "0");
    EXPECT_EQ(Setting("PARAM3"), "0");
    EXPECT_EQ(Setting("HEIGHT"), "0");
    EXPECT_EQ(Setting("LEFT"), "1");
    EXPECT_EQ(Setting("TOP"), "0");
}

TEST_F(DialogTest, ArrangeMinimizeAllMinimizesEveryWindow) {
    std::vector<HWND> windows = OpenWindows({kDN, kON, kOM, kDN});
    Dialog d = Open(Button::Right, L'b', kArrange);
    ASSERT_TRUE(d.Window());
    ASSERT_TRUE(d.Select(L"すべて最小化する"));
    d.Press(VK_RETURN);
    ASSERT_TRUE(d.WaitClosed());
    EXPECT_TRUE(WaitUntil([&] {
        for (HWND h : windows)
            if (!IsIconic(h)) return false;
        return true;
    }));

    ASSERT_TRUE(ExitAndCheck());
    EXPECT_EQ(Setting("PARAM1"), "2");
}

// A size that is not an integer: the error box, no arrangement; the choices
// of the radio groups are stored all the same, and a height converted before
// the failing width too.
struct BadSizeCase {
    const char* name;
    const wchar_t* height;  // beside 縦
    const wchar_t* width;   // beside 横
    const char* storedHeight;
};

void PrintTo(const BadSizeCase& c, std::ostream* os) { *os << c.name; }

class ArrangeBadSizeTest : public DialogTest, public ::testing::WithParamInterface<BadSizeCase> {};

TEST_P(ArrangeBadSizeTest, ShowsTheErrorAndArrangesNothing) {
    const BadSizeCase& c = GetParam();
    std::vector<HWND> windows = OpenWindows({kDN, kON});
    const std::vector<RECT> before = Rects(windows);
    Dialog d = Open(Button::Left, L'a', kArrange);
    ASSERT_TRUE(d.Window());
    ASSERT_TRUE(d.Select(L"指定する"));
    ASSERT_TRUE(d.Enter(d.Edits()[0], c.height));
    ASSERT_TRUE(d.Enter(d.Edits()[1], c.width));
    ASSERT_TRUE(d.Select(L"並べて表示する"));
    d.Press(VK_RETURN);

    EXPECT_EQ(DismissErrorBox(kError), L"「ウインドウの大きさの指定」に整数以外の値が入力されています");
    ASSERT_TRUE(d.WaitClosed());
    ASSERT_TRUE(Q().Sync());
    EXPECT_TRUE(Unchanged(windows, before));

    ASSERT_TRUE(ExitAndCheck());
    EXPECT_EQ(Setting("PARAM1"), "1");
    EXPECT_EQ(Setting("PARAM3"), "2");
    EXPECT_EQ(Setting("HEIGHT"), c.storedHeight);
    EXPECT_EQ(Setting("WIDTH"), "0");
}

INSTANTIATE_TEST_SUITE_P(Letters, ArrangeBadSizeTest,
                         ::testing::Values(BadSizeCase{"LettersInHeight", L"abc", L"400", "0"},
                                           BadSizeCase{"DigitsThenLetterInWidth", L"300", L"12x", "300"},
                                           BadSizeCase{"EmptyWidth", L"250", L"", "250"}),
                         [](const ::testing::TestParamInfo<BadSizeCase>& info) {
                             return std::string(info.param.name);
                         });

// --- Close dialog -----------------------------------------------------------

struct CloseCase {
    const char* name;
    const wchar_t* item;
    const char* storedMode;
    // Which of the windows {normal, minimized, normal, minimized} survive.
    bool survives[4];
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class CloseDialogTest : public DialogTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseDialogTest, OkRunsTheChosenRuleAndRemembersIt) {
    const CloseCase& c = GetParam();
    std::vector<HWND> windows = OpenWindows({kDN, kOM, kON, kDM});
    Dialog d = Open(Button::Left, L'w', kClose);
    ASSERT_TRUE(d.Window());
    EXPECT_TRUE(d.Checked(L"すべてのウインドウを閉じる"));
    ASSERT_TRUE(d.Select(c.item));
    d.Press(VK_RETURN);
    ASSERT_TRUE(d.WaitClosed());

    auto done = [&] {
        for (size_t i = 0; i < windows.size(); i++)
            if ((IsWindow(windows[i]) != FALSE) != c.survives[i]) return false;
        return true;
    };
    EXPECT_TRUE(WaitUntil(done));
    ASSERT_TRUE(Q().Sync());
    for (size_t i = 0; i < windows.size(); i++)
        EXPECT_EQ(IsWindow(windows[i]) != FALSE, c.survives[i]) << "window " << i;

    // The choice is preselected at the next showing.
    Dialog again = Open(Button::Left, L'w', kClose);
    ASSERT_TRUE(again.Window());
    EXPECT_TRUE(again.Checked(c.item));
    again.Press(VK_ESCAPE);
    ASSERT_TRUE(again.WaitClosed());

    ASSERT_TRUE(ExitAndCheck());
    EXPECT_EQ(Setting("PARAMC"), c.storedMode);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, CloseDialogTest,
    ::testing::Values(CloseCase{"All", L"すべてのウインドウを閉じる", "0", {false, false, false, false}},
                      // The topmost target, the last opened, is the one spared.
                      CloseCase{"AllButTop", L"一番上のウインドウ以外を閉じる", "1", {false, false, false, true}},
                      CloseCase{"Shown", L"表示されているウインドウを閉じる", "2", {false, true, false, true}},
                      CloseCase{"Minimized", L"最小化されているウインドウを閉じる", "3", {true, false, true, false}}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST_F(DialogTest, CloseCancelClosesNothingAndStoresNothing) {
    std::vector<HWND> windows = OpenWindows({kDN, kOM, kON});
    Dialog d = Open(Button::Left, L'w', kClose);
    ASSERT_TRUE(d.Window());
    ASSERT_TRUE(d.Select(L"表示されているウインドウを閉じる"));
    d.Press(VK_ESCAPE);
    ASSERT_TRUE(d.WaitClosed());
    ASSERT_TRUE(Q().Sync());
    for (HWND h : windows) EXPECT_TRUE(IsWindow(h));

    // A direct close item of the right menu leaves the dialog's choice alone.
    ASSERT_TRUE(Q().Choose(Button::Right, L's'));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(windows[1]); }));
    Dialog again = Open(Button::Left, L'w', kClose);
    ASSERT_TRUE(again.Window());
    EXPECT_TRUE(again.Checked(L"すべてのウインドウを閉じる"));
    again.Press(VK_ESCAPE);
    ASSERT_TRUE(again.WaitClosed());

    ASSERT_TRUE(ExitAndCheck());
    EXPECT_EQ(Setting("PARAMC"), "0");
}

// --- Environment settings dialog --------------------------------------------

// The gap edits, as the dialog lays them out: the upper one is the top gap,
// the lower one the left gap.
struct GapEdits {
    HWND top, left;
};

GapEdits GapEditsOf(const Dialog& d) {
    const std::vector<HWND> edits = d.Edits();
    EXPECT_EQ(edits.size(), 2u);
    if (edits.size() != 2) return {nullptr, nullptr};
    return {edits[0], edits[1]};
}

TEST_F(DialogTest, EnvironmentOkStoresCornersAndGapsAndArrangementsUseThem) {
    Dialog d = Open(Button::Right, L'k', kEnvironment);
    ASSERT_TRUE(d.Window());
    EXPECT_TRUE(d.Checked(L"左上"));
    EXPECT_FALSE(d.Checked(L"右下"));
    GapEdits gaps = GapEditsOf(d);
    ASSERT_TRUE(gaps.left);
    EXPECT_EQ(d.Text(gaps.left), L"70");
    EXPECT_EQ(d.Text(gaps.top), L"50");
    ASSERT_TRUE(d.SetCheck(L"左上", false));
    ASSERT_TRUE(d.SetCheck(L"右下", true));
    ASSERT_TRUE(d.Enter(gaps.left, L"100"));
    d.Press(VK_TAB);
    EXPECT_TRUE(WaitUntil([&] { return d.Focused() == gaps.top; }, 3000))
        << "Tab goes from the left gap (lower) to the top gap (upper)";
    ASSERT_TRUE(d.Enter(gaps.top, L"0"));
    d.Press(VK_RETURN);
    ASSERT_TRUE(d.WaitClosed());

    // The new left gap takes effect at the next arrangement.
    std::vector<HWND> windows = OpenWindows({kDN, kON});
    const std::vector<HWND> order = OrderForArranging();
    ASSERT_TRUE(Q().Choose(Button::Right, L'c'));
    ExpectArranged(order, Cascaded(2, Gaps{100, 0}, 500, 400));

    // The watcher follows the new corners from its next sample on.
    ASSERT_TRUE(MoveCursor(5, 5));
    Pump(kTwoTicksMs);
    EXPECT_FALSE(IsIconic(windows[0]) || IsIconic(windows[1])) << "the top-left corner is no longer watched";
    const HWND top = TargetWindows(true).back();
    ASSERT_TRUE(MoveCursor(1020, 730));
    EXPECT_TRUE(WaitUntil([&] { return IsIconic(top) != FALSE; }, 3000)) << "the bottom-right corner is watched";
    ASSERT_TRUE(MoveCursor(kRestX, kRestY));

    ASSERT_TRUE(ExitAndCheck());
    EXPECT_EQ(Setting("FLAG0"), "0");
    EXPECT_EQ(Setting("FLAG1"), "0");
    EXPECT_EQ(Setting("FLAG2"), "0");
    EXPECT_EQ(Setting("FLAG3"), "1");
    EXPECT_EQ(Setting("OFFSET_X"), "100");
    EXPECT_EQ(Setting("OFFSET_Y"), "0");
}

TEST_F(DialogTest, EnvironmentDropsANegativeGapWithoutAWord) {
    Dialog d = Open(Button::Right, L'k', kEnvironment);
    ASSERT_TRUE(d.Window());
    GapEdits gaps = GapEditsOf(d);
    ASSERT_TRUE(gaps.left);
    ASSERT_TRUE(d.Enter(gaps.left, L"-10"));
    ASSERT_TRUE(d.Enter(gaps.top, L"40"));
    d.Press(VK_RETURN);
    ASSERT_TRUE(d.WaitClosed());
    ASSERT_TRUE(Q().Sync());
    EXPECT_TRUE(Q().ShownWindows(kError).empty()) << "a negative width is dropped silently";

    Dialog again = Open(Button::Right, L'k', kEnvironment);
    ASSERT_TRUE(again.Window());
    GapEdits shown = GapEditsOf(again);
    ASSERT_TRUE(shown.left);
    EXPECT_EQ(again.Text(shown.left), L"70");
    EXPECT_EQ(again.Text(shown.top), L"40");
    again.Press(VK_ESCAPE);
    ASSERT_TRUE(again.WaitClosed());

    ASSERT_TRUE(ExitAndCheck());
    EXPECT_EQ(Setting("OFFSET_X"), "70");
    EXPECT_EQ(Setting("OFFSET_Y"), "40");
}

// The environment dialog with the top-right corner checked and letters typed
// for the left gap: its OK stores the corners, then fails on the letters.
// False when the dialog or its edits are not there.
bool LettersForTheLeftGap(Dialog& d, GapEdits& gaps) {
    if (!d.Window()) return false;
    gaps = GapEditsOf(d);
    return gaps.left && d.SetCheck(L"右上", true) && d.Enter(gaps.left, L"abc");
}

TEST_F(DialogTest, EnvironmentLettersShowTheErrorAndKeepTheGaps) {
    Dialog d = Open(Button::Right, L'k', kEnvironment);
    GapEdits gaps{};
    ASSERT_TRUE(LettersForTheLeftGap(d, gaps));
    ASSERT_TRUE(d.Enter(gaps.top, L"20"));
    d.Press(VK_RETURN);
    EXPECT_EQ(DismissErrorBox(kError), L"正しい数値が入力されていません。\n正の整数を入力してください");
    ASSERT_TRUE(d.WaitClosed());

    ASSERT_TRUE(ExitAndCheck());
    EXPECT_EQ(Setting("FLAG1"), "1") << "the corners are stored before the numbers are read";
    EXPECT_EQ(Setting("OFFSET_X"), "70");
    EXPECT_EQ(Setting("OFFSET_Y"), "50");
}

// Exit chosen while a message box is open (here the environment dialog's
// error box) ends the program: the settings are written, the icon goes, and
// the process with its dialog and the box.
TEST_F(DialogTest, ExitWhileTheErrorBoxIsOpenEndsTheProgram) {
    Dialog d = Open(Button::Right, L'k', kEnvironment);
    GapEdits gaps{};
    ASSERT_TRUE(LettersForTheLeftGap(d, gaps));
    d.Press(VK_RETURN);
    ASSERT_TRUE(Q().WaitForWindow(kError)) << "no message box \"" << Narrow(kError) << "\"";

    ASSERT_TRUE(ExitAndCheck());
    EXPECT_EQ(Setting("FLAG1"), "1") << "the corners are stored before the numbers are read";
    EXPECT_EQ(Setting("OFFSET_X"), "70");
    EXPECT_TRUE(WaitUntil([&] { return TrayIconCount() == iconsBefore_; })) << "the icon is removed";
}

TEST_F(DialogTest, EnvironmentCancelStoresNothing) {
    Dialog d = Open(Button::Right, L'k', kEnvironment);
    ASSERT_TRUE(d.Window());
    GapEdits gaps = GapEditsOf(d);
    ASSERT_TRUE(gaps.left);
    ASSERT_TRUE(d.SetCheck(L"左上", false));
    ASSERT_TRUE(d.SetCheck(L"左下", true));
    ASSERT_TRUE(d.Enter(gaps.left, L"5"));
    ASSERT_TRUE(d.Enter(gaps.top, L"6"));
    d.Press(VK_ESCAPE);
    ASSERT_TRUE(d.WaitClosed());

    ASSERT_TRUE(ExitAndCheck());
    EXPECT_EQ(Setting("FLAG0"), "1");
    EXPECT_EQ(Setting("FLAG2"), "0");
    EXPECT_EQ(Setting("OFFSET_X"), "70");
    EXPECT_EQ(Setting("OFFSET_Y"), "50");
}

// --- About window -----------------------------------------------------------

// Placed with its right edge at the pointer and its bottom on the work area's
// bottom; a second opening moves the same window; a click on the picture hides it.
TEST_F(DialogTest, AboutOpensNearThePointerAndAClickHidesIt) {
    ASSERT_TRUE(Q().Choose(Button::Right, L'a'));
    HWND about = Q().WaitForWindow(kAbout);
    ASSERT_TRUE(about);
    const RECT work = WorkArea();
    RECT r = RectOf(about);
    const int w = r.right - r.left, h = r.bottom - r.top;
    EXPECT_EQ(r.left, kRestX - w);
    EXPECT_EQ(r.top, work.bottom - h);

    ASSERT_TRUE(MoveCursor(600, kRestY));
    ASSERT_TRUE(Q().Choose(Button::Right, L'a'));
    EXPECT_TRUE(WaitUntil([&] { return RectOf(about).left == 600 - w; })) << Describe(about);
    EXPECT_EQ(Q().ShownWindows(kAbout).size(), 1u);
    ASSERT_TRUE(MoveCursor(kRestX, kRestY));

    // A person's click in the middle of the picture.
    r = RectOf(about);
    ASSERT_TRUE(ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(about); }));
    ASSERT_TRUE(MoveCursor(kRestX, kRestY));
    EXPECT_TRUE(Q().Running());
}

// --- A dialog's item chosen while it is open ------------------------------------

// The arrange dialog is disabled under the environment dialog; its item chosen
// again moves it to the pointer but leaves the environment dialog in front and
// taking the keys, with no error box.
TEST_F(DialogTest, AnOpenDialogsItemUnderAnotherModalDialogLeavesThatOneInFront) {
    Dialog arrange = Open(Button::Left, L'a', kArrange);
    ASSERT_TRUE(arrange.Window());
    Dialog environment = Open(Button::Right, L'k', kEnvironment);
    ASSERT_TRUE(environment.Window());
    ASSERT_FALSE(IsWindowEnabled(arrange.Window()));

    ASSERT_TRUE(MoveCursor(700, kRestY));
    const RECT before = RectOf(arrange.Window());
    const int width = before.right - before.left;
    ASSERT_TRUE(Q().Choose(Button::Left, L'a'));
    EXPECT_TRUE(WaitUntil([&] {
        const HWND keys = KeyboardTargetOf(Q().UiThread());
        return RectOf(arrange.Window()).left == 700 - width && IsAbove(environment.Window(), arrange.Window()) &&
               keys && GetAncestor(keys, GA_ROOT) == environment.Window();
    })) << "arrange " << Describe(arrange.Window()) << "\nenvironment " << Describe(environment.Window());
    ASSERT_TRUE(MoveCursor(kRestX, kRestY));
    ASSERT_TRUE(Q().Sync());
    EXPECT_TRUE(IsAbove(environment.Window(), arrange.Window()));
    EXPECT_TRUE(Q().ShownWindows(L"Quorvel").empty()) << "an error box came up";

    PressKey(environment.Window(), VK_ESCAPE);
    ASSERT_TRUE(environment.WaitClosed());
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(arrange.Window()) != FALSE; }));
    PressKey(arrange.Window(), VK_ESCAPE);
    ASSERT_TRUE(arrange.WaitClosed());
    ASSERT_TRUE(ExitAndCheck());
}

struct ItemCase {
    Button button;
    wchar_t key;
    const wchar_t* caption;
};

// Minimize all minimizes Quorvel's own shown dialog too, and a minimized
// dialog has no taskbar button: its item brings it back, restored, near the
// pointer and in front. Esc then closes it (the about window included).
TEST_F(DialogTest, AMinimizedDialogsItemRestoresItNearThePointer) {
    const ItemCase cases[] = {{Button::Left, L'a', kArrange},
                              {Button::Left, L'w', kClose},
                              {Button::Right, L'k', kEnvironment},
                              {Button::Right, L'a', kAbout}};
    for (const ItemCase& c : cases) {
        SCOPED_TRACE(Narrow(c.caption));
        Dialog d = Open(c.button, c.key, c.caption);
        ASSERT_TRUE(d.Window());
        ASSERT_TRUE(Q().Choose(Button::Right, L'm'));
        ASSERT_TRUE(WaitUntil([&] { return IsIconic(d.Window()) != FALSE; })) << "minimize all left the dialog";

        // The pointer stays where it rests: a warp right after minimize all
        // is now and then refused by the X server. Placed by the minimized
        // window's size, the dialog would reach below the work area.
        ASSERT_TRUE(Q().Choose(c.button, c.key));
        EXPECT_TRUE(WaitUntil([&] { return !IsIconic(d.Window()) && d.Shown(); })) << Describe(d.Window());
        ASSERT_TRUE(Q().Sync());
        const RECT r = RectOf(d.Window());
        EXPECT_EQ(r.right, kRestX) << Describe(d.Window());
        EXPECT_EQ(r.bottom, WorkArea().bottom) << Describe(d.Window());
        // Brought forward by its activation, which Wine carries out when the
        // dialog's thread gets to it.
        EXPECT_TRUE(WaitUntil([&] { return TopTarget() == d.Window(); }))
            << "the dialog is not the top window\n" << DescribeDesktop();

        PressKey(d.Window(), VK_ESCAPE);
        EXPECT_TRUE(d.WaitClosed());
    }
    ASSERT_TRUE(ExitAndCheck());
}

// A second start shows the user the copy that runs: a balloon on its icon,
// and its open dialog restored and brought forward.
TEST_F(DialogTest, ASecondStartBringsABalloonAndTheOpenDialogBack) {
    Dialog arrange = Open(Button::Left, L'a', kArrange);
    ASSERT_TRUE(arrange.Window());
    ASSERT_TRUE(Q().Choose(Button::Right, L'm'));
    ASSERT_TRUE(WaitUntil([&] { return IsIconic(arrange.Window()) != FALSE; }));

    EXPECT_EQ(Q().StartSecondCopy(), 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsIconic(arrange.Window()) && arrange.Shown(); }))
        << Describe(arrange.Window());
    EXPECT_TRUE(WaitUntil([] { return BalloonShown(L"Quorvel はすでに起動しています。"); }))
        << "no balloon on the icon";
    EXPECT_EQ(TopTarget(), arrange.Window()) << "the dialog is not the top window";
    EXPECT_EQ(TrayIconCount(), iconsBefore_ + 1);

    PressKey(arrange.Window(), VK_ESCAPE);
    EXPECT_TRUE(arrange.WaitClosed());
    ASSERT_TRUE(ExitAndCheck());
}

// --- Exit while a dialog is open ----------------------------------------------

TEST_F(DialogTest, ExitWhileTheArrangeDialogIsOpenRunsNoArrangement) {
    std::vector<HWND> windows = OpenWindows({kDN, kON});
    const std::vector<RECT> before = Rects(windows);
    Dialog d = Open(Button::Left, L'a', kArrange);
    ASSERT_TRUE(d.Window());
    ASSERT_TRUE(d.Select(L"すべて最小化する"));

    ASSERT_TRUE(ExitAndCheck());
    Pump(100);
    EXPECT_TRUE(Unchanged(windows, before)) << "the open dialog ended as if cancelled";
    EXPECT_EQ(Setting("PARAM1"), "0") << "the open dialog's choice was not applied";
    EXPECT_TRUE(WaitUntil([&] { return TrayIconCount() == iconsBefore_; })) << "the icon is removed";
}

}  // namespace
}  // namespace e2e
