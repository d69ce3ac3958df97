// The program's life as a resident program, written once for both editions
// over the driver interface (driver.h): its icon and the menus a press on it
// opens, one copy per session, the settings file written at exit and
// nothing else (and when it cannot be written), a hand-edited settings file
// read at start and rewritten in place, and the hot corner.
#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "e2e_shared/fixture.h"

namespace shared_e2e {
namespace {

const WindowPlan kDN{kN, Owner::Driver}, kON{kN, Owner::Other};

using LifecycleTest = DriverTest;

TEST_F(LifecycleTest, FirstRunWritesTheDefaultSettingsAtExitAndNothingElse) {
    ASSERT_TRUE(D().Sync());
    EXPECT_FALSE(D().SettingsFileExists()) << "nothing is written at start";
    EXPECT_TRUE(D().WaitUntil([&] { return D().IconsAdded() == 1; })) << "one icon in the tray";

    ASSERT_TRUE(ExitAndCheck());
    EXPECT_EQ(SettingsLines(), e2e::kFirstRunSettings);
    std::vector<std::string> files = {D().ProgramFile(), "Quorvel.ini"};
    std::sort(files.begin(), files.end());
    EXPECT_EQ(D().FilesBeside(), files);
    EXPECT_TRUE(D().WaitUntil([&] { return D().IconsAdded() == 0; })) << "the icon is removed at exit";
}

// The second copy ends at once and leaves nothing of its own: every way a
// copy shows itself on the desktop is the first copy's, and each once.
TEST_F(LifecycleTest, ASecondStartEndsAtOnceWithCodeZeroAndLeavesOneIcon) {
    ASSERT_TRUE(D().WaitUntil([&] { return D().IconsAdded() == 1; }));
    EXPECT_EQ(D().StartSecondCopy(), 0);

    ASSERT_TRUE(D().Sync()) << "the first copy still answers";
    const std::vector<Sign> signs = D().SignsOfCopies();
    EXPECT_FALSE(signs.empty());
    std::set<std::string> kinds;
    for (const Sign& s : signs) {
        EXPECT_EQ(s.pid, D().Pid()) << "a second copy's " << s.kind;
        EXPECT_TRUE(kinds.insert(s.kind).second) << "more than one " << s.kind;
    }
    EXPECT_EQ(D().IconsAdded(), 1);
    EXPECT_FALSE(D().SettingsFileExists()) << "the second copy neither read nor wrote settings";
}

TEST_F(LifecycleTest, PressingTheIconOpensTheShortMenuLeftAndTheFullMenuRight) {
    const int left = D().MenuHeight(Menu::Left, true);
    ASSERT_GT(left, 0) << "a left press on the icon opens no menu: " << D().Failure();
    const int right = D().MenuHeight(Menu::Right, true);
    ASSERT_GT(right, 0) << "a right press on the icon opens no menu: " << D().Failure();
    EXPECT_LT(left, right) << "the left menu has 3 items, the right one 13 and 3 separators";
    ASSERT_TRUE(D().PointerToRest());
}

// What the mouse does on the icon besides a left or right press opens
// nothing: the next menu to appear is the one the right press asked for, and
// it is alone. The menus open as Choose opens them: under Wine a second
// real press this soon after the first is a double click, which opens
// nothing either.
TEST_F(LifecycleTest, OnlyALeftOrRightPressOnTheIconOpensAMenu) {
    const int full = D().MenuHeight(Menu::Right, false);
    ASSERT_GT(full, 0) << D().Failure();

    ASSERT_TRUE(D().OtherMouseOnTheIcon());
    EXPECT_EQ(D().MenusOpen(), 0) << "a menu opened";
    EXPECT_EQ(D().MenuHeight(Menu::Right, false), full) << D().Failure();
    ASSERT_TRUE(D().Sync());
    EXPECT_EQ(D().MenusOpen(), 0);
    ASSERT_TRUE(D().PointerToRest());
}

TEST_F(LifecycleTest, TheHotCornerMinimizesTheTopWindowOncePerVisit) {
    const std::vector<WindowId> windows = OpenWindows({kDN, kON, kDN});
    ASSERT_EQ(windows.size(), 3u);
    auto minimized = [&] {
        int n = 0;
        for (WindowId w : windows) n += D().LookAt(w).state == kM ? 1 : 0;
        return n;
    };
    auto minimizedNow = [&](WindowId w) { return D().WaitUntil([&] { return D().LookAt(w).state == kM; }); };

    const WindowId first = D().Targets(true).back();
    ASSERT_TRUE(D().PointerTo(5, 5));
    EXPECT_TRUE(minimizedNow(first)) << "the top window is minimized";
    // Resting in the corner minimizes nothing more: there is no event to wait
    // for, so the pointer simply stays for two samples.
    D().HoldForTwoSamples();
    EXPECT_EQ(minimized(), 1);

    ASSERT_TRUE(D().PointerTo(400, 300));
    D().HoldForTwoSamples();
    EXPECT_EQ(minimized(), 1) << "leaving the corner minimizes nothing";
    const WindowId second = D().Targets(true).back();
    ASSERT_NE(second, first);
    ASSERT_TRUE(D().PointerTo(15, 15));
    EXPECT_TRUE(minimizedNow(second)) << "the next window is minimized";
    D().HoldForTwoSamples();
    EXPECT_EQ(minimized(), 2);

    // Just beside the zone (16 pixels from the left or the top edge), coming
    // from well outside, is still outside.
    for (const auto& [x, y] : {std::pair{16, 15}, std::pair{15, 16}}) {
        ASSERT_TRUE(D().PointerTo(400, 300));
        D().HoldForTwoSamples();
        ASSERT_TRUE(D().PointerTo(x, y));
        D().HoldForTwoSamples();
        EXPECT_EQ(minimized(), 2) << "at (" << x << "," << y << ")";
    }
    ASSERT_TRUE(D().PointerToRest());
}

// --- Settings file ------------------------------------------------------------

// The settings file cannot be written: exit shows the error box titled with
// the program's name (its text, with the file's path and what to do, where
// the edition reads it), and the program stays in the tray; the next exit
// asks whether to end without saving, and its default, No, keeps the
// program; once the file can be written, exit works.
TEST_F(LifecycleTest, AnUnwritableSettingsFileKeepsTheProgramRunningWithAnError) {
    std::optional<std::string> held;
    ASSERT_TRUE(D().BlockSettingsFile(held));
    ASSERT_TRUE(D().Choose(Menu::Right, "x"));
    const WindowId box = D().WaitForDialog(kProgramTitle);
    ASSERT_TRUE(box) << "no error box titled with the program's name; the program "
                     << (D().Running() ? "still runs" : "has ended");
    if (const std::optional<std::string> text = D().MessageText(box)) {
        const std::string expected = D().SettingsPath() + " に書き込めません";
        // The first line as the standard error display shows the error, with
        // its full stop; then what to do.
        EXPECT_EQ(text->rfind(expected + ".", 0), 0u) << *text;
        EXPECT_NE(text->find("もう一度終了してください"), std::string::npos) << *text;
    }
    ASSERT_TRUE(D().PressInDialog(box, true)) << "the error box does not take the keys";
    ASSERT_TRUE(D().WaitUntil([&] { return !D().LookAt(box).shown; }));
    ASSERT_TRUE(D().Sync()) << "the program stays";

    ASSERT_TRUE(D().Choose(Menu::Right, "x"));
    const WindowId asked = D().WaitForDialog(kProgramTitle);
    ASSERT_TRUE(asked) << "the second exit asks nothing; the program " << (D().Running() ? "still runs" : "has ended");
    if (const std::optional<std::string> text = D().MessageText(asked)) {
        EXPECT_NE(text->find("設定を保存せずに終了しますか"), std::string::npos) << *text;
    }
    ASSERT_TRUE(D().PressInDialog(asked, true)) << "the question does not take the keys";
    ASSERT_TRUE(D().WaitUntil([&] { return !D().LookAt(asked).shown; }));

    ASSERT_TRUE(D().Sync()) << "the program stays";
    EXPECT_TRUE(D().Running());
    EXPECT_EQ(D().IconsAdded(), 1) << "its icon stays";
    D().UnblockSettingsFile();
    if (held) {
        EXPECT_EQ(D().SettingsFile(), *held) << "the file was written all the same";
    }

    ASSERT_TRUE(ExitAndCheck());
    EXPECT_EQ(Setting("OFFSET_Y"), "50");
}

// A hand-edited file: values are taken as read (hexadecimal, a blank before
// the digits, a word where a flag belongs gives the default), other lines stay
// where they are, and exit writes the fourteen values back in decimal, with
// or without the blank after '=' as the edition's settings writer does
// (Driver::KeepsTheBlankAfterEquals).
class EditedSettingsTest : public DriverTest {
protected:
    bool StartInSetUp() override { return false; }
};

TEST_F(EditedSettingsTest, StartReadsAHandEditedFileAndExitRewritesItInPlace) {
    D().WriteSettingsFile(
        "; tidied by hand\r\n"
        "[OTHER]\r\n"
        "KEEP=me\r\n"
        "[PARAM]\r\n"
        "OFFSET_X=0x64\r\n"
        "PARAMC=2\r\n"
        "LEFT=yes\r\n"
        "TOP= 1\r\n"
        "OFFSET_Y=$1E\r\n"
        "NOTE=left alone\r\n");
    ASSERT_TRUE(D().Start()) << D().Failure();

    // OFFSET_X=0x64 is a left gap of 100 (LEFT=yes keeps the default, on), and
    // TOP= 1 with OFFSET_Y=$1E a top gap of 30.
    const std::vector<WindowId> windows = OpenWindows({kDN, kON});
    ASSERT_EQ(windows.size(), 2u);
    const std::vector<WindowId> order = OrderForArranging();
    ASSERT_TRUE(D().Choose(Menu::Right, "c"));
    ExpectArranged(order, Cascaded(2, Gaps{100, 30}, 500, 400, windows[0]));

    ASSERT_TRUE(ExitAndCheck());
    const std::vector<std::string> expected = {
        "; tidied by hand", "[OTHER]",     "KEEP=me",         "[PARAM]",  "OFFSET_X=100",
        "PARAMC=2",         "LEFT=1",      D().KeepsTheBlankAfterEquals() ? "TOP= 1" : "TOP=1",
        "OFFSET_Y=30",      "NOTE=left alone", "WIDTH=0",     "HEIGHT=0", "PARAM1=0",
        "PARAM2=0",         "PARAM3=0",    "FLAG0=1",         "FLAG1=0",  "FLAG2=0",
        "FLAG3=0",
    };
    EXPECT_EQ(SettingsLines(), expected);
}

}  // namespace
}  // namespace shared_e2e
