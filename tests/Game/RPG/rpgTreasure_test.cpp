// Treasure tables read from what the writer makes, picks from a fixed seed
// (the same seed, the same item, alterations and values), prototypes built
// from templates, their prices, spawning, the prototype record and the
// saved next id; and a crate of the sample level opened on a fixed seed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "Game/Gamelib/gameContainer.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Gamelib/sampleLevelFixture.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/RPG/rpgTreasure.h"
#include "base/stdBytes.h"
#include "math/mathMisc.h"
#include "platform/platTime.h"
#include "support/kedWriter.h"
#include "support/kttWriter.h"

namespace {

// Checks the path from table text to item: a class picks a category, the category a template, and
// the alterations add effects, levels, times or an amount to a prototype that can be priced, saved
// or spawned. Set-up loads the effects, then the templates, then the table, which refers to both
// by name. Picks draw from one shared generator, so a test either passes a seed or sets the
// generator's state itself. The caller owns a picked prototype and deletes it, while a spawned
// item is ended through its own Delete.
class Treasure : public SampleLevelTest {
protected:
    void SetUp() override
    {
        SampleLevelTest::SetUp();
        rpgEffects_Shutdown();
        // The started flag is set by hand in place of a call to the module's start-up; the effects
        // the tests rely on come from the text loaded below.
        rpgEffects_bStartup = 1;
        KedWriter k;
        k.AddStandard();
        // flags 0x2: a fractional value; 0x20 shown as a percentage.
        k.Add({"ef_luck", "none", 0, "none", 3, 4, 5, 0x22, 0, 100, 0, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}});
        // The six numbers at the end are the values for levels 0 to 5, so level 3 gives 4. The 10
        // is the price of one unit of value, which makes a value of 2 cost 20.
        k.Add({"ef_might", "none", 0, "none", 3, 0, 5, 0, 0, 10, 0, {1, 2, 3, 4, 5, 6}});
        k.Add({"ef_regen", "none", 0, "none", 2, 6, 5, 0, 1000, 0, 2, {1, 2, 3, 4, 5, 6}});
        rpgEffects_LoadText(k.text.data(), k.text.size());
        rpgTreasure_Shutdown();
        rpgTreasure_bStartup = 1;
        // "fineblade" states only its own cost and takes the damage and the ef_might effect from
        // "blade". "plain" and "fixed" have no cost, and differ in the flag that makes the second
        // one free.
        Templates({{"ring", {{"type", "1"}, {"ITEM_BASECOST", "20"}, {"item_flags", "0x2"}}},
                   {"coins", {{"type", "1"}, {"item_flags", "0x80"}, {"item_amount", "1"}}},
                   {"blade", {{"type", "5"}, {"WEAPON_DAMAGE1", "12"}, {"ITEM_BASECOST", "40"},
                              {"ITEM_EFFECTNAME0", "ef_might"}, {"ITEM_EFFECTVALUE0", "2"},
                              {"ITEM_RESTRTYPE0", "1"}, {"ITEM_RESTRVALUE0", "3"}}},
                   {"fineblade", {{"basedon", "blade"}, {"ITEM_BASECOST", "90"}}},
                   {"plain", {{"type", "1"}}},
                   {"fixed", {{"type", "1"}, {"item_flags", "0x4"}}},
                   {"rock", {{"type", "2"}}},
                   {"chest", {{"type", "8"}, {"collide", "2"}, {"radius", "16"}, {"TREASURECLASS", "3"}}}});
        KttWriter t;
        t.Group("boons", "ef_luck ef_might ef_unknown").Group("only", "ef_might");
        // The six numbers are three ranges, for value, time in seconds and amount. "lucky" draws a
        // value from 2 to 4 and "cash" an amount from 10 to 30.
        t.Alter("lucky", "power", "boons", 2, 4, 0, 0, 5, 9).Alter("leveled", "power", "only", 3, 9, 0, 0, 0, 0);
        t.Alter("timed", "duration", "only", 1, 1, 10, 20, 0, 0).Alter("cash", "power", "none", 0, 0, 0, 0, 10, 30);
        // "nosuch" is no template, so "blades" has two to choose from and "empty" has none.
        t.Categ("rings", "ring").Categ("blades", "blade FINEBLADE nosuch").Categ("money", "coins");
        t.Categ("rocks", "rock").Categ("empty", "nosuch");
        // The same alteration stands twice, so both draws can land on one effect; the tests allow
        // for one or two effects on the ring.
        t.Class(1).Item("rings", 100, {"lucky", 0}, {"lucky", 0});
        // The 1 beside "leveled" has its range read as effect levels. With 0 the range is the
        // value itself and the effect's level stays -1.
        t.Class(2).Item("rings", 0).Item("blades", 100, {"leveled", 1}, {"timed", 0});
        t.Class(3).Item("money", 100, {"cash", 0});
        t.Class(4).Item("rocks", 100).Item("empty", 100);
        t.Class(5).Item("empty", 100);
        rpgTreasure_LoadText(t.text.data(), t.text.size());
    }
    // The table goes before the effects it names, and the level last. One test ends with the
    // treasure module already shut down, so its shutdown has to stand being called twice.
    void TearDown() override
    {
        rpgTreasure_Shutdown();
        rpgEffects_Shutdown();
        SampleLevelTest::TearDown();
    }
};

TEST_F(Treasure, TheTableKeepsItsClassesAndRefusesBadRecords)
{
    EXPECT_EQ(rpgTreasure_ClassItemCount(1), 1u);
    EXPECT_EQ(rpgTreasure_ClassItemCount(2), 2u);
    EXPECT_EQ(rpgTreasure_ClassItemCount(0), 0u);
    EXPECT_EQ(rpgTreasure_ClassItemCount(999), 0u);
    // A repeated class, class 0 and 256, items after a refused class, a
    // wrong token count and more than 16 items in one class.
    KttWriter t;
    t.Categ("rings", "ring");
    t.Class(1).Item("rings", 50);
    // The items after a refused class are dropped with it and do not fall to the class read
    // before, which is why class 1 still has one item at the end.
    t.Class(1).Item("rings", 50).Class(0).Item("rings", 50).Class(256).Item("rings", 50);
    t.Line("CITEM: rings 50 none 0");
    t.Class(7);
    for (int i = 0; i < 20; ++i) t.Item("rings", 1);
    t.Line(std::string("CLASS: 8 ") + std::string(2000, 'x'));
    // This class is opened, but its only item names an unknown category, so it stays empty.
    t.Line("CLASS: 9").Line("CITEM: nosuch 100 none 0 none 0 none 0");
    testing::internal::CaptureStderr();
    // The result counts classes 1 and 7, the two that have items; the empty class 9 is left out.
    EXPECT_EQ(rpgTreasure_LoadText(t.text.data(), t.text.size()), 2);
    const std::string err = testing::internal::GetCapturedStderr();
    // Each record passed over is told with its line and why.
    const auto lineOf = [&t](const std::string& record, size_t from = 0) {
        return std::to_string(1 + std::count(t.text.begin(), t.text.begin() + static_cast<long>(t.text.find(record, from)), '\n'));
    };
    for (const std::string& told :
         {"game.ktt(" + lineOf("CLASS:\t1", t.text.find("CLASS:\t1") + 1) + "): a class not of 1 to 255 or read already (its items go with it): \"1\"",
          "game.ktt(" + lineOf("CLASS:\t0") + "): a class not of 1 to 255 or read already (its items go with it): \"0\"",
          "game.ktt(" + lineOf("CLASS:\t256") + "): a class not of 1 to 255",
          "game.ktt(" + lineOf("CITEM: rings 50 none 0\n") + "): a record of a kind or a token count the table does not have: \"CITEM:\"",
          "game.ktt(" + lineOf("CLASS: 8") + "): line longer than 1023 characters, refused",
          std::string("more than 16 items in the class, the item \"rings\", refused"),
          "game.ktt(" + lineOf("CITEM: nosuch") + "): no category \"nosuch\", refused"})
        EXPECT_NE(err.find(told), std::string::npos) << told << "\n" << err;
    EXPECT_EQ(rpgTreasure_ClassItemCount(1), 1u);
    EXPECT_EQ(rpgTreasure_ClassItemCount(7), TREASURE_MAXCLASSITEMS);
    EXPECT_EQ(rpgTreasure_ClassItemCount(9), 0u);
}

TEST_F(Treasure, HostileRangesAndNumbersAreRefusedWithTheirLine)
{
    // Each bad alteration is refused on its own line; the rest of the table
    // stands. Numbers are decimal: "010" is class 10, "09" class 9.
    const struct {
        // For the value ranges it is the width that counts: -2e38 and 2e38 each fit a float, but
        // the 4e38 between them does not, while the 2e38 between -1e38 and 1e38 does. Times may
        // run up to 86400000, the milliseconds of a day, and one more is refused.
        const char* line;
        const char* why;  // null: kept
    } cases[] = {
        {"ALTER: wide power boons -3e38 3e38 0 0 0 0", "a value range too wide to draw from in the alteration"},
        {"ALTER: wider power boons -2e38 2e38 0 0 0 0", "a value range too wide to draw from in the alteration"},
        {"ALTER: broad power boons -1e38 1e38 0 0 0 0", nullptr},
        {"ALTER: owing power none 0 0 0 0 -70 -69", "a negative amount in the alteration"},
        {"ALTER: owing2 power none 0 0 0 0 -1 5", "a negative amount in the alteration"},
        {"ALTER: early duration only 1 1 -5 10 0 0", "a time range outside 0 to a day in the alteration"},
        {"ALTER: late duration only 1 1 0 86400001 0 0", "a time range outside 0 to a day in the alteration"},
        {"ALTER: day duration only 1 1 0 86400000 0 0", nullptr},
        {"ALTER: hex power none 0 0 0 0 0x10 0x20", "a range that is not a decimal number in the alteration"},
        {"ALTER: hexf power boons 0x1p3 4 0 0 0 0", "a range that is not a decimal number in the alteration"},
        {"ALTER: endless power boons 1 inf 0 0 0 0", "a range that is not a decimal number in the alteration"},
        {"ALTER: huge power none 0 0 0 0 0 4294967296", "a range that is not a decimal number in the alteration"},
        {"CLASS: 0x10", "a class not of 1 to 255 or read already"},
        {"CLASS: 010", nullptr},
        {"CITEM: money 100 broad 0 none 0 none 0", nullptr},
        {"CLASS: 09", nullptr},
        {"CITEM: rings 100 none 0 none 0 none 0", nullptr},
    };
    KttWriter t;
    t.Group("boons", "ef_luck ef_might").Group("only", "ef_might").Categ("rings", "ring").Categ("money", "coins");
    for (const auto& c : cases) t.Line(c.line);
    testing::internal::CaptureStderr();
    EXPECT_EQ(rpgTreasure_LoadText(t.text.data(), t.text.size()), 2);
    const std::string err = testing::internal::GetCapturedStderr();
    for (const auto& c : cases) {
        // The newline makes the search match the whole record, and not a longer one that begins
        // the same way.
        const size_t at = t.text.find(std::string(c.line) + "\n");
        const std::string told =
            "game.ktt(" + std::to_string(1 + std::count(t.text.begin(), t.text.begin() + static_cast<long>(at), '\n')) +
            "): " + (c.why ? c.why : "");
        // For a record that is kept, the text searched for is just the file and line prefix, so a
        // message of any kind about that line fails the check.
        EXPECT_EQ(err.find(told) != std::string::npos, c.why != nullptr) << c.line << "\n" << err;
    }
    // Class 8 is where "010" would land if it were read as octal.
    EXPECT_EQ(rpgTreasure_ClassItemCount(8), 0u);
    EXPECT_EQ(rpgTreasure_ClassItemCount(10), 1u);
    EXPECT_EQ(rpgTreasure_ClassItemCount(9), 1u);
    // The widest range kept still draws a finite value, which the prototype
    // record carries and reads back.
    for (uint32_t seed : {1u, 77u, 4000u}) {
        // Class 10 has the single item with the "broad" alteration, the widest range that was
        // kept. The 1 before the seed makes the pick use that seed.
        RpgTreasureProto* p = rpgTreasure_PickProto(10, 0, 1, seed);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->numEffects, 1u);
        EXPECT_TRUE(std::isfinite(p->aEffects[0].value)) << seed;
        StdByteWriter w;
        p->Save(w);
        RpgTreasureProto q;
        StdByteReader r(w.Data());
        EXPECT_EQ(q.Load(r), 1) << seed;
        delete p;
    }
}

TEST_F(Treasure, AFixedSeedGivesTheSameItemAlterationsAndValues)
{
    RpgTreasureProto* a = rpgTreasure_PickProto(1, 0, 1, 1234);
    RpgTreasureProto* b = rpgTreasure_PickProto(1, 0, 1, 1234);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Each prototype made takes the next id, so two picks from one seed agree in everything
    // compared here except their ids.
    EXPECT_EQ(b->treasureId, a->treasureId + 1);
    ASSERT_EQ(a->numEffects, b->numEffects);
    ASSERT_GE(a->numEffects, 1u);
    for (uint32_t i = 0; i < a->numEffects; ++i) {
        EXPECT_STREQ(a->aEffects[i].name, b->aEffects[i].name);
        EXPECT_EQ(a->aEffects[i].value, b->aEffects[i].value);
    }
    // The same effect drawn twice is on the item once.
    if (a->numEffects == 2) {
        EXPECT_STRNE(a->aEffects[0].name, a->aEffects[1].name);
    }
    // Values in [2, 5): whole numbers 2 to 4 for ef_might, fractions for ef_luck.
    for (uint32_t i = 0; i < a->numEffects; ++i) {
        const RpgProtoEffect& e = a->aEffects[i];
        // "lucky" gives a value directly and no level, and -1 marks that.
        EXPECT_EQ(e.level, -1);
        EXPECT_GE(e.value, 2.0f);
        EXPECT_LT(e.value, 5.0f);
        if (!std::strcmp(e.name, "ef_might")) {
            // ef_might lacks the flag for fractional values, so a draw such as 4.7 has to end up
            // as 4.
            EXPECT_EQ(e.value, std::trunc(e.value));
        }
    }
    delete a;
    delete b;
}

TEST_F(Treasure, DrawsFollowTheGenerator)
{
    // Class 2: a 0 per cent ring is passed over unless r is 0, then the blade
    // category, a level in [3, 9] capped at 5 and a time in [10, 20].
    for (uint32_t seed : {1u, 77u, 5000u, 123456789u}) {
        // Repeats by hand the draws the pick will make: one for the chance of the ring, one for
        // the chance of the blades, and one for the template. An added or reordered draw in the
        // pick would shift the third value and break the match.
        mathMisc_dwRandomState = seed;
        const float r0 = mathMisc_RandomFraction();
        const float r1 = mathMisc_RandomFraction();
        const float rTemplate = mathMisc_RandomFraction();
        RpgTreasureProto* p = rpgTreasure_PickProto(2, 0, 1, seed);
        ASSERT_NE(p, nullptr) << seed;
        // The expectations below hold only if the ring was passed over, and a draw of exactly 0
        // would have taken it.
        ASSERT_NE(r0, 0.0f);
        (void)r1;
        // The split lies at one half because the unknown third name in the category does not
        // count.
        EXPECT_STREQ(p->pTemplate.Get()->name, rTemplate < 0.5f ? "blade" : "fineblade") << seed;
        EXPECT_EQ(p->baseCost, rTemplate < 0.5f ? 40u : 90u);
        EXPECT_EQ(p->damage, 12u);
        // ef_might from the template, so neither alteration adds it again.
        ASSERT_EQ(p->numEffects, 1u);
        // This is the template's own value. "leveled" would have given 4 to 6, and "timed" 1.
        EXPECT_EQ(p->aEffects[0].value, 2.0f);
        delete p;
    }
    // bAlwaysFirst takes the first item whatever its chance.
    RpgTreasureProto* first = rpgTreasure_PickProto(2, 1, 1, 5);
    ASSERT_NE(first, nullptr);
    // The ring has a chance of 0 and is still taken.
    EXPECT_STREQ(first->pTemplate.Get()->name, "ring");
    delete first;
}

namespace {
uint32_t g_counter = 0;
uint32_t Counter() { return g_counter; }
// The counter in place of the clocks while a test runs, however it ends.
struct UseCounter {
    UseCounter() { platTime_SetSource(Counter); }
    // Passing null gives the time back to the real clocks. Being a destructor, it also runs when a
    // failed ASSERT leaves the test early.
    ~UseCounter() { platTime_SetSource(nullptr); }
};
}  // namespace

// The start-up seeds the shared generator from the hour's milliseconds, which
// a test's clock gives as well: a test's game draws the same every run.
TEST_F(Treasure, TheStartUpSeedsTheGeneratorFromTheHour)
{
    // The fixture marked the module as started by hand, so it is stopped first and the start-up
    // below runs from a stopped state.
    rpgTreasure_Shutdown();
    UseCounter counter;
    // Five hours and 4321 ms must seed 4321, the whole hours dropping out, and 250 ms must seed
    // 250.
    for (uint32_t at : {5u * 3600000u + 4321u, 250u}) {
        g_counter = at;
        // A value that neither time gives, so a start-up that left the generator alone would be
        // noticed.
        mathMisc_dwRandomState = 99;
        ASSERT_EQ(rpgTreasure_Startup(), 1);
        EXPECT_EQ(mathMisc_dwRandomState, at % 3600000u);
        rpgTreasure_Shutdown();
    }
}

TEST_F(Treasure, LevelsAreCappedAndTimesDrawnForDurations)
{
    KttWriter t;
    // Each group holds a single effect, so the effect is certain and only its level, value or time
    // depends on the seed.
    t.Group("only", "ef_might").Group("regen", "ef_regen");
    t.Alter("leveled", "p", "only", 3, 9, 0, 0, 0, 0).Alter("timed", "d", "regen", 1, 1, 10, 20, 0, 0);
    // Both ends of each range are equal, so the draw is known in advance, and 1e30 is far beyond
    // what an int can hold.
    t.Alter("huge", "p", "only", 1e30f, 1e30f, 0, 0, 0, 0).Alter("deep", "p", "only", -1e30f, -1e30f, 0, 0, 0, 0);
    t.Categ("rings", "ring");
    t.Class(1).Item("rings", 100, {"leveled", 1}, {"timed", 0});
    t.Class(2).Item("rings", 100, {"huge", 1});
    t.Class(3).Item("rings", 100, {"deep", 1});
    rpgTreasure_LoadText(t.text.data(), t.text.size());
    bool sawFive = false;
    for (uint32_t seed = 1; seed < 40; ++seed) {
        RpgTreasureProto* p = rpgTreasure_PickProto(1, 0, 1, seed * 7919u);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->numEffects, 2u);
        const RpgProtoEffect* might = p->FindEffect("ef_might");
        const RpgProtoEffect* regen = p->FindEffect("ef_regen");
        ASSERT_TRUE(might && regen);
        EXPECT_GE(might->level, 3);
        EXPECT_LE(might->level, 5);
        // The value is looked up in the effect's list by level, which here is always the level
        // plus one.
        EXPECT_EQ(might->value, static_cast<float>(might->level + 1));
        sawFive |= might->level == 5;
        EXPECT_GE(regen->time, 10);
        EXPECT_LE(regen->time, 20);
        EXPECT_EQ(&p->aEffects[0], regen);  // the newest alteration is at the head
        delete p;
    }
    // Levels 6 to 9 are in the range too and must come down to 5. Without this check the loop
    // would pass if no seed ever reached the top level.
    EXPECT_TRUE(sawFive);
    // Level bounds past what a whole number holds are the top level and the
    // bottom one (the bounds were converted out of range).
    for (const auto& [treasureClass, level] : {std::pair{2u, 5}, std::pair{3u, 0}}) {
        RpgTreasureProto* p = rpgTreasure_PickProto(treasureClass, 0, 1, 7919u);
        ASSERT_NE(p, nullptr);
        const RpgProtoEffect* might = p->FindEffect("ef_might");
        ASSERT_NE(might, nullptr);
        EXPECT_EQ(might->level, level) << treasureClass;
        delete p;
    }
}

TEST_F(Treasure, PicksThatGiveNothing)
{
    // Both items of the class have a chance of 100, but one leads to a template that is no item
    // and the other to an empty category.
    EXPECT_EQ(rpgTreasure_PickProto(4, 0, 1, 9), nullptr);  // a rock is no item
    EXPECT_EQ(rpgTreasure_PickProto(5, 0, 1, 9), nullptr);  // an empty category
    EXPECT_EQ(rpgTreasure_PickProto(6, 0, 1, 9), nullptr);  // no items
    EXPECT_EQ(rpgTreasure_PickProto(300, 0, 1, 9), nullptr);
    // Loading an empty text replaces the table, so class 1, which gave items before, now gives
    // nothing.
    rpgTreasure_LoadText("", 0);
    EXPECT_EQ(rpgTreasure_PickProto(1, 1, 1, 9), nullptr);
    EXPECT_EQ(rpgTreasure_CreateTreasure(1, 1, 1, 9), nullptr);
}

TEST_F(Treasure, PricesOfPrototypes)
{
    struct Case {
        const char* name;
        uint32_t price;
    } cases[] = {{"plain", 1}, {"fixed", 0}, {"ring", 20}, {"blade", 40 + 20}};
    for (const Case& c : cases) {
        // Built straight from the template, without the table or a draw, so the price comes from
        // the template's cost and effects alone. For the blade that is 40 plus 2 x 10 for
        // ef_might.
        RpgTreasureProto* p = rpgTreasure_BuildProto(gameutilTemplate_Find(c.name));
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->GetPrice(), c.price) << c.name;
        delete p;
    }
    RpgProtoEffect luck;
    std::strcpy(luck.name, "ef_luck");
    luck.value = 0.25f;
    // 0.25 of value at 100 a unit, for one item.
    EXPECT_EQ(rpgTreasure_GetProtoEffectPrice(&luck, 1), 25u);
    RpgProtoEffect regen;
    std::strcpy(regen.name, "ef_regen");
    regen.value = 3;
    regen.time = 10;
    // The price of this effect also grows with its time: value 3 x time 10 x rate 2 x count 2 =
    // 120.
    EXPECT_EQ(rpgTreasure_GetProtoEffectPrice(&regen, 2), 120u);
    std::strcpy(regen.name, "ef_none");
    // An effect the table does not know adds nothing to a price.
    EXPECT_EQ(rpgTreasure_GetProtoEffectPrice(&regen, 2), 0u);
}

TEST_F(Treasure, ASpawnedItemHasThePrototypesListsAndAmount)
{
    RpgTreasureProto* p = rpgTreasure_PickProto(3, 0, 1, 42);
    ASSERT_NE(p, nullptr);
    EXPECT_GE(p->amount, 10u);
    EXPECT_LE(p->amount, 30u);
    GameItem* item = p->Spawn();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->amount, p->amount);
    // A spawned item is in no world yet, so the test has to delete it itself.
    EXPECT_EQ(item->GetWorld(), nullptr);
    item->Delete();
    delete p;

    RpgTreasureProto* b = rpgTreasure_BuildProto(gameutilTemplate_Find("blade"));
    ASSERT_NE(b, nullptr);
    RpgProtoEffect luck;
    std::strcpy(luck.name, "ef_luck");
    luck.value = 0.5f;
    b->AddEffect(luck);
    GameItem* sword = b->Spawn();
    ASSERT_NE(sword, nullptr);
    ASSERT_NE(sword->pItemEffects, nullptr);
    // An added effect goes to the head of the list, so ef_luck comes before the ef_might that the
    // template brought.
    EXPECT_STREQ(sword->pItemEffects->name, "ef_luck");
    float v;
    // The item's effect value holds the bits of a float, so they are copied out and not converted
    // as a number.
    std::memcpy(&v, &sword->pItemEffects->value, 4);
    EXPECT_EQ(v, 0.5f);
    ASSERT_NE(sword->pItemEffects->pNext, nullptr);
    std::memcpy(&v, &sword->pItemEffects->pNext->value, 4);
    EXPECT_EQ(v, 2.0f);
    ASSERT_NE(sword->pRestrictions, nullptr);
    std::memcpy(&v, &sword->pRestrictions->value, 4);
    EXPECT_EQ(v, 3.0f);
    sword->Delete();
    delete b;
}

// A shop's ware shows the reload its weapon will have: the prototype reads
// the template's reload time as the weapon does, none below 0 and none for
// one past what a count of milliseconds holds, where the prototype wrapped
// such a time into some other count.
TEST_F(Treasure, APrototypesReloadIsTheOneItsWeaponHas)
{
    struct Case {
        const char* seconds;
        uint32_t ms;
    } cases[] = {{"1.5", 1500}, {"-2", 0}, {"4294968", 0}, {"3.6e22", 0}};
    // An unsigned 32-bit count ends at 4294967295 ms. 4294968 s is 4294968000 ms, just past it,
    // and becomes 0 as a negative time does.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        // The case's index goes into the name, giving each reload time a template of its own.
        const std::string name = std::string("bow") + std::to_string(&c - cases);
        Templates({{name, {{"type", "5"}, {"WEAPON_RELOADTIME", c.seconds}}}});
        RpgTreasureProto* p = rpgTreasure_BuildProto(gameutilTemplate_Find(name.c_str()));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->reloadMs, c.ms);
        GameItem* bow = p->Spawn();
        ASSERT_NE(bow, nullptr);
        // Has to hold before the cast to a weapon on the next line.
        ASSERT_TRUE(bow->IsWeapon());
        EXPECT_EQ(static_cast<GameWeapon*>(bow)->modes[0].reloadTime, p->reloadMs);
        bow->Delete();
        delete p;
    }
}

TEST_F(Treasure, ThePrototypeRecordAndTheNextIdRoundTrip)
{
    RpgTreasureProto* p = rpgTreasure_PickProto(1, 0, 1, 99);
    ASSERT_NE(p, nullptr);
    StdByteWriter w;
    p->Save(w);
    RpgTreasureProto q;
    StdByteReader r(w.Data());
    ASSERT_EQ(q.Load(r), 1);
    // Nothing left over shows that the reader takes exactly what the writer wrote.
    EXPECT_EQ(r.Left(), 0u);
    EXPECT_EQ(q.treasureId, p->treasureId);
    EXPECT_EQ(q.pTemplate.Get(), p->pTemplate.Get());
    EXPECT_EQ(q.GetPrice(), p->GetPrice());
    ASSERT_EQ(q.numEffects, p->numEffects);
    for (uint32_t i = 0; i < q.numEffects; ++i) EXPECT_EQ(q.aEffects[i].value, p->aEffects[i].value);
    // Cut short anywhere, or a wrong tag: refused.
    for (size_t cut = 0; cut < w.Size(); cut += 7) {
        RpgTreasureProto c;
        StdByteReader rc(w.Data().data(), cut);
        EXPECT_EQ(c.Load(rc), 0) << cut;
    }
    delete p;

    rpgTreasure_nextId = 77;
    StdByteWriter s;
    rpgTreasure_Save(s);
    // Changed after saving, so a restore that did nothing would leave 1 and be caught.
    rpgTreasure_nextId = 1;
    StdByteReader rs(s.Data());
    ASSERT_EQ(rpgTreasure_Restore(rs), 1);
    EXPECT_EQ(rpgTreasure_nextId, 77u);
    const uint8_t bad[8] = {15, 0, 0, 0, 5, 0, 0, 0};
    StdByteReader rb(bad, sizeof bad);
    EXPECT_EQ(rpgTreasure_Restore(rb), 0);
}

TEST_F(Treasure, AChestOpenedOnAFixedSeedDropsItsTreasure)
{
    GameContainer* chest = static_cast<GameContainer*>(Place("chest", 128, 128));
    ASSERT_NE(chest, nullptr);
    mathMisc_dwRandomState = 2024;
    // With the last two arguments 0, the pick draws from the generator as it stands and not from a
    // seed of its own. This gives the pick the chest is expected to make.
    RpgTreasureProto* expected = rpgTreasure_PickProto(3, 0, 0, 0);
    ASSERT_NE(expected, nullptr);
    // The pick above moved the generator on, so it is wound back before the chest draws.
    mathMisc_dwRandomState = 2024;
    ASSERT_EQ(chest->Open(nullptr), 1);
    GameItem* found = nullptr;
    // The dropped item is not handed back, so it is looked for in the world's list; if there are
    // several items, the last one in the list is used.
    for (GameThing* t = w->pWorldThings; t; t = t->pNextInWorld)
        if (t->IsItem()) found = static_cast<GameItem*>(t);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->templateName, "coins");
    // The amount is drawn between 10 and 30, so a match ties the chest's draws to the pick made
    // beforehand.
    EXPECT_EQ(found->amount, expected->amount);
    delete expected;
}

}  // namespace
