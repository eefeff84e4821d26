/*
 * Checks the program's entry layer inside the test process: command-line parsing, start and stop,
 * the options file, the registry values, the window procedure, the instance lock and the error
 * box. The code under test keeps its state in globals, so the fixture puts them back to a known
 * state around each test and points the options file at a temporary folder. Most startup tests
 * follow the program's own order: reset, parse, choose the chronicle, start, stop. Where a second
 * process matters, a test forks a child and reads the result through a pipe or an exit status.
 */
#include <gtest/gtest.h>

#include "Game/AI/aiMain.h"
#include "Game/Main/mainPlatform.h"
#include "Render/renderOptions.h"
#include "Gameutil/gameString.h"
#include "base/stdFile.h"
#include "platform/platMessageBox.h"
#include "base/stdIni.h"
#include "base/stdRegistry.h"
#include "support/testSandbox.h"
#include "support/testTempDir.h"

#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every test runs in its own folder with its own configuration and runtime
// folders, starting from the program's initial state.
struct MainPlatformFixture : testing::Test {
    // Declared first because the environment settings below use its path, and members are built in
    // order of declaration. They are destroyed in reverse, so the folder object outlives them.
    TestTempDir dir;
    TestScopedEnv xdg{"XDG_CONFIG_HOME", dir.Path().c_str()};
    TestScopedEnv runtime{"XDG_RUNTIME_DIR", dir.Path().c_str()};
    TestScopedEnv video{"SDL_VIDEODRIVER", "dummy"};

    // Gives each test the same starting values: sound and cutscenes on, no second character, no
    // names, default options. Tests that parse more than one line rely on this only for the first;
    // later lines build on what the earlier ones set.
    void SetUp() override
    {
        StdIni::SetFilePath(dir.File("lirenne.ini").c_str());
        gameOptions = GameOptions{};
        mainPlatform_bSound = 1;
        mainPlatform_bCutscenes = 1;
        mainPlatform_bMd = 0;
        mainPlatform_levelName[0] = mainPlatform_sceneName[0] = mainPlatform_chronicleName[0] = '\0';
        renderOptions.SetDefaults();
        mainPlatform_ResetStartup();
        aiMain_dwMainFlags = 0;
        platWindow_Reset();
        platWindow_ReleaseInstanceLock();
    }
    void TearDown() override
    {
        // A chronicle or level named here would start a new game in the next
        // test that opens the game.
        mainPlatform_bChronicleArg = mainPlatform_bLevelArg = mainPlatform_bSceneArg = 0;
        // "-md" parsed here would make the next new game's character another.
        mainPlatform_bMd = 0;
        // What a test or the options put in the AI's flags (bit 0x1 stops
        // every actor's thinking) would steer the next test's fighters.
        aiMain_dwMainFlags = 0;
        stdRegistry_Close();
        platWindow_Reset();
        platWindow_ReleaseInstanceLock();
        // TearDown runs before the members are destroyed, so the options path leaves the temporary
        // folder while that folder still exists.
        StdIni::SetFilePath(testSandbox_IniPath());
    }
};

}  // namespace

TEST_F(MainPlatformFixture, CommandLineOptionsTakeEitherPrefixAndAnyCase)
{
    // One line mixes both prefixes with upper, lower and mixed case. Sound and cutscenes start at
    // 1 in SetUp, so their zeros can come only from this parse.
    mainPlatform_ParseCommandLine("/WINDOW -DevMode /console -NoSound /nocutscenes -md");
    EXPECT_TRUE(renderOptions.renderFlags & RENDER_FLAG_WINDOWED);
    EXPECT_TRUE(gameOptions.flags[0] & GAMEOPTIONS_DEVMODE);
    EXPECT_TRUE(gameOptions.flags[0] & GAMEOPTIONS_CONSOLE);
    EXPECT_EQ(mainPlatform_bSound, 0u);
    EXPECT_EQ(mainPlatform_bCutscenes, 0u);
    EXPECT_EQ(mainPlatform_bMd, 1u);

    // There is no reset between the two parses: the windowed bit set by the first line is still
    // there, and "-full" has to clear it.
    mainPlatform_ParseCommandLine("-full");
    EXPECT_FALSE(renderOptions.renderFlags & RENDER_FLAG_WINDOWED);
}

// A start in the same process reads its own command line: nothing the last
// one asked for (no cutscenes, the other character, a level) is kept.
TEST_F(MainPlatformFixture, AStartTakesNothingOfTheLastStartsCommandLine)
{
    // The two assertions after this parse prove that it took effect; without them the checks for
    // empty names below could pass although nothing had ever been set.
    mainPlatform_ParseCommandLine("-nocutscenes -md -level lair.kil -scene lair.kss -chron other");
    ASSERT_EQ(mainPlatform_bCutscenes, 0u);
    ASSERT_STREQ(mainPlatform_levelName, "lair.kil");
    mainPlatform_ResetStartup();
    mainPlatform_ParseCommandLine("-window");
    EXPECT_EQ(mainPlatform_bCutscenes, 1u);
    EXPECT_EQ(mainPlatform_bMd, 0u);
    EXPECT_STREQ(mainPlatform_levelName, "");
    EXPECT_STREQ(mainPlatform_sceneName, "");
    EXPECT_STREQ(mainPlatform_chronicleName, "");
}

TEST_F(MainPlatformFixture, AnUnknownTokenEndsTheParse)
{
    // The stray word stands first, so "-window" behind it is not reached.
    mainPlatform_ParseCommandLine("stray -window");
    EXPECT_FALSE(renderOptions.renderFlags & RENDER_FLAG_WINDOWED);
    // Options are applied as they are read and not rolled back: "-nosound" ahead of the unknown
    // word holds, while "-window" and "-md" behind it are dropped.
    mainPlatform_ParseCommandLine("-nosound -bogus -window -md");
    EXPECT_EQ(mainPlatform_bSound, 0u);
    EXPECT_FALSE(renderOptions.renderFlags & RENDER_FLAG_WINDOWED);
    EXPECT_EQ(mainPlatform_bMd, 0u);
    // A bare prefix is no option either.
    mainPlatform_ParseCommandLine("- -md");
    EXPECT_EQ(mainPlatform_bMd, 0u);
}

TEST_F(MainPlatformFixture, AnUnknownWordIsNamedOnTheErrorStream)
{
    // Three ways to be unknown: a prefixed word after a good option, a word with no prefix, and a
    // known name with a doubled prefix.
    for (const char* line : {"-nosound -bogus -window", "stray", "--window"}) {
        testing::internal::CaptureStderr();
        mainPlatform_ParseCommandLine(line);
        const std::string err = testing::internal::GetCapturedStderr();
        // The message has to quote the word as it was typed, prefix included, so the expected word
        // is picked from the line being tried.
        const char* word = strstr(line, "-bogus") ? "-bogus" : (strstr(line, "stray") ? "stray" : "--window");
        EXPECT_NE(err.find(std::string("unknown option \"") + word + "\""), std::string::npos) << line << ": " << err;
        EXPECT_NE(err.find("--help"), std::string::npos) << err;
    }
    // The opposite case: known options, with two arguments, one or none, must be consumed whole.
    // An argument left over, such as the 600 of "-size 800 600", would be reported as an unknown
    // word.
    testing::internal::CaptureStderr();
    mainPlatform_ParseCommandLine("-window -size 800 600 -chron sample.ksc -auto");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(MainPlatformFixture, TheUsageNamesEverySwitchAndHelpStartsNothing)
{
    static const char* const kOwn[] = {"devmode", "console", "user", "level", "scene",
                                       "chron", "auto", "nosound", "nocutscenes", "md"};
    for (const char* name : kOwn) EXPECT_TRUE(mainPlatform_UsageNames(name)) << name;
    int n = 0;
    // The render options list their own names, and a null name ends the list, so a switch added
    // there without a line in the usage fails here.
    for (; renderOptions_CommandLineOptionName(n); ++n)
        EXPECT_TRUE(mainPlatform_UsageNames(renderOptions_CommandLineOptionName(n))) << renderOptions_CommandLineOptionName(n);
    // Keeps the loop above from passing on an empty or nearly empty list.
    EXPECT_GT(n, 10);
    EXPECT_FALSE(mainPlatform_UsageNames("bogus"));

    // Help is recognised with either prefix, in any case, and behind other options.
    for (const char* line : {"--help", "-h", "-window -?", "/?", "-HELP"}) EXPECT_TRUE(mainPlatform_AsksHelp(line)) << line;
    // Only a whole option word counts: neither "help.ksc" as the argument of "-chron" nor the
    // longer "-helpme" asks for help.
    for (const char* line : {"", "-window", "-chron help.ksc", "-helpme"}) EXPECT_FALSE(mainPlatform_AsksHelp(line)) << line;

    // The usage comes on the output and the program ends at once, with 0:
    // no window, no lock, nothing started.
    testing::internal::CaptureStdout();
    EXPECT_EQ(WinMain(nullptr, nullptr, "--help", 1), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Usage: corvane"), std::string::npos);
    EXPECT_NE(out.find("-chron FILE"), std::string::npos);
    EXPECT_NE(out.find("-size W H"), std::string::npos);
    EXPECT_EQ(platWindow_GetMain(), nullptr);
}

TEST_F(MainPlatformFixture, RenderArgumentsAreClamped)
{
    // A zero in gamma, maxMipSize or skipMips means that the line must leave that field as it was.
    // modelLOD has no such marker, because 0 is a real result there.
    struct Case {
        const char* line;
        float gamma;
        uint32_t maxMipSize;
        uint32_t skipMips;
        float modelLOD;
    };
    // Gamma is held to 0.5 to 2, so 3 gives 2 and 0.1 gives 0.5. The mip size has a floor of 32,
    // so 8 gives 32, and -1 becomes the largest unsigned value. Skipped mips stop at 3, which -1
    // reaches too. A negative model scale becomes 0.
    const Case cases[] = {
        {"-gamma 3", 2.0f, 0, 0, 0},      {"-gamma 0.1", 0.5f, 0, 0, 0},     {"-gamma 1.25", 1.25f, 0, 0, 0},
        {"-maxmip 8", 0, 32, 0, 0},       {"-maxmip 64", 0, 64, 0, 0},       {"-maxmip -1", 0, 0xFFFFFFFFu, 0, 0},
        {"-skipmip 7", 0, 0, 3, 0},       {"-skipmip -1", 0, 0, 3, 0},       {"-skipmip 2", 0, 0, 2, 0},
        {"-modellod -2", 0, 0, 0, 0.0f},  {"-modellod 1.5", 0, 0, 0, 1.5f},
        // Past 32 bits a number is held to their end, not cut to its low bits.
        {"-skipmip 4294967296", 0, 0, 3, 0}, {"-skipmip -4294967297", 0, 0, 3, 0},
        {"-maxmip 4294967296", 0, 0xFFFFFFFFu, 0, 0}, {"-maxmip 99999999999999999999", 0, 0xFFFFFFFFu, 0, 0},
    };
    for (const Case& c : cases) {
        mainPlatform_ResetStartup();
        // Copied anew in every round, so the fields a line does not name are compared with their
        // values just before the parse, whatever an earlier case left in them.
        RenderOptions before = renderOptions;
        mainPlatform_ParseCommandLine(c.line);
        EXPECT_EQ(renderOptions.gamma, c.gamma ? c.gamma : before.gamma) << c.line;
        EXPECT_EQ(renderOptions.maxMipSize, c.maxMipSize ? c.maxMipSize : before.maxMipSize) << c.line;
        EXPECT_EQ(renderOptions.skipMips, c.skipMips ? c.skipMips : before.skipMips) << c.line;
        // Checked only for lines that name the option; for the others, the 0 in the table is no
        // expectation.
        if (strstr(c.line, "modellod")) {
            EXPECT_EQ(renderOptions.modelLODScale, c.modelLOD) << c.line;
        }
    }
}

TEST_F(MainPlatformFixture, ScreenSizeAndOptionsWithArguments)
{
    // "-board" keeps only the low byte of its number: 258 is 0x102, which leaves 2. The closing
    // "-window" shows that each option took exactly its own arguments.
    mainPlatform_ParseCommandLine("-size 800 600 -depth 32 -board 258 -render other.dll -window");
    EXPECT_EQ(renderOptions.screenWidth, 800);
    EXPECT_EQ(renderOptions.screenHeight, 600);
    EXPECT_EQ(renderOptions.screenDepth, 32);
    EXPECT_EQ(renderOptions.useDevice, 2);  // the low byte
    EXPECT_STREQ(renderOptions.driver, "other.dll");
    EXPECT_TRUE(renderOptions.renderFlags & RENDER_FLAG_WINDOWED);

    // Held to the 16 and 8 bits of the fields, not cut to them.
    mainPlatform_ParseCommandLine("-size 70000 4294967296 -depth 300");
    // Cutting to the field width would give 4464 for 70000, 0 for 4294967296 and 44 for 300; the
    // parser gives the largest value of the field instead.
    EXPECT_EQ(renderOptions.screenWidth, 65535);
    EXPECT_EQ(renderOptions.screenHeight, 65535);
    EXPECT_EQ(renderOptions.screenDepth, 255);
}

TEST_F(MainPlatformFixture, QuotedArgumentsKeepTheirBlanks)
{
    // Past the C++ escapes the parser sees -user "/tmp/a b" -chron "say \"hi\".ksc" -md. Quotes
    // group words and are removed, a backslash before a quote keeps that quote, and "-md" shows
    // that parsing goes on after the closing quote.
    mainPlatform_ParseCommandLine("-user \"/tmp/a b\" -chron \"say \\\"hi\\\".ksc\" -md");
    EXPECT_STREQ(mainPlatform_userDir, "/tmp/a b");
    EXPECT_STREQ(mainPlatform_chronicleName, "say \"hi\".ksc");
    EXPECT_EQ(mainPlatform_bMd, 1u);
}

TEST_F(MainPlatformFixture, NamesAreCutToTheirFieldsAndAMissingArgumentChangesNothing)
{
    std::string longName(40, 'n');
    // A name that is too long is cut, here from 40 letters to 31, and still counts as given. The
    // options after it are read from the end of the full word, not from the cut.
    mainPlatform_ParseCommandLine(("-level " + longName + " -user /data/extra -chron start.ksc").c_str());
    EXPECT_EQ(std::string(mainPlatform_levelName), std::string(31, 'n'));
    EXPECT_EQ(mainPlatform_bLevelArg, 1u);
    EXPECT_STREQ(mainPlatform_userDir, "/data/extra");
    EXPECT_STREQ(mainPlatform_chronicleName, "start.ksc");
    EXPECT_EQ(mainPlatform_bChronicleArg, 1u);

    // The path is 128 characters with its slash. Unlike a level name it is refused whole, so the
    // folder from the previous parse stays.
    mainPlatform_ParseCommandLine(("-user /" + std::string(127, 'u')).c_str());
    EXPECT_STREQ(mainPlatform_userDir, "/data/extra");  // a folder that does not fit is not taken

    // As the last word, "-scene" has no argument to take, so neither its flag nor its name may
    // change.
    mainPlatform_ParseCommandLine("-scene");
    EXPECT_EQ(mainPlatform_bSceneArg, 0u);
    EXPECT_STREQ(mainPlatform_sceneName, "");
}

TEST_F(MainPlatformFixture, DefaultChronicle)
{
    // With nothing named, the default chronicle is filled in and marked to start, while the level
    // mark stays off.
    mainPlatform_SetDefaultChronicle();
    EXPECT_STREQ(mainPlatform_chronicleName, "vessany.ksc");
    EXPECT_EQ(mainPlatform_bStartChronicle, 1u);
    EXPECT_EQ(mainPlatform_bStartLevel, 0u);

    mainPlatform_ResetStartup();
    // A named chronicle is kept, and a level named beside it is marked as well: the two start
    // marks do not exclude each other.
    mainPlatform_ParseCommandLine("-level town.kil -chron other.ksc");
    mainPlatform_SetDefaultChronicle();
    EXPECT_STREQ(mainPlatform_chronicleName, "other.ksc");
    EXPECT_EQ(mainPlatform_bStartChronicle, 1u);
    EXPECT_EQ(mainPlatform_bStartLevel, 1u);
    EXPECT_EQ(mainPlatform_bStartScene, 0u);
}

TEST_F(MainPlatformFixture, WithoutTheDefaultChronicleTheDataTreesOnlyOneIsTaken)
{
    std::filesystem::create_directories(dir.File("Chronicles"));
    ASSERT_TRUE(dir.Write("Chronicles/mine.ksc", "; a chronicle\n"));
    TestScopedCwd cwd(dir.Path());
    stdFile_Startup();
    // Goes through the startup steps in order for one command line and returns what the search
    // printed. The capture begins after the parse, so only the search's own messages are returned.
    auto find = [](const char* line) {
        mainPlatform_ResetStartup();
        mainPlatform_ParseCommandLine(line);
        mainPlatform_SetDefaultChronicle();
        testing::internal::CaptureStderr();
        mainPlatform_FindDefaultChronicle();
        return testing::internal::GetCapturedStderr();
    };
    std::string err = find("");
    EXPECT_STREQ(mainPlatform_chronicleName, "mine.ksc");
    EXPECT_NE(err.find("mine.ksc"), std::string::npos) << err;
    // One the player names is the player's, found or not.
    find("-chron other.ksc");
    EXPECT_STREQ(mainPlatform_chronicleName, "other.ksc");
    // The default, where the data has it, stays.
    ASSERT_TRUE(dir.Write("Chronicles/vessany.ksc", "; the default\n"));
    // "mine.ksc" is still there, but it no longer matters once the default exists, and no message
    // is printed.
    err = find("");
    EXPECT_STREQ(mainPlatform_chronicleName, "vessany.ksc");
    EXPECT_EQ(err, "");
    // With several and no default, the player is told to choose.
    std::filesystem::remove(dir.File("Chronicles/vessany.ksc"));
    ASSERT_TRUE(dir.Write("Chronicles/second.ksc", "; another\n"));
    stdFile_Shutdown();
    stdFile_Startup();
    // Now "mine.ksc" and "second.ksc" are both candidates. Neither is picked: the name stays at
    // the missing default and the message points to "-chron".
    err = find("");
    EXPECT_STREQ(mainPlatform_chronicleName, "vessany.ksc");
    EXPECT_NE(err.find("-chron"), std::string::npos) << err;
    stdFile_Shutdown();
}

TEST_F(MainPlatformFixture, TheTwelveGameOptionsRoundTripThroughTheIni)
{
    // The default words, on which the flipped values below are built.
    EXPECT_EQ(gameOptions.flags[0], 0x34u);
    EXPECT_EQ(gameOptions.flags[1], 0x3Cu);
    // Every named bit flipped, and the console and developer bits set: those
    // are not saved. (The blood lock's bit changes what NoBlood saves; the
    // registry test covers it.)
    gameOptions.flags[0] = (0x34u ^ 0x3Fu) | GAMEOPTIONS_CONSOLE | GAMEOPTIONS_DEVMODE;
    // The flips give 0x0B and 0x03. Read from the lowest bit up, 0x0B is 1, 1, 0, 1, 0, 0, the
    // values of the first six keys in the text below; 0x03 gives 1, 1, 0, 0, 0, 0 for the last
    // six.
    gameOptions.flags[1] = 0x3Cu ^ 0x3Fu;
    gameOptions.Save();
    std::string text = dir.Read("lirenne.ini");
    EXPECT_EQ(text,
              "[gameOptions]\nForceSubtitles=1\nNoBlood=1\nRepeatAttack=0\nAutoSlew=1\nMousePitch=0\n"
              "BackpackAutoLoad=0\nUseQuickDisc=1\nUseQuickItems=1\nCastHealing=0\nCastBuff=0\n"
              "CastDamage=0\nCastSpecial=0\n");

    // Back to the defaults first, so the flipped bits can come only from the file. The exact
    // comparison also shows that the console and developer bits did not come back.
    gameOptions = GameOptions{};
    gameOptions.Load();
    EXPECT_EQ(gameOptions.flags[0], 0x34u ^ 0x3Fu);
    EXPECT_EQ(gameOptions.flags[1], 0x3Cu ^ 0x3Fu);
}

TEST_F(MainPlatformFixture, MissingKeysKeepTheCurrentBits)
{
    // The section is in capitals and the key in small letters, so this also checks that the file
    // is read without regard to case.
    dir.Write("lirenne.ini", "[GAMEOPTIONS]\nnoblood=1\n");
    gameOptions.flags[0] |= GAMEOPTIONS_DEVMODE;  // "-devmode" came first
    gameOptions.Load();
    // Loading changes only the bits whose keys are present: the other defaults and the developer
    // bit set before the load survive.
    EXPECT_EQ(gameOptions.flags[0], 0x34u | GAMEOPTIONS_NOBLOOD | GAMEOPTIONS_DEVMODE);
    EXPECT_EQ(gameOptions.flags[1], 0x3Cu);
}

TEST_F(MainPlatformFixture, ApplyControlsMapsWordOneIntoTheAiFlags)
{
    // The cast options are stored as "may cast" but reach the AI as "must not cast", so they are
    // inverted. Healing and damage are off here and set their NOCAST bits; buff is on and must
    // clear the one set beforehand; special is on and sets nothing. Quick items map straight
    // across.
    aiMain_dwMainFlags = 0x1 | AIMAIN_FLAG_NOCASTBUFF;  // an unrelated bit stays
    gameOptions.flags[1] = GAMEOPTIONS_USEQUICKITEMS | GAMEOPTIONS_CASTBUFF | GAMEOPTIONS_CASTSPECIAL;
    gameOptions.ApplyControls();
    EXPECT_EQ(aiMain_dwMainFlags,
              0x1u | AIMAIN_FLAG_QUICKITEMS | AIMAIN_FLAG_NOCASTHEALING | AIMAIN_FLAG_NOCASTDAMAGE);
}

TEST_F(MainPlatformFixture, RegistryNoBloodOverridesTheIniForTheRun)
{
    dir.Write("lirenne.ini", "[gameOptions]\nNoBlood=0\n");
    stdRegistry_Open(PLATREGISTRY_HKEY_LOCAL_MACHINE, MAINPLATFORM_REGISTRY_KEY, MAINPLATFORM_REGISTRY_VERSION);
    stdRegistry_SetInt("NoBlood", 1);
    stdRegistry_Close();

    // The load alone follows the file, so blood is still on here; the registry value takes effect
    // only in the start that follows.
    gameOptions.Load();
    EXPECT_FALSE(gameOptions.flags[0] & GAMEOPTIONS_NOBLOOD);
    EXPECT_EQ(mainPlatform_Start(), 1);
    EXPECT_TRUE(gameOptions.flags[0] & GAMEOPTIONS_NOBLOOD);
    EXPECT_TRUE(gameOptions.flags[0] & GAMEOPTIONS_BLOODLOCK);
    // Neither an install type nor a drive was stored, so these are the fallbacks: type 2, and an
    // empty drive in front of "\Setup".
    EXPECT_EQ(mainPlatform_installType, 2u);
    EXPECT_STREQ(mainPlatform_cdPath, "\\Setup");
    // Saved, the file keeps the player's own choice; the next run without the
    // registry value plays with blood again.
    gameOptions.Save();
    // The bit in memory is still set at this point, yet the file gets 0: the lock bit tells the
    // save that the setting was imposed and not chosen.
    EXPECT_NE(dir.Read("lirenne.ini").find("NoBlood=0"), std::string::npos) << dir.Read("lirenne.ini");
    mainPlatform_Stop();
    gameOptions = GameOptions{};
    gameOptions.Load();
    EXPECT_FALSE(gameOptions.flags[0] & GAMEOPTIONS_NOBLOOD);
}

TEST_F(MainPlatformFixture, StartReadsTheInstallSettings)
{
    stdRegistry_Open(PLATREGISTRY_HKEY_LOCAL_MACHINE, MAINPLATFORM_REGISTRY_KEY, MAINPLATFORM_REGISTRY_VERSION);
    stdRegistry_SetInt("InstallType", 1);
    stdRegistry_SetString("CDDrive", "E:");
    stdRegistry_Close();
    // The drive is joined with "\Setup" to make the path. With no NoBlood value stored, the start
    // must leave that option alone.
    mainPlatform_Start();
    EXPECT_EQ(mainPlatform_installType, 1u);
    EXPECT_STREQ(mainPlatform_cdPath, "E:\\Setup");
    EXPECT_FALSE(gameOptions.flags[0] & GAMEOPTIONS_NOBLOOD);
    mainPlatform_Stop();
}

// A game stopped and started again from another folder keeps its options
// in the options file of the folder it was started from the second time.
TEST_F(MainPlatformFixture, AStartAfterAStopFindsTheOptionsFileInItsOwnFolder)
{
    TestTempDir first, second;
    // Drops the fixed path set by the fixture, so that each start has to work out the file from
    // its current folder.
    StdIni::SetFilePath(nullptr);
    {
        TestScopedCwd cwd(first.Path());
        EXPECT_EQ(mainPlatform_Start(), 1);
        StdIni("gameOptions").SetInt("Probe", 1);
        mainPlatform_Stop();
        // Declared while the first folder's object is still alive; the two are undone in reverse
        // order at the end of the block, before the folders themselves go.
        TestScopedCwd next(second.Path());
        EXPECT_EQ(mainPlatform_Start(), 1);
        StdIni ini("gameOptions");
        // The fallback 0 means that the key was not found. A 1 would mean that the second start
        // still used the first folder's file.
        EXPECT_EQ(ini.GetInt("Probe", 0), 0) << "the first folder's options were read";
        ini.SetInt("Probe", 2);
        mainPlatform_Stop();
    }
    EXPECT_NE(first.Read("lirenne.ini").find("Probe=1"), std::string::npos);
    EXPECT_NE(second.Read("lirenne.ini").find("Probe=2"), std::string::npos);
}

TEST_F(MainPlatformFixture, StartSetsTheUserAndInstallMediumRoots)
{
    std::filesystem::create_directories(dir.File("user"));
    stdFile_Startup();
    stdRegistry_Open(PLATREGISTRY_HKEY_LOCAL_MACHINE, MAINPLATFORM_REGISTRY_KEY, MAINPLATFORM_REGISTRY_VERSION);
    // Type 0 uses the install medium, so the drive stored next has to fill root 2, while the
    // folder from "-user" fills root 0.
    stdRegistry_SetInt("InstallType", 0);
    stdRegistry_SetString("CDDrive", dir.Path().c_str());
    stdRegistry_Close();

    mainPlatform_ParseCommandLine(("-user " + dir.File("user")).c_str());
    mainPlatform_Start();
    EXPECT_STREQ(mainPlatform_cdPath, (dir.Path() + "\\Setup").c_str());
    EXPECT_NE(stdFile_aRoots[2].path[0], '\0');
    EXPECT_NE(std::string(stdFile_aRoots[0].path).find("user"), std::string::npos);
    mainPlatform_Stop();
    stdFile_Shutdown();

    // A user folder that does not exist is no root; install type 2 adds no medium.
    stdFile_Startup();
    stdRegistry_Open(PLATREGISTRY_HKEY_LOCAL_MACHINE, MAINPLATFORM_REGISTRY_KEY, MAINPLATFORM_REGISTRY_VERSION);
    // The drive from the first half is still stored, so it is the type alone that must keep root 2
    // empty.
    stdRegistry_SetInt("InstallType", 2);
    stdRegistry_Close();
    mainPlatform_ResetStartup();
    mainPlatform_ParseCommandLine(("-user " + dir.File("missing")).c_str());
    mainPlatform_Start();
    EXPECT_EQ(stdFile_aRoots[0].path[0], '\0');
    EXPECT_EQ(stdFile_aRoots[2].path[0], '\0');
    mainPlatform_Stop();
    stdFile_Shutdown();
}

TEST_F(MainPlatformFixture, WindowProcedure)
{
    using Msg = PlatWindowMsg;
    // The handler is called directly with a null window; the cases here need no real one.
    auto proc = [](uint32_t m, uintptr_t w) { return mainPlatform_WindowProc(nullptr, m, w, 0); };
    // Takes every waiting message off the queue, so each check sees only what its own call posted.
    auto drain = []() {
        std::vector<Msg> out;
        Msg m;
        while (platWindow_PeekMessage(&m, true)) out.push_back(m);
        return out;
    };

    EXPECT_EQ(proc(PLATWINDOW_WM_DESTROY, 0), 0);
    std::vector<Msg> got = drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, PLATWINDOW_WM_QUIT);
    EXPECT_EQ(got[0].wParam, 0u);

    struct Activate {
        uintptr_t wParam;
        uint32_t bActive;
    };
    // The low word is the activation state and the high word tells whether the window is
    // minimized. States 1 and 2 count as active; 0x10001 is activated but minimized, and counts as
    // inactive.
    for (Activate a : {Activate{1, 1}, Activate{0, 0}, Activate{2, 1}, Activate{1 | (1u << 16), 0}}) {
        // Set to the opposite of the expected value, so a handler that writes nothing fails.
        mainPlatform_bActive = 1 - a.bActive;
        EXPECT_EQ(proc(PLATWINDOW_WM_ACTIVATE, a.wParam), 0);
        EXPECT_EQ(mainPlatform_bActive, a.bActive) << a.wParam;
    }

    // A request to suspend is refused; another power event simply returns 0.
    EXPECT_EQ(proc(PLATWINDOW_WM_POWERBROADCAST, PLATWINDOW_PBT_APMQUERYSUSPEND), PLATWINDOW_BROADCAST_QUERY_DENY);
    EXPECT_EQ(proc(PLATWINDOW_WM_POWERBROADCAST, 7), 0);

    // Minimize, screen saver and task list are swallowed; close goes on to
    // the default handling, which asks the window to close.
    for (uintptr_t cmd : {PLATWINDOW_SC_MINIMIZE, PLATWINDOW_SC_SCREENSAVE, PLATWINDOW_SC_TASKLIST})
        EXPECT_EQ(proc(PLATWINDOW_WM_SYSCOMMAND, cmd), 0);
    // A return of 0 alone would not show that the commands were swallowed, since close returns 0
    // too; the empty queue does.
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(proc(PLATWINDOW_WM_SYSCOMMAND, PLATWINDOW_SC_CLOSE), 0);
    got = drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, PLATWINDOW_WM_CLOSE);
}

TEST_F(MainPlatformFixture, TheCursorRuleLeavesTheCountAtMinusOne)
{
    // The starts lie above, at and below the target: from 3 the handler has to count down four
    // times, from -4 up three times. The cursor shows only at 0 or more, so -1 hides it and a
    // single show brings it back.
    for (int start : {0, 3, -1, -4}) {
        while (platWindow_GetCursorCount() < start) platWindow_ShowCursor(true);
        while (platWindow_GetCursorCount() > start) platWindow_ShowCursor(false);
        mainPlatform_WindowProc(nullptr, PLATWINDOW_WM_SETCURSOR, 0, 0);
        EXPECT_EQ(platWindow_GetCursorCount(), -1) << start;
        mainPlatform_WindowProc(nullptr, PLATWINDOW_WM_CHAR, 'a', 0);
        EXPECT_EQ(platWindow_GetCursorCount(), -1) << start;
    }
}

TEST_F(MainPlatformFixture, ASecondCopyExitsAtOnce)
{
    // A child takes the lock as a running copy does, and holds it until told.
    int ready[2], done[2];
    // "ready" carries the child's answer to the parent, and "done" carries the parent's leave to
    // exit to the child.
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t holder = fork();
    if (holder == 0) {
        char c = platWindow_AcquireInstanceLock(MAINPLATFORM_CLASS_NAME) == PLATWINDOW_LOCK_TAKEN ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        (void)!read(done[0], &c, 1);
        // Leaves without running the exit handlers or flushing the buffers copied from the parent,
        // and without going on into the rest of the test run.
        _exit(0);
    }
    char c = 0;
    // Blocks until the child has tried for the lock, so the start below cannot get there first.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    EXPECT_EQ(WinMain(nullptr, nullptr, "-window", 1), 1);
    EXPECT_EQ(platWindow_GetMain(), nullptr);  // no window was made
    (void)!write(done[1], &c, 1);
    int status = 0;
    // The child ends once it has read its byte; waiting for it here leaves no zombie and makes
    // sure that its lock is gone before the next test.
    waitpid(holder, &status, 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

TEST_F(MainPlatformFixture, WithoutAUsableVideoDeviceTheProgramExitsWithOne)
{
    dir.Write("lirenne.ini", "[render]\n");
    mainPlatform_ResetStartup();
    // Run in a child so that whatever the start sets up or ends stays out of the test process;
    // only the exit status comes back.
    pid_t pid = fork();
    if (pid == 0) {
        // SDL's dummy video driver (the fixture's) shows no window, which
        // would never become active: refused before any window is made.
        _exit(WinMain(nullptr, nullptr, "-window", 1));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Tells a real exit from death by a signal, for which the exit status below would mean
    // nothing.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

namespace {
std::vector<std::string> mainPlatformTest_boxes;
// Stands in for the message box, so nothing waits for a click. Each box becomes one string,
// caption|text|flags, which a test can compare whole.
void RecordBox(const char* text, const char* caption, uint32_t flags)
{
    mainPlatformTest_boxes.push_back(std::string(caption) + "|" + text + "|" + std::to_string(flags));
}
}  // namespace

TEST_F(MainPlatformFixture, ErrorBoxShowsTheFilledTextCut)
{
    gameString_Startup();
    std::string longText(600, 'x');
    gameString_Add("ERR_TEST", "Cannot open %s");
    gameString_Add("ERR_LONG", longText.c_str());
    platMessageBox_SetHook(RecordBox);
    mainPlatformTest_boxes.clear();
    char args[64] = "";
    // The argument itself holds "%d" and "%n". They must come out as plain text, so a filled-in
    // argument may not be read as a format again.
    gameString_AppendArgument(args, sizeof args, 's', "%d%n.kil");
    mainPlatform_ErrorBox("ERR_TEST", args);
    // A null argument list goes with a text that has no placeholder. Its 600 letters are cut to
    // 512 in the box.
    mainPlatform_ErrorBox("ERR_LONG", nullptr);
    // Taken off before the assertion on the count, which leaves the test when it fails and would
    // otherwise keep the hook in place for later tests.
    platMessageBox_SetHook(nullptr);
    gameString_Shutdown();
    ASSERT_EQ(mainPlatformTest_boxes.size(), 2u);
    EXPECT_EQ(mainPlatformTest_boxes[0], "Corvane|Cannot open %d%n.kil|16");
    EXPECT_EQ(mainPlatformTest_boxes[1], "Corvane|" + std::string(512, 'x') + "|16");
}
