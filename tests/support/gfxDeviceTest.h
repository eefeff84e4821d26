#pragma once
// Base of the tests that draw through the real OpenGL driver (under Xvfb with
// Mesa's software rasterizer) and read the frame back: a small hidden window
// with the driver started on it in a 32-bit windowed mode.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "Render/rasterLib.h"
#include "Render/renderMain.h"
#include "Render/renderOptions.h"
#include "base/stdDebug.h"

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
        options = RenderOptions{};
        options.SetDefaults();
        options.renderFlags |= RENDER_FLAG_WINDOWED;
        options.optionFlags |= RENDER_OPTION_NOVSYNC;
        options.screenWidth = width;
        options.screenHeight = height;
        options.screenDepth = 32;
        device = funcMain_Startup(window);
        ASSERT_NE(device, nullptr);
        ASSERT_EQ(funcMain_Open(&options), 1);
        funcMain_SetGamma(1.0, 1.0, 1.0);
    }

    void StopDevice()
    {
        funcMain_Close();
        funcMain_Shutdown();
        if (window) SDL_DestroyWindow(window);
        window = nullptr;
    }

    SDL_Window* window = nullptr;
    RenderOptions options;
    RasterDeviceInfo* device = nullptr;
};
