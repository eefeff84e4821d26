/*
 * Runs the in-game menu from one of two layouts, chosen at each opening by whether a network
 * session is connected. LoadVariant swaps the layouts and binds the buttons, and OnOpen then sets
 * which of them are usable. The button handlers close the menu first and then pass the choice on,
 * mostly as a request to mainSequence. The loaded menu stays in memory between openings, and the
 * single-player one holds a game pause for as long as it is open.
 */
#include "Game/UI/cuiEscapeMenu.h"

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Main/mainSequence.h"
#include "Game/Net/netGame.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Sim/simCamera.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiOptions.h"
#include "UI/uiButton.h"
#include "UI/uiMenu.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdInput.h"

UiMenu* cuiEscapeMenu_pMenu = nullptr;
int cuiEscapeMenu_bMPMenuLoaded = 0;

namespace {

constexpr int kKeyEscape = 0x01;

bool NetworkSession() { return netGame.Local().IsConnected(); }

void Close(UiElement*, int) { cuiEscapeMenu_Close(); }

void Quit(UiElement*, int)
{
    cuiEscapeMenu_Close();
    mainSequence.RequestMainMenu(0);
}

void Save(UiElement*, int)
{
    cuiEscapeMenu_Close();
    // Only the request is left here; the save pane is not opened by this call.
    mainSequence.request = MAINSEQUENCE_REQUEST_SAVEPANE;
}

void Options(UiElement*, int)
{
    // Closing first gives up this menu's pause before the options are opened.
    cuiEscapeMenu_Close();
    cuiOptions_Open();
}

void Load(UiElement*, int)
{
    cuiEscapeMenu_Close();
    mainSequence.request = MAINSEQUENCE_REQUEST_LOADPANE;
}

void Keys(UiMenu*)
{
    // Reacts only in the frame the key went down, so holding it does not repeat. At frame count 0,
    // a key whose pressFrame is 0 would match without a press, hence the first test.
    if (stdInput_frameCount != 0 && stdInput_aKeys[kKeyEscape].pressFrame == stdInput_frameCount)
        cuiEscapeMenu_Close();
}

void Bind(UiMenu* pMenu, const char* pName, UiElementCallback pfn)
{
    // A name the layout lacks is passed over, leaving the other buttons working.
    if (UiElement* e = pMenu->FindElement(pName)) e->SetCallback(UICALLBACK_LEFTCLICK, pfn);
}

// Every member of the party is dead: the game is over.
bool PartyFallen()
{
    bool bAny = false;
    for (const GamePlayer* p : rpgParty.aMembers) {
        if (!p) continue;
        if (!gameActor_IsDead(p)) return false;
        bAny = true;
    }
    // A party with no members does not count as fallen.
    return bAny;
}

// Works the button states out afresh at each opening, since the menu is kept and the party or
// session may have changed in between.
void OnOpen(UiMenu* pMenu)
{
    if (simCamera_pWorldCamera) simCamera_pWorldCamera->ClearAllEffects();
    if (!cuiEscapeMenu_bMPMenuLoaded) {
        // A game whose party has fallen is over: saved over a slot, it would
        // put a game that cannot go on in place of a playable one. It can
        // still be left for a saved game or the main menu.
        if (UiButton* pSave = pMenu->FindButton("emSaveButton")) {
            if (PartyFallen()) pSave->Disable();
            else pSave->Enable();
        }
        return;
    }
    if (UiButton* pSave = pMenu->FindButton("emmpSaveButton")) {
        // A client's save would only be a copy of the host's game.
        if (netGame.IsClient()) pSave->Disable();
        else pSave->Enable();
    }
    // Reviving is for a player whose own character is dead or has lost
    // all its humanity.
    if (UiButton* pRevive = pMenu->FindButton("emmpReviveButton")) {
        GameActor* a = GetCurrentControl();
        const bool bFallen = a && a == rpgParty.pCurrent &&
                             (gameActor_IsDead(a) || a->stats[RPG_STAT_HUMANITY] == 0.0f);
        if (bFallen) pRevive->Enable();
        else pRevive->Disable();
    }
}

void Revive(UiElement*, int)
{
    cuiEscapeMenu_Close();
    netGame.RequestRevive();
}

void LoadVariant(int bMP)
{
    // Keeps the menu if the right variant is loaded. After a failed load the pointer is null, so
    // the next call tries again.
    if (cuiEscapeMenu_pMenu && cuiEscapeMenu_bMPMenuLoaded == bMP) return;
    if (cuiEscapeMenu_pMenu) cuiEscapeMenu_pMenu->Destroy();
    cuiEscapeMenu_pMenu = cui_LoadMenu(bMP ? "ui\\escapeMenuMP.kui" : "ui\\escapeMenu.kui", cui_bAltSkin);
    cuiEscapeMenu_bMPMenuLoaded = bMP;
    UiMenu* m = cuiEscapeMenu_pMenu;
    if (!m) return;
    m->pfnKeyHandler = Keys;
    m->pfnOpen = OnOpen;
    Bind(m, "emResumeButton", Close);
    Bind(m, "emOptionsButton", Options);
    Bind(m, "emQuitButton", Quit);
    if (bMP) {
        Bind(m, "emmpSaveButton", Save);
        Bind(m, "emmpReviveButton", Revive);
    } else {
        Bind(m, "emSaveButton", Save);
        Bind(m, "emLoadButton", Load);
    }
}

}  // namespace

void cuiEscapeMenu_Startup() { LoadVariant(0); }

void cuiEscapeMenu_Shutdown()
{
    if (cuiEscapeMenu_pMenu) cuiEscapeMenu_pMenu->Destroy();
    cuiEscapeMenu_pMenu = nullptr;
    cuiEscapeMenu_bMPMenuLoaded = 0;
}

void cuiEscapeMenu_Open()
{
    const int bMP = NetworkSession() ? 1 : 0;
    LoadVariant(bMP);
    if (!cuiEscapeMenu_pMenu) {
        stdDebug_Printf(bMP ? "ui\\escapeMenuMP.kui" : "ui\\escapeMenu.kui", 0,
                        "the escape menu's layout cannot be loaded\n");
        return;
    }
    // Checked before the pause is taken, so opening an open menu adds no second hold.
    if (cuiEscapeMenu_IsOpen()) return;
    if (!bMP) cui_HoldPause(CUIPAUSE_ESCAPEMENU);
    cuiEscapeMenu_pMenu->Open();
}

void cuiEscapeMenu_Close()
{
    UiMenu* m = cuiEscapeMenu_pMenu;
    // A menu that is not open is left alone, and no pause is released for it.
    if (!m || !(m->flags & UIMENU_OPEN)) return;
    cui_ReleasePause(CUIPAUSE_ESCAPEMENU);
    m->Close();
}

bool cuiEscapeMenu_IsOpen() { return cuiEscapeMenu_pMenu && (cuiEscapeMenu_pMenu->flags & UIMENU_OPEN); }
