// Advancement: what raising a stat or a discipline costs, the refusals,
// turns through the party, and the undo back to the start of a turn.

#include <string>

#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/thingFixture.h"
#include "Game/RPG/rpgAdvance.h"
#include "Game/RPG/rpgClan.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Net/netGame.h"
#include "Game/Sim/simControl.h"
#include "support/kcdWriter.h"
#include "support/kddWriter.h"

namespace {

class Advance : public ThingTest {
protected:
    void SetUp() override
    {
        ThingTest::SetUp();
        ASSERT_EQ(rpgDiscipline_Startup(), 1);
        std::string groups = KdgWriter().Add({"blood", "i", 500}).Add({"force", "i", 500}).text;
        rpgDiscipline_LoadGroupsText(groups.data(), groups.size());
        KddWriter d;
        for (const char* name : {"mend", "sight"}) {
            KddRow r;
            r.name = name;
            r.group = "blood";
            d.Add(r);
        }
        KddRow bolt;
        bolt.name = "bolt";
        bolt.group = "force";
        bolt.requirements[0] = {"0", "20"};  // strength at least 20
        d.Add(bolt);
        rpgDiscipline_LoadEntriesText(d.text.data(), d.text.size());
        ASSERT_EQ(rpgClan_Startup(), 1);
        KcdWriter c;
        KcdRow tolvek;
        tolvek.name = "tolvek";
        tolvek.groups[0] = "blood";
        tolvek.caps[RPG_STAT_WITS] = 5.0f;
        c.Add(tolvek);
        KcdRow pale = tolvek;
        pale.name = "pale";
        pale.flags3 = CLAN_FLAG3_OUTSIDERPRICE | CLAN_FLAG3_NOAPPEARANCE;
        c.Add(pale);
        rpgClan_LoadText(c.text.data(), c.text.size());
        ASSERT_EQ(rpgAdvance_Startup(), 1);
        Templates({{"hero", {{"type", "7"}}}});
        player = static_cast<GamePlayer*>(Make("hero"));
        for (int i = 0; i < ACTOR_NUMSTATS; ++i) player->SetStatMax(i, 100.0f);
        player->SetClanByName("tolvek");
    }
    void TearDown() override
    {
        rpgAdvance_Shutdown();
        player->Delete();
        rpgClan_Shutdown();
        rpgDiscipline_Shutdown();
        ThingTest::TearDown();
    }
    void Base(int stat, float v)
    {
        player->SetBaseStat(stat, v, 0);
        player->RecomputeStats();
    }

    GamePlayer* player = nullptr;
};

TEST_F(Advance, AStatCostsByItsBaseValueUpToItsLimits)
{
    struct Case {
        float base;
        int32_t cost;
    } cases[] = {{1, 4}, {49, 196}, {50, 250}, {59, 295}, {60, 360}, {70, 560}, {80, 800}, {90, 1350}, {95, 1425}};
    for (const Case& c : cases) {
        Base(RPG_STAT_STRENGTH, c.base);
        EXPECT_EQ(rpgAdvance_GetStatCost(player, RPG_STAT_STRENGTH), c.cost) << c.base;
    }
    Base(RPG_STAT_STRENGTH, 100);  // the player's own limit
    EXPECT_EQ(rpgAdvance_GetStatCost(player, RPG_STAT_STRENGTH), -1);
    Base(RPG_STAT_WITS, 5);  // the clan's cap
    EXPECT_EQ(rpgAdvance_GetStatCost(player, RPG_STAT_WITS), -1);
    Base(RPG_STAT_WITS, 4);
    EXPECT_EQ(rpgAdvance_GetStatCost(player, RPG_STAT_WITS), 16);
    Base(RPG_STAT_APPEARANCE, 3);
    EXPECT_EQ(rpgAdvance_GetStatCost(player, RPG_STAT_APPEARANCE), 12);
    player->SetClanByName("pale");
    EXPECT_EQ(rpgAdvance_GetStatCost(player, RPG_STAT_APPEARANCE), -1);
    for (int bad : {-1, ACTOR_NUMSTATS, 1000}) EXPECT_EQ(rpgAdvance_GetStatCost(player, bad), -1) << bad;
}

TEST_F(Advance, RaisingAStatPaysTheCostAndRefusesPastItsMaximum)
{
    Base(RPG_STAT_STRENGTH, 98);
    player->experience = 3000;
    ASSERT_EQ(rpgAdvance_RaiseStat(player, RPG_STAT_STRENGTH), 1);
    EXPECT_EQ(player->experience, 3000u - 1470u);
    EXPECT_FLOAT_EQ(player->baseStats[RPG_STAT_STRENGTH], 99.0f);
    EXPECT_FLOAT_EQ(player->stats[RPG_STAT_STRENGTH], 99.0f);
    // Too little experience (99 costs 1485): nothing changes.
    player->experience = 1484;
    EXPECT_EQ(rpgAdvance_RaiseStat(player, RPG_STAT_STRENGTH), 0);
    EXPECT_EQ(player->experience, 1484u);
    EXPECT_FLOAT_EQ(player->baseStats[RPG_STAT_STRENGTH], 99.0f);
    player->experience = 5000;
    ASSERT_EQ(rpgAdvance_RaiseStat(player, RPG_STAT_STRENGTH), 1);
    // At the maximum: refused, free of cost.
    const uint32_t left = player->experience;
    EXPECT_EQ(rpgAdvance_RaiseStat(player, RPG_STAT_STRENGTH), 0);
    EXPECT_EQ(player->experience, left);
    EXPECT_FLOAT_EQ(player->baseStats[RPG_STAT_STRENGTH], 100.0f);
    EXPECT_EQ(rpgAdvance_RaiseStat(player, 77), 0);
}

TEST_F(Advance, DisciplinesCostLessInTheClansOwnGroups)
{
    EXPECT_EQ(rpgAdvance_GetDisciplineCost(player, "mend"), -1);  // not known
    player->AddDiscipline("mend", 0);
    player->AddDiscipline("bolt", 0);
    EXPECT_EQ(rpgAdvance_GetDisciplineCost(player, "mend"), 600);  // opening the clan's group
    Base(RPG_STAT_STRENGTH, 30);
    EXPECT_EQ(rpgAdvance_GetDisciplineCost(player, "bolt"), 750);  // an outsider's group
    Base(RPG_STAT_STRENGTH, 10);
    EXPECT_EQ(rpgAdvance_GetDisciplineCost(player, "bolt"), -1);  // requirements unmet
    player->SetDisciplineLevel("mend", 2, 0);
    EXPECT_EQ(rpgAdvance_GetDisciplineCost(player, "mend"), 400);
    player->SetClanByName("pale");  // pays the outsider's price everywhere
    EXPECT_EQ(rpgAdvance_GetDisciplineCost(player, "mend"), 500);
    player->SetClanByName("tolvek");
    player->SetDisciplineLevel("mend", 4, 0);
    EXPECT_EQ(rpgAdvance_GetDisciplineCost(player, "mend"), -1);
    EXPECT_EQ(rpgAdvance_GetDisciplineCost(player, "nosuch"), -1);

    // Raising pays and opens the next of the group.
    player->SetDisciplineLevel("mend", 0, 0);
    player->experience = 200;
    ASSERT_EQ(rpgAdvance_RaiseDiscipline(player, "mend"), 1);
    EXPECT_EQ(player->experience, 60u);
    EXPECT_EQ(player->GetDisciplineLevel("mend"), 1);
    EXPECT_EQ(rpgAdvance_RaiseDiscipline(player, "mend"), 0);
    EXPECT_EQ(player->experience, 60u);
    EXPECT_EQ(player->GetDisciplineLevel("sight"), -1);
}

TEST_F(Advance, EachLevelCostsTheBaseTimesItsFactorAndTheClansCutDownToAWholeNumber)
{
    // Second disciplines of their groups, with an uneven base of 137: the
    // level factors 1.0, 1.4, 2.0, 4.0, 8.0, times 1.25 outside the clan's groups.
    KddWriter d;
    KddRow ward;
    ward.name = "ward";
    ward.group = "blood";
    ward.experienceCost = 137;
    d.Add(ward);
    KddRow push = ward;
    push.name = "push";
    push.group = "force";
    d.Add(push);
    rpgDiscipline_LoadEntriesText(d.text.data(), d.text.size());
    player->AddDiscipline("ward", 0);
    player->AddDiscipline("push", 0);
    struct Case {
        int32_t level;  // the level held; the cost is of the next
        int32_t own, outsider;
    } cases[] = {
        {-1, 137, 171},  // 137 x 1.25 = 171.25
        {0, 191, 239},   // 137 x 1.4 = 191.8; x 1.25 = 239.75
        {1, 274, 342},   // 137 x 2 = 274; x 1.25 = 342.5
        {2, 548, 685},
        {3, 1096, 1370},
        {4, -1, -1},
    };
    for (const Case& c : cases) {
        player->FindDiscipline("ward")->level = c.level;
        player->FindDiscipline("push")->level = c.level;
        EXPECT_EQ(rpgAdvance_GetDisciplineCost(player, "ward"), c.own) << c.level;
        EXPECT_EQ(rpgAdvance_GetDisciplineCost(player, "push"), c.outsider) << c.level;
    }
}

TEST_F(Advance, CostsComeOutAsTheDecimalFactorsReadAtTheTruncationEdges)
{
    // Bases whose product with 1.4 x 1.25 = 1.75 is whole: reckoned in float
    // each comes out a hair under and loses a point.
    KddWriter d;
    KddRow ward;
    ward.name = "ward";
    ward.group = "blood";
    d.Add(ward);
    KddRow push = ward;
    push.name = "push";
    push.group = "force";
    d.Add(push);
    rpgDiscipline_LoadEntriesText(d.text.data(), d.text.size());
    player->AddDiscipline("ward", 0);
    player->AddDiscipline("push", 0);
    struct Case {
        uint32_t base;
        int32_t level;  // the level held; the cost is of the next
        int32_t own, outsider;
    } cases[] = {
        {36, 0, 50, 63},     // 50.4; 63
        {52, 0, 72, 91},     // 72.8; 91
        {72, 0, 100, 126},   // 100.8; 126
        {248, 0, 347, 434},  // 347.2; 434
        {15, 0, 21, 26},     // 21; 26.25
        {5, 0, 7, 8},        // 7; 8.75
        {4, -1, 4, 5},       // 4 x 1.25 = 5
        {13, 1, 26, 32},     // 26; 32.5
        {214748364, 3, 1717986912, 2147483640},
        {214748365, 3, 1717986920, -1},  // past the largest cost
        {4294967295u, 3, -1, -1},
    };
    for (const Case& c : cases) {
        for (const char* name : {"ward", "push"}) {
            rpgDiscipline_FindEntry(name)->experienceCost = c.base;
            player->FindDiscipline(name)->level = c.level;
        }
        EXPECT_EQ(rpgAdvance_GetDisciplineCost(player, "ward"), c.own) << c.base;
        EXPECT_EQ(rpgAdvance_GetDisciplineCost(player, "push"), c.outsider) << c.base;
    }
    // Opening a group: (base + the group's cost) x 1.25, whole.
    player->AddDiscipline("mend", 0);
    player->AddDiscipline("bolt", 0);
    Base(RPG_STAT_STRENGTH, 30);
    rpgDiscipline_FindEntry("bolt")->experienceCost = 36;  // 536 x 1.25 = 670
    EXPECT_EQ(rpgAdvance_GetDisciplineCost(player, "bolt"), 670);
    rpgDiscipline_FindEntry("bolt")->experienceCost = 39;  // 539 x 1.25 = 673.75
    EXPECT_EQ(rpgAdvance_GetDisciplineCost(player, "bolt"), 673);
}

TEST_F(Advance, ARankFillsThePoolAndHealsTheLivingByItsGain)
{
    player->actorType = 0;
    player->maxHealth = 100.0f;
    player->health = 37.0f;
    Base(RPG_STAT_BLOODPOOL, 43.0f);
    Base(RPG_STAT_BLOOD, 5.0f);
    player->experience = player->totalExperience = 0;
    player->AwardExperience(5000);  // rank 1: 20 pool, 20 health
    EXPECT_EQ(player->GetRank(), 1u);
    EXPECT_FLOAT_EQ(player->baseStats[RPG_STAT_BLOODPOOL], 63.0f);
    EXPECT_FLOAT_EQ(player->stats[RPG_STAT_BLOOD], 63.0f);
    EXPECT_FLOAT_EQ(player->maxHealth, 120.0f);
    EXPECT_FLOAT_EQ(player->health, 57.0f);
    // A dead player's rank raises its maximum but brings no health back.
    player->actorFlags |= ACTOR_FLAG_DEAD;
    player->health = 0.0f;
    player->AwardExperience(5000);  // rank 2: 20 pool, 30 health
    EXPECT_EQ(player->GetRank(), 2u);
    EXPECT_FLOAT_EQ(player->maxHealth, 150.0f);
    EXPECT_FLOAT_EQ(player->health, 0.0f);
}

// On a host with storyteller moderation the storyteller's raises are
// free, and Shift takes a stat's point back instead, down to 1.
TEST_F(Advance, AModeratingStorytellerRaisesFreeAndShiftLowers)
{
    netGame.aPlayers[0].role = NETPLAYER_ROLE_SERVER;
    netGame.aPlayers[0].state = NETPLAYER_STATE_INGAME;
    netGame.aPlayers[0].pActor = player;
    netGame.gameFlags = NETGAME_FLAG_STMODERATION;
    Base(RPG_STAT_STRENGTH, 10);
    player->AddDiscipline("mend", 0);
    player->experience = 0;
    // Played, not told: the raise costs as ever.
    EXPECT_EQ(rpgAdvance_RaiseStat(player, RPG_STAT_STRENGTH), 0);
    netGame.bStorytellerMode = 1;
    ASSERT_EQ(rpgAdvance_RaiseStat(player, RPG_STAT_STRENGTH), 1);
    EXPECT_FLOAT_EQ(player->baseStats[RPG_STAT_STRENGTH], 11.0f);
    EXPECT_EQ(player->experience, 0u);
    ASSERT_EQ(rpgAdvance_RaiseDiscipline(player, "mend"), 1);
    EXPECT_EQ(player->GetDisciplineLevel("mend"), 0);   // learned
    EXPECT_EQ(player->experience, 0u);

    simControl_bShiftDown = 1;
    ASSERT_EQ(rpgAdvance_RaiseStat(player, RPG_STAT_STRENGTH), 1);
    EXPECT_FLOAT_EQ(player->baseStats[RPG_STAT_STRENGTH], 10.0f);
    Base(RPG_STAT_WITS, 1);
    EXPECT_EQ(rpgAdvance_RaiseStat(player, RPG_STAT_WITS), 0);
    EXPECT_FLOAT_EQ(player->baseStats[RPG_STAT_WITS], 1.0f);
    // Without moderation Shift changes nothing.
    netGame.gameFlags = 0;
    netGame.bStorytellerMode = 0;
    player->experience = 1000;
    ASSERT_EQ(rpgAdvance_RaiseStat(player, RPG_STAT_WITS), 1);
    EXPECT_FLOAT_EQ(player->baseStats[RPG_STAT_WITS], 2.0f);
    EXPECT_EQ(player->experience, 996u);
    simControl_bShiftDown = 0;
    netGame = NetGame{};
}

TEST_F(Advance, UndoPutsBackTheTurnsStartAsOftenAsAsked)
{
    Base(RPG_STAT_STRENGTH, 49);
    player->SetDisciplineLevel("mend", 0, 0);
    player->experience = 1000;
    rpgAdvance_Begin(player);
    ASSERT_EQ(rpgAdvance_pPlayer, player);
    ASSERT_EQ(rpgAdvance_RaiseStat(player, RPG_STAT_STRENGTH), 1);
    ASSERT_EQ(rpgAdvance_RaiseDiscipline(player, "mend"), 1);  // opens sight
    player->AddDiscipline("bolt", 0);
    ASSERT_NE(player->FindDiscipline("sight"), nullptr);
    for (int round = 0; round < 2; ++round) {
        rpgAdvance_Undo(player);
        EXPECT_EQ(player->experience, 1000u);
        EXPECT_FLOAT_EQ(player->baseStats[RPG_STAT_STRENGTH], 49.0f);
        EXPECT_EQ(player->GetDisciplineLevel("mend"), 0);
        EXPECT_EQ(player->FindDiscipline("bolt"), nullptr);
        // What the turn began with is there once, without the in-snapshot copies leaking.
        int n = 0;
        for (RpgDisciplineInstance* d = player->pDisciplines; d; d = d->pNext) {
            EXPECT_EQ(d->pOwner, player);
            ++n;
        }
        EXPECT_EQ(n, 2) << round;  // mend and the sight it opened before the turn
    }
    // The next turn: the party has no second member, so advancement ends.
    EXPECT_EQ(rpgAdvance_Next(), 0);
    EXPECT_EQ(rpgAdvance_pPlayer, nullptr);
    for (RpgDisciplineInstance* d = player->pDisciplines; d; d = d->pNext) EXPECT_EQ(d->reserved, 0u);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(Advance, APlayerDeletedDuringItsTurnHandsTheTurnOn)
{
    // Deleted mid-turn, a player takes its turn and snapshot with it: the
    // next member's turn begins (its snapshot, its undo), and with nobody
    // left advancement ends. The sanitizers watch for reads of the deleted.
    GamePlayer* first = static_cast<GamePlayer*>(Make("hero"));
    GamePlayer* second = static_cast<GamePlayer*>(Make("hero"));
    GamePlayer* third = static_cast<GamePlayer*>(Make("hero"));
    ASSERT_TRUE(first && second && third);
    for (GamePlayer* p : {first, second, third}) {
        ASSERT_TRUE(rpgParty.Add(p));
        p->SetDisciplineLevel("mend", 0, 0);
        p->experience = 1000;
    }
    rpgAdvance_Begin(first);
    ASSERT_EQ(rpgAdvance_pPlayer, first);
    ASSERT_EQ(rpgAdvance_RaiseDiscipline(first, "mend"), 1);
    first->Delete();
    ASSERT_EQ(rpgAdvance_pPlayer, second);
    EXPECT_EQ(rpgAdvance_snap.pPlayer, second);
    ASSERT_EQ(rpgAdvance_RaiseDiscipline(second, "mend"), 1);
    rpgAdvance_Undo(second);
    EXPECT_EQ(second->GetDisciplineLevel("mend"), 0);
    EXPECT_EQ(second->experience, 1000u);
    // One whose turn is still to come goes without touching the turn.
    third->Delete();
    EXPECT_EQ(rpgAdvance_pPlayer, second);
    // The last one goes: advancement is over.
    second->Delete();
    EXPECT_EQ(rpgAdvance_pPlayer, nullptr);
    EXPECT_EQ(rpgAdvance_snap.pPlayer, nullptr);
    EXPECT_EQ(rpgAdvance_snap.pDisciplines, nullptr);
    EXPECT_EQ(rpgAdvance_Next(), 0);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

}  // namespace
