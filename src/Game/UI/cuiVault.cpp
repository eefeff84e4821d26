/*
 * Opens, fills and closes the vault pane for the controlled player, and on the server passes
 * requests for other players on to the network. Opening the menu runs OnVaultOpen, which opens the
 * inventory alongside and fills the grid through cuiVault_Refresh. cuiVault_pMenu and
 * cuiVault_bOpen are set and cleared together, and the other functions rely on them to tell
 * whether there is a pane.
 */
#include "Game/UI/cuiVault.h"

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Net/netGame.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiInventory.h"
#include "Game/UI/cuiStatusBar.h"
#include "UI/uiIcon.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "base/stdDebug.h"

UiMenu* cuiVault_pMenu = nullptr;
int cuiVault_bOpen = 0;

namespace {

void OnVaultOpen(UiMenu*)
{
    if (pStatusBar && pStatusBar->pCurMenu && !pStatusBar->pCurMenu->IsOpen()) pStatusBar->pCurMenu->Open();
    cuiInv_Open();
    cuiVault_Refresh(GetCurrentControl());
    cui_UpdateViewport();
}

void OnVaultClose(UiMenu*)
{
    cuiInv_Close();
    cui_UpdateViewport();
}

void OnVaultOk(UiElement*, int) { cuiVault_Close(); }

}  // namespace

void cuiVault_Open(uint32_t playerGuid, int bFromNetwork, int bSkin)
{
    // A client opens the vault only on word from the network.
    if (netGame.IsClient() && !bFromNetwork) return;
    GameActor* pControl = GetCurrentControl();
    // On the server, a guid other than the controlled actor's opens nothing here: the slots from 1
    // up are searched for its actor, and a match is sent the vault message.
    if (netGame.IsServer() && (!pControl || playerGuid != pControl->GetGUID())) {
        for (uint32_t slot = 1; slot < NETGAME_MAXPLAYERS; ++slot) {
            const NetPlayer& np = netGame.aPlayers[slot];
            if (np.pActor && np.pActor->GetGUID() == playerGuid) netGame.SendVault(playerGuid);
        }
        return;
    }
    if (cuiVault_bOpen || !pControl || !pControl->IsPlayer()) return;
    cui_CloseGamePanes();
    // The vault is the player's: the storyteller's bar gives way to the player's own.
    if (pStatusBar && pStatusBar->pSTMenu && pStatusBar->pCurMenu == pStatusBar->pSTMenu) pStatusBar->ShowMultiplayerBar();
    const bool bNetwork = netGame.IsServer() || netGame.IsClient();
    UiMenu* pMenu = cui_LoadMenu("ui\\vaultPane.kui", bNetwork ? 0 : bSkin);
    // A data tree without the pane's layout opens no vault: the host's word
    // to open it is no fault of the program.
    if (!pMenu) {
        stdDebug_ReportMissingFile("ui\\vaultPane.kui", "ui");
        return;
    }
    cuiVault_pMenu = pMenu;
    pMenu->pfnOpen = OnVaultOpen;
    pMenu->pfnClose = OnVaultClose;
    pMenu->pfnKeyHandler = cuiStatusBar_PaneKeyHandler;
    if (UiIconGrid* pGrid = pMenu->FindIconGrid("vaultGrid")) {
        pGrid->iconGridId = ITEM_SLOT_VAULT;
        pGrid->SetCallback(UICALLBACK_LEFTPRESS, cuiItem_OnGridPress);
    }
    pMenu->SetElementCallback("vaultOKButton", UICALLBACK_LEFTCLICK, OnVaultOk);
    if (pStatusBar) pStatusBar->DisableButtons(1 | 4);
    // Set before the menu opens, because cuiVault_Refresh, called from OnVaultOpen, does nothing
    // while this is 0.
    cuiVault_bOpen = 1;
    pMenu->Open();
}

void cuiVault_Close()
{
    if (!cuiVault_bOpen) return;
    UiMenu* pMenu = cuiVault_pMenu;
    // Cleared before the menu closes, so a nested cuiVault_Close or cuiVault_Refresh returns at
    // once.
    cuiVault_pMenu = nullptr;
    cuiVault_bOpen = 0;
    if (pMenu) {
        // The icons are the ones the items hold in pIcon, so they leave the grid before the menu
        // is destroyed.
        if (UiIconGrid* pGrid = pMenu->FindIconGrid("vaultGrid")) cuiInv_EmptyGrid(pGrid);
        pMenu->Close();
        pMenu->Destroy();
    }
    if (pStatusBar) pStatusBar->EnableButtons();
    cui_ResetCursor();
}

void cuiVault_Refresh(GameActor* pActor)
{
    UiMenu* pMenu = cuiVault_pMenu;
    if (!pMenu || !cuiVault_bOpen || !pMenu->IsOpen() || !pActor) return;
    UiIconGrid* pGrid = pMenu->FindIconGrid("vaultGrid");
    if (!pGrid) return;
    // Emptied before the player test, so an actor that is no player leaves an empty grid.
    cuiInv_EmptyGrid(pGrid);
    if (!pActor->IsPlayer()) return;
    for (GameItem* i = pActor->pInventory; i; i = i->pNextInInventory) {
        if (i->curGrid != ITEM_SLOT_VAULT || !i->pIcon) continue;
        // The icon keeps the column and row it already carries.
        const int bResult = pGrid->PlaceIcon(i->pIcon, i->pIcon->column, i->pIcon->row);
        STD_ASSERT(bResult);
    }
    if (UiTextBox* pName = pMenu->FindTextBox("vaultCurrentChar")) {
        pName->Clear();
        // The cast holds because other actors have returned above. An empty playerName gives way
        // to the actor's own name.
        const auto* p = static_cast<const GamePlayer*>(pActor);
        UiTextBox::Printf(pName, "%s", p->playerName[0] ? p->playerName : pActor->GetName());
    }
}
