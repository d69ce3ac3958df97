// TIniFile over the profile services.
#include "vcl/IniFiles.h"

#include <utility>

#include "platform/profile.h"
#include "vcl/SysUtils.h"

// Reads and writes settings by section and key, with integers and booleans carried as text through
// ReadString and WriteString. Nothing is cached here: each call goes to the profile functions with
// FileName.
TIniFile::TIniFile(std::string fileName) : FileName(std::move(fileName)) {}

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) {
    char buffer[qv::kProfileBufferSize];
    const qv::DWORD length = qv::GetPrivateProfileStringA(Section.c_str(), Ident.c_str(), Default.c_str(), buffer,
                                                          sizeof buffer, FileName.c_str());
    // The length leaves out the terminating null, so it is the exact text size.
    return std::string(buffer, length);
}

int TIniFile::ReadInteger(const std::string& Section, const std::string& Ident, int Default) {
    std::string text = ReadString(Section, Ident, "");
    // StrToIntDef takes the Pascal hex prefix, so 0x1F becomes $1F; a bare 0x stays as it is.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.replace(0, 2, "$");
    return StrToIntDef(text, Default);
}

bool TIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) {
    // A nonzero number such as 2 counts as true; text that is no number gives Default.
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) {
    // Failed integer and boolean writes raise here too.
    if (!qv::WritePrivateProfileStringA(Section.c_str(), Ident.c_str(), Value.c_str(), FileName.c_str()))
        throw EIniFileException(Format("%s に書き込めません", qv::Profile().FileInUse(FileName).c_str()));
}

void TIniFile::WriteInteger(const std::string& Section, const std::string& Ident, int Value) {
    WriteString(Section, Ident, IntToStr(Value));
}

void TIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
    WriteString(Section, Ident, Value ? "1" : "0");
}
