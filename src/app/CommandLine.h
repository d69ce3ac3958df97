// The command line of both editions: no argument starts the resident
// program; a verb asks the running copy for one command and waits for it;
// --help, --version and (on Linux) --autostart answer at once.
#pragma once

#include <string>
#include <vector>

#include "app/Verbs.h"

namespace cli {

// Exit codes of a verb's caller (and of a bad command line).
constexpr int kExitDone = 0;
constexpr int kExitNotRunning = 1;  // no running copy (or it ended first), or no display to find one on
constexpr int kExitUsage = 2;
constexpr int kExitRefused = 3;     // a dialog or menu of the running copy is open, or the command failed there
constexpr int kExitNoAnswer = 4;    // the running copy did not answer in time

// How long a verb waits for the running copy unless told otherwise.
constexpr int kDefaultTimeoutSeconds = 15;

struct Request {
    enum Kind { Resident, Help, Version, Verb, Autostart, Error } kind = Resident;
    const verbs::Verb* verb = nullptr;
    int timeoutSeconds = kDefaultTimeoutSeconds;
    bool autostartOn = false;
    std::string error;  // for Error: what was wrong, one line
};

// `args` are the arguments after the program's name.
Request Parse(const std::vector<std::string>& args);

// The program's name as its user types it: "quorvel" or "Quorvel.exe".
const char* ProgramName();
// The whole --help text; the version line.
std::string HelpText();
std::string VersionText();
// A bad command line's text: what was wrong, then how to get help.
std::string UsageError(const std::string& problem);

// What a verb's caller prints and returns.
struct Outcome {
    int code = kExitDone;
    std::string message;  // one line for stderr, "" when all went well
};
// Asks the running copy for the verb and waits for its answer.
Outcome SendVerb(const verbs::Verb& verb, int timeoutSeconds);

}  // namespace cli
