// quorvel's life as a resident program on X11: its docked icon and the menus
// it opens, one copy per display, the settings file read at start and written
// at exit (also when it cannot be written, and at SIGTERM), the hot corner,
// a client that will not close, a start without a display, and one on a
// display without an EWMH window manager.
#include "e2e_x11/x11_fixture.h"
#include "x11/bare_display.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace x11e2e {
namespace {

namespace fs = std::filesystem;
using e2e::kFirstRunSettings;


std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(QuorvelTest, FirstRunWritesTheDefaultSettingsAtExitAndNothingElse) {
    ASSERT_TRUE(Q().Sync());
    EXPECT_FALSE(Q().SettingsFileExists()) << "nothing is written at start";
    EXPECT_EQ(TrayIcons().size(), 1u) << "one icon in the tray";

    ASSERT_TRUE(Q().Exit());
    EXPECT_EQ(Q().ExitCode(), 0);
    EXPECT_EQ(SettingsLines(), kFirstRunSettings);
    EXPECT_EQ(FilesIn(Q().Folder()), (std::vector<std::string>{"Quorvel.ini", "quorvel"}));
    EXPECT_TRUE(WaitUntil([] { return TrayIcons().empty(); })) << "the icon is removed at exit";
}

// The end of the desktop session reaches the program as SIGTERM: the settings
// are saved as at the end of a Windows session.
TEST_F(QuorvelTest, SigtermSavesTheSettingsAndEnds) {
    ASSERT_TRUE(Q().Sync());
    Q().Signal(SIGTERM);
    EXPECT_FALSE(Q().Running());
    EXPECT_EQ(Q().ExitCode(), 0);
    EXPECT_EQ(SettingsLines(), kFirstRunSettings);
}

TEST_F(QuorvelTest, ASecondStartEndsAtOnceWithCodeZeroAndLeavesOneIcon) {
    EXPECT_EQ(Q().StartSecondCopy(), 0);
    ASSERT_TRUE(Q().Sync()) << "the first copy still answers";
    const std::vector<Window> icons = TrayIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(PidOf(icons.front()), Q().Pid());
    EXPECT_FALSE(Q().SettingsFileExists()) << "the second copy neither read nor wrote settings";
}

// After a crash of the first copy (no exit of its own), the next start runs.
TEST_F(QuorvelTest, AStartAfterTheFirstCopyWasKilledRuns) {
    Q().Signal(SIGKILL);
    ASSERT_TRUE(WaitUntil([] { return TrayIcons().empty(); }));
    ASSERT_TRUE(StartQuorvel());
    EXPECT_TRUE(Q().Sync());
}

TEST(NoDisplay, StartWithoutADisplaySaysSoAndEndsWithCodeOne) {
    if (QuorvelSession::exePath.empty()) GTEST_SKIP() << "no quorvel given (--quorvel=PATH)";
    const std::string log = fs::temp_directory_path() / "quorvel-e2e-nodisplay.log";
    const pid_t pid = Spawn({"sh", "-c", "exec \"$0\" 2>\"$1\"", QuorvelSession::exePath, log}, "/",
                            {"DISPLAY", "WAYLAND_DISPLAY"});
    EXPECT_EQ(WaitForExit(pid), 1);
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(log);
    EXPECT_FALSE(text.empty()) << "nothing said on standard error";
}

// Without an EWMH window manager the program says so once, stays resident
// with nothing to act on, and saves its settings when the session ends.
TEST(NoWindowManager, AStartWithoutEwmhSaysSoAndTheProgramStays) {
    if (QuorvelSession::exePath.empty()) GTEST_SKIP() << "no quorvel given (--quorvel=PATH)";
    x11test::BareDisplay bare;
    char pattern[] = "/tmp/quorvel-e2e-nowm-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    const std::string folder = pattern;
    fs::copy_file(QuorvelSession::exePath, folder + "/quorvel");

    OnDisplay display(bare.Name());
    ASSERT_TRUE(display.Connected()) << bare.Name();
    const pid_t pid = Spawn({folder + "/quorvel"}, "/", {"WAYLAND_DISPLAY"});
    ASSERT_GT(pid, 0);
    std::vector<Window> boxes;
    EXPECT_TRUE(WaitUntil([&] { return !(boxes = TopLevelsOf(pid, "Quorvel")).empty(); }))
        << "no message box \"Quorvel\"";
    if (boxes.size() == 1) {
        // Without a window manager the keys go to the window under the pointer.
        const Rect r = AbsoluteRect(boxes.front());
        EXPECT_TRUE(MoveCursor((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        EXPECT_TRUE(PressKey("Return"));
        EXPECT_TRUE(WaitUntil([&] { return TopLevelsOf(pid, "Quorvel").empty(); })) << "the box stays";
    }
    SleepMs(500);
    EXPECT_TRUE(ProcessAlive(pid)) << "the program ended";
    EXPECT_TRUE(TopLevelsOf(pid, "Quorvel").empty()) << "said more than once";

    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(pid), 0);
    std::ifstream in(folder + "/Quorvel.ini");
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(e2e::LinesOf(written), kFirstRunSettings);
    fs::remove_all(folder);
}

// --- Ends that cannot wait for an answer ---------------------------------------

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A fresh folder with a copy of quorvel, removed when the case ends.
struct CopyFolder {
    std::string path;
    CopyFolder() {
        char pattern[] = "/tmp/quorvel-e2e-end-XXXXXX";
        if (::mkdtemp(pattern)) path = pattern;
        std::error_code ignored;
        fs::copy_file(QuorvelSession::exePath, path + "/quorvel", ignored);
    }
    ~CopyFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    // Starts the copy with its standard error going to a file of the folder.
    pid_t Start(const std::vector<std::string>& unset = {}) const {
        return Spawn({"sh", "-c", "exec \"$0\" 2>\"$1\"", path + "/quorvel", Log()}, "/", unset);
    }
    std::string Log() const { return path + "/stderr.log"; }
    std::string Ini() const { return path + "/Quorvel.ini"; }
};

// Waits for the process to end; its code, or -1 after ending it the hard way.
int EndOf(pid_t pid) {
    const int code = WaitForExit(pid);
    if (code == -1) {
        ::kill(pid, SIGKILL);
        WaitForExit(pid);
    }
    return code;
}

// With a tray host but no window manager, exit chosen while the "no window
// manager" box is open ends the program, as it does from any box: the
// settings are written and the process ends, box and all. (The driver finds
// tray icons through the window manager's list, so here the icon is clicked
// where the tray host docks it: the panel's middle.)
TEST(NoWindowManager, ExitWhileItsBoxIsOpenEndsTheProgram) {
    if (QuorvelSession::exePath.empty()) GTEST_SKIP() << "no quorvel given (--quorvel=PATH)";
    x11test::BareDisplay bare;  // 800x600
    OnDisplay display(bare.Name());
    ASSERT_TRUE(display.Connected()) << bare.Name();
    const pid_t tray = Spawn({"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "pixel", "--width",
                              "40", "--heighttype", "pixel", "--height", "20"});
    ASSERT_GT(tray, 0);
    CopyFolder folder;
    const pid_t pid = folder.Start({"WAYLAND_DISPLAY"});
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(WaitUntil([&] { return !TopLevelsOf(pid, "Quorvel").empty(); })) << "no message box \"Quorvel\"";
    // The icon docks a moment after the box shows; the click means something
    // once the pointer rests on it.
    ASSERT_TRUE(RestPointerOnIcon(pid)) << "quorvel's icon is not docked";
    ASSERT_TRUE(Click(3));
    const bool menu = WaitUntil([&] { return !PopupMenus(pid).empty(); });
    ASSERT_TRUE(menu) << "no menu from the icon";
    ASSERT_TRUE(PressKey("x"));
    EXPECT_EQ(EndOf(pid), 0) << "the program stays with its box open";
    EXPECT_EQ(e2e::LinesOf(ReadAll(folder.Ini())), kFirstRunSettings);
    ::kill(tray, SIGTERM);
    WaitForExit(tray);
}

// A signal cannot be refused: with a settings file that cannot be written,
// SIGTERM (the end of the desktop session) and SIGINT (Ctrl+C in the
// terminal that started it) end quorvel all the same, with the write error
// on standard error and the exit code 1, not a box that keeps it running.
// (The tests run as root: a folder in the file's place keeps it unwritable.)
TEST(Signals, EndTheProgramWithTheWriteErrorOnStandardError) {
    if (QuorvelSession::exePath.empty()) GTEST_SKIP() << "no quorvel given (--quorvel=PATH)";
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGINT");
        ASSERT_TRUE(WaitUntil([] { return TrayIcons().empty(); })) << "an icon is left in the tray";
        CopyFolder folder;
        fs::create_directory(folder.Ini());
        const pid_t pid = folder.Start();
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(WaitUntil([&] { return TrayIcons(pid).size() == 1; })) << "the icon is not docked";
        ::kill(pid, sig);
        EXPECT_EQ(EndOf(pid), 1);
        const std::string said = ReadAll(folder.Log());
        EXPECT_NE(said.find(folder.Ini() + " に書き込めません"), std::string::npos) << said;
        EXPECT_TRUE(WaitUntil([] { return TrayIcons().empty(); })) << "the icon stays";
    }
}

// The display goes away under quorvel (the X server ends or the connection
// breaks): the settings are still written on the way out, while Qt ends the
// process, here with the "no window manager" box open; and when they cannot
// be written, the error goes to standard error and the code is 1.
TEST(DisplayLoss, TheSettingsAreWrittenOnTheWayOut) {
    if (QuorvelSession::exePath.empty()) GTEST_SKIP() << "no quorvel given (--quorvel=PATH)";
    for (const bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "writable settings file" : "unwritable settings file");
        CopyFolder folder;
        if (!writable) fs::create_directory(folder.Ini());
        auto bare = std::make_unique<x11test::BareDisplay>();
        pid_t pid = -1;
        {
            OnDisplay display(bare->Name());
            ASSERT_TRUE(display.Connected()) << bare->Name();
            pid = folder.Start({"WAYLAND_DISPLAY"});
            ASSERT_GT(pid, 0);
            EXPECT_TRUE(WaitUntil([&] { return !TopLevelsOf(pid, "Quorvel").empty(); }))
                << "no message box \"Quorvel\": the program's loop does not run";
        }
        bare.reset();
        EXPECT_EQ(EndOf(pid), writable ? 0 : 1);
        if (writable) {
            EXPECT_EQ(e2e::LinesOf(ReadAll(folder.Ini())), kFirstRunSettings);
        } else {
            const std::string said = ReadAll(folder.Log());
            EXPECT_NE(said.find(folder.Ini() + " に書き込めません"), std::string::npos) << said;
        }
    }
}

TEST_F(QuorvelTest, ClickingTheIconOpensTheShortMenuLeftAndTheFullMenuRight) {
    auto heightOfMenu = [&](Button button) {
        const Window menu = Q().OpenMenu(button);
        if (!menu) return -1;
        const int height = AbsoluteRect(menu).Height();
        Q().Dismiss(menu);
        return height;
    };
    const int left = heightOfMenu(Button::Left);
    const int right = heightOfMenu(Button::Right);
    ASSERT_GT(left, 0) << "a left click on the icon opens no menu";
    ASSERT_GT(right, 0) << "a right click on the icon opens no menu";
    EXPECT_LT(left, right) << "the left menu has 3 items, the right one 13 and 3 separators";
}

// The middle button and a pointer resting on the icon open nothing: the next
// menu to appear is the one the right click asked for, and it is alone.
TEST_F(QuorvelTest, OnlyTheLeftAndRightButtonsOpenAMenu) {
    const Window full = Q().OpenMenu(Button::Right);
    ASSERT_TRUE(full);
    const int fullHeight = AbsoluteRect(full).Height();
    ASSERT_TRUE(Q().Dismiss(full));

    ASSERT_TRUE(RestPointerOnIcon(Q().Pid()));
    ASSERT_TRUE(Click(2));
    const Rect icon = Q().IconRect();
    ASSERT_TRUE(MoveCursor(icon.left + 1, icon.top + 1));
    SleepMs(kTwoTicksMs);
    EXPECT_TRUE(PopupMenus(Q().Pid()).empty()) << "the middle button opened a menu";

    const Window menu = Q().OpenMenu(Button::Right);
    ASSERT_TRUE(menu);
    EXPECT_EQ(AbsoluteRect(menu).Height(), fullHeight);
    ASSERT_TRUE(Q().Dismiss(menu));
    ASSERT_TRUE(Q().Sync());
    EXPECT_TRUE(PopupMenus(Q().Pid()).empty());
}

// --- Settings file ------------------------------------------------------------

// A hand-edited file: values are taken as read (hexadecimal, a blank before
// the digits, a word where a flag belongs gives the default), other lines stay
// where they are, and exit writes the fourteen values back in decimal. The
// native settings writer replaces the value after the blanks that follow
// '=', so "TOP= 1" keeps its blank (Wine's rewrites the line as "TOP=1").
class EditedSettingsTest : public QuorvelTest {
protected:
    bool StartQuorvelInSetUp() override { return false; }
};

TEST_F(EditedSettingsTest, StartReadsAHandEditedFileAndExitRewritesItInPlace) {
    Q().WriteSettingsFile(
        "; tidied by hand\r\n"
        "[OTHER]\r\n"
        "KEEP=me\r\n"
        "[PARAM]\r\n"
        "OFFSET_X=0x64\r\n"
        "PARAMC=2\r\n"
        "LEFT=yes\r\n"
        "TOP= 1\r\n"
        "OFFSET_Y=$1E\r\n"
        "NOTE=left alone\r\n");
    ASSERT_TRUE(StartQuorvel());

    // OFFSET_X=0x64 is a left gap of 100 (LEFT=yes keeps the default, on), and
    // TOP= 1 with OFFSET_Y=$1E a top gap of 30.
    std::vector<Window> windows = OpenWindows({kN, kN});
    const std::vector<Window> order = OrderForArranging();
    ASSERT_TRUE(Q().Choose(Button::Right, "c"));
    ExpectArranged(order, Cascaded(2, Gaps{100, 30}, 500, 400, windows[0]));

    ASSERT_TRUE(Q().Exit());
    const std::vector<std::string> expected = {
        "; tidied by hand", "[OTHER]",     "KEEP=me",  "[PARAM]",  "OFFSET_X=100", "PARAMC=2", "LEFT=1",
        "TOP= 1",           "OFFSET_Y=30", "NOTE=left alone", "WIDTH=0", "HEIGHT=0", "PARAM1=0", "PARAM2=0",
        "PARAM3=0",         "FLAG0=1",     "FLAG1=0",  "FLAG2=0",  "FLAG3=0",
    };
    EXPECT_EQ(SettingsLines(), expected);
}

// The settings file cannot be written: exit shows the error box titled with
// the program's name, and quorvel stays in the tray; once the file can be
// written, exit works. The tests run as root, whom no permission bit
// stops, so the file's place is taken by a folder, which nobody can write
// as a file.
TEST_F(QuorvelTest, AnUnwritableSettingsFileKeepsTheProgramRunningWithAnError) {
    fs::create_directory(Q().IniPath());
    ASSERT_TRUE(Q().Choose(Button::Right, "x"));
    const Window box = Q().WaitForWindow("Quorvel");
    ASSERT_TRUE(box) << "no error box titled with the program's name; the program "
                     << (Q().Running() ? "still runs" : "has ended");
    ASSERT_TRUE(WaitUntil([&] { return ActiveWindow() == box; })) << "the error box has not the focus";
    ASSERT_TRUE(PressKey("Return"));
    ASSERT_TRUE(WaitUntil([&] { return !Mapped(box); }));

    ASSERT_TRUE(Q().Sync()) << "the program stays";
    EXPECT_TRUE(Q().Running());
    EXPECT_EQ(TrayIcons(Q().Pid()).size(), 1u) << "its icon stays";

    fs::remove(Q().IniPath());
    ASSERT_TRUE(Q().Exit());
    EXPECT_EQ(Q().ExitCode(), 0);
    EXPECT_EQ(Setting("OFFSET_Y"), "50");
}

// --- Hot corner ---------------------------------------------------------------

TEST_F(QuorvelTest, TheHotCornerMinimizesTheTopWindowOncePerVisit) {
    std::vector<Window> windows = OpenWindows({kN, kN, kN});
    auto minimized = [&] {
        int n = 0;
        for (Window w : windows) n += Iconic(w) ? 1 : 0;
        return n;
    };

    const Window first = Targets(true).back();
    ASSERT_TRUE(MoveCursor(5, 5));
    EXPECT_TRUE(WaitUntil([&] { return Iconic(first); }, 3000)) << "the top window is minimized";
    // Resting in the corner minimizes nothing more: there is no event to wait
    // for, so the pointer simply stays for two samples.
    SleepMs(kTwoTicksMs);
    EXPECT_EQ(minimized(), 1);

    ASSERT_TRUE(MoveCursor(400, 300));
    SleepMs(kTwoTicksMs);
    EXPECT_EQ(minimized(), 1) << "leaving the corner minimizes nothing";
    const Window second = Targets(true).back();
    ASSERT_NE(second, first);
    ASSERT_TRUE(MoveCursor(15, 15));
    EXPECT_TRUE(WaitUntil([&] { return Iconic(second); }, 3000)) << "the next window is minimized";
    SleepMs(kTwoTicksMs);
    EXPECT_EQ(minimized(), 2);

    // Just beside the zone (16 pixels from the left or the top edge), coming
    // from well outside, is still outside.
    for (Point beside : {Point{16, 15}, Point{15, 16}}) {
        ASSERT_TRUE(MoveCursor(400, 300));
        SleepMs(kTwoTicksMs);
        ASSERT_TRUE(MoveCursor(beside.x, beside.y));
        SleepMs(kTwoTicksMs);
        EXPECT_EQ(minimized(), 2) << "at (" << beside.x << "," << beside.y << ")";
    }
    ASSERT_TRUE(MoveCursor(kRestX, kRestY));
}

// --- A client that will not close ----------------------------------------------

// A client that asks its user before closing keeps its window; closing all
// goes on to the others after a bound, and the program answers again.
TEST_F(QuorvelTest, AClientThatKeepsItsWindowDoesNotStopCloseAll) {
    std::vector<Window> windows = OpenWindows({kN, kN});
    const Window kept = Client().Open("Stubborn window", Rect{600, 300, 900, 500}, kN, {"--ignore-close"});
    ASSERT_TRUE(kept);

    ASSERT_TRUE(Q().Choose(Button::Right, "w"));
    EXPECT_TRUE(WaitUntil([&] { return !Exists(windows[0]) && !Exists(windows[1]); }, 30000))
        << "close all stopped at the client that keeps its window";
    ASSERT_TRUE(Q().Sync()) << "the program answers again";
    EXPECT_TRUE(Exists(kept) && Mapped(kept));
}

}  // namespace
}  // namespace x11e2e
