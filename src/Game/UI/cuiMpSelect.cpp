/*
 * Runs the menu that sends the player on to an online login, a lobby or back to the main menu. The
 * layout is loaded at the first open and kept across closes until shutdown. Button clicks and the
 * Escape key both close the menu first, then either set mainSequence.request or open the main
 * menu.
 */
#include "Game/UI/cuiMpSelect.h"

#include "Game/Main/mainSequence.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiMainMenu.h"
#include "UI/uiButton.h"
#include "UI/uiElement.h"
#include "UI/uiMenu.h"
#include "base/stdDebug.h"

UiMenu* cuiMpSelect_pMenu = nullptr;

void cuiMpSelect_Open()
{
    if (!cui_bStartup) return;
    // A failed load leaves the pointer null, so the next open tries again.
    if (!cuiMpSelect_pMenu) {
        cuiMpSelect_pMenu = cui_LoadMenu("ui\\MpSelect.kui", cui_bAltSkin);
        if (!STD_ASSERT(cuiMpSelect_pMenu)) return;
        cuiMpSelect_pMenu->SetCallbackByType(UIELEMENTTYPE_BUTTON, UICALLBACK_LEFTCLICK, cuiMpSelect_OnButton);
        cuiMpSelect_pMenu->pfnKeyHandler = cuiMpSelect_OnKey;
    }
    cuiMpSelect_pMenu->Open();
}

void cuiMpSelect_Close()
{
    if (cuiMpSelect_pMenu) cuiMpSelect_pMenu->Close();
}

void cuiMpSelect_Shutdown()
{
    if (cuiMpSelect_pMenu) cuiMpSelect_pMenu->Destroy();
    // Without this a later open would use the destroyed menu.
    cuiMpSelect_pMenu = nullptr;
}

void cuiMpSelect_OnButton(UiElement* pElement, int)
{
    if (!STD_ASSERT(pElement && UIELEMENTTYPE_BUTTON == pElement->type)) return;
    switch (static_cast<UiButton*>(pElement)->buttonValue) {
        case CUIMPSELECT_ONLINE:
            cuiMpSelect_Close();
            mainSequence.request = MAINSEQUENCE_REQUEST_ONLINELOGIN;
            break;
        case CUIMPSELECT_LAN:
            cuiMpSelect_Close();
            mainSequence.request = MAINSEQUENCE_REQUEST_LOBBY;
            break;
        case CUIMPSELECT_MAINMENU:
            cuiMpSelect_Close();
            cuiMainMenu_Open();
            break;
        default: break;
    }
}

void cuiMpSelect_OnKey(UiMenu*)
{
    if (!cui_KeyPressed(CUI_KEY_ESCAPE)) return;
    cuiMpSelect_Close();
    cuiMainMenu_Open();
}
