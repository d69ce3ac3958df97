// What the benchmark driver and the window owner say to each other. The owner
// answers on a message-only window of its own class, so it is never part of
// the desktop walk the commands make.
#pragma once

#include <windows.h>

namespace bench {

inline constexpr wchar_t kOwnerControlClass[] = L"QuorvelBenchOwner";
inline constexpr wchar_t kTargetClass[] = L"QuorvelBenchTarget";

// The states the owner puts its windows back into before every timed run.
enum class StartState : WPARAM {
    Normal = 0,     // shown normally at their first places
    Minimized = 1,  // all minimized (what "restore all" starts from)
};

inline constexpr UINT kMsgReset = WM_APP + 1;  // wParam: StartState; answers the window count
inline constexpr UINT kMsgPing = WM_APP + 2;   // answers the window count
inline constexpr UINT kMsgQuit = WM_APP + 3;   // closes every window and ends the owner

// The first place of window `index`: spread over the screen, sizes varied.
inline RECT FirstPlace(int index) {
    const int x = 20 + (index * 37) % 600;
    const int y = 20 + (index * 23) % 400;
    const int w = 300 + (index % 5) * 20;
    const int h = 200 + (index % 3) * 20;
    return RECT{x, y, x + w, y + h};
}

}  // namespace bench
