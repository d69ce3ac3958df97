// Where the settings file lies: "Quorvel.ini" in the executable's folder.
#pragma once

#include <string>

// The settings file's path for an executable at `exePath`: the folder is the
// text up to the last '\' or ':' (on builds away from Windows '/' counts
// too, so that tests can use real temporary folders), without that final
// '\' unless it ends a drive root ("C:\"); then "\Quorvel.ini", the
// separator not doubled after a root. UTF-8 needs no care for the
// double-byte rule: a '\' byte is never part of another character.
std::string SettingsFilePath(const std::string& exePath);
