/*
 * Lists the actors of the focused world and applies the pane's buttons to the selected one. Rows
 * carry GUIDs instead of pointers, so each action looks its character up again and does nothing
 * when the lookup gives null. One click handler serves all the buttons and tells them apart by
 * element name. The list is filled only while the pane is open and emptied when it closes, and
 * actions that change what the rows show rebuild it through Refresh.
 */
#include "Game/UI/cuiSTActorPane.h"

#include <cstring>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Net/netGame.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiSTPane.h"
#include "Game/UI/cuiStatusBarST.h"
#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameString.h"
#include "UI/uiButton.h"
#include "UI/uiMenu.h"
#include "UI/uiResource.h"
#include "UI/uiTextListBox.h"
#include "base/stdDebug.h"
#include "base/stdString.h"

UiMenu* cuiSTActorPane_pMenu = nullptr;
UiTextListBox* cuiSTActorPane_pList = nullptr;
UiTextBox* cuiSTActorPane_pCurrent = nullptr;

namespace {

constexpr const char* LAYOUT = "ui\\stActorPane.kui";
constexpr const char* BAR_CHECK = "sbActorPaneCheck";

bool g_bLoaded = false;
UiButton* g_pCharMode = nullptr;

// The loaded flag is set last in Startup, so the pane counts as closed until all its pointers are
// in place.
bool IsOpen() { return g_bLoaded && cuiSTActorPane_pMenu && cuiSTActorPane_pMenu->IsOpen(); }

GameActor* SelectedActor() { return cuiSTPane_Actor(cuiSTActorPane_Selected()); }

// What the storyteller reads a character by: its cast name, else the text
// of its thing name, else its display name. A session player's character is
// read by its player's name: it carries the cast name of the template it was
// made from, which names another character (a client made from the hero's
// template is not the hero).
const char* Label(const GameActor* a)
{
    if (netGame.FindSlotByActor(a) >= 0) return a->GetName();
    if (a->castId[0] && a->pCastName) return a->pCastName;
    if (a->descriptionKey[0] && a->pName) return a->pName;
    return a->GetName();
}

void OnSelect(int32_t, const char*, uint32_t data)
{
    // Clearing comes before the lookup, so a row whose character can no longer be found does not
    // leave the previous name standing.
    if (cuiSTActorPane_pCurrent) cuiSTActorPane_pCurrent->Clear();
    GameActor* a = cuiSTPane_Actor(data);
    if (!a) return;
    if (cuiSTActorPane_pCurrent) UiTextBox::Printf(cuiSTActorPane_pCurrent, "%s", Label(a));
    cuiStatusBarST_ShowCharMode(a, g_pCharMode);
}

void OnOpen(UiMenu*)
{
    cuiSTPane_Opened(BAR_CHECK);
    // Refresh returns early unless the menu reports itself open, so this fill relies on the menu
    // already doing so when the open handler runs.
    cuiSTActorPane_Refresh();
}

void OnClose(UiMenu*)
{
    cuiSTPane_Closed(BAR_CHECK);
    if (cuiSTActorPane_pList) cuiSTActorPane_pList->Clear();
    if (cuiSTActorPane_pCurrent) cuiSTActorPane_pCurrent->Clear();
}

void OnButton(UiElement* pElement, int)
{
    if (!pElement) return;
    const char* n = pElement->name;
    // A layout's element names are kept in lower case.
    auto is = [n](const char* pName) { return stdString_CompareNoCase(n, pName) == 0; };
    if (is("stapSelect")) cuiSTActorPane_Select();
    else if (is("stapPossess")) cuiSTActorPane_Possess();
    else if (is("stapRevive")) cuiSTActorPane_Revive();
    else if (is("stapDelete")) cuiSTActorPane_Delete();
    else if (is("stapKill")) cuiSTActorPane_Kill();
    else if (is("stapCharMode")) cuiSTActorPane_NextCharMode();
}

}  // namespace

int cuiSTActorPane_Startup()
{
    // A repeated start trips the assertion and returns 1, leaving the loaded menu as it is.
    if (!STD_ASSERT(!g_bLoaded)) return 1;
    UiMenu* m = cuiSTPane_Load(LAYOUT, OnOpen, OnClose);
    if (!m) return 0;
    cuiSTActorPane_pMenu = m;
    cuiSTActorPane_pList = m->FindTextListBox("stapListBox");
    if (cuiSTActorPane_pList) cuiSTActorPane_pList->pfnSelect = OnSelect;
    cuiSTActorPane_pCurrent = m->FindTextBox("stapCurrentActor");
    for (const char* b : {"stapSelect", "stapPossess", "stapRevive", "stapDelete", "stapKill", "stapCharMode"})
        m->SetElementCallback(b, UICALLBACK_LEFTCLICK, OnButton);
    // The mode button shows the character mode's pictures, not its own.
    g_pCharMode = m->FindButton("stapCharMode");
    if (g_pCharMode) {
        // The surface is dropped before the four pictures are released, so the button never shows
        // a released bitmap. Each pointer is then nulled, leaving the slots free for the mode's
        // pictures.
        g_pCharMode->SetBorrowedSurface(nullptr);
        for (StdBitmap** b : {&g_pCharMode->pNormal, &g_pCharMode->pRollover, &g_pCharMode->pDepressed,
                              &g_pCharMode->pGreyed}) {
            uiResource_ReleaseBitmap(*b);
            *b = nullptr;
        }
    }
    m->Close();
    g_bLoaded = true;
    return 1;
}

void cuiSTActorPane_Shutdown()
{
    if (g_pCharMode) {
        // The mode's pictures are the storyteller bar's: the button lets go
        // of them before its menu goes.
        g_pCharMode->pNormal = g_pCharMode->pRollover = g_pCharMode->pDepressed = g_pCharMode->pGreyed = nullptr;
        g_pCharMode->SetBorrowedSurface(nullptr);
    }
    cuiSTPane_Release(&cuiSTActorPane_pMenu);
    cuiSTActorPane_pList = nullptr;
    cuiSTActorPane_pCurrent = nullptr;
    g_pCharMode = nullptr;
    g_bLoaded = false;
}

uint32_t cuiSTActorPane_Selected()
{
    return IsOpen() && cuiSTActorPane_pList ? cuiSTActorPane_pList->GetSelectedData() : 0;
}

void cuiSTActorPane_Refresh()
{
    UiTextListBox* list = cuiSTActorPane_pList;
    if (!IsOpen() || !list) return;
    // Selection and scroll position are saved before Clear so that a rebuild need not move the
    // storyteller's place in the list.
    const uint32_t kept = list->GetSelectedData();
    const int32_t keptScroll = list->scrollY;
    list->Clear();
    // The world is taken from the thing in focus. With no focus, or a focus outside any world, the
    // list stays empty.
    GameThing* focus = GetCurrentFocus();
    GameWorld* w = focus ? focus->GetWorld() : nullptr;
    if (!w) return;
    const char* healthText = gameString_Get("UI_GENERAL_HEALTH");
    int32_t keptIndex = -1;
    for (GameThing* t = w->pWorldThings; t; t = t->pNextInWorld) {
        if (!t->IsActor() || t->IsDestroyed()) continue;
        GameActor* a = static_cast<GameActor*>(t);
        const uint32_t color = netGame.FindSlotByActor(a) >= 0 ? CUISTACTORPANE_PLAYERCOLOR : list->defaultColor;
        // Names go through "%s", so a percent sign in one is harmless to the format. The cast
        // drops any fraction: a health of 57.8 would show as 57.
        const int32_t index = UiTextBox::PrintfColor(list, color, "%s (%s: %d)", a->GetName(), healthText,
                                                     static_cast<int>(a->health));
        if (!STD_ASSERT(index != -1)) continue;
        list->AssignItemData(index, a->GetGUID());
        // The old selection is found again by GUID, because its row number may have shifted as
        // actors came and went. A kept value of 0 means nothing was selected and matches no row.
        if (kept && a->GetGUID() == kept) keptIndex = index;
    }
    if (keptIndex >= 0) {
        // The same character stays selected without its handler running.
        list->pSelected = list->GetItem(keptIndex);
        list->ScrollTo(keptScroll);
        list->Redraw();
    } else {
        // Reached when nothing was selected or the old character is no longer listed, so the
        // choice starts again from the top.
        list->Select(0, 0);
    }
}

void cuiSTActorPane_Select()
{
    if (GameActor* a = SelectedActor()) SetCurrentFocus(a);
}

void cuiSTActorPane_Possess()
{
    GameActor* a = SelectedActor();
    if (!a) return;
    cuiStatusBarST_Possess(a);
}

void cuiSTActorPane_Revive()
{
    GameActor* a = SelectedActor();
    if (!a) return;
    cuiStatusBarST_Revive(a);
    // The rows show health, so they are rebuilt after a revival.
    cuiSTActorPane_Refresh();
}

void cuiSTActorPane_Delete()
{
    GameActor* a = SelectedActor();
    if (!a) return;
    if (cuiStatusBarST_DeleteThing(a)) cuiSTActorPane_Refresh();
}

void cuiSTActorPane_Kill()
{
    GameActor* a = SelectedActor();
    if (!a || !a->GetWorld()) return;
    // The pane kills even a character that cannot otherwise die.
    a->actorFlags &= ~ACTOR_FLAG_INVULNERABLE;
    // The list is rebuilt only when Kill reports success. The flag cleared above is not put back
    // here in either case.
    if (a->Kill(nullptr, DAMAGEKIND_MELEE, DAMAGE_NORMAL, 10.0f, 0)) cuiSTActorPane_Refresh();
}

void cuiSTActorPane_NextCharMode()
{
    GameActor* a = SelectedActor();
    if (!a) return;
    // The modulo wraps the last mode to the first: from CUISTATUSBARST_NUMMODES - 1 the sum equals
    // the count and gives 0. The button is then drawn from the character's mode, so the change
    // must come first.
    cuiStatusBarST_SetCharMode(a, (cuiStatusBarST_GetCharMode(a) + 1) % CUISTATUSBARST_NUMMODES);
    cuiStatusBarST_ShowCharMode(a, g_pCharMode);
}
