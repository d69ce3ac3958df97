// A short pass over what a person does with quorvel on a desktop, written
// once for every desktop it is tested on (scripts/with-desktop.sh: openbox,
// icewm, kwin, i3, fluxbox, awesome, xfce, lxqt): the icon docked and both
// menus, again and again, tile and cascade on the work area, minimize all and
// restore all (a window that takes no input too), close all, a dialog inside
// the work area, and exit writing the settings file. What a desktop does
// differently is said once, in its row of the table below; where the tray is
// a status notifier host (xfce's, lxqt's), the icon is clicked where the
// panel draws it (e2e_x11/sni_tray.h).
//   make test-x11-desktops   (each desktop on a display of its own)
#include "e2e_x11/x11_fixture.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace x11e2e {
namespace {

using e2e::kFirstRunSettings;

const char kEnvironment[] = "動作環境設定";

struct Desktop {
    const char* name;    // as scripts/with-desktop.sh names it
    const char* wmName;  // how its window manager names itself (a prefix)
    // Places every window itself (a tiling window manager): quorvel says
    // once that arranging is its job and moves nothing.
    bool placesWindowsItself;
    // Has minimized windows at all.
    bool minimizes;
    // Minimizes a window that takes no input (WM_HINTS input false, as
    // xclock): kwin will not.
    bool minimizesWithoutInput;
};

const Desktop kDesktops[] = {
    {"openbox", "Openbox", false, true, true},
    {"icewm", "IceWM", false, true, true},
    {"kwin", "KWin", false, true, false},
    // i3 tiles; it has no minimized state and ignores a request for one.
    {"i3", "i3", true, false, false},
    // xfwm4; the icon is an item on xfce4-panel's status tray.
    {"xfce", "Xfwm4", false, true, true},
    // openbox; the icon is an item on lxqt-panel's status tray, which reads
    // the item's menu path once.
    {"lxqt", "Openbox", false, true, true},
    // Its toolbar along the bottom holds the tray; it draws a border of its
    // own around each frame.
    {"fluxbox", "Fluxbox", false, true, true},
    // Floating by default; it will not activate a window that takes no input.
    {"awesome", "awesome", false, true, true},
};

// The desktop this display runs: the one scripts/with-desktop.sh names, else
// the one whose window manager this is.
const Desktop* ThisDesktop() {
    if (const char* named = std::getenv("QUORVEL_DESKTOP"); named && *named) {
        for (const Desktop& d : kDesktops)
            if (std::strcmp(d.name, named) == 0) return &d;
        return nullptr;
    }
    const std::string name = WindowManagerName();
    for (const Desktop& d : kDesktops)
        if (name.rfind(d.wmName, 0) == 0) return &d;
    return nullptr;
}

// How a run says once that arranging is the window manager's job: a
// desktop notification with this summary where the session runs a
// notification service, else a message box with this title.
const char kNoticeSummary[] = "Quorvel: arranging is the window manager's job";
const char kNoticeTitle[] = "Quorvel";

// The notifications the session's stand-in service was given
// (scripts/notification-service.py: app, summary and body, one a line), or
// none where the session runs no notification service.
std::vector<std::string> NotificationsGiven() {
    std::vector<std::string> lines;
    const char* path = std::getenv("QUORVEL_NOTIFICATIONS_LOG");
    if (!path || !*path) return lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool NotificationServiceRuns() {
    const char* path = std::getenv("QUORVEL_NOTIFICATIONS_LOG");
    return path && *path;
}

class DesktopPass : public QuorvelTest {
protected:
    void SetUp() override {
        desktop_ = ThisDesktop();
        if (!desktop_) GTEST_SKIP() << "a desktop the pass does not know: " << WindowManagerName();
        // The service outlives each run: this run's notices are the ones
        // given from now on.
        notificationsBefore_ = NotificationsGiven().size();
        QuorvelTest::SetUp();
    }

    const Desktop& D() const { return *desktop_; }

    static bool Disjoint(const std::vector<Rect>& rects) {
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const Rect& a = rects[i];
                const Rect& b = rects[j];
                if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom) return false;
            }
        return true;
    }

    std::vector<Rect> Rects(const std::vector<Window>& windows) {
        std::vector<Rect> out;
        for (Window w : windows) out.push_back(FrameRect(w));
        return out;
    }

    // This run's notices that arranging is the window manager's job: the
    // notifications with its summary where a notification service runs,
    // else its message boxes.
    std::vector<std::string> Notices() {
        std::vector<std::string> out;
        if (!NotificationServiceRuns()) {
            for (Window w : Q().ShownWindows(kNoticeTitle)) out.push_back(Describe(w));
            return out;
        }
        const std::vector<std::string> given = NotificationsGiven();
        for (size_t i = notificationsBefore_; i < given.size(); i++)
            if (given[i].find(std::string("\t") + kNoticeSummary + "\t") != std::string::npos) out.push_back(given[i]);
        return out;
    }

    // On a desktop that places the windows itself: an arrangement moves
    // nothing, and the notice has come, once a run, the way the session
    // offers (and a notification is not shown twice as a message box).
    void ExpectLeftToTheWindowManager(const std::vector<Window>& windows, const std::vector<Rect>& before) {
        ASSERT_TRUE(Q().Sync());
        EXPECT_EQ(Rects(windows), before) << "an arrangement moved windows the window manager places";
        EXPECT_TRUE(WaitUntil([&] { return Notices().size() == 1; }))
            << Notices().size() << " notices " << (NotificationServiceRuns() ? "given" : "shown")
            << "; notifications given: " << ::testing::PrintToString(NotificationsGiven());
        if (NotificationServiceRuns()) {
            EXPECT_TRUE(Q().ShownWindows(kNoticeTitle).empty()) << "a message box beside the notification";
        }
        EXPECT_NE(Q().Log().find("places every window itself"), std::string::npos) << Q().Log();
    }

    struct VerbRun {
        int code;
        std::string err;
    };
    // `quorvel VERB`, as a key binding runs it.
    VerbRun RunVerb(const std::string& verb) {
        const std::string err = Q().Folder() + ".verb-err";
        const pid_t pid = Spawn({"sh", "-c", "exec \"$0\" \"$1\" 2>\"$2\"", Q().ExeCopy(), verb, err});
        VerbRun run{WaitForExit(pid, 30000), ""};
        std::stringstream text;
        text << std::ifstream(err).rdbuf();
        run.err = text.str();
        return run;
    }

private:
    const Desktop* desktop_ = nullptr;
    size_t notificationsBefore_ = 0;
};

TEST_F(DesktopPass, TheIconDocksAndOpensTheShortMenuLeftAndTheFullMenuRight) {
    ASSERT_EQ(Q().IconCount(), 1u);
    const Window left = Q().OpenMenu(Button::Left);
    ASSERT_TRUE(left);
    const int shortHeight = AbsoluteRect(left).Height();
    ASSERT_TRUE(Q().Dismiss(left));
    const Window right = Q().OpenMenu(Button::Right);
    ASSERT_TRUE(right);
    const int fullHeight = AbsoluteRect(right).Height();
    ASSERT_TRUE(Q().Dismiss(right));
    // Three items against twelve and three lines.
    EXPECT_GT(fullHeight, 3 * shortHeight) << "short menu " << shortHeight << " px, full menu " << fullHeight;
}

// Each right click opens the full menu, however many came before: a tray
// host keeps calling the menu it was offered first, or reads it anew.
TEST_F(DesktopPass, TheFullMenuOpensOnEveryRightClick) {
    for (int click = 1; click <= 3; click++) {
        const Window menu = Q().OpenMenu(Button::Right);
        ASSERT_TRUE(menu) << "right click " << click << " opened no menu";
        ASSERT_TRUE(Q().Dismiss(menu)) << "right click " << click;
    }
}

TEST_F(DesktopPass, TileAndCascadeFillTheWorkArea) {
    const std::vector<Window> windows = OpenWindows({kN, kN, kN});
    ASSERT_EQ(windows.size(), 3u);
    // A tiling window manager lays out each new window after it is shown:
    // the layout to compare with is the one where no two windows overlap.
    if (D().placesWindowsItself) {
        ASSERT_TRUE(WaitUntil([&] { return Disjoint(Rects(windows)); })) << DescribeDesktop();
    }
    const std::vector<Rect> before = Rects(windows);

    std::vector<Window> order = OrderForArranging();
    ASSERT_TRUE(Q().Choose(Button::Right, "t"));
    if (D().placesWindowsItself) ExpectLeftToTheWindowManager(windows, before);
    else ExpectArranged(order, e2e::TileCells(3, Work(), Gaps{}));

    order = OrderForArranging();
    ASSERT_TRUE(Q().Choose(Button::Right, "c"));
    if (D().placesWindowsItself) ExpectLeftToTheWindowManager(windows, before);
    else ExpectArranged(order, Cascaded(3, Gaps{}, 500, 400, windows[0]));
}

// Tile given twice, a window that sizes itself in character cells among
// the windows (as xterm): the second finds every window in its cell already,
// at the size its hints allow, which is no refusal. Both are done (exit 0),
// nothing is named refused and no notice comes. Where the window manager
// places the windows itself, the verb did not do what it was asked: exit 3,
// saying why.
TEST_F(DesktopPass, TileGivenTwiceIsDoneAndRefusesNothing) {
    const std::vector<Window> windows = OpenWindows({kN, kN});
    const Window cells = Client().Open("Cells", Initial(2), kN, {"--resize-inc", "7x13", "--base", "4x4"});
    ASSERT_TRUE(cells && windows.size() == 2u);
    for (int run = 0; run < 2; run++) {
        SCOPED_TRACE(run == 0 ? "first" : "again");
        const VerbRun tile = RunVerb("tile");
        if (D().placesWindowsItself) {
            EXPECT_EQ(tile.code, 3) << tile.err;
            EXPECT_NE(tile.err.find("places every window itself"), std::string::npos) << tile.err;
            continue;
        }
        EXPECT_EQ(tile.code, 0) << tile.err;
        EXPECT_EQ(tile.err, "");
    }
    if (D().placesWindowsItself) return;
    ASSERT_TRUE(Q().Sync());
    EXPECT_EQ(Q().Log().find("refused"), std::string::npos) << Q().Log();
    EXPECT_TRUE(Q().ShownWindows(kNoticeTitle).empty()) << "a notice came";
}

TEST_F(DesktopPass, MinimizeAllAndRestoreAll) {
    const std::vector<Window> windows = OpenWindows({kN, kN, kN});
    ASSERT_EQ(windows.size(), 3u);
    ASSERT_TRUE(Q().Choose(Button::Right, "m"));
    if (D().minimizes) {
        EXPECT_TRUE(WaitUntil([&] {
            for (Window w : windows)
                if (!Iconic(w)) return false;
            return true;
        })) << DescribeDesktop();
    } else {
        // Nothing to wait for: the command has returned once the icon
        // answers, and the window manager refused at once.
        ASSERT_TRUE(Q().Sync());
        for (Window w : windows) EXPECT_FALSE(Iconic(w)) << Describe(w);
        EXPECT_NE(Q().Log().find("refused"), std::string::npos) << Q().Log();
    }
    ASSERT_TRUE(Q().Choose(Button::Left, "r"));
    EXPECT_TRUE(WaitUntil([&] {
        for (Window w : windows)
            if (Iconic(w) || !Mapped(w)) return false;
        return true;
    })) << DescribeDesktop();
}

// A window that takes no input, beside an ordinary one: where the window
// manager will not minimize it, minimize all goes on with the others, names
// it in the log as refused, and takes no longer than its bound.
TEST_F(DesktopPass, MinimizeAllNamesAWindowTheWindowManagerRefused) {
    if (!D().minimizes) GTEST_SKIP() << D().name << " has no minimized windows (MinimizeAllAndRestoreAll)";
    const Window plain = Client().Open("Takes input", Initial(0), kN);
    const Window noInput = Client().Open("Takes no input", Initial(1), kN, {"--no-input"});
    ASSERT_TRUE(plain && noInput);
    ASSERT_TRUE(Q().Choose(Button::Right, "m"));
    EXPECT_TRUE(WaitUntil([&] { return Iconic(plain); }));
    ASSERT_TRUE(Q().Sync());
    if (D().minimizesWithoutInput) {
        EXPECT_TRUE(Iconic(noInput));
        EXPECT_EQ(Q().Log().find("refused"), std::string::npos) << Q().Log();
        return;
    }
    EXPECT_FALSE(Iconic(noInput));
    const std::string log = Q().Log();
    const size_t line = log.find("the window manager refused these requests:");
    ASSERT_NE(line, std::string::npos) << log;
    const std::string named = log.substr(line, log.find('\n', line) - line);
    EXPECT_NE(named.find("\"Takes no input\" (minimize)"), std::string::npos) << named;
    EXPECT_EQ(named.find("Takes input\""), std::string::npos) << "the minimized window is named too: " << named;
    EXPECT_EQ(log.find("within"), std::string::npos) << "the command waited its whole bound: " << log;
}

// A window that takes no input comes back with the others: where the window
// manager will not activate it (awesome), it is mapped, ICCCM's way back from
// the iconic state, and nothing is named refused.
TEST_F(DesktopPass, RestoreAllBringsBackAWindowThatTakesNoInput) {
    if (!D().minimizes || !D().minimizesWithoutInput)
        GTEST_SKIP() << D().name << " does not minimize a window that takes no input";
    const Window plain = Client().Open("Takes input", Initial(0), kN);
    const Window noInput = Client().Open("Takes no input", Initial(1), kN, {"--no-input"});
    ASSERT_TRUE(plain && noInput);
    ASSERT_TRUE(Q().Choose(Button::Right, "m"));
    ASSERT_TRUE(WaitUntil([&] { return Iconic(plain) && Iconic(noInput); })) << DescribeDesktop();
    ASSERT_TRUE(Q().Choose(Button::Left, "r"));
    ASSERT_TRUE(Q().Sync());
    for (Window w : {plain, noInput})
        EXPECT_TRUE(WaitUntil([&] { return !Iconic(w) && Mapped(w); })) << Describe(w);
    EXPECT_EQ(Q().Log().find("refused"), std::string::npos) << Q().Log();
}

// The close rules ask the window manager, which asks the clients: the same
// on a desktop that places the windows itself.
TEST_F(DesktopPass, CloseAllClosesEveryWindow) {
    const std::vector<Window> windows = OpenWindows({kN, kN});
    ASSERT_EQ(windows.size(), 2u);
    ASSERT_TRUE(Q().Choose(Button::Right, "w"));
    EXPECT_TRUE(WaitUntil([&] { return !Exists(windows[0]) && !Exists(windows[1]); })) << DescribeDesktop();
}

TEST_F(DesktopPass, ADialogOpensInsideTheWorkArea) {
    ASSERT_TRUE(Q().Choose(Button::Right, "k"));
    const Window dialog = Q().WaitForWindow(kEnvironment);
    ASSERT_TRUE(dialog);
    const Rect work = WorkArea();
    auto inside = [&] {
        const Rect r = FrameRect(dialog);
        return r.left >= work.left && r.top >= work.top && r.right <= work.right && r.bottom <= work.bottom;
    };
    EXPECT_TRUE(WaitUntil(inside)) << Describe(dialog) << " outside the work area " << RectText(work);
    ASSERT_TRUE(WaitUntil([&] { return ActiveWindow() == dialog; })) << "the dialog has not the focus";
    ASSERT_TRUE(PressKey("Escape"));
    EXPECT_TRUE(WaitUntil([&] { return Q().ShownWindows(kEnvironment).empty(); }));
}

TEST_F(DesktopPass, ExitWritesTheSettingsFile) {
    ASSERT_TRUE(Q().Sync());
    ASSERT_TRUE(Q().Exit());
    EXPECT_EQ(Q().ExitCode(), 0);
    EXPECT_EQ(SettingsLines(), kFirstRunSettings);
    EXPECT_TRUE(WaitUntil(QuorvelSession::TrayEmpty)) << "the icon is removed at exit";
}

}  // namespace
}  // namespace x11e2e
