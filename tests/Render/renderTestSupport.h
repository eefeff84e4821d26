#pragma once
// Shared by the render bitmap and material suites: a temporary data tree set
// as the extra search root, and texture entries of a fake driver installed
// in the driver's globals for the length of a test.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Render/renderBitmap.h"
#include "Render/renderMain.h"
#include "Render/renderMaterial.h"
#include "Render/renderOptions.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "support/tgaWriter.h"
#include "support/testTempDir.h"

// The members are static because the driver's slots are plain function pointers and carry no
// object. SetUp clears calls and refuse, but nextHandle runs on from test to test, so compare
// handles with each other or with zero, not with fixed numbers.
struct FakeTextures {
    static inline std::vector<std::string> calls;
    static inline uint32_t nextHandle = 0;
    static inline bool refuse = false;

    static RasterTextureHandle PreCache(RenderBitmap* b)
    {
        calls.push_back(std::string("precache ") + b->name);
        // The call is logged before this test, so a refused upload still shows in calls; it
        // returns 0 and leaves hTexture as it was.
        if (refuse || !b->pPixels) return 0;
        b->hTexture = ++nextHandle;
        return b->hTexture;
    }
    static void Uncache(RenderBitmap* b) { calls.push_back(std::string("uncache ") + b->name); }
    static void CacheHandle(RasterTextureHandle h, uint32_t) { calls.push_back("cache " + std::to_string(h)); }
};

class RenderDataTest : public testing::Test {
protected:
    void SetUp() override
    {
        savedOptions = renderOptions;
        savedPre = funcTexture_PreCacheMipMap;
        savedUn = funcTexture_UncacheMipMap;
        savedCache = funcTexture_CacheHandle;
        funcTexture_PreCacheMipMap = FakeTextures::PreCache;
        funcTexture_UncacheMipMap = FakeTextures::Uncache;
        funcTexture_CacheHandle = FakeTextures::CacheHandle;
        FakeTextures::calls.clear();
        FakeTextures::refuse = false;
        renderOptions.optionFlags = 0;
        renderOptions.maxMipSize = 256;
        renderOptions.skipMips = 0;
        std::filesystem::create_directories(dir.Path() + "/Materials");
        stdFile_Startup();
        stdFile_SetExtraRoot(dir.Path().c_str());
        renderBitmap_Startup();
        renderMaterial_Startup();
        stdClock.realTime = 1000;
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        // The shutdowns come before the pointers are restored, so that an uncache they cause lands
        // in the fake.
        renderMaterial_Shutdown();
        renderBitmap_Shutdown();
        stdFile_Shutdown();
        funcTexture_PreCacheMipMap = savedPre;
        funcTexture_UncacheMipMap = savedUn;
        funcTexture_CacheHandle = savedCache;
        renderOptions = savedOptions;
        stdClock.realTime = 0;
    }
    void Tga(const std::string& name, const TgaImage& img, const TgaWriteOptions& o = {})
    {
        // ASSERT_TRUE leaves just this helper on failure; the calling test is marked failed but
        // runs on.
        ASSERT_TRUE(tgaWriter_WriteFile(dir.Path() + "/Materials/" + name, img, o));
    }
    void Tga(const std::string& name, int w = 4, int h = 4, uint32_t argb = 0xFF808080u)
    {
        Tga(name, tgaWriter_MakeImage(w, h, argb));
    }
    void Text(const std::string& name, const std::string& text) { ASSERT_TRUE(dir.Write("Materials/" + name, text)); }

    TestTempDir dir;
    RenderOptions savedOptions;
    decltype(funcTexture_PreCacheMipMap) savedPre;
    decltype(funcTexture_UncacheMipMap) savedUn;
    decltype(funcTexture_CacheHandle) savedCache;
};
