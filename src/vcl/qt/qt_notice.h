// Notices for the user that wait for no answer: no tray host at start, a
// window manager that arranges the windows itself. No Qt header here:
// the program's entry includes it.
#pragma once

#include <string>

namespace vcl::qt {

// When no tray host is there to show the icon, says `text` once: on stderr,
// and as a desktop notification where a notification service runs on the
// session bus, else in a message box that waits for nothing (the program
// goes on working while it is open). With `onStderrOnly`, stderr alone (a
// message box of the program's says enough already). Says nothing when a
// tray host runs. Returns whether it spoke.
bool TellIfNoTrayHost(const std::string& text, bool onStderrOnly = false);

// Says `text` to the user without waiting for an answer: a desktop
// notification with this summary where a notification service runs on the
// session bus, else a message box that waits for nothing.
void ShowNotice(const std::string& summary, const std::string& text);

}  // namespace vcl::qt
