#include "Render/renderMain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Render/renderBitmap.h"
#include "Render/renderKeyframe.h"
#include "Render/renderMaterial.h"
#include "Render/renderModel.h"
#include "Render/renderOptions.h"
#include "base/stdDebug.h"
#include "base/stdPlatform.h"
#include "platform/platMessageBox.h"
#include "support/recordDriverControl.h"

using Calls = std::vector<std::string>;

namespace {

std::vector<std::string> g_boxes;
void recordBox(const char* text, const char* caption, uint32_t)
{
    g_boxes.push_back(std::string(caption) + ": " + text);
}

class RenderMainTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(driver.Open()) << RecordDriverControl::Path();
        g_boxes.clear();
        platMessageBox_SetHook(recordBox);
        stdDebug_nAssertions = 0;
    }
    void TearDown() override { platMessageBox_SetHook(nullptr); }

    int Bind() { return renderMain_LoadDll(RecordDriverControl::Path().c_str()); }

    RecordDriverControl driver;
};

} // namespace

// Only a process that has bound no driver and presented nothing yet shows this
// (each test runs in a process of its own under ctest); in a run of the whole
// binary another test may have bound one, or presented frames, first.
TEST_F(RenderMainTest, AssertionBeforeAnyDriverIsBoundCountsAndGoesOn)
{
    if (renderMain_hDll || renderMain_frameNum != 1)
        GTEST_SKIP() << "a driver was bound or frames presented earlier in this process";
    EXPECT_FALSE(STD_ASSERT(1 == 2));
    EXPECT_EQ(stdDebug_nAssertions, 1u);
    EXPECT_EQ(renderMain_frameNum, 1u);  // nothing presented yet
    // The unbound entries do nothing and answer failure.
    EXPECT_EQ(funcMain_LockBuffer(nullptr), nullptr);
    EXPECT_EQ(renderMain_Present(1), 1);
    EXPECT_EQ(renderMain_frameNum, 1u);
}

TEST_F(RenderMainTest, OnlyVersion14IsBound)
{
    struct Case { uint32_t version; int bound; size_t boxes; };
    for (Case c : {Case{13, 0, 1}, Case{15, 0, 1}, Case{14, 1, 0}}) {
        SCOPED_TRACE(c.version);
        g_boxes.clear();
        driver.SetVersion(c.version);
        EXPECT_EQ(Bind(), c.bound);
        ASSERT_EQ(g_boxes.size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(g_boxes[0], "Error: Wrong Raster DLL version.");
        }
    }
    // Bound: the globals reach the driver.
    driver.Reset();
    funcMain_Clear(1, 0);
    EXPECT_EQ(driver.Calls(), (Calls{"funcMain_Clear 1 0"}));
}

TEST_F(RenderMainTest, RefusedWithoutMessageWhenMissingOrIncomplete)
{
    EXPECT_EQ(renderMain_LoadDll("/nonexistent/libnothing.so"), 0);
    EXPECT_EQ(renderMain_LoadDll(""), 0);
    for (uint32_t entry : {1u, 10u, 46u}) {
        SCOPED_TRACE(entry);
        driver.SetNullEntry(entry);
        EXPECT_EQ(Bind(), 0);
    }
    EXPECT_TRUE(g_boxes.empty());
    // A refused table leaves what was bound before untouched: nothing of the
    // incomplete table reached the globals, so Clear still answers safely.
    funcMain_Clear(0, 0);
}

TEST_F(RenderMainTest, BareDriverNameIsFoundAsLibNameBesideTheExecutable)
{
    EXPECT_EQ(renderMain_LoadDll("recorddriver.dll"), 1);
    EXPECT_EQ(driver.Calls(), (Calls{"rlMain_Initialize"}));
}

TEST_F(RenderMainTest, StartupOrderAndShutdown)
{
    int window = 0;
    stdPlatform_SetMainWindow(&window);
    renderOptions.SetDefaults();
    snprintf(renderOptions.driver, sizeof(renderOptions.driver), "%s", "recorddriver.dll");

    ASSERT_EQ(renderMain_Startup(), 1);
    EXPECT_EQ(renderMain_bStartup, 1u);
    EXPECT_EQ(renderBitmap_bStartup, 1u);
    ASSERT_NE(renderMain_hDevice, nullptr);
    EXPECT_EQ(renderMain_hDevice->numDevices, 1u);
    EXPECT_EQ(driver.Calls(), (Calls{"rlMain_Initialize", "funcMain_Startup ptr", "funcMain_Open ptr",
                                     "funcMain_SetGamma 1.4 1.4 1.4"}));

    driver.Reset();
    EXPECT_EQ(renderMain_Shutdown(), 1);
    EXPECT_EQ(renderMain_bStartup, 0u);
    EXPECT_EQ(renderBitmap_bStartup, 0u);
    EXPECT_EQ(driver.Calls(), (Calls{"funcMain_Close", "funcMain_Shutdown"}));
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(RenderMainTest, ADeviceIndexPastTheDriversListNamesItsLastDevice)
{
    // The default index 1 (and whatever an options file says) may name no
    // device of a driver that lists one: the options then name that one, so
    // the display options show it chosen and keep it.
    int window = 0;
    stdPlatform_SetMainWindow(&window);
    for (uint8_t asked : {uint8_t(1), uint8_t(0), uint8_t(250)}) {
        SCOPED_TRACE(int(asked));
        renderOptions.SetDefaults();
        renderOptions.useDevice = asked;
        snprintf(renderOptions.driver, sizeof(renderOptions.driver), "%s", "recorddriver.dll");
        ASSERT_EQ(renderMain_Startup(), 1);
        ASSERT_EQ(renderMain_hDevice->numDevices, 1u);
        EXPECT_EQ(renderOptions.useDevice, 0u);
        EXPECT_EQ(renderMain_Shutdown(), 1);
    }
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(RenderMainTest, FailedDriverStartOrOpenFailsStartup)
{
    renderOptions.SetDefaults();
    snprintf(renderOptions.driver, sizeof(renderOptions.driver), "%s", "recorddriver.dll");
    for (int failOpen : {0, 1}) {
        SCOPED_TRACE(failOpen);
        driver.Reset();
        driver.SetFailStartup(failOpen ? 0 : 1);
        driver.SetFailOpen(failOpen);
        EXPECT_EQ(renderMain_Startup(), 0);
        EXPECT_EQ(renderMain_bStartup, 0u);
        // Nothing of the failed start stays started: the next one starts clean.
        EXPECT_EQ(renderBitmap_bStartup, 0u);
        EXPECT_EQ(renderMaterial_bStartup, 0u);
        EXPECT_EQ(renderModel_bStartup, 0u);
        EXPECT_EQ(renderKeyframe_bStartup, 0u);
        // A device that started and then could not open is shut down again.
        if (failOpen) {
            EXPECT_EQ(driver.CallsStartingWith("funcMain_Shutdown").size(), 1u);
        }
    }
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(RenderMainTest, PresentFlushesFetchesStatsAndTakesTheFrameNumber)
{
    ASSERT_EQ(Bind(), 1);
    driver.Reset();
    EXPECT_EQ(renderMain_Present(1), 1);
    EXPECT_EQ(renderMain_frameNum, 2u);
    EXPECT_EQ(renderMain_Present(1), 1);
    EXPECT_EQ(renderMain_frameNum, 3u);
    EXPECT_EQ(driver.Calls(), (Calls{"funcDraw_FlushCache 1", "funcMain_GetStats ptr 1", "funcMain_Swap 1",
                                     "funcDraw_FlushCache 1", "funcMain_GetStats ptr 1", "funcMain_Swap 1"}));
}

TEST_F(RenderMainTest, StateWordIsSentOnlyWhenItChanges)
{
    ASSERT_EQ(Bind(), 1);
    driver.Reset();
    renderMain_stateFlags = 0;
    renderMain_SetStateFlags(6);
    renderMain_SetStateFlags(2);    // already set
    renderMain_SetStateFlags(8);
    renderMain_ClearStateFlags(1);  // already clear
    renderMain_ClearStateFlags(6);
    renderMain_ToggleStateFlags(9);
    EXPECT_EQ(renderMain_stateFlags, 1u);
    EXPECT_EQ(driver.Calls(), (Calls{"funcMode_SetFlags 6", "funcMode_SetFlags 14", "funcMode_SetFlags 8",
                                     "funcMode_SetFlags 1"}));
    renderMain_stateFlags = 0;
}

namespace {
void assertInsideShutdown()
{
    STD_ASSERT(false);
}
} // namespace

TEST_F(RenderMainTest, NestedAssertionsGiveTheDisplayBackOnce)
{
    ASSERT_EQ(Bind(), 1);
    driver.Reset();
    driver.SetShutdownHook(assertInsideShutdown);
    EXPECT_FALSE(STD_ASSERT(0 > 1));
    EXPECT_EQ(stdDebug_nAssertions, 2u);
    EXPECT_EQ(driver.CallsStartingWith("funcMain_Shutdown").size(), 1u);
    EXPECT_EQ(renderMain_bInAssert, 0u);
    // A later, separate assertion gives it back again; the game draws on.
    driver.SetShutdownHook(nullptr);
    STD_ASSERT(false);
    EXPECT_EQ(driver.CallsStartingWith("funcMain_Shutdown").size(), 2u);
    stdDebug_nAssertions = 0;
}

TEST_F(RenderMainTest, LightStyles)
{
    renderMain_ResetLightStyles();
    for (uint32_t s = 0; s < RENDER_NUM_LIGHTSTYLES; ++s) {
        bool on = s == 0 || (s >= 16 && s <= 23);
        EXPECT_EQ(renderMain_aLightStyles[s].bOn, on ? 1u : 0u) << s;
        EXPECT_FLOAT_EQ(renderMain_aLightStyles[s].intensity, 1.0f);
        // Off reads as 0.0 although its intensity is 1.0.
        EXPECT_FLOAT_EQ(renderMain_GetLightStyleValue(s), on ? 1.0f : 0.0f) << s;
    }

    renderMain_SetLightStyle(3, [](uint32_t style, uint32_t time) { return (style + time) * 0.1f; }, 0.5f);
    EXPECT_FLOAT_EQ(renderMain_GetLightStyleValue(3), 0.5f);
    renderMain_UpdateLightStyles(2);
    EXPECT_FLOAT_EQ(renderMain_aLightStyles[3].intensity, 0.5f);
    EXPECT_EQ(renderMain_aLightStyles[3].level, 127);
    EXPECT_EQ(renderMain_aLightStyles[16].level, 255);
    EXPECT_EQ(renderMain_aLightStyles[5].level, 0);   // off
    // A function that runs past 0..1 keeps its level a byte.
    renderMain_SetLightStyle(4, [](uint32_t, uint32_t) { return 3.0f; }, 0.0f);
    renderMain_UpdateLightStyles(0);
    EXPECT_EQ(renderMain_aLightStyles[4].level, 255);

    stdDebug_nAssertions = 0;
    renderMain_SetLightStyle(32, nullptr, 1.0f);
    EXPECT_EQ(stdDebug_nAssertions, 1u);
    EXPECT_FLOAT_EQ(renderMain_GetLightStyleValue(32), 0.0f);
    stdDebug_nAssertions = 0;
}

TEST_F(RenderMainTest, AddLightScalesByItsStyle)
{
    ASSERT_EQ(Bind(), 1);
    renderMain_ResetLightStyles();
    renderMain_SetLightStyle(2, nullptr, 0.25f);
    renderMain_aLightStyles[0].intensity = 0.1f;  // style 0 is never read

    struct Case { uint32_t style; float expected; };
    for (Case c : {Case{0, 200.0f}, Case{2, 50.0f}, Case{5, 0.0f}, Case{40, -1.0f}}) {
        SCOPED_TRACE(c.style);
        driver.Reset();
        RenderLight light = {};
        light.style = c.style;
        light.intensity = -1.0f;
        light.baseIntensity = 200.0f;
        renderMain_AddLight(nullptr, &light);
        EXPECT_FLOAT_EQ(light.intensity, c.expected);
        // A style past the table (from a bad level file) is refused, not read.
        EXPECT_EQ(driver.Calls().size(), c.style < 32 ? 1u : 0u);
    }
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(RenderMainTest, ScreenFacePrecachesOnceAndPacksWhiteWithAlpha)
{
    ASSERT_EQ(Bind(), 1);
    driver.Reset();
    RenderBitmap bitmap = {};
    snprintf(bitmap.name, sizeof(bitmap.name), "quad");
    const float points[] = {10, 20, 99, 30, 20, 99, 30, 40, 99};
    const float uvs[] = {0, 0, 1, 0, 1, 1};
    renderMain_DrawScreenFace(points, uvs, 3, &bitmap, 11, 127.6f);
    renderMain_DrawScreenFace(points, uvs, 3, &bitmap, 11, 300.0f);  // low 8 bits: 44
    EXPECT_EQ(driver.Calls(),
              (Calls{"funcTexture_PreCacheMipMap quad",
                     "funcDraw_ScreenFaceImmediate 3 f11 h1 c80FFFFFF (10,20 uv 0,0) (30,20 uv 1,0) (30,40 uv 1,1)",
                     "funcDraw_ScreenFaceImmediate 3 f11 h1 c2CFFFFFF (10,20 uv 0,0) (30,20 uv 1,0) (30,40 uv 1,1)"}));
}
