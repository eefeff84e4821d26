// The conversation runner on a test-written conversation: spoken lines with
// their subtitles and lengths, answers listed and chosen, a go-to answer and
// a jump back, a return answer's result, pauses, the bounds of a choice, the
// abort gate, and a speaker who dies mid-conversation.

#include "Game/RPG/rpgConversation.h"

#include <gtest/gtest.h>

#include <string>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameVoice.h"
#include "Game/Gamelib/thingFixture.h"
#include "Game/RPG/rpgCastList.h"
#include "Gameutil/gameString.h"
#include "base/stdFile.h"
#include "platform/platFile.h"
#include "support/kcoWriter.h"
#include "support/kvoWriter.h"
#include "support/wavWriter.h"
#include "Game/Gamelib/gameSound.h"
#include "Game/Main/mainSequence.h"
#include "Game/Sim/simCamera.h"
#include "Game/Sim/simControl.h"
#include "base/stdInput.h"
#include "platform/platInput.h"
#include "base/stdString.h"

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
        stdString_Copy(townsman->castId, sizeof townsman->castId, "townsman");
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

// A named actor that comes into the open world mid-scene (a script's or the
// host's spawn) is found by its name as the scene's own actors are; one made
// in another world is not, nor one that has gone again.
TEST_F(ConversationRun, ANamedActorSpawnedMidSceneJoinsTheCastList)
{
    // An actor's cast name is its cast id, whatever text the string table
    // shows for it.
    ASSERT_EQ(gameString_Startup(), 1);
    gameString_Add("acolyte", "Brother Caius");
    Templates({{"acolyte", {{"type", "0"}, {"CASTID", "Acolyte"}}}});
    GameActor* acolyte = static_cast<GameActor*>(gameThing_Spawn(player, gameutilTemplate_Find("acolyte"), 0));
    ASSERT_NE(acolyte, nullptr);
    EXPECT_STREQ(acolyte->pCastName, "Brother Caius");
    EXPECT_EQ(rpgCastList_FindActor("Acolyte"), acolyte);
    EXPECT_EQ(rpgCastList_FindActor("Brother Caius"), nullptr);
    // One of that name in another world is not entered.
    TestWorld other{1};
    GameActor* far = static_cast<GameActor*>(
        gameThing_CreateAt(gameutilTemplate_Find("acolyte"), &other.world, &other.sectors[0], At(50.0f)));
    ASSERT_NE(far, nullptr);
    acolyte->Delete();
    EXPECT_EQ(rpgCastList_FindActor("acolyte"), nullptr);
    far->Delete();
    gameString_Shutdown();
}

// An actor that is deleted leaves the cast list: its name no longer finds
// it, and a line it would have spoken goes to nobody.
TEST_F(ConversationRun, AnActorDeletedMidSceneLeavesTheCastList)
{
    ASSERT_EQ(rpgCastList_FindActor("TOWNSMAN"), townsman);
    GameActor* ivo = static_cast<GameActor*>(gameThing_CreateAt(gameutilTemplate_Find("man"), &tw.world, &tw.sectors[0], At(70.0f)));
    ASSERT_NE(ivo, nullptr);
    ivo->pCastName = "ivo";
    stdString_Copy(ivo->castId, sizeof ivo->castId, "ivo");
    ASSERT_EQ(rpgCastList_AddActor(ivo), 1);
    GameActor* party[] = {ivo};
    rpgCastList_SetParty(party, 1);
    townsman->Delete();
    townsman = nullptr;
    ivo->Delete();
    EXPECT_EQ(rpgCastList_FindActor("townsman"), nullptr);
    EXPECT_EQ(rpgCastList_FindActor("ivo"), nullptr);
    ASSERT_EQ(rpgConversation_Execute(player->GetGUID(), 0, conv, 0, nullptr, 0), 1);
    Run(10);
    ASSERT_NE(Cur(), nullptr);
    EXPECT_EQ(conv->pSections[0].pLines[0].target, 0u);
}

// A spoken line and answers whose voice lines are missing show their keys;
// the chosen answer's key is the one said, not the last one looked up.
TEST_F(ConversationRun, AnswersWithoutVoiceLinesKeepTheirOwnKeys)
{
    KcoWriter w;
    w.Conversation("lost").Event("start").Line("hello", "townsman");
    const unsigned said = w.NextLine();
    w.Line("no_such_line", "townsman");
    const unsigned first = w.NextLine();
    w.AnswerReturn("no_such_first", 1).AnswerReturn("no_such_second", 2);
    platFile_AddMemoryFile("Conversations/lost.kco", w.text.data(), w.text.size());
    RpgConversation* lost = rpgConversation_FindOrLoad("lost", "lost");
    ASSERT_NE(lost, nullptr);
    ASSERT_EQ(rpgConversation_Execute(player->GetGUID(), 0, lost, 0, nullptr, 0), 1);
    testing::internal::CaptureStderr();
    RunToAnswers();
    // The modder is told the file and record of each key no voice file has,
    // and of none other.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "lost.kco(" + std::to_string(said) + "): spoken line \"no_such_line\" is in no voice file: its key is shown\n"
              "lost.kco(" + std::to_string(first) + "): spoken line \"no_such_first\" is in no voice file: its key is shown\n"
              "lost.kco(" + std::to_string(first + 1) + "): spoken line \"no_such_second\" is in no voice file: its key is shown\n");
    ASSERT_NE(Cur(), nullptr);
    ASSERT_EQ(Cur()->numAnswers, 2u);
    EXPECT_STREQ(Cur()->answers[0].pText, "no_such_first");
    EXPECT_STREQ(Cur()->answers[1].pText, "no_such_second");
    ASSERT_EQ(rpgConversation_ChooseAnswer(0), 1);
    EXPECT_EQ(Cur()->subtitle, P + "no_such_first");
    Run(5000);
    EXPECT_EQ(Cur(), nullptr);
}

// A line whose speaker no one of the location answers to (a CASTID
// misspelt) is shown with no one saying it, and the modder is told the file
// and record, once for each name, as the talk starts; the speakers who are
// there are not named.
TEST_F(ConversationRun, ASpeakerNoOneHereAnswersToIsTold)
{
    KcoWriter w;
    w.Conversation("misspelt").Event("start");
    const unsigned first = w.NextLine();
    w.Line("hello", "townsmen").Line("bye", "townsman").Line("ask_more", "townsmen");
    const unsigned other = w.NextLine();
    w.Line("more_info", "innkeeper");
    platFile_AddMemoryFile("Conversations/misspelt.kco", w.text.data(), w.text.size());
    RpgConversation* c = rpgConversation_FindOrLoad("misspelt", "misspelt");
    ASSERT_NE(c, nullptr);
    testing::internal::CaptureStderr();
    ASSERT_EQ(rpgConversation_Execute(player->GetGUID(), townsman->GetGUID(), c, 0, nullptr, 0), 1);
    const std::string log = testing::internal::GetCapturedStderr();
    // (The fixture has no layouts: the pane's file is told missing too.)
    const std::string told = "misspelt.kco(" + std::to_string(first) +
                             "): speaker \"townsmen\" is no one of this location's cast: the line is said by no one\n"
                             "misspelt.kco(" + std::to_string(other) +
                             "): speaker \"innkeeper\" is no one of this location's cast: the line is said by no one\n";
    EXPECT_EQ(log.substr(0, told.size()), told) << log;
    EXPECT_EQ(log.find("is no one", told.size()), std::string::npos) << log;
    EXPECT_EQ(c->pSections[0].pLines[0].target, 0u);
    EXPECT_EQ(c->pSections[0].pLines[1].target, townsman->GetGUID());
    // The talk runs on: the line stands with no speaker.
    Run(10);
    ASSERT_NE(Cur(), nullptr);
    EXPECT_EQ(Cur()->speakerGUID, 0u);
    // The sample-like talk whose speakers are all here tells nothing.
    rpgConversation_End();
    testing::internal::CaptureStderr();
    Start();
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("is no one"), std::string::npos);
}

TEST_F(ConversationRun, LevelCloseEndsTheRun)
{
    Start();
    Run(10);
    rpgConversation_Close();
    EXPECT_EQ(Cur(), nullptr);
    EXPECT_EQ(rpgConversation_Execute(player->GetGUID(), 0, conv, 0, nullptr, 0), 0);   // not open
}


TEST_F(ConversationRun, ParticipantsAreHeldWhileItRunsAndAMarkedWorldStandsStill)
{
    gameChronicle.numLocations = 1;
    gameChronicle.curLocation = 0;
    gameChronicle.aLocations[0].pWorld = &tw.world;
    tw.world.state = 0x1;
    Start(CONVFLAG_MARKWORLD);
    EXPECT_EQ(tw.world.state, 0x5u);
    EXPECT_NE(townsman->actorState & ACTOR_STATE_BLOCKED, 0u);
    EXPECT_NE(player->actorState & ACTOR_STATE_BLOCKED, 0u);
    rpgConversation_End();
    EXPECT_EQ(townsman->actorState & ACTOR_STATE_BLOCKED, 0u);
    EXPECT_EQ(player->actorState & ACTOR_STATE_BLOCKED, 0u);
    // Over, the talk lets the world's walkers go on, its other bits as they were.
    EXPECT_EQ(tw.world.state, 0x1u);
    // So does a marked talk that runs to its end.
    Start(CONVFLAG_MARKWORLD);
    RunToAnswers();
    ASSERT_EQ(rpgConversation_ChooseAnswer(1), 1);
    for (int i = 0; i < 2000 && Cur(); ++i) Run(10);
    EXPECT_EQ(Cur(), nullptr);
    EXPECT_EQ(tw.world.state, 0x1u);
    tw.world.state = 0;
    Start();   // unmarked, the world's walkers are left alone
    EXPECT_EQ(tw.world.state, 0u);
    gameChronicle.aLocations[0].pWorld = nullptr;
    gameChronicle.numLocations = 0;
}

TEST_F(ConversationRun, TheAnswersAreTheChroniclesSpeakers)
{
    // Outside a network game participant 0 is the cast name the chronicle's
    // metafile gives as its speaker, with the actor of that name, if any.
    stdString_Copy(player->castId, sizeof player->castId, "anna");
    rpgCastList_Close();
    ASSERT_EQ(rpgCastList_Open(&tw.world), 1);
    const struct {
        const char* speaker;
        const char* name;  // participant 0's cast name
        GameActor* actor;
    } cases[] = {{"anna", "anna", player}, {"ANNA", "ANNA", player}, {"nobody", "nobody", nullptr},
                 {"", "player", player}};  // none named: the player who started it
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speaker);
        stdString_Copy(gameChronicle.speakerTemplate, sizeof gameChronicle.speakerTemplate, c.speaker);
        Start();
        RunToAnswers();
        ASSERT_NE(Cur(), nullptr);
        EXPECT_STREQ(Cur()->convActors[0].castName, c.name);
        EXPECT_EQ(Cur()->convActors[0].guid, c.actor ? c.actor->GetGUID() : 0u);
        ASSERT_EQ(rpgConversation_ChooseAnswer(1), 1);
        EXPECT_EQ(Cur()->subtitle, std::string("<") + gameString_Get(c.name) + "> Farewell.");
        rpgConversation_End();
    }
    gameChronicle.speakerTemplate[0] = 0;
}

TEST_F(ConversationRun, VoicedLinesLastTheirSoundAndTheRingHoldsEightVoices)
{
    ASSERT_EQ(gameSound_Startup(), 1);
    WavWriterFormat f;   // one second of 16-bit mono at 22050 Hz
    const std::vector<uint8_t> wav = wavWriter_Build(f, wavWriter_Constant(22050, 1, 1000));
    platFile_AddMemoryFile("Sounds/Voice/tone.wav", wav.data(), wav.size());
    KvoWriter v;
    v.Voice("voiced", "tone", "Spoken aloud.");
    v.Voice("voiced_answer", "tone", "An answer spoken aloud.");
    platFile_AddMemoryFile("Strings/voiced.kvo", v.text.data(), v.text.size());
    ASSERT_EQ(gameVoice_LoadFile("voiced"), 1);
    KcoWriter w;
    w.Conversation("voiced").Event("start");
    for (int i = 0; i < 9; ++i) w.Line("voiced", "townsman", i == 0 ? 2 : 0, 250);
    w.AnswerReturn("voiced_answer", 3).AnswerReturn("voiced_answer", 4);
    platFile_AddMemoryFile("Conversations/voiced.kco", w.text.data(), w.text.size());
    RpgConversation* c = rpgConversation_FindOrLoad("voiced", "voiced");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(rpgConversation_Execute(player->GetGUID(), 0, c, 0, nullptr, 0), 1);
    Run(10);
    GameSound* tone = gameSound_Get("tone", 0, 0);
    ASSERT_NE(tone, nullptr);
    EXPECT_EQ(tone->duration, 1000u);
    // The first line: the sound's length, its pad and half a second after.
    EXPECT_EQ(Cur()->nextStepMs, stdClock.gameTime + 1750);
    EXPECT_EQ(c->pSections[0].pLines[0].flags & CONVLINEFLAG_NOSOUND, 0u);
    EXPECT_EQ(Cur()->voices[0].pSound, tone);
    // Nine voiced lines keep no more than eight voices (the ninth stops the first).
    for (int i = 0; i < 8; ++i) Run(1750);
    EXPECT_EQ(tone->loadCount, 1 + 8);
    RunToAnswers();
    ASSERT_EQ(Cur()->numAnswers, 2u);
    EXPECT_EQ(tone->loadCount, 1 + 8 + 2);
    EXPECT_EQ(rpgConversation_ChooseAnswer(1), 1);
    // All voices stop for the answer, which speaks on a voice of its own.
    EXPECT_EQ(tone->loadCount, 1 + 1);
    Run(2000);
    EXPECT_EQ(Cur(), nullptr);
    EXPECT_EQ(tone->loadCount, 1);
    gameSound_Release(tone, 1);
    gameSound_Shutdown();
}

}  // namespace

// In a cutscene's camera, Escape and Space still reach the running
// conversation: Escape aborts one the player may abort, Space skips its line.
TEST_F(ConversationRun, ACutscenesEscapeAndSpaceReachTheConversation)
{
    SimCamera cam;
    cam.mode = SIMCAMERA_MODE_SHOT;
    simCamera_pWorldCamera = &cam;
    const uint32_t savedMode = mainSequence.mode;
    mainSequence.mode = MAINSEQUENCE_MODE_GAME;
    platInput_Reset();
    ASSERT_EQ(stdInput_Startup(), 1);
    stdInput_Poll();
    auto tap = [](SDL_Scancode sc) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = sc;
        platInput_HandleEvent(e);
        e.type = SDL_KEYUP;
        platInput_HandleEvent(e);
        stdInput_Poll();
        simControl_ProcessInput();
    };
    Start(CONVFLAG_ABORTABLE);
    Run(10);
    ASSERT_NE(Cur(), nullptr);
    ASSERT_FALSE(Cur()->bAwaitingAnswer);
    const uint32_t lineEnd = Cur()->nextStepMs;
    tap(SDL_SCANCODE_SPACE);
    EXPECT_LT(Cur()->nextStepMs, lineEnd);
    Run(200);
    ASSERT_NE(Cur(), nullptr);
    EXPECT_TRUE(Cur()->bAwaitingAnswer);
    tap(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(Cur(), nullptr);
    // Without a conversation the keys do nothing here.
    tap(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(cam.mode, static_cast<uint32_t>(SIMCAMERA_MODE_SHOT));
    stdInput_Poll();
    platInput_Reset();
    simCamera_pWorldCamera = nullptr;
    mainSequence.mode = savedMode;
}
