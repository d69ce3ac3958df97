// The simulated desktop: window-manager behaviour kept to what the program can
// observe through its services.
#include "platform/sim/sim_desktop.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace qv {

namespace {

// Ids start at 1 and are never reused, so a handle made here is never null and a destroyed
// window's handle never comes to mean a newer window.
HWND HandleOf(int id) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(id));
}

std::string CommandName(WPARAM cmd) {
    switch (cmd) {
        case SC_CLOSE: return "SC_CLOSE";
        case SC_MINIMIZE: return "SC_MINIMIZE";
        case SC_MAXIMIZE: return "SC_MAXIMIZE";
        case SC_RESTORE: return "SC_RESTORE";
        default: return std::to_string(cmd);
    }
}

}  // namespace

SimDesktop::SimDesktop() = default;
// A desktop that is not the installed one goes away without touching the installed pointer.
SimDesktop::~SimDesktop() {
    // Tests install a SimDesktop for their own lifetime; never leave the
    // program pointing at a dead one.
    if (&Desktop() == this) SetDesktop(nullptr);
}

HWND SimDesktop::AddWindow(const WindowSpec& spec) {
    auto w = std::make_unique<Window>();
    w->id = nextId_++;
    // Appended rather than `"w" + ...`: GCC 12 warns falsely (-Wrestrict) on
    // that form in optimized builds.
    if (spec.name.empty()) w->name.append("w").append(std::to_string(w->id));
    else w->name = spec.name;
    // The three state bits are dropped here and set again from the spec's flags, so `visible =
    // false` wins even though the default style carries WS_VISIBLE.
    w->style = spec.style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    if (spec.visible) w->style |= WS_VISIBLE;
    w->exStyle = spec.exStyle;
    w->rect = spec.rect;
    w->normal = spec.rect;
    // Maximize has to run before Minimize: a spec with both flags then starts minimized and
    // remembers to come back maximized. In the other order Maximize would clear WS_MINIMIZE.
    if (spec.maximized) Maximize(*w);
    if (spec.minimized) Minimize(*w);
    HWND h = HandleOf(w->id);
    windows_[h] = std::move(w);
    zorder_.insert(zorder_.begin(), h);
    return h;
}

HWND SimDesktop::AddWindow(const std::string& name, RECT rect) {
    WindowSpec spec;
    spec.name = name;
    spec.rect = rect;
    return AddWindow(spec);
}

// The record stays in `windows_` with `alive` false. That keeps Window pointers held further up
// the call stack valid, and lets Label, NameOf and SendsTo still answer for the handle, while Find
// treats it as gone.
void SimDesktop::DestroyWindow(HWND h) {
    Window* w = Find(h);
    if (!w) return;
    w->alive = false;
    zorder_.erase(std::remove(zorder_.begin(), zorder_.end(), h), zorder_.end());
    if (foreground_ == h) foreground_ = nullptr;
}

void SimDesktop::SetVisible(HWND h, bool visible) {
    if (Window* w = Find(h)) {
        if (visible) w->style |= WS_VISIBLE;
        else w->style &= ~WS_VISIBLE;
    }
}

// Replaces every style bit, state bits included, but leaves both rectangles as they are;
// ChangeState is the way to change state and rectangle together.
void SimDesktop::SetStyle(HWND h, LONG style) {
    if (Window* w = Find(h)) w->style = style;
}

void SimDesktop::SetExStyle(HWND h, LONG exStyle) {
    if (Window* w = Find(h)) w->exStyle = exStyle;
}

void SimDesktop::SetRect(HWND h, RECT r) {
    if (Window* w = Find(h)) {
        w->rect = r;
        // While the window is minimized or maximized, only the current rectangle changes, so a
        // later restore still returns to the old normal one.
        if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normal = r;
    }
}

void SimDesktop::BringToTop(HWND h) {
    if (!Find(h)) return;
    // Erasing first keeps each handle in the Z-order once; the Find above keeps destroyed windows
    // from being put back.
    zorder_.erase(std::remove(zorder_.begin(), zorder_.end(), h), zorder_.end());
    zorder_.insert(zorder_.begin(), h);
}

void SimDesktop::SetName(HWND h, const std::string& name) {
    if (Window* w = Find(h)) w->name = name;
}

void SimDesktop::SetEnabled(HWND h, bool enabled) {
    if (Window* w = Find(h)) {
        if (enabled) w->style &= ~WS_DISABLED;
        else w->style |= WS_DISABLED;
    }
}

void SimDesktop::Activate(HWND h) {
    if (!Find(h)) return;
    BringToTop(h);
    foreground_ = h;
}

// Goes straight to the state change, so neither `refuses` nor `hung` stops it. Any other command,
// SC_CLOSE included, returns before the notification.
void SimDesktop::ChangeState(HWND h, WPARAM command) {
    Window* w = Find(h);
    if (!w) return;
    switch (command) {
        case SC_MINIMIZE: Minimize(*w); break;
        case SC_MAXIMIZE: Maximize(*w); break;
        case SC_RESTORE: Restore(*w); break;
        default: return;
    }
    NotifyChanged(h);
}

void SimDesktop::SetWindowProc(HWND h, WindowProc proc) {
    if (Window* w = Find(h)) w->proc = std::move(proc);
}

// Runs the window procedure directly: nothing is logged, `sends` does not grow and the result is
// ignored. A procedure that moves its own window from here is called again from within, so it must
// stop that itself.
void SimDesktop::NotifyChanged(HWND h) {
    Window* w = Find(h);
    if (!w || !w->proc) return;
    auto proc = w->proc;  // the procedure may destroy the window
    proc(kWindowPosChanged, 0, 0);
}

// The link runs one way and holds one partner: closing `other` leaves `h` open, and a second call
// replaces the first.
void SimDesktop::CloseTogether(HWND h, HWND other) {
    if (Window* w = Find(h)) w->closesWith = other;
}

void SimDesktop::VanishAfterListed(HWND h) {
    if (Window* w = Find(h)) w->vanishAfterListed = true;
}

void SimDesktop::AskBeforeClose(HWND h, std::function<bool()> answer) {
    if (Window* w = Find(h)) w->askBeforeClose = std::move(answer);
}

void SimDesktop::NeverAnswers(HWND h) {
    if (Window* w = Find(h)) w->hung = true;
}

void SimDesktop::Refuses(HWND h) {
    if (Window* w = Find(h)) w->refuses = true;
}

void SimDesktop::SetScaledMonitor(RECT region, int percent) {
    scaledRegion_ = region;
    scaledPercent_ = percent;
}

void SimDesktop::SetCloaked(HWND h, bool cloaked) {
    // Switched on before the lookup, so the DWM answers from now on even if the handle is unknown
    // or `cloaked` is false.
    dwm_ = true;
    if (Window* w = Find(h)) w->cloaked = cloaked;
}

void SimDesktop::SetInvisibleBorders(HWND h, RECT borders) {
    dwm_ = true;
    if (Window* w = Find(h)) w->borders = borders;
}

void SimDesktop::SetOnOtherDesktop(HWND h, bool elsewhere) {
    virtualDesktops_ = true;
    if (Window* w = Find(h)) w->elsewhere = elsewhere;
}

// Not a plain query: the first refusal by a window adds it to `refused_`, with its name at that
// moment, and repeats add nothing until TakeRefused empties the list. A destroyed window is never
// reported as refusing.
bool SimDesktop::Refused(HWND h) {
    const Window* w = Find(h);
    if (!w || !w->refuses) return false;
    const bool known = std::any_of(refused_.begin(), refused_.end(), [h](const Refusal& r) { return r.window == h; });
    if (!known) refused_.push_back(Refusal{h, w->name});
    return true;
}

// The rectangle's centre picks the monitor: {100, 100, 500, 400} is judged at (300, 250). The
// region's right and bottom edges are outside it, so the initial all-zero region contains no point
// and everything is at 100 %.
int SimDesktop::ScaleAt(const RECT& r) const {
    const LONG x = r.left + (r.right - r.left) / 2;
    const LONG y = r.top + (r.bottom - r.top) / 2;
    const RECT& m = scaledRegion_;
    return x >= m.left && x < m.right && y >= m.top && y < m.bottom ? scaledPercent_ : 100;
}

bool SimDesktop::Exists(HWND h) const { return Find(h) != nullptr; }

RECT SimDesktop::RectOf(HWND h) const {
    const Window* w = Find(h);
    if (!w) throw std::logic_error("SimDesktop::RectOf: no such window");
    return w->rect;
}

RECT SimDesktop::NormalRectOf(HWND h) const {
    const Window* w = Find(h);
    if (!w) throw std::logic_error("SimDesktop::NormalRectOf: no such window");
    return w->normal;
}

bool SimDesktop::IsMinimized(HWND h) const {
    const Window* w = Find(h);
    return w && (w->style & WS_MINIMIZE);
}

bool SimDesktop::IsMaximized(HWND h) const {
    const Window* w = Find(h);
    return w && (w->style & WS_MAXIMIZE);
}

bool SimDesktop::IsVisible(HWND h) const {
    const Window* w = Find(h);
    return w && (w->style & WS_VISIBLE);
}

// Looks in the map rather than through Find, so it also names destroyed windows, where RectOf and
// NormalRectOf throw.
const std::string& SimDesktop::NameOf(HWND h) const {
    auto it = windows_.find(h);
    if (it == windows_.end()) throw std::logic_error("SimDesktop::NameOf: unknown handle");
    return it->second->name;
}

std::vector<std::string> SimDesktop::Log(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& line : log_)
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    return out;
}

// Counts sends that a hung window passed over, but not those a refusing window turned away. The
// count outlives the window.
int SimDesktop::SendsTo(HWND h) const {
    auto it = windows_.find(h);
    return it == windows_.end() ? 0 : it->second->sends;
}

SimDesktop::Window* SimDesktop::Find(HWND h) {
    auto it = windows_.find(h);
    if (it == windows_.end() || !it->second->alive) return nullptr;
    return it->second.get();
}

const SimDesktop::Window* SimDesktop::Find(HWND h) const {
    auto it = windows_.find(h);
    if (it == windows_.end() || !it->second->alive) return nullptr;
    return it->second.get();
}

std::string SimDesktop::Label(HWND h) const {
    if (!h) return "null";
    auto it = windows_.find(h);
    if (it == windows_.end()) return "?";
    return it->second->name;
}

// The hook runs inside the service call, after the line is logged, and may change the desktop or
// make logged calls of its own. What a service looked up before Record is therefore the state
// before the hook, and what it looks up afterwards is the state the hook left.
void SimDesktop::Record(const std::string& line) {
    log_.push_back(line);
    if (onCall_) onCall_(line);
}

// Minimizing remembers whether the window was maximized, so a later restore
// brings it back maximized, as Windows does.
void SimDesktop::Minimize(Window& w) {
    // A second minimize must change nothing: WS_MAXIMIZE is already cleared by then, so
    // `restoreToMaximized` would be overwritten with false.
    if (w.style & WS_MINIMIZE) return;
    w.restoreToMaximized = (w.style & WS_MAXIMIZE) != 0;
    w.style = (w.style & ~WS_MAXIMIZE) | WS_MINIMIZE;
    w.rect = {kMinimizedPos, kMinimizedPos, kMinimizedPos + kMinimizedWidth,
              kMinimizedPos + kMinimizedHeight};
}

// `normal` is left alone, as it is what Restore returns to. The work area is read now; a later
// SetWorkArea does not resize windows already maximized.
void SimDesktop::Maximize(Window& w) {
    w.style = (w.style & ~WS_MINIMIZE) | WS_MAXIMIZE;
    w.restoreToMaximized = false;
    w.rect = workArea_;
}

// Undoes one step at a time. A window maximized and then minimized comes back maximized at the
// first restore and takes its normal rectangle at the second. A window in neither state is
// unchanged.
void SimDesktop::Restore(Window& w) {
    if (w.style & WS_MINIMIZE) {
        if (w.restoreToMaximized) {
            Maximize(w);
            return;
        }
        w.style &= ~WS_MINIMIZE;
        w.rect = w.normal;
    } else if (w.style & WS_MAXIMIZE) {
        w.style &= ~WS_MAXIMIZE;
        w.rect = w.normal;
    }
}

void SimDesktop::Close(HWND h) {
    Window* w = Find(h);
    if (!w) return;
    HWND other = w->closesWith;
    // Destroyed before its partner is closed, so two windows that name each other do not recurse
    // forever: the second Close on `h` finds nothing. The partner goes without its
    // `askBeforeClose` being run.
    DestroyWindow(h);
    if (other) Close(other);
}

// NEXT goes towards the bottom and PREV towards the top. Stepping off either end, an unknown or
// destroyed handle, or another command gives null, and the call is logged all the same.
HWND SimDesktop::GetWindow(HWND hWnd, UINT uCmd) {
    HWND result = nullptr;
    auto it = std::find(zorder_.begin(), zorder_.end(), hWnd);
    if (it != zorder_.end()) {
        switch (uCmd) {
            case GW_HWNDFIRST: result = zorder_.front(); break;
            case GW_HWNDLAST: result = zorder_.back(); break;
            case GW_HWNDNEXT: result = (it + 1 == zorder_.end()) ? nullptr : *(it + 1); break;
            case GW_HWNDPREV: result = (it == zorder_.begin()) ? nullptr : *(it - 1); break;
            default: break;
        }
    }
    const char* cmd = uCmd == GW_HWNDLAST ? "GW_HWNDLAST" : uCmd == GW_HWNDPREV ? "GW_HWNDPREV" : "?";
    Record("GetWindow(" + Label(hWnd) + "," + cmd + ")=" + Label(result));
    // The walk has moved past it: from now on the window is gone.
    const Window* w = Find(hWnd);
    // The result was taken above, so the caller's walk goes on from the neighbour although `hWnd`
    // is now out of the Z-order.
    if (w && w->vanishAfterListed && uCmd == GW_HWNDPREV) DestroyWindow(hWnd);
    return result;
}

BOOL SimDesktop::IsWindowVisible(HWND hWnd) {
    const Window* w = Find(hWnd);
    Record("IsWindowVisible(" + Label(hWnd) + ")");
    return (w && (w->style & WS_VISIBLE)) ? TRUE : FALSE;
}

// A missing window and an index other than these two both give 0, which a caller cannot tell from
// a style of 0.
LONG SimDesktop::GetWindowLongA(HWND hWnd, int nIndex) {
    const Window* w = Find(hWnd);
    LONG value = 0;
    if (w) {
        if (nIndex == GWL_STYLE) value = w->style;
        if (nIndex == GWL_EXSTYLE) value = w->exStyle;
    }
    Record("GetWindowLongA(" + Label(hWnd) + "," +
           (nIndex == GWL_STYLE ? "GWL_STYLE" : nIndex == GWL_EXSTYLE ? "GWL_EXSTYLE" : "?") + ")");
    return value;
}

BOOL SimDesktop::GetWindowRect(HWND hWnd, RECT* lpRect) {
    Window* w = Find(hWnd);
    if (w && lpRect) *lpRect = w->rect;
    Record("GetWindowRect(" + Label(hWnd) + ")");
    return w ? TRUE : FALSE;
}

BOOL SimDesktop::MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
    (void)bRepaint;
    Window* w = Find(hWnd);
    Record("MoveWindow(" + Label(hWnd) + "," + std::to_string(X) + "," + std::to_string(Y) + "," +
           std::to_string(nWidth) + "," + std::to_string(nHeight) + ")");
    // The null test comes first, so a missing window fails without being listed as refused.
    // Neither failure notifies the window.
    if (!w || Refused(hWnd)) return FALSE;
    RECT r{X, Y, X + nWidth, Y + nHeight};
    // Onto a monitor of another scale: the window's program takes the size
    // the system suggests for the new scale, in place of the one asked for.
    const int from = ScaleAt(w->rect), to = ScaleAt(r);
    if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE)) && from != to) {
        // Asking for 400 x 300 on the way from 100 % to 150 % gives 600 x 450; the product is
        // formed in 64 bits so that large sizes do not overflow.
        r.right = X + static_cast<LONG>(static_cast<long long>(nWidth) * to / from);
        r.bottom = Y + static_cast<LONG>(static_cast<long long>(nHeight) * to / from);
    }
    if (w->style & WS_MINIMIZE) {
        w->normal = r;  // an iconic window keeps its icon place; the move applies on restore
    } else {
        w->rect = r;
        // A maximized window moves but keeps WS_MAXIMIZE and its normal rectangle, so restoring it
        // drops this move.
        if (!(w->style & WS_MAXIMIZE)) w->normal = r;
    }
    NotifyChanged(hWnd);
    return TRUE;
}

// Order matters: log, refusal, count, hung window, the window's own procedure, then the default
// handling. Each stage can end the call, and the result is 0 in every case, so a sender learns the
// outcome only by looking at the window.
LRESULT SimDesktop::SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    Window* w = Find(hWnd);
    std::string what = Msg == WM_SYSCOMMAND ? CommandName(wParam) : "msg" + std::to_string(Msg);
    Record("SendMessageA(" + Label(hWnd) + "," + what + ")");
    if (!w || Refused(hWnd)) return 0;
    w->sends++;
    if (w->hung) return 0;  // passed over: the sender does not wait on a hung window
    if (w->proc) {
        // Called through a copy, since the procedure may replace itself with SetWindowProc while
        // it runs. It may also destroy the window, hence the new lookup before the default
        // handling.
        auto proc = w->proc;
        if (proc(Msg, wParam, lParam)) return 0;
        w = Find(hWnd);
        if (!w) return 0;
    }
    if (Msg != WM_SYSCOMMAND) return 0;
    switch (wParam) {
        case SC_MINIMIZE: Minimize(*w); NotifyChanged(hWnd); break;
        case SC_MAXIMIZE: Maximize(*w); NotifyChanged(hWnd); break;
        // The notification is sent even when the command changed nothing, such as restoring a
        // window already in its normal state.
        case SC_RESTORE: Restore(*w); NotifyChanged(hWnd); break;
        case SC_CLOSE:
            if (w->askBeforeClose) {
                // The question is answered inside the send, so the sender is
                // held until the user replies.
                auto ask = w->askBeforeClose;
                if (!ask()) break;
            }
            // Close looks the handle up again, so it does nothing if the answer callback has
            // already destroyed the window.
            Close(hWnd);
            break;
        default: break;
    }
    return 0;
}

BOOL SimDesktop::SystemParametersInfoA(UINT uiAction, UINT uiParam, void* pvParam, UINT fWinIni) {
    (void)uiParam;
    (void)fWinIni;
    Record("SystemParametersInfoA(SPI_GETWORKAREA)");
    if (uiAction != SPI_GETWORKAREA || !pvParam) return FALSE;
    std::memcpy(pvParam, &workArea_, sizeof workArea_);
    return TRUE;
}

int SimDesktop::GetSystemMetrics(int nIndex) {
    switch (nIndex) {
        case SM_CXSCREEN: Record("GetSystemMetrics(SM_CXSCREEN)"); return screenW_;
        case SM_CYSCREEN: Record("GetSystemMetrics(SM_CYSCREEN)"); return screenH_;
        case SM_CYCAPTION: Record("GetSystemMetrics(SM_CYCAPTION)"); return captionH_;
        default: Record("GetSystemMetrics(" + std::to_string(nIndex) + ")"); return 0;
    }
}

BOOL SimDesktop::GetCursorPos(POINT* lpPoint) {
    Record("GetCursorPos()");
    // On failure the caller's point is left unwritten.
    if (!cursorReadable_ || !lpPoint) return FALSE;
    *lpPoint = cursor_;
    return TRUE;
}

// Changes only the foreground window; the Z-order stays as it was, unlike with Activate.
BOOL SimDesktop::SetForegroundWindow(HWND hWnd) {
    Record("SetForegroundWindow(" + Label(hWnd) + ")");
    if (!Find(hWnd)) return FALSE;
    foreground_ = hWnd;
    return TRUE;
}

// Returns whether the window was visible before, not whether the call worked. Every command but
// SW_HIDE just sets WS_VISIBLE, so a minimized window stays minimized.
BOOL SimDesktop::ShowWindow(HWND hWnd, int nCmdShow) {
    Window* w = Find(hWnd);
    Record("ShowWindow(" + Label(hWnd) + "," + std::to_string(nCmdShow) + ")");
    if (!w) return FALSE;
    BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    if (nCmdShow == SW_HIDE) w->style &= ~WS_VISIBLE;
    else w->style |= WS_VISIBLE;
    return wasVisible;
}

HRESULT SimDesktop::DwmGetWindowAttribute(HWND hwnd, DWORD dwAttribute, void* pvAttribute, DWORD cbAttribute) {
    if (!dwm_) return E_NOTIMPL;
    const Window* w = Find(hwnd);
    Record("DwmGetWindowAttribute(" + Label(hwnd) + "," +
           (dwAttribute == DWMWA_CLOAKED ? "DWMWA_CLOAKED" : dwAttribute == DWMWA_EXTENDED_FRAME_BOUNDS ? "DWMWA_EXTENDED_FRAME_BOUNDS" : "?") + ")");
    constexpr HRESULT kInvalidArg = static_cast<HRESULT>(0x80070057u);  // E_INVALIDARG
    if (!w || !pvAttribute) return kInvalidArg;
    // The buffer size must match the attribute's type exactly; any other size falls through to the
    // invalid-argument result with nothing written.
    if (dwAttribute == DWMWA_CLOAKED && cbAttribute == sizeof(DWORD)) {
        const DWORD cloaked = w->cloaked ? 2 : 0;  // DWM_CLOAKED_SHELL
        std::memcpy(pvAttribute, &cloaked, sizeof cloaked);
        return S_OK;
    }
    if (dwAttribute == DWMWA_EXTENDED_FRAME_BOUNDS && cbAttribute == sizeof(RECT)) {
        // A minimized or maximized window shows no invisible borders.
        RECT frame = w->rect;
        // With borders {7, 0, 7, 7}, a window at {100, 100, 500, 400} shows the frame {107, 100,
        // 493, 393}.
        if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE)))
            frame = RECT{w->rect.left + w->borders.left, w->rect.top + w->borders.top,
                         w->rect.right - w->borders.right, w->rect.bottom - w->borders.bottom};
        std::memcpy(pvAttribute, &frame, sizeof frame);
        return S_OK;
    }
    return kInvalidArg;
}

HRESULT SimDesktop::IsWindowOnCurrentVirtualDesktop(HWND topLevelWindow, BOOL* onCurrentDesktop) {
    if (!virtualDesktops_) return E_NOTIMPL;
    const Window* w = Find(topLevelWindow);
    Record("IsWindowOnCurrentVirtualDesktop(" + Label(topLevelWindow) + ")");
    if (!w || !onCurrentDesktop) return static_cast<HRESULT>(0x80070057u);
    *onCurrentDesktop = w->elsewhere ? FALSE : TRUE;
    return S_OK;
}

std::vector<DesktopServices::Refusal> SimDesktop::TakeRefused() {
    std::vector<Refusal> taken;
    // Swapping empties the member, so each refusal is handed out once and the same window can be
    // recorded again later.
    taken.swap(refused_);
    return taken;
}

DesktopServices& DefaultDesktop() {
    // Built on the first call and shared by all callers for the rest of the run, so windows added
    // to it stay for later users.
    static SimDesktop empty;
    return empty;
}

}  // namespace qv
