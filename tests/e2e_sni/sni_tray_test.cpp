// The native quorvel on a status notifier tray: xfce4-panel's status tray
// (scripts/with-xfce.sh), which shows the icon of a StatusNotifierItem, draws
// it inside the panel's own window and, on a right click, opens a menu the
// item exports where it would otherwise open its own plugin menu. A person
// clicks the icon there: the left button opens the short menu, the right one
// the full menu, both at the pointer, both the program's own.
//   e2e_sni_tests --quorvel=PATH [gtest flags]
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_x11/sni_tray.h"
#include "e2e_x11/x11_driver.h"

namespace x11e2e {
namespace {

namespace fs = std::filesystem;

std::string quorvelPath;

enum class Button { Left = 1, Right = 3 };

class SniTrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quorvel-sni-e2e-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        folder_ = pattern;
        ASSERT_TRUE(icon_.Watch(folder_ + "/dbusmenu.log")) << icon_.Failure();
        fs::copy_file(quorvelPath, folder_ + "/quorvel");
        pid_ = Spawn({folder_ + "/quorvel"}, "/");
        ASSERT_GT(pid_, 0);
        ASSERT_TRUE(icon_.Find(pid_)) << "quorvel: " << icon_.Failure();
        service_ = icon_.Service();
        panel_ = icon_.Panel();
    }

    void TearDown() override {
        if (pid_ > 0 && ProcessAlive(pid_)) {
            kill(pid_, SIGKILL);
            WaitForExit(pid_);
        }
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // One click on the icon; the menu of quorvel's that it opened, or 0. No
    // second click: a press the program lost is a failure.
    Window Click(Button button) {
        popupsBefore_ = OtherPopups(pid_);
        bool held = true;
        // Clicked all the same when the panel holds no menu: what the panel
        // then does is the fault seen.
        const bool clicked = icon_.Click(static_cast<int>(button), &clicked_, &held);
        if (!held)
            ADD_FAILURE() << "the panel holds no menu of the item's (" << service_ << " offers "
                          << MenuPathOf(service_) << ")";
        if (!clicked) return 0;
        Window menu = 0;
        WaitUntil([&] {
            const std::vector<Window> menus = PopupMenus(pid_);
            for (Window w : menus)
                if (!menu || AbsoluteRect(w).Height() > AbsoluteRect(menu).Height()) menu = w;
            return menu != 0;
        });
        return menu;
    }

    std::string folder_;
    pid_t pid_ = -1;
    StatusNotifierIcon icon_;
    std::string service_;
    Rect panel_;
    Point clicked_;
    std::vector<Window> popupsBefore_;
};

// Each click opens its menu again, the right one as often as the left one,
// and a click outside a menu closes it, as the menu holds the pointer.
TEST_F(SniTrayTest, LeftAndRightClicksOpenTheShortAndTheFullMenuAtThePointer) {
    struct Step {
        Button button;
        bool closeByClickOutside;
    };
    const Step steps[] = {
        {Button::Left, false}, {Button::Right, true}, {Button::Right, false}, {Button::Left, true}};
    int shortHeight = 0, fullHeight = 0;
    for (const Step& step : steps) {
        const char* which = step.button == Button::Left ? "left" : "right";
        SCOPED_TRACE(std::string(which) + " click");
        const Window menu = Click(step.button);
        EXPECT_EQ(OtherPopups(pid_), popupsBefore_) << "the panel opened a menu of its own";
        ASSERT_NE(menu, 0u) << "no menu after a " << which << " click on the icon at " << RectText(icon_.Icon());
        const Rect r = AbsoluteRect(menu);
        // At the pointer: across from it, and above it as far as the panel
        // under it reaches at most (the menu keeps off the panel).
        const int above = r.top > clicked_.y ? r.top - clicked_.y : clicked_.y > r.bottom ? clicked_.y - r.bottom : 0;
        EXPECT_TRUE(r.left - 2 <= clicked_.x && clicked_.x <= r.right + 2 && above <= panel_.Height())
            << "menu at " << RectText(r) << ", pointer at " << clicked_.x << "," << clicked_.y << ", panel at "
            << RectText(panel_);
        int& height = step.button == Button::Left ? shortHeight : fullHeight;
        if (height) {
            EXPECT_EQ(r.Height(), height) << "the same menu each time";
        }
        height = r.Height();

        if (step.closeByClickOutside) {
            const Rect screen = ScreenRect();
            ASSERT_TRUE(ClickAt(screen.Width() - 100, 100, 1));
        } else {
            ASSERT_TRUE(PressKey("Escape"));
        }
        ASSERT_TRUE(WaitUntil([&] { return !Mapped(menu); })) << "the menu stays open";
        ASSERT_TRUE(MoveCursor(ScreenRect().Width() / 2, ScreenRect().Height() / 2));
    }
    // The short menu has three items, the full one thirteen.
    EXPECT_GT(fullHeight, 3 * shortHeight);
}

// The full menu's exit item works as chosen from it: the program saves its
// settings, ends, and its item leaves the tray.
TEST_F(SniTrayTest, TheFullMenusExitItemEndsTheProgramAndTheItemLeavesTheTray) {
    const Window menu = Click(Button::Right);
    ASSERT_NE(menu, 0u) << "no menu after a right click on the icon";
    ASSERT_TRUE(PressKey("x"));
    EXPECT_EQ(WaitForExit(pid_), 0);
    EXPECT_TRUE(fs::exists(folder_ + "/Quorvel.ini"));
    EXPECT_TRUE(WaitUntil([&] { return RegisteredItems().find(service_) == std::string::npos; }))
        << "the item stays registered";
    EXPECT_TRUE(WaitUntil([] { return DrawnOnPanel().Width() == 0; })) << "the panel still shows the icon";
}

}  // namespace
}  // namespace x11e2e

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg.rfind("--quorvel=", 0) != 0) {
            std::fprintf(stderr, "e2e_sni_tests: unknown argument %s\n", argv[i]);
            return 2;
        }
        x11e2e::quorvelPath = std::filesystem::absolute(arg.substr(10)).string();
    }
    if (x11e2e::quorvelPath.empty() || !x11e2e::Connect()) return 2;
    return RUN_ALL_TESTS();
}
