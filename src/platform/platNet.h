#pragma once
// The session transport: one host and its clients over TCP, in place of the
// peer-to-peer play library of the platform the game came from.
//
// A session is an object (a process may run a host and a client side by
// side, as the tests do). The host listens; a client connects, asks which
// session runs there (enumeration) and joins it with the session's instance
// GUID and password. Each client keeps one stream to the host; every frame on
// it is [u32 length][u8 kind][body], little-endian, and nothing is read past a
// frame's length. The host's player is id 1 (PLATNET_SERVERID); clients get
// ids from 2 on, never reused within a session.
//
// Nothing blocks but enumerating and joining, which wait for the host's answer
// at most the configured time. Everything else is polled: Receive reads what
// the sockets hold, and sends that the kernel cannot take at once wait in the
// session's queue until a later Send, Receive or Poll.
//
// The layer makes the system messages the session code expects, delivered by
// Receive with sender id 0 (PLATNET_SYSTEMID): player created (3) and player
// destroyed (5) on the host, session lost (0x31) on a client. Each is three
// u32 words: the type, the player type (1), the player id (0 for session lost).
//
// Tests switch on the loopback-only guard, which refuses to bind, connect or
// send to any address outside 127.0.0.0/8; and may switch on the headless
// mode, in which no socket is opened: a hosted session records what it sends
// and takes injected messages.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/platNetGate.h"

constexpr uint32_t PLATNET_SYSTEMID = 0;
constexpr uint32_t PLATNET_SERVERID = 1;
constexpr uint32_t PLATNET_FIRSTCLIENTID = 2;

constexpr uint32_t PLATNET_SYS_CREATEPLAYER = 3;
constexpr uint32_t PLATNET_SYS_DESTROYPLAYER = 5;
constexpr uint32_t PLATNET_SYS_SESSIONLOST = 0x31;
constexpr uint32_t PLATNET_SYS_SIZE = 12;

constexpr uint32_t PLATNET_MAXNAME = 127;      // session name and password, characters
constexpr uint32_t PLATNET_MAXMESSAGE = 4096;  // largest message a session carries

enum PlatNetResult : int {
    PLATNET_OK = 0,
    PLATNET_PENDING = 1,            // queued; the kernel has not taken all of it yet
    PLATNET_NOMESSAGES = -1,        // Receive: nothing waiting
    PLATNET_GENERIC = -2,           // a socket call failed
    PLATNET_REFUSED = -3,           // the loopback-only guard refused the address
    PLATNET_NOSESSIONS = -4,        // nothing answered, or no session of this application
    PLATNET_INVALIDPASSWORD = -5,
    PLATNET_NONEWPLAYERS = -6,      // the session is full or takes no new players
    PLATNET_INVALIDPLAYER = -7,     // no such player
    PLATNET_BUFFERTOOSMALL = -8,    // Receive: the message did not fit and was dropped
    PLATNET_NOTOPEN = -9,
};

// Settings of every session opened after they are set.
struct PlatNetSettings {
    uint16_t port = 27960;               // the host listens here, clients connect here (0: any, hosts only)
    uint32_t bindAddress = 0;            // IPv4, host order; 0 for every interface
    uint32_t enumTimeoutMs = 2000;       // how long enumerating and joining wait for the host's answer
    uint32_t keepAliveMs = 1000;         // an idle stream sends a keep-alive frame this often
    uint32_t dropTimeoutMs = 15000;      // a peer silent this long is gone
    uint32_t maxQueueBytes = 1u << 20;   // a peer that lets this much wait unread is dropped
    // A stream has this long to join the session, and a player that joined
    // it this long to be let into the game (AdmitPlayer), whatever it sends
    // meanwhile: a place is not held by saying nothing, or by saying little.
    uint32_t handshakeTimeoutMs = 5000;
    uint32_t admitTimeoutMs = 10000;
    // Streams at once: from one address (every copy on one machine shares
    // it), and in all.
    uint32_t maxStreamsPerAddress = 6;
    uint32_t maxStreams = 64;
    PlatNetGateSettings gate;            // what a frame takes from each connection
};

const PlatNetSettings& platNet_GetSettings();
void platNet_SetSettings(const PlatNetSettings& settings);

// Only 127.0.0.0/8 may be bound, connected or sent to while the guard is on.
void platNet_SetLoopbackOnly(bool bOn);
bool platNet_IsLoopbackOnly();
// Whether the guard lets this address through (IPv4, host order).
bool platNet_IsAllowedAddress(uint32_t address);

// No sockets at all: hosting always succeeds, joining finds nothing.
void platNet_SetHeadless(bool bOn);
bool platNet_IsHeadless();

// Called while enumeration or a join waits for its answer, so that a test
// can run the host of a one-process session in the same thread.
using PlatNetWaitHook = void (*)(void* pContext);
void platNet_SetWaitHook(PlatNetWaitHook hook, void* pContext);

// The 16-byte identifiers of an application and of a session instance.
struct PlatNetGuid {
    uint8_t bytes[16] = {};
    bool operator==(const PlatNetGuid&) const = default;
};

struct PlatNetSessionDesc {
    PlatNetGuid application;
    PlatNetGuid instance;             // filled by Open
    char name[PLATNET_MAXNAME + 1] = {};
    char password[PLATNET_MAXNAME + 1] = {};
    uint32_t maxPlayers = 0;          // the host included; 0 for no limit
    uint32_t currentPlayers = 0;      // enumeration only
    uint32_t bNoNewPlayers = 0;       // the host takes nobody more
    uint32_t bPassword = 0;           // enumeration only: a password is asked for
};

struct PlatNetMessage {
    uint32_t fromId = 0;
    std::vector<uint8_t> data;
};

class PlatNetSession {
public:
    PlatNetSession() = default;
    ~PlatNetSession();
    PlatNetSession(const PlatNetSession&) = delete;
    PlatNetSession& operator=(const PlatNetSession&) = delete;

    // Host: listens on the settings' address and port and keeps the
    // description (its instance GUID is made here).
    PlatNetResult Host(const PlatNetSessionDesc& desc);
    // Client: asks the host at the address (IPv4, host order) which sessions
    // run there; up to maxSessions descriptions.
    PlatNetResult EnumSessions(uint32_t address, const PlatNetGuid& application,
                               std::vector<PlatNetSessionDesc>* pOut, size_t maxSessions);
    // Client: connects and joins the session with this instance and password.
    PlatNetResult Join(uint32_t address, const PlatNetSessionDesc& desc);
    // Host: the server player (id 1); client: the id the host gave on joining.
    PlatNetResult CreatePlayer(bool bServer, uint32_t* pId);
    // Host: drops a client (its stream is closed); client or own id: forgets it.
    PlatNetResult DestroyPlayer(uint32_t id);
    // Closes every stream; the object can host or join again afterwards.
    void Close();

    PlatNetResult GetSessionDesc(PlatNetSessionDesc* pOut) const;
    bool IsOpen() const { return mode_ != Mode::None; }
    bool IsHost() const { return mode_ == Mode::Host; }
    uint16_t GetPort() const { return port_; }  // the port actually listened on
    uint32_t GetLocalId() const { return localId_; }

    // Sends a message to a player (the server player, a client, or the
    // local player itself). TCP delivers everything in order, so every send
    // is guaranteed whatever is asked.
    PlatNetResult Send(uint32_t fromId, uint32_t toId, const void* data, uint32_t length);
    // The next waiting message. *pLength is the buffer's size on entry and
    // the message's on return. A message longer than the buffer is dropped
    // (PLATNET_BUFFERTOOSMALL), so one bad message cannot stall the queue.
    PlatNetResult Receive(uint32_t* pFromId, void* buffer, uint32_t* pLength);
    // Reads and writes what the sockets allow, accepts new streams, sends
    // keep-alives and drops silent peers. Receive and Send call it too.
    void Poll();
    // Messages and bytes waiting to be sent, over all streams.
    PlatNetResult GetMessageQueue(uint32_t* pCount, uint32_t* pBytes) const;
    // Forgets every message still waiting to be sent.
    void CancelMessages();
    // The frame's start: each connection's budget of messages is fresh, and
    // a peer that floods is dropped (with a line).
    void BeginFrame();
    // Host: the player has been let into the game; until then the admit
    // time-out runs.
    void AdmitPlayer(uint32_t id);
    // A message from a player was refused: true when a line is to be told
    // now, with *pCount the refusals it stands for. A sender with no stream
    // (the transport, the local player) is always told, one at a time.
    bool CountRefusal(uint32_t id, uint32_t nowMs, uint32_t* pCount);
    // Messages waiting, read but not yet received, from a player.
    size_t GetWaiting(uint32_t id) const;

    // Headless mode and tests: what was sent to other players, oldest first,
    // as {toId, data}; and messages put into the receive queue as if they
    // had arrived (fromId 0 for a system message).
    std::vector<PlatNetMessage> TakeSent();
    void InjectReceived(uint32_t fromId, const void* data, uint32_t length);
    // Headless host: a client that exists without a stream.
    uint32_t AddHeadlessClient();

private:
    enum class Mode { None, Host, Client };
    struct Peer {
        int fd = -1;
        uint32_t id = 0;            // 0 until the peer has joined
        std::vector<uint8_t> in;    // bytes read, not yet a whole frame
        std::vector<uint8_t> out;   // bytes not yet written
        uint32_t outFrames = 0;
        uint32_t headLeft = 0;      // bytes of the front frame still to write, when it is partly written
        uint32_t lastHeard = 0;
        uint32_t lastSent = 0;
        uint32_t address = 0;       // host: the stream's IPv4 address, host order
        uint32_t since = 0;         // host: when the stream came (or, once joined, joined)
        uint32_t handshakes = 0;    // requests an unjoined stream made
        bool bAdmitted = false;
        bool bHeadless = false;
        bool bDead = false;
        bool bFlooded = false;      // dropped for flooding: what it queued goes with it
        PlatNetGate gate;           // data read from the stream, not yet received
    };

    void PollPeer(Peer& peer, uint32_t now);
    void HandleFrame(Peer& peer, uint8_t kind, const uint8_t* body, uint32_t length);
    void QueueFrame(Peer& peer, uint8_t kind, const void* body, uint32_t length);
    void FlushPeer(Peer& peer);
    void DropPeer(Peer& peer);
    void RemoveDeadPeers();
    void PushSystem(uint32_t type, uint32_t id);
    Peer* FindPeer(uint32_t id);
    PlatNetResult Connect(uint32_t address, int* pFd);
    PlatNetResult Request(uint32_t address, uint8_t kind, const std::vector<uint8_t>& body, uint8_t answerKind,
                          std::vector<uint8_t>* pAnswer);

    Mode mode_ = Mode::None;
    int listenFd_ = -1;
    uint16_t port_ = 0;
    uint32_t localId_ = 0;
    uint32_t nextId_ = PLATNET_FIRSTCLIENTID;
    uint32_t assignedId_ = 0;   // client: the id the host gave
    bool bServerCreated_ = false;
    PlatNetSessionDesc desc_;
    std::vector<Peer> peers_;   // host: one per client; client: the host
    size_t nextPeer_ = 0;       // where Receive looks first, so each peer gets its turn
    std::deque<PlatNetMessage> received_;
    std::vector<PlatNetMessage> sent_;
};

// A socket address of an IPv4 address and port, both in host order.
struct sockaddr_in;
sockaddr_in platNet_SocketAddress(uint32_t address, uint16_t port);

// The IPv4 address a.b.c.d in host order.
constexpr uint32_t platNet_Address(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return (a << 24) | (b << 16) | (c << 8) | d;
}
