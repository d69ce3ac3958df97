// The main form: its components, its lifecycle (tray icon in, settings in;
// settings out, tray icon out) and the globals of the program's forms.
#include "app/Unit1.h"

#include "app/Unit2.h"
#include "app/Unit3.h"
#include "app/Unit5.h"
#include "app/Unit7.h"
#include "platform/shell.h"
#include "vcl/SysUtils.h"

using namespace qv;

TForm1* Form1 = nullptr;

namespace {

TMenuItem* MenuItem(TForm1* form, const char* name, const char* caption, void (TForm1::*click)(TObject*)) {
    auto* item = new TMenuItem(form);
    item->Name = name;
    item->Caption = caption;
    if (click) item->OnClick = Handler(form, click);
    return item;
}

// The tip lives in a fixed buffer; a copy never runs past it and always ends
// in a zero byte.
void CopyTip(char (&tip)[64], const char* text) {
    size_t i = 0;
    for (; text[i] != '\0' && i + 1 < sizeof tip; i++) tip[i] = text[i];
    tip[i] = '\0';
}

}  // namespace

TForm1::TForm1(TComponent* Owner) : TForm(Owner) {
    Name = "Form1";
    Caption = "Quorvel";

    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->Name = "PopupMenu1";
    PopupMenu1->AutoPopup = false;
    PopupMenu2 = new TPopupMenu(this);
    PopupMenu2->Name = "PopupMenu2";

    N2 = MenuItem(this, "N2", "通常の位置とサイズに復元する(&R)", &TForm1::N2Click);
    N3 = MenuItem(this, "N3", "ウインドウを整頓する(&A)", &TForm1::N3Click);
    N5 = MenuItem(this, "N5", "ウインドウを閉じる(&W)", &TForm1::N5Click);
    QuorvelX1 = MenuItem(this, "QuorvelX1", "Quorvel終了(&X)", &TForm1::QuorvelX1Click);
    About2 = MenuItem(this, "About2", "バージョン情報(&A)", &TForm1::About2Click);
    N1 = MenuItem(this, "N1", "-", nullptr);
    C1 = MenuItem(this, "C1", "ウインドウを整頓する(&B)", &TForm1::C1Click);
    W2 = MenuItem(this, "W2", "すべてのウインドウを閉じる(&W)", &TForm1::W2Click);
    K1 = MenuItem(this, "K1", "一番上のウインドウ以外を閉じる(&V)", &TForm1::K1Click);
    V1 = MenuItem(this, "V1", "表示されているウインドウを閉じる(&U)", &TForm1::V1Click);
    S1 = MenuItem(this, "S1", "最小化されているウインドウを閉じる(&S)", &TForm1::S1Click);
    N6 = MenuItem(this, "N6", "-", nullptr);
    C2 = MenuItem(this, "C2", "重ねて表示する(&C)", &TForm1::C2Click);
    T1 = MenuItem(this, "T1", "並べて表示する(&T)", &TForm1::T1Click);
    R2 = MenuItem(this, "R2", "通常の位置とサイズに復元する(&R)", &TForm1::R2Click);
    M1 = MenuItem(this, "M1", "すべてのウインドウを最小化する(&M)", &TForm1::M1Click);
    N4 = MenuItem(this, "N4", "-", nullptr);
    N7 = MenuItem(this, "N7", "動作環境設定(&K)", &TForm1::N7Click);

    for (TMenuItem* item : {N5, N3, N2}) PopupMenu1->Items()->Add(item);
    for (TMenuItem* item : {N7, N4, W2, K1, V1, S1, N6, C2, T1, C1, M1, R2, N1, About2, QuorvelX1})
        PopupMenu2->Items()->Add(item);

    Timer1 = new TTimer(this);
    Timer1->Name = "Timer1";
    Timer1->Interval = 500;
    Timer1->OnTimer = Handler(this, &TForm1::Timer1Timer);

    OnCreate = Handler(this, &TForm1::FormCreate);
    OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
    OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
    DoCreate();
}

TForm1::~TForm1() {
    if (trayIconAdded_) RemoveTrayIcon();
    if (Form1 == this) Form1 = nullptr;
}

// The icon goes in before the settings are read: asking for the handle here
// creates the (never shown) window the icon reports to.
void TForm1::FormCreate(TObject* Sender) {
    (void)Sender;
    NOTIFYICONDATAA nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = Handle;
    nid.uID = kTrayIconId;
    nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    nid.uCallbackMessage = WM_TRAYNOTIFY;
    nid.hIcon = Application ? Application->Icon() : nullptr;
    CopyTip(nid.szTip, kTrayTip);
    trayIconAdded_ = Shell_NotifyIconA(NIM_ADD, &nid) != FALSE;
    LoadSettings();
}

// Saving first: if the file cannot be written the error leaves here, the
// close stops, and the program stays in the tray with its icon. The user may
// free the file and exit again; an exit from the menu that fails once more
// asks whether to end without saving, so there is always a way out. The
// verb never asks: a script has no one to answer, and its caller is told.
void TForm1::FormCloseQuery(TObject* Sender, bool& CanClose) {
    (void)Sender;
    try {
        SaveSettings();
    } catch (const EIniFileException& e) {
        if (exitAsked_ == ExitAsked::None) throw;
        const bool failedBefore = exitSaveFailed_;
        exitSaveFailed_ = true;
        if (exitAsked_ == ExitAsked::Menu && failedBefore) {
            CanClose = Application->MessageBox(e.Message + ".\n設定を保存せずに終了しますか?", Application->Title,
                                               MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
            return;
        }
        // The standard error display ends the text with its full stop.
        throw EIniFileException(e.Message +
                                ".\n書き込めるようにしてから、もう一度終了してください.\n"
                                "書き込めないまま Quorvel終了 をもう一度選ぶと、設定を保存せずに終了できます");
    }
    exitSaveFailed_ = false;
    CanClose = true;
}

void TForm1::FormClose(TObject* Sender, TCloseAction& Action) {
    (void)Sender;
    (void)Action;
    RemoveTrayIcon();
}

void TForm1::RemoveTrayIcon() {
    NOTIFYICONDATAA nid{};
    nid.cbSize = sizeof nid;
    nid.hWnd = Handle;
    nid.uID = kTrayIconId;
    nid.uFlags = 0;
    Shell_NotifyIconA(NIM_DELETE, &nid);
    trayIconAdded_ = false;
}

// The menu item, or the verb of the same meaning (which passes the form).
void TForm1::QuorvelX1Click(TObject* Sender) {
    struct Asked {
        ExitAsked& asked;
        ~Asked() { asked = ExitAsked::None; }
    } asked{exitAsked_};
    exitAsked_ = Sender == QuorvelX1 ? ExitAsked::Menu : ExitAsked::Verb;
    Close();
}
