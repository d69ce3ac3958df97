// The one connection of the X11 platform services, its atoms, and the few
// reads every service needs: properties, window states, monitors. Only the
// X11 backend includes this header.
#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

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

// EWMH source indication: we act for the user, as a pager or taskbar does,
// so the window manager applies the request instead of second-guessing it.
constexpr std::uint32_t kSourcePager = 2;

// A handle is the X window id of the client window.
inline HWND ToHandle(xcb_window_t w) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(w)); }
inline xcb_window_t ToWindow(HWND h) {
    return static_cast<xcb_window_t>(reinterpret_cast<std::uintptr_t>(h));
}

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
    bool skipTaskbar = false;
    bool mapped = false;                      // map state Viewable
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
    xcb_atom_t Atom(const std::string& name);

    // The 32-bit items of a property (any type); nullopt when the window or
    // the property does not exist.
    std::optional<std::vector<std::uint32_t>> Property32(xcb_window_t w, xcb_atom_t property,
                                                         std::uint32_t maxItems = 4096);
    std::optional<std::string> PropertyText(xcb_window_t w, xcb_atom_t property);

    ClientState StateOf(xcb_window_t w);
    // The client's own geometry in root coordinates (inside its border).
    std::optional<Rect> ClientGeometry(xcb_window_t w);
    // _NET_FRAME_EXTENTS: left, right, top, bottom (zeros when absent).
    std::vector<std::uint32_t> FrameExtents(xcb_window_t w);
    // The primary monitor in root coordinates: RandR's primary monitor (or
    // its first), the whole screen without RandR.
    Rect PrimaryMonitor();
    Rect ScreenRect() const;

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
    // not answer (then it is not asked again).
    std::optional<std::vector<std::uint32_t>> AskWindowManager();

    // Handles the events that reach our own windows: nobody else may read
    // the single-instance selection (the asker is told so at once), the rest
    // are dropped, so the queue never grows.
    void DrainEvents();

    // Polls `done` (each poll a round trip) until it holds or `boundMs` has
    // passed; returns whether it held.
    template <class Done>
    bool WaitFor(Done done, int boundMs);

private:
    Connection();
    ~Connection();
    bool WaitStep(long long startMs, int boundMs);

    xcb_connection_t* c_ = nullptr;
    xcb_ewmh_connection_t ewmh_{};
    bool ewmhReady_ = false;
    xcb_screen_t* screen_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    std::string displayName_;
    bool randr_ = false;
    xcb_window_t question_ = XCB_WINDOW_NONE;
    bool unanswered_ = false;
};

long long NowMs();

template <class Done>
bool Connection::WaitFor(Done done, int boundMs) {
    const long long start = NowMs();
    for (;;) {
        if (!Connected()) return false;
        if (done()) return true;
        if (!WaitStep(start, boundMs)) return false;
    }
}

}  // namespace qv::x11
