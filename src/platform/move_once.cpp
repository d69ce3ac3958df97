#include "platform/move_once.h"

#include <utility>

namespace qv {

MoveOnceDesktop::MoveOnceDesktop(DesktopServices& inner, std::function<void()> remind)
    : inner_(inner), remind_(std::move(remind)) {}

MoveOnceDesktop::Held* MoveOnceDesktop::Find(HWND hWnd) {
    for (Held& h : held_)
        if (h.window == hWnd) return &h;
    return nullptr;
}

void MoveOnceDesktop::Flush() {
    // Taken out first: the inner services may call back into the program,
    // which may move windows again.
    std::vector<Held> moves;
    moves.swap(held_);
    for (const Held& h : moves) inner_.MoveWindow(h.window, h.x, h.y, h.width, h.height, h.repaint);
    Gather();
}

void MoveOnceDesktop::Gather() {
    std::vector<Refusal> now = inner_.TakeRefused();
    if (now.empty()) return;
    const bool first = refused_.empty();
    for (Refusal& r : now) refused_.push_back(std::move(r));
    if (first && remind_) remind_();
}

// A pending move changes neither the stack, nor whether a window is shown,
// nor its styles (a maximized window is restored before it is moved, and the
// restore carries out what is held): these reads need not wait for it.
HWND MoveOnceDesktop::GetWindow(HWND hWnd, UINT uCmd) { return inner_.GetWindow(hWnd, uCmd); }
BOOL MoveOnceDesktop::IsWindowVisible(HWND hWnd) { return inner_.IsWindowVisible(hWnd); }
LONG MoveOnceDesktop::GetWindowLongA(HWND hWnd, int nIndex) { return inner_.GetWindowLongA(hWnd, nIndex); }

BOOL MoveOnceDesktop::GetWindowRect(HWND hWnd, RECT* lpRect) {
    const Held* h = Find(hWnd);
    if (!h || !lpRect) return inner_.GetWindowRect(hWnd, lpRect);
    // What the move asked for. Where the window bends the size (size steps,
    // a least size), the next move asks for this size at another place and
    // the window bends it the same way: the end is what two moves give.
    *lpRect = RECT{h->x, h->y, h->x + h->width, h->y + h->height};
    return TRUE;
}

BOOL MoveOnceDesktop::MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
    if (Held* h = Find(hWnd)) {
        *h = Held{hWnd, X, Y, nWidth, nHeight, bRepaint};
        return TRUE;
    }
    held_.push_back(Held{hWnd, X, Y, nWidth, nHeight, bRepaint});
    if (held_.size() == 1 && remind_) remind_();
    return TRUE;
}

LRESULT MoveOnceDesktop::SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    Flush();
    const LRESULT result = inner_.SendMessageA(hWnd, Msg, wParam, lParam);
    Gather();
    return result;
}

// The visible frame of a window with a held move: where the move puts the
// window rectangle, less the invisible borders the window has now.
HRESULT MoveOnceDesktop::DwmGetWindowAttribute(HWND hwnd, DWORD dwAttribute, void* pvAttribute, DWORD cbAttribute) {
    const Held* h = Find(hwnd);
    const HRESULT hr = inner_.DwmGetWindowAttribute(hwnd, dwAttribute, pvAttribute, cbAttribute);
    if (!h || !SUCCEEDED(hr) || dwAttribute != DWMWA_EXTENDED_FRAME_BOUNDS || cbAttribute != sizeof(RECT)) return hr;
    RECT now{0, 0, 0, 0};
    if (!inner_.GetWindowRect(hwnd, &now)) return hr;
    RECT* frame = static_cast<RECT*>(pvAttribute);
    *frame = RECT{h->x + (frame->left - now.left), h->y + (frame->top - now.top),
                  h->x + h->width - (now.right - frame->right), h->y + h->height - (now.bottom - frame->bottom)};
    return hr;
}

HRESULT MoveOnceDesktop::IsWindowOnCurrentVirtualDesktop(HWND topLevelWindow, BOOL* onCurrentDesktop) {
    return inner_.IsWindowOnCurrentVirtualDesktop(topLevelWindow, onCurrentDesktop);
}

std::vector<DesktopServices::Refusal> MoveOnceDesktop::TakeRefused() {
    Gather();
    std::vector<Refusal> taken;
    taken.swap(refused_);
    return taken;
}

BOOL MoveOnceDesktop::SystemParametersInfoA(UINT uiAction, UINT uiParam, void* pvParam, UINT fWinIni) {
    return inner_.SystemParametersInfoA(uiAction, uiParam, pvParam, fWinIni);
}

int MoveOnceDesktop::GetSystemMetrics(int nIndex) { return inner_.GetSystemMetrics(nIndex); }
BOOL MoveOnceDesktop::GetCursorPos(POINT* lpPoint) { return inner_.GetCursorPos(lpPoint); }

BOOL MoveOnceDesktop::SetForegroundWindow(HWND hWnd) {
    Flush();
    return inner_.SetForegroundWindow(hWnd);
}

BOOL MoveOnceDesktop::ShowWindow(HWND hWnd, int nCmdShow) {
    Flush();
    return inner_.ShowWindow(hWnd, nCmdShow);
}

void MoveOnceDesktop::EndCommand() {
    Flush();
    inner_.EndCommand();
}

}  // namespace qv
