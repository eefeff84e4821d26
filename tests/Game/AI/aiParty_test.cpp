// Party members the player is not steering: they keep their place behind
// the current player through the sample level's doorway, stand still near
// it, and seek a fight only in the attack stance.

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "Game/AI/aiFixture.h"
#include "Game/Net/netGame.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Sim/simWalker.h"

namespace {

class AiParty : public AiTest {
protected:
    void SetUp() override
    {
        AiTest::SetUp();
        PutClass("brute", AiClassWriter::Brute());
        Cast("brute");
    }
    // A party of two: the lead (current) and a member.
    void Form(float lx, float ly, float mx, float my)
    {
        lead = Put<GamePlayer>("hero", lx, ly);
        mate = Put<GamePlayer>("hero", mx, my);
        ASSERT_TRUE(lead && mate && mate->pAIState);
        ASSERT_TRUE(rpgParty.Add(lead));
        ASSERT_TRUE(rpgParty.Add(mate));
        ASSERT_TRUE(rpgParty.SetCurrentPlayer(lead));
        rpgParty.SelectAll();
    }
    // Ends one case of a table: the party goes, its two and any others named
    // (those that are there) are deleted, and a frame lets the world forget
    // them.
    void Disband(std::initializer_list<GameThing*> others = {})
    {
        rpgParty.Clear();
        lead->partySlot = mate->partySlot = -1;
        lead->Delete();
        mate->Delete();
        for (GameThing* t : others)
            if (t) t->Delete();
        lead = mate = nullptr;
        Frames(1);
    }
    void TearDown() override
    {
        rpgParty.Clear();
        if (lead) lead->partySlot = -1;
        if (mate) mate->partySlot = -1;
        AiTest::TearDown();
    }
    float Gap() const { return Dist(lead, mate) - lead->radius - mate->radius; }

    GamePlayer* lead = nullptr;
    GamePlayer* mate = nullptr;
};

TEST_F(AiParty, AMemberFollowsTheLeadThroughTheDoorwayAndStopsBehindIt)
{
    ASSERT_NO_FATAL_FAILURE(Form(330, 128, 420, 128));  // both in the cellar
    EXPECT_EQ(mate->pAIState->mode, AIMODE_PARTY);
    Frames(40);
    EXPECT_FALSE(mate->IsMoving());  // near enough: it stands
    EXPECT_GT(mate->matrix.pos.x, 400.0f);

    // The lead walks into the hall through the doorway at x 256; from the
    // cellar no spot is within 180 units of where it stops.
    const Vector3 goal = {40, 150, 0};
    GameSurface* floor = lead->FindFloor(goal);
    ASSERT_NE(floor, nullptr);
    ASSERT_EQ(lead->ActionMove(goal, floor, 32), ACTION_RESULT_STARTED);
    for (int i = 0; i < 400; ++i) Frames(1);
    EXPECT_LT(lead->matrix.pos.x, 60.0f);
    EXPECT_LT(mate->matrix.pos.x, 250.0f) << "it came through the doorway";
    EXPECT_LE(Gap(), 180.0f);
    EXPECT_GT(mate->matrix.pos.x, lead->matrix.pos.x) << "behind the lead, on the side it came from";
    EXPECT_FALSE(mate->IsMoving());
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(AiParty, TheStanceScalesTheGapItKeeps)
{
    ASSERT_NO_FATAL_FAILURE(Form(120, 128, 60, 128));
    // The lead stands in the hall's corner, the member on the diagonal at
    // the gap (distance less both radii); it closes in beyond 180 units in
    // the neutral stance, 450 in the attack stance and 144 in defense.
    struct Row {
        uint32_t stance;
        float gap;
        bool moves;
    } rows[] = {{PARTYMODE_NEUTRAL, 170, false}, {PARTYMODE_NEUTRAL, 200, true}, {PARTYMODE_DEFENSE, 160, true},
                {PARTYMODE_DEFENSE, 130, false}, {PARTYMODE_ATTACK, 200, false}};
    for (const Row& r : rows) {
        rpgParty.SetPartyMode(r.stance, mate, 1);
        lead->StopMoving();
        mate->StopMoving();
        Matrix34 lm = lead->matrix;
        lm.pos.x = lm.pos.y = 220.0f;
        lead->SetMatrix(lm);
        const float off = (r.gap + 32.0f) / std::sqrt(2.0f);
        Matrix34 mm = mate->matrix;
        mm.pos.x = mm.pos.y = 220.0f - off;
        mate->SetMatrix(mm);
        simThing_FindFloors(w);
        mate->pAIState->nextThink = 0;
        Frames(2);
        EXPECT_EQ(mate->IsMoving(), r.moves) << "stance " << r.stance << " gap " << r.gap;
    }
}

TEST_F(AiParty, OnlyTheAttackStanceSeeksAFight)
{
    ASSERT_NO_FATAL_FAILURE(Form(120, 128, 60, 128));
    GameActor* foe = Put("foe", 200, 200);
    ASSERT_TRUE(foe && foe->pAIState);
    aiMain_SetMainFlags(AIMAIN_NOHUNT);  // the foe stands idle
    rpgParty.SetPartyMode(PARTYMODE_NEUTRAL, mate, 1);
    Frames(40);
    EXPECT_EQ(mate->pAIState->target, 0u) << "the neutral stance does not seek";
    rpgParty.SetPartyMode(PARTYMODE_DEFENSE, mate, 1);
    Frames(40);
    EXPECT_EQ(mate->pAIState->target, 0u);
    rpgParty.SetPartyMode(PARTYMODE_ATTACK, mate, 1);
    Frames(40);
    EXPECT_EQ(mate->pAIState->target, foe->GetGUID());
    aiMain_ClearMainFlags(AIMAIN_NOHUNT);
}

// A member that has gone farther from the lead than its class's break
// distance (scaled by its stance) lets its foe go at its combat step.
TEST_F(AiParty, AMemberTooFarFromTheLeadLetsItsFoeGo)
{
    ASSERT_NO_FATAL_FAILURE(Form(60, 128, 330, 128));
    GameActor* foe = Put("foe", 400, 128);
    ASSERT_TRUE(foe && foe->pAIState);
    aiMain_SetMainFlags(AIMAIN_NOHUNT);
    mate->pAIClass->breakDist = 120.0f;   // 270 units apart
    const struct {
        uint32_t stance;
        bool keeps;
    } rows[] = {{PARTYMODE_NEUTRAL, false}, {PARTYMODE_ATTACK, true}, {PARTYMODE_DEFENSE, false}};
    for (const auto& r : rows) {
        rpgParty.SetPartyMode(r.stance, mate, 1);
        mate->pAIState->SetTarget(foe, 0);
        ASSERT_EQ(mate->pAIState->target, foe->GetGUID());
        mate->pAIState->CombatParty();
        EXPECT_EQ(mate->pAIState->target != 0, r.keeps) << "stance " << r.stance;
    }
    aiMain_ClearMainFlags(AIMAIN_NOHUNT);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(AiParty, TheCallToArmsReachesMembersByStanceFeedingAndTheTargetTheyHave)
{
    ASSERT_NO_FATAL_FAILURE(Form(60, 128, 60, 80));
    GamePlayer* third = Put<GamePlayer>("hero", 60, 176);
    ASSERT_TRUE(third && third->pAIState);
    ASSERT_TRUE(rpgParty.Add(third));
    rpgParty.SelectAll();
    aiMain_SetMainFlags(AIMAIN_NOHUNT);
    GameActor* foe = Put("foe", 200, 128);
    GameActor* other = Put("foe", 200, 60);
    ASSERT_TRUE(foe && other);
    auto clear = [&] {
        for (GamePlayer* p : {lead, mate, third}) {
            p->pAIState->SetTarget(nullptr, 0);
            p->actionMode = ACTION_NONE;
        }
    };
    rpgParty.SetPartyMode(PARTYMODE_DEFENSE, third, 1);

    // The lead's call: the lead and the neutral member answer, the member in
    // defense does not.
    lead->pAIState->PartyAttack(foe, 0);
    EXPECT_EQ(lead->pAIState->target, foe->GetGUID());
    EXPECT_NE(mate->pAIState->target, 0u);
    EXPECT_EQ(third->pAIState->target, 0u) << "defense answers only its own call";
    // Attacked itself, the member in defense calls and answers.
    clear();
    third->pAIState->PartyAttack(foe, 0);
    EXPECT_EQ(third->pAIState->target, foe->GetGUID());

    // A feeding member answers only a forced call.
    clear();
    mate->actionMode = ACTION_FEEDING;
    lead->pAIState->PartyAttack(foe, 0);
    EXPECT_EQ(mate->pAIState->target, 0u);
    lead->pAIState->PartyAttack(foe, 1);
    EXPECT_EQ(mate->pAIState->target, foe->GetGUID());

    // A member that has a target switches only when the call is eager.
    clear();
    mate->pAIState->SetTarget(other, 0);
    lead->pAIState->PartyAttack(foe, 0);
    EXPECT_EQ(mate->pAIState->target, other->GetGUID());
    lead->pAIState->PartyAttack(foe, 1);
    EXPECT_EQ(mate->pAIState->target, foe->GetGUID());
    // A party player is never called against.
    clear();
    lead->pAIState->PartyAttack(third, 1);
    EXPECT_EQ(mate->pAIState->target, 0u);
    aiMain_ClearMainFlags(AIMAIN_NOHUNT);
    rpgParty.Remove(third, 1);
    third->partySlot = -1;
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// The lead walks past its companion, who stands aslant on its line by a wall
// (the hall's north wall, the cellar doorway's post): sliding along him would
// take its girth into the wall, so it is blocked instead and asks him to make
// way; he steps aside, it walks on to the goal, and its girth never goes into
// the wall or round the post.
TEST_F(AiParty, TheLeadKeepsOffTheWallPastItsCompanionAndHasHimMakeWay)
{
    struct Case {
        Vector3 lead, mate, goal;
    };
    const Case cases[] = {{{40.3f, 236.1f, 0}, {131.0f, 212.4f, 0}, {220.6f, 238.2f, 0}},
                          {{40.3f, 236.1f, 0}, {127.3f, 219.7f, 0}, {220.6f, 238.2f, 0}},
                          {{40.3f, 236.1f, 0}, {133.9f, 226.3f, 0}, {220.6f, 238.2f, 0}},
                          {{43.8f, 231.2f, 0}, {129.6f, 228.0f, 0}, {214.1f, 235.7f, 0}},
                          {{150.7f, 131.2f, 0}, {262.0f, 134.0f, 0}, {380.2f, 118.9f, 0}}};
    for (const Case& c : cases) {
        mathMisc_SRand(5);
        ASSERT_NO_FATAL_FAILURE(Form(c.lead.x, c.lead.y, c.mate.x, c.mate.y));
        Frames(2);
        GameSurface* floor = lead->FindFloor(c.goal);
        ASSERT_NE(floor, nullptr);
        ASSERT_EQ(lead->ActionMove(c.goal, floor, 32), ACTION_RESULT_STARTED);
        float intoWall = -1e9f, nearestPost = 1e9f;
        for (int i = 0; i < 30 * 20 && lead->IsMoving(); ++i) {
            Frames(1);
            const Vector3& p = lead->matrix.pos;
            if (p.x < 256.0f) intoWall = std::max(intoWall, p.y + lead->radius - 256.0f);
            for (float postY : {96.0f, 160.0f}) nearestPost = std::min(nearestPost, std::hypot(p.x - 256.0f, p.y - postY));
        }
        const Vector3& p = lead->matrix.pos;
        EXPECT_LE(intoWall, 0.5f) << c.mate.x << ", " << c.mate.y;
        EXPECT_GE(nearestPost, lead->radius - 0.5f) << c.mate.x << ", " << c.mate.y;
        EXPECT_LT(std::hypot(p.x - c.goal.x, p.y - c.goal.y), 1.0f) << c.mate.x << ", " << c.mate.y;
        EXPECT_GT(std::hypot(mate->matrix.pos.x - c.mate.x, mate->matrix.pos.y - c.mate.y), 10.0f)
            << "he made way: " << c.mate.x << ", " << c.mate.y;
        Disband();
    }
}

// The lead walks into a crate standing on her way, her companion off to the
// side within call: a crate never walks, so being blocked by it asks no one
// to make way; she goes round it and he stays where he stands. Blocked by a
// stranger, she asks, and her companion steps aside as asked.
TEST_F(AiParty, OnlyACharacterInTheWayHasThePartyMakeWay)
{
    ModList crate = {{"type", "2"}, {"collide", "2"}, {"radius", "24"}, {"height", "40"}};
    Templates({{"crate", crate}});
    struct Case {
        const char* blocker;
        bool asks;
    };
    for (const Case& c : {Case{"crate", false}, Case{"walker", true}}) {
        mathMisc_SRand(5);
        ASSERT_NO_FATAL_FAILURE(Form(60.7f, 121.3f, 71.4f, 192.2f));
        const Vector3 goal = {225.2f, 141.9f, 0};
        GameThing* in = Put<GameThing>(c.blocker, 142.9f, 131.6f);  // on her line, straight ahead
        ASSERT_NE(in, nullptr);
        if (in->IsActor() && static_cast<GameActor*>(in)->pAIState)
            static_cast<GameActor*>(in)->pAIState->SetMode(AIMODE_DONOTHING, 0);
        Frames(2);
        const Vector3 mateAt = mate->matrix.pos;
        GameSurface* floor = lead->FindFloor(goal);
        ASSERT_NE(floor, nullptr);
        ASSERT_EQ(lead->ActionMove(goal, floor, 32), ACTION_RESULT_STARTED);
        bool asked = false;
        for (int i = 0; i < 30 * 10 && lead->IsMoving(); ++i) {
            Frames(1);
            asked |= lead->pAIState->pathBlockedTime != 0;
        }
        const float moved = std::hypot(mate->matrix.pos.x - mateAt.x, mate->matrix.pos.y - mateAt.y);
        EXPECT_EQ(asked, c.asks) << c.blocker;
        if (c.asks) {
            EXPECT_GT(moved, 10.0f) << "he made way for her, blocked by a " << c.blocker;
        } else {
            EXPECT_LT(moved, 1.0f) << "he stood where he was, she blocked by a " << c.blocker;
            EXPECT_LT(std::hypot(lead->matrix.pos.x - goal.x, lead->matrix.pos.y - goal.y), 1.0f) << c.blocker;
        }
        Disband({in});
    }
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}


// The walkers' own step, called straight: the lead, walking into a stranger
// on her line, asks the party to make way on a host, and asks no one on a
// network client, whose host decides how its walkers get round.
TEST_F(AiParty, TheWalkersStepAsksThePartyToMakeWayOnlyOffANetworkClient)
{
    for (const bool bClient : {false, true}) {
        mathMisc_SRand(5);
        ASSERT_NO_FATAL_FAILURE(Form(60.7f, 121.3f, 71.4f, 192.2f));
        GameActor* in = Put<GameActor>("walker", 142.9f, 131.6f);
        ASSERT_TRUE(in && in->pAIState);
        in->pAIState->SetMode(AIMODE_DONOTHING, 0);
        Frames(2);
        const Vector3 goal = {225.2f, 141.9f, 0};
        GameSurface* floor = lead->FindFloor(goal);
        ASSERT_NE(floor, nullptr);
        ASSERT_TRUE(lead->SendToPos(goal, floor, lead->walkSpeed));
        NetPlayerSlot& local = netGame.Local();
        const auto role = local.role;
        const auto state = local.state;
        if (bClient) {
            local.role = NETPLAYER_ROLE_CLIENT;
            local.state = NETPLAYER_STATE_INGAME;
            ASSERT_TRUE(netGame.IsClient());
        }
        ASSERT_NE(stdClock.gameTime, 0u);
        for (int i = 0; i < 30 * 3 && lead->pAIState->pathBlockedTime == 0; ++i)
            simWalker_Update(lead, 1.0f / 30.0f);
        local.role = role;
        local.state = state;
        EXPECT_EQ(lead->pAIState->pathBlockedTime != 0, !bClient) << (bClient ? "client" : "host");
        Disband({in});
    }
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}
// A walker comes up against a pet standing on its line, the pet's master
// near it: the lead's hound steps aside for her companion and for a peer's
// character walking among the party (one not of it, as in a network game),
// where it walled the peer in, but not for a peer of another side; a hound
// an enemy dominated is not the party's and stands its ground, and the lead
// goes round it.
TEST_F(AiParty, ThePartysPetMakesWayForAnyPlayersCharacterAndADominatedOneDoesNot)
{
    struct Case {
        const char* walker;  // "mate", "peer", "rival" (a peer of another side) or "lead"
        const char* master;  // "lead" or "foe"
        bool makesWay;
    };
    const Case cases[] = {
        {"mate", "lead", true}, {"peer", "lead", true}, {"rival", "lead", false}, {"lead", "foe", false}};
    for (const Case& c : cases) {
        mathMisc_SRand(5);
        const std::string walkerName = c.walker, masterName = c.master;
        // The walker starts west of the pet, the lead stands off its way
        // unless she walks.
        const bool leadWalks = walkerName == "lead";
        ASSERT_NO_FATAL_FAILURE(Form(leadWalks ? 60.7f : 150.3f, leadWalks ? 121.3f : 221.7f, walkerName == "mate" ? 60.7f : 71.4f,
                                     walkerName == "mate" ? 121.3f : 192.2f));
        const bool rival = walkerName == "rival";
        GamePlayer* peer = walkerName == "peer" || rival ? Put<GamePlayer>("hero", 60.7f, 121.3f) : nullptr;
        if (rival) peer->team = 5;
        GameActor* foe = masterName == "foe" ? Put("foe", 150.6f, 40.2f) : nullptr;
        GameActor* pet = Put("walker", 142.9f, 131.6f);
        ASSERT_TRUE(pet && pet->pAIState);
        if (foe) foe->pAIState->SetMode(AIMODE_DONOTHING, 0);
        pet->pAIState->MakePet(foe ? foe : static_cast<GameActor*>(lead));
        GameActor* walker = peer ? static_cast<GameActor*>(peer) : walkerName == "mate" ? static_cast<GameActor*>(mate) : lead;
        ASSERT_NE(walker->pAIState, nullptr);
        // The companion walks as sent: the lead stands where her party
        // keeps him.
        if (walker == mate) {
            ASSERT_TRUE(rpgParty.SetCurrentPlayer(mate));
        }
        Frames(2);
        const Vector3 petAt = pet->matrix.pos;
        const Vector3 goal = {225.2f, 141.9f, 0};
        GameSurface* floor = walker->FindFloor(goal);
        ASSERT_NE(floor, nullptr);
        ASSERT_TRUE(walker->SendToPos(goal, floor, 60.0f));
        for (int i = 0; i < 30 * 15 && walker->IsMoving(); ++i) Frames(1);
        const float moved = std::hypot(pet->matrix.pos.x - petAt.x, pet->matrix.pos.y - petAt.y);
        const Vector3& p = walker->matrix.pos;
        if (c.makesWay) {
            EXPECT_GT(moved, 10.0f) << "the pet made way for the " << c.walker;
        } else {
            EXPECT_LT(moved, 1.0f) << "the " << c.master << "'s pet stood its ground before the " << c.walker;
        }
        if (!rival) {
            EXPECT_LT(std::hypot(p.x - goal.x, p.y - goal.y), 1.0f) << "the " << c.walker << " arrived";
        }
        Disband({pet, peer, foe});
    }
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// The companion stands in the cellar's doorway, the one way from the hall to
// the cellar: a walker coming through asks him to make way, and he steps
// aside for the lead and as well for a peer's character (one not of the
// party, as a client's is on the host), where he stood his ground for the
// peer, who went off on detours and gave the walk up in the hall.
TEST_F(AiParty, ACompanionInTheDoorwayMakesWayForAnyPlayersCharacter)
{
    // The walker: the lead, a peer of her side, or a peer of another side
    // (as in a network game whose players fight one another), for whom he
    // stands his ground, where he stepped aside for him too.
    for (const char* who : {"the lead", "the peer", "a foe's peer"}) {
        const bool peerWalks = std::strcmp(who, "the lead") != 0;
        const bool foe = std::strcmp(who, "a foe's peer") == 0;
        mathMisc_SRand(5);
        // Walking, the lead starts in the hall; else she stands off the way,
        // near enough that he keeps his place.
        ASSERT_NO_FATAL_FAILURE(Form(peerWalks ? 203.4f : 150.7f, peerWalks ? 38.6f : 131.2f, 262.0f, 134.0f));
        GamePlayer* peer = peerWalks ? Put<GamePlayer>("hero", 150.7f, 131.2f) : nullptr;
        if (foe) peer->team = 5;
        GameActor* walker = peer ? static_cast<GameActor*>(peer) : lead;
        ASSERT_NE(walker->pAIState, nullptr);
        Frames(2);
        const Vector3 mateAt = mate->matrix.pos;
        const Vector3 goal = {380.2f, 118.9f, 0};
        GameSurface* floor = walker->FindFloor(goal);
        ASSERT_NE(floor, nullptr);
        ASSERT_EQ(walker->ActionMove(goal, floor, 32), ACTION_RESULT_STARTED);
        for (int i = 0; i < 30 * 20 && walker->IsMoving(); ++i) Frames(1);
        const Vector3& p = walker->matrix.pos;
        const float moved = std::hypot(mate->matrix.pos.x - mateAt.x, mate->matrix.pos.y - mateAt.y);
        if (foe) {
            EXPECT_LT(moved, 1.0f) << "he stood his ground before " << who;
            Disband({peer});
            continue;
        }
        EXPECT_GT(moved, 10.0f) << "he made way for " << who;
        EXPECT_LT(std::hypot(p.x - goal.x, p.y - goal.y), 1.0f) << who << " arrived, at " << p.x << ", " << p.y;
        Disband({peer});
    }
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// The lead walks from the hall into the cellar past her companion, who stands
// near her way there: sliding past him, she keeps her girth off the doorway's
// posts, as her route did, and arrives.
TEST_F(AiParty, TheLeadSlidingPastHerCompanionKeepsOffTheDoorPosts)
{
    struct Case {
        Vector3 lead, mate, goal;
        uint32_t seed, moveFlags;
    };
    const Case cases[] = {{{125.0f, 200.5f, 0}, {84.7f, 168.8f, 0}, {378.1f, 118.1f, 0}, 30, 16},
                          {{97.2f, 30.9f, 0}, {137.5f, 62.6f, 0}, {344.6f, 108.8f, 0}, 34, 16},
                          {{126.6f, 210.7f, 0}, {86.3f, 179.0f, 0}, {413.4f, 131.0f, 0}, 56, 32},
                          {{89.3f, 36.4f, 0}, {129.6f, 68.1f, 0}, {395.4f, 160.3f, 0}, 70, 16},
                          {{102.3f, 199.9f, 0}, {142.6f, 168.2f, 0}, {404.7f, 94.0f, 0}, 102, 16}};
    for (const Case& c : cases) {
        mathMisc_SRand(c.seed);
        ASSERT_NO_FATAL_FAILURE(Form(c.lead.x, c.lead.y, c.mate.x, c.mate.y));
        Frames(3);
        GameSurface* floor = lead->FindFloor(c.goal);
        ASSERT_NE(floor, nullptr);
        ASSERT_EQ(lead->ActionMove(c.goal, floor, c.moveFlags), ACTION_RESULT_STARTED);
        float nearestPost = 1e9f;
        for (int i = 0; i < 30 * 20 && lead->IsMoving(); ++i) {
            Frames(1);
            const Vector3& p = lead->matrix.pos;
            for (float postY : {96.0f, 160.0f}) nearestPost = std::min(nearestPost, std::hypot(p.x - 256.0f, p.y - postY));
        }
        const Vector3& p = lead->matrix.pos;
        EXPECT_GE(nearestPost, lead->radius - 0.5f) << c.lead.x << ", " << c.lead.y;
        EXPECT_LT(std::hypot(p.x - c.goal.x, p.y - c.goal.y), 1.0f) << c.lead.x << ", " << c.lead.y;
        Disband();
    }
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// The lead stands in the cellar by the wall the rooms share, the member far
// off in the hall: the member's place behind the lead on its own side lies
// in the hall, behind the wall; it comes through the doorway to the lead
// instead of standing on the far side of the wall.
TEST_F(AiParty, AMemberComesRoundTheWallToALeadInTheNextRoom)
{
    ASSERT_NO_FATAL_FAILURE(Form(275.3f, 175.6f, 61.2f, 203.7f));
    for (int i = 0; i < 30 * 20; ++i) Frames(1);
    EXPECT_FALSE(mate->IsMoving());
    const Vector3 a = mate->matrix.pos, b = lead->matrix.pos;
    // Beside the lead in the cellar, or where the straight way to the lead
    // runs through the doorway (y 96 to 160 at x 256).
    bool seen = a.x >= 256.0f;
    if (!seen) {
        const float t = (256.0f - a.x) / (b.x - a.x);
        const float y = a.y + t * (b.y - a.y);
        seen = y > 96.0f && y < 160.0f;
    }
    EXPECT_TRUE(seen) << "the member stands at " << a.x << ", " << a.y;
    EXPECT_LE(Gap(), 180.0f);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// A member asked to make way by the wall the rooms share (north of the
// doorway) steps aside in the hall, or stays: straight away from the lead
// lies the cellar, behind the wall, where he walked off round through the
// doorway.
TEST_F(AiParty, AMemberMakingWayByAWallStaysInItsRoom)
{
    ASSERT_NO_FATAL_FAILURE(Form(196.2f, 179.3f, 236.4f, 181.7f));
    Frames(2);
    GameSector* hall = mate->GetSector();
    mate->pAIState->makeWayRequester = lead->GetGUID();
    mate->pAIState->nextThink = stdClock.gameTime;
    float eastmostGoal = 0.0f;
    for (int i = 0; i < 30 * 5; ++i) {
        Frames(1);
        ASSERT_EQ(mate->GetSector(), hall) << "frame " << i;
        if (mate->IsMoving()) eastmostGoal = std::max(eastmostGoal, mate->WalkState().finalGoal.x);
    }
    // Never off toward a place behind the wall.
    EXPECT_LT(eastmostGoal, 256.0f - mate->radius + 0.5f);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

}  // namespace

