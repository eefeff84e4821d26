// A received network packet, cut into messages and handed to both sides'
// dispatchers. The first byte says whether the packet came from a peer or
// from the transport itself; the rest is the packet. Every message cut out
// must lie inside the packet, and packing the messages again must give back
// the bytes they were cut from.

#include <cstring>

#include "Game/Gamelib/gameThing.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netMessage.h"
#include "fuzzTarget.h"

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    // The handlers find the things a message names by GUID, as they do in a
    // running game, where the things' table is always up.
    static const int bThings = gameThing_Startup();
    (void)bThings;
    if (size < 1) return 0;
    NetPacket p;
    p.fromId = data[0] & 1 ? 2 : 0;
    p.length = static_cast<uint32_t>(size - 1 < NETMESSAGE_MAXPACKET ? size - 1 : NETMESSAGE_MAXPACKET);
    std::memcpy(p.data, data + 1, p.length);

    NetPacket again;
    NetMessage m;
    uint32_t offset = 0;
    int n = 0;
    while (p.Unpack(&m, &offset)) {
        FUZZ_CHECK(offset <= p.length);
        FUZZ_CHECK(m.size <= NETMESSAGE_MAXSIZE);
        FUZZ_CHECK(m.type >= 1 && m.type <= NETMSG_MAXTYPE);
        FUZZ_CHECK(m.cursor == 0);
        FUZZ_CHECK(++n <= static_cast<int>(NETMESSAGE_MAXPACKET));
        if (p.fromId) FUZZ_CHECK(again.AddMessage(m, 0, 0) == 1);
        NetMessage copy = m;
        netGame.DispatchServer(copy);
        copy = m;
        netGame.DispatchClient(copy);
        // The readers never run past the message, whatever they are asked.
        NetMessageReader r(m);
        char name[NETMESSAGE_NAMESIZE];
        char text[40];
        uint32_t u = 0;
        r.Name(name);
        r.Text(text, sizeof text);
        r.U32(u);
        FUZZ_CHECK(std::strlen(name) < sizeof name && std::strlen(text) < sizeof text);
        FUZZ_CHECK(m.cursor <= m.size);
    }
    if (p.fromId) {
        FUZZ_CHECK(again.length == offset);
        FUZZ_CHECK(offset == 0 || std::memcmp(again.data, p.data, offset) == 0);
    } else {
        FUZZ_CHECK(n == (p.length ? 1 : 0));
    }
    return 0;
}
