// A headless application on a simulated desktop with a small test form, for
// the tests of the form framework itself.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/desktop.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_kernel.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/SysUtils.h"
#include "vcl/headless/Headless.h"

// A dialog like the program's: OK (default) and Cancel, an edit, a group box
// with two check boxes, a radio group.
class TTestDialog : public TForm {
public:
    explicit TTestDialog(TComponent* Owner) : TForm(Owner) {
        Name = "TestDialog";
        BorderStyle = TFormBorderStyle::bsSingle;
        BorderIcons = 0;
        ClientWidth = 200;
        ClientHeight = 150;
        Ok = Make<TButton>(this, "Ok");
        Ok->Default = true;
        Ok->ModalResult = mrOk;
        Cancel = Make<TButton>(this, "Cancel");
        Cancel->Cancel = true;
        Cancel->ModalResult = mrCancel;
        Edit = Make<TEdit>(this, "Edit");
        Group = Make<TGroupBox>(this, "Group");
        CheckA = Make<TCheckBox>(Group, "CheckA");
        CheckB = Make<TCheckBox>(Group, "CheckB");
        Radio = Make<TRadioGroup>(this, "Radio");
        for (const char* item : {"a", "b", "c"}) Radio->Items()->Add(item);
        DoCreate();
    }

    template <class C>
    C* Make(TWinControl* parent, const char* name) {
        C* c = new C(this);
        c->Name = name;
        c->Parent = parent;
        return c;
    }

    TButton* Ok;
    TButton* Cancel;
    TEdit* Edit;
    TGroupBox* Group;
    TCheckBox* CheckA;
    TCheckBox* CheckB;
    TRadioGroup* Radio;
};

class FormsTest : public ::testing::Test {
protected:
    FormsTest() {
        qv::SetDesktop(&desk);
        qv::SetKernel(&kernel);
        kernel.SetModuleFileName("C:\\Program Files\\Quorvel\\Quorvel.exe");
        app = std::make_unique<TApplication>();
    }
    ~FormsTest() override {
        app.reset();
        qv::SetKernel(nullptr);
        qv::SetDesktop(nullptr);
    }

    vcl::headless::Harness& headless() { return vcl::headless::Headless(); }

    qv::SimDesktop desk;
    qv::SimKernel kernel;
    std::unique_ptr<TApplication> app;
};
