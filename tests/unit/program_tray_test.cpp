// The tray icon: its record, the routing of its callback message, both menus
// item by item, and the placement of the dialogs the menus open.
#include <cstring>
#include <string>
#include <vector>

#include "dialogs_fixture.h"

using namespace qv;

namespace {

// Items are gathered by index, so comparing the result checks both the order and the number of
// items. A separator comes out as its caption "-".
std::vector<std::string> Captions(TPopupMenu* menu) {
    std::vector<std::string> out;
    for (int i = 0; i < menu->Items()->Count(); i++) out.push_back((*menu->Items())[i]->Caption);
    return out;
}

// The fixture has already brought the form up, so the add is on record before the test's first
// line. The removal must name the same window and the same uID as the add, since the shell finds
// an icon by that pair.
TEST_F(ProgramTest, TheIconIsAddedWithTheMainFormsWindowAndRemovedOnClose) {
    ASSERT_EQ(shell.Calls().size(), 1u);
    const auto& add = shell.Calls()[0];
    EXPECT_EQ(add.message, NIM_ADD);
    EXPECT_EQ(add.data.cbSize, sizeof(NOTIFYICONDATAA));
    EXPECT_EQ(add.data.hWnd, mainWindow);
    EXPECT_EQ(add.data.uID, 100u);
    // 7 is NIF_MESSAGE (1) + NIF_ICON (2) + NIF_TIP (4), so the shell reads the callback message,
    // the icon and the tip. A missing bit would make it ignore that field although it is filled
    // in. The callback number 1025 is WM_USER (1024) + 1.
    EXPECT_EQ(add.data.uFlags, 7u);
    EXPECT_EQ(add.data.uCallbackMessage, 1025u);
    EXPECT_EQ(add.data.hIcon, Application->Icon());
    EXPECT_NE(add.data.hIcon, nullptr);
    EXPECT_STREQ(add.data.szTip, "Quorvel ver.1.7");
    EXPECT_FALSE(desk.IsVisible(mainWindow));

    // FormClose takes the action by reference. It starts as caHide and must come back as caHide,
    // so the method only removes the icon and leaves the kind of closing to its caller.
    TCloseAction action = TCloseAction::caHide;
    form->FormClose(form.get(), action);
    EXPECT_EQ(action, TCloseAction::caHide);
    ASSERT_EQ(shell.Calls().size(), 2u);
    const auto& del = shell.Calls()[1];
    EXPECT_EQ(del.message, NIM_DELETE);
    EXPECT_EQ(del.data.cbSize, sizeof(NOTIFYICONDATAA));
    EXPECT_EQ(del.data.hWnd, mainWindow);
    EXPECT_EQ(del.data.uID, 100u);
    // No flag is set because a removal carries no message, icon or tip; hWnd and uID are enough to
    // find the icon.
    EXPECT_EQ(del.data.uFlags, 0u);
    EXPECT_TRUE(shell.Icons().empty());
}

TEST_F(ProgramTest, MouseMessagesOtherThanAButtonPressOpenNothing) {
    for (UINT mouse : {WM_MOUSEMOVE, WM_LBUTTONUP, WM_RBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK,
                       WM_MBUTTONDOWN, WM_MBUTTONUP}) {
        // Clearing the log in each pass ties a failure to the mouse message printed with it. An
        // empty log afterwards means that neither the pointer was read nor the foreground window
        // changed, not merely that no menu opened.
        desk.ClearLog();
        vcl::headless::Headless().PostTrayMouse(mouse);
        vcl::headless::Headless().DispatchAll();
        EXPECT_TRUE(vcl::headless::Headless().Popups().empty()) << mouse;
        EXPECT_TRUE(desk.Log().empty()) << mouse;
    }
}

struct ButtonCase {
    const char* name;
    UINT mouse;
    // Picks the expected menu: PopupMenu1 when true, PopupMenu2 when false.
    bool left;
};

class TrayButtonTest : public ProgramTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(TrayButtonTest, AButtonPressOpensItsMenuAtThePointerAfterTheForegroundCall) {
    auto& headless = vcl::headless::Headless();
    desk.SetCursor({1000, 750});
    desk.ClearLog();
    std::vector<std::string> logAtPopup;
    // The log is copied at the moment the menu opens. Read only at the end of the test, it could
    // not tell a foreground call made before the menu from one made after it.
    headless.OnPopup = [&](TPopupMenu&, int, int) {
        logAtPopup = desk.Log();
        return nullptr;
    };
    headless.PostTrayMouse(GetParam().mouse);
    headless.DispatchAll();
    ASSERT_EQ(headless.Popups().size(), 1u);
    EXPECT_EQ(headless.Popups()[0].menu, GetParam().left ? form->PopupMenu1 : form->PopupMenu2);
    EXPECT_EQ(headless.Popups()[0].x, 1000);
    EXPECT_EQ(headless.Popups()[0].y, 750);
    // The order matters on Windows: a tray menu whose owner is not the foreground window stays
    // open when the user clicks elsewhere. The call must therefore come before the popup, not
    // after it.
    EXPECT_EQ(logAtPopup, (std::vector<std::string>{"GetCursorPos()", "SetForegroundWindow(main)"}));
    EXPECT_EQ(desk.Foreground(), mainWindow);
}

INSTANTIATE_TEST_SUITE_P(Buttons, TrayButtonTest,
                         ::testing::Values(ButtonCase{"Left", WM_LBUTTONDOWN, true},
                                           ButtonCase{"Right", WM_RBUTTONDOWN, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramTest, OnlyTheTrayMessageIsRoutedToTrayNotify) {
    auto& headless = vcl::headless::Headless();
    headless.OnPopup = [](TPopupMenu&, int, int) { return nullptr; };
    // Another message carrying a button press in lParam opens nothing.
    headless.PostMessage(mainWindow, WM_USER + 2, 100, WM_LBUTTONDOWN);
    headless.DispatchAll();
    EXPECT_TRUE(headless.Popups().empty());
    // Window, wParam and lParam are the same as in the message before, so only the message number
    // can make the difference. The popups add up over the test, and a count of 1 here belongs to
    // this message alone.
    headless.PostMessage(mainWindow, WM_TRAYNOTIFY, 100, WM_LBUTTONDOWN);
    headless.DispatchAll();
    EXPECT_EQ(headless.Popups().size(), 1u);
}

TEST_F(ProgramTest, BothMenusHoldTheirItemsInOrder) {
    // The letter after & is the item's access key and occurs once within a menu. That is why the
    // arranging item has A in the first menu but B in the second, where A goes to the version
    // item.
    EXPECT_EQ(Captions(form->PopupMenu1),
              (std::vector<std::string>{"ウインドウを閉じる(&W)", "ウインドウを整頓する(&A)",
                                        "通常の位置とサイズに復元する(&R)"}));
    EXPECT_EQ(Captions(form->PopupMenu2),
              (std::vector<std::string>{
                  "動作環境設定(&K)", "-", "すべてのウインドウを閉じる(&W)", "一番上のウインドウ以外を閉じる(&V)",
                  "表示されているウインドウを閉じる(&U)", "最小化されているウインドウを閉じる(&S)", "-",
                  "重ねて表示する(&C)", "並べて表示する(&T)", "ウインドウを整頓する(&B)",
                  "すべてのウインドウを最小化する(&M)", "通常の位置とサイズに復元する(&R)", "-",
                  "バージョン情報(&A)", "Quorvel終了(&X)"}));
    EXPECT_FALSE(form->PopupMenu1->AutoPopup);
    EXPECT_EQ(form->Caption.Get(), "Quorvel");
    // The interval is in milliseconds, so the timer fires about twice a second.
    EXPECT_EQ(form->Timer1->Interval.Get(), 500u);
    EXPECT_TRUE(form->Timer1->Enabled);
}

// --- the direct commands ----------------------------------------------------------

struct ItemCase {
    const char* name;
    // A pointer to member, because the table of cases is built before a form exists. Each test
    // applies it to its own form with form.get()->*item.
    TMenuItem* TForm1::*item;
    std::vector<std::string> sends;  // on {a, b minimized, c maximized, d}
};

class DirectItemTest : public DialogsTest, public ::testing::WithParamInterface<ItemCase> {
protected:
    // The four windows differ in state so that the filters give different lists: all is a, b, c,
    // d; visible is a, c, d; minimized is b alone; and all but the top one is a, b, c, as d is
    // added last. The log is cleared at the end so that it holds the command's calls only.
    void SetUp() override {
        desk.AddWindow("a");
        SimDesktop::WindowSpec b;
        b.name = "b";
        b.minimized = true;
        desk.AddWindow(b);
        SimDesktop::WindowSpec c;
        c.name = "c";
        c.maximized = true;
        desk.AddWindow(c);
        desk.AddWindow("d");
        desk.ClearLog();
    }
};

TEST_P(DirectItemTest, RunsItsCommandOnceTheMenuHasClosed) {
    // Mode 2 is set first so that an item which stored a choice of its own in CloseMode would show
    // up below.
    const int closeModeBefore = form->CloseMode = 2;
    Choose(form.get()->*GetParam().item);
    RunUntilIdle();
    EXPECT_EQ(desk.Log("SendMessageA"), GetParam().sends);
    EXPECT_EQ(form->CloseMode, closeModeBefore);  // the direct close items leave the dialog's choice alone
    EXPECT_FALSE(Form3->Visible || Form5->Visible || Form7->Visible || Form2->Visible);
}

// The lists are compared in order, and minimizing and restoring do not look at a window's state: b
// gets SC_MINIMIZE although it is minimized already, and a and d get SC_RESTORE although they are
// normal. N2 and R2 expect the same list, as both menus have a restoring item.
INSTANTIATE_TEST_SUITE_P(
    Items, DirectItemTest,
    ::testing::Values(
        ItemCase{"W2CloseAll", &TForm1::W2,
                 {"SendMessageA(a,SC_CLOSE)", "SendMessageA(b,SC_CLOSE)", "SendMessageA(c,SC_CLOSE)",
                  "SendMessageA(d,SC_CLOSE)"}},
        ItemCase{"K1CloseAllButTop", &TForm1::K1,
                 {"SendMessageA(a,SC_CLOSE)", "SendMessageA(b,SC_CLOSE)", "SendMessageA(c,SC_CLOSE)"}},
        ItemCase{"V1CloseVisible", &TForm1::V1,
                 {"SendMessageA(a,SC_CLOSE)", "SendMessageA(c,SC_CLOSE)", "SendMessageA(d,SC_CLOSE)"}},
        ItemCase{"S1CloseMinimized", &TForm1::S1, {"SendMessageA(b,SC_CLOSE)"}},
        ItemCase{"M1MinimizeAll", &TForm1::M1,
                 {"SendMessageA(a,SC_MINIMIZE)", "SendMessageA(b,SC_MINIMIZE)", "SendMessageA(c,SC_MINIMIZE)",
                  "SendMessageA(d,SC_MINIMIZE)"}},
        ItemCase{"N2RestoreAll", &TForm1::N2,
                 {"SendMessageA(a,SC_RESTORE)", "SendMessageA(b,SC_RESTORE)", "SendMessageA(c,SC_RESTORE)",
                  "SendMessageA(d,SC_RESTORE)"}},
        ItemCase{"R2RestoreAll", &TForm1::R2,
                 {"SendMessageA(a,SC_RESTORE)", "SendMessageA(b,SC_RESTORE)", "SendMessageA(c,SC_RESTORE)",
                  "SendMessageA(d,SC_RESTORE)"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogsTest, CascadeAndTileItemsMoveTheShownWindows) {
    HWND a = desk.AddWindow("a", {0, 0, 100, 100});
    HWND b = desk.AddWindow("b", {0, 0, 100, 100});
    for (TMenuItem* item : {form->C2, form->T1}) {
        // Both rectangles go back to the corner before each item. Otherwise the second item could
        // pass the check on the left edge with the places the first one gave the windows.
        desk.SetRect(a, {0, 0, 100, 100});
        desk.SetRect(b, {0, 0, 100, 100});
        desk.ClearLog();
        Choose(item);
        RunUntilIdle();
        EXPECT_FALSE(desk.Log("MoveWindow(a,").empty()) << item->Name;
        EXPECT_FALSE(desk.Log("MoveWindow(b,").empty()) << item->Name;
        // Both leave the default left strip of 70 pixels free.
        EXPECT_GE(desk.RectOf(a).left, 70) << item->Name;
    }
}

// --- opening the dialogs -------------------------------------------------------------

struct OpenCase {
    const char* name;
    TMenuItem* TForm1::*item;
    int dialog;  // 2, 3, 5 or 7
};

TForm* DialogNumber(int n) {
    switch (n) {
        case 2: return Form2;
        case 3: return Form3;
        case 5: return Form5;
        // Any number without a case of its own ends up at Form7, so a new dialog in the table
        // needs a case here too.
        default: return Form7;
    }
}

class OpeningItemTest : public DialogsTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpeningItemTest, OpensItsDialogNearThePointer) {
    TForm* dialog = DialogNumber(GetParam().dialog);
    desk.SetCursor({1000, 750});
    // Set by the checks themselves. If the step handed to Then never ran, the expectations inside
    // it would be skipped silently, and the last line of the test would catch that.
    bool seen = false;
    auto look = [&] {
        seen = true;
        EXPECT_TRUE(dialog->Visible);
        EXPECT_TRUE(desk.IsVisible(dialog->Handle));
        // The dialog's lower right corner belongs at x 1000, the pointer, and y 738, the bottom of
        // the work area, not at the pointer's 750. A dialog of 250 by 200 would get Left 750 and
        // Top 538.
        EXPECT_EQ(dialog->Left.Get(), 1000 - dialog->Width.Get());
        EXPECT_EQ(dialog->Top.Get(), 738 - dialog->Height.Get());
        for (TForm* other : {static_cast<TForm*>(Form2), static_cast<TForm*>(Form3), static_cast<TForm*>(Form5),
                             static_cast<TForm*>(Form7)})
            if (other != dialog) {
                EXPECT_FALSE(other->Visible);
            }
    };
    // Form2 is not modal, so it is still open when RunUntilIdle returns and can be looked at then.
    // The others are modal and must be examined while they run, so their step is registered before
    // the item is chosen and ends by closing the dialog with Escape.
    if (GetParam().dialog == 2) {
        Choose(form.get()->*GetParam().item);
        RunUntilIdle();
        look();
        EXPECT_FALSE(dialog->Modal());
    } else {
        Then([&] {
            look();
            EXPECT_TRUE(dialog->Modal());
            EXPECT_TRUE(form->WindowEnabled());  // the tray keeps answering
            dialog->UserKey(VK_ESCAPE);
        });
        Choose(form.get()->*GetParam().item);
        RunUntilIdle();
        EXPECT_FALSE(dialog->Visible);
    }
    EXPECT_TRUE(seen);
}

INSTANTIATE_TEST_SUITE_P(Items, OpeningItemTest,
                         ::testing::Values(OpenCase{"N5Close", &TForm1::N5, 5}, OpenCase{"N3Arrange", &TForm1::N3, 3},
                                           OpenCase{"C1Arrange", &TForm1::C1, 3},
                                           OpenCase{"N7Environment", &TForm1::N7, 7},
                                           OpenCase{"About2About", &TForm1::About2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The VCL raises an error when ShowModal is called on a form that is already visible, so the
// second choice has to move and raise the open dialog instead of showing it again.
TEST_F(DialogsTest, ChoosingAnOpenModalDialogsItemAgainMovesItToThePointerWithoutAnError) {
    for (TMenuItem* item : {form->N5, form->N3, form->C1, form->N7}) {
        TForm* dialog = item == form->N5 ? static_cast<TForm*>(Form5)
                        : item == form->N7 ? static_cast<TForm*>(Form7)
                                           : static_cast<TForm*>(Form3);
        desk.SetCursor({1000, 750});
        desk.AddWindow("other");  // something else on top meanwhile
        // Both steps are queued before the first choice. The first runs with the dialog open,
        // moves the pointer from x 1000 to 600, covers the dialog with a new window and chooses
        // the item again; the second then sees the outcome.
        Then([&] {
            desk.SetCursor({600, 700});
            desk.BringToTop(desk.AddWindow("later"));
            Choose(item);
        });
        Then([&] {
            EXPECT_EQ(dialog->Left.Get(), 600 - dialog->Width.Get()) << item->Name;
            EXPECT_EQ(desk.ZOrder().front(), static_cast<HWND>(dialog->Handle)) << item->Name;
            EXPECT_TRUE(dialog->Modal()) << item->Name;
            dialog->UserKey(VK_ESCAPE);
        });
        Choose(item);
        RunUntilIdle();
        EXPECT_FALSE(dialog->Visible) << item->Name;
        EXPECT_TRUE(headless().MessageBoxes().empty()) << item->Name << ": " << LastBoxText();
    }
}

// --- PlaceNearCursor ---------------------------------------------------------------

struct PlaceCase {
    const char* name;
    RECT workArea;
    POINT cursor;
    int left;
    int top;
};

class PlaceNearCursorTest : public DialogsTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PlaceNearCursorTest, PutsTheDialogAboveTheWorkAreasBottomLeftOfThePointer) {
    const PlaceCase& c = GetParam();
    desk.SetWorkArea(c.workArea);
    desk.SetCursor(c.cursor);
    // A fixed size makes the expected numbers in the table independent of the dialog's design. The
    // log is cleared only after this, so that it holds nothing but the calls of PlaceNearCursor.
    Form5->Width = 250;
    Form5->Height = 200;
    desk.ClearLog();
    form->PlaceNearCursor(Form5);
    EXPECT_EQ(Form5->Left.Get(), c.left);
    EXPECT_EQ(Form5->Top.Get(), c.top);
    EXPECT_EQ(Form5->Width.Get(), 250);
    EXPECT_EQ(Form5->Height.Get(), 200);
    const RECT r = desk.RectOf(Form5->Handle);
    EXPECT_EQ(r.left, c.left);
    EXPECT_EQ(r.top, c.top);
    EXPECT_EQ(desk.Log(), (std::vector<std::string>{"SystemParametersInfoA(SPI_GETWORKAREA)", "GetCursorPos()",
                                                    "SetForegroundWindow(main)"}));
}

// With a dialog of 250 by 200, "Bottom" gives left 1000 - 250 = 750 and top 738 - 200 = 538. In
// "Top" the bottom place would be 768 - 200 = 568, which is 558 below the pointer at 10 and so
// over 300; the work area's top, 30, is taken. In "Left" 30 - 250 = -220 lies outside the area, so
// its left edge, 60, is taken. "ExactlyThreeHundredBelow" has 568 - 268 = 300 and stays.
INSTANTIATE_TEST_SUITE_P(
    Taskbars, PlaceNearCursorTest,
    ::testing::Values(PlaceCase{"Bottom", {0, 0, 1024, 738}, {1000, 750}, 750, 538},
                      PlaceCase{"Top", {0, 30, 1024, 768}, {1000, 10}, 750, 30},
                      PlaceCase{"Left", {60, 0, 1024, 768}, {30, 700}, 60, 568},
                      // 300 exactly below the pointer stays; the tests are strict.
                      PlaceCase{"ExactlyThreeHundredBelow", {0, 0, 1024, 768}, {1000, 268}, 750, 568},
                      PlaceCase{"LeftEdgeExactly", {60, 0, 1024, 768}, {310, 700}, 60, 568}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
