// The profile services on Windows: the real profile functions in their wide
// forms, so that the UTF-8 path of the settings file reaches the file even
// when it holds characters outside the ANSI code page.
#include "platform/profile.h"
#include "platform/win32/win32_text.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace qv {

namespace {

// Null stays null: it has a meaning of its own to the profile functions.
struct WideArg {
    explicit WideArg(const char* utf8) : isNull(utf8 == nullptr), text(win32::Widen(utf8)) {}
    const wchar_t* get() const { return isNull ? nullptr : text.c_str(); }
    bool isNull;
    std::wstring text;
};

bool HasLineBreak(const char* s) { return s && std::strpbrk(s, "\r\n") != nullptr; }

// The end of the longest prefix of `s` that fits `room` bytes without cutting
// a UTF-8 sequence in two.
size_t FittingLength(const std::string& s, size_t room) {
    if (s.size() <= room) return s.size();
    size_t n = room;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) n--;
    return n;
}

class Win32Profile final : public ProfileServices {
public:
    DWORD GetPrivateProfileStringA(const char* lpAppName, const char* lpKeyName, const char* lpDefault,
                                   char* lpReturnedString, DWORD nSize, const char* lpFileName) override {
        if (!lpReturnedString || nSize == 0) return 0;
        std::vector<wchar_t> wide(nSize);
        const DWORD length =
            ::GetPrivateProfileStringW(WideArg(lpAppName).get(), WideArg(lpKeyName).get(),
                                       WideArg(lpDefault).get(), wide.data(), nSize, WideArg(lpFileName).get());
        const std::string value = win32::Narrow(wide.data(), length);
        const size_t copied = FittingLength(value, nSize - 1);
        std::memcpy(lpReturnedString, value.data(), copied);
        lpReturnedString[copied] = '\0';
        return static_cast<DWORD>(copied);
    }

    BOOL WritePrivateProfileStringA(const char* lpAppName, const char* lpKeyName, const char* lpString,
                                    const char* lpFileName) override {
        // Windows would write a line break into the file as it is, and the
        // text after it would turn into lines (keys, sections) of their own.
        if (HasLineBreak(lpAppName) || HasLineBreak(lpKeyName) || HasLineBreak(lpString)) {
            ::SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        return ::WritePrivateProfileStringW(WideArg(lpAppName).get(), WideArg(lpKeyName).get(),
                                            WideArg(lpString).get(), WideArg(lpFileName).get());
    }

    FileCopy CopyOf(const std::string& fileName) override {
        FileCopy copy;
        copy.file = fileName;
        ::HANDLE h = ::CreateFileW(win32::Widen(fileName).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const ::DWORD error = ::GetLastError();
            copy.taken = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
            return copy;
        }
        char buffer[65536];
        ::DWORD n = 0;
        bool ok = true;
        while ((ok = ::ReadFile(h, buffer, sizeof buffer, &n, nullptr) != FALSE) && n > 0) copy.bytes.append(buffer, n);
        ::CloseHandle(h);
        copy.taken = ok;
        copy.existed = ok;
        return copy;
    }

    bool PutBack(const FileCopy& copy) override {
        if (!copy.taken) return false;
        const std::wstring file = win32::Widen(copy.file);
        if (!copy.existed) return ::DeleteFileW(file.c_str()) != FALSE || ::GetLastError() == ERROR_FILE_NOT_FOUND;
        ::HANDLE h = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                 nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        size_t done = 0;
        ::DWORD n = 0;
        while (done < copy.bytes.size() &&
               ::WriteFile(h, copy.bytes.data() + done, static_cast<DWORD>(copy.bytes.size() - done), &n, nullptr) &&
               n > 0)
            done += n;
        return ::CloseHandle(h) != FALSE && done == copy.bytes.size();
    }
};

}  // namespace

ProfileServices& DefaultProfile() {
    static Win32Profile profile;
    return profile;
}

}  // namespace qv
