// quorvel's life as a resident program where it is the native edition's
// own: the ends a Linux session brings (SIGTERM, SIGINT, the display going
// away, with the settings file writable or not), a start after a crash, a
// client that will not close, a start without a display, and one on a
// display without an EWMH window manager. What both editions share is in
// tests/e2e_shared/lifecycle_test.cpp.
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

// The end of the desktop session reaches the program as SIGTERM: the settings
// are saved as at the end of a Windows session.
TEST_F(QuorvelTest, SigtermSavesTheSettingsAndEnds) {
    ASSERT_TRUE(Q().Sync());
    Q().Signal(SIGTERM);
    EXPECT_FALSE(Q().Running());
    EXPECT_EQ(Q().ExitCode(), 0);
    EXPECT_EQ(SettingsLines(), kFirstRunSettings);
}

// After a crash of the first copy (no exit of its own), the next start runs.
TEST_F(QuorvelTest, AStartAfterTheFirstCopyWasKilledRuns) {
    Q().Signal(SIGKILL);
    ASSERT_TRUE(WaitUntil([] { return TrayIcons().empty(); }));
    ASSERT_TRUE(StartQuorvel());
    EXPECT_TRUE(Q().Sync());
}

// The start and a verb alike: the command line speaks English, and says
// what is missing.
TEST(NoDisplay, StartWithoutADisplaySaysSoAndEndsWithCodeOne) {
    if (QuorvelSession::exePath.empty()) GTEST_SKIP() << "no quorvel given (--quorvel=PATH)";
    const std::string log = fs::temp_directory_path() / "quorvel-e2e-nodisplay.log";
    for (const char* verb : {"", "tile", "exit"}) {
        const pid_t pid = Spawn({"sh", "-c", "exec \"$0\" $2 2>\"$1\"", QuorvelSession::exePath, log, verb}, "/",
                                {"DISPLAY", "WAYLAND_DISPLAY"});
        EXPECT_EQ(WaitForExit(pid), 1) << "'" << verb << "'";
        std::ifstream in(log);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fs::remove(log);
        EXPECT_EQ(text, "quorvel: no X display (DISPLAY is not set)\n") << "'" << verb << "'";
    }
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
