#include "platform/platLan.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/platNet.h"

namespace {

PlatLanSettings platLan_settings;

// A non-blocking UDP socket with broadcast on, bound to the address; -1
// when any step fails.
int MakeSocket(uint32_t address, uint16_t port, bool bReuse)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return -1;
    int one = 1;
    const sockaddr_in sa = platNet_SocketAddress(address, port);
    if ((bReuse && setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0) ||
        setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) != 0 ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK) != 0 ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

const PlatLanSettings& platLan_GetSettings()
{
    return platLan_settings;
}

void platLan_SetSettings(const PlatLanSettings& settings)
{
    platLan_settings = settings;
}

int PlatLanSocket::Open()
{
    Close();
    if (platNet_IsHeadless()) return 0;
    const PlatLanSettings& s = platLan_settings;
    if (!platNet_IsAllowedAddress(s.bindAddress) || !platNet_IsAllowedAddress(s.broadcastAddress) ||
        (s.sourceAddress && !platNet_IsAllowedAddress(s.sourceAddress)))
        return 0;
    recvFd_ = MakeSocket(s.bindAddress, s.port, true);
    if (recvFd_ < 0) return 0;
    sockaddr_in bound{};
    socklen_t len = sizeof bound;
    if (getsockname(recvFd_, reinterpret_cast<sockaddr*>(&bound), &len) != 0) {
        Close();
        return 0;
    }
    port_ = ntohs(bound.sin_port);
    // Sent from a port of its own, never the shared listening port: two
    // copies on one machine listen on the same port and would otherwise send
    // from the same address and port, and be taken for one.
    sendFd_ = MakeSocket(s.sourceAddress, 0, false);
    if (sendFd_ < 0) {
        Close();
        return 0;
    }
    broadcast_ = s.broadcastAddress;
    return 1;
}

void PlatLanSocket::Close()
{
    if (sendFd_ >= 0) ::close(sendFd_);
    if (recvFd_ >= 0) ::close(recvFd_);
    sendFd_ = recvFd_ = -1;
    port_ = 0;
    broadcast_ = 0;
}

int PlatLanSocket::Broadcast(const void* pData, uint32_t length)
{
    if (sendFd_ < 0 || !pData || length == 0 || length > PLATLAN_MAXDATAGRAM) return 0;
    // The guard is asked at every send as well: it may have been switched on
    // after the socket opened.
    if (!platNet_IsAllowedAddress(broadcast_)) return 0;
    const sockaddr_in to = platNet_SocketAddress(broadcast_, port_);
    const ssize_t n = ::sendto(sendFd_, pData, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return n == static_cast<ssize_t>(length) ? 1 : 0;
}

uint16_t PlatLanSocket::GetSendPort() const
{
    if (sendFd_ < 0) return 0;
    sockaddr_in bound{};
    socklen_t len = sizeof bound;
    if (getsockname(sendFd_, reinterpret_cast<sockaddr*>(&bound), &len) != 0) return 0;
    return ntohs(bound.sin_port);
}

int PlatLanSocket::Receive(void* pBuffer, uint32_t cap, uint32_t* pLength, uint32_t* pFromAddress, uint16_t* pFromPort)
{
    if (recvFd_ < 0 || !pBuffer) return 0;
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n = ::recvfrom(recvFd_, pBuffer, cap, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) return 0;
    if (pLength) *pLength = static_cast<uint32_t>(n);
    if (pFromAddress) *pFromAddress = from.sin_family == AF_INET ? from.sin_addr.s_addr : 0;
    if (pFromPort) *pFromPort = from.sin_family == AF_INET ? ntohs(from.sin_port) : 0;
    return 1;
}
