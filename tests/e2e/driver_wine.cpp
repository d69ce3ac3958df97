// The shared cases' driver under Wine (tests/e2e_shared/driver.h): the real
// Quorvel.exe, windows of the driver's own (whose window procedure keeps the
// journal of every SC_MINIMIZE and SC_RESTORE Quorvel sends them) and of a
// second process, the tray callback and menu keys of QuorvelSession, and the
// program run as a command with its output in files, alone or from a
// cmd.exe loop.
#include <algorithm>
#include <memory>

#include "e2e/desktop_driver.h"
#include "e2e/e2e_fixture.h"
#include "e2e/quorvel_session.h"
#include "e2e_shared/driver.h"

namespace shared_e2e {

namespace {

using namespace e2e;

// A verb waits up to 15 s for the running copy; the caller's own end comes
// within that.
constexpr DWORD kCommandMs = 30000;

std::wstring Widen(const std::string& text) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    if (n <= 1) return std::wstring();
    std::wstring out(static_cast<size_t>(n - 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), n);
    return out;
}

class WineVerbDriver final : public Driver {
public:
    WineVerbDriver() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        scratch_ = std::wstring(temp) + L"quorvel-verbs-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(scratch_.c_str(), nullptr);
    }
    ~WineVerbDriver() override {
        if (session_ && session_->Running() && !session_->Exit()) session_->Kill();
        session_.reset();
        CloseWindows();
        DeleteFileW((scratch_ + L"\\out").c_str());
        DeleteFileW((scratch_ + L"\\err").c_str());
        RemoveDirectoryW(scratch_.c_str());
    }

    bool Start() override {
        failure_.clear();
        MoveCursor(1000, 700);
        const int before = TrayIconCount();
        session_ = std::make_unique<QuorvelSession>();
        if (!session_->Start()) {
            failure_ = session_->Failure();
            return false;
        }
        if (!e2e::WaitUntil([&] { return TrayIconCount() == before + 1; })) {
            failure_ = "Quorvel's icon does not appear in the tray";
            return false;
        }
        return true;
    }
    std::string Failure() override { return failure_; }
    bool Running() override { return session_ && session_->Running(); }
    bool AnyCopyRunning() override { return FindWindowExW(HWND_MESSAGE, nullptr, L"QuorvelCopies", L"Quorvel"); }

    int WaitForEnd() override {
        if (!session_ || !e2e::WaitForExit(session_->Process())) return -1;
        return static_cast<int>(session_->ExitCode());
    }
    std::string SettingsFile() override { return session_ ? session_->SettingsFile() : ""; }
    void Freeze(bool frozen) override {
        if (!session_) return;
        HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, session_->UiThread());
        if (!thread) return;
        if (frozen) SuspendThread(thread);
        else ResumeThread(thread);
        CloseHandle(thread);
    }

    Ran Run(const std::vector<std::string>& args) override {
        std::wstring command = L"\"" + Program() + L"\"";
        for (const std::string& a : args) command += L" \"" + Widen(a) + L"\"";
        return RunCaptured(nullptr, command);
    }

    // cmd waits for each program it runs from a command it was given with
    // /c, GUI programs too. Wine's cmd runs the right side of `||` after a
    // success too and takes no block after `@`: hence the longer form.
    Ran RunInShellLoop(const std::vector<std::string>& verbs) override {
        std::wstring list;
        for (const std::string& v : verbs) list += (list.empty() ? L"" : L" ") + Widen(v);
        wchar_t system[MAX_PATH];
        GetSystemDirectoryW(system, MAX_PATH);
        const std::wstring cmd = std::wstring(system) + L"\\cmd.exe";
        // Wine's cmd misreads a quoted program inside the loop's parentheses:
        // the path goes unquoted, in its short form, which has no blanks.
        wchar_t shortPath[MAX_PATH];
        const DWORD n = GetShortPathNameW(Program().c_str(), shortPath, MAX_PATH);
        const std::wstring program = n > 0 && n < MAX_PATH ? std::wstring(shortPath) : Program();
        const std::wstring command =
            L"cmd.exe /q /c \"for %v in (" + list + L") do (" + program + L" %v & if errorlevel 1 exit 1)\"";
        return RunCaptured(cmd.c_str(), command);
    }

    std::vector<WindowId> OpenWindows(const std::vector<WindowPlan>& plans) override {
        std::vector<e2e::WindowPlan> wine;
        for (const WindowPlan& p : plans)
            wine.push_back({p.owner == Owner::Driver ? e2e::Owner::Driver : e2e::Owner::Other,
                            p.state == WinState::Minimized   ? e2e::State::Minimized
                            : p.state == WinState::Maximized ? e2e::State::Maximized
                                                             : e2e::State::Normal});
        failure_.clear();
        std::vector<WindowId> out;
        for (HWND h : windows_.Open(wine, failure_)) out.push_back(reinterpret_cast<WindowId>(h));
        return out;
    }

    void CloseWindows() override {
        windows_.Close();
        e2e::WaitUntil([] { return TargetWindows(false).empty(); });
    }

    Look LookAt(WindowId id) override {
        const HWND h = Handle(id);
        Look l;
        l.exists = IsWindow(h) != FALSE;
        if (!l.exists) return l;
        l.shown = IsWindowVisible(h) != FALSE;
        l.state = IsIconic(h) ? WinState::Minimized : IsZoomed(h) ? WinState::Maximized : WinState::Normal;
        const RECT r = RectOf(h);
        l.rect = {static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right),
                  static_cast<int>(r.bottom)};
        return l;
    }

    std::vector<WindowId> Targets(bool skipMinimized) override {
        std::vector<WindowId> out;
        for (HWND h : TargetWindows(skipMinimized)) out.push_back(reinterpret_cast<WindowId>(h));
        return out;
    }

    Box WorkArea() override {
        const RECT r = e2e::WorkArea();
        return {static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right),
                static_cast<int>(r.bottom)};
    }
    int CaptionHeight(WindowId) override { return GetSystemMetrics(SM_CYCAPTION); }

    // Only the driver's own windows keep a journal.
    void StartJournal(const std::vector<WindowId>& windows) override {
        for (WindowId w : windows) e2e::StartJournal(Handle(w));
    }
    std::vector<std::string> Journal(WindowId w) override { return JournalOf(Handle(w)); }
    int Moves(WindowId w) override { return MovesOf(Handle(w)); }

    bool Choose(Menu menu, const std::string& key) override {
        return session_ && !key.empty() &&
               session_->Choose(menu == Menu::Left ? Button::Left : Button::Right, static_cast<wchar_t>(key[0]));
    }
    bool Sync() override { return session_ && session_->Sync(); }
    WindowId WaitForDialog(const std::string& title) override {
        return session_ ? reinterpret_cast<WindowId>(session_->WaitForWindow(Widen(title))) : 0;
    }
    bool DialogShown(const std::string& title) override {
        return session_ && !session_->ShownWindows(Widen(title)).empty();
    }
    bool PressInDialog(WindowId dialog, bool enter) override {
        if (!session_) return false;
        // A key reaches the dialog once its thread has put the focus in it.
        const Dialog d(*session_, Handle(dialog));
        const bool focused = e2e::WaitUntil([&] {
            const HWND f = d.Focused();
            return f && (f == d.Window() || IsChild(d.Window(), f));
        });
        d.Press(enter ? VK_RETURN : VK_ESCAPE);
        return focused;
    }
    bool WaitDialogGone(const std::string& title) override {
        return e2e::WaitUntil([&] { return !DialogShown(title); });
    }
    void PointerTo(int x, int y) override { MoveCursor(x, y); }
    void PointerAt(int& x, int& y) override {
        POINT p{};
        GetCursorPos(&p);
        x = p.x, y = p.y;
    }
    bool WaitUntil(const std::function<bool()>& condition) override { return e2e::WaitUntil(condition); }
    std::string Describe(WindowId w) override { return e2e::Describe(Handle(w)); }
    std::vector<std::string> DescribeShown() override {
        std::vector<std::string> out;
        for (HWND h : TopLevelWindows(0, [](HWND w) { return IsWindowVisible(w) != FALSE; }))
            out.push_back(e2e::Describe(h));
        return out;
    }
    std::string DescribeDesktop() override { return e2e::DescribeDesktop(); }
    // See the interface: Wine raises windows of other threads as menus close.
    bool StackHoldsStill() override { return false; }

private:
    static HWND Handle(WindowId id) { return reinterpret_cast<HWND>(static_cast<UINT_PTR>(id)); }

    // The copy that runs, as its user runs it again with a verb; the program
    // under test when none was started.
    std::wstring Program() const { return session_ ? session_->ExeCopy() : QuorvelSession::exePath; }

    Ran RunCaptured(const wchar_t* application, std::wstring command) {
        const std::wstring outPath = scratch_ + L"\\out", errPath = scratch_ + L"\\err";
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE out = CreateFileW(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
        HANDLE err = CreateFileW(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = nullptr;
        si.hStdOutput = out;
        si.hStdError = err;
        PROCESS_INFORMATION pi{};
        Ran ran;
        if (CreateProcessW(application, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                           nullptr, &si, &pi)) {
            if (e2e::WaitForExit(pi.hProcess, kCommandMs)) {
                DWORD code = 0;
                GetExitCodeProcess(pi.hProcess, &code);
                ran.code = static_cast<int>(code);
            } else {
                TerminateProcess(pi.hProcess, 1);
            }
            CloseHandle(pi.hProcess);
            CloseHandle(pi.hThread);
        }
        CloseHandle(out);
        CloseHandle(err);
        ran.out = ReadFileText(outPath);
        ran.err = ReadFileText(errPath);
        return ran;
    }

    std::unique_ptr<QuorvelSession> session_;
    PlannedWindows windows_;
    std::wstring scratch_;
    std::string failure_;
};

}  // namespace

std::unique_ptr<Driver> MakeDriver() {
    if (QuorvelSession::exePath.empty()) return nullptr;
    return std::make_unique<WineVerbDriver>();
}

}  // namespace shared_e2e
