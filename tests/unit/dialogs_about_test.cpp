// The about dialog: the whole picture, modeless, one window however often it
// is opened, hidden by a click, and disabled under a modal dialog.
#include "dialogs_fixture.h"

using namespace qv;

namespace {

// The client area equals the picture's 320 by 120 and the picture starts at left 0, so a picture
// of another size means changing both pairs.
TEST_F(DialogsTest, AboutShowsTheWholePicture) {
    EXPECT_EQ(Form2->Caption.Get(), "Quorvel ver.1.7について");
    EXPECT_EQ(Form2->BorderStyle, TFormBorderStyle::bsSingle);
    EXPECT_EQ(Form2->BorderIcons, 0u);
    EXPECT_EQ(Form2->Image2->Picture()->Bitmap()->ResourceName, "ABOUTPICTURE");
    EXPECT_EQ(Form2->Image2->Width.Get(), 320);
    EXPECT_EQ(Form2->Image2->Height.Get(), 120);
    EXPECT_EQ(Form2->Image2->Left.Get(), 0);
    EXPECT_EQ(Form2->ClientWidth.Get(), 320);
    EXPECT_EQ(Form2->ClientHeight.Get(), 120);
}

// The dialog opens with its right edge at the cursor: Left is the cursor's x minus the window
// width, so x 1000 and then x 700 give two different places. The saved handle shows that the
// second opening reuses the window.
TEST_F(DialogsTest, AboutOpenedTwiceIsOneWindowMovedToTheSecondPlace) {
    desk.SetCursor({1000, 750});
    Choose(form->About2);
    RunUntilIdle();
    ASSERT_TRUE(Form2->Visible);
    const HWND window = Form2->Handle;
    EXPECT_EQ(Form2->Left.Get(), 1000 - Form2->Width.Get());

    // Added after the dialog and so above it; the second opening has to raise the dialog as well
    // as move it.
    HWND other = desk.AddWindow("other");
    desk.SetCursor({700, 740});
    Choose(form->About2);
    RunUntilIdle();
    EXPECT_EQ(static_cast<HWND>(Form2->Handle), window);
    EXPECT_EQ(Form2->Left.Get(), 700 - Form2->Width.Get());
    EXPECT_EQ(desk.RectOf(window).left, 700 - Form2->Width.Get());
    EXPECT_EQ(desk.ZOrder().front(), window);
    EXPECT_NE(desk.ZOrder().front(), other);
    EXPECT_TRUE(headless().MessageBoxes().empty());
}

TEST_F(DialogsTest, AClickOnThePictureHidesTheAboutDialog) {
    Choose(form->About2);
    RunUntilIdle();
    // Hiding must leave the handle alive, since the next About2 shows the same form again.
    Form2->Image2->UserClick();
    EXPECT_FALSE(Form2->Visible);
    EXPECT_FALSE(desk.IsVisible(Form2->Handle));
    EXPECT_TRUE(desk.Exists(Form2->Handle));
    Choose(form->About2);
    RunUntilIdle();
    EXPECT_TRUE(Form2->Visible);
}

TEST_F(DialogsTest, EscHidesTheAboutDialogAsAClickDoes) {
    Choose(form->About2);
    RunUntilIdle();
    EXPECT_FALSE(Form2->UserKey(VK_RETURN));
    EXPECT_TRUE(Form2->Visible);
    EXPECT_TRUE(Form2->UserKey(VK_ESCAPE));
    EXPECT_FALSE(Form2->Visible);
    EXPECT_FALSE(desk.IsVisible(Form2->Handle));
    Choose(form->About2);
    RunUntilIdle();
    EXPECT_TRUE(Form2->Visible);
}

TEST_F(DialogsTest, UnderAModalDialogClicksOnThePictureDoNothing) {
    Choose(form->About2);
    RunUntilIdle();
    // Queued before the menu choice because it has to run inside the modal loop; RunUntilIdle
    // comes back once Form3 has closed.
    Then([&] {
        EXPECT_FALSE(Form2->WindowEnabled());
        Form2->Image2->UserClick();
        EXPECT_FALSE(Form2->UserKey(VK_ESCAPE));
        EXPECT_TRUE(Form2->Visible);
        // Ends the modal dialog, which enables Form2 again for the checks below.
        Form3->UserKey(VK_ESCAPE);
    });
    Choose(form->C1);
    RunUntilIdle();
    EXPECT_TRUE(Form2->WindowEnabled());
    Form2->Image2->UserClick();
    EXPECT_FALSE(Form2->Visible);
}

}  // namespace
