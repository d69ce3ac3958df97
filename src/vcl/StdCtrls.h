// The standard controls the dialogs use: push buttons, check boxes, one-line
// edits, group boxes and labels.
#pragma once

#include <string>

#include "vcl/Controls.h"

class TButton : public TWinControl {
public:
    explicit TButton(TComponent* AOwner);
    TControlKind Kind() const override { return TControlKind::Button; }

    // Enter on the form clicks the default button (unless another button has
    // the focus); Esc clicks the cancel button.
    TProperty<bool> Default;
    bool Cancel = false;
    // Copied into the form's ModalResult before OnClick runs, so a handler
    // can still change the result.
    TModalResult ModalResult = mrNone;
    TNotifyEvent OnClick;

    // Presses the button from code, as a click does.
    void Click();
    // The user clicked it (backend entry point): ignored while the button
    // cannot take input.
    void UserClick();

private:
    bool default_ = false;
};

class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TComponent* AOwner);
    TControlKind Kind() const override { return TControlKind::CheckBox; }

    TProperty<bool> Checked;
    TNotifyEvent OnClick;

    // The user toggled it (backend entry point; the native box already shows
    // the new state).
    void UserClick();

private:
    bool checked_ = false;
};

class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* AOwner);
    TControlKind Kind() const override { return TControlKind::Edit; }

    TProperty<std::string> Text;
    TNotifyEvent OnChange;

    // The user changed the text to `text` (backend entry point; the native
    // edit already shows it). Ignored while the edit cannot take input.
    void UserSetText(const std::string& text);

private:
    std::string text_;
};

class TGroupBox : public TWinControl {
public:
    explicit TGroupBox(TComponent* AOwner);
    TControlKind Kind() const override { return TControlKind::GroupBox; }
};

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* AOwner);
    TControlKind Kind() const override { return TControlKind::Label; }
};
