// UTF-8 <-> UTF-16 at the boundary to the wide Win32 calls: the program's
// texts and paths are UTF-8, so a path with characters outside the ANSI code
// page still reaches the file.
#pragma once

#include <string>

namespace qv::win32 {

// Invalid UTF-8 becomes U+FFFD.
std::wstring Widen(const char* utf8);
std::wstring Widen(const std::string& utf8);
std::string Narrow(const wchar_t* utf16, size_t length);

}  // namespace qv::win32
