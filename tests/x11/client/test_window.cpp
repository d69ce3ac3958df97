// quorvel-test-window: plain X11 client windows with chosen types, states,
// size hints and behaviours, for tests of window tidying against a real
// window manager. See README.md beside this file for the options.
//
// Once every window is managed it prints one line, "ready 0x<id> ...", and
// then serves its windows until it is closed, killed or told to exit.
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Turns a command line into a set of choices, creates the windows with those choices as X
// properties, waits until a window manager has taken each of them on, then answers close requests
// in an event loop. The command line is parsed first, so a wrong option is reported without a
// display. The connection and the root window are globals that main fills in before it calls a
// helper that talks to the server. Properties are written before a window is mapped, and the ready
// line is printed only after the wait, so a reader of that line can act on the windows at once.
struct Options {
    std::string title = "test window";
    std::string type = "normal";
    int x = 100, y = 100, width = 300, height = 200;
    bool maximized = false, skipTaskbar = false, minimized = false, sticky = false;
    bool maximizedHorz = false, maximizedVert = false, fullscreen = false;
    // A negative number leaves _NET_WM_DESKTOP unset, so the window manager picks the desktop.
    long desktop = -1;
    bool fixedSize = false;
    // Zero means the option was not given. MakeWindow tests just the width of each pair, which is
    // enough because ParseSize accepts no zero.
    int minW = 0, minH = 0, maxW = 0, maxH = 0, incW = 0, incH = 0, baseW = 0, baseH = 0;
    bool ignoreClose = false, noDeleteProtocol = false, withdrawOnClose = false, noInput = false;
    std::string owner;  // WM_TRANSIENT_FOR: "hidden" (a window of ours never mapped) or "root"
    long exitAfterMs = -1;
    std::vector<long> strut;  // 4 or 12 values
    std::vector<long> shadow;  // _GTK_FRAME_EXTENTS: left, right, top, bottom
    int windows = 1;
};

// Exit status 2 marks a wrong command line, while main returns 1 for display and window manager
// failures. Being noreturn, it lets the callers carry on without handling a bad value.
[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr,
                 "quorvel-test-window: %s\n"
                 "usage: quorvel-test-window [--title T] [--type normal|dialog|utility|toolbar|dock|desktop|menu|\n"
                 "         splash|notification|none] [--geometry WxH+X+Y] [--state maximized|maximized-horz|\n"
                 "         maximized-vert|fullscreen|minimized|skip-taskbar|sticky]... [--desktop N] [--fixed-size]\n"
                 "         [--min WxH] [--max WxH] [--resize-inc WxH] [--base WxH] [--ignore-close]\n"
                 "         [--no-delete-protocol] [--withdraw-on-close] [--exit-after MS]\n"
                 "         [--strut L,R,T,B[,8 partial ranges]] [--shadow L,R,T,B] [--windows N]\n"
                 "         [--owner hidden|root] [--no-input]\n",
                 why);
    std::exit(2);
}

bool ParseSize(const char* text, int& w, int& h) { return std::sscanf(text, "%dx%d", &w, &h) == 2 && w > 0 && h > 0; }

// The list is taken by value because strtol moves a writable pointer through it. Each turn steps
// over a comma, reaches the end or leaves through Usage, so the loop ends. "1,2,3,4" gives four
// numbers, an empty place as in "1,,2" counts as 0, and "4x" is refused.
std::vector<long> Numbers(std::string list, const char* bad) {
    std::vector<long> numbers;
    for (char* p = list.data(); *p;) {
        numbers.push_back(std::strtol(p, &p, 10));
        if (*p == ',') p++;
        else if (*p) Usage(bad);
    }
    return numbers;
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        // Moves the loop's own index on, so the value is not read again as an option.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) Usage(("missing value after " + a).c_str());
            return argv[++i];
        };
        if (a == "--title") o.title = value();
        else if (a == "--type") o.type = value();
        else if (a == "--geometry") {
            // The signs belong to the numbers, since %d reads them: "300x200+100-50" gives width
            // 300, height 200, x 100 and y -50. A minus is thus a negative coordinate, not a
            // distance from the right or bottom edge.
            if (std::sscanf(value(), "%dx%d%d%d", &o.width, &o.height, &o.x, &o.y) != 4) Usage("bad --geometry");
        } else if (a == "--state") {
            // Each --state sets one flag and clears none, so repeated options add up.
            const std::string s = value();
            if (s == "maximized") o.maximized = true;
            else if (s == "maximized-horz") o.maximizedHorz = true;
            else if (s == "maximized-vert") o.maximizedVert = true;
            else if (s == "fullscreen") o.fullscreen = true;
            else if (s == "minimized") o.minimized = true;
            else if (s == "skip-taskbar") o.skipTaskbar = true;
            else if (s == "sticky") o.sticky = true;
            else Usage("bad --state");
        } else if (a == "--desktop") o.desktop = std::atol(value());
        else if (a == "--fixed-size") o.fixedSize = true;
        else if (a == "--min") { if (!ParseSize(value(), o.minW, o.minH)) Usage("bad --min"); }
        else if (a == "--max") { if (!ParseSize(value(), o.maxW, o.maxH)) Usage("bad --max"); }
        else if (a == "--resize-inc") { if (!ParseSize(value(), o.incW, o.incH)) Usage("bad --resize-inc"); }
        else if (a == "--base") { if (!ParseSize(value(), o.baseW, o.baseH)) Usage("bad --base"); }
        else if (a == "--ignore-close") o.ignoreClose = true;
        else if (a == "--no-delete-protocol") o.noDeleteProtocol = true;
        else if (a == "--no-input") o.noInput = true;
        else if (a == "--withdraw-on-close") o.withdrawOnClose = true;
        else if (a == "--exit-after") o.exitAfterMs = std::atol(value());
        else if (a == "--owner") {
            o.owner = value();
            if (o.owner != "hidden" && o.owner != "root") Usage("bad --owner");
        }
        else if (a == "--strut") {
            o.strut = Numbers(value(), "bad --strut");
            // MakeWindow reads the first four numbers by index and writes the partial strut only
            // for exactly twelve.
            if (o.strut.size() != 4 && o.strut.size() != 12) Usage("--strut takes 4 or 12 numbers");
        } else if (a == "--shadow") {
            o.shadow = Numbers(value(), "bad --shadow");
            if (o.shadow.size() != 4) Usage("--shadow takes 4 numbers");
        } else if (a == "--windows") {
            o.windows = std::atoi(value());
            if (o.windows < 1 || o.windows > 16) Usage("--windows takes 1 to 16");
        } else Usage(("unknown option " + a).c_str());
    }
    return o;
}

xcb_connection_t* c;
xcb_window_t root;

// _MOTIF_WM_HINTS: the decorations field is given (and is empty).
constexpr std::uint32_t kMwmHintsDecorations = 2;

// Interns the name, creating the atom if the server does not know it yet. Each call waits for a
// reply from the server; without one the result is XCB_ATOM_NONE. The reply is allocated by xcb
// and is the caller's to free.
xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

void SetAtoms(xcb_window_t w, const char* property, const std::vector<xcb_atom_t>& atoms) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, Atom(property), XCB_ATOM_ATOM, 32, atoms.size(), atoms.data());
}

void SetCardinals(xcb_window_t w, const char* property, const std::vector<std::uint32_t>& values) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, Atom(property), XCB_ATOM_CARDINAL, 32, values.size(),
                        values.data());
}

// Creates one window, sets its properties and maps it last, because a window manager reads type,
// hints and initial states when it handles the map request.
xcb_window_t MakeWindow(const Options& o, int index) {
    const xcb_window_t w = xcb_generate_id(c);
    // The values must stand in the order of their mask bits: the background pixel comes before the
    // event mask.
    const std::uint32_t values[] = {0xE0E0E0u, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE};
    // Several windows are stepped so that they do not cover each other fully: from 100,100 the
    // third one (index 2) goes to 160,160.
    const int x = o.x + 30 * index, y = o.y + 30 * index;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, x, y, o.width, o.height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    std::string title = o.title;
    if (o.windows > 1) title += " " + std::to_string(index + 1);
    xcb_icccm_set_wm_name(c, w, XCB_ATOM_STRING, 8, title.size(), title.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), 8, title.size(),
                        title.data());
    // WM_CLASS holds two strings, instance and class, each with its own zero. sizeof counts both
    // zeros, 38 bytes in all; strlen would stop after the first string.
    const char wmClass[] = "quorvel-test-window\0QuorvelTestWindow";
    xcb_icccm_set_wm_class(c, w, sizeof wmClass, wmClass);

    // Without this protocol a window manager has no way to ask the window to close; it can only
    // destroy it or cut the client off.
    if (!o.noDeleteProtocol) {
        xcb_atom_t del = Atom("WM_DELETE_WINDOW");
        xcb_icccm_set_wm_protocols(c, w, Atom("WM_PROTOCOLS"), 1, &del);
    }
    if (o.type != "none") {
        // "dialog" becomes _NET_WM_WINDOW_TYPE_DIALOG. The type is not checked against the usage
        // list: an unknown word is interned as a new atom.
        std::string name = "_NET_WM_WINDOW_TYPE_";
        for (char ch : o.type) name += static_cast<char>(ch == '-' ? '_' : std::toupper(static_cast<unsigned char>(ch)));
        SetAtoms(w, "_NET_WM_WINDOW_TYPE", {Atom(name.c_str())});
    }

    xcb_size_hints_t hints{};
    // The 1 marks position and size as chosen by the user, which window managers respect more than
    // a program's own wish.
    xcb_icccm_size_hints_set_position(&hints, 1, x, y);
    xcb_icccm_size_hints_set_size(&hints, 1, o.width, o.height);
    if (o.fixedSize) {
        xcb_icccm_size_hints_set_min_size(&hints, o.width, o.height);
        xcb_icccm_size_hints_set_max_size(&hints, o.width, o.height);
    }
    // These come after --fixed-size and replace its limits: a fixed 300x200 window with --min
    // 100x80 ends with minimum 100x80 and maximum 300x200.
    if (o.minW) xcb_icccm_size_hints_set_min_size(&hints, o.minW, o.minH);
    if (o.maxW) xcb_icccm_size_hints_set_max_size(&hints, o.maxW, o.maxH);
    if (o.incW) xcb_icccm_size_hints_set_resize_inc(&hints, o.incW, o.incH);
    if (o.baseW) xcb_icccm_size_hints_set_base_size(&hints, o.baseW, o.baseH);
    xcb_icccm_size_hints_set_win_gravity(&hints, XCB_GRAVITY_NORTH_WEST);
    xcb_icccm_set_wm_normal_hints(c, w, &hints);

    xcb_icccm_wm_hints_t wmHints{};
    // Without input, as xclock and xeyes: some window managers will not
    // minimize such a window.
    xcb_icccm_wm_hints_set_input(&wmHints, o.noInput ? 0 : 1);
    if (o.minimized) xcb_icccm_wm_hints_set_iconic(&wmHints);
    else xcb_icccm_wm_hints_set_normal(&wmHints);
    xcb_icccm_set_wm_hints(c, w, &wmHints);

    std::vector<xcb_atom_t> states;
    if (o.maximized || o.maximizedVert) states.push_back(Atom("_NET_WM_STATE_MAXIMIZED_VERT"));
    if (o.maximized || o.maximizedHorz) states.push_back(Atom("_NET_WM_STATE_MAXIMIZED_HORZ"));
    if (o.fullscreen) states.push_back(Atom("_NET_WM_STATE_FULLSCREEN"));
    if (o.skipTaskbar) states.push_back(Atom("_NET_WM_STATE_SKIP_TASKBAR"));
    if (o.sticky) states.push_back(Atom("_NET_WM_STATE_STICKY"));
    if (!states.empty()) SetAtoms(w, "_NET_WM_STATE", states);
    if (o.desktop >= 0) SetCardinals(w, "_NET_WM_DESKTOP", {static_cast<std::uint32_t>(o.desktop)});
    // 0xFFFFFFFF means all desktops. Written after --desktop, it replaces that number when both
    // are given.
    if (o.sticky) SetCardinals(w, "_NET_WM_DESKTOP", {0xFFFFFFFFu});
    SetCardinals(w, "_NET_WM_PID", {static_cast<std::uint32_t>(::getpid())});
    if (!o.strut.empty()) {
        std::vector<std::uint32_t> s(o.strut.begin(), o.strut.end());
        SetCardinals(w, "_NET_WM_STRUT", {s[0], s[1], s[2], s[3]});
        if (s.size() == 12) SetCardinals(w, "_NET_WM_STRUT_PARTIAL", s);
    }
    if (!o.shadow.empty()) {
        // As a program that draws its own title bar and shadow does: no
        // frame from the window manager, and the shadow's widths inside the
        // window told.
        const std::uint32_t motif[5] = {kMwmHintsDecorations, 0, 0, 0, 0};
        const xcb_atom_t motifAtom = Atom("_MOTIF_WM_HINTS");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, motifAtom, motifAtom, 32, 5, motif);
        SetCardinals(w, "_GTK_FRAME_EXTENTS", std::vector<std::uint32_t>(o.shadow.begin(), o.shadow.end()));
    }
    if (!o.owner.empty()) {
        // An owner as a program's hidden application window is: never mapped.
        xcb_window_t owner = root;
        if (o.owner == "hidden") {
            owner = xcb_generate_id(c);
            xcb_create_window(c, XCB_COPY_FROM_PARENT, owner, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                              XCB_COPY_FROM_PARENT, 0, nullptr);
        }
        xcb_icccm_set_wm_transient_for(c, w, owner);
    }
    xcb_map_window(c, w);
    return w;
}

// Accepts any property type, since the callers read window lists and WM_STATE as well as
// cardinals. A missing property has format 0 and gives an empty list. The byte length is divided
// by 4 to count the values.
std::vector<std::uint32_t> Cardinals(xcb_window_t w, const char* property) {
    std::vector<std::uint32_t> values;
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, Atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr);
    if (r && r->format == 32) {
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
        values.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    return values;
}

// The window manager has taken the window on: it is in the client list and
// has its WM_STATE (which openbox gives a window on another desktop only
// when that desktop is shown).
bool Managed(xcb_window_t w) {
    const auto clients = Cardinals(root, "_NET_CLIENT_LIST");
    if (std::find(clients.begin(), clients.end(), w) == clients.end()) return false;
    const auto state = Cardinals(w, "WM_STATE");
    // State 0 is withdrawn, so it does not count as managed.
    if (!state.empty() && state[0] != 0) return true;
    const auto desktop = Cardinals(w, "_NET_WM_DESKTOP");
    const auto current = Cardinals(root, "_NET_CURRENT_DESKTOP");
    // With desktop 1 asked for and desktop 0 shown, the client list alone is enough. A window on
    // all desktops (0xFFFFFFFF) is also on the shown one, so its WM_STATE is waited for.
    return !desktop.empty() && !current.empty() && desktop[0] != 0xFFFFFFFFu && desktop[0] != current[0];
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = Parse(argc, argv);
    int screenNumber = 0;
    c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "quorvel-test-window: cannot open the display\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; i++) xcb_screen_next(&it);
    root = it.data->root;
    const xcb_atom_t wmProtocols = Atom("WM_PROTOCOLS");
    const xcb_atom_t wmDelete = Atom("WM_DELETE_WINDOW");

    std::vector<xcb_window_t> windows;
    for (int i = 0; i < o.windows; i++) windows.push_back(MakeWindow(o, i));
    xcb_flush(c);

    // One clock serves two limits: the ten seconds are shared by all the windows, and --exit-after
    // counts from here, not from the ready line.
    const auto start = std::chrono::steady_clock::now();
    for (xcb_window_t w : windows) {
        while (!Managed(w)) {
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) {
                std::fprintf(stderr, "quorvel-test-window: no window manager took the window on\n");
                return 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    std::printf("ready");
    for (xcb_window_t w : windows) std::printf(" 0x%x", w);
    std::printf("\n");
    // Standard output to a pipe is buffered, so a waiting reader would not get the line without
    // this.
    std::fflush(stdout);

    const int fd = xcb_get_file_descriptor(c);
    for (;;) {
        // The queue is emptied before poll, because xcb may already have read events off the
        // socket while it waited for replies, and poll would not wake for those.
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            // The mask drops the bit that marks events sent by another client: a close request
            // arrives as 161 and compares as 33, XCB_CLIENT_MESSAGE.
            if ((e->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                if (m->type == wmProtocols && m->data.data32[0] == wmDelete && !o.ignoreClose) {
                    // A close request to any one of the windows ends the program, and the others
                    // vanish with the connection. With --withdraw-on-close only the named window
                    // is unmapped and the program goes on.
                    if (!o.withdrawOnClose) return 0;
                    xcb_unmap_window(c, m->window);
                    // Without the flush the unmap request could sit in the buffer while poll
                    // sleeps.
                    xcb_flush(c);
                }
            }
            std::free(e);
        }
        // On a lost connection poll could return at once each time and the loop would spin. The
        // display going away counts as a normal end.
        if (xcb_connection_has_error(c)) return 0;
        int timeout = -1;
        if (o.exitAfterMs >= 0) {
            const long elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - start)
                                     .count();
            if (elapsed >= o.exitAfterMs) return 0;
            // Above zero here, as the limit was just tested: 500 ms with 120 gone leaves 380.
            // Without --exit-after the timeout stays -1 and poll waits for the next event.
            timeout = static_cast<int>(o.exitAfterMs - elapsed);
        }
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, timeout);
    }
}
