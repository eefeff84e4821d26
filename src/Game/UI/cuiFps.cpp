/*
 * Prints two separate readouts to the status bar's output box, one for drawing speed and one for
 * network traffic. cuiFps_Update has to run once per frame, because each call counts as one frame.
 * Each readout has its own switch and its own time of last output.
 */
#include "Game/UI/cuiFps.h"

#include "Game/Net/netMessage.h"
#include "Game/UI/cuiStatusBar.h"
#include "Game/World/worldRender.h"
#include "Render/renderMain.h"
#include "UI/uiTextBox.h"
#include "platform/platTime.h"

uint32_t cuiFps_bShow = 0;
uint32_t cuiNet_bShow = 0;

namespace {
uint32_t g_frames = 0;
uint32_t g_lastLine = 0;
uint32_t g_lastNetLine = 0;

void UpdateNet()
{
    if (!cuiNet_bShow) return;
    const uint32_t now = platTime_GetMilliseconds();
    // Unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFF00 to
    // 0x300 is 1024 ms.
    if (now - g_lastNetLine <= 1000) return;
    float out = 0.0f, in = 0.0f;
    uint32_t queued = 0;
    netMessage_GetBandwidth(&out, &in, &queued);
    UiTextBox::Printf(cuiStatusBar_pOutput, "NET: Send: %.0f, Recv: %.0f, Queue: %d", static_cast<double>(out),
                      static_cast<double>(in), static_cast<int>(queued));
    g_lastNetLine = now;
}
}  // namespace

void cuiFps_Reset()
{
    g_frames = 0;
    // The network line's wait starts over here too.
    g_lastLine = g_lastNetLine = platTime_GetMilliseconds();
}

void cuiFps_Show(uint32_t bShow)
{
    // Only a change from off to on resets the count; switching on twice does not disturb it.
    if (bShow && !cuiFps_bShow) cuiFps_Reset();
    cuiFps_bShow = bShow ? 1 : 0;
}

void cuiNet_Show(uint32_t bShow)
{
    if (bShow && !cuiNet_bShow) g_lastNetLine = platTime_GetMilliseconds();
    cuiNet_bShow = bShow ? 1 : 0;
}

void cuiFps_Update()
{
    UpdateNet();
    if (!cuiFps_bShow) return;
    ++g_frames;
    const uint32_t now = platTime_GetMilliseconds();
    const uint32_t elapsed = now - g_lastLine;
    if (elapsed <= 1000) return;
    // Divides by the time really passed, not by a flat second: 61 frames in 1016 ms give 60.04.
    const double fps = static_cast<double>(g_frames) * 1000.0 / static_cast<double>(elapsed);
    // Surfaces are the faces world drawing handed over; nothing counts the
    // particle lists drawn yet.
    UiTextBox::Printf(cuiStatusBar_pOutput, "FPS: %3.2f Srf: %d Sct: %d Thg: %d MshFaces: %d Par: %d", fps,
                      static_cast<int>(worldRender_stats.numFaces), static_cast<int>(worldRender_stats.numSectors),
                      static_cast<int>(worldRender_stats.numThings), static_cast<int>(renderMain_stats.numFaces), 0);
    g_frames = 0;
    g_lastLine = now;
}
