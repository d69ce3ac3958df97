// TForm3: the arrange dialog. It shows the arrangement part of the settings
// record, stores it on OK and leaves running the arrangement to its opener.
#pragma once

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TForm3 : public TForm {
public:
    explicit TForm3(TComponent* Owner);
    ~TForm3() override;

    TButton* Button1;          // OK
    TButton* Button2;          // Cancel
    TRadioGroup* RadioGroup1;  // ArrangeMethod
    TRadioGroup* RadioGroup2;  // TileLayout
    TCheckBox* CheckBox1;      // LeaveLeft
    TGroupBox* GroupBox1;
    TLabel* Label2;
    TLabel* Label3;
    TEdit* Edit1;              // SizeHeight (beside "縦")
    TEdit* Edit2;              // SizeWidth (beside "横")
    TRadioGroup* RadioGroup3;  // SizeMode
    TLabel* Label1;
    TCheckBox* CheckBox2;      // LeaveTop

    void FormShow(TObject* Sender);
    void Button1Click(TObject* Sender);
    void RadioGroup1Click(TObject* Sender);
    void RadioGroup3Click(TObject* Sender);
};

extern TForm3* Form3;

// The message shown when a size is not an integer.
constexpr const char* kSizeNotIntegerMessage = "「ウインドウの大きさの指定」に整数以外の値が入力されています";
