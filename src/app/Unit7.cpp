// The environment settings dialog.
#include "app/Unit7.h"

#include "app/DialogLook.h"
#include "app/Unit1.h"
#include "vcl/SysUtils.h"

// The constructor builds the controls, and after that values pass between them and Form1 in two
// steps. FormShow fills the check boxes and edits from Form1's fields at each showing, so changes
// abandoned earlier do not reappear. Button1Click writes straight into those fields, the four
// flags first and then the two offsets. Form1 must therefore exist before the dialog is shown.
TForm7* Form7 = nullptr;

TForm7::TForm7(TComponent* Owner) : TForm(Owner) {
    Name = "Form7";
    UseDialogLook(*this);
    Caption = "動作環境設定";
    ClientWidth = 243;
    ClientHeight = 220;

    // This call sets Button1 and Button2, so it has to come before either one is used.
    PlaceOkCancel(*this, Button1, Button2, 70, 158, 187);
    Button1->OnClick = Handler(this, &TForm7::Button1Click);

    GroupBox1 = Place(this, new TGroupBox(this), "GroupBox1", 10, 5, 223, 81);
    GroupBox1->Caption = "ボスが来た機能でマウスを監視する場所";
    CheckBox1 = Place(GroupBox1, new TCheckBox(this), "CheckBox1", 20, 20, 49, 17);
    CheckBox1->Caption = "左上";
    CheckBox2 = Place(GroupBox1, new TCheckBox(this), "CheckBox2", 116, 20, 49, 17);
    CheckBox2->Caption = "右上";
    CheckBox3 = Place(GroupBox1, new TCheckBox(this), "CheckBox3", 20, 52, 49, 17);
    CheckBox3->Caption = "左下";
    CheckBox4 = Place(GroupBox1, new TCheckBox(this), "CheckBox4", 116, 52, 49, 17);
    CheckBox4->Caption = "右下";

    GroupBox2 = Place(this, new TGroupBox(this), "GroupBox2", 10, 96, 223, 81);
    GroupBox2->Caption = "画面の左と上のオフセット設定";
    Label3 = Place(GroupBox2, new TLabel(this), "Label3", 16, 26, 67, 12);
    Label3->Caption = "上側を空ける";
    Edit2 = Place(GroupBox2, new TEdit(this), "Edit2", 101, 22, 41, 20);
    // A placeholder: FormShow replaces it with the current OffsetY.
    Edit2->Text = "Edit2";
    Label1 = Place(GroupBox2, new TLabel(this), "Label1", 153, 26, 31, 12);
    Label1->Caption = "ﾋﾟｸｾﾙ";
    Label4 = Place(GroupBox2, new TLabel(this), "Label4", 16, 58, 67, 12);
    Label4->Caption = "左側を空ける";
    Edit1 = Place(GroupBox2, new TEdit(this), "Edit1", 101, 54, 41, 20);
    Edit1->Text = "Edit1";
    Label2 = Place(GroupBox2, new TLabel(this), "Label2", 153, 58, 31, 12);
    Label2->Caption = "ﾋﾟｸｾﾙ";

    Button1->TabOrder = 0;
    Button2->TabOrder = 1;
    GroupBox1->TabOrder = 2;
    GroupBox2->TabOrder = 3;
    // Tab order is counted separately inside each group box, so the numbers start again at 0.
    CheckBox1->TabOrder = 0;
    CheckBox2->TabOrder = 1;
    CheckBox3->TabOrder = 2;
    CheckBox4->TabOrder = 3;
    // The lower edit (left strip) comes first in the tab order.
    Edit1->TabOrder = 0;
    Edit2->TabOrder = 1;

    OnShow = Handler(this, &TForm7::FormShow);
    DoCreate();
}

TForm7::~TForm7() {
    if (Form7 == this) Form7 = nullptr;
}

void TForm7::FormShow(TObject* Sender) {
    (void)Sender;
    CheckBox1->Checked = Form1->WatchTopLeft;
    CheckBox2->Checked = Form1->WatchTopRight;
    CheckBox3->Checked = Form1->WatchBottomLeft;
    CheckBox4->Checked = Form1->WatchBottomRight;
    Edit1->Text = IntToStr(Form1->OffsetX);
    Edit2->Text = IntToStr(Form1->OffsetY);
}

// A strip cannot be narrower than nothing: a negative width is dropped
// without a word. A text that is no number stops the conversion there.
void TForm7::Button1Click(TObject* Sender) {
    (void)Sender;
    // The flags are stored before the numbers are read, so they are kept even when an edit's text
    // is rejected below.
    Form1->WatchTopLeft = CheckBox1->Checked;
    Form1->WatchTopRight = CheckBox2->Checked;
    Form1->WatchBottomLeft = CheckBox3->Checked;
    Form1->WatchBottomRight = CheckBox4->Checked;
    try {
        // Digits typed in the input method's full-width mode are digits.
        const int x = StrToInt(ToHalfWidth(Edit1->Text.Get()));
        // Stored before Edit2 is read: with "30" on the left and "abc" on top, OffsetX becomes 30,
        // OffsetY keeps its value and the message appears. With "-5" and "40", OffsetX stays as it
        // was and OffsetY becomes 40.
        if (x >= 0) Form1->OffsetX = x;
        const int y = StrToInt(ToHalfWidth(Edit2->Text.Get()));
        if (y >= 0) Form1->OffsetY = y;
    } catch (...) {
        Application->MessageBox(kOffsetNotNumberMessage, "エラー", qv::MB_ICONERROR);
    }
}
