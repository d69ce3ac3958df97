// The end of the session for the Linux edition: what Windows does when the
// user logs off (every window is asked whether the session may end, the main
// form's close query writes the settings, then the process ends at once)
// happens here on SIGTERM, SIGINT and SIGHUP, and when the X server goes away.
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
// Asks every form window whether the session may end and, when all say yes,
// ends the process with code 0. Returns (false) when one said no: the program
// goes on, as on Windows when the session end is refused.
bool EndSession();

}  // namespace vcl::qt
