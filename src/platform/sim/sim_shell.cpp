// The simulated notification area.
#include "platform/sim/sim_shell.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace qv {

namespace {

// Keeps an in-memory list of tray icons, each identified by its window and id together.
// Shell_NotifyIconA changes that list, and Find, MouseMessage and ShowBalloon read it, so an icon
// must be added before they can succeed. Calls and balloons are logged in separate lists.
bool Same(const NOTIFYICONDATAA& a, HWND hWnd, UINT uID) { return a.hWnd == hWnd && a.uID == uID; }

}  // namespace

std::optional<NOTIFYICONDATAA> SimShell::Find(HWND hWnd, UINT uID) const {
    for (const auto& icon : icons_)
        if (Same(icon, hWnd, uID)) return icon;
    return std::nullopt;
}

SimShell::CallbackMessage SimShell::MouseMessage(UINT mouseMessage) const {
    // Guards front(), which is undefined on an empty list.
    if (icons_.size() != 1) throw std::logic_error("SimShell: expected exactly one icon in the notification area");
    const NOTIFYICONDATAA& icon = icons_.front();
    return {icon.hWnd, icon.uCallbackMessage, icon.uID, static_cast<LPARAM>(mouseMessage)};
}

BOOL SimShell::Shell_NotifyIconA(DWORD dwMessage, NOTIFYICONDATAA* lpData) {
    Call call{dwMessage, {}, FALSE};
    // A null record is still logged, with zeroed data and a FALSE result.
    if (lpData) std::memcpy(&call.data, lpData, sizeof call.data);
    if (available_ && lpData) {
        auto it = std::find_if(icons_.begin(), icons_.end(),
                               [&](const NOTIFYICONDATAA& i) { return Same(i, lpData->hWnd, lpData->uID); });
        switch (dwMessage) {
            case NIM_ADD:
                // Adding a pair already present fails and leaves the existing icon as it was.
                if (it == icons_.end()) {
                    NOTIFYICONDATAA icon = *lpData;
                    icon.szTip[sizeof icon.szTip - 1] = '\0';
                    icons_.push_back(icon);
                    call.result = TRUE;
                }
                break;
            case NIM_MODIFY:
                if (it != icons_.end()) {
                    // Only flagged fields change: with NIF_TIP alone, the tip is replaced while
                    // hIcon and uCallbackMessage stay.
                    if (lpData->uFlags & NIF_MESSAGE) it->uCallbackMessage = lpData->uCallbackMessage;
                    if (lpData->uFlags & NIF_ICON) it->hIcon = lpData->hIcon;
                    if (lpData->uFlags & NIF_TIP) std::memcpy(it->szTip, lpData->szTip, sizeof it->szTip);
                    call.result = TRUE;
                }
                break;
            case NIM_DELETE:
                if (it != icons_.end()) {
                    icons_.erase(it);
                    call.result = TRUE;
                }
                break;
            default: break;
        }
    }
    calls_.push_back(call);
    // The hook gets the local call, not the element in calls_, so a nested call that grows the
    // vector cannot invalidate its reference.
    if (onCall_) onCall_(call);
    return call.result;
}

ShellServices& DefaultShell() {
    static SimShell empty;
    return empty;
}

BOOL SimShell::ShowBalloon(HWND hWnd, UINT uID, const std::string& title, const std::string& text) {
    // A refused balloon leaves no trace, and neither outcome reaches calls_ or the hook.
    if (!available_ || !Find(hWnd, uID)) return FALSE;
    balloons_.push_back({hWnd, uID, title, text});
    return TRUE;
}

}  // namespace qv
