/*
 * Drives the meeting place before a network game: it announces the local player and a hosted game,
 * turns received datagrams into bounded lists of players and games, and passes hosting and joining
 * on to netGame. In local-network mode a step sends what is due, takes the waiting datagrams,
 * hands them to a handler by type, steps the session and then drops silent entries. The handlers
 * write the lists, and the Fill methods rebuild the screen's panes from them. The lists own their
 * records while pSelectedGame and pJoinGame merely point into them, so code that frees a record
 * has to clear those pointers. The mode has to be set before the lobby is stepped, and Close reads
 * it to choose what to shut.
 */
#include "Game/Net/netLobby.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>

#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Main/mainSequence.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netPlayer.h"
#include "Game/Net/netWON.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiDialog.h"
#include "Game/UI/cuiMpChat.h"
#include "Gameutil/gameString.h"
#include "UI/uiEdit.h"
#include "UI/uiTextBox.h"
#include "UI/uiTextListBox.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdIni.h"
#include "base/stdString.h"
#include "platform/platLan.h"

NetLobby netLobby;

namespace {

PlatLanSocket netLobby_socket;

// A lobby step takes at most this many datagrams, so that a flood cannot
// hold the frame; the rest wait for the next step.
constexpr uint32_t MAX_DATAGRAMS_PER_STEP = 1024;

uint32_t Now()
{
    return stdClock.realTime;
}

// "Before now" with the clock's wrap taken into account.
bool IsBefore(uint32_t time, uint32_t now)
{
    // The signed difference keeps the order across the wrap: time 0xFFFFFFF0 and now 0x10 differ
    // by -32, so the time counts as past. It holds while the two lie less than 2^31 ms (about 24
    // days) apart. Equal times are not "before".
    return static_cast<int32_t>(time - now) < 0;
}

void ShowError(const char* pTitleKey, const char* pTextKey)
{
    CuiDialog* d = cuiDialog_MessageBox(gameString_Get(pTitleKey), 1, 0, nullptr);
    // The box may be missing or have no text pane; the error text is then dropped.
    if (d && d->pTextBox) d->pTextBox->AddText(gameString_Get(pTextKey), 0);
}

void CopyName(char (&out)[NETLOBBY_NAMELEN], const char* pIn)
{
    // A null name becomes an empty one, and a longer name is cut to the array. The array reference
    // lets the compiler refuse a buffer of another size.
    stdString_Copy(out, sizeof out, pIn ? pIn : "");
}

void PutU32(uint8_t* p, uint32_t v)
{
    // Low byte first whatever the machine's own order: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetU32(const uint8_t* p)
{
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

// ---------------------------------------------------------------------------
// The game record

void NetLobbyGame::Write(uint8_t (&out)[NETLOBBY_GAMERECORDSIZE]) const
{
    // The fields end at byte 108, so clearing first gives bytes 109 to 111 a fixed value instead
    // of stack contents. The offsets here and in Read have to change together.
    std::memset(out, 0, sizeof out);
    std::memcpy(out + 0, chronicleName, NETLOBBY_NAMELEN);
    std::memcpy(out + 32, gameName, NETLOBBY_NAMELEN);
    PutU32(out + 64, flags);
    PutU32(out + 68, hostAddress);
    PutU32(out + 72, option);
    PutU32(out + 76, lastHeard);
    std::memcpy(out + 80, sessionGuid, 16);
    PutU32(out + 96, protocol);
    PutU32(out + 100, reserved);
    PutU32(out + 104, clientId);
    out[108] = numPlayers;
}

int NetLobbyGame::Read(const uint8_t* pData, size_t size)
{
    // The size is tested before any field is written, so a short buffer leaves the record as it
    // was. Bytes beyond the record's size are ignored, and hostPort keeps its value because the
    // wire form has no place for it.
    if (!pData || size < NETLOBBY_GAMERECORDSIZE) return 0;
    std::memcpy(chronicleName, pData + 0, NETLOBBY_NAMELEN);
    chronicleName[NETLOBBY_NAMELEN - 1] = 0;
    std::memcpy(gameName, pData + 32, NETLOBBY_NAMELEN);
    gameName[NETLOBBY_NAMELEN - 1] = 0;
    flags = GetU32(pData + 64);
    hostAddress = GetU32(pData + 68);
    option = GetU32(pData + 72);
    lastHeard = GetU32(pData + 76);
    std::memcpy(sessionGuid, pData + 80, 16);
    protocol = GetU32(pData + 96);
    reserved = GetU32(pData + 100);
    clientId = GetU32(pData + 104);
    numPlayers = pData[108];
    return 1;
}

int NetLobbyGame::SendLanAdvert() const
{
    NetLanAdvert a;
    std::memcpy(a.gameName, gameName, NETLOBBY_NAMELEN);
    std::memcpy(a.chronicleName, chronicleName, NETLOBBY_NAMELEN);
    a.flags = flags;
    a.protocol = protocol;
    // The advert has one byte for the option, so just the low 8 bits of the word travel.
    a.option = static_cast<uint8_t>(option);
    // Counted from the session at sending time; the record's own numPlayers is set to 1 when
    // hosting begins and is not what goes out.
    a.numPlayers = static_cast<uint8_t>(netGame.GetNumConnected());
    std::memcpy(a.sessionGuid, sessionGuid, 16);
    NetMessage m;
    NetMessageWriter w(m, NETMSG_LAN_GAME);
    // The same field template serves the reader in OnLanAdvert, so the order of fields on the wire
    // is defined in one place.
    NetLanAdvert_Fields(w, a);
    return netLobby_SendPacket(m);
}

// ---------------------------------------------------------------------------
// The socket

void netLobby_ReadSettings()
{
    StdIniReadBatch batch;  // the file is read once for all the values
    StdIni ini("Network");
    PlatLanSettings s = platLan_GetSettings();
    // The present setting is the default, so a missing key changes nothing.
    const int32_t port = ini.GetInt("LanPort", s.port);
    // The range is tested before narrowing: 70000 cast to 16 bits would quietly become port 4464.
    if (port >= 0 && port <= 65535) s.port = static_cast<uint16_t>(port);
    const struct {
        const char* pKey;
        uint32_t* pValue;
    } addresses[] = {{"LanAddress", &s.bindAddress}, {"LanBroadcast", &s.broadcastAddress}, {"LanSource", &s.sourceAddress}};
    for (const auto& a : addresses) {
        char text[64];
        ini.GetString(a.pKey, text, sizeof text, "");
        in_addr v{};
        // An empty or unparsable address keeps the present setting. inet_pton yields network
        // order, while the settings hold host order, hence the ntohl.
        if (text[0] && inet_pton(AF_INET, text, &v) == 1) *a.pValue = ntohl(v.s_addr);
    }
    platLan_SetSettings(s);
}

int netLobby_OpenSocket()
{
    // The settings have to be in place before the socket is opened.
    netLobby_ReadSettings();
    return netLobby_socket.Open();
}

void netLobby_CloseSocket()
{
    netLobby_socket.Close();
}

uint16_t netLobby_GetPort()
{
    return netLobby_socket.GetPort();
}

int netLobby_SendPacket(const NetMessage& message)
{
    // The type takes the first byte of the datagram, so the payload may fill at most
    // NETMESSAGE_MAXSIZE - 1; the test also guards the copy into the local buffer.
    if (!STD_ASSERT(message.cursor + 1 <= NETMESSAGE_MAXSIZE)) return 0;
    uint8_t datagram[NETMESSAGE_MAXSIZE];
    datagram[0] = static_cast<uint8_t>(message.type);
    std::memcpy(datagram + 1, message.payload, message.cursor);
    return netLobby_socket.Broadcast(datagram, message.cursor + 1);
}

// Unlike a message built for sending, a received one keeps its type byte at payload[0], and size
// counts it. Passing such a message to netLobby_SendPacket would put the type on the wire twice.
int netLobby_ReceivePacket(NetMessage* pMessage)
{
    if (!pMessage) return 0;
    uint32_t length = 0;
    uint32_t from = 0;
    uint16_t fromPort = 0;
    // A datagram of nothing has no type: it is taken and dropped.
    for (;;) {
        if (!netLobby_socket.Receive(pMessage->payload, sizeof pMessage->payload, &length, &from, &fromPort)) return 0;
        if (length > 0) break;
    }
    pMessage->size = length;
    pMessage->senderId = from;
    pMessage->senderPort = fromPort;
    // A lobby sender is known by its address and port, not by a session slot.
    pMessage->senderSlot = -1;
    pMessage->type = pMessage->payload[0];
    // Readers start behind the type byte.
    pMessage->cursor = 1;
    return 1;
}

void netLobby_DrainSocket()
{
    NetMessage m;
    // The receiving is done in the loop's condition and the messages are discarded. The count is
    // tested first, so no datagram beyond the limit is taken.
    for (uint32_t n = 0; n < MAX_DATAGRAMS_PER_STEP && netLobby_ReceivePacket(&m); ++n) {
    }
}

void netLobby_Shutdown()
{
    // Close runs while mode and state still describe the open lobby; the fresh object assigned at
    // the end would erase what it needs to know.
    if (netLobby.IsOpen()) netLobby.Close();
    // In online mode Close does not close this socket, so it is closed here as well.
    netLobby_socket.Close();
    netWON_Shutdown();
    netLobby = NetLobby{};
}

// ---------------------------------------------------------------------------
// Opening, closing, the steps

void NetLobby::OpenLan()
{
    netLobby_OpenSocket();
    STD_ASSERT(netPlayer_pLocalPlayer);
    // Set before FreeGames, whose FillGameInfo chooses by state between the session's players and
    // the selected offer.
    state = NETLOBBY_STATE_LOBBY;
    FreeGames();
    ClearPlayers();
    pHostedGame.reset();
    pJoinGame = nullptr;
    presenceTime = advertTime = expiryTime = 0;
    // The lobby keeps its own copy of the name, which the presence datagrams and the session calls
    // use.
    CopyName(pLocalName, netPlayer_pLocalPlayer ? netPlayer_pLocalPlayer->GetName() : "");
    cuiMpChat_SetMode(CUIMPCHAT_VIEW_LAN);
}

void NetLobby::Close()
{
    // The panes are let go first, so that the messages and refills caused by the steps below write
    // nothing into them.
    pSystemOutput = nullptr;
    pChatOutput = nullptr;
    pPlayerList = nullptr;
    pGameList = nullptr;
    pGameInfo = nullptr;
    // Has to come before state and mode are cleared: LeaveGame reads both to learn whether there
    // is a game to leave and which kind of lobby it returns to.
    LeaveGame();
    FreeGames();
    ClearPlayers();
    if (netPlayer_pLocalPlayer) {
        netPlayer_pLocalPlayer->Delete();
        netPlayer_pLocalPlayer = nullptr;
    }
    numGames = 0;
    numPlayers = 0;
    state = 0;
    currentRoomName[0] = 0;
    pPasswordRoom = nullptr;
    pJoinGame = nullptr;
    pHostedGame.reset();
    // The mode decides which connection is shut, so it is reset after this choice.
    if (mode == NETLOBBY_MODE_ONLINE) CloseOnline();
    else netLobby_CloseSocket();
    mode = 0;
}

void NetLobby::Update()
{
    if (mode == NETLOBBY_MODE_LAN) UpdateLan();
    else if (mode == NETLOBBY_MODE_ONLINE) UpdateOnline();
}

void NetLobby::UpdateLan()
{
    // The clock is advanced once, and the same time then serves the deadlines, the handlers and
    // the expiry of this step.
    stdClock.Tick();
    const uint32_t now = Now();
    if (IsBefore(presenceTime, now)) {
        NetMessage m;
        NetMessageWriter w(m, NETMSG_LAN_PRESENCE);
        NetLanPresence_Fields(w, pLocalName);
        netLobby_SendPacket(m);
        // Counted from now rather than from the old deadline, so a long stall is followed by one
        // announcement and not by a burst of overdue ones.
        presenceTime = now + NETLOBBY_ANNOUNCEPERIOD;
        FillGameList();
    }
    if (pHostedGame && IsBefore(advertTime, now)) {
        pHostedGame->SendLanAdvert();
        advertTime = now + NETLOBBY_ANNOUNCEPERIOD;
    }
    NetMessage m;
    for (uint32_t n = 0; n < MAX_DATAGRAMS_PER_STEP && netLobby_ReceivePacket(&m); ++n) {
        switch (m.type) {
            case NETMSG_CHAT: OnLanChat(m); break;
            case NETMSG_LAN_GAME: OnLanAdvert(m, now); break;
            case NETMSG_LAN_PRESENCE: OnLanPresence(m, now); break;
            // Types the lobby does not know are dropped without touching the lists.
            default: break;
        }
    }
    if (state == NETLOBBY_STATE_HOSTING || state == NETLOBBY_STATE_JOINED) {
        netGame.Update();
    } else if (state == NETLOBBY_STATE_LOBBY && netGame.sessionState == NETGAME_SESSION_INPROGRESS) {
        UiTextBox::Printf(pSystemOutput, "%s %s", gameString_Get("UI_NET_YOUJOINEDGAME"), netGame.sessionName);
        state = NETLOBBY_STATE_JOINED;
        FillGameInfo();
    }
    // Expiry follows the receiving, so an entry whose datagram was waiting in the socket is
    // refreshed before its age is judged.
    Expire(now);
}

void NetLobby::UpdateAdvert()
{
    if (mode == NETLOBBY_MODE_ONLINE || !pHostedGame) return;
    const uint32_t now = Now();
    // UpdateLan uses the same deadline, so when both run in one frame the advert still goes out
    // once per period.
    if (!IsBefore(advertTime, now)) return;
    pHostedGame->SendLanAdvert();
    advertTime = now + NETLOBBY_ANNOUNCEPERIOD;
}

// ---------------------------------------------------------------------------
// What the local-network lobby hears

// A sender is its address and the port its datagrams leave from: copies of
// the program on one machine share the address.
int32_t NetLobby::FindPlayerByAddress(uint32_t address, uint16_t port) const
{
    for (uint32_t i = 0; i < numPlayers; ++i)
        if (apPlayers[i] && apPlayers[i]->address == address && apPlayers[i]->port == port)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t NetLobby::FindGameByAddress(uint32_t address, uint16_t port) const
{
    for (uint32_t i = 0; i < numGames; ++i)
        if (games[i] && games[i]->hostAddress == address && games[i]->hostPort == port) return static_cast<int32_t>(i);
    return -1;
}

void NetLobby::OnLanPresence(NetMessage& message, uint32_t now)
{
    char name[NETMESSAGE_NAMESIZE];
    NetMessageReader r(message);
    // The name is read completely before the list is touched, so a short datagram neither adds nor
    // refreshes an entry.
    if (!NetLanPresence_Fields(r, name)) return;
    int32_t i = FindPlayerByAddress(message.senderId, message.senderPort);
    if (i < 0) {
        // The lookup comes first, so a full list turns away newcomers but still refreshes the
        // players it holds.
        if (numPlayers >= NETLOBBY_MAXPLAYERS) return;
        i = static_cast<int32_t>(numPlayers);
        apPlayers[numPlayers++] = std::make_unique<NetLobbyPlayer>();
        apPlayers[i]->address = message.senderId;
        apPlayers[i]->port = message.senderPort;
    }
    NetLobbyPlayer& p = *apPlayers[i];
    // Copied at every presence, so a changed name replaces the old one in the same row.
    CopyName(p.name, name);
    p.lastHeard = now;
    FillPlayerList();
}

void NetLobby::OnLanAdvert(NetMessage& message, uint32_t now)
{
    NetLanAdvert a;
    NetMessageReader r(message);
    if (!NetLanAdvert_Fields(r, a)) return;
    int32_t i = FindGameByAddress(message.senderId, message.senderPort);
    if (i < 0) {
        // A full list takes no new hosts; those listed keep being heard.
        if (numGames >= NETLOBBY_MAXGAMES) return;
        i = static_cast<int32_t>(numGames);
        games[numGames++] = std::make_unique<NetLobbyGame>();
    }
    // A known host's record is updated in place: its row does not move, and pSelectedGame and
    // pJoinGame stay valid. A host that offers another game from the same port overwrites its
    // earlier offer.
    NetLobbyGame& g = *games[i];
    CopyName(g.gameName, a.gameName);
    CopyName(g.chronicleName, a.chronicleName);
    g.flags = a.flags;
    g.protocol = a.protocol;
    g.option = a.option;
    g.numPlayers = a.numPlayers;
    // The address comes from the datagram's sender, since the advert itself carries none;
    // JoinWithPassword later passes it to the session.
    g.hostAddress = message.senderId;
    g.hostPort = message.senderPort;
    std::memcpy(g.sessionGuid, a.sessionGuid, 16);
    g.lastHeard = now;
    FillGameList();
}

void NetLobby::OnLanChat(NetMessage& message)
{
    const int32_t i = FindPlayerByAddress(message.senderId, message.senderPort);
    // The printed name comes from the sender's list entry, so chat from someone whose presence has
    // not been heard is dropped.
    if (i < 0) return;
    NetMessageReader r(message);
    // For the text "hi" the datagram is the type, 3, 0, 'h', 'i', 0: after the two header bytes
    // three are left, which matches n = 3.
    uint8_t n = 0;
    uint8_t zero = 0;
    // The length counts the text's terminating zero: at least 1, and no more
    // than what arrived.
    if (!r.U8(n) || !r.U8(zero) || n == 0 || n > r.Left()) return;
    char text[NETMESSAGE_MAXSIZE];
    for (uint32_t k = 0; k < n; ++k) r.U8(reinterpret_cast<uint8_t&>(text[k]));
    // The sender's last byte is overwritten, so the text ends inside the buffer even if no zero
    // was sent.
    text[n - 1] = 0;
    UiTextBox::Printf(pChatOutput, "<%s> %s", apPlayers[i]->name, text);
}

void NetLobby::Expire(uint32_t now)
{
    if (IsBefore(now, expiryTime)) return;
    expiryTime = now + NETLOBBY_EXPIRYPERIOD;
    uint32_t kept = 0;
    bool bFreed = false;
    for (uint32_t i = 0; i < numPlayers; ++i) {
        // An entry last heard at 10000 is kept at 18000 and dropped at the first check after it.
        if (IsBefore(apPlayers[i]->lastHeard + NETLOBBY_EXPIRY, now)) {
            apPlayers[i].reset();
            bFreed = true;
        } else {
            // Survivors close the gaps in their old order. While nothing has been dropped this
            // moves a pointer onto itself, which unique_ptr allows; a moved-from slot is left
            // null, as entries past the count must be.
            apPlayers[kept++] = std::move(apPlayers[i]);
        }
    }
    numPlayers = kept;
    // The index advances past a kept game alone, because a removal shifts the later games down.
    for (uint32_t i = 0; i < numGames;) {
        if (IsBefore(games[i]->lastHeard + NETLOBBY_EXPIRY, now))
            RemoveGame(games[i].get());
        else
            ++i;
    }
    // One refill covers the dropped players; RemoveGameAt refills the game pane itself.
    if (bFreed) FillPlayerList();
}

// ---------------------------------------------------------------------------
// The lists

void NetLobby::FillPlayerList()
{
    if (!pPlayerList) return;
    pPlayerList->Clear();
    char row[128];
    for (uint32_t i = 0; i < numPlayers; ++i) {
        std::snprintf(row, sizeof row, "%s %d: %s", gameString_Get("UI_NET_PLAYER"), static_cast<int>(i),
                      apPlayers[i]->name);
        pPlayerList->AddText(row, 0);
    }
}

void NetLobby::FillGameList()
{
    if (!pGameList) return;
    // Clearing the pane loses its selection, so the row number is remembered and set again. It
    // restores a row, not a game; RemoveGameAt corrects the row when the games have shifted.
    const int32_t row = pGameList->GetSelectedIndex();
    pGameList->Clear();
    char text[128];
    for (uint32_t i = 0; i < numGames; ++i) {
        // Rows follow the order of games, so a row number is also the index that SelectGame and
        // JoinGame take.
        std::snprintf(text, sizeof text, "%s (%d)", games[i]->gameName, static_cast<int>(games[i]->numPlayers));
        pGameList->AddText(text, 0);
    }
    if (row != -1) pGameList->Select(row, 0);
}

void NetLobby::FillGameInfo()
{
    if (!pGameInfo) return;
    pGameInfo->Clear();
    // Inside a game the pane shows the session and its connected players; otherwise it describes
    // the selected offer, or stays empty without one.
    if (state == NETLOBBY_STATE_HOSTING || state == NETLOBBY_STATE_JOINED) {
        UiTextBox::Printf(pGameInfo, "%s", gameString_Get(netGame.sessionState == NETGAME_SESSION_FORMING
                                                              ? "UI_NET_FORMING"
                                                              : "UI_NET_INPROGRESS"));
        UiTextBox::Printf(pGameInfo, "%s", gameString_Get("UI_NET_PLAYERSINGAME"));
        for (int s = 0; s < NETGAME_MAXPLAYERS; ++s)
            if (netGame.aPlayers[s].IsConnected())
                UiTextBox::Printf(pGameInfo, "%s %d : %s", gameString_Get("UI_NET_PLAYER"), s + 1,
                                  netGame.aPlayers[s].name);
        return;
    }
    const NetLobbyGame* g = pSelectedGame;
    if (!g) return;
    UiTextBox::Printf(pGameInfo, "%s %s", gameString_Get("UI_NET_GAMENAME"), g->gameName);
    UiTextBox::Printf(pGameInfo, "%s: %s", gameString_Get("UI_NET_CHRONICLE"), gameString_Get(g->chronicleName));
    char options[256] = {};
    const struct {
        bool bOn;
        const char* pKey;
    } parts[] = {{(g->flags & NETGAME_FLAG_PASSWORD) != 0, "UI_MPCREATEGAME_PW"},
                 {(g->flags & NETGAME_FLAG_STMODERATION) != 0, "UI_NET_STORYTELLER"},
                 {(g->flags & NETGAME_FLAG_LOCKED) != 0, "UI_NET_CLOSED"},
                 {(g->flags & NETGAME_FLAG_COMBATIVE) == 0, "UI_NET_COMBATIVE"}};
    for (const auto& p : parts) {
        if (!p.bOn) continue;
        // Each part is appended behind the last. The space left includes the terminator, so an
        // overlong list is cut and used stays below the buffer's size.
        const size_t used = std::strlen(options);
        std::snprintf(options + used, sizeof options - used, "%s ", gameString_Get(p.pKey));
    }
    if (options[0]) UiTextBox::Printf(pGameInfo, "%s: %s", gameString_Get("UI_MPCREATEGAME_OPTIONS"), options);
    if (mode == NETLOBBY_MODE_ONLINE) {
        // Lobby players carry 16-bit client ids, so the record's 32-bit one is narrowed for the
        // search. The host line is left out when that player is not in the list.
        const int32_t host = FindPlayerByClientId(static_cast<uint16_t>(g->clientId));
        if (host >= 0) UiTextBox::Printf(pGameInfo, "%s: %s", gameString_Get("UI_NET_HOST"), apPlayers[host]->name);
    }
}

void NetLobby::SelectGame(int32_t index)
{
    // The sign is tested before the cast, so -1 clears the selection instead of becoming a huge
    // index. The pointer is borrowed from games.
    pSelectedGame = index >= 0 && static_cast<uint32_t>(index) < numGames ? games[index].get() : nullptr;
    FillGameInfo();
}

void NetLobby::FreeGames()
{
    for (auto& g : games) g.reset();
    numGames = 0;
    // Both pointers led into the records just freed; they are cleared before FillGameInfo, which
    // would read the selected one.
    pSelectedGame = nullptr;
    pJoinGame = nullptr;
    FillGameInfo();
    FillGameList();
}

void NetLobby::ClearGames()
{
    FreeGames();
}

void NetLobby::ClearPlayers()
{
    for (auto& p : apPlayers) p.reset();
    numPlayers = 0;
}

void NetLobby::AddOnlinePlayer(const char* pName, uint32_t address, uint16_t clientId)
{
    // A full list drops the newcomer. No search for clientId is made, so adding the same client
    // twice gives two entries.
    if (numPlayers >= NETLOBBY_MAXPLAYERS) return;
    auto p = std::make_unique<NetLobbyPlayer>();
    CopyName(p->name, pName);
    p->address = address;
    p->clientId = clientId;
    apPlayers[numPlayers++] = std::move(p);
    bPlayersDirty = 1;
}

void NetLobby::RemovePlayer(int32_t index)
{
    // Both bounds are tested before the slot itself is looked at.
    if (!STD_ASSERT(index < static_cast<int32_t>(numPlayers)) || !STD_ASSERT(index >= 0) ||
        !STD_ASSERT(apPlayers[index]))
        return;
    // Later players move down one place to keep arrival order. With four players and index 1
    // removed, 2 and 3 become 1 and 2, and slot 3 is emptied.
    for (uint32_t i = static_cast<uint32_t>(index); i + 1 < numPlayers; ++i) apPlayers[i] = std::move(apPlayers[i + 1]);
    apPlayers[--numPlayers].reset();
    bPlayersDirty = 1;
}

int32_t NetLobby::FindPlayerByClientId(uint16_t clientId) const
{
    for (uint32_t i = 0; i < numPlayers; ++i)
        if (apPlayers[i]->clientId == clientId) return static_cast<int32_t>(i);
    return -1;
}

void NetLobby::AddGame(const NetLobbyGame* pGame, uint32_t clientId)
{
    if (!STD_ASSERT(pGame) || numGames >= NETLOBBY_MAXGAMES) return;
    // The list owns a copy; the caller's record stays the caller's.
    auto g = std::make_unique<NetLobbyGame>(*pGame);
    g->gameName[NETLOBBY_NAMELEN - 1] = 0;
    g->chronicleName[NETLOBBY_NAMELEN - 1] = 0;
    // Zero means no client id was given, and the record then keeps its own id and address.
    // Otherwise the address is taken from the advertiser's player entry, if it is already listed.
    if (clientId) {
        g->clientId = clientId;
        const int32_t i = FindPlayerByClientId(static_cast<uint16_t>(clientId));
        if (i >= 0) g->hostAddress = apPlayers[i]->address;
    }
    games[numGames++] = std::move(g);
    bGamesDirty = 1;
}

// The index must be below numGames; the callers here find it by searching the list.
void NetLobby::RemoveGameAt(uint32_t index)
{
    NetLobbyGame* g = games[index].get();
    if (g == pSelectedGame) {
        pSelectedGame = nullptr;
        FillGameInfo();
    }
    // A password box still open for this game must not answer into a freed record.
    if (g == pJoinGame) pJoinGame = nullptr;
    for (uint32_t i = index; i + 1 < numGames; ++i) games[i] = std::move(games[i + 1]);
    games[--numGames].reset();
    bGamesDirty = 1;
    FillGameList();
    // FillGameList has reselected the old row number. If row 3 was selected and row 1 removed, row
    // 3 is now the next game, so the selected one is looked up again and found at row 2.
    if (pSelectedGame && pGameList)
        for (uint32_t i = 0; i < numGames; ++i)
            if (games[i].get() == pSelectedGame) pGameList->Select(static_cast<int32_t>(i), 0);
}

void NetLobby::RemoveGame(const NetLobbyGame* pGame)
{
    if (!pGame) return;
    // Games are matched by session guid, so a copy of the record will do. If pGame is the list's
    // own record it is freed by the removal, and returning at once keeps it from being read again.
    for (uint32_t i = 0; i < numGames; ++i)
        if (std::memcmp(games[i]->sessionGuid, pGame->sessionGuid, 16) == 0) return RemoveGameAt(i);
}

void NetLobby::RemoveGameByName(const char* pGameName)
{
    if (!pGameName) return;
    // The comparison is case-sensitive, and the first match alone is removed.
    for (uint32_t i = 0; i < numGames; ++i)
        if (std::strcmp(games[i]->gameName, pGameName) == 0) return RemoveGameAt(i);
}

void NetLobby::ReplaceGame(const NetLobbyGame* pGame)
{
    if (!pGame) return;
    // The record is overwritten in place, so its row and the pointers to it survive. A game not in
    // the list is ignored, not added.
    for (uint32_t i = 0; i < numGames; ++i)
        if (std::memcmp(games[i]->sessionGuid, pGame->sessionGuid, 16) == 0) {
            // The host's record carries neither its address nor its client
            // id: what this lobby filled in when the game came stays.
            const uint32_t hostAddress = games[i]->hostAddress;
            const uint32_t clientId = games[i]->clientId;
            *games[i] = *pGame;
            if (!games[i]->hostAddress) games[i]->hostAddress = hostAddress;
            if (!games[i]->clientId) games[i]->clientId = clientId;
            games[i]->gameName[NETLOBBY_NAMELEN - 1] = 0;
            games[i]->chronicleName[NETLOBBY_NAMELEN - 1] = 0;
            bGamesDirty = 1;
            return;
        }
}

// ---------------------------------------------------------------------------
// Hosting, joining, leaving, starting

int NetLobby::Host(const char* pGameName, const char* pChronicleName, const char* pPassword)
{
    NetPlayer& local = netGame.Local();
    // The role is changed before the session is asked to host, so the old one is kept for the
    // failure path.
    const uint32_t previousRole = local.role;
    local.role = NETPLAYER_ROLE_SERVER;
    // Built aside and handed to pHostedGame after the session exists, so a failed attempt does not
    // start advertising.
    auto g = std::make_unique<NetLobbyGame>();
    CopyName(g->gameName, pGameName);
    CopyName(g->chronicleName, pChronicleName);
    if (netGame.Host(pGameName, pLocalName, pPassword, 0) != 1) {
        // No session: the record was never the host's.
        netGame.Local().role = previousRole;
        return 0;
    }
    // The guid and flags are taken from the session once hosting has succeeded, so the advert
    // describes the game that joiners will ask for.
    std::memcpy(g->sessionGuid, netGame.sessionGuid, 16);
    g->numPlayers = 1;
    g->flags = netGame.gameFlags;
    pHostedGame = std::move(g);
    state = NETLOBBY_STATE_HOSTING;
    // The screen's game view, which the lobby's state now calls for, comes
    // first: its switch clears the pane this line goes into.
    cuiMpChat_SetMode(mode == NETLOBBY_MODE_ONLINE ? CUIMPCHAT_VIEW_ONLINEGAME : CUIMPCHAT_VIEW_LANGAME);
    UiTextBox::Printf(pSystemOutput, "%s '%s'.", gameString_Get("UI_NET_YOUAREHOSTING"), pHostedGame->gameName);
    // Clearing the deadlines lets the new game be announced without waiting out the rest of the
    // current period.
    advertTime = 0;
    presenceTime = 0;
    netGame.Local().state = NETPLAYER_STATE_JOINED;
    if (mode == NETLOBBY_MODE_ONLINE) CreateAdvert();
    FillGameList();
    FillGameInfo();
    return 1;
}

int NetLobby::HostGame(const char* pGameName, const char* pChronicleName, const char* pPassword)
{
    // The chronicle is loaded before hosting; if the session then fails, it is unloaded again
    // below.
    if (!pChronicleName || !mainSequence.LoadChronicle(pChronicleName)) return 0;
    if (Host(pGameName, pChronicleName, pPassword)) return 1;
    gameChronicle.Reset();
    return 0;
}

int NetLobby::HostSavedGame(const char* pGameName, const char* pPassword)
{
    const uint32_t previousFlags = netGame.gameFlags;
    // Set before Host, which copies the session's flags into the advertised record. On failure the
    // old flags return, while the restored chronicle stays loaded, unlike in HostGame.
    netGame.gameFlags |= NETGAME_FLAG_SAVEDGAME;
    if (Host(pGameName, gameChronicle.name, pPassword)) return 1;
    netGame.gameFlags = previousFlags;
    return 0;
}

int NetLobby::JoinGame(uint32_t index)
{
    NetLobbyGame* g = GetGame(index);
    if (!g) return 0;
    // The version is compared first, so an incompatible game does not cause a chronicle to be
    // loaded.
    if (g->protocol != NETLOBBY_PROTOCOL) {
        ShowError("UI_NET_CONNECTIONERROR", "UI_NET_BADPROTOCOL");
        return 0;
    }
    // The host sends just the chronicle's name; the player's own machine must be able to load it.
    if (!mainSequence.LoadChronicle(g->chronicleName)) {
        ShowError("UI_NET_CONNECTIONERROR", "UI_NET_BADCHRON");
        return 0;
    }
    pJoinGame = g;
    if (!(g->flags & NETGAME_FLAG_PASSWORD)) return JoinWithPassword(g, nullptr);
    CuiDialog* d = cuiDialog_InputBox(gameString_Get("UI_NET_ENTERGAMEPASSWORD"), 1, 1, OnGamePassword);
    if (!d) {
        // No box to ask with: the join does not go on.
        pJoinGame = nullptr;
        gameChronicle.Reset();
        return 0;
    }
    if (d->pEdit) d->pEdit->editFlags |= UIEDIT_PASSWORD;
    // Zero although the join is still pending: OnGamePassword carries on when the box is answered.
    return 0;
}

void NetLobby::OnGamePassword(CuiDialog* pDialog)
{
    // A static callback has no object of its own, so it works on the one global lobby.
    NetLobby& l = netLobby;
    NetLobbyGame* g = l.pJoinGame;
    // Cleared before the answer is handled, so the request is used once. A null g means the game
    // was removed while the box was open.
    l.pJoinGame = nullptr;
    if (pDialog && pDialog->result == CUIDIALOG_RESULT_OK && g) {
        l.JoinWithPassword(g, pDialog->pEdit ? pDialog->pEdit->GetText() : "");
    } else {
        // Cancelled, or the game went from the list while its password was asked.
        gameChronicle.Reset();
        if (!g && pDialog && pDialog->result == CUIDIALOG_RESULT_OK) ShowError("UI_NET_CONNECTIONERROR", "UI_NET_BADADDR");
    }
    // The typed password is not kept in the edit line.
    if (pDialog && pDialog->pEdit) pDialog->pEdit->SetText("");
}

int NetLobby::JoinWithPassword(NetLobbyGame* pGame, const char* pPassword)
{
    if (!STD_ASSERT(pGame)) return 0;
    cui_PreloadMenu("ui\\NetworkLoadScreen.kui");
    char name[NETLOBBY_NAMELEN];
    CopyName(name, pGame->gameName);
    stdString_Copy(netGame.sessionName, sizeof netGame.sessionName, name);
    const int result = netGame.Join(pLocalName, pGame->hostAddress, pGame->sessionGuid, pLocalName, pPassword);
    // Zero is success here, unlike most calls in this lobby; the negative results choose the error
    // text.
    if (result == 0) {
        state = NETLOBBY_STATE_JOINED;
        FillGameList();
        return 1;
    }
    // Undoes the name set before the attempt; the chronicle loaded for it is reset below.
    netGame.sessionName[0] = 0;
    switch (result) {
        case -4: ShowError("UI_NET_JOINGAMEERROR", "UI_NET_WRONGGAMEPASSWORD"); break;
        case -5:
        case -3: ShowError("UI_NET_CONNECTIONERROR", "UI_NET_NONEWPLAYERS"); break;
        default: ShowError("UI_NET_CONNECTIONERROR", "UI_NET_BADADDR"); break;
    }
    gameChronicle.Reset();
    return 0;
}

int NetLobby::LeaveGame(const char* pReasonKey)
{
    // With no game to leave nothing is touched, so Close may call this in whatever state the lobby
    // is.
    if (state != NETLOBBY_STATE_HOSTING && state != NETLOBBY_STATE_JOINED) return 0;
    netGame.Close();
    mainSequence.RequestMainMenu(0);
    mainSequence.EndChronicle();
    if (pHostedGame) WithdrawAdvert();
    if (pReasonKey) UiTextBox::Printf(pChatOutput, "%s", gameString_Get(pReasonKey));
    // Set before FreeGames, so that the info pane no longer shows the session that was left.
    state = NETLOBBY_STATE_LOBBY;
    if (mode == NETLOBBY_MODE_LAN) {
        // The offers and the datagrams queued in the socket may be old by now; both are discarded,
        // and the list grows again from fresh adverts.
        FreeGames();
        netLobby_DrainSocket();
    }
    bGamesDirty = 1;
    return 1;
}

int NetLobby::StartGame()
{
    NetPlayer& local = netGame.Local();
    if (local.state == NETPLAYER_STATE_INGAME) return 0;
    if (local.IsConnected()) netGame.Start();
    // The server's chat screen closes here; a client's is left open by this call.
    if (netGame.IsServer()) cuiMpChat_Close();
    return 1;
}

int NetLobby::SendChat(const char* pText)
{
    if (!STD_ASSERT(pText)) return 0;
    if (mode != NETLOBBY_MODE_LAN) {
        SendRoomChat(pText);
        return 1;
    }
    // Longer text is cut to NETLOBBY_MAXCHAT, which leaves room for the type, the two header bytes
    // and the closing zero.
    const uint32_t length = static_cast<uint32_t>(strnlen(pText, NETLOBBY_MAXCHAT));
    NetMessage m;
    m.Begin(NETMSG_CHAT);
    // The count includes the closing zero, so an empty line is sent as 1, the least OnLanChat
    // accepts.
    m.WriteU8(static_cast<uint8_t>(length + 1));
    m.WriteU8(0);
    m.WriteBytes(pText, length);
    m.WriteU8(0);
    netLobby_SendPacket(m);
    return 1;
}

bool netLobby_IsOpen() { return netLobby.IsOpen(); }
