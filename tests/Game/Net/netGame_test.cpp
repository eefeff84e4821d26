// The session object: closing on either side, moving the local record,
// freeing slots and a client's departure on the host.

#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/thingFixture.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netMain.h"
#include "Game/Net/netMessage.h"
#include "Game/Net/netPlayer.h"
#include "Game/Net/netTestPlayers.h"
#include "base/stdString.h"

namespace {

class Session : public ThingTest {
protected:
    void SetUp() override
    {
        ThingTest::SetUp();
        netPlayer_Shutdown();
        Templates({{"hero", {{"type", "7"}}}});
    }
    void TearDown() override
    {
        for (NetPlayer& p : netGame.aPlayers) p.Drop();
        netGame = NetGame{};
        netMessage_Reset();  // what a host's award packed for its clients, and its count
        netPlayer_Shutdown();
        ThingTest::TearDown();
    }
    static GamePlayer* Character(const char* name) { return netTest_Character("hero", name); }
    // A record as a join leaves it: attached, with its transport id.
    void Fill(uint32_t slot, uint32_t role, uint32_t state, GamePlayer* p, uint32_t id)
    {
        NetPlayer& r = netGame.aPlayers[slot];
        r.role = role;
        r.state = state;
        r.pActor = p;
        r.id = id;
        stdString_Copy(r.name, sizeof r.name, p ? p->playerName : "");
    }
};

TEST_F(Session, ClosingAsTheHostFreesEverySlotAndForgetsTheSession)
{
    EXPECT_EQ(netGame.Close(), 0);  // no session
    GamePlayer* mine = Character("Host");
    netPlayer_pLocalPlayer = mine;
    Fill(0, NETPLAYER_ROLE_SERVER, NETPLAYER_STATE_INGAME, mine, 1);
    Fill(2, NETPLAYER_ROLE_CLIENT, NETPLAYER_STATE_INGAME, Character("Guest"), 3);
    Fill(5, NETPLAYER_ROLE_CLIENT, NETPLAYER_STATE_JOINED, Character("Late"), 4);
    netGame.hostId = 1;
    netGame.sessionState = NETGAME_SESSION_INPROGRESS;
    netGame.gameFlags = NETGAME_FLAG_PASSWORD | NETGAME_FLAG_STMODERATION;
    netGame.SetSession("Evening", "s3cret");
    EXPECT_TRUE(netGame.HasPassword());
    netGame.bStorytellerMode = 1;
    ASSERT_EQ(netGame.GetNumConnected(), 3);

    EXPECT_EQ(netGame.Close(), 1);
    for (const NetPlayer& p : netGame.aPlayers) EXPECT_FALSE(p.IsConnected());
    EXPECT_EQ(netGame.hostId, 0u);
    EXPECT_EQ(netGame.sessionState, 0u);
    EXPECT_EQ(netGame.gameFlags, 0u);
    EXPECT_EQ(netGame.bStorytellerMode, 0u);
    EXPECT_STREQ(netGame.sessionName, "");
    EXPECT_FALSE(netGame.HasPassword());
    for (char c : netGame.password) EXPECT_EQ(c, 0);
    // The others' characters are gone; the local one stays, whole again.
    EXPECT_EQ(gameThing_numLive, 1u);
    EXPECT_FALSE(netGame.IsServer());
    mine->Delete();
}

TEST_F(Session, ClosingAsAClientInSlotThreeMovesTheRecordBackToSlotZero)
{
    GamePlayer* mine = Character("Guest");
    mine->health = 1.0f;
    netPlayer_pLocalPlayer = mine;
    // Joined in slot 0; the host's answer names slot 3, and the record
    // moves there whole.
    Fill(0, NETPLAYER_ROLE_CLIENT, NETPLAYER_STATE_JOINED, mine, 5);
    Fill(1, NETPLAYER_ROLE_SERVER, NETPLAYER_STATE_INGAME, Character("Host"), 1);
    netGame.SetLocalSlot(3);
    EXPECT_EQ(netGame.localSlot, 3u);
    EXPECT_EQ(netGame.aPlayers[3].pActor, mine);
    EXPECT_FALSE(netGame.aPlayers[0].IsConnected());
    EXPECT_TRUE(netGame.IsClient());
    // A taken slot is refused.
    netGame.SetLocalSlot(1);
    EXPECT_EQ(netGame.localSlot, 3u);
    stdDebug_nAssertions = 0;

    EXPECT_EQ(netGame.Close(), 1);
    EXPECT_EQ(netGame.localSlot, 0u);
    EXPECT_FALSE(netGame.Local().IsConnected());
    EXPECT_EQ(gameThing_numLive, 1u);
    EXPECT_FLOAT_EQ(mine->health, mine->maxHealth);  // reset for single play
    mine->Delete();
}

TEST_F(Session, TheHostFreesTheSlotOfAClientWhosePlayerIsGoneAndNothingElse)
{
    Fill(0, NETPLAYER_ROLE_SERVER, NETPLAYER_STATE_INGAME, Character("Host"), 1);
    Fill(4, NETPLAYER_ROLE_CLIENT, NETPLAYER_STATE_INGAME, Character("Guest"), 6);
    EXPECT_EQ(netGame.FindSlotById(6), 4);
    EXPECT_EQ(netGame.PlayerLeft(9), 0);  // nobody has it
    EXPECT_EQ(netGame.PlayerLeft(1), 0);  // the host's own
    EXPECT_EQ(netGame.PlayerLeft(6), 1);
    EXPECT_FALSE(netGame.aPlayers[4].IsConnected());
    EXPECT_EQ(netGame.PlayerLeft(6), 0);  // already free
    EXPECT_EQ(netGame.FreeSlot(8), 0);
    EXPECT_EQ(gameThing_numLive, 1u);
    // A client never acts on a departure itself.
    netGame.aPlayers[0].role = NETPLAYER_ROLE_CLIENT;
    Fill(4, NETPLAYER_ROLE_CLIENT, NETPLAYER_STATE_INGAME, Character("Guest"), 6);
    EXPECT_EQ(netGame.PlayerLeft(6), 0);
    EXPECT_TRUE(netGame.aPlayers[4].IsConnected());
}

// The network's shutdown leaves the session object as a first start finds it.
TEST_F(Session, ShutdownForgetsTheCharacterFileAndTheRefusals)
{
    ASSERT_EQ(netGame.SetPlayerFilename("ada"), 1);
    netGame.Refuse();
    netMain_Shutdown();
    EXPECT_EQ(netGame.GetPlayerFilename(), nullptr);
    EXPECT_EQ(netGame.numRefused, 0u);
}

}  // namespace
