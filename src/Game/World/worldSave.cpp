/*
 * Writes the state of one location to a file, reads it back into a world, and checks such a file
 * without a world. All three walk one fixed order of tagged sections, so a change to the layout
 * has to be made in the writer, the reader and the checker together. Small sections are gathered
 * in byte buffers, while scenes and things are written straight to the file handle by the gameSave
 * functions. The reader parses sectors and points into temporary lists before it touches the
 * world, then makes scenes and things, because timers, captures and region lists are joined to
 * live objects by GUID.
 */
#include "Game/World/worldSave.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Game/Codex/codexMain.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gameSave.h"
#include "Game/Gamelib/gameScene.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainSave.h"
#include "Game/Services/netServices.h"
#include "Game/Sim/simCollision.h"
#include "base/stdBytes.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdString.h"
#include "platform/platFile.h"

namespace {

constexpr uint32_t TAG_FILE = 18;
constexpr uint32_t TAG_PLACED = 19;
constexpr uint32_t TAG_STARTS = 20;
constexpr uint32_t TAG_SECTORS = 21;
constexpr uint32_t TAG_SECTOR = 22;
constexpr uint32_t TAG_SCENE = 23;
constexpr uint32_t TAG_THINGS = 24;
constexpr uint32_t TAG_TIMERS = 25;
constexpr uint32_t TAG_CAPTURES = 26;
// One start point on file: a 4-byte sector index, 12 floats (48 bytes), then id and order at 4
// bytes each, 60 in all. PutStarts and GetStarts must keep to this sum, since SkipPoints steps by
// it.
constexpr uint32_t START_BYTES = 60;
// The sector index takes 4 bytes; kept1, the three floats of the position and kept2 must fill the
// other 64, giving 68 a point.
constexpr uint32_t PLACED_BYTES = 4 + 48 + 16;
constexpr uint32_t MAX_POINTS = 4096;  // start or placed points of one list
constexpr uint32_t MAX_TIMERS = 65536;
constexpr uint32_t MAX_CAPTURES = 65536;

constexpr uint32_t ACTOR_FLAG_PARTY = 0x20000000u;
constexpr uint32_t ITEM_FLAG_NOSAVE = 0x200000u;

// True only when the whole buffer was written. An empty buffer counts as written and does not
// touch the file.
bool Put(const StdByteWriter& w, uint32_t file)
{
    return w.Size() == 0 || stdFile_Write(w.Data().data(), 1, w.Size(), file) == w.Size();
}

// Turns a sector pointer into its place in aSectors, since pointers mean nothing in a later run.
// Null becomes -1, which SectorFrom turns back into null; a pointer outside the array asserts and
// is stored as -1 too.
int32_t IndexOf(const GameWorld* w, const GameSector* s)
{
    if (!s) return -1;
    const ptrdiff_t i = s - w->aSectors;
    if (!STD_ASSERT(i >= 0 && i < static_cast<ptrdiff_t>(w->numSectors))) return -1;
    return static_cast<int32_t>(i);
}

void PutStarts(StdByteWriter& b, const GameWorld* w, const GameStartPoint* a, uint32_t n)
{
    b.U32(n);
    for (uint32_t i = 0; i < n; ++i) {
        b.I32(IndexOf(w, a[i].pInSector));
        // The matrix is taken as 12 floats in a row, so its type must hold them without gaps;
        // GetStarts fills it the same way.
        const float* f = reinterpret_cast<const float*>(&a[i].matrix);
        for (int k = 0; k < 12; ++k) b.F32(f[k]);
        b.U32(a[i].id);
        b.U32(a[i].order);
    }
}

// True means the index was acceptable, not that there is a sector: -1 succeeds with *out null. In
// a world of 10 sectors, -1 and 0 to 9 pass, while -2 and 10 fail the cursor.
bool SectorFrom(GameSaveCursor& in, const GameWorld* w, GameSector** out)
{
    const int32_t i = in.I32();
    *out = nullptr;
    if (!in.Ok()) return false;
    if (i == -1) return true;
    if (i < 0 || static_cast<uint32_t>(i) >= w->numSectors) return in.Fail("a sector index out of range");
    *out = &w->aSectors[i];
    return true;
}

// Fills a list of the caller's and leaves the world alone, so a bad list can still be refused
// without harm to the points in use. The single reads are not tested one by one; in.Ok() at the
// end answers for them.
bool GetStarts(GameSaveCursor& in, const GameWorld* w, std::vector<GameStartPoint>& out)
{
    uint32_t n = 0;
    if (!in.Count(n, START_BYTES, MAX_POINTS)) return false;
    out.resize(n);
    for (GameStartPoint& p : out) {
        if (!SectorFrom(in, w, &p.pInSector)) return false;
        float* f = reinterpret_cast<float*>(&p.matrix);
        for (int k = 0; k < 12; ++k) f[k] = in.F32();
        p.id = in.U32();
        p.order = in.U32();
    }
    return in.Ok();
}

// Hands the world a fresh array and frees its old one, which must be null or come from new[]. The
// elements are copied as raw bytes, so T may hold plain values and pointers but nothing that owns
// memory. An empty list leaves a null pointer and a count of 0.
template <typename T>
void Replace(T*& list, uint32_t& count, const std::vector<T>& from)
{
    delete[] list;
    count = static_cast<uint32_t>(from.size());
    list = from.empty() ? nullptr : new T[from.size()];
    if (!from.empty()) std::memcpy(static_cast<void*>(list), from.data(), from.size() * sizeof(T));
}

// Returns false in every case, so a caller can log, record the reason and leave in one statement;
// in worldSave_Read that false becomes the 0 of failure. The cursor's own message is used when it
// has one.
bool Refuse(const char* pPath, const char* pSection, GameSaveCursor& in)
{
    const char* pWhat = in.Error()[0] ? in.Error() : "refused";
    // The line names the file once, in front, as every reader's line does.
    char named[256];
    mainSave_NameForPlayer(pPath, named, sizeof named);
    stdDebug_Printf(named, 0, "location state refused: %s: %s\n", pSection, pWhat);
    mainSave_Refuse(pPath, pSection, pWhat);
    return false;
}

}  // namespace

// Decides which things go into the file; worldSave_Write counts and writes by its answer. The
// casts below hold only because the type is tested first.
int worldSave_ShouldSaveThing(GameThing* t)
{
    if (!STD_ASSERT(t)) return 0;
    if (!gameSave_ShouldSave(t) || t->IsDestroyed()) return 0;
    const uint32_t k = t->GetType();
    if (k == THING_TYPE_PROJECTILE || k == THING_TYPE_EXPLOSION) return 0;
    if (k == THING_TYPE_PLAYER) {
        // The party is saved with the game, not with its location.
        if (static_cast<GameActor*>(t)->actorFlags & ACTOR_FLAG_PARTY) return 0;
        // In a network session no player thing is saved; outside one, a player thing without the
        // party flag is.
        if (netSession.IsServer() || netSession.IsClient()) return 0;
    }
    if (t->IsItem() && (static_cast<GameItem*>(t)->itemFlags & ITEM_FLAG_NOSAVE)) return 0;
    return 1;
}

// Returns 1 only after the new file has taken its final name. Each step is chained on ok, so after
// the first failure the remaining writes are skipped and the temporary file is deleted.
int worldSave_Write(const char* pPath, GameWorld* w, int bSaveGame)
{
    (void)bSaveGame;
    if (!STD_ASSERT(pPath) || !STD_ASSERT(w)) return 0;
    // The state is written whole beside the file it replaces and put in its
    // place only then: a full disk or a kill part way keeps the state the
    // location had when it was last left.
    char temp[STDFILE_PATH_LEN];
    // snprintf returns the length it needed, so a result as large as the buffer means the name was
    // cut, and the function leaves before opening a wrong file.
    if (std::snprintf(temp, sizeof temp, "%s.new", pPath) >= static_cast<int>(sizeof temp)) return 0;
    const StdFileHandle f = stdFile_OpenFullPath(temp, "wb");
    if (!f) return 0;
    // The rename and the delete below use the path reported for the open handle, not temp.
    char written[STDFILE_PATH_LEN];
    stdFile_GetPath(f, written);
    bool ok = true;
    StdByteWriter b;
    b.U32(TAG_FILE);
    b.U32(WORLDSAVE_VERSION);
    // The number of sectors is not stored. The reader takes it from the world, and the checker
    // counts records until another tag comes.
    b.U32(TAG_SECTORS);
    for (uint32_t i = 0; i < w->numSectors; ++i) {
        const GameSector& s = w->aSectors[i];
        b.U32(TAG_SECTOR);
        b.U32(s.flags);
        b.U32(s.id);
        uint32_t n = 0;
        for (GameThing* r : s.aRegions)
            if (r) ++n;
        // Two counts share a word: regions in the low 16 bits, surface planes in the high 16. With
        // 3 regions and 5 planes the word is 0x50003. The readers use the low half only. Empty
        // region slots are not counted, so the count matches the GUIDs written next.
        b.U32(n | static_cast<uint32_t>(s.numSurfacePlanes) << 16);
        for (GameThing* r : s.aRegions)
            if (r) b.U32(r->GetGUID());
    }
    b.U32(TAG_STARTS);
    PutStarts(b, w, w->aStartPoints, w->numStartPoints);
    PutStarts(b, w, w->aConversationPoints, w->numConversationPoints);
    b.U32(TAG_PLACED);
    b.U32(w->numPlacedPoints);
    for (uint32_t i = 0; i < w->numPlacedPoints; ++i) {
        const GamePlacedPoint& p = w->aPlacedPoints[i];
        b.I32(IndexOf(w, p.pInSector));
        b.Bytes(p.kept1, sizeof p.kept1);
        b.F32(p.position.x);
        b.F32(p.position.y);
        b.F32(p.position.z);
        b.Bytes(p.kept2, sizeof p.kept2);
    }
    // The buffer must reach the file before the scenes, which are written through the handle and
    // would otherwise land in front of it.
    ok = Put(b, f);
    // When the active scene is the static one, the second slot is null and written as absent, so
    // the scene is not stored twice. The reader then uses the first scene for both.
    GameScene* scenes[2] = {w->pStaticScene, w->pActiveScene != w->pStaticScene ? w->pActiveScene : nullptr};
    for (GameScene* s : scenes) {
        StdByteWriter h;
        h.U32(TAG_SCENE);
        h.U32(s ? 1 : 0);
        // An absent scene still writes its tag and a 0, so there are two scene sections whatever
        // the world holds.
        ok = ok && Put(h, f) && (!s || gameSave_SaveScene(s, f));
    }
    // Collected first because the count goes before the records. The captures are later taken from
    // this same list, so they belong to things that are in the file.
    std::vector<GameThing*> saved;
    for (GameThing* t = w->pWorldThings; t; t = t->pNextInWorld)
        if (worldSave_ShouldSaveThing(t)) saved.push_back(t);
    StdByteWriter h;
    h.U32(TAG_THINGS);
    h.U32(static_cast<uint32_t>(saved.size()));
    ok = ok && Put(h, f);
    for (GameThing* t : saved) ok = ok && gameSave_WriteThing(t, f);
    StdByteWriter tc;
    tc.U32(TAG_TIMERS);
    uint32_t numTimers = 0;
    // The list is walked once for the count and once for the records; both passes must take the
    // same timers.
    for (CodexTimer* t = codexMain_pTimers; t; t = t->pNext) ++numTimers;
    tc.U32(numTimers);
    for (CodexTimer* t = codexMain_pTimers; t; t = t->pNext) {
        tc.U32(t->pCodex ? t->pCodex->guid : 0);
        tc.I32(t->id);
        tc.U32(t->dueTime);
        for (float v : t->values) tc.F32(v);
    }
    tc.U32(TAG_CAPTURES);
    uint32_t numCaptures = 0;
    // Ended captures are left out here and again in the writing loop below. If the two tests
    // differed, the count would not match the records.
    for (GameThing* t : saved)
        for (CodexCapture* c = t->pCaptures; c; c = c->pNext)
            if (!c->bEnded) ++numCaptures;
    tc.U32(numCaptures);
    for (GameThing* t : saved)
        for (CodexCapture* c = t->pCaptures; c; c = c->pNext) {
            if (c->bEnded) continue;
            tc.U32(t->GetGUID());
            tc.U32(c->pScript ? c->pScript->guid : 0);
            tc.I32(c->argument);
        }
    // The sync has to succeed before the rename, so the old state is not replaced by data that may
    // not have reached the disk.
    ok = ok && Put(tc, f) && mainSave_Sync(f);
    stdFile_Close(f);
    char target[STDFILE_PATH_LEN];
    stdString_Copy(target, sizeof target, written);
    const size_t n = std::strlen(target);
    // The final name is the written one without its last four characters: "a/b.ksw.new" becomes
    // "a/b.ksw". The length test makes sure a name is left after the cut.
    ok = ok && n > 4 && std::strcmp(target + n - 4, ".new") == 0;
    if (ok) target[n - 4] = 0;
    ok = ok && platFile_Rename(written, target);
    if (!ok) {
        platFile_Delete(written);
        platFile_FlushCache();
        return 0;
    }
    platFile_FlushCache();
    // Finds the last separator of either kind and cuts the name there, leaving the folder to be
    // synced after the rename. A name without a separator skips this.
    char* slash = nullptr;
    for (char* c = target; *c; ++c)
        if (*c == '/' || *c == '\\') slash = c;
    if (slash) {
        *slash = 0;
        platFile_SyncFolder(target);
    }
    return 1;
}

// Needs a world whose sectors are already in place, since their number tells how many records to
// expect. Failing to open the file returns 0 without a recorded reason; the later failures go
// through Refuse.
int worldSave_Read(const char* pPath, GameWorld* w)
{
    if (!STD_ASSERT(pPath) || !STD_ASSERT(w)) return 0;
    const StdFileHandle f = stdFile_OpenFullPath(pPath, "rb");
    if (!f) return 0;
    // Lives until the function returns, and being declared before the closer it ends after the
    // file is closed.
    const MainSaveReading reading(pPath);
    // The size is the position after seeking to the end. If that fails the cursor is given a
    // length of 0.
    long size = -1;
    if (stdFile_Seek(f, 0, 2)) size = stdFile_Tell(f);
    stdFile_Seek(f, 0, 0);
    GameSaveCursor in(f, size < 0 ? 0 : size);
    // Closes the file on each of the many early returns below.
    struct Closer {
        StdFileHandle h;
        ~Closer() { stdFile_Close(h); }
    } closer{f};
    mainSave_lastError[0] = 0;

    if (!in.Tag(TAG_FILE)) return Refuse(pPath, "file tag", in);
    const uint32_t version = in.U32();
    if (in.Ok() && (version < 1 || version > WORLDSAVE_VERSION)) in.Fail("a format this program does not read");
    // The cursor carries the version into the gameSave readers that are handed it.
    in.SetVersion(version);
    if (!in.Ok()) return Refuse(pPath, "format", in);

    // Sectors: checked whole before anything is changed.
    if (!in.Tag(TAG_SECTORS)) return Refuse(pPath, "sectors", in);
    // One entry for each sector of the world. If the file holds 10 and the world 12, the eleventh
    // tag read is TAG_STARTS and the file is refused.
    std::vector<uint32_t> flags(w->numSectors);
    std::vector<std::vector<uint32_t>> regions(w->numSectors);
    for (uint32_t i = 0; i < w->numSectors; ++i) {
        if (!in.Tag(TAG_SECTOR)) return Refuse(pPath, "sectors", in);
        flags[i] = in.U32();
        in.U32();  // the id follows from the location and the index
        const uint32_t word = in.U32();
        const uint32_t n = word & 0xFFFF;
        if (in.Ok() && n > SECTOR_MAX_REGIONS) in.Fail("more region things than a sector holds");
        // Tested before the resize: n GUIDs of 4 bytes each must fit in what is left of the file.
        if (in.Ok() && static_cast<long>(n) * 4 > in.Left()) in.Fail("the region list runs past the file");
        if (!in.Ok()) return Refuse(pPath, "sectors", in);
        regions[i].resize(n);
        // Only the GUIDs are kept for now, because the things they name are restored further down.
        for (uint32_t& g : regions[i]) g = in.U32();
    }
    std::vector<GameStartPoint> starts, talks;
    if (!in.Tag(TAG_STARTS) || !GetStarts(in, w, starts) || !GetStarts(in, w, talks))
        return Refuse(pPath, "start points", in);
    std::vector<GamePlacedPoint> placed;
    uint32_t numPlaced = 0;
    if (!in.Tag(TAG_PLACED) || !in.Count(numPlaced, PLACED_BYTES, MAX_POINTS)) return Refuse(pPath, "placed points", in);
    placed.resize(numPlaced);
    for (GamePlacedPoint& p : placed) {
        // Fields the file does not carry, pFloor among them, start out as zero.
        std::memset(static_cast<void*>(&p), 0, sizeof p);
        if (!SectorFrom(in, w, &p.pInSector)) return Refuse(pPath, "placed points", in);
        in.Bytes(p.kept1, sizeof p.kept1);
        p.position.x = in.F32();
        p.position.y = in.F32();
        p.position.z = in.F32();
        in.Bytes(p.kept2, sizeof p.kept2);
    }
    if (!in.Ok()) return Refuse(pPath, "placed points", in);
    // The floor under each point is found again, as the scene reader finds
    // it: the walkers that stroll between the points stand on it.
    for (GamePlacedPoint& p : placed) p.pFloor = simCollision_FindFloorSurface(p.position, nullptr, p.pInSector, 0.0f, nullptr);
    // From here on the world itself is changed, and a refusal in a later section does not bring
    // the old values back.
    for (uint32_t i = 0; i < w->numSectors; ++i) w->aSectors[i].flags = flags[i];
    Replace(w->aStartPoints, w->numStartPoints, starts);
    Replace(w->aConversationPoints, w->numConversationPoints, talks);
    Replace(w->aPlacedPoints, w->numPlacedPoints, placed);

    GameScene* scenes[2] = {nullptr, nullptr};
    // Taken by reference so the result lands in the array and the first slot can be told by its
    // address. The static scene is assigned even when it is null.
    for (GameScene*& s : scenes) {
        if (!in.Tag(TAG_SCENE)) return Refuse(pPath, "scenes", in);
        const uint32_t present = in.U32();
        if (in.Ok() && present > 1) in.Fail("a scene flag that is neither 0 nor 1");
        if (!in.Ok()) return Refuse(pPath, "scenes", in);
        if (present && !(s = gameSave_NewScene(in, w))) return Refuse(pPath, "scenes", in);
        if (&s == &scenes[0]) w->pStaticScene = s;
    }
    w->pActiveScene = scenes[1] ? scenes[1] : scenes[0];

    // Scripts made from here on are the ones this file brings back.
    const uint32_t firstOwnScript = codexMain_lastSerial + 1;
    uint32_t numThings = 0;
    if (!in.Tag(TAG_THINGS) || !in.Count(numThings, 8, GAMESAVE_MAX_RECORD)) return Refuse(pPath, "things", in);
    for (uint32_t i = 0; i < numThings; ++i) {
        int skipped = 0;
        GameThing* t = gameSave_RestoreThing(in, w, scenes[1], &skipped);
        // Null with skipped set is a record passed over, and the loop goes on; null without it
        // refuses the file.
        if (!t && !skipped) return Refuse(pPath, "things", in);
        // A party member comes back to no world for the party to place; the
        // party is saved with the game, so one here is damage, and kept it
        // would live on outside every world.
        if (t && !t->GetWorld()) {
            char named[256];
            mainSave_NameForPlayer(pPath, named, sizeof named);
            stdDebug_Printf(named, 0, "a party member's record is passed over\n");
            t->Delete();
        }
    }

    // The file holds every timer that ran when it was written. A script that
    // outlived the location (the chronicle's, a party member's) kept its own
    // timers meanwhile: those of the file would fire twice, or fire again
    // after they fired. Only the scripts this file brings back take theirs,
    // unless a saved game has just made its scripts, which have none yet.
    const bool allTimers = mainSave_bTimersPending != 0;
    uint32_t numTimers = 0;
    // A timer takes 28 bytes: GUID, id and due time at 4 each, and four floats.
    if (!in.Tag(TAG_TIMERS) || !in.Count(numTimers, 28, MAX_TIMERS)) return Refuse(pPath, "script timers", in);
    for (uint32_t i = 0; i < numTimers; ++i) {
        const uint32_t guid = in.U32();
        const int32_t id = in.I32();
        const uint32_t due = in.U32();
        float values[4];
        for (float& v : values) v = in.F32();
        // The whole record is read before the script is looked up, so a timer that is dropped
        // still moves the cursor on to the next. A script that is not found drops its timer
        // without refusing the file.
        CodexScript* s = in.Ok() ? codexMain_FindScript(guid) : nullptr;
        if (s && (allTimers || s->serial >= firstOwnScript)) codexMain_AddTimer(s, id, due, values);
    }
    uint32_t numCaptures = 0;
    if (!in.Tag(TAG_CAPTURES) || !in.Count(numCaptures, 12, MAX_CAPTURES)) return Refuse(pPath, "script captures", in);
    for (uint32_t i = 0; i < numCaptures; ++i) {
        const uint32_t thing = in.U32();
        const uint32_t script = in.U32();
        const int32_t arg = in.I32();
        GameThing* t = in.Ok() ? gameThing_FindByGUID(thing) : nullptr;
        CodexScript* s = in.Ok() ? codexMain_FindScript(script) : nullptr;
        // A capture needs both its thing and its script; if either was not restored it is dropped
        // quietly.
        if (t && s) codexMain_Capture(s, t, arg);
    }
    if (!in.Ok()) return Refuse(pPath, "script captures", in);
    // Cleared only after the timers and captures have been read in full; a refusal before this
    // leaves it set.
    mainSave_bTimersPending = 0;

    gameSave_RelinkWorld(w, 1, in);
    // The region lists are rebuilt from empty and closed up. For GUIDs 7, 0 and 9 where 9 is not
    // found, the sector gets one region. The count was held to SECTOR_MAX_REGIONS when it was
    // read.
    for (uint32_t i = 0; i < w->numSectors; ++i) {
        GameSector& s = w->aSectors[i];
        std::memset(s.aRegions, 0, sizeof s.aRegions);
        s.numRegions = 0;
        for (uint32_t g : regions[i]) {
            GameThing* t = g ? gameThing_FindByGUID(g) : nullptr;
            if (t) s.aRegions[s.numRegions++] = t;
        }
    }
    return 1;
}

namespace {

// A scene section passed over: its names must end inside their fields and
// its template file count fit the scene's table.
bool SkipScene(GameSaveCursor& in)
{
    char name[32];
    if (!in.Tag(GAMESAVE_TAG_SCENE)) return false;
    uint32_t n = 0;
    // The record size is 0 because no list follows this number; only its upper limit is tested.
    if (!in.Count(n, 0, 65536)) return false;
    in.U32();
    in.U32();
    for (int i = 0; i < 3; ++i)
        if (!in.Name(name, 32)) return false;
    // Nine 4-byte fields, 36 bytes, whose values are not checked.
    for (int i = 0; i < 1 + 3 + 3 + 2; ++i) in.U32();
    if (!in.Name(name, 32) || !in.Name(name, 32)) return false;
    uint32_t files = 0;
    if (!in.Count(files, 32, SCENE_MAX_TEMPLATEFILES)) return false;
    for (uint32_t i = 0; i < files; ++i)
        if (!in.Name(name, 32)) return false;
    in.U32();
    if (!in.Name(name, 32)) return false;
    in.U32();
    if (!in.Name(name, 32)) return false;
    in.U32();
    return in.Ok();
}

// A counted list of fixed records passed over, its count bounded as its
// reader bounds it.
bool SkipRecords(GameSaveCursor& in, uint32_t recordBytes, uint32_t limit)
{
    uint32_t n = 0;
    if (!in.Count(n, recordBytes, limit)) return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(n) * recordBytes);
    return in.Bytes(bytes.data(), bytes.size());
}

// A counted list of points passed over, each one's sector -1 (none) or one
// of the level's.
bool SkipPoints(GameSaveCursor& in, uint32_t recordBytes, uint32_t sectors)
{
    uint32_t n = 0;
    if (!in.Count(n, recordBytes, MAX_POINTS)) return false;
    std::vector<uint8_t> rest(recordBytes - 4);
    for (uint32_t i = 0; i < n; ++i) {
        const int32_t s = in.I32();
        if (in.Ok() && s != -1 && (s < 0 || static_cast<uint32_t>(s) >= sectors)) return in.Fail("a sector index out of range");
        if (!in.Bytes(rest.data(), rest.size())) return false;
    }
    return in.Ok();
}

}  // namespace

// Follows the reader section by section but makes no objects, so GUIDs are not looked up. A pass
// means the shape holds, not that each script or thing named can be found.
int worldSave_Check(const char* pPath, int32_t levelSectors)
{
    if (!STD_ASSERT(pPath)) return 0;
    const StdFileHandle f = stdFile_OpenFullPath(pPath, "rb");
    if (!f) {
        mainSave_Refuse(pPath, "file", "the file does not open");
        return 0;
    }
    long size = -1;
    if (stdFile_Seek(f, 0, 2)) size = stdFile_Tell(f);
    stdFile_Seek(f, 0, 0);
    GameSaveCursor in(f, size < 0 ? 0 : size);
    struct Closer {
        StdFileHandle h;
        ~Closer() { stdFile_Close(h); }
    } closer{f};
    // Refuse returns false, so this gives 0 each time, the function's own failure value.
    auto refuse = [&](const char* pSection) { return Refuse(pPath, pSection, in) ? 1 : 0; };
    if (!in.Tag(TAG_FILE)) return refuse("file tag");
    const uint32_t version = in.U32();
    if (in.Ok() && (version < 1 || version > WORLDSAVE_VERSION)) in.Fail("a format this program does not read");
    if (!in.Ok()) return refuse("format");
    in.SetVersion(version);
    // The sector count is the level's: the records run up to the next tag.
    if (!in.Tag(TAG_SECTORS)) return refuse("sectors");
    // Reads one tag ahead. With two sectors the tags are 22, 22, 20: the loop ends with sectors at
    // 2 and the start tag already taken, which is why it is compared below and not read again with
    // in.Tag.
    uint32_t tag = in.U32(), sectors = 0;
    for (; in.Ok() && tag == TAG_SECTOR; tag = in.U32(), ++sectors) {
        in.U32();
        in.U32();
        const uint32_t n = in.U32() & 0xFFFF;
        if (in.Ok() && n > SECTOR_MAX_REGIONS) in.Fail("more region things than a sector holds");
        if (in.Ok() && sectors >= 65536) in.Fail("more sectors than a level holds");
        for (uint32_t i = 0; i < n && in.Ok(); ++i) in.U32();
    }
    if (in.Ok() && tag != TAG_STARTS) in.Fail("the start points do not follow the sectors");
    // Any negative levelSectors turns this comparison off.
    if (in.Ok() && levelSectors >= 0 && sectors != static_cast<uint32_t>(levelSectors))
        in.Fail("a count of sectors that is not its level's");
    if (!in.Ok()) return refuse("sectors");
    // Every point names its sector as the reader finds it in the level, whose
    // count of sectors is the file's own.
    if (!SkipPoints(in, START_BYTES, sectors) || !SkipPoints(in, START_BYTES, sectors)) return refuse("start points");
    if (!in.Tag(TAG_PLACED) || !SkipPoints(in, PLACED_BYTES, sectors)) return refuse("placed points");
    for (int i = 0; i < 2; ++i) {
        if (!in.Tag(TAG_SCENE)) return refuse("scenes");
        const uint32_t present = in.U32();
        if (in.Ok() && present > 1) in.Fail("a scene flag that is neither 0 nor 1");
        if (!in.Ok() || (present && !SkipScene(in))) return refuse("scenes");
    }
    // Each thing record by its length, its head checked as the reader does.
    uint32_t numThings = 0;
    if (!in.Tag(TAG_THINGS) || !in.Count(numThings, 8, GAMESAVE_MAX_RECORD)) return refuse("things");
    for (uint32_t i = 0; i < numThings; ++i)
        if (!gameSave_CheckThing(in)) return refuse("things");
    if (!in.Tag(TAG_TIMERS) || !SkipRecords(in, 28, MAX_TIMERS)) return refuse("script timers");
    if (!in.Tag(TAG_CAPTURES) || !SkipRecords(in, 12, MAX_CAPTURES)) return refuse("script captures");
    // A longer file is refused here, while worldSave_Read stops after the captures without looking
    // at what is left.
    if (in.Left() != 0) {
        in.Fail("bytes follow the last section");
        return refuse("end");
    }
    return 1;
}

// Passes the id on to the running chronicle; no state of the save code is involved.
GameSector* worldSave_GetSectorByID(uint32_t id)
{
    return gameChronicle.GetSectorById(id);
}
