// The win32 backend of the form framework: native windows and controls, the
// message loop, timers, menus and message boxes. One object per process,
// reached through vcl::CurrentBackend(); these declarations are shared by the
// backend's files (win32_backend.cpp, win32_forms.cpp, win32_controls.cpp)
// and the Windows-side tests.
// Include it last: it brings in <windows.h>.
#pragma once

#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "vcl/Backend.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <windows.h>

namespace vcl::win32 {

// What the backend knows about one form's window besides the framework's
// state: the DPI it is laid out for and the font made for that DPI.
struct FormWindow {
    TForm* form = nullptr;
    ::HWND hwnd = nullptr;
    UINT dpi = 96;
    HFONT font = nullptr;
    // The client area as designed, at 96 dpi; the window's real client area
    // is this scaled to `dpi`.
    int designClientWidth = 0;
    int designClientHeight = 0;
    // False while CreateWindowEx runs: the framework hears of the window only
    // once it is complete.
    bool ready = false;
    // Set while the backend itself moves the window, so the move is not
    // reported back as someone else's.
    bool placing = false;
};

// A native control and the framework control it shows. A radio group has one
// entry for its box (item -1) and one per radio button (item = index).
struct ControlLink {
    TControl* control = nullptr;
    int item = -1;
};

class Win32Backend final : public Backend {
public:
    Win32Backend();
    ~Win32Backend() override;

    // --- Backend ------------------------------------------------------------
    void ApplicationCreated(TApplication& app) override;
    void ApplicationDestroyed(TApplication& app) override;
    qv::HWND CreateApplicationWindow(TApplication& app) override;
    void DestroyApplicationWindow(qv::HWND window) override;
    qv::HICON LoadApplicationIcon() override;

    void CreateFormWindow(TForm& form) override;
    void DestroyFormWindow(TForm& form) override;
    void UpdateFormWindow(TForm& form, TControlChange what) override;
    void ShowFormWindow(TForm& form, bool visible) override;
    void BringFormToFront(TForm& form) override;
    void EnableFormWindow(TForm& form, bool enabled) override;
    TWindowState FormWindowState(const TForm& form) override;
    void SetFormWindowState(TForm& form, TWindowState state) override;
    void FitFormToMonitorAt(TForm& form, int x, int y) override;
    FrameExtent NonClientExtent(const TForm& form) override;
    void DefaultHandler(TForm& form, TMessage& message) override;

    void CreateControl(TControl& control) override;
    void DestroyControl(TControl& control) override;
    void UpdateControl(TControl& control, TControlChange what) override;
    void FocusControl(TWinControl& control) override;

    bool LoadBitmapResource(TBitmap& bitmap, const std::string& name) override;
    void ReleaseBitmap(TBitmap& bitmap) override;

    bool WaitAndDispatch() override;
    bool DispatchPending() override;
    void PostQuit() override;
    void PostCall(std::function<void()> call) override;

    void StartTimer(TTimer& timer) override;
    void StopTimer(TTimer& timer) override;

    TMenuItem* TrackPopupMenu(TPopupMenu& menu, int x, int y, qv::HWND owner) override;

    int ShowMessageBox(qv::HWND owner, const std::string& text, const std::string& caption,
                       qv::UINT flags) override;

    // --- shared between the backend's files ----------------------------------
    // Gives a form that has no window yet the outer size its window will have
    // on the display (the design's client area at the display's DPI plus the
    // frame), so that placing it by Width and Height is right before its
    // first showing. The window itself is made only when it is needed.
    void SizeForDisplay(TForm& form);
    // The same for a given DPI.
    void SizeWindowlessForDpi(TForm& form, UINT dpi);
    SIZE DesignClientSize(TForm& form) const;
    FormWindow* FindForm(::HWND hwnd);
    FormWindow* FindForm(const TForm& form);
    const FormWindow* FindForm(const TForm& form) const;
    ControlLink* FindLink(::HWND hwnd);
    // The native window a control's children live in (a form or a box).
    ::HWND ContainerOf(TControl& control);
    // Lays the form's controls out again for a new DPI and font.
    void RescaleForm(FormWindow& fw, UINT dpi);
    // Control notifications (WM_COMMAND from a control) and colours, whether
    // they reached the form or a box inside it.
    bool HandleControlMessage(::HWND parent, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // Gives the focused button (or, with none focused, the default one) the
    // default button's border.
    void ShowDefaultButton(TWinControl& parent, TControl* focused);
    // Keeps an exception from unwinding through the system's frames: it is
    // stored here and thrown again once the dispatch has returned to us.
    void Defer(std::exception_ptr error) {
        if (!deferred_) deferred_ = error;
    }
    // True while the backend pushes the framework's state into a native
    // control: the notifications that causes are not the user's doing.
    bool Pushing() const { return pushing_ > 0; }

    static LRESULT CALLBACK FormProc(::HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ControlSubclassProc(::HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                                UINT_PTR id, DWORD_PTR data);
    static LRESULT CALLBACK PictureProc(::HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

private:
    struct PushGuard {
        Win32Backend& b;
        explicit PushGuard(Win32Backend& backend) : b(backend) { b.pushing_++; }
        ~PushGuard() { b.pushing_--; }
    };

    static LRESULT CALLBACK ApplicationProc(::HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK UtilityProc(::HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    ::HWND UtilityWindow();
    void RethrowDeferred();
    // The dialog keys and the radio buttons' arrow keys; true when used.
    bool PreTranslate(const MSG& msg);
    bool MoveInRadioGroup(TRadioGroup& group, int from, int step);
    void Dispatch(MSG& msg);
    const wchar_t* FormClassFor(const TForm& form);

    // Controls.
    void PlaceControl(TControl& control);
    void LayoutRadioItems(TRadioGroup& group);
    void CreateRadioItems(TRadioGroup& group);
    void SyncRadioChecks(TRadioGroup& group);
    void ApplyFont(TControl& control);
    int FitWidth(TControl& control, int scaledWidth);
    void Unlink(::HWND hwnd);

    std::unordered_map<::HWND, FormWindow> forms_;
    std::unordered_map<::HWND, ControlLink> links_;
    // Keyed by the control, whose kind is no longer known while it is destroyed.
    std::map<const TControl*, std::vector<::HWND>> radioItems_;
    // Forms without a window whose bounds SizeForDisplay set: the design they
    // came from, and the outer size set, to tell whether code changed it since.
    struct SizedForDisplay {
        int designClientWidth, designClientHeight;
        int width, height;
    };
    std::map<const TForm*, SizedForDisplay> sizedForDisplay_;
    std::map<std::string, std::wstring> formClasses_;
    std::map<UINT_PTR, TTimer*> timers_;
    UINT_PTR nextTimerId_ = 1;
    std::deque<std::function<void()>> calls_;
    ::HWND utility_ = nullptr;
    ::HWND appWindow_ = nullptr;
    std::exception_ptr deferred_;
    int pushing_ = 0;
};

Win32Backend& Backend32();

// --- helpers shared by the backend's files --------------------------------------

// Per-window DPI where the system has it (Windows 10 1607 on), else the
// system DPI; both 96 on a plain display.
UINT DpiOfWindow(::HWND hwnd);
UINT SystemDpi();
// The DPI of the monitor at (or nearest to) a point of the screen.
UINT DpiAtPoint(int x, int y);
// A 96-dpi design length at `dpi`.
int Scale(int designPixels, UINT dpi);
// Frame and caption around a client area, at `dpi`.
RECT FrameFor(DWORD style, DWORD exStyle, UINT dpi);
// For tests: lays every window out as if the display had this DPI (0: the
// real one). A monitorDpi of its own stands for a monitor whose scale was
// changed after the session started: windows and monitors have it, while
// the system DPI stays `dpi`.
void OverrideDpiForTests(UINT dpi, UINT monitorDpi = 0);

// The face the dialogs' font is made with: the asked-for face when the
// system has it, else the nearest Japanese UI face it has (the same font
// under its English name, then the other gothic UI faces, last the system's
// message font), so Japanese captions never come out as boxes.
std::wstring ResolveFontFace(const std::wstring& wanted, BYTE charset);
// The form's font at `dpi`.
HFONT CreateFormFont(const TFont& font, UINT dpi);

// A framework colour (an RGB value or 0xFF0000nn for system colour nn) for GDI.
COLORREF ColorOf(TColor color);
HBRUSH BrushOf(TColor color);

// Window styles for a form's border style and border icons.
DWORD FormStyle(const TForm& form);
DWORD FormExStyle(const TForm& form);

}  // namespace vcl::win32
