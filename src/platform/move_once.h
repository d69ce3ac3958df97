// Desktop services that move each window once per command. An arrangement
// that resizes first sets every window's size in one pass and its place in
// the next, which moves each window twice: the window repaints twice, and
// each move costs a round trip to the window's owner or the window manager.
// Here a move is held back until the command ends; a later move of the same
// window replaces it, and a read of the window's rectangle answers from it.
// Anything else that acts on a window carries out every held move first, in
// the order they were made, so what the window sees in between is unchanged.
#pragma once

#include <functional>
#include <vector>

#include "platform/desktop.h"

namespace qv {

class MoveOnceDesktop final : public DesktopServices {
public:
    // remind: called when the first move of a command is held, or a window
    // first refuses us, for services whose message loop may not end the
    // command by itself (a system modal loop that dispatches our messages):
    // it should see that EndCommand comes soon, and the refusals are told.
    explicit MoveOnceDesktop(DesktopServices& inner, std::function<void()> remind = {});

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
    void EndCommand() override;
    Outcome LastOutcome() const override { return inner_.LastOutcome(); }

    DesktopServices& Inner() { return inner_; }

private:
    // Carries out the held moves now.
    void Flush();
    // Gathers what the inner services refused in the call just made.
    void Gather();

    struct Held {
        HWND window;
        int x, y, width, height;
        BOOL repaint;
    };
    Held* Find(HWND hWnd);

    DesktopServices& inner_;
    std::function<void()> remind_;
    std::vector<Held> held_;  // in the order of each window's first move
    std::vector<Refusal> refused_;  // gathered, not yet taken
};

}  // namespace qv
