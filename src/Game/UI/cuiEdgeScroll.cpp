/*
 * Compares the cursor with four thin strips laid out in a 640x480 frame and passes the mouse's
 * movement on to the world camera. Startup must fill the strips before the first update. The
 * active flag is cleared at the start of each update, so it speaks for the latest one only.
 */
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
    // Reaches to 642, past the frame's last column.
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
    // The strips lie along the screen's edges, which on a screen that is not
    // 4:3 are past the interface's space: the cursor is measured in a
    // 640x480 frame laid over the whole screen.
    float x0 = 0.0f, y0 = 0.0f, x1 = 639.0f, y1 = 479.0f;
    uiCursor_GetScreenLimit(&x0, &y0, &x1, &y1);
    // With limits of -100 and 700, a cursor at 700 becomes 800 * 639 / 800 = 639, inside the right
    // strip. An empty range divides by 1 instead of 0.
    const float fx = (uiCursor_vPos.x - x0) * 639.0f / (x1 > x0 ? x1 - x0 : 1.0f);
    const float fy = (uiCursor_vPos.y - y0) * 479.0f / (y1 > y0 ? y1 - y0 : 1.0f);
    int x = static_cast<int>(fx), y = static_cast<int>(fy);
    SimCamera* pCamera = simCamera_pWorldCamera;
    if (InStrip(cuiEdgeScroll_aStrips[CUIEDGESCROLL_HIGHY], x, y) ||
        InStrip(cuiEdgeScroll_aStrips[CUIEDGESCROLL_LOWY], x, y)) {
        if ((gameOptions.flags[0] & GAMEOPTIONS_MOUSEPITCH) && stdInput_mouseDY != 0 && pCamera) {
            pCamera->AddPitch(static_cast<float>(-stdInput_mouseDY));
        }
        cuiEdgeScroll_bActive = 1;
    }
    // Tested apart from the other pair, so a corner can pitch and turn at once. The flag is set
    // even when the mouse rests.
    if (InStrip(cuiEdgeScroll_aStrips[CUIEDGESCROLL_HIGHX], x, y) ||
        InStrip(cuiEdgeScroll_aStrips[CUIEDGESCROLL_LOWX], x, y)) {
        if (stdInput_mouseDX != 0 && pCamera) pCamera->AddYaw(static_cast<float>(-stdInput_mouseDX));
        cuiEdgeScroll_bActive = 1;
    }
}
