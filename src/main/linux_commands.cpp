// The Linux edition's command line: a verb travels to the running copy over
// the display (the running copy's listener window), so a display must be
// there; --autostart writes the XDG autostart entry of the user.
#include "main/linux_commands.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/kernel.h"
#include "platform/x11/x11_display.h"

namespace fs = std::filesystem;

namespace {

void Print(std::FILE* to, const std::string& text) {
    std::fputs(text.c_str(), to);
    std::fflush(to);
}

// $XDG_CONFIG_HOME/autostart, else ~/.config/autostart; "" when neither is an
// absolute path (the XDG base directory rules ignore a relative one).
fs::path AutostartFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "autostart";
    const char* home = std::getenv("HOME");
    if (home && fs::path(home).is_absolute()) return fs::path(home) / ".config" / "autostart";
    return {};
}

// The Exec value for a program path, quoted by the desktop entry rules when
// it holds a character the launcher would read as syntax.
std::string ExecValue(const std::string& path) {
    const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string out;
    bool quote = false;
    for (char c : path) {
        if (reserved.find(c) != std::string::npos) quote = true;
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    if (quote) out = "\"" + out + "\"";
    // The value is a desktop entry string as well, where a backslash is doubled.
    std::string escaped;
    for (char c : out) {
        if (c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

int Autostart(bool on) {
    const fs::path folder = AutostartFolder();
    if (folder.empty()) {
        Print(stderr, "quorvel: no configuration folder: neither XDG_CONFIG_HOME nor HOME is an absolute path\n");
        return 1;
    }
    const fs::path entry = folder / "quorvel.desktop";
    std::error_code ec;
    if (!on) {
        if (!fs::remove(entry, ec) && ec) {
            Print(stderr, "quorvel: cannot remove " + entry.string() + ": " + ec.message() + "\n");
            return 1;
        }
        Print(stdout, "Quorvel will no longer start when you log in.\n");
        return 0;
    }
    const std::string program = qv::Kernel().ModuleFileName();
    if (program.empty()) {
        Print(stderr, "quorvel: cannot tell where this program lies (/proc/self/exe)\n");
        return 1;
    }
    fs::create_directories(folder, ec);
    // Written aside and renamed over: a half-written entry never starts anything.
    const fs::path temp = folder / (".quorvel.desktop." + std::to_string(::getpid()));
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=Quorvel\n"
               "Comment=Arranges the windows of other programs from the tray\n"
               "Exec="
            << ExecValue(program)
            << "\n"
               "Icon=quorvel\n"
               "Terminal=false\n"
               "X-GNOME-Autostart-enabled=true\n";
        out.close();
        if (!out) {
            fs::remove(temp, ec);
            Print(stderr, "quorvel: cannot write " + entry.string() + "\n");
            return 1;
        }
    }
    fs::rename(temp, entry, ec);
    if (ec) {
        fs::remove(temp, ec);
        Print(stderr, "quorvel: cannot write " + entry.string() + "\n");
        return 1;
    }
    Print(stdout, "Quorvel will start when you log in (" + entry.string() + ").\n");
    return 0;
}

}  // namespace

int RunCommandLine(const cli::Request& request) {
    switch (request.kind) {
    case cli::Request::Help: Print(stdout, cli::HelpText()); return 0;
    case cli::Request::Version: Print(stdout, cli::VersionText()); return 0;
    case cli::Request::Error: Print(stderr, cli::UsageError(request.error)); return cli::kExitUsage;
    case cli::Request::Autostart: return Autostart(request.autostartOn);
    case cli::Request::Verb: {
        // The running copy is found on the display; a verb never starts one.
        const qv::x11::DisplayStatus display = qv::x11::CheckDisplay();
        if (display.state == qv::x11::DisplayState::NoDisplay) {
            Print(stderr, "quorvel: " + display.problem + "\n");
            return cli::kExitNotRunning;
        }
        const cli::Outcome outcome = cli::SendVerb(*request.verb, request.timeoutSeconds);
        if (!outcome.message.empty()) Print(stderr, outcome.message + "\n");
        return outcome.code;
    }
    case cli::Request::Resident: break;
    }
    return 0;
}
