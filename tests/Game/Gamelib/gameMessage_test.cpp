// Timed game messages: printing once or repeatedly into the game-message box,
// expiry, removal by serial, key and number, and the slot limit.

#include "Game/Gamelib/gameMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameString.h"
#include "UI/uiTextBox.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"

namespace {

class GameMessageTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Messages outlive a shutdown by design; start each test from empty slots.
        for (GameMessage*& m : gameMessage_apMessages) {
            delete m;
            m = nullptr;
        }
        gameMessage_bStartup = 0;
        ASSERT_EQ(gameMessage_Startup(), 1);
        EXPECT_EQ(gameMessage_Startup(), 0);
        gameString_Startup();
        const char table[] = "HELLO Hello there\nPERCENT 100%s done %n\nGAMEMESSAGE_SYSTEM7 System seven\n";
        ASSERT_EQ(gameString_LoadText("msgtest", table, sizeof table - 1), 1);
        box = new UiTextBox();
        cuiStatusBar_pOutput = box;
        stdClock.gameTime = 1000;
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        cuiStatusBar_pOutput = nullptr;
        delete box;
        gameString_Shutdown();
        for (GameMessage*& m : gameMessage_apMessages) {
            delete m;
            m = nullptr;
        }
        gameMessage_Shutdown();
    }
    std::vector<std::string> Printed() const
    {
        std::vector<std::string> out;
        for (UiTextItem* i = box->pFirstItem; i; i = i->pNext) out.push_back(i->pText ? i->pText : "");
        return out;
    }
    void At(uint32_t t)
    {
        stdClock.gameTime = t;
        gameMessage_Update();
    }
    UiTextBox* box = nullptr;
};

TEST_F(GameMessageTest, RepeatsAtTheIntervalThenGoes)
{
    EXPECT_EQ(gameMessage_AddUser("hello", 5, 0, 3, 1000), 0);
    At(1000);
    At(1999);
    At(2000);
    At(3000);
    EXPECT_EQ(Printed(), (std::vector<std::string>{"Hello there", "Hello there", "Hello there"}));
    EXPECT_EQ(gameMessage_apMessages[0], nullptr);
    EXPECT_EQ(gameMessage_highestSlot, -1);
    At(4000);
    EXPECT_EQ(Printed().size(), 3u);
}

TEST_F(GameMessageTest, IntervalZeroPrintsOnceAndADurationEndsRepeats)
{
    gameMessage_AddSystem(7, 0, 0, 0, 0);          // once
    gameMessage_AddUser("HELLO", 0, 2500, 0, 1000);  // unlimited, but lasts 2.5 s
    At(1000);
    EXPECT_EQ(Printed(), (std::vector<std::string>{"System seven", "Hello there"}));
    EXPECT_EQ(gameMessage_apMessages[0], nullptr);
    At(2000);
    At(3000);
    At(3500);  // expired before it is due again
    At(4000);
    EXPECT_EQ(Printed().size(), 4u);
    EXPECT_EQ(gameMessage_apMessages[1], nullptr);
}

TEST_F(GameMessageTest, TextsArePrintedAsTheyStand)
{
    gameMessage_AddUser("percent", 0, 0, 1, 0);
    gameMessage_AddUser("no_such_key_%s%s", 0, 0, 1, 0);
    At(1000);
    std::vector<std::string> p = Printed();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0], "100%s done %n");
    EXPECT_EQ(p[1], gameString_Get("no_such_key_%s%s"));
}

TEST_F(GameMessageTest, RemovalBySerialKeyAndNumber)
{
    EXPECT_EQ(gameMessage_AddUser("hello", 0, 0, 0, 500), 0);
    EXPECT_EQ(gameMessage_AddUser("Hello", 0, 0, 0, 500), 1);
    EXPECT_EQ(gameMessage_AddSystem(7, 0, 0, 0, 500), 2);
    EXPECT_EQ(gameMessage_AddSystem(8, 0, 0, 0, 500), 3);
    EXPECT_EQ(gameMessage_apMessages[2]->serial, 3u);
    gameMessage_RemoveByGuid(3);
    EXPECT_EQ(gameMessage_apMessages[2], nullptr);
    EXPECT_EQ(gameMessage_highestSlot, 3);
    gameMessage_RemoveByStringId("HELLO");
    EXPECT_EQ(gameMessage_apMessages[0], nullptr);
    EXPECT_EQ(gameMessage_apMessages[1], nullptr);
    gameMessage_RemoveBySystemId(7);  // none left with that number
    ASSERT_NE(gameMessage_apMessages[3], nullptr);
    gameMessage_RemoveBySystemId(8);
    EXPECT_EQ(gameMessage_apMessages[3], nullptr);
    // The freed slot was the highest: the mark comes down by one; the lower
    // empty slots are skipped by the passes.
    EXPECT_EQ(gameMessage_highestSlot, 2);
    // The first free slot is taken again; serials keep counting.
    EXPECT_EQ(gameMessage_AddUser("hello", 0, 0, 0, 0), 0);
    EXPECT_EQ(gameMessage_apMessages[0]->serial, 5u);
    At(1000);
    EXPECT_EQ(Printed().size(), 1u);
}

TEST_F(GameMessageTest, AFullTableRefusesAndLongKeysAreKeptCut)
{
    const std::string longKey(40, 'k');
    for (uint32_t i = 0; i < GAMEMESSAGE_MAXMESSAGES; ++i)
        EXPECT_EQ(gameMessage_AddUser(longKey.c_str(), 0, 0, 0, 100), static_cast<int>(i));
    EXPECT_EQ(gameMessage_AddUser("hello", 0, 0, 0, 0), 0);
    EXPECT_EQ(gameMessage_lastSerial, GAMEMESSAGE_MAXMESSAGES);
    EXPECT_EQ(std::string(gameMessage_apMessages[5]->stringId), longKey.substr(0, 31));
    gameMessage_RemoveByStringId(longKey.c_str());
    EXPECT_EQ(gameMessage_highestSlot, 62);  // only the top freed slot lowers the mark
    for (GameMessage* m : gameMessage_apMessages) EXPECT_EQ(m, nullptr);
}

}  // namespace
