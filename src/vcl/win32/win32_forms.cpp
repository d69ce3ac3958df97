// The win32 backend's form windows: one top-level window per form, owned by
// the hidden application window, laid out at the display's DPI from the
// form's 96-dpi design. Every message that reaches one goes to the form's
// Dispatch; the window object is attached at WM_NCCREATE and detached at
// WM_NCDESTROY.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <utility>

#include "platform/shell.h"
#include "platform/win32/win32_text.h"
#include "vcl/win32/win32_backend.h"
#include "platform/win32/win32_shell.h"

namespace vcl::win32 {

namespace {

HINSTANCE Instance() { return ::GetModuleHandleW(nullptr); }

// The form's class name as the window class ("TForm3"), as the VCL names its
// windows; tools that drive the program find its windows by it.
std::string ClassNameOf(const TForm& form) {
    const char* mangled = typeid(form).name();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                      &std::free);
    std::string name = (status == 0 && plain) ? plain.get() : mangled;
    if (const size_t colons = name.rfind("::"); colons != std::string::npos) name.erase(0, colons + 2);
    return name;
}

// The whole window of a form whose client area is the design's at `dpi`.
SIZE OuterSize(const TForm& form, int designClientWidth, int designClientHeight, UINT dpi) {
    const RECT frame = FrameFor(FormStyle(form), FormExStyle(form), dpi);
    return SIZE{Scale(designClientWidth, dpi) + (frame.right - frame.left),
                Scale(designClientHeight, dpi) + (frame.bottom - frame.top)};
}

}  // namespace

COLORREF ColorOf(TColor color) {
    // 0xFF0000nn: the system colour nn, as the VCL encodes it.
    if ((color & 0xFF000000u) == 0xFF000000u) return ::GetSysColor(static_cast<int>(color & 0xFFu));
    return static_cast<COLORREF>(color & 0x00FFFFFFu);
}

HBRUSH BrushOf(TColor color) {
    if ((color & 0xFF000000u) == 0xFF000000u) return ::GetSysColorBrush(static_cast<int>(color & 0xFFu));
    static std::map<TColor, HBRUSH> brushes;  // few colours, kept for the process
    HBRUSH& brush = brushes[color];
    if (!brush) brush = ::CreateSolidBrush(ColorOf(color));
    return brush;
}

FormWindow* Win32Backend::FindForm(::HWND hwnd) {
    auto it = forms_.find(hwnd);
    return it == forms_.end() ? nullptr : &it->second;
}

FormWindow* Win32Backend::FindForm(const TForm& form) {
    return form.NativeHandle ? FindForm(reinterpret_cast<::HWND>(form.NativeHandle)) : nullptr;
}

const FormWindow* Win32Backend::FindForm(const TForm& form) const {
    auto it = forms_.find(reinterpret_cast<::HWND>(form.NativeHandle));
    return it == forms_.end() ? nullptr : &it->second;
}

const wchar_t* Win32Backend::FormClassFor(const TForm& form) {
    const std::string name = ClassNameOf(form);
    auto it = formClasses_.find(name);
    if (it != formClasses_.end()) return it->second.c_str();
    std::wstring wide = qv::win32::Widen(name);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = FormProc;
    wc.hInstance = Instance();
    wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hIcon = ::LoadIconW(Instance(), L"MAINICON");
    wc.lpszClassName = wide.c_str();
    ::RegisterClassExW(&wc);
    return formClasses_.emplace(name, std::move(wide)).first->second.c_str();
}

// --- creation ---------------------------------------------------------------------------

void Win32Backend::CreateFormWindow(TForm& form) {
    if (form.NativeHandle) return;
    const DWORD style = FormStyle(form);
    const DWORD exStyle = FormExStyle(form);
    const SIZE design = DesignClientSize(form);
    const int designClientWidth = design.cx;
    const int designClientHeight = design.cy;
    sizedForDisplay_.erase(&form);
    ::HWND owner = Application ? reinterpret_cast<::HWND>(Application->Handle.Get()) : nullptr;
    const std::wstring caption = qv::win32::Widen(form.Caption.Get());
    ::HWND hwnd = ::CreateWindowExW(exStyle, FormClassFor(form), caption.c_str(), style, form.Left, form.Top,
                                    form.Width, form.Height, owner, nullptr, Instance(), &form);
    FormWindow* fw = FindForm(hwnd);
    if (!fw) return;  // the system refused the window: the form stays without one
    fw->designClientWidth = designClientWidth;
    fw->designClientHeight = designClientHeight;
    fw->dpi = DpiOfWindow(hwnd);
    fw->font = CreateFormFont(form.Font, fw->dpi);
    form.NativeHandle = reinterpret_cast<qv::HWND>(hwnd);

    // The real size: the design's client area at this DPI plus the real frame.
    const SIZE size = OuterSize(form, designClientWidth, designClientHeight, fw->dpi);
    fw->placing = true;
    ::SetWindowPos(hwnd, nullptr, form.Left, form.Top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    fw->placing = false;
    fw->ready = true;
    RECT r;
    ::GetWindowRect(hwnd, &r);
    form.NotifyBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// A first guess at the loop's start, so Width and Height are never the bare
// design's: placing code fits the form to the monitor it opens on
// (FitFormToMonitorAt) before each showing.
void Win32Backend::SizeForDisplay(TForm& form) { SizeWindowlessForDpi(form, SystemDpi()); }

// Until the window exists the framework's client size is the design's,
// unless its size is still the one worked out from the design last time.
SIZE Win32Backend::DesignClientSize(TForm& form) const {
    SIZE design{form.ClientWidth, form.ClientHeight};
    if (auto sized = sizedForDisplay_.find(&form); sized != sizedForDisplay_.end()) {
        if (form.Width == sized->second.width && form.Height == sized->second.height)
            design = SIZE{sized->second.designClientWidth, sized->second.designClientHeight};
    }
    return design;
}

void Win32Backend::SizeWindowlessForDpi(TForm& form, UINT dpi) {
    if (form.NativeHandle) return;
    const SIZE design = DesignClientSize(form);
    const SIZE size = OuterSize(form, design.cx, design.cy, dpi);
    form.NotifyBounds(form.Left, form.Top, size.cx, size.cy);
    sizedForDisplay_[&form] = SizedForDisplay{design.cx, design.cy, size.cx, size.cy};
}

// The display's scale may have changed since the form was laid out (a laptop
// docked, the scale changed without signing out): the system DPI still
// tells the old one, the monitor the new one.
void Win32Backend::FitFormToMonitorAt(TForm& form, int x, int y) {
    const UINT dpi = DpiAtPoint(x, y);
    FormWindow* fw = FindForm(form);
    if (!fw) {
        SizeWindowlessForDpi(form, dpi);
        return;
    }
    // A minimized window keeps its layout for when it is restored.
    if (fw->dpi == dpi || ::IsIconic(fw->hwnd)) return;
    RescaleForm(*fw, dpi);
    const SIZE size = OuterSize(form, fw->designClientWidth, fw->designClientHeight, dpi);
    fw->placing = true;
    ::SetWindowPos(fw->hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    fw->placing = false;
    RECT r;
    ::GetWindowRect(fw->hwnd, &r);
    form.NotifyBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void Win32Backend::DestroyFormWindow(TForm& form) {
    sizedForDisplay_.erase(&form);
    if (!form.NativeHandle) return;
    ::HWND hwnd = reinterpret_cast<::HWND>(form.NativeHandle);
    if (FormWindow* fw = FindForm(hwnd)) fw->ready = false;  // no more messages to a dying form
    ::DestroyWindow(hwnd);
    form.NativeHandle = nullptr;
}

// --- state pushed from the framework --------------------------------------------------------

void Win32Backend::UpdateFormWindow(TForm& form, TControlChange what) {
    FormWindow* fw = FindForm(form);
    if (!fw) return;
    if (what == TControlChange::Caption) {
        const std::wstring caption = qv::win32::Widen(form.Caption.Get());
        ::SetWindowTextW(fw->hwnd, caption.c_str());
    } else if (what == TControlChange::Bounds) {
        // Left and Top move the window at once and keep its size; after
        // creation Width and Height are the real ones.
        fw->placing = true;
        ::SetWindowPos(fw->hwnd, nullptr, form.Left, form.Top, form.Width, form.Height,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        fw->placing = false;
    }
}

void Win32Backend::ShowFormWindow(TForm& form, bool visible) {
    if (FormWindow* fw = FindForm(form)) ::ShowWindow(fw->hwnd, visible ? SW_SHOW : SW_HIDE);
}

void Win32Backend::BringFormToFront(TForm& form) {
    FormWindow* fw = FindForm(form);
    if (!fw) return;
    ::SetWindowPos(fw->hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::SetForegroundWindow(fw->hwnd);
}

void Win32Backend::EnableFormWindow(TForm& form, bool enabled) {
    if (FormWindow* fw = FindForm(form)) ::EnableWindow(fw->hwnd, enabled ? TRUE : FALSE);
}

TWindowState Win32Backend::FormWindowState(const TForm& form) {
    FormWindow* fw = FindForm(form);
    if (!fw) return TWindowState::wsNormal;
    if (::IsIconic(fw->hwnd)) return TWindowState::wsMinimized;
    if (::IsZoomed(fw->hwnd)) return TWindowState::wsMaximized;
    return TWindowState::wsNormal;
}

// A hidden window is left as it is: ShowWindow would show it as well.
void Win32Backend::SetFormWindowState(TForm& form, TWindowState state) {
    FormWindow* fw = FindForm(form);
    if (!fw || !::IsWindowVisible(fw->hwnd)) return;
    const int show = state == TWindowState::wsMinimized   ? SW_MINIMIZE
                     : state == TWindowState::wsMaximized ? SW_MAXIMIZE
                                                          : SW_SHOWNOACTIVATE;
    if (state == TWindowState::wsNormal && !::IsIconic(fw->hwnd) && !::IsZoomed(fw->hwnd)) return;
    ::ShowWindow(fw->hwnd, show);
}

FrameExtent Win32Backend::NonClientExtent(const TForm& form) {
    const FormWindow* fw = std::as_const(*this).FindForm(form);
    const RECT frame = FrameFor(FormStyle(form), FormExStyle(form), fw ? fw->dpi : SystemDpi());
    return FrameExtent{frame.right - frame.left, frame.bottom - frame.top};
}

// --- DPI ---------------------------------------------------------------------------------------

namespace {

template <class F>
void ForEachControlOf(TWinControl& parent, const F& f) {
    for (TControl* c : parent.Controls()) {
        f(*c);
        if (auto* w = dynamic_cast<TWinControl*>(c)) ForEachControlOf(*w, f);
    }
}

}  // namespace

void Win32Backend::RescaleForm(FormWindow& fw, UINT dpi) {
    if (dpi == fw.dpi) return;
    HFONT old = fw.font;
    fw.dpi = dpi;
    fw.font = CreateFormFont(fw.form->Font, dpi);
    ForEachControlOf(*fw.form, [this](TControl& c) {
        if (!c.HandleAllocated()) return;
        ApplyFont(c);
        PlaceControl(c);
    });
    if (old) ::DeleteObject(old);
}

// --- the window procedure ------------------------------------------------------------------------

LRESULT CALLBACK Win32Backend::FormProc(::HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Win32Backend& b = Backend32();
    if (msg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        FormWindow& fw = b.forms_[hwnd];
        fw.form = static_cast<TForm*>(create->lpCreateParams);
        fw.hwnd = hwnd;
        return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    FormWindow* fw = b.FindForm(hwnd);
    if (msg == WM_NCDESTROY) {
        if (fw && fw->font) ::DeleteObject(fw->font);
        b.forms_.erase(hwnd);
        return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    if (!fw || !fw->ready) return ::DefWindowProcW(hwnd, msg, wParam, lParam);

    try {
        LRESULT result = 0;
        if (b.HandleControlMessage(hwnd, msg, wParam, lParam, result)) return result;
        TForm& form = *fw->form;
        if (msg == qv::win32::TaskbarCreatedMessage()) {
            // The shell came back without our icon: put it back.
            qv::win32::RestoreNotifyIcons(hwnd);
        }
        switch (msg) {
            case WM_WINDOWPOSCHANGED:
                // A minimized window's rectangle is its parking place, not its
                // bounds; it reports them again once restored.
                if (!fw->placing && !::IsIconic(hwnd)) {
                    RECT r;
                    ::GetWindowRect(hwnd, &r);
                    form.NotifyBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
                }
                break;
            case WM_DPICHANGED: {
                // Already laid out for this DPI before it was placed there: the
                // system's suggestion would scale it a second time.
                if (HIWORD(wParam) == fw->dpi) return 0;
                // Moved to a display of another DPI: the design again, at the new
                // DPI, placed where the system suggests.
                b.RescaleForm(*fw, HIWORD(wParam));
                const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
                const SIZE size = OuterSize(form, fw->designClientWidth, fw->designClientHeight, fw->dpi);
                ::SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, size.cx, size.cy,
                               SWP_NOZORDER | SWP_NOACTIVATE);
                // Reported here: the change may come in the middle of a move
                // of our own, whose bounds are not reported.
                RECT r;
                ::GetWindowRect(hwnd, &r);
                form.NotifyBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
                return 0;
            }
            default: break;
        }
        TMessage message{msg, wParam, lParam, 0};
        vcl::DeliverMessage(form, message);
        if (msg == WM_SETFOCUS) {
            // An activated dialog hands the focus on to its active control.
            if (TWinControl* active = form.ActiveControl(); active && active->HandleAllocated())
                b.FocusControl(*active);
        }
        return message.Result;
    } catch (...) {
        b.Defer(std::current_exception());
        return 0;
    }
}

void Win32Backend::DefaultHandler(TForm& form, TMessage& message) {
    ::HWND hwnd = reinterpret_cast<::HWND>(form.NativeHandle);
    switch (message.Msg) {
        case WM_ERASEBKGND: {
            RECT r;
            ::GetClientRect(hwnd, &r);
            ::FillRect(reinterpret_cast<HDC>(message.WParam), &r, BrushOf(form.Color));
            message.Result = 1;
            return;
        }
        case WM_CLOSE:
            // The form decides in its Dispatch; the window itself lives on
            // (the system's default would destroy it).
            message.Result = 0;
            return;
        default:
            message.Result = ::DefWindowProcW(hwnd, message.Msg, message.WParam, message.LParam);
            return;
    }
}

}  // namespace vcl::win32
