// Fuzz target: INI text on arbitrary file contents. Reading never fails; a
// value written reads back as written; the write changes no other key, and
// every line it does not own keeps its bytes (it edits one line in place or
// inserts whole lines at one place).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ini_text.h"

namespace {

const char* const kSections[] = {"PARAM", "param", "X", "PA]RAM", "A B"};
const char* const kKeys[] = {"WIDTH", "width", "OFFSET_X", "A", "; c", "K=V", "[K", "", " W"};

void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
        auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// A value that reads back exactly as written: Windows trims blanks around it
// and drops a pair of enclosing quotes.
bool ReadsBackAsWritten(std::string_view v) {
    if (!v.empty() && (IsBlank(v.front()) || IsBlank(v.back()))) return false;
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return false;
    return true;
}

bool IsAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Lines with their line ends: CR LF, CR or LF.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            end = text.size();
        } else {
            end += (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
        }
        lines.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return lines;
}

std::string_view WithoutLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    return line;
}

// The write left every line it does not own as it was.
void CheckLinesKept(std::string_view before, std::string_view after) {
    // A byte order mark is no part of the first line.
    const std::string_view bom = "\xEF\xBB\xBF";
    if (before.substr(0, 3) == bom) {
        if (after.substr(0, 3) != bom) Fail("the byte order mark was lost");
        before.remove_prefix(3);
        after.remove_prefix(3);
    }
    if (before == after) return;  // the key held that value already
    const auto a = Lines(before);
    const auto b = Lines(after);
    size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) head++;
    size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        tail++;
    const size_t removed = a.size() - head - tail;
    const size_t added = b.size() - head - tail;
    if (removed == 0) {
        if (added < 1 || added > 2) Fail("a write inserted an odd number of lines");
        return;
    }
    if (removed != 1) Fail("a write changed more than one line");
    const std::string_view old = a[head];
    const std::string_view now = b[head];
    if (added == 1) {
        // The key's own line, rewritten in place: everything up to its '='
        // (or the whole key of a line without one) and its line end stay.
        std::string_view content = WithoutLineEnd(old);
        const size_t eq = content.find('=');
        std::string_view kept = content.substr(0, eq == std::string_view::npos ? content.size() : eq + 1);
        if (eq == std::string_view::npos)
            while (!kept.empty() && IsBlank(kept.back())) kept.remove_suffix(1);
        if (now.substr(0, kept.size()) != kept) Fail("the key's line lost its beginning");
        if (old.substr(content.size()) != now.substr(WithoutLineEnd(now).size()))
            Fail("the key's line lost its line end");
        return;
    }
    // The file's last line had no line end: it gets one, then new lines follow.
    if (head + 1 != a.size() || old != WithoutLineEnd(old) || now.substr(0, old.size()) != old ||
        now.substr(old.size()) != "\r\n" || added > 3)
        Fail("a changed line that is neither the key's nor the last one");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string section = kSections[in.ConsumeIntegralInRange<size_t>(0, std::size(kSections) - 1)];
    const std::string key = kKeys[in.ConsumeIntegralInRange<size_t>(0, std::size(kKeys) - 1)];
    const std::string value = in.ConsumeRandomLengthString(3000);
    const std::string file = in.ConsumeRemainingBytesAsString();

    std::vector<std::optional<std::string>> before;
    for (const char* s : kSections)
        for (const char* k : kKeys) before.push_back(qv::ini::ReadValue(file, s, k));

    // Both ways of ending added lines: as Windows does, and as the file's own.
    for (const auto lineEnds : {qv::ini::LineEnds::Windows, qv::ini::LineEnds::AsTheFile}) {
        const std::optional<std::string> written = qv::ini::WriteValue(file, section, key, value, lineEnds);
        if (written.has_value() != qv::ini::CanWrite(section, key, value)) Fail("WriteValue and CanWrite disagree");
        if (!written) return 0;

        const bool utf16 = file.rfind("\xFF\xFE", 0) == 0 || file.rfind("\xFE\xFF", 0) == 0;
        const std::optional<std::string> back = qv::ini::ReadValue(*written, section, key);
        if (!back) Fail("the written key is missing");
        if (ReadsBackAsWritten(value) && (!utf16 || IsAscii(value)) && *back != value)
            Fail("the written value reads back changed");

        size_t i = 0;
        for (const char* s : kSections) {
            for (const char* k : kKeys) {
                const bool written_here = SameName(s, section) && SameName(k, key);
                if (!written_here && qv::ini::ReadValue(*written, s, k) != before[i]) Fail("another key changed");
                i++;
            }
        }
        if (!utf16 && lineEnds == qv::ini::LineEnds::Windows) CheckLinesKept(file, *written);
    }
    return 0;
}
