// The conversation runner on a test-written conversation: spoken lines with
// their subtitles and lengths, answers listed and chosen, a go-to answer and
// a jump back, a return answer's result, pauses, the bounds of a choice, the
// abort gate, and a speaker who dies mid-conversation.

#include "Game/RPG/rpgConversation.h"

#include <gtest/gtest.h>

#include <string>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameVoice.h"
#include "Game/Gamelib/thingFixture.h"
#include "Game/RPG/rpgCastList.h"
#include "Gameutil/gameString.h"
#include "base/stdFile.h"
#include "platform/platFile.h"
#include "support/kcoWriter.h"
#include "support/kvoWriter.h"

namespace {

// The speakers' shown names, as the string table gives them.
const std::string T = std::string("<") + gameString_Get("townsman") + "> ";
const std::string P = std::string("<") + gameString_Get("player") + "> ";

class ConversationRun : public ThingTest {
protected:
    TestWorld tw{1};
    GameActor* townsman = nullptr;
    GameActor* player = nullptr;
    RpgConversation* conv = nullptr;

    void SetUp() override
    {
        ThingTest::SetUp();
        stdFile_Startup();
        ASSERT_EQ(gameVoice_Startup(), 1);
        ASSERT_EQ(rpgConversation_Startup(), 1);
        ASSERT_EQ(rpgCastList_Startup(), 1);
        rpgConversation_Open();
        Templates({{"man", {{"type", "0"}}}});
        townsman = static_cast<GameActor*>(gameThing_CreateAt(gameutilTemplate_Find("man"), &tw.world, &tw.sectors[0], At(50.0f)));
        player = static_cast<GameActor*>(gameThing_CreateAt(gameutilTemplate_Find("man"), &tw.world, &tw.sectors[0], At(60.0f)));
        ASSERT_TRUE(townsman && player);
        townsman->pCastName = "townsman";
        ASSERT_EQ(rpgCastList_Open(&tw.world), 1);

        KvoWriter v;
        v.Voice("hello", "nosound", "Good day to you.");
        v.Voice("ask_more", "nosound", "Tell me more.");
        v.Voice("bye", "nosound", "Farewell.");
        v.Voice("ask_quest", "nosound", "Any work?");
        v.Voice("more_info", "nosound", "The crypt is below.");
        v.Voice("quest_given", "nosound", "Clear the crypt.");
        platFile_AddMemoryFile("Strings/talk.kvo", v.text.data(), v.text.size());
        ASSERT_EQ(gameVoice_LoadFile("talk"), 1);

        KcoWriter w;
        w.Conversation("townsman").Event("start");
        w.Line("hello", "townsman");
        w.AnswerGoto("ask_more", "more").AnswerReturn("bye", 7).AnswerGoto("ask_quest", "quest");
        w.Event("more").Line("more_info", "townsman", 18, 1500).Jump("start");
        w.Event("quest").Delay("0.5").Line("quest_given", "townsman");
        platFile_AddMemoryFile("Conversations/talk.kco", w.text.data(), w.text.size());
        conv = rpgConversation_FindOrLoad("talk", "townsman");
        ASSERT_NE(conv, nullptr);
    }
    void TearDown() override
    {
        rpgConversation_Shutdown();
        rpgCastList_Shutdown();
        while (tw.world.pWorldThings) tw.world.pWorldThings->Delete();
        gameVoice_Shutdown();
        platFile_ClearMemoryFiles();
        stdFile_Shutdown();
        ThingTest::TearDown();
    }
    void Start(uint32_t flags = 0)
    {
        ASSERT_EQ(rpgConversation_Execute(player->GetGUID(), townsman->GetGUID(), conv, flags, nullptr, 0), 1);
    }
    // Steps frame by frame (10 ms) for ms of game time.
    static void Run(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 10) {
            stdClock.gameTime += 10;
            rpgConversation_Update();
        }
    }
    // Runs until the conversation waits for an answer (or a bound passes).
    static void RunToAnswers()
    {
        for (int i = 0; i < 2000 && rpgConversation_pCurrent &&
                        (!rpgConversation_pCurrent->bAwaitingAnswer || rpgConversation_pCurrent->bClosing);
             ++i)
            Run(10);
    }
    static RpgConversationInstance* Cur() { return rpgConversation_pCurrent; }
};

TEST_F(ConversationRun, SpeaksThenListsTheAnswers)
{
    Start();
    Run(10);
    ASSERT_NE(Cur(), nullptr);
    EXPECT_EQ(Cur()->subtitle, T + "Good day to you.");
    EXPECT_EQ(Cur()->speakerGUID, townsman->GetGUID());
    EXPECT_FALSE(Cur()->bAwaitingAnswer);
    RunToAnswers();
    ASSERT_NE(Cur(), nullptr);
    ASSERT_EQ(Cur()->numAnswers, 3u);
    EXPECT_STREQ(Cur()->answers[0].pText, "Tell me more.");
    EXPECT_STREQ(Cur()->answers[2].pText, "Any work?");
    // The participants: the player, then the townsman once.
    EXPECT_EQ(Cur()->numConvActors, 2u);
    EXPECT_EQ(Cur()->convActors[1].guid, townsman->GetGUID());
}

TEST_F(ConversationRun, EachChoiceTakesItsPath)
{
    struct Case {
        uint32_t answer;
        std::string lastLine;   // the subtitle the path ends on
        int32_t section;        // where it stands afterwards (-1: ended)
        int32_t result;
    };
    for (const Case& k : {Case{0, T + "The crypt is below.", 0, 0}, Case{1, P + "Farewell.", -1, 7},
                   Case{2, T + "Clear the crypt.", -1, 0}}) {
        SCOPED_TRACE(k.answer);
        Start();
        RunToAnswers();
        ASSERT_NE(Cur(), nullptr);
        EXPECT_EQ(rpgConversation_ChooseAnswer(k.answer), 1);
        EXPECT_TRUE(Cur()->bClosing);
        // A second choice while the first plays does nothing.
        EXPECT_EQ(rpgConversation_ChooseAnswer(0), 1);
        int32_t result = Cur()->result;
        EXPECT_EQ(result, k.result);
        if (k.answer == 0) {
            RunToAnswers();   // the fixed 1500 ms line, then the jump back
            ASSERT_NE(Cur(), nullptr);
            EXPECT_EQ(Cur()->section, k.section);
            EXPECT_EQ(Cur()->subtitle, T + "Good day to you.");
            EXPECT_EQ(Cur()->numAnswers, 3u);
            rpgConversation_End();
        } else {
            std::string last;
            for (int i = 0; i < 2000 && Cur(); ++i) {
                last = Cur()->subtitle;
                Run(10);
            }
            EXPECT_EQ(Cur(), nullptr);
            EXPECT_EQ(last, k.lastLine);
        }
    }
}

TEST_F(ConversationRun, FixedLengthLineAndPause)
{
    Start();
    RunToAnswers();
    rpgConversation_ChooseAnswer(0);
    // The answer's own length, then the fixed line of exactly 1500 ms.
    for (int i = 0; i < 2000 && Cur() && Cur()->subtitle != T + "The crypt is below."; ++i) Run(10);
    ASSERT_NE(Cur(), nullptr);
    EXPECT_EQ(Cur()->nextStepMs - stdClock.gameTime, 1500u);
    rpgConversation_End();

    Start();
    RunToAnswers();
    rpgConversation_ChooseAnswer(2);
    for (int i = 0; i < 2000 && Cur() && (Cur()->section != 2 || Cur()->line != 0); ++i) Run(10);
    ASSERT_NE(Cur(), nullptr);
    EXPECT_EQ(Cur()->pConversation->pSections[2].pLines[Cur()->line].kind, CONVLINE_DELAY);
    EXPECT_EQ(Cur()->nextStepMs - stdClock.gameTime, 500u);
}

TEST_F(ConversationRun, ChoiceBoundsAndTheAbortGate)
{
    EXPECT_EQ(rpgConversation_ChooseAnswer(0), 0);   // nothing runs
    Start();
    RunToAnswers();
    EXPECT_EQ(rpgConversation_ChooseAnswer(3), 1);
    EXPECT_FALSE(Cur()->bClosing);
    rpgConversation_Abort(0);   // not abortable: the escape key is ignored
    ASSERT_NE(Cur(), nullptr);
    rpgConversation_Abort(1);
    EXPECT_EQ(Cur(), nullptr);
    Start(CONVFLAG_ABORTABLE);
    rpgConversation_Abort(0);
    EXPECT_EQ(Cur(), nullptr);
    EXPECT_EQ(rpgConversation_End(), 0);
}

TEST_F(ConversationRun, ASpeakerWhoDiesOrGoesEndsIt)
{
    Start();
    RunToAnswers();
    rpgConversation_ChooseAnswer(0);
    townsman->actorFlags |= ACTOR_FLAG_DEAD;
    Run(5000);
    EXPECT_EQ(Cur(), nullptr);
    townsman->actorFlags &= ~ACTOR_FLAG_DEAD;

    // The owner destroyed mid-line ends it at once.
    Start();
    Run(10);
    ASSERT_NE(Cur(), nullptr);
    townsman->Destroy(1);
    EXPECT_EQ(Cur(), nullptr);
    Run(100);
}

TEST_F(ConversationRun, LevelCloseEndsTheRun)
{
    Start();
    Run(10);
    rpgConversation_Close();
    EXPECT_EQ(Cur(), nullptr);
    EXPECT_EQ(rpgConversation_Execute(player->GetGUID(), 0, conv, 0, nullptr, 0), 0);   // not open
}

}  // namespace
