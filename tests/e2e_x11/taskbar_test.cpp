// quorvel's dialogs, worked with the keyboard from the tray menus: the
// arrange, close and environment settings dialogs on their OK, Cancel and
// error paths, the about window's place near the pointer, a dialog's item
// chosen while it is open or minimized, a second start that brings the
// running copy forward, and exit while a dialog is open. What a dialog stored is read back from what it does and
// from the settings file written at exit.
#include "e2e_x11/keyboard_dialog.h"
#include "e2e_x11/x11_fixture.h"

namespace x11e2e {
namespace {

const char kArrange[] = "ウインドウを整頓する";
const char kClose[] = "ウインドウを閉じる";
const char kEnvironment[] = "動作環境設定";
const char kAbout[] = "Quorvel ver.1.7について";
const char kError[] = "エラー";

// Radio items, numbered from 0 in the order the dialogs show them.
enum Method { kCascade = 0, kTile = 1, kMinimizeAll = 2 };
enum SizeMode { kChange = 0, kKeep = 1, kSpecify = 2 };
enum Layout { kGrid = 0, kColumn = 1, kRow = 2 };


class DialogTest : public QuorvelTest {
protected:
    // Opens a dialog from a menu item and waits until it has the focus.
    Window Open(Button button, const char* key, const char* title) {
        EXPECT_TRUE(Q().Choose(button, key));
        const Window window = Q().WaitForWindow(title);
        EXPECT_TRUE(window) << "no dialog \"" << title << "\"";
        EXPECT_TRUE(window && WaitUntil([&] { return ActiveWindow() == window; }))
            << "the dialog \"" << title << "\" has not the focus";
        return window;
    }

    static std::vector<Rect> Rects(const std::vector<Window>& windows) {
        std::vector<Rect> out;
        for (Window w : windows) out.push_back(FrameRect(w));
        return out;
    }
    static bool Unchanged(const std::vector<Window>& windows, const std::vector<Rect>& rects) {
        for (size_t i = 0; i < windows.size(); i++)
            if (!Exists(windows[i]) || Iconic(windows[i]) || !(FrameRect(windows[i]) == rects[i])) return false;
        return true;
    }

    // An error box of quorvel's: waits for it, dismisses it with Enter. Its
    // text is drawn by the toolkit and cannot be read from outside.
    bool DismissErrorBox() {
        const Window box = Q().WaitForWindow(kError);
        EXPECT_TRUE(box) << "no message box \"" << kError << "\"";
        if (!box || !WaitUntil([&] { return ActiveWindow() == box; })) return false;
        PressKey("Return");
        return WaitUntil([&] { return !Exists(box) || !Mapped(box); });
    }

    bool ExitAndCheck() {
        const bool ended = Q().Exit();
        EXPECT_TRUE(ended) << "quorvel did not end after its exit item";
        EXPECT_EQ(Q().ExitCode(), 0);
        return ended;
    }
};

// --- Taskbars ------------------------------------------------------------------

// The dialogs are no programs of their own in a taskbar: as Windows keeps a
// window owned by the hidden application window off the taskbar, each is
// transient for quorvel's application window (never shown) and asks
// taskbars to leave it out. The window commands still act on it as on
// Windows: minimize all minimizes the open dialogs too.
TEST_F(DialogTest, DialogsStayOutOfTaskbarsAndTheCommandsStillActOnThem) {
    const struct {
        Button button;
        const char* key;
        const char* title;
    } dialogs[] = {{Button::Right, "k", kEnvironment}, {Button::Right, "a", kAbout}};
    std::vector<Window> opened;
    for (const auto& dialog : dialogs) {
        SCOPED_TRACE(dialog.title);
        ASSERT_TRUE(Q().Choose(dialog.button, dialog.key));
        const Window w = Q().WaitForWindow(dialog.title);
        ASSERT_TRUE(w) << "no dialog";
        opened.push_back(w);
        EXPECT_FALSE(ListedInTaskbars(w)) << "a taskbar lists the dialog as a program";
        const Window owner = OwnerOf(w);
        EXPECT_TRUE(owner && PidOf(owner) == Q().Pid() && !Mapped(owner))
            << "not transient for quorvel's hidden application window";
        const std::vector<Window> targets = TargetWindows(true);
        EXPECT_NE(std::find(targets.begin(), targets.end(), w), targets.end()) << "no longer a target";
    }
    ASSERT_TRUE(Q().Choose(Button::Right, "m"));
    for (Window w : opened) EXPECT_TRUE(WaitUntil([&] { return Iconic(w); })) << "minimize all left it shown";
}

// --- Arrange dialog --------------------------------------------------------

// Tile in one column with the top strip left free, all chosen with the
// keyboard; Enter on a radio group is OK.
TEST_F(DialogTest, ArrangeOkRunsTheChosenArrangementAndStoresIt) {
    std::vector<Window> windows = OpenWindows({kN, kN, kM, kN});
    const std::vector<Window> order = OrderForArranging();
    KeyboardDialog d = ArrangeDialog(Open(Button::Left, "a", kArrange));
    ASSERT_TRUE(d);
    ASSERT_TRUE(d.Select("整頓の方法", kTile));
    d.Enable("並べて表示する場合", true);
    ASSERT_TRUE(d.Select("並べて表示する場合", kColumn));
    ASSERT_TRUE(d.Toggle("上側を空ける"));
    ASSERT_TRUE(d.Select("ウインドウの大きさを", kChange));
    ASSERT_TRUE(d.Ok());
    ASSERT_TRUE(d.WaitClosed());
    ExpectArranged(order, e2e::ColumnCells(3, Work(), Gaps{70, 50}));
    EXPECT_TRUE(Iconic(windows[2]));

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
    std::vector<Window> windows = OpenWindows({kN, kN, kN});
    const std::vector<Window> order = OrderForArranging();
    KeyboardDialog d = ArrangeDialog(Open(Button::Right, "b", kArrange));
    ASSERT_TRUE(d);
    ASSERT_TRUE(d.Select("ウインドウの大きさを", kSpecify));
    d.Enable("縦", true);
    d.Enable("横", true);
    ASSERT_TRUE(d.Enter("縦", "300"));
    ASSERT_TRUE(d.Enter("横", "$1F4"));  // 500
    ASSERT_TRUE(d.Ok());
    ASSERT_TRUE(d.WaitClosed());
    ExpectArranged(order, Cascaded(3, Gaps{}, 500, 300, windows[0]));

    ASSERT_TRUE(ExitAndCheck());
    EXPECT_EQ(Setting("PARAM1"), "0");
    EXPECT_EQ(Setting("PARAM3"), "2");
    EXPECT_EQ(Setting("HEIGHT"), "300");
    EXPECT_EQ(Setting("WIDTH"), "500");
}

// Cancel after changing every control stores nothing and arranges nothing;
// the next showing shows the stored settings again, so Enter there runs the
// first run's cascade.
TEST_F(DialogTest, ArrangeCancelStoresNothingAndArrangesNothing) {
    std::vector<Window> windows = OpenWindows({kN, kN});
    const std::vector<Rect> before = Rects(windows);
    KeyboardDialog d = ArrangeDialog(Open(Button::Left, "a", kArrange));
    ASSERT_TRUE(d);
    ASSERT_TRUE(d.Select("整頓の方法", kTile));
    d.Enable("並べて表示する場合", true);
    ASSERT_TRUE(d.Select("並べて表示する場合", kRow));
    ASSERT_TRUE(d.Select("ウインドウの大きさを", kSpecify));
    d.Enable("縦", true);
    d.Enable("横", true);
    ASSERT_TRUE(d.Enter("縦", "123"));
    ASSERT_TRUE(d.Toggle("左側を空ける"));
    ASSERT_TRUE(d.Toggle("上側を空ける"));
    ASSERT_TRUE(d.Select("整頓の方法", kMinimizeAll));
    ASSERT_TRUE(d.Cancel());
    ASSERT_TRUE(d.WaitClosed());
    ASSERT_TRUE(Q().Sync());
    EXPECT_TRUE(Unchanged(windows, before));

    const std::vector<Window> order = OrderForArranging();
    KeyboardDialog again = ArrangeDialog(Open(Button::Right, "b", kArrange));
    ASSERT_TRUE(again);
    ASSERT_TRUE(again.Ok());
    ASSERT_TRUE(again.WaitClosed());
    ExpectArranged(order, Cascaded(2, Gaps{}, 500, 400, windows[0]));

    ASSERT_TRUE(ExitAndCheck());
    EXPECT_EQ(Setting("PARAM1"), "0");
    EXPECT_EQ(Setting("PARAM2"), "0");
    EXPECT_EQ(Setting("PARAM3"), "0");
    EXPECT_EQ(Setting("HEIGHT"), "0");
    EXPECT_EQ(Setting("LEFT"), "1");
    EXPECT_EQ(Setting("TOP"), "0");
}

TEST_F(DialogTest, ArrangeMinimizeAllMinimizesEveryWindow) {
    std::vector<Window> windows = OpenWindows({kN, kN, kM, kN});
    KeyboardDialog d = ArrangeDialog(Open(Button::Right, "b", kArrange));
    ASSERT_TRUE(d);
    ASSERT_TRUE(d.Select("整頓の方法", kMinimizeAll));
    ASSERT_TRUE(d.Ok());
    ASSERT_TRUE(d.WaitClosed());
    EXPECT_TRUE(WaitUntil([&] {
        for (Window w : windows)
            if (!Iconic(w)) return false;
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
    const char* height;  // beside 縦
    const char* width;   // beside 横
    const char* storedHeight;
};

void PrintTo(const BadSizeCase& c, std::ostream* os) { *os << c.name; }

class ArrangeBadSizeTest : public DialogTest, public ::testing::WithParamInterface<BadSizeCase> {};

TEST_P(ArrangeBadSizeTest, ShowsTheErrorAndArrangesNothing) {
    const BadSizeCase& c = GetParam();
    std::vector<Window> windows = OpenWindows({kN, kN});
    const std::vector<Rect> before = Rects(windows);
    KeyboardDialog d = ArrangeDialog(Open(Button::Left, "a", kArrange));
    ASSERT_TRUE(d);
    ASSERT_TRUE(d.Select("ウインドウの大きさを", kSpecify));
    d.Enable("縦", true);
    d.Enable("横", true);
    ASSERT_TRUE(d.Enter("縦", c.height));
    ASSERT_TRUE(d.Enter("横", c.width));
    ASSERT_TRUE(d.Select("整頓の方法", kTile));
    ASSERT_TRUE(d.Ok());

    EXPECT_TRUE(DismissErrorBox());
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
                         ::testing::Values(BadSizeCase{"LettersInHeight", "abc", "400", "0"},
                                           BadSizeCase{"DigitsThenLetterInWidth", "300", "12x", "300"},
                                           BadSizeCase{"EmptyWidth", "250", "", "250"}),
                         [](const ::testing::TestParamInfo<BadSizeCase>& info) {
                             return std::string(info.param.name);
                         });

// --- Close dialog -----------------------------------------------------------

struct CloseCase {
    const char* name;
    int item;
    const char* storedMode;
    // Which of the windows {normal, minimized, normal, minimized} survive.
    bool survives[4];
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class CloseDialogTest : public DialogTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseDialogTest, OkRunsTheChosenRuleAndRemembersIt) {
    const CloseCase& c = GetParam();
    std::vector<Window> windows = OpenWindows({kN, kM, kN, kM});
    KeyboardDialog d = CloseDialog(Open(Button::Left, "w", kClose));
    ASSERT_TRUE(d);
    ASSERT_TRUE(d.Select("ウインドウの閉じ方", c.item));
    ASSERT_TRUE(d.Ok());
    ASSERT_TRUE(d.WaitClosed());

    auto done = [&] {
        for (size_t i = 0; i < windows.size(); i++)
            if (Exists(windows[i]) != c.survives[i]) return false;
        return true;
    };
    EXPECT_TRUE(WaitUntil(done));
    ASSERT_TRUE(Q().Sync());
    for (size_t i = 0; i < windows.size(); i++) EXPECT_EQ(Exists(windows[i]), c.survives[i]) << "window " << i;

    ASSERT_TRUE(ExitAndCheck());
    EXPECT_EQ(Setting("PARAMC"), c.storedMode);
}

INSTANTIATE_TEST_SUITE_P(Rules, CloseDialogTest,
                         ::testing::Values(CloseCase{"All", 0, "0", {false, false, false, false}},
                                           // The topmost target, the last opened, is the one spared.
                                           CloseCase{"AllButTop", 1, "1", {false, false, false, true}},
                                           CloseCase{"Shown", 2, "2", {false, true, false, true}},
                                           CloseCase{"Minimized", 3, "3", {true, false, true, false}}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

// Cancel closes nothing; a direct close item of the right menu leaves the
// dialog's choice alone, so OK at the next showing closes all.
TEST_F(DialogTest, CloseCancelClosesNothingAndStoresNothing) {
    std::vector<Window> windows = OpenWindows({kN, kM, kN});
    KeyboardDialog d = CloseDialog(Open(Button::Left, "w", kClose));
    ASSERT_TRUE(d);
    ASSERT_TRUE(d.Select("ウインドウの閉じ方", 2));
    ASSERT_TRUE(d.Cancel());
    ASSERT_TRUE(d.WaitClosed());
    ASSERT_TRUE(Q().Sync());
    for (Window w : windows) EXPECT_TRUE(Exists(w));

    ASSERT_TRUE(Q().Choose(Button::Right, "s"));
    EXPECT_TRUE(WaitUntil([&] { return !Exists(windows[1]); }));
    KeyboardDialog again = CloseDialog(Open(Button::Left, "w", kClose));
    ASSERT_TRUE(again);
    ASSERT_TRUE(again.Ok());
    ASSERT_TRUE(again.WaitClosed());
    EXPECT_TRUE(WaitUntil([&] { return !Exists(windows[0]) && !Exists(windows[2]); })) << "OK closed all";

    ASSERT_TRUE(ExitAndCheck());
    EXPECT_EQ(Setting("PARAMC"), "0");
}

// --- Environment settings dialog --------------------------------------------

// The bottom-left corner stands for the newly watched one: the tray host sits
// in the bottom-right corner, where every click on the icon would visit it.
TEST_F(DialogTest, EnvironmentOkStoresCornersAndGapsAndArrangementsUseThem) {
    KeyboardDialog d = EnvironmentDialog(Open(Button::Right, "k", kEnvironment));
    ASSERT_TRUE(d);
    ASSERT_TRUE(d.Toggle("左上"));
    ASSERT_TRUE(d.Toggle("左下"));
    ASSERT_TRUE(d.Enter("左側を空ける", "100"));
    ASSERT_TRUE(d.Enter("上側を空ける", "0"));
    ASSERT_TRUE(d.Ok());
    ASSERT_TRUE(d.WaitClosed());

    // The new left gap takes effect at the next arrangement.
    std::vector<Window> windows = OpenWindows({kN, kN});
    const std::vector<Window> order = OrderForArranging();
    ASSERT_TRUE(Q().Choose(Button::Right, "c"));
    ExpectArranged(order, Cascaded(2, Gaps{100, 0}, 500, 400, windows[0]));

    // The watcher follows the new corners from its next sample on.
    ASSERT_TRUE(MoveCursor(5, 5));
    SleepMs(kTwoTicksMs);
    EXPECT_FALSE(Iconic(windows[0]) || Iconic(windows[1])) << "the top-left corner is no longer watched";
    const Window top = Targets(true).back();
    const Rect screen = ScreenRect();
    ASSERT_TRUE(MoveCursor(4, screen.bottom - 4));
    EXPECT_TRUE(WaitUntil([&] { return Iconic(top); }, 3000)) << "the bottom-left corner is watched";
    ASSERT_TRUE(MoveCursor(kRestX, kRestY));

    ASSERT_TRUE(ExitAndCheck());
    EXPECT_EQ(Setting("FLAG0"), "0");
    EXPECT_EQ(Setting("FLAG1"), "0");
    EXPECT_EQ(Setting("FLAG2"), "1");
    EXPECT_EQ(Setting("FLAG3"), "0");
    EXPECT_EQ(Setting("OFFSET_X"), "100");
    EXPECT_EQ(Setting("OFFSET_Y"), "0");
}

TEST_F(DialogTest, EnvironmentDropsANegativeGapWithoutAWord) {
    KeyboardDialog d = EnvironmentDialog(Open(Button::Right, "k", kEnvironment));
    ASSERT_TRUE(d);
    ASSERT_TRUE(d.Enter("左側を空ける", "-10"));
    ASSERT_TRUE(d.Enter("上側を空ける", "40"));
    ASSERT_TRUE(d.Ok());
    ASSERT_TRUE(d.WaitClosed());
    ASSERT_TRUE(Q().Sync());
    EXPECT_TRUE(Q().ShownWindows(kError).empty()) << "a negative width is dropped silently";

    ASSERT_TRUE(ExitAndCheck());
    EXPECT_EQ(Setting("OFFSET_X"), "70");
    EXPECT_EQ(Setting("OFFSET_Y"), "40");
}

TEST_F(DialogTest, EnvironmentLettersShowTheErrorAndKeepTheGaps) {
    KeyboardDialog d = EnvironmentDialog(Open(Button::Right, "k", kEnvironment));
    ASSERT_TRUE(d);
    ASSERT_TRUE(d.Toggle("右上"));
    ASSERT_TRUE(d.Enter("左側を空ける", "abc"));
    ASSERT_TRUE(d.Enter("上側を空ける", "20"));
    ASSERT_TRUE(d.Ok());
    EXPECT_TRUE(DismissErrorBox());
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
    KeyboardDialog d = EnvironmentDialog(Open(Button::Right, "k", kEnvironment));
    ASSERT_TRUE(d);
    ASSERT_TRUE(d.Toggle("右上"));
    ASSERT_TRUE(d.Enter("左側を空ける", "abc"));
    ASSERT_TRUE(d.Ok());
    ASSERT_TRUE(Q().WaitForWindow(kError)) << "no message box \"" << kError << "\"";

    ASSERT_TRUE(ExitAndCheck());
    EXPECT_EQ(Setting("FLAG1"), "1") << "the corners are stored before the numbers are read";
    EXPECT_EQ(Setting("OFFSET_X"), "70");
    EXPECT_TRUE(WaitUntil([] { return TrayIcons().empty(); })) << "the icon is removed";
}

TEST_F(DialogTest, EnvironmentCancelStoresNothing) {
    KeyboardDialog d = EnvironmentDialog(Open(Button::Right, "k", kEnvironment));
    ASSERT_TRUE(d);
    ASSERT_TRUE(d.Toggle("左上"));
    ASSERT_TRUE(d.Toggle("左下"));
    ASSERT_TRUE(d.Enter("左側を空ける", "5"));
    ASSERT_TRUE(d.Enter("上側を空ける", "6"));
    ASSERT_TRUE(d.Cancel());
    ASSERT_TRUE(d.WaitClosed());

    ASSERT_TRUE(ExitAndCheck());
    EXPECT_EQ(Setting("FLAG0"), "1");
    EXPECT_EQ(Setting("FLAG2"), "0");
    EXPECT_EQ(Setting("OFFSET_X"), "70");
    EXPECT_EQ(Setting("OFFSET_Y"), "50");
}

// --- Placement near the pointer -----------------------------------------------

// Every dialog is placed with its right edge at the pointer and its bottom on
// the work area's bottom; high up the screen it goes to the work area's top,
// and it never starts left of the work area. The pointer is where the person
// left it when pressing the item's key, after the click on the icon.
struct PlaceCase {
    const char* name;
    int x, y;  // the pointer; a negative value: where the icon was clicked
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class PlacementTest : public DialogTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PlacementTest, AboutOpensBesideThePointerAndAClickHidesIt) {
    const PlaceCase& c = GetParam();
    const Window menu = Q().OpenMenu(Button::Right);
    ASSERT_TRUE(menu);
    const Point clicked = Pointer();
    const Point at = c.x < 0 ? clicked : Point{c.x, c.y};
    ASSERT_TRUE(MoveCursor(at.x, at.y));
    ASSERT_TRUE(Q().PressAccessKey(menu, "a"));
    const Window about = Q().WaitForWindow(kAbout);
    ASSERT_TRUE(about);

    const Rect work = WorkArea();
    const Rect r = FrameRect(about);
    int left = at.x - r.Width(), top = work.bottom - r.Height();
    if (top - at.y > 300) top = work.top;
    if (left < work.left) left = work.left;
    EXPECT_TRUE(WaitUntil([&] { return FrameRect(about).left == left && FrameRect(about).top == top; }))
        << Describe(about) << ", expected at " << left << "," << top;

    // A person's click in the middle of the picture.
    ASSERT_TRUE(ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    EXPECT_TRUE(WaitUntil([&] { return !Mapped(about); }));
    ASSERT_TRUE(MoveCursor(kRestX, kRestY));
    EXPECT_TRUE(Q().Sync());
}

INSTANTIATE_TEST_SUITE_P(Pointer, PlacementTest,
                         ::testing::Values(PlaceCase{"AtTheIcon", -1, -1}, PlaceCase{"LowInTheMiddle", 600, 700},
                                           PlaceCase{"HighUp", 600, 100}, PlaceCase{"NearTheLeftEdge", 100, 700}),
                         [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

// The arrange dialog goes through the same placement, and a second opening
// of the about window moves the one already shown.
TEST_F(DialogTest, TheArrangeDialogAndASecondAboutOpenBesideThePointer) {
    const Window arrange = Open(Button::Left, "a", kArrange);
    ASSERT_TRUE(arrange);
    const Point clicked = Pointer();
    Rect r = FrameRect(arrange);
    EXPECT_EQ(r.right, clicked.x);
    EXPECT_EQ(r.bottom, WorkArea().bottom);
    ASSERT_TRUE(PressKey("Escape"));
    ASSERT_TRUE(WaitUntil([&] { return !Mapped(arrange); }));

    ASSERT_TRUE(Q().Choose(Button::Right, "a"));
    const Window about = Q().WaitForWindow(kAbout);
    ASSERT_TRUE(about);
    const int width = FrameRect(about).Width();
    const Window menu = Q().OpenMenu(Button::Right);
    ASSERT_TRUE(menu);
    ASSERT_TRUE(MoveCursor(500, 650));
    ASSERT_TRUE(Q().PressAccessKey(menu, "a"));
    EXPECT_TRUE(WaitUntil([&] { return FrameRect(about).left == 500 - width; })) << Describe(about);
    EXPECT_EQ(Q().ShownWindows(kAbout).size(), 1u);
    ASSERT_TRUE(MoveCursor(kRestX, kRestY));
}

// --- A dialog's item chosen while it is open ------------------------------------

// The top window a command would act on: docks and panels stay above every
// other window and are no targets.
Window TopClient() {
    const std::vector<Window> targets = TargetWindows(false);
    return targets.empty() ? 0 : targets.back();
}

bool IsAbove(Window upper, Window lower) {
    const std::vector<Window> stack = ClientStacking();
    const auto u = std::find(stack.begin(), stack.end(), upper), l = std::find(stack.begin(), stack.end(), lower);
    return u != stack.end() && l != stack.end() && u > l;
}

// The arrange dialog waits under the environment dialog; its item chosen
// again moves it to the pointer but leaves the environment dialog in front
// and taking the keys, with no error box.
TEST_F(DialogTest, AnOpenDialogsItemUnderAnotherModalDialogLeavesThatOneInFront) {
    const Window arrange = Open(Button::Left, "a", kArrange);
    ASSERT_TRUE(arrange);
    const Window environment = Open(Button::Right, "k", kEnvironment);
    ASSERT_TRUE(environment);

    const Window menu = Q().OpenMenu(Button::Left);
    ASSERT_TRUE(menu);
    ASSERT_TRUE(MoveCursor(600, kRestY));
    ASSERT_TRUE(Q().PressAccessKey(menu, "a"));
    EXPECT_TRUE(WaitUntil([&] { return FrameRect(arrange).right == 600; })) << Describe(arrange);
    EXPECT_TRUE(WaitUntil([&] { return IsAbove(environment, arrange) && ActiveWindow() == environment; }))
        << "arrange " << Describe(arrange) << "\nenvironment " << Describe(environment) << "\nactive "
        << ActiveWindow();
    ASSERT_TRUE(MoveCursor(kRestX, kRestY));
    ASSERT_TRUE(Q().Sync());
    EXPECT_TRUE(IsAbove(environment, arrange));
    EXPECT_EQ(ActiveWindow(), environment);
    EXPECT_TRUE(Q().ShownWindows("Quorvel").empty()) << "an error box came up";

    ASSERT_TRUE(PressKey("Escape"));
    ASSERT_TRUE(WaitUntil([&] { return !Mapped(environment); }));
    ASSERT_TRUE(WaitUntil([&] { return ActiveWindow() == arrange; }));
    ASSERT_TRUE(PressKey("Escape"));
    ASSERT_TRUE(WaitUntil([&] { return !Mapped(arrange); }));
    ASSERT_TRUE(ExitAndCheck());
}

struct ItemCase {
    Button button;
    const char* key;
    const char* caption;
};

// Minimize all minimizes quorvel's own shown dialog too, and a minimized
// dialog is easily lost: its item brings it back, restored, near the pointer
// and in front. Esc then closes it (the about window included).
TEST_F(DialogTest, AMinimizedDialogsItemRestoresItNearThePointer) {
    const ItemCase cases[] = {{Button::Left, "a", kArrange},
                              {Button::Left, "w", kClose},
                              {Button::Right, "k", kEnvironment},
                              {Button::Right, "a", kAbout}};
    for (const ItemCase& c : cases) {
        SCOPED_TRACE(c.caption);
        const Window d = Open(c.button, c.key, c.caption);
        ASSERT_TRUE(d);
        ASSERT_TRUE(Q().Choose(Button::Right, "m"));
        ASSERT_TRUE(WaitUntil([&] { return Iconic(d); })) << "minimize all left the dialog";

        ASSERT_TRUE(Q().Choose(c.button, c.key));
        EXPECT_TRUE(WaitUntil([&] { return !Iconic(d) && Mapped(d) && ActiveWindow() == d; })) << Describe(d);
        ASSERT_TRUE(Q().Sync());
        const Rect r = FrameRect(d);
        EXPECT_EQ(r.right, Pointer().x) << Describe(d);
        EXPECT_EQ(r.bottom, WorkArea().bottom) << Describe(d);
        EXPECT_EQ(TopClient(), d) << "the dialog is not the top window";

        ASSERT_TRUE(WaitUntil([&] { return ActiveWindow() == d; }));
        ASSERT_TRUE(PressKey("Escape"));
        EXPECT_TRUE(WaitUntil([&] { return !Mapped(d); })) << "Esc left " << Describe(d);
    }
    ASSERT_TRUE(ExitAndCheck());
}

// A second start shows the user the copy that runs: a balloon on its icon,
// and its open dialog restored and brought forward.
TEST_F(DialogTest, ASecondStartBringsABalloonAndTheOpenDialogBack) {
    const Window arrange = Open(Button::Left, "a", kArrange);
    ASSERT_TRUE(arrange);
    ASSERT_TRUE(Q().Choose(Button::Right, "m"));
    ASSERT_TRUE(WaitUntil([&] { return Iconic(arrange); }));
    ASSERT_TRUE(Tooltips(Q().Pid()).empty());

    EXPECT_EQ(Q().StartSecondCopy(), 0);
    EXPECT_TRUE(WaitUntil([&] { return !Iconic(arrange) && Mapped(arrange); })) << Describe(arrange);
    // The balloon's text is drawn by the toolkit and cannot be read from
    // outside; that it is the balloon is what the window says of itself.
    EXPECT_TRUE(WaitUntil([&] { return !Tooltips(Q().Pid()).empty(); })) << "no balloon on the icon";
    EXPECT_TRUE(WaitUntil([&] { return TopClient() == arrange && ActiveWindow() == arrange; }))
        << "the dialog is not in front: " << DescribeDesktop();
    EXPECT_EQ(TrayIcons().size(), 1u);

    ASSERT_TRUE(PressKey("Escape"));
    EXPECT_TRUE(WaitUntil([&] { return !Mapped(arrange); }));
    ASSERT_TRUE(ExitAndCheck());
}

// --- Exit while a dialog is open ----------------------------------------------

TEST_F(DialogTest, ExitWhileTheArrangeDialogIsOpenRunsNoArrangement) {
    std::vector<Window> windows = OpenWindows({kN, kN});
    const std::vector<Rect> before = Rects(windows);
    KeyboardDialog d = ArrangeDialog(Open(Button::Left, "a", kArrange));
    ASSERT_TRUE(d);
    ASSERT_TRUE(d.Select("整頓の方法", kMinimizeAll));

    ASSERT_TRUE(ExitAndCheck());
    SleepMs(100);
    EXPECT_TRUE(Unchanged(windows, before)) << "the open dialog ended as if cancelled";
    EXPECT_EQ(Setting("PARAM1"), "0") << "the open dialog's choice was not applied";
    EXPECT_TRUE(WaitUntil([] { return TrayIcons().empty(); })) << "the icon is removed";
}

}  // namespace
}  // namespace x11e2e
