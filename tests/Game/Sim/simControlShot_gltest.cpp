// The F12 screenshot of a frame the OpenGL driver drew, read by ImageMagick:
// the bitmap holds the frame's pixels, upright, at the window's size.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Game/Sim/simControl.h"
#include "Render/rasterLib.h"
#include "Render/renderOptions.h"
#include "support/gfxDeviceTest.h"
#include "support/testTempDir.h"

namespace {

constexpr int W = 64, H = 48;

// Collects the command's standard output and drops its exit status. If popen fails the result is
// empty, so the comparisons below fail on the text.
std::string Shell(const std::string& cmd)
{
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

class SimControlDriverShot : public GfxDeviceTest {
protected:
    void SetUp() override
    {
        // A failed start ends SetUp here, yet TearDown still runs; savedGamma then holds its
        // default of 1.
        ASSERT_NO_FATAL_FAILURE(StartDevice("screenshot test", W, H));
        savedGamma = renderOptions.gamma;
        renderOptions.gamma = 1.0f;
        simControl_Shutdown();
    }
    void TearDown() override
    {
        simControl_Shutdown();
        renderOptions.gamma = savedGamma;
        StopDevice();
    }
    float savedGamma = 1.0f;
    TestTempDir dir;
};

TEST_F(SimControlDriverShot, TheShotOfADrawnFrameHoldsItsPixelsUpright)
{
    if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ImageMagick";
    // Orange everywhere, blue in the top right quarter.
    funcMain_Clear(0x00FF8000, 0);
    // The corners are inclusive: columns 32 to 63 and rows 0 to 23 turn blue.
    funcMain_SetClipRect(W / 2, 0, W - 1, H / 2 - 1);
    funcMain_Clear(0x000000FF, 0);
    funcMain_SetClipRect(0, 0, W - 1, H - 1);
    const GfxRgb topRight = gfxDeviceTest_At(W - 4, 3), bottomLeft = gfxDeviceTest_At(3, H - 4);
    gfxDeviceTest_ExpectRgb(topRight, 0, 0, 255, "drawn top right");
    gfxDeviceTest_ExpectRgb(bottomLeft, 255, 128, 0, "drawn bottom left");

    {
        // The shot is looked for under the temporary directory, so the working directory moves
        // there while it is taken.
        TestScopedCwd cwd(dir.Path());
        ASSERT_EQ(simControl_TakeScreenshot(), 1);
    }
    const std::string shot = dir.File("SHOT0000.BMP");
    EXPECT_EQ(Shell("identify -format '%w %h' " + shot), std::to_string(W) + " " + std::to_string(H));
    auto pixel = [&](int x, int y) {
        return Shell("convert " + shot + " -alpha off -format '%[pixel:p{" + std::to_string(x) + "," +
                   std::to_string(y) + "}]' info:");
    };
    EXPECT_EQ(pixel(W - 4, 3), "srgb(0,0,255)");
    EXPECT_EQ(pixel(3, H - 4), "srgb(255,128,0)");
    // The top left catches a picture mirrored left to right, which would be blue here. An
    // upside-down one already fails at (60, 3), where it would be orange.
    EXPECT_EQ(pixel(3, 3), "srgb(255,128,0)");
}

}  // namespace
