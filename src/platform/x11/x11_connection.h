// The one connection of the X11 platform services, its atoms, and the few
// reads every service needs: properties, window states, monitors. Only the
// X11 backend includes this header.
#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "platform/x11/x11_display.h"

namespace qv::x11 {

// ICCCM WM_STATE values.
constexpr std::uint32_t kWithdrawnState = 0;
constexpr std::uint32_t kNormalState = 1;
constexpr std::uint32_t kIconicState = 3;

// _NET_WM_DESKTOP of a window shown on every desktop.
constexpr std::uint32_t kAllDesktops = 0xFFFFFFFFu;

// EWMH source indication: we act for the user, as a pager or taskbar does,
// so the window manager applies the request instead of second-guessing it.
constexpr std::uint32_t kSourcePager = 2;

// A handle is the X window id of the client window.
inline HWND ToHandle(xcb_window_t w) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(w)); }
inline xcb_window_t ToWindow(HWND h) {
    return static_cast<xcb_window_t>(reinterpret_cast<std::uintptr_t>(h));
}

// A 32-bit client message about `window`, as the services and a later copy
// send them.
inline xcb_client_message_event_t ClientMessage(xcb_window_t window, xcb_atom_t type,
                                                std::array<std::uint32_t, 5> data) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    std::copy(data.begin(), data.end(), event.data.data32);
    return event;
}

// WM_NORMAL_HINTS as the window manager applies them (ICCCM 4.1.2.3): a
// client takes its base size plus whole steps, within its least and most
// sizes (each falling back on the other where one is not given).
struct SizeSteps {
    int base = 0;
    int step = 1;
    int least = 0;
    int most = 0;  // 0: none

    // Whether a client that was asked for `asked` pixels and has `got` did
    // all that its hints let it: the size asked for within its bounds, or
    // less than one step from it on a step (window managers round down, or
    // up past a least size that is not on a step).
    bool Explains(long long asked, long long got) const {
        long long want = asked;
        if (most > 0 && want > most) want = most;
        if (want < least) want = least;
        if (got == want) return true;
        const long long off = got > want ? got - want : want - got;
        return step > 1 && (got - base) % step == 0 && off < step;
    }
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The state of a client window as the window manager describes it.
struct ClientState {
    bool exists = false;
    std::uint32_t wmState = kWithdrawnState;  // WM_STATE; Withdrawn when absent
    bool hidden = false;                      // _NET_WM_STATE_HIDDEN
    bool maximizedVert = false;
    bool maximizedHorz = false;
    bool fullscreen = false;                  // _NET_WM_STATE_FULLSCREEN
    bool skipTaskbar = false;
    bool mapped = false;                      // map state Viewable
};

// Everything the desktop services ask about one client window, read in one
// batch with other windows' facts.
struct WindowFacts {
    ClientState state;                       // state.exists: the window is there
    std::optional<std::uint32_t> desktop;    // _NET_WM_DESKTOP
    std::vector<xcb_atom_t> types;           // _NET_WM_WINDOW_TYPE, in order
    bool fixedSize = false;                  // WM_NORMAL_HINTS: minimum == maximum
    SizeSteps widths, heights;               // WM_NORMAL_HINTS: the sizes the client takes
    bool owned = false;                      // WM_TRANSIENT_FOR names another window
    std::optional<Rect> client;              // the client window in root coordinates, border included
    std::array<std::uint32_t, 4> extents{};  // _NET_FRAME_EXTENTS (zeros when absent)
    // _GTK_FRAME_EXTENTS: the shadow a client that draws its own decorations
    // keeps inside its window, left, right, top, bottom (zeros when absent).
    std::array<std::uint32_t, 4> shadow{};

    // How far the window as the user sees it reaches past the client
    // window on each side (left, right, top, bottom): the window manager's
    // frame, less the client's own shadow (negative where only a shadow is).
    std::array<int, 4> Outside() const {
        std::array<int, 4> out{};
        for (size_t i = 0; i < 4; i++) out[i] = static_cast<int>(extents[i]) - static_cast<int>(shadow[i]);
        return out;
    }
};

class Connection {
public:
    // The process's connection, made on first use.
    static Connection& Get();

    bool Connected() const { return c_ != nullptr && !xcb_connection_has_error(c_); }
    // Connected, and an EWMH window manager is running (looked at again on
    // every call: a window manager can come and go).
    bool HasWindowManager(std::string* name = nullptr);

    xcb_connection_t* Conn() const { return c_; }
    xcb_ewmh_connection_t* Ewmh() { return &ewmh_; }
    xcb_window_t Root() const { return root_; }
    const std::string& DisplayName() const { return displayName_; }

    xcb_atom_t WM_STATE = XCB_ATOM_NONE;
    xcb_atom_t WM_CHANGE_STATE = XCB_ATOM_NONE;
    xcb_atom_t GTK_FRAME_EXTENTS = XCB_ATOM_NONE;
    xcb_atom_t Atom(const std::string& name);

    // The 32-bit items of a property (any type); nullopt when the window or
    // the property does not exist.
    std::optional<std::vector<std::uint32_t>> Property32(xcb_window_t w, xcb_atom_t property,
                                                         std::uint32_t maxItems = 4096);
    // One property of many windows, asked all at once (empty where absent).
    std::vector<std::vector<std::uint32_t>> Property32Of(const std::vector<xcb_window_t>& windows,
                                                         xcb_atom_t property, std::uint32_t maxItems);
    std::optional<std::string> PropertyText(xcb_window_t w, xcb_atom_t property);

    // The facts of many windows: every request sent first, then every reply
    // collected, so the whole list costs about one round trip. With `answer`,
    // the frame-extent question's answer is read in the same batch (nullopt
    // while unanswered).
    // `stateOnly` reads the state alone (the rest of the facts left empty).
    std::vector<WindowFacts> ReadFacts(const std::vector<xcb_window_t>& windows,
                                       std::optional<std::vector<std::uint32_t>>* answer = nullptr,
                                       bool stateOnly = false);
    // The primary monitor in root coordinates: RandR's primary monitor (or
    // its first), the whole screen without RandR.
    Rect PrimaryMonitor();
    Rect ScreenRect() const;
    // The work area in root coordinates, for arranging windows and placing
    // our own: the primary monitor less the struts of the panels on the
    // current desktop, and within the area the window manager publishes for
    // that desktop (_NET_WORKAREA), which also keeps out panels that set no
    // strut or that it does not list. Where it publishes none, the struts of
    // unlisted panels are looked for among the root's children and theirs.
    // Read afresh on every call: two round trips, four without _NET_WORKAREA.
    Rect WorkArea();

    // Whether the window manager lists `message` in _NET_SUPPORTED (read once
    // a command). Without a window manager that publishes the list, nothing.
    bool Supports(xcb_atom_t message);
    // The window manager's name (_NET_WM_NAME of its check window), read
    // once a command; "" without one.
    const std::string& WindowManagerName();
    // Whether the window manager answers the frame-extent question
    // (_NET_REQUEST_FRAME_EXTENTS in _NET_SUPPORTED). One that does not
    // (kwin, i3) is asked by a configure request for our unmapped question
    // window instead: every window manager carries out such a request for a
    // window it does not manage, in order with the rest, but it tells no
    // frame.
    // One that lists it but leaves it unanswered for a window it does not
    // manage (fluxbox) counts as one that does not, once seen.
    bool AnswersFrameQuestion() { return framesUnmanaged_ && Supports(ewmh_._NET_REQUEST_FRAME_EXTENTS); }

    // The managed clients, bottom of the stacking order first.
    std::vector<xcb_window_t> StackingOrder();
    std::vector<xcb_window_t> ClientList();
    std::optional<std::uint32_t> CurrentDesktop();

    // Sends an EWMH/ICCCM client message about `w` to the root window.
    void SendToRoot(xcb_window_t w, xcb_atom_t type, std::uint32_t d0, std::uint32_t d1 = 0,
                    std::uint32_t d2 = 0, std::uint32_t d3 = 0, std::uint32_t d4 = 0);

    // An unmapped window of our own, never managed and never a target.
    xcb_window_t MakeHiddenWindow(bool overrideRedirect);

    // Asks the window manager which frame extents (left, right, top, bottom)
    // it would give a normal window, and waits for the answer. The window
    // manager handles its requests in order, so once it has answered it has
    // also finished every request sent before this one. nullopt when it does
    // not answer within what is left of the command's bound; zeros from one
    // that answers only the configure request (AnswersFrameQuestion).
    std::optional<std::vector<std::uint32_t>> AskWindowManager();
    // Waits until the window manager has handled everything that reached the
    // server before now, when it answered the last question asked of it;
    // else only asks (a window manager that is slow once is waited for
    // again next time).
    void Settle();
    // The frame extents the window manager would give each of these unmapped
    // windows (any client's), all asked at once and waited for together
    // within the command's bound; nullopt for those it did not answer, and
    // for all at once, unasked, where the window manager does not take the
    // question.
    std::vector<std::optional<std::vector<std::uint32_t>>> AskFrames(const std::vector<xcb_window_t>& windows);
    // The same question sent without waiting; ReadFacts collects the answer,
    // and QuestionAnswered says it came.
    void SendQuestion();
    void QuestionAnswered();

    // One command's waiting has one bound in total, however many windows it
    // waits for. Every WaitFor draws on it; NewCommand fills it again.
    void NewCommand();
    int BoundLeftMs() const { return boundLeftMs_; }
    bool BoundSpent() const { return boundLeftMs_ <= 0; }
    static constexpr int kCommandBoundMs = 1000;

    // Handles the events that reach our own windows: nobody else may read
    // the single-instance selection (the asker is told so at once), the rest
    // are dropped, so the queue never grows.
    void DrainEvents();

    // Polls `done` (each poll a round trip) until it holds or the command's
    // bound is spent; returns whether it held.
    template <class Done>
    bool WaitFor(Done done);

private:
    Connection();
    ~Connection();
    bool WaitStep(long long startMs, int boundMs);
    Rect ReadPrimaryMonitor();
    std::vector<xcb_window_t> UnlistedWindows(const std::vector<xcb_window_t>& listed);

    xcb_connection_t* c_ = nullptr;
    xcb_ewmh_connection_t ewmh_{};
    bool ewmhReady_ = false;
    xcb_screen_t* screen_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    std::string displayName_;
    bool randr_ = false;
    xcb_window_t question_ = XCB_WINDOW_NONE;
    bool questionOpen_ = false;  // asked, not answered yet
    // The configure form of the question: the width asked for the question
    // window; and whether the frame-extent form went before it.
    std::uint16_t echoWidth_ = 0;
    bool frameAsked_ = false;
    // The window manager answers the frame question for windows it does not
    // manage (kept while the same window manager runs).
    bool framesUnmanaged_ = true;
    std::string lastWindowManager_;
    bool answers_ = true;        // the last question was answered
    int boundLeftMs_ = kCommandBoundMs;
    std::optional<Rect> primary_;  // kept for one command
    std::optional<std::vector<std::uint32_t>> supported_;  // the same
    std::optional<std::string> windowManager_;             // the same
};

long long NowMs();

template <class Done>
bool Connection::WaitFor(Done done) {
    const long long start = NowMs();
    const int bound = boundLeftMs_;
    bool held = false;
    for (;;) {
        if (!Connected()) break;
        if (done()) {
            held = true;
            break;
        }
        if (!WaitStep(start, bound)) break;
    }
    boundLeftMs_ = held ? std::max(1, bound - static_cast<int>(NowMs() - start)) : 0;
    if (bound <= 0) boundLeftMs_ = 0;
    return held;
}

}  // namespace qv::x11
