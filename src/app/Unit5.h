// TForm5: the close dialog. It shows the close rule of the settings record,
// stores the choice on OK and leaves running it to its opener.
#pragma once

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TForm5 : public TForm {
public:
    explicit TForm5(TComponent* Owner);
    ~TForm5() override;

    TRadioGroup* RadioGroup1;  // CloseMode
    TButton* Button1;          // OK
    TButton* Button2;          // Cancel

    void FormShow(TObject* Sender);
    void Button1Click(TObject* Sender);
};

extern TForm5* Form5;
