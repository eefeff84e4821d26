/*
 * Runs the load and save screens, each built on first opening, refilled every time it opens, and
 * shown on its own menu layer with a pause held until it closes. Each list row carries its slot
 * number as data, and the buttons and keys act on that number. Loading passes the slot to
 * mainSequence, or prepares it on the spot when a lobby is hosting a saved network game. Saving
 * may ask about overwriting, then asks for a title, then files a request whose outcome
 * cuiSpSave_ReportSave tells once.
 */
#include "Game/UI/cuiSpLoadSave.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameScene.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainSequence.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netLobby.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiDialog.h"
#include "Game/UI/cuiMpCreateGame.h"
#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameString.h"
#include "UI/uiEdit.h"
#include "UI/uiElement.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "UI/uiTextListBox.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdFont.h"
#include "base/stdString.h"

UiMenu* cuiSpLoad_pMenu = nullptr;
UiTextListBox* cuiSpLoad_pList = nullptr;
UiMenu* cuiSpSave_pMenu = nullptr;
UiTextListBox* cuiSpSave_pList = nullptr;
char cuiSpSave_szTitle[MAINSAVE_TITLE_SIZE] = {};

namespace {

// Set when this screen requests a save and cleared by the report, so a save made for another
// reason prints no message here.
uint32_t cuiSpSave_bReportPending = 0;

bool EnterPressed() { return cui_KeyPressed(CUI_KEY_RETURN) || cui_KeyPressed(CUI_KEY_NUMPADENTER); }

// A line wider than the list is ended at the last whole word that fits,
// with "..." after it, so that a long title is not cut in the middle of a
// word (or of a letter) by the list's edge.
std::string FitLine(const std::string& line, const StdFont* pFont, int width)
{
    if (!pFont || stdFont_GetStringWidth(pFont, line.c_str()) <= width) return line;
    static const char kMore[] = "...";
    // Room left for text once the dots are counted: a width of 100 with dots 10 wide leaves 90. If
    // the list is narrower than the dots this is negative, the loop stops at the first letter, and
    // only the dots remain.
    const int room = width - stdFont_GetStringWidth(pFont, kMore);
    size_t wordEnd = 0, fits = 0;
    int sum = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        sum += stdFont_GetCharAdvance(pFont, line[i]);
        if (sum > room) break;
        fits = i + 1;
        // A word ends at a non-blank followed by a blank or by the end of the line. If "Old Town
        // Hall" runs out of room inside "Hall", wordEnd is 8 and the result is "Old Town...".
        if (line[i] != ' ' && (i + 1 == line.size() || line[i + 1] == ' ')) wordEnd = i + 1;
    }
    // One word wider than the list: it is cut where it must be.
    return line.substr(0, wordEnd ? wordEnd : fits) + kMore;
}

// Each line of a slot's text fitted to the list's width.
std::string FitText(const char* pText, const UiTextListBox* pList)
{
    std::string out;
    const char* p = pText;
    for (;;) {
        const char* pEnd = std::strchr(p, '\n');
        out += FitLine(pEnd ? std::string(p, pEnd) : std::string(p), pList->pFont, pList->width - pList->leftMargin);
        if (!pEnd) return out;
        out += '\n';
        p = pEnd + 1;
    }
}

// The save list starts at slot 1, which keeps the autosave out of the player's reach, and shows
// unused slots; the load list starts at 0 and skips them. Row and slot can therefore differ: with
// slots 0, 3 and 5 saved, rows 0, 1 and 2 carry 0, 3 and 5.
void FillList(UiTextListBox* pList, uint32_t first, int bLoadList)
{
    if (!pList) return;
    pList->Clear();
    for (uint32_t slot = first; slot < SAVE_MAXSPSLOTS; ++slot) {
        if (bLoadList && !mainSave_SlotExists(slot)) continue;
        char text[320];
        cuiSpLoadSave_SlotText(text, sizeof text, slot, bLoadList);
        const int index = pList->AddItem(FitText(text, pList).c_str(), slot, pList->defaultColor);
        STD_ASSERT(index >= 0);
    }
    // The first row is selected so that Enter or the button has a slot at once. An empty load list
    // keeps no selection, and SelectedSlot then answers SAVE_MAXSPSLOTS.
    if (pList->numItems > 0) {
        pList->Select(0, 0);
        pList->ScrollToSelected();
    }
}

// The slot of the selected line, or SAVE_MAXSPSLOTS for none.
uint32_t SelectedSlot(const UiTextListBox* pList)
{
    if (!pList || pList->GetSelectedIndex() < 0) return SAVE_MAXSPSLOTS;
    return pList->GetSelectedData();
}

// Opens the title box with a suggestion already in it: the active scene's name and the game time.
// Nothing is saved until cuiSpSave_OnTitleEntered receives an OK.
void AskTitle()
{
    CuiDialog* d = cuiDialog_InputBox(gameString_Get("UI_SPLOADSAVE_ENTERNAME"), 1, 1, cuiSpSave_OnTitleEntered);
    if (!d || !d->pEdit) return;
    d->pEdit->SetMaxLength(static_cast<int32_t>(MAINSAVE_TITLE_SIZE));
    const GameWorld* w = gameChronicle.bActive ? gameChronicle.GetWorld(gameChronicle.curLocation) : nullptr;
    const GameScene* s = w ? w->pActiveScene : nullptr;
    const char* pScene = "<unknown scene>";
    if (s) {
        char key[40];
        stdString_Copy(key, sizeof key, s->fileName);
        // The string key is the scene's file name without its extension, plus "S": hall.xyz gives
        // hallS.
        if (char* dot = std::strrchr(key, '.')) *dot = 0;
        std::strncat(key, "S", sizeof key - std::strlen(key) - 1);
        pScene = gameString_Get(key);
    }
    uint32_t h = 0, m = 0, sec = 0, ms = 0;
    stdClock.GetGameHMS(&h, &m, &sec, &ms);
    char text[MAINSAVE_TITLE_SIZE + 1];
    // One hour, five minutes and nine seconds appear as (01:05:09). A very long scene name is cut
    // at the buffer's end, and the time after it is lost.
    std::snprintf(text, sizeof text, "%s (%2.2u:%2.2u:%2.2u)", pScene, h, m, sec);
    d->pEdit->SetText(text);
}

}  // namespace

void cuiSpLoadSave_SlotName(char* pOut, size_t size, uint32_t slot, int bLoadList)
{
    if (bLoadList && slot == 0) {
        stdString_Copy(pOut, size, gameString_Get("UI_SPLOADSAVE_AUTOSAVE"));
    } else {
        char arguments[16];
        // The argument is a type mark followed by the value, so slot 3 becomes "%d3".
        std::snprintf(arguments, sizeof arguments, "%%d%u", slot);
        stdString_Copy(pOut, size, gameString_Format("UI_SPLOADSAVE_SLOT", arguments));
    }
}

void cuiSpLoadSave_SlotText(char* pOut, size_t size, uint32_t slot, int bLoadList)
{
    char line[160];
    cuiSpLoadSave_SlotName(line, sizeof line, slot, bLoadList);
    const bool bExists = mainSave_SlotExists(slot) != 0;
    const char* pTitle = bExists ? mainSave_ReadTitle(mainSave_GetSlotDir(slot)) : gameString_Get("UI_SPLOADSAVE_UNUSEDSLOT");
    // The newline makes two lines of one list item; FitText shortens each of them separately.
    std::snprintf(pOut, size, "%s\n%s", line, pTitle);
}

// --- load screen ----------------------------------------------------------------------

void cuiSpLoad_Open()
{
    if (!cuiSpLoad_pMenu) {
        cuiSpLoad_pMenu = cui_LoadMenu("ui\\spLoad.kui", cui_bAltSkin);
        if (!STD_ASSERT(cuiSpLoad_pMenu)) return;
        cuiSpLoad_pList = cuiSpLoad_pMenu->FindTextListBox("spLoadList");
        cuiSpLoad_pMenu->SetElementCallback("spLoadCancelButton", UICALLBACK_LEFTCLICK, cuiSpLoad_OnCancel);
        cuiSpLoad_pMenu->SetElementCallback("spLoadLoadButton", UICALLBACK_LEFTCLICK, cuiSpLoad_OnLoad);
        cuiSpLoad_pMenu->pfnKeyHandler = cuiSpLoad_OnKey;
    }
    // Opening twice would push a second layer and hold the pause again, while cuiSpLoad_Close
    // undoes only one.
    if (cuiSpLoad_pMenu->IsOpen()) return;
    cui_CloseGamePanes();
    FillList(cuiSpLoad_pList, 0, 1);
    cui_HoldPause(CUIPAUSE_LOAD);
    // The layer is pushed before the menu opens so that the menu lands on it; closing pops that
    // layer.
    uiMenu_PushLayer();
    cuiSpLoad_pMenu->Open();
}

void cuiSpLoad_Close()
{
    if (!cuiSpLoad_pMenu || !cuiSpLoad_pMenu->IsOpen()) return;
    cui_PopLayer();
    cui_ReleasePause(CUIPAUSE_LOAD);
    cui_ResetCursor();
}

void cuiSpLoad_Release()
{
    cui_ReleasePause(CUIPAUSE_LOAD);
    if (cuiSpLoad_pMenu) cuiSpLoad_pMenu->Destroy();
    cuiSpLoad_pMenu = nullptr;
    cuiSpLoad_pList = nullptr;
}

void cuiSpLoad_OnLoad(UiElement*, int)
{
    const uint32_t slot = SelectedSlot(cuiSpLoad_pList);
    // With nothing selected the screen simply stays open.
    if (slot >= SAVE_MAXSPSLOTS) return;
    if (netLobby.IsOpen() && cuiMpCreateGame_pMenu) {
        // A saved network game chosen from the create-game screen: the
        // restored chronicle is hosted from there. The load screen closes
        // first, so that the create-game screen's layer is the top one.
        // A refused one is told in a box over the load screen: which save,
        // and why; the player may choose another.
        if (!mainSequence.PrepareRestore(slot)) {
            mainSequence.ShowRestoreRefusedBox(slot, 0);
            return;
        }
        cuiSpLoad_Close();
        cuiMpCreateGame_HostSavedGame();
        return;
    }
    mainSequence.RequestRestore(slot);
    cuiSpLoad_Close();
}

void cuiSpLoad_OnCancel(UiElement*, int) { cuiSpLoad_Close(); }

void cuiSpLoad_OnKey(UiMenu*)
{
    if (EnterPressed()) cuiSpLoad_OnLoad(nullptr, 0);
    else if (cui_KeyPressed(CUI_KEY_ESCAPE)) cuiSpLoad_Close();
}

// --- save screen ----------------------------------------------------------------------

void cuiSpSave_Open()
{
    // As on the load screen, a second opening must not add another layer.
    if (cuiSpSave_pMenu && cuiSpSave_pMenu->IsOpen()) return;
    if (!cuiSpSave_pMenu) {
        cuiSpSave_pMenu = cui_LoadMenu("ui\\spSave.kui", cui_bAltSkin);
        if (!STD_ASSERT(cuiSpSave_pMenu)) return;
        cuiSpSave_pList = cuiSpSave_pMenu->FindTextListBox("spSaveList");
        cuiSpSave_pMenu->SetElementCallback("spSaveCancelButton", UICALLBACK_LEFTCLICK, cuiSpSave_OnCancel);
        cuiSpSave_pMenu->SetElementCallback("spSaveSaveButton", UICALLBACK_LEFTCLICK, cuiSpSave_OnSave);
        cuiSpSave_pMenu->pfnKeyHandler = cuiSpSave_OnKey;
    }
    cui_CloseGamePanes();
    FillList(cuiSpSave_pList, 1, 0);
    cui_HoldPause(CUIPAUSE_SAVE);
    uiMenu_PushLayer();
    cuiSpSave_pMenu->Open();
}

void cuiSpSave_Close()
{
    if (!cuiSpSave_pMenu || !cuiSpSave_pMenu->IsOpen()) return;
    cui_PopLayer();
    cui_ReleasePause(CUIPAUSE_SAVE);
    cui_ResetCursor();
}

void cuiSpSave_Release()
{
    cui_ReleasePause(CUIPAUSE_SAVE);
    if (cuiSpSave_pMenu) cuiSpSave_pMenu->Destroy();
    cuiSpSave_pMenu = nullptr;
    cuiSpSave_pList = nullptr;
    cuiSpSave_szTitle[0] = 0;
    cuiSpSave_bReportPending = 0;
}

void cuiSpSave_OnSave(UiElement*, int)
{
    // An old title must not survive into a save whose questions the player then cancels.
    cuiSpSave_szTitle[0] = 0;
    const uint32_t slot = SelectedSlot(cuiSpSave_pList);
    if (!STD_ASSERT(slot < SAVE_MAXSPSLOTS)) return;
    if (mainSave_SlotExists(slot)) {
        CuiDialog* d = cuiDialog_MessageBox(gameString_Get("UI_WARNING"), 1, 1, cuiSpSave_OnOverwriteAnswer);
        if (STD_ASSERT(d) && d->pTextBox) d->pTextBox->AddText(gameString_Get("UI_SPLOADSAVE_OVERWRITESAVE"), 0);
        return;
    }
    AskTitle();
}

void cuiSpSave_OnOverwriteAnswer(CuiDialog* pDialog)
{
    if (pDialog && pDialog->result == CUIDIALOG_RESULT_OK) AskTitle();
}

void cuiSpSave_OnTitleEntered(CuiDialog* pDialog)
{
    if (!STD_ASSERT(pDialog) || pDialog->result != CUIDIALOG_RESULT_OK) return;
    stdString_Copy(cuiSpSave_szTitle, sizeof cuiSpSave_szTitle, pDialog->pEdit ? pDialog->pEdit->GetText() : "");
    // An empty title only brings up an error box. No save is requested and the save screen stays
    // open for another try.
    if (!cuiSpSave_szTitle[0]) {
        CuiDialog* d = cuiDialog_MessageBox(gameString_Get("UI_GENERAL_ERROR"), 1, 0, nullptr);
        if (d && d->pTextBox) d->pTextBox->AddText(gameString_Get("UI_NET_PLEASEENTERNAME"), 0);
        return;
    }
    // The dialogs do not carry the slot, so it is read again from the list, which is still open
    // beneath them.
    const uint32_t slot = SelectedSlot(cuiSpSave_pList);
    if (!STD_ASSERT(slot < SAVE_MAXSPSLOTS)) return;
    mainSequence.RequestSave(slot);
    // The player hears how the save went once it has run (end of the frame).
    cuiSpSave_bReportPending = 1;
    cuiSpSave_Close();
}

void cuiSpSave_ReportSave(int bSaved)
{
    if (!cuiSpSave_bReportPending) return;
    cuiSpSave_bReportPending = 0;
    // The save has run by now, so the typed title has served its purpose.
    cuiSpSave_szTitle[0] = 0;
    // The string goes through "%s" so that a percent sign in it is not taken for a format.
    if (cuiStatusBar_pOutput)
        UiTextBox::Printf(cuiStatusBar_pOutput, "%s", gameString_Get(bSaved ? "SPLOADSAVE_GAMESAVED" : "SPLOADSAVE_SAVEFAILED"));
}

void cuiSpSave_OnCancel(UiElement*, int) { cuiSpSave_Close(); }

void cuiSpSave_OnKey(UiMenu*)
{
    if (EnterPressed()) cuiSpSave_OnSave(nullptr, 0);
    else if (cui_KeyPressed(CUI_KEY_ESCAPE)) cuiSpSave_Close();
}
