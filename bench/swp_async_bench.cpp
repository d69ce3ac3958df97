// Moving windows of several owner processes: MoveWindow, which waits for each
// window's owner to handle the move, against SetWindowPos with
// SWP_ASYNCWINDOWPOS, which posts the move to the owner and goes on, then
// waits until every window has the rectangle asked for. Both from the same
// starting desktop, alternated in pairs; the end states (rectangles, Z-order
// of the targets, foreground window) compared after every pair.
//   swp_async_bench.exe <window_owner.exe> [pairs] [windows] [owners...]
// Prints one line per owner count: times, the median of the pair ratios
// (async / MoveWindow) and whether the end states matched.
#include "bench_protocol.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double NowUs() {
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1e6 / static_cast<double>(f.QuadPart);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Owner {
    PROCESS_INFORMATION process{};
    HWND control = nullptr;
};

LRESULT Send(HWND control, UINT msg, WPARAM w) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(control, msg, w, 0, SMTO_NORMAL, 60000, &result);
    return static_cast<LRESULT>(result);
}

Owner StartOwner(const std::wstring& exe, int count) {
    Owner o;
    std::wstring commandLine = L"\"" + exe + L"\" " + std::to_wstring(count);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &o.process))
        std::exit(2);
    for (int i = 0; i < 12000 && !o.control; i++) {
        for (HWND w = FindWindowExW(HWND_MESSAGE, nullptr, bench::kOwnerControlClass, nullptr); w && !o.control;
             w = FindWindowExW(HWND_MESSAGE, w, bench::kOwnerControlClass, nullptr)) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid == o.process.dwProcessId) o.control = w;
        }
        if (!o.control) Sleep(10);
    }
    if (!o.control || Send(o.control, bench::kMsgPing, 0) != count) std::exit(2);
    return o;
}

void StopOwner(Owner& o) {
    Send(o.control, bench::kMsgQuit, 0);
    if (WaitForSingleObject(o.process.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(o.process.hProcess, 1);
    CloseHandle(o.process.hThread);
    CloseHandle(o.process.hProcess);
}

void Reset(std::vector<Owner>& owners) {
    for (Owner& o : owners) Send(o.control, bench::kMsgReset, static_cast<WPARAM>(bench::StartState::Normal));
    Sleep(100);
    for (Owner& o : owners) Send(o.control, bench::kMsgPing, 0);
}

// The targets bottom first, as the program's walk lists them.
std::vector<HWND> Targets() {
    std::vector<HWND> out;
    HWND any = FindWindowExW(nullptr, nullptr, bench::kTargetClass, nullptr);
    if (!any) return out;
    for (HWND w = GetWindow(any, GW_HWNDLAST); w; w = GetWindow(w, GW_HWNDPREV)) {
        wchar_t name[64] = {};
        GetClassNameW(w, name, 64);
        if (std::wstring(name) == bench::kTargetClass && IsWindowVisible(w)) out.push_back(w);
    }
    return out;
}

// A tile-like grid: each window's final rectangle.
std::vector<RECT> Plan(size_t n) {
    std::vector<RECT> out;
    for (size_t i = 0; i < n; i++) {
        const int x = 70 + static_cast<int>(i % 4) * 300, y = static_cast<int>((i / 4) % 4) * 250;
        out.push_back(RECT{x, y, x + 300, y + 250});
    }
    return out;
}

struct End {
    std::vector<RECT> rects;
    std::vector<HWND> order;
    HWND foreground;
    bool SameRects(const End& o) const {
        if (rects.size() != o.rects.size()) return false;
        for (size_t i = 0; i < rects.size(); i++)
            if (!EqualRect(&rects[i], &o.rects[i])) return false;
        return true;
    }
};

// How many pairs had the same rectangles, Z-order, foreground window.
struct Alike {
    int rects = 0, order = 0, foreground = 0;
    void Count(const End& a, const End& b) {
        rects += a.SameRects(b);
        order += a.order == b.order;
        foreground += a.foreground == b.foreground;
    }
};

End EndState(const std::vector<HWND>& windows) {
    End e{{}, Targets(), GetForegroundWindow()};
    for (HWND w : windows) {
        RECT r{};
        GetWindowRect(w, &r);
        e.rects.push_back(r);
    }
    return e;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    const int pairs = argc > 2 ? std::max(1, _wtoi(argv[2])) : 11;
    const int windows = argc > 3 ? std::max(1, _wtoi(argv[3])) : 100;
    std::vector<int> ownerCounts;
    for (int i = 4; i < argc; i++) ownerCounts.push_back(_wtoi(argv[i]));
    if (ownerCounts.empty()) ownerCounts = {1, 10};
    for (const int k : ownerCounts) {
        std::vector<Owner> owners;
        for (int i = 0; i < k; i++) owners.push_back(StartOwner(argv[1], windows / k));
        Reset(owners);
        const std::vector<HWND> order = Targets();
        const std::vector<RECT> plan = Plan(order.size());
        auto moveEach = [&] {
            for (size_t i = 0; i < order.size(); i++)
                MoveWindow(order[i], plan[i].left, plan[i].top, plan[i].right - plan[i].left,
                           plan[i].bottom - plan[i].top, TRUE);
        };
        auto postEach = [&] {
            for (size_t i = 0; i < order.size(); i++)
                SetWindowPos(order[i], nullptr, plan[i].left, plan[i].top, plan[i].right - plan[i].left,
                             plan[i].bottom - plan[i].top, SWP_ASYNCWINDOWPOS | SWP_NOZORDER | SWP_NOACTIVATE);
            // Done when every window has the rectangle asked for.
            for (int poll = 0; poll < 10000; poll++) {
                bool all = true;
                for (size_t i = 0; i < order.size() && all; i++) {
                    RECT r{};
                    GetWindowRect(order[i], &r);
                    all = EqualRect(&r, &plan[i]) != FALSE;
                }
                if (all) return;
                Sleep(0);
            }
        };
        std::vector<double> sync, async, ratios;
        Alike alike, control;
        for (int p = 0; p < pairs; p++) {
            double s = 0, a = 0;
            End es{}, ea{};
            // The control: MoveWindow twice from the same start, to tell what
            // varies by itself from run to run.
            Reset(owners);
            moveEach();
            Sleep(100);
            const End again = EndState(order);
            for (int side = 0; side < 2; side++) {
                const bool asyncFirst = p % 2 == 1;
                const bool isAsync = (side == 0) == asyncFirst;
                Reset(owners);
                const double t0 = NowUs();
                if (isAsync) postEach();
                else moveEach();
                const double t = NowUs() - t0;
                Sleep(100);
                (isAsync ? a : s) = t;
                (isAsync ? ea : es) = EndState(order);
            }
            sync.push_back(s);
            async.push_back(a);
            ratios.push_back(a / s);
            alike.Count(es, ea);
            control.Count(es, again);
        }
        std::printf("%d windows over %d owner process(es): MoveWindow %.1f ms, SWP_ASYNCWINDOWPOS %.1f ms, "
                    "ratio %.3f (median of %d pairs)\n",
                    static_cast<int>(order.size()), k, Median(sync) / 1000, Median(async) / 1000, Median(ratios),
                    pairs);
        std::printf("  async against MoveWindow, pairs alike: rectangles %d, Z-order %d, foreground %d of %d\n",
                    alike.rects, alike.order, alike.foreground, pairs);
        std::printf("  MoveWindow against MoveWindow (control): rectangles %d, Z-order %d, foreground %d of %d\n",
                    control.rects, control.order, control.foreground, pairs);
        std::fflush(stdout);
        for (Owner& o : owners) StopOwner(o);
    }
    return 0;
}
