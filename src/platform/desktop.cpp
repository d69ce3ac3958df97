// Selection of the desktop services the program talks to.
#include "platform/desktop.h"

namespace qv {

namespace {
DesktopServices* installed = nullptr;
}

DesktopServices& Desktop() {
    return installed ? *installed : DefaultDesktop();
}

DesktopServices* SetDesktop(DesktopServices* services) {
    DesktopServices* previous = installed;
    installed = services;
    return previous;
}

}  // namespace qv
