/*
 * Builds and drives the status bar in its three modes: single player, network client and network
 * server. cuiStatusBar_Startup chooses the mode from the network role, and the one CuiStatusBar,
 * reached through pStatusBar, loads the layouts and has BindMenu look up their elements and attach
 * the callbacks. The network menus share one set of message, chat and pane-button elements, which
 * are moved to a menu before it is bound. A frame hook keeps the vitals and the delayed
 * description box current. Party slots are filled in member order without gaps, in the portraits
 * and the bars alike.
 */
#include "Game/UI/cuiAdvancement.h"
#include "Game/UI/cuiMap.h"
#include "Game/UI/cuiStatusBar.h"

#include <cstdio>
#include <initializer_list>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiCharacter.h"
#include "Game/UI/cuiElements.h"
#include "Game/UI/cuiHeads.h"
#include "Game/UI/cuiInventory.h"
#include "Game/UI/cuiMainMenu.h"
#include "Game/UI/cuiQuest.h"
#include "Game/UI/cuiSound.h"
#include "Game/UI/cuiStatusBarMP.h"
#include "Game/UI/cuiSTActorPane.h"
#include "Game/UI/cuiStatusBarST.h"
#include "Game/Net/netGame.h"
#include "Game/UI/cuiVault.h"
#include "Gameutil/gameString.h"
#include "UI/uiEdit.h"
#include "UI/uiMain.h"
#include "Game/RPG/rpgAdvance.h"
#include "Game/RPG/rpgBuySell.h"
#include "Game/Sim/simCamera.h"
#include "Game/Sim/simControl.h"
#include "UI/uiButton.h"
#include "UI/uiIcon.h"
#include "Game/UI/cuiBuySell.h"
#include "Game/UI/cuiDiscipline.h"
#include "Game/RPG/rpgDiscipline.h"
#include "UI/uiCheckBox.h"
#include "UI/uiImageArray.h"
#include "UI/uiMenu.h"
#include "UI/uiProgressBar.h"
#include "UI/uiTextBox.h"
#include "base/stdDebug.h"
#include "platform/platTime.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/UI/cuiCursor.h"
#include "base/stdInput.h"
#include "Game/Sim/simControl.h"
#include "math/mathVector.h"

CuiStatusBar* pStatusBar = nullptr;
UiTextBox* cuiStatusBar_pOutput = nullptr;
// Gates the clicks on portraits only. DisableButtons clears it through bit 2; EnableButtons and
// cuiStatusBar_Shutdown set it again.
int cuiStatusBar_bButtonsEnabled = 1;
// The cuiStatusBarSP pointers are filled by cuiStatusBarSP_Open and cleared by
// cuiStatusBarSP_Close, so they are null under a network bar.
UiMenu* cuiStatusBarSP_pMenu = nullptr;
UiTextBox* cuiStatusBarSP_pTextBox = nullptr;
UiElement* cuiStatusBarSP_pTextScroll = nullptr;
UiCheckBox* cuiStatusBarSP_pAttackRadio = nullptr;
UiCheckBox* cuiStatusBarSP_pNeutralRadio = nullptr;
UiCheckBox* cuiStatusBarSP_pDefenseRadio = nullptr;
UiElement* cuiStatusBarSP_pRegroupButton = nullptr;

namespace {

constexpr float kFadeSeconds = 0.3f;

void OnBarOpen(UiMenu*)
{
    cui_UpdateViewport();
    if (pStatusBar) pStatusBar->RefreshPartySlots();
}

// The pane buttons toggle their pane.
void OnDisciplineButton(UiElement*, int) { cuiDiscipline_Toggle(); }

// The bar's layouts come from the data: a missing one is reported and that
// part of the bar is left out, the rest works.
UiMenu* LoadLayout(const char* pName, int bSkin)
{
    UiMenu* pMenu = cui_LoadMenu(pName, bSkin);
    if (!pMenu) stdDebug_ReportMissingFile(pName, "ui");
    return pMenu;
}

// Looks up an element by a numbered name through the finder passed in: "statushealth%d" with 2
// asks for "statushealth2".
template <typename T>
T* FindNumbered(UiMenu* pMenu, T* (UiMenu::*pfnFind)(const char*) const, const char* pFormat, int n)
{
    char name[UIELEMENT_NAME_LEN];
    std::snprintf(name, sizeof name, pFormat, n);
    return (pMenu->*pfnFind)(name);
}

// Shows a bar of the slot with the value, scaled to its largest.
void SetBar(UiProgressBar* pBar, float value, float maximum)
{
    if (!pBar) return;
    // A maximum of zero or less would give the bar an empty range, so 100 stands in for it.
    pBar->SetRange(0.0f, maximum > 0.0f ? maximum : 100.0f);
    pBar->SetValue(value);
    if (pBar->IsHidden()) pBar->Show();
}

// A bar gives the panel under it back (its hide image): a slot whose member
// has gone shows no frozen bars.
void HideBar(UiProgressBar* pBar)
{
    // The vitals are refreshed every frame; the test keeps the panel from being restored again
    // each time.
    if (pBar && !pBar->IsHidden()) pBar->HideAndRestore();
}

// The pane buttons toggle their panes.
void OnInventoryButton(UiElement*, int) { cuiInv_Toggle(); }
void OnCharacterButton(UiElement*, int) { cuiChar_Toggle(); }
void OnQuestButton(UiElement*, int) { cuiQuest_Toggle(); }
void OnMapButton(UiElement*, int) { cuiMap_Open(); }

// The shared elements of the network bars; the pane buttons only when asked.
void SharedElements(const CuiStatusBar& bar, bool bButtons, UiElement* (&out)[10])
{
    // Entries 5 to 9 stay null when the pane buttons are not asked for, so callers must test each
    // pointer.
    UiElement* a[10] = {cuiStatusBarMP_pTextBox, cuiStatusBarMP_pTextScroll, cuiStatusBarMP_pChatBox,
                        cuiStatusBarMP_pChatScroll, cuiStatusBarMP_pChatEdit};
    if (bButtons) {
        a[5] = bar.pInventoryButton;
        a[6] = bar.pCharacterButton;
        a[7] = bar.pMapButton;
        a[8] = bar.pQuestButton;
        a[9] = bar.pDisciplineButton;
    }
    for (int i = 0; i < 10; ++i) out[i] = a[i];
}

bool KeyHeld(int key) { return (stdInput_aKeys[key].down & 0x80) != 0; }

void Negative()
{
    if (pCuiCursor) pCuiCursor->FlashNegative();
}

// The player a party slot's element stands for: the hot spot of the slot
// holds it once the portraits are laid out.
GamePlayer* SlotPlayer(const UiElement* pElement)
{
    if (!pStatusBar || !pElement) return nullptr;
    // A hot spot's userWord is the player's pointer, while the other slot elements hold a slot
    // number there. Hot spots are therefore matched first; otherwise their pointer would be read
    // as a number.
    for (UiElement* pHot : pStatusBar->apHotspot)
        if (pHot && pHot == pElement) return reinterpret_cast<GamePlayer*>(pHot->userWord);
    // A frame or bar with userWord 2 leads to the player held by apHotspot[2]. A hidden hot spot
    // holds 0, which gives a null player.
    const uintptr_t slot = pElement->userWord;
    if (slot >= MAX_PARTY_SIZE || !pStatusBar->apHotspot[slot]) return nullptr;
    return reinterpret_cast<GamePlayer*>(pStatusBar->apHotspot[slot]->userWord);
}

// Without an item in hand, a click makes the member the current player. With one, the click tries
// to hand the item over and never changes the current player.
void OnPortraitClick(UiElement* pElement, int)
{
    if (!cuiStatusBar_bButtonsEnabled) return;
    GamePlayer* pPlayer = SlotPlayer(pElement);
    if (!STD_ASSERT(pElement) || !STD_ASSERT(pPlayer)) return;
    GameActor* pControl = GetCurrentControl();
    if (pPlayer == pControl) return;
    if (GameItem* pItem = pControl ? pControl->pHandItem : nullptr) {
        // A held item dropped on a portrait goes to that member when near.
        if (mathVector_Distance3(pControl->matrix.pos, pPlayer->matrix.pos) <= 400.0f) {
            // The item leaves the hand before the other player tries to take it. If that fails it
            // goes back into the hand, so it is not lost, and the negative cursor shows as it does
            // for a member farther than 400 units away.
            pControl->ClearHeldItem();
            if (pPlayer->PickUpItem(pItem, 0)) {
                pItem->PlayFoley(20, pPlayer, nullptr, 0);
                return;
            }
            pControl->SetHeldItem(pItem);
        }
        Negative();
        return;
    }
    rpgParty.SetCurrentPlayer(pPlayer);
}

// Casts on the member whose portrait is clicked: from a held scroll, or with empty hands from the
// current discipline. Either must carry bit 0x80 in its target flags. A held item that will not do
// shows the negative cursor, and the discipline is not tried in its place. Portraits do not
// respond while a trade is active.
void OnPortraitRightClick(UiElement* pElement, int)
{
    if (!cuiStatusBar_bButtonsEnabled || rpgBuySell_pActive) return;
    GamePlayer* pPlayer = SlotPlayer(pElement);
    GameActor* pControl = GetCurrentControl();
    if (!pPlayer || !pControl) return;
    if (GameItem* pItem = pControl->pHandItem) {
        const RpgDisciplineEntry* d = pItem->itemType == ITEM_TYPE_SCROLL ? pItem->pScrollDiscipline : nullptr;
        if (d && (d->targetFlags & 0x80)) pControl->ActionCast(pPlayer, nullptr, nullptr, 0, pItem);
        else Negative();
        return;
    }
    RpgDisciplineInstance* pCur = pControl->pCurDiscipline;
    if (pCur && pCur->pEntry && (pCur->pEntry->targetFlags & 0x80)) pControl->ActionCast(pPlayer, nullptr, pCur, 8, nullptr);
    else Negative();
}

void PortraitHint(UiElement* pElement, UiTextBox* pTextBox, int)
{
    GamePlayer* pPlayer = SlotPlayer(pElement);
    if (!pPlayer || !pTextBox || !pStatusBar) return;
    // ShowDescription empties the bar's description boxes, so the text has to be added after it.
    pStatusBar->ShowDescription(CUI_DESC_SMALL);
    pTextBox->AddText(pPlayer->GetName(), 0);
    cuiStatusBar_AddVitalsHint(pTextBox, pPlayer);
}

// Flips the member's selection. The slot's check box and its bars share this callback, and the
// refresh afterwards sets the check box to what rpgParty really holds.
void OnPartyToggle(UiElement* pElement, int)
{
    GamePlayer* pPlayer = SlotPlayer(pElement);
    if (!STD_ASSERT(pElement) || !STD_ASSERT(pPlayer)) return;
    rpgParty.SelectPlayer(rpgParty.IsSelected(pPlayer) ? 0 : 1, pPlayer, 0);
    if (pStatusBar) pStatusBar->RefreshPartySlots();
}

// Applies the pressed stance to the whole party, or only to the player under control while Ctrl or
// Shift is held. In the second case a controlled actor outside the party changes nothing but the
// radios and the sound.
void OnStanceRadio(UiElement* pElement, int)
{
    const uint32_t mode = pElement == cuiStatusBarSP_pAttackRadio    ? PARTYMODE_ATTACK
                          : pElement == cuiStatusBarSP_pDefenseRadio ? PARTYMODE_DEFENSE
                                                                     : PARTYMODE_NEUTRAL;
    cuiStatusBarSP_SetStance(static_cast<int>(mode));
    GameActor* pControl = GetCurrentControl();
    // The sound number is 136 plus the mode, so the PARTYMODE values and the order of these sounds
    // must stay in step.
    if (pControl && pControl->CanAct()) pControl->PlayFoley(136 + mode, nullptr, nullptr, 0);
    const bool bOne = KeyHeld(SIMKEY_LCONTROL) || KeyHeld(SIMKEY_RCONTROL) || KeyHeld(SIMKEY_LSHIFT) ||
                      KeyHeld(SIMKEY_RSHIFT);
    if (!bOne) {
        rpgParty.SetPartyMode(mode, nullptr, 0);
    } else if (pControl && pControl->IsPlayer() && rpgParty.InParty(static_cast<GamePlayer*>(pControl))) {
        rpgParty.SetPartyMode(mode, static_cast<GamePlayer*>(pControl), 1);
    }
}

// Selects the whole party, or deselects it with Shift held; the right button always deselects.
void OnRegroup(UiElement*, int)
{
    if (KeyHeld(SIMKEY_LSHIFT) || KeyHeld(SIMKEY_RSHIFT)) rpgParty.DeselectAll();
    else rpgParty.SelectAll();
    if (pStatusBar) pStatusBar->RefreshPartySlots();
}

void OnRegroupRight(UiElement*, int)
{
    rpgParty.DeselectAll();
    if (pStatusBar) pStatusBar->RefreshPartySlots();
}

}  // namespace

void cuiStatusBar_OnBarClose(UiMenu*)
{
    cui_CloseSidePanes();
    if (pStatusBar) pStatusBar->HideDescription(1);
}

// Each frame: the delayed large box, and the bars follow the party's health
// and blood as they change (a bar redraws only when its value moves).
void cuiStatusBar_OnBarFrame(UiMenu*)
{
    if (!pStatusBar) return;
    pStatusBar->UpdateDescription();
    cuiStatusBar_RefreshVitals();
    cuiInv_FollowControl();
}

CuiStatusBar::CuiStatusBar(int newMode) : mode(newMode)
{
    // Registered before anything is loaded, so that code reached from this constructor finds the
    // bar through pStatusBar. It is also why cuiStatusBar_Startup need not keep the pointer that
    // new returns.
    pStatusBar = this;
    const bool bNetwork = mode != STATUSBAR_MODE_SP;
    pDescLarge = LoadLayout(bNetwork ? "ui\\descLargeMP.kui" : "ui\\descLargeSP.kui", 0);
    if (bNetwork) pMPMenu = cuiStatusBarMP_Open();
    else pSPMenu = cuiStatusBarSP_Open(0);
    if (mode == STATUSBAR_MODE_SERVER) pSTMenu = cuiStatusBarST_Open();
    pDescSmall = LoadLayout("ui\\descSmall.kui", 0);
    if (pDescSmall) pDescription0 = pDescSmall->FindTextBox("desctext");
    if (pDescLarge) pDescription1 = pDescLarge->FindTextBox("desctext");
    // The boxes only tell: the mouse goes through them to what lies below.
    for (UiMenu* p : {pDescSmall, pDescLarge})
        if (p) p->flags |= UIMENU_NOHOVER | UIMENU_NOFOCUS;
    // The current menu may be null when its layout is missing, so users of pCurMenu have to test
    // it.
    pCurMenu = bNetwork ? pMPMenu : pSPMenu;
    if (pCurMenu) BindMenu(pCurMenu);
    // Gives the server a definite start: shared elements in the multiplayer menu, storyteller menu
    // closed, multiplayer menu open. Bars without a storyteller menu are only bound here, not
    // opened.
    if (pSTMenu) ShowMultiplayerBar();
}

CuiStatusBar::~CuiStatusBar()
{
    // As on a skin change: the inventory lets go of the quick-use slot, and
    // its items' icons leave it, before the menu holding it goes.
    cuiInv_SetQuickUseGrid(nullptr);
    pQuickUse = nullptr;
    if (pMPMenu) {
        // The shared elements go with the multiplayer bar, wherever they are.
        if (uiMain_GetKeyFocus() == cuiStatusBarMP_pChatEdit) uiMain_SetKeyFocus(nullptr);
        // The order counts: the elements come back first, then the storyteller bar closes, then
        // the multiplayer bar.
        AttachSharedElements(pMPMenu);
        if (pSTMenu) cuiStatusBarST_Close();
        pSTMenu = nullptr;
        cuiStatusBarMP_Close();
        pMPMenu = nullptr;
    }
    if (pSPMenu) cuiStatusBarSP_Close();
    delete pDescLarge;
    delete pDescSmall;
    cuiStatusBar_pOutput = nullptr;
    // The pointer is cleared only while it still names this bar.
    if (pStatusBar == this) pStatusBar = nullptr;
}

// Points the bar's members at the elements of one of its own menus and attaches their callbacks.
// It must run again whenever the shown menu changes or is reloaded, because the old pointers
// belong to the previous menu. For the storyteller menu the shared elements must already have been
// moved there, or the pane buttons are not found.
void CuiStatusBar::BindMenu(UiMenu* pMenu)
{
    if (!STD_ASSERT(pMenu && (pMenu == pSPMenu || pMenu == pMPMenu || pMenu == pSTMenu))) return;
    const bool bNetwork = pMenu != pSPMenu;
    cuiStatusBar_pOutput = bNetwork ? cuiStatusBarMP_pTextBox : pMenu->FindTextBox("sbtextbox");
    if (cuiStatusBar_pOutput) cuiStatusBar_pOutput->Show();
    // The pane buttons are where the shared elements are now; the slots and
    // the bars stay in the multiplayer bar.
    UiMenu* pButtons = pMenu;
    if (bNetwork && pMPMenu) pMenu = pMPMenu;
    pInventoryButton = pButtons->FindElement("sbinventorybutton");
    pCharacterButton = pButtons->FindElement("sbcharacterbutton");
    pQuestButton = pButtons->FindElement("sbquestbutton");
    pDisciplineButton = pButtons->FindElement("sbdisciplinebutton");
    pMapButton = pButtons->FindElement("sbmapbutton");
    if (pInventoryButton) pInventoryButton->SetCallback(UICALLBACK_LEFTPRESS, OnInventoryButton);
    if (pCharacterButton) pCharacterButton->SetCallback(UICALLBACK_LEFTPRESS, OnCharacterButton);
    if (pQuestButton) pQuestButton->SetCallback(UICALLBACK_LEFTPRESS, OnQuestButton);
    if (pMapButton) pMapButton->SetCallback(UICALLBACK_LEFTCLICK, OnMapButton);
    for (int i = 0; i < CUISTATUSBAR_NUM_HOTSLOTS; ++i) {
        char name[UIELEMENT_NAME_LEN];
        std::snprintf(name, sizeof name, "%s%d", "sbdiscipline", i);
        UiElement* p = pMenu->FindElement(name);
        // The layouts are data, so the type is checked before the cast. An element of another type
        // under this name counts as missing.
        apDisciplineHotSlots[i] =
            p && p->type == CUIELEMENTTYPE_DISCIPLINESLOT ? static_cast<disciplineslot*>(p) : nullptr;
        if (apDisciplineHotSlots[i]) {
            apDisciplineHotSlots[i]->slotKind = DISCIPLINESLOT_HOT;
            apDisciplineHotSlots[i]->pfnHint = cuiDiscipline_SlotHint;
        }
    }
    UiElement* pCur = pMenu->FindElement("sbcurrentdiscipline");
    pCurDisciplineSlot =
        pCur && pCur->type == CUIELEMENTTYPE_DISCIPLINESLOT ? static_cast<disciplineslot*>(pCur) : nullptr;
    if (pCurDisciplineSlot) {
        pCurDisciplineSlot->slotKind = DISCIPLINESLOT_CURRENT;
        pCurDisciplineSlot->pfnHint = cuiDiscipline_SlotHint;
    }
    if (pDisciplineButton) pDisciplineButton->SetCallback(UICALLBACK_LEFTPRESS, OnDisciplineButton);
    pQuickUse = pMenu->FindElement("sbquickuse");
    if (pQuickUse && pQuickUse->type == UIELEMENTTYPE_ICONGRID) {
        static_cast<UiIconGrid*>(pQuickUse)->iconGridId = CUISTATUSBAR_QUICKUSE_GRID;
        pQuickUse->SetCallback(UICALLBACK_LEFTPRESS, cuiItem_OnGridPress);
        // From here on the inventory knows this grid. It must be withdrawn with a null grid before
        // the menu is deleted, as the destructor and SetSPSkin do.
        cuiInv_SetQuickUseGrid(pQuickUse);
    }
    // Only the single-player bar has a slot for each party member. A network bar uses slot 0, and
    // the pointers of the remaining slots are set to null.
    int slots = pMenu == pSPMenu ? MAX_PARTY_SIZE : 1;
    for (int i = 0; i < MAX_PARTY_SIZE; ++i) {
        bool bHere = i < slots;
        apHealth[i] = bHere ? FindNumbered(pMenu, &UiMenu::FindProgressBar, "statushealth%d", i) : nullptr;
        apBlood[i] = bHere ? FindNumbered(pMenu, &UiMenu::FindProgressBar, "statusblood%d", i) : nullptr;
        apFrenzy[i] = bHere ? FindNumbered(pMenu, &UiMenu::FindProgressBar, "statusfrenzy%d", i) : nullptr;
        apMana[i] = bHere ? FindNumbered(pMenu, &UiMenu::FindProgressBar, "statusmana%d", i) : nullptr;
        apFaith[i] = bHere ? FindNumbered(pMenu, &UiMenu::FindProgressBar, "statusfaith%d", i) : nullptr;
        // Portrait frames, hot spots and selection boxes are looked up in the single-player menu
        // only.
        bool bSP = bHere && pMenu == pSPMenu;
        apIndicators[i] = bSP ? FindNumbered(pMenu, &UiMenu::FindImageArray, "statusindicators%d", i) : nullptr;
        apHotspot[i] = bSP ? FindNumbered(pMenu, &UiMenu::FindElement, "statushotspot%d", i) : nullptr;
        apParty[i] = bSP ? FindNumbered(pMenu, &UiMenu::FindCheckBox, "statusparty%d", i) : nullptr;
        if (!bSP) continue;
        // The bar's layout lays each frame before its hot spot, so the frame
        // comes after the hot spot among the bar's elements: it is drawn over
        // it and takes the mouse. Both answer as the portrait.
        for (UiElement* p : {static_cast<UiElement*>(apHotspot[i]), static_cast<UiElement*>(apIndicators[i])}) {
            if (!p) continue;
            p->SetCallback(UICALLBACK_LEFTPRESS, OnPortraitClick);
            p->SetCallback(UICALLBACK_RIGHTPRESS, OnPortraitRightClick);
            p->pfnHint = PortraitHint;
        }
        // The frame stores its slot number for SlotPlayer. The hot spot gets no number, because
        // RefreshPartySlots keeps the player's pointer there.
        if (apIndicators[i]) apIndicators[i]->userWord = static_cast<uintptr_t>(i);
        for (UiElement* p : {static_cast<UiElement*>(apParty[i]), static_cast<UiElement*>(apHealth[i]),
                             static_cast<UiElement*>(apBlood[i]), static_cast<UiElement*>(apFrenzy[i]),
                             static_cast<UiElement*>(apMana[i]), static_cast<UiElement*>(apFaith[i])}) {
            if (!p) continue;
            p->userWord = static_cast<uintptr_t>(i);
            p->SetCallback(UICALLBACK_LEFTPRESS, OnPartyToggle);
        }
    }
}

// Replaces the single-player menu by one loaded with the other skin. The new menu is bound but not
// opened, so the caller has to open it; OnBarOpen then fills the party slots. A network bar, or a
// skin already in use, is left alone.
void CuiStatusBar::SetSPSkin(int bSkin)
{
    if (mode != STATUSBAR_MODE_SP || bSkin == spSkin) return;
    // The quick-use slot's icons belong to their items: out of it before the
    // menu holding it goes.
    cuiInv_SetQuickUseGrid(nullptr);
    cuiStatusBarSP_Close();
    pSPMenu = cuiStatusBarSP_Open(bSkin);
    spSkin = bSkin;
    pCurMenu = pSPMenu;
    if (pCurMenu) {
        BindMenu(pCurMenu);
        return;
    }
    // Without its layout the bar shows nothing, and nothing points into the
    // menu that went.
    cuiStatusBar_pOutput = nullptr;
    pInventoryButton = pCharacterButton = pMapButton = pQuestButton = pDisciplineButton = pQuickUse = nullptr;
    for (disciplineslot*& p : apDisciplineHotSlots) p = nullptr;
    pCurDisciplineSlot = nullptr;
    for (int i = 0; i < MAX_PARTY_SIZE; ++i) {
        apHotspot[i] = nullptr;
        apIndicators[i] = nullptr;
        apHealth[i] = apBlood[i] = apFrenzy[i] = apMana[i] = apFaith[i] = nullptr;
        apParty[i] = nullptr;
    }
}

// Prepares the description boxes for new text, which the caller adds afterwards. Kind 2 shows the
// large box at once, kind 3 after CUISTATUSBAR_DESC_DELAY_MS, and any other kind shows the small
// box alone.
void CuiStatusBar::ShowDescription(int kind)
{
    // Advancement mode keeps its hints although the bar lies below it.
    if (!(pCurMenu && pCurMenu->IsOpen()) && !cuiAdvancement_bOpen) return;
    if (pDescription0) pDescription0->Clear();
    if (pDescription1) pDescription1->Clear();
    // A box lying under a newer layer is closed at once instead of being filled.
    if (pDescSmall && pDescSmall->IsOpen() && pDescSmall->IsBelowTopLayer()) {
        HideDescription(1);
        return;
    }
    // The boxes are already up: they have been emptied for the new text, and the fade must not
    // start over.
    if (bDescShown) return;
    bDescDelayed = 0;
    // The fade opens a closed box itself; one opened first would not fade.
    if (pDescSmall) pDescSmall->FadeIn(kFadeSeconds);
    if (kind == 2 && pDescLarge) {
        pDescLarge->FadeIn(kFadeSeconds);
    } else if (kind == 3) {
        bDescDelayed = 1;
        descShowTime = platTime_GetMilliseconds() + CUISTATUSBAR_DESC_DELAY_MS;
    }
    bDescShown = 1;
}

void CuiStatusBar::HideDescription(int bImmediate)
{
    // Both flags are dropped, so a large box still waiting for its delay does not appear later.
    bDescShown = 0;
    bDescDelayed = 0;
    for (UiMenu* p : {pDescSmall, pDescLarge}) {
        if (!p) continue;
        if (bImmediate) p->Close();
        else p->FadeOut(kFadeSeconds);
    }
}

void CuiStatusBar::UpdateDescription()
{
    // A pane opened while a description shows (the journal's or the
    // disciplines' button tells its name as it is pressed) comes after the
    // boxes in their layer and is drawn over them, hiding their text: the
    // boxes go back on top, as they are, fading or not.
    for (UiMenu* p : {pDescSmall, pDescLarge}) {
        // Only within the top layer: reopening moves a menu there.
        if (!p || !(p->flags & UIMENU_OPEN) || !p->pLayer || p->pLayer != uiMenu_pLayerStack) continue;
        bool bCovered = false;
        // Menus later in the layer are drawn over earlier ones, and the two boxes do not count as
        // covering each other. In the order small, large, pane both are covered; in the order
        // pane, small, large neither is.
        for (const UiMenu* q = p->pNext; q && !bCovered; q = q->pNext) bCovered = q != pDescSmall && q != pDescLarge;
        if (!bCovered) continue;
        // The fade flags are saved across Close and Open and put back, so that a fade under way
        // carries on.
        const uint32_t fade = p->flags & (UIMENU_FADEIN | UIMENU_FADEOUT);
        p->Close();
        p->Open();
        p->flags |= fade;
    }
    // The signed difference keeps the test right when the millisecond count wraps. With a show
    // time of 5 and a present time of 0xFFFFFFFB the difference is -10, so the box still waits.
    if (!bDescDelayed || static_cast<int32_t>(platTime_GetMilliseconds() - descShowTime) < 0) return;
    bDescDelayed = 0;
    if (pDescLarge) pDescLarge->FadeIn(kFadeSeconds);
}

// Lays out the single-player portraits anew: every slot is hidden, then one is shown for each
// member, centred as a row. It must run after each change of members or selection, because the hot
// spots keep the players' pointers that the click handlers use.
void CuiStatusBar::RefreshPartySlots()
{
    if (mode != STATUSBAR_MODE_SP) return;
    for (int i = 0; i < MAX_PARTY_SIZE; ++i) {
        if (apIndicators[i]) apIndicators[i]->Hide();
        if (apHotspot[i]) {
            apHotspot[i]->Hide();
            // Clearing the word makes SlotPlayer answer null for a slot that is no longer used.
            apHotspot[i]->userWord = 0;
        }
    }
    int n = 0;
    for (GamePlayer* p : rpgParty.aMembers) n += p ? 1 : 0;
    int32_t frameWidth = apIndicators[0] ? apIndicators[0]->width : 0;
    // Left edge of the first frame, chosen so that the whole row is centred. Were the centre 400,
    // the frame 60 wide and the step 80, three members would start at 400 - 30 - 80 = 290 and
    // stand at 290, 370 and 450.
    int32_t x = CUISTATUSBAR_PORTRAIT_CENTER - frameWidth / 2 - (n - 1) * (CUISTATUSBAR_PORTRAIT_STEP / 2);
    int slot = 0;
    for (GamePlayer* p : rpgParty.aMembers) {
        // Empty places are skipped without using up a slot: members at places 0 and 2 take slots 0
        // and 1. cuiStatusBar_RefreshVitals counts the same way, and the two must agree or the
        // bars would stand under the wrong portraits.
        if (!p) continue;
        if (apIndicators[slot]) {
            apIndicators[slot]->SetPosition(x, 2);
            apIndicators[slot]->Show();
        }
        if (apHotspot[slot]) {
            apHotspot[slot]->SetPosition(x, 4);
            apHotspot[slot]->Show();
            apHotspot[slot]->userWord = reinterpret_cast<uintptr_t>(p);
        }
        if (apParty[slot]) apParty[slot]->SetChecked(rpgParty.IsSelected(p) ? 1 : 0);
        x += CUISTATUSBAR_PORTRAIT_STEP;
        ++slot;
    }
    cuiStatusBar_RefreshVitals();
}

void CuiStatusBar::RefreshParty(GameActor* pActor)
{
    RefreshPartySlots();
    // The stance radios describe the player under control, so a change to another actor leaves
    // them as they are.
    if (mode != STATUSBAR_MODE_SP || !pActor || pActor != GetCurrentControl() || !pActor->IsPlayer()) return;
    const GamePlayer* pPlayer = static_cast<const GamePlayer*>(pActor);
    if (rpgParty.InParty(pPlayer)) cuiStatusBarSP_SetStance(static_cast<int>(rpgParty.GetPartyMode(pPlayer)));
}

void cuiStatusBarSP_SetStance(int stance)
{
    // The array order is the meaning of the stance number: 0 attack, 1 neutral, 2 defense.
    // OnStanceRadio passes PARTYMODE values straight in, so they must match. A number outside this
    // range unchecks all three.
    UiCheckBox* a[3] = {cuiStatusBarSP_pAttackRadio, cuiStatusBarSP_pNeutralRadio, cuiStatusBarSP_pDefenseRadio};
    for (int i = 0; i < 3; ++i)
        if (a[i]) a[i]->SetChecked(i == stance ? 1 : 0);
}

// Empties the hot slots first, then fills them from the actor's discipline list. A null actor
// therefore leaves the bar empty.
void CuiStatusBar::SetDisciplines(GameActor* pActor)
{
    for (disciplineslot* p : apDisciplineHotSlots) {
        if (!p) continue;
        p->pDiscipline = nullptr;
        p->Redraw();
    }
    if (pCurDisciplineSlot) {
        pCurDisciplineSlot->pDiscipline = pActor ? pActor->pCurDiscipline : nullptr;
        pCurDisciplineSlot->Redraw();
    }
    if (!pActor) return;
    // A discipline whose slot number lies outside the hot slots is not shown. If two claim the
    // same slot, the later one in the list takes it.
    for (RpgDisciplineInstance* d = pActor->pDisciplines; d; d = d->pNext)
        if (d->slot >= 0 && d->slot < CUISTATUSBAR_NUM_HOTSLOTS && apDisciplineHotSlots[d->slot])
            apDisciplineHotSlots[d->slot]->pDiscipline = d;
}

// Clears messages and chat, returns a server from the storyteller bar to the multiplayer bar, and
// stops the quest button's flashing.
void CuiStatusBar::Reset()
{
    if (cuiStatusBar_pOutput) cuiStatusBar_pOutput->Clear();
    if (cuiStatusBarMP_pChatBox) cuiStatusBarMP_pChatBox->Clear();
    if (mode == STATUSBAR_MODE_SERVER && pSTMenu && pCurMenu == pSTMenu) ShowMultiplayerBar();
    if (pQuestButton) pQuestButton->StopFlash();
}

bool CuiStatusBar::IsCurrentMenu(const UiElement* pElement) const
{
    return pElement && pCurMenu && pElement->pMenu == pCurMenu;
}

void CuiStatusBar::CloseAll()
{
    cuiDiscipline_Close();
    bDescShown = 0;
    bDescDelayed = 0;
    if (pDescSmall) pDescSmall->Close();
    if (pDescLarge) pDescLarge->Close();
    if (pCurMenu) pCurMenu->Close();
}

// The bits combine: 1 hides the pane buttons, 2 stops the clicks on portraits, 4 disables the gold
// button. A value of 5 hides the buttons and blocks the gold but leaves the portraits working.
void CuiStatusBar::DisableButtons(uint32_t bits)
{
    if (bits & 1) {
        // Each gives the panel under it back (its hide image), or it would
        // stay drawn there, dead to the mouse.
        for (UiElement* p : {pInventoryButton, pCharacterButton, pMapButton, pQuestButton, pDisciplineButton})
            if (p) p->HideAndRestore();
        if (cuiStatusBarMP_pSTButton) cuiStatusBarMP_pSTButton->HideAndRestore();
    }
    if (bits & 2) cuiStatusBar_bButtonsEnabled = 0;
    if ((bits & 4) && cuiInv_pGoldButton && cuiInv_pGoldButton->type == UIELEMENTTYPE_BUTTON)
        static_cast<UiButton*>(cuiInv_pGoldButton)->Disable();
}

// Undoes all three bits of DisableButtons together, whichever of them had been set.
void CuiStatusBar::EnableButtons()
{
    for (UiElement* p : {pInventoryButton, pCharacterButton, pMapButton, pQuestButton, pDisciplineButton})
        if (p) p->Show();
    // The storyteller's button is the host's only.
    if (cuiStatusBarMP_pSTButton && netGame.IsServer()) cuiStatusBarMP_pSTButton->Show();
    cuiStatusBar_bButtonsEnabled = 1;
    if (cuiInv_pGoldButton && cuiInv_pGoldButton->type == UIELEMENTTYPE_BUTTON)
        static_cast<UiButton*>(cuiInv_pGoldButton)->Enable();
}

// Lends the bar's message elements to the advancement menu so that messages stay visible there.
// LeaveAdvancement must follow to bring them back to the bar.
void CuiStatusBar::EnterAdvancement()
{
    if (!cuiAdvancement_pMenu) return;
    if (mode != STATUSBAR_MODE_SP) {
        // The network bars' messages take the place the bar keeps for the
        // single-player box.
        if (UiElement* pDummy = cuiAdvancement_pMenu->FindElement("advspdummy")) pDummy->Hide();
        // Only the messages and the chat move here; AttachSharedElements leaves the pane buttons
        // out for the advancement menu.
        AttachSharedElements(cuiAdvancement_pMenu);
        return;
    }
    for (UiElement* p : {static_cast<UiElement*>(cuiStatusBarSP_pTextBox), cuiStatusBarSP_pTextScroll})
        if (p && p->pMenu != cuiAdvancement_pMenu) cuiAdvancement_pMenu->MoveElement(nullptr, p);
}

void CuiStatusBar::LeaveAdvancement()
{
    // Without a current menu there is nowhere to return the elements to.
    if (!pCurMenu) return;
    if (mode != STATUSBAR_MODE_SP) {
        AttachSharedElements(pCurMenu);
        cuiHeads_SetMode(CUIHEADS_MODE_MP);
        return;
    }
    for (UiElement* p : {static_cast<UiElement*>(cuiStatusBarSP_pTextBox), cuiStatusBarSP_pTextScroll})
        if (p && p->pMenu != pCurMenu) pCurMenu->MoveElement(nullptr, p);
    cuiHeads_SetMode(CUIHEADS_MODE_SP);
}

// Does nothing unless this is a server bar with a storyteller menu, the vault is closed and the
// game allows moderation.
void CuiStatusBar::ShowStorytellerBar()
{
    if (mode != STATUSBAR_MODE_SERVER || !pSTMenu || cuiVault_bOpen) return;
    if (!(netGame.gameFlags & NETGAME_FLAG_STMODERATION)) return;
    if (pCurMenu != pSTMenu) {
        // The move comes before the binding, because BindMenu looks for the pane buttons by name
        // in the storyteller menu.
        AttachSharedElements(pSTMenu);
        BindMenu(pSTMenu);
        pCurMenu = pSTMenu;
        if (pMPMenu) pMPMenu->Close();
        pSTMenu->Open();
    }
    // This is also set when the storyteller bar was already the one showing.
    netGame.bStorytellerMode = (netGame.gameFlags & NETGAME_FLAG_STMODERATION) ? 1 : 0;
}

// Counterpart of ShowStorytellerBar with the same order of steps: move the elements, bind, make
// the menu current, then close the other one and open this one.
void CuiStatusBar::ShowMultiplayerBar()
{
    if (mode != STATUSBAR_MODE_SERVER || !pMPMenu) return;
    AttachSharedElements(pMPMenu);
    BindMenu(pMPMenu);
    pCurMenu = pMPMenu;
    if (pSTMenu) pSTMenu->Close();
    pMPMenu->Open();
    netGame.bStorytellerMode = 0;
    // The storyteller's focus comes back to the actor under control.
    SetCurrentFocus(GetCurrentControl());
}

void CuiStatusBar::AttachSharedElements(UiMenu* pMenu)
{
    if (!STD_ASSERT(pMenu && (pMenu == pSTMenu || pMenu == pMPMenu || pMenu == cuiAdvancement_pMenu))) return;
    UiElement* a[10];
    // The pane buttons are taken from this bar's own pointers, so those must still be the ones
    // from the last BindMenu.
    SharedElements(*this, pMenu != cuiAdvancement_pMenu, a);
    for (UiElement* p : a)
        if (p && p->pMenu != pMenu) pMenu->MoveElement(nullptr, p);
}

// Gives the keyboard to the chat edit or takes it away. Either way the edit ends up empty, so
// prepared text must be set afterwards.
void CuiStatusBar::FocusChat(int bOn)
{
    UiEdit* pEdit = cuiStatusBarMP_pChatEdit;
    if (!STD_ASSERT(mode != STATUSBAR_MODE_SP && pEdit)) return;
    if (bOn) {
        uiMain_SetKeyFocus(pEdit);
    } else {
        // The focus is given up only when the chat edit has it, so another field being typed in
        // keeps it.
        if (uiMain_GetKeyFocus() == pEdit) uiMain_SetKeyFocus(nullptr);
        pEdit->HideCaret();
    }
    pEdit->Clear();
}

void CuiStatusBar::SetChatText(const char* pText)
{
    if (cuiStatusBarMP_pChatEdit && pText) cuiStatusBarMP_pChatEdit->SetText(pText);
}

// Shows the storyteller's chosen thing on the server's bar: its name, or nothing for null. The
// possess box is ticked only when that thing is the actor under control.
void CuiStatusBar::SetTarget(GameThing* pThing)
{
    if (mode != STATUSBAR_MODE_SERVER || !pSTMenu) return;
    if (UiTextBox* box = cuiStatusBarST_pTargetDescription) {
        box->Clear();
        if (pThing) box->AddText(pThing->GetName(), 0);
    }
    if (UiCheckBox* box = cuiStatusBarST_pPossessCheck)
        box->SetChecked(pThing && pThing->IsActor() && pThing == GetCurrentControl() ? 1 : 0);
    cuiSTActorPane_Refresh();
}

// Sends the keys to whichever mode is on, tested in the order advancement, vault, trade. Each of
// these returns afterwards, so no game hot key gets through while it is on. Only then does the
// camera decide: hot keys in third person, a return of the camera in first person.
void cuiStatusBar_PaneKeyHandler(UiMenu*)
{
    if (cuiAdvancement_bOpen) {
        if (cui_KeyPressed(CUI_KEY_RETURN) || cui_KeyPressed(CUI_KEY_NUMPADENTER)) cuiAdvancement_Accept();
        else if (cui_KeyPressed(CUI_KEY_ESCAPE) && rpgAdvance_pPlayer) rpgAdvance_Undo(rpgAdvance_pPlayer);
        return;
    }
    if (cuiVault_bOpen) {
        if (cui_KeyPressed(CUI_KEY_ESCAPE)) cuiVault_Close();
        return;
    }
    if (rpgBuySell_pActive) {
        if (cui_KeyPressed(CUI_KEY_ESCAPE)) {
            cuiSound_Play(CUISOUND_PRESS);
            rpgBuySell_EndActive();
        }
        return;
    }
    SimCamera* cam = simCamera_pWorldCamera;
    if (!cam) return;
    if (cam->mode == SIMCAMERA_MODE_THIRDPERSON) simControl_ProcessHotKeys();
    else if (cam->mode == SIMCAMERA_MODE_FIRSTPERSON) simControl_RestoreCamera();
}

// Runs every frame and after each new layout of the party slots. In single player it walks the
// party; on a network bar it takes only the player under control, and if that actor is no player,
// all bars are hidden.
void cuiStatusBar_RefreshVitals()
{
    if (!pStatusBar) return;
    // A network bar's one slot shows the player under control.
    GamePlayer* apShown[MAX_PARTY_SIZE] = {};
    if (pStatusBar->mode == STATUSBAR_MODE_SP) {
        for (int i = 0; i < MAX_PARTY_SIZE; ++i) apShown[i] = rpgParty.aMembers[i];
    } else if (GameActor* a = GetCurrentControl(); a && a->IsPlayer()) {
        apShown[0] = static_cast<GamePlayer*>(a);
    }
    int slot = 0;
    for (GamePlayer* p : apShown) {
        if (!p || slot >= MAX_PARTY_SIZE) continue;
        if (pStatusBar->apIndicators[slot]) {
            // The leader's frame needs at least two members, so a player alone is not marked.
            bool bLeader = p == rpgParty.pCurrent && rpgParty.numMembers >= 2;
            pStatusBar->apIndicators[slot]->SetImage(bLeader ? 1 : 0);
        }
        SetBar(pStatusBar->apHealth[slot], p->health, p->maxHealth);
        // A human spends mana and keeps faith; the others blood and frenzy.
        if (p->actorType == 2) {
            SetBar(pStatusBar->apMana[slot], p->stats[RPG_STAT_MANA], p->stats[RPG_STAT_MANAPOOL]);
            SetBar(pStatusBar->apFaith[slot], p->stats[RPG_STAT_FAITH], 100.0f);
            // The pair not in use is hidden each time, because the slot may have shown a member of
            // the other kind before.
            HideBar(pStatusBar->apBlood[slot]);
            HideBar(pStatusBar->apFrenzy[slot]);
        } else {
            SetBar(pStatusBar->apBlood[slot], p->stats[RPG_STAT_BLOOD], p->stats[RPG_STAT_BLOODPOOL]);
            SetBar(pStatusBar->apFrenzy[slot], p->stats[RPG_STAT_FRENZY], 100.0f);
            HideBar(pStatusBar->apMana[slot]);
            HideBar(pStatusBar->apFaith[slot]);
        }
        ++slot;
    }
    // Slots without a member show no bars.
    for (; slot < MAX_PARTY_SIZE; ++slot) {
        for (UiProgressBar* pBar : {pStatusBar->apHealth[slot], pStatusBar->apBlood[slot], pStatusBar->apFrenzy[slot],
                                    pStatusBar->apMana[slot], pStatusBar->apFaith[slot]})
            HideBar(pBar);
    }
}

// Adds one line with the actor's three values, cut to whole numbers. A human with health 42.7,
// mana 10 and faith 80 gives the arguments "%h42%b10%f80". The marks are the same for both kinds,
// so %b carries mana or blood and %f carries faith or frenzy; the string key decides the wording.
void cuiStatusBar_AddVitalsHint(UiTextBox* pBox, const GameActor* pActor)
{
    if (!pBox || !pActor) return;
    const bool bHuman = pActor->actorType == 2;
    char args[64];
    std::snprintf(args, sizeof args, "%%h%d%%b%d%%f%d", static_cast<int>(pActor->health),
                  static_cast<int>(pActor->stats[bHuman ? RPG_STAT_MANA : RPG_STAT_BLOOD]),
                  static_cast<int>(pActor->stats[bHuman ? RPG_STAT_FAITH : RPG_STAT_FRENZY]));
    pBox->AddText(gameString_Format(bHuman ? "UI_STATUSIND_ROLLOVERHUMAN" : "UI_STATUSIND_ROLLOVERUNDYING", args), 0);
}

// The server is asked about first, so a machine that is both server and client gets the server's
// bar.
int cuiStatusBar_RoleMode()
{
    if (netGame.IsServer()) return STATUSBAR_MODE_SERVER;
    if (netGame.IsClient()) return STATUSBAR_MODE_CLIENT;
    return STATUSBAR_MODE_SP;
}

// May be called again at any time: a bar that already has the right mode is kept, with its
// messages.
void cuiStatusBar_Startup()
{
    const int newMode = cuiStatusBar_RoleMode();
    if (pStatusBar && pStatusBar->mode == newMode) return;
    // A role change makes the bar again: the old one goes first.
    if (pStatusBar) cuiStatusBar_Shutdown();
    new CuiStatusBar(newMode);
}

void cuiStatusBar_Shutdown()
{
    // Deleting a null bar does nothing, so this also works when no bar was ever built.
    delete pStatusBar;
    pStatusBar = nullptr;
    cuiStatusBar_pOutput = nullptr;
    cuiHeads_Release();
    cuiStatusBar_bButtonsEnabled = 1;
}

// Loads the single-player menu, sets its hooks and fills the cuiStatusBarSP pointers, but does not
// open it. A missing layout gives null, and elements missing from the layout leave null pointers
// that their users test.
UiMenu* cuiStatusBarSP_Open(int bSkin)
{
    UiMenu* pMenu = LoadLayout("ui\\statusBarSP.kui", bSkin);
    if (!pMenu) return nullptr;
    pMenu->pfnOpen = OnBarOpen;
    pMenu->pfnClose = cuiStatusBar_OnBarClose;
    pMenu->pfnFrame = cuiStatusBar_OnBarFrame;
    pMenu->pfnAfterDraw = cuiHeads_OnBarDrawn;
    pMenu->pfnKeyHandler = cuiStatusBar_PaneKeyHandler;
    cuiStatusBarSP_pMenu = pMenu;
    cuiStatusBarSP_pTextBox = pMenu->FindTextBox("sbtextbox");
    cuiHeads_SetMode(CUIHEADS_MODE_SP);
    cuiStatusBarSP_pTextScroll = pMenu->FindElement("sbscrollbar");
    cuiStatusBarSP_pAttackRadio = pMenu->FindCheckBox("sbattackradio");
    cuiStatusBarSP_pNeutralRadio = pMenu->FindCheckBox("sbneutralradio");
    cuiStatusBarSP_pDefenseRadio = pMenu->FindCheckBox("sbdefenseradio");
    for (UiCheckBox* p : {cuiStatusBarSP_pAttackRadio, cuiStatusBarSP_pNeutralRadio, cuiStatusBarSP_pDefenseRadio})
        if (p) p->SetCallback(UICALLBACK_LEFTPRESS, OnStanceRadio);
    cuiStatusBarSP_pRegroupButton = pMenu->FindElement("sbregroupbutton");
    if (cuiStatusBarSP_pRegroupButton) {
        // Selection runs on the left click and deselection on the right press;
        // cuiStatusBarSP_PressRegroup depends on the former.
        cuiStatusBarSP_pRegroupButton->SetCallback(UICALLBACK_LEFTCLICK, OnRegroup);
        cuiStatusBarSP_pRegroupButton->SetCallback(UICALLBACK_RIGHTPRESS, OnRegroupRight);
    }
    return pMenu;
}

void cuiStatusBarSP_Close()
{
    if (cuiStatusBarSP_pMenu) {
        // The close hook is taken off first; otherwise taking the bar down would also close the
        // side panes and reach back into the bar through pStatusBar.
        cuiStatusBarSP_pMenu->pfnClose = nullptr;
        cuiStatusBarSP_pMenu->Close();
        delete cuiStatusBarSP_pMenu;
    }
    cuiStatusBarSP_pMenu = nullptr;
    cuiStatusBarSP_pTextBox = nullptr;
    cuiStatusBarSP_pAttackRadio = cuiStatusBarSP_pNeutralRadio = cuiStatusBarSP_pDefenseRadio = nullptr;
    cuiStatusBarSP_pRegroupButton = nullptr;
    cuiHeads_Release();
    cuiStatusBarSP_pTextScroll = nullptr;
}
