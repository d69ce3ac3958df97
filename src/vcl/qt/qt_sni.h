// The icon as a StatusNotifierItem on the session bus, for the tray hosts
// that show no XEmbed icons (KDE Plasma, lxqt-panel's and xfce4-panel's
// status notifier trays). QSystemTrayIcon serves those too, but gives a right
// click no way to reach the program unless the icon carries a menu for the
// host to draw, and the program draws its menus itself. Here the item answers
// the host's calls directly: Activate is the left button, ContextMenu the
// right one, SecondaryActivate the middle one. For the hosts that call no
// ContextMenu and open an exported menu instead (xfce4-panel), a menu is
// exported whose opening counts as the right button: the host is made to drop
// it at once (its menu path changes), and the program's own menu opens once
// the host has let the pointer go.
#pragma once

#include <QIcon>
#include <QString>

#include <functional>
#include <memory>

#include "platform/wintypes.h"

namespace vcl::qt {

class StatusNotifierItem {
public:
    using MouseHandler = std::function<void(qv::LPARAM mouseMessage)>;

    // An item registered with the session's StatusNotifierWatcher, or null
    // when no status notifier host runs (the XEmbed icon serves then).
    static std::unique_ptr<StatusNotifierItem> Create(MouseHandler onMouse);
    ~StatusNotifierItem();
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

    void SetIcon(const QIcon& icon);
    void SetToolTip(const QString& tip);
    // A desktop notification, as status notifier hosts have no balloons.
    bool ShowMessage(const QString& title, const QString& text);
    // The watcher took the item, and a host shows it.
    bool Registered() const;

    struct Impl;

private:
    explicit StatusNotifierItem(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace vcl::qt
