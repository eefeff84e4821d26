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
#include "Game/UI/cuiQuest.h"
#include "Game/UI/cuiSound.h"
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

CuiStatusBar* pStatusBar = nullptr;
UiTextBox* cuiStatusBar_pOutput = nullptr;
int cuiStatusBar_bButtonsEnabled = 1;
UiMenu* cuiStatusBarSP_pMenu = nullptr;
UiTextBox* cuiStatusBarSP_pTextBox = nullptr;
UiElement* cuiStatusBarSP_pTextScroll = nullptr;

namespace {

constexpr float kFadeSeconds = 0.3f;

void OnBarOpen(UiMenu*)
{
    cui_UpdateViewport();
    if (pStatusBar) pStatusBar->RefreshPartySlots();
}

void OnBarClose(UiMenu*)
{
    cui_CloseSidePanes();
    if (pStatusBar) pStatusBar->HideDescription(1);
}

// Each frame: the delayed large box, and the bars follow the party's health
// and blood as they change (a bar redraws only when its value moves).
void OnBarFrame(UiMenu*)
{
    if (!pStatusBar) return;
    pStatusBar->UpdateDescription();
    cuiStatusBar_RefreshVitals();
    cuiInv_FollowControl();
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
    pBar->SetRange(0.0f, maximum > 0.0f ? maximum : 100.0f);
    pBar->SetValue(value);
    if (pBar->IsHidden()) pBar->Show();
}

void HideBar(UiProgressBar* pBar)
{
    if (pBar && !pBar->IsHidden()) pBar->Hide();
}

// The pane buttons toggle their panes.
void OnInventoryButton(UiElement*, int) { cuiInv_Toggle(); }
void OnCharacterButton(UiElement*, int) { cuiChar_Toggle(); }
void OnQuestButton(UiElement*, int) { cuiQuest_Toggle(); }

}  // namespace

CuiStatusBar::CuiStatusBar(int newMode) : mode(newMode)
{
    pStatusBar = this;
    // The network bars come with multiplayer; every role shows the
    // single-player bar until then.
    pDescLarge = LoadLayout("ui\\descLargeSP.kui", 0);
    pSPMenu = cuiStatusBarSP_Open(0);
    pDescSmall = LoadLayout("ui\\descSmall.kui", 0);
    if (pDescSmall) pDescription0 = pDescSmall->FindTextBox("desctext");
    if (pDescLarge) pDescription1 = pDescLarge->FindTextBox("desctext");
    // The boxes only tell: the mouse goes through them to what lies below.
    for (UiMenu* p : {pDescSmall, pDescLarge})
        if (p) p->flags |= UIMENU_NOHOVER | UIMENU_NOFOCUS;
    pCurMenu = pSPMenu;
    if (pCurMenu) BindMenu(pCurMenu);
}

CuiStatusBar::~CuiStatusBar()
{
    // As on a skin change: the inventory lets go of the quick-use slot, and
    // its items' icons leave it, before the menu holding it goes.
    cuiInv_SetQuickUseGrid(nullptr);
    pQuickUse = nullptr;
    cuiStatusBarSP_Close();
    delete pDescLarge;
    delete pDescSmall;
    cuiStatusBar_pOutput = nullptr;
    if (pStatusBar == this) pStatusBar = nullptr;
}

void CuiStatusBar::BindMenu(UiMenu* pMenu)
{
    if (!STD_ASSERT(pMenu && (pMenu == pSPMenu || pMenu == pMPMenu || pMenu == pSTMenu))) return;
    cuiStatusBar_pOutput = pMenu->FindTextBox("sbtextbox");
    if (cuiStatusBar_pOutput) cuiStatusBar_pOutput->Show();
    pInventoryButton = pMenu->FindElement("sbinventorybutton");
    pCharacterButton = pMenu->FindElement("sbcharacterbutton");
    pQuestButton = pMenu->FindElement("sbquestbutton");
    pDisciplineButton = pMenu->FindElement("sbdisciplinebutton");
    pMapButton = pMenu->FindElement("sbmapbutton");
    if (pInventoryButton) pInventoryButton->SetCallback(UICALLBACK_LEFTPRESS, OnInventoryButton);
    if (pCharacterButton) pCharacterButton->SetCallback(UICALLBACK_LEFTPRESS, OnCharacterButton);
    if (pQuestButton) pQuestButton->SetCallback(UICALLBACK_LEFTPRESS, OnQuestButton);
    for (int i = 0; i < CUISTATUSBAR_NUM_HOTSLOTS; ++i) {
        char name[UIELEMENT_NAME_LEN];
        std::snprintf(name, sizeof name, "%s%d", "sbdiscipline", i);
        UiElement* p = pMenu->FindElement(name);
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
        cuiInv_SetQuickUseGrid(pQuickUse);
    }
    int slots = pMenu == pSPMenu ? MAX_PARTY_SIZE : 1;
    for (int i = 0; i < MAX_PARTY_SIZE; ++i) {
        bool bHere = i < slots;
        apHealth[i] = bHere ? FindNumbered(pMenu, &UiMenu::FindProgressBar, "statushealth%d", i) : nullptr;
        apBlood[i] = bHere ? FindNumbered(pMenu, &UiMenu::FindProgressBar, "statusblood%d", i) : nullptr;
        apFrenzy[i] = bHere ? FindNumbered(pMenu, &UiMenu::FindProgressBar, "statusfrenzy%d", i) : nullptr;
        apMana[i] = bHere ? FindNumbered(pMenu, &UiMenu::FindProgressBar, "statusmana%d", i) : nullptr;
        apFaith[i] = bHere ? FindNumbered(pMenu, &UiMenu::FindProgressBar, "statusfaith%d", i) : nullptr;
        bool bSP = bHere && pMenu == pSPMenu;
        apIndicators[i] = bSP ? FindNumbered(pMenu, &UiMenu::FindImageArray, "statusindicators%d", i) : nullptr;
        apHotspot[i] = bSP ? FindNumbered(pMenu, &UiMenu::FindElement, "statushotspot%d", i) : nullptr;
        apParty[i] = bSP ? FindNumbered(pMenu, &UiMenu::FindCheckBox, "statusparty%d", i) : nullptr;
        if (apHotspot[i]) apHotspot[i]->userWord = static_cast<uintptr_t>(i);
    }
}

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

void CuiStatusBar::ShowDescription(int kind)
{
    // Advancement mode keeps its hints although the bar lies below it.
    if (!(pCurMenu && pCurMenu->IsOpen()) && !cuiAdvancement_bOpen) return;
    if (pDescription0) pDescription0->Clear();
    if (pDescription1) pDescription1->Clear();
    if (pDescSmall && pDescSmall->IsOpen() && pDescSmall->IsBelowTopLayer()) {
        HideDescription(1);
        return;
    }
    if (bDescShown) return;
    bDescDelayed = 0;
    if (pDescSmall) {
        pDescSmall->Open();
        pDescSmall->FadeIn(kFadeSeconds);
    }
    if (kind == 2 && pDescLarge) {
        pDescLarge->Open();
        pDescLarge->FadeIn(kFadeSeconds);
    } else if (kind == 3) {
        bDescDelayed = 1;
        descShowTime = platTime_GetMilliseconds() + CUISTATUSBAR_DESC_DELAY_MS;
    }
    bDescShown = 1;
}

void CuiStatusBar::HideDescription(int bImmediate)
{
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
    if (!bDescDelayed || static_cast<int32_t>(platTime_GetMilliseconds() - descShowTime) < 0) return;
    bDescDelayed = 0;
    if (pDescLarge) {
        pDescLarge->Open();
        pDescLarge->FadeIn(kFadeSeconds);
    }
}

void CuiStatusBar::RefreshPartySlots()
{
    if (mode != STATUSBAR_MODE_SP) return;
    for (int i = 0; i < MAX_PARTY_SIZE; ++i) {
        if (apIndicators[i]) apIndicators[i]->Hide();
        if (apHotspot[i]) {
            apHotspot[i]->Hide();
            apHotspot[i]->userWord = 0;
        }
    }
    int n = 0;
    for (GamePlayer* p : rpgParty.aMembers) n += p ? 1 : 0;
    int32_t frameWidth = apIndicators[0] ? apIndicators[0]->width : 0;
    int32_t x = CUISTATUSBAR_PORTRAIT_CENTER - frameWidth / 2 - (n - 1) * (CUISTATUSBAR_PORTRAIT_STEP / 2);
    int slot = 0;
    for (GamePlayer* p : rpgParty.aMembers) {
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
        if (apParty[slot]) apParty[slot]->SetSelected((p->actorState & ACTOR_STATE_SELECTED) ? 1 : 0);
        x += CUISTATUSBAR_PORTRAIT_STEP;
        ++slot;
    }
    cuiStatusBar_RefreshVitals();
}

void CuiStatusBar::RefreshParty(GameActor*) { RefreshPartySlots(); }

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
    for (RpgDisciplineInstance* d = pActor->pDisciplines; d; d = d->pNext)
        if (d->slot >= 0 && d->slot < CUISTATUSBAR_NUM_HOTSLOTS && apDisciplineHotSlots[d->slot])
            apDisciplineHotSlots[d->slot]->pDiscipline = d;
}

void CuiStatusBar::Reset()
{
    if (cuiStatusBar_pOutput) cuiStatusBar_pOutput->Clear();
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

void CuiStatusBar::DisableButtons(uint32_t bits)
{
    if (bits & 1) {
        for (UiElement* p : {pInventoryButton, pCharacterButton, pMapButton, pQuestButton, pDisciplineButton})
            if (p) p->Hide();
    }
    if (bits & 2) cuiStatusBar_bButtonsEnabled = 0;
    if ((bits & 4) && cuiInv_pGoldButton && cuiInv_pGoldButton->type == UIELEMENTTYPE_BUTTON)
        static_cast<UiButton*>(cuiInv_pGoldButton)->Disable();
}

void CuiStatusBar::EnableButtons()
{
    for (UiElement* p : {pInventoryButton, pCharacterButton, pMapButton, pQuestButton, pDisciplineButton})
        if (p) p->Show();
    cuiStatusBar_bButtonsEnabled = 1;
    if (cuiInv_pGoldButton && cuiInv_pGoldButton->type == UIELEMENTTYPE_BUTTON)
        static_cast<UiButton*>(cuiInv_pGoldButton)->Enable();
}

void CuiStatusBar::EnterAdvancement()
{
    // The network bars' shared elements come with multiplayer.
    if (mode != STATUSBAR_MODE_SP || !cuiAdvancement_pMenu) return;
    for (UiElement* p : {static_cast<UiElement*>(cuiStatusBarSP_pTextBox), cuiStatusBarSP_pTextScroll})
        if (p && p->pMenu != cuiAdvancement_pMenu) cuiAdvancement_pMenu->MoveElement(nullptr, p);
}

void CuiStatusBar::LeaveAdvancement()
{
    if (mode != STATUSBAR_MODE_SP || !pCurMenu) return;
    for (UiElement* p : {static_cast<UiElement*>(cuiStatusBarSP_pTextBox), cuiStatusBarSP_pTextScroll})
        if (p && p->pMenu != pCurMenu) pCurMenu->MoveElement(nullptr, p);
}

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

void cuiStatusBar_RefreshVitals()
{
    if (!pStatusBar) return;
    int slot = 0;
    for (GamePlayer* p : rpgParty.aMembers) {
        if (!p || slot >= MAX_PARTY_SIZE) continue;
        if (pStatusBar->apIndicators[slot]) {
            bool bLeader = p == rpgParty.pCurrent && rpgParty.numMembers >= 2;
            pStatusBar->apIndicators[slot]->SetImage(bLeader ? 1 : 0);
        }
        SetBar(pStatusBar->apHealth[slot], p->health, p->maxHealth);
        SetBar(pStatusBar->apBlood[slot], p->stats[RPG_STAT_BLOOD], p->stats[RPG_STAT_BLOODPOOL]);
        SetBar(pStatusBar->apFrenzy[slot], p->stats[RPG_STAT_FRENZY], 100.0f);
        HideBar(pStatusBar->apMana[slot]);
        HideBar(pStatusBar->apFaith[slot]);
        ++slot;
    }
    // Slots without a member show no bars.
    for (; slot < MAX_PARTY_SIZE; ++slot) {
        for (UiProgressBar* pBar : {pStatusBar->apHealth[slot], pStatusBar->apBlood[slot], pStatusBar->apFrenzy[slot],
                                    pStatusBar->apMana[slot], pStatusBar->apFaith[slot]})
            HideBar(pBar);
    }
}

void cuiStatusBar_Startup()
{
    if (pStatusBar) return;
    new CuiStatusBar(STATUSBAR_MODE_SP);
}

void cuiStatusBar_Shutdown()
{
    delete pStatusBar;
    pStatusBar = nullptr;
    cuiStatusBar_pOutput = nullptr;
    cuiHeads_Release();
    cuiStatusBar_bButtonsEnabled = 1;
}

UiMenu* cuiStatusBarSP_Open(int bSkin)
{
    UiMenu* pMenu = LoadLayout("ui\\statusBarSP.kui", bSkin);
    if (!pMenu) return nullptr;
    pMenu->pfnOpen = OnBarOpen;
    pMenu->pfnClose = OnBarClose;
    pMenu->pfnFrame = OnBarFrame;
    pMenu->pfnAfterDraw = cuiHeads_OnBarDrawn;
    pMenu->pfnKeyHandler = cuiStatusBar_PaneKeyHandler;
    cuiStatusBarSP_pMenu = pMenu;
    cuiStatusBarSP_pTextBox = pMenu->FindTextBox("sbtextbox");
    cuiHeads_SetMode(CUIHEADS_MODE_SP);
    cuiStatusBarSP_pTextScroll = pMenu->FindElement("sbscrollbar");
    return pMenu;
}

void cuiStatusBarSP_Close()
{
    if (cuiStatusBarSP_pMenu) {
        cuiStatusBarSP_pMenu->pfnClose = nullptr;
        cuiStatusBarSP_pMenu->Close();
        delete cuiStatusBarSP_pMenu;
    }
    cuiStatusBarSP_pMenu = nullptr;
    cuiStatusBarSP_pTextBox = nullptr;
    cuiHeads_Release();
    cuiStatusBarSP_pTextScroll = nullptr;
}
