#pragma once
// A headless host with two loaded locations (the hall, 0, of three sectors
// and the crypt, 1, of two with one entry) for the storyteller's tests: its
// own actor and its panes.

#include <gtest/gtest.h>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netMain.h"
#include "Game/Net/netMessage.h"
#include "Game/Net/netPlayer.h"
#include "Game/Net/netTestPlayers.h"
#include "Game/Net/netTwoLocationsFixture.h"
#include "Game/Sim/simControl.h"
#include "base/stdString.h"
#include "platform/platNet.h"

class StorytellerHostTest : public NetTwoLocationsTest {
protected:
    void SetUp() override
    {
        SetUpLocations({{"hero", {{"type", "7"}}}, {"guard", {{"type", "0"}}}, {"lamp", {{"type", "2"}}}});
        crypt.world.aStartPoints = &cryptEntry;
        crypt.world.numStartPoints = 1;
    }
    void TearDown() override
    {
        SetCurrentControl(nullptr);
        SetCurrentFocus(nullptr);
        // The session's end deletes the storyteller's actor.
        netGame.Close();
        for (NetPlayer& p : netGame.aPlayers) p.Drop();
        netMain_Shutdown();
        netGame = NetGame{};
        netMessage_Reset();
        TearDownLocations();
    }
    // The headless host, its own slot named "Anna".
    PlatNetSession* Host()
    {
        EXPECT_EQ(netGame.Host("Evening", "", nullptr, 0), 1);
        NetPlayer& own = netGame.Local();
        own.state = NETPLAYER_STATE_INGAME;
        stdString_Copy(own.name, sizeof own.name, "Anna");
        return netMain_pDirectPlay;
    }
    // A client in game in a slot, its character in sector 0 of a world at x
    // (or in none).
    GamePlayer* AddClient(PlatNetSession* dp, uint32_t slot, const char* name, TestWorld* where, float x)
    {
        NetPlayer& r = netGame.aPlayers[slot];
        r.role = NETPLAYER_ROLE_CLIENT;
        r.state = NETPLAYER_STATE_INGAME;
        r.id = dp->AddHeadlessClient();
        r.pActor = netTest_Character("hero", name);
        stdString_Copy(r.name, sizeof r.name, name);
        if (where) {
            EXPECT_EQ(r.pActor->PlaceInWorld(&where->world, &where->sectors[0], At(x)), 1);
        }
        return static_cast<GamePlayer*>(r.pActor);
    }
    GameStartPoint cryptEntry{&crypt.sectors[0], At(60.0f), 0, 1};
};
