// The shared cases' driver under Wine (tests/e2e_shared/driver.h): the real
// Quorvel.exe, windows of the driver's own (whose window procedure keeps the
// journal of every SC_MINIMIZE and SC_RESTORE Quorvel sends them) and of a
// second process, the tray callback and menu keys of QuorvelSession, its
// dialogs worked by keys posted to their focused controls and read through
// Win32 (e2e::Dialog), and the program run as a command with its output in
// files, alone or from a cmd.exe loop.
#include <algorithm>
#include <cstdlib>
#include <cstring>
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

// Where the pointer rests between actions: near the tray, outside every
// corner zone (16 pixels at the left and top, 15 at the right and bottom).
constexpr int kRestX = 1000, kRestY = 700;

// The hot corner's watcher samples the pointer every 500 ms.
constexpr DWORD kTwoSamplesMs = 1200;

WindowId Id(HWND h) { return reinterpret_cast<WindowId>(h); }
HWND Handle(WindowId id) { return reinterpret_cast<HWND>(static_cast<UINT_PTR>(id)); }

bool IsClass(HWND h, const wchar_t* name) { return _wcsicmp(ClassName(h).c_str(), name) == 0; }

// A dialog of Quorvel's: its controls are windows, worked by keys and read
// through Win32.
class WineDialog final : public DialogHandle {
public:
    WineDialog(const QuorvelSession& quorvel, HWND window) : d_(quorvel, window) {}

    WindowId Window() const override { return Id(d_.Window()); }
    // The arrow keys move within the item's group whatever it is called.
    bool Choose(const std::string&, const std::string& item) override { return d_.Select(Widen(item)); }
    bool SetCheck(const std::string& box, bool checked) override { return d_.SetCheck(Widen(box), checked); }
    bool Type(const std::string& field, const std::string& text) override {
        const HWND edit = Field(field);
        return edit && d_.Enter(edit, Widen(text));
    }
    bool Tab() override { return Press(VK_TAB); }
    bool Ok() override { return Press(VK_RETURN); }
    bool Cancel() override { return Press(VK_ESCAPE); }
    bool WaitClosed() override { return d_.WaitClosed(); }

    std::optional<bool> Checked(const std::string& control) override { return d_.Checked(Widen(control)); }
    std::optional<bool> Enabled(const std::string& control) override {
        const HWND h = ControlOrField(control);
        return h && IsWindowEnabled(h);
    }
    std::optional<std::string> Text(const std::string& field) override {
        const HWND edit = Field(field);
        return edit ? Narrow(d_.Text(edit)) : std::string();
    }
    std::optional<bool> Focused(const std::string& control) override {
        const HWND h = ControlOrField(control);
        return h && d_.Focused() == h;
    }

    // A key reaches the dialog once its thread has put the focus in it.
    bool HasTheKeys() const {
        return e2e::WaitUntil([&] {
            const HWND f = d_.Focused();
            return f && (f == d_.Window() || IsChild(d_.Window(), f));
        });
    }

private:
    bool Press(UINT vk) {
        if (!HasTheKeys()) return false;
        d_.Press(vk);
        return true;
    }

    // The edit beside a label: on the label's line, the nearest to its right.
    HWND Field(const std::string& label) const {
        const HWND l = d_.Control(Widen(label));
        if (!l) return nullptr;
        const RECT at = RectOf(l);
        const LONG line = (at.top + at.bottom) / 2;
        HWND best = nullptr;
        for (HWND edit : d_.Edits()) {
            const RECT r = RectOf(edit);
            if (r.top <= line && line < r.bottom && r.left >= at.left && (!best || r.left < RectOf(best).left))
                best = edit;
        }
        return best;
    }
    // A control by its caption; for a label, the edit beside it.
    HWND ControlOrField(const std::string& name) const {
        const HWND h = d_.Control(Widen(name));
        return h && IsClass(h, L"Static") ? Field(name) : h;
    }

    e2e::Dialog d_;
};

class WineVerbDriver final : public Driver {
public:
    WineVerbDriver() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        scratch_ = std::wstring(temp) + L"quorvel-verbs-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(scratch_.c_str(), nullptr);
    }
    ~WineVerbDriver() override {
        UnblockSettingsFile();
        if (session_ && session_->Running() && !session_->Exit()) session_->Kill();
        session_.reset();
        CloseWindows();
        DeleteFileW((scratch_ + L"\\out").c_str());
        DeleteFileW((scratch_ + L"\\err").c_str());
        RemoveDirectoryW(scratch_.c_str());
    }

    bool Start() override {
        failure_.clear();
        MoveCursor(kRestX, kRestY);
        iconsBefore_ = TrayIconCount();
        // A folder made for a settings file written before is the one to start from.
        if (!session_ || started_) session_ = std::make_unique<QuorvelSession>();
        started_ = true;
        if (!session_->Start()) {
            failure_ = session_->Failure();
            return false;
        }
        if (!e2e::WaitUntil([&] { return TrayIconCount() == iconsBefore_ + 1; })) {
            failure_ = "Quorvel's icon does not appear in the tray";
            return false;
        }
        return true;
    }
    std::string Failure() override { return failure_; }
    bool Running() override { return session_ && session_->Running(); }
    long Pid() override { return session_ ? static_cast<long>(session_->Pid()) : 0; }
    bool AnyCopyRunning() override { return FindWindowExW(HWND_MESSAGE, nullptr, L"QuorvelCopies", L"Quorvel"); }

    int WaitForEnd() override {
        if (!session_ || !started_ || !e2e::WaitForExit(session_->Process())) return -1;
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
    void WriteSettingsFile(const std::string& text) override {
        if (!session_ || started_) session_ = std::make_unique<QuorvelSession>();
        started_ = false;
        session_->WriteSettingsFile(text);
    }
    bool SettingsFileExists() override { return session_ && session_->SettingsFileExists(); }
    std::vector<std::string> FilesBeside() override {
        std::vector<std::string> names;
        if (!session_) return names;
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((session_->Folder() + L"\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            if (wcscmp(found.cFileName, L".") && wcscmp(found.cFileName, L".."))
                names.push_back(Narrow(found.cFileName));
        } while (FindNextFileW(search, &found));
        FindClose(search);
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string ProgramFile() override { return "Quorvel.exe"; }
    int StartSecondCopy() override { return session_ ? static_cast<int>(session_->StartSecondCopy()) : -1; }
    // Every hidden window captioned "Quorvel" on the desktop: a main form, and
    // the application window (of the class TApplication, as the VCL's).
    std::vector<Sign> SignsOfCopies() override {
        std::vector<Sign> out;
        for (HWND h : TopLevelWindows(0, [](HWND w) { return !IsWindowVisible(w) && WindowText(w) == L"Quorvel"; }))
            out.push_back({ClassName(h) == L"TApplication" ? "application window" : "main window",
                           static_cast<long>(ProcessOf(h))});
        return out;
    }
    std::string SettingsPath() override { return session_ ? Narrow(session_->IniPath()) : ""; }
    bool BlockSettingsFile(std::optional<std::string>& held) override {
        if (!session_) return false;
        const std::string text = "[PARAM]\r\nWIDTH=0\r\n";
        session_->WriteSettingsFile(text);
        if (!SetFileAttributesW(session_->IniPath().c_str(), FILE_ATTRIBUTE_READONLY)) return false;
        holder_ = CreateFileW(session_->IniPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                              nullptr);
        if (holder_ == INVALID_HANDLE_VALUE) return false;
        held = text;
        return true;
    }
    void UnblockSettingsFile() override {
        if (holder_ != INVALID_HANDLE_VALUE) CloseHandle(holder_);
        holder_ = INVALID_HANDLE_VALUE;
        if (session_) SetFileAttributesW(session_->IniPath().c_str(), FILE_ATTRIBUTE_NORMAL);
    }

    int IconsAdded() override { return TrayIconCount() - iconsBefore_; }
    int MenuHeight(Menu menu, bool byPress) override {
        if (!session_) return -1;
        failure_.clear();
        const HWND open = byPress ? OpenMenuByPress(menu) : session_->OpenMenu(ButtonOf(menu));
        if (!open) {
            if (failure_.empty()) failure_ = "no menu opened";
            return -1;
        }
        const RECT r = RectOf(open);
        session_->Dismiss(open);
        return static_cast<int>(r.bottom - r.top);
    }
    // Queued as the tray host queues them, behind whatever came before.
    bool OtherMouseOnTheIcon() override {
        if (!session_) return false;
        for (UINT mouse : {WM_LBUTTONUP, WM_RBUTTONUP, WM_MOUSEMOVE, WM_LBUTTONDBLCLK, WM_MBUTTONDOWN})
            if (!PostMessageW(session_->MainForm(), kTrayNotify, kTrayIconId, mouse)) return false;
        return true;
    }
    int MenusOpen() override { return static_cast<int>(Menus().size()); }
    // Wine draws a balloon as a tooltip window whose text is the balloon's.
    std::vector<std::optional<std::string>> Balloons() override {
        std::vector<std::optional<std::string>> out;
        for (HWND h : TopLevelWindows(
                 0, [](HWND w) { return IsWindowVisible(w) && ClassName(w) == L"tooltips_class32"; }))
            out.push_back(Narrow(WindowText(h)));
        return out;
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
        // Each verb of the loop has the bound one verb has: on a loaded
        // machine twenty starts of a Wine process alone have taken longer
        // than one bound.
        return RunCaptured(cmd.c_str(), command, kCommandMs * static_cast<DWORD>(verbs.size()));
    }

    WindowId OpenOnAnotherDesktop() override {
        const char* on = std::getenv("QUORVEL_STANDINS");
        if (!on || std::strcmp(on, "1") != 0) {
            failure_ = "Wine has no virtual desktops: this needs the stand-ins (CTest entry e2e_standin_tests)";
            return 0;
        }
        const RECT r = e2e::InitialPlace(9);
        const std::vector<HWND> opened = windows_.Foreign().Open(
            {L"Window on another desktop:" + std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L"," +
             std::to_wstring(r.right - r.left) + L"," + std::to_wstring(r.bottom - r.top) + L":elsewhere"});
        if (opened.size() != 1) {
            failure_ = "the window owner did not show its window";
            return 0;
        }
        return Id(opened.front());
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
        for (HWND h : windows_.Open(wine, failure_)) {
            opened_.push_back(h);
            out.push_back(Id(h));
        }
        return out;
    }

    void CloseWindows() override {
        windows_.Close();
        opened_.clear();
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
        for (HWND h : TargetWindows(skipMinimized)) out.push_back(Id(h));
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
        return session_ && !key.empty() && session_->Choose(ButtonOf(menu), static_cast<wchar_t>(key[0]));
    }
    // The menu is opened by the icon's message, which leaves the pointer
    // where it is: it may as well go there first.
    bool ChooseWithPointerAt(Menu menu, const std::string& key, int x, int y) override {
        return MoveCursor(x, y) && Choose(menu, key);
    }
    bool Sync() override { return session_ && session_->Sync(); }
    WindowId WaitForDialog(const std::string& title) override {
        return session_ ? Id(session_->WaitForWindow(Widen(title))) : 0;
    }
    bool DialogShown(const std::string& title) override { return ShownCount(title) > 0; }
    int ShownCount(const std::string& title) override {
        return session_ ? static_cast<int>(session_->ShownWindows(Widen(title)).size()) : 0;
    }
    std::unique_ptr<DialogHandle> OpenDialog(Menu menu, const std::string& key, const std::string& title) override {
        if (!Choose(menu, key)) {
            failure_ = "no menu item " + key;
            return nullptr;
        }
        const HWND window = session_->WaitForWindow(Widen(title));
        if (!window) {
            failure_ = "no dialog \"" + title + "\"";
            return nullptr;
        }
        auto dialog = std::make_unique<WineDialog>(*session_, window);
        if (!dialog->HasTheKeys()) {
            failure_ = "the dialog \"" + title + "\" has not the focus";
            return nullptr;
        }
        return dialog;
    }
    bool PressInDialog(WindowId dialog, bool enter) override {
        if (!session_) return false;
        WineDialog d(*session_, Handle(dialog));
        return enter ? d.Ok() : d.Cancel();
    }
    // Posted to the window itself: the focus of Quorvel's thread may be in
    // another of its windows. A disabled window takes no keys.
    bool EscapeTo(WindowId window) override {
        const HWND h = Handle(window);
        if (!e2e::WaitUntil([&] { return IsWindowEnabled(h) != FALSE; })) return false;
        PressKey(h, VK_ESCAPE);
        return true;
    }
    bool WaitDialogGone(const std::string& title) override {
        return e2e::WaitUntil([&] { return !DialogShown(title); });
    }
    std::optional<std::string> MessageText(WindowId box) override { return Narrow(MessageBoxText(Handle(box))); }
    std::optional<bool> TakesInput(WindowId w) override { return IsWindowEnabled(Handle(w)) != FALSE; }
    // The window Quorvel's thread hands the keys to.
    WindowId KeysGoTo() override {
        const HWND keys = session_ ? KeyboardTargetOf(session_->UiThread()) : nullptr;
        return keys ? Id(GetAncestor(keys, GA_ROOT)) : 0;
    }
    WindowId TopWindow() override {
        const std::vector<HWND> shown = TargetWindows(true);
        return shown.empty() ? 0 : Id(shown.back());
    }
    bool Above(WindowId upper, WindowId lower) override { return IsAbove(Handle(upper), Handle(lower)); }

    bool PointerTo(int x, int y) override { return MoveCursor(x, y); }
    void PointerAt(int& x, int& y) override {
        POINT p{};
        GetCursorPos(&p);
        x = p.x, y = p.y;
    }
    bool PointerToRest() override { return MoveCursor(kRestX, kRestY); }
    bool ClickAt(int x, int y) override { return e2e::ClickAt(x, y); }
    Box Screen() override { return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }
    // Pumping meanwhile: the driver's own windows keep answering.
    void HoldForTwoSamples() override { Pump(kTwoSamplesMs); }
    // Quorvel sends its commands and waits for them; what reached the
    // driver's windows is handled here, and a round trip through each
    // window's thread shows that the other process has handled its part.
    bool Settle() override {
        Pump();
        for (HWND h : opened_) {
            DWORD_PTR ignored = 0;
            if (IsWindow(h)) SendMessageTimeoutW(h, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kWaitMs, &ignored);
        }
        return true;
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
    // See the interface for each: Wine raises windows of other threads as
    // menus close; the hidden main form keeps the keys after its menu; the
    // icon is pressed by message; the profile functions write lines anew.
    bool StackHoldsStill() override { return false; }
    bool MenuGivesTheKeysBack() override { return false; }
    Corner CornerClearOfTheIcon() override { return Corner::BottomRight; }
    bool KeepsTheBlankAfterEquals() override { return false; }

private:
    static Button ButtonOf(Menu menu) { return menu == Menu::Left ? Button::Left : Button::Right; }

    // Wine hands an injected press to the window its own window tree has at
    // that point. The icon is shown before the tray host has docked it, in a
    // place of its own, and Wine learns the docked place a moment later: the
    // press means something once the icon is the window at its own centre.
    HWND OpenMenuByPress(Menu menu) {
        if (iconsBefore_ != 0) {
            failure_ = "another program's icon shares the tray";
            return nullptr;
        }
        int x = 0, y = 0;
        if (!e2e::WaitUntil([&] {
                const std::vector<HWND> icons = TrayIcons();
                if (icons.size() != 1) return false;
                const RECT icon = RectOf(icons.front());
                x = (icon.left + icon.right) / 2, y = (icon.top + icon.bottom) / 2;
                return WindowFromPoint(POINT{x, y}) == icons.front();
            })) {
            failure_ = "the icon is not where the tray shows it\n" + e2e::DescribeDesktop();
            return nullptr;
        }
        if (!e2e::ClickAt(x, y, menu == Menu::Right)) {
            failure_ = "the press was not made";
            return nullptr;
        }
        HWND open = nullptr;
        e2e::WaitUntil([&] {
            const std::vector<HWND> menus = Menus();
            if (!menus.empty()) open = menus.front();
            return open != nullptr;
        });
        return open;
    }

    std::vector<HWND> Menus() const {
        if (!session_) return {};
        return TopLevelWindows(session_->Pid(), [](HWND h) { return IsWindowVisible(h) && ClassName(h) == L"#32768"; });
    }

    // The copy that runs, as its user runs it again with a verb; the program
    // under test when none was started.
    std::wstring Program() const { return session_ ? session_->ExeCopy() : QuorvelSession::exePath; }

    Ran RunCaptured(const wchar_t* application, std::wstring command, DWORD boundMs = kCommandMs) {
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
        const BOOL started = CreateProcessW(application, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                            nullptr, nullptr, &si, &pi);
        const DWORD startError = started ? 0 : GetLastError();
        if (started) {
            if (e2e::WaitForExit(pi.hProcess, boundMs)) {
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
        // Said, so that a case failing for want of a start tells why.
        if (!started) ran.err += "e2e: the command did not start (error " + std::to_string(startError) + ")\n";
        return ran;
    }

    std::unique_ptr<QuorvelSession> session_;
    bool started_ = false;  // session_ has been started (a fresh one holds only a settings file)
    int iconsBefore_ = 0;   // the tray's icons before the start
    HANDLE holder_ = INVALID_HANDLE_VALUE;  // holds the settings file open, unwritable
    PlannedWindows windows_;
    std::vector<HWND> opened_;
    std::wstring scratch_;
    std::string failure_;
};

}  // namespace

std::unique_ptr<Driver> MakeDriver() {
    if (QuorvelSession::exePath.empty()) return nullptr;
    return std::make_unique<WineVerbDriver>();
}

}  // namespace shared_e2e
