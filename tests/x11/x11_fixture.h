// Shared helpers of the X11 backend tests: client windows of our own
// (quorvel-test-window) started as processes, and the services under test.
// The tests run on the display of scripts/with-openbox.sh.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop.h"
#include "platform/wintypes.h"

namespace x11test {

using qv::HWND;
using qv::RECT;

inline HWND Handle(std::uint32_t id) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(id)); }

// Runs a program, returns its stdout; fails the test on a non-zero exit unless told.
inline std::string Run(const std::vector<std::string>& args, int* status = nullptr) {
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int st = 0;
    ::waitpid(pid, &st, 0);
    if (status) *status = st;
    return text;
}

// One quorvel-test-window process and its windows.
class TestWindow {
public:
    explicit TestWindow(std::vector<std::string> options) {
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            std::vector<std::string> args{QUORVEL_TEST_WINDOW};
            args.insert(args.end(), options.begin(), options.end());
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        // "ready 0x... 0x..." once the window manager has every window.
        std::string line;
        pollfd p{out[0], POLLIN, 0};
        while (line.find('\n') == std::string::npos && ::poll(&p, 1, 10000) > 0) {
            char buffer[256];
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            line.append(buffer, static_cast<size_t>(n));
        }
        ::close(out[0]);
        if (line.compare(0, 6, "ready ") != 0) {
            Kill();
            throw std::runtime_error("test window did not start: " + line);
        }
        for (size_t at = 6; at < line.size();) {
            char* end = nullptr;
            const unsigned long id = std::strtoul(line.c_str() + at, &end, 16);
            if (end == line.c_str() + at) break;
            windows_.push_back(Handle(static_cast<std::uint32_t>(id)));
            at = static_cast<size_t>(end - line.c_str());
        }
    }
    ~TestWindow() { Kill(); }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND Window(size_t i = 0) const { return windows_.at(i); }
    pid_t Pid() const { return pid_; }
    // Ends the client at once (its windows vanish).
    void Kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // Whether the process has ended by itself (closed by the window manager).
    bool Exited() {
        if (pid_ <= 0) return true;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return true;
        }
        return false;
    }

private:
    pid_t pid_ = -1;
    std::vector<HWND> windows_;
};

// Polls `done` every 5 ms for up to `ms`.
inline bool Eventually(const std::function<bool()>& done, int ms = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

// The managed windows bottom first, as a walk of the services sees them.
inline std::vector<HWND> Walk() {
    qv::DesktopServices& d = qv::Desktop();
    std::vector<HWND> order;
    for (HWND w = d.GetWindow(nullptr, qv::GW_HWNDLAST); w; w = d.GetWindow(w, qv::GW_HWNDPREV)) order.push_back(w);
    return order;
}

inline RECT RectOf(HWND w) {
    RECT r{0, 0, 0, 0};
    qv::Desktop().GetWindowRect(w, &r);
    return r;
}

inline std::string Show(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

}  // namespace x11test
