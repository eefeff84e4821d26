/*
 * Runs the mode in which party members spend experience one after another. Opening puts the
 * character pane, the discipline pane and a menu with the OK and reset buttons on one new menu
 * layer and takes two holds on game time. OK goes through cuiAdvancement_Accept, which moves on to
 * the next member or, when none is left, closes the mode. The character pane reads
 * cuiAdvancement_bOpen, so the moment that flag changes matters in each function here.
 */
#include "Game/UI/cuiAdvancement.h"

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Main/mainSequence.h"
#include "Game/Net/netGame.h"
#include "Game/RPG/rpgAdvance.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiCharacter.h"
#include "Game/UI/cuiDiscipline.h"
#include "Game/UI/cuiHeads.h"
#include "Game/UI/cuiStatusBar.h"
#include "UI/uiElement.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "base/stdDebug.h"

UiMenu* cuiAdvancement_pMenu = nullptr;
int cuiAdvancement_bOpen = 0;

namespace {

void OnAdvOk(UiElement*, int) { cuiAdvancement_Accept(); }

void OnAdvReset(UiElement*, int)
{
    if (!STD_ASSERT(rpgAdvance_pPlayer)) return;
    rpgAdvance_Undo(rpgAdvance_pPlayer);
    cuiChar_Refresh(rpgAdvance_pPlayer);
}

}  // namespace

// The button menu is loaded at the first opening and then kept. A failed load returns before the
// layer and the holds are taken, so nothing has to be undone.
void cuiAdvancement_Open()
{
    if (!STD_ASSERT(cuiChar_pMenu) || cuiAdvancement_bOpen || !rpgAdvance_pPlayer) return;
    if (!cuiAdvancement_pMenu) {
        if (cuiStatusBar_pOutput) cuiStatusBar_pOutput->Clear();
        UiMenu* pMenu = cui_LoadMenu("ui\\statusBarADV.kui", cui_bAltSkin);
        if (!STD_ASSERT(pMenu)) return;
        cuiAdvancement_pMenu = pMenu;
        pMenu->pfnKeyHandler = cuiStatusBar_PaneKeyHandler;
        pMenu->pfnAfterDraw = cuiHeads_OnBarDrawn;
        pMenu->SetElementCallback("ADVokButton", UICALLBACK_LEFTCLICK, OnAdvOk);
        pMenu->SetElementCallback("ADVresetButton", UICALLBACK_LEFTCLICK, OnAdvReset);
    }
    cui_CloseGamePanes();
    uiMenu_PushLayer();
    // Must be set before the character menu opens: OnCharOpen reads it to show rpgAdvance_pPlayer
    // with the raise buttons instead of the controlled actor.
    cuiAdvancement_bOpen = 1;
    cuiChar_pMenu->Open();
    cuiDiscipline_Open();
    cuiAdvancement_pMenu->Open();
    cuiHeads_SetMode(CUIHEADS_MODE_ADVANCEMENT);
    if (pStatusBar) pStatusBar->EnterAdvancement();
    mainSequence.Pause();
    cui_HoldPause(CUIPAUSE_ADVANCEMENT);
    cui_ResetCursor();
}

void cuiAdvancement_Close(int bFinish)
{
    if (!cuiAdvancement_bOpen) return;
    cuiAdvancement_bOpen = 0;
    if (pStatusBar) pStatusBar->LeaveAdvancement();
    // With the flag already 0, OnCharClose no longer hides these, so it is done here.
    cuiChar_HideRaiseButtons();
    cui_PopLayer();
    cuiHeads_SetMode(pStatusBar && pStatusBar->mode != STATUSBAR_MODE_SP ? CUIHEADS_MODE_MP : CUIHEADS_MODE_SP);
    rpgAdvance_End(bFinish);
    mainSequence.Resume();
    cui_ReleasePause(CUIPAUSE_ADVANCEMENT);
    cui_ResetCursor();
    cui_UpdateViewport();
}

void cuiAdvancement_Accept()
{
    GamePlayer* p = rpgAdvance_pPlayer;
    if (!cuiAdvancement_bOpen || !p) return;
    // A client tells the host what it spent; the host tells a network
    // player the disciplines its turn changed.
    if (netGame.IsClient()) {
        netGame.ReportDisciplines(1);
        netGame.ReportPlayerStats();
    } else if (netGame.IsServer()) {
        for (uint32_t slot = 1; slot < static_cast<uint32_t>(NETGAME_MAXPLAYERS); ++slot) {
            if (!netGame.aPlayers[slot].IsConnected() || netGame.aPlayers[slot].pActor != p) continue;
            for (RpgDisciplineInstance* d = p->pDisciplines; d; d = d->pNext) {
                // Just the changed disciplines go out, and clearing the flag keeps the next accept
                // from sending them again.
                if (!(d->flags & DISCINST_FLAG_CHANGED) || !d->pEntry) continue;
                netGame.SendDisciplines(d->pEntry->name, d->level, slot);
                d->flags &= ~DISCINST_FLAG_CHANGED;
            }
        }
    }
    if (rpgAdvance_Next()) {
        // Read anew after the step, since p still holds the member who just finished.
        cuiChar_Refresh(rpgAdvance_pPlayer);
        // The hint up was worked out for the member who just finished: the
        // next frame's step fills it again for this one.
        if (pStatusBar) pStatusBar->HideDescription(0);
        cui_pLastHoverElement = nullptr;
        return;
    }
    cuiAdvancement_Close(1);
    if (GameActor* a = GetCurrentControl()) cui_RefreshPanes(a);
}

void cuiAdvancement_Shutdown()
{
    if (cuiAdvancement_bOpen) {
        cuiAdvancement_bOpen = 0;
        // The message box is the bar's: it must not go with this menu.
        if (pStatusBar) pStatusBar->LeaveAdvancement();
        cui_PopLayer();
    }
    cuiChar_Close();
    if (cuiAdvancement_pMenu) {
        cuiAdvancement_pMenu->Close();
        delete cuiAdvancement_pMenu;
    }
    // Null makes the next opening load the layout again.
    cuiAdvancement_pMenu = nullptr;
}
