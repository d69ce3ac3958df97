// Window managers that support less or answer late: the services fall back
// to the plain ICCCM requests where _NET_SUPPORTED lacks a message, and a
// question answered late once is asked and waited for again.
#include <signal.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/x11/x11_connection.h"
#include "x11_fixture.h"

using namespace x11test;
using namespace qv;

namespace {

xcb_atom_t AtomOf(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return a;
}

// For as long as it lives, the root's _NET_SUPPORTED lacks the messages
// named (openbox keeps carrying them out), and every client message sent to
// the root is heard.
class LessSupported {
public:
    explicit LessSupported(std::initializer_list<const char*> lacking) {
        c_ = xcb_connect(nullptr, nullptr);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        supported_ = AtomOf(c_, "_NET_SUPPORTED");
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, root_, supported_, XCB_ATOM_ATOM, 0, 4096), nullptr);
        const auto* v = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
        original_.assign(v, v + xcb_get_property_value_length(r) / 4);
        std::free(r);
        std::vector<xcb_atom_t> less = original_;
        for (const char* name : lacking) less.erase(std::remove(less.begin(), less.end(), AtomOf(c_, name)), less.end());
        Set(less);
        const std::uint32_t mask[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, mask);
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        Desktop().EndCommand();
    }
    ~LessSupported() {
        Set(original_);
        xcb_disconnect(c_);
        Desktop().EndCommand();
    }
    // How many client messages of this type reached the root so far.
    int Heard(const char* type) {
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            if ((e->response_type & 0x7F) == XCB_CLIENT_MESSAGE)
                heard_.push_back(reinterpret_cast<xcb_client_message_event_t*>(e)->type);
            std::free(e);
        }
        return static_cast<int>(std::count(heard_.begin(), heard_.end(), AtomOf(c_, type)));
    }

private:
    void Set(const std::vector<xcb_atom_t>& atoms) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, supported_, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(atoms.size()), atoms.data());
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }
    xcb_connection_t* c_;
    xcb_window_t root_;
    xcb_atom_t supported_;
    std::vector<xcb_atom_t> original_;
    std::vector<xcb_atom_t> heard_;
};

bool IsMinimized(HWND w) { return (Desktop().GetWindowLongA(w, GWL_STYLE) & WS_MINIMIZE) != 0; }

}  // namespace

TEST(WindowManager, WithoutTheEwmhMessagesAConfigureRequestMovesAndMappingRestores) {
    DesktopServices& d = Desktop();
    TestWindow t({"--title", "plain", "--geometry", "300x200+50+60"});
    LessSupported less({"_NET_MOVERESIZE_WINDOW", "_NET_ACTIVE_WINDOW"});
    ASSERT_TRUE(d.MoveWindow(t.Window(), 210, 160, 500, 400, TRUE));
    EXPECT_TRUE(SameRect(RectOf(t.Window()), RECT{210, 160, 710, 560})) << Show(RectOf(t.Window()));
    d.SendMessageA(t.Window(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(IsMinimized(t.Window()));
    d.SendMessageA(t.Window(), WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsMinimized(t.Window()));
    EXPECT_TRUE(SameRect(RectOf(t.Window()), RECT{210, 160, 710, 560})) << Show(RectOf(t.Window()));
    EXPECT_EQ(less.Heard("_NET_MOVERESIZE_WINDOW"), 0);
    EXPECT_EQ(less.Heard("_NET_ACTIVE_WINDOW"), 0);
    EXPECT_EQ(less.Heard("WM_CHANGE_STATE"), 1);
}

// One answer slower than the bound (the window manager stopped for a while)
// does not end confirmation for the rest of the run: the next question is
// asked and answered.
TEST(WindowManager, AQuestionAnsweredLateIsAskedAgainLater) {
    const char* wmPid = std::getenv("QUORVEL_WM_PID");
    ASSERT_TRUE(wmPid && std::atoi(wmPid) > 0) << "scripts/with-openbox.sh names the window manager";
    const pid_t wm = std::atoi(wmPid);
    x11::Connection& x = x11::Connection::Get();
    ASSERT_TRUE(x.AskWindowManager());
    {
        struct Continue {
            pid_t pid;
            ~Continue() { ::kill(pid, SIGCONT); }
        } resume{wm};
        ASSERT_EQ(::kill(wm, SIGSTOP), 0);
        EXPECT_FALSE(x.AskWindowManager());
    }
    Desktop().EndCommand();
    const auto answer = x.AskWindowManager();
    ASSERT_TRUE(answer);
    EXPECT_GT((*answer)[2], 0u) << "a normal window's title bar";
}

// A window manager may list the frame question and still leave it
// unanswered for a window it does not manage (fluxbox): the question is
// answered all the same, the command keeps its bound, and the windows moved
// after it are confirmed where they were sent. Run on such a window manager
// by scripts/with-desktop.sh fluxbox; openbox answers either way.
TEST(WindowManager, AFrameQuestionLeftUnansweredCostsNoBound) {
    DesktopServices& d = Desktop();
    x11::Connection& x = x11::Connection::Get();
    TestWindow a({"--title", "first", "--geometry", "300x200+50+60"});
    TestWindow b({"--title", "second", "--geometry", "300x200+90+100"});
    d.EndCommand();
    ASSERT_TRUE(x.AskWindowManager()) << "the question went unanswered";
    EXPECT_GT(x.BoundLeftMs(), 0);
    // A resize in place, then the move: the move reads the window again,
    // which waits for the resize to be confirmed.
    const struct {
        HWND window;
        RECT target;
    } moves[] = {{a.Window(), RECT{210, 160, 710, 560}}, {b.Window(), RECT{260, 200, 760, 600}}};
    for (const auto& m : moves) {
        const RECT now = RectOf(m.window);
        ASSERT_TRUE(d.MoveWindow(m.window, now.left, now.top, 500, 400, TRUE));
    }
    for (const auto& m : moves) ASSERT_TRUE(d.MoveWindow(m.window, m.target.left, m.target.top, 500, 400, TRUE));
    for (const auto& m : moves) EXPECT_TRUE(SameRect(RectOf(m.window), m.target)) << Show(RectOf(m.window));
    EXPECT_GT(x.BoundLeftMs(), 0) << "the command waited its whole bound";
    d.EndCommand();
}
