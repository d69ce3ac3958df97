// Forms and the application object: top-level windows, their lifecycle events,
// modal and modeless showing, message dispatch, the message loop and the
// standard error display.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "vcl/Controls.h"
#include "vcl/System.h"

class Exception;  // vcl/SysUtils.h
class TApplication;

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// A form window's state; another program (or the user) may minimize or
// maximize it behind the framework's back, so it is read from the window.
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };

// The keys a form sees before its controls (KeyPreview): the dialog keys the
// backend reports (VK_RETURN, VK_ESCAPE, VK_TAB). A handler that uses the key
// sets it to 0.
using TShiftState = unsigned;
constexpr TShiftState ssShift = 1;
using TKeyEvent = std::function<void(TObject* Sender, qv::UINT& Key, TShiftState Shift)>;

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

// BorderIcons bits.
constexpr unsigned biSystemMenu = 1;
constexpr unsigned biMinimize = 2;
constexpr unsigned biMaximize = 4;

using TColor = std::uint32_t;
constexpr TColor clBtnFace = 0xFF00000F;    // system colour COLOR_BTNFACE
constexpr TColor clWindowText = 0xFF000008; // system colour COLOR_WINDOWTEXT

// Character sets of a font (qualified: <windows.h> has macros of these names).
namespace qv {
constexpr int DEFAULT_CHARSET = 1;
constexpr int SHIFTJIS_CHARSET = 128;
// Message box results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
}  // namespace qv

struct TFont {
    std::string Name = "ＭＳ Ｐゴシック";
    int Charset = qv::SHIFTJIS_CHARSET;
    int Height = -12;  // negative: character height in pixels at 96 dpi
    TColor Color = clWindowText;
};

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    TControlKind Kind() const override { return TControlKind::Form; }

    // --- appearance (read by the backend when it creates the window) --------
    TFormBorderStyle BorderStyle = TFormBorderStyle::bsSizeable;
    unsigned BorderIcons = biSystemMenu | biMinimize | biMaximize;
    TColor Color = clBtnFace;
    TFont Font;

    // Left/Top/Width/Height (inherited) are the whole window's and move it at
    // once. The client area is the window less the frame and caption.
    TProperty<int> ClientWidth;
    TProperty<int> ClientHeight;

    // The form's top-level window; asking for it creates it (hidden).
    TReadOnlyProperty<qv::HWND> Handle;
    void HandleNeeded();

    // --- showing ------------------------------------------------------------
    // Modeless: visible and brought to the front.
    void Show();
    void Hide();
    void BringToFront();
    // Normal, minimized or maximized, as the window is now (wsNormal while it
    // has none). Setting it restores, minimizes or maximizes the window.
    TProperty<TWindowState> WindowState;
    // Gives the form the size it will have on the monitor at (X, Y): its
    // design at that monitor's DPI. Placing code calls it before it reads
    // Width and Height, since the display's scale may have changed since
    // the form was last laid out.
    void FitToMonitorAt(int X, int Y);
    // Shows the form and runs a nested message loop until ModalResult is set.
    // The program's other visible windows are disabled meanwhile (the hidden
    // main form never is) and enabled again afterwards. If the application
    // terminates meanwhile the result is mrCancel. Showing a visible form
    // modally raises an Exception.
    TModalResult ShowModal();
    TModalResult ModalResult = mrNone;
    bool Modal() const { return modal_; }
    // Modal: ends the showing with mrCancel. Otherwise the close query runs,
    // then OnClose; the main form's close terminates the application, any
    // other form is hidden.
    void Close();
    bool CloseQuery();

    // The control that has (or gets, when the form is active) the focus.
    TWinControl* ActiveControl() const { return activeControl_; }
    void SetActiveControl(TWinControl* control);

    // --- events -------------------------------------------------------------
    TNotifyEvent OnCreate;
    // With KeyPreview set, OnKeyDown sees the dialog keys before the form acts
    // on them (default and cancel buttons, tab order).
    bool KeyPreview = false;
    TKeyEvent OnKeyDown;
    TNotifyEvent OnShow;
    TCloseQueryEvent OnCloseQuery;
    TCloseEvent OnClose;

    // --- messages -----------------------------------------------------------
    // Every message that reaches the form's window comes here; overrides pass
    // what they do not handle to the inherited Dispatch.
    virtual void Dispatch(TMessage& Message);
    // What the platform does with a message nobody handled.
    void DefaultHandler(TMessage& Message);

    // --- backend entry points -------------------------------------------------
    // The user pressed a dialog key (VK_RETURN, VK_ESCAPE, VK_TAB) on the form.
    // Returns whether the form used it.
    bool UserKey(qv::UINT vk, bool shift = false);
    // The native window moved or was resized by someone else.
    void NotifyBounds(int ALeft, int ATop, int AWidth, int AHeight);
    // The native focus moved to `control` (nullptr: to no control of ours).
    void NotifyFocus(TWinControl* control);
    // Whether the window takes input (false while a modal form is shown).
    bool WindowEnabled() const { return windowEnabled_; }
    void SetWindowEnabled(bool enabled);

    void CreateHandle() override;

protected:
    // Fires OnCreate under the standard error display. Each form's
    // constructor calls it last, once its components exist.
    void DoCreate();
    void Changed(TControlChange what) override;

private:
    friend class TApplication;
    void SetVisibleState(bool visible) override;
    void CloseModal();
    TWinControl* NextTabStop(TWinControl* from, bool forward);

    bool modal_ = false;
    bool windowEnabled_ = true;
    TWinControl* activeControl_ = nullptr;
};

class TApplication : public TComponent {
public:
    // There is one application per process (per test): constructing it makes
    // it the global Application, destroying it frees the forms it created.
    TApplication();
    ~TApplication() override;

    void Initialize();
    // Creates a form owned by the application; the first one becomes the
    // main form. `Reference` is set once the form's construction (and its
    // OnCreate) has finished.
    template <class F>
    void CreateForm(F*& Reference) {
        F* form = new F(this);
        Reference = form;
        FormCreated(form);
    }
    // Runs the message loop until Terminate; shows the main form first when
    // ShowMainForm is set.
    void Run();
    // Ends the message loop once the running handler has returned.
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Waits for one message and dispatches it.
    void HandleMessage();
    // Dispatches the messages already waiting, without waiting.
    void ProcessMessages();

    TForm* MainForm() const { return mainForm_; }
    // The form whose modal showing is the innermost one running: the one
    // that takes input now, every other shown form being disabled under it.
    // nullptr when no form is shown modally.
    TForm* ActiveModalForm() const { return modalForms_.empty() ? nullptr : modalForms_.back(); }
    // Whether a message box of the application's is open (it is modal too).
    bool MessageBoxOpen() const { return messageBoxes_ > 0; }
    // Whether a pop-up menu of the application's is open: its loop runs
    // whatever the message loop would, inside the menu.
    bool MenuOpen() const { return menus_ > 0; }
    bool ShowMainForm = true;
    // The executable's file name up to its first full stop, every letter after
    // the first in lower case, unless set.
    TProperty<std::string> Title;
    // The hidden application window: it owns the forms, so the program has
    // no taskbar button of its own.
    TReadOnlyProperty<qv::HWND> Handle;
    // The executable's icon "MAINICON".
    qv::HICON Icon();

    // A message box owned by the application window. Returns the button
    // pressed (qv::IDOK ...).
    int MessageBox(const std::string& Text, const std::string& Caption, qv::UINT Flags);
    // The standard error display: the error's message with a full stop added
    // when its last character sorts after ".", the title as caption, a stop
    // icon and an OK button.
    void ShowException(const Exception& E);
    // The text ShowException shows for `message`.
    static std::string ErrorText(const std::string& message);

    // The forms that exist, in order of creation.
    const std::vector<TForm*>& Forms() const { return forms_; }

private:
    friend class TForm;
    friend class TPopupMenu;
    void FormCreated(TForm* form);
    void AddForm(TForm* form);
    void RemoveForm(TForm* form);

    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool titleSet_ = false;
    std::string title_;
    qv::HWND handle_ = nullptr;
    qv::HICON icon_ = nullptr;
    bool iconLoaded_ = false;
    std::vector<TForm*> forms_;
    std::vector<TForm*> modalForms_;  // innermost last
    int messageBoxes_ = 0;
    int menus_ = 0;
};

extern TApplication* Application;
