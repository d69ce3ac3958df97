// A simulated notification area for the tests: it keeps the icons that were
// added, records every call with a copy of its record, and gives the callback
// message that a mouse action on an icon would send to its window.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/shell.h"

namespace qv {

class SimShell : public ShellServices {
public:
    struct Call {
        DWORD message;          // NIM_ADD, NIM_MODIFY, NIM_DELETE
        NOTIFYICONDATAA data;   // the record as passed
        BOOL result;
    };
    // The message the shell sends to an icon's window for a mouse action.
    struct CallbackMessage {
        HWND hWnd;
        UINT message;   // the icon's uCallbackMessage
        WPARAM wParam;  // the icon's uID
        LPARAM lParam;  // the mouse message
    };

    // --- setting up ----------------------------------------------------------
    // Without a notification area (the shell not running) every call fails.
    void SetAvailable(bool available) { available_ = available; }
    // Runs inside every call, after it took effect (for tests that look at
    // the program at that moment).
    void OnCall(std::function<void(const Call&)> hook) { onCall_ = std::move(hook); }

    // --- inspecting ----------------------------------------------------------
    const std::vector<Call>& Calls() const { return calls_; }
    // The icons in the notification area now, in order of adding.
    const std::vector<NOTIFYICONDATAA>& Icons() const { return icons_; }
    std::optional<NOTIFYICONDATAA> Find(HWND hWnd, UINT uID) const;
    struct Balloon {
        HWND hWnd;
        UINT uID;
        std::string title;
        std::string text;
    };
    // The balloons shown, in order.
    const std::vector<Balloon>& Balloons() const { return balloons_; }
    // The callback message for `mouseMessage` over the one icon there is;
    // throws std::logic_error when there is not exactly one.
    CallbackMessage MouseMessage(UINT mouseMessage) const;

    // --- the service ---------------------------------------------------------
    BOOL Shell_NotifyIconA(DWORD dwMessage, NOTIFYICONDATAA* lpData) override;
    BOOL ShowBalloon(HWND hWnd, UINT uID, const std::string& title, const std::string& text) override;

private:
    bool available_ = true;
    std::vector<NOTIFYICONDATAA> icons_;
    std::vector<Call> calls_;
    std::vector<Balloon> balloons_;
    std::function<void(const Call&)> onCall_;
};

}  // namespace qv
