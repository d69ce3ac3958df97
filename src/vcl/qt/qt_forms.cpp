// The Qt backend's form windows: one top-level widget per form, placed by the
// frame's top-left corner as the framework has it and sized from the form's
// 96-dpi design at the display's scale. The window manager draws the frame;
// its size is asked of the window manager before a window is first shown
// (_NET_REQUEST_FRAME_EXTENTS), so a dialog placed by its Width and Height
// lands where the program put it.
#include <cxxabi.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QScreen>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <optional>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <typeinfo>

#include "platform/x11/x11_connection.h"
#include "vcl/qt/qt_backend.h"

namespace vcl::qt {

namespace {

// The form's class name ("TForm3"), as the VCL names its windows' class;
// tools that drive the program find its windows by it.
std::string ClassNameOf(const TForm& form) {
    const char* mangled = typeid(form).name();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                      &std::free);
    std::string name = (status == 0 && plain) ? plain.get() : mangled;
    if (const size_t colons = name.rfind("::"); colons != std::string::npos) name.erase(0, colons + 2);
    return name;
}

xcb_connection_t* XConnection() {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t InternAtom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The instance part of WM_CLASS is the form's class name, the class part the
// program's: `xdotool search --classname TForm3` finds the arrange dialog.
void SetWindowClass(WId id, const std::string& formClass) {
    xcb_connection_t* c = XConnection();
    if (!c) return;
    std::string value = formClass;
    value.push_back('\0');
    value += "Quorvel";
    value.push_back('\0');
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(id), XCB_ATOM_WM_CLASS,
                        XCB_ATOM_STRING, 8, static_cast<uint32_t>(value.size()), value.data());
}

bool Sizeable(const TForm& form) {
    return form.BorderStyle == TFormBorderStyle::bsSizeable || form.BorderStyle == TFormBorderStyle::bsSizeToolWin;
}

// Motif window manager hints, the one way to tell every X window manager
// which buttons and frame parts a window has.
constexpr uint32_t kMwmHintsFunctions = 1;
constexpr uint32_t kMwmHintsDecorations = 2;
constexpr uint32_t kMwmFuncResize = 2;
constexpr uint32_t kMwmFuncMove = 4;
constexpr uint32_t kMwmFuncMinimize = 8;
constexpr uint32_t kMwmFuncMaximize = 16;
constexpr uint32_t kMwmFuncClose = 32;
constexpr uint32_t kMwmDecorBorder = 2;
constexpr uint32_t kMwmDecorResizeH = 4;
constexpr uint32_t kMwmDecorTitle = 8;
constexpr uint32_t kMwmDecorMenu = 16;
constexpr uint32_t kMwmDecorMinimize = 32;
constexpr uint32_t kMwmDecorMaximize = 64;

// Qt names only the functions, and window managers then show every button
// they like; the decorations say exactly which the border style has. The
// window can always be closed (Alt+F4 closes a window without a system menu
// on Windows too); the form decides what a close does.
void SetFrameHints(WId id, Qt::WindowFlags flags, bool sizeable) {
    xcb_connection_t* c = XConnection();
    if (!c || (flags & Qt::FramelessWindowHint)) return;
    uint32_t functions = kMwmFuncMove | kMwmFuncClose;
    uint32_t decorations = kMwmDecorBorder | kMwmDecorTitle;
    if (sizeable) {
        functions |= kMwmFuncResize;
        decorations |= kMwmDecorResizeH;
    }
    if (flags & Qt::WindowSystemMenuHint) decorations |= kMwmDecorMenu;
    if (flags & Qt::WindowMinimizeButtonHint) {
        functions |= kMwmFuncMinimize;
        decorations |= kMwmDecorMinimize;
    }
    if (flags & Qt::WindowMaximizeButtonHint) {
        functions |= kMwmFuncMaximize;
        decorations |= kMwmDecorMaximize;
    }
    const uint32_t hints[5] = {kMwmHintsFunctions | kMwmHintsDecorations, functions, decorations, 0, 0};
    const xcb_atom_t motif = InternAtom(c, "_MOTIF_WM_HINTS");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(id), motif, motif, 32, 5, hints);
}

// Taskbars leave out a window that asks them to (_NET_WM_STATE_SKIP_TASKBAR);
// being transient for a window no taskbar lists is not enough for all of
// them. Set while the window is unmapped, where the state is the client's to
// set (Qt keeps the states it does not know of when it maps the window); the
// window manager drops the state when the window is withdrawn, so it is set
// at every showing.
void AskToStayOffTaskbars(WId id) {
    xcb_connection_t* c = XConnection();
    if (!c) return;
    const auto window = static_cast<xcb_window_t>(id);
    const xcb_atom_t state = InternAtom(c, "_NET_WM_STATE");
    const xcb_atom_t skip = InternAtom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, state, XCB_ATOM_ATOM, 0, 64), nullptr);
    bool present = false;
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int n = xcb_get_property_value_length(reply) / 4;
        present = std::find(atoms, atoms + n, skip) != atoms + n;
    }
    std::free(reply);
    if (!present) xcb_change_property(c, XCB_PROP_MODE_APPEND, window, state, XCB_ATOM_ATOM, 32, 1, &skip);
}

// Some window managers (i3) put the frame of a window being mapped where the
// window itself asked to be, so a dialog would land lower and further right
// by its title bar and border: under a panel, or past the screen's bottom.
// Once the window manager has taken the window on, a window that is not
// where it asked to be asks again; a window it manages it does place as
// asked.
void LandWhereAsked(WId id, QPoint asked) {
    xcb_connection_t* c = XConnection();
    qv::x11::Connection& x = qv::x11::Connection::Get();
    if (!c || !x.Connected()) return;
    const auto window = static_cast<xcb_window_t>(id);
    // The map reaches the server before the window manager is asked.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    x.Settle();
    xcb_translate_coordinates_reply_t* at =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, x.Root(), 0, 0), nullptr);
    if (at && (at->dst_x != asked.x() || at->dst_y != asked.y())) {
        const uint32_t values[] = {static_cast<uint32_t>(asked.x()), static_cast<uint32_t>(asked.y())};
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
        xcb_flush(c);
    }
    std::free(at);
}

}  // namespace

// --- display facts ------------------------------------------------------------------

int QtBackend::Dpi() {
    if (dpiOverride_) return dpiOverride_;
    QScreen* screen = Qt().primaryScreen();
    // Xft.dpi when the desktop sets it (its scale setting), else 96.
    const int dpi = screen ? static_cast<int>(screen->logicalDotsPerInchY() + 0.5) : 96;
    return dpi > 0 ? dpi : 96;
}

// Rounded as MulDiv rounds, so the layout matches the Windows build's.
int QtBackend::Scale(int designPixels) {
    const long long product = static_cast<long long>(designPixels) * Dpi();
    return static_cast<int>(product >= 0 ? (product + 48) / 96 : -((-product + 48) / 96));
}

// The desktop services' primary monitor, so forms, menus and the windows the
// services move share one origin (Qt's own idea of the primary screen can
// differ from RandR's primary monitor, and lags behind its changes).
QPoint QtBackend::ScreenOrigin() {
    qv::x11::Connection& x = qv::x11::Connection::Get();
    if (x.Connected()) {
        const qv::x11::Rect m = x.PrimaryMonitor();
        return QPoint(m.x, m.y);
    }
    QScreen* screen = Qt().primaryScreen();
    return screen ? screen->geometry().topLeft() : QPoint(0, 0);
}

QRect QtBackend::WorkArea() {
    qv::x11::Connection& x = qv::x11::Connection::Get();
    if (x.Connected()) {
        const qv::x11::Rect area = x.WorkArea();
        return QRect(area.x, area.y, area.width, area.height);
    }
    QScreen* screen = Qt().primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QPoint KeptInside(QPoint corner, QSize size, const QRect& area) {
    const int left = std::max(area.left(), std::min(corner.x(), area.left() + area.width() - size.width()));
    const int top = std::max(area.top(), std::min(corner.y(), area.top() + area.height() - size.height()));
    return QPoint(left, top);
}

// Every form's window is owned by the hidden application window, as on
// Windows, where an owned window gets no taskbar button: here it is a
// dialog transient for that window (WM_TRANSIENT_FOR), which taskbars leave
// out. It stays a managed window of its own that the window commands act on.
Qt::WindowFlags FlagsFor(const TForm& form) {
    Qt::WindowFlags flags = Qt::Dialog;
    const bool sysMenu = (form.BorderIcons & biSystemMenu) != 0;
    switch (form.BorderStyle) {
        case TFormBorderStyle::bsNone: return Qt::Dialog | Qt::FramelessWindowHint;
        case TFormBorderStyle::bsDialog: flags = Qt::Dialog; break;
        case TFormBorderStyle::bsToolWindow:
        case TFormBorderStyle::bsSizeToolWin: flags = Qt::Tool; break;
        default: break;
    }
    // Only what the border icons ask for: without a system menu a window has
    // a caption and no buttons at all.
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (sysMenu) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        const bool dialogLike = form.BorderStyle == TFormBorderStyle::bsDialog ||
                                form.BorderStyle == TFormBorderStyle::bsToolWindow ||
                                form.BorderStyle == TFormBorderStyle::bsSizeToolWin;
        if (!dialogLike && (form.BorderIcons & biMinimize)) flags |= Qt::WindowMinimizeButtonHint;
        if (!dialogLike && (form.BorderIcons & biMaximize)) flags |= Qt::WindowMaximizeButtonHint;
    }
    return flags;
}

namespace {

int FrameKey(const TForm& form) { return static_cast<int>(FlagsFor(form)) ^ (Sizeable(form) ? 0x40000000 : 0); }

}  // namespace

// For every border style not known yet, a window of it is made, never
// shown, and the window manager is asked what frame it would give it; all
// are asked at once and then waited for. Without a window manager that
// answers (none at all, or one without EWMH) there is no frame to know of:
// zero until a shown window says otherwise.
void QtBackend::LearnFrames(const std::vector<const TForm*>& forms) {
    std::map<int, std::unique_ptr<QWidget>> probes;
    for (const TForm* form : forms) {
        const int key = FrameKey(*form);
        if (frames_.count(key) || probes.count(key)) continue;
        Qt();
        auto probe = std::make_unique<QWidget>(nullptr, FlagsFor(*form));
        if (!Sizeable(*form)) probe->setFixedSize(100, 100);
        probe->winId();
        probes.emplace(key, std::move(probe));
    }
    if (probes.empty()) return;
    xcb_connection_t* c = XConnection();
    if (!c) {
        for (auto& [key, probe] : probes) frames_[key] = Frame{};
        return;
    }
    std::vector<xcb_window_t> windows;
    for (auto& [key, probe] : probes) {
        SetFrameHints(probe->winId(), probe->windowFlags(), probe->minimumSize() != probe->maximumSize());
        windows.push_back(static_cast<xcb_window_t>(probe->winId()));
    }
    // The windows and their hints reach the server before the question,
    // which goes by the services' connection: one frame question, one bound,
    // for the services and the forms. A window manager that does not know
    // the request never answers: no frame then.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    const auto answers = qv::x11::Connection::Get().AskFrames(windows);
    size_t i = 0;
    for (auto& [key, probe] : probes) {
        const auto& v = answers[i++];
        frames_[key] = v ? Frame{static_cast<int>((*v)[0]), static_cast<int>((*v)[1]), static_cast<int>((*v)[2]),
                                 static_cast<int>((*v)[3])}
                         : Frame{};
    }
}

Frame QtBackend::FrameFor(const TForm& form) {
    const int key = FrameKey(form);
    if (!frames_.count(key)) LearnFrames({&form});
    return frames_[key];
}

// --- fonts and colours ------------------------------------------------------------------

QString ResolveFontFace(const std::string& wanted) {
    static std::map<std::string, QString> cache;
    if (auto it = cache.find(wanted); it != cache.end()) return it->second;
    // Nearest first: MS PGothic under its English name, its UI sibling, the
    // later Japanese UI faces, then the IPA and other gothics Linux systems
    // carry.
    static const std::array<const char*, 8> fallbacks = {
        "MS PGothic", "MS UI Gothic", "Meiryo UI", "Yu Gothic UI",
        "IPAPGothic", "IPAGothic",    "VL PGothic", "Noto Sans CJK JP",
    };
    QString face;
    if (QFontDatabase::hasFamily(ToQt(wanted))) face = ToQt(wanted);
    for (const char* candidate : fallbacks) {
        if (!face.isEmpty()) break;
        if (QFontDatabase::hasFamily(QString::fromLatin1(candidate))) face = QString::fromLatin1(candidate);
    }
    // Nothing Japanese by name: the desktop's own font, which fontconfig
    // completes with whatever Japanese face the system has.
    if (face.isEmpty()) face = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    cache[wanted] = face;
    return face;
}

QFont QtBackend::FontFor(const TForm& form) {
    QFont font(ResolveFontFace(form.Font.Name));
    // A negative height is the characters' height in pixels at 96 dpi.
    font.setPixelSize(std::max(1, Scale(form.Font.Height < 0 ? -form.Font.Height : form.Font.Height)));
    font.setWeight(QFont::Normal);
    return font;
}

QColor ColorOf(TColor color, const QPalette& palette) {
    // 0xFF0000nn: the system colour nn, as the VCL encodes it.
    if ((color & 0xFF000000u) == 0xFF000000u) {
        switch (color & 0xFFu) {
            case 8: return palette.color(QPalette::WindowText);   // COLOR_WINDOWTEXT
            case 5: return palette.color(QPalette::Base);         // COLOR_WINDOW
            default: return palette.color(QPalette::Window);      // COLOR_BTNFACE and the rest
        }
    }
    return QColor(static_cast<int>(color & 0xFFu), static_cast<int>((color >> 8) & 0xFFu),
                  static_cast<int>((color >> 16) & 0xFFu));
}

void QtBackend::ApplyColors(QWidget* widget, const TForm& form) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ColorOf(form.Color, QApplication::palette()));
    palette.setColor(QPalette::WindowText, ColorOf(form.Font.Color, QApplication::palette()));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// --- the form's widget ----------------------------------------------------------------------

FormWidget::FormWidget(QtBackend& backend, TForm& form, Qt::WindowFlags flags, QWidget* owner)
    : QWidget(owner, flags), backend_(backend), form_(&form) {}

// The close button (or the window manager's close) asks the form, which
// decides; the window itself lives on.
void FormWidget::closeEvent(QCloseEvent* event) {
    event->ignore();
    backend_.Guarded([this] {
        TMessage message{qv::WM_CLOSE, 0, 0, 0};
        vcl::DeliverMessage(*form_, message);
    });
}

void FormWidget::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (FormWindow* fw = backend_.FindForm(this)) backend_.ReportBounds(*fw);
}

void FormWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (FormWindow* fw = backend_.FindForm(this)) backend_.ReportBounds(*fw);
}

void FormWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // An activated dialog hands the focus on to its active control.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        backend_.Guarded([this] {
            if (TWinControl* active = form_->ActiveControl(); active && active->HandleAllocated())
                backend_.FocusControl(*active);
        });
    }
}

FormWindow* QtBackend::FindForm(qv::HWND hwnd) {
    auto it = forms_.find(hwnd);
    return it == forms_.end() ? nullptr : &it->second;
}

FormWindow* QtBackend::FindForm(const TForm& form) {
    return form.NativeHandle ? FindForm(form.NativeHandle) : nullptr;
}

FormWindow* QtBackend::FindForm(const QWidget* widget) {
    auto* formWidget = dynamic_cast<const FormWidget*>(widget);
    return formWidget ? FindForm(formWidget->Form()) : nullptr;
}

// --- creation -------------------------------------------------------------------------------

void QtBackend::CreateFormWindow(TForm& form) {
    if (form.NativeHandle) return;
    Qt();
    // Until the window exists the framework's sizes are the design's, unless
    // they are still the ones SizeForDisplay worked out from it.
    int designClientWidth = form.ClientWidth;
    int designClientHeight = form.ClientHeight;
    if (auto sized = sizedForDisplay_.find(&form); sized != sizedForDisplay_.end()) {
        if (form.Width == sized->second.width && form.Height == sized->second.height) {
            designClientWidth = sized->second.designClientWidth;
            designClientHeight = sized->second.designClientHeight;
        }
        sizedForDisplay_.erase(sized);
    }
    if (Application) (void)Application->Handle.Get();  // the icon and title come from it

    auto* widget = new FormWidget(*this, form, FlagsFor(form), appWindow_);
    widget->setWindowTitle(ToQt(form.Caption.Get()));
    if (icon_) widget->setWindowIcon(*icon_);
    ApplyColors(widget, form);
    const QSize client(std::max(1, Scale(designClientWidth)), std::max(1, Scale(designClientHeight)));
    // A window without a sizing border cannot be resized by the user.
    if (Sizeable(form)) widget->resize(client);
    else widget->setFixedSize(client);
    const WId id = widget->winId();
    SetWindowClass(id, ClassNameOf(form));
    SetFrameHints(id, FlagsFor(form), Sizeable(form));

    const auto handle = reinterpret_cast<qv::HWND>(static_cast<std::uintptr_t>(id));
    FormWindow& fw = forms_[handle];
    fw.form = &form;
    fw.widget = widget;
    fw.designClientWidth = designClientWidth;
    fw.designClientHeight = designClientHeight;
    form.NativeHandle = handle;
    // The hidden main form is never shown: its window goes without the
    // dialog font and the frame, which cost the start a font lookup and a
    // question to the window manager. A form with controls is made to be
    // shown, and its controls are laid out in its font.
    if (frames_.count(FrameKey(form)) || !form.Controls().empty()) PrepareForShowing(fw);

    const int left = form.Left, top = form.Top;
    form.NotifyBounds(left, top, client.width() + fw.frame.Width(), client.height() + fw.frame.Height());
    PlaceFormWindow(fw);
}

void QtBackend::SizeForDisplay(TForm& form) {
    if (form.NativeHandle) return;
    if (auto sized = sizedForDisplay_.find(&form); sized != sizedForDisplay_.end()) {
        if (form.Width == sized->second.width && form.Height == sized->second.height) return;
        sizedForDisplay_.erase(sized);  // changed by code since: a design of its own
    }
    const int designClientWidth = form.ClientWidth;
    const int designClientHeight = form.ClientHeight;
    const Frame frame = FrameFor(form);
    const int width = Scale(designClientWidth) + frame.Width();
    const int height = Scale(designClientHeight) + frame.Height();
    sizedForDisplay_[&form] = SizedForDisplay{designClientWidth, designClientHeight, width, height, frame};
    form.NotifyBounds(form.Left, form.Top, width, height);
}

void QtBackend::DestroyFormWindow(TForm& form) {
    sizedForDisplay_.erase(&form);
    if (!form.NativeHandle) return;
    auto it = forms_.find(form.NativeHandle);
    if (it != forms_.end()) {
        FormWidget* widget = it->second.widget;
        forms_.erase(it);  // no more reports from a dying form
        delete widget;
    }
    form.NativeHandle = nullptr;
}

// --- placing ----------------------------------------------------------------------------------

// Left and Top are the frame's corner; the client area goes inside the frame.
// Positioned by the client area (static gravity), which window managers
// honour for a window they manage (i3 not when it maps one: LandWhereAsked).
// A window that is seen is kept inside the work area, frame and all: the
// program puts a dialog's bottom on the work area's bottom by the size it
// knows, which is the client's alone until the window manager has told the
// frame, and nothing else would keep a dialog from under a panel at the
// right.
void QtBackend::PlaceFormWindow(FormWindow& fw, bool showing) {
    TForm& form = *fw.form;
    const QPoint origin = ScreenOrigin();
    const int clientWidth = std::max(1, form.Width - fw.frame.Width());
    const int clientHeight = std::max(1, form.Height - fw.frame.Height());
    const QPoint asked = origin + QPoint(form.Left, form.Top);
    QPoint corner = asked;
    if (showing || fw.widget->isVisible()) corner = KeptInside(corner, QSize(form.Width, form.Height), WorkArea());
    fw.placing = true;
    if (!Sizeable(form)) fw.widget->setFixedSize(clientWidth, clientHeight);
    fw.widget->setGeometry(corner.x() + fw.frame.left, corner.y() + fw.frame.top, clientWidth, clientHeight);
    fw.placing = false;
    // Qt reports the move of a shown window at once, while it is ours.
    if (corner != asked) form.NotifyBounds(corner.x() - origin.x(), corner.y() - origin.y(), form.Width, form.Height);
}

// A window manager that tells the frame only of a window it manages
// (fluxbox) draws one the placing did not know: the window, placed by its
// client area alone, reaches past the work area by the frame's bottom edge.
// It is placed again by the frame drawn, so the frame the program places is
// the frame on screen, and the next showing knows it beforehand.
void QtBackend::PlaceByDrawnFrame(FormWindow& fw) {
    qv::x11::Connection& x = qv::x11::Connection::Get();
    if (!x.Connected()) return;
    const auto v = x.Property32(static_cast<xcb_window_t>(fw.widget->winId()), x.Ewmh()->_NET_FRAME_EXTENTS, 4);
    if (!v || v->size() < 4 || std::max({(*v)[0], (*v)[1], (*v)[2], (*v)[3]}) > 0xFFFF) return;
    const Frame drawn{static_cast<int>((*v)[0]), static_cast<int>((*v)[1]), static_cast<int>((*v)[2]),
                      static_cast<int>((*v)[3])};
    if (drawn == fw.frame) return;
    const QSize client = fw.widget->size();
    frames_[FrameKey(*fw.form)] = drawn;
    fw.frame = drawn;
    // The frame's corner stays where the program put it.
    TForm& form = *fw.form;
    form.NotifyBounds(form.Left, form.Top, client.width() + drawn.Width(), client.height() + drawn.Height());
    PlaceFormWindow(fw, true);
}

void QtBackend::ReportBounds(FormWindow& fw) {
    if (fw.placing) return;
    QWidget* w = fw.widget;
    const QRect client = w->geometry();
    // Once the window is shown the window manager tells its real frame. Asked
    // of the window itself: the widget's own idea of its frame is only
    // brought up to date by the next move.
    if (QWindow* window = w->windowHandle(); window && w->isVisible()) {
        const QMargins margins = window->frameMargins();
        if (!margins.isNull()) fw.frame = Frame{margins.left(), margins.right(), margins.top(), margins.bottom()};
    }
    const QPoint origin = ScreenOrigin();
    fw.form->NotifyBounds(client.left() - fw.frame.left - origin.x(), client.top() - fw.frame.top - origin.y(),
                          client.width() + fw.frame.Width(), client.height() + fw.frame.Height());
}

// --- state pushed from the framework --------------------------------------------------------

void QtBackend::UpdateFormWindow(TForm& form, TControlChange what) {
    FormWindow* fw = FindForm(form);
    if (!fw) return;
    if (what == TControlChange::Caption) fw->widget->setWindowTitle(ToQt(form.Caption.Get()));
    else if (what == TControlChange::Bounds) PlaceFormWindow(*fw);
}

void QtBackend::PrepareForShowing(FormWindow& fw) {
    if (!fw.fontApplied) {
        fw.widget->setFont(FontFor(*fw.form));
        fw.fontApplied = true;
    }
    if (!fw.frameKnown) {
        fw.frame = FrameFor(*fw.form);
        fw.frameKnown = true;
        const QSize client = fw.widget->size();
        fw.form->NotifyBounds(fw.form->Left, fw.form->Top, client.width() + fw.frame.Width(),
                              client.height() + fw.frame.Height());
    }
}

void QtBackend::SizeFormsForDisplay() {
    if (formsSized_ || !Application) return;
    formsSized_ = true;
    std::vector<const TForm*> unshown;
    for (TForm* f : Application->Forms())
        if (!f->NativeHandle) unshown.push_back(f);
    LearnFrames(unshown);
    for (TForm* f : Application->Forms()) SizeForDisplay(*f);
}

void QtBackend::ShowFormWindow(TForm& form, bool visible) {
    FormWindow* fw = FindForm(form);
    if (!fw) return;
    if (visible) {
        PrepareForShowing(*fw);
        // Where the framework has it, even if the window manager moved it
        // while it was hidden.
        PlaceFormWindow(*fw, true);
        const bool mapping = !fw->widget->isVisible();
        if (mapping) AskToStayOffTaskbars(fw->widget->winId());
        const QPoint asked = fw->widget->geometry().topLeft();
        fw->widget->show();
        if (mapping) {
            LandWhereAsked(fw->widget->winId(), asked);
            PlaceByDrawnFrame(*fw);
        }
    } else {
        fw->widget->hide();
        // On Windows a hidden window has left the desktop when the call
        // returns; here the window manager withdraws it a moment later. A
        // command run next (the close dialog's rule) must not find the
        // dialog among its targets: the unmap is made to reach the server,
        // then the window manager is waited for.
        if (xcb_connection_t* c = XConnection()) {
            std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
            qv::x11::Connection::Get().Settle();
        }
    }
}

void QtBackend::BringFormToFront(TForm& form) {
    FormWindow* fw = FindForm(form);
    if (!fw) return;
    // A dialog minimized by the hot corner or by minimize-all has no button
    // to bring it back by: being brought forward restores it.
    if (fw->widget->isMinimized()) fw->widget->setWindowState(fw->widget->windowState() & ~::Qt::WindowMinimized);
    fw->widget->raise();
    fw->widget->activateWindow();
}

void QtBackend::EnableFormWindow(TForm& form, bool enabled) {
    // A message box on the way out after the display has gone disables the
    // forms first: Qt is not touched any more then.
    if (displayLost_) return;
    if (FormWindow* fw = FindForm(form)) fw->widget->setEnabled(enabled);
}

TWindowState QtBackend::FormWindowState(const TForm& form) {
    FormWindow* fw = FindForm(form);
    if (!fw) return TWindowState::wsNormal;
    if (fw->widget->isMinimized()) return TWindowState::wsMinimized;
    if (fw->widget->isMaximized()) return TWindowState::wsMaximized;
    return TWindowState::wsNormal;
}

// A hidden window is left as it is: showing it in a state would show it.
void QtBackend::SetFormWindowState(TForm& form, TWindowState state) {
    FormWindow* fw = FindForm(form);
    if (!fw || !fw->widget->isVisible()) return;
    switch (state) {
        case TWindowState::wsMinimized: fw->widget->showMinimized(); break;
        case TWindowState::wsMaximized: fw->widget->showMaximized(); break;
        case TWindowState::wsNormal:
            if (fw->widget->isMinimized() || fw->widget->isMaximized()) fw->widget->showNormal();
            break;
    }
}

void QtBackend::FitFormToMonitorAt(TForm&, int, int) {}

// A form's window knows its frame. Until the window exists the design is
// all there is: no frame (the design's client area is the whole size), and
// once sized for the display, the frame it was sized with. So nothing is
// asked of the window manager while the forms are being made.
FrameExtent QtBackend::NonClientExtent(const TForm& form) {
    Frame frame;
    if (auto it = form.NativeHandle ? forms_.find(form.NativeHandle) : forms_.end(); it != forms_.end())
        frame = it->second.frame;
    else if (auto sized = sizedForDisplay_.find(&form); sized != sizedForDisplay_.end())
        frame = sized->second.frame;
    return FrameExtent{frame.Width(), frame.Height()};
}

void QtBackend::DefaultHandler(TForm&, TMessage& message) {
    // The form decides about WM_CLOSE in its Dispatch; nothing else reaches
    // a form's window here.
    message.Result = 0;
}

}  // namespace vcl::qt
