// .kil levels from memory: sectors, portals, light maps and the path network
// are read and linked; a loaded world is walked through its ids, searched for
// routes between its floors, looked through from its first sectors and
// destroyed. The file layer is not started, so
// the materials a level names are all missing (as the loader allows) and no
// input waits on the disk to find that out.

#include <cstring>
#include <vector>

#include "Game/Gamelib/gamePath.h"
#include "Game/Gamelib/gameWorld.h"
#include "Render/renderBitmap.h"
#include "Render/renderCamera.h"
#include "Render/renderMaterial.h"
#include "fuzzTarget.h"

namespace {

RenderCanvas g_canvas{};

// The sectors seen from a corner of a sector, looking four ways.
void Look(GameSector& sec)
{
    if (!sec.numVertices) return;
    const Vector3 eye = sec.aVertices[0];
    const Vector3 forwards[] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    RenderCamera* camera = RenderCamera::Create(90, 0, 1, 5000, 1);
    if (!camera) return;
    camera->SetCanvas(&g_canvas);
    for (const Vector3& f : forwards) {
        Matrix34 m;
        m.y = f;
        m.z = {0, 0, 1};
        m.x = {f.y, -f.x, 0};
        m.pos = eye;
        camera->SetMatrix(m);
        GameVisibleSectors list{};
        const float whole[4] = {0, 0, 639, 479};
        GameSector::BeginVisibleList(&list, camera, &sec, whole);
        FUZZ_CHECK(list.numSectors >= 1 && list.numSectors <= SECTOR_MAX_VISIBLE);
    }
    RenderCamera::Destroy(camera);
}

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
        if (s == 0) Look(sec);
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

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    renderMain_SetCanvas(&g_canvas, 0, 0, 0, 639, 479);
    return 0;
}

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    FuzzNoAssertions noAssertions;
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
