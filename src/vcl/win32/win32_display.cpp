// Display facts the win32 backend lays windows out by: the DPI, frame sizes,
// the dialogs' font and the window styles of a border style.
#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include "platform/win32/win32_text.h"
#include "vcl/win32/win32_backend.h"

namespace vcl::win32 {

namespace {

UINT dpiOverride = 0;
UINT monitorDpiOverride = 0;

// Functions newer than the oldest Windows we run on, looked up once.
template <typename Fn>
Fn User32Function(const char* name) {
    HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    if (!user32) return nullptr;
    // Through void*: FARPROC does not convert to a typed pointer directly.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(user32, name)));
}

using GetDpiForWindowFn = UINT(WINAPI*)(::HWND);
using GetDpiForSystemFn = UINT(WINAPI*)();
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI

}  // namespace

void OverrideDpiForTests(UINT dpi, UINT monitorDpi) {
    dpiOverride = dpi;
    monitorDpiOverride = monitorDpi ? monitorDpi : dpi;
}

UINT SystemDpi() {
    if (dpiOverride) return dpiOverride;
    static const auto getForSystem = User32Function<GetDpiForSystemFn>("GetDpiForSystem");
    if (getForSystem) return getForSystem();
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

UINT DpiOfWindow(::HWND hwnd) {
    if (monitorDpiOverride) return monitorDpiOverride;
    static const auto getForWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
    if (getForWindow && hwnd) {
        const UINT dpi = getForWindow(hwnd);
        if (dpi) return dpi;
    }
    return SystemDpi();
}

UINT DpiAtPoint(int x, int y) {
    if (monitorDpiOverride) return monitorDpiOverride;
    // shcore.dll and its GetDpiForMonitor come with Windows 8.1; before that
    // every monitor has the system DPI.
    static const auto getForMonitor = [] {
        HMODULE shcore = ::LoadLibraryW(L"shcore.dll");
        return shcore ? reinterpret_cast<GetDpiForMonitorFn>(
                            reinterpret_cast<void*>(::GetProcAddress(shcore, "GetDpiForMonitor")))
                      : nullptr;
    }();
    if (getForMonitor) {
        HMONITOR monitor = ::MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST);
        UINT dpiX = 0, dpiY = 0;
        if (monitor && SUCCEEDED(getForMonitor(monitor, kEffectiveDpi, &dpiX, &dpiY)) && dpiX) return dpiX;
    }
    return SystemDpi();
}

int Scale(int designPixels, UINT dpi) { return ::MulDiv(designPixels, static_cast<int>(dpi), 96); }

RECT FrameFor(DWORD style, DWORD exStyle, UINT dpi) {
    RECT r{0, 0, 0, 0};
    static const auto adjustForDpi = User32Function<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");
    if (adjustForDpi && !dpiOverride && !monitorDpiOverride) adjustForDpi(&r, style, FALSE, exStyle, dpi);
    else ::AdjustWindowRectEx(&r, style, FALSE, exStyle);
    return r;
}

// --- the dialogs' font ---------------------------------------------------------

namespace {

int CALLBACK CountFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;  // one is enough
}

bool HasFace(const std::wstring& face, BYTE charset) {
    if (face.empty() || face.size() >= LF_FACESIZE) return false;
    LOGFONTW query{};
    query.lfCharSet = charset;
    face.copy(query.lfFaceName, face.size());
    bool found = false;
    HDC screen = ::GetDC(nullptr);
    ::EnumFontFamiliesExW(screen, &query, CountFace, reinterpret_cast<LPARAM>(&found), 0);
    ::ReleaseDC(nullptr, screen);
    return found;
}

std::wstring MessageFontFace() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return metrics.lfMessageFont.lfFaceName;
    return L"";
}

}  // namespace

std::wstring ResolveFontFace(const std::wstring& wanted, BYTE charset) {
    static std::map<std::pair<std::wstring, BYTE>, std::wstring> cache;
    const auto key = std::make_pair(wanted, charset);
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    // Nearest first: MS PGothic under its English name (Windows in another
    // language lists it so), its UI sibling, the later Japanese UI faces, and
    // the IPA gothics that Linux systems (and so Wine) carry.
    static const std::array<const wchar_t*, 8> fallbacks = {
        L"MS PGothic", L"MS UI Gothic", L"Meiryo UI", L"Yu Gothic UI",
        L"IPAPGothic", L"IPAGothic",    L"VL PGothic", L"Noto Sans CJK JP",
    };
    std::wstring face;
    if (HasFace(wanted, charset)) face = wanted;
    for (const wchar_t* candidate : fallbacks) {
        if (!face.empty()) break;
        if (HasFace(candidate, charset)) face = candidate;
    }
    // Nothing Japanese by name: the system's own message font, which on a
    // system with Japanese support can show it.
    if (face.empty()) face = MessageFontFace();
    cache[key] = face;
    return face;
}

HFONT CreateFormFont(const TFont& font, UINT dpi) {
    const BYTE charset = static_cast<BYTE>(font.Charset);
    const std::wstring face = ResolveFontFace(qv::win32::Widen(font.Name), charset);
    LOGFONTW lf{};
    lf.lfHeight = font.Height < 0 ? -Scale(-font.Height, dpi) : Scale(font.Height, dpi);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = charset;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    face.copy(lf.lfFaceName, std::min<size_t>(face.size(), LF_FACESIZE - 1));
    return ::CreateFontIndirectW(&lf);
}

// --- border styles -----------------------------------------------------------------

DWORD FormStyle(const TForm& form) {
    DWORD style = WS_CLIPSIBLINGS;
    const bool sysMenu = (form.BorderIcons & biSystemMenu) != 0;
    switch (form.BorderStyle) {
        case TFormBorderStyle::bsNone: return style | WS_POPUP;
        case TFormBorderStyle::bsSingle:
        case TFormBorderStyle::bsToolWindow: style |= WS_CAPTION; break;
        case TFormBorderStyle::bsDialog: style |= WS_CAPTION | DS_MODALFRAME; break;
        case TFormBorderStyle::bsSizeable:
        case TFormBorderStyle::bsSizeToolWin: style |= WS_CAPTION | WS_THICKFRAME; break;
    }
    // Without a system menu there are no caption buttons at all.
    if (sysMenu) {
        style |= WS_SYSMENU;
        const bool dialogLike = form.BorderStyle == TFormBorderStyle::bsDialog ||
                                form.BorderStyle == TFormBorderStyle::bsToolWindow ||
                                form.BorderStyle == TFormBorderStyle::bsSizeToolWin;
        if (!dialogLike && (form.BorderIcons & biMinimize)) style |= WS_MINIMIZEBOX;
        if (!dialogLike && (form.BorderIcons & biMaximize)) style |= WS_MAXIMIZEBOX;
    }
    return style;
}

DWORD FormExStyle(const TForm& form) {
    switch (form.BorderStyle) {
        case TFormBorderStyle::bsDialog: return WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
        case TFormBorderStyle::bsToolWindow:
        case TFormBorderStyle::bsSizeToolWin: return WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE;
        default: return WS_EX_WINDOWEDGE;
    }
}

}  // namespace vcl::win32
