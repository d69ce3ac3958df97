// The notification-area services of the Linux edition: the program's
// Shell_NotifyIconA over QSystemTrayIcon (qt_shell.cpp). No Qt header here.
#pragma once

#include <string>
#include <vector>

#include "platform/shell.h"

namespace vcl::qt {

class TrayIcons final : public qv::ShellServices {
public:
    TrayIcons();
    ~TrayIcons() override;
    TrayIcons(const TrayIcons&) = delete;
    TrayIcons& operator=(const TrayIcons&) = delete;

    qv::BOOL Shell_NotifyIconA(qv::DWORD dwMessage, qv::NOTIFYICONDATAA* lpData) override;
    // QSystemTrayIcon's message: a tray host's own balloon, or a desktop
    // notification where the host has none.
    qv::BOOL ShowBalloon(qv::HWND hWnd, qv::UINT uID, const std::string& title, const std::string& text) override;

    // A mouse action on the icon (hWnd, uID), as the mouse message Windows
    // sends for it: posts the icon's callback message to its window.
    void Activated(qv::HWND hWnd, qv::UINT uID, qv::LPARAM mouseMessage);
    // Some icon of ours sits in a tray host now.
    bool Docked() const;
    int Count() const { return static_cast<int>(icons_.size()); }

private:
    struct Icon;
    Icon* Find(qv::HWND hWnd, qv::UINT uID);
    static void Apply(Icon& icon, const qv::NOTIFYICONDATAA& data);

    std::vector<Icon*> icons_;
};

// The process's notification area (the default shell services of the Linux
// edition).
TrayIcons& Tray();

}  // namespace vcl::qt
