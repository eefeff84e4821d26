// Rollover texts: an actor's name coloured by its health, a prop (a door) and
// a container by their names, an item's lines by what is known of it (a
// weapon's numbers, charges, effects and restrictions), a ware's and a
// discipline's; every name is shown as it stands, never read as a format.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/sampleLevelFixture.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/RPG/rpgRollover.h"
#include "Game/RPG/rpgTreasure.h"
#include "Gameutil/gameString.h"
#include "Gameutil/gameutilTemplate.h"
#include "UI/uiTextBox.h"
#include "support/kedWriter.h"

namespace {

// The two vectors run in parallel: index i of both belongs to the same item of the box.
struct Lines {
    std::vector<std::string> text;
    std::vector<uint32_t> color;
};

// Walks the box's linked list in order and copies what it finds. An item with a null text becomes
// an empty string, so the line still counts and the two vectors keep equal length.
Lines Of(const UiTextBox& b)
{
    Lines l;
    for (const UiTextItem* i = b.pFirstItem; i; i = i->pNext) {
        l.text.emplace_back(i->pText ? i->pText : "");
        l.color.push_back(i->color);
    }
    return l;
}

class Rollover : public SampleLevelTest {
protected:
    void SetUp() override
    {
        SampleLevelTest::SetUp();
        ASSERT_EQ(gameString_Startup(), 1);
        // Every entry is split at its first '=' into key and text. The text of name_door carries
        // %s and %n on purpose, so that a door's name can be mistaken for a format if it is ever
        // used as one.
        for (const char* kv : {"RPG_NOTIDENTIFIED=Not identified", "RPG_WPNDAMAGE=Damage:", "RPG_DAMAGE_LETHAL=lethal",
                               "RPG_WPNACCURACY=Accuracy:", "RPG_WPNSPEED=Speed:", "RPG_CHARGES=Charges:",
                               "RPG_RESTRICT_MINSTAT=needs %S %V", "RPG_RESTRICT_MAXSTAT=at most %S %V",
                               "RPG_RESTRICT_STRENGTH=Strength", "RPG_RESTRICT_GHOUL=Ghouls only",
                               "name_door=The %s%n door", "RPG_DISCLEVEL=Level", "RPG_DISCCOSTBLOOD=Blood:",
                               "RPG_DISCCASTON=Cast on:", "RPG_DISCTARGET_NONE=oneself"}) {
            std::string s(kv);
            const size_t eq = s.find('=');
            gameString_Add(s.substr(0, eq).c_str(), s.substr(eq + 1).c_str());
        }
        rpgEffects_Shutdown();
        KedWriter ked;
        // The three effects differ where the tests need it: ef_haste takes a fraction, ef_strength
        // has a value per level and a tick of 1000, and ef_secret carries the flag that hides it.
        ked.Add({"ef_haste", "none", 0, "none", 3, 0, 5, 0x22, 0, 0, 0, {0, 0, 0, 0, 0, 0}});
        ked.Add({"ef_strength", "none", 0, "none", 2, 0, 5, 0x0, 1000, 0, 0, {1, 2, 3, 4, 5, 6}});
        ked.Add({"ef_secret", "none", 0, "none", 2, 0, 5, 0x8, 0, 0, 0, {1, 2, 3, 4, 5, 6}});
        ASSERT_GT(rpgEffects_LoadText(ked.text.data(), ked.text.size()), 0);
        rpgEffects_bStartup = 1;
        // The blade, the vial and the gauntlet give the numbers that the tests expect to read
        // back. The gauntlet's item_flags already hold the identified bit 0x2, so its details show
        // without a test setting it. A negative restriction value means a maximum, a positive one
        // a minimum.
        Templates({{"guard", sampleLevel_WalkerMods("0")},
                   {"door", {{"type", "2"}, {"collide", "1"}, {"radius", "8"}, {"DESCRIPTIONID", "name_door"}}},
                   {"box", {{"type", "8"}, {"collide", "1"}, {"radius", "8"}}},
                   {"blade",
                    {{"type", "5"}, {"collide", "1"}, {"radius", "4"}, {"item_type", "1"}, {"WEAPON_DAMAGE1", "12"},
                     {"WEAPON_DAMAGETYPE1", "1"}, {"WEAPON_RELOADTIME", "0.5"}, {"WEAPON_ACCURACY1", "75"}}},
                   {"vial", {{"type", "1"}, {"collide", "1"}, {"radius", "4"}, {"item_type", "12"}, {"item_amount", "3"}}},
                   // A strength of 30 at least and of 40 at most, as a template says it.
                   {"gauntlet",
                    {{"type", "1"}, {"collide", "1"}, {"radius", "4"}, {"item_type", "4"}, {"item_flags", "0x2"},
                     {"ITEM_RESTRTYPE0", "1"}, {"ITEM_RESTRVALUE0", "30"}, {"ITEM_RESTRTYPE1", "1"},
                     {"ITEM_RESTRVALUE1", "-40.5"}}},
                   {"hero", {{"type", "7"}, {"collide", "1"}, {"radius", "10"}}}});
    }
    void TearDown() override
    {
        rpgEffects_Shutdown();
        gameString_Shutdown();
        SampleLevelTest::TearDown();
    }
    Lines title, detail;
    // The boxes live only for this call, so their lines are copied into title and detail before
    // they go. Each call replaces the result of the one before.
    void Fill(GameThing* t)
    {
        UiTextBox a, b;
        t->FillRollover(&a, &b);
        title = Of(a);
        detail = Of(b);
    }
};

TEST_F(Rollover, AnActorsNameTurnsRedAsItsHealthFalls)
{
    GameActor* guard = static_cast<GameActor*>(Place("guard", 100, 100));
    ASSERT_NE(guard, nullptr);
    // Green and blue scale with health over maximum, starting from 0xFC (252): 50 of 100 gives
    // 126, which is 0x7E, and 0 leaves pure red. At 200 of 100 the product would be 504, and the
    // expected colour stops at 0xFF rather than wrapping.
    const struct {
        float health, max;
        uint32_t color;
    } cases[] = {{100, 100, 0xFFFFFCFC}, {50, 100, 0xFFFF7E7E}, {0, 100, 0xFFFF0000}, {200, 100, 0xFFFFFFFF}};
    for (const auto& c : cases) {
        guard->health = c.health;
        guard->maxHealth = c.max;
        Fill(guard);
        ASSERT_EQ(title.text.size(), 1u);
        EXPECT_EQ(title.text[0], guard->GetName());
        EXPECT_EQ(title.color[0], c.color) << c.health;
        EXPECT_TRUE(detail.text.empty());
    }
}

TEST_F(Rollover, ADoorAndAContainerShowTheirNamesAsTheyStand)
{
    GameThing* door = Place("door", 100, 100);
    GameThing* box = Place("box", 140, 100);
    ASSERT_TRUE(door && box);
    Fill(door);
    // The name holds format marks: they show as written.
    ASSERT_EQ(title.text.size(), 1u);
    // Were the name passed as a format, %s would fetch an argument that does not exist and %n
    // would write through one.
    EXPECT_EQ(title.text[0], "The %s%n door");
    EXPECT_EQ(title.color[0], ROLLOVER_WHITE);
    Fill(box);
    ASSERT_EQ(title.text.size(), 1u);
    // The box's template has no DESCRIPTIONID, so the template's own name is shown.
    EXPECT_EQ(title.text[0], "box");
}

TEST_F(Rollover, AnItemShowsOnlyItsNameUntilItIsIdentifiedThenItsNumbers)
{
    GameItem* blade = static_cast<GameItem*>(Place("blade", 100, 100));
    GameItem* vial = static_cast<GameItem*>(Place("vial", 140, 100));
    ASSERT_TRUE(blade && vial);
    // Bit 0x2 marks the item as identified. It is cleared here so the first half does not depend
    // on the flags the placed item starts with.
    blade->itemFlags &= ~0x2u;
    Fill(blade);
    EXPECT_EQ(title.text, std::vector<std::string>{"blade"});
    EXPECT_EQ(detail.text, std::vector<std::string>{"Not identified"});

    blade->itemFlags |= 0x2u;
    Fill(blade);
    EXPECT_EQ(title.text, std::vector<std::string>{"blade"});
    ASSERT_GE(detail.text.size(), 2u);
    EXPECT_EQ(detail.text[0], "Damage: 12 (lethal)");
    // The reload time of 0.5 appears as a speed of 200, not as written in the template. The
    // trailing spaces are part of the expected text.
    EXPECT_EQ(detail.text[1], "Accuracy: 75  Speed: 200  1H   ");

    vial->itemFlags |= 0x2u;
    Fill(vial);
    ASSERT_GE(detail.text.size(), 1u);
    EXPECT_EQ(detail.text[0], "Charges: 3 ");
}

TEST_F(Rollover, EffectAndRestrictionTextsFollowTheEffectsFlags)
{
    char out[ROLLOVER_LINE_LEN];
    // A level of 0 or more picks from the effect's table, counted from zero: level 2 of {1, 2, 3,
    // 4, 5, 6} gives +3, and the value 0 is ignored. Level -1 uses the value itself, multiplied by
    // the ticks in the time: 2.0 over 3000 / 1000 gives +6.
    const struct {
        const char* name;
        int32_t level;
        float value;
        uint32_t time;
        const char* text;
    } effects[] = {
        {"ef_haste", -1, 0.25f, 0, "ef_haste 25%"},       // a fraction shown as a percentage
        {"ef_strength", 2, 0.0f, 0, "ef_strength +3"},    // the level's value
        {"ef_strength", -1, 2.0f, 3000, "ef_strength +6"},  // over three ticks
        {"ef_secret", -1, 5.0f, 0, ""},                   // hidden
        {"ef_nosuch", -1, 5.0f, 0, ""},
    };
    for (const auto& e : effects) {
        // The buffer is shared by all the cases, so an effect without text must still write an
        // empty string. Otherwise ef_secret would show the +6 left by the case before it.
        rpgRollover_EffectLine(out, sizeof out, e.name, e.level, e.value, e.time);
        EXPECT_STREQ(out, e.text) << e.name;
    }
    // For kind 1 the sign chooses the wording and is dropped from the number: -3 reads "at most
    // Strength 3", and 0 gives no text. Kind 20 is the other way round and has its text at value
    // 0.
    const struct {
        uint32_t kind;
        int32_t value;
        const char* text;
    } restrictions[] = {
        {1, 30, "needs Strength 30"}, {1, -3, "at most Strength 3"}, {1, 0, ""}, {20, 0, "Ghouls only"},
        {20, 4, ""},                  {0, 5, ""},
    };
    for (const auto& r : restrictions) {
        rpgRollover_RestrictionText(out, sizeof out, r.kind, r.value);
        EXPECT_STREQ(out, r.text) << r.kind << " " << r.value;
    }
}

// A restriction's number is the template's number: a strength of 30 asks
// for 30 (not the bits of 30.0), the rules hold a player to it, and the
// rollover shows it; a ware made from the template is held to it too.
TEST_F(Rollover, AnItemsRestrictionsAreTheTemplatesNumbersAndHoldAPlayerToThem)
{
    GameItem* gauntlet = static_cast<GameItem*>(Place("gauntlet", 100, 100));
    GamePlayer* hero = static_cast<GamePlayer*>(Place("hero", 140, 100));
    ASSERT_TRUE(gauntlet && hero && hero->IsPlayer());
    ASSERT_TRUE(gauntlet->pRestrictions && gauntlet->pRestrictions->pNext);
    // The list runs in reverse of the template: ITEM_RESTRTYPE1 comes first, ITEM_RESTRTYPE0 after
    // it. The fraction of -40.5 is kept.
    EXPECT_EQ(gauntlet->pRestrictions->value, -40.5f);
    EXPECT_EQ(gauntlet->pRestrictions->pNext->value, 30.0f);
    // The test owns the built ware, and the reference below is valid as long as this pointer holds
    // it.
    std::unique_ptr<RpgTreasureProto> made(rpgTreasure_BuildProto(gameutilTemplate_Find("gauntlet")));
    ASSERT_NE(made, nullptr);
    const RpgTreasureProto& ware = *made;
    ASSERT_EQ(ware.numRestrictions, 2u);
    // Both bounds are inclusive: 30.0 and 40.5 pass, while 29.5 falls below the minimum and 41.0
    // exceeds the maximum.
    const struct {
        float strength;
        bool usable;
    } cases[] = {{29.5f, false}, {30.0f, true}, {40.5f, true}, {41.0f, false}};
    for (const auto& c : cases) {
        hero->stats[RPG_STAT_STRENGTH] = c.strength;
        EXPECT_EQ(hero->CanUseItem(gauntlet) != 0, c.usable) << c.strength;
        // The ware keeps its restrictions in an array, but the check takes a linked list, so the
        // two entries are chained on the stack, the last ending in null.
        GameItemRestriction list[2] = {{ware.aRestrictions[0].kind, ware.aRestrictions[0].value, &list[1]},
                                       {ware.aRestrictions[1].kind, ware.aRestrictions[1].value, nullptr}};
        EXPECT_EQ(hero->MeetsItemRestrictions(list) != 0, c.usable) << c.strength;
    }
    Fill(gauntlet);
    ASSERT_FALSE(detail.text.empty());
    // The line follows the list's order, maximum first, and the number shown loses its fraction:
    // 40.5 is enforced but reads 40.
    EXPECT_EQ(detail.text.back(), "at most Strength 40  needs Strength 30");
}

TEST_F(Rollover, AWareShowsItsIdentifiedNameAndEffects)
{
    RpgTreasureProto ware;
    ware.thingType = THING_TYPE_ITEM;
    ware.pName = "plain ring";
    ware.pIdentifiedText = "ring of haste";
    ware.itemFlags = 0x2 | 0x1000;
    std::strcpy(ware.aEffects[0].name, "ef_haste");
    ware.aEffects[0].value = 0.5f;
    // The count has to match the entries filled in above.
    ware.numEffects = 1;
    UiTextBox a, b;
    // A ware fills the boxes through its own method, so the fixture's Fill, which takes a
    // GameThing, is bypassed.
    ware.FillRollover(&a, &b);
    title = Of(a);
    detail = Of(b);
    EXPECT_EQ(title.text, std::vector<std::string>{"ring of haste"});
    EXPECT_EQ(title.color[0], ROLLOVER_HIGHLIGHT);
    ASSERT_GE(detail.text.size(), 1u);
    EXPECT_EQ(detail.text[0], "ef_haste 50%");
    EXPECT_STREQ(ware.GetName(), "ring of haste");
}

}  // namespace
