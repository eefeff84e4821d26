// Saved games: a slot written and read back brings back the location, a
// moved and a removed thing, the clock and the counters; every write, flush
// and rename failed in turn leaves the old slot as it was and reports the
// failure.

#include "Game/Main/mainSave.h"

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Net/netLobby.h"
#include "Game/Net/netPlayer.h"
#include "Game/RPG/rpgParty.h"
#include "Game/RPG/disciplineTables.h"

#include "Game/UI/cuiSpLoadSave.h"
#include "base/stdString.h"

#include "mainSaveFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

TEST_F(MainSaveTest, SaveThenRestoreBringsBackTheLocationThingsClockAndCounters)
{
    GameThing* moved = Scene()->aThings[0];
    GameThing* removed = Scene()->aThings[1];
    const uint32_t movedGuid = moved->GetGUID(), removedGuid = removed->GetGUID();
    gameChronicle.SaveLocation(0, 0);
    ASSERT_EQ(mainSequence.ChangeLocation(1, 0, -1, 0), 1);
    moved = nullptr;
    ASSERT_EQ(gameChronicle.curLocation, 1u);
    GameThing* there = Scene(1)->aThings[0];
    there->SetPos({60.0f, 20.0f, 0.0f});
    const uint32_t thereGuid = there->GetGUID();
    Scene(1)->aThings[1]->Destroy(1);
    gameThing_FreePending();
    gameChronicle.aFlags[7] = 77;
    stdClock.gameTime = 123456;
    const uint32_t nextGuid = gameThing_PeekNextGUID();
    const uint32_t nextScript = codexMain_nextGuid;

    mainSequence.saveSlotRequested = 3;
    ASSERT_EQ(mainSequence.SaveGame(), 1);
    EXPECT_NE(std::string(mainSave_ReadTitle("SaveGames\\SP3")).find("("), std::string::npos);

    // The game goes on and changes; the restore takes it back.
    there->SetPos({10.0f, 10.0f, 0.0f});
    gameChronicle.aFlags[7] = 1;
    stdClock.gameTime = 999999;
    ASSERT_EQ(mainSequence.ChangeLocation(0, 0, -1, 0), 1);
    gameThing_NewGUID();
    codexMain_nextGuid += 5;

    mainSequence.restoreSlotRequested = 3;
    ASSERT_EQ(mainSequence.RestoreGame(), 1) << mainSave_lastError;
    EXPECT_EQ(gameChronicle.curLocation, 1u);
    EXPECT_EQ(mainSequence.bSceneActive, 1u);
    EXPECT_EQ(gameChronicle.aFlags[7], 77u);
    EXPECT_EQ(stdClock.gameTime, 123456u);
    EXPECT_EQ(gameThing_PeekNextGUID(), nextGuid);
    EXPECT_EQ(codexMain_nextGuid, nextScript);
    GameThing* back = gameThing_FindByGUID(thereGuid);
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->matrix.pos.x, 60.0f);
    EXPECT_EQ(Scene(1)->aThings[1], nullptr);
    // The hall, left before the save, comes back from its state file.
    ASSERT_EQ(mainSequence.ChangeLocation(0, 0, -1, 0), 1);
    EXPECT_NE(gameThing_FindByGUID(movedGuid), nullptr);
    EXPECT_NE(gameThing_FindByGUID(removedGuid), nullptr);
}

TEST_F(MainSaveTest, AnActorsEffectsAndTheNextEffectNumberComeBackWithTheirTimeLeft)
{
    GameActor* guard = static_cast<GameActor*>(Scene()->aThings[2]);
    ASSERT_NE(guard, nullptr);
    ASSERT_TRUE(guard->IsActor());
    const uint32_t guid = guard->GetGUID();
    const uint32_t id = guard->AddEffectByLevel("ef_poison", 5000, 2, 0, 0, 0, 0.0f);
    ASSERT_NE(id, 0u);
    stdClock.gameTime += 2000;
    const uint32_t nextId = rpgEffects_nNextId;

    mainSequence.saveSlotRequested = 4;
    ASSERT_EQ(mainSequence.SaveGame(), 1) << mainSave_lastError;

    guard->RemoveEffect(id, 0);
    guard->AddEffectByLevel("ef_poison", 100, 1, 0, 0, 0, 0.0f);
    guard->AddEffectByLevel("ef_poison", 100, 1, 0, 0, 0, 0.0f);
    stdClock.gameTime += 10000;

    mainSequence.restoreSlotRequested = 4;
    ASSERT_EQ(mainSequence.RestoreGame(), 1) << mainSave_lastError;
    EXPECT_EQ(rpgEffects_nNextId, nextId);
    GameActor* back = static_cast<GameActor*>(gameThing_FindByGUID(guid));
    ASSERT_NE(back, nullptr);
    int live = 0;
    for (const RpgEffectInstance* i = back->pEffects; i; i = i->pNext) {
        if (!i->IsLive() || std::string(i->pEffect->name) != "ef_poison") continue;
        ++live;
        EXPECT_EQ(i->id, id);
        EXPECT_EQ(i->level, 2);
        // Three of the five seconds were left when it was saved.
        EXPECT_EQ(i->expiry - stdClock.gameTime, 3000u);
    }
    EXPECT_EQ(live, 1);  // the two added after the save are gone
}

TEST_F(MainSaveTest, TheDisciplinesAnActorKnowsComeBackWithTheGame)
{
    const BloodDisciplines tables;
    GameActor* guard = static_cast<GameActor*>(Scene()->aThings[2]);
    ASSERT_TRUE(guard && guard->IsActor());
    const uint32_t guid = guard->GetGUID();
    ASSERT_EQ(guard->SetDisciplineLevel("mend", 1, 0), 1);  // opens bolt, unlearned
    RpgDisciplineInstance* bolt = guard->FindDiscipline("bolt");
    ASSERT_NE(bolt, nullptr);
    bolt->slot = 2;
    bolt->useCount = 3;
    ASSERT_EQ(guard->SetCurrentDiscipline(bolt), 1);

    mainSequence.saveSlotRequested = 5;
    ASSERT_EQ(mainSequence.SaveGame(), 1) << mainSave_lastError;
    guard->RemoveDiscipline("mend");
    guard->SetDisciplineLevel("bolt", 4, 0);
    guard->SetCurrentDiscipline(nullptr);

    mainSequence.restoreSlotRequested = 5;
    ASSERT_EQ(mainSequence.RestoreGame(), 1) << mainSave_lastError;
    GameActor* back = static_cast<GameActor*>(gameThing_FindByGUID(guid));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetDisciplineLevel("mend"), 1);
    RpgDisciplineInstance* b = back->FindDiscipline("bolt");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->level, -1);
    EXPECT_EQ(b->flags & DISCINST_FLAG_UNOPENED, 0u);  // opened by learning mend
    EXPECT_EQ(b->slot, 2);
    EXPECT_EQ(b->useCount, 3u);
    EXPECT_EQ(back->pCurDiscipline, b);
}

// An actor read back, from a saved game or from its location's state file,
// has its unarmed weapon again and wields it: without it no blow of its could
// ever be struck.
TEST_F(MainSaveTest, AnActorReadBackHasItsUnarmedWeaponInHand)
{
    GameActor* guard = static_cast<GameActor*>(Scene()->aThings[2]);
    ASSERT_TRUE(guard && guard->IsActor());
    ASSERT_NE(guard->pUnarmedWeapon, nullptr);
    ASSERT_EQ(guard->pWeapon, guard->pUnarmedWeapon);
    const uint32_t guid = guard->GetGUID();
    const auto expectArmed = [guid](const char* pWhen) {
        GameActor* back = static_cast<GameActor*>(gameThing_FindByGUID(guid));
        ASSERT_NE(back, nullptr) << pWhen;
        ASSERT_NE(back->pUnarmedWeapon, nullptr) << pWhen;
        EXPECT_EQ(back->pUnarmedWeapon->pOwner, back) << pWhen;
        EXPECT_STREQ(back->pUnarmedWeapon->templateName, "fists") << pWhen;
        EXPECT_EQ(back->pWeapon, back->pUnarmedWeapon) << pWhen;
    };

    mainSequence.saveSlotRequested = 2;
    ASSERT_EQ(mainSequence.SaveGame(), 1) << mainSave_lastError;
    mainSequence.restoreSlotRequested = 2;
    ASSERT_EQ(mainSequence.RestoreGame(), 1) << mainSave_lastError;
    expectArmed("after the restore");

    gameChronicle.SaveLocation(0, 0);
    ASSERT_EQ(mainSequence.ChangeLocation(1, 0, -1, 0), 1);
    ASSERT_EQ(mainSequence.ChangeLocation(0, 0, -1, 0), 1);
    expectArmed("back in its location");
}

TEST_F(MainSaveTest, EveryFailedWriteFlushOrRenameKeepsTheOldSlotAndReportsIt)
{
    mainSequence.saveSlotRequested = 1;
    ASSERT_EQ(mainSequence.SaveGame(), 1);
    const auto old = Slot("SaveGames/SP1");
    ASSERT_FALSE(old[0].empty());
    Scene()->aThings[0]->SetPos({77.0f, 20.0f, 0.0f});
    stdClock.gameTime = 5000;
    uint32_t failures = 0;
    for (uint32_t n = 0; n < 1000; ++n) {
        platFile_InjectFailure(PLATFILE_OP_ALL, n, false);
        testing::internal::CaptureStderr();
        const int ok = mainSequence.SaveGame();
        testing::internal::GetCapturedStderr();
        const uint32_t counted = platFile_GetOpCount();
        platFile_ClearFailure();
        if (ok) {
            ASSERT_LE(counted, n) << "a failed operation was reported as a saved game";
            break;
        }
        ++failures;
        ASSERT_EQ(Slot("SaveGames/SP1"), old) << "operation " << n;
        EXPECT_FALSE(platFile_IsFolder("SaveGames\\SP1.new")) << "operation " << n;
    }
    EXPECT_GT(failures, 5u);
    EXPECT_NE(Slot("SaveGames/SP1"), old);
    // The old slot, kept through every failure, still restores.
    stdClock.gameTime = 1;
    mainSequence.restoreSlotRequested = 1;
    ASSERT_EQ(mainSequence.RestoreGame(), 1) << mainSave_lastError;
    EXPECT_EQ(stdClock.gameTime, 5000u);
}

// A damaged location in a slot is named as the player has it: the slot's own
// file, not its copy in the working folder the restore reads, in the box and
// in every line the readers write on the way out.
TEST_F(MainSaveTest, ADamagedLocationIsNamedByItsSlotsFile)
{
    mainSequence.saveSlotRequested = 2;
    ASSERT_EQ(mainSequence.SaveGame(), 1);
    ASSERT_TRUE(tree.WriteText("SaveGames/SP2/location_0.ksw", "not a state file"));
    mainSequence.restoreSlotRequested = 2;
    testing::internal::CaptureStderr();
    EXPECT_EQ(mainSequence.RestoreGame(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string why = mainSave_lastError;
    EXPECT_EQ(why.rfind("SaveGames/SP2/location_0.ksw: ", 0), 0u) << why;
    EXPECT_EQ(why.find("__Current__"), std::string::npos) << why;
    EXPECT_NE(err.find("restore refused: " + why), std::string::npos) << err;
    // The reader's own line names the file once, in front.
    const std::string file = "SaveGames/SP2/location_0.ksw";
    const std::string line = file + "(0): location state refused: " + why.substr(file.size() + 2) + "\n";
    EXPECT_NE(err.find(line), std::string::npos) << err;
    EXPECT_EQ(err.find("__Current__"), std::string::npos) << err;
    EXPECT_EQ(err.find(".cpp("), std::string::npos) << err;
    EXPECT_EQ(mainSave_restoredSlot[0], '\0') << "named so only while the restore enters";
    EXPECT_EQ(mainSequence.bSceneActive, 1u) << "the running game goes on";
}

// A refused saved game is told to the player by the name the load screen
// gives it and why, in the player's words, whatever the refusal's file and
// section were.
TEST_F(MainSaveTest, ARefusedSaveIsToldByItsSlotAndTitleWithTheReasonInAPlayersWords)
{
    std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/data/tree/Strings/system.kls", std::ios::binary);
    const std::string texts((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(gameString_LoadText("system", texts.data(), texts.size()), 0);
    struct Case {
        const char* what;
        void (*damage)(TempDataTree& tree);
        const char* told;
    };
    const Case cases[] = {
        {"torn", [](TempDataTree& t) { std::filesystem::resize_file(t.Abs("SaveGames/SP2/!main.ksg"), 400); },
         "Slot 2 \"At the gate\" could not be loaded: its file is damaged or cut short."},
        {"another version",
         [](TempDataTree& t) {
             std::vector<uint8_t> b = t.Read("SaveGames/SP2/!main.ksg");
             b[MAINSAVE_TITLE_SIZE + 4] ^= 0x40;  // the version after the title and the tag
             ASSERT_TRUE(t.Write("SaveGames/SP2/!main.ksg", b));
         },
         "Slot 2 \"At the gate\" could not be loaded: it was saved by another version of the game."},
        {"not a saved game, and no title",
         [](TempDataTree& t) {
             std::string text(400, 'x');
             text[0] = '\0';
             ASSERT_TRUE(t.WriteText("SaveGames/SP2/!main.ksg", text));
         },
         "Slot 2 could not be loaded: its file is damaged or cut short."},
        {"its main file gone", [](TempDataTree& t) { std::filesystem::remove(t.Abs("SaveGames/SP2/!main.ksg")); },
         "Slot 2 could not be loaded: its files are missing or cannot be read."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stdString_Copy(cuiSpSave_szTitle, sizeof cuiSpSave_szTitle, "At the gate");
        mainSequence.saveSlotRequested = 2;
        ASSERT_EQ(mainSequence.SaveGame(), 1);
        c.damage(tree);
        mainSequence.restoreSlotRequested = 2;
        testing::internal::CaptureStderr();
        EXPECT_EQ(mainSequence.RestoreGame(), 0);
        std::istringstream err(testing::internal::GetCapturedStderr());
        // Each line of the output names the refused file once.
        for (std::string line; std::getline(err, line);) {
            const size_t at = line.find("!main.ksg");
            EXPECT_TRUE(at == std::string::npos || line.find("!main.ksg", at + 1) == std::string::npos) << line;
        }
        EXPECT_EQ(mainSequence.RestoreRefusedText(2), std::string(c.told));
        EXPECT_EQ(mainSequence.bSceneActive, 1u) << "the running game goes on";
    }
}

}  // namespace

namespace {

// Every scene start autosaves into slot 0, except the entry of a game just
// restored: the autosave then keeps what it had.
TEST_F(MainSaveTest, EverySceneStartSavesIntoSlotZeroButARestoredEntryDoesNot)
{
    ASSERT_EQ(mainSave_SlotExists(0), 1);
    GameThing* moved = Scene()->aThings[0];
    const uint32_t movedGuid = moved->GetGUID();
    moved->SetPos({33.0f, 20.0f, 0.0f});
    mainSequence.saveSlotRequested = 5;
    ASSERT_EQ(mainSequence.SaveGame(), 1);

    // The crypt's scene start saves the game as it stands, in the crypt.
    ASSERT_EQ(mainSequence.ChangeLocation(1, 0, -1, 0), 1);
    const auto autosave = Slot("SaveGames/SP0");
    ASSERT_FALSE(autosave[0].empty());
    mainSequence.restoreSlotRequested = 5;
    ASSERT_EQ(mainSequence.RestoreGame(), 1) << mainSave_lastError;
    EXPECT_EQ(gameChronicle.curLocation, 0u);
    EXPECT_EQ(Slot("SaveGames/SP0"), autosave);

    mainSequence.restoreSlotRequested = 0;
    ASSERT_EQ(mainSequence.RestoreGame(), 1) << mainSave_lastError;
    EXPECT_EQ(gameChronicle.curLocation, 1u);
    ASSERT_EQ(mainSequence.ChangeLocation(0, 0, -1, 0), 1);
    GameThing* back = gameThing_FindByGUID(movedGuid);
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->matrix.pos.x, 33.0f);
}

}  // namespace

namespace {

// The working folder holds the running game's locations only: a game ended
// leaves it empty, and a game started from a level never reads the state a
// chronicle left of its location 0.
TEST_F(MainSaveTest, TheWorkingFolderIsEmptiedAtTheEndOfAGameAndForAGameFromALevel)
{
    Scene()->aThings[0]->SetPos({33.0f, 20.0f, 0.0f});
    ASSERT_EQ(gameChronicle.SaveLocation(0, 0), 1);
    ASSERT_TRUE(tree.Exists("SaveGames/__Current__/location_0.ksw"));
    mainSequence.EndChronicle();
    ASSERT_EQ(mainSequence.StartFromLevel("rooms", "a.ksd"), 1);
    ASSERT_NE(Scene(), nullptr);
    EXPECT_FLOAT_EQ(Scene()->aThings[0]->matrix.pos.x, 40.0f);

    Scene()->aThings[0]->SetPos({33.0f, 20.0f, 0.0f});
    ASSERT_EQ(gameChronicle.SaveLocation(0, 0), 1);
    ASSERT_TRUE(tree.Exists("SaveGames/__Current__/location_0.ksw"));
    mainSequence.EndRunningGame();
    EXPECT_FALSE(tree.Exists("SaveGames/__Current__/location_0.ksw"));
    EXPECT_TRUE(tree.Exists("SaveGames/__Current__"));
}

}  // namespace

namespace {

// A network game started at its revive location begins without the
// location states of the game before, unless it is a restored saved game
// (whose states the working folder holds); its game time starts again.
TEST_F(MainSaveTest, TheReviveRestartEmptiesTheWorkingFolderUnlessASavedGameIsHosted)
{
    for (const uint32_t keep : {0u, NETGAME_FLAG_SAVEDGAME}) {
        ASSERT_TRUE(tree.Write("SaveGames/__Current__/location_1.ksw", std::vector<uint8_t>(16, 1)));
        if (mainSequence.bSceneActive) mainSequence.EndScene(gameChronicle.aLocations[gameChronicle.curLocation].pWorld);
        netGame = NetGame{};
        netGame.Local().state = NETPLAYER_STATE_INGAME;
        netGame.Local().role = NETPLAYER_ROLE_SERVER;
        netGame.gameFlags = keep;
        stdClock.gameTime = 90000;
        ASSERT_EQ(mainSequence.RestartAtReviveLocation(), 1) << keep;
        EXPECT_EQ(mainSequence.bSceneActive, 1u);
        EXPECT_EQ(tree.Exists("SaveGames/__Current__/location_1.ksw"), keep != 0) << keep;
        EXPECT_LT(stdClock.gameTime, 90000u);
        netGame = NetGame{};
    }
}

// While the network lobby is open, before a game is hosted from it as well
// as in one, the load and save screens use the multiplayer slots.
TEST_F(MainSaveTest, TheNetworkLobbyUsesTheMultiplayerSlots)
{
    EXPECT_STREQ(mainSave_GetSlotDir(3), "SaveGames\\SP3");
    struct Lobby {
        Lobby() { netLobby.state = NETLOBBY_STATE_LOBBY; }
        ~Lobby() { netLobby.state = 0; }
    } lobby;
    EXPECT_STREQ(mainSave_GetSlotDir(3), "SaveGames\\MP3");
    netLobby.state = NETLOBBY_STATE_HOSTING;
    EXPECT_STREQ(mainSave_GetSlotDir(29), "SaveGames\\MP29");
}

// A game saved in a network session keeps the companions the party took in
// (its players' characters come with the session, from their own files), and
// the lobby brings them back; a network save of an earlier version, which
// ends before the party section, is still read, with no companion.
TEST_F(MainSaveTest, AGameSavedInANetworkSessionKeepsItsCompanionsAndOlderOnesStillRead)
{
    KotWriter kot;
    kot.Add("hero").modifiers.push_back(KotModifier::Int(TEMPLATE_MOD_TYPE, THING_TYPE_PLAYER));
    kot.Add("companion").modifiers.push_back(KotModifier::Int(TEMPLATE_MOD_TYPE, THING_TYPE_PLAYER));
    const std::vector<uint8_t> b = kot.Build();
    ASSERT_NE(gameutilTemplate_LoadBuffer("party.kot", b.data(), b.size()), nullptr);
    GameThing* hero = gameThing_CreateByName("hero", 0);
    GameThing* ivo = gameThing_CreateByName("companion", 0);
    ASSERT_TRUE(hero && hero->IsPlayer() && ivo && ivo->IsPlayer());
    const uint32_t heroGuid = hero->GetGUID(), ivoGuid = ivo->GetGUID();
    struct Session {
        explicit Session(GameThing* pHero) : heroGuid(pHero->GetGUID())
        {
            netPlayer_pLocalPlayer = static_cast<GamePlayer*>(pHero);
            netGame.Local().pActor = static_cast<GameActor*>(pHero);
            netGame.Local().state = NETPLAYER_STATE_INGAME;
            netGame.Local().role = NETPLAYER_ROLE_SERVER;
        }
        ~Session()
        {
            // The game keeps the local network character past its session,
            // in the lobby and its file: here it goes with the test.
            mainSequence.EndRunningGame();
            if (GameThing* t = gameThing_FindByGUID(heroGuid)) t->Delete();
            netGame = NetGame{};
            netLobby.state = 0;
            netPlayer_pLocalPlayer = nullptr;
        }
        uint32_t heroGuid;
    } session(hero);
    ASSERT_TRUE(netGame.IsServer());

    // The host's character alone: the section holds no member.
    ASSERT_TRUE(rpgParty.Add(static_cast<GamePlayer*>(hero)));
    rpgParty.SetCurrentPlayer(static_cast<GamePlayer*>(hero));
    mainSequence.saveSlotRequested = 7;
    ASSERT_EQ(mainSequence.SaveGame(), 1) << mainSave_lastError;
    std::vector<uint8_t> older = tree.Read("SaveGames/MP7/!main.ksg");
    // Its tag, cash, four words, four modes, count and current player.
    ASSERT_GT(older.size(), 48u);
    EXPECT_EQ(older[older.size() - 48], 12u);
    EXPECT_EQ(older[older.size() - 8], 0u);  // no member
    older.resize(older.size() - 48);
    ASSERT_TRUE(tree.Write("SaveGames/MP7/!main.ksg", older));

    ASSERT_TRUE(rpgParty.Add(static_cast<GamePlayer*>(ivo)));
    mainSequence.saveSlotRequested = 6;
    ASSERT_EQ(mainSequence.SaveGame(), 1) << mainSave_lastError;

    mainSequence.EndRunningGame();
    ASSERT_EQ(gameThing_FindByGUID(ivoGuid), nullptr);
    netGame = NetGame{};
    netLobby.state = NETLOBBY_STATE_LOBBY;
    ASSERT_EQ(mainSequence.PrepareRestore(6), 1) << mainSave_lastError;
    EXPECT_EQ(gameChronicle.bActive, 1u);
    ASSERT_EQ(rpgParty.numMembers, 1u);
    ASSERT_NE(rpgParty.aMembers[0], nullptr);
    EXPECT_EQ(rpgParty.aMembers[0]->GetGUID(), ivoGuid);
    EXPECT_STREQ(rpgParty.aMembers[0]->templateName, "companion");
    // The host's character is the one of its file, never made twice.
    EXPECT_EQ(gameThing_FindByGUID(heroGuid), hero);
    EXPECT_FALSE(rpgParty.InParty(static_cast<GamePlayer*>(hero)));
    // The hosted game starts: the host's character joins its companion, both
    // in the world, the host's under control.
    netGame.Local().pActor = static_cast<GameActor*>(hero);
    netGame.Local().state = NETPLAYER_STATE_JOINED;
    netGame.Local().role = NETPLAYER_ROLE_SERVER;
    netGame.gameFlags |= NETGAME_FLAG_SAVEDGAME;
    ASSERT_EQ(mainSequence.RestartAtReviveLocation(), 1);
    ASSERT_EQ(rpgParty.numMembers, 2u);
    EXPECT_EQ(rpgParty.pCurrent, hero);
    // The host's character leads, as when the game was saved: the first
    // entrance is its own, not the companion's.
    EXPECT_EQ(rpgParty.aMembers[0], hero);
    EXPECT_EQ(static_cast<GamePlayer*>(hero)->partySlot, 0);
    EXPECT_EQ(rpgParty.aMembers[1]->GetGUID(), ivoGuid);
    EXPECT_EQ(rpgParty.aMembers[1]->partySlot, 1);
    GameThing* back = gameThing_FindByGUID(ivoGuid);
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back->GetWorld(), nullptr);
    EXPECT_EQ(back->GetWorld(), hero->GetWorld());
    mainSequence.EndRunningGame();
    netGame = NetGame{};
    netLobby.state = NETLOBBY_STATE_LOBBY;

    ASSERT_EQ(mainSequence.PrepareRestore(7), 1) << mainSave_lastError;
    EXPECT_EQ(gameChronicle.bActive, 1u);
    EXPECT_EQ(rpgParty.numMembers, 0u);
}

}  // namespace

// A refusal travelling out through a save in a deep folder keeps its reason:
// the path gives up its start.
TEST(MainSaveRefuse, TheReasonSurvivesALongPath)
{
    mainSave_lastError[0] = 0;
    mainSave_Refuse(nullptr, nullptr, "tag 5 where tag 3 belongs");
    mainSave_Refuse(nullptr, "party", nullptr);
    const std::string path = "/home/" + std::string(300, 'u') + "/Save/slot0/main.sav";
    mainSave_Refuse(path.c_str(), "chronicle", nullptr);
    const std::string text = mainSave_lastError;
    EXPECT_LT(text.size(), sizeof mainSave_lastError);
    EXPECT_EQ(text.rfind("...", 0), 0u) << text;
    const std::string wanted = "/Save/slot0/main.sav: chronicle: party: tag 5 where tag 3 belongs";
    EXPECT_EQ(text.substr(text.size() - wanted.size()), wanted);

    // A short one reads whole.
    mainSave_Refuse(nullptr, nullptr, "refused");
    mainSave_Refuse("main.sav", "header", nullptr);
    EXPECT_STREQ(mainSave_lastError, "main.sav: header: refused");
    mainSave_lastError[0] = 0;
}

// A network host runs its clients' locations beside its own: a game saved
// while a client's player is in the crypt keeps what was done there, and the
// game hosted again from it brings the crypt back so.
TEST_F(MainSaveTest, AHostsSaveKeepsTheLocationItsClientsAreIn)
{
    struct Session {
        Session()
        {
            netGame.Local().state = NETPLAYER_STATE_INGAME;
            netGame.Local().role = NETPLAYER_ROLE_SERVER;
        }
        ~Session()
        {
            mainSequence.EndRunningGame();
            netGame = NetGame{};
        }
    } session;
    ASSERT_TRUE(netGame.IsServer());
    ASSERT_EQ(gameChronicle.curLocation, 0u);
    // The crypt, where a client's player went, is loaded beside the hall.
    ASSERT_EQ(gameChronicle.LoadLocation(1, 0), 1);
    ASSERT_NE(Scene(1), nullptr);
    GameThing* crate = Scene(1)->aThings[0];
    ASSERT_NE(crate, nullptr);
    crate->SetPos({70.0f, 30.0f, 0.0f});
    const uint32_t crateGuid = crate->GetGUID();
    Scene(1)->aThings[1]->Destroy(1);
    gameThing_FreePending();

    mainSequence.saveSlotRequested = 4;
    ASSERT_EQ(mainSequence.SaveGame(), 1) << mainSave_lastError;
    EXPECT_FALSE(tree.Read("SaveGames/MP4/location_1.ksw").empty());

    // Hosted again from the slot: the crypt loads from its saved state.
    mainSequence.EndRunningGame();
    mainSequence.restoreSlotRequested = 4;
    ASSERT_EQ(mainSequence.RestoreGame(), 1) << mainSave_lastError;
    ASSERT_EQ(gameChronicle.LoadLocation(1, 0), 1);
    GameThing* back = gameThing_FindByGUID(crateGuid);
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->matrix.pos.x, 70.0f);
    EXPECT_EQ(Scene(1)->aThings[1], nullptr);
}
