// A received packet inside a running session: the first byte chooses the
// side (bit 0: host or client) and the slot the packet comes from (bits 1-3);
// the rest is the packet, cut into messages and handed to that side's
// dispatcher. Both sides have players in slots 0, 2 and 5 with characters,
// so the session's and the players' handlers run on every field they check.
// Whatever the messages ask, the local record stays connected, no slot holds
// a stranger's thing, and nothing is left behind when the session goes.

#include <cstring>

#include "Game/Gamelib/gamePlayer.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netMessage.h"
#include "Game/Net/netPlayer.h"
#include "saveFuzzWorld.h"

namespace {

GamePlayer* Character(const char* name)
{
    GameThing* t = gameThing_CreateByName("w_player", 1);
    FUZZ_CHECK(t && t->IsPlayer());
    t->AssignGUID();
    GamePlayer* p = static_cast<GamePlayer*>(t);
    std::strncpy(p->playerName, name, sizeof p->playerName - 1);
    for (float& m : p->statMax) m = 10.0f;
    return p;
}

void Fill(uint32_t slot, uint32_t role, uint32_t id, GamePlayer* p)
{
    NetPlayer& r = netGame.aPlayers[slot];
    r.role = role;
    r.state = NETPLAYER_STATE_INGAME;
    r.id = id;
    r.pActor = p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    GameWorld* w = saveFuzz_Begin();
    const bool bHost = data[0] & 1;
    const uint32_t from = (data[0] >> 1) & 7;
    GamePlayer* mine = Character("Me");
    netPlayer_pLocalPlayer = mine;
    if (bHost) {
        Fill(0, NETPLAYER_ROLE_SERVER, 1, mine);
        Fill(2, NETPLAYER_ROLE_CLIENT, 3, Character("Wren"));
        Fill(5, NETPLAYER_ROLE_CLIENT, 6, Character("Ada"));
        netGame.localSlot = 0;
    } else {
        Fill(0, NETPLAYER_ROLE_SERVER, 1, Character("Host"));
        Fill(2, NETPLAYER_ROLE_CLIENT, 3, mine);
        Fill(5, NETPLAYER_ROLE_CLIENT, 6, Character("Ada"));
        netGame.localSlot = 2;
    }
    netGame.hostId = 1;

    NetPacket p;
    p.fromId = from + 1;
    p.length = static_cast<uint32_t>(size - 1 < NETMESSAGE_MAXPACKET ? size - 1 : NETMESSAGE_MAXPACKET);
    std::memcpy(p.data, data + 1, p.length);
    NetMessage m;
    uint32_t offset = 0;
    while (p.Unpack(&m, &offset)) {
        if (bHost)
            netGame.DispatchServer(m);
        else
            netGame.DispatchClient(m);
        FUZZ_CHECK(netGame.Local().IsConnected() || m.type == NETMSG_PLAYER_LEFT);
        FUZZ_CHECK(netGame.localSlot < NETGAME_MAXPLAYERS);
        for (const NetPlayer& r : netGame.aPlayers) FUZZ_CHECK(!r.pActor || r.pActor->IsPlayer());
    }
    netMessage_ClearPackets();
    for (NetPlayer& r : netGame.aPlayers)
        if (r.pActor == mine) r.pActor = nullptr;
    for (NetPlayer& r : netGame.aPlayers) r.Drop();
    mine->Delete();
    netGame = NetGame{};
    netPlayer_Shutdown();
    saveFuzz_End(w);
    return 0;
}
