// Command cost against the floor. Another process (window_owner.exe) owns N
// ordinary top-level windows; this driver runs the program's own tile,
// cascade, minimize-all and restore-all commands on them (TForm1's methods on
// the real desktop services) and, alternately, the floor: the same Win32 call
// sequence written out flat. Before every run the owner puts its windows back
// into the same starting state, so each run does the same work.
//   command_bench.exe <window_owner.exe> [runs] [sizes...]
//   command_bench.exe <window_owner.exe> --calls
//     (by hand) what each kind of Win32 call costs on another process's
//     window: where the commands' time goes.
// Prints one tab-separated RESULT line per command and size (medians in
// microseconds), a CHECK line per command and size saying whether program and
// floor left the windows the same way, and the hot-corner tick on the real
// desktop.
// The program's headers first: <windows.h> turns many of its names into macros.
#include "bench_program.h"

#include "bench_protocol.h"
#include "floor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A command as the program's loop runs it: its held moves are carried out
// when it ends.
void Ended(const std::function<void()>& command) {
    command();
    qv::Desktop().EndCommand();
}

double Now() {
    static const double ticksPerMicrosecond = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart) / 1e6;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / ticksPerMicrosecond;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void PumpOwn() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// How long the display server and the owner get to go quiet after a reset.
constexpr DWORD kSettleMs = 100;

// The other program: started once per window count, told to reset before
// every run, ended at the end.
class Owner {
public:
    Owner(const std::wstring& exe, int count) {
        // A start that went wrong (seen once in many runs on a loaded
        // machine: an owner that answered with no windows) gets another go.
        for (int attempt = 1; attempt <= 3; attempt++) {
            if (Start(exe, count)) return;
            std::fprintf(stderr, "window owner with %d windows: start %d failed\n", count, attempt);
            Stop();
        }
        std::exit(2);
    }
    ~Owner() { Stop(); }
    // Back to the starting state, then a pause for the display server and the
    // owner's own queue to go quiet, so no work of the previous run is left.
    void Reset(bench::StartState state) {
        Send(bench::kMsgReset, static_cast<WPARAM>(state));
        Sleep(kSettleMs);
        PumpOwn();
        Send(bench::kMsgPing, 0);
    }

private:
    bool Start(const std::wstring& exe, int count) {
        std::wstring commandLine = L"\"" + exe + L"\" " + std::to_wstring(count);
        STARTUPINFOW si{};
        si.cb = sizeof si;
        if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                            &process_)) {
            std::fprintf(stderr, "cannot start %ls (error %lu)\n", exe.c_str(), GetLastError());
            std::exit(2);
        }
        // A hundred windows take a while to come up on a busy machine. The
        // control window must be this process's: a previous owner's may not
        // be quite gone.
        for (int i = 0; i < 12000 && !control_; i++) {
            for (HWND w = FindWindowExW(HWND_MESSAGE, nullptr, bench::kOwnerControlClass, nullptr); w && !control_;
                 w = FindWindowExW(HWND_MESSAGE, w, bench::kOwnerControlClass, nullptr)) {
                DWORD pid = 0;
                GetWindowThreadProcessId(w, &pid);
                if (pid == process_.dwProcessId) control_ = w;
            }
            if (!control_) Sleep(10);
        }
        if (!control_) {
            std::fprintf(stderr, "the window owner did not come up within two minutes\n");
            return false;
        }
        const LRESULT created = Send(bench::kMsgPing, 0);
        if (created != count) {
            std::fprintf(stderr, "the window owner made %d windows instead of %d (error %lu)\n",
                         static_cast<int>(created), count, GetLastError());
            return false;
        }
        return true;
    }

    void Stop() {
        if (control_) Send(bench::kMsgQuit, 0);
        if (process_.hProcess) {
            if (WaitForSingleObject(process_.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 1);
            CloseHandle(process_.hThread);
            CloseHandle(process_.hProcess);
        }
        process_ = PROCESS_INFORMATION{};
        control_ = nullptr;
    }

    LRESULT Send(UINT msg, WPARAM w) {
        DWORD_PTR result = 0;
        SendMessageTimeoutW(control_, msg, w, 0, SMTO_NORMAL, 60000, &result);
        return static_cast<LRESULT>(result);
    }
    PROCESS_INFORMATION process_{};
    HWND control_ = nullptr;
};

// Where every target window ended up: the evidence that program and floor did
// the same work. Compared as a set of placements, not per window: two windows
// that trade places in the Z-order between runs (Wine applies some restacking
// late) take each other's places, and that is the same work.
struct Placement {
    RECT rect;
    bool iconic;
    bool operator<(const Placement& o) const {
        return std::tie(rect.left, rect.top, rect.right, rect.bottom, iconic) <
               std::tie(o.rect.left, o.rect.top, o.rect.right, o.rect.bottom, o.iconic);
    }
    bool operator==(const Placement& o) const { return !(*this < o) && !(o < *this); }
};

std::vector<Placement> Snapshot() {
    std::vector<Placement> out;
    for (HWND w = FindWindowExW(nullptr, nullptr, bench::kTargetClass, nullptr); w;
         w = FindWindowExW(nullptr, w, bench::kTargetClass, nullptr)) {
        Placement p{{}, IsIconic(w) != FALSE};
        GetWindowRect(w, &p.rect);
        out.push_back(p);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The placements only one of the two runs made, for the log.
void ReportDifferences(const std::vector<Placement>& byProgram, const std::vector<Placement>& byFloor) {
    auto report = [](const char* who, const std::vector<Placement>& a, const std::vector<Placement>& b) {
        std::vector<Placement> only;
        std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(only));
        for (const Placement& p : only)
            std::fprintf(stderr, "  only the %s placed a window at %ld,%ld-%ld,%ld%s\n", who, p.rect.left, p.rect.top,
                         p.rect.right, p.rect.bottom, p.iconic ? " (minimized)" : "");
    };
    report("program", byProgram, byFloor);
    report("floor", byFloor, byProgram);
}

struct Command {
    const char* name;
    bench::StartState start;
    std::function<void()> program;
    std::function<void()> floor;
};

// CPU time of the calling thread in microseconds, from the kernel's per-thread
// scheduler statistics (nanoseconds; Wine's own thread times count in 10 ms
// ticks). Wine reads the file on the calling thread, so "thread-self" is this
// one. Negative when it cannot be read.
double ThreadCpuUs() {
    HANDLE f = CreateFileA("Z:\\proc\\thread-self\\schedstat", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return -1;
    char text[128] = {};
    DWORD got = 0;
    const BOOL ok = ReadFile(f, text, sizeof text - 1, &got, nullptr);
    CloseHandle(f);
    return ok && got > 0 ? std::strtod(text, nullptr) / 1e3 : -1;
}

// One timed run: the time until the command returned, and the CPU time the
// calling thread used meanwhile (where the program's own code runs; the wait
// for the owner and the display server is not in it).
struct Sample {
    double wall;
    double cpu;
};

Sample TimeOne(Owner& owner, bench::StartState start, const std::function<void()>& run) {
    owner.Reset(start);
    const double c0 = ThreadCpuUs();
    const double t0 = Now();
    run();
    const double wall = Now() - t0;
    const double c1 = ThreadCpuUs();
    return Sample{wall, c0 < 0 || c1 < 0 ? -1 : c1 - c0};
}

// The price of one call of each kind the commands make, on the owner's windows.
int PerCallCosts(const std::wstring& ownerExe) {
    Owner owner(ownerExe, 10);
    owner.Reset(bench::StartState::Normal);
    std::vector<HWND> windows;
    for (HWND w = FindWindowExW(nullptr, nullptr, bench::kTargetClass, nullptr); w;
         w = FindWindowExW(nullptr, w, bench::kTargetClass, nullptr))
        windows.push_back(w);
    auto report = [](const char* what, int calls, double us) {
        std::printf("%-44s %10.2f us per call\n", what, us / calls);
    };
    constexpr int kReads = 2000;
    LONG_PTR sink = 0;  // calls into other DLLs: the compiler cannot drop them anyway
    double t0 = Now();
    for (int i = 0; i < kReads; i++) sink += reinterpret_cast<LONG_PTR>(GetWindow(windows[i % windows.size()], GW_HWNDPREV));
    report("GetWindow (GW_HWNDPREV)", kReads, Now() - t0);
    t0 = Now();
    for (int i = 0; i < kReads; i++) sink += IsWindowVisible(windows[i % windows.size()]);
    report("IsWindowVisible", kReads, Now() - t0);
    t0 = Now();
    for (int i = 0; i < kReads; i++) sink += GetWindowLongA(windows[i % windows.size()], GWL_EXSTYLE);
    report("GetWindowLongA (GWL_EXSTYLE)", kReads, Now() - t0);
    t0 = Now();
    RECT r;
    for (int i = 0; i < kReads; i++) sink += GetWindowRect(windows[i % windows.size()], &r);
    report("GetWindowRect", kReads, Now() - t0);
    t0 = Now();
    for (int i = 0; i < kReads; i++) SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
    report("SystemParametersInfoA (SPI_GETWORKAREA)", kReads, Now() - t0);
    t0 = Now();
    for (int i = 0; i < kReads; i++) sink += GetSystemMetrics(SM_CYCAPTION);
    report("GetSystemMetrics (SM_CYCAPTION)", kReads, Now() - t0);
    t0 = Now();
    POINT p;
    for (int i = 0; i < kReads; i++) sink += GetCursorPos(&p);
    report("GetCursorPos", kReads, Now() - t0);

    t0 = Now();
    for (int i = 0; i < kReads; i++) sink += IsHungAppWindow(windows[i % windows.size()]);
    report("IsHungAppWindow", kReads, Now() - t0);

    constexpr int kMoves = 200;
    t0 = Now();
    for (int i = 0; i < kMoves; i++) {
        const RECT f = bench::FirstPlace(i % 10);
        MoveWindow(windows[i % windows.size()], f.left + (i & 1) * 8, f.top, 300, 200, TRUE);
    }
    report("MoveWindow (other process, repaint)", kMoves, Now() - t0);
    constexpr int kSends = 50;
    double minimize = 0, restore = 0;
    for (int i = 0; i < kSends; i++) {
        DWORD_PTR res;
        HWND w = windows[i % windows.size()];
        t0 = Now();
        SendMessageTimeoutA(w, WM_SYSCOMMAND, SC_MINIMIZE, 0, SMTO_ABORTIFHUNG | SMTO_NORMAL, 0x7FFFFFFF, &res);
        minimize += Now() - t0;
        t0 = Now();
        SendMessageTimeoutA(w, WM_SYSCOMMAND, SC_RESTORE, 0, SMTO_ABORTIFHUNG | SMTO_NORMAL, 0x7FFFFFFF, &res);
        restore += Now() - t0;
    }
    report("SendMessageTimeoutA (SC_MINIMIZE)", kSends, minimize);
    report("SendMessageTimeoutA (SC_RESTORE)", kSends, restore);
    (void)sink;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: command_bench <window_owner.exe> [runs] [sizes...]\n");
        return 2;
    }
    const std::string ownerArg = argv[1];
    const std::wstring ownerExe(ownerArg.begin(), ownerArg.end());
    if (argc > 2 && std::string(argv[2]) == "--calls") return PerCallCosts(ownerExe);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    std::vector<int> sizes;
    for (int i = 3; i < argc; i++) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {10, 50, 100};

    ProgramUnderTest program;
    const HWND mainWindow = reinterpret_cast<HWND>(program.MainWindow());
    // The pointer well away from every corner, so the ticks below measure the
    // common case: no corner, no walk.
    SetCursorPos(512, 369);

    const std::vector<Command> commands = {
        {"tile (T1Click)", bench::StartState::Normal, [&] { Ended([&] { program.Form().T1Click(nullptr); }); },
         [&] { floorcalls::Tile(mainWindow); }},
        {"cascade (C2Click)", bench::StartState::Normal, [&] { Ended([&] { program.Form().C2Click(nullptr); }); },
         [&] { floorcalls::Cascade(mainWindow); }},
        {"minimize all", bench::StartState::Normal, [&] { Ended([&] { program.Form().MinimizeAllWindows(); }); },
         [&] { floorcalls::MinimizeAll(mainWindow); }},
        {"restore all", bench::StartState::Minimized, [&] { Ended([&] { program.Form().RestoreAllWindows(); }); },
         [&] { floorcalls::RestoreAll(mainWindow); }},
    };

    // Every pair of every command and size: their median ratio is the
    // program's cost over the floor with the least noise left in it.
    std::vector<double> allRatios, allCpuRatios;
    for (const int size : sizes) {
        Owner owner(ownerExe, size);
        owner.Reset(bench::StartState::Normal);
        const int collected = program.Form().CollectWindows(false);
        std::printf("CHECK\tcollected\t%d\t%s\t%d targets seen\n", size, collected == std::min(size, 100) ? "ok" : "MISMATCH",
                    collected);
        for (const Command& c : commands) {
            // Untimed pairs first: they warm both paths and show that the two
            // leave the desktop the same way (a second try rules out a late
            // event of the display server).
            bool alike = false;
            for (int attempt = 0; attempt < 2 && !alike; attempt++) {
                TimeOne(owner, c.start, c.program);
                Sleep(kSettleMs);
                const std::vector<Placement> byProgram = Snapshot();
                TimeOne(owner, c.start, c.floor);
                Sleep(kSettleMs);
                const std::vector<Placement> byFloor = Snapshot();
                alike = byProgram == byFloor;
                if (!alike) ReportDifferences(byProgram, byFloor);
            }
            std::printf("CHECK\t%s\t%d\t%s\tprogram and floor leave the windows %s\n", c.name, size,
                        alike ? "ok" : "MISMATCH", alike ? "alike" : "differently");

            std::vector<double> programTimes, floorTimes, ratios;
            std::vector<double> programCpu, floorCpu, cpuRatios;
            for (int r = 0; r < runs; r++) {
                // Alternating which goes first cancels any drift within a pair.
                Sample p, f;
                if (r % 2 == 0) {
                    p = TimeOne(owner, c.start, c.program);
                    f = TimeOne(owner, c.start, c.floor);
                } else {
                    f = TimeOne(owner, c.start, c.floor);
                    p = TimeOne(owner, c.start, c.program);
                }
                programTimes.push_back(p.wall);
                floorTimes.push_back(f.wall);
                ratios.push_back(p.wall / f.wall);
                if (p.cpu > 0 && f.cpu > 0) {
                    programCpu.push_back(p.cpu);
                    floorCpu.push_back(f.cpu);
                    cpuRatios.push_back(p.cpu / f.cpu);
                }
            }
            std::fprintf(stderr, "%s N=%d wall program:", c.name, size);
            for (double t : programTimes) std::fprintf(stderr, " %.0f", t);
            std::fprintf(stderr, "  floor:");
            for (double t : floorTimes) std::fprintf(stderr, " %.0f", t);
            std::fprintf(stderr, "\n%s N=%d cpu program:", c.name, size);
            for (double t : programCpu) std::fprintf(stderr, " %.0f", t);
            std::fprintf(stderr, "  floor:");
            for (double t : floorCpu) std::fprintf(stderr, " %.0f", t);
            std::fprintf(stderr, "\n");
            // The ratio is the median of the ratios within each pair: the two
            // runs of a pair are seconds apart, so a change of load on the
            // machine during the benchmark mostly cancels out.
            std::printf("RESULT\tcommand\t%s\t%d windows\t%.0f\t%.0f\tus\t1.05\t%.3f\n", c.name, size,
                        Median(programTimes), Median(floorTimes), Median(ratios));
            allRatios.insert(allRatios.end(), ratios.begin(), ratios.end());
            allCpuRatios.insert(allCpuRatios.end(), cpuRatios.begin(), cpuRatios.end());
            if (!cpuRatios.empty())
                std::printf("RESULT\tcommand-cpu\t  CPU of the calling thread\t%d windows\t%.0f\t%.0f\tus\t-\t%.3f\n",
                            size, Median(programCpu), Median(floorCpu), Median(cpuRatios));
            std::fflush(stdout);
        }
    }

    std::printf("RESULT\tcommand\tall four commands, all sizes\t%d pairs\t-\t-\tus\t1.05\t%.3f\n",
                static_cast<int>(allRatios.size()), Median(allRatios));
    if (!allCpuRatios.empty())
        std::printf("RESULT\tcommand-cpu\t  CPU of the calling thread\t%d pairs\t-\t-\tus\t-\t%.3f\n",
                    static_cast<int>(allCpuRatios.size()), Median(allCpuRatios));
    std::fflush(stdout);

    // One hot-corner tick on the real desktop, pointer away from the corners:
    // the cost the program pays twice a second for as long as it runs.
    constexpr int kTicks = 1000;
    std::vector<double> programTicks, floorTicks, tickRatios;
    for (int r = 0; r < runs; r++) {
        double t0 = Now();
        for (int i = 0; i < kTicks; i++) program.Form().Timer1Timer(nullptr);
        programTicks.push_back((Now() - t0) / kTicks);
        POINT p;
        int w, h;
        t0 = Now();
        for (int i = 0; i < kTicks; i++) floorcalls::HotCornerTick(&p, &w, &h);
        floorTicks.push_back((Now() - t0) / kTicks);
        tickRatios.push_back(programTicks.back() / floorTicks.back());
    }
    std::printf("RESULT\ttick\thot-corner tick (Wine)\tpointer outside\t%.2f\t%.2f\tus\t-\t%.3f\n",
                Median(programTicks), Median(floorTicks), Median(tickRatios));
    return 0;
}
