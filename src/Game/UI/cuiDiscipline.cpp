/*
 * Regroups an actor's flat list of disciplines into tabs and rows and shows a window of them in a
 * fixed set of menu elements. Startup loads the menu and hooks its callbacks; opening it runs
 * OnOpen, whose Rebuild fills the pane, and Display then writes the visible part into the
 * elements. Scrolling and tab presses change only the pane's indices and draw again. For a player
 * the chosen tab and the tab scroll are also kept in bytes[0] and bytes[1], from which they are
 * restored. Rows are plain pointers to the actor's instances, so an instance that goes away has to
 * be taken out through cuiDiscipline_RemoveDiscipline.
 */
#include "Game/UI/cuiDiscipline.h"

#include <cstdio>
#include <cstring>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/RPG/rpgAdvance.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiElements.h"
#include "Game/UI/cuiSound.h"
#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameString.h"
#include "UI/uiButton.h"
#include "UI/uiCheckBox.h"
#include "UI/uiCursor.h"
#include "UI/uiIcon.h"
#include "UI/uiImageArray.h"
#include "UI/uiMain.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "base/stdDebug.h"

UiMenu* cuiDiscipline_pMenu = nullptr;
DisciplinePane* cuiDiscipline_pPane = nullptr;

namespace {

// The menu's elements as Startup found them by name. The index is a position on the screen, not a
// tab or row number; the pane's scroll values are added to get those. An entry is null when the
// layout lacks the element, so each use tests it first.
struct Elements {
    UiTextBox* pGroupName = nullptr;
    disciplineslot* apSlots[CUIDISC_MAX_VISIBLE_SLOTS] = {};
    UiTextBox* apSlotTexts[CUIDISC_MAX_VISIBLE_SLOTS] = {};
    UiButton* apAdvancementButtons[CUIDISC_MAX_VISIBLE_SLOTS] = {};
    UiImageArray* apSlotDots[CUIDISC_MAX_VISIBLE_SLOTS] = {};
    UiCheckBox* apUiTabs[CUIDISC_MAX_VISIBLE_TABS] = {};
    UiElement* apUiTabIcons[CUIDISC_MAX_VISIBLE_TABS] = {};
    UiButton* pTabScrollLeft = nullptr;
    UiButton* pTabScrollRight = nullptr;
    UiButton* pRowScrollUp = nullptr;
    UiButton* pRowScrollDown = nullptr;
};
Elements g;

constexpr uint32_t MESSAGE_YELLOW = 0xFFFFFF00;

// There is no separate mode flag: a player set for advancement is the mode.
bool AdvancementMode() { return rpgAdvance_pPlayer != nullptr; }

// The IsPlayer test is what makes the downcast valid; a null actor or one that is no player gives
// null.
GamePlayer* PlayerOf(GameActor* a) { return a && a->IsPlayer() ? static_cast<GamePlayer*>(a) : nullptr; }

// The member pointer picks both the lookup and the type returned, and the format gets the index:
// "slot%dtext" with 2 looks for "slot2text". A missing element is logged and comes back null, so
// the pane still works without it. The menu must be loaded already.
template <typename T>
T* Find(T* (UiMenu::*pfn)(const char*) const, const char* pFormat, int i)
{
    char name[UIELEMENT_NAME_LEN];
    std::snprintf(name, sizeof name, pFormat, i);
    T* p = (cuiDiscipline_pMenu->*pfn)(name);
    if (!p) stdDebug_Printf("ui\\disciplinePane.kui", 0, "no element %s\n", name);
    return p;
}

void EnableButton(UiButton* pButton, bool bOn)
{
    if (!pButton) return;
    if (bOn) pButton->Enable();
    else pButton->Disable();
}

// Null without a pane or when the index is outside the tabs, as with an actor who has none. The
// pointer leads into aTabs, so it is dead after a Rebuild and has to be fetched again.
DisciplineTab* CurrentTab()
{
    DisciplinePane* p = cuiDiscipline_pPane;
    if (!p || p->currentTab < 0 || p->currentTab >= static_cast<int>(p->aTabs.size())) return nullptr;
    return &p->aTabs[static_cast<size_t>(p->currentTab)];
}

// Rows a tab may scroll through: outside advancement mode its last, not yet
// learned discipline is neither shown nor counted.
int UsableRows(const DisciplineTab& t)
{
    // Six rows of which the last has level -1 count as 5 outside advancement mode, which leaves
    // nothing to scroll.
    int n = static_cast<int>(t.rows.size());
    if (!AdvancementMode() && n > 0 && t.rows.back()->level < 0) --n;
    return n;
}

// Needs the pane; its callers test for it. It touches the tabs and the group name only, so it can
// run alone after a tab scroll.
void ShowTabs()
{
    DisciplinePane* p = cuiDiscipline_pPane;
    if (g.pGroupName) g.pGroupName->Clear();
    for (int i = 0; i < CUIDISC_MAX_VISIBLE_TABS; ++i) {
        UiCheckBox* pBox = g.apUiTabs[i];
        if (!pBox) continue;
        const int t = p->firstVisibleTab + i;
        if (t < 0 || t >= static_cast<int>(p->aTabs.size())) {
            // The panel under it comes back (its hide image).
            if (!pBox->IsHidden()) pBox->HideAndRestore();
            // TabHint reads the group from this word, and 0 tells it there is none.
            pBox->userWord = 0;
            continue;
        }
        RpgDisciplineGroup* pGroup = p->aTabs[static_cast<size_t>(t)].pGroup;
        pBox->Show();
        pBox->SetChecked(t == p->currentTab ? 1 : 0);
        // The box carries its group's pointer for TabHint, which then needs no index and stays
        // right after a scroll.
        pBox->userWord = reinterpret_cast<uintptr_t>(pGroup);
        if (t == p->currentTab && g.pGroupName && pGroup)
            g.pGroupName->AddText(pGroup->pText ? pGroup->pText : pGroup->name, 0);
        if (g.apUiTabIcons[i] && pGroup && pGroup->pIcon) {
            g.apUiTabIcons[i]->SetBorrowedSurface(pGroup->pIcon);
            g.apUiTabIcons[i]->Redraw();
        }
    }
    // With 7 tabs and the first visible one at 1, 1 + 5 < 7 leaves one more to the right; at 2 the
    // button goes off.
    EnableButton(g.pTabScrollRight, p->firstVisibleTab + CUIDISC_MAX_VISIBLE_TABS < static_cast<int>(p->aTabs.size()));
    EnableButton(g.pTabScrollLeft, p->firstVisibleTab > 0);
}

// Blanks all five positions before filling any, so positions beyond the last row keep nothing from
// the tab shown before.
void ShowRows()
{
    for (int i = 0; i < CUIDISC_MAX_VISIBLE_SLOTS; ++i) {
        if (g.apSlots[i]) {
            g.apSlots[i]->pDiscipline = nullptr;
            g.apSlots[i]->Redraw();
        }
        if (g.apSlotTexts[i]) g.apSlotTexts[i]->Clear();
        if (g.apSlotDots[i]) g.apSlotDots[i]->SetImage(0);
        if (g.apAdvancementButtons[i] && !g.apAdvancementButtons[i]->IsHidden())
            g.apAdvancementButtons[i]->HideAndRestore();
    }
    DisciplineTab* t = CurrentTab();
    if (!t) {
        EnableButton(g.pRowScrollDown, false);
        EnableButton(g.pRowScrollUp, false);
        return;
    }
    const bool bAdv = AdvancementMode();
    int row = 0;
    // The data index r and the screen position row advance separately: a discipline skipped below
    // uses up no position, so the rows shown have no gap.
    for (size_t r = static_cast<size_t>(t->firstVisible); r < t->rows.size() && row < CUIDISC_MAX_VISIBLE_SLOTS; ++r) {
        RpgDisciplineInstance* d = t->rows[r];
        if (!bAdv && d->level < 0) continue;
        if (g.apSlots[row]) {
            g.apSlots[row]->pDiscipline = d;
            g.apSlots[row]->Redraw();
        }
        if (g.apSlotTexts[row] && d->pEntry) g.apSlotTexts[row]->AddText(d->pEntry->pText ? d->pEntry->pText : d->pEntry->name, 0);
        // Levels count from 0 and -1 means not learned, so the image is level + 1: -1 gives the
        // empty image 0, level 0 gives one dot, and level 4 or higher gives image 5.
        int dots = d->level + 1;
        dots = dots < 0 ? 0 : dots > CUIDISC_NUM_DOT_IMAGES - 1 ? CUIDISC_NUM_DOT_IMAGES - 1 : dots;
        if (g.apSlotDots[row]) g.apSlotDots[row]->SetImage(dots);
        if (bAdv && g.apAdvancementButtons[row]) g.apAdvancementButtons[row]->Show();
        ++row;
    }
    const int usable = UsableRows(*t);
    EnableButton(g.pRowScrollDown, t->firstVisible + CUIDISC_MAX_VISIBLE_SLOTS < usable);
    EnableButton(g.pRowScrollUp, t->firstVisible > 0);
}

void Display()
{
    if (!cuiDiscipline_pPane) return;
    ShowTabs();
    ShowRows();
}

// Keeps the window of five inside the tabs. With 7 tabs, 3 is cut to 2 because only 4 tabs would
// be left from there; a negative n leaves the scroll as it was, and five tabs or fewer always
// start at 0.
void SetTabScroll(int n)
{
    DisciplinePane* p = cuiDiscipline_pPane;
    const int count = static_cast<int>(p->aTabs.size());
    if (count <= CUIDISC_MAX_VISIBLE_TABS) p->firstVisibleTab = 0;
    else if (count - n < CUIDISC_MAX_VISIBLE_TABS) p->firstVisibleTab = count - CUIDISC_MAX_VISIBLE_TABS;
    else if (n >= 0) p->firstVisibleTab = n;
    // Stored after the limits are applied, so the player remembers the scroll in effect and not
    // the one asked for.
    if (GamePlayer* pl = PlayerOf(p->pActor)) pl->bytes[1] = static_cast<uint8_t>(p->firstVisibleTab);
}

// With 7 usable rows 2 is taken, since 2 + 5 = 7, but 3 is ignored and not cut to 2. With fewer
// than five rows firstVisible never changes.
void SetRowScroll(DisciplineTab* t, int n)
{
    if (!t) return;
    const int usable = UsableRows(*t);
    const int highest = usable - 1;
    if (highest < 0) return;
    n = n < 0 ? 0 : n > highest ? highest : n;
    // A scroll shows five whole rows, or stays where it is.
    if (n + CUIDISC_MAX_VISIBLE_SLOTS <= usable) t->firstVisible = n;
}

// Decides whether a group gets a tab: one discipline of the group in the actor's list is enough.
// The actor must not be null.
bool OwnsGroup(const GameActor* a, const RpgDisciplineGroup* pGroup)
{
    for (const RpgDisciplineInstance* d = a->pDisciplines; d; d = d->pNext)
        if (d->pEntry && d->pEntry->pGroup == pGroup) return true;
    return false;
}

bool IsShown() { return cuiDiscipline_pMenu && cuiDiscipline_pMenu->IsOpen(); }

// Makes the tabs anew from the actor's list, whether the menu is open or not, and passes the actor
// on to the status bar. Without a pane only the status bar is told. A null actor leaves no tabs,
// and Display then blanks the menu.
void Rebuild(GameActor* pActor)
{
    DisciplinePane* p = cuiDiscipline_pPane;
    if (!p) {
        if (pStatusBar) pStatusBar->SetDisciplines(pActor);
        return;
    }
    // This also drops each tab's firstVisible, so a caller that wants to keep the row scroll must
    // read it before and set it again after.
    p->aTabs.clear();
    p->pActor = pActor;
    // The GUID is kept beside the pointer so that OnFrame can find out whether the actor still
    // exists without reading through the pointer.
    p->actorGUID = pActor ? pActor->GetGUID() : 0;
    if (pActor && rpgDiscipline_pGroups) {
        // Walking the group table, and within it each group's entries, gives tabs and rows a fixed
        // order that does not depend on the order of the actor's own list.
        for (uint32_t gi = 0; gi < rpgDiscipline_pGroups->numGroups; ++gi) {
            RpgDisciplineGroup* pGroup = rpgDiscipline_pGroups->GetGroup(gi);
            if (!pGroup || !OwnsGroup(pActor, pGroup)) continue;
            DisciplineTab t;
            t.pGroup = pGroup;
            for (RpgDisciplineEntry* e = pGroup->pFirst; e; e = e->pNextInGroup)
                if (RpgDisciplineInstance* d = pActor->FindDisciplineByEntry(e)) t.rows.push_back(d);
            p->aTabs.push_back(std::move(t));
        }
        for (RpgDisciplineInstance* d = pActor->pDisciplines; d; d = d->pNext) {
            // The rules keep the mark on a discipline not yet learned.
            if (!(d->flags & DISCINST_FLAG_UNOPENED) || d->level < 0) continue;
            // Cleared before the tests below, so a discipline is announced at most once, and one
            // learned while the pane is closed loses its mark without sound or message.
            d->flags &= ~DISCINST_FLAG_UNOPENED;
            if (!IsShown() || !d->pEntry || !d->pEntry->pGroup) continue;
            cuiSound_Play(CUISOUND_NEWDISCIPLINE);
            char args[64] = {};
            gameString_AppendArgument(args, sizeof args, 'd', d->pEntry->pGroup->name);
            if (cuiStatusBar_pOutput)
                cuiStatusBar_pOutput->AddItem(gameString_Format("RPG_DISCIPLINELEARNED", args), 0, MESSAGE_YELLOW);
        }
        // An actor that is no player has no remembered view and starts at the first tab. For a
        // player the indices are restored only while the pane is shown; otherwise they stay, and
        // CurrentTab's range test covers a list that has become shorter.
        GamePlayer* pl = PlayerOf(pActor);
        if (!pl) {
            p->currentTab = 0;
            p->firstVisibleTab = 0;
        } else if (IsShown()) {
            const int count = static_cast<int>(p->aTabs.size());
            int tab = pl->bytes[0];
            // A remembered tab 6 with only 4 groups becomes 3, the last one.
            p->currentTab = count == 0 ? 0 : tab >= count ? count - 1 : tab;
            SetTabScroll(pl->bytes[1]);
        }
    }
    Display();
    if (pStatusBar) pStatusBar->SetDisciplines(pActor);
}

// Gives the position on the screen from 0 to 4, or -1 for an element that is not one of the tab
// boxes.
int VisibleIndexOf(const UiElement* pBox)
{
    for (int i = 0; i < CUIDISC_MAX_VISIBLE_TABS; ++i)
        if (g.apUiTabs[i] == pBox) return i;
    return -1;
}

// Selects the pressed tab, remembers it for a player and draws the pane again.
void OnTabPress(UiElement* pElement, int)
{
    if (!STD_ASSERT(pElement) || !cuiDiscipline_pPane) return;
    // Both the check box and the icon on it call this; a press on the icon is traced to the box
    // through its parent.
    UiElement* pBox = pElement->type == UIELEMENTTYPE_CHECKBOX ? pElement : pElement->pParent;
    const int i = VisibleIndexOf(pBox);
    if (i < 0 || pBox->IsHidden()) return;
    DisciplinePane* p = cuiDiscipline_pPane;
    const int count = static_cast<int>(p->aTabs.size());
    // With the first visible tab at 1, a press on position 2 selects tab 3. The limit below keeps
    // the index inside the list.
    int tab = p->firstVisibleTab + i;
    p->currentTab = tab >= count ? count - 1 : tab;
    GamePlayer* pl = PlayerOf(p->pActor);
    if (pl) pl->bytes[0] = static_cast<uint8_t>(p->currentTab < 0 ? 0 : p->currentTab);
    // A press on the outermost position also scrolls by one, which brings the next hidden tab into
    // view. The selection is an index into all tabs, so the scroll does not change it, and
    // SetTabScroll stops at either end.
    if (i == 0) SetTabScroll(p->firstVisibleTab - 1);
    else if (i == CUIDISC_MAX_VISIBLE_TABS - 1) SetTabScroll(p->firstVisibleTab + 1);
    Display();
    if (pStatusBar) pStatusBar->SetDisciplines(p->pActor);
}

// Works from the word ShowTabs left on the box. The icon has no word of its own for this, so its
// parent's is read.
void TabHint(UiElement* pElement, UiTextBox* pSmall, int)
{
    if (!pElement) return;
    UiElement* pBox = pElement->type == UIELEMENTTYPE_CHECKBOX ? pElement : pElement->pParent;
    const RpgDisciplineGroup* pGroup = pBox ? reinterpret_cast<const RpgDisciplineGroup*>(pBox->userWord) : nullptr;
    if (!pGroup || !pStatusBar || !pSmall) return;
    pStatusBar->ShowDescription(CUI_DESC_SMALL);
    pSmall->AddText(pGroup->pText ? pGroup->pText : pGroup->name, 0);
}

// One callback serves four buttons, told apart by their pointers; -1 goes toward the start of the
// list and 1 toward its end.
void OnScroll(UiElement* pElement, int)
{
    if (pElement == g.pTabScrollLeft) cuiDiscipline_ScrollTabs(-1);
    else if (pElement == g.pTabScrollRight) cuiDiscipline_ScrollTabs(1);
    else if (pElement == g.pRowScrollUp) cuiDiscipline_ScrollRows(-1);
    else if (pElement == g.pRowScrollDown) cuiDiscipline_ScrollRows(1);
}

int RowOf(const UiElement* pButton)
{
    for (int i = 0; i < CUIDISC_MAX_VISIBLE_SLOTS; ++i)
        if (g.apAdvancementButtons[i] == pButton) return i;
    return -1;
}

// Raises the discipline in the row of the pressed button. The row's slot says which one it is, so
// this relies on ShowRows having filled the slot that belongs to the button.
void OnRaiseDiscipline(UiElement* pElement, int)
{
    const int i = RowOf(pElement);
    GamePlayer* pl = rpgAdvance_pPlayer;
    if (!STD_ASSERT(AdvancementMode() && pl && i >= 0) || !g.apSlots[i] || !STD_ASSERT(g.apSlots[i]->pDiscipline)) return;
    const RpgDisciplineInstance* d = g.apSlots[i]->pDiscipline;
    DisciplineTab* t = CurrentTab();
    // Read before Rebuild, which destroys the tab that t points to.
    const int first = t ? t->firstVisible : 0;
    rpgAdvance_RaiseDiscipline(pl, d->pEntry->name);
    Rebuild(pl);
    // Rebuild has already drawn the rows from the top, so the old scroll is set on the new tab and
    // everything is drawn once more.
    SetRowScroll(CurrentTab(), first);
    Display();
    // The cursor still rests on the button whose discipline has just changed, so its hint is asked
    // for again.
    cui_RefreshRollover();
}

void RaiseDisciplineHint(UiElement* pElement, UiTextBox* pSmall, int)
{
    const int i = RowOf(pElement);
    GamePlayer* pl = rpgAdvance_pPlayer;
    if (i < 0 || !pl || !g.apSlots[i] || !g.apSlots[i]->pDiscipline || !pStatusBar || !pSmall) return;
    const RpgDisciplineInstance* d = g.apSlots[i]->pDiscipline;
    pStatusBar->ShowDescription(CUI_DESC_BOTH);
    // Fills the boxes first; the cost line is then added below the discipline's own text.
    d->FillRollover(pSmall, pStatusBar->pDescription1);
    const int32_t cost = rpgAdvance_GetDisciplineCost(pl, d->pEntry->name);
    // A cost of -1 means there is no price to show. Leaving here also keeps -1 out of the unsigned
    // comparison below, where it would become a huge number.
    if (cost == -1 || !pStatusBar->pDescription1) return;
    char args[96] = {};
    gameString_AppendArgument(args, sizeof args, 's', d->pEntry->name);
    const size_t len = std::strlen(args);
    // Adds a number argument behind the text argument: a cost of 250 is appended as "%d250". The
    // length already used is taken off the buffer's size, so the text cannot run past it.
    std::snprintf(args + len, sizeof args - len, "%%d%d", cost);
    // Red when the player's experience does not cover the cost, white when it does; an exact match
    // is enough.
    const uint32_t color = pl->experience < static_cast<uint32_t>(cost) ? 0xFFFF0000 : 0xFFFFFFFF;
    pStatusBar->pDescription1->AddItem(gameString_Format("UI_ADVANCEMENT_DISCCOST", args), 0, color);
}

// A pane shown for an actor that is deleted closes.
void OnFrame(UiMenu*)
{
    DisciplinePane* p = cuiDiscipline_pPane;
    // The stored pointer is only compared, never read through, because the actor may be gone. A
    // GUID that finds nothing or another thing means the pane has lost its actor.
    if (!p || !p->pActor || gameThing_FindByGUID(p->actorGUID) == p->pActor) return;
    // The actor and its rows are dropped before the menu closes, so nothing run by the close can
    // meet them.
    p->pActor = nullptr;
    p->aTabs.clear();
    cuiDiscipline_Close();
}

// Ticks the status bar's button to match the pane, then picks the actor: the advancing player in
// advancement mode, otherwise the one under control. The button is tested for its type because it
// is cast to a check box.
void OnOpen(UiMenu*)
{
    if (pStatusBar && pStatusBar->pDisciplineButton && pStatusBar->pDisciplineButton->type == UIELEMENTTYPE_CHECKBOX)
        static_cast<UiCheckBox*>(pStatusBar->pDisciplineButton)->SetChecked(1);
    if (AdvancementMode()) {
        Rebuild(rpgAdvance_pPlayer);
    } else {
        Rebuild(GetCurrentControl());
        if (pStatusBar && pStatusBar->pCurMenu && !pStatusBar->pCurMenu->IsOpen()) pStatusBar->pCurMenu->Open();
    }
    cui_UpdateViewport();
}

void OnClose(UiMenu*)
{
    if (pStatusBar && pStatusBar->pDisciplineButton && pStatusBar->pDisciplineButton->type == UIELEMENTTYPE_CHECKBOX)
        static_cast<UiCheckBox*>(pStatusBar->pDisciplineButton)->SetChecked(0);
    cui_UpdateViewport();
}

}  // namespace

// Returns 1 when the menu is loaded, also when it was before, and 0 when its file is missing.
// Single elements that are missing do not make it fail.
int cuiDiscipline_Startup(int bAltSkin)
{
    if (cuiDiscipline_pMenu) return 1;
    cuiDiscipline_pMenu = cui_LoadMenu("ui\\disciplinePane.kui", bAltSkin);
    if (!cuiDiscipline_pMenu) {
        stdDebug_ReportMissingFile("ui\\disciplinePane.kui", "ui");
        return 0;
    }
    UiMenu* m = cuiDiscipline_pMenu;
    m->pfnOpen = OnOpen;
    m->pfnClose = OnClose;
    m->pfnFrame = OnFrame;
    m->pfnKeyHandler = cuiStatusBar_PaneKeyHandler;
    g = Elements{};
    g.pGroupName = m->FindTextBox("discgroupname");
    for (int i = 0; i < CUIDISC_MAX_VISIBLE_SLOTS; ++i) {
        // FindElement returns any type of element, so the type is tested before the cast; a wrong
        // one is treated as missing.
        UiElement* pSlot = Find(&UiMenu::FindElement, "slot%d", i);
        g.apSlots[i] = pSlot && pSlot->type == CUIELEMENTTYPE_DISCIPLINESLOT ? static_cast<disciplineslot*>(pSlot) : nullptr;
        if (g.apSlots[i]) {
            // The kind sets these apart from the status bar's slots: cuiDiscipline_OnIconDrop
            // binds only onto hot slots, so a drop here changes nothing.
            g.apSlots[i]->slotKind = DISCIPLINESLOT_PANE;
            g.apSlots[i]->pfnHint = cuiDiscipline_SlotHint;
        }
        g.apSlotTexts[i] = Find(&UiMenu::FindTextBox, "slot%dtext", i);
        g.apAdvancementButtons[i] = Find(&UiMenu::FindButton, "advdisc%d", i);
        if (UiButton* b = g.apAdvancementButtons[i]) {
            b->SetCallback(UICALLBACK_LEFTCLICK, OnRaiseDiscipline);
            b->pfnHint = RaiseDisciplineHint;
            // Raise buttons start hidden; ShowRows brings them out in advancement mode for rows
            // that hold a discipline.
            b->Hide();
        }
        g.apSlotDots[i] = Find(&UiMenu::FindImageArray, "slot%ddots", i);
        // Loads "discLevels0" to "discLevels5" at the same indices, which is what lets ShowRows
        // use the number of dots as the image number.
        for (int d = 0; d < CUIDISC_NUM_DOT_IMAGES && g.apSlotDots[i]; ++d) {
            char name[32];
            std::snprintf(name, sizeof name, "discLevels%d", d);
            STD_ASSERT(g.apSlotDots[i]->LoadImage(d, name));
        }
        if (g.apSlotDots[i]) g.apSlotDots[i]->SetImage(0);
    }
    for (int i = 0; i < CUIDISC_MAX_VISIBLE_TABS; ++i) {
        g.apUiTabs[i] = Find(&UiMenu::FindCheckBox, "disctab%d", i);
        g.apUiTabIcons[i] = Find(&UiMenu::FindElement, "disctabicon%d", i);
        // The box and its icon get the same callbacks, since the icon lies on the box and takes
        // presses meant for it.
        for (UiElement* e : {static_cast<UiElement*>(g.apUiTabs[i]), g.apUiTabIcons[i]}) {
            if (!e) continue;
            e->SetCallback(UICALLBACK_LEFTPRESS, OnTabPress);
            e->pfnHint = TabHint;
        }
        if (g.apUiTabs[i]) g.apUiTabs[i]->Hide();
    }
    g.pTabScrollLeft = m->FindButton("disctabscroll1");
    g.pTabScrollRight = m->FindButton("disctabscroll2");
    g.pRowScrollUp = m->FindButton("discscroll1");
    g.pRowScrollDown = m->FindButton("discscroll2");
    for (UiButton* b : {g.pTabScrollLeft, g.pTabScrollRight, g.pRowScrollUp, g.pRowScrollDown})
        if (b) b->SetCallback(UICALLBACK_LEFTCLICK, OnScroll);
    // Made last: the functions above return early while the pane is null, so none works on
    // elements only half looked up.
    cuiDiscipline_pPane = new DisciplinePane();
    return 1;
}

// Every pointer is null afterwards, so a second call does nothing and Startup can load the menu
// again.
void cuiDiscipline_Shutdown()
{
    // The tab icons show surfaces taken from the discipline groups; they are let go before the
    // elements are deleted with the menu.
    for (UiElement* e : g.apUiTabIcons)
        if (e) e->SetBorrowedSurface(nullptr);
    if (cuiDiscipline_pMenu) {
        // Without its callback the close does not run OnClose, which would reach for the status
        // bar and the viewport.
        cuiDiscipline_pMenu->pfnClose = nullptr;
        cuiDiscipline_pMenu->Close();
        delete cuiDiscipline_pMenu;
    }
    cuiDiscipline_pMenu = nullptr;
    delete cuiDiscipline_pPane;
    cuiDiscipline_pPane = nullptr;
    g = Elements{};
}

bool cuiDiscipline_IsOpen() { return IsShown(); }

void cuiDiscipline_Open()
{
    if (cuiDiscipline_pMenu && !IsShown()) cuiDiscipline_pMenu->Open();
}

void cuiDiscipline_Close()
{
    if (cuiDiscipline_pMenu && (cuiDiscipline_pMenu->flags & UIMENU_OPEN)) cuiDiscipline_pMenu->Close();
}

void cuiDiscipline_Toggle()
{
    if (IsShown()) cuiDiscipline_Close();
    else cuiDiscipline_Open();
}

// For when an actor's disciplines have changed. It also works with the pane closed, and the actor
// given becomes the pane's actor.
void cuiDiscipline_Refresh(GameActor* pActor) { Rebuild(pActor); }

// Does not make the tabs anew, so a discipline gained or lost needs cuiDiscipline_Refresh. The
// status bar is updated even with the pane closed, and for the actor under control, who need not
// be the one the pane shows.
void cuiDiscipline_RefreshSlots()
{
    if (IsShown() && cuiDiscipline_pPane) {
        // The shown player's remembered tab and scroll.
        if (GamePlayer* pl = PlayerOf(cuiDiscipline_pPane->pActor)) {
            const int count = static_cast<int>(cuiDiscipline_pPane->aTabs.size());
            cuiDiscipline_pPane->currentTab = count == 0 ? 0 : pl->bytes[0] >= count ? count - 1 : pl->bytes[0];
            SetTabScroll(pl->bytes[1]);
        }
        Display();
    }
    if (pStatusBar) pStatusBar->SetDisciplines(GetCurrentControl());
}

// Takes the instance out of every place here that may point to it: the pane's slots, the status
// bar's slots, the tabs' rows and the cursor. It reads the instance's entry at the end, so call it
// while the instance still exists.
void cuiDiscipline_RemoveDiscipline(RpgDisciplineInstance* pInstance)
{
    if (!pInstance) return;
    auto clear = [pInstance](disciplineslot* s) {
        if (s && s->pDiscipline == pInstance) {
            s->pDiscipline = nullptr;
            s->Redraw();
        }
    };
    for (disciplineslot* s : g.apSlots) clear(s);
    if (pStatusBar) {
        for (disciplineslot* s : pStatusBar->apDisciplineHotSlots) clear(s);
        clear(pStatusBar->pCurDisciplineSlot);
    }
    if (DisciplinePane* p = cuiDiscipline_pPane) {
        // After an erase the index steps back so that the row moved into the gap is looked at too.
        // At row 0 the unsigned index wraps round and the loop's increment brings it back to 0. A
        // tab left without rows stays until the next Rebuild.
        for (DisciplineTab& t : p->aTabs)
            for (size_t i = 0; i < t.rows.size(); ++i)
                if (t.rows[i] == pInstance) t.rows.erase(t.rows.begin() + static_cast<long>(i--));
    }
    // An icon of this discipline still being dragged is dropped, as there would be nothing left to
    // bind.
    if (pInstance->pEntry && uiCursor_pCurIcon && uiCursor_pCurIcon == pInstance->pEntry->pIcon) cui_ResetCursor();
}

void cuiDiscipline_SlotHint(UiElement* pElement, UiTextBox* pSmall, int)
{
    if (!STD_ASSERT(pElement && pElement->type == CUIELEMENTTYPE_DISCIPLINESLOT)) return;
    const disciplineslot* pSlot = static_cast<const disciplineslot*>(pElement);
    if (!pStatusBar || !pSmall) return;
    // An empty slot tells nothing: what the boxes told of the slot before
    // it goes.
    if (!pSlot->pDiscipline) {
        if (pStatusBar->bDescShown) pStatusBar->HideDescription(0);
        return;
    }
    pStatusBar->ShowDescription(pStatusBar->IsCurrentMenu(pElement) ? CUI_DESC_SMALLTHENLARGE : CUI_DESC_BOTH);
    pSlot->pDiscipline->FillRollover(pSmall, pStatusBar->pDescription1);
}

// Ends a drag. The discipline is bound only when the icon lies over a hot slot and belongs to the
// actor under control; in the other cases the cursor just lets the icon go.
void cuiDiscipline_OnIconDrop(UiElement* pElement, int)
{
    if (!pElement || pElement != uiCursor_pCurIcon) return;
    auto* pIcon = static_cast<UiIcon*>(pElement);
    UiElement* pUnder = uiMain_pHoverElement;
    GameActor* pControl = GetCurrentControl();
    if (pUnder && pUnder->type == CUIELEMENTTYPE_DISCIPLINESLOT &&
        static_cast<disciplineslot*>(pUnder)->slotKind == DISCIPLINESLOT_HOT && pControl && pStatusBar &&
        STD_ASSERT(pIcon->iconGrids & CUIDISC_ICONGRID_SLOT)) {
        auto* pSlot = static_cast<disciplineslot*>(pUnder);
        // Turns the slot into its hot key number; reaching the count of slots means it is not in
        // the status bar's row.
        int hotKey = 0;
        while (hotKey < CUISTATUSBAR_NUM_HOTSLOTS && pStatusBar->apDisciplineHotSlots[hotKey] != pSlot) ++hotKey;
        // The icon does not say whose it is, so the owner is found by comparing it with the icon
        // of each discipline's entry.
        RpgDisciplineInstance* pInstance = nullptr;
        for (RpgDisciplineInstance* d = pControl->pDisciplines; d; d = d->pNext)
            if (d->pEntry && d->pEntry->pIcon == pIcon) pInstance = d;
        if (STD_ASSERT(hotKey != CUISTATUSBAR_NUM_HOTSLOTS) && pInstance) {
            // -1 means bound to no key. This covers the discipline the slot shows, and the loop
            // below covers any other that still has the number.
            if (pSlot->pDiscipline && pSlot->pDiscipline != pInstance) pSlot->pDiscipline->slot = -1;
            // One discipline on each key: whichever held this key lets it go.
            for (RpgDisciplineInstance* d = pControl->pDisciplines; d; d = d->pNext)
                if (d->slot == hotKey && d != pInstance) d->slot = -1;
            // A discipline has a single slot number, so one moved from key 1 to key 3 loses key 1
            // by this line alone.
            pInstance->slot = hotKey;
            pSlot->pDiscipline = pInstance;
            cui_ResetCursor();
            cuiDiscipline_RefreshSlots();
            cui_RefreshRollover();
            return;
        }
    }
    cui_ResetCursor();
}

// Only the rows are drawn again, as the tabs do not depend on the row scroll.
void cuiDiscipline_ScrollRows(int delta)
{
    DisciplineTab* t = CurrentTab();
    if (!t) return;
    SetRowScroll(t, t->firstVisible + delta);
    ShowRows();
}

// The selected tab and its rows stay. When the scroll moves that tab out of view, the group name
// is left blank, because ShowTabs writes it only for a visible tab.
void cuiDiscipline_ScrollTabs(int delta)
{
    if (!cuiDiscipline_pPane) return;
    SetTabScroll(cuiDiscipline_pPane->firstVisibleTab + delta);
    ShowTabs();
}
