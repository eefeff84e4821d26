#include "Game/Gamelib/gameWorld.h"

#include <cstdio>
#include <algorithm>
#include <bit>
#include <cstring>
#include <emmintrin.h>
#include <new>
#include <vector>

#include "Game/Gamelib/gameScene.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Net/netGame.h"
#include "Game/World/worldEffects.h"
#include "Game/World/worldRender.h"
#include "Render/renderBitmap.h"
#include "Render/renderMain.h"
#include "Render/renderMaterial.h"
#include "base/stdBytes.h"
#include "base/stdFile.h"
#include "base/stdDebug.h"

namespace {

// The smallest sector record: every count present, every array empty.
constexpr uint64_t SECTOR_MIN_BYTES = 4 + 12 + 1 + 2 + 2 + 2 + 2 + 4 + 2 + 1 + 2;
constexpr uint64_t MATERIAL_NAME_BYTES = 32;
// What a light map costs beyond its pixels, for the statistics.
constexpr uint32_t WORLD_LIGHTMAP_OVERHEAD = 64;

RenderMaterial* GetMaterial(const char* name)
{
    RenderMaterial* m = renderMaterial_Get(name, 0);
    if (m) m->CacheTextures();
    return m;
}

// Decodes one light map's run-length coded pixels into the bitmap's pixels
// (little-endian 16-bit, as in the file), writing every one of them, or only
// steps over them when out is null; false when a run or a pixel lies past
// the map's last pixel or the file ends first.
bool ReadLightMapPixels(StdByteReader& r, uint32_t count, uint8_t* out)
{
    const uint8_t* p = r.Here();
    const uint8_t* const end = p + r.Left();
    uint32_t i = 0;
    while (i < count) {
        // A stretch of lit pixels is copied whole; a zero pixel is followed
        // by the number of zero pixels after it.
        const size_t avail = std::min<size_t>(count - i, static_cast<size_t>(end - p) / 2);
        size_t n = 0;
        // Eight pixels at a time, stored before they are tested: where one
        // is zero, what was stored from it on lies at or past the run it
        // starts and is written again, in order, by the run and what follows.
        while (n + 8 <= avail) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * n));
            if (out) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * (i + n)), v);
            const unsigned zeroBytes =
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(v, _mm_setzero_si128())));
            if (zeroBytes) {
                n += static_cast<size_t>(std::countr_zero(zeroBytes)) / 2;
                break;
            }
            n += 8;
        }
        for (; n < avail && (p[2 * n] | p[2 * n + 1]); ++n)
            if (out) out[2 * (i + n)] = p[2 * n], out[2 * (i + n) + 1] = p[2 * n + 1];
        p += 2 * n;
        i += static_cast<uint32_t>(n);
        if (i == count) break;
        if (end - p < 4) return false;
        const uint32_t run = static_cast<uint32_t>(p[2] | (p[3] << 8));
        p += 4;
        if (run > count - i - 1) return false;
        if (out) {
            // The run's zeros, eight at a time while the map has room for
            // them: what is stored past the run is written again after it.
            const size_t runEnd = static_cast<size_t>(i) + run + 1;
            size_t z = i;
            for (; z < runEnd && z + 8 <= count; z += 8)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * z), _mm_setzero_si128());
            for (; z < runEnd; ++z) out[2 * z] = out[2 * z + 1] = 0;
        }
        i += run + 1;
    }
    return r.Skip(static_cast<size_t>(p - r.Here()));
}

// A light map is a material of its own over one 16-bit bitmap, its pixels
// decoded from the file into it. *pBad is set when the pixels are
// malformed; a map of no pixels is no material.
RenderMaterial* ReadLightMap(StdByteReader& r, uint16_t width, uint16_t height, bool* pBad)
{
    *pBad = false;
    const uint32_t count = static_cast<uint32_t>(width) * height;
    // Four bytes of the file (a 0 and its run) cover at most 65536 pixels, so
    // a map larger than that many per byte left cannot be stored honestly
    // and is refused before its pixels are allocated.
    if (count / 16384 > r.Left()) {
        *pBad = true;
        return nullptr;
    }
    RenderMaterial* m = count ? new (std::nothrow) RenderMaterial() : nullptr;
    RenderBitmap* bm = m ? renderBitmap_CreateToFill(width, height, RENDER_BITMAP_RGB565) : nullptr;
    if (!bm) {
        // No material: the pixels are stepped over all the same.
        if (m) m->Release();
        *pBad = !ReadLightMapPixels(r, count, nullptr);
        return nullptr;
    }
    m->aLayers[0].pBitmap = bm;
    m->aLayers[0].bOwnsBitmap = 1;
    if (!ReadLightMapPixels(r, count, bm->pPixels)) {
        *pBad = true;
        m->Release();
        return nullptr;
    }
    bm->Precache();
    if (!bm->hTexture) bm->Precache();
    if (funcTexture_CacheHandle) funcTexture_CacheHandle(bm->hTexture, 0);
    return m;
}

void ReleaseMaterial(RenderMaterial* material)
{
    if (material) material->Release();
}

// The level's own scene: its name with the extension "ksd"; a missing
// scene leaves the world without one.
void LoadStaticScene(GameWorld* w)
{
    char name[40];
    std::snprintf(name, sizeof name, "%s", w->name);
    char* dot = std::strrchr(name, '.');
    if (dot) *dot = 0;
    std::strncat(name, ".ksd", sizeof name - std::strlen(name) - 1);
    w->pStaticScene = gameScene_Load(name, w);
}

// The static scene goes first (its things with it), then every thing left
// in the world. Each is taken from the head of the list, so deleting one
// never leaves the loop holding a freed link.
void FreeScenesAndThings(GameWorld* w)
{
    if (w->pStaticScene) gameScene_Destroy(w->pStaticScene);
    w->pStaticScene = nullptr;
    while (GameThing* t = w->pWorldThings) {
        gameScene_DestroyThing(t);
        // Delete takes the thing out of the list; should it ever not, stop
        // rather than spin on it.
        if (!STD_ASSERT(w->pWorldThings != t)) break;
    }
}

void SetBaseName(GameWorld* w, const char* fileName)
{
    const char* base = fileName;
    for (const char* p = fileName; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':') base = p + 1;
    std::snprintf(w->name, sizeof w->name, "%s", base);
}

}  // namespace

void* GameWorldArrays::Take(size_t bytes, size_t align)
{
    // Blocks come from new[], aligned for any record; an array of a quarter
    // of a block or more has one of its own.
    constexpr size_t BLOCK_BYTES = 64 * 1024;
    if (bytes >= BLOCK_BYTES / 4) return blocks_.emplace_back(new uint8_t[bytes]).get();
    size_t at = (used_ + align - 1) & ~(align - 1);
    if (!cur_ || at > size_ || bytes > size_ - at) {
        cur_ = blocks_.emplace_back(new uint8_t[BLOCK_BYTES]).get();
        size_ = BLOCK_BYTES;
        at = 0;
    }
    used_ = at + bytes;
    return cur_ + at;
}

GameWorld* gameWorld_LoadFromMemory(const void* data, size_t size, const char* name, uint32_t loadFlags,
                                    uint32_t locationNumber)
{
    if (!STD_ASSERT(name)) return nullptr;
    StdByteReader r(data, data ? size : 0);
    r.U32();  // tag: any value
    uint32_t version = r.U32();
    if (!r.Ok()) {
        stdDebug_Printf(name, 0, "level refused: %zu bytes hold no header\n", size);
        return nullptr;
    }
    // A level of another version is a modder's file to mend, not a broken
    // program: refused with its reason, without the assertion that would take
    // the display from the running game.
    if (version != KIL_VERSION) {
        stdDebug_Printf(name, 0, "level refused: version %u, this program reads %u\n",
                        static_cast<unsigned>(version), static_cast<unsigned>(KIL_VERSION));
        return nullptr;
    }

    GameWorld* w = new GameWorld();
    GameSectorLinks links;
    w->locationNumber = locationNumber;
    SetBaseName(w, name);

    gameSector_ReadLight(r, &w->worldLight);
    w->ambient[0] = r.F32();
    w->ambient[1] = r.F32();
    w->ambient[2] = r.F32();
    uint32_t numMaterials = r.U32();
    if (!r.Ok() || !r.CanHold(numMaterials, MATERIAL_NAME_BYTES)) goto fail;
    w->numMaterials = numMaterials;
    w->aMaterials = numMaterials ? new RenderMaterial*[numMaterials]() : nullptr;
    for (uint32_t i = 0; i < numMaterials; ++i) {
        char matName[32];
        if (!r.FixedString(matName, sizeof matName, MATERIAL_NAME_BYTES)) goto fail;
        w->aMaterials[i] = GetMaterial(matName);
    }

    {
        uint32_t numSectors = r.U32();
        if (!r.Ok()) goto fail;
        // Surface ids keep only ten bits of the sector index.
        if (numSectors >= WORLD_MAX_SECTORS || !r.CanHold(numSectors, SECTOR_MIN_BYTES)) goto fail;
        w->numSectors = numSectors;
        w->aSectors = numSectors ? new GameSector[numSectors]() : nullptr;
        for (uint32_t i = 0; i < numSectors; ++i) {
            GameSector& s = w->aSectors[i];
            s.pWorld = w;
            s.id = (locationNumber << 16) | i;
            if (!s.Read(r, links, &w->geometryBytes)) goto fail;
        }
    }

    if (!gamePath_Read(w, r)) goto fail;

    {
        uint32_t numLightMaps = r.U32();
        if (!r.Ok() || !r.CanHold(numLightMaps, 4)) goto fail;
        w->numLightMaps = numLightMaps;
        w->aLightMaps = numLightMaps ? new RenderMaterial*[numLightMaps]() : nullptr;
        for (uint32_t i = 0; i < numLightMaps; ++i) {
            uint16_t width = r.U16();
            uint16_t height = r.U16();
            if (!r.Ok()) goto fail;
            bool bad = false;
            w->aLightMaps[i] = ReadLightMap(r, width, height, &bad);
            if (bad) goto fail;
            if (w->aLightMaps[i]) w->lightMapBytes += static_cast<uint32_t>(width) * height * 2 + WORLD_LIGHTMAP_OVERHEAD;
        }
    }

    if (!gameSector_LinkRest(w, links)) goto fail;
    gamePath_Link(w);

    if (!(loadFlags & (WORLD_LOAD_NOSCENE | WORLD_LOAD_NOSCENE2))) LoadStaticScene(w);
    return w;

fail:
    // What was read so far goes with the world; the caller keeps what it had.
    stdDebug_Printf(name, 0, "level refused: damaged or cut short near byte %zu of %zu\n",
                    r.Tell(), size);
    w->Destroy();
    return nullptr;
}

GameWorld* gameWorld_Load(const char* fileName, uint32_t loadFlags, uint32_t locationNumber)
{
    if (!STD_ASSERT(fileName)) return nullptr;
    std::vector<uint8_t> bytes;
    if (!stdFile_LoadFile(fileName, FILE_CATEGORY_LEVELS, bytes)) return nullptr;
    return gameWorld_LoadFromMemory(bytes.data(), bytes.size(), fileName, loadFlags, locationNumber);
}

void GameWorld::Destroy()
{
    FreeScenesAndThings(this);
    worldEffects_ForgetWorld(this);
    worldRender_ForgetWorld(this);
    for (uint32_t i = 0; i < numMaterials; ++i) ReleaseMaterial(aMaterials[i]);
    for (uint32_t i = 0; i < numLightMaps; ++i) ReleaseMaterial(aLightMaps[i]);
    delete[] aMaterials;
    delete[] aLightMaps;
    gamePath_Free(this);
    for (uint32_t i = 0; i < numSectors; ++i) aSectors[i].Destroy();
    delete[] aSectors;
    delete[] aStartPoints;
    delete[] aPlacedPoints;
    delete[] aConversationPoints;
    delete this;
}

GameSurface* GameWorld::GetSurfaceById(uint32_t surfaceId) const
{
    uint32_t si = surfaceId >> 22;
    uint32_t su = surfaceId & 0x3FFFFF;
    if (si >= numSectors || su >= aSectors[si].numSurfaces) return nullptr;
    return &aSectors[si].aSurfaces[su];
}

GameSector* GameWorld::GetSectorById(uint32_t sectorId) const
{
    if ((sectorId >> 16) != locationNumber) return nullptr;
    uint32_t i = sectorId & 0xFFFF;
    if (i >= numSectors) return nullptr;
    return &aSectors[i];
}

GameStartPoint* GameWorld::FindStartPoint(uint32_t id, uint32_t order, int useConversationList) const
{
    STD_ASSERT(order);
    GameStartPoint* list = useConversationList ? aConversationPoints : aStartPoints;
    uint32_t count = useConversationList ? numConversationPoints : numStartPoints;
    GameStartPoint* generic = nullptr;
    uint32_t numGeneric = 0;
    for (uint32_t i = 0; i < count; ++i) {
        GameStartPoint& p = list[i];
        if (p.id != id) continue;
        if (p.order == order) return &p;
        if (p.order == 0) {
            ++numGeneric;
            if (numGeneric <= order) generic = &p;
        }
    }
    return generic;
}

bool GameWorld::RelinkSectors(uint32_t newLocationNumber)
{
    locationNumber = newLocationNumber;
    for (uint32_t i = 0; i < numSectors; ++i) {
        aSectors[i].id = (newLocationNumber << 16) | i;
        if (!aSectors[i].Link()) return false;
    }
    gamePath_Link(this);
    return true;
}

void GameWorld::DestroyNonSceneThings()
{
    // The list changes under the loop, so it is copied first; a thing in
    // the copy may have been deleted with an earlier one (held items go with
    // their holder), so each is looked for again before it is touched.
    std::vector<GameThing*> things;
    for (GameThing* t = pWorldThings; t; t = t->pNextInWorld) things.push_back(t);
    for (GameThing* t : things) {
        bool stillHere = false;
        for (GameThing* u = pWorldThings; u; u = u->pNextInWorld)
            if (u == t) {
                stillHere = true;
                break;
            }
        if (!stillHere) continue;
        if (netGame.IsClient() && t->GetType() == THING_TYPE_PLAYER) {
            bool listed = false;
            for (const NetPlayer& p : netGame.aPlayers)
                if (p.pActor && static_cast<const GameThing*>(p.pActor) == t) listed = true;
            if (listed) {
                t->RemoveFromWorld();
                continue;
            }
        }
        if (!t->pScene) gameScene_DestroyThing(t);
    }
}

void GameWorld::RemovePointSound(void* record)
{
    for (uint32_t i = 0; i < numSectors; ++i) aSectors[i].RemovePointSound(record);
}

void GameWorld::RemoveSectorSound(void* record)
{
    for (uint32_t i = 0; i < numSectors; ++i) aSectors[i].RemoveSectorSound(record);
}
