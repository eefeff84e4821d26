// The party on the sample level's hall: members and their slots, control
// passing on, the revival of the last one, the party's death, and the
// placing of the members at the entrance's start points.

#include <gtest/gtest.h>

#include "Game/AI/aiMain.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/sampleLevelFixture.h"
#include "Game/Main/mainSequence.h"
#include "Game/Net/netLobby.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Sim/simControl.h"
#include "base/stdBytes.h"
#include "base/stdFile.h"
#include "math/mathMisc.h"
#include "support/testTempDir.h"

#include <cmath>
#include <fstream>
#include <iterator>

namespace {

class Party : public SampleLevelTest {
protected:
    void SetUp() override
    {
        SampleLevelTest::SetUp();
        Templates({{"hero", sampleLevel_WalkerMods("7")}, {"townsman", sampleLevel_WalkerMods("3")}});
        mainSequence = MainSequence{};
        for (int i = 0; i < 5; ++i) {
            a[i] = static_cast<GamePlayer*>(Place("hero", 40.0f + 20.0f * i, 128));
            ASSERT_NE(a[i], nullptr);
            a[i]->maxHealth = 100.0f;
        }
    }
    void TearDown() override
    {
        rpgParty.Clear();
        for (GamePlayer* p : a)
            if (p) p->partySlot = -1;
        simControl_pCurrentControl = nullptr;
        SampleLevelTest::TearDown();
    }
    void Kill(GamePlayer* p)
    {
        p->actorFlags |= ACTOR_FLAG_DEAD;
        p->health = 0.0f;
    }

    GamePlayer* a[5] = {};
};

TEST_F(Party, FourMembersAtMostEachOnceWithTheirSlots)
{
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(rpgParty.Add(a[i]));
        EXPECT_EQ(a[i]->partySlot, i);
        EXPECT_NE(a[i]->actorFlags & ACTOR_FLAG_INPARTY, 0u);
    }
    EXPECT_FALSE(rpgParty.Add(a[4]));
    EXPECT_FALSE(rpgParty.Add(a[1]));
    EXPECT_EQ(rpgParty.numMembers, 4u);
    EXPECT_EQ(a[4]->partySlot, -1);
    EXPECT_EQ(a[4]->actorFlags & ACTOR_FLAG_INPARTY, 0u);
    // A thing of another kind is no member.
    GameThing* t = Place("townsman", 60, 60);
    rpgParty.Remove(a[3], 1);
    stdDebug_nAssertions = 0;
    EXPECT_FALSE(rpgParty.Add(static_cast<GamePlayer*>(t)));
    EXPECT_EQ(stdDebug_nAssertions, 1u);
    stdDebug_nAssertions = 0;

    // The second of three leaves: the third moves down and its slot byte with it.
    EXPECT_EQ(rpgParty.Remove(a[1], 1), 1);
    EXPECT_EQ(rpgParty.numMembers, 2u);
    EXPECT_EQ(rpgParty.aMembers[1], a[2]);
    EXPECT_EQ(a[2]->partySlot, 1);
    EXPECT_EQ(a[1]->partySlot, -1);
    EXPECT_EQ(rpgParty.aMembers[2], nullptr);
    EXPECT_EQ(rpgParty.Remove(a[1], 1), 0);
    // A slot byte that points at a slot the player is not in is stale.
    a[4]->partySlot = 0;
    EXPECT_EQ(rpgParty.Remove(a[4], 1), 0);
    EXPECT_EQ(a[4]->partySlot, -1);
    EXPECT_TRUE(rpgParty.Add(a[4]));
    EXPECT_EQ(a[4]->partySlot, 2);
}

TEST_F(Party, ControlPassesToTheNextLivingMemberAndTheLastOneIsRevivedOnlyWhenDead)
{
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(rpgParty.Add(a[i]));
    ASSERT_TRUE(rpgParty.SetCurrentPlayer(a[0]));
    EXPECT_EQ(GetCurrentControl(), a[0]);
    EXPECT_FALSE(rpgParty.SetCurrentPlayer(a[4]));  // not a member
    Kill(a[1]);
    rpgParty.Remove(a[0], 0);
    EXPECT_EQ(rpgParty.pCurrent, a[2]);
    EXPECT_EQ(GetCurrentControl(), a[2]);

    // Nobody living left: the first remaining member is revived at a tenth.
    Kill(a[2]);
    a[1]->stats[RPG_STAT_BLOODPOOL] = 50.0f;
    rpgParty.Remove(a[2], 0);
    EXPECT_EQ(rpgParty.pCurrent, a[1]);
    EXPECT_EQ(a[1]->actorFlags & ACTOR_FLAG_DEAD, 0u);
    EXPECT_FLOAT_EQ(a[1]->health, 10.0f);
    EXPECT_FLOAT_EQ(a[1]->stats[RPG_STAT_BLOOD], 5.0f);

    // Without the next member a living first member takes over as it is.
    ASSERT_TRUE(rpgParty.Add(a[3]));
    a[3]->SetHealth(80.0f, 1);
    rpgParty.Remove(a[1], 1);
    EXPECT_EQ(rpgParty.pCurrent, a[3]);
    EXPECT_FLOAT_EQ(a[3]->health, 80.0f);

    // The last member leaves: nobody is current or under control.
    rpgParty.Remove(a[3], 0);
    EXPECT_EQ(rpgParty.pCurrent, nullptr);
    EXPECT_EQ(GetCurrentControl(), nullptr);
}

TEST_F(Party, NextPlayerSkipsTheDeadAndWithNobodyLivingTheGameEnds)
{
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(rpgParty.Add(a[i]));
    ASSERT_TRUE(rpgParty.SetCurrentPlayerByIndex(2));
    Kill(a[0]);
    rpgParty.NextPlayer(1);
    EXPECT_EQ(rpgParty.pCurrent, a[1]);
    rpgParty.NextPlayer(0);
    EXPECT_EQ(rpgParty.pCurrent, a[2]);
    rpgParty.NextPlayer(0);
    EXPECT_EQ(rpgParty.pCurrent, a[0]);
    EXPECT_EQ(mainSequence.request, 0u);
    Kill(a[1]);
    Kill(a[2]);
    rpgParty.NextPlayer(1);
    EXPECT_EQ(mainSequence.request, MAINSEQUENCE_REQUEST_ENDGAME);
    EXPECT_EQ(mainSequence.endGameReason, MAINSEQUENCE_ENDGAME_PARTYDEAD);
    EXPECT_FALSE(rpgParty.SetCurrentPlayerByIndex(3));
}

TEST_F(Party, TheSceneBeginsWithTheMembersAtTheEntrancesStartPointsAndEndsWithThemOut)
{
    GameStartPoint points[3] = {};
    const float xy[3][2] = {{60, 200}, {100, 200}, {150, 40}};
    const uint32_t ids[3][2] = {{3, 1}, {3, 2}, {4, 3}};
    for (int i = 0; i < 3; ++i) {
        points[i].matrix = mathMatrix_identity;
        points[i].matrix.pos = {xy[i][0], xy[i][1], 0.0f};
        points[i].pInSector = w->FindSectorOfPoint({xy[i][0], xy[i][1], 1.0f});
        points[i].id = ids[i][0];
        points[i].order = ids[i][1];
    }
    w->aStartPoints = points;
    w->numStartPoints = 3;
    for (int i = 0; i < 3; ++i) {
        a[i]->RemoveFromWorld();
        ASSERT_TRUE(rpgParty.Add(a[i]));
    }
    rpgParty.BeginScene(w, 3);
    EXPECT_EQ(rpgParty.bSceneActive, 1u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(a[i]->GetWorld(), w);
        EXPECT_FLOAT_EQ(a[i]->matrix.pos.x, xy[i][0]) << i;
        EXPECT_FLOAT_EQ(a[i]->matrix.pos.y, xy[i][1]) << i;
        EXPECT_EQ(a[i]->GetSector(), points[i].pInSector);
    }
    // The third has no start point of that entrance: the first room's origin.
    EXPECT_EQ(a[2]->GetSector(), &w->aSectors[0]);
    EXPECT_FLOAT_EQ(a[2]->matrix.pos.x, 0.0f);
    EXPECT_FLOAT_EQ(a[2]->matrix.pos.y, 0.0f);

    // A staked member stays staked; the others' actions end; all leave the world.
    a[1]->actionMode = ACTION_STAKED;
    a[0]->actionMode = ACTION_STILL;
    rpgParty.EndScene();
    EXPECT_EQ(rpgParty.bSceneActive, 0u);
    EXPECT_EQ(a[1]->actionMode, ACTION_STAKED);
    EXPECT_EQ(a[0]->actionMode, ACTION_NONE);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a[i]->GetWorld(), nullptr);
        EXPECT_EQ(a[i]->GetSector(), nullptr);
    }
    // Arriving by teleporter or from a saved game leaves them where they
    // stood: in the world again, at their own places.
    rpgParty.BeginScene(w, RPGPARTY_ENTRY_STAY);
    EXPECT_EQ(a[0]->GetWorld(), w);
    EXPECT_FLOAT_EQ(a[0]->matrix.pos.x, xy[0][0]);
    EXPECT_EQ(a[1]->GetSector(), points[1].pInSector);
    rpgParty.EndScene();
    rpgParty.BeginScene(w, 4);
    EXPECT_EQ(a[2]->GetSector(), points[2].pInSector);
    EXPECT_EQ(a[0]->GetSector(), &w->aSectors[0]);
    w->aStartPoints = nullptr;
    w->numStartPoints = 0;
}

// A character already standing on a member's start point (in a network
// game a client's, on the points after the first) has the member put beside
// it, facing as the point does; the point nobody stands on is kept as it is.
TEST_F(Party, AMemberIsPutBesideACharacterStandingOnItsStartPoint)
{
    GameStartPoint points[2] = {};
    const float xy[2][2] = {{60, 200}, {120, 128}};  // the second where the fifth hero stands
    for (int i = 0; i < 2; ++i) {
        mathMatrix_FromAnglesPos(&points[i].matrix, {0.0f, 0.0f, 30.0f}, {xy[i][0], xy[i][1], 0.0f});
        points[i].pInSector = w->FindSectorOfPoint({xy[i][0], xy[i][1], 1.0f});
        ASSERT_NE(points[i].pInSector, nullptr);
        points[i].id = 3;
        points[i].order = static_cast<uint32_t>(i + 1);
    }
    w->aStartPoints = points;
    w->numStartPoints = 2;
    for (int i = 0; i < 2; ++i) {
        a[i]->RemoveFromWorld();
        ASSERT_TRUE(rpgParty.Add(a[i]));
    }
    ASSERT_FLOAT_EQ(a[4]->matrix.pos.x, 120.0f);
    rpgParty.BeginScene(w, 3);
    EXPECT_FLOAT_EQ(a[0]->matrix.pos.x, 60.0f);
    EXPECT_FLOAT_EQ(a[0]->matrix.pos.y, 200.0f);
    ASSERT_EQ(a[1]->GetWorld(), w);
    ASSERT_NE(a[1]->GetSector(), nullptr);
    const float dx = a[1]->matrix.pos.x - 120.0f, dy = a[1]->matrix.pos.y - 128.0f;
    EXPECT_GE(std::sqrt(dx * dx + dy * dy), a[1]->radius + a[4]->radius);
    EXPECT_LE(std::sqrt(dx * dx + dy * dy), 2.0f * (a[1]->radius + a[4]->radius));
    EXPECT_NEAR(a[1]->matrix.y.x, points[1].matrix.y.x, 1e-5f);
    EXPECT_NEAR(a[1]->matrix.y.y, points[1].matrix.y.y, 1e-5f);
    EXPECT_FLOAT_EQ(a[4]->matrix.pos.x, 120.0f);  // the one standing there stays
    w->aStartPoints = nullptr;
    w->numStartPoints = 0;
}

// Characters of several girths arriving one after another on one start
// point (companions and clients sharing the second point): each stands clear
// of every character placed before it. By the hall's south wall (where its
// second point stands) the wall leaves room for three round the one on the
// point: the fifth stands beside one of those, not on the point.
TEST_F(Party, CharactersArrivingOnOneStartPointEachStandClearOfAllBeforeThem)
{
    struct Point {
        float x, y, yaw;
    };
    const Point points[] = {
        {128.0f, 20.0f, 270.0f}, {131.7f, 63.4f, 23.0f}, {97.2f, 141.9f, -117.0f}, {173.1f, 118.6f, 200.0f}};
    const float radii[5] = {16.0f, 24.0f, 10.0f, 20.0f, 12.0f};
    for (int i = 0; i < 5; ++i) a[i]->radius = radii[i];
    for (const Point& pt : points) {
        GamePlacement at{w->FindSectorOfPoint({pt.x, pt.y, 1.0f}), mathMatrix_identity};
        ASSERT_NE(at.pSector, nullptr);
        mathMatrix_FromAnglesPos(&at.matrix, {0.0f, 0.0f, pt.yaw}, {pt.x, pt.y, 0.0f});
        for (GamePlayer* p : a) p->RemoveFromWorld();
        for (int i = 0; i < 5; ++i) {
            const GamePlacement got = gameThing_StartPlacement(a[i], at);
            ASSERT_NE(got.pSector, nullptr);
            ASSERT_TRUE(a[i]->PlaceInWorld(w, got.pSector, got.matrix));
            // Every pair of the characters placed so far, by brute force.
            for (int j = 0; j < i; ++j) {
                const float d = std::hypot(a[i]->matrix.pos.x - a[j]->matrix.pos.x,
                                           a[i]->matrix.pos.y - a[j]->matrix.pos.y);
                EXPECT_GE(d, a[i]->radius + a[j]->radius - 1e-3f)
                    << "character " << i << " on " << j << " at " << pt.x << ", " << pt.y;
            }
            EXPECT_EQ(a[i]->GetSector(), w->FindSectorOfPoint(mathVector_Sum3(a[i]->matrix.pos, {0, 0, 1})));
        }
    }
}

TEST_F(Party, TheStartingCharacterComesFromItsTemplate)
{
    Templates({{"player", sampleLevel_WalkerMods("7")}, {"notaplayer", sampleLevel_WalkerMods("3")}});
    EXPECT_EQ(rpgParty.CreateDefaultPlayer("nosuchtemplate"), 0);
    EXPECT_EQ(rpgParty.CreateDefaultPlayer("notaplayer"), 0);
    EXPECT_EQ(rpgParty.numMembers, 0u);
    // A chronicle loaded from the lobby, to host or join a game, makes none:
    // the session brings the player's own character.
    netLobby.state = NETLOBBY_STATE_JOINED;
    EXPECT_EQ(rpgParty.CreateDefaultPlayer(nullptr), 0);
    netLobby.state = 0;
    EXPECT_EQ(rpgParty.numMembers, 0u);
    EXPECT_EQ(GetCurrentControl(), nullptr);
    ASSERT_EQ(rpgParty.CreateDefaultPlayer(nullptr), 1);
    GamePlayer* p = rpgParty.pCurrent;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GetCurrentControl(), p);
    EXPECT_TRUE(rpgParty.IsSelected(p));
    // A second starting character is refused while the party has one.
    EXPECT_EQ(rpgParty.CreateDefaultPlayer(nullptr), 0);
    rpgParty.RemoveAll();
    EXPECT_EQ(rpgParty.numMembers, 0u);
    EXPECT_EQ(GetCurrentControl(), nullptr);
}

TEST_F(Party, ModesAndSelection)
{
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(rpgParty.Add(a[i]));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rpgParty.GetPartyMode(a[i]), PARTYMODE_NEUTRAL);
    rpgParty.SetPartyMode(PARTYMODE_ATTACK, nullptr, 0);
    rpgParty.SetPartyMode(PARTYMODE_DEFENSE, a[1], 1);
    EXPECT_EQ(rpgParty.GetPartyMode(a[0]), PARTYMODE_ATTACK);
    EXPECT_EQ(rpgParty.GetPartyMode(a[1]), PARTYMODE_DEFENSE);
    // A member's mode moves down with it.
    rpgParty.Remove(a[0], 1);
    EXPECT_EQ(rpgParty.GetPartyMode(a[1]), PARTYMODE_DEFENSE);
    // Regrouping calls the members off their fights, unless a power drives them.
    for (GamePlayer* m : {a[1], a[2]}) {
        m->pAIState = new AIState;
        m->pAIState->pActor = m;
        m->pAIState->mode = m->pAIState->defaultMode = AIMODE_PARTY;
        m->pAIState->target = a[0]->guid;
    }
    a[2]->pAIState->mode = AIMODE_AFRAID;
    rpgParty.SelectAll();
    EXPECT_EQ(a[1]->pAIState->target, 0u);
    EXPECT_EQ(a[1]->pAIState->nextThink, stdClock.gameTime + 100);
    EXPECT_EQ(a[2]->pAIState->target, a[0]->guid);
    EXPECT_TRUE(rpgParty.IsSelected(a[1]) && rpgParty.IsSelected(a[2]));
    EXPECT_FALSE(rpgParty.IsSelected(a[0]));
    rpgParty.SelectPlayer(0, a[2], 1);
    EXPECT_FALSE(rpgParty.IsSelected(a[2]));
    rpgParty.DeselectAll();
    EXPECT_FALSE(rpgParty.IsSelected(a[1]));
}

TEST_F(Party, AStancesVoiceDrawsTheRulesChanceNotTheSharedGenerator)
{
    // A companion told its stance answers on a chance of 0.5 drawn from the
    // standard random integer; the generator treasure and shops share is
    // left as it was, so the next chest holds what it would have held.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(rpgParty.Add(a[i]));
    SetCurrentControl(a[0]);
    mainSequence.mode = MAINSEQUENCE_MODE_GAME;  // the companions can act
    mathMisc_dwRandomState = 12345;
    mathMisc_SRand(1);
    const uint32_t seed = mathMisc_dwRandSeed;
    for (uint32_t mode : {PARTYMODE_ATTACK, PARTYMODE_DEFENSE, PARTYMODE_NEUTRAL, PARTYMODE_ATTACK})
        for (int i = 1; i < 3; ++i) rpgParty.SetPartyMode(mode, a[i], 1);
    EXPECT_EQ(mathMisc_dwRandomState, 12345u);
    EXPECT_NE(mathMisc_dwRandSeed, seed) << "each companion that can act draws its chance";
    mainSequence = MainSequence{};
    SetCurrentControl(nullptr);
}

// The party's saved section read back: the members with their GUIDs, the
// current one, modes and purse; damaged sections are refused whole.
TEST_F(Party, ASavedPartyComesBackAndADamagedSectionIsRefusedWhole)
{
    stdFile_Startup();
    TestTempDir dir;
    const std::string path = dir.File("party.bin");
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(rpgParty.Add(a[i]));
    ASSERT_TRUE(rpgParty.SetCurrentPlayer(a[1]));
    rpgParty.SetPartyMode(PARTYMODE_DEFENSE, a[0], 1);
    rpgParty.SetCash(321);
    const uint32_t guids[2] = {a[0]->guid, a[1]->guid};
    {
        StdFileHandle f = stdFile_OpenFullPath(path.c_str(), "wb");
        ASSERT_TRUE(f);
        ASSERT_EQ(rpgParty.Save(f, 1), 1);
        stdFile_Close(f);
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The saved members go, as leaving the game does, so the GUIDs are free.
    rpgParty.RemoveAll();
    a[0] = a[1] = nullptr;
    auto restore = [&](const std::vector<uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        StdFileHandle f = stdFile_OpenFullPath(path.c_str(), "rb");
        const int ok = f ? rpgParty.Restore(f, 1) : 0;
        if (f) stdFile_Close(f);
        return ok;
    };
    auto patched = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> b = good;
        for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } bad[] = {
        {"a wrong tag", patched(0, 13)},
        {"an unknown mode", patched(24, 7)},
        {"five members", patched(40, 5)},
        {"cut inside a member", std::vector<uint8_t>(good.begin(), good.end() - 9)},
    };
    for (const Case& c : bad) {
        EXPECT_EQ(restore(c.bytes), 0) << c.what;
        EXPECT_EQ(rpgParty.numMembers, 0u) << c.what;
    }
    ASSERT_EQ(restore(good), 1);
    ASSERT_EQ(rpgParty.numMembers, 2u);
    EXPECT_EQ(rpgParty.aMembers[0]->guid, guids[0]);
    EXPECT_EQ(rpgParty.pCurrent, rpgParty.aMembers[1]);
    EXPECT_EQ(rpgParty.pCurrent->guid, guids[1]);
    EXPECT_EQ(rpgParty.GetPartyMode(rpgParty.aMembers[0]), PARTYMODE_DEFENSE);
    EXPECT_EQ(rpgParty.cash, 321u);
    EXPECT_EQ(rpgParty.aMembers[1]->partySlot, 1);
    // Not in a world until the scene begins: they stand where they were saved.
    EXPECT_EQ(rpgParty.aMembers[0]->GetWorld(), nullptr);
    rpgParty.BeginScene(w, RPGPARTY_ENTRY_STAY);
    EXPECT_EQ(rpgParty.aMembers[0]->GetWorld(), w);
    EXPECT_FLOAT_EQ(rpgParty.aMembers[0]->matrix.pos.x, 40.0f);
    rpgParty.EndScene();
    rpgParty.RemoveAll();
    stdFile_Shutdown();
}

}  // namespace
