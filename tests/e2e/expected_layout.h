// Where Quorvel's arrangements must put windows, worked out here on the
// driver's side from the rules alone (work area, gaps, caption height), so the
// end-to-end checks do not borrow the program's own arithmetic. Shared by the
// Windows suite and the X11 one.
#pragma once

#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace e2e {

#ifndef _WIN32
struct POINT {
    int x, y;
};
struct RECT {
    int left, top, right, bottom;
};
#endif

// Where a case's window number `index` starts: staggered and of different
// sizes, so every arrangement has to move and (where it resizes) resize each
// of them.
inline RECT InitialPlace(int index) {
    const int x = 140 + 37 * index, y = 90 + 29 * index;
    return {x, y, x + 300 + 11 * index, y + 200 + 7 * index};
}

// The free strips at the left and top of the work area.
struct Gaps {
    int left = 70;  // first run: LEFT=1 with OFFSET_X=70
    int top = 0;    // first run: TOP=0
};

struct Area {
    int x0, y0, width, height;
};

inline Area LayoutArea(const RECT& work, const Gaps& gaps) {
    return {work.left + gaps.left, work.top + gaps.top, (work.right - work.left) - gaps.left,
            (work.bottom - work.top) - gaps.top};
}

// Cascade: top-left corners, bottom of the Z-order first; the step is the
// caption height plus 5 and a coordinate starts over once it reaches 70 % of
// the available length.
inline std::vector<POINT> CascadeCorners(int n, const RECT& work, const Gaps& gaps, int captionHeight) {
    const Area a = LayoutArea(work, gaps);
    const int step = captionHeight + 5;
    std::vector<POINT> out;
    int x = a.x0, y = a.y0;
    for (int i = 0; i < n; i++) {
        out.push_back({x, y});
        x += step;
        y += step;
        if (10LL * x >= 7LL * a.width) x = a.x0;
        if (10LL * y >= 7LL * a.height) y = a.y0;
    }
    return out;
}

// The tile grid for n windows: columns and rows.
struct Grid {
    int columns, rows;
};

inline Grid GridFor(int n) {
    static const Grid shapes[] = {{1, 1}, {2, 1}, {2, 2}, {2, 2}, {3, 2}, {3, 2}, {3, 3}, {3, 3},
                                  {3, 3}, {4, 3}, {4, 3}, {4, 3}, {4, 4}};
    return n <= 13 ? shapes[n - 1] : Grid{4, 4};
}

// Tile: the cell of each window (its rectangle after the menu command).
inline std::vector<RECT> TileCells(int n, const RECT& work, const Gaps& gaps) {
    const Area a = LayoutArea(work, gaps);
    const Grid g = GridFor(n);
    const int w = a.width / g.columns, h = a.height / g.rows;
    std::vector<RECT> out;
    for (int i = 0; i < n; i++) {
        const int k = i % (g.columns * g.rows);
        const int x = a.x0 + (k % g.columns) * w, y = a.y0 + (k / g.columns) * h;
        out.push_back({x, y, x + w, y + h});
    }
    return out;
}

// One column through the arrange dialog ("縦に並べる" with "変える"): every
// window as wide as the layout area and 1/n of its height, one under another.
inline std::vector<RECT> ColumnCells(int n, const RECT& work, const Gaps& gaps) {
    const Area a = LayoutArea(work, gaps);
    const int h = a.height / n;
    std::vector<RECT> out;
    int y = a.y0;
    for (int i = 0; i < n; i++) {
        out.push_back({a.x0, y, a.x0 + a.width, y + h});
        y += h;
        if (y >= a.height) y = a.y0;
    }
    return out;
}

}  // namespace e2e
