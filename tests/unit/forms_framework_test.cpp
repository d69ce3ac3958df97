// The form framework on the headless backend: the standard error display,
// modal showing, buttons and dialog keys, radio groups, menus, timers and the
// forms' windows on the simulated desktop.
#include <stdexcept>
#include <string>
#include <vector>

#include "forms_fixture.h"

using namespace qv;
using vcl::headless::MessageBoxShown;

namespace {

// One message with the text the error box is expected to show for it; an empty message stays
// empty, with no lone full stop.
struct ErrorTextCase {
    std::string message;
    std::string shown;
};

// ErrorText is called on the class, so this test needs neither an application nor a simulated
// desktop. Only the last character decides: '2' sorts after '.', so "Value 12" gains a stop, while
// "Done." ends in the stop itself and stays as it is.
TEST(StandardErrorText, AddsAFullStopOnlyAfterACharacterThatSortsAfterIt) {
    const ErrorTextCase cases[] = {
        {"Cannot open file", "Cannot open file."},
        {"Value 12", "Value 12."},
        {"Done.", "Done."},
        {"Really!", "Really!"},       // '!' sorts before '.'
        {"(x)", "(x)"},               // so does ')'
        {"", ""},
        {"C:\\Quorvel\\Quorvel.ini に書き込めません", "C:\\Quorvel\\Quorvel.ini に書き込めません."},
        {"完了しました。", "完了しました。."},  // the ideographic full stop sorts after "." as well
    };
    for (const auto& c : cases) EXPECT_EQ(TApplication::ErrorText(c.message), c.shown) << c.message;
}

// A module path as the kernel reports it, and the title expected from it.
struct TitleCase {
    std::string path;
    std::string title;
};

// The folder is cut off before the first full stop is looked for: "D:\a.b\my.tool.exe" leaves
// "my.tool.exe" and then "my", so the stop in the folder name does not count. A path with neither
// folder nor extension is used whole.
TEST_F(FormsTest, TitleIsTheExecutableNameUpToItsFirstFullStopInLowerCaseAfterTheFirstLetter) {
    const TitleCase cases[] = {
        {"C:\\Program Files\\Quorvel\\Quorvel.exe", "Quorvel"},
        {"C:\\TOOLS\\QUORVEL.EXE", "Quorvel"},
        {"D:\\a.b\\my.tool.exe", "my"},
        {"Quorvel", "Quorvel"},
    };
    // One application object serves all the cases, so the default title has to follow the module
    // name at the time of reading; a title worked out once in the constructor would fail at the
    // "my" case.
    for (const auto& c : cases) {
        kernel.SetModuleFileName(c.path);
        EXPECT_EQ(app->Title.Get(), c.title) << c.path;
    }
    // An assigned title wins over the module name, which at this point would still give "Quorvel".
    app->Title = "Other";
    EXPECT_EQ(app->Title.Get(), "Other");
}

TEST_F(FormsTest, ShowExceptionIsAStopBoxOwnedByTheApplicationWithTheTitleAsCaption) {
    app->ShowException(Exception("Quorvel.ini に書き込めません"));
    // An ASSERT rather than an EXPECT, because front() on an empty list is undefined behaviour.
    ASSERT_EQ(headless().MessageBoxes().size(), 1u);
    const MessageBoxShown& box = headless().MessageBoxes().front();
    EXPECT_EQ(box.owner, static_cast<HWND>(app->Handle));
    EXPECT_EQ(box.text, "Quorvel.ini に書き込めません.");
    EXPECT_EQ(box.caption, "Quorvel");
    EXPECT_EQ(box.flags, MB_OK | MB_ICONSTOP);
    // The application window exists only as the hidden owner.
    EXPECT_FALSE(desk.IsVisible(app->Handle));
}

// The clock is virtual, so the test supplies the passing of time itself: each idle action runs
// when the loop has nothing left to do. The first advance causes the tick that throws, the second
// a tick that succeeds, and the third action ends Run.
TEST_F(FormsTest, AnErrorInAnEventHandlerIsShownAndTheLoopGoesOn) {
    TForm* main = nullptr;
    app->CreateForm(main);
    auto* timer = new TTimer(main);
    timer->Interval = 500;
    int ticks = 0;
    timer->OnTimer = [&](TObject*) {
        // Counted before the throw, so the failing tick is included and the final count of 2
        // proves that the timer survived the error.
        if (++ticks == 1) throw EConvertError("'x' is not a valid integer value");
    };
    headless().WhenIdle([&] { headless().AdvanceClock(500); });
    headless().WhenIdle([&] { headless().AdvanceClock(500); });
    headless().WhenIdle([&] { app->Terminate(); });
    // Has to be set before Run, which would otherwise show the main form.
    app->ShowMainForm = false;
    app->Run();
    EXPECT_EQ(ticks, 2);
    ASSERT_EQ(headless().MessageBoxes().size(), 1u);
    EXPECT_EQ(headless().MessageBoxes()[0].text, "'x' is not a valid integer value.");
    EXPECT_TRUE(app->Terminated());
}

TEST_F(FormsTest, AnErrorInOnCreateIsShownAndTheFormStillExists) {
    // DoCreate runs inside the constructor, so the handler's error has to be caught before it
    // leaves there. If it got out, C++ would destroy the half-built form and the pointer would
    // stay null.
    struct TFailing : TForm {
        explicit TFailing(TComponent* o) : TForm(o) {
            // Assigned before DoCreate, which is what calls it.
            OnCreate = [](TObject*) { throw Exception("create failed"); };
            DoCreate();
        }
    };
    TFailing* f = nullptr;
    app->CreateForm(f);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(app->MainForm(), f);
    ASSERT_EQ(headless().MessageBoxes().size(), 1u);
    EXPECT_EQ(headless().MessageBoxes()[0].text, "create failed.");
}

// --- modal showing -------------------------------------------------------------

TEST_F(FormsTest, ShowModalDisablesTheOtherShownFormsButNeverTheMainFormAndRestoresThem) {
    // The first form created becomes the main form, so the order of the CreateForm calls decides
    // which form is exempt from disabling.
    TForm* main = nullptr;
    TForm* about = nullptr;
    TTestDialog* dialog = nullptr;
    app->CreateForm(main);
    app->CreateForm(about);
    app->CreateForm(dialog);
    main->Show();  // even a shown main form keeps taking input
    about->Show();
    bool checked = false;
    // Queued before ShowModal because that call does not return until the dialog ends; the action
    // runs inside its loop and is the only place where the modal state can be observed.
    headless().WhenIdle([&] {
        EXPECT_TRUE(dialog->Visible);
        EXPECT_TRUE(dialog->Modal());
        EXPECT_TRUE(main->WindowEnabled());
        EXPECT_FALSE(about->WindowEnabled());
        EXPECT_TRUE(desk.IsVisible(dialog->Handle));
        EXPECT_EQ(desk.ZOrder().front(), static_cast<HWND>(dialog->Handle));
        checked = true;
        // Sets the modal result through the button, which ends the loop; without it the wait would
        // have nothing to end it.
        dialog->Ok->UserClick();
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(dialog->Visible);
    EXPECT_FALSE(desk.IsVisible(dialog->Handle));
    EXPECT_FALSE(dialog->Modal());
    EXPECT_TRUE(about->WindowEnabled());
    EXPECT_TRUE(main->WindowEnabled());
}

TEST_F(FormsTest, ShowingAShownFormModallyRaises) {
    TTestDialog* dialog = nullptr;
    app->CreateForm(dialog);
    // Already visible, which is the one condition that makes ShowModal refuse.
    dialog->Show();
    try {
        dialog->ShowModal();
        // FAIL returns from the test at once, so a ShowModal that ends without an error cannot
        // pass unnoticed.
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, "表示されているウィンドウをモーダルにすることはできません");
    }
}

// Two loops are nested here: the first idle action runs in the application's loop and blocks in
// ShowModal, so the second runs in the dialog's loop. Terminate there has to unwind both, the
// inner one first.
TEST_F(FormsTest, TerminatingDuringAModalShowingEndsItCancelledAndThenTheLoop) {
    TForm* main = nullptr;
    TTestDialog* dialog = nullptr;
    app->CreateForm(main);
    app->CreateForm(dialog);
    // A start value that differs from mrCancel, so the final check proves that ShowModal really
    // returned.
    TModalResult result = -1;
    headless().WhenIdle([&] { result = dialog->ShowModal(); });
    headless().WhenIdle([&] {
        dialog->Edit->UserSetText("typed");
        app->Terminate();
    });
    app->ShowMainForm = false;
    app->Run();
    EXPECT_EQ(result, mrCancel);
    EXPECT_FALSE(dialog->Visible);
    EXPECT_TRUE(app->Terminated());
}

TEST_F(FormsTest, CloseSystemCommandToAModalDialogCancelsIt) {
    TForm* main = nullptr;
    TTestDialog* dialog = nullptr;
    app->CreateForm(main);
    app->CreateForm(dialog);
    // Sent through the desktop as the system would send it, not by calling a method of the form,
    // so the form's own message handling is what gets tested.
    headless().WhenIdle([&] { desk.SendMessageA(dialog->Handle, WM_SYSCOMMAND, SC_CLOSE, 0); });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_TRUE(desk.Exists(dialog->Handle));  // hidden again, not destroyed
}

// The close command comes from the user (Alt+F4, the window menu); a hidden
// main form can only get it by being the active window, never by being meant.
TEST_F(FormsTest, CloseSystemCommandToTheHiddenMainFormDoesNothingButCloseMessageStillCloses) {
    TForm* main = nullptr;
    app->CreateForm(main);
    int closes = 0;
    main->OnClose = [&](TObject*, TCloseAction&) { closes++; };
    desk.SendMessageA(main->Handle, WM_SYSCOMMAND, SC_CLOSE, 0);
    // Delivers anything the command may have posted, so a delayed close would be noticed as well.
    headless().DispatchAll();
    EXPECT_EQ(closes, 0);
    EXPECT_FALSE(app->Terminated());

    desk.SendMessageA(main->Handle, WM_CLOSE, 0, 0);
    headless().DispatchAll();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(app->Terminated());
}

// The order is what matters: the button first writes mrOk to the form, then OnClick runs and may
// replace it. ShowModal returns the value left after the handler, here mrCancel.
TEST_F(FormsTest, ButtonCopiesItsModalResultToTheFormBeforeOnClick) {
    TTestDialog* dialog = nullptr;
    app->CreateForm(dialog);
    TModalResult seen = -1;
    dialog->Ok->OnClick = [&](TObject*) {
        seen = dialog->ModalResult;
        dialog->ModalResult = mrCancel;
    };
    headless().WhenIdle([&] { dialog->Ok->UserClick(); });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_EQ(seen, mrOk);
}

// --- dialog keys and input -------------------------------------------------------

struct KeyCase {
    // Becomes part of the test's name, so it may hold only letters and digits.
    const char* name;
    const char* focus;  // control focused first ("" for the default)
    UINT vk;
    TModalResult result;
};

class DialogKeyTest : public FormsTest, public ::testing::WithParamInterface<KeyCase> {};

// The focus is set inside the modal loop, after showing has given it to the default control. Enter
// goes to a focused button first and otherwise to the default button, so it gives mrCancel on
// Cancel but mrOk from the edit or the check box. Escape presses the cancel button even from the
// edit.
TEST_P(DialogKeyTest, EnterAndEscapeEndTheDialogAsTheButtonsSay) {
    const KeyCase& c = GetParam();
    TTestDialog* dialog = nullptr;
    app->CreateForm(dialog);
    headless().WhenIdle([&] {
        std::string focus = c.focus;
        if (focus == "Edit") dialog->Edit->SetFocus();
        if (focus == "Cancel") dialog->Cancel->SetFocus();
        if (focus == "CheckA") dialog->CheckA->SetFocus();
        EXPECT_TRUE(dialog->UserKey(c.vk));
    });
    EXPECT_EQ(dialog->ShowModal(), c.result);
}

INSTANTIATE_TEST_SUITE_P(Keys, DialogKeyTest,
                         ::testing::Values(KeyCase{"EnterAtStart", "", VK_RETURN, mrOk},
                                           KeyCase{"EnterInEdit", "Edit", VK_RETURN, mrOk},
                                           KeyCase{"EnterInCheckBox", "CheckA", VK_RETURN, mrOk},
                                           KeyCase{"EnterOnFocusedCancel", "Cancel", VK_RETURN, mrCancel},
                                           KeyCase{"Escape", "Edit", VK_ESCAPE, mrCancel}),
                         [](const auto& info) { return std::string(info.param.name); });

// The group box is not a stop itself; its check boxes take its place in the order. With six stops,
// six presses make one full round and end where they began.
TEST_F(FormsTest, TabFollowsTheTabOrderThroughGroupsAndSkipsDisabledControls) {
    TTestDialog* dialog = nullptr;
    app->CreateForm(dialog);
    dialog->Show();
    std::vector<std::string> seen;
    // Starts from whichever control has the focus, so each walk depends on where the one before it
    // ended.
    auto walk = [&](bool shift) {
        seen.clear();
        for (int i = 0; i < 6; i++) {
            dialog->UserKey(VK_TAB, shift);
            seen.push_back(dialog->ActiveControl()->Name);
        }
    };
    EXPECT_EQ(dialog->ActiveControl(), dialog->Ok);  // the first in tab order gets the focus
    walk(false);
    EXPECT_EQ(seen, (std::vector<std::string>{"Cancel", "Edit", "CheckA", "CheckB", "Radio", "Ok"}));
    // Leaves five stops, so the next six presses wrap round and reach Ok twice.
    dialog->CheckA->Enabled = false;
    dialog->Edit->TabOrder = 0;  // now first; the others move after it
    dialog->Ok->TabOrder = 1;
    dialog->Cancel->TabOrder = 2;
    dialog->Edit->SetFocus();
    walk(false);
    EXPECT_EQ(seen, (std::vector<std::string>{"Ok", "Cancel", "CheckB", "Radio", "Edit", "Ok"}));
    // Goes backwards from Ok, where the forward walk stopped.
    walk(true);
    EXPECT_EQ(seen, (std::vector<std::string>{"Edit", "Radio", "CheckB", "Cancel", "Ok", "Edit"}));
}

TEST_F(FormsTest, DisabledControlsAndControlsInDisabledContainersTakeNoInput) {
    TTestDialog* dialog = nullptr;
    app->CreateForm(dialog);
    dialog->Show();
    int clicks = 0;
    dialog->Radio->OnClick = [&](TObject*) { clicks++; };

    // The refused selection must neither move the index from -1 nor fire OnClick; the count of 1
    // further down covers both attempts.
    dialog->Radio->Enabled = false;
    dialog->Radio->UserSelect(1);
    EXPECT_EQ(dialog->Radio->ItemIndex.Get(), -1);
    dialog->Radio->Enabled = true;
    dialog->Radio->UserSelect(1);
    EXPECT_EQ(dialog->Radio->ItemIndex.Get(), 1);
    EXPECT_EQ(clicks, 1);

    // CheckA keeps its own Enabled flag; the disabled container alone is enough to block the
    // click.
    dialog->Group->Enabled = false;
    dialog->CheckA->UserClick();
    EXPECT_FALSE(dialog->CheckA->Checked);
    dialog->Group->Enabled = true;
    dialog->CheckA->UserClick();
    EXPECT_TRUE(dialog->CheckA->Checked);

    dialog->Edit->Enabled = false;
    dialog->Edit->UserSetText("12");
    EXPECT_EQ(dialog->Edit->Text.Get(), "");
    dialog->Edit->Text = "set from code";  // code may still change a disabled control
    EXPECT_EQ(dialog->Edit->Text.Get(), "set from code");

    // Disables the form's window as a modal dialog above it would. The controls are still enabled,
    // yet neither the click nor Enter gets through, and the modal result stays mrNone.
    dialog->SetWindowEnabled(false);
    dialog->Ok->UserClick();
    EXPECT_FALSE(dialog->UserKey(VK_RETURN));
    EXPECT_EQ(dialog->ModalResult, mrNone);
}

// The index before, the index assigned, the index then read back, and how many times OnClick fires
// for the assignment.
struct RadioCase {
    int from;
    int set;
    int shown;
    int clicks;
};

// Three items allow the indexes 0 to 2, and -1 for none. Clamping comes before the comparison: 0
// -> 3 becomes 2 and clicks once, but 2 -> 9 also becomes 2, changes nothing and does not click.
// Clearing the selection never clicks.
TEST_F(FormsTest, RadioGroupSelectionFromCodeClampsAndClicksAsTheVclDoes) {
    const RadioCase cases[] = {
        {-1, 0, 0, 1}, {0, 0, 0, 0}, {0, 2, 2, 1}, {0, 3, 2, 1}, {2, 9, 2, 0},
        {1, -1, -1, 0}, {1, -7, -1, 0}, {-1, -1, -1, 0},
    };
    TTestDialog* dialog = nullptr;
    app->CreateForm(dialog);
    for (const auto& c : cases) {
        // The handler from the previous round refers to that round's counter, which no longer
        // exists, so it has to go before the start index is assigned.
        dialog->Radio->OnClick = nullptr;
        dialog->Radio->ItemIndex = c.from;
        int clicks = 0;
        dialog->Radio->OnClick = [&](TObject*) { clicks++; };
        dialog->Radio->ItemIndex = c.set;
        EXPECT_EQ(dialog->Radio->ItemIndex.Get(), c.shown) << c.from << " -> " << c.set;
        EXPECT_EQ(clicks, c.clicks) << c.from << " -> " << c.set;
    }
}

// --- menus, timers -------------------------------------------------------------------

TEST_F(FormsTest, PopupReturnsBeforeTheChosenItemRuns) {
    TForm* main = nullptr;
    app->CreateForm(main);
    auto* menu = new TPopupMenu(main);
    auto* item = new TMenuItem(main);
    item->Caption = "&Go";
    auto* line = new TMenuItem(main);
    line->Caption = "-";
    menu->Items()->Add(item);
    menu->Items()->Add(line);
    int runs = 0;
    item->OnClick = [&](TObject*) { runs++; };
    // Adds 100 so that a separator's handler running by mistake could not be taken for the item's.
    line->OnClick = [&](TObject*) { runs += 100; };

    // The answer has to be queued before Popup, which takes it while it runs.
    headless().ChooseFromNextMenu(item);
    menu->Popup(640, 700);
    EXPECT_EQ(runs, 0);
    headless().DispatchAll();
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(headless().Popups().size(), 1u);
    EXPECT_EQ(headless().Popups()[0].menu, menu);
    EXPECT_EQ(headless().Popups()[0].x, 640);
    EXPECT_EQ(headless().Popups()[0].y, 700);

    // Neither a null answer nor a separator runs anything, so the count stays at 1. The cast gives
    // both list elements the same type, without which the list would not compile.
    for (TMenuItem* answer : {static_cast<TMenuItem*>(nullptr), line}) {
        headless().ChooseFromNextMenu(answer);
        menu->Popup(0, 0);
        headless().DispatchAll();
    }
    EXPECT_EQ(runs, 1);
}

TEST_F(FormsTest, TimerTicksEveryIntervalOfTheVirtualClockWhileEnabled) {
    TForm* main = nullptr;
    app->CreateForm(main);
    auto* timer = new TTimer(main);
    timer->Interval = 500;
    int ticks = 0;
    timer->OnTimer = [&](TObject*) { ticks++; };
    // One millisecond short of the interval; the single one added next completes the 500 and
    // brings the first tick.
    headless().AdvanceClock(499);
    headless().DispatchAll();
    EXPECT_EQ(ticks, 0);
    headless().AdvanceClock(1);
    headless().DispatchAll();
    EXPECT_EQ(ticks, 1);
    headless().AdvanceClock(2000);  // a busy loop: the waiting ticks merge into one
    headless().DispatchAll();
    EXPECT_EQ(ticks, 2);
    timer->Enabled = false;
    headless().AdvanceClock(5000);
    headless().DispatchAll();
    EXPECT_EQ(ticks, 2);
}

// --- closing -----------------------------------------------------------------------

TEST_F(FormsTest, ClosingTheMainFormAsksFirstThenEndsTheApplication) {
    TForm* main = nullptr;
    TTestDialog* other = nullptr;
    app->CreateForm(main);
    app->CreateForm(other);
    std::vector<std::string> events;
    bool allow = false;
    main->OnCloseQuery = [&](TObject*, bool& can) {
        events.push_back("query");
        can = allow;
    };
    main->OnClose = [&](TObject*, TCloseAction& action) {
        events.push_back("close");
        EXPECT_EQ(action, TCloseAction::caHide);
    };
    main->Close();
    headless().DispatchAll();
    EXPECT_FALSE(app->Terminated());
    allow = true;
    main->Close();
    headless().DispatchAll();
    EXPECT_TRUE(app->Terminated());
    EXPECT_EQ(events, (std::vector<std::string>{"query", "query", "close"}));

    // Closing a form other than the main one merely hides it.
    other->Show();
    other->Close();
    EXPECT_FALSE(other->Visible);
}

// Close itself shows nothing and lets the error out to its caller; it is RunGuarded that turns it
// into a box. Two failing closes therefore leave exactly one box.
TEST_F(FormsTest, AnErrorInTheCloseQueryStopsTheCloseAndReachesTheCaller) {
    TForm* main = nullptr;
    app->CreateForm(main);
    bool closed = false;
    main->OnCloseQuery = [](TObject*, bool&) { throw Exception("cannot save"); };
    main->OnClose = [&](TObject*, TCloseAction&) { closed = true; };
    EXPECT_THROW(main->Close(), Exception);
    RunGuarded([&] { main->Close(); });
    headless().DispatchAll();
    EXPECT_FALSE(closed);
    EXPECT_FALSE(app->Terminated());
    ASSERT_EQ(headless().MessageBoxes().size(), 1u);
    EXPECT_EQ(headless().MessageBoxes()[0].text, "cannot save.");
}

// --- windows on the desktop -----------------------------------------------------------

TEST_F(FormsTest, AShownFormIsATargetWindowThatMovesAtOnceAndFollowsMovesMadeByOthers) {
    TTestDialog* dialog = nullptr;
    app->CreateForm(dialog);
    // The outer size is the client size plus what surrounds it: 200 + 6 = 206 wide and 150 + 6 +
    // 19 = 175 high.
    EXPECT_EQ(dialog->Width.Get(), 200 + 2 * 3);
    EXPECT_EQ(dialog->Height.Get(), 150 + 2 * 3 + 19);
    EXPECT_EQ(dialog->ClientWidth.Get(), 200);
    // Starts as true, so the later check for false also proves that OnShow ran.
    bool visibleDuringOnShow = true;
    dialog->OnShow = [&](TObject*) { visibleDuringOnShow = desk.IsVisible(dialog->Handle); };
    dialog->Show();
    EXPECT_FALSE(visibleDuringOnShow);  // OnShow fills the controls before the window appears
    const HWND h = dialog->Handle;
    EXPECT_TRUE(desk.IsVisible(h));
    EXPECT_NE(desk.GetWindowLongA(h, GWL_EXSTYLE), 0);
    EXPECT_EQ(desk.Foreground(), h);

    // No messages are dispatched between the assignments and the reading of the window's
    // rectangle, so the setters have to move the window themselves, leaving its size alone.
    dialog->Left = 40;
    dialog->Top = 60;
    const RECT r = desk.RectOf(h);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.right - r.left, dialog->Width.Get());

    // Moved through the desktop, behind the form's back; the form's properties have to report the
    // new place and size.
    desk.MoveWindow(h, 300, 310, 120, 90, TRUE);
    EXPECT_EQ(dialog->Left.Get(), 300);
    EXPECT_EQ(dialog->Top.Get(), 310);
    EXPECT_EQ(dialog->Width.Get(), 120);
}

TEST_F(FormsTest, AnApplicationMessageBoxKeepsTheShownFormsFromTakingInput) {
    TForm* main = nullptr;
    TTestDialog* dialog = nullptr;
    app->CreateForm(main);
    app->CreateForm(dialog);
    dialog->Show();
    bool enabledDuring = true;
    // Runs while the box is open, the only moment when the form is disabled; its return value
    // becomes the result of MessageBox.
    headless().OnMessageBox = [&](const MessageBoxShown&) {
        enabledDuring = dialog->WindowEnabled();
        return IDOK;
    };
    EXPECT_EQ(app->MessageBox("text", "caption", MB_OK), IDOK);
    EXPECT_FALSE(enabledDuring);
    EXPECT_TRUE(dialog->WindowEnabled());
}

// No idle action is queued, so nothing could ever end the dialog. The harness throws out of the
// waiting loop, and ShowModal still has to hide the form and drop its modal state while the
// exception passes through.
TEST_F(FormsTest, ALoopWaitingWithNothingToDoFailsInsteadOfHanging) {
    TTestDialog* dialog = nullptr;
    app->CreateForm(dialog);
    EXPECT_THROW(dialog->ShowModal(), std::logic_error);
    EXPECT_FALSE(dialog->Visible);
    EXPECT_FALSE(dialog->Modal());
}

}  // namespace
