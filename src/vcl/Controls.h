// Controls: the visible pieces of a form. The framework keeps every control's
// state itself (caption, bounds, enabled, the value the user chose) and tells
// the backend of each change; the backend reports what the user did through
// the User* entry points, which apply the same rules on every backend (a
// disabled control takes no input, events run under the standard error
// display).
#pragma once

#include <string>
#include <vector>

#include "vcl/Classes.h"

class TForm;
class TWinControl;

// Modal results, as the VCL numbers them.
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;

// What a control is, for the backend to pick its native counterpart.
enum class TControlKind { Form, Button, CheckBox, Edit, GroupBox, Label, RadioGroup, Image };

// Which piece of a control's state changed (passed to Backend::UpdateControl).
enum class TControlChange { Caption, Bounds, Enabled, Visible, Checked, Text, ItemIndex, Items, Picture, Default };

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    virtual TControlKind Kind() const = 0;

    // The control that contains this one (nullptr for a form or an unplaced control).
    TProperty<TWinControl*> Parent;
    TProperty<int> Left;
    TProperty<int> Top;
    TProperty<int> Width;
    TProperty<int> Height;
    TProperty<bool> Enabled;
    TProperty<bool> Visible;
    // Text shown by the control: a button's, label's, check box's or group's
    // caption, a form's title bar. "&" marks the access key.
    TProperty<std::string> Caption;

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);

    // The form this control sits on (itself for a form), or nullptr.
    TForm* ParentForm();
    // Enabled and visible along the whole parent chain, on a form whose window
    // is enabled: only then does the user reach it.
    bool CanReceiveInput();

    // The backend's native counterpart, if it has made one (the framework
    // never interprets it). For a form it is the top-level window handle.
    qv::HWND NativeHandle = nullptr;
    bool HandleAllocated() const { return NativeHandle != nullptr; }
    // Creates the backend's native counterpart (and its children's).
    virtual void CreateHandle();

protected:
    // Tells the backend of a change once the native control exists.
    virtual void Changed(TControlChange what);
    virtual void SetVisibleState(bool visible);
    void SetParentControl(TWinControl* parent);

    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool enabled_ = true;
    bool visible_ = true;
    std::string caption_;

private:
    friend class TWinControl;
    TWinControl* parent_ = nullptr;
};

// A control that can take the keyboard focus and hold other controls.
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    // Position in the parent's tab sequence; lower comes first. Assigned in
    // order of placement, like the form designer does, until set.
    int TabOrder = 0;
    // Whether Tab stops here (group boxes and forms do not).
    bool TabStop = true;

    // Children in order of placement.
    const std::vector<TControl*>& Controls() const { return controls_; }
    // Children that are windowed controls, in tab order.
    std::vector<TWinControl*> TabList() const;

    // Gives this control the keyboard focus on its form.
    void SetFocus();
    bool Focused();

    void CreateHandle() override;

private:
    friend class TControl;
    std::vector<TControl*> controls_;
};

// Runs an event handler the way the message loop runs every handler: an
// Exception that escapes it goes to the standard error display and the
// program carries on. Other exceptions pass through.
void CallEvent(const TNotifyEvent& event, TObject* Sender);
void RunGuarded(const std::function<void()>& body);
