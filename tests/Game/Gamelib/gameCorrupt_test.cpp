// The world's readers handed damaged files: levels, scenes, chronicles and
// their metafiles, template files and string tables, each made by its writer and then cut,
// flipped and given impossible counts and offsets. A level or scene that is
// taken is whole enough to walk; a refused one says why and leaves no thing.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameScene.h"
#include "Game/Gamelib/gameWorld.h"
#include "Gameutil/gameString.h"
#include "Gameutil/gameutilTemplate.h"
#include "UI/uiResource.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "platform/platFile.h"
#include "support/kilWriter.h"
#include "support/klsWriter.h"
#include "support/kotWriter.h"
#include "support/kscWriter.h"
#include "support/ksdWriter.h"
#include "support/testCorrupt.h"
#include "support/twoRooms.h"
#include "support/worldModules.h"

namespace {

// Pairs a maker of good bytes with a reader for each of six formats, and hands the pairs to a
// parameterised test that calls the readers with what the shared checker passes them. A reader
// starts what its format needs, loads the bytes, walks what was taken, puts shared state back and
// tells whether the load succeeded. Since the readers use global modules and one global chronicle,
// each must clean up before the next call. Two further tests reuse these makers and readers to
// check how a refusal is worded on stderr.
KilLevel ThreeRooms()
{
    KilLevel l;
    l.materials = {"stone"};
    KilRooms rooms;
    KilBoxRoom a, b, c;
    b.min = {100, 0, 0};
    // Room b shares the plane x = 100 with a, and c shares y = 100 with it, so both joins below
    // start from room 0.
    b.max = {200, 100, 100};
    c.min = {0, 100, 0};
    c.max = {100, 200, 100};
    KilLight lamp;
    // The lamp lies inside b, whose box runs from 100 to 200 in x and from 0 to 100 in y and z.
    lamp.position = {150, 50, 90};
    b.lights.push_back(lamp);
    rooms.AddRoom(a);
    rooms.AddRoom(b);
    rooms.AddRoom(c);
    rooms.JoinRooms(0, 1, 0, 10, 90, 0, 90);
    rooms.JoinRooms(0, 2, 1, 10, 40, 0, 50, 1);
    EXPECT_TRUE(rooms.Build(l));
    return l;
}

// Returns whether the level was taken. A taken level must survive lookups, a start point search
// and a relink; a refused one must still leave nothing behind at shutdown.
bool ReadLevel(const std::vector<uint8_t>& bytes)
{
    worldModules_Startup();
    GameWorld* w = gameWorld_LoadFromMemory(bytes.data(), bytes.size(), "levels\\dmg.kil", WORLD_LOAD_NOSCENE, 1);
    if (w) {
        for (uint32_t s = 0; s < w->numSectors; ++s) {
            GameSector& sec = w->aSectors[s];
            // The lookup must give back this very sector, so two sectors sharing an id, or an id
            // that leads elsewhere, fail here.
            EXPECT_EQ(w->GetSectorById(sec.id), &sec);
            for (uint32_t i = 0; i < sec.numSurfaces; ++i)
                EXPECT_EQ(w->GetSurfaceById(sec.aSurfaces[i].id), &sec.aSurfaces[i]);
        }
        // The result is dropped: damaged start points may well match nothing, and the call only
        // has to stay within the level.
        w->FindStartPoint(0, 1, 0);
        // One more than the present number, so the relink is asked for a location other than the
        // one the level already has.
        w->RelinkSectors(w->locationNumber + 1);
        w->Destroy();
    }
    // Asked after a refusal too, so a load that gives up halfway must have released what it had
    // made. The world is destroyed before this, and below its pointer is only compared with null.
    EXPECT_EQ(worldModules_Shutdown(), 0u);
    return w != nullptr;
}

std::vector<uint8_t> Scene() { return ksdWriter_Write(ksdWriter_TwoRoomScene()).bytes; }

bool ReadScene(const std::vector<uint8_t>& bytes)
{
    // Built once and kept, as the reader runs for many damaged scenes while the level beneath them
    // stays whole.
    static const std::vector<uint8_t> level = kilWriter_Write(twoRooms_Level()).bytes;
    worldModules_Startup();
    GameWorld* w = gameWorld_LoadFromMemory(level.data(), level.size(), "two.kil", WORLD_LOAD_NOSCENE, 0);
    EXPECT_NE(w, nullptr);
    // Without a world the scene load is skipped, so a broken level shows as a failed check rather
    // than a crash.
    GameScene* s = w ? gameScene_LoadFromMemory(bytes.data(), bytes.size(), "dmg.ksd", w) : nullptr;
    if (s) {
        EXPECT_EQ(s->pWorld, w);
        // A taken scene must leave every start point of the world inside a sector.
        for (uint32_t i = 0; i < w->numStartPoints; ++i) EXPECT_NE(w->aStartPoints[i].pInSector, nullptr);
        // The scene goes before the world, because its pWorld still points there.
        gameScene_Destroy(s);
    }
    if (w) w->Destroy();
    EXPECT_EQ(worldModules_Shutdown(), 0u);
    return s != nullptr;
}

// The loader takes a name, not a buffer, so the bytes are lent to the file layer as a memory file
// and withdrawn before returning, while the caller still holds them.
bool ReadChronicle(const std::vector<uint8_t>& bytes)
{
    platFile_AddMemoryFile("Chronicles/dmg.ksc", bytes.data(), bytes.size());
    const bool ok = gameChronicle.Load("dmg.ksc", 1) != 0;
    if (ok) {
        // The count is held to its limit because the loop below uses it to index the locations.
        EXPECT_LE(gameChronicle.numLocations, uint32_t(GAMECHRONICLE_MAXLOCATIONS));
        for (uint32_t i = 0; i < gameChronicle.numLocations; ++i)
            EXPECT_LE(gameChronicle.aLocations[i].numExits, uint32_t(GAMELOCATION_MAXEXITS));
    } else {
        // A refused chronicle must not leave the locations it had read before the damage.
        EXPECT_EQ(gameChronicle.numLocations, 0u);
    }
    // The chronicle is one global object, so it is emptied here or the next bytes would be read on
    // top of these.
    gameChronicle.Reset();
    platFile_RemoveMemoryFile("Chronicles/dmg.ksc");
    return ok;
}

// The checks run whether or not the load succeeded, so a refused metafile must also leave the
// chronicle's fields within bounds.
bool ReadMetafile(const std::vector<uint8_t>& bytes)
{
    platFile_AddMemoryFile("Chronicles/dmg.kmf", bytes.data(), bytes.size());
    const bool ok = gameChronicle.LoadMetafile("dmg.kmf") != 0;
    EXPECT_LE(gameChronicle.numCashTemplates, GAMECHRONICLE_MAXCASH);
    // strnlen gives 32 when it meets no zero in the first 32 bytes, so a smaller result proves
    // that the name is terminated.
    EXPECT_LT(strnlen(gameChronicle.playerTemplate, 32), 32u);
    EXPECT_LT(strnlen(gameChronicle.speakerTemplate, 32), 32u);
    gameChronicle.Reset();
    platFile_RemoveMemoryFile("Chronicles/dmg.kmf");
    return ok;
}

// Covers six kinds of modifier in one template, a second template that uses id 1 again with
// another value, and a third with no modifiers at all.
std::vector<uint8_t> Templates()
{
    KotWriter kinds;
    KotTemplate& t = kinds.Add("Every_Kind");
    t.modifiers = {KotModifier::Int(1, -5), KotModifier::Float(2, 1.5f), KotModifier::Vector(3, 1, 2, 3),
                   KotModifier::Floats4(4, 1, 2, 3, 4), KotModifier::String(5, "text"),
                   KotModifier::RawString(6, std::string(32, 'r'))};
    kinds.Add("second").modifiers.push_back(KotModifier::Int(1, 7));
    kinds.Add("empty");
    return kinds.Build();
}

// Walks each template and asks every modifier for its text, whatever its kind, so damaged kinds
// and unterminated strings are met too.
bool ReadTemplates(const std::vector<uint8_t>& bytes)
{
    gameutilTemplate_Startup();
    GameTemplateFile* f = gameutilTemplate_LoadBuffer("dmg", bytes.data(), bytes.size());
    if (f) {
        for (uint32_t i = 0; i < f->numTemplates; ++i) {
            const GameTemplate& t = f->aTemplates[i];
            // Asks only that the name is found, not that it leads to this template, so a flip that
            // makes two names alike is no failure.
            EXPECT_NE(gameutilTemplate_Find(t.name), nullptr);
            for (uint32_t k = 0; k < t.numModifiers; ++k) {
                char text[GAMETEMPLATE_NAMELEN];
                t.aModifiers[k].StringValue(text);
                EXPECT_LT(std::strlen(text), sizeof text);
            }
        }
    }
    // The file is not freed on its own here, and after the shutdown its pointer is only compared
    // with null.
    gameutilTemplate_Shutdown();
    return f != nullptr;
}

// Reports true for whatever text it gets; the test lies in looking up and formatting what was
// loaded.
bool ReadStrings(const std::vector<uint8_t>& bytes)
{
    // Shut down first, so that the startup begins without strings left by earlier code.
    gameString_Shutdown();
    EXPECT_TRUE(gameString_Startup());
    gameString_LoadText("dmg", reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Sixteen entries at most, which keeps each damaged copy cheap to check.
    for (int i = 0; i < gameString_numStrings && i < 16; ++i) {
        char key[GAMESTRING_KEY_SIZE];
        std::memcpy(key, gameString_aStrings[i].key, sizeof key);
        EXPECT_NE(gameString_Get(key), nullptr);
        // One argument is passed whatever codes the damaged text holds, and the result must still
        // fit its buffer.
        EXPECT_LT(std::strlen(gameString_Format(key, "a")), size_t(GAMESTRING_RESULT_SIZE));
    }
    gameString_Shutdown();
    return true;
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The last three rows, all text formats, set trailing flags that the first three leave at their
// defaults.
const TestCorruptReader kReaders[] = {
    {"level", [] { return kilWriter_Write(ThreeRooms()).bytes; }, ReadLevel},
    {"scene", Scene, ReadScene},
    {"template file", Templates, ReadTemplates},
    {"chronicle",
     [] {
         // Mixes full and short lines: a level with and without its extension, exits with and
         // without the last value, and a revive location spelt in another case than its entry.
         return Bytes(KscWriter()
                          .Location("Hall", "level01.kil", "hall.ksd", "map", "map2", 0x84)
                          .Location("Crypt", "level02", "crypt.ksd")
                          .Exit("Hall", 0, "Crypt", 0)
                          .Exit("Crypt", 3, "Hall", 31, 0x101)
                          .Script("CodexChronicle")
                          .Portal("Hall", 0)
                          .ReviveLoc("crypt", 2)
                          .text);
     },
     ReadChronicle, false, false},
    {"chronicle metafile",
     [] {
         return Bytes(KmfWriter()
                          .Entry("kls", "sample.kls")
                          .Entry("kot", "sample.kot")
                          .Entry("player", "hero")
                          .Entry("speaker", "townsman")
                          .Entry("cash", "GoldBag, GoldBag, GoldBag")
                          .text);
     },
     ReadMetafile, false, false, false},
    {"string table",
     [] { return Bytes(KlsWriter().Add("RPG_HIT", "%A hits %T.").Add("NAME", "Anna").Add("B", "%b%b 100%").Build()); },
     ReadStrings, false, false},
};

// The chronicle readers find their files through the file layer.
class GameCorrupt : public testing::TestWithParam<TestCorruptReader> {
protected:
    void SetUp() override { stdFile_Startup(); }
    void TearDown() override { stdFile_Shutdown(); }
};

}  // namespace

TEST_P(GameCorrupt, IsReadWithinItsBytes) { testCorrupt_Check(GetParam()); }

// The name maker is needed because GoogleTest allows only letters, digits and underscores in a
// test's name, and rows such as "template file" hold spaces.
INSTANTIATE_TEST_SUITE_P(Readers, GameCorrupt, testing::ValuesIn(kReaders), testCorrupt_TestName);


// The main sequence loads a location's level under the name with the
// extension "KIL"; the line that refuses it names the file as it is spelt in
// the tree and the chronicle, in small letters.
TEST(GameRefusalLines, ALevelLookedUpInCapitalsIsToldByItsOwnName)
{
    const std::vector<uint8_t> level = kilWriter_Write(ThreeRooms()).bytes;
    const std::vector<uint8_t> cut(level.begin(), level.begin() + level.size() / 2);
    worldModules_Startup();
    // Capturing starts after the modules are up and ends before they go down, so only the load's
    // own output is compared.
    testing::internal::CaptureStderr();
    EXPECT_EQ(gameWorld_LoadFromMemory(cut.data(), cut.size(), "Levels\\level01.KIL", WORLD_LOAD_NOSCENE, 1), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    worldModules_Shutdown();
    // rfind from position 0 can match only at the start, so this means "begins with". The
    // backslash becomes a slash and KIL becomes kil, while the capital of "Levels" stays.
    EXPECT_EQ(err.rfind("Levels/level01.kil(0): level refused: damaged or cut short", 0), 0u) << err;
}

// A modder told of a refused file reads the file's own name at the head of
// the line, and our source files, where a line names one, by their place in
// the tree: nothing names the folder the program was built in.
TEST(GameRefusalLines, NameTheDataFileFirstAndNoBuildFolder)
{
    const std::vector<uint8_t> level = kilWriter_Write(ThreeRooms()).bytes;
    const std::vector<uint8_t> cutLevel(level.begin(), level.begin() + level.size() / 2);
    const std::vector<uint8_t> kinds = Templates();
    const std::vector<uint8_t> cutKinds(kinds.begin(), kinds.begin() + 6);
    struct Case {
        const char* what;
        std::function<void()> read;
        const char* head;  // how the line begins
    };
    // The lambdas hold the cut buffers by reference, which is sound as they run within this test.
    const Case cases[] = {
        {"a level with no header", [] { ReadLevel({1, 2, 3}); }, "levels/dmg.kil(0): level refused: 3 bytes"},
        {"a level cut short", [&] { ReadLevel(cutLevel); }, "levels/dmg.kil(0): level refused: damaged or cut short"},
        {"a scene cut short", [] { ReadScene({'K', 'S'}); }, "dmg.ksd(0): scene refused:"},
        {"a template file cut short", [&] { ReadTemplates(cutKinds); }, "dmg(0): template file refused:"},
        {"an assertion in the game's sources", [] { uiResource_ReleaseFont(nullptr); },
         "src/UI/uiResource.cpp("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stdDebug_nAssertions = 0;
        testing::internal::CaptureStderr();
        c.read();
        const std::string out = testing::internal::GetCapturedStderr();
        EXPECT_EQ(out.rfind(c.head, 0), 0u) << out;
        EXPECT_EQ(out.find(CORVANE_SOURCE_DIR), std::string::npos) << out;
        // The two sides must agree: a refusal whose expected head names no source file may not
        // print one anywhere, and the assertion case must.
        EXPECT_EQ(out.find(".cpp(") == std::string::npos, std::string(c.head).find(".cpp(") == std::string::npos)
            << out;
    }
    // The last case raises an assertion on purpose, so the counter is cleared for whatever test
    // follows.
    stdDebug_nAssertions = 0;
}
