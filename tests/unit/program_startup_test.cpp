// The entry and the main form's life: one copy per session, the order of
// start-up, the hot corner from the start, and the ways out (a settings file
// that cannot be written, exit while a dialog is open).
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Project.h"
#include "app/SettingsFile.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "app/Unit5.h"
#include "app/Unit7.h"
#include "platform/desktop.h"
#include "platform/kernel.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_kernel.h"
#include "platform/sim/sim_shell.h"
#include "temp_folder.h"
#include "vcl/headless/Headless.h"

using namespace qv;

namespace {

// The real INI reader and writer, watched: every read and write is noted in
// the shared event list, and writes can be made to fail.
class WatchedProfile : public ProfileServices {
public:
    explicit WatchedProfile(std::vector<std::string>& events) : events_(events) {}
    DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* def, char* out, DWORD size,
                                   const char* file) override {
        Note("settings read");
        return DefaultProfile().GetPrivateProfileStringA(section, key, def, out, size, file);
    }
    BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                    const char* file) override {
        if (failWrites) return FALSE;
        Note("settings written");
        return DefaultProfile().WritePrivateProfileStringA(section, key, value, file);
    }
    bool failWrites = false;

private:
    // One entry per run of reads or writes.
    void Note(const std::string& what) {
        if (events_.empty() || events_.back() != what) events_.push_back(what);
    }
    std::vector<std::string>& events_;
};

class StartupTest : public ::testing::Test {
protected:
    StartupTest() : profile(events) {
        SetDesktop(&desk);
        SetShell(&shell);
        SetKernel(&kernel);
        SetProfile(&profile);
        kernel.SetModuleFileName(folder.Path("Quorvel.exe"));
        app = std::make_unique<TApplication>();
        headless().AddBitmapResource(kAboutPicture, 320, 120);
        shell.OnCall([this](const SimShell::Call& call) {
            events.push_back(call.message == NIM_ADD ? "icon added" : "icon removed");
        });
    }
    ~StartupTest() override {
        app.reset();
        SetProfile(nullptr);
        SetKernel(nullptr);
        SetShell(nullptr);
        SetDesktop(nullptr);
    }

    static vcl::headless::Harness& headless() { return vcl::headless::Headless(); }
    std::string IniPath() const { return SettingsFilePath(folder.Path("Quorvel.exe")); }
    std::optional<std::string> IniText() const { return TempFolder::Read(IniPath()); }

    // The user chooses `item` from the tray menu that holds it.
    void Choose(TMenuItem* item, UINT button = WM_RBUTTONDOWN) {
        headless().ChooseFromNextMenu(item);
        headless().PostTrayMouse(button);
    }
    void ChooseExit() { Choose(Form1->QuorvelX1); }

    TempFolder folder;
    std::vector<std::string> events;
    SimDesktop desk;
    SimShell shell;
    SimKernel kernel;
    WatchedProfile profile;
    std::unique_ptr<TApplication> app;
};

TEST_F(StartupTest, TheIconGoesInBeforeTheSettingsAreReadAndBothBeforeAnyDialogExists) {
    TempFolder::Write(IniPath(), "[PARAM]\r\nOFFSET_X=123\r\nPARAMC=2\r\n");
    size_t formsWhenIconAdded = 0;
    int offsetWhenIconAdded = -1;
    shell.OnCall([&](const SimShell::Call& call) {
        events.push_back(call.message == NIM_ADD ? "icon added" : "icon removed");
        if (call.message == NIM_ADD) {
            formsWhenIconAdded = Application->Forms().size();
            offsetWhenIconAdded = static_cast<TForm1*>(Application->Forms()[0])->OffsetX;
        }
    });
    bool looked = false;
    headless().WhenIdle([&] {
        looked = true;
        std::vector<std::string> names;
        for (TForm* f : Application->Forms()) names.push_back(f->Name);
        EXPECT_EQ(names, (std::vector<std::string>{"Form1", "Form2", "Form3", "Form5", "Form7"}));
        EXPECT_EQ(Application->MainForm(), Form1);
        EXPECT_EQ(Form1->OffsetX, 123);
        EXPECT_EQ(Form1->CloseMode, 2);
        EXPECT_EQ(Form1->OffsetY, 50);  // missing keys take their defaults
        // No window of the program shows: no main form, no taskbar button.
        EXPECT_FALSE(desk.IsVisible(Form1->Handle));
        EXPECT_FALSE(desk.IsVisible(Application->Handle));
        for (TForm* f : Application->Forms()) EXPECT_FALSE(f->Visible) << f->Name;
        EXPECT_EQ(desk.Log("ShowWindow"), (std::vector<std::string>{"ShowWindow(Quorvel,0)"}));
        ASSERT_EQ(shell.Icons().size(), 1u);
        EXPECT_EQ(shell.Icons()[0].hWnd, static_cast<HWND>(Form1->Handle));
        EXPECT_EQ(events, (std::vector<std::string>{"icon added", "settings read"}));
        ChooseExit();
    });
    EXPECT_EQ(QuorvelMain(), 0);
    EXPECT_TRUE(looked);
    EXPECT_EQ(formsWhenIconAdded, 1u);
    EXPECT_EQ(offsetWhenIconAdded, 0);  // the record was still all zero
    EXPECT_EQ(events,
              (std::vector<std::string>{"icon added", "settings read", "settings written", "icon removed"}));
    EXPECT_TRUE(shell.Icons().empty());
    EXPECT_TRUE(app->Terminated());
    ASSERT_TRUE(IniText().has_value());
    EXPECT_NE(IniText()->find("OFFSET_X=123\r\n"), std::string::npos);
    EXPECT_NE(IniText()->find("OFFSET_Y=50\r\n"), std::string::npos);
    EXPECT_TRUE(headless().MessageBoxes().empty());
    EXPECT_TRUE(kernel.MutexExists("Quorvel"));
}

TEST_F(StartupTest, ASecondCopyEndsAtOnceWithoutTouchingAnything) {
    kernel.AddForeignMutex("Quorvel");
    EXPECT_EQ(QuorvelMain(), 0);
    EXPECT_TRUE(Application->Forms().empty());
    EXPECT_TRUE(shell.Calls().empty());
    EXPECT_TRUE(desk.ZOrder().empty());
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(IniText().has_value());
    EXPECT_TRUE(headless().MessageBoxes().empty());
}

// Whoever starts the program again may not see its icon: the second copy asks
// the running one to show itself, and still touches nothing of its own.
TEST_F(StartupTest, ASecondCopyCallsTheRunningOneBeforeItEnds) {
    kernel.AddForeignMutex("Quorvel");
    kernel.AddForeignListener("Quorvel");
    EXPECT_EQ(QuorvelMain(), 0);
    EXPECT_EQ(kernel.CallsTo("Quorvel"), 1);
    EXPECT_FALSE(kernel.Listening("Quorvel"));
    EXPECT_TRUE(Application->Forms().empty());
    EXPECT_TRUE(shell.Calls().empty());
    EXPECT_TRUE(desk.ZOrder().empty());
}

// The running program moves each window once a command: tile resizes every
// window and then places it, and each window sees only the last of the two.
TEST_F(StartupTest, TileFromTheMenuMovesEachWindowOnce) {
    const std::vector<HWND> windows = {desk.AddWindow("w1"), desk.AddWindow("w2"), desk.AddWindow("w3")};
    headless().WhenIdle([&] {
        desk.ClearLog();
        Choose(Form1->T1);
    });
    std::vector<std::string> moves;
    headless().WhenIdle([&] {
        moves = desk.Log("MoveWindow");
        ChooseExit();
    });
    EXPECT_EQ(QuorvelMain(), 0);
    ASSERT_EQ(moves.size(), 3u) << ::testing::PrintToString(moves);
    for (size_t i = 0; i < windows.size(); ++i)
        EXPECT_EQ(moves[i].rfind("MoveWindow(w" + std::to_string(i + 1) + ",", 0), 0u) << moves[i];
    // Two by two over the work area, left to right from the top.
    const RECT first = desk.RectOf(windows[0]), second = desk.RectOf(windows[1]);
    EXPECT_EQ(first.top, second.top);
    EXPECT_EQ(second.left, first.right);
    EXPECT_EQ(desk.RectOf(windows[2]).top, first.bottom);
}

// A script or a key binding may run a verb the moment the icon appears: by
// then the running copy already listens for later copies and their verbs.
TEST_F(StartupTest, TheCopyListensBeforeItsIconAppears) {
    bool listeningWhenIconAdded = false;
    shell.OnCall([&](const SimShell::Call& call) {
        if (call.message == NIM_ADD) listeningWhenIconAdded = kernel.Listening("Quorvel");
    });
    headless().WhenIdle([&] { ChooseExit(); });
    EXPECT_EQ(QuorvelMain(), 0);
    EXPECT_TRUE(listeningWhenIconAdded);
}

// The running copy answers a later start with a balloon on its icon, and the
// dialog that takes input comes forward, restored if it was minimized.
TEST_F(StartupTest, ALaterStartBringsABalloonAndTheOpenDialogForward) {
    HWND other = desk.AddWindow("other");
    headless().WhenIdle([&] {
        EXPECT_TRUE(kernel.Listening("Quorvel"));
        ASSERT_TRUE(kernel.DeliverCall("Quorvel"));  // nothing open yet: only the balloon
        ASSERT_EQ(shell.Balloons().size(), 1u);
        EXPECT_EQ(shell.Balloons()[0].hWnd, static_cast<HWND>(Form1->Handle));
        EXPECT_EQ(shell.Balloons()[0].uID, kTrayIconId);
        EXPECT_EQ(shell.Balloons()[0].title, "Quorvel ver.1.7");
        EXPECT_EQ(shell.Balloons()[0].text, "Quorvel はすでに起動しています。");
        for (TForm* f : Application->Forms()) EXPECT_FALSE(f->Visible) << f->Name;
        Choose(Form1->N7);
    });
    headless().WhenIdle([&] {
        ASSERT_TRUE(Form7->Visible);
        desk.SendMessageA(Form7->Handle, WM_SYSCOMMAND, SC_MINIMIZE, 0);  // the hot corner
        desk.Activate(other);
        ASSERT_TRUE(kernel.DeliverCall("Quorvel"));
        EXPECT_EQ(shell.Balloons().size(), 2u);
        EXPECT_FALSE(desk.IsMinimized(Form7->Handle));
        EXPECT_EQ(desk.ZOrder().front(), static_cast<HWND>(Form7->Handle));
        EXPECT_EQ(desk.Foreground(), static_cast<HWND>(Form7->Handle));
        ChooseExit();
    });
    EXPECT_EQ(QuorvelMain(), 0);
    EXPECT_TRUE(headless().MessageBoxes().empty());
}

TEST_F(StartupTest, TheHotCornerIsWatchedFromTheStart) {
    HWND top = desk.AddWindow("top");
    desk.SetCursor({3, 3});  // the top-left corner, watched by default
    headless().WhenIdle([&] { headless().AdvanceClock(499); });
    headless().WhenIdle([&] {
        EXPECT_FALSE(desk.IsMinimized(top));
        headless().AdvanceClock(1);
    });
    headless().WhenIdle([&] {
        EXPECT_TRUE(desk.IsMinimized(top));
        ChooseExit();
    });
    EXPECT_EQ(QuorvelMain(), 0);
}

// What the error says after its first line at an exit: what to do.
const std::string kExitGuidance =
    "\n書き込めるようにしてから、もう一度終了してください.\n"
    "書き込めないまま Quorvel終了 をもう一度選ぶと、設定を保存せずに終了できます.";

TEST_F(StartupTest, ASettingsFileThatCannotBeWrittenKeepsTheProgramInTheTray) {
    profile.failWrites = true;
    headless().WhenIdle([&] { ChooseExit(); });
    headless().WhenIdle([&] {
        ASSERT_EQ(headless().MessageBoxes().size(), 1u);
        const auto& box = headless().MessageBoxes()[0];
        EXPECT_EQ(box.text, IniPath() + " に書き込めません." + kExitGuidance);
        EXPECT_EQ(box.caption, "Quorvel");
        EXPECT_EQ(box.flags, MB_OK | MB_ICONSTOP);
        EXPECT_EQ(box.owner, static_cast<HWND>(Application->Handle));
        EXPECT_FALSE(Application->Terminated());
        EXPECT_EQ(shell.Icons().size(), 1u);
        EXPECT_EQ(events, (std::vector<std::string>{"icon added", "settings read"}));
        // The file becomes writable; exit works now.
        profile.failWrites = false;
        ChooseExit();
    });
    EXPECT_EQ(QuorvelMain(), 0);
    EXPECT_TRUE(shell.Icons().empty());
    EXPECT_TRUE(IniText().has_value());
    EXPECT_EQ(headless().MessageBoxes().size(), 1u);
}

// The file stays unwritable: the first exit refuses, as above; the next one
// asks whether to end without saving (No is the default). Yes ends the
// program and writes nothing; No keeps it, and it asks again next time.
class EndWithoutSavingTest : public StartupTest, public ::testing::WithParamInterface<int> {};

TEST_P(EndWithoutSavingTest, TheSecondExitThatCannotSaveAsks) {
    const int answer = GetParam();
    profile.failWrites = true;
    headless().OnMessageBox = [&](const vcl::headless::MessageBoxShown& box) {
        return (box.flags & MB_YESNO) == MB_YESNO ? answer : IDOK;
    };
    headless().WhenIdle([&] { ChooseExit(); });
    headless().WhenIdle([&] {
        ASSERT_EQ(headless().MessageBoxes().size(), 1u);
        EXPECT_EQ(headless().MessageBoxes()[0].flags, MB_OK | MB_ICONSTOP);
        ChooseExit();
    });
    if (answer == IDNO) {
        headless().WhenIdle([&] {
            EXPECT_FALSE(Application->Terminated());
            EXPECT_EQ(shell.Icons().size(), 1u);
            ChooseExit();  // asks again
        });
        headless().WhenIdle([&] {
            ASSERT_EQ(headless().MessageBoxes().size(), 3u);
            EXPECT_EQ(headless().MessageBoxes()[2].flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
            profile.failWrites = false;
            ChooseExit();  // saves, and asks nothing
        });
    }
    EXPECT_EQ(QuorvelMain(), 0);
    ASSERT_GE(headless().MessageBoxes().size(), 2u);
    const auto& asked = headless().MessageBoxes()[1];
    EXPECT_EQ(asked.text, IniPath() + " に書き込めません.\n設定を保存せずに終了しますか?");
    EXPECT_EQ(asked.caption, "Quorvel");
    EXPECT_EQ(asked.flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    EXPECT_TRUE(shell.Icons().empty());
    if (answer == IDYES) {
        EXPECT_EQ(headless().MessageBoxes().size(), 2u);
        EXPECT_FALSE(IniText().has_value()) << "nothing written";
        EXPECT_EQ(events, (std::vector<std::string>{"icon added", "settings read", "icon removed"}));
    } else {
        EXPECT_EQ(headless().MessageBoxes().size(), 3u);
        EXPECT_TRUE(IniText().has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, EndWithoutSavingTest, ::testing::Values(IDYES, IDNO),
                         [](const auto& info) { return info.param == IDYES ? "Yes" : "No"; });

// A save that works in between starts the count again: the exit after the
// next failure refuses first, as the very first did.
TEST_F(StartupTest, ASaveThatWorksInBetweenStartsTheRefusalAgain) {
    profile.failWrites = true;
    headless().WhenIdle([&] { ChooseExit(); });
    headless().WhenIdle([&] {
        profile.failWrites = false;
        TMessage query{0x0011, 0, 0, 0};  // the session end saves (and is then cancelled)
        vcl::DeliverMessage(*Form1, query);
        EXPECT_EQ(query.Result, 1);
        profile.failWrites = true;
        ChooseExit();
    });
    headless().WhenIdle([&] {
        ASSERT_EQ(headless().MessageBoxes().size(), 2u);
        EXPECT_EQ(headless().MessageBoxes()[1].flags, MB_OK | MB_ICONSTOP);
        profile.failWrites = false;
        ChooseExit();
    });
    EXPECT_EQ(QuorvelMain(), 0);
}

// --- exit while a dialog is open -------------------------------------------------

struct ExitCase {
    const char* name;
    TMenuItem* TForm1::*item;
    UINT button;
    // Changes the open dialog's controls as a user would.
    void (*change)();
};

class ExitDuringDialogTest : public StartupTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitDuringDialogTest, SavesTheRecordAsItStandsAndEndsTheDialogCancelled) {
    HWND a = desk.AddWindow("a", {10, 10, 110, 110});
    HWND b = desk.AddWindow("b", {20, 20, 120, 120});
    TForm* open = nullptr;
    headless().WhenIdle([&] { Choose(Form1->*GetParam().item, GetParam().button); });
    headless().WhenIdle([&] {
        for (TForm* f : {static_cast<TForm*>(Form3), static_cast<TForm*>(Form5), static_cast<TForm*>(Form7)})
            if (f->Visible) open = f;
        ASSERT_NE(open, nullptr);
        GetParam().change();
        ChooseExit();
    });
    EXPECT_EQ(QuorvelMain(), 0);
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(open->Visible);
    EXPECT_EQ(open->ModalResult, mrCancel);
    // Nothing the dialog would have run on OK ran, nothing it showed was stored.
    EXPECT_TRUE(desk.Exists(a) && desk.Exists(b));
    EXPECT_FALSE(desk.IsMinimized(a) || desk.IsMinimized(b));
    EXPECT_EQ(desk.RectOf(a).left, 10);
    ASSERT_TRUE(IniText().has_value());
    for (const char* line : {"PARAM1=0\r\n", "PARAMC=0\r\n", "OFFSET_X=70\r\n", "FLAG3=0\r\n"})
        EXPECT_NE(IniText()->find(line), std::string::npos) << line;
    EXPECT_TRUE(shell.Icons().empty());
    EXPECT_TRUE(headless().MessageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, ExitDuringDialogTest,
    ::testing::Values(ExitCase{"Arrange", &TForm1::N3, WM_LBUTTONDOWN,
                               [] { Form3->RadioGroup1->UserSelect(2); }},
                      ExitCase{"Close", &TForm1::N5, WM_LBUTTONDOWN, [] { Form5->RadioGroup1->UserSelect(0); }},
                      ExitCase{"Environment", &TForm1::N7, WM_RBUTTONDOWN,
                               [] {
                                   Form7->Edit1->UserSetText("5");
                                   Form7->CheckBox4->UserClick();
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, ExitWhileTheAboutDialogIsShownEndsNormally) {
    headless().WhenIdle([&] { Choose(Form1->About2); });
    headless().WhenIdle([&] {
        EXPECT_TRUE(Form2->Visible);
        ChooseExit();
    });
    EXPECT_EQ(QuorvelMain(), 0);
    EXPECT_TRUE(shell.Icons().empty());
    EXPECT_TRUE(app->Terminated());
}

TEST_F(StartupTest, AnErrorDuringStartUpIsShownAndTheEntryStillReturnsZero) {
    headless().Reset();  // no about picture among the resources
    EXPECT_EQ(QuorvelMain(), 0);
    ASSERT_EQ(headless().MessageBoxes().size(), 1u);
    EXPECT_EQ(headless().MessageBoxes()[0].text, "リソース ABOUTPICTURE が見つかりません.");
    EXPECT_EQ(headless().MessageBoxes()[0].caption, "Quorvel");
    app.reset();  // the main form goes, and its icon with it
    EXPECT_TRUE(shell.Icons().empty());
}

}  // namespace

namespace {

// Windows asks the main form's window whether the session may end.
constexpr UINT kQueryEndSession = 0x0011;

TEST_F(StartupTest, TheSessionEndQuerySavesTheSettingsAndAnswersYes) {
    bool answered = false;
    headless().WhenIdle([&] {
        TMessage query{kQueryEndSession, 0, 0, 0};
        vcl::DeliverMessage(*Form1, query);
        EXPECT_EQ(query.Result, 1);
        EXPECT_TRUE(IniText().has_value());
        EXPECT_EQ(shell.Icons().size(), 1u);  // the icon goes with the session
        EXPECT_FALSE(Application->Terminated());
        answered = true;
        ChooseExit();
    });
    EXPECT_EQ(QuorvelMain(), 0);
    EXPECT_TRUE(answered);
}

TEST_F(StartupTest, ASettingsFileThatCannotBeWrittenAnswersNoToTheSessionEnd) {
    profile.failWrites = true;
    headless().WhenIdle([&] {
        TMessage query{kQueryEndSession, 0, 0, 0};
        vcl::DeliverMessage(*Form1, query);
        EXPECT_EQ(query.Result, 0);
        ASSERT_EQ(headless().MessageBoxes().size(), 1u);
        EXPECT_EQ(headless().MessageBoxes()[0].text, IniPath() + " に書き込めません.");
        profile.failWrites = false;
        ChooseExit();
    });
    EXPECT_EQ(QuorvelMain(), 0);
}

}  // namespace
