// The quest natives and the base class's conversation and document natives
// called from a Java test class on a real machine, on quests a test wrote:
// loads by name, texts, flags, items and steps with their bounds, a quest
// destroyed, a network client, and conversations started and ended.
#include <gtest/gtest.h>

#include <string>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameVoice.h"
#include "Game/RPG/rpgCastList.h"
#include "Game/RPG/rpgConversation.h"
#include "Game/RPG/rpgQuest.h"
#include "Game/RPG/rpgText.h"
#include "Game/Script/scriptNativesFixture.h"
#include "Gameutil/gameString.h"
#include "platform/platFile.h"
#include "support/kcoWriter.h"
#include "support/kqdWriter.h"
#include "support/kvoWriter.h"
#include "support/uiTestKit.h"

namespace {

class StoryNatives : public ScriptNatives {
protected:
    void SetUp() override
    {
        ScriptNatives::SetUp();
        uiTestKit_Startup();
        for (const char* icon : {"qcrypt", "qstep"}) {
            uiTestKit_AddTga(icon, 32, 32, 0xFF806040);
            uiTestKit_AddTga(std::string("Materials\\") + icon, 32, 32, 0xFF806040);
        }
        KqdWriter w;
        w.Quest(2, 0, "q_crypt", "q_crypt_desc", "qcrypt", 0);
        w.Item(1, 0, "q_go", "q_go_desc", "qstep", 0).Item(3, 0, "q_tell", "q_tell_desc", "qstep", 0);
        platFile_AddMemoryFile("Quests/crypt.kqd", w.text.data(), w.text.size());
        platFile_AddMemoryFile("Quests/bones.kqd", w.text.data(), w.text.size());
        ASSERT_EQ(gameString_Startup(), 1);
        for (const char* key : {"q_crypt", "q_crypt_desc", "q_go", "q_tell_desc"})
            gameString_Add(key, (std::string("text of ") + key).c_str());
        ASSERT_EQ(rpgQuest_Startup(), 1);
        ASSERT_EQ(rpgText_Startup(), 1);
        ASSERT_EQ(gameVoice_Startup(), 1);
        ASSERT_EQ(rpgConversation_Startup(), 1);
        rpgConversation_Open();
        ASSERT_EQ(rpgCastList_Startup(), 1);
    }
    void TearDown() override
    {
        rpgConversation_Shutdown();
        rpgCastList_Shutdown();
        gameVoice_Shutdown();
        rpgText_Shutdown();
        rpgQuest_Shutdown();
        gameString_Shutdown();
        uiTestKit_Shutdown();
        stdFile_Shutdown();
        ScriptNatives::TearDown();
    }

    std::string Run(const char* method, int32_t arg)
    {
        return ScriptNatives::Run("TestQuestNatives", method, static_cast<uint32_t>(arg));
    }
};

TEST_F(StoryNatives, QuestsLoadByNameAndAnswerTheirTextsFlagsAndSteps)
{
    EXPECT_EQ(Run("loads", 0), "0|0|-1|-1|1");
    EXPECT_EQ(Run("reads", 0), "text of q_crypt|text of q_crypt_desc|2|text of q_go|text of q_tell_desc|"
                               "***ERR:Bad QItem***|***ERR:Bad QItem***|0");
    EXPECT_EQ(Run("reads", 64), "***ERR:Bad Quest***|***ERR:Bad Quest***|-1|***ERR:Bad Quest***|"
                                "***ERR:Bad Quest***|***ERR:Bad Quest***|***ERR:Bad Quest***|-1");
    // The done bit brings the picture bit; clearing it takes both.
    EXPECT_EQ(Run("flags", 0), "0|261|256|0|5|5|0|-1|-1|-1");
    EXPECT_EQ(rpgQuest_GetQuest(0)->flags, 0x100u);
    // A step at or past the count is refused, a negative one taken by its
    // size; counts by their size, and never below one step.
    EXPECT_EQ(Run("steps", 0), "3|0|2|2|2|1|3|4|4|0|1|1|-1|-1");
    EXPECT_EQ(Run("destroys", 1), "true|false|-1|***ERR:Bad Quest***|***ERR:Bad Quest***|-1|-1");
    EXPECT_EQ(rpgQuest_GetQuest(1), nullptr);
    EXPECT_NE(rpgQuest_GetQuest(0), nullptr);
}

TEST_F(StoryNatives, ANetworkClientLoadsNoQuestAndKeepsTheHostsFlags)
{
    ASSERT_EQ(Run("loads", 0), "0|0|-1|-1|1");
    netGame.aPlayers[0].role = NETPLAYER_ROLE_CLIENT;
    netGame.aPlayers[0].state = NETPLAYER_STATE_INGAME;
    rpgQuest_Unload(1);
    EXPECT_EQ(Run("loads", 0), "-1|-1|-1|-1|-1");
    EXPECT_EQ(rpgQuest_GetQuest(1), nullptr);
    EXPECT_EQ(Run("flags", 0), "0|0|0|0|5|5|0|-1|-1|-1");
    EXPECT_EQ(rpgQuest_GetQuest(0)->flags, 0u);
}

TEST_F(StoryNatives, ConversationsStartOnlyForAScriptAndEndOnce)
{
    KvoWriter v;
    v.Voice("hello", "none", "Good day.");
    platFile_AddMemoryFile("Strings/talk.kvo", v.text.data(), v.text.size());
    ASSERT_EQ(gameVoice_LoadFile("talk"), 1);
    KcoWriter w;
    w.Conversation("talk").Event("start").Line("hello", "townsman").AnswerReturn("hello", 1);
    platFile_AddMemoryFile("Conversations/talk.kco", w.text.data(), w.text.size());
    TestWorld tw{1};
    ASSERT_EQ(rpgCastList_Open(&tw.world), 1);
    CodexScript* s = codexMain_CreateScript("TestQuestNatives");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(codexMain_InstantiateScript(s), 1);
    // No script: nothing; a conversation the file lacks: nothing; then the
    // test class's own starts (BeginConversation only asks for the script)
    // and the first end ends it.
    EXPECT_EQ(Run("story", static_cast<int32_t>(s->guid)), "false|false|true|false|false|false|false");
    ASSERT_NE(rpgConversation_FindOrLoad("talk", "talk"), nullptr);
    ASSERT_EQ(rpgConversation_Execute(1, 0, rpgConversation_Find("talk"), 0, s, 0), 1);
    EXPECT_EQ(Run("story", static_cast<int32_t>(s->guid)), "false|false|true|false|true|false|false");
    EXPECT_EQ(rpgConversation_pCurrent, nullptr);
    codexMain_DestroyScript(s);
}

}  // namespace
