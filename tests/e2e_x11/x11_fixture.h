// The common frame of every X11 end-to-end case: a fresh quorvel running
// from its own folder with its icon docked, the pointer parked away from
// every watched corner, and ordinary client windows for quorvel to act on,
// each of a process of its own (quorvel-test-window, tests/x11/client).
#pragma once

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "e2e/expected_layout.h"
#include "e2e/expected_outcomes.h"
#include "e2e_x11/quorvel_x11_session.h"
#include "e2e_x11/x11_driver.h"

namespace x11e2e {

using e2e::Gaps;

enum class State { Normal, Minimized, Maximized };
constexpr State kN = State::Normal, kM = State::Minimized, kX = State::Maximized;

// Where the pointer rests between actions: outside every corner zone (16
// pixels at the left and top, 15 at the right and bottom).
constexpr int kRestX = 700;
constexpr int kRestY = 600;

// The hot-corner watcher samples the pointer every 500 ms; holding the pointer
// for this long lets at least two samples see it where it is.
constexpr int kTwoTicksMs = 1200;

// The test-window program (quorvel-test-window), set once from the command line.
inline std::string clientWindowsPath;

inline Rect ToRect(const e2e::RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
inline e2e::RECT ToRECT(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// A client window of a process of its own: the test-window program with a
// title, a frame position and a client size, and its options.
class ClientWindow {
public:
    ClientWindow() = default;
    ClientWindow(const ClientWindow&) = delete;
    ClientWindow& operator=(const ClientWindow&) = delete;
    ~ClientWindow() {
        if (ProcessAlive(pid_)) {
            kill(pid_, SIGTERM);
            if (WaitForExit(pid_, 3000) == -1) {
                kill(pid_, SIGKILL);
                WaitForExit(pid_);
            }
        }
    }

    // Starts it; the window once the window manager shows it as asked, or 0.
    Window Open(const std::string& title, const Rect& at, State state, const std::vector<std::string>& options = {}) {
        std::vector<std::string> argv = {"sh", "-c", "exec \"$@\" >/dev/null", "sh", clientWindowsPath,
                                         "--title", title, "--geometry",
                                         std::to_string(at.Width()) + "x" + std::to_string(at.Height()) + "+" +
                                             std::to_string(at.left) + "+" + std::to_string(at.top)};
        if (state == State::Minimized) argv.insert(argv.end(), {"--state", "minimized"});
        if (state == State::Maximized) argv.insert(argv.end(), {"--state", "maximized"});
        argv.insert(argv.end(), options.begin(), options.end());
        pid_ = Spawn(argv);
        Window found = 0;
        WaitUntil([&] {
            for (Window w : ClientStacking())
                if (PidOf(w) == pid_ && Name(w) == title && Settled(w, state)) found = w;
            return found != 0;
        });
        return found;
    }

    // Starts it on the window manager's second desktop; the window once the
    // window manager has it there (managed, and no target of the desktop
    // shown), or 0.
    Window OpenElsewhere(const std::string& title, const Rect& at) {
        pid_ = Spawn({"sh", "-c", "exec \"$@\" >/dev/null", "sh", clientWindowsPath, "--title", title, "--geometry",
                      std::to_string(at.Width()) + "x" + std::to_string(at.Height()) + "+" +
                          std::to_string(at.left) + "+" + std::to_string(at.top),
                      "--desktop", "1"});
        Window found = 0;
        WaitUntil([&] {
            for (Window w : ClientStacking()) {
                const std::vector<Window> shown = TargetWindows(false);
                if (PidOf(w) == pid_ && Name(w) == title && std::find(shown.begin(), shown.end(), w) == shown.end())
                    found = w;
            }
            return found != 0;
        });
        return found;
    }

private:
    static bool Settled(Window w, State state) {
        if (state == State::Minimized) return Iconic(w);
        if (state == State::Maximized) return Maximized(w) && Mapped(w);
        return Mapped(w) && !Iconic(w);
    }
    pid_t pid_ = -1;
};

// Client windows for quorvel to act on, each of a process of its own,
// staggered and of different sizes.
class PlannedWindows {
public:
    // Opens the windows in the order given (each new one on top of the last)
    // and waits until all are on screen and they are exactly the windows a
    // copy of quorvel of this pid will see. What did not come as asked is
    // added to `trouble`.
    std::vector<Window> Open(const std::vector<State>& states, pid_t quorvel, std::string& trouble) {
        std::vector<Window> out;
        for (State state : states) {
            const int index = static_cast<int>(out.size());
            out.push_back(Client().Open("Client window " + std::to_string(index), Initial(index), state));
            if (!out.back())
                trouble += "client window " + std::to_string(index) + " did not come up\n" + DescribeDesktop();
        }
        if (!WaitUntil([&] { return SameSet(TargetWindows(false, quorvel), out); }))
            trouble += "the desktop holds other target windows than the test's own\n" + DescribeDesktop();
        return out;
    }

    // One more client window, for cases that need one of their own.
    ClientWindow& Client() {
        clients_.push_back(std::make_unique<ClientWindow>());
        return *clients_.back();
    }

    // Ends every client, which takes its window with it.
    void Close() { clients_.clear(); }

    static bool SameSet(std::vector<Window> a, std::vector<Window> b) {
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        return a == b;
    }

    static Rect Initial(int index) {
        const e2e::RECT r = e2e::InitialPlace(index);
        return {r.left, r.top, r.right, r.bottom};
    }

private:
    std::vector<std::unique_ptr<ClientWindow>> clients_;
};

class QuorvelTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QuorvelSession::exePath.empty()) GTEST_SKIP() << "no quorvel given (--quorvel=PATH)";
        ASSERT_TRUE(MoveCursor(kRestX, kRestY));
        // The tray host moves the icons along as one goes: a case starts with
        // none, so its icon stays where it docked.
        ASSERT_TRUE(WaitUntil(QuorvelSession::TrayEmpty)) << "an icon is left in the tray";
        // A desktop's own tray may come up after its window manager.
        ASSERT_TRUE(WaitUntil([] { return TrayHostRunning() || StatusNotifierHostRunning(); }))
            << "no tray host runs";
        quorvel_ = std::make_unique<QuorvelSession>();
        if (!StartQuorvelInSetUp()) return;
        ASSERT_TRUE(StartQuorvel());
    }

    bool StartQuorvel() {
        if (!quorvel_->Start()) {
            ADD_FAILURE() << quorvel_->Failure();
            return false;
        }
        return true;
    }

    void TearDown() override {
        if (::testing::Test::HasFailure() && quorvel_)
            std::printf("%squorvel's log:\n%s", DescribeDesktop().c_str(), quorvel_->Log().c_str());
        // Every case leaves the desktop as it found it: quorvel gone the way a
        // person ends it, or the hard way when a failed case left it stuck.
        if (quorvel_ && quorvel_->Running() && !quorvel_->Exit()) quorvel_->Signal(SIGKILL);
        quorvel_.reset();
        clients_.Close();
        WaitUntil([] { return TargetWindows(false).empty() && QuorvelSession::TrayEmpty(); }, 3000);
    }

    // Cases that prepare the folder before the start override this.
    virtual bool StartQuorvelInSetUp() { return true; }

    QuorvelSession& Q() { return *quorvel_; }

    // Opens the windows in the order given (each new one on top of the last),
    // waits until all are on screen and checks that they are exactly the
    // windows quorvel will see.
    std::vector<Window> OpenWindows(const std::vector<State>& states) {
        std::string trouble;
        std::vector<Window> out = clients_.Open(states, quorvel_->Pid(), trouble);
        EXPECT_TRUE(trouble.empty()) << trouble;
        return out;
    }

    // One more client window, for cases that need one of their own.
    ClientWindow& Client() { return clients_.Client(); }

    // The windows quorvel acts on (its own shown dialogs left out).
    std::vector<Window> Targets(bool skipIconic) { return TargetWindows(skipIconic, quorvel_->Pid()); }

    static bool SameSet(const std::vector<Window>& a, const std::vector<Window>& b) {
        return PlannedWindows::SameSet(a, b);
    }

    static bool RectIs(Window w, const e2e::RECT& want) { return FrameRect(w) == ToRect(want); }

    static Rect Initial(int index) { return PlannedWindows::Initial(index); }

    // The order in which an arrangement will take the shown target windows,
    // read before it runs: bottom of the stack first, except that restoring a
    // maximized window on the way raises it to the top.
    std::vector<Window> OrderForArranging() {
        std::vector<Window> out, raised;
        for (Window w : Targets(true)) (Maximized(w) ? raised : out).push_back(w);
        out.insert(out.end(), raised.begin(), raised.end());
        return out;
    }

    // Waits until the windows, in the given order, have these rectangles, and
    // checks them again once quorvel has certainly finished. The stack as
    // found afterwards is accepted as well: the window manager may raise a
    // window that a restore activated.
    void ExpectArranged(const std::vector<Window>& order, const std::vector<e2e::RECT>& expected) {
        auto placed = [&](const std::vector<Window>& windows) {
            if (windows.size() != expected.size()) return false;
            for (size_t i = 0; i < windows.size(); i++)
                if (!RectIs(windows[i], expected[i])) return false;
            return true;
        };
        auto arranged = [&] { return placed(order) || placed(Targets(true)); };
        EXPECT_TRUE(WaitUntil(arranged));
        ASSERT_TRUE(Q().Sync());
        if (arranged()) return;
        ASSERT_EQ(order.size(), expected.size());
        for (size_t i = 0; i < order.size(); i++)
            EXPECT_TRUE(RectIs(order[i], expected[i]))
                << "window " << i << " from the bottom: " << Describe(order[i]) << ", expected "
                << RectText(ToRect(expected[i]));
    }

    e2e::RECT Work() { return ToRECT(WorkArea()); }

    // Cascade rectangles of n windows of one size; the step follows the
    // window manager's title bar.
    std::vector<e2e::RECT> Cascaded(int n, const Gaps& gaps, int width, int height, Window decorated) {
        std::vector<e2e::RECT> out;
        for (const e2e::POINT& p : e2e::CascadeCorners(n, Work(), gaps, CaptionHeight(decorated)))
            out.push_back({p.x, p.y, p.x + width, p.y + height});
        return out;
    }

    // Settings file lines, without the line ends.
    std::vector<std::string> SettingsLines() { return e2e::LinesOf(Q().SettingsFile()); }

    // The value of a key in the settings file after exit ("" when absent).
    std::string Setting(const std::string& key) { return e2e::ValueOf(SettingsLines(), key); }

private:
    std::unique_ptr<QuorvelSession> quorvel_;
    PlannedWindows clients_;
};

}  // namespace x11e2e
