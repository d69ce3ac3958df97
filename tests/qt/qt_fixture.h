// The Qt backend's tests run on a real display (make test-x11: openbox and a
// tray host on a private Xvfb). Each test has an application object of its
// own; the Qt application behind it lives for the whole run.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QWindow>
#include <QWidget>

#include <functional>
#include <memory>

#include "app/DialogLook.h"
#include "vcl/qt/qt_backend.h"

namespace qttest {

inline vcl::qt::QtBackend& Backend() { return vcl::qt::BackendQt(); }

inline QWidget* WidgetOf(const TControl& control) { return reinterpret_cast<QWidget*>(control.NativeHandle); }

inline QWidget* WindowOf(const TForm& form) {
    vcl::qt::FormWindow* fw = Backend().FindForm(form);
    return fw ? fw->widget : nullptr;
}

// Runs the loop until `done` holds; false when it did not within `ms`.
inline bool RunUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A key pressed and released on `target`, as the keyboard delivers it.
inline void PressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// Where the keyboard focus is now, or the window when it has none.
inline QWidget* KeyTarget(QWidget* window) {
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->window() == window ? focus : window;
}

// A dialog like the program's: fixed single border, no icons, the dialog
// font, OK (default) and Cancel, placed at 96 dpi.
class TestDialog : public TForm {
public:
    explicit TestDialog(TComponent* owner) : TForm(owner) {
        UseDialogLook(*this);
        Caption = "テスト";
        ClientWidth = 244;
        ClientHeight = 167;
        PlaceOkCancel(*this, Ok, Cancel, 56, 152, 136);
    }
    TButton* Ok = nullptr;
    TButton* Cancel = nullptr;
};

class QtTest : public ::testing::Test {
protected:
    void SetUp() override {
        app_ = std::make_unique<TApplication>();
        Backend().Qt();
    }
    void TearDown() override {
        app_.reset();
        Backend().OverrideDpiForTests(0);
        Backend().answerMessageBox = nullptr;
        // What the forms left behind (deferred deletions, hides) is done.
        QApplication::processEvents();
    }

    template <class F>
    F* MakeForm() {
        F* form = nullptr;
        app_->CreateForm(form);
        return form;
    }

    std::unique_ptr<TApplication> app_;
};

}  // namespace qttest
