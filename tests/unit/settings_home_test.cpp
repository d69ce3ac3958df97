// The settings home of the desktop builds away from Windows: the file beside
// the program while its folder can be written, else the same name in the
// user's configuration folder; and the write error names the file tried.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/inistore/ini_profile.h"
#include "temp_folder.h"
#include "vcl/IniFiles.h"
#include "vcl/SysUtils.h"

namespace {

// Sets (or with nullopt removes) an environment variable for one test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

std::string Read(qv::ProfileServices& p, const std::string& file, const char* key) {
    char buffer[64];
    p.GetPrivateProfileStringA("PARAM", key, "-", buffer, sizeof buffer, file.c_str());
    return buffer;
}

class SettingsHome : public ::testing::Test {
protected:
    TempFolder program{"opt/quorvel"};
    TempFolder home;
    ScopedEnv xdg{"XDG_CONFIG_HOME", home.Path("config")};
    qv::SettingsHomeProfile profile;
    std::string file = program.Path("Quorvel.ini");
    std::string fallback = home.Path("config") + "/quorvel/Quorvel.ini";
};

}  // namespace

TEST_F(SettingsHome, AWritableFolderKeepsItsOwnFile) {
    EXPECT_EQ(profile.FileInUse(file), file);
    ASSERT_TRUE(profile.WritePrivateProfileStringA("PARAM", "WIDTH", "640", file.c_str()));
    EXPECT_EQ(TempFolder::Read(file), "[PARAM]\r\nWIDTH=640\r\n");
    EXPECT_FALSE(TempFolder::Read(fallback));
}

TEST_F(SettingsHome, AReadOnlyFolderSendsTheSettingsToTheConfigFolder) {
    TempFolder::Write(file, "[PARAM]\nWIDTH=111\nHEIGHT=222\n");
    ::chmod(program.Path().c_str(), 0555);
    EXPECT_EQ(profile.FileInUse(file), fallback);
    // Until the user's own copy exists, the file beside the program is read.
    EXPECT_EQ(Read(profile, file, "WIDTH"), "111");
    ASSERT_TRUE(profile.WritePrivateProfileStringA("PARAM", "WIDTH", "640", file.c_str()));
    EXPECT_EQ(TempFolder::Read(fallback), "[PARAM]\r\nWIDTH=640\r\n");
    EXPECT_EQ(TempFolder::Read(file), "[PARAM]\nWIDTH=111\nHEIGHT=222\n");
    struct stat st {};
    ASSERT_EQ(::stat((home.Path("config") + "/quorvel").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // From then on the copy is the settings file, whole.
    EXPECT_EQ(Read(profile, file, "WIDTH"), "640");
    EXPECT_EQ(Read(profile, file, "HEIGHT"), "-");
}

TEST_F(SettingsHome, AMissingFolderCountsAsOneThatCannotBeWritten) {
    const std::string nowhere = program.Path("gone/Quorvel.ini");
    EXPECT_EQ(profile.FileInUse(nowhere), fallback);
    EXPECT_TRUE(profile.WritePrivateProfileStringA("PARAM", "TOP", "1", nowhere.c_str()));
    EXPECT_EQ(Read(profile, nowhere, "TOP"), "1");
}

TEST_F(SettingsHome, TheConfigFolderFollowsTheBaseDirectoryRules) {
    ::chmod(program.Path().c_str(), 0555);
    struct Case {
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        std::string expected;
    };
    const Case cases[] = {
        {"/cfg", "/home/u", "/cfg/quorvel/Quorvel.ini"},
        {std::nullopt, "/home/u", "/home/u/.config/quorvel/Quorvel.ini"},
        {"", "/home/u", "/home/u/.config/quorvel/Quorvel.ini"},
        // A relative XDG_CONFIG_HOME is invalid under the XDG base directory rules and is ignored.
        {"relative/cfg", "/home/u", "/home/u/.config/quorvel/Quorvel.ini"},
        // Nowhere to go: the file keeps its place, and its write fails there.
        {std::nullopt, std::nullopt, file},
        {"relative", "also/relative", file},
    };
    for (const Case& c : cases) {
        ScopedEnv x("XDG_CONFIG_HOME", c.xdg);
        ScopedEnv h("HOME", c.home);
        EXPECT_EQ(profile.FileInUse(file), c.expected) << c.xdg.value_or("(unset)") << " " << c.home.value_or("(unset)");
    }
    ScopedEnv x("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv h("HOME", std::nullopt);
    EXPECT_FALSE(profile.WritePrivateProfileStringA("PARAM", "TOP", "1", file.c_str()));
}

TEST_F(SettingsHome, TheWriteErrorNamesTheFileActuallyTried) {
    ::chmod(program.Path().c_str(), 0555);
    // The configuration folder cannot be made either: a file is in its way.
    TempFolder::Write(home.Path("config"), "not a folder");
    qv::ProfileServices* previous = qv::SetProfile(&profile);
    try {
        TIniFile(file).WriteInteger("PARAM", "WIDTH", 1);
        ADD_FAILURE() << "the write did not fail";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.Message, fallback + " に書き込めません");
    }
    qv::SetProfile(previous);
    // The plain store names the file it was given.
    try {
        TIniFile(file).WriteInteger("PARAM", "WIDTH", 1);
        ADD_FAILURE() << "the write did not fail";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.Message, file + " に書き込めません");
    }
}

// An installed copy keeps its settings in the user's configuration folder
// even where it could write beside itself (root in /usr/bin).
TEST_F(SettingsHome, ASystemFolderSendsTheSettingsToTheConfigFolderEvenWhenWritable) {
    struct Case {
        std::string folder;
        bool system;
    };
    const std::vector<std::string> systemFolders = {"/usr", "/opt", program.Path("installed")};
    const Case cases[] = {
        {"/usr/bin", true},
        {"/usr/local/bin", true},
        {"/opt/quorvel/bin", true},
        {"/opt", true},
        {"/usr/../usr/bin", true},
        {program.Path("installed"), true},
        {program.Path("installed/bin"), true},
        {"/usrlocal/bin", false},
        {"/home/u/bin", false},
        {program.Path(), false},
        {"/tmp/quorvel", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qv::SettingsHomeProfile::InSystemFolder(c.folder, systemFolders), c.system) << c.folder;
    // A link into a system folder leads there.
    ::symlink("/usr/bin", program.Path("link").c_str());
    EXPECT_TRUE(qv::SettingsHomeProfile::InSystemFolder(program.Path("link"), systemFolders));
    // The defaults name the folders packages install into.
    EXPECT_TRUE(qv::SettingsHomeProfile::InSystemFolder("/usr/bin", qv::SettingsHomeProfile::SystemFolders()));
    EXPECT_TRUE(qv::SettingsHomeProfile::InSystemFolder("/bin", qv::SettingsHomeProfile::SystemFolders()));
    EXPECT_FALSE(qv::SettingsHomeProfile::InSystemFolder(program.Path(), qv::SettingsHomeProfile::SystemFolders()));
}
