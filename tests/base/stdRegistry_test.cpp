/*
 * Runs the registry calls against an ini file in a temporary folder, so no test touches the user's
 * own settings. A key must be opened before values can be read or written, and the open key is
 * shared state that the fixture closes after each test. Opening with a version other than the
 * stored one drops the key's values. Getters fall back to the caller's default when a value is
 * missing or unreadable.
 */
#include <gtest/gtest.h>

#include "base/stdRegistry.h"
#include "support/testTempDir.h"

#include <cstring>

namespace {

const char* const KEY = "Software\\Test\\Game\\v1.0";

// The order of the members matters: xdg is built from dir's path, so dir must be declared first,
// and it is destroyed last.
struct StdRegistryFixture : testing::Test {
    TestTempDir dir;
    TestScopedEnv xdg{"XDG_CONFIG_HOME", dir.Path().c_str()};
    void TearDown() override { stdRegistry_Close(); }
};

}  // namespace

TEST_F(StdRegistryFixture, OpenCreatesTheKeyFileAndVersion)
{
    // Open gives 0 on success, while the getters and setters give 1.
    EXPECT_EQ(stdRegistry_Open(PLATREGISTRY_HKEY_LOCAL_MACHINE, KEY, "0.1"), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.File("corvane/registry.ini")));
    char buf[16] = "";
    EXPECT_EQ(stdRegistry_GetString("Version", buf, sizeof buf, nullptr), 1);
    EXPECT_STREQ(buf, "0.1");
}

TEST_F(StdRegistryFixture, ValuesRoundTripAndMissingOnesGiveDefaults)
{
    stdRegistry_Open(PLATREGISTRY_HKEY_LOCAL_MACHINE, KEY, "0.1");
    EXPECT_EQ(stdRegistry_GetInt("InstallType", 2), 2);
    EXPECT_EQ(stdRegistry_SetInt("InstallType", -5), 1);
    // Value names are matched without regard to case.
    EXPECT_EQ(stdRegistry_GetInt("installtype", 2), -5);
    EXPECT_EQ(stdRegistry_SetFloat("Scale", 0.25f), 1);
    // 0.25 is an exact binary fraction, so an exact comparison is fair here.
    EXPECT_EQ(stdRegistry_GetFloat("Scale", 1.0f), 0.25f);
    EXPECT_EQ(stdRegistry_SetString("CDDrive", "D:"), 1);
    char buf[8];
    EXPECT_EQ(stdRegistry_GetString("CDDrive", buf, sizeof buf, ""), 1);
    EXPECT_STREQ(buf, "D:");
    // A string read as an integer is not 4 bytes: the default.
    EXPECT_EQ(stdRegistry_GetInt("CDDrive", 9), 9);
}

TEST_F(StdRegistryFixture, MissingStringWithNullDefaultLeavesTheBuffer)
{
    stdRegistry_Open(PLATREGISTRY_HKEY_LOCAL_MACHINE, KEY, "0.1");
    char buf[8] = "keep";
    EXPECT_EQ(stdRegistry_GetString("Nothing", buf, sizeof buf, nullptr), 0);
    EXPECT_STREQ(buf, "keep");
    // The result tells whether the value was stored, not whether the buffer was filled: the
    // default is copied, cut to two characters and a terminator, and the call still gives 0.
    EXPECT_EQ(stdRegistry_GetString("Nothing", buf, 3, "default"), 0);
    EXPECT_STREQ(buf, "de");
}

TEST_F(StdRegistryFixture, AnotherVersionEmptiesTheKey)
{
    stdRegistry_Open(PLATREGISTRY_HKEY_LOCAL_MACHINE, KEY, "0.0");
    stdRegistry_SetInt("InstallType", 1);
    stdRegistry_SetString("CDDrive", "E:");
    stdRegistry_Close();

    stdRegistry_Open(PLATREGISTRY_HKEY_LOCAL_MACHINE, KEY, "0.1");
    // 1 was stored under version 0.0, so 2 can only be the default.
    EXPECT_EQ(stdRegistry_GetInt("InstallType", 2), 2);
    char buf[8] = "";
    EXPECT_EQ(stdRegistry_GetString("CDDrive", buf, sizeof buf, ""), 0);
    EXPECT_STREQ(buf, "");
    stdRegistry_SetInt("InstallType", 1);
    stdRegistry_Close();

    // The same version keeps the values.
    stdRegistry_Open(PLATREGISTRY_HKEY_LOCAL_MACHINE, KEY, "0.1");
    EXPECT_EQ(stdRegistry_GetInt("InstallType", 2), 1);
}

TEST_F(StdRegistryFixture, HandWrittenValuesAndClosedKey)
{
    dir.Write("corvane/registry.ini", "");  // folder first
    std::filesystem::create_directories(dir.File("corvane"));
    // The Version line must equal the version opened below, or the key would be emptied and
    // NoBlood lost with it.
    dir.Write("corvane/registry.ini",
              "[HKEY_LOCAL_MACHINE\\Software\\Test\\Game\\v1.0]\n"
              "Version=sz:0.1\n"
              "NoBlood=dword:1\n"
              "Bad=dword:zz\n"
              "Odd=hex:0102030\n");
    stdRegistry_Open(PLATREGISTRY_HKEY_LOCAL_MACHINE, KEY, "0.1");
    EXPECT_EQ(stdRegistry_GetInt("NoBlood", 0), 1);
    EXPECT_EQ(stdRegistry_GetInt("Bad", 7), 7);
    // Seven hex digits do not make whole bytes, so the default comes back.
    EXPECT_EQ(stdRegistry_GetInt("Odd", 7), 7);
    stdRegistry_Close();
    // With the key closed the stored 1 is out of reach, and a write is refused.
    EXPECT_EQ(stdRegistry_GetInt("NoBlood", 0), 0);
    EXPECT_EQ(stdRegistry_SetInt("NoBlood", 1), 0);
}
