// The program under measurement inside the benchmark driver: the real main
// form on the win32 form framework, its window commands acting on the real
// desktop through the win32 desktop services (on X11, the X11 ones), each
// window moved once per command as in the running program: the driver ends
// each command itself, with the desktop services' EndCommand.
#pragma once

#include <memory>

#include "app/Unit1.h"
#include "platform/desktop.h"
#include "platform/move_once.h"
#include "platform/shell.h"

class ProgramUnderTest {
public:
    ProgramUnderTest() {
        previousDesktop_ = qv::SetDesktop(&moveOnce_);
        // The driver measures commands, not the tray: the icon goes nowhere.
        qv::SetShell(&noTray_);
        app_ = std::make_unique<TApplication>();
        form_ = std::make_unique<TForm1>(nullptr);
        // Its ticks would only land between the timed runs; the tick is
        // measured on its own.
        form_->Timer1->Enabled = false;
        // The settings of a fresh install (no settings file beside the driver).
        form_->LeaveLeft = true;
        form_->OffsetX = 70;
        form_->LeaveTop = false;
        form_->OffsetY = 50;
        form_->TileLayout = 0;
        form_->WatchTopLeft = true;
        form_->WatchTopRight = form_->WatchBottomLeft = form_->WatchBottomRight = false;
    }
    ~ProgramUnderTest() {
        form_.reset();
        app_.reset();
        qv::SetShell(nullptr);
        moveOnce_.EndCommand();
        qv::SetDesktop(previousDesktop_);
    }

    TForm1& Form() { return *form_; }
    // Hidden, like the real main form's, so it is never a target.
    qv::HWND MainWindow() const { return form_->Handle; }

private:
    class NoTray final : public qv::ShellServices {
    public:
        qv::BOOL Shell_NotifyIconA(qv::DWORD, qv::NOTIFYICONDATAA*) override { return qv::TRUE; }
    };
    qv::MoveOnceDesktop moveOnce_{qv::Desktop()};
    qv::DesktopServices* previousDesktop_ = nullptr;
    NoTray noTray_;
    std::unique_ptr<TApplication> app_;
    std::unique_ptr<TForm1> form_;
};
