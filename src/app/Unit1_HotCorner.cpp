// The hot-corner watcher: each timer tick samples the pointer and minimizes
// the topmost window on the rising edge into a watched corner only, so a
// pointer resting in a corner minimizes one window, not one per tick.
#include "app/HotCorner.h"
#include "app/Unit1.h"
#include "platform/desktop.h"

using namespace qv;

void TForm1::Timer1Timer(TObject* Sender) {
    (void)Sender;
    DesktopServices& desktop = Desktop();
    const int W = desktop.GetSystemMetrics(SM_CXSCREEN);
    const int H = desktop.GetSystemMetrics(SM_CYSCREEN);
    POINT p{0, 0};
    // A pointer that cannot be read (a secure desktop is showing, say) counts
    // as outside every zone rather than as a stale position.
    const bool known = desktop.GetCursorPos(&p) != FALSE;
    InCorner = known && hotcorner::InWatchedZone(
                            p, W, H, {WatchTopLeft, WatchTopRight, WatchBottomLeft, WatchBottomRight});
    if (!WasInCorner && InCorner) MinimizeTopWindow();
    WasInCorner = InCorner;
}
