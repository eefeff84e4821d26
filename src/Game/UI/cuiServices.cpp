// The screens' side of the services the rules and the simulation call
// (Game/Services/cuiServices.h) that reach into a screen's own elements:
// the status bar's boxes and buttons, the panes' menus and open flags.

#include "Game/Services/cuiServices.h"

#include <cstdarg>
#include <cstdio>

#include "Game/UI/cui.h"
#include "Game/UI/cuiBuySell.h"
#include "Game/UI/cuiCharacter.h"
#include "Game/UI/cuiConversation.h"
#include "Game/UI/cuiCursor.h"
#include "Game/UI/cuiDiscipline.h"
#include "Game/UI/cuiStatusBar.h"
#include "UI/uiElement.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"

namespace {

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

bool cui_IsStarted() { return cui_bStartup != 0; }

GameThing* cui_GetRolloverThing() { return cui_pRolloverThing; }

bool cuiChar_IsLoaded() { return cuiChar_pMenu != nullptr; }

bool cuiDiscipline_Shows(const GameActor* pActor)
{
    return cuiDiscipline_pPane && cuiDiscipline_pPane->pActor == pActor;
}

bool cuiBuySell_IsOpen() { return cuiBuySell_bOpen != 0; }

bool cuiConversation_IsLoaded() { return cuiConversation_bLoaded != 0; }

void cuiCursor_FlashNegative()
{
    if (pCuiCursor) pCuiCursor->FlashNegative();
}
