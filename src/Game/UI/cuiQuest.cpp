/*
 * Keeps a fixed set of journal lines in step with the quest module's array. Startup loads the menu
 * once and caches each line's text box and icon in cuiQuest_aLines; Refresh blanks those lines and
 * refills them, storing the address of a quest or item beside a kind tag. The hover handler uses
 * that tag to cast the address back, so the lines must be refilled before anything they point to
 * goes away. Opening and closing the menu also drive the status bar's quest button and the
 * viewport.
 */
#include "Game/UI/cuiQuest.h"

#include "Game/RPG/rpgQuest.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiStatusBar.h"
#include "UI/uiCheckBox.h"
#include "UI/uiIcon.h"
#include "UI/uiMenu.h"
#include "UI/uiResource.h"
#include "UI/uiTextBox.h"
#include "base/stdDebug.h"
#include "base/stdString.h"

UiMenu* cuiQuest_pMenu = nullptr;
CuiQuestLine cuiQuest_aLines[MAX_QUEST_ITEMS];

namespace {

void SetQuestButton(int bChecked)
{
    if (!pStatusBar || !pStatusBar->pQuestButton) return;
    UiElement* b = pStatusBar->pQuestButton;
    // The cast itself checks nothing, so the type tag is tested first; SetChecked is skipped for a
    // button of another type, while flashing still stops on opening.
    if (b->type == UIELEMENTTYPE_CHECKBOX) static_cast<UiCheckBox*>(b)->SetChecked(bChecked);
    if (bChecked) b->StopFlash();
}

void OnOpen(UiMenu*)
{
    if (pStatusBar && pStatusBar->pCurMenu && !pStatusBar->pCurMenu->IsOpen()) pStatusBar->pCurMenu->Open();
    SetQuestButton(1);
    cui_UpdateViewport();
    cuiQuest_Refresh();
}

void OnClose(UiMenu*)
{
    SetQuestButton(0);
    cui_UpdateViewport();
}

// A line or its picture tells about its quest or its step in both
// description boxes at once; an empty one hides them.
void QuestHint(UiElement* pElement, UiTextBox* pSmall, int)
{
    if (!pStatusBar || !pElement || !pSmall) return;
    uintptr_t data = 0;
    uint32_t kind = CUIQUEST_LINE_NONE;
    // The hovered element is matched by pointer. Text and icon carry separate data, so on an
    // item's line the text describes the owning quest and the icon describes the item.
    for (const CuiQuestLine& l : cuiQuest_aLines) {
        if (pElement == l.pText) {
            data = l.textData;
            kind = l.textKind;
        } else if (pElement == l.pIcon) {
            data = l.iconData;
            kind = l.iconKind;
        }
    }
    if (kind == CUIQUEST_LINE_NONE || !data) {
        if (pStatusBar->bDescShown) pStatusBar->HideDescription(0);
        return;
    }
    pStatusBar->ShowDescription(CUI_DESC_BOTH);
    UiTextBox* pLarge = pStatusBar->pDescription1;
    // The kind decides which type the stored address is cast to. Anything other than NONE or QUEST
    // is taken as an item, so a new kind would need its own branch here.
    if (kind == CUIQUEST_LINE_QUEST) reinterpret_cast<const RpgQuest*>(data)->FillRollover(pSmall, pLarge);
    else reinterpret_cast<const RpgQuestItem*>(data)->FillRollover(pSmall, pLarge);
}

// The icon shows the picture of that name, holding a reference of its own,
// or its hide picture when the name is empty or the picture cannot be had.
void ShowIcon(UiElement* e, const char* pIconName)
{
    StdBitmap* b = pIconName && pIconName[0] ? uiResource_LoadBitmap(pIconName, e->MenuPixelType()) : nullptr;
    if (b) e->SetOwnedSurface(b);
    else e->SetBorrowedSurface(e->pHideImage);
    e->Redraw();
}

// Fills the next line; false once the eight are full.
bool AddLine(int* pLine, const char* pText, uintptr_t textData, const char* pIconName, uintptr_t iconData,
             uint32_t iconKind)
{
    // False means "stop", not "nothing was written". With *pLine at 7 the last line is still
    // filled, the counter becomes 8 and the result is false; a further call would write nothing.
    if (*pLine >= MAX_QUEST_ITEMS) return false;
    CuiQuestLine& l = cuiQuest_aLines[(*pLine)++];
    if (l.pText) UiTextBox::Printf(l.pText, "%s", pText ? pText : "");
    l.textData = textData;
    l.textKind = CUIQUEST_LINE_QUEST;
    if (l.pIcon) ShowIcon(l.pIcon, pIconName);
    // A null picture name also drops the icon's data, so hovering over a line without a picture
    // hides the descriptions.
    l.iconData = pIconName ? iconData : 0;
    l.iconKind = pIconName ? iconKind : CUIQUEST_LINE_NONE;
    return *pLine < MAX_QUEST_ITEMS;
}

}  // namespace

int cuiQuest_Startup(int bSkin)
{
    if (cuiQuest_pMenu) return 1;
    UiMenu* m = cui_LoadMenu("ui\\questPane.kui", bSkin);
    if (!m) {
        stdDebug_ReportMissingFile("ui\\questPane.kui", "ui");
        return 0;
    }
    cuiQuest_pMenu = m;
    m->pfnOpen = OnOpen;
    m->pfnClose = OnClose;
    m->pfnKeyHandler = cuiStatusBar_PaneKeyHandler;
    for (int i = 0; i < MAX_QUEST_ITEMS; ++i) {
        char name[32];
        // The names run from questText0 to questText7 and must match the layout. An element that
        // is not found leaves a null pointer, which the other functions here test for.
        stdString_Printf(name, sizeof name, "questText%d", i);
        cuiQuest_aLines[i].pText = m->FindTextBox(name);
        if (UiElement* text = cuiQuest_aLines[i].pText) text->pfnHint = QuestHint;
        stdString_Printf(name, sizeof name, "questIcon%d", i);
        UiElement* icon = m->FindElement(name);
        cuiQuest_aLines[i].pIcon = icon;
        if (icon) {
            icon->pfnHint = QuestHint;
            ShowIcon(icon, nullptr);
        }
    }
    cuiQuest_Refresh();
    return 1;
}

void cuiQuest_Shutdown()
{
    for (CuiQuestLine& l : cuiQuest_aLines) {
        if (l.pIcon) l.pIcon->SetBorrowedSurface(nullptr);
        l = CuiQuestLine{};
    }
    if (cuiQuest_pMenu) {
        // Clearing the handler first keeps Close from running OnClose, which would touch the
        // status bar and the viewport during shutdown.
        cuiQuest_pMenu->pfnClose = nullptr;
        cuiQuest_pMenu->Close();
        cuiQuest_pMenu->Destroy();
    }
    cuiQuest_pMenu = nullptr;
}

void cuiQuest_Refresh()
{
    if (!cuiQuest_pMenu) return;
    // Every line is blanked before the early return below and before refilling, so no unused line
    // keeps an old address.
    for (CuiQuestLine& l : cuiQuest_aLines) {
        if (l.pText) l.pText->Clear();
        if (l.pIcon) ShowIcon(l.pIcon, nullptr);
        l.textData = l.iconData = 0;
        l.textKind = l.iconKind = CUIQUEST_LINE_NONE;
    }
    if (!rpgQuest_bStartup) return;
    int line = 0;
    for (RpgQuest* q : rpgQuest_apQuests) {
        if (!q) continue;
        // Both the flag and a loaded picture are required, but only the name is passed on, as
        // ShowIcon takes its own reference by name.
        const bool bIcon = (q->flags & RPGQUEST_FLAG_SHOWICON) && q->pIcon;
        if (!AddLine(&line, q->pName, reinterpret_cast<uintptr_t>(q), bIcon ? q->iconName : nullptr,
                     reinterpret_cast<uintptr_t>(q), CUIQUEST_LINE_QUEST))
            return;
        // A hidden item takes up no line: a quest with three items, one of them hidden, fills
        // three lines in all, its own and two more.
        for (uint32_t i = 0; i < q->numItems; ++i) {
            RpgQuestItem& it = q->pItems[i];
            if (it.flags & RPGQUEST_FLAG_HIDDEN) continue;
            const bool bItemIcon = (it.flags & RPGQUEST_FLAG_SHOWICON) && it.pIcon;
            if (!AddLine(&line, it.pName, reinterpret_cast<uintptr_t>(q), bItemIcon ? it.iconName : nullptr,
                         reinterpret_cast<uintptr_t>(&it), CUIQUEST_LINE_ITEM))
                return;
        }
    }
}

bool cuiQuest_IsOpen() { return cuiQuest_pMenu && cuiQuest_pMenu->IsOpen(); }

void cuiQuest_Open()
{
    if (cuiQuest_pMenu && !cuiQuest_IsOpen()) cuiQuest_pMenu->Open();
}

void cuiQuest_Close()
{
    if (cuiQuest_IsOpen()) cuiQuest_pMenu->Close();
}

void cuiQuest_Toggle()
{
    if (cuiQuest_IsOpen()) cuiQuest_Close();
    else cuiQuest_Open();
}
