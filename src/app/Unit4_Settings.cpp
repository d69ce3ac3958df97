// LoadSettings and SaveSettings: the settings record in the section "PARAM" of
// Quorvel.ini beside the executable.
#include <string>

#include "app/SettingsFile.h"
#include "app/Unit1.h"
#include "platform/kernel.h"
#include "platform/profile.h"
#include "vcl/IniFiles.h"
#include "vcl/SysUtils.h"

namespace {

const char* const kSection = "PARAM";
const char* const kFileName = "Quorvel.ini";

bool IsSeparator(char c) {
#ifdef _WIN32
    return c == '\\';
#else
    return c == '\\' || c == '/';
#endif
}

// One key of the file: the field it stores (an integer or a flag) and the
// field's default. Both methods walk this one table, so the keys, their
// order and their defaults cannot drift apart.
struct Setting {
    const char* key;
    int TForm1::*number;
    bool TForm1::*flag;
    int fallback;
};

const Setting kSettings[] = {
    {"WIDTH", &TForm1::SizeWidth, nullptr, 0},
    {"HEIGHT", &TForm1::SizeHeight, nullptr, 0},
    {"PARAM1", &TForm1::ArrangeMethod, nullptr, 0},
    {"PARAM2", &TForm1::TileLayout, nullptr, 0},
    {"PARAM3", &TForm1::SizeMode, nullptr, 0},
    {"PARAMC", &TForm1::CloseMode, nullptr, 0},
    {"LEFT", nullptr, &TForm1::LeaveLeft, 1},
    {"TOP", nullptr, &TForm1::LeaveTop, 0},
    {"FLAG0", nullptr, &TForm1::WatchTopLeft, 1},
    {"FLAG1", nullptr, &TForm1::WatchTopRight, 0},
    {"FLAG2", nullptr, &TForm1::WatchBottomLeft, 0},
    {"FLAG3", nullptr, &TForm1::WatchBottomRight, 0},
    {"OFFSET_X", &TForm1::OffsetX, nullptr, 70},
    {"OFFSET_Y", &TForm1::OffsetY, nullptr, 50},
};

}  // namespace

std::string SettingsFilePath(const std::string& exePath) {
    size_t cut = std::string::npos;
    for (size_t i = 0; i < exePath.size(); i++)
        if (IsSeparator(exePath[i]) || exePath[i] == ':') cut = i;
    if (cut == std::string::npos) return kFileName;

    const char mark = exePath[cut];
    std::string folder = exePath.substr(0, cut + 1);
    const bool isRoot = cut == 0 || exePath[cut - 1] == ':' || IsSeparator(exePath[cut - 1]);
    if (IsSeparator(mark) && !isRoot) folder.pop_back();
    // A root keeps its separator; adding another would show "C:\\Quorvel.ini"
    // in the write error (the same file to Windows, but not to the user).
    if (IsSeparator(folder.back())) return folder + kFileName;
    return folder + (mark == '/' ? '/' : '\\') + kFileName;
}

void TForm1::LoadSettings() {
    TIniFile ini(SettingsFilePath(qv::Kernel().ModuleFileName()));
    for (const Setting& s : kSettings) {
        if (s.number)
            this->*s.number = ini.ReadInteger(kSection, s.key, s.fallback);
        else
            this->*s.flag = ini.ReadBool(kSection, s.key, s.fallback != 0);
    }
}

// One write per key, but a save is whole or not at all: when a key fails
// after others were written (the disk full, the file made read-only in
// between), the file goes back to what it was before the save, so it never
// holds some of these settings and some of the last ones.
void TForm1::SaveSettings() {
    TIniFile ini(SettingsFilePath(qv::Kernel().ModuleFileName()));
    const qv::FileCopy before = qv::Profile().CopyOf(ini.FileName);
    bool written = false;
    for (const Setting& s : kSettings) {
        try {
            if (s.number)
                ini.WriteInteger(kSection, s.key, this->*s.number);
            else
                ini.WriteBool(kSection, s.key, this->*s.flag);
        } catch (const EIniFileException&) {
            if (written) qv::Profile().PutBack(before);
            throw;
        }
        written = true;
    }
}
