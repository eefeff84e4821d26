/*
 * Keeps the chronicle's ordered scenes and how far the storyteller has come through them.
 * ReadSceneList fills cuiSTScenePane_aScenes line by line through the object pane's list reader.
 * Advance and SkipTo send the chosen scene's two numbers through codexMessage and move
 * cuiSTScenePane_curScene, while SetIndex moves it without sending. Functions that change the
 * scenes or the index end in Refresh, which draws the rows again from that state.
 */
#include "Game/UI/cuiSTScenePane.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Game/Codex/codexMessage.h"
#include "Game/Net/netGame.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiSTObjectPane.h"
#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameString.h"
#include "UI/uiCheckBox.h"
#include "UI/uiMenu.h"
#include "UI/uiTextListBox.h"
#include "base/stdDebug.h"
#include "base/stdString.h"

UiMenu* cuiSTScenePane_pMenu = nullptr;
int cuiSTScenePane_bLoaded = 0;
UiTextListBox* cuiSTScenePane_pListBox = nullptr;
UiElement* cuiSTScenePane_pSkipTo = nullptr;
UiElement* cuiSTScenePane_pAdvance = nullptr;
CuiSTSceneEntry cuiSTScenePane_aScenes[CUISTSCENE_MAX_ENTRIES];
uint32_t cuiSTScenePane_numSceneEntries = 0;
// Index of the last scene reached, or -1 before the first; scenes up to and including it count as
// done.
int32_t cuiSTScenePane_curScene = -1;

namespace {

constexpr const char* LAYOUT = "ui\\stScenePane.kui";
constexpr const char* WORD_SEPARATORS = " \t\r\n";
// Commas separate the fields after the keyword, but not the keyword itself.
constexpr const char* FIELD_SEPARATORS = " \t\r\n,";

// The next word of a line, or an empty one at its end.
std::string NextWord(const char** pp, const char* pSeparators)
{
    // Skips leading separators and moves the caller's pointer past the word, so repeated calls
    // walk the line. Several separators in a row count as one, so there are no empty fields
    // between them.
    const char* p = *pp + std::strspn(*pp, pSeparators);
    const size_t n = std::strcspn(p, pSeparators);
    *pp = p + n;
    return std::string(p, n);
}

bool ParseInt(const std::string& s, int32_t* pOut)
{
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    // The whole word must be a number: "12" passes, "12x" stops at the x and is refused. errno
    // catches values too big for a long, and the range test catches those that fit a 64-bit long
    // but not an int32_t.
    if (errno || !end || *end || v < INT32_MIN || v > INT32_MAX) return false;
    *pOut = static_cast<int32_t>(v);
    return true;
}

// pArg: a flag set once the file's scenes past the last kept one were told of.
void ReadSceneLine(const char* pLine, const char* pFile, int number, void* pArg)
{
    const char* p = pLine;
    if (stdString_CompareNoCase(NextWord(&p, WORD_SEPARATORS).c_str(), "scene") != 0) return;
    if (cuiSTScenePane_numSceneEntries >= CUISTSCENE_MAX_ENTRIES) {
        bool& bTold = *static_cast<bool*>(pArg);
        if (!bTold) stdDebug_Printf(pFile, number, "more than %u scenes: the rest are ignored\n", CUISTSCENE_MAX_ENTRIES);
        bTold = true;
        return;
    }
    const std::string a = NextWord(&p, FIELD_SEPARATORS);
    const std::string b = NextWord(&p, FIELD_SEPARATORS);
    const std::string name = NextWord(&p, FIELD_SEPARATORS);
    // Filled as a local and stored only after the checks, so a bad line takes no place in the
    // array.
    CuiSTSceneEntry e;
    if (!ParseInt(a, &e.a) || !ParseInt(b, &e.b) || name.empty()) {
        stdDebug_Printf(pFile, number, "a scene needs two whole numbers and a name: line skipped\n");
        return;
    }
    stdString_Copy(e.name, sizeof e.name, name.c_str());
    cuiSTScenePane_aScenes[cuiSTScenePane_numSceneEntries++] = e;
}

void SetPaneCheck(int bChecked)
{
    UiMenu* pBar = pStatusBar ? pStatusBar->pSTMenu : nullptr;
    if (UiCheckBox* pCheck = pBar ? pBar->FindCheckBox("sbScenePaneCheck") : nullptr) pCheck->SetChecked(bChecked);
}

void OnOpen(UiMenu*)
{
    UiMenu* pBar = pStatusBar ? pStatusBar->pSTMenu : nullptr;
    if (pBar && !pBar->IsOpen()) pBar->Open();
    SetPaneCheck(1);
    cuiSTScenePane_Refresh();
    cui_UpdateViewport();
}

void OnClose(UiMenu*)
{
    SetPaneCheck(0);
    cui_UpdateViewport();
}

void OnAdvance(UiElement*, int) { cuiSTScenePane_Advance(); }
void OnSkipTo(UiElement*, int) { cuiSTScenePane_SkipTo(); }

}  // namespace

// Puts the index back to -1 together with the count, so it cannot point at a scene that is gone.
void cuiSTScenePane_ClearScenes()
{
    for (CuiSTSceneEntry& e : cuiSTScenePane_aScenes) e = CuiSTSceneEntry{};
    cuiSTScenePane_numSceneEntries = 0;
    cuiSTScenePane_curScene = -1;
    cuiSTScenePane_Refresh();
}

int cuiSTScenePane_ReadSceneList(const char* pName)
{
    // The old scenes go before the file is opened, so a file that cannot be read leaves the list
    // empty.
    cuiSTScenePane_ClearScenes();
    bool bTold = false;
    // The extension is replaced: a name such as "castle.abc" is read from "castle.KSS". bTold
    // lives here so that the overflow is logged once per read.
    const int ok = cuiSTObjectPane_ReadListFile(pName, "KSS", true, ReadSceneLine, &bTold);
    cuiSTScenePane_Refresh();
    return ok;
}

// Away from the server the index is reported as -1, whatever is stored.
int32_t cuiSTScenePane_GetIndex() { return netGame.IsServer() ? cuiSTScenePane_curScene : -1; }

// Sets the position without sending the advance message; an index outside the list is ignored and
// the old one kept.
void cuiSTScenePane_SetIndex(int32_t index)
{
    if (!netGame.IsServer() || index < 0 || static_cast<uint32_t>(index) >= cuiSTScenePane_numSceneEntries) return;
    cuiSTScenePane_curScene = index;
    cuiSTScenePane_Refresh();
}

int cuiSTScenePane_Advance()
{
    const int32_t next = cuiSTScenePane_curScene + 1;
    // From -1 the next scene is 0. At the last scene, or with no scenes, next reaches the count
    // and nothing is sent.
    if (next < 0 || static_cast<uint32_t>(next) >= cuiSTScenePane_numSceneEntries) return 0;
    cuiSTScenePane_curScene = next;
    const CuiSTSceneEntry& e = cuiSTScenePane_aScenes[next];
    codexMessage_SendAdvance(e.a, e.b);
    cuiSTScenePane_Refresh();
    return 1;
}

// Jumps to the selected scene and sends only that one. Going from scene 0 to scene 3 shows 1 and 2
// as done too, though no message was sent for them.
int cuiSTScenePane_SkipTo()
{
    UiTextListBox* pList = cuiSTScenePane_pListBox;
    if (!pList || !pList->pSelected) return 0;
    // Copied out first, since Refresh clears the list and the selection with it.
    const uint32_t index = pList->GetSelectedData();
    if (!STD_ASSERT(index < cuiSTScenePane_numSceneEntries)) return 0;
    const CuiSTSceneEntry& e = cuiSTScenePane_aScenes[index];
    codexMessage_SendAdvance(e.a, e.b);
    cuiSTScenePane_curScene = static_cast<int32_t>(index);
    cuiSTScenePane_Refresh();
    return 1;
}

void cuiSTScenePane_Refresh()
{
    UiTextListBox* pList = cuiSTScenePane_pListBox;
    if (!pList) return;
    pList->Clear();
    for (uint32_t i = 0; i < cuiSTScenePane_numSceneEntries; ++i) {
        const CuiSTSceneEntry& e = cuiSTScenePane_aScenes[i];
        const char* pText = gameString_Get(e.name);
        char row[160];
        // A name with no localized text is shown as written in the file, and a row too long for
        // the buffer is cut.
        std::snprintf(row, sizeof row, "%s [%d,%d]", pText[0] ? pText : e.name, e.a, e.b);
        const bool bDone = static_cast<int32_t>(i) <= cuiSTScenePane_curScene;
        pList->AddItem(row, i, bDone ? CUISTSCENE_DONE_COLOR : pList->defaultColor);
        // The list was cleared and each scene adds one row, so row i is scene i.
        if (bDone) pList->DisableItem(static_cast<int32_t>(i));
    }
}

int cuiSTScenePane_Startup()
{
    if (!STD_ASSERT(!cuiSTScenePane_bLoaded)) return 1;
    UiMenu* m = cui_LoadMenu(LAYOUT, cui_bAltSkin);
    if (!m) {
        stdDebug_ReportMissingFile(LAYOUT, "ui");
        return 0;
    }
    cuiSTScenePane_pMenu = m;
    m->pfnOpen = OnOpen;
    m->pfnClose = OnClose;
    m->pfnKeyHandler = cuiStatusBar_PaneKeyHandler;
    cuiSTScenePane_pListBox = m->FindTextListBox("stspListBox");
    cuiSTScenePane_pSkipTo = m->FindElement("stspSkipTo");
    cuiSTScenePane_pAdvance = m->FindElement("stspAdvance");
    if (cuiSTScenePane_pSkipTo) cuiSTScenePane_pSkipTo->SetCallback(UICALLBACK_LEFTCLICK, OnSkipTo);
    if (cuiSTScenePane_pAdvance) cuiSTScenePane_pAdvance->SetCallback(UICALLBACK_LEFTCLICK, OnAdvance);
    cuiSTScenePane_bLoaded = 1;
    return 1;
}

// Takes down the menu only: the scenes and the current index stay, and the next Refresh with a
// list box draws them again.
void cuiSTScenePane_Shutdown()
{
    STD_ASSERT(cuiSTScenePane_bLoaded);
    if (cuiSTScenePane_pMenu) {
        // Cleared so that closing does not run OnClose during the teardown.
        cuiSTScenePane_pMenu->pfnClose = nullptr;
        cuiSTScenePane_pMenu->Close();
        cuiSTScenePane_pMenu->Destroy();
    }
    cuiSTScenePane_pMenu = nullptr;
    cuiSTScenePane_pListBox = nullptr;
    cuiSTScenePane_pSkipTo = cuiSTScenePane_pAdvance = nullptr;
    cuiSTScenePane_bLoaded = 0;
}

bool cuiSTScenePane_IsOpen() { return cuiSTScenePane_pMenu && cuiSTScenePane_pMenu->IsOpen(); }

void cuiSTScenePane_Open()
{
    if (cuiSTScenePane_pMenu && !cuiSTScenePane_IsOpen()) cuiSTScenePane_pMenu->Open();
}

void cuiSTScenePane_Close()
{
    if (cuiSTScenePane_IsOpen()) cuiSTScenePane_pMenu->Close();
}
