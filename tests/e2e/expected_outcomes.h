// What Quorvel must leave behind, worked out on the driver's side from the
// rules alone: which windows a bulk command leaves in which state, and the
// settings file's lines. Shared by the Windows suite and the X11 one.
#pragma once

#include <string>
#include <vector>

namespace e2e {

enum class Expect { Closed, Open, Minimized, Restored };

enum class Rule { CloseAll, CloseAllButTop, CloseShown, CloseMinimized, MinimizeAll, RestoreAll };

// Which state a bulk command leaves a target in: minimizedBefore, whether it
// was minimized when the command ran; topmost, whether it was the highest
// target in the stack then.
inline Expect Outcome(Rule rule, bool minimizedBefore, bool topmost) {
    switch (rule) {
    case Rule::CloseAll: return Expect::Closed;
    case Rule::CloseAllButTop: return topmost ? Expect::Open : Expect::Closed;
    case Rule::CloseShown: return minimizedBefore ? Expect::Open : Expect::Closed;
    case Rule::CloseMinimized: return minimizedBefore ? Expect::Closed : Expect::Open;
    case Rule::MinimizeAll: return Expect::Minimized;
    case Rule::RestoreAll: return Expect::Restored;
    }
    return Expect::Open;
}

// The settings file of a first run, written at exit.
inline const std::vector<std::string> kFirstRunSettings = {
    "[PARAM]", "WIDTH=0", "HEIGHT=0", "PARAM1=0", "PARAM2=0", "PARAM3=0",    "PARAMC=0",    "LEFT=1",
    "TOP=0",   "FLAG0=1", "FLAG1=0",  "FLAG2=0",  "FLAG3=0",  "OFFSET_X=70", "OFFSET_Y=50",
};

// A settings file's lines, without their line ends.
inline std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// The value of a key among those lines ("" when absent).
inline std::string ValueOf(const std::vector<std::string>& lines, const std::string& key) {
    for (const std::string& line : lines)
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return "";
}

}  // namespace e2e
