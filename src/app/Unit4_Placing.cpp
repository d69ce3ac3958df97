// The layout area and the placing step shared by the arrangements.
#include "app/Unit4_Placing.h"

#include "platform/desktop.h"

using namespace qv;

layout::Area ReadLayoutArea(const TForm1& form) {
    RECT workArea{0, 0, 0, 0};
    Desktop().SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0);
    return layout::AreaOf(workArea, form.LeaveLeft, form.OffsetX, form.LeaveTop, form.OffsetY);
}

void PlaceWindow(TForm1& form, HWND hWnd, int x, int y) {
    DesktopServices& desktop = Desktop();
    if (form.IsMaximizedWindow(hWnd)) desktop.SendMessageA(hWnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    // A window that has gone away since the collection fails these calls and
    // simply stays unmoved.
    RECT r{0, 0, 0, 0};
    desktop.GetWindowRect(hWnd, &r);
    const layout::Borders b = InvisibleBorders(hWnd, r);
    desktop.MoveWindow(hWnd, layout::Clamp32(static_cast<long long>(x) - b.left),
                       layout::Clamp32(static_cast<long long>(y) - b.top), layout::Span(r.left, r.right),
                       layout::Span(r.top, r.bottom), TRUE);
}

layout::Borders InvisibleBorders(HWND hWnd, const RECT& window) {
    RECT frame{0, 0, 0, 0};
    if (!SUCCEEDED(Desktop().DwmGetWindowAttribute(hWnd, DWMWA_EXTENDED_FRAME_BOUNDS, &frame, sizeof frame)))
        return layout::Borders{};
    return layout::BordersBetween(window, frame);
}
