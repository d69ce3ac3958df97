// The size a move asks for, kept on a monitor of another scale. A window of a
// program aware of each monitor's scale takes, when a move brings it onto a
// monitor of another scale, the size the system suggests for the new scale
// (WM_DPICHANGED) in place of the one asked for. The move is made once more:
// the window is on that monitor now, so the second keeps the size.
#pragma once

#include "platform/wintypes.h"

namespace qv {

// move(rect): moves the window to `rect`, TRUE on success. read(&rect): the
// window's rectangle now, false where it does not tell what a move set (a
// minimized or maximized window, one gone).
template <class Move, class Read>
BOOL MoveSizedAgain(Move move, Read read, const RECT& asked) {
    if (!move(asked)) return FALSE;
    RECT now{0, 0, 0, 0};
    if (!read(&now)) return TRUE;
    if (now.right - now.left == asked.right - asked.left && now.bottom - now.top == asked.bottom - asked.top)
        return TRUE;
    return move(asked);
}

}  // namespace qv
