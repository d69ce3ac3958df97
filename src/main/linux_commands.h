// What the Linux edition does with a command line that does not start the
// resident program: a verb for the running copy, --help, --version,
// --autostart. No Qt here: none of it shows a window.
#pragma once

#include "app/CommandLine.h"

// Carries the request out and returns the process's exit code.
int RunCommandLine(const cli::Request& request);
