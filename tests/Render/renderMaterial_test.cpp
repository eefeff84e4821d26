/*
 * Writes small .kam texts and TGA images through the fixture, loads them by name with
 * renderMaterial_Get, and checks the layers, flags and animation state that come out. The files
 * must be in place before the load, because a name is resolved to a .kam text first, then to a
 * bitmap, then to the material "dflt". Animation is driven by renderMaterial_UpdateAnimated
 * together with two globals, the real-time clock and the light style levels. The later tests
 * follow reference counts: a released material waits on a ring and can be revived, so counts are
 * compared with a value taken at the start of the test.
 */
#include "Render/renderMaterial.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Render/renderBitmap.h"
#include "renderTestSupport.h"
#include "support/kamWriter.h"

using RenderMaterialTest = RenderDataTest;

namespace {
// Walks the whole list and counts matches instead of stopping at the first, so a result of 1
// proves both that the material is linked and that it is not linked twice.
int OnAnimatedList(const RenderMaterial* m)
{
    int n = 0;
    for (const RenderMaterial* p = renderMaterial_pAnimated; p; p = p->pNextAnimated) n += p == m;
    return n;
}
}  // namespace

TEST_F(RenderMaterialTest, PassAndSlideLinesBuildLayersThatSlide)
{
    Tga("base.tga");
    Tga("water.tga");
    Text("pool.kam", KamWriter()
                         .Comment("a pool with a sliding water layer")
                         .Keyword("pass", "0 base.tga rgb")
                         .Keyword("pass", "1 $lightmap lightmap")
                         .Keyword("pass", "2 water.tga nomip rgb_add")
                         .Keyword("slide", "2 (0.5, -0.25)")
                         .Keyword("sound", "wood")
                         .Text(true));
    RenderMaterial* m = renderMaterial_Get("pool", 0);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->name, "pool");
    EXPECT_EQ(m->numLayers, 3);
    EXPECT_TRUE(m->flags & RENDERMATERIAL_PASSES);
    EXPECT_TRUE(m->flags & RENDERMATERIAL_SLIDE);
    EXPECT_EQ(OnAnimatedList(m), 1);
    // The number is the index that the sound name "wood" resolves to; a material with no sound
    // line gets 5, as the keyword table further down expects.
    EXPECT_EQ(m->surfaceSound, 7u);
    EXPECT_EQ(m->aLayers[0].type, RENDERPASS_RGB);
    EXPECT_EQ(m->aLayers[1].source, RENDERMATERIAL_SOURCE_LIGHTMAP);
    EXPECT_EQ(m->aLayers[1].type3, RENDERPASS_LIGHTMAP);
    // Holds the index of the layer whose source is the light map, here the second pass line, so it
    // has to agree with the source check on layer 1 above.
    EXPECT_EQ(m->lightMapLayer, 1);
    ASSERT_NE(m->aLayers[2].pBitmap, nullptr);
    EXPECT_TRUE(m->aLayers[2].pBitmap->flags & RENDERBITMAP_FLAG_NOREDUCE);
    EXPECT_EQ(m->aLayers[2].type2, RENDERPASS_RGB_ADD);

    // The two updates add up to 3 seconds. For u that is 0.5 * 3 = 1.5, which wraps to 0.5; for v
    // it is -0.25 * 3 = -0.75, which is less than a whole step and stays negative. Layer 0 has no
    // slide line, so its offset must not move.
    renderMaterial_UpdateAnimated(1.0f);
    renderMaterial_UpdateAnimated(2.0f);
    EXPECT_FLOAT_EQ(m->aLayers[2].u, 0.5f);    // 1.5 less one whole step
    EXPECT_FLOAT_EQ(m->aLayers[2].v, -0.75f);
    EXPECT_FLOAT_EQ(m->aLayers[0].u, 0.0f);
    m->Release();
}

// Frames are stored in the order of the texture lines, up to the first numframes value. The
// pageflip value is the interval in milliseconds, measured on stdClock.realTime.
TEST_F(RenderMaterialTest, PageFlipsThroughItsFramesOnRealTime)
{
    for (const char* f : {"f0.tga", "f1.tga", "f2.tga"}) Tga(f);
    Text("torch.kam", KamWriter()
                          .Keyword("numframes", "3")
                          .Keyword("texture", "f0.tga")
                          .Keyword("texture", "f1.tga")
                          .Keyword("numframes", "1")  // a second count changes nothing
                          .Keyword("texture", "f2.tga")
                          .Keyword("texture", "f0.tga")  // past the count: ignored
                          .Keyword("pageflip", "100")
                          .Keyword("flicker", "40")  // no such light style
                          .Text());
    RenderMaterial* m = renderMaterial_Get("torch", 0);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->numFrames, 3);
    ASSERT_EQ(m->numFramesLoaded, 3);
    EXPECT_FALSE(m->flags & RENDERMATERIAL_FLICKER);
    EXPECT_TRUE(m->flags & RENDERMATERIAL_FLIPPING);
    EXPECT_STREQ(m->aLayers[0].pBitmap->name, "f0.tga");
    // The first flip is due one interval after the load: 1100 is a clock of 1000 plus the 100 ms
    // of the pageflip line.
    EXPECT_EQ(m->nextFlipMs, 1100u);

    // A flip happens only once the clock is past the due time, so 1100 still shows f0 and 1101
    // shows f1. The next due time is counted from the last due time, not from the moment of the
    // update: it is 1200, so 1201 already shows f2. At 1601 the due times 1400, 1500 and 1600 have
    // all gone by, which gives three flips.
    struct Step {
        uint32_t now;
        const char* shown;
    } steps[] = {{1100, "f0.tga"}, {1101, "f1.tga"}, {1150, "f1.tga"}, {1201, "f2.tga"}, {1301, "f0.tga"},
                 {1601, "f0.tga"}};  // three intervals at once: round to the same frame
    for (const Step& s : steps) {
        stdClock.realTime = s.now;
        // The seconds passed in stay the same at each step and do not move the page; only the
        // clock set on the line above does.
        renderMaterial_UpdateAnimated(0.016f);
        EXPECT_STREQ(m->aLayers[0].pBitmap->name, s.shown) << s.now;
    }
    // An index past the end is held to the last frame, so 9 becomes 2 for three frames.
    m->SetFrame(9);
    EXPECT_EQ(m->curFrame, 2);
    m->Release();
}

// A light style can drive a material in two ways: flicker chooses between the frames by the level
// of its style, and glowramp turns the level of its style into a grey glow colour.
TEST_F(RenderMaterialTest, FlickerAndGlowRampFollowTheirLightStyles)
{
    Tga("off.tga");
    Tga("on.tga");
    Text("lamp.kam", KamWriter()
                         .Keyword("numframes", "2")
                         .Keyword("texture", "off.tga")
                         .Keyword("texture", "on.tga")
                         .Keyword("pageflip", "50")
                         .Keyword("flicker", "3")
                         .Keyword("glowramp", "4")
                         .Text());
    RenderMaterial* m = renderMaterial_Get("lamp", 0);
    ASSERT_NE(m, nullptr);
    // Three keywords here animate the material, yet it may be linked only once; a second link
    // would update it twice in one pass.
    EXPECT_EQ(OnAnimatedList(m), 1);
    m->PageFlip(0);  // stops nothing and must not spin
    // Level 0 selects the first frame, and the 200 set below selects the second. The glow level is
    // repeated in red, green and blue under full alpha, so 0x40 becomes 0xFF404040.
    renderMain_aLightStyles[3].level = 0;
    renderMain_aLightStyles[4].level = 0x40;
    renderMaterial_UpdateAnimated(0.016f);
    EXPECT_STREQ(m->aLayers[0].pBitmap->name, "off.tga");
    EXPECT_EQ(m->glowColor, 0xFF404040u);
    renderMain_aLightStyles[3].level = 200;
    renderMaterial_UpdateAnimated(0.016f);
    EXPECT_STREQ(m->aLayers[0].pBitmap->name, "on.tga");

    m->Flicker(99);  // refused
    EXPECT_EQ(m->flickerStyle, 3);
    m->Flicker(0);   // off, and off the list with the rest of its animation
    EXPECT_EQ(OnAnimatedList(m), 0);
    EXPECT_FALSE(m->flags & RENDERMATERIAL_FLICKER);
    // Layer 7 is out of range, so the call is refused and must not put the material back on the
    // list. Layer 1 is accepted even though the .kam text has no pass line for it.
    m->Slide(7, 1.0f, 0.0f);
    EXPECT_EQ(OnAnimatedList(m), 0);
    m->Slide(1, 1.0f, 0.0f);
    EXPECT_EQ(OnAnimatedList(m), 1);
    // The style levels are globals outside the material, so they are set back to zero before the
    // test ends.
    renderMain_aLightStyles[3].level = 0;
    renderMain_aLightStyles[4].level = 0;
    m->Release();
}

TEST_F(RenderMaterialTest, KeywordValuesAndBounds)
{
    TgaWriteOptions o24;  // no alpha channel, so the pass types follow the keywords alone
    o24.bits = 24;
    Tga("plain.tga", tgaWriter_MakeImage(2, 2), o24);
    Tga("det.tga");
    struct Case {
        const char* kam;
        // The scale expected on layer 0 after loading: 50 comes back as 20 and 0 comes back as
        // 0.1, while a text without a detailscale line leaves it at 0.
        float detailScale;
        // 5 is expected both without a sound line and for the unknown name "gravel". "SOUND Metal"
        // gives 2, so keywords and their values match without regard to case.
        uint32_t sound;
        // Bits that must be set. Others may be set as well, apart from the three that the loop
        // requires to be clear in each case.
        uint32_t flags;
        // The first value is expected in type and type2 alike; type3 is given separately because
        // it differs for materials that do not blend or glow.
        uint32_t type, type3;
    } cases[] = {
        {"texture plain.tga\ndetailscale 50\n", 20.0f, 5, 0, RENDERPASS_RGB, RENDERPASS_BLENDPARTICLE},
        {"texture plain.tga\ndetailscale 0\nsound gravel\n", 0.1f, 5, 0, RENDERPASS_RGB, RENDERPASS_BLENDPARTICLE},
        {"addblend\ntexture plain.tga\n", 0, 5, RENDERMATERIAL_ADDBLEND, RENDERPASS_ADDPARTICLE, RENDERPASS_ADDPARTICLE},
        {"masked\nsubblend\ntexture plain.tga\n", 0, 5, RENDERMATERIAL_MASKED, RENDERPASS_SUBPARTICLE,
         RENDERPASS_SUBPARTICLE},
        {"texture plain.tga\nTwoSided\nSOUND Metal\n", 0, 2, RENDERMATERIAL_TWOSIDED, RENDERPASS_RGB2SIDED,
         RENDERPASS_BLENDPARTICLE},
        {"# a comment\nfullylit twosided\ntexture plain.tga\n", 0, 5, RENDERMATERIAL_FULLYLIT, RENDERPASS_FULLBRIGHT,
         RENDERPASS_FULLBRIGHT},
        {"texture plain.tga\ndetail det.tga\nslide 4 (1.0,1.0)\nglowramp 32\n", 0, 5, RENDERMATERIAL_DETAIL,
         RENDERPASS_RGB, RENDERPASS_BLENDPARTICLE},
        {"unknown words here\ntexture plain.tga\npass 4 det.tga\npass 1\n", 0, 5, 0, RENDERPASS_RGB,
         RENDERPASS_BLENDPARTICLE},
    };
    int i = 0;
    for (const Case& c : cases) {
        // Each case loads under a name of its own. A released material can still be found by name,
        // so a reused name could hand back the record of the case before.
        std::string name = "k" + std::to_string(i++);
        Text(name + ".kam", c.kam);
        RenderMaterial* m = renderMaterial_Get(name.c_str(), 0);
        ASSERT_NE(m, nullptr) << c.kam;
        EXPECT_STREQ(m->name, name.c_str());
        EXPECT_FLOAT_EQ(m->aLayers[0].scale, c.detailScale) << c.kam;
        EXPECT_EQ(m->surfaceSound, c.sound) << c.kam;
        EXPECT_EQ(m->flags & c.flags, c.flags) << c.kam;
        // Covers the refused lines: "slide 4", "glowramp 32" and "pass 4" are out of range, and
        // "pass 1" names no texture. None of them may leave a flag or an extra layer behind.
        EXPECT_EQ(m->flags & (RENDERMATERIAL_SLIDE | RENDERMATERIAL_GLOWRAMP | RENDERMATERIAL_PASSES), 0u) << c.kam;
        EXPECT_EQ(m->numLayers, 1) << c.kam;
        EXPECT_EQ(m->aLayers[0].type, c.type) << c.kam;
        EXPECT_EQ(m->aLayers[0].type2, c.type) << c.kam;
        EXPECT_EQ(m->aLayers[0].type3, c.type3) << c.kam;
        m->Release();
    }
}

// Resolves names in falling order of preference. The brick image is written without alpha and the
// glass image with alpha 0x80, since alpha in the bitmap alone is enough to change the pass type.
TEST_F(RenderMaterialTest, FallsBackToTheBitmapAndThenToDflt)
{
    TgaWriteOptions o24;
    o24.bits = 24;
    Tga("brick.tga", tgaWriter_MakeImage(2, 2), o24);
    Tga("glass.tga", tgaWriter_MakeImage(2, 2, 0x80FFFFFFu));
    Tga("wall.tga");
    Text("wall.KAM", "texture brick.tga\n");

    RenderMaterial* wall = renderMaterial_Get("wall.tga", 0);  // the .KAM of the same name wins
    ASSERT_NE(wall, nullptr);
    EXPECT_STREQ(wall->aLayers[0].pBitmap->name, "brick.tga");

    RenderMaterial* glass = renderMaterial_Get("glass.tga", 0);  // no KAM: the bitmap itself
    ASSERT_NE(glass, nullptr);
    EXPECT_TRUE(glass->flags & RENDERMATERIAL_TEXALPHA);
    EXPECT_EQ(glass->aLayers[0].type, RENDERPASS_RGB_TEXALPHA);

    // This has to run before dflt.tga is written: the same name fails here and succeeds two lines
    // later, so a failed lookup must not be remembered.
    EXPECT_EQ(renderMaterial_Get("nowhere", 0), nullptr);  // and no "dflt" either
    Tga("dflt.tga");
    RenderMaterial* a = renderMaterial_Get("nowhere", 0);
    RenderMaterial* b = renderMaterial_Get("nothing.mat", 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_STREQ(a->name, "dflt");
    EXPECT_EQ(a->refCount, 2u);
    // The fallback is registered only as "dflt". The missing name gets no entry of its own,
    // although two users are holding the fallback at this point.
    EXPECT_EQ(renderMaterial_Find("nowhere"), nullptr);
    // a and b are the same record, so it is released twice, once for each renderMaterial_Get.
    for (RenderMaterial* m : {wall, glass, a, b}) m->Release();
}

TEST_F(RenderMaterialTest, AMaterialWithoutADriverTextureFails)
{
    Tga("tex.tga");
    Text("solid.kam", "texture tex.tga\n");
    // While the fake driver refuses textures, a normal load has to fail as a whole instead of
    // returning a material that cannot be drawn.
    FakeTextures::refuse = true;
    EXPECT_EQ(renderMaterial_Get("solid", 0), nullptr);
    FakeTextures::refuse = false;
    // Deferred bitmaps are textured when the material caches its textures.
    RenderMaterial* m = renderMaterial_Get("solid", RENDERBITMAP_GET_NOLOAD);
    ASSERT_NE(m, nullptr);
    // With NOLOAD the load succeeds without asking for a texture, and a handle of 0 means that
    // none exists yet.
    EXPECT_EQ(m->aLayers[0].pBitmap->hTexture, 0u);
    m->CacheTextures();
    EXPECT_NE(m->aLayers[0].pBitmap->hTexture, 0u);
    EXPECT_EQ(FakeTextures::calls.back(), "cache " + std::to_string(m->aLayers[0].pBitmap->hTexture));
    m->Release();
}

TEST_F(RenderMaterialTest, ReleasedMaterialsWaitOnARingOfThirtyTwo)
{
    // Materials other tests of this process still hold are not this test's.
    const uint32_t before = renderMaterial_numMaterials;
    Tga("t.tga");
    std::vector<std::string> names;
    for (int i = 0; i < 33; ++i) {
        names.push_back("ring" + std::to_string(i));
        Text(names.back() + ".kam", "texture t.tga\n");
    }
    for (int i = 0; i < 32; ++i) {
        RenderMaterial* m = renderMaterial_Get(names[i].c_str(), 0);
        ASSERT_NE(m, nullptr);
        // Release returns the references left. At 0 the record is only flagged and put on the
        // ring, which is why ring0 can still be found after all 32 releases.
        EXPECT_EQ(m->Release(), 0u);
        EXPECT_TRUE(m->flags & RENDERMATERIAL_RELEASED);
    }
    EXPECT_NE(renderMaterial_Find("ring0"), nullptr);
    // Revived from the ring: it keeps its record and leaves its slot.
    RenderMaterial* revived = renderMaterial_Get("ring5", 0);
    EXPECT_EQ(revived, renderMaterial_Find("ring5"));
    EXPECT_FALSE(revived->flags & RENDERMATERIAL_RELEASED);
    EXPECT_EQ(revived->refCount, 1u);

    RenderMaterial* last = renderMaterial_Get(names[32].c_str(), 0);
    last->Release();  // the 33rd release frees the oldest
    EXPECT_EQ(renderMaterial_Find("ring0"), nullptr);
    EXPECT_NE(renderMaterial_Find("ring1"), nullptr);

    stdDebug_nAssertions = 0;
    // The slot after ring0's holds ring1, so this release pushes ring1 out. The slot that ring5
    // left on its revival does not change that order.
    revived->Release();
    revived->Release();  // one too many: refused, not wrapped
    EXPECT_EQ(stdDebug_nAssertions, 1u);
    EXPECT_EQ(revived->refCount, 0u);
    EXPECT_EQ(renderMaterial_numMaterials - before, 31u);  // 33 made, ring0 and ring1 pushed off the ring
}

TEST_F(RenderMaterialTest, AMaterialReleasedAfterShutdownIsFreedAtOnce)
{
    Tga("t.tga");
    Text("late.kam", "texture t.tga\n");
    const uint32_t before = renderMaterial_numMaterials;
    RenderMaterial* m = renderMaterial_Get("late", 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(renderMaterial_numMaterials, before + 1);
    // Stops the module while the material is still held. With no ring to wait on, the release
    // below must free the record at once, so the count drops immediately.
    renderMaterial_Shutdown();
    EXPECT_EQ(m->Release(), 0u);
    EXPECT_EQ(renderMaterial_numMaterials, before);
    // Started again so that the module is running when control goes back to the fixture.
    ASSERT_EQ(renderMaterial_Startup(), 1);
}

TEST_F(RenderMaterialTest, TypeNamesMatchWithoutCase)
{
    EXPECT_EQ(renderMaterial_GetTypeIndex("sky"), 1u);
    EXPECT_EQ(renderMaterial_GetTypeIndex("Full_Sub"), 43u);
    EXPECT_EQ(renderMaterial_GetTypeIndex("RGB_TEXALPHA"), 5u);
    // A near match does not count. Unknown and empty names both give 0, so a caller cannot tell
    // the two apart by the result.
    EXPECT_EQ(renderMaterial_GetTypeIndex("rgbx"), 0u);
    EXPECT_EQ(renderMaterial_GetTypeIndex(""), 0u);
}

TEST_F(RenderMaterialTest, TheSampleTreeHoldsTheFallbackMaterial)
{
    const std::string tree = CORVANE_BINARY_DIR "/gamedata";
    if (!std::filesystem::exists(tree + "/Materials/dflt.tga")) GTEST_SKIP() << "the sample tree was not built";
    stdFile_SetExtraRoot(tree.c_str());
    RenderMaterial* m = renderMaterial_Get("no_such_material", 0);
    ASSERT_NE(m, nullptr);
    // Getting this name back for a request that matches no file shows that the fallback was used.
    EXPECT_STREQ(m->name, "dflt");
    ASSERT_NE(m->aLayers[0].pBitmap, nullptr);
    EXPECT_EQ(m->aLayers[0].pBitmap->width, 64);
    EXPECT_NE(m->aLayers[0].pBitmap->hTexture, 0u);
    m->Release();
}

// The world effects, the camera and the shell flash of control and talk name
// these materials; none of them may come out as the magenta fallback (a
// checkered light pool on every floor).
TEST_F(RenderMaterialTest, TheSampleTreeHoldsTheWorldEffectsMaterials)
{
    const std::string tree = CORVANE_BINARY_DIR "/gamedata";
    if (!std::filesystem::exists(tree + "/Materials/dflt.tga")) GTEST_SKIP() << "the sample tree was not built";
    stdFile_SetExtraRoot(tree.c_str());
    for (const char* name :
         {"lightblob", "shadowblob", "silshadow", "walktarget", "lensflare_object", "fade", "whiteFlash", "black",
          "shellSprite_white"}) {
        SCOPED_TRACE(name);
        RenderMaterial* m = renderMaterial_Get(name, 0);
        ASSERT_NE(m, nullptr);
        // A material that fell back would be called "dflt", so comparing the names is what catches
        // a missing file.
        EXPECT_STREQ(m->name, name);
        ASSERT_NE(m->aLayers[0].pBitmap, nullptr);
        EXPECT_NE(m->aLayers[0].pBitmap->hTexture, 0u);
        m->Release();
    }
    // A light pool is a round spot: bright in the middle, nothing at the rim.
    RenderBitmap* spot = renderBitmap_Get("lightblob", RENDERBITMAP_GET_ALPHA4 | RENDERBITMAP_GET_NOREDUCE);
    ASSERT_NE(spot, nullptr);
    // The lambda below reads raw bytes and is right for this pixel format only, so the test stops
    // here if the bitmap has another one.
    ASSERT_EQ(spot->pixelType, static_cast<uint32_t>(RENDER_BITMAP_ARGB4444));
    auto red = [&](int x, int y) {
        // Two bytes a pixel, low byte first: the second byte holds alpha in its upper four bits
        // and red in its lower four, so red runs from 0 to 15.
        const uint8_t* p = spot->pPixels + 2 * (static_cast<size_t>(y) * spot->width + x);
        return (p[1] & 0x0F);
    };
    EXPECT_GE(red(spot->width / 2, spot->height / 2), 14);
    EXPECT_EQ(red(0, 0), 0);
    EXPECT_EQ(red(spot->width - 1, spot->height / 2), 0);
    spot->Release();
}

// Light maps are carved from shared blocks: each material and bitmap keeps
// its own life, and a block goes only when the last thing carved from it
// goes (the sanitizers tell a block freed early or never).
TEST_F(RenderMaterialTest, MaterialsAndBitmapsCarvedFromBlocksKeepTheirOwnLives)
{
    const uint32_t materials = renderMaterial_numMaterials, bitmaps = renderBitmap_numBitmaps;
    std::vector<RenderMaterial*> made;
    RenderMaterial* kept = nullptr;
    {
        // The carver lives only inside these braces. Once it is gone, the blocks are kept by the
        // materials and bitmaps carved from them.
        RenderBlockCarver carver;
        // 32x32 maps fill a block with a few dozen; a 256x256 one takes a
        // block of its own.
        for (int i = 0; i < 61; ++i) {
            RenderMaterial* m = renderMaterial_CreateIn(carver);
            ASSERT_NE(m, nullptr);
            const int side = i == 30 ? 256 : 32;
            RenderBitmap* bm = renderBitmap_CreateToFillIn(carver, side, side, RENDER_BITMAP_RGB565);
            ASSERT_NE(bm, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(m) % 16, 0u);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(bm->pPixels) % 16, 0u);
            EXPECT_EQ(m->refCount, 1u);
            EXPECT_EQ(bm->refCount, 1);
            m->aLayers[0].pBitmap = bm;
            // Hands the bitmap's single reference to the material. The test never releases a
            // bitmap itself, so the final bitmap count depends on this flag.
            m->aLayers[0].bOwnsBitmap = 1;
            std::memset(bm->pPixels, i, static_cast<size_t>(side) * side * 2);
            made.push_back(m);
        }
        // Released while the carver still carves from their block.
        made[0]->Release();
        made[0] = nullptr;
    }
    // Still all 61, although made[0] was released: it is waiting on the ring.
    EXPECT_EQ(renderMaterial_numMaterials, materials + 61);
    EXPECT_EQ(renderBitmap_numBitmaps, bitmaps + 61);
    // No two overlap: each still holds what was written into it.
    for (size_t i = 1; i < made.size(); ++i) {
        const RenderBitmap* bm = made[i]->aLayers[0].pBitmap;
        const size_t bytes = static_cast<size_t>(bm->width) * bm->height * 2;
        // A step of 97 bytes samples a 2048-byte map 22 times, at odd and even offsets alike.
        for (size_t b = 0; b < bytes; b += 97) ASSERT_EQ(bm->pPixels[b], static_cast<uint8_t>(i)) << i;
    }
    // Every other one released out of order, one kept past the rest; the ring
    // holds the last released and frees the oldest.
    kept = made[45];
    // The set includes the large map 30, both ends of the remaining range, and 44 and 46, the
    // neighbours of the one that is kept.
    for (size_t i : {7, 60, 30, 1, 44, 46, 2, 59})
        made[i]->Release(), made[i] = nullptr;
    for (RenderMaterial*& m : made)
        if (m && m != kept) m->Release(), m = nullptr;
    const RenderBitmap* keptBitmap = kept->aLayers[0].pBitmap;
    for (size_t b = 0; b < 2048; b += 31) ASSERT_EQ(keptBitmap->pPixels[b], 45);
    kept->Release();
    // The last 32 releases are still on the ring, so the counts can return to their starting
    // values only after the shutdown has emptied it.
    renderMaterial_Shutdown();
    EXPECT_EQ(renderMaterial_numMaterials, materials);
    EXPECT_EQ(renderBitmap_numBitmaps, bitmaps);
    ASSERT_EQ(renderMaterial_Startup(), 1);
}
