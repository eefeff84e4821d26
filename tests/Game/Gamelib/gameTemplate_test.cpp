/*
 * Checks how templates, which are ordered lists of modifiers, become things. A merge follows each
 * basedon modifier into the template it names and yields one entry per id; the thing is then made
 * from the type and takes the other modifiers in merged order. Most tests load small templates
 * through the fixture, make things by name and read the fields back, so they cover loading,
 * merging and applying together. Others pass modifier lists directly to the merge, to the maker or
 * to a finished thing. Broken chains are checked through what is written to stderr.
 */
#include "Game/Gamelib/gameTemplate.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameContainer.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gameWeapon.h"
#include "UI/uiIcon.h"
#include "thingFixture.h"

namespace {

using ThingTemplates = ThingTest;

// A modifier's id is its row in the table, and other tests here use such ids as plain numbers, for
// example 14 for height and 16 for type. A row inserted or moved would change the meaning of every
// later id.
TEST_F(ThingTemplates, TableHasEveryRowNamedAndCategorised) {
    EXPECT_EQ(gameTemplate_FindModifierType("basedon"), 0);
    // Names are found whatever their case.
    EXPECT_EQ(gameTemplate_FindModifierType("TYPE"), 16);
    EXPECT_EQ(gameTemplate_FindModifierType("ITEM_EFFECTTIME9"), 205);
    EXPECT_EQ(gameTemplate_FindModifierType("ITEM_RESTRVALUE9"), 225);
    EXPECT_EQ(gameTemplate_FindModifierType("ACTOR_TEAM"), 249);
    EXPECT_EQ(gameTemplate_FindModifierType("nosuchmodifier"), -1);
    for (uint32_t i = 0; i < TEMPLATE_MODIFIERTYPES; ++i) {
        EXPECT_NE(gameTemplate_aModifierTypes[i].name[0], 0) << i;
        EXPECT_LE(gameTemplate_aModifierTypes[i].category, MODIFIER_CATEGORY_EXPLOSION) << i;
        // Looking each name up again must give its own row, which also rules out two rows with the
        // same name.
        EXPECT_EQ(gameTemplate_FindModifierType(gameTemplate_aModifierTypes[i].name), static_cast<int>(i));
    }
    EXPECT_EQ(gameTemplate_aModifierTypes[81].category, MODIFIER_CATEGORY_CASTID);
    EXPECT_EQ(gameTemplate_aModifierTypes[116].category, MODIFIER_CATEGORY_CONTAINER);
    EXPECT_EQ(gameTemplate_aModifierTypes[243].category, MODIFIER_CATEGORY_PHYSICS);
}

// An id keeps the position where it first appeared and takes the value that came last. The radius
// goes from 1 in grand to 3 in parent to 5 in child, and stays in the place that grand gave it.
TEST_F(ThingTemplates, BasedOnChainMergesFirstPositionLastValue) {
    Templates({
        {"grand", {{"type", "2"}, {"radius", "1"}, {"height", "2"}}},
        {"parent", {{"basedon", "grand"}, {"thingflags", "4"}, {"radius", "3"}}},
        {"child", {{"height", "9"}, {"basedon", "parent"}, {"collide", "2"}, {"radius", "5"}}},
    });
    GameTemplate* child = gameutilTemplate_Find("child");
    const GameTemplateModifier* merged[MAX_TEMPLATE_MODIFIERS];
    uint32_t n = gameTemplate_MergeModifiers(child->aModifiers, merged, child->numModifiers, 0);
    // height came first (from the child itself), then the chain's ids in
    // their first order; the child's modifiers after its basedon win.
    ASSERT_EQ(n, 5u);
    // The walk meets height in the child, then type and radius in grand, thingflags in parent and
    // collide in the child. The basedon entries are followed and do not appear in the result.
    const uint32_t ids[] = {14, 16, 13, 7, 12};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(merged[i]->id, ids[i]) << i;
    EXPECT_FLOAT_EQ(merged[0]->FloatValue(), 2.0f);  // the grandparent's height came later
    EXPECT_FLOAT_EQ(merged[2]->FloatValue(), 5.0f);
    EXPECT_EQ(gameTemplate_FindModifier(16, merged, n)->IntValue(), 2);

    // The thing made by name must show the same values as the merge by hand, and it carries the
    // name of the child, not of a base.
    GameThing* t = Make("child");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetType(), THING_TYPE_PROP);
    EXPECT_FLOAT_EQ(t->radius, 5.0f);
    EXPECT_FLOAT_EQ(t->height, 2.0f);
    EXPECT_EQ(t->collide, 2u);
    EXPECT_EQ(t->flags, 4u);
    EXPECT_STREQ(t->templateName, "child");
    t->Delete();
}

// Covers a missing base, a chain without a type, type numbers that make no thing, a loop of two
// templates and a template based on itself. In each case the maker returns null.
TEST_F(ThingTemplates, ChainsThatCannotBeMergedMakeNoThing) {
    Templates({
        {"orphan", {{"basedon", "missing"}, {"type", "2"}}},
        {"typeless", {{"radius", "3"}}},
        {"base9", {{"type", "9"}}},
        {"kind11", {{"type", "11"}}},
        {"loopa", {{"basedon", "loopb"}, {"type", "2"}}},
        {"loopb", {{"basedon", "loopa"}}},
        {"self", {{"type", "2"}, {"basedon", "self"}}},
    });
    // The count of live things must not move, so a refusal cannot leave a half-made thing behind.
    uint32_t live = gameThing_numLive;
    testing::internal::CaptureStderr();
    for (const char* name : {"orphan", "typeless", "base9", "kind11", "loopa", "self"})
        EXPECT_EQ(Make(name), nullptr) << name;
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(gameThing_numLive, live);
    // A base that is missing or a loop is told with the template that names it
    // (its file's name here is the fixture's).
    EXPECT_NE(log.find("(0): template \"orphan\" is based on \"missing\", which no loaded template is"),
              std::string::npos)
        << log;
    // The loop is told where it closes: loopa leads to loopb, whose base is loopa again.
    EXPECT_NE(log.find("(0): template \"loopa\" is based on \"loopb\", which is based on it again"), std::string::npos)
        << log;
    EXPECT_NE(log.find("(0): template \"self\" is based on \"self\", which is based on it again"), std::string::npos)
        << log;
}

// A scene or a script that makes a thing of a broken template again and
// again (a spawner, a template in every room) tells it once per template,
// not a line for every thing asked of it; a new start tells it again.
TEST_F(ThingTemplates, ATemplateThatCannotBeMergedIsToldOnce) {
    // Orphan and stray lack the same base, yet each gets its own line, so a report is remembered
    // by the template asked for and not by the missing name.
    std::vector<std::pair<std::string, ModList>> list = {
        {"orphan", {{"basedon", "missing"}, {"type", "2"}}},
        {"stray", {{"basedon", "missing"}, {"type", "2"}}},
        {"loopa", {{"basedon", "loopb"}, {"type", "2"}}},
        {"loopb", {{"basedon", "loopa"}}},
    };
    // c0 to c32 are each based on the next, which gives c0 33 ancestors, one more than a chain may
    // have.
    for (int i = 0; i < 33; ++i) list.push_back({"c" + std::to_string(i), {{"basedon", "c" + std::to_string(i + 1)}}});
    list.push_back({"c33", {{"type", "2"}}});
    Templates(list);
    // Counts how often a text occurs in the log, searching on from one character past each find.
    auto count = [](const std::string& log, const std::string& what) {
        size_t n = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
        return n;
    };
    // Asks for each of the four broken templates the given number of times and returns what that
    // wrote to stderr.
    auto makeEach = [this](int times) {
        testing::internal::CaptureStderr();
        for (int i = 0; i < times; ++i)
            for (const char* name : {"orphan", "stray", "loopa", "c0"}) EXPECT_EQ(Make(name), nullptr) << name;
        return testing::internal::GetCapturedStderr();
    };
    const std::string lines[] = {"template \"orphan\" is based on \"missing\"", "template \"stray\" is based on \"missing\"",
                                 "template \"loopa\" is based on \"loopb\", which is based on it again",
                                 "basedon chain of more than"};
    // Three rounds make twelve requests, yet each kind of line appears once. The next two rounds
    // must write nothing at all.
    std::string log = makeEach(3);
    for (const std::string& line : lines) EXPECT_EQ(count(log, line), 1u) << line << "\n" << log;
    EXPECT_EQ(makeEach(2), "");
    // Restarting the thing layer forgets what was told. The templates are not loaded again, and
    // the same four lines still come back.
    gameThing_Shutdown();
    ASSERT_EQ(gameThing_Startup(), 1);
    log = makeEach(2);
    for (const std::string& line : lines) EXPECT_EQ(count(log, line), 1u) << line << "\n" << log;
}

TEST_F(ThingTemplates, LongChainsMergeUpToTheBoundAndTheRefusalIsLogged) {
    // t0 is based on t1, ... t(n-1) on tn: n ancestors.
    auto chain = [this](const std::string& prefix, int n) {
        std::vector<std::pair<std::string, ModList>> list;
        for (int i = 0; i < n; ++i)
            list.push_back({prefix + std::to_string(i), {{"basedon", prefix + std::to_string(i + 1)}}});
        list.push_back({prefix + std::to_string(n), {{"type", "2"}, {"radius", "4"}}});
        Templates(list);
    };
    // With 32 ancestors the chain is at the bound and still merges, and the radius arrives from
    // its far end, a32. One more ancestor, as for b0, is refused.
    chain("a", 32);
    chain("b", 33);
    GameThing* t = Make("a0");
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->radius, 4.0f);
    t->Delete();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Make("b0"), nullptr);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("basedon chain"), std::string::npos) << log;
    // The message has to help whoever wrote the template, so it must not point at the source file.
    // It spells out the chain from name to name, down to b33.
    EXPECT_EQ(log.find("gameTemplate.cpp"), std::string::npos) << "told under the template's file: " << log;
    EXPECT_EQ(log.back(), '\n') << log;
    EXPECT_NE(log.find("b1 > b2"), std::string::npos) << log;
    EXPECT_NE(log.find("b33"), std::string::npos) << log;
}

// A list placed in a scene has no name of its own. When its first modifier is basedon, the thing
// takes that name as it was written, "LAMP", though the template is "lamp"; with basedon in second
// place the name stays empty.
TEST_F(ThingTemplates, SceneListCarriesTheNameOfItsBase) {
    Templates({{"lamp", {{"type", "2"}}}});
    GameTemplateModifier based[2] = {kotWriter_MakeMod("basedon", "LAMP"), kotWriter_MakeMod("radius", "4")};
    GameTemplateModifier bare[2] = {kotWriter_MakeMod("type", "2"), kotWriter_MakeMod("basedon", "lamp")};
    GameThing* a = gameTemplate_MakeThing(based, 2, nullptr);
    GameThing* b = gameTemplate_MakeThing(bare, 2, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(a->templateName, "LAMP");
    EXPECT_STREQ(b->templateName, "");
    // An empty list has no type to make a thing from.
    EXPECT_EQ(gameTemplate_MakeThing(based, 0, nullptr), nullptr);
    a->Delete();
    b->Delete();
}

TEST_F(ThingTemplates, MergeKeepsAtMost128Ids) {
    std::vector<GameTemplateModifier> list;
    // Ids start at 1 because 0 is basedon, which the merge would follow instead of keeping. That
    // gives 199 different ids for 128 places; the first 128 stay and the rest are dropped without
    // writing past the array.
    for (uint32_t id = 1; id < 200; ++id) {
        GameTemplateModifier m{};
        m.id = id;
        list.push_back(m);
    }
    const GameTemplateModifier* merged[MAX_TEMPLATE_MODIFIERS];
    uint32_t n = gameTemplate_MergeModifiers(list.data(), merged, static_cast<uint32_t>(list.size()), 0);
    EXPECT_EQ(n, 128u);
    EXPECT_EQ(merged[127]->id, 128u);
}

// Modifiers are applied one after another, and some only work on what an earlier one has set up or
// overwrite what it set. Changing the order in which they are applied would change existing
// templates.
TEST_F(ThingTemplates, OrderMattersForDependentModifiers) {
    Templates({
        {"lit", {{"type", "2"}, {"DYNA_COLOR", "1 2 3"}, {"DYNA_INTENSITY", "80"}, {"DYNA_STYLE", "4"},
                 {"DYNA_RADIUS", "40"}}},
        {"dim", {{"type", "2"}, {"DYNA_INTENSITY", "50"}, {"DYNA_RADIUS", "3"}}},
        {"darkfirst", {{"type", "2"}, {"DYNA_FLAGS", "7"}, {"DYNA_COLOR", "9 9 9"}}},
        {"thrown", {{"type", "2"}, {"PHYSICS_GRAVITY", "5"}, {"TEMPLATE_MOVETYPE", "3"}, {"PHYSICS_ELASTICITY", "0.5"}}},
        {"turned", {{"type", "2"}, {"position", "1 2 3"}, {"orientation", "0 0 90"}}},
    });
    GameThing* lit = Make("lit");
    ASSERT_NE(lit->pDynamicLight, nullptr);
    EXPECT_EQ(lit->flags & THING_FLAG_LIGHTON, THING_FLAG_LIGHTON);
    // The colour came before the light existed and was lost.
    EXPECT_FLOAT_EQ(lit->pDynamicLight->light.color[0], 255.0f);
    // Style and radius came after the light was made, so they hold. The falloff matches intensity
    // over range, 80 ÷ 40 = 2.
    EXPECT_EQ(lit->pDynamicLight->light.style, 4u);
    EXPECT_FLOAT_EQ(lit->pDynamicLight->light.range, 40.0f);
    EXPECT_FLOAT_EQ(lit->pDynamicLight->light.falloff, 2.0f);

    GameThing* dim = Make("dim");
    EXPECT_FLOAT_EQ(dim->pDynamicLight->light.range, 50.0f);  // a radius of 5 or less takes the intensity
    EXPECT_FLOAT_EQ(dim->pDynamicLight->light.falloff, 1.0f);

    GameThing* dark = Make("darkfirst");
    ASSERT_NE(dark, nullptr);
    // Neither the flags nor the colour makes a light by itself.
    EXPECT_EQ(dark->pDynamicLight, nullptr);

    GameThing* thrown = Make("thrown");
    EXPECT_EQ(thrown->moveType, THING_MOVE_PHYSICS);
    // Setting the move type fills in the physics defaults, so the gravity of 5 given before it is
    // lost, while the elasticity given after it is kept.
    EXPECT_FLOAT_EQ(thrown->move.physics.gravity, 200.0f);  // reset by the move type
    EXPECT_FLOAT_EQ(thrown->move.physics.elasticity, 0.5f);

    GameThing* turned = Make("turned");
    EXPECT_FLOAT_EQ(turned->matrix.pos.x, 0.0f);  // orientation zeroes the position
    // A turn of 90 degrees about the z axis takes the y axis to negative x.
    EXPECT_NEAR(turned->matrix.y.x, -1.0f, 1e-3f);
    for (GameThing* t : {lit, dim, dark, thrown, turned}) t->Delete();
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// Each effect name or restriction type puts a new entry at the head of its list, and levels and
// values go to whichever entry is the head at that moment. The digit at the end of the modifier's
// name does not pick the entry.
TEST_F(ThingTemplates, ItemEffectsAndRestrictionsFillTheHead) {
    Templates({{"ring", {{"type", "1"}, {"ITEM_EFFECTNAME0", "ef_a"}, {"ITEM_EFFECTNAME1", "ef_b"},
                         {"ITEM_EFFECTLEVEL0", "3"}, {"ITEM_RESTRVALUE0", "2"}, {"ITEM_RESTRTYPE3", "6"},
                         {"ITEM_TAG", "44"}, {"ITEM_SCROLLLEVEL", "9"}, {"item_amount", "12"}}},
               {"readring", {{"type", "1"}, {"ITEM_EFFECTNAME0", "ef_a"}}}});
    GameItem* ring = static_cast<GameItem*>(Make("ring"));
    ASSERT_NE(ring->pItemEffects, nullptr);
    // ef_b was added last and is the head, so EFFECTLEVEL0 sets its level to 3, while ef_a behind
    // it keeps the starting level of -1.
    EXPECT_STREQ(ring->pItemEffects->name, "ef_b");
    EXPECT_EQ(ring->pItemEffects->level, 3);
    ASSERT_NE(ring->pItemEffects->pNext, nullptr);
    EXPECT_EQ(ring->pItemEffects->pNext->level, -1);
    // The value came before any restriction: nothing to set.
    ASSERT_NE(ring->pRestrictions, nullptr);
    EXPECT_EQ(ring->pRestrictions->type, 6u);
    EXPECT_EQ(ring->pRestrictions->value, 0.0f);
    // Values out of range are handled field by field: the tag of 44 leaves itemTag at 0, and the
    // scroll level of 9 ends at 4.
    EXPECT_EQ(ring->itemTag, 0u);
    EXPECT_EQ(ring->scrollLevel, 4u);
    EXPECT_EQ(ring->amount, 12u);
    ring->Delete();

    // A game being read brings its own effects.
    mainSave_bRestoring = 1;
    GameThing* read = gameThing_CreateFromTemplate(gameutilTemplate_Find("readring"));
    EXPECT_EQ(static_cast<GameItem*>(read)->pItemEffects, nullptr);
    EXPECT_EQ(read->guid, 0u);
    mainSave_bRestoring = 0;
    read->Delete();
}

// A modifier that does not belong to the kind of thing being made is passed over without an error,
// so one template may carry modifiers of several kinds.
TEST_F(ThingTemplates, KindModifiersGoOnlyToTheirKinds) {
    Templates({
        {"fists", {{"type", "5"}}},
        {"gun", {{"type", "5"}, {"WEAPON_FLAGS", "0x101"}, {"WEAPON_RELOADTIME", "1.5"}, {"WEAPON_MAXAMMO2", "6"},
                 {"WEAPON_THROWCHANCE", "3"}, {"WEAPON_THROWTYPE", "7"}, {"radius", "2"}}},
        {"brute", {{"type", "0"}, {"STAT_STRENGTH", "35"}, {"ACTOR_TEAM", "40"}, {"ACTOR_HEALTH", "70"},
                   {"CASTID", "Big_Guard"}, {"ACTOR_WEAPON", "fists"}, {"WEAPON_DAMAGE1", "9"},
                   {"SOAK_FIRE", "2.5"}, {"TREASURECLASS", "3"}}},
        {"chest", {{"type", "8"}, {"CONTAINERHEALTH", "25"}, {"DROPITEM", "gun"}, {"STAT_STRENGTH", "1"}}},
    });
    GameWeapon* gun = static_cast<GameWeapon*>(Make("gun"));
    EXPECT_EQ(gun->modes[0].flags, 0x101u);
    // The second mode takes the same WEAPON_FLAGS value with 0x80 added: 0x101 | 0x80 = 0x181.
    EXPECT_EQ(gun->modes[1].flags, 0x181u);
    // Seconds in the template become whole milliseconds in the weapon, 1.5 to 1500.
    EXPECT_EQ(gun->modes[0].reloadTime, 1500u);
    // A reload time past what a count of milliseconds holds (a damaged
    // template or scene) is left out; it converted to whatever the
    // processor gave, 0 here. One that is no number, or below 0, is none.
    for (uint32_t id : {47u, 162u}) {
        // The last value lies just past the limit: 4294968 s is 4,294,968,000 ms, and 32 bits hold
        // at most 4,294,967,295.
        for (float seconds : {3.62e22f, std::numeric_limits<float>::infinity(), 4294968.0f}) {
            GameTemplateModifier huge;
            huge.id = id;
            std::memcpy(huge.value, &seconds, 4);
            // Id 47 sets the reload time of the first mode and id 162 that of the second. The
            // known 1500 beforehand shows that a refused value leaves the field alone.
            gun->modes[id == 47 ? 0 : 1].reloadTime = 1500;
            EXPECT_EQ(gun->ApplyModifier(&huge), 0) << id << " " << seconds;
            EXPECT_EQ(gun->modes[id == 47 ? 0 : 1].reloadTime, 1500u) << id << " " << seconds;
        }
        for (float seconds : {std::numeric_limits<float>::quiet_NaN(), -2.0f}) {
            GameTemplateModifier none;
            none.id = id;
            std::memcpy(none.value, &seconds, 4);
            // These count as handled, with a result of 1, and set the time to 0, unlike the
            // oversized values, which return 0 and change nothing.
            EXPECT_EQ(gun->ApplyModifier(&none), 1) << id;
            EXPECT_EQ(gun->modes[id == 47 ? 0 : 1].reloadTime, 0u) << id;
        }
    }
    gun->modes[0].reloadTime = 1500;
    EXPECT_EQ(gun->modes[1].maxAmmo, 6u);
    // Setting the maximum also fills the ammunition to it. The first mode was given none and keeps
    // its default of 20.
    EXPECT_EQ(gun->modes[1].ammo, 6u);
    EXPECT_EQ(gun->modes[0].maxAmmo, 20u);
    // The throw chance of 3 is limited to 1, and the throw type of 7 to 3.
    EXPECT_FLOAT_EQ(gun->throwChance, 1.0f);
    EXPECT_EQ(gun->throwType, 3u);
    EXPECT_FLOAT_EQ(gun->radius, 2.0f);

    GameActor* brute = static_cast<GameActor*>(Make("brute"));
    // A stat modifier sets the base value and the current one together, while a stat that is not
    // named keeps its default of 20.
    EXPECT_FLOAT_EQ(brute->baseStats[0], 35.0f);
    EXPECT_FLOAT_EQ(brute->stats[0], 35.0f);
    EXPECT_FLOAT_EQ(brute->stats[1], 20.0f);
    EXPECT_FLOAT_EQ(brute->soaks[4], 2.5f);
    // Team 40 is brought down to 19, and the original team follows the limited value.
    EXPECT_EQ(brute->team, 19u);
    EXPECT_EQ(brute->originalTeam, 19u);
    EXPECT_FLOAT_EQ(brute->health, 70.0f);
    EXPECT_STREQ(brute->castId, "big_guard");
    EXPECT_EQ(brute->treasureClass, 3u);
    ASSERT_NE(brute->pUnarmedWeapon, nullptr);
    // ACTOR_WEAPON makes a weapon from the named template that belongs to the actor.
    // WEAPON_DAMAGE1 stands in the actor's own list and does not reach that weapon.
    EXPECT_EQ(brute->pUnarmedWeapon->pOwner, brute);
    EXPECT_EQ(brute->pUnarmedWeapon->modes[0].damage, 0u);  // weapon modifiers skip actors

    GameContainer* chest = static_cast<GameContainer*>(Make("chest"));
    EXPECT_FLOAT_EQ(chest->containerHealth, 25.0f);
    // Giving a container health is enough to make it breakable, as the template sets no flags
    // itself. DROPITEM is resolved to the template it names, and no thing is made from it yet.
    EXPECT_EQ(chest->containerFlags, CONTAINER_FLAG_BREAKABLE);
    EXPECT_EQ(chest->pContentsTemplate, gameutilTemplate_Find("gun"));

    uint32_t live = gameThing_numLive;
    brute->Delete();  // takes its unarmed weapon with it
    EXPECT_EQ(gameThing_numLive, live - 2);
    gun->Delete();
    chest->Delete();
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// The icon comes from iconsize: size 1 takes 1 × 2 cells and size 0 a single cell, and an item
// without the modifier has no icon at all. The places it may go depend on the item type and on the
// size.
TEST_F(ThingTemplates, ItemIconsTakeTheirSizeAndPlaces) {
    Templates({{"dagger", {{"type", "5"}, {"iconsize", "1"}, {"item_type", "3"}}},
               {"pearl", {{"type", "1"}, {"iconsize", "0"}, {"item_type", "4"}}},
               {"plain", {{"type", "1"}, {"item_type", "4"}}}});
    GameItem* dagger = static_cast<GameItem*>(Make("dagger"));
    ASSERT_NE(dagger->pIcon, nullptr);
    EXPECT_EQ(dagger->pIcon->cellsWide, 1);
    EXPECT_EQ(dagger->pIcon->cellsHigh, 2);
    EXPECT_EQ(dagger->pIcon->width, 27);
    EXPECT_EQ(dagger->pIcon->height, 64);
    EXPECT_EQ(dagger->pIcon->iconGrids, 0x4400u | 16u);
    EXPECT_EQ(dagger->pIcon->pItemThing, dagger);
    GameItem* pearl = static_cast<GameItem*>(Make("pearl"));
    EXPECT_EQ(pearl->pIcon->iconGrids, 0x4400u | 128u | 256u | 512u);  // 1 x 1: quick use too
    GameItem* plain = static_cast<GameItem*>(Make("plain"));
    EXPECT_EQ(plain->pIcon, nullptr);
    for (GameItem* i : {dagger, pearl, plain}) i->Delete();
}

// An icon whose picture the data lacks shows as nothing in the panes: the
// modder is told the template and the picture, once however many such items
// are made.
TEST_F(ThingTemplates, AnItemIconWithNoPictureIsToldOnce) {
    Templates({{"dagger", {{"type", "5"}, {"iconsize", "1"}, {"icon", "noSuchDagger"}, {"item_type", "3"}}}});
    // Both items are made within one capture, so a second report would show up in the same text.
    testing::internal::CaptureStderr();
    GameItem* first = static_cast<GameItem*>(Make("dagger"));
    GameItem* second = static_cast<GameItem*>(Make("dagger"));
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(first && second);
    const std::string told = "template \"dagger\" names the icon picture \"noSuchDagger\", which no file of the data is";
    const size_t at = err.find(told);
    EXPECT_NE(at, std::string::npos) << err;
    // Searching on from just behind the first find shows that the line was written only once.
    EXPECT_EQ(err.find(told, at + 1), std::string::npos) << err;
    // The item is still made, with its icon's size and places.
    ASSERT_NE(first->pIcon, nullptr);
    EXPECT_EQ(first->pIcon->cellsWide, 1);
    for (GameItem* i : {first, second}) i->Delete();
}

// The value bytes of a stat are taken as a float whatever kind the file gives them. The integer 20
// has the bits 0x00000014, which as a float is 20 × 2^-149, about 2.8e-44: above 0 but far below
// 1e-40.
TEST_F(ThingTemplates, StatsTakeTheValueBytesAsAFloat) {
    KotWriter w;
    KotTemplate& t = w.Add("odd");
    t.modifiers.push_back(KotModifier::Int(16, 0));
    t.modifiers.push_back(KotModifier::Int(99, 20));  // an integer where a float belongs
    std::vector<uint8_t> b = w.Build();
    ASSERT_NE(gameutilTemplate_LoadBuffer("odd", b.data(), b.size()), nullptr);
    GameActor* a = static_cast<GameActor*>(Make("odd"));
    EXPECT_GT(a->stats[0], 0.0f);
    EXPECT_LT(a->stats[0], 1e-40f);
    a->Delete();
}

TEST_F(ThingTemplates, SectorModifierFindsTheWorldOfThePlacement) {
    Templates({{"marker", {{"type", "2"}, {"sector", "2"}}}, {"lost", {{"type", "2"}, {"sector", "7"}}}});
    TestWorld tw(3);
    // Sectors without planes hold every point, so the placement stays in the
    // sector it starts from: the template's, not the caller's.
    for (GameSector& s : tw.sectors) s.numPlanes = 0;
    GameThing* t = gameThing_CreateAt(gameutilTemplate_Find("marker"), &tw.world, &tw.sectors[0], At(50.0f));
    ASSERT_NE(t, nullptr);
    // The caller asked for sector 0, but the template names sector 2, and the thing is linked into
    // that sector's list.
    EXPECT_EQ(t->pSector, &tw.sectors[2]);
    EXPECT_EQ(tw.sectors[2].pThings, t);
    EXPECT_EQ(t->pWorld, &tw.world);
    // Out of range, or with no world at all: the modifier does nothing.
    GameThing* u = gameThing_CreateAt(gameutilTemplate_Find("lost"), &tw.world, &tw.sectors[0], At(50.0f));
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->pSector, &tw.sectors[0]);
    // Made without a placement there is no world to look the sector up in, and the thing stays in
    // none.
    GameThing* v = Make("marker");
    EXPECT_EQ(v->pSector, nullptr);
    v->Delete();
}

}  // namespace
