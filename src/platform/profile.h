// The profile (INI file) services: reading and writing one value of a
// section, in the shape of the Win32 calls GetPrivateProfileStringA and
// WritePrivateProfileStringA. Backends: win32 (the real profile functions,
// called in their wide forms) and our own INI reader/writer on real files
// (inistore/ini_profile.*) with the same results.
//
// Strings are narrow: the file name is UTF-8 so that any path works; section,
// key and value are the program's own ASCII texts.
#pragma once

#include <string>

#include "platform/wintypes.h"

namespace qv {

// A file's bytes as they were, for a series of writes that must be whole or
// not at all: taken before the first write, put back when a later one fails.
struct FileCopy {
    bool taken = false;    // false: nothing to put back (the file could not be read)
    bool existed = false;  // false: there was no file; putting back removes it
    std::string bytes;
    std::string file;      // the file the writes really reach
};

class ProfileServices {
public:
    virtual ~ProfileServices() = default;

    // Copies the value of `lpKeyName` in section `lpAppName` of the file, or
    // `lpDefault` when the file, section or key is missing, into the buffer of
    // `nSize` chars: at most nSize - 1 chars and a terminating NUL. Returns the
    // number of chars copied, NUL not counted. Never fails.
    virtual DWORD GetPrivateProfileStringA(const char* lpAppName, const char* lpKeyName, const char* lpDefault,
                                           char* lpReturnedString, DWORD nSize, const char* lpFileName) = 0;

    // Sets the key's value: an existing line of the key is replaced in place,
    // a new key goes to the end of its section, a missing section to the end
    // of the file, a missing file is created; every other line stays as it
    // was. Returns FALSE (0) when the file cannot be written.
    virtual BOOL WritePrivateProfileStringA(const char* lpAppName, const char* lpKeyName, const char* lpString,
                                            const char* lpFileName) = 0;

    // The file that reads and writes of `fileName` really reach, for messages
    // about it: the name itself unless the services keep the file elsewhere.
    virtual std::string FileInUse(const std::string& fileName) { return fileName; }

    // The file's bytes now (FileCopy), and the file made as they were again;
    // PutBack returns false when it cannot. Services that keep no files take
    // no copy.
    virtual FileCopy CopyOf(const std::string& fileName) {
        (void)fileName;
        return {};
    }
    virtual bool PutBack(const FileCopy& copy) {
        (void)copy;
        return false;
    }
};

// The services the program uses: the real profile functions on Windows,
// our own INI reader/writer elsewhere, unless a test installs others.
ProfileServices& Profile();
// Installs the services used from now on; nullptr goes back to the default.
// Returns the previously installed services.
ProfileServices* SetProfile(ProfileServices* services);
// The backend's default services (defined by the backend linked in).
ProfileServices& DefaultProfile();

// The size of the buffer the settings are read through: a value is read back
// at most 2047 chars long.
constexpr DWORD kProfileBufferSize = 2048;

// The program's calls, under their Win32 names.
inline DWORD GetPrivateProfileStringA(const char* lpAppName, const char* lpKeyName, const char* lpDefault,
                                      char* lpReturnedString, DWORD nSize, const char* lpFileName) {
    return Profile().GetPrivateProfileStringA(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize,
                                              lpFileName);
}
inline BOOL WritePrivateProfileStringA(const char* lpAppName, const char* lpKeyName, const char* lpString,
                                       const char* lpFileName) {
    return Profile().WritePrivateProfileStringA(lpAppName, lpKeyName, lpString, lpFileName);
}

}  // namespace qv
