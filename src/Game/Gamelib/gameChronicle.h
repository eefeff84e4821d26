#pragma once
// The running chronicle: the story a game plays. Its locations, each a level
// with a scene and numbered exits to other locations; its scripts, flags and
// metafile; which locations are loaded, and their per-frame update; and the
// chronicle's section of a saved game.
//
// Chronicle (.ksc) and metafile (.kmf) files are text from outside: a line
// longer than the reader's buffer, a location past the table, an exit to an
// unknown location or an index out of range is refused with a message naming
// the file and line, and the rest of the file is read on.

#include <cstddef>
#include <cstdint>

struct GameWorld;
struct GameScene;
struct GameSector;
struct GameTemplate;
struct CodexScript;

constexpr uint32_t GAMECHRONICLE_MAXLOCATIONS = 128;
constexpr uint32_t GAMELOCATION_MAXEXITS = 32;
constexpr uint32_t GAMECHRONICLE_MAXSCRIPTS = 8;
constexpr uint32_t GAMECHRONICLE_MAXCASH = 3;
constexpr uint32_t GAMECHRONICLE_NUMFLAGS = 1024;
constexpr uint32_t GAMECHRONICLE_MAXLOADED = 6;
constexpr uint32_t GAMECHRONICLE_MAXLOADED_HOST = 11;
// Text lines of chronicle and metafiles hold at most this many characters.
constexpr size_t GAMECHRONICLE_LINE_LEN = 511;

// Section tags of the chronicle's part of a saved game.
constexpr uint32_t GAMECHRONICLE_SAVETAG = 2;
constexpr uint32_t GAMECHRONICLE_SAVETAG_FLAGS = 3;
constexpr uint32_t GAMECHRONICLE_SAVETAG_SCRIPTS = 7;
// The GUIDs of the chronicle's scripts, after the last section of the main file.
constexpr uint32_t GAMECHRONICLE_SAVETAG_SCRIPTGUIDS = 13;

// GameLocation::flags
constexpr uint32_t GAMELOCATION_FLAG_KEEPLOADED = 0x4;
constexpr uint32_t GAMELOCATION_FLAG_VISITED = 0x8;
constexpr uint32_t GAMELOCATION_FLAG_NOTELEPORT = 0x20;
constexpr uint32_t GAMELOCATION_FLAG_FOGCLEAR = 0x40;
constexpr uint32_t GAMELOCATION_FLAG_PRELOAD = 0x80;
constexpr uint32_t GAMELOCATION_FLAG_LOADED = 0x100000;
constexpr uint32_t GAMELOCATION_FLAG_SCENECHANGED = 0x200000;

// Exit flags of an "exit" line and of GameLocationExit::flags.
constexpr uint32_t GAMELOCATION_EXIT_CLOSED = 0x1;
constexpr uint32_t GAMELOCATION_EXIT_ONEWAY = 0x100;  // line flag only: no reverse exit

// The scene file of a location whose scene would not load.
constexpr const char* GAMELOCATION_INVALID_SCENE = "***INVALID***";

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

    // The destination location of an open exit below the exit count (its
    // entry in *pToEntry), else -1.
    int32_t GetExit(uint32_t exit, uint32_t* pToEntry) const;
};

struct GameChronicle {
    uint32_t bActive;
    uint32_t infoFlags;
    char name[32];
    const char* pTitle;
    char metafile[32];
    uint32_t numLocations;
    GameLocation aLocations[GAMECHRONICLE_MAXLOCATIONS];
    uint32_t numLoaded;
    uint32_t curLocation;
    uint32_t startLocation, startEntry;
    uint32_t portalLocation, portalEntry;
    uint32_t reviveLocation, reviveEntry;
    CodexScript* aScripts[GAMECHRONICLE_MAXSCRIPTS];
    uint32_t numScripts;
    GameTemplate* aCashTemplates[GAMECHRONICLE_MAXCASH];
    uint32_t numCashTemplates;
    char playerTemplate[32];
    char speakerTemplate[32];
    uint32_t aFlags[GAMECHRONICLE_NUMFLAGS / 32];
    char weather[32];
    uint32_t bScenesChanged;

    // Reads a chronicle file (extension made "ksc") from the chronicles
    // folder; 0 when it does not open or names no location. With bNoScripts
    // only the list data is read: no scripts, metafile or player, and the
    // chronicle is not made active.
    int Load(const char* pName, int bNoScripts);
    // 0 when the metafile does not open.
    int LoadMetafile(const char* pName);
    // Destroys every loaded world and scene and every script, then Clear.
    void Reset();
    // Every field to zero, every exit to {0, -1, 0}.
    void Clear();
    // Before the metafile of the running chronicle: the storyteller's scene
    // list emptied and its template tree built from the loaded templates.
    void ResetStoryteller();

    // The location, or null outside the list.
    GameLocation* GetLocation(uint32_t location);
    GameWorld* GetWorld(uint32_t location);
    // 1 when the location's world is there afterwards.
    int LoadLocation(uint32_t location, int bRestoring);
    int LoadLocationClient(uint32_t location);
    int LoadLocationState(uint32_t location, int bRestoring);
    int UnloadLocation(uint32_t location);
    void UnloadOldLocations(uint32_t keep);
    // Writes a loaded location's state to the working folder; 0 when the
    // write failed (nothing loaded is nothing to write: 1).
    int SaveLocation(uint32_t location, int bSaveGame);

    // The weather effect name the scripts keep (31 characters).
    void SetWeather(const char* pName);
    int SetLocationScene(uint32_t location, const char* pSceneFile);
    int ChangeScene(const char* pLocationName, const char* pSceneFile);
    void ApplySceneChanges();
    int ReloadScene(uint32_t location);
    int SetExit(uint32_t location, uint32_t exit, uint32_t toLocation, uint32_t toEntry);
    int ChangeExit(const char* pLocationName, uint32_t exit, const char* pToLocationName, uint32_t toEntry);
    int32_t FindLocation(const char* pName) const;
    int32_t FindLocationByWorld(const GameWorld* pWorld) const;
    // A sector of a loaded world from its id (location << 16 | index), or null.
    GameSector* GetSectorById(uint32_t id);

    uint32_t GetChronicleFlag(uint32_t n) const;
    uint32_t SetChronicleFlag(uint32_t n);
    uint32_t ClearChronicleFlag(uint32_t n);
    uint32_t ToggleChronicleFlag(uint32_t n);
    void ClearAllChronicleFlags();

    // Once a frame in game: the things of the world played, the camera,
    // timed animations, script timers, the conversation, timed messages.
    void Update();
    // The chronicle's section of a saved game; 0 when a write or read fails
    // or the section is malformed (then nothing of it is kept).
    int Save(uint32_t file, uint32_t arg);
    int Restore(uint32_t file, uint32_t arg);
    // The GUIDs of the chronicle's scripts, a section of their own at the end
    // of the main file (none is written for a chronicle without scripts), so
    // that the timers and captures location state files keep for them find
    // them again. Restore gives its scripts GUIDs to read with; the section
    // gives back the saved ones (a file written before there was one keeps
    // those). 0 when a write fails or the section is malformed.
    int SaveScriptGuids(uint32_t file) const;
    int RestoreScriptGuids(uint32_t file);
};

extern GameChronicle gameChronicle;
// How many locations stay loaded before the oldest is unloaded: in single
// play and on a client, and on a network host (the console changes them).
extern uint32_t gameChronicle_maxOpenLocations;
extern uint32_t gameChronicle_maxOpenLocationsHost;
