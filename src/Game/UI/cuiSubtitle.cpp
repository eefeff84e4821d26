/*
 * Shows subtitle lines in one text box and, while timed, closes it when its time has run out.
 * Timed lines add to cuiSubtitle_timeLeft, which Frame counts down; a box opened low has no timer
 * until cuiSubtitle_SetDuration gives it one or closes it. Both kinds share the box, its time and
 * its colour turn, and need cuiSubtitle_Startup to have succeeded.
 */
#include "Game/UI/cuiSubtitle.h"

#include <algorithm>

#include "Game/Gamelib/gameVoice.h"
#include "Game/UI/cui.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"

UiMenu* cuiSubtitle_pMenu = nullptr;
UiTextBox* cuiSubtitle_pTextBox = nullptr;
int cuiSubtitle_bTimed = 0;
int32_t cuiSubtitle_timeLeft = 0;
int cuiSubtitle_bAltColour = 0;

namespace {

void Close()
{
    cuiSubtitle_bTimed = 0;
    if (cuiSubtitle_pMenu) cuiSubtitle_pMenu->Close();
}

// Counts the time of the box's lines down by the real frame time.
void Frame(UiMenu*)
{
    if (!cuiSubtitle_bTimed) return;
    cuiSubtitle_timeLeft -= static_cast<int32_t>(stdClock.realDelta);
    // A frame may overshoot: 10 ms left less a 16 ms frame gives -6, which is put back to 0.
    if (cuiSubtitle_timeLeft <= 0) {
        cuiSubtitle_timeLeft = 0;
        Close();
    }
}

void OpenAfresh()
{
    // An open box keeps its text and time, so a new line joins those waiting.
    if (cuiSubtitle_IsOpen()) return;
    cuiSubtitle_timeLeft = 0;
    cuiSubtitle_pTextBox->Clear();
    cuiSubtitle_bAltColour = 0;
    cuiSubtitle_pMenu->Open();
}

}  // namespace

int cuiSubtitle_Startup()
{
    if (cuiSubtitle_pMenu) return 1;
    UiMenu* m = cui_LoadMenu("ui\\subtitle.kui", cui_bAltSkin);
    if (!m) return 0;
    UiTextBox* t = m->FindTextBox("subtitleTextBox");
    if (!t) {
        stdDebug_Printf("ui\\subtitle.kui", 0, "no text box \"subtitleTextBox\": no subtitles are shown\n");
        // The globals are not set yet, so a later startup can try again.
        m->Destroy();
        return 0;
    }
    m->flags |= UIMENU_NOFOCUS | UIMENU_ONTOP | UIMENU_SHADOW;
    m->pfnFrame = Frame;
    cuiSubtitle_pMenu = m;
    cuiSubtitle_pTextBox = t;
    return 1;
}

void cuiSubtitle_Shutdown()
{
    if (cuiSubtitle_pMenu) cuiSubtitle_pMenu->Destroy();
    cuiSubtitle_pMenu = nullptr;
    cuiSubtitle_pTextBox = nullptr;
    cuiSubtitle_bTimed = 0;
    cuiSubtitle_timeLeft = 0;
    cuiSubtitle_bAltColour = 0;
}

bool cuiSubtitle_IsOpen() { return cuiSubtitle_pMenu && (cuiSubtitle_pMenu->flags & UIMENU_OPEN); }

void cuiSubtitle_Open(int bHigh)
{
    if (!cuiSubtitle_pMenu) return;
    // Position and timing change even if the box is already open.
    cuiSubtitle_pMenu->SetPosition(cuiSubtitle_pMenu->x, bHigh ? CUISUBTITLE_Y_HIGH : CUISUBTITLE_Y_LOW);
    cuiSubtitle_bTimed = bHigh ? 1 : 0;
    OpenAfresh();
}

void cuiSubtitle_SetDuration(int32_t ms)
{
    // Replaces the time left, where a timed line adds to it.
    if (ms) {
        cuiSubtitle_bTimed = 1;
        cuiSubtitle_timeLeft = ms;
    } else {
        Close();
    }
}

void cuiSubtitle_AddLine(const char* pText)
{
    if (!pText || !cuiSubtitle_pTextBox) return;
    const uint32_t colour = cuiSubtitle_bAltColour ? CUISUBTITLE_GREY : CUISUBTITLE_WHITE;
    UiTextBox::PrintfColor(cuiSubtitle_pTextBox, colour, "%s", pText);
    cuiSubtitle_bAltColour = !cuiSubtitle_bAltColour;
}

void cuiSubtitle_AddTimedLine(const char* pText)
{
    if (!cuiSubtitle_pMenu || !pText) return;
    cuiSubtitle_Open(1);
    cuiSubtitle_AddLine(pText);
    // The sum is made in 64 bits so that it cannot overflow before the clamp. With 4000 ms left
    // and an estimate of 2000 it is 7500; with 23000 left, 26500 is cut to 25000.
    const int64_t t = static_cast<int64_t>(cuiSubtitle_timeLeft) + gameVoice_EstimateDuration(pText) + CUISUBTITLE_LINGER_MS;
    cuiSubtitle_timeLeft = static_cast<int32_t>(std::clamp<int64_t>(t, 0, CUISUBTITLE_MAX_MS));
}
