// The session around the services: the display check, one copy per display,
// and a clear word instead of a crash when there is no display, no EWMH
// window manager, or a Wayland session.
#include <signal.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <filesystem>

#include "platform/kernel.h"
#include "platform/x11/x11_display.h"
#include "bare_display.h"
#include "x11_fixture.h"

using namespace x11test;
using namespace qv;

namespace {

std::string Self() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// Starts `count` copies that each try to take the name at once.
std::vector<TestProcess> Holders(const std::string& name, int count) {
    std::vector<TestProcess> holders;
    for (int i = 0; i < count; i++) holders.emplace_back(std::vector<std::string>{Self(), "--hold-instance", name});
    return holders;
}

}  // namespace

TEST(Session, ReadyWithOpenbox) {
    const x11::DisplayStatus s = x11::CheckDisplay();
    EXPECT_EQ(s.state, x11::DisplayState::Ready) << s.problem;
    EXPECT_EQ(s.windowManager, "Openbox");
    EXPECT_TRUE(s.problem.empty());
    EXPECT_FALSE(s.wayland);
    EXPECT_TRUE(s.waylandNote.empty());
}

TEST(Session, OneCopyHoldsTheNameUntilItIsKilled) {
    TestProcess first({Self(), "--hold-instance", "Quorvel-test-a"});
    EXPECT_EQ(first.Line(), "owner");
    {
        TestProcess second({Self(), "--hold-instance", "Quorvel-test-a"});
        EXPECT_EQ(second.Line(), "exists");
    }
    // Another name is another mutex; "Local\" is the same namespace.
    TestProcess other({Self(), "--hold-instance", "Quorvel-test-b"});
    EXPECT_EQ(other.Line(), "owner");
    TestProcess local({Self(), "--hold-instance", "Local\\Quorvel-test-a"});
    EXPECT_EQ(local.Line(), "exists");
    // kill -9: no clean-up of ours runs, the server frees the name.
    first.Kill();
    TestProcess after({Self(), "--hold-instance", "Quorvel-test-a"});
    EXPECT_EQ(after.Line(), "owner");
}

TEST(Session, AskingForTheInstanceSelectionGetsARefusal) {
    TestProcess holder({Self(), "--hold-instance", "Quorvel-test-asked"});
    ASSERT_EQ(holder.Line(), "owner");
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto atom = [&](const std::string& name) {
        auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, name.size(), name.c_str()), nullptr);
        const xcb_atom_t a = r->atom;
        std::free(r);
        return a;
    };
    const xcb_window_t asker = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, asker, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t selection = atom("_QUORVEL_MUTEX_Quorvel-test-asked");
    xcb_convert_selection(c, asker, selection, XCB_ATOM_STRING, atom("QUORVEL_TEST_ANSWER"), XCB_CURRENT_TIME);
    xcb_flush(c);
    bool refused = false;
    Eventually([&] {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7F) == XCB_SELECTION_NOTIFY) {
                const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(e);
                refused = n->requestor == asker && n->selection == selection && n->property == XCB_ATOM_NONE;
            }
            std::free(e);
        }
        return refused;
    });
    xcb_disconnect(c);
    EXPECT_TRUE(refused);
}

// A later copy calls the running one before it ends; only a copy that
// listens is reached, and each call is heard.
TEST(Session, ALaterCopyReachesTheCopyThatListens) {
    TestProcess listening({Self(), "--hold-instance", "Quorvel-test-heard", "--listen"});
    ASSERT_EQ(listening.Line(), "owner");
    ASSERT_EQ(listening.Line(), "listening yes");
    TestProcess deaf({Self(), "--hold-instance", "Quorvel-test-deaf"});
    ASSERT_EQ(deaf.Line(), "owner");

    struct Case {
        const char* name;
        const char* answer;
    };
    for (const Case& c : {Case{"Quorvel-test-heard", "TRUE\n"}, Case{"Local\\Quorvel-test-heard", "TRUE\n"},
                          Case{"Quorvel-test-deaf", "FALSE\n"}, Case{"Quorvel-test-nobody", "FALSE\n"}}) {
        const RunResult r = RunProgram({Self(), "--call", c.name});
        EXPECT_EQ(r.out, c.answer) << c.name << "\n" << r.err;
    }
    EXPECT_EQ(listening.Line(), "called");
    EXPECT_EQ(listening.Line(), "called");

    // Once the listening copy has gone, its window is gone with it: a stale
    // name on a new owner does not count as listening.
    listening.Kill();
    TestProcess next({Self(), "--hold-instance", "Quorvel-test-heard"});
    ASSERT_EQ(next.Line(), "owner");
    EXPECT_EQ(RunProgram({Self(), "--call", "Quorvel-test-heard"}).out, "FALSE\n");
}

TEST(Session, OfCopiesStartedTogetherExactlyOneGetsTheName) {
    for (int round = 0; round < 3; round++) {
        std::vector<TestProcess> holders = Holders("Quorvel-race-" + std::to_string(round), 6);
        int owners = 0;
        for (auto& h : holders) {
            const std::string line = h.Line();
            EXPECT_TRUE(line == "owner" || line == "exists") << line;
            owners += line == "owner";
        }
        EXPECT_EQ(owners, 1);
    }
}

TEST(Session, TheProcessOwnWindowsAreNeverWalked) {
    DesktopServices& d = Desktop();
    TestWindow t({"--title", "only target"});
    // Both make windows of ours: the mutex's owner and the frame-extent probe.
    CreateMutexA(nullptr, FALSE, "Quorvel-test-own");
    EXPECT_GT(d.GetSystemMetrics(SM_CYCAPTION), 0);
    for (HWND w : Walk()) {
        const std::string title = x11::WindowTitle(w);
        EXPECT_TRUE(w == t.Window() || title == "panel") << title;
    }
}

TEST(Session, WithoutADisplayEveryServiceFailsQuietly) {
    const RunResult r = RunProgram({Self(), "--all-services"}, {"DISPLAY"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("state 1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("problem X ディスプレイがありません (DISPLAY が設定されていません)。"), std::string::npos);
    for (const char* line : {"GetWindow (nil)", "IsWindowVisible 0", "GetWindowLongA 0 0", "GetWindowRect 0",
                             "MoveWindow 0", "SendMessageA 0", "SystemParametersInfoA 0", "GetSystemMetrics 0 0 0",
                             "GetCursorPos 0", "SetForegroundWindow 0", "ShowWindow 0", "CreateMutexA null 6"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;

    const RunResult refused = RunProgram({Self(), "--all-services"}, {"DISPLAY=:4999"});
    EXPECT_NE(refused.out.find("problem X ディスプレイ :4999 に接続できません。"), std::string::npos) << refused.out;
}

TEST(Session, WithoutAnEwmhWindowManagerTheProblemIsNamed) {
    BareDisplay bare;
    const RunResult r = RunProgram({Self(), "--all-services"}, {"DISPLAY=" + bare.Name()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("state 2\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("EWMH"), std::string::npos) << r.out;
    // Nothing to walk; the screen is still measured.
    EXPECT_NE(r.out.find("GetWindow (nil)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("SystemParametersInfoA 1 0,0 800,600"), std::string::npos) << r.out;
    // A walk that found no window manager to list the windows reached none:
    // not a desktop without windows.
    EXPECT_NE(r.out.find("reached 0 no window manager"), std::string::npos) << r.out;

    const RunResult probe = RunProgram({QUORVEL_X11_PROBE}, {"DISPLAY=" + bare.Name()});
    EXPECT_EQ(probe.exitCode, 1);
    EXPECT_NE(probe.err.find("EWMH"), std::string::npos) << probe.err;
}

TEST(Session, AWaylandSessionIsNamedAndTheXWindowsStillServed) {
    TestWindow t({"--title", "xwayland client"});
    const RunResult r = RunProgram({QUORVEL_X11_PROBE}, {"WAYLAND_DISPLAY=wayland-0"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("Wayland のセッションです"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("\"xwayland client\""), std::string::npos) << r.out;
    const RunResult typed = RunProgram({QUORVEL_X11_PROBE}, {"XDG_SESSION_TYPE=wayland"});
    EXPECT_NE(typed.err.find("Wayland"), std::string::npos) << typed.err;
}
