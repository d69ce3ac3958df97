// Start-up and memory of a resident tray program on X11, measured from
// outside, as a person sees it:
//   launch_bench_x11 <runs> <program>=<name> <program>=<name> ...
//     starts each program in turn from its own folder (alternating, <runs>
//     rounds after one untimed start each) and reports
//       - the time from the fork to the program's icon docked in the tray
//         host (an XEmbed window of its process in the tray host's tree);
//       - its resident set (VmRSS) and proportional set (Pss) one second
//         after that, and the CPU time it has used by then (all threads):
//         the work of starting, which a loaded machine does not stretch as
//         it stretches the time to the icon;
//     then ends it with SIGTERM, as the end of a desktop session does, and
//     waits for it and its icon to go.
//   launch_bench_x11 --wait-icons <count>
//     waits (up to a minute) until that many icons are docked.
//   launch_bench_x11 --no-icons
//     waits (up to a minute) until none is docked.
// Prints one tab-separated SAMPLE line per start and a RESULT line per
// measure: the first program's median against the second's.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e_x11/x11_driver.h"

namespace {

using namespace x11e2e;

double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A "Name:   1234 kB" line of a /proc file, in KiB; -1 when absent.
double ProcKiB(pid_t pid, const char* file, const std::string& key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + ":", 0) == 0) return std::atof(line.c_str() + key.size() + 1);
    return -1;
}

// CPU time of a process so far, in milliseconds: every thread's time on a CPU.
double CpuMs(pid_t pid) {
    double ns = 0;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
        std::ifstream in(task.path() / "schedstat");
        double t = 0;
        if (in >> t) ns += t;
    }
    return ns / 1e6;
}

struct Program {
    std::string path, name;
    std::vector<double> iconMs, rssKiB, pssKiB, cpuMs;
};

bool Measure(Program& p, bool record) {
    const std::string dir = p.path.substr(0, p.path.rfind('/') + 1);
    const double t0 = NowMs();
    const pid_t pid = Spawn({p.path}, dir.empty() ? "." : dir);
    if (pid < 0) return false;
    // Polled every millisecond: the few requests a poll makes are the only
    // load the measuring adds, the same for both programs.
    double docked = -1;
    for (;;) {
        if (!TrayIcons(pid).empty()) {
            docked = NowMs() - t0;
            break;
        }
        if (NowMs() - t0 > 30000 || !ProcessAlive(pid)) break;
        usleep(1000);
    }
    if (docked < 0) {
        std::fprintf(stderr, "%s: no icon docked\n", p.name.c_str());
        kill(pid, SIGKILL);
        WaitForExit(pid);
        return false;
    }
    usleep(1000 * 1000);
    const double rss = ProcKiB(pid, "status", "VmRSS"), pss = ProcKiB(pid, "smaps_rollup", "Pss");
    const double cpu = CpuMs(pid);
    kill(pid, SIGTERM);
    const int code = WaitForExit(pid);
    WaitUntil([&] { return TrayIcons(pid).empty(); });
    if (record) {
        p.iconMs.push_back(docked);
        p.rssKiB.push_back(rss);
        p.pssKiB.push_back(pss);
        p.cpuMs.push_back(cpu);
        std::printf("SAMPLE\t%s\t%.1f ms to the icon\t%.1f ms CPU\t%.0f KiB resident\t%.0f KiB proportional\texit %d\n",
                    p.name.c_str(), docked, cpu, rss, pss, code);
        std::fflush(stdout);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (!Connect()) return 2;
    if (argc == 3 && std::string(argv[1]) == "--wait-icons") {
        const size_t want = std::strtoul(argv[2], nullptr, 10);
        return WaitUntil([&] { return TrayIcons().size() >= want; }, 60000) ? 0 : 1;
    }
    if (argc == 2 && std::string(argv[1]) == "--no-icons")
        return WaitUntil([] { return TrayIcons().empty(); }, 60000) ? 0 : 1;
    if (argc < 4) {
        std::fprintf(stderr, "usage: launch_bench_x11 <runs> <program>=<name> <program>=<name> ...\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    std::vector<Program> programs;
    for (int i = 2; i < argc; i++) {
        const std::string arg = argv[i];
        const size_t eq = arg.rfind('=');
        Program p;
        // Absolute: each starts in its own folder.
        p.path = std::filesystem::absolute(arg.substr(0, eq)).string();
        p.name = eq == std::string::npos ? arg : arg.substr(eq + 1);
        programs.push_back(p);
    }
    for (Program& p : programs)
        if (!Measure(p, false)) return 1;
    for (int r = 0; r < runs; r++)
        for (size_t k = 0; k < programs.size(); k++) {
            // Alternating which starts first in each round.
            Program& p = programs[r % 2 ? programs.size() - 1 - k : k];
            if (!Measure(p, true)) return 1;
        }
    const Program& a = programs[0];
    const Program& b = programs[1];
    std::printf("RESULT\tx11-startup\tstart-up to icon docked (X11)\t-\t%.1f\t%.1f\tms\t1.1\n", Median(a.iconMs),
                Median(b.iconMs));
    std::printf("RESULT\tx11-startup\t  CPU time of the start\t-\t%.1f\t%.1f\tms\t-\n", Median(a.cpuMs),
                Median(b.cpuMs));
    std::printf("RESULT\tx11-memory\tresident set after start (X11)\t-\t%.0f\t%.0f\tKiB\t1.1\n", Median(a.rssKiB),
                Median(b.rssKiB));
    std::printf("RESULT\tx11-memory\t  proportional set (Pss)\t-\t%.0f\t%.0f\tKiB\t-\n", Median(a.pssKiB),
                Median(b.pssKiB));
    return 0;
}
