// The screens' side of the services the rules and the simulation call
// (Game/Services/cuiServices.h) that reach into a screen's own elements:
// the status bar's boxes and buttons, the panes' menus and open flags.

#include "Game/Services/cuiServices.h"

#include <cstdarg>
#include <cstdio>

#include "Game/UI/cui.h"
#include "Game/UI/cuiAdvancement.h"
#include "Game/UI/cuiBuySell.h"
#include "Game/UI/cuiCharacter.h"
#include "Game/UI/cuiConsole.h"
#include "Game/UI/cuiConversation.h"
#include "Game/UI/cuiCursor.h"
#include "Game/UI/cuiDiscipline.h"
#include "Game/UI/cuiFps.h"
#include "Game/UI/cuiSTActorPane.h"
#include "Game/UI/cuiSTControlsPane.h"
#include "Game/UI/cuiSTLocationPane.h"
#include "Game/UI/cuiSTObjectPane.h"
#include "Game/UI/cuiSTPane.h"
#include "Game/UI/cuiSTScenePane.h"
#include "Game/UI/cuiStatusBar.h"
#include "Game/UI/cuiStatusBarST.h"
#include "Game/UI/cuiVault.h"
#include "UI/uiCheckBox.h"
#include "UI/uiElement.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"

namespace {

// Shared tail of the two printers. It answers -1 when no output box is bound or the format is
// null, otherwise what AddItem returns. With bOwnColor set the colour argument is ignored, which
// leaves 0 usable as a real colour for cuiStatusBar_PrintColor. Text that does not fit
// UITEXTBOX_PRINTF_LEN is cut by vsnprintf.
int PrintV(uint32_t color, bool bOwnColor, const char* pFormat, va_list args)
{
    UiTextBox* pBox = cuiStatusBar_pOutput;
    if (!pBox || !pFormat) return -1;
    char buffer[UITEXTBOX_PRINTF_LEN];
    std::vsnprintf(buffer, sizeof buffer, pFormat, args);
    return pBox->AddItem(buffer, 0, bOwnColor ? pBox->defaultColor : color);
}

}  // namespace

int cuiStatusBar_Print(const char* pFormat, ...)
{
    va_list args;
    va_start(args, pFormat);
    const int result = PrintV(0, true, pFormat, args);
    va_end(args);
    return result;
}

int cuiStatusBar_PrintColor(uint32_t color, const char* pFormat, ...)
{
    va_list args;
    va_start(args, pFormat);
    const int result = PrintV(color, false, pFormat, args);
    va_end(args);
    return result;
}

// The box is null before a bar binds its menu, after the bar is deleted, and when the bound layout
// has no such text box.
bool cuiStatusBar_HasOutput() { return cuiStatusBar_pOutput != nullptr; }

void cuiStatusBar_ClearOutput()
{
    if (cuiStatusBar_pOutput) cuiStatusBar_pOutput->Clear();
}

void cuiStatusBar_SetTarget(GameThing* pThing)
{
    if (pStatusBar) pStatusBar->SetTarget(pThing);
}

void cuiStatusBar_CloseAll()
{
    if (pStatusBar) pStatusBar->CloseAll();
}

void cuiStatusBar_ReopenMenu()
{
    if (pStatusBar && pStatusBar->pCurMenu) pStatusBar->pCurMenu->Open();
}

void cuiStatusBar_FlashQuestButton()
{
    // CuiStatusBar::Reset ends this flash by calling StopFlash on the same button.
    if (pStatusBar && pStatusBar->pQuestButton) pStatusBar->pQuestButton->Flash(500, 1000000);
}

void cuiStatusBar_SetDisciplines(GameActor* pActor)
{
    if (pStatusBar) pStatusBar->SetDisciplines(pActor);
}

void cuiStatusBar_RefreshPartySlots()
{
    if (pStatusBar) pStatusBar->RefreshPartySlots();
}

void cuiStatusBar_RefreshParty(GameActor* pActor)
{
    if (pStatusBar) pStatusBar->RefreshParty(pActor);
}

// True from the start of the CuiStatusBar constructor, which registers itself before it loads its
// layouts.
bool cuiStatusBar_IsBuilt() { return pStatusBar != nullptr; }

// Client and server bars both count. A true answer also proves pStatusBar is not null, and the
// chat functions below rely on that.
bool cuiStatusBar_IsNetworkBar() { return pStatusBar && pStatusBar->mode != STATUSBAR_MODE_SP; }

void cuiStatusBar_BeginChat(const char* pText)
{
    if (!cuiStatusBar_IsNetworkBar()) return;
    UiMenu* pBar = pStatusBar->pCurMenu;
    // In advancement mode the bar stays as it is, because CuiStatusBar::EnterAdvancement moves the
    // chat edit into the advancement menu.
    if (!cuiAdvancement_bOpen && pBar && !pBar->IsOpen()) pBar->Open();
    // FocusChat clears the edit, so the text must be set after it; the other way round it would be
    // lost.
    pStatusBar->FocusChat(1);
    if (pText) pStatusBar->SetChatText(pText);
}

void cuiStatusBar_EndChat()
{
    // Leaving the chat also drops whatever was typed and not sent.
    if (cuiStatusBar_IsNetworkBar()) pStatusBar->FocusChat(0);
}

bool cuiStatusBar_HasMenu() { return pStatusBar && pStatusBar->pCurMenu; }

void cuiStatusBar_ToggleMenu()
{
    if (!cuiStatusBar_HasMenu()) return;
    UiMenu* pBar = pStatusBar->pCurMenu;
    // Both the open flag and IsOpen must hold before the menu is closed; in every other state the
    // toggle opens it.
    if ((pBar->flags & UIMENU_OPEN) && pBar->IsOpen()) pBar->Close();
    else pBar->Open();
}

void cuiStatusBar_ToggleStorytellerBar()
{
    if (!pStatusBar) return;
    // The null test matters when neither menu exists: two null pointers would compare equal and
    // pass for a storyteller bar being shown.
    if (pStatusBar->pSTMenu && pStatusBar->pCurMenu == pStatusBar->pSTMenu) pStatusBar->ShowMultiplayerBar();
    else pStatusBar->ShowStorytellerBar();
}

bool cuiStatusBarSP_HasRegroup() { return cuiStatusBarSP_pRegroupButton != nullptr; }

// The regroup button does its work on UICALLBACK_LEFTCLICK, so the press is followed by a click.
// OnRegroup reads the Shift keys at that moment, so a held Shift deselects the party here too.
void cuiStatusBarSP_PressRegroup()
{
    if (!cuiStatusBarSP_pRegroupButton) return;
    cuiStatusBarSP_pRegroupButton->OnLeftPress();
    cuiStatusBarSP_pRegroupButton->OnLeftClick();
}

bool cuiStatusBarST_HasPause() { return cuiStatusBarST_pPauseCheck != nullptr; }

void cuiStatusBarST_PressPause()
{
    if (cuiStatusBarST_pPauseCheck) cuiStatusBarST_pPauseCheck->OnLeftPress();
}

GameThing* cui_PickClick(float screenX, float screenY, bool* pbBlocked)
{
    // The flag is a global, so it is cleared first; otherwise the answer of an earlier pick could
    // be reported for this one.
    cui_bPickBlocked = 0;
    GameThing* pThing = cui_PickThing(screenX, screenY);
    if (pbBlocked) *pbBlocked = cui_bPickBlocked != 0;
    return pThing;
}

bool cuiAdvancement_IsOpen() { return cuiAdvancement_bOpen != 0; }

bool cuiVault_IsOpen() { return cuiVault_bOpen != 0; }

bool cuiConsole_IsStarted() { return cuiConsole_bStartup != 0; }

bool cuiFps_IsShown() { return cuiFps_bShow != 0; }

namespace {

// Null stands both for an unknown pane number and for a pane whose menu is not loaded.
// cuiSTPane_IsBuilt answers false to either, and cuiSTPane_TogglePane does nothing.
UiMenu* StorytellerPane(uint32_t pane)
{
    switch (pane) {
        case CUISTPANE_ACTORS: return cuiSTActorPane_pMenu;
        case CUISTPANE_OBJECTS: return cuiSTObjectPane_pMenu;
        case CUISTPANE_CONTROLS: return cuiSTControlsPane_pMenu;
        case CUISTPANE_LOCATIONS: return cuiSTLocationPane_pMenu;
        case CUISTPANE_SCENES: return cuiSTScenePane_pMenu;
        default: return nullptr;
    }
}

}  // namespace

bool cuiSTPane_IsBuilt(uint32_t pane) { return StorytellerPane(pane) != nullptr; }

void cuiSTPane_TogglePane(uint32_t pane)
{
    if (UiMenu* pMenu = StorytellerPane(pane)) cuiSTPane_Toggle(pMenu);
}

bool cui_IsStarted() { return cui_bStartup != 0; }

GameThing* cui_GetRolloverThing() { return cui_pRolloverThing; }

bool cuiChar_IsLoaded() { return cuiChar_pMenu != nullptr; }

bool cuiDiscipline_Shows(const GameActor* pActor)
{
    // A null actor matches a pane that exists but has no actor set.
    return cuiDiscipline_pPane && cuiDiscipline_pPane->pActor == pActor;
}

bool cuiBuySell_IsOpen() { return cuiBuySell_bOpen != 0; }

bool cuiConversation_IsLoaded() { return cuiConversation_bLoaded != 0; }

void cuiCursor_FlashNegative()
{
    if (pCuiCursor) pCuiCursor->FlashNegative();
}
