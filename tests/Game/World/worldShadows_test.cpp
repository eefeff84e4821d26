// Shadows: the kind each option and distance gives, their intensities, and
// the software rasterizer of full shadows.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <cstring>
#include <string>
#include <vector>

#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/World/worldEffects.h"
#include "Game/World/worldRender.h"
#include "Render/renderBitmap.h"
#include "Render/renderCamera.h"
#include "Render/renderMain.h"
#include "Render/renderOptions.h"
#include "base/stdDebug.h"
#include "math/mathMatrix.h"
#include "base/stdBytes.h"
#include "Render/renderKeyframe.h"
#include "Render/renderMaterial.h"
#include "Render/renderModel.h"
#include "base/stdFile.h"
#include "platform/platFile.h"
#include "support/kilWriter.h"
#include "support/kodWriter.h"
#include "support/recordDriverControl.h"

namespace {

class WorldShadowsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(driver.Open());
        ASSERT_EQ(renderMain_LoadDll(RecordDriverControl::Path().c_str()), 1);
        savedOptions = renderOptions;
        renderOptions.shadowMaxDist = 1000;
        renderOptions.shadowFullDist = 1000;
        renderOptions.shadowHeight = 2;
        KilLevel level;
        KilRooms rooms;
        rooms.AddRoom(KilBoxRoom{});
        ASSERT_TRUE(rooms.Build(level));
        KilFile f = kilWriter_Write(level);
        world = gameWorld_LoadFromMemory(f.bytes.data(), f.bytes.size(), "room.kil", 1, 0);
        ASSERT_NE(world, nullptr);
        savedFrame = renderMain_frameNum;
        renderMain_frameNum = 40;
        // As drawing the room would leave it: the sector and its surfaces
        // carry this frame's number.
        world->aSectors[0].lastDrawnFrame = 40;
        for (uint32_t i = 0; i < world->aSectors[0].numSurfaces; ++i) world->aSectors[0].aSurfaces[i].drawnFrame = 40;

        thing.pSector = &world->aSectors[0];
        thing.matrix = mathMatrix_identity;
        thing.matrix.pos = {50, 50, 0};
        thing.collide = 2;
        thing.radius = 10;
        thing.height = 30;
        thing.renderFlags = THING_RENDER_SHADOW;

        camera = RenderCamera::Create(90, 0, 1, 5000, 1);
        Matrix34 m = mathMatrix_identity;
        m.pos = {50, 10, 50};
        camera->SetMatrix(m);
        view = {camera, &world->aSectors[0]};

        light = RenderLight{};
        light.type = RENDER_LIGHT_POINT;
        light.baseIntensity = 300;
        light.position[0] = 50;
        light.position[1] = 60;
        light.position[2] = 80;
        light.range = 500;
        worldEffects_ResetShadowBudget();
    }
    void TearDown() override
    {
        RenderCamera::Destroy(camera);
        if (world) world->Destroy();
        renderOptions = savedOptions;
        renderMain_frameNum = savedFrame;
    }
    // The result and the number of faces one shadow drew.
    std::pair<int, size_t> Shadow(RenderLight* l)
    {
        driver.Reset();
        int r = worldEffects_DrawShadow(&view, &thing, l);
        return {r, driver.CallsStartingWith("funcDraw_Face ").size()};
    }

    RecordDriverControl driver;
    RenderOptions savedOptions{};
    uint32_t savedFrame = 0;
    GameWorld* world = nullptr;
    GameThing thing;
    RenderCamera* camera = nullptr;
    WorldRenderView view{};
    RenderLight light{};
};

}  // namespace

TEST_F(WorldShadowsTest, ModeFlagsAndDistanceChooseTheKind)
{
    struct Case {
        const char* name;
        uint32_t mode;
        uint32_t flags;
        float fullDist;
        bool withLight;
        size_t faces;
    } cases[] = {
        {"mode 0 casts none", 0, THING_RENDER_SHADOW, 1000, true, 0},
        {"not a caster", 2, 0, 1000, true, 0},
        {"drop needs no light", 1, THING_RENDER_SHADOW, 1000, false, 1},
        {"silhouette", 2, THING_RENDER_SHADOW, 1000, true, 1},
        {"silhouette without a light", 2, THING_RENDER_SHADOW, 1000, false, 0},
        // A full shadow needs the thing's model; this thing has none.
        {"full near, no model", 3, THING_RENDER_FULLSHADOW, 1000, true, 0},
        {"full beyond the full distance turns silhouette", 3, THING_RENDER_FULLSHADOW, 10, true, 1},
        {"mode 4 full near draws nothing", 4, THING_RENDER_FULLSHADOW, 1000, true, 0},
        {"mode 4 full far is a silhouette", 4, THING_RENDER_FULLSHADOW, 10, true, 1},
    };
    for (const Case& c : cases) {
        renderOptions.shadowMode = c.mode;
        renderOptions.shadowFullDist = c.fullDist;
        thing.renderFlags = c.flags;
        worldEffects_ResetShadowBudget();
        const auto [result, faces] = Shadow(c.withLight ? &light : nullptr);
        EXPECT_EQ(result, 1) << c.name;
        EXPECT_EQ(faces, c.faces) << c.name;
    }

    // Beyond the greatest distance, or in a sector not drawn this frame: none.
    renderOptions.shadowMode = 2;
    thing.renderFlags = THING_RENDER_SHADOW;
    renderOptions.shadowMaxDist = 10;
    EXPECT_EQ(Shadow(&light), std::make_pair(1, size_t{0}));
    renderOptions.shadowMaxDist = 1000;
    world->aSectors[0].lastDrawnFrame = 39;
    EXPECT_EQ(Shadow(&light), std::make_pair(1, size_t{0}));
    // A floor that was not drawn this frame receives no thrown shadow.
    world->aSectors[0].lastDrawnFrame = 40;
    for (uint32_t i = 0; i < world->aSectors[0].numSurfaces; ++i) world->aSectors[0].aSurfaces[i].drawnFrame = 39;
    EXPECT_EQ(Shadow(&light), std::make_pair(1, size_t{0}));
}

TEST_F(WorldShadowsTest, WeakLightsDoNotCountAgainstTheBudget)
{
    renderOptions.shadowMode = 2;
    // Under a constant light the shadows of one thing add up to 150 at most.
    RenderLight constant{};
    constant.type = RENDER_LIGHT_CONSTANT;
    constant.baseIntensity = 100;
    constant.direction[2] = -1;
    EXPECT_EQ(Shadow(&constant), std::make_pair(1, size_t{1}));
    EXPECT_EQ(Shadow(&constant), std::make_pair(0, size_t{0}));
    worldEffects_ResetShadowBudget();
    EXPECT_EQ(Shadow(&constant), std::make_pair(1, size_t{1}));

    // A point light whose range ends at the thing's edge gives intensity 0.
    light.range = std::sqrt(10.0f * 10.0f + 80.0f * 80.0f) - 10.0f;
    EXPECT_EQ(Shadow(&light).first, 0);
    light.range = 0;  // no range: reaches nothing, no division
    EXPECT_EQ(Shadow(&light).first, 0);
}

TEST_F(WorldShadowsTest, ThingsWithoutSizeCastNoShape)
{
    renderOptions.shadowMode = 2;
    thing.radius = 0;
    EXPECT_EQ(Shadow(&light), std::make_pair(1, size_t{0}));
    renderOptions.shadowMode = 1;
    EXPECT_EQ(Shadow(&light), std::make_pair(1, size_t{0}));
}

TEST_F(WorldShadowsTest, FullShadowDrawsTheModelIntoTheBitmap)
{
    // A strip of four faces, 20 wide and 10 high, standing up in x and z.
    KodModel strip = kodWriter_MakeStrip();
    for (KodVertex& v : strip.vertices) {
        v.pos[0] = v.pos[0] * 10.0f - 10.0f;
        v.pos[2] *= 10.0f;
    }
    std::vector<uint8_t> bytes = kodWriter_WriteEmbedded(strip, {});
    StdByteReader r(bytes);
    thing.pRenderModel = renderModel_LoadFromFile(r, 0);
    ASSERT_NE(thing.pRenderModel, nullptr);
    worldEffects_pFullShadowBmp = renderBitmap_CreateBlank(128, 128, 0);
    ASSERT_NE(worldEffects_pFullShadowBmp, nullptr);
    renderOptions.shadowMode = 3;
    thing.renderFlags = THING_RENDER_FULLSHADOW;
    // From the side, so the strip shows its face to the light.
    light.position[1] = -100;
    light.position[2] = 30;
    const auto [result, faces] = Shadow(&light);
    EXPECT_EQ(result, 1);
    EXPECT_GE(faces, 1u);
    const uint16_t* px = reinterpret_cast<const uint16_t*>(worldEffects_pFullShadowBmp->pPixels);
    int filled = 0;
    for (int i = 0; i < 128 * 128; ++i) filled += px[i] == 0xFFFF;
    EXPECT_GT(filled, 0);
    EXPECT_FALSE(driver.CallsStartingWith("funcTexture_RecacheHandle").empty());
    // Seen from behind, a one-sided mesh leaves the bitmap blank.
    light.position[1] = 200;
    Shadow(&light);
    filled = 0;
    for (int i = 0; i < 128 * 128; ++i) filled += px[i] == 0xFFFF;
    EXPECT_EQ(filled, 0);
    worldEffects_pFullShadowBmp->Release();
    worldEffects_pFullShadowBmp = nullptr;
    thing.pRenderModel->Destroy(1);
    thing.pRenderModel = nullptr;
}

TEST_F(WorldShadowsTest, FullShadowTakesItsFacesAtTheShadowDetail)
{
    // The strip's collapse leaves its first face alone at the lowest detail:
    // a shadow made at that detail fills a quarter of what the whole strip
    // fills, though the thing itself is drawn whole.
    renderOptions.shadowMode = 3;
    renderOptions.modelLODMin = 0.0f;
    renderOptions.modelLODMax = 1.0f;
    thing.renderFlags = THING_RENDER_FULLSHADOW;
    light.position[1] = -100;
    light.position[2] = 30;
    worldEffects_pFullShadowBmp = renderBitmap_CreateBlank(128, 128, 0);
    ASSERT_NE(worldEffects_pFullShadowBmp, nullptr);
    // A model file (the models embedded in levels carry no detail levels).
    stdFile_Startup();
    renderMaterial_Startup();
    renderKeyframe_Startup();
    ASSERT_EQ(renderModel_Startup(), 1);
    KodModel strip = kodWriter_MakeStrip();
    for (KodVertex& v : strip.vertices) {
        v.pos[0] = v.pos[0] * 10.0f - 10.0f;
        v.pos[2] *= 10.0f;
    }
    const std::vector<uint8_t> bytes = kodWriter_Write(strip);
    int made = 0;
    const auto filledAt = [&](float detail) {
        renderOptions.shadowDetail = detail;
        // A model of its own each time: the shadow instance is made once.
        const std::string name = "strip" + std::to_string(made++);
        platFile_AddMemoryFile(("3D/Models/" + name + ".kod").c_str(), bytes.data(), bytes.size());
        thing.pRenderModel = renderModel_CreateInstanceByName(name.c_str());
        EXPECT_NE(thing.pRenderModel, nullptr);
        if (!thing.pRenderModel) return 0;
        Shadow(&light);
        const uint16_t* px = reinterpret_cast<const uint16_t*>(worldEffects_pFullShadowBmp->pPixels);
        int filled = 0;
        for (int i = 0; i < 128 * 128; ++i) filled += px[i] == 0xFFFF;
        RenderModelInstance* shadow = thing.pRenderModel->pModel->GetShadowInstance();
        EXPECT_EQ(shadow->fDetail, detail);
        EXPECT_EQ(thing.pRenderModel->pMeshStates[0].numFacesDrawn, 4u) << "the thing's own instance stays whole";
        thing.pRenderModel->Destroy(1);
        thing.pRenderModel = nullptr;
        return filled;
    };
    const int whole = filledAt(1.0f);
    const int least = filledAt(0.0f);
    EXPECT_GT(whole, 0);
    EXPECT_GT(least, 0);
    EXPECT_NEAR(static_cast<double>(least) / whole, 0.25, 0.08) << least << " of " << whole;
    worldEffects_pFullShadowBmp->Release();
    worldEffects_pFullShadowBmp = nullptr;
    renderModel_Shutdown();
    renderKeyframe_Shutdown();
    renderMaterial_Shutdown();
    platFile_ClearMemoryFiles();
    stdFile_Shutdown();
}

TEST(WorldShadowRasterTest, TrianglesFillTheirInsideOnly)
{
    RenderBitmap* bmp = renderBitmap_CreateBlank(128, 128, 0);
    ASSERT_NE(bmp, nullptr);
    auto filled = [&]() {
        int n = 0;
        const uint16_t* px = reinterpret_cast<const uint16_t*>(bmp->pPixels);
        for (int i = 0; i < 128 * 128; ++i) n += px[i] == 0xFFFF;
        return n;
    };
    auto at = [&](int x, int y) { return reinterpret_cast<const uint16_t*>(bmp->pPixels)[y * 128 + x]; };
    const float a[2] = {10, 10}, b[2] = {50, 10}, c[2] = {10, 50};
    worldEffects_RasterizeTriangle(bmp, a, b, c);
    EXPECT_NEAR(filled(), 800, 60);
    EXPECT_EQ(at(20, 20), 0xFFFF);
    EXPECT_EQ(at(45, 45), 0);

    // Spans and rows past the bitmap are cut, bad points are refused.
    std::memset(bmp->pPixels, 0, 128 * 128 * 2);
    const float big[3][2] = {{-500, -500}, {900, -20}, {60, 900}};
    worldEffects_RasterizeTriangle(bmp, big[0], big[1], big[2]);
    EXPECT_GT(filled(), 0);
    std::memset(bmp->pPixels, 0, 128 * 128 * 2);
    const float nan[2] = {NAN, 5};
    worldEffects_RasterizeTriangle(bmp, nan, b, c);
    const float huge[2] = {1e30f, 5};
    worldEffects_RasterizeTriangle(bmp, huge, b, c);
    EXPECT_EQ(filled(), 0);
    bmp->Release();
}

namespace {

struct CapturedFace {
    std::vector<std::array<double, 3>> pos;
    std::vector<std::array<double, 2>> uv;
    std::vector<double> shade;
};
std::vector<CapturedFace> worldShadowsTest_faces;

void CaptureFace(uint32_t count, const float* p, uint32_t, RasterTextureHandle, const float* uv, const float* c, uint32_t)
{
    CapturedFace f;
    for (uint32_t i = 0; i < count; ++i) {
        f.pos.push_back({p[i * 3], p[i * 3 + 1], p[i * 3 + 2]});
        f.uv.push_back({uv[i * 2], uv[i * 2 + 1]});
        f.shade.push_back(c[i * 4]);
    }
    worldShadowsTest_faces.push_back(f);
}

using V3 = std::array<double, 3>;
V3 Sub3(V3 a, V3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V3 Add3(V3 a, V3 b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
V3 Mul3(V3 a, double k) { return {a[0] * k, a[1] * k, a[2] * k}; }
double Dot3(V3 a, V3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V3 Cross3(V3 a, V3 b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }

// Inside a convex polygon of the plane with normal n by more than the
// margin (+1), outside by more (-1), or near its edge (0); either winding.
int SideOf(const std::vector<V3>& pg, V3 n, V3 p, double margin)
{
    V3 area{0, 0, 0};
    for (size_t i = 0; i < pg.size(); ++i) area = Add3(area, Cross3(pg[i], pg[(i + 1) % pg.size()]));
    const double turn = Dot3(area, n) < 0 ? -1 : 1;
    double least = 1e300;
    for (size_t i = 0; i < pg.size(); ++i) {
        const V3 e = Sub3(pg[(i + 1) % pg.size()], pg[i]);
        const double l = std::sqrt(Dot3(e, e));
        if (l == 0) continue;
        least = std::min(least, turn * Dot3(Cross3(e, Sub3(p, pg[i])), n) / l);
    }
    return least > margin ? 1 : (least < -margin ? -1 : 0);
}

}  // namespace

// Silhouettes thrown by point lights in a room turned off every axis: every
// face lies 0.3 above a surface and within it, and each of its points, taken
// back along the light's direction to the light's frame, falls in the
// silhouette's rectangle with the texture coordinates and shade that the
// rectangle gives there. On the floor, a point is in the drawn face exactly
// when it is in the thrown rectangle and on the floor.
TEST(WorldShadowOracleTest, SilhouettesOnTurnedSurfacesAreTheirRectangleThrownAlongTheLight)
{
    // What the test changes comes back however it ends.
    struct Restore {
        RenderOptions options = renderOptions;
        decltype(funcDraw_Face) face = funcDraw_Face;
        uint32_t frame = renderMain_frameNum;
        ~Restore()
        {
            renderOptions = options;
            funcDraw_Face = face;
            renderMain_frameNum = frame;
        }
    } restore;
    renderOptions.shadowMode = 2;
    renderOptions.shadowMaxDist = 5000;
    renderOptions.shadowFullDist = 5000;
    renderOptions.shadowHeight = 3;
    funcDraw_Face = CaptureFace;
    renderMain_frameNum = 70;
    std::mt19937 rng(152);
    std::uniform_real_distribution<double> u(-1, 1);
    int floors = 0, walls = 0;
    for (int c = 0; c < 16; ++c) {
        SCOPED_TRACE(testing::Message() << "case " << c);
        // A tilt of up to about 25 degrees: the floor stays a floor.
        const double ax = 0.45 * u(rng), ay = 0.45 * u(rng), az = 3.14 * u(rng);
        const double cx = std::cos(ax), sx = std::sin(ax), cy = std::cos(ay), sy = std::sin(ay), cz = std::cos(az),
                     sz = std::sin(az);
        const double Rx[3][3] = {{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}};
        const double Ry[3][3] = {{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}};
        const double Rz[3][3] = {{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}};
        double T[3][3] = {}, R[3][3] = {};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k) T[i][j] += Rx[i][k] * Ry[k][j];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k) R[i][j] += Rz[i][k] * T[k][j];
        auto turn = [&R](V3 v) {
            return V3{R[0][0] * v[0] + R[0][1] * v[1] + R[0][2] * v[2], R[1][0] * v[0] + R[1][1] * v[1] + R[1][2] * v[2],
                      R[2][0] * v[0] + R[2][1] * v[1] + R[2][2] * v[2]};
        };
        KilLevel level;
        KilRooms rooms;
        rooms.paths = false;
        KilBoxRoom box;
        box.max = {200, 200, 150};
        rooms.AddRoom(box);
        ASSERT_TRUE(rooms.Build(level));
        kilWriter_Turn(level, R);
        KilFile f = kilWriter_Write(level);
        std::unique_ptr<GameWorld, void (*)(GameWorld*)> world(
            gameWorld_LoadFromMemory(f.bytes.data(), f.bytes.size(), "turned.kil", 1, 0),
            [](GameWorld* w) { w->Destroy(); });
        ASSERT_NE(world, nullptr);
        GameSector& room = world->aSectors[0];
        room.lastDrawnFrame = 70;
        for (uint32_t i = 0; i < room.numSurfaces; ++i) room.aSurfaces[i].drawnFrame = 70;

        // The thing stands 2 above the floor near the middle, or near a wall;
        // the light is somewhere above it and to the side.
        const V3 at = turn({c % 2 ? 100 + 60 * u(rng) : 178 + 4 * u(rng), 100 + 60 * u(rng), 2});
        GameThing thing;
        thing.pSector = &room;
        thing.matrix = mathMatrix_identity;
        thing.matrix.pos = {float(at[0]), float(at[1]), float(at[2])};
        thing.collide = 2;
        thing.radius = float(8 + 6 * (u(rng) + 1));
        thing.height = float(25 + 10 * (u(rng) + 1));
        thing.renderFlags = THING_RENDER_SHADOW;
        RenderLight light{};
        light.type = RENDER_LIGHT_POINT;
        light.baseIntensity = 300;
        const V3 lp = Add3(at, V3{90 * u(rng), 90 * u(rng), thing.height + 20 + 60 * (u(rng) + 1)});
        for (int k = 0; k < 3; ++k) light.position[k] = float(lp[k]);
        light.range = 800;
        std::unique_ptr<RenderCamera, void (*)(RenderCamera*)> camera(RenderCamera::Create(90, 0, 1, 5000, 1),
                                                                       [](RenderCamera* c) { RenderCamera::Destroy(c); });
        Matrix34 cm = mathMatrix_identity;
        cm.pos = {float(at[0]), float(at[1]), float(at[2] + 100)};
        camera->SetMatrix(cm);
        WorldRenderView view{camera.get(), &room};
        worldShadowsTest_faces.clear();
        worldEffects_ResetShadowBudget();
        EXPECT_EQ(worldEffects_DrawShadow(&view, &thing, &light), 1);

        // The light frame as the shadow sets it up.
        V3 dir = Sub3(at, lp);
        dir = Mul3(dir, 1 / std::sqrt(Dot3(dir, dir)));
        Matrix34 lf;
        mathMatrix_FromDirection(&lf, Vector3{float(dir[0]), float(dir[1]), float(dir[2])});
        const V3 fx{lf.x.x, lf.x.y, lf.x.z}, fz{lf.z.x, lf.z.y, lf.z.z};
        const double W = 2.5 * thing.radius, H = thing.height;
        const double t = (1 - (std::sqrt(Dot3(Sub3(at, lp), Sub3(at, lp))) - thing.radius) / 800);
        const double a = t * 255;
        // Where a point of a plane came from in the rectangle: (u, v).
        auto rectUV = [&](V3 p) {
            const V3 q = Sub3(p, lp);
            const double x = Dot3(q, fx), z = Dot3(q, fz);
            return std::array<double, 2>{(x + W / 2) / W, (z + 8) / H};
        };
        bool onFloor = false;
        for (const CapturedFace& face : worldShadowsTest_faces) {
            // The surface the face lies on.
            const GameSurface* on = nullptr;
            for (uint32_t i = 0; i < room.numSurfaces && !on; ++i) {
                const GamePlane& p = room.aSurfacePlanes[room.aSurfaces[i].planeIndex];
                bool all = true;
                for (const V3& v : face.pos) all &= std::fabs(p.nx * v[0] + p.ny * v[1] + p.nz * v[2] - p.d - 0.3) < 2e-3;
                if (all) on = &room.aSurfaces[i];
            }
            ASSERT_NE(on, nullptr);
            const GamePlane& p = room.aSurfacePlanes[on->planeIndex];
            const V3 n{p.nx, p.ny, p.nz};
            std::vector<V3> poly;
            for (uint32_t i = 0; i < on->numVertices; ++i) {
                const Vector3& v = room.aVertices[on->pVertexRecords[i].vertexIndex];
                poly.push_back({v.x, v.y, v.z});
            }
            std::vector<V3> flat;
            for (size_t i = 0; i < face.pos.size(); ++i) {
                const V3 q = Sub3(face.pos[i], Mul3(n, 0.3));
                flat.push_back(q);
                EXPECT_GE(SideOf(poly, n, q, 1e-2), 0);
                const auto uv = rectUV(q);
                EXPECT_NEAR(face.uv[i][0], uv[0], 2e-3);
                EXPECT_NEAR(face.uv[i][1], uv[1], 2e-3);
                EXPECT_GE(uv[0], -2e-3);
                EXPECT_LE(uv[0], 1 + 2e-3);
                EXPECT_GE(uv[1], -2e-3);
                EXPECT_LE(uv[1], 1 + 2e-3);
                // Dark at the feet (v 0), a third as dark at the head.
                EXPECT_NEAR(face.shade[i], a - 2 * a / 3 * uv[1], 0.5);
            }
            if (n[2] < 0.8) {
                ++walls;
                continue;
            }
            onFloor = true;
            // Point by point over the floor around the thing.
            const V3 ex = Sub3(poly[1], poly[0]);
            const V3 e1 = Mul3(ex, 1 / std::sqrt(Dot3(ex, ex)));
            const V3 e2 = Cross3(n, e1);
            const V3 foot = Sub3(at, Mul3(n, Dot3(n, at) - p.d));
            for (double s1 = -150; s1 <= 150; s1 += 4) {
                for (double s2 = -150; s2 <= 150; s2 += 4) {
                    const V3 q = Add3(foot, Add3(Mul3(e1, s1), Mul3(e2, s2)));
                    const int inFloor = SideOf(poly, n, q, 0.05);
                    const auto uv = rectUV(q);
                    const double mu = 0.05 / W, mv = 0.05 / H;
                    const int inRect = (uv[0] > mu && uv[0] < 1 - mu && uv[1] > mv && uv[1] < 1 - mv)
                                           ? 1
                                           : ((uv[0] < -mu || uv[0] > 1 + mu || uv[1] < -mv || uv[1] > 1 + mv) ? -1 : 0);
                    if (!inFloor || !inRect) continue;
                    const int inFace = SideOf(flat, n, q, 0);
                    if (inFloor > 0 && inRect > 0) ASSERT_GE(inFace, 0) << s1 << ", " << s2;
                    else ASSERT_LE(inFace, 0) << s1 << ", " << s2;
                }
            }
        }
        EXPECT_TRUE(onFloor);
        floors += onFloor;
    }
    EXPECT_EQ(floors, 16);
    EXPECT_GT(walls, 4);
}
