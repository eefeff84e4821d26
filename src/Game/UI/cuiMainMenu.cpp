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
UiMenu* cuiMap_pMenu = nullptr;
UiTextBox* cuiMap_pLocations = nullptr;

namespace {

UiElement* cuiMap_pLastRollover = nullptr;
UiButton* cuiMap_pCloseButton = nullptr;

// The x that centres a text of the font on the 640-unit screen.
uint32_t CentredX(const StdFont* pFont, const char* pText)
{
    const int w = pFont ? stdFont_GetStringWidth(pFont, pText) : 0;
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

// --- map ----------------------------------------------------------------------------

struct MarkerImages {
    const char* pNormal;
    const char* pOver;
};

const GameLocation* LocationOfMarker(const char* pElementName)
{
    for (uint32_t i = 0; i < gameChronicle.numLocations && i < GAMECHRONICLE_MAXLOCATIONS; ++i) {
        const GameLocation& l = gameChronicle.aLocations[i];
        if (!stdString_CompareNoCase(l.mapName2, pElementName) && (l.flags & CUIMAP_LOCATION_KNOWN)) return &l;
    }
    return nullptr;
}

MarkerImages ImagesFor(const GameLocation& l)
{
    const GameLocation* pCur = gameChronicle.GetLocation(gameChronicle.curLocation);
    if (pCur && !stdString_CompareNoCase(pCur->mapName2, l.mapName2))
        return {"locationIndicatorURhere.tga", "locationIndicatorURhereOver.tga"};
    if (l.flags & CUIMAP_LOCATION_HAVEN) return {"locationIndicatorHaven.tga", "locationIndicatorHavenOver.tga"};
    if (l.flags & CUIMAP_LOCATION_ABYSS) return {"locationIndicatorAbyss.tga", "locationIndicatorAbyssOver.tga"};
    return {"locationIndicator.tga", "locationIndicatorOver.tga"};
}

// A marker of a known location carries the location's map label in its
// user word (1 + index); other image arrays carry 0 and stay hidden.
bool IsMarker(const UiElement* e) { return e && e->type == UIELEMENTTYPE_IMAGEARRAY && e->userWord != 0; }

void ShowMarkerImage(UiElement* e, int32_t id)
{
    if (IsMarker(e)) static_cast<UiImageArray*>(e)->SetImage(id);
}

}  // namespace

// --- main menu ----------------------------------------------------------------------

void cuiMainMenu_Open()
{
    cuiMainMenu_bOpen = 1;
    // A game run without its screens (a tool, a test) has no menu to show.
    if (!cui_bStartup) return;
    if (!cuiMainMenu_pMenu) {
        cuiMainMenu_pMenu = cui_LoadMenu("ui\\MainMenu.kui", cui_bAltSkin);
        if (!STD_ASSERT(cuiMainMenu_pMenu)) return;
        cuiMainMenu_pMenu->SetCallbackByType(UIELEMENTTYPE_BUTTON, UICALLBACK_LEFTCLICK, cuiMainMenu_OnButton);
    }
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

// --- map ----------------------------------------------------------------------------

void cuiMap_Open()
{
    if (cuiMap_pMenu) return;
    cui_CloseGamePanes();
    const GameLocation* pCur = gameChronicle.GetLocation(gameChronicle.curLocation);
    // The layout's name comes from the chronicle file: only a plain name is
    // looked for, inside the interface folder.
    UiMenu* pMenu = nullptr;
    if (pCur && stdPath_IsPlainName(pCur->mapName, sizeof pCur->mapName - 1)) {
        char path[64];
        std::snprintf(path, sizeof path, "ui\\%s", pCur->mapName);
        pMenu = cui_LoadMenu(path, cui_bAltSkin);
    }
    if (!pMenu) {
        if (cuiStatusBar_pOutput) UiTextBox::Printf(cuiStatusBar_pOutput, "%s", gameString_Get("UI_MAP_NOMAPAVAILABLE"));
        cui_ResetCursor();
        return;
    }
    cuiMap_pMenu = pMenu;
    pMenu->pfnKeyHandler = cuiMap_OnKey;
    pMenu->pfnFrame = cuiMap_Update;
    pMenu->SetElementCallback("MapCloseButton", UICALLBACK_LEFTCLICK, cuiMap_OnClose);
    cuiMap_pCloseButton = pMenu->FindButton("MapCloseButton");
    cuiMap_pLocations = pMenu->FindTextBox("mapLocations");
    STD_ASSERT(cuiMap_pLocations);
    cuiMap_pLastRollover = nullptr;
    for (UiElement* e = pMenu->NextElement(nullptr); e; e = pMenu->NextElement(e)) {
        if (e->type != UIELEMENTTYPE_IMAGEARRAY) continue;
        e->Hide();
        e->userWord = 0;
        const GameLocation* l = LocationOfMarker(e->name);
        if (!l) continue;
        auto* pArray = static_cast<UiImageArray*>(e);
        const MarkerImages images = ImagesFor(*l);
        // A missing picture leaves the marker with the pictures it has.
        pArray->LoadImage(0, images.pNormal);
        pArray->LoadImage(1, images.pOver);
        e->userWord = static_cast<uintptr_t>(l - gameChronicle.aLocations) + 1;
        pArray->SetImage(0);
        e->Show();
    }
    cui_HoldPause(CUIPAUSE_MAP);
    mainSequence.Pause();
    uiMenu_PushLayer();
    pMenu->Open();
}

void cuiMap_OnRollover(UiElement* pElement)
{
    if (!cuiMap_pMenu || !pElement) return;
    if (IsMarker(pElement)) {
        const uint32_t index = static_cast<uint32_t>(pElement->userWord - 1);
        if (cuiMap_pLocations && index < gameChronicle.numLocations) {
            cuiMap_pLocations->Clear();
            cuiMap_pLocations->AddText(gameString_Get(gameChronicle.aLocations[index].mapName2), 0);
        }
        ShowMarkerImage(pElement, 1);
    } else if (pElement == cuiMap_pCloseButton && cuiMap_pLocations) {
        cuiMap_pLocations->Clear();
        cuiMap_pLocations->AddText(gameString_Get("UI_MAP_RETURNTOGAME"), 0);
    }
}

void cuiMap_Update(UiMenu*)
{
    if (!cuiMap_pMenu) return;
    UiElement* pHover = uiMain_pHoverElement && uiMain_pHoverElement->pMenu == cuiMap_pMenu ? uiMain_pHoverElement : nullptr;
    if (pHover == cuiMap_pLastRollover) return;
    if (cuiMap_pLastRollover) ShowMarkerImage(cuiMap_pLastRollover, 0);
    if (!pHover && cuiMap_pLocations) cuiMap_pLocations->Clear();
    if (pHover) cuiMap_OnRollover(pHover);
    cuiMap_pLastRollover = pHover;
}

void cuiMap_OnKey(UiMenu*)
{
    if (cui_KeyPressed(CUI_KEY_ESCAPE) || cui_KeyPressed(CUI_KEY_M)) cuiMap_Close();
}

void cuiMap_OnClose(UiElement*, int) { cuiMap_Close(); }

void cuiMap_Close()
{
    if (!cuiMap_pMenu) return;
    cui_ReleasePause(CUIPAUSE_MAP);
    mainSequence.Resume();
    uiMenu_PopLayer();
    cuiMap_pMenu->Destroy();
    cuiMap_pMenu = nullptr;
    cuiMap_pLocations = nullptr;
    cuiMap_pCloseButton = nullptr;
    cuiMap_pLastRollover = nullptr;
    cui_ResetCursor();
}
