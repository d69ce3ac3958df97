// INI files and what the profile functions read from them and write into
// them. The same table runs against our own INI reader/writer (unit tests)
// and against the real profile functions under Wine (Windows-side tests).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace profile_cases {

using namespace std::string_literals;

// The section and key pairs a test reads before and after a write: a write
// changes the written key and nothing else.
struct Probe {
    const char* section;
    const char* key;
};
// The pairs cover the sections and keys that the write cases put in their files: W and H belong to
// the UTF-16 rows, A and B to neighbouring lines. "; c" is probed because a comment line can be
// read as a key of its own; without '=' it has no value, so a value there after a write means the
// comment was changed. A write case with a new section or key needs its pair here, or reads
// through this list miss it.
inline const std::vector<Probe>& Probes() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<Probe> probes = {
        {"PARAM", "WIDTH"}, {"PARAM", "HEIGHT"}, {"PARAM", "A"}, {"PARAM", "B"},     {"PARAM", "W"},
        {"PARAM", "H"},     {"PARAM", "; c"},    {"X", "A"},     {"OTHER", "WIDTH"},
    };
    return probes;
}

// The rows fill these fields by position, so a field added or moved here means changing every row
// of ReadCases.
struct ReadCase {
    const char* name;
    // A missing file and an empty one are separate rows, though a read gives the default for both.
    std::optional<std::string> file;  // nullopt: there is no file
    // Names match without regard to case, and only the first section of a name counts: a WIDTH in
    // a second [PARAM] is not found even when the first has none. The name runs to the last ']' of
    // the line, so "[PA]RAM]" is the section "PA]RAM" and not "PA"; blanks inside the brackets and
    // text after them do not matter. A line without ']' starts no section, so the keys below it
    // still belong to the section above.
    const char* section;
    // A comment has no syntax of its own: ";WIDTH=5" is a line whose key is ";WIDTH", which is why
    // looking up WIDTH passes it by. Of duplicate keys the first wins, and keys above the first
    // section line are not found.
    const char* key;
    // An empty string is not the same as nullopt: "WIDTH=" gives "", while "WIDTH" without '='
    // gives the default. The NUL rows fix the order of the steps. Blanks are trimmed first, then
    // the text ends at the NUL, so "5 \0 7" gives "5 " with its blank. Quotes are dropped last, so
    // "\"5\0\"" has lost its closing quote by then and keeps the opening one. Blanks inside a pair
    // of quotes survive because trimming is already over.
    std::optional<std::string> value;  // nullopt: the default comes back
};

// What a read through a buffer of 2048 chars gives.
inline std::vector<ReadCase> ReadCases() {
    // Longer than the 2048-char buffer, which holds 2047 chars and the terminating NUL, so 2047 of
    // the 3000 sevens come back. Used twice in the JUNK line, it makes a foreign line of over 6000
    // chars that must not hide the key after it.
    const std::string longValue(3000, '7');
    // The s suffix matters wherever a file holds NUL bytes: a plain literal would end at the first
    // one when turned into a string. Literals are split as in "\0""5" because "\05" would be read
    // as one octal escape. The little endian file ends in an explicit \0, the high byte of its
    // last line feed; in the big endian one that byte comes first.
    return {
        {"plain", "[PARAM]\r\nWIDTH=500\r\n"s, "PARAM", "WIDTH", "500"s},
        {"no file", std::nullopt, "PARAM", "WIDTH", std::nullopt},
        {"empty file", ""s, "PARAM", "WIDTH", std::nullopt},
        {"no such section", "[OTHER]\r\nWIDTH=5\r\n"s, "PARAM", "WIDTH", std::nullopt},
        {"no such key", "[PARAM]\r\nHEIGHT=5\r\n"s, "PARAM", "WIDTH", std::nullopt},
        {"names in lower case", "[param]\r\nwidth=640\r\n"s, "PARAM", "WIDTH", "640"s},
        {"blanks around key and value", "[PARAM]\r\n  width  =   500  \r\n"s, "PARAM", "WIDTH", "500"s},
        {"tabs around the value", "[PARAM]\r\nWIDTH=\t500\t\r\n"s, "PARAM", "WIDTH", "500"s},
        {"tab before the key", "[PARAM]\r\n\tWIDTH\t=5\r\n"s, "PARAM", "WIDTH", "5"s},
        {"vertical tab and form feed", "[PARAM]\r\nWIDTH=\v5\f\r\n"s, "PARAM", "WIDTH", "5"s},
        {"blank inside the value stays", "[PARAM]\r\nWIDTH=5 00\r\n"s, "PARAM", "WIDTH", "5 00"s},
        {"double quotes dropped", "[PARAM]\r\nWIDTH=\"500\"\r\n"s, "PARAM", "WIDTH", "500"s},
        {"single quotes dropped", "[PARAM]\r\nWIDTH='500'\r\n"s, "PARAM", "WIDTH", "500"s},
        {"quotes keep inner blanks", "[PARAM]\r\nWIDTH=\" 500 \"\r\n"s, "PARAM", "WIDTH", " 500 "s},
        {"unmatched quotes kept", "[PARAM]\r\nWIDTH=\"500'\r\n"s, "PARAM", "WIDTH", "\"500'"s},
        {"a lone quote kept", "[PARAM]\r\nWIDTH=\"\r\n"s, "PARAM", "WIDTH", "\""s},
        {"empty value", "[PARAM]\r\nWIDTH=\r\n"s, "PARAM", "WIDTH", ""s},
        {"key without '='", "[PARAM]\r\nWIDTH\r\n"s, "PARAM", "WIDTH", std::nullopt},
        {"value holding '='", "[PARAM]\r\nWIDTH=a=b\r\n"s, "PARAM", "WIDTH", "a=b"s},
        {"no comments after a value", "[PARAM]\r\nWIDTH=5 ; c\r\n"s, "PARAM", "WIDTH", "5 ; c"s},
        {"duplicate key: first wins", "[PARAM]\r\nWIDTH=1\r\nWIDTH=2\r\n"s, "PARAM", "WIDTH", "1"s},
        {"second section ignored", "[PARAM]\r\nA=1\r\n[PARAM]\r\nWIDTH=2\r\n"s, "PARAM", "WIDTH", std::nullopt},
        {"second section in other case ignored", "[PARAM]\r\nWIDTH=1\r\n[param]\r\nWIDTH=2\r\n"s, "PARAM",
         "WIDTH", "1"s},
        {"keys before any section", "WIDTH=3\r\n[PARAM]\r\n"s, "PARAM", "WIDTH", std::nullopt},
        {"UTF-8 byte order mark", "\xEF\xBB\xBF[PARAM]\r\nWIDTH=5\r\n"s, "PARAM", "WIDTH", "5"s},
        {"two byte order marks", "\xEF\xBB\xBF\xEF\xBB\xBF[PARAM]\r\nWIDTH=5\r\n"s, "PARAM", "WIDTH",
         std::nullopt},
        {"LF line ends, no final line end", "[PARAM]\nWIDTH=5"s, "PARAM", "WIDTH", "5"s},
        {"CR line ends", "[PARAM]\rWIDTH=5\r"s, "PARAM", "WIDTH", "5"s},
        {"blanks inside the brackets", "[ PARAM ]\r\nWIDTH=5\r\n"s, "PARAM", "WIDTH", "5"s},
        {"blanks around the section line", "  [PARAM]  \r\nWIDTH=5\r\n"s, "PARAM", "WIDTH", "5"s},
        {"unclosed bracket is no section", "[PARAM\r\nWIDTH=5\r\n"s, "PARAM", "WIDTH", std::nullopt},
        {"text after the bracket", "[PARAM] ; settings\r\nWIDTH=5\r\n"s, "PARAM", "WIDTH", "5"s},
        {"section name runs to the last bracket", "[PA]RAM]\r\nWIDTH=5\r\n"s, "PA]RAM", "WIDTH", "5"s},
        {"not to the first bracket", "[PA]RAM]\r\nWIDTH=5\r\n"s, "PA", "WIDTH", std::nullopt},
        {"unclosed bracket inside a section", "[PARAM]\r\n[X\r\nWIDTH=5\r\n"s, "PARAM", "WIDTH", "5"s},
        {"comment line is no key", "[PARAM]\r\n;WIDTH=5\r\nWIDTH=6\r\n"s, "PARAM", "WIDTH", "6"s},
        {"comment line read as its own key", "[PARAM]\r\n;WIDTH=5\r\n"s, "PARAM", ";WIDTH", "5"s},
        {"NUL ends the value", "[PARAM]\r\nWIDTH=5\0""7\r\n"s, "PARAM", "WIDTH", "5"s},
        {"NUL after a blank", "[PARAM]\r\nWIDTH=5 \0 7\r\n"s, "PARAM", "WIDTH", "5 "s},
        {"NUL before the closing quote", "[PARAM]\r\nWIDTH=\"5\0\"\r\n"s, "PARAM", "WIDTH", "\"5"s},
        {"NUL in an earlier line", "[PARAM]\r\nX=\0\r\nWIDTH=9\r\n"s, "PARAM", "WIDTH", "9"s},
        {"NUL ends the key", "[PARAM]\r\nWI\0DTH=5\r\n"s, "PARAM", "WI", "5"s},
        {"NUL ends the section name", "[PA\0RAM]\r\nWIDTH=5\r\n"s, "PA", "WIDTH", "5"s},
        {"value cut at 2047 chars", "[PARAM]\r\nWIDTH=" + longValue + "\r\n", "PARAM", "WIDTH",
         longValue.substr(0, 2047)},
        {"very long foreign line", "[PARAM]\r\nJUNK=" + longValue + longValue + "\r\nWIDTH=5\r\n", "PARAM", "WIDTH",
         "5"s},
        {"UTF-16 little endian", "\xFF\xFE[\0P\0A\0R\0A\0M\0]\0\r\0\n\0W\0=\0""5\0\r\0\n\0"s, "PARAM", "W", "5"s},
        {"UTF-16 big endian", "\xFE\xFF\0[\0P\0A\0R\0A\0M\0]\0\r\0\n\0W\0=\0""5\0\r\0\n"s, "PARAM", "W", "5"s},
    };
}

// Filled by position as well. A row that leaves out the last field still compiles and gets false,
// which gives up the byte comparison under Wine for it.
struct WriteCase {
    const char* name;
    // No file, an empty file and a lone byte order mark all end up with a new section and key; the
    // mark stays in front.
    std::optional<std::string> before;  // nullopt: there is no file yet
    const char* section;
    const char* key;
    const char* value;
    // Compared as bytes, so it also pins what reading cannot show, such as line ends, spelling,
    // and duplicates or second sections that a read never reaches. UTF-16 rows need the s suffix
    // here too, and the added text is in the file's own encoding: "7" becomes "7\0" in little
    // endian.
    std::string after;  // the file's bytes afterwards, as Windows leaves them
    // Wine rewrites the whole file from what it parsed (dropping blank lines,
    // blanks around '=', LF line ends), so only the values it reads back can
    // be compared for these; Windows itself edits the file in place.
    bool sameBytesUnderWine;
};

inline std::vector<WriteCase> WriteCases() {
    // Names for the last column, so that a row says what is expected of Wine instead of a bare
    // true or false.
    const bool wineSame = true;
    const bool wineDiffers = false;
    // A replaced value keeps everything up to '=' and the blanks after it, but loses the rest of
    // the line: "  WIDTH = 5  " becomes "  WIDTH = 7", and "WIDTH=5 ; old" becomes "WIDTH=7". A
    // new key goes after the last line of its section that is not blank, comments included, so
    // blank lines before the next section stay below it. Added lines end in CR LF even in a file
    // of LF lines, and a last line without a line end gets one first.
    return {
        {"new file", std::nullopt, "PARAM", "WIDTH", "0", "[PARAM]\r\nWIDTH=0\r\n", wineSame},
        {"empty file", ""s, "PARAM", "WIDTH", "0", "[PARAM]\r\nWIDTH=0\r\n", wineSame},
        {"value replaced", "[PARAM]\r\nWIDTH=5\r\n"s, "PARAM", "WIDTH", "500", "[PARAM]\r\nWIDTH=500\r\n", wineSame},
        {"lower-case key keeps its spelling", "[PARAM]\r\nwidth=640\r\n"s, "PARAM", "WIDTH", "7",
         "[PARAM]\r\nwidth=7\r\n", wineSame},
        {"lower-case section keeps its spelling", "[param]\r\nWIDTH=5\r\n"s, "PARAM", "HEIGHT", "7",
         "[param]\r\nWIDTH=5\r\nHEIGHT=7\r\n", wineSame},
        {"blanks before the value kept", "[PARAM]\r\n  WIDTH = 5  \r\n"s, "PARAM", "WIDTH", "7",
         "[PARAM]\r\n  WIDTH = 7\r\n", wineDiffers},
        {"new key at the end of its section", "[PARAM]\r\nWIDTH=5\r\n"s, "PARAM", "HEIGHT", "7",
         "[PARAM]\r\nWIDTH=5\r\nHEIGHT=7\r\n", wineSame},
        {"new key before the blank line ending its section", "[PARAM]\r\nWIDTH=5\r\n\r\n[X]\r\nA=1\r\n"s, "PARAM",
         "HEIGHT", "7", "[PARAM]\r\nWIDTH=5\r\nHEIGHT=7\r\n\r\n[X]\r\nA=1\r\n", wineDiffers},
        {"new key after a comment ending its section", "[PARAM]\r\nWIDTH=5\r\n; c\r\n[X]\r\nA=1\r\n"s, "PARAM",
         "HEIGHT", "7", "[PARAM]\r\nWIDTH=5\r\n; c\r\nHEIGHT=7\r\n[X]\r\nA=1\r\n", wineSame},
        {"new section at the end", "[X]\r\nA=1\r\n"s, "PARAM", "HEIGHT", "7", "[X]\r\nA=1\r\n[PARAM]\r\nHEIGHT=7\r\n",
         wineSame},
        {"new section after a last line without line end", "[X]\r\nA=1"s, "PARAM", "HEIGHT", "7",
         "[X]\r\nA=1\r\n[PARAM]\r\nHEIGHT=7\r\n", wineSame},
        {"new section after blank lines", "[X]\r\nA=1\r\n\r\n"s, "PARAM", "HEIGHT", "7",
         "[X]\r\nA=1\r\n\r\n[PARAM]\r\nHEIGHT=7\r\n", wineDiffers},
        {"new key in a last section without line end", "[PARAM]\r\nWIDTH=5"s, "PARAM", "HEIGHT", "7",
         "[PARAM]\r\nWIDTH=5\r\nHEIGHT=7\r\n", wineSame},
        {"new key after a bare section line", "[PARAM]"s, "PARAM", "WIDTH", "7", "[PARAM]\r\nWIDTH=7\r\n", wineSame},
        {"new key in an empty last section", "[X]\r\nA=1\r\n[PARAM]\r\n"s, "PARAM", "WIDTH", "7",
         "[X]\r\nA=1\r\n[PARAM]\r\nWIDTH=7\r\n", wineSame},
        {"new key before trailing blank lines", "[PARAM]\r\n\r\n\r\n"s, "PARAM", "WIDTH", "7",
         "[PARAM]\r\nWIDTH=7\r\n\r\n\r\n", wineDiffers},
        {"LF line ends kept", "[PARAM]\nWIDTH=5\nB=1\n"s, "PARAM", "WIDTH", "7", "[PARAM]\nWIDTH=7\nB=1\n",
         wineDiffers},
        {"added line ends in CR LF", "[PARAM]\nWIDTH=5\nB=1\n"s, "PARAM", "HEIGHT", "7",
         "[PARAM]\nWIDTH=5\nB=1\nHEIGHT=7\r\n", wineDiffers},
        {"comments and foreign lines kept", "; top\r\njunk\r\n[PARAM]\r\n; c\r\nWIDTH=5 ; old\r\nB=1\r\n"s, "PARAM",
         "WIDTH", "7", "; top\r\njunk\r\n[PARAM]\r\n; c\r\nWIDTH=7\r\nB=1\r\n", wineSame},
        {"second section left alone", "[PARAM]\r\nWIDTH=1\r\n[PARAM]\r\nHEIGHT=2\r\n"s, "PARAM", "HEIGHT", "7",
         "[PARAM]\r\nWIDTH=1\r\nHEIGHT=7\r\n[PARAM]\r\nHEIGHT=2\r\n", wineSame},
        {"key of the second section goes to the first", "[PARAM]\r\nA=1\r\n[PARAM]\r\nWIDTH=2\r\n"s, "PARAM",
         "WIDTH", "7", "[PARAM]\r\nA=1\r\nWIDTH=7\r\n[PARAM]\r\nWIDTH=2\r\n", wineSame},
        {"duplicate key: first replaced", "[PARAM]\r\nWIDTH=1\r\nWIDTH=2\r\n"s, "PARAM", "WIDTH", "7",
         "[PARAM]\r\nWIDTH=7\r\nWIDTH=2\r\n", wineSame},
        {"key without '=' gets its value", "[PARAM]\r\nWIDTH\r\n"s, "PARAM", "WIDTH", "7", "[PARAM]\r\nWIDTH=7\r\n",
         wineSame},
        {"quoted value replaced", "[PARAM]\r\nWIDTH=\"5\"\r\n"s, "PARAM", "WIDTH", "7", "[PARAM]\r\nWIDTH=7\r\n",
         wineSame},
        {"byte order mark kept", "\xEF\xBB\xBF[PARAM]\r\nWIDTH=5\r\n"s, "PARAM", "WIDTH", "7",
         "\xEF\xBB\xBF[PARAM]\r\nWIDTH=7\r\n", wineSame},
        {"file of a byte order mark only", "\xEF\xBB\xBF"s, "PARAM", "WIDTH", "7", "\xEF\xBB\xBF[PARAM]\r\nWIDTH=7\r\n",
         wineSame},
        {"UTF-16 value replaced", "\xFF\xFE[\0P\0A\0R\0A\0M\0]\0\r\0\n\0W\0=\0""5\0\r\0\n\0"s, "PARAM", "W", "7",
         "\xFF\xFE[\0P\0A\0R\0A\0M\0]\0\r\0\n\0W\0=\0""7\0\r\0\n\0"s, wineSame},
        {"UTF-16 key added", "\xFF\xFE[\0P\0A\0R\0A\0M\0]\0\r\0\n\0W\0=\0""5\0\r\0\n\0"s, "PARAM", "H", "7",
         "\xFF\xFE[\0P\0A\0R\0A\0M\0]\0\r\0\n\0W\0=\0""5\0\r\0\n\0H\0=\0""7\0\r\0\n\0"s, wineSame},
        {"UTF-16 big endian value replaced", "\xFE\xFF\0[\0P\0A\0R\0A\0M\0]\0\r\0\n\0W\0=\0""5\0\r\0\n"s, "PARAM", "W",
         "7", "\xFE\xFF\0[\0P\0A\0R\0A\0M\0]\0\r\0\n\0W\0=\0""7\0\r\0\n"s, wineSame},
    };
}

// The file a first run leaves behind: every key with its default, in order.
inline const std::string& FirstRunFile() {
    // By the write rules above, keys written one by one into a missing file stand in the order of
    // the writes, so this text pins that order as well as the defaults.
    static const std::string text =
        "[PARAM]\r\n"
        "WIDTH=0\r\n"
        "HEIGHT=0\r\n"
        "PARAM1=0\r\n"
        "PARAM2=0\r\n"
        "PARAM3=0\r\n"
        "PARAMC=0\r\n"
        "LEFT=1\r\n"
        "TOP=0\r\n"
        "FLAG0=1\r\n"
        "FLAG1=0\r\n"
        "FLAG2=0\r\n"
        "FLAG3=0\r\n"
        "OFFSET_X=70\r\n"
        "OFFSET_Y=50\r\n";
    return text;
}

}  // namespace profile_cases
