// The program's own work, with the platform taken out (native build): the
// desktop services here answer at once from constants, so what is measured
// is Quorvel's code alone.
//   - the hot-corner tick, twice a second for as long as Quorvel runs: with
//     the pointer away from the corners (the common case), held in a watched
//     corner (no edge, no walk), and entering one (the walk over 100 windows
//     and one send);
//   - the four commands of the Wine benchmark on 100 windows: what they add
//     to the platform calls they make.
#include "bench_native_program.h"

#include "platform/sim/sim_desktop.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every service answers at once from constants: a 1024 x 768 screen, the
// pointer in the middle, and a desktop of 100 ordinary windows (handles 1 to
// 100, bottom to top) that every query finds shown, sized and not minimized.
class ConstantDesktop final : public qv::DesktopServices {
public:
    static constexpr std::uintptr_t kWindows = 100;
    qv::POINT cursor{512, 384};
    qv::HWND GetWindow(qv::HWND hWnd, qv::UINT uCmd) override {
        if (uCmd == qv::GW_HWNDLAST) return Handle(1);
        const std::uintptr_t i = reinterpret_cast<std::uintptr_t>(hWnd);
        return uCmd == qv::GW_HWNDPREV && i < kWindows ? Handle(i + 1) : nullptr;
    }
    qv::BOOL IsWindowVisible(qv::HWND) override { return qv::TRUE; }
    qv::LONG GetWindowLongA(qv::HWND, int nIndex) override {
        return nIndex == qv::GWL_EXSTYLE ? 0x100 /* WS_EX_WINDOWEDGE */ : qv::WS_OVERLAPPEDWINDOW;
    }
    qv::BOOL GetWindowRect(qv::HWND, qv::RECT* r) override {
        *r = {100, 100, 500, 400};
        return qv::TRUE;
    }
    qv::BOOL MoveWindow(qv::HWND, int, int, int, int, qv::BOOL) override { return qv::TRUE; }
    qv::LRESULT SendMessageA(qv::HWND, qv::UINT, qv::WPARAM, qv::LPARAM) override { return 0; }
    qv::BOOL SystemParametersInfoA(qv::UINT, qv::UINT, void* pvParam, qv::UINT) override {
        *static_cast<qv::RECT*>(pvParam) = {0, 0, 1024, 738};
        return qv::TRUE;
    }
    int GetSystemMetrics(int nIndex) override {
        return nIndex == qv::SM_CXSCREEN ? 1024 : nIndex == qv::SM_CYSCREEN ? 768 : 18;
    }
    qv::BOOL GetCursorPos(qv::POINT* p) override {
        *p = cursor;
        return qv::TRUE;
    }
    qv::BOOL SetForegroundWindow(qv::HWND) override { return qv::FALSE; }
    qv::BOOL ShowWindow(qv::HWND, int) override { return qv::FALSE; }

private:
    static qv::HWND Handle(std::uintptr_t i) { return reinterpret_cast<qv::HWND>(i); }
};

// The program's main form, made on a simulated desktop (the headless forms
// keep their own windows there), then measured on the constant desktop. The
// simulated desktop is back in place before the form goes.
class Step {
public:
    Step() {
        qv::SetDesktop(&sim_);
        program_ = std::make_unique<NativeProgram>();
        qv::SetDesktop(&desk_);
    }
    virtual ~Step() {
        qv::SetDesktop(&sim_);
        program_.reset();
        qv::SetDesktop(nullptr);
    }
    virtual void Run() = 0;

protected:
    TForm1& Form() { return program_->Form(); }
    ConstantDesktop desk_;

private:
    qv::SimDesktop sim_;
    std::unique_ptr<NativeProgram> program_;
};

// The pointer in the middle of the screen: the common case.
class TickOutside final : public Step {
public:
    void Run() override { Form().Timer1Timer(nullptr); }
};

// The pointer resting in a watched corner: no rising edge, so no walk either.
class TickHeldInCorner final : public Step {
public:
    TickHeldInCorner() {
        desk_.cursor = {3, 3};
        Form().WasInCorner = true;
    }
    void Run() override { Form().Timer1Timer(nullptr); }
};

// The pointer entering a watched corner: the tick, the walk over 100 windows
// and the one send to the topmost.
class RisingEdge final : public Step {
public:
    RisingEdge() { desk_.cursor = {3, 3}; }
    void Run() override {
        Form().WasInCorner = false;
        Form().Timer1Timer(nullptr);
    }
};

// A command on the 100 constant windows.
template <void (*command)(TForm1&)>
class Command final : public Step {
public:
    void Run() override { command(Form()); }
};

void Tile(TForm1& f) { f.T1Click(nullptr); }
void Cascade(TForm1& f) { f.C2Click(nullptr); }
void MinimizeAll(TForm1& f) { f.MinimizeAllWindows(); }
void RestoreAll(TForm1& f) { f.RestoreAllWindows(); }

template <class T>
std::unique_ptr<Step> Make() {
    return std::make_unique<T>();
}

struct Case {
    const char* name;
    std::unique_ptr<Step> (*make)();
};

const Case kCases[] = {
    {"hot-corner tick (native): pointer outside", Make<TickOutside>},
    {"hot-corner tick (native): held in corner", Make<TickHeldInCorner>},
    {"hot-corner tick (native): rising edge", Make<RisingEdge>},
    {"tile (T1Click): own code (native)", Make<Command<Tile>>},
    {"cascade (C2Click): own code (native)", Make<Command<Cascade>>},
    {"minimize all: own code (native)", Make<Command<MinimizeAll>>},
    {"restore all: own code (native)", Make<Command<RestoreAll>>},
};

}  // namespace

#if QUORVEL_HAVE_GBENCH
#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    for (const Case& c : kCases) {
        benchmark::RegisterBenchmark(c.name, [make = c.make](benchmark::State& state) {
            const std::unique_ptr<Step> step = make();
            for (auto _ : state) step->Run();
        });
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
#else
// Without Google Benchmark: a plain timed loop, the same cases, the same
// csv columns the bench script reads (name, iterations, real_time, cpu_time,
// time_unit, items_per_second).
int main() {
    std::printf("name,iterations,real_time,cpu_time,time_unit,bytes_per_second,items_per_second\n");
    for (const Case& c : kCases) {
        const std::unique_ptr<Step> step = c.make();
        long iterations = 1;
        double seconds = 0;
        for (;;) {
            const auto t0 = std::chrono::steady_clock::now();
            for (long i = 0; i < iterations; i++) step->Run();
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            if (seconds > 0.5 || iterations > (1L << 30)) break;
            iterations *= 2;
        }
        const double ns = seconds * 1e9 / iterations;
        std::printf("\"%s\",%ld,%f,%f,ns,,\n", c.name, iterations, ns, ns);
    }
    return 0;
}
#endif
