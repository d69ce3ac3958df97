// A hot-corner tick's three reads (the screen's width, its height, the
// pointer) made straight on an xcb connection of their own, with the same X
// requests as quorvel's X11 desktop services make for GetSystemMetrics
// (SM_CXSCREEN, SM_CYSCREEN) and GetCursorPos: the floor of any hot-corner
// watcher on X11.
#pragma once

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace x11reads {

// The primary monitor's rectangle in root coordinates (the whole screen when
// RandR reports no monitor).
struct Monitor {
    int x = 0, y = 0, width = 0, height = 0;
};

inline Monitor PrimaryMonitor(xcb_connection_t* c, xcb_window_t root, const xcb_screen_t* screen) {
    Monitor m{0, 0, screen->width_in_pixels, screen->height_in_pixels};
    xcb_randr_get_monitors_reply_t* r = xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, root, 1), nullptr);
    if (!r) return m;
    bool found = false;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(r); it.rem; xcb_randr_monitor_info_next(&it)) {
        if (!found || it.data->primary) m = {it.data->x, it.data->y, it.data->width, it.data->height};
        found = true;
        if (it.data->primary) break;
    }
    std::free(r);
    return m;
}

class TickReads {
public:
    ~TickReads() {
        if (c_) xcb_disconnect(c_);
    }
    bool Open() {
        c_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c_)) return false;
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        return screen_ != nullptr;
    }
    // Returns something of every read, so none is optimized away.
    long Tick() {
        const int width = PrimaryMonitor(c_, screen_->root, screen_).width;
        const int height = PrimaryMonitor(c_, screen_->root, screen_).height;
        long x = 0, y = 0;
        if (xcb_query_pointer_reply_t* p =
                xcb_query_pointer_reply(c_, xcb_query_pointer(c_, screen_->root), nullptr)) {
            const Monitor m = PrimaryMonitor(c_, screen_->root, screen_);
            x = p->root_x - m.x;
            y = p->root_y - m.y;
            std::free(p);
        }
        return width + height + x + y;
    }

private:
    xcb_connection_t* c_ = nullptr;
    const xcb_screen_t* screen_ = nullptr;
};

}  // namespace x11reads
