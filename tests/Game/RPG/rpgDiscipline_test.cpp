// Disciplines: reading the group and discipline tables, requirements and
// targets, what an actor knows and learns, and casting in the sample level:
// the cost in blood, reload, range and the walk up, the cast motion's key
// frame, scrolls used up only when the cast goes ahead.

#include <cstring>
#include <iterator>
#include <string>

#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gameMotion.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/sampleLevelFixture.h"
#include "Game/RPG/rpgClan.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/Sim/simKeyframe.h"
#include "Game/Sim/simThing.h"
#include "Render/renderKeyframe.h"
#include "Render/renderMaterial.h"
#include "Render/renderModel.h"
#include "base/stdFile.h"
#include "platform/platFile.h"
#include "support/kadWriter.h"
#include "support/kddWriter.h"
#include "support/kedWriter.h"
#include "support/kmsWriter.h"
#include "support/kodWriter.h"
#include "support/motionModules.h"

namespace {

// Two groups: blood (mend on oneself, then sight, then a third) and force
// (a hostile bolt at enemies within 100 units, and a blast at a point).
struct Tables {
    std::string groups, disciplines;

    // Rows are built by copying an earlier one and changing what differs, so a change to mend
    // reaches sight and third, and a change to bolt reaches blast, unless the copy overwrites the
    // field.
    Tables()
    {
        KdgWriter g;
        // The order fixes the indexes the tests rely on: blood is 0 and force is 1. The two
        // numbers are the opening cost and the flags.
        g.Add({"blood", "discblood", 500, 0}).Add({"force", "discforce", 300, 0x1});
        groups = g.text;
        KddWriter d;
        KddRow mend;
        mend.name = "BloodMend";
        mend.group = "blood";
        // One value for each level from 0 to 4. At level 1 a cast costs 3 and reloads in 3000; at
        // level 2 it costs 4 and reloads in 2000.
        mend.costs = {2, 3, 4, 5, 6};
        mend.reloadTimes = {4000, 3000, 2000, 1000, 500};
        d.Add(mend);
        KddRow sight = mend;
        sight.name = "bloodsight";
        // A pair is a stat number and a bound, and the sign tells which kind: "-3" is an upper
        // bound that 3 meets and 3.5 does not, while the bolt's "20" is a lower one.
        sight.requirements[0] = {"7", "-3"};  // humanity at most 3
        d.Add(sight);
        KddRow third = mend;
        third.name = "bloodthird";
        d.Add(third);
        KddRow bolt;
        bolt.name = "bolt";
        bolt.group = "force";
        bolt.targetFlags = 0x28;
        bolt.range = 100.0f;
        bolt.costs = {4, 4, 4, 4, 4};
        bolt.requirements[0] = {"0", "20"};  // strength at least 20
        d.Add(bolt);
        KddRow blast = bolt;
        blast.name = "blast";
        blast.targetFlags = 0x2;
        // Clears the strength requirement copied from the bolt.
        blast.requirements[0] = {};
        d.Add(blast);
        disciplines = d.text;
    }
};

// The groups have to go in first, because a discipline whose group is not known is refused. The
// counts are not checked here; a test that depends on them calls the loaders itself.
void LoadTables(const Tables& t)
{
    rpgDiscipline_LoadGroupsText(t.groups.data(), t.groups.size());
    rpgDiscipline_LoadEntriesText(t.disciplines.data(), t.disciplines.size());
}

// Works on the tables alone, with no level or actors. Start-up answers 0 when the tables are
// already up, so the assertion also catches an earlier test that left them standing.
class DisciplineTables : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(rpgDiscipline_Startup(), 1); }
    void TearDown() override { rpgDiscipline_Shutdown(); }
};

TEST_F(DisciplineTables, GroupsAndDisciplinesAreReadInFileOrder)
{
    Tables t;
    EXPECT_EQ(rpgDiscipline_LoadGroupsText(t.groups.data(), t.groups.size()), 2);
    EXPECT_EQ(rpgDiscipline_LoadEntriesText(t.disciplines.data(), t.disciplines.size()), 5);
    // Group names are found whatever their case, as discipline names are.
    RpgDisciplineGroup* blood = rpgDiscipline_pGroups->FindGroup("BLOOD");
    ASSERT_NE(blood, nullptr);
    EXPECT_EQ(rpgDiscipline_pGroups->FindIndex("force"), 1);
    EXPECT_EQ(rpgDiscipline_pGroups->FindIndex("none"), -1);
    EXPECT_EQ(blood->openCost, 500u);
    EXPECT_EQ(rpgDiscipline_pGroups->GetGroup(1)->flags, 0x1u);
    // A pointer from GetGroup does not mean that a group was loaded: indexes 0 to 31 all name a
    // slot, and numGroups tells how many are in use.
    EXPECT_NE(rpgDiscipline_pGroups->GetGroup(31), nullptr);  // an empty slot
    EXPECT_EQ(rpgDiscipline_pGroups->GetGroup(32), nullptr);
    ASSERT_EQ(blood->numEntries, 3u);
    EXPECT_STREQ(blood->GetEntry(0)->name, "bloodmend");  // lower-cased
    EXPECT_STREQ(blood->GetEntry(2)->name, "bloodthird");
    // Entries behave differently from groups: an index past numEntries gives null.
    EXPECT_EQ(blood->GetEntry(3), nullptr);

    const RpgDisciplineEntry* bolt = rpgDiscipline_FindEntry("Bolt");
    ASSERT_NE(bolt, nullptr);
    EXPECT_EQ(bolt->targetFlags, 0x28u);
    EXPECT_FLOAT_EQ(bolt->range, 100.0f);
    EXPECT_EQ(bolt->numRequirements, 1u);
    // The link is to the very slot in the group table, so comparing pointers is enough.
    EXPECT_EQ(bolt->pGroup, rpgDiscipline_pGroups->GetGroup(1));
    const RpgDisciplineEntry* mend = rpgDiscipline_FindEntry("bloodmend");
    EXPECT_EQ(mend->costs[4], 6u);
    EXPECT_EQ(mend->reloadTimes[0], 4000u);
    EXPECT_EQ(mend->numRequirements, 0u);  // "-" pairs are no requirement
    // A name is cut to 31 characters before it is looked up.
    EXPECT_EQ(rpgDiscipline_FindEntry((std::string("bolt") + std::string(40, 'x')).c_str()), nullptr);
}

TEST_F(DisciplineTables, BadLinesAreRefusedWhole)
{
    Tables t;
    LoadTables(t);
    const int before = rpgDiscipline_CountEntries();
    KddRow good;
    good.name = "fresh";
    good.group = "blood";
    std::string row = kddWriter_Row(good);
    // Cutting at the last space drops the final field and leaves the rest of the row intact.
    std::string cut = row.substr(0, row.rfind(' '));  // 27 fields
    KddRow longName = good;
    longName.name = std::string(40, 'n');  // would run over its 32-byte field
    KddRow longScript = good;
    // 32 letters and a closing zero need 33 bytes, one more than a 32-byte field holds.
    longScript.scriptClass = std::string(32, 's');
    KddRow unknownGroup = good;
    unknownGroup.group = "nosuch";
    KddRow badMotion = good;
    badMotion.castMotion = 5;
    KddRow again = good;
    // The name is already taken by the bolt of the force group, while this row is for blood: a
    // name has to be unique across groups and regardless of case.
    again.name = "BOLT";
    // The first six each break one rule of a row. The last is the good row followed by 600 blanks
    // and a stray letter.
    const std::string cases[] = {cut,
                                 kddWriter_Row(longName),
                                 kddWriter_Row(longScript),
                                 kddWriter_Row(unknownGroup),
                                 kddWriter_Row(badMotion),
                                 kddWriter_Row(again),
                                 row + std::string(600, ' ') + "x"};
    // Each row is loaded by itself, so a count other than 0 points to one case, and the message
    // shows the start of its text.
    for (const std::string& c : cases) {
        std::string text = c + "\n";
        EXPECT_EQ(rpgDiscipline_LoadEntriesText(text.data(), text.size()), 0) << c.substr(0, 60);
    }
    // A refused row must leave nothing behind, neither an entry in the table nor a link in its
    // group, however late in the row the fault is found.
    EXPECT_EQ(rpgDiscipline_CountEntries(), before);
    EXPECT_EQ(rpgDiscipline_pGroups->FindGroup("blood")->numEntries, 3u);

    // A requirement on a stat past the last is left out; the row stays.
    KddRow farStat = good;
    farStat.requirements[1] = {"19", "5"};
    // This row has the name "fresh", as several refused ones had. That it loads now also shows
    // that none of them had taken the name.
    std::string text = kddWriter_Row(farStat) + "\n";
    EXPECT_EQ(rpgDiscipline_LoadEntriesText(text.data(), text.size()), 1);
    EXPECT_EQ(rpgDiscipline_FindEntry("fresh")->numRequirements, 0u);

    // Group lines: too few fields, an over-long name, a repeat, the 33rd group.
    std::string groups = "short icon 5\n" + std::string(40, 'g') + " icon 1 0\nblood icon 1 0\n";
    // None of the three lines counts, and the repeated "blood" is not taken as an update of the
    // group already there.
    EXPECT_EQ(rpgDiscipline_LoadGroupsText(groups.data(), groups.size()), 0);
    KdgWriter many;
    for (int i = 0; i < 40; ++i) many.Add({"g" + std::to_string(i)});
    // Two of the 32 slots are taken by blood and force, so 30 of the 40 new groups fit and the
    // last ten are refused.
    EXPECT_EQ(rpgDiscipline_LoadGroupsText(many.text.data(), many.text.size()), 30);
    EXPECT_EQ(rpgDiscipline_pGroups->numGroups, DISCIPLINE_MAXGROUPS);
}

TEST_F(DisciplineTables, AReloadLongerThanADayIsRefusedWithItsLine)
{
    // A reload past a day would end past what the game clock holds and
    // wrap round to no reload at all.
    Tables t;
    LoadTables(t);
    // 86400000 is 24 * 60 * 60 * 1000, a day in milliseconds, and is still kept; one more is
    // refused. The last value shows the wrap: added to a clock of 1000 in 32 bits, 4294967000
    // gives 704, a time already past.
    const struct {
        unsigned reload;
        bool kept;
    } cases[] = {{0, true}, {86400000, true}, {86400001, false}, {4294967000u, false}};
    std::string text = "; reloads\n";
    for (size_t i = 0; i < std::size(cases); ++i) {
        KddRow r;
        r.name = "reload" + std::to_string(i);
        r.group = "blood";
        // Just one of the five levels gets the value, and not the first, so a check of level 0
        // alone would let the long reloads through.
        r.reloadTimes[2] = cases[i].reload;
        text += kddWriter_Row(r) + "\n";
    }
    // The capture spans the load and nothing else, since refusals are reported on stderr while the
    // text is being read.
    testing::internal::CaptureStderr();
    EXPECT_EQ(rpgDiscipline_LoadEntriesText(text.data(), text.size()), 2);
    const std::string err = testing::internal::GetCapturedStderr();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = "reload" + std::to_string(i);
        EXPECT_EQ(rpgDiscipline_FindEntry(name.c_str()) != nullptr, cases[i].kept) << cases[i].reload;
        const std::string told = "game.kdd(" + std::to_string(i + 2) + "): reload time longer than a day, refused";
        EXPECT_EQ(err.find(told) != std::string::npos, !cases[i].kept) << told << "\n" << err;
    }
}

TEST_F(DisciplineTables, AFileWithoutGroupsLeavesNoDisciplines)
{
    Tables t;
    // The length is given by hand and has to match the text: nine characters and two newlines make
    // 11.
    EXPECT_EQ(rpgDiscipline_LoadGroupsText("; nothing\n\n", 11), 0);
    // With no group to join, each of the five rows is refused.
    EXPECT_EQ(rpgDiscipline_LoadEntriesText(t.disciplines.data(), t.disciplines.size()), 0);
    EXPECT_EQ(rpgDiscipline_FirstEntry(), nullptr);
    // Shutdown forgets everything; a new start-up begins empty.
    LoadTables(t);
    rpgDiscipline_Shutdown();
    EXPECT_EQ(rpgDiscipline_FindEntry("bolt"), nullptr);
    ASSERT_EQ(rpgDiscipline_Startup(), 1);
    EXPECT_EQ(rpgDiscipline_pGroups->numGroups, 0u);
    // A second start-up without a shutdown between them is turned down with 0.
    EXPECT_EQ(rpgDiscipline_Startup(), 0);
}

// ---------------------------------------------------------------------------
// Actors with disciplines in the sample level's hall.

class Disciplines : public SampleLevelTest {
protected:
    void SetUp() override
    {
        SampleLevelTest::SetUp();
        ASSERT_EQ(rpgDiscipline_Startup(), 1);
        // The temporary lives until the call returns, which is long enough for loaders that are
        // given pointers into its strings. The disciplines have to be in before a scroll is
        // placed, because the item points to its discipline through pScrollDiscipline.
        LoadTables(Tables());
        rpgEffects_Shutdown();
        rpgEffects_bStartup = 1;
        KedWriter k;
        // Casts take their cost through effects, blood by one and mana by the other. That is why
        // the tests call UpdateEffects before they read what was paid.
        k.Add({"ef_decreaseblood", "none", 0, "none", 1, RPG_STAT_BLOOD, 5, 0, 0, 0, 0, {0, 0, 0, 0, 0, 0}});
        k.Add({"ef_decreasemana", "none", 0, "none", 1, RPG_STAT_MANA, 5, 0, 0, 0, 0, {0, 0, 0, 0, 0, 0}});
        // Halves the cost of casting while it is on the actor.
        k.Add({"ef_thrift", "none", 0, "none", 31, 0, 1, 0, 0, 0, 0, {0.5f, 0, 0, 0, 0, 0}});
        rpgEffects_LoadText(k.text.data(), k.text.size());
        Templates({{"hero", sampleLevel_WalkerMods("7")},
                   {"man", sampleLevel_WalkerMods("0")},
                   {"scroll", {{"type", "1"}, {"item_type", "11"}, {"ITEM_SCROLLDISC", "bolt"}}}});
        // The cast is unchecked and relies on the template: type 7 is what makes a player here,
        // while the "man" template is type 0 and is used as a plain actor.
        hero = static_cast<GamePlayer*>(Place("hero", 40, 128));
        ASSERT_NE(hero, nullptr);
        simThing_FindFloors(w);
        // Without a side effect every actor counts as one of team 8's allies.
        hero->team = 1;
        // The limits have to be raised before the blood is set, since a limit of 0 leaves no room
        // for it.
        Limits(hero);
        Blood(hero, 10.0f);
        // 30 meets the bolt's requirement of at least 20. Base and current value are both written,
        // so working the one out from the other again does not lose it.
        hero->baseStats[RPG_STAT_STRENGTH] = hero->stats[RPG_STAT_STRENGTH] = 30.0f;
    }
    void TearDown() override
    {
        // The actors go with their effects before the tables do.
        simControl_pCurrentControl = nullptr;
        // Clearing the pointer afterwards keeps the base class's TearDown from meeting a world
        // that is already destroyed.
        if (w) w->Destroy();
        w = nullptr;
        rpgEffects_Shutdown();
        rpgDiscipline_Shutdown();
        // The cheat flags are global. A test that stops at a failed assertion would otherwise hand
        // them on to the next one.
        gameCheats_dwCasting = 0;
        SampleLevelTest::TearDown();
    }
    // A player made without a character sheet has limits of 0.
    static void Limits(GamePlayer* p)
    {
        for (int i = 0; i < ACTOR_NUMSTATS; ++i) p->SetStatMax(i, 1000.0f);
    }
    // The pool is set to 100 ahead of the blood, so the small amounts the tests use have room
    // under it. Base and current are both written, because an update of the effects starts from
    // the base.
    static void Blood(GameActor* a, float v)
    {
        a->SetBaseStat(RPG_STAT_BLOODPOOL, 100.0f, 0);
        a->SetStat(RPG_STAT_BLOODPOOL, 100.0f);
        a->SetBaseStat(RPG_STAT_BLOOD, v, 0);
        a->SetStat(RPG_STAT_BLOOD, v);
    }
    // Uses EXPECT because a function that returns a value cannot use googletest's ASSERT macros.
    // If the discipline could not be learnt the test is marked as failed and the result may be
    // null.
    RpgDisciplineInstance* Learn(GameActor* a, const char* name, int32_t level)
    {
        EXPECT_EQ(a->SetDisciplineLevel(name, level, 0), 1);
        return a->FindDiscipline(name);
    }
    // Team 3 stands against the hero's team 1. Tests that need a friend place one of these and set
    // its team to 1.
    GameActor* Foe(float x, float y)
    {
        auto* f = static_cast<GameActor*>(Place("man", x, y));
        simThing_FindFloors(w);
        f->team = 3;
        return f;
    }

    GamePlayer* hero = nullptr;
};

TEST_F(Disciplines, LearningOpensTheNextOfTheGroupAndLevelsAreClamped)
{
    // Two values mean that a discipline cannot be cast: -2 when the actor has no instance of it,
    // and -1 when it has one but has not learnt a level.
    EXPECT_EQ(hero->GetDisciplineLevel("bloodmend"), -2);
    EXPECT_EQ(hero->GetNextGroupDiscipline(rpgDiscipline_pGroups->FindGroup("blood"))->name,
              std::string("bloodmend"));
    // Adding makes the instance and no more: it stays at -1, marked unopened and without a hot
    // key, and the next of the group is not opened. That takes a level of 0 or above, as set
    // further down.
    RpgDisciplineInstance* mend = hero->AddDiscipline("bloodmend", 0);
    ASSERT_NE(mend, nullptr);
    EXPECT_EQ(hero->AddDiscipline("BLOODMEND", 0), mend);  // one instance per discipline
    EXPECT_EQ(mend->level, -1);
    EXPECT_EQ(mend->flags, DISCINST_FLAG_UNOPENED);
    EXPECT_EQ(mend->slot, -1);
    EXPECT_EQ(hero->FindDiscipline("bloodsight"), nullptr);

    EXPECT_EQ(hero->SetDisciplineLevel("bloodmend", 0, 0), 1);
    EXPECT_EQ(mend->flags & DISCINST_FLAG_UNOPENED, 0u);
    // Learning opens one step ahead. Sight appears at -1 without the unopened mark, and the third
    // discipline stays out until sight itself is learnt.
    RpgDisciplineInstance* sight = hero->FindDiscipline("bloodsight");
    ASSERT_NE(sight, nullptr);
    EXPECT_EQ(sight->level, -1);
    EXPECT_EQ(sight->flags & DISCINST_FLAG_UNOPENED, 0u);
    EXPECT_EQ(hero->FindDiscipline("bloodthird"), nullptr);
    // Sight is passed over because the hero already has an instance of it, learnt or not.
    EXPECT_EQ(hero->GetNextGroupDiscipline(mend->pEntry->pGroup)->name, std::string("bloodthird"));

    // Levels are held between -1 and 4, so 9 becomes 4 and -7 becomes -1. The instance stays at
    // -1; setting a low level does not remove it.
    hero->SetDisciplineLevel("bloodmend", 9, 0);
    EXPECT_EQ(mend->level, 4);
    hero->SetDisciplineLevel("bloodmend", -7, 0);
    EXPECT_EQ(mend->level, -1);
    EXPECT_EQ(hero->SetDisciplineLevel("nosuch", 1, 0), 0);

    // Hot-key slots choose the current discipline; an empty slot changes nothing.
    mend->slot = 2;
    // The answer tells whether the current discipline changed, so choosing the same slot again
    // gives 0, just as an empty slot or one out of range does.
    EXPECT_EQ(hero->SetCurrentDisciplineBySlot(2), 1);
    EXPECT_EQ(hero->pCurDiscipline, mend);
    EXPECT_EQ(hero->SetCurrentDisciplineBySlot(2), 0);
    EXPECT_EQ(hero->SetCurrentDisciplineBySlot(3), 0);
    EXPECT_EQ(hero->SetCurrentDisciplineBySlot(99), 0);
    EXPECT_EQ(hero->pCurDiscipline, mend);

    // Removal also clears the current discipline when it is the one removed; otherwise
    // pCurDiscipline would be left pointing at a destroyed instance.
    EXPECT_EQ(hero->RemoveDiscipline("bloodmend"), 1);
    EXPECT_EQ(hero->pCurDiscipline, nullptr);
    EXPECT_EQ(hero->RemoveDiscipline("bloodmend"), 0);
    EXPECT_EQ(hero->pDisciplines, sight);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(Disciplines, RequirementsHoldOnPlayersOnly)
{
    const RpgDisciplineEntry* sight = rpgDiscipline_FindEntry("bloodsight");
    struct Case {
        float humanity;
        bool meets;
    } cases[] = {{0, true}, {3, true}, {3.5f, false}, {10, false}};
    for (const Case& c : cases) {
        // The stat is written directly and no effects are updated before the check, so the base
        // value need not follow.
        hero->stats[RPG_STAT_HUMANITY] = c.humanity;
        EXPECT_EQ(sight->MeetsRequirements(hero), c.meets) << c.humanity;
    }
    // Bit 0x2 lifts the requirements: humanity is still 10 from the last case, which fails without
    // it.
    gameCheats_dwCasting = 0x2;
    EXPECT_TRUE(sight->MeetsRequirements(hero));
    gameCheats_dwCasting = 0;
    // The same humanity of 10 that stops the hero does not stop an actor who is not a player.
    GameActor* man = Foe(100, 128);
    man->stats[RPG_STAT_HUMANITY] = 10;
    EXPECT_TRUE(sight->MeetsRequirements(man));
}

TEST_F(Disciplines, CastingNeedsTheBloodTheLevelCostsAfterEffects)
{
    RpgDisciplineInstance* mend = Learn(hero, "bloodmend", 1);  // costs 3
    Blood(hero, 2.0f);
    EXPECT_FALSE(hero->CanCastDiscipline(mend));
    // The cost of 3 comes to 1.5 at half, which 2 blood covers and 1 does not. The effect stays on
    // for the rest of the test.
    hero->AddEffectByLevel("ef_thrift", 0, 0, 0, 0, 0, 0.0f);  // costs half
    EXPECT_TRUE(hero->CanCastDiscipline(mend));
    Blood(hero, 1.0f);
    EXPECT_FALSE(hero->CanCastDiscipline(mend));
    // Bit 0x1 lifts the cost, as bit 0x2 lifts the requirements.
    gameCheats_dwCasting = 0x1;
    EXPECT_TRUE(hero->CanCastDiscipline(mend));
    gameCheats_dwCasting = 0;
    Blood(hero, 10.0f);

    // What else keeps a discipline from being cast.
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing: each gets the
        // player and the instance and sets up a single obstacle.
        void (*set)(GamePlayer*, RpgDisciplineInstance*);
    } cases[] = {
        {"cannot cast", [](GamePlayer* p, RpgDisciplineInstance*) { p->actorFlags |= ACTOR_FLAG_CANNOTCAST; }},
        {"beheaded", [](GamePlayer* p, RpgDisciplineInstance*) { p->actorState |= ACTOR_STATE_BEHEADED; }},
        {"reloading", [](GamePlayer*, RpgDisciplineInstance* d) { d->reloadUntil = stdClock.gameTime + 1; }},
        {"not learned", [](GamePlayer*, RpgDisciplineInstance* d) { d->level = -1; }},
        {"restricted", [](GamePlayer* p, RpgDisciplineInstance* d) {
             // Neither half blocks the cast by itself: the actor has to be restricted and the
             // discipline marked as not for restricted casters. The mark goes on the table entry,
             // which is shared by every instance of that discipline, so the loop has to take it
             // off again.
             p->actorFlags |= ACTOR_FLAG_RESTRICTEDCAST;
             d->pEntry->targetFlags |= DISCIPLINE_TARGET_NOTRESTRICTED;
         }},
    };
    for (const Case& c : cases) {
        c.set(hero, mend);
        EXPECT_FALSE(hero->CanCastDiscipline(mend)) << c.what;
        hero->actorFlags &= ~(ACTOR_FLAG_CANNOTCAST | ACTOR_FLAG_RESTRICTEDCAST);
        hero->actorState &= ~ACTOR_STATE_BEHEADED;
        mend->reloadUntil = 0;
        mend->level = 1;
        mend->pEntry->targetFlags &= ~DISCIPLINE_TARGET_NOTRESTRICTED;
        // Castable once more after the reset, which shows that the obstacle alone made the
        // difference and that the next case starts from a castable state.
        EXPECT_TRUE(hero->CanCastDiscipline(mend)) << c.what;
    }
}

TEST_F(Disciplines, TargetsByKindSideRangeAndDeath)
{
    const RpgDisciplineEntry* bolt = rpgDiscipline_FindEntry("bolt");
    // The hero stands at x 40 and the bolt reaches 100, so a foe at 120 is in range and one at 200
    // is not.
    GameActor* foe = Foe(120, 128);   // 80 away
    GameActor* far = Foe(200, 128);   // 160 away
    // 72 units away and so well within range; its team is the one thing that rules it out.
    GameActor* friendly = Foe(40, 200);
    friendly->team = 1;
    EXPECT_TRUE(bolt->CanTarget(hero, foe));
    EXPECT_FALSE(bolt->CanTarget(hero, far));
    EXPECT_FALSE(bolt->CanTarget(hero, friendly));
    EXPECT_FALSE(bolt->CanTarget(hero, nullptr));
    foe->actorFlags |= ACTOR_FLAG_ACTIVATENPC;
    EXPECT_FALSE(bolt->CanTarget(hero, foe));
    foe->actorFlags &= ~ACTOR_FLAG_ACTIVATENPC;
    foe->actorFlags |= ACTOR_FLAG_NOCLICK;
    EXPECT_FALSE(bolt->CanTarget(hero, foe));  // hostile casts at such actors only on a host
    MakeHost();
    EXPECT_TRUE(bolt->CanTarget(hero, foe));
    // Puts the network state back to that of a game without a host, so the checks below do not run
    // as one.
    netGame = NetGame{};
    foe->actorFlags &= ~ACTOR_FLAG_NOCLICK;
    foe->actorFlags |= ACTOR_FLAG_DEAD;
    EXPECT_FALSE(bolt->CanTarget(hero, foe));  // the dead need their own flag
    GameItem* scroll = static_cast<GameItem*>(Place("scroll", 60, 128));
    EXPECT_FALSE(bolt->CanTarget(hero, scroll));
    RpgDisciplineEntry* mend = rpgDiscipline_FindEntry("bloodmend");
    // This replaces the entry's flags in place rather than adding to them, so mend now accepts
    // items and the dead. The tables are loaded anew for each test, so the change does not last.
    mend->targetFlags = DISCIPLINE_TARGET_ITEMS | DISCIPLINE_TARGET_DEAD;
    EXPECT_TRUE(mend->CanTarget(hero, scroll));
    EXPECT_FALSE(mend->CanTarget(hero, foe));  // a dead non-player that has not faded as actors do
    // The foe is still dead from above. The fade time is all that changes between the two checks,
    // and it turns the answer round.
    foe->fadeTime = stdClock.gameTime + 1000;
    EXPECT_TRUE(mend->CanTarget(hero, foe));
}

TEST_F(Disciplines, ASelfCastWithoutMotionPaysAtOnceAndReloads)
{
    RpgDisciplineInstance* mend = Learn(hero, "bloodmend", 2);  // costs 4, reloads 2000
    ASSERT_TRUE(hero->SetCurrentDiscipline(mend));
    // Without an instance in the call the hero's current discipline is cast.
    EXPECT_EQ(hero->ActionCast(nullptr, nullptr, nullptr, 0, nullptr), ACTION_RESULT_STARTED);
    rpgEffects_bStartup = 1;
    hero->UpdateEffects();
    EXPECT_FLOAT_EQ(hero->stats[RPG_STAT_BLOOD], 6.0f);
    EXPECT_EQ(mend->useCount, 1u);
    EXPECT_EQ(mend->reloadUntil, stdClock.gameTime + 2000);
    EXPECT_EQ(hero->pActionItem, nullptr);  // applied once
    // Reloading: refused, and nothing is paid.
    EXPECT_EQ(hero->ActionCast(nullptr, nullptr, nullptr, 0, nullptr), ACTION_RESULT_FAILED);
    // The clock lands exactly on reloadUntil, and the cast goes: the reload is over when that time
    // is reached, not one tick later.
    stdClock.gameTime += 2000;
    EXPECT_EQ(hero->ActionCast(nullptr, nullptr, nullptr, 0, nullptr), ACTION_RESULT_STARTED);
    hero->UpdateEffects();
    // Two casts at 4 each take the blood from 10 to 2. The refused one between them took nothing.
    EXPECT_FLOAT_EQ(hero->stats[RPG_STAT_BLOOD], 2.0f);
    // A human pays in mana.
    stdClock.gameTime += 2000;
    // The 2 blood left would not pay for another cast of 4, so this one can go ahead only if both
    // the check and the payment turn to mana: 20 less 4 is 16.
    hero->actorType = 2;
    hero->SetBaseStat(RPG_STAT_MANAPOOL, 50.0f, 0);
    hero->SetStat(RPG_STAT_MANAPOOL, 50.0f);
    hero->SetBaseStat(RPG_STAT_MANA, 20.0f, 0);
    hero->SetStat(RPG_STAT_MANA, 20.0f);
    EXPECT_EQ(hero->ActionCast(nullptr, nullptr, nullptr, 0, nullptr), ACTION_RESULT_STARTED);
    hero->UpdateEffects();
    EXPECT_FLOAT_EQ(hero->stats[RPG_STAT_MANA], 16.0f);
    EXPECT_FLOAT_EQ(hero->stats[RPG_STAT_BLOOD], 2.0f);
}

TEST_F(Disciplines, ARefusedCastChangesNothing)
{
    RpgDisciplineInstance* bolt = Learn(hero, "bolt", 0);
    GameActor* foe = Foe(120, 128);
    GameActor* friendly = Foe(40, 200);
    friendly->team = 1;
    hero->SetCurrentDiscipline(bolt);
    // It walks; each refused cast leaves the walk, the reload and the blood.
    ASSERT_EQ(hero->ActionMove({200, 200, 0}, hero->FindFloor({200, 200, 0}), 0), ACTION_RESULT_STARTED);
    struct Case {
        const char* what;
        GameThing* target;
        float blood;
        uint32_t flags;
        uint32_t result;
    } cases[] = {
        {"too little blood", foe, 3.0f, 0, ACTION_RESULT_FAILED},
        {"a friend", friendly, 10.0f, 0, ACTION_RESULT_FAILED},
        {"no target", nullptr, 10.0f, 0, ACTION_RESULT_FAILED},
    };
    // The bolt costs 4, so 3 blood is too little. The friend is 72 units away, within range, and
    // is refused for its side. The order matters inside ActionCast: if it stopped the walk before
    // all its checks had passed, a refused cast would leave the hero standing.
    for (const Case& c : cases) {
        Blood(hero, c.blood);
        EXPECT_EQ(hero->ActionCast(c.target, nullptr, nullptr, c.flags, nullptr), c.result) << c.what;
        EXPECT_EQ(hero->actionMode, ACTION_MOVE) << c.what;
        EXPECT_TRUE(hero->IsMoving()) << c.what;
        EXPECT_EQ(bolt->reloadUntil, 0u) << c.what;
        EXPECT_FLOAT_EQ(hero->stats[RPG_STAT_BLOOD], c.blood) << c.what;
    }
    // While busy the answer is busy.
    hero->busyUntil = stdClock.gameTime + 500;
    // The foe is in range and the last case left 10 blood, so being busy is the one thing in the
    // way. The separate answer lets a caller tell "not now" from "not at all".
    EXPECT_EQ(hero->ActionCast(foe, nullptr, nullptr, 0, nullptr), ACTION_RESULT_BUSY);
    EXPECT_EQ(hero->actionMode, ACTION_MOVE);
    hero->busyUntil = 0;
    // Nothing current and nothing given: nothing to cast.
    hero->SetCurrentDiscipline(nullptr);
    EXPECT_EQ(hero->ActionCast(foe, nullptr, nullptr, 0, nullptr), ACTION_RESULT_FAILED);
}

TEST_F(Disciplines, ATargetOutOfRangeIsWalkedUpToUnlessOnlyInReach)
{
    RpgDisciplineInstance* bolt = Learn(hero, "bolt", 0);
    GameActor* foe = Foe(141, 128);  // one unit beyond the range
    hero->SetCurrentDiscipline(bolt);
    // With this flag a target out of reach is a failure, and the hero does not set off.
    EXPECT_EQ(hero->ActionCast(foe, nullptr, nullptr, ACTION_FLAG_ONLYINREACH, nullptr), ACTION_RESULT_FAILED);
    EXPECT_EQ(hero->actionMode, ACTION_NONE);
    EXPECT_EQ(hero->ActionCast(foe, nullptr, nullptr, 0, nullptr), ACTION_RESULT_STARTED);
    EXPECT_EQ(hero->actionMode, ACTION_CASTAPPROACH);
    EXPECT_EQ(hero->actionTarget, foe->guid);
    EXPECT_TRUE(hero->IsMoving());
    // Stops after 100 frames, about 3.3 seconds, so a walk that never arrives fails the checks
    // below instead of hanging the test.
    for (int i = 0; i < 100 && hero->actionMode == ACTION_CASTAPPROACH; ++i) Frame(0.033f);
    // In range it casts: the bolt is paid for.
    hero->UpdateEffects();
    EXPECT_EQ(bolt->useCount, 1u);
    EXPECT_FLOAT_EQ(hero->stats[RPG_STAT_BLOOD], 6.0f);
    EXPECT_TRUE(rpgDiscipline_FindEntry("bolt")->InRange(hero->matrix.pos, foe->matrix.pos));
    // An approach whose target goes away ends.
    bolt->reloadUntil = 0;
    // The hero has walked a short way from x 40 at y 128, so a foe at y 240 is about 112 away and
    // again calls for an approach. The cleared reload and the 6 blood left allow a second bolt at
    // 4.
    GameActor* other = Foe(40, 240);
    other->team = 3;
    ASSERT_EQ(hero->ActionCast(other, nullptr, nullptr, 0, nullptr), ACTION_RESULT_STARTED);
    ASSERT_EQ(hero->actionMode, ACTION_CASTAPPROACH);
    other->Destroy(0);
    // The approach notices the missing target when the action is next updated, not when the target
    // is destroyed, so a frame has to run. It then drops both the mode and the discipline held for
    // the cast.
    Frame(0.3f);
    EXPECT_EQ(hero->actionMode, ACTION_NONE);
    EXPECT_EQ(hero->pActionItem, nullptr);
}

TEST_F(Disciplines, AtAPointTheCastTakesTheThingsPosition)
{
    RpgDisciplineInstance* blast = Learn(hero, "blast", 0);
    GameActor* foe = Foe(120, 140);
    // A discipline cast at a point needs either a point or a thing to take one from.
    EXPECT_EQ(hero->ActionCast(nullptr, nullptr, blast, 0, nullptr), ACTION_RESULT_FAILED);
    const Vector3 p = {100, 60, 0};
    EXPECT_EQ(hero->ActionCast(nullptr, &p, blast, 0, nullptr), ACTION_RESULT_STARTED);
    EXPECT_FLOAT_EQ(hero->actionPoint.x, 100.0f);
    blast->reloadUntil = 0;
    // Given both, the thing wins: the y of 140 is the foe's, not the 60 of the point. Its position
    // is copied and no target is kept, so the cast would not follow the foe if it moved.
    EXPECT_EQ(hero->ActionCast(foe, &p, blast, 0, nullptr), ACTION_RESULT_STARTED);
    EXPECT_FLOAT_EQ(hero->actionPoint.y, 140.0f);
    EXPECT_EQ(hero->actionTarget, 0u);
}

TEST_F(Disciplines, AScrollIsUsedUpOnlyWhenItsCastGoesAhead)
{
    GameActor* foe = Foe(120, 128);
    auto* scroll = static_cast<GameItem*>(Place("scroll", 60, 128));
    ASSERT_NE(scroll->pScrollDiscipline, nullptr);
    // A scroll lying about is not the caster's.
    EXPECT_EQ(hero->ActionCast(foe, nullptr, nullptr, 0, scroll), ACTION_RESULT_FAILED);
    ASSERT_EQ(hero->PickUpItem(scroll, 0), 1);

    // The target goes before the key frame: the cast ends, the scroll stays.
    RpgDisciplineInstance* d = rpgDiscipline_MakeItemInstance(scroll->pScrollDiscipline, scroll, hero);
    ASSERT_NE(d, nullptr);
    // The flags make this a borrowed discipline: it costs nothing, belongs to the item and goes
    // when the cast ends, so it does not join what the hero has learnt.
    EXPECT_EQ(d->flags, DISCINST_FLAG_TEMPORARY | DISCINST_FLAG_FREE | DISCINST_FLAG_FROMITEM);
    hero->actionMode = ACTION_CAST;
    hero->SetActionDiscipline(d);
    hero->SetActionTarget(foe);
    foe->Destroy(0);
    // The target is looked for again at this point, not just when the cast starts, and finding it
    // gone ends the cast before the scroll is used up.
    hero->ApplyDisciplineCast();
    EXPECT_FALSE(scroll->IsDestroyed());
    EXPECT_EQ(hero->actionMode, ACTION_NONE);
    EXPECT_EQ(hero->pActionItem, nullptr);

    // Cast at a target that stays: used up, and free of blood.
    GameActor* foe2 = Foe(120, 160);
    // The hero has not learnt the bolt; the scroll supplies it. The foe is about 86 units away, so
    // the cast goes off at once without a walk.
    EXPECT_EQ(hero->ActionCast(foe2, nullptr, nullptr, 0, scroll), ACTION_RESULT_STARTED);
    EXPECT_TRUE(scroll->IsDestroyed());
    hero->UpdateEffects();
    EXPECT_FLOAT_EQ(hero->stats[RPG_STAT_BLOOD], 10.0f);
    EXPECT_EQ(hero->pActionItem, nullptr);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// ---------------------------------------------------------------------------
// The cast motion: the discipline takes effect at its key frame.

class CastMotion : public Disciplines {
protected:
    void SetUp() override
    {
        // The motion modules and the files in memory have to be ready before the base class sets
        // up the level and any caster is placed, because a placed actor loads its model and motion
        // set.
        ASSERT_TRUE(motionModules_Startup());
        // Dropping the flag first makes the start-up run in full even if an earlier test left it
        // raised.
        simKeyframe_bStartup = 0;
        simKeyframe_Startup();
        std::vector<uint8_t> kod = kodWriter_Write(kodWriter_MakeStrip());
        platFile_AddMemoryFile("3D/Models/body.kod", kod.data(), kod.size());
        // "spell" lasts 30 frames and applies the cast at frame 15; a
        // modder's "spell" of the same length lacks the frame that applies it.
        SpellMotion("spell", "caster", 15.0f, 6);
        // Tag 7 in place of 6 is what makes this the motion that does not apply the cast. Its
        // frame and animation name differ too, but the length stays at 30 frames.
        SpellMotion("wave", "waver", 20.0f, 7);
        Disciplines::SetUp();
        Templates({{"caster", {{"type", "7"}, {"model", "body.kod"}, {"motionset", "caster"}}},
                   {"waver", {{"type", "7"}, {"model", "body.kod"}, {"motionset", "waver"}}}});
    }
    void TearDown() override
    {
        // The actors and their mixers go first, while the key frame callback and the motion
        // modules they use are still there.
        Disciplines::TearDown();
        renderKeyframe_SetKeyTagCallback(nullptr);
        simKeyframe_bStartup = 0;
        motionModules_Shutdown();
    }
    // A motion set whose "spell" is the animation, 30 frames long with one tag.
    static void SpellMotion(const char* pAnim, const char* pSet, float tagFrame, uint32_t tag)
    {
        KadAnimation spell;
        spell.duration = 30.0f;
        spell.tags.push_back({tagFrame, tag});
        std::vector<uint8_t> anim = kadWriter_Write(spell);
        platFile_AddMemoryFile((std::string("3D/Anims/") + pAnim + ".kad").c_str(), anim.data(), anim.size());
        KmsWriter k;
        // Both sets call the motion "spell", the name the cast asks for; the animation behind it
        // is what differs.
        k.Motion("spell", pAnim, {});
        platFile_AddMemoryFile((std::string("3D/Motions/") + pSet + ".kms").c_str(), k.text.data(), k.text.size());
    }
    // A caster with 10 blood who knows Blood Mend at level 0 (it costs 2).
    GamePlayer* Caster(RpgDisciplineInstance** ppMend, const char* pTemplate = "caster")
    {
        auto* caster = static_cast<GamePlayer*>(Place(pTemplate, 60, 60));
        EXPECT_NE(caster, nullptr);
        // Without a mixer the tests could not advance the motion, so this reports the cause here
        // instead of failing on a null pointer later. It returns before ppMend is written, so a
        // test has to check the caster before it uses the instance.
        if (!caster || !caster->pRenderModel || !caster->pRenderModel->pMixer) {
            ADD_FAILURE() << "the caster has no motions";
            return nullptr;
        }
        Limits(caster);
        Blood(caster, 10.0f);
        *ppMend = Learn(caster, "bloodmend", 0);
        return caster;
    }
};

TEST_F(CastMotion, TheBloodFallsAtTheKeyFrameNotBefore)
{
    RpgDisciplineInstance* mend = nullptr;
    GamePlayer* caster = Caster(&mend);
    ASSERT_NE(caster, nullptr);
    EXPECT_EQ(caster->ActionCast(nullptr, nullptr, mend, 0, nullptr), ACTION_RESULT_STARTED);
    EXPECT_EQ(caster->actionMode, ACTION_CAST);
    // The caster is busy for the whole motion, not just up to the key frame at half a second,
    // which is why the second cast below gets the busy answer.
    EXPECT_EQ(caster->busyUntil, stdClock.gameTime + 1000);  // 30 frames at 30 a second
    EXPECT_EQ(caster->ActionCast(nullptr, nullptr, mend, 0, nullptr), ACTION_RESULT_BUSY);
    // 0.4 seconds is frame 12, short of the tag at frame 15. The next step brings it to 0.6
    // seconds, frame 18, and passes the tag once.
    caster->pRenderModel->pMixer->Advance(0.4f);
    caster->UpdateEffects();
    EXPECT_FLOAT_EQ(caster->stats[RPG_STAT_BLOOD], 10.0f);
    EXPECT_EQ(mend->useCount, 0u);
    caster->pRenderModel->pMixer->Advance(0.2f);
    caster->UpdateEffects();
    EXPECT_FLOAT_EQ(caster->stats[RPG_STAT_BLOOD], 8.0f);
    EXPECT_EQ(mend->useCount, 1u);
    // The rest of the motion applies nothing more.
    caster->pRenderModel->pMixer->Advance(0.5f);
    caster->UpdateEffects();
    EXPECT_FLOAT_EQ(caster->stats[RPG_STAT_BLOOD], 8.0f);
}

TEST_F(CastMotion, ACastIsOverOnceItsMotionHasPlayedOut)
{
    RpgDisciplineInstance* mend = nullptr;
    GamePlayer* caster = Caster(&mend);
    ASSERT_NE(caster, nullptr);
    const uint32_t t0 = stdClock.gameTime;
    ASSERT_EQ(caster->ActionCast(nullptr, nullptr, mend, 0, nullptr), ACTION_RESULT_STARTED);
    // Before its key frame the cast runs whatever the time.
    stdClock.gameTime = t0 + 1000;
    // The clock and the mixer are moved separately here. The time is up but the animation has not
    // advanced, so the cast is still not applied, and time alone must not end it.
    caster->UpdateAction();
    EXPECT_EQ(caster->actionMode, ACTION_CAST);
    stdClock.gameTime = t0;
    caster->pRenderModel->pMixer->Advance(0.6f);
    ASSERT_EQ(mend->useCount, 1u);
    // Applied, it still plays out its motion; then the caster stands idle,
    // as one does after any other order it has carried out.
    stdClock.gameTime = t0 + 999;
    // One millisecond before busyUntil the cast still holds the caster, although it was applied
    // long before. It takes both the applied cast and the elapsed time to end the action.
    caster->UpdateAction();
    EXPECT_EQ(caster->actionMode, ACTION_CAST);
    stdClock.gameTime = t0 + 1000;
    caster->UpdateAction();
    EXPECT_EQ(caster->actionMode, ACTION_NONE);
    EXPECT_EQ(caster->FindDiscipline("bloodmend"), mend) << "the learnt discipline stays";
}

// A cast motion without the frame that applies the cast has nothing to
// wait for: the cast takes effect as it starts, as one without a motion
// does, and the caster plays the motion out and stands idle; before, it
// stayed casting for good, its reload spent and nothing cast or paid.
TEST_F(CastMotion, AMotionWithoutTheApplyingFrameCastsAtOnceAndPlaysOut)
{
    RpgDisciplineInstance* mend = nullptr;
    GamePlayer* caster = Caster(&mend, "waver");
    ASSERT_NE(caster, nullptr);
    const uint32_t t0 = stdClock.gameTime;
    ASSERT_EQ(caster->ActionCast(nullptr, nullptr, mend, 0, nullptr), ACTION_RESULT_STARTED);
    caster->UpdateEffects();
    EXPECT_FLOAT_EQ(caster->stats[RPG_STAT_BLOOD], 8.0f);
    EXPECT_EQ(mend->useCount, 1u);
    // Already empty when ActionCast returns, which shows that the cast was applied on starting.
    // The mode stays ACTION_CAST all the same, so from here the clock alone decides when it ends.
    EXPECT_EQ(caster->pActionItem, nullptr);
    EXPECT_EQ(caster->actionMode, ACTION_CAST);
    EXPECT_EQ(caster->busyUntil, t0 + 1000) << "the motion plays out";
    // Plays the whole motion, including tag 7 at frame 20, to show that neither that tag nor the
    // end of the motion applies the cast a second time.
    caster->pRenderModel->pMixer->Advance(1.1f);
    caster->UpdateEffects();
    EXPECT_FLOAT_EQ(caster->stats[RPG_STAT_BLOOD], 8.0f) << "applied once";
    stdClock.gameTime = t0 + 1000;
    caster->UpdateAction();
    EXPECT_EQ(caster->actionMode, ACTION_NONE);
    EXPECT_EQ(caster->FindDiscipline("bloodmend"), mend);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

}  // namespace
