// INI text: reading a value and writing one, on the file's bytes. The line
// model is written once over a code unit type, so UTF-16 files are handled in
// their own units and every line we do not touch keeps its bytes.
#include "platform/ini_text.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv::ini {

namespace {

constexpr size_t npos = std::string_view::npos;

template <class Ch>
using Text = std::basic_string<Ch>;
template <class Ch>
using View = std::basic_string_view<Ch>;

// CR and LF are left out, so trimming blanks cannot run across a line end.
template <class Ch>
bool IsBlank(Ch c) {
    return c == Ch(' ') || c == Ch('\t') || c == Ch('\v') || c == Ch('\f');
}

template <class Ch>
bool IsLineEnd(Ch c) {
    return c == Ch('\r') || c == Ch('\n');
}

// Units outside a-z pass unchanged, so accented letters in a name must match exactly, case
// included.
template <class Ch>
Ch FoldAscii(Ch c) {
    return (c >= Ch('a') && c <= Ch('z')) ? Ch(c - Ch('a') + Ch('A')) : c;
}

// The sizes are compared first because the loop indexes b by a's length.
template <class Ch>
bool SameName(View<Ch> a, View<Ch> b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

template <class Ch>
View<Ch> CutAtNul(View<Ch> s) {
    const size_t nul = s.find(Ch(0));
    return nul == npos ? s : s.substr(0, nul);
}

template <class Ch>
View<Ch> TrimBlanks(View<Ch> s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// One line of the file, as offsets into the text.
struct Line {
    enum Kind { Blank, Section, Key };
    Kind kind = Blank;
    size_t start = 0;       // first unit
    size_t trimmedEnd = 0;  // end of the line without blanks at its end
    size_t contentEnd = 0;  // where the line end starts
    size_t next = 0;        // start of the next line
    // While this is npos the line is a key without a value, and valueStart keeps its 0 and means
    // nothing.
    size_t equals = npos;   // the first '=' of a key line
    size_t valueStart = 0;  // after the '=' and the blanks that follow it
};

// Splits the text into lines held as offsets, so the same records serve reading and editing. An
// empty text gives no lines, and a line end at the very end of the text adds no empty line after
// it.
template <class Ch>
std::vector<Line> SplitLines(View<Ch> text) {
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        Line line;
        line.start = pos;
        size_t end = pos;
        while (end < text.size() && !IsLineEnd(text[end])) end++;
        line.contentEnd = end;
        if (end < text.size()) {
            // CR LF counts as one line end of two units. In "a\r\nb" the first line has contentEnd
            // 1 and next 3.
            end += (text[end] == Ch('\r') && end + 1 < text.size() && text[end + 1] == Ch('\n')) ? 2 : 1;
        }
        line.next = end;

        size_t first = line.start;
        while (first < line.contentEnd && IsBlank(text[first])) first++;
        // Stopping at first keeps a line of nothing but blanks from running backwards; first and
        // last then meet, which marks it Blank.
        size_t last = line.contentEnd;
        while (last > first && IsBlank(text[last - 1])) last--;
        line.trimmedEnd = last;
        if (first == last) {
            line.kind = Line::Blank;
        } else if (text[first] == Ch('[') && text.substr(first + 1, last - first - 1).find(Ch(']')) != npos) {
            line.kind = Line::Section;
        } else {
            // A line such as "[abc" with no ']' also comes here and is treated as a key line.
            line.kind = Line::Key;
            const size_t eq = text.substr(first, last - first).find(Ch('='));
            if (eq != npos) {
                line.equals = first + eq;
                size_t v = line.equals + 1;
                while (v < last && IsBlank(text[v])) v++;
                // For "KEY = 5" equals is 4 and valueStart is 6. With nothing but blanks after the
                // '=', valueStart stops at trimmedEnd and the value is empty.
                line.valueStart = v;
            }
        }
        lines.push_back(line);
        // At least one unit, content or line end, was consumed, so the loop moves forward each
        // time.
        pos = line.next;
    }
    return lines;
}

// The name of a section line: between '[' and the line's last ']'.
template <class Ch>
View<Ch> SectionName(View<Ch> text, const Line& line) {
    // Needs a line of kind Section: the '[' and ']' are then known to be there and close is at
    // least 1. "[a]b]" names the section "a]b", and "[]" gives an empty name.
    View<Ch> content = TrimBlanks(text.substr(line.start, line.trimmedEnd - line.start));
    const size_t close = content.rfind(Ch(']'));
    return CutAtNul(TrimBlanks(content.substr(1, close - 1)));
}

template <class Ch>
View<Ch> KeyName(View<Ch> text, const Line& line) {
    // Without an '=' the whole trimmed line is the key; a line "=5" has an empty key.
    const size_t end = line.equals == npos ? line.trimmedEnd : line.equals;
    return CutAtNul(TrimBlanks(text.substr(line.start, end - line.start)));
}

template <class Ch>
View<Ch> ValueText(View<Ch> text, const Line& line) {
    // Call this for lines that have an '='. The cut at a NUL comes before the quote test, so the
    // quotes must enclose what is left after it. One pair is removed at most, and blanks inside
    // the quotes survive.
    View<Ch> value = CutAtNul(text.substr(line.valueStart, line.trimmedEnd - line.valueStart));
    if (value.size() >= 2 && (value.front() == Ch('"') || value.front() == Ch('\'')) && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

// Where a key lives: the first section of the name, and in it the first line
// of the key. `sectionLine` is npos when there is no such section; `keyLine`
// is npos when the section has no such key, and `lastLine` is then the last
// non-blank line of the section (the section line itself at least).
struct Place {
    size_t sectionLine = npos;
    size_t keyLine = npos;
    size_t lastLine = npos;
};

template <class Ch>
Place Find(View<Ch> text, const std::vector<Line>& lines, View<Ch> section, View<Ch> key) {
    Place place;
    size_t i = 0;
    for (; i < lines.size(); i++) {
        if (lines[i].kind == Line::Section && SameName(SectionName(text, lines[i]), section)) break;
    }
    if (i == lines.size()) return place;
    place.sectionLine = i;
    place.lastLine = i;
    // Stops at the next section line of whatever name, so a later section of the same name is not
    // searched.
    for (i++; i < lines.size() && lines[i].kind != Line::Section; i++) {
        // Blank lines do not move lastLine, so a new key lands above the gap before the next
        // section. For "[A]", "x=1", "", "[B]" lastLine is 1.
        if (lines[i].kind == Line::Blank) continue;
        place.lastLine = i;
        // The npos test keeps the first match when a key is repeated.
        if (place.keyLine == npos && SameName(KeyName(text, lines[i]), key)) place.keyLine = i;
    }
    return place;
}

// --- encodings ---------------------------------------------------------------

enum class Encoding { Bytes, Utf16LE, Utf16BE };

// A file split into its byte order mark, its text in code units, and an odd
// last byte of a UTF-16 file (kept as it was).
struct Layout {
    Encoding encoding = Encoding::Bytes;
    // The views point into the caller's bytes, which must outlive the Layout. Mark, body and odd
    // byte joined in that order give the file back.
    std::string_view bom;
    std::string_view body;  // Bytes: the text; UTF-16: its units' bytes
    std::string_view oddByte;
};

// A file without a mark is taken as bytes, even if its text is UTF-16. For files shorter than a
// mark, substr returns what there is and the comparison fails.
Layout Analyse(std::string_view file) {
    Layout layout;
    if (file.substr(0, 3) == "\xEF\xBB\xBF") {
        layout.bom = file.substr(0, 3);
    } else if (file.substr(0, 2) == "\xFF\xFE") {
        layout.encoding = Encoding::Utf16LE;
        layout.bom = file.substr(0, 2);
    } else if (file.substr(0, 2) == "\xFE\xFF") {
        layout.encoding = Encoding::Utf16BE;
        layout.bom = file.substr(0, 2);
    }
    layout.body = file.substr(layout.bom.size());
    if (layout.encoding != Encoding::Bytes && layout.body.size() % 2 != 0) {
        layout.oddByte = layout.body.substr(layout.body.size() - 1);
        layout.body.remove_suffix(1);
    }
    return layout;
}

// Expects an even number of bytes, which Analyse ensures. Surrogates are not checked here, so
// EncodeUnits gives back the same bytes for lines that were not edited.
std::u16string DecodeUnits(std::string_view bytes, Encoding encoding) {
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); i++) {
        // Without the unsigned cast a byte from 0x80 up could become negative and overwrite the
        // other half of the unit.
        const auto a = static_cast<unsigned char>(bytes[2 * i]);
        const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
        units[i] = static_cast<char16_t>(encoding == Encoding::Utf16LE ? (a | b << 8) : (a << 8 | b));
    }
    return units;
}

std::string EncodeUnits(std::u16string_view units, Encoding encoding) {
    std::string bytes;
    bytes.reserve(units.size() * 2);
    for (char16_t u : units) {
        const char lo = static_cast<char>(u & 0xFF);
        const char hi = static_cast<char>(u >> 8);
        if (encoding == Encoding::Utf16LE) {
            bytes += lo;
            bytes += hi;
        } else {
            bytes += hi;
            bytes += lo;
        }
    }
    return bytes;
}

constexpr char32_t kReplacement = 0xFFFD;

// Expects a code point up to 0x10FFFF that is not a surrogate. For example 0xE9 becomes C3 A9:
// 0xC0 | 3, then 0x80 | 0x29.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string Utf16ToUtf8(std::u16string_view units) {
    std::string out;
    for (size_t i = 0; i < units.size(); i++) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // extra i++ skips the second half.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            i++;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A surrogate without its partner has no UTF-8 form, so it is replaced.
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view bytes) {
    std::u16string out;
    size_t i = 0;
    while (i < bytes.size()) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        // The number of continuation bytes the lead byte announces; -1 for a byte that cannot
        // start a character.
        int extra = b0 < 0x80 ? 0 : (b0 >> 5) == 0x6 ? 1 : (b0 >> 4) == 0xE ? 2 : (b0 >> 3) == 0x1E ? 3 : -1;
        char32_t c = extra == 0 ? b0 : extra == 1 ? (b0 & 0x1F) : extra == 2 ? (b0 & 0x0F) : (b0 & 0x07);
        // The last continuation byte must lie inside the text, so the loop below does not read
        // past its end.
        bool valid = extra >= 0 && i + static_cast<size_t>(extra) < bytes.size();
        for (int k = 1; valid && k <= extra; k++) {
            const auto b = static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]);
            if ((b & 0xC0) != 0x80) valid = false;
            c = c << 6 | (b & 0x3F);
        }
        static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        // Refuses overlong forms, surrogates and values beyond Unicode. C0 80 decodes to 0, below
        // the 0x80 that a two-byte form must reach. The table is indexed after the valid test,
        // since extra may be -1.
        if (valid && (c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) valid = false;
        if (!valid) {
            out += static_cast<char16_t>(kReplacement);
            // Moves on by a single byte, so good text after a bad lead byte is kept: C3 41 gives
            // the replacement character and then 'A'.
            i++;
            continue;
        }
        if (c >= 0x10000) {
            // The reverse of the pair arithmetic in Utf16ToUtf8: 0x1F600 less 0x10000 is 0xF600,
            // which splits into D83D and DE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// --- reading and writing in code units ---------------------------------------

template <class Ch>
std::optional<Text<Ch>> ReadIn(View<Ch> text, View<Ch> section, View<Ch> key) {
    const std::vector<Line> lines = SplitLines(text);
    const Place place = Find(text, lines, section, key);
    if (place.keyLine == npos || lines[place.keyLine].equals == npos) return std::nullopt;
    // Returned as a copy, because the view points into text that may be a local of the caller.
    return Text<Ch>(ValueText(text, lines[place.keyLine]));
}

// The line end of the file's first line that has one; CR LF for a file
// without any.
// The line end of the file's first line that has one; CR LF for a file
// without any.
template <class Ch>
Text<Ch> FirstLineEnd(View<Ch> text) {
    const Text<Ch> crlf{Ch('\r'), Ch('\n')};
    size_t end = 0;
    while (end < text.size() && !IsLineEnd(text[end])) end++;
    if (end == text.size()) return crlf;
    // A CR that is the last unit counts as a lone CR; one followed by LF falls through to the CR
    // LF result.
    if (text[end] == Ch('\r') && (end + 1 == text.size() || text[end + 1] != Ch('\n'))) return Text<Ch>(1, Ch('\r'));
    return text[end] == Ch('\n') ? Text<Ch>(1, Ch('\n')) : crlf;
}

template <class Ch>
Text<Ch> WriteIn(View<Ch> text, View<Ch> section, View<Ch> key, View<Ch> value, LineEnds lineEnds) {
    const Text<Ch> newLine = lineEnds == LineEnds::AsTheFile ? FirstLineEnd(text) : Text<Ch>{Ch('\r'), Ch('\n')};
    const std::vector<Line> lines = SplitLines(text);
    const Place place = Find(text, lines, section, key);
    // The offsets in lines refer to the original text. They hold for this copy because each path
    // below makes a single replace or insert.
    Text<Ch> out(text);

    if (place.keyLine != npos) {
        const Line& line = lines[place.keyLine];
        if (line.equals != npos) {
            // Replaces up to contentEnd, so old quotes and trailing blanks go while the line end
            // stays: "KEY = 5  " set to 500 becomes "KEY = 500".
            out.replace(line.valueStart, line.contentEnd - line.valueStart, value);
        } else {
            Text<Ch> assignment(1, Ch('='));
            assignment += value;
            // A key without '=' gains one directly after its name: "KEY  " set to 5 becomes
            // "KEY=5".
            out.replace(line.trimmedEnd, line.contentEnd - line.trimmedEnd, assignment);
        }
        return out;
    }

    Text<Ch> added;
    size_t at = text.size();
    if (place.sectionLine != npos) {
        const Line& last = lines[place.lastLine];
        at = last.next;
        // Without this line end the new key would run on from the last line. Adding y=2 to
        // "[A]\nx=1" with LF ends inserts "\ny=2\n" at offset 7.
        if (last.next == last.contentEnd) added += newLine;  // the file ended without a line end
    } else {
        // An empty file needs no separator; its section line becomes the first line.
        if (!text.empty() && !IsLineEnd(text.back())) added += newLine;
        added += Ch('[');
        added += section;
        added += Ch(']');
        added += newLine;
    }
    added += key;
    added += Ch('=');
    added += value;
    added += newLine;
    out.insert(at, added);
    return out;
}

bool HasBlankAround(std::string_view s) {
    return !s.empty() && (IsBlank(s.front()) || IsBlank(s.back()));
}

// The length 3 is given because a view made from the literal alone would end before the NUL and
// not search for it.
bool HasLineEndOrNul(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != npos; }

}  // namespace

std::optional<std::string> ReadValue(std::string_view file, std::string_view section, std::string_view key) {
    // Without this an empty name would match a line "[]".
    if (section.empty()) return std::nullopt;
    const Layout layout = Analyse(file);
    if (layout.encoding == Encoding::Bytes) {
        // Names are compared as the raw bytes given, with no conversion, when the file is not
        // UTF-16.
        auto value = ReadIn<char>(layout.body, section, key);
        if (!value) return std::nullopt;
        return *value;
    }
    const std::u16string units = DecodeUnits(layout.body, layout.encoding);
    const std::u16string section16 = Utf8ToUtf16(section);
    const std::u16string key16 = Utf8ToUtf16(key);
    // The template argument is spelled out because it cannot be deduced from a u16string where a
    // view is expected.
    auto value = ReadIn<char16_t>(units, section16, key16);
    if (!value) return std::nullopt;
    return Utf16ToUtf8(*value);
}

bool CanWrite(std::string_view section, std::string_view key, std::string_view value) {
    if (section.empty() || HasLineEndOrNul(section) || HasBlankAround(section)) return false;
    if (key.empty() || HasLineEndOrNul(key) || HasBlankAround(key)) return false;
    // The key "a=b" would be read back as key "a", and one starting with '[' could turn its line
    // into a section. front() relies on the empty test above.
    if (key.find('=') != npos || key.front() == '[') return false;
    // An empty value is allowed and is written as "KEY=".
    return !HasLineEndOrNul(value);
}

std::optional<std::string> WriteValue(std::string_view file, std::string_view section, std::string_view key,
                                      std::string_view value, LineEnds lineEnds) {
    if (!CanWrite(section, key, value)) return std::nullopt;
    const Layout layout = Analyse(file);
    std::string out(layout.bom);
    if (layout.encoding == Encoding::Bytes) {
        out += WriteIn<char>(layout.body, section, key, value, lineEnds);
    } else {
        // The edit is made on the file's own units, not by way of UTF-8, which would replace
        // unpaired surrogates in lines that are not being changed.
        const std::u16string units = DecodeUnits(layout.body, layout.encoding);
        const std::u16string written =
            WriteIn<char16_t>(units, Utf8ToUtf16(section), Utf8ToUtf16(key), Utf8ToUtf16(value), lineEnds);
        out += EncodeUnits(written, layout.encoding);
    }
    // Goes back last, after text added at the end too, so the units before it stay aligned in
    // pairs.
    out += layout.oddByte;
    return out;
}

}  // namespace qv::ini
