/*
 * Shows the single-player menu, loaded on first opening and kept until cuiSp_Release. Its buttons
 * do not start anything themselves: they leave a request in mainSequence or switch to the main
 * menu. A new game goes through a warning box first when slot 0, the autosave, is in use.
 */
#include "Game/UI/cuiSp.h"

#include "Game/Main/mainSave.h"
#include "Game/Main/mainSequence.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiDialog.h"
#include "Game/UI/cuiMainMenu.h"
#include "Gameutil/gameString.h"
#include "UI/uiElement.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "base/stdDebug.h"

UiMenu* cuiSp_pMenu = nullptr;

namespace {

void OnAutosaveAnswer(CuiDialog* pDialog)
{
    // Every answer other than OK, a null dialog included, leads back to the main menu and leaves
    // no request.
    if (pDialog && pDialog->result == CUIDIALOG_RESULT_OK) {
        mainSequence.request = MAINSEQUENCE_REQUEST_NEWGAME;
        cuiSp_Close();
        return;
    }
    cuiSp_Close();
    cuiMainMenu_Open();
}

}  // namespace

void cuiSp_Open()
{
    if (!cuiSp_pMenu) {
        cuiSp_pMenu = cui_LoadMenu("ui\\Sp.kui", cui_bAltSkin);
        // After a failed load the pointer is still null, so the next opening tries again.
        if (!STD_ASSERT(cuiSp_pMenu)) return;
        cuiSp_pMenu->SetElementCallback("spNewButton", UICALLBACK_LEFTCLICK, cuiSp_OnNew);
        cuiSp_pMenu->SetElementCallback("spLoadButton", UICALLBACK_LEFTCLICK, cuiSp_OnLoad);
        cuiSp_pMenu->SetElementCallback("spMainMenuButton", UICALLBACK_LEFTCLICK, cuiSp_OnMainMenu);
        cuiSp_pMenu->pfnKeyHandler = cuiSp_OnKey;
    }
    cuiSp_pMenu->Open();
}

void cuiSp_Close()
{
    if (cuiSp_pMenu) cuiSp_pMenu->Close();
}

void cuiSp_Release()
{
    if (cuiSp_pMenu) cuiSp_pMenu->Destroy();
    cuiSp_pMenu = nullptr;
}

void cuiSp_OnNew(UiElement*, int)
{
    // The menu stays open under the box; OnAutosaveAnswer closes it.
    if (mainSave_SlotExists(0)) {
        CuiDialog* d = cuiDialog_MessageBox(gameString_Get("UI_WARNING"), 1, 1, OnAutosaveAnswer);
        if (d && d->pTextBox) d->pTextBox->AddText(gameString_Get("UI_SPLOADSAVE_OVERWRITEAUTOSAVE"), 0);
        return;
    }
    mainSequence.request = MAINSEQUENCE_REQUEST_NEWGAME;
    cuiSp_Close();
}

void cuiSp_OnLoad(UiElement*, int) { mainSequence.request = MAINSEQUENCE_REQUEST_LOADPANE; }

void cuiSp_OnMainMenu(UiElement*, int)
{
    cuiSp_Close();
    cuiMainMenu_Open();
}

void cuiSp_OnKey(UiMenu*)
{
    if (cui_KeyPressed(CUI_KEY_ESCAPE)) cuiSp_OnMainMenu(nullptr, 0);
}
