// A datagram the local-network lobby hears. The first byte picks one of four
// senders on the loopback; the rest is the datagram, type byte first. Every
// datagram of a run lands in the same lobby, so the lists fill, rename and
// expire as they would on a busy network; the lists never pass their limits
// and every name and text stays terminated.

#include <arpa/inet.h>
#include <cstring>

#include "Game/Net/netLobby.h"
#include "Game/Net/netMessage.h"
#include "UI/uiTextBox.h"
#include "UI/uiTextListBox.h"
#include "fuzzTarget.h"

namespace {
uint32_t g_now = 0;
UiTextBox g_chat, g_info;
UiTextListBox g_players, g_games;
}  // namespace

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    if (!netLobby.pChatOutput) {
        netLobby.pChatOutput = &g_chat;
        netLobby.pGameInfo = &g_info;
        netLobby.pPlayerList = &g_players;
        netLobby.pGameList = &g_games;
        netLobby.state = NETLOBBY_STATE_LOBBY;
        netLobby.mode = NETLOBBY_MODE_LAN;
    }
    NetMessage m;
    m.size = static_cast<uint32_t>(size - 1 < NETMESSAGE_MAXSIZE ? size - 1 : NETMESSAGE_MAXSIZE);
    std::memcpy(m.payload, data + 1, m.size);
    m.type = m.payload[0];
    m.cursor = 1;
    m.senderId = htonl(0x7F000001u + (data[0] & 3));
    g_now += 700;
    switch (m.type) {
        case NETMSG_LAN_PRESENCE: netLobby.OnLanPresence(m, g_now); break;
        case NETMSG_LAN_GAME: netLobby.OnLanAdvert(m, g_now); break;
        case NETMSG_CHAT: netLobby.OnLanChat(m); break;
        default: break;
    }
    netLobby.SelectGame(data[0] >> 4);
    netLobby.Expire(g_now);
    FUZZ_CHECK(netLobby.numPlayers <= 4 && netLobby.numGames <= 4);
    for (uint32_t i = 0; i < netLobby.numPlayers; ++i)
        FUZZ_CHECK(std::memchr(netLobby.GetPlayer(i)->name, 0, NETLOBBY_NAMELEN) != nullptr);
    for (uint32_t i = 0; i < netLobby.numGames; ++i) {
        const NetLobbyGame* g = netLobby.GetGame(i);
        FUZZ_CHECK(std::memchr(g->gameName, 0, NETLOBBY_NAMELEN) && std::memchr(g->chronicleName, 0, NETLOBBY_NAMELEN));
        // The record's wire form reads back as it was.
        uint8_t record[NETLOBBY_GAMERECORDSIZE];
        g->Write(record);
        NetLobbyGame again;
        FUZZ_CHECK(again.Read(record, sizeof record) == 1);
        uint8_t twice[NETLOBBY_GAMERECORDSIZE];
        again.Write(twice);
        FUZZ_CHECK(std::memcmp(record, twice, sizeof record) == 0);
    }
    if (g_chat.numItems > 64) g_chat.Clear();
    return 0;
}
