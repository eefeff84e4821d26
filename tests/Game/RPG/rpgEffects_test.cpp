// The effect table and effect instances: reading "effects.ked", combining
// live instances, one-shots, ticks and expiry on game time, and the saved
// records of instances.

#include <cmath>
#include <cstdio>
#include <string>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/thingFixture.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Main/mainSave.h"
#include "Game/Net/netGame.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Sim/simControl.h"
#include "base/stdBytes.h"
#include "base/stdString.h"
#include "support/kedWriter.h"

namespace {

class Effects : public ThingTest {
protected:
    void SetUp() override
    {
        ThingTest::SetUp();
        rpgEffects_Shutdown();
        rpgEffects_bStartup = 1;  // started without a file: each test reads its own table
        KedWriter w;
        w.AddStandard();
        w.Comment("bonuses");
        w.Add({"ef_str_sum", "none", 0, "none", 3, 0, 5, 0, 0, 0, 0, {2, 3, 4, 5, 6, 7}});
        w.Add({"ef_str_min", "none", 0, "none", 3, 2, 3, 0, 0, 0, 0, {-2, -5, 2, 5, 0, 0}});
        w.Add({"ef_potion_str", "none", 0, "none", 1, 0, 5, 0, 0, 0, 0, {4, 0, 0, 0, 0, 0}});
        w.Add({"ef_poison", "none", 0, "none", 8, DAMAGE_POISON, 5, 0, 1000, 0, 0, {2, 4, 6, 8, 10, 12}});
        w.Add({"ef_speed", "none", 0, "none", 17, 0, 1, 0, 0, 0, 0, {0.5f, 1, 1, 1, 1, 1}});
        w.Add({"ef_cure", "none", 0, "none", 3, 2, 5, 0x4, 0, 0, 0, {-1, 0, 0, 0, 0, 0}});
        w.Add({"ef_unsaved", "none", 0, "none", 3, 3, 5, 0x100, 0, 0, 0, {1, 0, 0, 0, 0, 0}});
        w.Add({"ef_fear", "none", 0, "none", 25, 0, 5, 0, 0, 0, 0, {1, 1, 1, 1, 1, 1}});
        w.Add({"ef_side", "none", 0, "none", 35, 0, 2, 0, 0, 0, 0, {0, 0, 0, 0, 0, 0}});
        kept = rpgEffects_LoadText(w.text.data(), w.text.size());
        Templates({{"man", {{"type", "0"}}}, {"hero", {{"type", "7"}}}});
        actor = static_cast<GameActor*>(Make("man"));
        ASSERT_NE(actor, nullptr);
        actor->RecomputeStats();
    }
    void TearDown() override
    {
        if (actor) actor->Delete();
        rpgEffects_Shutdown();
        ThingTest::TearDown();
    }
    void Frame(uint32_t ms)
    {
        stdClock.gameTime += ms;
        actor->UpdateEffects();
    }

    int kept = 0;
    GameActor* actor = nullptr;
};

TEST_F(Effects, TableRowsAreReadAndBadRowsRefused)
{
    EXPECT_EQ(kept, rpgEffects_Count());
    const RpgEffect* e = rpgEffects_Find("EF_Poison");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, 8u);
    EXPECT_EQ(e->index, static_cast<uint32_t>(DAMAGE_POISON));
    EXPECT_EQ(e->tickPeriod, 1000u);
    EXPECT_FLOAT_EQ(e->levels[3], 8.0f);
    EXPECT_STREQ(e->scriptClass, "none");

    const std::string longName(40, 'x');
    struct Case {
        const char* what;
        std::string row;
        bool kept;
    } cases[] = {
        {"good, CRLF and tabs", "ef_new\tnone 2 none 3 0 5 10 0 1.5 2 1 2 3 4 5 6\r", true},
        {"duplicate name keeps the first", "ef_poison none 0 none 3 0 5 0 0 0 0 1 1 1 1 1 1", false},
        {"a field missing", "ef_short none 0 none 3 0 5 0 0 0 0 1 1 1 1 1", false},
        {"name longer than its field", longName + " none 0 none 3 0 5 0 0 0 0 1 1 1 1 1 1", false},
        {"stat index 19", "ef_bad1 none 0 none 2 19 5 0 0 0 0 1 1 1 1 1 1", false},
        {"soak index 10", "ef_bad2 none 0 none 6 10 5 0 0 0 0 1 1 1 1 1 1", false},
        {"type 41", "ef_bad3 none 0 none 41 0 5 0 0 0 0 1 1 1 1 1 1", false},
        {"combine rule 8", "ef_bad4 none 0 none 3 0 8 0 0 0 0 1 1 1 1 1 1", false},
        {"level not a number", "ef_bad5 none 0 none 3 0 5 0 0 0 0 nan 1 1 1 1 1", false},
        {"negative type", "ef_bad6 none 0 none -3 0 5 0 0 0 0 1 1 1 1 1 1", false},
        {"tick period beyond a day", "ef_bad7 none 0 none 8 0 5 0 999999999 0 0 1 1 1 1 1 1", false},
        {"comment", "// ef_comment none 0 none 3 0 5 0 0 0 0 1 1 1 1 1 1", false},
    };
    for (const Case& c : cases) {
        const int before = rpgEffects_Count();
        EXPECT_EQ(rpgEffects_LoadText(c.row.data(), c.row.size()), c.kept ? 1 : 0) << c.what;
        EXPECT_EQ(rpgEffects_Count(), before + (c.kept ? 1 : 0)) << c.what;
    }
    const RpgEffect* n = rpgEffects_Find("ef_new");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->iconColumn, 0u);  // a column of 2 or more shows in the first
    EXPECT_EQ(n->flags, 0x10u);
    EXPECT_FLOAT_EQ(n->levels[5], 6.0f);
    EXPECT_FLOAT_EQ(rpgEffects_Find("ef_poison")->levels[0], 2.0f);
}

// Every wound and heal of a creature adds "ef_increasefrenzy": a table whose
// frenzy wounds or heals would have each add the next without end (the first
// heal of the game never returned). Such a row is refused; the rest of the
// table reads and a heal goes by as with no frenzy in the table.
TEST_F(Effects, AFrenzyThatWoundsOrHealsIsRefused)
{
    for (uint32_t type : {7u, 8u, 9u, 10u, 1u}) {
        rpgEffects_Shutdown();
        rpgEffects_bStartup = 1;
        KedWriter w;
        w.Add({"ef_heal", "none", 0, "none", 9, 0, 5, 0, 0, 0, 0, {5, 5, 5, 5, 5, 5}});
        w.Add({"EF_IncreaseFrenzy", "none", 0, "none", type, type == 1 ? 8u : 0u, 5, 0, 100, 0, 0, {0, 1, 2, 3, 4, 5}});
        ASSERT_EQ(rpgEffects_LoadText(w.text.data(), w.text.size()), type == 1 ? 2 : 1) << type;
        EXPECT_NE(rpgEffects_Find("ef_heal"), nullptr) << type;
        EXPECT_EQ(rpgEffects_Find("ef_increasefrenzy") != nullptr, type == 1) << type;

        actor->SetHealth(10.0f, 0);
        actor->Heal(4.0f);
        EXPECT_NE(actor->AddEffectByValue("ef_heal", 0, 3.0f, 0, 0, 0, 0.0f), 0u) << type;
        Frame(250);
        EXPECT_FLOAT_EQ(actor->health, std::fmin(17.0f, actor->maxHealth)) << type;
        actor->DestroyEffects();
    }
}

TEST_F(Effects, LiveInstancesCombineByTheirRule)
{
    const float str = actor->baseStats[RPG_STAT_STRENGTH];
    const uint32_t a = actor->AddEffectByLevel("ef_str_sum", 0, 0, 0, 0, 0, 0.0f);
    const uint32_t b = actor->AddEffectByLevel("ef_str_sum", 0, 1, 0, 0, 0, 0.0f);
    EXPECT_FLOAT_EQ(actor->stats[RPG_STAT_STRENGTH], str + 5.0f);
    EXPECT_EQ(actor->RemoveEffect(b, 1), 1);
    EXPECT_FLOAT_EQ(actor->stats[RPG_STAT_STRENGTH], str + 2.0f);
    EXPECT_EQ(actor->GetEffectLevel(a), 0);
    EXPECT_EQ(actor->GetEffectLevel(b), -2);
    EXPECT_FLOAT_EQ(actor->GetEffectValue(b), 0.0f);

    // The minimum rule: penalties give the worst, bonuses give the neutral 0.
    const float sta = actor->baseStats[RPG_STAT_STAMINA];
    actor->AddEffectByLevel("ef_str_min", 0, 0, 0, 0, 0, 0.0f);
    actor->AddEffectByLevel("ef_str_min", 0, 1, 0, 0, 0, 0.0f);
    EXPECT_FLOAT_EQ(actor->stats[RPG_STAT_STAMINA], sta - 5.0f);
    actor->RemoveEffectsByType(3, 2, 999.0f, 1);
    actor->AddEffectByLevel("ef_str_min", 0, 2, 0, 0, 0, 0.0f);
    actor->AddEffectByLevel("ef_str_min", 0, 3, 0, 0, 0, 0.0f);
    EXPECT_FLOAT_EQ(actor->stats[RPG_STAT_STAMINA], sta);

    // An effect that removes: it takes the weaker or equal ones and adds nothing.
    actor->RemoveEffectsByType(3, 2, 999.0f, 1);
    actor->AddEffectByLevel("ef_str_min", 0, 0, 0, 0, 0, 0.0f);  // -2
    actor->AddEffectByLevel("ef_str_min", 0, 3, 0, 0, 0, 0.0f);  // +5
    EXPECT_EQ(actor->AddEffectByLevel("ef_cure", 0, 0, 0, 0, 0, 0.0f), 0u);
    EXPECT_FLOAT_EQ(actor->stats[RPG_STAT_STAMINA], sta);  // only the +5 is left; min with 0 is 0

    // Speed: neutral 1.0; 0.5 makes the actor hurt.
    EXPECT_FLOAT_EQ(actor->ComputeEffectsValue(17, 0), 1.0f);
    actor->AddEffectByLevel("ef_speed", 0, 0, 0, 0, 0, 0.0f);
    EXPECT_FLOAT_EQ(actor->moveScale, 0.5f);
    EXPECT_TRUE(actor->actorState & ACTOR_STATE_WOUNDED);

    EXPECT_EQ(actor->AddEffectByLevel("ef_nothing", 0, 0, 0, 0, 0, 0.0f), 0u);
}

TEST_F(Effects, AOneShotRaisesTheBaseOnceAndKeepsIt)
{
    const float str = actor->baseStats[RPG_STAT_STRENGTH];
    ASSERT_NE(actor->AddEffectByLevel("ef_potion_str", 0, 0, 0, 0, 0, 0.0f), 0u);
    EXPECT_FLOAT_EQ(actor->baseStats[RPG_STAT_STRENGTH], str + 4.0f);
    Frame(10);  // the applied one-shot ends at the next update
    Frame(10);
    EXPECT_EQ(actor->pEffects, nullptr);
    EXPECT_FLOAT_EQ(actor->baseStats[RPG_STAT_STRENGTH], str + 4.0f);
    EXPECT_FLOAT_EQ(actor->stats[RPG_STAT_STRENGTH], str + 4.0f);
}

TEST_F(Effects, APoisonTicksAtItsRateAndEndsOnGameTime)
{
    actor->maxHealth = actor->health = 100.0f;
    const uint32_t id = actor->AddEffectByLevel("ef_poison", 10000, 0, 0, 0, 0, 0.0f);
    ASSERT_NE(id, 0u);
    Frame(1);  // the first tick comes at the next update
    EXPECT_FLOAT_EQ(actor->health, 98.0f);
    Frame(500);
    EXPECT_FLOAT_EQ(actor->health, 98.0f);
    for (int i = 0; i < 9; ++i) Frame(1000);
    // Ticks at 1, 1001 ... 9001 after the start: ten of them, then it ends.
    EXPECT_FLOAT_EQ(actor->health, 80.0f);
    Frame(499);
    EXPECT_EQ(actor->FindEffect(id), nullptr);
    Frame(5000);
    EXPECT_FLOAT_EQ(actor->health, 80.0f);
}

TEST_F(Effects, APoisonSurvivesASaveWithItsTimeLeft)
{
    actor->maxHealth = actor->health = 100.0f;
    actor->AddEffectByLevel("ef_poison", 10000, 0, 0, 0, 0, 0.0f);
    actor->AddEffectByLevel("ef_unsaved", 0, 0, 0, 0, 0, 0.0f);
    Frame(1);
    for (int i = 0; i < 40; ++i) Frame(100);  // 4 s gone, five ticks made; the next is due in 1 s
    EXPECT_FLOAT_EQ(actor->health, 90.0f);
    StdByteWriter w;
    rpgEffects_SaveInstances(actor, w);
    rpgEffects_Save(w);

    // A later game: another clock, another actor.
    actor->DestroyEffects();
    rpgEffects_nNextId = 1;
    stdClock.gameTime = 500000;
    StdByteReader r(w.Data());
    ASSERT_EQ(rpgEffects_LoadInstances(actor, r), 1);
    ASSERT_EQ(rpgEffects_Load(r), 1);
    ASSERT_NE(actor->FindEffectByName("ef_poison"), nullptr);
    EXPECT_EQ(actor->FindEffectByName("ef_unsaved"), nullptr);
    EXPECT_EQ(actor->FindEffectByName("ef_poison")->expiry, 500000u + 5999u);
    EXPECT_GE(rpgEffects_nNextId, 3u);
    for (int i = 0; i < 59; ++i) Frame(100);
    EXPECT_FLOAT_EQ(actor->health, 80.0f);  // five more ticks: ten in all, as without the save
    Frame(100);
    EXPECT_EQ(actor->FindEffectByName("ef_poison"), nullptr);
    Frame(1000);
    EXPECT_FLOAT_EQ(actor->health, 80.0f);
}

// One saved instance record as the actor stream carries it.
void PutInstance(StdByteWriter& w, const char* name, uint32_t id, float value, uint32_t expiry, int scriptBytes)
{
    w.FixedString(name, 32);
    w.U32(expiry);
    w.U32(0);
    w.F32(200.0f);
    w.U32(id);
    w.U32(0);
    w.U32(0);
    w.I32(-1);
    w.F32(value);
    w.I32(0);
    w.F32(0.0f);
    w.U32(scriptBytes >= 0 ? 1 : 0);
    if (scriptBytes >= 0) {
        w.FixedString("SomeEffectScript", 32);
        w.U32(77);
        w.U32(static_cast<uint32_t>(scriptBytes));
        w.Zeros(static_cast<size_t>(scriptBytes));
    }
}

TEST_F(Effects, SavedRecordsOfUnknownOrBadInstancesAreSkippedInStep)
{
    StdByteWriter w;
    w.U32(4);
    PutInstance(w, "ef_gone", 40, 1.0f, 0, 24);     // unknown effect with script state
    PutInstance(w, "ef_str_sum", 41, NAN, 0, -1);   // a value that is not a number
    PutInstance(w, "ef_str_sum", 42, 3.0f, 0, 8);   // good, with a script state
    PutInstance(w, "ef_str_sum", 43, 1.0f, 0, -1);  // good
    w.U32(0xC0FFEE);                               // what follows in the stream
    StdByteReader r(w.Data());
    const float str = actor->baseStats[RPG_STAT_STRENGTH];
    {
        // Read from a location's state file while a restore enters the
        // slot's locations: the line names the file as the slot's own.
        stdString_Copy(mainSave_restoredSlot, sizeof mainSave_restoredSlot, "SaveGames\\SP2");
        const MainSaveReading reading("SaveGames\\__Current__\\location_0.ksw");
        testing::internal::CaptureStderr();
        ASSERT_EQ(rpgEffects_LoadInstances(actor, r), 1);
        const std::string err = testing::internal::GetCapturedStderr();
        mainSave_restoredSlot[0] = 0;
        EXPECT_NE(err.find("SaveGames/SP2/location_0.ksw(0): saved effect 1 (ef_str_sum) out of range, dropped"),
                  std::string::npos)
            << err;
    }
    EXPECT_EQ(mainSave_pReading, nullptr);
    EXPECT_EQ(r.U32(), 0xC0FFEEu);
    EXPECT_EQ(actor->FindEffect(40), nullptr);
    EXPECT_EQ(actor->FindEffect(41), nullptr);
    EXPECT_NE(actor->FindEffect(42), nullptr);
    EXPECT_FLOAT_EQ(actor->stats[RPG_STAT_STRENGTH], str + 4.0f);
    EXPECT_EQ(rpgEffects_nNextId, 44u);

    // Counts beyond the data and script states beyond their bound are refused.
    StdByteWriter big;
    big.U32(1000000);
    StdByteReader r2(big.Data());
    EXPECT_EQ(rpgEffects_LoadInstances(actor, r2), 0);
    StdByteWriter huge;
    huge.U32(1);
    PutInstance(huge, "ef_str_sum", 50, 1.0f, 0, 0);
    huge.PatchU32(huge.Size() - 4, 0xFFFFFFFFu);
    StdByteReader r3(huge.Data());
    EXPECT_EQ(rpgEffects_LoadInstances(actor, r3), 0);
    EXPECT_EQ(actor->FindEffect(50), nullptr);
}

TEST_F(Effects, ExpandingAndBlinking)
{
    const uint32_t forever = actor->AddEffectByLevel("ef_str_sum", 0, 0, 0, 0, 0, 0.0f);
    EXPECT_EQ(actor->ExpandEffect(forever, 3000, 1), 1);
    Frame(10);
    ASSERT_NE(actor->FindEffect(forever), nullptr);  // extending "forever" keeps it forever
    EXPECT_EQ(actor->FindEffect(forever)->expiry, 0u);
    EXPECT_EQ(actor->ExpandEffect(forever, 3000, 0), 1);
    EXPECT_EQ(actor->FindEffect(forever)->expiry, stdClock.gameTime + 3000);
    EXPECT_EQ(actor->ExpandEffect(999, 3000, 0), 0);

    stdClock.gameTime = 100000;
    const uint32_t timed = actor->AddEffectByLevel("ef_str_sum", 8000, 1, 0, 0, 0, 0.0f);
    Frame(1000);  // 7 s left: steady
    EXPECT_FLOAT_EQ(actor->FindEffect(timed)->iconAlpha, 200.0f);
    stdClock.gameTime = 105100 - 1;  // 2.9 s left, 100 ms into a period
    Frame(1);
    EXPECT_FLOAT_EQ(actor->FindEffect(timed)->iconAlpha, 0.0f);
    stdClock.gameTime = 105520 - 1;  // 20 ms into the next
    Frame(1);
    EXPECT_FLOAT_EQ(actor->FindEffect(timed)->iconAlpha, 120.0f);
}

// On a host, the actor the storyteller moves (the host's control, not the
// party's player) shrugs off a power that would drive its mind; the party's
// own player does not.
TEST_F(Effects, TheActorTheStorytellerMovesShrugsOffMindPowers)
{
    GamePlayer* hero = static_cast<GamePlayer*>(Make("hero"));
    ASSERT_NE(hero, nullptr);
    MakeHost();
    rpgParty.pCurrent = hero;
    SetCurrentControl(actor);
    const uint32_t id = actor->AddEffectByLevel("ef_fear", 5000, 0, hero->GetGUID(), 0, 0, 0.0f);
    EXPECT_NE(id, 0u);
    RpgEffectInstance* shrugged = actor->FindEffectByName("ef_fear");
    EXPECT_TRUE(!shrugged || !shrugged->IsLive());
    SetCurrentControl(hero);
    ASSERT_NE(hero->AddEffectByLevel("ef_fear", 5000, 0, actor->GetGUID(), 0, 0, 0.0f), 0u);
    RpgEffectInstance* felt = hero->FindEffectByName("ef_fear");
    ASSERT_NE(felt, nullptr);
    EXPECT_TRUE(felt->IsLive());
    SetCurrentControl(nullptr);
    rpgParty.pCurrent = nullptr;
    netGame = NetGame{};
    hero->Delete();
}

// A side effect names the team the bearer counts as; a side of 0 is team 0,
// not the lack of a side (which counts as 8).
TEST_F(Effects, ASideEffectMakesItsBearerAnAllyOfTheTeamItNames)
{
    GameActor* other = static_cast<GameActor*>(Make("man"));
    ASSERT_NE(other, nullptr);
    struct Case {
        int side;  // -1: no side effect
        uint8_t viewerTeam;
        int ally;
    } cases[] = {
        {-1, 0, 0}, {-1, 8, 1}, {0, 0, 1}, {0, 8, 0}, {3, 3, 1}, {3, 0, 0}, {10, 11, 1}, {11, 10, 1},
    };
    for (const Case& c : cases) {
        actor->DestroyEffects();
        actor->team = 5;
        other->team = c.viewerTeam;
        if (c.side >= 0) {
            ASSERT_NE(actor->AddEffectByValue("ef_side", 0, static_cast<float>(c.side), 0, 0, 0, 0.0f), 0u);
        }
        EXPECT_EQ(other->IsAlly(actor), c.ally) << "side " << c.side << ", team " << int(c.viewerTeam);
    }
    other->Delete();
}

TEST_F(Effects, ShutdownForgetsTheTableAndTheIds)
{
    actor->AddEffectByLevel("ef_str_sum", 0, 0, 0, 0, 0, 0.0f);
    actor->DestroyEffects();
    rpgEffects_Shutdown();
    EXPECT_EQ(rpgEffects_Count(), 0);
    EXPECT_EQ(rpgEffects_nNextId, 1u);
    rpgEffects_bStartup = 1;
    EXPECT_EQ(rpgEffects_Find("ef_str_sum"), nullptr);
}

}  // namespace

namespace {

TEST(EffectTable, TheSampleTableReadsWhole)
{
    rpgEffects_Shutdown();
    rpgEffects_bStartup = 1;
    std::FILE* f = std::fopen(CORVANE_SOURCE_DIR "/data/tree/Misc/effects.ked", "rb");
    ASSERT_NE(f, nullptr);
    std::string text;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
    size_t rows = 0;
    for (size_t at = 0; (at = text.find("\nef_", at)) != std::string::npos; ++at) ++rows;
    EXPECT_EQ(rpgEffects_LoadText(text.data(), text.size()), static_cast<int>(rows));
    EXPECT_NE(rpgEffects_Find("ef_poison"), nullptr);
    EXPECT_NE(rpgEffects_Find("ef_decreasefrenzyfast"), nullptr);
    rpgEffects_Shutdown();
}

}  // namespace
