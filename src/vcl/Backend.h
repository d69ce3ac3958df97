// The seam between the form framework and a platform: everything the common
// code (Forms.cpp, Controls.cpp, ...) needs from native windows. One backend is
// linked into each build: win32 (src/vcl/win32, real windows) or headless
// (src/vcl/headless, state only, for the tests). docs/FRAMEWORK.md tells what
// each operation must do and which framework entry points a backend calls back.
#pragma once

#include <functional>
#include <string>

#include "platform/wintypes.h"
#include "vcl/Controls.h"

class TApplication;
class TBitmap;
enum class TWindowState;
class TForm;
class TMenuItem;
class TPopupMenu;
class TTimer;

namespace vcl {

// What a form's frame and caption add to its client area, in pixels.
struct FrameExtent {
    int width = 0;
    int height = 0;
};

class Backend {
public:
    virtual ~Backend() = default;

    // --- application --------------------------------------------------------
    // Called when the application object is constructed / destroyed (once
    // per process on Windows, once per test headless).
    virtual void ApplicationCreated(TApplication& app) = 0;
    virtual void ApplicationDestroyed(TApplication& app) = 0;
    // The hidden top-level application window (caption: app.Title), owner of
    // every form window. Called lazily, the first time the handle is needed.
    virtual qv::HWND CreateApplicationWindow(TApplication& app) = 0;
    virtual void DestroyApplicationWindow(qv::HWND window) = 0;
    // The executable's icon resource "MAINICON"; nullptr when there is none.
    virtual qv::HICON LoadApplicationIcon() = 0;

    // --- form windows ---------------------------------------------------------
    // Creates the form's hidden top-level window, owned by the application
    // window, and stores it in form.NativeHandle. Reads form.BorderStyle,
    // form.BorderIcons, form.Caption, form.Left/Top/Width/Height (the whole
    // window), form.Font and form.Color. Messages that reach the window go to
    // vcl::DeliverMessage.
    virtual void CreateFormWindow(TForm& form) = 0;
    // The form is going: destroys its window if it has one (form.NativeHandle
    // is null if not) and forgets anything else kept for it.
    virtual void DestroyFormWindow(TForm& form) = 0;
    // Caption or Bounds of a form whose window exists changed.
    virtual void UpdateFormWindow(TForm& form, TControlChange what) = 0;
    virtual void ShowFormWindow(TForm& form, bool visible) = 0;
    // Top of the Z-order and the foreground window.
    virtual void BringFormToFront(TForm& form) = 0;
    // A disabled window takes no mouse or keyboard input.
    virtual void EnableFormWindow(TForm& form, bool enabled) = 0;
    // Whether the form's window is minimized or maximized now, whoever did it.
    virtual TWindowState FormWindowState(const TForm& form) = 0;
    // Restores (wsNormal), minimizes or maximizes the form's window. Once
    // restored, the window reports its normal bounds back (NotifyBounds).
    virtual void SetFormWindowState(TForm& form, TWindowState state) = 0;
    // Gives a form the outer size its design has at the DPI of the monitor
    // at (x, y), with or without a window, keeping its Left and Top; a
    // window is laid out again for that DPI. Backends without per-monitor
    // scaling do nothing.
    virtual void FitFormToMonitorAt(TForm& form, int x, int y) = 0;
    // Frame and caption size for the form's border style and icons.
    virtual FrameExtent NonClientExtent(const TForm& form) = 0;
    // What the platform does with a message the form did not handle.
    virtual void DefaultHandler(TForm& form, TMessage& message) = 0;

    // --- controls ---------------------------------------------------------------
    // Creates the native control (control.Kind() says which) inside its
    // parent's native window, which exists already, and stores it in
    // control.NativeHandle. Reads every property of the control.
    virtual void CreateControl(TControl& control) = 0;
    virtual void DestroyControl(TControl& control) = 0;
    // One piece of a created control's state changed; read it from the control.
    virtual void UpdateControl(TControl& control, TControlChange what) = 0;
    // Moves the keyboard focus to the control (its form may be inactive).
    virtual void FocusControl(TWinControl& control) = 0;

    // --- pictures ---------------------------------------------------------------
    // Loads the executable's BITMAP resource `name` into bitmap (Width,
    // Height, NativeImage). False when there is no such resource.
    virtual bool LoadBitmapResource(TBitmap& bitmap, const std::string& name) = 0;
    virtual void ReleaseBitmap(TBitmap& bitmap) = 0;

    // --- message loop -------------------------------------------------------------
    // Waits for the next message and dispatches it. Returns false when the
    // message was the quit message (posted by PostQuit).
    virtual bool WaitAndDispatch() = 0;
    // Dispatches the messages already waiting, without waiting. Returns false
    // when it met the quit message.
    virtual bool DispatchPending() = 0;
    virtual void PostQuit() = 0;
    // Runs `call` from the message loop after the current message has been
    // handled (a menu's chosen command runs this way).
    virtual void PostCall(std::function<void()> call) = 0;

    // --- timers -----------------------------------------------------------------
    // Calls timer.Tick() from the message loop every timer.Interval ms until
    // StopTimer. Starting a running timer restarts it with the new interval.
    virtual void StartTimer(TTimer& timer) = 0;
    virtual void StopTimer(TTimer& timer) = 0;

    // --- menus --------------------------------------------------------------------
    // Shows the menu with its top-left corner at (x, y) on behalf of the
    // window `owner` and returns when it has closed: the item chosen, or
    // nullptr. Separators (IsLine) cannot be chosen.
    virtual TMenuItem* TrackPopupMenu(TPopupMenu& menu, int x, int y, qv::HWND owner) = 0;

    // --- message boxes ------------------------------------------------------------
    // A modal message box owned by `owner`; returns the button pressed (qv::IDOK ...).
    virtual int ShowMessageBox(qv::HWND owner, const std::string& text, const std::string& caption,
                               qv::UINT flags) = 0;
};

// The backend linked into this build.
Backend& CurrentBackend();

// Hands a message that reached a form's window to the form's Dispatch, under
// the standard error display. Backends call this from their window procedure.
void DeliverMessage(TForm& form, TMessage& message);

}  // namespace vcl
