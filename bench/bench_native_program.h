// The program under measurement in the native benchmarks: the real main form
// on the headless form framework, on whatever desktop services the benchmark
// installed, with a simulated tray and kernel.
#pragma once

#include <memory>

#include "app/Unit1.h"
#include "platform/desktop.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "platform/sim/sim_kernel.h"
#include "platform/sim/sim_shell.h"

class NativeProgram {
public:
    NativeProgram() {
        qv::SetShell(&shell_);
        qv::SetKernel(&kernel_);
        app_ = std::make_unique<TApplication>();
        form_ = std::make_unique<TForm1>(nullptr);
        // The settings of a fresh install: only the top-left corner watched.
        form_->WatchTopLeft = true;
        form_->WatchTopRight = form_->WatchBottomLeft = form_->WatchBottomRight = false;
        form_->LeaveLeft = true;
        form_->OffsetX = 70;
    }
    ~NativeProgram() {
        form_.reset();
        app_.reset();
        qv::SetKernel(nullptr);
        qv::SetShell(nullptr);
    }
    TForm1& Form() { return *form_; }

private:
    qv::SimShell shell_;
    qv::SimKernel kernel_;
    std::unique_ptr<TApplication> app_;
    std::unique_ptr<TForm1> form_;
};
