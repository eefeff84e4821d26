#pragma once
// A loaded level: its sectors, materials, light maps, path network and
// start points, and the list of the things that live in it.
//
// Level files (.kil, version 27) come from outside and are not trusted:
// every count and index is checked, and a bad file gives no world and
// leaves nothing allocated.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "Game/Gamelib/gamePath.h"
#include "Game/Gamelib/gameSector.h"
#include "Render/rasterLib.h"
#include "base/stdMemory.h"
#include "math/mathMatrix.h"
#include "math/mathVector.h"

struct GameScene;
struct RenderMaterial;
class GameThing;

constexpr uint32_t KIL_VERSION = 27;
// Surface ids keep 10 bits of the sector index.
constexpr uint32_t WORLD_MAX_SECTORS = 1024;

constexpr uint32_t WORLD_LOAD_NOSCENE = 0x1;
constexpr uint32_t WORLD_LOAD_NOSCENE2 = 0x2;

struct GameStartPoint {
    GameSector* pInSector;  // a u32 sector index in the file
    Matrix34 matrix;
    uint32_t id;
    uint32_t order;  // 1-based party slot; 0 for any member
};

// A placed point is one of the world's interest points, the places the
// townsfolk and fliers go between; its key is the first word after the floor.
struct GamePlacedPoint {
    GameSector* pInSector;
    GameSurface* pFloor;
    uint8_t kept1[36];
    Vector3 position;
    uint8_t kept2[16];

    int32_t Key() const
    {
        return static_cast<int32_t>(static_cast<uint32_t>(kept1[0]) | static_cast<uint32_t>(kept1[1]) << 8 |
                                    static_cast<uint32_t>(kept1[2]) << 16 | static_cast<uint32_t>(kept1[3]) << 24);
    }
};

// The memory the sectors' arrays are carved from, freed with the world: a
// few large blocks where a level of a thousand rooms would otherwise make
// nine allocations a room.
class GameWorldArrays {
public:
    // n records, zeroed or, for a caller that writes every one, as they come;
    // null for none.
    template <typename T>
    T* New(uint64_t n, bool zeroed)
    {
        // Plain records only: zero bytes are their fields' zeros (null
        // pointers, 0.0f), and the blocks are freed without destroying them.
        static_assert(std::is_trivial_v<T>);
        if (n == 0) return nullptr;
        void* a = Take(sizeof(T) * n, alignof(T));
        if (zeroed) std::memset(a, 0, sizeof(T) * n);
        return static_cast<T*>(a);
    }

private:
    static constexpr size_t BLOCK_BYTES = 64 * 1024;
    // Blocks come from new[], aligned for any record; an array of a quarter
    // of a block or more has one of its own.
    void* Take(size_t bytes, size_t align)
    {
        const size_t at = (used_ + align - 1) & ~(align - 1);
        if (cur_ && bytes < BLOCK_BYTES / 4 && at <= size_ && bytes <= size_ - at) {
            used_ = at + bytes;
            AskAhead();
            return cur_ + at;
        }
        return TakeNewBlock(bytes);
    }
    void* TakeNewBlock(size_t bytes);
    // The block's lines a little past what is handed out are asked for, once
    // each: the records are written as soon as they are taken.
    void AskAhead()
    {
        const size_t to = std::min(used_ + STDMEMORY_WRITE_AHEAD, size_);
        if (asked_ < to) {
            stdMemory_PrefetchToWrite(cur_ + asked_, cur_ + to);
            asked_ = to;
        }
    }
    std::vector<std::unique_ptr<uint8_t[]>> blocks_;
    uint8_t* cur_ = nullptr;
    size_t used_ = 0, size_ = 0, asked_ = 0;
};

struct GameWorld {
    uint32_t state;
    uint32_t locationNumber;
    uint32_t geometryBytes;
    uint32_t lightMapBytes;
    char name[32];
    GameScene* pStaticScene;
    GameScene* pActiveScene;
    RenderLight worldLight;
    uint32_t numMaterials;
    RenderMaterial** aMaterials;
    uint32_t numLightMaps;
    RenderMaterial** aLightMaps;
    uint32_t numSectors;
    GameSector* aSectors;
    uint32_t numPathNodes;
    GamePathNode* pPathNodes;
    GamePathLink* pPathLinks;
    GamePathPlane* pPathPlanes;
    uint32_t numPathLinks;
    uint32_t numPathPlanes;
    GameThing* pWorldThings;
    uint32_t numStartPoints;
    GameStartPoint* aStartPoints;
    uint32_t numPlacedPoints;
    GamePlacedPoint* aPlacedPoints;
    uint32_t numConversationPoints;
    GameStartPoint* aConversationPoints;
    float ambient[3];
    GameWorldArrays sectorArrays;

    void Destroy();
    void DestroyNonSceneThings();
    GameSurface* GetSurfaceById(uint32_t surfaceId) const;
    GameSector* GetSectorById(uint32_t sectorId) const;
    // The first sector holding the point, or null (simCollision).
    GameSector* FindSectorOfPoint(const Vector3& p);
    GameStartPoint* FindStartPoint(uint32_t id, uint32_t order, int useConversationList) const;
    bool RelinkSectors(uint32_t locationNumber);
    void RemovePointSound(void* record);
    // The frame's step of every thing in the world (simThing).
    void UpdateThings();
    void RemoveSectorSound(void* record);
};

// Loads a level from the levels data category; null when it cannot be read
// or is malformed. loadFlags bit 0 or 1 skips the static scene.
GameWorld* gameWorld_Load(const char* fileName, uint32_t loadFlags, uint32_t locationNumber);
// The count of sectors a level file of the levels data category holds, read
// from its header with nothing made; -1 when the file is not there or its
// header does not read.
int32_t gameWorld_PeekSectorCount(const char* fileName);
// The same from the bytes of a level file already in memory; name is the
// file's name (its base name becomes the world's name).
GameWorld* gameWorld_LoadFromMemory(const void* data, size_t size, const char* name, uint32_t loadFlags,
                                    uint32_t locationNumber);
