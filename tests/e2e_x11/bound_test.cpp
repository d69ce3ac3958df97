// A window manager that carries out nothing (openbox stopped while the
// command runs): the command waits for all its windows together, for one
// bound in all, and the program is back at its tray at once after that,
// where waiting a bound for each window would hold it for many.
#include <cstdlib>
#include <cstring>

#include "e2e_x11/x11_fixture.h"

namespace x11e2e {
namespace {

// Whether the window manager has handled everything sent to it so far: it
// answers a frame-extent question for a window of ours in order. Stopped
// amid its work it may hold the server grabbed, and then nobody gets through.
bool WindowManagerIdle() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto atom = [&](const char* name) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(r);
        return a;
    };
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, -100, -100, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
    xcb_client_message_event_t ask{};
    ask.response_type = XCB_CLIENT_MESSAGE;
    ask.format = 32;
    ask.window = w;
    ask.type = atom("_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ask));
    xcb_flush(c);
    const bool answered = WaitUntil([&] {
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
        const bool there = r && r->format == 32 && xcb_get_property_value_length(r) == 16;
        std::free(r);
        return there;
    });
    xcb_disconnect(c);
    return answered;
}

TEST_F(QuorvelTest, AWindowManagerThatCarriesOutNothingHoldsACommandForOneBound) {
    const char* wmPid = std::getenv("QUORVEL_WM_PID");
    ASSERT_TRUE(wmPid && std::atoi(wmPid) > 0) << "scripts/with-openbox.sh names the window manager";
    const pid_t wm = std::atoi(wmPid);
    // Twelve windows: a bound each would hold the program past the wait below.
    const std::vector<Window> windows = OpenWindows(std::vector<State>(12, kN));
    ASSERT_EQ(windows.size(), 12u);
    struct Continue {
        pid_t pid;
        ~Continue() { ::kill(pid, SIGCONT); }
    } resume{wm};
    // The menu is the program's own pop-up and the icon the tray host's:
    // neither needs the window manager.
    const Window menu = Q().OpenMenu(Button::Right);
    ASSERT_NE(menu, 0u);
    ASSERT_TRUE(WindowManagerIdle());
    ASSERT_EQ(::kill(wm, SIGSTOP), 0);
    ASSERT_TRUE(Q().PressAccessKey(menu, "m"));
    // The program answers the icon again while the window manager is still stopped.
    EXPECT_TRUE(Q().Sync());
    ::kill(wm, SIGCONT);
    // The requests were sent, not dropped: the window manager carries them out.
    EXPECT_TRUE(WaitUntil([&] {
        for (Window w : windows)
            if (!Iconic(w)) return false;
        return true;
    }));
}

}  // namespace
}  // namespace x11e2e
