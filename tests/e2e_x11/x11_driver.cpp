// The driver's view of the X11 desktop: one xcb connection of its own,
// property reads that treat a window gone in the meantime as "no such
// property", and xdotool for the pointer and the keys.
#include "e2e_x11/x11_driver.h"

#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <utility>


namespace x11e2e {

namespace {

xcb_connection_t* conn = nullptr;
xcb_window_t root = 0;
const xcb_screen_t* screen = nullptr;

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> Own(T* p) {
    return Reply<T>(p, &std::free);
}

// Atoms are the server's: the cache belongs to the connection.
std::map<std::string, xcb_atom_t> atoms;

// A property's 32-bit values (windows, cardinals, atoms); empty when the
// window or the property is not there.
std::vector<uint32_t> Values32(Window w, const char* property, xcb_atom_t type = XCB_ATOM_ANY) {
    auto r = Own(xcb_get_property_reply(conn, xcb_get_property(conn, 0, w, Atom(property), type, 0, 4096), nullptr));
    std::vector<uint32_t> out;
    if (!r || r->format != 32) return out;
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
    out.assign(v, v + xcb_get_property_value_length(r.get()) / 4);
    return out;
}

std::string Text(Window w, const char* property) {
    auto r = Own(xcb_get_property_reply(conn, xcb_get_property(conn, 0, w, Atom(property), XCB_ATOM_ANY, 0, 4096),
                                        nullptr));
    if (!r || r->format != 8) return "";
    return std::string(static_cast<const char*>(xcb_get_property_value(r.get())),
                       xcb_get_property_value_length(r.get()));
}

bool Has(const std::vector<uint32_t>& values, xcb_atom_t atom) {
    for (uint32_t v : values)
        if (v == atom) return true;
    return false;
}

std::vector<Window> Children(Window w) {
    auto r = Own(xcb_query_tree_reply(conn, xcb_query_tree(conn, w), nullptr));
    std::vector<Window> out;
    if (!r) return out;
    const xcb_window_t* c = xcb_query_tree_children(r.get());
    out.assign(c, c + xcb_query_tree_children_length(r.get()));
    return out;
}

void Subtree(Window w, std::vector<Window>& out) {
    for (Window c : Children(w)) {
        out.push_back(c);
        Subtree(c, out);
    }
}

uint32_t CurrentDesktop() {
    const std::vector<uint32_t> v = Values32(root, "_NET_CURRENT_DESKTOP");
    return v.empty() ? 0 : v[0];
}

bool TargetType(Window w) {
    const std::vector<uint32_t> types = Values32(w, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM);
    for (const char* tool : {"_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_WINDOW_TYPE_TOOLBAR",
                             "_NET_WM_WINDOW_TYPE_MENU", "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_WINDOW_TYPE_SPLASH",
                             "_NET_WM_WINDOW_TYPE_NOTIFICATION"})
        if (!types.empty() && types[0] == Atom(tool)) return false;
    // Off the taskbar marks a tool window unless the window is owned (transient for another).
    const std::vector<uint32_t> owner = Values32(w, "WM_TRANSIENT_FOR", XCB_ATOM_WINDOW);
    if (!owner.empty() && owner[0] != 0 && owner[0] != w && owner[0] != root) return true;
    return !Has(Values32(w, "_NET_WM_STATE", XCB_ATOM_ATOM), Atom("_NET_WM_STATE_SKIP_TASKBAR"));
}

int RunXdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    const pid_t pid = Spawn(args);
    return pid < 0 ? -1 : WaitForExit(pid);
}

}  // namespace

xcb_atom_t Atom(const char* name) {
    auto it = atoms.find(name);
    if (it != atoms.end()) return it->second;
    auto r = Own(xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, std::strlen(name), name), nullptr));
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    atoms[name] = atom;
    return atom;
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return condition();
        SleepMs(10);
    }
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string RectText(const Rect& r) {
    char text[96];
    std::snprintf(text, sizeof text, "(%d,%d)-(%d,%d)", r.left, r.top, r.right, r.bottom);
    return text;
}

bool Connect() {
    if (conn) return true;
    conn = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(conn)) {
        std::fprintf(stderr, "e2e: no X display (DISPLAY=%s)\n", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        xcb_disconnect(conn);
        conn = nullptr;
        return false;
    }
    screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
    root = screen->root;
    if (Values32(root, "_NET_SUPPORTING_WM_CHECK").empty()) {
        std::fprintf(stderr, "e2e: the display's window manager speaks no EWMH\n");
        return false;
    }
    return true;
}

std::vector<Window> ClientStacking() {
    const std::vector<uint32_t> v = Values32(root, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW);
    return std::vector<Window>(v.begin(), v.end());
}

bool Exists(Window w) {
    return Own(xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, w), nullptr)) != nullptr;
}

std::string Name(Window w) {
    std::string name = Text(w, "_NET_WM_NAME");
    return name.empty() ? Text(w, "WM_NAME") : name;
}

pid_t PidOf(Window w) {
    const std::vector<uint32_t> v = Values32(w, "_NET_WM_PID", XCB_ATOM_CARDINAL);
    return v.empty() ? 0 : static_cast<pid_t>(v[0]);
}

bool Iconic(Window w) {
    const std::vector<uint32_t> state = Values32(w, "WM_STATE");
    if (!state.empty() && state[0] == XCB_ICCCM_WM_STATE_ICONIC) return true;
    return Has(Values32(w, "_NET_WM_STATE", XCB_ATOM_ATOM), Atom("_NET_WM_STATE_HIDDEN"));
}

bool Maximized(Window w) {
    const std::vector<uint32_t> state = Values32(w, "_NET_WM_STATE", XCB_ATOM_ATOM);
    return Has(state, Atom("_NET_WM_STATE_MAXIMIZED_VERT")) && Has(state, Atom("_NET_WM_STATE_MAXIMIZED_HORZ"));
}

bool Mapped(Window w) {
    auto a = Own(xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, w), nullptr));
    return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
}

Rect AbsoluteRect(Window w) {
    auto g = Own(xcb_get_geometry_reply(conn, xcb_get_geometry(conn, w), nullptr));
    auto t = Own(xcb_translate_coordinates_reply(conn, xcb_translate_coordinates(conn, w, root, 0, 0), nullptr));
    if (!g || !t) return {};
    return {t->dst_x, t->dst_y, t->dst_x + g->width, t->dst_y + g->height};
}

Rect FrameRect(Window w) {
    Rect r = AbsoluteRect(w);
    const std::vector<uint32_t> e = Values32(w, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
    if (e.size() == 4) {
        r.left -= static_cast<int>(e[0]);
        r.right += static_cast<int>(e[1]);
        r.top -= static_cast<int>(e[2]);
        r.bottom += static_cast<int>(e[3]);
    }
    return r;
}

// Of the display read now: OnDisplay may have pointed the driver elsewhere.
Rect ScreenRect() {
    const xcb_screen_t* now = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
    return {0, 0, now->width_in_pixels, now->height_in_pixels};
}

// Without _NET_WORKAREA (i3, awesome): the screen less the edges the shown
// top-level windows reserve (a bar's strut), each along its whole edge.
Rect ScreenLessStruts() {
    Rect r = ScreenRect();
    const Rect screen = r;
    for (Window w : Children(root)) {
        if (!Mapped(w)) continue;
        std::vector<uint32_t> s = Values32(w, "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL);
        if (s.size() < 4) s = Values32(w, "_NET_WM_STRUT", XCB_ATOM_CARDINAL);
        if (s.size() < 4) continue;
        r.left = std::max(r.left, static_cast<int>(s[0]));
        r.right = std::min(r.right, screen.right - static_cast<int>(s[1]));
        r.top = std::max(r.top, static_cast<int>(s[2]));
        r.bottom = std::min(r.bottom, screen.bottom - static_cast<int>(s[3]));
    }
    return r;
}

Rect WorkArea() {
    const std::vector<uint32_t> v = Values32(root, "_NET_WORKAREA", XCB_ATOM_CARDINAL);
    const size_t at = 4 * CurrentDesktop();
    if (v.size() < at + 4) return ScreenLessStruts();
    const int x = static_cast<int>(v[at]), y = static_cast<int>(v[at + 1]);
    return {x, y, x + static_cast<int>(v[at + 2]), y + static_cast<int>(v[at + 3])};
}

int CaptionHeight(Window decorated) {
    const std::vector<uint32_t> e = Values32(decorated, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
    return e.size() == 4 ? static_cast<int>(e[2]) : 0;
}

Window ActiveWindow() {
    const std::vector<uint32_t> v = Values32(root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    return v.empty() ? 0 : v[0];
}

// A window of the driver's asks for its frame extents; the window manager
// handles its requests in order, so the answer comes after everything sent
// to it before. A connection of its own: stopped amid its work, the window
// manager may hold the server grabbed, and then nobody gets through.
bool WindowManagerIdle() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_window_t top = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, top, -100, -100, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t extents = Atom("_NET_FRAME_EXTENTS");
    xcb_client_message_event_t ask{};
    ask.response_type = XCB_CLIENT_MESSAGE;
    ask.format = 32;
    ask.window = w;
    ask.type = Atom("_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(c, 0, top, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ask));
    xcb_flush(c);
    const bool answered = WaitUntil([&] {
        auto r = Own(xcb_get_property_reply(c, xcb_get_property(c, 0, w, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
        return r && r->format == 32 && xcb_get_property_value_length(r.get()) == 16;
    });
    xcb_disconnect(c);
    return answered;
}

std::vector<Window> TargetWindows(bool skipIconic, pid_t except) {
    const uint32_t desktop = CurrentDesktop();
    std::vector<Window> out;
    for (Window w : ClientStacking()) {
        if (except && PidOf(w) == except) continue;
        const std::vector<uint32_t> d = Values32(w, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL);
        if (!d.empty() && d[0] != desktop && d[0] != 0xFFFFFFFFu) continue;
        const std::vector<uint32_t> state = Values32(w, "WM_STATE");
        if (state.empty() || state[0] == XCB_ICCCM_WM_STATE_WITHDRAWN) continue;
        if (!TargetType(w)) continue;
        const Rect r = FrameRect(w);
        if (r.Width() <= 0 || r.Height() <= 0) continue;
        if (skipIconic && Iconic(w)) continue;
        out.push_back(w);
    }
    return out;
}

std::string Describe(Window w) {
    char text[512];
    if (!Exists(w)) {
        std::snprintf(text, sizeof text, "0x%x (gone)", w);
        return text;
    }
    std::snprintf(text, sizeof text, "0x%x \"%s\" pid %d %s%s%s%s", w, Name(w).c_str(), static_cast<int>(PidOf(w)),
                  RectText(FrameRect(w)).c_str(), Iconic(w) ? " iconic" : "", Maximized(w) ? " maximized" : "",
                  Mapped(w) ? "" : " unmapped");
    return text;
}

std::string DescribeDesktop() {
    std::string out = "desktop, bottom first (work area " + RectText(WorkArea()) + "):\n";
    for (Window w : ClientStacking()) out += "  " + Describe(w) + "\n";
    for (Window w : Children(root)) {
        auto a = Own(xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, w), nullptr));
        if (a && a->override_redirect && a->map_state == XCB_MAP_STATE_VIEWABLE)
            out += "  unmanaged " + Describe(w) + "\n";
    }
    const Point p = Pointer();
    out += "  pointer at " + std::to_string(p.x) + "," + std::to_string(p.y) + "; active 0x";
    char active[16];
    std::snprintf(active, sizeof active, "%x", ActiveWindow());
    return out + active + "\n";
}

namespace {

Window TrayOwner() {
    auto owner = Own(xcb_get_selection_owner_reply(
        conn, xcb_get_selection_owner(conn, Atom("_NET_SYSTEM_TRAY_S0")), nullptr));
    return owner ? owner->owner : 0;
}

}  // namespace

bool TrayHostRunning() { return TrayOwner() != 0; }

std::string WindowManagerName() {
    const std::vector<uint32_t> check = Values32(root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW);
    return check.empty() ? "" : Text(check[0], "_NET_WM_NAME");
}

std::vector<Window> TrayIcons(pid_t pid) {
    const Window owner = TrayOwner();
    std::vector<Window> out;
    if (!owner) return out;
    // The tray host docks icons into windows of its own; those are the
    // managed windows of its process (or, when it names none, all of them).
    const pid_t host = PidOf(owner);
    std::vector<Window> tree;
    const std::vector<uint32_t> clients = Values32(root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW);
    for (Window w : clients)
        if (!host || PidOf(w) == host) Subtree(w, tree);
    // Without a window manager the host's windows are the root's children.
    if (tree.empty() && host)
        for (Window w : Children(root))
            if (PidOf(w) == host) Subtree(w, tree);
    // A tray that is part of the window manager (IceWM's taskbar) is no
    // managed window: an icon is then an embedded window anywhere below a
    // child of the root, other than a managed client (Qt's own windows speak
    // XEmbed too).
    if (tree.empty())
        for (Window top : Children(root)) Subtree(top, tree);
    for (Window w : tree) {
        // A managed window is no icon, though it may speak XEmbed (GTK 3's
        // and Qt's windows all do: xfce4-panel's own, say).
        if (std::find(clients.begin(), clients.end(), w) != clients.end()) continue;
        // Nor is a window of the tray host's own: xfce4-panel's tray plugin
        // runs in a process of its own, plugged into the panel by XEmbed.
        if (host && PidOf(w) == host) continue;
        if (Values32(w, "_XEMBED_INFO").empty()) continue;
        if (pid && PidOf(w) != pid) continue;
        out.push_back(w);
    }
    return out;
}

namespace {

// Mapped override-redirect top-level windows of a process, tooltips or not.
std::vector<Window> Unmanaged(pid_t pid, bool tooltips) {
    std::vector<Window> out;
    for (Window w : Children(root)) {
        auto a = Own(xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, w), nullptr));
        if (!a || !a->override_redirect || a->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        if (PidOf(w) != pid) continue;
        // Qt types its menus as normal windows; a tooltip says what it is.
        if (Has(Values32(w, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM), Atom("_NET_WM_WINDOW_TYPE_TOOLTIP")) == tooltips)
            out.push_back(w);
    }
    return out;
}

}  // namespace

std::vector<Window> PopupMenus(pid_t pid) { return Unmanaged(pid, false); }

std::vector<Window> Tooltips(pid_t pid) { return Unmanaged(pid, true); }

std::vector<Window> TopLevelsOf(pid_t pid, const std::string& title) {
    std::vector<Window> out;
    for (Window w : Children(root)) {
        auto a = Own(xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, w), nullptr));
        if (a && a->map_state == XCB_MAP_STATE_VIEWABLE && PidOf(w) == pid && Name(w) == title) out.push_back(w);
    }
    return out;
}

OnDisplay::OnDisplay(const std::string& name) : c_(xcb_connect(name.c_str(), nullptr)) {
    const char* display = std::getenv("DISPLAY");
    hadDisplay_ = display != nullptr;
    if (display) display_ = display;
    if (xcb_connection_has_error(c_)) return;
    std::swap(conn, c_);
    std::swap(atoms, atoms_);
    root_ = std::exchange(root, xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root);
    // xdotool, like every program the driver starts, finds it there.
    ::setenv("DISPLAY", name.c_str(), 1);
    switched_ = true;
}

OnDisplay::~OnDisplay() {
    if (switched_) {
        std::swap(conn, c_);
        std::swap(atoms, atoms_);
        root = root_;
        if (hadDisplay_) ::setenv("DISPLAY", display_.c_str(), 1);
        else ::unsetenv("DISPLAY");
    }
    xcb_disconnect(c_);
}

std::vector<Window> ShownWindowsOf(pid_t pid, const std::string& title) {
    std::vector<Window> out;
    for (Window w : ClientStacking())
        if (PidOf(w) == pid && Name(w) == title && Mapped(w) && !Iconic(w)) out.push_back(w);
    return out;
}

Window OwnerOf(Window w) {
    const std::vector<uint32_t> owner = Values32(w, "WM_TRANSIENT_FOR", XCB_ATOM_WINDOW);
    return owner.empty() ? 0 : owner[0];
}

// The strictest of the common taskbars' rules (tint2's, Plasma's): a managed
// window is listed unless it asks not to be, or is transient for a window
// that is listed (it then goes under its owner's button).
bool ListedInTaskbars(Window w) {
    const std::vector<Window> managed = ClientStacking();
    auto listedOnItsOwn = [&](Window x) {
        return std::find(managed.begin(), managed.end(), x) != managed.end() &&
               !Has(Values32(x, "_NET_WM_STATE", XCB_ATOM_ATOM), Atom("_NET_WM_STATE_SKIP_TASKBAR"));
    };
    if (!listedOnItsOwn(w)) return false;
    const Window owner = OwnerOf(w);
    return !(owner && owner != w && owner != root && listedOnItsOwn(owner));
}

Point Pointer() {
    auto p = Own(xcb_query_pointer_reply(conn, xcb_query_pointer(conn, root), nullptr));
    return p ? Point{p->root_x, p->root_y} : Point{-1, -1};
}

Window WindowUnderPointer() {
    // Each query names the child of the window asked that holds the pointer;
    // the deepest one is where the server sends a press.
    Window at = root, child = root;
    while (child) {
        at = child;
        auto p = Own(xcb_query_pointer_reply(conn, xcb_query_pointer(conn, at), nullptr));
        child = p && p->same_screen ? p->child : 0;
    }
    return at;
}

bool PointerGrabbed() {
    // A grab of another client's refuses ours: the press would go to it.
    auto g = Own(xcb_grab_pointer_reply(conn,
                                        xcb_grab_pointer(conn, 0, root, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                                                         XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                                        nullptr));
    if (!g) return true;
    if (g->status == XCB_GRAB_STATUS_SUCCESS) {
        xcb_ungrab_pointer(conn, XCB_CURRENT_TIME);
        xcb_flush(conn);
        return false;
    }
    return true;
}

bool MoveCursor(int x, int y) {
    if (RunXdotool({"mousemove", std::to_string(x), std::to_string(y)}) != 0) return false;
    return WaitUntil([&] {
        const Point p = Pointer();
        return p.x == x && p.y == y;
    }, 3000);
}

Window RestPointerOnIcon(pid_t pid) {
    Window icon = 0;
    Point at{-1, -1};
    const bool resting = WaitUntil([&] {
        const std::vector<Window> icons = TrayIcons(pid);
        if (icons.size() != 1 || !Mapped(icons.front())) return false;
        icon = icons.front();
        const Rect r = AbsoluteRect(icon);
        if (r.Width() <= 0) return false;
        const Point centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        if (centre.x != at.x || centre.y != at.y) {
            at = centre;
            if (!MoveCursor(at.x, at.y)) return false;
        }
        return WindowUnderPointer() == icon;
    });
    return resting ? icon : 0;
}

bool Click(int button) { return RunXdotool({"click", std::to_string(button)}) == 0; }

bool ClickAt(int x, int y, int button) { return MoveCursor(x, y) && Click(button); }

bool PressKeys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"key", "--delay", "30"};
    args.insert(args.end(), keys.begin(), keys.end());
    return RunXdotool(args) == 0;
}

bool PressKey(const std::string& key) { return PressKeys({key}); }

bool TypeText(const std::string& text) { return RunXdotool({"type", "--delay", "30", "--", text}) == 0; }

pid_t Spawn(const std::vector<std::string>& argv, const std::string& workDir, const std::vector<std::string>& env) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(126);
        for (const std::string& e : env) {
            const size_t eq = e.find('=');
            if (eq == std::string::npos) unsetenv(e.c_str());
            else setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

int WaitForExit(pid_t pid, int timeoutMs) {
    int status = 0;
    pid_t done = 0;
    WaitUntil([&] {
        done = waitpid(pid, &status, WNOHANG);
        return done != 0;
    }, timeoutMs);
    if (done != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool ProcessAlive(pid_t pid) {
    // Looks without reaping, so a later WaitForExit still gets the status.
    siginfo_t info{};
    return pid > 0 && waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

}  // namespace x11e2e
