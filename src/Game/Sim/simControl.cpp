#include "Game/Sim/simControl.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameSector.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Main/mainSequence.h"
#include "Game/Services/cuiServices.h"
#include "Game/Services/netServices.h"
#include "Game/RPG/rpgConversation.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Sim/simCamera.h"
#include "Game/Sim/simCollision.h"
#include "Game/Sim/simPlayer.h"
#include "Game/RPG/rpgBuySell.h"
#include "Gameutil/gameString.h"
#include "Render/renderCamera.h"
#include "Render/renderMain.h"
#include "Render/renderModel.h"
#include "Render/renderOptions.h"
#include "UI/uiCursor.h"
#include "UI/uiMain.h"
#include "UI/uiMenu.h"
#include "math/mathVector.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdInput.h"
#include "math/mathAngle.h"
#include "math/mathMisc.h"
#include "platform/platFile.h"

GameActor* simControl_pCurrentControl = nullptr;
uint32_t simControl_focusGUID = 0;
uint32_t simControl_bCtrlDown = 0;
uint32_t simControl_bShiftDown = 0;
uint32_t simControl_bChatActive = 0;
uint32_t simControl_shotCounter = 0;
uint32_t simControl_bNetStats = 0;

namespace {

bool Pressed(int key)
{
    return stdInput_frameCount != 0 && stdInput_aKeys[key].pressFrame == stdInput_frameCount;
}

bool Held(int key)
{
    return (stdInput_aKeys[key].down & 0x80) != 0;
}

bool CtrlHeld()
{
    return Held(SIMKEY_LCONTROL) || Held(SIMKEY_RCONTROL);
}

bool ShiftHeld()
{
    return Held(SIMKEY_LSHIFT) || Held(SIMKEY_RSHIFT);
}

bool OutsideNetworkGame()
{
    return netSession.Local().state == NETPLAYER_STATE_FREE;
}

// The player's own hold on the pause: screens opened over it keep theirs.
void TogglePause()
{
    if (cui_IsPauseHeld(CUIPAUSE_KEY)) cui_ReleasePause(CUIPAUSE_KEY);
    else cui_HoldPause(CUIPAUSE_KEY);
}

// The party member at the index becomes the current player and the
// controlled actor; no member there does nothing.
void SelectPartyMember(uint32_t index)
{
    if (index < MAX_PARTY_SIZE) rpgParty.SetCurrentPlayerByIndex(index);
}

// Third-person mouse look: half a degree per unit, both axes inverted.
void MouseLook(SimCamera* cam)
{
    cam->MouseLookPitch(static_cast<float>(stdInput_mouseDY) * -0.5f);
    cam->angles.yaw =
        mathAngle_Wrap360(cam->angles.yaw + mathAngle_Wrap360(static_cast<float>(stdInput_mouseDX) * -0.5f));
}

void MoveCursor()
{
    uiCursor_Move(static_cast<float>(stdInput_mouseDX), static_cast<float>(stdInput_mouseDY));
}

}  // namespace

// --- the controlled actor and the focus ----------------------------------------

GameActor* GetCurrentControl()
{
    return simControl_pCurrentControl;
}

namespace {

// In storyteller mode the storyteller's own actor leaves the world when
// neither the controlled actor nor the focus is it.
void StorytellerCheck()
{
    if (!netSession.bStorytellerMode) return;
    GameActor* st = netSession.GetStoryteller();
    if (st && st != simControl_pCurrentControl && st != GetCurrentFocus()) netSession.RemoveStoryteller();
}

}  // namespace

void SetCurrentControl(GameActor* pActor)
{
    simControl_pCurrentControl = pActor;
    // A short white flash marks the character taken up.
    constexpr uint32_t kControlShell = RENDERINSTANCE_BOUNCEONCE | 0x1000;
    if (pActor && pActor->pRenderModel)
        pActor->pRenderModel->SetShell("shellSprite_white", kControlShell, 0.0f, 1.0f, 0.2f, 1);
    StorytellerCheck();
    // The hot slots and an open discipline pane show the new actor's, and
    // so does the character sheet (the inventory and vault panes follow the
    // controlled actor by themselves); advancement keeps the sheet it shows.
    cuiDiscipline_Refresh(pActor);
    if (pActor && !cuiAdvancement_IsOpen()) cuiChar_Refresh(pActor);
    // The cursor shows what the new actor holds.
    cui_ResetCursor();
}

GameThing* GetCurrentFocus()
{
    if (netSession.bStorytellerMode) return simControl_focusGUID ? gameThing_FindByGUID(simControl_focusGUID) : nullptr;
    return simControl_pCurrentControl;
}

void SetCurrentFocus(GameThing* pThing)
{
    simControl_focusGUID = pThing ? pThing->guid : 0;
    if (pThing && simCamera_pWorldCamera) simCamera_pWorldCamera->SetTarget(pThing);
    // The storyteller's bar names the thing in focus.
    cuiStatusBar_SetTarget(pThing);
    StorytellerCheck();
}

void simControl_Shutdown()
{
    simControl_pCurrentControl = nullptr;
    simControl_focusGUID = 0;
    simControl_bCtrlDown = simControl_bShiftDown = 0;
    simControl_bChatActive = 0;
    simControl_shotCounter = 0;
    simControl_bNetStats = 0;
}

bool simControl_DevKeysAllowed()
{
    if (netSession.IsClient()) return false;
    if (!(gameOptions.flags[0] & GAMEOPTIONS_DEVMODE)) return false;
    return !netSession.IsServer() || (netSession.gameFlags & NETGAME_FLAG_STMODERATION);
}

bool simControl_ConsoleAllowed()
{
    if (netSession.IsClient()) return false;
    if (!(gameOptions.flags[0] & GAMEOPTIONS_CONSOLE)) return false;
    return !netSession.IsServer() || (netSession.gameFlags & NETGAME_FLAG_STMODERATION);
}

void simControl_BeginChat(const char* pText)
{
    if (!STD_ASSERT(cuiStatusBar_IsBuilt()) || !cuiStatusBar_IsNetworkBar() || simControl_bChatActive) return;
    cuiStatusBar_BeginChat(pText);
    simControl_bChatActive = 1;
}

void simControl_EndChat()
{
    if (!STD_ASSERT(cuiStatusBar_IsBuilt()) || !cuiStatusBar_IsNetworkBar()) return;
    cuiStatusBar_EndChat();
    simControl_bChatActive = 0;
    // The keys that ended the line are read afresh, so that they do not act
    // as game keys in this frame.
    stdInput_Poll();
}

// --- per-frame input ---------------------------------------------------------------

void simControl_ProcessInput()
{
    simControl_bCtrlDown = CtrlHeld() ? 1 : 0;
    simControl_bShiftDown = ShiftHeld() ? 1 : 0;

    SimCamera* cam = simCamera_pWorldCamera;
    const bool bInGame = mainSequence.mode == MAINSEQUENCE_MODE_GAME && cam;
    // The cursor moves first, and the menus' focus and hover follow it at
    // once: what this poll sends (a press, a drop, a key) goes to what lies
    // under the cursor now, not to what lay under it when the frame before
    // updated the menus.
    bool bEdgeScrolled = false;
    if (uiMain_pFocusMenu) {
        if (!cam || cam->mode != SIMCAMERA_MODE_FIRSTPERSON) {
            // The edges are looked for where the cursor is after this poll's
            // motion, as over the world: a cursor that leaves an edge in one
            // jump (the pointer put elsewhere) turned the view by the whole
            // jump, the wrong way.
            MoveCursor();
            if (cam && cam->mode == SIMCAMERA_MODE_THIRDPERSON) {
                // Under a menu that holds the game (the escape menu and the
                // screens it opens) the view holds too: the cursor reaching
                // for a button by the screen's edge turned the world round.
                // A network game runs on under them, the clock unpaused,
                // but the player's view is held all the same.
                const bool bHeld = stdClock.gamePaused || mainSequence.mode == MAINSEQUENCE_MODE_PAUSED ||
                                   cuiEscapeMenu_IsOpen();
                if (!bHeld) cuiEdgeScroll_Update();
                bEdgeScrolled = true;
            }
        }
    } else if (mainSequence.mode != MAINSEQUENCE_MODE_GAME && mainSequence.mode != MAINSEQUENCE_MODE_MOVIE) {
        // Outside the game a screen need not cover the whole display (the
        // character pane the new-character screen opens leaves a corner
        // bare): over such a spot the cursor still follows the mouse, or it
        // could never come back over a menu.
        MoveCursor();
    } else if (bInGame && cam->mode == SIMCAMERA_MODE_THIRDPERSON) {
        if (Held(SIMKEY_NUMPAD5) || Held(SIMKEY_X) || Held(SIMKEY_MOUSE_4))
            MouseLook(cam);
        else
            MoveCursor();
    } else if (bInGame && cam->mode == SIMCAMERA_MODE_FREE) {
        MoveCursor();
    }
    uiMain_UpdateHover();
    if (stdInput_bDragEnded) uiMain_HandleEvent(7, 0);

    if (uiMain_pFocusMenu) {
        if (!cam || cam->mode != SIMCAMERA_MODE_FIRSTPERSON) {
            if (Pressed(SIMKEY_MOUSE_LEFT)) uiMain_HandleEvent(0, 0);
            if (stdInput_aKeys[SIMKEY_MOUSE_LEFT].releaseFrame == stdInput_frameCount && stdInput_frameCount)
                uiMain_HandleEvent(1, 0);
            if (Pressed(SIMKEY_MOUSE_RIGHT)) uiMain_HandleEvent(2, 0);
            if (stdInput_bDragStarted) uiMain_HandleEvent(6, 0);
            if (stdInput_bDragging) uiMain_HandleEvent(5, 0);
        }
        if (!simControl_bChatActive && !cuiConsole_HoldsKeys() && uiMain_pFocusMenu) uiMain_pFocusMenu->CallKeyHandler();
    } else if (bInGame) {
        switch (cam->mode) {
            case SIMCAMERA_MODE_THIRDPERSON:
                simControl_ProcessHotKeys();
                simControl_ProcessClicks();
                if (!bEdgeScrolled) cuiEdgeScroll_Update();
                break;
            case SIMCAMERA_MODE_FIRSTPERSON: simControl_RestoreCamera(); break;
            case SIMCAMERA_MODE_FREE:
                // A game without a party stands in the free camera: the
                // map is still the player's, as the escape menu is.
                if (!GetCurrentControl() && Pressed(SIMKEY_M) && !simControl_bChatActive) {
                    cuiSound_Play(CUISOUND_PRESS);
                    cuiMap_Open();
                }
                simControl_ProcessFreeCameraKeys();
                simControl_ProcessClicks();
                break;
            case SIMCAMERA_MODE_PATH: simControl_ProcessPathKeys(); break;
            case SIMCAMERA_MODE_SHOT: simControl_ProcessShotKeys(); break;
            default: break;
        }
    }

    if (Pressed(SIMKEY_F12)) simControl_TakeScreenshot();
}

void simControl_RestoreCamera()
{
    SimCamera* cam = simCamera_pWorldCamera;
    if (!cam) return;
    const bool bHeld = Held(SIMKEY_Z) || Held(SIMKEY_MOUSE_3);
    GameActor* pControl = GetCurrentControl();
    if (bHeld && pControl && !gameActor_IsDead(pControl)) return;
    cam->SetThirdPerson();
}

// --- clicks ------------------------------------------------------------------------

namespace {

uint32_t ClickFlags()
{
    uint32_t f = 0;
    if (ShiftHeld()) f |= SIMCONTROL_CLICK_SECOND;
    if (CtrlHeld()) f |= SIMCONTROL_CLICK_FORCE;
    if (Held(SIMKEY_LMENU) || Held(SIMKEY_RMENU)) f |= SIMCONTROL_CLICK_ALT;
    if (Held(SIMKEY_SPACE)) f |= SIMCONTROL_CLICK_NOW;
    return f;
}

bool CursorPoint(Vector3* pPoint, GameSurface** ppSurface)
{
    SimCamera* cam = simCamera_pWorldCamera;
    if (!cam || !cam->pRenderCamera || !cam->pRenderCamera->pCanvas) return false;
    *ppSurface = simCollision_PickScreen(cam, uiCursor_vScreenPos.x, uiCursor_vScreenPos.y, pPoint);
    return *ppSurface != nullptr;
}

// The sector of a picked surface, in the world the camera looks into.
GameSector* SectorOfSurface(const GameSurface* pSurface)
{
    const SimCamera* cam = simCamera_pWorldCamera;
    const GameSector* in = cam ? cam->pInSector : nullptr;
    GameWorld* w = in ? in->pWorld : nullptr;
    if (!pSurface || !w) return nullptr;
    const uint32_t index = pSurface->id >> 22;
    return index < w->numSectors ? &w->aSectors[index] : nullptr;
}

// A hand-held weapon whose mode is a utility (a torch, a stake) is the one
// the attack uses.
GameWeapon* UtilityWeaponInHand(GameActor* a)
{
    GameItem* p = a->pHandItem;
    if (!p || p->type != THING_TYPE_WEAPON) return nullptr;
    GameWeapon* w = static_cast<GameWeapon*>(p);
    return (w->CurMode().flags & 0x20) ? w : nullptr;
}

// Puts the hand item back into the inventory: 0 when it went, 1 when there
// was no room.
uint32_t StoreHandItem(GameActor* a)
{
    GameItem* p = a->pHandItem;
    if (!a->PickUpItem(p, 0)) return ACTION_RESULT_FAILED;
    if (a->pHandItem == p) a->pHandItem = nullptr;
    return ACTION_RESULT_NONE;
}

// The party's current player whom the AI drives (frenzied, afraid, a
// possessed body) takes no orders from the mouse.
bool OutOfPlayersHands(const GameActor* a)
{
    return a->AIIsOutOfControl() && rpgParty.pCurrent && rpgParty.pCurrent == a;
}

}  // namespace

void simControl_ProcessClicks()
{
    GameActor* a = GetCurrentControl();
    const uint32_t flags = ClickFlags();
    // The game screens' pick under the cursor where it is now.
    bool bBlocked = false;
    GameThing* pThing = cui_PickClick(uiCursor_vScreenPos.x, uiCursor_vScreenPos.y, &bBlocked);
    uint32_t result = ACTION_RESULT_STARTED;
    if (a && Pressed(SIMKEY_MOUSE_LEFT))
        result = bBlocked ? ACTION_RESULT_FAILED : (pThing ? a->ClickThing(pThing, flags) : a->ClickGround(flags));
    if (a && Pressed(SIMKEY_MOUSE_RIGHT))
        result = bBlocked ? ACTION_RESULT_FAILED
                          : (pThing ? a->RightClickThing(pThing, flags) : a->RightClickGround(flags));
    if (a && Pressed(SIMKEY_MOUSE_MIDDLE)) {
        if (bBlocked) {
            cuiCursor_FlashNegative();
            return;
        }
        const uint32_t f = flags | SIMCONTROL_CLICK_SECOND;
        result = pThing ? a->ClickThing(pThing, f) : a->ClickGround(f);
    }
    if (result == ACTION_RESULT_FAILED) cuiCursor_FlashNegative();
}

int simControl_FollowHeldButton(GameActor* a)
{
    // Held since an earlier frame, and no pane taking the mouse.
    if (!a || !Held(SIMKEY_MOUSE_LEFT) || Pressed(SIMKEY_MOUSE_LEFT) || uiMain_pFocusMenu) return 0;
    Vector3 point;
    GameSurface* pSurface = nullptr;
    if (!CursorPoint(&point, &pSurface)) return 0;
    if (!pSurface->pGroup || !(pSurface->pGroup->flags & SURFACEGROUP_FLOOR)) return 0;
    if (mathVector_Distance3(point, a->matrix.pos) <= 50.0f) return 0;
    const uint32_t flags = ACTION_FLAG_NOMARKER | (ShiftHeld() ? 0x1u : 0u);
    return a->ActionMove(point, pSurface, flags) == ACTION_RESULT_STARTED ? 1 : 0;
}

uint32_t GameActor::ClickThing(GameThing* pTarget, uint32_t flags)
{
    if (!pTarget) return ACTION_RESULT_FAILED;
    if (netSession.bStorytellerMode) {
        if (pTarget->type != THING_TYPE_REGION) SetCurrentFocus(pTarget);
        return ACTION_RESULT_STARTED;
    }
    if (OutOfPlayersHands(this)) return ACTION_RESULT_FAILED;
    switch (pTarget->GetDefaultAction()) {
        case ACTION_ATTACK:
            if (GameWeapon* w = UtilityWeaponInHand(this)) OverrideWeapon(w, 0, 0);
            return ActionAttack(pTarget, (flags & SIMCONTROL_CLICK_SECOND) ? 1 : 0, flags);
        case ACTION_PICKUP: {
            const uint32_t t = pTarget->type;
            const bool bItem = t == THING_TYPE_ITEM || t == THING_TYPE_WEAPON || t == THING_TYPE_ARMOR;
            if (!bItem || pHandItem) return ACTION_RESULT_FAILED;
            return ActionPickup(static_cast<GameItem*>(pTarget), flags);
        }
        case ACTION_ACTIVATE: return ActionActivate(pTarget, flags);
        case ACTION_UNSTAKE:
            if (!pTarget->IsActor()) return ACTION_RESULT_FAILED;
            return ActionUnstake(static_cast<GameActor*>(pTarget));
        default: return ACTION_RESULT_FAILED;
    }
}

uint32_t GameActor::ClickGround(uint32_t flags)
{
    if (OutOfPlayersHands(this)) return ACTION_RESULT_FAILED;
    Vector3 point;
    GameSurface* pSurface = nullptr;
    if (!CursorPoint(&point, &pSurface)) return ACTION_RESULT_FAILED;
    const uint32_t attackIndex = (flags & SIMCONTROL_CLICK_SECOND) ? 1 : 0;
    if (pHandItem) {
        // With Alt a one-use weapon in the hand is thrown or used at the point.
        if (GameWeapon* w = UtilityWeaponInHand(this); w && (flags & SIMCONTROL_CLICK_ALT)) {
            OverrideWeapon(w, 0, 0);
            return ActionAttackPos(point, attackIndex, flags);
        }
        return ActionUseItemAtPos(point, pSurface, pHandItem, flags);
    }
    // With Alt a ranged weapon shoots at the point.
    if ((flags & SIMCONTROL_CLICK_ALT) && pWeapon && (pWeapon->CurMode().flags & 0x1))
        return ActionAttackPos(point, attackIndex, flags);
    if (!pSurface->pGroup || !(pSurface->pGroup->flags & SURFACEGROUP_FLOOR)) return ACTION_RESULT_FAILED;
    // With Control the selected members drop what they do before the walk.
    if (flags & SIMCONTROL_CLICK_FORCE) rpgParty.StopAll(1, 0);
    return ActionMove(point, pSurface, flags);
}

uint32_t GameActor::RightClickThing(GameThing* pTarget, uint32_t flags)
{
    // A scroll in the hand is cast at the thing when the actor may use it;
    // any other hand item goes back into the inventory, and with no room the
    // current discipline is cast after all.
    if (OutOfPlayersHands(this)) return ACTION_RESULT_FAILED;
    if (pHandItem && pHandItem->itemType == ITEM_TYPE_SCROLL)
        return CanUseItem(pHandItem) ? ActionCast(pTarget, nullptr, nullptr, flags, pHandItem) : ACTION_RESULT_FAILED;
    if (pHandItem && StoreHandItem(this) == ACTION_RESULT_NONE) return ACTION_RESULT_NONE;
    if (!pCurDiscipline) return ACTION_RESULT_NONE;
    return ActionCast(pTarget, nullptr, nullptr, flags, nullptr);
}

uint32_t GameActor::RightClickGround(uint32_t flags)
{
    if (CancelSelectedEffect()) return ACTION_RESULT_STARTED;
    if ((flags & SIMCONTROL_CLICK_ALT) && (simControl_DevKeysAllowed() || netSession.bStorytellerMode)) {
        // Places or turns the focus thing; with no focus there is nothing to move.
        GameThing* pFocus = GetCurrentFocus();
        if (!pFocus) return ACTION_RESULT_NONE;
        Vector3 point;
        GameSurface* pSurface = nullptr;
        if (!CursorPoint(&point, &pSurface)) return ACTION_RESULT_STARTED;
        pFocus->StopMoving();
        if (flags & SIMCONTROL_CLICK_NOW) {
            pFocus->LookAtPos(point, 1);
        } else {
            Matrix34 m = pFocus->matrix;
            m.pos = point;
            pFocus->SetMatrix(m);
            if (netSession.IsServer()) netSession.SendThingPosition(pFocus, 0);
        }
        return ACTION_RESULT_STARTED;
    }
    if (OutOfPlayersHands(this)) return ACTION_RESULT_FAILED;
    if (pHandItem && pHandItem->itemType == ITEM_TYPE_SCROLL && CanUseItem(pHandItem)) {
        Vector3 point;
        GameSurface* pSurface = nullptr;
        if (!CursorPoint(&point, &pSurface)) return ACTION_RESULT_FAILED;
        return ActionCast(nullptr, &point, nullptr, flags, pHandItem);
    }
    if (pHandItem) return StoreHandItem(this);
    if (netSession.bStorytellerMode && netSession.IsServer()) {
        // The storyteller stands its own actor where it clicked.
        Vector3 point;
        GameSurface* pSurface = nullptr;
        if (!CursorPoint(&point, &pSurface)) return ACTION_RESULT_STARTED;
        if (GameSector* pSector = SectorOfSurface(pSurface)) netSession.PlaceStoryteller(point, pSector);
        return ACTION_RESULT_STARTED;
    }
    if (!pCurDiscipline || !pCurDiscipline->pEntry) return ACTION_RESULT_NONE;
    if (pCurDiscipline->pEntry->targetFlags & DISCIPLINE_TARGET_POINT) {
        Vector3 point;
        GameSurface* pSurface = nullptr;
        if (!CursorPoint(&point, &pSurface)) return ACTION_RESULT_FAILED;
        return ActionCast(nullptr, &point, nullptr, flags, nullptr);
    }
    return ActionCast(nullptr, nullptr, nullptr, flags, nullptr);
}

// --- keys --------------------------------------------------------------------------

// What one walk of the hot keys reads once, before its rows act.
struct SimHotKeyFrame {
    GameActor* pControl = nullptr;
    SimCamera* cam = nullptr;
    bool bAnswering = false;
};

namespace {

bool OnNetworkBar() { return cuiStatusBar_IsNetworkBar(); }

// The chat keys of a network bar: Enter starts an empty line, ":" an emote
// and "/" a whisper; a line begun ends the walk.
bool ChatKey(const char* pText)
{
    cuiSound_Play(CUISOUND_PRESS);
    simControl_BeginChat(pText[0] ? pText : nullptr);
    return true;
}
bool ChatLineKey(SimHotKeyFrame&, int) { return OnNetworkBar() && ChatKey(""); }
bool ChatEmoteKey(SimHotKeyFrame&, int) { return OnNetworkBar() && ShiftHeld() && ChatKey(":"); }
bool ChatWhisperKey(SimHotKeyFrame&, int) { return OnNetworkBar() && ChatKey("/"); }

bool PauseKey(SimHotKeyFrame&, int)
{
    if (!OutsideNetworkGame()) return false;
    const bool bWasOn = cui_IsPauseHeld(CUIPAUSE_KEY) != 0;
    TogglePause();
    cuiStatusBar_Print("%s", gameString_Get(bWasOn ? "UI_STSBUNPAUSE" : "UI_STSBPAUSE"));
    return false;
}

bool NextCharacterKey(SimHotKeyFrame&, int)
{
    cuiSound_Play(CUISOUND_CHARACTERCHANGE);
    simPlayer_SelectNextPlayer();
    // Now and then the character taken up answers with a word.
    GameActor* a = GetCurrentControl();
    if (a && a->actionMode == ACTION_NONE && !a->IsMoving() && a->busyUntil <= stdClock.gameTime && a->CanAct() &&
        static_cast<float>(mathMisc_Rand()) / MATHMISC_RAND_MAX < 0.2f)
        a->PlayFoley(148, nullptr, nullptr, 0);
    return false;
}

// Escape ends the running conversation, or else opens the escape menu.
bool EscapeKey(SimHotKeyFrame*, int)
{
    cuiSound_Play(CUISOUND_PRESS);
    if (rpgConversation_pCurrent) rpgConversation_Abort(0);
    else cuiEscapeMenu_Open();
    return false;
}
bool MapKey(SimHotKeyFrame*, int)
{
    cuiSound_Play(CUISOUND_PRESS);
    cuiMap_Open();
    return false;
}
bool EscapeHotKey(SimHotKeyFrame& f, int i) { return EscapeKey(&f, i); }
bool MapHotKey(SimHotKeyFrame& f, int i) { return MapKey(&f, i); }

bool SkipLineKey(SimHotKeyFrame&, int)
{
    cuiSound_Play(CUISOUND_PRESS);
    rpgConversation_SkipLine(0);
    return false;
}

// F11 shows or hides the status bar's own menu.
bool BarMenuKey(SimHotKeyFrame&, int)
{
    if (!cuiStatusBar_HasMenu()) return false;
    cuiSound_Play(CUISOUND_PRESS);
    cuiStatusBar_ToggleMenu();
    return false;
}

template <void (*Toggle)()>
bool PaneKey(SimHotKeyFrame&, int)
{
    cuiSound_Play(CUISOUND_PRESS);
    Toggle();
    return false;
}

// The number keys answer a conversation first: whether one waits for an
// answer is read after the keys above, which may end or skip it.
bool NoteAnswering(SimHotKeyFrame& f, int)
{
    f.bAnswering = rpgConversation_pCurrent && rpgConversation_pCurrent->bAwaitingAnswer;
    return false;
}
// The number keys choose an answer of the conversation pane as a click on
// its line does.
bool AnswerKey(SimHotKeyFrame& f, int i)
{
    if (f.bAnswering && !cuiConversation_Choose(static_cast<uint32_t>(i)))
        rpgConversation_ChooseAnswer(static_cast<uint32_t>(i));
    return false;
}

// Space skips the line above and stops the character here: two clicks.
bool StopKey(SimHotKeyFrame& f, int)
{
    cuiSound_Play(CUISOUND_PRESS);
    if (f.pControl) simPlayer_StopControlled();
    return false;
}

// R presses and lets go of the single-player bar's regroup button.
bool RegroupKey(SimHotKeyFrame&, int)
{
    if (!cuiStatusBarSP_HasRegroup()) return false;
    cuiSound_Play(CUISOUND_PRESS);
    cuiStatusBarSP_PressRegroup();
    return false;
}

bool SelectKey(SimHotKeyFrame& f, int)
{
    GameActor* a = f.pControl;
    if (!a || !a->IsPlayer() || !rpgParty.InParty(static_cast<const GamePlayer*>(a))) return false;
    cuiSound_Play(CUISOUND_PRESS);
    rpgParty.SelectPlayer((a->actorState & ACTOR_STATE_SELECTED) ? 0 : 1, static_cast<GamePlayer*>(a), 0);
    return false;
}

bool FirstPersonKey(SimHotKeyFrame& f, int)
{
    if (f.cam) f.cam->SetFirstPerson();
    return false;
}
template <int Yaw, int Pitch>
bool TurnKey(SimHotKeyFrame& f, int)
{
    if (!f.cam) return false;
    if (Yaw) f.cam->AddYaw(static_cast<float>(Yaw));
    if (Pitch) f.cam->AddPitch(static_cast<float>(Pitch));
    return false;
}
template <int Sign>
bool ZoomKey(SimHotKeyFrame& f, int)
{
    if (f.cam) f.cam->AddDistanceScale(static_cast<float>(Sign) * 0.5f * stdClock.gameDeltaSec);
    return false;
}

bool FeedKey(SimHotKeyFrame& f, int)
{
    if (!f.pControl) return false;
    if (RpgDisciplineInstance* p = f.pControl->FindDiscipline("Feed")) {
        cuiSound_Play(CUISOUND_DISCIPLINESELECT);
        f.pControl->SetCurrentDiscipline(p);
    }
    return false;
}
bool HealKey(SimHotKeyFrame& f, int)
{
    cuiSound_Play(CUISOUND_DISCIPLINESELECT);
    GameActor* a = f.pControl;
    RpgDisciplineInstance* p = a ? a->FindDiscipline("BloodHealing") : nullptr;
    if (!p && a) p = a->FindDiscipline("Heal");
    if (p) a->SetCurrentDiscipline(p);
    return false;
}
bool DisciplineSlotKey(SimHotKeyFrame& f, int i)
{
    if (f.bAnswering || !f.pControl) return false;
    cuiSound_Play(CUISOUND_DISCIPLINESELECT);
    f.pControl->SetCurrentDisciplineBySlot(i);
    return false;
}
bool PartyMemberKey(SimHotKeyFrame&, int i)
{
    SelectPartyMember(static_cast<uint32_t>(i));
    return false;
}
bool QuickUseKey(SimHotKeyFrame& f, int i)
{
    if (f.pControl) f.pControl->UseQuickUseItem(i);
    return false;
}

// The host's backslash switches between the multiplayer and the
// storyteller's bars.
bool StorytellerBarKey(SimHotKeyFrame&, int)
{
    if (!netSession.IsServer() || !cuiStatusBar_IsBuilt()) return false;
    cuiSound_Play(CUISOUND_PRESS);
    cuiStatusBar_ToggleStorytellerBar();
    return false;
}

// The bar's stance radios show the mode the keys set.
template <uint32_t Mode>
bool StanceKey(SimHotKeyFrame&, int)
{
    if (!OutsideNetworkGame()) return false;
    rpgParty.SetPartyMode(Mode, nullptr, 0);
    cuiStatusBarSP_SetStance(static_cast<int>(Mode));
    return false;
}

// The storyteller's panes: A its characters, O the things it can make, V its
// controls, L the locations, S the scenes.
template <uint32_t Pane>
bool StorytellerPaneKey(SimHotKeyFrame&, int)
{
    if (!netSession.bStorytellerMode || !cuiSTPane_IsBuilt(Pane)) return false;
    cuiSound_Play(CUISOUND_PRESS);
    cuiSTPane_TogglePane(Pane);
    return false;
}
// P presses the storyteller bar's pause button.
bool StorytellerPauseKey(SimHotKeyFrame&, int)
{
    if (!netSession.bStorytellerMode || !cuiStatusBarST_HasPause()) return false;
    cuiSound_Play(CUISOUND_PRESS);
    cuiStatusBarST_PressPause();
    return false;
}
bool StorytellerActorKey(SimHotKeyFrame&, int)
{
    if (!netSession.IsServer() || !netSession.bStorytellerMode || !netSession.Local().pActor) return false;
    cuiSound_Play(CUISOUND_PRESS);
    SetCurrentControl(netSession.Local().pActor);
    SetCurrentFocus(netSession.Local().pActor);
    return false;
}
bool ConsoleKey(SimHotKeyFrame&, int)
{
    if (simControl_ConsoleAllowed()) cuiConsole_Open();
    return false;
}
bool DeveloperKeys(SimHotKeyFrame&, int)
{
    if (simControl_DevKeysAllowed()) simControl_ProcessDebugKeys();
    return false;
}

constexpr bool kPress = false, kHold = true;
// The table's words count the number keys.
static_assert(RPGCONV_MAXANSWERS == 8 && DISCIPLINE_NUMHOTSLOTS == 6, "the hot keys' words name 1 to 8 and 1 to 6");

// The hot keys, walked in this order every frame (several may act in one
// frame). A row without words is none of the player's controls: it is left
// out of the controls table (the storyteller's and the developer's keys, and
// the rows that only read the frame).
const SimHotKey g_aHotKeys[] = {
    {SIMKEY_RETURN, 1, 0, kPress, "Enter", "in a network game: start a chat line", ChatLineKey},
    {SIMKEY_SEMICOLON, 1, 0, kPress, "Shift+;", "in a network game: start an emote", ChatEmoteKey},
    {SIMKEY_SLASH, 1, 0, kPress, "/", "in a network game: start a whisper", ChatWhisperKey},
    {SIMKEY_PAUSE, 1, 0, kPress, "Pause", "pause the game, or go on with it", PauseKey},
    {SIMKEY_TAB, 1, 0, kPress, "Tab", "take up the party's next character", NextCharacterKey},
    {SIMKEY_ESCAPE, 1, 0, kPress, "Escape", "end the conversation, or open the escape menu", EscapeHotKey},
    {SIMKEY_M, 1, 0, kPress, "M", "open the map", MapHotKey},
    {SIMKEY_SPACE, 1, 0, kPress, "Space", "skip the spoken line", SkipLineKey},
    {SIMKEY_F11, 1, 0, kPress, "F11", "show or hide the status bar", BarMenuKey},
    {SIMKEY_Q, 1, 0, kPress, "Q", "open or close the journal", PaneKey<cuiQuest_Toggle>},
    {SIMKEY_C, 1, 0, kPress, "C", "open or close the character sheet", PaneKey<cuiChar_Toggle>},
    {SIMKEY_I, 1, 0, kPress, "I", "open or close the inventory", PaneKey<cuiInv_Toggle>},
    {SIMKEY_BACK, 1, 0, kPress, "Backspace", "close the side panes", PaneKey<cui_CloseSidePanes>},
    {0, 1, 0, kPress, nullptr, nullptr, NoteAnswering},
    {SIMKEY_1, static_cast<int>(RPGCONV_MAXANSWERS), 0, kPress, "1 to 8", "choose an answer in a conversation",
     AnswerKey},
    {SIMKEY_SPACE, 1, 0, kPress, "Space", "stop the character", StopKey},
    {SIMKEY_R, 1, 0, kPress, "R", "regroup the party", RegroupKey},
    {SIMKEY_G, 1, 0, kPress, "G", "select the character, or let it go", SelectKey},
    {SIMKEY_Z, 1, SIMKEY_MOUSE_3, kHold, "Z (held), fourth mouse button (held)", "look in first person",
     FirstPersonKey},
    {SIMKEY_NUMPAD6, 1, 0, kHold, "Keypad 6, Keypad 4 (held)", "turn the camera", TurnKey<-180, 0>},
    {SIMKEY_NUMPAD4, 1, 0, kHold, "Keypad 6, Keypad 4 (held)", nullptr, TurnKey<180, 0>},
    {SIMKEY_NUMPAD8, 1, 0, kHold, "Keypad 8, Keypad 2 (held)", "tilt the camera", TurnKey<0, -180>},
    {SIMKEY_NUMPAD2, 1, 0, kHold, "Keypad 8, Keypad 2 (held)", nullptr, TurnKey<0, 180>},
    {SIMKEY_MINUS, 1, SIMKEY_SUBTRACT, kHold, "- (held), Keypad - (held)", "zoom the camera out", ZoomKey<1>},
    {SIMKEY_EQUALS, 1, SIMKEY_ADD, kHold, "= (held), Keypad + (held)", "zoom the camera in", ZoomKey<-1>},
    {SIMKEY_D, 1, 0, kPress, "D", "open or close the discipline pane", PaneKey<cuiDiscipline_Toggle>},
    {SIMKEY_F, 1, 0, kPress, "F", "choose Feed", FeedKey},
    {SIMKEY_H, 1, 0, kPress, "H", "choose the healing discipline", HealKey},
    {SIMKEY_1, DISCIPLINE_NUMHOTSLOTS, 0, kPress, "1 to 6", "choose the discipline of that hot slot",
     DisciplineSlotKey},
    {SIMKEY_F6, 4, 0, kPress, "F6 to F9", "take up the party's first to fourth character", PartyMemberKey},
    {SIMKEY_F1, 5, 0, kPress, "F1 to F5", "use the item of that quick-use slot", QuickUseKey},
    {SIMKEY_BACKSLASH, 1, 0, kPress, nullptr, nullptr, StorytellerBarKey},
    {SIMKEY_N, 1, 0, kPress, "N", "party stance: neutral", StanceKey<PARTYMODE_NEUTRAL>},
    {SIMKEY_A, 1, 0, kPress, "A", "party stance: attack", StanceKey<PARTYMODE_ATTACK>},
    {SIMKEY_E, 1, 0, kPress, "E", "party stance: defend", StanceKey<PARTYMODE_DEFENSE>},
    {SIMKEY_A, 1, 0, kPress, nullptr, nullptr, StorytellerPaneKey<CUISTPANE_ACTORS>},
    {SIMKEY_O, 1, 0, kPress, nullptr, nullptr, StorytellerPaneKey<CUISTPANE_OBJECTS>},
    {SIMKEY_V, 1, 0, kPress, nullptr, nullptr, StorytellerPaneKey<CUISTPANE_CONTROLS>},
    {SIMKEY_L, 1, 0, kPress, nullptr, nullptr, StorytellerPaneKey<CUISTPANE_LOCATIONS>},
    {SIMKEY_S, 1, 0, kPress, nullptr, nullptr, StorytellerPaneKey<CUISTPANE_SCENES>},
    {SIMKEY_P, 1, 0, kPress, nullptr, nullptr, StorytellerPauseKey},
    {SIMKEY_PERIOD, 1, 0, kPress, nullptr, nullptr, StorytellerActorKey},
    {SIMKEY_GRAVE, 1, 0, kPress, nullptr, nullptr, ConsoleKey},
    {0, 1, 0, kPress, nullptr, nullptr, DeveloperKeys},
};

// What the mouse does in the world and the keys read beside the hot keys,
// for the controls table: the clicks are taken in simControl_ProcessClicks,
// the mouse look and the screenshot in simControl_ProcessInput.
const SimControlWords g_aOtherControls[] = {
    {"Left click", "walk there, or attack, talk to, pick up or use what is under the cursor"},
    {"Right click", "cast the chosen discipline"},
    {"X, Keypad 5 or the fifth mouse button (held)", "turn the camera with the mouse"},
    {"Mouse at an edge of the screen", "turn the camera"},
    {"F12", "save a screenshot"},
};

}  // namespace

const SimHotKey* simControl_HotKeys(size_t* pCount)
{
    *pCount = sizeof g_aHotKeys / sizeof g_aHotKeys[0];
    return g_aHotKeys;
}

const SimControlWords* simControl_OtherControls(size_t* pCount)
{
    *pCount = sizeof g_aOtherControls / sizeof g_aOtherControls[0];
    return g_aOtherControls;
}

std::string simControl_ControlsTable()
{
    // Rows of the same keys share a line, their words in the walk's order.
    std::vector<std::pair<std::string, std::string>> rows;
    auto add = [&rows](const char* pKeys, const char* pWhat) {
        if (!pKeys || !pWhat) return;
        for (auto& r : rows)
            if (r.first == pKeys) {
                r.second += std::string("; ") + pWhat;
                return;
            }
        rows.emplace_back(pKeys, pWhat);
    };
    for (const SimHotKey& k : g_aHotKeys) add(k.pKeys, k.pWhat);
    for (const SimControlWords& w : g_aOtherControls) add(w.pKeys, w.pWhat);
    std::string out = "| Key | In the game |\n|---|---|\n";
    for (const auto& [keys, what] : rows) out += "| " + keys + " | " + what + " |\n";
    return out;
}

void simControl_ProcessScreenKeys()
{
    if (Pressed(SIMKEY_ESCAPE)) EscapeKey(nullptr, 0);
    if (Pressed(SIMKEY_M)) MapKey(nullptr, 0);
}

void simControl_ProcessHotKeys()
{
    if (simControl_bChatActive || cuiVault_IsOpen() || cuiAdvancement_IsOpen() || cuiConsole_HoldsKeys()) return;
    // A trade holds every key but Escape, which ends it.
    if (cuiBuySell_IsOpen()) {
        if (Pressed(SIMKEY_ESCAPE)) {
            cuiSound_Play(CUISOUND_PRESS);
            rpgBuySell_EndActive();
        }
        return;
    }
    SimHotKeyFrame f;
    f.pControl = GetCurrentControl();
    f.cam = simCamera_pWorldCamera;
    for (const SimHotKey& k : g_aHotKeys) {
        if (!k.key) {
            if (k.pfnAct(f, 0)) return;
            continue;
        }
        for (int i = 0; i < k.count; ++i) {
            const bool bDown = k.bHeld ? (Held(k.key + i) || (k.altKey && Held(k.altKey)))
                                       : (Pressed(k.key + i) || (k.altKey && Pressed(k.altKey)));
            if (bDown && k.pfnAct(f, i)) return;
        }
    }
}

void simControl_ProcessDebugKeys()
{
    if (!CtrlHeld() || !simControl_DevKeysAllowed()) return;
    if (Pressed(SIMKEY_F) && cuiConsole_IsStarted())
        cuiConsole_Execute(cuiFps_IsShown() ? "framerate 0" : "framerate 1");
    if (Pressed(SIMKEY_N)) {
        simControl_bNetStats ^= 1;
        cuiNet_Show(simControl_bNetStats);
    }
    if (Pressed(SIMKEY_S) && !netSession.IsClient()) TogglePause();
    if (Pressed(SIMKEY_L)) renderOptions.detailFlags ^= 0x100;
    if (Pressed(SIMKEY_Y)) renderOptions.detailFlags ^= 0x200;
    if (Pressed(SIMKEY_W)) renderOptions.detailFlags ^= 0x20;
    if (Pressed(SIMKEY_H)) renderOptions.detailFlags ^= 0x800;
    if (Pressed(SIMKEY_P) && simCamera_pWorldCamera && GetCurrentControl()) simCamera_pWorldCamera->SetFreeMode();
}

void simControl_ProcessFreeCameraKeys()
{
    if (simControl_bChatActive) return;
    SimCamera* cam = simCamera_pWorldCamera;
    if (!cam) return;
    simControl_ProcessDebugKeys();
    // Escape ends a conversation or a trade, or else opens the escape menu.
    if (Pressed(SIMKEY_ESCAPE)) {
        cuiSound_Play(CUISOUND_PRESS);
        if (rpgConversation_pCurrent) rpgConversation_Abort(0);
        else if (cuiBuySell_IsOpen()) rpgBuySell_EndActive();
        else cuiEscapeMenu_Open();
    }
    if (cam->mode != SIMCAMERA_MODE_FREE) return;
    if (Pressed(SIMKEY_P) && CtrlHeld()) {
        cam->SetThirdPerson();
        return;
    }
    if (simControl_DevKeysAllowed()) {
        if (Pressed(SIMKEY_TAB)) cam->PlayLoadedPath(0, cam->pathSpeed, 0, 0, 80.0f);
        if (Pressed(SIMKEY_SPACE)) cam->AddKeyframe();
        if (Pressed(SIMKEY_INSERT)) cam->InsertKeyframe();
        if (Pressed(SIMKEY_DELETE)) cam->DeleteKeyframe();
        if (Pressed(SIMKEY_EQUALS)) {
            cam->SelectKeyframe(static_cast<int>(cam->curKeyframe) + 1);
            return;
        }
        if (Pressed(SIMKEY_MINUS)) {
            cam->SelectKeyframe(static_cast<int>(cam->curKeyframe) - 1);
            return;
        }
        if (cam->mode != SIMCAMERA_MODE_FREE) return;
    }

    const bool bFast = ShiftHeld();
    const float move = bFast ? 400.0f : 100.0f;
    const float turn = bFast ? 180.0f : 90.0f;
    Vector3 v = {};
    Angles3 a = {};
    if (Held(SIMKEY_W)) v.y += move;
    if (Held(SIMKEY_S)) v.y -= move;
    if (Held(SIMKEY_D)) v.x += move;
    if (Held(SIMKEY_A)) v.x -= move;
    if (Held(SIMKEY_X)) v.z += move;
    if (Held(SIMKEY_C)) v.z -= move;
    if (Held(SIMKEY_LEFT)) a.yaw += turn;
    if (Held(SIMKEY_RIGHT)) a.yaw -= turn;
    if (Held(SIMKEY_DOWN)) a.pitch += turn;
    if (Held(SIMKEY_UP)) a.pitch -= turn;
    if (Held(SIMKEY_MULTIPLY)) a.roll += turn;
    if (Held(SIMKEY_DIVIDE)) a.roll -= turn;
    if (Pressed(SIMKEY_HOME)) cam->angles.roll = 0.0f;
    if (Pressed(SIMKEY_BACK) && bFast) {
        cam->ClearPath();
        cam->pathScriptGUID = 0;
    }
    if (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f && a.pitch == 0.0f && a.yaw == 0.0f && a.roll == 0.0f) return;

    // The free camera flies on the real clock, so it moves while the game is paused.
    const float dt = stdClock.realDeltaSec;
    const Matrix34& m = cam->matrix;
    Vector3 p = cam->position;
    p.x += (m.x.x * v.x + m.y.x * v.y + m.z.x * v.z) * dt;
    p.y += (m.x.y * v.x + m.y.y * v.y + m.z.y * v.z) * dt;
    p.z += (m.x.z * v.x + m.y.z * v.y + m.z.z * v.z) * dt;
    cam->position = p;
    cam->angles.pitch = mathAngle_Wrap360(cam->angles.pitch + a.pitch * dt);
    cam->angles.yaw = mathAngle_Wrap360(cam->angles.yaw + a.yaw * dt);
    cam->angles.roll = mathAngle_Wrap360(cam->angles.roll + a.roll * dt);
    cam->BuildMatrixFromAngles();
}

void simControl_ProcessPathKeys()
{
    SimCamera* cam = simCamera_pWorldCamera;
    if (!cam) return;
    if (simControl_DevKeysAllowed()) {
        if (Pressed(SIMKEY_ESCAPE)) cam->SkipPath();
        const bool bUp = Held(SIMKEY_EQUALS), bDown = Held(SIMKEY_MINUS);
        if (bUp || bDown) {
            float speed = cam->pathSpeed + (bUp ? 20.0f : -20.0f);
            speed = speed < 10.0f ? 10.0f : (speed > 1000.0f ? 1000.0f : speed);
            cam->pathSpeed = speed;
            cuiStatusBar_Print("Playback speed %f.", static_cast<double>(speed));
        }
    }
    if (rpgConversation_pCurrent && Pressed(SIMKEY_SPACE)) rpgConversation_SkipLine(0);
}

void simControl_ProcessShotKeys()
{
    if (rpgConversation_pCurrent && Pressed(SIMKEY_ESCAPE)) {
        cuiSound_Play(CUISOUND_PRESS);
        rpgConversation_Abort(0);
    }
    if (rpgConversation_pCurrent && Pressed(SIMKEY_SPACE)) {
        cuiSound_Play(CUISOUND_PRESS);
        rpgConversation_SkipLine(0);
    }
    simControl_ProcessDebugKeys();
}

// --- the screenshot ----------------------------------------------------------------

namespace {

constexpr size_t SIMCONTROL_SHOT_ROW_BYTES = 16384;
constexpr uint32_t SIMCONTROL_SHOT_LAST = 9999;

void PutU16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t* p, uint32_t v)
{
    PutU16(p, v);
    PutU16(p + 2, v >> 16);
}

// The next free shot name; past the last number the last name tried is used.
void NextShotName(char* name, size_t size)
{
    for (;;) {
        std::snprintf(name, size, "SHOT%04u.BMP", simControl_shotCounter);
        const bool bExists = platFile_Exists(name) != 0;
        ++simControl_shotCounter;
        if (!bExists || simControl_shotCounter > SIMCONTROL_SHOT_LAST) return;
    }
}

// Gamma of a channel of max levels: min(max, trunc(max * (c / maxIn)^g)).
uint32_t Gamma(uint32_t c, float maxIn, float maxOut, float g)
{
    const float v = std::floor(maxOut * std::pow(static_cast<float>(c) / maxIn, g));
    return v >= maxOut ? static_cast<uint32_t>(maxOut) : static_cast<uint32_t>(v);
}

bool WriteAll(PlatFile* f, const void* p, size_t n)
{
    return n == 0 || platFile_Write(f, p, n) == n;
}

// A row of the file: the pixels, then padding to the next multiple of 4.
size_t ShotRowBytes(const RasterLockInfo& info)
{
    return (static_cast<size_t>(info.width) * (info.depth / 8) + 3) & ~static_cast<size_t>(3);
}

bool WriteRows(PlatFile* f, const RasterLockInfo& info, float g)
{
    const uint32_t bpp = info.depth / 8;
    uint8_t row[SIMCONTROL_SHOT_ROW_BYTES];
    for (uint32_t y = info.height; y-- > 0;) {
        const uint8_t* src = static_cast<const uint8_t*>(info.pPixels) + static_cast<size_t>(y) * info.pitch;
        // A row wider than the buffer goes out in buffer-sized pieces.
        const uint32_t perChunk = static_cast<uint32_t>(SIMCONTROL_SHOT_ROW_BYTES / bpp);
        for (uint32_t x0 = 0; x0 < info.width; x0 += perChunk) {
            const uint32_t n = info.width - x0 < perChunk ? info.width - x0 : perChunk;
            for (uint32_t i = 0; i < n; ++i) {
                const uint8_t* s = src + static_cast<size_t>(x0 + i) * bpp;
                uint8_t* d = row + static_cast<size_t>(i) * bpp;
                if (bpp == 4) {
                    for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(Gamma(s[c], 255.0f, 255.0f, g));
                    d[3] = s[3];
                } else {
                    const uint32_t px = static_cast<uint32_t>(s[0] | (s[1] << 8));
                    const uint32_t r = Gamma((px >> 11) & 0x1F, 31.0f, 31.0f, g);
                    const uint32_t gr = Gamma((px >> 5) & 0x3F, 63.0f, 31.0f, g);
                    const uint32_t b = Gamma(px & 0x1F, 31.0f, 31.0f, g);
                    PutU16(d, r * 1024 + gr * 32 + b);
                }
            }
            if (!WriteAll(f, row, static_cast<size_t>(n) * bpp)) return false;
        }
        // Each row of a bitmap fills whole 4-byte words: an odd width at 16
        // bits ends its rows with two bytes of zeros.
        static const uint8_t zeros[4] = {};
        if (!WriteAll(f, zeros, ShotRowBytes(info) - static_cast<size_t>(info.width) * bpp)) return false;
    }
    return true;
}

}  // namespace

int simControl_TakeScreenshot()
{
    char name[32];
    NextShotName(name, sizeof name);
    char temp[40];
    std::snprintf(temp, sizeof temp, "%s.tmp", name);

    RasterLockInfo info = {};
    if (!funcMain_LockBuffer(&info) || !info.pPixels) return 0;
    const bool bShape = (info.depth == 16 || info.depth == 32) && info.width > 0 && info.height > 0 &&
                        info.pitch >= info.width * (info.depth / 8);
    if (!STD_ASSERT(bShape)) {
        funcMain_UnlockBuffer();
        return 0;
    }
    const float g = renderOptions.gamma > 0.0f ? 1.0f / renderOptions.gamma : 1.0f;

    PlatFile* f = platFile_Open(temp, "wb");
    if (!f) {
        funcMain_UnlockBuffer();
        return 0;
    }
    const uint32_t imageSize = static_cast<uint32_t>(ShotRowBytes(info) * info.height);
    uint8_t header[54] = {};
    header[0] = 'B';
    header[1] = 'M';
    PutU32(header + 2, imageSize + 54);
    PutU32(header + 10, 54);
    PutU32(header + 14, 40);
    PutU32(header + 18, info.width);
    PutU32(header + 22, info.height);
    PutU16(header + 26, 1);
    PutU16(header + 28, info.depth);
    PutU32(header + 34, imageSize);
    PutU32(header + 38, 2834);
    PutU32(header + 42, 2834);
    bool bOk = WriteAll(f, header, sizeof header) && WriteRows(f, info, g);
    funcMain_UnlockBuffer();
    bOk = platFile_Close(f) && bOk;
    // A failed write leaves no half file behind, and an older shot of the
    // name stays as it was.
    if (!bOk || !platFile_Rename(temp, name)) {
        platFile_Delete(temp);
        return 0;
    }
    return 1;
}
