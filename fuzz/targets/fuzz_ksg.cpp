// "!main.ksg" from memory, read by the main sequence's reader: the header,
// the chronicle's sections, the teleporters and the player module's section
// with the clock and both GUID counters, and nothing after them. The file
// layer is not started, so a metafile or script the file names is missing.

#include "Game/Codex/codexMain.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameTeleport.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Main/mainSave.h"
#include "Game/Main/mainSequence.h"
#include "Gameutil/gameutilTemplate.h"
#include "base/stdClock.h"
#include "fuzzTarget.h"
#include "platform/platFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gameutilTemplate_Startup();
    gameThing_Startup();
    gameTeleport_Startup();
    gameChronicle.Clear();
    mainSequence = MainSequence{};
    platFile_AddMemoryFile("fz/!main.ksg", data, size);
    mainSave_bRestoring = 1;
    if (mainSequence.ReadMainFile("fz")) {
        FUZZ_CHECK(gameChronicle.numLocations > 0 && gameChronicle.curLocation < gameChronicle.numLocations);
        FUZZ_CHECK(gameThing_PeekNextGUID() != 0);
    }
    mainSave_bRestoring = 0;
    platFile_RemoveMemoryFile("fz/!main.ksg");
    gameChronicle.Reset();
    gameTeleport_Shutdown();
    gameThing_Shutdown();
    gameutilTemplate_Shutdown();
    stdClock = StdClock{};
    return 0;
}
