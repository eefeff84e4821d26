/*
 * Draws the party's faces over the interface bar, either as lit 3D head models or as flat
 * portraits. cuiHeads_SetMode creates a canvas and camera for one of the screen rectangles, and
 * cuiHeads_Release frees them. Each frame, cuiHeads_Update advances the head animations and
 * cuiHeads_OnBarDrawn starts the drawing once a bar is on screen. Both get their list from
 * cuiHeads_Players, so the same characters are animated and drawn. Portraits need neither canvas
 * nor camera and work without a mode.
 */
#include "Game/UI/cuiAdvancement.h"
#include "Game/UI/cuiHeads.h"

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Net/netGame.h"
#include "Game/RPG/rpgAdvance.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cuiCharacter.h"
#include "Game/UI/cuiStatusBar.h"
#include "Render/renderBitmap.h"
#include "Render/renderCamera.h"
#include "Render/renderKeyframe.h"
#include "Render/renderMain.h"
#include "Render/renderModel.h"
#include "Render/renderOptions.h"
#include "UI/uiMain.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "math/mathMatrix.h"

// Indexed by mode: the corners of a rectangle in UI units, then the camera's field of view.
const CuiHeadsMode cuiHeads_aModes[CUIHEADS_NUMMODES] = {
    {160.0f, 390.0f, 480.0f, 478.0f, 30.0f},
    {9.0f, 360.0f, 89.0f, 448.0f, 7.5f},
    {72.0f, 360.0f, 152.0f, 448.0f, 7.5f},
};

RenderCanvas* cuiHeads_pCanvas = nullptr;
RenderCamera* cuiHeads_pCamera = nullptr;
uint32_t cuiHeads_mode = CUIHEADS_MODE_NONE;
// Added to the position of each head model; cuiHeads_Release sets it back to zero.
float cuiHeads_offset[3] = {0.0f, 0.0f, 0.0f};
RenderLight cuiHeads_aLights[2] = {};

namespace {

constexpr float kNear = 5.0f;
constexpr float kFar = 1000.0f;
constexpr float kAspect = 1.0f;
// The camera stands before the heads, which face +y, and looks back at them.
constexpr Vector3 kCameraPos = {0.0f, 17.0f, 1.35f};
// Turned by 180 degrees to look back along y at the heads' faces.
constexpr Angles3 kCameraAngles = {0.0f, 0.0f, 180.0f};
// A warm key light above and to one side, a cool fill from below the other.
struct HeadLight {
    float color[3];
    float position[3];
    float range;
};
constexpr HeadLight kLights[2] = {
    {{255.0f, 226.0f, 173.0f}, {-35.0f, 26.0f, 51.0f}, 500.0f},
    {{191.0f, 226.0f, 255.0f}, {26.0f, 28.0f, -28.0f}, 200.0f},
};
// The portraits' quad, its picture upright (the toolkit's v runs upward).
constexpr float kPortraitUVs[8] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};

bool NetworkGame() { return netGame.IsServer() || netGame.IsClient(); }

bool NetworkBar() { return pStatusBar && pStatusBar->mode != STATUSBAR_MODE_SP; }

void SetLights()
{
    for (int i = 0; i < 2; ++i) cuiHeads_SetPointLight(&cuiHeads_aLights[i], kLights[i].color, kLights[i].position, kLights[i].range);
}

// The mode's rectangle in screen pixels.
void LayOutCanvas()
{
    // Needs a real mode, as it is used as an index without a check; callers set or test it first.
    const CuiHeadsMode& m = cuiHeads_aModes[cuiHeads_mode];
    const float x0 = uiMain_ToScreenX(m.x0), y0 = uiMain_ToScreenY(m.y0);
    const float x1 = uiMain_ToScreenX(m.x1), y1 = uiMain_ToScreenY(m.y1);
    if (cuiHeads_pCanvas) renderMain_SetCanvas(cuiHeads_pCanvas, 0, x0, y0, x1, y1);
    else cuiHeads_pCanvas = renderMain_NewCanvas(0, x0, y0, x1, y1);
}

void DrawPortrait(const GamePlayer* p, float x, float y)
{
    if (!p->pPortrait) return;
    const float h = CUIHEADS_PORTRAIT_SIZE * 0.5f;
    // x is the middle of the portrait and y its bottom edge, so the quad extends upward from y.
    const float points[12] = {x - h, y, 0.0f, x + h, y, 0.0f, x + h, y - CUIHEADS_PORTRAIT_SIZE, 0.0f,
                              x - h, y - CUIHEADS_PORTRAIT_SIZE, 0.0f};
    const bool bDead = (p->actorFlags & ACTOR_FLAG_DEAD) != 0;
    const float* tint = CUIHEADS_DEAD_TINT;
    const float white = 255.0f;
    uiMain_DrawPolygon(points, kPortraitUVs, 4, p->pPortrait, UIMAIN_RENDER_FLAGS, bDead ? tint[0] : white,
                       bDead ? tint[1] : white, bDead ? tint[2] : white, bDead ? tint[3] : white);
}

// The row starts where the first of all n members' portraits stands; a
// member without a head model takes no place, so the heads before it stay
// in their own frames.
void DrawModels(GamePlayer* const* apPlayers, int n)
{
    // Lights are cleared before and after, so earlier lights do not reach the heads and the heads'
    // lights do not reach what is drawn later.
    renderMain_ClearLights();
    const float black[3] = {0.0f, 0.0f, 0.0f};
    renderMain_SetAmbient(black);
    for (RenderLight& l : cuiHeads_aLights) renderMain_AddLight(cuiHeads_pCamera, &l);
    int drawn = 0;
    for (int i = 0; i < n; ++i) {
        RenderModelInstance* head = apPlayers[i]->pHeadModel;
        if (!head) continue;
        Matrix34 m = mathMatrix_identity;
        m.pos = Vector3{cuiHeads_ModelX(drawn++, n) + cuiHeads_offset[0], cuiHeads_offset[1], cuiHeads_offset[2]};
        head->Draw(m, 0);
    }
    // Flushed while the heads' camera and clip rectangle are still set; cuiHeads_EndCanvas
    // replaces both right after this.
    if (funcDraw_FlushCache) funcDraw_FlushCache(1);
    renderMain_ClearLights();
}

}  // namespace

// Fills the list by situation: the advancing character alone in advancement mode, the whole party
// in single player, the controlled character alone in a network game. Null entries and actors that
// are not players are dropped, and the list stops at max. Advancement is tested first, so it also
// wins in a network game.
int cuiHeads_Players(GamePlayer** apPlayers, int max)
{
    int n = 0;
    auto add = [&](GameActor* a) {
        if (a && a->IsPlayer() && n < max) apPlayers[n++] = static_cast<GamePlayer*>(a);
    };
    if (cuiAdvancement_bOpen) {
        add(rpgAdvance_pPlayer);
    } else if (!NetworkGame()) {
        for (GamePlayer* p : rpgParty.aMembers) add(p);
    } else {
        add(GetCurrentControl());
    }
    return n;
}

// Gives the bottom middle of a portrait in UI units. In single player the row is centred on 320
// with 80 between neighbours: three members stand at 240, 320 and 400, a single one at 320. A
// network game lists one character at most, so the index plays no part there.
void cuiHeads_PortraitPlace(int index, int count, float* pX, float* pY)
{
    if (cuiAdvancement_bOpen) {
        *pX = 112.0f;
        *pY = 448.0f;
        return;
    }
    const bool bNetBar = NetworkBar();
    *pY = bNetBar ? 448.0f : 478.0f;
    const float first = bNetBar ? 49.0f : 320.0f;
    *pX = NetworkGame() ? first : first - 40.0f * static_cast<float>(count - 1) + 80.0f * static_cast<float>(index);
}

// Three heads stand at 1, 0 and -1 times the spacing, two at 0.5 and -0.5.
float cuiHeads_ModelX(int index, int count)
{
    // The row is centred on the camera; the camera looks back along y, so the
    // first head, at the largest x, stands at the left as its portrait does.
    return (static_cast<float>(count - 1) * 0.5f - static_cast<float>(index)) * CUIHEADS_SPACING;
}

void cuiHeads_SetMode(uint32_t newMode)
{
    if (!STD_ASSERT(newMode < CUIHEADS_NUMMODES) || !STD_ASSERT(uiMain_bStarted)) return;
    if (newMode == cuiHeads_mode) return;
    // Release resets the mode to none, so the new one is stored after it, and before LayOutCanvas
    // reads it.
    cuiHeads_Release();
    cuiHeads_mode = newMode;
    LayOutCanvas();
    if (!STD_ASSERT(cuiHeads_pCanvas)) return;
    cuiHeads_pCamera = RenderCamera::Create(cuiHeads_aModes[newMode].fov, 0, kNear, kFar, kAspect);
    // The mode stays set without a camera; cuiHeads_Draw then leaves out the models.
    if (!cuiHeads_pCamera) return;
    cuiHeads_pCamera->SetCanvas(cuiHeads_pCanvas);
    Matrix34 m;
    mathMatrix_FromAnglesPos(&m, kCameraAngles, kCameraPos);
    cuiHeads_pCamera->SetMatrix(m);
    SetLights();
}

void cuiHeads_Release()
{
    // The camera goes first because it refers to the canvas.
    if (cuiHeads_pCamera) RenderCamera::Destroy(cuiHeads_pCamera);
    if (cuiHeads_pCanvas) renderMain_FreeCanvas(cuiHeads_pCanvas);
    cuiHeads_pCamera = nullptr;
    cuiHeads_pCanvas = nullptr;
    cuiHeads_mode = CUIHEADS_MODE_NONE;
    for (float& v : cuiHeads_offset) v = 0.0f;
}

void cuiHeads_ResetCanvas()
{
    if (cuiHeads_mode >= CUIHEADS_NUMMODES || !cuiHeads_pCanvas) return;
    LayOutCanvas();
    // The camera is handed the canvas again now that its rectangle has changed.
    if (cuiHeads_pCamera) cuiHeads_pCamera->SetCanvas(cuiHeads_pCanvas);
}

void cuiHeads_Update()
{
    GamePlayer* ap[MAX_PARTY_SIZE];
    const int n = cuiHeads_Players(ap, MAX_PARTY_SIZE);
    for (int i = 0; i < n; ++i) {
        RenderModelInstance* head = ap[i]->pHeadModel;
        if (!head) continue;
        head->SetLOD(renderOptions.uiHeadLOD);
        if (head->pMixer) {
            // Uses real time, so the faces keep moving while game time stands still. The mixer is
            // advanced before its pose is applied to the model.
            head->pMixer->Advance(stdClock.realDeltaSec);
            head->ApplyMixer();
        }
    }
}

void cuiHeads_Draw()
{
    GamePlayer* ap[MAX_PARTY_SIZE];
    const int n = cuiHeads_Players(ap, MAX_PARTY_SIZE);
    // This flag replaces the models with portraits. RENDER_DETAIL_NOHEADS further down leaves the
    // models out altogether.
    if (renderOptions.detailFlags & RENDER_DETAIL_NO3DHEADS) {
        for (int i = 0; i < n; ++i) {
            float x, y;
            cuiHeads_PortraitPlace(i, n, &x, &y);
            DrawPortrait(ap[i], x, y);
        }
        return;
    }
    if (!cuiHeads_pCamera || !cuiHeads_pCanvas) return;
    // Only depth is cleared: the bar drawn under the heads stays.
    RenderCamera* pPrevious = cuiHeads_BeginCanvas(cuiHeads_pCamera, *cuiHeads_pCanvas);
    if (!(renderOptions.detailFlags & RENDER_DETAIL_NOHEADS)) DrawModels(ap, n);
    cuiHeads_EndCanvas(pPrevious);
}

void cuiHeads_SetPointLight(RenderLight* pLight, const float (&color)[3], const float (&position)[3], float range)
{
    RenderLight& l = *pLight;
    // Resets the whole light first, so nothing from an earlier use remains in fields not set here.
    l = RenderLight{};
    l.type = RENDER_LIGHT_POINT;
    for (int k = 0; k < 3; ++k) {
        l.color[k] = color[k];
        l.position[k] = position[k];
    }
    l.intensity = l.baseIntensity = 1.0f;
    l.range = range;
}

RenderCamera* cuiHeads_BeginCanvas(RenderCamera* pCamera, const RenderCanvas& c)
{
    // The caller must hand this camera back to cuiHeads_EndCanvas, which restores it.
    RenderCamera* pPrevious = renderMain_pCurrentCamera;
    pCamera->SetCurrent();
    // Edges are cut to whole pixels, and the right and bottom ones moved out by one: an x1 of
    // 480.6 becomes 481.
    if (funcMain_SetClipRect)
        funcMain_SetClipRect(static_cast<int32_t>(c.x0), static_cast<int32_t>(c.y0), static_cast<int32_t>(c.x1) + 1,
                             static_cast<int32_t>(c.y1) + 1);
    if (funcMain_Clear) funcMain_Clear(0, 1);
    return pPrevious;
}

void cuiHeads_EndCanvas(RenderCamera* pPrevious)
{
    // Opens the clip rectangle to the full screen again, whatever it was before
    // cuiHeads_BeginCanvas.
    if (funcMain_SetClipRect) funcMain_SetClipRect(0, 0, renderOptions.screenWidth, renderOptions.screenHeight);
    if (pPrevious) {
        pPrevious->SetCurrent();
    } else {
        // With no earlier camera, both the renderer's record and the driver are cleared, so
        // neither keeps pointing to the heads' camera.
        renderMain_pCurrentCamera = nullptr;
        if (funcCamera_SetCurrent) funcCamera_SetCurrent(nullptr);
    }
}

// Called with the menu just drawn. While advancement is open only its own menu brings up the
// heads, and otherwise any other menu does, so the heads are not drawn for both bars.
void cuiHeads_OnBarDrawn(UiMenu* pMenu)
{
    // Advancement mode's bar shows them over the bar beneath it.
    if ((cuiAdvancement_bOpen != 0) == (pMenu == cuiAdvancement_pMenu)) cuiHeads_Draw();
}
