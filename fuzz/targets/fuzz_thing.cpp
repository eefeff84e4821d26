// One thing record from memory (kind, length, base record, kind sections),
// walked by the check a restore makes, then read through the bounded cursor
// into a fresh world whose template file has a template of every kind. A
// record must end exactly where its length says; the cursor never reads past
// the input.

#include <cstdio>
#include <cstring>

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
    // The check a restore makes walks the record first, nothing made.
    GameSaveCursor walk(f, static_cast<long>(size));
    const bool checked = gameSave_CheckThing(walk);
    char why[128];
    std::snprintf(why, sizeof why, "%s", walk.Error());
    FUZZ_CHECK(stdFile_Tell(f) <= static_cast<long>(size));
    FUZZ_CHECK(stdFile_Seek(f, 0, 0));
    GameSaveCursor in(f, static_cast<long>(size));
    mainSave_bLoadingLocation = 1;
    int skipped = 0;
    GameThing* t = gameSave_RestoreThing(in, w, nullptr, &skipped);
    // What the check passes, the reader reads or passes over, never refuses;
    // what it refuses, the reader refuses too, but for a record (or one it
    // carries) the reader passes over by its template, whose damage the check
    // refuses all the same.
    if (checked) FUZZ_CHECK(t || skipped);
    if (!checked && (t || skipped)) FUZZ_CHECK(std::strstr(why, "its template would pass over"));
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
