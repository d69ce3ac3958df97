// A stand-in dwmapi.dll for the tests under Wine, whose own dwmapi has no
// desktop window manager behind it (DwmGetWindowAttribute answers E_NOTIMPL).
// It answers the two attributes the way Windows 11 does for the windows the
// test window owner has marked, and as an uncloaked window without borders
// for every other one. The other exports answer as Wine's do without a DWM.
#include <windows.h>

#include "marks.h"

namespace {

constexpr DWORD kExtendedFrameBounds = 9;  // DWMWA_EXTENDED_FRAME_BOUNDS
constexpr DWORD kCloaked = 14;             // DWMWA_CLOAKED
constexpr DWORD kCloakedShell = 2;         // DWM_CLOAKED_SHELL

}  // namespace

extern "C" {

__declspec(dllexport) HRESULT WINAPI DwmGetWindowAttribute(HWND hwnd, DWORD attribute, void* value, DWORD size) {
    if (!IsWindow(hwnd) || !value) return E_INVALIDARG;
    if (attribute == kCloaked) {
        if (size != sizeof(DWORD)) return E_INVALIDARG;
        *static_cast<DWORD*>(value) = GetPropW(hwnd, QUORVEL_MARK_CLOAKED) ? kCloakedShell : 0;
        return S_OK;
    }
    if (attribute == kExtendedFrameBounds) {
        if (size != sizeof(RECT)) return E_INVALIDARG;
        RECT r;
        if (!GetWindowRect(hwnd, &r)) return E_INVALIDARG;
        // A minimized or maximized window shows no resize borders.
        if (GetPropW(hwnd, QUORVEL_MARK_BORDERED) && !IsIconic(hwnd) && !IsZoomed(hwnd)) {
            r.left += QUORVEL_INVISIBLE_BORDER;
            r.right -= QUORVEL_INVISIBLE_BORDER;
            r.bottom -= QUORVEL_INVISIBLE_BORDER;
        }
        *static_cast<RECT*>(value) = r;
        return S_OK;
    }
    return E_INVALIDARG;
}

__declspec(dllexport) HRESULT WINAPI DwmIsCompositionEnabled(BOOL* enabled) {
    if (!enabled) return E_INVALIDARG;
    *enabled = FALSE;
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI DwmSetWindowAttribute(HWND, DWORD, const void*, DWORD) { return E_NOTIMPL; }
__declspec(dllexport) HRESULT WINAPI DwmFlush() { return E_NOTIMPL; }
__declspec(dllexport) HRESULT WINAPI DwmExtendFrameIntoClientArea(HWND, const void*) { return E_NOTIMPL; }
__declspec(dllexport) BOOL WINAPI DwmDefWindowProc(HWND, UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }
__declspec(dllexport) HRESULT WINAPI DwmGetColorizationColor(DWORD*, BOOL*) { return E_NOTIMPL; }
__declspec(dllexport) HRESULT WINAPI DwmEnableBlurBehindWindow(HWND, const void*) { return E_NOTIMPL; }

}  // extern "C"
