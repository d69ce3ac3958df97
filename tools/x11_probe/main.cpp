// quorvel-x11-probe: how the program sees an X11 desktop, and one window
// command run through the program's own code with its settings file.
//   quorvel-x11-probe [--all]          list the targets, bottom first
//   quorvel-x11-probe COMMAND          run one command, then list again
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "app/SettingsFile.h"
#include "app/Unit1.h"
#include "platform/desktop.h"
#include "platform/kernel.h"
#include "platform/profile.h"
#include "platform/x11/x11_display.h"
#include "vcl/Forms.h"
#include "vcl/SysUtils.h"

using namespace qv;

namespace {

// One row of the command table. `name` is compared whole and case-sensitively with an argument,
// `what` is shown only in the help text, and `run` receives the main form once main has created
// it.
struct Command {
    const char* name;
    const char* what;
    std::function<void(TForm1&)> run;
};

// Both the help text and the argument lookup walk this table, so a new row is all a new command
// needs. Its name must differ from --all, --help and -h, which main tests first. The Click
// handlers get nullptr because no control set them off.
const Command kCommands[] = {
    {"cascade", "cascade (size 500x400 first)", [](TForm1& f) { f.C2Click(nullptr); }},
    {"tile", "tile on a grid, resized to the cells", [](TForm1& f) { f.T1Click(nullptr); }},
    {"arrange", "arrange as the settings say", [](TForm1& f) { f.ArrangeBySettings(); }},
    {"stack-vertical", "one column at the left", [](TForm1& f) { f.StackVertically(); }},
    {"stack-horizontal", "one row along the top", [](TForm1& f) { f.StackHorizontally(); }},
    {"minimize-all", "minimize every target", [](TForm1& f) { f.M1Click(nullptr); }},
    {"restore-all", "restore every target", [](TForm1& f) { f.R2Click(nullptr); }},
    {"minimize-top", "minimize the topmost shown target (the hot corner)",
     [](TForm1& f) { f.MinimizeTopWindow(); }},
    {"close-all", "close every target", [](TForm1& f) { f.W2Click(nullptr); }},
    {"close-all-but-top", "close every target but the topmost", [](TForm1& f) { f.K1Click(nullptr); }},
    {"close-shown", "close the targets that are not minimized", [](TForm1& f) { f.V1Click(nullptr); }},
    {"close-minimized", "close the minimized targets", [](TForm1& f) { f.S1Click(nullptr); }},
};

// The caller picks the stream: stdout when help was asked for, stderr when the arguments were
// wrong.
void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: quorvel-x11-probe [--all]     list the windows Quorvel would act on, bottom first\n"
                 "       quorvel-x11-probe COMMAND     run one window command as Quorvel does, then list\n"
                 "commands:\n");
    // The longest name, close-all-but-top, has 17 characters; one of more than 18 would push its
    // description out of the column.
    for (const Command& c : kCommands) std::fprintf(out, "  %-18s %s\n", c.name, c.what);
}

// Joins the words for the bits that are set. WS_MINIMIZE with WS_EX_TOOLWINDOW gives
// "minimized,tool"; with none of the four bits set the result is "normal".
std::string Words(LONG style, LONG exStyle) {
    std::string w;
    auto add = [&](const char* word) { w += w.empty() ? word : std::string(",") + word; };
    if (style & WS_MINIMIZE) add("minimized");
    if (style & WS_MAXIMIZE) add("maximized");
    if (exStyle & WS_EX_TOOLWINDOW) add("tool");
    // This bit is reported as a fixed size here, which is not its usual Windows meaning of a
    // parent whose children take part in dialog navigation.
    if (exStyle & WS_EX_CONTROLPARENT) add("fixed-size");
    return w.empty() ? "normal" : w;
}

void PrintWindow(HWND w, const char* mark) {
    DesktopServices& d = Desktop();
    RECT r{0, 0, 0, 0};
    const bool hasRect = d.GetWindowRect(w, &r) != FALSE;
    const LONG style = d.GetWindowLongA(w, GWL_STYLE);
    const LONG exStyle = d.GetWindowLongA(w, GWL_EXSTYLE);
    // This text stays when GetWindowRect fails, so a window that vanished after it was listed
    // still gets its line. Six numbers of at most 11 characters and five separators make 71, which
    // fits with the terminator.
    char rect[80] = "(gone)";
    if (hasRect)
        std::snprintf(rect, sizeof rect, "%5d,%5d %5d,%5d %4dx%-4d", r.left, r.top, r.right, r.bottom,
                      r.right - r.left, r.bottom - r.top);
    std::printf("%s0x%08lx  %s  style %08x ex %08x %-24s \"%s\"\n", mark,
                static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(w)), rect,
                static_cast<unsigned>(style), static_cast<unsigned>(exStyle), Words(style, exStyle).c_str(),
                x11::WindowTitle(w).c_str());
}

void PrintDesktop(const x11::DisplayStatus& status) {
    DesktopServices& d = Desktop();
    RECT area{0, 0, 0, 0};
    d.SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    std::printf("display %s, window manager %s\n", status.display.c_str(),
                status.windowManager.empty() ? "(unnamed)" : status.windowManager.c_str());
    std::printf("screen %dx%d, work area %d,%d %d,%d, caption %d\n", d.GetSystemMetrics(SM_CXSCREEN),
                d.GetSystemMetrics(SM_CYSCREEN), area.left, area.top, area.right, area.bottom,
                d.GetSystemMetrics(SM_CYCAPTION));
    const std::string settings = SettingsFilePath(Kernel().ModuleFileName());
    // The file in use can differ from the path derived from the program's own file name; comparing
    // the two is how a fallback location shows up below.
    const std::string inUse = Profile().FileInUse(settings);
    std::printf("settings %s\n", inUse.c_str());
    if (inUse != settings) std::printf("(the folder of %s cannot be written)\n", settings.c_str());
}

// CollectWindows fills the shared WindowList and returns how many entries count, so only indexes
// below n may be read. Collecting anew here makes the list reflect a command that has just run.
void PrintTargets(TForm1& form) {
    const int n = form.CollectWindows(false);
    std::printf("targets, bottom first: %d\n", n);
    for (int i = 0; i < n; i++) PrintWindow(WindowList[i], "  ");
}

// Every managed window, bottom first, each marked as a target ('*') or not.
void PrintAll(TForm1& form) {
    DesktopServices& d = Desktop();
    const int n = form.CollectWindows(false);
    std::printf("windows, bottom first ('*' = target):\n");
    // The form's handle is only a starting point: GW_HWNDLAST leads to the bottom of the stack,
    // GW_HWNDPREV climbs one window at a time, and null ends the walk.
    for (HWND w = d.GetWindow(form.Handle, GW_HWNDLAST); w; w = d.GetWindow(w, GW_HWNDPREV)) {
        bool target = false;
        for (int i = 0; i < n; i++) target = target || WindowList[i] == w;
        // Being a target is tested first, so a target gets '*' whether or not it is visible.
        PrintWindow(w, target ? "* " : d.IsWindowVisible(w) ? "  " : "- ");
    }
    std::printf("('-' = not visible: withdrawn or on another desktop)\n");
}

}  // namespace

// Exit status is 0 on success or help, 1 when the display is not ready or an Exception is caught,
// and 2 for wrong arguments. All arguments are checked before the display is touched.
int main(int argc, char** argv) {
    bool all = false;
    const Command* command = nullptr;
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp(argv[i], "--all")) {
            all = true;
            continue;
        }
        // Arguments are taken in order, so "--help foo" prints the help and returns 0, while "foo
        // --help" stops at foo with 2.
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            Usage(stdout);
            return 0;
        }
        const Command* named = nullptr;
        for (const Command& c : kCommands)
            if (!std::strcmp(argv[i], c.name)) named = &c;
        // A second command is refused even if it repeats the first, as in "tile tile". An unknown
        // word is reported as unknown whether or not a command came before it.
        if (!named || command) {
            if (!named) std::fprintf(stderr, "quorvel-x11-probe: unknown command '%s'\n", argv[i]);
            else std::fprintf(stderr, "quorvel-x11-probe: one command at a time\n");
            Usage(stderr);
            return 2;
        }
        command = named;
    }

    const x11::DisplayStatus status = x11::CheckDisplay();
    // The note is printed even when the display is ready, and on stderr, so it stays out of the
    // listing.
    if (!status.waylandNote.empty()) std::fprintf(stderr, "%s\n", status.waylandNote.c_str());
    if (status.state != x11::DisplayState::Ready) {
        std::fprintf(stderr, "quorvel-x11-probe: %s\n", status.problem.c_str());
        return 1;
    }

    TApplication application;
    try {
        Application->Initialize();
        // The main form reads the settings file as it is created.
        Application->CreateForm(Form1);
        PrintDesktop(status);
        // The look at the desktop is not part of the command: each has its bound.
        Desktop().EndCommand();
        if (command) {
            command->run(*Form1);
            // Where the program's loop would go back to waiting.
            Desktop().EndCommand();
            std::printf("ran %s\n", command->name);
        }
        // --all changes only which list is printed; it can be combined with a command, before or
        // after it.
        if (all)
            PrintAll(*Form1);
        else
            PrintTargets(*Form1);
    } catch (const Exception& e) {
        std::fprintf(stderr, "quorvel-x11-probe: %s\n", e.Message.c_str());
        return 1;
    }
    return 0;
}
