// The look every dialog of the program shares: a fixed single border with no
// border icons, the button face colour and the dialog font.
#pragma once

#include "vcl/Forms.h"

inline void UseDialogLook(TForm& form) {
    form.BorderStyle = TFormBorderStyle::bsSingle;
    form.BorderIcons = 0;
    form.Color = clBtnFace;
    form.Font = TFont{};
}
