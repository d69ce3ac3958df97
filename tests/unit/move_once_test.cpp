// Each window moved once per command: the held moves, what carries them out,
// and the program's tile reaching the windows with one move each.
#include "platform/move_once.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/sim/sim_desktop.h"

using namespace qv;

namespace {

class MoveOnceTest : public ::testing::Test {
protected:
    MoveOnceTest() : once(desk, [this] { ++reminders; }) {
        a = desk.AddWindow("a", RECT{100, 100, 500, 400});
        b = desk.AddWindow("b", RECT{200, 150, 600, 450});
        desk.ClearLog();
    }

    std::vector<std::string> Moves() const { return desk.Log("MoveWindow"); }

    SimDesktop desk;
    MoveOnceDesktop once;
    int reminders = 0;
    HWND a = nullptr, b = nullptr;
};

// The pattern of an arrangement that resizes first: every window's size at
// its own corner, then every window's place at the size it now reads.
TEST_F(MoveOnceTest, ResizedThenPlacedEachWindowMovesOnceToItsLastPlace) {
    once.MoveWindow(a, 100, 100, 300, 200, TRUE);
    once.MoveWindow(b, 200, 150, 300, 200, TRUE);
    EXPECT_TRUE(Moves().empty()) << "moved before the command ended";

    RECT r{};
    ASSERT_TRUE(once.GetWindowRect(a, &r));
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{100, 100, 400, 300}));
    once.MoveWindow(a, 0, 0, r.right - r.left, r.bottom - r.top, TRUE);
    ASSERT_TRUE(once.GetWindowRect(b, &r));
    once.MoveWindow(b, 300, 0, r.right - r.left, r.bottom - r.top, TRUE);
    EXPECT_TRUE(Moves().empty());

    once.EndCommand();
    EXPECT_EQ(Moves(), (std::vector<std::string>{"MoveWindow(a,0,0,300,200)", "MoveWindow(b,300,0,300,200)"}));
    const RECT ra = desk.RectOf(a), rb = desk.RectOf(b);
    EXPECT_EQ((std::vector<LONG>{ra.left, ra.top, ra.right, ra.bottom}), (std::vector<LONG>{0, 0, 300, 200}));
    EXPECT_EQ((std::vector<LONG>{rb.left, rb.top, rb.right, rb.bottom}), (std::vector<LONG>{300, 0, 600, 200}));

    // The next command starts with nothing held.
    once.EndCommand();
    EXPECT_EQ(Moves().size(), 2u);
}

// Whatever acts on a window sees every earlier move carried out, in the
// order the moves were made: a restore, a close, a minimize, the focus.
TEST_F(MoveOnceTest, AnythingThatActsOnAWindowCarriesOutTheHeldMovesFirst) {
    struct Case {
        const char* what;
        std::function<void(MoveOnceDesktop&, HWND)> act;
        const char* logged;  // how the act starts in the desktop's log
    };
    const Case cases[] = {
        {"system command", [](MoveOnceDesktop& d, HWND w) { d.SendMessageA(w, WM_SYSCOMMAND, SC_MINIMIZE, 0); },
         "SendMessageA(a"},
        {"show", [](MoveOnceDesktop& d, HWND w) { d.ShowWindow(w, SW_HIDE); }, "ShowWindow(a"},
        {"foreground", [](MoveOnceDesktop& d, HWND w) { d.SetForegroundWindow(w); }, "SetForegroundWindow(a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        desk.ClearLog();
        once.MoveWindow(b, 10, 20, 300, 200, TRUE);
        once.MoveWindow(a, 30, 40, 300, 200, TRUE);
        c.act(once, a);
        std::vector<std::string> acts;
        for (const std::string& line : desk.Log())
            if (line.rfind("MoveWindow", 0) == 0 || line.rfind(c.logged, 0) == 0) acts.push_back(line.substr(0, 12));
        EXPECT_EQ(acts, (std::vector<std::string>{"MoveWindow(b", "MoveWindow(a", std::string(c.logged).substr(0, 12)}));
        once.EndCommand();
        EXPECT_EQ(Moves().size(), 2u) << "a move carried out twice";
        desk.ChangeState(a, SC_RESTORE);
        desk.SetVisible(a, true);
    }
}

// Reads a pending move cannot change go straight through, and leave it held.
TEST_F(MoveOnceTest, ReadsOfTheStackStylesAndOtherWindowsLeaveTheMovesHeld) {
    once.MoveWindow(a, 0, 0, 300, 200, TRUE);
    RECT r{};
    EXPECT_TRUE(once.GetWindowRect(b, &r));
    EXPECT_EQ(r.left, 200);
    EXPECT_NE(once.GetWindow(a, GW_HWNDFIRST), nullptr);
    EXPECT_TRUE(once.IsWindowVisible(a));
    EXPECT_NE(once.GetWindowLongA(a, GWL_STYLE) & WS_VISIBLE, 0);
    RECT work{};
    once.SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_TRUE(Moves().empty());
    // The real rectangle is still the old one until the command ends.
    EXPECT_EQ(desk.RectOf(a).left, 100);
    once.EndCommand();
    EXPECT_EQ(desk.RectOf(a).left, 0);
}

// The loop is reminded once a command, when its first move is held: a
// command run inside a loop that never says it went back to waiting still
// gets its moves carried out.
TEST_F(MoveOnceTest, TheFirstHeldMoveOfACommandAsksForItsEnd) {
    EXPECT_EQ(reminders, 0);
    once.MoveWindow(a, 0, 0, 300, 200, TRUE);
    once.MoveWindow(b, 0, 0, 300, 200, TRUE);
    once.MoveWindow(a, 5, 5, 300, 200, TRUE);
    EXPECT_EQ(reminders, 1);
    once.EndCommand();
    once.MoveWindow(a, 9, 9, 300, 200, TRUE);
    EXPECT_EQ(reminders, 2);
    // Carried out early by a system command: the reminder it asked for
    // comes anyway and finds nothing, so a later move asks again.
    once.SendMessageA(b, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    once.MoveWindow(a, 1, 1, 300, 200, TRUE);
    EXPECT_EQ(reminders, 3);
}

}  // namespace
