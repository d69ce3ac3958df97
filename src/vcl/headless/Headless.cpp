// The headless backend: form windows on the simulated desktop, controls as
// state only, a message queue driven by the test, a virtual clock.
#include "vcl/headless/Headless.h"

#include <algorithm>
#include <stdexcept>

#include "platform/desktop.h"
#include "platform/move_once.h"
#include "platform/shell.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_shell.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/Menus.h"

namespace vcl {

Backend& CurrentBackend() { return headless::Headless(); }

namespace headless {

namespace {

// The simulated desktop the program talks to, beneath the layer that holds
// its moves until a command ends, if the program has put one over it.
qv::SimDesktop* FindSim() {
    qv::DesktopServices* d = &qv::Desktop();
    if (auto* once = dynamic_cast<qv::MoveOnceDesktop*>(d)) d = &once->Inner();
    // Gives nullptr when the desktop is not a simulated one. The destroy functions use this form
    // so that they do nothing in that case, where Sim() would throw.
    return dynamic_cast<qv::SimDesktop*>(d);
}

qv::SimDesktop& Sim() {
    auto* sim = FindSim();
    if (!sim) throw std::logic_error("headless forms need a simulated desktop");
    return *sim;
}

qv::RECT BoundsOf(const TForm& form) {
    TForm& f = const_cast<TForm&>(form);
    const int l = f.Left, t = f.Top, w = f.Width, h = f.Height;
    // A RECT holds edges, not sizes: Left 10 and Width 100 give a right edge of 110.
    return {l, t, l + w, t + h};
}

}  // namespace

Harness& Headless() {
    static Harness harness;
    return harness;
}

// Runs when an application is created as well as when it is destroyed, so answers, actions and
// bitmaps must be set up after the application exists. nextControl_ is left alone, so control
// handles are not reused from one application to the next.
void Harness::Reset() {
    queue_.clear();
    idle_.clear();
    menuAnswers_.clear();
    timers_.clear();
    now_ = 0;
    forms_.clear();
    boxes_.clear();
    popups_.clear();
    bitmaps_.clear();
    hasIcon_ = true;
    OnPopup = nullptr;
    OnMessageBox = nullptr;
}

TForm* Harness::FormOf(qv::HWND hWnd) const {
    auto it = forms_.find(hWnd);
    return it == forms_.end() ? nullptr : it->second;
}

// --- messages and time ---------------------------------------------------------

void Harness::PostMessage(qv::HWND hWnd, qv::UINT msg, qv::WPARAM wParam, qv::LPARAM lParam) {
    Item item{Item::Kind::Message};
    item.hWnd = hWnd;
    item.msg = msg;
    item.wParam = wParam;
    item.lParam = lParam;
    queue_.push_back(std::move(item));
}

void Harness::PostTrayMouse(qv::UINT mouseMessage) {
    auto* shell = dynamic_cast<qv::SimShell*>(&qv::Shell());
    if (!shell) throw std::logic_error("PostTrayMouse needs a simulated notification area");
    // The simulated shell supplies the window and the parameters. The message is only queued, so
    // the form sees it at the next dispatch.
    const auto m = shell->MouseMessage(mouseMessage);
    PostMessage(m.hWnd, m.message, m.wParam, m.lParam);
}

void Harness::AdvanceClock(unsigned ms) {
    const std::uint64_t target = now_ + ms;
    for (;;) {
        auto next = timers_.end();
        // Picks the earliest timer due by the target, so ticks of several timers are queued in
        // time order.
        for (auto it = timers_.begin(); it != timers_.end(); ++it)
            if (it->second.due <= target && (next == timers_.end() || it->second.due < next->second.due)) next = it;
        if (next == timers_.end()) break;
        now_ = next->second.due;
        // The due time moves on even when a tick is still waiting, and the extra tick is dropped.
        // With an interval of 100 started at 0, AdvanceClock(250) passes 100 and 200, queues one
        // tick, and leaves the next due at 300.
        next->second.due += next->second.interval;
        if (!next->second.waiting) {
            next->second.waiting = true;
            Item item{Item::Kind::Tick};
            item.timer = next->first;
            queue_.push_back(std::move(item));
        }
    }
    // The clock ends at the full target, not at the last due time.
    now_ = target;
}

void Harness::DispatchAll() {
    if (Application) Application->ProcessMessages();
    else DispatchPending();
}

// Returns false only for a quit item, which tells the loop to end. The item is passed by value
// because the code it runs may change queue_.
bool Harness::Dispatch(Item item) {
    switch (item.kind) {
        case Item::Kind::Quit: return false;
        case Item::Kind::Call: item.call(); return true;
        case Item::Kind::Tick: {
            // The pointer is looked up before it is used, so a timer that is no longer running is
            // not touched.
            auto it = timers_.find(item.timer);
            if (it == timers_.end()) return true;  // stopped meanwhile
            // Cleared before Tick runs, so a tick falling due during the handler can be queued.
            // The iterator is not used after the call, as the handler may stop its own timer and
            // erase the entry.
            it->second.waiting = false;
            item.timer->Tick();
            return true;
        }
        case Item::Kind::Message: {
            // The form is looked up at dispatch, not at posting, so a message can outlive its
            // window.
            TForm* form = FormOf(item.hWnd);
            if (!form) return true;  // the window has gone
            TMessage m{item.msg, item.wParam, item.lParam, 0};
            DeliverMessage(*form, m);
            return true;
        }
    }
    return true;
}

// The user's action stands for the input message it would be on Windows:
// it is "dispatched" by running it, and the loop looks at its state again.
bool Harness::WaitAndDispatch() {
    // Takes one item per call. Queued work goes before the test's next action, so the program has
    // finished reacting to one action before the next one runs.
    if (!queue_.empty()) {
        Item item = std::move(queue_.front());
        queue_.pop_front();
        return Dispatch(std::move(item));
    }
    if (idle_.empty())
        throw std::logic_error("headless: a message loop waits for input, but the test has nothing more to do");
    // Taken off the list before it runs: the action may open a modal dialog whose own loop calls
    // back here and needs the following action.
    auto action = std::move(idle_.front());
    idle_.pop_front();
    action();
    return true;
}

// Also runs items that are posted while it drains the queue. A quit item stops it with false and
// leaves the later items queued; actions from WhenIdle are not run.
bool Harness::DispatchPending() {
    while (!queue_.empty()) {
        Item item = std::move(queue_.front());
        queue_.pop_front();
        if (!Dispatch(std::move(item))) return false;
    }
    return true;
}

// Goes to the end of the queue, so everything posted earlier is dispatched before the loop ends.
void Harness::PostQuit() { queue_.push_back(Item{Item::Kind::Quit}); }

void Harness::PostCall(std::function<void()> call) {
    Item item{Item::Kind::Call};
    item.call = std::move(call);
    queue_.push_back(std::move(item));
}

void Harness::StartTimer(TTimer& timer) {
    // The interval is copied, so a later change of timer.Interval takes effect only when the timer
    // is started again.
    timers_[&timer] = Timer{timer.Interval, now_ + timer.Interval, false};
}

void Harness::StopTimer(TTimer& timer) {
    timers_.erase(&timer);
    // A tick left in the queue would run early after a restart, because Dispatch checks only that
    // the timer is in timers_.
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(),
                                [&](const Item& i) { return i.kind == Item::Kind::Tick && i.timer == &timer; }),
                 queue_.end());
}

// --- application and forms -------------------------------------------------------

void Harness::ApplicationCreated(TApplication&) { Reset(); }

void Harness::ApplicationDestroyed(TApplication&) { Reset(); }

qv::HWND Harness::CreateApplicationWindow(TApplication& app) {
    qv::SimDesktop::WindowSpec spec;
    spec.name = app.Title;
    // Empty and never made visible here; the window exists to provide a handle.
    spec.rect = {0, 0, 0, 0};
    spec.style = qv::WS_POPUP | qv::WS_CAPTION;
    spec.exStyle = qv::WS_EX_TOOLWINDOW;
    spec.visible = false;
    return Sim().AddWindow(spec);
}

void Harness::DestroyApplicationWindow(qv::HWND window) {
    if (auto* sim = FindSim()) sim->DestroyWindow(window);
}

qv::HICON Harness::LoadApplicationIcon() {
    // Just a value that is not null; no icon stands behind it.
    return hasIcon_ ? reinterpret_cast<qv::HICON>(static_cast<std::uintptr_t>(0x1C0)) : nullptr;
}

void Harness::CreateFormWindow(TForm& form) {
    qv::SimDesktop::WindowSpec spec;
    spec.name = form.Name.empty() ? "form" : form.Name;
    spec.rect = BoundsOf(form);
    spec.style = qv::WS_CAPTION | qv::WS_POPUP;
    // What a VCL form window carries: a target window once it is shown.
    spec.exStyle = qv::WS_EX_CONTROLPARENT | qv::WS_EX_WINDOWEDGE;
    spec.visible = false;
    qv::SimDesktop& sim = Sim();
    const qv::HWND h = sim.AddWindow(spec);
    form.NativeHandle = h;
    forms_[h] = &form;
    // The procedure keeps the handle and not the form, and looks the form up for each message, so
    // a call after the form has been removed from forms_ ends harmlessly with false.
    sim.SetWindowProc(h, [this, h](qv::UINT msg, qv::WPARAM wParam, qv::LPARAM lParam) {
        TForm* f = FormOf(h);
        if (!f) return false;
        if (msg == qv::SimDesktop::kWindowPosChanged) {
            auto* s = FindSim();
            // The position of a minimized window is not passed on, so the form keeps the bounds it
            // had before.
            if (s && s->Exists(h) && !s->IsMinimized(h)) {
                const qv::RECT r = s->RectOf(h);
                // Turns edges back into sizes, the reverse of BoundsOf.
                f->NotifyBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
            }
            return true;
        }
        // A message sent by the program to its own window reaches the form
        // like any other; an unhandled system command falls to the default.
        TMessage m{msg, wParam, lParam, 0};
        // Minimize, maximize and restore are left to the simulated desktop; only the close command
        // goes on to the form, and DefaultHandler turns it into WM_CLOSE.
        if (msg == qv::WM_SYSCOMMAND && wParam != qv::SC_CLOSE) return false;
        DeliverMessage(*f, m);
        return true;
    });
}

void Harness::DestroyFormWindow(TForm& form) {
    if (!form.NativeHandle) return;
    // Removed first, so a message sent while the window is being destroyed no longer finds the
    // form.
    forms_.erase(form.NativeHandle);
    if (auto* sim = FindSim()) sim->DestroyWindow(form.NativeHandle);
}

void Harness::UpdateFormWindow(TForm& form, TControlChange what) {
    // Only the bounds have a counterpart on the simulated desktop; other changes stay in the
    // framework's own state.
    if (what == TControlChange::Bounds) Sim().SetRect(form.NativeHandle, BoundsOf(form));
}

void Harness::ShowFormWindow(TForm& form, bool visible) {
    qv::SimDesktop& sim = Sim();
    sim.SetVisible(form.NativeHandle, visible);
    // Showing a form also activates it, while hiding one requests no activation.
    if (visible) sim.Activate(form.NativeHandle);
}

void Harness::BringFormToFront(TForm& form) { Sim().Activate(form.NativeHandle); }

void Harness::EnableFormWindow(TForm& form, bool enabled) { Sim().SetEnabled(form.NativeHandle, enabled); }

TWindowState Harness::FormWindowState(const TForm& form) {
    qv::SimDesktop& sim = Sim();
    // Minimized is tested first, so it wins should the desktop report both states.
    if (sim.IsMinimized(form.NativeHandle)) return TWindowState::wsMinimized;
    if (sim.IsMaximized(form.NativeHandle)) return TWindowState::wsMaximized;
    return TWindowState::wsNormal;
}

void Harness::SetFormWindowState(TForm& form, TWindowState state) {
    // The state is set by the matching system command, with wsNormal becoming a restore.
    const qv::WPARAM command = state == TWindowState::wsMinimized   ? qv::SC_MINIMIZE
                               : state == TWindowState::wsMaximized ? qv::SC_MAXIMIZE
                                                                    : qv::SC_RESTORE;
    Sim().ChangeState(form.NativeHandle, command);
}

void Harness::FitFormToMonitorAt(TForm&, int, int) {}

FrameExtent Harness::NonClientExtent(const TForm& form) {
    if (form.BorderStyle == TFormBorderStyle::bsNone) return {};
    // The frame counts on both sides: 6 in width and 6 + 19 = 25 in height, so a 200 x 100 client
    // area needs a 206 x 125 window.
    return {2 * kFrame, 2 * kFrame + kCaption};
}

// What DefWindowProc does with the messages the program meets: the close
// system command asks the window to close.
void Harness::DefaultHandler(TForm& form, TMessage& message) {
    if (message.Msg == qv::WM_SYSCOMMAND && message.WParam == qv::SC_CLOSE) {
        TMessage close{qv::WM_CLOSE, 0, 0, 0};
        // Sent through the form's Dispatch, so the form's own handling of WM_CLOSE applies.
        form.Dispatch(close);
    }
}

// --- controls, pictures ------------------------------------------------------------

void Harness::CreateControl(TControl& control) {
    // A running number that serves as a unique handle; no window on the simulated desktop belongs
    // to it.
    control.NativeHandle = reinterpret_cast<qv::HWND>(nextControl_++);
}

void Harness::DestroyControl(TControl& control) { control.NativeHandle = nullptr; }

void Harness::UpdateControl(TControl&, TControlChange) {}

void Harness::FocusControl(TWinControl&) {}

bool Harness::LoadBitmapResource(TBitmap& bitmap, const std::string& name) {
    auto it = bitmaps_.find(name);
    if (it == bitmaps_.end()) return false;
    // Only the size is filled in, as there are no pixels. An unknown name returns false and leaves
    // the bitmap unchanged.
    bitmap.Width = it->second.first;
    bitmap.Height = it->second.second;
    return true;
}

void Harness::ReleaseBitmap(TBitmap& bitmap) { bitmap.NativeImage = nullptr; }

// --- menus and message boxes -------------------------------------------------------

TMenuItem* Harness::TrackPopupMenu(TPopupMenu& menu, int x, int y, qv::HWND) {
    // Recorded before the answer is sought, so the menu is listed in Popups() even when the code
    // below throws.
    popups_.push_back({&menu, x, y});
    TMenuItem* chosen = nullptr;
    if (!menuAnswers_.empty()) {
        // A queued answer goes before OnPopup. A queued nullptr is an answer too, meaning that
        // nothing is chosen.
        chosen = menuAnswers_.front();
        menuAnswers_.pop_front();
    } else if (OnPopup) {
        chosen = OnPopup(menu, x, y);
    } else {
        throw std::logic_error("headless: a pop-up menu opened, but the test did not say what to choose");
    }
    if (!chosen) return nullptr;
    TMenuItem* items = menu.Items();
    // The answer must be one of this menu's direct items, which catches a test that names an item
    // of another menu. A separator counts as choosing nothing.
    for (int i = 0; i < items->Count(); i++)
        if ((*items)[i] == chosen) return chosen->IsLine() ? nullptr : chosen;
    throw std::logic_error("headless: the item chosen is not in the menu that opened");
}

int Harness::ShowMessageBox(qv::HWND owner, const std::string& text, const std::string& caption, qv::UINT flags) {
    // Recorded before it is answered, so the box is listed even when OnMessageBox throws.
    boxes_.push_back({owner, text, caption, flags});
    return OnMessageBox ? OnMessageBox(boxes_.back()) : qv::IDOK;
}

}  // namespace headless
}  // namespace vcl
