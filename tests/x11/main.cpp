// The X11 backend tests: GoogleTest's main, on the display that
// scripts/with-openbox.sh provides. The same program also plays the parts
// the tests need in processes of their own:
//   --hold-instance NAME   takes the single-instance name, prints "owner" or
//                          "exists", and reads the pointer every 50 ms (as the
//                          hot corner does) until killed
//   --hold-instance NAME --listen
//                          the same, and listens for later copies: prints
//                          "called" for each call that reaches it and
//                          "request N" for each command, which it never
//                          answers
//   --ask NAME COMMAND MS  asks the copy that holds the name for a command,
//                          as a verb's caller does, waiting MS milliseconds:
//                          prints "answered STATUS", "nocopy", "noanswer"
//                          or "ended"
//   --all-services         calls every service once and prints the results
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/desktop.h"
#include "platform/kernel.h"
#include "platform/x11/x11_display.h"

namespace {

int HoldInstance(const char* name, bool listen) {
    // The message loop's part: its descriptors, polled between the reads.
    std::vector<pollfd> watched;
    std::vector<std::function<bool()>> onReadable;
    qv::x11::SetDescriptorWatch([&](int fd, std::function<bool()> callback) {
        watched.push_back({fd, POLLIN, 0});
        onReadable.push_back(std::move(callback));
    });
    qv::HANDLE h = qv::CreateMutexA(nullptr, qv::FALSE, name);
    const bool exists = qv::GetLastError() == qv::ERROR_ALREADY_EXISTS;
    std::printf("%s\n", !h ? "failed" : exists ? "exists" : "owner");
    std::fflush(stdout);
    if (listen) {
        qv::Kernel().ListenForLaterCopies(name, [] {
            std::printf("called\n");
            std::fflush(stdout);
        });
        qv::Kernel().ListenForRequests(name, [](qv::DWORD command, auto, auto) {
            std::printf("request %u\n", static_cast<unsigned>(command));
            std::fflush(stdout);
        });
        std::printf("listening %s\n", !watched.empty() ? "yes" : "no");
        std::fflush(stdout);
    }
    for (;;) {
        qv::POINT p;
        qv::Desktop().GetCursorPos(&p);
        if (watched.empty()) {
            ::usleep(50000);
            continue;
        }
        if (::poll(watched.data(), watched.size(), 50) <= 0) continue;
        for (size_t i = 0; i < watched.size(); i++)
            if (watched[i].revents && !onReadable[i]()) watched[i].fd = -1;
    }
}

// Calls the copy that holds the name, as a later copy does; prints TRUE or FALSE.
int CallCopy(const char* name) {
    std::printf("%s\n", qv::Kernel().CallRunningCopy(name) ? "TRUE" : "FALSE");
    return 0;
}

int Ask(const char* name, const char* command, const char* ms) {
    qv::DWORD status = 0;
    using R = qv::KernelServices::AskResult;
    switch (qv::Kernel().AskRunningCopy(name, static_cast<qv::DWORD>(std::atoi(command)),
                                        static_cast<qv::DWORD>(std::atoi(ms)), false, &status, nullptr)) {
    case R::Answered: std::printf("answered %u\n", static_cast<unsigned>(status)); break;
    case R::NoCopy: std::printf("nocopy\n"); break;
    case R::NoAnswer: std::printf("noanswer\n"); break;
    case R::Ended: std::printf("ended\n"); break;
    }
    return 0;
}

int AllServices() {
    using namespace qv;
    DesktopServices& d = Desktop();
    const x11::DisplayStatus status = x11::CheckDisplay();
    std::printf("state %d\n", static_cast<int>(status.state));
    std::printf("problem %s\n", status.problem.c_str());
    RECT r{1, 2, 3, 4};
    POINT p{5, 6};
    const HWND any = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x400001));
    std::printf("GetWindow %p\n", static_cast<void*>(d.GetWindow(nullptr, GW_HWNDLAST)));
    std::printf("IsWindowVisible %d\n", d.IsWindowVisible(any));
    std::printf("GetWindowLongA %d %d\n", d.GetWindowLongA(any, GWL_STYLE), d.GetWindowLongA(any, GWL_EXSTYLE));
    std::printf("GetWindowRect %d\n", d.GetWindowRect(any, &r));
    std::printf("MoveWindow %d\n", d.MoveWindow(any, 0, 0, 10, 10, TRUE));
    std::printf("SendMessageA %d\n", static_cast<int>(d.SendMessageA(any, WM_SYSCOMMAND, SC_CLOSE, 0)));
    const BOOL area = d.SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
    std::printf("SystemParametersInfoA %d %d,%d %d,%d\n", area, r.left, r.top, r.right, r.bottom);
    std::printf("GetSystemMetrics %d %d %d\n", d.GetSystemMetrics(SM_CXSCREEN), d.GetSystemMetrics(SM_CYSCREEN),
                d.GetSystemMetrics(SM_CYCAPTION));
    std::printf("GetCursorPos %d\n", d.GetCursorPos(&p));
    std::printf("SetForegroundWindow %d\n", d.SetForegroundWindow(any));
    std::printf("ShowWindow %d\n", d.ShowWindow(any, SW_HIDE));
    HANDLE h = CreateMutexA(nullptr, FALSE, "Quorvel");
    std::printf("CreateMutexA %s %u\n", h ? "handle" : "null", GetLastError());
    d.EndCommand();
    const DesktopServices::Outcome outcome = d.LastOutcome();
    std::printf("reached %d %s\n", outcome.reached ? 1 : 0, outcome.why.c_str());
    return 0;
}

// Each case is a command of its own: what one left in flight is confirmed
// (or named in the log) before the next begins, and the bound starts full.
class CommandPerCase : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { qv::Desktop().EndCommand(); }
    void OnTestEnd(const ::testing::TestInfo&) override { qv::Desktop().EndCommand(); }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && !std::strcmp(argv[1], "--hold-instance"))
        return HoldInstance(argv[2], argc == 4 && !std::strcmp(argv[3], "--listen"));
    if (argc == 3 && !std::strcmp(argv[1], "--call")) return CallCopy(argv[2]);
    if (argc == 5 && !std::strcmp(argv[1], "--ask")) return Ask(argv[2], argv[3], argv[4]);
    if (argc == 2 && !std::strcmp(argv[1], "--all-services")) return AllServices();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new CommandPerCase);
    return RUN_ALL_TESTS();
}
