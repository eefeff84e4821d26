/*
 * Keeps a chronicle's table of locations, joined by numbered exits, and builds or destroys the
 * worlds behind them. The table comes from a text file (Load) or a saved game (Restore); both then
 * read the metafile for strings, templates, voices and storyteller lists. A location is loaded
 * while its pWorld is set: LoadLocation prefers a saved state file and falls back on the level,
 * and once numLoaded passes the limit UnloadOldLocations drops the least recently used ones. Scene
 * changes are only noted when asked for and carried out later by ApplySceneChanges. Script
 * instances and their class names lie in two arrays under the same index, which saving relies on.
 */
#include "Game/Gamelib/gameChronicle.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Game/Codex/codexMain.h"
#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameMessage.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameScene.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameVoice.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainSave.h"
#include "Game/Main/mainSequence.h"
#include "Game/Services/netServices.h"
#include "Game/RPG/rpgConversation.h"
#include "Game/RPG/rpgParty.h"
#include "Game/RPG/rpgQuest.h"
#include "Game/RPG/rpgText.h"
#include "Game/Sim/simAnimate.h"
#include "Game/Sim/simCamera.h"
#include "Game/Services/cuiServices.h"
#include "Game/World/worldSave.h"
#include "Gameutil/gameString.h"
#include "Gameutil/gameutilTemplate.h"
#include "base/stdBytes.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdString.h"

GameChronicle gameChronicle = {};
// These limits are read afresh through MaxLoaded at each load, so a changed value takes effect
// when the next location is loaded, not at once.
uint32_t gameChronicle_maxOpenLocations = GAMECHRONICLE_MAXLOADED;
uint32_t gameChronicle_maxOpenLocationsHost = GAMECHRONICLE_MAXLOADED_HOST;

namespace {

// Class names of the chronicle's scripts, kept beside the instances so that a
// saved game can name them.
char g_aScriptClasses[GAMECHRONICLE_MAXSCRIPTS][32];

using Tokens = std::vector<std::string>;

// A refused line of a text file: the file and line are named so that the
// author can find it.
void Refuse(const char* pFile, int line, const char* pWhy, const std::string& token = std::string())
{
    if (token.empty()) stdDebug_Printf(pFile, line, "%s\n", pWhy);
    else stdDebug_Printf(pFile, line, "%s \"%s\"\n", pWhy, token.c_str());
}

// Runs of separators count as one, so no token is ever empty: "exit  Inn, 2" gives "exit", "Inn"
// and "2". There is no quoting, so a name in these files cannot contain a blank or a comma, and a
// field cannot be left out by writing two commas.
Tokens Split(const char* pLine, const char* pSeparators)
{
    Tokens out;
    const char* p = pLine;
    while (*p) {
        while (*p && std::strchr(pSeparators, *p)) ++p;
        // Separators at the end of the line lead here; without this test they would add an empty
        // last token.
        if (!*p) break;
        const char* start = p;
        while (*p && !std::strchr(pSeparators, *p)) ++p;
        out.emplace_back(start, p);
    }
    return out;
}

// Reads a text file line by line: each line of at most 511 characters goes to
// the handler with its number. A longer line is refused whole (its rest is
// read over up to its newline), never cut into pieces that would read as
// lines of their own.
template <typename Handler>
void ReadLines(StdFileHandle h, const char* pFile, Handler handle)
{
    // Room for 511 characters, the newline and the closing zero.
    char line[GAMECHRONICLE_LINE_LEN + 2];
    int number = 0;
    while (stdFile_Gets(line, sizeof line, h)) {
        ++number;
        size_t n = std::strlen(line);
        bool bEnded = n > 0 && line[n - 1] == '\n';
        // A full buffer without a newline holds 512 characters and is refused, while 511
        // characters and a newline also make 512 but are accepted. A last line that ends with the
        // file instead of a newline passes as long as it is short enough. A carriage return counts
        // as one of the 511.
        if (!bEnded && n > GAMECHRONICLE_LINE_LEN) {
            char rest[128];
            // Stops at the newline of the long line, or at the end of the file if it has none, so
            // the next line starts clean and the numbering stays right.
            while (stdFile_Gets(rest, sizeof rest, h)) {
                size_t m = std::strlen(rest);
                if (m > 0 && rest[m - 1] == '\n') break;
            }
            Refuse(pFile, number, "line longer than 511 characters refused");
            continue;
        }
        while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
        handle(line, number);
    }
}

// The name with its extension replaced (or added); false when the whole
// name does not fit, so a cut name never opens some other file.
bool WithExtension(char* out, size_t size, const char* pName, const char* pExt)
{
    char base[128];
    if (!stdString_Copy(base, sizeof base, pName)) return false;
    char* dot = std::strrchr(base, '.');
    // The dot is an extension only when it follows the last separator; a dot in a directory's name
    // must stay.
    char* sep = std::strrchr(base, '\\');
    if (!sep) sep = std::strrchr(base, '/');
    if (dot && (!sep || dot > sep)) *dot = 0;
    const size_t baseLen = std::strlen(base), extLen = std::strlen(pExt);
    // Counts the dot and needs one byte more for the closing zero: with 64 bytes and a
    // three-letter extension, a base of 59 characters fits (63 below 64) and one of 60 does not.
    if (baseLen + 1 + extLen >= size) return false;
    std::memcpy(out, base, baseLen);
    out[baseLen] = '.';
    std::memcpy(out + baseLen + 1, pExt, extLen + 1);
    return true;
}

// Opens a chronicle's text file under its name with the extension given; a
// file that does not open is reported.
StdFileHandle OpenText(char* fileName, size_t size, const char* pName, const char* pExt, const char* pWhat)
{
    // On this path fileName is left as an empty string, so nothing after the call can use a
    // half-made name.
    if (!WithExtension(fileName, size, pName, pExt)) {
        stdDebug_Printf(pName, 0, "the %s's name is too long\n", pWhat);
        fileName[0] = 0;
        return 0;
    }
    StdFileHandle h = stdFile_Open(fileName, "rb", FILE_CATEGORY_CHRONICLES);
    // Names are found without regard to case; what the file is told by
    // from here on ends as the modder's files do, in ".ksc", not ".KSC".
    stdString_ToLower(std::strrchr(fileName, '.'));
    if (!h) stdDebug_Printf(fileName, 0, "the %s does not open\n", pWhat);
    return h;
}

// Hexadecimal flags; false when the token is not a number.
bool ParseHex(const std::string& t, uint32_t* pOut)
{
    // Ten characters are enough for "0x" and eight digits. On failure the target is not written,
    // so a default set by the caller stands.
    if (t.empty() || t.size() > 10) return false;
    unsigned int v = 0;
    char extra = 0;
    // The extra %c catches anything behind the digits: "1F" converts one item and passes, "1Fz"
    // converts two and is refused.
    if (std::sscanf(t.c_str(), "%x%c", &v, &extra) != 1) return false;
    *pOut = v;
    return true;
}

// A decimal number below limit; false otherwise.
bool ParseIndex(const std::string& t, uint32_t limit, uint32_t* pOut)
{
    // Nine digits reach 999999999 at most, so the sum below cannot overflow 32 bits and needs no
    // check of its own.
    if (t.empty() || t.size() > 9) return false;
    uint32_t v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint32_t>(c - '0');
    }
    if (v >= limit) return false;
    *pOut = v;
    return true;
}

// Refuses a name that does not fit instead of cutting it, and leaves the field untouched then. A
// field of 32 takes up to 31 characters.
bool CopyName(char* out, size_t size, const std::string& t)
{
    if (t.size() >= size) return false;
    std::memcpy(out, t.c_str(), t.size() + 1);
    return true;
}

// The limit depends on the role in the session, because a host may have players in several
// locations at the same time.
uint32_t MaxLoaded()
{
    return netSession.IsServer() ? gameChronicle_maxOpenLocationsHost : gameChronicle_maxOpenLocations;
}

// The state file is named by the location's index, not its name: location 5 is kept in
// location_5.ksw. A saved state therefore belongs to a fixed order of locations in the chronicle.
void StatePath(char* out, size_t size, uint32_t location)
{
    std::snprintf(out, size, "%s\\location_%u.ksw", mainSave_GetCurrentDir(), location);
}

// Keeps, in every sector, only the region slots that belong to the static
// scene, moved to the front in their order: the active scene's regions are
// about to go, and a slot left between them would point into the freed scene.
// Things in the sector keep the bits of the regions they stay in.
void TrimRegionsToStaticScene(GameWorld* pWorld)
{
    // Has to run while the active scene still exists, since it reads each region's pScene to
    // decide whether the slot stays. With no static scene, all slots are emptied.
    GameScene* pStatic = pWorld->pStaticScene;
    for (uint32_t k = 0; k < pWorld->numSectors; ++k) {
        GameSector& sec = pWorld->aSectors[k];
        // Maps an old slot to its new one; SECTOR_MAX_REGIONS means the region is dropped. With
        // static regions in slots 0 and 2 and an active one in slot 1, the map is 0, dropped, 1.
        uint32_t remap[SECTOR_MAX_REGIONS];
        GameThing* kept[SECTOR_MAX_REGIONS] = {};
        uint32_t numKept = 0;
        for (uint32_t i = 0; i < SECTOR_MAX_REGIONS; ++i) {
            remap[i] = SECTOR_MAX_REGIONS;
            GameThing* r = sec.aRegions[i];
            if (!r || !pStatic || r->pScene != pStatic) continue;
            remap[i] = numKept;
            kept[numKept++] = r;
        }
        // Copying the whole array back also clears the slots behind the kept ones, as kept starts
        // out filled with nulls.
        for (uint32_t i = 0; i < SECTOR_MAX_REGIONS; ++i) sec.aRegions[i] = kept[i];
        sec.numRegions = static_cast<uint16_t>(numKept);
        for (GameThing* t = sec.pThings; t; t = t->pNextInSector) {
            // Rebuilt from nothing through the same map. In the example above, bits 101 become
            // 011, and bits 110 become 010: the dropped region's bit disappears and slot 2 moves
            // to slot 1.
            uint32_t bits = 0;
            for (uint32_t i = 0; i < SECTOR_MAX_REGIONS; ++i)
                if ((t->regionBits & (1u << i)) && remap[i] < SECTOR_MAX_REGIONS) bits |= 1u << remap[i];
            t->regionBits = bits;
        }
    }
}

// Reads exactly n bytes of a save stream.
bool ReadChunk(uint32_t file, size_t n, std::vector<uint8_t>& out)
{
    // Zero bytes succeed without touching the file, which a location without exits relies on. A
    // short read is a failure, though out has already been given its full size.
    out.resize(n);
    return n == 0 || stdFile_Read(out.data(), 1, n, file) == n;
}

// A text field of a saved record: refused when it does not end inside the field.
bool ReadName(StdByteReader& r, char* out, size_t field)
{
    // Tested first, because the next line scans up to field bytes from the reader's place.
    if (!r.CanHold(1, field)) return false;
    // strnlen gives field itself when it finds no closing zero, so a 32-byte field is accepted
    // with at most 31 characters.
    if (strnlen(reinterpret_cast<const char*>(r.Here()), field) >= field) return false;
    return r.FixedString(out, field, field);
}

}  // namespace

// --- records -----------------------------------------------------------------------

int32_t GameLocation::GetExit(uint32_t exit, uint32_t* pToEntry) const
{
    // An exit that is out of range, closed or without a destination gives -1. In the last case
    // pToEntry has been written all the same, so the result must be tested before the entry is
    // used.
    if (exit >= numExits || exit >= GAMELOCATION_MAXEXITS) return -1;
    const GameLocationExit& e = aExits[exit];
    if (e.flags & GAMELOCATION_EXIT_CLOSED) return -1;
    if (pToEntry) *pToEntry = e.toEntry;
    return e.toLocation;
}

// Wipes the record without releasing anything: worlds, scenes and scripts still held would be
// lost, so Reset destroys them before it comes here. The exits are then set to -1 one by one,
// because a zeroed toLocation would lead to location 0.
void GameChronicle::Clear()
{
    std::memset(this, 0, sizeof *this);
    for (GameLocation& l : aLocations)
        for (GameLocationExit& e : l.aExits) e = {0, -1, 0};
    std::memset(g_aScriptClasses, 0, sizeof g_aScriptClasses);
}

// Destroys what the chronicle holds and leaves it empty. Load and Restore both start with it, so
// neither builds on the remains of an earlier chronicle.
void GameChronicle::Reset()
{
    for (GameLocation& l : aLocations) {
        // The scene goes before its world, and the world's own pointer to it is cleared in
        // between, so that Destroy does not meet a scene already freed.
        if (l.pScene) gameScene_Destroy(l.pScene);
        l.pScene = nullptr;
        if (l.pWorld) {
            l.pWorld->pActiveScene = nullptr;
            l.pWorld->Destroy();
        }
        l.pWorld = nullptr;
        l.flags = 0;
    }
    // A slot can be null: Restore keeps the place of a script that could not be brought back.
    for (uint32_t i = 0; i < numScripts && i < GAMECHRONICLE_MAXSCRIPTS; ++i)
        if (aScripts[i]) codexMain_DestroyScript(aScripts[i]);
    Clear();
    // The storyteller's lists are the running chronicle's; a chronicle read
    // only for its list data leaves them alone.
    if (this == &gameChronicle) {
        cuiSTObjectPane_FreeTemplateTree();
        cuiSTScenePane_ClearScenes();
    }
}

// Has to come before LoadMetafile, whose "kss" and "kst" lines fill the storyteller's lists;
// called after it, this would throw away the scenes just read.
void GameChronicle::ResetStoryteller()
{
    if (this != &gameChronicle) return;
    cuiSTScenePane_ClearScenes();
    cuiSTObjectPane_BuildTemplateTree();
}

// Null for a number past the chronicle's locations. The second test keeps the index inside the
// array whatever numLocations holds.
GameLocation* GameChronicle::GetLocation(uint32_t location)
{
    if (location >= numLocations || location >= GAMECHRONICLE_MAXLOCATIONS) return nullptr;
    return &aLocations[location];
}

// Null both for an unknown location and for one that is not loaded; callers that need to tell them
// apart use GetLocation.
GameWorld* GameChronicle::GetWorld(uint32_t location)
{
    GameLocation* l = GetLocation(location);
    return l ? l->pWorld : nullptr;
}

// Compares without regard to case and returns the first match, so a second location of the same
// name cannot be reached by name. While Load is reading, only the locations of earlier lines are
// found.
int32_t GameChronicle::FindLocation(const char* pName) const
{
    if (!pName) return -1;
    for (uint32_t i = 0; i < numLocations && i < GAMECHRONICLE_MAXLOCATIONS; ++i)
        if (stdString_CompareNoCase(aLocations[i].name, pName) == 0) return static_cast<int32_t>(i);
    return -1;
}

int32_t GameChronicle::FindLocationByWorld(const GameWorld* pWorld) const
{
    // Unloaded locations hold a null pWorld, so a null argument would otherwise match the first of
    // them.
    if (!pWorld) return -1;
    for (uint32_t i = 0; i < numLocations && i < GAMECHRONICLE_MAXLOCATIONS; ++i)
        if (aLocations[i].pWorld == pWorld) return static_cast<int32_t>(i);
    return -1;
}

// The upper 16 bits of the id are the location and the lower 16 the index in its world: 0x00030007
// is sector 7 of location 3. The result is null while that location is not loaded.
GameSector* GameChronicle::GetSectorById(uint32_t id)
{
    GameWorld* w = GetWorld(id >> 16);
    const uint32_t index = id & 0xFFFF;
    if (!w || index >= w->numSectors) return nullptr;
    return &w->aSectors[index];
}

// --- flags -------------------------------------------------------------------------

uint32_t GameChronicle::GetChronicleFlag(uint32_t n) const
{
    if (n >= GAMECHRONICLE_NUMFLAGS) return 0;
    // Flags are packed 32 to a word: flag 37 is bit 5 of word 1 (37 >> 5 is 1, 37 & 31 is 5).
    return (aFlags[n >> 5] >> (n & 31)) & 1;
}

// Returns the value from before the call, so a caller can tell whether the flag was newly set. A
// number out of range changes nothing and also gives 0.
uint32_t GameChronicle::SetChronicleFlag(uint32_t n)
{
    if (n >= GAMECHRONICLE_NUMFLAGS) return 0;
    uint32_t was = GetChronicleFlag(n);
    aFlags[n >> 5] |= 1u << (n & 31);
    return was;
}

uint32_t GameChronicle::ClearChronicleFlag(uint32_t n)
{
    if (n >= GAMECHRONICLE_NUMFLAGS) return 0;
    uint32_t was = GetChronicleFlag(n);
    aFlags[n >> 5] &= ~(1u << (n & 31));
    return was;
}

// The result is the value before the flip, not the new one.
uint32_t GameChronicle::ToggleChronicleFlag(uint32_t n)
{
    if (n >= GAMECHRONICLE_NUMFLAGS) return 0;
    uint32_t was = GetChronicleFlag(n);
    aFlags[n >> 5] ^= 1u << (n & 31);
    return was;
}

void GameChronicle::ClearAllChronicleFlags()
{
    std::memset(aFlags, 0, sizeof aFlags);
}

// --- chronicle and metafile ----------------------------------------------------------

int GameChronicle::Load(const char* pName, int bNoScripts)
{
    // Done even when the name turns out to be missing or its file does not open, so a failed load
    // leaves an empty chronicle and not the previous one.
    Reset();
    if (!pName || !*pName) return 0;
    char fileName[64];
    StdFileHandle h = OpenText(fileName, sizeof fileName, pName, "KSC", "chronicle");
    if (!h) return 0;
    stdString_Copy(name, sizeof name, pName);
    {
        // The title is looked up under the chronicle's name without its extension.
        char key[64];
        stdString_Copy(key, sizeof key, pName);
        if (char* dot = std::strrchr(key, '.')) *dot = 0;
        pTitle = gameString_Get(key);
    }

    ReadLines(h, fileName, [&](const char* pLine, int number) {
        // A comment sign counts only in the first column; after a blank, ";" becomes the first
        // word and is reported as an unknown keyword.
        if (pLine[0] == ';' || pLine[0] == '#') return;
        Tokens t = Split(pLine, " \r\t\n,");
        if (t.empty()) return;
        const char* key = t[0].c_str();
        if (stdString_CompareNoCase(key, "location") == 0) {
            if (t.size() < 6) return Refuse(fileName, number, "a location needs five names");
            if (numLocations >= GAMECHRONICLE_MAXLOCATIONS)
                return Refuse(fileName, number, "more than 128 locations: location refused", t[1]);
            // Filled in a copy and stored only when the whole line is good, so a refused line
            // leaves neither a partial entry nor a raised count. The copy also carries over the -1
            // exits set by Clear.
            GameLocation l = aLocations[numLocations];
            if (!CopyName(l.name, sizeof l.name, t[1]) || !CopyName(l.levelFile, sizeof l.levelFile, t[2]) ||
                !CopyName(l.sceneFile, sizeof l.sceneFile, t[3]) || !CopyName(l.mapName, sizeof l.mapName, t[4]) ||
                !CopyName(l.mapName2, sizeof l.mapName2, t[5]))
                return Refuse(fileName, number, "a location name is too long", t[1]);
            if (t.size() > 6 && !ParseHex(t[6], &l.flags))
                return Refuse(fileName, number, "location flags are not hexadecimal", t[6]);
            aLocations[numLocations++] = l;
        } else if (stdString_CompareNoCase(key, "exit") == 0) {
            // Example: "exit Inn 2 Street 5" leads from exit 2 of Inn to entry 5 of Street, and,
            // not being one-way, also from exit 5 of Street back to entry 2 of Inn. Exits and
            // entries share one numbering.
            if (t.size() < 5) return Refuse(fileName, number, "an exit needs two locations, an exit and an entry");
            // Both locations must already have been read, so exit lines have to follow the
            // location lines they name.
            const int32_t from = FindLocation(t[1].c_str());
            if (from < 0) return Refuse(fileName, number, "exit from an unknown location", t[1]);
            const int32_t to = FindLocation(t[3].c_str());
            if (to < 0) return Refuse(fileName, number, "exit to an unknown location", t[3]);
            uint32_t exit = 0, entry = 0, flags = 0;
            if (!ParseIndex(t[2], GAMELOCATION_MAXEXITS, &exit))
                return Refuse(fileName, number, "exit number outside 0..31", t[2]);
            if (!ParseIndex(t[4], GAMELOCATION_MAXEXITS, &entry))
                return Refuse(fileName, number, "exit entry outside 0..31", t[4]);
            if (t.size() > 5 && !ParseHex(t[5], &flags))
                return Refuse(fileName, number, "exit flags are not hexadecimal", t[5]);
            GameLocation& a = aLocations[from];
            GameLocation& b = aLocations[to];
            a.aExits[exit].toLocation = to;
            a.aExits[exit].toEntry = entry;
            if (flags & GAMELOCATION_EXIT_CLOSED) a.aExits[exit].flags |= GAMELOCATION_EXIT_CLOSED;
            // One more than the highest number in use, not a count of exits: exit 2 alone gives 3,
            // and slots 0 and 1 keep leading nowhere.
            if (a.numExits < exit + 1) a.numExits = exit + 1;
            // Raised for a one-way exit too. The entry's slot then exists, so SetExit, which
            // accepts only numbers below numExits, can give it a destination later.
            if (b.numExits < entry + 1) b.numExits = entry + 1;
            // The way back replaces whatever an earlier line put into that slot; of two lines for
            // the same exit, the later destination wins.
            if (!(flags & GAMELOCATION_EXIT_ONEWAY)) {
                b.aExits[entry].toLocation = from;
                b.aExits[entry].toEntry = exit;
                if (flags & GAMELOCATION_EXIT_CLOSED) b.aExits[entry].flags |= GAMELOCATION_EXIT_CLOSED;
            }
        } else if (stdString_CompareNoCase(key, "script") == 0) {
            if (bNoScripts || t.size() < 2) return;
            if (numScripts >= GAMECHRONICLE_MAXSCRIPTS)
                return Refuse(fileName, number, "more than 8 chronicle scripts: script refused", t[1]);
            // Checked before the script is made, since Save writes the class name into a field of
            // 32 bytes and Restore needs it whole to create the script again.
            if (t[1].size() >= sizeof g_aScriptClasses[0])
                return Refuse(fileName, number, "a script class name is too long", t[1]);
            const CodexNamer namer{fileName, number, "the chronicle's script line"};
            CodexScript* s = codexMain_CreateScript(t[1].c_str(), &namer);
            if (!s) return;
            // A script whose object cannot be made is destroyed by the host.
            if (!codexMain_InstantiateScript(s)) return;
            // Name and instance go into the same index, and the count rises only after both are
            // stored, so a line that fails earlier leaves no gap.
            CopyName(g_aScriptClasses[numScripts], sizeof g_aScriptClasses[0], t[1]);
            aScripts[numScripts++] = s;
        } else if (stdString_CompareNoCase(key, "portal") == 0 || stdString_CompareNoCase(key, "reviveloc") == 0) {
            // The two keywords are matched without regard to case and differ in their first
            // letter, so one character in either case is enough to tell them apart.
            const bool bPortal = key[0] == 'p' || key[0] == 'P';
            if (t.size() < 2) return Refuse(fileName, number, "a location is needed");
            const int32_t loc = FindLocation(t[1].c_str());
            if (loc < 0) return Refuse(fileName, number, "unknown location", t[1]);
            // An entry left out means 0. A chronicle without such a line keeps location 0 and
            // entry 0 from Clear.
            uint32_t entry = 0;
            if (t.size() > 2 && !ParseIndex(t[2], GAMELOCATION_MAXEXITS, &entry))
                return Refuse(fileName, number, "entry outside 0..31", t[2]);
            (bPortal ? portalLocation : reviveLocation) = static_cast<uint32_t>(loc);
            (bPortal ? portalEntry : reviveEntry) = entry;
        } else if (stdString_CompareNoCase(key, "metafile") == 0) {
            // Only remembered here; the metafile is read after the whole chronicle file, and not
            // at all when bNoScripts is set.
            if (t.size() < 2 || !CopyName(metafile, sizeof metafile, t[1]))
                return Refuse(fileName, number, "a metafile needs a name of up to 31 characters");
        } else if (stdString_CompareNoCase(key, "flags") == 0) {
            if (t.size() < 2 || !ParseHex(t[1], &infoFlags))
                return Refuse(fileName, number, "chronicle flags are not hexadecimal");
        } else {
            // Passed over as every line that fails is, but told: a misspelt
            // keyword would otherwise lose its location or exit unseen.
            Refuse(fileName, number, "unknown keyword, line ignored", t[0]);
        }
    });
    stdFile_Close(h);

    if (numLocations == 0) {
        stdDebug_Printf(fileName, 0, "the chronicle names no location\n");
        // Script lines may already have created instances by now; Reset destroys them.
        Reset();
        return 0;
    }
    // An exit past the last location leads nowhere.
    for (uint32_t i = 0; i < numLocations; ++i)
        for (GameLocationExit& e : aLocations[i].aExits)
            if (e.toLocation >= static_cast<int32_t>(numLocations)) e.toLocation = -1;
    // A chronicle read without scripts ends here with its table filled but without metafile or
    // player, and bActive stays 0.
    if (bNoScripts) return 1;

    ResetStoryteller();
    if (metafile[0]) LoadMetafile(metafile);
    // Comes after the metafile, because the template's name is set by its "player" line and the
    // templates themselves are read by its "kot" lines. Without a name, null is passed.
    rpgParty.CreateDefaultPlayer(playerTemplate[0] ? playerTemplate : nullptr);
    bActive = 1;
    return 1;
}

// Read by both Load and Restore, in each case after ResetStoryteller. The result tells only
// whether the file opened: a line that is refused is reported, the rest is still read, and 1 is
// returned.
int GameChronicle::LoadMetafile(const char* pName)
{
    rpgText_Reset();
    char fileName[64];
    StdFileHandle h = OpenText(fileName, sizeof fileName, pName, "KMF", "metafile");
    if (!h) return 0;
    ReadLines(h, fileName, [&](const char* pLine, int number) {
        if (pLine[0] == ';' || pLine[0] == '#' || (pLine[0] == '/' && pLine[1] == '/')) return;
        Tokens t = Split(pLine, " \r\t\n,");
        // A keyword without an argument is passed over silently, as a blank line is.
        if (t.size() < 2) return;
        const char* key = t[0].c_str();
        const char* arg = t[1].c_str();
        if (stdString_CompareNoCase(key, "kls") == 0) {
            if (!gameString_LoadFile(arg)) Refuse(fileName, number, "string table not read", t[1]);
        } else if (stdString_CompareNoCase(key, "kot") == 0) {
            if (!gameutilTemplate_LoadFile(arg)) Refuse(fileName, number, "template file not read", t[1]);
        } else if (stdString_CompareNoCase(key, "kvo") == 0) {
            if (!gameVoice_LoadFile(arg)) Refuse(fileName, number, "voice file not read", t[1]);
        } else if (stdString_CompareNoCase(key, "ktx") == 0) {
            rpgText_LoadFile(arg);
        } else if (stdString_CompareNoCase(key, "kst") == 0) {
            if (!cuiSTObjectPane_ReadShortList(arg)) Refuse(fileName, number, "short list not read", t[1]);
        } else if (stdString_CompareNoCase(key, "kss") == 0) {
            if (!cuiSTScenePane_ReadSceneList(arg)) Refuse(fileName, number, "scene list not read", t[1]);
        } else if (stdString_CompareNoCase(key, "player") == 0) {
            if (!CopyName(playerTemplate, sizeof playerTemplate, t[1]))
                Refuse(fileName, number, "a template name is too long", t[1]);
        } else if (stdString_CompareNoCase(key, "speaker") == 0) {
            if (!CopyName(speakerTemplate, sizeof speakerTemplate, t[1]))
                Refuse(fileName, number, "a template name is too long", t[1]);
        } else if (stdString_CompareNoCase(key, "cash") == 0) {
            // Takes up to three template names from a line, and further lines add to the list
            // until it is full. The names are looked up at once, so the "kot" file that defines
            // them must be named above this line; an unknown name is skipped without a message.
            for (size_t i = 1; i < t.size() && i <= 3; ++i) {
                GameTemplate* tpl = gameutilTemplate_Find(t[i].c_str());
                if (tpl && numCashTemplates < GAMECHRONICLE_MAXCASH) aCashTemplates[numCashTemplates++] = tpl;
            }
        } else {
            Refuse(fileName, number, "unknown keyword, line ignored", t[0]);
        }
    });
    stdFile_Close(h);
    return 1;
}

// --- loading and unloading ---------------------------------------------------------

int GameChronicle::LoadLocation(uint32_t location, int bRestoring)
{
    // The way in for a single player or a host; a client takes LoadLocationClient instead. Returns
    // 1 straight away when the world already exists.
    GameLocation* l = GetLocation(location);
    if (!STD_ASSERT(l) || !STD_ASSERT(!netSession.IsClient())) return 0;
    if (l->pWorld) return 1;
    const bool bHost = netSession.IsServer();
    // The session is held while the world is built. From here on each way out has to send the
    // matching release, as the failure below and the normal end both do.
    if (bHost) netSession.SendPause(0, 1);
    // A location that was left and saved comes back from its state file. With no such file, or one
    // that cannot be read, it is built from its level and scene.
    if (!LoadLocationState(location, bRestoring)) {
        l->pWorld = mainSequence_LoadLevel(l->levelFile, 0, location);
        if (!l->pWorld) {
            stdDebug_Printf(l->levelFile, 0, "the level of location %u (%s) does not load\n", location, l->name);
            if (bHost) netSession.SendPause(0, 0);
            return 0;
        }
        l->pScene = gameScene_Load(l->sceneFile, l->pWorld);
        // A missing scene is reported but does not fail the load: the location stays loaded with a
        // null pScene. An empty scene name is not reported.
        if (!l->pScene && l->sceneFile[0])
            stdDebug_Printf(l->sceneFile, 0, "the scene of location %u (%s) does not load\n", location, l->name);
        // Location and world hold the same scene pointer, and the two must be changed together;
        // ReloadScene and UnloadLocation do so as well.
        l->pWorld->pActiveScene = l->pScene;
    }
    l->flags |= GAMELOCATION_FLAG_LOADED;
    l->lastUsed = stdClock.gameTime;
    ++numLoaded;
    // The new location is already counted here, and is passed along so that it is not itself
    // chosen for unloading.
    if (numLoaded > MaxLoaded()) UnloadOldLocations(location);
    if (bHost) netSession.SendPause(0, 0);
    return 1;
}

// The client's counterpart of LoadLocation: it looks for no saved state and sends no pause, but
// builds from level and scene and keeps the same count and limit.
int GameChronicle::LoadLocationClient(uint32_t location)
{
    GameLocation* l = GetLocation(location);
    if (!l) return 0;
    // Entering is a use: the locations left longest ago are the first to go.
    l->lastUsed = stdClock.gameTime;
    if (l->pWorld) return 1;
    l->pWorld = mainSequence_LoadLevel(l->levelFile, 0, location);
    if (!l->pWorld) {
        gameThing_SetNextGUID(0);
        return 0;
    }
    l->pScene = gameScene_Load(l->sceneFile, l->pWorld);
    l->pWorld->pActiveScene = l->pScene;
    l->flags |= GAMELOCATION_FLAG_LOADED;
    ++numLoaded;
    if (numLoaded > MaxLoaded()) UnloadOldLocations(location);
    return 1;
}

int GameChronicle::LoadLocationState(uint32_t location, int bRestoring)
{
    (void)bRestoring;
    GameLocation* l = GetLocation(location);
    if (!STD_ASSERT(l)) return 0;
    if (l->pWorld) return 1;
    char path[256];
    StatePath(path, sizeof path, location);
    if (!stdFile_ExistsPath(path)) return 0;
    // The earlier value is put back afterwards instead of 0, so the flag stays right if this runs
    // while it is already set.
    const uint32_t wasLoading = mainSave_bLoadingLocation;
    mainSave_bLoadingLocation = 1;
    // Loaded without its scene, because the active scene is to come out of the state file; it is
    // picked up from the world below.
    GameWorld* w = mainSequence_LoadLevel(l->levelFile, WORLD_LOAD_NOSCENE, location);
    bool ok = w && worldSave_Read(path, w);
    mainSave_bLoadingLocation = wasLoading;
    if (!ok) {
        // What was built goes, and the location is loaded from its level as
        // if it had never been left; the saved state is reported lost.
        if (w) {
            // The world may name its static scene as the active one too. That scene is not
            // destroyed separately here.
            if (w->pActiveScene && w->pActiveScene != w->pStaticScene) gameScene_Destroy(w->pActiveScene);
            w->pActiveScene = nullptr;
            w->Destroy();
        }
        l->pWorld = nullptr;
        l->pScene = nullptr;
        char named[sizeof path];
        mainSave_NameForPlayer(path, named, sizeof named);
        stdDebug_Printf(named, 0, "the saved state of location %u (%s) cannot be read; it starts afresh\n", location,
                        l->name);
        return 0;
    }
    // Entered only after the read has succeeded; ReloadScene below needs the world to be in place.
    l->pWorld = w;
    l->pScene = w->pActiveScene;
    // The scene can have been changed while the location was unloaded: SetLocationScene then
    // alters only the name, and the state file still carries the old scene. The names differ in
    // that case, and the new scene is loaded into the restored world.
    if (!l->pScene || stdString_CompareNoCase(l->pScene->fileName, l->sceneFile) != 0) ReloadScene(location);
    return 1;
}

// Unloads one location at a time until the count is within the limit. With a limit of 3 and last
// uses of 10, 25, 40 and 50, where 50 is the one just loaded and 10 the current one, the location
// last used at 25 goes. It does not call SaveLocation, so a state that is to be kept has to be
// written beforehand.
void GameChronicle::UnloadOldLocations(uint32_t keep)
{
    while (numLoaded > MaxLoaded()) {
        int32_t best = -1;
        for (uint32_t i = 0; i < numLocations; ++i) {
            const GameLocation& l = aLocations[i];
            // Both are spared because they can differ: a location is loaded before it becomes the
            // current one.
            if (!l.pWorld || i == keep || i == curLocation) continue;
            if (l.flags & GAMELOCATION_FLAG_KEEPLOADED) continue;
            // The camera's sector belongs to that world, and its pointer would be left hanging
            // once the world is destroyed.
            if (simCamera_pWorldCamera && simCamera_pWorldCamera->pInSector &&
                simCamera_pWorldCamera->pInSector->pWorld == l.pWorld)
                continue;
            if (netSession.IsServer() && netSession.HoldsPlayerInWorld(l.pWorld)) continue;
            // On equal times the lower index goes first, as only a strictly earlier use replaces
            // the choice.
            if (best < 0 || l.lastUsed < aLocations[best].lastUsed) best = static_cast<int32_t>(i);
        }
        // All that are left are in use or marked to stay, so the limit is exceeded for now;
        // without this return the loop would never end.
        if (best < 0) return;
        UnloadLocation(static_cast<uint32_t>(best));
    }
}

// Does not look at GAMELOCATION_FLAG_KEEPLOADED or at the current location; those are respected
// only by UnloadOldLocations, so a direct call unloads them as well.
int GameChronicle::UnloadLocation(uint32_t location)
{
    GameLocation* l = GetLocation(location);
    if (!STD_ASSERT(l)) return 0;
    if (!l->pWorld) return 0;
    if (netSession.IsServer()) {
        // Taken out beforehand for the same reason as the players below: the storyteller's actor
        // must outlive this world.
        GameThing* st = netSession.GetStoryteller();
        if (st && st->pWorld == l->pWorld) st->RemoveFromWorld();
    }
    // The session's players' characters are the session's: they leave the
    // world rather than go with it (a client keeps the others where they
    // were when it left).
    for (const NetPlayerSlot& p : netSession.Players())
        if (p.pActor && p.pActor->GetWorld() == l->pWorld) p.pActor->RemoveFromWorld();
    if (l->pScene) gameScene_Destroy(l->pScene);
    l->pScene = nullptr;
    l->pWorld->pActiveScene = nullptr;
    l->pWorld->Destroy();
    l->pWorld = nullptr;
    l->flags &= ~GAMELOCATION_FLAG_LOADED;
    // The test keeps the unsigned count from wrapping round below zero.
    if (numLoaded) --numLoaded;
    return 1;
}

int GameChronicle::SaveLocation(uint32_t location, int bSaveGame)
{
    GameLocation* l = GetLocation(location);
    if (!STD_ASSERT(l)) return 0;
    // Nothing to write counts as success; a state file from an earlier visit is left as it is.
    if (!l->pWorld) return 1;
    char path[256];
    StatePath(path, sizeof path, location);
    if (worldSave_Write(path, l->pWorld, bSaveGame)) return 1;
    stdDebug_Printf(path, 0, "the state of location %u (%s) could not be written; the file before it is kept\n", location,
                    l->name);
    return 0;
}

// --- scenes and exits --------------------------------------------------------------

void GameChronicle::SetWeather(const char* pName)
{
    stdString_Copy(weather, sizeof weather, pName ? pName : "");
}

// Only records the new name. A loaded location is marked and keeps its running scene until
// ApplySceneChanges; an unloaded one needs no mark, because its next load reads the name. Asking
// for the scene it already has is a success without effect.
int GameChronicle::SetLocationScene(uint32_t location, const char* pSceneFile)
{
    GameLocation* l = GetLocation(location);
    if (!STD_ASSERT(l) || !pSceneFile) return 0;
    if (stdString_CompareNoCase(l->sceneFile, pSceneFile) == 0) return 1;
    if (!stdString_Copy(l->sceneFile, sizeof l->sceneFile, pSceneFile)) return 0;
    if (l->pWorld) {
        bScenesChanged = 1;
        l->flags |= GAMELOCATION_FLAG_SCENECHANGED;
    }
    return 1;
}

int GameChronicle::ChangeScene(const char* pLocationName, const char* pSceneFile)
{
    const int32_t l = FindLocation(pLocationName);
    if (l < 0) return 0;
    return SetLocationScene(static_cast<uint32_t>(l), pSceneFile);
}

// Performs the swaps noted by SetLocationScene. The chronicle-wide flag saves going through the
// locations when there is nothing to do.
void GameChronicle::ApplySceneChanges()
{
    if (!bScenesChanged) return;
    for (uint32_t i = 0; i < numLocations; ++i) {
        GameLocation& l = aLocations[i];
        if (!(l.flags & GAMELOCATION_FLAG_SCENECHANGED)) continue;
        // The world may have been unloaded since the change was noted. The mark is cleared in
        // either case, and also when the reload fails, so a scene that cannot be loaded is not
        // tried again at each call.
        if (l.pWorld) ReloadScene(i);
        l.flags &= ~GAMELOCATION_FLAG_SCENECHANGED;
    }
    bScenesChanged = 0;
}

int GameChronicle::ReloadScene(uint32_t location)
{
    GameLocation* l = GetLocation(location);
    if (!l || !l->pWorld) return 0;
    // Tested before anything is torn down: a name without a file leaves the old scene running.
    if (!stdFile_Exists(l->sceneFile, FILE_CATEGORY_SCENES)) return 0;
    GameWorld* w = l->pWorld;
    if (w->pActiveScene) {
        // Before the destruction, because the trimming reads the regions of the scene that is
        // about to go.
        TrimRegionsToStaticScene(w);
        // A static scene serving as the active one stays alive; it is only detached as the active
        // scene.
        if (w->pActiveScene != w->pStaticScene) gameScene_Destroy(w->pActiveScene);
        w->pActiveScene = nullptr;
        l->pScene = nullptr;
    }
    GameScene* s = gameScene_Load(l->sceneFile, w);
    if (!s) {
        l->pScene = nullptr;
        // The old scene is gone by now, so the name is replaced by the invalid marker and no
        // longer claims a scene that is not there.
        stdString_Copy(l->sceneFile, sizeof l->sceneFile, GAMELOCATION_INVALID_SCENE);
        return 0;
    }
    l->pScene = s;
    w->pActiveScene = s;
    // Takes over the name the scene itself carries, so that the comparison in LoadLocationState
    // finds the two equal and does not reload without need.
    stdString_Copy(l->sceneFile, sizeof l->sceneFile, s->fileName);
    return 1;
}

// Redirects one direction only: unlike an "exit" line in Load it makes no way back, and it leaves
// the closed flag alone, so a closed exit stays closed. The exit must lie below numExits, so no
// new slots are opened here.
int GameChronicle::SetExit(uint32_t location, uint32_t exit, uint32_t toLocation, uint32_t toEntry)
{
    GameLocation* l = GetLocation(location);
    if (!l || toLocation >= numLocations || exit >= l->numExits || toEntry >= GAMELOCATION_MAXEXITS) return 0;
    l->aExits[exit].toLocation = static_cast<int32_t>(toLocation);
    l->aExits[exit].toEntry = toEntry;
    return 1;
}

int GameChronicle::ChangeExit(const char* pLocationName, uint32_t exit, const char* pToLocationName, uint32_t toEntry)
{
    const int32_t from = FindLocation(pLocationName);
    const int32_t to = FindLocation(pToLocationName);
    if (from < 0 || to < 0) return 0;
    return SetExit(static_cast<uint32_t>(from), exit, static_cast<uint32_t>(to), toEntry);
}

// --- the frame ---------------------------------------------------------------------

void GameChronicle::Update()
{
    // A host runs all loaded worlds, since its players may be spread over them; otherwise only the
    // current location moves on and other loaded worlds stand still.
    if (netSession.IsServer()) {
        for (uint32_t i = 0; i < numLocations; ++i)
            if (aLocations[i].pWorld) aLocations[i].pWorld->UpdateThings();
    } else if (GameWorld* w = GetWorld(curLocation)) {
        w->UpdateThings();
    }
    // Runs after the things, so the camera works from their state in this frame.
    if (simCamera_pWorldCamera) simCamera_pWorldCamera->Update();
    simAnimate_Update();
    codexMain_UpdateTimers();
    rpgConversation_Update();
    gameMessage_Update();
}

// --- the saved-game section --------------------------------------------------------

int GameChronicle::Save(uint32_t file, uint32_t arg)
{
    // The order and widths of the fields here must match Restore, which reads by fixed sizes. The
    // head is a name of 32 bytes, eight words and the weather of 32 bytes, 96 in all.
    if (!mainSave_WriteTag(file, GAMECHRONICLE_SAVETAG)) return 0;
    StdByteWriter w;
    w.FixedString(name, 32);
    w.U32(bActive);
    w.U32(infoFlags);
    w.U32(numLocations);
    w.U32(curLocation);
    w.U32(portalLocation);
    w.U32(portalEntry);
    w.U32(reviveLocation);
    w.U32(reviveEntry);
    w.FixedString(weather, 32);
    for (uint32_t i = 0; i < numLocations; ++i) {
        const GameLocation& l = aLocations[i];
        w.U32(l.flags);
        w.FixedString(l.name, 128);
        w.FixedString(l.levelFile, 32);
        w.FixedString(l.sceneFile, 32);
        w.FixedString(l.mapName, 32);
        w.FixedString(l.mapName2, 32);
        // A filler word that Restore reads and drops; it counts towards the fixed size of a
        // location's record.
        w.U32(0);
        w.U32(l.numExits);
        for (uint32_t e = 0; e < l.numExits; ++e) {
            w.U32(l.aExits[e].flags);
            w.I32(l.aExits[e].toLocation);
            w.U32(l.aExits[e].toEntry);
        }
    }
    // Only the metafile's name is saved. What it supplies, such as the player and cash templates,
    // comes back when Restore reads that file again.
    w.FixedString(metafile, 32);
    if (stdFile_Write(w.Data().data(), 1, w.Size(), file) != w.Size()) return 0;
    if (!mainSave_WriteTag(file, GAMECHRONICLE_SAVETAG_FLAGS)) return 0;
    StdByteWriter f;
    for (uint32_t v : aFlags) f.U32(v);
    if (stdFile_Write(f.Data().data(), 1, f.Size(), file) != f.Size()) return 0;
    if (!rpgQuest_Save(file, arg)) return 0;
    if (!mainSave_WriteTag(file, GAMECHRONICLE_SAVETAG_SCRIPTS)) return 0;
    StdByteWriter s;
    s.U32(numScripts);
    if (stdFile_Write(s.Data().data(), 1, s.Size(), file) != s.Size()) return 0;
    for (uint32_t i = 0; i < numScripts; ++i) {
        StdByteWriter c;
        // The class name goes ahead of the script's data, because Restore must create the instance
        // before it can read the data into it.
        c.FixedString(g_aScriptClasses[i], 32);
        if (stdFile_Write(c.Data().data(), 1, c.Size(), file) != c.Size()) return 0;
        if (!codexMain_SaveScript(aScripts[i], file, 1)) return 0;
    }
    return 1;
}

int GameChronicle::Restore(uint32_t file, uint32_t arg)
{
    Reset();
    // Read whole into a record of its own, so a section refused half-way
    // leaves the chronicle empty rather than half restored.
    std::unique_ptr<GameChronicle> c(new GameChronicle);
    c->Clear();
    // HEAD comes to 96 bytes and LOCATION to 268 (4 + 128 + 128 + 4 + 4); the exits follow each
    // location separately, as their number varies. A field added in Save has to be added here too.
    constexpr size_t HEAD = 32 + 8 * 4 + 32;
    constexpr size_t LOCATION = 4 + 128 + 4 * 32 + 4 + 4;
    std::vector<uint8_t> b;
    if (!mainSave_ReadTag(file, GAMECHRONICLE_SAVETAG) || !ReadChunk(file, HEAD, b)) return 0;
    {
        StdByteReader r(b);
        if (!ReadName(r, c->name, 32)) return 0;
        c->bActive = r.U32();
        c->infoFlags = r.U32();
        c->numLocations = r.U32();
        c->curLocation = r.U32();
        c->portalLocation = r.U32();
        c->portalEntry = r.U32();
        c->reviveLocation = r.U32();
        c->reviveEntry = r.U32();
        if (!ReadName(r, c->weather, 32) || !r.Ok()) return 0;
    }
    // Only a running chronicle is saved; one read back as not running would
    // have its scene go on while every move and exit refused it.
    if (!c->bActive) {
        mainSave_Refuse(nullptr, nullptr, "a chronicle that was not running");
        return 0;
    }
    const uint32_t n = c->numLocations;
    // These numbers come from the file and are later used as indexes, and n also bounds the loop
    // over a fixed array, so they are checked before anything relies on them.
    if (n == 0 || n > GAMECHRONICLE_MAXLOCATIONS || c->curLocation >= n || c->portalLocation >= n ||
        c->reviveLocation >= n || c->portalEntry >= GAMELOCATION_MAXEXITS ||
        c->reviveEntry >= GAMELOCATION_MAXEXITS) {
        char what[96];
        std::snprintf(what, sizeof what, "%u locations, or a location named outside them", n);
        mainSave_Refuse(nullptr, nullptr, what);
        return 0;
    }
    for (uint32_t i = 0; i < n; ++i) {
        GameLocation& l = c->aLocations[i];
        if (!ReadChunk(file, LOCATION, b)) return 0;
        StdByteReader r(b);
        // No world exists yet for a restored location, so the two flags that speak of a loaded one
        // are dropped; the others are kept.
        l.flags = r.U32() & ~GAMELOCATION_FLAG_LOADED & ~GAMELOCATION_FLAG_SCENECHANGED;
        if (!ReadName(r, l.name, 128) || !ReadName(r, l.levelFile, 32) || !ReadName(r, l.sceneFile, 32) ||
            !ReadName(r, l.mapName, 32) || !ReadName(r, l.mapName2, 32))
            return 0;
        r.U32();
        l.numExits = r.U32();
        if (!r.Ok() || l.numExits > GAMELOCATION_MAXEXITS) {
            char what[96];
            std::snprintf(what, sizeof what, "location %u has %u exits", i, l.numExits);
            mainSave_Refuse(nullptr, nullptr, what);
            return 0;
        }
        // Three words of 4 bytes for each exit, so 5 exits take 60 bytes.
        if (!ReadChunk(file, static_cast<size_t>(l.numExits) * 12, b)) return 0;
        StdByteReader e(b);
        for (uint32_t k = 0; k < l.numExits; ++k) {
            GameLocationExit& x = l.aExits[k];
            x.flags = e.U32();
            x.toLocation = e.I32();
            x.toEntry = e.U32();
            // -1 is allowed and means an exit that leads nowhere; otherwise the destination must
            // be one of the n locations.
            if (x.toLocation < -1 || x.toLocation >= static_cast<int32_t>(n) || x.toEntry >= GAMELOCATION_MAXEXITS) {
                char what[96];
                std::snprintf(what, sizeof what, "exit %u of location %u leads outside", k, i);
                mainSave_Refuse(nullptr, nullptr, what);
                return 0;
            }
        }
    }
    if (!ReadChunk(file, 32, b)) return 0;
    {
        StdByteReader r(b);
        if (!ReadName(r, c->metafile, 32)) return 0;
    }
    if (!mainSave_ReadTag(file, GAMECHRONICLE_SAVETAG_FLAGS) || !ReadChunk(file, sizeof c->aFlags, b)) return 0;
    {
        StdByteReader r(b);
        for (uint32_t& v : c->aFlags) v = r.U32();
    }
    // The record is sound: it becomes the chronicle, and what follows is read into it.
    std::memcpy(static_cast<void*>(this), c.get(), sizeof *this);
    // The same order as in Load: the lists are reset first and then filled again from the
    // metafile.
    ResetStoryteller();
    if (metafile[0]) LoadMetafile(metafile);
    if (!rpgQuest_Restore(file, arg)) return 0;
    if (!mainSave_ReadTag(file, GAMECHRONICLE_SAVETAG_SCRIPTS) || !ReadChunk(file, 4, b)) return 0;
    StdByteReader r(b);
    const uint32_t count = r.U32();
    // Checked before the loop, since both script arrays have room for only that many.
    if (count > GAMECHRONICLE_MAXSCRIPTS) {
        char what[96];
        std::snprintf(what, sizeof what, "%u scripts, more than %u", count, static_cast<unsigned>(GAMECHRONICLE_MAXSCRIPTS));
        mainSave_Refuse(nullptr, nullptr, what);
        return 0;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (!ReadChunk(file, 32, b)) return 0;
        StdByteReader cr(b);
        if (!ReadName(cr, g_aScriptClasses[i], 32)) return 0;
        // A script read back gets a GUID of its own, so the natives find it;
        // its record builds its Java object, once.
        const CodexNamer namer{mainSave_ReadingName(), 0, "the saved game"};
        CodexScript* s = codexMain_CreateScript(g_aScriptClasses[i], &namer);
        if (s) codexMain_SetGuid(s, 0);
        // Kept apart because the instance may no longer exist after its data has been read; the
        // test below looks it up by this number and never reads through s.
        const uint32_t guid = s ? s->guid : 0;
        // A script that could not be made keeps its place as a null, so the count and the order
        // still match the saved ones when RestoreScriptGuids compares them.
        aScripts[i] = s;
        // Raised before the script's data is read, so that a later Reset also destroys this script
        // if the read fails.
        numScripts = i + 1;
        // A script's saved data can only be read by its instance; the block
        // of a script that is missing or cannot be made is passed over.
        if (!codexMain_RestoreScript(s, file, 1)) return 0;
        // If the number no longer leads to this instance, the pointer is dropped so that nothing
        // uses it later.
        if (s && codexMain_FindScript(guid) != s) aScripts[i] = nullptr;
    }
    // Sent in a second pass, when all the scripts have been read and are in their slots.
    for (uint32_t i = 0; i < numScripts; ++i)
        if (aScripts[i]) codexMessage_SendRestored(aScripts[i], 1);
    return 1;
}

int GameChronicle::SaveScriptGuids(uint32_t file) const
{
    // With no scripts nothing is written, not even the tag. RestoreScriptGuids expects the tag, so
    // it must not be called for a chronicle without scripts.
    if (numScripts == 0) return 1;
    StdByteWriter w;
    w.U32(GAMECHRONICLE_SAVETAG_SCRIPTGUIDS);
    w.U32(numScripts);
    // A missing script is written as 0 to keep the positions of the others.
    for (uint32_t i = 0; i < numScripts; ++i) w.U32(aScripts[i] ? aScripts[i]->guid : 0);
    return stdFile_Write(w.Data().data(), 1, w.Size(), file) == w.Size() ? 1 : 0;
}

int GameChronicle::RestoreScriptGuids(uint32_t file)
{
    std::vector<uint8_t> b;
    if (!mainSave_ReadTag(file, GAMECHRONICLE_SAVETAG_SCRIPTGUIDS) || !ReadChunk(file, 4, b)) return 0;
    const uint32_t count = StdByteReader(b).U32();
    // The GUIDs are matched to the scripts by position alone, so a different count would give
    // scripts the wrong numbers.
    if (count != numScripts) {
        mainSave_Refuse(nullptr, nullptr, "the count of script GUIDs is not the count of scripts");
        return 0;
    }
    if (!ReadChunk(file, static_cast<size_t>(count) * 4, b)) {
        mainSave_Refuse(nullptr, nullptr, "the file ends inside it");
        return 0;
    }
    StdByteReader r(b);
    // Large enough, because count equals numScripts here, and Load and Restore keep that within
    // GAMECHRONICLE_MAXSCRIPTS.
    uint32_t guids[GAMECHRONICLE_MAXSCRIPTS] = {};
    for (uint32_t i = 0; i < count; ++i) guids[i] = r.U32();
    // Checked whole first: each GUID is given, and once. A script that holds
    // one still (a script of the game before, never ended) gives it up, as it
    // does to any saved script that takes its GUID back.
    for (uint32_t i = 0; i < count; ++i) {
        // A GUID saved for a script that could not be brought back is ignored, whatever its value.
        if (!aScripts[i]) continue;
        bool bad = guids[i] == 0;
        // Compares with the earlier scripts that exist: for 7, 9, 7 the third is refused against
        // the first. As no GUID has been set yet, a refusal leaves the scripts with the ones they
        // had.
        for (uint32_t k = 0; k < i && !bad; ++k) bad = aScripts[k] && guids[k] == guids[i];
        if (bad) {
            mainSave_Refuse(nullptr, nullptr, "a script GUID that is none, or given twice");
            return 0;
        }
    }
    for (uint32_t i = 0; i < count; ++i)
        if (aScripts[i]) codexMain_SetGuid(aScripts[i], guids[i]);
    return 1;
}
