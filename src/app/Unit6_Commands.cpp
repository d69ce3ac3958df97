// The bulk window commands: one system command to many target windows, bottom
// of the Z-order first, so the topmost target is always handled last.
#include "app/Unit1.h"
#include "platform/desktop.h"

using namespace qv;

namespace {

// Each command refills the shared WindowList through CollectWindows, then sends one system command
// to the entries it picks. The argument to CollectWindows decides whether minimized windows are
// left out.
void SendSysCommand(HWND hWnd, WPARAM command) {
    Desktop().SendMessageA(hWnd, WM_SYSCOMMAND, command, 0);
}

}  // namespace

void TForm1::CloseAllWindows() {
    const int n = CollectWindows(false);
    for (int i = 0; i < n; i++) SendSysCommand(WindowList[i], SC_CLOSE);
}

void TForm1::CloseAllButTopWindow() {
    const int n = CollectWindows(false);
    // The last entry is the topmost window, so the loop stops short of it: of four windows,
    // entries 0 to 2 are closed. With one window or none, nothing is sent.
    for (int i = 0; i < n - 1; i++) SendSysCommand(WindowList[i], SC_CLOSE);
}

void TForm1::CloseVisibleWindows() {
    const int n = CollectWindows(true);
    for (int i = 0; i < n; i++) SendSysCommand(WindowList[i], SC_CLOSE);
}

void TForm1::CloseMinimizedWindows() {
    const int n = CollectWindows(false);
    for (int i = 0; i < n; i++)
        if (IsMinimizedWindow(WindowList[i])) SendSysCommand(WindowList[i], SC_CLOSE);
}

void TForm1::RestoreAllWindows() {
    const int n = CollectWindows(false);
    for (int i = 0; i < n; i++) SendSysCommand(WindowList[i], SC_RESTORE);
}

void TForm1::MinimizeAllWindows() {
    const int n = CollectWindows(false);
    for (int i = 0; i < n; i++) SendSysCommand(WindowList[i], SC_MINIMIZE);
}

void TForm1::MinimizeTopWindow() {
    const int n = CollectWindows(true);
    // An empty list has no last entry, and n - 1 would index before the array.
    if (n != 0) SendSysCommand(WindowList[n - 1], SC_MINIMIZE);
}
