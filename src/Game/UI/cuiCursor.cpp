/*
 * Keeps one cursor object that decides what the mouse pointer looks like. Its update works by
 * priority: a running refusal flash holds everything else back, then an icon attached from the
 * controlled actor's hand stays, and only then does the thing under the mouse pick one of the
 * loaded cursors. The hand counts only while the game is running or paused. Startup must have made
 * the object before it is used, and shutdown destroys the cursors with it.
 */
#include "Game/UI/cuiCursor.h"

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Main/mainSequence.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cuiSound.h"
#include "Game/UI/cui.h"
#include "UI/uiCursor.h"
#include "UI/uiIcon.h"
#include "base/stdDebug.h"
#include "platform/platTime.h"

CuiCursor* pCuiCursor = nullptr;
uint32_t cuiCursor_nNegativeFlashes = 0;

namespace {

struct CursorImage {
    const char* pMaterial;
    uint32_t hotSpot;
};

// Indexed by cursor kind, so the rows must stay in the order of the CUICURSOR_ constants.
const CursorImage kImages[CUICURSOR_NUM_KINDS] = {
    {"cursorDefault", UICURSOR_HOTSPOT_TOPLEFT}, {"cursorAttack", UICURSOR_HOTSPOT_TOPLEFT},
    {"cursorPickup", UICURSOR_HOTSPOT_TOPLEFT},  {"cursorTalk", UICURSOR_HOTSPOT_CENTER},
    {"cursorNegative", UICURSOR_HOTSPOT_CENTER}, {"cursorSelect", UICURSOR_HOTSPOT_CENTER},
    {"cursorScroll", UICURSOR_HOTSPOT_TOPLEFT},  {"cursorTarget", UICURSOR_HOTSPOT_CENTER},
};

constexpr uint32_t kCursorSize = 32;

bool InGame()
{
    return mainSequence.mode == MAINSEQUENCE_MODE_GAME || mainSequence.mode == MAINSEQUENCE_MODE_PAUSED;
}

// The icon of the item in the controlled actor's hand, or null.
UiIcon* HandIcon()
{
    if (!InGame()) return nullptr;
    GameActor* pActor = GetCurrentControl();
    UiIcon* pIcon = pActor && pActor->pHandItem ? pActor->pHandItem->pIcon : nullptr;
    // An icon without a picture cannot be the cursor; the hand still holds it.
    return pIcon && pIcon->pDragCursor ? pIcon : nullptr;
}

// Time has passed the end when the wrapping difference is not negative.
bool Reached(uint32_t now, uint32_t end) { return static_cast<int32_t>(now - end) >= 0; }

}  // namespace

void CuiCursor::SetKind(int newKind)
{
    // A kind whose cursor is null is ignored too, so pCurrent and kind keep describing the same
    // cursor.
    if (newKind < 0 || newKind >= CUICURSOR_NUM_KINDS || !apCursors[newKind]) return;
    pCurrent = apCursors[newKind];
    uiCursor_Set(pCurrent);
    kind = newKind;
}

void CuiCursor::FlashNegative()
{
    SetKind(CUICURSOR_NEGATIVE);
    cuiSound_Play(CUISOUND_NEGATIVE);
    ++cuiCursor_nNegativeFlashes;
    bNegative = 1;
    // Another flash during this one restarts the 250 ms. The end may wrap: with an end of
    // 0xFFFFFFF0 and a time of 5 the difference is 21, so Reached still answers yes.
    negativeEndTime = platTime_GetMilliseconds() + CUICURSOR_NEGATIVE_MS;
}

void CuiCursor::Reset()
{
    if (UiIcon* pIcon = HandIcon()) {
        uiCursor_AttachIcon(pIcon);
        return;
    }
    if (uiCursor_pCurIcon) uiCursor_DetachIcon();
    SetKind(CUICURSOR_DEFAULT);
}

void CuiCursor::Update()
{
    if (bNegative) {
        if (!Reached(platTime_GetMilliseconds(), negativeEndTime)) return;
        bNegative = 0;
        if (UiIcon* pIcon = HandIcon()) {
            uiCursor_AttachIcon(pIcon);
            if (uiCursor_pCurIcon) return;
        } else {
            // The default has to be set here because an allied actor without activation flags
            // picks no kind below; the negative cursor would otherwise stay while the mouse is
            // over it.
            if (uiCursor_pCurIcon) uiCursor_DetachIcon();
            SetKind(CUICURSOR_DEFAULT);
        }
    }
    if (uiCursor_pCurIcon) return;
    GameThing* pThing = cui_pRolloverThing;
    if (!pThing) {
        SetKind(CUICURSOR_DEFAULT);
    } else if (pThing->IsActor()) {
        auto* pActor = static_cast<GameActor*>(pThing);
        GameActor* pControl = GetCurrentControl();
        // The first match wins: an enemy with the activate flag shows the talk cursor, not the
        // attack one.
        if (pActor->actorFlags & ACTOR_FLAG_ACTIVATE) SetKind(CUICURSOR_TALK);
        else if (pActor->actorFlags & ACTOR_FLAG_ACTIVATENPC) SetKind(CUICURSOR_PICKUP);
        else if (pControl && !pControl->IsAlly(pActor)) SetKind(CUICURSOR_ATTACK);
    } else if (pThing->IsItem()) {
        SetKind(CUICURSOR_PICKUP);
    } else {
        SetKind(CUICURSOR_DEFAULT);
    }
}

void cuiCursor_Startup()
{
    if (!STD_ASSERT(pCuiCursor == nullptr)) return;
    pCuiCursor = new CuiCursor();
    for (int i = 0; i < CUICURSOR_NUM_KINDS; ++i) {
        pCuiCursor->apCursors[i] =
            uiCursor_CreateFromMaterial(kImages[i].pMaterial, kCursorSize, kCursorSize, kImages[i].hotSpot);
    }
    pCuiCursor->SetKind(CUICURSOR_DEFAULT);
}

void cuiCursor_Shutdown()
{
    if (pCuiCursor) {
        // The array owns the cursors; pCurrent only points at one of them and is not destroyed
        // separately.
        for (UiCursor*& p : pCuiCursor->apCursors) {
            uiCursor_Destroy(p);
            p = nullptr;
        }
        delete pCuiCursor;
    }
    pCuiCursor = nullptr;
    cuiCursor_nNegativeFlashes = 0;
}
