// TIniFile: one INI file reached through the profile services, with the text
// rules for integers and booleans that define the settings file's format.
// Creating it does not touch the file; every read and write is one profile
// call on the file.
#pragma once

#include <string>

#include "vcl/System.h"

class TIniFile : public TObject {
public:
    // `fileName` is the full path, UTF-8.
    explicit TIniFile(std::string fileName);

    const std::string FileName;

    // The key's value text, at most 2047 chars; `Default` when the file,
    // section or key is missing.
    std::string ReadString(const std::string& Section, const std::string& Ident, const std::string& Default);
    // The value text by the integer text rule (StrToInt), after a leading
    // "0x" or "0X" of a text longer than two chars has become "$";
    // `Default` for a missing key or a text the rule rejects.
    int ReadInteger(const std::string& Section, const std::string& Ident, int Default);
    // ReadInteger with the default 1 or 0; true when the number is not 0.
    bool ReadBool(const std::string& Section, const std::string& Ident, bool Default);

    // Each write raises EIniFileException ("<path> に書き込めません") when the
    // file cannot be written; <path> is the file the profile services really
    // tried (Profile().FileInUse).
    void WriteString(const std::string& Section, const std::string& Ident, const std::string& Value);
    // Plain decimal ("%d").
    void WriteInteger(const std::string& Section, const std::string& Ident, int Value);
    // "1" or "0".
    void WriteBool(const std::string& Section, const std::string& Ident, bool Value);
};
