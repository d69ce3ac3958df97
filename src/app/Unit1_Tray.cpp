// The tray icon's callback: the left button opens the short menu, the right
// one the full menu, both on the press; the placement of the dialogs the
// menus open; and the answer to a later copy's start.
#include "app/Unit1.h"

#include <algorithm>
#include <string>

#include "app/Unit2.h"
#include "platform/desktop.h"
#include "platform/shell.h"

using namespace qv;

void TForm1::Dispatch(TMessage& Message) {
    if (Message.Msg == WM_TRAYNOTIFY) {
        TrayNotify(Message);
        return;
    }
    TForm::Dispatch(Message);
}

// The foreground call comes first: without it a pop-up menu of a background
// program does not close when the user clicks elsewhere.
void TForm1::TrayNotify(TMessage& Message) {
    DesktopServices& desktop = Desktop();
    POINT p{0, 0};
    if (Message.LParam == static_cast<LPARAM>(WM_LBUTTONDOWN)) {
        desktop.GetCursorPos(&p);
        desktop.SetForegroundWindow(Handle);
        PopupMenu1->Popup(p.x, p.y);
    }
    if (Message.LParam == static_cast<LPARAM>(WM_RBUTTONDOWN)) {
        desktop.GetCursorPos(&p);
        desktop.SetForegroundWindow(Handle);
        PopupMenu2->Popup(p.x, p.y);
    }
}

// Bottom edge on the work area's bottom and right edge at the pointer: just
// above a bottom taskbar, left of the tray icon. A pointer high up the screen
// (taskbar at the top) puts the dialog at the work area's top instead; it
// never starts left of the work area. The dialog's size is the one it has on
// the pointer's monitor now, which may have changed its scale since the last
// showing.
void TForm1::PlaceNearCursor(TForm* Dialog) {
    DesktopServices& desktop = Desktop();
    RECT area{0, 0, 0, 0};
    desktop.SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    POINT p{0, 0};
    desktop.GetCursorPos(&p);
    desktop.SetForegroundWindow(Handle);
    Dialog->FitToMonitorAt(p.x, p.y);
    Dialog->Top = area.bottom - Dialog->Height;
    Dialog->Left = p.x - Dialog->Width;
    if (Dialog->Top - p.y > 300) Dialog->Top = area.top;
    if (Dialog->Left < area.left) Dialog->Left = area.left;
}

void TForm1::ShowRunning() {
    Shell().ShowBalloon(Handle, kTrayIconId, kAlreadyRunningTitle, kAlreadyRunningText);
    BringOpenDialogForward();
}

void TForm1::BringOpenDialogForward() {
    TForm* open = Application ? Application->ActiveModalForm() : nullptr;
    if (!open && Form2 && Form2->Visible) open = Form2;
    if (open) BringDialogForward(open);
}

namespace {

// Windows keeps a program from acting on the windows of one that runs with
// more rights (a program run as administrator). Those windows stay as they
// were; the user hears which, and how to reach them, once for each window.
std::string RefusedText(const std::vector<std::string>& titles) {
    // The reason first: a balloon holds 255 characters, and a long list of
    // titles is what may be cut.
    std::string text = "Windows did not let Quorvel move, minimize or close ";
    text += titles.size() == 1 ? "this window: its program runs" : "these windows: their programs run";
    text += " as administrator. Run Quorvel as administrator to reach them too.";
    for (size_t i = 0; i < titles.size(); i++) {
        text += i == 0 ? " " : ", ";
        text += titles[i].empty() ? std::string("(untitled)") : "\"" + titles[i] + "\"";
    }
    return text;
}

}  // namespace

void TForm1::TellRefused() {
    std::vector<std::string> titles;
    for (const DesktopServices::Refusal& r : Desktop().TakeRefused()) {
        if (std::find(toldRefused_.begin(), toldRefused_.end(), r.window) != toldRefused_.end()) continue;
        toldRefused_.push_back(r.window);
        titles.push_back(r.title);
    }
    if (!titles.empty()) Shell().ShowBalloon(Handle, kTrayIconId, kRefusedTitle, RefusedText(titles));
}
