// The notify-icon services on the real shell under Wine (the test display
// runs a tray host): our record as shell32 gets it, adding and deleting, and
// the icon coming back when the taskbar announces a restart.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/shell.h"
#include "vcl/Forms.h"
#include "vcl/win32/win32_backend.h"
#include "platform/win32/win32_shell.h"

namespace {

using qv::win32::ToNativeNotifyIcon;

qv::NOTIFYICONDATAA TrayRecord(qv::HWND window, qv::UINT flags) {
    qv::NOTIFYICONDATAA data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = 100;
    data.uFlags = flags;
    data.uCallbackMessage = 1025;
    data.hIcon = reinterpret_cast<qv::HICON>(LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION)));
    std::strcpy(data.szTip, "Quorvel ver.1.7");
    return data;
}

TEST(Win32NotifyIconRecord, AddCarriesEveryFieldInTheOriginalLayout) {
    const qv::NOTIFYICONDATAA ours = TrayRecord(reinterpret_cast<qv::HWND>(0x1234), 7);
    const ::NOTIFYICONDATAA native = ToNativeNotifyIcon(ours);
    EXPECT_EQ(native.cbSize, static_cast<DWORD>(NOTIFYICONDATAA_V1_SIZE));
#ifndef _WIN64
    EXPECT_EQ(native.cbSize, 88u);  // what the shipped 32-bit program announces
#endif
    EXPECT_EQ(native.hWnd, reinterpret_cast<::HWND>(0x1234));
    EXPECT_EQ(native.uID, 100u);
    EXPECT_EQ(native.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
    EXPECT_EQ(native.uCallbackMessage, 1025u);
    EXPECT_EQ(native.hIcon, reinterpret_cast<::HICON>(ours.hIcon));
    EXPECT_STREQ(native.szTip, "Quorvel ver.1.7");
}

// The fields uFlags does not name are not passed on, whatever the record held.
TEST(Win32NotifyIconRecord, DeleteCarriesOnlyTheIconsIdentity) {
    qv::NOTIFYICONDATAA ours = TrayRecord(reinterpret_cast<qv::HWND>(0x1234), 0);
    const ::NOTIFYICONDATAA native = ToNativeNotifyIcon(ours);
    EXPECT_EQ(native.uFlags, 0u);
    EXPECT_EQ(native.uID, 100u);
    EXPECT_EQ(native.hWnd, reinterpret_cast<::HWND>(0x1234));
    EXPECT_EQ(native.uCallbackMessage, 0u);
    EXPECT_EQ(native.hIcon, nullptr);
    EXPECT_STREQ(native.szTip, "");
}

TEST(Win32NotifyIconRecord, TipWithoutItsZeroIsCutToFit) {
    qv::NOTIFYICONDATAA ours = TrayRecord(nullptr, NIF_TIP);
    std::memset(ours.szTip, 'x', sizeof ours.szTip);
    const ::NOTIFYICONDATAA native = ToNativeNotifyIcon(ours);
    EXPECT_EQ(std::string(native.szTip), std::string(63, 'x'));
}

// --- on the real shell ----------------------------------------------------------------------

class Win32NotifyIcon : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<TApplication>();
        app->CreateForm(form);
        window = form->Handle;
    }
    void TearDown() override {
        qv::NOTIFYICONDATAA gone = TrayRecord(window, 0);
        qv::DefaultShell().Shell_NotifyIconA(NIM_DELETE, &gone);
        app.reset();
    }
    // Whether the shell shows the icon now: only an icon it has can be modified.
    bool ShellHasIcon() {
        ::NOTIFYICONDATAA probe = ToNativeNotifyIcon(TrayRecord(window, NIF_TIP));
        return ::Shell_NotifyIconA(NIM_MODIFY, &probe) != FALSE;
    }
    void AnnounceTaskbar() {
        SendMessageW(reinterpret_cast<::HWND>(window), qv::win32::TaskbarCreatedMessage(), 0, 0);
    }

    std::unique_ptr<TApplication> app;
    TForm* form = nullptr;
    qv::HWND window = nullptr;
};

TEST_F(Win32NotifyIcon, AddThenDeleteOnTheRealShell) {
    qv::NOTIFYICONDATAA add = TrayRecord(window, 7);
    if (!qv::DefaultShell().Shell_NotifyIconA(NIM_ADD, &add)) GTEST_SKIP() << "no notification area";
    EXPECT_TRUE(ShellHasIcon());
    qv::NOTIFYICONDATAA remove = TrayRecord(window, 0);
    EXPECT_TRUE(qv::DefaultShell().Shell_NotifyIconA(NIM_DELETE, &remove));
    EXPECT_FALSE(ShellHasIcon());
    EXPECT_FALSE(qv::DefaultShell().Shell_NotifyIconA(NIM_DELETE, &remove));
}

// The shell restarted (Explorer crashed, say): its new taskbar has no icons
// and announces itself; the program's icon comes back.
TEST_F(Win32NotifyIcon, IconComesBackWhenTheTaskbarIsCreatedAgain) {
    qv::NOTIFYICONDATAA add = TrayRecord(window, 7);
    if (!qv::DefaultShell().Shell_NotifyIconA(NIM_ADD, &add)) GTEST_SKIP() << "no notification area";
    ::NOTIFYICONDATAA lost = ToNativeNotifyIcon(TrayRecord(window, 0));
    ASSERT_TRUE(::Shell_NotifyIconA(NIM_DELETE, &lost));  // gone with the old shell
    ASSERT_FALSE(ShellHasIcon());
    AnnounceTaskbar();
    EXPECT_TRUE(ShellHasIcon());
}

TEST_F(Win32NotifyIcon, DeletedIconStaysDeletedWhenTheTaskbarIsCreatedAgain) {
    qv::NOTIFYICONDATAA add = TrayRecord(window, 7);
    if (!qv::DefaultShell().Shell_NotifyIconA(NIM_ADD, &add)) GTEST_SKIP() << "no notification area";
    qv::NOTIFYICONDATAA remove = TrayRecord(window, 0);
    qv::DefaultShell().Shell_NotifyIconA(NIM_DELETE, &remove);
    AnnounceTaskbar();
    EXPECT_FALSE(ShellHasIcon());
}

}  // namespace
