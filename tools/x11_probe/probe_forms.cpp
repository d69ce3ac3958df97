// The probe's form backend: forms without windows. The probe runs the
// program's window commands and shows nothing, so its forms need a handle
// and nothing more; message boxes go to stderr. Handles lie outside the
// range of X window ids, so a command can never mistake a form for a
// window of the display.
#include <cstdint>
#include <cstdio>
#include <functional>

#include "platform/shell.h"
#include "vcl/Backend.h"
#include "vcl/Forms.h"

namespace {

class WindowlessForms final : public vcl::Backend {
public:
    void ApplicationCreated(TApplication&) override {}
    void ApplicationDestroyed(TApplication&) override {}
    qv::HWND CreateApplicationWindow(TApplication&) override { return NextHandle(); }
    void DestroyApplicationWindow(qv::HWND) override {}
    qv::HICON LoadApplicationIcon() override { return nullptr; }
    void CreateFormWindow(TForm& form) override { form.NativeHandle = NextHandle(); }
    void DestroyFormWindow(TForm&) override {}
    void UpdateFormWindow(TForm&, TControlChange) override {}
    void ShowFormWindow(TForm&, bool) override {}
    void BringFormToFront(TForm&) override {}
    void EnableFormWindow(TForm&, bool) override {}
    TWindowState FormWindowState(const TForm&) override { return TWindowState::wsNormal; }
    void SetFormWindowState(TForm&, TWindowState) override {}
    void FitFormToMonitorAt(TForm&, int, int) override {}
    vcl::FrameExtent NonClientExtent(const TForm&) override { return {}; }
    void DefaultHandler(TForm&, TMessage&) override {}
    void CreateControl(TControl& control) override { control.NativeHandle = NextHandle(); }
    void DestroyControl(TControl&) override {}
    void UpdateControl(TControl&, TControlChange) override {}
    void FocusControl(TWinControl&) override {}
    bool LoadBitmapResource(TBitmap&, const std::string&) override { return false; }
    void ReleaseBitmap(TBitmap&) override {}
    // Nothing ever waits for input: the probe runs one command and ends.
    bool WaitAndDispatch() override { return false; }
    bool DispatchPending() override { return true; }
    void PostQuit() override {}
    void PostCall(std::function<void()> call) override { call(); }
    void StartTimer(TTimer&) override {}
    void StopTimer(TTimer&) override {}
    TMenuItem* TrackPopupMenu(TPopupMenu&, int, int, qv::HWND) override { return nullptr; }
    int ShowMessageBox(qv::HWND, const std::string& text, const std::string& caption, qv::UINT) override {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return qv::IDOK;
    }

private:
    qv::HWND NextHandle() {
        // X window ids have their top three bits clear.
        return reinterpret_cast<qv::HWND>(static_cast<std::uintptr_t>(0xE0000000u + ++next_));
    }
    unsigned next_ = 0;
};

// No notification area: the probe has no icon.
class NoTray final : public qv::ShellServices {
public:
    qv::BOOL Shell_NotifyIconA(qv::DWORD, qv::NOTIFYICONDATAA*) override { return qv::FALSE; }
};

}  // namespace

namespace vcl {
Backend& CurrentBackend() {
    static WindowlessForms backend;
    return backend;
}
}  // namespace vcl

namespace qv {
ShellServices& DefaultShell() {
    static NoTray tray;
    return tray;
}
}  // namespace qv
