// The verbs: a word for every command of the tray menus, so that a key
// binding or a script can ask the running copy for it (`quorvel tile`). The
// running copy runs the verb exactly as the menu item of the same meaning.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/wintypes.h"

class TForm1;

namespace verbs {

// What the running copy answers. The caller turns each into its exit code.
enum Answer : qv::DWORD {
    kDone = 0,     // run (a dialog verb: the dialog is shown)
    kUnknown = 1,  // not a verb of this copy (an older one, say)
    kBusy = 2,     // refused: a modal dialog, a message box or a menu of the copy is open
    kFailed = 3,   // it ran into an error, which the copy shows
    // run, but it reached none of the windows it acts on (no window manager
    // to list them, every request refused): the answer's line says why
    kNotReached = 4,
};

// How the running copy answers: the answer, and a line for the caller's user
// (empty when the answer says all).
using Answerer = std::function<void(qv::DWORD answer, const std::string& detail)>;

struct Verb {
    const char* name;
    const char* summary;  // one line of --help
    void (*run)(TForm1& form);
    bool dialog;        // answered as soon as its dialog is shown
    bool endsProgram;   // the caller waits for the copy to have gone
};

// Every verb, in the order --help lists them.
const std::vector<Verb>& All();
const Verb* Find(const std::string& name);
// The number a verb travels under between copies: fixed once given, so an
// older and a newer copy agree on every verb both know.
qv::DWORD CodeOf(const Verb& verb);

// The running copy's side: runs the verb with this number from the message
// loop (never inside the call that brought it) and answers once it has run.
// While a modal dialog, a message box or a menu is open the verb is
// refused, and the dialog comes forward so that the user sees why. A verb
// whose caller no longer waits (`waiting` says false when it is to run) is
// dropped: not run, not answered, only logged.
void Run(qv::DWORD code, Answerer answer, std::function<bool()> waiting = {});

}  // namespace verbs
