/*
 * Runs the storyteller's bar: it loads the menu, binds the named controls to handlers and turns
 * their clicks into actions on the game. The handlers take their subject from the current focus or
 * the controlled actor, test it and call the public functions, which change the game's state.
 * Messages go through the panes' message function, and pause and attitude are also sent to the
 * session. Opening wires the bar before it starts the five panes, and closing shuts the panes down
 * before it deletes the menu.
 */
#include "Game/UI/cuiStatusBarST.h"

#include <cstring>

#include "Game/AI/aiMain.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Net/netGame.h"
#include "Game/RPG/rpgAdvance.h"
#include "Game/Sim/simCamera.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiSTActorPane.h"
#include "Game/UI/cuiSTControlsPane.h"
#include "Game/UI/cuiSTLocationPane.h"
#include "Game/UI/cuiSTObjectPane.h"
#include "Game/UI/cuiSTPane.h"
#include "Game/UI/cuiSTScenePane.h"
#include "Game/UI/cuiSound.h"
#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameString.h"
#include "UI/uiButton.h"
#include "UI/uiCheckBox.h"
#include "UI/uiMenu.h"
#include "UI/uiResource.h"
#include "UI/uiTextBox.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"

UiMenu* cuiStatusBarST_pMenu = nullptr;
UiCheckBox* cuiStatusBarST_pPauseCheck = nullptr;
UiCheckBox* cuiStatusBarST_pPossessCheck = nullptr;
UiTextBox* cuiStatusBarST_pTargetDescription = nullptr;
UiButton* cuiStatusBarST_pCharModeButton = nullptr;

namespace {

// The mode button's normal and pressed picture per attitude.
const char* const kModeBitmaps[CUISTATUSBARST_NUMMODES * 2] = {
    "stsbCharTalk", "stsbCharTalkDep", "stsbCharNeutral", "stsbCharNeutralDep", "stsbCharEnemy", "stsbCharEnemyDep",
};
// The loaded pictures, in the order of kModeBitmaps: mode m has its normal picture at m * 2 and
// its pressed one at m * 2 + 1, so neutral (1) uses entries 2 and 3. The bar owns them and the
// button only borrows them.
StdBitmap* g_apModeBitmaps[CUISTATUSBARST_NUMMODES * 2] = {};

// Indexed by mode, so the order must stay talk 0, neutral 1, enemy 2.
const char* const kModeKeys[CUISTATUSBARST_NUMMODES] = {"UI_STSBTALKMODE", "UI_STSBNEUTRALMODE", "UI_STSBENEMYMODE"};

// The bar's lines go to the message box as the panes' do.
void SayKey(const char* pKey) { cuiSTPane_Message(pKey); }
// A null name becomes an empty string, so the message is never given a null argument.
void SayNamed(const char* pKey, const char* pName) { cuiSTPane_Message(pKey, pName ? pName : ""); }

// Points the button at the mode's two pictures, then shows the one that fits the button's present
// state. A missing button or a mode outside 0 to 2 changes nothing, which also keeps the array
// index in range.
void SetModeImages(UiButton* pButton, int mode)
{
    if (!pButton || mode < 0 || mode >= CUISTATUSBARST_NUMMODES) return;
    pButton->pNormal = g_apModeBitmaps[mode * 2];
    pButton->pDepressed = g_apModeBitmaps[mode * 2 + 1];
    if (StdBitmap* p = pButton->BitmapOf(pButton->state)) pButton->SetBorrowedSurface(p);
    pButton->Redraw();
}

void OnOpen(UiMenu*)
{
    // The picture and the pause box are set at each opening, since control and pause may have
    // changed while the bar was closed.
    cuiStatusBarST_ShowCharMode(GetCurrentControl(), nullptr);
    if (cuiStatusBarST_pPauseCheck) cuiStatusBarST_pPauseCheck->SetChecked(stdClock.gamePaused > 0 ? 1 : 0);
    cui_UpdateViewport();
}

void OnPause(UiElement* pElement, int)
{
    auto* box = static_cast<UiCheckBox*>(pElement);
    const uint32_t bOn = box->checked ? 1 : 0;
    // Written outright as 1 or 0, which agrees with OnOpen's test for a value above 0.
    stdClock.gamePaused = static_cast<int32_t>(bOn);
    SayKey(bOn ? "UI_STSBPAUSE" : "UI_STSBUNPAUSE");
    // The clients show the pause screen while the storyteller holds the game.
    netGame.SendPause(1, bOn);
}

void OnPossess(UiElement*, int)
{
    // Without a focus actor there is nobody to possess, and the bar's target is only set again
    // from the current focus.
    if (GameActor* a = cuiSTPane_FocusActor()) cuiStatusBarST_Possess(a);
    else if (pStatusBar) pStatusBar->SetTarget(GetCurrentFocus());
}

void OnCharMode(UiElement*, int)
{
    GameActor* a = cuiSTPane_FocusActor();
    if (!a) return;
    // Steps to the next mode and wraps round: talk 0 becomes neutral 1, neutral becomes enemy 2,
    // and (2 + 1) % 3 = 0 is talk again.
    cuiStatusBarST_SetCharMode(a, (cuiStatusBarST_GetCharMode(a) + 1) % CUISTATUSBARST_NUMMODES);
    cuiStatusBarST_ShowCharMode(a, nullptr);
}

void OnDelete(UiElement*, int)
{
    GameThing* t = GetCurrentFocus();
    if (!t) {
        SayKey("UI_STSBDELETENOSELECTION");
        return;
    }
    if (!STD_ASSERT(netGame.IsServer())) return;
    // The flag is tested here and not in cuiStatusBarST_DeleteThing, so a new caller of that
    // function has to test it first.
    if (t->flags & CUISTATUSBARST_FLAG_PROTECTED) {
        SayKey("UI_STSBDELETEPROTECTED");
        return;
    }
    cuiStatusBarST_DeleteThing(t);
}

void OnRevive(UiElement*, int)
{
    GameThing* t = GetCurrentFocus();
    if (!t) {
        SayKey("UI_STSBREVIVENOSELECTION");
        return;
    }
    // Only actors go on from here, which is what makes the static_cast below valid.
    if (!t->IsActor()) {
        SayKey("UI_STSBREVIVENOTDEAD");
        return;
    }
    if (!STD_ASSERT(netGame.IsServer())) return;
    cuiStatusBarST_Revive(static_cast<GameActor*>(t));
}

void OnSetGhost(UiElement*, int)
{
    GameThing* t = GetCurrentFocus();
    // With nothing in focus, the storyteller moves to the controlled actor.
    netGame.MoveStoryteller(t ? t : GetCurrentControl());
}

void OnAdvancement(UiElement*, int) { rpgAdvance_BeginHost(); }

void OnBack(UiElement*, int)
{
    if (pStatusBar) pStatusBar->ShowMultiplayerBar();
}

void OnTarget(UiElement*, int) {}

// A pane's box opens the pane when it is closed and closes it when open.
void TogglePane(UiMenu* pPane)
{
    if (STD_ASSERT(pPane)) cuiSTPane_Toggle(pPane);
}

void OnActorPaneBox(UiElement*, int) { TogglePane(cuiSTActorPane_pMenu); }
void OnLocationPaneBox(UiElement*, int) { TogglePane(cuiSTLocationPane_pMenu); }
void OnObjectPaneBox(UiElement*, int) { TogglePane(cuiSTObjectPane_pMenu); }
void OnScenePaneBox(UiElement*, int) { TogglePane(cuiSTScenePane_pMenu); }
void OnControlsPaneBox(UiElement*, int) { TogglePane(cuiSTControlsPane_pMenu); }

// Looks an element up with the given UiMenu finder and attaches its handler in one step. It
// searches cuiStatusBarST_pMenu, so that global must be set before the first call. T follows from
// the finder, so FindCheckBox gives back a UiCheckBox pointer. A name that is not found gives null
// and attaches nothing.
template <class T>
T* Find(T* (UiMenu::*pfnFind)(const char*) const, const char* pName, UiElementCallback pfn, int event)
{
    T* p = (cuiStatusBarST_pMenu->*pfnFind)(pName);
    if (p && pfn) p->SetCallback(event, pfn);
    return p;
}

}  // namespace

UiMenu* cuiStatusBarST_Open()
{
    // A second call hands back the open menu; loading again would overwrite the pointer to the
    // first.
    if (!STD_ASSERT(cuiStatusBarST_pMenu == nullptr)) return cuiStatusBarST_pMenu;
    UiMenu* pMenu = cui_LoadMenu("ui\\statusBarST.kui", 0);
    if (!STD_ASSERT(pMenu)) {
        stdDebug_ReportMissingFile("ui\\statusBarST.kui", "ui");
        return nullptr;
    }
    cuiStatusBarST_pMenu = pMenu;
    pMenu->pfnOpen = OnOpen;
    pMenu->pfnClose = cuiStatusBar_OnBarClose;
    pMenu->pfnKeyHandler = cuiStatusBar_PaneKeyHandler;
    pMenu->pfnFrame = cuiStatusBar_OnBarFrame;
    Find(&UiMenu::FindCheckBox, "sbactorpanecheck", OnActorPaneBox, UICALLBACK_LEFTPRESS);
    Find(&UiMenu::FindCheckBox, "sblocationpanecheck", OnLocationPaneBox, UICALLBACK_LEFTPRESS);
    Find(&UiMenu::FindCheckBox, "sbobjectpanecheck", OnObjectPaneBox, UICALLBACK_LEFTPRESS);
    Find(&UiMenu::FindCheckBox, "sbscenepanecheck", OnScenePaneBox, UICALLBACK_LEFTPRESS);
    Find(&UiMenu::FindCheckBox, "sbcontrolspanecheck", OnControlsPaneBox, UICALLBACK_LEFTPRESS);
    cuiStatusBarST_pPauseCheck = Find(&UiMenu::FindCheckBox, "sbpausebutton", OnPause, UICALLBACK_LEFTPRESS);
    cuiStatusBarST_pPossessCheck = Find(&UiMenu::FindCheckBox, "sbpossessbutton", OnPossess, UICALLBACK_LEFTPRESS);
    cuiStatusBarST_pTargetDescription = Find(&UiMenu::FindTextBox, "sbcurrenttarget", OnTarget, UICALLBACK_LEFTCLICK);
    cuiStatusBarST_pCharModeButton = Find(&UiMenu::FindButton, "sbcharmodebutton", OnCharMode, UICALLBACK_LEFTCLICK);
    Find(&UiMenu::FindButton, "sbdeleteobjectbutton", OnDelete, UICALLBACK_LEFTCLICK);
    Find(&UiMenu::FindButton, "sbrevivebutton", OnRevive, UICALLBACK_LEFTCLICK);
    Find(&UiMenu::FindButton, "sbsetghostbutton", OnSetGhost, UICALLBACK_LEFTCLICK);
    Find(&UiMenu::FindButton, "sbadvancementbutton", OnAdvancement, UICALLBACK_LEFTCLICK);
    Find(&UiMenu::FindButton, "sbstcharacterbutton", OnBack, UICALLBACK_LEFTCLICK);
    if (UiButton* b = cuiStatusBarST_pCharModeButton) {
        // Loading waits for the button, because the pixel type comes from its menu.
        for (int i = 0; i < CUISTATUSBARST_NUMMODES * 2; ++i)
            g_apModeBitmaps[i] = uiResource_LoadBitmap(kModeBitmaps[i], b->MenuPixelType());
        // The button shows the attitudes' pictures only, never its own.
        for (StdBitmap** pp : {&b->pNormal, &b->pRollover, &b->pDepressed, &b->pGreyed}) {
            // This must come before SetModeImages: afterwards the button would hold the bar's
            // pictures, and the release would hit those.
            uiResource_ReleaseBitmap(*pp);
            *pp = nullptr;
        }
        // Talk is only the starting picture; OnOpen replaces it when an actor is under control.
        SetModeImages(b, CUISTATUSBARST_MODE_TALK);
    }
    // The storyteller's panes start here, in this order: actors, locations,
    // objects, scenes, controls.
    cuiSTActorPane_Startup();
    cuiSTLocationPane_Startup();
    cuiSTObjectPane_Startup();
    cuiSTScenePane_Startup();
    cuiSTControlsPane_Startup();
    return pMenu;
}

void cuiStatusBarST_Close()
{
    if (!STD_ASSERT(cuiStatusBarST_pMenu)) return;
    // The storyteller's panes shut down here: actors, locations, objects,
    // scenes, controls.
    cuiSTActorPane_Shutdown();
    cuiSTLocationPane_Shutdown();
    // These two panes are shut down only if they were loaded; the other three are called
    // regardless.
    if (cuiSTObjectPane_bLoaded) cuiSTObjectPane_Shutdown();
    if (cuiSTScenePane_bLoaded) cuiSTScenePane_Shutdown();
    cuiSTControlsPane_Shutdown();
    if (UiButton* b = cuiStatusBarST_pCharModeButton) {
        // The pictures are the bar's: the button lets go of them first.
        b->pNormal = b->pRollover = b->pDepressed = b->pGreyed = nullptr;
        b->SetBorrowedSurface(nullptr);
    }
    // Taken off so that this last close does not run cuiStatusBar_OnBarClose.
    cuiStatusBarST_pMenu->pfnClose = nullptr;
    cuiStatusBarST_pMenu->Close();
    delete cuiStatusBarST_pMenu;
    // The pictures are released once the menu that drew with them is gone. Taking p by reference
    // lets the null reach the array itself, so no stale picture is left for the next opening.
    for (StdBitmap*& p : g_apModeBitmaps) {
        uiResource_ReleaseBitmap(p);
        p = nullptr;
    }
    cuiStatusBarST_pMenu = nullptr;
    cuiStatusBarST_pPauseCheck = nullptr;
    cuiStatusBarST_pPossessCheck = nullptr;
    cuiStatusBarST_pTargetDescription = nullptr;
    cuiStatusBarST_pCharModeButton = nullptr;
}

// Works as a switch: called for an actor not under control it takes that actor, and called again
// for the same actor it returns control to netGame.Local().pActor. In both cases control changes
// before the panes are refreshed for the new actor. The refusals come first, so they hold for
// giving control back as well.
int cuiStatusBarST_Possess(GameActor* pActor)
{
    if (!pActor || !pActor->IsActor()) return 0;
    // An actor is refused when its AI state has a master, carries the possessed flag or is in
    // possessing mode. One without an AI state passes.
    if (const AIState* s = pActor->pAIState)
        if (s->master || (s->flags & AISTATE_POSSESSED) || s->mode == AIMODE_POSSESSING) return 0;
    GameActor* pNow = pActor;
    if (pActor == GetCurrentControl()) {
        // Control goes back to the host's own character.
        pNow = netGame.Local().pActor;
        SetCurrentControl(pNow);
        cui_RefreshPanes(pNow);
    } else {
        SetCurrentControl(pActor);
        cui_RefreshPanes(pActor);
        if (simCamera_pWorldCamera) simCamera_pWorldCamera->SetTarget(pActor);
    }
    cuiSound_Play(CUISTATUSBARST_SOUND_POSSESS);
    // pNow is null when the local player has no character, so the name is fetched only after a
    // test.
    SayNamed("UI_STSBPOSSESS", pNow ? pNow->GetName() : "");
    if (pStatusBar) pStatusBar->SetTarget(GetCurrentFocus());
    return 1;
}

int cuiStatusBarST_DeleteThing(GameThing* pThing)
{
    if (!pThing) return 0;
    if (pThing->IsPlayer()) {
        // Only a connected player's character is kept. One whose player has left matches no
        // connected slot and can be deleted.
        for (const NetPlayer& p : netGame.aPlayers) {
            if (p.IsConnected() && p.pActor == pThing) {
                SayKey("UI_STSBDELTHINGERROR");
                return 0;
            }
        }
    }
    // The storyteller's own actor goes to the deleted focus first (and may
    // take control): the controlled actor before the move is the one kept.
    const bool bControlled = pThing == GetCurrentControl();
    if (pThing == GetCurrentFocus()) netGame.MoveStoryteller(pThing);
    // Destroy comes last, since MoveStoryteller above still uses the thing.
    if (!bControlled) pThing->Destroy(0);
    return 1;
}

int cuiStatusBarST_Revive(GameActor* pActor)
{
    if (STD_ASSERT(pActor && pActor->IsActor())) pActor->Revive(1.0f, 1.0f, 0, 1);
    return 1;
}

int cuiStatusBarST_GetCharMode(const GameActor* pActor)
{
    if (!STD_ASSERT(pActor)) return CUISTATUSBARST_MODE_ENEMY;
    // Talk is tested first and wins when both flags are set: 0x40080 reads as talk, 0x40000 alone
    // as neutral, and neither flag as enemy.
    if (pActor->actorFlags & CUISTATUSBARST_FLAG_TALK) return CUISTATUSBARST_MODE_TALK;
    if (pActor->actorFlags & CUISTATUSBARST_FLAG_NEUTRAL) return CUISTATUSBARST_MODE_NEUTRAL;
    return CUISTATUSBARST_MODE_ENEMY;
}

void cuiStatusBarST_SetCharMode(GameActor* pActor, int mode)
{
    if (!pActor || mode < 0 || mode >= CUISTATUSBARST_NUMMODES) return;
    // Both flags go before one is set, and the actor's other flags stay. Going from talk to
    // neutral thus ends with 0x40000; with 0x80 left in, cuiStatusBarST_GetCharMode would still
    // answer talk. Enemy sets no flag.
    pActor->actorFlags &= ~(CUISTATUSBARST_FLAG_TALK | CUISTATUSBARST_FLAG_NEUTRAL);
    if (mode == CUISTATUSBARST_MODE_TALK) pActor->actorFlags |= CUISTATUSBARST_FLAG_TALK;
    else if (mode == CUISTATUSBARST_MODE_NEUTRAL) pActor->actorFlags |= CUISTATUSBARST_FLAG_NEUTRAL;
    SayNamed(kModeKeys[mode], pActor->GetName());
    // Sent after the flags have changed, so that the status can carry the new attitude.
    netGame.SendThingStatus(pActor, 0, 0);
}

void cuiStatusBarST_ShowCharMode(const GameActor* pActor, UiButton* pButton)
{
    UiButton* b = pButton ? pButton : cuiStatusBarST_pCharModeButton;
    // Without an actor the button keeps its picture, and the assertion in
    // cuiStatusBarST_GetCharMode is not reached.
    if (b && pActor) SetModeImages(b, cuiStatusBarST_GetCharMode(pActor));
}
