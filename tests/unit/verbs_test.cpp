// The command line of both editions and the verbs as the running copy runs
// them: parsing, the numbers the verbs travel under, and the answers the
// running copy gives (after the command has run from its loop; a dialog
// verb once its dialog is shown; a refusal while a modal dialog is open).
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Verbs.h"
#include "dialogs_fixture.h"
#include "platform/desktop.h"
#include "platform/kernel.h"
#include "platform/move_once.h"
#include "platform/profile.h"
#include "platform/sim/sim_kernel.h"
#include "platform/kernel.h"

namespace {

qv::DWORD Code(const char* name) {
    const verbs::Verb* verb = verbs::Find(name);
    return verb ? verbs::CodeOf(*verb) : 0;
}

struct ParseCase {
    std::vector<std::string> args;
    cli::Request::Kind kind;
    const char* verb = nullptr;
    int timeout = cli::kDefaultTimeoutSeconds;
    const char* error = "";  // a part of the error's text
};

TEST(CommandLine, ParsesVerbsAndOptions) {
    using K = cli::Request;
    const ParseCase cases[] = {
        {{}, K::Resident},
        {{"tile"}, K::Verb, "tile"},
        {{"close-minimized"}, K::Verb, "close-minimized"},
        {{"tile", "--timeout=3"}, K::Verb, "tile", 3},
        {{"--timeout", "60", "exit"}, K::Verb, "exit", 60},
        {{"--help"}, K::Help},
        {{"tile", "--help"}, K::Help},
        {{"-h"}, K::Help},
        {{"/?"}, K::Help},
        {{"--version"}, K::Version},
        {{"Tile"}, K::Error, nullptr, 15, "unknown verb 'Tile'"},
        {{"frobnicate"}, K::Error, nullptr, 15, "unknown verb"},
        {{"--frobnicate"}, K::Error, nullptr, 15, "unknown option '--frobnicate'"},
        {{"tile", "cascade"}, K::Error, nullptr, 15, "one verb at a time"},
        {{"--timeout=0", "tile"}, K::Error, nullptr, 15, "--timeout takes whole seconds"},
        {{"--timeout=3601", "tile"}, K::Error, nullptr, 15, "--timeout takes"},
        {{"--timeout=1x", "tile"}, K::Error, nullptr, 15, "not '1x'"},
        {{"tile", "--timeout"}, K::Error, nullptr, 15, "needs a number"},
        {{"--timeout=5"}, K::Error, nullptr, 15, "goes with a verb"},
        {{"--version", "tile"}, K::Error, nullptr, 15, "one verb at a time"},
        {{""}, K::Error, nullptr, 15, "unknown verb ''"},
        // A word after a verb that is no verb is an argument too many.
        {{"tile", "extra"}, K::Error, nullptr, 15, "extra argument 'extra': 'tile' takes none"},
        {{"exit", "--timeout=5", "now"}, K::Error, nullptr, 15, "extra argument 'now': 'exit' takes none"},
        {{"--version", "please"}, K::Error, nullptr, 15, "extra argument 'please'"},
        {{"extra", "tile"}, K::Error, nullptr, 15, "unknown verb 'extra'"},
    };
    for (const ParseCase& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += "[" + a + "]";
        const cli::Request r = cli::Parse(c.args);
        EXPECT_EQ(r.kind, c.kind) << line;
        if (c.verb) {
            ASSERT_TRUE(r.verb) << line;
            EXPECT_STREQ(r.verb->name, c.verb) << line;
            EXPECT_EQ(r.timeoutSeconds, c.timeout) << line;
        }
        EXPECT_NE(r.error.find(c.error), std::string::npos) << line << ": " << r.error;
    }
}

TEST(CommandLine, AutostartIsTheLinuxEditionsAlone) {
    const cli::Request on = cli::Parse({"--autostart", "on"});
    const cli::Request off = cli::Parse({"--autostart=off"});
#ifdef _WIN32
    EXPECT_EQ(on.kind, cli::Request::Error);
#else
    EXPECT_EQ(on.kind, cli::Request::Autostart);
    EXPECT_TRUE(on.autostartOn);
    EXPECT_EQ(off.kind, cli::Request::Autostart);
    EXPECT_FALSE(off.autostartOn);
    EXPECT_EQ(cli::Parse({"--autostart", "yes"}).kind, cli::Request::Error);
    EXPECT_EQ(cli::Parse({"--autostart", "on", "tile"}).kind, cli::Request::Error);
#endif
}

// An older and a newer copy must agree on every verb both know: a verb's
// number never changes.
TEST(Verbs, TravelUnderFixedNumbers) {
    const char* names[] = {"tile",     "cascade",  "arrange",        "minimize",     "restore",
                           "close-all", "close-others", "close-shown", "close-minimized", "arrange-dialog",
                           "close-dialog", "settings", "about",       "exit"};
    qv::DWORD expected = 1;
    for (const char* name : names) EXPECT_EQ(Code(name), expected++) << name;
    EXPECT_EQ(verbs::All().size(), std::size(names));
    const std::string help = cli::HelpText();
    for (const char* name : names) EXPECT_NE(help.find(std::string("  ") + name + " "), std::string::npos) << name;
}

// The running copy as a verb's caller meets it: one answer (or none) of the
// channel, whatever the verb.
class ChannelGives : public qv::KernelServices {
public:
    ChannelGives(AskResult result, qv::DWORD status, std::string detail = "")
        : result_(result), status_(status), detail_(std::move(detail)) {}
    qv::HANDLE CreateMutexA(void*, qv::BOOL, const char*) override { return nullptr; }
    qv::DWORD GetLastError() override { return 0; }
    std::string ModuleFileName() override { return ""; }
    AskResult AskRunningCopy(const char*, qv::DWORD, qv::DWORD, bool, qv::DWORD* status,
                             std::string* detail) override {
        if (result_ == AskResult::Answered) *status = status_;
        if (detail) *detail = detail_;
        return result_;
    }

private:
    AskResult result_;
    qv::DWORD status_;
    std::string detail_;
};

// What the caller says for each way its verb can end. A copy that ended
// before running the verb is not one that was too slow to answer.
TEST(CommandLine, TheCallerSaysHowItsVerbEnded) {
    using R = qv::KernelServices::AskResult;
    struct Case {
        R result;
        qv::DWORD status;
        int code;
        const char* message;  // a part of it; "" for none at all
        const char* detail = "";  // the running copy's line
    };
    const Case cases[] = {
        {R::Answered, verbs::kDone, cli::kExitDone, ""},
        {R::Answered, verbs::kBusy, cli::kExitRefused, "a dialog or a menu of the running Quorvel is open"},
        {R::Answered, verbs::kFailed, cli::kExitRefused, "'tile' failed"},
        {R::Answered, verbs::kNotReached, cli::kExitRefused, "'tile' reached no window: no window manager",
         "no window manager"},
        {R::Answered, verbs::kNotReached, cli::kExitRefused, "reached no window: the running Quorvel's log says why"},
        {R::NoCopy, 0, cli::kExitNotRunning, "Quorvel is not running"},
        {R::NoAnswer, 0, cli::kExitNoAnswer, "did not answer within 10 seconds"},
        {R::Ended, 0, cli::kExitNotRunning, ": Quorvel ended before running 'tile'"},
    };
    for (const Case& c : cases) {
        ChannelGives channel(c.result, c.status, c.detail);
        qv::KernelServices* previous = qv::SetKernel(&channel);
        const cli::Outcome outcome = cli::SendVerb(*verbs::Find("tile"), 10);
        qv::SetKernel(previous);
        EXPECT_EQ(outcome.code, c.code) << static_cast<int>(c.result) << " " << c.status;
        if (*c.message)
            EXPECT_NE(outcome.message.find(c.message), std::string::npos) << outcome.message;
        else
            EXPECT_EQ(outcome.message, "");
    }
}

class VerbsTest : public DialogsTest {
protected:
    verbs::Answerer Record() {
        return [this](qv::DWORD answer, const std::string&) { answers.push_back(answer); };
    }
    std::vector<qv::DWORD> answers;
};

TEST_F(VerbsTest, AVerbRunsFromTheLoopAndIsAnsweredOnceItHasRun) {
    const std::vector<qv::HWND> windows = AddWindows(2);
    verbs::Run(Code("minimize"), Record());
    // Never inside the call that brought it.
    EXPECT_TRUE(answers.empty());
    EXPECT_FALSE(desk.IsMinimized(windows[0]));
    RunUntilIdle();
    EXPECT_EQ(answers, std::vector<qv::DWORD>{verbs::kDone});
    for (qv::HWND w : windows) EXPECT_TRUE(desk.IsMinimized(w));
}

TEST_F(VerbsTest, AnUnknownNumberIsAnsweredSoAndRunsNothing) {
    AddWindows(1);
    desk.ClearLog();
    for (qv::DWORD code : {qv::DWORD{0}, qv::DWORD{15}, qv::DWORD{0xFFFFFFFF}}) verbs::Run(code, Record());
    RunUntilIdle();
    EXPECT_EQ(answers, (std::vector<qv::DWORD>{verbs::kUnknown, verbs::kUnknown, verbs::kUnknown}));
    EXPECT_TRUE(desk.Log("SendMessageA").empty());
}

TEST_F(VerbsTest, ADialogVerbIsAnsweredWhileItsDialogIsShownAndOtherVerbsAreRefusedMeanwhile) {
    const std::vector<qv::HWND> windows = AddWindows(2);
    Then([this, windows] {
        ASSERT_TRUE(Form7->Visible);
        EXPECT_EQ(answers, std::vector<qv::DWORD>{verbs::kDone});
        verbs::Run(Code("minimize"), Record());
        verbs::Run(Code("settings"), Record());
        Then([this, windows] {
            EXPECT_EQ(answers, (std::vector<qv::DWORD>{verbs::kDone, verbs::kBusy, verbs::kBusy}));
            EXPECT_FALSE(desk.IsMinimized(windows[0]));
            Form7->ModalResult = mrCancel;
        });
    });
    verbs::Run(Code("settings"), Record());
    RunUntilIdle();
    EXPECT_FALSE(Form7->Visible);
    verbs::Run(Code("minimize"), Record());
    RunUntilIdle();
    EXPECT_EQ(answers.back(), verbs::kDone);
    EXPECT_TRUE(desk.IsMinimized(windows[0]));
}

// A profile whose file can never be written.
class UnwritableProfile : public qv::ProfileServices {
public:
    qv::DWORD GetPrivateProfileStringA(const char*, const char*, const char* def, char* out, qv::DWORD size,
                                       const char*) override {
        return qv::DefaultProfile().GetPrivateProfileStringA("", "", def, out, size, "");
    }
    qv::BOOL WritePrivateProfileStringA(const char*, const char*, const char*, const char*) override {
        return qv::FALSE;
    }
};

TEST_F(VerbsTest, ExitIsAnsweredOnceTheCopyEnds) {
    verbs::Run(Code("exit"), Record());
    RunUntilIdle();
    EXPECT_EQ(answers, std::vector<qv::DWORD>{verbs::kDone});
    // The main form has closed: its icon is gone.
    EXPECT_TRUE(shell.Icons().empty());
}

// The caller hears of the failure before the error's message box, which
// waits for the user as long as the user likes.
TEST_F(VerbsTest, AnExitThatCannotSaveIsAnsweredAsFailedBeforeItsMessageShows) {
    UnwritableProfile unwritable;
    qv::ProfileServices* previous = qv::SetProfile(&unwritable);
    std::vector<qv::DWORD> atTheBox;
    headless().OnMessageBox = [&](const vcl::headless::MessageBoxShown&) {
        atTheBox = answers;
        return qv::IDOK;
    };
    verbs::Run(Code("exit"), Record());
    RunUntilIdle();
    qv::SetProfile(previous);
    EXPECT_EQ(atTheBox, std::vector<qv::DWORD>{verbs::kFailed});
    EXPECT_EQ(answers, std::vector<qv::DWORD>{verbs::kFailed});
    EXPECT_EQ(headless().MessageBoxes().size(), 1u);
    EXPECT_EQ(shell.Icons().size(), 1u);
}

// However often it is given, the verb never asks whether to end without
// saving (a script has no one to answer) and never ends the copy unsaved:
// each time it fails, and its message says what to do.
TEST_F(VerbsTest, AnExitThatCannotSaveFailsEveryTimeWithoutAsking) {
    UnwritableProfile unwritable;
    qv::ProfileServices* previous = qv::SetProfile(&unwritable);
    for (int i = 0; i < 3; i++) verbs::Run(Code("exit"), Record());
    RunUntilIdle();
    qv::SetProfile(previous);
    EXPECT_EQ(answers, (std::vector<qv::DWORD>{verbs::kFailed, verbs::kFailed, verbs::kFailed}));
    ASSERT_EQ(headless().MessageBoxes().size(), 3u);
    for (const auto& box : headless().MessageBoxes()) {
        EXPECT_EQ(box.flags, qv::MB_OK | qv::MB_ICONSTOP);
        EXPECT_NE(box.text.find(" に書き込めません.\n書き込めるようにしてから、もう一度終了してください."),
                  std::string::npos)
            << box.text;
    }
    EXPECT_EQ(shell.Icons().size(), 1u);
}

// The caller of an exit that could not save is told so, and what to do.
TEST(SendVerb, AFailedExitSaysTheSettingsCannotBeSaved) {
    ChannelGives kernel(qv::KernelServices::AskResult::Answered, verbs::kFailed);
    qv::KernelServices* previous = qv::SetKernel(&kernel);
    const cli::Outcome exit = cli::SendVerb(*verbs::Find("exit"), 15);
    const cli::Outcome tile = cli::SendVerb(*verbs::Find("tile"), 15);
    qv::SetKernel(previous);
    EXPECT_EQ(exit.code, cli::kExitRefused);
    EXPECT_NE(exit.message.find(": not ended: the running Quorvel cannot save its settings file"), std::string::npos)
        << exit.message;
    EXPECT_NE(exit.message.find("make the file writable and try again"), std::string::npos) << exit.message;
    EXPECT_EQ(tile.code, cli::kExitRefused);
    EXPECT_NE(tile.message.find("'tile' failed in the running Quorvel"), std::string::npos) << tile.message;
}

// The caller goes on once answered: by then the windows are where the
// command put them, though the program moves each window once a command and
// holds its moves until the command ends.
TEST_F(VerbsTest, ATileVerbIsAnsweredWithEveryWindowMovedOnceAndInPlace) {
    const std::vector<qv::HWND> windows = AddWindows(3);
    qv::MoveOnceDesktop once(desk);  // no reminder: the answer alone must end the command
    qv::DesktopServices* previous = qv::SetDesktop(&once);
    desk.ClearLog();
    std::vector<std::string> movesWhenAnswered;
    std::vector<qv::RECT> rectsWhenAnswered;
    verbs::Run(Code("tile"), [&](qv::DWORD answer, const std::string&) {
        answers.push_back(answer);
        movesWhenAnswered = desk.Log("MoveWindow");
        for (qv::HWND w : windows) rectsWhenAnswered.push_back(desk.RectOf(w));
    });
    headless().DispatchAll();
    qv::SetDesktop(previous);
    ASSERT_EQ(answers, std::vector<qv::DWORD>{verbs::kDone});
    std::set<std::string> moved;
    for (const std::string& line : movesWhenAnswered) moved.insert(line.substr(0, line.find(',')));
    EXPECT_EQ(movesWhenAnswered.size(), 3u) << ::testing::PrintToString(movesWhenAnswered);
    EXPECT_EQ(moved.size(), 3u) << ::testing::PrintToString(movesWhenAnswered);
    // Three windows tile two by two: no two share a cell, all of one size.
    std::set<std::pair<int, int>> corners;
    for (const qv::RECT& r : rectsWhenAnswered) {
        corners.insert({r.left, r.top});
        EXPECT_EQ(r.right - r.left, rectsWhenAnswered[0].right - rectsWhenAnswered[0].left);
        EXPECT_EQ(r.bottom - r.top, rectsWhenAnswered[0].bottom - rectsWhenAnswered[0].top);
    }
    EXPECT_EQ(corners.size(), 3u);
}

// A verb whose caller gave up (and told its user the command had not run)
// or went away is dropped when its turn comes: neither run nor answered.
TEST_F(VerbsTest, AVerbWhoseCallerNoLongerWaitsIsDroppedAndTheNextRuns) {
    const std::vector<qv::HWND> windows = AddWindows(2);
    bool stillWaits = true;
    std::vector<qv::DWORD> late;
    verbs::Run(Code("minimize"), [&](qv::DWORD answer, const std::string&) { late.push_back(answer); }, [&] { return stillWaits; });
    verbs::Run(Code("exit"), [&](qv::DWORD answer, const std::string&) { late.push_back(answer); }, [&] { return stillWaits; });
    verbs::Run(Code("cascade"), Record(), [] { return true; });
    stillWaits = false;
    RunUntilIdle();
    EXPECT_TRUE(late.empty());
    for (qv::HWND w : windows) EXPECT_FALSE(desk.IsMinimized(w));
    EXPECT_EQ(shell.Icons().size(), 1u) << "an exit given up on ended the program";
    EXPECT_EQ(answers, std::vector<qv::DWORD>{verbs::kDone});
}

// A failure of any kind is answered: the caller does not wait out its time.
TEST_F(VerbsTest, AnyErrorOfAVerbIsAnsweredAsFailed) {
    AddWindows(2);
    desk.OnCall([](const std::string& line) {
        if (line.rfind("MoveWindow", 0) == 0) throw std::runtime_error("out of luck");
    });
    verbs::Run(Code("tile"), Record());
    EXPECT_THROW(RunUntilIdle(), std::runtime_error);
    desk.OnCall(nullptr);
    EXPECT_EQ(answers, std::vector<qv::DWORD>{verbs::kFailed});
}

// A tray menu's loop runs what the message loop would: a verb there would
// open its dialog inside the menu. It is refused, as while a dialog is open.
TEST_F(VerbsTest, AVerbWhileAMenuIsOpenIsRefused) {
    const std::vector<qv::HWND> windows = AddWindows(1);
    headless().OnPopup = [this](TPopupMenu&, int, int) -> TMenuItem* {
        verbs::Run(Code("minimize"), Record());
        verbs::Run(Code("settings"), Record());
        headless().DispatchAll();
        return nullptr;
    };
    form->PopupMenu2->Popup(10, 10);
    headless().OnPopup = nullptr;
    EXPECT_EQ(answers, (std::vector<qv::DWORD>{verbs::kBusy, verbs::kBusy}));
    EXPECT_FALSE(desk.IsMinimized(windows[0]));
    EXPECT_FALSE(Form7->Visible);
    verbs::Run(Code("minimize"), Record());
    RunUntilIdle();
    EXPECT_EQ(answers.back(), verbs::kDone);
    EXPECT_TRUE(desk.IsMinimized(windows[0]));
}

// A desktop where the command reached none of its windows (the window
// manager refused every request).
class UnreachedDesktop : public qv::SimDesktop {
public:
    Outcome LastOutcome() const override { return {false, "the window manager refused these requests: a (move)"}; }
};

// Run, but without reaching a window: not done, and the caller is told why.
TEST_F(VerbsTest, AVerbThatReachedNoWindowIsAnsweredSoWithWhy) {
    UnreachedDesktop unreached;
    qv::DesktopServices* previous = qv::SetDesktop(&unreached);
    std::vector<std::string> details;
    verbs::Run(Code("tile"), [&](qv::DWORD answer, const std::string& detail) {
        answers.push_back(answer);
        details.push_back(detail);
    });
    RunUntilIdle();
    qv::SetDesktop(previous);
    EXPECT_EQ(answers, std::vector<qv::DWORD>{verbs::kNotReached});
    EXPECT_EQ(details, std::vector<std::string>{"the window manager refused these requests: a (move)"});
}

TEST_F(VerbsTest, AVerbWhileAMessageBoxIsOpenIsRefused) {
    AddWindows(1);
    headless().OnMessageBox = [this](const vcl::headless::MessageBoxShown&) {
        verbs::Run(Code("tile"), Record());
        headless().DispatchAll();
        return qv::IDOK;
    };
    Application->MessageBox("text", "Quorvel", qv::MB_OK);
    EXPECT_EQ(answers, std::vector<qv::DWORD>{verbs::kBusy});
}

}  // namespace
