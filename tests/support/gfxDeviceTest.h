#pragma once
// Base of the tests that draw through the real OpenGL driver (under Xvfb with
// Mesa's software rasterizer) and read the frame back: a small hidden window
// with the driver started on it in a 32-bit windowed mode.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "Render/rasterLib.h"
#include "Render/renderBitmap.h"
#include "Render/renderCamera.h"
#include "Render/renderMain.h"
#include "Render/renderOptions.h"
#include "base/stdDebug.h"

// One pixel of the 32-bit frame read back through the lock (x right, y
// down); -1 in every channel when the frame cannot be locked.
struct GfxRgb {
    int r, g, b;
};

inline GfxRgb gfxDeviceTest_At(int x, int y)
{
    RasterLockInfo info = {};
    const uint8_t* p = static_cast<const uint8_t*>(funcMain_LockBuffer(&info));
    EXPECT_NE(p, nullptr);
    GfxRgb c{-1, -1, -1};
    if (p && info.depth == 32) {
        const uint8_t* q = p + y * info.pitch + x * 4;
        c = GfxRgb{q[2], q[1], q[0]};
    }
    funcMain_UnlockBuffer();
    return c;
}

inline void gfxDeviceTest_ExpectRgb(GfxRgb c, int r, int g, int b, const char* what)
{
    EXPECT_NEAR(c.r, r, 3) << what;
    EXPECT_NEAR(c.g, g, 3) << what;
    EXPECT_NEAR(c.b, b, 3) << what;
}

// The options of the tests' display: windowed, 32 bits, no wait for the
// vertical blank.
inline void gfxDeviceTest_Options(RenderOptions& o, int width, int height)
{
    o = RenderOptions{};
    o.SetDefaults();
    o.renderFlags |= RENDER_FLAG_WINDOWED;
    o.optionFlags |= RENDER_OPTION_NOVSYNC;
    o.screenWidth = width;
    o.screenHeight = height;
    o.screenDepth = 32;
}

// A bitmap of the given pixels (ARGB8888, blue first in each pixel) made a
// driver texture; the caller uncaches it.
inline void gfxDeviceTest_Bitmap(RenderBitmap& b, uint8_t* pPixels, int width, int height)
{
    b = RenderBitmap{};
    b.pixelType = RENDER_BITMAP_ARGB8888;
    b.width = static_cast<uint16_t>(width);
    b.height = static_cast<uint16_t>(height);
    b.pPixels = pPixels;
    EXPECT_NE(funcTexture_PreCacheMipMap(&b), 0u);
}

class GfxDeviceTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_EQ(renderMain_LoadDll("gfxcore.dll"), 1);
    }
    static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

    // Call through ASSERT_NO_FATAL_FAILURE so that a set-up that failed stops there.
    void StartDevice(const char* title, int width, int height)
    {
        stdDebug_nAssertions = 0;
        window = SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        gfxDeviceTest_Options(options, width, height);
        device = funcMain_Startup(window);
        ASSERT_NE(device, nullptr);
        ASSERT_EQ(funcMain_Open(&options), 1);
        funcMain_SetGamma(1.0, 1.0, 1.0);
    }

    // A camera at the origin looking along +y over the whole frame, made the
    // driver's current one.
    void StartWorldCamera(int width, int height)
    {
        worldCanvas = renderMain_NewCanvas(0, 0, 0, width - 1, height - 1);
        worldCamera = RenderCamera::Create(90, 0, 1, 1000, 1);
        worldCamera->SetCanvas(worldCanvas);
        worldCamera->SetMatrix(mathMatrix_identity);
        funcCamera_SetCurrent(worldCamera);
    }
    void StopWorldCamera()
    {
        if (!worldCamera) return;
        funcCamera_SetCurrent(nullptr);
        RenderCamera::Destroy(worldCamera);
        renderMain_FreeCanvas(worldCanvas);
        worldCamera = nullptr;
        worldCanvas = nullptr;
    }

    void StopDevice()
    {
        StopWorldCamera();
        funcMain_Close();
        funcMain_Shutdown();
        if (window) SDL_DestroyWindow(window);
        window = nullptr;
    }

    SDL_Window* window = nullptr;
    RenderOptions options;
    RasterDeviceInfo* device = nullptr;
    RenderCanvas* worldCanvas = nullptr;
    RenderCamera* worldCamera = nullptr;
};
