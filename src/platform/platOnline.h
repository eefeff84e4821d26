#pragma once
// The online lobby's service: an XMPP chat server (prosody, or any server a
// player community runs) reached through libstrophe, and its web files
// through libcurl.
//
// What the lobby asks of it, and how it is done here:
// - logging in is an XMPP login (SASL) to the server the settings name;
// - the chat rooms are the multi-user chat rooms of the server's conference
//   service: the list comes from service discovery (a room's name, occupant
//   count, password flag and our profanity mark, kept in the room's
//   description), a new room is made with its name, password and mark in its
//   configuration, and entering, leaving, the occupants, arrivals, departures
//   and room chat are the room's own;
// - a game advert is the hosted game's 112-byte record carried in the host's
//   presence in the room, so the server hands it to every occupant and to
//   every later joiner, and withdraws it with the host;
// - the message of the day and the list of valid versions are files fetched
//   over HTTP from the web address the settings name.
// Each occupant of a room gets a client id of the layer's own, from 1, never
// reused in that room session; the lobby's own id is one of them.
//
// Operations start at once and finish later: their callbacks run only inside
// platOnline_Pump, which the lobby step calls on the main thread. Logging in,
// the reachability probe and the message-of-the-day fetch wait, bounded by
// their time-outs, as the lobby expects.
//
// Nothing the server sends is trusted: names, counts, texts, records and
// files are bounded and checked, a stanza that fails is refused with a line
// on the error stream and everything goes on; a record that is not exactly
// 112 bytes is not a game. The loopback-only guard of the session transport
// (platNet) holds here too.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Results. 0 is success; the lobby's own error codes for the server's
// refusals keep their numbers.
constexpr int PLATONLINE_OK = 0;
constexpr int PLATONLINE_ERR_GENERIC = -1;
constexpr int PLATONLINE_ERR_TIMEOUT = -2;
constexpr int PLATONLINE_ERR_NOTCONNECTED = -3;   // no login, or the server went away
constexpr int PLATONLINE_ERR_REFUSED = -4;        // an address the loopback-only guard refuses
constexpr int PLATONLINE_ERR_MALFORMED = -5;      // an answer that fails its checks
constexpr int PLATONLINE_ERR_BADARGUMENT = -6;
constexpr int PLATONLINE_ERR_HTTP = -7;           // a web file that could not be fetched
constexpr int PLATONLINE_ERR_ROOMEXISTS = -8;     // a room to make is there already
constexpr int PLATONLINE_ERR_BADPASSWORD = -1507;  // the server refused the login
constexpr int PLATONLINE_ERR_NAMEINUSE = -2000;    // the nickname is taken in the room
constexpr int PLATONLINE_ERR_BANNED = -2001;
constexpr int PLATONLINE_ERR_ROOMPASSWORD = -2008; // the room refused its password
constexpr int PLATONLINE_ERR_DUPLICATEADVERT = -2013;
constexpr int PLATONLINE_ERR_ROOMFULL = -2020;

// Bounds of what is taken from the server.
constexpr size_t PLATONLINE_MAXNAME = 31;       // room names, nicknames, game names (bytes)
constexpr size_t PLATONLINE_MAXTEXT = 511;      // a chat line
constexpr size_t PLATONLINE_MAXROOMS = 128;     // rooms of one list
constexpr size_t PLATONLINE_MAXOCCUPANTS = 512; // occupants of one room
constexpr size_t PLATONLINE_MAXSTANZA = 16384;  // a stanza larger than this is refused
constexpr size_t PLATONLINE_RECORDSIZE = 112;   // a game advert's record
constexpr size_t PLATONLINE_MAXFILE = 65536;    // a web file

constexpr uint32_t PLATONLINE_ROOM_PASSWORD = 0x1;
constexpr uint32_t PLATONLINE_ROOM_CLEAN = 0x2;

struct PlatOnlineSettings {
    std::string host = "127.0.0.1";                  // the XMPP server
    uint16_t port = 5222;
    std::string domain = "localhost";                // the accounts' domain
    std::string conference = "conference.localhost"; // the multi-user chat service
    std::string webBase = "http://127.0.0.1:5280/files/";  // where the web files are
};

const PlatOnlineSettings& platOnline_GetSettings();
void platOnline_SetSettings(const PlatOnlineSettings& settings);

// A room of the list.
struct PlatOnlineRoom {
    std::string id;        // the room's address on the conference service (its node)
    std::string name;      // its display name
    uint32_t numOccupants = 0;
    uint32_t flags = 0;    // PLATONLINE_ROOM_*
};

// An occupant of a room.
struct PlatOnlineClient {
    uint16_t id = 0;
    std::string name;
    uint32_t address = 0;  // the IPv4 address (network order) it says it is reached at; 0 when unsaid
};

// A game advert: its type is "CorvaneGame" and the game's name.
struct PlatOnlineAdvert {
    std::string type;
    uint16_t owner = 0;
    uint8_t record[PLATONLINE_RECORDSIZE] = {};
};

// What a room tells its session; every member may be null.
struct PlatOnlineRoomEvents {
    void (*pfnChat)(void* pUser, uint16_t from, const char* pText) = nullptr;
    void (*pfnClientEnter)(void* pUser, const PlatOnlineClient& client) = nullptr;
    void (*pfnClientLeave)(void* pUser, uint16_t id) = nullptr;
    void (*pfnAdvertCreated)(void* pUser, const PlatOnlineAdvert& advert) = nullptr;
    void (*pfnAdvertDeleted)(void* pUser, const char* pType) = nullptr;
    void (*pfnAdvertReplaced)(void* pUser, const PlatOnlineAdvert& advert) = nullptr;
    void (*pfnConnectionLost)(void* pUser) = nullptr;
};

using PlatOnlineStatusFn = void (*)(void* pUser, int status);
using PlatOnlineRegisterFn = void (*)(void* pUser, int status, uint16_t ownId);
using PlatOnlineRoomFn = void (*)(void* pUser, const PlatOnlineRoom& room);
using PlatOnlineClientsFn = void (*)(void* pUser, int status, const std::vector<PlatOnlineClient>& clients);
using PlatOnlineAdvertsFn = void (*)(void* pUser, int status, const std::vector<PlatOnlineAdvert>& adverts);
using PlatOnlineTextFn = void (*)(void* pUser, int status, const char* pData, size_t size);

// The library ready or gone. Terminate closes every room and the login.
void platOnline_Initialize();
void platOnline_Terminate();
bool platOnline_IsInitialized();

// Whether the server's port answers, waiting at most the time given.
int platOnline_Probe(uint32_t timeoutMs);
// Logs in as user on the settings' domain. 0, or the server's refusal
// (PLATONLINE_ERR_BADPASSWORD), a time-out or another failure.
int platOnline_Login(const char* pUser, const char* pPassword, uint32_t timeoutMs);
bool platOnline_IsLoggedIn();
void platOnline_Logout();
// A printable text of a result.
const char* platOnline_ErrorToString(int error);

// Fetches the web file at the settings' base plus the name into a local file
// (replaced only when the whole file came): 0 or an error.
int platOnline_GetFile(const char* pName, const char* pLocalPath, uint32_t timeoutMs);
// Fetches a web file and hands its bytes to the callback in the pump.
int platOnline_FetchText(const char* pName, uint32_t timeoutMs, PlatOnlineTextFn pfnDone, void* pUser);

// The rooms of the conference service: one callback per room, then the done
// callback with the status.
int platOnline_ListRooms(uint32_t timeoutMs, PlatOnlineRoomFn pfnRoom, PlatOnlineStatusFn pfnDone, void* pUser);

// A room session: made, given its events, then entered (or made and entered).
int platOnline_RoomCreateSession();
void platOnline_RoomSetEvents(int session, const PlatOnlineRoomEvents& events, void* pUser);
// Enters a room under a nickname, with a password or null: the room of the
// list's id, or (id null) the room a display name makes. With bCreate the
// room must not exist yet and is made with the display name, the password
// and the profanity mark. The callback tells 0 and the own client id, or the
// room's refusal.
int platOnline_RoomEnter(int session, const char* pRoomId, const char* pRoomName, const char* pNick,
                         const char* pPassword, bool bCreate, bool bClean, PlatOnlineRegisterFn pfnDone, void* pUser);
// The occupants and the adverts of an entered room, in the pump.
int platOnline_RoomGetClients(int session, PlatOnlineClientsFn pfnDone, void* pUser);
int platOnline_RoomGetAdverts(int session, PlatOnlineAdvertsFn pfnDone, void* pUser);
// Publishes the own advert (a game name and its record); the callback tells
// 0 or PLATONLINE_ERR_DUPLICATEADVERT when another occupant advertises a game
// of that name.
int platOnline_RoomCreateAdvert(int session, const char* pGameName, const uint8_t (&record)[PLATONLINE_RECORDSIZE],
                                PlatOnlineStatusFn pfnDone, void* pUser);
int platOnline_RoomReplaceAdvert(int session, const uint8_t (&record)[PLATONLINE_RECORDSIZE]);
int platOnline_RoomDeleteAdvert(int session);
int platOnline_RoomSendChat(int session, const char* pText);
// Leaves the room and forgets the session; its callbacks do not run again.
void platOnline_RoomClose(int session);
bool platOnline_RoomIsOpen(int session);

// Runs what the server sent and the callbacks that are due.
void platOnline_Pump();

// The address a room's occupants reach this machine at, published in its room
// presence (network order); by default the local address towards the server.
void platOnline_SetPublishedAddress(uint32_t address);

// For the fuzz target and tests: hands one stanza of XML text to the layer
// as if the server had sent it. 0 when the text parsed as a stanza.
int platOnline_InjectStanza(const char* pXml, size_t size);
// Tests: rooms are entered without a login; what would be sent goes nowhere.
void platOnline_SetTestMode(bool bOn);
// Tests and debugging: every stanza text received is handed to the function.
void platOnline_SetTrace(void (*pfnTrace)(const char* pStanza));
// Tests: which of the layers the calls go to (0 is the program's).
constexpr int PLATONLINE_MAXINSTANCES = 2;
void platOnline_SetInstance(int instance);
