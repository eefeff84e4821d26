/*
 * Runs the online room list and the ways out of it: joining, creating, logging out, following a
 * link or leaving for an update. The menu is loaded once, and its open handler points netLobby at
 * the list widget and asks for the rooms, after which the frame handler keeps the lobby running.
 * The create-room screen may borrow the lobby's list pointer while it lies on top and returns it
 * through cuiWonRooms_TakeRoomListPane.
 */
#include "Game/UI/cuiWonRooms.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Game/Net/netLobby.h"
#include "Game/Net/netWON.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiDialog.h"
#include "Game/UI/cuiMainMenu.h"
#include "Game/UI/cuiMpChat.h"
#include "Game/UI/cuiMpPlayerSelect.h"
#include "Game/UI/cuiWonCreateRoom.h"
#include "Gameutil/gameString.h"
#include "UI/uiButton.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "UI/uiTextListBox.h"
#include "base/stdDebug.h"
#include "platform/platShell.h"

UiMenu* cuiWonRooms_pMenu = nullptr;

namespace {

UiTextListBox* g_pRooms = nullptr;
UiTextBox* g_pMotd = nullptr;
UiButton* g_pDownload = nullptr;

bool EnterPressed() { return cui_KeyPressed(CUI_KEY_RETURN) || cui_KeyPressed(CUI_KEY_NUMPADENTER); }

void OnCreateRoom(UiElement*, int) { cuiWonCreateRoom_Open(); }
void OnJoinRoom(UiElement*, int) { cuiWonRooms_JoinSelected(); }

void OnLogOut(UiElement*, int)
{
    // With a room still entered, the button only goes back to its chat and the lobby stays open.
    // The connection is given up only when there is no such room.
    if (netLobby.currentRoom) {
        // Back into the room entered.
        cuiWonRooms_Close();
        cuiMpChat_Open(0);
        return;
    }
    netLobby.Close();
    cuiWonRooms_Close();
    cuiMainMenu_Open();
}

void OnLink(UiElement* pElement, int)
{
    static const char* const names[] = {"Link1", "Link2", "Link3", "Link4", "Link5"};
    if (!pElement) return;
    // The position in the table is added to the first link page, so Link3, at index 2, opens
    // NETWON_PAGE_LINK1 + 2. The table and the page constants have to keep the same order.
    for (int i = 0; i < 5; ++i)
        if (!std::strcmp(pElement->name, names[i])) platShell_OpenUrl(netWON_GetPage(NETWON_PAGE_LINK1 + i));
}

void OnUpdatesAnswer(CuiDialog* pDialog)
{
    // Any other answer leaves the game running. OK opens the updates page and then ends the
    // process at once.
    if (!pDialog || pDialog->result != CUIDIALOG_RESULT_OK) return;
    platShell_OpenUrl(netWON_GetPage(NETWON_PAGE_UPDATES));
    std::exit(0);
}

void OnDownload(UiElement*, int)
{
    CuiDialog* d = cuiDialog_MessageBox(gameString_Get("UI_WARNING"), 1, 1, OnUpdatesAnswer);
    if (d && d->pTextBox) d->pTextBox->AddText(gameString_Get("UI_NET_OKTOEXIT"), 0);
}

void OnOpen(UiMenu*)
{
    STD_ASSERT(g_pMotd);
    if (g_pRooms) g_pRooms->Clear();
    // The lobby is given the emptied list before the request goes out, so arriving rooms have
    // somewhere to be shown.
    netLobby.pRoomList = g_pRooms;
    netLobby.RequestRoomList();
    if (g_pRooms) g_pRooms->Select(0, 0);
}

void OnFrame(UiMenu*) { netLobby.Update(); }

void OnKey(UiMenu*)
{
    if (EnterPressed()) cuiWonRooms_JoinSelected();
}

void ShowMotd()
{
    if (!g_pMotd) return;
    g_pMotd->Clear();
    FILE* f = std::fopen("motd.txt", "rt");
    if (!f) return;
    char line[CUIWONROOMS_MOTDLINE + 1];
    // Bounded: a long file shows its first lines.
    for (int n = 0; n < 200 && std::fgets(line, sizeof line, f); ++n) {
        // Cuts the line at its first line break. A line longer than CUIWONROOMS_MOTDLINE comes in
        // several pieces, each shown on its own row and each counted towards the 200.
        line[std::strcspn(line, "\r\n")] = 0;
        g_pMotd->AddText(line, 0);
    }
    std::fclose(f);
}

}  // namespace

void cuiWonRooms_Open(int bSelectCharacter)
{
    if (!cui_bStartup) return;
    if (!cuiWonRooms_pMenu) {
        cuiWonRooms_pMenu = cui_LoadMenu("ui\\WonRooms.kui", cui_bAltSkin);
        if (!STD_ASSERT(cuiWonRooms_pMenu)) return;
        UiMenu* m = cuiWonRooms_pMenu;
        m->pfnOpen = OnOpen;
        m->pfnFrame = OnFrame;
        m->pfnKeyHandler = OnKey;
        m->SetElementCallback("WRCreateRoomButton", UICALLBACK_LEFTCLICK, OnCreateRoom);
        m->SetElementCallback("WRJoinRoomButton", UICALLBACK_LEFTCLICK, OnJoinRoom);
        m->SetElementCallback("WRLogOutButton", UICALLBACK_LEFTCLICK, OnLogOut);
        g_pRooms = m->FindTextListBox("WRRoomsList");
        g_pMotd = m->FindTextBox("WRMotd");
        g_pDownload = m->FindButton("WRDownloadUpdates");
        for (const char* link : {"Link1", "Link2", "Link3", "Link4", "Link5"})
            if (m->FindElement(link)) m->SetElementCallback(link, UICALLBACK_LEFTCLICK, OnLink);
        if (g_pDownload) m->SetElementCallback("WRDownloadUpdates", UICALLBACK_LEFTCLICK, OnDownload);
    }
    // Has to come before the version check: it empties the box, and the old-version warning is
    // then added below the message.
    ShowMotd();
    if (netLobby.IsVersionValid()) {
        if (g_pDownload) g_pDownload->Disable();
    } else {
        if (g_pDownload) g_pDownload->Enable();
        UiTextBox::PrintfColor(g_pMotd, CUIWONROOMS_OLDVERSION_COLOR, "\n%s", gameString_Get("UI_NET_OLDVERSION"));
    }
    cuiWonRooms_pMenu->Open();
    if (bSelectCharacter) cuiMpPlayerSelect_Open();
}

int cuiWonRooms_JoinSelected()
{
    if (!g_pRooms) return 0;
    const int32_t row = g_pRooms->GetSelectedIndex();
    if (row < 0) return 0;
    // The row number itself tells the lobby which room is meant, so list rows and lobby rooms must
    // stay in the same order. Any result but 1 leaves this screen open.
    if (netLobby.JoinRoom(row, nullptr) != 1) return 0;
    cuiWonRooms_Close();
    cuiMpChat_Open(0);
    return 1;
}

void cuiWonRooms_TakeRoomListPane()
{
    // A closed room list takes nothing back; its open handler will claim the pointer when it is
    // next shown.
    if (!cuiWonRooms_pMenu || !cuiWonRooms_pMenu->IsOpen()) return;
    netLobby.pRoomList = g_pRooms;
    netLobby.FillRoomList();
}

void cuiWonRooms_Close()
{
    if (cuiWonRooms_pMenu) cuiWonRooms_pMenu->Close();
}

void cuiWonRooms_Shutdown()
{
    // The lobby must not keep a pointer into the menu destroyed on the next line. A list set by
    // another screen is left alone.
    if (netLobby.pRoomList == g_pRooms) netLobby.pRoomList = nullptr;
    if (cuiWonRooms_pMenu) cuiWonRooms_pMenu->Destroy();
    cuiWonRooms_pMenu = nullptr;
    g_pRooms = nullptr;
    g_pMotd = nullptr;
    g_pDownload = nullptr;
}
