// The end of the session for the Linux edition: what Windows does when the
// user logs off (every window is asked whether the session may end, the main
// form's close query writes the settings, then the process ends at once)
// happens here on SIGTERM, SIGINT and SIGHUP, and when the X server goes away.
// Unlike a session end on Windows, a signal cannot be refused: a program
// that stayed would only be killed harder. What the forms would have shown
// (the settings file's write error) goes to standard error instead, and the
// exit code says that something was not saved.
// No Qt header here: the program's entry includes it.
#pragma once

#include <functional>

namespace vcl::qt {

// Calls `onReadable` from the message loop whenever `fd` can be read, until
// it returns false. Watched once the loop runs.
void WatchDescriptor(int fd, std::function<bool()> onReadable);

// From now on the signals and the loss of the display end the session. The
// signals are taken from the message loop (a handler of the loop's own), so
// the forms are asked between two messages, as on Windows.
void EndSessionOnSignalsAndDisplayLoss();
// The program has ended by itself (its exit item, or a second copy): the
// process's own exit is no longer the display going away.
void ProgramEnded();
// Asks every form window whether the session may end, as Windows asks every
// top-level window, with message boxes written to standard error instead of
// shown. Returns whether every window said yes.
bool QueryEndSession();
// QueryEndSession, then ends the process at once: code 0 when every window
// said yes, 1 when one said no (its reason is on standard error).
[[noreturn]] void EndSession();

}  // namespace vcl::qt
