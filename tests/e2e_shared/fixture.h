// The common frame of the cases written once for both editions: the
// edition's driver with a fresh copy of the program running (unless a case
// starts it itself), and what the cases read of the windows, written over
// the driver interface.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/expected_layout.h"
#include "e2e/expected_outcomes.h"
#include "e2e_shared/driver.h"

namespace shared_e2e {

// The rectangle the layout tables speak in: the system's under Windows.
#ifdef _WIN32
using LayoutRect = ::RECT;
#else
using LayoutRect = e2e::RECT;
#endif
using e2e::Expect;
using e2e::Gaps;
using e2e::Rule;
constexpr WinState kN = WinState::Normal, kM = WinState::Minimized, kX = WinState::Maximized;

// The dialogs' titles.
inline constexpr char kArrangeTitle[] = "ウインドウを整頓する";
inline constexpr char kCloseTitle[] = "ウインドウを閉じる";
inline constexpr char kSettingsTitle[] = "動作環境設定";
inline constexpr char kAboutTitle[] = "Quorvel ver.1.7について";
inline constexpr char kErrorTitle[] = "エラー";
// The title of the program's own message boxes.
inline constexpr char kProgramTitle[] = "Quorvel";

inline LayoutRect ToRECT(const Box& b) { return {b.left, b.top, b.right, b.bottom}; }
inline Box ToBox(const LayoutRect& r) {
    return {static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right),
            static_cast<int>(r.bottom)};
}

inline std::string Text(const Box& b) {
    return "(" + std::to_string(b.left) + "," + std::to_string(b.top) + ")-(" + std::to_string(b.right) + "," +
           std::to_string(b.bottom) + ")";
}

inline std::string Text(const Look& l) {
    if (!l.exists) return "gone";
    const char* state = l.state == kM ? "minimized" : l.state == kX ? "maximized" : "normal";
    return std::string(state) + (l.shown ? " " : " hidden ") + Text(l.rect);
}

inline std::string Text(const std::vector<Look>& looks) {
    std::string out;
    for (size_t i = 0; i < looks.size(); i++) out += "  window " + std::to_string(i) + ": " + Text(looks[i]) + "\n";
    return out;
}

// Whether a window shows the outcome a command was expected to have on it.
inline bool Holds(const Look& l, Expect e) {
    switch (e) {
    case Expect::Closed: return !l.exists;
    case Expect::Open: return l.exists;
    case Expect::Minimized: return l.exists && l.state == kM;
    case Expect::Restored: return l.exists && l.shown && l.state == kN;
    }
    return false;
}

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        d_ = MakeDriver();
        if (!d_) GTEST_SKIP() << "no program under test given";
        if (!StartInSetUp()) return;
        ASSERT_TRUE(d_->Start()) << d_->Failure();
    }
    void TearDown() override {
        if (d_ && HasFailure()) std::printf("%s", d_->DescribeDesktop().c_str());
        // The driver leaves the desktop as it found it: the program gone the
        // way a person ends it (or the hard way), every window closed.
        d_.reset();
    }
    // Cases that prepare the folder before the start override this.
    virtual bool StartInSetUp() { return true; }

    Driver& D() { return *d_; }

    // Exit from the menu: the program ends with code 0.
    bool ExitAndCheck() {
        if (!D().Choose(Menu::Right, "x")) {
            ADD_FAILURE() << "no exit item";
            return false;
        }
        const int code = D().WaitForEnd();
        EXPECT_EQ(code, 0) << "the program did not end after its exit item, or not well";
        return code == 0;
    }

    // The settings file's lines, and the value of a key there ("" when absent).
    std::vector<std::string> SettingsLines() { return e2e::LinesOf(D().SettingsFile()); }
    std::string Setting(const std::string& key) { return e2e::ValueOf(SettingsLines(), key); }

    // Opens a dialog from a menu item; nullptr, with a failure, when it does
    // not come.
    std::unique_ptr<DialogHandle> Open(Menu menu, const std::string& key, const std::string& title) {
        std::unique_ptr<DialogHandle> d = D().OpenDialog(menu, key, title);
        EXPECT_TRUE(d) << D().Failure();
        return d;
    }

    // Waits until a read of the edition's shows `want`; where the edition
    // cannot read it, there is nothing to check (Driver's last section).
    template <class T>
    void ExpectShows(const std::function<std::optional<T>()>& read, const T& want, const std::string& what) {
        if (!read()) return;
        EXPECT_TRUE(D().WaitUntil([&] { return read() == std::optional<T>(want); }))
            << what << ": expected " << ::testing::PrintToString(want) << ", read "
            << ::testing::PrintToString(read());
    }
    void ExpectChecked(DialogHandle& d, const std::string& control, bool want) {
        ExpectShows<bool>([&] { return d.Checked(control); }, want, control + " checked");
    }
    void ExpectEnabled(DialogHandle& d, const std::string& control, bool want) {
        ExpectShows<bool>([&] { return d.Enabled(control); }, want, control + " enabled");
    }
    void ExpectText(DialogHandle& d, const std::string& field, const std::string& want) {
        ExpectShows<std::string>([&] { return d.Text(field); }, want, field + " text");
    }

    // A message box of the program: waits for it, reads its text where the
    // edition can, and dismisses it with Enter. The text, nullopt where it
    // cannot be read; "" when no box came.
    std::optional<std::string> DismissMessageBox(const std::string& title) {
        const WindowId box = D().WaitForDialog(title);
        EXPECT_TRUE(box) << "no message box \"" << title << "\"";
        if (!box) return std::string();
        const std::optional<std::string> text = D().MessageText(box);
        EXPECT_TRUE(D().PressInDialog(box, true)) << "the message box does not take the keys";
        EXPECT_TRUE(D().WaitUntil([&] { return !D().LookAt(box).shown; })) << "Enter left the message box";
        return text;
    }

    // Whether the windows are all still where they were, none minimized.
    bool Unchanged(const std::vector<WindowId>& windows, const std::vector<Look>& before) {
        for (size_t i = 0; i < windows.size(); i++) {
            const Look l = D().LookAt(windows[i]);
            if (!l.exists || l.state == kM || l.rect != before[i].rect) return false;
        }
        return true;
    }

    // Opens the windows (each on top of the last) and checks that they came
    // as asked and are exactly the targets the program will see.
    std::vector<WindowId> OpenWindows(const std::vector<WindowPlan>& plans) {
        std::vector<WindowId> windows = D().OpenWindows(plans);
        const std::string failure = D().Failure();
        EXPECT_TRUE(failure.empty()) << failure;
        EXPECT_EQ(windows.size(), plans.size());
        return windows;
    }

    std::vector<Look> LooksOf(const std::vector<WindowId>& windows) {
        std::vector<Look> out;
        for (WindowId w : windows) out.push_back(D().LookAt(w));
        return out;
    }

    // The order an arrangement takes the shown targets in, read before it
    // runs: bottom first, except that restoring a maximized one on the way
    // (which every arrangement does before it moves one) raises it to the top.
    std::vector<WindowId> OrderForArranging() {
        std::vector<WindowId> out, raised;
        for (WindowId w : D().Targets(true)) (D().LookAt(w).state == kX ? raised : out).push_back(w);
        out.insert(out.end(), raised.begin(), raised.end());
        return out;
    }

    // Whether the shown targets fill the rectangles, one each, whichever
    // window took which.
    bool Filled(const std::vector<LayoutRect>& expected) {
        std::vector<Box> want, have;
        for (const LayoutRect& r : expected) want.push_back(ToBox(r));
        for (WindowId w : D().Targets(true)) {
            const Look l = D().LookAt(w);
            if (l.state != kN) return false;
            have.push_back(l.rect);
        }
        return Sorted(want) == Sorted(have);
    }

    // Waits until the windows, in the given order, have these rectangles, and
    // checks them again once the program has certainly finished. The stack
    // as found afterwards is accepted as well: a window a restore activated
    // may have been raised. Where the stack does not hold still (see
    // Driver::StackHoldsStill), the same places filled by the same windows in
    // another order are accepted too; the order itself is checked on the
    // edition where the stack holds still, and by the unit tests.
    void ExpectArranged(const std::vector<WindowId>& order, const std::vector<LayoutRect>& expected) {
        auto placed = [&](const std::vector<WindowId>& windows) {
            if (windows.size() != expected.size()) return false;
            for (size_t i = 0; i < windows.size(); i++)
                if (D().LookAt(windows[i]).rect != ToBox(expected[i])) return false;
            return true;
        };
        auto filled = [&] {
            std::vector<WindowId> shown = D().Targets(true), taken = order;
            std::sort(shown.begin(), shown.end());
            std::sort(taken.begin(), taken.end());
            std::vector<Box> want, have;
            for (const LayoutRect& r : expected) want.push_back(ToBox(r));
            for (WindowId w : order) have.push_back(D().LookAt(w).rect);
            return shown == taken && Sorted(want) == Sorted(have);
        };
        // Every change of the desktop seen while waiting, so that a failure
        // shows what moved when, not only where things ended.
        std::vector<std::pair<long, std::string>> seen;
        const auto start = std::chrono::steady_clock::now();
        auto look = [&] {
            std::string now;
            for (const std::string& line : D().DescribeShown()) now += "    " + line + "\n";
            if (seen.empty() || seen.back().second != now) {
                const auto ms =
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
                seen.emplace_back(static_cast<long>(ms.count()), now);
            }
        };
        auto arranged = [&] {
            look();
            return placed(order) || placed(D().Targets(true)) || (!D().StackHoldsStill() && filled());
        };
        EXPECT_TRUE(D().WaitUntil(arranged));
        ASSERT_TRUE(D().Sync());
        if (arranged()) return;
        std::string history;
        for (const auto& [ms, shown] : seen) history += "  after " + std::to_string(ms) + " ms:\n" + shown;
        ADD_FAILURE() << "the desktop as it changed, top first:\n" << history;
        ASSERT_EQ(order.size(), expected.size());
        for (size_t i = 0; i < order.size(); i++)
            EXPECT_EQ(D().LookAt(order[i]).rect, ToBox(expected[i]))
                << "window " << i << " from the bottom: " << D().Describe(order[i]) << ", expected "
                << Text(ToBox(expected[i]));
    }

    // Cascade rectangles of n windows of one size; the step follows the
    // title bar of the decorated window.
    std::vector<LayoutRect> Cascaded(int n, const Gaps& gaps, int width, int height, WindowId decorated) {
        std::vector<LayoutRect> out;
        for (const auto& p : e2e::CascadeCorners(n, ToRECT(D().WorkArea()), gaps, D().CaptionHeight(decorated)))
            out.push_back({p.x, p.y, p.x + width, p.y + height});
        return out;
    }

    template <class T>
    static std::vector<T> Sorted(std::vector<T> v) {
        std::sort(v.begin(), v.end(), [](const T& a, const T& b) { return Key(a) < Key(b); });
        return v;
    }
    static std::tuple<int, int, int, int> Key(const Box& b) { return {b.left, b.top, b.right, b.bottom}; }
    static std::tuple<bool, bool, int, std::tuple<int, int, int, int>> Key(const Look& l) {
        return {l.exists, l.shown, static_cast<int>(l.state), Key(l.rect)};
    }

    std::unique_ptr<Driver> d_;
};

}  // namespace shared_e2e
