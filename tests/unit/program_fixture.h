// A main form on a simulated desktop: the fixture every test of the window
// commands starts from. The form is a real TForm1 on the headless form
// framework: its (hidden) window is the bottom window of the desktop, named
// "main"; the tray and the kernel are simulated per test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_kernel.h"
#include "platform/sim/sim_shell.h"
#include "vcl/headless/Headless.h"

class ProgramTest : public ::testing::Test {
protected:
    ProgramTest() {
        qv::SetDesktop(&desk);
        qv::SetShell(&shell);
        qv::SetKernel(&kernel);
        app = std::make_unique<TApplication>();
        vcl::headless::Headless().AddBitmapResource(kAboutPicture, 320, 120);
        form = std::make_unique<TForm1>(nullptr);
        Form1 = form.get();
        // The main form's own window is top-level but hidden, so it is never a target.
        mainWindow = form->Handle;
        desk.SetName(mainWindow, "main");
        UseDefaultSettings();
    }
    ~ProgramTest() override {
        form.reset();
        app.reset();
        qv::SetKernel(nullptr);
        qv::SetShell(nullptr);
        qv::SetDesktop(nullptr);
    }

    // The settings record as it stands without a settings file.
    void UseDefaultSettings() {
        form->SizeWidth = 0;
        form->SizeHeight = 0;
        form->ArrangeMethod = 0;
        form->TileLayout = 0;
        form->SizeMode = 0;
        form->LeaveLeft = true;
        form->LeaveTop = false;
        form->CloseMode = 0;
        form->WatchTopLeft = true;
        form->WatchTopRight = false;
        form->WatchBottomLeft = false;
        form->WatchBottomRight = false;
        form->OffsetX = 70;
        form->OffsetY = 50;
    }

    // Adds `count` ordinary target windows named <prefix>1..<prefix>count,
    // each new one on top; returned bottom first.
    std::vector<qv::HWND> AddWindows(int count, const std::string& prefix = "t") {
        std::vector<qv::HWND> out;
        for (int i = 1; i <= count; i++) out.push_back(desk.AddWindow(prefix + std::to_string(i)));
        return out;
    }

    // The names of the first n entries of WindowList.
    std::vector<std::string> Listed(int n) const {
        std::vector<std::string> names;
        for (int i = 0; i < n; i++) names.push_back(desk.NameOf(WindowList[i]));
        return names;
    }

    qv::SimDesktop desk;
    qv::SimShell shell;
    qv::SimKernel kernel;
    qv::HWND mainWindow = nullptr;
    std::unique_ptr<TApplication> app;
    std::unique_ptr<TForm1> form;
};
