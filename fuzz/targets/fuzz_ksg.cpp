// "!main.ksg" from memory, checked as a restore checks it and read by the
// main sequence's reader: the header,
// the chronicle's sections, the teleporters, the player module's section
// with the clock and both GUID counters, the treasure, shops and effects
// sections, the party with its members' thing records, and the chronicle
// scripts' GUIDs after it. The members are read with the modules a saved
// thing needs (the save writer's kind templates, things, effects); the file
// layer is not started, so a metafile or script the file names is missing.

#include <cstring>

#include "Game/Codex/codexMain.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameTeleport.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Main/mainSave.h"
#include "Game/Main/mainSequence.h"
#include "Game/RPG/rpgParty.h"
#include "base/stdClock.h"
#include "base/stdString.h"
#include "platform/platFile.h"
#include "saveFuzzWorld.h"

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    GameWorld* w = saveFuzz_Begin();
    gameTeleport_Startup();
    gameChronicle.Clear();
    mainSequence = MainSequence{};
    rpgParty = RpgParty{};
    platFile_AddMemoryFile("fz/!main.ksg", data, size);
    mainSave_bRestoring = 1;
    // The check a restore makes before the running game ends reads what the
    // reader reads. A file it passes, the reader reads without refusing.
    // A file it refuses, the reader refuses too, but for the body of a
    // carried thing record the reader passes over by its template, which the
    // check walks all the same and refuses damaged.
    const int checked = mainSequence.CheckMainFile("fz");
    char why[sizeof mainSave_lastError];
    stdString_Copy(why, sizeof why, mainSave_lastError);
    const int read = mainSequence.ReadMainFile("fz");
    FUZZ_CHECK(!checked || read);
    if (read && !checked) FUZZ_CHECK(std::strstr(why, "its template would pass over") != nullptr);
    if (read) {
        FUZZ_CHECK(gameChronicle.numLocations > 0 && gameChronicle.curLocation < gameChronicle.numLocations);
        FUZZ_CHECK(gameThing_PeekNextGUID() != 0);
        FUZZ_CHECK(rpgParty.numMembers <= static_cast<uint32_t>(MAX_PARTY_SIZE));
        for (uint32_t i = 0; i < rpgParty.numMembers; ++i)
            FUZZ_CHECK(rpgParty.aMembers[i] && rpgParty.aMembers[i]->IsPlayer());
        FUZZ_CHECK(!rpgParty.numMembers || rpgParty.pCurrent);
    }
    mainSave_bRestoring = 0;
    platFile_RemoveMemoryFile("fz/!main.ksg");
    rpgParty.RemoveAll();
    rpgParty = RpgParty{};
    gameChronicle.Reset();
    gameTeleport_Shutdown();
    saveFuzz_End(w);
    stdClock = StdClock{};
    return 0;
}
