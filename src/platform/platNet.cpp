/*
 * Carries game messages between a host and its clients over non-blocking IPv4 TCP, as frames of a
 * length, a kind and a body. A client finds a session with EnumSessions and enters it with Join;
 * both block in Request until the answer or a time-out. A host opens with Host and takes new
 * streams in Poll, which Receive runs first. Incoming bytes go through PollPeer and HandleFrame
 * into the peer's gate, where Receive collects them in turn, while system notices and self-sends
 * wait in received_. Outgoing frames pass through QueueFrame and FlushPeer. A peer that fails is
 * marked bDead and removed later by RemoveDeadPeers.
 */
#include "platform/platNet.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Frame kinds on a stream.
constexpr uint8_t KIND_ENUM_REQUEST = 1;   // application GUID
// When found is 0 the reply ends there; the other fields follow only a match of the application
// GUID.
constexpr uint8_t KIND_ENUM_REPLY = 2;     // u8 found; instance GUID, u8 password, u32 current, u32 max, u8 n, name
constexpr uint8_t KIND_JOIN_REQUEST = 3;   // application GUID, instance GUID, u8 n, password
constexpr uint8_t KIND_JOIN_REPLY = 4;     // i32 result, u32 id
constexpr uint8_t KIND_DATA = 5;           // the message
constexpr uint8_t KIND_KEEPALIVE = 6;      // nothing

// Requests a stream may make before it joins: an enumeration and a join
// take one each.
constexpr uint32_t MAX_HANDSHAKES = 4;

// The header is a little-endian u32 that counts the kind byte and the body but not itself, so a
// 10-byte message has length 11 and takes 15 bytes on the stream.
constexpr uint32_t FRAME_HEADER = 4;
// Both readers treat a length of 0 or above this as broken framing and give the stream up, which
// also bounds how much a peer's input buffer can hold.
constexpr uint32_t FRAME_MAX = PLATNET_MAXMESSAGE + 64;  // kind and body

// Shared by all sessions of the process and read at the moment of use, so a change reaches
// sessions that are already open, apart from a port already bound.
PlatNetSettings platNet_settings;
bool platNet_bLoopbackOnly = false;
bool platNet_bHeadless = false;
PlatNetWaitHook platNet_pfnWaitHook = nullptr;
void* platNet_pWaitContext = nullptr;

// Timeouts run on the real clock whatever clock the game is given.
uint32_t Now()
{
    // The 32-bit count wraps after about 49.7 days. Elapsed times therefore have to be taken as an
    // unsigned difference: from 0xFFFFFFF0 to 0x00000010 gives 32 ms, where comparing the two
    // values directly would go wrong.
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

// Lowest byte first whatever the machine's own order, so 0x01020304 is appended as 04 03 02 01.
// GetU32 is the reverse.
void PutU32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

// Reads four bytes without checking for them; the caller has to know they are there.
uint32_t GetU32(const uint8_t* p)
{
    // The casts come before the shifts because a byte would otherwise be promoted to a signed int,
    // and a value of 128 or more shifted by 24 would not fit in it.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Text longer than PLATNET_MAXNAME is cut to it, which keeps the result within what GetText
// accepts. No terminator is sent.
void PutText(std::vector<uint8_t>& v, const char* text)
{
    size_t n = strnlen(text, PLATNET_MAXNAME);
    v.push_back(static_cast<uint8_t>(n));
    v.insert(v.end(), text, text + n);
}

// A length byte and that many bytes, into a terminated buffer of PLATNET_MAXNAME + 1.
bool GetText(const uint8_t*& p, const uint8_t* end, char* out)
{
    if (p >= end) return false;
    size_t n = *p++;
    // The first test leaves room for the terminator in out, the second keeps the copy inside the
    // frame. On a failure here p has already passed the length byte, so the caller must give up
    // the parse.
    if (n > PLATNET_MAXNAME || n > static_cast<size_t>(end - p)) return false;
    std::memcpy(out, p, n);
    out[n] = 0;
    p += n;
    return true;
}

// Takes the descriptor by reference and leaves -1 in it, so closing twice does nothing the second
// time and cannot hit a descriptor the kernel has since given to something else.
void CloseFd(int& fd)
{
    if (fd >= 0) ::close(fd);
    fd = -1;
}

void SetStreamOptions(int fd)
{
    int one = 1;
    // Turns off Nagle's algorithm: small frames such as game messages leave at once instead of
    // waiting for earlier data to be acknowledged.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

sockaddr_in MakeAddress(uint32_t address, uint16_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(address);
    return sa;
}

// Does not report whether the socket became ready. Callers try the socket again and keep their own
// deadline, so waking early costs them one more pass.
void Wait(int fd, short events, uint32_t ms)
{
    if (platNet_pfnWaitHook) {
        // The other side may live in this thread: give it its turn, and do
        // not sleep long on our own socket.
        platNet_pfnWaitHook(platNet_pWaitContext);
        if (ms > 2) ms = 2;
    }
    pollfd p{fd, events, 0};
    ::poll(&p, 1, static_cast<int>(ms));
}

}  // namespace

const PlatNetSettings& platNet_GetSettings()
{
    return platNet_settings;
}

void platNet_SetSettings(const PlatNetSettings& settings)
{
    platNet_settings = settings;
}

void platNet_SetLoopbackOnly(bool bOn)
{
    platNet_bLoopbackOnly = bOn;
}

bool platNet_IsLoopbackOnly()
{
    return platNet_bLoopbackOnly;
}

bool platNet_IsAllowedAddress(uint32_t address)
{
    // The whole 127.x.x.x block counts as loopback: 0x7F000001 >> 24 is 127. With the restriction
    // on, a bind address of 0, meaning all interfaces, is refused too.
    return !platNet_bLoopbackOnly || (address >> 24) == 127;
}

void platNet_SetHeadless(bool bOn)
{
    platNet_bHeadless = bOn;
}

bool platNet_IsHeadless()
{
    return platNet_bHeadless;
}

// The hook runs on each pass of the blocking loops in Connect and Request, which lets a host in
// the same thread call its Poll and answer. nullptr goes back to plain waiting.
void platNet_SetWaitHook(PlatNetWaitHook hook, void* pContext)
{
    platNet_pfnWaitHook = hook;
    platNet_pWaitContext = pContext;
}

PlatNetSession::~PlatNetSession()
{
    Close();
}

// Also brings the object back to its initial state, so it can host or join again. Flushing has to
// come before the descriptor is closed; what the kernel does not accept at once is lost, since
// nothing here waits.
void PlatNetSession::Close()
{
    // What the kernel takes now still goes (the last player table, say).
    for (Peer& p : peers_) {
        FlushPeer(p);
        CloseFd(p.fd);
    }
    peers_.clear();
    CloseFd(listenFd_);
    received_.clear();
    sent_.clear();
    nextPeer_ = 0;
    mode_ = Mode::None;
    port_ = 0;
    localId_ = 0;
    assignedId_ = 0;
    nextId_ = PLATNET_FIRSTCLIENTID;
    bServerCreated_ = false;
    desc_ = PlatNetSessionDesc{};
}

PlatNetResult PlatNetSession::Host(const PlatNetSessionDesc& desc)
{
    // Ends whatever session was open, so the fields below start from their defaults and client ids
    // count from PLATNET_FIRSTCLIENTID again.
    Close();
    desc_ = desc;
    // The caller's arrays may be full to the last byte; the terminators keep the later strcmp and
    // PutText inside them.
    desc_.name[PLATNET_MAXNAME] = 0;
    desc_.password[PLATNET_MAXNAME] = 0;
    desc_.currentPlayers = 0;
    // Worked out from the password itself, so what is advertised cannot disagree with what
    // HandleFrame checks.
    desc_.bPassword = desc_.password[0] != 0;
    std::random_device rd;
    // A fresh instance GUID for each call: a join that names an earlier session of this host fails
    // the comparison in HandleFrame and gets PLATNET_NOSESSIONS.
    for (uint8_t& b : desc_.instance.bytes) b = static_cast<uint8_t>(rd());

    const PlatNetSettings& s = platNet_settings;
    if (!platNet_IsAllowedAddress(s.bindAddress)) return PLATNET_REFUSED;
    // Without a socket the session still counts as hosting; its players then come from
    // AddHeadlessClient. port_ is the configured port, as there is no bound one to ask for.
    if (platNet_bHeadless) {
        port_ = s.port;
        mode_ = Mode::Host;
        return PLATNET_OK;
    }
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return PLATNET_GENERIC;
    int one = 1;
    // Lets the port be bound again while connections of an earlier session still linger in
    // TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa = MakeAddress(s.bindAddress, s.port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return PLATNET_GENERIC;
    }
    socklen_t len = sizeof sa;
    // With a configured port of 0 the kernel picks one, so the real port is read back from the
    // socket.
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    listenFd_ = fd;
    port_ = ntohs(sa.sin_port);
    mode_ = Mode::Host;
    return PLATNET_OK;
}

// Opens a stream and blocks until it is connected or enumTimeoutMs has passed. *pFd is set only on
// PLATNET_OK, and the caller then owns the descriptor; the failing paths close it here.
PlatNetResult PlatNetSession::Connect(uint32_t address, int* pFd)
{
    const PlatNetSettings& s = platNet_settings;
    if (!platNet_IsAllowedAddress(address) || !platNet_IsAllowedAddress(s.bindAddress)) return PLATNET_REFUSED;
    if (platNet_bHeadless || s.port == 0) return PLATNET_NOSESSIONS;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return PLATNET_GENERIC;
    if (s.bindAddress != 0) {
        // Our own address on a machine with several: tests give each
        // instance its own 127.0.0.N.
        sockaddr_in local = MakeAddress(s.bindAddress, 0);
        // Port 0 leaves the local port to the kernel, since s.port is the host's port and not
        // ours.
        if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            ::close(fd);
            return PLATNET_GENERIC;
        }
    }
    sockaddr_in sa = MakeAddress(address, s.port);
    // On a non-blocking socket EINPROGRESS is the normal outcome, and the loop below waits for the
    // real one.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return PLATNET_NOSESSIONS;
    }
    const uint32_t start = Now();
    for (;;) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 0) > 0) {
            int err = 0;
            socklen_t len = sizeof err;
            // A failed connect makes the socket ready as well, so readiness alone does not mean
            // success; SO_ERROR tells the two apart.
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
            if (err != 0) {
                ::close(fd);
                return PLATNET_NOSESSIONS;
            }
            break;
        }
        if (Now() - start >= s.enumTimeoutMs) {
            ::close(fd);
            return PLATNET_NOSESSIONS;
        }
        Wait(fd, POLLOUT, 5);
    }
    SetStreamOptions(fd);
    *pFd = fd;
    return PLATNET_OK;
}

// Sends one request on a new stream and waits for the answer of the given
// kind. The stream is kept as the host's peer when pAnswer's caller joins.
PlatNetResult PlatNetSession::Request(uint32_t address, uint8_t kind, const std::vector<uint8_t>& body,
                                      uint8_t answerKind, std::vector<uint8_t>* pAnswer)
{
    int fd = -1;
    PlatNetResult r = Connect(address, &fd);
    if (r != PLATNET_OK) return r;
    Peer peer;
    peer.fd = fd;
    QueueFrame(peer, kind, body.data(), static_cast<uint32_t>(body.size()));
    // The wait for the answer has its own deadline, apart from the one in Connect, so a call can
    // last about twice enumTimeoutMs.
    const uint32_t start = Now();
    for (;;) {
        FlushPeer(peer);
        // Read what is there; a whole frame of the answer's kind ends the wait.
        // No more than a frame is read before it is parsed, so a host that
        // never stops sending can neither grow the buffer nor outlast the wait.
        uint8_t buf[2048];
        for (;;) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n > 0) {
                peer.in.insert(peer.in.end(), buf, buf + n);
                if (peer.in.size() > FRAME_HEADER + FRAME_MAX) break;
                continue;
            }
            // The dead mark is looked at after the parsing below, so an answer that arrived
            // together with the end of the stream is still found. EINTR falls through to the next
            // pass.
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) peer.bDead = true;
            break;
        }
        while (peer.in.size() >= FRAME_HEADER) {
            uint32_t len = GetU32(peer.in.data());
            if (len == 0 || len > FRAME_MAX) {
                peer.bDead = true;
                break;
            }
            if (peer.in.size() < FRAME_HEADER + len) break;
            const uint8_t k = peer.in[FRAME_HEADER];
            if (k == answerKind) {
                // Skips the header and the kind byte. With len 9 the answer is the 8 bytes from
                // offset 5 up to 13, as in a join reply.
                pAnswer->assign(peer.in.begin() + FRAME_HEADER + 1, peer.in.begin() + FRAME_HEADER + len);
                peer.in.erase(peer.in.begin(), peer.in.begin() + FRAME_HEADER + len);
                if (kind == KIND_JOIN_REQUEST) {
                    peer.lastHeard = peer.lastSent = Now();
                    // Bytes behind the reply stay in peer.in and move along with the peer, so data
                    // the host sent straight after admitting us is parsed by the first PollPeer.
                    peers_.push_back(std::move(peer));
                } else {
                    CloseFd(peer.fd);
                }
                return PLATNET_OK;
            }
            // A whole frame of another kind is thrown away and the wait goes on for the expected
            // one.
            peer.in.erase(peer.in.begin(), peer.in.begin() + FRAME_HEADER + len);
        }
        if (peer.bDead || Now() - start >= platNet_settings.enumTimeoutMs) break;
        Wait(fd, POLLIN, 5);
    }
    CloseFd(peer.fd);
    return PLATNET_NOSESSIONS;
}

// Yields at most one session, as a host answers for the one it runs. An empty list with PLATNET_OK
// means a host answered but runs another application; silence gives PLATNET_NOSESSIONS.
PlatNetResult PlatNetSession::EnumSessions(uint32_t address, const PlatNetGuid& application,
                                           std::vector<PlatNetSessionDesc>* pOut, size_t maxSessions)
{
    pOut->clear();
    if (mode_ != Mode::None) return PLATNET_GENERIC;
    std::vector<uint8_t> body(application.bytes, application.bytes + 16);
    std::vector<uint8_t> answer;
    PlatNetResult r = Request(address, KIND_ENUM_REQUEST, body, KIND_ENUM_REPLY, &answer);
    if (r != PLATNET_OK) return r;
    const uint8_t* p = answer.data();
    const uint8_t* end = p + answer.size();
    if (p >= end || *p++ == 0) return PLATNET_OK;  // a host of another application: nothing found
    PlatNetSessionDesc d;
    d.application = application;
    // 16 bytes of instance GUID, 1 of password flag and two u32 make 25, checked together before
    // the fixed fields are read. The name has its own check in GetText.
    if (end - p < 16 + 1 + 8) return PLATNET_GENERIC;
    std::memcpy(d.instance.bytes, p, 16);
    p += 16;
    d.bPassword = *p++;
    d.currentPlayers = GetU32(p);
    d.maxPlayers = GetU32(p + 4);
    p += 8;
    if (!GetText(p, end, d.name)) return PLATNET_GENERIC;
    // With maxSessions of 0 the reply is still checked in full, but nothing is stored.
    if (maxSessions > 0) pOut->push_back(d);
    return PLATNET_OK;
}

PlatNetResult PlatNetSession::Join(uint32_t address, const PlatNetSessionDesc& desc)
{
    if (mode_ != Mode::None) return PLATNET_GENERIC;
    std::vector<uint8_t> body(desc.application.bytes, desc.application.bytes + 16);
    body.insert(body.end(), desc.instance.bytes, desc.instance.bytes + 16);
    PutText(body, desc.password);
    std::vector<uint8_t> answer;
    PlatNetResult r = Request(address, KIND_JOIN_REQUEST, body, KIND_JOIN_REPLY, &answer);
    if (r != PLATNET_OK) return r;
    // The reply is an i32 result and a u32 id, 8 bytes. Anything shorter becomes PLATNET_GENERIC
    // with id 0 and takes the refusal path.
    const int32_t result = answer.size() >= 8 ? static_cast<int32_t>(GetU32(answer.data())) : PLATNET_GENERIC;
    const uint32_t id = answer.size() >= 8 ? GetU32(answer.data() + 4) : 0;
    if (result != PLATNET_OK || id < PLATNET_FIRSTCLIENTID) {
        // Request has already stored the stream as a peer, so a refusal has to take it out again;
        // the mode is still None and another Join may follow.
        for (Peer& p : peers_) CloseFd(p.fd);
        peers_.clear();
        switch (result) {
        case PLATNET_INVALIDPASSWORD: return PLATNET_INVALIDPASSWORD;
        case PLATNET_NONEWPLAYERS: return PLATNET_NONEWPLAYERS;
        case PLATNET_NOSESSIONS: return PLATNET_NOSESSIONS;
        // Also reached by an OK result with an id below PLATNET_FIRSTCLIENTID, and by a result
        // code not listed above.
        default: return PLATNET_GENERIC;
        }
    }
    // Naming the host's peer PLATNET_SERVERID is what lets FindPeer, and so Send, reach it. The
    // session turns into a client only after this.
    peers_.back().id = PLATNET_SERVERID;
    assignedId_ = id;
    desc_ = desc;
    mode_ = Mode::Client;
    return PLATNET_OK;
}

// Makes no traffic: the client's id was settled in Join and the host's is fixed. Until this
// succeeds localId_ is 0 and Send refuses to send.
PlatNetResult PlatNetSession::CreatePlayer(bool bServer, uint32_t* pId)
{
    if (mode_ == Mode::Host && bServer && !bServerCreated_) {
        bServerCreated_ = true;
        localId_ = PLATNET_SERVERID;
    } else if (mode_ == Mode::Client && !bServer && assignedId_ && !localId_) {
        localId_ = assignedId_;
    } else {
        return PLATNET_GENERIC;
    }
    if (pId) *pId = localId_;
    return PLATNET_OK;
}

PlatNetResult PlatNetSession::DestroyPlayer(uint32_t id)
{
    // Giving up the local player leaves the streams open. A client may call CreatePlayer again and
    // gets the same id back.
    if (id != 0 && id == localId_) {
        localId_ = 0;
        return PLATNET_OK;
    }
    if (mode_ != Mode::Host) return PLATNET_INVALIDPLAYER;
    for (size_t i = 0; i < peers_.size(); ++i)
        if (peers_[i].id == id) {
            // Removal on the host's own decision: queued frames get one last try, and no
            // PLATNET_SYS_DESTROYPLAYER is pushed, unlike a peer lost through DropPeer.
            FlushPeer(peers_[i]);
            CloseFd(peers_[i].fd);
            peers_.erase(peers_.begin() + static_cast<std::ptrdiff_t>(i));
            if (desc_.currentPlayers) --desc_.currentPlayers;
            return PLATNET_OK;
        }
    return PLATNET_INVALIDPLAYER;
}

PlatNetResult PlatNetSession::GetSessionDesc(PlatNetSessionDesc* pOut) const
{
    if (mode_ == Mode::None) return PLATNET_NOTOPEN;
    *pOut = desc_;
    pOut->password[0] = 0;  // the description is shown and advertised; the password never is
    return PLATNET_OK;
}

// Id 0 marks a stream that has not joined, so it is not found here, nor is a dead peer still
// waiting for removal. The pointer holds until peers_ next changes.
PlatNetSession::Peer* PlatNetSession::FindPeer(uint32_t id)
{
    for (Peer& p : peers_)
        if (p.id == id && id != 0 && !p.bDead) return &p;
    return nullptr;
}

// Appends to the peer's buffer without sending; FlushPeer does that. Setting lastSent here means
// any frame, not just a keep-alive, puts off the next keep-alive.
void PlatNetSession::QueueFrame(Peer& peer, uint8_t kind, const void* body, uint32_t length)
{
    PutU32(peer.out, length + 1);
    peer.out.push_back(kind);
    const uint8_t* b = static_cast<const uint8_t*>(body);
    if (length) peer.out.insert(peer.out.end(), b, b + length);
    ++peer.outFrames;
    peer.lastSent = Now();
}

// Hands the kernel as much of the queue as it takes without blocking and keeps the rest for a
// later call. A failure only marks the peer, so it can be called while peers_ is being walked.
void PlatNetSession::FlushPeer(Peer& peer)
{
    if (peer.fd < 0 || peer.bDead) return;
    size_t done = 0;
    while (done < peer.out.size()) {
        // MSG_NOSIGNAL turns writing to a stream the other side closed into an error return;
        // without it SIGPIPE would end the process.
        ssize_t n = ::send(peer.fd, peer.out.data() + done, peer.out.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        peer.bDead = true;
        break;
    }
    // Keep track of where the frame at the front ends, so that cancelling
    // never cuts a frame the peer has begun to receive.
    size_t left = done;
    // headLeft is what remains of a frame already partly sent. Take frames of 15 and 25 bytes,
    // headLeft 0 and 20 bytes sent: the walk passes the first frame with 5 left, sees that 5 is
    // less than 25, and sets headLeft to 20, just what the queue still holds.
    if (left <= peer.headLeft) {
        peer.headLeft -= static_cast<uint32_t>(left);
        left = 0;
    } else {
        left -= peer.headLeft;
        size_t at = peer.headLeft;
        peer.headLeft = 0;
        while (left > 0) {
            const size_t frame = FRAME_HEADER + GetU32(peer.out.data() + at);
            if (peer.outFrames) --peer.outFrames;
            if (left >= frame) {
                left -= frame;
                at += frame;
            } else {
                peer.headLeft = static_cast<uint32_t>(frame - left);
                ++peer.outFrames;  // still partly waiting
                left = 0;
            }
        }
    }
    peer.out.erase(peer.out.begin(), peer.out.begin() + static_cast<std::ptrdiff_t>(done));
    if (peer.out.empty()) peer.outFrames = 0;
    // Measured after sending, so it hits a peer that does not read its data fast enough, and not a
    // single large burst the kernel accepted.
    if (peer.out.size() > platNet_settings.maxQueueBytes) peer.bDead = true;
}

void PlatNetSession::PushSystem(uint32_t type, uint32_t id)
{
    // Three u32 make the 12 bytes of a system message, with the player id last. It goes to
    // received_, past the gates, so no frame budget holds it back.
    PlatNetMessage m;
    m.fromId = PLATNET_SYSTEMID;
    std::vector<uint8_t>& d = m.data;
    PutU32(d, type);
    PutU32(d, 1);
    PutU32(d, id);
    received_.push_back(std::move(m));
}

// Takes one whole frame from PollPeer. body points into peer.in, which therefore must not change
// in here; a breach of protocol marks the peer dead and leaves peers_ alone.
void PlatNetSession::HandleFrame(Peer& peer, uint8_t kind, const uint8_t* body, uint32_t length)
{
    if (mode_ == Mode::Client) {
        if (kind == KIND_DATA) {
            peer.gate.Push(std::vector<uint8_t>(body, body + length));
        } else if (kind != KIND_KEEPALIVE) {
            peer.bDead = true;
        }
        return;
    }
    // Host. A stream that has not joined may only ask; one that has may only talk.
    if (peer.id != 0) {
        if (kind == KIND_DATA) {
            // The stream says who sent it, never the message.
            peer.gate.Push(std::vector<uint8_t>(body, body + length));
        } else if (kind != KIND_KEEPALIVE) {
            peer.bDead = true;
        }
        return;
    }
    // Counts each frame sent before joining, whatever its kind: four are handled and the fifth
    // ends the stream.
    if (++peer.handshakes > MAX_HANDSHAKES) {
        peer.bDead = true;
        return;
    }
    const bool bAppOk = length >= 16 && std::memcmp(body, desc_.application.bytes, 16) == 0;
    if (kind == KIND_ENUM_REQUEST) {
        std::vector<uint8_t> a;
        a.push_back(bAppOk ? 1 : 0);
        if (bAppOk) {
            a.insert(a.end(), desc_.instance.bytes, desc_.instance.bytes + 16);
            a.push_back(desc_.bPassword ? 1 : 0);
            // currentPlayers holds the clients only; the host's own player is added here and in
            // the limit check below.
            PutU32(a, desc_.currentPlayers + (bServerCreated_ ? 1 : 0));
            PutU32(a, desc_.maxPlayers);
            PutText(a, desc_.name);
        }
        QueueFrame(peer, KIND_ENUM_REPLY, a.data(), static_cast<uint32_t>(a.size()));
        return;
    }
    if (kind != KIND_JOIN_REQUEST) {
        peer.bDead = true;
        return;
    }
    int32_t result = PLATNET_OK;
    char password[PLATNET_MAXNAME + 1] = {};
    const uint8_t* p = body + 32;
    const uint8_t* end = body + length;
    // 33 is two GUIDs of 16 bytes and the password's length byte, so an empty password passes. The
    // length test has to stand before the memcmp, which reads up to byte 32, and before GetText.
    if (!bAppOk || length < 33 || std::memcmp(body + 16, desc_.instance.bytes, 16) != 0) {
        result = PLATNET_NOSESSIONS;
    } else if (!GetText(p, end, password)) {
        result = PLATNET_GENERIC;
    } else if (std::strcmp(password, desc_.password) != 0) {
        result = PLATNET_INVALIDPASSWORD;
    } else if (desc_.bNoNewPlayers ||
               (desc_.maxPlayers && desc_.currentPlayers + 1 + (bServerCreated_ ? 1 : 0) > desc_.maxPlayers)) {
        result = PLATNET_NONEWPLAYERS;
    }
    std::vector<uint8_t> a;
    PutU32(a, static_cast<uint32_t>(result));
    PutU32(a, result == PLATNET_OK ? nextId_ : 0);
    // A refused stream stays open, so it can ask again, with another password say, until its
    // handshakes or its time run out.
    QueueFrame(peer, KIND_JOIN_REPLY, a.data(), static_cast<uint32_t>(a.size()));
    if (result == PLATNET_OK) {
        // Ids count upwards and are not handed out twice within a session, so a message meant for
        // a player who left cannot reach a newcomer.
        peer.id = nextId_++;
        peer.since = Now();  // the admit time-out runs from here
        ++desc_.currentPlayers;
        PushSystem(PLATNET_SYS_CREATEPLAYER, peer.id);
    }
}

// One round for one peer: read, handle whole frames, check the time-outs, send. Like HandleFrame
// it marks a peer dead but does not remove it, because Poll is walking peers_.
void PlatNetSession::PollPeer(Peer& peer, uint32_t now)
{
    if (peer.bHeadless || peer.fd < 0 || peer.bDead) return;
    uint8_t buf[4096];
    bool bEnded = false;
    // A full gate reads nothing more: the kernel keeps the rest, and the
    // sender waits for the game to take what it sent.
    while (peer.gate.HasRoom(platNet_settings.gate)) {
        ssize_t n = ::recv(peer.fd, buf, sizeof buf, 0);
        if (n > 0) {
            peer.in.insert(peer.in.end(), buf, buf + n);
            peer.lastHeard = now;
            if (peer.in.size() > FRAME_HEADER + FRAME_MAX) break;  // parse before reading more
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) bEnded = true;
        break;
    }
    // The whole frames that came before the stream ended are still handled:
    // a peer's last words (the host's last player table) arrive with its end.
    size_t at = 0;
    // Handled bytes are skipped with at and erased once after the loop; an unfinished frame stays
    // at the front of peer.in for the next poll.
    while (!peer.bDead && peer.in.size() - at >= FRAME_HEADER) {
        const uint32_t len = GetU32(peer.in.data() + at);
        if (len == 0 || len > FRAME_MAX) {
            peer.bDead = true;  // not our framing: the stream cannot be trusted further
            break;
        }
        // Written as a subtraction, which cannot go below zero because the loop condition has made
        // sure of a full header.
        if (peer.in.size() - at - FRAME_HEADER < len) break;
        // len was checked to be at least 1, for the kind byte, so len - 1 is the body's length and
        // may be 0.
        HandleFrame(peer, peer.in[at + FRAME_HEADER], peer.in.data() + at + FRAME_HEADER + 1, len - 1);
        at += FRAME_HEADER + len;
    }
    peer.in.erase(peer.in.begin(), peer.in.begin() + static_cast<std::ptrdiff_t>(at));
    if (bEnded) peer.bDead = true;
    // Keeps a quiet but healthy stream from reaching the other side's dropTimeoutMs, so this
    // interval has to be the shorter of the two.
    if (peer.id != 0 && now - peer.lastSent >= platNet_settings.keepAliveMs) QueueFrame(peer, KIND_KEEPALIVE, nullptr, 0);
    if (now - peer.lastHeard > platNet_settings.dropTimeoutMs) peer.bDead = true;
    if (mode_ == Mode::Host && !peer.bDead) {
        // Bytes do not buy time: a stream joins within its time-out, and a
        // player is let into the game within its own, or the place is freed.
        // Signed: a stream that joined in this very poll joined after `now`.
        const int32_t age = static_cast<int32_t>(now - peer.since);
        if (peer.id == 0 && age > static_cast<int32_t>(platNet_settings.handshakeTimeoutMs)) {
            std::fprintf(stderr, "corvane: a stream from %u.%u.%u.%u dropped: it did not join within %u ms\n",
                         peer.address >> 24, (peer.address >> 16) & 255, (peer.address >> 8) & 255, peer.address & 255,
                         platNet_settings.handshakeTimeoutMs);
            peer.bDead = true;
        } else if (peer.id != 0 && !peer.bAdmitted && age > static_cast<int32_t>(platNet_settings.admitTimeoutMs)) {
            std::fprintf(stderr, "corvane: player %u dropped: it was not let into the game within %u ms\n", peer.id,
                         platNet_settings.admitTimeoutMs);
            peer.bDead = true;
        }
    }
    // Replies and keep-alives queued during this round leave now instead of at the next poll.
    FlushPeer(peer);
}

// Closes the stream and tells the game, but leaves erasing the peer to the caller. The leftover
// messages go to received_ before the notice, so the game hears a player out before it learns that
// the player is gone.
void PlatNetSession::DropPeer(Peer& peer)
{
    CloseFd(peer.fd);
    // What came before the end is still the peer's to say (a host's last
    // player table comes with its end); a flood's rest is not.
    if (!peer.bFlooded) {
        PlatNetMessage m;
        m.fromId = mode_ == Mode::Host ? peer.id : PLATNET_SERVERID;
        // TakeAny empties the gate without the frame settings that PollPeer hands to HasRoom. A
        // host's stream that never joined has fromId 0, and nothing of it is passed on.
        while (peer.gate.TakeAny(&m.data)) {
            if (m.fromId != 0) received_.push_back(m);
        }
    }
    if (mode_ == Mode::Host) {
        if (peer.id != 0) {
            PushSystem(PLATNET_SYS_DESTROYPLAYER, peer.id);
            if (desc_.currentPlayers) --desc_.currentPlayers;
        }
    } else {
        PushSystem(PLATNET_SYS_SESSIONLOST, 0);
    }
}

void PlatNetSession::Poll()
{
    if (mode_ == Mode::None) return;
    const uint32_t now = Now();
    if (mode_ == Mode::Host && listenFd_ >= 0) {
        // At most 16 new streams per poll; further ones wait in the kernel's backlog for the next.
        for (int i = 0; i < 16; ++i) {
            sockaddr_in sa{};
            socklen_t len = sizeof sa;
            // On Linux an accepted socket does not inherit non-blocking mode from the listening
            // one, so it is asked for here; without it recv in PollPeer could stall the game.
            int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) break;
            const uint32_t address = ntohl(sa.sin_addr.s_addr);
            uint32_t fromAddress = 0, streams = 0;
            for (const Peer& p : peers_)
                if (!p.bHeadless) {
                    ++streams;
                    if (p.address == address) ++fromAddress;
                }
            // Joined players count towards both limits along with streams still asking; headless
            // ones have no stream and do not. A stream over a limit is closed without an answer.
            if (!platNet_IsAllowedAddress(address) || streams >= platNet_settings.maxStreams ||
                fromAddress >= platNet_settings.maxStreamsPerAddress) {
                ::close(fd);
                continue;
            }
            SetStreamOptions(fd);
            Peer p;
            p.fd = fd;
            p.address = address;
            p.lastHeard = p.lastSent = p.since = now;
            peers_.push_back(std::move(p));
        }
    }
    for (Peer& p : peers_) PollPeer(p, now);
    // Runs after the walk, since erasing inside the loop would invalidate its iterator.
    RemoveDeadPeers();
}

void PlatNetSession::RemoveDeadPeers()
{
    for (size_t i = 0; i < peers_.size();) {
        if (peers_[i].bDead) {
            DropPeer(peers_[i]);
            // Erasing moves the next peer into slot i, so i advances only when nothing was
            // removed.
            peers_.erase(peers_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void PlatNetSession::BeginFrame()
{
    if (mode_ == Mode::None) return;
    const uint32_t now = Now();
    for (Peer& p : peers_) {
        p.gate.BeginFrame(platNet_settings.gate, now);
        // Only a host drops for flooding; a client keeps its host however much it sends. bFlooded
        // makes DropPeer throw away what is still queued.
        if (mode_ == Mode::Host && p.id != 0 && !p.bDead && p.gate.IsFlooding(platNet_settings.gate, now)) {
            std::fprintf(stderr, "corvane: player %u dropped: it sent far more than the game takes, for %u frames\n",
                         p.id, platNet_settings.gate.floodFrames);
            p.bFlooded = p.bDead = true;
        }
    }
    RemoveDeadPeers();
}

// Ends the admit time-out that PollPeer runs for a joined player. It has to be called within
// admitTimeoutMs of the join, or the player is dropped.
void PlatNetSession::AdmitPlayer(uint32_t id)
{
    for (Peer& p : peers_)
        if (p.id == id && id != 0) p.bAdmitted = true;
}

// An id without a peer gives a count of 1 and true; otherwise the peer's gate decides, on the
// caller's clock value and not on Now().
bool PlatNetSession::CountRefusal(uint32_t id, uint32_t nowMs, uint32_t* pCount)
{
    *pCount = 1;
    for (Peer& p : peers_)
        if (p.id == id && id != 0) return p.gate.CountRefusal(platNet_settings.gate, nowMs, pCount);
    return true;
}

// Counts what waits in the peer's gate, so messages already moved to received_ are not included.
size_t PlatNetSession::GetWaiting(uint32_t id) const
{
    for (const Peer& p : peers_)
        if (p.id == id && id != 0) return p.gate.QueuedCount();
    return 0;
}

PlatNetResult PlatNetSession::Send(uint32_t fromId, uint32_t toId, const void* data, uint32_t length)
{
    if (mode_ == Mode::None) return PLATNET_NOTOPEN;
    if (length > PLATNET_MAXMESSAGE) return PLATNET_GENERIC;
    // A player can send only under its own id, and only after CreatePlayer has set it.
    if (fromId != localId_ || localId_ == 0) return PLATNET_INVALIDPLAYER;
    if (toId == localId_) {
        PlatNetMessage m;
        m.fromId = localId_;
        m.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
        received_.push_back(std::move(m));
        return PLATNET_OK;
    }
    Peer* peer = FindPeer(toId);
    if (!peer) return PLATNET_INVALIDPLAYER;
    if (peer->bHeadless) {
        PlatNetMessage m;
        // For a headless client the record carries the addressee in fromId, not the sender, so a
        // reader of TakeSent can tell whom the message was for.
        m.fromId = toId;
        m.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
        sent_.push_back(std::move(m));
        return PLATNET_OK;
    }
    QueueFrame(*peer, KIND_DATA, data, length);
    FlushPeer(*peer);
    // PLATNET_PENDING is not a refusal: the message stays queued and later polls go on sending it,
    // so it must not be sent again.
    return peer->out.empty() ? PLATNET_OK : PLATNET_PENDING;
}

PlatNetResult PlatNetSession::Receive(uint32_t* pFromId, void* buffer, uint32_t* pLength)
{
    // Each call does the network's work first, so draining the messages also accepts, reads and
    // sends.
    Poll();
    PlatNetMessage m;
    if (!received_.empty()) {
        // The transport's own word and self-sends first: a player's creation
        // comes before anything it says.
        m = std::move(received_.front());
        received_.pop_front();
    } else {
        // Then each connection in turn, as far as its frame's budget goes.
        bool bFound = false;
        for (size_t k = 0; k < peers_.size() && !bFound; ++k) {
            // Starts behind the peer served last, so a busy one cannot starve the others. With 3
            // peers and nextPeer_ at 3 the search begins at 0 again, and the remainder also
            // absorbs peers removed since. With no peers the loop does not run, so there is no
            // division by zero.
            const size_t i = (nextPeer_ + k) % peers_.size();
            Peer& p = peers_[i];
            if (p.id == 0 || p.bDead || !p.gate.Take(&m.data)) continue;
            m.fromId = mode_ == Mode::Host ? p.id : PLATNET_SERVERID;
            nextPeer_ = i + 1;
            bFound = true;
        }
        if (!bFound) return PLATNET_NOMESSAGES;
    }
    if (m.data.size() > *pLength) return PLATNET_BUFFERTOOSMALL;
    *pFromId = m.fromId;
    *pLength = static_cast<uint32_t>(m.data.size());
    if (!m.data.empty()) std::memcpy(buffer, m.data.data(), m.data.size());
    return PLATNET_OK;
}

// Covers what the kernel has not yet taken, over all peers; the bytes include the frame headers.
PlatNetResult PlatNetSession::GetMessageQueue(uint32_t* pCount, uint32_t* pBytes) const
{
    if (mode_ == Mode::None) return PLATNET_NOTOPEN;
    uint32_t count = 0, bytes = 0;
    for (const Peer& p : peers_) {
        count += p.outFrames;
        bytes += static_cast<uint32_t>(p.out.size());
    }
    if (pCount) *pCount = count;
    if (pBytes) *pBytes = bytes;
    return PLATNET_OK;
}

void PlatNetSession::CancelMessages()
{
    for (Peer& p : peers_) {
        // Keeps the rest of a frame the peer has begun to receive, as its reader would otherwise
        // take the next header for part of that body. A 60-byte queue with headLeft 20 shrinks to
        // those 20 bytes.
        p.out.resize(p.headLeft);
        p.outFrames = p.headLeft ? 1 : 0;
    }
}

std::vector<PlatNetMessage> PlatNetSession::TakeSent()
{
    // The swap hands over the records and leaves sent_ empty, so each one is returned once.
    std::vector<PlatNetMessage> out;
    out.swap(sent_);
    return out;
}

// Puts a message straight into received_, as if it had arrived: it passes no gate and needs no
// peer with that id.
void PlatNetSession::InjectReceived(uint32_t fromId, const void* data, uint32_t length)
{
    PlatNetMessage m;
    m.fromId = fromId;
    m.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
    received_.push_back(std::move(m));
}

// Adds a player without a stream; 0 unless hosting. It counts as joined at once, with no limit
// check and no PLATNET_SYS_CREATEPLAYER, and PollPeer skips it, so no time-out applies to it.
uint32_t PlatNetSession::AddHeadlessClient()
{
    if (mode_ != Mode::Host) return 0;
    Peer p;
    p.bHeadless = true;
    p.id = nextId_++;
    ++desc_.currentPlayers;
    peers_.push_back(p);
    return p.id;
}

sockaddr_in platNet_SocketAddress(uint32_t address, uint16_t port)
{
    return MakeAddress(address, port);
}
