// The arithmetic of the arrangements: the layout area, the grid table, the
// cascade and stacking steps with their wrap tests, the tile cells. Pure
// functions of numbers; the commands in Unit4 read the desktop and call these.
#pragma once

#include <cassert>
#include <climits>
#include <cstdint>

#include "platform/wintypes.h"

namespace layout {

// Every quantity is a 32-bit pixel value, but offsets come from a settings
// file that anyone can edit, so sums are taken in 64 bits and pinned to the
// 32-bit range instead of wrapping. Realistic desktops never get near it.
constexpr int Clamp32(std::int64_t v) {
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// The extent from `from` to `to` (a width or height of a rectangle).
constexpr int Span(qv::LONG from, qv::LONG to) {
    return Clamp32(static_cast<std::int64_t>(to) - from);
}

// The invisible borders between a window's rectangle and the visible frame
// inside it. A frame that does not lie inside the rectangle (one read while
// the window moved, or a bogus answer) counts as none, so the rectangle is
// placed as it is.
struct Borders {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

constexpr Borders BordersBetween(qv::RECT window, qv::RECT frame) {
    const Borders b{Span(window.left, frame.left), Span(window.top, frame.top), Span(frame.right, window.right),
                    Span(frame.bottom, window.bottom)};
    if (b.left < 0 || b.top < 0 || b.right < 0 || b.bottom < 0) return Borders{};
    if (frame.right <= frame.left || frame.bottom <= frame.top) return Borders{};
    return b;
}

// The size the cascade command gives every window before cascading.
constexpr int kCascadeWidth = 500;
constexpr int kCascadeHeight = 400;

// The region the arrangements fill: from the start point (x0, y0) to the work
// area's right and bottom edges. Nothing is kept free at the right or bottom.
struct Area {
    int x0;
    int y0;
    int availableWidth;
    int availableHeight;
};

// The least length the layout area keeps along each axis of a work area
// longer than this: a window placed at its far edge still shows its caption
// and a corner on screen, and a grid of four columns or rows keeps cells a
// hand can take hold of.
constexpr int kLeastLayoutLength = 100;

// A gap as the work area can hold it: as stored from 0 up to the length of
// the work area less kLeastLayoutLength, and pinned to those bounds beyond
// them. A negative gap would put the start point outside the work area (a
// caption under the panel or above the screen), one as long as the work area
// or longer would put every window past its far edge; either way windows
// would end up where no one can reach them. The settings keep the value as
// typed; only the arrangement holds it in. A work area too short for the
// least length gets no gap at all.
constexpr std::int64_t HeldGap(std::int64_t gap, qv::LONG from, qv::LONG to) {
    const std::int64_t most = static_cast<std::int64_t>(to) - from - kLeastLayoutLength;
    if (gap > most) gap = most;
    return gap < 0 ? 0 : gap;
}

// The region stays inside the work area; see HeldGap for the gaps.
constexpr Area AreaOf(qv::RECT workArea, bool leaveLeft, int offsetX, bool leaveTop, int offsetY) {
    const std::int64_t leftGap = leaveLeft ? HeldGap(offsetX, workArea.left, workArea.right) : 0;
    const std::int64_t topGap = leaveTop ? HeldGap(offsetY, workArea.top, workArea.bottom) : 0;
    return Area{
        Clamp32(workArea.left + leftGap),
        Clamp32(workArea.top + topGap),
        Clamp32(static_cast<std::int64_t>(workArea.right) - workArea.left - leftGap),
        Clamp32(static_cast<std::int64_t>(workArea.bottom) - workArea.top - topGap),
    };
}

// --- cascade -----------------------------------------------------------------

// Each window sits one caption bar plus a margin further right and down, so
// every caption stays visible under the window above it.
constexpr int CascadeStep(int captionHeight) {
    return Clamp32(static_cast<std::int64_t>(captionHeight) + 5);
}

// A coordinate that has travelled 70 % of the available length starts again.
// The screen coordinate (work-area origin and gap included) is compared with
// the bare length; exactly 70 % counts as reached. 10x >= 7a is the same test
// as !(0.7 * a > x) in doubles for every pair of 32-bit values, without the
// rounding questions.
constexpr bool CascadeWraps(std::int64_t coord, int available) {
    return 10 * coord >= 7 * static_cast<std::int64_t>(available);
}

// The next cascade coordinate after `coord`, back at `start` once it wraps.
constexpr int CascadeNext(int coord, int step, int start, int available) {
    const std::int64_t next = static_cast<std::int64_t>(coord) + step;
    return CascadeWraps(next, available) ? start : Clamp32(next);
}

// --- tile grid -----------------------------------------------------------------

struct GridShape {
    int upToCount;  // the row serves window counts up to this one
    int columns;
    int rows;
};

// The grid never grows past 4 x 4; from the 17th window on, windows share
// cells (the last row serves every larger count).
constexpr GridShape kGridTable[] = {
    {1, 1, 1}, {2, 2, 1}, {4, 2, 2}, {6, 3, 2}, {9, 3, 3}, {12, 4, 3}, {16, 4, 4},
};

constexpr GridShape GridFor(int count) {
    for (const GridShape& shape : kGridTable)
        if (count <= shape.upToCount) return shape;
    return kGridTable[sizeof kGridTable / sizeof kGridTable[0] - 1];
}

// The values of TileLayout.
constexpr int kTileGrid = 0;
constexpr int kTileVertical = 1;
constexpr int kTileHorizontal = 2;

struct TilePlan {
    int cellWidth;
    int cellHeight;
    int columns;
    int rows;
};

// The grid for `count` (>= 1) windows in the given layout. A layout code that
// no dialog can produce (only a hand-edited settings file) is planned as the
// grid, so no caller ever goes on with a shape that nothing decided. The
// leftover pixels of each division stay free at the right and bottom.
constexpr TilePlan PlanTileLayout(int tileLayout, int count, int availableWidth, int availableHeight) {
    assert(count >= 1);
    switch (tileLayout) {
        case kTileVertical: return TilePlan{availableWidth, availableHeight / count, 1, count};
        case kTileHorizontal: return TilePlan{availableWidth / count, availableHeight, count, 1};
        default: {
            const GridShape shape = GridFor(count);
            return TilePlan{availableWidth / shape.columns, availableHeight / shape.rows, shape.columns,
                            shape.rows};
        }
    }
}

// The top-left corner of the cell that window `index` (0 = bottom of the
// Z-order) takes: the grid is filled row by row, and windows beyond the last
// cell start again at the top-left one, each over the window that had it.
constexpr qv::POINT TileCellOrigin(int index, int columns, int rows, int x0, int y0, int cellWidth,
                                   int cellHeight) {
    assert(index >= 0 && columns >= 1 && rows >= 1);
    const std::int64_t cell = index % (static_cast<std::int64_t>(columns) * rows);
    const std::int64_t column = cell % columns;
    const std::int64_t row = cell / columns;
    return qv::POINT{Clamp32(x0 + column * cellWidth), Clamp32(y0 + row * cellHeight)};
}

// --- column and row stacking -------------------------------------------------

// Equal distances along the axis for `count` (>= 1) windows.
constexpr int StackStep(int available, int count) {
    assert(count >= 1);
    return available / count;
}

// The next stacking coordinate after `coord`, back at `start` once it reaches
// the available length. The screen coordinate is compared with the length
// itself, not with the far edge of the area, so with a gap or a work area that
// starts further in the last windows of a run can go back over the first.
constexpr int StackNext(int coord, int step, int start, int available) {
    const std::int64_t next = static_cast<std::int64_t>(coord) + step;
    return next >= available ? start : Clamp32(next);
}

}  // namespace layout
