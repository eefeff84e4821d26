// The main sequence's saved games: writing a slot all or nothing, and reading
// one back without losing the running game when the saved one is refused.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Game/Codex/codexMain.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameSave.h"
#include "Game/Gamelib/gameScene.h"
#include "Game/Gamelib/gameTeleport.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainSave.h"
#include "Game/Net/netGame.h"
#include "Game/World/worldSave.h"
#include "Game/Net/netLobby.h"
#include "Game/RPG/rpgParty.h"
#include "Game/RPG/rpgQuest.h"
#include "Game/Main/mainSequence.h"
#include "Game/RPG/rpgBuySell.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/RPG/rpgTreasure.h"
#include "Game/Sim/simPlayer.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiDialog.h"
#include "Game/UI/cuiMainMenu.h"
#include "Game/UI/cuiSpLoadSave.h"
#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameString.h"
#include "UI/uiTextBox.h"
#include "base/stdBytes.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdPath.h"
#include "base/stdString.h"
#include "platform/platFile.h"

// The places a saved game's chronicle names: each location's level and
// scene, and the location the game stands in.
struct MainSavedPlaces {
    uint32_t current = 0;
    uint32_t count = 0;
    char levels[GAMECHRONICLE_MAXLOCATIONS][32] = {};
    char scenes[GAMECHRONICLE_MAXLOCATIONS][32] = {};
};

namespace {

constexpr const char* MAIN_TAG = "KSG";
constexpr size_t HEADER_BYTES = MAINSAVE_TITLE_SIZE + 4 + 4 + 4 + 4 + 32;

void MainPath(char* out, size_t size, const char* pFolder)
{
    std::snprintf(out, size, "%s\\!main.ksg", pFolder);
}

void LocationPath(char* out, size_t size, const char* pFolder, uint32_t location)
{
    std::snprintf(out, size, "%s\\location_%u%s", pFolder, location, ".ksw");
}

// The title shown by the load and save screens: the scene's own name and the
// game time, cut to its field.
void MakeTitle(char (&title)[MAINSAVE_TITLE_SIZE])
{
    // The title the player typed on the save screen is taken once.
    if (cuiSpSave_szTitle[0]) {
        std::memset(title, 0, sizeof title);
        stdString_Copy(title, sizeof title, cuiSpSave_szTitle);
        cuiSpSave_szTitle[0] = 0;
        return;
    }
    const GameWorld* w = gameChronicle.GetWorld(gameChronicle.curLocation);
    const GameScene* s = w ? w->pActiveScene : nullptr;
    const char* name = "<unknown scene>";
    if (s) {
        char key[40];
        stdString_Copy(key, sizeof key, s->fileName);
        if (char* dot = std::strrchr(key, '.')) *dot = 0;
        std::strncat(key, "S", sizeof key - std::strlen(key) - 1);
        const char* text = gameString_Get(key);
        if (text && text[0]) name = text;
    }
    uint32_t h = 0, m = 0, sec = 0, ms = 0;
    stdClock.GetGameHMS(&h, &m, &sec, &ms);
    std::memset(title, 0, sizeof title);
    std::snprintf(title, sizeof title, "%s (%2.2u:%2.2u:%2.2u)", name, h, m, sec);
}

bool Ended(StdFileHandle h)
{
    uint8_t b;
    return stdFile_Read(&b, 1, 1, h) == 0;
}

// A section the module fills whole into memory, written in one piece.
bool WriteSection(StdFileHandle f, void (*fill)(StdByteWriter&))
{
    StdByteWriter w;
    fill(w);
    return stdFile_Write(w.Data().data(), 1, w.Size(), f) == w.Size();
}

// A section of two words, a tag and a next number, read by its module.
int ReadTwoWords(uint32_t f, int (*load)(StdByteReader&), const char* pWhat)
{
    uint8_t bytes[8];
    if (stdFile_Read(bytes, 1, sizeof bytes, f) != sizeof bytes) return mainSave_Refuse(nullptr, nullptr, "the file ends inside it"), 0;
    StdByteReader r(bytes, sizeof bytes);
    if (!load(r)) return mainSave_Refuse(nullptr, nullptr, pWhat), 0;
    return 1;
}

// Section 17: the next effect instance number (the instances travel with
// their actors).
bool WriteEffects(StdFileHandle f) { return WriteSection(f, rpgEffects_Save); }
int ReadEffects(uint32_t f, uint32_t) { return ReadTwoWords(f, rpgEffects_Load, "a wrong tag or a next number of 0"); }

// Section 14: the next treasure id.
bool WriteTreasure(StdFileHandle f) { return WriteSection(f, rpgTreasure_Save); }
int ReadTreasure(uint32_t f, uint32_t) { return ReadTwoWords(f, rpgTreasure_Restore, "a wrong tag or a next id of 0"); }

// Section 15: every shop with its wares.
bool WriteShops(StdFileHandle f) { return WriteSection(f, rpgBuySell_Save); }

// The section's length is known only once read: the rest of the file is
// read, the section taken from its head, and the file put back after it.
int ReadShops(uint32_t f, uint32_t)
{
    const long at = stdFile_Tell(f);
    std::vector<uint8_t> rest;
    if (at < 0 || !stdFile_ReadAll(f, rest, 64u << 20)) return mainSave_Refuse(nullptr, nullptr, "the file does not read"), 0;
    StdByteReader r(rest);
    if (!rpgBuySell_Load(r)) return mainSave_Refuse(nullptr, nullptr, "a shop record is cut short or out of bounds"), 0;
    if (!stdFile_Seek(f, at + static_cast<long>(r.Tell()), SEEK_SET)) return mainSave_Refuse(nullptr, nullptr, "the file does not seek"), 0;
    return 1;
}

// Section 12: the party. A game saved in a network session by an earlier
// version of the program ends before it; the lobby reads that as a party with
// no companions, as that version wrote it.
int ReadParty(uint32_t f, uint32_t a)
{
    if (netLobby.IsOpen()) {
        const long at = stdFile_Tell(f);
        if (at < 0) return mainSave_Refuse(nullptr, nullptr, "the file does not read"), 0;
        if (Ended(f)) return 1;
        if (!stdFile_Seek(f, at, SEEK_SET)) return mainSave_Refuse(nullptr, nullptr, "the file does not seek"), 0;
    }
    return rpgParty.Restore(f, a);
}

// A saved game refused before anything of the running game is touched: the
// reason is kept for the box and told on the output under the file at fault.
void RefuseRestore(const char* pFile, const char* pSection, const char* pWhat)
{
    mainSave_Refuse(pFile, pSection, pWhat);
    stdDebug_Printf(pFile, 0, "restore refused: %s%s%s\n", pSection ? pSection : "", pSection ? ": " : "", pWhat);
}

// --- the whole main file checked, nothing of the game touched -------------------

// Walks every section of the main file as its reader reads it, with the
// bounds and refusals the readers have, and keeps none of it: a saved game
// this refuses is refused while the running game still runs. The readers'
// lookups are made too (a member's template and the kind it makes, the
// scripts that can be made, the quests' names as their table finds them),
// and every member's thing record is walked whole.
class MainFileCheck {
    // The tags of the sections whose modules keep them to themselves.
    static constexpr uint32_t PLAYER_TAG = 9, THINGS_TAG = 10, PARTY_TAG = 12;

public:
    MainFileCheck(StdFileHandle f, long size) : f_(f), in_(f, size) {}
    const char* section = "header";
    MainSavedPlaces places;
    GameSaveCursor& In() { return in_; }

    bool Header(uint32_t version)
    {
        char title[MAINSAVE_TITLE_SIZE], tag[4], scene[32];
        if (!in_.Bytes(title, sizeof title) || !in_.Bytes(tag, sizeof tag)) return in_.Fail("the file ends inside its header");
        if (std::memcmp(tag, MAIN_TAG, 3) != 0) return in_.Fail("not a saved game");
        if (in_.U32() != version && in_.Ok()) return in_.Fail("a version this program does not read");
        in_.I32();
        in_.I32();
        if (in_.Ok() && static_cast<uint64_t>(in_.Left()) < sizeof scene) return in_.Fail("the file ends inside its header");
        return in_.Name(scene, sizeof scene) || in_.Fail("the advance scene's name runs past its field");
    }

    bool Chronicle()
    {
        section = "chronicle";
        char name[128];
        if (!in_.Tag(GAMECHRONICLE_SAVETAG) || !in_.Name(name, 32)) return false;
        const uint32_t bActive = in_.U32();
        in_.U32();
        const uint32_t n = in_.U32(), cur = in_.U32(), portal = in_.U32(), portalEntry = in_.U32();
        const uint32_t revive = in_.U32(), reviveEntry = in_.U32();
        if (!in_.Name(name, 32)) return false;
        if (!bActive) return in_.Fail("a chronicle that was not running");
        if (n == 0 || n > GAMECHRONICLE_MAXLOCATIONS || cur >= n || portal >= n || revive >= n ||
            portalEntry >= GAMELOCATION_MAXEXITS || reviveEntry >= GAMELOCATION_MAXEXITS)
            return in_.Fail("too many locations, or a location named outside them");
        places.current = cur;
        places.count = n;
        for (uint32_t i = 0; i < n; ++i) {
            in_.U32();
            char level[32], scene[32];
            if (!in_.Name(name, 128) || !in_.Name(level, 32) || !in_.Name(scene, 32) || !in_.Name(name, 32) ||
                !in_.Name(name, 32))
                return false;
            std::memcpy(places.levels[i], level, sizeof level);
            std::memcpy(places.scenes[i], scene, sizeof scene);
            in_.U32();
            const uint32_t exits = in_.U32();
            if (in_.Ok() && exits > GAMELOCATION_MAXEXITS) return in_.Fail("a location with more exits than it holds");
            for (uint32_t e = 0; e < exits && in_.Ok(); ++e) {
                in_.U32();
                const int32_t to = in_.I32();
                const uint32_t entry = in_.U32();
                if (in_.Ok() && (to < -1 || to >= static_cast<int32_t>(n) || entry >= GAMELOCATION_MAXEXITS))
                    return in_.Fail("an exit that leads outside");
            }
        }
        if (!in_.Name(name, 32) || !in_.Tag(GAMECHRONICLE_SAVETAG_FLAGS)) return false;
        for (size_t i = 0; i < sizeof gameChronicle.aFlags / 4; ++i) in_.U32();
        if (!in_.Ok()) return false;
        section = "quests";
        if (!Quests()) return false;
        section = "chronicle scripts";
        if (!in_.Tag(GAMECHRONICLE_SAVETAG_SCRIPTS)) return false;
        numScripts_ = in_.U32();
        if (in_.Ok() && numScripts_ > GAMECHRONICLE_MAXSCRIPTS) return in_.Fail("more scripts than a chronicle holds");
        // Which scripts the reader makes decides which GUIDs it holds to
        // being given, and once.
        const CodexNamer namer{mainSave_ReadingName(), 0, "the saved game"};
        for (uint32_t i = 0; i < numScripts_ && in_.Ok(); ++i) {
            if (!in_.Name(name, 32)) return false;
            aMade_[i] = codexMain_CanMakeScript(name, &namer);
            if (!gameSave_CheckScript(in_)) return false;
        }
        return in_.Ok();
    }

    bool Teleporters()
    {
        section = "teleporters";
        if (!in_.Tag(GAMETELEPORT_SAVETAG)) return false;
        if (in_.U32() != MAX_TELEPORTS && in_.Ok()) return in_.Fail("a teleporter table that is not whole");
        return Skip(MAX_TELEPORTS * sizeof(GameTeleport));
    }

    bool Player()
    {
        section = "player module";
        if (!in_.Tag(PLAYER_TAG) || !Skip(STDCLOCK_RECORD_SIZE) || !Counter(THINGS_TAG, "the next thing GUID")) return false;
        return in_.Tag(CODEX_SAVETAG_GUIDS) && Skip(4);
    }

    bool Treasure() { return (section = "treasure", Counter(TREASURE_SAVE_TAG, "a next id of 0")); }
    bool Effects() { return (section = "effects", Counter(EFFECT_SAVE_TAG, "a next number of 0")); }

    bool Shops()
    {
        section = "shops";
        const long at = stdFile_Tell(f_);
        std::vector<uint8_t> rest(static_cast<size_t>(std::max(0L, in_.Left())));
        if (at < 0 || !in_.Bytes(rest.data(), rest.size())) return in_.Fail("the file does not read");
        StdByteReader r(rest);
        if (!rpgBuySell_Check(r)) return in_.Fail("a shop record is cut short or out of bounds");
        if (!stdFile_Seek(f_, at + static_cast<long>(r.Tell()), SEEK_SET)) return in_.Fail("the file does not seek");
        return true;
    }

    bool Party()
    {
        section = "party";
        // A game an earlier version saved in a network session ends here.
        if (netLobby.IsOpen() && in_.Left() == 0) return true;
        if (!in_.Tag(PARTY_TAG)) return false;
        for (int i = 0; i < 5; ++i) in_.U32();
        for (int i = 0; i < MAX_PARTY_SIZE; ++i)
            if (in_.U32() > PARTYMODE_DEFENSE && in_.Ok()) return in_.Fail("an unknown party mode");
        const uint32_t count = in_.U32();
        in_.U32();
        if (in_.Ok() && count > MAX_PARTY_SIZE) return in_.Fail("more members than a party holds");
        for (uint32_t i = 0; i < count && in_.Ok(); ++i) {
            const long at = stdFile_Tell(f_);
            const uint32_t kind = in_.U32();
            if (!in_.Ok() || !stdFile_Seek(f_, at, SEEK_SET)) return in_.Fail("the file does not seek");
            if (kind != THING_TYPE_PLAYER) return in_.Fail("a member that is no player");
            if (!gameSave_CheckThing(in_, true)) return false;
        }
        return in_.Ok();
    }

    bool ScriptGuids()
    {
        section = "chronicle script GUIDs";
        if (in_.Left() == 0) return true;  // written before they were saved
        if (!in_.Tag(GAMECHRONICLE_SAVETAG_SCRIPTGUIDS)) return false;
        const uint32_t count = in_.U32();
        if (in_.Ok() && count != numScripts_) return in_.Fail("the count of script GUIDs is not the count of scripts");
        uint32_t guids[GAMECHRONICLE_MAXSCRIPTS] = {};
        for (uint32_t i = 0; i < count && in_.Ok(); ++i) guids[i] = in_.U32();
        if (!in_.Ok()) return false;
        for (uint32_t i = 0; i < count; ++i) {
            if (!aMade_[i]) continue;
            bool bad = guids[i] == 0;
            for (uint32_t k = 0; k < i && !bad; ++k) bad = aMade_[k] && guids[k] == guids[i];
            if (bad) return in_.Fail("a script GUID that is none, or given twice");
        }
        section = "end";
        return in_.Left() == 0 || in_.Fail("bytes follow the last section");
    }

private:
    bool Skip(size_t n)
    {
        if (in_.Ok() && static_cast<uint64_t>(in_.Left()) < n) return in_.Fail("the file ends inside it");
        return in_.Ok() && stdFile_Seek(f_, static_cast<long>(n), SEEK_CUR);
    }
    bool Counter(uint32_t tag, const char* pZero)
    {
        if (!in_.Tag(tag)) return false;
        return in_.U32() != 0 || (in_.Ok() && in_.Fail(pZero));
    }
    bool Quests()
    {
        if (!in_.Tag(RPGQUEST_SAVETAG)) return false;
        const uint32_t count = in_.U32();
        if (!in_.Ok()) return false;
        if (!rpgQuest_bStartup && count) return in_.Fail("quests in a game that keeps none");
        if (count > MAX_QUESTS) return in_.Fail("more than 64 quests");
        bool aTaken[MAX_QUESTS] = {};
        std::vector<std::string> names;
        char name[RPGQUEST_NAMELEN];
        for (uint32_t n = 0; n < count; ++n) {
            const uint32_t slot = in_.U32();
            if (in_.Ok() && (slot >= MAX_QUESTS || aTaken[slot])) return in_.Fail("a quest's slot is out of range or taken twice");
            if (!in_.Tag(RPGQUEST_SAVETAG_QUEST) || !in_.Name(name, RPGQUEST_NAMELEN)) return false;
            aTaken[slot] = true;
            if (!stdPath_IsPlainName(name, RPGQUEST_NAMELEN)) return in_.Fail("a quest's name is not a plain name");
            // The quests' table finds names without regard to case.
            for (const std::string& other : names)
                if (stdString_CompareNoCase(other.c_str(), name) == 0) return in_.Fail("two quests of one name");
            names.emplace_back(name);
            char key[RPGQUEST_NAMELEN];
            if (!in_.Name(key, RPGQUEST_NAMELEN) || !in_.Name(key, RPGQUEST_NAMELEN)) return false;
            const uint32_t guid = in_.U32();
            in_.U32();
            in_.U32();
            if (!in_.Name(key, RPGQUEST_NAMELEN)) return false;
            const uint32_t numItems = in_.U32();
            in_.U32();
            if (!in_.Ok()) return false;
            if (guid != slot) return in_.Fail("a quest's GUID is not its slot");
            if (numItems > RPGQUEST_MAXITEMS) return in_.Fail("a quest with more than 64 items");
            for (uint32_t i = 0; i < numItems; ++i) {
                if (!in_.Tag(RPGQUEST_SAVETAG_ITEM) || !in_.Name(key, RPGQUEST_NAMELEN) || !in_.Name(key, RPGQUEST_NAMELEN))
                    return false;
                in_.U32();
                in_.U32();
                if (!in_.Name(key, RPGQUEST_NAMELEN)) return false;
                const uint32_t steps = in_.U32(), cur = in_.U32();
                if (in_.Ok() && (steps == 0 || cur >= steps)) return in_.Fail("a quest item's step is outside its steps");
            }
        }
        return in_.Ok();
    }

    StdFileHandle f_;
    GameSaveCursor in_;
    uint32_t numScripts_ = 0;
    bool aMade_[GAMECHRONICLE_MAXSCRIPTS] = {};
};

}  // namespace

int MainSequence::CheckMainFile(const char* pFolder, MainSavedPlaces* pPlaces) const
{
    char pPath[160];
    MainPath(pPath, sizeof pPath, pFolder);
    const StdFileHandle f = stdFile_OpenFullPath(pPath, "rb");
    if (!f) {
        mainSave_Refuse(pPath, "header", "the file does not open");
        return 0;
    }
    long size = -1;
    if (stdFile_Seek(f, 0, SEEK_END)) size = stdFile_Tell(f);
    const bool at = size >= 0 && stdFile_Seek(f, 0, SEEK_SET);
    const MainSaveReading reading(pPath);
    MainFileCheck c(f, size < 0 ? 0 : size);
    if (!at) c.In().Fail("the file does not read");
    const bool ok = at && c.Header(saveVersion) && c.Chronicle() && c.Teleporters() && c.Player() && c.Treasure() && c.Shops() && c.Effects() &&
                    c.Party() && c.ScriptGuids();
    stdFile_Close(f);
    if (ok && pPlaces) *pPlaces = c.places;
    if (ok) return 1;
    mainSave_Refuse(pPath, c.section, c.In().Ok() ? "refused" : c.In().Error());
    return 0;
}

namespace {

// The file a location's level is loaded from: the name it gives, as a
// level file.
void LevelFileName(char* out, size_t size, const char* pLevel)
{
    stdString_Copy(out, size, pLevel);
    if (char* dot = std::strrchr(out, '.')) *dot = 0;
    std::strncat(out, ".KIL", size - std::strlen(out) - 1);
}

// The level a location names, and its scene when it names one, are files of
// the game's data; the level's header reads.
bool PlaceInData(const char* pLevel, const char* pScene)
{
    if (!pLevel[0] || !stdPath_IsPlainName(pLevel, 31)) return false;
    char name[40];
    LevelFileName(name, sizeof name, pLevel);
    if (gameWorld_PeekSectorCount(name) < 0) return false;
    return !pScene[0] || (stdPath_IsPlainName(pScene, 31) && stdFile_Exists(pScene, FILE_CATEGORY_SCENES));
}

// Copies every location file of the slot into a folder of its own, made
// afresh; the reason goes to mainSave_Refuse when one cannot be copied.
bool StageLocations(const char* pSlot, const char* pStaged)
{
    if (!mainSave_RemoveTree(pStaged) || !platFile_CreateFolder(pStaged)) {
        mainSave_Refuse(pStaged, "copy", "a folder for the location files cannot be made");
        return false;
    }
    for (uint32_t i = 0; i < GAMECHRONICLE_MAXLOCATIONS; ++i) {
        char from[160], to[192];
        LocationPath(from, sizeof from, pSlot, i);
        if (!stdFile_ExistsPath(from)) continue;
        LocationPath(to, sizeof to, pStaged, i);
        if (!mainSave_CopyFile(from, to)) {
            mainSave_Refuse(from, "copy", "the location file cannot be copied");
            return false;
        }
    }
    return true;
}

}  // namespace

int MainSequence::WriteMainFile(const char* pFolder)
{
    char path[160];
    MainPath(path, sizeof path, pFolder);
    const StdFileHandle f = stdFile_OpenFullPath(path, "wb");
    if (!f) return 0;
    char title[MAINSAVE_TITLE_SIZE];
    MakeTitle(title);
    StdByteWriter w;
    w.Bytes(title, sizeof title);
    w.FixedString(MAIN_TAG, 4);
    w.U32(saveVersion);
    w.I32(advanceLocation);
    w.I32(advanceEntry);
    w.FixedString(advanceScene, 32);
    bool ok = stdFile_Write(w.Data().data(), 1, w.Size(), f) == w.Size();
    ok = ok && gameChronicle.Save(f, 1);
    ok = ok && gameTeleport_Save(f, 1);
    ok = ok && simPlayer_Save(f, 1);
    ok = ok && WriteTreasure(f);
    ok = ok && WriteShops(f);
    ok = ok && WriteEffects(f);
    // In a network game the players' characters are the session's and the
    // party section keeps only the companions the party took in.
    ok = ok && rpgParty.Save(f, 1);
    ok = ok && gameChronicle.SaveScriptGuids(f);
    ok = ok && mainSave_Sync(f);
    stdFile_Close(f);
    return ok ? 1 : 0;
}

int MainSequence::ReadMainFile(const char* pFolder)
{
    char path[160];
    MainPath(path, sizeof path, pFolder);
    const StdFileHandle f = stdFile_OpenFullPath(path, "rb");
    mainSave_lastError[0] = 0;
    const MainSaveReading reading(path);
    if (!f) {
        mainSave_Refuse(path, "header", "the file does not open");
        return 0;
    }
    uint8_t head[HEADER_BYTES];
    const bool whole = stdFile_Read(head, 1, sizeof head, f) == sizeof head;
    StdByteReader r(head, sizeof head);
    r.Skip(MAINSAVE_TITLE_SIZE);
    char tag[4];
    r.Bytes(tag, 4);
    const uint32_t version = r.U32();
    const int32_t location = r.I32();
    const int32_t entry = r.I32();
    char scene[32];
    const bool named = r.FixedString(scene, sizeof scene, 32) && std::memchr(head + HEADER_BYTES - 32, 0, 32);
    const char* what = !whole ? "the file ends inside its header"
                     : std::memcmp(tag, MAIN_TAG, 3) != 0 ? "not a saved game"
                     : version != saveVersion ? "a version this program does not read"
                     : !named ? "the advance scene's name runs past its field" : nullptr;
    if (what) {
        stdFile_Close(f);
        mainSave_Refuse(path, "header", what);
        return 0;
    }
    struct Section {
        const char* name;
        int (*read)(uint32_t, uint32_t);
    };
    static const Section sections[] = {
        {"chronicle", [](uint32_t h, uint32_t a) { return gameChronicle.Restore(h, a); }},
        {"teleporters", gameTeleport_Restore},
        {"player module", simPlayer_Restore},
        {"treasure", ReadTreasure},
        {"shops", ReadShops},
        {"effects", ReadEffects},
        {"party", ReadParty},
    };
    for (const Section& s : sections) {
        mainSave_lastError[0] = 0;
        if (!s.read(f, 1)) {
            if (!mainSave_lastError[0]) mainSave_Refuse(nullptr, nullptr, "refused");
            mainSave_Refuse(path, s.name, nullptr);
            stdFile_Close(f);
            return 0;
        }
    }
    // The chronicle's script GUIDs come last; a file written before they were
    // saved ends here.
    mainSave_lastError[0] = 0;
    const long at = stdFile_Tell(f);
    const char* section = "chronicle script GUIDs";
    bool ok = at >= 0;
    if (ok && !Ended(f)) {
        ok = stdFile_Seek(f, at, SEEK_SET) && gameChronicle.RestoreScriptGuids(f);
        if (ok && !Ended(f)) {
            section = "end";
            mainSave_Refuse(nullptr, nullptr, "bytes follow the last section");
            ok = false;
        }
    }
    stdFile_Close(f);
    if (!ok) {
        if (!mainSave_lastError[0]) mainSave_Refuse(nullptr, nullptr, "the file does not read");
        mainSave_Refuse(path, section, nullptr);
        return 0;
    }
    advanceLocation = location;
    advanceEntry = entry;
    stdString_Copy(advanceScene, sizeof advanceScene, scene);
    mainSave_lastError[0] = 0;
    mainSave_bTimersPending = 1;
    if (cuiStatusBar_pOutput) cuiStatusBar_pOutput->Clear();
    return 1;
}

int MainSequence::SaveInto(const char* pSlotDir)
{
    if (!gameChronicle.bActive) return 0;
    char slot[128], fresh[160];
    stdString_Copy(slot, sizeof slot, pSlotDir);
    std::snprintf(fresh, sizeof fresh, "%s.new", slot);
    mainSave_RecoverSlot(slot);
    if (!mainSave_RemoveTree(fresh) || !platFile_CreateFolder(fresh)) return 0;
    bool ok = WriteMainFile(fresh) != 0;
    ok = ok && gameChronicle.SaveLocation(gameChronicle.curLocation, 1);
    // A network host holds its clients' locations as well as its own: what
    // the players did there belongs to the saved game too, and would
    // otherwise come back as it was when the host last left it, or new.
    if (netGame.IsServer())
        for (uint32_t i = 0; ok && i < gameChronicle.numLocations; ++i)
            if (i != gameChronicle.curLocation && gameChronicle.aLocations[i].pWorld)
                ok = gameChronicle.SaveLocation(i, 1) != 0;
    char cur[128];
    stdString_Copy(cur, sizeof cur, mainSave_GetCurrentDir());
    for (uint32_t i = 0; ok && i < gameChronicle.numLocations; ++i) {
        char from[160], to[192];
        LocationPath(from, sizeof from, cur, i);
        if (!stdFile_ExistsPath(from)) continue;  // a location never left
        LocationPath(to, sizeof to, fresh, i);
        ok = mainSave_CopyFile(from, to) != 0;
    }
    ok = ok && mainSave_CommitFolder(fresh, slot);
    if (!ok) {
        mainSave_RemoveTree(fresh);
        stdDebug_Printf(slot, 0, "the game could not be saved; the slot keeps what it had\n");
    }
    return ok ? 1 : 0;
}

int MainSequence::SaveGame()
{
    if (!STD_ASSERT(saveSlotRequested < SAVE_MAXSPSLOTS)) return 0;
    return SaveInto(mainSave_GetSlotDir(saveSlotRequested));
}

int MainSequence::RestoreFrom(const char* pSlotDir, int bEnter)
{
    char slot[128];
    stdString_Copy(slot, sizeof slot, pSlotDir);
    mainSave_RecoverSlot(slot);
    restoreRefusedWhy = "SPLOADSAVE_WHYMISSING";
    if (!platFile_IsFolder(slot)) {
        mainSave_Refuse(slot, nullptr, "the saved game's folder is not there");
        return 0;
    }
    // The header is checked before anything of the running game is touched.
    {
        char path[160];
        MainPath(path, sizeof path, slot);
        const StdFileHandle f = stdFile_OpenFullPath(path, "rb");
        uint8_t head[HEADER_BYTES];
        const bool whole = f && stdFile_Read(head, 1, sizeof head, f) == sizeof head;
        if (f) stdFile_Close(f);
        StdByteReader r(head, sizeof head);
        if (whole) r.Skip(MAINSAVE_TITLE_SIZE + 4);
        if (!whole || std::memcmp(head + MAINSAVE_TITLE_SIZE, MAIN_TAG, 3) != 0 || r.U32() != saveVersion) {
            restoreRefusedWhy = !f ? "SPLOADSAVE_WHYMISSING"
                              : whole && std::memcmp(head + MAINSAVE_TITLE_SIZE, MAIN_TAG, 3) == 0 ? "SPLOADSAVE_WHYVERSION"
                                                                                                 : "SPLOADSAVE_WHYDAMAGED";
            RefuseRestore(path, "header", "not a saved game this program reads");
            return 0;
        }
    }
    // The main file is read whole the same way: a saved game refused here
    // leaves the running game exactly as it was, nothing of it ended.
    MainSavedPlaces places;
    if (!CheckMainFile(slot, &places)) {
        restoreRefusedWhy = "SPLOADSAVE_WHYDAMAGED";
        char why[sizeof mainSave_lastError];
        stdString_Copy(why, sizeof why, mainSave_lastError);
        stdDebug_Printf(slot, 0, "restore refused: %s\n", why);
        return 0;
    }
    // The place the saved game stands in must be in the data: its level, and
    // its scene when it names one.
    if (!PlaceInData(places.levels[places.current], places.scenes[places.current])) {
        restoreRefusedWhy = "SPLOADSAVE_WHYPLACE";
        char path[160];
        MainPath(path, sizeof path, slot);
        RefuseRestore(path, "chronicle", "the saved location's level or scene is not in the game's data");
        return 0;
    }
    // Every location file the slot holds is checked too: one found damaged
    // only when the party got there would start that place afresh. A file
    // whose level is in the data must have that level's count of sectors.
    for (uint32_t i = 0; i < GAMECHRONICLE_MAXLOCATIONS; ++i) {
        char path[160];
        LocationPath(path, sizeof path, slot, i);
        if (!stdFile_ExistsPath(path)) continue;
        char level[40] = "";
        if (i < places.count && stdPath_IsPlainName(places.levels[i], 31)) LevelFileName(level, sizeof level, places.levels[i]);
        if (!worldSave_Check(path, level[0] ? gameWorld_PeekSectorCount(level) : -1)) {
            restoreRefusedWhy = "SPLOADSAVE_WHYDAMAGED";
            char why[sizeof mainSave_lastError];
            stdString_Copy(why, sizeof why, mainSave_lastError);
            stdDebug_Printf(path, 0, "restore refused: %s\n", why);
            return 0;
        }
    }
    // The slot's location files are copied beside the working folder first;
    // a copy that fails leaves the running game and its folder as they were.
    char cur[128], staged[160];
    stdString_Copy(cur, sizeof cur, mainSave_GetCurrentDir());
    std::snprintf(staged, sizeof staged, "%s.new", cur);
    if (!StageLocations(slot, staged)) {
        restoreRefusedWhy = "SPLOADSAVE_WHYMISSING";
        char why[sizeof mainSave_lastError];
        stdString_Copy(why, sizeof why, mainSave_lastError);
        stdDebug_Printf(slot, 0, "restore refused: %s\n", why);
        mainSave_RemoveTree(staged);
        return 0;
    }
    // Every check passed: only now does the running game end. What can still
    // go wrong past here is the data itself (a level that no longer matches
    // the state saved of it, a model in it that does not read); the player
    // is told, and the game that ran is gone.
    const bool bRunning = gameChronicle.bActive && bSceneActive;
    restoreRefusedWhy = "SPLOADSAVE_WHYDAMAGED";
    EndRunningGame();
    mainSave_bRestoring = 1;
    bool ok = ReadMainFile(slot) != 0;
    if (ok) {
        // The staged folder takes the working folder's place whole; one that
        // will not move there is copied into it file by file.
        mainSave_RemoveTree(cur);
        if (!platFile_Rename(staged, cur) && !StageLocations(staged, cur)) {
            restoreRefusedWhy = "SPLOADSAVE_WHYMISSING";
            ok = false;
        }
        platFile_FlushCache();
    }
    mainSave_RemoveTree(staged);
    mainSave_bRestoring = 0;
    if (ok && bEnter) {
        mainSave_lastError[0] = 0;
        mainSave_bRestoredEntry = 1;
        stdString_Copy(mainSave_restoredSlot, sizeof mainSave_restoredSlot, slot);
        ok = EnterLocation(gameChronicle.curLocation, -1, 1, -1, 0) != 0 && !mainSave_lastError[0];
        mainSave_restoredSlot[0] = 0;
        mainSave_bRestoredEntry = 0;
        // The location the main file names would not open: the main file is
        // the one at fault.
        if (!ok && !mainSave_lastError[0]) {
            restoreRefusedWhy = "SPLOADSAVE_WHYPLACE";
            char path[160];
            MainPath(path, sizeof path, slot);
            mainSave_Refuse(path, "chronicle", "the saved location cannot be entered");
        }
    }
    if (!ok) {
        char why[sizeof mainSave_lastError];
        stdString_Copy(why, sizeof why, mainSave_lastError[0] ? mainSave_lastError : "refused");
        const char* pWhyForPlayer = restoreRefusedWhy;
        stdDebug_Printf(slot, 0, "restore refused after the running game ended%s: %s\n", bRunning ? "" : " (none ran)",
                        why);
        EndRunningGame();
        mainSave_ResetCurrent();
        stdString_Copy(mainSave_lastError, sizeof mainSave_lastError, why);
        restoreRefusedWhy = pWhyForPlayer;
        return 0;
    }
    restoreRefusedWhy = nullptr;
    if (bEnter) SetMode(MAINSEQUENCE_MODE_GAME);
    return 1;
}

int MainSequence::RestoreGame()
{
    if (!STD_ASSERT(restoreSlotRequested < SAVE_MAXSPSLOTS)) return 0;
    return RestoreFrom(mainSave_GetSlotDir(restoreSlotRequested), 1);
}

// A running game the refusal left as it was goes on, with a line that says
// the saved game was refused. With no game to go on with (none ran, or the
// data failed the saved game only once the running one had ended) the player
// stands at the main menu, with a box that says what happened and why.
const char* MainSequence::RestoreRefusedText(uint32_t slot) const
{
    char name[MAINSAVE_TITLE_SIZE + 96];
    cuiSpLoadSave_SlotName(name, sizeof name, slot, 1);
    // The title the player gave it, when its file still tells one.
    char path[160];
    MainPath(path, sizeof path, mainSave_GetSlotDir(slot));
    if (mainSave_SlotExists(slot) && stdFile_ExistsPath(path)) {
        const char* pTitle = mainSave_ReadTitle(mainSave_GetSlotDir(slot));
        if (pTitle[0]) {
            const size_t n = std::strlen(name);
            std::snprintf(name + n, sizeof name - n, " \"%s\"", pTitle);
        }
    }
    char arguments[MAINSAVE_TITLE_SIZE + 160] = "";
    gameString_AppendArgument(arguments, sizeof arguments, 'S', name);
    gameString_AppendArgument(arguments, sizeof arguments, 's',
                              restoreRefusedWhy ? restoreRefusedWhy : "SPLOADSAVE_WHYDAMAGED");
    return gameString_Format("SPLOADSAVE_LOADFAILEDSLOT", arguments);
}

void MainSequence::ShowRestoreRefusedBox(uint32_t slot, int bWasRunning) const
{
    char failed[GAMESTRING_RESULT_SIZE];
    stdString_Copy(failed, sizeof failed, RestoreRefusedText(slot));
    CuiDialog* d = cuiDialog_MessageBox(gameString_Get("UI_GENERAL_ERROR"), 1, 0, nullptr);
    if (!d || !d->pTextBox) return;
    d->pTextBox->AddText(failed, 0);
    if (bWasRunning) d->pTextBox->AddText(gameString_Get("SPLOADSAVE_RUNNINGLOST"), 0);
    if (mainSave_lastError[0]) d->pTextBox->AddText(mainSave_lastError, 0);
}

void MainSequence::TellRestoreRefused(int bWasRunning)
{
    if (bSceneActive) {
        char failed[GAMESTRING_RESULT_SIZE];
        stdString_Copy(failed, sizeof failed, RestoreRefusedText(restoreSlotRequested));
        if (cuiStatusBar_pOutput) UiTextBox::Printf(cuiStatusBar_pOutput, "%s", failed);
        return;
    }
    if (mode != MAINSEQUENCE_MODE_MENU) {
        if (cui_bStartup) cui_CloseGamePanes();
        cuiMainMenu_Open();
        SetMode(MAINSEQUENCE_MODE_MENU);
    }
    ShowRestoreRefusedBox(restoreSlotRequested, bWasRunning);
}

int MainSequence::PrepareRestore(uint32_t slot)
{
    if (!STD_ASSERT(slot < SAVE_MAXSPSLOTS)) return 0;
    return RestoreFrom(mainSave_GetSlotDir(slot), 0);
}
