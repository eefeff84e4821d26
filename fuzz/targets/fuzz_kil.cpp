// .kil levels from memory: sectors, portals, light maps and the path network
// are read and linked; a loaded world is walked through its ids, searched for
// routes between its floors and destroyed. The file layer is not started, so
// the materials a level names are all missing (as the loader allows) and no
// input waits on the disk to find that out.

#include <cstring>
#include <vector>

#include "Game/Gamelib/gamePath.h"
#include "Game/Gamelib/gameWorld.h"
#include "Render/renderBitmap.h"
#include "Render/renderMaterial.h"
#include "fuzzTarget.h"

namespace {

void Walk(GameWorld* w)
{
    std::vector<const GameSurface*> floors;
    for (uint32_t s = 0; s < w->numSectors; ++s) {
        GameSector& sec = w->aSectors[s];
        FUZZ_CHECK(w->GetSectorById(sec.id) == &sec);
        for (uint32_t i = 0; i < sec.numSurfaces; ++i) {
            const GameSurface& surf = sec.aSurfaces[i];
            FUZZ_CHECK(w->GetSurfaceById(surf.id) == &surf);
            if (surf.pPathNode && surf.numVertices && floors.size() < 8) floors.push_back(&surf);
        }
    }
    w->GetSurfaceById(0xFFFFFFFFu);
    w->GetSectorById(0xFFFFFFFFu);
    w->FindStartPoint(0, 1, 0);
    w->FindStartPoint(1, 1, 1);
    for (size_t a = 0; a < floors.size(); ++a) {
        for (size_t b = 0; b < floors.size(); ++b) {
            const GameSurface* from = floors[a];
            const GameSurface* to = floors[b];
            const GameSector* sa = from->pGroup->pSector;
            const GameSector* sb = to->pGroup->pSector;
            Vector3 start = sa->aVertices[from->pVertexRecords[0].vertexIndex];
            Vector3 end = sb->aVertices[to->pVertexRecords[0].vertexIndex];
            GamePath path;
            gamePath_FindPathFor(&path, &start, from, to, &end, 4.0f, (a + b) & 1, 1e6f);
            FUZZ_CHECK(path.numPoints <= PATH_MAX_POINTS);
        }
    }
    w->RelinkSectors(w->locationNumber + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    renderBitmap_Startup();
    renderMaterial_Startup();
    GameWorld* w = gameWorld_LoadFromMemory(data, size, "levels\\fuzz.kil", WORLD_LOAD_NOSCENE, 1);
    if (w) {
        Walk(w);
        w->Destroy();
    }
    renderMaterial_Shutdown();
    renderBitmap_Shutdown();
    return 0;
}
