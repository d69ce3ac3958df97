// The main form with its four dialogs on the headless framework, and the
// user's ways in: the tray icon's buttons and the menus' items.
#pragma once

#include <string>

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "app/Unit5.h"
#include "app/Unit7.h"
#include "program_fixture.h"
#include "vcl/headless/Headless.h"

class DialogsTest : public ProgramTest {
protected:
    DialogsTest() {
        Form2 = new TForm2(app.get());
        Form3 = new TForm3(app.get());
        Form5 = new TForm5(app.get());
        Form7 = new TForm7(app.get());
        desk.ClearLog();
    }

    static vcl::headless::Harness& headless() { return vcl::headless::Headless(); }

    bool InMenu(TPopupMenu* menu, TMenuItem* item) const {
        for (int i = 0; i < menu->Items()->Count(); i++)
            if ((*menu->Items())[i] == item) return true;
        return false;
    }

    // Presses the tray icon's button whose menu holds `item` and chooses it.
    // Outside a loop, follow with RunUntilIdle; inside a dialog's loop the
    // loop itself handles it.
    void Choose(TMenuItem* item) {
        headless().ChooseFromNextMenu(item);
        headless().PostTrayMouse(InMenu(form->PopupMenu1, item) ? qv::WM_LBUTTONDOWN : qv::WM_RBUTTONDOWN);
    }
    void RunUntilIdle() { headless().DispatchAll(); }

    // Runs `action` as the user's next move inside the loop that waits.
    template <class F>
    void Then(F action) {
        headless().WhenIdle(action);
    }

    std::string LastBoxText() const {
        const auto& boxes = headless().MessageBoxes();
        return boxes.empty() ? std::string() : boxes.back().text;
    }
};
