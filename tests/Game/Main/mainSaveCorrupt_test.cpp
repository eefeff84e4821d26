// Saved games read back damaged: the main file, a location's state file, one
// thing record and a multiplayer character file, each made by the save
// writer and then cut, flipped and given impossible counts. A refused file
// leaves no thing behind and the world it was read into whole.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameSave.h"
#include "Game/Gamelib/gameScene.h"
#include "Game/Gamelib/gameTeleport.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainSave.h"
#include "Game/Main/mainSequence.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netPlayer.h"
#include "Game/RPG/rpgBuySell.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/RPG/rpgParty.h"
#include "Game/RPG/rpgQuest.h"
#include "Game/World/worldSave.h"
#include "Gameutil/gameutilTemplate.h"
#include "Render/renderBitmap.h"
#include "Render/renderKeyframe.h"
#include "Render/renderMaterial.h"
#include "Render/renderModel.h"
#include "base/stdBytes.h"
#include "base/stdClock.h"
#include "base/stdFile.h"
#include "platform/platFile.h"
#include "support/kilWriter.h"
#include "support/kqdWriter.h"
#include "support/qemWriter.h"
#include "support/saveWorld.h"
#include "support/saveWriter.h"
#include "support/testCorrupt.h"
#include "support/twoRooms.h"

namespace {

// The save writer's two-room world, for one input.
class CorruptWorld {
public:
    CorruptWorld() : w(saveWorld_Begin()) { EXPECT_NE(w, nullptr); }
    ~CorruptWorld() { EXPECT_EQ(saveWorld_End(w), 0u); }
    GameWorld* w = nullptr;
};

bool InWorld(const GameWorld* w, const GameSector* s)
{
    return !s || (s >= w->aSectors && s < w->aSectors + w->numSectors);
}

std::vector<uint8_t> MainFile(bool bQuests)
{
    SaveChronicleSection c = saveWriter_TwoLocations();
    if (bQuests) {
        SaveQuestRecord q;
        q.slot = 3;
        q.name = "find_ivo";
        q.nameKey = "Q_IVO";
        q.descKey = "Q_IVO_DESC";
        q.icon = "qicon";
        q.guid = 3;
        q.value = 300;
        SaveQuestItemRecord item;
        item.nameKey = "first";
        item.numSteps = 2;
        item.curStep = 1;
        q.items = {item, item};
        c.quests = kqdWriter_SaveSection({q});
    }
    return saveWriter_MainFile("Hall (01:02:03)", c, saveWriter_ClockRecord(3723000), 500, 40);
}

bool ReadMain(const std::vector<uint8_t>& bytes)
{
    gameutilTemplate_Startup();
    gameThing_Startup();
    gameTeleport_Startup();
    rpgQuest_Startup();
    rpgEffects_bStartup = 1;
    gameChronicle.Clear();
    mainSequence = MainSequence{};
    platFile_AddMemoryFile("dmg/!main.ksg", bytes.data(), bytes.size());
    mainSave_bRestoring = 1;
    const bool ok = mainSequence.ReadMainFile("dmg") != 0;
    // The reason goes to the player's screen; here it goes where the checks read it.
    if (!ok) std::fprintf(stderr, "%s\n", mainSave_lastError);
    if (ok) {
        EXPECT_TRUE(gameChronicle.numLocations > 0 && gameChronicle.curLocation < gameChronicle.numLocations);
        EXPECT_NE(gameThing_PeekNextGUID(), 0u);
    }
    mainSave_bRestoring = 0;
    platFile_RemoveMemoryFile("dmg/!main.ksg");
    gameChronicle.Reset();
    rpgQuest_Shutdown();
    rpgEffects_Shutdown();
    rpgBuySell_Shutdown();
    rpgParty.Clear();
    gameTeleport_Shutdown();
    gameThing_Shutdown();
    gameutilTemplate_Shutdown();
    stdClock = StdClock{};
    mainSequence = MainSequence{};
    return ok;
}

bool ReadLocation(const std::vector<uint8_t>& bytes)
{
    CorruptWorld d;
    if (!d.w) return false;
    platFile_AddMemoryFile("dmg.ksw", bytes.data(), bytes.size());
    mainSave_bLoadingLocation = 1;
    const bool ok = worldSave_Read("dmg.ksw", d.w) != 0;
    if (ok) {
        for (uint32_t i = 0; i < d.w->numStartPoints; ++i) EXPECT_TRUE(InWorld(d.w, d.w->aStartPoints[i].pInSector));
        for (GameThing* t = d.w->pWorldThings; t; t = t->pNextInWorld) EXPECT_TRUE(InWorld(d.w, t->pSector));
    }
    mainSave_bLoadingLocation = 0;
    platFile_RemoveMemoryFile("dmg.ksw");
    return ok;
}

bool ReadThing(const std::vector<uint8_t>& bytes)
{
    CorruptWorld d;
    if (!d.w) return false;
    platFile_AddMemoryFile("dmg.thing", bytes.data(), bytes.size());
    const StdFileHandle f = stdFile_OpenFullPath("dmg.thing", "rb");
    EXPECT_NE(f, 0u);
    GameSaveCursor in(f, static_cast<long>(bytes.size()));
    mainSave_bLoadingLocation = 1;
    int skipped = 0;
    GameThing* t = gameSave_RestoreThing(in, d.w, nullptr, &skipped);
    EXPECT_LE(stdFile_Tell(f), static_cast<long>(bytes.size()));
    const bool ok = t && in.Ok() && !skipped;
    // The state file's reader prints the cursor's error with the file's name.
    if (!in.Ok()) std::fprintf(stderr, "%s\n", in.Error());
    if (t) {
        EXPECT_TRUE(InWorld(d.w, t->pSector));
    }
    mainSave_bLoadingLocation = 0;
    stdFile_Close(f);
    platFile_RemoveMemoryFile("dmg.thing");
    return ok;
}

bool ReadCharacter(const std::vector<uint8_t>& bytes)
{
    CorruptWorld d;
    stdFile_Startup();
    platFile_AddMemoryFile("Crypt/dmg.qem", bytes.data(), bytes.size());
    const uint32_t before = gameThing_numLive;
    GamePlayer* p = netPlayer_LoadCharacter("dmg");
    if (p) {
        EXPECT_TRUE(p->IsPlayer() && p->GetWorld() == nullptr);
        p->Delete();
        gameThing_FreePending();
    } else {
        EXPECT_NE(netPlayer_lastError[0], 0);
        std::fprintf(stderr, "%s\n", netPlayer_lastError);
    }
    EXPECT_EQ(gameThing_numLive, before);
    platFile_RemoveMemoryFile("Crypt/dmg.qem");
    stdFile_Shutdown();
    netPlayer_Shutdown();
    return p != nullptr;
}

// An actor as this program saves one now: its effects, carried items and
// disciplines sections (all empty) after its own.
std::vector<uint8_t> ActorRecord()
{
    SaveKswThing a = saveWriter_ThingOfEveryKind(100)[0];
    a.kindSection = saveWriter_ActorSection(42.0f, "glow", {}, GAMESAVE_STREAM_VERSION);
    return saveWriter_Thing(a, GAMESAVE_STREAM_VERSION);
}

std::vector<uint8_t> Character()
{
    QemHeader h;
    h.fileName = "qem000001";
    h.clanText = "Olvenor";
    h.totalExperience = 1200;
    return qemWriter_File(h, qemWriter_Player(100, "Hero", 300));
}

const TestCorruptReader kReaders[] = {
    {"main file", [] { return MainFile(false); }, ReadMain},
    {"main file with quests", [] { return MainFile(true); }, ReadMain},
    {"location state", [] { return saveWriter_Ksw(saveWriter_EveryKindLocation()); }, ReadLocation},
    {"actor record", ActorRecord, ReadThing},
    {"container record", [] { return saveWriter_Thing(saveWriter_ThingOfEveryKind(100)[7], GAMESAVE_STREAM_VERSION); },
     ReadThing},
    {"character file", Character, ReadCharacter},
};

class MainSaveCorrupt : public testing::TestWithParam<TestCorruptReader> {};

}  // namespace

TEST_P(MainSaveCorrupt, IsRefusedWhenDamagedAndKeepsTheWorld) { testCorrupt_Check(GetParam()); }

// A chronicle section whose values are out of bounds is refused with what
// was wrong, in the refusal that names the file and the section.
TEST(MainSaveChronicle, ARefusedChronicleSaysWhatWasWrong)
{
    struct Case {
        const char* what;
        void (*bend)(SaveChronicleSection& c);
        const char* reason;
    };
    const Case cases[] = {
        {"the current location", [](SaveChronicleSection& c) { c.curLocation = 5; },
         "chronicle: 2 locations, or a location named outside them"},
        {"exits", [](SaveChronicleSection& c) { c.locations[0].exits.resize(33); }, "chronicle: location 0 has 33 exits"},
        {"an exit", [](SaveChronicleSection& c) { c.locations[1].exits[0].toLocation = 7; },
         "chronicle: exit 0 of location 1 leads outside"},
        {"scripts", [](SaveChronicleSection& c) { c.scripts.assign(9, "TestScript"); }, "chronicle: 9 scripts, more than 8"},
    };
    stdFile_Startup();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SaveChronicleSection c = saveWriter_TwoLocations();
        k.bend(c);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(ReadMain(saveWriter_MainFile("Hall (01:02:03)", c, saveWriter_ClockRecord(3723000), 500, 40)));
        testing::internal::GetCapturedStderr();
        const std::string why = mainSave_lastError;
        EXPECT_EQ(why.rfind("dmg/!main.ksg: ", 0), 0u) << why;
        EXPECT_NE(why.find(k.reason), std::string::npos) << why;
    }
    stdFile_Shutdown();
}

INSTANTIATE_TEST_SUITE_P(Readers, MainSaveCorrupt, testing::ValuesIn(kReaders), testCorrupt_TestName);

namespace {

// An actor carrying an item, both as this program saves them now; the item
// given the GUID asked for.
std::vector<uint8_t> CarrierRecord(uint32_t itemGuid)
{
    const std::vector<SaveKswThing> kinds = saveWriter_ThingOfEveryKind(100);
    SaveKswThing actor = kinds[0], item = kinds[1];
    item.guid = itemGuid;
    item.kindSection = saveWriter_ItemSection(0, 3, GAMESAVE_STREAM_VERSION);
    std::vector<uint8_t> section = saveWriter_ActorSection(42.0f, "glow", {}, GAMESAVE_STREAM_VERSION);
    section.resize(section.size() - 8);  // the carried items' tag stays; their count and the hand's go
    StdByteWriter w;
    w.U32(1);
    w.U32(0);
    const std::vector<uint8_t> carried = saveWriter_Thing(item, GAMESAVE_STREAM_VERSION);
    w.Bytes(carried.data(), carried.size());
    w.U32(0);  // its place: none, and no effect words
    w.I32(-1);
    w.I32(-1);
    w.U32(0);
    section.insert(section.end(), w.Data().begin(), w.Data().end());
    actor.kindSection = section;
    return saveWriter_Thing(actor, GAMESAVE_STREAM_VERSION);
}

bool CheckThing(const std::vector<uint8_t>& bytes, std::string* pWhy)
{
    CorruptWorld d;
    platFile_AddMemoryFile("dmg.thing", bytes.data(), bytes.size());
    const StdFileHandle f = stdFile_OpenFullPath("dmg.thing", "rb");
    EXPECT_NE(f, 0u);
    GameSaveCursor in(f, static_cast<long>(bytes.size()));
    const bool ok = gameSave_CheckThing(in);
    *pWhy = in.Error();
    stdFile_Close(f);
    platFile_RemoveMemoryFile("dmg.thing");
    return ok;
}

}  // namespace

// A carried item is a record inside its carrier's, walked whole by the check
// a restore makes as the reader reads it: an item of its carrier's own GUID,
// which would take the number from the actor being read, is refused by both.
TEST(MainSaveCarried, AnItemOfItsCarriersGuidIsRefusedByTheReaderAndTheCheck)
{
    std::string why;
    EXPECT_TRUE(ReadThing(CarrierRecord(101)));
    EXPECT_TRUE(CheckThing(CarrierRecord(101), &why)) << why;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadThing(CarrierRecord(100)));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("a carried thing with its carrier's GUID"), std::string::npos);
    EXPECT_FALSE(CheckThing(CarrierRecord(100), &why));
    EXPECT_NE(why.find("a carried thing with its carrier's GUID"), std::string::npos) << why;
}
