// The verbs against the real program, written once for both editions over
// the driver interface (driver.h): each verb does what its menu item
// does; a verb without a running copy, an unknown one, one while a modal
// dialog is open, one that gets no answer in time (and is then never run);
// twenty from a shell loop.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "e2e_shared/fixture.h"

namespace shared_e2e {
namespace {

// The verb cases start the program in the set-up, as every case does.
using VerbTest = DriverTest;

// --- each verb does what its menu item does ---------------------------------

enum class Effect { Rule, Tile, Cascade, Dialog };

struct VerbCase {
    const char* verb;
    Menu menu;
    const char* key;
    Effect effect;
    Rule rule = Rule::CloseAll;  // for Effect::Rule
    const char* dialog = "";     // the dialog the item opens
    bool okAfter = false;        // the menu's way goes through the dialog's OK
};

void PrintTo(const VerbCase& c, std::ostream* os) { *os << c.verb; }

class VerbLikeMenuTest : public VerbTest, public ::testing::WithParamInterface<VerbCase> {
protected:
    // Gives the command by the verb (which must end at once with code 0 and
    // say nothing) or by the menu item.
    void Command(const VerbCase& c, bool byVerb) {
        if (!byVerb) {
            EXPECT_TRUE(D().Choose(c.menu, c.key));
            return;
        }
        const Ran ran = D().Run({c.verb});
        EXPECT_EQ(ran.code, 0) << ran.err;
        EXPECT_EQ(ran.err, "");
    }

    // Opens the windows, runs the command by the menu or by the verb, waits
    // until the windows show the command's effect, and returns how they look.
    std::vector<Look> Apply(const VerbCase& c, bool byVerb) {
        const std::vector<WindowPlan> plan = {kN, kM, kX, kN};
        const std::vector<WindowId> windows = OpenWindows(plan);
        const std::vector<WindowId> stack = D().Targets(false);
        const std::vector<WindowId> order = OrderForArranging();
        const LayoutRect work = ToRECT(D().WorkArea());
        const int caption = D().CaptionHeight(windows.front());

        Command(c, byVerb);
        if (!byVerb && c.okAfter) {
            const WindowId dialog = D().WaitForDialog(c.dialog);
            EXPECT_TRUE(dialog && D().PressInDialog(dialog, true));
            EXPECT_TRUE(D().WaitDialogGone(c.dialog));
        }

        // Which window takes which cell is the commands' own cases' business:
        // under Wine the stack can change between a read and the command
        // (Wine raises a window of the driver's as the X input focus comes
        // back to it once a menu has closed), so here the windows need only
        // fill the cells, one each.
        bool done = false;
        switch (c.effect) {
        case Effect::Rule: {
            std::vector<Expect> expected;
            for (size_t i = 0; i < windows.size(); i++)
                expected.push_back(e2e::Outcome(c.rule, plan[i].state == kM, !stack.empty() && windows[i] == stack.back()));
            done = D().WaitUntil([&] {
                for (size_t i = 0; i < windows.size(); i++)
                    if (!Holds(D().LookAt(windows[i]), expected[i])) return false;
                return true;
            });
            break;
        }
        case Effect::Tile: {
            const auto cells = e2e::TileCells(static_cast<int>(order.size()), work, e2e::Gaps{});
            done = D().WaitUntil([&] { return Filled(cells); });
            break;
        }
        case Effect::Cascade: {
            std::vector<LayoutRect> cells;
            for (const auto& p : e2e::CascadeCorners(static_cast<int>(order.size()), work, e2e::Gaps{}, caption))
                cells.push_back({p.x, p.y, p.x + 500, p.y + 400});
            done = D().WaitUntil([&] { return Filled(cells); });
            break;
        }
        case Effect::Dialog: break;
        }
        EXPECT_TRUE(done) << (byVerb ? "the verb " : "the menu item of ") << c.verb
                          << " did not have its effect:\n" << Text(LooksOf(windows));
        EXPECT_TRUE(D().Sync());
        const std::vector<Look> looks = LooksOf(windows);
        D().CloseWindows();
        return looks;
    }

    // Opens the dialog by the menu or the verb with the pointer at (x, y) and
    // returns where it was shown; it is closed again with Esc.
    Box ShowDialog(const VerbCase& c, bool byVerb) {
        Box at;
        Command(c, byVerb);
        const WindowId dialog = D().WaitForDialog(c.dialog);
        EXPECT_TRUE(dialog) << c.dialog << " is not shown";
        if (!dialog) return at;
        at = D().LookAt(dialog).rect;
        EXPECT_TRUE(D().PressInDialog(dialog, false));
        EXPECT_TRUE(D().WaitDialogGone(c.dialog));
        return at;
    }
};

TEST_P(VerbLikeMenuTest, DoesWhatTheMenuItemDoes) {
    const VerbCase& c = GetParam();
    if (c.effect == Effect::Dialog) {
        const Box byMenu = ShowDialog(c, false);
        // Both place the dialog by the pointer: it stands where the menu left it.
        int x = 0, y = 0;
        D().PointerAt(x, y);
        D().PointerTo(x, y);
        const Box byVerb = ShowDialog(c, true);
        EXPECT_EQ(byVerb, byMenu) << "the dialog stands elsewhere when the verb opens it";
        return;
    }
    const std::vector<Look> byMenu = Apply(c, false);
    const std::vector<Look> byVerb = Apply(c, true);
    // The same windows in the same states and places, whichever window took
    // which place (see Filled).
    EXPECT_EQ(Sorted(byVerb), Sorted(byMenu)) << "by the menu:\n" << Text(byMenu) << "by the verb:\n" << Text(byVerb);
}

INSTANTIATE_TEST_SUITE_P(
    Verbs, VerbLikeMenuTest,
    ::testing::Values(VerbCase{"tile", Menu::Right, "t", Effect::Tile},
                      VerbCase{"cascade", Menu::Right, "c", Effect::Cascade},
                      // The first run's arrangement is a cascade that resizes.
                      VerbCase{"arrange", Menu::Right, "b", Effect::Cascade, Rule::CloseAll, kArrangeTitle, true},
                      VerbCase{"minimize", Menu::Right, "m", Effect::Rule, Rule::MinimizeAll},
                      VerbCase{"restore", Menu::Left, "r", Effect::Rule, Rule::RestoreAll},
                      VerbCase{"close-all", Menu::Right, "w", Effect::Rule, Rule::CloseAll},
                      VerbCase{"close-others", Menu::Right, "v", Effect::Rule, Rule::CloseAllButTop},
                      VerbCase{"close-shown", Menu::Right, "u", Effect::Rule, Rule::CloseShown},
                      VerbCase{"close-minimized", Menu::Right, "s", Effect::Rule, Rule::CloseMinimized},
                      VerbCase{"arrange-dialog", Menu::Right, "b", Effect::Dialog, Rule::CloseAll, kArrangeTitle},
                      VerbCase{"close-dialog", Menu::Left, "w", Effect::Dialog, Rule::CloseAll, kCloseTitle},
                      VerbCase{"settings", Menu::Right, "k", Effect::Dialog, Rule::CloseAll, kSettingsTitle},
                      VerbCase{"about", Menu::Right, "a", Effect::Dialog, Rule::CloseAll, kAboutTitle}),
    [](const ::testing::TestParamInfo<VerbCase>& info) {
        std::string name = info.param.verb;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// Exit by the verb ends the copy as the menu's exit item does: code 0, the
// settings written; the caller returns once the copy has gone.
TEST_F(VerbTest, ExitEndsTheRunningCopyAsTheMenuItemDoes) {
    const Ran ran = D().Run({"exit"});
    EXPECT_EQ(ran.code, 0) << ran.err;
    EXPECT_FALSE(D().AnyCopyRunning()) << "the verb returned before the copy had gone";
    EXPECT_EQ(D().WaitForEnd(), 0);
    const std::string byVerb = D().SettingsFile();
    EXPECT_EQ(e2e::LinesOf(byVerb), e2e::kFirstRunSettings);

    ASSERT_TRUE(D().Start()) << D().Failure();
    ASSERT_TRUE(D().Choose(Menu::Right, "x"));
    EXPECT_EQ(D().WaitForEnd(), 0);
    EXPECT_EQ(D().SettingsFile(), byVerb);
}

// An exit whose settings cannot be saved: the verb fails with code 3 and
// says why, every time; the copy shows its error and stays (a script gets
// no question to answer). Once the file can be written, the verb ends it.
TEST_F(VerbTest, ExitThatCannotSaveFailsWithCodeThreeAndSaysWhy) {
    std::optional<std::string> held;
    ASSERT_TRUE(D().BlockSettingsFile(held));
    for (int i = 0; i < 2; i++) {
        const Ran ran = D().Run({"exit"});
        EXPECT_EQ(ran.code, 3) << ran.err;
        EXPECT_NE(ran.err.find("not ended: the running Quorvel cannot save its settings file"), std::string::npos)
            << ran.err;
        const WindowId box = D().WaitForDialog(kProgramTitle);
        ASSERT_TRUE(box) << "no error box; the program " << (D().Running() ? "still runs" : "has ended");
        ASSERT_TRUE(D().PressInDialog(box, true));
        ASSERT_TRUE(D().WaitUntil([&] { return !D().LookAt(box).shown; }));
        ASSERT_TRUE(D().Sync());
        EXPECT_TRUE(D().Running());
    }
    D().UnblockSettingsFile();
    const Ran ran = D().Run({"exit"});
    EXPECT_EQ(ran.code, 0) << ran.err;
    EXPECT_EQ(D().WaitForEnd(), 0);
}

// --- what goes wrong ---------------------------------------------------------

class VerbWithoutCopyTest : public VerbTest {
    bool StartInSetUp() override { return false; }
};

TEST_F(VerbWithoutCopyTest, SaysSoOnOneLineAndStartsNoCopy) {
    ASSERT_FALSE(D().AnyCopyRunning());
    const Ran ran = D().Run({"tile"});
    EXPECT_EQ(ran.code, 1);
    EXPECT_NE(ran.err.find("not running"), std::string::npos) << ran.err;
    EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << ran.err;
    EXPECT_EQ(ran.out, "");
    EXPECT_FALSE(D().AnyCopyRunning()) << "a verb started a resident copy";
}

TEST_F(VerbWithoutCopyTest, HelpAndVersionNeedNoCopy) {
    const Ran help = D().Run({"--help"});
    EXPECT_EQ(help.code, 0) << help.err;
    for (const char* verb : {"tile", "cascade", "arrange", "minimize", "restore", "close-all", "close-others",
                             "close-shown", "close-minimized", "arrange-dialog", "close-dialog", "settings", "about",
                             "exit"})
        EXPECT_NE(help.out.find(std::string("\n  ") + verb + " "), std::string::npos) << verb << "\n" << help.out;
    const Ran version = D().Run({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "Quorvel 1.7\n");
    EXPECT_FALSE(D().AnyCopyRunning());
}

TEST_F(VerbTest, AnUnknownVerbOrOptionGivesTheUsageAndCode2) {
    const std::vector<WindowId> windows = OpenWindows({kN, kN});
    const std::vector<Look> before = LooksOf(windows);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"frobnicate"}, {"--frobnicate"}, {"tile", "cascade"}, {"tile", "--timeout=0"}}) {
        const Ran ran = D().Run(args);
        EXPECT_EQ(ran.code, 2) << args.front();
        EXPECT_NE(ran.err.find("Usage:"), std::string::npos) << ran.err;
        EXPECT_EQ(ran.out, "");
    }
    ASSERT_TRUE(D().Sync());
    EXPECT_EQ(LooksOf(windows), before) << "the running copy acted on a bad command line";
}

// While a modal dialog waits for its OK, a verb is refused: the caller says
// so and fails, the windows stay as they are, the dialog stays open; once
// it has closed, the same verb runs.
TEST_F(VerbTest, AVerbWhileAModalDialogIsOpenIsRefusedUntilItCloses) {
    const std::vector<WindowId> windows = OpenWindows({kN, kN});
    const std::vector<Look> before = LooksOf(windows);
    const Ran opened = D().Run({"settings"});
    ASSERT_EQ(opened.code, 0) << opened.err;
    const WindowId dialog = D().WaitForDialog(kSettingsTitle);
    ASSERT_TRUE(dialog);

    const Ran refused = D().Run({"tile"});
    EXPECT_EQ(refused.code, 3);
    EXPECT_NE(refused.err.find("dialog"), std::string::npos) << refused.err;
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
    EXPECT_TRUE(D().DialogShown(kSettingsTitle));
    ASSERT_TRUE(D().PressInDialog(dialog, false));
    ASSERT_TRUE(D().WaitDialogGone(kSettingsTitle));
    // Nothing of the refused verb is left to run later either.
    ASSERT_TRUE(D().Sync());
    EXPECT_EQ(LooksOf(windows), before) << "the refused verb acted all the same";
    const std::vector<WindowId> order = OrderForArranging();
    const Ran ran = D().Run({"tile"});
    EXPECT_EQ(ran.code, 0) << ran.err;
    const auto cells = e2e::TileCells(static_cast<int>(order.size()), ToRECT(D().WorkArea()), e2e::Gaps{});
    EXPECT_TRUE(D().WaitUntil([&] { return Filled(cells); })) << Text(LooksOf(windows));
}

// A copy whose loop does not run (stopped here) gets no chance to answer:
// the caller gives up after its time and says so.
TEST_F(VerbTest, ACopyThatDoesNotAnswerInTimeIsReported) {
    D().Freeze(true);
    const Ran ran = D().Run({"minimize", "--timeout=2"});
    D().Freeze(false);
    EXPECT_EQ(ran.code, 4);
    EXPECT_NE(ran.err.find("did not answer within 2 seconds"), std::string::npos) << ran.err;
    EXPECT_TRUE(D().Sync());
}

// A verb whose caller gave up is dropped: once the copy runs again it does
// not carry out behind the caller's back what the caller was told had not
// happened. The next verb runs as usual.
TEST_F(VerbTest, AVerbWhoseCallerGaveUpNeverRunsLater) {
    const std::vector<WindowId> windows = OpenWindows({kN, kN});
    ASSERT_EQ(windows.size(), 2u);
    D().StartJournal(windows);
    D().Freeze(true);
    const Ran late = D().Run({"minimize", "--timeout=1"});
    D().Freeze(false);
    EXPECT_EQ(late.code, 4) << late.err;
    // Asked after the one given up on, so answered once that one has had
    // its turn.
    const Ran next = D().Run({"restore"});
    EXPECT_EQ(next.code, 0) << next.err;
    ASSERT_TRUE(D().Sync());
    for (WindowId w : windows) {
        const std::vector<std::string> journal = D().Journal(w);
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "minimized"), 0)
            << "the verb given up on ran later: " << ::testing::PrintToString(journal);
    }
}

// Twenty verbs from a shell loop, each waiting for the last: every window
// goes through twenty changes, in the order given, each once.
TEST_F(VerbTest, TwentyVerbsFromAShellLoopEachApplyOnceInOrder) {
    const std::vector<WindowId> windows = OpenWindows({kN, kN});
    ASSERT_EQ(windows.size(), 2u);
    D().StartJournal(windows);
    std::vector<std::string> verbs, expected;
    for (int i = 0; i < 10; i++) {
        verbs.insert(verbs.end(), {"minimize", "restore"});
        expected.insert(expected.end(), {"minimized", "restored"});
    }
    const Ran ran = D().RunInShellLoop(verbs);
    EXPECT_EQ(ran.code, 0) << ran.out << ran.err;
    for (WindowId w : windows)
        EXPECT_TRUE(D().WaitUntil([&] { return D().Journal(w).size() >= expected.size(); }));
    ASSERT_TRUE(D().Sync());
    for (WindowId w : windows) EXPECT_EQ(D().Journal(w), expected);
}

}  // namespace
}  // namespace shared_e2e
