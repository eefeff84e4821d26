// Every emitter kind drawn through the OpenGL driver (under Xvfb with Mesa's
// software rasterizer) and read back: a camera looks along +y
// at the emitter's thing 100 units ahead, and the kind's particles light the
// middle of the frame. A sprite list drawn with a two-layer material shows
// both layers.
#include <gtest/gtest.h>

#include <string>

#include "../Gamelib/thingFixture.h"
#include "Game/Sim/simParticle.h"
#include "Render/renderBitmap.h"
#include "Render/renderCamera.h"
#include "Render/renderMain.h"
#include "Render/renderMaterial.h"
#include "base/stdFile.h"
#include "math/mathMisc.h"
#include "support/gfxDeviceTest.h"
#include "support/kpdWriter.h"
#include "support/tempDataTree.h"

namespace {

constexpr int W = 64, H = 64;

// SetUp builds the device, the thing system and a camera. Each test then supplies its emitter
// templates through Start, places a holder, draws, and reads the frame back with Count.
class ParticleDrawTest : public GfxDeviceTest {
protected:
    void SetUp() override
    {
        // A fatal failure inside a helper returns only from that helper, so this wrapper is needed
        // to stop SetUp when the device did not start.
        ASSERT_NO_FATAL_FAILURE(StartDevice("particle draw test", W, H));
        stdClock.gameTime = 10000;
        netGame = NetGame{};
        mainSave_bRestoring = mainSave_bLoadingLocation = 0;
        rpgParty = RpgParty{};
        ASSERT_EQ(gameutilTemplate_Startup(), 1);
        ASSERT_EQ(gameThing_Startup(), 1);
        KotWriter kot;
        kot.Add("holder").modifiers.push_back(kotWriter_Make("type", "2"));
        std::vector<uint8_t> b = kot.Build();
        ASSERT_NE(gameutilTemplate_LoadBuffer("drawtest", b.data(), b.size()), nullptr);
        stdFile_Startup();
        // The detail level and the random seed are fixed so that the pixel counts don't vary from
        // run to run.
        renderOptions.particleLOD = 1.0f;
        mathMisc_SRand(3);
        canvas = renderMain_NewCanvas(0, 0, 0, W - 1, H - 1);
        camera = RenderCamera::Create(90, 0, 1, 1000, 1);
        camera->SetCanvas(canvas);
        Matrix34 eye = mathMatrix_identity;
        eye.pos = {50.0f, 0.0f, 0.0f};  // in the test world's one sector, x 0 to 100
        camera->SetMatrix(eye);
        funcCamera_SetCurrent(camera);
        // The current camera is a global, so the old one is kept here and put back in TearDown
        // before the test's camera is destroyed.
        keepCamera = renderMain_pCurrentCamera;
        renderMain_pCurrentCamera = camera;
    }
    void TearDown() override
    {
        simParticle_Shutdown();
        renderMain_pCurrentCamera = keepCamera;
        funcCamera_SetCurrent(nullptr);
        RenderCamera::Destroy(camera);
        renderMain_FreeCanvas(canvas);
        stdFile_Shutdown();
        // The world is held by pointer so that it can be destroyed here, before the thing and
        // template systems it depends on. As a plain member it would outlive them.
        world.reset();
        gameThing_Shutdown();
        gameutilTemplate_Shutdown();
        // The bitmaps were prepared for the device, so they are released while it still runs.
        for (RenderBitmap* bm : bitmaps) bm->Release();
        StopDevice();
    }
    // The order matters: the template file is written, the root scanned so that the file can be
    // found, and only then are the particles started.
    void Start(const KpdWriter& w)
    {
        ASSERT_TRUE(tree.WriteText("Misc/game.kpd", w.text));
        ASSERT_EQ(stdFile_SetRoot(1, tree.Path().c_str(), 1), 1);
        ASSERT_EQ(simParticle_Startup(), 1);
    }
    GameThing* Holder(const Matrix34& m)
    {
        GameThing* t = gameThing_CreateAt(gameutilTemplate_Find("holder"), &world->world, &world->sectors[0], m);
        EXPECT_NE(t, nullptr);
        return t;
    }
    // Lit pixels in the middle third of the frame, and in all of it.
    void Count(int* pMiddle, int* pAll)
    {
        RasterLockInfo info = {};
        // If the lock fails the loop doesn't run and both counts stay 0, which fails the caller's
        // checks.
        const uint8_t* p = static_cast<const uint8_t*>(funcMain_LockBuffer(&info));
        *pMiddle = *pAll = 0;
        for (uint32_t y = 0; p && y < info.height; ++y)
            for (uint32_t x = 0; x < info.width; ++x) {
                // Rows are pitch bytes apart, which may be more than width times 4.
                const uint8_t* q = p + y * info.pitch + x * 4;
                // The three colour bytes are summed: 30 in each gives 90 and counts as lit, while
                // the cleared black gives 0.
                if (q[0] + q[1] + q[2] < 90) continue;
                ++*pAll;
                // With 64 pixels a side the middle runs from 21 up to 41, a square of 441 pixels.
                if (x >= W / 3 && x < 2 * W / 3 && y >= H / 3 && y < 2 * H / 3) ++*pMiddle;
            }
        funcMain_UnlockBuffer();
    }
    RenderBitmap* Solid(uint32_t argb)
    {
        RenderBitmap* b = renderBitmap_CreateBlank(4, 4, RENDER_BITMAP_ARGB8888);
        // The colour is stored low byte first, so 0xFFFF0000 becomes 0, 0, 255, 255: blue, green,
        // red, alpha. The 16 pixels are written as one run, which relies on 4-pixel rows having no
        // padding.
        for (int i = 0; i < 16; ++i)
            for (int k = 0; k < 4; ++k) b->pPixels[i * 4 + k] = static_cast<uint8_t>(argb >> (8 * k));
        b->Precache();
        bitmaps.push_back(b);
        return b;
    }

    std::unique_ptr<TestWorld> world = std::make_unique<TestWorld>(1);
    TempDataTree tree;
    RenderCanvas* canvas = nullptr;
    RenderCamera* camera = nullptr;
    RenderCamera* keepCamera = nullptr;
    std::vector<RenderBitmap*> bitmaps;
};

TEST_F(ParticleDrawTest, EveryKindLightsTheMiddleOfTheFrame)
{
    // The sizes are large and most lifespans far longer than the 300 ms simulated, so particles
    // from the first step are still there to draw. Gravity is set to 0 on many kinds so they don't
    // fall out of the middle.
    KpdWriter w;
    w.Template("gas", "gas").Key("startsize", 12).Key("lifespan", 2000).End();
    w.Template("fire", "fire").Key("startsize", 12).Key("lifespan", 2000).Key("gravity", 0).End();
    w.Template("flame", "flame").Key("startsize", 12).Key("endsize", 12).Key("lifespan", 2000).End();
    w.Template("liquid", "liquid").Key("numgroups", 2).Key("groupcohesion", 1).Key("mingroup", 5).Key("maxgroup", 5)
        .Key("gravity", 0).Key("lifespan", 2000).End();
    w.Template("sparks", "sparks").Key("startsize", 10).Key("count", 4).Key("gravity", 0).Key("lifespan", 2000)
        .Key("startcolormin", KpdWriter::Hex(0xFFFFFFFF)).Key("startcolormax", KpdWriter::Hex(0xFFFFFFFF)).End();
    w.Template("spurt", "spurt").Key("numgroups", 2).Key("startsize", 10).Key("gravity", 0).Key("lifespan", 2000)
        .Key("mingroup", 5000).Key("maxgroup", 5000).End();
    w.Template("magic", "magic").Key("startsize", 12).Key("minradius", 4).Key("lifespan", 2000).Key("gravity", 0).End();
    w.Template("rain", "rain").Key("startsize", 120).Key("maxparticles", 400).Key("width", 3)
        .Key("startcolor", KpdWriter::Hex(0xFFFFFFFF)).End();
    w.Template("shock", "shock").Key("startsize", 20).Key("lifespan", 2000).Key("growthrate", 0)
        .Key("startcolor", KpdWriter::Hex(0xFFFFFFFF)).Key("endcolor", KpdWriter::Hex(0xFFFFFFFF)).End();
    w.Template("pad", "pad").Key("startsize", 20).Key("endsize", 20).Key("lifespan", 100)
        .Key("startcolor", KpdWriter::Hex(0xFFFFFFFF)).Key("endcolor", KpdWriter::Hex(0xFFFFFFFF)).End();
    w.Template("ring", "ring").Key("numsegs", 16).Key("startsize", 20).Key("startheight", 25).Key("endheight", 25)
        .Key("lifespan", 2000).Key("growthrate", 0).Key("startcolor", KpdWriter::Hex(0xFFFFFFFF))
        .Key("endcolor", KpdWriter::Hex(0xFFFFFFFF)).End();
    w.Template("trail", "trail").Key("flags", 1).Key("lifespan", 2000).Key("birthrate", 10)
        .Key("startcolor", KpdWriter::Hex(0xFFFFFFFF)).Key("endcolor", KpdWriter::Hex(0xFFFFFFFF)).End();
    w.Template("beam", "beam").Key("size", 8).Key("startsize", 10).Key("endsize", 10).Key("lifespan", 2000)
        .Key("startcolor", KpdWriter::Hex(0xFFFFFFFF)).Key("endcolor", KpdWriter::Hex(0xFFFFFFFF)).End();
    Start(w);

    // A frame whose z axis looks back at the camera, for the discs.
    Matrix34 facing = mathMatrix_identity;
    // The discs lie across the z axis, so under the identity matrix the camera, looking along +y,
    // would see them edge-on. With z as (0, -1, 0) they face it.
    facing.y = {0.0f, 0.0f, 1.0f};
    facing.z = {0.0f, -1.0f, 0.0f};
    const char* kinds[] = {"gas", "fire", "flame", "liquid", "sparks", "spurt", "magic",
                           "rain", "shock", "pad", "ring", "trail", "beam"};
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        const std::string k = kind;
        Matrix34 m = (k == "shock" || k == "pad") ? facing : mathMatrix_identity;
        // The trail starts at -15 and rises 3 in each of ten steps, ending at 15, so it runs
        // through the centre of the view. The ring is lowered for a similar reason, its height
        // being 25.
        m.pos = {50.0f, 100.0f, k == "ring" ? -10.0f : (k == "trail" ? -15.0f : 0.0f)};
        if (k == "beam") m.pos.x = 10.0f;
        GameThing* holder = Holder(m);
        // A beam needs a second point. The holder sits at x 10 and frame 1 at x 90, so the line
        // between them crosses the camera's x of 50.
        if (k == "beam") {
            holder->aFrames = new GameFrame[2]{};
            holder->numFrames = 2;
            holder->aFrames[1].position[0] = 90.0f;
            holder->aFrames[1].position[1] = 100.0f;
        }
        SimEmitter* e = simParticle_CreateEmitter(holder, kind);
        ASSERT_NE(e, nullptr);
        holder->pEmitter = e;
        e->Touch();
        // Births are due from now on, so the first step can already make particles.
        e->nextBirth = stdClock.gameTime;
        for (int step = 0; step < 10; ++step) {
            // The clock counts milliseconds and Step takes seconds, so 30 here and 0.03 below are
            // the same time and must be changed together.
            stdClock.gameTime += 30;
            // A trail is drawn from its holder's movement, so a still holder would leave nothing
            // to see.
            if (k == "trail") holder->matrix.pos.z += 3.0f;
            ASSERT_NE(e->Step(0.03f), 0);
        }
        // The clear wipes what the previous kind drew, which would otherwise be counted again.
        funcMain_Clear(0, 0);
        e->Draw(0);
        // Drawing is batched, so the batch is flushed before the pixels are read.
        funcDraw_FlushCache(0);
        int middle = 0, all = 0;
        Count(&middle, &all);
        // Rain is spread over a wide area and may miss the middle, so it is counted over the whole
        // frame.
        if (k == "rain") {
            EXPECT_GT(all, 20);
        } else {
            EXPECT_GT(middle, 8) << all;
        }
        holder->Delete();
    }
}

TEST_F(ParticleDrawTest, ASpriteListShowsEveryLayerOfItsMaterial)
{
    RenderMaterial material;
    // The first layer blends red over black and the second adds green, so the result should be
    // yellow. If either layer were skipped, its channel would stay dark.
    material.aLayers[0].pBitmap = Solid(0xFFFF0000);
    material.aLayers[0].type = material.aLayers[0].type3 = RENDERPASS_BLENDPARTICLE;
    material.aLayers[1].pBitmap = Solid(0xFF00FF00);
    material.aLayers[1].type = material.aLayers[1].type3 = RENDERPASS_ADDPARTICLE;
    material.numLayers = 2;
    // The sprite sits on the camera's axis and covers the centre pixel. Its white colour leaves
    // the layers' own colours unchanged.
    const RasterSprite sprite = {50.0f, 100.0f, 0.0f, 30.0f, 0xFFFFFFFF, 0.0f};
    funcMain_Clear(0, 0);
    funcDraw_SpriteList(&material, &sprite, 1, 0);
    funcDraw_FlushCache(0);
    RasterLockInfo info = {};
    const uint8_t* p = static_cast<const uint8_t*>(funcMain_LockBuffer(&info));
    ASSERT_NE(p, nullptr);
    // This is the pixel at column 32, row 32, with its bytes in the order blue, green, red.
    const uint8_t* q = p + (H / 2) * info.pitch + (W / 2) * 4;
    EXPECT_GT(q[2], 200);  // red from the blended first layer
    EXPECT_GT(q[1], 200);  // green added by the second
    EXPECT_LT(q[0], 40);
    funcMain_UnlockBuffer();
    // The bitmaps belong to the fixture's list and are released in TearDown. The local material
    // lets go of them here so that its destruction can't release them as well.
    material.numLayers = 0;
    material.aLayers[0].pBitmap = material.aLayers[1].pBitmap = nullptr;
    material.refCount = 0;
}

}  // namespace
