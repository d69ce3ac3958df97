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
    const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    const int n = xcb_get_property_value_length(reply.get()) / 4;
    return std::vector<std::uint32_t>(items, items + n);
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
        if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 32) continue;
        const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        out[i].assign(items, items + xcb_get_property_value_length(reply.get()) / 4);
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

ClientState Connection::StateOf(xcb_window_t w) {
    ClientState s;
    if (!Connected() || w == XCB_WINDOW_NONE) return s;
    // Three requests in flight at once: one round trip, not three.
    auto attrCookie = xcb_get_window_attributes(c_, w);
    auto wmCookie = xcb_get_property(c_, 0, w, WM_STATE, WM_STATE, 0, 2);
    auto netCookie = xcb_get_property(c_, 0, w, ewmh_._NET_WM_STATE, XCB_ATOM_ATOM, 0, 64);
    Reply<xcb_get_window_attributes_reply_t> attr(xcb_get_window_attributes_reply(c_, attrCookie, nullptr));
    Reply<xcb_get_property_reply_t> wm(xcb_get_property_reply(c_, wmCookie, nullptr));
    Reply<xcb_get_property_reply_t> net(xcb_get_property_reply(c_, netCookie, nullptr));
    if (!attr) return s;
    s.exists = true;
    s.mapped = attr->map_state == XCB_MAP_STATE_VIEWABLE;
    if (wm && wm->format == 32 && xcb_get_property_value_length(wm.get()) >= 4)
        s.wmState = static_cast<const std::uint32_t*>(xcb_get_property_value(wm.get()))[0];
    if (net && net->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(net.get()));
        const int n = xcb_get_property_value_length(net.get()) / 4;
        for (int i = 0; i < n; i++) {
            if (atoms[i] == ewmh_._NET_WM_STATE_HIDDEN) s.hidden = true;
            if (atoms[i] == ewmh_._NET_WM_STATE_MAXIMIZED_VERT) s.maximizedVert = true;
            if (atoms[i] == ewmh_._NET_WM_STATE_MAXIMIZED_HORZ) s.maximizedHorz = true;
            if (atoms[i] == ewmh_._NET_WM_STATE_SKIP_TASKBAR) s.skipTaskbar = true;
        }
    }
    return s;
}

std::vector<WindowFacts> Connection::ReadFacts(const std::vector<xcb_window_t>& windows,
                                               std::optional<std::vector<std::uint32_t>>* answer, bool stateOnly) {
    std::vector<WindowFacts> facts(windows.size());
    if (!Connected()) return facts;
    struct Cookies {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_property_cookie_t wmState, netState, desktop, type, hints, extents, owner;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
    };
    xcb_get_property_cookie_t answerCookie{};
    xcb_get_geometry_cookie_t echoCookie{};
    const bool echo = echoWidth_ != 0;
    if (answer && question_) {
        if (echo) echoCookie = xcb_get_geometry(c_, question_);
        else answerCookie = xcb_get_property(c_, 0, question_, ewmh_._NET_FRAME_EXTENTS, XCB_GET_PROPERTY_TYPE_ANY, 0, 4);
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
        k.geometry = xcb_get_geometry(c_, w);
        k.origin = xcb_translate_coordinates(c_, w, root_, 0, 0);
    }
    auto items32 = [](const xcb_get_property_reply_t* r) {
        std::vector<std::uint32_t> v;
        if (r && r->type != XCB_ATOM_NONE && r->format == 32) {
            const auto* p = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
            v.assign(p, p + xcb_get_property_value_length(r) / 4);
        }
        return v;
    };
    if (answer) {
        *answer = std::nullopt;
        if (question_ && echo) {
            // Carried out: the window has the width asked for. It tells no frame.
            Reply<xcb_get_geometry_reply_t> r(xcb_get_geometry_reply(c_, echoCookie, nullptr));
            if (r && r->width == echoWidth_) *answer = std::vector<std::uint32_t>{0, 0, 0, 0};
        } else if (question_) {
            Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(c_, answerCookie, nullptr));
            if (auto v = items32(r.get()); v.size() >= 4) *answer = v;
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
            if (auto v = items32(wm.get()); !v.empty()) s.wmState = v[0];
            for (std::uint32_t atom : items32(net.get())) {
                if (atom == ewmh_._NET_WM_STATE_HIDDEN) s.hidden = true;
                if (atom == ewmh_._NET_WM_STATE_MAXIMIZED_VERT) s.maximizedVert = true;
                if (atom == ewmh_._NET_WM_STATE_MAXIMIZED_HORZ) s.maximizedHorz = true;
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
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c_, k.geometry, nullptr));
        Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(c_, k.origin, nullptr));
        if (!attr) continue;
        if (auto v = items32(desktop.get()); !v.empty()) f.desktop = v[0];
        f.types = items32(type.get());
        f.owned = owner != XCB_WINDOW_NONE && owner != windows[i] && owner != root_;
        f.fixedSize = hasHints && (hints.flags & XCB_ICCCM_SIZE_HINT_P_MIN_SIZE) &&
                      (hints.flags & XCB_ICCCM_SIZE_HINT_P_MAX_SIZE) && hints.min_width == hints.max_width &&
                      hints.min_height == hints.max_height;
        if (auto v = items32(extents.get()); v.size() >= 4) f.extents = {v[0], v[1], v[2], v[3]};
        if (geometry && origin) {
            const int border = geometry->border_width;
            f.client = Rect{origin->dst_x - border, origin->dst_y - border, geometry->width + 2 * border,
                            geometry->height + 2 * border};
        }
    }
    return facts;
}

std::optional<Rect> Connection::ClientGeometry(xcb_window_t w) {
    if (!Connected() || w == XCB_WINDOW_NONE) return std::nullopt;
    auto geometryCookie = xcb_get_geometry(c_, w);
    auto originCookie = xcb_translate_coordinates(c_, w, root_, 0, 0);
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c_, geometryCookie, nullptr));
    Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(c_, originCookie, nullptr));
    if (!geometry || !origin) return std::nullopt;
    const int border = geometry->border_width;
    return Rect{origin->dst_x - border, origin->dst_y - border, geometry->width + 2 * border,
                geometry->height + 2 * border};
}

std::vector<std::uint32_t> Connection::FrameExtents(xcb_window_t w) {
    auto extents = Property32(w, ewmh_._NET_FRAME_EXTENTS, 4);
    if (!extents || extents->size() < 4) return {0, 0, 0, 0};
    return *extents;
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
    } else if (!echoWidth_) {
        // The answer is the property appearing again.
        xcb_delete_property(c_, question_, ewmh_._NET_FRAME_EXTENTS);
    }
    questionOpen_ = true;
    if (AnswersFrameQuestion()) {
        echoWidth_ = 0;
        SendToRoot(question_, ewmh_._NET_REQUEST_FRAME_EXTENTS, 0);
        return;
    }
    // The window manager is redirected our configure request and carries it
    // out in its turn; each question asks for another width than the last.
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
    }
    return *windowManager_;
}

std::vector<std::optional<std::vector<std::uint32_t>>> Connection::AskFrames(const std::vector<xcb_window_t>& windows) {
    std::vector<std::optional<std::vector<std::uint32_t>>> frames(windows.size());
    // A window manager that does not take the question would leave it
    // unanswered for the whole bound.
    if (!Connected() || windows.empty() || !AnswersFrameQuestion()) return frames;
    for (xcb_window_t w : windows) SendToRoot(w, ewmh_._NET_REQUEST_FRAME_EXTENTS, 0);
    WaitFor([&] {
        const auto read = Property32Of(windows, ewmh_._NET_FRAME_EXTENTS, 4);
        bool all = true;
        for (size_t i = 0; i < windows.size(); i++) {
            if (read[i].size() >= 4) frames[i] = read[i];
            all = all && frames[i].has_value();
        }
        return all;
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
            "Wayland のセッションです。Quorvel が整頓できるのは X のプログラム (XWayland) のウインドウだけです。";
    if (status.display.empty()) {
        status.state = DisplayState::NoDisplay;
        status.problem = "X ディスプレイがありません (DISPLAY が設定されていません)。";
    } else if (!x.Connected()) {
        status.state = DisplayState::NoDisplay;
        status.problem = "X ディスプレイ " + status.display + " に接続できません。";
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
