// The Windows GUI entry. The application object is the platform's and exists
// before the program's entry runs, as in the VCL. A command line with a verb
// or an option is answered without it: a GUI program has no console of its
// own, so its text goes to the handles it was given, else to the console of
// the program that started it, where there is one.
#include "app/CommandLine.h"
#include "app/Project.h"
#include "vcl/Forms.h"

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace {

std::string Narrow(const wchar_t* text) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return std::string();
    std::string out(static_cast<size_t>(n - 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    return out;
}

std::vector<std::string> Arguments() {
    std::vector<std::string> args;
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (!argv) return args;
    for (int i = 1; i < argc; i++) args.push_back(Narrow(argv[i]));
    ::LocalFree(argv);
    return args;
}

bool Usable(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }

// Where a stream's text goes: the handle inherited (a pipe, a file, a
// console), else the parent's console once attached to it; nowhere else.
HANDLE Stream(DWORD which) {
    static bool attached = false, tried = false;
    HANDLE h = ::GetStdHandle(which);
    if (Usable(h)) return h;
    if (!tried) {
        tried = true;
        attached = ::AttachConsole(ATTACH_PARENT_PROCESS) != FALSE;
    }
    if (!attached) return nullptr;
    static HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, 0, nullptr);
    return Usable(console) ? console : nullptr;
}

void Print(DWORD which, const std::string& text) {
    HANDLE h = Stream(which);
    if (!h || text.empty()) return;
    DWORD mode = 0, written = 0;
    if (::GetConsoleMode(h, &mode)) {
        // A console shows the text in its own characters, whatever its code page.
        const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
        std::wstring wide(static_cast<size_t>(n), L'\0');
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
        ::WriteConsoleW(h, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    ::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

int RunCommandLine(const cli::Request& request) {
    switch (request.kind) {
    case cli::Request::Help: Print(STD_OUTPUT_HANDLE, cli::HelpText()); return 0;
    case cli::Request::Version: Print(STD_OUTPUT_HANDLE, cli::VersionText()); return 0;
    case cli::Request::Error: Print(STD_ERROR_HANDLE, cli::UsageError(request.error)); return cli::kExitUsage;
    case cli::Request::Verb: {
        const cli::Outcome outcome = cli::SendVerb(*request.verb, request.timeoutSeconds);
        if (!outcome.message.empty()) Print(STD_ERROR_HANDLE, outcome.message + "\n");
        return outcome.code;
    }
    default: return cli::kExitUsage;  // --autostart is the Linux edition's
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const cli::Request request = cli::Parse(Arguments());
    if (request.kind != cli::Request::Resident) return RunCommandLine(request);
    TApplication application;  // becomes the global Application
    return QuorvelMain();
}
