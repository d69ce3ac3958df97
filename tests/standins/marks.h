// The marks the test window owner (tests/e2e/window_owner.cpp) puts on its
// windows for the stand-ins to read: window properties, which any process
// on the desktop can read with GetPropW.
#pragma once

// Kept from view though shown, as Windows 10 and 11 keep a suspended store
// app's frame: DWMWA_CLOAKED answers DWM_CLOAKED_SHELL.
#define QUORVEL_MARK_CLOAKED L"QuorvelTest.Cloaked"
// On another virtual desktop than the one shown.
#define QUORVEL_MARK_OTHER_DESKTOP L"QuorvelTest.OtherDesktop"
// Windows 11's invisible resize borders: the visible frame lies this far
// inside the window rectangle at the left, right and bottom.
#define QUORVEL_MARK_BORDERED L"QuorvelTest.Bordered"
#define QUORVEL_INVISIBLE_BORDER 7
