// The engine's modules forget at their shutdown what a run left in them: a
// start after it behaves as the first start of the program (a game quit to
// the desktop and started again in the same process).
#include <gtest/gtest.h>

#include <cstring>

#include "Render/renderBitmap.h"
#include "Render/renderMain.h"
#include "Render/renderOptions.h"
#include "base/stdPlatform.h"
#include "math/mathMisc.h"
#include "support/recordDriverControl.h"
#include "support/restartCases.h"

namespace {

// SetDefaults runs before the driver name is written, so the name stands when renderMain_Startup
// reads the options.
int StartRenderer()
{
    // Static because the renderer is handed the address of this int as its window and may hold it
    // after the function returns.
    static int window = 0;
    stdPlatform_SetMainWindow(&window);
    renderOptions.SetDefaults();
    std::snprintf(renderOptions.driver, sizeof renderOptions.driver, "%s", "recorddriver.dll");
    return renderMain_Startup();
}

TEST(EngineRestart, AStartAfterAShutdownBehavesAsTheFirst)
{
    RecordDriverControl driver;
    ASSERT_TRUE(driver.Open()) << RecordDriverControl::Path();
    // What a fresh generator draws first.
    mathMisc_SRand(1);
    // Both expected draws are taken before the cases run, while the generators' states are set by
    // hand: one through its seed, the other by zeroing its state.
    const int firstRand = mathMisc_Rand();
    mathMisc_dwRandomState = 0;
    const uint32_t firstState = mathMisc_RandomNext();

    // Each entry holds a label, a start, a shutdown, a step that leaves marks in the module's
    // globals and a check. The last check captures the expected draws, so that field must accept a
    // capturing lambda, not just a plain function pointer.
    const RestartCase cases[] = {
        {"the renderer's frame number, statistics and fog colour", StartRenderer, [] { renderMain_Shutdown(); },
         [] {
             // The asserts after these calls prove that the frame number and statistics really
             // moved; otherwise the check could pass with nothing to forget.
             renderMain_Present(1);
             renderMain_Present(1);
             renderMain_fogColor = 0xff336699u;
             ASSERT_GT(renderMain_frameNum, 1u);
             ASSERT_NE(renderMain_stats.frameNum, 0u);
         },
         [] {
             EXPECT_EQ(renderMain_frameNum, 1u) << "1 before the first frame";
             const RasterStats none{};
             EXPECT_EQ(std::memcmp(&renderMain_stats, &none, sizeof none), 0);
             EXPECT_EQ(renderMain_fogColor, 0u);
         }},
        {"the peak of the bitmaps' bytes", StartRenderer, [] { renderMain_Shutdown(); },
         [] {
             // Raises the peak to at least 16384 bytes (64 x 64 x 4), then releases the bitmap so
             // that only the peak remembers it.
             RenderBitmap* b = renderBitmap_CreateBlank(64, 64, RENDER_BITMAP_ARGB8888);
             ASSERT_NE(b, nullptr);
             ASSERT_GE(renderBitmap_peakBytes, 64u * 64u * 4u);
             b->Release();
         },
         [] { EXPECT_EQ(renderBitmap_peakBytes, renderBitmap_numBytes); }},
        {"the random generators", [] { mathMisc_Startup(); return 1; }, mathMisc_Shutdown,
         [] {
             mathMisc_SRand(777);
             for (int i = 0; i < 5; ++i) mathMisc_Rand();
             mathMisc_RandomNext();
         },
         [&] {
             EXPECT_EQ(mathMisc_Rand(), firstRand);
             EXPECT_EQ(mathMisc_RandomNext(), firstState);
         }},
    };
    restartCases_Run(cases);
}

}  // namespace
