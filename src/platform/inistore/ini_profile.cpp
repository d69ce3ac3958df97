// Our own INI reader and writer on real files, with the results of the
// Windows profile functions (the text rules are in ini_text.h): the profile
// services of every build away from Windows.
//
// A write never leaves a truncated or half-written file behind: the new text
// goes to a temporary file beside the old one, is flushed to disk, and then
// replaces the old file in one rename. A file or folder without any write
// permission bit counts as read-only even for root, as Windows' read-only
// attribute binds administrators too; without that, tests run as root could
// never see a write fail.
#include "platform/inistore/ini_profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/ini_text.h"

namespace qv {

namespace {

namespace fs = std::filesystem;

enum class ReadResult { Ok, Missing, Failed };

ReadResult ReadWholeFile(const std::string& path, std::string& text) {
    text.clear();
    // O_NONBLOCK: a pipe or device in the file's place must not hang the
    // program; only a regular file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadResult::Failed;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return ReadResult::Failed;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return ReadResult::Ok;
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool HasWriteBit(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0; }

fs::path FolderOf(const std::string& path) {
    const fs::path target(path);
    return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

// Whether a new file could be made in the folder (the same test the write
// itself applies, so the choice of file and the write agree).
bool FolderWritable(const fs::path& folder) {
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && HasWriteBit(st) &&
           ::access(folder.c_str(), W_OK) == 0;
}

// Where the file's bytes really live: a symbolic link is followed, so that
// the rename replaces its target and not the link. Followed link by link,
// not resolved as a whole: a link whose target does not exist yet (a file
// kept with the user's other settings, not written so far) still names
// that target, and the link stays. A loop of links is left as it is; the
// write then fails on it instead of replacing a link.
std::string RealTarget(const std::string& path) {
    // The kernel's own bound on links followed in one lookup.
    constexpr int kMaxLinks = 40;
    fs::path current(path);
    for (int i = 0; i < kMaxLinks; i++) {
        std::error_code ec;
        if (!fs::is_symlink(current, ec)) return current.string();
        const fs::path target = fs::read_symlink(current, ec);
        if (ec) return path;
        // A relative target is relative to the link's own folder.
        current = target.is_absolute() ? target : FolderOf(current.string()) / target;
    }
    return path;
}

// Replaces the file at `path` with `text` in one rename.
bool ReplaceFile(const std::string& path, const std::string& text, const struct stat* old) {
    const fs::path target(path);
    const fs::path folder = FolderOf(path);
    if (!FolderWritable(folder)) return false;

    // Appended rather than `"." + ...`: GCC 12 warns falsely (-Wrestrict) on
    // that form in optimized builds.
    std::string tempName = ".";
    tempName.append(target.filename().string()).append(".XXXXXX");
    std::string temp = (folder / tempName).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = WriteAll(fd, text);
    if (ok && old) {
        // The new file takes the old one's permissions (and owner, where we may).
        ok = ::fchmod(fd, old->st_mode & 07777) == 0;
        if (ok && (old->st_uid != ::geteuid() || old->st_gid != ::getegid())) {
            [[maybe_unused]] int ignored = ::fchown(fd, old->st_uid, old->st_gid);
        }
    } else if (ok) {
        // A new file gets the usual permissions, not mkstemp's private ones.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ok = ::fchmod(fd, 0666 & ~mask) == 0;
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Makes the rename itself durable; the new text is in place either way.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

}  // namespace

DWORD IniFileProfile::GetPrivateProfileStringA(const char* lpAppName, const char* lpKeyName, const char* lpDefault,
                               char* lpReturnedString, DWORD nSize, const char* lpFileName) {
    if (!lpReturnedString || nSize == 0) return 0;
    std::optional<std::string> value;
    std::string text;
    if (lpAppName && lpKeyName && lpFileName && ReadWholeFile(lpFileName, text) == ReadResult::Ok)
        value = ini::ReadValue(text, lpAppName, lpKeyName);
    if (!value) value = lpDefault ? lpDefault : "";
    const size_t copied = std::min<size_t>(value->size(), nSize - 1);
    std::memcpy(lpReturnedString, value->data(), copied);
    lpReturnedString[copied] = '\0';
    return static_cast<DWORD>(copied);
}

BOOL IniFileProfile::WritePrivateProfileStringA(const char* lpAppName, const char* lpKeyName, const char* lpString,
                                const char* lpFileName) {
    // Deleting keys and sections (null key or value) is not needed by the program.
    if (!lpAppName || !lpKeyName || !lpString || !lpFileName || !*lpFileName) return FALSE;
    const std::string path = RealTarget(lpFileName);
    std::string text;
    struct stat old {};
    const ReadResult read = ReadWholeFile(path, text);
    // A file we cannot read is not overwritten: its other lines would be lost.
    if (read == ReadResult::Failed) return FALSE;
    const bool exists = read == ReadResult::Ok;
    if (exists && (::stat(path.c_str(), &old) != 0 || !HasWriteBit(old))) return FALSE;
    // A file kept with LF line ends (as files on Linux are) stays so: the
    // lines added end as the file's own.
    const std::optional<std::string> written =
        ini::WriteValue(text, lpAppName, lpKeyName, lpString, ini::LineEnds::AsTheFile);
    if (!written) return FALSE;
    return ReplaceFile(path, *written, exists ? &old : nullptr) ? TRUE : FALSE;
}

FileCopy IniFileProfile::CopyOf(const std::string& fileName) {
    FileCopy copy;
    if (fileName.empty()) return copy;
    copy.file = RealTarget(fileName);
    const ReadResult read = ReadWholeFile(copy.file, copy.bytes);
    copy.taken = read != ReadResult::Failed;
    copy.existed = read == ReadResult::Ok;
    return copy;
}

bool IniFileProfile::PutBack(const FileCopy& copy) {
    if (!copy.taken) return false;
    if (!copy.existed) return ::unlink(copy.file.c_str()) == 0 || errno == ENOENT;
    struct stat now {};
    const bool exists = ::stat(copy.file.c_str(), &now) == 0;
    return ReplaceFile(copy.file, copy.bytes, exists ? &now : nullptr);
}

// --- the settings home -------------------------------------------------------

std::string SettingsHomeProfile::FallbackFor(const std::string& fileName) {
    fs::path config;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // XDG base directory rules: a relative XDG_CONFIG_HOME is invalid and ignored.
    if (xdg && fs::path(xdg).is_absolute())
        config = xdg;
    else if (home && fs::path(home).is_absolute())
        config = fs::path(home) / ".config";
    else
        return "";
    return (config / "quorvel" / fs::path(fileName).filename()).string();
}

bool SettingsHomeProfile::InSystemFolder(const std::string& folder, const std::vector<std::string>& systemFolders) {
    std::error_code ec;
    // Both the folder as named and the folder it really is: /bin may be a
    // link to /usr/bin, and a link elsewhere may lead into /usr.
    std::vector<fs::path> names = {fs::path(folder).lexically_normal()};
    const fs::path real = fs::weakly_canonical(folder, ec);
    if (!ec) names.push_back(real);
    for (const fs::path& name : names) {
        for (const std::string& system : systemFolders) {
            const fs::path top = fs::path(system).lexically_normal();
            auto it = name.begin();
            bool inside = true;
            for (auto part = top.begin(); part != top.end() && inside; ++part, ++it)
                inside = it != name.end() && (*part == *it || part->empty());
            if (inside) return true;
        }
    }
    return false;
}

const std::vector<std::string>& SettingsHomeProfile::SystemFolders() {
    // Where packages, `make install` and the system's own programs go; a
    // copy there is an installed one. The folder this build installs its
    // program into counts too (~/.local/bin for an install of the user's).
    // Never destroyed: the settings are saved from an exit handler too (the
    // display lost), which may run after the statics made later are gone.
    static const auto* folders = [] {
        auto* list = new std::vector<std::string>{"/usr", "/bin", "/sbin", "/opt", "/snap", "/app"};
#ifdef QUORVEL_INSTALL_BINDIR
        list->push_back(QUORVEL_INSTALL_BINDIR);
#endif
        return list;
    }();
    return *folders;
}

std::string SettingsHomeProfile::FileInUse(const std::string& fileName) {
    if (fileName.empty()) return fileName;
    const fs::path folder = FolderOf(RealTarget(fileName));
    if (FolderWritable(folder) && !InSystemFolder(folder.string(), SystemFolders())) return fileName;
    const std::string fallback = FallbackFor(fileName);
    return fallback.empty() ? fileName : fallback;
}

FileCopy SettingsHomeProfile::CopyOf(const std::string& fileName) {
    return IniFileProfile::CopyOf(FileInUse(fileName));
}

DWORD SettingsHomeProfile::GetPrivateProfileStringA(const char* lpAppName, const char* lpKeyName,
                                                    const char* lpDefault, char* lpReturnedString, DWORD nSize,
                                                    const char* lpFileName) {
    std::string file = lpFileName ? lpFileName : "";
    if (!file.empty()) {
        const std::string inUse = FileInUse(file);
        std::error_code ec;
        if (inUse != file && fs::exists(inUse, ec)) file = inUse;
    }
    return IniFileProfile::GetPrivateProfileStringA(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize,
                                                    lpFileName ? file.c_str() : nullptr);
}

BOOL SettingsHomeProfile::WritePrivateProfileStringA(const char* lpAppName, const char* lpKeyName,
                                                     const char* lpString, const char* lpFileName) {
    if (!lpFileName || !*lpFileName) return FALSE;
    const std::string inUse = FileInUse(lpFileName);
    if (inUse != lpFileName) {
        // The configuration folder is private to its user (mode 0700), as the
        // XDG base directory rules ask.
        std::error_code ec;
        const fs::path folder = FolderOf(inUse);
        if (!fs::is_directory(folder, ec)) {
            fs::create_directories(folder, ec);
            if (ec) return FALSE;
            fs::permissions(folder, fs::perms::owner_all, ec);
        }
    }
    return IniFileProfile::WritePrivateProfileStringA(lpAppName, lpKeyName, lpString, inUse.c_str());
}

}  // namespace qv
