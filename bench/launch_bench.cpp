// Start-up and memory of a resident tray program, measured from outside:
//   launch_bench.exe <runs> <exe>=<window title> <exe>=<window title> ...
//     starts each program in turn (alternating, <runs> rounds), and reports
//       - the time from CreateProcess to the program's icon docked in the
//         tray host (a new "__winex11_tray_icon" window: Wine's X11 driver
//         makes one per icon it docks into the XEmbed tray);
//       - the time until the program first sits idle in its message loop
//         (WaitForInputIdle): start-up, including any work it queued for
//         itself while starting, is over;
//       - its working set and private bytes one second after that;
//     then closes it (WM_CLOSE to that window) and waits for the icon to go.
//   launch_bench.exe --close <window title>
//     posts WM_CLOSE to every top-level window with that title.
//   launch_bench.exe --wait-icons <count>
//     waits (up to a minute) until that many icons are docked in the tray.
// Prints one tab-separated SAMPLE line per start and a RESULT line per
// measure: the first program's median against the second's.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

double NowMs() {
    static const double ticksPerMs = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart) / 1e3;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / ticksPerMs;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

BOOL CALLBACK CountIconsIn(HWND w, LPARAM counter) {
    char cls[64];
    if (GetClassNameA(w, cls, sizeof cls) && std::strcmp(cls, "__winex11_tray_icon") == 0)
        ++*reinterpret_cast<int*>(counter);
    return TRUE;
}

BOOL CALLBACK CountIcons(HWND w, LPARAM counter) {
    CountIconsIn(w, counter);
    EnumChildWindows(w, CountIconsIn, counter);
    return TRUE;
}

// Icons docked in the tray host right now.
int DockedIcons() {
    int n = 0;
    EnumWindows(CountIcons, reinterpret_cast<LPARAM>(&n));
    return n;
}

struct FindRequest {
    DWORD pid;
    const std::wstring* title;
    HWND found;
};

BOOL CALLBACK FindWindowOf(HWND w, LPARAM param) {
    auto* req = reinterpret_cast<FindRequest*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (req->pid && pid != req->pid) return TRUE;
    wchar_t title[256];
    GetWindowTextW(w, title, 256);
    if (*req->title == title) {
        req->found = w;
        return FALSE;
    }
    return TRUE;
}

HWND FindTitled(DWORD pid, const std::wstring& title) {
    FindRequest req{pid, &title, nullptr};
    EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&req));
    return req.found;
}

struct Target {
    std::wstring exe;
    std::wstring title;
    std::vector<double> toIcon, toReady, workingSetKiB;
    int uncleanExits = 0;
};

std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

bool WaitForIcons(int count, double timeoutMs) {
    const double t0 = NowMs();
    while (DockedIcons() != count) {
        if (NowMs() - t0 > timeoutMs) return false;
        Sleep(5);
    }
    return true;
}

void StartOnce(Target& t) {
    const int iconsBefore = DockedIcons();
    std::wstring dir = t.exe.substr(0, t.exe.find_last_of(L"\\/"));
    std::wstring commandLine = L"\"" + t.exe + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};

    const double t0 = NowMs();
    if (!CreateProcessW(t.exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        dir.empty() ? nullptr : dir.c_str(), &si, &pi)) {
        std::fprintf(stderr, "cannot start %ls (error %lu)\n", t.exe.c_str(), GetLastError());
        std::exit(2);
    }
    // Start-up is over when the program first sits idle in its message loop
    // with nothing left to do (what WaitForInputIdle waits for): the work it
    // queued for itself while starting is done by then.
    std::atomic<double> ready{-1};
    std::thread idleWatch([&] {
        if (WaitForInputIdle(pi.hProcess, 30000) == 0) ready = NowMs() - t0;
    });
    double icon = -1;
    HWND window = nullptr;
    while (NowMs() - t0 < 30000 && (icon < 0 || !window)) {
        if (icon < 0 && DockedIcons() > iconsBefore) icon = NowMs() - t0;
        if (!window) window = FindTitled(pi.dwProcessId, t.title);
        if (icon < 0 || !window) Sleep(2);
    }
    idleWatch.join();
    Sleep(1000);
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(pi.hProcess, &pmc, sizeof pmc);

    std::printf("SAMPLE\t%ls\ticon %.1f ms\tidle %.1f ms\tworking set %llu KiB\n", t.exe.c_str(), icon,
                ready.load(), static_cast<unsigned long long>(pmc.WorkingSetSize / 1024));
    std::fflush(stdout);
    if (icon >= 0) t.toIcon.push_back(icon);
    if (ready >= 0) t.toReady.push_back(ready);
    t.workingSetKiB.push_back(static_cast<double>(pmc.WorkingSetSize) / 1024);

    // Every window of that title: a program may give its hidden application
    // window the same caption as its main window.
    for (HWND w; (w = FindTitled(pi.dwProcessId, t.title)) != nullptr && WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0;) {
        PostMessageW(w, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(pi.hProcess, 5000) == WAIT_OBJECT_0) break;
        if (NowMs() - t0 > 60000) break;
    }
    if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) {
        TerminateProcess(pi.hProcess, 1);
        WaitForSingleObject(pi.hProcess, 5000);
        t.uncleanExits++;
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // The next start must find the tray as this one did.
    if (!WaitForIcons(iconsBefore, 5000)) std::fprintf(stderr, "an icon of %ls stayed in the tray\n", t.exe.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--close") {
        const std::wstring title = Widen(argv[2]);
        int closed = 0;
        for (HWND w; (w = FindTitled(0, title)) != nullptr && closed < 16; closed++) {
            PostMessageW(w, WM_CLOSE, 0, 0);
            Sleep(500);
        }
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--wait-icons") {
        return WaitForIcons(std::atoi(argv[2]), 60000) ? 0 : 1;
    }
    if (argc < 4) {
        std::fprintf(stderr, "usage: launch_bench <runs> <exe>=<title> <exe>=<title>\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    std::vector<Target> targets;
    for (int i = 2; i < argc; i++) {
        const std::string arg = argv[i];
        const size_t eq = arg.find('=');
        Target t;
        t.exe = Widen(arg.substr(0, eq));
        t.title = Widen(eq == std::string::npos ? "" : arg.substr(eq + 1));
        targets.push_back(t);
    }
    // One untimed start each: the first start of a program loads its DLLs
    // from disk; every later one, like a user's, finds them cached.
    for (Target& t : targets) {
        Target scratch = t;
        StartOnce(scratch);
    }
    for (int r = 0; r < runs; r++) {
        // Alternate the order, so neither program always follows the other.
        if (r % 2 == 0)
            for (Target& t : targets) StartOnce(t);
        else
            for (auto it = targets.rbegin(); it != targets.rend(); ++it) StartOnce(*it);
    }
    const Target& a = targets[0];
    const Target& b = targets.size() > 1 ? targets[1] : targets[0];
    std::printf("RESULT\tstartup\tstart-up to icon in tray\t-\t%.1f\t%.1f\tms\t1.2\n", Median(a.toIcon),
                Median(b.toIcon));
    std::printf("RESULT\tstartup\tstart-up to idle in message loop\t-\t%.1f\t%.1f\tms\t-\n", Median(a.toReady),
                Median(b.toReady));
    std::printf("RESULT\tmemory\tworking set after start\t-\t%.0f\t%.0f\tKiB\t1.2\n", Median(a.workingSetKiB),
                Median(b.workingSetKiB));
    for (const Target& t : targets)
        if (t.uncleanExits) std::printf("CHECK\texit\t%ls\tMISMATCH\t%d starts did not end on WM_CLOSE\n", t.exe.c_str(), t.uncleanExits);
    return 0;
}
