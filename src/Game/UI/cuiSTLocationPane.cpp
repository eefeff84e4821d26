/*
 * Lists the chronicle's locations and, on the server, moves characters to the selected one.
 * Startup looks up the widgets and registers the callbacks; opening the pane runs OnOpen, which
 * marks the status bar and calls Fill. Rows carry their location index as data, and
 * SelectedLocation turns the selection back into that index for Load and JumpAll, which hand the
 * move to netGame.
 */
#include "Game/UI/cuiSTLocationPane.h"

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Net/netGame.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiSTPane.h"
#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameString.h"
#include "UI/uiMenu.h"
#include "UI/uiTextListBox.h"
#include "base/stdDebug.h"

UiMenu* cuiSTLocationPane_pMenu = nullptr;
UiTextListBox* cuiSTLocationPane_pList = nullptr;
UiTextBox* cuiSTLocationPane_pName = nullptr;

namespace {

constexpr const char* LAYOUT = "ui\\stLocationPane.kui";
constexpr const char* BAR_CHECK = "sbLocationPaneCheck";

bool g_bLoaded = false;

// The selected row's location index, or -1.
int32_t SelectedLocation()
{
    UiTextListBox* list = cuiSTLocationPane_pList;
    if (!list || list->GetSelectedIndex() < 0) return -1;
    const uint32_t l = list->GetSelectedData();
    // The data was stored when the list was filled, so it is tested against the present count
    // before it is used as an index.
    return l < gameChronicle.numLocations ? static_cast<int32_t>(l) : -1;
}

void OnOpen(UiMenu*)
{
    cuiSTPane_Opened(BAR_CHECK);
    cuiSTLocationPane_Fill();
}

void OnClose(UiMenu*) { cuiSTPane_Closed(BAR_CHECK); }

void OnSelect(int32_t, const char*, uint32_t data)
{
    GameLocation* pLocation = gameChronicle.GetLocation(data);
    if (!STD_ASSERT(pLocation) || !cuiSTLocationPane_pName) return;
    cuiSTLocationPane_pName->Clear();
    UiTextBox::Printf(cuiSTLocationPane_pName, "%s", gameString_Get(pLocation->name));
}

void OnLoad(UiElement*, int) { cuiSTLocationPane_Load(); }
void OnJumpAll(UiElement*, int) { cuiSTLocationPane_JumpAll(); }

}  // namespace

int cuiSTLocationPane_Startup()
{
    if (!STD_ASSERT(!g_bLoaded)) return 1;
    UiMenu* m = cuiSTPane_Load(LAYOUT, OnOpen, OnClose);
    if (!m) return 0;
    cuiSTLocationPane_pMenu = m;
    cuiSTLocationPane_pList = m->FindTextListBox("stlpListBox");
    if (cuiSTLocationPane_pList) cuiSTLocationPane_pList->pfnSelect = OnSelect;
    cuiSTLocationPane_pName = m->FindTextBox("stlpLocationName");
    m->SetElementCallback("stlpLoad", UICALLBACK_LEFTCLICK, OnLoad);
    m->SetElementCallback("stlpJumpAll", UICALLBACK_LEFTCLICK, OnJumpAll);
    m->Close();
    // Set last: until then Fill returns at once, so it cannot run with widgets that were not yet
    // looked up.
    g_bLoaded = true;
    return 1;
}

void cuiSTLocationPane_Shutdown()
{
    cuiSTPane_Release(&cuiSTLocationPane_pMenu);
    cuiSTLocationPane_pList = nullptr;
    cuiSTLocationPane_pName = nullptr;
    g_bLoaded = false;
}

void cuiSTLocationPane_Fill()
{
    UiTextListBox* list = cuiSTLocationPane_pList;
    if (!g_bLoaded || !list) return;
    list->Clear();
    if (cuiSTLocationPane_pName) cuiSTLocationPane_pName->Clear();
    int32_t current = -1;
    for (uint32_t i = 0; i < gameChronicle.numLocations; ++i) {
        const GameLocation* l = gameChronicle.GetLocation(i);
        if (!l) continue;
        const char* name = gameString_Get(l->name);
        const bool bCurrent = i == gameChronicle.curLocation;
        // Row and location numbers can differ because null locations are skipped: with locations 0
        // and 2 present and 1 null, location 2 lands in row 1 with data 2. So current keeps the
        // row, not the location.
        const int32_t index = bCurrent ? UiTextBox::Printf(list, "%s *", name) : UiTextBox::Printf(list, "%s", name);
        if (index < 0) continue;
        list->AssignItemData(index, i);
        if (bCurrent) current = index;
    }
    if (current >= 0) list->Select(current, 0);
}

int cuiSTLocationPane_Load()
{
    const int32_t l = SelectedLocation();
    GameActor* a = cuiSTPane_FocusActor();
    if (l < 0 || !a || !netGame.IsServer()) return 0;
    // A character that stands in that location's world already stays.
    GameWorld* w = gameChronicle.GetWorld(static_cast<uint32_t>(l));
    // When the location has no world there is nothing to compare, and the change is requested.
    if (w && a->GetWorld() == w) return 0;
    netGame.ChangeLocation(a, static_cast<uint32_t>(l), 0, 0, 0);
    return 1;
}

// Unlike Load, it needs no focus actor and does not test who is there already.
int cuiSTLocationPane_JumpAll()
{
    const int32_t l = SelectedLocation();
    if (l < 0 || !netGame.IsServer()) return 0;
    netGame.ChangeLocationAll(static_cast<uint32_t>(l), 0);
    return 1;
}
