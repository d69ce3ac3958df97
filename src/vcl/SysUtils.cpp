// Number conversions and formatting for the form framework.
#include "vcl/SysUtils.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

// Gives 0 to 15, or -1 for any other character, so the caller needs to test only for a negative
// result.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Hex digits after the prefix: one or more, value within 32 bits.
bool ParseHex(std::string_view digits, int& value) {
    // A prefix with nothing after it, such as "$" or "0x", ends here.
    if (digits.empty()) return false;
    std::uint64_t v = 0;
    for (char c : digits) {
        const int d = HexDigit(c);
        if (d < 0) return false;
        v = v * 16 + static_cast<unsigned>(d);
        if (v > 0xFFFFFFFFull) return false;  // checked per digit, so no overflow of v
    }
    // Going through 32 unsigned bits turns the top bit into the sign: 80000000 becomes
    // -2147483648.
    value = static_cast<int>(static_cast<std::uint32_t>(v));
    return true;
}

bool ParseDecimal(std::string_view text, int& value) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Catches an empty text and also a sign standing alone.
    if (text.empty()) return false;
    // The negative side reaches one further, so "-2147483648" passes while "2147483648" is
    // rejected.
    const std::uint64_t limit = negative ? 2147483648ull : 2147483647ull;
    std::uint64_t v = 0;
    for (char c : text) {
        if (!IsDecimalDigit(c)) return false;
        v = v * 10 + static_cast<unsigned>(c - '0');
        // Checked after each digit, so v never gets past 21474836489 and cannot wrap, however long
        // the text is.
        if (v > limit) return false;
    }
    // Negated in 64 bits because 2147483648 does not fit in an int.
    const std::int64_t signedValue = negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
    value = static_cast<int>(signedValue);
    return true;
}

}  // namespace

bool TryStrToInt(const std::string& whole, int& value) {
    std::string_view text = whole;
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (text.empty()) return false;
    // The prefixes are tried before the decimal form, which would reject them: "x1F" gives 31. A
    // signed one such as "-$10" goes to ParseDecimal and fails at the "$".
    if (text[0] == '$' || text[0] == 'x' || text[0] == 'X') return ParseHex(text.substr(1), value);
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return ParseHex(text.substr(2), value);
    return ParseDecimal(text, value);
}

int StrToInt(const std::string& text) {
    int value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError("'" + text + "' は有効な整数値ではありません");
    return value;
}

int StrToIntDef(const std::string& text, int fallback) {
    int value = 0;
    return TryStrToInt(text, value) ? value : fallback;
}

std::string ToHalfWidth(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
        // Makes sure that byte(1) and byte(2) lie inside the text; the last two bytes are copied
        // as they are.
        if (i + 2 < text.size()) {
            // Three-byte UTF-8 sequences only: every character folded here is one.
            const unsigned code = ((byte(0) & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
            const bool threeBytes = (byte(0) & 0xF0u) == 0xE0u && (byte(1) & 0xC0u) == 0x80u &&
                                    (byte(2) & 0xC0u) == 0x80u;
            if (threeBytes && code >= 0xFF01 && code <= 0xFF5E) {
                // The full-width forms stand in ASCII order, so one offset maps them: U+FF11
                // (bytes EF BC 91) gives 0x31, "1".
                out += static_cast<char>(code - 0xFF01 + 0x21);
                i += 3;
                continue;
            }
            if (threeBytes && (code == 0x3000 || code == 0x2212)) {
                out += code == 0x3000 ? ' ' : '-';
                i += 3;
                continue;
            }
        }
        // Copies one byte at a time. A continuation byte never passes the lead-byte test, so
        // longer or unfolded characters come through whole.
        out += text[i++];
    }
    return out;
}

std::string IntToStr(int value) { return std::to_string(value); }

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring call uses up args, so the second pass needs its own copy, taken beforehand.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out;
    // A formatting error (negative length) gives an empty string, as an empty result does.
    if (length > 0) {
        // One more byte for the terminating null, which assign then leaves out.
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, again);
        out.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(again);
    return out;
}
