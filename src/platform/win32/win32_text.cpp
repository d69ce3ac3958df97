// UTF-8 <-> UTF-16 conversions for the win32 backends.
#include "platform/win32/win32_text.h"

#include <windows.h>

namespace qv::win32 {

std::wstring Widen(const std::string& utf8) {
    // The API treats a zero length as an error, so empty text returns before reaching it.
    if (utf8.empty()) return std::wstring();
    const int size = static_cast<int>(utf8.size());
    // With no buffer this only measures; the explicit size means no terminator is counted, so the
    // three bytes of "あ" give 1.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring out(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), length);
    return out;
}

// Null counts as empty text, since std::string cannot be built from it.
std::wstring Widen(const char* utf8) { return Widen(std::string(utf8 ? utf8 : "")); }

std::string Narrow(const wchar_t* utf16, size_t length) {
    if (length == 0) return std::string();
    const int size = static_cast<int>(length);
    // Counts bytes, not characters: a surrogate pair, length 2, gives 4.
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, utf16, size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16, size, out.data(), bytes, nullptr, nullptr);
    return out;
}

}  // namespace qv::win32
