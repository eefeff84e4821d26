// Location state files from memory, read into a fresh two-room world whose
// template file has a template of every kind: sectors and their regions,
// start and placed points, both scenes, thing records of every kind, script
// timers and captures. A file refused half-way leaves what it built to the
// world, which is destroyed with it.

#include "Game/Main/mainSave.h"
#include "Game/World/worldSave.h"
#include "platform/platFile.h"
#include "saveFuzzWorld.h"

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    GameWorld* w = saveFuzz_Begin();
    platFile_AddMemoryFile("fuzz.ksw", data, size);
    mainSave_bLoadingLocation = 1;
    if (worldSave_Read("fuzz.ksw", w)) {
        for (uint32_t i = 0; i < w->numStartPoints; ++i) {
            GameSector* s = w->aStartPoints[i].pInSector;
            FUZZ_CHECK(!s || (s >= w->aSectors && s < w->aSectors + w->numSectors));
        }
        for (GameThing* t = w->pWorldThings; t; t = t->pNextInWorld)
            FUZZ_CHECK(!t->pSector || (t->pSector >= w->aSectors && t->pSector < w->aSectors + w->numSectors));
    }
    mainSave_bLoadingLocation = 0;
    platFile_RemoveMemoryFile("fuzz.ksw");
    saveFuzz_End(w);
    return 0;
}
