// The close dialog.
#include "app/Unit5.h"

#include "app/DialogLook.h"
#include "app/Unit1.h"

// The constructor builds the controls, FormShow selects the radio button matching Form1's
// CloseMode, and Button1Click writes the selected index back. Form1 must therefore exist whenever
// the dialog is shown.
TForm5* Form5 = nullptr;

TForm5::TForm5(TComponent* Owner) : TForm(Owner) {
    Name = "Form5";
    UseDialogLook(*this);
    Caption = "ウインドウを閉じる";
    ClientWidth = 244;
    ClientHeight = 167;

    PlaceOkCancel(*this, Button1, Button2, 56, 152, 136);
    Button1->OnClick = Handler(this, &TForm5::Button1Click);

    RadioGroup1 = Place(this, new TRadioGroup(this), "RadioGroup1", 8, 8, 225, 121);
    RadioGroup1->Caption = "ウインドウの閉じ方";
    // An item's position is the number kept in CloseMode, so this order must not change: picking
    // the third caption stores 2.
    for (const char* item : {"すべてのウインドウを閉じる", "一番上のウインドウ以外を閉じる",
                             "表示されているウインドウを閉じる", "最小化されているウインドウを閉じる"})
        RadioGroup1->Items()->Add(item);
    RadioGroup1->Columns = 1;
    RadioGroup1->ItemIndex = 0;
    RadioGroup1->TabOrder = 2;

    OnShow = Handler(this, &TForm5::FormShow);
    DoCreate();
}

TForm5::~TForm5() {
    if (Form5 == this) Form5 = nullptr;
}

void TForm5::FormShow(TObject* Sender) {
    (void)Sender;
    RadioGroup1->ItemIndex = Form1->CloseMode;
}

void TForm5::Button1Click(TObject* Sender) {
    (void)Sender;
    Form1->CloseMode = RadioGroup1->ItemIndex;
}
