#include "Game/Net/netGame.h"

NetGame netGame;

void NetGame::Close()
{
    for (NetPlayer& p : aPlayers) p = NetPlayer{};
    sessionState = 0;
}
