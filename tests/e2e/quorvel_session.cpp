// One run of the real Quorvel.exe from a fresh folder, and the person's side of
// its tray menus and dialogs.
#include "e2e/quorvel_session.h"

#include <algorithm>
#include <cstdio>

namespace e2e {

std::wstring QuorvelSession::exePath;

namespace {

std::wstring FreshFolder() {
    static int serial = 0;
    wchar_t temp[MAX_PATH] = L"";
    GetTempPathW(MAX_PATH, temp);
    wchar_t full[MAX_PATH] = L"";
    GetFullPathNameW(temp, MAX_PATH, full, nullptr);
    std::wstring base = full;
    if (!base.empty() && base.back() == L'\\') base.pop_back();
    for (;;) {
        wchar_t name[64];
        std::swprintf(name, 64, L"\\quorvel-e2e-%lu-%d", GetCurrentProcessId(), ++serial);
        std::wstring folder = base + name;
        if (CreateDirectoryW(folder.c_str(), nullptr)) return folder;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return folder;
    }
}

// "code N: the system's text for it", for a failure message.
std::string ErrorText(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = n && text ? std::wstring(text, n) : L"(no text)";
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) message.pop_back();
    std::string out;
    for (wchar_t c : message) out += c < 0x80 ? static_cast<char>(c) : '?';
    return "code " + std::to_string(code) + ": " + out;
}

void RemoveFile(const std::wstring& path) {
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path.c_str());
}

// The folders of the runs that have ended, removed when the driver ends. A
// copy of Quorvel.exe removed as soon as its process had ended handed its
// file identity (the inode, by which Wine's server knows a file) to the next
// case's copy nearly every time, while the ended process's hold on the file
// could still be going away in the server: a start in that moment is the one
// way found for the rare "cannot start Quorvel.exe". Kept to the end, no copy
// takes the identity of another.
class EndedFolders {
public:
    ~EndedFolders() {
        for (const std::wstring& folder : folders_) {
            RemoveFile(folder + L"\\Quorvel.ini");
            RemoveFile(folder + L"\\Quorvel.exe");
            RemoveDirectoryW(folder.c_str());
        }
    }
    void Add(const std::wstring& folder) { folders_.push_back(folder); }

private:
    std::vector<std::wstring> folders_;
};

EndedFolders& Ended() {
    static EndedFolders folders;
    return folders;
}

bool IsMenuWindow(HWND h) { return IsWindowVisible(h) && ClassName(h) == L"#32768"; }

std::wstring TitleOf(HWND h) {
    wchar_t text[512] = L"";
    InternalGetWindowText(h, text, 512);  // sends nothing, so it cannot stall
    return text;
}

}  // namespace

QuorvelSession::QuorvelSession() : folder_(FreshFolder()) {}

QuorvelSession::~QuorvelSession() {
    if (pi_.hProcess) {
        if (Running()) {
            // A test that failed half-way may leave a menu or a dialog open;
            // whatever it left, the next test needs this copy gone.
            Kill();
        }
        CloseHandle(pi_.hProcess);
        CloseHandle(pi_.hThread);
    }
    Ended().Add(folder_);
}

bool QuorvelSession::Start() {
    if (!CopyFileW(exePath.c_str(), ExeCopy().c_str(), FALSE)) {
        failure_ = "cannot copy Quorvel.exe into the fresh folder (" + ErrorText(GetLastError()) + ")";
        return false;
    }
    std::wstring command = L"\"" + ExeCopy() + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    // The driver's own working directory: the settings file must be found
    // beside the executable, not in the current directory.
    if (!CreateProcessW(ExeCopy().c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_)) {
        failure_ = "cannot start Quorvel.exe: CreateProcessW failed (" + ErrorText(GetLastError()) + ")";
        return false;
    }
    return WaitForMainForm();
}

bool QuorvelSession::WaitForMainForm() {
    HWND found = nullptr;
    const bool up = WaitUntil([&] {
        if (!Running()) return true;
        std::vector<HWND> candidates = MainFormCandidates();
        if (candidates.size() == 1) found = candidates.front();
        return found != nullptr;
    });
    if (!Running()) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "Quorvel.exe ended at start with code %ld (is another copy still running?)", ExitCode());
        failure_ = text;
        return false;
    }
    if (!up) {
        failure_ = "Quorvel.exe shows no single hidden main form captioned \"Quorvel\"\n" + DescribeDesktop();
        return false;
    }
    mainForm_ = found;
    uiThread_ = GetWindowThreadProcessId(found, nullptr);
    // The form exists before the message loop runs; a message that comes back
    // proves the loop is running.
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutW(mainForm_, WM_NULL, 0, 0, SMTO_NORMAL, kWaitMs, &ignored)) {
        failure_ = "Quorvel's main form does not answer";
        return false;
    }
    return true;
}

std::vector<HWND> QuorvelSession::MainFormCandidates() const {
    // The application's own hidden window carries the application's title,
    // "Quorvel", too; like the VCL's, it is of the class TApplication.
    return TopLevelWindows(Pid(), [](HWND h) {
        return !IsWindowVisible(h) && TitleOf(h) == L"Quorvel" && ClassName(h) != L"TApplication";
    });
}

long QuorvelSession::StartSecondCopy() {
    std::wstring command = L"\"" + ExeCopy() + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(ExeCopy().c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return -1;
    long code = -1;
    if (WaitForExit(pi.hProcess)) {
        DWORD c = 0;
        GetExitCodeProcess(pi.hProcess, &c);
        code = static_cast<long>(c);
    } else {
        TerminateProcess(pi.hProcess, 1);
        WaitForExit(pi.hProcess, 5000);
    }
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return code;
}

bool QuorvelSession::Running() const { return pi_.hProcess && WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT; }

HWND QuorvelSession::OpenMenu(Button button) {
    PostMessageW(mainForm_, kTrayNotify, kTrayIconId, button == Button::Left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN);
    HWND menu = nullptr;
    WaitUntil([&] {
        std::vector<HWND> menus = TopLevelWindows(Pid(), IsMenuWindow);
        if (!menus.empty()) menu = menus.front();
        return menu != nullptr;
    });
    return menu;
}

bool QuorvelSession::PressAccessKey(HWND menu, wchar_t key) {
    // The menu's own loop reads the thread's queue; an access key is the
    // character the key produces.
    PostMessageW(menu, WM_CHAR, key, 1);
    return WaitUntil([menu] { return !IsMenuWindow(menu); });
}

bool QuorvelSession::Choose(Button button, wchar_t key) {
    HWND menu = OpenMenu(button);
    return menu && PressAccessKey(menu, key);
}

bool QuorvelSession::Dismiss(HWND menu) {
    PressKey(menu, VK_ESCAPE);
    return WaitUntil([menu] { return !IsMenuWindow(menu); });
}

bool QuorvelSession::Sync() {
    HWND menu = OpenMenu(Button::Right);
    return menu && Dismiss(menu);
}

std::vector<HWND> QuorvelSession::ShownWindows(const std::wstring& caption) const {
    return TopLevelWindows(Pid(), [&](HWND h) { return IsWindowVisible(h) && TitleOf(h) == caption; });
}

HWND QuorvelSession::WaitForWindow(const std::wstring& caption, DWORD timeoutMs) const {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            std::vector<HWND> shown = ShownWindows(caption);
            if (!shown.empty()) found = shown.front();
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

bool QuorvelSession::Exit() {
    if (!Choose(Button::Right, L'x')) return false;
    return WaitForExit(pi_.hProcess);
}

long QuorvelSession::ExitCode() const {
    DWORD code = 0;
    if (!pi_.hProcess || WaitForSingleObject(pi_.hProcess, 0) != WAIT_OBJECT_0) return -1;
    GetExitCodeProcess(pi_.hProcess, &code);
    return static_cast<long>(code);
}

void QuorvelSession::Kill() {
    TerminateProcess(pi_.hProcess, 1);
    WaitForExit(pi_.hProcess, 5000);
}

std::string QuorvelSession::SettingsFile() const { return ReadFileText(IniPath()); }

bool QuorvelSession::SettingsFileExists() const {
    return GetFileAttributesW(IniPath().c_str()) != INVALID_FILE_ATTRIBUTES;
}

void QuorvelSession::WriteSettingsFile(const std::string& text) const {
    SetFileAttributesW(IniPath().c_str(), FILE_ATTRIBUTE_NORMAL);
    HANDLE f = CreateFileW(IniPath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(f);
}

// --- Dialog -----------------------------------------------------------------

namespace {

bool IsRadio(HWND h) {
    const LONG type = GetWindowLongW(h, GWL_STYLE) & BS_TYPEMASK;
    return ClassName(h) == L"Button" && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
}

bool InSameGroup(HWND dialog, HWND a, HWND b) {
    HWND at = a;
    for (int i = 0; i < 16; i++) {
        if (at == b) return true;
        at = GetNextDlgGroupItem(dialog, at, FALSE);
        if (!at || at == a) return false;
    }
    return false;
}

}  // namespace

bool Dialog::WaitClosed(DWORD timeoutMs) const {
    return WaitUntil([this] { return !Shown(); }, timeoutMs);
}

HWND Dialog::Control(const std::wstring& caption) const {
    for (HWND h : ChildWindows(window_))
        if (TitleOf(h) == caption) return h;
    return nullptr;
}

std::vector<HWND> Dialog::Edits() const {
    std::vector<HWND> edits;
    for (HWND h : ChildWindows(window_))
        if (_wcsicmp(ClassName(h).c_str(), L"Edit") == 0) edits.push_back(h);
    std::sort(edits.begin(), edits.end(), [](HWND a, HWND b) {
        const RECT ra = RectOf(a), rb = RectOf(b);
        return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
    });
    return edits;
}

HWND Dialog::Focused() const { return FocusOf(quorvel_.UiThread()); }

void Dialog::Press(UINT vk) const {
    HWND focus = Focused();
    PressKey(focus ? focus : window_, vk);
}

bool Dialog::PressAndWaitForFocusChange(UINT vk) {
    const HWND before = Focused();
    Press(vk);
    return WaitUntil([&] { return Focused() != before; }, 3000);
}

bool Dialog::Focus(HWND control) {
    if (!control) return false;
    for (int step = 0; step < 24; step++) {
        const HWND focus = Focused();
        if (focus == control) return true;
        const bool arrow = focus && IsRadio(control) && IsRadio(focus) && InSameGroup(window_, focus, control);
        if (!PressAndWaitForFocusChange(arrow ? VK_DOWN : VK_TAB)) return false;
    }
    return Focused() == control;
}

bool Dialog::Select(const std::wstring& caption) {
    HWND radio = Control(caption);
    return Focus(radio) && WaitUntil([&] { return Checked(radio); }, 3000);
}

bool Dialog::SetCheck(const std::wstring& caption, bool checked) {
    HWND box = Control(caption);
    if (!Focus(box)) return false;
    if (Checked(box) != checked) Press(VK_SPACE);
    return WaitUntil([&] { return Checked(box) == checked; }, 3000);
}

bool Dialog::Enter(HWND edit, const std::wstring& text) {
    if (!Focus(edit)) return false;
    // Home, then Delete until empty: works whatever part of the text the focus
    // change selected.
    Press(VK_HOME);
    for (size_t n = Text(edit).size(); n > 0; n--) Press(VK_DELETE);
    if (!WaitUntil([&] { return Text(edit).empty(); }, 3000)) return false;
    TypeText(edit, text);
    return WaitUntil([&] { return Text(edit) == text; }, 3000);
}

bool Dialog::Checked(HWND button) const {
    DWORD_PTR state = 0;
    if (!button || !SendMessageTimeoutW(button, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 2000, &state)) return false;
    return state == BST_CHECKED;
}

std::wstring MessageBoxText(HWND box) {
    // The message box's text is its static control with the ID 0xFFFF.
    if (HWND text = GetDlgItem(box, 0xFFFF)) return WindowText(text);
    for (HWND h : ChildWindows(box))
        if (_wcsicmp(ClassName(h).c_str(), L"Static") == 0 && !WindowText(h).empty()) return WindowText(h);
    return L"";
}

}  // namespace e2e
