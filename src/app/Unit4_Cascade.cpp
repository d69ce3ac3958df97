// Cascade: the targets as a diagonal stack from the start point, the topmost
// last, so every caption stays visible under the window above it.
#include "app/Unit4_Placing.h"
#include "platform/desktop.h"

using namespace qv;

void TForm1::CascadeWindows() {
    const layout::Area area = ReadLayoutArea(*this);
    const int step = layout::CascadeStep(Desktop().GetSystemMetrics(SM_CYCAPTION));
    int x = area.x0;
    int y = area.y0;
    const int n = CollectWindows(true);
    for (int i = 0; i < n; i++) {
        PlaceWindow(*this, WindowList[i], x, y);
        // The two axes start again independently of each other.
        x = layout::CascadeNext(x, step, area.x0, area.availableWidth);
        y = layout::CascadeNext(y, step, area.y0, area.availableHeight);
    }
}

void TForm1::C2Click(TObject* Sender) {
    (void)Sender;
    ResizeAllWindows(layout::kCascadeWidth, layout::kCascadeHeight);
    CascadeWindows();
}
