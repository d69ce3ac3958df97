// A main form on a simulated desktop, with helpers to read back where the
// arrangements put the windows.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "program_fixture.h"

// (x, y) or (width, height); pairs print readably in failure messages.
using XY = std::pair<int, int>;

class ArrangeTest : public ProgramTest {
protected:
    // Every test window starts here with this size unless it says otherwise.
    static constexpr qv::RECT kStartRect{100, 100, 500, 400};

    XY PosOf(qv::HWND h) const {
        const qv::RECT r = desk.RectOf(h);
        return {r.left, r.top};
    }
    XY SizeOf(qv::HWND h) const {
        const qv::RECT r = desk.RectOf(h);
        return {r.right - r.left, r.bottom - r.top};
    }
    std::vector<XY> Positions(const std::vector<qv::HWND>& ws) const {
        std::vector<XY> out;
        for (qv::HWND h : ws) out.push_back(PosOf(h));
        return out;
    }

    qv::HWND AddMinimized(const std::string& name) {
        qv::SimDesktop::WindowSpec s;
        s.name = name;
        s.rect = kStartRect;
        s.minimized = true;
        return desk.AddWindow(s);
    }
    qv::HWND AddMaximized(const std::string& name, qv::RECT normal) {
        qv::SimDesktop::WindowSpec s;
        s.name = name;
        s.rect = normal;
        s.maximized = true;
        return desk.AddWindow(s);
    }

    // A collection walk ends when GetWindow finds nothing further up.
    static bool EndsWalk(const std::string& line) {
        const std::string end = ")=null";
        return line.rfind("GetWindow(", 0) == 0 && line.size() >= end.size() &&
               line.compare(line.size() - end.size(), end.size(), end) == 0;
    }

    // The log lines that act on windows (sends, rectangle reads, moves), in
    // order, leaving out the collection walks' own reads.
    std::vector<std::string> WindowCalls() const {
        std::vector<std::string> out;
        bool inWalk = false;
        for (const std::string& line : desk.Log()) {
            if (line.rfind("GetWindow(", 0) == 0) {
                inWalk = !EndsWalk(line);
                continue;
            }
            if (inWalk) continue;
            if (line.rfind("SendMessageA", 0) == 0 || line.rfind("GetWindowRect", 0) == 0 ||
                line.rfind("MoveWindow", 0) == 0 || line.rfind("GetWindowLongA", 0) == 0)
                out.push_back(line);
        }
        return out;
    }
};
