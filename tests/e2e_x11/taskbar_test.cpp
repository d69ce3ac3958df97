// The dialogs kept out of taskbars on X11. Under Windows a window owned by
// the hidden application window is never a taskbar's program of its own;
// under X11 a dialog keeps out only by what it says of itself to the
// window manager, so this is the native edition's own case.
#include <algorithm>

#include "e2e_x11/x11_fixture.h"

namespace x11e2e {
namespace {

const char kEnvironment[] = "動作環境設定";
const char kAbout[] = "Quorvel ver.1.7について";

using TaskbarHintsTest = QuorvelTest;

// The dialogs are no programs of their own in a taskbar: as Windows keeps a
// window owned by the hidden application window off the taskbar, each is
// transient for quorvel's application window (never shown) and asks
// taskbars to leave it out. The window commands still act on it as on
// Windows: minimize all minimizes the open dialogs too.
TEST_F(TaskbarHintsTest, DialogsStayOutOfTaskbarsAndTheCommandsStillActOnThem) {
    const struct {
        Button button;
        const char* key;
        const char* title;
    } dialogs[] = {{Button::Right, "k", kEnvironment}, {Button::Right, "a", kAbout}};
    std::vector<Window> opened;
    for (const auto& dialog : dialogs) {
        SCOPED_TRACE(dialog.title);
        ASSERT_TRUE(Q().Choose(dialog.button, dialog.key));
        const Window w = Q().WaitForWindow(dialog.title);
        ASSERT_TRUE(w) << "no dialog";
        opened.push_back(w);
        EXPECT_FALSE(ListedInTaskbars(w)) << "a taskbar lists the dialog as a program";
        const Window owner = OwnerOf(w);
        EXPECT_TRUE(owner && PidOf(owner) == Q().Pid() && !Mapped(owner))
            << "not transient for quorvel's hidden application window";
        const std::vector<Window> targets = TargetWindows(true);
        EXPECT_NE(std::find(targets.begin(), targets.end(), w), targets.end()) << "no longer a target";
    }
    ASSERT_TRUE(Q().Choose(Button::Right, "m"));
    for (Window w : opened) EXPECT_TRUE(WaitUntil([&] { return Iconic(w); })) << "minimize all left it shown";
}

}  // namespace
}  // namespace x11e2e
