#include "Game/UI/cuiConversation.h"

#include "Game/RPG/rpgConversation.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiCursor.h"
#include "Game/UI/cuiEscapeMenu.h"
#include "Game/UI/cuiStatusBar.h"
#include "Game/UI/cuiSubtitle.h"
#include "UI/uiCursor.h"
#include "UI/uiMenu.h"
#include "UI/uiTextListBox.h"
#include "base/stdDebug.h"

UiMenu* cuiConv_pMenu = nullptr;
UiTextListBox* cuiConversation_pResponse = nullptr;
int cuiConversation_bLoaded = 0;

namespace {

// The list may be cleared from inside its own press: the choice is taken
// first, then the list is emptied and the pane hidden.
void OnResponse(int32_t, const char*, uint32_t data)
{
    rpgConversation_ChooseAnswer(data);
    if (!cuiConversation_bLoaded) return;
    if (cuiConversation_pResponse) cuiConversation_pResponse->Clear();
    if (cuiConv_pMenu) cuiConv_pMenu->Close();
    uiCursor_Hide();
}

}  // namespace

int cuiConversation_Open()
{
    if (cuiConversation_bLoaded) return 0;
    cuiConv_pMenu = cui_LoadMenu("ui\\conversationPane.kui", cui_bAltSkin);
    if (!cuiConv_pMenu) {
        // Without the pane the number keys still choose the answers.
        stdDebug_ReportMissingFile("ui\\conversationPane.kui", "ui");
        return 0;
    }
    cuiConversation_pResponse = cuiConv_pMenu->FindTextListBox("convResponse");
    if (cuiConversation_pResponse) cuiConversation_pResponse->pfnSelect = OnResponse;
    // Space, Escape and the number keys work with the mouse over the pane.
    cuiConv_pMenu->pfnKeyHandler = cuiStatusBar_PaneKeyHandler;
    cuiEscapeMenu_Close();
    if (pStatusBar) pStatusBar->CloseAll();
    if (pCuiCursor) pCuiCursor->SetKind(0);
    cuiSubtitle_Open(0);
    cuiConversation_bLoaded = 1;
    cui_UpdateViewport();
    return 1;
}

void cuiConversation_Close()
{
    if (!STD_ASSERT(cuiConversation_bLoaded)) return;
    if (cuiConv_pMenu) {
        cuiConv_pMenu->Close();
        // A choice may be closing it from inside the list's own press.
        cuiConv_pMenu->Destroy();
    }
    cuiConv_pMenu = nullptr;
    cuiConversation_pResponse = nullptr;
    cuiSubtitle_SetDuration(0);
    cui_ResetCursor();
    uiCursor_Show();
    cuiConversation_bLoaded = 0;
    // The bar was closed for the talk; play goes on with it.
    if (pStatusBar && pStatusBar->pCurMenu && !pStatusBar->pCurMenu->IsOpen()) pStatusBar->pCurMenu->Open();
    cui_UpdateViewport();
}

int cuiConversation_AddResponse(const char* pText, uint32_t data)
{
    if (!cuiConversation_bLoaded || !cuiConversation_pResponse || !pText) return 0;
    cuiConversation_pResponse->AddText(pText, data);
    // The list shows its newest line as it grows; the answers read from the
    // first, the ones below it a turn of the wheel away.
    cuiConversation_pResponse->ScrollTo(0);
    if (cuiConv_pMenu && !cuiConv_pMenu->IsOpen()) cuiConv_pMenu->Open();
    uiCursor_Show();
    return 1;
}

int cuiConversation_AddSubtitle(const char* pText, uint32_t)
{
    cuiSubtitle_AddLine(pText);
    return 1;
}

void cuiConversation_ClearResponses()
{
    if (!STD_ASSERT(cuiConversation_bLoaded)) return;
    if (cuiConversation_pResponse) cuiConversation_pResponse->Clear();
}

bool cuiConversation_IsShown() { return cuiConversation_bLoaded && cuiConv_pMenu && cuiConv_pMenu->IsOpen(); }

int cuiConversation_Choose(uint32_t index)
{
    if (!cuiConversation_IsShown() || !cuiConversation_pResponse) return 0;
    if (!cuiConversation_pResponse->GetItem(static_cast<int32_t>(index))) return 0;
    cuiConversation_pResponse->Select(static_cast<int32_t>(index), 0);
    return 1;
}
