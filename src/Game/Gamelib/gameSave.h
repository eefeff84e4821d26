#pragma once
// Thing save streams: a scene and every kind of thing written to, and read
// back from, a saved game's files. A thing record is its kind, the length of
// what follows, its base record and the sections of its kind; its template is
// applied again when it is read and everything that changes in play comes
// after. Links between things travel as GUIDs and become pointers once a
// whole world has been read.
//
// Every read goes through GameSaveCursor, which never reads past the end it
// was given (a record's end, the file's end): counts are checked against the
// bytes left before anything is made, and a name must end inside its field.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "math/mathMatrix.h"

struct GameWorld;
struct GameScene;
class GameThing;

// Version 2 added the actor's effects section, version 3 its carried items,
// version 4 the disciplines it knows, version 5 an item's restrictions and
// effects, a thing's light, an actor's clan, the name it was given and the
// form it took, a player's total experience and head; older records are
// read without them.
constexpr uint32_t GAMESAVE_STREAM_VERSION = 5;

constexpr uint32_t GAMESAVE_TAG_SCENE = 27;
constexpr uint32_t GAMESAVE_TAG_BASE = 30;
constexpr uint32_t GAMESAVE_TAG_MODEL = 31;
constexpr uint32_t GAMESAVE_TAG_SCRIPT = 32;
constexpr uint32_t GAMESAVE_TAG_EMPTY1 = 33;
constexpr uint32_t GAMESAVE_TAG_EMPTY2 = 34;
constexpr uint32_t GAMESAVE_TAG_LINKS = 35;
constexpr uint32_t GAMESAVE_TAG_ACTOR = 36;
constexpr uint32_t GAMESAVE_TAG_ACTOREMPTY = 38;
constexpr uint32_t GAMESAVE_TAG_EFFECTS = 39;
constexpr uint32_t GAMESAVE_TAG_DISCIPLINES = 40;
constexpr uint32_t GAMESAVE_TAG_HELD = 41;
constexpr uint32_t GAMESAVE_TAG_INVENTORY = 42;
constexpr uint32_t GAMESAVE_TAG_PLAYER = 43;
constexpr uint32_t GAMESAVE_TAG_ITEM = 44;
constexpr uint32_t GAMESAVE_TAG_WEAPON = 45;
constexpr uint32_t GAMESAVE_TAG_ARMOR = 46;
constexpr uint32_t GAMESAVE_TAG_PROP = 47;
constexpr uint32_t GAMESAVE_TAG_REGION = 48;
constexpr uint32_t GAMESAVE_TAG_CONTAINER = 49;

// A thing record carries no more than this (its frames and script data
// included); a longer length is refused.
constexpr uint32_t GAMESAVE_MAX_RECORD = 1u << 24;
// An actor's record carries no more items than this.
constexpr uint32_t GAMESAVE_MAX_CARRIED = 256;

// An attachment read from a record, made once every thing of the read is
// there (the attached thing's record may come later).
struct GameSaveLink {
    uint32_t carrier;
    uint32_t thing;
    uint32_t flags;
    int32_t node;
    Matrix34 relative;
};

class GameSaveCursor {
public:
    // Reads the open file from where it stands up to byte end.
    GameSaveCursor(uint32_t file, long end);
    // A record's cursor inside an outer read, up to byte end: the outer
    // read's version, and its attachments gathered into the outer read's.
    GameSaveCursor(GameSaveCursor& outer, long end);
    GameSaveCursor(const GameSaveCursor&) = delete;
    GameSaveCursor& operator=(const GameSaveCursor&) = delete;
    uint32_t File() const { return file_; }
    // The format version of the stream being read (a location state file
    // names its own): records of an older version lack later sections.
    uint32_t Version() const { return version_; }
    void SetVersion(uint32_t version) { version_ = version; }
    long End() const { return end_; }
    long Left() const;
    bool Ok() const { return ok_; }
    // Marks the read refused with what was wrong (the first reason is kept).
    bool Fail(const char* pWhat);
    const char* Error() const { return error_; }

    bool Bytes(void* out, size_t n);
    uint32_t U32();
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32();
    uint8_t U8();
    bool Tag(uint32_t expected);
    // A char[field] holding a zero-terminated text that must end inside it.
    bool Name(char* out, size_t field);
    // A count of records of recordSize bytes that must fit in what is left.
    bool Count(uint32_t& out, uint32_t recordSize, uint32_t limit);

    // Where a thing record says its thing stands (its scene value and sector
    // index), kept by the record's cursor for gameSave_RestoreThing to place
    // it once the record is read whole; each carried item's record has a
    // cursor of its own.
    int32_t placeScene = -1;
    int32_t placeSector = -1;
    // The form an actor record says its actor had taken (empty: none), taken
    // again once its carried things are back.
    char shiftTemplate[32] = "";
    uint32_t shiftFlags = 0;
    // The attachments the read has met and not yet made: the outermost
    // cursor of a read keeps them, and they go with it.
    std::vector<GameSaveLink>& Links() { return *pLinks_; }
    // The scene file a thing's model or lighting is read from again (a plain
    // name of the scenes category), null when it is not there. The one read
    // last is kept by the outermost cursor for the whole read, since the
    // things of one read share it.
    const std::vector<uint8_t>* SceneFile(const char* pName);

private:
    uint32_t file_;
    long end_;
    std::vector<GameSaveLink> ownLinks_;
    std::vector<GameSaveLink>* pLinks_ = &ownLinks_;
    struct SceneBytes {
        char name[40] = "";
        std::vector<uint8_t> bytes;
    };
    SceneBytes ownScene_;
    SceneBytes* pScene_ = &ownScene_;
    uint32_t version_ = GAMESAVE_STREAM_VERSION;
    bool ok_ = true;
    char error_[96] = "";
};

// What gameSave_ShouldSave decides for a thing (null, no GUID, flag 0x1, or
// flag 0x2 while a network session is up: not saved).
int gameSave_ShouldSave(GameThing* pThing);

int gameSave_SaveScene(GameScene* pScene, uint32_t file);
int gameSave_RestoreScene(GameScene* pScene, GameSaveCursor& in);
GameScene* gameSave_NewScene(GameSaveCursor& in, GameWorld* pWorld);

// Writes one whole thing record (kind, length, the thing's save stream).
int gameSave_WriteThing(GameThing* pThing, uint32_t file);
// Reads one thing record. A record that is well formed but cannot be made
// again (its template is gone, its kind changed, its sector is out of range)
// is passed over by its length and gives null with *pSkipped set; a record
// that is not well formed fails the cursor.
GameThing* gameSave_RestoreThing(GameSaveCursor& in, GameWorld* pWorld, GameScene* pScene, int* pSkipped);
// Walks one whole thing record as gameSave_RestoreThing reads it, every
// section of its kind and the records it carries included, with the
// reader's bounds and refusals; nothing is made. False with the reason on
// the cursor. A record the reader would pass over by its template is walked
// all the same, its damage refused. With bMade, a record the reader would
// pass over (its template gone, or making nothing, or another kind now) is
// refused as well, as readers that cannot do without the thing refuse it;
// the template is looked up, nothing made of it.
bool gameSave_CheckThing(GameSaveCursor& in, bool bMade = false);
// Walks a script record (its parameters and its saved block) as the script
// reader reads it, nothing made.
bool gameSave_CheckScript(GameSaveCursor& in);
// Makes the attachments the read has met (carriers and things found by
// GUID, wherever they were read), then the world's visuals and restored
// events.
int gameSave_RelinkWorld(GameWorld* pWorld, int bRestore, GameSaveCursor& in);
// Makes the attachments the read has met, for things read outside any world
// (a character file, the party).
void gameSave_RelinkPending(GameSaveCursor& in);

// A hook for the role-playing rules' effect instances in the actor stream:
// the writer writes the effects section's body (after its tag), the reader
// reads it. Without the rules the section is a count of 0, and a record that
// holds instances cannot be read.
class GameActor;
class StdByteWriter;
extern void (*gameSave_pWriteActorEffects)(const GameActor* pActor, StdByteWriter& w);
extern int (*gameSave_pReadActorEffects)(GameActor* pActor, GameSaveCursor& in);
// Walks the section's body as the reader would, nothing made.
extern int (*gameSave_pCheckActorEffects)(GameSaveCursor& in);
