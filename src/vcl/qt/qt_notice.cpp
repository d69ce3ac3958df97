// The notices of a missing tray host and of a window manager that places
// the windows itself: the freedesktop notification service over D-Bus (org.freedesktop.Notifications) where one runs, else a message
// box of Qt's own, shown without a modal loop so that the verbs, the hot
// corner and a tray host that starts later are all heard meanwhile.
#include "vcl/qt/qt_notice.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QVariantMap>

#include <cstdio>

namespace vcl::qt {

namespace {

constexpr char kService[] = "org.freedesktop.Notifications";

bool Notify(const QString& summary, const QString& text) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    // A service that could be started on demand counts as well: the bus
    // starts it for the call.
    const bool running = bus.interface()->isServiceRegistered(kService);
    const QStringList activatable = bus.interface()->activatableServiceNames();
    if (!running && !activatable.contains(kService)) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, "/org/freedesktop/Notifications", kService,
                                                       "Notify");
    call << QString("Quorvel") << 0u << QString("quorvel") << summary << text
         << QStringList() << QVariantMap() << -1;
    // Asynchronous: a slow service must not hold up the start.
    return bus.send(call);
}

}  // namespace

bool TellIfNoTrayHost(const std::string& text, bool onStderrOnly) {
    if (QSystemTrayIcon::isSystemTrayAvailable()) return false;
    std::fprintf(stderr, "quorvel: %s\n", text.c_str());
    std::fflush(stderr);
    if (onStderrOnly) return true;
    ShowNotice("Quorvel: no system tray", text);
    return true;
}

void ShowNotice(const std::string& summary, const std::string& text) {
    const QString message = QString::fromStdString(text);
    if (Notify(QString::fromStdString(summary), message)) return;
    auto* box = new QMessageBox(QMessageBox::Information, "Quorvel", message, QMessageBox::Ok);
    box->setAttribute(::Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

}  // namespace vcl::qt
