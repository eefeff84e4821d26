#pragma once
// The running chronicle: its locations, each with its level, scene, exits,
// flags and loaded world, and where teleporters lead.
//
// For now this holds only the records and the location calls the
// teleporters make. Reading chronicle files, loading a location's level and
// writing its state file come with the chronicle flow: until then a location
// counts as loaded only when its world was put there, and saving its state
// writes nothing.

#include <cstdint>

struct GameWorld;
struct GameScene;

constexpr uint32_t GAMECHRONICLE_MAXLOCATIONS = 128;
constexpr uint32_t GAMELOCATION_MAXEXITS = 32;

// GameLocation::flags
constexpr uint32_t GAMELOCATION_FLAG_KEEPLOADED = 0x4;
constexpr uint32_t GAMELOCATION_FLAG_VISITED = 0x8;
constexpr uint32_t GAMELOCATION_FLAG_NOTELEPORT = 0x20;
constexpr uint32_t GAMELOCATION_FLAG_FOGCLEAR = 0x40;
constexpr uint32_t GAMELOCATION_FLAG_PRELOAD = 0x80;
constexpr uint32_t GAMELOCATION_FLAG_LOADED = 0x100000;
constexpr uint32_t GAMELOCATION_FLAG_SCENECHANGED = 0x200000;

struct GameLocationExit {
    uint32_t flags;  // 0x1 closed
    int32_t toLocation;
    uint32_t toEntry;
};

struct GameLocation {
    uint32_t flags;
    char name[128];
    char levelFile[32];
    char sceneFile[32];
    char mapName[32];
    char mapName2[32];
    uint32_t numExits;
    GameLocationExit aExits[GAMELOCATION_MAXEXITS];
    uint32_t lastUsed;
    GameWorld* pWorld;
    GameScene* pScene;
};

struct GameChronicle {
    uint32_t bActive;
    uint32_t infoFlags;
    char name[32];
    uint32_t numLocations;
    GameLocation aLocations[GAMECHRONICLE_MAXLOCATIONS];
    uint32_t numLoaded;
    uint32_t curLocation;
    uint32_t portalLocation;
    uint32_t portalEntry;

    // The location, or null outside the list.
    GameLocation* GetLocation(uint32_t location);
    // 1 when the location's world is there afterwards.
    int LoadLocation(uint32_t location, int bRestore);
    // Writes a loaded location's state; 1.
    int SaveLocation(uint32_t location, int bSaveGame);
};

extern GameChronicle gameChronicle;
