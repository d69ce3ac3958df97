// The close dialog: the rule it preselects, the command OK runs, Cancel.
#include <string>
#include <vector>

#include "dialogs_fixture.h"

using namespace qv;

namespace {

// Base of the close dialog tests. The three windows tell the four rules apart: c is the topmost
// and b the minimized one, so each rule closes a different set.
class CloseDialogTest : public DialogsTest {
protected:
    // {a, b minimized, c}, bottom first.
    void SetUp() override {
        a = desk.AddWindow("a");
        SimDesktop::WindowSpec spec;
        spec.name = "b";
        spec.minimized = true;
        b = desk.AddWindow(spec);
        c = desk.AddWindow("c");
        // Drops what the setup logged, so that Closed() starts from nothing.
        desk.ClearLog();
    }

    // As in the arrange tests, the step is queued before the modal dialog opens, and `user` must
    // close the dialog before RunUntilIdle can return.
    template <class F>
    void OpenAndDo(F user) {
        Then([this, user] {
            ASSERT_TRUE(Form5->Visible);
            user();
        });
        Choose(form->N5);
        RunUntilIdle();
        ASSERT_FALSE(Form5->Visible);
    }

    // The logged close requests in the order sent, such as "SendMessageA(a,SC_CLOSE)". Comparing
    // the whole list checks the order and also that no other window was asked.
    std::vector<std::string> Closed() const {
        std::vector<std::string> out;
        for (const auto& line : desk.Log("SendMessageA")) out.push_back(line);
        return out;
    }

    HWND a = nullptr, b = nullptr, c = nullptr;
};

TEST_F(CloseDialogTest, FormAndControls) {
    EXPECT_EQ(Form5->Caption.Get(), "ウインドウを閉じる");
    EXPECT_EQ(Form5->ClientWidth.Get(), 244);
    EXPECT_EQ(Form5->ClientHeight.Get(), 167);
    EXPECT_EQ(Form5->BorderStyle, TFormBorderStyle::bsSingle);
    EXPECT_EQ(Form5->RadioGroup1->Caption.Get(), "ウインドウの閉じ方");
    EXPECT_EQ(Form5->RadioGroup1->Items()->Strings(),
              (std::vector<std::string>{"すべてのウインドウを閉じる", "一番上のウインドウ以外を閉じる",
                                        "表示されているウインドウを閉じる", "最小化されているウインドウを閉じる"}));
    EXPECT_EQ(Form5->RadioGroup1->Columns, 1);
    EXPECT_EQ(Form5->Button1->Left.Get(), 56);
    EXPECT_EQ(Form5->Button2->Left.Get(), 152);
}

// `stored` goes into the record before showing; `shown` is both the item preselected and the value
// OK writes back; `sends` is the exact log expected.
struct RuleCase {
    const char* name;
    int stored;    // CloseMode before
    int shown;     // the item selected on showing
    std::vector<std::string> sends;
};

class CloseRuleTest : public CloseDialogTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(CloseRuleTest, OkStoresTheShownRuleAndRunsIt) {
    const RuleCase& rule = GetParam();
    form->CloseMode = rule.stored;
    // No row expects -2, so the test fails if the step in the dialog never ran.
    int shown = -2;
    OpenAndDo([&] {
        shown = Form5->RadioGroup1->ItemIndex;
        desk.ClearLog();
        Form5->UserKey(VK_RETURN);
    });
    EXPECT_EQ(shown, rule.shown);
    EXPECT_EQ(form->CloseMode, rule.shown);
    EXPECT_EQ(Closed(), rule.sends);
}

// The expected lists run from the bottom window up. "AllButTop" spares c, not the dialog, which is
// hidden by then. 7 shows as the last item, 3, and therefore closes the minimized window; -2 shows
// as -1 and closes nothing.
INSTANTIATE_TEST_SUITE_P(
    Rules, CloseRuleTest,
    ::testing::Values(
        RuleCase{"All", 0, 0, {"SendMessageA(a,SC_CLOSE)", "SendMessageA(b,SC_CLOSE)", "SendMessageA(c,SC_CLOSE)"}},
        RuleCase{"AllButTop", 1, 1, {"SendMessageA(a,SC_CLOSE)", "SendMessageA(b,SC_CLOSE)"}},
        RuleCase{"Visible", 2, 2, {"SendMessageA(a,SC_CLOSE)", "SendMessageA(c,SC_CLOSE)"}},
        RuleCase{"Minimized", 3, 3, {"SendMessageA(b,SC_CLOSE)"}},
        // A hand-edited value shows as the radio group shows it, and OK stores that.
        RuleCase{"AboveTheLast", 7, 3, {"SendMessageA(b,SC_CLOSE)"}},
        RuleCase{"Negative", -2, -1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Rule 3 closes the minimized b alone. The second showing preselects 3 from the record.
TEST_F(CloseDialogTest, ChoosingARuleAndOkStoresItForTheNextShowing) {
    OpenAndDo([&] {
        Form5->RadioGroup1->UserSelect(3);
        Form5->Button1->UserClick();
    });
    EXPECT_EQ(form->CloseMode, 3);
    EXPECT_FALSE(desk.Exists(b));
    EXPECT_TRUE(desk.Exists(a) && desk.Exists(c));
    OpenAndDo([&] {
        EXPECT_EQ(Form5->RadioGroup1->ItemIndex.Get(), 3);
        Form5->UserKey(VK_ESCAPE);
    });
}

TEST_F(CloseDialogTest, CancelStoresAndClosesNothing) {
    form->CloseMode = 2;
    OpenAndDo([&] {
        Form5->RadioGroup1->UserSelect(0);
        Form5->Button2->UserClick();
    });
    EXPECT_EQ(Form5->ModalResult, mrCancel);
    EXPECT_EQ(form->CloseMode, 2);
    EXPECT_TRUE(Closed().empty());
    EXPECT_EQ(Form5->RadioGroup1->ItemIndex.Get(), 0);  // until the next showing reloads it
}

TEST_F(CloseDialogTest, TheDialogIsHiddenBeforeTheRuleRuns) {
    form->CloseMode = 0;
    // Starts as true so that the check fails if the question is never asked. The callback runs
    // while `a` is being closed and records whether the dialog is on screen at that moment.
    bool shownDuringClose = true;
    desk.AskBeforeClose(a, [&] {
        shownDuringClose = desk.IsVisible(Form5->Handle);
        return true;
    });
    OpenAndDo([&] { Form5->Button1->UserClick(); });
    EXPECT_FALSE(shownDuringClose);
    EXPECT_TRUE(desk.Exists(Form5->Handle));  // hidden, not one of the closed windows
}

}  // namespace
