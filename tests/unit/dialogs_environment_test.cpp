// The environment settings dialog: the watched corners, the strip widths
// (only 0 or more are stored), its error, the tab order of the two edits.
#include <string>
#include <vector>

#include "dialogs_fixture.h"

using namespace qv;

namespace {

// Base of the environment dialog tests. The defaults that the expectations lean on are the top
// left corner watched, a left strip of 70 and a top strip of 50.
class EnvironmentDialogTest : public DialogsTest {
protected:
    // Queues the step before the modal dialog opens; `user` must end the dialog, or RunUntilIdle
    // does not get past it.
    template <class F>
    void OpenAndDo(F user) {
        Then([this, user] {
            ASSERT_TRUE(Form7->Visible);
            user();
        });
        Choose(form->N7);
        RunUntilIdle();
        ASSERT_FALSE(Form7->Visible);
    }
};

TEST_F(EnvironmentDialogTest, FormAndControls) {
    EXPECT_EQ(Form7->Caption.Get(), "動作環境設定");
    EXPECT_EQ(Form7->ClientWidth.Get(), 243);
    EXPECT_EQ(Form7->ClientHeight.Get(), 220);
    EXPECT_EQ(Form7->GroupBox1->Caption.Get(), "ボスが来た機能でマウスを監視する場所");
    EXPECT_EQ(Form7->GroupBox2->Caption.Get(), "画面の左と上のオフセット設定");
    EXPECT_EQ(Form7->CheckBox1->Caption.Get(), "左上");
    EXPECT_EQ(Form7->CheckBox2->Caption.Get(), "右上");
    EXPECT_EQ(Form7->CheckBox3->Caption.Get(), "左下");
    EXPECT_EQ(Form7->CheckBox4->Caption.Get(), "右下");
    // Edit1, the left strip, is the lower row; Edit2, the top strip, the upper.
    EXPECT_EQ(Form7->Edit1->Top.Get(), 54);
    EXPECT_EQ(Form7->Label4->Caption.Get(), "左側を空ける");
    EXPECT_EQ(Form7->Label4->Top.Get(), 58);
    EXPECT_EQ(Form7->Edit2->Top.Get(), 22);
    EXPECT_EQ(Form7->Label3->Caption.Get(), "上側を空ける");
    EXPECT_EQ(Form7->Label1->Caption.Get(), "ﾋﾟｸｾﾙ");
}

// CheckBox1 is checked by default and CheckBox3 through the record. Tab goes from Edit1 to Edit2
// and then Button1, which is upwards on the form, since Edit1 is the lower row.
TEST_F(EnvironmentDialogTest, ShowingLoadsTheRecordAndTabGoesFromTheLeftStripToTheTopStrip) {
    form->WatchBottomLeft = true;
    form->OffsetX = -20;  // a hand-edited value is shown as it is
    form->OffsetY = 0;
    std::vector<std::string> seen;
    OpenAndDo([&] {
        EXPECT_TRUE(Form7->CheckBox1->Checked);
        EXPECT_FALSE(Form7->CheckBox2->Checked);
        EXPECT_TRUE(Form7->CheckBox3->Checked);
        EXPECT_FALSE(Form7->CheckBox4->Checked);
        EXPECT_EQ(Form7->Edit1->Text.Get(), "-20");
        EXPECT_EQ(Form7->Edit2->Text.Get(), "0");
        // Sets the starting point, so the test does not depend on which control has the focus on
        // opening.
        Form7->Edit1->SetFocus();
        Form7->UserKey(VK_TAB);
        seen.push_back(Form7->ActiveControl()->Name);
        Form7->UserKey(VK_TAB);
        seen.push_back(Form7->ActiveControl()->Name);
        Form7->UserKey(VK_ESCAPE);
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"Edit2", "Button1"}));
}

// The texts typed and the offsets expected after OK. An offsetX of 70 or an offsetY of 50 is the
// default, meaning that the width was not stored.
struct OffsetCase {
    const char* name;
    std::string left;  // Edit1
    std::string top;   // Edit2
    int offsetX;
    int offsetY;
    bool error;
};

class OffsetTextTest : public EnvironmentDialogTest, public ::testing::WithParamInterface<OffsetCase> {};

// The left width is converted and stored first. A negative number is skipped without a message and
// the top width is still handled: "-10" with "40" gives 70 and 40. A text that is no integer stops
// there: "abc" with "40" gives 70 and 50. The corners are stored in all these cases.
TEST_P(OffsetTextTest, OkStoresTheCornersAlwaysAndEachWidthOnlyWhenItIsZeroOrMore) {
    const OffsetCase& c = GetParam();
    OpenAndDo([&] {
        Form7->CheckBox1->UserClick();  // only 右下 stays checked
        Form7->CheckBox4->UserClick();
        Form7->Edit1->UserSetText(c.left);
        Form7->Edit2->UserSetText(c.top);
        Form7->Button1->UserClick();
    });
    EXPECT_FALSE(form->WatchTopLeft);
    EXPECT_FALSE(form->WatchTopRight);
    EXPECT_FALSE(form->WatchBottomLeft);
    EXPECT_TRUE(form->WatchBottomRight);
    EXPECT_EQ(form->OffsetX, c.offsetX);
    EXPECT_EQ(form->OffsetY, c.offsetY);
    // Unlike the arrange dialog, an error here leaves the result at mrOk.
    EXPECT_EQ(Form7->ModalResult, mrOk);  // closes as after OK either way
    if (c.error) {
        ASSERT_EQ(headless().MessageBoxes().size(), 1u);
        const auto& box = headless().MessageBoxes()[0];
        EXPECT_EQ(box.text, "正しい数値が入力されていません。\n正の整数を入力してください");
        EXPECT_EQ(box.caption, "エラー");
        EXPECT_EQ(box.flags, MB_ICONERROR);
    } else {
        EXPECT_TRUE(headless().MessageBoxes().empty());
    }
}

// $FFFFFFFF reads as -1 in 32 bits and is dropped like any negative value, without a message; x1F
// is 16 + 15 = 31. Full-width digits and signs count as ASCII ones, so "－５" is dropped too, while
// the letter in "４ｘ" is an error that keeps the 50.
INSTANTIATE_TEST_SUITE_P(
    Texts, OffsetTextTest,
    ::testing::Values(OffsetCase{"Plain", "100", "40", 100, 40, false},
                      OffsetCase{"Zero", "0", "0", 0, 0, false},
                      OffsetCase{"NegativeLeftDroppedSilently", "-10", "40", 70, 40, false},
                      OffsetCase{"HexWithTopBitIsNegative", "$FFFFFFFF", "x1F", 70, 31, false},
                      OffsetCase{"LettersInLeft", "abc", "40", 70, 50, true},
                      OffsetCase{"EmptyTop", "20", "", 20, 50, true},
                      OffsetCase{"TrailingBlank", "20 ", "40", 70, 50, true},
                      // Typed in the Japanese input method's full-width mode.
                      OffsetCase{"FullWidth", "１２０", "４０", 120, 40, false},
                      OffsetCase{"FullWidthMinusDropped", "－５", "４０", 70, 40, false},
                      OffsetCase{"FullWidthLetters", "２０", "４ｘ", 20, 50, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnvironmentDialogTest, CancelStoresNothing) {
    OpenAndDo([&] {
        // Each click flips a box, so all four differ from the record, as do both texts; anything
        // stored by Escape would show below.
        for (TCheckBox* box : {Form7->CheckBox1, Form7->CheckBox2, Form7->CheckBox3, Form7->CheckBox4})
            box->UserClick();
        Form7->Edit1->UserSetText("1");
        Form7->Edit2->UserSetText("2");
        Form7->UserKey(VK_ESCAPE);
    });
    EXPECT_TRUE(form->WatchTopLeft);
    EXPECT_FALSE(form->WatchTopRight || form->WatchBottomLeft || form->WatchBottomRight);
    EXPECT_EQ(form->OffsetX, 70);
    EXPECT_EQ(form->OffsetY, 50);
}

TEST_F(EnvironmentDialogTest, TheNewCornersTakeEffectAtTheNextTick) {
    // The window whose minimizing shows that the corner under the cursor is being watched.
    HWND top = desk.AddWindow("top");
    desk.SetCursor({1020, 760});  // bottom right
    OpenAndDo([&] {
        Form7->CheckBox4->UserClick();
        // The old flags hold while the dialog is open.
        headless().AdvanceClock(500);
        // The check waits in a second step so that a tick due from the advanced clock is handled
        // first. Bottom right is ticked in the dialog but not yet stored, so `top` must stay up
        // until OK is clicked.
        Then([&] {
            EXPECT_FALSE(desk.IsMinimized(top));
            Form7->Button1->UserClick();
        });
    });
    // The cursor has not moved since the start: the stored flag alone makes this tick minimize the
    // window.
    headless().AdvanceClock(500);
    RunUntilIdle();
    EXPECT_TRUE(desk.IsMinimized(top));
}

}  // namespace
