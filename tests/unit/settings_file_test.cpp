// LoadSettings and SaveSettings on real files in a temporary folder that the
// simulated kernel gives as the executable's folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/SettingsFile.h"
#include "platform/profile.h"
#include "profile_cases.h"
#include "program_fixture.h"
#include "temp_folder.h"
#include "vcl/SysUtils.h"

namespace {

// The settings record by key, booleans as 0 / 1.
using Record = std::map<std::string, int>;

// The keys in the order of the file, with the record's defaults.
const std::vector<std::pair<std::string, int>> kKeys = {
    {"WIDTH", 0},  {"HEIGHT", 0}, {"PARAM1", 0}, {"PARAM2", 0}, {"PARAM3", 0}, {"PARAMC", 0},    {"LEFT", 1},
    {"TOP", 0},    {"FLAG0", 1},  {"FLAG1", 0},  {"FLAG2", 0},  {"FLAG3", 0},  {"OFFSET_X", 70}, {"OFFSET_Y", 50},
};

// Built from the same table that gives the order of the file, so a key added to the table is
// expected by each comparison with the defaults as well.
Record Defaults() {
    Record r;
    for (const auto& [key, value] : kKeys) r[key] = value;
    return r;
}

// The lines SaveSettings adds for the keys a file lacks, in order.
std::string KeyLines(const Record& record, const std::vector<std::string>& skip = {},
                     const std::string& lineEnd = "\r\n") {
    std::string text;
    for (const auto& [key, unused] : kKeys) {
        // Keys to skip are those the file has already; they keep their line where it is. The
        // comparison is exact, so callers pass the table's upper case names even when the file
        // spells them differently.
        if (std::find(skip.begin(), skip.end(), key) != skip.end()) continue;
        // at throws when the record lacks the key, so an incomplete record stops the test instead
        // of passing as 0. With the defaults, OFFSET_X gives "OFFSET_X=70" and the line end.
        text += key + "=" + std::to_string(record.at(key)) + lineEnd;
    }
    return text;
}

class SettingsFileTest : public ProgramTest {
protected:
    // The fixture's simulated kernel puts the executable in this test's folder.
    SettingsFileTest() { kernel.SetModuleFileName(folder.Path("Quorvel.exe")); }

    std::string IniPath() const { return folder.Path("Quorvel.ini"); }
    // No value means there is no file, which the tests keep apart from an empty file.
    std::optional<std::string> IniText() const { return TempFolder::Read(IniPath()); }

    // Read straight from the form, not by way of the file, so a mistake in loading or saving
    // cannot hide here. The bool fields become 0 or 1, the same form the file uses.
    Record Fields() const {
        return {{"WIDTH", form->SizeWidth},
                {"HEIGHT", form->SizeHeight},
                {"PARAM1", form->ArrangeMethod},
                {"PARAM2", form->TileLayout},
                {"PARAM3", form->SizeMode},
                {"PARAMC", form->CloseMode},
                {"LEFT", form->LeaveLeft},
                {"TOP", form->LeaveTop},
                {"FLAG0", form->WatchTopLeft},
                {"FLAG1", form->WatchTopRight},
                {"FLAG2", form->WatchBottomLeft},
                {"FLAG3", form->WatchBottomRight},
                {"OFFSET_X", form->OffsetX},
                {"OFFSET_Y", form->OffsetY}};
    }
    // The record must hold all fourteen keys, since at throws on a missing one. For the bool
    // fields anything but 0 counts as true.
    void SetFields(const Record& r) {
        form->SizeWidth = r.at("WIDTH");
        form->SizeHeight = r.at("HEIGHT");
        form->ArrangeMethod = r.at("PARAM1");
        form->TileLayout = r.at("PARAM2");
        form->SizeMode = r.at("PARAM3");
        form->CloseMode = r.at("PARAMC");
        form->LeaveLeft = r.at("LEFT") != 0;
        form->LeaveTop = r.at("TOP") != 0;
        form->WatchTopLeft = r.at("FLAG0") != 0;
        form->WatchTopRight = r.at("FLAG1") != 0;
        form->WatchBottomLeft = r.at("FLAG2") != 0;
        form->WatchBottomRight = r.at("FLAG3") != 0;
        form->OffsetX = r.at("OFFSET_X");
        form->OffsetY = r.at("OFFSET_Y");
    }
    // Values no file in these tests holds, so a field LoadSettings forgot shows.
    void Scramble() {
        Record r;
        // A bool has no third value to serve as a marker, so each one gets the opposite of its
        // default: LEFT becomes 0 and TOP becomes 1. The loop after this one overwrites the
        // numeric keys with 4242.
        for (const auto& [key, value] : kKeys) r[key] = value == 1 ? 0 : 1;
        for (const char* key : {"WIDTH", "HEIGHT", "PARAM1", "PARAM2", "PARAM3", "PARAMC", "OFFSET_X", "OFFSET_Y"})
            r[key] = 4242;
        SetFields(r);
    }

    // Although declared last, it is ready when the constructor's body asks it for a path, because
    // members are initialized before the body runs.
    TempFolder folder;
};

// Scrambling first proves that loading really assigns the defaults to all fields; a form that
// already had them would pass without it. Loading alone must not leave a file behind.
TEST_F(SettingsFileTest, FirstRunTakesTheDefaultsAndCreatesNoFile) {
    Scramble();
    form->LoadSettings();
    EXPECT_EQ(Fields(), Defaults());
    EXPECT_FALSE(IniText().has_value());
}

// The fifteen lines are the section name and the fourteen keys. Comparing with both the stored
// text and the one built from the table also keeps these two from drifting apart.
TEST_F(SettingsFileTest, FirstExitWritesTheFifteenLines) {
    form->LoadSettings();
    form->SaveSettings();
    EXPECT_EQ(IniText(), profile_cases::FirstRunFile());
    EXPECT_EQ(IniText(), "[PARAM]\r\n" + KeyLines(Defaults()));
}

// Each value differs from its key's default, so a key that was not written, or not found again,
// would show. The ends of the int range and a PARAM2 of 9 must come back unchanged: saving and
// loading do not clamp.
TEST_F(SettingsFileTest, EveryValueSurvivesSaveAndLoad) {
    Record r = {{"WIDTH", 640},         {"HEIGHT", -1}, {"PARAM1", 2},      {"PARAM2", 9},   {"PARAM3", 1},
                {"PARAMC", 3},          {"LEFT", 0},    {"TOP", 1},         {"FLAG0", 0},    {"FLAG1", 1},
                {"FLAG2", 1},           {"FLAG3", 1},   {"OFFSET_X", INT_MIN}, {"OFFSET_Y", INT_MAX}};
    SetFields(r);
    form->SaveSettings();
    Scramble();
    form->LoadSettings();
    EXPECT_EQ(Fields(), r);
    EXPECT_EQ(IniText(), "[PARAM]\r\n" + KeyLines(r));
}

struct ValueCase {
    std::string line;     // the key's line in a hand-edited file
    std::string key;
    int value;            // what LoadSettings makes of it
    std::string written;  // the line SaveSettings leaves in its place
};

// GoogleTest finds this function by the type of its argument and prints the file's line for a
// failing case; without it the report would fall back on a generic dump of the struct.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.line; }

class SettingsValue : public SettingsFileTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(SettingsValue, ReadsAsTheRuleSaysAndIsWrittenBackInPlace) {
    const ValueCase& c = GetParam();
    TempFolder::Write(IniPath(), "[PARAM]\r\n" + c.line + "\r\n");
    Scramble();
    form->LoadSettings();
    Record expected = Defaults();
    // The file has one key only, so the thirteen others must take their defaults, whatever the
    // text of that one.
    expected[c.key] = c.value;
    EXPECT_EQ(Fields(), expected);

    form->SaveSettings();
    // The edited line stays first, right under the section name, and the thirteen missing keys
    // follow it in table order. A key that was rewritten must not be added a second time.
    EXPECT_EQ(IniText(), "[PARAM]\r\n" + c.written + "\r\n" + KeyLines(expected, {c.key}));
}

// 0x, 0X, $ and x all start a hexadecimal number: 1F4 is 256 + 240 + 4 = 500. Text that is not
// wholly a number gives the key's default, hence 0 for "500px" but 1 for "LEFT=yes". 2147483648 is
// one above INT_MAX and gives the default 50, while $FFFFFFFF fits in 32 bits and reads as -1;
// $100000000 does not fit. For the bool keys any number but 0 is 1. Blanks around the equals sign
// survive the save, quotes do not.
INSTANTIATE_TEST_SUITE_P(
    HandEdited, SettingsValue,
    ::testing::Values(ValueCase{"WIDTH=0x1F4", "WIDTH", 500, "WIDTH=500"},
                      ValueCase{"WIDTH=0X1f4", "WIDTH", 500, "WIDTH=500"},
                      ValueCase{"WIDTH=$1F4", "WIDTH", 500, "WIDTH=500"},
                      ValueCase{"WIDTH=x1F4", "WIDTH", 500, "WIDTH=500"},
                      ValueCase{"WIDTH= 500", "WIDTH", 500, "WIDTH= 500"},
                      ValueCase{"WIDTH=500px", "WIDTH", 0, "WIDTH=0"},
                      ValueCase{"WIDTH=5 00", "WIDTH", 0, "WIDTH=0"},
                      ValueCase{"WIDTH=+", "WIDTH", 0, "WIDTH=0"},
                      ValueCase{"WIDTH=", "WIDTH", 0, "WIDTH=0"},
                      ValueCase{"OFFSET_X=-20", "OFFSET_X", -20, "OFFSET_X=-20"},
                      ValueCase{"PARAM2=9", "PARAM2", 9, "PARAM2=9"},
                      ValueCase{"PARAM1=7", "PARAM1", 7, "PARAM1=7"},
                      ValueCase{"OFFSET_Y=2147483648", "OFFSET_Y", 50, "OFFSET_Y=50"},
                      ValueCase{"OFFSET_Y=-2147483648", "OFFSET_Y", INT_MIN, "OFFSET_Y=-2147483648"},
                      ValueCase{"OFFSET_Y=$FFFFFFFF", "OFFSET_Y", -1, "OFFSET_Y=-1"},
                      ValueCase{"OFFSET_Y=$100000000", "OFFSET_Y", 50, "OFFSET_Y=50"},
                      ValueCase{"OFFSET_X=\"30\"", "OFFSET_X", 30, "OFFSET_X=30"},
                      ValueCase{"LEFT=2", "LEFT", 1, "LEFT=1"},
                      ValueCase{"LEFT=-1", "LEFT", 1, "LEFT=1"},
                      ValueCase{"LEFT=yes", "LEFT", 1, "LEFT=1"},
                      ValueCase{"LEFT=0", "LEFT", 0, "LEFT=0"},
                      ValueCase{"TOP=yes", "TOP", 0, "TOP=0"},
                      ValueCase{"TOP=0x10", "TOP", 1, "TOP=1"},
                      ValueCase{"FLAG0=0", "FLAG0", 0, "FLAG0=0"},
                      ValueCase{"FLAG3=1", "FLAG3", 1, "FLAG3=1"},
                      ValueCase{"width = 640", "WIDTH", 640, "width = 640"},
                      ValueCase{"PARAMC=-5", "PARAMC", -5, "PARAMC=-5"}));

// Section and key names are matched without regard to case. Only the value is replaced on saving,
// so "width" and "Offset_X" keep their spelling and no second, upper case line appears for them.
TEST_F(SettingsFileTest, LowerCaseNamesAreFoundAndKeepTheirSpelling) {
    TempFolder::Write(IniPath(), "[param]\r\nwidth=640\r\nOffset_X=10\r\nleft=0\r\n");
    form->LoadSettings();
    Record expected = Defaults();
    expected["WIDTH"] = 640;
    expected["OFFSET_X"] = 10;
    expected["LEFT"] = 0;
    EXPECT_EQ(Fields(), expected);

    form->SizeWidth = 800;
    form->SaveSettings();
    expected["WIDTH"] = 800;
    EXPECT_EQ(IniText(), "[param]\r\nwidth=800\r\nOffset_X=10\r\nleft=0\r\n" +
                             KeyLines(expected, {"WIDTH", "OFFSET_X", "LEFT"}));
}

TEST_F(SettingsFileTest, OtherSectionsCommentsAndForeignKeysAreKept) {
    const std::string before =
        "; Quorvel settings, edited by hand\r\n"
        "[Window]\r\n"
        "WIDTH=1\r\n"
        "\r\n"
        "[PARAM]\r\n"
        "; the arrangement\r\n"
        "PARAM1=1\r\n"
        "COLOR=red\r\n"
        "\r\n"
        "[Later]\r\n"
        "X=y\n";
    TempFolder::Write(IniPath(), before);
    form->LoadSettings();
    Record expected = Defaults();
    expected["PARAM1"] = 1;
    EXPECT_EQ(Fields(), expected) << "WIDTH of another section is not ours";

    form->ArrangeMethod = 2;
    form->SaveSettings();
    expected["PARAM1"] = 2;
    // PARAM1 changes where it stands. The missing keys go after COLOR=red, the last line with text
    // in the section, and before the blank line, so the gap in front of [Later] stays. They end in
    // CR LF like the first line, while the last line keeps its lone LF.
    const std::string after =
        "; Quorvel settings, edited by hand\r\n"
        "[Window]\r\n"
        "WIDTH=1\r\n"
        "\r\n"
        "[PARAM]\r\n"
        "; the arrangement\r\n"
        "PARAM1=2\r\n"
        "COLOR=red\r\n" +
        KeyLines(expected, {"PARAM1"}) +
        "\r\n"
        "[Later]\r\n"
        "X=y\n";
    EXPECT_EQ(IniText(), after);
}

// Reading and writing must agree on which line counts. If the save changed the second WIDTH, or
// put its keys into the second section, the next load would return the old values.
TEST_F(SettingsFileTest, DuplicateKeysAndASecondSection) {
    const std::string before = "[PARAM]\r\nWIDTH=1\r\nWIDTH=2\r\n[PARAM]\r\nHEIGHT=3\r\n";
    TempFolder::Write(IniPath(), before);
    form->LoadSettings();
    EXPECT_EQ(form->SizeWidth, 1) << "the first line of a key wins";
    EXPECT_EQ(form->SizeHeight, 0) << "only the first section counts";

    form->SizeWidth = 5;
    form->SaveSettings();
    // Taken after the change, so it holds WIDTH 5 and HEIGHT 0. HEIGHT=0 is therefore added to the
    // first section, while HEIGHT=3 in the second is neither read nor altered.
    Record expected = Fields();
    EXPECT_EQ(IniText(), "[PARAM]\r\nWIDTH=5\r\nWIDTH=2\r\n" + KeyLines(expected, {"WIDTH"}) +
                             "[PARAM]\r\nHEIGHT=3\r\n");
    Scramble();
    form->LoadSettings();
    EXPECT_EQ(Fields(), expected);
}

// The three bytes in front must not hide the section name, and a lone CR ends a line just as LF
// does. The last line has no end at all, so one is put there before the first added key; otherwise
// that key would run into "HEIGHT=480".
TEST_F(SettingsFileTest, ByteOrderMarkAndLineEndsOfOtherEditors) {
    TempFolder::Write(IniPath(), "\xEF\xBB\xBF[PARAM]\nWIDTH=640\rHEIGHT=480");
    form->LoadSettings();
    EXPECT_EQ(form->SizeWidth, 640);
    EXPECT_EQ(form->SizeHeight, 480);
    form->SaveSettings();
    // The keys added end as the file's first line does.
    EXPECT_EQ(IniText(),
              "\xEF\xBB\xBF[PARAM]\nWIDTH=640\rHEIGHT=480\n" + KeyLines(Fields(), {"WIDTH", "HEIGHT"}, "\n"));
}

// A file kept with LF line ends (as a Linux editor keeps it) stays so when
// the keys it lacks are added; one with CR LF or CR line ends keeps those.
TEST_F(SettingsFileTest, KeysAddedEndAsTheFilesOwnLines) {
    for (const std::string end : {"\n", "\r\n", "\r"}) {
        // The first line is a comment outside the section, so the line end is taken from the file
        // as a whole and not from the lines of [PARAM].
        const std::string own = "; mine" + end + "[PARAM]" + end + "WIDTH=640" + end;
        TempFolder::Write(IniPath(), own);
        form->LoadSettings();
        form->SaveSettings();
        EXPECT_EQ(IniText(), own + KeyLines(Fields(), {"WIDTH"}, end)) << ::testing::PrintToString(end);
    }
}

TEST_F(SettingsFileTest, ReadOnlyFileRaisesTheErrorAndLeavesEverythingAsItWas) {
    TempFolder::Write(IniPath(), profile_cases::FirstRunFile());
    ASSERT_EQ(::chmod(IniPath().c_str(), 0444), 0);
    form->LoadSettings();
    form->SizeWidth = 640;
    form->OffsetX = 0;
    // Kept to show that a failed save does not reset or reload the fields. The user's changes have
    // to live on in memory for a later save to write them.
    const Record inMemory = Fields();
    try {
        form->SaveSettings();
        // Reached only when SaveSettings returns normally. FAIL leaves the test at once, so the
        // checks further down never run after a save that should not have worked.
        FAIL() << "no error raised";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.Message, IniPath() + " に書き込めません");
    }
    EXPECT_EQ(Fields(), inMemory);
    EXPECT_EQ(IniText(), profile_cases::FirstRunFile());

    // Once the file can be written again, the next exit works.
    ASSERT_EQ(::chmod(IniPath().c_str(), 0644), 0);
    form->SaveSettings();
    EXPECT_EQ(IniText(), "[PARAM]\r\n" + KeyLines(inMemory));
}

TEST_F(SettingsFileTest, ReadOnlyFolderRaisesTheError) {
    // Without the write permission on the folder no new file can be made in it. The read-only file
    // of the test before is the other way for a save to fail, and both give the same message.
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0555), 0);
    form->LoadSettings();
    EXPECT_THROW(
        {
            try {
                form->SaveSettings();
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message, IniPath() + " に書き込めません");
                // The bare throw passes on the same exception with its real type, so EXPECT_THROW
                // can still tell an EIniFileException from another Exception after the message has
                // been compared.
                throw;
            }
        },
        EIniFileException);
    EXPECT_FALSE(IniText().has_value());
}

// The real profile functions, but the write of one key fails.
class FailingProfile : public qv::ProfileServices {
public:
    explicit FailingProfile(std::string key) : failingKey(std::move(key)) {}
    qv::DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* fallback, char* buffer,
                                       qv::DWORD size, const char* file) override {
        return qv::DefaultProfile().GetPrivateProfileStringA(section, key, fallback, buffer, size, file);
    }
    qv::BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                        const char* file) override {
        // Recorded before the check for the failing key, so a refused write is listed too and is
        // the last entry when the save stops there.
        writes.push_back(key);
        // The refused write never reaches the file, but the keys before it have been written for
        // real. That leaves the half-written state which the save must undo.
        if (key == failingKey) return qv::FALSE;
        return qv::DefaultProfile().WritePrivateProfileStringA(section, key, value, file);
    }
    // Copying and putting back go to the real functions, so the tests exercise the actual
    // restoring of the file and not an imitation.
    qv::FileCopy CopyOf(const std::string& file) override { return qv::DefaultProfile().CopyOf(file); }
    bool PutBack(const qv::FileCopy& copy) override { return qv::DefaultProfile().PutBack(copy); }
    std::string failingKey;
    std::vector<std::string> writes;
};

// A save is whole or not at all: whichever key fails, the file is left as
// it was before the save (no file stays no file), and the record in memory
// is unchanged. The next try writes from the first key anew.
TEST_F(SettingsFileTest, AFailedSaveLeavesTheFileAsItWas) {
    const std::optional<std::string> files[] = {std::nullopt, "; mine\n[PARAM]\nWIDTH=5\nKEEP=me\n"};
    for (const std::optional<std::string>& file : files) {
        // The first, the seventh and the last key of the table. A failure at WIDTH comes before
        // anything is written, one at LEFT after six writes and one at OFFSET_Y after thirteen,
        // nearly a whole file to take back.
        for (const char* failing : {"WIDTH", "LEFT", "OFFSET_Y"}) {
            const std::string at = std::string(failing) + (file ? " in a file" : " without a file");
            // The pass before ended with a save that worked, so its file has to go first. Removing
            // a file that does not exist is no error.
            std::filesystem::remove(IniPath());
            if (file) TempFolder::Write(IniPath(), *file);
            FailingProfile profile(failing);
            qv::SetProfile(&profile);
            form->SizeWidth = 640;
            form->LeaveLeft = false;
            form->OffsetY = 7;
            const Record inMemory = Fields();
            EXPECT_THROW(form->SaveSettings(), EIniFileException) << at;
            // The profile lives only until the end of this pass, so it has to be taken out before
            // then. EXPECT_THROW does not leave the test when it fails, which means this line is
            // reached in that case as well.
            qv::SetProfile(nullptr);

            EXPECT_EQ(profile.writes.back(), failing) << at << ": the save stops at the key that fails";
            EXPECT_EQ(IniText(), file) << at;
            EXPECT_EQ(Fields(), inMemory) << at;
            // A copy or temporary file left in the folder would show in this list, even if the
            // settings file itself were right.
            EXPECT_EQ(folder.Names(), file ? std::vector<std::string>{"Quorvel.ini"} : std::vector<std::string>{})
                << at << ": nothing left beside it";

            // Runs on the default profile, with the fields as the failed save left them. Loading
            // afterwards proves that all fourteen keys were written, including those that came
            // before the failure.
            form->SaveSettings();
            EXPECT_EQ(form->SizeWidth, 640);
            form->LoadSettings();
            EXPECT_EQ(Fields(), inMemory) << at;
        }
    }
}

TEST_F(SettingsFileTest, ReadsAndWritesGoThroughTheProfileInTableOrder) {
    // The empty name equals none of the fourteen keys, so each write is passed on. The list
    // compared below also shows that a save writes every key once, whether or not its value has
    // changed.
    FailingProfile profile("");  // fails nothing; records the writes
    qv::SetProfile(&profile);
    form->SaveSettings();
    qv::SetProfile(nullptr);
    std::vector<std::string> keys;
    for (const auto& [key, unused] : kKeys) keys.push_back(key);
    EXPECT_EQ(profile.writes, keys);
}

// Loading treats a folder of that name like a missing file and takes the defaults, since the
// program must be able to start. Saving has no such way out and must report the error.
TEST_F(SettingsFileTest, FolderInPlaceOfTheFile) {
    std::filesystem::create_directory(IniPath());
    Scramble();
    form->LoadSettings();
    EXPECT_EQ(Fields(), Defaults()) << "loading cannot fail";
    EXPECT_THROW(form->SaveSettings(), EIniFileException);
}

// Loads from one folder and saves to another, which only works if neither method keeps a path from
// earlier. WIDTH 333 travels along in the record, and the file it came from must stay as it was.
TEST_F(SettingsFileTest, PathIsWorkedOutAfreshByEachMethod) {
    TempFolder other;
    TempFolder::Write(other.Path("Quorvel.ini"), "[PARAM]\r\nWIDTH=333\r\n");
    kernel.SetModuleFileName(other.Path("Quorvel.exe"));
    form->LoadSettings();
    EXPECT_EQ(form->SizeWidth, 333);

    kernel.SetModuleFileName(folder.Path("Quorvel.exe"));
    form->SaveSettings();
    EXPECT_EQ(IniText(), "[PARAM]\r\n" + KeyLines(Fields()));
    EXPECT_EQ(TempFolder::Read(other.Path("Quorvel.ini")), "[PARAM]\r\nWIDTH=333\r\n");
}

TEST_F(SettingsFileTest, FolderNamedBeyondAscii) {
    // Blanks, Japanese and Greek letters and a character that takes four bytes in UTF-8 must all
    // come through the path unharmed. Save and load are both run, as each works out the path for
    // itself.
    TempFolder named("ウインドウ整頓 Ωμέγα 😀");
    kernel.SetModuleFileName(named.Path("Quorvel.exe"));
    form->OffsetX = 12;
    form->SaveSettings();
    EXPECT_EQ(TempFolder::Read(named.Path("Quorvel.ini")), "[PARAM]\r\n" + KeyLines(Fields()));
    Scramble();
    form->LoadSettings();
    EXPECT_EQ(form->OffsetX, 12);
}

// A plain function of the executable's path, so it needs no form, no simulated kernel and no real
// file, and paths in Windows style can be tried on any system.
TEST(SettingsFilePath, BesideTheExecutable) {
    const struct {
        const char* exe;
        const char* ini;
    } cases[] = {
        {"C:\\Program Files\\Quorvel\\Quorvel.exe", "C:\\Program Files\\Quorvel\\Quorvel.ini"},
        {"C:\\Quorvel.exe", "C:\\Quorvel.ini"},
        {"D:\\tools\\QUORVEL.EXE", "D:\\tools\\Quorvel.ini"},
        {"\\\\server\\share\\Quorvel.exe", "\\\\server\\share\\Quorvel.ini"},
        {"\\\\?\\C:\\very\\long\\Quorvel.exe", "\\\\?\\C:\\very\\long\\Quorvel.ini"},
        {"C:\\dir.with.dots\\Quorvel.exe", "C:\\dir.with.dots\\Quorvel.ini"},
        {"C:\\ウインドウ\\Quorvel.exe", "C:\\ウインドウ\\Quorvel.ini"},
        {"C:Quorvel.exe", "C:\\Quorvel.ini"},
        {"/tmp/quorvel/Quorvel.exe", "/tmp/quorvel/Quorvel.ini"},
        {"/Quorvel.exe", "/Quorvel.ini"},
        {"Quorvel.exe", "Quorvel.ini"},
    };
    for (const auto& c : cases) EXPECT_EQ(SettingsFilePath(c.exe), c.ini) << c.exe;
}

}  // namespace
