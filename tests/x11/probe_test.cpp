// The probe: the program's own window collection and commands, run through
// the X11 services on openbox, with the settings file beside the program.
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/x11/x11_connection.h"
#include "unit/temp_folder.h"
#include "x11_fixture.h"

using namespace x11test;
using namespace qv;

namespace {

namespace fs = std::filesystem;

// A copy of the probe in a folder of its own, so its settings file is the
// test's.
class Probe {
public:
    explicit Probe(const std::string& settings) {
        path_ = folder_.Path() + "/quorvel-x11-probe";
        fs::copy_file(QUORVEL_X11_PROBE, path_);
        if (!settings.empty()) std::ofstream(folder_.Path() + "/Quorvel.ini") << "[PARAM]\n" << settings;
    }
    RunResult Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
        std::vector<std::string> all{path_};
        all.insert(all.end(), args.begin(), args.end());
        RunResult r = RunProgram(all, env);
        EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
        return r;
    }
    const std::string& Folder() const { return folder_.Path(); }

private:
    TempFolder folder_;
    std::string path_;
};

// The titles of the listed targets, in the order listed.
std::vector<std::string> Titles(const std::string& out) {
    std::vector<std::string> titles;
    std::istringstream lines(out.substr(out.find("targets, bottom first")));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        const size_t open = line.find('"');
        if (open != std::string::npos) titles.push_back(line.substr(open + 1, line.rfind('"') - open - 1));
    }
    return titles;
}

std::string LineOf(const std::string& out, const std::string& title) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.find("\"" + title + "\"") != std::string::npos) return line;
    return "";
}

bool IsMinimized(HWND w) { return (Desktop().GetWindowLongA(w, GWL_STYLE) & WS_MINIMIZE) != 0; }

const char* const kNoGaps = "LEFT=0\nTOP=0\n";

}  // namespace

TEST(Probe, ListsTheTargetsBottomFirstAsTheProgramSeesThem) {
    TestWindow bottom({"--title", "bottom", "--geometry", "300x200+100+100"});
    TestWindow tool({"--title", "tool", "--type", "utility"});
    TestWindow away({"--title", "away", "--desktop", "1"});
    TestWindow minimized({"--title", "minimized", "--state", "minimized"});
    TestWindow fixed({"--title", "fixed", "--fixed-size"});
    Probe probe("");
    const RunResult r = probe.Run({});
    const std::vector<std::string> titles = Titles(r.out);
    EXPECT_EQ(titles, (std::vector<std::string>{"bottom", "minimized", "fixed"})) << r.out;
    const RECT rect = RectOf(bottom.Window());
    EXPECT_NE(LineOf(r.out, "bottom").find(std::to_string(rect.left) + ",  " + std::to_string(rect.top)),
              std::string::npos)
        << r.out;
    EXPECT_NE(LineOf(r.out, "minimized").find(" minimized "), std::string::npos) << r.out;
    EXPECT_NE(LineOf(r.out, "fixed").find(" fixed-size "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("screen 1280x1024, work area 0,0 1280,1024"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("settings " + probe.Folder() + "/Quorvel.ini\n"), std::string::npos) << r.out;

    // --all shows why the others are not targets.
    const RunResult all = probe.Run({"--all"});
    EXPECT_EQ(LineOf(all.out, "tool").substr(0, 2), "  ") << all.out;
    EXPECT_NE(LineOf(all.out, "tool").find(" tool "), std::string::npos) << all.out;
    EXPECT_EQ(LineOf(all.out, "away").substr(0, 2), "- ") << all.out;
    EXPECT_EQ(LineOf(all.out, "bottom").substr(0, 2), "* ") << all.out;
}

TEST(Probe, RefusesWhatItCannotRun) {
    TestWindow a({"--title", "a", "--geometry", "300x200+500+400"});
    const RECT before = RectOf(a.Window());
    const std::vector<std::vector<std::string>> bad = {{"tidy"}, {"tile", "cascade"}, {"--tile"}};
    for (const auto& args : bad) {
        std::vector<std::string> all{QUORVEL_X11_PROBE};
        all.insert(all.end(), args.begin(), args.end());
        const RunResult r = RunProgram(all);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
    }
    EXPECT_TRUE(SameRect(RectOf(a.Window()), before));
}

TEST(Probe, TileResizesAndPlacesThroughTheProgramCode) {
    TestWindow a({"--title", "a"});
    TestWindow b({"--title", "b", "--state", "maximized"});
    TestWindow fixed({"--title", "fixed", "--fixed-size", "--geometry", "200x150+400+400"});
    const RECT fixedBefore = RectOf(fixed.Window());
    Probe probe(kNoGaps);
    probe.Run({"tile"});
    // Three windows: a 2 x 2 grid of 640 x 512 cells, filled from the bottom window.
    EXPECT_TRUE(SameRect(RectOf(a.Window()), RECT{0, 0, 640, 512})) << Show(RectOf(a.Window()));
    EXPECT_TRUE(SameRect(RectOf(b.Window()), RECT{640, 0, 1280, 512})) << Show(RectOf(b.Window()));
    // The one that cannot be resized is only moved.
    EXPECT_TRUE(SameRect(RectOf(fixed.Window()),
                         RECT{0, 512, fixedBefore.right - fixedBefore.left, 512 + fixedBefore.bottom - fixedBefore.top}))
        << Show(RectOf(fixed.Window()));
    EXPECT_EQ(Desktop().GetWindowLongA(b.Window(), GWL_STYLE) & WS_MAXIMIZE, 0);
}

// Fullscreen and half-maximized windows are restored before they are
// placed, as maximized ones are; the window manager would hold them where
// they are otherwise. Which window takes which cell follows the stacking
// order, where openbox raises a fullscreen window above the others.
TEST(Probe, TileRestoresFullscreenAndHalfMaximizedWindowsIntoTheirCells) {
    TestWindow full({"--title", "fullscreen", "--state", "fullscreen"});
    TestWindow tall({"--title", "tall", "--state", "maximized-vert"});
    TestWindow wide({"--title", "wide", "--state", "maximized-horz"});
    Probe probe(kNoGaps);
    probe.Run({"tile"});
    std::vector<std::string> placed;
    for (const TestWindow* t : {&full, &tall, &wide}) {
        placed.push_back(Show(RectOf(t->Window())));
        EXPECT_EQ(Desktop().GetWindowLongA(t->Window(), GWL_STYLE) & WS_MAXIMIZE, 0) << placed.back();
    }
    std::sort(placed.begin(), placed.end());
    // Three windows: a 2 x 2 grid of 640 x 512 cells.
    EXPECT_EQ(placed, (std::vector<std::string>{"0,0 640,512", "0,512 640,1024", "640,0 1280,512"}));
}

TEST(Probe, CascadeStepsByTheTitleBar) {
    TestWindow a({"--title", "a"});
    TestWindow b({"--title", "b"});
    Probe probe("");  // the default gaps: 70 at the left, none at the top
    probe.Run({"cascade"});
    const int step = Desktop().GetSystemMetrics(SM_CYCAPTION) + 5;
    EXPECT_TRUE(SameRect(RectOf(a.Window()), RECT{70, 0, 570, 400})) << Show(RectOf(a.Window()));
    EXPECT_TRUE(SameRect(RectOf(b.Window()), RECT{70 + step, step, 570 + step, 400 + step}))
        << Show(RectOf(b.Window()));
}

TEST(Probe, MinimizeAllThenRestoreAll) {
    TestWindow a({"--title", "a"});
    TestWindow b({"--title", "b"});
    Probe probe("");
    probe.Run({"minimize-all"});
    EXPECT_TRUE(IsMinimized(a.Window()));
    EXPECT_TRUE(IsMinimized(b.Window()));
    probe.Run({"restore-all"});
    EXPECT_FALSE(IsMinimized(a.Window()));
    EXPECT_FALSE(IsMinimized(b.Window()));
}

TEST(Probe, CloseAllGoesOnPastWindowsThatVanishOrStay) {
    DesktopServices& d = Desktop();
    TestWindow pair({"--title", "pair", "--windows", "2"});
    TestWindow stubborn({"--title", "stubborn", "--ignore-close"});
    TestWindow last({"--title", "last"});
    Probe probe("");
    const RunResult r = probe.Run({"close-all"});
    EXPECT_FALSE(d.IsWindowVisible(pair.Window(0)));
    EXPECT_FALSE(d.IsWindowVisible(pair.Window(1)));
    EXPECT_FALSE(d.IsWindowVisible(last.Window()));
    EXPECT_TRUE(d.IsWindowVisible(stubborn.Window()));
    EXPECT_EQ(Titles(r.out), (std::vector<std::string>{"stubborn"})) << r.out;
}

TEST(Probe, SettingsComeFromTheConfigFolderWhenTheProgramsFolderIsReadOnly) {
    TestWindow a({"--title", "a"});
    Probe probe("LEFT=1\nOFFSET_X=100\n");
    TempFolder config;
    fs::create_directories(config.Path() + "/quorvel");
    std::ofstream(config.Path() + "/quorvel/Quorvel.ini") << "[PARAM]\nLEFT=1\nOFFSET_X=33\n";
    const std::vector<std::string> env{"XDG_CONFIG_HOME=" + config.Path()};

    // A folder that can be written keeps its own file.
    probe.Run({"stack-vertical"}, env);
    EXPECT_EQ(RectOf(a.Window()).left, 100);

    ::chmod(probe.Folder().c_str(), 0555);
    const RunResult r = probe.Run({"stack-vertical"}, env);
    EXPECT_NE(r.out.find("settings " + config.Path() + "/quorvel/Quorvel.ini\n"), std::string::npos) << r.out;
    EXPECT_EQ(RectOf(a.Window()).left, 33);
}

// A window manager that carries out nothing (openbox stopped): the command
// sends every request, waits for them all together within one bound, names
// every window it could not confirm in one line of the log, and ends.
TEST(Probe, AWindowManagerThatCarriesOutNothingHoldsTheCommandForOneBound) {
    const char* wmPid = std::getenv("QUORVEL_WM_PID");
    ASSERT_TRUE(wmPid && std::atoi(wmPid) > 0) << "scripts/with-openbox.sh names the window manager";
    const pid_t wm = std::atoi(wmPid);
    TestWindow many({"--title", "held", "--windows", "6"});
    Probe probe("");
    struct Continue {
        pid_t pid;
        ~Continue() { ::kill(pid, SIGCONT); }
    } resume{wm};
    // Stopped once it has handled everything so far: stopped amid its work it
    // may hold the server grabbed, and then nobody gets through at all.
    ASSERT_TRUE(x11::Connection::Get().AskWindowManager());
    ASSERT_EQ(::kill(wm, SIGSTOP), 0);
    const RunResult r = probe.Run({"minimize-all"});
    ::kill(wm, SIGCONT);
    std::vector<std::string> notes;
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);)
        if (line.find("did not carry out") != std::string::npos) notes.push_back(line);
    ASSERT_EQ(notes.size(), 1u) << r.err;
    for (int i = 0; i < 6; i++) {
        char id[16];
        std::snprintf(id, sizeof id, "0x%08x", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(many.Window(i))));
        EXPECT_NE(notes[0].find(std::string(id) + " \"held " + std::to_string(i + 1) + "\" (minimize)"),
                  std::string::npos)
            << notes[0];
    }
    // Nothing was lost: the window manager, going again, carries the requests out.
    for (int i = 0; i < 6; i++) EXPECT_TRUE(Eventually([&] { return IsMinimized(many.Window(i)); }));
}

// The end state of each bulk command, beyond the frames the layout cases
// check: the stacking order, the states, and after restore all the active
// window (the window manager settles the focus after it has answered, so
// that is waited for). These are the outcomes of waiting for each window in
// turn; requests sent together must leave the same.
TEST(Probe, EachCommandLeavesTheStackingOrderStatesAndActiveWindowOfOneWindowAtATime) {
    struct Case {
        const char* command;
        std::vector<int> order;  // indexes of a..e, bottom first, afterwards
        bool minimized[5];
        int active;              // index, or -1 when not checked
    };
    // a normal, b minimized, c normal, d minimized, e maximized; a at the bottom.
    const Case cases[] = {
        {"tile", {0, 1, 2, 3, 4}, {false, true, false, true, false}, -1},
        {"cascade", {0, 1, 2, 3, 4}, {false, true, false, true, false}, -1},
        {"minimize-all", {0, 1, 2, 3, 4}, {true, true, true, true, true}, -1},
        // Each minimized window comes back on top, bottom one first; the
        // last one brought back has the focus.
        {"restore-all", {0, 2, 4, 1, 3}, {false, false, false, false, false}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        std::vector<TestWindow> windows;
        const std::vector<std::vector<std::string>> options = {
            {"--title", "a"}, {"--title", "b", "--state", "minimized"}, {"--title", "c"},
            {"--title", "d", "--state", "minimized"}, {"--title", "e", "--state", "maximized"}};
        for (const auto& o : options) windows.emplace_back(o);
        Probe probe("");
        probe.Run({c.command});
        std::vector<int> order;
        for (HWND w : Walk())
            for (int i = 0; i < 5; i++)
                if (windows[i].Window() == w) order.push_back(i);
        EXPECT_EQ(order, c.order);
        for (int i = 0; i < 5; i++) EXPECT_EQ(IsMinimized(windows[i].Window()), c.minimized[i]) << i;
        // Restored by every command but minimize all.
        if (std::string(c.command) != "minimize-all") {
            EXPECT_EQ(Desktop().GetWindowLongA(windows[4].Window(), GWL_STYLE) & WS_MAXIMIZE, 0);
        }
        if (c.active >= 0) {
            x11::Connection& x = x11::Connection::Get();
            EXPECT_TRUE(Eventually([&] {
                const auto active = x.Property32(x.Root(), x.Ewmh()->_NET_ACTIVE_WINDOW, 1);
                return active && !active->empty() &&
                       (*active)[0] == static_cast<std::uint32_t>(
                                           reinterpret_cast<std::uintptr_t>(windows[c.active].Window()));
            }));
        }
    }
}
