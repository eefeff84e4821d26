/*
 * Checks where the render options get their values and which ones are refused or held to a limit:
 * defaults, presets, the ini file, command line switches and the save at exit. The tests share
 * global state, namely the options in use, the preset table, the ini path and an assertion
 * counter, so a fixture starts each of its tests from fresh defaults and its own folder. Loading
 * lays the file's values over whatever the options already hold, so the order of reset, write and
 * load matters. The exit-time save is watched from child processes, because it runs as a process
 * ends.
 */
#include "Render/renderOptions.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include <stdlib.h>

#include <sys/wait.h>
#include <unistd.h>

#include "Render/renderMain.h"
#include "base/stdDebug.h"
#include "base/stdIni.h"
#include "platform/platFile.h"
#include "platform/platProfile.h"
#include "support/testTempDir.h"

namespace {

// Points the ini layer at a file in the test's own folder, so loads and saves stay away from a
// real options file. The file does not exist until a test writes or saves it.
class RenderOptionsTest : public testing::Test {
protected:
    void SetUp() override
    {
        StdIni::SetFilePath(dir.File("lirenne.ini").c_str());
        // The first defaults are built on zeroed options.
        renderOptions = RenderOptions{};
        // The result depends on what the struct held before, since the model LOD minimum is held
        // under the old maximum. Without the zeroing above, defaults would vary with the test that
        // ran earlier.
        renderOptions.SetDefaults();
        stdDebug_nAssertions = 0;
    }
    // Runs before dir is destroyed, so the ini layer does not keep a path into a folder that
    // belongs to a finished test.
    void TearDown() override { StdIni::SetFilePath(nullptr); }

    TestTempDir dir;
};

} // namespace

TEST_F(RenderOptionsTest, DefaultsArePresetTwoWithoutAnIniFile)
{
    renderOptions.Load();  // no file: every key keeps its default
    const RenderOptions& o = renderOptions;
    EXPECT_EQ(o.curDetailLevel, 2u);
    EXPECT_EQ(o.modelLODIndex, 6u);
    EXPECT_FLOAT_EQ(o.modelLODScale, 0.01f);
    EXPECT_FLOAT_EQ(o.modelLODMinDist, 200.0f);
    EXPECT_FLOAT_EQ(o.modelLODMin, 0.0f);  // held under the zeroed maximum
    EXPECT_FLOAT_EQ(o.modelLODMax, 1.0f);
    EXPECT_EQ(o.shadowDetailIndex, 5u);
    EXPECT_EQ(o.shadowMode, 3u);
    EXPECT_FLOAT_EQ(o.shadowMaxDist, 3000.0f);
    EXPECT_EQ(o.maxThingLights, 4);
    EXPECT_EQ(o.maxDecals, 500u);
    EXPECT_EQ(o.detailFlags, 0u);
    EXPECT_EQ(o.useDevice, 1);
    EXPECT_EQ(o.screenWidth, 640);
    EXPECT_EQ(o.screenHeight, 480);
    EXPECT_EQ(o.screenDepth, 16);
    EXPECT_EQ(o.savedScreenWidth, 640);
    EXPECT_FLOAT_EQ(o.gamma, 1.4f);
    EXPECT_STREQ(o.driver, "gfxcore.dll");
    EXPECT_EQ(o.pLightStyles, renderMain_aLightStyles);
    // The custom preset starts as preset 2.
    EXPECT_EQ(renderOptions_aPresets[4].modelLODIndex, 6u);
    // The preset row keeps 0.2 although the options in use show 0.0: the limit applies to the
    // values put into use, not to the stored row.
    EXPECT_FLOAT_EQ(renderOptions_aPresets[4].modelLODMin, 0.2f);
    EXPECT_EQ(renderOptions_aPresets[0].detailFlags, 0x39Du);
    EXPECT_EQ(renderOptions_aPresets[1].maxDecals, 250u);
}

TEST_F(RenderOptionsTest, ApplyPresetHoldsItsLimits)
{
    // A copy, so the odd values below never reach the shared preset table.
    RenderPreset p = renderOptions_aPresets[2];
    p.maxMipSize = 16;
    p.maxMips = 12;
    p.skipMips = 5;
    p.maxThingLights = 9;   // refused: the old value stays
    p.maxDecals = 0;
    p.detailFlags = 0x1;
    p.modelLODScale = -3.0f;
    p.particleLOD = -1.0f;
    // Differs from both the requested 9 and the preset's own count, so the check below can tell a
    // kept value from a replaced one.
    renderOptions.maxThingLights = 3;
    renderOptions.modelLODMax = 0.5f;
    p.modelLODMin = 0.7f;   // above the old maximum
    p.modelLODMax = 0.6f;   // below the new minimum
    renderOptions.curDetailLevel = 1;
    renderOptions.ApplyPreset(&p);
    const RenderOptions& o = renderOptions;
    EXPECT_EQ(o.maxMipSize, 32u);
    EXPECT_EQ(o.maxMips, 8u);
    EXPECT_EQ(o.skipMips, 3u);
    EXPECT_EQ(o.maxThingLights, 3);
    // A decal count of 0 adds bit 0x80 to the preset's flags: 0x1 | 0x80 = 0x81.
    EXPECT_EQ(o.detailFlags, 0x81u);  // no decals
    EXPECT_FLOAT_EQ(o.modelLODScale, 0.0f);
    EXPECT_FLOAT_EQ(o.particleLOD, 0.0f);
    // The minimum is set first, against the old maximum: 0.7 is held to 0.5. The new maximum of
    // 0.6 then lies above that minimum and is taken unchanged. Setting the maximum first would
    // give 0.6 for both.
    EXPECT_FLOAT_EQ(o.modelLODMin, 0.5f);
    EXPECT_FLOAT_EQ(o.modelLODMax, 0.6f);
    // Applying a preset leaves the current level number alone; SetDetailLevel is the call that
    // changes it.
    EXPECT_EQ(o.curDetailLevel, 1u);

    p.maxDecals = 10;
    // With decals allowed, bit 0x80 is cleared even if the preset itself asks for it, so the flag
    // follows the count.
    p.detailFlags = 0x80;
    renderOptions.ApplyPreset(&p);
    EXPECT_EQ(o.detailFlags, 0u);

    renderOptions.SetDetailLevel(0);
    EXPECT_EQ(o.curDetailLevel, 0u);
    // 0x39D already contains 0x80 (0x300 + 0x80 + 0x1D), so the OR does not change the number.
    EXPECT_EQ(o.detailFlags, 0x39Du | 0x80u);
    renderOptions.SetDetailLevel(5);  // past the presets: nothing read
    EXPECT_EQ(o.curDetailLevel, 0u);
    // The bad level is counted as one assertion and the call returns, leaving level 0 in place.
    EXPECT_EQ(stdDebug_nAssertions, 1u);
    stdDebug_nAssertions = 0;
}

TEST_F(RenderOptionsTest, TableRowsAndTheIndexOnlyRow)
{
    RenderPreset p = renderOptions_aPresets[4];
    // Index 9 is a full table row, so the index and the shadow values are written together.
    renderMain_SetShadowDetailIndex(&p, 9);
    EXPECT_EQ(p.shadowDetailIndex, 9u);
    EXPECT_EQ(p.shadowMode, 3u);
    EXPECT_FLOAT_EQ(p.shadowHeight, 4.0f);
    EXPECT_FLOAT_EQ(p.shadowFullDist, 3000.0f);
    // Index 10 has no row behind it: the index is stored and the values from row 9 stay. Index 11
    // is past the end, and even the index is left as it was.
    renderMain_SetShadowDetailIndex(&p, 10);
    EXPECT_EQ(p.shadowDetailIndex, 10u);
    EXPECT_FLOAT_EQ(p.shadowHeight, 4.0f);
    renderMain_SetShadowDetailIndex(&p, 11);
    EXPECT_EQ(p.shadowDetailIndex, 10u);

    renderMain_SetModelLODIndex(&p, 0);
    EXPECT_EQ(p.modelLODIndex, 0u);
    EXPECT_FLOAT_EQ(p.modelLODScale, 0.04f);
    EXPECT_FLOAT_EQ(p.modelLODMax, 0.5f);
    // The same rule as for shadows: 10 changes just the index, so the scale stays at row 0's 0.04,
    // while 200 is refused outright.
    renderMain_SetModelLODIndex(&p, 10);
    EXPECT_EQ(p.modelLODIndex, 10u);
    EXPECT_FLOAT_EQ(p.modelLODScale, 0.04f);
    renderMain_SetModelLODIndex(&p, 200);
    EXPECT_EQ(p.modelLODIndex, 10u);
}

TEST_F(RenderOptionsTest, LoadTakesValuesAsTheyStandWithinTheTableLimits)
{
    // This file uses CRLF line endings and the next one plain LF; both must parse.
    ASSERT_TRUE(dir.Write("lirenne.ini",
                          "[render]\r\nmaxMips=1\r\nskipMips=2\r\nmaxMipSize=64\r\ndriver=other.dll\r\n"
                          "screenWidth=1024\r\nscreenHeight=768\r\nscreenDepth=32\r\noptionFlags=2\r\n"
                          "[renderCustom]\r\nmaxThingLights=3\r\noptionFlags=6\r\n"));
    renderOptions.Load();
    const RenderOptions& o = renderOptions;
    EXPECT_EQ(o.maxMips, 1u);
    EXPECT_EQ(o.skipMips, 2u);
    EXPECT_EQ(o.maxMipSize, 64u);
    EXPECT_STREQ(o.driver, "other.dll");
    EXPECT_EQ(o.screenWidth, 1024);
    EXPECT_EQ(o.savedScreenWidth, 1024);
    EXPECT_EQ(o.screenHeight, 768);
    EXPECT_EQ(o.savedScreenDepth, 32);
    EXPECT_EQ(o.bOptionFlag2, 1u);
    EXPECT_EQ(renderOptions_aPresets[4].maxThingLights, 3);
    // The flag is stored as 0 or 1, not as the masked bit: 6 has bit 0x2 set, which gives 1.
    EXPECT_EQ(renderOptions_aPresets[4].bOptionFlag2, 1u);

    // Counts past the tables they index are held to them.
    ASSERT_TRUE(dir.Write("lirenne.ini",
                          "[render]\nmaxMips=12\nskipMips=9\nmaxMipSize=4\nmaxThingLights=40\nmaxDecals=100000\n"
                          "driver=a-very-long-driver-file-name-past-31.dll\n"
                          "[renderCustom]\nmaxMips=-1\nmaxThingLights=300\nmaxDecals=501\n"));
    // The options are not reset here, so the values of the first load serve as defaults for this
    // one. That is why the refused driver name leaves other.dll and not the built-in name.
    renderOptions.Load();
    EXPECT_EQ(o.maxMips, 8u);
    EXPECT_EQ(o.skipMips, 3u);
    EXPECT_EQ(o.maxMipSize, 32u);
    EXPECT_EQ(o.maxThingLights, 8);
    EXPECT_EQ(o.maxDecals, 500u);
    EXPECT_STREQ(o.driver, "other.dll");  // a name that would be cut is not taken
    // A count of -1 ends at the upper limit, as a large unsigned number would, and not at zero.
    EXPECT_EQ(renderOptions_aPresets[4].maxMips, 8u);
    EXPECT_EQ(renderOptions_aPresets[4].maxThingLights, 8);  // 300 is 44 as a byte, then held to 8
    EXPECT_EQ(renderOptions_aPresets[4].maxDecals, 500u);
}

TEST_F(RenderOptionsTest, ValuesTheProgramCannotStartWithAreRefusedOrHeldOnLoad)
{
    // The struct form of 5.0f: its bytes 00 00 A0 40 and their sum E0.
    struct Case {
        const char* lines;
        uint16_t width, height;
        uint8_t depth;
        float gamma;
        const char* driver;
    };
    // Width and height are accepted or refused as a pair: 800 by -5 leaves 640 by 480, and so does
    // 100000 by 600, whose width does not fit in 16 bits. Depth is judged on its own, so a refused
    // 24 still lets 800 by 600 through. A readable gamma of 5.0 is held to 2.0, while an
    // unreadable one leaves 1.4.
    const Case cases[] = {
        {"screenWidth=0\nscreenHeight=0\n", 640, 480, 16, 1.4f, "gfxcore.dll"},
        {"screenWidth=800\nscreenHeight=-5\n", 640, 480, 16, 1.4f, "gfxcore.dll"},
        {"screenWidth=100000\nscreenHeight=600\n", 640, 480, 16, 1.4f, "gfxcore.dll"},
        {"screenWidth=800\nscreenHeight=600\nscreenDepth=24\n", 800, 600, 16, 1.4f, "gfxcore.dll"},
        {"gamma=0000A040E0\n", 640, 480, 16, 2.0f, "gfxcore.dll"},
        {"gamma=nonsense\ndriver=\n", 640, 480, 16, 1.4f, "gfxcore.dll"},
    };
    for (const Case& c : cases) {
        // SetUp runs once for the whole loop, so each case needs its own reset; otherwise an
        // accepted 800 by 600 would carry over into the cases after it.
        renderOptions = RenderOptions{};
        renderOptions.SetDefaults();
        ASSERT_TRUE(dir.Write("lirenne.ini", std::string("[render]\n") + c.lines));
        renderOptions.Load();
        EXPECT_EQ(renderOptions.screenWidth, c.width) << c.lines;
        EXPECT_EQ(renderOptions.savedScreenWidth, c.width) << c.lines;
        EXPECT_EQ(renderOptions.screenHeight, c.height) << c.lines;
        EXPECT_EQ(renderOptions.screenDepth, c.depth) << c.lines;
        EXPECT_FLOAT_EQ(renderOptions.gamma, c.gamma) << c.lines;
        EXPECT_STREQ(renderOptions.driver, c.driver) << c.lines;
    }
}

// Floats the file stores as structures: one that is no finite number is
// refused, and the detail factors the options screen shows in tenths are held
// between none and full (a factor of 1e30 read by that screen overflowed the
// whole number its bar takes).
TEST_F(RenderOptionsTest, FloatsThatAreNoFiniteNumberAreRefusedAndDetailFactorsHeld)
{
    // Gives the text form in which the ini file stores a float's bytes, so NaN and infinity can be
    // written as well.
    auto Float = [](float f) { return platProfile_EncodeStruct(&f, sizeof f); };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    std::string text;
    // The options in use and the custom preset load from separate sections, so both get the same
    // bad values and both paths are checked.
    for (const char* section : {"[render]\n", "[renderCustom]\n"})
        text += std::string(section) + "modelLODScale=" + Float(nan) + "\nmodelLODMinDist=" + Float(-inf) +
                "\nshadowMaxDist=" + Float(inf) + "\nshadowHeight=" + Float(nan) + "\nparticleLOD=" + Float(1e30f) +
                "\nuiHeadLOD=" + Float(-3.0f) + "\n";
    ASSERT_TRUE(dir.Write("lirenne.ini", text));
    // Copies taken before the load: a refused value must leave exactly what was there, whatever
    // the defaults are.
    const RenderOptions before = renderOptions;
    const RenderPreset custom = renderOptions_aPresets[RENDER_PRESET_CUSTOM];
    renderOptions.Load();
    // A reference into the table, unlike the copy above, so it also shows the result of the second
    // load at the end.
    const RenderPreset& c = renderOptions_aPresets[RENDER_PRESET_CUSTOM];
    EXPECT_EQ(renderOptions.modelLODScale, before.modelLODScale);
    EXPECT_EQ(renderOptions.modelLODMinDist, before.modelLODMinDist);
    EXPECT_EQ(renderOptions.shadowMaxDist, before.shadowMaxDist);
    EXPECT_EQ(renderOptions.shadowHeight, before.shadowHeight);
    // 1e30 is finite, so it is not refused but held to the top of the 0 to 1 range, just as -3 is
    // held to the bottom.
    EXPECT_EQ(renderOptions.particleLOD, 1.0f);
    EXPECT_EQ(renderOptions.uiHeadLOD, 0.0f);
    EXPECT_EQ(c.modelLODScale, custom.modelLODScale);
    EXPECT_EQ(c.modelLODMinDist, custom.modelLODMinDist);
    EXPECT_EQ(c.shadowMaxDist, custom.shadowMaxDist);
    EXPECT_EQ(c.shadowHeight, custom.shadowHeight);
    EXPECT_EQ(c.particleLOD, 1.0f);
    EXPECT_EQ(c.uiHeadLOD, 0.0f);

    // Values inside their ranges are taken as they stand.
    ASSERT_TRUE(dir.Write("lirenne.ini", "[render]\nparticleLOD=" + Float(0.3f) + "\nshadowMaxDist=" + Float(2500.0f) +
                                             "\n[renderCustom]\nuiHeadLOD=" + Float(0.7f) + "\n"));
    renderOptions.Load();
    // Exact comparison works because the file keeps the float's bytes, with no rounding through
    // decimal text.
    EXPECT_EQ(renderOptions.particleLOD, 0.3f);
    EXPECT_EQ(renderOptions.shadowMaxDist, 2500.0f);
    EXPECT_EQ(c.uiHeadLOD, 0.7f);
}

TEST_F(RenderOptionsTest, OnlyARunWhoseRendererStartedSavesAtExit)
{
    // The exit-time save runs in a child that loads and ends, as the program
    // does after a start-up that fails, and after one that works.
    const std::string damaged = "[render]\nscreenWidth=0\ndriver=missing.dll\n";
    for (int started : {0, 1}) {
        ASSERT_TRUE(dir.Write("lirenne.ini", damaged));
        // The child has its own copy of the globals, so its load and its started flag do not leak
        // into this process or the next round.
        pid_t pid = fork();
        if (pid == 0) {
            renderOptions.Load();
            renderOptions_bStarted = static_cast<uint32_t>(started);
            // exit runs the registered exit handlers, where the save happens; _exit would skip
            // them. It does not unwind the stack, so the fixture's folder object is not destroyed
            // in the child and the parent can still read the file.
            exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        const std::string after = dir.Read("lirenne.ini");
        if (started) {
            // The refused width of 0 was replaced by 640 in memory, and the save writes that value
            // back.
            EXPECT_NE(after.find("screenWidth=640"), std::string::npos) << after;
        } else {
            // Compared as whole text: without a started renderer the file must stay untouched,
            // damaged values included.
            EXPECT_EQ(after, damaged);
        }
    }
}

// The child half of the next test, run in a fresh process: the options file
// is found as written, so the file layer first lists a folder (making its
// cache) only later in the run, after the exit-time save was registered. The
// program's stop forgets the options path, and the file is gone by exit, so
// the save looks for it again.
TEST(RenderOptionsExitChild, LoadsThenLooksUpFilesThenExits)
{
    // The variable serves both as the switch that enables this test and as the folder to work in.
    // In a normal run it is unset and the test skips itself.
    const char* folder = getenv("CORVANE_EXIT_CHILD");
    if (!folder) GTEST_SKIP() << "only run as the child of SaveAtExitOutlivesTheFileLayersStatics";
    ASSERT_EQ(chdir(folder), 0);
    StdIni::SetFilePath(nullptr);
    renderOptions.Load();
    std::string found;
    // The upper-case spelling does not match the name on disk, so on a case-sensitive file system
    // the lookup has to list the folder, which creates the cache at this point.
    const std::string spelt = std::string(folder) + "/LIRENNE.INI";
    platFile_ResolvePath(spelt.c_str(), found);
    // Without this flag the exit-time save would be skipped and the test would pass without
    // exercising anything.
    renderOptions_bStarted = 1;
    stdIni_Shutdown();
    unlink((std::string(folder) + "/lirenne.ini").c_str());
    // Exit handlers and the destructors of static objects run in reverse order of registration. A
    // static first built after the save was registered is therefore destroyed before the save
    // runs, and this ordering is what the test sets up.
    exit(0);
}

TEST_F(RenderOptionsTest, SaveAtExitOutlivesTheFileLayersStatics)
{
    ASSERT_TRUE(dir.Write("lirenne.ini", "[render]\nscreenWidth=800\nscreenHeight=600\n"));
    pid_t pid = fork();
    if (pid == 0) {
        setenv("CORVANE_EXIT_CHILD", dir.Path().c_str(), 1);
        // The child writes no report over ours and runs whole, not a shard.
        unsetenv("GTEST_OUTPUT");
        unsetenv("GTEST_TOTAL_SHARDS");
        unsetenv("GTEST_SHARD_INDEX");
        // Starting the same binary again gives fresh statics. A bare fork would inherit any cache
        // that earlier tests had already built, and the order under test would be lost.
        execl("/proc/self/exe", "corvane_tests", "--gtest_filter=RenderOptionsExitChild.*",
              static_cast<char*>(nullptr));
        // Reached only if execl fails. It ends the child without running the handlers inherited
        // from the parent, and the status 127 fails the check below.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A crash during exit ends the child by a signal, so this check fails before the exit status
    // is looked at.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(RenderOptionsTest, SaveWritesTheSavedModeAndFlag2AndRoundTrips)
{
    renderOptions.screenWidth = 1280;  // in use only, as "-size" does
    renderOptions.screenHeight = 1024;
    renderOptions.optionFlags = 0x1;
    renderOptions.bOptionFlag2 = 1;
    renderOptions.gamma = 1.7f;
    renderOptions.maxDecals = 250;
    renderOptions_aPresets[4].optionFlags = 0x2;
    renderOptions_aPresets[4].bOptionFlag2 = 0;
    renderOptions_aPresets[4].particleLOD = 0.3f;
    renderOptions.Save();

    StdIni ini("render");
    EXPECT_EQ(ini.GetInt("screenWidth", 0), 640);
    EXPECT_EQ(ini.GetInt("screenHeight", 0), 480);
    EXPECT_EQ(ini.GetInt("screenDepth", 0), 16);
    // Bit 0x2 is built from bOptionFlag2 and not from optionFlags: 0x1 plus the set flag gives
    // 0x3. The custom preset shows the reverse, where a stored 0x2 with the flag at 0 is written
    // as 0.
    EXPECT_EQ(ini.GetInt("optionFlags", 0), 0x3);
    StdIni custom("renderCustom");
    // The default of -1 tells a written 0 from a key that is missing.
    EXPECT_EQ(custom.GetInt("optionFlags", -1), 0);

    // Wipes the values set above, so what the checks below see in the options in use must have
    // come from the file.
    renderOptions = RenderOptions{};
    renderOptions.SetDefaults();
    renderOptions.Load();
    EXPECT_FLOAT_EQ(renderOptions.gamma, 1.7f);
    EXPECT_EQ(renderOptions.maxDecals, 250u);
    EXPECT_EQ(renderOptions.screenWidth, 640);
    EXPECT_FLOAT_EQ(renderOptions_aPresets[4].particleLOD, 0.3f);
}

TEST_F(RenderOptionsTest, CommandLineSwitches)
{
    // Passes the real argument count, so a short list stands for a command line that ended early.
    auto apply = [](const char* name, std::vector<const char*> args) {
        return renderOptions_ApplyCommandLine(name, args.data(), static_cast<int>(args.size()));
    };
    RenderOptions& o = renderOptions;

    // Switch names match in any letter case, and a name not handled here gives -1, which differs
    // from a switch that takes no arguments.
    EXPECT_EQ(renderOptions_CommandLineArgCount("SIZE"), 2);
    EXPECT_EQ(renderOptions_CommandLineArgCount("shadowdetail"), 5);
    EXPECT_EQ(renderOptions_CommandLineArgCount("nosound"), -1);

    apply("gamma", {"3"});
    EXPECT_FLOAT_EQ(o.gamma, 2.0f);
    apply("gamma", {"0.1"});
    EXPECT_FLOAT_EQ(o.gamma, 0.5f);
    // NaN is ignored and not held to a limit, so gamma keeps the 0.5 from the call before.
    apply("gamma", {"nan"});
    EXPECT_FLOAT_EQ(o.gamma, 0.5f);
    // Both ends give the upper limit: -1 is not raised to 0 but ends at 3, like 7.
    for (const char* v : {"7", "-1"}) {
        apply("skipmip", {v});
        EXPECT_EQ(o.skipMips, 3u) << v;
    }
    apply("maxmip", {"8"});
    EXPECT_EQ(o.maxMipSize, 32u);
    apply("maxmip", {"64"});
    EXPECT_EQ(o.maxMipSize, 64u);
    apply("modellod", {"-2"});
    EXPECT_FLOAT_EQ(o.modelLODScale, 0.0f);

    apply("size", {"800", "600"});
    EXPECT_EQ(o.screenWidth, 800);
    EXPECT_EQ(o.screenHeight, 600);
    EXPECT_EQ(o.savedScreenWidth, 640);
    apply("size", {"1024"});  // the line ended: the height stays
    EXPECT_EQ(o.screenWidth, 1024);
    EXPECT_EQ(o.screenHeight, 600);
    apply("depth", {"32"});
    EXPECT_EQ(o.screenDepth, 32);

    apply("Window", {});
    EXPECT_EQ(o.renderFlags & RENDER_FLAG_WINDOWED, RENDER_FLAG_WINDOWED);
    apply("full", {});
    EXPECT_EQ(o.renderFlags & RENDER_FLAG_WINDOWED, 0u);
    // Starts with the z-buffer bit set so that its removal by the switch shows. The exact
    // comparison below also proves that the other switches set no extra bits.
    o.optionFlags = RENDER_OPTION_ZBUFFER;
    apply("32", {});
    apply("tl", {});
    apply("novsync", {});
    apply("zbuffer", {});
    EXPECT_EQ(o.optionFlags, RENDER_OPTION_32BIT | RENDER_OPTION_TL | RENDER_OPTION_NOVSYNC);
    apply("nofog", {});
    apply("vertexLight", {});
    EXPECT_EQ(o.detailFlags & (RENDER_DETAIL_NOFOG | RENDER_DETAIL_VERTEXLIGHTING),
              RENDER_DETAIL_NOFOG | RENDER_DETAIL_VERTEXLIGHTING);
    // 258 is 0x102 and ends as 2, its low byte.
    apply("board", {"258"});
    EXPECT_EQ(o.useDevice, 2);

    // Three of the five possible arguments are given, and the settings for the rest keep their
    // values.
    apply("shadowDetail", {"2", "0.5", "3"});
    EXPECT_EQ(o.shadowMode, 2u);
    EXPECT_FLOAT_EQ(o.shadowDetail, 0.5f);
    EXPECT_FLOAT_EQ(o.shadowHeight, 3.0f);
    EXPECT_FLOAT_EQ(o.shadowMaxDist, 3000.0f);  // not given: unchanged

    apply("render", {"mydriver.dll"});
    EXPECT_STREQ(o.driver, "mydriver.dll");
    // A name that would be cut names some other file: refused, the last one kept.
    apply("render", {"0123456789012345678901234567890123456789"});
    EXPECT_STREQ(o.driver, "mydriver.dll");
    apply("render", {"0123456789012345678901234567890"});  // 31 characters fit
    EXPECT_STREQ(o.driver, "0123456789012345678901234567890");
}
