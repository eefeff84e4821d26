// The storyteller's own actor on a headless host: made on demand from its
// template, moved onto things and placed at points, taken out of the world
// when the host looks elsewhere, made again once destroyed, and taking the
// place of the controlled actor that goes.

#include <gtest/gtest.h>

#include "Game/Gamelib/gameActor.h"
#include "Game/Net/netStorytellerFixture.h"
#include "Game/Net/netGame.h"
#include "Game/Sim/simControl.h"
#include "Game/World/worldSave.h"

namespace {

int CountInWorld(const GameWorld& w, const GameThing* t)
{
    int n = 0;
    for (const GameThing* u = w.pWorldThings; u; u = u->pNextInWorld) n += u == t ? 1 : 0;
    return n;
}

class Storyteller : public StorytellerHostTest {
protected:
    void StorytellerTemplate() { Templates({{"storyteller", {{"type", "0"}}}}); }
    PlatNetSession* Host()
    {
        PlatNetSession* dp = StorytellerHostTest::Host();
        EXPECT_EQ(netGame.bStorytellerMode, 1u);
        return dp;
    }
    static Matrix34 Turned(float x, float yaw)
    {
        Matrix34 m;
        mathMatrix_FromAnglesPos(&m, Angles3{0.0f, 0.0f, yaw}, Vector3{x, 37.5f, 4.0f});
        return m;
    }
    static void ExpectSameMatrix(const Matrix34& a, const Matrix34& b)
    {
        const float* x = &a.x.x;
        const float* y = &b.x.x;
        for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(x[i], y[i]) << i;
    }

};

TEST_F(Storyteller, MovingOntoAThingInTheSameSectorChangesOnlyMatrixFocusAndControl)
{
    StorytellerTemplate();
    Host();
    GameThing* guard = Place("guard", hall, 1, Turned(150.0f, 90.0f));
    ASSERT_EQ(netGame.PlaceStoryteller(Vector3{120.0f, 50.0f, 0.0f}, &hall.sectors[1]), 1);
    GameActor* st = netGame.GetStoryteller();
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(GetCurrentControl(), st);
    EXPECT_EQ(GetCurrentFocus(), st);
    const uint32_t guid = st->GetGUID();
    SetCurrentFocus(guard);  // the host looks at the guard; its own actor stays while it is controlled
    ASSERT_EQ(st->GetSector(), &hall.sectors[1]);

    EXPECT_EQ(netGame.MoveStoryteller(guard), 1);
    EXPECT_EQ(netGame.GetStoryteller(), st);
    EXPECT_EQ(st->GetGUID(), guid);
    EXPECT_EQ(st->GetSector(), &hall.sectors[1]);
    EXPECT_EQ(CountInWorld(hall.world, st), 1);
    ExpectSameMatrix(st->matrix, guard->matrix);
    EXPECT_EQ(GetCurrentFocus(), st);
    EXPECT_EQ(GetCurrentControl(), st);
    // The guard itself is untouched.
    EXPECT_EQ(guard->GetSector(), &hall.sectors[1]);
    EXPECT_FLOAT_EQ(guard->matrix.pos.x, 150.0f);
}

TEST_F(Storyteller, MovingOntoAThingElsewhereTakesTheActorIntoThatSectorAndWorld)
{
    StorytellerTemplate();
    Host();
    ASSERT_EQ(netGame.PlaceStoryteller(Vector3{20.0f, 50.0f, 0.0f}, &hall.sectors[0]), 1);
    GameActor* st = netGame.GetStoryteller();
    GameThing* lamp = Place("lamp", crypt, 1, At(160.0f));
    EXPECT_EQ(netGame.MoveStoryteller(lamp), 1);
    EXPECT_EQ(st->GetSector(), &crypt.sectors[1]);
    EXPECT_EQ(st->GetWorld(), &crypt.world);
    EXPECT_EQ(CountInWorld(hall.world, st), 0);
    EXPECT_EQ(CountInWorld(crypt.world, st), 1);
    EXPECT_FLOAT_EQ(st->matrix.pos.x, 160.0f);
}

TEST_F(Storyteller, ADestroyedActorIsMadeAgainFromTheTemplateByTheNextMove)
{
    StorytellerTemplate();
    Host();
    GameThing* guard = Place("guard", hall, 0, At(30.0f));
    ASSERT_EQ(netGame.MoveStoryteller(guard), 1);
    GameActor* first = netGame.GetStoryteller();
    ASSERT_NE(first, nullptr);
    const uint32_t firstGuid = first->GetGUID();
    EXPECT_EQ(first->templateName, std::string("storyteller"));

    // Destroyed by other means: it counts as gone at once.
    first->Destroy(1);
    EXPECT_EQ(netGame.GetStoryteller(), nullptr);
    EXPECT_EQ(netGame.storytellerGuid, 0u);
    hall.UpdateAll();  // the world's update deletes it
    EXPECT_EQ(gameThing_FindByGUID(firstGuid), nullptr);

    EXPECT_EQ(netGame.MoveStoryteller(guard), 1);
    GameActor* second = netGame.GetStoryteller();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->GetGUID(), firstGuid);
    EXPECT_EQ(second->GetSector(), &hall.sectors[0]);
    EXPECT_EQ(GetCurrentControl(), second);
}

TEST_F(Storyteller, WithoutATemplateMovesAndPlacementsDoNothing)
{
    Host();
    GameThing* guard = Place("guard", hall, 0, At(30.0f));
    GameActor* hostOwn = netGame.Local().pActor;
    SetCurrentControl(hostOwn);
    EXPECT_EQ(netGame.MoveStoryteller(guard), 0);
    EXPECT_EQ(netGame.PlaceStoryteller(Vector3{20.0f, 50.0f, 0.0f}, &hall.sectors[0]), 0);
    EXPECT_EQ(netGame.GetStoryteller(), nullptr);
    EXPECT_EQ(netGame.storytellerGuid, 0u);
    EXPECT_EQ(GetCurrentControl(), hostOwn);
    // A template of a thing that is no actor makes nothing either.
    Templates({{"storyteller", {{"type", "2"}}}});
    EXPECT_EQ(netGame.MoveStoryteller(guard), 0);
    EXPECT_EQ(netGame.storytellerGuid, 0u);
    int things = 0;
    for (GameThing* t = hall.world.pWorldThings; t; t = t->pNextInWorld) ++things;
    EXPECT_EQ(things, 1);
}

TEST_F(Storyteller, LookingElsewhereTakesTheActorOutOfTheWorldAndTheSessionsEndDeletesIt)
{
    StorytellerTemplate();
    Host();
    GameThing* guard = Place("guard", hall, 0, At(30.0f));
    ASSERT_EQ(netGame.PlaceStoryteller(Vector3{20.0f, 50.0f, 0.0f}, &hall.sectors[0]), 1);
    GameActor* st = netGame.GetStoryteller();
    const uint32_t guid = st->GetGUID();

    // Control goes to the guard while the focus stays: the actor stays.
    SetCurrentControl(static_cast<GameActor*>(guard));
    EXPECT_EQ(st->GetWorld(), &hall.world);
    // The focus goes too: neither is the storyteller's actor, so it leaves.
    SetCurrentFocus(guard);
    EXPECT_EQ(st->GetWorld(), nullptr);
    EXPECT_EQ(netGame.GetStoryteller(), st);  // kept for the next move

    EXPECT_EQ(netGame.MoveStoryteller(guard), 1);
    EXPECT_EQ(netGame.GetStoryteller(), st);
    EXPECT_EQ(st->GetWorld(), &hall.world);

    netGame.RemoveStoryteller();
    EXPECT_EQ(st->GetWorld(), nullptr);
    EXPECT_EQ(netGame.storytellerGuid, guid);

    netGame.Close();
    EXPECT_EQ(netGame.storytellerGuid, 0u);
    EXPECT_EQ(gameThing_FindByGUID(guid), nullptr);
    EXPECT_EQ(GetCurrentControl() == st, false);
}

TEST_F(Storyteller, TheActorTakesThePlaceOfTheControlledActorThatIsTakenOutOrDeleted)
{
    StorytellerTemplate();
    Host();
    // Taken out of its world by others (a script, a rule).
    GameActor* guard = static_cast<GameActor*>(Place("guard", hall, 2, At(250.0f)));
    SetCurrentControl(guard);
    SetCurrentFocus(guard);
    guard->RemoveFromWorld();
    GameActor* st = netGame.GetStoryteller();
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->GetSector(), &hall.sectors[2]);
    EXPECT_FLOAT_EQ(st->matrix.pos.x, 250.0f);
    EXPECT_EQ(GetCurrentControl(), st);
    guard->Delete();

    // Deleted while controlled: control never stays on a thing that is gone.
    GameActor* other = static_cast<GameActor*>(Place("guard", crypt, 0, At(40.0f)));
    SetCurrentControl(other);
    SetCurrentFocus(other);
    other->Destroy(1);
    crypt.UpdateAll();
    EXPECT_EQ(GetCurrentControl(), st);
    EXPECT_EQ(st->GetWorld(), &crypt.world);
    EXPECT_FLOAT_EQ(st->matrix.pos.x, 40.0f);
}

TEST_F(Storyteller, TheHostsOwnMovesOfItsControlledActorKeepControl)
{
    StorytellerTemplate();
    Host();
    // The host's own character leaves its world with its party: nothing takes over.
    if (!netGame.Local().pActor) netGame.Local().pActor = netTest_Character("hero", "Anna");
    GameActor* own = netGame.Local().pActor;
    ASSERT_EQ(own->PlaceInWorld(&hall.world, &hall.sectors[0], At(20.0f)), 1);
    SetCurrentControl(own);
    SetCurrentFocus(own);
    own->RemoveFromWorld();
    EXPECT_EQ(GetCurrentControl(), own);
    EXPECT_EQ(netGame.storytellerGuid, 0u);

    // An actor the host controls that it sends to another location stays controlled.
    GameActor* guard = static_cast<GameActor*>(Place("guard", hall, 1, At(150.0f)));
    SetCurrentControl(guard);
    SetCurrentFocus(guard);
    netGame.ChangeLocation(guard, 1, 0, 0, 0);
    EXPECT_EQ(guard->GetWorld(), &crypt.world);
    EXPECT_EQ(GetCurrentControl(), guard);
    EXPECT_EQ(netGame.storytellerGuid, 0u);
    EXPECT_EQ(netGame.bMovingControl, 0u);
}

TEST_F(Storyteller, AClientsCharacterTheHostControlsLeavesItsPlaceToTheActor)
{
    StorytellerTemplate();
    PlatNetSession* dp = Host();
    AddClient(dp, 1, "Wren", nullptr, 0.0f);
    NetPlayer& r = netGame.aPlayers[1];
    ASSERT_EQ(r.pActor->PlaceInWorld(&hall.world, &hall.sectors[2], Turned(230.0f, 45.0f)), 1);
    const Matrix34 where = r.pActor->matrix;
    SetCurrentControl(r.pActor);
    SetCurrentFocus(r.pActor);

    netGame.ChangeLocation(r.pActor, 1, 0, 0, 0);
    EXPECT_EQ(r.pActor->GetWorld(), nullptr);
    EXPECT_EQ(r.state, NETPLAYER_STATE_READY);
    GameActor* st = netGame.GetStoryteller();
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->GetSector(), &hall.sectors[2]);
    ExpectSameMatrix(st->matrix, where);
    EXPECT_EQ(GetCurrentControl(), st);
    EXPECT_EQ(GetCurrentFocus(), st);
}

TEST_F(Storyteller, TheActorIsNeverSavedWithTheLocationItStandsIn)
{
    StorytellerTemplate();
    Host();
    GameThing* guard = Place("guard", hall, 1, At(150.0f));
    ASSERT_EQ(netGame.MoveStoryteller(guard), 1);
    GameActor* st = netGame.GetStoryteller();
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->GetWorld(), &hall.world);
    EXPECT_EQ(worldSave_ShouldSaveThing(guard), 1);
    EXPECT_EQ(worldSave_ShouldSaveThing(st), 0);

    // Nor is the one made again after the first was destroyed.
    st->Destroy(1);
    hall.UpdateAll();
    ASSERT_EQ(netGame.PlaceStoryteller(Vector3{160.0f, 50.0f, 0.0f}, &hall.sectors[1]), 1);
    st = netGame.GetStoryteller();
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(worldSave_ShouldSaveThing(st), 0);
}

// Outside the storyteller's mode a host, like a single player, steers its
// party's player or an actor it possesses.
class OutsideStoryteller : public StorytellerHostTest {};

TEST_F(OutsideStoryteller, ADeletedControlledActorGivesControlBackToThePartysPlayerOrToNobody)
{
    for (const bool hosting : {true, false}) {
        SCOPED_TRACE(hosting ? "a host" : "no session");
        if (hosting) {
            Host();
            netGame.bStorytellerMode = 0;
        }
        GamePlayer* own = netTest_Character("hero", "Anna");
        ASSERT_NE(own, nullptr);
        ASSERT_EQ(own->PlaceInWorld(&hall.world, &hall.sectors[0], At(20.0f)), 1);
        ASSERT_TRUE(rpgParty.Add(own));
        ASSERT_TRUE(rpgParty.SetCurrentPlayer(own));

        // Deleted at once, and destroyed to go at its next update.
        GameActor* guard = static_cast<GameActor*>(Place("guard", hall, 1, At(150.0f)));
        SetCurrentControl(guard);
        guard->Delete();
        EXPECT_EQ(GetCurrentControl(), own);
        EXPECT_EQ(GetCurrentFocus(), own);
        guard = static_cast<GameActor*>(Place("guard", hall, 1, At(160.0f)));
        SetCurrentControl(guard);
        guard->Destroy(1);
        hall.UpdateAll();
        EXPECT_EQ(GetCurrentControl(), own);

        // With no party player left, nobody.
        ASSERT_EQ(rpgParty.Remove(own, 1), 1);
        guard = static_cast<GameActor*>(Place("guard", hall, 1, At(170.0f)));
        SetCurrentControl(guard);
        guard->Delete();
        EXPECT_EQ(GetCurrentControl(), nullptr);
        EXPECT_EQ(netGame.storytellerGuid, 0u);
        own->Delete();
        netGame.Close();
        for (NetPlayer& p : netGame.aPlayers) p.Drop();
        netMain_Shutdown();
        netGame = NetGame{};
        rpgParty = RpgParty{};
    }
}

}  // namespace
