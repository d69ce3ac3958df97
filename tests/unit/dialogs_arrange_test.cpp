// The arrange dialog: its form, the enabling rule, what OK stores (and in
// which order), the size fields' text rule and its error, Cancel and Esc.
#include <string>
#include <vector>

#include "dialogs_fixture.h"

using namespace qv;

namespace {

// Base of the arrange dialog tests. A test sets the record in `form`, acts in the dialog through
// OpenAndDo, then checks the record, Form3's ModalResult and the two desktop windows.
class ArrangeDialogTest : public DialogsTest {
protected:
    // Two shown windows whose rectangles tell whether an arrangement ran.
    void SetUp() override {
        a = desk.AddWindow("a", {300, 300, 400, 400});
        b = desk.AddWindow("b", {310, 310, 410, 410});
    }
    // Compares left edges alone, with the 300 and 310 given in SetUp, so those numbers must change
    // together. Tests of the minimizing method ask IsMinimized instead.
    bool Arranged() const { return desk.RectOf(a).left != 300 || desk.RectOf(b).left != 310; }

    // Opens the dialog from the tray, lets `user` act in it, returns when it closed.
    template <class F>
    void OpenAndDo(F user) {
        // The step is queued first because Choose opens a modal dialog and the step must run while
        // that is up. `user` has to close the dialog itself, by a button, a key or a command. It
        // may capture the test's locals by reference, as they outlive this call.
        Then([this, user] {
            ASSERT_TRUE(Form3->Visible);
            user();
        });
        Choose(form->N3);
        RunUntilIdle();
        // A fatal failure here leaves OpenAndDo but not the test that called it, so the caller's
        // later checks still run and may fail as a consequence.
        ASSERT_FALSE(Form3->Visible);
    }

    HWND a = nullptr;
    HWND b = nullptr;
};

// Default on Button1 and Cancel on Button2 are what let Enter and Esc end the dialog in the tests
// below. Edit1 is the height (縦) and Edit2 the width (横), an order that is easy to swap when
// reading the size tests.
TEST_F(ArrangeDialogTest, FormAndControls) {
    EXPECT_EQ(Form3->Caption.Get(), "ウインドウを整頓する");
    EXPECT_EQ(Form3->ClientWidth.Get(), 388);
    EXPECT_EQ(Form3->ClientHeight.Get(), 234);
    EXPECT_EQ(Form3->BorderStyle, TFormBorderStyle::bsSingle);
    EXPECT_EQ(Form3->BorderIcons, 0u);
    EXPECT_EQ(Form3->Font.Name, "ＭＳ Ｐゴシック");
    EXPECT_EQ(Form3->Font.Height, -12);
    EXPECT_TRUE(Form3->Button1->Default.Get());
    EXPECT_EQ(Form3->Button1->ModalResult, mrOk);
    EXPECT_TRUE(Form3->Button2->Cancel);
    EXPECT_EQ(Form3->Button2->ModalResult, mrCancel);
    EXPECT_EQ(Form3->RadioGroup1->Items()->Strings(),
              (std::vector<std::string>{"重ねて表示する", "並べて表示する", "すべて最小化する"}));
    EXPECT_EQ(Form3->RadioGroup2->Items()->Strings(),
              (std::vector<std::string>{"縦・横に並べる", "縦に並べる", "横に並べる"}));
    EXPECT_EQ(Form3->RadioGroup3->Items()->Strings(), (std::vector<std::string>{"変える", "変えない", "指定する"}));
    EXPECT_EQ(Form3->RadioGroup1->Columns, 3);
    EXPECT_EQ(Form3->Edit1->Parent.Get(), Form3->GroupBox1);
    EXPECT_EQ(Form3->Label2->Caption.Get(), "縦");
    EXPECT_EQ(Form3->Edit1->Left.Get(), 34);
    EXPECT_EQ(Form3->Label3->Caption.Get(), "横");
    EXPECT_EQ(Form3->Edit2->Left.Get(), 122);
    EXPECT_EQ(Form3->Label1->Caption.Get(), "0以下は大きさを変えない");
    EXPECT_EQ(Form3->GroupBox1->Caption.Get(), "ウインドウの大きさの指定");
    EXPECT_EQ(Form3->CheckBox1->Caption.Get(), "左側を空ける");
    EXPECT_EQ(Form3->CheckBox2->Caption.Get(), "上側を空ける");
}

TEST_F(ArrangeDialogTest, TabVisitsTheControlsInTheirTabOrder) {
    form->SizeMode = 2;  // the size edits take part
    // Method 1 enables RadioGroup2; under method 0 it would be disabled and Tab could not stop
    // there.
    form->ArrangeMethod = 1;
    std::vector<std::string> seen;
    OpenAndDo([&] {
        seen.push_back(Form3->ActiveControl()->Name);
        // The starting control plus nine Tabs gives ten names for nine stops, so the last name
        // shows the focus wrapping round to Button1.
        for (int i = 0; i < 9; i++) {
            Form3->UserKey(VK_TAB);
            seen.push_back(Form3->ActiveControl()->Name);
        }
        Form3->UserKey(VK_ESCAPE);
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"Button1", "Button2", "RadioGroup1", "RadioGroup3", "Edit1", "Edit2",
                                              "RadioGroup2", "CheckBox1", "CheckBox2", "Button1"}));
}

// --- the enabling rule --------------------------------------------------------------

struct EnablingCase {
    // The rule behind the expected flags: RadioGroup2 is enabled for method 1 alone, RadioGroup3
    // and the check boxes for methods 0 and 1, and the edits when RadioGroup3 is enabled and the
    // size mode is 2.
    int arrangeMethod;
    int sizeMode;
    bool group2, group3, edits, checks;
};

class EnablingTest : public ArrangeDialogTest, public ::testing::WithParamInterface<EnablingCase> {};

// The record is set before the dialog opens, since showing the form loads the controls from it and
// then applies the rule; no control is touched here.
TEST_P(EnablingTest, ShowingAppliesTheRuleForTheLoadedValues) {
    const EnablingCase& c = GetParam();
    form->ArrangeMethod = c.arrangeMethod;
    form->SizeMode = c.sizeMode;
    OpenAndDo([&] {
        EXPECT_EQ(Form3->RadioGroup2->Enabled.Get(), c.group2);
        EXPECT_EQ(Form3->RadioGroup3->Enabled.Get(), c.group3);
        EXPECT_EQ(Form3->Edit1->Enabled.Get(), c.edits);
        EXPECT_EQ(Form3->Edit2->Enabled.Get(), c.edits);
        EXPECT_EQ(Form3->CheckBox1->Enabled.Get(), c.checks);
        EXPECT_EQ(Form3->CheckBox2->Enabled.Get(), c.checks);
        // These never change.
        EXPECT_TRUE(Form3->RadioGroup1->Enabled && Form3->GroupBox1->Enabled && Form3->Button1->Enabled &&
                    Form3->Button2->Enabled && Form3->Label1->Enabled);
        Form3->UserKey(VK_ESCAPE);
    });
}

// The rows {1, 2} and {2, 2} differ in the method alone: size mode 2 turns the edits on under
// method 1, but under method 2 everything the rule governs is off.
INSTANTIATE_TEST_SUITE_P(Table, EnablingTest,
                         ::testing::Values(EnablingCase{0, 0, false, true, false, true},
                                           EnablingCase{0, 1, false, true, false, true},
                                           EnablingCase{0, 2, false, true, true, true},
                                           EnablingCase{1, 0, true, true, false, true},
                                           EnablingCase{1, 2, true, true, true, true},
                                           EnablingCase{2, 0, false, false, false, false},
                                           EnablingCase{2, 2, false, false, false, false}));

// Starts from method 2, where both groups are disabled, so the two UserSelect(2) calls must leave
// the loaded indexes 0 and 1. The rule is then followed live, without closing the dialog, as
// RadioGroup1 and RadioGroup3 change.
TEST_F(ArrangeDialogTest, ChoosingAMethodAppliesTheRuleAndADisabledGroupCannotBeChosen) {
    form->ArrangeMethod = 2;
    form->SizeMode = 1;
    form->TileLayout = 0;
    OpenAndDo([&] {
        Form3->RadioGroup2->UserSelect(2);  // greyed out
        Form3->RadioGroup3->UserSelect(2);
        EXPECT_EQ(Form3->RadioGroup2->ItemIndex.Get(), 0);
        EXPECT_EQ(Form3->RadioGroup3->ItemIndex.Get(), 1);

        Form3->RadioGroup1->UserSelect(1);
        EXPECT_TRUE(Form3->RadioGroup2->Enabled);
        EXPECT_TRUE(Form3->RadioGroup3->Enabled);
        EXPECT_TRUE(Form3->CheckBox1->Enabled && Form3->CheckBox2->Enabled);
        EXPECT_FALSE(Form3->Edit1->Enabled);  // the edits follow "変えない"
        Form3->RadioGroup3->UserSelect(2);
        EXPECT_TRUE(Form3->Edit1->Enabled && Form3->Edit2->Enabled);
        // Going from method 1 to 0 disables the layout group but not the edits, because size mode
        // 2 is still selected and applies to both methods.
        Form3->RadioGroup1->UserSelect(0);
        EXPECT_FALSE(Form3->RadioGroup2->Enabled);
        EXPECT_TRUE(Form3->Edit1->Enabled);
        Form3->UserKey(VK_ESCAPE);
    });
}

// --- OK -------------------------------------------------------------------------

TEST_F(ArrangeDialogTest, OkStoresEveryControlAndRunsTheArrangement) {
    // LeaveLeft is on by default, so it is cleared here: the click on CheckBox1 then turns it on,
    // and the check after OK sees a value that really came from the control.
    form->LeaveLeft = false;
    OpenAndDo([&] {
        // Method 1 is chosen first because it enables RadioGroup2, and size mode 2 comes before
        // the texts because it enables the edits. In another order the simulated user would be
        // acting on disabled controls.
        Form3->RadioGroup1->UserSelect(1);
        Form3->RadioGroup2->UserSelect(1);
        Form3->RadioGroup3->UserSelect(2);
        Form3->Edit1->UserSetText("300");
        Form3->Edit2->UserSetText("200");
        Form3->CheckBox1->UserClick();
        Form3->CheckBox2->UserClick();
        Form3->Button1->UserClick();
    });
    EXPECT_EQ(form->ArrangeMethod, 1);
    EXPECT_EQ(form->TileLayout, 1);
    EXPECT_EQ(form->SizeMode, 2);
    EXPECT_EQ(form->SizeHeight, 300);
    EXPECT_EQ(form->SizeWidth, 200);
    EXPECT_TRUE(form->LeaveLeft);
    EXPECT_TRUE(form->LeaveTop);
    EXPECT_EQ(Form3->ModalResult, mrOk);
    // One column, 200 wide, from the left strip down.
    EXPECT_EQ(desk.RectOf(a).left, 70);
    EXPECT_EQ(desk.RectOf(a).right - desk.RectOf(a).left, 200);
    EXPECT_TRUE(headless().MessageBoxes().empty());
}

TEST_F(ArrangeDialogTest, EnterInAnEditActsAsOk) {
    OpenAndDo([&] {
        // Size mode 2 enables Edit2 so that it can take the focus and the text. Enter must then
        // reach the default button although an edit has the focus.
        Form3->RadioGroup3->UserSelect(2);
        Form3->Edit2->SetFocus();
        Form3->Edit2->UserSetText("640");
        EXPECT_TRUE(Form3->UserKey(VK_RETURN));
    });
    EXPECT_EQ(form->SizeWidth, 640);
    EXPECT_EQ(Form3->ModalResult, mrOk);
    EXPECT_TRUE(Arranged());
}

// One pair of texts and what the record holds after OK. The test presets 11 and 22, so a
// storedHeight of 11 or a storedWidth of 22 means that the field was not written.
struct SizeCase {
    const char* name;
    std::string height;  // Edit1
    std::string width;   // Edit2
    int storedHeight;
    int storedWidth;
    bool error;
};

class SizeTextTest : public ArrangeDialogTest, public ::testing::WithParamInterface<SizeCase> {};

// The height is converted and stored before the width, and the first failure stops the conversion.
// "abc" with "200" leaves 11 and 22, though 200 is valid; "300" with "200px" stores 300 and leaves
// 22. The method, the size mode and the strip flags are stored in either case.
TEST_P(SizeTextTest, SizesFollowTheIntegerTextRuleAndAFailureCancelsTheRun) {
    const SizeCase& c = GetParam();
    form->SizeHeight = 11;
    form->SizeWidth = 22;
    OpenAndDo([&] {
        // The order of these steps matters. Mode 2 opens the edits for typing; the size mode and
        // CheckBox2 must be changed before method 2 is chosen, since that method disables both.
        Form3->RadioGroup3->UserSelect(2);
        Form3->Edit1->UserSetText(c.height);
        Form3->Edit2->UserSetText(c.width);
        Form3->RadioGroup3->UserSelect(0);  // greyed out edits are converted all the same
        Form3->CheckBox2->UserClick();
        Form3->RadioGroup1->UserSelect(2);  // stored even when a size fails
        Form3->Button1->UserClick();
    });
    EXPECT_EQ(form->SizeHeight, c.storedHeight);
    EXPECT_EQ(form->SizeWidth, c.storedWidth);
    EXPECT_EQ(form->ArrangeMethod, 2);
    EXPECT_EQ(form->SizeMode, 0);
    EXPECT_TRUE(form->LeaveTop);
    if (c.error) {
        ASSERT_EQ(headless().MessageBoxes().size(), 1u);
        const auto& box = headless().MessageBoxes()[0];
        EXPECT_EQ(box.text, "「ウインドウの大きさの指定」に整数以外の値が入力されています");
        EXPECT_EQ(box.caption, "エラー");
        EXPECT_EQ(box.flags, MB_ICONERROR);
        EXPECT_EQ(box.owner, static_cast<HWND>(Application->Handle));
        // The button's mrOk has been replaced by mrCancel, so the dialog still closes but the
        // arrangement is skipped, even though the new method is already in the record.
        EXPECT_EQ(Form3->ModalResult, mrCancel);
        EXPECT_FALSE(desk.IsMinimized(a));  // no arrangement ran
    } else {
        EXPECT_TRUE(headless().MessageBoxes().empty());
        EXPECT_EQ(Form3->ModalResult, mrOk);
        EXPECT_TRUE(desk.IsMinimized(a) && desk.IsMinimized(b));  // "すべて最小化する" ran
    }
}

// A leading blank is accepted and a trailing one is not. "$" and "0x" both mean hexadecimal: $1F
// is 16 + 15 = 31. 2147483648 is one more than a 32-bit int holds and counts as an error.
// Full-width digits, signs, letters and blanks are read like their ASCII forms, so "＄１Ｆ" gives 31
// as well.
INSTANTIATE_TEST_SUITE_P(
    Texts, SizeTextTest,
    ::testing::Values(SizeCase{"Plain", "300", "200", 300, 200, false},
                      SizeCase{"LeadingBlank", " 12", "0", 12, 0, false},
                      SizeCase{"DollarHex", "$1F", "0x10", 31, 16, false},
                      SizeCase{"Negative", "-5", "-1", -5, -1, false},
                      SizeCase{"LettersInHeight", "abc", "200", 11, 22, true},
                      SizeCase{"LetterAfterWidth", "300", "200px", 300, 22, true},
                      SizeCase{"TrailingBlank", "12 ", "200", 11, 22, true},
                      SizeCase{"EmptyWidth", "300", "", 300, 22, true},
                      SizeCase{"OutOfRange", "2147483648", "1", 11, 22, true},
                      // Typed in the Japanese input method's full-width mode.
                      SizeCase{"FullWidth", "１２０", "－５", 120, -5, false},
                      SizeCase{"FullWidthHex", "＄１Ｆ", "　３", 31, 3, false},
                      SizeCase{"FullWidthLetters", "１２０", "１２ｐｘ", 120, 22, true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Cancel, Esc -----------------------------------------------------------------

TEST_F(ArrangeDialogTest, CancelAndEscStoreNothingAndTheNextShowingShowsTheRecord) {
    // Values that differ from what the user picks below, so that anything stored by mistake shows.
    // The strip flags stay at their defaults, left on and top off.
    form->ArrangeMethod = 1;
    form->TileLayout = 2;
    form->SizeMode = 2;
    form->SizeHeight = 480;
    form->SizeWidth = -3;
    for (bool escape : {false, true}) {
        OpenAndDo([&] {
            // Edit1 and RadioGroup2 come first, while method 1 and size mode 2 keep them enabled;
            // the choices after them disable both.
            Form3->Edit1->UserSetText("abc");
            Form3->RadioGroup2->UserSelect(0);
            Form3->RadioGroup1->UserSelect(0);
            Form3->RadioGroup3->UserSelect(1);
            Form3->CheckBox1->UserClick();
            Form3->CheckBox2->UserClick();
            if (escape) Form3->UserKey(VK_ESCAPE);
            else Form3->Button2->UserClick();
        });
        EXPECT_EQ(Form3->ModalResult, mrCancel);
        EXPECT_EQ(form->ArrangeMethod, 1);
        EXPECT_EQ(form->TileLayout, 2);
        EXPECT_EQ(form->SizeMode, 2);
        EXPECT_EQ(form->SizeHeight, 480);
        EXPECT_TRUE(form->LeaveLeft);
        EXPECT_FALSE(form->LeaveTop);
        EXPECT_FALSE(Arranged());
        // The controls keep what the user left until the next showing.
        EXPECT_EQ(Form3->Edit1->Text.Get(), "abc");
    }
    // The third showing reloads every control from the record, so the "abc" left in Edit1 gives
    // way to "480". A negative width is shown with its sign.
    OpenAndDo([&] {
        EXPECT_EQ(Form3->RadioGroup1->ItemIndex.Get(), 1);
        EXPECT_EQ(Form3->RadioGroup2->ItemIndex.Get(), 2);
        EXPECT_EQ(Form3->RadioGroup3->ItemIndex.Get(), 2);
        EXPECT_EQ(Form3->Edit1->Text.Get(), "480");
        EXPECT_EQ(Form3->Edit2->Text.Get(), "-3");
        EXPECT_TRUE(Form3->CheckBox1->Checked);
        EXPECT_FALSE(Form3->CheckBox2->Checked);
        Form3->UserKey(VK_ESCAPE);
    });
    EXPECT_TRUE(headless().MessageBoxes().empty());
}

// --- values a hand-edited file can hold -------------------------------------------

struct RangeCase {
    // A value from the record and the radio group index it turns into: above the last item it
    // becomes the last, here 2, and below -1 it becomes -1, no selection.
    int stored;
    int shown;
};

TEST_F(ArrangeDialogTest, OutOfRangeValuesShowAsTheRadioGroupShowsThemAndOkStoresWhatIsShown) {
    // 7 and 3 both show as 2, -9 shows as -1. RadioGroup2 is disabled under the default method 0,
    // yet OK stores its index too. The streamed c.stored names the failing round.
    for (RangeCase c : {RangeCase{7, 2}, RangeCase{3, 2}, RangeCase{-1, -1}, RangeCase{-9, -1}}) {
        form->TileLayout = c.stored;
        form->SizeMode = c.stored;
        OpenAndDo([&] {
            EXPECT_EQ(Form3->RadioGroup2->ItemIndex.Get(), c.shown);
            EXPECT_EQ(Form3->RadioGroup3->ItemIndex.Get(), c.shown);
            Form3->Button1->UserClick();
        });
        EXPECT_EQ(form->TileLayout, c.shown) << c.stored;
        EXPECT_EQ(form->SizeMode, c.shown) << c.stored;
    }
}

TEST_F(ArrangeDialogTest, AMethodShownAsNoSelectionLeavesTheControlsAsTheyWere) {
    form->ArrangeMethod = -4;
    OpenAndDo([&] {
        EXPECT_EQ(Form3->RadioGroup1->ItemIndex.Get(), -1);
        // As the last showing left them: all enabled at the first showing,
        // the edits following the size rule loaded.
        EXPECT_TRUE(Form3->RadioGroup2->Enabled && Form3->RadioGroup3->Enabled && Form3->CheckBox1->Enabled);
        Form3->Button1->UserClick();
    });
    // OK writes back the index shown, so -4 has become -1 in the record.
    EXPECT_EQ(form->ArrangeMethod, -1);
    EXPECT_FALSE(Arranged());  // the arrangement of -1 does nothing
}

// --- while it is shown ------------------------------------------------------------

TEST_F(ArrangeDialogTest, TheShownDialogIsATargetOfTheTrayCommands) {
    OpenAndDo([&] {
        // The tray command is chosen while the dialog is still open. The checks and the closing
        // Escape wait in a second queued step, so that the command gets its turn while Form3 is
        // still a visible window.
        Choose(form->M1);  // minimize all, from the tray, meanwhile
        Then([&] {
            EXPECT_TRUE(desk.IsMinimized(Form3->Handle));
            EXPECT_TRUE(desk.IsMinimized(a));
            Form3->UserKey(VK_ESCAPE);
        });
    });
    // The application's own main window is not a target, unlike the dialog.
    EXPECT_FALSE(desk.IsMinimized(mainWindow));
}

}  // namespace

namespace {

TEST_F(ArrangeDialogTest, CloseAllFromTheTrayMeanwhileEndsTheDialogCancelled) {
    OpenAndDo([&] {
        // An unsaved choice: ArrangeMethod must still be 0 afterwards, which shows that being
        // closed from outside stores nothing.
        Form3->RadioGroup1->UserSelect(2);
        // No key or button follows, because closing the dialog's window is itself what ends the
        // modal loop, with mrCancel.
        Choose(form->W2);  // closes every target window, the dialog among them
    });
    EXPECT_EQ(Form3->ModalResult, mrCancel);
    EXPECT_EQ(form->ArrangeMethod, 0);
    EXPECT_TRUE(desk.Exists(Form3->Handle));  // hidden and ready for the next showing
    EXPECT_FALSE(desk.Exists(a) || desk.Exists(b));
}

}  // namespace
