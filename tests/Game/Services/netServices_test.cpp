// The session as the rules see it through the services floor: the role, the
// local record and the player table they read are the session's own, slot
// by slot, and what they write there the session keeps.

#include <gtest/gtest.h>

#include <vector>

#include "Game/Net/netGame.h"
#include "Game/Services/netServices.h"

namespace {

class SessionServices : public testing::Test {
protected:
    void TearDown() override { netGame = NetGame{}; }
};

TEST_F(SessionServices, TheRoleIsTheSessionsOnEitherSideAndNoneWithoutOne)
{
    EXPECT_EQ(&netSession, static_cast<NetSession*>(&netGame));
    struct Case {
        uint32_t slot, role, state;
        bool server, client;
    };
    const Case cases[] = {
        {0, 0, NETPLAYER_STATE_FREE, false, false},
        {0, NETPLAYER_ROLE_SERVER, NETPLAYER_STATE_FREE, false, false},  // a free record plays no role
        {0, NETPLAYER_ROLE_SERVER, NETPLAYER_STATE_INGAME, true, false},
        {3, NETPLAYER_ROLE_CLIENT, NETPLAYER_STATE_JOINED, false, true},
        {9, NETPLAYER_ROLE_CLIENT, NETPLAYER_STATE_INGAME, false, true},  // a slot out of range reads slot 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot * 100 + c.role * 10 + c.state);
        netGame = NetGame{};
        netGame.localSlot = c.slot;
        netGame.aPlayers[c.slot < NETGAME_MAXPLAYERS ? c.slot : 0].role = c.role;
        netGame.aPlayers[c.slot < NETGAME_MAXPLAYERS ? c.slot : 0].state = c.state;
        EXPECT_EQ(netSession.IsServer(), c.server);
        EXPECT_EQ(netSession.IsClient(), c.client);
        EXPECT_EQ(netSession.IsServer(), netGame.IsServer());
        EXPECT_EQ(netSession.IsClient(), netGame.IsClient());
        EXPECT_EQ(&netSession.Local(), static_cast<NetPlayerSlot*>(&netGame.Local()));
        EXPECT_EQ(&static_cast<const NetSession&>(netSession).Local(), &netSession.Local());
    }
}

TEST_F(SessionServices, ThePlayerTableIsTheSessionsSlotBySlot)
{
    std::vector<uint32_t> ids;
    for (NetPlayerSlot& p : netSession.Players()) {
        p.id = 100 + static_cast<uint32_t>(ids.size());
        ids.push_back(p.id);
    }
    ASSERT_EQ(ids.size(), static_cast<size_t>(NETGAME_MAXPLAYERS));
    for (uint32_t s = 0; s < NETGAME_MAXPLAYERS; ++s) {
        EXPECT_EQ(netGame.aPlayers[s].id, 100 + s);
        EXPECT_EQ(&netSession.Player(s), static_cast<NetPlayerSlot*>(&netGame.aPlayers[s]));
    }
    // The options and the storyteller's mode are the session's words.
    netSession.gameFlags = NETGAME_FLAG_STMODERATION;
    netSession.bStorytellerMode = 1;
    EXPECT_EQ(netGame.gameFlags, NETGAME_FLAG_STMODERATION);
    EXPECT_EQ(netGame.bStorytellerMode, 1u);
    netGame = NetGame{};
    EXPECT_EQ(netSession.gameFlags, 0u);
    EXPECT_EQ(netSession.Player(5).id, 0u);
}

}  // namespace
