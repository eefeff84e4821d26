// A skinned model animated by a keyframe animation, drawn by the OpenGL
// driver (under Xvfb with Mesa's software rasterizer) and read back.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>

#include "support/gfxDeviceTest.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Render/renderCamera.h"
#include "Render/renderKeyframe.h"
#include "Render/renderMaterial.h"
#include "Render/renderMain.h"
#include "Render/renderModel.h"
#include "Render/renderOptions.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "platform/platFile.h"
#include "support/kadWriter.h"
#include "support/kodWriter.h"

namespace {

constexpr int W = 64, H = 48;

// Two red quads facing the camera, one per bone: the lower below the joint,
// the upper above it, carried by bone 1 (a child of bone 0).
KodModel Hinge()
{
    KodModel m;
    m.bones.resize(2);
    m.bones[1].parent = 0;
    m.names = {"hinge"};
    auto quad = [&](float z0, float z1, uint32_t bone) {
        const float xs[2] = {-10, 10}, zs[2] = {z0, z1};
        for (int i = 0; i < 4; ++i) {
            KodVertex v;
            v.pos[0] = xs[i & 1];
            v.pos[2] = zs[i >> 1];
            v.normal[0] = 0, v.normal[1] = -1, v.normal[2] = 0;
            v.bone = bone;
            v.color = 0xFFFF0000u;
            m.vertices.push_back(v);
        }
        m.faces.push_back({0, 1, 3});
        m.faces.push_back({0, 3, 2});
        KodMesh mesh;
        mesh.material = -1;
        mesh.numVertices = 4;
        mesh.numFaces = 2;
        mesh.minVertices = 4;
        m.meshes.push_back(mesh);
    };
    quad(-20, 0, 0);
    quad(0, 20, 1);
    m.bounds[0] = -20, m.bounds[1] = -1, m.bounds[2] = -20, m.bounds[3] = 20, m.bounds[4] = 1, m.bounds[5] = 20;
    return m;
}

// One white quad facing the camera, x from x0 to x1 and z from -20 to 20,
// its texture once over it.
KodModel Quad(float x0, float x1)
{
    KodModel m = Hinge();
    m.bones.resize(1);
    m.vertices.resize(4);
    m.faces.resize(2);
    m.meshes.resize(1);
    for (int i = 0; i < 4; ++i) {
        m.vertices[i].pos[0] = (i & 1) ? x1 : x0;
        m.vertices[i].pos[2] = (i >> 1) ? 20.0f : -20.0f;
        m.vertices[i].bone = 0;
        m.vertices[i].u = static_cast<float>(i & 1);
        m.vertices[i].v = static_cast<float>(i >> 1);
        m.vertices[i].color = 0xFFFFFFFFu;
    }
    return m;
}

// A red and a green material over bitmaps of their own (the red one of
// redWidth texels: red, then dark red), and the model "pane" (a white quad
// facing the camera) to put them on; the panes made go with the kit.
struct PaneKit {
    uint8_t redPx[8] = {0, 0, 255, 255, 0, 0, 128, 255}, greenPx[4] = {0, 255, 0, 255};
    RenderBitmap red, green;
    RenderMaterial* redMat = new RenderMaterial();
    RenderMaterial* greenMat = new RenderMaterial();
    std::vector<uint8_t> kod = kodWriter_Write(Quad(-20, 20));
    std::vector<RenderModelInstance*> panes;
    explicit PaneKit(int redWidth)
    {
        gfxDeviceTest_Bitmap(red, redPx, redWidth, 1);
        gfxDeviceTest_Bitmap(green, greenPx, 1, 1);
        redMat->aLayers[0].pBitmap = &red;
        greenMat->aLayers[0].pBitmap = &green;
        platFile_AddMemoryFile("3D/Models/pane.kod", kod.data(), kod.size());
    }
    // A pane of the material, faded to alpha; null when the model does not load.
    RenderModelInstance* Pane(RenderMaterial* pMaterial, float alpha = 1.0f)
    {
        RenderModelInstance* inst = renderModel_CreateInstanceByName("pane");
        if (!inst) return nullptr;
        inst->pMeshStates[0].pMaterial = pMaterial;
        inst->fAlpha = alpha;
        panes.push_back(inst);
        return inst;
    }
    ~PaneKit()
    {
        for (RenderModelInstance* i : panes) i->Destroy(1);
        for (RenderBitmap* b : {&red, &green}) funcTexture_UncacheMipMap(b);
        redMat->aLayers[0].pBitmap = greenMat->aLayers[0].pBitmap = nullptr;
        redMat->Release();
        greenMat->Release();
    }
};

class GfxModelTest : public GfxDeviceTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDevice("gfxcore model test", W, H));
        // Driver state other tests of this process may have left behind.
        funcMain_SetClipRect(0, 0, W, H);
        funcLight_ClearLights();
        const float noAmbient[3] = {0, 0, 0};
        funcLight_SetAmbient(noAmbient);
        const float black[4] = {0, 0, 0, 0};
        funcMode_SetFog(0, 0, 0, black);
        stdFile_Startup();
        renderModel_Startup();
        renderKeyframe_Startup();
        canvas = renderMain_NewCanvas(0, 0, 0, W - 1, H - 1);
        camera = RenderCamera::Create(90, 0, 1, 1000, 1);
        camera->SetCanvas(canvas);
        camera->SetMatrix(mathMatrix_identity);  // at the origin looking along +y
        renderMain_pCurrentCamera = nullptr;  // so that the driver is told, whatever ran before
        camera->SetCurrent();
    }
    void TearDown() override
    {
        funcCamera_SetCurrent(nullptr);
        renderMain_pCurrentCamera = nullptr;
        RenderCamera::Destroy(camera);
        renderMain_FreeCanvas(canvas);
        renderKeyframe_Shutdown();
        renderModel_Shutdown();
        platFile_ClearMemoryFiles();
        stdFile_Shutdown();
        StopDevice();
    }

    // The frame as RGB bytes, top row first.
    std::vector<uint8_t> Frame()
    {
        RasterLockInfo info = {};
        const uint8_t* p = static_cast<const uint8_t*>(funcMain_LockBuffer(&info));
        std::vector<uint8_t> out;
        if (p && info.depth == 32)
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    const uint8_t* q = p + y * info.pitch + x * 4;
                    out.insert(out.end(), {q[2], q[1], q[0]});
                }
        funcMain_UnlockBuffer();
        return out;
    }
    static bool Red(const std::vector<uint8_t>& f, int x, int y)
    {
        const uint8_t* p = &f[(static_cast<size_t>(y) * W + x) * 3];
        return p[0] > 200 && p[1] < 40 && p[2] < 40;
    }

    RenderCanvas* canvas = nullptr;
    RenderCamera* camera = nullptr;
};

}  // namespace

TEST_F(GfxModelTest, ASkinnedModelFollowsItsAnimation)
{
    std::vector<uint8_t> kod = kodWriter_Write(Hinge());
    platFile_AddMemoryFile("3D/Models/hinge.kod", kod.data(), kod.size());
    // Bone 1 turns about the view axis from 0 to 90 degrees over 10 frames.
    KadAnimation a;
    a.duration = 10;
    KadCurve turn;
    turn.bone = 1;
    const float from[3] = {0, 0, 0}, by[3] = {0, 90, 0};
    turn.keys.push_back(kadWriter_LinearKey(0, 10, from, by));
    a.curves.push_back(turn);
    std::vector<uint8_t> kad = kadWriter_Write(a);
    platFile_AddMemoryFile("3D/Anims/turn.kad", kad.data(), kad.size());

    RenderModelInstance* inst = renderModel_CreateInstanceByName("hinge");
    ASSERT_NE(inst, nullptr);
    ASSERT_EQ(inst->CreateMixer(0), 1);
    RenderKeyframe* turnAnim = renderKeyframe_Get("turn", 0);
    ASSERT_EQ(inst->pMixer->SetMotion(turnAnim, 30.0f, RENDERKEYFRAME_ENDPAUSE), 1);
    Matrix34 world = mathMatrix_identity;
    world.pos = Vector3{0, 50, 0};

    ++renderMain_frameNum;
    funcMain_Clear(0, 0);
    ASSERT_EQ(inst->Draw(world, 0), 1);
    std::vector<uint8_t> upright = Frame();
    // The upper quad stands above the joint, the lower one below it.
    EXPECT_TRUE(Red(upright, W / 2 - 3, H / 2 - 9));
    EXPECT_TRUE(Red(upright, W / 2 - 3, H / 2 + 9));
    EXPECT_FALSE(Red(upright, W / 2 + 12, H / 2 - 3));

    inst->Update(10.0f / 30.0f);  // to the last frame: turned 90 degrees
    ++renderMain_frameNum;
    funcMain_Clear(0, 0);
    ASSERT_EQ(inst->Draw(world, 0), 1);
    std::vector<uint8_t> turned = Frame();
    EXPECT_NE(upright, turned);
    EXPECT_FALSE(Red(turned, W / 2 - 3, H / 2 - 9));  // the upper quad has left its place
    EXPECT_TRUE(Red(turned, W / 2 - 3, H / 2 + 9));   // the lower one has not moved
    EXPECT_TRUE(Red(turned, W / 2 + 12, H / 2 - 3) || Red(turned, W / 2 - 12, H / 2 - 3));

    // Behind the camera nothing is drawn.
    world.pos = Vector3{0, -50, 0};
    funcMain_Clear(0, 0);
    EXPECT_EQ(inst->Draw(world, 0), 0);
    std::vector<uint8_t> empty = Frame();
    EXPECT_FALSE(Red(empty, W / 2 - 3, H / 2 + 9));

    inst->Destroy(1);
    turnAnim->Release();
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(GfxModelTest, LightsAddedForTheModelShadeItsVertices)
{
    KodModel m = Hinge();
    for (KodVertex& v : m.vertices) v.color = 0xFFFFFFFFu;
    std::vector<uint8_t> kod = kodWriter_Write(m);
    platFile_AddMemoryFile("3D/Models/lit.kod", kod.data(), kod.size());
    RenderModelInstance* inst = renderModel_CreateInstanceByName("lit");
    ASSERT_NE(inst, nullptr);
    Matrix34 world = mathMatrix_identity;
    world.pos = Vector3{0, 50, 0};

    // A red point light in front of the model's left edge, reaching 30 units.
    RenderLight light = {};
    light.type = RENDER_LIGHT_POINT;
    light.color[0] = 255;
    light.intensity = light.baseIntensity = 1.0f;
    light.position[0] = -15, light.position[1] = 45, light.position[2] = 0;
    light.range = 30;
    funcLight_ClearLights();
    float dark[3] = {0.1f, 0.1f, 0.1f};
    funcLight_SetAmbient(dark);
    funcLight_AddLight(camera, &light, 0);
    funcMain_Clear(0, 0);
    ASSERT_EQ(inst->Draw(world, 0), 1);
    std::vector<uint8_t> f = Frame();
    const uint8_t* left = &f[(static_cast<size_t>(H / 2 + 9) * W + W / 2 - 5) * 3];
    const uint8_t* right = &f[(static_cast<size_t>(H / 2 + 9) * W + W / 2 + 5) * 3];
    EXPECT_GT(left[0], right[0] + 15);      // nearer the light
    EXPECT_NEAR(left[1], 26, 4);            // green: the ambient level alone
    EXPECT_NEAR(right[2], 26, 4);
    funcLight_ClearLights();
    float none[3] = {0, 0, 0};
    funcLight_SetAmbient(none);
    inst->Destroy(1);
}

TEST_F(GfxModelTest, ASlidingMaterialMovesItsTexelsOverTheMesh)
{
    // One quad, its texture running red, red, blue, blue from left to
    // right; half a texture's width of slide swaps the halves.
    std::vector<uint8_t> kod = kodWriter_Write(Quad(-10, 10));
    platFile_AddMemoryFile("3D/Models/flow.kod", kod.data(), kod.size());
    RenderModelInstance* inst = renderModel_CreateInstanceByName("flow");
    ASSERT_NE(inst, nullptr);

    RenderBitmap stripes = {};
    uint8_t texels[16] = {0, 0, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    stripes.pixelType = RENDER_BITMAP_ARGB8888;
    stripes.width = 4;
    stripes.height = 1;
    stripes.pPixels = texels;
    ASSERT_NE(funcTexture_PreCacheMipMap(&stripes), 0u);
    RenderMaterial* lava = new RenderMaterial();
    lava->aLayers[0].pBitmap = &stripes;
    inst->pMeshStates[0].pMaterial = lava;

    Matrix34 world = mathMatrix_identity;
    world.pos = Vector3{0, 50, 0};
    auto blue = [](const std::vector<uint8_t>& f, int x, int y) {
        const uint8_t* p = &f[(static_cast<size_t>(y) * W + x) * 3];
        return p[2] > 200 && p[0] < 60;
    };
    for (float u : {0.0f, 0.5f}) {
        SCOPED_TRACE(u);
        lava->aLayers[0].u = u;
        funcMain_Clear(0, 0);
        ASSERT_EQ(inst->Draw(world, 0), 1);
        std::vector<uint8_t> f = Frame();
        const bool slid = u != 0.0f;
        EXPECT_EQ(Red(f, W / 2 - 4, H / 2), !slid);
        EXPECT_EQ(blue(f, W / 2 - 4, H / 2), slid);
        EXPECT_EQ(Red(f, W / 2 + 4, H / 2), slid);
        EXPECT_EQ(blue(f, W / 2 + 4, H / 2), !slid);
    }
    inst->Destroy(1);
    funcTexture_UncacheMipMap(&stripes);
    lava->aLayers[0].pBitmap = nullptr;
    lava->Release();
}

// A mesh's material with a glow bitmap: its green is added over the dark red
// texels, and a second layer of the material is added by its pass type.
TEST_F(GfxModelTest, AMeshShowsItsMaterialsGlowBitmapAndItsOtherLayers)
{
    std::vector<uint8_t> kod = kodWriter_Write(Quad(-10, 10));
    platFile_AddMemoryFile("3D/Models/rune.kod", kod.data(), kod.size());
    RenderModelInstance* inst = renderModel_CreateInstanceByName("rune");
    ASSERT_NE(inst, nullptr);
    uint8_t dark[4] = {0, 0, 100, 255}, green[4] = {0, 150, 0, 255}, blue[4] = {120, 0, 0, 255};
    RenderBitmap base = {}, glow = {}, over = {};
    for (auto [b, px] : {std::pair{&base, dark}, std::pair{&glow, green}, std::pair{&over, blue}}) {
        b->pixelType = RENDER_BITMAP_ARGB8888;
        b->width = b->height = 1;
        b->pPixels = px;
        ASSERT_NE(funcTexture_PreCacheMipMap(b), 0u);
    }
    RenderMaterial* rune = new RenderMaterial();
    rune->aLayers[0].pBitmap = &base;
    inst->pMeshStates[0].pMaterial = rune;
    Matrix34 world = mathMatrix_identity;
    world.pos = Vector3{0, 50, 0};
    auto at = [&] {
        funcMain_Clear(0, 0);
        EXPECT_EQ(inst->Draw(world, 0), 1);
        const std::vector<uint8_t> f = Frame();
        const uint8_t* p = &f[(static_cast<size_t>(H / 2) * W + W / 2) * 3];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const std::array<int, 3> plain = at();
    rune->pGlow = &glow;
    rune->flags |= RENDERMATERIAL_GLOW;
    const std::array<int, 3> glowing = at();
    EXPECT_NEAR(glowing[0], plain[0], 4);
    EXPECT_NEAR(glowing[1], std::min(255, plain[1] + 150), 6);
    rune->numLayers = 2;
    rune->aLayers[1].pBitmap = &over;
    rune->aLayers[1].type = RENDERPASS_RGB_ADD;
    const std::array<int, 3> layered = at();
    EXPECT_NEAR(layered[2], std::min(255, glowing[2] + 120), 6);
    inst->Destroy(1);
    for (RenderBitmap* b : {&base, &glow, &over}) funcTexture_UncacheMipMap(b);
    rune->aLayers[0].pBitmap = rune->aLayers[1].pBitmap = nullptr;
    rune->pGlow = nullptr;
    rune->numLayers = 1;
    rune->Release();
}

// The model under the mouse glows: its light lifts toward 150 as the glow
// grows, and an additive pass in the highlight colour the UI chose tints it
// (plain grey with none chosen). Its worn parts glow with it.
TEST_F(GfxModelTest, TheRolloverGlowTintsTheModelInItsHighlightColour)
{
    // A white quad left of the view's centre; its sub-model one to the right.
    std::vector<uint8_t> body = kodWriter_Write(Quad(-20, -2)), shield = kodWriter_Write(Quad(2, 20));
    platFile_AddMemoryFile("3D/Models/body.kod", body.data(), body.size());
    platFile_AddMemoryFile("3D/Models/shield.kod", shield.data(), shield.size());
    RenderModelInstance* inst = renderModel_CreateInstanceByName("body");
    ASSERT_NE(inst, nullptr);
    ASSERT_EQ(inst->SetSubModel("shield", 0), 1);
    Matrix34 world = mathMatrix_identity;
    world.pos = Vector3{0, 50, 0};

    // One frame of the model drawn glowing by glow in the colour, its light
    // as world lighting leaves it every frame; the pixel at x on the middle row.
    auto drawGlowing = [&](uint32_t color, float glow) {
        inst->SetHighlightColor(color);
        inst->fGlow = glow;
        for (float& l : inst->lightColor) l = 100.0f;
        ++renderMain_frameNum;
        funcMain_Clear(0, 0);
        EXPECT_EQ(inst->Draw(world, glow > 0.0f ? RENDERMODEL_DRAW_ROLLOVER : 0), 1);
        return Frame();
    };
    auto at = [](const std::vector<uint8_t>& f, int x) { return &f[(static_cast<size_t>(H / 2) * W + x) * 3]; };

    struct Case {
        uint32_t color;
        float glow;
        int r, g, b;
    } cases[] = {
        {0, 0.0f, 100, 100, 100},              // no glow: the light alone
        {0, 1.0f, 226, 226, 226},              // no colour chosen: grey
        {0xFF600000u, 1.0f, 246, 150, 150},    // attack
        {0xFF600000u, 0.5f, 173, 125, 125},    // fading: half the lift, half the tint
        {0xFF005050u, 1.0f, 150, 230, 230},    // pick up
        {0xFF000050u, 1.0f, 150, 150, 230},    // talk to
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.color << " " << c.glow);
        std::vector<uint8_t> f = drawGlowing(c.color, c.glow);
        for (int x : {W / 2 - 6, W / 2 + 6}) {  // the model and its sub-model alike
            SCOPED_TRACE(x);
            EXPECT_NEAR(at(f, x)[0], c.r, 4);
            EXPECT_NEAR(at(f, x)[1], c.g, 4);
            EXPECT_NEAR(at(f, x)[2], c.b, 4);
        }
    }
    // A dark green texel takes the red tint too.
    uint8_t green[4] = {0, 160, 0, 255};  // blue, green, red, alpha
    RenderBitmap greenBitmap;
    gfxDeviceTest_Bitmap(greenBitmap, green, 1, 1);
    RenderMaterial* cloth = new RenderMaterial();
    cloth->aLayers[0].pBitmap = &greenBitmap;
    inst->pMeshStates[0].pMaterial = cloth;
    std::vector<uint8_t> tinted = drawGlowing(0xFF600000u, 1.0f);
    EXPECT_NEAR(at(tinted, W / 2 - 6)[0], 96, 4);
    EXPECT_NEAR(at(tinted, W / 2 - 6)[1], 94, 4);  // 160 x 150 / 255
    EXPECT_NEAR(at(tinted, W / 2 - 6)[2], 0, 4);
    inst->pMeshStates[0].pMaterial = nullptr;
    funcTexture_UncacheMipMap(&greenBitmap);
    cloth->aLayers[0].pBitmap = nullptr;
    cloth->Release();

    // A model that may not glow shows none, whatever colour it was given.
    inst->DisableGlow();
    std::vector<uint8_t> plain = drawGlowing(0xFF600000u, 1.0f);
    EXPECT_EQ(at(plain, W / 2 - 6)[0], at(plain, W / 2 - 6)[1]);
    inst->Destroy(1);
}

// A mesh's material draws as it does elsewhere: "subblend" takes its colour
// away from what is behind, and a glow ramp dims a glowing layer.
TEST_F(GfxModelTest, AMeshTakesItsMaterialsSubtractionAndGlowRamp)
{
    std::vector<uint8_t> kod = kodWriter_Write(Quad(-10, 10));
    platFile_AddMemoryFile("3D/Models/pane.kod", kod.data(), kod.size());
    RenderModelInstance* inst = renderModel_CreateInstanceByName("pane");
    ASSERT_NE(inst, nullptr);
    uint8_t grey[4] = {64, 64, 64, 255}, white[4] = {255, 255, 255, 255};
    RenderBitmap greyBitmap, whiteBitmap;
    gfxDeviceTest_Bitmap(greyBitmap, grey, 1, 1);
    gfxDeviceTest_Bitmap(whiteBitmap, white, 1, 1);
    RenderMaterial* mat = new RenderMaterial();
    inst->pMeshStates[0].pMaterial = mat;
    Matrix34 world = mathMatrix_identity;
    world.pos = Vector3{0, 50, 0};

    struct Case {
        const char* name;
        uint32_t flags, type, glowColor;
        RenderBitmap* bitmap;
        uint32_t background;
        int expected;
    } cases[] = {
        {"subblend", RENDERMATERIAL_SUBBLEND, RENDERPASS_SUBPARTICLE, 0xFFFFFFFFu, &greyBitmap, 0xFFFFFFFFu, 191},
        {"glow ramp at half", RENDERMATERIAL_GLOWRAMP, RENDERPASS_GLOW, 0xFF808080u, &whiteBitmap, 0xFF000000u, 128},
        {"glow ramp, no glow layer", RENDERMATERIAL_GLOWRAMP, RENDERPASS_RGB, 0xFF808080u, &whiteBitmap, 0xFF000000u,
         255},
    };
    const float screen[4] = {0, 0, W, H};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mat->flags = c.flags;
        mat->glowColor = c.glowColor;
        mat->aLayers[0].pBitmap = c.bitmap;
        mat->aLayers[0].type = mat->aLayers[0].type2 = mat->aLayers[0].type3 = c.type;
        funcMain_Clear(0, 0);
        funcDraw_ScreenFace(nullptr, screen, nullptr, c.background, nullptr);
        for (float& l : inst->lightColor) l = 0.0f;
        ++renderMain_frameNum;
        ASSERT_EQ(inst->Draw(world, 0), 1);
        std::vector<uint8_t> f = Frame();
        const uint8_t* p = &f[(static_cast<size_t>(H / 2) * W + W / 2) * 3];
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], c.expected, 4) << k;
    }
    inst->Destroy(1);
    funcTexture_UncacheMipMap(&greyBitmap);
    funcTexture_UncacheMipMap(&whiteBitmap);
    mat->aLayers[0].pBitmap = nullptr;
    mat->Release();
}

// The opaque meshes of models drawn one after another go to the rasterizer
// by material, so that a crowd of one model shares its batches: four
// overlapping quads at four depths in two materials, in turn, drawn as two
// instances side by side, look exactly as each mesh drawn and flushed on its
// own in the model's order, and take one change of state, not seven.
TEST_F(GfxModelTest, AnOpaqueModelsMeshesDrawnByMaterialLookAsDrawnInTheirOrder)
{
    KodModel m;
    m.bones.resize(1);
    m.names = {"crowd"};
    struct Piece {
        float x0, x1, y, z0, z1;
    } pieces[] = {{-20, 5, 5, -15, 15}, {-5, 20, -5, -10, 10}, {-15, 15, 0, -20, 5}, {-25, -10, -8, -5, 20}};
    for (const Piece& p : pieces) {
        for (int i = 0; i < 4; ++i) {
            KodVertex v;
            v.pos[0] = (i & 1) ? p.x1 : p.x0;
            v.pos[1] = p.y;
            v.pos[2] = (i >> 1) ? p.z1 : p.z0;
            v.normal[1] = -1;
            v.u = static_cast<float>(i & 1);
            v.v = static_cast<float>(i >> 1);
            v.color = 0xFFFFFFFFu;
            m.vertices.push_back(v);
        }
        // Each mesh's faces count from its own first vertex.
        m.faces.push_back({0, 1, 3});
        m.faces.push_back({0, 3, 2});
        KodMesh mesh;
        mesh.material = -1;
        mesh.numVertices = 4;
        mesh.numFaces = 2;
        mesh.minVertices = 4;
        m.meshes.push_back(mesh);
    }
    m.bounds[0] = -25, m.bounds[1] = -8, m.bounds[2] = -20, m.bounds[3] = 20, m.bounds[4] = 5, m.bounds[5] = 20;
    std::vector<uint8_t> kod = kodWriter_Write(m);
    platFile_AddMemoryFile("3D/Models/crowd.kod", kod.data(), kod.size());
    RenderModelInstance* inst = renderModel_CreateInstanceByName("crowd");
    ASSERT_NE(inst, nullptr);
    ASSERT_EQ(inst->pModel->numMeshes, 4u);
    // Two texels each, so that the texture's place on every quad shows too.
    uint8_t redPx[8] = {0, 0, 255, 255, 0, 0, 128, 255}, greenPx[8] = {0, 255, 0, 255, 60, 160, 0, 255};
    RenderBitmap red = {}, green = {};
    RenderMaterial* cloth = new RenderMaterial();
    RenderMaterial* skin = new RenderMaterial();
    for (auto [b, px] : {std::pair{&red, redPx}, std::pair{&green, greenPx}}) {
        b->pixelType = RENDER_BITMAP_ARGB8888;
        b->width = 2;
        b->height = 1;
        b->pPixels = px;
        ASSERT_NE(funcTexture_PreCacheMipMap(b), 0u);
    }
    cloth->aLayers[0].pBitmap = &red;
    skin->aLayers[0].pBitmap = &green;
    for (uint32_t k = 0; k < 4; ++k) inst->pMeshStates[k].pMaterial = k % 2 ? skin : cloth;
    // Two placings, and a crowd of them: more held-back faces than the driver
    // keeps before it hands them on, so they go out in several runs.
    for (const uint32_t count : {2u, 1500u}) {
        SCOPED_TRACE(count);
        std::vector<Matrix34> placings(count, mathMatrix_identity);
        placings[0].pos = Vector3{-10, 32, 0};
        placings[1].pos = Vector3{12, 38, 3};
        for (uint32_t i = 2; i < count; ++i)
            placings[i].pos = Vector3{-14.0f + static_cast<float>(i % 13) * 2.3f,
                                      30.0f + static_cast<float>(i % 7) * 1.9f,
                                      -4.0f + static_cast<float>(i % 5) * 2.1f};

        // Each mesh on its own, the others hidden, in the model's order.
        funcMain_Clear(0, 0);
        for (const Matrix34& w : placings)
            for (uint32_t k = 0; k < 4; ++k) {
                for (uint32_t j = 0; j < 4; ++j) inst->pMeshStates[j].flags = j == k ? 0 : RENDERMESH_HIDDEN;
                ASSERT_EQ(inst->Draw(w, 0), 1);
                funcDraw_FlushCache(0);
            }
        const std::vector<uint8_t> oneByOne = Frame();

        for (uint32_t j = 0; j < 4; ++j) inst->pMeshStates[j].flags = 0;
        funcMain_Clear(0, 0);
        RasterStats before = {}, after = {};
        funcMain_GetStats(&before, 0);
        for (const Matrix34& w : placings) ASSERT_EQ(inst->Draw(w, 0), 1);
        funcDraw_FlushCache(0);
        funcMain_GetStats(&after, 0);
        if (count == 2) {
            EXPECT_EQ(after.numStateChanges - before.numStateChanges, 1u);
        }
        const std::vector<uint8_t> together = Frame();
        ASSERT_EQ(together.size(), oneByOne.size());
        size_t differ = 0, lit = 0;
        for (size_t i = 0; i < together.size(); ++i) {
            differ += together[i] != oneByOne[i];
            lit += together[i] != 0;
        }
        EXPECT_EQ(differ, 0u);
        EXPECT_GT(lit, together.size() / 4);  // the quads fill much of the frame
    }

    inst->Destroy(1);
    for (RenderBitmap* b : {&red, &green}) funcTexture_UncacheMipMap(b);
    cloth->aLayers[0].pBitmap = skin->aLayers[0].pBitmap = nullptr;
    cloth->Release();
    skin->Release();
}

// Faces turned away from the eye are left out of a one-sided mesh (its faces
// all wound one way about their normals), whichever way the placing matrix
// turns it; a two-sided material's faces, and those of a mesh wound both
// ways, are drawn from behind too.
TEST_F(GfxModelTest, AOneSidedMeshShowsOnlyTheFacesTurnedToTheEye)
{
    uint8_t whitePx[4] = {255, 255, 255, 255};
    RenderBitmap white;
    gfxDeviceTest_Bitmap(white, whitePx, 1, 1);
    RenderMaterial* mat = new RenderMaterial();
    mat->aLayers[0].pBitmap = &white;
    KodModel mixed = Quad(-10, 10);
    std::swap(mixed.faces[1][1], mixed.faces[1][2]);  // the second face wound the other way
    KodModel inward = Quad(-10, 10);
    for (auto& face : inward.faces) std::swap(face[1], face[2]);  // clockwise about the normals
    for (const auto& [name, model] :
         {std::pair{"plain", Quad(-10, 10)}, std::pair{"mixed", mixed}, std::pair{"inward", inward}}) {
        std::vector<uint8_t> kod = kodWriter_Write(model);
        platFile_AddMemoryFile((std::string("3D/Models/") + name + ".kod").c_str(), kod.data(), kod.size());
    }
    RenderModelInstance* plain = renderModel_CreateInstanceByName("plain");
    RenderModelInstance* both = renderModel_CreateInstanceByName("mixed");
    RenderModelInstance* cw = renderModel_CreateInstanceByName("inward");
    ASSERT_TRUE(plain && both && cw);
    EXPECT_EQ(plain->pModel->pMeshes[0].facing, 1);
    EXPECT_EQ(both->pModel->pMeshes[0].facing, 0);
    EXPECT_EQ(cw->pModel->pMeshes[0].facing, -1);
    plain->pMeshStates[0].pMaterial = both->pMeshStates[0].pMaterial = cw->pMeshStates[0].pMaterial = mat;

    Matrix34 facing = mathMatrix_identity, away = mathMatrix_identity, mirrored = mathMatrix_identity;
    facing.pos = away.pos = mirrored.pos = Vector3{0, 50, 0};
    away.x = Vector3{-1, 0, 0};  // turned half round about the upright axis
    away.y = Vector3{0, -1, 0};
    mirrored.x = Vector3{-1, 0, 0};  // left for right: the faces wind the other way on the screen
    const struct {
        const char* name;
        RenderModelInstance* inst;
        const Matrix34* world;
        uint32_t materialFlags;
        float alpha;
        bool bShown;
    } cases[] = {
        {"one-sided, facing", plain, &facing, 0, 1.0f, true},
        {"one-sided, turned away", plain, &away, 0, 1.0f, false},
        {"one-sided, mirrored", plain, &mirrored, 0, 1.0f, true},
        {"two-sided, turned away", plain, &away, RENDERMATERIAL_TWOSIDED, 1.0f, true},
        // A see-through mesh shows its far side through its near one.
        {"one-sided see-through, turned away", plain, &away, 0, 0.9f, true},
        {"wound both ways, turned away", both, &away, 0, 1.0f, true},
        {"wound clockwise, facing", cw, &facing, 0, 1.0f, true},
        {"wound clockwise, turned away", cw, &away, 0, 1.0f, false},
    };
    auto whiteAt = [](const std::vector<uint8_t>& f, int x, int y) {
        const uint8_t* p = &f[(static_cast<size_t>(y) * W + x) * 3];
        return p[0] > 200 && p[1] > 200 && p[2] > 200;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mat->flags = c.materialFlags;
        c.inst->fAlpha = c.alpha;
        funcMain_Clear(0, 0);
        c.inst->Draw(*c.world, 0);
        const std::vector<uint8_t> f = Frame();
        // Both faces of the quad: right of the middle below, left above.
        EXPECT_EQ(whiteAt(f, W / 2 + 4, H / 2 + 4), c.bShown);
        EXPECT_EQ(whiteAt(f, W / 2 - 4, H / 2 - 4), c.bShown);
    }
    plain->Destroy(1);
    both->Destroy(1);
    cw->Destroy(1);
    funcTexture_UncacheMipMap(&white);
    mat->aLayers[0].pBitmap = nullptr;
    mat->Release();
}

// A masked material (its bitmap with an alpha channel) whose texels are all
// opaque draws exactly as the same texels without the mask; one texel clear
// still leaves a hole, in colour and in depth, and so does a faint vertex
// colour over opaque texels.
TEST_F(GfxModelTest, AMaskedMaterialOfOpaqueTexelsDrawsAsUnmaskedAndOneWithHolesStillMasks)
{
    // Red on the left, green on the right; the right one clear in "holed".
    uint8_t opaquePx[8] = {0, 0, 255, 255, 0, 255, 0, 255}, holedPx[8] = {0, 0, 255, 255, 0, 255, 0, 0};
    RenderBitmap opaque, holed;
    gfxDeviceTest_Bitmap(opaque, opaquePx, 2, 1);
    gfxDeviceTest_Bitmap(holed, holedPx, 2, 1);
    std::vector<uint8_t> kod = kodWriter_Write(Quad(-20, 20));
    platFile_AddMemoryFile("3D/Models/sheet.kod", kod.data(), kod.size());
    // A blue wall behind the sheet, drawn after it: it shows only through holes.
    std::vector<uint8_t> wallKod = kodWriter_Write(Quad(-40, 40));
    platFile_AddMemoryFile("3D/Models/wall.kod", wallKod.data(), wallKod.size());
    RenderModelInstance* sheet = renderModel_CreateInstanceByName("sheet");
    RenderModelInstance* wall = renderModel_CreateInstanceByName("wall");
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(wall, nullptr);
    uint8_t bluePx[4] = {255, 0, 0, 255};
    RenderBitmap blue;
    gfxDeviceTest_Bitmap(blue, bluePx, 1, 1);
    RenderMaterial* wallMat = new RenderMaterial();
    wallMat->aLayers[0].pBitmap = &blue;
    wall->pMeshStates[0].pMaterial = wallMat;
    RenderMaterial* mat = new RenderMaterial();
    sheet->pMeshStates[0].pMaterial = mat;
    Matrix34 near = mathMatrix_identity, far = mathMatrix_identity;
    near.pos = Vector3{0, 50, 0};
    far.pos = Vector3{0, 60, 0};

    auto draw = [&](RenderBitmap* b, uint32_t flags, uint32_t vertexAlpha) {
        for (uint32_t i = 0; i < sheet->pModel->numVertices; ++i)
            sheet->pModel->pVertices[i].color = (vertexAlpha << 24) | 0xFFFFFFu;
        mat->aLayers[0].pBitmap = b;
        mat->flags = flags;
        funcMain_Clear(0, 0);
        sheet->Draw(near, 0);
        wall->Draw(far, 0);
        return Frame();
    };
    const std::vector<uint8_t> plain = draw(&opaque, 0, 0xFF);
    EXPECT_TRUE(Red(plain, W / 2 - 6, H / 2));
    EXPECT_EQ(draw(&opaque, RENDERMATERIAL_TEXALPHA, 0xFF), plain);
    EXPECT_EQ(draw(&opaque, RENDERMATERIAL_MASKED, 0xFF), plain);

    auto blueAt = [](const std::vector<uint8_t>& f, int x, int y) {
        const uint8_t* p = &f[(static_cast<size_t>(y) * W + x) * 3];
        return p[2] > 200 && p[0] < 40 && p[1] < 40;
    };
    const std::vector<uint8_t> holes = draw(&holed, RENDERMATERIAL_TEXALPHA, 0xFF);
    EXPECT_TRUE(Red(holes, W / 2 - 6, H / 2));
    EXPECT_TRUE(blueAt(holes, W / 2 + 6, H / 2));  // the wall behind, through the clear texel
    // Opaque texels under a vertex colour a quarter opaque: masked out.
    const std::vector<uint8_t> faint = draw(&opaque, RENDERMATERIAL_TEXALPHA, 0x40);
    EXPECT_TRUE(blueAt(faint, W / 2 - 6, H / 2));
    EXPECT_TRUE(blueAt(faint, W / 2 + 6, H / 2));

    sheet->Destroy(1);
    wall->Destroy(1);
    for (RenderBitmap* b : {&opaque, &holed, &blue}) funcTexture_UncacheMipMap(b);
    mat->aLayers[0].pBitmap = wallMat->aLayers[0].pBitmap = nullptr;
    mat->Release();
    wallMat->Release();
}

// A model's faces go to OpenGL as corners into its vertices, other faces as
// whole triangles; drawn one after the other under one state (a masked model
// and a masked face of its bitmap), each still shows, in either order.
TEST_F(GfxModelTest, AMaskedModelAndAMaskedFaceOfItsBitmapBothShowInEitherOrder)
{
    // Red on the left, clear green on the right.
    uint8_t holedPx[8] = {0, 0, 255, 255, 0, 255, 0, 0};
    RenderBitmap holed;
    gfxDeviceTest_Bitmap(holed, holedPx, 2, 1);
    std::vector<uint8_t> kod = kodWriter_Write(Quad(-20, 20));
    platFile_AddMemoryFile("3D/Models/sheet.kod", kod.data(), kod.size());
    RenderModelInstance* sheet = renderModel_CreateInstanceByName("sheet");
    ASSERT_NE(sheet, nullptr);
    RenderMaterial* mat = new RenderMaterial();
    mat->aLayers[0].pBitmap = &holed;
    mat->flags = RENDERMATERIAL_TEXALPHA;
    sheet->pMeshStates[0].pMaterial = mat;
    Matrix34 at = mathMatrix_identity;
    at.pos = Vector3{0, 50, 0};
    // A square left of the sheet, at its distance, over the red texel.
    const float square[12] = {-45, 50, -10, -25, 50, -10, -25, 50, 10, -45, 50, 10};
    const float uvs[8] = {0.25f, 0.5f, 0.25f, 0.5f, 0.25f, 0.5f, 0.25f, 0.5f};
    auto face = [&] {
        funcDraw_Face(4, square, RASTER_FACE_FILTER | RASTER_FACE_TEXALPHA, holed.hTexture, uvs, nullptr, 0);
    };
    const int faceX = W / 2 - 22, sheetLeftX = W / 2 - 6, sheetRightX = W / 2 + 6;
    for (const bool faceFirst : {true, false}) {
        SCOPED_TRACE(faceFirst ? "the face first" : "the model first");
        funcMain_Clear(0, 0);
        for (int round = 0; round < 2; ++round) {
            if (faceFirst) face();
            sheet->Draw(at, 0);
            if (!faceFirst) face();
        }
        const std::vector<uint8_t> f = Frame();
        EXPECT_TRUE(Red(f, faceX, H / 2));
        EXPECT_TRUE(Red(f, sheetLeftX, H / 2));
        const uint8_t* p = &f[(static_cast<size_t>(H / 2) * W + sheetRightX) * 3];
        EXPECT_LT(p[0] + p[1] + p[2], 40);  // the clear texel leaves the black behind
    }
    sheet->Destroy(1);
    funcTexture_UncacheMipMap(&holed);
    mat->aLayers[0].pBitmap = nullptr;
    mat->Release();
}

// Opaque meshes held back to share a batch are drawn before anything else
// that comes after them: a half see-through model drawn in front of an opaque
// one blends over it, and an opaque one drawn after both stays behind.
TEST_F(GfxModelTest, WhatIsDrawnAfterOpaqueModelsIsDrawnOverThem)
{
    PaneKit kit(1);
    RenderModelInstance* back = kit.Pane(kit.redMat);
    RenderModelInstance* glass = kit.Pane(kit.greenMat, 0.5f);
    RenderModelInstance* behind = kit.Pane(kit.redMat);
    ASSERT_TRUE(back && glass && behind);
    Matrix34 mid = mathMatrix_identity, near = mathMatrix_identity, far = mathMatrix_identity;
    mid.pos = Vector3{0, 50, 0};
    near.pos = Vector3{0, 40, 0};
    far.pos = Vector3{0, 60, 0};
    mid.pos.x = -8;  // the opaque pane covers the left of the middle only
    far.pos.x = 8;   // the one drawn last lies behind the glass on the right

    funcMain_Clear(0, 0);
    back->Draw(mid, 0);
    glass->Draw(near, 0);
    behind->Draw(far, 0);
    const std::vector<uint8_t> f = Frame();
    const uint8_t* left = &f[(static_cast<size_t>(H / 2) * W + W / 2 - 14) * 3];
    const uint8_t* right = &f[(static_cast<size_t>(H / 2) * W + W / 2 + 14) * 3];
    // On the left the glass over the red pane: both show.
    EXPECT_GT(left[0], 100);
    EXPECT_GT(left[1], 100);
    // On the right the red pane drawn after the glass, behind it: it shows
    // through the glass, which wrote no depth, and covers its green.
    EXPECT_GT(right[0], 200);
    EXPECT_LT(right[1], 40);

}

// A model drawn again exactly where and as it was drawn (the same instance or
// another of the model), with only opaque faces drawn between, changes no
// pixel and is not sent again: a crowd put down at one spot is drawn once.
// Anything drawn in its order between (a see-through pane), new texels for
// its texture, or a clear, makes the next copy count again, and it is drawn
// as before; a see-through copy blends again, so it is always sent.
TEST_F(GfxModelTest, AModelDrawnAgainWhereItStandsIsSentOnceAndLooksTheSame)
{
    PaneKit kit(2);
    RenderModelInstance* pane = kit.Pane(kit.redMat);
    RenderModelInstance* twin = kit.Pane(kit.redMat);
    RenderModelInstance* other = kit.Pane(kit.greenMat);
    RenderModelInstance* glass = kit.Pane(kit.greenMat, 0.5f);
    ASSERT_TRUE(pane && twin && other && glass);
    Matrix34 mid = mathMatrix_identity, near = mathMatrix_identity, far = mathMatrix_identity;
    mid.pos = Vector3{-8, 50, 0};
    near.pos = Vector3{0, 40, 0};
    far.pos = Vector3{8, 60, 3};
    // A light, so that each vertex has a shade of its own.
    RenderLight lamp = {};
    lamp.type = RENDER_LIGHT_POINT;
    lamp.color[0] = lamp.color[1] = lamp.color[2] = 255.0f;
    lamp.intensity = 1.0f;
    lamp.position[0] = -30, lamp.position[1] = 20, lamp.position[2] = 10;

    struct Step {
        RenderModelInstance* inst;
        const Matrix34* at;
    };
    // Draws the steps on a cleared frame; the frame and the faces sent.
    auto draw = [&](std::initializer_list<Step> steps, bool bClearDepthBetween = false) {
        funcMain_Clear(0, 0);
        funcLight_ClearLights();
        funcLight_AddLight(camera, &lamp, 0);
        RasterStats before = {}, after = {};
        funcMain_GetStats(&before, 0);
        bool first = true;
        for (const Step& st : steps) {
            if (!first && bClearDepthBetween) funcMain_Clear(0, 1);
            first = false;
            st.inst->Draw(*st.at, 0);
        }
        funcDraw_FlushCache(0);
        funcMain_GetStats(&after, 0);
        return std::pair{Frame(), after.numFaces - before.numFaces};
    };
    const auto [once, onceFaces] = draw({{pane, &mid}});
    ASSERT_GT(onceFaces, 0u);
    const auto [withOther, withOtherFaces] = draw({{pane, &mid}, {other, &far}});
    const auto [glassThenPane, glassThenPaneFaces] = draw({{glass, &near}, {pane, &mid}});

    // Copies in one spot, of the instance and of another of the same model.
    const auto [copies, copiesFaces] =
        draw({{pane, &mid}, {pane, &mid}, {twin, &mid}, {pane, &mid}, {twin, &mid}, {pane, &mid}});
    EXPECT_TRUE(copies == once);
    EXPECT_EQ(copiesFaces, onceFaces);
    // Opaque faces between the copies.
    const auto [between, betweenFaces] = draw({{pane, &mid}, {other, &far}, {twin, &mid}, {pane, &mid}});
    EXPECT_TRUE(between == withOther);
    EXPECT_EQ(betweenFaces, withOtherFaces);
    // A see-through pane in front between them: the copy is drawn again, over
    // it, as if the first had not been drawn.
    const auto [overGlass, overGlassFaces] = draw({{pane, &mid}, {glass, &near}, {pane, &mid}});
    EXPECT_TRUE(overGlass == glassThenPane);
    EXPECT_EQ(overGlassFaces, glassThenPaneFaces + onceFaces);
    // A clear of the depth between them: sent again.
    const auto [cleared, clearedFaces] = draw({{pane, &mid}, {pane, &mid}}, true);
    EXPECT_TRUE(cleared == once);
    EXPECT_EQ(clearedFaces, 2 * onceFaces);
    // New texels between them: the copy shows them, as the pane drawn once
    // with them does.
    const auto [plain, plainFaces] = draw({{pane, &mid}});
    std::pair<std::vector<uint8_t>, uint32_t> recoloured;
    {
        funcMain_Clear(0, 0);
        RasterStats s0 = {}, s1 = {};
        funcMain_GetStats(&s0, 0);
        pane->Draw(mid, 0);
        kit.redPx[1] = 200;  // red to yellow
        ASSERT_NE(funcTexture_PreCacheMipMap(&kit.red), 0u);
        pane->Draw(mid, 0);
        funcDraw_FlushCache(0);
        funcMain_GetStats(&s1, 0);
        recoloured = {Frame(), s1.numFaces - s0.numFaces};
    }
    const auto [yellow, yellowFaces] = draw({{pane, &mid}});
    EXPECT_TRUE(yellow != plain);
    EXPECT_TRUE(recoloured.first == yellow);
    EXPECT_EQ(recoloured.second, 2 * plainFaces);
    kit.redPx[1] = 0;
    ASSERT_NE(funcTexture_PreCacheMipMap(&kit.red), 0u);
    // See-through copies: each blends over the one before.
    const auto [glassOnce, glassOnceFaces] = draw({{glass, &near}});
    const auto [glassTwice, glassTwiceFaces] = draw({{glass, &near}, {glass, &near}});
    EXPECT_EQ(glassTwiceFaces, 2 * glassOnceFaces);
    EXPECT_TRUE(glassTwice != glassOnce);
    // Moved a little, it is another picture and is drawn.
    Matrix34 nudged = mid;
    nudged.pos.z += 2.0f;
    const auto [moved, movedFaces] = draw({{pane, &mid}, {pane, &nudged}});
    EXPECT_EQ(movedFaces, 2 * onceFaces);
    EXPECT_TRUE(moved != once);

    funcLight_ClearLights();
}

// Every kind of light on a quad facing the camera, one light at a time,
// against the lighting worked out here vertex by vertex: the centre of the
// quad lies on the edge its two faces share, halfway between two corners, so
// it shows the mean of their light. Lights that fall on nothing (turned away,
// outside a cone, past their range, of no number) leave the ambient level.
TEST_F(GfxModelTest, EachKindOfLightShadesTheVerticesAsItsFormulaSays)
{
    KodModel m = Quad(-10, 10);
    std::vector<uint8_t> kod = kodWriter_Write(m);
    platFile_AddMemoryFile("3D/Models/lightquad.kod", kod.data(), kod.size());
    RenderModelInstance* inst = renderModel_CreateInstanceByName("lightquad");
    ASSERT_NE(inst, nullptr);
    Matrix34 world = mathMatrix_identity;
    world.pos = Vector3{0, 50, 0};
    const float ambient = 0.1f;

    // The light at a point with the normal (0, -1, 0), as the formula goes.
    auto expected = [&](const RenderLight& L, const float* p) {
        std::array<float, 3> rgb = {ambient, ambient, ambient};
        float k = L.intensity;
        if (L.type != RENDER_LIGHT_CONSTANT) {
            float d[3] = {L.position[0] - p[0], L.position[1] - p[1], L.position[2] - p[2]};
            const float dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            for (float& c : d) c /= dist;
            const float facing = -d[1];
            if (facing <= 0.0f) return rgb;
            k *= facing;
            if (L.type == RENDER_LIGHT_INVSQUARE) {
                k /= 1.0f + L.falloff * dist * dist;
            } else {
                if (L.range > 0.0f) {
                    if (dist >= L.range) return rgb;
                    k *= 1.0f - dist / L.range;
                }
                if (L.type == RENDER_LIGHT_SPOT &&
                    -(d[0] * L.direction[0] + d[1] * L.direction[1] + d[2] * L.direction[2]) < L.coneThreshold)
                    return rgb;
            }
        }
        if (!std::isfinite(k) || k <= 0.0f) return rgb;
        for (int i = 0; i < 3; ++i) {
            const float level = std::isfinite(L.color[i]) ? L.color[i] / 255.0f : 0.0f;
            rgb[i] = std::min(1.0f, rgb[i] + level * k);
        }
        return rgb;
    };
    auto light = [](uint32_t type, std::array<float, 3> color, float intensity, std::array<float, 3> pos, float range) {
        RenderLight L = {};
        L.type = type;
        for (int i = 0; i < 3; ++i) L.color[i] = color[i], L.position[i] = pos[i];
        L.intensity = L.baseIntensity = intensity;
        L.range = range;
        return L;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        RenderLight L;
    };
    std::vector<Case> cases = {
        {"a point light reaching 40", light(RENDER_LIGHT_POINT, {255, 0, 0}, 1.0f, {-15, 45, -10}, 40)},
        {"a point light of no range", light(RENDER_LIGHT_POINT, {0, 255, 0}, 0.5f, {5, 40, 5}, 0)},
        {"a point light out of reach", light(RENDER_LIGHT_POINT, {255, 255, 255}, 1.0f, {0, 20, 0}, 25)},
        {"a point light behind the quad", light(RENDER_LIGHT_POINT, {255, 255, 255}, 1.0f, {0, 70, 0}, 0)},
        {"a spot light turned to the quad", light(RENDER_LIGHT_SPOT, {0, 0, 255}, 1.0f, {3, 30, -4}, 60)},
        {"a spot light turned away", light(RENDER_LIGHT_SPOT, {0, 0, 255}, 1.0f, {3, 30, -4}, 60)},
        {"an inverse-square light", light(RENDER_LIGHT_INVSQUARE, {255, 255, 255}, 2.0f, {10, 35, 10}, 0)},
        {"a constant light", light(RENDER_LIGHT_CONSTANT, {255, 128, 0}, 0.3f, {0, 0, 0}, 0)},
        {"a light of no intensity", light(RENDER_LIGHT_POINT, {255, 255, 255}, nan, {0, 40, 0}, 0)},
        {"a light with a channel of no number", light(RENDER_LIGHT_POINT, {nan, 200, 100}, 1.0f, {-5, 38, 2}, 0)},
    };
    cases[4].L.direction[1] = 1.0f, cases[4].L.coneThreshold = 0.5f;
    cases[5].L.direction[1] = -1.0f, cases[5].L.coneThreshold = 0.5f;
    cases[6].L.falloff = 0.002f;

    const float grey[3] = {ambient, ambient, ambient};
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        funcLight_ClearLights();
        funcLight_SetAmbient(grey);
        funcLight_AddLight(camera, &c.L, 0);
        funcMain_Clear(0, 0);
        ASSERT_EQ(inst->Draw(world, 0), 1);
        std::vector<uint8_t> f = Frame();
        // Corners 0 and 3, at (-10, 50, -20) and (10, 50, 20).
        const float p0[3] = {-10, 50, -20}, p3[3] = {10, 50, 20};
        const std::array<float, 3> a = expected(c.L, p0), b = expected(c.L, p3);
        // The four pixels about the frame's centre, whose mean is the light there.
        for (int i = 0; i < 3; ++i) {
            float sum = 0;
            for (int y = H / 2 - 1; y <= H / 2; ++y)
                for (int x = W / 2 - 1; x <= W / 2; ++x) sum += f[(static_cast<size_t>(y) * W + x) * 3 + i];
            EXPECT_NEAR(sum / 4, (a[i] + b[i]) * 0.5f * 255.0f, 3.0f) << "channel " << i;
        }
    }
    funcLight_ClearLights();
    float none[3] = {0, 0, 0};
    funcLight_SetAmbient(none);
    inst->Destroy(1);
}
