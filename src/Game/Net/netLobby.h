#pragma once
// The lobby: where players meet before a network game, see each other, chat,
// see the games offered, host one or join one. One object, netLobby, serves
// both kinds of lobby; the local-network lobby builds its lists from UDP
// broadcasts: every machine announces its player every two seconds, a host
// also its game, chat lines go out as they are typed, and an entry not heard
// for eight seconds is dropped. There is no server.
//
// The lobby screen hands the lobby its text and list boxes (the panes
// below) and the lobby fills them itself; a pane left null is not written.
// Hosting and joining go through the session (netGame): the lobby decides
// only what to host and whom to join.
//
// Everything received is checked: a datagram too short for its type, chat
// whose length does not match what arrived, and presence or adverts from a
// new address once the list is full are dropped.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Game/Net/netMessage.h"

class UiTextBox;
class UiTextListBox;
class PlatLanSocket;

constexpr uint16_t NETLOBBY_PORT = 4994;
constexpr uint32_t NETLOBBY_PROTOCOL = 16;
constexpr uint32_t NETLOBBY_MAXGAMES = 256;
constexpr uint32_t NETLOBBY_MAXPLAYERS = 512;
constexpr uint32_t NETLOBBY_NAMELEN = 32;

constexpr uint32_t NETLOBBY_MODE_LAN = 1;
constexpr uint32_t NETLOBBY_MODE_ONLINE = 2;

constexpr uint32_t NETLOBBY_STATE_HOSTING = 1;
constexpr uint32_t NETLOBBY_STATE_JOINED = 2;
constexpr uint32_t NETLOBBY_STATE_LOBBY = 3;

constexpr uint32_t NETLOBBY_ANNOUNCEPERIOD = 2000;  // ms between presence datagrams and between adverts
constexpr uint32_t NETLOBBY_EXPIRYPERIOD = 1000;    // ms between expiry checks
constexpr uint32_t NETLOBBY_EXPIRY = 8000;          // an entry silent longer than this is dropped

// The session option word's mark of a game restored from a saved game.
constexpr uint32_t NETGAME_FLAG_SAVEDGAME = 0x40;

// The datagrams' sizes, the type byte included.
constexpr uint32_t NETLOBBY_PRESENCESIZE = 33;
constexpr uint32_t NETLOBBY_ADVERTSIZE = 91;
constexpr uint32_t NETLOBBY_CHATHEADER = 3;
// The longest chat text: the datagram, 3 bytes and the text with its zero,
// stays within the 255 bytes a receiver reads.
constexpr uint32_t NETLOBBY_MAXCHAT = NETMESSAGE_MAXSIZE - NETLOBBY_CHATHEADER - 1;

// A game offered or hosted. The record travels whole (112 bytes,
// little-endian) as the data of an online advert, so it has a wire form.
constexpr size_t NETLOBBY_GAMERECORDSIZE = 112;
struct NetLobbyGame {
    char chronicleName[NETLOBBY_NAMELEN] = {};  // the chronicle file's name without extension
    char gameName[NETLOBBY_NAMELEN] = {};
    uint32_t flags = 0;          // the host's session option word
    uint32_t hostAddress = 0;    // IPv4, network order; 0 in a host's own record
    uint32_t option = 0;         // a local-network receiver keeps the advert's option byte here
    uint32_t lastHeard = 0;      // real time (ms) of the last advert heard
    uint8_t sessionGuid[16] = {};
    uint32_t protocol = NETLOBBY_PROTOCOL;
    uint32_t reserved = 0;
    uint32_t clientId = 0;       // the advertiser's online client id
    uint8_t numPlayers = 0;
    uint16_t hostPort = 0;       // the port a local-network host's adverts leave from (not in the record)

    void Write(uint8_t (&out)[NETLOBBY_GAMERECORDSIZE]) const;
    // 1, or 0 (the record unchanged) when fewer than 112 bytes are given.
    // The names are terminated whatever the bytes hold.
    int Read(const uint8_t* pData, size_t size);
    // Broadcasts the advert of this (hosted) game, with the session's
    // present count of occupied slots as its player count. 1 when sent.
    int SendLanAdvert() const;
};

// A player present in the lobby.
struct NetLobbyPlayer {
    char name[NETLOBBY_NAMELEN] = {};  // always terminated
    uint32_t address = 0;              // IPv4, network order, as the socket reports it
    uint16_t port = 0;                 // the port its datagrams leave from
    uint32_t lastHeard = 0;            // real time (ms) of the last presence datagram
    uint16_t clientId = 0;             // online room client id
};

// The datagrams' payloads after their type byte.
template <class IO>
bool NetLanPresence_Fields(IO& io, char (&name)[NETMESSAGE_NAMESIZE])
{
    return io.Name(name);
}

struct NetLanAdvert {
    char gameName[NETMESSAGE_NAMESIZE] = {};
    char chronicleName[NETMESSAGE_NAMESIZE] = {};
    uint32_t flags = 0;
    uint32_t protocol = 0;
    uint8_t option = 0;
    uint8_t numPlayers = 0;
    uint8_t sessionGuid[16] = {};
};
template <class IO>
bool NetLanAdvert_Fields(IO& io, NetLanAdvert& a)
{
    bool ok = io.Name(a.gameName) && io.Name(a.chronicleName) && io.U32(a.flags) && io.U32(a.protocol) &&
              io.U8(a.option) && io.U8(a.numPlayers);
    for (uint8_t& b : a.sessionGuid) ok = ok && io.U8(b);
    return ok;
}

// An online chat room of the last room list.
constexpr uint32_t NETLOBBY_MAXROOMS = 128;
constexpr uint32_t NETLOBBY_ROOM_PASSWORD = 0x1;
constexpr uint32_t NETLOBBY_ROOM_CLEAN = 0x2;   // the room's chat goes through the profanity filter
struct NetLobbyRoom {
    std::string address;                  // the room's id on the service
    char displayName[NETLOBBY_NAMELEN] = {};
    uint32_t clientCount = 0;
    uint32_t roomFlags = 0;
};

struct NetLobby {
    uint32_t mode = 0;
    uint32_t state = 0;
    char userName[NETLOBBY_NAMELEN] = {};
    // Games and players in arrival order; entries past the count are null.
    std::unique_ptr<NetLobbyGame> games[NETLOBBY_MAXGAMES];
    uint32_t numGames = 0;
    uint32_t bGamesDirty = 0;
    std::unique_ptr<NetLobbyPlayer> apPlayers[NETLOBBY_MAXPLAYERS];
    uint32_t numPlayers = 0;
    uint32_t bPlayersDirty = 0;
    char pLocalName[NETLOBBY_NAMELEN] = {};
    std::unique_ptr<NetLobbyGame> pHostedGame;
    NetLobbyGame* pJoinGame = nullptr;       // the game a password is being asked for
    NetLobbyGame* pSelectedGame = nullptr;
    uint32_t presenceTime = 0;   // real time after which the next presence datagram is due
    uint32_t advertTime = 0;
    uint32_t expiryTime = 0;

    // The online lobby (netWON).
    NetLobbyRoom rooms[NETLOBBY_MAXROOMS];
    uint32_t numRooms = 0;
    uint32_t bRoomsDirty = 0;
    NetLobbyRoom* pPasswordRoom = nullptr;   // the room waiting for its password
    char pendingRoomName[NETLOBBY_NAMELEN] = {};
    char currentRoomName[NETLOBBY_NAMELEN] = {};
    int currentRoom = 0;     // the room session being entered or entered; 0 when none
    int previousRoom = 0;    // the room left behind while a new one is entered
    uint16_t ownClientId = 0;
    uint32_t bPendingClean = 0;   // the room being entered filters its chat
    uint32_t bCleanRoom = 0;      // the current room does

    // The lobby screen's panes.
    UiTextBox* pSystemOutput = nullptr;
    UiTextBox* pChatOutput = nullptr;
    UiTextListBox* pPlayerList = nullptr;
    UiTextListBox* pGameList = nullptr;
    UiTextListBox* pRoomList = nullptr;
    UiTextBox* pGameInfo = nullptr;
    UiTextBox* pTitle = nullptr;

    bool IsOpen() const { return state != 0; }
    NetLobbyGame* GetGame(uint32_t index) const { return index < numGames ? games[index].get() : nullptr; }
    NetLobbyPlayer* GetPlayer(uint32_t index) const { return index < numPlayers ? apPlayers[index].get() : nullptr; }

    // Opens the local-network lobby for the local player (netPlayer's); the
    // caller sets the mode.
    void OpenLan();
    // Leaves any game, empties the lists, deletes the local player's actor
    // and closes the socket: the lobby is closed.
    void Close();
    // The per-frame step of the lobby screens.
    void Update();
    void UpdateLan();
    // The network step of every frame: a hosting machine keeps advertising
    // while its game runs.
    void UpdateAdvert();

    // Hosts a game of a chronicle under a name (password or null): 1, or 0
    // with the lobby as it was and no chronicle loaded.
    int HostGame(const char* pGameName, const char* pChronicleName, const char* pPassword);
    // Hosts the chronicle restored from a saved game.
    int HostSavedGame(const char* pGameName, const char* pPassword);
    // Joins the game of a list row: 1 when the join was started; 0 after a
    // message box, or while the password is asked for.
    int JoinGame(uint32_t index);
    int JoinWithPassword(NetLobbyGame* pGame, const char* pPassword);
    // The password box's answer.
    static void OnGamePassword(struct CuiDialog* pDialog);
    // Leaves the hosted or joined game for the lobby: 1, or 0 when there
    // was none. The chat box tells why: by default that the player left;
    // a game that ended under the player gives its own key, or null when
    // the chat has told it already.
    int LeaveGame(const char* pReasonKey = "UI_NET_YOULEFTGAME");
    // The start button: the host starts the chronicle, a client enters it.
    int StartGame();
    // A row of the game list (any other index clears the selection).
    void SelectGame(int32_t index);
    int SendChat(const char* pText);

    void FillGameList();
    void FillGameInfo();
    void FillPlayerList();
    void ClearGames();
    void ClearPlayers();

    // The online lobby (netWON).
    int OpenOnline();
    int IsVersionValid() const;
    int Login(const char* pUserName, const char* pPassword);
    void RequestRoomList();
    int CreateRoom(const char* pRoomName, const char* pPassword, int bProfanityFilter);
    int JoinRoom(int32_t index, const char* pPassword);
    int ConnectRoom(const char* pAddress, const char* pRoomName, const char* pPassword, int bCreate, int bClean);
    void SendRoomChat(const char* pText);
    void CreateAdvert();
    void UpdateOnlineAdvert();
    void WithdrawAdvert();
    void CloseOnline();
    void UpdateOnline();
    void FillRoomList();

    void AddOnlinePlayer(const char* pName, uint32_t address, uint16_t clientId);
    void RemovePlayer(int32_t index);
    int32_t FindPlayerByClientId(uint16_t clientId) const;
    void AddGame(const NetLobbyGame* pGame, uint32_t clientId);
    void RemoveGame(const NetLobbyGame* pGame);
    void RemoveGameByName(const char* pGameName);
    void ReplaceGame(const NetLobbyGame* pGame);

    // What the local-network lobby hears.
    void OnLanPresence(NetMessage& message, uint32_t now);
    void OnLanAdvert(NetMessage& message, uint32_t now);
    void OnLanChat(NetMessage& message);
    void Expire(uint32_t now);

private:
    int Host(const char* pGameName, const char* pChronicleName, const char* pPassword);
    void RemoveGameAt(uint32_t index);
    void FreeGames();
    int32_t FindPlayerByAddress(uint32_t address, uint16_t port) const;
    int32_t FindGameByAddress(uint32_t address, uint16_t port) const;
};

extern NetLobby netLobby;

// The lobby's socket.
int netLobby_OpenSocket();
void netLobby_CloseSocket();
// Sends a message as one datagram: its type, then its payload up to the
// cursor. 1 when the send was accepted.
int netLobby_SendPacket(const NetMessage& message);
// The next waiting datagram into the message: the type byte and what
// follows in its payload, its sender (network order), its type, the cursor
// after the type byte. 0 when nothing waits.
int netLobby_ReceivePacket(NetMessage* pMessage);
void netLobby_DrainSocket();
// The port the socket listens on and broadcasts to (0 when closed).
uint16_t netLobby_GetPort();
// The lobby's settings from the options file's "Network" section.
void netLobby_ReadSettings();
// Back to the state of program start.
void netLobby_Shutdown();
