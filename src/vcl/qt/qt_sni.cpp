// The StatusNotifierItem and its stand-in menu on the session bus, answered by
// hand (QDBusVirtualObject): the item's calls become the mouse messages of a
// click on the icon, and the menu exists only so that the hosts that open a
// menu on a right click tell the program when they do.
#include "vcl/qt/qt_sni.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace vcl::qt {

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kMenuInterface = QStringLiteral("com.canonical.dbusmenu");
const QString kMenuPath = QStringLiteral("/StatusNotifierMenu");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// One picture of the icon, as the protocol has it: ARGB32 in network byte
// order.
struct SniPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;
};
using SniPixmaps = QList<SniPixmap>;

struct SniToolTip {
    QString iconName;
    SniPixmaps pixmaps;
    QString title;
    QString text;
};

// A menu item with its children, as GetLayout returns it.
struct MenuLayout {
    int id = 0;
    QVariantMap properties;
    QVariantList children;  // each a QDBusVariant of a MenuLayout
};

struct MenuItemProperties {
    int id = 0;
    QVariantMap properties;
};
using MenuItemPropertiesList = QList<MenuItemProperties>;

}  // namespace
}  // namespace vcl::qt

Q_DECLARE_METATYPE(vcl::qt::SniPixmap)
Q_DECLARE_METATYPE(vcl::qt::SniToolTip)
Q_DECLARE_METATYPE(vcl::qt::MenuLayout)
Q_DECLARE_METATYPE(vcl::qt::MenuItemProperties)

namespace vcl::qt {
namespace {

QDBusArgument& operator<<(QDBusArgument& arg, const SniPixmap& p) {
    arg.beginStructure();
    arg << p.width << p.height << p.argb;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, SniPixmap& p) {
    arg.beginStructure();
    arg >> p.width >> p.height >> p.argb;
    arg.endStructure();
    return arg;
}
QDBusArgument& operator<<(QDBusArgument& arg, const SniToolTip& t) {
    arg.beginStructure();
    arg << t.iconName << t.pixmaps << t.title << t.text;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, SniToolTip& t) {
    arg.beginStructure();
    arg >> t.iconName >> t.pixmaps >> t.title >> t.text;
    arg.endStructure();
    return arg;
}
QDBusArgument& operator<<(QDBusArgument& arg, const MenuLayout& m) {
    arg.beginStructure();
    arg << m.id << m.properties;
    arg.beginArray(qMetaTypeId<QDBusVariant>());
    for (const QVariant& child : m.children) arg << child.value<QDBusVariant>();
    arg.endArray();
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, MenuLayout& m) {
    arg.beginStructure();
    arg >> m.id >> m.properties;
    arg.beginArray();
    m.children.clear();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        m.children.push_back(QVariant::fromValue(child));
    }
    arg.endArray();
    arg.endStructure();
    return arg;
}
QDBusArgument& operator<<(QDBusArgument& arg, const MenuItemProperties& m) {
    arg.beginStructure();
    arg << m.id << m.properties;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, MenuItemProperties& m) {
    arg.beginStructure();
    arg >> m.id >> m.properties;
    arg.endStructure();
    return arg;
}

void RegisterTypes() {
    static const bool once = [] {
        qDBusRegisterMetaType<SniPixmap>();
        qDBusRegisterMetaType<SniPixmaps>();
        qDBusRegisterMetaType<SniToolTip>();
        qDBusRegisterMetaType<MenuLayout>();
        qDBusRegisterMetaType<MenuItemProperties>();
        qDBusRegisterMetaType<MenuItemPropertiesList>();
        return true;
    }();
    (void)once;
}

SniPixmaps PixmapsOf(const QIcon& icon) {
    SniPixmaps pixmaps;
    for (const int size : {16, 22, 24, 32, 48}) {
        const QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull()) continue;
        SniPixmap p{image.width(), image.height(), {}};
        p.argb.reserve(image.width() * image.height() * 4);
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = line[x];
                p.argb.append(static_cast<char>(qAlpha(c)));
                p.argb.append(static_cast<char>(qRed(c)));
                p.argb.append(static_cast<char>(qGreen(c)));
                p.argb.append(static_cast<char>(qBlue(c)));
            }
        }
        pixmaps.push_back(p);
    }
    return pixmaps;
}

xcb_connection_t* XConnection() {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Whether some other client holds the pointer: a menu of the host's, still
// open. A pop-up opened meanwhile could not take the pointer and would never
// see the click that should close it.
bool PointerHeldElsewhere() {
    xcb_connection_t* c = XConnection();
    if (!c) return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(
        c,
        xcb_grab_pointer(c, 0, root, XCB_EVENT_MASK_NO_EVENT, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                         XCB_NONE, XCB_CURRENT_TIME),
        nullptr);
    const bool held = reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
    const bool ours = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    if (ours) {
        xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
        xcb_flush(c);
    }
    return held;
}

}  // namespace

struct StatusNotifierItem::Impl final : QDBusVirtualObject {
    MouseHandler onMouse;
    QDBusConnection bus = QDBusConnection::sessionBus();
    QString service;
    SniPixmaps pixmaps;
    QString tip;
    bool registered = false;
    // The menu's path changes each time a host opens it, which makes the
    // hosts that read the path again drop the menu they show. A host that
    // read the path once goes on calling the first one: every path offered
    // stays the menu's.
    int menuGeneration = 0;
    // From a host's opening of the menu until the program's own menu is up:
    // the host's further calls for that one opening (AboutToShow, then the
    // "opened" event, on one path or two) open nothing more. While the
    // program's menu is up it holds the pointer, so a host's call then is
    // of that opening too; one after it closes is the next click.
    bool opening = false;
    QDBusServiceWatcher* watcher = nullptr;
    QTimer* pointerWait = nullptr;
    QElapsedTimer pointerWaited;

    QString MenuPath() const { return kMenuPath + QStringLiteral("/m%1").arg(menuGeneration); }

    bool Offered(const QString& path) const {
        const QString prefix = kMenuPath + QStringLiteral("/m");
        if (!path.startsWith(prefix)) return false;
        bool number = false;
        const int generation = path.mid(prefix.size()).toInt(&number);
        return number && generation >= 0 && generation <= menuGeneration;
    }

    QVariantMap ItemProperties() const {
        return {
            {QStringLiteral("Category"), QStringLiteral("ApplicationStatus")},
            {QStringLiteral("Id"), QCoreApplication::applicationName()},
            {QStringLiteral("Title"), QCoreApplication::applicationName()},
            {QStringLiteral("Status"), QStringLiteral("Active")},
            {QStringLiteral("WindowId"), 0},
            {QStringLiteral("IconName"), QString()},
            {QStringLiteral("IconThemePath"), QString()},
            {QStringLiteral("IconPixmap"), QVariant::fromValue(pixmaps)},
            {QStringLiteral("OverlayIconName"), QString()},
            {QStringLiteral("OverlayIconPixmap"), QVariant::fromValue(SniPixmaps{})},
            {QStringLiteral("AttentionIconName"), QString()},
            {QStringLiteral("AttentionIconPixmap"), QVariant::fromValue(SniPixmaps{})},
            {QStringLiteral("AttentionMovieName"), QString()},
            {QStringLiteral("ToolTip"), QVariant::fromValue(SniToolTip{QString(), {}, tip, QString()})},
            {QStringLiteral("ItemIsMenu"), false},
            {QStringLiteral("Menu"), QVariant::fromValue(QDBusObjectPath(MenuPath()))},
        };
    }

    static QVariantMap MenuProperties() {
        return {
            {QStringLiteral("Version"), 3u},
            {QStringLiteral("TextDirection"), QStringLiteral("ltr")},
            {QStringLiteral("Status"), QStringLiteral("normal")},
            {QStringLiteral("IconThemePath"), QStringList()},
        };
    }

    // The stand-in menu: one item, which no host shows, so that a host that
    // opens only menus with items opens this one.
    MenuLayout Layout() const {
        MenuLayout entry{1, {{QStringLiteral("label"), QCoreApplication::applicationName()},
                             {QStringLiteral("visible"), false}}, {}};
        MenuLayout root{0, {{QStringLiteral("children-display"), QStringLiteral("submenu")}}, {}};
        root.children.push_back(QVariant::fromValue(QDBusVariant(QVariant::fromValue(entry))));
        return root;
    }

    void Emit(const QString& signal, const QVariantList& args = {}) {
        QDBusMessage m = QDBusMessage::createSignal(kItemPath, kItemInterface, signal);
        m.setArguments(args);
        bus.send(m);
    }

    void Register() {
        QDBusMessage call = QDBusMessage::createMethodCall(kWatcher, kWatcherPath, kWatcher,
                                                           QStringLiteral("RegisterStatusNotifierItem"));
        call << service;
        // Owned by the service watcher, which goes with the item: no answer
        // arrives at an item gone meanwhile.
        auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(call), watcher);
        QObject::connect(pending, &QDBusPendingCallWatcher::finished, [this](QDBusPendingCallWatcher* w) {
            registered = !w->isError();
            w->deleteLater();
        });
    }

    // A host opened the stand-in menu at `path`: it is the right button.
    void MenuOpened(const QString& path) {
        if (opening || QApplication::activePopupWidget() || !Offered(path)) return;
        opening = true;
        ++menuGeneration;
        // The hosts read the item's properties anew on any of its signals,
        // find another menu path, and drop the open menu.
        Emit(QStringLiteral("NewTitle"));
        Emit(QStringLiteral("NewToolTip"));
        pointerWaited.start();
        pointerWait->start();
    }

    // Waits, from the loop, for the host's menu to let the pointer go, and
    // then opens the program's own menu; after a second it opens it anyway,
    // so the click is never lost.
    void PointerPoll() {
        if (PointerHeldElsewhere() && pointerWaited.elapsed() < 1000) return;
        pointerWait->stop();
        onMouse(qv::WM_RBUTTONDOWN);
        // Queued after the call the click posts, which opens the menu: this
        // runs once the menu is up (or the program refused to open it).
        QMetaObject::invokeMethod(pointerWait, [this] { opening = false; }, ::Qt::QueuedConnection);
    }

    QString introspect(const QString& path) const override {
        if (path == kItemPath)
            return QStringLiteral(
                "<interface name=\"org.kde.StatusNotifierItem\">"
                "<method name=\"ContextMenu\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
                "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
                "<method name=\"Activate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
                "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
                "<method name=\"SecondaryActivate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
                "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>"
                "<method name=\"Scroll\"><arg name=\"delta\" type=\"i\" direction=\"in\"/>"
                "<arg name=\"orientation\" type=\"s\" direction=\"in\"/></method>"
                "<signal name=\"NewTitle\"/><signal name=\"NewIcon\"/><signal name=\"NewToolTip\"/>"
                "<signal name=\"NewStatus\"><arg name=\"status\" type=\"s\"/></signal>"
                "</interface>");
        if (path.startsWith(kMenuPath))
            return QStringLiteral(
                "<interface name=\"com.canonical.dbusmenu\">"
                "<method name=\"GetLayout\"><arg type=\"i\" direction=\"in\"/><arg type=\"i\" direction=\"in\"/>"
                "<arg type=\"as\" direction=\"in\"/><arg type=\"u\" direction=\"out\"/>"
                "<arg type=\"(ia{sv}av)\" direction=\"out\"/></method>"
                "<method name=\"GetGroupProperties\"><arg type=\"ai\" direction=\"in\"/>"
                "<arg type=\"as\" direction=\"in\"/><arg type=\"a(ia{sv})\" direction=\"out\"/></method>"
                "<method name=\"GetProperty\"><arg type=\"i\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
                "<arg type=\"v\" direction=\"out\"/></method>"
                "<method name=\"Event\"><arg type=\"i\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
                "<arg type=\"v\" direction=\"in\"/><arg type=\"u\" direction=\"in\"/></method>"
                "<method name=\"EventGroup\"><arg type=\"a(isvu)\" direction=\"in\"/>"
                "<arg type=\"ai\" direction=\"out\"/></method>"
                "<method name=\"AboutToShow\"><arg type=\"i\" direction=\"in\"/>"
                "<arg type=\"b\" direction=\"out\"/></method>"
                "<method name=\"AboutToShowGroup\"><arg type=\"ai\" direction=\"in\"/>"
                "<arg type=\"ai\" direction=\"out\"/><arg type=\"ai\" direction=\"out\"/></method>"
                "<signal name=\"LayoutUpdated\"><arg type=\"u\"/><arg type=\"i\"/></signal>"
                "</interface>");
        return {};
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        const QVariantList args = message.arguments();
        const bool isMenu = message.path().startsWith(kMenuPath);
        auto reply = [&](const QVariantList& out) {
            connection.send(message.createReply(out));
            return true;
        };
        if (message.interface() == kProperties) {
            const QVariantMap all = isMenu ? MenuProperties() : ItemProperties();
            if (member == QStringLiteral("GetAll")) return reply({QVariant::fromValue(all)});
            if (member == QStringLiteral("Get") && args.size() == 2 && all.contains(args[1].toString()))
                return reply({QVariant::fromValue(QDBusVariant(all.value(args[1].toString())))});
            connection.send(message.createErrorReply(QDBusError::UnknownProperty, QStringLiteral("no such property")));
            return true;
        }
        if (!isMenu) {
            if (member == QStringLiteral("Activate")) onMouse(qv::WM_LBUTTONDOWN);
            else if (member == QStringLiteral("ContextMenu")) onMouse(qv::WM_RBUTTONDOWN);
            else if (member == QStringLiteral("SecondaryActivate")) onMouse(qv::WM_MBUTTONDOWN);
            else if (member != QStringLiteral("Scroll")) return false;
            return reply({});
        }
        if (member == QStringLiteral("GetLayout"))
            return reply({QVariant::fromValue(1u), QVariant::fromValue(Layout())});
        if (member == QStringLiteral("GetGroupProperties")) {
            MenuItemPropertiesList list;
            const MenuLayout root = Layout();
            list.push_back({root.id, root.properties});
            for (const QVariant& child : root.children) {
                const MenuLayout item = qdbus_cast<MenuLayout>(child.value<QDBusVariant>().variant());
                list.push_back({item.id, item.properties});
            }
            return reply({QVariant::fromValue(list)});
        }
        if (member == QStringLiteral("GetProperty"))
            return reply({QVariant::fromValue(QDBusVariant(QVariant()))});
        if (member == QStringLiteral("AboutToShow")) {
            if (!args.isEmpty() && args[0].toInt() == 0) MenuOpened(message.path());
            return reply({false});
        }
        if (member == QStringLiteral("AboutToShowGroup")) {
            MenuOpened(message.path());
            return reply({QVariant::fromValue(QList<int>()), QVariant::fromValue(QList<int>())});
        }
        if (member == QStringLiteral("Event")) {
            if (args.size() >= 2 && args[0].toInt() == 0 && args[1].toString() == QStringLiteral("opened"))
                MenuOpened(message.path());
            return reply({});
        }
        if (member == QStringLiteral("EventGroup")) {
            MenuOpened(message.path());
            return reply({QVariant::fromValue(QList<int>())});
        }
        return false;
    }
};

std::unique_ptr<StatusNotifierItem> StatusNotifierItem::Create(MouseHandler onMouse) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return nullptr;
    QDBusMessage ask = QDBusMessage::createMethodCall(kWatcher, kWatcherPath, kProperties, QStringLiteral("Get"));
    ask << kWatcher << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage answer = bus.call(ask, QDBus::Block, 2000);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty() ||
        !answer.arguments()[0].value<QDBusVariant>().variant().toBool())
        return nullptr;

    RegisterTypes();
    static int count = 0;
    auto impl = std::make_unique<Impl>();
    impl->onMouse = std::move(onMouse);
    impl->service =
        QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(QCoreApplication::applicationPid()).arg(++count);
    if (!bus.registerService(impl->service)) return nullptr;
    if (!bus.registerVirtualObject(kItemPath, impl.get(), QDBusConnection::SingleNode) ||
        !bus.registerVirtualObject(kMenuPath, impl.get(), QDBusConnection::SubPath)) {
        bus.unregisterObject(kItemPath);
        bus.unregisterService(impl->service);
        return nullptr;
    }
    Impl* raw = impl.get();
    impl->pointerWait = new QTimer();
    impl->pointerWait->setInterval(10);
    QObject::connect(impl->pointerWait, &QTimer::timeout, [raw] { raw->PointerPoll(); });
    // A panel started anew brings a new watcher, which knows nothing of the
    // item until it registers again.
    impl->watcher = new QDBusServiceWatcher(kWatcher, bus, QDBusServiceWatcher::WatchForRegistration);
    QObject::connect(impl->watcher, &QDBusServiceWatcher::serviceRegistered, [raw] { raw->Register(); });
    impl->Register();
    return std::unique_ptr<StatusNotifierItem>(new StatusNotifierItem(std::move(impl)));
}

StatusNotifierItem::StatusNotifierItem(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

StatusNotifierItem::~StatusNotifierItem() {
    delete impl_->watcher;
    delete impl_->pointerWait;
    impl_->bus.unregisterObject(kMenuPath, QDBusConnection::UnregisterTree);
    impl_->bus.unregisterObject(kItemPath);
    // The watcher drops the item when its name goes.
    impl_->bus.unregisterService(impl_->service);
}

void StatusNotifierItem::SetIcon(const QIcon& icon) {
    impl_->pixmaps = PixmapsOf(icon);
    impl_->Emit(QStringLiteral("NewIcon"));
}

void StatusNotifierItem::SetToolTip(const QString& tip) {
    impl_->tip = tip;
    impl_->Emit(QStringLiteral("NewToolTip"));
}

bool StatusNotifierItem::ShowMessage(const QString& title, const QString& text) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    call << QCoreApplication::applicationName() << 0u << QString() << title << text << QStringList()
         << QVariantMap() << 10000;
    return impl_->bus.send(call);
}

bool StatusNotifierItem::Registered() const { return impl_->registered; }

}  // namespace vcl::qt
