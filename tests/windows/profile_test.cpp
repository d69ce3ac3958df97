// The profile functions for real: the shared table of INI files against the
// real GetPrivateProfileString / WritePrivateProfileString, our own INI text
// rules compared with them on many generated files, the settings file of the
// program through them, and the kernel services.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/SettingsFile.h"
#include "app/Unit1.h"
#include "platform/ini_text.h"
#include "platform/kernel.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "platform/win32/win32_text.h"
#include "profile_cases.h"
#include "vcl/SysUtils.h"

#include <windows.h>

namespace {

using profile_cases::ReadCase;
using profile_cases::WriteCase;
using qv::win32::Narrow;
using qv::win32::Widen;

constexpr const char* kDefault = "<default>";

// A fresh folder under the temporary folder, removed with its files at the end.
class TempFolder {
public:
    explicit TempFolder(const std::string& leaf = "quorvel") {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        static int counter = 0;
        path_ = Narrow(base, wcslen(base)) + leaf + "-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(++counter);
        CreateDirectoryW(Widen(path_).c_str(), nullptr);
    }
    ~TempFolder() {
        WIN32_FIND_DATAW found;
        HANDLE h = FindFirstFileW(Widen(path_ + "\\*").c_str(), &found);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                if (name == L"." || name == L"..") continue;
                const std::wstring full = Widen(path_ + "\\") + name;
                SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(full.c_str());
            } while (FindNextFileW(h, &found));
            FindClose(h);
        }
        RemoveDirectoryW(Widen(path_).c_str());
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    // A file name never used before in this folder: the profile functions
    // may keep a parsed copy of a file they have seen.
    std::string NewFile() { return path_ + "\\case" + std::to_string(++files_) + ".ini"; }

private:
    std::string path_;
    int files_ = 0;
};

void WriteBytes(const std::string& path, const std::string& bytes) {
    HANDLE h = CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
}

std::optional<std::string> ReadBytes(const std::string& path) {
    HANDLE h = CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    DWORD n = 0;
    while (ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
    CloseHandle(h);
    return bytes;
}

std::string RealRead(const std::string& path, const char* section, const char* key) {
    char buffer[qv::kProfileBufferSize];
    const DWORD n = qv::GetPrivateProfileStringA(section, key, kDefault, buffer, sizeof buffer, path.c_str());
    return std::string(buffer, n);
}

std::map<std::string, std::string> RealProbes(const std::string& path) {
    std::map<std::string, std::string> values;
    for (const auto& p : profile_cases::Probes())
        values[std::string(p.section) + "/" + p.key] = RealRead(path, p.section, p.key);
    return values;
}

std::string Name(const char* text) {
    std::string name;
    for (const char* p = text; *p; p++) name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

// --- the shared table ---------------------------------------------------------

class RealProfileRead : public ::testing::TestWithParam<ReadCase> {
protected:
    static TempFolder* folder;
    static void SetUpTestSuite() { folder = new TempFolder("quorvel-read"); }
    static void TearDownTestSuite() { delete folder; }
};
TempFolder* RealProfileRead::folder = nullptr;

TEST_P(RealProfileRead, GivesTheTablesValue) {
    const ReadCase& c = GetParam();
    const std::string path = folder->NewFile();
    if (c.file) WriteBytes(path, *c.file);
    EXPECT_EQ(RealRead(path, c.section, c.key), c.value.value_or(kDefault));
}

INSTANTIATE_TEST_SUITE_P(SharedTable, RealProfileRead, ::testing::ValuesIn(profile_cases::ReadCases()),
                         [](const auto& info) { return Name(info.param.name); });

class RealProfileWrite : public ::testing::TestWithParam<WriteCase> {
protected:
    static TempFolder* folder;
    static void SetUpTestSuite() { folder = new TempFolder("quorvel-write"); }
    static void TearDownTestSuite() { delete folder; }
};
TempFolder* RealProfileWrite::folder = nullptr;

TEST_P(RealProfileWrite, ChangesOnlyItsKey) {
    const WriteCase& c = GetParam();
    const std::string path = folder->NewFile();
    if (c.before) WriteBytes(path, *c.before);
    auto unchanged = RealProbes(path);

    ASSERT_TRUE(qv::WritePrivateProfileStringA(c.section, c.key, c.value, path.c_str()));
    const std::optional<std::string> after = ReadBytes(path);
    if (c.sameBytesUnderWine) {
        EXPECT_EQ(after, c.after);
    }
    EXPECT_EQ(RealRead(path, c.section, c.key), c.value);

    const std::string probe = std::string(c.section) + "/" + c.key;
    auto probesAfter = RealProbes(path);
    unchanged.erase(probe);
    probesAfter.erase(probe);
    EXPECT_EQ(probesAfter, unchanged) << "only the written key changed";

    // The file as Windows itself leaves it (the table's bytes) reads the
    // same through the real functions as the file the real write left.
    const std::string ours = folder->NewFile();
    WriteBytes(ours, c.after);
    EXPECT_EQ(RealProbes(ours), RealProbes(path));
}

INSTANTIATE_TEST_SUITE_P(SharedTable, RealProfileWrite, ::testing::ValuesIn(profile_cases::WriteCases()),
                         [](const auto& info) { return Name(info.param.name); });

TEST(RealProfile, FirstRunFileKeyByKey) {
    TempFolder folder;
    const std::string path = folder.NewFile();
    const char* keys[][2] = {{"WIDTH", "0"},  {"HEIGHT", "0"}, {"PARAM1", "0"},   {"PARAM2", "0"},
                             {"PARAM3", "0"}, {"PARAMC", "0"}, {"LEFT", "1"},     {"TOP", "0"},
                             {"FLAG0", "1"},  {"FLAG1", "0"},  {"FLAG2", "0"},    {"FLAG3", "0"},
                             {"OFFSET_X", "70"}, {"OFFSET_Y", "50"}};
    for (const auto& kv : keys) ASSERT_TRUE(qv::WritePrivateProfileStringA("PARAM", kv[0], kv[1], path.c_str()));
    EXPECT_EQ(ReadBytes(path), profile_cases::FirstRunFile());
}

TEST(RealProfile, LineBreakInAValueIsRefused) {
    TempFolder folder;
    const std::string path = folder.NewFile();
    WriteBytes(path, "[PARAM]\r\nWIDTH=1\r\n");
    EXPECT_FALSE(qv::WritePrivateProfileStringA("PARAM", "WIDTH", "5\r\n[OTHER]", path.c_str()));
    EXPECT_EQ(ReadBytes(path), "[PARAM]\r\nWIDTH=1\r\n");
}

TEST(RealProfile, MissingFolderFailsTheWrite) {
    TempFolder folder;
    EXPECT_FALSE(qv::WritePrivateProfileStringA("PARAM", "WIDTH", "7", (folder.Path() + "\\none\\x.ini").c_str()));
}

// --- our text rules against the real functions on generated files ---------------

// Builds INI-like files from the pieces that matter: section lines of every
// shape, keys in any case and with blanks, quotes, comments, NULs, missing
// '=', and all three line ends.
class FileGenerator {
public:
    explicit FileGenerator(unsigned seed) : random_(seed) {}

    std::string Next() {
        static const char* const kLines[] = {
            "[PARAM]", "[param]", "[ PARAM ]", "[PARAM] ; x", "[PARAM", "[X]", "[]", "[PA]RAM]",
            "WIDTH=5", "width = 6 ", "\tWIDTH\t=\t7", "WIDTH", "WIDTH=", "WIDTH=\"8\"", "WIDTH='9'",
            "WIDTH=\"10'", "WIDTH=a=b", ";WIDTH=11", "; c=12", "HEIGHT=13", "height=  14  ", "A=15", "a = 16",
            "B", "B=17 ; c", "W=18", "H=\"\"", "junk", "", "   ", "=19", "[ X ]", "WIDTH=\v20\f",
        };
        static const char* const kEnds[] = {"\r\n", "\r\n", "\r\n", "\n", "\r"};
        std::string text;
        if (Pick(8) == 0) text += "\xEF\xBB\xBF";
        const int lines = static_cast<int>(Pick(12));
        for (int i = 0; i < lines; i++) {
            text += kLines[Pick(std::size(kLines))];
            if (Pick(25) == 0) text += std::string("\0", 1) + "z";
            if (i + 1 < lines || Pick(3) != 0) text += kEnds[Pick(std::size(kEnds))];
        }
        return text;
    }

    size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }

private:
    std::mt19937 random_;
};

TEST(OurIniText, ReadsWhatTheRealFunctionsRead) {
    TempFolder folder;
    FileGenerator generate(20240611);
    int compared = 0;
    for (int i = 0; i < 300; i++) {
        const std::string text = generate.Next();
        const std::string path = folder.NewFile();
        WriteBytes(path, text);
        for (const auto& p : profile_cases::Probes()) {
            const std::string real = RealRead(path, p.section, p.key);
            const std::string ours = qv::ini::ReadValue(text, p.section, p.key).value_or(kDefault);
            EXPECT_EQ(ours, real) << "[" << p.section << "] " << p.key << " in:\n" << ::testing::PrintToString(text);
            compared++;
        }
    }
    std::printf("[ under Wine ] %d reads compared\n", compared);
}

TEST(OurIniText, WritesFilesThatReadLikeTheRealOnes) {
    TempFolder folder;
    FileGenerator generate(7);
    static const char* const kKeys[][2] = {{"PARAM", "WIDTH"}, {"PARAM", "HEIGHT"}, {"PARAM", "B"}, {"X", "A"},
                                           {"PARAM", "A"}};
    int wineRewrites = 0;
    for (int i = 0; i < 200; i++) {
        const std::string text = generate.Next();
        const auto& [section, key] = kKeys[generate.Pick(std::size(kKeys))];
        const std::string value = std::to_string(generate.Pick(100000));

        const std::string real = folder.NewFile();
        WriteBytes(real, text);
        auto before = RealProbes(real);
        ASSERT_TRUE(qv::WritePrivateProfileStringA(section, key, value.c_str(), real.c_str()));
        // Wine saves a whole file from what it parsed, and a section without a
        // name ("[]") loses its line on the way, so its keys move into the
        // section before it. Windows edits the file in place; files where
        // Wine's write changes more than its key say nothing about ours.
        auto after = RealProbes(real);
        before.erase(std::string(section) + "/" + key);
        after.erase(std::string(section) + "/" + key);
        if (after != before) {
            wineRewrites++;
            continue;
        }

        const std::string ours = folder.NewFile();
        const std::optional<std::string> written = qv::ini::WriteValue(text, section, key, value);
        ASSERT_TRUE(written.has_value());
        WriteBytes(ours, *written);

        EXPECT_EQ(RealProbes(ours), RealProbes(real))
            << "[" << section << "] " << key << "=" << value << " into:\n" << ::testing::PrintToString(text);
        EXPECT_EQ(RealRead(ours, section, key), value);
    }
    std::printf("[ under Wine ] %d of 200 files passed over: Wine's own write changed other keys\n", wineRewrites);
}

// --- the settings file through the real functions --------------------------------

// The real kernel, with the executable moved into a test folder.
class MovedExecutable : public qv::KernelServices {
public:
    explicit MovedExecutable(std::string path) : path_(std::move(path)) {}
    qv::HANDLE CreateMutexA(void* attributes, qv::BOOL owner, const char* name) override {
        return qv::DefaultKernel().CreateMutexA(attributes, owner, name);
    }
    qv::DWORD GetLastError() override { return qv::DefaultKernel().GetLastError(); }
    std::string ModuleFileName() override { return path_; }

private:
    std::string path_;
};

// The main form adds its tray icon when it is created; these tests are about
// its settings file, so the icon goes nowhere.
class NoTray final : public qv::ShellServices {
public:
    qv::BOOL Shell_NotifyIconA(qv::DWORD, qv::NOTIFYICONDATAA*) override { return TRUE; }
};

class RealSettingsFile : public ::testing::Test {
protected:
    explicit RealSettingsFile(const std::string& leaf = "quorvel-settings")
        : folder(leaf), kernel(folder.Path() + "\\Quorvel.exe") {
        qv::SetKernel(&kernel);
        qv::SetShell(&tray);
        form = std::make_unique<TForm1>(nullptr);
    }
    ~RealSettingsFile() override {
        form.reset();
        qv::SetShell(nullptr);
        qv::SetKernel(nullptr);
    }
    std::string IniPath() const { return folder.Path() + "\\Quorvel.ini"; }
    // Another main form, to read what the first one left in the file.
    std::unique_ptr<TForm1> Again() { return std::make_unique<TForm1>(nullptr); }

    TempFolder folder;
    MovedExecutable kernel;
    NoTray tray;
    std::unique_ptr<TForm1> form;
};

TEST_F(RealSettingsFile, FirstRunThenExitWritesTheFifteenLines) {
    form->LoadSettings();
    EXPECT_EQ(form->OffsetX, 70);
    EXPECT_TRUE(form->LeaveLeft);
    EXPECT_TRUE(form->WatchTopLeft);
    EXPECT_FALSE(ReadBytes(IniPath()).has_value()) << "loading creates no file";
    form->SaveSettings();
    EXPECT_EQ(ReadBytes(IniPath()), profile_cases::FirstRunFile());
}

TEST_F(RealSettingsFile, HandEditedValues) {
    WriteBytes(IniPath(),
               "[param]\r\nwidth=0x1F4\r\nHEIGHT= 480\r\nOFFSET_X=-20\r\nOFFSET_Y=$FFFFFFFF\r\nPARAM2=9\r\n"
               "LEFT=yes\r\nTOP=yes\r\nFLAG1=2\r\nPARAM1=500px\r\n");
    form->LoadSettings();
    EXPECT_EQ(form->SizeWidth, 500);
    EXPECT_EQ(form->SizeHeight, 480);
    EXPECT_EQ(form->OffsetX, -20);
    EXPECT_EQ(form->OffsetY, -1);
    EXPECT_EQ(form->TileLayout, 9);
    EXPECT_TRUE(form->LeaveLeft);
    EXPECT_FALSE(form->LeaveTop);
    EXPECT_TRUE(form->WatchTopRight);
    EXPECT_EQ(form->ArrangeMethod, 0);

    form->SaveSettings();
    auto again = Again();
    again->LoadSettings();
    EXPECT_EQ(again->SizeWidth, 500);
    EXPECT_EQ(again->OffsetY, -1);
    EXPECT_EQ(RealRead(IniPath(), "PARAM", "WIDTH"), "500");
    EXPECT_EQ(RealRead(IniPath(), "PARAM", "OFFSET_Y"), "-1");
    EXPECT_EQ(RealRead(IniPath(), "PARAM", "FLAG1"), "1");
}

TEST_F(RealSettingsFile, FileThatCannotBeWrittenRaisesTheErrorWithItsPath) {
    form->LoadSettings();
    form->SaveSettings();
    // Held open without sharing, as an editor or a backup tool might: the
    // profile functions cannot open it (a read-only attribute alone does not
    // stop Wine running as root).
    HANDLE held = CreateFileW(Widen(IniPath()).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    form->SizeWidth = 640;
    try {
        form->SaveSettings();
        ADD_FAILURE() << "no error raised";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.Message, IniPath() + " に書き込めません");
    }
    CloseHandle(held);
    EXPECT_EQ(form->SizeWidth, 640);
    EXPECT_EQ(ReadBytes(IniPath()), profile_cases::FirstRunFile());
    form->SaveSettings();
    EXPECT_EQ(RealRead(IniPath(), "PARAM", "WIDTH"), "640");
}

// The real profile functions, but the write of one key fails, as when the
// disk fills or the file is made read-only part way through a save.
class FailingAtOneKey final : public qv::ProfileServices {
public:
    explicit FailingAtOneKey(std::string key) : failingKey(std::move(key)) {}
    qv::DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* fallback, char* buffer,
                                       qv::DWORD size, const char* file) override {
        return qv::DefaultProfile().GetPrivateProfileStringA(section, key, fallback, buffer, size, file);
    }
    qv::BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                        const char* file) override {
        if (key == failingKey) return FALSE;
        return qv::DefaultProfile().WritePrivateProfileStringA(section, key, value, file);
    }
    qv::FileCopy CopyOf(const std::string& file) override { return qv::DefaultProfile().CopyOf(file); }
    bool PutBack(const qv::FileCopy& copy) override { return qv::DefaultProfile().PutBack(copy); }
    std::string failingKey;
};

// A save is whole or not at all: a key that fails after others were written
// puts the file back as it was, byte for byte, and no file stays no file.
TEST_F(RealSettingsFile, ASaveThatFailsPartWayLeavesTheFileAsItWas) {
    const std::optional<std::string> files[] = {std::nullopt, "; mine\r\n[PARAM]\r\nWIDTH=5\r\nKEEP=me\r\n"};
    for (const std::optional<std::string>& file : files) {
        DeleteFileW(Widen(IniPath()).c_str());
        if (file) WriteBytes(IniPath(), *file);
        FailingAtOneKey failing("LEFT");
        qv::SetProfile(&failing);
        form->SizeWidth = 640;
        EXPECT_THROW(form->SaveSettings(), EIniFileException);
        qv::SetProfile(nullptr);
        EXPECT_EQ(ReadBytes(IniPath()), file);
    }
}

class RealSettingsFileBeyondAnsi : public RealSettingsFile {
protected:
    // Japanese, Greek and an emoji: no ANSI code page holds them all.
    RealSettingsFileBeyondAnsi() : RealSettingsFile("ウインドウ整頓 Ωμέγα 😀") {}
};

TEST_F(RealSettingsFileBeyondAnsi, FolderNameOutsideTheAnsiCodePage) {
    form->LoadSettings();
    form->OffsetX = 12;
    form->SaveSettings();
    const std::wstring wide = Widen(IniPath());
    EXPECT_NE(GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES) << "the file lies in that folder";
    std::optional<std::string> text = ReadBytes(IniPath());
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find("OFFSET_X=12\r\n"), std::string::npos);
    auto again = Again();
    again->LoadSettings();
    EXPECT_EQ(again->OffsetX, 12);
}

// --- kernel services ----------------------------------------------------------

TEST(RealKernel, SecondMutexOfTheNameReportsThatItExists) {
    const std::string name = "QuorvelTest-" + std::to_string(GetCurrentProcessId());
    qv::HANDLE first = qv::CreateMutexA(nullptr, FALSE, name.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(qv::GetLastError(), 0u);
    qv::HANDLE second = qv::CreateMutexA(nullptr, FALSE, name.c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(qv::GetLastError(), static_cast<qv::DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(reinterpret_cast<HANDLE>(second));
    CloseHandle(reinterpret_cast<HANDLE>(first));
    // With both handles closed the mutex is gone.
    qv::HANDLE third = qv::CreateMutexA(nullptr, FALSE, name.c_str());
    EXPECT_EQ(qv::GetLastError(), 0u);
    CloseHandle(reinterpret_cast<HANDLE>(third));
}

TEST(RealKernel, ModuleFileNameIsThisExecutable) {
    const std::string path = qv::Kernel().ModuleFileName();
    ASSERT_GE(path.size(), 13u);
    EXPECT_EQ(path.substr(path.size() - 13), "win_tests.exe");
    EXPECT_NE(GetFileAttributesW(Widen(path).c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(SettingsFilePath(path), path.substr(0, path.size() - 13) + "Quorvel.ini");
}

}  // namespace
