// Push buttons, check boxes, edits, group boxes and labels.
#include "vcl/StdCtrls.h"

#include "vcl/Forms.h"

TButton::TButton(TComponent* AOwner)
    : TWinControl(AOwner), Default([this] { return default_; }, [this](bool v) {
          // Assigning the value it already has ends here, so Changed reports only real changes.
          if (default_ == v) return;
          default_ = v;
          Changed(TControlChange::Default);
      }) {
    width_ = 75;
    height_ = 25;
}

// Does not ask CanReceiveInput, unlike UserClick, so code can press a button that the user could
// not.
void TButton::Click() {
    // The result goes to the form first, so OnClick may still change it.
    if (TForm* form = ParentForm()) form->ModalResult = ModalResult;
    if (OnClick) OnClick(this);
}

void TButton::UserClick() {
    if (!CanReceiveInput()) return;
    RunGuarded([this] { Click(); });
}

TCheckBox::TCheckBox(TComponent* AOwner)
    : TWinControl(AOwner), Checked([this] { return checked_; }, [this](bool v) {
          if (checked_ == v) return;
          // The new state is stored before OnClick runs, so a handler that reads Checked sees it.
          // Setting Checked from code therefore fires OnClick too.
          checked_ = v;
          Changed(TControlChange::Checked);
          if (OnClick) OnClick(this);
      }) {
    width_ = 97;
    height_ = 17;
}

void TCheckBox::UserClick() {
    if (!CanReceiveInput()) return;
    // Writes the field and not the property, so no Changed is sent for a state the user has
    // already set.
    checked_ = !checked_;
    CallEvent(OnClick, this);
}

TEdit::TEdit(TComponent* AOwner)
    : TWinControl(AOwner), Text([this] { return text_; }, [this](const std::string& v) {
          if (text_ == v) return;
          // Stored before OnChange, so a handler that assigns the same text again stops at the
          // comparison above and does not recurse.
          text_ = v;
          Changed(TControlChange::Text);
          if (OnChange) OnChange(this);
      }) {
    width_ = 121;
    height_ = 20;
}

void TEdit::UserSetText(const std::string& text) {
    // A report of the text already stored is dropped, so it does not fire OnChange again.
    if (!CanReceiveInput() || text_ == text) return;
    text_ = text;
    CallEvent(OnChange, this);
}

TGroupBox::TGroupBox(TComponent* AOwner) : TWinControl(AOwner) {
    TabStop = false;
    width_ = 185;
    height_ = 105;
}

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner) {
    width_ = 32;
    height_ = 12;
}
