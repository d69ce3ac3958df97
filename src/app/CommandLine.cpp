// The command line: parsing, the help text, and a verb's trip to the running
// copy through the kernel services' channel between copies.
#include "app/CommandLine.h"

#include <cstdlib>

#include "platform/kernel.h"

namespace cli {

namespace {

#ifdef _WIN32
// A plain constant instead of #ifdef blocks, so both editions compile the same parsing and help
// code. Where it is false, the autostart branch in Parse is never taken and "--autostart" falls
// through to the unknown-option error.
constexpr bool kHasAutostart = false;
#else
constexpr bool kHasAutostart = true;
#endif

// The longest wait a caller may ask for: an hour is long for a key binding.
constexpr int kMaxTimeoutSeconds = 3600;

// Takes plain digits only, so "+5", "1.5" and " 5" all fail. `seconds` is written only on success;
// a refused text leaves the caller's value as it was.
bool ParseSeconds(const std::string& text, int& seconds) {
    // The length limit comes before the arithmetic: four digits make at most 9999, so `value`
    // cannot overflow however long the argument is. Leading zeros count towards it: "0015" gives
    // 15, "00015" is refused.
    if (text.empty() || text.size() > 4) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > kMaxTimeoutSeconds) return false;
    seconds = value;
    return true;
}

// Starts from a fresh Request, so nothing parsed before the problem reaches the caller along with
// the error.
Request Fail(const std::string& problem) {
    Request r;
    r.kind = Request::Error;
    r.error = problem;
    return r;
}

}  // namespace

const char* ProgramName() {
#ifdef _WIN32
    return "Quorvel.exe";
#else
    return "quorvel";
#endif
}

// Reads the words from left to right and returns at the first problem. `r.kind` doubles as the
// parser's state: Resident means that nothing has been asked for yet, and each action checks for
// it before claiming the request, which is what keeps two actions off one line.
Request Parse(const std::vector<std::string>& args) {
    Request r;
    bool timeoutGiven = false;
    for (size_t i = 0; i < args.size(); i++) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h" || a == "-?" || a == "/?") {
            // Help wins over everything else on the line, as people expect.
            Request help;
            // A new Request, not `r`: a verb or timeout read earlier is dropped, and the check
            // after the loop that ties a timeout to a verb is skipped.
            help.kind = Request::Help;
            return help;
        }
        if (a == "--version") {
            if (r.kind != Request::Resident) return Fail("--version goes alone");
            r.kind = Request::Version;
        } else if (a == "--timeout" || a.rfind("--timeout=", 0) == 0) {
            std::string value;
            if (a == "--timeout") {
                if (i + 1 >= args.size()) return Fail("--timeout needs a number of seconds");
                // Stepping `i` here consumes the value; otherwise the next round would read the
                // number as a verb.
                value = args[++i];
            } else {
                // "--timeout=" is 10 characters long. With nothing after it the value is empty,
                // which ParseSeconds refuses.
                value = a.substr(10);
            }
            if (!ParseSeconds(value, r.timeoutSeconds))
                return Fail("--timeout takes whole seconds from 1 to " + std::to_string(kMaxTimeoutSeconds) +
                            ", not '" + value + "'");
            // A flag is needed because the number alone cannot tell: "--timeout=15" stores the
            // same value as the default.
            timeoutGiven = true;
        } else if (kHasAutostart && (a == "--autostart" || a.rfind("--autostart=", 0) == 0)) {
            std::string value;
            if (a == "--autostart") {
                if (i + 1 >= args.size()) return Fail("--autostart needs on or off");
                value = args[++i];
            } else {
                value = a.substr(12);
            }
            if (value != "on" && value != "off") return Fail("--autostart takes on or off, not '" + value + "'");
            if (r.kind != Request::Resident) return Fail("--autostart goes alone");
            r.kind = Request::Autostart;
            r.autostartOn = value == "on";
        } else if (!a.empty() && (a[0] == '-' || a[0] == '/')) {
            // Words starting with '/' are options too, so a mistyped switch in either style is
            // reported as an option, not as an unknown verb.
            return Fail("unknown option '" + a + "'");
        } else {
            const verbs::Verb* verb = verbs::Find(a);
            // After a verb or another request, a word that is no verb is an
            // argument that nothing takes, not a verb misspelt.
            if (!verb && r.kind == Request::Verb)
                return Fail("extra argument '" + a + "': '" + r.verb->name + "' takes none");
            if (!verb && r.kind != Request::Resident) return Fail("extra argument '" + a + "'");
            if (!verb) return Fail("unknown verb '" + a + "'");
            // A known verb after any earlier request ends here, the same verb given twice
            // included.
            if (r.kind != Request::Resident) return Fail("one verb at a time ('" + a + "' is one too many)");
            // Kind and pointer are set together: `r.verb` is non-null exactly when the kind is
            // Verb, which the extra-argument message above relies on.
            r.kind = Request::Verb;
            r.verb = verb;
        }
    }
    // Checked after the loop so that the timeout may stand before or after its verb.
    if (timeoutGiven && r.kind != Request::Verb) return Fail("--timeout goes with a verb");
    return r;
}

std::string HelpText() {
    const std::string name = ProgramName();
    std::string text = "Usage: " + name + " [VERB] [--timeout=SECONDS]\n";
    if (kHasAutostart) text += "       " + name + " --autostart on|off\n";
    text += "       " + name + " --help | --version\n\n";
    text += "Without a verb, Quorvel starts and stays in the tray (one copy per ";
    text += kHasAutostart ? "display" : "session";
    text += ").\nWith a verb, it asks the running copy to do what the tray menu's item does,\n"
            "waits until that is done (for a dialog: until it is shown) and exits.\n\nVerbs:\n";
    for (const verbs::Verb& verb : verbs::All()) {
        // Pads the indented name to 20 columns so the summaries line up. resize also cuts, so a
        // name longer than 18 characters would lose its end.
        std::string line = "  ";
        line += verb.name;
        line.resize(20, ' ');
        text += line + verb.summary + "\n";
    }
    text += "\nOptions:\n"
            "  --timeout=SECONDS   how long a verb waits for the running copy (default " +
            std::to_string(kDefaultTimeoutSeconds) + ")\n";
    if (kHasAutostart)
        text += "  --autostart on|off  start Quorvel when you log in, or no longer\n"
                "                      (~/.config/autostart/quorvel.desktop)\n";
    text += "  --help              this text\n"
            "  --version           the version\n\n"
            "While a dialog of the running copy waits for its OK, or one of its menus\n"
            "is open, a verb is refused (the dialog comes forward); finish it first.\n\n"
            "Exit status: 0 done; 1 Quorvel is not running (or ended before running\n"
            "the verb); 2 a bad command line; 3 refused (a dialog or a menu is open),\n"
            "failed, or no window reached (no window manager, every request refused:\n"
            "the message says which); 4 no answer in time (the verb is then dropped,\n"
            "never run later).\n";
    return text;
}

std::string VersionText() { return "Quorvel 1.7\n"; }

std::string UsageError(const std::string& problem) {
    const std::string name = ProgramName();
    return name + ": " + problem + "\nUsage: " + name + " [VERB] [--timeout=SECONDS]" +
           (kHasAutostart ? " | --autostart on|off" : "") + " | --help | --version\n" + "Run '" + name +
           " --help' for the verbs.\n";
}

// Two answers are read in turn: `result` tells whether the running copy replied at all, and only
// then does `status` tell what became of the verb.
Outcome SendVerb(const verbs::Verb& verb, int timeoutSeconds) {
    const std::string name = ProgramName();
    qv::DWORD status = ~qv::DWORD{0};  // stays so unless an answer came
    std::string detail;
    // The cast comes before the multiplication, so the milliseconds are unsigned; the longest wait
    // Parse lets through, 3600 seconds, gives 3,600,000 and fits easily.
    const auto result = qv::Kernel().AskRunningCopy("Quorvel", verbs::CodeOf(verb),
                                                    static_cast<qv::DWORD>(timeoutSeconds) * 1000, verb.endsProgram,
                                                    &status, &detail);
    using R = qv::KernelServices::AskResult;
    if (result == R::NoCopy)
        return {kExitNotRunning, name + ": Quorvel is not running; start it with '" + name +
                                     "' (with no verb), then try again"};
    if (result == R::Ended)
        return {kExitNotRunning, name + ": Quorvel ended before running '" + verb.name + "'"};
    // For a verb that ends the program, kDone can arrive and the wait still run out before the
    // copy is gone. The message then says it did not end, since it did answer.
    if (result == R::NoAnswer)
        return {kExitNoAnswer, name + ": the running Quorvel did not " +
                                   (verb.endsProgram && status == verbs::kDone ? std::string("end")
                                                                               : std::string("answer")) +
                                   " within " + std::to_string(timeoutSeconds) + " seconds"};
    switch (status) {
    case verbs::kDone: return {kExitDone, ""};
    case verbs::kBusy:
        return {kExitRefused, name + ": not done: a dialog or a menu of the running Quorvel is open; finish it first"};
    case verbs::kFailed:
        // All that can stop an exit is the settings file: the copy stays
        // rather than lose them without a word.
        if (verb.endsProgram)
            return {kExitRefused, name + ": not ended: the running Quorvel cannot save its settings file (its message "
                                         "names it); make the file writable and try again, or choose exit in the "
                                         "tray menu, which then offers to end without saving"};
        return {kExitRefused, name + ": '" + verb.name + "' failed in the running Quorvel; its message says why"};
    case verbs::kNotReached:
        return {kExitRefused, name + ": '" + verb.name + "' reached no window: " +
                                  (detail.empty() ? std::string("the running Quorvel's log says why") : detail)};
    // Any status not listed above is taken as a verb the running copy does not recognise.
    default:
        return {kExitRefused,
                name + ": the running Quorvel does not know '" + verb.name + "' (an older version is running)"};
    }
}

}  // namespace cli
