// The Qt 6 Widgets backend of the form framework, for the Linux edition on
// X11: a top-level QWidget per form placed by pixel from the 96-dpi design,
// one widget per control (no Qt layouts), QMenu pop-ups, QTimer, message
// boxes, and the message loop over Qt's event loop. These declarations are
// shared by the backend's files (qt_backend.cpp, qt_forms.cpp,
// qt_controls.cpp, qt_shell.cpp) and the backend's tests; nothing outside
// src/vcl/qt and its tests includes a Qt header.
#pragma once

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "vcl/Backend.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

class QApplication;
class QEventLoop;
class QFont;
class QRadioButton;
class QTimer;

namespace vcl::qt {

class QtBackend;

// The frame and caption a window manager puts around a client area, in pixels.
struct Frame {
    int left = 0, right = 0, top = 0, bottom = 0;
    int Width() const { return left + right; }
    int Height() const { return top + bottom; }
    bool operator==(const Frame&) const = default;
};

// The top-left corner that keeps a rectangle of `size` at `corner` inside
// `area`, moved in no further than it takes; one larger than the area
// keeps to its left or top edge.
QPoint KeptInside(QPoint corner, QSize size, const QRect& area);

// The top-level widget of a form: what the window manager does to it is
// reported to the framework (moves, the close button, focus).
class FormWidget final : public QWidget {
public:
    // `owner`: the application window, which the window is transient for.
    FormWidget(QtBackend& backend, TForm& form, Qt::WindowFlags flags, QWidget* owner);
    TForm& Form() const { return *form_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QtBackend& backend_;
    TForm* form_;
};

// What the backend knows about one form's window besides the framework's
// state.
struct FormWindow {
    TForm* form = nullptr;
    FormWidget* widget = nullptr;
    // The client area as designed, at 96 dpi; the widget's real size is this
    // scaled to the display.
    int designClientWidth = 0;
    int designClientHeight = 0;
    // The frame the window manager gives (or is expected to give) the window.
    Frame frame;
    // Set while the backend itself moves the window, so the move is not
    // reported back as someone else's.
    bool placing = false;
    // The dialog font and the frame are given at the first showing (or when
    // controls are placed in the window), not to the never shown main form.
    bool fontApplied = false;
    bool frameKnown = false;
};

// A picture from the executable's resources: its size is read at once, the
// pixels when it is first drawn.
struct Picture {
    QString path;
    QImage image;
    const QImage& Pixels() {
        if (image.isNull()) image.load(path, "BMP");
        return image;
    }
};

// A native control and the framework control it shows. A radio group has one
// entry for its box (item -1) and one per radio button (item = index).
struct ControlLink {
    TControl* control = nullptr;
    int item = -1;
};

class QtBackend final : public Backend {
public:
    QtBackend();
    ~QtBackend() override;

    // --- Backend ------------------------------------------------------------
    void ApplicationCreated(TApplication& app) override;
    void ApplicationDestroyed(TApplication& app) override;
    qv::HWND CreateApplicationWindow(TApplication& app) override;
    void DestroyApplicationWindow(qv::HWND window) override;
    qv::HICON LoadApplicationIcon() override;

    void CreateFormWindow(TForm& form) override;
    void DestroyFormWindow(TForm& form) override;
    void UpdateFormWindow(TForm& form, TControlChange what) override;
    void ShowFormWindow(TForm& form, bool visible) override;
    void BringFormToFront(TForm& form) override;
    void EnableFormWindow(TForm& form, bool enabled) override;
    TWindowState FormWindowState(const TForm& form) override;
    void SetFormWindowState(TForm& form, TWindowState state) override;
    // The display has one scale (Dpi()), the same on every monitor.
    void FitFormToMonitorAt(TForm& form, int x, int y) override;
    FrameExtent NonClientExtent(const TForm& form) override;
    void DefaultHandler(TForm& form, TMessage& message) override;

    void CreateControl(TControl& control) override;
    void DestroyControl(TControl& control) override;
    void UpdateControl(TControl& control, TControlChange what) override;
    void FocusControl(TWinControl& control) override;

    bool LoadBitmapResource(TBitmap& bitmap, const std::string& name) override;
    void ReleaseBitmap(TBitmap& bitmap) override;

    bool WaitAndDispatch() override;
    bool DispatchPending() override;
    void PostQuit() override;
    void PostCall(std::function<void()> call) override;

    void StartTimer(TTimer& timer) override;
    void StopTimer(TTimer& timer) override;

    TMenuItem* TrackPopupMenu(TPopupMenu& menu, int x, int y, qv::HWND owner) override;

    int ShowMessageBox(qv::HWND owner, const std::string& text, const std::string& caption,
                       qv::UINT flags) override;

    // --- shared between the backend's files ----------------------------------
    // The Qt application object, made at the first need: a second copy of the
    // program, which ends before it shows anything, never connects Qt to the
    // display.
    QApplication& Qt();
    // The display's scale as a DPI (96 = 100 %), and a 96-dpi design length
    // at it.
    int Dpi();
    int Scale(int designPixels);
    // The program's coordinates have the primary monitor's top-left corner at
    // (0, 0), as the platform services' have; Qt's are the root window's.
    QPoint ScreenOrigin();
    // The work area in Qt's coordinates: the platform services' (the one
    // the arrangements fill), so dialogs and menus keep out of the same
    // panels the arranged windows do.
    QRect WorkArea();
    // The frame a window manager gives a window of the form's border style.
    Frame FrameFor(const TForm& form);
    // Gives every form without a window the outer size its window will have
    // on this display (the design's client area scaled, plus the frame), so
    // that placing a dialog by Width and Height is right before its first
    // showing.
    void SizeForDisplay(TForm& form);
    // SizeForDisplay for every form without a window, once: before the first
    // menu opens (the dialogs open from the menus), off the start's path.
    void SizeFormsForDisplay();
    // The font and the frame a window needs once it is to be seen.
    void PrepareForShowing(FormWindow& fw);
    // Puts the window where the framework has it (Left, Top: the frame's
    // top-left corner) at its design size; a window that is or is about to
    // be seen is kept inside the work area, frame and all.
    void PlaceFormWindow(FormWindow& fw, bool showing = false);
    // Once the window manager has taken a shown window on: the frame it
    // draws, where the window was placed by another.
    void PlaceByDrawnFrame(FormWindow& fw);
    // The window moved or was resized by someone else.
    void ReportBounds(FormWindow& fw);

    FormWindow* FindForm(qv::HWND hwnd);
    FormWindow* FindForm(const TForm& form);
    FormWindow* FindForm(const QWidget* widget);
    ControlLink* FindLink(const QWidget* widget);
    // The widget a control's children live in (a form or a box).
    QWidget* ContainerOf(TControl& control);
    // The form's font at the display's scale.
    QFont FontFor(const TForm& form);

    // The dialogs' keys and the radio buttons' arrow keys; true when used.
    bool HandleKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers);
    // The keyboard focus moved to `now`.
    void FocusMoved(QWidget* now);

    // Keeps an exception from unwinding through Qt's frames: it is stored
    // here and thrown again once the dispatch has returned to us.
    void Defer(std::exception_ptr error) {
        if (!deferred_) deferred_ = error;
    }
    // Runs `body`; an exception is deferred.
    void Guarded(const std::function<void()>& body);
    // True while the backend pushes the framework's state into a widget: the
    // signals that causes are not the user's doing.
    bool Pushing() const { return pushing_ > 0; }

    // The display is gone: nothing may touch Qt any more; message boxes are
    // written to standard error instead.
    void SetDisplayLost() { displayLost_ = true; }
    bool DisplayLost() const { return displayLost_; }
    // While the session ends, message boxes are written to standard error
    // instead of shown: nobody is asked to answer one then.
    void SetBoxesToStandardError(bool on) { boxesToStderr_ = on; }

    // For tests: lays every window out as if the display had this DPI (0:
    // the real one), and answers message boxes and menus without showing
    // them (nullptr: show them).
    void OverrideDpiForTests(int dpi) { dpiOverride_ = dpi; }
    std::function<int(const std::string& text, const std::string& caption, qv::UINT flags)> answerMessageBox;

private:
    struct PushGuard {
        QtBackend& b;
        explicit PushGuard(QtBackend& backend) : b(backend) { b.pushing_++; }
        ~PushGuard() { b.pushing_--; }
    };

    void RethrowDeferred();
    bool TakeQuit();
    bool MoveInRadioGroup(TRadioGroup& group, int from, int step);
    void LearnFrames(const std::vector<const TForm*>& forms);

    // Controls.
    void PlaceControl(TControl& control);
    int FitWidth(TControl& control, int scaledWidth);
    void CreateRadioItems(TRadioGroup& group);
    void LayoutRadioItems(TRadioGroup& group);
    void SyncRadioChecks(TRadioGroup& group);
    void ShowDefaultButton(TWinControl& parent, TControl* focused);
    void ApplyColors(QWidget* widget, const TForm& form);
    void Unlink(QWidget* widget);

    QApplication* app_ = nullptr;
    std::unique_ptr<QObject> keys_;  // the application-wide key filter
    QWidget* appWindow_ = nullptr;
    QIcon* icon_ = nullptr;
    std::unordered_map<qv::HWND, FormWindow> forms_;
    std::unordered_map<const QWidget*, ControlLink> links_;
    std::map<const TControl*, std::vector<QRadioButton*>> radioItems_;
    // Forms without a window whose bounds SizeForDisplay set: the design they
    // came from, and the outer size set, to tell whether code changed it since.
    struct SizedForDisplay {
        int designClientWidth, designClientHeight;
        int width, height;
        Frame frame;
    };
    std::map<const TForm*, SizedForDisplay> sizedForDisplay_;
    std::map<int, Frame> frames_;  // by window flags
    std::map<std::uintptr_t, QTimer*> timers_;
    std::uintptr_t nextTimerId_ = 1;
    std::unique_ptr<QObject> caller_;  // receives the posted calls
    std::deque<std::function<void()>> early_;  // posted before Qt was needed
    bool quitPending_ = false;
    bool menuOpen_ = false;  // a pop-up menu's loop runs
    // The loops of the message boxes open now, innermost last.
    std::vector<QEventLoop*> boxLoops_;
    bool formsSized_ = false;
    std::exception_ptr deferred_;
    int pushing_ = 0;
    int dpiOverride_ = 0;
    bool displayLost_ = false;
    bool boxesToStderr_ = false;
};

QtBackend& BackendQt();

// --- helpers shared by the backend's files --------------------------------------

// The window flags of a form's border style and icons.
Qt::WindowFlags FlagsFor(const TForm& form);
// The face the dialogs' font is made with: the asked-for face when the
// system has it, else the nearest Japanese UI face it has, so Japanese
// captions never come out as boxes.
QString ResolveFontFace(const std::string& wanted);
// A framework colour (an RGB value or 0xFF0000nn for system colour nn).
QColor ColorOf(TColor color, const QPalette& palette);
// UTF-8 <-> Qt.
QString ToQt(const std::string& text);
std::string FromQt(const QString& text);

}  // namespace vcl::qt
