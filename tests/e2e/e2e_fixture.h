// The common frame of every end-to-end case: a fresh Quorvel running from its
// own folder, the pointer parked where a person's hand rests after using the
// tray (bottom right, outside every watched corner), and ordinary windows for
// Quorvel to act on, some owned here and some by a second process.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "e2e/desktop_driver.h"
#include "e2e/expected_layout.h"
#include "e2e/expected_outcomes.h"
#include "e2e/quorvel_session.h"

namespace e2e {

enum class Owner { Driver, Other };
enum class State { Normal, Minimized, Maximized };

struct WindowPlan {
    Owner owner;
    State state = State::Normal;
};

// Where the pointer rests between actions: near the tray, outside every corner
// zone (the zones are 16 pixels at the left and top, 15 at the right and bottom).
constexpr int kRestX = 1000;
constexpr int kRestY = 700;

// The hot-corner watcher samples the pointer every 500 ms; holding the pointer
// for this long lets at least two samples see it where it is.
constexpr DWORD kTwoTicksMs = 1200;

inline std::string Narrow(const std::wstring& text) {
    std::string out;
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (n > 1) {
        out.resize(n - 1);
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
    }
    return out;
}

inline std::string RectText(const RECT& r) {
    char text[96];
    std::snprintf(text, sizeof text, "(%ld,%ld)-(%ld,%ld)", r.left, r.top, r.right, r.bottom);
    return text;
}

// Windows for Quorvel to act on, opened by plan: the driver's own (on its
// thread, which keeps them answering whenever it waits) and a second
// process's, staggered and of different sizes.
class PlannedWindows {
public:
    // Opens the windows in the order given (each new one on top of the last)
    // and waits until all are on screen, the stack has settled and they are
    // exactly the target windows. Windows of the other process that follow
    // one another share one process. What did not come as asked is added to
    // `trouble`.
    std::vector<HWND> Open(const std::vector<WindowPlan>& plans, std::string& trouble) {
        std::vector<HWND> out;
        for (size_t i = 0; i < plans.size();) {
            if (plans[i].owner == Owner::Driver) {
                out.push_back(OwnWindow(static_cast<int>(out.size()), plans[i].state));
                i++;
                continue;
            }
            std::vector<std::wstring> specs;
            for (; i < plans.size() && plans[i].owner == Owner::Other; i++)
                specs.push_back(Spec(static_cast<int>(out.size() + specs.size()), plans[i].state));
            std::vector<HWND> opened = Foreign().Open(specs);
            if (opened.size() != specs.size()) trouble += "the window owner process did not show its windows\n";
            out.insert(out.end(), opened.begin(), opened.end());
            // Another process's window is visible before it has come forward:
            // Wine raises it when its activation arrives, which can be after
            // the next window opened here. The next one waits for that.
            if (!WaitUntil([&] { return OnTop(opened, out); }))
                trouble += "the other process's windows did not come forward\n" + DescribeDesktop();
        }
        // Showing a window can still make a window owner raise one of its own
        // when it handles the X events that showing caused. The stack has
        // settled once a round trip through every owner's message loop (and
        // the driver's) leaves it as it was.
        if (!WaitUntil([&] {
                const std::vector<HWND> before = TargetWindows(false);
                for (HWND h : out) {
                    DWORD_PTR ignored = 0;
                    SendMessageTimeoutW(h, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kWaitMs, &ignored);
                }
                return TargetWindows(false) == before;
            }))
            trouble += "the stack does not settle\n" + DescribeDesktop();
        if (!WaitUntil([&] { return SameSet(TargetWindows(false), out); }))
            trouble += "the desktop holds other target windows than the test's own\n" + DescribeDesktop();
        return out;
    }

    // A second window-owner process, for cases that need one of their own.
    ForeignWindows& Foreign() {
        foreign_.push_back(std::make_unique<ForeignWindows>());
        return *foreign_.back();
    }

    // Closes every window: the other processes end, the driver's own are
    // destroyed.
    void Close() {
        foreign_.clear();
        own_.reset();
    }

    static bool SameSet(std::vector<HWND> a, std::vector<HWND> b) {
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        return a == b;
    }

    static RECT Initial(int index) {
        return InitialPlace(index);
    }

private:
    // The shown windows of `group` lie above every other shown window of
    // `all`, in the order they were opened, the last on top.
    static bool OnTop(const std::vector<HWND>& group, const std::vector<HWND>& all) {
        std::vector<HWND> want, stacked;
        for (HWND h : group)
            if (!IsIconic(h)) want.push_back(h);
        // TargetWindows(true) leaves the minimized ones out already.
        for (HWND h : TargetWindows(true))
            if (std::find(all.begin(), all.end(), h) != all.end()) stacked.push_back(h);
        return stacked.size() >= want.size() && std::equal(want.begin(), want.end(), stacked.end() - want.size());
    }

    HWND OwnWindow(int index, State state) {
        if (!own_) own_ = std::make_unique<OwnWindows>();
        // Shown without taking the activation where Windows allows it: Quorvel
        // works on the desktop as it finds it, whichever window is active.
        const int show = state == State::Minimized   ? SW_SHOWMINNOACTIVE
                         : state == State::Maximized ? SW_SHOWMAXIMIZED
                                                     : SW_SHOWNOACTIVATE;
        return own_->Open(L"Driver window " + std::to_wstring(index), Initial(index), show);
    }

    static std::wstring Spec(int index, State state) {
        const RECT r = Initial(index);
        std::wstring spec = L"Other window " + std::to_wstring(index) + L":" + std::to_wstring(r.left) + L"," +
                            std::to_wstring(r.top) + L"," + std::to_wstring(r.right - r.left) + L"," +
                            std::to_wstring(r.bottom - r.top);
        if (state == State::Minimized) spec += L":min";
        if (state == State::Maximized) spec += L":max";
        return spec;
    }

    std::unique_ptr<OwnWindows> own_;
    std::vector<std::unique_ptr<ForeignWindows>> foreign_;
};

class QuorvelTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QuorvelSession::exePath.empty()) GTEST_SKIP() << "no Quorvel.exe given (--quorvel=PATH)";
        ASSERT_TRUE(MoveCursor(kRestX, kRestY));
        iconsBefore_ = TrayIconCount();
        quorvel_ = std::make_unique<QuorvelSession>();
        if (!StartQuorvelInSetUp()) return;
        ASSERT_TRUE(StartQuorvel());
    }

    // Starts Quorvel and waits until its icon is in the tray: the icon docks a
    // moment after the start and moves the X input focus about as it does.
    bool StartQuorvel() {
        if (!quorvel_->Start()) {
            ADD_FAILURE() << quorvel_->Failure();
            return false;
        }
        if (!WaitUntil([&] { return TrayIconCount() == iconsBefore_ + 1; })) {
            ADD_FAILURE() << "Quorvel's icon does not appear in the tray";
            return false;
        }
        return true;
    }

    void TearDown() override {
        if (::testing::Test::HasFailure()) std::printf("%s", DescribeDesktop().c_str());
        // Every case leaves the desktop as it found it: Quorvel gone the way a
        // person ends it, or the hard way when a failed case left it stuck.
        if (quorvel_ && quorvel_->Running() && !quorvel_->Exit()) quorvel_->Kill();
        quorvel_.reset();
        windows_.Close();
    }

    // Cases that prepare the folder before the start override this.
    virtual bool StartQuorvelInSetUp() { return true; }

    QuorvelSession& Q() { return *quorvel_; }

    // Opens the windows in the order given (each new one on top of the last),
    // waits until all are on screen and checks that they are exactly the
    // windows Quorvel will see.
    std::vector<HWND> OpenWindows(const std::vector<WindowPlan>& plans) {
        std::string trouble;
        std::vector<HWND> out = windows_.Open(plans, trouble);
        EXPECT_TRUE(trouble.empty()) << trouble;
        return out;
    }

    // A second window-owner process, for cases that need one of their own.
    ForeignWindows& Foreign() { return windows_.Foreign(); }

    static bool SameSet(const std::vector<HWND>& a, const std::vector<HWND>& b) {
        return PlannedWindows::SameSet(a, b);
    }

    static bool RectIs(HWND h, const RECT& want) {
        const RECT r = RectOf(h);
        return r.left == want.left && r.top == want.top && r.right == want.right && r.bottom == want.bottom;
    }

    // The order in which an arrangement will take the shown target windows,
    // read before it runs: bottom of the Z-order first, except that restoring
    // a maximized window on the way (which every arrangement does before it
    // moves one) raises that window to the top.
    static std::vector<HWND> OrderForArranging() {
        std::vector<HWND> out, raised;
        for (HWND h : TargetWindows(true)) (IsZoomed(h) ? raised : out).push_back(h);
        out.insert(out.end(), raised.begin(), raised.end());
        return out;
    }

    // Waits until the windows, in the given order, have these rectangles, and
    // checks them again once Quorvel has certainly finished. When a menu or a
    // dialog of Quorvel's closes, Wine activates another window, and a window
    // of another thread is raised when that thread gets to it: before Quorvel
    // reads the stack or after, and again a moment later. So the stack as
    // found afterwards is accepted as well, and, where neither matches, the
    // same places filled by the same windows in another order (the order
    // itself is checked where the stack holds still: the unit tests and the
    // native edition's cases).
    void ExpectArranged(const std::vector<HWND>& order, const std::vector<RECT>& expected) {
        auto placed = [&](const std::vector<HWND>& windows) {
            if (windows.size() != expected.size()) return false;
            for (size_t i = 0; i < windows.size(); i++)
                if (!RectIs(windows[i], expected[i])) return false;
            return true;
        };
        auto filled = [&] {
            std::vector<bool> taken(expected.size(), false);
            for (HWND h : order) {
                size_t i = 0;
                while (i < expected.size() && (taken[i] || !RectIs(h, expected[i]))) i++;
                if (i == expected.size()) return false;
                taken[i] = true;
            }
            return order.size() == expected.size() && SameSet(TargetWindows(true), order);
        };
        // Every change of the desktop seen while waiting, so that a failure
        // shows what moved when, not only where things ended.
        std::vector<std::string> seen;
        const DWORD start = GetTickCount();
        auto look = [&] {
            std::string now;
            for (HWND h : TopLevelWindows(0, [](HWND w) { return IsWindowVisible(w) != FALSE; }))
                now += "    " + Describe(h) + "\n";
            if (seen.empty() || seen.back().substr(seen.back().find('\n') + 1) != now)
                seen.push_back("  after " + std::to_string(GetTickCount() - start) + " ms:\n" + now);
        };
        auto arranged = [&] {
            look();
            return placed(order) || placed(TargetWindows(true)) || filled();
        };
        EXPECT_TRUE(WaitUntil(arranged));
        ASSERT_TRUE(Q().Sync());
        if (arranged()) return;
        std::string history;
        for (const std::string& s : seen) history += s;
        ADD_FAILURE() << "the desktop as it changed, top first:\n" << history;
        ASSERT_EQ(order.size(), expected.size());
        for (size_t i = 0; i < order.size(); i++)
            EXPECT_TRUE(RectIs(order[i], expected[i]))
                << "window " << i << " from the bottom: " << Describe(order[i]) << ", expected "
                << RectText(expected[i]);
    }

    // Cascade rectangles of n windows of one size.
    static std::vector<RECT> Cascaded(int n, const Gaps& gaps, int width, int height) {
        std::vector<RECT> out;
        for (const POINT& p : CascadeCorners(n, WorkArea(), gaps, GetSystemMetrics(SM_CYCAPTION)))
            out.push_back({p.x, p.y, p.x + width, p.y + height});
        return out;
    }

    // Settings file lines, without the line ends.
    std::vector<std::string> SettingsLines() { return LinesOf(Q().SettingsFile()); }

    // The value of a key in the settings file after exit ("" when absent).
    std::string Setting(const std::string& key) { return ValueOf(SettingsLines(), key); }

    int iconsBefore_ = 0;

private:
    std::unique_ptr<QuorvelSession> quorvel_;
    PlannedWindows windows_;
};

}  // namespace e2e
