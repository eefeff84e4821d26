/*
 * Turns messages into packets and back, and picks where each outgoing message goes. The routing
 * functions copy a filled message into the packet of its destination slot, where AddMessage frames
 * it behind a size byte and a type byte, and Flush hands the bytes to the transport. Incoming data
 * runs the other way: Receive fills a packet, Unpack cuts one message at a time out of it, and
 * NetMessageReader takes the fields from that. What the host sends itself through NetGame skips
 * the packets and is dispatched at once. The packets and traffic counters are globals shared by
 * all these steps.
 */
#include "Game/Net/netMessage.h"

#include "Game/Gamelib/gameActor.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netMain.h"
#include "base/stdDebug.h"
#include "platform/platNet.h"
#include "platform/platTime.h"

NetPacket netMessage_aPackets[8];
NetPacket netMessage_scratchPacket;
NetPacket netMessage_receivePacket;

namespace {
// Counted when a message is packed, two header bytes included, so bytes still queued or lost in a
// failed flush are in it. The received figure counts whole packets as they come off the transport.
uint32_t netMessage_bytesSent = 0;
uint32_t netMessage_bytesReceived = 0;
uint32_t netMessage_lastReading = 0;
bool netMessage_bReading = false;
}  // namespace

bool netMessage_IsUsedType(uint32_t type)
{
    return type >= 1 && type <= NETMSG_MAXTYPE && type != 2 && type != 47 && type != 57 && type != 58 && type != 74;
}

void NetMessage::WriteName(const char* pName)
{
    uint8_t field[NETMESSAGE_NAMESIZE] = {};
    // A name of 32 bytes or more fills the field with no terminator; the reader then keeps 31
    // characters of it.
    if (pName) std::memcpy(field, pName, strnlen(pName, NETMESSAGE_NAMESIZE));
    WriteBytes(field, NETMESSAGE_NAMESIZE);
}

void NetMessage::WriteText(const char* pText)
{
    // The cap keeps the length in one byte. A text of 255 bytes still takes 256 with its length
    // byte, so the cursor passes the payload limit and the routing refuses the message.
    const size_t n = pText ? strnlen(pText, NETMESSAGE_MAXSIZE) : 0;
    WriteU8(static_cast<uint8_t>(n));
    WriteBytes(pText, static_cast<uint32_t>(n));
}

void NetMessage::End()
{
    size = cursor;
    STD_ASSERT(size <= 255);
}

bool NetMessageReader::Take(void* out, uint32_t n)
{
    // Failure is sticky: once a field did not fit, later and smaller fields fail too, even if
    // bytes remain. The output is zeroed, so callers never see uninitialised values.
    if (!ok_ || n > Left()) {
        std::memset(out, 0, n);
        ok_ = false;
        return false;
    }
    std::memcpy(out, m_.payload + m_.cursor, n);
    m_.cursor += n;
    return true;
}

bool NetMessageReader::U8(uint8_t& v)
{
    return Take(&v, 1);
}

bool NetMessageReader::I8(int8_t& v)
{
    uint8_t u = 0;
    bool r = Take(&u, 1);
    v = static_cast<int8_t>(u);
    return r;
}

bool NetMessageReader::U16(uint16_t& v)
{
    uint8_t b[2];
    bool r = Take(b, 2);
    v = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return r;
}

bool NetMessageReader::U32(uint32_t& v)
{
    uint8_t b[4];
    bool r = Take(b, 4);
    // The casts come before the shifts because a byte promoted to int and shifted by 24 could
    // reach the sign bit.
    v = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
        (static_cast<uint32_t>(b[3]) << 24);
    return r;
}

bool NetMessageReader::I32(int32_t& v)
{
    uint32_t u = 0;
    bool r = U32(u);
    v = static_cast<int32_t>(u);
    return r;
}

bool NetMessageReader::F32(float& v)
{
    uint32_t u = 0;
    bool r = U32(u);
    std::memcpy(&v, &u, 4);
    return r;
}

bool NetMessageReader::Name(char (&name)[NETMESSAGE_NAMESIZE])
{
    bool r = Take(name, NETMESSAGE_NAMESIZE);
    name[NETMESSAGE_NAMESIZE - 1] = 0;
    return r;
}

bool NetMessageReader::Text(char* buffer, size_t bufferSize)
{
    uint8_t n = 0;
    if (bufferSize) buffer[0] = 0;
    if (!U8(n)) return false;
    // The claimed length is checked against what is really left before anything is copied; on
    // failure the buffer already holds an empty string.
    if (n > Left()) {
        ok_ = false;
        return false;
    }
    // With a length of 10 and a buffer of 8, 7 characters and the terminator are stored, yet the
    // cursor moves on by 10 so that the next field starts in the right place.
    const size_t keep = bufferSize ? (n < bufferSize - 1 ? n : bufferSize - 1) : 0;
    if (keep) std::memcpy(buffer, m_.payload + m_.cursor, keep);
    if (bufferSize) buffer[keep] = 0;
    m_.cursor += n;
    return true;
}

int NetPacket::AddMessage(const NetMessage& message, uint32_t destId, int bGuaranteed)
{
    if (message.size > NETMESSAGE_MAXSIZE) return 0;
    // The 2 is the entry's header. With 300 bytes queued, a 200-byte message would make 502, more
    // than 450, so the 300 go out first. An empty packet has room for the largest entry, 257
    // bytes.
    if (length + message.size + 2 > NETMESSAGE_MAXPACKET) Flush(destId);
    data[length] = static_cast<uint8_t>(message.size);
    data[length + 1] = static_cast<uint8_t>(message.type);
    if (message.size) std::memcpy(data + length + 2, message.payload, message.size);
    length += message.size + 2;
    ++count;
    // One guaranteed message makes the whole packet guaranteed.
    if (bGuaranteed) guaranteed = 1;
    netMessage_bytesSent += message.size + 2;
    return 1;
}

int NetPacket::Flush(uint32_t destId)
{
    if (length == 0) return 1;
    PlatNetSession* dp = netMain_pDirectPlay;
    // The stream is reliable and ordered, so every packet arrives whether it
    // asked for guaranteed delivery or not.
    const PlatNetResult r = dp ? dp->Send(netGame.Local().id, destId, data, length) : PLATNET_NOTOPEN;
    // A refused packet is lost all the same: nobody sends it again.
    Clear();
    return r >= 0 ? 1 : 0;
}

int NetPacket::Receive()
{
    PlatNetSession* dp = netMain_pDirectPlay;
    if (!dp) return 0;
    // In: the room in the buffer. Out: the bytes received.
    uint32_t size = NETMESSAGE_MAXPACKET;
    uint32_t from = 0;
    const PlatNetResult r = dp->Receive(&from, data, &size);
    if (r != PLATNET_OK) {
        length = 0;
        return 0;
    }
    fromId = from;
    length = size;
    guaranteed = 0;
    count = 0;
    netMessage_bytesReceived += size;
    return 1;
}

// Moves the offset past the message it returns. On 0 the offset stays where it was, so a caller
// has to stop there rather than try again.
int NetPacket::Unpack(NetMessage* pMessage, uint32_t* pOffset) const
{
    const uint32_t len = length <= NETMESSAGE_MAXPACKET ? length : NETMESSAGE_MAXPACKET;
    if (*pOffset >= len) return 0;
    if (fromId == 0) {
        // The transport's own message: the whole packet is one message, cut
        // to what a payload holds.
        const uint32_t n = len - *pOffset < NETMESSAGE_MAXSIZE ? len - *pOffset : NETMESSAGE_MAXSIZE;
        pMessage->type = NETMSG_SYSTEM;
        pMessage->senderId = 0;
        pMessage->senderSlot = -1;
        pMessage->size = n;
        std::memcpy(pMessage->payload, data + *pOffset, n);
        pMessage->cursor = 0;
        *pOffset = len;
        return 1;
    }
    // An entry needs its two header bytes and all of its payload inside
    // the packet; one that runs past the end ends the packet.
    if (len - *pOffset < 2) return 0;
    const uint32_t size = data[*pOffset];
    const uint32_t type = data[*pOffset + 1];
    if (type == 0 || type > NETMSG_MAXTYPE) return 0;
    // In a 10-byte packet with the offset at 5, 3 bytes remain after the header, so a size of 4 is
    // refused. The 2 can be subtracted because the check above made sure of the header.
    if (size > len - *pOffset - 2) return 0;
    pMessage->senderId = fromId;
    pMessage->senderSlot = netGame.FindSlotById(fromId);
    pMessage->type = type;
    pMessage->size = size;
    if (size) std::memcpy(pMessage->payload, data + *pOffset + 2, size);
    pMessage->cursor = 0;
    *pOffset += size + 2;
    return 1;
}

void netMessage_ClearPackets()
{
    for (NetPacket& p : netMessage_aPackets) p.Clear();
    netMessage_scratchPacket.Clear();
}

void netMessage_Reset()
{
    netMessage_ClearPackets();
    netMessage_receivePacket.Clear();
    netMessage_bytesSent = netMessage_bytesReceived = 0;
    netMessage_bReading = false;
}

int NetMessage::SendToId(uint32_t id, int bGuaranteed)
{
    size = cursor;
    if (size > NETMESSAGE_MAXSIZE) return 0;
    const int slot = netGame.FindSlotById(id);
    // Queued messages wait for a flush, so this result means packed, not sent.
    if (slot >= 1) return netMessage_aPackets[slot].AddMessage(*this, id, bGuaranteed);
    // The host's slot, or no slot at all: it goes at once.
    netMessage_scratchPacket.Clear();
    if (!netMessage_scratchPacket.AddMessage(*this, id, bGuaranteed)) return 0;
    return netMessage_scratchPacket.Flush(id);
}

int NetMessage::SendToSlot(uint32_t slot, int bGuaranteed)
{
    if (slot >= static_cast<uint32_t>(NETGAME_MAXPLAYERS)) return 0;
    size = cursor;
    return netMessage_aPackets[slot].AddMessage(*this, netGame.aPlayers[slot].id, bGuaranteed);
}

// The host's own messages to itself are handled at once, as if they had
// come from its own player.
static int DispatchOnHost(const NetMessage& message)
{
    // Works on a copy, so the caller's message keeps its cursor and can still be sent elsewhere.
    // The cursor goes back to 0 because handlers read from there.
    NetMessage m = message;
    m.size = m.cursor <= NETMESSAGE_MAXSIZE ? m.cursor : NETMESSAGE_MAXSIZE;
    m.cursor = 0;
    m.senderId = netGame.hostId;
    m.senderSlot = 0;
    return netGame.DispatchServer(m);
}

int NetGame::SendToHost(NetMessage& message, int bGuaranteed)
{
    if (message.cursor > NETMESSAGE_MAXSIZE) return 0;
    // On the host the result is that of the handler, not of packing.
    if (IsServer()) return DispatchOnHost(message);
    if (!IsClient()) return 0;
    message.size = message.cursor;
    return netMessage_aPackets[0].AddMessage(message, hostId, bGuaranteed);
}

int NetGame::SendToSlot(NetMessage& message, uint32_t slot, int bGuaranteed)
{
    if (slot >= static_cast<uint32_t>(NETGAME_MAXPLAYERS) || !aPlayers[slot].IsConnected()) return 0;
    if (message.cursor > NETMESSAGE_MAXSIZE) return 0;
    if (slot == 0 && IsServer()) return DispatchOnHost(message);
    message.size = message.cursor;
    return netMessage_aPackets[slot].AddMessage(message, aPlayers[slot].id, bGuaranteed);
}

// The host's sends to many: every client slot that passes the test.
template <class Pred>
static int SendToClients(NetMessage& message, uint32_t exceptId, int bGuaranteed, Pred pred)
{
    if (!STD_ASSERT(netGame.IsServer())) return 0;
    message.size = message.cursor;
    if (message.size > NETMESSAGE_MAXSIZE) return 0;
    // Starts at 1 because slot 0 is the host itself. The result is 1 even when no client passed
    // the test.
    for (int s = 1; s < NETGAME_MAXPLAYERS; ++s) {
        const NetPlayer& p = netGame.aPlayers[s];
        if (p.IsConnected() && p.id != exceptId && pred(p)) netMessage_aPackets[s].AddMessage(message, p.id, bGuaranteed);
    }
    return 1;
}

int NetGame::SendToLocation(NetMessage& message, const GameWorld* pWorld, uint32_t exceptId, int bGuaranteed)
{
    // No world is no location: a null would match every player between two.
    if (!pWorld) return 0;
    return SendToClients(message, exceptId, bGuaranteed, [pWorld](const NetPlayer& p) {
        return p.state == NETPLAYER_STATE_INGAME && p.pActor && p.pActor->GetWorld() == pWorld;
    });
}

int NetGame::SendToAllInGame(NetMessage& message, uint32_t exceptId, int bGuaranteed)
{
    return SendToClients(message, exceptId, bGuaranteed,
                         [](const NetPlayer& p) { return p.state == NETPLAYER_STATE_INGAME; });
}

int NetGame::SendToAll(NetMessage& message, uint32_t exceptId, int bGuaranteed)
{
    return SendToClients(message, exceptId, bGuaranteed, [](const NetPlayer&) { return true; });
}

int netMessage_GetBandwidth(float* pOutPerSecond, float* pInPerSecond, uint32_t* pQueued)
{
    const uint32_t now = platTime_GetMilliseconds();
    // The first reading has nothing before it: a second is as good as any.
    const uint32_t elapsed = netMessage_bReading ? now - netMessage_lastReading : 1000;
    const float seconds = static_cast<float>(elapsed ? elapsed : 1) / 1000.0f;
    if (pOutPerSecond) *pOutPerSecond = static_cast<float>(netMessage_bytesSent) / seconds;
    if (pInPerSecond) *pInPerSecond = static_cast<float>(netMessage_bytesReceived) / seconds;
    uint32_t bytes = 0;
    PlatNetResult r = netMain_pDirectPlay ? netMain_pDirectPlay->GetMessageQueue(nullptr, &bytes) : PLATNET_NOTOPEN;
    if (pQueued) *pQueued = r == PLATNET_OK ? bytes : 0;
    // Each call starts a new measuring interval, so two callers would shorten each other's.
    netMessage_bytesSent = netMessage_bytesReceived = 0;
    netMessage_lastReading = now;
    netMessage_bReading = true;
    return r;
}
