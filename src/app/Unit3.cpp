// The arrange dialog.
#include "app/Unit3.h"

#include "app/DialogLook.h"
#include "app/Unit1.h"
#include "vcl/SysUtils.h"

// N3Click uses this pointer without a null test, so the form has to exist before the menus can be
// used.
TForm3* Form3 = nullptr;

TForm3::TForm3(TComponent* Owner) : TForm(Owner) {
    Name = "Form3";
    UseDialogLook(*this);
    Caption = "ウインドウを整頓する";
    ClientWidth = 388;
    ClientHeight = 234;

    // Comes before any other use of Button1 and Button2, which hold no valid pointer until this
    // call has set them.
    PlaceOkCancel(*this, Button1, Button2, 212, 300, 200);
    Button1->OnClick = Handler(this, &TForm3::Button1Click);

    RadioGroup1 = Place(this, new TRadioGroup(this), "RadioGroup1", 9, 7, 366, 42);
    RadioGroup1->Caption = "整頓の方法";
    // The position of an item is the number stored in ArrangeMethod and switched on by
    // ArrangeBySettings: 0 cascades, 1 tiles, 2 minimizes. Reordering the captions would change
    // what a choice runs.
    for (const char* item : {"重ねて表示する", "並べて表示する", "すべて最小化する"}) RadioGroup1->Items()->Add(item);
    RadioGroup1->Columns = 3;
    RadioGroup1->ItemIndex = 0;

    RadioGroup3 = Place(this, new TRadioGroup(this), "RadioGroup3", 9, 56, 366, 42);
    RadioGroup3->Caption = "ウインドウの大きさを";
    // Positions again serve as codes, here for SizeMode: 0 change, 1 keep, 2 specify.
    // RadioGroup3Click tests for the 2 as well.
    for (const char* item : {"変える", "変えない", "指定する"}) RadioGroup3->Items()->Add(item);
    RadioGroup3->Columns = 3;
    RadioGroup3->ItemIndex = 0;

    GroupBox1 = Place(this, new TGroupBox(this), "GroupBox1", 9, 103, 366, 42);
    GroupBox1->Caption = "ウインドウの大きさの指定";
    // Controls inside the group box are positioned from its corner, not the form's: Edit1 at 34,
    // 16 sits at 43, 119 on the form.
    Label2 = Place(GroupBox1, new TLabel(this), "Label2", 10, 20, 12, 12);
    Label2->Caption = "縦";
    Edit1 = Place(GroupBox1, new TEdit(this), "Edit1", 34, 16, 47, 20);
    Edit1->Text = "0";
    Label3 = Place(GroupBox1, new TLabel(this), "Label3", 98, 20, 12, 12);
    Label3->Caption = "横";
    Edit2 = Place(GroupBox1, new TEdit(this), "Edit2", 122, 16, 47, 20);
    Edit2->Text = "0";
    Label1 = Place(GroupBox1, new TLabel(this), "Label1", 192, 20, 128, 12);
    Label1->Caption = "0以下は大きさを変えない";

    RadioGroup2 = Place(this, new TRadioGroup(this), "RadioGroup2", 9, 151, 366, 42);
    RadioGroup2->Caption = "並べて表示する場合";
    for (const char* item : {"縦・横に並べる", "縦に並べる", "横に並べる"}) RadioGroup2->Items()->Add(item);
    RadioGroup2->Columns = 3;
    RadioGroup2->ItemIndex = 0;

    CheckBox1 = Place(this, new TCheckBox(this), "CheckBox1", 11, 204, 89, 17);
    CheckBox1->Caption = "左側を空ける";
    CheckBox2 = Place(this, new TCheckBox(this), "CheckBox2", 108, 204, 89, 17);
    CheckBox2->Caption = "上側を空ける";

    Button1->TabOrder = 0;
    Button2->TabOrder = 1;
    RadioGroup1->TabOrder = 2;
    RadioGroup3->TabOrder = 3;
    GroupBox1->TabOrder = 4;
    RadioGroup2->TabOrder = 5;
    CheckBox1->TabOrder = 6;
    CheckBox2->TabOrder = 7;
    // Tab order is counted separately within each parent, so the two edits start again at 0 inside
    // GroupBox1.
    Edit1->TabOrder = 0;
    Edit2->TabOrder = 1;

    // Handlers last, so building the groups above runs none of them.
    RadioGroup1->OnClick = Handler(this, &TForm3::RadioGroup1Click);
    RadioGroup3->OnClick = Handler(this, &TForm3::RadioGroup3Click);
    OnShow = Handler(this, &TForm3::FormShow);
    DoCreate();
}

// Clears the global only if it still refers to this instance, so destroying another one leaves it
// intact.
TForm3::~TForm3() {
    if (Form3 == this) Form3 = nullptr;
}

// Every showing reloads the controls from the settings record, which drops whatever was typed
// before an earlier Cancel.
void TForm3::FormShow(TObject* Sender) {
    (void)Sender;
    RadioGroup1->ItemIndex = Form1->ArrangeMethod;
    RadioGroup2->ItemIndex = Form1->TileLayout;
    RadioGroup3->ItemIndex = Form1->SizeMode;
    Edit1->Text = IntToStr(Form1->SizeHeight);
    Edit2->Text = IntToStr(Form1->SizeWidth);
    CheckBox1->Checked = Form1->LeaveLeft;
    CheckBox2->Checked = Form1->LeaveTop;
    // Runs after all the groups are loaded, since it reads RadioGroup1 and, through
    // RadioGroup3Click, RadioGroup3. With method 1 and size mode 2, the tile layout and both edits
    // end up enabled.
    RadioGroup1Click(this);
}

// What the chosen method uses stays enabled: the tile layout only for tiling,
// nothing at all for minimizing. With no method selected nothing changes.
void TForm3::RadioGroup1Click(TObject* Sender) {
    (void)Sender;
    switch (RadioGroup1->ItemIndex) {
        case 0:
        case 1:
            RadioGroup2->Enabled = RadioGroup1->ItemIndex == 1;
            RadioGroup3->Enabled = true;
            // Minimizing disables both edits, so switching back must work out their state from the
            // size mode: enabled for 2, disabled for 0 or 1.
            RadioGroup3Click(this);
            CheckBox1->Enabled = true;
            CheckBox2->Enabled = true;
            break;
        case 2:
            RadioGroup2->Enabled = false;
            RadioGroup3->Enabled = false;
            Edit1->Enabled = false;
            Edit2->Enabled = false;
            CheckBox1->Enabled = false;
            CheckBox2->Enabled = false;
            break;
        default: break;
    }
}

// The sizes are typed only for "指定する".
void TForm3::RadioGroup3Click(TObject* Sender) {
    (void)Sender;
    const bool specify = RadioGroup3->ItemIndex == 2;
    Edit1->Enabled = specify;
    Edit2->Enabled = specify;
}

// The choices are stored even when a size then turns out not to be a number;
// the sizes are converted (disabled or not) and a failure cancels the run.
void TForm3::Button1Click(TObject* Sender) {
    (void)Sender;
    // A group without a selection stores -1, which ArrangeBySettings handles in its default
    // branches.
    Form1->ArrangeMethod = RadioGroup1->ItemIndex;
    Form1->TileLayout = RadioGroup2->ItemIndex;
    Form1->SizeMode = RadioGroup3->ItemIndex;
    Form1->LeaveLeft = CheckBox1->Checked;
    Form1->LeaveTop = CheckBox2->Checked;
    try {
        // Digits typed in the input method's full-width mode are digits.
        Form1->SizeHeight = StrToInt(ToHalfWidth(Edit1->Text.Get()));
        // Converted after the height is stored: with "600" and "abc", SizeHeight becomes 600 and
        // SizeWidth keeps its old value.
        Form1->SizeWidth = StrToInt(ToHalfWidth(Edit2->Text.Get()));
    } catch (...) {
        Application->MessageBox(kSizeNotIntegerMessage, "エラー", qv::MB_ICONERROR);
        // Replaces the OK result, so the dialog closes and N3Click, which waits for mrOk, skips
        // ArrangeBySettings.
        ModalResult = mrCancel;
    }
}
