// The desktop window services on an X11 display with an EWMH window manager.
// Handles are client window ids; coordinates are translated so that the
// primary monitor's top-left corner is (0, 0), as on Windows. docs/X11_BACKEND.md
// tells how each Win32 meaning maps onto ICCCM and EWMH.
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/desktop.h"
#include "platform/x11/x11_connection.h"

namespace qv {

namespace {

using namespace x11;

// Looks a moved window must keep the same rectangle to count as settled.
constexpr int kSettledPolls = 3;
// While the window manager has not answered, the windows themselves are
// looked at once it has had this long (openbox answers after a hundred moves
// within about 60 ms), then on every this many polls (2 ms each).
constexpr int kFirstLookMs = 100;
constexpr int kPollsPerLook = 8;

// The range of an X coordinate (INT16); sizes are kept within it too, so a
// frame's far edge stays reachable.
constexpr long long kLeast = -32768, kMost = 32767;
// _NET_MOVERESIZE_WINDOW flags: x, y, width and height are given.
constexpr std::uint32_t kMoveResizeAll = (1u << 8) | (1u << 9) | (1u << 10) | (1u << 11);
constexpr std::uint32_t kNetWmStateRemove = 0;
constexpr std::uint32_t kNetWmStateAdd = 1;

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// What a request in flight is waiting to see.
enum class Awaits { Move, Iconic, Shown, Unmaximized, Maximized, Gone };

const char* Word(Awaits what) {
    switch (what) {
        case Awaits::Move: return "move";
        case Awaits::Iconic: return "minimize";
        case Awaits::Shown: return "restore";
        case Awaits::Unmaximized: return "restore";
        case Awaits::Maximized: return "maximize";
        case Awaits::Gone: return "close";
    }
    return "";
}

// Only the client carries out a close (the window manager passes it on),
// and a client may take its time or ask its user first; every other request
// the window manager carries out itself, by the time it answers the question
// asked after it.
bool WindowManagerCarriesOut(Awaits what) { return what != Awaits::Gone; }

// After the window manager has answered, a state it was asked for is looked
// for this long before the request counts as refused (a window manager may
// set the state just after it answered).
constexpr int kRefusalGraceMs = 100;

struct InFlight {
    xcb_window_t window;
    Awaits what;
    RECT before{}, target{};  // a move's
    RECT last{};
    int still = 0;
    bool moved = false;
    bool done = false;
    bool refused = false;  // answered, and nothing of it took
    bool mapped = false;   // a restore by mapping the window (ICCCM's way)
};

// The message for the user when the window manager places the windows
// itself, said once a run.
std::string TilingMessage(const std::string& windowManager, bool byName) {
    const std::string who = windowManager.empty() ? "The window manager" : "The window manager (" + windowManager + ")";
    std::string text = byName ? who + " places every window itself, so arranging them is its job here: "
                                      "Quorvel's tile, cascade and arrange commands leave the windows as they are."
                              : who + " did not move any window Quorvel asked it to: in a tiling layout it "
                                      "places the windows itself, so tile, cascade and arrange are its job there.";
    text += " Minimize all, restore all and the close commands work as usual";
    if (windowManager == "i3") text += " (i3 has no minimized windows: minimize all leaves them shown)";
    return text + ".";
}

// Requests go out without waiting, as Xlib buffers them: the window manager
// carries them out in order, so one question answered after many requests
// confirms them all. A read of a window with a request in flight, a new walk
// or the end of the command confirms first. Facts read in one batch serve the
// command's later reads of the same window until a request changes it.
class X11Desktop final : public DesktopServices {
public:
    HWND GetWindow(HWND hWnd, UINT uCmd) override {
        Connection& x = Connection::Get();
        switch (uCmd) {
            case GW_HWNDLAST:
            case GW_HWNDFIRST:
                // One read per walk: the walk steps through this order even
                // while windows change meanwhile. What the walk will ask of
                // each window is asked of all of them at once.
                Confirm();
                stacking_ = x.StackingOrder();
                ReadAhead(stacking_);
                // No list without a window manager: not a desktop without
                // windows, but one whose windows cannot be found.
                if (stacking_.empty() && !x.HasWindowManager()) noWindowManager_ = true;
                if (stacking_.empty()) return nullptr;
                return ToHandle(uCmd == GW_HWNDLAST ? stacking_.front() : stacking_.back());
            case GW_HWNDPREV:
            case GW_HWNDNEXT: {
                const xcb_window_t w = ToWindow(hWnd);
                auto at = std::find(stacking_.begin(), stacking_.end(), w);
                if (at == stacking_.end()) {
                    Confirm();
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
        const WindowFacts& f = Facts(ToWindow(hWnd));
        const ClientState& s = f.state;
        if (!s.exists) return FALSE;
        // Managed means a WM_STATE of Normal or Iconic: a withdrawn window
        // (one of ours while hidden) has none, and openbox gives none to a
        // window on a desktop it has not shown yet.
        if (s.wmState != kNormalState && s.wmState != kIconicState) return FALSE;
        return OnCurrentDesktop(f) ? TRUE : FALSE;
    }

    LONG GetWindowLongA(HWND hWnd, int nIndex) override {
        const WindowFacts& f = Facts(ToWindow(hWnd));
        const ClientState& s = f.state;
        if (!s.exists) return 0;
        if (nIndex == GWL_STYLE) {
            LONG style = WS_OVERLAPPEDWINDOW;
            if ((s.wmState == kNormalState || s.wmState == kIconicState) && OnCurrentDesktop(f)) style |= WS_VISIBLE;
            if (s.wmState == kIconicState || s.hidden) style |= WS_MINIMIZE;
            // Half maximized and fullscreen too: the window manager holds
            // such a window where it is, as it holds a maximized one, so the
            // program's restore before a move must reach it as well.
            if (s.maximizedVert || s.maximizedHorz || s.fullscreen) style |= WS_MAXIMIZE;
            return style;
        }
        if (nIndex == GWL_EXSTYLE) return ExStyle(f);
        return 0;
    }

    BOOL GetWindowRect(HWND hWnd, RECT* lpRect) override {
        if (!lpRect) return FALSE;
        return RectOf(Facts(ToWindow(hWnd)), lpRect) ? TRUE : FALSE;
    }

    BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL /*bRepaint*/) override {
        Connection& x = Connection::Get();
        const xcb_window_t w = ToWindow(hWnd);
        const WindowFacts& f = Facts(w);
        RECT before{};
        if (!RectOf(f, &before)) return FALSE;
        const auto outside = f.Outside();
        const auto shadow = f.shadow;
        const Rect origin = x.PrimaryMonitor();
        // X holds a position in 16 signed bits and a size in 16: a value past
        // them wraps (a window sent near 2^31 lands at 6556,6575, out of
        // reach), so the frame is kept to what X can hold.
        const long long left = std::clamp(static_cast<long long>(X) + origin.x, kLeast, kMost);
        const long long top = std::clamp(static_cast<long long>(Y) + origin.y, kLeast, kMost);
        const long long width = std::clamp(static_cast<long long>(nWidth), 1LL, kMost);
        const long long height = std::clamp(static_cast<long long>(nHeight), 1LL, kMost);
        const RECT target{static_cast<LONG>(left - origin.x), static_cast<LONG>(top - origin.y),
                          static_cast<LONG>(left - origin.x + width), static_cast<LONG>(top - origin.y + height)};
        // North-west gravity: (x, y) is where the frame's outer corner goes;
        // the size is the client's, so the frame is taken off. A client's
        // shadow lies inside its window: the window reaches that much
        // further out than the place asked for.
        const long long clientWidth = std::clamp(width - (outside[0] + outside[1]), 1LL, kMost);
        const long long clientHeight = std::clamp(height - (outside[2] + outside[3]), 1LL, kMost);
        // Where the window stands already, at the size its hints make of
        // the one asked for (xterm's character cells, a least size), the
        // move would change nothing: none is sent, and none can be refused.
        if (before.left == target.left && before.top == target.top &&
            f.widths.Explains(clientWidth, (before.right - before.left) - (outside[0] + outside[1])) &&
            f.heights.Explains(clientHeight, (before.bottom - before.top) - (outside[2] + outside[3])))
            return TRUE;
        // A tiling window manager places every window itself: a move would
        // be refused, or worse, undo the user's layout.
        if (PlacesWindowsItself()) {
            tilingSkipped_ = true;
            asked_++;
            return TRUE;
        }
        if (!MaySend(w)) return TRUE;
        const long long frameLeft = std::max(kLeast, left - shadow[0]), frameTop = std::max(kLeast, top - shadow[2]);
        const auto at = [](long long v) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(v)); };
        if (x.Supports(x.Ewmh()->_NET_MOVERESIZE_WINDOW)) {
            x.SendToRoot(w, x.Ewmh()->_NET_MOVERESIZE_WINDOW,
                         XCB_GRAVITY_NORTH_WEST | kMoveResizeAll | (kSourcePager << 12), at(frameLeft),
                         at(frameTop), at(clientWidth), at(clientHeight));
        } else {
            // The plain ICCCM request, which every window manager handles: the
            // client's own configure request, its position that of the frame's
            // outer corner under the north-west gravity.
            const std::uint32_t values[] = {at(frameLeft), at(frameTop), at(clientWidth), at(clientHeight)};
            xcb_configure_window(x.Conn(), w,
                                 XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                     XCB_CONFIG_WINDOW_HEIGHT,
                                 values);
            xcb_flush(x.Conn());
        }
        InFlight move{w, Awaits::Move};
        move.before = move.last = before;
        move.target = target;
        inFlight_.push_back(move);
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
        const Rect area = x.WorkArea();
        *static_cast<RECT*>(pvParam) =
            RECT{area.x - m.x, area.y - m.y, area.x + area.width - m.x, area.y + area.height - m.y};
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
        if (!Facts(w).state.exists) return FALSE;
        if (!MaySend(w)) return FALSE;
        x.SendToRoot(w, x.Ewmh()->_NET_ACTIVE_WINDOW, kSourcePager, XCB_CURRENT_TIME, XCB_WINDOW_NONE);
        reachedAny_ = true;
        return TRUE;
    }

    BOOL ShowWindow(HWND hWnd, int nCmdShow) override {
        Connection& x = Connection::Get();
        const xcb_window_t w = ToWindow(hWnd);
        const ClientState s = Facts(w).state;
        if (!s.exists) return FALSE;
        const bool wasVisible = s.mapped || s.wmState == kIconicState;
        if (nCmdShow == SW_HIDE) {
            if (wasVisible && MaySend(w)) Withdraw(w), reachedAny_ = true;
        } else if ((nCmdShow == SW_SHOW || nCmdShow == SW_SHOWNORMAL) && MaySend(w)) {
            xcb_map_window(x.Conn(), w);
            xcb_flush(x.Conn());
            reachedAny_ = true;
        }
        return wasVisible ? TRUE : FALSE;
    }

    void EndCommand() override {
        // Nothing is read after the command: the next one reads afresh.
        Confirm(false);
        Connection& x = Connection::Get();
        if (unsent_ > 0)
            notes_.push_back(std::to_string(unsent_) + (unsent_ == 1 ? " request" : " requests") +
                             " not sent, as the command had waited its whole bound");
        outcome_ = Outcome{};
        if (noWindowManager_) {
            outcome_ = Outcome{false, "no window manager is running on this display, and Quorvel finds the windows "
                                      "through it"};
        } else if (asked_ > 0 && !reachedAny_) {
            outcome_.reached = false;
            if (tilingSkipped_ || tilingSeen_) {
                outcome_.why = TilingMessage(x.WindowManagerName(), tilingSkipped_);
            } else {
                for (const std::string& note : notes_) outcome_.why += (outcome_.why.empty() ? "" : "; ") + note;
            }
        }
        if (tilingSkipped_ || tilingSeen_) TellTiling(x.WindowManagerName(), tilingSkipped_);
        for (const std::string& note : notes_) std::fprintf(stderr, "quorvel: %s\n", note.c_str());
        if (!notes_.empty()) std::fflush(stderr);
        notes_.clear();
        unsent_ = asked_ = 0;
        reachedAny_ = noWindowManager_ = false;
        tilingSkipped_ = tilingSeen_ = false;
        facts_.clear();
        currentDesktop_.reset();
        x.NewCommand();
    }

    Outcome LastOutcome() const override { return outcome_; }

    void SetNotice(std::function<void(const std::string&)> notice) { notice_ = std::move(notice); }

private:
    // i3 tiles every window, floating ones aside, which EWMH does not tell.
    bool PlacesWindowsItself() { return Connection::Get().WindowManagerName() == "i3"; }

    // Once a run: in the log, and to the user.
    void TellTiling(const std::string& windowManager, bool byName) {
        if (toldTiling_) return;
        toldTiling_ = true;
        const std::string text = TilingMessage(windowManager, byName);
        notes_.push_back(text);
        if (notice_) notice_(text);
    }

    // The facts of a window, confirming first what is in flight for it.
    const WindowFacts& Facts(xcb_window_t w) {
        if (std::any_of(inFlight_.begin(), inFlight_.end(), [&](const InFlight& p) { return p.window == w; }))
            Confirm();
        auto known = facts_.find(w);
        if (known != facts_.end()) return known->second;
        if (w == XCB_WINDOW_NONE || !Connection::Get().Connected()) return none_;
        return facts_[w] = Connection::Get().ReadFacts({w})[0];
    }

    void ReadAhead(const std::vector<xcb_window_t>& windows) {
        facts_.clear();
        currentDesktop_.reset();
        const std::vector<WindowFacts> read = Connection::Get().ReadFacts(windows);
        for (size_t i = 0; i < windows.size(); i++) facts_[windows[i]] = read[i];
    }

    // Whether a request about `w` may go out: not once the command has spent
    // its bound (the command is over then). The facts known of the window
    // are dropped, as the request changes them.
    bool MaySend(xcb_window_t w) {
        asked_++;
        if (Connection::Get().BoundSpent()) {
            unsent_++;
            return false;
        }
        facts_.erase(w);
        return true;
    }

    void Send(xcb_window_t w, Awaits what, xcb_atom_t type, std::uint32_t d0, std::uint32_t d1 = 0,
              std::uint32_t d2 = 0, std::uint32_t d3 = 0) {
        Connection::Get().SendToRoot(w, type, d0, d1, d2, d3);
        inFlight_.push_back(InFlight{w, what});
    }

    // The window as the user sees it: the frame around the client, or the
    // client less its shadow.
    bool RectOf(const WindowFacts& f, RECT* r) {
        if (!f.state.exists || !f.client) return false;
        const Rect origin = Connection::Get().PrimaryMonitor();
        const Rect& c = *f.client;
        const auto [left, right, top, bottom] = f.Outside();
        *r = RECT{c.x - left - origin.x, c.y - top - origin.y, c.x + c.width + right - origin.x,
                  c.y + c.height + bottom - origin.y};
        return true;
    }

    // Whether what a request waits for is seen. The window manager's answer
    // to the question asked after it confirms a move; a state change needs the
    // answer and the state itself. A window manager that does not answer:
    // a move is done when the window has the rectangle asked for, or has
    // moved and then stayed put (a client may round its size, a window
    // manager may keep it on screen); a state when it has held for a few
    // polls.
    // Once answered, a move that left the window exactly as it was, and a
    // state the window manager sets itself that has not come within the
    // grace, were refused: they are done, and named in the log.
    bool Holds(InFlight& p, const WindowFacts& f, bool answered, long long answeredMs) {
        const ClientState& s = f.state;
        if (!s.exists) return true;
        if (p.what == Awaits::Move) {
            RECT now{};
            if (answered) {
                // A window manager may give a client its new place only
                // after it has answered (awesome places its clients once it
                // has handled the events at hand): an unchanged window is
                // looked at for the grace before the move counts as refused.
                const bool unchanged = RectOf(f, &now) && SameRect(now, p.before);
                if (unchanged && NowMs() - answeredMs < kRefusalGraceMs) return false;
                p.refused = unchanged;
                return true;
            }
            if (!RectOf(f, &now)) return true;
            if (SameRect(now, p.target)) return true;
            if (!SameRect(now, p.before)) p.moved = true;
            p.still = SameRect(now, p.last) ? p.still + 1 : 0;
            p.last = now;
            return p.moved && p.still >= kSettledPolls;
        }
        bool seen = false;
        switch (p.what) {
            case Awaits::Iconic: seen = s.wmState == kIconicState; break;
            case Awaits::Shown: seen = s.wmState == kNormalState && !s.hidden && s.mapped; break;
            case Awaits::Unmaximized: seen = !s.maximizedVert && !s.maximizedHorz && !s.fullscreen; break;
            case Awaits::Maximized: seen = s.maximizedVert && s.maximizedHorz; break;
            case Awaits::Gone: seen = s.wmState == kWithdrawnState; break;
            case Awaits::Move: break;
        }
        p.still = seen ? p.still + 1 : 0;
        if (seen) return answered || p.still >= kSettledPolls;
        if (answered && WindowManagerCarriesOut(p.what) && NowMs() - answeredMs >= kRefusalGraceMs) {
            p.refused = true;
            return true;
        }
        return false;
    }

    // One question after everything in flight, and every window concerned
    // read together on each poll, until all is seen or the command's bound
    // is spent. What was not seen by then is named in the log.
    void Confirm(bool readAfter = true) {
        if (inFlight_.empty()) return;
        Connection& x = Connection::Get();
        std::vector<xcb_window_t> windows;
        for (const InFlight& p : inFlight_)
            if (std::find(windows.begin(), windows.end(), p.window) == windows.end()) windows.push_back(p.window);
        Await(inFlight_, windows);
        // A window manager may refuse to activate a window that takes no
        // input (awesome: xclock, xeyes), which leaves it minimized. Mapping
        // it is ICCCM's way back from the iconic state, which every window
        // manager honours: the restore is asked again that way.
        std::vector<InFlight> again;
        std::vector<xcb_window_t> remapped;
        for (InFlight& p : inFlight_) {
            if (p.what != Awaits::Shown || !p.refused || p.mapped || x.BoundSpent()) continue;
            xcb_map_window(x.Conn(), p.window);
            InFlight map{p.window, Awaits::Shown};
            map.mapped = true;
            again.push_back(map);
            remapped.push_back(p.window);
        }
        if (!again.empty()) {
            xcb_flush(x.Conn());
            Await(again, remapped);
            // What the window manager made of the second way is what it made
            // of the restore.
            for (InFlight& p : inFlight_)
                if (p.what == Awaits::Shown && p.refused && !p.mapped)
                    for (const InFlight& q : again)
                        if (q.window == p.window) p = q;
        }
        std::string unconfirmed, refused;
        int moves = 0, refusedMoves = 0;
        for (const InFlight& p : inFlight_) {
            if (!p.done) unconfirmed += " " + Name(p.window) + " (" + Word(p.what) + ")";
            if (p.refused) refused += " " + Name(p.window) + " (" + Word(p.what) + ")";
            if (p.what == Awaits::Move) moves++, refusedMoves += p.refused ? 1 : 0;
            // Not seen within the bound is not refused: the window manager
            // has the request and may carry it out late (a stopped one, once
            // it goes on), and a close is the client's to carry out in its
            // own time.
            if (!p.refused) reachedAny_ = true;
        }
        if (!refused.empty()) notes_.push_back("the window manager refused these requests:" + refused);
        if (!unconfirmed.empty())
            notes_.push_back("the window manager did not carry out these requests within " +
                             std::to_string(Connection::kCommandBoundMs) + " ms:" + unconfirmed);
        // Every move of the command refused: a window manager that places
        // the windows itself (awesome in a tiling layout).
        if (moves > 0 && refusedMoves == moves) tilingSeen_ = true;
        // What the command reads next of these windows, read once, all together.
        if (readAfter) {
            const std::vector<WindowFacts> now = x.ReadFacts(windows);
            for (size_t i = 0; i < windows.size() && i < now.size(); i++) facts_[windows[i]] = now[i];
        }
        inFlight_.clear();
    }

    // Waits for each of `list` to hold, or be refused, within what is left
    // of the command's bound; `windows` are theirs, each once.
    void Await(std::vector<InFlight>& list, const std::vector<xcb_window_t>& windows) {
        Connection& x = Connection::Get();
        x.SendQuestion();
        const long long asked = NowMs();
        bool answered = false;
        long long answeredMs = 0;
        int polls = 0;
        std::vector<WindowFacts> now;
        x.WaitFor([&] {
            // Until the window manager answers, the answer alone is polled;
            // the windows every few polls, for one that never answers.
            // Reading them all on every poll would keep the server from it.
            const bool look = NowMs() - asked >= kFirstLookMs && polls++ % kPollsPerLook == 0;
            if (!answered && !look) {
                std::optional<std::vector<std::uint32_t>> answer;
                x.ReadFacts({}, &answer);
                answered = answer.has_value();
                if (!answered) return false;
                answeredMs = NowMs();
            }
            // The state alone is read while only states are awaited; a move,
            // answered or not, is told by its rectangle.
            const bool stateOnly = std::none_of(list.begin(), list.end(),
                                                [](const InFlight& p) { return !p.done && p.what == Awaits::Move; });
            std::optional<std::vector<std::uint32_t>> answer;
            now = x.ReadFacts(windows, &answer, stateOnly);
            if (!answered && answer) answeredMs = NowMs();
            answered = answered || answer.has_value();
            bool all = true;
            for (InFlight& p : list) {
                if (p.done) continue;
                const size_t i = static_cast<size_t>(std::find(windows.begin(), windows.end(), p.window) - windows.begin());
                p.done = Holds(p, now[i], answered, answeredMs);
                all = all && p.done;
            }
            return all;
        });
        if (answered) x.QuestionAnswered();
    }

    static std::string Name(xcb_window_t w) {
        char id[16];
        std::snprintf(id, sizeof id, "0x%08x", static_cast<unsigned>(w));
        return std::string(id) + " \"" + WindowTitle(ToHandle(w)) + "\"";
    }

    bool OnCurrentDesktop(const WindowFacts& f) {
        if (!f.desktop || *f.desktop == kAllDesktops) return true;
        if (!currentDesktop_) currentDesktop_ = Connection::Get().CurrentDesktop();
        return !*currentDesktop_ || **currentDesktop_ == *f.desktop;
    }

    LONG ExStyle(const WindowFacts& f) {
        xcb_ewmh_connection_t* e = Connection::Get().Ewmh();
        if (!f.state.exists) return 0;
        // Off the taskbar is a tool window's mark, except for a window owned
        // by another (transient for it): Windows keeps an owned window off
        // the taskbar without making it a tool window, and X11 programs ask
        // for the same by skipping the taskbar.
        bool tool = f.state.skipTaskbar && !f.owned;
        const xcb_atom_t toolTypes[] = {
            e->_NET_WM_WINDOW_TYPE_DOCK,         e->_NET_WM_WINDOW_TYPE_DESKTOP,
            e->_NET_WM_WINDOW_TYPE_TOOLBAR,      e->_NET_WM_WINDOW_TYPE_MENU,
            e->_NET_WM_WINDOW_TYPE_UTILITY,      e->_NET_WM_WINDOW_TYPE_SPLASH,
            e->_NET_WM_WINDOW_TYPE_NOTIFICATION, e->_NET_WM_WINDOW_TYPE_DROPDOWN_MENU,
            e->_NET_WM_WINDOW_TYPE_POPUP_MENU,   e->_NET_WM_WINDOW_TYPE_TOOLTIP,
            e->_NET_WM_WINDOW_TYPE_COMBO,        e->_NET_WM_WINDOW_TYPE_DND};
        const xcb_atom_t appTypes[] = {e->_NET_WM_WINDOW_TYPE_NORMAL, e->_NET_WM_WINDOW_TYPE_DIALOG};
        // The list is in order of preference: the first type we know decides.
        for (xcb_atom_t type : f.types) {
            if (std::find(std::begin(toolTypes), std::end(toolTypes), type) != std::end(toolTypes)) {
                tool = true;
                break;
            }
            if (std::find(std::begin(appTypes), std::end(appTypes), type) != std::end(appTypes)) break;
        }
        LONG ex = tool ? WS_EX_TOOLWINDOW : WS_EX_APPWINDOW;
        if (f.fixedSize) ex |= WS_EX_CONTROLPARENT;
        return ex;
    }

    void Minimize(xcb_window_t w) {
        const ClientState s = Facts(w).state;
        if (!s.exists || s.wmState == kIconicState || !MaySend(w)) return;
        Send(w, Awaits::Iconic, Connection::Get().WM_CHANGE_STATE, kIconicState);
    }

    void Maximize(xcb_window_t w) {
        Connection& x = Connection::Get();
        const ClientState s = Facts(w).state;
        if (!s.exists || !MaySend(w)) return;
        if (s.wmState == kIconicState || s.hidden) Activate(w);
        Send(w, Awaits::Maximized, x.Ewmh()->_NET_WM_STATE, kNetWmStateAdd, x.Ewmh()->_NET_WM_STATE_MAXIMIZED_VERT,
             x.Ewmh()->_NET_WM_STATE_MAXIMIZED_HORZ, kSourcePager);
    }

    // A minimized window comes back as it was (maximized if it was); a
    // maximized, half maximized or fullscreen one loses those states.
    void Restore(xcb_window_t w) {
        Connection& x = Connection::Get();
        const ClientState s = Facts(w).state;
        if (!s.exists) return;
        if (s.wmState == kIconicState || s.hidden) {
            if (MaySend(w)) Activate(w);
            return;
        }
        if (!s.maximizedVert && !s.maximizedHorz && !s.fullscreen) return;
        if (!MaySend(w)) return;
        // One message takes off two states at most.
        if (s.fullscreen)
            Send(w, Awaits::Unmaximized, x.Ewmh()->_NET_WM_STATE, kNetWmStateRemove,
                 x.Ewmh()->_NET_WM_STATE_FULLSCREEN, 0, kSourcePager);
        if (s.maximizedVert || s.maximizedHorz)
            Send(w, Awaits::Unmaximized, x.Ewmh()->_NET_WM_STATE, kNetWmStateRemove,
                 x.Ewmh()->_NET_WM_STATE_MAXIMIZED_VERT, x.Ewmh()->_NET_WM_STATE_MAXIMIZED_HORZ, kSourcePager);
    }

    // Confirmed by the window's state and map state, not by the active
    // window: some clients refuse the focus. Where the window manager does
    // not take _NET_ACTIVE_WINDOW, mapping the window is ICCCM's way back
    // from the iconic state.
    void Activate(xcb_window_t w) {
        Connection& x = Connection::Get();
        if (x.Supports(x.Ewmh()->_NET_ACTIVE_WINDOW)) {
            Send(w, Awaits::Shown, x.Ewmh()->_NET_ACTIVE_WINDOW, kSourcePager, XCB_CURRENT_TIME, XCB_WINDOW_NONE);
            return;
        }
        xcb_map_window(x.Conn(), w);
        xcb_flush(x.Conn());
        InFlight map{w, Awaits::Shown};
        map.mapped = true;
        inFlight_.push_back(map);
    }

    // Gone, or withdrawn (a client may keep its window for later).
    void Close(xcb_window_t w) {
        if (!Facts(w).state.exists || !MaySend(w)) return;
        Send(w, Awaits::Gone, Connection::Get().Ewmh()->_NET_CLOSE_WINDOW, XCB_CURRENT_TIME, kSourcePager);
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
                const WindowFacts& f = Facts(w);
                if (ExStyle(f) & WS_EX_TOOLWINDOW) continue;
                top = static_cast<int>(f.extents[2]);
                if (top > 0) break;
            }
        }
        if (top > 0) caption_ = top;
        return top;
    }

    std::vector<xcb_window_t> stacking_;
    int caption_ = 0;
    std::vector<InFlight> inFlight_;
    std::unordered_map<xcb_window_t, WindowFacts> facts_;
    const WindowFacts none_{};
    std::optional<std::optional<std::uint32_t>> currentDesktop_;
    std::vector<std::string> notes_;  // for the log at the command's end
    int unsent_ = 0;
    // Of the command's requests: how many it made (sent or not), and whether
    // any was carried out; whether it found no window manager to list the
    // windows. What they made of the command ended last.
    int asked_ = 0;
    bool reachedAny_ = false;
    bool noWindowManager_ = false;
    Outcome outcome_;
    // The command skipped moves on a tiling window manager, or saw every
    // move refused; the user has been told so (once a run).
    bool tilingSkipped_ = false;
    bool tilingSeen_ = false;
    bool toldTiling_ = false;
    std::function<void(const std::string&)> notice_;
};

}  // namespace

namespace {

X11Desktop& TheDesktop() {
    static X11Desktop desktop;
    return desktop;
}

}  // namespace

DesktopServices& DefaultDesktop() { return TheDesktop(); }

namespace x11 {

void SetWindowManagerNotice(std::function<void(const std::string&)> notice) {
    TheDesktop().SetNotice(std::move(notice));
}

}  // namespace x11

}  // namespace qv
