/*
 * Drives the lobby's online mode on top of the platOnline service. The NetLobby members open the
 * service, log in, list rooms and enter one, while the answers come back as callbacks during
 * platOnline_Pump. Those callbacks change the lobby's arrays and raise dirty flags, and
 * UpdateOnline then refills the on-screen lists. Entering a room is a two-step exchange:
 * ConnectRoom makes the new session current and keeps the old one in previousRoom, and OnRegister
 * later closes one of the two. OpenOnline has to succeed before Login, and the room calls follow
 * after that.
 */
#include "Game/Net/netWON.h"

#include <arpa/inet.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Game/Net/netGame.h"
#include "Game/Net/netLobby.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiDialog.h"
#include "Game/UI/cuiMpChat.h"
#include "Game/UI/cuiWonRooms.h"
#include "Gameutil/gameString.h"
#include "UI/uiEdit.h"
#include "UI/uiTextBox.h"
#include "UI/uiTextListBox.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdIni.h"
#include "base/stdString.h"
#include "platform/platNet.h"
#include "platform/platOnline.h"
#include "platform/platTime.h"

const char* netWON_pVersion = "1.1";
// Rows from netWON_numValidVersions on may hold text of an earlier list, since a new list resets
// only the count. Read no row at or past the count.
char netWON_aValidVersions[NETWON_MAXVERSIONS][NETWON_VERSIONLEN] = {};
uint32_t netWON_numValidVersions = 0;

namespace {

constexpr const char* ADVERT_TYPE = "CorvaneGame";
constexpr uint32_t TIMEOUT_PROBE = 10000;
// Used twice: as the fetch's own time-out in OpenOnline, and as the number of one-millisecond
// waits Login allows for the answer.
constexpr uint32_t TIMEOUT_VERSIONS = 10000;
constexpr uint32_t TIMEOUT_LOGIN = 20000;
constexpr uint32_t TIMEOUT_MOTD = 10000;
constexpr uint32_t TIMEOUT_ROOMLIST = 60000;
constexpr uint32_t MAX_FILTERWORDS = 4096;
constexpr size_t MAX_FILTERFILE = 256 * 1024;

std::string g_pages[NETWON_NUMPAGES];
bool g_bVersionsPending = false;  // the list of valid versions is being fetched
std::vector<std::string> g_filter;
// Also true after a failed load, so a missing or refused file is not opened again for each chat
// line.
bool g_bFilterLoaded = false;

// The title is a string key but the text is shown as given, so text that comes from the service
// can be passed here. If no box or text box comes back, the text is dropped.
void ShowBox(const char* pTitleKey, const char* pText)
{
    CuiDialog* d = cuiDialog_MessageBox(gameString_Get(pTitleKey), 1, 0, nullptr);
    if (d && d->pTextBox) d->pTextBox->AddText(pText, 0);
}

void ShowError(const char* pTitleKey, const char* pTextKey)
{
    ShowBox(pTitleKey, gameString_Get(pTextKey));
}

// The text of "UI_NET_SERVERERROR" with its "%S" replaced by the service's
// text of the error (which never goes in as a format).
std::string ServerError(int error)
{
    std::string text = gameString_Get("UI_NET_SERVERERROR");
    const size_t at = text.find("%S");
    const char* pError = platOnline_ErrorToString(error);
    // Only the two characters of the placeholder are replaced: "Server: %S!" with the error
    // "timeout" gives "Server: timeout!". A translation without the placeholder gets the error
    // appended after a space.
    if (at != std::string::npos) text.replace(at, 2, pError);
    else text += std::string(" ") + pError;
    return text;
}

// The pending flag is cleared before the status is looked at, because Login's waiting loop ends on
// it, whether the fetch worked or not. After a failure the list stays as OpenOnline left it, with
// a count of 0.
void OnVersions(void*, int status, const char* pData, size_t size)
{
    g_bVersionsPending = false;
    if (status != 0) {
        stdDebug_Printf(nullptr, 0, "online: the list of valid versions could not be fetched (%s)\n",
                        platOnline_ErrorToString(status));
        return;
    }
    netWON_SetValidVersions(pData, size);
}

NetLobby& Lobby()
{
    return netLobby;
}

// The session number itself travels in the callback's user pointer, so nothing is allocated or
// freed for it. UserOf is the inverse; both go through intptr_t because int and a pointer may
// differ in size.
int SessionOf(void* pUser)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(pUser));
}

void* UserOf(int session)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(session));
}

// Drops answers that belong to a session other than the current one. While a new entry is under
// way currentRoom is already the new session, so events of the room being left are ignored from
// that moment.
bool IsCurrent(void* pUser)
{
    return Lobby().currentRoom != 0 && SessionOf(pUser) == Lobby().currentRoom;
}

const char* PlayerName(uint16_t clientId)
{
    const int32_t i = Lobby().FindPlayerByClientId(clientId);
    return i >= 0 ? Lobby().apPlayers[i]->name : nullptr;
}

// --- the room's callbacks ---------------------------------------------------

void OnChat(void* pUser, uint16_t from, const char* pText)
{
    if (!IsCurrent(pUser)) return;
    const char* name = PlayerName(from);
    if (!name) return;
    char line[PLATONLINE_MAXTEXT + 1];
    stdString_Copy(line, sizeof line, pText);
    // The mask is written into the local copy, so the service's own text stays untouched.
    if (Lobby().bCleanRoom) netWON_FilterLine(line);
    UiTextBox::Printf(Lobby().pChatOutput, "<%s> %s", name, line);
}

void OnClientEnter(void*, const PlatOnlineClient& c)
{
    char name[NETLOBBY_NAMELEN];
    stdString_Copy(name, sizeof name, c.name.c_str());
    Lobby().AddOnlinePlayer(name, c.address, c.id);
    UiTextBox::Printf(Lobby().pChatOutput, "%s %s.", name, gameString_Get("UI_NET_ENTERROOM"));
}

void OnClientLeave(void* pUser, uint16_t id)
{
    if (!IsCurrent(pUser)) return;
    const int32_t i = Lobby().FindPlayerByClientId(id);
    if (i < 0) return;
    if (!STD_ASSERT(static_cast<uint32_t>(i) < Lobby().numPlayers)) return;
    UiTextBox::Printf(Lobby().pChatOutput, "%s %s.", Lobby().apPlayers[i]->name, gameString_Get("UI_NET_LEAVEROOM"));
    // Removal comes last, since the line above still reads the name from apPlayers[i].
    Lobby().RemovePlayer(i);
}

void AddAdvert(const PlatOnlineAdvert& a)
{
    NetLobbyGame g;
    if (!g.Read(a.record, sizeof a.record)) return;
    Lobby().AddGame(&g, a.owner);
}

void OnAdvertCreated(void* pUser, const PlatOnlineAdvert& a)
{
    if (IsCurrent(pUser)) AddAdvert(a);
}

// The game's name is the part of the type after the fixed prefix: "CorvaneGameDuel" skips 11
// characters and removes the game "Duel". Types with another prefix are not games and are ignored.
void OnAdvertDeleted(void* pUser, const char* pType)
{
    if (!IsCurrent(pUser) || !pType) return;
    const size_t n = std::strlen(ADVERT_TYPE);
    if (std::strncmp(pType, ADVERT_TYPE, n) != 0) return;
    Lobby().RemoveGameByName(pType + n);
}

void OnAdvertReplaced(void* pUser, const PlatOnlineAdvert& a)
{
    if (!IsCurrent(pUser)) return;
    NetLobbyGame g;
    if (!g.Read(a.record, sizeof a.record)) return;
    // The host's id is taken from the advert's owner and overrides whatever Read left in the
    // field.
    g.clientId = a.owner;
    Lobby().ReplaceGame(&g);
}

void OnClients(void* pUser, int status, const std::vector<PlatOnlineClient>& clients)
{
    if (!IsCurrent(pUser) || status != 0) return;
    for (const auto& c : clients) Lobby().AddOnlinePlayer(c.name.c_str(), c.address, c.id);
}

void OnAdverts(void* pUser, int status, const std::vector<PlatOnlineAdvert>& adverts)
{
    if (!IsCurrent(pUser) || status != 0) return;
    for (const auto& a : adverts) AddAdvert(a);
}

// Any failure makes the player leave the hosted game, as the room cannot show it. Only a duplicate
// name gets a message of its own here.
void OnAdvertResult(void*, int status)
{
    if (status == 0) return;
    if (status == PLATONLINE_ERR_DUPLICATEADVERT) ShowError("UI_NET_CREATEGAMEERROR", "UI_NET_DUPEGAMENAME");
    Lobby().LeaveGame();
}

// Takes the variable by reference and zeroes it, so closing the same one twice does nothing the
// second time.
void CloseSession(int& session)
{
    if (session) platOnline_RoomClose(session);
    session = 0;
}

// Settles an entry begun by ConnectRoom. On success the pending name and filter setting become the
// current ones and the old session is closed; on failure the new session is closed and the old one
// becomes current again.
void OnRegister(void* pUser, int status, uint16_t ownId)
{
    NetLobby& l = Lobby();
    if (!IsCurrent(pUser)) return;
    if (status == 0) {
        stdString_Copy(l.currentRoomName, sizeof l.currentRoomName, l.pendingRoomName);
        l.bCleanRoom = l.bPendingClean;
        cuiWonRooms_Close();
        cuiMpChat_Open(0);
        cuiMpChat_SetMode(CUIMPCHAT_VIEW_ROOM);
        // The old room's games and players go before the new room's are asked for, otherwise both
        // would be mixed in one list.
        l.ClearGames();
        l.ClearPlayers();
        // The old session is kept open up to this point so that a refused entry has a room to fall
        // back to.
        CloseSession(l.previousRoom);
        platOnline_RoomGetClients(l.currentRoom, OnClients, UserOf(l.currentRoom));
        platOnline_RoomGetAdverts(l.currentRoom, OnAdverts, UserOf(l.currentRoom));
        if (l.pChatOutput) {
            l.pChatOutput->Clear();
            UiTextBox::PrintfColor(l.pChatOutput, CUIMPCHAT_WELCOME_COLOR, "%s", gameString_Get("UI_NET_WELCOME"));
        }
        l.ownClientId = ownId;
        if (l.pTitle) {
            l.pTitle->Clear();
            UiTextBox::Printf(l.pTitle, "%s %s", gameString_Get("UI_NET_CHATROOM"), l.currentRoomName);
        }
        l.bPlayersDirty = 1;
        return;
    }
    switch (status) {
        case PLATONLINE_ERR_NAMEINUSE:
        case PLATONLINE_ERR_BANNED: ShowError("UI_NET_JOINROOMERROR", "UI_NET_NAMEINUSE"); break;
        case PLATONLINE_ERR_ROOMFULL: ShowError("UI_NET_JOINROOMERROR", "UI_NET_ROOMFULL"); break;
        case PLATONLINE_ERR_ROOMPASSWORD: ShowError("UI_NET_JOINROOMERROR", "UI_NET_WRONGROOMPASSWORD"); break;
        case PLATONLINE_ERR_ROOMEXISTS: ShowError("UI_NET_WONERROR", "UI_NET_ROOMEXISTS"); break;
        default: ShowBox("UI_NET_JOINROOMERROR", ServerError(status).c_str()); break;
    }
    // Back in the room left behind, without entering it again.
    CloseSession(l.currentRoom);
    // currentRoomName and bCleanRoom still describe this room, because only a successful entry
    // overwrites them. If there was no earlier room this becomes 0, and IsCurrent then rejects
    // every event.
    l.currentRoom = l.previousRoom;
    l.previousRoom = 0;
}

// Called for one room at a time while the list comes in. Rooms without a name, and those beyond
// NETLOBBY_MAXROOMS, are left out.
void OnRoom(void*, const PlatOnlineRoom& room)
{
    NetLobby& l = Lobby();
    if (room.name.empty()) return;
    if (l.numRooms >= NETLOBBY_MAXROOMS) return;
    NetLobbyRoom& r = l.rooms[l.numRooms++];
    // The slot may hold a room of an earlier list, as RequestRoomList resets only the count.
    r = NetLobbyRoom{};
    r.address = room.id;
    stdString_Copy(r.displayName, sizeof r.displayName, room.name.c_str());
    r.clientCount = room.numOccupants;
    // The service's flag bits are translated into the lobby's own, which JoinRoom and FillRoomList
    // test.
    r.roomFlags = (room.flags & PLATONLINE_ROOM_PASSWORD ? NETLOBBY_ROOM_PASSWORD : 0) |
                  (room.flags & PLATONLINE_ROOM_CLEAN ? NETLOBBY_ROOM_CLEAN : 0);
    l.bRoomsDirty = 1;
}

// Rooms received before an error stay in the list; the error is only logged.
void OnRoomsDone(void*, int status)
{
    if (status != 0)
        stdDebug_Printf(nullptr, 0, "online: the room list stopped: %s\n", platOnline_ErrorToString(status));
}

// Bytes from 0x80 up count as letters, so an accented letter in UTF-8 does not split a word. The
// cast is needed because isalnum is undefined for negative char values.
bool IsWordByte(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace

// ---------------------------------------------------------------------------
// Settings, versions, the filter

void netWON_ReadSettings()
{
    StdIni ini("Online");
    PlatOnlineSettings s = platOnline_GetSettings();
    char text[256];
    const struct {
        const char* pKey;
        std::string* pValue;
    } texts[] = {{"Server", &s.host}, {"Domain", &s.domain}, {"Conference", &s.conference}, {"WebBase", &s.webBase}};
    // Each setting starts from the service's present value, which a missing or empty entry leaves
    // in place.
    for (const auto& t : texts) {
        ini.GetString(t.pKey, text, sizeof text, t.pValue->c_str());
        if (text[0]) *t.pValue = text;
    }
    const int32_t port = ini.GetInt("Port", s.port);
    // A port outside 1 to 65535 would be cut by the 16-bit cast: 70000 would turn into 4464. Such
    // values are ignored and the earlier port stays.
    if (port > 0 && port <= 65535) s.port = static_cast<uint16_t>(port);
    platOnline_SetSettings(s);
    // The order must match enum NetWonPage, because the same index picks the key here and the page
    // in netWON_GetPage.
    static const char* const keys[NETWON_NUMPAGES] = {"PageChangePassword", "PageNewAccount", "PageLink1",
                                                      "PageLink2", "PageLink3", "PageLink4", "PageLink5",
                                                      "PageUpdates"};
    for (int i = 0; i < NETWON_NUMPAGES; ++i) {
        ini.GetString(keys[i], text, sizeof text, "");
        g_pages[i] = text;
    }
}

// The pointer leads into g_pages, so it must not be kept across netWON_ReadSettings or
// netWON_Shutdown. An index out of range gives an empty string.
const char* netWON_GetPage(int page)
{
    return page >= 0 && page < NETWON_NUMPAGES ? g_pages[page].c_str() : "";
}

void netWON_SetValidVersions(const char* pText, size_t size)
{
    netWON_numValidVersions = 0;
    if (!pText) return;
    char data[NETWON_MAXVERSIONTEXT + 1];
    const size_t n = size < NETWON_MAXVERSIONTEXT ? size : NETWON_MAXVERSIONTEXT;
    // The text comes with a size and need not end in a zero, which strcspn below relies on; hence
    // the bounded copy with its own terminator.
    std::memcpy(data, pText, n);
    data[n] = 0;
    const char* p = data;
    while (*p) {
        // Empty pieces are skipped: "1.0\t1.1\r\n" gives "1.0" and "1.1", and the nothing between
        // the carriage return and the line feed is not counted. Spaces do not separate versions.
        const size_t len = std::strcspn(p, "\t\r\n");
        if (len > 0) {
            if (netWON_numValidVersions >= NETWON_MAXVERSIONS) {
                stdDebug_Printf(nullptr, 0, "online: more than %u valid versions; the rest are ignored\n",
                                NETWON_MAXVERSIONS);
                break;
            }
            char* v = netWON_aValidVersions[netWON_numValidVersions++];
            const size_t kept = len < NETWON_VERSIONLEN - 1 ? len : NETWON_VERSIONLEN - 1;
            std::memcpy(v, p, kept);
            v[kept] = 0;
        }
        p += len;
        // Steps over one separator but never over the final zero, which ends the loop.
        if (*p) ++p;
    }
}

void netWON_LoadFilter()
{
    g_filter.clear();
    g_bFilterLoaded = true;
    StdFileHandle h = stdFile_Open("profanity.txt", "rt", FILE_CATEGORY_MISC);
    if (!h) return;
    std::string text;
    const int whole = stdFile_ReadText(h, text, MAX_FILTERFILE);
    stdFile_Close(h);
    if (!whole) {
        stdDebug_Printf("profanity.txt", 0, "refused: longer than %zu bytes\n", MAX_FILTERFILE);
        return;
    }
    size_t at = 0;
    while (at < text.size() && g_filter.size() < MAX_FILTERWORDS) {
        size_t end = text.find('\n', at);
        // A last line without a line end still counts; the position then moves past the end of the
        // text and the loop stops.
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        while (!word.empty() && (word.back() == '\r' || word.back() == ' ' || word.back() == '\t')) word.pop_back();
        // Lines starting with ';' are comments, and words of 64 characters or more are left out.
        if (!word.empty() && word[0] != ';' && word.size() < 64) {
            // Stored in lower case because netWON_FilterLine lowers only the chat side when it
            // compares.
            for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            g_filter.push_back(word);
        }
        at = end + 1;
    }
}

// Works in place on whole words, and the length never changes. With "darn" in the list, "Darn,
// darned!" becomes "****, darned!": the first run matches in any case, the second has another
// length.
void netWON_FilterLine(char* pText)
{
    if (!pText) return;
    if (!g_bFilterLoaded) netWON_LoadFilter();
    const size_t n = std::strlen(pText);
    for (size_t i = 0; i < n;) {
        if (!IsWordByte(pText[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < n && IsWordByte(pText[end])) ++end;
        const size_t len = end - i;
        for (const std::string& w : g_filter) {
            if (w.size() != len) continue;
            bool same = true;
            for (size_t k = 0; k < len && same; ++k)
                same = std::tolower(static_cast<unsigned char>(pText[i + k])) == static_cast<unsigned char>(w[k]);
            if (same) {
                std::memset(pText + i, '*', len);
                break;
            }
        }
        i = end;
    }
}

void netWON_OnRoomPassword(CuiDialog* pDialog)
{
    NetLobby& l = Lobby();
    NetLobbyRoom* r = l.pPasswordRoom;
    // Cleared first, so the box's answer is used once. RequestRoomList clears it too, and a
    // confirmed box then finds no room and enters none.
    l.pPasswordRoom = nullptr;
    if (pDialog && pDialog->result == CUIDIALOG_RESULT_OK && r) {
        // Address and name are copied because r points into rooms, whose slots a new room list
        // overwrites.
        const std::string address = r->address;
        char name[NETLOBBY_NAMELEN];
        stdString_Copy(name, sizeof name, r->displayName);
        const int bClean = (r->roomFlags & NETLOBBY_ROOM_CLEAN) != 0;
        if (l.ConnectRoom(address.c_str(), name, pDialog->pEdit ? pDialog->pEdit->GetText() : "", 0, bClean)) {
            cuiWonRooms_Close();
            cuiMpChat_Open(0);
        }
    }
    // The typed password is wiped on every outcome, but only after ConnectRoom has read it.
    if (pDialog && pDialog->pEdit) pDialog->pEdit->SetText("");
}

void netWON_Shutdown()
{
    if (platOnline_IsInitialized()) platOnline_Terminate();
    netWON_numValidVersions = 0;
    std::memset(netWON_aValidVersions, 0, sizeof netWON_aValidVersions);
    for (auto& p : g_pages) p.clear();
    g_filter.clear();
    // Makes the next line shown in a clean room read the word file again.
    g_bFilterLoaded = false;
    g_bVersionsPending = false;
}

// ---------------------------------------------------------------------------
// The lobby's online members

int NetLobby::OpenOnline()
{
    cui_PreloadMenu("ui\\NetworkLoadScreen.kui");
    netWON_ReadSettings();
    platOnline_Initialize();
    state = NETLOBBY_STATE_LOBBY;
    mode = NETLOBBY_MODE_ONLINE;
    FreeGames();
    ClearPlayers();
    pHostedGame.reset();
    presenceTime = advertTime = expiryTime = 0;
    numRooms = 0;
    currentRoom = previousRoom = 0;
    currentRoomName[0] = pendingRoomName[0] = 0;
    netWON_numValidVersions = 0;
    // The server must answer before anything is asked of it.
    const int probe = platOnline_Probe(TIMEOUT_PROBE);
    // The fetch is started only if the probe succeeded, and the flag is true only if both did. The
    // list itself arrives later through OnVersions, which Login waits for.
    g_bVersionsPending = probe == 0 && platOnline_FetchText("versions.txt", TIMEOUT_VERSIONS, OnVersions, nullptr) == 0;
    if (!g_bVersionsPending) {
        stdDebug_Printf(nullptr, 0, "online: the server cannot be reached: %s\n", platOnline_ErrorToString(probe));
        platOnline_Terminate();
        // Undoes the state and mode set above, so a failed opening does not leave the lobby
        // looking online.
        mode = 0;
        state = 0;
        return 0;
    }
    // The address the room's players reach this machine's game at.
    if (platNet_GetSettings().bindAddress) platOnline_SetPublishedAddress(htonl(platNet_GetSettings().bindAddress));
    return 1;
}

// Compares whole strings without regard to case. An empty list makes every version invalid,
// including when the fetch failed or has not been answered yet.
int NetLobby::IsVersionValid() const
{
    for (uint32_t i = 0; i < netWON_numValidVersions; ++i)
        if (!stdString_CompareNoCase(netWON_aValidVersions[i], netWON_pVersion)) return 1;
    return 0;
}

int NetLobby::Login(const char* pUserName, const char* pPassword)
{
    cui_PreloadMenu("ui\\NetworkLoadScreen.kui");
    const int result = platOnline_Login(pUserName ? pUserName : "", pPassword ? pPassword : "", TIMEOUT_LOGIN);
    if (result != 0) {
        if (result == PLATONLINE_ERR_BADPASSWORD) ShowError("UI_NET_LOGINFAILED", "UI_NET_BADPASSWORD");
        else ShowBox("UI_NET_LOGINFAILED", ServerError(result).c_str());
        return 0;
    }
    stdString_Copy(userName, sizeof userName, pUserName);
    // The result is not checked: a missing message of the day does not fail the login.
    platOnline_GetFile("motd.txt", "motd.txt", TIMEOUT_MOTD);
    // The room list tells at once whether this version is out of date: the
    // list of valid versions, asked for at the opening, is waited for here
    // (bounded by its own time-out), as the message of the day is.
    for (int n = 0; g_bVersionsPending && n < static_cast<int>(TIMEOUT_VERSIONS); ++n) {
        platOnline_Pump();
        // The pump may just have delivered the list, so the flag is looked at again before
        // sleeping.
        if (g_bVersionsPending) platTime_Sleep(1);
    }
    return 1;
}

void NetLobby::RequestRoomList()
{
    numRooms = 0;
    // It points into rooms, whose slots are about to be filled anew.
    pPasswordRoom = nullptr;
    bRoomsDirty = 1;
    const int r = platOnline_ListRooms(TIMEOUT_ROOMLIST, OnRoom, OnRoomsDone, nullptr);
    if (r != 0) stdDebug_Printf(nullptr, 0, "online: no room list: %s\n", platOnline_ErrorToString(r));
}

// Returns 1 when the entry is under way, not when the room exists. The name is compared only with
// the rooms listed so far, so the server can still answer that the room exists, which OnRegister
// reports.
int NetLobby::CreateRoom(const char* pRoomName, const char* pPassword, int bProfanityFilter)
{
    if (!pRoomName || !pRoomName[0] || std::strlen(pRoomName) > PLATONLINE_MAXNAME ||
        (pPassword && std::strlen(pPassword) > NETLOBBY_NAMELEN))
        return 0;
    for (uint32_t i = 0; i < numRooms; ++i)
        if (!std::strcmp(rooms[i].displayName, pRoomName)) {
            ShowError("UI_NET_WONERROR", "UI_NET_ROOMEXISTS");
            return 0;
        }
    if (!platOnline_IsLoggedIn()) {
        ShowError("UI_NET_WONERROR", "UI_NET_CANTCREATEROOM");
        return 0;
    }
    return ConnectRoom(nullptr, pRoomName, pPassword, 1, bProfanityFilter ? 1 : 0);
}

// Returns 1 if the player is already in that room or the entry has started. 0 covers failure but
// also the case where the password box was opened; netWON_OnRoomPassword carries on from there.
int NetLobby::JoinRoom(int32_t index, const char* pPassword)
{
    if (index < 0 || static_cast<uint32_t>(index) >= numRooms) return 0;
    NetLobbyRoom& r = rooms[index];
    if (currentRoom && !std::strcmp(r.displayName, currentRoomName)) return 1;
    if (r.roomFlags & NETLOBBY_ROOM_PASSWORD) {
        CuiDialog* d = cuiDialog_InputBox(gameString_Get("UI_NET_ENTERROOMPASS"), 1, 1, netWON_OnRoomPassword);
        if (!d) return 0;
        pPasswordRoom = &r;
        if (d->pEdit) d->pEdit->editFlags |= UIEDIT_PASSWORD;
        return 0;
    }
    const std::string address = r.address;
    char name[NETLOBBY_NAMELEN];
    stdString_Copy(name, sizeof name, r.displayName);
    return ConnectRoom(address.c_str(), name, pPassword, 0, (r.roomFlags & NETLOBBY_ROOM_CLEAN) != 0);
}

int NetLobby::ConnectRoom(const char* pAddress, const char* pRoomName, const char* pPassword, int bCreate, int bClean)
{
    // Another entry still under way is given up: its room is not the one asked for.
    if (previousRoom) {
        CloseSession(currentRoom);
        currentRoom = previousRoom;
        previousRoom = 0;
    }
    // With session 3 current and 5 created below, previousRoom is 3 and currentRoom is 5. Success
    // closes 3; failure closes 5 and makes 3 current again. Asking for a third room in between
    // closes 5 first, so 3 remains the room to fall back to.
    previousRoom = currentRoom;
    // Kept apart from currentRoomName until the server accepts the entry, so the name shown stays
    // that of the room the player is in.
    stdString_Copy(pendingRoomName, sizeof pendingRoomName, pRoomName);
    bPendingClean = bClean ? 1 : 0;
    currentRoom = platOnline_RoomCreateSession();
    PlatOnlineRoomEvents e;
    e.pfnChat = OnChat;
    e.pfnClientEnter = OnClientEnter;
    e.pfnClientLeave = OnClientLeave;
    e.pfnAdvertCreated = OnAdvertCreated;
    e.pfnAdvertDeleted = OnAdvertDeleted;
    e.pfnAdvertReplaced = OnAdvertReplaced;
    // The handlers are set before the entry starts, so that no early event of the room finds them
    // missing.
    platOnline_RoomSetEvents(currentRoom, e, UserOf(currentRoom));
    // A session number of 0 means none was created, and it takes the same way out as a refused
    // entry. An empty password is passed as null, meaning none.
    const int r = currentRoom ? platOnline_RoomEnter(currentRoom, pAddress, pRoomName, userName,
                                                     pPassword && pPassword[0] ? pPassword : nullptr, bCreate != 0,
                                                     bClean != 0, OnRegister, UserOf(currentRoom))
                              : PLATONLINE_ERR_GENERIC;
    if (r != 0) {
        if (bCreate) ShowError("UI_NET_WONERROR", "UI_NET_CANTCREATEROOM");
        else ShowBox("UI_NET_WONERROR", ServerError(r).c_str());
        CloseSession(currentRoom);
        currentRoom = previousRoom;
        previousRoom = 0;
        return 0;
    }
    return 1;
}

void NetLobby::SendRoomChat(const char* pText)
{
    if (currentRoom && pText) platOnline_RoomSendChat(currentRoom, pText);
}

void NetLobby::CreateAdvert()
{
    if (!STD_ASSERT(pHostedGame) || !STD_ASSERT(currentRoom)) return;
    uint8_t record[NETLOBBY_GAMERECORDSIZE];
    pHostedGame->Write(record);
    platOnline_RoomCreateAdvert(currentRoom, pHostedGame->gameName, record, OnAdvertResult, nullptr);
}

// The mode is tested before the assertions, as a game hosted in another mode needs no room. The
// player count is refreshed before Write so that the record carries it.
void NetLobby::UpdateOnlineAdvert()
{
    if (mode != NETLOBBY_MODE_ONLINE) return;
    if (!STD_ASSERT(pHostedGame) || !STD_ASSERT(currentRoom)) return;
    pHostedGame->numPlayers = static_cast<uint8_t>(netGame.GetNumConnected());
    uint8_t record[NETLOBBY_GAMERECORDSIZE];
    pHostedGame->Write(record);
    platOnline_RoomReplaceAdvert(currentRoom, record);
}

// The hosted game is dropped in every mode, while the advert is deleted only online.
void NetLobby::WithdrawAdvert()
{
    if (!STD_ASSERT(pHostedGame)) return;
    if (mode == NETLOBBY_MODE_ONLINE && STD_ASSERT(currentRoom)) platOnline_RoomDeleteAdvert(currentRoom);
    pHostedGame.reset();
}

void NetLobby::CloseOnline()
{
    CloseSession(previousRoom);
    CloseSession(currentRoom);
    platOnline_Terminate();
}

// The pump runs first, so what its callbacks change is shown in the same step. The flags merge
// many changes into one refill: twenty rooms arriving in one pump cause a single FillRoomList.
void NetLobby::UpdateOnline()
{
    platOnline_Pump();
    if (bPlayersDirty) {
        if (pPlayerList) {
            pPlayerList->Clear();
            for (uint32_t i = 0; i < numPlayers; ++i) UiTextBox::Printf(pPlayerList, "%s", apPlayers[i]->name);
        }
        bPlayersDirty = 0;
    }
    if (bGamesDirty) {
        FillGameList();
        bGamesDirty = 0;
    }
    if (bRoomsDirty) {
        FillRoomList();
        bRoomsDirty = 0;
    }
    if (state != NETLOBBY_STATE_LOBBY) netGame.Update();
}

void NetLobby::FillRoomList()
{
    if (!pRoomList) return;
    std::string selected;
    bool bSelected = false;
    // The selected room's address is taken before the list is cleared, so the same room can be
    // found and selected again after the refill.
    const int32_t row = pRoomList->GetSelectedIndex();
    if (row >= 0 && static_cast<uint32_t>(row) < numRooms) {
        selected = rooms[row].address;
        bSelected = true;
    }
    pRoomList->Clear();
    char text[96];
    for (uint32_t i = 0; i < numRooms; ++i) {
        // A room "Arena" with 7 occupants is shown as "Arena (7)", or as "Arena* (7)" if it needs
        // a password.
        std::snprintf(text, sizeof text, rooms[i].roomFlags & NETLOBBY_ROOM_PASSWORD ? "%s* (%d)" : "%s (%d)",
                      rooms[i].displayName, static_cast<int>(rooms[i].clientCount));
        pRoomList->AddText(text, 0);
    }
    if (!bSelected) {
        if (numRooms) pRoomList->Select(0, 0);
        return;
    }
    for (uint32_t i = 0; i < numRooms; ++i)
        if (rooms[i].address == selected) {
            pRoomList->Select(static_cast<int32_t>(i), 0);
            return;
        }
}
