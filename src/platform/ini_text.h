// The text of an INI file as the Windows profile functions see it, as pure
// functions of the file's bytes: reading one value, and the file's new bytes
// after writing one. Our own profile backend (inistore/ini_profile.cpp) puts them
// on real files; the Windows-side tests compare them with the real API.
//
// The rules, checked against the real profile functions:
//   - Lines end at CR LF, a lone CR or a lone LF. A UTF-8 byte order mark is
//     skipped; a file that starts with a UTF-16 byte order mark (either byte
//     order) is read and written as UTF-16 text, as Windows does.
//   - Blanks (space, tab, vertical tab, form feed) around a line, a section
//     name, a key and a value do not count.
//   - A section starts at a line "[name]"; the name runs to the line's last
//     ']'. Lines before the first section belong to none.
//   - Any other non-blank line is a key line: the key up to the first '=',
//     the value after it. A line without '=' is a key without a value, which
//     reads as missing. Comment lines (";...") are simply key lines whose key
//     starts with ';'; nothing else is special.
//   - Names match without regard to ASCII letter case. Only the first section
//     of a name counts, and in it only the first line of a key.
//   - A NUL ends a section name, a key or a value.
//   - A value enclosed in a pair of matching quotes ('...' or "...") reads
//     without them.
// Writing changes one line, or inserts one (a new key after the last
// non-blank line of its section) or two (a new section with its key at the
// end of the file); every other byte stays as it was. Existing lines keep
// their own line ends; lines we add end in CR LF, as Windows writes them, or
// (LineEnds::AsTheFile) as the file's first line ends, CR LF in a file
// without a line end yet.
// A key line that is updated keeps everything up to the '=' and the blanks
// after it, so a hand-aligned "KEY = 5" becomes "KEY = 500".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv::ini {

// The value of `key` in section `section` of a file with the bytes `file`,
// or nullopt when the section or key is missing or the key has no value.
// Values from a UTF-16 file come back in UTF-8. The whole value is returned:
// the 2047-char limit of a read belongs to the profile call, not the file.
std::optional<std::string> ReadValue(std::string_view file, std::string_view section, std::string_view key);

// Whether WriteValue can store this section, key and value so that they read
// back as written: a section name and a key without CR, LF or NUL and without
// blanks around them, a non-empty section, a key that is not empty, has no '='
// and does not start with '['; a value without CR, LF or NUL. Windows writes
// such texts all the same and leaves a file that reads differently (a value
// with a line break even adds lines of its own); we refuse them.
bool CanWrite(std::string_view section, std::string_view key, std::string_view value);

// How the lines WriteValue adds end: always in CR LF, as the Windows profile
// functions write them, or as the lines the file already has end, so that a
// file kept with LF (or CR) line ends stays one.
enum class LineEnds { Windows, AsTheFile };

// The bytes of the file after setting `key` in `section` to `value`, or
// nullopt when CanWrite refuses them. `file` is empty for a missing file.
std::optional<std::string> WriteValue(std::string_view file, std::string_view section, std::string_view key,
                                      std::string_view value, LineEnds lineEnds = LineEnds::Windows);

}  // namespace qv::ini
