// The look every dialog of the program shares: a fixed single border with no
// border icons, the button face colour and the dialog font.
#pragma once

#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

inline void UseDialogLook(TForm& form) {
    form.BorderStyle = TFormBorderStyle::bsSingle;
    form.BorderIcons = 0;
    form.Color = clBtnFace;
    form.Font = TFont{};
}

// Puts a control of a dialog in place: its designer name, its parent and its
// bounds in pixels at 96 dpi.
template <class C>
C* Place(TWinControl* parent, C* control, const char* name, int left, int top, int width, int height) {
    control->Name = name;
    control->Parent = parent;
    control->SetBounds(left, top, width, height);
    return control;
}

// The two buttons every modal dialog ends with: OK is the default button and
// closes with mrOk, Cancel the cancel button and closes with mrCancel; they are
// the first two stops of the tab order.
inline void PlaceOkCancel(TForm& form, TButton*& ok, TButton*& cancel, int okLeft, int cancelLeft, int top) {
    ok = Place(&form, new TButton(&form), "Button1", okLeft, top, 75, 25);
    ok->Caption = "OK";
    ok->Default = true;
    ok->ModalResult = mrOk;
    ok->TabOrder = 0;
    cancel = Place(&form, new TButton(&form), "Button2", cancelLeft, top, 75, 25);
    cancel->Caption = "Cancel";
    cancel->Cancel = true;
    cancel->ModalResult = mrCancel;
    cancel->TabOrder = 1;
}
