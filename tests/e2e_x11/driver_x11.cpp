// The shared cases' driver on X11 (tests/e2e_shared/driver.h): quorvel
// under openbox with a tray host, the client windows of quorvel-test-window,
// the menus clicked from the docked icon; the journal is the map and unmap
// events of the client windows, heard on a connection of its own (openbox
// unmaps a client it minimizes and maps it again when it is restored).
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "e2e_shared/driver.h"
#include "e2e_x11/x11_fixture.h"

namespace shared_e2e {

namespace {

namespace fs = std::filesystem;
using namespace x11e2e;

// A verb waits up to 15 s for the running copy; the caller's own end comes
// within that.
constexpr int kCommandMs = 30000;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class X11VerbDriver final : public Driver {
public:
    X11VerbDriver() {
        char pattern[] = "/tmp/quorvel-verbs-XXXXXX";
        if (mkdtemp(pattern)) scratch_ = pattern;
        own_ = xcb_connect(nullptr, nullptr);
    }
    ~X11VerbDriver() override {
        if (session_ && session_->Running() && !session_->Exit()) session_->Signal(SIGKILL);
        session_.reset();
        CloseWindows();
        WaitUntil([] { return TrayIcons().empty(); });
        xcb_disconnect(own_);
        std::error_code ignored;
        if (!scratch_.empty()) fs::remove_all(scratch_, ignored);
    }

    bool Start() override {
        failure_.clear();
        MoveCursor(700, 600);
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
        session_ = std::make_unique<QuorvelSession>();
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

    int WaitForEnd() override { return session_ ? x11e2e::WaitForExit(session_->Pid()) : -1; }
    std::string SettingsFile() override { return session_ ? session_->SettingsFile() : ""; }
    void Freeze(bool frozen) override {
        if (session_) kill(session_->Pid(), frozen ? SIGSTOP : SIGCONT);
    }

    Ran Run(const std::vector<std::string>& args) override {
        std::vector<std::string> argv = {"sh", "-c", "exec \"$0\" \"$@\" >\"$QV_OUT\" 2>\"$QV_ERR\"", Program()};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunCaptured(argv);
    }

    Ran RunInShellLoop(const std::vector<std::string>& verbs) override {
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

    void CloseWindows() override {
        clients_.Close();
        x11e2e::WaitUntil([&] { return TargetWindows(false, Pid()).empty(); });
    }

    Look LookAt(WindowId id) override {
        const Window w = static_cast<Window>(id);
        Look l;
        l.exists = Exists(w);
        if (!l.exists) return l;
        l.shown = Mapped(w);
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
        for (WindowId w : windows)
            xcb_change_window_attributes(own_, static_cast<Window>(w), XCB_CW_EVENT_MASK, mask);
        // A request to the window manager is a client message sent to the
        // root for its substructure: a client selecting that sees it too.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(own_)).data->root;
        const std::uint32_t rootMask[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
        xcb_change_window_attributes(own_, root, XCB_CW_EVENT_MASK, rootMask);
        // From the server's answer on, every change reaches this connection;
        // what came before is read and dropped.
        ReadJournal();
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
        std::free(xcb_get_input_focus_reply(own_, xcb_get_input_focus(own_), nullptr));
        const xcb_atom_t moveResize = Atom("_NET_MOVERESIZE_WINDOW");
        while (xcb_generic_event_t* event = xcb_poll_for_event(own_)) {
            const int type = event->response_type & 0x7F;
            if (type == XCB_CLIENT_MESSAGE) {
                const auto* e = reinterpret_cast<const xcb_client_message_event_t*>(event);
                if (e->type == moveResize && moves_.count(e->window)) ++moves_[e->window];
            }
            if (type == XCB_UNMAP_NOTIFY) {
                const auto* e = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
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
        return session_ && session_->Choose(menu == Menu::Left ? Button::Left : Button::Right, key);
    }
    bool Sync() override { return session_ && session_->Sync(); }
    WindowId WaitForDialog(const std::string& title) override { return session_ ? session_->WaitForWindow(title) : 0; }
    bool DialogShown(const std::string& title) override { return session_ && !session_->ShownWindows(title).empty(); }
    bool PressInDialog(WindowId, bool enter) override { return PressKey(enter ? "Return" : "Escape"); }
    bool WaitDialogGone(const std::string& title) override {
        return x11e2e::WaitUntil([&] { return !DialogShown(title); });
    }
    void PointerTo(int x, int y) override { MoveCursor(x, y); }
    void PointerAt(int& x, int& y) override {
        const Point p = Pointer();
        x = p.x, y = p.y;
    }
    bool WaitUntil(const std::function<bool()>& condition) override { return x11e2e::WaitUntil(condition); }
    std::string Describe(WindowId w) override { return x11e2e::Describe(static_cast<Window>(w)); }
    std::vector<std::string> DescribeShown() override {
        const std::vector<Window> stack = ClientStacking();
        std::vector<std::string> out;
        for (auto w = stack.rbegin(); w != stack.rend(); ++w)
            if (Mapped(*w)) out.push_back(x11e2e::Describe(*w));
        return out;
    }
    std::string DescribeDesktop() override {
        return x11e2e::DescribeDesktop() + (session_ ? "quorvel's log:\n" + session_->Log() : "");
    }
    bool StackHoldsStill() override { return true; }

private:
    pid_t Pid() const { return session_ ? session_->Pid() : 0; }
    // The copy that runs, as its user runs it again with a verb; the program
    // under test when none was started.
    std::string Program() const { return session_ ? session_->ExeCopy() : QuorvelSession::exePath; }

    Ran RunCaptured(const std::vector<std::string>& argv) {
        const std::string out = scratch_ + "/out", err = scratch_ + "/err";
        Ran ran;
        const pid_t pid = Spawn(argv, "/", {"QV_OUT=" + out, "QV_ERR=" + err});
        ran.code = x11e2e::WaitForExit(pid, kCommandMs);
        if (ran.code == -1) {
            kill(pid, SIGKILL);
            x11e2e::WaitForExit(pid);
        }
        ran.out = ReadFile(out);
        ran.err = ReadFile(err);
        return ran;
    }

    std::unique_ptr<QuorvelSession> session_;
    PlannedWindows clients_;
    xcb_connection_t* own_ = nullptr;
    std::map<Window, std::vector<std::string>> journal_;
    std::map<Window, int> moves_;
    std::string scratch_;
    std::string failure_;
};

}  // namespace

std::unique_ptr<Driver> MakeDriver() {
    if (QuorvelSession::exePath.empty()) return nullptr;
    return std::make_unique<X11VerbDriver>();
}

}  // namespace shared_e2e
