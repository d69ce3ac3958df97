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
#include <utility>
#include <vector>

#include "platform/desktop.h"
#include "platform/wintypes.h"

namespace x11test {

using qv::HWND;
using qv::RECT;

inline HWND Handle(std::uint32_t id) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(id)); }

// In a child process: becomes the program args[0] (looked up in PATH when it
// has no slash), or ends with 127.
[[noreturn]] inline void Exec(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

struct RunResult {
    int exitCode = -1;  // -1: killed by a signal
    std::string out;    // stdout
    std::string err;    // stderr
};

// Runs a program to its end. `env` entries "NAME=value" are set, "NAME"
// alone is removed from the environment first.
inline RunResult RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
        for (const auto& e : env) {
            const size_t eq = e.find('=');
            if (eq == std::string::npos) ::unsetenv(e.c_str());
            else ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        Exec(args);
    }
    ::close(out[1]);
    ::close(err[1]);
    RunResult result;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    while (open > 0 && ::poll(fds, 2, 60000) > 0) {
        for (int i = 0; i < 2; i++) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                open--;
            } else {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) ::close(f.fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // What the test asks the services next is a new command: another
    // program has acted meanwhile.
    qv::Desktop().EndCommand();
    return result;
}

// A program running beside the test, read one line at a time; killed (if
// still running) when the object goes.
class TestProcess {
public:
    explicit TestProcess(const std::vector<std::string>& args) {
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            Exec(args);
        }
        ::close(out[1]);
        out_ = out[0];
    }
    TestProcess(TestProcess&& other) noexcept
        : pid_(std::exchange(other.pid_, -1)), out_(std::exchange(other.out_, -1)), buffer_(std::move(other.buffer_)) {}
    TestProcess(const TestProcess&) = delete;
    TestProcess& operator=(const TestProcess&) = delete;
    ~TestProcess() {
        Kill();
        if (out_ >= 0) ::close(out_);
    }

    // The next line of its output, without the newline; "" if none comes
    // within 10 s.
    std::string Line() {
        pollfd p{out_, POLLIN, 0};
        while (buffer_.find('\n') == std::string::npos && ::poll(&p, 1, 10000) > 0) {
            char chunk[256];
            const ssize_t n = ::read(out_, chunk, sizeof chunk);
            if (n <= 0) break;
            buffer_.append(chunk, static_cast<size_t>(n));
        }
        const size_t end = buffer_.find('\n');
        if (end == std::string::npos) return "";
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
    }
    pid_t Pid() const { return pid_; }
    // Ends it at once, as kill -9 does.
    void Kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // Whether it has ended by itself.
    bool Exited() {
        if (pid_ <= 0) return true;
        if (::waitpid(pid_, nullptr, WNOHANG) != pid_) return false;
        pid_ = -1;
        return true;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
};

// One quorvel-test-window process and its windows, once all are managed.
class TestWindow {
public:
    explicit TestWindow(std::vector<std::string> options) : process_(WithProgram(std::move(options))) {
        // "ready 0x... 0x..." once the window manager has every window.
        const std::string line = process_.Line();
        if (line.compare(0, 6, "ready ") != 0) throw std::runtime_error("test window did not start: " + line);
        for (size_t at = 6; at < line.size();) {
            char* end = nullptr;
            const unsigned long id = std::strtoul(line.c_str() + at, &end, 16);
            if (end == line.c_str() + at) break;
            windows_.push_back(Handle(static_cast<std::uint32_t>(id)));
            at = static_cast<size_t>(end - line.c_str());
        }
        // New windows (their ids may be those of windows gone before): what
        // the services knew of the display is old.
        qv::Desktop().EndCommand();
    }

    HWND Window(size_t i = 0) const { return windows_.at(i); }
    void Kill() { process_.Kill(); }
    bool Exited() { return process_.Exited(); }

private:
    static std::vector<std::string> WithProgram(std::vector<std::string> options) {
        options.insert(options.begin(), QUORVEL_TEST_WINDOW);
        return options;
    }
    TestProcess process_;
    std::vector<HWND> windows_;
};

// Polls `done` every 5 ms for up to `ms`. Each poll is a command of its
// own, as a program's later look is: the services read afresh.
inline bool Eventually(const std::function<bool()>& done, int ms = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        qv::Desktop().EndCommand();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    qv::Desktop().EndCommand();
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

inline bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::string Show(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

}  // namespace x11test
