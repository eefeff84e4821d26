/*
 * Shows the main menu and passes its button presses on to the other screens. The menu is loaded at
 * the first open and kept through a close, so later opens reuse it; a release destroys it and the
 * next open loads it again. cuiMainMenu_Reset also shuts the credits and map and releases the
 * single-player screen.
 */
#include "Game/UI/cuiMainMenu.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Game/Gamelib/gameChronicle.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Main/mainSave.h"
#include "Game/Main/mainSequence.h"
#include "Game/Net/netGame.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiCredits.h"
#include "Game/UI/cuiDialog.h"
#include "Game/UI/cuiMap.h"
#include "Game/UI/cuiMpSelect.h"
#include "Game/UI/cuiOptions.h"
#include "Game/UI/cuiSp.h"
#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameString.h"
#include "UI/uiButton.h"
#include "UI/uiElement.h"
#include "UI/uiFloatText.h"
#include "UI/uiImageArray.h"
#include "UI/uiMain.h"
#include "UI/uiMenu.h"
#include "UI/uiResource.h"
#include "UI/uiTextBox.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdFont.h"
#include "base/stdPath.h"
#include "base/stdString.h"
#include "platform/platWindow.h"

UiMenu* cuiMainMenu_pMenu = nullptr;
uint32_t cuiMainMenu_bOpen = 0;

namespace {


// The x that centres a text of the font on the 640-unit screen.
uint32_t CentredX(const StdFont* pFont, const char* pText)
{
    const int w = pFont ? stdFont_GetStringWidth(pFont, pText) : 0;
    // A text 200 units wide starts at 220. One of 640 or more starts at 0, which keeps a negative
    // value out of the unsigned result.
    return w >= 640 ? 0u : static_cast<uint32_t>((640 - w) / 2);
}


// --- main menu ----------------------------------------------------------------------

void ShowVersion()
{
    char text[160];
    std::snprintf(text, sizeof text, "%s %s", gameString_Get("UI_VERSION"), CUIMAINMENU_VERSION);
    const uint32_t x = CentredX(uiResource_GetFont(2), text);
    UiFloatText* p = uiFloatText_Display(nullptr, text, 10000, 2000, 2000, 1, x, 5, 0.0f);
    STD_ASSERT(p);
}

}  // namespace

// --- main menu ----------------------------------------------------------------------

void cuiMainMenu_Open()
{
    // Set before the early returns, so it is 1 even when no menu comes up.
    cuiMainMenu_bOpen = 1;
    // A game run without its screens (a tool, a test) has no menu to show.
    if (!cui_bStartup) return;
    if (!cuiMainMenu_pMenu) {
        cuiMainMenu_pMenu = cui_LoadMenu("ui\\MainMenu.kui", cui_bAltSkin);
        if (!STD_ASSERT(cuiMainMenu_pMenu)) return;
        // Set once per load; the one handler tells the buttons apart by their value.
        cuiMainMenu_pMenu->SetCallbackByType(UIELEMENTTYPE_BUTTON, UICALLBACK_LEFTCLICK, cuiMainMenu_OnButton);
    }
    // Open layers are cleared before the menu opens, so it does not come up among them.
    uiMenu_PopAllLayers();
    cuiMainMenu_pMenu->Open();
    ShowVersion();
}

void cuiMainMenu_Close()
{
    if (cuiMainMenu_pMenu) cuiMainMenu_pMenu->Close();
    cuiMainMenu_bOpen = 0;
}

void cuiMainMenu_Release()
{
    if (cuiMainMenu_pMenu) cuiMainMenu_pMenu->Destroy();
    cuiMainMenu_pMenu = nullptr;
    cuiMainMenu_bOpen = 0;
}

void cuiMainMenu_OnButton(UiElement* pElement, int)
{
    if (!pElement || pElement->type != UIELEMENTTYPE_BUTTON) return;
    switch (static_cast<UiButton*>(pElement)->buttonValue) {
        case CUIMAINMENU_SINGLEPLAYER:
            // The two play screens replace the menu, so it closes first; options and credits open
            // with it still there.
            cuiMainMenu_Close();
            cuiSp_Open();
            break;
        case CUIMAINMENU_MULTIPLAYER:
            cuiMainMenu_Close();
            cuiMpSelect_Open();
            break;
        case CUIMAINMENU_OPTIONS: cuiOptions_Open(); break;
        case CUIMAINMENU_CREDITS: cuiCredits_Open(); break;
        case CUIMAINMENU_QUIT:
            // The message is posted, so this handler returns before the window deals with it.
            // Without a window nothing happens.
            if (mainPlatform_hWnd) platWindow_PostMessage(mainPlatform_hWnd, PLATWINDOW_WM_CLOSE, 0, 0);
            break;
        default: break;
    }
}

void cuiMainMenu_Reset()
{
    cuiCredits_Close();
    cuiMap_Close();
    cuiMainMenu_Release();
    cuiSp_Release();
    cuiCredits_numEntries = cuiCredits_nextEntry = cuiCredits_lastTime = 0;
}
