// Decals and light blobs on a surface group, drawn by the OpenGL driver and
// read back.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "support/gfxDeviceTest.h"

#include <cstring>

#include "Game/Gamelib/gameWorld.h"
#include "Game/World/worldEffects.h"
#include "Render/renderBitmap.h"
#include "Render/renderCamera.h"
#include "Render/renderMain.h"
#include "Render/renderMaterial.h"
#include "Render/renderOptions.h"
#include "base/stdDebug.h"
#include "support/kilWriter.h"

namespace {

constexpr int W = 64, H = 48;

using Rgb = GfxRgb;

class GfxWorldTest : public GfxDeviceTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDevice("gfxcore world", W, H));
        const float black[3] = {0, 0, 0};
        funcMode_SetFog(0, 0, 0, black);

        KilLevel level;
        KilRooms rooms;
        rooms.AddRoom(KilBoxRoom{});
        ASSERT_TRUE(rooms.Build(level));
        KilFile f = kilWriter_Write(level);
        world = gameWorld_LoadFromMemory(f.bytes.data(), f.bytes.size(), "room.kil", 1, 0);
        ASSERT_NE(world, nullptr);

        canvas = renderMain_NewCanvas(0, 0, 0, W - 1, H - 1);
        camera = RenderCamera::Create(60, 0, 1, 2000, 1);
        camera->SetCanvas(canvas);
        // Looking straight down at the middle of the floor.
        Matrix34 m;
        mathMatrix_FromDirection(&m, Vector3{0, 0, -1});
        m.pos = {50, 50, 90};
        camera->SetMatrix(m);
        funcCamera_SetCurrent(camera);
    }
    void TearDown() override
    {
        funcCamera_SetCurrent(nullptr);
        RenderCamera::Destroy(camera);
        renderMain_FreeCanvas(canvas);
        if (world) world->Destroy();
        StopDevice();
    }

    Rgb At(int x, int y) { return gfxDeviceTest_At(x, y); }

    void DrawRoom()
    {
        funcMain_Clear(0, 1);
        GameSector& room = world->aSectors[0];
        funcDraw_SetVertexPool(reinterpret_cast<const float*>(room.aVertices), room.numVertices);
        funcDraw_SurfaceGroup(&room.aGroups[0], 0);
        funcDraw_FlushCache(1);
    }

    GameWorld* world = nullptr;
    RenderCanvas* canvas = nullptr;
    RenderCamera* camera = nullptr;
};

}  // namespace

TEST_F(GfxWorldTest, DecalsShowInTheirColourOverTheirSurface)
{
    GameSector& room = world->aSectors[0];
    GameSurface* floor = nullptr;
    for (uint32_t i = 0; i < room.numSurfaces; ++i)
        if (room.aSurfacePlanes[room.aSurfaces[i].planeIndex].nz > 0.5f) floor = &room.aSurfaces[i];
    ASSERT_NE(floor, nullptr);
    DrawRoom();
    const Rgb bare = At(W / 2, H / 2);

    static WorldDecal decal;
    std::memset(&decal, 0, sizeof decal);
    decal.link.word0 = 1;
    decal.numVertices = 4;
    const float square[12] = {40, 40, 0.2f, 60, 40, 0.2f, 60, 60, 0.2f, 40, 60, 0.2f};
    std::memcpy(decal.aVertices, square, sizeof square);
    decal.color[0] = 255;
    decal.color[3] = 255;
    floor->AddDecal(&decal.link);
    DrawRoom();
    const Rgb middle = At(W / 2, H / 2);
    EXPECT_GT(middle.r, 200);
    EXPECT_LT(middle.g, 40);
    // Away from the decal the floor is as before.
    const Rgb edge = At(2, 2);
    EXPECT_NEAR(edge.g, bare.g, 8);
    floor->RemoveDecal(&decal.link);
}
