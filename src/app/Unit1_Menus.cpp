// The menu commands: the direct window commands and the opening sequences of
// the four dialogs.
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "app/Unit5.h"
#include "app/Unit7.h"

namespace {

// A modal dialog whose item is chosen while it is already open (the tray
// stays usable during a modal showing) is only moved to the pointer and
// brought forward: it cannot be shown a second time.
bool AlreadyOpen(TForm* dialog) {
    if (!dialog->Visible) return false;
    dialog->BringToFront();
    return true;
}

}  // namespace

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
    PlaceNearCursor(Form5);
    if (AlreadyOpen(Form5)) return;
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
    PlaceNearCursor(Form3);
    if (AlreadyOpen(Form3)) return;
    if (Form3->ShowModal() == mrOk) ArrangeBySettings();
}

void TForm1::C1Click(TObject* Sender) {
    N3Click(Sender);
}

// The environment settings dialog stores on OK by itself; nothing runs after.
void TForm1::N7Click(TObject* Sender) {
    (void)Sender;
    PlaceNearCursor(Form7);
    if (AlreadyOpen(Form7)) return;
    Form7->ShowModal();
}

// The about dialog is modeless: choosing it again moves it and brings it forward.
void TForm1::About2Click(TObject* Sender) {
    (void)Sender;
    PlaceNearCursor(Form2);
    Form2->Show();
}
