// The desktop window services on an X11 display with an EWMH window manager.
// Handles are client window ids; coordinates are translated so that the
// primary monitor's top-left corner is (0, 0), as on Windows. docs/X11_BACKEND.md
// tells how each Win32 meaning maps onto ICCCM and EWMH.
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <vector>

#include "platform/desktop.h"
#include "platform/x11/x11_connection.h"

namespace qv {

namespace {

using namespace x11;

// How long a request to the window manager is waited for before the call
// returns anyway: openbox applies one within milliseconds, but a loaded
// machine may keep it from running for a while.
constexpr int kApplyBoundMs = 1000;
// A client asked to close may first ask its user; the command goes on after
// this, so a close-all over windows that all ask costs this much each.
constexpr int kCloseBoundMs = 1000;
// Polls a moved window must keep the same rectangle to count as settled.
constexpr int kSettledPolls = 3;

constexpr std::uint32_t kAllDesktops = 0xFFFFFFFFu;
// _NET_MOVERESIZE_WINDOW flags: x, y, width and height are given.
constexpr std::uint32_t kMoveResizeAll = (1u << 8) | (1u << 9) | (1u << 10) | (1u << 11);
constexpr std::uint32_t kNetWmStateRemove = 0;
constexpr std::uint32_t kNetWmStateAdd = 1;

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class X11Desktop final : public DesktopServices {
public:
    HWND GetWindow(HWND hWnd, UINT uCmd) override {
        Connection& x = Connection::Get();
        switch (uCmd) {
            case GW_HWNDLAST:
                // One read per walk: the walk steps through this order even
                // while windows change meanwhile.
                stacking_ = x.StackingOrder();
                return stacking_.empty() ? nullptr : ToHandle(stacking_.front());
            case GW_HWNDFIRST:
                stacking_ = x.StackingOrder();
                return stacking_.empty() ? nullptr : ToHandle(stacking_.back());
            case GW_HWNDPREV:
            case GW_HWNDNEXT: {
                const xcb_window_t w = ToWindow(hWnd);
                auto at = std::find(stacking_.begin(), stacking_.end(), w);
                if (at == stacking_.end()) {
                    stacking_ = x.StackingOrder();
                    at = std::find(stacking_.begin(), stacking_.end(), w);
                    if (at == stacking_.end()) return nullptr;
                }
                if (uCmd == GW_HWNDPREV) return at + 1 == stacking_.end() ? nullptr : ToHandle(*(at + 1));
                return at == stacking_.begin() ? nullptr : ToHandle(*(at - 1));
            }
            default:
                return nullptr;
        }
    }

    BOOL IsWindowVisible(HWND hWnd) override {
        Connection& x = Connection::Get();
        const xcb_window_t w = ToWindow(hWnd);
        const ClientState s = x.StateOf(w);
        if (!s.exists) return FALSE;
        // Managed means a WM_STATE of Normal or Iconic: a withdrawn window
        // (one of ours while hidden) has none, and openbox gives none to a
        // window on a desktop it has not shown yet.
        if (s.wmState != kNormalState && s.wmState != kIconicState) return FALSE;
        return OnCurrentDesktop(w) ? TRUE : FALSE;
    }

    LONG GetWindowLongA(HWND hWnd, int nIndex) override {
        Connection& x = Connection::Get();
        const xcb_window_t w = ToWindow(hWnd);
        if (nIndex == GWL_STYLE) {
            const ClientState s = x.StateOf(w);
            if (!s.exists) return 0;
            LONG style = WS_OVERLAPPEDWINDOW;
            if ((s.wmState == kNormalState || s.wmState == kIconicState) && OnCurrentDesktop(w)) style |= WS_VISIBLE;
            if (s.wmState == kIconicState || s.hidden) style |= WS_MINIMIZE;
            if (s.maximizedVert && s.maximizedHorz) style |= WS_MAXIMIZE;
            return style;
        }
        if (nIndex == GWL_EXSTYLE) return ExStyle(w);
        return 0;
    }

    BOOL GetWindowRect(HWND hWnd, RECT* lpRect) override {
        if (!lpRect) return FALSE;
        Connection& x = Connection::Get();
        const xcb_window_t w = ToWindow(hWnd);
        const auto client = x.ClientGeometry(w);
        if (!client) return FALSE;
        const auto extents = x.FrameExtents(w);  // left, right, top, bottom
        const Rect origin = x.PrimaryMonitor();
        const int left = static_cast<int>(extents[0]), right = static_cast<int>(extents[1]);
        const int top = static_cast<int>(extents[2]), bottom = static_cast<int>(extents[3]);
        lpRect->left = client->x - left - origin.x;
        lpRect->top = client->y - top - origin.y;
        lpRect->right = client->x + client->width + right - origin.x;
        lpRect->bottom = client->y + client->height + bottom - origin.y;
        return TRUE;
    }

    BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL /*bRepaint*/) override {
        Connection& x = Connection::Get();
        const xcb_window_t w = ToWindow(hWnd);
        RECT before{};
        if (!GetWindowRect(hWnd, &before)) return FALSE;
        const RECT target{X, Y, X + nWidth, Y + nHeight};
        if (SameRect(before, target)) return TRUE;
        const auto extents = x.FrameExtents(w);
        const Rect origin = x.PrimaryMonitor();
        // North-west gravity: (x, y) is where the frame's outer corner goes;
        // the size is the client's, so the frame is taken off.
        const int clientWidth = std::max(1, nWidth - static_cast<int>(extents[0] + extents[1]));
        const int clientHeight = std::max(1, nHeight - static_cast<int>(extents[2] + extents[3]));
        x.SendToRoot(w, x.Ewmh()->_NET_MOVERESIZE_WINDOW,
                     XCB_GRAVITY_NORTH_WEST | kMoveResizeAll | (kSourcePager << 12),
                     static_cast<std::uint32_t>(X + origin.x), static_cast<std::uint32_t>(Y + origin.y),
                     static_cast<std::uint32_t>(clientWidth), static_cast<std::uint32_t>(clientHeight));
        // The window manager has applied the move once it answers a question
        // asked after it. One that does not answer: done when the window has
        // the rectangle asked for, or has moved and then stayed put (a client
        // may round its size, a window manager may keep it on screen).
        if (x.AskWindowManager()) return TRUE;
        RECT last = before;
        int still = 0;
        bool moved = false;
        x.WaitFor(
            [&] {
                RECT now{};
                if (!GetWindowRect(hWnd, &now)) return true;  // gone
                if (SameRect(now, target)) return true;
                if (!SameRect(now, before)) moved = true;
                still = SameRect(now, last) ? still + 1 : 0;
                last = now;
                return moved && still >= kSettledPolls;
            },
            kApplyBoundMs);
        return TRUE;
    }

    LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM /*lParam*/) override {
        const xcb_window_t w = ToWindow(hWnd);
        if (Msg == WM_CLOSE) {
            Close(w);
        } else if (Msg == WM_SYSCOMMAND) {
            switch (wParam & 0xFFF0) {
                case SC_MINIMIZE: Minimize(w); break;
                case SC_MAXIMIZE: Maximize(w); break;
                case SC_RESTORE: Restore(w); break;
                case SC_CLOSE: Close(w); break;
                default: break;
            }
        }
        return 0;
    }

    BOOL SystemParametersInfoA(UINT uiAction, UINT /*uiParam*/, void* pvParam, UINT /*fWinIni*/) override {
        if (uiAction != SPI_GETWORKAREA || !pvParam) return FALSE;
        Connection& x = Connection::Get();
        if (!x.Connected()) return FALSE;
        const Rect m = x.PrimaryMonitor();
        const Rect screen = x.ScreenRect();
        int left = m.x, top = m.y, right = m.x + m.width, bottom = m.y + m.height;
        for (xcb_window_t w : x.ClientList()) {
            if (!OnCurrentDesktop(w)) continue;
            // left, right, top, bottom widths; then the start and end of each
            // along its edge (whole edges for the older property).
            std::vector<std::uint32_t> s;
            if (auto partial = x.Property32(w, x.Ewmh()->_NET_WM_STRUT_PARTIAL, 12); partial && partial->size() >= 12)
                s = *partial;
            else if (auto whole = x.Property32(w, x.Ewmh()->_NET_WM_STRUT, 4); whole && whole->size() >= 4)
                s = {(*whole)[0], (*whole)[1], (*whole)[2], (*whole)[3], 0, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF, 0, 0xFFFF};
            else
                continue;
            auto spans = [](std::uint32_t from, std::uint32_t to, int lo, int hi) {
                return static_cast<long long>(from) < hi && static_cast<long long>(to) >= lo;
            };
            // Each strut is measured from the edge of the whole screen; it
            // bites into the primary monitor only where it reaches over it.
            if (s[0] > 0 && spans(s[4], s[5], m.y, m.y + m.height)) left = std::max(left, static_cast<int>(s[0]));
            if (s[1] > 0 && spans(s[6], s[7], m.y, m.y + m.height))
                right = std::min(right, screen.width - static_cast<int>(s[1]));
            if (s[2] > 0 && spans(s[8], s[9], m.x, m.x + m.width)) top = std::max(top, static_cast<int>(s[2]));
            if (s[3] > 0 && spans(s[10], s[11], m.x, m.x + m.width))
                bottom = std::min(bottom, screen.height - static_cast<int>(s[3]));
        }
        // Struts that leave nothing are a panel's mistake, not a work area.
        if (right <= left || bottom <= top) left = m.x, top = m.y, right = m.x + m.width, bottom = m.y + m.height;
        auto* area = static_cast<RECT*>(pvParam);
        *area = RECT{left - m.x, top - m.y, right - m.x, bottom - m.y};
        return TRUE;
    }

    int GetSystemMetrics(int nIndex) override {
        Connection& x = Connection::Get();
        if (!x.Connected()) return 0;
        switch (nIndex) {
            case SM_CXSCREEN: return x.PrimaryMonitor().width;
            case SM_CYSCREEN: return x.PrimaryMonitor().height;
            case SM_CYCAPTION: return CaptionHeight();
            default: return 0;
        }
    }

    BOOL GetCursorPos(POINT* lpPoint) override {
        if (!lpPoint) return FALSE;
        Connection& x = Connection::Get();
        if (!x.Connected()) return FALSE;
        // The hot corner asks twice a second: the one call sure to come often.
        x.DrainEvents();
        xcb_query_pointer_reply_t* reply =
            xcb_query_pointer_reply(x.Conn(), xcb_query_pointer(x.Conn(), x.Root()), nullptr);
        if (!reply) return FALSE;
        const bool here = reply->same_screen != 0;
        const Rect origin = x.PrimaryMonitor();
        lpPoint->x = reply->root_x - origin.x;
        lpPoint->y = reply->root_y - origin.y;
        std::free(reply);
        return here ? TRUE : FALSE;
    }

    BOOL SetForegroundWindow(HWND hWnd) override {
        Connection& x = Connection::Get();
        const xcb_window_t w = ToWindow(hWnd);
        if (!x.StateOf(w).exists) return FALSE;
        x.SendToRoot(w, x.Ewmh()->_NET_ACTIVE_WINDOW, kSourcePager, XCB_CURRENT_TIME, XCB_WINDOW_NONE);
        return TRUE;
    }

    BOOL ShowWindow(HWND hWnd, int nCmdShow) override {
        Connection& x = Connection::Get();
        const xcb_window_t w = ToWindow(hWnd);
        const ClientState s = x.StateOf(w);
        if (!s.exists) return FALSE;
        const bool wasVisible = s.mapped || s.wmState == kIconicState;
        if (nCmdShow == SW_HIDE) {
            if (wasVisible) Withdraw(w);
        } else if (nCmdShow == SW_SHOW || nCmdShow == SW_SHOWNORMAL) {
            xcb_map_window(x.Conn(), w);
            xcb_flush(x.Conn());
        }
        return wasVisible ? TRUE : FALSE;
    }

private:
    bool OnCurrentDesktop(xcb_window_t w) {
        Connection& x = Connection::Get();
        const auto desktop = x.Property32(w, x.Ewmh()->_NET_WM_DESKTOP, 1);
        if (!desktop || desktop->empty() || (*desktop)[0] == kAllDesktops) return true;
        const auto current = x.CurrentDesktop();
        return !current || *current == (*desktop)[0];
    }

    LONG ExStyle(xcb_window_t w) {
        Connection& x = Connection::Get();
        xcb_ewmh_connection_t* e = x.Ewmh();
        xcb_connection_t* c = x.Conn();
        if (!x.Connected()) return 0;
        auto typeCookie = xcb_get_property(c, 0, w, e->_NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, 0, 32);
        auto hintsCookie = xcb_icccm_get_wm_normal_hints(c, w);
        auto ownerCookie = xcb_icccm_get_wm_transient_for(c, w);
        const ClientState s = x.StateOf(w);
        xcb_get_property_reply_t* type = xcb_get_property_reply(c, typeCookie, nullptr);
        xcb_size_hints_t hints{};
        const bool hasHints = xcb_icccm_get_wm_normal_hints_reply(c, hintsCookie, &hints, nullptr) != 0;
        xcb_window_t owner = XCB_WINDOW_NONE;
        if (!xcb_icccm_get_wm_transient_for_reply(c, ownerCookie, &owner, nullptr)) owner = XCB_WINDOW_NONE;
        if (!s.exists) {
            std::free(type);
            return 0;
        }
        // Off the taskbar is a tool window's mark, except for a window owned
        // by another (transient for it): Windows keeps an owned window off
        // the taskbar without making it a tool window, and X11 programs ask
        // for the same by skipping the taskbar.
        const bool owned = owner != XCB_WINDOW_NONE && owner != w && owner != x.Root();
        bool tool = s.skipTaskbar && !owned;
        if (type && type->format == 32) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(type));
            const int n = xcb_get_property_value_length(type) / 4;
            const xcb_atom_t toolTypes[] = {
                e->_NET_WM_WINDOW_TYPE_DOCK,         e->_NET_WM_WINDOW_TYPE_DESKTOP,
                e->_NET_WM_WINDOW_TYPE_TOOLBAR,      e->_NET_WM_WINDOW_TYPE_MENU,
                e->_NET_WM_WINDOW_TYPE_UTILITY,      e->_NET_WM_WINDOW_TYPE_SPLASH,
                e->_NET_WM_WINDOW_TYPE_NOTIFICATION, e->_NET_WM_WINDOW_TYPE_DROPDOWN_MENU,
                e->_NET_WM_WINDOW_TYPE_POPUP_MENU,   e->_NET_WM_WINDOW_TYPE_TOOLTIP,
                e->_NET_WM_WINDOW_TYPE_COMBO,        e->_NET_WM_WINDOW_TYPE_DND};
            const xcb_atom_t appTypes[] = {e->_NET_WM_WINDOW_TYPE_NORMAL, e->_NET_WM_WINDOW_TYPE_DIALOG};
            // The list is in order of preference: the first type we know decides.
            for (int i = 0; i < n; i++) {
                if (std::find(std::begin(toolTypes), std::end(toolTypes), atoms[i]) != std::end(toolTypes)) {
                    tool = true;
                    break;
                }
                if (std::find(std::begin(appTypes), std::end(appTypes), atoms[i]) != std::end(appTypes)) break;
            }
        }
        std::free(type);
        LONG ex = tool ? WS_EX_TOOLWINDOW : WS_EX_APPWINDOW;
        const bool hasMin = hasHints && (hints.flags & XCB_ICCCM_SIZE_HINT_P_MIN_SIZE);
        const bool hasMax = hasHints && (hints.flags & XCB_ICCCM_SIZE_HINT_P_MAX_SIZE);
        if (hasMin && hasMax && hints.min_width == hints.max_width && hints.min_height == hints.max_height)
            ex |= WS_EX_CONTROLPARENT;
        return ex;
    }

    void Minimize(xcb_window_t w) {
        Connection& x = Connection::Get();
        const ClientState s = x.StateOf(w);
        if (!s.exists || s.wmState == kIconicState) return;
        x.SendToRoot(w, x.WM_CHANGE_STATE, kIconicState);
        x.AskWindowManager();
        x.WaitFor([&] { const ClientState now = x.StateOf(w); return !now.exists || now.wmState == kIconicState; },
                  kApplyBoundMs);
    }

    void Maximize(xcb_window_t w) {
        Connection& x = Connection::Get();
        const ClientState s = x.StateOf(w);
        if (!s.exists) return;
        if (s.wmState == kIconicState || s.hidden) Activate(w);
        x.SendToRoot(w, x.Ewmh()->_NET_WM_STATE, kNetWmStateAdd, x.Ewmh()->_NET_WM_STATE_MAXIMIZED_VERT,
                     x.Ewmh()->_NET_WM_STATE_MAXIMIZED_HORZ, kSourcePager);
        x.AskWindowManager();
        x.WaitFor(
            [&] {
                const ClientState now = x.StateOf(w);
                return !now.exists || (now.maximizedVert && now.maximizedHorz);
            },
            kApplyBoundMs);
    }

    // A minimized window comes back as it was (maximized if it was); a
    // maximized one loses both maximized states. Each state change is
    // confirmed twice: the window manager has finished the request (it
    // changes the state before the geometry) and the state is the new one.
    void Restore(xcb_window_t w) {
        Connection& x = Connection::Get();
        const ClientState s = x.StateOf(w);
        if (!s.exists) return;
        if (s.wmState == kIconicState || s.hidden) {
            Activate(w);
            return;
        }
        if (!s.maximizedVert && !s.maximizedHorz) return;
        x.SendToRoot(w, x.Ewmh()->_NET_WM_STATE, kNetWmStateRemove, x.Ewmh()->_NET_WM_STATE_MAXIMIZED_VERT,
                     x.Ewmh()->_NET_WM_STATE_MAXIMIZED_HORZ, kSourcePager);
        x.AskWindowManager();
        x.WaitFor(
            [&] {
                const ClientState now = x.StateOf(w);
                return !now.exists || (!now.maximizedVert && !now.maximizedHorz);
            },
            kApplyBoundMs);
    }

    // Confirmed by the window's state and map state, not by the active
    // window: some clients refuse the focus.
    void Activate(xcb_window_t w) {
        Connection& x = Connection::Get();
        x.SendToRoot(w, x.Ewmh()->_NET_ACTIVE_WINDOW, kSourcePager, XCB_CURRENT_TIME, XCB_WINDOW_NONE);
        x.AskWindowManager();
        x.WaitFor(
            [&] {
                const ClientState now = x.StateOf(w);
                return !now.exists || (now.wmState == kNormalState && !now.hidden && now.mapped);
            },
            kApplyBoundMs);
    }

    void Close(xcb_window_t w) {
        Connection& x = Connection::Get();
        if (!x.StateOf(w).exists) return;
        x.SendToRoot(w, x.Ewmh()->_NET_CLOSE_WINDOW, XCB_CURRENT_TIME, kSourcePager);
        // Gone, or withdrawn (a client may keep its window for later).
        x.WaitFor(
            [&] {
                const ClientState now = x.StateOf(w);
                return !now.exists || now.wmState == kWithdrawnState;
            },
            kCloseBoundMs);
    }

    // ICCCM withdrawal: unmap, and tell the window manager with a synthetic
    // unmap, so it lets go of the window even if it was iconic.
    void Withdraw(xcb_window_t w) {
        Connection& x = Connection::Get();
        xcb_unmap_window(x.Conn(), w);
        xcb_unmap_notify_event_t event{};
        event.response_type = XCB_UNMAP_NOTIFY;
        event.event = x.Root();
        event.window = w;
        event.from_configure = 0;
        xcb_send_event(x.Conn(), 0, x.Root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(x.Conn());
    }

    // The window manager's title bar: the top frame extent it gives a normal
    // window (it may answer before a window of its kind exists), else the
    // one a managed normal window has.
    int CaptionHeight() {
        Connection& x = Connection::Get();
        if (caption_ > 0) return caption_;
        int top = 0;
        if (const auto extents = x.AskWindowManager()) top = static_cast<int>((*extents)[2]);
        if (top <= 0) {
            for (xcb_window_t w : x.StackingOrder()) {
                if (ExStyle(w) & WS_EX_TOOLWINDOW) continue;
                top = static_cast<int>(x.FrameExtents(w)[2]);
                if (top > 0) break;
            }
        }
        if (top > 0) caption_ = top;
        return top;
    }

    std::vector<xcb_window_t> stacking_;
    int caption_ = 0;
};

}  // namespace

DesktopServices& DefaultDesktop() {
    static X11Desktop desktop;
    return desktop;
}

}  // namespace qv
