// Command cost against the floor on X11. Another process owns N ordinary
// client windows under the window manager; this driver runs the program's
// own tile, cascade, minimize-all and restore-all commands on them (TForm1's
// methods on the X11 desktop services, then the end of the command, where
// the program's loop would go back to waiting) and, alternately, the floor:
// the best way on X to the same end state (floor_x11.cpp). Beside them, in
// the same runs on the same windows: the former pattern (each request
// confirmed before the next) and, for tile and cascade, the shell tools
// people use instead, a loop of `wmctrl -e` and a loop of chained `xdotool`,
// each given the window ids and sizes worked out beforehand and timed until
// the end state reads back right. Before every run the driver puts the
// windows back into the same starting state, so each run does the same work.
// Last, with the window manager stopped (it carries out nothing), the time
// minimize all holds the program.
//   command_bench_x11 <quorvel-test-window> [runs] [sizes...]
// Prints tab-separated RESULT and CHECK lines in the form scripts/bench.sh
// reads, like the Windows command benchmark.
#include "bench_program.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "floor_x11.h"
#include "platform/desktop.h"
#include "platform/x11/x11_connection.h"

namespace {

double NowUs() {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// CPU time of the calling thread in microseconds (the kernel's scheduler
// statistics, nanoseconds).
double ThreadCpuUs() {
    std::ifstream in("/proc/thread-self/schedstat");
    double ns = -1;
    return in >> ns ? ns / 1e3 : -1;
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// How long the display server, the window manager and the clients get to go
// quiet after a reset.
constexpr int kSettleMs = 100;

enum class StartState { Normal, Minimized };

// The first place of window `index` (its frame): spread over the screen,
// sizes varied, as in the Windows benchmark.
struct Place {
    int x, y, w, h;
};
Place FirstPlace(int index) {
    return {20 + (index * 37) % 600, 20 + (index * 23) % 400, 300 + (index % 5) * 20, 200 + (index % 3) * 20};
}

// The driver's own connection, for setting the stage and reading it back:
// neither the program's nor the floor's.
class Stage {
public:
    explicit Stage(const std::string& program) : program_(program) {
        c_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c_)) {
            std::fprintf(stderr, "command_bench_x11: no display\n");
            std::exit(2);
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        for (const char* name : {"_NET_CLIENT_LIST_STACKING", "_NET_WM_PID", "WM_STATE", "_NET_WM_STATE",
                                 "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ",
                                 "_NET_FRAME_EXTENTS", "_NET_ACTIVE_WINDOW", "_NET_MOVERESIZE_WINDOW",
                                 "_NET_RESTACK_WINDOW", "WM_CHANGE_STATE"})
            atoms_.push_back(Intern(name));
        // The pointer well away from every corner, so the ticks measure the
        // common case: no corner, no walk.
        xcb_warp_pointer(c_, XCB_WINDOW_NONE, root_, 0, 0, 0, 0, 512, 384);
        xcb_flush(c_);
    }
    ~Stage() {
        Stop();
        xcb_disconnect(c_);
    }

    // Starts the owners of n windows (the test-window program makes at most
    // 16 a process) and waits until the window manager has them all.
    void Start(int n) {
        for (int made = 0; made < n; made += kPerProcess) {
            const std::string count = std::to_string(std::min(kPerProcess, n - made));
            const std::string title = "Bench target " + std::to_string(made / kPerProcess);
            const char* argv[] = {program_.c_str(), "--windows", count.c_str(), "--title", title.c_str(),
                                  "--geometry", "300x200+20+20", nullptr};
            const pid_t pid = fork();
            if (pid == 0) {
                // Its "ready" line is of no use here.
                if (!freopen("/dev/null", "w", stdout)) _exit(126);
                execv(argv[0], const_cast<char* const*>(argv));
                _exit(127);
            }
            pids_.push_back(pid);
        }
        windows_.clear();
        for (int i = 0; i < 12000 && static_cast<int>(windows_.size()) < n; i++) {
            windows_.clear();
            for (std::uint32_t w : Prop32(root_, atoms_[kStacking])) {
                const std::vector<std::uint32_t> pid = Prop32(w, atoms_[kPid]);
                if (!pid.empty() && std::find(pids_.begin(), pids_.end(), static_cast<pid_t>(pid[0])) != pids_.end())
                    windows_.push_back(w);
            }
            if (static_cast<int>(windows_.size()) < n) SleepMs(10);
        }
        if (static_cast<int>(windows_.size()) != n) {
            std::fprintf(stderr, "the test windows did not all come up (%d of %d)\n",
                         static_cast<int>(windows_.size()), n);
            std::exit(2);
        }
        // The order of the first places, not of the stack.
        std::sort(windows_.begin(), windows_.end());
    }

    void Stop() {
        for (pid_t pid : pids_) kill(pid, SIGTERM);
        for (pid_t pid : pids_) waitpid(pid, nullptr, 0);
        pids_.clear();
    }

    // Every window shown normally at its first place, stacked in index order
    // (or all minimized), then a pause for everyone to go quiet.
    void Reset(StartState state) {
        for (xcb_window_t w : windows_) {
            if (Iconic(w)) Send(w, atoms_[kActive], 2, XCB_CURRENT_TIME, 0);
            Send(w, atoms_[kState], 0, atoms_[kMaxV], atoms_[kMaxH], 2);
        }
        Wait([&] {
            for (xcb_window_t w : windows_)
                if (Iconic(w)) return false;
            return true;
        });
        for (size_t i = 0; i < windows_.size(); i++) {
            const Place p = FirstPlace(static_cast<int>(i));
            std::vector<std::uint32_t> e = Prop32(windows_[i], atoms_[kExtents]);
            if (e.size() < 4) e = {0, 0, 0, 0};
            Send(windows_[i], atoms_[kMoveResize], XCB_GRAVITY_NORTH_WEST | (0xFu << 8) | (2u << 12), p.x, p.y,
                 p.w - e[0] - e[1], p.h - e[2] - e[3]);
            Send(windows_[i], atoms_[kRestack], 2, XCB_WINDOW_NONE, XCB_STACK_MODE_ABOVE);
        }
        Wait([&] {
            for (size_t i = 0; i < windows_.size(); i++) {
                const Place p = FirstPlace(static_cast<int>(i));
                if (!(Frame(windows_[i]) == std::make_tuple(p.x, p.y, p.x + p.w, p.y + p.h))) return false;
            }
            std::vector<xcb_window_t> order;
            for (std::uint32_t w : Prop32(root_, atoms_[kStacking]))
                if (std::find(windows_.begin(), windows_.end(), w) != windows_.end()) order.push_back(w);
            return order == windows_;
        });
        if (state == StartState::Minimized) {
            for (xcb_window_t w : windows_) Send(w, atoms_[kChangeState], 3);
            Wait([&] {
                for (xcb_window_t w : windows_)
                    if (!Iconic(w)) return false;
                return true;
            });
        }
        SleepMs(kSettleMs);
    }

    // Where every window ended up: the evidence that program and floor did
    // the same work, compared as a set of placements.
    using Placement = std::tuple<int, int, int, int, bool>;
    std::vector<Placement> Snapshot() {
        std::vector<Placement> out;
        for (xcb_window_t w : windows_) {
            const auto [l, t, r, b] = Frame(w);
            out.emplace_back(l, t, r, b, Iconic(w));
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    int Count() const { return static_cast<int>(windows_.size()); }

    // Polls until the windows are placed as `want` (at most 5 s); whether they were.
    bool Reach(const std::vector<Placement>& want) {
        for (int i = 0; i < 2500; i++) {
            if (Snapshot() == want) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return false;
    }

private:
    enum { kStacking, kPid, kWmState, kState, kMaxV, kMaxH, kExtents, kActive, kMoveResize, kRestack, kChangeState };

    xcb_atom_t Intern(const char* name) {
        auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t atom = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(r);
        return atom;
    }
    std::vector<std::uint32_t> Prop32(xcb_window_t w, xcb_atom_t p) {
        auto* r = xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, p, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr);
        std::vector<std::uint32_t> out;
        if (r && r->format == 32) {
            const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
            out.assign(v, v + xcb_get_property_value_length(r) / 4);
        }
        std::free(r);
        return out;
    }
    bool Iconic(xcb_window_t w) {
        const std::vector<std::uint32_t> s = Prop32(w, atoms_[kWmState]);
        return !s.empty() && s[0] == 3;
    }
    std::tuple<int, int, int, int> Frame(xcb_window_t w) {
        auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
        auto* t = xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, w, root_, 0, 0), nullptr);
        std::vector<std::uint32_t> e = Prop32(w, atoms_[kExtents]);
        if (e.size() < 4) e = {0, 0, 0, 0};
        std::tuple<int, int, int, int> r{0, 0, 0, 0};
        if (g && t)
            r = {t->dst_x - static_cast<int>(e[0]), t->dst_y - static_cast<int>(e[2]),
                 t->dst_x + g->width + static_cast<int>(e[1]), t->dst_y + g->height + static_cast<int>(e[3])};
        std::free(g);
        std::free(t);
        return r;
    }
    void Send(xcb_window_t w, xcb_atom_t type, std::uint32_t d0, std::uint32_t d1 = 0, std::uint32_t d2 = 0,
              std::uint32_t d3 = 0, std::uint32_t d4 = 0) {
        const xcb_client_message_event_t e = qv::x11::ClientMessage(w, type, {d0, d1, d2, d3, d4});
        xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&e));
        xcb_flush(c_);
    }
    template <class F>
    void Wait(F done) {
        for (int i = 0; i < 1000 && !done(); i++) SleepMs(10);
    }

    std::string program_;
    xcb_connection_t* c_;
    xcb_window_t root_;
    std::vector<xcb_atom_t> atoms_;
    static constexpr int kPerProcess = 16;
    std::vector<pid_t> pids_;
    std::vector<xcb_window_t> windows_;
};

// Requests sent so far on a connection (a probe request's sequence number
// less itself).
unsigned long Sent(xcb_connection_t* c) {
    const xcb_get_input_focus_cookie_t probe = xcb_get_input_focus(c);
    xcb_discard_reply(c, probe.sequence);
    return probe.sequence - 1;
}

struct Sample {
    double wall, cpu;
    unsigned long requests;
};

struct Command {
    const char* name;
    StartState start;
    std::function<void()> program;
    std::function<void()> floor;
    std::function<void()> former;
    std::function<std::vector<floorx11::Move>()> plan;  // tile and cascade: the peers' moves
};

// A shell running `script`, waited for.
void RunShell(const std::string& script) {
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    waitpid(pid, nullptr, 0);
}

// The peers' scripts: one process per window, as a person's shell loop runs
// them, with everything worked out beforehand.
std::string WmctrlLoop(const std::vector<floorx11::Move>& moves) {
    std::string s;
    char line[160];
    for (const floorx11::Move& m : moves) {
        std::snprintf(line, sizeof line, "wmctrl -i -r 0x%x -e 0,%d,%d,%d,%d\n", m.window, m.x, m.y, m.clientWidth,
                      m.clientHeight);
        s += line;
    }
    return s;
}

std::string XdotoolLoop(const std::vector<floorx11::Move>& moves) {
    std::string s;
    char line[160];
    for (const floorx11::Move& m : moves) {
        std::snprintf(line, sizeof line, "xdotool windowsize 0x%x %d %d windowmove 0x%x %d %d\n", m.window,
                      m.clientWidth, m.clientHeight, m.window, m.x, m.y);
        s += line;
    }
    return s;
}

// A window manager that carries out nothing (openbox stopped): the time
// minimize all holds the program, against the former pattern, which waited a
// bound for each window. Three runs of the program, one of the former.
void HeldByAStoppedWindowManager(Stage& stage, ProgramUnderTest& program, int size) {
    const char* env = std::getenv("QUORVEL_WM_PID");
    const pid_t wm = env ? std::atoi(env) : 0;
    if (wm <= 0) {
        std::printf("CHECK\tstopped window manager\t%d\tskipped\tQUORVEL_WM_PID is not set\n", size);
        return;
    }
    auto held = [&](const std::function<void()>& command) {
        stage.Reset(StartState::Normal);
        floorx11::WindowManagerIdle();
        kill(wm, SIGSTOP);
        const double t0 = NowUs();
        command();
        const double t = NowUs() - t0;
        kill(wm, SIGCONT);
        // What it was sent meanwhile is carried out before the next reset.
        floorx11::WindowManagerIdle();
        return t;
    };
    std::vector<double> times;
    for (int r = 0; r < 3; r++)
        times.push_back(held([&] {
            program.Form().MinimizeAllWindows();
            qv::Desktop().EndCommand();
        }));
    const double former = held([] { floorx11::SequentialMinimizeAll(); });
    std::printf("RESULT\tx11-held\tminimize all, window manager stopped (X11)\t%d windows\t%.0f\t%.0f\tus\t-\t%.3f\n",
                size, Median(times), former, Median(times) / former);
    std::printf("RESULT\tx11-held\t  (floor column: the former pattern)\t-\t-\t-\tus\t-\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: command_bench_x11 <quorvel-test-window> [runs] [sizes...]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    std::vector<int> sizes;
    for (int i = 3; i < argc; i++) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {10, 50, 100};
    if (!floorx11::Open()) {
        std::fprintf(stderr, "command_bench_x11: no display\n");
        return 2;
    }

    Stage stage(argv[1]);
    ProgramUnderTest program;
    xcb_connection_t* programConnection = qv::x11::Connection::Get().Conn();
    auto time = [&](StartState start, const std::function<void()>& run, bool isProgram) {
        stage.Reset(start);
        const unsigned long r0 = isProgram ? Sent(programConnection) : floorx11::RequestsSent();
        const double c0 = ThreadCpuUs();
        const double t0 = NowUs();
        run();
        const double wall = NowUs() - t0;
        const double c1 = ThreadCpuUs();
        const unsigned long r1 = isProgram ? Sent(programConnection) : floorx11::RequestsSent();
        return Sample{wall, c0 < 0 || c1 < 0 ? -1 : c1 - c0, r1 - r0 - 1};
    };

    qv::DesktopServices& desktop = qv::Desktop();
    auto ended = [&desktop](const std::function<void()>& command) {
        return [&desktop, command] {
            command();
            desktop.EndCommand();
        };
    };
    const std::vector<Command> commands = {
        {"tile (T1Click)", StartState::Normal, ended([&] { program.Form().T1Click(nullptr); }),
         [] { floorx11::Tile(); }, [] { floorx11::SequentialTile(); }, [] { return floorx11::PlanTile(); }},
        {"cascade (C2Click)", StartState::Normal, ended([&] { program.Form().C2Click(nullptr); }),
         [] { floorx11::Cascade(); }, [] { floorx11::SequentialCascade(); },
         [] { return floorx11::PlanCascade(); }},
        {"minimize all", StartState::Normal, ended([&] { program.Form().MinimizeAllWindows(); }),
         [] { floorx11::MinimizeAll(); }, [] { floorx11::SequentialMinimizeAll(); }, nullptr},
        {"restore all", StartState::Minimized, ended([&] { program.Form().RestoreAllWindows(); }),
         [] { floorx11::RestoreAll(); }, [] { floorx11::SequentialRestoreAll(); }, nullptr},
    };

    std::vector<double> allRatios, allCpuRatios;
    for (const int size : sizes) {
        stage.Start(size);
        stage.Reset(StartState::Normal);
        const int collected = program.Form().CollectWindows(false);
        desktop.EndCommand();
        std::printf("CHECK\tcollected\t%d\t%s\t%d targets seen\n", size,
                    collected == std::min(size, 100) ? "ok" : "MISMATCH", collected);
        for (const Command& c : commands) {
            bool alike = false;
            Sample p{}, f{};
            std::vector<Stage::Placement> byProgram;
            for (int attempt = 0; attempt < 2 && !alike; attempt++) {
                p = time(c.start, c.program, true);
                SleepMs(kSettleMs);
                byProgram = stage.Snapshot();
                f = time(c.start, c.floor, false);
                SleepMs(kSettleMs);
                const auto byFloor = stage.Snapshot();
                alike = byProgram == byFloor;
                if (!alike) {
                    std::vector<Stage::Placement> onlyProgram, onlyFloor;
                    std::set_difference(byProgram.begin(), byProgram.end(), byFloor.begin(), byFloor.end(),
                                        std::back_inserter(onlyProgram));
                    std::set_difference(byFloor.begin(), byFloor.end(), byProgram.begin(), byProgram.end(),
                                        std::back_inserter(onlyFloor));
                    for (const auto& [l, t, r, b, i] : onlyProgram)
                        std::fprintf(stderr, "  only the program placed a window at %d,%d-%d,%d%s\n", l, t, r, b,
                                     i ? " (minimized)" : "");
                    for (const auto& [l, t, r, b, i] : onlyFloor)
                        std::fprintf(stderr, "  only the floor placed a window at %d,%d-%d,%d%s\n", l, t, r, b,
                                     i ? " (minimized)" : "");
                }
            }
            std::printf("CHECK\t%s\t%d\t%s\tprogram and floor leave the windows %s\n", c.name, size,
                        alike ? "ok" : "MISMATCH", alike ? "alike" : "differently");
            std::fprintf(stderr, "%s N=%d X requests: program %lu, floor %lu\n", c.name, size, p.requests,
                         f.requests);
            time(c.start, c.former, false);
            const bool formerAlike = stage.Snapshot() == byProgram;
            std::printf("CHECK\t%s, former pattern\t%d\t%s\tit leaves the windows as the program does\n", c.name,
                        size, formerAlike ? "ok" : "MISMATCH");

            // The peers: their scripts from the plan on the starting state, each
            // timed until the program's end state reads back.
            struct Peer {
                const char* name;
                std::string (*script)(const std::vector<floorx11::Move>&);
                std::string text;
                std::vector<double> times, ratios;
                bool reached = true;
            };
            std::vector<Peer> peers;
            if (c.plan) {
                stage.Reset(c.start);
                const std::vector<floorx11::Move> moves = c.plan();
                peers.push_back({"a wmctrl -e loop", WmctrlLoop, WmctrlLoop(moves), {}, {}, true});
                peers.push_back({"a chained xdotool loop", XdotoolLoop, XdotoolLoop(moves), {}, {}, true});
            }
            auto timePeer = [&](Peer& peer) {
                stage.Reset(c.start);
                const double t0 = NowUs();
                RunShell(peer.text);
                const bool reached = stage.Reach(byProgram);
                peer.reached = peer.reached && reached;
                return NowUs() - t0;
            };

            std::vector<double> programTimes, floorTimes, formerTimes, ratios, formerRatios, programCpu, floorCpu,
                cpuRatios;
            for (int r = 0; r < runs; r++) {
                // Alternating which goes first cancels any drift within a pair.
                if (r % 2 == 0) {
                    p = time(c.start, c.program, true);
                    f = time(c.start, c.floor, false);
                } else {
                    f = time(c.start, c.floor, false);
                    p = time(c.start, c.program, true);
                }
                programTimes.push_back(p.wall);
                floorTimes.push_back(f.wall);
                ratios.push_back(p.wall / f.wall);
                if (p.cpu > 0 && f.cpu > 0) {
                    programCpu.push_back(p.cpu);
                    floorCpu.push_back(f.cpu);
                    cpuRatios.push_back(p.cpu / f.cpu);
                }
                // The former pattern at 100 windows costs most of a second a
                // run: every other pair is enough for its row.
                if (r % 2 == 0 || size < 100) {
                    const double former = time(c.start, c.former, false).wall;
                    formerTimes.push_back(former);
                    formerRatios.push_back(p.wall / former);
                }
                for (Peer& peer : peers) {
                    const double t = timePeer(peer);
                    peer.times.push_back(t);
                    peer.ratios.push_back(p.wall / t);
                }
            }
            std::fprintf(stderr, "%s N=%d wall program:", c.name, size);
            for (double t : programTimes) std::fprintf(stderr, " %.0f", t);
            std::fprintf(stderr, "  floor:");
            for (double t : floorTimes) std::fprintf(stderr, " %.0f", t);
            std::fprintf(stderr, "\n");
            std::printf("RESULT\tx11-command\t%s (X11)\t%d windows\t%.0f\t%.0f\tus\t1.2\t%.3f\n", c.name, size,
                        Median(programTimes), Median(floorTimes), Median(ratios));
            if (!cpuRatios.empty())
                std::printf("RESULT\tx11-command-cpu\t  CPU of the calling thread\t%d windows\t%.0f\t%.0f\tus\t-\t%.3f\n",
                            size, Median(programCpu), Median(floorCpu), Median(cpuRatios));
            std::printf("RESULT\tx11-peer\t  against the former pattern\t%d windows\t%.0f\t%.0f\tus\t-\t%.3f\n", size,
                        Median(programTimes), Median(formerTimes), Median(formerRatios));
            for (const Peer& peer : peers) {
                std::printf("CHECK\t%s, %s\t%d\t%s\tit reached the program's end state\n", c.name, peer.name, size,
                            peer.reached ? "ok" : "MISMATCH");
                // At 100 windows tile must beat the wmctrl loop 3 times over.
                const char* target =
                    (size == 100 && std::string(c.name).rfind("tile", 0) == 0 && peer.script == WmctrlLoop) ? "0.333"
                                                                                                           : "-";
                std::printf("RESULT\tx11-peer\t  against %s\t%d windows\t%.0f\t%.0f\tus\t%s\t%.3f\n", peer.name,
                            size, Median(programTimes), Median(peer.times), target, Median(peer.ratios));
            }
            allRatios.insert(allRatios.end(), ratios.begin(), ratios.end());
            allCpuRatios.insert(allCpuRatios.end(), cpuRatios.begin(), cpuRatios.end());
            std::fflush(stdout);
        }
        if (size <= 20) HeldByAStoppedWindowManager(stage, program, size);
        stage.Stop();
    }
    std::printf("RESULT\tx11-command\tall four commands, all sizes (X11)\t%d pairs\t-\t-\tus\t1.2\t%.3f\n",
                static_cast<int>(allRatios.size()), Median(allRatios));
    if (!allCpuRatios.empty())
        std::printf("RESULT\tx11-command-cpu\t  CPU of the calling thread\t%d pairs\t-\t-\tus\t-\t%.3f\n",
                    static_cast<int>(allCpuRatios.size()), Median(allCpuRatios));

    // One hot-corner tick, pointer away from the corners: the program's tick
    // against the same three reads made flat.
    constexpr int kTicks = 1000;
    std::vector<double> programTicks, floorTicks, tickRatios;
    for (int r = 0; r < runs; r++) {
        double t0 = NowUs();
        // Each tick is a command of its own: the loop goes back to waiting after it.
        for (int i = 0; i < kTicks; i++) {
            program.Form().Timer1Timer(nullptr);
            desktop.EndCommand();
        }
        programTicks.push_back((NowUs() - t0) / kTicks);
        t0 = NowUs();
        for (int i = 0; i < kTicks; i++) floorx11::HotCornerTick();
        floorTicks.push_back((NowUs() - t0) / kTicks);
        tickRatios.push_back(programTicks.back() / floorTicks.back());
    }
    std::printf("RESULT\tx11-tick\thot-corner tick (X11)\tpointer outside\t%.2f\t%.2f\tus\t-\t%.3f\n",
                Median(programTicks), Median(floorTicks), Median(tickRatios));
    return 0;
}
