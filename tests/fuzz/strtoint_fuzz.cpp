// Fuzz target: the integer text rule. Any text either converts to the number
// a plain reading of the rule gives or is rejected; accepted numbers survive
// IntToStr and back.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "vcl/SysUtils.h"

namespace {

// Also true for an empty string, so both callers test for that first.
bool AllOf(const std::string& s, bool (*pred)(char)) {
    for (char c : s)
        if (!pred(c)) return false;
    return true;
}
bool IsDec(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDec(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The rule read as plainly as possible, on std::from_chars.
std::optional<int> Reference(const std::string& text) {
    // Only leading spaces are skipped; a tab, a trailing space or a NUL byte stays in the text and
    // fails the digit checks below.
    size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return std::nullopt;
    std::string s = text.substr(start);
    std::string hex;
    if (s[0] == '$' || s[0] == 'x' || s[0] == 'X') {
        hex = s.substr(1);
    } else if (s.rfind("0x", 0) == 0 || s.rfind("0X", 0) == 0) {
        hex = s.substr(2);
    } else {
        // A sign goes with decimal text only: "-$5" leaves "$5" here and is rejected.
        bool negative = false;
        if (s[0] == '+' || s[0] == '-') {
            negative = s[0] == '-';
            s = s.substr(1);
        }
        if (s.empty() || !AllOf(s, IsDec)) return std::nullopt;
        // Drops leading zeros but keeps one digit: for "000" the search gives npos, so size - 1 =
        // 2 characters go and "0" stays.
        s.erase(0, std::min(s.find_first_not_of('0'), s.size() - 1));
        // More than ten digits cannot fit an int, and ten at most keep the 64-bit parse below from
        // overflowing.
        if (s.size() > 10) return std::nullopt;
        std::int64_t v = 0;
        std::from_chars(s.data(), s.data() + s.size(), v);
        if (negative) v = -v;
        if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
        return static_cast<int>(v);
    }
    if (hex.empty() || !AllOf(hex, IsHex)) return std::nullopt;
    std::uint32_t v = 0;
    // Hex may fill all 32 bits: "$FFFFFFFF" parses as 4294967295 and becomes -1 in the cast, while
    // "$100000000" is out of range and rejected.
    const auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
    if (error != std::errc() || end != hex.data() + hex.size()) return std::nullopt;
    return static_cast<int>(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    int value = 0;
    const bool accepted = TryStrToInt(text, value);
    const std::optional<int> expected = Reference(text);
    if (accepted != expected.has_value() || (accepted && value != *expected)) {
        std::fprintf(stderr, "rule disagrees on this text: accepted=%d value=%d\n", accepted, value);
        std::abort();
    }
    bool raised = false;
    try {
        if (StrToInt(text) != value) std::abort();
    } catch (const EConvertError&) {
        raised = true;
    }
    // StrToInt has to throw exactly when TryStrToInt refuses the text.
    if (raised == accepted) std::abort();
    if (accepted) {
        char printed[16];
        std::snprintf(printed, sizeof printed, "%d", value);
        if (IntToStr(value) != printed) std::abort();
        int back = 0;
        if (!TryStrToInt(IntToStr(value), back) || back != value) std::abort();
    }
    return 0;
}
