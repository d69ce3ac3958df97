// The win32 form backend against real windows under Wine: what code sets
// shows in the native controls, what the user does there reaches the
// framework, the modal loop ends by buttons and keys, menus, message boxes,
// timers, the DPI scaling and the dialogs' font.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/DialogLook.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/win32/win32_backend.h"

// <windows.h> renames MessageBox; the framework's own is meant here.
#undef MessageBox

namespace {

using vcl::win32::Backend32;

::HWND Hwnd(const TControl* c) { return reinterpret_cast<::HWND>(c->NativeHandle); }

// Windows answers GetWindowTextW for a window of the same process with WM_GETTEXT, so this reads
// edits and labels as well as captions. At most 255 characters fit beside the terminator, and a
// longer text comes back cut. The zeroed buffer turns a window without text into an empty string.
std::wstring TextOf(::HWND h) {
    wchar_t buffer[256] = {};
    GetWindowTextW(h, buffer, 256);
    return buffer;
}

// Walks the direct children in Z order, without going down to grandchildren. The radio group tests
// use this order as the item order, so items[0] has to be the first item's button.
std::vector<::HWND> ChildrenOf(::HWND parent) {
    std::vector<::HWND> out;
    for (::HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
    return out;
}

// Asks the native button, not the framework's property, so a test can compare the two. The
// indeterminate state counts as not checked.
bool Checked(::HWND h) { return SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// A dialog with one control of every kind the program's dialogs use, in the
// program's dialog look.
class TTestDialog : public TForm {
public:
    // Builds the dialog in code, with positions and sizes in 96-dpi design units. The numbers
    // matter to the tests below: they check the 300 x 200 client area, Button1 at (120, 165) and
    // Edit1 at (10, 10) both plain and scaled. DoCreate comes last, when the controls are in
    // place.
    explicit TTestDialog(TComponent* owner) : TForm(owner) {
        UseDialogLook(*this);
        Caption = "テスト";
        ClientWidth = 300;
        ClientHeight = 200;
        Button1 = Place(new TButton(this), 120, 165, 75, 25);
        Button1->Caption = "OK";
        // Enter and Esc in the modal tests depend on these properties: the Default button gives
        // mrOk, and the Cancel button further down gives mrCancel.
        Button1->Default = true;
        Button1->ModalResult = mrOk;
        Button2 = Place(new TButton(this), 210, 165, 75, 25);
        Button2->Caption = "Cancel";
        Button2->Cancel = true;
        Button2->ModalResult = mrCancel;
        Edit1 = Place(new TEdit(this), 10, 10, 100, 20);
        Edit1->Text = "0";
        CheckBox1 = Place(new TCheckBox(this), 10, 40, 100, 17);
        CheckBox1->Caption = "左側を空ける";
        CheckBox1->OnClick = [this](TObject*) { checkClicks++; };
        RadioGroup1 = Place(new TRadioGroup(this), 10, 65, 280, 42);
        RadioGroup1->Caption = "整頓の方法";
        // Three columns for three items make a single row, which the column layout test relies on.
        RadioGroup1->Columns = 3;
        for (const char* item : {"重ねて表示する", "並べて表示する", "すべて最小化する"}) RadioGroup1->Items()->Add(item);
        // The index is set before OnClick is attached, so this first selection cannot be counted
        // in radioClicks.
        RadioGroup1->ItemIndex = 0;
        RadioGroup1->OnClick = [this](TObject*) { radioClicks++; };
        GroupBox1 = Place(new TGroupBox(this), 10, 112, 200, 42);
        GroupBox1->Caption = "ウインドウの大きさの指定";
        // Place would make the form the parent. This label sits in the group box instead, so its
        // position (10, 20) is relative to the box, and the tests get a control that is nested one
        // level deeper.
        Label1 = new TLabel(this);
        Label1->Parent = GroupBox1;
        Label1->SetBounds(10, 20, 12, 12);
        Label1->Caption = "縦";
        DoCreate();
    }

    // Parents the control to the form and then sets its bounds, which are therefore relative to
    // the form's client area. The pointer is returned with its own type, so a member can be
    // assigned in the same statement.
    template <class C>
    C* Place(C* c, int l, int t, int w, int h) {
        c->Parent = this;
        c->SetBounds(l, t, w, h);
        return c;
    }

    TButton* Button1;
    TButton* Button2;
    TEdit* Edit1;
    TCheckBox* CheckBox1;
    TRadioGroup* RadioGroup1;
    TGroupBox* GroupBox1;
    TLabel* Label1;
    // These count handler runs, not state changes, so a test can tell a click reported once from
    // one reported twice.
    int checkClicks = 0;
    int radioClicks = 0;
};

// Gives each test a fresh application with a main form and a test dialog. The dialog has its
// window but is not shown, so a test that needs it visible calls Show or ShowModal itself.
class Win32FormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<TApplication>();
        // The first form is the main form: hidden for good, like the program's.
        app->CreateForm(mainForm);
        mainForm->Caption = "Quorvel";
        app->CreateForm(dialog);
        // Creates the window without showing it. Hwnd(dialog) reads NativeHandle directly, so the
        // tests that look at the native window before any showing need this call.
        dialog->HandleNeeded();
    }
    // The DPI override lives outside the application object, so it is put back to 0 here or it
    // would reach the next test. The last Pump runs after the application is gone and drains what
    // its end left in the thread's queue, which the next test shares. Pump needs nothing but the
    // backend, so it can run that late.
    void TearDown() override {
        vcl::win32::OverrideDpiForTests(0);
        app.reset();
        Pump();
    }

    // Handles what is waiting (show, size, notifications), without blocking.
    void Pump() {
        // One round may not be enough, because handling a message can post another. The three
        // short sleeps let such followers arrive, at a cost of about 15 ms a call.
        for (int round = 0; round < 3; round++) {
            Backend32().DispatchPending();
            Sleep(5);
        }
    }

    // Looks the buttons up afresh at each call. Changing the items rebuilds them, so handles kept
    // from before such a change no longer belong to the group.
    std::vector<::HWND> RadioItems() { return ChildrenOf(Hwnd(dialog->RadioGroup1)); }

    std::unique_ptr<TApplication> app;
    TForm* mainForm = nullptr;
    TTestDialog* dialog = nullptr;
};

// --- the application window and the main form ------------------------------------------

TEST_F(Win32FormsTest, FormsAreOwnedByTheHiddenApplicationWindowSoNoneHasATaskbarButton) {
    ::HWND appWindow = reinterpret_cast<::HWND>(app->Handle.Get());
    ::HWND main = reinterpret_cast<::HWND>(mainForm->Handle.Get());
    EXPECT_FALSE(IsWindowVisible(appWindow));
    EXPECT_FALSE(IsWindowVisible(main));
    // A top-level window with an owner gets no taskbar button unless it carries WS_EX_APPWINDOW,
    // so both the owner and the missing style are checked.
    EXPECT_EQ(GetWindow(main, GW_OWNER), appWindow);
    EXPECT_EQ(GetWindow(Hwnd(dialog), GW_OWNER), appWindow);
    EXPECT_FALSE(GetWindowLongW(Hwnd(dialog), GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_EQ(TextOf(main), L"Quorvel");
    wchar_t cls[64] = {};
    GetClassNameW(Hwnd(dialog), cls, 64);
    EXPECT_STREQ(cls, L"TTestDialog");  // the form's class, as tools find it
}

TEST_F(Win32FormsTest, DialogLookIsACaptionWithAFixedFrameAndNoBorderIcons) {
    const LONG style = GetWindowLongW(Hwnd(dialog), GWL_STYLE);
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME. Comparing with the full mask
    // keeps a window that has just a border from passing.
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_FALSE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    EXPECT_FALSE(style & WS_THICKFRAME);
    RECT client;
    GetClientRect(Hwnd(dialog), &client);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 200);
    RECT window;
    GetWindowRect(Hwnd(dialog), &window);
    // Width and Height are the outer size with frame and caption, while ClientWidth and
    // ClientHeight give the 300 x 200 inside.
    EXPECT_EQ(dialog->Width, window.right - window.left);
    EXPECT_EQ(dialog->Height, window.bottom - window.top);
}

TEST_F(Win32FormsTest, LeftAndTopMoveTheWindowAtOnceAndKeepItsSize) {
    // The size is read before the moves, so the last two checks compare the window with its state
    // before Left and Top were set.
    const int width = dialog->Width, height = dialog->Height;
    dialog->Top = 321;
    dialog->Left = 123;
    RECT r;
    GetWindowRect(Hwnd(dialog), &r);
    EXPECT_EQ(r.left, 123);
    EXPECT_EQ(r.top, 321);
    EXPECT_EQ(r.right - r.left, width);
    EXPECT_EQ(r.bottom - r.top, height);
}

TEST_F(Win32FormsTest, ShowAndHideShowAndHideTheWindow) {
    dialog->Show();
    Pump();
    EXPECT_TRUE(IsWindowVisible(Hwnd(dialog)));
    dialog->Hide();
    // There is no Pump between the call and the check, here and after the later calls: hiding and
    // showing must have reached the window by the time the call returns.
    EXPECT_FALSE(IsWindowVisible(Hwnd(dialog)));
    dialog->Show();
    EXPECT_TRUE(IsWindowVisible(Hwnd(dialog)));
    dialog->Close();  // not modal: hidden, not destroyed
    EXPECT_FALSE(IsWindowVisible(Hwnd(dialog)));
    EXPECT_TRUE(IsWindow(Hwnd(dialog)));
}

// Other programs close a shown dialog with WM_CLOSE (the program's own bulk
// commands do so): the form decides, and its window is kept for the next showing.
TEST_F(Win32FormsTest, CloseMessageHidesTheDialogAndKeepsItsWindow) {
    dialog->Show();
    // SendMessageW returns after the window has handled the message, so the result can be checked
    // without pumping.
    SendMessageW(Hwnd(dialog), WM_CLOSE, 0, 0);
    EXPECT_FALSE(dialog->Visible);
    EXPECT_FALSE(IsWindowVisible(Hwnd(dialog)));
    EXPECT_TRUE(IsWindow(Hwnd(dialog)));
}

// --- state pushed from code -----------------------------------------------------------------

struct CaptionCase {
    const char* name;
    // A function rather than a pointer, because the case values are made before the fixture has
    // built a dialog. The control is looked up when the test runs.
    std::function<TControl*(TTestDialog&)> control;
    const char* text;
    const wchar_t* shown;
};

// The fixture's SetUp runs again for each case, so a caption set by one case cannot be seen by the
// next.
class CaptionRoundTrip : public Win32FormsTest, public ::testing::WithParamInterface<CaptionCase> {};

// Checks both directions: the UTF-8 text must arrive in the window as UTF-16, and the property
// must still give back the same bytes. The ampersand of an access key stays part of the text on
// both sides.
TEST_P(CaptionRoundTrip, UnicodeCaptionReachesTheNativeControl) {
    TControl* control = GetParam().control(*dialog);
    control->Caption = GetParam().text;
    EXPECT_EQ(TextOf(Hwnd(control)), GetParam().shown);
    EXPECT_EQ(control->Caption.Get(), GetParam().text);
}

// Test names may hold nothing but ASCII letters, digits and underscores, so each case carries a
// plain name beside its Japanese text. The half-width kana case fails if a conversion on the way
// turns them into full-width ones.
INSTANTIATE_TEST_SUITE_P(
    Controls, CaptionRoundTrip,
    ::testing::Values(
        CaptionCase{"Form", [](TTestDialog& d) -> TControl* { return &d; }, "Quorvel ver.1.7について",
                    L"Quorvel ver.1.7について"},
        CaptionCase{"Button", [](TTestDialog& d) -> TControl* { return d.Button1; }, "実行(&R)", L"実行(&R)"},
        CaptionCase{"CheckBox", [](TTestDialog& d) -> TControl* { return d.CheckBox1; }, "上側を空ける",
                    L"上側を空ける"},
        CaptionCase{"GroupBox", [](TTestDialog& d) -> TControl* { return d.GroupBox1; }, "画面の左と上のオフセット設定",
                    L"画面の左と上のオフセット設定"},
        CaptionCase{"RadioGroup", [](TTestDialog& d) -> TControl* { return d.RadioGroup1; }, "ウインドウの閉じ方",
                    L"ウインドウの閉じ方"},
        CaptionCase{"HalfWidthKana", [](TTestDialog& d) -> TControl* { return d.Label1; }, "ﾋﾟｸｾﾙ", L"ﾋﾟｸｾﾙ"}),
    [](const ::testing::TestParamInfo<CaptionCase>& info) { return std::string(info.param.name); });

TEST_F(Win32FormsTest, EnabledFollowsTheFrameworkForEveryControl) {
    for (TControl* c : std::vector<TControl*>{dialog->Button1, dialog->Edit1, dialog->CheckBox1, dialog->RadioGroup1,
                                              dialog->GroupBox1, dialog->Label1}) {
        c->Enabled = false;
        EXPECT_FALSE(IsWindowEnabled(Hwnd(c))) << c->Caption.Get();
        c->Enabled = true;
        EXPECT_TRUE(IsWindowEnabled(Hwnd(c))) << c->Caption.Get();
    }
}

// Disabling a parent window does not set the disabled style on its children, and IsWindowEnabled
// reports a window's own style. The group therefore has to pass the change on to each button, or
// the items would still look enabled.
TEST_F(Win32FormsTest, DisabledRadioGroupGreysEveryItem) {
    dialog->RadioGroup1->Enabled = false;
    for (::HWND item : RadioItems()) EXPECT_FALSE(IsWindowEnabled(item));
    dialog->RadioGroup1->Enabled = true;
    for (::HWND item : RadioItems()) EXPECT_TRUE(IsWindowEnabled(item));
}

TEST_F(Win32FormsTest, EditTextAndCheckStateReachTheNativeControls) {
    dialog->Edit1->Text = "-2147483648";
    EXPECT_EQ(TextOf(Hwnd(dialog->Edit1)), L"-2147483648");
    dialog->CheckBox1->Checked = true;
    EXPECT_TRUE(Checked(Hwnd(dialog->CheckBox1)));
    dialog->CheckBox1->Checked = false;
    EXPECT_FALSE(Checked(Hwnd(dialog->CheckBox1)));
}

TEST_F(Win32FormsTest, RadioGroupShowsItsItemsAndTheSelectedOne) {
    const std::vector<::HWND> items = RadioItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(TextOf(items[0]), L"重ねて表示する");
    EXPECT_EQ(TextOf(items[2]), L"すべて最小化する");
    // Each pair is the index set and the button that must then be marked. With three items 7 is
    // clamped to 2, and -1 leaves no button marked. The final 0 shows that a selection can come
    // back after none.
    const std::vector<std::pair<int, int>> cases = {{2, 2}, {1, 1}, {7, 2}, {-1, -1}, {0, 0}};
    for (auto [set, shown] : cases) {
        dialog->RadioGroup1->ItemIndex = set;
        for (int i = 0; i < 3; i++) EXPECT_EQ(Checked(items[static_cast<size_t>(i)]), i == shown) << set;
    }
}

TEST_F(Win32FormsTest, RadioGroupLaysItsItemsOutInColumnsInsideTheBox) {
    const std::vector<::HWND> items = RadioItems();
    RECT box, first, second, third;
    GetWindowRect(Hwnd(dialog->RadioGroup1), &box);
    GetWindowRect(items[0], &first);
    GetWindowRect(items[1], &second);
    GetWindowRect(items[2], &third);
    EXPECT_EQ(first.top, second.top);  // one row of three columns
    EXPECT_EQ(second.top, third.top);
    // The added 1 turns the strict comparison into "at most": a right edge is exclusive, so a
    // first column ending at 100 and a second starting at 100 touch without overlapping, and that
    // is allowed.
    EXPECT_LT(first.right, second.left + 1);
    EXPECT_LT(second.right, third.left + 1);
    EXPECT_GE(first.left, box.left);
    EXPECT_LE(third.right, box.right);
    EXPECT_LE(third.bottom, box.bottom);
    EXPECT_GT(first.top, box.top);  // below the caption
}

TEST_F(Win32FormsTest, ChangingTheItemsRebuildsTheButtons) {
    dialog->RadioGroup1->Items()->Clear();
    for (const char* item : {"a", "b", "c", "d"}) dialog->RadioGroup1->Items()->Add(item);
    const std::vector<::HWND> items = RadioItems();
    // Clear must take the three old buttons away as well. If they stayed, seven windows would be
    // found instead of four.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(TextOf(items[3]), L"d");
}

// --- what the user does ------------------------------------------------------------------------

TEST_F(Win32FormsTest, ClickingTheCheckBoxTogglesItInTheFramework) {
    dialog->Show();
    SendMessageW(Hwnd(dialog->CheckBox1), BM_CLICK, 0, 0);
    EXPECT_TRUE(dialog->CheckBox1->Checked);
    EXPECT_TRUE(Checked(Hwnd(dialog->CheckBox1)));
    // BM_CLICK acts like a press and a release and has the button notify its parent. The count of
    // exactly 1 shows that passing the new state to the framework does not run OnClick a second
    // time.
    EXPECT_EQ(dialog->checkClicks, 1);
    SendMessageW(Hwnd(dialog->CheckBox1), BM_CLICK, 0, 0);
    EXPECT_FALSE(dialog->CheckBox1->Checked);
    EXPECT_FALSE(Checked(Hwnd(dialog->CheckBox1)));
}

TEST_F(Win32FormsTest, ChoosingARadioItemSelectsItAndRunsOnClick) {
    dialog->Show();
    // The test compares with the count before the click, so it does not depend on whether showing
    // the dialog has run the handler.
    const int before = dialog->radioClicks;
    SendMessageW(RadioItems()[2], BM_CLICK, 0, 0);
    EXPECT_EQ(dialog->RadioGroup1->ItemIndex, 2);
    EXPECT_EQ(dialog->radioClicks, before + 1);
    EXPECT_TRUE(Checked(RadioItems()[2]));
    EXPECT_FALSE(Checked(RadioItems()[0]));
}

TEST_F(Win32FormsTest, ArrowKeysMoveTheSelectionAlongTheItemsAndWrap) {
    dialog->Show();
    dialog->RadioGroup1->ItemIndex = 0;
    dialog->RadioGroup1->SetFocus();
    // Each key starts from where the previous one left the selection: Right 0 to 1, Down 1 to 2,
    // Right wraps 2 to 0, Left wraps 0 to 2, Up 2 to 1. Changing one pair shifts the expected
    // values after it.
    const std::vector<std::pair<UINT, int>> keys = {{VK_RIGHT, 1}, {VK_DOWN, 2}, {VK_RIGHT, 0}, {VK_LEFT, 2}, {VK_UP, 1}};
    for (auto [vk, expected] : keys) {
        ::HWND focused = RadioItems()[static_cast<size_t>(dialog->RadioGroup1->ItemIndex.Get())];
        // The key is posted, not sent, so that it passes through the backend's message dispatch in
        // Pump. It goes to the button of the selected item, which is a different window at each
        // step.
        PostMessageW(focused, WM_KEYDOWN, vk, 0);
        Pump();
        EXPECT_EQ(dialog->RadioGroup1->ItemIndex, expected) << vk;
        EXPECT_TRUE(Checked(RadioItems()[static_cast<size_t>(expected)]));
    }
}

TEST_F(Win32FormsTest, TypingInTheEditReachesTheFrameworkAsUtf8) {
    dialog->Show();
    // Setting the text of a single-line edit makes it send EN_CHANGE, the same notification that
    // typing causes. The full-width digits take three bytes each in UTF-8, so a conversion through
    // a narrower code page would show.
    SetWindowTextW(Hwnd(dialog->Edit1), L"１２３縦");
    EXPECT_EQ(dialog->Edit1->Text.Get(), "１２３縦");
    SetWindowTextW(Hwnd(dialog->Edit1), L"$1F");
    EXPECT_EQ(dialog->Edit1->Text.Get(), "$1F");
}

// --- the modal loop ----------------------------------------------------------------------------

// Ends a showing that the test's own input failed to end, with a result no
// button gives, so a broken loop fails its test instead of hanging the run.
class ModalGuard {
public:
    static constexpr TModalResult kStuck = 99;
    // A timer without a window is run by whichever loop dispatches the thread's messages, so Fire
    // can run inside ShowModal. Windows chooses the id and returns it, and the destructor needs
    // it. Fire cannot come before current_ is set, as nothing is dispatched in between. The limit
    // is 30 seconds.
    explicit ModalGuard(TForm& form) : id_(SetTimer(nullptr, 0, 30000, Fire)) { current_ = &form; }
    // KillTimer does not remove a WM_TIMER that is already in the queue. Clearing the pointer
    // makes a late Fire do nothing instead of touching a form that may be gone.
    ~ModalGuard() {
        KillTimer(nullptr, id_);
        current_ = nullptr;
    }

private:
    static void CALLBACK Fire(::HWND, UINT, UINT_PTR, DWORD) {
        if (current_) current_->ModalResult = kStuck;
    }
    // Static because a timer callback receives no pointer of the caller's. For that reason just
    // one guard may exist at a time.
    static inline TForm* current_ = nullptr;
    UINT_PTR id_;
};

struct ModalCase {
    const char* name;
    // Runs inside the modal loop, once the dialog is shown.
    std::function<void(TTestDialog&)> act;
    TModalResult expected;
};

// Puts a key press in the queue for the modal loop to find. No key release follows, and the
// thread's keyboard state stays as it is, so Shift and the like count as not held.
void PostKey(::HWND target, UINT vk) { PostMessageW(target, WM_KEYDOWN, vk, 0); }

class ModalResults : public Win32FormsTest, public ::testing::WithParamInterface<ModalCase> {};

TEST_P(ModalResults, EndTheShowingWithTheButtonsResult) {
    TTestDialog& d = *dialog;
    // ShowModal blocks, so the user's action is queued beforehand and runs when the modal loop
    // dispatches it. Called directly, it would act on a dialog that is not shown yet.
    Backend32().PostCall([&d] { GetParam().act(d); });
    ModalGuard guard(d);
    EXPECT_EQ(dialog->ShowModal(), GetParam().expected);
    EXPECT_FALSE(IsWindowVisible(Hwnd(dialog)));
}

// Clicks, keys and the end of the application must each end the loop with the right result. A
// plain edit or check box leaves Enter and Esc to the Default and Cancel buttons, while a focused
// button takes Enter itself. Terminate involves no button and still has to give mrCancel.
INSTANTIATE_TEST_SUITE_P(
    Keys, ModalResults,
    ::testing::Values(
        ModalCase{"OkClicked", [](TTestDialog& d) { PostMessageW(Hwnd(d.Button1), BM_CLICK, 0, 0); }, mrOk},
        ModalCase{"CancelClicked", [](TTestDialog& d) { PostMessageW(Hwnd(d.Button2), BM_CLICK, 0, 0); }, mrCancel},
        ModalCase{"EnterInTheEdit",
                  [](TTestDialog& d) {
                      d.Edit1->SetFocus();
                      PostKey(Hwnd(d.Edit1), VK_RETURN);
                  },
                  mrOk},
        ModalCase{"EscInTheEdit",
                  [](TTestDialog& d) {
                      d.Edit1->SetFocus();
                      PostKey(Hwnd(d.Edit1), VK_ESCAPE);
                  },
                  mrCancel},
        ModalCase{"EnterOnTheFocusedCancelButton",
                  [](TTestDialog& d) {
                      // With the focus on Cancel, Enter must give mrCancel although OK is the
                      // Default button.
                      d.Button2->SetFocus();
                      PostKey(Hwnd(d.Button2), VK_RETURN);
                  },
                  mrCancel},
        ModalCase{"TabFromOkThenEnter",
                  [](TTestDialog& d) {
                      d.Button1->SetFocus();
                      PostKey(Hwnd(d.Button1), VK_TAB);
                      // Queued behind the Tab, so the focus has moved before Enter is posted.
                      // Posting both at once would put Enter in the queue before the Tab is
                      // handled.
                      Backend32().PostCall([&d] { PostKey(Hwnd(d.Button2), VK_RETURN); });
                  },
                  mrCancel},
        ModalCase{"EscOnTheCheckBox",
                  [](TTestDialog& d) {
                      d.CheckBox1->SetFocus();
                      PostKey(Hwnd(d.CheckBox1), VK_ESCAPE);
                  },
                  mrCancel},
        ModalCase{"ApplicationEnds", [](TTestDialog&) { Application->Terminate(); }, mrCancel}),
    [](const ::testing::TestParamInfo<ModalCase>& info) { return std::string(info.param.name); });

TEST_F(Win32FormsTest, TabMovesTheNativeFocusAlongTheTabOrder) {
    TTestDialog& d = *dialog;
    std::vector<::HWND> visited;
    Backend32().PostCall([&] {
        d.Button1->SetFocus();
        // Three Tabs from Button1 reach Button2, then wrap to Edit1 and go on to CheckBox1, which
        // is the order in which the constructor makes them.
        for (int i = 0; i < 3; i++) {
            PostKey(GetFocus(), VK_TAB);
            // Runs the queue from inside the modal loop, so that the Tab has taken effect before
            // GetFocus is read.
            Backend32().DispatchPending();
            visited.push_back(GetFocus());
        }
        // Ends the showing by way of Cancel. The mrCancel expected below also proves that the
        // click ended the loop and not the guard.
        PostMessageW(Hwnd(d.Button2), BM_CLICK, 0, 0);
    });
    ModalGuard guard(d);
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_EQ(visited, (std::vector<::HWND>{Hwnd(d.Button2), Hwnd(d.Edit1), Hwnd(d.CheckBox1)}));
}

// The button type is a number in the low bits of the style, not a flag. BS_DEFPUSHBUTTON is 1 and
// BS_AUTOCHECKBOX is 3, so testing a single bit would mix them up; the type is masked out and
// compared whole.
bool HasDefaultBorder(const TButton* b) {
    return (GetWindowLongW(Hwnd(b), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

TEST_F(Win32FormsTest, FocusedButtonCarriesTheDefaultBorderElseTheDefaultButton) {
    TTestDialog& d = *dialog;
    std::vector<std::pair<bool, bool>> seen;  // OK's and Cancel's border, per step
    Backend32().PostCall([&] {
        // Focus on Cancel moves the border there. The edit is no button, so the border returns to
        // OK as the Default button, and focus on OK leaves it there. That gives the three pairs
        // expected at the end.
        for (TWinControl* focus : std::vector<TWinControl*>{d.Button2, d.Edit1, d.Button1}) {
            focus->SetFocus();
            seen.emplace_back(HasDefaultBorder(d.Button1), HasDefaultBorder(d.Button2));
        }
        PostMessageW(Hwnd(d.Button2), BM_CLICK, 0, 0);
    });
    ModalGuard guard(d);
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{false, true}, {true, false}, {true, false}}));
}

TEST_F(Win32FormsTest, ModalShowingDisablesTheOtherShownFormsButNeverTheHiddenMainForm) {
    TTestDialog* other = nullptr;
    app->CreateForm(other);
    other->Show();
    // Both start with the opposite of what is expected, so the test fails if the queued call never
    // runs.
    bool mainEnabled = false, otherEnabled = true;
    TTestDialog& d = *dialog;
    Backend32().PostCall([&] {
        mainEnabled = IsWindowEnabled(reinterpret_cast<::HWND>(mainForm->Handle.Get()));
        otherEnabled = IsWindowEnabled(Hwnd(other));
        PostMessageW(Hwnd(d.Button1), BM_CLICK, 0, 0);
    });
    ModalGuard guard(d);
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_TRUE(mainEnabled);
    EXPECT_FALSE(otherEnabled);
    // Once ShowModal has returned, the other form must accept input again.
    EXPECT_TRUE(IsWindowEnabled(Hwnd(other)));
}

// --- pop-up menus ------------------------------------------------------------------------------

class TMenuForm : public TForm {
public:
    explicit TMenuForm(TComponent* owner) : TForm(owner) {
        PopupMenu1 = new TPopupMenu(this);
        // The caption "-" makes a separator. It gets a handler like the rest, so choosing it by
        // mistake would show up in chosen.
        for (const char* caption : {"ウインドウを閉じる(&W)", "-", "並べて表示する(&T)", "Quorvel終了(&X)"}) {
            auto* item = new TMenuItem(this);
            item->Caption = caption;
            // The pointer is captured by value and refers to a string literal, so it stays valid
            // long after the loop has ended.
            item->OnClick = [this, caption](TObject*) { chosen.push_back(caption); };
            PopupMenu1->Items()->Add(item);
        }
        DoCreate();
    }
    TPopupMenu* PopupMenu1;
    std::vector<std::string> chosen;
};

struct MenuCase {
    const char* name;
    // A character for an access key, sent as WM_CHAR, or VK_ESCAPE, which the test sends as a key
    // press instead.
    WPARAM key;
    const char* chosen;  // nullptr: nothing
};

class MenuKeys : public Win32FormsTest, public ::testing::WithParamInterface<MenuCase> {};

// Popup does not return until the menu has closed, so the key has to be in the thread's queue
// before the call. The chosen command is then still waiting as a message, and Pump runs it.
// Comparing the whole list also shows that the handler ran exactly once.
TEST_P(MenuKeys, AccessKeyChoosesTheItemAndItsCommandRunsAfterTheMenuClosed) {
    TMenuForm* form = nullptr;
    app->CreateForm(form);
    // The menu's own loop reads the key the user "pressed" before it opened.
    if (GetParam().key == VK_ESCAPE) PostThreadMessageW(GetCurrentThreadId(), WM_KEYDOWN, VK_ESCAPE, 0);
    else PostThreadMessageW(GetCurrentThreadId(), WM_CHAR, GetParam().key, 0);
    form->PopupMenu1->Popup(100, 100);
    EXPECT_TRUE(form->chosen.empty());  // not yet: the menu has only closed
    Pump();
    if (GetParam().chosen) EXPECT_EQ(form->chosen, std::vector<std::string>{GetParam().chosen});
    else EXPECT_TRUE(form->chosen.empty());
}

// The access letters are capitals in the captions. The small w and t and the capital X together
// show that the case of the key does not matter.
INSTANTIATE_TEST_SUITE_P(Items, MenuKeys,
                         ::testing::Values(MenuCase{"FirstItem", 'w', "ウインドウを閉じる(&W)"},
                                           MenuCase{"AfterTheSeparator", 't', "並べて表示する(&T)"},
                                           MenuCase{"UpperCaseKey", 'X', "Quorvel終了(&X)"},
                                           MenuCase{"EscChoosesNothing", VK_ESCAPE, nullptr}),
                         [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

// --- message boxes ------------------------------------------------------------------------------

// A named function, not a lambda: an enumeration callback is stdcall, which
// on 32-bit Windows differs from a lambda's calling convention.
BOOL CALLBACK FindShownMessageBox(::HWND h, LPARAM found) {
    wchar_t cls[16] = {};
    GetClassNameW(h, cls, 16);
    // #32770 is the class Windows gives its standard dialogs, message boxes among them. Hidden
    // windows are skipped. The enumeration goes on after a match, so with several such dialogs the
    // last one found is kept.
    if (IsWindowVisible(h) && std::wstring(cls) == L"#32770") *reinterpret_cast<::HWND*>(found) = h;
    return TRUE;
}

TEST_F(Win32FormsTest, MessageBoxShowsJapaneseTextOwnedByTheApplicationWindow) {
    std::wstring caption, text;
    ::HWND owner = nullptr;
    // Queued before the box opens and run by the box's own message loop, since app->MessageBox
    // blocks until it is answered.
    Backend32().PostCall([&] {
        ::HWND box = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), FindShownMessageBox, reinterpret_cast<LPARAM>(&box));
        if (!box) return;
        caption = TextOf(box);
        // In a message box the control with the id 0xFFFF is the static text that holds the
        // message.
        text = TextOf(GetDlgItem(box, 0xFFFF));
        owner = GetWindow(box, GW_OWNER);
        // Posted rather than sent, so the box closes after this call has returned. The command is
        // the same one its OK button gives, and IDOK becomes the answer of MessageBox.
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    const int answer = app->MessageBox("正しい数値が入力されていません。\n正の整数を入力してください", "エラー",
                                       MB_ICONERROR);
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(caption, L"エラー");
    EXPECT_EQ(text, L"正しい数値が入力されていません。\n正の整数を入力してください");
    EXPECT_EQ(owner, reinterpret_cast<::HWND>(app->Handle.Get()));
}

// --- timers --------------------------------------------------------------------------------------

TEST_F(Win32FormsTest, TimerTicksFromTheMessageLoopUntilDisabled) {
    TTimer* timer = new TTimer(mainForm);
    int ticks = 0;
    timer->OnTimer = [&](TObject*) {
        // The timer is switched off from inside its own third tick. No later tick may follow, so
        // the count has to stay at exactly 3, and NativeId has to be back at 0.
        if (++ticks == 3) timer->Enabled = false;
    };
    timer->Interval = 10;
    // A thread timer keeps the loop waking, so a timer that never ticks ends
    // the wait (and fails the test) instead of blocking it for good.
    const UINT_PTR wake = SetTimer(nullptr, 0, 50, nullptr);
    // The 50 ms wake-up brings the loop back to its condition, where this limit of 30 seconds is
    // tested.
    const ULONGLONG giveUp = GetTickCount64() + 30000;
    while (ticks < 3 && GetTickCount64() < giveUp) Backend32().WaitAndDispatch();
    KillTimer(nullptr, wake);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(timer->NativeId, 0u);  // the system timer is gone
}

// --- pictures and resources ----------------------------------------------------------------------

TEST_F(Win32FormsTest, AboutPictureLoadsAndAClickOnItReachesTheImage) {
    auto* image = new TImage(dialog);
    image->Parent = dialog;
    image->AutoSize = true;
    image->Picture()->Bitmap()->LoadFromResourceName("ABOUTPICTURE");
    // Called after the bitmap is loaded and before the size is read: with AutoSize the image has
    // to take over the bitmap's 320 x 120, and its window must follow.
    image->PictureChanged();
    EXPECT_EQ(image->Width, 320);
    EXPECT_EQ(image->Height, 120);
    RECT r;
    GetClientRect(Hwnd(image), &r);
    EXPECT_EQ(r.right, 320);
    EXPECT_EQ(r.bottom, 120);
    int clicks = 0;
    image->OnClick = [&](TObject*) { clicks++; };
    dialog->Show();
    // A click is a press and a release inside the image, at (5, 5) from its corner. The release
    // carries no MK_LBUTTON because the button is up by then.
    SendMessageW(Hwnd(image), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(Hwnd(image), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(clicks, 1);
}

TEST(Win32Resources, AboutPictureIs320By120WithA144ColourPaletteUncompressed) {
    // The null module means the running program, so the picture has to be linked into the test
    // itself. A bitmap resource has no file header; its data begins directly with the
    // BITMAPINFOHEADER read below.
    HRSRC found = FindResourceW(nullptr, L"ABOUTPICTURE", MAKEINTRESOURCEW(2) /* RT_BITMAP */);
    ASSERT_NE(found, nullptr);
    const auto* header = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(nullptr, found)));
    EXPECT_EQ(header->biWidth, 320);
    EXPECT_EQ(header->biHeight, 120);
    EXPECT_EQ(header->biBitCount, 8);
    EXPECT_EQ(header->biClrUsed, 144u);
    EXPECT_EQ(header->biCompression, static_cast<DWORD>(BI_RGB));
}

TEST(Win32Resources, MainIconIsOne32By32ImageIn16Colours) {
#pragma pack(push, 2)
    // The resource stores an entry in 14 bytes: four single bytes, two words, a double word and a
    // word. It begins 6 bytes into the group. Default alignment would pad the entry to 16 bytes
    // and move it to offset 8, and the fields would be read from the wrong places.
    struct GroupEntry {
        BYTE width, height, colours, reserved;
        WORD planes, bitCount;
        DWORD bytes;
        WORD id;
    };
    struct Group {
        WORD reserved, type, count;
        GroupEntry entries[1];
    };
#pragma pack(pop)
    HRSRC found = FindResourceW(nullptr, L"MAINICON", MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */);
    ASSERT_NE(found, nullptr);
    const auto* group = static_cast<const Group*>(LockResource(LoadResource(nullptr, found)));
    ASSERT_EQ(group->count, 1);
    EXPECT_EQ(group->entries[0].width, 32);
    EXPECT_EQ(group->entries[0].height, 32);
    EXPECT_EQ(group->entries[0].colours, 16);
    EXPECT_EQ(group->entries[0].bitCount, 4);
    // The group is just a directory of images. Loading the icon shows that the image it names is
    // present too.
    EXPECT_NE(LoadIconW(GetModuleHandleW(nullptr), L"MAINICON"), nullptr);
}

// --- DPI and the font ------------------------------------------------------------------------------

// A dialog made on a 144-dpi display: its client area and every control are
// the 96-dpi design scaled by 1.5, and Width/Height are the real window's, so
// placing it by them (above the taskbar) is right from the first showing.
TEST_F(Win32FormsTest, LayoutIsTheDesignScaledToTheDisplaysDpi) {
    // Set before CreateForm, because the new form takes its layout from the DPI in force. The
    // fixture's own dialog already has its window and is not used here.
    vcl::win32::OverrideDpiForTests(144);
    TTestDialog* scaled = nullptr;
    app->CreateForm(scaled);
    scaled->HandleNeeded();
    RECT client;
    GetClientRect(Hwnd(scaled), &client);
    EXPECT_EQ(client.right, 450);
    EXPECT_EQ(client.bottom, 300);
    RECT window;
    GetWindowRect(Hwnd(scaled), &window);
    EXPECT_EQ(scaled->Width, window.right - window.left);
    EXPECT_EQ(scaled->Height, window.bottom - window.top);
    RECT button;
    GetWindowRect(Hwnd(scaled->Button1), &button);
    // GetWindowRect gives screen coordinates, while the design places controls in the dialog's
    // client area. The rectangle is converted as two points, its corners.
    MapWindowPoints(nullptr, Hwnd(scaled), reinterpret_cast<POINT*>(&button), 2);
    EXPECT_EQ(button.left, 180);  // 120 * 1.5
    EXPECT_EQ(button.top, 248);   // 165 * 1.5, rounded
    // Halves round up: 75 * 1.5 = 112.5 gives 113, and 25 * 1.5 = 37.5 gives 38.
    EXPECT_EQ(button.right - button.left, 113);
    EXPECT_EQ(button.bottom - button.top, 38);
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Hwnd(scaled->Button1), WM_GETFONT, 0, 0)), sizeof font, &font);
    // A negative height asks for that character height, without the internal leading. The design's
    // -12 times 1.5 is -18.
    EXPECT_EQ(font.lfHeight, -18);
}

// Places the dialog at (40, 30) by code and shows it: the window comes up
// there with the size the dialog had when it was placed, and the 300 x 200
// design scaled by 1.5 as its client area.
void ShowPlacedAndExpect150Percent(TTestDialog* dialog, int width, int height) {
    // The expected size arrives as plain numbers read before these lines run, so a dialog that
    // changes its size while being placed or shown fails the comparison.
    dialog->Left = 40;
    dialog->Top = 30;
    dialog->Show();
    // The same rounds as the fixture's Pump, which a function outside the class cannot call.
    for (int round = 0; round < 3; round++) {
        Backend32().DispatchPending();
        Sleep(5);
    }
    ASSERT_TRUE(dialog->HandleAllocated());
    RECT window;
    GetWindowRect(Hwnd(dialog), &window);
    EXPECT_EQ(window.right - window.left, width);
    EXPECT_EQ(window.bottom - window.top, height);
    EXPECT_EQ(window.left, 40);
    EXPECT_EQ(window.top, 30);
    RECT client;
    GetClientRect(Hwnd(dialog), &client);
    EXPECT_EQ(client.right, 450);
    EXPECT_EQ(client.bottom, 300);
}

// A dialog gets its window at its first showing, yet once the loop has started
// its Width and Height are already those of the window it will get, so the
// program can place it near the tray before showing it.
TEST_F(Win32FormsTest, ADialogNotYetShownAlreadyHasItsWindowsSize) {
    vcl::win32::OverrideDpiForTests(144);
    TTestDialog* later = nullptr;
    app->CreateForm(later);
    Pump();  // the loop's first turn
    // Makes sure that there is still no window, so the Width and Height read next must have been
    // worked out without one.
    ASSERT_FALSE(later->HandleAllocated());
    ShowPlacedAndExpect150Percent(later, later->Width, later->Height);
    later->Hide();
}

// The display's scale changed after the start (a laptop docked, the scale
// changed without signing out): the system DPI still says 96, the monitor now
// says 144. Placing code fits the dialog to its monitor before it reads the
// size, so the window comes up with the very size it was placed by; and again
// at the next showing when the scale has gone back meanwhile.
TEST_F(Win32FormsTest, ADialogIsFittedToItsMonitorsDpiAtEachShowing) {
    vcl::win32::OverrideDpiForTests(96);
    TTestDialog* later = nullptr;
    app->CreateForm(later);
    Pump();  // the loop's first turn: sized at the system DPI
    const int width96 = later->Width;
    const int height96 = later->Height;

    // The first value is the system DPI, which stays at 96, and the second is the monitor's, now
    // 144.
    vcl::win32::OverrideDpiForTests(96, 144);
    later->FitToMonitorAt(500, 500);
    const int width = later->Width;
    const int height = later->Height;
    // The outer width includes the frame, so nothing more than growth is asked for here. The exact
    // scaling is checked on the client area, 450 x 300, when the dialog is shown.
    EXPECT_GT(width, width96);
    ShowPlacedAndExpect150Percent(later, width, height);
    later->Hide();

    vcl::win32::OverrideDpiForTests(96, 96);
    // The dialog is hidden but has kept its window, so fitting must resize the real window and its
    // controls at once. The checks below read them without another showing.
    later->FitToMonitorAt(500, 500);
    EXPECT_EQ(later->Width, width96);
    EXPECT_EQ(later->Height, height96);
    RECT client;
    GetClientRect(Hwnd(later), &client);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 200);
    RECT button;
    GetWindowRect(Hwnd(later->Button1), &button);
    MapWindowPoints(nullptr, Hwnd(later), reinterpret_cast<POINT*>(&button), 2);
    // The design values have to come back exactly, with nothing left over from the rounding at 144
    // dpi.
    EXPECT_EQ(button.left, 120);
    EXPECT_EQ(button.right - button.left, 75);
    EXPECT_EQ(later->Left, 40);  // fitting keeps the place
}

// A client size that code sets after that is a design size like any other.
TEST_F(Win32FormsTest, ClientSizeSetBeforeTheFirstShowingIsScaledToo) {
    vcl::win32::OverrideDpiForTests(144);
    TTestDialog* later = nullptr;
    app->CreateForm(later);
    Pump();
    // Set after the loop's first turn has already sized the form, and still taken as 96-dpi units:
    // 200 x 100 becomes 300 x 150 at 144 dpi.
    later->ClientWidth = 200;
    later->ClientHeight = 100;
    later->HandleNeeded();
    RECT client;
    GetClientRect(Hwnd(later), &client);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 150);
}

// Dragged to a display of another DPI: the system says so with WM_DPICHANGED,
// and the dialog is laid out again from its design at the new DPI.
TEST_F(Win32FormsTest, MovingToADisplayOfAnotherDpiLaysTheDialogOutAgain) {
    // Stands for the window rectangle Windows proposes with the message: 480 x 340 at (100, 100).
    // The dialog has to take its position from it. The size is not compared with it, just Width
    // with the real window.
    RECT suggested{100, 100, 100 + 480, 100 + 340};
    SendMessageW(Hwnd(dialog), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    RECT edit;
    GetWindowRect(Hwnd(dialog->Edit1), &edit);
    MapWindowPoints(nullptr, Hwnd(dialog), reinterpret_cast<POINT*>(&edit), 2);
    // Scaled from the design by 1.5: the position 10 becomes 15, the width 100 becomes 150 and the
    // height 20 becomes 30.
    EXPECT_EQ(edit.left, 15);
    EXPECT_EQ(edit.top, 15);
    EXPECT_EQ(edit.right - edit.left, 150);
    EXPECT_EQ(edit.bottom - edit.top, 30);
    LOGFONTW font{};
    // The label lies inside the group box, so this shows that the new font also reaches nested
    // controls.
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Hwnd(dialog->Label1), WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_EQ(font.lfHeight, -18);
    RECT window;
    GetWindowRect(Hwnd(dialog), &window);
    EXPECT_EQ(window.left, 100);
    EXPECT_EQ(window.top, 100);
    EXPECT_EQ(dialog->Left, 100);
    EXPECT_EQ(dialog->Width, window.right - window.left);
}

// Tests the font that GDI selects for the face name. The flag makes GetGlyphIndicesW write 0xFFFF
// for a character the font lacks, and one such entry is enough to fail. An empty text passes.
bool FaceHasGlyphs(const std::wstring& face, const std::wstring& text) {
    HDC dc = GetDC(nullptr);
    HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, face.c_str());
    HGDIOBJ old = SelectObject(dc, font);
    std::vector<WORD> glyphs(text.size());
    GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
    // A font must not be deleted while a device context still has it selected, so the old one is
    // put back first.
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    for (WORD g : glyphs)
        if (g == 0xFFFF) return false;
    return true;
}

TEST(Win32Font, DialogFontShowsJapaneseWhereverTheDesignedFaceIsMissing) {
    // Which fonts are installed differs between systems, so the test does not expect a certain
    // name. It asks for a face that can show hiragana, katakana, half-width kana and kanji.
    const std::wstring face = vcl::win32::ResolveFontFace(L"ＭＳ Ｐゴシック", SHIFTJIS_CHARSET);
    ASSERT_FALSE(face.empty());
    EXPECT_TRUE(FaceHasGlyphs(face, L"ウインドウを整頓するﾋﾟｸｾﾙ縦横")) << std::string(face.begin(), face.end());
    // A face the system has is kept as it is.
    EXPECT_EQ(vcl::win32::ResolveFontFace(face, SHIFTJIS_CHARSET), face);
}

TEST_F(Win32FormsTest, EveryControlGetsTheDialogFontAtHeight12) {
    for (TControl* c : std::vector<TControl*>{dialog->Button1, dialog->Edit1, dialog->CheckBox1, dialog->RadioGroup1,
                                              dialog->GroupBox1, dialog->Label1}) {
        LOGFONTW font{};
        // A control that was never given a font answers WM_GETFONT with null, and GetObjectW then
        // fails. Stopping here keeps the checks below from reading a zeroed LOGFONTW.
        ASSERT_TRUE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Hwnd(c), WM_GETFONT, 0, 0)), sizeof font, &font));
        EXPECT_EQ(font.lfHeight, -12);
        EXPECT_EQ(font.lfCharSet, SHIFTJIS_CHARSET);
    }
}

}  // namespace
