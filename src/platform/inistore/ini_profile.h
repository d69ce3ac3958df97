// The profile services of every build away from Windows: our own INI reader
// and writer on real files (IniFileProfile), and the settings home that a
// desktop build puts in front of it (SettingsHomeProfile).
#pragma once

#include <string>

#include "platform/profile.h"

namespace qv {

// Reads and writes exactly the file it is given, with the results of the
// Windows profile functions. A write replaces the file in one rename, so a
// failed write leaves the old text whole.
class IniFileProfile : public ProfileServices {
public:
    DWORD GetPrivateProfileStringA(const char* lpAppName, const char* lpKeyName, const char* lpDefault,
                                   char* lpReturnedString, DWORD nSize, const char* lpFileName) override;
    BOOL WritePrivateProfileStringA(const char* lpAppName, const char* lpKeyName, const char* lpString,
                                    const char* lpFileName) override;
};

// A program installed where its user cannot write (/usr/bin, /opt/...) still
// keeps its settings: when the folder of the file it names cannot be
// written, the file of the same name in the user's configuration folder
// ($XDG_CONFIG_HOME/quorvel, by default ~/.config/quorvel) is used instead.
// Until that copy exists, reads come from the named file, so settings placed
// beside the program serve as its defaults.
class SettingsHomeProfile : public IniFileProfile {
public:
    DWORD GetPrivateProfileStringA(const char* lpAppName, const char* lpKeyName, const char* lpDefault,
                                   char* lpReturnedString, DWORD nSize, const char* lpFileName) override;
    BOOL WritePrivateProfileStringA(const char* lpAppName, const char* lpKeyName, const char* lpString,
                                    const char* lpFileName) override;
    std::string FileInUse(const std::string& fileName) override;

    // The file used in place of `fileName` when its folder cannot be
    // written; "" when there is no configuration folder to go to (neither
    // XDG_CONFIG_HOME nor HOME is an absolute path).
    static std::string FallbackFor(const std::string& fileName);
};

}  // namespace qv
