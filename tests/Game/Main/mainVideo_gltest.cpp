// A full-screen movie through the OpenGL raster driver (under Xvfb), read back
// through the driver's frame-buffer lock.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "Game/Main/mainVideo.h"
#include "Render/renderMain.h"
#include "Render/renderOptions.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "platform/platTime.h"
#include "support/movieWriter.h"
#include "support/tempDataTree.h"

namespace {

// The test alone moves this clock, so a frame falls due only when a line below adds to it.
uint32_t mainVideoGlTest_now = 0;
uint32_t GlTestClock()
{
    return mainVideoGlTest_now;
}

struct Rgb {
    int r, g, b;
};

// One pixel of the driver's frame (x right, y down), whatever its depth.
Rgb FramePixel(uint32_t x, uint32_t y, RasterLockInfo* pInfo)
{
    Rgb px = {-1, -1, -1};
    const uint8_t* p = static_cast<const uint8_t*>(funcMain_LockBuffer(pInfo));
    if (p && pInfo->depth == 16) {
        // The low byte comes first, and the fields are 5, 6 and 5 bits. Shifting each back up
        // leaves its low bits zero, so white, 0xFFFF, reads as 248, 252, 248.
        const uint16_t v = static_cast<uint16_t>(p[y * pInfo->pitch + x * 2] | (p[y * pInfo->pitch + x * 2 + 1] << 8));
        px = Rgb{((v >> 11) & 31) << 3, ((v >> 5) & 63) << 2, (v & 31) << 3};
    } else if (p) {
        // A 32-bit pixel lies in memory as blue, green, red, so red is the third byte.
        const uint8_t* q = p + y * pInfo->pitch + x * 4;
        px = Rgb{q[2], q[1], q[0]};
    }
    funcMain_UnlockBuffer();
    return px;
}

void ExpectColor(Rgb p, uint32_t rgb, const char* where)
{
    // A 5-bit channel loses up to 7 of 255 (255 reads back as 248), which a tolerance of 8 allows
    // for.
    EXPECT_NEAR(p.r, static_cast<int>((rgb >> 16) & 0xFF), 8) << where;
    EXPECT_NEAR(p.g, static_cast<int>((rgb >> 8) & 0xFF), 8) << where;
    EXPECT_NEAR(p.b, static_cast<int>(rgb & 0xFF), 8) << where;
}

}  // namespace

TEST(MainVideoGl, AFullScreenMovieIsDrawnInItsOwnModeAndTheGamesModeComesBack)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_EQ(renderMain_LoadDll("gfxcore.dll"), 1);
    SDL_Window* window = SDL_CreateWindow("movie test", 0, 0, 320, 240, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    const RenderOptions saved = renderOptions;
    renderOptions = RenderOptions{};
    renderOptions.SetDefaults();
    renderOptions.renderFlags |= RENDER_FLAG_WINDOWED;
    renderOptions.optionFlags |= RENDER_OPTION_NOVSYNC;
    // The game's mode differs from the movie's 640 x 480 x 16 in width, height and depth, so the
    // checks at the end can tell a restored mode from one left behind.
    renderOptions.screenWidth = 320;
    renderOptions.screenHeight = 240;
    renderOptions.screenDepth = 32;
    ASSERT_NE(funcMain_Startup(window), nullptr);
    ASSERT_EQ(funcMain_Open(&renderOptions), 1);
    funcMain_SetGamma(1.0, 1.0, 1.0);

    TempDataTree tree;
    ASSERT_TRUE(tree.Enter());
    MovieWriterFormat format;
    format.width = 640;
    format.height = 400;
    format.numFrames = 2;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(movieWriter_Write(format, bytes));
    ASSERT_TRUE(tree.Write("Video/logo.bik", bytes));
    stdFile_Startup();
    mainVideoGlTest_now = 1000;
    platTime_SetSource(GlTestClock);
    stdDebug_nAssertions = 0;
    mainVideo_Startup();

    ASSERT_EQ(mainVideo_PlayFullScreen("logo.bik", MAINVIDEO_FLAG_LOWER, nullptr, 0), 1);
    EXPECT_EQ(mainVideo_UpdateFullScreen(), 1);
    RasterLockInfo info = {};
    ExpectColor(FramePixel(320, 10, &info), 0x000000, "above the movie");
    // These values were filled in by the lock that the pixel read above made, so they describe the
    // mode the movie is shown in.
    EXPECT_EQ(info.width, 640u);
    EXPECT_EQ(info.height, 480u);
    EXPECT_EQ(info.depth, 16u);
    // A 400-row movie begun 25 lines down covers rows 25 to 424 and changes colour halfway, at row
    // 225. Rows 30 and 400 therefore fall in its two halves, and rows 10 and 470 outside it.
    ExpectColor(FramePixel(320, 30, &info), movieWriter_FrameColor(0), "the movie's top half");
    ExpectColor(FramePixel(320, 400, &info), MOVIEWRITER_BOTTOM_COLOR, "the movie's bottom half");
    ExpectColor(FramePixel(320, 470, &info), 0x000000, "below the movie");

    mainVideoGlTest_now += 100;
    EXPECT_EQ(mainVideo_UpdateFullScreen(), 0);  // the last frame ends it
    EXPECT_EQ(mainVideo_bOpen, 0u);
    // Only the lock's description of the frame is wanted here; the pixel is dropped.
    FramePixel(0, 0, &info);
    EXPECT_EQ(info.width, 320u);
    EXPECT_EQ(info.height, 240u);
    EXPECT_EQ(info.depth, 32u);
    EXPECT_EQ(stdDebug_nAssertions, 0u);

    // The movies stop before the driver closes, because ending an open movie sets the game's mode
    // again through the driver.
    mainVideo_Shutdown();
    platTime_SetSource(nullptr);
    stdFile_Shutdown();
    funcMain_Close();
    funcMain_Shutdown();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    renderOptions = saved;
}
