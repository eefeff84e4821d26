// Actors acting in the sample level's hall and cellar: walking to a point,
// picking up, activating, putting an item down, attacking, the busy gate of
// every start, cancelling, and the host's checks of a client's requests.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameContainer.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gamePath.h"
#include "Game/Gamelib/gameSector.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Gamelib/sampleLevelFixture.h"
#include "Game/Main/mainSequence.h"
#include "Game/Net/netActor.h"
#include "Game/Net/netGame.h"
#include "Game/RPG/rpgAction.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/Sim/simControl.h"
#include "Game/Sim/simThing.h"
#include "Game/UI/cuiCursor.h"
#include "Game/World/worldEffects.h"
#include "support/heardEvents.h"
#include "support/kedWriter.h"

namespace {

using Heard = HeardEvents;

// Plays actors frame by frame in a small level and follows their actions from start to end. A
// start call answers at once and, when it succeeds on the acting side, sets actionMode, the target
// and the walk; the frames after it carry the action out until actionMode is ACTION_NONE again.
// One derived fixture adds effects that do damage, another makes this process a host and hands it
// requests from two client slots. Tests work on engine globals such as netGame, stdClock and
// simControl, so a test that changes one must know who puts it back.
class Actions : public SampleLevelTest {
protected:
    void SetUp() override
    {
        SampleLevelTest::SetUp();
        ModList hero = sampleLevel_WalkerMods("7");
        // The weapon is given by template name, so "fists" has to be in the same table.
        hero.push_back({"ACTOR_WEAPON", "fists"});
        Templates({{"hero", hero},
                   {"fists", {{"type", "5"}, {"collide", "0"}, {"WEAPON_MAXDISTANCE", "40"}}},
                   {"foe", sampleLevel_WalkerMods("0")},
                   {"coin", {{"type", "1"}, {"collide", "0"}, {"radius", "4"}, {"height", "4"}}},
                   {"lever", {{"type", "2"}, {"collide", "2"}, {"radius", "10"}, {"height", "40"}}},
                   {"chest", {{"type", "8"}, {"collide", "2"}, {"radius", "20"}, {"height", "30"}}},
                   {"crate", {{"type", "2"}, {"collide", "2"}, {"radius", "24"}, {"height", "40"}}}});
        codexMessage_SetListener(&heard);
        worldEffects_walkTarget = {};
    }
    void TearDown() override
    {
        // The listener is a member of the fixture, so it is taken off before the fixture goes; a
        // later message would otherwise reach a dead object.
        codexMessage_SetListener(nullptr);
        worldEffects_walkTarget = {};
        SampleLevelTest::TearDown();
    }

    // Hides the base class's Place to look up floors right after placing, since walks start from
    // the actor's pFloor. The cast is unchecked: T has to fit the template's type.
    template <class T = GameThing>
    T* Place(const char* name, float x, float y)
    {
        GameThing* t = SampleLevelTest::Place(name, x, y);
        simThing_FindFloors(w);
        return static_cast<T*>(t);
    }
    // Also makes the new actor the controlled one, which the host's request checks look at; the
    // Requests fixture undoes this.
    GameActor* Hero(float x = 40, float y = 128)
    {
        GameActor* a = Place<GameActor>("hero", x, y);
        simControl_pCurrentControl = a;
        return a;
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) Frame(0.033f);
    }
    // Runs frames until the actor's action ends, at most ten seconds.
    void UntilIdle(GameActor* a)
    {
        // 300 frames of 0.033 s are 9.9 s. It returns quietly when they run out, so callers check
        // actionMode themselves.
        for (int i = 0; i < 300 && a->actionMode != ACTION_NONE; ++i) Frames(1);
    }
    // Asks through hero_, so a test must set hero_ before using it, even for another actor's
    // floor.
    GameSurface* FloorAt(float x, float y) { return hero_->FindFloor({x, y, 0}); }

    // Makes this process's own slot a client in a running game, after which a start sends a
    // request instead of acting.
    static void Client()
    {
        netGame.aPlayers[0].role = NETPLAYER_ROLE_CLIENT;
        netGame.aPlayers[0].state = NETPLAYER_STATE_INGAME;
    }

    GameActor* hero_ = nullptr;
    Heard heard;
};

// A click's default action, started the way the click handling starts it.
uint32_t StartDefault(GameActor* a, GameThing* t)
{
    // The casts follow the thing's own answer: one whose default is to be picked up is taken to be
    // an item. Any other default starts nothing.
    switch (t->GetDefaultAction()) {
    case ACTION_ATTACK: return a->ActionAttack(t, 0, 0);
    case ACTION_PICKUP: return a->ActionPickup(static_cast<GameItem*>(t), 0);
    case ACTION_ACTIVATE: return a->ActionActivate(t, 0);
    default: return ACTION_RESULT_NONE;
    }
}

TEST_F(Actions, AClickStartsTheDefaultActionOfWhatItHits)
{
    hero_ = Hero();
    // Attack is the foe's default action only as an enemy, so the two sides get different team
    // numbers.
    hero_->team = 0;
    struct Case {
        const char* name;
        float x, y;
        uint32_t action;
    } cases[] = {
        {"foe", 200, 200, ACTION_ATTACK},
        {"coin", 200, 60, ACTION_PICKUP},
        {"lever", 200, 128, ACTION_ACTIVATE},
        {"chest", 120, 220, ACTION_ACTIVATE},
    };
    // No frame runs in this loop, so each start replaces the one before while the hero still
    // stands at (40, 128). busyUntil is cleared because a start may leave him busy.
    for (const Case& c : cases) {
        GameThing* t = Place(c.name, c.x, c.y);
        ASSERT_NE(t, nullptr) << c.name;
        if (t->IsActor()) static_cast<GameActor*>(t)->team = 1;  // an enemy of the party's team 0
        hero_->busyUntil = 0;
        EXPECT_EQ(StartDefault(hero_, t), ACTION_RESULT_STARTED) << c.name;
        EXPECT_EQ(hero_->actionMode, c.action) << c.name;
        EXPECT_EQ(hero_->actionTarget, t->guid) << c.name;
        EXPECT_TRUE(t->flags & THING_FLAG_HELD) << c.name;
        // Every target is out of reach, so each action begins with a walk; even the nearest, the
        // chest at (120, 220), is about 122 units away.
        EXPECT_TRUE(hero_->IsMoving()) << c.name;
    }
    // The floor: a walk there, which ends on arrival.
    const Vector3 goal = {120, 60, 0};
    ASSERT_EQ(hero_->ActionMove(goal, FloorAt(120, 60), 0), ACTION_RESULT_STARTED);
    EXPECT_EQ(hero_->actionMode, ACTION_MOVE);
    UntilIdle(hero_);
    EXPECT_EQ(hero_->actionMode, ACTION_NONE);
    EXPECT_LT(std::hypot(hero_->matrix.pos.x - goal.x, hero_->matrix.pos.y - goal.y), 1.0f);
}

TEST_F(Actions, WalksOverPicksUpAndASecondClickStartsNothing)
{
    hero_ = Hero();
    GameItem* coin = Place<GameItem>("coin", 200, 60);
    ASSERT_EQ(hero_->ActionPickup(coin, 0), ACTION_RESULT_STARTED);
    // The heading is kept to show that the second click not only returns NONE but leaves the walk
    // under way as it was.
    const Vector3 heading = hero_->WalkState().direction;
    EXPECT_EQ(hero_->ActionPickup(coin, 0), ACTION_RESULT_NONE);
    EXPECT_FLOAT_EQ(hero_->WalkState().direction.x, heading.x);
    UntilIdle(hero_);
    EXPECT_EQ(coin->pOwner, hero_);
    EXPECT_EQ(hero_->pInventory, coin);
    // A carried item belongs to its owner and stands in no sector.
    EXPECT_EQ(coin->pSector, nullptr);
    EXPECT_FALSE(coin->flags & THING_FLAG_HELD);
    EXPECT_FALSE(hero_->IsMoving());
    // Already carried: nothing to pick up.
    EXPECT_EQ(hero_->ActionPickup(coin, 0), ACTION_RESULT_FAILED);
}

TEST_F(Actions, AMoveStopsTheWalkersGirthShortOfTheEdgeOfItsFloorsPathNode)
{
    hero_ = Hero();
    GameSurface* floor = FloorAt(200, 128);
    ASSERT_TRUE(floor && hero_->pFloor);
    // The node's walkable part ends at x = 250: inside while 250 - x is at least the girth.
    GamePathPlane edge{-1.0f, 0.0f, -250.0f};
    // A node with a single plane is hung on the floors at both ends of the walk, so start and goal
    // share it and only this edge limits the goal.
    GamePathNode node{};
    node.numPlanes = 1;
    node.aPlanes = &edge;
    // The level's own nodes are saved because the replacement lives on this function's stack.
    GamePathNode* const own[2] = {floor->pPathNode, hero_->pFloor->pPathNode};
    GameSurface* const start = hero_->pFloor;
    floor->pPathNode = start->pPathNode = &node;
    // Result and goal are copied and checked only after the floors have their nodes back; an
    // ASSERT that returned earlier would leave them pointing to a dead local.
    const uint32_t result = hero_->ActionMove({248, 128, 0}, floor, ACTION_FLAG_NOSPACETEST);
    const Vector3 goal = hero_->actionPoint;
    // The walk is stopped and the action cancelled by force while the node still exists, so
    // nothing goes on using it.
    hero_->StopMoving();
    hero_->CancelAction(0, 1);
    floor->pPathNode = own[0];
    start->pPathNode = own[1];
    ASSERT_EQ(result, ACTION_RESULT_STARTED);
    // The point asked for, x = 248, lies too near the edge at 250. The goal moves back until the
    // whole radius fits: a radius of 10 would give 240.
    EXPECT_NEAR(goal.x, 250.0f - hero_->radius, 0.2f);
    EXPECT_NEAR(goal.y, 128.0f, 0.01f);
}

TEST_F(Actions, WalkOrRunByFlagsAndDistance)
{
    struct Case {
        float x, y;
        uint32_t flags;
        float speed;
    } cases[] = {
        {120, 128, 0, 60},                 // near: walk
        {420, 128, 0, 220},                // 300 or more: run
        {120, 128, 0x1, 220},              // run flags
        {120, 128, 0x10, 220},
        {420, 128, ACTION_FLAG_WALK, 60},  // walk flag
    };
    for (const Case& c : cases) {
        hero_ = Hero();
        // A scale of one half shows that the chosen speed is multiplied by it: walking at 60 gives
        // 30, running at 220 gives 110. From x = 40 the near goal is 80 units away and the far one
        // 380.
        hero_->moveScale = 0.5f;
        ASSERT_EQ(hero_->ActionMove({c.x, c.y, 0}, FloorAt(c.x, c.y), c.flags), ACTION_RESULT_STARTED) << c.x;
        EXPECT_FLOAT_EQ(hero_->actionSpeed, c.speed * 0.5f) << c.x << " " << c.flags;
        // Each case gets a new hero at the starting point, so no speed or action carries over.
        hero_->Delete();
    }
}

TEST_F(Actions, TheControlledActorsWalkShowsItsTargetUntilCancelled)
{
    hero_ = Hero();
    // The marker is shown for the party's current member only, so the hero is made that; the
    // global is set back to null at the end.
    rpgParty.pCurrent = static_cast<GamePlayer*>(hero_);
    // The flag allows the walk but keeps the marker off, so the next move, without it, must turn
    // the marker on.
    ASSERT_EQ(hero_->ActionMove({200, 60, 0}, FloorAt(200, 60), ACTION_FLAG_NOMARKER), ACTION_RESULT_STARTED);
    EXPECT_FALSE(worldEffects_walkTarget.bActive);
    ASSERT_EQ(hero_->ActionMove({200, 200, 0}, FloorAt(200, 200), 0), ACTION_RESULT_STARTED);
    EXPECT_TRUE(worldEffects_walkTarget.bActive);
    EXPECT_FLOAT_EQ(worldEffects_walkTarget.position.y, 200.0f);
    hero_->CancelAction(0, 0);
    EXPECT_FALSE(worldEffects_walkTarget.bActive);
    EXPECT_FALSE(hero_->IsMoving());
    // Somebody else's walk shows nothing.
    GameActor* foe = Place<GameActor>("foe", 40, 220);
    ASSERT_EQ(foe->ActionMove({200, 220, 0}, FloorAt(200, 220), 0), ACTION_RESULT_STARTED);
    EXPECT_FALSE(worldEffects_walkTarget.bActive);
    rpgParty.pCurrent = nullptr;
}

TEST_F(Actions, MoveFacesOnlyRefusesAnOccupiedPointAndNeedsASurface)
{
    hero_ = Hero();
    Place("crate", 150, 128);
    EXPECT_EQ(hero_->ActionMove({150, 128, 0}, FloorAt(150, 128), 0), ACTION_RESULT_FAILED);
    // The same goal on the crate is accepted once the free-space test is skipped, so the failure
    // above came from that test.
    EXPECT_EQ(hero_->ActionMove({150, 128, 0}, FloorAt(150, 128), ACTION_FLAG_NOSPACETEST), ACTION_RESULT_STARTED);
    hero_->CancelAction(0, 0);
    EXPECT_EQ(hero_->ActionMove({40, 200, 0}, nullptr, 0), ACTION_RESULT_FAILED);
    // A move limited to what is in reach never sets the hero walking. That counts as nothing
    // started, not as a failure.
    EXPECT_EQ(hero_->ActionMove({40, 200, 0}, FloorAt(40, 200), ACTION_FLAG_ONLYINREACH), ACTION_RESULT_NONE);
    EXPECT_FALSE(hero_->IsMoving());
    EXPECT_EQ(hero_->actionMode, ACTION_NONE);
}

TEST_F(Actions, TheGateAnswersBusyDeadDisabledAndLocked)
{
    hero_ = Hero();
    GameThing* lever = Place("lever", 200, 128);
    // Being busy, dead or disabled answers BUSY, while a locked actor gets FAILED; a caller can
    // tell these apart.
    struct Case {
        const char* name;
        uint32_t actorFlags, actorState, busyFor;
        uint32_t result;
    } cases[] = {
        {"busy", 0, 0, 100, ACTION_RESULT_BUSY},
        {"dead", ACTOR_FLAG_DEAD, 0, 0, ACTION_RESULT_BUSY},
        {"disabled", 0, ACTOR_STATE_BUSY, 0, ACTION_RESULT_BUSY},
        {"locked", ACTOR_FLAG_LOCKED, 0, 0, ACTION_RESULT_FAILED},
    };
    for (const Case& c : cases) {
        hero_->actorFlags = c.actorFlags;
        hero_->actorState = c.actorState;
        // busyFor counts from the present game time, and no frame runs in the loop, so the hero is
        // still busy at both calls.
        hero_->busyUntil = c.busyFor ? stdClock.gameTime + c.busyFor : 0;
        EXPECT_EQ(hero_->ActionActivate(lever, 0), c.result) << c.name;
        EXPECT_EQ(hero_->ActionMove({40, 200, 0}, FloorAt(40, 200), 0), c.result) << c.name;
        EXPECT_EQ(hero_->actionMode, ACTION_NONE) << c.name;
        // A refused start must not mark its target, since no action would ever clear that mark.
        EXPECT_FALSE(lever->flags & THING_FLAG_HELD) << c.name;
    }
    hero_->actorFlags = hero_->actorState = 0;
    hero_->busyUntil = 0;
    // The gate is opened first, so this answer comes from aiming at oneself and not from an actor
    // state.
    EXPECT_EQ(hero_->ActionActivate(hero_, 0), ACTION_RESULT_NONE);
}

TEST_F(Actions, OnAClientAStartSendsAndIsBusyForItsTime)
{
    hero_ = Hero();
    GameThing* lever = Place("lever", 200, 128);
    GameItem* coin = Place<GameItem>("coin", 200, 60);
    // Switched once everything is placed; from here on the starts run as a client's.
    Client();
    struct Case {
        const char* name;
        uint32_t busyMs;
    } cases[] = {{"pickup", 200}, {"activate", 250}, {"move", 200}};
    // Each start answers STARTED yet changes no mode and starts no walk. Its only local effect
    // checked here is the busy time, which keeps a second click from sending another request.
    for (const Case& c : cases) {
        const std::string n = c.name;
        auto start = [&] {
            if (n == "pickup") return hero_->ActionPickup(coin, 0);
            if (n == "activate") return hero_->ActionActivate(lever, 0);
            return hero_->ActionMove({40, 200, 0}, FloorAt(40, 200), 0);
        };
        ASSERT_EQ(start(), ACTION_RESULT_STARTED) << n;
        // Only the host acts: nothing runs here until it answers.
        EXPECT_EQ(hero_->actionMode, ACTION_NONE) << n;
        EXPECT_FALSE(hero_->IsMoving()) << n;
        EXPECT_EQ(hero_->busyUntil, stdClock.gameTime + c.busyMs) << n;
        EXPECT_EQ(hero_->ActionActivate(lever, 0), ACTION_RESULT_BUSY) << n;
        // Moves the clock to exactly busyUntil, at which moment the actor is free again, so the
        // next case can start.
        stdClock.gameTime += c.busyMs;
    }
}

TEST_F(Actions, CancellingClearsTheTargetsMarkUnlessAnotherStillAimsAtIt)
{
    hero_ = Hero();
    GameActor* foe = Place<GameActor>("foe", 40, 220);
    GameItem* coin = Place<GameItem>("coin", 220, 60);
    ASSERT_EQ(hero_->ActionPickup(coin, 0), ACTION_RESULT_STARTED);
    // Two actors now aim at one coin. The mark on it is a single flag, not a count, so a cancel
    // has to look for others before clearing it.
    ASSERT_EQ(foe->ActionPickup(coin, 0), ACTION_RESULT_STARTED);
    hero_->CancelAction(0, 0);
    EXPECT_EQ(hero_->actionMode, ACTION_NONE);
    EXPECT_EQ(hero_->actionTarget, 0u);
    EXPECT_TRUE(coin->flags & THING_FLAG_HELD);
    foe->CancelAction(0, 0);
    EXPECT_FALSE(coin->flags & THING_FLAG_HELD);
    // A busy actor keeps its action unless forced.
    ASSERT_EQ(hero_->ActionPickup(coin, 0), ACTION_RESULT_STARTED);
    // The second argument of CancelAction is the force: with 0 a busy actor keeps its action, with
    // 1 it is cancelled all the same.
    hero_->busyUntil = stdClock.gameTime + 500;
    hero_->CancelAction(0, 0);
    EXPECT_EQ(hero_->actionMode, ACTION_PICKUP);
    hero_->CancelAction(0, 1);
    EXPECT_EQ(hero_->actionMode, ACTION_NONE);
    EXPECT_FALSE(coin->flags & THING_FLAG_HELD);
}

TEST_F(Actions, ATargetTakenOrDestroyedOnTheWayEndsTheActionCleanly)
{
    hero_ = Hero();
    GameActor* foe = Place<GameActor>("foe", 220, 220);
    GameItem* coin = Place<GameItem>("coin", 220, 60);
    ASSERT_EQ(hero_->ActionPickup(coin, 0), ACTION_RESULT_STARTED);
    // The foe takes the coin directly, without an action of its own, so the hero has to notice the
    // new owner while walking.
    foe->PickUpItem(coin, 0);
    // Eight frames are about a quarter of a second, too short to reach the coin: the action ends
    // on the way, not on arrival.
    Frames(8);
    EXPECT_EQ(hero_->actionMode, ACTION_NONE);
    EXPECT_FALSE(hero_->IsMoving());
    EXPECT_EQ(coin->pOwner, foe);

    GameThing* lever = Place("lever", 220, 128);
    ASSERT_EQ(hero_->ActionActivate(lever, 0), ACTION_RESULT_STARTED);
    // Destroy only marks the lever; gameThing_FreePending frees it. The hero's action keeps the
    // target's GUID, not a pointer, so its next look finds nothing and ends.
    lever->Destroy(1);
    gameThing_FreePending();
    Frames(10);
    EXPECT_EQ(hero_->actionMode, ACTION_NONE);
    EXPECT_EQ(stdDebug_nAssertions, 0u);

    ASSERT_EQ(hero_->ActionAttack(foe, 0, 0), ACTION_RESULT_STARTED);
    // Here the target is deleted at once, without the pending step, and the attack must end just
    // as quietly.
    foe->Delete();
    Frames(10);
    EXPECT_EQ(hero_->actionMode, ACTION_NONE);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(Actions, ActivatingOpensAContainerAndTellsAnyOtherThing)
{
    hero_ = Hero();
    GameContainer* chest = Place<GameContainer>("chest", 60, 190);
    GameThing* lever = Place("lever", 200, 128);
    ASSERT_EQ(hero_->ActionActivate(chest, 0), ACTION_RESULT_STARTED);
    UntilIdle(hero_);
    EXPECT_TRUE(chest->containerFlags & CONTAINER_FLAG_OPENED);
    ASSERT_EQ(hero_->ActionActivate(lever, 0), ACTION_RESULT_STARTED);
    // The start alone tells the lever nothing; the message comes when the hero has arrived and
    // acts.
    EXPECT_FALSE(heard.Has("clicked"));
    UntilIdle(hero_);
    EXPECT_TRUE(heard.Has("clicked"));
    EXPECT_FALSE(lever->flags & THING_FLAG_HELD);
    // Out of reach and only-in-reach: nothing starts.
    EXPECT_EQ(hero_->ActionActivate(Place("lever", 40, 30), ACTION_FLAG_ONLYINREACH), ACTION_RESULT_NONE);
    // By now the hero has walked towards the lever at (200, 128), so the one at (40, 30) is far
    // out of reach.
    EXPECT_EQ(hero_->actionMode, ACTION_NONE);
}

// Somebody standing in the doorway stops the walk to a lever beyond it: the
// activate routes again from where the walk stopped, and gives up when the
// way stays shut, rather than waiting in activate mode for good.
TEST_F(Actions, AnActivateWhoseWalkIsStoppedRoutesAgainOrGivesUp)
{
    for (const bool stepsAside : {true, false}) {
        SCOPED_TRACE(stepsAside ? "the blocker steps aside" : "the blocker stays");
        // All three stand in one line at y = 128: the hero at 200, the blocker at 256, the lever
        // at 400. The straight way therefore leads into the blocker.
        hero_ = Hero(200, 128);
        GameActor* townsman = Place<GameActor>("foe", 256, 128);
        GameThing* lever = Place("lever", 400, 128);
        // The list outlives a pass of the loop. Without clearing it, the "clicked" of the first
        // pass would be found in the second.
        heard.list.clear();
        ASSERT_EQ(hero_->ActionActivate(lever, 0), ACTION_RESULT_STARTED);
        int frames = 0;
        // Stops at the first frame where the hero stands still though the activate is still on;
        // 1500 frames, about 50 seconds, are the limit.
        for (; frames < 1500 && hero_->actionMode == ACTION_ACTIVATE && hero_->IsMoving(); ++frames) Frames(1);
        ASSERT_EQ(hero_->actionMode, ACTION_ACTIVATE) << "the walk was never stopped short";
        // 75 units from the lever is taken as its reach, so standing still outside it means the
        // walk ended early.
        ASSERT_FALSE(hero_->IsWithinRange(lever, 75.0f));
        if (stepsAside) townsman->SetPos({200, 40, 0});
        // Three calls allow about 30 seconds for new routes or for giving up. A call does nothing
        // once the hero is idle.
        UntilIdle(hero_);
        UntilIdle(hero_);
        UntilIdle(hero_);
        EXPECT_EQ(hero_->actionMode, ACTION_NONE);
        EXPECT_FALSE(hero_->IsMoving());
        // The lever is told only when the way opens. Giving up must end the action without a
        // click.
        EXPECT_EQ(heard.Has("clicked"), stepsAside);
        EXPECT_FALSE(lever->flags & THING_FLAG_HELD);
        // A click once more is a fresh start, not the old one hanging on.
        if (!stepsAside) {
            EXPECT_EQ(hero_->ActionActivate(lever, 0), ACTION_RESULT_STARTED);
        }
        // The blocked pass has just started a fresh action, so it is cancelled by force before the
        // actors are deleted and the next pass places new ones.
        hero_->CancelAction(1, 1);
        for (GameThing* t : {static_cast<GameThing*>(hero_), static_cast<GameThing*>(townsman), lever}) t->Delete();
        gameThing_FreePending();
    }
}

TEST_F(Actions, PuttingAnItemDownAtAPoint)
{
    hero_ = Hero();
    GameItem* coin = Place<GameItem>("coin", 50, 128);
    // Puts the coin straight into the inventory, since only a carried item can be put down.
    ASSERT_EQ(hero_->PickUpItem(coin, 0), 1);
    GameItem* stone = Place<GameItem>("coin", 60, 60);
    // Only what the actor carries.
    EXPECT_EQ(hero_->ActionUseItemAtPos({100, 60, 0}, FloorAt(100, 60), stone, 0), ACTION_RESULT_FAILED);
    ASSERT_EQ(hero_->ActionUseItemAtPos({200, 200, 0}, FloorAt(200, 200), coin, 0), ACTION_RESULT_STARTED);
    EXPECT_EQ(hero_->actionMode, ACTION_USEITEMATPOS);
    UntilIdle(hero_);
    EXPECT_EQ(coin->pOwner, nullptr);
    ASSERT_NE(coin->pSector, nullptr);
    EXPECT_FLOAT_EQ(coin->matrix.pos.x, 200.0f);
    EXPECT_FLOAT_EQ(coin->matrix.pos.y, 200.0f);
    // Within reach at once: as near the point as the actor reaches.
    ASSERT_EQ(hero_->PickUpItem(coin, 0), 1);
    const Vector3 from = hero_->matrix.pos;
    ASSERT_EQ(hero_->ActionUseItemAtPos({from.x, 20, 0}, FloorAt(from.x, 20), coin, ACTION_FLAG_ONLYINREACH),
              ACTION_RESULT_STARTED);
    // The point at y = 20 is farther off than the hero reaches, so the coin lands on the line
    // towards it, 50 units from him. It lies there already although no frame has run.
    EXPECT_NEAR(std::hypot(coin->matrix.pos.x - from.x, coin->matrix.pos.y - from.y), 50.0f, 0.01f);

    // Gone from the actor on the way: nothing is put down, and the player's
    // cursor says so.
    cuiCursor_Startup();
    ASSERT_EQ(hero_->PickUpItem(coin, 0), 1);
    ASSERT_EQ(hero_->ActionUseItemAtPos({200, 200, 0}, FloorAt(200, 200), coin, 0), ACTION_RESULT_STARTED);
    // The coin is dropped at the hero's feet while the walk goes on, so on arrival he no longer
    // holds it.
    ASSERT_EQ(hero_->DropItemAt(coin, hero_->matrix.pos, hero_->pFloor), 1);
    const Vector3 left = coin->matrix.pos;
    // The counter is global and never assumed to be zero; only the one flash more is checked.
    const uint32_t flashes = cuiCursor_nNegativeFlashes;
    UntilIdle(hero_);
    // The failed put-down flashes the cursor exactly once and leaves the coin where it was
    // dropped.
    EXPECT_EQ(cuiCursor_nNegativeFlashes, flashes + 1);
    EXPECT_FLOAT_EQ(coin->matrix.pos.x, left.x);
    cuiCursor_Shutdown();
}

TEST_F(Actions, StandingStillAndLettingGo)
{
    hero_ = Hero();
    ASSERT_EQ(hero_->ActionMove({200, 128, 0}, FloorAt(200, 128), 0), ACTION_RESULT_STARTED);
    // Standing still replaces the walk and is an action itself: it lasts until cancelled, and both
    // its start and its end are announced.
    EXPECT_EQ(hero_->ActionStill(), ACTION_RESULT_STARTED);
    EXPECT_EQ(hero_->actionMode, ACTION_STILL);
    EXPECT_FALSE(hero_->IsMoving());
    EXPECT_TRUE(heard.Has("actorstill"));
    hero_->CancelAction(0, 0);
    EXPECT_TRUE(heard.Has("actorunstill"));
    EXPECT_EQ(hero_->actionMode, ACTION_NONE);
    // The modes are set by hand, without a real throw or stake, because the answer is to depend on
    // the mode alone.
    for (uint32_t mode : {ACTION_THROWN, ACTION_THROWING, ACTION_STAKED}) {
        hero_->actionMode = mode;
        EXPECT_FALSE(hero_->CanBeInterrupted()) << mode;
    }
    hero_->actionMode = ACTION_MOVE;
    EXPECT_TRUE(hero_->CanBeInterrupted());
}

TEST_F(Actions, AStunnedActorCannotActUntilItPasses)
{
    hero_ = Hero();
    // CanAct is asked as in a running game. The mode is global, so it is set back to 0 at the end.
    mainSequence.mode = MAINSEQUENCE_MODE_GAME;
    ASSERT_TRUE(hero_->CanAct());
    hero_->Stun(3000);
    EXPECT_FALSE(hero_->CanAct());
    // A stun shows in actorState through the same bit that talking uses.
    EXPECT_TRUE(hero_->actorState & ACTOR_STATE_TALKING);
    // One millisecond past the stun's 3000. No frame runs in between, so CanAct has to judge by
    // the clock itself.
    stdClock.gameTime += 3001;
    EXPECT_TRUE(hero_->CanAct());
    // A held actor is not stunned.
    hero_->actorState = ACTOR_STATE_BUSY;
    // With the busy state already set, Stun must do nothing, not even add its own bit.
    hero_->Stun(3000);
    EXPECT_FALSE(hero_->actorState & ACTOR_STATE_TALKING);
    mainSequence.mode = 0;
}

// Actors whose effects run: a poison that kills at its first tick.
class ActionsWithEffects : public Actions {
protected:
    void SetUp() override
    {
        Actions::SetUp();
        // The effects are shut down and marked as started by hand, so the table loaded below is
        // the one in force.
        rpgEffects_Shutdown();
        rpgEffects_bStartup = 1;
        KedWriter k;
        k.AddStandard();
        // All six values are 500, far above the health of 1 the test sets, so the first tick kills
        // at whatever level is used.
        k.Add({"ef_venom", "none", 0, "none", 8, DAMAGE_POISON, 5, 0, 1000, 0, 0, {500, 500, 500, 500, 500, 500}});
        rpgEffects_LoadText(k.text.data(), k.text.size());
    }
    void TearDown() override
    {
        // The base class goes first, so its things are removed while the effect table they may
        // still use is loaded.
        Actions::TearDown();
        rpgEffects_Shutdown();
    }
};

TEST_F(ActionsWithEffects, AnActorItsEffectsKillThisFrameDoesNotActInIt)
{
    GameActor* foe = Place<GameActor>("foe", 40, 128);
    GameItem* coin = Place<GameItem>("coin", 200, 60);
    ASSERT_TRUE(foe && coin);
    ASSERT_EQ(foe->ActionPickup(coin, 0), ACTION_RESULT_STARTED);
    // The coin comes within reach just as the venom's first tick falls due.
    coin->matrix.pos = {foe->matrix.pos.x + 10, foe->matrix.pos.y, coin->matrix.pos.z};
    // Makes the foe's next action step due at once. Pickup and poison then fall into the same
    // frame, and only their order decides the outcome.
    foe->nextStepTime = 0;
    foe->health = 1.0f;
    ASSERT_NE(foe->AddEffectByLevel("ef_venom", 5000, 0, 0, 0, 0, 0.0f), 0u);
    // A single frame, since the effects must kill the foe before its action step gets to the coin
    // in reach.
    Frames(1);
    EXPECT_TRUE(foe->actorFlags & ACTOR_FLAG_DEAD);
    EXPECT_EQ(foe->actionMode, ACTION_NONE);
    EXPECT_EQ(coin->pOwner, nullptr) << "the dead do not pick things up";
    EXPECT_EQ(foe->pInventory, nullptr);
}

// The host and two clients: slot 1 plays the hero, slot 2 the rival.
class Requests : public Actions {
protected:
    void SetUp() override
    {
        Actions::SetUp();
        hero_ = Hero();
        rival = Place<GameActor>("hero", 40, 200);
        MakeHost();
        // Both pairs are given the type GameActor* so that the braced list has one element type.
        for (auto [slot, actor] : {std::pair{1, static_cast<GameActor*>(hero_)}, std::pair{2, rival}}) {
            netGame.aPlayers[slot].role = NETPLAYER_ROLE_CLIENT;
            netGame.aPlayers[slot].state = NETPLAYER_STATE_INGAME;
            netGame.aPlayers[slot].pActor = actor;
        }
        // Hero made him the host's controlled actor, and a client's request for such an actor is
        // refused, so control is released.
        simControl_pCurrentControl = nullptr;
    }
    // A null actor or target becomes GUID 0, which names nothing. The surface starts as none, so
    // requests that need one set it afterwards.
    NetActionRequest Req(uint32_t code, GameThing* actor, GameThing* target = nullptr, float x = 0, float y = 0)
    {
        NetActionRequest r;
        r.code = code;
        r.actorGuid = actor ? actor->guid : 0;
        r.targetGuid = target ? target->guid : 0;
        r.point[0] = x;
        r.point[1] = y;
        r.surfaceId = NETGAME_NOSURFACE;
        return r;
    }
    GameActor* rival = nullptr;
};

TEST_F(Requests, TheSendersOwnActorActsOnWhatItHoldsInItsWorld)
{
    GameItem* coin = Place<GameItem>("coin", 200, 60);
    GameItem* held = Place<GameItem>("coin", 30, 30);
    // Gives the rival an item of his own, for the request in which the hero tries to put down
    // something he does not hold.
    rival->PickUpItem(held, 0);
    GameItem* mine = Place<GameItem>("coin", 30, 60);
    hero_->PickUpItem(mine, 0);
    const uint32_t floorId = FloorAt(200, 200)->id;

    NetActionRequest useMine = Req(ACTION_USEITEMATPOS, hero_, nullptr, 200, 200);
    useMine.targetGuid = mine->guid;
    useMine.surfaceId = floorId;
    // Each bad request is a copy of the good one with a single field changed, so its refusal can
    // come only from that field.
    NetActionRequest useRivals = useMine;
    useRivals.targetGuid = held->guid;
    NetActionRequest badSurface = useMine;
    badSurface.surfaceId = 0x7FFFFFFF;
    NetActionRequest nanPoint = useMine;
    nanPoint.point[0] = std::numeric_limits<float>::quiet_NaN();

    struct Case {
        const char* name;
        uint32_t slot;
        NetActionRequest req;
        bool accepted;
    } cases[] = {
        {"another player's actor", 1, Req(ACTION_PICKUP, rival, coin), false},
        {"the host's slot", 0, Req(ACTION_PICKUP, hero_, coin), false},
        {"a slot out of range", 99, Req(ACTION_PICKUP, hero_, coin), false},
        {"a GUID that does not exist", 1, Req(ACTION_PICKUP, hero_, nullptr), false},
        {"an item the actor does not hold", 1, useRivals, false},
        {"a surface that does not exist", 1, badSurface, false},
        {"a point that is no number", 1, nanPoint, false},
        {"an unknown code", 1, Req(9, hero_, coin), false},
        {"pick up a thing that is no item", 1, Req(ACTION_PICKUP, hero_, rival), false},
        {"put down its own item", 1, useMine, true},
        {"pick up", 1, Req(ACTION_PICKUP, hero_, coin), true},
        {"cancel", 1, Req(ACTION_NONE, hero_), true},
    };
    // The refusals stand first in the table and the accepted requests last. Each accepted one
    // replaces the action before it, and the closing cancel leaves the hero idle for the check
    // after the loop.
    uint32_t refused = 0;
    for (const Case& c : cases) {
        const int r = netGame.HandleActionRequest(c.slot, c.req);
        if (c.accepted) {
            // An accepted request returns the action's own result, and a cancel counts as STARTED
            // too. -1 is kept for requests turned down before any action, and only those raise
            // numRefused.
            EXPECT_EQ(r, static_cast<int>(ACTION_RESULT_STARTED)) << c.name;
        } else {
            EXPECT_EQ(r, -1) << c.name;
            ++refused;
        }
        EXPECT_EQ(netGame.numRefused, refused) << c.name;
        // A refused request changes nothing of anybody else's.
        EXPECT_EQ(rival->actionMode, ACTION_NONE) << c.name;
        EXPECT_EQ(held->pOwner, rival) << c.name;
    }
    EXPECT_EQ(hero_->actionMode, ACTION_NONE);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
    // The game goes on: the hero still acts on a good request.
    EXPECT_EQ(netGame.HandleActionRequest(1, Req(ACTION_PICKUP, hero_, coin)), static_cast<int>(ACTION_RESULT_STARTED));
    UntilIdle(hero_);
    EXPECT_EQ(coin->pOwner, hero_);
}

TEST_F(Requests, ATargetInAnotherWorldAndTheHostsOwnFlagsAreRefused)
{
    // A thing out of every world is no target.
    GameItem* loose = static_cast<GameItem*>(Make("coin"));
    // Make creates the coin without placing it in a world, so its GUID alone must not be enough to
    // make it a target.
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(netGame.HandleActionRequest(1, Req(ACTION_PICKUP, hero_, loose)), -1);
    EXPECT_EQ(netGame.numRefused, 1u);
    loose->Delete();
    // Skipping the free-space test is not the client's to ask: a move onto
    // a crate fails as any move there would.
    Place("crate", 150, 128);
    NetActionRequest move = Req(ACTION_MOVE, hero_, nullptr, 150, 128);
    move.surfaceId = FloorAt(150, 128)->id;
    move.flags = ACTION_FLAG_NOSPACETEST;
    // FAILED, not -1: the request itself is accepted, but the client's flag is ignored, so the
    // free-space test runs and finds the crate.
    EXPECT_EQ(netGame.HandleActionRequest(1, move), static_cast<int>(ACTION_RESULT_FAILED));
    EXPECT_FALSE(hero_->IsMoving());
    // Nor for an actor the host has taken over.
    move.flags = 0;
    simControl_pCurrentControl = hero_;
    // The flag is gone from this request, so the refusal comes from the host controlling the hero.
    EXPECT_EQ(netGame.HandleActionRequest(1, move), -1);
    simControl_pCurrentControl = nullptr;
    // Outside a session nothing is taken from a connection.
    netGame = NetGame{};
    // A fresh NetGame hosts nothing and has no players in its slots, so slot 1 no longer stands
    // for anyone.
    EXPECT_EQ(netGame.HandleActionRequest(1, move), -1);
}

}  // namespace
