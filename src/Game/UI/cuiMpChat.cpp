/*
 * Drives the lobby screen from the lobby's own state. cuiMpChat_Open loads the menu on first use,
 * finds its elements and lends the text boxes to netLobby; after that cuiMpChat_Update steps the
 * lobby each frame, reads its state and lets cuiMpChat_SetMode rearrange buttons, panes and focus
 * when the view changes. The button callbacks pass requests on to the lobby or the session and
 * leave the view to the next update. The pointers in g_el belong to the menu and the lobby holds
 * copies of some, so destroying the menu has to clear both, as cuiMpChat_Shutdown does.
 */
#include "Game/UI/cuiMpChat.h"

#include <cstdio>

#include "Game/Gamelib/gamePlayer.h"
#include "Game/Net/netChat.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netLobby.h"
#include "Game/Net/netPlayer.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiMainMenu.h"
#include "Game/UI/cuiMpCreateGame.h"
#include "Game/UI/cuiMpPlayerSelect.h"
#include "Game/UI/cuiWonRooms.h"
#include "Gameutil/gameString.h"
#include "UI/uiButton.h"
#include "UI/uiEdit.h"
#include "UI/uiElement.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "UI/uiTextListBox.h"
#include "base/stdDebug.h"
#include "base/stdString.h"

UiMenu* cuiMpChat_pMenu = nullptr;
// 1 for the local network, 0 for online, as last given to cuiMpChat_Open. JoinLobby turns it into
// the lobby's mode and first view.
int cuiMpChat_bLanLobby = 1;
// 0 is none of the views, so the first cuiMpChat_SetMode after loading the menu is not taken for a
// repeat and does its work.
int32_t cuiMpChat_view = 0;

namespace {

// Filled by FindElements. A layout may lack an element, which leaves its pointer null, so users of
// these test them first.
struct ChatElements {
    UiTextBox* pTitle = nullptr;
    UiTextListBox* pRoom = nullptr;
    UiTextListBox* pRoomStatus = nullptr;
    UiTextListBox* pGame = nullptr;
    UiTextListBox* pGameStatus = nullptr;
    UiButton* pChangeRoom = nullptr;
    UiButton* pLogOut = nullptr;
    UiButton* pJoin = nullptr;
    UiButton* pCreate = nullptr;
    UiButton* pLeave = nullptr;
    UiButton* pStart = nullptr;
    UiButton* pPlayerSetup = nullptr;
    UiEdit* pRoomEdit = nullptr;
    UiEdit* pGameEdit = nullptr;
    UiElement* pGameChatTitle = nullptr;
};
ChatElements g_el;
// A client has asked to enter the running game (by its Start button or on
// its own once the host started it): it does not ask again while its
// character is on the way in.
bool g_bEntering = false;

bool InLobby() { return netLobby.state == NETLOBBY_STATE_LOBBY; }

// These all point at boxes of this screen's menu. Once the menu is destroyed they would dangle,
// and the lobby could write into freed elements.
void ForgetPanes()
{
    netLobby.pSystemOutput = nullptr;
    netLobby.pChatOutput = nullptr;
    netChat_pLobbyBox = nullptr;
    netLobby.pPlayerList = nullptr;
    netLobby.pGameList = nullptr;
    netLobby.pGameInfo = nullptr;
    netLobby.pTitle = nullptr;
}

// A text edit's line taken and the edit cleared; empty when there was none.
void TakeLine(UiEdit* pEdit, char (&out)[UIEDIT_MAX_LENGTH + 1])
{
    out[0] = 0;
    if (!pEdit) return;
    stdString_Copy(out, sizeof out, pEdit->GetText());
    pEdit->Clear();
}

// The menu is closed, not destroyed, so its elements and the lobby's panes stay valid while the
// room list is up.
void OnChangeRoom(UiElement*, int)
{
    cuiMpChat_Close();
    cuiWonRooms_Open(0);
}

void OnLogOut(UiElement*, int)
{
    netLobby.Close();
    cuiMpChat_Destroy();
    cuiMainMenu_Open();
}

void OnJoin(UiElement*, int)
{
    if (!InLobby() || !g_el.pGame) return;
    // The row number is used directly as the lobby's game index, so the list's rows must keep the
    // order of the lobby's games. With 3 games, rows 0 to 2 can join; a negative or later row is
    // ignored.
    const int32_t row = g_el.pGame->GetSelectedIndex();
    if (row >= 0 && static_cast<uint32_t>(row) < netLobby.numGames) netLobby.JoinGame(static_cast<uint32_t>(row));
}

void OnCreate(UiElement*, int)
{
    if (InLobby()) cuiMpCreateGame_Open();
}

void OnLeave(UiElement*, int)
{
    // The message has somewhere to go only in a game's views, where pSystemOutput is the middle
    // list. The view itself changes in cuiMpChat_Update, once the lobby's state is
    // NETLOBBY_STATE_LOBBY again.
    if (netLobby.LeaveGame() == 1 && netLobby.pSystemOutput)
        netLobby.pSystemOutput->AddText(gameString_Get("UI_NET_YOULEFTGAME"), 0);
}

void OnStart(UiElement*, int)
{
    // Set before the request so that cuiMpChat_Update does not send a second one on the following
    // frames. The host is left out because the automatic entry concerns joined players only.
    if (!netGame.IsServer()) g_bEntering = true;
    netLobby.StartGame();
    if (g_el.pStart) g_el.pStart->Disable();
}

void OnPlayerSetup(UiElement*, int) { cuiMpPlayerSelect_Open(); }

void OnGameRow(int32_t index, const char*, uint32_t)
{
    // In a game's views the list holds the session's messages, no games.
    if (cuiMpChat_view == CUIMPCHAT_VIEW_LANGAME || cuiMpChat_view == CUIMPCHAT_VIEW_ONLINEGAME) return;
    netLobby.SelectGame(index);
}

void OnRoomEnter(const char*)
{
    char text[UIEDIT_MAX_LENGTH + 1];
    TakeLine(g_el.pRoomEdit, text);
    if (text[0]) netLobby.SendChat(text);
}

void OnGameEnter(const char*)
{
    char text[UIEDIT_MAX_LENGTH + 1];
    TakeLine(g_el.pGameEdit, text);
    if (text[0] && !InLobby()) netGame.SendChat(text);
}

void OnKey(UiMenu*) {}

void ShowTitle(const char* pKey, const char* pName)
{
    UiTextBox* t = g_el.pTitle;
    if (!t) return;
    t->Clear();
    if (pName) UiTextBox::Printf(t, "%s %s", gameString_Get(pKey), pName);
    else t->AddText(gameString_Get(pKey), 0);
}

void Show(UiElement* e)
{
    if (e) e->Show();
}

// Looks up one element through the given UiMenu finder and asserts that it exists. A missing one
// still comes back as null, and cuiMpChat_pMenu must be set before the call.
template <class T>
T* Find(T* (UiMenu::*pfnFind)(const char*) const, const char* pName)
{
    T* p = (cuiMpChat_pMenu->*pfnFind)(pName);
    STD_ASSERT(p);
    return p;
}

void FindElements()
{
    UiMenu* m = cuiMpChat_pMenu;
    g_el.pTitle = Find(&UiMenu::FindTextBox, "mpChatTitle");
    g_el.pRoom = Find(&UiMenu::FindTextListBox, "mpChatRoom");
    g_el.pRoomStatus = Find(&UiMenu::FindTextListBox, "mpChatRoomStatus");
    g_el.pGame = Find(&UiMenu::FindTextListBox, "mpChatGame");
    g_el.pGameStatus = Find(&UiMenu::FindTextListBox, "mpChatGameStatus");
    g_el.pChangeRoom = Find(&UiMenu::FindButton, "mpChatChangeRoomButton");
    g_el.pLogOut = Find(&UiMenu::FindButton, "mpChatLogOutButton");
    g_el.pJoin = Find(&UiMenu::FindButton, "mpChatJoinGameButton");
    g_el.pCreate = Find(&UiMenu::FindButton, "mpChatCreateGameButton");
    g_el.pLeave = Find(&UiMenu::FindButton, "mpChatLeaveGameButton");
    g_el.pStart = Find(&UiMenu::FindButton, "mpChatStartButton");
    g_el.pPlayerSetup = Find(&UiMenu::FindButton, "mpChatPlayerSetupButton");
    g_el.pRoomEdit = Find(&UiMenu::FindEdit, "mpChatRoomEdit");
    g_el.pGameEdit = Find(&UiMenu::FindEdit, "mpChatGameEdit");
    g_el.pGameChatTitle = Find(&UiMenu::FindElement, "mpChatGameChatTitle");
    // Only the middle list keeps its selection, since its rows are the games to join.
    for (UiTextListBox* b : {g_el.pRoom, g_el.pRoomStatus, g_el.pGameStatus})
        if (b) b->DisableSelection();
    for (UiEdit* e : {g_el.pRoomEdit, g_el.pGameEdit})
        if (e) e->SetMaxLength(CUIMPCHAT_CHATLEN);
    if (g_el.pRoomEdit) g_el.pRoomEdit->SetEnterCallback(OnRoomEnter);
    if (g_el.pGameEdit) g_el.pGameEdit->SetEnterCallback(OnGameEnter);
    if (g_el.pGame) g_el.pGame->pfnSelect = OnGameRow;
    m->SetElementCallback("mpChatLogOutButton", UICALLBACK_LEFTCLICK, OnLogOut);
    m->SetElementCallback("mpChatJoinGameButton", UICALLBACK_LEFTCLICK, OnJoin);
    m->SetElementCallback("mpChatCreateGameButton", UICALLBACK_LEFTCLICK, OnCreate);
    m->SetElementCallback("mpChatLeaveGameButton", UICALLBACK_LEFTCLICK, OnLeave);
    m->SetElementCallback("mpChatStartButton", UICALLBACK_LEFTCLICK, OnStart);
    m->SetElementCallback("mpChatPlayerSetupButton", UICALLBACK_LEFTCLICK, OnPlayerSetup);
    m->SetElementCallback("mpChatChangeRoomButton", UICALLBACK_LEFTCLICK, OnChangeRoom);
}

// Steps 4 and 5 of the open: the lobby opens for the local player, who
// takes part under the character's name.
void JoinLobby()
{
    // Without a character the lobby is not opened. cuiMpChat_OnPlayerChosen runs this again once
    // there is one.
    GamePlayer* p = netPlayer_pLocalPlayer;
    if (!p) return;
    // An open lobby keeps its mode and view, so a repeated call only brings the local name up to
    // date, for instance after another character was chosen.
    if (!netLobby.IsOpen()) {
        netLobby.OpenLan();
        // Both kinds of lobby are opened through OpenLan; the mode written after it is what
        // cuiMpChat_Update reads to pick between the local and the online views.
        netLobby.mode = cuiMpChat_bLanLobby ? NETLOBBY_MODE_LAN : NETLOBBY_MODE_ONLINE;
        cuiMpChat_SetMode(cuiMpChat_bLanLobby ? CUIMPCHAT_VIEW_LAN : CUIMPCHAT_VIEW_ROOM);
    }
    stdString_Copy(netLobby.pLocalName, sizeof netLobby.pLocalName, cuiMpPlayerSelect_DisplayName(p));
}

}  // namespace

// The flag is stored before anything else because JoinLobby reads it. The menu is loaded only when
// there is none, so reopening after cuiMpChat_Close keeps the text and the view as they were.
// FindElements has to come before cuiMpChat_SetMode, which works on g_el.
void cuiMpChat_Open(int bLan)
{
    if (!cui_bStartup) return;
    cuiMpChat_bLanLobby = bLan ? 1 : 0;
    if (!cuiMpChat_pMenu) {
        cuiMpChat_pMenu = cui_LoadMenu("ui\\mpChat.kui", cui_bAltSkin);
        if (!STD_ASSERT(cuiMpChat_pMenu)) return;
        FindElements();
        cuiMpChat_pMenu->pfnFrame = cuiMpChat_Update;
        cuiMpChat_pMenu->pfnKeyHandler = OnKey;
        cuiMpChat_SetMode(bLan ? CUIMPCHAT_VIEW_LAN : CUIMPCHAT_VIEW_ROOM);
        if (g_el.pRoom) UiTextBox::PrintfColor(g_el.pRoom, CUIMPCHAT_WELCOME_COLOR, "%s", gameString_Get("UI_NET_WELCOME"));
    }
    JoinLobby();
    cuiMpChat_pMenu->Open();
}

// Hides every element that depends on the view, then shows the ones the new view needs. The early
// return for an unchanged view matters because cuiMpChat_Update calls this each frame: without it
// the middle list would be cleared and the focus taken from the player every time.
void cuiMpChat_SetMode(int32_t view)
{
    if (!cuiMpChat_pMenu || view == cuiMpChat_view) return;
    cuiMpChat_view = view;
    for (UiElement* e : {static_cast<UiElement*>(g_el.pChangeRoom), static_cast<UiElement*>(g_el.pLogOut),
                         static_cast<UiElement*>(g_el.pJoin), static_cast<UiElement*>(g_el.pCreate),
                         static_cast<UiElement*>(g_el.pLeave), static_cast<UiElement*>(g_el.pStart),
                         static_cast<UiElement*>(g_el.pGameEdit), g_el.pGameChatTitle})
        if (e) e->HideAndRestore();
    netLobby.pTitle = g_el.pTitle;
    netLobby.pChatOutput = g_el.pRoom;
    // The session's chat of a forming game stands with the lobby's.
    netChat_pLobbyBox = g_el.pRoom;
    netLobby.pPlayerList = g_el.pRoomStatus;
    netLobby.pGameInfo = g_el.pGameStatus;
    if (view == CUIMPCHAT_VIEW_LAN || view == CUIMPCHAT_VIEW_ROOM) {
        if (view == CUIMPCHAT_VIEW_ROOM) Show(g_el.pChangeRoom);
        Show(g_el.pLogOut);
        Show(g_el.pJoin);
        Show(g_el.pCreate);
        if (g_el.pPlayerSetup) g_el.pPlayerSetup->Enable();
        // The middle list has two uses. In the lobby views it holds games and pSystemOutput is
        // null; in a game's views it takes the session's messages and pGameList is null. Setting
        // both would mix games and messages in one list.
        netLobby.pSystemOutput = nullptr;
        netLobby.pGameList = g_el.pGame;
        if (g_el.pGame) {
            g_el.pGame->EnableSelection();
            g_el.pGame->Clear();
        }
        // Typed lines go to the lobby's chat again.
        if (g_el.pRoomEdit) cuiMpChat_pMenu->SetFocus(g_el.pRoomEdit);
        if (view == CUIMPCHAT_VIEW_LAN) {
            ShowTitle("UI_NET_LANCHAT", nullptr);
        } else {
            // The clear above has emptied the list, so the lobby is asked to put its games back.
            netLobby.FillGameList();
            if (g_el.pGameStatus) g_el.pGameStatus->Clear();
            ShowTitle("UI_NET_CHATROOM", netLobby.pendingRoomName);
        }
        return;
    }
    Show(g_el.pLeave);
    Show(g_el.pStart);
    // Stays disabled until cuiMpChat_Update finds that this side is the server or that the session
    // is in progress.
    if (g_el.pStart) g_el.pStart->Disable();
    Show(g_el.pGameEdit);
    Show(g_el.pGameChatTitle);
    // Once a game is hosted or joined, what the player types is the game's
    // chat: the session's edit takes the keys from the lobby's.
    if (g_el.pGameEdit) cuiMpChat_pMenu->SetFocus(g_el.pGameEdit);
    if (g_el.pPlayerSetup) g_el.pPlayerSetup->Disable();
    netLobby.pGameList = nullptr;
    netLobby.pSystemOutput = g_el.pGame;
    if (g_el.pGame) {
        g_el.pGame->DisableSelection();
        g_el.pGame->Clear();
    }
    ShowTitle("UI_NET_INGAME", netGame.sessionName);
}

void cuiMpChat_OnPlayerChosen()
{
    if (!cuiMpChat_pMenu || !netPlayer_pLocalPlayer) return;
    JoinLobby();
}

// Leaves the menu loaded and the lobby open, unlike cuiMpChat_Destroy, which ends both.
void cuiMpChat_Close()
{
    if (cuiMpChat_pMenu) cuiMpChat_pMenu->Close();
}

void cuiMpChat_Shutdown()
{
    if (cuiMpChat_pMenu) cuiMpChat_pMenu->Destroy();
    cuiMpChat_pMenu = nullptr;
    g_el = ChatElements{};
    g_bEntering = false;
    cuiMpChat_view = 0;
    cuiMpChat_bLanLobby = 1;
    ForgetPanes();
}

void cuiMpChat_Destroy()
{
    // The shutdown sets the flag back to 1, so it is carried across: after an online lobby it is
    // still 0.
    const int bLan = cuiMpChat_bLanLobby;
    cuiMpChat_Shutdown();
    cuiMpChat_bLanLobby = bLan;
    netLobby.Close();
}

void cuiMpChat_Update(UiMenu*)
{
    if (!cuiMpChat_pMenu) return;
    // Nobody can take part without a local player, so the screen gives up the lobby and returns to
    // the main menu. The return is needed because the menu is gone by then.
    if (!netPlayer_pLocalPlayer) {
        netLobby.Close();
        cuiMpChat_Destroy();
        cuiMainMenu_Open();
        return;
    }
    netLobby.Update();
    // Tested again after the lobby's step: if that step took the screen down, the menu and g_el
    // can no longer be used.
    if (!cuiMpChat_pMenu) return;
    const bool bOnline = netLobby.mode == NETLOBBY_MODE_ONLINE;
    // Hosting and joining share one view, chosen by mode: view 4 online, view 2 on the local
    // network. A state that is neither of these nor the lobby leaves the view as it is.
    if (netLobby.state == NETLOBBY_STATE_HOSTING || netLobby.state == NETLOBBY_STATE_JOINED) {
        cuiMpChat_SetMode(bOnline ? CUIMPCHAT_VIEW_ONLINEGAME : CUIMPCHAT_VIEW_LANGAME);
        if (g_el.pStart) {
            if (netGame.IsServer() || netGame.sessionState == NETGAME_SESSION_INPROGRESS) g_el.pStart->Enable();
            else g_el.pStart->Disable();
        }
        // A joined player goes into the game once its host has started it,
        // as its own Start would take it: the same request to the host, so
        // nothing changes on the wire, and nobody waits on "The game is in
        // progress." not knowing that Start is theirs to press.
        if (netLobby.state == NETLOBBY_STATE_JOINED && !netGame.IsServer() &&
            netGame.sessionState == NETGAME_SESSION_INPROGRESS && !g_bEntering && netGame.Local().IsConnected() &&
            netGame.Local().state != NETPLAYER_STATE_INGAME)
            OnStart(g_el.pStart, 0);
    } else if (netLobby.state == NETLOBBY_STATE_LOBBY) {
        // Back in the lobby the request is over, so the next game joined can be entered
        // automatically again.
        g_bEntering = false;
        cuiMpChat_SetMode(bOnline ? CUIMPCHAT_VIEW_ROOM : CUIMPCHAT_VIEW_LAN);
    }
}
