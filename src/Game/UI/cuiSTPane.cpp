/*
 * Holds the steps the storyteller panes have in common: loading and releasing a menu, keeping the
 * status bar's check box in step with it, printing messages and finding actors. A pane hands its
 * callbacks to Load and calls Opened and Closed from them, and Release undoes Load.
 */
#include "Game/UI/cuiSTPane.h"

#include <cstring>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameString.h"
#include "UI/uiCheckBox.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "base/stdDebug.h"

namespace {

void SetBarCheck(const char* pCheckName, int bChecked)
{
    UiMenu* bar = pStatusBar ? pStatusBar->pSTMenu : nullptr;
    if (!bar || !pCheckName) return;
    if (UiCheckBox* c = bar->FindCheckBox(pCheckName)) c->SetChecked(bChecked);
}

}  // namespace

void cuiSTPane_Opened(const char* pCheckName)
{
    if (pStatusBar) pStatusBar->ShowStorytellerBar();
    // Read after ShowStorytellerBar, so that a change it makes to pSTMenu is seen.
    UiMenu* bar = pStatusBar ? pStatusBar->pSTMenu : nullptr;
    if (bar && !bar->IsOpen()) bar->Open();
    SetBarCheck(pCheckName, 1);
    cui_UpdateViewport();
}

void cuiSTPane_Closed(const char* pCheckName)
{
    SetBarCheck(pCheckName, 0);
    cui_UpdateViewport();
}

void cuiSTPane_Message(const char* pKey, const char* pArgument)
{
    if (!cuiStatusBar_pOutput || !pKey) return;
    const char* text = gameString_Get(pKey);
    // The text is data: it is never a format, only "%s" in it is filled.
    const char* mark = pArgument ? std::strstr(text, "%s") : nullptr;
    if (!mark) {
        UiTextBox::Printf(cuiStatusBar_pOutput, "%s", text);
        return;
    }
    // With "Kicked %s!" and "Ann", mark - text is 7, so "Kicked ", "Ann" and "!" are joined. A
    // second "%s" would be printed as it stands.
    UiTextBox::Printf(cuiStatusBar_pOutput, "%.*s%s%s", static_cast<int>(mark - text), text, pArgument, mark + 2);
}

GameActor* cuiSTPane_FocusActor()
{
    GameThing* f = GetCurrentFocus();
    return f && f->IsActor() ? static_cast<GameActor*>(f) : nullptr;
}

GameActor* cuiSTPane_Actor(uint32_t guid)
{
    GameThing* t = guid ? gameThing_FindByGUID(guid) : nullptr;
    // The IsActor test has to come before the cast, which checks nothing itself.
    return t && t->IsActor() && !t->IsDestroyed() ? static_cast<GameActor*>(t) : nullptr;
}

UiMenu* cuiSTPane_Load(const char* pLayout, CuiSTPaneCallback pfnOpen, CuiSTPaneCallback pfnClose)
{
    UiMenu* m = cui_LoadMenu(pLayout, cui_bAltSkin);
    if (!STD_ASSERT(m)) {
        stdDebug_ReportMissingFile(pLayout, "ui");
        return nullptr;
    }
    m->pfnOpen = pfnOpen;
    m->pfnClose = pfnClose;
    m->pfnKeyHandler = cuiStatusBar_PaneKeyHandler;
    return m;
}

void cuiSTPane_Release(UiMenu** ppMenu)
{
    // The caller's pointer is cleared before closing, so code that reads it meanwhile finds null.
    // ppMenu itself must not be null.
    UiMenu* m = *ppMenu;
    *ppMenu = nullptr;
    if (!m) return;
    m->pfnClose = nullptr;
    m->Close();
    m->Destroy();
}

void cuiSTPane_Toggle(UiMenu* pMenu)
{
    if (!pMenu) return;
    if (pMenu->IsOpen()) pMenu->Close();
    else pMenu->Open();
}
