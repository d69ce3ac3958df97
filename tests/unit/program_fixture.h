// A main form on a simulated desktop: the fixture every test of the window
// commands starts from.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/sim/sim_desktop.h"

class ProgramTest : public ::testing::Test {
protected:
    ProgramTest() {
        qv::SetDesktop(&desk);
        // The main form's own window is top-level but hidden, so it is never a target.
        qv::SimDesktop::WindowSpec main;
        main.name = "main";
        main.visible = false;
        mainWindow = desk.AddWindow(main);
        form = std::make_unique<TForm1>();
        form->Handle = mainWindow;
        UseDefaultSettings();
    }
    ~ProgramTest() override { qv::SetDesktop(nullptr); }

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
    qv::HWND mainWindow = nullptr;
    std::unique_ptr<TForm1> form;
};
