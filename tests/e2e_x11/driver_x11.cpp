// The shared cases' driver on X11 (tests/e2e_shared/driver.h): quorvel
// under openbox with a tray host, the client windows of quorvel-test-window,
// the menus clicked from the docked icon, the dialogs worked by the keyboard
// through the design's tab order (keyboard_dialog.h); the journal is the map
// and unmap events of the client windows, heard on a connection of its own
// (openbox unmaps a client it minimizes and maps it again when it is
// restored).
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "e2e_shared/driver.h"
#include "e2e_x11/keyboard_dialog.h"
#include "e2e_x11/x11_fixture.h"

namespace shared_e2e {

namespace {

namespace fs = std::filesystem;
using namespace x11e2e;

// A verb waits up to 15 s for the running copy; the caller's own end comes
// within that.
constexpr int kCommandMs = 30000;

// A file that cannot be opened gives an empty string, the same as an empty file; binary mode keeps
// every byte as it was written.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Where the pointer rests between actions: outside every watched corner.
constexpr int kRestX = 700, kRestY = 600;

// A dialog worked by the keyboard; nothing of its controls can be read.
class X11Dialog final : public DialogHandle {
public:
    // Each action is passed on to the keyboard dialog, whose keys go to the active window, so
    // OpenDialog builds one only after the dialog has become active.
    explicit X11Dialog(KeyboardDialog d) : d_(std::move(d)) {}
    WindowId Window() const override { return d_.Handle(); }
    bool Choose(const std::string& group, const std::string& item) override { return d_.Select(group, item); }
    bool SetCheck(const std::string& box, bool checked) override { return d_.SetCheck(box, checked); }
    bool Type(const std::string& field, const std::string& text) override { return d_.Enter(field, text); }
    bool Tab() override { return d_.Tab(); }
    bool Ok() override { return d_.Ok(); }
    bool Cancel() override { return d_.Cancel(); }
    bool WaitClosed() override { return d_.WaitClosed(); }
    std::optional<bool> Checked(const std::string&) override { return std::nullopt; }
    std::optional<bool> Enabled(const std::string&) override { return std::nullopt; }
    std::optional<std::string> Text(const std::string&) override { return std::nullopt; }
    std::optional<bool> Focused(const std::string&) override { return std::nullopt; }

private:
    KeyboardDialog d_;
};

// Owns at most one quorvel session at a time, along with the client windows and a separate X
// connection for the journal. Start and WriteSettingsFile decide together, through started_,
// whether the present session can still be used or a fresh one is needed; most other methods
// answer false, 0, -1 or an empty value while there is none.
class X11VerbDriver final : public Driver {
public:
    X11VerbDriver() {
        char pattern[] = "/tmp/quorvel-verbs-XXXXXX";
        // mkdtemp fills in the X's of the array in place, so the pattern must be writable;
        // scratch_ stays empty if no folder could be made.
        if (mkdtemp(pattern)) scratch_ = pattern;
        own_ = xcb_connect(nullptr, nullptr);
    }
    ~X11VerbDriver() override {
        // The directory that may stand in the settings file's place goes first, so that a copy
        // ending normally finds its path free again. Only a copy that is still running and does
        // not exit when asked is killed.
        UnblockSettingsFile();
        if (session_ && session_->Running() && !session_->Exit()) session_->Signal(SIGKILL);
        session_.reset();
        CloseWindows();
        // The tray may show the icon a little longer than the process lives; waiting here lets a
        // following driver begin with an empty tray.
        WaitUntil([] { return TrayIcons().empty(); });
        xcb_disconnect(own_);
        std::error_code ignored;
        if (!scratch_.empty()) fs::remove_all(scratch_, ignored);
    }

    bool Start() override {
        failure_.clear();
        MoveCursor(kRestX, kRestY);
        // The tray host moves the icons along as one goes: a copy starts with
        // none, so its icon stays where it docked.
        if (!x11e2e::WaitUntil([] { return TrayIcons().empty(); })) {
            failure_ = "an icon is left in the tray";
            return false;
        }
        // A desktop's own tray may come up after its window manager.
        if (!x11e2e::WaitUntil(TrayHostRunning)) {
            failure_ = "no tray host runs";
            return false;
        }
        // A folder made for a settings file written before is the one to start from.
        if (!session_ || started_) session_ = std::make_unique<QuorvelSession>();
        // Set before the outcome is known: a session whose start failed counts as used too, and
        // the next Start makes a new one instead of trying it again.
        started_ = true;
        if (session_->Start()) return true;
        failure_ = session_->Failure();
        return false;
    }
    std::string Failure() override { return failure_; }
    bool Running() override { return session_ && session_->Running(); }

    bool AnyCopyRunning() override {
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(own_, xcb_intern_atom(own_, 0, 21, "_QUORVEL_MUTEX_Quorvel"), nullptr);
        if (!atom) return false;
        xcb_get_selection_owner_reply_t* owner =
            xcb_get_selection_owner_reply(own_, xcb_get_selection_owner(own_, atom->atom), nullptr);
        const bool held = owner && owner->owner != XCB_WINDOW_NONE;
        std::free(owner);
        std::free(atom);
        return held;
    }

    // Without a started copy the answer is -1, the value RunCaptured also takes to mean that a
    // process has not ended in time.
    int WaitForEnd() override { return started_ && session_ ? x11e2e::WaitForExit(session_->Pid()) : -1; }
    std::string SettingsFile() override { return session_ ? session_->SettingsFile() : ""; }
    void Freeze(bool frozen) override {
        // SIGSTOP cannot be caught or ignored, so the copy stops wherever it happens to be, and
        // goes on from there at SIGCONT. The Running check also keeps a missing session from being
        // dereferenced.
        if (Running()) kill(session_->Pid(), frozen ? SIGSTOP : SIGCONT);
    }
    // Pid 0 stands for "no copy runs"; the window helpers that take a pid are handed this value as
    // it is.
    long Pid() override { return Running() ? session_->Pid() : 0; }
    void WriteSettingsFile(const std::string& text) override {
        // A session that was started already is replaced, so the text goes to a fresh one. With
        // started_ false, the next Start takes this very session and its file; a second write
        // before that Start goes to the same session, and the Start after it makes a new one.
        if (!session_ || started_) session_ = std::make_unique<QuorvelSession>();
        started_ = false;
        session_->WriteSettingsFile(text);
    }
    bool SettingsFileExists() override { return session_ && session_->SettingsFileExists(); }
    std::vector<std::string> FilesBeside() override {
        std::vector<std::string> names;
        std::error_code error;
        if (session_)
            for (const auto& entry : fs::directory_iterator(session_->Folder(), error))
                names.push_back(entry.path().filename().string());
        // Directory iteration has no specified order; sorting lets callers compare the list with a
        // fixed one. A folder that cannot be opened gives an empty list, since the error code
        // overload does not throw.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string ProgramFile() override { return "quorvel"; }
    int StartSecondCopy() override { return session_ ? session_->StartSecondCopy() : -1; }
    // Lists every icon in the tray, whichever process owns it, so an icon left by a copy other
    // than this session's shows up with its own pid.
    std::vector<Sign> SignsOfCopies() override {
        std::vector<Sign> out;
        for (Window icon : TrayIcons()) out.push_back({"icon", static_cast<long>(PidOf(icon))});
        return out;
    }
    std::string SettingsPath() override { return session_ ? session_->IniPath() : ""; }
    bool BlockSettingsFile(std::optional<std::string>& held) override {
        std::error_code error;
        held.reset();
        // A directory at the file's path keeps a regular file from being opened for writing there.
        // create_directory is true only if it made the directory: a settings file or a directory
        // already at that path gives false. Nothing is moved aside, so held stays empty.
        return session_ && fs::create_directory(session_->IniPath(), error);
    }
    void UnblockSettingsFile() override {
        std::error_code error;
        // The directory check leaves a real settings file alone; remove would otherwise delete it
        // just as readily.
        if (session_ && fs::is_directory(session_->IniPath(), error)) fs::remove(session_->IniPath(), error);
    }

    // A copy starts with the tray empty (Start waits for that).
    int IconsAdded() override { return static_cast<int>(TrayIcons().size()); }
    int MenuHeight(Menu menu, bool) override {
        const Window open = session_ ? session_->OpenMenu(ButtonOf(menu)) : 0;
        if (!open) {
            failure_ = "no menu after a click on the icon";
            return -1;
        }
        // Measured while the menu is still open, as its window is gone after Dismiss. A failed
        // click returns -1, which no real height can be.
        const int height = AbsoluteRect(open).Height();
        session_->Dismiss(open);
        return height;
    }
    // The pointer rests on the icon for as long as a tooltip or a hover
    // would take to come; nothing shows that they will not.
    bool OtherMouseOnTheIcon() override {
        // Button 2 is the middle button in X11's numbering. The pointer has to be on the icon
        // first, because a click lands wherever the pointer is.
        if (!session_ || !RestPointerOnIcon(session_->Pid()) || !Click(2)) return false;
        const Rect icon = session_->IconRect();
        if (!MoveCursor(icon.left + 1, icon.top + 1)) return false;
        SleepMs(kTwoTicksMs);
        return true;
    }
    int MenusOpen() override { return Running() ? static_cast<int>(PopupMenus(session_->Pid()).size()) : 0; }
    // The balloon is a tooltip window of the program's; Qt draws its text.
    std::vector<std::optional<std::string>> Balloons() override {
        // One empty optional for each tooltip window: a caller can count the balloons, but their
        // text is unknown, not blank.
        return std::vector<std::optional<std::string>>(Tooltips(Pid()).size());
    }

    Ran Run(const std::vector<std::string>& args) override {
        // The argument after the script becomes $0 and the rest become "$@", so the shell never
        // parses the program's arguments: Run({"tile"}) gives $0 the program and $1 "tile".
        // Because of exec the program takes over the shell's process, and the pid waited for and
        // the exit code are its own. QV_OUT and QV_ERR come from the environment RunCaptured sets.
        std::vector<std::string> argv = {"sh", "-c", "exec \"$0\" \"$@\" >\"$QV_OUT\" 2>\"$QV_ERR\"", Program()};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunCaptured(argv);
    }

    Ran RunInShellLoop(const std::vector<std::string>& verbs) override {
        // The program is kept in q and run once for each verb, one after the other. A bare exit
        // passes on the status of the verb that failed: if the first of two verbs ends with 3, the
        // second is not run and the code is 3. The redirection belongs to the whole loop, so the
        // output of all verbs collects in the same two files.
        std::vector<std::string> argv = {
            "sh", "-c", "q=$0; for v in \"$@\"; do \"$q\" \"$v\" || exit; done >\"$QV_OUT\" 2>\"$QV_ERR\"", Program()};
        argv.insert(argv.end(), verbs.begin(), verbs.end());
        return RunCaptured(argv);
    }

    std::vector<WindowId> OpenWindows(const std::vector<WindowPlan>& plans) override {
        std::vector<State> states;
        for (const WindowPlan& p : plans)
            states.push_back(p.state == WinState::Minimized   ? State::Minimized
                             : p.state == WinState::Maximized ? State::Maximized
                                                              : State::Normal);
        failure_.clear();
        std::vector<WindowId> out;
        for (Window w : clients_.Open(states, Pid(), failure_)) out.push_back(w);
        return out;
    }

    WindowId OpenOnAnotherDesktop() override {
        failure_.clear();
        const Window w = clients_.Client().OpenElsewhere("Window on another desktop", PlannedWindows::Initial(9));
        if (!w) failure_ = "the client did not come up on the second desktop\n" + x11e2e::DescribeDesktop();
        return w;
    }

    void CloseWindows() override {
        clients_.Close();
        // Closing is a request that the clients act on in their own time; waiting until no target
        // is left keeps old windows out of the next step's counts.
        x11e2e::WaitUntil([&] { return TargetWindows(false, Pid()).empty(); });
    }

    Look LookAt(WindowId id) override {
        const Window w = static_cast<Window>(id);
        Look l;
        l.exists = Exists(w);
        // A window that is gone is not asked anything further; its other fields keep their
        // defaults.
        if (!l.exists) return l;
        l.shown = Mapped(w);
        // Iconic is asked first because a window can keep its maximized state while minimized;
        // such a window is reported as Minimized.
        l.state = Iconic(w) ? WinState::Minimized : Maximized(w) ? WinState::Maximized : WinState::Normal;
        const Rect r = FrameRect(w);
        l.rect = {r.left, r.top, r.right, r.bottom};
        return l;
    }

    std::vector<WindowId> Targets(bool skipMinimized) override {
        std::vector<WindowId> out;
        for (Window w : TargetWindows(skipMinimized, Pid())) out.push_back(w);
        return out;
    }

    Box WorkArea() override {
        const Rect r = x11e2e::WorkArea();
        return {r.left, r.top, r.right, r.bottom};
    }
    int CaptionHeight(WindowId decorated) override { return x11e2e::CaptionHeight(static_cast<Window>(decorated)); }

    void StartJournal(const std::vector<WindowId>& windows) override {
        const std::uint32_t mask[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        // An event mask belongs to the connection that selects it, so listening here changes
        // nothing for the client that owns the window or for the window manager.
        for (WindowId w : windows)
            xcb_change_window_attributes(own_, static_cast<Window>(w), XCB_CW_EVENT_MASK, mask);
        // A request to the window manager is a client message sent to the
        // root for its substructure: a client selecting that sees it too.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(own_)).data->root;
        // Several connections may select SubstructureNotify on the root at once; only
        // SubstructureRedirect, which the window manager holds, is limited to one.
        const std::uint32_t rootMask[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
        xcb_change_window_attributes(own_, root, XCB_CW_EVENT_MASK, rootMask);
        // From the server's answer on, every change reaches this connection;
        // what came before is read and dropped.
        ReadJournal();
        // These entries are also what marks a window as watched: ReadJournal drops events for
        // windows without one. They are emptied only after the read above, so changes from before
        // the call do not count.
        for (WindowId w : windows) {
            journal_[static_cast<Window>(w)].clear();
            moves_[static_cast<Window>(w)] = 0;
        }
    }

    std::vector<std::string> Journal(WindowId w) override {
        ReadJournal();
        return journal_[static_cast<Window>(w)];
    }

    int Moves(WindowId w) override {
        ReadJournal();
        const auto it = moves_.find(static_cast<Window>(w));
        return it == moves_.end() ? 0 : it->second;
    }

    // Everything the server sent this connection until now.
    void ReadJournal() {
        // A round trip: the server answers requests in order, so once this reply is here, all
        // events it sent earlier have arrived and the poll below finds them without blocking. The
        // reply itself is of no interest.
        std::free(xcb_get_input_focus_reply(own_, xcb_get_input_focus(own_), nullptr));
        const xcb_atom_t moveResize = Atom("_NET_MOVERESIZE_WINDOW");
        while (xcb_generic_event_t* event = xcb_poll_for_event(own_)) {
            // The top bit marks events sent by a client through SendEvent, as client messages are.
            // Such a message arrives as 33 + 128 = 161, and the mask brings it back to 33,
            // XCB_CLIENT_MESSAGE.
            const int type = event->response_type & 0x7F;
            if (type == XCB_CLIENT_MESSAGE) {
                const auto* e = reinterpret_cast<const xcb_client_message_event_t*>(event);
                // Counts requests, not results: a request adds one even if the window ends up
                // where it already was. The event's window field names the window to be moved,
                // although the message was sent to the root.
                if (e->type == moveResize && moves_.count(e->window)) ++moves_[e->window];
            }
            if (type == XCB_UNMAP_NOTIFY) {
                const auto* e = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
                // With the root's substructure selected as well, a window that is a direct child
                // of the root is reported twice, once with event set to the root. Taking only the
                // report made to the window itself keeps one entry for each change.
                if (journal_.count(e->window) && e->event == e->window) journal_[e->window].push_back("minimized");
            }
            if (type == XCB_MAP_NOTIFY) {
                const auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(event);
                if (journal_.count(e->window) && e->event == e->window) journal_[e->window].push_back("restored");
            }
            std::free(event);
        }
    }

    bool Choose(Menu menu, const std::string& key) override {
        return session_ && session_->Choose(ButtonOf(menu), key);
    }
    // The click on the icon takes the pointer there: it is moved once the
    // menu is open.
    bool ChooseWithPointerAt(Menu menu, const std::string& key, int x, int y) override {
        if (!session_) return false;
        const Window open = session_->OpenMenu(ButtonOf(menu));
        // The order matters: the menu must be open before the pointer leaves the icon, and the key
        // comes last, so that the command runs with the pointer at x, y.
        return open && MoveCursor(x, y) && session_->PressAccessKey(open, key);
    }
    bool Sync() override { return session_ && session_->Sync(); }
    WindowId WaitForDialog(const std::string& title) override { return session_ ? session_->WaitForWindow(title) : 0; }
    bool DialogShown(const std::string& title) override { return ShownCount(title) > 0; }
    int ShownCount(const std::string& title) override {
        return session_ ? static_cast<int>(session_->ShownWindows(title).size()) : 0;
    }
    std::unique_ptr<DialogHandle> OpenDialog(Menu menu, const std::string& key, const std::string& title) override {
        if (!Choose(menu, key)) {
            failure_ = "no menu item " + key;
            return nullptr;
        }
        // Choose is false without a session, so session_ is set from here on.
        const Window window = session_->WaitForWindow(title);
        if (!window) {
            failure_ = "no dialog \"" + title + "\"";
            return nullptr;
        }
        // The dialog is worked by key presses alone, and keys sent before it is active would go to
        // some other window.
        if (!TakesTheKeys(window)) {
            failure_ = "the dialog \"" + title + "\" has not the focus";
            return nullptr;
        }
        return std::make_unique<X11Dialog>(DialogByTitle(window, title));
    }
    bool PressInDialog(WindowId dialog, bool enter) override {
        return TakesTheKeys(static_cast<Window>(dialog)) && PressKey(enter ? "Return" : "Escape");
    }
    bool EscapeTo(WindowId window) override { return PressInDialog(window, false); }
    bool WaitDialogGone(const std::string& title) override {
        return x11e2e::WaitUntil([&] { return !DialogShown(title); });
    }
    std::optional<std::string> MessageText(WindowId) override { return std::nullopt; }
    std::optional<bool> TakesInput(WindowId) override { return std::nullopt; }
    WindowId KeysGoTo() override { return ActiveWindow(); }
    WindowId TopWindow() override {
        const std::vector<Window> targets = TargetWindows(false);
        return targets.empty() ? 0 : targets.back();
    }
    bool Above(WindowId upper, WindowId lower) override {
        const std::vector<Window> stack = ClientStacking();
        const auto u = std::find(stack.begin(), stack.end(), static_cast<Window>(upper));
        const auto l = std::find(stack.begin(), stack.end(), static_cast<Window>(lower));
        // Both must be found before the positions are compared: a missing upper would be end(),
        // which lies past every entry and would pass for the topmost. The stack runs from bottom
        // to top, so with A, B, C in it C is above A (2 > 0), and no window is above itself.
        return u != stack.end() && l != stack.end() && u > l;
    }

    bool PointerTo(int x, int y) override { return MoveCursor(x, y); }
    void PointerAt(int& x, int& y) override {
        const Point p = Pointer();
        x = p.x, y = p.y;
    }
    bool PointerToRest() override { return MoveCursor(kRestX, kRestY); }
    bool ClickAt(int x, int y) override { return x11e2e::ClickAt(x, y); }
    Box Screen() override {
        const Rect r = ScreenRect();
        return {r.left, r.top, r.right, r.bottom};
    }
    void HoldForTwoSamples() override { SleepMs(kTwoTicksMs); }
    bool Settle() override { return WindowManagerIdle(); }
    bool WaitUntil(const std::function<bool()>& condition) override { return x11e2e::WaitUntil(condition); }
    std::string Describe(WindowId w) override { return x11e2e::Describe(static_cast<Window>(w)); }
    std::vector<std::string> DescribeShown() override {
        const std::vector<Window> stack = ClientStacking();
        std::vector<std::string> out;
        // Walked backwards, so the topmost window is described first.
        for (auto w = stack.rbegin(); w != stack.rend(); ++w)
            if (Mapped(*w)) out.push_back(x11e2e::Describe(*w));
        return out;
    }
    std::string DescribeDesktop() override {
        return x11e2e::DescribeDesktop() + (session_ ? "quorvel's log:\n" + session_->Log() : "");
    }
    bool StackHoldsStill() override { return true; }
    bool MenuGivesTheKeysBack() override { return true; }
    Corner CornerClearOfTheIcon() override { return Corner::BottomLeft; }
    bool KeepsTheBlankAfterEquals() override { return true; }

private:
    static Button ButtonOf(Menu menu) { return menu == Menu::Left ? Button::Left : Button::Right; }
    // Keys reach a window once the window manager has made it active.
    static bool TakesTheKeys(Window w) { return x11e2e::WaitUntil([&] { return ActiveWindow() == w; }); }

    // The copy that runs, as its user runs it again with a verb; the program
    // under test when none was started.
    std::string Program() const { return session_ ? session_->ExeCopy() : QuorvelSession::exePath; }

    // Runs the command to its end and returns its exit code and both outputs. The two files are
    // shared by all runs and truncated by the script's redirection each time; their text is copied
    // into the result before another run can overwrite it.
    Ran RunCaptured(const std::vector<std::string>& argv) {
        const std::string out = scratch_ + "/out", err = scratch_ + "/err";
        Ran ran;
        const pid_t pid = Spawn(argv, "/", {"QV_OUT=" + out, "QV_ERR=" + err});
        ran.code = x11e2e::WaitForExit(pid, kCommandMs);
        // After the time limit the process is killed and waited for once more, so that it is
        // reaped and does not linger as a zombie. ran.code keeps the -1, which tells the caller
        // that the command did not end by itself.
        if (ran.code == -1) {
            kill(pid, SIGKILL);
            x11e2e::WaitForExit(pid);
        }
        ran.out = ReadFile(out);
        ran.err = ReadFile(err);
        return ran;
    }

    // Null until the first Start or WriteSettingsFile.
    std::unique_ptr<QuorvelSession> session_;
    bool started_ = false;  // session_ has been started (a fresh one holds only a settings file)
    PlannedWindows clients_;
    xcb_connection_t* own_ = nullptr;
    // What happened to each watched window, oldest first, as "minimized" and "restored".
    std::map<Window, std::vector<std::string>> journal_;
    std::map<Window, int> moves_;
    std::string scratch_;
    // The reason for the latest failure. Not every method clears it before it begins, so it means
    // something only right after a call that failed.
    std::string failure_;
};

}  // namespace

std::unique_ptr<Driver> MakeDriver() {
    // Without a program to test there is no driver, and the caller must be ready for null.
    if (QuorvelSession::exePath.empty()) return nullptr;
    return std::make_unique<X11VerbDriver>();
}

}  // namespace shared_e2e
