// The menu commands: the direct window commands and the opening sequences of
// the four dialogs.
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "app/Unit5.h"
#include "app/Unit7.h"

namespace {

void RestoreIfMinimized(TForm* form) {
    if (form->WindowState == TWindowState::wsMinimized) form->WindowState = TWindowState::wsNormal;
}

}  // namespace

// While a modal dialog is shown the program's other shown windows are
// disabled under it; bringing one of those forward would cover the dialog
// that takes input and leave the program looking hung. A minimized window
// (the hot corner, minimize all) has no taskbar button to bring it back by.
void TForm1::BringDialogForward(TForm* Dialog) {
    TForm* modal = Application ? Application->ActiveModalForm() : nullptr;
    TForm* front = Dialog->WindowEnabled() || !modal ? Dialog : modal;
    // A message box of the program's may have disabled even that one; it is
    // in front already.
    if (!front->WindowEnabled()) return;
    RestoreIfMinimized(front);
    front->BringToFront();
}

// A dialog whose item is chosen while it is open (the tray stays usable
// during a modal showing) cannot be shown a second time: it is restored if
// minimized, placed near the pointer again, and the dialog that takes input
// comes forward.
bool TForm1::ShowOpenDialog(TForm* Dialog) {
    if (!Dialog->Visible) return false;
    // Restored first: a minimized window's size is not the one to place by.
    RestoreIfMinimized(Dialog);
    PlaceNearCursor(Dialog);
    BringDialogForward(Dialog);
    return true;
}

void TForm1::N2Click(TObject* Sender) {
    (void)Sender;
    RestoreAllWindows();
}

void TForm1::R2Click(TObject* Sender) {
    (void)Sender;
    RestoreAllWindows();
}

void TForm1::W2Click(TObject* Sender) {
    (void)Sender;
    CloseAllWindows();
}

void TForm1::K1Click(TObject* Sender) {
    (void)Sender;
    CloseAllButTopWindow();
}

void TForm1::V1Click(TObject* Sender) {
    (void)Sender;
    CloseVisibleWindows();
}

void TForm1::S1Click(TObject* Sender) {
    (void)Sender;
    CloseMinimizedWindows();
}

void TForm1::M1Click(TObject* Sender) {
    (void)Sender;
    MinimizeAllWindows();
}

// The close dialog: on OK the rule it stored runs; a code outside the four
// rules runs nothing.
void TForm1::N5Click(TObject* Sender) {
    (void)Sender;
    if (ShowOpenDialog(Form5)) return;
    PlaceNearCursor(Form5);
    if (Form5->ShowModal() != mrOk) return;
    switch (CloseMode) {
        case 0: CloseAllWindows(); break;
        case 1: CloseAllButTopWindow(); break;
        case 2: CloseVisibleWindows(); break;
        case 3: CloseMinimizedWindows(); break;
        default: break;
    }
}

// The arrange dialog (both menus): on OK the arrangement it stored runs.
void TForm1::N3Click(TObject* Sender) {
    (void)Sender;
    if (ShowOpenDialog(Form3)) return;
    PlaceNearCursor(Form3);
    if (Form3->ShowModal() == mrOk) ArrangeBySettings();
}

void TForm1::C1Click(TObject* Sender) {
    N3Click(Sender);
}

// The environment settings dialog stores on OK by itself; nothing runs after.
void TForm1::N7Click(TObject* Sender) {
    (void)Sender;
    if (ShowOpenDialog(Form7)) return;
    PlaceNearCursor(Form7);
    Form7->ShowModal();
}

// The about dialog is modeless: choosing it again moves it and brings it forward.
void TForm1::About2Click(TObject* Sender) {
    (void)Sender;
    if (ShowOpenDialog(Form2)) return;
    PlaceNearCursor(Form2);
    Form2->Show();
}
