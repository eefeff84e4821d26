// World drawing through the OpenGL driver, read back: a mirror shows the
// reflection drawn before it.
#include "Game/World/worldRender.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "support/gfxDeviceTest.h"

#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainPlatform.h"
#include "Game/World/worldEffects.h"
#include "Render/renderCamera.h"
#include "Render/renderMain.h"
#include "Render/renderOptions.h"
#include "support/kilWriter.h"

namespace {

constexpr int W = 64, H = 48;

class WorldRenderGlTest : public GfxDeviceTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDevice("world drawing", W, H));
        const float black[3] = {0, 0, 0};
        funcMode_SetFog(0, 0, 0, black);
        savedOptions = renderOptions;
        savedDebug = mainPlatform_debugFlags;
        renderOptions.renderFlags = 0;
        renderOptions.detailFlags = 0;
        renderOptions.maxThingShadows = 0;
        renderOptions.maxDecals = 0;
        mainPlatform_debugFlags = WORLDRENDER_DEBUG_DRAWTHINGS;
        renderMain_stateFlags = 0;
        renderMain_pCurrentCamera = nullptr;
        canvas = renderMain_NewCanvas(1, 0, 0, W - 1, H - 1);
        camera = RenderCamera::Create(20, 0, 1, 5000, 1.0f);
        camera->SetCanvas(canvas);
        worldEffects_RegisterLightStyles();

        // Two white box rooms along x joined by an opening; the far room's
        // walls are mirrors. The camera looks down +x from the near room,
        // through the opening, at the far room's end wall; the far room is
        // so much wider and taller that no other wall of it is in view, so
        // the end wall is the mirror the reflection is taken in.
        KilLevel level;
        KilRooms rooms;
        KilBoxRoom a;
        KilBoxRoom b;
        b.min = {100, -300, -300};
        b.max = {200, 400, 400};
        b.groupFlags = 0x1000 | SURFACEGROUP_MIRROR;
        b.sectorFlags = SECTOR_HASREFLECTIONS;
        rooms.AddRoom(a);
        rooms.AddRoom(b);
        rooms.JoinRooms(0, 1, 0, 20, 80, 0, 80);
        ASSERT_TRUE(rooms.Build(level));
        KilFile f = kilWriter_Write(level);
        world = gameWorld_LoadFromMemory(f.bytes.data(), f.bytes.size(), "rooms.kil", 1, 0);
        ASSERT_NE(world, nullptr);
        Matrix34 m;
        mathMatrix_FromDirection(&m, Vector3{1, 0, 0});
        m.pos = {20, 50, 40};
        camera->SetMatrix(m);
        view = {camera, &world->aSectors[0]};
    }
    void TearDown() override
    {
        funcCamera_SetCurrent(nullptr);
        renderMain_pCurrentCamera = nullptr;
        if (world) world->Destroy();
        RenderCamera::Destroy(camera);
        renderMain_FreeCanvas(canvas);
        renderOptions = savedOptions;
        mainPlatform_debugFlags = savedDebug;
        renderMain_stateFlags = 0;
        StopDevice();
    }

    RenderOptions savedOptions;
    uint32_t savedDebug = 0;
    RenderCanvas* canvas = nullptr;
    RenderCamera* camera = nullptr;
    GameWorld* world = nullptr;
    WorldRenderView view{};
};

}  // namespace

TEST_F(WorldRenderGlTest, AMirrorShowsTheRoomReflectedInIt)
{
    // The end wall seen through the opening, plain: the walls' own white.
    renderOptions.detailFlags |= RENDER_DETAIL_NOREFLECTIONS;
    funcMain_Clear(0, 0);
    worldRender_Draw(world, &view);
    const GfxRgb plain = gfxDeviceTest_At(W / 2, H / 2);
    ASSERT_GT(plain.r, 200);

    // As a mirror, laid at half strength over the near room reflected in it
    // (white walls too): still white, not the half-dark of a mirror over
    // nothing.
    renderOptions.detailFlags &= ~RENDER_DETAIL_NOREFLECTIONS;
    funcMain_Clear(0, 0);
    worldRender_Draw(world, &view);
    const GfxRgb mirror = gfxDeviceTest_At(W / 2, H / 2);
    EXPECT_GT(mirror.r, plain.r * 3 / 4);
    EXPECT_GT(mirror.g, plain.g * 3 / 4);
    EXPECT_GT(mirror.b, plain.b * 3 / 4);
}
