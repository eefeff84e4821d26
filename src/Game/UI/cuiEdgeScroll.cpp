#include "Game/UI/cuiEdgeScroll.h"

#include "Game/Main/mainPlatform.h"
#include "Game/Sim/simCamera.h"
#include "UI/uiCursor.h"
#include "base/stdInput.h"

CuiEdgeStrip cuiEdgeScroll_aStrips[4] = {};
int cuiEdgeScroll_bActive = 0;

namespace {

bool InStrip(const CuiEdgeStrip& s, int x, int y)
{
    return x >= s.x && x <= s.x + s.width && y >= s.y && y <= s.y + s.height;
}

}  // namespace

void cuiEdgeScroll_Startup()
{
    cuiEdgeScroll_aStrips[CUIEDGESCROLL_HIGHY] = {0, 478, 640, 2};
    cuiEdgeScroll_aStrips[CUIEDGESCROLL_LOWY] = {0, 0, 640, 2};
    cuiEdgeScroll_aStrips[CUIEDGESCROLL_HIGHX] = {638, 0, 4, 480};
    cuiEdgeScroll_aStrips[CUIEDGESCROLL_LOWX] = {0, 0, 2, 480};
    cuiEdgeScroll_bActive = 0;
}

void cuiEdgeScroll_Shutdown()
{
    for (CuiEdgeStrip& s : cuiEdgeScroll_aStrips) s = CuiEdgeStrip{};
    cuiEdgeScroll_bActive = 0;
}

void cuiEdgeScroll_Update()
{
    cuiEdgeScroll_bActive = 0;
    int x = static_cast<int>(uiCursor_vPos.x), y = static_cast<int>(uiCursor_vPos.y);
    SimCamera* pCamera = simCamera_pWorldCamera;
    if (InStrip(cuiEdgeScroll_aStrips[CUIEDGESCROLL_HIGHY], x, y) ||
        InStrip(cuiEdgeScroll_aStrips[CUIEDGESCROLL_LOWY], x, y)) {
        if ((gameOptions.flags[0] & GAMEOPTIONS_MOUSEPITCH) && stdInput_mouseDY != 0 && pCamera) {
            pCamera->AddPitch(static_cast<float>(-stdInput_mouseDY));
        }
        cuiEdgeScroll_bActive = 1;
    }
    if (InStrip(cuiEdgeScroll_aStrips[CUIEDGESCROLL_HIGHX], x, y) ||
        InStrip(cuiEdgeScroll_aStrips[CUIEDGESCROLL_LOWX], x, y)) {
        if (stdInput_mouseDX != 0 && pCamera) pCamera->AddYaw(static_cast<float>(-stdInput_mouseDX));
        cuiEdgeScroll_bActive = 1;
    }
}
