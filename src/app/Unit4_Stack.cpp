// Stacking: the targets in one column at the left edge of the layout area, or
// in one row along its top, at equal distances.
#include "app/Unit4_Placing.h"

using namespace qv;

void TForm1::StackVertically() {
    const layout::Area area = ReadLayoutArea(*this);
    const int n = CollectWindows(true);
    if (n == 0) return;
    const int step = layout::StackStep(area.availableHeight, n);
    int y = area.y0;
    for (int i = 0; i < n; i++) {
        PlaceWindow(*this, WindowList[i], area.x0, y);
        y = layout::StackNext(y, step, area.y0, area.availableHeight);
    }
}

void TForm1::StackHorizontally() {
    const layout::Area area = ReadLayoutArea(*this);
    const int n = CollectWindows(true);
    if (n == 0) return;
    const int step = layout::StackStep(area.availableWidth, n);
    int x = area.x0;
    for (int i = 0; i < n; i++) {
        PlaceWindow(*this, WindowList[i], x, area.y0);
        x = layout::StackNext(x, step, area.x0, area.availableWidth);
    }
}
