/*
 * Opening the map turns the current location's layout into a live menu whose labels and marker
 * pictures follow the mouse. cuiMap_Open loads the layout, makes a marker of every image array
 * named after a known location, then holds the pause, stops the main sequence and pushes a layer.
 * From then on the frame callback compares the hovered element with the last one and changes text
 * and pictures only when they differ. cuiMap_Close gives back the pause, the sequence and the
 * layer, destroys the menu and clears the pointers into it. A non-null cuiMap_pMenu means the map
 * is open.
 */
#include "Game/UI/cuiMap.h"

#include <cstdio>

#include "Game/Gamelib/gameChronicle.h"
#include "Game/Main/mainSequence.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameString.h"
#include "UI/uiButton.h"
#include "UI/uiElement.h"
#include "UI/uiImageArray.h"
#include "UI/uiMain.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "base/stdDebug.h"
#include "base/stdPath.h"
#include "base/stdString.h"

UiMenu* cuiMap_pMenu = nullptr;
UiTextBox* cuiMap_pLocations = nullptr;

namespace {

// The element hovered at the last change, null for none. It need not be a marker, and it points
// into the menu, so it is dropped together with it.
UiElement* cuiMap_pLastRollover = nullptr;
UiButton* cuiMap_pCloseButton = nullptr;

struct MarkerImages {
    const char* pNormal;
    const char* pOver;
};

// Matches by mapName2 without regard to case, and only a known location counts, so an unknown one
// of the same name is passed over. The loop is bounded by the table's size as well as by
// numLocations. The result points into gameChronicle.aLocations, which cuiMap_Open needs to work
// out the index.
const GameLocation* LocationOfMarker(const char* pElementName)
{
    for (uint32_t i = 0; i < gameChronicle.numLocations && i < GAMECHRONICLE_MAXLOCATIONS; ++i) {
        const GameLocation& l = gameChronicle.aLocations[i];
        if (!stdString_CompareNoCase(l.mapName2, pElementName) && (l.flags & CUIMAP_LOCATION_KNOWN)) return &l;
    }
    return nullptr;
}

// The order of the tests is the priority: the current location beats haven, and haven beats abyss.
// A location with both the 0x10 and the 0x400000 flag therefore gets the haven pictures.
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

// The pause, the sequence stop and the layer are taken only after a layout has loaded, so the
// early return with the "no map" message has nothing to undo.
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
        // One is added so that location 0 differs from "no marker": location 4 is stored as 5, and
        // cuiMap_OnRollover subtracts the one again.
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
    // The hover element is shared by all menus, so one that belongs to another menu counts as none
    // here.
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
    // A call while the map is closed stops here, so the pause and the layer are given back once
    // for each open.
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
