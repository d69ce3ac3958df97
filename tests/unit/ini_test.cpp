// Our own INI reader/writer: the shared table of files (the same one the
// Windows-side tests run against the real profile functions), the safety of
// writes on real files, and TIniFile's value rules on top of it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ini_text.h"
#include "platform/profile.h"
#include "profile_cases.h"
#include "temp_folder.h"
#include "vcl/IniFiles.h"
#include "vcl/SysUtils.h"

namespace {

using namespace std::string_literals;
using profile_cases::ReadCase;
using profile_cases::WriteCase;

// Passed as the default by ReadThroughProfile, so getting it back means the read found no key. A
// key with an empty value gives an empty text instead, and the two cannot be mixed up.
constexpr const char* kDefault = "<default>";

// Builds its result from the returned count, not from the first NUL, so a wrong count shows up as
// a wrong text. `size` is what the call is told; the default is the full profile buffer.
std::string ReadThroughProfile(const std::string& path, const char* section, const char* key,
                               qv::DWORD size = qv::kProfileBufferSize) {
    // One byte more than the call is told of, so buffer[n] is inside the vector even for n equal
    // to `size`. The '#' filling makes a missing NUL visible.
    std::vector<char> buffer(size + 1, '#');
    const qv::DWORD n = qv::GetPrivateProfileStringA(section, key, kDefault, buffer.data(), size, path.c_str());
    EXPECT_EQ(buffer[n], '\0') << "the copy ends with a NUL";
    return std::string(buffer.data(), n);
}

// A snapshot of the shared probe keys, stored under "section/key". A missing key is stored as
// kDefault, so a key that appears or vanishes changes the map just as a changed value does.
std::map<std::string, std::string> ReadProbes(const std::string& path) {
    std::map<std::string, std::string> values;
    for (const auto& p : profile_cases::Probes())
        values[std::string(p.section) + "/" + p.key] = ReadThroughProfile(path, p.section, p.key);
    return values;
}

// --- reading ----------------------------------------------------------------

class ProfileRead : public ::testing::TestWithParam<ReadCase> {};

// An empty `file` stands for no file at all, and an empty `value` for a key that is not found.
// Both the read call and the text function are held to the same table row.
TEST_P(ProfileRead, GivesWhatWindowsGives) {
    const ReadCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.Path("Quorvel.ini");
    if (c.file) TempFolder::Write(path, *c.file);

    EXPECT_EQ(ReadThroughProfile(path, c.section, c.key), c.value.value_or(kDefault));

    // The pure text function agrees; the 2047-char cut is the read call's.
    std::optional<std::string> pure = qv::ini::ReadValue(c.file.value_or(""), c.section, c.key);
    if (pure && pure->size() > 2047) pure->resize(2047);
    // Compares optionals, so "no key" and "key with an empty value" stay different results here,
    // without the help of kDefault.
    EXPECT_EQ(pure, c.value);
    // For a row without a file, `c.file` is empty, so this holds only if the read did not create
    // one.
    EXPECT_EQ(TempFolder::Read(path), c.file) << "reading leaves the file alone";
}

INSTANTIATE_TEST_SUITE_P(SharedTable, ProfileRead, ::testing::ValuesIn(profile_cases::ReadCases()),
                         [](const auto& info) {
                             // GoogleTest takes only letters, digits and underscores in the name
                             // of a parameterized test, and the names must differ within the
                             // suite. Two table names that differ only in punctuation would
                             // therefore clash.
                             std::string name;
                             for (char ch : std::string(info.param.name)) name += std::isalnum(ch) ? ch : '_';
                             return name;
                         });

// The size counts the closing NUL and the returned count does not: with size 3, "12345" is cut to
// "12" and 2 is returned.
TEST(ProfileReadBuffer, CutsValueAndDefaultToTheBuffer) {
    TempFolder folder;
    const std::string path = folder.Path("Quorvel.ini");
    TempFolder::Write(path, "[PARAM]\r\nWIDTH=12345\r\n");
    char buffer[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(qv::GetPrivateProfileStringA("PARAM", "WIDTH", "", buffer, 3, path.c_str()), 2u);
    EXPECT_STREQ(buffer, "12");
    // HEIGHT is not in the file, so the default is copied, under the same cut: "67890" becomes
    // "67".
    EXPECT_EQ(qv::GetPrivateProfileStringA("PARAM", "HEIGHT", "67890", buffer, 3, path.c_str()), 2u);
    EXPECT_STREQ(buffer, "67");
    // Size 1 has room for the NUL alone, so the result is an empty text and a count of 0, although
    // the key exists.
    EXPECT_EQ(qv::GetPrivateProfileStringA("PARAM", "WIDTH", "", buffer, 1, path.c_str()), 0u);
    EXPECT_STREQ(buffer, "");
}

TEST(ProfileRead, FolderInsteadOfFileReadsAsMissing) {
    TempFolder folder;
    std::filesystem::create_directory(folder.Path("Quorvel.ini"));
    EXPECT_EQ(ReadThroughProfile(folder.Path("Quorvel.ini"), "PARAM", "WIDTH"), kDefault);
}

// --- writing ----------------------------------------------------------------

class ProfileWrite : public ::testing::TestWithParam<WriteCase> {};

// The shared table holds the bytes Windows leaves. Where our writer leaves
// others on purpose: the lines it adds end as the file's own lines do, not
// always in CR LF.
std::string OurBytesAfter(const WriteCase& c) {
    // Looked up by the row's name in the shared table. A row renamed there no longer matches and
    // falls back to the Windows bytes, so the two names must be changed together.
    static const std::map<std::string, std::string> differ = {
        {"added line ends in CR LF", "[PARAM]\nWIDTH=5\nB=1\nHEIGHT=7\n"},
    };
    const auto it = differ.find(c.name);
    return it == differ.end() ? c.after : it->second;
}

// Runs each row both through the file call and through the pure text function, then checks that
// the other probe keys read as they did before.
TEST_P(ProfileWrite, ChangesOnlyItsKey) {
    const WriteCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.Path("Quorvel.ini");
    if (c.before) TempFolder::Write(path, *c.before);
    // Must be taken before the write. For a row without a file each probe reads as kDefault, which
    // is also what the untouched ones must give afterwards.
    const auto probesBefore = ReadProbes(path);

    ASSERT_TRUE(qv::WritePrivateProfileStringA(c.section, c.key, c.value, path.c_str()));
    EXPECT_EQ(TempFolder::Read(path), OurBytesAfter(c));
    // Without a line-end argument the text function gives the Windows bytes of the table; with
    // AsTheFile, as in the next check, it gives the bytes that the file call leaves.
    EXPECT_EQ(qv::ini::WriteValue(c.before.value_or(""), c.section, c.key, c.value), c.after);
    EXPECT_EQ(qv::ini::WriteValue(c.before.value_or(""), c.section, c.key, c.value, qv::ini::LineEnds::AsTheFile),
              OurBytesAfter(c));

    EXPECT_EQ(ReadThroughProfile(path, c.section, c.key), c.value);
    auto probesAfter = ReadProbes(path);
    auto unchanged = probesBefore;
    // The written key is meant to change, so it is taken out of both snapshots. Erasing does
    // nothing when the key is not among the probes.
    probesAfter.erase(std::string(c.section) + "/" + c.key);
    unchanged.erase(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(probesAfter, unchanged) << "only the written key changed";
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"Quorvel.ini"}) << "no temporary file left behind";
}

INSTANTIATE_TEST_SUITE_P(SharedTable, ProfileWrite, ::testing::ValuesIn(profile_cases::WriteCases()),
                         [](const auto& info) {
                             std::string name;
                             for (char ch : std::string(info.param.name)) name += std::isalnum(ch) ? ch : '_';
                             return name;
                         });

// A file kept with LF or CR line ends stays so when keys and sections are
// added; a file without any line end yet, and a new one, get CR LF.
TEST(ProfileWrite, AddedLinesEndAsTheFilesOwn) {
    // One write of the value 7 to the given key. An empty `before` means that the file does not
    // exist yet.
    struct Case {
        const char* name;
        std::optional<std::string> before;
        const char* section;
        const char* key;
        std::string after;
    };
    // The first line end in the text decides, not the nearest one: after "; c\r\n" the added
    // HEIGHT line gets CR LF although the lines just above it end in LF. In the UTF-16 row each
    // character takes two bytes, low byte first. The s suffix keeps the NUL bytes inside the
    // string, and the literal is split before the digits 5 and 7 because "\05" would be read as a
    // single octal escape.
    const Case cases[] = {
        {"LF: key added", "[PARAM]\nWIDTH=5\n"s, "PARAM", "HEIGHT", "[PARAM]\nWIDTH=5\nHEIGHT=7\n"},
        {"LF: key after a last line without line end", "[PARAM]\nWIDTH=5"s, "PARAM", "HEIGHT",
         "[PARAM]\nWIDTH=5\nHEIGHT=7\n"},
        {"LF: section added", "[X]\nA=1"s, "PARAM", "HEIGHT", "[X]\nA=1\n[PARAM]\nHEIGHT=7\n"},
        {"LF: key before the next section", "[PARAM]\nW=1\n[X]\r\nA=1\r\n"s, "PARAM", "HEIGHT",
         "[PARAM]\nW=1\nHEIGHT=7\n[X]\r\nA=1\r\n"},
        {"CR: key added", "[PARAM]\rWIDTH=5\r"s, "PARAM", "HEIGHT", "[PARAM]\rWIDTH=5\rHEIGHT=7\r"},
        {"CR LF first: CR LF", "; c\r\n[PARAM]\nWIDTH=5\n"s, "PARAM", "HEIGHT", "; c\r\n[PARAM]\nWIDTH=5\nHEIGHT=7\r\n"},
        {"no line end yet: CR LF", "[PARAM]"s, "PARAM", "WIDTH", "[PARAM]\r\nWIDTH=7\r\n"},
        {"new file: CR LF", std::nullopt, "PARAM", "WIDTH", "[PARAM]\r\nWIDTH=7\r\n"},
        {"UTF-16 with LF", "\xFF\xFE[\0P\0]\0\n\0W\0=\0""5\0\n\0"s, "P", "H",
         "\xFF\xFE[\0P\0]\0\n\0W\0=\0""5\0\n\0H\0=\0""7\0\n\0"s},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const std::string path = folder.Path("Quorvel.ini");
        if (c.before) TempFolder::Write(path, *c.before);
        ASSERT_TRUE(qv::WritePrivateProfileStringA(c.section, c.key, "7", path.c_str())) << c.name;
        EXPECT_EQ(TempFolder::Read(path), c.after) << c.name;
    }
}

TEST(ProfileWrite, FileWrittenKeyByKeyMatchesTheFirstRunFile) {
    TempFolder folder;
    const std::string path = folder.Path("Quorvel.ini");
    // The order counts: the first write creates the file and the section, and each later key goes
    // to the end of that section, so the keys stand in the file as they are listed here.
    const char* keys[][2] = {{"WIDTH", "0"},  {"HEIGHT", "0"}, {"PARAM1", "0"}, {"PARAM2", "0"}, {"PARAM3", "0"},
                             {"PARAMC", "0"}, {"LEFT", "1"},   {"TOP", "0"},    {"FLAG0", "1"},  {"FLAG1", "0"},
                             {"FLAG2", "0"},  {"FLAG3", "0"},  {"OFFSET_X", "70"}, {"OFFSET_Y", "50"}};
    for (const auto& kv : keys) ASSERT_TRUE(qv::WritePrivateProfileStringA("PARAM", kv[0], kv[1], path.c_str()));
    EXPECT_EQ(TempFolder::Read(path), profile_cases::FirstRunFile());
    // Writing the same values again changes no byte.
    for (const auto& kv : keys) ASSERT_TRUE(qv::WritePrivateProfileStringA("PARAM", kv[0], kv[1], path.c_str()));
    EXPECT_EQ(TempFolder::Read(path), profile_cases::FirstRunFile());
}

// A section, key or value that the write call must turn down, with `name` shown when a check
// fails.
struct RefusedWrite {
    const char* name;
    const char* section;
    const char* key;
    const char* value;
};

TEST(ProfileWrite, RefusesTextsThatWouldNotReadBack) {
    // Written as they are, these would change the structure of the file or be read under another
    // name. The value "5\r\n[OTHER]" would start a new section, and the key "WI=DTH" would give
    // the line "WI=DTH=5", which reads as the key WI.
    const RefusedWrite cases[] = {
        {"line break in the value", "PARAM", "WIDTH", "5\r\n[OTHER]"},
        {"lone LF in the value", "PARAM", "WIDTH", "5\nX=1"},
        {"line break in the key", "PARAM", "WI\nDTH", "5"},
        {"line break in the section", "PA\rRAM", "WIDTH", "5"},
        {"'=' in the key", "PARAM", "WI=DTH", "5"},
        {"key taken for a section", "PARAM", "[X]", "5"},
        {"empty key", "PARAM", "", "5"},
        {"empty section", "", "WIDTH", "5"},
        {"blank around the key", "PARAM", " WIDTH", "5"},
        {"blank around the section", "PARAM ", "WIDTH", "5"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const std::string path = folder.Path("Quorvel.ini");
        // Starting from a file that already has the section and the key shows that a refused write
        // leaves the old value in place, and not merely that it returns false.
        TempFolder::Write(path, "[PARAM]\r\nWIDTH=1\r\n");
        EXPECT_FALSE(qv::WritePrivateProfileStringA(c.section, c.key, c.value, path.c_str())) << c.name;
        EXPECT_EQ(TempFolder::Read(path), "[PARAM]\r\nWIDTH=1\r\n") << c.name;
    }
}

TEST(ProfileWrite, ValuesWithBlanksAndQuotesAreWrittenAsGiven) {
    // As on Windows: they read back trimmed and unquoted.
    TempFolder folder;
    const std::string path = folder.Path("Quorvel.ini");
    ASSERT_TRUE(qv::WritePrivateProfileStringA("PARAM", "A", " 5 ", path.c_str()));
    ASSERT_TRUE(qv::WritePrivateProfileStringA("PARAM", "B", "\"5\"", path.c_str()));
    // The raw bytes are checked because reading back cannot tell " 5 " from "5": both come back as
    // 5.
    EXPECT_EQ(TempFolder::Read(path), "[PARAM]\r\nA= 5 \r\nB=\"5\"\r\n");
    EXPECT_EQ(ReadThroughProfile(path, "PARAM", "A"), "5");
    EXPECT_EQ(ReadThroughProfile(path, "PARAM", "B"), "5");
}

// --- writes on real files ---------------------------------------------------

struct FileFixture : ::testing::Test {
    // Must stay declared before `path`, whose initializer calls it; members are initialized in the
    // order of their declaration. GoogleTest builds a new fixture, and so a new folder, for each
    // test.
    TempFolder folder;
    std::string path = folder.Path("Quorvel.ini");
    // The leading comment line belongs to no key, so a write that loses or moves text around its
    // own line shows up in the comparison.
    const std::string original = "; mine\r\n[PARAM]\r\nWIDTH=5\r\n";
};

TEST_F(FileFixture, ReadOnlyFileIsNotWritten) {
    TempFolder::Write(path, original);
    // Renaming a new file over an old one needs write permission on the folder only, so a writer
    // that replaces files has to respect the old file's own mode itself.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_FALSE(qv::WritePrivateProfileStringA("PARAM", "WIDTH", "7", path.c_str()));
    EXPECT_EQ(TempFolder::Read(path), original);
    // A failed write must not leave a temporary file behind either.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"Quorvel.ini"});
}

TEST_F(FileFixture, ReadOnlyFolderGetsNoFile) {
    // The folder can be listed and entered, but an ordinary user cannot create anything in it.
    // Root is not held back by these bits.
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0555), 0);
    EXPECT_FALSE(qv::WritePrivateProfileStringA("PARAM", "WIDTH", "7", path.c_str()));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(FileFixture, MissingFolderFails) {
    // The writer creates a missing file but not a missing folder; the next check makes sure that
    // "none" did not come into being.
    EXPECT_FALSE(qv::WritePrivateProfileStringA("PARAM", "WIDTH", "7", folder.Path("none/Quorvel.ini").c_str()));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("none")));
}

TEST_F(FileFixture, FolderInTheFilesPlaceFails) {
    std::filesystem::create_directory(path);
    EXPECT_FALSE(qv::WritePrivateProfileStringA("PARAM", "WIDTH", "7", path.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST_F(FileFixture, PipeInTheFilesPlaceIsNeitherWaitedForNorReplaced) {
    // Opening a pipe normally waits until the other end is opened too. Nobody opens it here, so a
    // reader or writer that did a plain open would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    EXPECT_EQ(ReadThroughProfile(path, "PARAM", "WIDTH"), kDefault);
    EXPECT_FALSE(qv::WritePrivateProfileStringA("PARAM", "WIDTH", "7", path.c_str()));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // A file renamed into place would have removed the pipe, and the path would then be a regular
    // file.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(FileFixture, PermissionsSurviveTheReplacement) {
    TempFolder::Write(path, original);
    // 0640 differs from the 0644 that a new file gets under a mask of 022, so a replacement with
    // ordinary new-file permissions would be noticed.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(qv::WritePrivateProfileStringA("PARAM", "WIDTH", "7", path.c_str()));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type, which st_mode also holds, and keeps the permission bits with
    // setuid, setgid and sticky.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(TempFolder::Read(path), "; mine\r\n[PARAM]\r\nWIDTH=7\r\n");
}

TEST_F(FileFixture, NewFileGetsOrdinaryPermissions) {
    // The mask belongs to the whole process and differs between environments. Fixed at 022 it
    // turns the usual 0666 into 0644; the old one is put back once the file exists.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(qv::WritePrivateProfileStringA("PARAM", "WIDTH", "7", path.c_str()));
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(FileFixture, SymbolicLinkKeptAndItsTargetWritten) {
    const std::string target = folder.Path("real.ini");
    TempFolder::Write(target, original);
    // A relative target counts from the folder that holds the link, not from the current
    // directory, so this points to `target`.
    std::filesystem::create_symlink("real.ini", path);
    ASSERT_TRUE(qv::WritePrivateProfileStringA("PARAM", "WIDTH", "7", path.c_str()));
    // Renaming a new file onto `path` itself would put a plain file in the link's place and leave
    // real.ini with the old value.
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(TempFolder::Read(target), "; mine\r\n[PARAM]\r\nWIDTH=7\r\n");
}

// Settings kept elsewhere (with a user's other dotfiles, say) through links:
// every link stays a link, and the file at the end of them is written, or
// nothing is when there is no such place.
TEST(SymbolicLinks, StayLinksAndTheFileAtTheirEndIsWritten) {
    namespace fs = std::filesystem;
    struct Link {
        std::string at, to;  // names in the folder; `to` is written into the link
        bool absolute = false;  // as the full path instead
    };
    struct Case {
        const char* what;
        std::vector<Link> links;  // the first is Quorvel.ini
        bool existing;            // whether `written` holds a text beforehand
        std::string written;      // the file that must get the value ("" when the write fails)
    };
    // The chain runs from Quorvel.ini to hop.ini, by full path to dotfiles/hop.ini, and from there
    // to "quorvel.ini". That last name counts from dotfiles, so the value must land in
    // dotfiles/quorvel.ini and not in the folder above. The loop has no end and the folder "gone"
    // does not exist, so these two writes must fail.
    const Case cases[] = {
        {"a link whose target is not there yet", {{"Quorvel.ini", "dotfiles/quorvel.ini"}}, false,
         "dotfiles/quorvel.ini"},
        {"a chain of links, one of them absolute",
         {{"Quorvel.ini", "hop.ini"}, {"hop.ini", "dotfiles/hop.ini", true}, {"dotfiles/hop.ini", "quorvel.ini"}},
         true, "dotfiles/quorvel.ini"},
        {"a link into a folder that does not exist", {{"Quorvel.ini", "gone/quorvel.ini"}}, false, ""},
        {"a loop of links", {{"Quorvel.ini", "other.ini"}, {"other.ini", "Quorvel.ini"}}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        // Has to come before the links, because one of them is itself placed in this folder. The
        // links can be made in any order, since a link may point to something that is not there
        // yet.
        fs::create_directory(folder.Path("dotfiles"));
        for (const Link& link : c.links)
            fs::create_symlink(link.absolute ? folder.Path(link.to) : link.to, folder.Path(link.at));
        // Written straight to the end of the chain, so the starting text does not depend on the
        // links being followed.
        if (c.existing) TempFolder::Write(folder.Path(c.written), "; mine\r\n[PARAM]\r\nWIDTH=5\r\n");
        const std::string path = folder.Path("Quorvel.ini");
        // The comparison with FALSE turns the call's result into a bool, which must be true
        // exactly when the case names a file to be written.
        EXPECT_EQ(qv::WritePrivateProfileStringA("PARAM", "WIDTH", "7", path.c_str()) != qv::FALSE,
                  !c.written.empty());
        // is_symlink looks at the link itself without following it, so it also works for the loop
        // and for a link without a target.
        for (const Link& link : c.links) EXPECT_TRUE(fs::is_symlink(folder.Path(link.at))) << link.at;
        if (!c.written.empty())
            EXPECT_EQ(TempFolder::Read(folder.Path(c.written)),
                      c.existing ? "; mine\r\n[PARAM]\r\nWIDTH=7\r\n" : "[PARAM]\r\nWIDTH=7\r\n");
        EXPECT_FALSE(fs::exists(folder.Path("gone")));
    }
}

TEST_F(FileFixture, PathWithCharactersBeyondAscii) {
    // In UTF-8 the name mixes characters of two, three and four bytes, and blanks as well. This
    // test uses its own folder in place of the fixture's.
    TempFolder named("設定 Ωμέγα 😀");
    const std::string unusual = named.Path("Quorvel.ini");
    ASSERT_TRUE(qv::WritePrivateProfileStringA("PARAM", "WIDTH", "640", unusual.c_str()));
    EXPECT_EQ(TempFolder::Read(unusual), "[PARAM]\r\nWIDTH=640\r\n");
    EXPECT_EQ(ReadThroughProfile(unusual, "PARAM", "WIDTH"), "640");
}

TEST_F(FileFixture, LargeFileWithVeryLongLinesKeptWhole) {
    // The long line is far beyond the 2047 characters a read gives, so the rewrite must carry it
    // over from the whole text and not by way of the read call.
    std::string text = "[OTHER]\r\nLONG=" + std::string(200000, 'x') + "\r\n[PARAM]\r\nWIDTH=5\r\n";
    // The NUL bytes come after the key that is written. Handling the text as a C string would end
    // it there and lose the rest.
    text += std::string(1000, '\0') + "\r\n";
    TempFolder::Write(path, text);
    ASSERT_TRUE(qv::WritePrivateProfileStringA("PARAM", "WIDTH", "7", path.c_str()));
    std::string expected = text;
    // Old and new value have the same length, so all other bytes must stay at their positions.
    expected.replace(expected.find("WIDTH=5"), 7, "WIDTH=7");
    EXPECT_EQ(TempFolder::Read(path), expected);
}

// --- TIniFile -----------------------------------------------------------------

struct IniValue {
    std::string text;  // the value text in the file; "<none>" for no key
    int integer;       // ReadInteger with the default 70
    bool flagOn;       // ReadBool with the default true
    bool flagOff;      // ReadBool with the default false
};

class IniFileRead : public ::testing::TestWithParam<IniValue> {};

// ReadBool is asked with both defaults to show where the answer comes from. A text that converts
// gives the same answer twice, true for any number but 0; one that does not gives each default
// back, as "yes" does with true and false.
TEST_P(IniFileRead, ConvertsByTheIntegerRule) {
    const IniValue& c = GetParam();
    TempFolder folder;
    const std::string path = folder.Path("Quorvel.ini");
    TempFolder::Write(path, c.text == "<none>" ? "[PARAM]\r\n" : "[PARAM]\r\nKEY=" + c.text + "\r\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("PARAM", "KEY", 70), c.integer);
    EXPECT_EQ(ini.ReadBool("PARAM", "KEY", true), c.flagOn);
    EXPECT_EQ(ini.ReadBool("PARAM", "KEY", false), c.flagOff);
}

// Hexadecimal may start with 0x, 0X, x or $, so 0x1F4 and $1F4 are both 500. Decimal must fit 32
// signed bits: 2147483648 is one too many and gives the default, while -2147483648 still fits.
// Hexadecimal may fill all 32 bits, so $FFFFFFFF is -1, but $100000000 needs a 33rd bit and gives
// the default. Characters left over, as in "500px", also give the default.
INSTANTIATE_TEST_SUITE_P(
    Values, IniFileRead,
    ::testing::Values(IniValue{"<none>", 70, true, false}, IniValue{"", 70, true, false},
                      IniValue{"500", 500, true, true}, IniValue{"0x1F4", 500, true, true},
                      IniValue{"0X1f4", 500, true, true}, IniValue{"$1F4", 500, true, true},
                      IniValue{"x1F4", 500, true, true}, IniValue{" 500", 500, true, true},
                      IniValue{"500px", 70, true, false}, IniValue{"5 00", 70, true, false},
                      IniValue{"+", 70, true, false}, IniValue{"0x", 70, true, false},
                      IniValue{"-20", -20, true, true}, IniValue{"2147483648", 70, true, false},
                      IniValue{"-2147483648", INT32_MIN, true, true}, IniValue{"$FFFFFFFF", -1, true, true},
                      IniValue{"$100000000", 70, true, false}, IniValue{"0", 0, false, false},
                      IniValue{"1", 1, true, true}, IniValue{"2", 2, true, true}, IniValue{"-1", -1, true, true},
                      IniValue{"yes", 70, true, false}, IniValue{"true", 70, true, false},
                      IniValue{"\"9\"", 9, true, true}, IniValue{"'0x10'", 16, true, true}));

// "EMPTY=" counts as a present key, so its empty text wins over the default. ReadInteger differs
// here: an empty text gives it the default.
TEST(IniFile, ReadStringGivesTheDefaultOnlyForAMissingKey) {
    TempFolder folder;
    const std::string path = folder.Path("Quorvel.ini");
    TempFolder::Write(path, "[PARAM]\r\nEMPTY=\r\nSET=abc\r\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("PARAM", "EMPTY", "d"), "");
    EXPECT_EQ(ini.ReadString("PARAM", "SET", "d"), "abc");
    EXPECT_EQ(ini.ReadString("PARAM", "NONE", "d"), "d");
    EXPECT_EQ(ini.FileName, path);
}

TEST(IniFile, WritesDecimalAndOneOrZero) {
    TempFolder folder;
    const std::string path = folder.Path("Quorvel.ini");
    TIniFile ini(path);
    EXPECT_FALSE(std::filesystem::exists(path)) << "creating the accessor does not touch the file";
    ini.WriteInteger("PARAM", "A", -20);
    // The smallest integer has no positive counterpart in 32 bits, so a conversion that first
    // negates the number would go wrong on it.
    ini.WriteInteger("PARAM", "B", INT32_MIN);
    ini.WriteBool("PARAM", "C", true);
    ini.WriteBool("PARAM", "D", false);
    ini.WriteString("PARAM", "E", "text");
    // The first write creates the file and the section, and the lines stand in the order of the
    // calls.
    EXPECT_EQ(TempFolder::Read(path), "[PARAM]\r\nA=-20\r\nB=-2147483648\r\nC=1\r\nD=0\r\nE=text\r\n");
}

TEST(IniFile, FailedWriteRaisesWithThePath) {
    TempFolder folder;
    const std::string path = folder.Path("Quorvel.ini");
    TempFolder::Write(path, "[PARAM]\r\nA=1\r\n");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    TIniFile ini(path);
    // Caught by hand because the message is checked as well as the type. FAIL returns from the
    // test if nothing was raised.
    try {
        ini.WriteInteger("PARAM", "A", 2);
        FAIL() << "no error raised";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.Message, path + " に書き込めません");
    }
    // EXPECT_THROW accepts derived types too, so this shows that a handler for the general
    // Exception also catches a failed write.
    EXPECT_THROW(ini.WriteBool("PARAM", "A", true), Exception);
    // Neither of the two failed writes may have changed the old value.
    EXPECT_EQ(TempFolder::Read(path), "[PARAM]\r\nA=1\r\n");
}

}  // namespace
