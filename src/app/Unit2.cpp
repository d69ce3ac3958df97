// The about dialog.
#include "app/Unit2.h"

#include "app/DialogLook.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(TComponent* Owner) : TForm(Owner) {
    Name = "Form2";
    UseDialogLook(*this);
    Caption = "Quorvel ver.1.7について";
    ClientWidth = 317;
    ClientHeight = 118;

    Image2 = new TImage(this);
    Image2->Name = "Image2";
    Image2->Parent = this;
    Image2->SetBounds(0, 0, 320, 120);
    Image2->AutoSize = true;
    Image2->Picture()->Bitmap()->LoadFromResourceName(kAboutPicture);
    Image2->PictureChanged();
    Image2->OnClick = Handler(this, &TForm2::Image2Click);

    // The window shows the whole picture: the designed client area was a few
    // pixels short of it and would cut its right and bottom edges off.
    ClientWidth = Image2->Width;
    ClientHeight = Image2->Height;
    KeyPreview = true;
    OnKeyDown = [this](TObject* Sender, qv::UINT& Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); };
    DoCreate();
}

TForm2::~TForm2() {
    if (Form2 == this) Form2 = nullptr;
}

// Not shown modally, so closing only hides it; the next opening shows it again.
void TForm2::Image2Click(TObject* Sender) {
    (void)Sender;
    Close();
}

// The window has no Cancel button to take Esc, yet Esc is what a person
// presses to get a small window out of the way.
void TForm2::FormKeyDown(TObject* Sender, qv::UINT& Key, TShiftState Shift) {
    (void)Sender;
    (void)Shift;
    if (Key != qv::VK_ESCAPE) return;
    Close();
    Key = 0;
}
