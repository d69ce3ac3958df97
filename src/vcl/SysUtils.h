// The form framework's error classes and the number conversions the program
// relies on: StrToInt with its exact text rule, and IntToStr.
#pragma once

#include <exception>
#include <string>
#include <utility>

// The framework's error class. Every error the framework or the program
// raises derives from it, and the standard error display shows its Message
// (UTF-8). Unlike the rest of the framework it is a value type, not a
// TObject: C++ copies exceptions while it throws them.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    const char* what() const noexcept override { return Message.c_str(); }

    std::string Message;
};

// A text that is not a number (StrToInt and friends).
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A failed write to an INI file (TIniFile).
class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

// The integer text rule, used for the settings file and for numbers typed
// into the dialogs:
//   - leading blanks are skipped; a blank is the space character only (a tab
//     is not skipped and so makes the text invalid);
//   - then either an optional '+' or '-' and one or more decimal digits with
//     a value in -2147483648..2147483647,
//   - or a hexadecimal prefix "$", "x", "X", "0x" or "0X" (no sign) and one or
//     more hex digits whose value fits in 32 bits; the top bit set gives the
//     negative number of the same bit pattern ($FFFFFFFF is -1);
//   - nothing may follow the digits, not even a blank.
// Leading zeros are allowed in both forms.
// Returns false, leaving `value` alone, for any text the rule rejects.
bool TryStrToInt(const std::string& text, int& value);

// As TryStrToInt, raising EConvertError for a rejected text.
int StrToInt(const std::string& text);

// As TryStrToInt, giving `fallback` for a rejected text.
int StrToIntDef(const std::string& text, int fallback);

// The text with the full-width forms of ASCII characters (U+FF01..U+FF5E,
// what a Japanese input method types in its full-width mode: "１２０",
// "－５", "＄１Ｆ"), the ideographic space and the minus sign U+2212 as their
// ASCII forms; everything else as it is. For numbers typed by a user before
// the integer rule reads them.
std::string ToHalfWidth(const std::string& text);

// Plain signed decimal: "-" before a negative value, no "+", no leading zeros,
// no blanks (what "%d" gives).
std::string IntToStr(int value);

// printf-style formatting into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
