// The verbs and how the running copy runs them: through the very handlers
// the tray menus' items call, on the running copy's own settings.
#include "app/Verbs.h"

#include <cstdio>
#include <exception>
#include <memory>

#include "app/CommandLine.h"
#include "app/Unit1.h"
#include "platform/desktop.h"
#include "vcl/Backend.h"
#include "vcl/SysUtils.h"

namespace verbs {

namespace {

// A number is the verb's place in this table plus one: new verbs go at the
// end, and none is ever removed or moved.
const std::vector<Verb>& Table() {
    static const std::vector<Verb> table = {
        {"tile", "tile the shown windows (the menu's 並べて表示する)", [](TForm1& f) { f.T1Click(&f); }, false,
         false},
        {"cascade", "cascade the shown windows (重ねて表示する)", [](TForm1& f) { f.C2Click(&f); }, false, false},
        {"arrange", "arrange the windows as the arrange dialog last set it", [](TForm1& f) { f.ArrangeBySettings(); },
         false, false},
        {"minimize", "minimize every window (すべてのウインドウを最小化する)", [](TForm1& f) { f.M1Click(&f); }, false,
         false},
        {"restore", "restore every window (通常の位置とサイズに復元する)", [](TForm1& f) { f.R2Click(&f); }, false,
         false},
        {"close-all", "close every window (すべてのウインドウを閉じる)", [](TForm1& f) { f.W2Click(&f); }, false,
         false},
        {"close-others", "close every window but the top one (一番上のウインドウ以外を閉じる)",
         [](TForm1& f) { f.K1Click(&f); }, false, false},
        {"close-shown", "close the windows that are not minimized (表示されているウインドウを閉じる)",
         [](TForm1& f) { f.V1Click(&f); }, false, false},
        {"close-minimized", "close the minimized windows (最小化されているウインドウを閉じる)",
         [](TForm1& f) { f.S1Click(&f); }, false, false},
        {"arrange-dialog", "open the arrange dialog (ウインドウを整頓する)", [](TForm1& f) { f.C1Click(&f); }, true,
         false},
        {"close-dialog", "open the close dialog (ウインドウを閉じる)", [](TForm1& f) { f.N5Click(&f); }, true, false},
        {"settings", "open the settings dialog (動作環境設定)", [](TForm1& f) { f.N7Click(&f); }, true, false},
        {"about", "show the about window (バージョン情報)", [](TForm1& f) { f.About2Click(&f); }, true, false},
        {"exit", "end the running copy, saving its settings (Quorvel終了)", [](TForm1& f) { f.QuorvelX1Click(&f); },
         false, true},
    };
    return table;
}

void RunNow(qv::DWORD code, const Answerer& answer, const std::function<bool()>& waiting) {
    const std::vector<Verb>& table = Table();
    if (waiting && !waiting()) {
        // Its caller has given up (and told its user that the command had
        // not run) or gone: running it now would happen behind their back.
        const std::string name = code >= 1 && code <= table.size() ? table[code - 1].name : std::to_string(code);
        std::fprintf(stderr, "%s: '%s' dropped: its caller no longer waits for it\n", cli::ProgramName(),
                     name.c_str());
        std::fflush(stderr);
        return;
    }
    if (code < 1 || code > table.size() || !Form1 || !Application) {
        answer(kUnknown, "");
        return;
    }
    if (Application->ActiveModalForm() || Application->MessageBoxOpen() || Application->MenuOpen()) {
        // A command behind a dialog that waits for its OK would change the
        // windows that dialog is about to act on; the user finishes it first.
        // An open menu runs the loop inside it: a command run there would
        // open its dialog inside the menu, under the user's hand.
        Form1->BringOpenDialogForward();
        answer(kBusy, "");
        return;
    }
    const Verb& verb = table[code - 1];
    // A modal dialog's showing returns only when it closes: its verb is
    // answered from inside it, once it is on screen.
    auto once = std::make_shared<Answerer>(answer);
    auto give = [once](qv::DWORD status, const std::string& detail = "") {
        if (!*once) return;
        (*once)(status, detail);
        *once = nullptr;
    };
    if (verb.dialog) vcl::CurrentBackend().PostCall([give] { give(kDone); });
    try {
        verb.run(*Form1);
    } catch (const Exception& e) {
        // Told before the error's message box, which waits for the user.
        give(kFailed);
        Application->ShowException(e);
        return;
    } catch (...) {
        // Whatever else it was, the caller hears of the failure rather than
        // waiting out its time; the error itself goes where it would have.
        give(kFailed);
        throw;
    }
    // The caller goes on once told: what the command asked of the windows is
    // carried out and confirmed first.
    // A command that could not reach the windows did not do what it was
    // asked, though nothing failed in the program.
    qv::Desktop().EndCommand();
    const qv::DesktopServices::Outcome outcome = qv::Desktop().LastOutcome();
    give(outcome.reached ? kDone : kNotReached, outcome.why);
}

}  // namespace

const std::vector<Verb>& All() { return Table(); }

const Verb* Find(const std::string& name) {
    for (const Verb& verb : Table())
        if (name == verb.name) return &verb;
    return nullptr;
}

qv::DWORD CodeOf(const Verb& verb) { return static_cast<qv::DWORD>(&verb - Table().data()) + 1; }

void Run(qv::DWORD code, Answerer answer, std::function<bool()> waiting) {
    vcl::CurrentBackend().PostCall([code, answer = std::move(answer), waiting = std::move(waiting)] {
        RunNow(code, answer, waiting);
    });
}

}  // namespace verbs
