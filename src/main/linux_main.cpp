// The Linux entry: the same program as on Windows, on the X11 platform
// services and the Qt forms. The display is looked at first, since without
// one there is nothing to show an error in; the rest is the program's own
// entry, QuorvelMain, which keeps a second copy from starting.
#include <cstdio>

#include "app/Project.h"
#include "platform/x11/x11_display.h"
#include "vcl/Backend.h"
#include "vcl/Forms.h"
#include "vcl/qt/qt_session.h"

namespace {

constexpr qv::UINT kMbIconWarning = 0x00000030;  // MB_ICONWARNING

}  // namespace

int main() {
    const qv::x11::DisplayStatus display = qv::x11::CheckDisplay();
    if (display.state == qv::x11::DisplayState::NoDisplay) {
        std::fprintf(stderr, "quorvel: %s\n", display.problem.c_str());
        return 1;
    }
    if (display.wayland) std::fprintf(stderr, "quorvel: %s\n", display.waylandNote.c_str());

    vcl::qt::EndSessionOnSignalsAndDisplayLoss();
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
    const int code = QuorvelMain();
    vcl::qt::ProgramEnded();
    return code;
}
