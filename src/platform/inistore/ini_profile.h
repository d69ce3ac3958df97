// The profile services of every build away from Windows: our own INI reader
// and writer on real files (IniFileProfile), and the settings home that a
// desktop build puts in front of it (SettingsHomeProfile).
#pragma once

#include <string>
#include <vector>

#include "platform/profile.h"

namespace qv {

// Reads and writes exactly the file it is given, with the results of the
// Windows profile functions, but for one thing: the lines a write adds end
// as the file's own lines do (CR LF in a new file). A write replaces the file
// in one rename, so a failed write leaves the old text whole.
class IniFileProfile : public ProfileServices {
public:
    DWORD GetPrivateProfileStringA(const char* lpAppName, const char* lpKeyName, const char* lpDefault,
                                   char* lpReturnedString, DWORD nSize, const char* lpFileName) override;
    BOOL WritePrivateProfileStringA(const char* lpAppName, const char* lpKeyName, const char* lpString,
                                    const char* lpFileName) override;
    FileCopy CopyOf(const std::string& fileName) override;
    bool PutBack(const FileCopy& copy) override;
};

// A program installed where its user cannot write (/usr/bin, /opt/...) still
// keeps its settings: when the folder of the file it names cannot be
// written, or is a system folder (an installed copy, even one run by root,
// who may write there), the file of the same name in the user's
// configuration folder ($XDG_CONFIG_HOME/quorvel, by default
// ~/.config/quorvel) is used instead. Until that copy exists, reads come from
// the named file, so settings placed beside the program serve as its
// defaults. A copy in a folder of the user's keeps its file beside it.
class SettingsHomeProfile : public IniFileProfile {
public:
    DWORD GetPrivateProfileStringA(const char* lpAppName, const char* lpKeyName, const char* lpDefault,
                                   char* lpReturnedString, DWORD nSize, const char* lpFileName) override;
    BOOL WritePrivateProfileStringA(const char* lpAppName, const char* lpKeyName, const char* lpString,
                                    const char* lpFileName) override;
    std::string FileInUse(const std::string& fileName) override;
    FileCopy CopyOf(const std::string& fileName) override;

    // The file used in place of `fileName` when its folder cannot be
    // written; "" when there is no configuration folder to go to (neither
    // XDG_CONFIG_HOME nor HOME is an absolute path).
    static std::string FallbackFor(const std::string& fileName);

    // Whether the folder lies in (or is) one of the system folders, by its
    // name or by the folder it really is.
    static bool InSystemFolder(const std::string& folder, const std::vector<std::string>& systemFolders);
    // The system folders: /usr, /bin, /sbin, /opt, /snap, /app and the
    // folder the build installs its program into.
    static const std::vector<std::string>& SystemFolders();
};

}  // namespace qv
