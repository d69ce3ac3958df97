// TForm2: the about dialog, a modeless window that shows the title artwork
// until it is clicked.
#pragma once

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

// The executable's BITMAP resource with the about picture (320 x 120).
constexpr const char* kAboutPicture = "ABOUTPICTURE";

class TForm2 : public TForm {
public:
    explicit TForm2(TComponent* Owner);
    ~TForm2() override;

    TImage* Image2;

    void Image2Click(TObject* Sender);
    // Esc hides it as a click does.
    void FormKeyDown(TObject* Sender, qv::UINT& Key, TShiftState Shift);
};

extern TForm2* Form2;
