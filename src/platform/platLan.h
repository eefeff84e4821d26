#pragma once
// The local-network lobby's datagrams: one UDP socket that sends every
// datagram as a broadcast and hears every broadcast of its port.
//
// The port, the address the socket listens on, the broadcast address and
// the address datagrams are sent from are settings. A real machine listens
// on every address and broadcasts to 255.255.255.255; tests listen on
// 127.255.255.255 (a socket bound there hears the loopback's broadcasts)
// and may send from an address of their own in 127.0.0.0/8. Datagrams leave
// through a socket of their own on a port the system gives, so that copies of
// the program on one machine (one address) are told apart by their ports. The loopback-only guard of
// the session transport (platNet) holds here too: with it on, nothing is
// bound or sent outside 127.0.0.0/8, 255.255.255.255 included. In the
// transport's headless mode no socket is opened.

#include <cstdint>

constexpr uint16_t PLATLAN_DEFAULTPORT = 4994;
constexpr uint32_t PLATLAN_MAXDATAGRAM = 255;

struct PlatLanSettings {
    uint16_t port = PLATLAN_DEFAULTPORT;   // 0: a free port, taken when the socket opens
    uint32_t bindAddress = 0;              // IPv4, host order; 0 for every address
    uint32_t broadcastAddress = 0xFFFFFFFFu;
    uint32_t sourceAddress = 0;            // 0: datagrams leave from the address routing picks
};

const PlatLanSettings& platLan_GetSettings();
void platLan_SetSettings(const PlatLanSettings& settings);

class PlatLanSocket {
public:
    PlatLanSocket() = default;
    ~PlatLanSocket() { Close(); }
    PlatLanSocket(const PlatLanSocket&) = delete;
    PlatLanSocket& operator=(const PlatLanSocket&) = delete;

    // Opens the socket with the settings of this moment: non-blocking,
    // broadcast allowed, the address reusable by other programs of the
    // machine. 1, or 0 at the first step that failed (nothing stays open).
    int Open();
    void Close();
    bool IsOpen() const { return recvFd_ >= 0; }
    // The port listened on and broadcast to.
    uint16_t GetPort() const { return port_; }

    // Sends one datagram of at most 255 bytes to the broadcast address: 1
    // when the system took it, 0 without a socket, for a larger datagram, or
    // when the send failed.
    int Broadcast(const void* pData, uint32_t length);
    // The next waiting datagram, at most cap bytes of it (the rest of a longer
    // one is lost); the sender's IPv4 address in network order and its port.
    // 1 when one was taken, 0 when nothing waits or there is no socket.
    int Receive(void* pBuffer, uint32_t cap, uint32_t* pLength, uint32_t* pFromAddress, uint16_t* pFromPort = nullptr);
    // The port datagrams leave from (0 without a socket).
    uint16_t GetSendPort() const;

private:
    int recvFd_ = -1;
    int sendFd_ = -1;
    uint16_t port_ = 0;
    uint32_t broadcast_ = 0;
};
