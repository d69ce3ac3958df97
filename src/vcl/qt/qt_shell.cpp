// The notification-area services on Qt: each icon is a StatusNotifierItem of
// the program's own (qt_sni.cpp) when a status notifier host runs on the
// session bus, and otherwise a QSystemTrayIcon, which docks in an XEmbed tray
// host, and docks by itself when a host appears later. A mouse action on the
// icon reaches the icon's window as the shell's callback message does on
// Windows: the icon's message, its id in wParam, the mouse message in lParam,
// posted to the loop.
#include <QSystemTrayIcon>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/shell.h"
#include "vcl/qt/qt_backend.h"
#include "vcl/qt/qt_shell.h"
#include "vcl/qt/qt_sni.h"

namespace vcl::qt {

namespace {

// What Qt reports of a click, as the mouse message Windows sends for it.
qv::LPARAM MouseMessageOf(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Trigger: return qv::WM_LBUTTONDOWN;
        case QSystemTrayIcon::Context: return qv::WM_RBUTTONDOWN;
        case QSystemTrayIcon::MiddleClick: return qv::WM_MBUTTONDOWN;
        case QSystemTrayIcon::DoubleClick: return qv::WM_LBUTTONDBLCLK;
        default: return 0;
    }
}

// The tip is a fixed buffer that need not end in a zero byte.
QString TipOf(const qv::NOTIFYICONDATAA& data) {
    const char* end = static_cast<const char*>(std::memchr(data.szTip, '\0', sizeof data.szTip));
    const size_t length = end ? static_cast<size_t>(end - data.szTip) : sizeof data.szTip;
    return QString::fromUtf8(data.szTip, static_cast<qsizetype>(length));
}

}  // namespace

struct TrayIcons::Icon {
    qv::HWND hWnd = nullptr;
    qv::UINT uID = 0;
    qv::UINT callbackMessage = 0;
    bool hasMessage = false;
    QSystemTrayIcon* tray = nullptr;  // either this
    std::unique_ptr<StatusNotifierItem> sni;  // or this
};

TrayIcons::TrayIcons() = default;

TrayIcons::~TrayIcons() {
    // At process exit the icons go with the connection to the display, and
    // the items with the connection to the bus (which may be gone already).
    for (Icon* icon : icons_) {
        (void)icon->sni.release();
        delete icon;
    }
}

TrayIcons& Tray() {
    static TrayIcons icons;
    return icons;
}

TrayIcons::Icon* TrayIcons::Find(qv::HWND hWnd, qv::UINT uID) {
    auto it = std::find_if(icons_.begin(), icons_.end(),
                           [&](const Icon* icon) { return icon->hWnd == hWnd && icon->uID == uID; });
    return it == icons_.end() ? nullptr : *it;
}

void TrayIcons::Apply(Icon& icon, const qv::NOTIFYICONDATAA& data) {
    if (data.uFlags & qv::NIF_MESSAGE) {
        icon.callbackMessage = data.uCallbackMessage;
        icon.hasMessage = true;
    }
    if ((data.uFlags & qv::NIF_ICON) && data.hIcon) {
        const QIcon& picture = *reinterpret_cast<const QIcon*>(data.hIcon);
        icon.sni ? icon.sni->SetIcon(picture) : icon.tray->setIcon(picture);
    }
    if (data.uFlags & qv::NIF_TIP) icon.sni ? icon.sni->SetToolTip(TipOf(data)) : icon.tray->setToolTip(TipOf(data));
}

qv::BOOL TrayIcons::Shell_NotifyIconA(qv::DWORD dwMessage, qv::NOTIFYICONDATAA* lpData) {
    if (!lpData) return qv::FALSE;
    Icon* icon = Find(lpData->hWnd, lpData->uID);
    switch (dwMessage) {
        case qv::NIM_ADD: {
            if (icon) return qv::FALSE;  // that icon is there already
            BackendQt().Qt();
            auto* added = new Icon{lpData->hWnd, lpData->uID, 0, false, nullptr, nullptr};
            const qv::HWND hWnd = added->hWnd;
            const qv::UINT uID = added->uID;
            added->sni = StatusNotifierItem::Create(
                [this, hWnd, uID](qv::LPARAM mouseMessage) { Activated(hWnd, uID, mouseMessage); });
            icons_.push_back(added);
            if (added->sni) {
                Apply(*added, *lpData);
                return qv::TRUE;
            }
            added->tray = new QSystemTrayIcon();
            Apply(*added, *lpData);
            QObject::connect(added->tray, &QSystemTrayIcon::activated,
                             [this, hWnd, uID](QSystemTrayIcon::ActivationReason reason) {
                                 Activated(hWnd, uID, MouseMessageOf(reason));
                             });
            // Shown whether or not a tray host runs now: Qt docks the icon
            // when one appears, so the program is reachable from then on.
            added->tray->show();
            return qv::TRUE;
        }
        case qv::NIM_MODIFY:
            if (!icon) return qv::FALSE;
            Apply(*icon, *lpData);
            return qv::TRUE;
        case qv::NIM_DELETE:
            if (!icon) return qv::FALSE;
            icons_.erase(std::find(icons_.begin(), icons_.end(), icon));
            if (icon->tray) {
                icon->tray->hide();
                // Deleted from the loop: the removal may come from inside the
                // icon's own signal.
                icon->tray->deleteLater();
            }
            delete icon;
            return qv::TRUE;
        default: return qv::FALSE;
    }
}

void TrayIcons::Activated(qv::HWND hWnd, qv::UINT uID, qv::LPARAM mouseMessage) {
    Icon* icon = Find(hWnd, uID);
    if (!icon || !icon->hasMessage || !mouseMessage) return;
    const qv::UINT message = icon->callbackMessage;
    // Posted, as the shell posts it: the menu it opens runs from the loop,
    // not from inside the icon's mouse handling.
    BackendQt().PostCall([hWnd, uID, message, mouseMessage] {
        FormWindow* fw = BackendQt().FindForm(hWnd);
        if (!fw) return;  // the window has gone meanwhile
        TMessage m{message, static_cast<qv::WPARAM>(uID), mouseMessage, 0};
        vcl::DeliverMessage(*fw->form, m);
    });
}

qv::BOOL TrayIcons::ShowBalloon(qv::HWND hWnd, qv::UINT uID, const std::string& title, const std::string& text) {
    Icon* icon = Find(hWnd, uID);
    if (!icon) return qv::FALSE;
    if (icon->sni)
        return icon->sni->Registered() &&
                       icon->sni->ShowMessage(QString::fromStdString(title), QString::fromStdString(text))
                   ? qv::TRUE
                   : qv::FALSE;
    if (!icon->tray->isVisible()) return qv::FALSE;
    icon->tray->showMessage(QString::fromStdString(title), QString::fromStdString(text),
                            QSystemTrayIcon::Information, 10000);
    return qv::TRUE;
}

bool TrayIcons::Docked() const {
    return std::any_of(icons_.begin(), icons_.end(), [](const Icon* icon) {
        return icon->sni ? icon->sni->Registered()
                         : icon->tray->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
    });
}

}  // namespace vcl::qt

namespace qv {

ShellServices& DefaultShell() { return vcl::qt::Tray(); }

}  // namespace qv
