// An in-memory desktop that behaves like the Windows window manager for the
// operations the program uses: Z-order, styles, visibility, rectangles, the
// work area, screen metrics, the cursor and the foreground window, with the
// system commands acting as on Windows. Every service call is logged so a test
// can assert the exact order of calls, and fault hooks model the awkward
// windows of real desktops.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace qv {

class SimDesktop : public DesktopServices {
public:
    struct WindowSpec {
        std::string name;                       // shows up in the call log
        RECT rect{100, 100, 500, 400};          // normal (restored) rectangle
        LONG style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        LONG exStyle = WS_EX_WINDOWEDGE;        // 0 would make it a non-target
        bool visible = true;
        bool minimized = false;
        bool maximized = false;
    };

    // Minimized windows sit here with this size, as on Windows.
    static constexpr LONG kMinimizedPos = -32000;
    static constexpr LONG kMinimizedWidth = 160;
    static constexpr LONG kMinimizedHeight = 28;

    SimDesktop();
    ~SimDesktop() override;

    // --- building the desktop ------------------------------------------------
    // Creates a top-level window on top of the Z-order.
    HWND AddWindow(const WindowSpec& spec);
    // Convenience: a normal, shown target window with the given rectangle.
    HWND AddWindow(const std::string& name, RECT rect = {100, 100, 500, 400});
    // Destroys a window now (calls on its handle fail from then on).
    void DestroyWindow(HWND h);
    void SetWorkArea(RECT area) { workArea_ = area; }
    void SetScreenSize(int width, int height) { screenW_ = width; screenH_ = height; }
    void SetCaptionHeight(int height) { captionH_ = height; }
    void SetCursor(POINT p) { cursor_ = p; }
    void SetCursorReadable(bool ok) { cursorReadable_ = ok; }
    void SetVisible(HWND h, bool visible);
    void SetStyle(HWND h, LONG style);
    void SetExStyle(HWND h, LONG exStyle);
    void SetRect(HWND h, RECT r);
    void BringToTop(HWND h);
    void SetName(HWND h, const std::string& name);
    // WS_DISABLED on or off.
    void SetEnabled(HWND h, bool enabled);
    // On top of the Z-order and the foreground window (what activating a
    // window of the program does), without a logged call.
    void Activate(HWND h);
    // Minimizes, maximizes or restores a window (SC_MINIMIZE, SC_MAXIMIZE,
    // SC_RESTORE) as its own program does, without a logged call; the window
    // hears of it like of any other change.
    void ChangeState(HWND h, WPARAM command);

    // --- windows of the program itself ----------------------------------------
    // Sent when a window's rectangle or state changed through a service call
    // (MoveWindow, a system command), after the change.
    static constexpr UINT kWindowPosChanged = 0x0047;  // WM_WINDOWPOSCHANGED
    // Gives `h` a window procedure: it sees every message sent to h first
    // (after the call is logged) and returns true when it handled it, which
    // skips the simulated default handling; it also sees kWindowPosChanged.
    using WindowProc = std::function<bool(UINT msg, WPARAM wParam, LPARAM lParam)>;
    void SetWindowProc(HWND h, WindowProc proc);

    // --- fault hooks ---------------------------------------------------------
    // Closing `h` also takes `other` down (an owner closing its owned window).
    void CloseTogether(HWND h, HWND other);
    // `h` is destroyed as soon as a Z-order walk has stepped past it, so it
    // vanishes between being listed and being acted on.
    void VanishAfterListed(HWND h);
    // On SC_CLOSE, `h` asks its user first; `answer` is the user's reply and
    // runs synchronously inside the send (true: close, false: stay open).
    void AskBeforeClose(HWND h, std::function<bool()> answer);
    // `h` has stopped answering messages: sends to it are passed over.
    void NeverAnswers(HWND h);
    // `h` belongs to a program with more rights than ours: moving it and
    // sending it system commands fail with ERROR_ACCESS_DENIED.
    void Refuses(HWND h);
    // A program of the window's own resizes it when a move takes it onto a
    // monitor of another scale: every window whose rectangle's centre lies in
    // `region` is on a monitor scaled `percent` %, the rest on one at 100 %.
    void SetScaledMonitor(RECT region, int percent);

    // --- Windows 10 and 11 ---------------------------------------------------
    // A desktop window manager: DwmGetWindowAttribute answers from now on
    // (each window seen, its visible frame its rectangle unless it has
    // borders). Without it the call fails, as on Wine or Windows 7 classic,
    // and is not logged: the program makes it only where it answers.
    void UseDwm() { dwm_ = true; }
    // Kept from view though shown (DWMWA_CLOAKED); turns the DWM on.
    void SetCloaked(HWND h, bool cloaked);
    // Invisible resize borders of these widths outside the visible frame
    // (DWMWA_EXTENDED_FRAME_BOUNDS); turns the DWM on.
    void SetInvisibleBorders(HWND h, RECT borders);
    // Virtual desktops: IsWindowOnCurrentVirtualDesktop answers from now on
    // (unlogged failure before, as with the DWM).
    void UseVirtualDesktops() { virtualDesktops_ = true; }
    // On another virtual desktop than the one shown; turns them on.
    void SetOnOtherDesktop(HWND h, bool elsewhere);

    // Runs after every logged call, with the log line (for tests that need to
    // change the desktop at a precise moment).
    void OnCall(std::function<void(const std::string&)> hook) { onCall_ = std::move(hook); }

    // --- inspecting ----------------------------------------------------------
    bool Exists(HWND h) const;
    RECT RectOf(HWND h) const;           // current rectangle (as GetWindowRect)
    RECT NormalRectOf(HWND h) const;     // restored rectangle
    bool IsMinimized(HWND h) const;
    bool IsMaximized(HWND h) const;
    bool IsVisible(HWND h) const;
    HWND Foreground() const { return foreground_; }
    const std::string& NameOf(HWND h) const;
    // Top-level windows, topmost first.
    std::vector<HWND> ZOrder() const { return zorder_; }
    // Every logged call, in order, e.g. "SendMessageA(w3,SC_CLOSE)".
    const std::vector<std::string>& Log() const { return log_; }
    // Only the log lines that start with `prefix`.
    std::vector<std::string> Log(const std::string& prefix) const;
    void ClearLog() { log_.clear(); }
    int SendsTo(HWND h) const;   // SendMessageA calls made to h

    // --- the services --------------------------------------------------------
    HWND GetWindow(HWND hWnd, UINT uCmd) override;
    BOOL IsWindowVisible(HWND hWnd) override;
    LONG GetWindowLongA(HWND hWnd, int nIndex) override;
    BOOL GetWindowRect(HWND hWnd, RECT* lpRect) override;
    BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) override;
    LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) override;
    BOOL SystemParametersInfoA(UINT uiAction, UINT uiParam, void* pvParam, UINT fWinIni) override;
    int GetSystemMetrics(int nIndex) override;
    BOOL GetCursorPos(POINT* lpPoint) override;
    BOOL SetForegroundWindow(HWND hWnd) override;
    BOOL ShowWindow(HWND hWnd, int nCmdShow) override;
    HRESULT DwmGetWindowAttribute(HWND hwnd, DWORD dwAttribute, void* pvAttribute, DWORD cbAttribute) override;
    HRESULT IsWindowOnCurrentVirtualDesktop(HWND topLevelWindow, BOOL* onCurrentDesktop) override;
    std::vector<Refusal> TakeRefused() override;

private:
    struct Window {
        int id = 0;
        std::string name;
        LONG style = 0;
        LONG exStyle = 0;
        RECT rect{};
        RECT normal{};
        bool restoreToMaximized = false;
        bool alive = true;
        HWND closesWith = nullptr;
        bool vanishAfterListed = false;
        std::function<bool()> askBeforeClose;
        bool hung = false;
        int sends = 0;
        WindowProc proc;
        bool refuses = false;
        bool cloaked = false;
        bool elsewhere = false;
        RECT borders{0, 0, 0, 0};
    };

    Window* Find(HWND h);
    const Window* Find(HWND h) const;
    void Record(const std::string& line);
    void Minimize(Window& w);
    void Maximize(Window& w);
    void Restore(Window& w);
    void Close(HWND h);
    std::string Label(HWND h) const;
    void NotifyChanged(HWND h);
    // A call that acts on a refusing window: recorded, and true (the call fails).
    bool Refused(HWND h);
    int ScaleAt(const RECT& r) const;

    std::map<HWND, std::unique_ptr<Window>> windows_;
    std::vector<HWND> zorder_;  // topmost first
    int nextId_ = 1;
    RECT workArea_{0, 0, 1024, 738};
    int screenW_ = 1024;
    int screenH_ = 768;
    int captionH_ = 18;
    POINT cursor_{500, 400};
    bool cursorReadable_ = true;
    HWND foreground_ = nullptr;
    std::vector<std::string> log_;
    bool dwm_ = false;
    bool virtualDesktops_ = false;
    std::vector<Refusal> refused_;
    RECT scaledRegion_{0, 0, 0, 0};
    int scaledPercent_ = 100;
    std::function<void(const std::string&)> onCall_;
};

}  // namespace qv
