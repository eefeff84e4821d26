// Natives of the story's course called from Java test classes on a real
// machine, over a chronicle of two locations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Net/netTestMessages.h"
#include "Game/Main/mainSequence.h"
#include "Game/RPG/rpgAdvance.h"
#include "Game/Script/scriptNativesFixture.h"
#include "base/stdBytes.h"

namespace {

class SequenceNatives : public ScriptNatives {
protected:
    void SetUp() override
    {
        ScriptNatives::SetUp();
        gameChronicle.Clear();
        mainSequence = MainSequence{};
        // Hall, with an exit to the crypt and one that leads nowhere; the crypt.
        gameChronicle.bActive = 1;
        gameChronicle.numLocations = 2;
        snprintf(gameChronicle.aLocations[0].name, sizeof gameChronicle.aLocations[0].name, "%s", "Hall");
        snprintf(gameChronicle.aLocations[1].name, sizeof gameChronicle.aLocations[1].name, "%s", "Crypt");
        gameChronicle.aLocations[0].numExits = 2;
        gameChronicle.aLocations[0].aExits[0] = {0, 1, 0};
        gameChronicle.aLocations[1].flags = 0x8;
        gameChronicle.infoFlags = 0x5;
    }
    void TearDown() override
    {
        gameChronicle.Clear();
        mainSequence = MainSequence{};
        ScriptNatives::TearDown();
    }
    std::string S(const char* method, uint32_t guid = 0, const char* text = nullptr)
    {
        return Run("TestSequenceNatives", method, guid, text);
    }
};

TEST_F(SequenceNatives, LocationsTheirFlagsAndExits)
{
    // Names by index, flags by name (the new flags answered), exits checked
    // against the list; a closed exit opened again, an exit led somewhere.
    EXPECT_EQ(S("locations"), "2|0|Crypt|*** ERROR : Invalid Location ***|*** ERROR : Invalid Location ***|8|12296|"
                              "8200|-1|-1|true|false|false|false|true,false|true|true|false");
    EXPECT_EQ(gameChronicle.aLocations[1].flags, 8200u);
    EXPECT_EQ(gameChronicle.aLocations[0].aExits[1].toLocation, 1);
    EXPECT_EQ(gameChronicle.aLocations[0].aExits[1].toEntry, 3u);
    EXPECT_EQ(gameChronicle.aLocations[0].aExits[0].flags & GAMELOCATION_EXIT_CLOSED, 0u);
    // The portal and revive locations take only a location of the list, and
    // an entry of its 32: a saved game holding another could not be read back.
    EXPECT_EQ(S("portals"), "true|1|false|false|true|1|false|5|-1|false|false");
    EXPECT_EQ(gameChronicle.portalLocation, 1u);
    EXPECT_EQ(gameChronicle.reviveLocation, 1u);
    EXPECT_EQ(gameChronicle.portalEntry, 4u);
    EXPECT_EQ(gameChronicle.reviveEntry, 2u);
}

TEST_F(SequenceNatives, ChronicleFlagsZeroTo1023)
{
    EXPECT_EQ(S("flags"), "false|true|true|false|false|false|false|true|false|true|false|false|false");
    for (uint32_t w : gameChronicle.aFlags) EXPECT_EQ(w, 0u);
}

TEST_F(SequenceNatives, FlowChangesArePostedOnTheMainSequence)
{
    // A jump to a known location and an entry not below 0.
    S("jump");
    EXPECT_EQ(mainSequence.request, MAINSEQUENCE_REQUEST_CHANGELOCATION);
    EXPECT_EQ(mainSequence.jumpLocation, 1);
    EXPECT_EQ(mainSequence.jumpEntry, 2);
    // A network game moves its players itself.
    mainSequence.request = 0;
    MakeHost();
    S("jump");
    EXPECT_EQ(mainSequence.request, 0u);
    S("saveGame");
    EXPECT_EQ(mainSequence.request, 0u);
    netGame = NetGame{};
    S("saveGame");
    EXPECT_EQ(mainSequence.request, MAINSEQUENCE_REQUEST_SAVEPANE);

    auto* actor = New<GameActor>(THING_TYPE_ACTOR);
    mainSequence.request = 0;
    S("takeExit", 987654);
    EXPECT_EQ(mainSequence.request, 0u);
    mainSequence.bSceneActive = 1;
    S("takeExit", actor->GetGUID());
    EXPECT_EQ(mainSequence.request, MAINSEQUENCE_REQUEST_TAKEEXIT);
    EXPECT_EQ(mainSequence.exitIndex, 0);

    S("endGame");
    EXPECT_EQ(mainSequence.request, MAINSEQUENCE_REQUEST_ENDGAME);
    EXPECT_EQ(mainSequence.endGameReason, MAINSEQUENCE_ENDGAME_FINISHED);
    S("advance", actor->GetGUID());
    EXPECT_EQ(mainSequence.request, MAINSEQUENCE_REQUEST_ADVANCE);
    EXPECT_EQ(mainSequence.advanceLocation, 1);
    EXPECT_STREQ(mainSequence.advanceScene, "crypt2");
    EXPECT_EQ(mainSequence.advanceEntry, 1);
    EXPECT_EQ(mainSequence.advancePlayer, actor->GetGUID());
    // On a host another player's character is sent into advancement on its
    // own machine; nothing opens here.
    auto* remote = New<GamePlayer>(THING_TYPE_PLAYER);
    MakeHost();
    netGame.aPlayers[2].state = NETPLAYER_STATE_INGAME;
    netGame.aPlayers[2].pActor = remote;
    netMessage_ClearPackets();
    mainSequence.request = 0;
    S("advance", remote->GetGUID());
    EXPECT_EQ(mainSequence.request, 0u);
    const std::vector<NetMessage> sent = netTest_InPacket(netMessage_aPackets[2]);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, NETMSG_PLAYER_ADVANCE);
    netMessage_ClearPackets();
    // No GUID on a host: the network players advance in turn, the host's own first.
    auto* mine = New<GamePlayer>(THING_TYPE_PLAYER);
    netGame.aPlayers[0].pActor = mine;
    ASSERT_EQ(rpgAdvance_Startup(), 1);
    S("advance", 0);
    EXPECT_EQ(mainSequence.request, 0u);
    EXPECT_EQ(rpgAdvance_pPlayer, mine);
    rpgAdvance_Shutdown();
    netGame = NetGame{};
    remote->Delete();
    mine->Delete();

    // A chronicle that is no file, or a name that is a path, changes nothing.
    mainSequence.request = 0;
    for (const char* name : {"nosuch", "../Chronicles/sample", ""}) {
        S("chronicle", 0, name);
        EXPECT_EQ(mainSequence.request, 0u) << name;
    }
    // A scene that is a path is refused; a plain one is the location's.
    S("scene", 0, "../x");
    EXPECT_STRNE(gameChronicle.aLocations[1].sceneFile, "../x");

    // The storyteller's list, another player's jump and the vault wait for
    // the network game and the panes: nothing is posted.
    mainSequence.request = 0;
    EXPECT_EQ(S("waiting", actor->GetGUID()), "-1");
    EXPECT_EQ(mainSequence.request, 0u);

    // Teleporters need an actor; the trip a player character.
    EXPECT_EQ(S("teleporter", actor->GetGUID()), "true|false|false|false");
    actor->Delete();
}

TEST_F(SequenceNatives, SavedValuesComeBackInTheirOrder)
{
    std::vector<uint8_t> saved;
    EXPECT_EQ(S("save"), "false|false|false|-1|-1");
    script_pSaveStream = &saved;
    EXPECT_EQ(S("save"), "true|true|true|4|0");
    script_pSaveStream = nullptr;
    // Boolean, int, float, then each text behind its length in bytes (one a character).
    const uint8_t head[] = {1, 0, 0, 0, 0xF9, 0xFF, 0xFF, 0xFF, 0, 0, 0x20, 0x40, 4, 0, 0, 0};
    ASSERT_EQ(saved.size(), sizeof head + 4 + 4);
    EXPECT_EQ(memcmp(saved.data(), head, sizeof head), 0);
    StdByteReader r(saved);
    script_pRestoreStream = &r;
    // Past the end a number reads 0.
    EXPECT_EQ(S("restore"), "true|-7|2.5|caf\xE9|[]|0");
    script_pRestoreStream = nullptr;
    EXPECT_EQ(S("restore"), "false|-987654321|-98765.43|***ERR:Stream not opened***|[***ERR:Stream not opened***]|-987654321");
    // A text longer than the stream is refused.
    StdByteWriter w;
    w.U32(1000);
    w.Bytes("abc", 3);
    StdByteReader bad(w.Data());
    script_pRestoreStream = &bad;
    EXPECT_EQ(Split(S("restore"))[0], "true");
    script_pRestoreStream = nullptr;
}

}  // namespace
