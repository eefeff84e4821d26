// One thing record from memory (kind, length, base record, kind sections),
// read through the bounded cursor into a fresh world whose template file has
// a template of every kind. A record must end exactly where its length says;
// the cursor never reads past the input.

#include "Game/Gamelib/gameSave.h"
#include "Game/Main/mainSave.h"
#include "base/stdFile.h"
#include "platform/platFile.h"
#include "saveFuzzWorld.h"

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    GameWorld* w = saveFuzz_Begin();
    platFile_AddMemoryFile("fuzz.thing", data, size);
    const StdFileHandle f = stdFile_OpenFullPath("fuzz.thing", "rb");
    FUZZ_CHECK(f != 0);
    GameSaveCursor in(f, static_cast<long>(size));
    mainSave_bLoadingLocation = 1;
    int skipped = 0;
    GameThing* t = gameSave_RestoreThing(in, w, nullptr, &skipped);
    FUZZ_CHECK(stdFile_Tell(f) <= static_cast<long>(size));
    if (t) {
        FUZZ_CHECK(in.Ok() && !skipped && t->GetGUID() != 0);
        FUZZ_CHECK(!t->pSector || (t->pSector >= w->aSectors && t->pSector < w->aSectors + w->numSectors));
    }
    mainSave_bLoadingLocation = 0;
    stdFile_Close(f);
    platFile_RemoveMemoryFile("fuzz.thing");
    saveFuzz_End(w);
    return 0;
}
