// The channel a verb travels by, on the real Win32 calls: the running copy's
// listener and a caller in this one process (a message sent to a window of
// the sending thread is handled inside the send). A command is to run only
// while its caller still waits for it; a caller that does not say how long
// it waits (an older copy) is waited for as long as its window lives.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/kernel.h"

#include <windows.h>

namespace {

constexpr char kName[] = "Quorvel-channel-test";

struct Heard {
    qv::DWORD command;
    bool waitingWhenHeard;
    qv::KernelServices::CopyWaiting waiting;
};

std::vector<Heard>& Listen() {
    static std::vector<Heard> heard;
    static const bool listening = [] {
        qv::DefaultKernel().ListenForRequests(kName, [](qv::DWORD command, qv::KernelServices::CopyAnswer,
                                                       qv::KernelServices::CopyWaiting waiting) {
            heard.push_back({command, waiting(), waiting});
        });
        return true;
    }();
    (void)listening;
    heard.clear();
    return heard;
}

// Sends the listener a request as a caller of `bytes` bytes does, from a
// window of this test's: the command, a serial and (in twelve bytes) the wait.
bool SendRequest(::HWND from, std::uint32_t command, std::uint32_t waitMs, ::DWORD bytes) {
    const std::uint32_t data[3] = {command, 7, waitMs};
    ::COPYDATASTRUCT copy{0x51564231, bytes, const_cast<std::uint32_t*>(data)};
    ::HWND listener = ::FindWindowExW(HWND_MESSAGE, nullptr, L"QuorvelCopies", L"Quorvel-channel-test");
    return listener && ::SendMessageW(listener, WM_COPYDATA, reinterpret_cast<::WPARAM>(from),
                                      reinterpret_cast<::LPARAM>(&copy)) == TRUE;
}

::HWND CallerWindow() {
    return ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

// Polls `done` until it holds, for at most ten seconds.
bool Eventually(const std::function<bool()>& done) {
    const ::ULONGLONG end = ::GetTickCount64() + 10000;
    while (!done() && ::GetTickCount64() < end) ::Sleep(10);
    return done();
}

TEST(Win32Channel, ACommandIsWaitedForWhileItsCallerWaitsAndNoLonger) {
    std::vector<Heard>& heard = Listen();
    qv::DWORD status = 0;
    EXPECT_EQ(qv::DefaultKernel().AskRunningCopy(kName, 4, 300, false, &status, nullptr),
              qv::KernelServices::AskResult::NoAnswer);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].command, 4u);
    EXPECT_TRUE(heard[0].waitingWhenHeard);
    // The caller gave up: the command is no longer waited for.
    EXPECT_FALSE(heard[0].waiting());
}

TEST(Win32Channel, ACallersTimeEndsItsWaitThoughItsWindowLives) {
    std::vector<Heard>& heard = Listen();
    ::HWND from = CallerWindow();
    ASSERT_TRUE(from);
    ASSERT_TRUE(SendRequest(from, 2, 50, 12));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(Eventually([&] { return !heard[0].waiting(); }));
    ::DestroyWindow(from);
}

TEST(Win32Channel, ACallerThatDoesNotSayItsTimeIsWaitedForWhileItsWindowLives) {
    std::vector<Heard>& heard = Listen();
    ::HWND from = CallerWindow();
    ASSERT_TRUE(from);
    ASSERT_TRUE(SendRequest(from, 3, 0, 8));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].command, 3u);
    EXPECT_TRUE(heard[0].waiting());
    ::DestroyWindow(from);
    EXPECT_FALSE(heard[0].waiting());
    // Neither another size nor another tag is a request.
    ::HWND other = CallerWindow();
    EXPECT_FALSE(SendRequest(other, 3, 0, 4));
    ::DestroyWindow(other);
    EXPECT_EQ(heard.size(), 1u);
}

}  // namespace
