// The six bulk commands: who gets which system command, in which order.
#include "program_fixture.h"

using namespace qv;

namespace {

using Command = void (TForm1::*)();

// One row of the table below. run is a pointer to a TForm1 member, so a single test body can drive
// every command, and sends is compared whole, so a missing, extra or reordered send fails the row.
struct BulkCase {
    // Becomes the suffix of the test's name through the lambda that ends the instantiation, so it
    // must be unique and made of letters, digits or underscores.
    const char* name;
    Command run;
    // Expected sends on the desktop {a, b(minimized), c(maximized), d}, in order.
    std::vector<std::string> sends;
};

}  // namespace

class BulkTest : public ProgramTest, public ::testing::WithParamInterface<BulkCase> {
protected:
    // Windows are added from the bottom up, so a is the lowest and d the topmost. b and c carry
    // the states that separate the commands which test for minimized windows from those that do
    // not.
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
        // Stands between c and d but appears in none of the expected lists, so a send to it fails
        // whichever row is running.
        SimDesktop::WindowSpec hidden;
        hidden.name = "hidden";
        hidden.visible = false;
        desk.AddWindow(hidden);
        desk.AddWindow("d");
        desk.ClearLog();
    }
};

// Each row gets its own fixture and therefore a fresh desktop, so a row that closes windows cannot
// affect the next one.
TEST_P(BulkTest, SendsToTheRightWindowsBottomFirst) {
    (form.get()->*GetParam().run)();
    // The log is filtered to SendMessageA, which keeps the queries made while collecting windows
    // out of the comparison. Comparing vectors checks the order as well as the recipients.
    EXPECT_EQ(desk.Log("SendMessageA"), GetParam().sends);
}

// The lists follow from the desktop in SetUp: CloseAllButTop drops only d, the last entry, while
// CloseVisible drops only the minimized b and still closes the maximized c.
INSTANTIATE_TEST_SUITE_P(
    Commands, BulkTest,
    ::testing::Values(
        BulkCase{"CloseAll", &TForm1::CloseAllWindows,
                 {"SendMessageA(a,SC_CLOSE)", "SendMessageA(b,SC_CLOSE)", "SendMessageA(c,SC_CLOSE)",
                  "SendMessageA(d,SC_CLOSE)"}},
        BulkCase{"CloseAllButTop", &TForm1::CloseAllButTopWindow,
                 {"SendMessageA(a,SC_CLOSE)", "SendMessageA(b,SC_CLOSE)", "SendMessageA(c,SC_CLOSE)"}},
        BulkCase{"CloseVisible", &TForm1::CloseVisibleWindows,
                 {"SendMessageA(a,SC_CLOSE)", "SendMessageA(c,SC_CLOSE)", "SendMessageA(d,SC_CLOSE)"}},
        BulkCase{"CloseMinimized", &TForm1::CloseMinimizedWindows, {"SendMessageA(b,SC_CLOSE)"}},
        // Neither of these tests the state first.
        BulkCase{"RestoreAll", &TForm1::RestoreAllWindows,
                 {"SendMessageA(a,SC_RESTORE)", "SendMessageA(b,SC_RESTORE)", "SendMessageA(c,SC_RESTORE)",
                  "SendMessageA(d,SC_RESTORE)"}},
        BulkCase{"MinimizeAll", &TForm1::MinimizeAllWindows,
                 {"SendMessageA(a,SC_MINIMIZE)", "SendMessageA(b,SC_MINIMIZE)", "SendMessageA(c,SC_MINIMIZE)",
                  "SendMessageA(d,SC_MINIMIZE)"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs the commands in sequence on one desktop, so each step starts from the state the previous
// one left. It checks what becomes of the windows, where the table checks only the messages.
TEST_F(ProgramTest, EffectsOnTheDesktop) {
    HWND a = desk.AddWindow("a", {0, 0, 300, 200});
    SimDesktop::WindowSpec ms;
    ms.name = "m";
    ms.rect = {50, 60, 450, 360};
    ms.maximized = true;
    HWND m = desk.AddWindow(ms);

    form->MinimizeAllWindows();
    EXPECT_TRUE(desk.IsMinimized(a));
    EXPECT_TRUE(desk.IsMinimized(m));
    // The simulated desktop moves a minimized window to a parking position, so its rectangle
    // changes as well as its state.
    EXPECT_EQ(desk.RectOf(a).left, SimDesktop::kMinimizedPos);

    form->RestoreAllWindows();
    EXPECT_FALSE(desk.IsMinimized(a));
    // The old rectangle {0, 0, 300, 200} must come back, not just the shown state.
    EXPECT_EQ(desk.RectOf(a).right, 300);
    EXPECT_TRUE(desk.IsMaximized(m));  // a maximized window comes back maximized

    // Both windows have been restored by now, so this finds nothing to close and a must survive
    // until CloseAllWindows.
    form->CloseMinimizedWindows();
    EXPECT_TRUE(desk.Exists(a));
    form->CloseAllWindows();
    EXPECT_FALSE(desk.Exists(a));
    EXPECT_FALSE(desk.Exists(m));
}

TEST_F(ProgramTest, NoTargetSendsNothing) {
    using C = void (TForm1::*)();
    // The log is not cleared between the runs, so the one check at the end covers all six
    // commands. For CloseAllButTopWindow this is the case where there is no last entry to spare.
    for (C run : {&TForm1::CloseAllWindows, &TForm1::CloseAllButTopWindow, &TForm1::CloseVisibleWindows,
                  &TForm1::CloseMinimizedWindows, &TForm1::RestoreAllWindows, &TForm1::MinimizeAllWindows}) {
        (form.get()->*run)();
    }
    EXPECT_TRUE(desk.Log("SendMessageA").empty());
}

// The only target is also the topmost one, so sparing the last entry of a list of one leaves
// nothing to send.
TEST_F(ProgramTest, CloseAllButTopWithOneTargetSendsNothing) {
    HWND only = desk.AddWindow("only");
    form->CloseAllButTopWindow();
    EXPECT_TRUE(desk.Exists(only));
    EXPECT_TRUE(desk.Log("SendMessageA").empty());
}

// The top window is chosen by stacking order, whatever its state. If minimized windows were left
// out of the list, b would be its last entry and would be spared in place of t.
TEST_F(ProgramTest, CloseAllButTopSparesAMinimizedTopmostTarget) {
    HWND a = desk.AddWindow("a");
    HWND b = desk.AddWindow("b");
    SimDesktop::WindowSpec top;
    top.name = "top";
    top.minimized = true;
    HWND t = desk.AddWindow(top);
    form->CloseAllButTopWindow();
    EXPECT_FALSE(desk.Exists(a));
    EXPECT_FALSE(desk.Exists(b));
    EXPECT_TRUE(desk.Exists(t));
}

TEST_F(ProgramTest, CloseAllButTopWithMoreThanAHundredSparesTheHundredth) {
    // The list holds 100 targets, so it ends at w[99]. That entry is spared as the last one, w[0]
    // to w[98] are closed, and w[100] to w[102] are never listed.
    const auto w = AddWindows(103);
    form->CloseAllButTopWindow();
    for (int i = 0; i < 99; i++) EXPECT_FALSE(desk.Exists(w[i])) << i;
    for (int i = 99; i < 103; i++) EXPECT_TRUE(desk.Exists(w[i])) << i;
    // Existing alone could also mean that a close was sent and refused; a count of 0 shows that
    // none was sent.
    EXPECT_EQ(desk.SendsTo(w[99]), 0);
}

// The minimized state is read just before each send, not for the whole list beforehand; otherwise
// owned would also get a message.
TEST_F(ProgramTest, CloseMinimizedAsksEachEntryAtItsTurn) {
    SimDesktop::WindowSpec s;
    s.minimized = true;
    s.name = "owner";
    HWND owner = desk.AddWindow(s);
    s.name = "owned";
    HWND owned = desk.AddWindow(s);
    desk.CloseTogether(owner, owned);
    // owned went with owner: it is no longer minimized when its turn comes, so
    // nothing is sent to it.
    form->CloseMinimizedWindows();
    EXPECT_EQ(desk.Log("SendMessageA"), (std::vector<std::string>{"SendMessageA(owner,SC_CLOSE)"}));
}

// Unlike CloseMinimizedWindows, CloseAllWindows does not test a window before sending, so all
// three listed handles get a message. That other is closed too shows the loop runs on past the
// failed send.
TEST_F(ProgramTest, WindowClosedWithAnotherIsStillSentItsCommandAndNothingBreaks) {
    HWND owner = desk.AddWindow("owner");
    HWND owned = desk.AddWindow("owned");
    HWND other = desk.AddWindow("other");
    desk.CloseTogether(owner, owned);
    form->CloseAllWindows();
    EXPECT_FALSE(desk.Exists(owned));
    EXPECT_FALSE(desk.Exists(other));
    // The list is not collected again: the stale handle gets its send, which fails.
    EXPECT_EQ(desk.Log("SendMessageA").size(), 3u);
}

// Only the outcome is fixed here: a handle that died after collection must not keep the windows
// above it from being minimized.
TEST_F(ProgramTest, WindowThatVanishedAfterBeingListedIsPassedOver) {
    HWND gone = desk.AddWindow("gone");
    HWND stays = desk.AddWindow("stays");
    desk.VanishAfterListed(gone);
    form->MinimizeAllWindows();
    EXPECT_FALSE(desk.Exists(gone));
    EXPECT_TRUE(desk.IsMinimized(stays));
}

TEST_F(ProgramTest, WindowThatAsksHoldsTheOperationUntilAnswered) {
    HWND asker = desk.AddWindow("asker");
    HWND later = desk.AddWindow("later");
    // Starts as false so that the test also fails if the question is never asked.
    bool laterStillOpenWhileAsking = false;
    // The callback runs while the send to asker is still in progress. Since asker is lower and
    // comes first, later must not have been closed yet.
    desk.AskBeforeClose(asker, [&] {
        laterStillOpenWhileAsking = desk.Exists(later);
        return false;  // the user chooses to keep it open
    });
    form->CloseAllWindows();
    EXPECT_TRUE(laterStillOpenWhileAsking);
    // A refusal keeps only the window that refused; the loop still goes on to later.
    EXPECT_TRUE(desk.Exists(asker));
    EXPECT_FALSE(desk.Exists(later));
}

TEST_F(ProgramTest, HungWindowIsPassedOverAndTheRestAreStillHandled) {
    HWND hung = desk.AddWindow("hung");
    HWND fine = desk.AddWindow("fine");
    // The hung window is the lower one and is reached first, so fine can only be closed if the
    // command gets past it.
    desk.NeverAnswers(hung);
    form->CloseAllWindows();
    EXPECT_TRUE(desk.Exists(hung));
    EXPECT_FALSE(desk.Exists(fine));
}

TEST_F(ProgramTest, ShownDialogOfTheProgramIsTreatedLikeAnyOtherTarget) {
    SimDesktop::WindowSpec dialog;
    dialog.name = "dialog";
    // A nonzero extended style without WS_EX_TOOLWINDOW passes the collection tests, so the dialog
    // is listed like a foreign window.
    dialog.exStyle = WS_EX_CONTROLPARENT | WS_EX_WINDOWEDGE;
    HWND d = desk.AddWindow(dialog);
    form->MinimizeAllWindows();
    EXPECT_TRUE(desk.IsMinimized(d));
    EXPECT_FALSE(desk.IsMinimized(mainWindow));
    // The main form must be left out altogether, not merely survive a message.
    EXPECT_EQ(desk.SendsTo(mainWindow), 0);
}
