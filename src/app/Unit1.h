// TForm1: the hidden main form. It holds the settings record and implements
// every window command; the tray icon, its menus and the timer hang off it.
#pragma once

#include "platform/wintypes.h"
#include "vcl/Forms.h"

// The program-wide list of target windows, bottom of the Z-order first. Every
// command refills it for itself through CollectWindows; nothing is cached.
constexpr int kWindowListCapacity = 100;
extern qv::HWND WindowList[kWindowListCapacity];

class TForm1 : public TForm {
public:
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
};

extern TForm1* Form1;
