/*
 * Runs a game's online lobby over an XMPP server (rooms, chat, hosted-game adverts) and fetches
 * small files over http. Requests such as entering a room or listing rooms send a stanza and
 * return; the answers arrive in the pump, pass through HandleStanza to the handlers for presence,
 * message and iq, and change the state held in the current Layer. Handlers don't call the game
 * directly: they put closures on the layer's due queue, and the pump runs these last. Login,
 * probe, logout and the plain file fetch block instead. The order is initialize, login, create a
 * session, set its events, enter it, then pump regularly; all state is unlocked, so calls are
 * expected from one thread.
 */
#include "platform/platOnline.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <strophe.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "platform/platNet.h"

namespace {

// These names go into outgoing stanzas and are compared exactly with incoming ones, so one changed
// character makes the matching answer go unrecognised.
constexpr const char* NS_MUC = "http://jabber.org/protocol/muc";
constexpr const char* NS_MUC_USER = "http://jabber.org/protocol/muc#user";
constexpr const char* NS_MUC_OWNER = "http://jabber.org/protocol/muc#owner";
constexpr const char* NS_DISCO_ITEMS = "http://jabber.org/protocol/disco#items";
constexpr const char* NS_DISCO_INFO = "http://jabber.org/protocol/disco#info";
constexpr const char* NS_DATA = "jabber:x:data";
constexpr const char* NS_DELAY = "urn:xmpp:delay";
constexpr const char* NS_STANZAS = "urn:ietf:params:xml:ns:xmpp-stanzas";
constexpr const char* NS_LOBBY = "urn:corvane:lobby";
// Written as a room's description by SendRoomConfig and compared whole in OnRoomInfo. Clients with
// a different mark would not see each other's rooms as clean ones.
constexpr const char* CLEAN_MARK = "corvane:clean";
// Put before an advert's name to form the type told to the game. MakeAdvert and TellAdvertChange
// both build it, and must agree for a deletion to name the advert that was created.
constexpr const char* ADVERT_PREFIX = "CorvaneGame";
// Longest JID part kept from the server (a nickname, a room's node).
constexpr size_t MAX_JIDPART = 255;
// Stanzas handled per pump, so that a flood cannot hold the frame.
constexpr int MAX_RUNS_PER_PUMP = 32;
// Upper bound for the count of occupants a server may report for a room; OnRoomInfo refuses larger
// numbers before narrowing them to 32 bits.
constexpr uint32_t MAX_OCCUPANTCOUNT = 100000;

uint32_t NowMs()
{
    using namespace std::chrono;
    // The steady clock doesn't jump when the system time is set. Cut to 32 bits, the value wraps
    // about every 49.7 days, so deadlines are compared through IsDue and not with a plain
    // less-than.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool IsDue(uint32_t deadline, uint32_t now)
{
    // The difference is taken unsigned and read as signed, which holds across the wrap: deadline 5
    // with now 0xFFFFFFFA gives 11, so it isn't due yet. This works for deadlines less than 2^31
    // ms (about 24 days) away.
    return static_cast<int32_t>(deadline - now) <= 0;
}

// The format attribute lets the compiler check the arguments against the format string, as it does
// for printf.
void Refuse(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Refuse(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    // A longer line is cut to 511 characters and still ends in a zero. Callers also bound
    // server-given nicknames with %.31s, so that one name can't push out the rest of the line.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "corvane: online service: %s\n", line);
}

// One person in a room as the server last described them. Each presence carries the complete lobby
// element, so address and advert are replaced as a whole, not merged.
struct Occupant {
    // Given out by this client in order of arrival, not by the server; 0 stands for no one.
    uint16_t id = 0;
    std::string nick;
    // IPv4 in network byte order; 0 when the occupant published none or a malformed one.
    uint32_t address = 0;
    bool bAdvert = false;
    std::string advertName;
    // Meaningful only while bAdvert is set; a withdrawn or refused advert leaves the old bytes in
    // place.
    uint8_t record[PLATONLINE_RECORDSIZE] = {};
};

// A session goes from Idle to Joining on entering, then straight to Entered, or through
// Configuring when the server made a new room for it. Failed is final: entering requires Idle, so
// another try needs a new session.
enum class RoomState { Idle, Joining, Configuring, Entered, Failed };

// One attempt to be in one room, with the callbacks and user pointer of its owner. Outside code
// refers to it by handle only, so a session closed in the meantime is simply not found.
struct RoomSession {
    int handle = 0;
    std::string name;
    // The part of the room's address before the @. Incoming stanzas are matched to the session by
    // it, not by the display name.
    std::string node;
    std::string nick;
    std::string password;
    bool bCreate = false;
    bool bClean = false;
    RoomState state = RoomState::Idle;
    // Set on entering and cleared just before it is called, so one entry reports its result at
    // most once.
    PlatOnlineRegisterFn pfnRegister = nullptr;
    void* pRegisterUser = nullptr;
    PlatOnlineRoomEvents events;
    void* pUser = nullptr;
    std::vector<Occupant> occupants;  // the own one among them once entered
    // Counts up to 65535 and then wraps to 0, at which point no further newcomer is accepted. Ids
    // are not reused within a session, so a late event can't point at a different occupant.
    uint16_t nextId = 1;
    uint16_t ownId = 0;
    // What this client wants to advertise, repeated in every presence it sends. What the room has
    // echoed back lies in the own entry of occupants instead.
    bool bOwnAdvert = false;
    std::string ownAdvertName;
    uint8_t ownRecord[PLATONLINE_RECORDSIZE] = {};
    // Id of the configuration request under way; OnIq recognises the server's answer by it.
    std::string configId;
};

// The one room listing a layer can run at a time. It goes in two steps: a query for the list of
// rooms, then one details query per room, and it ends when no details answer is outstanding.
struct Listing {
    bool bActive = false;
    // Covers the whole listing, both steps together, and is checked once per pump.
    uint32_t deadline = 0;
    PlatOnlineRoomFn pfnRoom = nullptr;
    PlatOnlineStatusFn pfnDone = nullptr;
    void* pUser = nullptr;
    std::string itemsId;
    std::map<std::string, PlatOnlineRoom> waiting;  // info query id -> room
};

// One web transfer. The easy handle is a plain pointer that the struct doesn't free; PumpFetches,
// DropFetches or the failing caller must clean it up. The curl handle keeps a pointer to this
// struct, so it must not move while the transfer runs.
struct Fetch {
    CURL* pEasy = nullptr;
    std::string data;
    // Tells a transfer stopped for its size from other failures, which curl would otherwise report
    // as an ordinary write error.
    bool bTooLarge = false;
    PlatOnlineTextFn pfnDone = nullptr;
    void* pUser = nullptr;
};

// Everything that belongs to one client: its XMPP context and connection, rooms, queued callbacks,
// listing and transfers. Settings and the trace function are outside and shared by all layers.
struct Layer {
    bool bInit = false;
    xmpp_ctx_t* pCtx = nullptr;
    xmpp_conn_t* pConn = nullptr;
    bool bConnected = false;
    // Once a login has ended, 0 means success and another value is the error code; Login spins
    // until it leaves 1.
    int loginStatus = 1;  // 1 while a login is under way
    // Raised by LogHandler and read by ConnHandler when the login fails; Login clears it before
    // each attempt.
    bool bAuthFailed = false;
    // Held by pointer so that a RoomSession keeps its address when the vector grows or another
    // session is erased.
    std::vector<std::unique_ptr<RoomSession>> rooms;
    int nextHandle = 1;
    // Callbacks for the game, in the order the events happened. Clearing the layer drops them
    // uncalled.
    std::deque<std::function<void()>> due;
    Listing listing;
    CURLM* pMulti = nullptr;
    std::vector<std::unique_ptr<Fetch>> fetches;
    // Network byte order, sent with each room presence; 0 sends no address.
    uint32_t publishedAddress = 0;
    uint32_t nextIqId = 1;
    // Lets rooms and listings work without a connection; stanzas are then built and released, and
    // answers come through platOnline_InjectStanza.
    bool bTestMode = false;
    bool bClosing = false;  // our own logout: the disconnection is no loss
};

PlatOnlineSettings g_settings;
// One layer is the program's; tests run a second client side by side in the
// same process by switching between the two.
Layer g_layers[PLATONLINE_MAXINSTANCES];
// Chooses the layer that L() returns. Queued closures call L() afresh when they run, so a layer
// must still be the current one while its callbacks are pumped.
int g_current = 0;
// The first layer to start also starts the XMPP and curl libraries, and the last one to end shuts
// them down.
int g_strophe = 0;  // layers that have the XMPP library started
void (*g_pfnTrace)(const char*) = nullptr;

Layer& L()
{
    return g_layers[g_current];
}

// ---------------------------------------------------------------------------
// Small helpers

bool IsLoopbackHost(const std::string& host)
{
    // The name is judged as text and not looked up: only "localhost" or a dotted IPv4 address
    // whose first byte is 127 counts.
    if (host == "localhost") return true;
    in_addr a{};
    return inet_pton(AF_INET, host.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
}

bool HostAllowed(const std::string& host)
{
    // In loopback-only mode, login, probe and web fetches refuse other hosts before opening a
    // socket.
    return !platNet_IsLoopbackOnly() || IsLoopbackHost(host);
}

// The host of an http or https address; empty when it is neither.
std::string UrlHost(const std::string& url)
{
    size_t start;
    if (url.rfind("http://", 0) == 0) start = 7;
    else if (url.rfind("https://", 0) == 0) start = 8;
    else return {};
    // The host ends at a port, path, query or fragment, so "localhost:8080/a" after the scheme
    // gives "localhost".
    size_t end = url.find_first_of(":/?#", start);
    if (end == std::string::npos) end = url.size();
    return url.substr(start, end - start);
}

// A room's node from its display name: letters and digits in lower case
// stay, every other byte is "_" and two hex digits, so that names differing
// only in case are different rooms.
std::string RoomNode(const std::string& name)
{
    std::string node;
    for (unsigned char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            node += static_cast<char>(c);
        } else {
            // Holds the underscore, two digits and the closing zero. "My Game" becomes
            // "_4dy_20_47ame". The underscore is itself written as "_5f", so two different names
            // never give the same node.
            char hex[4];
            std::snprintf(hex, sizeof hex, "_%02x", c);
            node += hex;
        }
    }
    return node;
}

// A name taken from the server: printable, at most the bound; false when
// it is not.
bool CheckName(const char* p, size_t maxLength)
{
    if (!p || !*p) return false;
    // Looking one byte past the bound is enough to tell a name of just the allowed length from a
    // longer one, without reading on through an endless string.
    const size_t n = strnlen(p, maxLength + 1);
    if (n > maxLength) return false;
    for (size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) < 0x20) return false;
    // Only bytes below 0x20 are turned away; bytes of 0x80 and above pass, so UTF-8 names are
    // accepted.
    return true;
}

bool EqualsNoCase(const char* a, const std::string& b)
{
    // Domain names don't depend on case, so the conference service may come back spelled
    // differently from the settings. Null compares as unequal.
    return a && strcasecmp(a, b.c_str()) == 0;
}

// Splits "node@domain/resource"; false for anything else.
bool SplitJid(const char* pJid, std::string& node, std::string& domain, std::string& resource)
{
    if (!pJid) return false;
    // Three parts of at most 255 bytes, each with one more for a separator, make 768; anything
    // longer is rejected before it is copied.
    const size_t n = strnlen(pJid, 3 * (MAX_JIDPART + 1) + 1);
    if (n > 3 * (MAX_JIDPART + 1)) return false;
    const std::string jid(pJid, n);
    // Only the first @ and the first slash divide the parts, since a nickname may contain both:
    // "a@b/c/d" has the resource "c/d". A slash before the @ means the @ belongs to a resource and
    // there is no node.
    const size_t at = jid.find('@');
    const size_t slash = jid.find('/');
    if (at == std::string::npos || (slash != std::string::npos && slash < at)) return false;
    node = jid.substr(0, at);
    domain = jid.substr(at + 1, slash == std::string::npos ? std::string::npos : slash - at - 1);
    resource = slash == std::string::npos ? std::string() : jid.substr(slash + 1);
    // An empty resource is accepted, as a room's own address has none. Callers that need a
    // nickname, or need there to be none, check that themselves.
    return !node.empty() && node.size() <= MAX_JIDPART && resource.size() <= MAX_JIDPART && !domain.empty();
}

// Makes a request id unique within the layer. One counter serves all prefixes, giving for example
// items1, info2, info3, cfg4, so a late answer to an older request can't be taken for a newer
// one's.
std::string NextId(const char* pPrefix)
{
    char id[48];
    std::snprintf(id, sizeof id, "%s%u", pPrefix, L().nextIqId++);
    return id;
}

// The pointer stays good until the session is erased, so it must not be kept across a callback or
// a close. Handles are not reused while the layer is initialized.
RoomSession* FindSession(int handle)
{
    for (auto& r : L().rooms)
        if (r->handle == handle) return r.get();
    return nullptr;
}

// Idle and failed sessions are passed over, so stanzas for a room that was given up are ignored.
// At most one live session has a given node, because entering marks an older one as failed.
RoomSession* FindSessionByNode(const std::string& node)
{
    for (auto& r : L().rooms)
        if (r->node == node && r->state != RoomState::Idle && r->state != RoomState::Failed) return r.get();
    return nullptr;
}

// Points into the vector: adding or removing an occupant invalidates it.
Occupant* FindOccupant(RoomSession& r, const std::string& nick)
{
    for (auto& o : r.occupants)
        if (o.nick == nick) return &o;
    return nullptr;
}

// Runs a room's callback in the pump, if the session is still there then.
void QueueRoom(int handle, std::function<void(RoomSession&)> fn)
{
    // Stores the handle and not the session, because the game may close the room in an earlier
    // callback of the same pump; the closure then does nothing.
    L().due.push_back([handle, fn = std::move(fn)]() {
        if (RoomSession* r = FindSession(handle)) fn(*r);
    });
}

// ---------------------------------------------------------------------------
// Building and sending stanzas

xmpp_stanza_t* NewChild(xmpp_stanza_t* pParent, const char* pName, const char* pNs)
{
    xmpp_stanza_t* c = xmpp_stanza_new(L().pCtx);
    xmpp_stanza_set_name(c, pName);
    if (pNs) xmpp_stanza_set_ns(c, pNs);
    // The last argument 0 hands our reference to the parent instead of taking another. The
    // returned child is thus only borrowed: it is released with the parent, and releasing it here
    // too would free it twice.
    xmpp_stanza_add_child_ex(pParent, c, 0);
    return c;
}

void AddText(xmpp_stanza_t* pParent, const char* pText)
{
    xmpp_stanza_t* t = xmpp_stanza_new(L().pCtx);
    xmpp_stanza_set_text(t, pText);
    xmpp_stanza_add_child_ex(pParent, t, 0);
}

void AddField(xmpp_stanza_t* pForm, const char* pVar, const char* pValue)
{
    // Builds one form field with a single value, the shape the room configuration form expects. An
    // empty value still makes a field.
    xmpp_stanza_t* f = NewChild(pForm, "field", nullptr);
    xmpp_stanza_set_attribute(f, "var", pVar);
    AddText(NewChild(f, "value", nullptr), pValue);
}

// Sends and releases the stanza; without a connection it is only released.
void Send(xmpp_stanza_t* s)
{
    // Dropping the stanza quietly lets the room code run the same way in test mode and after a
    // lost connection.
    if (L().pConn && L().bConnected) xmpp_send(L().pConn, s);
    xmpp_stanza_release(s);
}

std::string RoomJid(const RoomSession& r)
{
    return r.node + "@" + g_settings.conference;
}

// The lobby's element of a room presence: this machine's address and, when a
// game is hosted, its advert.
void AddLobbyElement(xmpp_stanza_t* pPresence, const RoomSession& r)
{
    xmpp_stanza_t* l = NewChild(pPresence, "corvane", NS_LOBBY);
    // The address is stored in network order, which is how inet_ntop wants it, so no conversion is
    // made here.
    if (L().publishedAddress) {
        char text[INET_ADDRSTRLEN] = {};
        in_addr a{};
        a.s_addr = L().publishedAddress;
        inet_ntop(AF_INET, &a, text, sizeof text);
        xmpp_stanza_set_attribute(l, "address", text);
    }
    // Leaving the game element out is how an advert is withdrawn: receivers read its absence as no
    // advert.
    if (!r.bOwnAdvert) return;
    xmpp_stanza_t* game = NewChild(l, "game", nullptr);
    xmpp_stanza_set_attribute(game, "name", r.ownAdvertName.c_str());
    // The fixed-size record is binary and XML text can't carry it raw. The encoder returns memory
    // of the library, which is given back with xmpp_free.
    char* b64 = xmpp_base64_encode(L().pCtx, r.ownRecord, sizeof r.ownRecord);
    if (b64) {
        AddText(game, b64);
        xmpp_free(L().pCtx, b64);
    }
}

// A join and a later update use the same presence; only the join carries the MUC element, which
// asks to enter. Both carry the full lobby element, so any update must be made from the session's
// complete current state.
void SendRoomPresence(const RoomSession& r, bool bJoin)
{
    xmpp_stanza_t* p = xmpp_presence_new(L().pCtx);
    const std::string to = RoomJid(r) + "/" + r.nick;
    xmpp_stanza_set_attribute(p, "to", to.c_str());
    if (bJoin) {
        xmpp_stanza_t* x = NewChild(p, "x", NS_MUC);
        if (!r.password.empty()) AddText(NewChild(x, "password", nullptr), r.password.c_str());
        // Asks the room to send no earlier chat. OnMessage skips delayed lines as well, in case
        // the server sends some regardless.
        xmpp_stanza_t* h = NewChild(x, "history", nullptr);
        xmpp_stanza_set_attribute(h, "maxstanzas", "0");
    }
    AddLobbyElement(p, r);
    Send(p);
}

void SendLeave(const RoomSession& r)
{
    // Only tells the server; the session's state and place in the list are left to the caller.
    xmpp_stanza_t* p = xmpp_presence_new(L().pCtx);
    const std::string to = RoomJid(r) + "/" + r.nick;
    xmpp_stanza_set_attribute(p, "to", to.c_str());
    xmpp_stanza_set_type(p, "unavailable");
    Send(p);
}

void SendRoomConfig(RoomSession& r)
{
    // The id must be stored before sending, as OnIq finds the configuring session by it.
    r.configId = NextId("cfg");
    xmpp_stanza_t* iq = xmpp_iq_new(L().pCtx, "set", r.configId.c_str());
    xmpp_stanza_set_attribute(iq, "to", RoomJid(r).c_str());
    xmpp_stanza_t* q = NewChild(iq, "query", NS_MUC_OWNER);
    xmpp_stanza_t* x = NewChild(q, "x", NS_DATA);
    xmpp_stanza_set_type(x, "submit");
    AddField(x, "FORM_TYPE", "http://jabber.org/protocol/muc#roomconfig");
    AddField(x, "muc#roomconfig_roomname", r.name.c_str());
    // The description is the one free text field that room details give back, so it carries the
    // clean flag to other players' room lists.
    AddField(x, "muc#roomconfig_roomdesc", r.bClean ? CLEAN_MARK : "");
    AddField(x, "muc#roomconfig_publicroom", "1");
    // A room that isn't persistent is removed by the server once its last occupant leaves.
    AddField(x, "muc#roomconfig_persistentroom", "0");
    AddField(x, "muc#roomconfig_passwordprotectedroom", r.password.empty() ? "0" : "1");
    AddField(x, "muc#roomconfig_roomsecret", r.password.c_str());
    Send(iq);
}

// ---------------------------------------------------------------------------
// What the server sends

// The text an element holds (its first child, when that is text); null for
// none.
const char* TextOf(xmpp_stanza_t* pElement)
{
    // The result belongs to the stanza and lives only as long as it does; nothing is to be freed.
    xmpp_stanza_t* c = pElement ? xmpp_stanza_get_children(pElement) : nullptr;
    return c && xmpp_stanza_is_text(c) ? xmpp_stanza_get_text_ptr(c) : nullptr;
}

// The status codes of a room presence.
bool HasStatus(xmpp_stanza_t* pUserX, const char* pCode)
{
    if (!pUserX) return false;
    // A presence may carry several codes at once. The callers look for 110, which marks our own
    // presence, and 201, which says the room was just created.
    for (xmpp_stanza_t* c = xmpp_stanza_get_children(pUserX); c; c = xmpp_stanza_get_next(c)) {
        const char* n = xmpp_stanza_get_name(c);
        if (n && std::strcmp(n, "status") == 0) {
            const char* code = xmpp_stanza_get_attribute(c, "code");
            if (code && std::strcmp(code, pCode) == 0) return true;
        }
    }
    return false;
}

// The condition of an error stanza as a result code.
int ErrorCode(xmpp_stanza_t* s)
{
    xmpp_stanza_t* e = xmpp_stanza_get_child_by_name(s, "error");
    if (!e) return PLATONLINE_ERR_GENERIC;
    for (xmpp_stanza_t* c = xmpp_stanza_get_children(e); c; c = xmpp_stanza_get_next(c)) {
        const char* n = xmpp_stanza_get_name(c);
        const char* ns = xmpp_stanza_get_ns(c);
        // Only conditions of the standard stanza error namespace count; a text or an application's
        // own element beside them is skipped, and an error with no known condition becomes the
        // generic code.
        if (!n || !ns || std::strcmp(ns, NS_STANZAS) != 0) continue;
        if (std::strcmp(n, "conflict") == 0) return PLATONLINE_ERR_NAMEINUSE;
        if (std::strcmp(n, "not-authorized") == 0) return PLATONLINE_ERR_ROOMPASSWORD;
        if (std::strcmp(n, "service-unavailable") == 0) return PLATONLINE_ERR_ROOMFULL;
        if (std::strcmp(n, "forbidden") == 0) return PLATONLINE_ERR_BANNED;
    }
    return PLATONLINE_ERR_GENERIC;
}

// The lobby element of an occupant's presence: its address and its advert.
// A malformed part is refused with a line and read as absent.
void ReadLobbyElement(xmpp_stanza_t* pPresence, Occupant& o, const std::string& roomName)
{
    // Cleared first, since a presence describes the whole state: what it doesn't mention is gone.
    // Every early return below then leaves the advert absent.
    o.address = 0;
    o.bAdvert = false;
    o.advertName.clear();
    xmpp_stanza_t* l = xmpp_stanza_get_child_by_name_and_ns(pPresence, "corvane", NS_LOBBY);
    if (!l) return;
    if (const char* a = xmpp_stanza_get_attribute(l, "address")) {
        in_addr v{};
        // The length test comes first so that an overlong attribute isn't parsed; a bad address is
        // dropped while the advert is still read.
        if (strnlen(a, INET_ADDRSTRLEN) < INET_ADDRSTRLEN && inet_pton(AF_INET, a, &v) == 1)
            o.address = v.s_addr;
        else
            Refuse("an address that is not IPv4 from \"%.31s\" in room \"%s\" is ignored", o.nick.c_str(),
                   roomName.c_str());
    }
    xmpp_stanza_t* game = xmpp_stanza_get_child_by_name(l, "game");
    if (!game) return;
    const char* name = xmpp_stanza_get_attribute(game, "name");
    if (!CheckName(name, PLATONLINE_MAXNAME)) {
        Refuse("a game advert without a usable name from \"%.31s\" is refused", o.nick.c_str());
        return;
    }
    const char* text = TextOf(game);
    // Base64 of 112 bytes is 152 characters; anything much longer is not one.
    const size_t n = text ? strnlen(text, 257) : 0;
    // 112 bytes need 38 groups of four characters, so 256 leaves ample room for a proper record
    // while bounding what gets decoded. The exact size is checked after decoding.
    if (n == 0 || n > 256) {
        Refuse("a game advert of a bad size from \"%.31s\" is refused", o.nick.c_str());
        return;
    }
    unsigned char* bytes = nullptr;
    size_t size = 0;
    xmpp_base64_decode_bin(L().pCtx, text, n, &bytes, &size);
    if (!bytes || size != PLATONLINE_RECORDSIZE) {
        Refuse("a game advert of %zu bytes (not %zu) from \"%.31s\" is refused", bytes ? size : 0,
               PLATONLINE_RECORDSIZE, o.nick.c_str());
        if (bytes) xmpp_free(L().pCtx, bytes);
        return;
    }
    std::memcpy(o.record, bytes, PLATONLINE_RECORDSIZE);
    xmpp_free(L().pCtx, bytes);
    // Set only after name, size and record have all passed, so a set flag means the record is
    // complete.
    o.bAdvert = true;
    o.advertName = name;
}

PlatOnlineAdvert MakeAdvert(const Occupant& o)
{
    PlatOnlineAdvert a;
    // An advert has no id of its own: its type, the prefix followed by the game's name, is what
    // the game knows it by.
    a.type = std::string(ADVERT_PREFIX) + o.advertName;
    a.owner = o.id;
    std::memcpy(a.record, o.record, PLATONLINE_RECORDSIZE);
    return a;
}

PlatOnlineClient MakeClient(const Occupant& o)
{
    PlatOnlineClient c;
    c.id = o.id;
    c.name = o.nick;
    c.address = o.address;
    return c;
}

// Tells the room's session how an occupant's advert changed.
void TellAdvertChange(RoomSession& r, const Occupant& before, const Occupant& after)
{
    // Compares two states of one occupant. The closures carry copies, because the occupant may
    // have changed or left before they run.
    const int h = r.handle;
    // A changed name counts as one advert ending and another starting: going from "alpha" to
    // "beta" queues a deletion of alpha and then a creation of beta. With the name unchanged, only
    // a different record is reported, as a replacement.
    if (before.bAdvert && (!after.bAdvert || before.advertName != after.advertName)) {
        const std::string type = std::string(ADVERT_PREFIX) + before.advertName;
        QueueRoom(h, [type](RoomSession& s) {
            if (s.events.pfnAdvertDeleted) s.events.pfnAdvertDeleted(s.pUser, type.c_str());
        });
    }
    if (!after.bAdvert) return;
    const PlatOnlineAdvert a = MakeAdvert(after);
    if (!before.bAdvert || before.advertName != after.advertName) {
        QueueRoom(h, [a](RoomSession& s) {
            if (s.events.pfnAdvertCreated) s.events.pfnAdvertCreated(s.pUser, a);
        });
    } else if (std::memcmp(before.record, after.record, PLATONLINE_RECORDSIZE) != 0) {
        QueueRoom(h, [a](RoomSession& s) {
            if (s.events.pfnAdvertReplaced) s.events.pfnAdvertReplaced(s.pUser, a);
        });
    }
}

void FinishRegister(RoomSession& r, int status)
{
    // The state changes at once and the callback comes later in the pump. Events that arrive in
    // between are queued behind it, so the game learns that it is in before it hears of anyone
    // entering.
    r.state = status == 0 ? RoomState::Entered : RoomState::Failed;
    const uint16_t own = r.ownId;
    QueueRoom(r.handle, [status, own](RoomSession& s) {
        // Copied and cleared before the call, and the session isn't touched afterwards, so the
        // callback may close the session.
        PlatOnlineRegisterFn fn = s.pfnRegister;
        s.pfnRegister = nullptr;
        if (fn) fn(s.pRegisterUser, status, own);
    });
}

void OnRoomPresence(xmpp_stanza_t* s, RoomSession& r, const std::string& nick)
{
    // Keeps the occupant list in step with the room. While joining, people already present are
    // stored without events, and the game asks for them once registered; after entering, each
    // change is told as it comes. Our own presence is what completes the join.
    const char* type = xmpp_stanza_get_type(s);
    if (type && std::strcmp(type, "error") == 0) {
        if (r.state == RoomState::Joining || r.state == RoomState::Configuring) FinishRegister(r, ErrorCode(s));
        return;
    }
    xmpp_stanza_t* ux = xmpp_stanza_get_child_by_name_and_ns(s, "x", NS_MUC_USER);
    const bool bSelf = HasStatus(ux, "110");
    if (type && std::strcmp(type, "unavailable") == 0) {
        if (bSelf) return;  // our own leaving, or the room put us out
        for (size_t i = 0; i < r.occupants.size(); ++i) {
            if (r.occupants[i].nick != nick) continue;
            // A copy is needed because erasing destroys the entry while its advert and id are
            // still to be reported.
            const Occupant gone = r.occupants[i];
            r.occupants.erase(r.occupants.begin() + static_cast<std::ptrdiff_t>(i));
            if (r.state != RoomState::Entered) return;
            Occupant none;
            // The advert's deletion is queued before the leaving, so the game still knows the
            // owner when the advert goes.
            TellAdvertChange(r, gone, none);
            const uint16_t id = gone.id;
            QueueRoom(r.handle, [id](RoomSession& x) {
                if (x.events.pfnClientLeave) x.events.pfnClientLeave(x.pUser, id);
            });
            return;
        }
        return;
    }
    if (type) return;  // no other presence type means anything in a room
    if (nick.empty() || nick.size() > MAX_JIDPART) {
        Refuse("a room presence without a usable nickname is refused");
        return;
    }
    Occupant* o = FindOccupant(r, nick);
    const bool bNew = !o;
    if (bNew) {
        // Bounds the memory a crowded room can take. Someone not listed has no id, so their chat
        // is ignored too.
        if (r.occupants.size() >= PLATONLINE_MAXOCCUPANTS) {
            Refuse("room \"%s\" has more occupants than are listed; \"%.31s\" is not", r.name.c_str(), nick.c_str());
            return;
        }
        if (r.nextId == 0) {
            Refuse("room \"%s\" has run out of client ids", r.name.c_str());
            return;
        }
        Occupant fresh;
        fresh.id = r.nextId++;
        fresh.nick = nick;
        r.occupants.push_back(fresh);
        // Taken after the insertion, which may move the whole vector.
        o = &r.occupants.back();
    }
    // The old state must be saved before ReadLobbyElement overwrites it, or no change could be
    // told.
    const Occupant before = *o;
    ReadLobbyElement(s, *o, r.name);
    if (bSelf && r.ownId == 0) r.ownId = o->id;
    if (bSelf && r.state == RoomState::Joining) {
        // Code 201 decides the path: with bCreate it must be there, or the join is undone; without
        // bCreate, joining a missing room makes it, and it is then configured just the same.
        const bool bMade = HasStatus(ux, "201");
        if (r.bCreate && !bMade) {
            // Someone made a room of that name first: ours is not made.
            SendLeave(r);
            FinishRegister(r, PLATONLINE_ERR_ROOMEXISTS);
            return;
        }
        if (bMade) {
            // A new room waits locked until its maker configures it.
            r.state = RoomState::Configuring;
            SendRoomConfig(r);
            return;
        }
        // The return after this keeps our own arrival from being reported as a client entering.
        FinishRegister(r, 0);
        return;
    }
    if (r.state != RoomState::Entered) return;
    if (bNew) {
        const PlatOnlineClient c = MakeClient(*o);
        QueueRoom(r.handle, [c](RoomSession& x) {
            if (x.events.pfnClientEnter) x.events.pfnClientEnter(x.pUser, c);
        });
        // Comparing with an empty occupant turns an advert brought along on arrival into a
        // creation event, after the entering itself.
        TellAdvertChange(r, Occupant{}, *o);
        return;
    }
    TellAdvertChange(r, before, *o);
}

void OnPresence(xmpp_stanza_t* s)
{
    std::string node, domain, resource;
    if (!SplitJid(xmpp_stanza_get_from(s), node, domain, resource)) return;
    // Presences from outside the conference service, such as those of contacts, don't concern any
    // room.
    if (!EqualsNoCase(domain.c_str(), g_settings.conference)) return;
    RoomSession* r = FindSessionByNode(node);
    if (!r) return;
    OnRoomPresence(s, *r, resource);
}

void OnMessage(xmpp_stanza_t* s)
{
    const char* type = xmpp_stanza_get_type(s);
    if (!type || std::strcmp(type, "groupchat") != 0) return;
    std::string node, domain, nick;
    if (!SplitJid(xmpp_stanza_get_from(s), node, domain, nick)) return;
    if (!EqualsNoCase(domain.c_str(), g_settings.conference)) return;
    RoomSession* r = FindSessionByNode(node);
    if (!r || r->state != RoomState::Entered) return;
    // The room's past lines are not this session's chat.
    if (xmpp_stanza_get_child_by_name_and_ns(s, "delay", NS_DELAY)) return;
    xmpp_stanza_t* body = xmpp_stanza_get_child_by_name(s, "body");
    if (!body) return;
    // Lines spoken by the room itself have no nickname and so match no occupant; they end here, as
    // does a sender who isn't listed.
    const Occupant* o = FindOccupant(*r, nick);
    if (!o) return;
    char* text = xmpp_stanza_get_text(body);
    if (!text) return;
    // The text is allocated by the library, so it is copied, cut to the bound in bytes, and then
    // freed.
    std::string line(text, strnlen(text, PLATONLINE_MAXTEXT));
    xmpp_free(L().pCtx, text);
    // Control characters are not shown: a line stays one line.
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    const uint16_t id = o->id;
    QueueRoom(r->handle, [id, line](RoomSession& x) {
        if (x.events.pfnChat) x.events.pfnChat(x.pUser, id, line.c_str());
    });
}

void FinishListing(int status)
{
    Listing& l = L().listing;
    // Makes a second finish harmless: whichever of the last answer, a lost connection or the
    // deadline comes first ends the listing, and the done callback is queued once.
    if (!l.bActive) return;
    l.bActive = false;
    l.waiting.clear();
    PlatOnlineStatusFn fn = l.pfnDone;
    void* user = l.pUser;
    // Queued behind the rooms already found, so the game gets every room before the end.
    L().due.push_back([fn, user, status]() {
        if (fn) fn(user, status);
    });
}

void OnRoomItems(xmpp_stanza_t* s)
{
    Listing& l = L().listing;
    const char* type = xmpp_stanza_get_type(s);
    xmpp_stanza_t* q = xmpp_stanza_get_child_by_name_and_ns(s, "query", NS_DISCO_ITEMS);
    if (!type || std::strcmp(type, "result") != 0 || !q) {
        // The server's own error and an answer that isn't a proper list are reported apart.
        FinishListing(type && std::strcmp(type, "error") == 0 ? PLATONLINE_ERR_GENERIC : PLATONLINE_ERR_MALFORMED);
        return;
    }
    size_t count = 0;
    for (xmpp_stanza_t* c = xmpp_stanza_get_children(q); c; c = xmpp_stanza_get_next(c)) {
        const char* n = xmpp_stanza_get_name(c);
        if (!n || std::strcmp(n, "item") != 0) continue;
        std::string node, domain, resource;
        // A room's address has no resource. Entries on another domain are skipped, since the
        // details query below is always addressed to the configured conference service.
        if (!SplitJid(xmpp_stanza_get_attribute(c, "jid"), node, domain, resource) ||
            !EqualsNoCase(domain.c_str(), g_settings.conference) || !resource.empty()) {
            Refuse("a room list entry that is not a room of the conference service is ignored");
            continue;
        }
        const char* name = xmpp_stanza_get_attribute(c, "name");
        // A room without a display name is not listed; a longer one is cut.
        if (!name || !*name) continue;
        if (count >= PLATONLINE_MAXROOMS) {
            Refuse("the server lists more than %zu rooms; the rest are not shown", PLATONLINE_MAXROOMS);
            break;
        }
        ++count;
        PlatOnlineRoom room;
        room.id = node;
        room.name.assign(name, strnlen(name, PLATONLINE_MAXNAME));
        for (char& ch : room.name)
            if (static_cast<unsigned char>(ch) < 0x20) ch = ' ';
        const std::string id = NextId("info");
        // Remembered under the query's id before sending, as the details answer is matched by that
        // id and the listing ends when this map is empty.
        l.waiting[id] = room;
        xmpp_stanza_t* iq = xmpp_iq_new(L().pCtx, "get", id.c_str());
        const std::string to = node + "@" + g_settings.conference;
        xmpp_stanza_set_attribute(iq, "to", to.c_str());
        NewChild(iq, "query", NS_DISCO_INFO);
        Send(iq);
    }
    // With no usable entry there are no details answers to wait for, and without this the listing
    // would run until its deadline.
    if (l.waiting.empty()) FinishListing(0);
}

// Takes the room by value because OnIq has already removed it from the waiting map. A room is
// reported only with its details, while an error answer also counts towards the end of the
// listing.
void OnRoomInfo(xmpp_stanza_t* s, PlatOnlineRoom room)
{
    const char* type = xmpp_stanza_get_type(s);
    xmpp_stanza_t* q = xmpp_stanza_get_child_by_name_and_ns(s, "query", NS_DISCO_INFO);
    // A room that went away between the list and its details is left out.
    if (type && std::strcmp(type, "result") == 0 && q) {
        for (xmpp_stanza_t* c = xmpp_stanza_get_children(q); c; c = xmpp_stanza_get_next(c)) {
            const char* n = xmpp_stanza_get_name(c);
            if (!n) continue;
            if (std::strcmp(n, "feature") == 0) {
                const char* var = xmpp_stanza_get_attribute(c, "var");
                if (var && std::strcmp(var, "muc_passwordprotected") == 0) room.flags |= PLATONLINE_ROOM_PASSWORD;
            } else if (std::strcmp(n, "x") == 0 && xmpp_stanza_get_ns(c) &&
                       std::strcmp(xmpp_stanza_get_ns(c), NS_DATA) == 0) {
                for (xmpp_stanza_t* f = xmpp_stanza_get_children(c); f; f = xmpp_stanza_get_next(f)) {
                    const char* fn = xmpp_stanza_get_name(f);
                    const char* var = xmpp_stanza_get_attribute(f, "var");
                    if (!fn || std::strcmp(fn, "field") != 0 || !var) continue;
                    xmpp_stanza_t* v = xmpp_stanza_get_child_by_name(f, "value");
                    const char* text = TextOf(v);
                    if (!text) continue;
                    if (std::strcmp(var, "muc#roominfo_occupants") == 0) {
                        char* end = nullptr;
                        const unsigned long count = std::strtoul(text, &end, 10);
                        // The whole text must be a number: "12x" stops at the x and is refused,
                        // and "-1" wraps to a huge value that exceeds the bound. A refused count
                        // leaves the default and the room is still listed.
                        if (end != text && *end == 0 && count <= MAX_OCCUPANTCOUNT)
                            room.numOccupants = static_cast<uint32_t>(count);
                        else
                            Refuse("room \"%s\" has an occupant count that is not one", room.name.c_str());
                    } else if (std::strcmp(var, "muc#roominfo_description") == 0) {
                        if (std::strcmp(text, CLEAN_MARK) == 0) room.flags |= PLATONLINE_ROOM_CLEAN;
                    }
                }
            }
        }
        PlatOnlineRoomFn fn = L().listing.pfnRoom;
        void* user = L().listing.pUser;
        L().due.push_back([fn, user, room]() {
            if (fn) fn(user, room);
        });
    }
    // The caller erased this room's entry first, so an empty map here means this was the last
    // answer.
    if (L().listing.waiting.empty()) FinishListing(0);
}

void OnIq(xmpp_stanza_t* s)
{
    const char* id = xmpp_stanza_get_id(s);
    const char* type = xmpp_stanza_get_type(s);
    if (!id || !type) return;
    // Requests are answered at once and go no further; results and errors are then matched by id
    // to the listing, its details queries or a room being configured. An answer matching none is
    // ignored, such as one for a listing that timed out.
    if (std::strcmp(type, "get") == 0 || std::strcmp(type, "set") == 0) {
        // Nothing is offered to others; an asker is told so (a ping is answered).
        xmpp_stanza_t* q = xmpp_stanza_get_children(s);
        const char* ns = q ? xmpp_stanza_get_ns(q) : nullptr;
        xmpp_stanza_t* reply = nullptr;
        if (ns && std::strcmp(ns, "urn:xmpp:ping") == 0) {
            reply = xmpp_iq_new(L().pCtx, "result", id);
            if (const char* from = xmpp_stanza_get_from(s)) xmpp_stanza_set_to(reply, from);
        } else {
            reply = xmpp_stanza_reply_error(s, "cancel", "service-unavailable", nullptr);
        }
        if (reply) Send(reply);
        return;
    }
    Listing& l = L().listing;
    if (l.bActive && l.itemsId == id) {
        // Cleared so that a repeated answer doesn't start the details queries again.
        l.itemsId.clear();
        OnRoomItems(s);
        return;
    }
    auto it = l.bActive ? l.waiting.find(id) : l.waiting.end();
    if (it != l.waiting.end()) {
        // Copied before the erase destroys it. Erasing before the call is what lets OnRoomInfo see
        // when none are left.
        PlatOnlineRoom room = it->second;
        l.waiting.erase(it);
        OnRoomInfo(s, room);
        return;
    }
    for (auto& r : L().rooms) {
        if (r->state != RoomState::Configuring || r->configId != id) continue;
        if (std::strcmp(type, "result") == 0) {
            // The room was locked until now, so only this answer completes the entry. If the
            // configuration is refused, the room is left again rather than kept half made.
            FinishRegister(*r, 0);
        } else {
            SendLeave(*r);
            FinishRegister(*r, PLATONLINE_ERR_GENERIC);
        }
        return;
    }
}

void HandleStanza(xmpp_stanza_t* s)
{
    // The common way in for stanzas from the network and from platOnline_InjectStanza. Nothing
    // keeps the stanza, so handlers must copy what they need later.
    const char* name = xmpp_stanza_get_name(s);
    if (!name) return;
    if (std::strcmp(name, "presence") == 0) OnPresence(s);
    else if (std::strcmp(name, "message") == 0) OnMessage(s);
    else if (std::strcmp(name, "iq") == 0) OnIq(s);
}

int StanzaHandler(xmpp_conn_t*, xmpp_stanza_t* s, void*)
{
    HandleStanza(s);
    // A non-zero result keeps the handler registered; with 0 the library would remove it after the
    // first stanza.
    return 1;
}

// ---------------------------------------------------------------------------
// The connection

void LogHandler(void*, xmpp_log_level_t level, const char* area, const char* msg)
{
    if (!msg) return;
    // The trace gets the received XML without its six-character "RECV: " mark.
    if (g_pfnTrace && level == XMPP_LEVEL_DEBUG && std::strncmp(msg, "RECV: ", 6) == 0) g_pfnTrace(msg + 6);
    // The library reports the server's refusal of the login only here.
    if (area && std::strcmp(area, "xmpp") == 0 && std::strstr(msg, "auth failed")) L().bAuthFailed = true;
    if (std::strstr(msg, "Cannot authenticate")) L().bAuthFailed = true;
    if (level >= XMPP_LEVEL_ERROR) Refuse("%s: %s", area ? area : "xmpp", msg);
}

// The library keeps a pointer to this for the life of the context, so it has to be a lasting
// object.
const xmpp_log_t g_log = {LogHandler, nullptr};

void ConnectionLost()
{
    Refuse("the connection to the server is lost");
    // Ends what can no longer be answered: entries under way fail, entered rooms are told, and a
    // running listing finishes with the same error. The sessions stay in the list until their
    // owners close them.
    for (auto& r : L().rooms) {
        if (r->state == RoomState::Joining || r->state == RoomState::Configuring) {
            FinishRegister(*r, PLATONLINE_ERR_NOTCONNECTED);
        } else if (r->state == RoomState::Entered) {
            QueueRoom(r->handle, [](RoomSession& x) {
                if (x.events.pfnConnectionLost) x.events.pfnConnectionLost(x.pUser);
            });
        }
    }
    FinishListing(PLATONLINE_ERR_NOTCONNECTED);
}

void ConnHandler(xmpp_conn_t* pConn, xmpp_conn_event_t event, int error, xmpp_stream_error_t* pStreamError, void*)
{
    if (event == XMPP_CONN_CONNECT) {
        L().bConnected = true;
        L().loginStatus = 0;
        // No name, type or namespace filter is given, so every stanza reaches StanzaHandler.
        xmpp_handler_add(pConn, StanzaHandler, nullptr, nullptr, nullptr, nullptr);
        return;
    }
    const bool bWasConnected = L().bConnected;
    L().bConnected = false;
    // A disconnection during a login is that login's result and goes back through loginStatus; no
    // room needs to hear of it.
    if (L().loginStatus == 1) {
        L().loginStatus = L().bAuthFailed ? PLATONLINE_ERR_BADPASSWORD
                        : (pStreamError && pStreamError->type == XMPP_SE_NOT_AUTHORIZED) ? PLATONLINE_ERR_BADPASSWORD
                                                                                        : PLATONLINE_ERR_GENERIC;
        (void)error;
        return;
    }
    // Reached once a login had ended. Our own closing sets bClosing, so a logout doesn't look like
    // a loss to the game.
    if (bWasConnected && !L().bClosing) ConnectionLost();
}

void ReleaseConnection()
{
    if (!L().pConn) return;
    if (!xmpp_conn_is_disconnected(L().pConn)) {
        L().bClosing = true;
        xmpp_disconnect(L().pConn);
        // Closing is an exchange with the server, so the loop runs for up to a second to let it
        // finish, in slices of 10 ms. After that the connection is released whatever its state.
        const uint32_t deadline = NowMs() + 1000;
        while (!xmpp_conn_is_disconnected(L().pConn) && !IsDue(deadline, NowMs())) xmpp_run_once(L().pCtx, 10);
    }
    xmpp_conn_release(L().pConn);
    L().pConn = nullptr;
    L().bConnected = false;
    L().bClosing = false;
}

// The local address towards the server: what a connected datagram socket
// is given.
uint32_t LocalAddressTowards(const std::string& host, uint16_t port)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* res = nullptr;
    char service[8];
    std::snprintf(service, sizeof service, "%u", port);
    if (getaddrinfo(host.c_str(), service, &hints, &res) != 0 || !res) return 0;
    uint32_t address = 0;
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd >= 0) {
        sockaddr_in local{};
        socklen_t len = sizeof local;
        // Connecting a datagram socket sends nothing; it only makes the kernel choose a route and
        // with it the source address, which getsockname then reads. Any failure gives 0, meaning
        // no address is published.
        if (connect(fd, res->ai_addr, res->ai_addrlen) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) == 0)
            address = local.sin_addr.s_addr;
        close(fd);
    }
    freeaddrinfo(res);
    return address;
}

// ---------------------------------------------------------------------------
// Web files

size_t OnCurlData(char* p, size_t size, size_t n, void* pUser)
{
    Fetch* f = static_cast<Fetch*>(pUser);
    const size_t bytes = size * n;
    // Checked before appending, so the buffer never grows past the bound even when the server
    // doesn't state the size beforehand. Returning fewer bytes than were given makes curl abort.
    if (f->data.size() + bytes > PLATONLINE_MAXFILE) {
        f->bTooLarge = true;
        return 0;  // ends the transfer
    }
    f->data.append(p, bytes);
    return bytes;
}

CURL* NewEasy(const char* pName, uint32_t timeoutMs, Fetch* f)
{
    // A name with ".." could climb out of the web base. Each refusal returns null, which the
    // callers report as a bad argument.
    if (!pName || !*pName || std::strstr(pName, "..")) return nullptr;
    const std::string url = g_settings.webBase + pName;
    // Read from the joined address and not from the base alone: a base ending in "localhost" and
    // the name ".b/x" would together give the host "localhost.b".
    const std::string host = UrlHost(url);
    if (host.empty()) return nullptr;
    if (!HostAllowed(host)) return nullptr;
    CURL* e = curl_easy_init();
    if (!e) return nullptr;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect could lead to a host that HostAllowed was never asked about.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    // Makes a status of 400 or above a failure, so that an error page isn't handed on as the file.
    curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutMs));
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE, static_cast<long>(PLATONLINE_MAXFILE));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnCurlData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, f);
    return e;
}

void PumpFetches()
{
    if (!L().pMulti || L().fetches.empty()) return;
    int running = 0;
    // Moves all transfers on as far as they go without waiting; the loop below then collects the
    // finished ones.
    curl_multi_perform(L().pMulti, &running);
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(L().pMulti, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        for (size_t i = 0; i < L().fetches.size(); ++i) {
            Fetch& f = *L().fetches[i];
            if (f.pEasy != m->easy_handle) continue;
            // The message belongs to the multi handle and is no longer valid once the easy handle
            // is removed, so the result is read first.
            int status = m->data.result == CURLE_OK && !f.bTooLarge ? PLATONLINE_OK : PLATONLINE_ERR_HTTP;
            if (f.bTooLarge) Refuse("a web file larger than %zu bytes is refused", PLATONLINE_MAXFILE);
            curl_multi_remove_handle(L().pMulti, f.pEasy);
            curl_easy_cleanup(f.pEasy);
            // Shared, so that copying the closure doesn't copy the file. A failed transfer passes
            // on an empty text, not the part that had arrived.
            auto data = std::make_shared<std::string>(status == 0 ? std::move(f.data) : std::string());
            PlatOnlineTextFn fn = f.pfnDone;
            void* user = f.pUser;
            L().due.push_back([fn, user, status, data]() {
                if (fn) fn(user, status, data->data(), data->size());
            });
            // Ends the life of f, which is why the callback and user pointer were copied out
            // before; the break avoids going on with a shifted index.
            L().fetches.erase(L().fetches.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
}

void DropFetches()
{
    for (auto& f : L().fetches) {
        // A handle has to leave the multi handle before it is cleaned up. The callbacks of dropped
        // fetches are not called.
        if (L().pMulti) curl_multi_remove_handle(L().pMulti, f->pEasy);
        curl_easy_cleanup(f->pEasy);
    }
    L().fetches.clear();
}

}  // namespace

// ---------------------------------------------------------------------------

const PlatOnlineSettings& platOnline_GetSettings()
{
    return g_settings;
}

void platOnline_SetSettings(const PlatOnlineSettings& settings)
{
    // Read afresh at each use and shared by all layers: changing the conference service while
    // rooms are open would send their stanzas to another address.
    g_settings = settings;
}

void platOnline_Initialize()
{
    // Calling again does nothing, so the library count goes up once per layer.
    if (L().bInit) return;
    if (g_strophe++ == 0) xmpp_initialize();
    L().pCtx = xmpp_ctx_new(nullptr, &g_log);
    if (g_strophe == 1) curl_global_init(CURL_GLOBAL_DEFAULT);
    L().pMulti = curl_multi_init();
    L().bInit = true;
}

void platOnline_Terminate()
{
    if (!L().bInit) return;
    // The order matters: leave the rooms while the connection still works, clear them so that
    // nothing arriving during the close finds a session, then close, and free the multi handle and
    // context only after what uses them.
    for (auto& r : L().rooms)
        if (r->state == RoomState::Entered || r->state == RoomState::Joining || r->state == RoomState::Configuring)
            SendLeave(*r);
    L().rooms.clear();
    ReleaseConnection();
    DropFetches();
    if (L().pMulti) curl_multi_cleanup(L().pMulti);
    if (L().pCtx) xmpp_ctx_free(L().pCtx);
    // Resets everything, including test mode, the published address and the handle counter, and
    // drops callbacks still queued.
    L() = Layer{};
    if (--g_strophe == 0) {
        curl_global_cleanup();
        xmpp_shutdown();
    }
}

bool platOnline_IsInitialized()
{
    return L().bInit;
}

int platOnline_Probe(uint32_t timeoutMs)
{
    // Tells whether the server's port accepts a connection, without logging in. It blocks, and
    // since each address found gets the full timeout, a host with two silent addresses takes twice
    // as long.
    if (!HostAllowed(g_settings.host)) return PLATONLINE_ERR_REFUSED;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    char service[8];
    std::snprintf(service, sizeof service, "%u", g_settings.port);
    if (getaddrinfo(g_settings.host.c_str(), service, &hints, &res) != 0 || !res) return PLATONLINE_ERR_GENERIC;
    int result = PLATONLINE_ERR_GENERIC;
    for (addrinfo* a = res; a && result != PLATONLINE_OK; a = a->ai_next) {
        const int fd = socket(a->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            result = PLATONLINE_OK;
        } else if (errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int err = 0;
            socklen_t len = sizeof err;
            // The socket doesn't block, so the connection is awaited here. Being writable only
            // means the attempt has ended; SO_ERROR tells whether it succeeded.
            const int ready = poll(&p, 1, static_cast<int>(timeoutMs));
            if (ready == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0)
                result = PLATONLINE_OK;
            else if (ready == 0)
                result = PLATONLINE_ERR_TIMEOUT;
        }
        close(fd);
    }
    freeaddrinfo(res);
    return result;
}

int platOnline_Login(const char* pUser, const char* pPassword, uint32_t timeoutMs)
{
    if (!L().bInit) return PLATONLINE_ERR_GENERIC;
    // The user name becomes part of an address, so characters that would divide or alter it are
    // turned away. Name and password are limited to 255 bytes each, and an empty password is let
    // through.
    if (!pUser || !*pUser || !pPassword || strnlen(pUser, 256) > 255 || strnlen(pPassword, 256) > 255 ||
        std::strpbrk(pUser, "@/ \"&'<>:"))
        return PLATONLINE_ERR_BADARGUMENT;
    if (!HostAllowed(g_settings.host)) return PLATONLINE_ERR_REFUSED;
    // A new login replaces any connection the layer has; the wait for the old one to close isn't
    // counted in the timeout.
    ReleaseConnection();
    L().pConn = xmpp_conn_new(L().pCtx);
    if (!L().pConn) return PLATONLINE_ERR_GENERIC;
    const std::string jid = std::string(pUser) + "@" + g_settings.domain + "/corvane";
    xmpp_conn_set_jid(L().pConn, jid.c_str());
    xmpp_conn_set_pass(L().pConn, pPassword);
    // On loopback the server may offer no encryption; anywhere else the
    // password goes only over an encrypted, verified stream.
    xmpp_conn_set_flags(L().pConn, IsLoopbackHost(g_settings.host) ? 0 : XMPP_CONN_FLAG_MANDATORY_TLS);
    // Both must be reset before connecting, as the handlers write them from within the loop below.
    L().loginStatus = 1;
    L().bAuthFailed = false;
    if (xmpp_connect_client(L().pConn, g_settings.host.c_str(), g_settings.port, ConnHandler, nullptr) != XMPP_EOK) {
        ReleaseConnection();
        return PLATONLINE_ERR_GENERIC;
    }
    const uint32_t deadline = NowMs() + timeoutMs;
    while (L().loginStatus == 1 && !IsDue(deadline, NowMs())) xmpp_run_once(L().pCtx, 10);
    int result = L().loginStatus;
    if (result == 1) result = PLATONLINE_ERR_TIMEOUT;
    if (result != 0) {
        // Ends the login state first, so that the disconnection caused by the release isn't taken
        // for the result of a login.
        L().loginStatus = 0;
        ReleaseConnection();
        return result;
    }
    // An address set beforehand, or found by an earlier login, is kept.
    L().publishedAddress = L().publishedAddress ? L().publishedAddress : LocalAddressTowards(g_settings.host, g_settings.port);
    return PLATONLINE_OK;
}

bool platOnline_IsLoggedIn()
{
    // Having a connection object isn't enough: it exists during the login too.
    return L().pConn && L().bConnected;
}

void platOnline_Logout()
{
    for (auto& r : L().rooms)
        if (r->state == RoomState::Entered) SendLeave(*r);
    // Room callbacks still queued find no session after this and are skipped; every room has to be
    // created and entered anew after the next login.
    L().rooms.clear();
    ReleaseConnection();
}

const char* platOnline_ErrorToString(int error)
{
    // The texts are constants, not to be freed. An unknown code gets the general text, never null.
    switch (error) {
        case PLATONLINE_OK: return "no error";
        case PLATONLINE_ERR_TIMEOUT: return "the server did not answer in time";
        case PLATONLINE_ERR_NOTCONNECTED: return "not connected to the server";
        case PLATONLINE_ERR_REFUSED: return "the address is not allowed";
        case PLATONLINE_ERR_MALFORMED: return "the server's answer was malformed";
        case PLATONLINE_ERR_BADARGUMENT: return "a name or password that cannot be used";
        case PLATONLINE_ERR_HTTP: return "the web file could not be fetched";
        case PLATONLINE_ERR_ROOMEXISTS: return "the room exists already";
        case PLATONLINE_ERR_BADPASSWORD: return "the server refused the name or password";
        case PLATONLINE_ERR_NAMEINUSE: return "the name is in use in the room";
        case PLATONLINE_ERR_BANNED: return "the room does not let this name in";
        case PLATONLINE_ERR_ROOMPASSWORD: return "the room's password is wrong";
        case PLATONLINE_ERR_DUPLICATEADVERT: return "a game of that name is offered in the room";
        case PLATONLINE_ERR_ROOMFULL: return "the room is full or not there";
        default: return "the server refused the request";
    }
}

int platOnline_GetFile(const char* pName, const char* pLocalPath, uint32_t timeoutMs)
{
    if (!L().bInit || !pLocalPath) return PLATONLINE_ERR_GENERIC;
    // A local is enough here, unlike in platOnline_FetchText, because the transfer ends before
    // this function returns.
    Fetch f;
    CURL* e = NewEasy(pName, timeoutMs, &f);
    if (!e) return PLATONLINE_ERR_BADARGUMENT;
    const CURLcode rc = curl_easy_perform(e);
    curl_easy_cleanup(e);
    if (rc != CURLE_OK || f.bTooLarge) {
        if (f.bTooLarge) Refuse("a web file larger than %zu bytes is refused", PLATONLINE_MAXFILE);
        return PLATONLINE_ERR_HTTP;
    }
    // Written aside and renamed, so that a failed write keeps the old file.
    const std::string temp = std::string(pLocalPath) + ".part";
    FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out) return PLATONLINE_ERR_GENERIC;
    const bool bWritten = std::fwrite(f.data.data(), 1, f.data.size(), out) == f.data.size();
    // Closing comes first so that it happens in every case. Its result counts because buffered
    // data may fail to be written only then.
    if (std::fclose(out) != 0 || !bWritten || std::rename(temp.c_str(), pLocalPath) != 0) {
        std::remove(temp.c_str());
        return PLATONLINE_ERR_GENERIC;
    }
    return PLATONLINE_OK;
}

int platOnline_FetchText(const char* pName, uint32_t timeoutMs, PlatOnlineTextFn pfnDone, void* pUser)
{
    if (!L().bInit || !L().pMulti) return PLATONLINE_ERR_GENERIC;
    // On the heap, since curl writes to it during later pumps, while the list of fetches may grow.
    auto f = std::make_unique<Fetch>();
    f->pEasy = NewEasy(pName, timeoutMs, f.get());
    if (!f->pEasy) return PLATONLINE_ERR_BADARGUMENT;
    f->pfnDone = pfnDone;
    f->pUser = pUser;
    if (curl_multi_add_handle(L().pMulti, f->pEasy) != CURLM_OK) {
        // The struct doesn't own the handle, so it is freed by hand here. The callback is called
        // only after a return of OK.
        curl_easy_cleanup(f->pEasy);
        return PLATONLINE_ERR_GENERIC;
    }
    L().fetches.push_back(std::move(f));
    return PLATONLINE_OK;
}

int platOnline_ListRooms(uint32_t timeoutMs, PlatOnlineRoomFn pfnRoom, PlatOnlineStatusFn pfnDone, void* pUser)
{
    if (!L().bTestMode && !platOnline_IsLoggedIn()) return PLATONLINE_ERR_NOTCONNECTED;
    Listing& l = L().listing;
    // Starts from a clean state; answers still due to an earlier listing carry ids that match
    // nothing any more.
    l = Listing{};
    l.bActive = true;
    l.deadline = NowMs() + timeoutMs;
    l.pfnRoom = pfnRoom;
    l.pfnDone = pfnDone;
    l.pUser = pUser;
    l.itemsId = NextId("items");
    xmpp_stanza_t* iq = xmpp_iq_new(L().pCtx, "get", l.itemsId.c_str());
    xmpp_stanza_set_attribute(iq, "to", g_settings.conference.c_str());
    NewChild(iq, "query", NS_DISCO_ITEMS);
    Send(iq);
    return PLATONLINE_OK;
}

int platOnline_RoomCreateSession()
{
    // Handles start at 1, so 0 can stand for failure.
    if (!L().bInit) return 0;
    auto r = std::make_unique<RoomSession>();
    r->handle = L().nextHandle++;
    const int h = r->handle;
    L().rooms.push_back(std::move(r));
    return h;
}

void platOnline_RoomSetEvents(int session, const PlatOnlineRoomEvents& events, void* pUser)
{
    if (RoomSession* r = FindSession(session)) {
        // Read when a queued event runs, not when it was queued, so waiting events go to the
        // callbacks set last. Set them before entering to miss none.
        r->events = events;
        r->pUser = pUser;
    }
}

int platOnline_RoomEnter(int session, const char* pRoomId, const char* pRoomName, const char* pNick,
                         const char* pPassword, bool bCreate, bool bClean, PlatOnlineRegisterFn pfnDone, void* pUser)
{
    RoomSession* r = FindSession(session);
    // Everything is checked before the session is changed, so after an error it is still Idle and
    // can be entered with corrected arguments.
    if (!r || r->state != RoomState::Idle) return PLATONLINE_ERR_GENERIC;
    if (!CheckName(pRoomName, PLATONLINE_MAXNAME) || !CheckName(pNick, PLATONLINE_MAXNAME) ||
        (pPassword && strnlen(pPassword, PLATONLINE_MAXNAME + 2) > PLATONLINE_MAXNAME + 1))
        return PLATONLINE_ERR_BADARGUMENT;
    // A room's id from the list is a node the conference service gave.
    if (pRoomId && (!*pRoomId || strnlen(pRoomId, MAX_JIDPART + 1) > MAX_JIDPART || std::strpbrk(pRoomId, "@/ \"\'<>&")))
        return PLATONLINE_ERR_BADARGUMENT;
    if (!L().bTestMode && !platOnline_IsLoggedIn()) return PLATONLINE_ERR_NOTCONNECTED;
    r->name = pRoomName;
    // An id from the list is used as it is, since the server may name rooms differently from
    // RoomNode; without one the node is derived from the display name.
    r->node = pRoomId ? pRoomId : RoomNode(pRoomName);
    r->nick = pNick;
    r->password = pPassword ? pPassword : "";
    r->bCreate = bCreate;
    r->bClean = bClean;
    r->pfnRegister = pfnDone;
    r->pRegisterUser = pUser;
    // Another session of this process in the same room would share its
    // occupant: the older one is left.
    for (auto& other : L().rooms)
        if (other.get() != r && other->node == r->node && other->state != RoomState::Idle) {
            // Sent before our join below: the other way round, with the same nickname, it would
            // take the new session out of the room.
            if (other->state == RoomState::Entered) SendLeave(*other);
            other->state = RoomState::Failed;
        }
    r->state = RoomState::Joining;
    SendRoomPresence(*r, true);
    return PLATONLINE_OK;
}

int platOnline_RoomGetClients(int session, PlatOnlineClientsFn pfnDone, void* pUser)
{
    RoomSession* r = FindSession(session);
    if (!r || r->state != RoomState::Entered) return PLATONLINE_ERR_GENERIC;
    // The list is made when the callback runs, so it includes changes up to that moment. Our own
    // entry is in it.
    QueueRoom(session, [pfnDone, pUser](RoomSession& s) {
        std::vector<PlatOnlineClient> list;
        for (const Occupant& o : s.occupants) list.push_back(MakeClient(o));
        if (pfnDone) pfnDone(pUser, 0, list);
    });
    return PLATONLINE_OK;
}

int platOnline_RoomGetAdverts(int session, PlatOnlineAdvertsFn pfnDone, void* pUser)
{
    RoomSession* r = FindSession(session);
    if (!r || r->state != RoomState::Entered) return PLATONLINE_ERR_GENERIC;
    // Lists what the room has told us, so our own advert shows up only after the room has sent our
    // presence back.
    QueueRoom(session, [pfnDone, pUser](RoomSession& s) {
        std::vector<PlatOnlineAdvert> list;
        for (const Occupant& o : s.occupants)
            if (o.bAdvert) list.push_back(MakeAdvert(o));
        if (pfnDone) pfnDone(pUser, 0, list);
    });
    return PLATONLINE_OK;
}

int platOnline_RoomCreateAdvert(int session, const char* pGameName, const uint8_t (&record)[PLATONLINE_RECORDSIZE],
                                PlatOnlineStatusFn pfnDone, void* pUser)
{
    // OK here only means that the callback will come; a taken name or a missing connection is
    // reported through it. A session has one advert, so creating another replaces the first.
    RoomSession* r = FindSession(session);
    if (!r || r->state != RoomState::Entered) return PLATONLINE_ERR_GENERIC;
    if (!CheckName(pGameName, PLATONLINE_MAXNAME)) return PLATONLINE_ERR_BADARGUMENT;
    int status = platOnline_IsLoggedIn() || L().bTestMode ? PLATONLINE_OK : PLATONLINE_ERR_NOTCONNECTED;
    // The room keeps no register of games: a name another occupant offers
    // already is refused here, from what the room has told of them.
    for (const Occupant& o : r->occupants)
        if (status == 0 && o.id != r->ownId && o.bAdvert && o.advertName == pGameName)
            status = PLATONLINE_ERR_DUPLICATEADVERT;
    if (status == 0) {
        r->bOwnAdvert = true;
        r->ownAdvertName = pGameName;
        std::memcpy(r->ownRecord, record, PLATONLINE_RECORDSIZE);
        SendRoomPresence(*r, false);
    }
    QueueRoom(session, [pfnDone, pUser, status](RoomSession&) {
        if (pfnDone) pfnDone(pUser, status);
    });
    return PLATONLINE_OK;
}

int platOnline_RoomReplaceAdvert(int session, const uint8_t (&record)[PLATONLINE_RECORDSIZE])
{
    RoomSession* r = FindSession(session);
    // Only the record changes; the name stays, so the others see a replacement and not a deletion
    // with a new creation.
    if (!r || r->state != RoomState::Entered || !r->bOwnAdvert) return PLATONLINE_ERR_GENERIC;
    std::memcpy(r->ownRecord, record, PLATONLINE_RECORDSIZE);
    SendRoomPresence(*r, false);
    return PLATONLINE_OK;
}

int platOnline_RoomDeleteAdvert(int session)
{
    RoomSession* r = FindSession(session);
    if (!r || r->state != RoomState::Entered || !r->bOwnAdvert) return PLATONLINE_ERR_GENERIC;
    r->bOwnAdvert = false;
    r->ownAdvertName.clear();
    // This presence has no game element, which the others read as the advert being gone.
    SendRoomPresence(*r, false);
    return PLATONLINE_OK;
}

int platOnline_RoomSendChat(int session, const char* pText)
{
    RoomSession* r = FindSession(session);
    if (!r || r->state != RoomState::Entered || !pText) return PLATONLINE_ERR_GENERIC;
    if (!platOnline_IsLoggedIn()) return PLATONLINE_ERR_NOTCONNECTED;
    // Cut to the same bound in bytes as received lines. Nothing is shown locally: the room sends
    // the line back to its sender too, and it arrives through OnMessage.
    const std::string text(pText, strnlen(pText, PLATONLINE_MAXTEXT));
    xmpp_stanza_t* m = xmpp_message_new(L().pCtx, "groupchat", RoomJid(*r).c_str(), nullptr);
    xmpp_message_set_body(m, text.c_str());
    Send(m);
    return PLATONLINE_OK;
}

void platOnline_RoomClose(int session)
{
    for (size_t i = 0; i < L().rooms.size(); ++i) {
        RoomSession& r = *L().rooms[i];
        // The reference is into the session itself, which the erase below destroys, so nothing may
        // use it afterwards. Events still queued for the handle are skipped.
        if (r.handle != session) continue;
        if (r.state == RoomState::Entered || r.state == RoomState::Joining || r.state == RoomState::Configuring) {
            // A session of the same room entered since shares the occupant:
            // leaving would take it out too.
            bool bShared = false;
            for (auto& other : L().rooms)
                if (other.get() != &r && other->node == r.node && other->state != RoomState::Idle &&
                    other->state != RoomState::Failed)
                    bShared = true;
            if (!bShared) SendLeave(r);
        }
        L().rooms.erase(L().rooms.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

bool platOnline_RoomIsOpen(int session)
{
    return FindSession(session) != nullptr;
}

void platOnline_Pump()
{
    if (!L().bInit) return;
    // Each run handles what is there without waiting, and the loop stops as soon as the connection
    // is down.
    if (L().pConn)
        for (int i = 0; i < MAX_RUNS_PER_PUMP && !xmpp_conn_is_disconnected(L().pConn); ++i) xmpp_run_once(L().pCtx, 0);
    PumpFetches();
    // Checked after the network has been read, so an answer that arrived in time for this pump
    // wins over the deadline.
    if (L().listing.bActive && IsDue(L().listing.deadline, NowMs())) FinishListing(PLATONLINE_ERR_TIMEOUT);
    // Callbacks queued by these callbacks wait for the next pump.
    std::deque<std::function<void()>> now;
    // The game may call back into this module and queue more; taking the queue away first keeps
    // the loop's container unchanged and each pump finite.
    now.swap(L().due);
    for (auto& fn : now) fn();
}

void platOnline_SetPublishedAddress(uint32_t address)
{
    // In network byte order. Rooms already entered hear of it only with the next presence sent; 0
    // makes the next login find the address itself.
    L().publishedAddress = address;
}

int platOnline_InjectStanza(const char* pXml, size_t size)
{
    if (!L().bInit || !pXml || size > PLATONLINE_MAXSTANZA) return PLATONLINE_ERR_MALFORMED;
    // The text need not end in a zero; it is copied up to the size given or the first zero byte.
    const std::string text(pXml, strnlen(pXml, size));
    xmpp_stanza_t* s = xmpp_stanza_new_from_string(L().pCtx, text.c_str());
    if (!s) return PLATONLINE_ERR_MALFORMED;
    // Takes the same way as a stanza from the server, so resulting callbacks are queued and wait
    // for the next pump.
    HandleStanza(s);
    xmpp_stanza_release(s);
    return PLATONLINE_OK;
}

void platOnline_SetTestMode(bool bOn)
{
    // Applies to the current layer only, and ends with platOnline_Terminate.
    L().bTestMode = bOn;
}

void platOnline_SetTrace(void (*pfnTrace)(const char*))
{
    // Shared by all layers; null turns the trace off.
    g_pfnTrace = pfnTrace;
}

void platOnline_SetInstance(int instance)
{
    // An instance out of range is ignored and the current one stays. Nothing is started or stopped
    // by switching.
    if (instance >= 0 && instance < PLATONLINE_MAXINSTANCES) g_current = instance;
}
