// The Linux entry: the same program as on Windows, on the X11 platform
// services and the Qt forms. The display is looked at first, since without
// one there is nothing to show an error in; the rest is the program's own
// entry, QuorvelMain, which keeps a second copy from starting.
#include <cstdio>

#include "app/Project.h"
#include "main/linux_commands.h"
#include "platform/x11/x11_display.h"
#include "vcl/Backend.h"
#include "vcl/Forms.h"
#include "vcl/qt/qt_notice.h"
#include "vcl/qt/qt_session.h"

namespace {

constexpr qv::UINT kMbIconWarning = 0x00000030;  // MB_ICONWARNING

constexpr char kNoTrayNotice[] =
    "No system tray is running, so Quorvel's icon cannot be shown yet; it appears when a tray starts. "
    "Meanwhile Quorvel runs, its hot corner works, and its commands can be given as verbs from a shell "
    "or a key binding: see 'quorvel --help'.";

}  // namespace

int main(int argc, char** argv) {
    const cli::Request request = cli::Parse({argv + (argc > 0 ? 1 : 0), argv + argc});
    if (request.kind != cli::Request::Resident) return RunCommandLine(request);

    const qv::x11::DisplayStatus display = qv::x11::CheckDisplay();
    if (display.state == qv::x11::DisplayState::NoDisplay) {
        std::fprintf(stderr, "quorvel: %s\n", display.problem.c_str());
        return 1;
    }
    if (display.wayland) std::fprintf(stderr, "quorvel: %s\n", display.waylandNote.c_str());

    vcl::qt::EndSessionOnSignalsAndDisplayLoss();
    // Said from the loop, after the command that found it out.
    qv::x11::SetWindowManagerNotice([](const std::string& text) {
        vcl::CurrentBackend().PostCall([text] { vcl::qt::ShowNotice("Quorvel: arranging is the window manager's job", text); });
    });
    // The running copy hears a later one in its message loop.
    qv::x11::SetDescriptorWatch(vcl::qt::WatchDescriptor);
    TApplication application;  // becomes the global Application
    // Linux programs are named in lower case; the title the windows and
    // message boxes carry is the program's name as on Windows.
    application.Title = "Quorvel";
    if (display.state == qv::x11::DisplayState::NoWindowManager) {
        // Said once the program runs (a second copy ends before, silently);
        // the program stays in the tray, and its commands find no windows.
        vcl::CurrentBackend().PostCall([problem = display.problem] {
            if (Application) Application->MessageBox(problem, Application->Title, qv::MB_OK | kMbIconWarning);
        });
    }
    // Without a tray host the icon cannot be seen until one starts: said once,
    // with the way in that works meanwhile.
    // Without a window manager the message box above speaks already.
    const bool boxShown = display.state == qv::x11::DisplayState::NoWindowManager;
    vcl::CurrentBackend().PostCall([boxShown] { vcl::qt::TellIfNoTrayHost(kNoTrayNotice, boxShown); });
    const int code = QuorvelMain();
    vcl::qt::ProgramEnded();
    return code;
}
