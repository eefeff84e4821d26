/*
 * Gathers a new network game's name, password, options and chronicle and passes them to the lobby
 * to host. The create button and Enter both lead to cuiMpCreateGame_Host, which finds the chosen
 * chronicle, has TakeSettings check the edits and write the options into netGame, and then calls
 * netLobby.HostGame. cuiMpCreateGame_HostSavedGame takes the same path without a chronicle row.
 * Success destroys the screen, while a refusal leaves it open with what was typed. The menu lies
 * on a layer of its own above the lobby, and its frame callback keeps the lobby running.
 */
#include "Game/UI/cuiMpCreateGame.h"

#include <memory>
#include <string>
#include <vector>

#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netLobby.h"
#include "Game/Net/netPlayer.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiDialog.h"
#include "Game/UI/cuiMpPlayerSelect.h"
#include "Game/UI/cuiSpLoadSave.h"
#include "Gameutil/gameString.h"
#include "UI/uiCheckBox.h"
#include "UI/uiEdit.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "UI/uiTextListBox.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdPath.h"
#include "base/stdString.h"

UiMenu* cuiMpCreateGame_pMenu = nullptr;
UiTextListBox* cuiMpCreateGame_pChronicleList = nullptr;

namespace {

// Pointers into the loaded menu, valid until cuiMpCreateGame_Destroy resets them. A check box
// missing from the layout counts as unticked, through Checked.
struct CreateGameElements {
    UiEdit* pName = nullptr;
    UiEdit* pPassword = nullptr;
    UiEdit* pConfirm = nullptr;
    UiCheckBox* pProtect = nullptr;
    UiCheckBox* pCombative = nullptr;
    UiCheckBox* pTrackHumanity = nullptr;
    UiCheckBox* pModeration = nullptr;
    UiCheckBox* pAutoStoryteller = nullptr;
};
CreateGameElements g_el;
// Each row's chronicle name (the file's name without extension), the row's data its index here.
std::vector<std::string> g_chronicles;

bool EnterPressed() { return cui_KeyPressed(CUI_KEY_RETURN) || cui_KeyPressed(CUI_KEY_NUMPADENTER); }
bool Checked(const UiCheckBox* b) { return b && b->checked; }

// All errors of this screen share one title, and pKey is the string key of the line below it. The
// text is left out if the dialog or its text box could not be had.
void Message(const char* pKey)
{
    CuiDialog* d = cuiDialog_MessageBox(gameString_Get("UI_NET_CREATEGAMEERROR"), 1, 0, nullptr);
    if (d && d->pTextBox) d->pTextBox->AddText(gameString_Get(pKey), 0);
}

// Steps 2 to 5 of hosting: the name and password checked, the options and
// the password given to the session. Null when a message stopped it; the
// password (or an empty text for none) otherwise.
const char* TakeSettings(bool* pbOk)
{
    *pbOk = false;
    // Runs before any setting is touched, so a refusal here changes nothing in netGame. Both
    // hosting functions rely on this test when they later use g_el.pName without one of their own.
    if (!g_el.pName || !g_el.pName->GetText()[0]) {
        Message("UI_NET_PLEASEENTERNAME");
        return nullptr;
    }
    const char* pPassword = nullptr;
    if (Checked(g_el.pProtect) && g_el.pPassword && g_el.pPassword->GetText()[0]) {
        // A missing confirmation edit counts as empty text, which cannot equal the non-empty
        // password, so it ends in the mismatch message.
        const char* pConfirm = g_el.pConfirm ? g_el.pConfirm->GetText() : "";
        // Wrapping one side in std::string makes this compare the characters, case included, and
        // not the two pointers.
        if (std::string(g_el.pPassword->GetText()) != pConfirm) {
            Message("UI_NET_PWMISMATCH");
            return nullptr;
        }
        pPassword = g_el.pPassword->GetText();
    }
    const struct {
        const UiCheckBox* pBox;
        uint32_t bit;
    } options[] = {{g_el.pCombative, NETGAME_FLAG_COMBATIVE},
                   {g_el.pTrackHumanity, NETGAME_FLAG_TRACKHUMANITY},
                   {g_el.pModeration, NETGAME_FLAG_STMODERATION},
                   {g_el.pAutoStoryteller, NETGAME_FLAG_AUTOSTORYTELLER}};
    // Each bit is either set or cleared, so an option chosen in an earlier attempt and unticked
    // since does not linger. Other bits of gameFlags are left alone.
    for (const auto& o : options) {
        if (Checked(o.pBox)) netGame.gameFlags |= o.bit;
        else netGame.gameFlags &= ~o.bit;
    }
    if (pPassword) {
        // The edit holds at most 32 characters, as the field does.
        stdString_Copy(netGame.password, sizeof netGame.password, pPassword);
        netGame.gameFlags |= NETGAME_FLAG_PASSWORD;
    }
    *pbOk = true;
    // Null at this point means a game without a password; only *pbOk tells it from a refused
    // input. The text is the edit's, which is why the callers copy it before they destroy the
    // screen.
    return pPassword;
}

void OnCreate(UiElement*, int) { cuiMpCreateGame_Host(); }

void OnLoadSaved(UiElement*, int) { cuiSpLoad_Open(); }

void OnCancel(UiElement*, int) { cuiMpCreateGame_Destroy(); }

void OnKey(UiMenu*)
{
    if (EnterPressed()) cuiMpCreateGame_Host();
    else if (cui_KeyPressed(CUI_KEY_ESCAPE)) cuiMpCreateGame_Destroy();
}

}  // namespace

void cuiMpCreateGame_Open()
{
    if (!cui_bStartup) return;
    if (!cuiMpCreateGame_pMenu) {
        cuiMpCreateGame_pMenu = cui_LoadMenu("ui\\mpCreateGame.kui", cui_bAltSkin);
        if (!STD_ASSERT(cuiMpCreateGame_pMenu)) return;
        UiMenu* m = cuiMpCreateGame_pMenu;
        g_el.pName = m->FindEdit("mpcgNameEdit");
        g_el.pPassword = m->FindEdit("mpcgPW");
        g_el.pConfirm = m->FindEdit("mpcgPWConfirm");
        g_el.pProtect = m->FindCheckBox("mpcgPWProtectCheck");
        g_el.pCombative = m->FindCheckBox("mpcgCoOpCombative");
        g_el.pTrackHumanity = m->FindCheckBox("mpcgTrackHumanity");
        g_el.pModeration = m->FindCheckBox("mpcgSTmoderation");
        g_el.pAutoStoryteller = m->FindCheckBox("mpcgAutoStoryteller");
        cuiMpCreateGame_pChronicleList = m->FindTextListBox("mpcgChronicleList");
        STD_ASSERT(g_el.pName && g_el.pPassword && g_el.pConfirm && cuiMpCreateGame_pChronicleList);
        STD_ASSERT(g_el.pProtect && g_el.pCombative && g_el.pTrackHumanity && g_el.pModeration &&
                   g_el.pAutoStoryteller);
        for (UiEdit* e : {g_el.pName, g_el.pPassword, g_el.pConfirm})
            if (e) e->SetMaxLength(CUIMPCREATEGAME_NAMELEN);
        for (UiEdit* e : {g_el.pPassword, g_el.pConfirm})
            if (e) e->editFlags |= UIEDIT_PASSWORD;
        m->SetElementCallback("mpcgCreateGameButton", UICALLBACK_LEFTCLICK, OnCreate);
        m->SetElementCallback("mpcgLoadSavedButton", UICALLBACK_LEFTCLICK, OnLoadSaved);
        m->SetElementCallback("mpcgCancelButton", UICALLBACK_LEFTCLICK, OnCancel);
        // Filling the list from the open hook reads the chronicle folder again at each opening, so
        // files added or removed since show up.
        m->pfnOpen = cuiMpCreateGame_FillChronicles;
        m->pfnFrame = cuiMpCreateGame_Update;
        m->pfnKeyHandler = OnKey;
    }
    if (g_el.pProtect) g_el.pProtect->SetChecked(0);
    // An open screen must not push a second layer, because cuiMpCreateGame_Destroy pops just one.
    if (cuiMpCreateGame_pMenu->IsOpen()) return;
    // Over the lobby, whose step it runs while it is open.
    uiMenu_PushLayer();
    cuiMpCreateGame_pMenu->Open();
    if (g_el.pName) cuiMpCreateGame_pMenu->SetFocus(g_el.pName);
    for (UiCheckBox* b : {g_el.pCombative, g_el.pTrackHumanity, g_el.pModeration, g_el.pAutoStoryteller})
        if (b) b->SetChecked(1);
    if (g_el.pName) {
        // The suggested name comes from a format string that takes the character's display name as
        // its argument P.
        char args[96] = {};
        gameString_AppendArgument(args, sizeof args, 'P', cuiMpPlayerSelect_DisplayName(netPlayer_pLocalPlayer));
        g_el.pName->SetText(gameString_Format("UI_NET_DEFAULTGAME", args));
    }
}

void cuiMpCreateGame_FillChronicles(UiMenu*)
{
    UiTextListBox* pList = cuiMpCreateGame_pChronicleList;
    // Cleared together with the list, since the rows carry indexes into this vector and would
    // otherwise lead to the wrong names.
    g_chronicles.clear();
    if (!STD_ASSERT(pList)) return;
    pList->Clear();
    const int n = stdFile_ListByExtension("Chronicles", "ksc");
    std::vector<std::string> files;
    // The listing lives in a global array, so the names are copied out before any chronicle is
    // loaded; another listing made meanwhile could overwrite them. The count is also held to the
    // array's size.
    for (int i = 0; i < n && i < static_cast<int>(STDFILE_MAX_LIST); ++i) files.emplace_back(stdFile_aListNames[i]);
    // Each file is read into a chronicle of its own, never the running one.
    auto temp = std::make_unique<GameChronicle>();
    temp->Clear();
    for (const std::string& listed : files) {
        char name[STDFILE_LIST_NAME_LEN + 1];
        stdString_Copy(name, sizeof name, stdPath_GetBaseName(listed.c_str()));
        // Load takes the name with its extension, which is stripped only afterwards for the row
        // and for hosting. A listed "first.ksc" is loaded under that name, and "first" is what
        // cuiMpCreateGame_Host later passes on.
        if (temp->Load(name, 1) && (temp->infoFlags & CUIMPCREATEGAME_CHRONICLE_MULTIPLAYER)) {
            stdPath_StripExtension(name);
            const uint32_t data = static_cast<uint32_t>(g_chronicles.size());
            g_chronicles.emplace_back(name);
            pList->AddItem(gameString_Get(name), data, pList->defaultColor);
        }
        // Runs after a failed or unsuitable load as well, so nothing from one file carries over
        // into the next.
        temp->Reset();
    }
    pList->Select(0, 0);
}

// Returns 0 without a message when no row is selected or its data is out of range; TakeSettings
// shows its own messages. The row's data, not its number, is the index into g_chronicles.
int cuiMpCreateGame_Host()
{
    UiTextListBox* pList = cuiMpCreateGame_pChronicleList;
    if (!cuiMpCreateGame_pMenu || !pList || pList->GetSelectedIndex() < 0) return 0;
    const uint32_t row = pList->GetSelectedData();
    if (row >= g_chronicles.size()) return 0;
    bool ok = false;
    const char* pPassword = TakeSettings(&ok);
    if (!ok) return 0;
    // The chronicle's name is copied: destroying the screen frees the rows.
    const std::string chronicle = g_chronicles[row];
    const std::string game = g_el.pName->GetText();
    const std::string password = pPassword ? pPassword : "";
    // A game without a password is hosted with null, not with an empty text.
    if (!netLobby.HostGame(game.c_str(), chronicle.c_str(), pPassword ? password.c_str() : nullptr)) return 0;
    cuiMpCreateGame_Destroy();
    return 1;
}

int cuiMpCreateGame_HostSavedGame()
{
    // The name, password and options are read from this screen's elements, so a saved game can be
    // hosted only while the screen is loaded.
    if (!cuiMpCreateGame_pMenu) return 0;
    bool ok = false;
    const char* pPassword = TakeSettings(&ok);
    if (!ok) return 0;
    const std::string game = g_el.pName->GetText();
    const std::string password = pPassword ? pPassword : "";
    if (!netLobby.HostSavedGame(game.c_str(), pPassword ? password.c_str() : nullptr)) return 0;
    cuiMpCreateGame_Destroy();
    return 1;
}

void cuiMpCreateGame_Update(UiMenu*)
{
    // One of the two storytellers is always on.
    if (!Checked(g_el.pModeration) && !Checked(g_el.pAutoStoryteller) && g_el.pAutoStoryteller)
        g_el.pAutoStoryteller->SetChecked(1);
    netLobby.Update();
}

void cuiMpCreateGame_Destroy()
{
    // The rows go together with g_chronicles, as their data would be stale without it.
    if (cuiMpCreateGame_pChronicleList) cuiMpCreateGame_pChronicleList->Clear();
    g_chronicles.clear();
    if (cuiMpCreateGame_pMenu) {
        // Only an open menu has a layer to give back; one that was loaded but never opened is just
        // destroyed.
        if (cuiMpCreateGame_pMenu->IsOpen()) cui_PopLayer();
        cuiMpCreateGame_pMenu->Destroy();
    }
    cuiMpCreateGame_pMenu = nullptr;
    cuiMpCreateGame_pChronicleList = nullptr;
    g_el = CreateGameElements{};
}
