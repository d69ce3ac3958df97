// The Qt backend's application side: the Qt application object, the hidden
// application window, the message loop with the dialogs' keys, timers, calls
// posted to the loop, pop-up menus, message boxes and the pictures.
#include "vcl/qt/qt_backend.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>

#include "platform/desktop.h"

namespace vcl {

Backend& CurrentBackend() { return qt::BackendQt(); }

}  // namespace vcl

namespace vcl::qt {

namespace {

// Message box button sets and results, as Windows numbers them.
constexpr qv::UINT kButtonsMask = 0x0000000F;
constexpr qv::UINT kOkCancel = 0x00000001;
constexpr qv::UINT kYesNoCancel = 0x00000003;
constexpr qv::UINT kYesNo = 0x00000004;
constexpr qv::UINT kIconMask = 0x000000F0;
constexpr qv::UINT kIconQuestion = 0x00000020;
constexpr qv::UINT kIconWarning = 0x00000030;
constexpr qv::UINT kIconInformation = 0x00000040;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;
// Which button is the default: the first unless the flags name another.
constexpr qv::UINT kDefaultButtonMask = 0x00000F00;
constexpr qv::UINT kDefaultButtonStep = 0x00000100;

// The application's one key filter: the dialogs' keys go to the framework
// before the focused widget sees them.
class KeyFilter final : public QObject {
public:
    explicit KeyFilter(QtBackend& backend) : backend_(backend) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget) return false;
        // The key reaches the focused widget first and then, unused, its
        // parents: it is looked at once, where it arrived.
        QWidget* focus = QApplication::focusWidget();
        if (focus && focus != widget && focus->window() == widget->window()) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        return backend_.HandleKey(widget, key->key(), key->modifiers());
    }

private:
    QtBackend& backend_;
};

// What reaches the application while a pop-up menu is open: whether the
// user's keys or buttons reached it, and whether the application lost the
// input focus. Qt closes every pop-up when the application is deactivated
// (QApplication::notify on ApplicationDeactivate), and a window manager can
// move the focus late, for a dialog hidden just before the menu opened.
class MenuWatch final : public QObject {
public:
    explicit MenuWatch(QMenu& menu) : menu_(menu) { qApp->installEventFilter(this); }
    ~MenuWatch() override { qApp->removeEventFilter(this); }

    bool userInput = false;
    bool deactivated = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            // Presses only: the release of the click on the tray icon that
            // opened the menu can come after it opened.
            case QEvent::KeyPress:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                if (Concerns(watched)) userInput = true;
                break;
            case QEvent::ApplicationDeactivate: deactivated = true; break;
            default: break;
        }
        return false;
    }

private:
    // The menu grabs the keyboard and the mouse: a key or a click anywhere
    // comes to the menu or its window.
    bool Concerns(QObject* watched) const {
        if (watched == &menu_ || watched == menu_.windowHandle()) return true;
        auto* widget = qobject_cast<QWidget*>(watched);
        return widget && menu_.isAncestorOf(widget);
    }

    QMenu& menu_;
};

// Arguments for the Qt application object: it keeps references to them for
// the life of the process.
int qtArgc = 1;
char qtArgv0[] = "quorvel";
char* qtArgv[] = {qtArgv0, nullptr};

}  // namespace

QString ToQt(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string FromQt(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

QtBackend& BackendQt() {
    static QtBackend backend;
    return backend;
}

QtBackend::QtBackend() = default;

// At process exit the widgets go with the process; the Qt application object
// is left to it as well (tearing Qt down after the display has gone can only
// fail).
QtBackend::~QtBackend() {
    (void)caller_.release();
    (void)keys_.release();
}

QApplication& QtBackend::Qt() {
    if (app_) return *app_;
    // The design's pixels are scaled by the backend itself, from the
    // display's DPI, so Qt's own scaling stays off: Qt's coordinates are then
    // the display's pixels, the same the platform services use.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    app_ = new QApplication(qtArgc, qtArgv);
    // A resident program: the last dialog closing does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    caller_ = std::make_unique<QObject>();
    keys_ = std::make_unique<KeyFilter>(*this);
    app_->installEventFilter(keys_.get());
    QObject::connect(app_, &QApplication::focusChanged, caller_.get(),
                     [this](QWidget*, QWidget* now) { Guarded([&] { FocusMoved(now); }); });
    // Whenever the loop goes back to waiting, the command that ran has ended:
    // the desktop services confirm what they still have in flight, so no
    // window is left half arranged while the program sits idle.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, caller_.get(),
                         [this] { Guarded([] { qv::Desktop().EndCommand(); }); });
    std::deque<std::function<void()>> early;
    early.swap(early_);
    for (auto& call : early) PostCall(std::move(call));
    return *app_;
}

void QtBackend::Guarded(const std::function<void()>& body) {
    try {
        body();
    } catch (...) {
        Defer(std::current_exception());
    }
}

// --- application ------------------------------------------------------------------

void QtBackend::ApplicationCreated(TApplication&) {}

void QtBackend::ApplicationDestroyed(TApplication&) {
    for (auto& [id, timer] : timers_) delete timer;
    timers_.clear();
    quitPending_ = false;
    formsSized_ = false;
    sizedForDisplay_.clear();
}

qv::HWND QtBackend::CreateApplicationWindow(TApplication& app) {
    Qt();
    // A window that is never shown: it carries the program's title for the
    // message boxes and the session, as the application window does on
    // Windows.
    appWindow_ = new QWidget(nullptr, ::Qt::Window);
    appWindow_->setWindowTitle(ToQt(app.Title.Get()));
    if (LoadApplicationIcon()) appWindow_->setWindowIcon(*icon_);
    const WId id = appWindow_->winId();
    // A form's window (and its controls) is made at its first showing, so a
    // program resting in the tray holds no dialog windows. The forms are
    // given the size their windows will have on this display before the
    // first menu opens (TrackPopupMenu): the placement of a dialog near the
    // tray relies on Width and Height from its very first opening.
    return reinterpret_cast<qv::HWND>(static_cast<std::uintptr_t>(id));
}

void QtBackend::DestroyApplicationWindow(qv::HWND) {
    delete appWindow_;
    appWindow_ = nullptr;
}

qv::HICON QtBackend::LoadApplicationIcon() {
    if (!icon_) {
        // The icon comes from the same file as the Windows build's MAINICON.
        QPixmap picture(QStringLiteral(":/quorvel/MAINICON"), "ICO");
        if (picture.isNull()) return nullptr;
        icon_ = new QIcon(picture);
    }
    return reinterpret_cast<qv::HICON>(icon_);
}

// --- posted calls and timers -------------------------------------------------------

void QtBackend::PostCall(std::function<void()> call) {
    // Calls posted before Qt is needed wait for it: a second copy of the
    // program ends before that, without ever connecting Qt to the display.
    if (!app_) {
        early_.push_back(std::move(call));
        return;
    }
    // A queued call is an event of Qt's queue: every loop delivers it, the
    // menus' and message boxes' included.
    QMetaObject::invokeMethod(
        caller_.get(), [this, call = std::move(call)] { Guarded(call); }, ::Qt::QueuedConnection);
}

void QtBackend::StartTimer(TTimer& timer) {
    Qt();
    std::uintptr_t id = timer.NativeId;
    auto it = id ? timers_.find(id) : timers_.end();
    if (it == timers_.end()) {
        id = nextTimerId_++;
        timer.NativeId = id;
        auto* qtimer = new QTimer(caller_.get());
        TTimer* target = &timer;
        QObject::connect(qtimer, &QTimer::timeout, caller_.get(), [this, target] { Guarded([target] { target->Tick(); }); });
        it = timers_.emplace(id, qtimer).first;
    }
    // Starting a running timer again restarts it with the new interval.
    it->second->start(static_cast<int>(std::max(1u, timer.Interval.Get())));
}

void QtBackend::StopTimer(TTimer& timer) {
    auto it = timers_.find(timer.NativeId);
    if (it == timers_.end()) return;
    it->second->stop();
    delete it->second;
    timers_.erase(it);
    timer.NativeId = 0;
}

// --- the message loop ------------------------------------------------------------------

void QtBackend::RethrowDeferred() {
    if (!deferred_) return;
    std::exception_ptr error = deferred_;
    deferred_ = nullptr;
    std::rethrow_exception(error);
}

// The quit message is taken once, as a loop retrieves WM_QUIT once.
bool QtBackend::TakeQuit() {
    const bool quit = quitPending_;
    quitPending_ = false;
    return quit;
}

bool QtBackend::WaitAndDispatch() {
    if (TakeQuit()) return false;
    Qt().processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    RethrowDeferred();
    return !TakeQuit();
}

bool QtBackend::DispatchPending() {
    if (TakeQuit()) return false;
    Qt().processEvents(QEventLoop::AllEvents);
    RethrowDeferred();
    return !TakeQuit();
}

void QtBackend::PostQuit() {
    quitPending_ = true;
    // A message box's loop ends on the quit message, as a Windows message box
    // ends on WM_QUIT and leaves it for the loops below: the program's exit
    // does not wait for someone to answer an open box.
    for (QEventLoop* loop : boxLoops_) loop->quit();
    // A loop waiting for events wakes and sees it.
    if (app_)
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
}

// The dialogs' keys go to the framework, which knows the default and cancel
// buttons and the tab order; arrow keys move between a radio group's items.
bool QtBackend::HandleKey(QWidget* target, int key, ::Qt::KeyboardModifiers modifiers) {
    FormWindow* fw = FindForm(target->window());
    if (!fw) return false;
    TForm& form = *fw->form;
    bool used = false;
    Guarded([&] {
        switch (key) {
            case ::Qt::Key_Return:
            case ::Qt::Key_Enter: used = form.UserKey(qv::VK_RETURN, false); break;
            case ::Qt::Key_Escape: used = form.UserKey(qv::VK_ESCAPE, false); break;
            case ::Qt::Key_Tab: used = form.UserKey(qv::VK_TAB, (modifiers & ::Qt::ShiftModifier) != 0); break;
            case ::Qt::Key_Backtab: used = form.UserKey(qv::VK_TAB, true); break;
            case ::Qt::Key_Left:
            case ::Qt::Key_Up:
            case ::Qt::Key_Right:
            case ::Qt::Key_Down: {
                ControlLink* link = FindLink(target);
                if (!link || link->item < 0 || link->control->Kind() != TControlKind::RadioGroup) break;
                const int step = (key == ::Qt::Key_Left || key == ::Qt::Key_Up) ? -1 : 1;
                used = MoveInRadioGroup(*static_cast<TRadioGroup*>(link->control), link->item, step);
                break;
            }
            default: break;
        }
    });
    return used;
}

bool QtBackend::MoveInRadioGroup(TRadioGroup& group, int from, int step) {
    auto items = radioItems_.find(&group);
    if (items == radioItems_.end() || items->second.empty() || !group.CanReceiveInput()) return false;
    const int n = static_cast<int>(items->second.size());
    const int to = ((from + step) % n + n) % n;
    items->second[static_cast<size_t>(to)]->setFocus(::Qt::TabFocusReason);
    group.UserSelect(to);
    SyncRadioChecks(group);
    return true;
}

// --- menus -------------------------------------------------------------------------------

TMenuItem* QtBackend::TrackPopupMenu(TPopupMenu& menu, int x, int y, qv::HWND) {
    // One menu at a time, as on Windows. Clicks on the icon made while a
    // command held the loop all arrive at once when it is free again: the
    // first opens its menu, and the others, handled inside that menu's loop,
    // would each open another on top of it.
    if (menuOpen_) return nullptr;
    struct Open {
        bool& open;
        explicit Open(bool& flag) : open(flag) { open = true; }
        ~Open() { open = false; }
    } open(menuOpen_);
    Qt();
    SizeFormsForDisplay();
    QMenu popup;
    std::vector<TMenuItem*> commands;  // an action's data i is commands[i]
    TMenuItem* items = menu.Items();
    for (int i = 0; i < items->Count(); i++) {
        TMenuItem* item = (*items)[i];
        if (item->IsLine()) {
            popup.addSeparator();
            continue;
        }
        // "&" marks the access key: pressing the letter chooses the item.
        QAction* action = popup.addAction(ToQt(item->Caption));
        action->setData(static_cast<int>(commands.size()));
        commands.push_back(item);
    }
    // Below and right of the pointer where the menu fits, else above or left
    // of it, as Qt opens a menu near an edge; but by the services' work area,
    // which Qt's own (_NET_WORKAREA alone) can miss: i3 publishes none.
    const QRect area = WorkArea();
    const QSize size = popup.sizeHint();
    QPoint at = QPoint(x, y) + ScreenOrigin();
    if (at.x() + size.width() > area.x() + area.width()) at.rx() -= size.width();
    if (at.y() + size.height() > area.y() + area.height()) at.ry() -= size.height();
    at = KeptInside(at, size, area);
    QAction* chosen = nullptr;
    for (int showing = 0; showing < 2; showing++) {
        MenuWatch watch(popup);
        chosen = popup.exec(at);
        RethrowDeferred();
        // Closed because the application lost the focus, with nothing of
        // the user's reaching the menu: the click that opened it is not to be
        // lost to the window manager's late focus change, so the menu opens
        // again where it was, once. Esc, a click elsewhere or an item close
        // it for good, and so does the program's exit.
        if (chosen || !watch.deactivated || watch.userInput || quitPending_) break;
    }
    if (!chosen) return nullptr;
    const int index = chosen->data().toInt();
    return index >= 0 && index < static_cast<int>(commands.size()) ? commands[static_cast<size_t>(index)] : nullptr;
}

// --- message boxes -------------------------------------------------------------------------

int QtBackend::ShowMessageBox(qv::HWND, const std::string& text, const std::string& caption, qv::UINT flags) {
    const qv::UINT buttons = flags & kButtonsMask;
    if (answerMessageBox) return answerMessageBox(text, caption, flags);
    if (displayLost_ || boxesToStderr_) {
        // Nothing can be shown (or waited for) any more; the words still
        // reach the user's log.
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return buttons == kYesNo || buttons == kYesNoCancel ? kIdNo : qv::IDCANCEL;
    }
    Qt();
    QMessageBox box;
    box.setWindowTitle(ToQt(caption));
    // The text is shown as written, as Windows shows it: a path or a typed
    // value with "<b>" in it is not markup.
    box.setTextFormat(::Qt::PlainText);
    box.setText(ToQt(text));
    if (icon_) box.setWindowIcon(*icon_);
    switch (flags & kIconMask) {
        case qv::MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
        case kIconQuestion: box.setIcon(QMessageBox::Question); break;
        case kIconWarning: box.setIcon(QMessageBox::Warning); break;
        case kIconInformation: box.setIcon(QMessageBox::Information); break;
        default: break;
    }
    std::vector<std::pair<QAbstractButton*, int>> results;
    auto add = [&](QMessageBox::StandardButton b, int id) {
        QAbstractButton* button = box.addButton(b);
        // Plain buttons, as the dialogs' own.
        button->setIcon(QIcon());
        results.emplace_back(button, id);
    };
    switch (buttons) {
        case kOkCancel:
            add(QMessageBox::Ok, qv::IDOK);
            add(QMessageBox::Cancel, qv::IDCANCEL);
            break;
        case kYesNoCancel:
            add(QMessageBox::Yes, kIdYes);
            add(QMessageBox::No, kIdNo);
            add(QMessageBox::Cancel, qv::IDCANCEL);
            break;
        case kYesNo:
            add(QMessageBox::Yes, kIdYes);
            add(QMessageBox::No, kIdNo);
            break;
        default: add(QMessageBox::Ok, qv::IDOK); break;
    }
    const size_t defaultButton = (flags & kDefaultButtonMask) / kDefaultButtonStep;
    if (defaultButton < results.size())
        box.setDefaultButton(qobject_cast<QPushButton*>(results[defaultButton].first));
    // Modal for the program through the framework (it disables the other
    // forms), not through Qt: the tray icon goes on answering, as on Windows.
    box.setWindowModality(::Qt::NonModal);
    QEventLoop loop;
    QObject::connect(&box, &QMessageBox::finished, &loop, &QEventLoop::quit);
    // A box asked for once the program is ending is not shown at all.
    if (!quitPending_) {
        box.show();
        box.raise();
        box.activateWindow();
        boxLoops_.push_back(&loop);
        loop.exec();
        boxLoops_.erase(std::find(boxLoops_.begin(), boxLoops_.end(), &loop));
    }
    RethrowDeferred();
    QAbstractButton* pressed = box.clickedButton();
    for (auto& [button, id] : results)
        if (button == pressed) return id;
    // Closed by Esc or the window's close button: Cancel where there is one.
    return buttons == kOkCancel || buttons == kYesNoCancel ? qv::IDCANCEL
           : buttons == kYesNo                            ? kIdNo
                                                           : qv::IDOK;
}

// --- pictures ------------------------------------------------------------------------------

bool QtBackend::LoadBitmapResource(TBitmap& bitmap, const std::string& name) {
    // The same picture files as the Windows build's BITMAP resources, under
    // their resource names. Only the size is read now: the about picture is
    // decoded when the about dialog is first drawn, not at every start.
    auto picture = std::make_unique<Picture>();
    picture->path = QStringLiteral(":/quorvel/") + ToQt(name);
    QImageReader reader(picture->path, "BMP");
    const QSize size = reader.size();
    if (!size.isValid()) return false;
    bitmap.Width = size.width();
    bitmap.Height = size.height();
    bitmap.NativeImage = picture.release();
    return true;
}

void QtBackend::ReleaseBitmap(TBitmap& bitmap) {
    delete static_cast<Picture*>(bitmap.NativeImage);
    bitmap.NativeImage = nullptr;
}

}  // namespace vcl::qt
