// The sample tree's townsman on a real machine: his script, his
// conversations, voice lines and strings as the build made them, and the
// crypt quest he gives. Each path of the talk is run from the click on him:
// the lines spoken, the answers offered, the quest's state and its journal
// texts afterwards; and the note on the crate reads from the sample's
// documents.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/UI/cuiRead.h"
#include "UI/uiMenu.h"
#include "Game/Codex/codexMain.h"
#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameVoice.h"
#include "Game/Gamelib/thingFixture.h"
#include "Game/Main/mainPlatform.h"
#include "Game/RPG/rpgCastList.h"
#include "Game/RPG/rpgConversation.h"
#include "Game/RPG/rpgQuest.h"
#include "Game/RPG/rpgText.h"
#include "Game/Script/script.h"
#include "Gameutil/gameString.h"
#include "base/stdFile.h"
#include "support/uiTestKit.h"
#include "base/stdString.h"

namespace {

const std::string HELLO = "<Townsman> Good evening, traveller. What brings you to the hall?";
const std::string HALL = "<Townsman> This hall was built over an old crypt. Few go down there any more.";
const std::string BACK = "<Townsman> You are back. Have you been down to the crypt?";
const std::string WAY = "<Townsman> The stair in the cellar's far corner leads down. Take a light.";
const std::string THANKS = "<Townsman> The crypt is quiet, and the hall sleeps easier. My thanks.";

class SampleConversation : public ThingTest {
protected:
    TestWorld tw{1};
    GameActor* townsman = nullptr;
    GameActor* player = nullptr;

    void SetUp() override
    {
        ThingTest::SetUp();
        uiTestKit_Startup();
        ASSERT_EQ(stdFile_SetRoot(1, CORVANE_BINARY_DIR "/gamedata", 1), 1);
        ASSERT_EQ(gameString_Startup(), 1);
        ASSERT_EQ(gameVoice_Startup(), 1);
        ASSERT_EQ(gameVoice_LoadFile("sample"), 1);
        ASSERT_EQ(rpgConversation_Startup(), 1);
        rpgConversation_Open();
        ASSERT_EQ(rpgCastList_Startup(), 1);
        ASSERT_EQ(rpgQuest_Startup(), 1);
        ASSERT_EQ(rpgText_Startup(), 1);
        // The user folder every script test here uses: the one Java machine of
        // the process keeps the class path its first start was given.
        snprintf(mainPlatform_userDir, sizeof mainPlatform_userDir, "%s", "..\\tests\\jvm");
        ASSERT_EQ(codexMain_Startup(), 1);
        ASSERT_EQ(script_RegisterAllNatives(), 1);

        Templates({{"man", {{"type", "0"}}}});
        townsman = static_cast<GameActor*>(
            gameThing_CreateAt(gameutilTemplate_Find("man"), &tw.world, &tw.sectors[0], At(50.0f)));
        player = static_cast<GameActor*>(
            gameThing_CreateAt(gameutilTemplate_Find("man"), &tw.world, &tw.sectors[0], At(60.0f)));
        ASSERT_TRUE(townsman && player);
        townsman->pCastName = "Townsman";
        stdString_Copy(townsman->castId, sizeof townsman->castId, "townsman");
        // The sample chronicle's metafile names Anna, the player's character,
        // as the one who says the answers.
        stdString_Copy(player->castId, sizeof player->castId, "anna");
        stdString_Copy(gameChronicle.speakerTemplate, sizeof gameChronicle.speakerTemplate, "anna");
        ASSERT_EQ(rpgCastList_Open(&tw.world), 1);
        townsman->pCodex = codexMain_CreateScript("SampleTownsman");
        ASSERT_NE(townsman->pCodex, nullptr);
        townsman->pCodex->pThing = townsman;
        codexMain_InstantiateThingScript(townsman);
        ASSERT_NE(townsman->pCodex, nullptr);
    }
    void TearDown() override
    {
        rpgConversation_Shutdown();
        rpgCastList_Shutdown();
        gameChronicle.speakerTemplate[0] = 0;
        while (tw.world.pWorldThings) tw.world.pWorldThings->Delete();
        codexMain_Shutdown();
        mainPlatform_userDir[0] = 0;
        rpgText_Shutdown();
        rpgQuest_Shutdown();
        gameVoice_Shutdown();
        gameString_Shutdown();
        uiTestKit_Shutdown();
        stdFile_Shutdown();
        ThingTest::TearDown();
    }

    static RpgConversationInstance* Cur() { return rpgConversation_pCurrent; }

    // Clicks the townsman and plays the talk up to its answers (or its
    // end): every line spoken on the way, in order.
    std::vector<std::string> Click()
    {
        codexMessage_SendClicked(townsman, player);
        EXPECT_NE(Cur(), nullptr);
        return Play();
    }
    static std::vector<std::string> Play()
    {
        std::vector<std::string> lines;
        for (int frame = 0; frame < 5000 && Cur() && !(Cur()->bAwaitingAnswer && !Cur()->bClosing); ++frame) {
            stdClock.gameTime += 10;
            rpgConversation_Update();
            if (Cur() && Cur()->subtitle[0] && (lines.empty() || lines.back() != Cur()->subtitle))
                lines.push_back(Cur()->subtitle);
        }
        return lines;
    }
    static std::vector<std::string> Answers()
    {
        std::vector<std::string> out;
        for (uint32_t i = 0; Cur() && i < Cur()->numAnswers; ++i) out.push_back(Cur()->answers[i].pText);
        return out;
    }
    static std::vector<std::string> Choose(uint32_t answer)
    {
        EXPECT_EQ(rpgConversation_ChooseAnswer(answer), 1);
        std::vector<std::string> lines{Cur() ? Cur()->subtitle : ""};
        for (const std::string& l : Play()) if (l != lines.back()) lines.push_back(l);
        return lines;
    }
    static RpgQuest* Crypt() { return rpgQuest_Find("crypt"); }
};

using Lines = std::vector<std::string>;

TEST_F(SampleConversation, TheHallAndFarewellPathsGiveNoQuest)
{
    EXPECT_EQ(Click(), Lines{HELLO});
    EXPECT_EQ(Answers(), (Lines{"What is this place?", "Is there work for me here?", "Farewell."}));
    // About the hall: his answer, then back to the greeting and its answers.
    EXPECT_EQ(Choose(0), (Lines{"<Anna> What is this place?", HALL, HELLO}));
    EXPECT_EQ(Answers().size(), 3u);
    EXPECT_EQ(Choose(2), Lines{"<Anna> Farewell."});
    EXPECT_EQ(Cur(), nullptr);
    EXPECT_EQ(Crypt(), nullptr);
    // Escape ends a talk with him at once, and gives nothing either.
    Click();
    rpgConversation_Abort(0);
    EXPECT_EQ(Cur(), nullptr);
    EXPECT_EQ(Crypt(), nullptr);
    EXPECT_EQ(townsman->actorState & ACTOR_STATE_BLOCKED, 0u);
}

TEST_F(SampleConversation, AskingForWorkGivesTheQuestAndItsJournalTexts)
{
    Click();
    EXPECT_EQ(Choose(1), Lines{"<Anna> Is there work for me here?"});
    EXPECT_EQ(Cur(), nullptr);
    RpgQuest* q = Crypt();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->flags, 0u);
    EXPECT_STREQ(q->pName, "The Crypt Below");
    EXPECT_STREQ(q->pDesc, "The townsman of the hall asked you to see what stirs in the crypt below it.");
    EXPECT_EQ(q->value, 500u);
    ASSERT_EQ(q->numItems, 2u);
    EXPECT_STREQ(q->pItems[0].pName, "Go down into the crypt.");
    EXPECT_STREQ(q->pItems[1].pName, "Tell the townsman what you found.");
    EXPECT_EQ(q->pItems[0].flags | q->pItems[1].flags, 0u);
    EXPECT_STREQ(rpgQuest_GetLastReport(), "Your journal has changed: The Crypt Below");
}

TEST_F(SampleConversation, WithTheQuestOpenHeAsksAfterItAndTheQuietCryptEndsItOnceThePartyWasDown)
{
    Click();
    Choose(1);
    ASSERT_NE(Crypt(), nullptr);

    // Open, the party not yet down: he asks after the crypt; the way down,
    // then "not yet" keeps it open. The party cannot tell him the crypt is
    // quiet before it has seen it.
    EXPECT_EQ(Click(), Lines{BACK});
    EXPECT_EQ(Answers(), (Lines{"How do I get down there?", "Not yet."}));
    EXPECT_EQ(Choose(0), (Lines{"<Anna> How do I get down there?", WAY, BACK}));
    EXPECT_EQ(Choose(1), Lines{"<Anna> Not yet."});
    EXPECT_EQ(Crypt()->flags, 0u);

    // Down there once (the quest's first step done): now the party can.
    Crypt()->pItems[0].SetFlags(RPGQUEST_FLAG_DONE);
    EXPECT_EQ(Click(), Lines{BACK});
    EXPECT_EQ(Answers(), (Lines{"How do I get down there?", "The crypt is quiet now.", "Not yet."}));
    EXPECT_EQ(Choose(2), Lines{"<Anna> Not yet."});
    EXPECT_EQ(Crypt()->flags, 0u);

    // The choice that needs the open quest finishes it and both its items.
    Click();
    EXPECT_EQ(Choose(1), Lines{"<Anna> The crypt is quiet now."});
    RpgQuest* q = Crypt();
    EXPECT_EQ(q->flags, RPGQUEST_FLAG_DONE | RPGQUEST_FLAG_SHOWICON);
    EXPECT_EQ(q->pItems[0].flags, RPGQUEST_FLAG_DONE | RPGQUEST_FLAG_SHOWICON);
    EXPECT_EQ(q->pItems[1].flags, RPGQUEST_FLAG_DONE | RPGQUEST_FLAG_SHOWICON);

    // Done: he only thanks the party, and the talk ends after his line.
    EXPECT_EQ(Click(), Lines{THANKS});
    EXPECT_EQ(Cur(), nullptr);
    EXPECT_EQ(Crypt()->flags, RPGQUEST_FLAG_DONE | RPGQUEST_FLAG_SHOWICON);
}

// The crypt quest's first step is the party's: on a host, a client's
// character arriving in the crypt begins its scene there while the host's
// own character, and so the current location, stays in the hall. Arriving
// in the hall marks nothing; arriving in the crypt marks the step.
TEST_F(SampleConversation, TheCryptsFirstStepIsMarkedByWhicheverPlayerArrivesThere)
{
    // The chronicle's state is the process's: it is put back however the
    // test ends.
    struct Chronicle {
        CodexScript* hall = nullptr;
        ~Chronicle()
        {
            gameChronicle.numScripts = 0;
            gameChronicle.aScripts[0] = nullptr;
            if (hall) codexMain_DestroyScript(hall);
            for (uint32_t flag : {0u, 1u, 2u}) gameChronicle.ClearChronicleFlag(flag);
            gameChronicle.numLocations = 0;
            gameChronicle.aLocations[0].name[0] = gameChronicle.aLocations[1].name[0] = 0;
        }
    } chronicle;
    gameChronicle.numLocations = 2;
    stdString_Copy(gameChronicle.aLocations[0].name, sizeof gameChronicle.aLocations[0].name, "Hall");
    stdString_Copy(gameChronicle.aLocations[1].name, sizeof gameChronicle.aLocations[1].name, "Crypt");
    gameChronicle.curLocation = 0;
    tw.world.locationNumber = 0;
    TestWorld crypt{1};
    crypt.world.locationNumber = 1;
    // Greeted, the opening seen and Ivo with the party long since.
    for (uint32_t flag : {0u, 1u, 2u}) gameChronicle.SetChronicleFlag(flag);
    chronicle.hall = codexMain_CreateScript("SampleHall");
    ASSERT_NE(chronicle.hall, nullptr);
    ASSERT_EQ(codexMain_InstantiateScript(chronicle.hall), 1);
    gameChronicle.aScripts[0] = chronicle.hall;
    gameChronicle.numScripts = 1;

    Click();
    Choose(1);
    ASSERT_NE(Crypt(), nullptr);
    EXPECT_EQ(Crypt()->pItems[0].flags, 0u);  // given in the hall
    GameThing* kit = gameThing_CreateAt(gameutilTemplate_Find("man"), &tw.world, &tw.sectors[0], At(70.0f));
    ASSERT_NE(kit, nullptr);
    codexMessage_SendBeginScene(&tw.world, kit->GetGUID());
    EXPECT_EQ(Crypt()->pItems[0].flags, 0u);
    kit->TeleportTo(&crypt.world, GamePlacement{&crypt.sectors[0], At(50.0f)});
    ASSERT_EQ(kit->GetWorld(), &crypt.world);
    codexMessage_SendBeginScene(&crypt.world, kit->GetGUID());
    EXPECT_TRUE(Crypt()->pItems[0].flags & RPGQUEST_FLAG_DONE);
    EXPECT_EQ(gameChronicle.curLocation, 0u);
    kit->Delete();
}

TEST_F(SampleConversation, TheNoteOnTheCrateIsASampleDocument)
{
    ASSERT_EQ(rpgText_LoadFile("sample.ktx"), 1);
    const RpgTextDocument* d = rpgText_Find("note_hall");
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->title, "A Note Left on a Crate");
    ASSERT_EQ(d->paragraphs.size(), 2u);
    // The hall has no door: the cellar lies through an opening in its wall,
    // and the only door is the crypt's niche's.
    EXPECT_EQ(d->paragraphs[0].text,
              "To whoever keeps the hall after me:\nthe stair in the cellar, through the doorway off the hall, leads down "
              "to the crypt.\n");
    EXPECT_EQ(d->paragraphs[1].text, "Something moves down there at night. Ask the townsman.\n");
    CodexScript* note = codexMain_CreateScript("SampleNote");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(codexMain_InstantiateScript(note), 1);
    EXPECT_EQ(rpgText_Execute(note->guid, player->GetGUID(), 0, "note_hall", 0), 1);
    // It stands in the reading box until the box is put away.
    EXPECT_TRUE(cuiRead_IsOpen());
    cuiRead_Close();
    EXPECT_FALSE(cuiRead_IsOpen());
    uiMenu_FlushDeleted();
    codexMain_DestroyScript(note);
}

}  // namespace
