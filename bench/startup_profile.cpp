// Where Quorvel's start-up goes: the same steps as the program's entry
// (QuorvelMain), each timed, with the working set after each, plus the time
// from the process's creation to the first line of main (the loader: DLLs
// and their initialisation). Not part of the table; run it by hand when the
// start-up figures need explaining:
//   scripts/with-display.sh /usr/lib/wine/wine64 build/windows64/bench/startup_profile.exe [--minimal]
// With --minimal it times the steps of bench/minimal_tray.cpp instead, for
// comparison: one window, one icon, the first messages.
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "app/Unit5.h"
#include "app/Unit7.h"
#include "platform/desktop.h"
#include "platform/kernel.h"
#include "platform/profile.h"
#include "platform/shell.h"

#include <windows.h>
#include <psapi.h>
#include <shellapi.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

namespace {

double NowMs() {
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1e3 / static_cast<double>(f.QuadPart);
}

size_t WorkingSetKiB() {
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
    return pmc.WorkingSetSize / 1024;
}

// Pass-throughs to the real services that keep the time spent in them, so
// the main form's creation can be told apart into window, icon and settings.
double shellMs = 0, profileMs = 0;
int profileCalls = 0;

class TimedShell final : public qv::ShellServices {
public:
    qv::BOOL Shell_NotifyIconA(qv::DWORD message, qv::NOTIFYICONDATAA* data) override {
        const double t0 = NowMs();
        const qv::BOOL r = qv::DefaultShell().Shell_NotifyIconA(message, data);
        shellMs += NowMs() - t0;
        return r;
    }
};

class TimedProfile final : public qv::ProfileServices {
public:
    qv::DWORD GetPrivateProfileStringA(const char* app, const char* key, const char* def, char* out, qv::DWORD size,
                                       const char* file) override {
        const double t0 = NowMs();
        const qv::DWORD r = qv::DefaultProfile().GetPrivateProfileStringA(app, key, def, out, size, file);
        profileMs += NowMs() - t0;
        profileCalls++;
        return r;
    }
    qv::BOOL WritePrivateProfileStringA(const char* app, const char* key, const char* value,
                                        const char* file) override {
        return qv::DefaultProfile().WritePrivateProfileStringA(app, key, value, file);
    }
};

double last = 0;
void Step(const char* what) {
    const double now = NowMs();
    std::printf("%-34s %8.2f ms   working set %6zu KiB\n", what, now - last, WorkingSetKiB());
    last = NowMs();
}

// The minimal tray program's steps, timed the same way.
int MinimalSteps() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "MinimalTray";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, "MinimalTray", "MinimalTray", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0,
                                CW_USEDEFAULT, 0, nullptr, nullptr, wc.hInstance, nullptr);
    Step("first window");
    NOTIFYICONDATAA nid{};
    nid.cbSize = NOTIFYICONDATAA_V1_SIZE;
    nid.hWnd = hwnd;
    nid.uID = 100;
    nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    nid.uCallbackMessage = WM_USER + 1;
    nid.hIcon = LoadIconA(wc.hInstance, "MAINICON");
    lstrcpyA(nid.szTip, "MinimalTray");
    Shell_NotifyIconA(NIM_ADD, &nid);
    Step("Shell_NotifyIconA");
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    Step("first messages");
    nid.uFlags = 0;
    Shell_NotifyIconA(NIM_DELETE, &nid);
    DestroyWindow(hwnd);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    FILETIME created, exited, kernel, user, now;
    GetSystemTimeAsFileTime(&now);
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto ticks = [](FILETIME f) { return (static_cast<unsigned long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime; };
    std::printf("%-34s %8.2f ms   working set %6zu KiB\n", "process creation to main",
                static_cast<double>(ticks(now) - ticks(created)) / 1e4, WorkingSetKiB());
    last = NowMs();
    if (argc > 1 && std::string(argv[1]) == "--minimal") return MinimalSteps();

    TimedShell shell;
    TimedProfile profile;
    qv::SetShell(&shell);
    qv::SetProfile(&profile);

    qv::CreateMutexA(nullptr, 0, "QuorvelStartupProfile");  // <windows.h> has taken FALSE
    Step("mutex");
    auto app = std::make_unique<TApplication>();
    Application->Initialize();
    Step("application object");
    (void)Application->Handle.Get();
    Step("application window (first window)");
    Application->CreateForm(Form1);
    Step("Form1 (window, tray icon, settings)");
    std::printf("  of which Shell_NotifyIconA       %8.2f ms\n", shellMs);
    std::printf("  of which %2d profile reads        %8.2f ms\n", profileCalls, profileMs);
    Application->CreateForm(Form2);
    Step("Form2 (about)");
    Application->CreateForm(Form3);
    Step("Form3 (arrange)");
    Application->CreateForm(Form5);
    Step("Form5 (close)");
    Application->CreateForm(Form7);
    Step("Form7 (environment)");
    qv::Desktop().ShowWindow(Application->Handle, SW_HIDE);
    Application->ShowMainForm = false;
    Step("hide the application window");
    // The first messages one by one: which of them costs what.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        const double t0 = NowMs();
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        char cls[64] = "";
        if (msg.hwnd) GetClassNameA(msg.hwnd, cls, sizeof cls);
        std::printf("  message 0x%04x to %-20s %8.2f ms\n", msg.message, cls, NowMs() - t0);
    }
    Step("first messages");
    // What each dialog's first showing adds: its window and controls (the
    // first one also loads the common-controls library).
    for (auto [form, what] : {std::pair<TForm*, const char*>{Form3, "Form3 window (first showing)"},
                              {Form5, "Form5 window (first showing)"},
                              {Form7, "Form7 window (first showing)"},
                              {Form2, "Form2 window (first showing)"}}) {
        form->HandleNeeded();
        Step(what);
    }
    Form1->Close();
    Application->ProcessMessages();
    qv::SetProfile(nullptr);
    qv::SetShell(nullptr);
    return 0;
}
