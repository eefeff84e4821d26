// The session transport's streams as they come off the wire, over real
// sockets on the loopback. The first byte picks the side:
//   0: the host hears a new stream (enumeration and join requests, or
//      anything else), 1: the same after the target has joined on it;
//   2: a client enumerating hears the answer, 3: a client joining hears the
//      answer and whatever follows it.
// The rest is the bytes the other side sends. Whatever they are, every
// message handed up is within the largest a session carries and comes from
// the player the stream belongs to, a found session's name is terminated,
// a refused join leaves the client closed, and nothing waits past its time.

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "fuzzTarget.h"
#include "platform/platNet.h"
#include "support/netPacketWriter.h"

namespace {

constexpr uint32_t LOOPBACK = 0x7F000001u;

PlatNetGuid g_app;
PlatNetSession* g_pHost = nullptr;
int g_listen = -1;
uint16_t g_listenPort = 0;

struct Answer {
    const uint8_t* pData = nullptr;
    size_t size = 0;
    int fd = -1;
    bool bSent = false;
};

int ConnectTo(uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(LOOPBACK);
    sa.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void SendAll(int fd, const uint8_t* p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w <= 0) return;
        p += w;
        n -= static_cast<size_t>(w);
    }
}

void Drain(int fd)
{
    uint8_t buf[4096];
    while (::recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {
    }
}

// Everything the session hands up: a system message is its three words, any
// other comes from a joined client, never from the host itself.
void CheckReceived(PlatNetSession& s, bool bHost)
{
    uint8_t buf[PLATNET_MAXMESSAGE + 64];
    for (int i = 0; i < 256; ++i) {
        uint32_t from = 0, len = sizeof buf;
        const PlatNetResult r = s.Receive(&from, buf, &len);
        if (r == PLATNET_NOMESSAGES) break;
        if (r != PLATNET_OK) continue;
        FUZZ_CHECK(len <= sizeof buf);
        if (from == PLATNET_SYSTEMID) FUZZ_CHECK(len == PLATNET_SYS_SIZE);
        else if (bHost) FUZZ_CHECK(from >= PLATNET_FIRSTCLIENTID);
        else FUZZ_CHECK(from == PLATNET_SERVERID);
    }
}

// The host's side: a stream opens, says what it says, and closes.
void HostHears(const uint8_t* data, size_t size, bool bJoinFirst)
{
    const int fd = ConnectTo(g_pHost->GetPort());
    if (fd < 0) return;
    std::vector<uint8_t> bytes;
    if (bJoinFirst) {
        PlatNetSessionDesc d;
        g_pHost->GetSessionDesc(&d);
        std::vector<uint8_t> body(g_app.bytes, g_app.bytes + 16);
        body.insert(body.end(), d.instance.bytes, d.instance.bytes + 16);
        body.push_back(0);  // no password
        bytes = netPacketWriter_StreamFrame(NETSTREAM_JOIN_REQUEST, body);
    }
    bytes.insert(bytes.end(), data, data + size);
    SendAll(fd, bytes.data(), bytes.size());
    for (int i = 0; i < 4; ++i) {
        g_pHost->Poll();
        Drain(fd);
    }
    CheckReceived(*g_pHost, true);
    ::close(fd);
    // The host sees the stream end and lets its player go.
    for (int i = 0; i < 8; ++i) {
        ::poll(nullptr, 0, 0);
        g_pHost->Poll();
    }
    CheckReceived(*g_pHost, true);
}

// While the client waits for its answer, the other end (this same thread)
// takes the stream, reads the request and answers with the input.
void Answerer(void* pContext)
{
    Answer& a = *static_cast<Answer*>(pContext);
    if (a.bSent) return;
    if (a.fd < 0) {
        a.fd = ::accept4(g_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (a.fd < 0) return;
    }
    Drain(a.fd);
    SendAll(a.fd, a.pData, a.size);
    // The stream ends after the answer: a client waiting for more sees the
    // end at once instead of waiting out its time.
    ::shutdown(a.fd, SHUT_WR);
    a.bSent = true;
}

void ClientHears(const uint8_t* data, size_t size, bool bJoin)
{
    PlatNetSettings s = platNet_GetSettings();
    s.port = g_listenPort;
    platNet_SetSettings(s);
    Answer a;
    a.pData = data;
    a.size = size;
    platNet_SetWaitHook(Answerer, &a);
    PlatNetSession client;
    if (!bJoin) {
        std::vector<PlatNetSessionDesc> found;
        // Whatever the answer, a connection closed after it ends the wait.
        (void)client.EnumSessions(LOOPBACK, g_app, &found, 4);
        FUZZ_CHECK(found.size() <= 1);
        for (const PlatNetSessionDesc& d : found) FUZZ_CHECK(std::memchr(d.name, 0, sizeof d.name) != nullptr);
        FUZZ_CHECK(!client.IsOpen());
    } else {
        PlatNetSessionDesc d;
        d.application = g_app;
        const PlatNetResult r = client.Join(LOOPBACK, d);
        FUZZ_CHECK((r == PLATNET_OK) == client.IsOpen());
        if (r == PLATNET_OK) {
            uint32_t id = 0;
            FUZZ_CHECK(client.CreatePlayer(false, &id) == PLATNET_OK && id >= PLATNET_FIRSTCLIENTID);
            for (int i = 0; i < 4; ++i) client.Poll();
            CheckReceived(client, false);
        }
    }
    platNet_SetWaitHook(nullptr, nullptr);
    if (a.fd >= 0) ::close(a.fd);
    // The stream's end reaches a joined client as the session lost.
    for (int i = 0; i < 4 && client.IsOpen(); ++i) client.Poll();
    CheckReceived(client, false);
    client.Close();
    // A connection the client made but never got to the answerer is taken
    // and closed here, so the next input starts on an empty queue.
    for (;;) {
        const int stale = ::accept4(g_listen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (stale < 0) break;
        ::close(stale);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    platNet_SetLoopbackOnly(true);
    for (int i = 0; i < 16; ++i) g_app.bytes[i] = static_cast<uint8_t>(0xA0 + i);
    PlatNetSettings s = platNet_GetSettings();
    s.port = 0;
    s.bindAddress = LOOPBACK;
    s.enumTimeoutMs = 50;
    s.keepAliveMs = 1000;
    s.dropTimeoutMs = 15000;
    platNet_SetSettings(s);
    g_pHost = new PlatNetSession;
    PlatNetSessionDesc d;
    d.application = g_app;
    std::strcpy(d.name, "fuzz");
    d.maxPlayers = 64;
    if (g_pHost->Host(d) != PLATNET_OK) std::abort();
    uint32_t id = 0;
    g_pHost->CreatePlayer(true, &id);

    g_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(LOOPBACK);
    socklen_t len = sizeof sa;
    if (g_listen < 0 || ::bind(g_listen, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(g_listen, 16) != 0 ||
        ::getsockname(g_listen, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        std::abort();
    g_listenPort = ntohs(sa.sin_port);
    return 0;
}

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    if (!g_pHost) LLVMFuzzerInitialize(nullptr, nullptr);
    const uint8_t side = data[0] & 3;
    if (side < 2) {
        PlatNetSettings s = platNet_GetSettings();
        s.port = 0;
        platNet_SetSettings(s);
        HostHears(data + 1, size - 1, side == 1);
    } else {
        ClientHears(data + 1, size - 1, side == 3);
    }
    return 0;
}
