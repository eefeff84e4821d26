// A multiplayer character file from memory: its header, then the character
// as one player record, read into a new player outside any world through
// the same path the game's loader takes ("Crypt" in the file layer). A file
// that is refused leaves no thing behind; one that is taken is a player.

#include "Game/Gamelib/gamePlayer.h"
#include "Game/Net/netPlayer.h"
#include "base/stdFile.h"
#include "platform/platFile.h"
#include "saveFuzzWorld.h"

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    GameWorld* w = saveFuzz_Begin();
    stdFile_Startup();
    platFile_AddMemoryFile("Crypt/fuzz.qem", data, size);
    const uint32_t before = gameThing_numLive;
    GamePlayer* p = netPlayer_LoadCharacter("fuzz");
    if (p) {
        FUZZ_CHECK(p->IsPlayer() && p->GetWorld() == nullptr);
        p->Delete();
    } else {
        FUZZ_CHECK(netPlayer_lastError[0] != 0);
    }
    FUZZ_CHECK(gameThing_numLive == before);
    platFile_RemoveMemoryFile("Crypt/fuzz.qem");
    stdFile_Shutdown();
    netPlayer_Shutdown();
    saveFuzz_End(w);
    return 0;
}
