// The session around the services: the display check, one copy per display,
// a clear word instead of a crash when there is no display, no EWMH window
// manager, or a Wayland session, and the channel a later copy's command
// travels by.
#include <poll.h>
#include <signal.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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
    EXPECT_NE(r.out.find("problem no X display (DISPLAY is not set)\n"), std::string::npos) << r.out;
    for (const char* line : {"GetWindow (nil)", "IsWindowVisible 0", "GetWindowLongA 0 0", "GetWindowRect 0",
                             "MoveWindow 0", "SendMessageA 0", "SystemParametersInfoA 0", "GetSystemMetrics 0 0 0",
                             "GetCursorPos 0", "SetForegroundWindow 0", "ShowWindow 0", "CreateMutexA null 6"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;

    const RunResult refused = RunProgram({Self(), "--all-services"}, {"DISPLAY=:4999"});
    EXPECT_NE(refused.out.find("problem cannot connect to the X display :4999\n"), std::string::npos) << refused.out;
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
    EXPECT_NE(r.err.find("this is a Wayland session: Quorvel can arrange only the windows of X programs"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("\"xwayland client\""), std::string::npos) << r.out;
    const RunResult typed = RunProgram({QUORVEL_X11_PROBE}, {"XDG_SESSION_TYPE=wayland"});
    EXPECT_NE(typed.err.find("Wayland"), std::string::npos) << typed.err;
}

// --- the channel a verb travels by ------------------------------------------

namespace {

// The running copy's side in this process: the loop is the cases' own, over
// every descriptor the services ask it to watch.
class CopyLoop {
public:
    struct Heard {
        DWORD command;
        KernelServices::CopyAnswer answer;
        KernelServices::CopyWaiting waiting;
    };

    explicit CopyLoop(const std::string& name) : name_(name) {
        static std::vector<pollfd>* fds = new std::vector<pollfd>;
        static std::vector<std::function<bool()>>* calls = new std::vector<std::function<bool()>>;
        static const bool watching = [] {
            x11::SetDescriptorWatch([](int fd, std::function<bool()> call) {
                fds->push_back({fd, POLLIN, 0});
                calls->push_back(std::move(call));
            });
            return true;
        }();
        (void)watching;
        fds_ = fds;
        calls_ = calls;
        CreateMutexA(nullptr, FALSE, name_.c_str());
        owner_ = GetLastError() == ERROR_SUCCESS;
        Kernel().ListenForRequests(name_.c_str(), [this](DWORD command, KernelServices::CopyAnswer answer,
                                                        KernelServices::CopyWaiting waiting) {
            heard.push_back({command, std::move(answer), std::move(waiting)});
        });
        Kernel().ListenForLaterCopies(name_.c_str(), [this] { laterCopies++; });
    }
    ~CopyLoop() {
        Kernel().ListenForRequests(name_.c_str(), nullptr);
        Kernel().ListenForLaterCopies(name_.c_str(), nullptr);
    }

    bool Owner() const { return owner_; }

    // Turns the loop until `count` commands (and `calls` calls of later
    // copies) have been heard, for at most 10 s.
    bool HearUntil(size_t count, int calls = 0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto done = [&] { return heard.size() >= count && laterCopies >= calls; };
        while (!done() && std::chrono::steady_clock::now() < end) {
            if (::poll(fds_->data(), fds_->size(), 50) <= 0) continue;
            for (size_t i = 0; i < fds_->size(); i++)
                if ((*fds_)[i].revents && !(*calls_)[i]()) (*fds_)[i].fd = -1;
        }
        return done();
    }

    // Waits (without turning the loop) until something has come to be read.
    bool SomethingCame() {
        for (pollfd& p : *fds_) p.revents = 0;
        return ::poll(fds_->data(), fds_->size(), 10000) > 0;
    }

    std::vector<Heard> heard;
    int laterCopies = 0;

private:
    std::string name_;
    bool owner_ = false;
    std::vector<pollfd>* fds_;
    std::vector<std::function<bool()>>* calls_;
};

TestProcess Caller(const std::string& name, DWORD command, int ms) {
    return TestProcess({Self(), "--ask", name, std::to_string(command), std::to_string(ms)});
}

}  // namespace

// A command, or a later copy's call, that comes while the copy waits for
// the server to confirm its answer to the one before is read in with that
// confirmation: it must still be heard, and at once, not when some later
// message wakes the loop.
TEST(Channel, WhatComesWhileAnAnswerGoesOutIsHeard) {
    CopyLoop copy("Quorvel-test-answering");
    ASSERT_TRUE(copy.Owner());
    TestProcess first = Caller("Quorvel-test-answering", 1, 20000);
    ASSERT_TRUE(copy.HearUntil(1));
    TestProcess second = Caller("Quorvel-test-answering", 4, 5000);
    ASSERT_TRUE(copy.SomethingCame());
    // Sent once the server has passed it on: it reaches the copy before the
    // reply the answer below waits for.
    EXPECT_EQ(RunProgram({Self(), "--call", "Quorvel-test-answering"}).out, "TRUE\n");
    copy.heard[0].answer(0, "");
    EXPECT_EQ(first.Line(), "answered 0");
    EXPECT_TRUE(copy.HearUntil(1, 1)) << "the later copy's call was lost";
    ASSERT_TRUE(copy.HearUntil(2)) << "the second command was lost; its caller: " << second.Line();
    EXPECT_EQ(copy.heard[1].command, 4u);
    copy.heard[1].answer(3, "");
    EXPECT_EQ(second.Line(), "answered 3");
}

// A command is to run only while its caller waits for it: not once the
// caller's time is over, nor once the caller has gone.
TEST(Channel, ACommandIsWaitedForOnlyWhileItsCallerWaits) {
    CopyLoop copy("Quorvel-test-waiting");
    ASSERT_TRUE(copy.Owner());
    TestProcess patient = Caller("Quorvel-test-waiting", 1, 60000);
    ASSERT_TRUE(copy.HearUntil(1));
    EXPECT_TRUE(copy.heard[0].waiting());
    patient.Kill();
    EXPECT_TRUE(Eventually([&] { return !copy.heard[0].waiting(); }));

    TestProcess hasty = Caller("Quorvel-test-waiting", 2, 500);
    ASSERT_TRUE(copy.HearUntil(2));
    EXPECT_EQ(hasty.Line(), "noanswer");
    EXPECT_TRUE(Eventually([&] { return !copy.heard[1].waiting(); }));
    // An answer to a caller that has gone harms nothing.
    copy.heard[1].answer(0, "");
}

// A copy that ends before it answers is reported as ended, at once, not as
// one that did not answer in time.
TEST(Channel, ACopyThatEndsBeforeAnsweringIsReportedAsEnded) {
    TestProcess listening({Self(), "--hold-instance", "Quorvel-test-ending", "--listen"});
    ASSERT_EQ(listening.Line(), "owner");
    ASSERT_EQ(listening.Line(), "listening yes");
    TestProcess caller = Caller("Quorvel-test-ending", 1, 60000);
    ASSERT_EQ(listening.Line(), "request 1");
    listening.Kill();
    EXPECT_EQ(caller.Line(), "ended");
}
