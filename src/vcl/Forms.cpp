// Forms and the application object: lifecycle, modal showing, dialog keys,
// the message loop and the standard error display.
#include "vcl/Forms.h"

#include <algorithm>

#include "platform/kernel.h"
#include "vcl/Backend.h"
#include "vcl/StdCtrls.h"
#include "vcl/SysUtils.h"

using vcl::CurrentBackend;

TApplication* Application = nullptr;

// --- running handlers ----------------------------------------------------------

void RunGuarded(const std::function<void()>& body) {
    try {
        body();
    } catch (const Exception& e) {
        if (!Application) throw;
        Application->ShowException(e);
    }
}

void CallEvent(const TNotifyEvent& event, TObject* Sender) {
    if (event) RunGuarded([&] { event(Sender); });
}

namespace vcl {
void DeliverMessage(TForm& form, TMessage& message) {
    RunGuarded([&] { form.Dispatch(message); });
}
}  // namespace vcl

// --- TForm ---------------------------------------------------------------------

namespace {

// Windows asks every top-level window whether the session may end.
constexpr qv::UINT kWmQueryEndSession = 0x0011;  // WM_QUERYENDSESSION

// The message the framework raises for ShowModal on a form already shown.
const char* const kCannotShowModal = "表示されているウィンドウをモーダルにすることはできません";

template <class F>
void ForEachControl(TWinControl* parent, const F& f) {
    for (TControl* c : parent->Controls()) {
        f(c);
        if (auto* w = dynamic_cast<TWinControl*>(c)) ForEachControl(w, f);
    }
}

// The tab sequence: depth first through containers in tab order.
void CollectTabStops(TWinControl* parent, std::vector<TWinControl*>& out) {
    for (TWinControl* c : parent->TabList()) {
        if (c->TabStop && c->CanReceiveInput()) out.push_back(c);
        CollectTabStops(c, out);
    }
}

}  // namespace

TForm::TForm(TComponent* AOwner)
    : TWinControl(AOwner),
      ClientWidth([this] { return width_ - CurrentBackend().NonClientExtent(*this).width; },
                  [this](int v) { Width = v + CurrentBackend().NonClientExtent(*this).width; }),
      ClientHeight([this] { return height_ - CurrentBackend().NonClientExtent(*this).height; },
                   [this](int v) { Height = v + CurrentBackend().NonClientExtent(*this).height; }),
      Handle([this] {
          HandleNeeded();
          return NativeHandle;
      }),
      WindowState([this] { return NativeHandle ? CurrentBackend().FormWindowState(*this) : TWindowState::wsNormal; },
                  [this](TWindowState state) {
                      if (NativeHandle) CurrentBackend().SetFormWindowState(*this, state);
                  }) {
    visible_ = false;
    TabStop = false;
    width_ = 320;
    height_ = 240;
    if (Application) Application->AddForm(this);
}

TForm::~TForm() {
    if (Application) Application->RemoveForm(this);
    // Controls go before the window they live in.
    DestroyComponents();
    // Also without a window: the backend may hold state for the form.
    CurrentBackend().DestroyFormWindow(*this);
    NativeHandle = nullptr;
}

void TForm::HandleNeeded() {
    if (!NativeHandle) CreateHandle();
}

void TForm::CreateHandle() {
    if (NativeHandle) return;
    CurrentBackend().CreateFormWindow(*this);
    for (TControl* c : Controls()) c->CreateHandle();
}

void TForm::Changed(TControlChange what) {
    if (!NativeHandle) return;
    switch (what) {
        case TControlChange::Caption:
        case TControlChange::Bounds: CurrentBackend().UpdateFormWindow(*this, what); break;
        case TControlChange::Enabled: CurrentBackend().EnableFormWindow(*this, enabled_ && windowEnabled_); break;
        default: break;
    }
}

void TForm::DoCreate() {
    CallEvent(OnCreate, this);
}

// OnShow runs before the window appears, so it can fill the controls first.
void TForm::SetVisibleState(bool visible) {
    if (visible_ == visible) return;
    if (visible) {
        HandleNeeded();
        visible_ = true;
        CallEvent(OnShow, this);
        if (!visible_) return;  // OnShow hid it again
        CurrentBackend().ShowFormWindow(*this, true);
        TWinControl* focus = activeControl_;
        if (!focus || !focus->CanReceiveInput()) focus = NextTabStop(nullptr, true);
        if (focus) SetActiveControl(focus);
    } else {
        visible_ = false;
        if (NativeHandle) CurrentBackend().ShowFormWindow(*this, false);
    }
}

void TForm::Show() {
    Visible = true;
    BringToFront();
}

void TForm::Hide() {
    Visible = false;
}

void TForm::BringToFront() {
    if (NativeHandle && visible_) CurrentBackend().BringFormToFront(*this);
}

void TForm::FitToMonitorAt(int X, int Y) { CurrentBackend().FitFormToMonitorAt(*this, X, Y); }

void TForm::SetWindowEnabled(bool enabled) {
    if (windowEnabled_ == enabled) return;
    windowEnabled_ = enabled;
    if (NativeHandle) CurrentBackend().EnableFormWindow(*this, enabled_ && windowEnabled_);
}

TModalResult TForm::ShowModal() {
    if (visible_ || !enabled_ || modal_) throw Exception(kCannotShowModal);
    // Every other window of the program that the user could reach is
    // disabled for the showing; hidden ones (the main form above all) stay
    // as they are, so the tray icon keeps answering.
    std::vector<TForm*> disabled;
    if (Application) {
        for (TForm* f : Application->Forms()) {
            if (f == this || f == Application->MainForm() || !f->visible_ || !f->windowEnabled_) continue;
            f->SetWindowEnabled(false);
            disabled.push_back(f);
        }
    }
    struct Restore {
        TForm* self;
        std::vector<TForm*>& disabled;
        ~Restore() {
            self->Hide();
            self->modal_ = false;
            if (!Application) return;
            auto& modal = Application->modalForms_;
            modal.erase(std::remove(modal.begin(), modal.end(), self), modal.end());
            for (TForm* f : disabled) {
                const auto& forms = Application->Forms();
                if (std::find(forms.begin(), forms.end(), f) != forms.end()) f->SetWindowEnabled(true);
            }
        }
    } restore{this, disabled};

    modal_ = true;
    if (Application) Application->modalForms_.push_back(this);
    ModalResult = mrNone;
    Show();
    do {
        Application->HandleMessage();
        if (Application->Terminated()) ModalResult = mrCancel;
        else if (ModalResult != mrNone) CloseModal();
    } while (ModalResult == mrNone);
    return ModalResult;
}

void TForm::CloseModal() {
    try {
        TCloseAction action = TCloseAction::caNone;
        if (CloseQuery()) {
            action = TCloseAction::caHide;
            if (OnClose) OnClose(this, action);
        }
        if (action == TCloseAction::caNone) ModalResult = mrNone;
    } catch (const Exception& e) {
        ModalResult = mrNone;
        Application->ShowException(e);
    }
}

bool TForm::CloseQuery() {
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    return canClose;
}

void TForm::Close() {
    if (modal_) {
        ModalResult = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = TCloseAction::caHide;
    if (OnClose) OnClose(this, action);
    if (action == TCloseAction::caNone) return;
    if (Application && Application->MainForm() == this) Application->Terminate();
    else if (action == TCloseAction::caMinimize) return;
    else Hide();  // caFree too: the program's forms live until the process ends
}

void TForm::SetActiveControl(TWinControl* control) {
    activeControl_ = control;
    if (control && control->HandleAllocated() && visible_) CurrentBackend().FocusControl(*control);
}

void TForm::NotifyFocus(TWinControl* control) { activeControl_ = control; }

void TForm::NotifyBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    left_ = ALeft;
    top_ = ATop;
    width_ = AWidth;
    height_ = AHeight;
}

void TForm::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case qv::WM_CLOSE: Close(); return;
        case qv::WM_SYSCOMMAND:
            // The user's close command (Alt+F4, the window menu) for a window
            // nobody can see: after a tray menu the hidden main form is the
            // active window, and an Alt+F4 meant for the window in front would
            // end the program without a word. WM_CLOSE itself still closes.
            if ((Message.WParam & 0xFFF0) == qv::SC_CLOSE && !visible_) {
                Message.Result = 0;
                return;
            }
            DefaultHandler(Message);
            return;
        case kWmQueryEndSession:
            // The session may end when the form may close. An error in the
            // close query leaves the answer at no.
            Message.Result = 0;
            Message.Result = CloseQuery() ? 1 : 0;
            return;
        default: DefaultHandler(Message);
    }
}

void TForm::DefaultHandler(TMessage& Message) {
    if (NativeHandle) CurrentBackend().DefaultHandler(*this, Message);
}

TWinControl* TForm::NextTabStop(TWinControl* from, bool forward) {
    std::vector<TWinControl*> stops;
    CollectTabStops(this, stops);
    if (stops.empty()) return nullptr;
    auto it = std::find(stops.begin(), stops.end(), from);
    if (it == stops.end()) return forward ? stops.front() : stops.back();
    const size_t i = static_cast<size_t>(it - stops.begin());
    const size_t n = stops.size();
    return stops[forward ? (i + 1) % n : (i + n - 1) % n];
}

bool TForm::UserKey(qv::UINT vk, bool shift) {
    if (!visible_ || !windowEnabled_ || !enabled_) return false;
    if (KeyPreview && OnKeyDown) {
        qv::UINT key = vk;
        RunGuarded([&] { OnKeyDown(this, key, shift ? ssShift : 0); });
        if (key == 0) return true;
        if (!visible_ || !windowEnabled_ || !enabled_) return true;  // the handler closed or disabled the form
    }
    TButton* target = nullptr;
    switch (vk) {
        case qv::VK_RETURN:
            // A focused button takes Enter itself; otherwise the default one.
            if (activeControl_ && activeControl_->Kind() == TControlKind::Button) {
                target = static_cast<TButton*>(activeControl_);
            } else {
                ForEachControl(this, [&](TControl* c) {
                    if (!target && c->Kind() == TControlKind::Button && static_cast<TButton*>(c)->Default.Get())
                        target = static_cast<TButton*>(c);
                });
            }
            break;
        case qv::VK_ESCAPE:
            ForEachControl(this, [&](TControl* c) {
                if (!target && c->Kind() == TControlKind::Button && static_cast<TButton*>(c)->Cancel)
                    target = static_cast<TButton*>(c);
            });
            break;
        case qv::VK_TAB: {
            TWinControl* next = NextTabStop(activeControl_, !shift);
            if (!next) return false;
            SetActiveControl(next);
            return true;
        }
        default: return false;
    }
    if (!target || !target->CanReceiveInput()) return false;
    target->UserClick();
    return true;
}

// --- TApplication --------------------------------------------------------------

namespace {

// The executable's file name up to its first full stop, every letter after
// the first in lower case: C:\Tools\QUORVEL.EXE gives Quorvel.
std::string TitleFromPath(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find('.');
    if (dot != std::string::npos) name.resize(dot);
    // Skip the first character whole (it may take several bytes).
    size_t i = name.empty() ? 0 : 1;
    while (i < name.size() && (static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) i++;
    for (; i < name.size(); i++)
        if (name[i] >= 'A' && name[i] <= 'Z') name[i] = static_cast<char>(name[i] - 'A' + 'a');
    return name;
}

}  // namespace

TApplication::TApplication()
    : TComponent(nullptr),
      Title(
          [this] { return titleSet_ ? title_ : TitleFromPath(qv::Kernel().ModuleFileName()); },
          [this](const std::string& v) {
              title_ = v;
              titleSet_ = true;
          }),
      Handle([this] {
          if (!handle_) handle_ = CurrentBackend().CreateApplicationWindow(*this);
          return handle_;
      }) {
    Application = this;
    CurrentBackend().ApplicationCreated(*this);
}

TApplication::~TApplication() {
    mainForm_ = nullptr;
    DestroyComponents();
    forms_.clear();
    if (handle_) CurrentBackend().DestroyApplicationWindow(handle_);
    handle_ = nullptr;
    CurrentBackend().ApplicationDestroyed(*this);
    if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {}

void TApplication::FormCreated(TForm* form) {
    if (!mainForm_) {
        form->HandleNeeded();
        mainForm_ = form;
    }
}

void TApplication::AddForm(TForm* form) { forms_.push_back(form); }

void TApplication::RemoveForm(TForm* form) {
    forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
    modalForms_.erase(std::remove(modalForms_.begin(), modalForms_.end(), form), modalForms_.end());
    if (mainForm_ == form) mainForm_ = nullptr;
}

void TApplication::Run() {
    if (mainForm_ && ShowMainForm) mainForm_->Visible = true;
    while (!terminated_) {
        RunGuarded([this] { HandleMessage(); });
    }
}

void TApplication::Terminate() { CurrentBackend().PostQuit(); }

void TApplication::HandleMessage() {
    if (!CurrentBackend().WaitAndDispatch()) terminated_ = true;
}

void TApplication::ProcessMessages() {
    if (!CurrentBackend().DispatchPending()) terminated_ = true;
}

qv::HICON TApplication::Icon() {
    if (!iconLoaded_) {
        icon_ = CurrentBackend().LoadApplicationIcon();
        iconLoaded_ = true;
    }
    return icon_;
}

// Like any application-owned message box, it keeps the program's other
// windows from taking input until it is answered.
int TApplication::MessageBox(const std::string& Text, const std::string& Caption, qv::UINT Flags) {
    std::vector<TForm*> disabled;
    for (TForm* f : forms_) {
        if (f == mainForm_ || !f->visible_ || !f->windowEnabled_) continue;
        f->SetWindowEnabled(false);
        disabled.push_back(f);
    }
    struct Restore {
        std::vector<TForm*>& disabled;
        TApplication* app;
        ~Restore() {
            app->messageBoxes_--;
            for (TForm* f : disabled)
                if (std::find(app->forms_.begin(), app->forms_.end(), f) != app->forms_.end())
                    f->SetWindowEnabled(true);
        }
    } restore{disabled, this};
    messageBoxes_++;
    return CurrentBackend().ShowMessageBox(Handle, Text, Caption, Flags);
}

std::string TApplication::ErrorText(const std::string& message) {
    if (message.empty()) return message;
    // The last character decides, compared by code: every character outside
    // ASCII (a Japanese one included) sorts after ".", so it gets one too.
    const unsigned char last = static_cast<unsigned char>(message.back());
    return last > '.' ? message + "." : message;
}

void TApplication::ShowException(const Exception& E) {
    MessageBox(ErrorText(E.Message), Title, qv::MB_OK | qv::MB_ICONSTOP);
}
