// Teleporters: making the two portals, one teleporter per owner, activation
// posting the trip and turning a teleporter one-way, kept and permanent
// portals, and the saved-game section.

#include "Game/Gamelib/gameTeleport.h"

#include <cstring>
#include <string>
#include <vector>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameProp.h"
#include "Game/Main/mainSequence.h"
#include "base/stdFile.h"
#include "support/tempDataTree.h"
#include "thingFixture.h"

namespace {

// Fixture with two locations: the town, location 0, where the hero stands, and the haven, location
// 1, which the chronicle names as the portal location. A created teleporter therefore has its
// out-portal in the town and its in-portal at the haven's start point.
class GameTeleportTest : public ThingTest {
protected:
    void SetUp() override
    {
        ThingTest::SetUp();
        // Clearing the flag makes the first startup succeed whatever ran before; the second must
        // then be refused.
        gameTeleport_bStartup = 0;
        ASSERT_EQ(gameTeleport_Startup(), 1);
        EXPECT_EQ(gameTeleport_Startup(), 0);
        std::memset(&gameChronicle, 0, sizeof gameChronicle);
        gameChronicle.bActive = 1;
        gameChronicle.numLocations = 2;
        // The portal location is an index into aLocations, and portalEntry has to equal the id of
        // a start point there, which is why start.id is 4 below.
        gameChronicle.portalLocation = 1;
        gameChronicle.portalEntry = 4;
        town.world.locationNumber = 0;
        haven.world.locationNumber = 1;
        gameChronicle.aLocations[0].pWorld = &town.world;
        gameChronicle.aLocations[1].pWorld = &haven.world;
        // Sector 1 and x = 150 differ from the hero's sector 0 and x = 50, so a portal put at the
        // wrong end shows up in the checks.
        start.pInSector = &haven.sectors[1];
        start.matrix = At(150.0f);
        start.id = 4;
        start.order = 0;
        haven.world.numStartPoints = 1;
        haven.world.aStartPoints = &start;
        // Activation is refused while no scene is active, and a request left by an earlier test
        // would hide whether this one posted its own.
        mainSequence.bSceneActive = 1;
        mainSequence.request = 0;
        Templates({{"hero", {{"type", "7"}, {"collide", "1"}, {"radius", "10"}}},
                   {"portal", {{"type", "2"}, {"collide", "1"}, {"radius", "10"}}}});
        inT = gameutilTemplate_Find("portal");
        ASSERT_NE(inT, nullptr);
        hero = Party("hero");
        // Cleared last, so that a test counts only the assertions raised by its own body.
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        // Teleporters go first, while the chronicle still points at the worlds and the things
        // still exist. The worlds are members of the fixture and outlive this call.
        gameTeleport_Shutdown();
        std::memset(&gameChronicle, 0, sizeof gameChronicle);
        mainSequence.bSceneActive = 0;
        mainSequence.request = 0;
        ThingTest::TearDown();
    }
    // Makes a party member standing in the town. The cast holds only for a template whose type
    // makes a player, as type 7 of "hero" does.
    GamePlayer* Party(const char* name)
    {
        GamePlayer* p = static_cast<GamePlayer*>(Make(name));
        p->actorFlags |= ACTOR_FLAG_INPARTY;
        EXPECT_EQ(p->PlaceInWorld(&town.world, &town.sectors[0], At(50.0f)), 1);
        return p;
    }
    // Counts the live things of a world. Destroyed things can still be linked in the world's list,
    // so they are passed over.
    static uint32_t Count(const GameWorld& w)
    {
        uint32_t n = 0;
        for (GameThing* t = w.pWorldThings; t; t = t->pNextInWorld)
            if (!t->IsDestroyed()) ++n;
        return n;
    }
    // A destroyed thing may still be found by its GUID for a while, so both a failed lookup and a
    // thing marked destroyed count as gone.
    static bool Gone(uint32_t guid)
    {
        GameThing* t = gameThing_FindByGUID(guid);
        return !t || t->IsDestroyed();
    }

public:
    // These members are public because the case functions in RefusalsLeaveNoPortalBehind reach
    // them through a GameTeleportTest reference, which protected access would not allow from a
    // derived test class.
    TestWorld town{2};
    TestWorld haven{2};
    GameStartPoint start{};
    GameTemplate* inT = nullptr;
    GamePlayer* hero = nullptr;
};

TEST_F(GameTeleportTest, CreatePutsOnePortalByTheOwnerAndOneAtThePortalLocation)
{
    // The lapse time is stored as an absolute game time: 5000 + the 60000 asked for = 65000.
    stdClock.gameTime = 5000;
    ASSERT_EQ(gameTeleport_Create(hero, inT, inT, GAMETELEPORT_FLAG_KEEPIN, 60000), 1);
    const GameTeleport& t = gameTeleport_aTeleports[0];
    EXPECT_EQ(t.owner, hero->GetGUID());
    // The in-portal belongs to the portal location, 1, and the out-portal to the location the
    // owner was in, 0.
    EXPECT_EQ(t.inLocation, 1u);
    EXPECT_EQ(t.outLocation, 0u);
    EXPECT_EQ(t.flags, GAMETELEPORT_FLAG_KEEPIN);
    EXPECT_EQ(t.lapseTime, 65000u);
    GameThing* out = gameThing_FindByGUID(t.outPortal);
    GameThing* in = gameThing_FindByGUID(t.inPortal);
    ASSERT_NE(out, nullptr);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(out->GetWorld(), &town.world);
    EXPECT_EQ(in->GetWorld(), &haven.world);
    EXPECT_EQ(in->GetSector(), &haven.sectors[1]);
    EXPECT_FLOAT_EQ(in->matrix.pos.x, 150.0f);
    EXPECT_EQ(static_cast<GameProp*>(in)->ownerGUID, hero->GetGUID());
    EXPECT_EQ(static_cast<GameProp*>(out)->ownerGUID, hero->GetGUID());
    EXPECT_EQ(gameTeleport_GetOwnerOfPortal(t.inPortal), hero);
    // A GUID that exists but is no portal has no owner to give.
    EXPECT_EQ(gameTeleport_GetOwnerOfPortal(hero->GetGUID()), nullptr);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(GameTeleportTest, TheSinglePlayerPartySharesOneTeleporter)
{
    ASSERT_EQ(gameTeleport_Create(hero, inT, inT, 0, 0), 1);
    const uint32_t oldIn = gameTeleport_aTeleports[0].inPortal, oldOut = gameTeleport_aTeleports[0].outPortal;
    // The second member makes its own teleporter, yet outside a network session this replaces the
    // hero's, portals included.
    GamePlayer* second = Party("hero");
    ASSERT_EQ(gameTeleport_Create(second, inT, inT, 0, 0), 1);
    EXPECT_TRUE(Gone(oldIn));
    EXPECT_TRUE(Gone(oldOut));
    // The freed record is taken again; no second teleporter is left.
    EXPECT_EQ(gameTeleport_aTeleports[0].owner, second->GetGUID());
    EXPECT_EQ(gameTeleport_aTeleports[1].owner, 0u);
    // Only the second player's in-portal is left in the haven; the hero's was removed with the old
    // teleporter.
    EXPECT_EQ(Count(haven.world), 1u);

    // In a network session each player keeps its own.
    MakeHost();
    // The hero must sit in a player slot that is in the game. Slot 3 goes with a start point of
    // order 4, one above its index, where the single-player calls used order 0.
    netGame.aPlayers[3].state = NETPLAYER_STATE_INGAME;
    netGame.aPlayers[3].pActor = hero;
    start.order = 4;  // the slot's own entry point
    ASSERT_EQ(gameTeleport_Create(hero, inT, inT, 0, 0), 1);
    EXPECT_EQ(gameTeleport_aTeleports[0].owner, second->GetGUID());
    EXPECT_EQ(gameTeleport_aTeleports[1].owner, hero->GetGUID());
}

TEST_F(GameTeleportTest, RefusalsLeaveNoPortalBehind)
{
    // The hero already stands in the town, so the town is compared with this count, while the
    // haven must stay at 0.
    const uint32_t townThings = Count(town.world);
    struct Case {
        const char* what;
        void (*set)(GameTeleportTest&);
    } cases[] = {
        {"no teleporters here", [](GameTeleportTest&) { gameChronicle.aLocations[0].flags |= GAMELOCATION_FLAG_NOTELEPORT; }},
        {"portal location not loaded", [](GameTeleportTest&) { gameChronicle.aLocations[1].pWorld = nullptr; }},
        {"no entry point", [](GameTeleportTest& f) { f.start.id = 5; }},
        {"portal location outside the list", [](GameTeleportTest&) { gameChronicle.portalLocation = 9; }},
        {"every record in use", [](GameTeleportTest&) {
             for (GameTeleport& t : gameTeleport_aTeleports) t.owner = 999;
         }},
    };
    for (const Case& c : cases) {
        // Each case spoils one condition for a successful creation. The chronicle and the start
        // point are put back afterwards, and the reset clears the records that the last case
        // filled with owner 999.
        GameChronicle saved;
        std::memcpy(&saved, &gameChronicle, sizeof saved);
        GameStartPoint savedStart = start;
        c.set(*this);
        EXPECT_EQ(gameTeleport_Create(hero, inT, inT, 0, 0), 0) << c.what;
        // Both worlds are checked because a refusal at one end must not leave a portal standing at
        // the other.
        EXPECT_EQ(Count(town.world), townThings) << c.what;
        EXPECT_EQ(Count(haven.world), 0u) << c.what;
        std::memcpy(&gameChronicle, &saved, sizeof saved);
        start = savedStart;
        gameTeleport_Reset();
    }
    // The same call succeeds once everything is restored, which shows that the refusals came from
    // the changes and not from the setup.
    EXPECT_EQ(gameTeleport_Create(hero, inT, inT, 0, 0), 1);
}

TEST_F(GameTeleportTest, ActivationPostsTheTripAndTheWayBackIsOneWay)
{
    ASSERT_EQ(gameTeleport_Create(hero, inT, inT, 0, 0), 1);
    GameTeleport& t = gameTeleport_aTeleports[0];
    // Activation only posts a request for the main sequence: record 0, end 1 when entered by the
    // out-portal, and the traveller's GUID. The trip itself is not run here.
    EXPECT_EQ(gameTeleport_Activate(t.outPortal, hero), 1);
    EXPECT_EQ(mainSequence.request, MAINSEQUENCE_REQUEST_TELEPORT);
    EXPECT_EQ(mainSequence.teleportIndex, 0);
    EXPECT_EQ(mainSequence.teleportEnd, 1u);
    EXPECT_EQ(mainSequence.teleportPlayer, hero->GetGUID());
    EXPECT_EQ(t.flags & GAMETELEPORT_FLAG_ONEWAY, 0u);

    // Back through the in-portal as its owner.
    mainSequence.request = 0;
    EXPECT_EQ(gameTeleport_Activate(t.inPortal, hero), 1);
    EXPECT_EQ(mainSequence.teleportEnd, 0u);
    // The owner's return uses the teleporter up from the far side. The in-portal goes at once,
    // while the out-portal has to stay for the arrival but is kept out of saved games.
    EXPECT_NE(t.flags & GAMETELEPORT_FLAG_ONEWAY, 0u);
    EXPECT_TRUE(Gone(t.inPortal));
    EXPECT_NE(gameThing_FindByGUID(t.outPortal)->flags & THING_FLAG_NOSAVE, 0u);
    // Arriving at the out-portal of a one-way teleporter ends it.
    gameTeleport_DestroyOutPortal(0, 0);
    gameTeleport_ClearOwner(0, 0);
    EXPECT_TRUE(Gone(t.outPortal));
    EXPECT_EQ(t.owner, 0u);

    EXPECT_EQ(gameTeleport_Activate(0, hero), 0);
    EXPECT_EQ(gameTeleport_Activate(t.outPortal, hero), 0);  // the record is free now
    // A valid GUID that belongs to no portal is refused just as 0 is.
    EXPECT_EQ(gameTeleport_Activate(hero->GetGUID(), hero), 0);
    mainSequence.bSceneActive = 0;
    // Creating a teleporter does not need a running scene; only activating it does.
    ASSERT_EQ(gameTeleport_Create(hero, inT, inT, 0, 0), 1);
    EXPECT_EQ(gameTeleport_Activate(gameTeleport_aTeleports[0].outPortal, hero), 0);  // no scene runs
}

TEST_F(GameTeleportTest, PermanentAndKeptPortalsStayUnlessForced)
{
    ASSERT_EQ(gameTeleport_Create(hero, inT, inT, GAMETELEPORT_FLAG_PERMANENT, 0), 1);
    GameTeleport& t = gameTeleport_aTeleports[0];
    // With a force argument of 0 the permanent flag holds back all three calls, the release of the
    // record included.
    gameTeleport_DestroyInPortal(0, 0);
    gameTeleport_DestroyOutPortal(0, 0);
    gameTeleport_ClearOwner(0, 0);
    EXPECT_FALSE(Gone(t.inPortal));
    EXPECT_FALSE(Gone(t.outPortal));
    EXPECT_EQ(t.owner, hero->GetGUID());

    // KEEPOUT replaces the permanent flag and protects one end only, so the in-portal goes and the
    // out-portal stays.
    t.flags = GAMETELEPORT_FLAG_KEEPOUT;
    gameTeleport_DestroyInPortal(0, 0);
    gameTeleport_DestroyOutPortal(0, 0);
    EXPECT_TRUE(Gone(t.inPortal));
    EXPECT_FALSE(Gone(t.outPortal));

    t.flags = GAMETELEPORT_FLAG_PERMANENT;
    // Removing a player's teleporters overrides the permanent flag: the remaining portal goes and
    // the record becomes free.
    gameTeleport_RemovePlayerTeleports(hero);
    EXPECT_TRUE(Gone(t.outPortal));
    EXPECT_EQ(t.owner, 0u);

    // An index from outside is refused, not used.
    gameTeleport_DestroyInPortal(MAX_TELEPORTS, 1);
    gameTeleport_ClearOwner(1000, 1);
    EXPECT_EQ(stdDebug_nAssertions, 2u);
}

TEST_F(GameTeleportTest, TheSavedSectionRoundTripsAndBadSectionsAreRefused)
{
    TempDataTree tree;
    stdFile_Startup();
    // Fields get values from separate ranges, so a field saved or read in another's place is
    // noticed. Record 0 has owner 0, a free record, and is written like the others.
    for (uint32_t i = 0; i < MAX_TELEPORTS; ++i)
        gameTeleport_aTeleports[i] = {i, 100 + i, 2 * i, 200 + i, i & 0x7, 300 + i, 400 + i};
    uint32_t out = stdFile_OpenFullPath(tree.Abs("tele.sav").c_str(), "wb");
    ASSERT_NE(out, 0u);
    EXPECT_EQ(gameTeleport_Save(out, 0), 1);
    stdFile_Close(out);
    std::vector<uint8_t> bytes = tree.Read("tele.sav");
    // The section has a fixed size: an 8-byte head with the tag 8 and the count 16, then 16
    // records of seven 4-byte fields, 8 + 16 × 28 = 456 bytes.
    ASSERT_EQ(bytes.size(), 8u + 16u * 28u);
    EXPECT_EQ(bytes[0], 8u);
    EXPECT_EQ(bytes[4], 16u);
    EXPECT_EQ(bytes[8 + 28 + 4], 101u);  // record 1's in-portal

    // The table is emptied first, so the values checked below can only have come from the file.
    gameTeleport_Reset();
    uint32_t in = stdFile_OpenFullPath(tree.Abs("tele.sav").c_str(), "rb");
    EXPECT_EQ(gameTeleport_Restore(in, 0), 1);
    stdFile_Close(in);
    EXPECT_EQ(gameTeleport_aTeleports[15].lapseTime, 415u);
    EXPECT_EQ(gameTeleport_aTeleports[3].outLocation, 6u);

    // A non-zero cutTo shortens the file to that length; otherwise the byte at the given offset is
    // replaced. The cut to 8 + 5 × 28 = 148 bytes leaves five whole records under a head that
    // promises 16.
    struct Bad {
        const char* what;
        size_t at;      // byte to change, or past the end to cut the file there
        uint8_t value;
        size_t cutTo;
    } bads[] = {
        {"wrong tag", 0, 9, 0},
        {"more records than the table", 4, 17, 0},
        {"cut short", 0, 0, 8 + 5 * 28},
    };
    for (const Bad& b : bads) {
        std::vector<uint8_t> v = bytes;
        if (b.cutTo) v.resize(b.cutTo);
        else v[b.at] = b.value;
        tree.Write("bad.sav", v);
        stdDebug_nAssertions = 0;
        uint32_t f = stdFile_OpenFullPath(tree.Abs("bad.sav").c_str(), "rb");
        EXPECT_EQ(gameTeleport_Restore(f, 0), 0) << b.what;
        stdFile_Close(f);
        // A refused section must leave the table empty, not half filled. The first case starts
        // with the table full from the good restore, so it also shows that old records do not
        // survive a refusal.
        for (const GameTeleport& t : gameTeleport_aTeleports) EXPECT_EQ(t.owner, 0u) << b.what;
    }
    stdFile_Shutdown();
}

}  // namespace
