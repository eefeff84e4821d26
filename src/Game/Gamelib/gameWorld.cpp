#include "Game/Gamelib/gameWorld.h"

#include <cstdio>
#include <algorithm>
#include <bit>
#include <cstring>
#include <emmintrin.h>
#include <vector>

#include "Game/Gamelib/gameScene.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Services/netServices.h"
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

// A light map's pixels are run-length coded: a stretch of lit (non-zero)
// pixels is stored as it is; a zero pixel is followed by the number of zero
// pixels after it. Pixels and counts are little-endian, read as they lie.
static_assert(std::endian::native == std::endian::little, "light maps are copied as the file stores them");

// One bit for each of the 64 pixels at p, set where the pixel is zero.
[[gnu::always_inline]] inline uint64_t ZeroPixels64(const uint8_t* p)
{
    const __m128i zero = _mm_setzero_si128();
    const auto sixteen = [p, zero](int at) {
        const __m128i a = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)), zero);
        const __m128i b = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 16)), zero);
        return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(a, b))));
    };
    return sixteen(0) | sixteen(32) << 16 | sixteen(64) << 32 | sixteen(96) << 48;
}

[[gnu::always_inline]] inline void Copy32Pixels(const uint8_t* src, uint8_t* dst)
{
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 48));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16), b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 32), c);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 48), d);
}

[[gnu::always_inline]] inline void Zero32Pixels(uint8_t* dst)
{
    const __m128i z = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), z);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16), z);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 32), z);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 48), z);
}

// Pixel by stretch and run, from pixel i at p, for the last bytes of a
// file, where the wide reads below would pass its end.
template <bool kWrite>
bool DecodeLightMapTail(const uint8_t*& p, const uint8_t* end, uint32_t i, uint32_t count, uint8_t* out)
{
    while (i < count) {
        const size_t avail = std::min<size_t>(count - i, static_cast<size_t>(end - p) / 2);
        size_t n = 0;
        while (n < avail && (p[2 * n] | p[2 * n + 1])) ++n;
        if (kWrite && n) std::memcpy(out + 2 * i, p, 2 * n);
        p += 2 * n;
        i += static_cast<uint32_t>(n);
        if (i == count) break;
        if (end - p < 4) return false;
        const uint32_t run = static_cast<uint32_t>(p[2] | (p[3] << 8));
        p += 4;
        if (run > count - i - 1) return false;
        if (kWrite) std::memset(out + 2 * i, 0, 2 * (static_cast<size_t>(run) + 1));
        i += run + 1;
    }
    return true;
}

// Decodes one light map's pixels into out (little-endian 16-bit, as in the
// file), writing every one of them, or only steps over them when not
// kWrite; false when a run or a pixel lies past the map's last pixel or the
// file ends first.
//
// The file is taken 64 pixels at a time: where each zero lies comes from one
// mask, and each stretch and run is stored 32 pixels at once whatever its
// length, so nothing waits on a branch guessed wrong once a stretch. What is
// stored past a stretch or a run is written again, in order, by what
// follows it.
template <bool kWrite>
bool DecodeLightMap(StdByteReader& r, uint32_t count, uint8_t* out)
{
    const uint8_t* p = r.Here();
    const uint8_t* const end = p + r.Left();
    uint32_t i = 0;
    // Room for the mask's 128 bytes and for a copy of 64 pixels begun at
    // its 48th.
    while (i < count && end - p >= 256) {
        const uint64_t zeros = ZeroPixels64(p);
        uint32_t k = 0;
        while (k < 48 && i < count) {
            const uint64_t ahead = zeros >> k;
            uint32_t lit = ahead ? static_cast<uint32_t>(std::countr_zero(ahead)) : 64 - k;
            // The map may end among the lit pixels.
            const bool last = lit >= count - i;
            if (last) lit = count - i;
            if (kWrite) {
                uint8_t* dst = out + 2 * i;
                if (i + 64 <= count) {
                    Copy32Pixels(p + 2 * k, dst);
                    if (lit > 32) Copy32Pixels(p + 2 * k + 64, dst + 64);
                } else {
                    std::memcpy(dst, p + 2 * k, 2 * lit);
                }
            }
            i += lit;
            k += lit;
            if (last || !ahead) break;
            uint16_t run16;
            std::memcpy(&run16, p + 2 * k + 2, 2);
            const uint32_t run = run16;
            if (run > count - i - 1) return false;
            if (kWrite) {
                uint8_t* dst = out + 2 * i;
                if (i + 32 <= count) {
                    Zero32Pixels(dst);
                    if (run >= 32) std::memset(dst + 64, 0, 2 * (static_cast<size_t>(run) + 1 - 32));
                } else {
                    std::memset(dst, 0, 2 * (static_cast<size_t>(run) + 1));
                }
            }
            i += run + 1;
            k += 2;
        }
        p += 2 * k;
    }
    if (!DecodeLightMapTail<kWrite>(p, end, i, count, out)) return false;
    return r.Skip(static_cast<size_t>(p - r.Here()));
}

// The pixels into out, or stepped over when out is null.
bool ReadLightMapPixels(StdByteReader& r, uint32_t count, uint8_t* out)
{
    return out ? DecodeLightMap<true>(r, count, out) : DecodeLightMap<false>(r, count, nullptr);
}

// A light map is a material of its own over one 16-bit bitmap, its pixels
// decoded from the file into it, both carved from the level's blocks.
// *pBad is set when the pixels are malformed; a map of no pixels is no
// material.
RenderMaterial* ReadLightMap(StdByteReader& r, uint16_t width, uint16_t height, RenderBlockCarver& blocks, bool* pBad)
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
    RenderMaterial* m = count ? renderMaterial_CreateIn(blocks) : nullptr;
    RenderBitmap* bm = m ? renderBitmap_CreateToFillIn(blocks, width, height, RENDER_BITMAP_RGB565) : nullptr;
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

void* GameWorldArrays::TakeNewBlock(size_t bytes)
{
    if (bytes >= BLOCK_BYTES / 4) return blocks_.emplace_back(new uint8_t[bytes]).get();
    cur_ = blocks_.emplace_back(new uint8_t[BLOCK_BYTES]).get();
    size_ = BLOCK_BYTES;
    used_ = bytes;
    asked_ = 0;
    AskAhead();
    return cur_;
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
        // Each sector is zeroed as it is read, while its memory is taken
        // into the cache for the read: zeroing them all first would take each
        // twice.
        w->aSectors = numSectors ? new GameSector[numSectors] : nullptr;
        for (uint32_t i = 0; i < numSectors; ++i) {
            GameSector& s = w->aSectors[i];
            // The next sector's record is asked for while this one is read.
            if (i + 1 < numSectors) stdMemory_PrefetchToWrite(&s + 1, &s + 2);
            s = GameSector{};
            s.pWorld = w;
            s.id = (locationNumber << 16) | i;
            if (!s.Read(r, links, &w->geometryBytes)) {
                // The world's end visits every sector.
                for (uint32_t j = i + 1; j < numSectors; ++j) w->aSectors[j] = GameSector{};
                goto fail;
            }
        }
    }

    if (!gamePath_Read(w, r)) goto fail;

    {
        uint32_t numLightMaps = r.U32();
        if (!r.Ok() || !r.CanHold(numLightMaps, 4)) goto fail;
        w->numLightMaps = numLightMaps;
        w->aLightMaps = numLightMaps ? new RenderMaterial*[numLightMaps]() : nullptr;
        RenderBlockCarver blocks;
        for (uint32_t i = 0; i < numLightMaps; ++i) {
            uint16_t width = r.U16();
            uint16_t height = r.U16();
            if (!r.Ok()) goto fail;
            bool bad = false;
            w->aLightMaps[i] = ReadLightMap(r, width, height, blocks, &bad);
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

int32_t gameWorld_PeekSectorCount(const char* fileName)
{
    if (!STD_ASSERT(fileName)) return -1;
    std::vector<uint8_t> bytes;
    if (!stdFile_LoadFile(fileName, FILE_CATEGORY_LEVELS, bytes)) return -1;
    // The header as gameWorld_LoadFromMemory reads it, up to the count.
    StdByteReader r(bytes.data(), bytes.size());
    r.U32();
    if (r.U32() != KIL_VERSION || !r.Ok()) return -1;
    RenderLight light{};
    gameSector_ReadLight(r, &light);
    r.Skip(3 * 4);
    const uint32_t numMaterials = r.U32();
    if (!r.Ok() || !r.CanHold(numMaterials, MATERIAL_NAME_BYTES)) return -1;
    r.Skip(static_cast<size_t>(numMaterials) * MATERIAL_NAME_BYTES);
    const uint32_t numSectors = r.U32();
    if (!r.Ok() || numSectors >= WORLD_MAX_SECTORS || !r.CanHold(numSectors, SECTOR_MIN_BYTES)) return -1;
    return static_cast<int32_t>(numSectors);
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
        if (netSession.IsClient() && t->GetType() == THING_TYPE_PLAYER) {
            bool listed = false;
            for (const NetPlayerSlot& p : netSession.Players())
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
