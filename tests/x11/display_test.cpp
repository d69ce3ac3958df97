// The display check, and the order of the windows a walk sees.
#include <algorithm>

#include "platform/x11/x11_display.h"
#include "x11_fixture.h"

using namespace x11test;
using namespace qv;

TEST(Display, ReadyWithOpenbox) {
    const x11::DisplayStatus s = x11::CheckDisplay();
    // The problem text is streamed so that a failed check prints the reason the display gave.
    EXPECT_EQ(s.state, x11::DisplayState::Ready) << s.problem;
    EXPECT_EQ(s.windowManager, "Openbox");
    EXPECT_TRUE(s.problem.empty());
    EXPECT_FALSE(s.wayland);
}

TEST(Stacking, WalkGoesBottomToTopInMappingOrder) {
    TestWindow a({"--title", "a"});
    TestWindow b({"--title", "b"});
    TestWindow c({"--title", "c"});
    std::vector<HWND> order = Walk();
    std::vector<HWND> ours;
    // Keeps the walk's order and drops windows that are not this test's, so others on the display,
    // even between these three, cannot change the result.
    for (HWND w : order)
        if (w == a.Window() || w == b.Window() || w == c.Window()) ours.push_back(w);
    // The window created first is expected lowest, so it comes first.
    EXPECT_EQ(ours, (std::vector<HWND>{a.Window(), b.Window(), c.Window()}));
}
