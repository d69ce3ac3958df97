// The program's dialogs, worked with the keyboard from the tray menus and
// written once for both editions over the driver interface (driver.h): the
// arrange, close and environment settings dialogs on their OK, Cancel and
// error paths, the about window's place beside the pointer, a dialog's item
// chosen while it is open or minimized, a second start that brings the
// running copy's dialog forward, and exit while a dialog is open. What a
// dialog stored is read back from what it does and from the settings file
// written at exit; what it shows is read where the edition can read it.
#include <algorithm>
#include <string>
#include <vector>

#include "e2e_shared/fixture.h"

namespace shared_e2e {
namespace {

const WindowPlan kDN{kN, Owner::Driver}, kDM{kM, Owner::Driver};
const WindowPlan kON{kN, Owner::Other}, kOM{kM, Owner::Other};

// The arrange dialog: its radio groups and their items, the size fields by
// the labels beside them, the check boxes for the free strips.
constexpr char kMethod[] = "整頓の方法";
constexpr char kCascade[] = "重ねて表示する";
constexpr char kTile[] = "並べて表示する";
constexpr char kMinimizeAll[] = "すべて最小化する";
constexpr char kSize[] = "ウインドウの大きさを";
constexpr char kChange[] = "変える";
constexpr char kSpecify[] = "指定する";
constexpr char kLayout[] = "並べて表示する場合";
constexpr char kGrid[] = "縦・横に並べる";
constexpr char kColumn[] = "縦に並べる";
constexpr char kRow[] = "横に並べる";
constexpr char kHeight[] = "縦";
constexpr char kWidth[] = "横";
// Check boxes in the arrange dialog, the gap fields' labels in the
// environment dialog.
constexpr char kLeft[] = "左側を空ける";
constexpr char kTop[] = "上側を空ける";

// The close dialog's group and items.
constexpr char kRule[] = "ウインドウの閉じ方";
constexpr char kCloseAll[] = "すべてのウインドウを閉じる";
constexpr char kCloseAllButTop[] = "一番上のウインドウ以外を閉じる";
constexpr char kCloseShown[] = "表示されているウインドウを閉じる";
constexpr char kCloseMinimized[] = "最小化されているウインドウを閉じる";

// The environment dialog's corners, in the order of Corner and of the
// settings' FLAG0..3.
const char* const kCorners[] = {"左上", "右上", "左下", "右下"};
const char* CornerBox(Corner c) { return kCorners[static_cast<int>(c)]; }
std::string CornerFlag(Corner c) { return "FLAG" + std::to_string(static_cast<int>(c)); }

constexpr char kSizeNotInteger[] = "「ウインドウの大きさの指定」に整数以外の値が入力されています";
constexpr char kNotANumber[] = "正しい数値が入力されていません。\n正の整数を入力してください";
constexpr char kAlreadyRunning[] = "Quorvel はすでに起動しています。";

class DialogTest : public DriverTest {
protected:
    // Checks a message box's text where the edition reads it.
    static void ExpectSays(const std::optional<std::string>& text, const std::string& want) {
        if (text) {
            EXPECT_EQ(*text, want);
        }
    }
    bool Exists(WindowId w) { return D().LookAt(w).exists; }
};

// --- Arrange dialog --------------------------------------------------------

// Tile in one column with the top strip left free, all chosen with the
// keyboard; Enter on a radio group is OK.
TEST_F(DialogTest, ArrangeOkRunsTheChosenArrangementAndStoresIt) {
    const std::vector<WindowId> windows = OpenWindows({kDN, kON, kDM, kDN});
    ASSERT_EQ(windows.size(), 4u);
    const std::vector<WindowId> order = OrderForArranging();
    const auto d = Open(Menu::Left, "a", kArrangeTitle);
    ASSERT_TRUE(d);
    ExpectChecked(*d, kCascade, true);
    ExpectChecked(*d, kChange, true);
    ExpectChecked(*d, kLeft, true);
    ExpectChecked(*d, kTop, false);
    // The tile layout is greyed while cascade is chosen.
    ExpectEnabled(*d, kColumn, false);

    ASSERT_TRUE(d->Choose(kMethod, kTile));
    ExpectEnabled(*d, kColumn, true);
    ASSERT_TRUE(d->Choose(kLayout, kColumn));
    ASSERT_TRUE(d->SetCheck(kTop, true));
    ASSERT_TRUE(d->Choose(kSize, kChange));
    ASSERT_TRUE(d->Ok());
    ASSERT_TRUE(d->WaitClosed());
    ExpectArranged(order, e2e::ColumnCells(3, ToRECT(D().WorkArea()), Gaps{70, 50}));
    EXPECT_EQ(D().LookAt(windows[2]).state, kM);

    ASSERT_TRUE(ExitAndCheck());
    EXPECT_EQ(Setting("PARAM1"), "1");
    EXPECT_EQ(Setting("PARAM2"), "1");
    EXPECT_EQ(Setting("PARAM3"), "0");
    EXPECT_EQ(Setting("LEFT"), "1");
    EXPECT_EQ(Setting("TOP"), "1");
}

// A fixed size typed into the size fields (one in hexadecimal), confirmed with
// Enter inside the field: the windows are cascaded at that size.
TEST_F(DialogTest, ArrangeWithTypedSizeCascadesAtThatSize) {
    const std::vector<WindowId> windows = OpenWindows({kDN, kON, kDN});
    ASSERT_EQ(windows.size(), 3u);
    const std::vector<WindowId> order = OrderForArranging();
    const auto d = Open(Menu::Right, "b", kArrangeTitle);
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->Choose(kSize, kSpecify));
    ExpectEnabled(*d, kHeight, true);
    ExpectEnabled(*d, kWidth, true);
    ASSERT_TRUE(d->Type(kHeight, "300"));
    ASSERT_TRUE(d->Type(kWidth, "$1F4"));  // 500
    ASSERT_TRUE(d->Ok());
    ASSERT_TRUE(d->WaitClosed());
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
    const std::vector<WindowId> windows = OpenWindows({kDN, kON});
    ASSERT_EQ(windows.size(), 2u);
    const std::vector<Look> before = LooksOf(windows);
    const auto d = Open(Menu::Left, "a", kArrangeTitle);
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->Choose(kMethod, kTile));
    ASSERT_TRUE(d->Choose(kLayout, kRow));
    ASSERT_TRUE(d->Choose(kSize, kSpecify));
    ASSERT_TRUE(d->Type(kHeight, "123"));
    ASSERT_TRUE(d->SetCheck(kLeft, false));
    ASSERT_TRUE(d->SetCheck(kTop, true));
    ASSERT_TRUE(d->Choose(kMethod, kMinimizeAll));
    // Minimize all greys out everything it does not use.
    for (const char* greyed : {kGrid, kChange, kSpecify, kLeft, kTop, kHeight, kWidth}) ExpectEnabled(*d, greyed, false);
    ASSERT_TRUE(d->Cancel());
    ASSERT_TRUE(d->WaitClosed());
    ASSERT_TRUE(D().Sync());
    EXPECT_TRUE(Unchanged(windows, before));

    const std::vector<WindowId> order = OrderForArranging();
    const auto again = Open(Menu::Right, "b", kArrangeTitle);
    ASSERT_TRUE(again);
    ExpectChecked(*again, kCascade, true);
    ExpectChecked(*again, kGrid, true);
    ExpectChecked(*again, kChange, true);
    ExpectChecked(*again, kLeft, true);
    ExpectChecked(*again, kTop, false);
    ExpectText(*again, kHeight, "0");
    ASSERT_TRUE(again->Ok());
    ASSERT_TRUE(again->WaitClosed());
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
    const std::vector<WindowId> windows = OpenWindows({kDN, kON, kOM, kDN});
    ASSERT_EQ(windows.size(), 4u);
    const auto d = Open(Menu::Right, "b", kArrangeTitle);
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->Choose(kMethod, kMinimizeAll));
    ASSERT_TRUE(d->Ok());
    ASSERT_TRUE(d->WaitClosed());
    EXPECT_TRUE(D().WaitUntil([&] {
        for (WindowId w : windows)
            if (D().LookAt(w).state != kM) return false;
        return true;
    })) << Text(LooksOf(windows));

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
    const std::vector<WindowId> windows = OpenWindows({kDN, kON});
    ASSERT_EQ(windows.size(), 2u);
    const std::vector<Look> before = LooksOf(windows);
    const auto d = Open(Menu::Left, "a", kArrangeTitle);
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->Choose(kSize, kSpecify));
    ASSERT_TRUE(d->Type(kHeight, c.height));
    ASSERT_TRUE(d->Type(kWidth, c.width));
    ASSERT_TRUE(d->Choose(kMethod, kTile));
    ASSERT_TRUE(d->Ok());

    ExpectSays(DismissMessageBox(kErrorTitle), kSizeNotInteger);
    ASSERT_TRUE(d->WaitClosed());
    ASSERT_TRUE(D().Sync());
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
    const char* item;
    const char* storedMode;
    // Which of the windows {normal, minimized, normal, minimized} survive.
    bool survives[4];
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class CloseDialogTest : public DialogTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseDialogTest, OkRunsTheChosenRuleAndRemembersIt) {
    const CloseCase& c = GetParam();
    const std::vector<WindowId> windows = OpenWindows({kDN, kOM, kON, kDM});
    ASSERT_EQ(windows.size(), 4u);
    const auto d = Open(Menu::Left, "w", kCloseTitle);
    ASSERT_TRUE(d);
    ExpectChecked(*d, kCloseAll, true);
    ASSERT_TRUE(d->Choose(kRule, c.item));
    ASSERT_TRUE(d->Ok());
    ASSERT_TRUE(d->WaitClosed());

    auto done = [&] {
        for (size_t i = 0; i < windows.size(); i++)
            if (Exists(windows[i]) != c.survives[i]) return false;
        return true;
    };
    EXPECT_TRUE(D().WaitUntil(done));
    ASSERT_TRUE(D().Sync());
    for (size_t i = 0; i < windows.size(); i++) EXPECT_EQ(Exists(windows[i]), c.survives[i]) << "window " << i;

    // The choice is preselected at the next showing.
    const auto again = Open(Menu::Left, "w", kCloseTitle);
    ASSERT_TRUE(again);
    ExpectChecked(*again, c.item, true);
    ASSERT_TRUE(again->Cancel());
    ASSERT_TRUE(again->WaitClosed());

    ASSERT_TRUE(ExitAndCheck());
    EXPECT_EQ(Setting("PARAMC"), c.storedMode);
}

INSTANTIATE_TEST_SUITE_P(Rules, CloseDialogTest,
                         ::testing::Values(CloseCase{"All", kCloseAll, "0", {false, false, false, false}},
                                           // The topmost target, the last opened, is the one spared.
                                           CloseCase{"AllButTop", kCloseAllButTop, "1", {false, false, false, true}},
                                           CloseCase{"Shown", kCloseShown, "2", {false, true, false, true}},
                                           CloseCase{"Minimized", kCloseMinimized, "3", {true, false, true, false}}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

// Cancel closes nothing; a direct close item of the right menu leaves the
// dialog's choice alone, so OK at the next showing closes all.
TEST_F(DialogTest, CloseCancelClosesNothingAndStoresNothing) {
    const std::vector<WindowId> windows = OpenWindows({kDN, kOM, kON});
    ASSERT_EQ(windows.size(), 3u);
    const auto d = Open(Menu::Left, "w", kCloseTitle);
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->Choose(kRule, kCloseShown));
    ASSERT_TRUE(d->Cancel());
    ASSERT_TRUE(d->WaitClosed());
    ASSERT_TRUE(D().Sync());
    for (WindowId w : windows) EXPECT_TRUE(Exists(w));

    ASSERT_TRUE(D().Choose(Menu::Right, "s"));
    EXPECT_TRUE(D().WaitUntil([&] { return !Exists(windows[1]); }));
    const auto again = Open(Menu::Left, "w", kCloseTitle);
    ASSERT_TRUE(again);
    ExpectChecked(*again, kCloseAll, true);
    ASSERT_TRUE(again->Ok());
    ASSERT_TRUE(again->WaitClosed());
    EXPECT_TRUE(D().WaitUntil([&] { return !Exists(windows[0]) && !Exists(windows[2]); })) << "OK closed all";

    ASSERT_TRUE(ExitAndCheck());
    EXPECT_EQ(Setting("PARAMC"), "0");
}

// --- Environment settings dialog --------------------------------------------

// The corner newly watched is one the pointer can visit freely on the
// edition (Driver::CornerClearOfTheIcon).
TEST_F(DialogTest, EnvironmentOkStoresCornersAndGapsAndArrangementsUseThem) {
    const Corner corner = D().CornerClearOfTheIcon();
    const auto d = Open(Menu::Right, "k", kSettingsTitle);
    ASSERT_TRUE(d);
    ExpectChecked(*d, CornerBox(Corner::TopLeft), true);
    ExpectChecked(*d, CornerBox(corner), false);
    ExpectText(*d, kLeft, "70");
    ExpectText(*d, kTop, "50");
    ASSERT_TRUE(d->SetCheck(CornerBox(Corner::TopLeft), false));
    ASSERT_TRUE(d->SetCheck(CornerBox(corner), true));
    ASSERT_TRUE(d->Type(kLeft, "100"));
    // Tab goes from the left gap (the lower field) to the top gap.
    ASSERT_TRUE(d->Tab());
    ExpectShows<bool>([&] { return d->Focused(kTop); }, true, "the top gap focused after Tab");
    ASSERT_TRUE(d->Type(kTop, "0"));
    ASSERT_TRUE(d->Ok());
    ASSERT_TRUE(d->WaitClosed());

    // The new left gap takes effect at the next arrangement.
    const std::vector<WindowId> windows = OpenWindows({kDN, kON});
    ASSERT_EQ(windows.size(), 2u);
    const std::vector<WindowId> order = OrderForArranging();
    ASSERT_TRUE(D().Choose(Menu::Right, "c"));
    ExpectArranged(order, Cascaded(2, Gaps{100, 0}, 500, 400, windows[0]));

    // The watcher follows the new corners from its next sample on.
    ASSERT_TRUE(D().PointerTo(5, 5));
    D().HoldForTwoSamples();
    EXPECT_FALSE(D().LookAt(windows[0]).state == kM || D().LookAt(windows[1]).state == kM)
        << "the top-left corner is no longer watched";
    const WindowId top = D().Targets(true).back();
    const Box screen = D().Screen();
    const bool right = corner == Corner::TopRight || corner == Corner::BottomRight;
    const bool bottom = corner == Corner::BottomLeft || corner == Corner::BottomRight;
    ASSERT_TRUE(D().PointerTo(right ? screen.right - 4 : 4, bottom ? screen.bottom - 4 : 4));
    EXPECT_TRUE(D().WaitUntil([&] { return D().LookAt(top).state == kM; }))
        << "the corner " << CornerBox(corner) << " is watched";
    ASSERT_TRUE(D().PointerToRest());

    ASSERT_TRUE(ExitAndCheck());
    for (Corner c : {Corner::TopLeft, Corner::TopRight, Corner::BottomLeft, Corner::BottomRight})
        EXPECT_EQ(Setting(CornerFlag(c)), c == corner ? "1" : "0") << CornerBox(c);
    EXPECT_EQ(Setting("OFFSET_X"), "100");
    EXPECT_EQ(Setting("OFFSET_Y"), "0");
}

TEST_F(DialogTest, EnvironmentDropsANegativeGapWithoutAWord) {
    const auto d = Open(Menu::Right, "k", kSettingsTitle);
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->Type(kLeft, "-10"));
    ASSERT_TRUE(d->Type(kTop, "40"));
    ASSERT_TRUE(d->Ok());
    ASSERT_TRUE(d->WaitClosed());
    ASSERT_TRUE(D().Sync());
    EXPECT_EQ(D().ShownCount(kErrorTitle), 0) << "a negative width is dropped silently";

    const auto again = Open(Menu::Right, "k", kSettingsTitle);
    ASSERT_TRUE(again);
    ExpectText(*again, kLeft, "70");
    ExpectText(*again, kTop, "40");
    ASSERT_TRUE(again->Cancel());
    ASSERT_TRUE(again->WaitClosed());

    ASSERT_TRUE(ExitAndCheck());
    EXPECT_EQ(Setting("OFFSET_X"), "70");
    EXPECT_EQ(Setting("OFFSET_Y"), "40");
}

// The environment dialog with the top-right corner checked and letters typed
// for the left gap: its OK stores the corners, then fails on the letters.
bool LettersForTheLeftGap(DialogHandle& d) { return d.SetCheck(kCorners[1], true) && d.Type(kLeft, "abc"); }

TEST_F(DialogTest, EnvironmentLettersShowTheErrorAndKeepTheGaps) {
    const auto d = Open(Menu::Right, "k", kSettingsTitle);
    ASSERT_TRUE(d);
    ASSERT_TRUE(LettersForTheLeftGap(*d));
    ASSERT_TRUE(d->Type(kTop, "20"));
    ASSERT_TRUE(d->Ok());
    ExpectSays(DismissMessageBox(kErrorTitle), kNotANumber);
    ASSERT_TRUE(d->WaitClosed());

    ASSERT_TRUE(ExitAndCheck());
    EXPECT_EQ(Setting("FLAG1"), "1") << "the corners are stored before the numbers are read";
    EXPECT_EQ(Setting("OFFSET_X"), "70");
    EXPECT_EQ(Setting("OFFSET_Y"), "50");
}

// Exit chosen while a message box is open (here the environment dialog's
// error box) ends the program: the settings are written, the icon goes, and
// the process with its dialog and the box.
TEST_F(DialogTest, ExitWhileTheErrorBoxIsOpenEndsTheProgram) {
    const auto d = Open(Menu::Right, "k", kSettingsTitle);
    ASSERT_TRUE(d);
    ASSERT_TRUE(LettersForTheLeftGap(*d));
    ASSERT_TRUE(d->Ok());
    ASSERT_TRUE(D().WaitForDialog(kErrorTitle)) << "no message box \"" << kErrorTitle << "\"";

    ASSERT_TRUE(ExitAndCheck());
    EXPECT_EQ(Setting("FLAG1"), "1") << "the corners are stored before the numbers are read";
    EXPECT_EQ(Setting("OFFSET_X"), "70");
    EXPECT_TRUE(D().WaitUntil([&] { return D().IconsAdded() == 0; })) << "the icon is removed";
}

TEST_F(DialogTest, EnvironmentCancelStoresNothing) {
    const auto d = Open(Menu::Right, "k", kSettingsTitle);
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->SetCheck(CornerBox(Corner::TopLeft), false));
    ASSERT_TRUE(d->SetCheck(CornerBox(Corner::BottomLeft), true));
    ASSERT_TRUE(d->Type(kLeft, "5"));
    ASSERT_TRUE(d->Type(kTop, "6"));
    ASSERT_TRUE(d->Cancel());
    ASSERT_TRUE(d->WaitClosed());

    ASSERT_TRUE(ExitAndCheck());
    EXPECT_EQ(Setting("FLAG0"), "1");
    EXPECT_EQ(Setting("FLAG2"), "0");
    EXPECT_EQ(Setting("OFFSET_X"), "70");
    EXPECT_EQ(Setting("OFFSET_Y"), "50");
}

// --- Placement beside the pointer -----------------------------------------------

// Every dialog is placed with its right edge at the pointer and its bottom on
// the work area's bottom; high up the screen it goes to the work area's top,
// and it never starts left of the work area. The pointer is where the person
// left it when pressing the item's key.
struct PlaceCase {
    const char* name;
    int x, y;  // the pointer; negative: where opening the menu left it
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class PlacementTest : public DialogTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PlacementTest, AboutOpensBesideThePointerAndAClickHidesIt) {
    const PlaceCase& c = GetParam();
    int x = c.x, y = c.y;
    if (c.x < 0) {
        ASSERT_TRUE(D().Choose(Menu::Right, "a"));
        D().PointerAt(x, y);
    } else {
        ASSERT_TRUE(D().ChooseWithPointerAt(Menu::Right, "a", x, y));
    }
    const WindowId about = D().WaitForDialog(kAboutTitle);
    ASSERT_TRUE(about);

    const Box work = D().WorkArea();
    const Box r = D().LookAt(about).rect;
    const int width = r.right - r.left, height = r.bottom - r.top;
    int left = x - width, top = work.bottom - height;
    if (top - y > 300) top = work.top;
    if (left < work.left) left = work.left;
    EXPECT_TRUE(D().WaitUntil([&] {
        const Box now = D().LookAt(about).rect;
        return now.left == left && now.top == top;
    })) << D().Describe(about) << ", expected at " << left << "," << top;

    // A person's click in the middle of the picture.
    const Box shown = D().LookAt(about).rect;
    ASSERT_TRUE(D().ClickAt((shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2));
    EXPECT_TRUE(D().WaitUntil([&] { return !D().LookAt(about).shown; }));
    ASSERT_TRUE(D().PointerToRest());
    EXPECT_TRUE(D().Sync());
    EXPECT_TRUE(D().Running());
}

INSTANTIATE_TEST_SUITE_P(Pointer, PlacementTest,
                         ::testing::Values(PlaceCase{"WhereTheMenuLeftIt", -1, -1},
                                           PlaceCase{"LowInTheMiddle", 600, 700},
                                           PlaceCase{"HighUp", 600, 100}, PlaceCase{"NearTheLeftEdge", 100, 700}),
                         [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

// The arrange dialog goes through the same placement, and a second opening
// of the about window moves the one already shown.
TEST_F(DialogTest, TheArrangeDialogAndASecondAboutOpenBesideThePointer) {
    const auto arrange = Open(Menu::Left, "a", kArrangeTitle);
    ASSERT_TRUE(arrange);
    int x = 0, y = 0;
    D().PointerAt(x, y);
    const Box r = D().LookAt(arrange->Window()).rect;
    EXPECT_EQ(r.right, x) << D().Describe(arrange->Window());
    EXPECT_EQ(r.bottom, D().WorkArea().bottom) << D().Describe(arrange->Window());
    ASSERT_TRUE(arrange->Cancel());
    ASSERT_TRUE(arrange->WaitClosed());

    ASSERT_TRUE(D().Choose(Menu::Right, "a"));
    const WindowId about = D().WaitForDialog(kAboutTitle);
    ASSERT_TRUE(about);
    const Box first = D().LookAt(about).rect;
    const int width = first.right - first.left;
    ASSERT_TRUE(D().ChooseWithPointerAt(Menu::Right, "a", 500, 650));
    EXPECT_TRUE(D().WaitUntil([&] { return D().LookAt(about).rect.left == 500 - width; })) << D().Describe(about);
    EXPECT_EQ(D().ShownCount(kAboutTitle), 1);
    ASSERT_TRUE(D().PointerToRest());
}

// --- A dialog's item chosen while it is open ------------------------------------

// The arrange dialog waits under the environment dialog; its item chosen
// again moves it to the pointer but leaves the environment dialog in front
// and taking the keys, with no error box.
TEST_F(DialogTest, AnOpenDialogsItemUnderAnotherModalDialogLeavesThatOneInFront) {
    const auto arrange = Open(Menu::Left, "a", kArrangeTitle);
    ASSERT_TRUE(arrange);
    const auto environment = Open(Menu::Right, "k", kSettingsTitle);
    ASSERT_TRUE(environment);
    const WindowId a = arrange->Window(), e = environment->Window();
    if (const std::optional<bool> takes = D().TakesInput(a)) {
        ASSERT_FALSE(*takes) << "the dialog under the modal one takes input";
    }

    int x = 0, y = 0;
    D().PointerAt(x, y);
    ASSERT_TRUE(D().ChooseWithPointerAt(Menu::Left, "a", 600, y));
    EXPECT_TRUE(D().WaitUntil([&] { return D().LookAt(a).rect.right == 600 && D().Above(e, a) && D().KeysGoTo() == e; }))
        << "arrange " << D().Describe(a) << "\nenvironment " << D().Describe(e) << "\nkeys to " << D().KeysGoTo();
    ASSERT_TRUE(D().PointerToRest());
    ASSERT_TRUE(D().Sync());
    EXPECT_TRUE(D().Above(e, a));
    if (D().MenuGivesTheKeysBack()) {
        EXPECT_EQ(D().KeysGoTo(), e);
    }
    EXPECT_EQ(D().ShownCount(kProgramTitle), 0) << "an error box came up";

    ASSERT_TRUE(D().EscapeTo(e));
    ASSERT_TRUE(D().WaitUntil([&] { return !D().LookAt(e).shown; }));
    ASSERT_TRUE(D().EscapeTo(a));
    ASSERT_TRUE(D().WaitUntil([&] { return !D().LookAt(a).shown; }));
    ASSERT_TRUE(ExitAndCheck());
}

// Minimize all minimizes the program's own shown dialog too, and a minimized
// dialog is easily lost (it has no taskbar button): its item brings it back,
// restored, beside the pointer and in front. Esc then closes it (the about
// window included).
TEST_F(DialogTest, AMinimizedDialogsItemRestoresItNearThePointer) {
    const struct {
        Menu menu;
        const char* key;
        const char* title;
    } cases[] = {{Menu::Left, "a", kArrangeTitle},
                 {Menu::Left, "w", kCloseTitle},
                 {Menu::Right, "k", kSettingsTitle},
                 {Menu::Right, "a", kAboutTitle}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const auto d = Open(c.menu, c.key, c.title);
        ASSERT_TRUE(d);
        const WindowId w = d->Window();
        ASSERT_TRUE(D().Choose(Menu::Right, "m"));
        ASSERT_TRUE(D().WaitUntil([&] { return D().LookAt(w).state == kM; })) << "minimize all left the dialog";

        // The pointer stays where it rests: a warp right after minimize all
        // is now and then refused by Wine's X server. Placed by the minimized
        // window's size, the dialog would reach below the work area.
        ASSERT_TRUE(D().Choose(c.menu, c.key));
        EXPECT_TRUE(D().WaitUntil([&] {
            const Look l = D().LookAt(w);
            return l.state != kM && l.shown && D().KeysGoTo() == w;
        })) << D().Describe(w);
        ASSERT_TRUE(D().Sync());
        int x = 0, y = 0;
        D().PointerAt(x, y);
        const Box r = D().LookAt(w).rect;
        EXPECT_EQ(r.right, x) << D().Describe(w);
        EXPECT_EQ(r.bottom, D().WorkArea().bottom) << D().Describe(w);
        // Under Wine brought forward by its activation, which Wine carries
        // out when the dialog's thread gets to it.
        EXPECT_TRUE(D().WaitUntil([&] { return D().TopWindow() == w; }))
            << "the dialog is not the top window\n" << D().DescribeDesktop();

        ASSERT_TRUE(D().EscapeTo(w));
        EXPECT_TRUE(D().WaitUntil([&] { return !D().LookAt(w).shown; })) << "Esc left " << D().Describe(w);
    }
    ASSERT_TRUE(ExitAndCheck());
}

// A second start shows the user the copy that runs: a balloon on its icon,
// and its open dialog restored and brought forward.
TEST_F(DialogTest, ASecondStartBringsABalloonAndTheOpenDialogBack) {
    const auto arrange = Open(Menu::Left, "a", kArrangeTitle);
    ASSERT_TRUE(arrange);
    const WindowId w = arrange->Window();
    ASSERT_TRUE(D().Choose(Menu::Right, "m"));
    ASSERT_TRUE(D().WaitUntil([&] { return D().LookAt(w).state == kM; }));
    ASSERT_TRUE(D().Balloons().empty());

    EXPECT_EQ(D().StartSecondCopy(), 0);
    EXPECT_TRUE(D().WaitUntil([&] {
        const Look l = D().LookAt(w);
        return l.state != kM && l.shown;
    })) << D().Describe(w);
    // The balloon's text is checked where the edition reads it.
    EXPECT_TRUE(D().WaitUntil([&] {
        for (const std::optional<std::string>& text : D().Balloons())
            if (!text || *text == kAlreadyRunning) return true;
        return false;
    })) << "no balloon on the icon";
    EXPECT_TRUE(D().WaitUntil([&] { return D().TopWindow() == w && D().KeysGoTo() == w; }))
        << "the dialog is not in front: " << D().DescribeDesktop();
    EXPECT_EQ(D().IconsAdded(), 1);

    ASSERT_TRUE(D().EscapeTo(w));
    EXPECT_TRUE(D().WaitUntil([&] { return !D().LookAt(w).shown; }));
    ASSERT_TRUE(ExitAndCheck());
}

// --- Exit while a dialog is open ----------------------------------------------

TEST_F(DialogTest, ExitWhileTheArrangeDialogIsOpenRunsNoArrangement) {
    const std::vector<WindowId> windows = OpenWindows({kDN, kON});
    ASSERT_EQ(windows.size(), 2u);
    const std::vector<Look> before = LooksOf(windows);
    const auto d = Open(Menu::Left, "a", kArrangeTitle);
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->Choose(kMethod, kMinimizeAll));

    ASSERT_TRUE(ExitAndCheck());
    ASSERT_TRUE(D().Settle());
    EXPECT_TRUE(Unchanged(windows, before)) << "the open dialog ended as if cancelled";
    EXPECT_EQ(Setting("PARAM1"), "0") << "the open dialog's choice was not applied";
    EXPECT_TRUE(D().WaitUntil([&] { return D().IconsAdded() == 0; })) << "the icon is removed";
}

}  // namespace
}  // namespace shared_e2e
