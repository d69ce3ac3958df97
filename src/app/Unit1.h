// TForm1: the hidden main form. It holds the settings record and implements
// every window command; the tray icon, its menus and the timer hang off it.
#pragma once

#include <vector>

#include "platform/wintypes.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

// The program-wide list of target windows, bottom of the Z-order first. Every
// command refills it for itself through CollectWindows; nothing is cached.
constexpr int kWindowListCapacity = 100;
extern qv::HWND WindowList[kWindowListCapacity];

// The tray icon's callback message and identity.
constexpr qv::UINT WM_TRAYNOTIFY = qv::WM_USER + 1;
constexpr qv::UINT kTrayIconId = 100;
constexpr const char* kTrayTip = "Quorvel ver.1.7";
// The balloon a later start brings up on the icon.
constexpr const char* kAlreadyRunningTitle = "Quorvel ver.1.7";
constexpr const char* kAlreadyRunningText = "Quorvel はすでに起動しています。";
// The balloon that names windows Quorvel may not act on.
constexpr const char* kRefusedTitle = "Quorvel could not reach some windows";


class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* Owner);
    ~TForm1() override;

    // --- components ---------------------------------------------------------
    TPopupMenu* PopupMenu1;   // left button on the icon
    TPopupMenu* PopupMenu2;   // right button on the icon
    TMenuItem* N2;
    TMenuItem* N3;
    TMenuItem* N5;
    TMenuItem* QuorvelX1;
    TMenuItem* About2;
    TMenuItem* N1;
    TMenuItem* C1;
    TMenuItem* W2;
    TMenuItem* K1;
    TMenuItem* V1;
    TMenuItem* S1;
    TMenuItem* N6;
    TMenuItem* C2;
    TMenuItem* T1;
    TMenuItem* R2;
    TMenuItem* M1;
    TMenuItem* N4;
    TMenuItem* N7;
    TTimer* Timer1;

    // --- lifecycle (Unit1) --------------------------------------------------
    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);

    // --- tray icon and menus (Unit1) ----------------------------------------
    // Routes the tray icon's callback message to TrayNotify.
    void Dispatch(TMessage& Message) override;
    void TrayNotify(TMessage& Message);
    // Puts a dialog just above the work area's bottom with its right edge at
    // the pointer, and the main form's window in the foreground.
    void PlaceNearCursor(TForm* Dialog);
    // Another copy was started and ended at once: a balloon on the icon says
    // that this one runs, and an open dialog comes forward.
    void ShowRunning();
    // The dialog that takes input comes forward: the innermost modal one,
    // else the about window if it is shown.
    void BringOpenDialogForward();
    // After a command: the windows the system would not let us reach that
    // have not been named yet this run are named in a balloon on the icon.
    void TellRefused();
    void N3Click(TObject* Sender);   // arrange dialog
    void N5Click(TObject* Sender);   // close dialog
    void N2Click(TObject* Sender);   // restore all
    void QuorvelX1Click(TObject* Sender);
    void About2Click(TObject* Sender);
    void W2Click(TObject* Sender);   // close all
    void K1Click(TObject* Sender);   // close all but the top one
    void V1Click(TObject* Sender);   // close the shown ones
    void S1Click(TObject* Sender);   // close the minimized ones
    void C1Click(TObject* Sender);   // arrange dialog
    void M1Click(TObject* Sender);   // minimize all
    void R2Click(TObject* Sender);   // restore all
    void N7Click(TObject* Sender);   // environment settings dialog

    // --- the settings record (all zero until LoadSettings runs) -------------
    int SizeWidth = 0;
    int SizeHeight = 0;
    int ArrangeMethod = 0;
    int TileLayout = 0;
    int SizeMode = 0;
    bool LeaveLeft = false;
    bool LeaveTop = false;
    int CloseMode = 0;
    bool WatchTopLeft = false;
    bool WatchTopRight = false;
    bool WatchBottomLeft = false;
    bool WatchBottomRight = false;
    int OffsetX = 0;
    int OffsetY = 0;

    // --- hot-corner watcher state (one form per process, so per run) --------
    bool WasInCorner = false;
    bool InCorner = false;

    // --- window collection (Unit6) -----------------------------------------
    int CollectWindows(bool skipMinimized);
    bool IsToolWindow(qv::HWND hWnd);
    // Not kept from view (cloaked) and on the virtual desktop shown now.
    bool IsSeenWindow(qv::HWND hWnd);
    bool IsMinimizedWindow(qv::HWND hWnd);
    bool IsMaximizedWindow(qv::HWND hWnd);
    int WindowArea(qv::HWND hWnd);

    // --- bulk window commands (Unit6) --------------------------------------
    void CloseAllWindows();
    void CloseAllButTopWindow();
    void CloseVisibleWindows();
    void CloseMinimizedWindows();
    void RestoreAllWindows();
    void MinimizeAllWindows();

    // --- hot corner (Unit1 / Unit6) -----------------------------------------
    void Timer1Timer(TObject* Sender);
    void MinimizeTopWindow();

    // --- resizing (Unit6) ---------------------------------------------------
    bool ResizeWindow(qv::HWND hWnd, int width, int height);
    void ResizeAllWindows(int width, int height);

    // --- arrangements (Unit4) -----------------------------------------------
    void CascadeWindows();
    int PlanTile(int& cellWidth, int& cellHeight, int& columns, int& rows);
    void TileWindows(int columns, int rows);
    void StackVertically();
    void StackHorizontally();
    void ArrangeBySettings();

    // --- settings file (Unit4) ----------------------------------------------
    void LoadSettings();
    void SaveSettings();

    // --- menu commands that run window commands directly --------------------
    void C2Click(TObject* Sender);  // cascade
    void T1Click(TObject* Sender);  // tile

private:
    void RemoveTrayIcon();
    // An open dialog's item chosen again: see Unit1_Menus.
    bool ShowOpenDialog(TForm* Dialog);
    void BringDialogForward(TForm* Dialog);
    // Whether our icon is in the notification area, so a form that goes away
    // without closing (a failed start) takes its icon with it.
    bool trayIconAdded_ = false;
    // The exit being asked for: from the tray menu, or by the verb. A close
    // query outside of them (the end of the session) says nothing more than
    // the write error.
    enum class ExitAsked { None, Menu, Verb };
    ExitAsked exitAsked_ = ExitAsked::None;
    // An exit failed to save the settings and none has saved them since: the
    // next exit from the menu that fails too offers to end without saving.
    bool exitSaveFailed_ = false;
    // The windows named by TellRefused so far.
    std::vector<qv::HWND> toldRefused_;
};

extern TForm1* Form1;
