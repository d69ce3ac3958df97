// A stand-in for "some other program" on X11: one process owning ordinary
// top-level client windows, so the end-to-end tests see quorvel act on
// another process's windows through the window manager.
//
//   e2e_x11_client_windows SPEC...
//   SPEC = TITLE:X,Y,W,H[:min|:max|:keep]
//
// Each window asks for its frame's top-left at X,Y (north-west gravity) and a
// client area of W x H, takes part in WM_DELETE_WINDOW (a close destroys it),
// and paints its title's colour. "min" maps it iconic (ICCCM initial state),
// "max" maximized (_NET_WM_STATE before the map). "keep" keeps the window
// when asked to close, as a program asking its user to save does. The process ends when its
// last window has been closed; the tests end it otherwise.
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

xcb_connection_t* c;

xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return atom;
}

struct Spec {
    std::string title;
    int x = 0, y = 0, w = 0, h = 0;
    bool min = false, max = false, keep = false;
};

bool Parse(const char* text, Spec& s) {
    std::string t = text;
    const size_t colon = t.find(':');
    if (colon == std::string::npos) return false;
    s.title = t.substr(0, colon);
    std::string rest = t.substr(colon + 1);
    if (std::sscanf(rest.c_str(), "%d,%d,%d,%d", &s.x, &s.y, &s.w, &s.h) != 4) return false;
    s.min = rest.find(":min") != std::string::npos;
    s.max = rest.find(":max") != std::string::npos;
    s.keep = rest.find(":keep") != std::string::npos;
    return s.w > 0 && s.h > 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Spec> specs;
    for (int i = 1; i < argc; i++) {
        Spec s;
        if (!Parse(argv[i], s)) {
            std::fprintf(stderr, "usage: %s TITLE:X,Y,W,H[:min|:max|:keep]...\n", argv[0]);
            return 2;
        }
        specs.push_back(s);
    }
    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t protocols = Atom("WM_PROTOCOLS");
    xcb_atom_t deleteWindow = Atom("WM_DELETE_WINDOW");
    const xcb_atom_t utf8 = Atom("UTF8_STRING");
    const uint32_t pid = static_cast<uint32_t>(getpid());
    static const uint32_t colours[] = {0xfae0c4, 0xcce8cf, 0xcedef7, 0xf6d6e6, 0xf0ecc4, 0xdcd6f6};

    std::set<xcb_window_t> live, kept;
    for (size_t i = 0; i < specs.size(); i++) {
        const Spec& s = specs[i];
        const xcb_window_t w = xcb_generate_id(c);
        const uint32_t values[] = {colours[i % 6], XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, s.x, s.y, s.w, s.h, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                          values);
        xcb_icccm_set_wm_name(c, w, XCB_ATOM_STRING, 8, s.title.size(), s.title.c_str());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, Atom("_NET_WM_NAME"), utf8, 8, s.title.size(),
                            s.title.c_str());
        xcb_icccm_set_wm_class(c, w, 32, "e2e-client\0E2eClient\0");
        xcb_icccm_set_wm_protocols(c, w, protocols, 1, &deleteWindow);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_size_hints_t hints{};
        xcb_icccm_size_hints_set_position(&hints, 1, s.x, s.y);
        xcb_icccm_size_hints_set_size(&hints, 1, s.w, s.h);
        xcb_icccm_size_hints_set_win_gravity(&hints, XCB_GRAVITY_NORTH_WEST);
        xcb_icccm_set_wm_normal_hints(c, w, &hints);
        xcb_icccm_wm_hints_t wm{};
        xcb_icccm_wm_hints_set_input(&wm, 1);
        if (s.min) xcb_icccm_wm_hints_set_iconic(&wm);
        else xcb_icccm_wm_hints_set_normal(&wm);
        xcb_icccm_set_wm_hints(c, w, &wm);
        if (s.max) {
            const xcb_atom_t state[] = {Atom("_NET_WM_STATE_MAXIMIZED_VERT"), Atom("_NET_WM_STATE_MAXIMIZED_HORZ")};
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, Atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 2, state);
        }
        xcb_map_window(c, w);
        live.insert(w);
        if (s.keep) kept.insert(w);
    }
    xcb_flush(c);

    while (!live.empty()) {
        xcb_generic_event_t* e = xcb_wait_for_event(c);
        if (!e) break;
        const uint8_t type = e->response_type & 0x7f;
        if (type == XCB_CLIENT_MESSAGE) {
            auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
            if (m->type == protocols && m->data.data32[0] == deleteWindow && !kept.count(m->window)) {
                xcb_destroy_window(c, m->window);
                xcb_flush(c);
            }
        } else if (type == XCB_DESTROY_NOTIFY) {
            live.erase(reinterpret_cast<xcb_destroy_notify_event_t*>(e)->window);
        }
        std::free(e);
    }
    xcb_disconnect(c);
    return 0;
}
