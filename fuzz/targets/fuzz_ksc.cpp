// Chronicle files and metafiles: the input is a memory file in the
// chronicles folder, read as a chronicle (for its list data, as the
// create-game screen reads one) and as a metafile. Every location, exit and
// name kept lies inside its table and field, and reading the same file again
// gives the same chronicle.

#include <cstring>

#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameVoice.h"
#include "Gameutil/gameString.h"
#include "Gameutil/gameutilTemplate.h"
#include "base/stdFile.h"
#include "fuzzTarget.h"
#include "platform/platFile.h"

namespace {

// Walks the location table up to numLocations. A chronicle that loaded has at least one location,
// so index 0 is a valid portal or revive target.
void CheckChronicle(const GameChronicle& c)
{
    FUZZ_CHECK(c.numLocations >= 1 && c.numLocations <= GAMECHRONICLE_MAXLOCATIONS);
    FUZZ_CHECK(c.portalLocation < c.numLocations || (c.portalLocation == 0));
    FUZZ_CHECK(c.reviveLocation < c.numLocations || (c.reviveLocation == 0));
    FUZZ_CHECK(c.portalEntry < GAMELOCATION_MAXEXITS && c.reviveEntry < GAMELOCATION_MAXEXITS);
    // strnlen gives the full field size when there is no terminator, so a strictly smaller result
    // proves the string ends inside its field.
    FUZZ_CHECK(strnlen(c.metafile, sizeof c.metafile) < sizeof c.metafile);
    for (uint32_t i = 0; i < c.numLocations; ++i) {
        const GameLocation& l = c.aLocations[i];
        FUZZ_CHECK(strnlen(l.name, sizeof l.name) < sizeof l.name);
        FUZZ_CHECK(strnlen(l.levelFile, sizeof l.levelFile) < sizeof l.levelFile);
        FUZZ_CHECK(strnlen(l.sceneFile, sizeof l.sceneFile) < sizeof l.sceneFile);
        FUZZ_CHECK(l.numExits <= GAMELOCATION_MAXEXITS);
        FUZZ_CHECK(l.pWorld == nullptr);
        // Goes over the whole exit array, not just the first numExits, so unused slots must hold
        // values in range too.
        for (const GameLocationExit& e : l.aExits) {
            // -1 is accepted as well as a table index. The cast keeps the comparison signed: as
            // unsigned, -1 would become 4294967295 and fail.
            FUZZ_CHECK(e.toLocation >= -1 && e.toLocation < static_cast<int32_t>(c.numLocations));
            FUZZ_CHECK(e.toEntry < GAMELOCATION_MAXEXITS);
        }
    }
}

GameChronicle g_first;

}  // namespace

// Runs once before the first input; these modules stay up for the whole run, so each input has to
// clean up after itself.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    stdFile_Startup();
    gameString_Startup();
    gameutilTemplate_Startup();
    gameVoice_Startup();
    return 0;
}

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    platFile_AddMemoryFile("Chronicles/fuzz.ksc", data, size);
    platFile_AddMemoryFile("Chronicles/fuzz.kmf", data, size);
    if (gameChronicle.Load("fuzz.ksc", 1)) {
        CheckChronicle(gameChronicle);
        // The second Load refills the same global, so the first result has to be copied out before
        // it.
        std::memcpy(static_cast<void*>(&g_first), &gameChronicle, sizeof g_first);
        FUZZ_CHECK(gameChronicle.Load("fuzz.ksc", 1) == 1);
        FUZZ_CHECK(g_first.numLocations == gameChronicle.numLocations);
        for (uint32_t i = 0; i < g_first.numLocations; ++i) {
            const GameLocation& a = g_first.aLocations[i];
            const GameLocation& b = gameChronicle.aLocations[i];
            FUZZ_CHECK(a.flags == b.flags && a.numExits == b.numExits);
            FUZZ_CHECK(std::strcmp(a.name, b.name) == 0 && std::strcmp(a.sceneFile, b.sceneFile) == 0);
            // Compares raw bytes of every slot, so entries past numExits must also come out the
            // same on both reads.
            FUZZ_CHECK(std::memcmp(a.aExits, b.aExits, sizeof a.aExits) == 0);
        }
        FUZZ_CHECK(gameChronicle.bActive == 0);
    } else {
        FUZZ_CHECK(gameChronicle.numLocations == 0);
    }
    gameChronicle.Reset();
    // Whatever the bytes are, reading them as a metafile has to succeed.
    FUZZ_CHECK(gameChronicle.LoadMetafile("fuzz.kmf") == 1);
    FUZZ_CHECK(gameChronicle.numCashTemplates <= GAMECHRONICLE_MAXCASH);
    FUZZ_CHECK(strnlen(gameChronicle.playerTemplate, 32) < 32 && strnlen(gameChronicle.speakerTemplate, 32) < 32);
    gameChronicle.Reset();
    platFile_RemoveMemoryFile("Chronicles/fuzz.ksc");
    platFile_RemoveMemoryFile("Chronicles/fuzz.kmf");
    return 0;
}
