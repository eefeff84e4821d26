// The running sample chronicle with its scripts on a real Java machine,
// saved and loaded and its locations left and entered again: the story's
// lines are told once, and a load brings the game back without playing its
// events again.

#include <gtest/gtest.h>

#include <strings.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "Game/AI/aiMain.h"
#include "Game/Codex/codexMain.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameContainer.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gameMessage.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainSequence.h"
#include "Game/RPG/rpgParty.h"
#include "Game/RPG/rpgQuest.h"
#include "Game/UI/cuiDialog.h"
#include "Game/UI/cuiMainMenu.h"
#include "Game/UI/cuiSpLoadSave.h"
#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameString.h"
#include "UI/uiTextBox.h"
#include "base/stdClock.h"
#include "base/stdString.h"
#include "support/sampleGameTest.h"

namespace {

class SampleStory : public SampleClockedGameTest {
protected:
    // How often the game-message box holds the line.
    static int Told(const char* line)
    {
        int n = 0;
        for (UiTextItem* i = cuiStatusBar_pOutput ? cuiStatusBar_pOutput->pFirstItem : nullptr; i; i = i->pNext)
            n += i->pText && std::string(i->pText) == line;
        return n;
    }
    static GameThing* FindThing(uint32_t location, const char* name)
    {
        GameWorld* w = gameChronicle.GetWorld(location);
        for (GameThing* t = w ? w->pWorldThings : nullptr; t; t = t->pNextInWorld)
            if (!t->IsDestroyed() && !strcasecmp(t->templateName, name)) return t;
        return nullptr;
    }
    static GameActor* Find(uint32_t location, const char* name)
    {
        GameThing* t = FindThing(location, name);
        return t && t->IsActor() ? static_cast<GameActor*>(t) : nullptr;
    }
    // The hound follows the party's lead.
    static void ExpectHoundHers()
    {
        GameActor* hound = Find(0, "hound");
        ASSERT_NE(hound, nullptr);
        ASSERT_NE(rpgParty.pCurrent, nullptr);
        EXPECT_TRUE(hound->AIIsPet());
        ASSERT_NE(hound->pAIState, nullptr);
        EXPECT_EQ(hound->pAIState->master, rpgParty.pCurrent->GetGUID());
    }
    static void Go(uint32_t location)
    {
        ASSERT_EQ(mainSequence.Jump(location, 0, 0, 0), 1);
        Frames(1);
        ASSERT_EQ(gameChronicle.curLocation, location);
    }
};

TEST_F(SampleStory, TheHoundComesToHeelOnceAndStaysHersThroughALoadAndTheCrypt)
{
    const char* heel = "The hound comes to heel.";
    EXPECT_EQ(Told(heel), 1);
    ExpectHoundHers();

    mainSequence.RequestSave(1);
    Frames(1);
    mainSequence.RequestRestore(1);
    Frames(1);
    ASSERT_EQ(gameChronicle.curLocation, 0u);
    // The load emptied the box; the hound is bound again without a word.
    EXPECT_EQ(Told(heel), 0);
    ExpectHoundHers();

    Go(1);
    Go(0);
    EXPECT_EQ(Told(heel), 0);
    ExpectHoundHers();
}

// What the player did stays done through a saved game and a visit to the
// crypt: who is in the party, what the lead carries, the dead, an opened
// chest and a quest taken; a load puts her back where she stood.
TEST_F(SampleStory, ASavedGameAndAVisitToTheCryptKeepWhatThePlayerDid)
{
    ASSERT_EQ(rpgParty.numMembers, 2u) << "Anna and Brother Ivo";
    GamePlayer* anna = rpgParty.pCurrent;
    ASSERT_NE(anna, nullptr);
    GameActor* brigand = Find(0, "brigand");
    GameThing* chest = FindThing(0, "chest");
    GameThing* sword = FindThing(0, "sword");
    ASSERT_TRUE(brigand && chest && sword && sword->IsItem());
    ASSERT_EQ(chest->GetType(), static_cast<uint32_t>(THING_TYPE_CONTAINER));

    brigand->Kill(anna, 0, 0, 100.0f, 0);
    ASSERT_TRUE(gameActor_IsDead(brigand));
    ASSERT_EQ(static_cast<GameContainer*>(chest)->Open(anna), 1);
    ASSERT_EQ(anna->PickUpItem(static_cast<GameItem*>(sword), 0), 1);
    anna->cash = 321;
    RpgQuest* quest = rpgQuest_Load("crypt", 0);
    ASSERT_NE(quest, nullptr);
    ASSERT_GE(quest->numItems, 1u);
    quest->pItems[0].SetFlags(RPGQUEST_FLAG_DONE);
    Frames(20);
    const Vector3 at = anna->matrix.pos;
    const uint32_t sector = anna->GetSector() ? anna->GetSector()->id : 0;

    auto expectKept = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(rpgParty.numMembers, 2u);
        GamePlayer* lead = rpgParty.pCurrent;
        ASSERT_NE(lead, nullptr);
        EXPECT_STREQ(lead->templateName, "hero");
        EXPECT_EQ(lead->cash, 321u);
        int swords = 0;
        for (GameItem* i = lead->pInventory; i; i = i->pNextInInventory) swords += !strcasecmp(i->templateName, "sword");
        EXPECT_EQ(swords, 1);
        GameThing* lying = FindThing(0, "sword");
        EXPECT_TRUE(!lying || static_cast<GameItem*>(lying)->pOwner == lead || static_cast<GameItem*>(lying)->pHolder == lead)
            << "the sword lies in the hall as well";
        GameActor* dead = Find(0, "brigand");
        EXPECT_TRUE(!dead || gameActor_IsDead(dead)) << "the brigand is up again";
        GameThing* opened = FindThing(0, "chest");
        ASSERT_NE(opened, nullptr);
        EXPECT_TRUE(static_cast<GameContainer*>(opened)->containerFlags & CONTAINER_FLAG_OPENED);
        RpgQuest* q = rpgQuest_Find("crypt");
        ASSERT_NE(q, nullptr);
        EXPECT_TRUE(q->pItems[0].flags & RPGQUEST_FLAG_DONE);
    };
    expectKept("played");

    mainSequence.RequestSave(1);
    Frames(1);
    Go(1);
    anna = rpgParty.pCurrent;
    ASSERT_NE(anna, nullptr);
    anna->cash = 5;
    mainSequence.RequestRestore(1);
    Frames(1);
    ASSERT_EQ(gameChronicle.curLocation, 0u);
    expectKept("loaded");
    ASSERT_NE(rpgParty.pCurrent, nullptr);
    EXPECT_NEAR(rpgParty.pCurrent->matrix.pos.x, at.x, 0.01f);
    EXPECT_NEAR(rpgParty.pCurrent->matrix.pos.y, at.y, 0.01f);
    ASSERT_NE(rpgParty.pCurrent->GetSector(), nullptr);
    EXPECT_EQ(rpgParty.pCurrent->GetSector()->id, sector);

    Go(1);
    Go(0);
    expectKept("back from the crypt");
}

// A script's timed message belongs to the game it was set in: a game loaded
// over that one does not go on printing it.
TEST_F(SampleStory, ATimedMessageOfTheGameLeftIsNotPrintedInTheGameLoaded)
{
    const std::string hint = gameString_Get("hall_hint");
    mainSequence.RequestSave(1);
    Frames(1);
    gameMessage_AddUser("hall_hint", 0, 0, 0, 500);
    Frames(1);
    EXPECT_EQ(Told(hint.c_str()), 1);
    Frames(20);
    EXPECT_EQ(Told(hint.c_str()), 2) << "it repeats every half second";

    mainSequence.RequestRestore(1);
    Frames(1);
    ASSERT_EQ(gameChronicle.curLocation, 0u);
    Frames(60);
    EXPECT_EQ(Told(hint.c_str()), 0);
}

// The lead's script outlives the hall: read back from its state file after
// a load, the hall gives it no second copy of a timer it still has (the
// crypt's state, the one saved last, gave it its timers).
TEST_F(SampleStory, TheHallReadAgainDoesNotDoubleThePartysTimers)
{
    auto timers = [](int32_t id) {
        CodexScript* lead = rpgParty.pCurrent ? rpgParty.pCurrent->pCodex : nullptr;
        int n = 0;
        for (CodexTimer* t = codexMain_pTimers; t; t = t->pNext) n += lead && t->pCodex == lead && t->id == id;
        return n;
    };
    ASSERT_NE(rpgParty.pCurrent, nullptr);
    ASSERT_NE(rpgParty.pCurrent->pCodex, nullptr);
    const float values[4] = {};
    ASSERT_EQ(codexMain_AddTimer(rpgParty.pCurrent->pCodex, 77, stdClock.gameTime + 600000, values), 1);
    Go(1);  // the hall's state file holds the timer
    mainSequence.RequestSave(1);
    Frames(1);
    mainSequence.RequestRestore(1);
    Frames(1);
    ASSERT_EQ(gameChronicle.curLocation, 1u);
    EXPECT_EQ(timers(77), 1);
    Go(0);
    EXPECT_EQ(timers(77), 1);
}

// The chronicle's own script keeps what the location's state file holds for
// it through saved games: a timer it set and a thing it watches, under the
// GUID the natives know it by.
TEST_F(SampleStory, TheChroniclesScriptKeepsItsTimerAndItsCaptureThroughLoads)
{
    ASSERT_GE(gameChronicle.numScripts, 1u);
    CodexScript* hall = gameChronicle.aScripts[0];
    ASSERT_NE(hall, nullptr);
    GameActor* brigand = Find(0, "brigand");
    ASSERT_NE(brigand, nullptr);
    const uint32_t guid = hall->guid, brigandGuid = brigand->GetGUID();
    const float values[4] = {1, 2, 3, 4};
    const uint32_t due = stdClock.gameTime + 600000;
    ASSERT_EQ(codexMain_AddTimer(hall, 42, due, values), 1);
    ASSERT_EQ(codexMain_Capture(hall, brigand, 5), 1);
    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE(load);
        mainSequence.RequestSave(1);
        Frames(1);
        mainSequence.RequestRestore(1);
        Frames(1);
        ASSERT_EQ(gameChronicle.curLocation, 0u);
        hall = gameChronicle.aScripts[0];
        ASSERT_NE(hall, nullptr);
        EXPECT_EQ(hall->guid, guid);
        EXPECT_EQ(codexMain_FindScript(guid), hall);
        int timers = 0;
        for (CodexTimer* t = codexMain_pTimers; t; t = t->pNext)
            if (t->pCodex == hall && t->id == 42) {
                ++timers;
                EXPECT_EQ(t->dueTime, due);
                EXPECT_EQ(t->values[3], 4.0f);
            }
        EXPECT_EQ(timers, 1);
        GameThing* watched = gameThing_FindByGUID(brigandGuid);
        ASSERT_NE(watched, nullptr);
        int captures = 0;
        for (CodexCapture* c = watched->pCaptures; c; c = c->pNext)
            captures += !c->bEnded && c->pScript == hall && c->argument == 5;
        EXPECT_EQ(captures, 1);
    }
}

// A saved game that cannot be read leaves the player in the game that ran,
// told which save it was, as the load screen names it, and why, in the
// player's words: a torn file, and a whole one whose member's template is
// gone, and one whose place has a level missing from the data, are all
// refused while the game runs, nothing of it touched. Only loading the
// saved place shows that its level in the data is damaged past its header;
// the game that ran has ended by then, and the player stands at the main
// menu, with a box that says so, never in a game that is gone.
TEST_F(SampleStory, ARefusedLoadSaysSoAndWithNoGameLeftTheMainMenuComes)
{
    const std::string failed = "Slot 1 \"Before the bridge\" could not be loaded: its file is damaged or cut short.";
    stdString_Copy(cuiSpSave_szTitle, sizeof cuiSpSave_szTitle, "Before the bridge");
    mainSequence.RequestSave(1);
    Frames(1);
    const std::string main = dir.File("SaveGames/SP1/!main.ksg");
    ASSERT_TRUE(std::filesystem::exists(main));
    std::filesystem::resize_file(main, 400);  // torn inside the chronicle

    mainSequence.RequestRestore(1);
    Frames(1);
    EXPECT_EQ(mainSequence.bSceneActive, 1u);
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_GAME);
    EXPECT_EQ(Told(failed.c_str()), 1);
    EXPECT_EQ(cuiDialog_pMessageBox, nullptr);

    stdString_Copy(cuiSpSave_szTitle, sizeof cuiSpSave_szTitle, "Before the bridge");
    mainSequence.RequestSave(1);
    Frames(1);
    auto bytesOf = [&] {
        std::string bytes(std::filesystem::file_size(main), 0);
        std::FILE* f = std::fopen(main.c_str(), "rb");
        if (f && std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
        if (f) std::fclose(f);
        return bytes;
    };
    auto poke = [&](size_t at, const char* pName) {
        char what[32] = {};
        stdString_Copy(what, sizeof what, pName);
        std::FILE* f = std::fopen(main.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fseek(f, static_cast<long>(at), SEEK_SET), 0);
        ASSERT_EQ(std::fwrite(what, 1, sizeof what, f), sizeof what);
        std::fclose(f);
    };
    const std::string whole = bytesOf();
    {
        // The first member's template name, after the party's fixed fields
        // and the record's kind, length, base tag and GUID.
        const std::string bytes = whole;
        const size_t fixed = 4 + 4 * (5 + MAX_PARTY_SIZE);
        size_t party = std::string::npos;
        for (size_t i = bytes.find(std::string("\x0c\0\0\0", 4)); i != std::string::npos;
             i = bytes.find(std::string("\x0c\0\0\0", 4), i + 1))
            if (i + fixed + 56 < bytes.size() && static_cast<uint8_t>(bytes[i + fixed]) == rpgParty.numMembers &&
                bytes[i + fixed + 8] == THING_TYPE_PLAYER && bytes[i + fixed + 16] == 30)
                party = i;
        ASSERT_NE(party, std::string::npos);
        poke(party + fixed + 8 + 16, "nosuchtemplate");
    }
    const uint32_t portalEntry = gameChronicle.portalEntry;
    GamePlayer* const leader = rpgParty.pCurrent;
    const uint32_t members = rpgParty.numMembers;
    mainSequence.RequestRestore(1);
    Frames(1);
    EXPECT_EQ(mainSequence.bSceneActive, 1u);
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_GAME);
    EXPECT_EQ(Told(failed.c_str()), 2);
    EXPECT_EQ(cuiDialog_pMessageBox, nullptr);
    EXPECT_EQ(rpgParty.pCurrent, leader) << "the party was made again";
    EXPECT_EQ(rpgParty.numMembers, members);
    EXPECT_EQ(gameChronicle.portalEntry, portalEntry);
    EXPECT_FALSE(std::filesystem::exists(dir.File("SaveGames/__Undo__")));

    {
        // The saved game whole again, but the level of the place it stands
        // in named as one the data does not have.
        std::FILE* f = std::fopen(main.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(whole.data(), 1, whole.size(), f), whole.size());
        std::fclose(f);
        char level[32] = {};
        stdString_Copy(level, sizeof level, gameChronicle.aLocations[gameChronicle.curLocation].levelFile);
        ASSERT_NE(level[0], 0);
        const size_t at = whole.find(std::string(level, sizeof level));
        ASSERT_NE(at, std::string::npos);
        poke(at, "nosuchlevel.klv");
    }
    const std::string placeMissing =
        "Slot 1 \"Before the bridge\" could not be loaded: a place it needs is missing from the game's data.";
    mainSequence.RequestRestore(1);
    Frames(1);
    EXPECT_EQ(mainSequence.bSceneActive, 1u);
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_GAME);
    EXPECT_EQ(Told(placeMissing.c_str()), 1);
    EXPECT_EQ(cuiDialog_pMessageBox, nullptr);
    EXPECT_EQ(rpgParty.pCurrent, leader) << "the party was made again";
    EXPECT_FALSE(std::filesystem::exists(dir.File("SaveGames/__Undo__")));

    std::string level, levelBytes;
    {
        // The main file whole again; the level of the place it stands in cut
        // to half its length in the data, its header whole.
        std::FILE* f = std::fopen(main.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(whole.data(), 1, whole.size(), f), whole.size());
        std::fclose(f);
        std::string name = gameChronicle.aLocations[gameChronicle.curLocation].levelFile;
        name = name.substr(0, name.rfind('.')) + ".kil";
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Path()))
            if (e.is_regular_file() && !strcasecmp(e.path().filename().c_str(), name.c_str())) level = e.path().string();
        ASSERT_FALSE(level.empty()) << name;
        const int32_t sectors = gameWorld_PeekSectorCount(name.c_str());
        ASSERT_GT(sectors, 0);
        levelBytes.resize(std::filesystem::file_size(level));
        std::FILE* g = std::fopen(level.c_str(), "rb");
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(std::fread(levelBytes.data(), 1, levelBytes.size(), g), levelBytes.size());
        std::fclose(g);
        std::filesystem::resize_file(level, std::filesystem::file_size(level) / 2);
        ASSERT_EQ(gameWorld_PeekSectorCount(name.c_str()), sectors) << "the header was cut";
    }
    mainSequence.RequestRestore(1);
    Frames(1);
    EXPECT_EQ(mainSequence.bSceneActive, 0u);
    EXPECT_EQ(gameChronicle.bActive, 0u);
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_MENU);
    EXPECT_EQ(cuiMainMenu_bOpen, 1u);
    ASSERT_NE(cuiDialog_pMessageBox, nullptr);
    ASSERT_NE(cuiDialog_pMessageBox->pTextBox, nullptr);
    std::string text;
    for (UiTextItem* i = cuiDialog_pMessageBox->pTextBox->pFirstItem; i; i = i->pNext)
        text += std::string(i->pText ? i->pText : "") + "\n";
    EXPECT_NE(text.find(placeMissing), std::string::npos) << text;
    EXPECT_NE(text.find(gameString_Get("SPLOADSAVE_RUNNINGLOST")), std::string::npos) << text;
    EXPECT_NE(text.find("!main.ksg"), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(dir.File("SaveGames/__Undo__")));
    // The box closes with OK, and a new game starts from the menu.
    {
        // The level whole again in the data.
        std::FILE* f = std::fopen(level.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(levelBytes.data(), 1, levelBytes.size(), f), levelBytes.size());
        std::fclose(f);
    }
    cuiDialog_End(cuiDialog_pMessageBox, CUIDIALOG_RESULT_OK);
    EXPECT_EQ(cuiDialog_pMessageBox, nullptr);
    Frames(2);
    mainSequence.request = MAINSEQUENCE_REQUEST_NEWGAME;
    Frames(2);
    EXPECT_EQ(mainSequence.bSceneActive, 1u);
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_GAME);
}

}  // namespace
