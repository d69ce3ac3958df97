// TForm7: the environment settings dialog: the watched corners of the hot
// corner and the widths of the left and top strips that arrangements leave.
#pragma once

#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TForm7 : public TForm {
public:
    explicit TForm7(TComponent* Owner);
    ~TForm7() override;

    TGroupBox* GroupBox1;
    TCheckBox* CheckBox1;  // WatchTopLeft
    TCheckBox* CheckBox2;  // WatchTopRight
    TCheckBox* CheckBox3;  // WatchBottomLeft
    TCheckBox* CheckBox4;  // WatchBottomRight
    TButton* Button1;      // OK
    TButton* Button2;      // Cancel
    TGroupBox* GroupBox2;
    TEdit* Edit1;          // OffsetX (lower row, "左側を空ける")
    TEdit* Edit2;          // OffsetY (upper row, "上側を空ける")
    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;
    TLabel* Label4;

    void FormShow(TObject* Sender);
    void Button1Click(TObject* Sender);
};

extern TForm7* Form7;

// The message shown when a strip width is not a number (two lines).
constexpr const char* kOffsetNotNumberMessage = "正しい数値が入力されていません。\n正の整数を入力してください";
