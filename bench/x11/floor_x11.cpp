// The floor: the program's requests made the fastest way X allows. Every
// window's facts read in one batch (every request sent, then every reply
// collected), the layout worked out, the requests sent without waiting, each
// window moved once, straight to its final rectangle, then one confirmation:
// one question to the window manager, which handles requests in order, and
// then the states the requests must bring.
//
// Beside it, the former pattern (Sequential*): the program's requests as the
// services made them before, each move and system command waiting for the
// window manager's answer before the next.
#include "floor_x11.h"

#include <poll.h>
#include <xcb/randr.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "x11_reads.h"

namespace floorx11 {

namespace {

// Set by Open() and used by the rest of the namespace without a check, so Open() must have
// returned true before any other function runs. One connection carries reads and requests alike,
// which lets a later question stand for the requests sent before it.
xcb_connection_t* c = nullptr;
// Points into the setup data that the connection owns, so it stays valid only as long as c does
// and must not be freed.
const xcb_screen_t* screen = nullptr;
xcb_window_t root = 0;

// Interned once in Open(), so a timed run spends no round trip on looking up names. toolTypes
// holds the window types that keep a window out of tile, cascade, minimize and restore.
struct Atoms {
    xcb_atom_t stacking, clientList, desktop, currentDesktop, wmState, netState, hidden, maxVert, maxHorz, skipTaskbar,
        frameExtents, strutPartial, strut, type, changeState, moveResize, active, normal, dialog, requestExtents;
    std::vector<xcb_atom_t> toolTypes;
} a;

// The 0 asks the server to create the name if nobody has used it yet, so a missing window manager
// feature still gives a real atom. XCB_ATOM_NONE comes back only when the reply itself fails.
xcb_atom_t Intern(const char* name) {
    auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return atom;
}

// Same bounds and steps as the services.
constexpr int kApplyBoundMs = 1000;
// MoveAndWait's fallback takes a window as settled once this many polls in a row read the same
// rectangle as the poll before.
constexpr int kSettledPolls = 3;
// The plain sleep in WaitFor, but only an upper limit in WaitWoken, where arriving data ends the
// pause sooner.
constexpr auto kPollInterval = std::chrono::milliseconds(2);
// The source field of the EWMH messages: the request comes from a pager-like tool acting for the
// user, not from the application that owns the window.
constexpr std::uint32_t kPager = 2;
// Values of the first word of WM_STATE. A window without that property reads as 0, which the
// filters treat as not managed.
constexpr std::uint32_t kIconic = 3, kNormal = 1;

template <class F>
bool WaitFor(F done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kApplyBoundMs);
    // The condition is tested before the clock, so it runs at least once, and once more after the
    // last sleep. A change that arrives during that sleep still counts as success. One slow test
    // can carry the wait past the bound.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

// The same, woken early by any event, as the services now wait.
template <class F>
bool WaitWoken(F done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kApplyBoundMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        // Woken early by any event (the answer is a property change on the
        // question window, which selects for it).
        pollfd ready{xcb_get_file_descriptor(c), POLLIN, 0};
        // Events are read and thrown away: they serve only to end the pause, and left unread they
        // would pile up in the connection. With nothing arriving, poll returns 0 after 2 ms and
        // the condition is tested again, so no wake-up is needed for progress.
        if (::poll(&ready, 1, static_cast<int>(kPollInterval.count())) > 0)
            while (xcb_generic_event_t* e = xcb_poll_for_event(c)) std::free(e);
    }
    return true;
}

// max counts 32-bit units, not bytes. A window that has gone, a missing property and one of
// another format all give an empty vector, so callers test the size before they index.
std::vector<std::uint32_t> Prop32(xcb_window_t w, xcb_atom_t p, std::uint32_t max = 4096) {
    auto* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, p, XCB_GET_PROPERTY_TYPE_ANY, 0, max), nullptr);
    std::vector<std::uint32_t> out;
    if (r && r->type != XCB_ATOM_NONE && r->format == 32) {
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
        // xcb gives the value's length in bytes; 16 bytes of frame extents make 4 items.
        out.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    return out;
}

// A snapshot that may be out of date as soon as it is read. With exists false the other fields
// keep their defaults and say nothing about the window.
struct State {
    bool exists = false, mapped = false, hidden = false, maxV = false, maxH = false, skip = false;
    std::uint32_t wm = 0;
};

// The three requests go out before the first reply is awaited, so the state costs one round trip
// instead of three. The attributes reply decides whether the window exists; properties are looked
// at only if it does.
State StateOf(xcb_window_t w) {
    auto ac = xcb_get_window_attributes(c, w);
    auto wc = xcb_get_property(c, 0, w, a.wmState, a.wmState, 0, 2);
    auto nc = xcb_get_property(c, 0, w, a.netState, XCB_ATOM_ATOM, 0, 64);
    auto* attr = xcb_get_window_attributes_reply(c, ac, nullptr);
    auto* wm = xcb_get_property_reply(c, wc, nullptr);
    auto* net = xcb_get_property_reply(c, nc, nullptr);
    State s;
    if (attr) {
        s.exists = true;
        // Viewable needs the window and its ancestors to be mapped, so a client inside an unmapped
        // frame does not count as mapped.
        s.mapped = attr->map_state == XCB_MAP_STATE_VIEWABLE;
        if (wm && wm->format == 32 && xcb_get_property_value_length(wm) >= 4)
            s.wm = static_cast<const std::uint32_t*>(xcb_get_property_value(wm))[0];
        if (net && net->format == 32) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(net));
            for (int i = 0, n = xcb_get_property_value_length(net) / 4; i < n; i++) {
                s.hidden |= atoms[i] == a.hidden;
                s.maxV |= atoms[i] == a.maxVert;
                s.maxH |= atoms[i] == a.maxHorz;
                s.skip |= atoms[i] == a.skipTaskbar;
            }
        }
    }
    std::free(attr);
    std::free(wm);
    std::free(net);
    return s;
}

// Unknown counts as yes: a window without a desktop number, or a window manager that publishes no
// current desktop, leaves the window in. 0xFFFFFFFF is the EWMH value for a window shown on all
// desktops.
bool OnCurrentDesktop(xcb_window_t w) {
    const std::vector<std::uint32_t> d = Prop32(w, a.desktop, 1);
    if (d.empty() || d[0] == 0xFFFFFFFFu) return true;
    const std::vector<std::uint32_t> current = Prop32(root, a.currentDesktop, 1);
    return current.empty() || current[0] == d[0];
}

// The origin of the coordinates used here. Rect values are relative to this monitor, so reads
// subtract m.x and m.y and move requests add them back: with the monitor at x 1920, a frame at
// root x 1950 has left 30.
x11reads::Monitor Primary() { return x11reads::PrimaryMonitor(c, root, screen); }

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Rect&) const = default;
};

// Computes the frame around a client window from the client's own geometry. A client at root
// 105,125 of 300x200 with no border and extents 5,5,25,5 (left, right, top, bottom) gives 100,100
// to 410,330, less the monitor's origin. On failure *out is left as it was.
bool WindowRect(xcb_window_t w, Rect* out) {
    auto gc = xcb_get_geometry(c, w);
    auto tc = xcb_translate_coordinates(c, w, root, 0, 0);
    auto* g = xcb_get_geometry_reply(c, gc, nullptr);
    auto* t = xcb_translate_coordinates_reply(c, tc, nullptr);
    const bool ok = g && t;
    if (ok) {
        const int border = g->border_width;
        // The translated point is the client's inner corner, inside its X border, so the border is
        // taken off here and added twice to the size below.
        const int x = t->dst_x - border, y = t->dst_y - border;
        const int width = g->width + 2 * border, height = g->height + 2 * border;
        std::vector<std::uint32_t> e = Prop32(w, a.frameExtents, 4);
        // A window without published extents is treated as having no frame, which makes its frame
        // and client rectangles the same.
        if (e.size() < 4) e = {0, 0, 0, 0};
        const x11reads::Monitor m = Primary();
        *out = {x - static_cast<int>(e[0]) - m.x, y - static_cast<int>(e[2]) - m.y,
                x + width + static_cast<int>(e[1]) - m.x, y + height + static_cast<int>(e[3]) - m.y};
    }
    std::free(g);
    std::free(t);
    return ok;
}

// A minimized window passes too; Collect drops it separately when asked to. What fails is a window
// that has gone, one without a normal or iconic WM_STATE, and one on another desktop.
bool Visible(xcb_window_t w) {
    const State s = StateOf(w);
    if (!s.exists || (s.wm != kNormal && s.wm != kIconic)) return false;
    return OnCurrentDesktop(w);
}

// Bits of the word ExStyle builds. kControlParent here marks a window whose minimum and maximum
// sizes are equal, and which the layouts therefore move but do not resize.
constexpr long kToolWindow = 0x80, kAppWindow = 0x40000, kControlParent = 0x10000;

// Returns 0 only for a window that has gone, since an existing one gets either the tool or the
// application bit. Collect relies on this to tell the two apart.
long ExStyle(xcb_window_t w) {
    auto tc = xcb_get_property(c, 0, w, a.type, XCB_ATOM_ATOM, 0, 32);
    auto hc = xcb_icccm_get_wm_normal_hints(c, w);
    const State s = StateOf(w);
    auto* type = xcb_get_property_reply(c, tc, nullptr);
    xcb_size_hints_t hints{};
    const bool hasHints = xcb_icccm_get_wm_normal_hints_reply(c, hc, &hints, nullptr) != 0;
    if (!s.exists) {
        std::free(type);
        return 0;
    }
    // Starting from skip means that a taskbar-skipping window is a tool whatever its type says: a
    // normal or dialog type ends the search below without clearing the flag.
    bool tool = s.skip;
    if (type && type->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(type));
        // The type list is in order of preference, so the first known entry decides and unknown
        // ones are passed over. An unknown type followed by UTILITY and NORMAL makes a tool
        // window; NORMAL followed by UTILITY does not.
        for (int i = 0, n = xcb_get_property_value_length(type) / 4; i < n; i++) {
            if (std::find(a.toolTypes.begin(), a.toolTypes.end(), atoms[i]) != a.toolTypes.end()) {
                tool = true;
                break;
            }
            if (atoms[i] == a.normal || atoms[i] == a.dialog) break;
        }
    }
    std::free(type);
    long ex = tool ? kToolWindow : kAppWindow;
    if (hasHints && (hints.flags & XCB_ICCCM_SIZE_HINT_P_MIN_SIZE) && (hints.flags & XCB_ICCCM_SIZE_HINT_P_MAX_SIZE) &&
        hints.min_width == hints.max_width && hints.min_height == hints.max_height)
        ex |= kControlParent;
    return ex;
}

// The style word's reads: the state, and the desktop of a window that is not
// withdrawn (for its visible bit).
State Style(xcb_window_t w) {
    const State s = StateOf(w);
    if (s.exists && (s.wm == kNormal || s.wm == kIconic)) OnCurrentDesktop(w);
    return s;
}

// Either sign is enough: the iconic WM_STATE or the hidden flag in the window's EWMH state.
bool Minimized(xcb_window_t w) {
    const State s = Style(w);
    return s.exists && (s.wm == kIconic || s.hidden);
}

// Needs both directions. A window maximized in one direction only is not maximized here, though
// Restore would still undo it when called.
bool Maximized(xcb_window_t w) {
    const State s = Style(w);
    return s.exists && s.maxV && s.maxH;
}

// The message goes to the root window, where the window manager listens through the substructure
// masks; w is only named inside it as the window concerned. Nothing is returned or awaited, so
// success must be read back from the window's state.
void SendToRoot(xcb_window_t w, xcb_atom_t type, std::uint32_t d0, std::uint32_t d1 = 0, std::uint32_t d2 = 0,
                std::uint32_t d3 = 0, std::uint32_t d4 = 0) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = w;
    e.type = type;
    e.data.data32[0] = d0;
    e.data.data32[1] = d1;
    e.data.data32[2] = d2;
    e.data.data32[3] = d3;
    e.data.data32[4] = d4;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
    // xcb keeps requests in a buffer; the flush lets the window manager start on this one while
    // the caller prepares the next.
    xcb_flush(c);
}

// The question whose answer tells that the window manager has handled every
// request before it: the frame extents of an unmapped window of ours.
xcb_window_t question = XCB_WINDOW_NONE;

// Returns true once the window manager has answered and false after the one-second bound. The
// answer proves that earlier requests were handled, not that they were granted: a client's size
// limits may have changed the result.
bool AskWindowManager() {
    if (!question) {
        question = xcb_generate_id(c);
        const std::uint32_t values[] = {0};
        // Placed off the screen and never mapped, so the window manager has nothing to manage. It
        // is created on first use and kept for later questions.
        xcb_create_window(c, XCB_COPY_FROM_PARENT, question, root, -100, -100, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_flush(c);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, question, a.type, XCB_ATOM_ATOM, 32, 1, &a.normal);
    }
    // The old answer has to go before the question is sent; otherwise the wait would find it at
    // once and return before the window manager had done anything.
    xcb_delete_property(c, question, a.frameExtents);
    SendToRoot(question, a.requestExtents, 0);
    return WaitFor([] { return Prop32(question, a.frameExtents, 4).size() >= 4; });
}

// Waits twice: for the answer, then until the window is normal, not hidden and viewable. A window
// that disappears meanwhile ends the wait instead of using up the bound.
void Activate(xcb_window_t w) {
    SendToRoot(w, a.active, kPager, XCB_CURRENT_TIME, XCB_WINDOW_NONE);
    AskWindowManager();
    WaitFor([&] {
        const State s = StateOf(w);
        return !s.exists || (s.wm == kNormal && !s.hidden && s.mapped);
    });
}

// Does at most one step. A minimized window is activated and nothing more; one that is not
// minimized loses its maximized state in either or both directions; a normal window is sent
// nothing.
void Restore(xcb_window_t w) {
    const State s = StateOf(w);
    if (!s.exists) return;
    if (s.wm == kIconic || s.hidden) return Activate(w);
    if (!s.maxV && !s.maxH) return;
    // The leading 0 means remove, and one message carries both directions, so the window does not
    // pass through a half-maximized state between two requests.
    SendToRoot(w, a.netState, 0, a.maxVert, a.maxHorz, kPager);
    AskWindowManager();
    WaitFor([&] {
        const State now = StateOf(w);
        return !now.exists || (!now.maxV && !now.maxH);
    });
}

// Tests WM_STATE alone, so a window that is hidden but not iconic still gets the request.
void Minimize(xcb_window_t w) {
    const State s = StateOf(w);
    if (!s.exists || s.wm == kIconic) return;
    SendToRoot(w, a.changeState, kIconic);
    AskWindowManager();
    WaitFor([&] {
        const State now = StateOf(w);
        return !now.exists || now.wm == kIconic;
    });
}

// x, y, width and height describe the frame, relative to the primary monitor. The call returns
// early if the window has gone or already has that rectangle, so a repeated move costs reads but
// no request and no wait.
void MoveAndWait(xcb_window_t w, int x, int y, int width, int height) {
    Rect before;
    if (!WindowRect(w, &before)) return;
    const Rect target{x, y, x + width, y + height};
    if (before == target) return;
    std::vector<std::uint32_t> e = Prop32(w, a.frameExtents, 4);
    if (e.size() < 4) e = {0, 0, 0, 0};
    const x11reads::Monitor m = Primary();
    // A frame narrower than its own borders would give a zero or negative size, which turns into a
    // huge number in the unsigned message; 1 is the smallest size sent.
    const int cw = std::max(1, width - static_cast<int>(e[0] + e[1]));
    const int ch = std::max(1, height - static_cast<int>(e[2] + e[3]));
    // North-west gravity makes x and y the frame's corner, while the size is the client's; that is
    // why the extents come off the size but not off the position. The four bits from bit 8 say
    // that x, y, width and height are all given, and the source goes in from bit 12.
    SendToRoot(w, a.moveResize, XCB_GRAVITY_NORTH_WEST | (0xFu << 8) | (kPager << 12), x + m.x, y + m.y, cw, ch);
    if (AskWindowManager()) return;
    Rect last = before;
    int still = 0;
    bool moved = false;
    // Reached only if the question went unanswered. The target may never be met exactly, for
    // instance when the client accepts only certain sizes, so the wait also ends when the window
    // has moved and then stood still. If poll 1 sees the new place and polls 2, 3 and 4 read the
    // same, still reaches 3 and the wait is over.
    WaitFor([&] {
        Rect now;
        if (!WindowRect(w, &now)) return true;
        if (now == target) return true;
        if (!(now == before)) moved = true;
        still = now == last ? still + 1 : 0;
        last = now;
        return moved && still >= kSettledPolls;
    });
}

// Works out the primary monitor's area free of panels from the space that windows on the current
// desktop reserve. The result is relative to the monitor, like the other rectangles.
Rect WorkArea() {
    const x11reads::Monitor m = Primary();
    int left = m.x, top = m.y, right = m.x + m.width, bottom = m.y + m.height;
    for (std::uint32_t w : Prop32(root, a.clientList)) {
        if (!OnCurrentDesktop(w)) continue;
        std::vector<std::uint32_t> s = Prop32(w, a.strutPartial, 12);
        if (s.size() < 12) {
            const std::vector<std::uint32_t> whole = Prop32(w, a.strut, 4);
            if (whole.size() < 4) continue;
            // The older property has only the four depths, so each gets a span that covers the
            // whole edge and passes the overlap test below.
            s = {whole[0], whole[1], whole[2], whole[3], 0, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF};
        }
        // The reserved span includes its end while the monitor's range excludes hi. Widening to
        // long long keeps large unsigned values from turning negative in the comparison.
        auto spans = [](std::uint32_t from, std::uint32_t to, int lo, int hi) {
            return static_cast<long long>(from) < hi && static_cast<long long>(to) >= lo;
        };
        // Depths are measured from the edges of the whole X screen, not of the monitor. On a
        // screen 1080 high, a 40-pixel bottom panel gives 1040 as the limit; max and min keep the
        // tightest limit when several panels share an edge.
        if (s[0] > 0 && spans(s[4], s[5], m.y, m.y + m.height)) left = std::max(left, static_cast<int>(s[0]));
        if (s[1] > 0 && spans(s[6], s[7], m.y, m.y + m.height))
            right = std::min(right, screen->width_in_pixels - static_cast<int>(s[1]));
        if (s[2] > 0 && spans(s[8], s[9], m.x, m.x + m.width)) top = std::max(top, static_cast<int>(s[2]));
        if (s[3] > 0 && spans(s[10], s[11], m.x, m.x + m.width))
            bottom = std::min(bottom, screen->height_in_pixels - static_cast<int>(s[3]));
    }
    // Reservations that leave no room are ignored altogether, so the layouts do not divide a
    // negative size.
    if (right <= left || bottom <= top) left = m.x, top = m.y, right = m.x + m.width, bottom = m.y + m.height;
    return {left - m.x, top - m.y, right - m.x, bottom - m.y};
}

// The title bar's height, read once as the services read it once.
int captionHeight = 0;

constexpr int kCapacity = 100;
// Shared by the Sequential functions and ResizeAll, and overwritten by each Collect. Entries past
// the count it returned are left over from an earlier call.
xcb_window_t list[kCapacity];

// Fills list from the bottom of the stack upwards, and that order decides which cell or step a
// window gets. Each window is read by itself, with waits in between, which is the cost Targets
// avoids. Targets must apply the same tests, or the two patterns would work on different windows.
int Collect(bool skipMinimized) {
    const std::vector<std::uint32_t> order = Prop32(root, a.stacking);
    int n = 0;
    for (std::uint32_t w : order) {
        if (!Visible(w)) continue;
        const long ex = ExStyle(w);
        if ((ex & kToolWindow) || ex == 0) continue;
        Rect r;
        if (!WindowRect(w, &r) || (r.right - r.left) * (r.bottom - r.top) <= 0) continue;
        if (skipMinimized && Minimized(w)) continue;
        list[n++] = w;
        if (n == kCapacity) break;
    }
    return n;
}

// Moves without resizing. The rectangle is read after the restore because leaving the maximized
// state changes the size that has to be kept.
void Place(xcb_window_t w, int x, int y) {
    if (Maximized(w)) Restore(w);
    Rect r;
    WindowRect(w, &r);
    MoveAndWait(w, x, y, r.right - r.left, r.bottom - r.top);
}

// Resizes the windows where they stand; the caller places them in a second pass, so this pattern
// can move a window twice. A width or height of 0 or less keeps the present one, and fixed-size
// windows are left alone.
void ResizeAll(int width, int height) {
    const int n = Collect(true);
    for (int i = 0; i < n; i++) {
        const xcb_window_t w = list[i];
        if (Maximized(w)) Restore(w);
        if (Maximized(w)) Restore(w);
        const long ex = ExStyle(w);
        Rect r;
        WindowRect(w, &r);
        if (ex & kControlParent) continue;
        MoveAndWait(w, r.left, r.top, width > 0 ? width : r.right - r.left, height > 0 ? height : r.bottom - r.top);
    }
}

}  // namespace

// Must succeed before anything else here is called. Each name costs a round trip, paid once at
// this point instead of during a measurement.
bool Open() {
    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return false;
    screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    root = screen->root;
    a.stacking = Intern("_NET_CLIENT_LIST_STACKING");
    a.clientList = Intern("_NET_CLIENT_LIST");
    a.desktop = Intern("_NET_WM_DESKTOP");
    a.currentDesktop = Intern("_NET_CURRENT_DESKTOP");
    a.wmState = Intern("WM_STATE");
    a.netState = Intern("_NET_WM_STATE");
    a.hidden = Intern("_NET_WM_STATE_HIDDEN");
    a.maxVert = Intern("_NET_WM_STATE_MAXIMIZED_VERT");
    a.maxHorz = Intern("_NET_WM_STATE_MAXIMIZED_HORZ");
    a.skipTaskbar = Intern("_NET_WM_STATE_SKIP_TASKBAR");
    a.frameExtents = Intern("_NET_FRAME_EXTENTS");
    a.strutPartial = Intern("_NET_WM_STRUT_PARTIAL");
    a.strut = Intern("_NET_WM_STRUT");
    a.type = Intern("_NET_WM_WINDOW_TYPE");
    a.changeState = Intern("WM_CHANGE_STATE");
    a.moveResize = Intern("_NET_MOVERESIZE_WINDOW");
    a.active = Intern("_NET_ACTIVE_WINDOW");
    a.normal = Intern("_NET_WM_WINDOW_TYPE_NORMAL");
    a.dialog = Intern("_NET_WM_WINDOW_TYPE_DIALOG");
    a.requestExtents = Intern("_NET_REQUEST_FRAME_EXTENTS");
    for (const char* t : {"DOCK", "DESKTOP", "TOOLBAR", "MENU", "UTILITY", "SPLASH", "NOTIFICATION", "DROPDOWN_MENU",
                          "POPUP_MENU", "TOOLTIP", "COMBO", "DND"})
        a.toolTypes.push_back(Intern((std::string("_NET_WM_WINDOW_TYPE_") + t).c_str()));
    return true;
}

void SequentialTile() {
    Rect wa = WorkArea();
    const int n = Collect(true);
    if (n == 0) return;
    // The grid grows in steps up to 4 by 4: 5 windows get 3 columns and 2 rows, 10 get 4 and 3, 13
    // or more get 4 and 4.
    const int columns = n <= 1 ? 1 : n <= 4 ? 2 : n <= 9 ? 3 : 4;
    const int rows = n <= 2 ? 1 : n <= 6 ? 2 : n <= 12 ? 3 : 4;
    ResizeAll((wa.right - wa.left - kOffsetX) / columns, (wa.bottom - wa.top) / rows);

    // The area and the windows are read again after the resizing, as either may have changed. The
    // grid keeps the shape chosen from the first count even if m differs from n.
    wa = WorkArea();
    const int cellWidth = (wa.right - wa.left - kOffsetX) / columns;
    const int cellHeight = (wa.bottom - wa.top) / rows;
    const int x0 = wa.left + kOffsetX;
    const int m = Collect(true);
    for (int i = 0; i < m; i++) {
        // Cells fill row by row and start over when the grid is full. With 3 columns and 2 rows,
        // window 4 goes to column 1 of row 1; in the 4 by 4 grid, window 16 lands on cell 0 again,
        // over window 0.
        const int cell = i % (columns * rows);
        Place(list[i], x0 + (cell % columns) * cellWidth, wa.top + (cell / columns) * cellHeight);
    }
}

void SequentialCascade() {
    // The title bar: the top frame extent of a managed window, read at the
    // first cascade (an untimed one) and kept.
    for (std::uint32_t w : Prop32(root, a.stacking)) {
        // PlanCascadeOf fills and uses the same variable, so whichever cascade runs first sets the
        // step for both. If no window has a top extent it stays 0 and the step is 5 pixels.
        if (captionHeight > 0) break;
        const std::vector<std::uint32_t> e = Prop32(w, a.frameExtents, 4);
        if (e.size() == 4) captionHeight = static_cast<int>(e[2]);
    }
    ResizeAll(500, 400);
    const Rect wa = WorkArea();
    const int availableWidth = wa.right - wa.left - kOffsetX;
    const int availableHeight = wa.bottom - wa.top;
    const int step = captionHeight + 5;
    const int x0 = wa.left + kOffsetX, y0 = wa.top;
    int x = x0, y = y0;
    const int n = Collect(true);
    for (int i = 0; i < n; i++) {
        Place(list[i], x, y);
        x += step;
        y += step;
        // Compares with 70 percent of the space in whole numbers. The axes start over separately:
        // with a step of 30, top 0 and a height of 1000, y returns to the top after 24 windows
        // (720 is past 700, 690 is not) while x may run on, so the next diagonal lies beside the
        // first.
        if (10 * x >= 7 * availableWidth) x = x0;
        if (10 * y >= 7 * availableHeight) y = y0;
    }
}

// The list is complete before the first window is minimized, so the changes made by the loop
// cannot alter which windows it covers. Windows already iconic are in the list, and Minimize
// passes over them.
void SequentialMinimizeAll() {
    const int n = Collect(false);
    for (int i = 0; i < n; i++) Minimize(list[i]);
}

// Runs from the bottom of the stack up, so the last window activated is the one that was highest
// among those needing it.
void SequentialRestoreAll() {
    const int n = Collect(false);
    for (int i = 0; i < n; i++) Restore(list[i]);
}

// --- the pipelined floor -----------------------------------------------------

namespace {

// What the layouts and filters need to know about one window, read at one time. If the window has
// gone, s.exists and hasRect are false and ex is 0.
struct Facts {
    State s;
    bool hasRect = false;
    Rect r;  // the frame, primary-monitor coordinates
    // Left, right, top and bottom, in the order of the property; zeros stand for a window without
    // a published frame.
    std::uint32_t extents[4] = {0, 0, 0, 0};
    bool onDesktop = true;
    long ex = 0;
};

// Gives one entry per window in the order of the input, so callers can match them by index. Nine
// requests a window go out before a reply is awaited: 100 windows make 900 requests, but not 900
// waits. The monitor and the current desktop are the same for all of them and are read once
// beforehand.
std::vector<Facts> ReadAll(const std::vector<std::uint32_t>& windows) {
    const x11reads::Monitor m = Primary();
    const std::vector<std::uint32_t> current = Prop32(root, a.currentDesktop, 1);
    struct Cookies {
        xcb_get_window_attributes_cookie_t attr;
        xcb_get_property_cookie_t wm, net, desk, type, extents;
        xcb_get_property_cookie_t hints;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
    };
    std::vector<Cookies> k(windows.size());
    for (size_t i = 0; i < windows.size(); i++) {
        const xcb_window_t w = windows[i];
        // The values are matched to the fields by position, and the property cookies share one
        // type. Two of them swapped would still compile and would put, say, the desktop number
        // where the window type belongs.
        k[i] = {xcb_get_window_attributes(c, w),
                xcb_get_property(c, 0, w, a.wmState, a.wmState, 0, 2),
                xcb_get_property(c, 0, w, a.netState, XCB_ATOM_ATOM, 0, 64),
                xcb_get_property(c, 0, w, a.desktop, XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
                xcb_get_property(c, 0, w, a.type, XCB_ATOM_ATOM, 0, 32),
                xcb_get_property(c, 0, w, a.frameExtents, XCB_GET_PROPERTY_TYPE_ANY, 0, 4),
                xcb_icccm_get_wm_normal_hints(c, w),
                xcb_get_geometry(c, w),
                xcb_translate_coordinates(c, w, root, 0, 0)};
    }
    // Takes over the reply and frees it, so its callers must not. A null reply gives an empty
    // list, as Prop32 does.
    auto items = [](xcb_get_property_reply_t* r) {
        std::vector<std::uint32_t> v;
        if (r && r->type != XCB_ATOM_NONE && r->format == 32) {
            const auto* p = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
            v.assign(p, p + xcb_get_property_value_length(r) / 4);
        }
        std::free(r);
        return v;
    };
    std::vector<Facts> out(windows.size());
    for (size_t i = 0; i < windows.size(); i++) {
        Facts& f = out[i];
        // The replies are collected even for a window that has gone, because one never fetched
        // would stay stored in the connection.
        auto* attr = xcb_get_window_attributes_reply(c, k[i].attr, nullptr);
        const std::vector<std::uint32_t> wm = items(xcb_get_property_reply(c, k[i].wm, nullptr));
        const std::vector<std::uint32_t> net = items(xcb_get_property_reply(c, k[i].net, nullptr));
        const std::vector<std::uint32_t> desk = items(xcb_get_property_reply(c, k[i].desk, nullptr));
        const std::vector<std::uint32_t> type = items(xcb_get_property_reply(c, k[i].type, nullptr));
        const std::vector<std::uint32_t> e = items(xcb_get_property_reply(c, k[i].extents, nullptr));
        xcb_size_hints_t hints{};
        const bool hasHints = xcb_icccm_get_wm_normal_hints_reply(c, k[i].hints, &hints, nullptr) != 0;
        auto* g = xcb_get_geometry_reply(c, k[i].geometry, nullptr);
        auto* t = xcb_translate_coordinates_reply(c, k[i].origin, nullptr);
        if (attr) {
            f.s.exists = true;
            f.s.mapped = attr->map_state == XCB_MAP_STATE_VIEWABLE;
            if (!wm.empty()) f.s.wm = wm[0];
            for (std::uint32_t atom : net) {
                f.s.hidden |= atom == a.hidden;
                f.s.maxV |= atom == a.maxVert;
                f.s.maxH |= atom == a.maxHorz;
                f.s.skip |= atom == a.skipTaskbar;
            }
            if (e.size() >= 4) std::copy(e.begin(), e.begin() + 4, f.extents);
            // The same rule as OnCurrentDesktop, applied to the desktop number read once for the
            // whole batch.
            f.onDesktop = desk.empty() || desk[0] == 0xFFFFFFFFu || current.empty() || current[0] == desk[0];
            bool tool = f.s.skip;
            for (std::uint32_t atom : type) {
                if (std::find(a.toolTypes.begin(), a.toolTypes.end(), atom) != a.toolTypes.end()) {
                    tool = true;
                    break;
                }
                if (atom == a.normal || atom == a.dialog) break;
            }
            f.ex = tool ? kToolWindow : kAppWindow;
            if (hasHints && (hints.flags & XCB_ICCCM_SIZE_HINT_P_MIN_SIZE) &&
                (hints.flags & XCB_ICCCM_SIZE_HINT_P_MAX_SIZE) && hints.min_width == hints.max_width &&
                hints.min_height == hints.max_height)
                f.ex |= kControlParent;
            if (g && t) {
                const int border = g->border_width;
                const int x = t->dst_x - border, y = t->dst_y - border;
                f.hasRect = true;
                f.r = {x - static_cast<int>(f.extents[0]) - m.x, y - static_cast<int>(f.extents[2]) - m.y,
                       x + g->width + 2 * border + static_cast<int>(f.extents[1]) - m.x,
                       y + g->height + 2 * border + static_cast<int>(f.extents[3]) - m.y};
            }
        }
        std::free(attr);
        std::free(g);
        std::free(t);
    }
    return out;
}

// Carries its own copy of the facts, so a plan still works from the values first read after
// requests have begun to change the window.
struct Target {
    xcb_window_t w;
    Facts f;
};

// The targets bottom first, from one read of the stacking order and one batch.
std::vector<Target> Targets(bool skipMinimized) {
    const std::vector<std::uint32_t> order = Prop32(root, a.stacking);
    const std::vector<Facts> facts = ReadAll(order);
    std::vector<Target> out;
    // The limit counts accepted windows, not those looked at, so panels and tool windows low in
    // the stack do not use up places.
    for (size_t i = 0; i < order.size() && out.size() < kCapacity; i++) {
        const Facts& f = facts[i];
        if (!f.s.exists || (f.s.wm != kNormal && f.s.wm != kIconic) || !f.onDesktop) continue;
        if (f.ex & kToolWindow) continue;
        if (!f.hasRect || (f.r.right - f.r.left) * (f.r.bottom - f.r.top) <= 0) continue;
        const bool minimized = f.s.wm == kIconic || f.s.hidden;
        if (skipMinimized && minimized) continue;
        out.push_back({order[i], f});
    }
    return out;
}

// One question after everything sent, polled together with the windows'
// states until the answer and every state are there.
template <class Seen>
void ConfirmOnce(const std::vector<xcb_window_t>& windows, Seen seen, bool needsStates = true) {
    if (!question) {
        question = xcb_generate_id(c);
        const std::uint32_t events[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, question, root, -100, -100, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, events);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, question, a.type, XCB_ATOM_ATOM, 32, 1, &a.normal);
    }
    // Set on each call because the question window may have been created by AskWindowManager,
    // which selects no events. Without the mask the answer would not wake the wait, and it would
    // be noticed only at the next 2 ms poll.
    const std::uint32_t events[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_change_window_attributes(c, question, XCB_CW_EVENT_MASK, events);
    xcb_delete_property(c, question, a.frameExtents);
    SendToRoot(question, a.requestExtents, 0);
    // The answer alone until it comes (it means every request before it is
    // handled), then the states the requests must bring.
    WaitWoken([&] {
        auto* r = xcb_get_property_reply(
            c, xcb_get_property(c, 0, question, a.frameExtents, XCB_GET_PROPERTY_TYPE_ANY, 0, 4), nullptr);
        // The length is in bytes: 16 is the four 32-bit extents of a full answer. Just after the
        // deletion the property is missing, and the wait goes on.
        const bool answered = r && r->format == 32 && xcb_get_property_value_length(r) == 16;
        std::free(r);
        return answered;
    });
    if (!needsStates) return;
    // Has a one-second bound of its own after the one for the answer, and running out is not
    // reported. Each pass sends the reads for the whole list before collecting, so a pass costs
    // about one round trip however many windows there are.
    WaitWoken([&] {
        std::vector<xcb_get_property_cookie_t> wm;
        std::vector<xcb_get_window_attributes_cookie_t> attr;
        std::vector<xcb_get_property_cookie_t> net;
        for (xcb_window_t w : windows) {
            wm.push_back(xcb_get_property(c, 0, w, a.wmState, a.wmState, 0, 2));
            attr.push_back(xcb_get_window_attributes(c, w));
            net.push_back(xcb_get_property(c, 0, w, a.netState, XCB_ATOM_ATOM, 0, 64));
        }
        bool all = true;
        for (size_t i = 0; i < windows.size(); i++) {
            // skip is not filled in here, so a seen function must not depend on it.
            State s;
            auto* w = xcb_get_property_reply(c, wm[i], nullptr);
            auto* t = xcb_get_window_attributes_reply(c, attr[i], nullptr);
            auto* n = xcb_get_property_reply(c, net[i], nullptr);
            s.exists = t != nullptr;
            if (t) s.mapped = t->map_state == XCB_MAP_STATE_VIEWABLE;
            if (w && w->format == 32 && xcb_get_property_value_length(w) >= 4)
                s.wm = static_cast<const std::uint32_t*>(xcb_get_property_value(w))[0];
            if (n && n->format == 32) {
                const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(n));
                for (int j = 0, m = xcb_get_property_value_length(n) / 4; j < m; j++) {
                    s.hidden |= atoms[j] == a.hidden;
                    s.maxV |= atoms[j] == a.maxVert;
                    s.maxH |= atoms[j] == a.maxHorz;
                }
            }
            std::free(w);
            std::free(t);
            std::free(n);
            // A window that closed in the meantime counts as done; otherwise it would hold the
            // wait to its bound.
            all = all && (!s.exists || seen(s));
        }
        return all;
    });
}

// Takes the move as planned: x and y already in root coordinates, the size already the client's.
// MoveTo does both conversions.
void SendMove(const Move& m) {
    SendToRoot(m.window, a.moveResize, XCB_GRAVITY_NORTH_WEST | (0xFu << 8) | (kPager << 12), m.x, m.y, m.clientWidth,
               m.clientHeight);
}

// Restores the maximized targets first, as the program does before it moves them.
void Unmaximize(const std::vector<Target>& targets) {
    // Sent without waiting: the later moves follow on the same connection, so the window manager
    // gets to this request first. As in Maximized, both directions must be set.
    for (const Target& t : targets)
        if (t.f.s.maxV && t.f.s.maxH) SendToRoot(t.w, a.netState, 0, a.maxVert, a.maxHorz, kPager);
}

Move MoveTo(const Target& t, int x, int y, int width, int height) {
    const x11reads::Monitor m = Primary();
    // Turns the wanted frame into a client size: 500x400 with extents 5,5,25,5 becomes 490x370.
    // The lower limit of 1 matches MoveAndWait, so both patterns ask for the same size.
    const int cw = std::max(1, width - static_cast<int>(t.f.extents[0] + t.f.extents[1]));
    const int ch = std::max(1, height - static_cast<int>(t.f.extents[2] + t.f.extents[3]));
    return {t.w, x + m.x, y + m.y, cw, ch};
}

// Moves confirmed by the answer alone.
void Sent(const std::vector<Move>& moves) {
    for (const Move& m : moves) SendMove(m);
    // A move changes no state that could be polled for, and a client may refuse the exact size, so
    // the list is empty and the states are skipped.
    ConfirmOnce({}, [](const State&) { return true; }, false);
}

// Gives size and place in one move, where SequentialTile resizes first and places afterwards.
// Grid, cell size and wrapping must stay the same as there, or the end states would differ.
std::vector<Move> PlanTileOf(const std::vector<Target>& targets) {
    const Rect wa = WorkArea();
    const int n = static_cast<int>(targets.size());
    if (n == 0) return {};
    const int columns = n <= 1 ? 1 : n <= 4 ? 2 : n <= 9 ? 3 : 4;
    const int rows = n <= 2 ? 1 : n <= 6 ? 2 : n <= 12 ? 3 : 4;
    const int cellWidth = (wa.right - wa.left - kOffsetX) / columns;
    const int cellHeight = (wa.bottom - wa.top) / rows;
    const int x0 = wa.left + kOffsetX;
    std::vector<Move> moves;
    for (int i = 0; i < n; i++) {
        const Target& t = targets[i];
        const int cell = i % (columns * rows);
        const int x = x0 + (cell % columns) * cellWidth, y = wa.top + (cell / columns) * cellHeight;
        // A fixed-size window keeps its frame size and is only moved to the cell's corner,
        // matching ResizeAll, which passes it over.
        const int w = (t.f.ex & kControlParent) ? t.f.r.right - t.f.r.left : cellWidth;
        const int h = (t.f.ex & kControlParent) ? t.f.r.bottom - t.f.r.top : cellHeight;
        moves.push_back(MoveTo(t, x, y, w, h));
    }
    return moves;
}

std::vector<Move> PlanCascadeOf(const std::vector<Target>& targets) {
    const Rect wa = WorkArea();
    if (captionHeight <= 0)
        for (const Target& t : targets)
            if (t.f.extents[2] > 0) {
                // Kept for later cascades, so the step does not depend on which windows happen to
                // be present then.
                captionHeight = static_cast<int>(t.f.extents[2]);
                break;
            }
    const int availableWidth = wa.right - wa.left - kOffsetX;
    const int availableHeight = wa.bottom - wa.top;
    const int step = captionHeight + 5;
    const int x0 = wa.left + kOffsetX, y0 = wa.top;
    int x = x0, y = y0;
    std::vector<Move> moves;
    for (const Target& t : targets) {
        // The 500 by 400 frame and the stepping below repeat SequentialCascade; a change in one
        // place needs the same change in the other.
        const int w = (t.f.ex & kControlParent) ? t.f.r.right - t.f.r.left : 500;
        const int h = (t.f.ex & kControlParent) ? t.f.r.bottom - t.f.r.top : 400;
        moves.push_back(MoveTo(t, x, y, w, h));
        x += step;
        y += step;
        if (10 * x >= 7 * availableWidth) x = x0;
        if (10 * y >= 7 * availableHeight) y = y0;
    }
    return moves;
}

}  // namespace

// Plans read the windows but send no request that changes them, so the moves can be worked out
// ahead and carried out by other means.
std::vector<Move> PlanTile() { return PlanTileOf(Targets(true)); }
std::vector<Move> PlanCascade() { return PlanCascadeOf(Targets(true)); }

void Tile() {
    // One reading serves both steps: the plan does not look at the windows again after the
    // requests to leave the maximized state.
    const std::vector<Target> targets = Targets(true);
    Unmaximize(targets);
    Sent(PlanTileOf(targets));
}

void Cascade() {
    const std::vector<Target> targets = Targets(true);
    Unmaximize(targets);
    Sent(PlanCascadeOf(targets));
}

void MinimizeAll() {
    std::vector<xcb_window_t> windows;
    for (const Target& t : Targets(false)) {
        // Left out of the confirmation as well as the request, since there is nothing to wait for.
        if (t.f.s.wm == kIconic) continue;
        SendToRoot(t.w, a.changeState, kIconic);
        windows.push_back(t.w);
    }
    ConfirmOnce(windows, [](const State& s) { return s.wm == kIconic; });
}

// Sends each window at most one request, chosen as in Restore, and waits for the whole set
// together at the end. Windows that are already normal are neither sent anything nor waited for.
void RestoreAll() {
    std::vector<xcb_window_t> windows;
    for (const Target& t : Targets(false)) {
        if (t.f.s.wm == kIconic || t.f.s.hidden) {
            SendToRoot(t.w, a.active, kPager, XCB_CURRENT_TIME, XCB_WINDOW_NONE);
        } else if (t.f.s.maxV || t.f.s.maxH) {
            SendToRoot(t.w, a.netState, 0, a.maxVert, a.maxHorz, kPager);
        } else {
            continue;
        }
        windows.push_back(t.w);
    }
    ConfirmOnce(windows, [](const State& s) { return s.wm == kNormal && !s.hidden && s.mapped && !s.maxV && !s.maxH; });
}

// The question queues behind what the window manager has already been sent, so true means that
// work is done. False means no answer within a second, as when it is stopped.
bool WindowManagerIdle() { return AskWindowManager(); }

long HotCornerTick() {
    static x11reads::TickReads reads;
    // Opened by the first call and kept, so later ticks measure the reads alone. If opening
    // failed, it is not tried again and each call returns 0.
    static const bool open = reads.Open();
    return open ? reads.Tick() : 0;
}

unsigned long RequestsSent() {
    // The probe's sequence number is the count including itself, hence the subtraction. It is
    // still a request, so a difference between two calls includes the first probe: results of 50
    // and then 60 mean 9 requests in between. The reply is discarded so that it does not stay
    // stored.
    const xcb_get_input_focus_cookie_t probe = xcb_get_input_focus(c);
    xcb_discard_reply(c, probe.sequence);
    return probe.sequence - 1;
}

}  // namespace floorx11
