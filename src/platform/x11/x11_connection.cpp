// The connection of the X11 services, the display check, and the reads they
// share.
#include "platform/x11/x11_connection.h"

#include <poll.h>
#include <xcb/randr.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace qv::x11 {

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Between two polls the window manager gets the processor: on a busy machine
// it may need a few milliseconds to act on what we asked.
constexpr auto kPollInterval = std::chrono::milliseconds(2);

// The 32-bit items of a property reply; empty when there is none.
std::vector<std::uint32_t> Items32(const xcb_get_property_reply_t* r) {
    std::vector<std::uint32_t> v;
    if (r && r->type != XCB_ATOM_NONE && r->format == 32) {
        const auto* p = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
        v.assign(p, p + xcb_get_property_value_length(r) / 4);
    }
    return v;
}

bool WaylandSession() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* type = std::getenv("XDG_SESSION_TYPE");
    return (wayland && *wayland) || (type && std::strcmp(type, "wayland") == 0);
}

}  // namespace

long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

Connection& Connection::Get() {
    static Connection connection;
    return connection;
}

Connection::Connection() {
    const char* display = std::getenv("DISPLAY");
    displayName_ = display ? display : "";
    if (displayName_.empty()) return;
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return;
    }
    c_ = c;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; it.rem && i < screenNumber; i++) xcb_screen_next(&it);
    screen_ = it.data;
    root_ = screen_->root;

    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(c_, &ewmh_);
    ewmhReady_ = cookies && xcb_ewmh_init_atoms_replies(&ewmh_, cookies, nullptr);
    WM_STATE = Atom("WM_STATE");
    WM_CHANGE_STATE = Atom("WM_CHANGE_STATE");
    GTK_FRAME_EXTENTS = Atom("_GTK_FRAME_EXTENTS");

    Reply<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(c_, xcb_randr_query_version(c_, 1, 5), nullptr));
    randr_ = version && (version->major_version > 1 || version->minor_version >= 5);
}

Connection::~Connection() {
    if (ewmhReady_) xcb_ewmh_connection_wipe(&ewmh_);
    if (c_) xcb_disconnect(c_);
}

xcb_atom_t Connection::Atom(const std::string& name) {
    if (!Connected()) return XCB_ATOM_NONE;
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(name.size()), name.data()), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

bool Connection::HasWindowManager(std::string* name) {
    if (!Connected() || !ewmhReady_) return false;
    // The check window names itself: one left behind by a window manager
    // that has gone does not.
    auto check = Property32(root_, ewmh_._NET_SUPPORTING_WM_CHECK, 1);
    if (!check || check->empty()) return false;
    auto self = Property32((*check)[0], ewmh_._NET_SUPPORTING_WM_CHECK, 1);
    if (!self || self->empty() || (*self)[0] != (*check)[0]) return false;
    if (name) *name = PropertyText((*check)[0], ewmh_._NET_WM_NAME).value_or("");
    return true;
}

std::optional<std::vector<std::uint32_t>> Connection::Property32(xcb_window_t w, xcb_atom_t property,
                                                                 std::uint32_t maxItems) {
    if (!Connected() || w == XCB_WINDOW_NONE) return std::nullopt;
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, maxItems), nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 32) return std::nullopt;
    return Items32(reply.get());
}

std::vector<std::vector<std::uint32_t>> Connection::Property32Of(const std::vector<xcb_window_t>& windows,
                                                                 xcb_atom_t property, std::uint32_t maxItems) {
    std::vector<std::vector<std::uint32_t>> out(windows.size());
    if (!Connected()) return out;
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (xcb_window_t w : windows)
        cookies.push_back(xcb_get_property(c_, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, maxItems));
    for (size_t i = 0; i < windows.size(); i++) {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c_, cookies[i], nullptr));
        out[i] = Items32(reply.get());
    }
    return out;
}

std::optional<std::string> Connection::PropertyText(xcb_window_t w, xcb_atom_t property) {
    if (!Connected() || w == XCB_WINDOW_NONE) return std::nullopt;
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 8) return std::nullopt;
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<size_t>(xcb_get_property_value_length(reply.get())));
}

namespace {

// One dimension of a client's size hints; another program's numbers, so
// kept to what X can hold.
SizeSteps StepsOf(const xcb_size_hints_t& hints, std::int32_t base, std::int32_t least, std::int32_t most,
                  std::int32_t step) {
    const auto fit = [](std::int32_t v) { return std::clamp(v, 0, 0x7FFF); };
    const bool hasBase = (hints.flags & XCB_ICCCM_SIZE_HINT_BASE_SIZE) != 0;
    const bool hasLeast = (hints.flags & XCB_ICCCM_SIZE_HINT_P_MIN_SIZE) != 0;
    SizeSteps s;
    s.base = fit(hasBase ? base : hasLeast ? least : 0);
    s.least = fit(hasLeast ? least : hasBase ? base : 0);
    if (hints.flags & XCB_ICCCM_SIZE_HINT_P_MAX_SIZE) s.most = fit(most);
    if (hints.flags & XCB_ICCCM_SIZE_HINT_P_RESIZE_INC) s.step = std::max(1, fit(step));
    return s;
}

}  // namespace

std::vector<WindowFacts> Connection::ReadFacts(const std::vector<xcb_window_t>& windows,
                                               std::optional<std::vector<std::uint32_t>>* answer, bool stateOnly) {
    std::vector<WindowFacts> facts(windows.size());
    if (!Connected()) return facts;
    struct Cookies {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_property_cookie_t wmState, netState, desktop, type, hints, extents, shadow, owner;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
    };
    xcb_get_property_cookie_t answerCookie{};
    xcb_get_geometry_cookie_t echoCookie{};
    // The width first: once the window manager has carried out the configure
    // request it has also handled the frame question sent before it, so the
    // frame read after it is there if it ever answers.
    if (answer && question_) {
        echoCookie = xcb_get_geometry(c_, question_);
        if (frameAsked_)
            answerCookie = xcb_get_property(c_, 0, question_, ewmh_._NET_FRAME_EXTENTS, XCB_GET_PROPERTY_TYPE_ANY, 0, 4);
    }
    std::vector<Cookies> cookies(windows.size());
    for (size_t i = 0; i < windows.size(); i++) {
        const xcb_window_t w = windows[i];
        Cookies& k = cookies[i];
        k.attributes = xcb_get_window_attributes(c_, w);
        k.wmState = xcb_get_property(c_, 0, w, WM_STATE, WM_STATE, 0, 2);
        k.netState = xcb_get_property(c_, 0, w, ewmh_._NET_WM_STATE, XCB_ATOM_ATOM, 0, 64);
        if (stateOnly) continue;
        k.desktop = xcb_get_property(c_, 0, w, ewmh_._NET_WM_DESKTOP, XCB_GET_PROPERTY_TYPE_ANY, 0, 1);
        k.type = xcb_get_property(c_, 0, w, ewmh_._NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, 0, 32);
        k.hints = xcb_icccm_get_wm_normal_hints(c_, w);
        k.owner = xcb_icccm_get_wm_transient_for(c_, w);
        k.extents = xcb_get_property(c_, 0, w, ewmh_._NET_FRAME_EXTENTS, XCB_GET_PROPERTY_TYPE_ANY, 0, 4);
        k.shadow = xcb_get_property(c_, 0, w, GTK_FRAME_EXTENTS, XCB_GET_PROPERTY_TYPE_ANY, 0, 4);
        k.geometry = xcb_get_geometry(c_, w);
        k.origin = xcb_translate_coordinates(c_, w, root_, 0, 0);
    }
    if (answer) {
        *answer = std::nullopt;
        if (question_) {
            // Carried out: the window has the width asked for; the frame,
            // where the window manager told it.
            Reply<xcb_get_geometry_reply_t> echo(xcb_get_geometry_reply(c_, echoCookie, nullptr));
            Reply<xcb_get_property_reply_t> frame(
                frameAsked_ ? xcb_get_property_reply(c_, answerCookie, nullptr) : nullptr);
            if (auto v = Items32(frame.get()); v.size() >= 4) {
                *answer = v;
            } else if (echo && echo->width == echoWidth_) {
                *answer = std::vector<std::uint32_t>{0, 0, 0, 0};
                // It lists the frame question but left ours unanswered: it
                // answers it for the windows it manages only (fluxbox).
                if (frameAsked_) framesUnmanaged_ = false;
            }
        }
    }
    for (size_t i = 0; i < windows.size(); i++) {
        Cookies& k = cookies[i];
        WindowFacts& f = facts[i];
        Reply<xcb_get_window_attributes_reply_t> attr(xcb_get_window_attributes_reply(c_, k.attributes, nullptr));
        Reply<xcb_get_property_reply_t> wm(xcb_get_property_reply(c_, k.wmState, nullptr));
        Reply<xcb_get_property_reply_t> net(xcb_get_property_reply(c_, k.netState, nullptr));
        if (attr) {
            ClientState& s = f.state;
            s.exists = true;
            s.mapped = attr->map_state == XCB_MAP_STATE_VIEWABLE;
            if (auto v = Items32(wm.get()); !v.empty()) s.wmState = v[0];
            for (std::uint32_t atom : Items32(net.get())) {
                if (atom == ewmh_._NET_WM_STATE_HIDDEN) s.hidden = true;
                if (atom == ewmh_._NET_WM_STATE_MAXIMIZED_VERT) s.maximizedVert = true;
                if (atom == ewmh_._NET_WM_STATE_MAXIMIZED_HORZ) s.maximizedHorz = true;
                if (atom == ewmh_._NET_WM_STATE_FULLSCREEN) s.fullscreen = true;
                if (atom == ewmh_._NET_WM_STATE_SKIP_TASKBAR) s.skipTaskbar = true;
            }
        }
        if (stateOnly) continue;
        Reply<xcb_get_property_reply_t> desktop(xcb_get_property_reply(c_, k.desktop, nullptr));
        Reply<xcb_get_property_reply_t> type(xcb_get_property_reply(c_, k.type, nullptr));
        xcb_size_hints_t hints{};
        const bool hasHints = xcb_icccm_get_wm_normal_hints_reply(c_, k.hints, &hints, nullptr) != 0;
        xcb_window_t owner = XCB_WINDOW_NONE;
        if (!xcb_icccm_get_wm_transient_for_reply(c_, k.owner, &owner, nullptr)) owner = XCB_WINDOW_NONE;
        Reply<xcb_get_property_reply_t> extents(xcb_get_property_reply(c_, k.extents, nullptr));
        Reply<xcb_get_property_reply_t> shadow(xcb_get_property_reply(c_, k.shadow, nullptr));
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c_, k.geometry, nullptr));
        Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(c_, k.origin, nullptr));
        if (!attr) continue;
        if (auto v = Items32(desktop.get()); !v.empty()) f.desktop = v[0];
        f.types = Items32(type.get());
        f.owned = owner != XCB_WINDOW_NONE && owner != windows[i] && owner != root_;
        f.fixedSize = hasHints && (hints.flags & XCB_ICCCM_SIZE_HINT_P_MIN_SIZE) &&
                      (hints.flags & XCB_ICCCM_SIZE_HINT_P_MAX_SIZE) && hints.min_width == hints.max_width &&
                      hints.min_height == hints.max_height;
        if (hasHints) {
            f.widths = StepsOf(hints, hints.base_width, hints.min_width, hints.max_width, hints.width_inc);
            f.heights = StepsOf(hints, hints.base_height, hints.min_height, hints.max_height, hints.height_inc);
        }
        if (auto v = Items32(extents.get()); v.size() >= 4) f.extents = {v[0], v[1], v[2], v[3]};
        if (geometry && origin) {
            const int border = geometry->border_width;
            f.client = Rect{origin->dst_x - border, origin->dst_y - border, geometry->width + 2 * border,
                            geometry->height + 2 * border};
            // Another program's numbers: a shadow that would leave nothing of
            // the window visible is not one.
            if (auto v = Items32(shadow.get());
                v.size() >= 4 && std::max({v[0], v[1], v[2], v[3]}) <= 0xFFFF &&
                static_cast<long long>(v[0]) + v[1] < f.client->width &&
                static_cast<long long>(v[2]) + v[3] < f.client->height)
                f.shadow = {v[0], v[1], v[2], v[3]};
        }
    }
    return facts;
}

Rect Connection::ScreenRect() const {
    if (!screen_) return {};
    return Rect{0, 0, screen_->width_in_pixels, screen_->height_in_pixels};
}

Rect Connection::PrimaryMonitor() {
    if (!Connected()) return {};
    // One command sees one monitor layout.
    if (!primary_) primary_ = ReadPrimaryMonitor();
    return *primary_;
}

Rect Connection::ReadPrimaryMonitor() {
    if (randr_) {
        Reply<xcb_randr_get_monitors_reply_t> monitors(
            xcb_randr_get_monitors_reply(c_, xcb_randr_get_monitors(c_, root_, 1), nullptr));
        if (monitors) {
            std::optional<Rect> first;
            for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
                 xcb_randr_monitor_info_next(&it)) {
                const Rect r{it.data->x, it.data->y, it.data->width, it.data->height};
                if (r.width <= 0 || r.height <= 0) continue;
                if (it.data->primary) return r;
                if (!first) first = r;
            }
            if (first) return *first;
        }
    }
    return ScreenRect();
}

namespace {

// The overlap of two rectangles; empty (zero width or height) when they
// do not meet.
Rect Overlap(const Rect& a, const Rect& b) {
    const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.width, b.x + b.width), bottom = std::min(a.y + a.height, b.y + b.height);
    return Rect{left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

}  // namespace

Rect Connection::WorkArea() {
    const Rect m = PrimaryMonitor();
    if (!Connected()) return m;
    // The root's three facts in one round trip.
    const auto listCookie = xcb_get_property(c_, 0, root_, ewmh_._NET_CLIENT_LIST, XCB_ATOM_WINDOW, 0, 4096);
    const auto areaCookie = xcb_get_property(c_, 0, root_, ewmh_._NET_WORKAREA, XCB_ATOM_CARDINAL, 0, 4096);
    const auto desktopCookie = xcb_get_property(c_, 0, root_, ewmh_._NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL, 0, 1);
    Reply<xcb_get_property_reply_t> listReply(xcb_get_property_reply(c_, listCookie, nullptr));
    Reply<xcb_get_property_reply_t> areaReply(xcb_get_property_reply(c_, areaCookie, nullptr));
    Reply<xcb_get_property_reply_t> desktopReply(xcb_get_property_reply(c_, desktopCookie, nullptr));
    const std::vector<xcb_window_t> listed = Items32(listReply.get());
    const std::vector<std::uint32_t> areas = Items32(areaReply.get());
    const std::vector<std::uint32_t> current = Items32(desktopReply.get());

    // One rectangle per desktop; the current one's, else the first.
    std::optional<Rect> published;
    if (areas.size() >= 4) {
        size_t at = 0;
        if (!current.empty() && (static_cast<size_t>(current[0]) + 1) * 4 <= areas.size()) at = 4 * current[0];
        const auto item = [&](size_t i) { return static_cast<int>(std::min<std::uint32_t>(areas[at + i], 0x7FFF)); };
        published = Rect{item(0), item(1), item(2), item(3)};
    }
    std::vector<xcb_window_t> windows = listed;
    if (!published) {
        const std::vector<xcb_window_t> unlisted = UnlistedWindows(listed);
        windows.insert(windows.end(), unlisted.begin(), unlisted.end());
    }

    // Every window's strut, desktop and map state asked at once.
    struct Cookies {
        xcb_get_property_cookie_t desktop, partial, whole;
        xcb_get_window_attributes_cookie_t attributes;
    };
    std::vector<Cookies> cookies(windows.size());
    for (size_t i = 0; i < windows.size(); i++) {
        const xcb_window_t w = windows[i];
        cookies[i].desktop = xcb_get_property(c_, 0, w, ewmh_._NET_WM_DESKTOP, XCB_GET_PROPERTY_TYPE_ANY, 0, 1);
        cookies[i].partial = xcb_get_property(c_, 0, w, ewmh_._NET_WM_STRUT_PARTIAL, XCB_GET_PROPERTY_TYPE_ANY, 0, 12);
        cookies[i].whole = xcb_get_property(c_, 0, w, ewmh_._NET_WM_STRUT, XCB_GET_PROPERTY_TYPE_ANY, 0, 4);
        cookies[i].attributes = xcb_get_window_attributes(c_, w);
    }
    const Rect screen = ScreenRect();
    int left = m.x, top = m.y, right = m.x + m.width, bottom = m.y + m.height;
    for (size_t i = 0; i < windows.size(); i++) {
        Reply<xcb_get_property_reply_t> desktop(xcb_get_property_reply(c_, cookies[i].desktop, nullptr));
        Reply<xcb_get_property_reply_t> partial(xcb_get_property_reply(c_, cookies[i].partial, nullptr));
        Reply<xcb_get_property_reply_t> whole(xcb_get_property_reply(c_, cookies[i].whole, nullptr));
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c_, cookies[i].attributes, nullptr));
        // A window the window manager does not list counts only while it is
        // shown: a hidden bar leaves its property behind.
        if (i >= listed.size() && (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)) continue;
        const std::vector<std::uint32_t> on = Items32(desktop.get());
        if (!on.empty() && on[0] != kAllDesktops && !current.empty() && on[0] != current[0]) continue;
        // left, right, top, bottom widths; then the start and end of each
        // along its edge (whole edges for the older property).
        std::vector<std::uint32_t> s = Items32(partial.get());
        if (s.size() < 12) {
            const std::vector<std::uint32_t> w = Items32(whole.get());
            if (w.size() < 4) continue;
            s = {w[0], w[1], w[2], w[3], 0, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF};
        }
        // A range of 0 to 0 is a bar that gave its width alone (awesome's
        // wibar): the whole edge, as the older property.
        auto spans = [](std::uint32_t from, std::uint32_t to, int lo, int hi) {
            if (from == 0 && to == 0) return true;
            return static_cast<long long>(from) < hi && static_cast<long long>(to) >= lo;
        };
        auto width = [](std::uint32_t v) { return static_cast<int>(std::min<std::uint32_t>(v, 0x7FFF)); };
        // Each strut is measured from the edge of the whole screen; it
        // bites into the primary monitor only where it reaches over it.
        if (s[0] > 0 && spans(s[4], s[5], m.y, m.y + m.height)) left = std::max(left, width(s[0]));
        if (s[1] > 0 && spans(s[6], s[7], m.y, m.y + m.height)) right = std::min(right, screen.width - width(s[1]));
        if (s[2] > 0 && spans(s[8], s[9], m.x, m.x + m.width)) top = std::max(top, width(s[2]));
        if (s[3] > 0 && spans(s[10], s[11], m.x, m.x + m.width))
            bottom = std::min(bottom, screen.height - width(s[3]));
    }
    // Struts that leave nothing are a panel's mistake, not a work area.
    Rect area = right > left && bottom > top ? Rect{left, top, right - left, bottom - top} : m;
    // The window manager's area spans every monitor, so the struts above
    // still say which monitor a panel is on; what it leaves out besides
    // (panels without a strut, or not in its list) is left out here too. An
    // area that misses the primary monitor altogether is not believed.
    if (published) {
        const Rect both = Overlap(area, *published);
        if (both.width > 0 && both.height > 0) area = both;
    }
    return area;
}

// The root's children and theirs (a window manager that reparents its
// panels puts them one level down), asked for together, less the listed.
std::vector<xcb_window_t> Connection::UnlistedWindows(const std::vector<xcb_window_t>& listed) {
    std::vector<xcb_window_t> out;
    Reply<xcb_query_tree_reply_t> top(xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr));
    if (!top) return out;
    const xcb_window_t* children = xcb_query_tree_children(top.get());
    const int count = xcb_query_tree_children_length(top.get());
    std::vector<xcb_query_tree_cookie_t> cookies;
    cookies.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; i++) cookies.push_back(xcb_query_tree(c_, children[i]));
    out.assign(children, children + count);
    for (auto cookie : cookies) {
        Reply<xcb_query_tree_reply_t> below(xcb_query_tree_reply(c_, cookie, nullptr));
        if (!below) continue;
        const xcb_window_t* inner = xcb_query_tree_children(below.get());
        out.insert(out.end(), inner, inner + xcb_query_tree_children_length(below.get()));
    }
    out.erase(std::remove_if(out.begin(), out.end(),
                             [&](xcb_window_t w) {
                                 return std::find(listed.begin(), listed.end(), w) != listed.end();
                             }),
              out.end());
    return out;
}

std::vector<xcb_window_t> Connection::StackingOrder() {
    auto list = Property32(root_, ewmh_._NET_CLIENT_LIST_STACKING);
    return list ? *list : std::vector<xcb_window_t>{};
}

std::vector<xcb_window_t> Connection::ClientList() {
    auto list = Property32(root_, ewmh_._NET_CLIENT_LIST);
    return list ? *list : std::vector<xcb_window_t>{};
}

std::optional<std::uint32_t> Connection::CurrentDesktop() {
    auto current = Property32(root_, ewmh_._NET_CURRENT_DESKTOP, 1);
    if (!current || current->empty()) return std::nullopt;
    return (*current)[0];
}

void Connection::DrainEvents() {
    if (!Connected()) return;
    while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
        if ((event->response_type & 0x7F) == XCB_SELECTION_REQUEST) {
            const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
            xcb_selection_notify_event_t refusal{};
            refusal.response_type = XCB_SELECTION_NOTIFY;
            refusal.time = request->time;
            refusal.requestor = request->requestor;
            refusal.selection = request->selection;
            refusal.target = request->target;
            refusal.property = XCB_ATOM_NONE;
            xcb_send_event(c_, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&refusal));
            xcb_flush(c_);
        }
        std::free(event);
    }
}

void Connection::SendToRoot(xcb_window_t w, xcb_atom_t type, std::uint32_t d0, std::uint32_t d1,
                            std::uint32_t d2, std::uint32_t d3, std::uint32_t d4) {
    if (!Connected()) return;
    DrainEvents();
    const xcb_client_message_event_t event = ClientMessage(w, type, {d0, d1, d2, d3, d4});
    xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c_);
}

xcb_window_t Connection::MakeHiddenWindow(bool overrideRedirect) {
    if (!Connected()) return XCB_WINDOW_NONE;
    const xcb_window_t w = xcb_generate_id(c_);
    const std::uint32_t values[] = {overrideRedirect ? 1u : 0u};
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, root_, -100, -100, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_flush(c_);
    return w;
}

void Connection::SendQuestion() {
    if (!Connected()) return;
    // A question left unanswered may still be answered late, and that answer
    // must not pass for the next one's: the next asks through a new window.
    if (question_ && questionOpen_) {
        answers_ = false;
        xcb_destroy_window(c_, question_);
        question_ = XCB_WINDOW_NONE;
    }
    if (!question_) {
        question_ = MakeHiddenWindow(false);
        const std::uint32_t events[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
        xcb_change_window_attributes(c_, question_, XCB_CW_EVENT_MASK, events);
        const xcb_atom_t normal = ewmh_._NET_WM_WINDOW_TYPE_NORMAL;
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, question_, ewmh_._NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, 32, 1,
                            &normal);
    } else if (frameAsked_) {
        // The answer is the property appearing again.
        xcb_delete_property(c_, question_, ewmh_._NET_FRAME_EXTENTS);
    }
    questionOpen_ = true;
    // The frame question where the window manager lists it and has not been
    // seen to leave it unanswered for a window it does not manage, and
    // after it always the configure request, which every window manager
    // carries out in its turn: whichever answer comes first, no question
    // waits for one that never comes. Each asks for another width than the
    // last.
    frameAsked_ = AnswersFrameQuestion();
    if (frameAsked_) SendToRoot(question_, ewmh_._NET_REQUEST_FRAME_EXTENTS, 0);
    echoWidth_ = static_cast<std::uint16_t>(echoWidth_ % 64 + 2);
    const std::uint32_t width[] = {echoWidth_};
    DrainEvents();
    xcb_configure_window(c_, question_, XCB_CONFIG_WINDOW_WIDTH, width);
    xcb_flush(c_);
}

void Connection::QuestionAnswered() {
    questionOpen_ = false;
    answers_ = true;
}

void Connection::Settle() {
    if (!Connected()) return;
    if (!answers_) {
        SendQuestion();
        return;
    }
    AskWindowManager();
}

std::optional<std::vector<std::uint32_t>> Connection::AskWindowManager() {
    if (!Connected()) return std::nullopt;
    SendQuestion();
    std::optional<std::vector<std::uint32_t>> extents;
    WaitFor([&] {
        ReadFacts({}, &extents);
        return extents.has_value();
    });
    if (extents) QuestionAnswered();
    else answers_ = false;
    return extents;
}

bool Connection::Supports(xcb_atom_t message) {
    if (!supported_) supported_ = Property32(root_, ewmh_._NET_SUPPORTED).value_or(std::vector<std::uint32_t>{});
    return std::find(supported_->begin(), supported_->end(), message) != supported_->end();
}

const std::string& Connection::WindowManagerName() {
    if (!windowManager_) {
        std::string name;
        windowManager_ = HasWindowManager(&name) ? name : std::string();
        // Another window manager: what was seen of the last one is not known of it.
        if (*windowManager_ != lastWindowManager_) framesUnmanaged_ = true;
        lastWindowManager_ = *windowManager_;
    }
    return *windowManager_;
}

std::vector<std::optional<std::vector<std::uint32_t>>> Connection::AskFrames(const std::vector<xcb_window_t>& windows) {
    std::vector<std::optional<std::vector<std::uint32_t>>> frames(windows.size());
    // A window manager that does not take the question would leave it
    // unanswered for the whole bound.
    if (!Connected() || windows.empty() || !AnswersFrameQuestion()) return frames;
    for (xcb_window_t w : windows) SendToRoot(w, ewmh_._NET_REQUEST_FRAME_EXTENTS, 0);
    // The question after them: once it is answered without a frame, the
    // window manager has passed over these windows' requests as well.
    SendQuestion();
    bool passedOver = false;
    WaitFor([&] {
        std::optional<std::vector<std::uint32_t>> question;
        ReadFacts({}, &question);
        if (question) QuestionAnswered();
        const auto read = Property32Of(windows, ewmh_._NET_FRAME_EXTENTS, 4);
        bool all = true;
        for (size_t i = 0; i < windows.size(); i++) {
            if (read[i].size() >= 4) frames[i] = read[i];
            all = all && frames[i].has_value();
        }
        passedOver = question && !AnswersFrameQuestion();
        return all || passedOver;
    });
    return frames;
}

void Connection::NewCommand() {
    boundLeftMs_ = kCommandBoundMs;
    primary_.reset();
    supported_.reset();
    windowManager_.reset();
}

bool Connection::WaitStep(long long startMs, int boundMs) {
    const long long left = boundMs - (NowMs() - startMs);
    if (left <= 0) return false;
    // Woken early by any event: the window manager's answer to the question
    // is a property change on our window, so it is seen the moment it comes.
    pollfd ready{xcb_get_file_descriptor(c_), POLLIN, 0};
    const int step = static_cast<int>(std::min<long long>(left, kPollInterval.count()));
    if (::poll(&ready, 1, step) > 0) DrainEvents();
    return true;
}

DisplayStatus CheckDisplay() {
    DisplayStatus status;
    Connection& x = Connection::Get();
    status.display = x.DisplayName();
    status.wayland = WaylandSession();
    if (status.wayland)
        status.waylandNote =
            "this is a Wayland session: Quorvel can arrange only the windows of X programs (XWayland)";
    // Without a display there is nothing to show a message box in: these
    // texts go to the command line, which speaks English throughout.
    if (status.display.empty()) {
        status.state = DisplayState::NoDisplay;
        status.problem = "no X display (DISPLAY is not set)";
    } else if (!x.Connected()) {
        status.state = DisplayState::NoDisplay;
        status.problem = "cannot connect to the X display " + status.display;
    } else if (!x.HasWindowManager(&status.windowManager)) {
        status.state = DisplayState::NoWindowManager;
        status.problem =
            "EWMH に対応したウインドウマネージャーが動いていないため、ウインドウを整頓できません。";
    } else {
        status.state = DisplayState::Ready;
    }
    return status;
}

std::string WindowTitle(HWND hWnd) {
    Connection& x = Connection::Get();
    const xcb_window_t w = ToWindow(hWnd);
    if (auto name = x.PropertyText(w, x.Ewmh()->_NET_WM_NAME)) return *name;
    return x.PropertyText(w, XCB_ATOM_WM_NAME).value_or("");
}

}  // namespace qv::x11
