/*
 * Loads the multiplayer bar's menu, keeps its elements in globals and ties their events to the
 * handlers here. Opening fills the globals and closing nulls them again; an element that is not
 * found leaves its global null, so the handlers test before use. Chat begins with a press on the
 * edit, and both ways out, Enter with a line to send and Escape without one, end in
 * simControl_EndChat.
 */
#include "Game/UI/cuiStatusBarMP.h"

#include <cstdio>

#include "Game/Gamelib/gameActor.h"
#include "Game/Net/netChat.h"
#include "Game/Net/netGame.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiHeads.h"
#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameString.h"
#include "UI/uiEdit.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "base/stdDebug.h"

UiMenu* cuiStatusBarMP_pMenu = nullptr;
UiTextBox* cuiStatusBarMP_pTextBox = nullptr;
UiElement* cuiStatusBarMP_pTextScroll = nullptr;
UiTextBox* cuiStatusBarMP_pChatBox = nullptr;
UiElement* cuiStatusBarMP_pChatScroll = nullptr;
UiEdit* cuiStatusBarMP_pChatEdit = nullptr;
UiElement* cuiStatusBarMP_pSTButton = nullptr;
UiElement* cuiStatusBarMP_pHeadHotSpot = nullptr;

namespace {

// The storyteller's button is the host's only.
void OnOpen(UiMenu*)
{
    if (UiElement* p = cuiStatusBarMP_pSTButton) {
        if (netGame.IsServer()) p->Show();
        else p->HideAndRestore();
    }
    cui_UpdateViewport();
}

void OnSTButton(UiElement*, int)
{
    // The role is tested again at the click, because OnOpen shows or hides the button only as the
    // bar opens.
    if (!netGame.IsServer()) {
        if (cuiStatusBar_pOutput) cuiStatusBar_pOutput->AddText(CUISTATUSBARMP_STREFUSED, 0);
        return;
    }
    if (pStatusBar) pStatusBar->ShowStorytellerBar();
}

void OnChatKey(UiElement* pElement, int c)
{
    // STD_ASSERT yields the tested condition, so it serves as the guard as well as the check.
    if (!STD_ASSERT(pElement == cuiStatusBarMP_pChatEdit)) return;
    // 27 is the Escape character: chat ends and nothing is sent.
    if (c == 27) simControl_EndChat();
}

void OnChatPress(UiElement* pElement, int)
{
    if (!STD_ASSERT(pElement == cuiStatusBarMP_pChatEdit)) return;
    simControl_BeginChat(nullptr);
}

// Enter: the line goes to the session (an empty one nowhere), and the
// keyboard goes back to the game either way.
void OnChatEnter(const char* pText)
{
    // The copy is made before Clear, so the line stays valid even if pText points into the edit's
    // own text. snprintf cuts it to NETCHAT_MAXTEXT characters and leaves room for the closing
    // null.
    char line[NETCHAT_MAXTEXT + 1] = {};
    if (pText) std::snprintf(line, sizeof line, "%s", pText);
    if (cuiStatusBarMP_pChatEdit) cuiStatusBarMP_pChatEdit->Clear();
    if (line[0] && netGame.Local().IsConnected()) netGame.SendChat(line);
    simControl_EndChat();
}

// The controlled player's name and its vitals, over its head view.
void OnHeadHint(UiElement*, UiTextBox* pSmall, int)
{
    GameActor* pActor = GetCurrentControl();
    if (!pActor || !pActor->IsPlayer() || !pStatusBar) return;
    pStatusBar->ShowDescription(CUI_DESC_SMALL);
    // A hint that comes without a small box goes to the status bar's own description box.
    UiTextBox* box = pSmall ? pSmall : pStatusBar->pDescription0;
    if (!box) return;
    box->AddText(pActor->GetName(), 0);
    cuiStatusBar_AddVitalsHint(box, pActor);
}

}  // namespace

UiMenu* cuiStatusBarMP_Open()
{
    UiMenu* pMenu = cui_LoadMenu("ui\\statusBarMP.kui", 0);
    if (!STD_ASSERT(pMenu)) {
        stdDebug_ReportMissingFile("ui\\statusBarMP.kui", "ui");
        return nullptr;
    }
    cuiStatusBarMP_pMenu = pMenu;
    cuiStatusBarMP_pTextBox = pMenu->FindTextBox("sbtextbox");
    cuiStatusBarMP_pTextScroll = pMenu->FindElement("sbtextscrollbar");
    cuiStatusBarMP_pChatBox = pMenu->FindTextBox("sbchatbox");
    cuiStatusBarMP_pChatScroll = pMenu->FindElement("sbchatscrollbar");
    cuiStatusBarMP_pChatEdit = pMenu->FindEdit("sbchatedit");
    cuiStatusBarMP_pSTButton = pMenu->FindElement("sbstbutton");
    cuiStatusBarMP_pHeadHotSpot = pMenu->FindElement("sbheadhotspot");
    pMenu->pfnOpen = OnOpen;
    pMenu->pfnClose = cuiStatusBar_OnBarClose;
    pMenu->pfnKeyHandler = cuiStatusBar_PaneKeyHandler;
    pMenu->pfnFrame = cuiStatusBar_OnBarFrame;
    pMenu->pfnAfterDraw = cuiHeads_OnBarDrawn;
    if (cuiStatusBarMP_pSTButton) cuiStatusBarMP_pSTButton->SetCallback(UICALLBACK_LEFTCLICK, OnSTButton);
    if (UiEdit* e = cuiStatusBarMP_pChatEdit) {
        e->SetCallback(UICALLBACK_CHAR, OnChatKey);
        e->SetCallback(UICALLBACK_LEFTPRESS, OnChatPress);
        e->SetEnterCallback(OnChatEnter);
        // The edit takes the keyboard only as chat begins, never from the
        // menu's tab ring or its focus.
        e->RemoveFromTabRing();
        e->editFlags |= UIEDIT_NO_PRESS_FOCUS;
        e->SetMaxLength(static_cast<int32_t>(NETCHAT_MAXTEXT));
    }
    if (STD_ASSERT(cuiStatusBarMP_pHeadHotSpot)) cuiStatusBarMP_pHeadHotSpot->pfnHint = OnHeadHint;
    cuiHeads_SetMode(CUIHEADS_MODE_MP);
    return pMenu;
}

void cuiStatusBarMP_Close()
{
    if (STD_ASSERT(cuiStatusBarMP_pMenu)) {
        // With the close handler taken off, closing the menu for deletion does not run
        // cuiStatusBar_OnBarClose.
        cuiStatusBarMP_pMenu->pfnClose = nullptr;
        cuiStatusBarMP_pMenu->Close();
        delete cuiStatusBarMP_pMenu;
    }
    // Once the chat box pointer is null, cuiStatusBarMP_ChatOutput falls back to
    // cuiStatusBar_pOutput.
    cuiStatusBarMP_pMenu = nullptr;
    cuiStatusBarMP_pTextBox = nullptr;
    cuiStatusBarMP_pTextScroll = nullptr;
    cuiStatusBarMP_pChatBox = nullptr;
    cuiStatusBarMP_pChatScroll = nullptr;
    cuiStatusBarMP_pChatEdit = nullptr;
    cuiStatusBarMP_pSTButton = nullptr;
    cuiStatusBarMP_pHeadHotSpot = nullptr;
    // Reached whether or not there was a menu to close.
    cuiHeads_Release();
}

UiTextBox* cuiStatusBarMP_ChatOutput()
{
    return cuiStatusBarMP_pChatBox ? cuiStatusBarMP_pChatBox : cuiStatusBar_pOutput;
}
