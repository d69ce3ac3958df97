// The notification-area services on the real shell: Shell_NotifyIconA with
// our record translated to shell32's. The icons added are remembered so they
// can be added again when the shell restarts (Explorer crashed or was
// restarted); without that the program would sit in memory with no icon and
// no way to reach its menus.
#include "platform/shell.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win32/win32_shell.h"
#include "platform/win32/win32_text.h"

namespace qv::win32 {

namespace {

::HWND Native(qv::HWND h) { return reinterpret_cast<::HWND>(h); }

// The icons the shell should be showing, as last added or modified.
std::vector<::NOTIFYICONDATAA>& AddedIcons() {
    static std::vector<::NOTIFYICONDATAA> icons;
    return icons;
}

std::vector<::NOTIFYICONDATAA>::iterator FindIcon(::HWND window, UINT id) {
    auto& icons = AddedIcons();
    return std::find_if(icons.begin(), icons.end(),
                        [&](const ::NOTIFYICONDATAA& d) { return d.hWnd == window && d.uID == id; });
}

// Folds a NIM_MODIFY into the remembered record: only the fields it names.
void Merge(::NOTIFYICONDATAA& into, const ::NOTIFYICONDATAA& change) {
    if (change.uFlags & NIF_MESSAGE) into.uCallbackMessage = change.uCallbackMessage;
    if (change.uFlags & NIF_ICON) into.hIcon = change.hIcon;
    if (change.uFlags & NIF_TIP) std::memcpy(into.szTip, change.szTip, sizeof into.szTip);
    into.uFlags |= change.uFlags & (NIF_MESSAGE | NIF_ICON | NIF_TIP);
}

class Win32Shell final : public ShellServices {
public:
    BOOL Shell_NotifyIconA(DWORD dwMessage, qv::NOTIFYICONDATAA* lpData) override {
        if (!lpData) return FALSE;
        ::NOTIFYICONDATAA native = ToNativeNotifyIcon(*lpData);
        const BOOL ok = ::Shell_NotifyIconA(dwMessage, &native);
        auto& icons = AddedIcons();
        auto known = FindIcon(native.hWnd, native.uID);
        switch (dwMessage) {
            // Remembered even when the shell refused it: with no taskbar yet,
            // the icon appears once the taskbar announces itself.
            case NIM_ADD:
                if (known != icons.end()) *known = native;
                else icons.push_back(native);
                // A copy started "as administrator" would otherwise never
                // hear the (unelevated) shell announce its new taskbar.
                ::ChangeWindowMessageFilterEx(native.hWnd, TaskbarCreatedMessage(), MSGFLT_ALLOW, nullptr);
                break;
            case NIM_MODIFY:
                if (known != icons.end()) Merge(*known, native);
                break;
            case NIM_DELETE:
                if (known != icons.end()) icons.erase(known);
                break;
            default: break;
        }
        return ok;
    }

    BOOL ShowBalloon(HWND hWnd, UINT uID, const std::string& title, const std::string& text) override {
        // The wide record, so the Japanese text needs no code page; its
        // version 2 size is the one every shell since Windows 2000 takes.
        ::NOTIFYICONDATAW nid{};
        nid.cbSize = NOTIFYICONDATAW_V2_SIZE;
        nid.hWnd = Native(hWnd);
        nid.uID = uID;
        nid.uFlags = NIF_INFO;
        nid.dwInfoFlags = NIIF_INFO;
        nid.uTimeout = 10000;
        const std::wstring wideTitle = Widen(title);
        const std::wstring wideText = Widen(text);
        wideTitle.copy(nid.szInfoTitle, std::size(nid.szInfoTitle) - 1);
        wideText.copy(nid.szInfo, std::size(nid.szInfo) - 1);
        return ::Shell_NotifyIconW(NIM_MODIFY, &nid);
    }
};

}  // namespace

#ifndef _WIN64
static_assert(NOTIFYICONDATAA_V1_SIZE == 88, "the original ANSI record is 88 bytes on 32-bit Windows");
#endif

::NOTIFYICONDATAA ToNativeNotifyIcon(const qv::NOTIFYICONDATAA& data) {
    ::NOTIFYICONDATAA native{};
    native.cbSize = NOTIFYICONDATAA_V1_SIZE;
    native.hWnd = Native(data.hWnd);
    native.uID = data.uID;
    native.uFlags = data.uFlags & (NIF_MESSAGE | NIF_ICON | NIF_TIP);
    if (data.uFlags & NIF_MESSAGE) native.uCallbackMessage = data.uCallbackMessage;
    if (data.uFlags & NIF_ICON) native.hIcon = reinterpret_cast<::HICON>(data.hIcon);
    if (data.uFlags & NIF_TIP) {
        // Our record's tip and the version 1 tip are both 64 bytes; a tip
        // without its zero is cut rather than read past.
        static_assert(sizeof data.szTip <= sizeof native.szTip, "tip sizes");
        const size_t length = strnlen(data.szTip, sizeof data.szTip - 1);
        std::memcpy(native.szTip, data.szTip, length);
        native.szTip[length] = '\0';
    }
    return native;
}

UINT TaskbarCreatedMessage() {
    static const UINT message = ::RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

int RestoreNotifyIcons(::HWND window) {
    int restored = 0;
    for (::NOTIFYICONDATAA& icon : AddedIcons()) {
        if (icon.hWnd != window) continue;
        ::NOTIFYICONDATAA copy = icon;
        if (::Shell_NotifyIconA(NIM_ADD, &copy)) restored++;
    }
    return restored;
}

}  // namespace qv::win32

namespace qv {

ShellServices& DefaultShell() {
    static win32::Win32Shell shell;
    return shell;
}

}  // namespace qv
