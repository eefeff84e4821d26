/*
 * Runs the screen where a player picks, views or deletes a saved character, and keeps the pick in
 * netPlayer_pLocalPlayer. Open loads the menu once, fills the list and makes sure some character
 * is loaded, or hands over to the creation screen. A row click goes through OnRowSelected to
 * LoadCharacter, which swaps the local player, and Show then writes the details. List rows carry
 * an index into g_rows, so the two must be rebuilt together, as FillList does. DrawPreview runs
 * after the menu is drawn and renders the loaded character; Choose stores the file name and passes
 * control to the lobby.
 */
#include "Game/UI/cuiMpPlayerSelect.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Net/netGame.h"
#include "Game/RPG/rpgClan.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiDialog.h"
#include "Game/UI/cuiHeads.h"
#include "Game/UI/cuiMpChat.h"
#include "Gameutil/gameString.h"
#include "Render/renderCamera.h"
#include "Render/renderMain.h"
#include "Render/renderModel.h"
#include "Render/renderKeyframe.h"
#include "Render/renderOptions.h"
#include "UI/uiMain.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "UI/uiTextListBox.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdIni.h"
#include "base/stdInput.h"
#include "base/stdString.h"
#include "platform/platFile.h"

// Null until Open has loaded the menu and again after Shutdown; Open takes null as the sign to
// build everything anew.
UiMenu* cuiMpPlayerSelect_pMenu = nullptr;
UiTextListBox* cuiMpPlayerSelect_pList = nullptr;
// Gathers the turns made with the arrow keys from frame to frame, until ResetMatrix or Shutdown
// puts it back to identity.
Matrix34 cuiMpPlayerSelect_previewMatrix = mathMatrix_identity;

namespace {

// DirectInput scan codes of the arrow keys, used as indexes into stdInput_aKeys.
constexpr int KEY_LEFT = 0xCB;
constexpr int KEY_RIGHT = 0xCD;

// Text boxes looked up by name in Open. They come from the menu, so they must be dropped when it
// is destroyed; one that was not found stays null and is skipped when details are written.
struct SelectElements {
    UiTextBox* pName = nullptr;
    UiTextBox* pType = nullptr;
    UiTextBox* pClan = nullptr;
    UiTextBox* pStatus = nullptr;
    UiTextBox* pGeneration = nullptr;
    UiTextBox* pExperience = nullptr;
};
SelectElements g_el;
// The headers read for the list, a row's data its index here.
std::vector<NetPlayerFileHeader> g_rows;
// The file of the last character that did not load, for the player's box.
char g_unreadable[NETPLAYER_NAMELEN] = "";
// While the selection opens, a row that does not load tells nobody yet.
bool g_bOpening = false;
// Either can be null when its creation failed, so DrawPreview tests both before it draws.
RenderCanvas* g_pCanvas = nullptr;
RenderCamera* g_pCamera = nullptr;
RenderLight g_aLights[2] = {};

struct PreviewLight {
    float color[3];
    float position[3];
    float range;
};
constexpr PreviewLight kLights[2] = {
    {{255.0f, 226.0f, 173.0f}, {-50.0f, 50.0f, 100.0f}, 750.0f},
    {{191.0f, 226.0f, 255.0f}, {50.0f, 50.0f, 0.0f}, 300.0f},
};

// The settings object is built on the first call, not at program start.
StdIni& Ini()
{
    static StdIni ini("multiplayer");
    return ini;
}

bool EnterPressed() { return cui_KeyPressed(CUI_KEY_RETURN) || cui_KeyPressed(CUI_KEY_NUMPADENTER); }
// The high bit of a key's state byte is set while the key is held, so this stays true on each
// frame of a long press.
bool KeyDown(int dik) { return (stdInput_aKeys[dik].down & 0x80) != 0; }

// The canvas comes first because the camera is attached to it. A failure at either step returns
// early and leaves the camera null, which turns the preview off but not the menu. The corners are
// converted to screen units here, once, so a later change of that scale needs ResetPreview.
void MakePreview()
{
    const float x0 = uiMain_ToScreenX(CUIMPPLAYER_PREVIEW_X0), y0 = uiMain_ToScreenY(CUIMPPLAYER_PREVIEW_Y0);
    const float x1 = uiMain_ToScreenX(CUIMPPLAYER_PREVIEW_X1), y1 = uiMain_ToScreenY(CUIMPPLAYER_PREVIEW_Y1);
    g_pCanvas = renderMain_NewCanvas(0, x0, y0, x1, y1);
    if (!g_pCanvas) return;
    g_pCamera = RenderCamera::Create(30.0f, 0, 5.0f, 1000.0f, 1.0f);
    if (!g_pCamera) return;
    g_pCamera->SetCanvas(g_pCanvas);
    Matrix34 m;
    mathMatrix_LookAt(&m, Vector3{0.0f, 280.0f, 100.0f}, Vector3{0.0f, 0.0f, 64.0f}, 0.0f);
    g_pCamera->SetMatrix(m);
    for (int i = 0; i < 2; ++i) cuiHeads_SetPointLight(&g_aLights[i], kLights[i].color, kLights[i].position, kLights[i].range);
}

// The camera goes before the canvas it was set on. Both pointers are nulled, so a second call does
// nothing and a failed MakePreview afterwards leaves no stale pointer.
void FreePreview()
{
    if (g_pCamera) RenderCamera::Destroy(g_pCamera);
    if (g_pCanvas) renderMain_FreeCanvas(g_pCanvas);
    g_pCamera = nullptr;
    g_pCanvas = nullptr;
}

// A box that names a character file that would not load: nothing else on
// the screen would show why the click or the screen came to nothing.
void TellUnreadable()
{
    char args[96] = "";
    // Eight spare characters are enough for the four of ".qem" after the longest name that
    // g_unreadable can hold.
    char file[NETPLAYER_NAMELEN + 8];
    std::snprintf(file, sizeof file, "%s.qem", g_unreadable);
    gameString_AppendArgument(args, sizeof args, 'F', file);
    if (CuiDialog* d = cuiDialog_MessageBox(gameString_Get("UI_GENERAL_ERROR"), 1, 0, nullptr); d && d->pTextBox)
        d->pTextBox->AddText(gameString_Format("UI_MPPS_UNREADABLE", args), 0);
}

void Show()
{
    cuiMpPlayerSelect_ShowPlayer(g_el.pName, g_el.pType, g_el.pClan, g_el.pStatus, g_el.pGeneration,
                                 g_el.pExperience);
}

// The row of the character OK takes is selected again, without loading it.
void SelectLoadedRow()
{
    UiTextListBox* pList = cuiMpPlayerSelect_pList;
    const char* pCurrent = netGame.GetPlayerFilename();
    if (!pList || !pCurrent || !netPlayer_pLocalPlayer) return;
    for (uint32_t i = 0; i < g_rows.size(); ++i) {
        if (stdString_CompareNoCase(g_rows[i].aFilename, pCurrent)) continue;
        const UiTextListCallback pfn = pList->pfnSelect;
        // With the callback in place, Select would run OnRowSelected again from inside it; it is
        // taken off for the call and put back after.
        pList->pfnSelect = nullptr;
        pList->Select(static_cast<int32_t>(i), 0);
        pList->pfnSelect = pfn;
        return;
    }
}

void OnRowSelected(int32_t, const char*, uint32_t data)
{
    if (data >= g_rows.size()) return;
    const char* pCurrent = netGame.GetPlayerFilename();
    // A click on the character already loaded ends here, so it is not read from disk again and its
    // turn in the preview is kept.
    if (pCurrent && netPlayer_pLocalPlayer && !stdString_CompareNoCase(g_rows[data].aFilename, pCurrent)) return;
    if (cuiMpPlayerSelect_LoadCharacter(g_rows[data].aFilename)) {
        Show();
        return;
    }
    // A damaged file's row does not stay chosen while another character is
    // the one shown and taken.
    SelectLoadedRow();
    if (!g_bOpening) TellUnreadable();
}

void OnOk(UiElement*, int) { cuiMpPlayerSelect_Choose(); }

void OnCreateNew(UiElement*, int) { cuiMpPlayerCreate_Open(); }

// The pointer leads into g_rows and holds only until the list is filled again or cleared. Null
// when no row is selected.
const NetPlayerFileHeader* SelectedHeader()
{
    if (!cuiMpPlayerSelect_pList || cuiMpPlayerSelect_pList->GetSelectedIndex() < 0) return nullptr;
    const uint32_t data = cuiMpPlayerSelect_pList->GetSelectedData();
    return data < g_rows.size() ? &g_rows[data] : nullptr;
}

void OnDeleteAnswer(CuiDialog* pDialog)
{
    // The selection is read now, when the box is answered, not when it was opened. Any result but
    // OK leaves everything as it was.
    if (!pDialog || pDialog->result != CUIDIALOG_RESULT_OK) return;
    const NetPlayerFileHeader* h = SelectedHeader();
    if (!h) return;
    const char* pLoaded = netGame.GetPlayerFilename();
    // Deletion goes on only when the selected row is the loaded character, since the steps below
    // free that character and remove that row's file as one.
    if (!STD_ASSERT(pLoaded && stdString_CompareNoCase(h->aFilename, pLoaded) == 0) ||
        !STD_ASSERT(netPlayer_pLocalPlayer))
        return;
    // Copied out of g_rows, so the name does not depend on h, which is invalid once Open refills
    // the rows.
    const std::string fileName = h->aFilename;
    netPlayer_pLocalPlayer->Delete();
    netPlayer_pLocalPlayer = nullptr;
    netGame.playerFilename[0] = 0;
    // The list's own file name, checked as a plain name there: never a path
    // that a file's header made up.
    netPlayer_DeleteCharacter(fileName.c_str());
    // With no local player left, Open looks for another character to load, or goes to the creation
    // screen when the list is now empty.
    cuiMpPlayerSelect_Open();
}

void OnDelete(UiElement*, int)
{
    const NetPlayerFileHeader* h = SelectedHeader();
    if (!h) return;
    CuiDialog* d = cuiDialog_MessageBox(gameString_Get("UI_WARNING"), 1, 1, OnDeleteAnswer);
    if (!d || !d->pTextBox) return;
    // The text's "%s" takes the character's name; the text is data, never a format.
    std::string text = gameString_Get("UI_MPPS_DELETE");
    // The first "%s" is replaced, two characters long; a text without one is shown unchanged.
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, h->playerName);
    d->pTextBox->AddText(text.c_str(), 0);
}

void OnKey(UiMenu*)
{
    if (EnterPressed()) cuiMpPlayerSelect_Choose();
}

}  // namespace

void cuiMpPlayerSelect_Open()
{
    // Nothing can be opened before the interface has started.
    if (!cui_bStartup) return;
    if (!cuiMpPlayerSelect_pMenu) {
        cuiMpPlayerSelect_pMenu = cui_LoadMenu("ui\\MpPlayerSelect.kui", cui_bAltSkin);
        if (!STD_ASSERT(cuiMpPlayerSelect_pMenu)) return;
        UiMenu* m = cuiMpPlayerSelect_pMenu;
        m->SetElementCallback("mppsOkButton", UICALLBACK_LEFTCLICK, OnOk);
        m->SetElementCallback("mppsCreateNewButton", UICALLBACK_LEFTCLICK, OnCreateNew);
        m->SetElementCallback("mppsDeletePlayerButton", UICALLBACK_LEFTCLICK, OnDelete);
        m->pfnAfterDraw = cuiMpPlayerSelect_DrawPreview;
        m->pfnKeyHandler = OnKey;
        g_el.pName = m->FindTextBox("mppsName");
        g_el.pType = m->FindTextBox("mppsType");
        g_el.pClan = m->FindTextBox("mppsClan");
        g_el.pStatus = m->FindTextBox("mppsStatus");
        g_el.pGeneration = m->FindTextBox("mppsGeneration");
        g_el.pExperience = m->FindTextBox("mppsExperience");
        cuiMpPlayerSelect_pList = m->FindTextListBox("mppsPlayerList");
        // A missing box is reported but does not stop the screen, as ShowPlayer skips null boxes.
        STD_ASSERT(g_el.pName && g_el.pType && g_el.pClan && g_el.pStatus && g_el.pGeneration && g_el.pExperience);
        if (STD_ASSERT(cuiMpPlayerSelect_pList)) cuiMpPlayerSelect_pList->pfnSelect = OnRowSelected;
        MakePreview();
    }
    // Open is also called while the menu is up, after a deletion. A second layer pushed then would
    // remain after Choose, which pops one.
    if (!cuiMpPlayerSelect_pMenu->IsOpen()) {
        uiMenu_PushLayer();
        cuiMpPlayerSelect_pMenu->Open();
    }
    if (!platFile_IsFolder(NETPLAYER_FOLDER)) platFile_CreateFolder(NETPLAYER_FOLDER);
    // A missing list box also gives 0 here and so leads to the creation screen too.
    if (cuiMpPlayerSelect_FillList() == 0) {
        cuiMpPlayerCreate_Open();
        return;
    }
    // A character already loaded is kept; FillList has just marked its row.
    if (netPlayer_pLocalPlayer) {
        Show();
        return;
    }
    char last[NETPLAYER_NAMELEN];
    Ini().GetString("lastplayer", last, sizeof last, "");
    // An empty setting means no earlier choice, and no load is tried.
    const int loaded = last[0] ? cuiMpPlayerSelect_LoadCharacter(last) : 0;
    Show();
    // Filled again because the first pass ran before a character was loaded and could not mark its
    // row.
    cuiMpPlayerSelect_FillList();
    // The last character and the first row's may both be damaged: the rows
    // after them are tried in turn, so a good file is never passed over.
    g_bOpening = true;
    // Select runs OnRowSelected, which tries to load the row. With rows 0 and 1 damaged and row 2
    // good, the loop selects 0, 1 and 2, then stops because the local player is set.
    for (int32_t row = 0; !loaded && !netPlayer_pLocalPlayer && cuiMpPlayerSelect_pList &&
                          row < cuiMpPlayerSelect_pList->numItems;
         ++row)
        cuiMpPlayerSelect_pList->Select(row, 0);
    g_bOpening = false;
    // No file would load: the player makes a character, told which file
    // could not be read, where the screen would close again at once.
    if (!netPlayer_pLocalPlayer) {
        cuiMpPlayerCreate_Open();
        TellUnreadable();
    }
}

void cuiMpPlayerSelect_Refresh()
{
    // With no local player the screen closes itself; otherwise the rows and details are brought in
    // line with the current character.
    if (!cuiMpPlayerSelect_pMenu) return;
    if (!netPlayer_pLocalPlayer) {
        if (cuiMpPlayerSelect_pMenu->IsOpen()) cui_PopLayer();
        return;
    }
    cuiMpPlayerSelect_FillList();
    Show();
}

void cuiMpPlayerSelect_ResetPreview()
{
    // Before the menu exists there is nothing to rebuild, as Open makes the preview along with it.
    if (!cuiMpPlayerSelect_pMenu) return;
    FreePreview();
    MakePreview();
}

void cuiMpPlayerSelect_Shutdown()
{
    cuiMpPlayerCreate_Shutdown();
    // The character chosen here outlives the screens only inside the lobby,
    // which frees it when it closes; one chosen without it goes with them.
    if (netPlayer_pLocalPlayer && !netGame.Local().IsConnected()) {
        netPlayer_pLocalPlayer->Delete();
        netPlayer_pLocalPlayer = nullptr;
    }
    FreePreview();
    g_rows.clear();
    g_unreadable[0] = 0;
    g_bOpening = false;
    // The list and text boxes were found in this menu, so their pointers are cleared with it
    // below; the null menu pointer lets a later Open load it again.
    if (cuiMpPlayerSelect_pMenu) cuiMpPlayerSelect_pMenu->Destroy();
    cuiMpPlayerSelect_pMenu = nullptr;
    cuiMpPlayerSelect_pList = nullptr;
    g_el = SelectElements{};
    cuiMpPlayerSelect_previewMatrix = mathMatrix_identity;
}

// Returns 1 once the file's character is the local player, 0 when nothing changed hands.
int cuiMpPlayerSelect_LoadCharacter(const char* pFileName)
{
    if (!pFileName || !pFileName[0]) return 0;
    // The character before stays until the new one has been read: a damaged
    // file does not cost the player the character already chosen.
    GamePlayer* p = netPlayer_LoadCharacter(pFileName);
    if (!p) {
        stdString_Copy(g_unreadable, sizeof g_unreadable, pFileName);
        return 0;
    }
    // When the name is refused, the new character is freed and the earlier one stays with its own
    // file name.
    if (!netGame.SetPlayerFilename(pFileName)) {
        p->Delete();
        return 0;
    }
    // The earlier character is freed only here, after both steps that can fail.
    if (netPlayer_pLocalPlayer) netPlayer_pLocalPlayer->Delete();
    netPlayer_pLocalPlayer = p;
    // A file can hold a dead character; it is revived before the preview or the lobby gets it.
    if (p->actorFlags & ACTOR_FLAG_DEAD) p->Revive(0.1f, 0.1f, 0, 1);
    cuiMpPlayerSelect_ResetMatrix();
    return 1;
}

int cuiMpPlayerSelect_FillList()
{
    UiTextListBox* pList = cuiMpPlayerSelect_pList;
    // Cleared before the list is tested, so a missing list box leaves no old rows behind. This
    // invalidates pointers from SelectedHeader.
    g_rows.clear();
    if (!pList) return 0;
    pList->Clear();
    std::vector<NetPlayerFileEntry> files;
    netPlayer_ListCharacters(files);
    for (const NetPlayerFileEntry& f : files) {
        // Taken before the header is added, so it equals the new row's index: the third file gets
        // data 2 and a text that starts with "3.".
        const uint32_t data = static_cast<uint32_t>(g_rows.size());
        g_rows.push_back(f.header);
        char text[128];
        // The header holds the template's name nowhere: the row names the
        // character and its clan as the file gives them.
        std::snprintf(text, sizeof text, "%u. %s (%s)", data + 1, f.header.playerName,
                      f.header.clanText[0] ? f.header.clanText : "-");
        pList->AddItem(text, data, pList->defaultColor);
    }
    if (netPlayer_pLocalPlayer) {
        for (uint32_t i = 0; i < g_rows.size(); ++i) {
            if (!stdString_CompareNoCase(g_rows[i].playerName, netPlayer_pLocalPlayer->playerName)) {
                // Selecting it runs no load: it is the loaded character.
                const UiTextListCallback pfn = pList->pfnSelect;
                pList->pfnSelect = nullptr;
                pList->Select(static_cast<int32_t>(i), 0);
                pList->pfnSelect = pfn;
                break;
            }
        }
    }
    return static_cast<int>(g_rows.size());
}

void cuiMpPlayerSelect_Choose()
{
    const char* pFile = netGame.GetPlayerFilename();
    // Without a loaded character or a file name, OK and Enter do nothing and the screen stays
    // open.
    if (!netPlayer_pLocalPlayer || !pFile) return;
    Ini().SetString("lastplayer", pFile);
    // The layer is popped before the lobby is told, so the lobby does not act with this menu still
    // on top.
    if (cuiMpPlayerSelect_pMenu && cuiMpPlayerSelect_pMenu->IsOpen()) cui_PopLayer();
    cuiMpChat_OnPlayerChosen();
}

void cuiMpPlayerSelect_ShowPlayer(UiTextBox* pName, UiTextBox* pType, UiTextBox* pClan, UiTextBox* pStatus,
                                  UiTextBox* pGeneration, UiTextBox* pExperience)
{
    // Cleared first, so with no local player the boxes end up blank instead of showing the last
    // character.
    for (UiTextBox* b : {pName, pType, pClan, pStatus, pGeneration, pExperience})
        if (b) b->Clear();
    const GamePlayer* p = netPlayer_pLocalPlayer;
    if (!p) return;
    if (pName) pName->AddText(p->playerName, 0);
    static const char* const kKinds[3] = {"UI_GENERAL_CORVANE", "UI_GENERAL_GHOUL", "UI_GENERAL_HUMAN"};
    // Keeps the index inside kKinds, whose order follows the kind constants: type 2 gives the
    // human text, while type 7 falls back to entry 0.
    const uint8_t kind = p->actorType < 3 ? p->actorType : CUIMPPLAYER_KIND_CORVANE;
    if (pType) pType->AddText(gameString_Get(kKinds[kind]), 0);
    if (kind == CUIMPPLAYER_KIND_HUMAN) {
        if (pClan) pClan->AddText(gameString_Get("UI_GENERAL_NOTAPPLICABLE"), 0);
        if (pGeneration) pGeneration->AddText(gameString_Get("UI_GENERAL_NOTAPPLICABLE"), 0);
    } else {
        // The clan's display text is preferred to its name; a character without a clan leaves the
        // box empty.
        if (pClan && p->pClan) pClan->AddText(p->pClan->pText ? p->pClan->pText : p->pClan->name, 0);
        if (pGeneration) UiTextBox::Printf(pGeneration, "%d", static_cast<int>(p->stats[RPG_STAT_GENERATION]));
    }
    if (pStatus) pStatus->AddText(p->GetRankTitle(p->GetRank()), 0);
    if (pExperience) UiTextBox::Printf(pExperience, "%d", static_cast<int>(p->experience));
}

// The result is never null, so callers can print it directly: the player name, else GetName, else
// an empty string.
const char* cuiMpPlayerSelect_DisplayName(const GamePlayer* p)
{
    if (!p) return "";
    if (p->playerName[0]) return p->playerName;
    const char* pName = p->GetName();
    return pName ? pName : "";
}

void cuiMpPlayerSelect_ResetMatrix() { cuiMpPlayerSelect_previewMatrix = mathMatrix_identity; }

void cuiMpPlayerSelect_DrawPreview(UiMenu* pMenu)
{
    GamePlayer* p = netPlayer_pLocalPlayer;
    // Only the selection menu closes itself here; for another menu with no character, the call
    // just draws nothing.
    if (!p) {
        // The character went (deleted, or creation was cancelled with none
        // before it): the lobby takes over.
        if (pMenu && pMenu == cuiMpPlayerSelect_pMenu && pMenu->IsOpen()) {
            cui_PopLayer();
            cuiMpChat_OnPlayerChosen();
        }
        return;
    }
    if (!g_pCamera || !g_pCanvas) return;
    // Both keys held cancel out to 0. At 60 frames a second one key gives 90 / 60 = 1.5 degrees a
    // frame. The turn uses real time and the animation below game time, so the two can run at
    // different speeds.
    float angle = 0.0f;
    if (KeyDown(KEY_LEFT)) angle -= CUIMPPLAYER_TURN_RATE * stdClock.realDeltaSec;
    if (KeyDown(KEY_RIGHT)) angle += CUIMPPLAYER_TURN_RATE * stdClock.realDeltaSec;
    if (angle != 0.0f) mathMatrix_RotateWorld(&cuiMpPlayerSelect_previewMatrix, Angles3{0.0f, 0.0f, angle});
    RenderModelInstance* model = p->pRenderModel;
    if (!model) return;
    // The mixer is moved on and applied before the draw, so the model is drawn in this frame's
    // pose.
    if (model->pMixer) {
        model->pMixer->Advance(stdClock.gameDeltaSec);
        model->ApplyMixer();
    }
    // The returned camera must go back through EndCanvas, so no return may be added between the
    // two calls.
    RenderCamera* pPrevious = cuiHeads_BeginCanvas(g_pCamera, *g_pCanvas);
    // Lights left from other drawing would also fall on the model; with these cleared and the
    // ambient black, the two preview lights alone light it.
    renderMain_ClearLights();
    const float black[3] = {0.0f, 0.0f, 0.0f};
    renderMain_SetAmbient(black);
    for (RenderLight& l : g_aLights) renderMain_AddLight(g_pCamera, &l);
    model->Draw(cuiMpPlayerSelect_previewMatrix, 0);
    // Cached drawing has to go out while the preview's canvas and lights are still set. The
    // function pointer may be null.
    if (funcDraw_FlushCache) funcDraw_FlushCache(1);
    renderMain_ClearLights();
    cuiHeads_EndCanvas(pPrevious);
}
