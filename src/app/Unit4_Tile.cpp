// Tiling: the layout area cut into equal cells, one window at the top-left
// corner of each, row by row from the top-left.
#include <cassert>

#include "app/Unit4_Placing.h"

using namespace qv;

int TForm1::PlanTile(int& cellWidth, int& cellHeight, int& columns, int& rows) {
    const layout::Area area = ReadLayoutArea(*this);
    const int n = CollectWindows(true);
    if (n == 0) return 0;
    const layout::TilePlan plan =
        layout::PlanTileLayout(TileLayout, n, area.availableWidth, area.availableHeight);
    cellWidth = plan.cellWidth;
    cellHeight = plan.cellHeight;
    columns = plan.columns;
    rows = plan.rows;
    return n;
}

void TForm1::TileWindows(int columns, int rows) {
    // Every caller passes the shape of a PlanTile run that found a window.
    assert(columns >= 1 && rows >= 1);
    // Kept in release builds too: a shape without cells has nowhere to put a
    // window, and dividing by it would bring the whole program down.
    if (columns < 1 || rows < 1) return;
    const layout::Area area = ReadLayoutArea(*this);
    const int cellWidth = area.availableWidth / columns;
    const int cellHeight = area.availableHeight / rows;
    const int n = CollectWindows(true);
    for (int i = 0; i < n; i++) {
        const POINT p = layout::TileCellOrigin(i, columns, rows, area.x0, area.y0, cellWidth, cellHeight);
        PlaceWindow(*this, WindowList[i], p.x, p.y);
    }
}

void TForm1::T1Click(TObject* Sender) {
    (void)Sender;
    int cellWidth = 0, cellHeight = 0, columns = 0, rows = 0;
    if (PlanTile(cellWidth, cellHeight, columns, rows) == 0) return;
    ResizeAllWindows(cellWidth, cellHeight);
    TileWindows(columns, rows);
}
