// The talking heads through the recording driver: each layout's canvas and
// camera in screen pixels, the head models standing where their flat
// portraits do, the portraits' quads (grey for a dead member, the advancing
// player's alone in advancement mode) and the 3D pass's depth clear, lights
// and camera restored after it.

#include "Game/UI/cuiAdvancement.h"
#include "Game/UI/cuiHeads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/RPG/rpgAdvance.h"
#include "Game/RPG/rpgParty.h"
#include "Game/UI/cuiCharacter.h"
#include "Render/renderBitmap.h"
#include "Render/renderCamera.h"
#include "Render/renderMain.h"
#include "Render/renderOptions.h"
#include "UI/uiMain.h"
#include "base/stdDebug.h"
#include "support/recordDriverControl.h"
#include "support/uiTestKit.h"

namespace {

class Heads : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(driver.Open()) << RecordDriverControl::Path();
        ASSERT_EQ(renderMain_LoadDll(RecordDriverControl::Path().c_str()), 1);
        uiTestKit_Startup();
        savedOptions = renderOptions;
        renderOptions.detailFlags = 0;
        renderOptions.screenWidth = 1280;
        renderOptions.screenHeight = 960;
        uiMain_SetScreenSize(1280.0f, 960.0f);
        rpgParty.Clear();
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        cuiHeads_Release();
        rpgParty.Clear();
        for (GamePlayer* p : players) {
            if (p->pPortrait) p->pPortrait->Release();
            p->pPortrait = nullptr;
            delete p;
        }
        cuiAdvancement_bOpen = 0;
        rpgAdvance_pPlayer = nullptr;
        renderOptions = savedOptions;
        renderMain_pCurrentCamera = nullptr;
        uiTestKit_Shutdown();
        EXPECT_EQ(stdDebug_nAssertions, 0u);
    }
    GamePlayer* AddPlayer()
    {
        auto* p = new GamePlayer();
        p->pPortrait = renderBitmap_CreateBlank(64, 64, 5);
        players.push_back(p);
        rpgParty.Add(p);
        return p;
    }
    // The quads the portraits were drawn as: their colour and corners.
    struct Quad {
        uint32_t colour;
        float x0, y0, x1, y1;
    };
    std::vector<Quad> Quads() const
    {
        std::vector<Quad> out;
        for (const std::string& c : driver.CallsStartingWith("funcDraw_ScreenFaceImmediate 4 ")) {
            Quad q{0, 1e9f, 1e9f, -1e9f, -1e9f};
            const char* p = std::strstr(c.c_str(), " c");
            if (!p || std::sscanf(p, " c%8X", &q.colour) != 1) continue;
            while ((p = std::strstr(p + 1, " ("))) {
                float x, y;
                if (std::sscanf(p, " (%f,%f", &x, &y) != 2) break;
                q.x0 = std::fmin(q.x0, x), q.x1 = std::fmax(q.x1, x);
                q.y0 = std::fmin(q.y0, y), q.y1 = std::fmax(q.y1, y);
            }
            out.push_back(q);
        }
        return out;
    }

    RecordDriverControl driver;
    RenderOptions savedOptions{};
    std::vector<GamePlayer*> players;
};

// Where a world point of the heads' space lands on the screen, in pixels
// (y down), through the heads' camera.
void Project(float x, float y, float z, float* pX, float* pY)
{
    const RenderCamera& c = *cuiHeads_pCamera;
    const float* m = c.combined.m;
    const float cx = m[0] * x + m[4] * y + m[8] * z + m[12];
    const float cy = m[1] * x + m[5] * y + m[9] * z + m[13];
    const float w = m[3] * x + m[7] * y + m[11] * z + m[15];
    *pX = c.clipCenterX + cx / w * c.clipHalfWidth;
    *pY = c.clipCenterY - cy / w * c.clipHalfHeight;
}

}  // namespace

TEST_F(Heads, EachLayoutHasItsCanvasInScreenPixelsAndItsCameraBeforeTheHeads)
{
    struct Case {
        uint32_t mode;
        float x0, y0, x1, y1, fov;
    } cases[] = {
        {CUIHEADS_MODE_SP, 160, 390, 480, 478, 30.0f},
        {CUIHEADS_MODE_MP, 9, 360, 89, 448, 7.5f},
        {CUIHEADS_MODE_ADVANCEMENT, 72, 360, 152, 448, 7.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        cuiHeads_SetMode(c.mode);
        ASSERT_NE(cuiHeads_pCanvas, nullptr);
        ASSERT_NE(cuiHeads_pCamera, nullptr);
        EXPECT_EQ(cuiHeads_mode, c.mode);
        // The screen is twice the UI space.
        EXPECT_FLOAT_EQ(cuiHeads_pCanvas->x0, c.x0 * 2);
        EXPECT_FLOAT_EQ(cuiHeads_pCanvas->y0, c.y0 * 2);
        EXPECT_FLOAT_EQ(cuiHeads_pCanvas->x1, c.x1 * 2);
        EXPECT_FLOAT_EQ(cuiHeads_pCanvas->y1, c.y1 * 2);
        EXPECT_EQ(cuiHeads_pCamera->pCanvas, cuiHeads_pCanvas);
        EXPECT_FLOAT_EQ(cuiHeads_pCamera->fFov, c.fov);
        EXPECT_FLOAT_EQ(cuiHeads_pCamera->fNear, 5.0f);
        EXPECT_FLOAT_EQ(cuiHeads_pCamera->fFar, 1000.0f);
        EXPECT_FLOAT_EQ(cuiHeads_pCamera->matrix.pos.y, 17.0f);
        EXPECT_FLOAT_EQ(cuiHeads_pCamera->matrix.pos.z, 1.35f);
        // It looks back along y at the heads, which face it.
        EXPECT_NEAR(cuiHeads_pCamera->matrix.y.y, -1.0f, 1e-5f);
        // The same mode again keeps what it has.
        RenderCamera* pCamera = cuiHeads_pCamera;
        RenderCanvas* pCanvas = cuiHeads_pCanvas;
        cuiHeads_SetMode(c.mode);
        EXPECT_EQ(cuiHeads_pCamera, pCamera);
        EXPECT_EQ(cuiHeads_pCanvas, pCanvas);
    }
    // The two lights: a warm one and a cool one.
    EXPECT_FLOAT_EQ(cuiHeads_aLights[0].color[1], 226.0f);
    EXPECT_FLOAT_EQ(cuiHeads_aLights[0].range, 500.0f);
    EXPECT_FLOAT_EQ(cuiHeads_aLights[1].color[2], 255.0f);
    EXPECT_FLOAT_EQ(cuiHeads_aLights[1].position[2], -28.0f);
    // A smaller screen: the canvas follows it.
    uiMain_SetScreenSize(640.0f, 480.0f);
    cuiHeads_ResetCanvas();
    EXPECT_FLOAT_EQ(cuiHeads_pCanvas->x0, 72.0f);
    EXPECT_FLOAT_EQ(cuiHeads_pCamera->clipX1, 152.0f);
    // Released, nothing is left, and the next mode lays itself out anew.
    cuiHeads_Release();
    EXPECT_EQ(cuiHeads_pCamera, nullptr);
    EXPECT_EQ(cuiHeads_pCanvas, nullptr);
    EXPECT_EQ(cuiHeads_mode, CUIHEADS_MODE_NONE);
    cuiHeads_SetMode(CUIHEADS_MODE_ADVANCEMENT);
    EXPECT_NE(cuiHeads_pCamera, nullptr);
}

// Each party member's head model stands, upright, in the middle of the place
// its flat portrait takes, for parties of one to four.
TEST_F(Heads, TheHeadModelsStandWhereTheirPortraitsDo)
{
    cuiHeads_SetMode(CUIHEADS_MODE_SP);
    ASSERT_NE(cuiHeads_pCamera, nullptr);
    for (int n = 1; n <= MAX_PARTY_SIZE; ++n) {
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE(testing::Message() << i << " of " << n);
            float px, py;
            cuiHeads_PortraitPlace(i, n, &px, &py);
            EXPECT_FLOAT_EQ(px, 320.0f - 40.0f * static_cast<float>(n - 1) + 80.0f * static_cast<float>(i));
            EXPECT_FLOAT_EQ(py, 478.0f);
            float sx, sy, topX, topY;
            Project(cuiHeads_ModelX(i, n), 0.0f, 1.35f, &sx, &sy);
            EXPECT_NEAR(sx, px * 2.0f, 10.0f);
            EXPECT_NEAR(sy, 434.0f * 2.0f, 1.0f);
            // The top of a head is higher on the screen than its chin.
            Project(cuiHeads_ModelX(i, n), 0.0f, 2.0f, &topX, &topY);
            EXPECT_LT(topY, sy);
        }
    }
}

TEST_F(Heads, FlatPortraitsStandInTheFramesAndADeadMembersIsGrey)
{
    renderOptions.detailFlags = RENDER_DETAIL_NO3DHEADS;
    cuiHeads_SetMode(CUIHEADS_MODE_SP);
    AddPlayer();
    GamePlayer* pDead = AddPlayer();
    pDead->actorFlags |= ACTOR_FLAG_DEAD;
    AddPlayer();
    driver.Reset();
    cuiHeads_Draw();
    std::vector<Quad> q = Quads();
    ASSERT_EQ(q.size(), 3u);
    const uint32_t colours[3] = {0xFFFFFFFF, 0xFF606060, 0xFFFFFFFF};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(q[i].colour, colours[i]);
        // 80 units square, from x - 40 to x + 40 and up from y = 478, at
        // twice the UI space.
        const float x = 240.0f + 80.0f * static_cast<float>(i);
        EXPECT_NEAR(q[i].x0, (x - 40.0f) * 2.0f, 1.0f);
        EXPECT_NEAR(q[i].x1, (x + 40.0f) * 2.0f, 1.0f);
        EXPECT_NEAR(q[i].y0, 398.0f * 2.0f, 1.0f);
        EXPECT_NEAR(q[i].y1, 478.0f * 2.0f, 1.0f);
    }
    // No 3D pass: no camera, no clear, no lights.
    EXPECT_TRUE(driver.CallsStartingWith("funcMain_Clear").empty());
    EXPECT_TRUE(driver.CallsStartingWith("funcLight_AddLight").empty());
    // In advancement mode only the advancing player shows, to the left.
    cuiAdvancement_bOpen = 1;
    rpgAdvance_pPlayer = pDead;
    driver.Reset();
    cuiHeads_Draw();
    q = Quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].colour, 0xFF606060u);
    EXPECT_NEAR(q[0].x0, 72.0f * 2.0f, 1.0f);
    EXPECT_NEAR(q[0].y1, 448.0f * 2.0f, 1.0f);
}

// The 3D pass draws through the heads' camera into its canvas: depth alone
// cleared (the bar under the heads stays), the two lights, then the world's
// camera and the whole screen's clip again. With the heads off the lights
// are never set.
TEST_F(Heads, The3DPassClearsDepthInItsCanvasLightsTheHeadsAndPutsTheCameraBack)
{
    cuiHeads_SetMode(CUIHEADS_MODE_SP);
    AddPlayer();
    RenderCamera* pWorld = RenderCamera::Create(90.0f, 0, 1.0f, 100.0f, 1.0f);
    ASSERT_NE(pWorld, nullptr);
    pWorld->SetCurrent();
    for (uint32_t flags : {0u, RENDER_DETAIL_NOHEADS}) {
        SCOPED_TRACE(flags);
        renderOptions.detailFlags = flags;
        driver.Reset();
        cuiHeads_Draw();
        const std::vector<std::string> calls = driver.Calls();
        ASSERT_GE(calls.size(), 4u);
        EXPECT_EQ(calls[0], "funcCamera_SetCurrent ptr");
        EXPECT_EQ(calls[1], "funcMain_SetClipRect 320 780 961 957");
        EXPECT_EQ(calls[2], "funcMain_Clear 0 1");
        EXPECT_EQ(driver.CallsStartingWith("funcLight_AddLight ptr 1 ").size(), flags ? 0u : 2u);
        EXPECT_EQ(calls[calls.size() - 2], "funcMain_SetClipRect 0 0 1280 960");
        EXPECT_EQ(calls.back(), "funcCamera_SetCurrent ptr");
        EXPECT_EQ(renderMain_pCurrentCamera, pWorld);
    }
    RenderCamera::Destroy(pWorld);
}
