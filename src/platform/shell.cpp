// Selection of the notification-area services the program talks to.
#include "platform/shell.h"

namespace qv {

namespace {
ShellServices* installed = nullptr;
}

ShellServices& Shell() {
    return installed ? *installed : DefaultShell();
}

ShellServices* SetShell(ShellServices* services) {
    ShellServices* previous = installed;
    installed = services;
    return previous;
}

}  // namespace qv
