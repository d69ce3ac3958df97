// A dialog's item chosen while the dialog is open: the window that takes input
// comes forward (never one disabled under a modal dialog), and a minimized
// dialog is restored first and placed near the pointer again.
#include "dialogs_fixture.h"

using namespace qv;

namespace {

struct StackCase {
    const char* name;
    TMenuItem* TForm1::*under;  // opened first
    TMenuItem* TForm1::*over;   // opened while `under` is shown: a modal dialog
    TMenuItem* TForm1::*again;  // the item chosen again while both are open
};

class OpenItemTest : public DialogsTest, public ::testing::WithParamInterface<StackCase> {};

TForm* DialogOf(TMenuItem* TForm1::*item) {
    if (item == &TForm1::N3 || item == &TForm1::C1) return Form3;
    if (item == &TForm1::N5) return Form5;
    if (item == &TForm1::N7) return Form7;
    return Form2;
}

TEST_P(OpenItemTest, TheDialogThatTakesInputStaysInFront) {
    const StackCase& c = GetParam();
    TForm* under = DialogOf(c.under);
    TForm* over = DialogOf(c.over);
    HWND other = desk.AddWindow("other");
    bool checked = false;
    Choose(form.get()->*c.under);
    if (under == Form2) {
        RunUntilIdle();  // modeless: shown once the menu's command has run
        Choose(form.get()->*c.over);
    } else {
        Then([&] { Choose(form.get()->*c.over); });
    }
    Then([&] {
        ASSERT_TRUE(under->Visible && over->Visible);
        ASSERT_FALSE(under->WindowEnabled());
        desk.Activate(other);
        desk.SetCursor({600, 730});
        Choose(form.get()->*c.again);
    });
    Then([&] {
        checked = true;
        EXPECT_EQ(desk.ZOrder().front(), static_cast<HWND>(over->Handle));
        EXPECT_EQ(desk.Foreground(), static_cast<HWND>(over->Handle));
        EXPECT_EQ(under->Left.Get(), 600 - under->Width.Get());  // placed near the pointer all the same
        EXPECT_FALSE(under->WindowEnabled());
        EXPECT_TRUE(headless().MessageBoxes().empty()) << LastBoxText();
        over->UserKey(VK_ESCAPE);
    });
    if (under != Form2) Then([&] { under->UserKey(VK_ESCAPE); });
    RunUntilIdle();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(over->Visible);
}

INSTANTIATE_TEST_SUITE_P(
    Stacks, OpenItemTest,
    ::testing::Values(StackCase{"ArrangeUnderEnvironment", &TForm1::N3, &TForm1::N7, &TForm1::C1},
                      StackCase{"CloseUnderArrange", &TForm1::N5, &TForm1::C1, &TForm1::N5},
                      StackCase{"AboutUnderClose", &TForm1::About2, &TForm1::N5, &TForm1::About2}),
    [](const auto& info) { return std::string(info.param.name); });

struct MinimizedCase {
    const char* name;
    TMenuItem* TForm1::*item;
};

class MinimizedItemTest : public DialogsTest, public ::testing::WithParamInterface<MinimizedCase> {};

// Minimized by the hot corner or minimize all, a dialog has no taskbar button:
// its item restores it, places it by its normal size and brings it forward.
TEST_P(MinimizedItemTest, TheItemRestoresTheDialogNearThePointer) {
    TMenuItem* item = form.get()->*GetParam().item;
    TForm* dialog = DialogOf(GetParam().item);
    HWND other = desk.AddWindow("other");
    bool checked = false;
    auto check = [&] {
        checked = true;
        EXPECT_FALSE(desk.IsMinimized(dialog->Handle));
        EXPECT_EQ(dialog->WindowState.Get(), TWindowState::wsNormal);
        EXPECT_EQ(desk.RectOf(dialog->Handle).right, 600);
        EXPECT_EQ(desk.RectOf(dialog->Handle).bottom, 738);  // the work area's bottom
        EXPECT_EQ(desk.ZOrder().front(), static_cast<HWND>(dialog->Handle));
        EXPECT_EQ(desk.Foreground(), static_cast<HWND>(dialog->Handle));
        EXPECT_TRUE(headless().MessageBoxes().empty()) << LastBoxText();
    };
    auto minimizeAndChooseAgain = [&] {
        ASSERT_TRUE(dialog->Visible);
        form->M1Click(nullptr);  // minimize all: the dialog is a target too
        ASSERT_TRUE(desk.IsMinimized(dialog->Handle));
        ASSERT_EQ(dialog->WindowState.Get(), TWindowState::wsMinimized);
        desk.Activate(other);
        desk.SetCursor({600, 730});
        Choose(item);
    };
    Choose(item);
    if (dialog == Form2) {
        RunUntilIdle();
        minimizeAndChooseAgain();
        RunUntilIdle();
        check();
        return;
    }
    Then(minimizeAndChooseAgain);
    Then([&] {
        check();
        dialog->UserKey(VK_ESCAPE);
    });
    RunUntilIdle();
    EXPECT_TRUE(checked);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, MinimizedItemTest,
                         ::testing::Values(MinimizedCase{"Arrange", &TForm1::C1}, MinimizedCase{"Close", &TForm1::N5},
                                           MinimizedCase{"Environment", &TForm1::N7},
                                           MinimizedCase{"About", &TForm1::About2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
