// The AI's choices before a blow: a party member's stance scales its
// thresholds, a hurt actor drinks a healing item before it fights, a party
// member with an empty weapon refills it from its pack, or else takes up a
// loaded one or says it is out of ammunition, at most once every five
// seconds.

#include <cstdio>
#include <string>
#include <vector>

#include "Game/AI/aiCombat.h"
#include "Game/AI/aiFixture.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/RPG/rpgDiscipline.h"
#include "support/kddWriter.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/RPG/rpgParty.h"
#include "Gameutil/gameString.h"
#include "support/kedWriter.h"

namespace {

class AiCombat : public AiTest {
protected:
    void SetUp() override
    {
        AiTest::SetUp();
        rpgEffects_Shutdown();
        rpgEffects_bStartup = 1;
        KedWriter k;
        k.AddStandard();
        k.Add({"ef_heal", "none", 0, "none", 9, 0, 5, 0, 0, 0, 0, {20, 30, 40, 50, 60, 70}});
        k.Add({"ef_str", "none", 0, "none", 3, 0, 5, 0, 0, 0, 0, {1, 2, 3, 4, 5, 6}});
        rpgEffects_LoadText(k.text.data(), k.text.size());
        ASSERT_EQ(rpgDiscipline_Startup(), 1);
        const std::string groups = KdgWriter().Add({"presence"}).text;
        rpgDiscipline_LoadGroupsText(groups.data(), groups.size());
        KddRow awe;
        awe.name = "awe";
        awe.group = "presence";
        const std::string row = kddWriter_Row(awe) + "\n";
        ASSERT_EQ(rpgDiscipline_LoadEntriesText(row.data(), row.size()), 1);
        gameString_Startup();
        const char table[] = "RPG_OUTOFAMMO %A is out of ammunition.\n";
        gameString_LoadText("aitest", table, sizeof table - 1);
        PutClass("brute", AiClassWriter::Brute());
        Cast("brute", "brute");
        Templates({{"potion",
                    {{"type", "1"}, {"item_amount", "2"}, {"ITEM_EFFECTNAME0", "ef_heal"}, {"ITEM_EFFECTLEVEL0", "1"}}},
                   {"tonic", {{"type", "1"}, {"item_amount", "2"}, {"ITEM_EFFECTNAME0", "ef_str"}}},
                   {"bow", {{"type", "5"}, {"WEAPON_FLAGS", "1"}, {"WEAPON_MAXDISTANCE", "400"}}},
                   {"crossbow",
                    {{"type", "5"}, {"WEAPON_FLAGS", "1"}, {"WEAPON_MAXDISTANCE", "400"}, {"WEAPON_AMMOTYPE1", "4"},
                     {"WEAPON_MAXAMMO1", "10"}}},
                   {"bolts", {{"type", "1"}, {"item_type", "9"}, {"ITEM_ID", "4"}}},
                   {"darts", {{"type", "1"}, {"item_type", "9"}, {"ITEM_ID", "7"}}},
                   {"club", {{"type", "5"}, {"WEAPON_MAXDISTANCE", "60"}}}});
    }
    void TearDown() override
    {
        rpgParty.Clear();
        gameString_Shutdown();
        AiTest::TearDown();
        rpgDiscipline_Shutdown();
        rpgEffects_Shutdown();
    }
    GameItem* Give(GameActor* a, const char* name)
    {
        GameItem* it = static_cast<GameItem*>(Make(name));
        it->Finalize();
        EXPECT_TRUE(a->PlaceItemInGrid(it, ITEM_SLOT_INVENTORY, 0)) << name;
        return it;
    }
};

TEST_F(AiCombat, APartyMembersStanceScalesItsThresholds)
{
    GamePlayer* hero = Put<GamePlayer>("hero", 40, 128);
    ASSERT_TRUE(hero && hero->pAIState);
    ASSERT_TRUE(rpgParty.Add(hero));
    AIState* s = hero->pAIState;  // lowhealth 0.25 of 100
    struct Case {
        uint32_t mode;
        float health;
        bool low;
    };
    const Case cases[] = {{PARTYMODE_NEUTRAL, 25.0f, true},  {PARTYMODE_NEUTRAL, 25.5f, false},
                          {PARTYMODE_DEFENSE, 18.75f, true}, {PARTYMODE_DEFENSE, 19.0f, false},
                          {PARTYMODE_ATTACK, 30.0f, true},   {PARTYMODE_ATTACK, 30.5f, false}};
    for (const Case& c : cases) {
        rpgParty.SetPartyMode(c.mode, hero, 1);
        hero->maxHealth = 100.0f;
        hero->health = c.health;
        EXPECT_EQ(s->IsLowHealth(), c.low) << c.mode << " at " << c.health;
    }
    // High damage: 0.2 of the health left, by 1.8 in defense.
    rpgParty.SetPartyMode(PARTYMODE_DEFENSE, hero, 1);
    hero->health = 50.0f;
    EXPECT_FALSE(s->IsHighDamage(17.0f));
    EXPECT_TRUE(s->IsHighDamage(18.0f));
}

TEST_F(AiCombat, AHurtActorDrinksAHealingItemBeforeItFights)
{
    GameActor* hero = Put("hero", 40, 128);
    GameActor* foe = Put("foe", 90, 128);
    ASSERT_TRUE(hero && foe);
    GameItem* tonic = Give(foe, "tonic");
    GameItem* potion = Give(foe, "potion");
    ASSERT_NE(foe->AddDiscipline("awe", 0), nullptr);
    AIState* s = foe->pAIState;
    s->SetTarget(hero, 0);
    s->SetMode(AIMODE_ENEMY, 0);
    foe->health = 10.0f;
    EXPECT_TRUE(s->UseDisciplinesAndItems(hero));
    EXPECT_EQ(potion->amount, 1u);
    EXPECT_EQ(tonic->amount, 2u);
    EXPECT_EQ(s->healTime, stdClock.gameTime + 2000);  // the class's item heal rate: 2 s by default
    EXPECT_EQ(s->nextThink, stdClock.gameTime + 500);
    // Its heal time has not come again: it fights instead.
    EXPECT_FALSE(s->UseDisciplinesAndItems(hero));
    EXPECT_EQ(potion->amount, 1u);
    // An item the AI may not use is never picked.
    stdClock.gameTime += 3000;
    foe->health = 10.0f;
    potion->itemFlags |= 0x10000;
    EXPECT_FALSE(s->UseDisciplinesAndItems(hero));
    EXPECT_EQ(potion->amount, 1u);
    potion->itemFlags &= ~0x10000u;
    EXPECT_TRUE(s->UseDisciplinesAndItems(hero));
}

TEST_F(AiCombat, AnEmptyWeaponIsSwappedForALoadedOneOrReported)
{
    GamePlayer* hero = Put<GamePlayer>("hero", 40, 128);
    GameActor* foe = Put("foe", 90, 128);
    ASSERT_TRUE(hero && foe);
    ASSERT_TRUE(rpgParty.Add(hero));
    GameWeapon* bow = static_cast<GameWeapon*>(Give(hero, "bow"));
    ASSERT_EQ(hero->EquipWeapon(bow), 1);
    bow->CurMode().maxAmmo = 10;
    bow->CurMode().ammo = 0;
    AIState* s = hero->pAIState;
    s->SetTarget(foe, 0);
    s->CombatParty();
    EXPECT_FALSE(s->attacked);
    ASSERT_EQ(Printed().size(), 1u);
    EXPECT_EQ(Printed().back(), "hero is out of ammunition.");
    stdClock.gameTime += 4000;
    s->CombatParty();
    EXPECT_EQ(Printed().size(), 1u);  // at most once every five seconds
    // A name holding "%" and a letter is shown whole.
    std::snprintf(hero->descriptionKey, sizeof hero->descriptionKey, "%s", "HERO_NAME");
    hero->pName = "Ma%Ax";
    stdClock.gameTime += 1500;
    s->CombatParty();
    EXPECT_EQ(Printed().size(), 2u);
    EXPECT_EQ(Printed().back(), "Ma%Ax is out of ammunition.");
    // With a club in the pack it takes that up instead.
    GameWeapon* club = static_cast<GameWeapon*>(Give(hero, "club"));
    s->CombatParty();
    EXPECT_EQ(hero->pWeapon, club);
    EXPECT_EQ(Printed().size(), 2u);
    s->CombatParty();
    EXPECT_TRUE(s->attacked);
}

TEST_F(AiCombat, AnEmptyWeaponIsRefilledFromThePackAndFiresAgain)
{
    // The bolts the crossbow takes are of kind 4; the smallest stack of that
    // kind is used up whole and never lifts the bolts above the ten it holds.
    struct Stack {
        const char* name;
        uint32_t count;
        uint32_t grid;
    };
    const struct {
        const char* what;
        std::vector<Stack> pack;
        uint32_t ammo;         // the crossbow's bolts after the step
        uint32_t stacksLeft;   // the pack's stacks of ammunition after it
        bool fires;
    } cases[] = {
        {"a stack of its kind", {{"bolts", 5, ICON_FLAGID_MAIN}}, 5, 0, true},
        {"the smallest of two, whole", {{"bolts", 8, ICON_FLAGID_MAIN}, {"bolts", 3, ICON_FLAGID_MAIN}}, 3, 1, true},
        {"a stack larger than the quiver", {{"bolts", 25, ICON_FLAGID_MAIN}}, 10, 0, true},
        {"a stack of another kind", {{"darts", 5, ICON_FLAGID_MAIN}}, 0, 1, false},
        {"a stack kept from reloading", {{"bolts", 5, ICON_FLAGID_NORELOAD}}, 0, 1, false},
        {"no ammunition at all", {}, 0, 0, false},
    };
    for (const auto& c : cases) {
        GamePlayer* hero = Put<GamePlayer>("hero", 40, 128);
        GameActor* foe = Put("foe", 90, 128);
        ASSERT_TRUE(hero && foe) << c.what;
        ASSERT_TRUE(rpgParty.Add(hero));
        GameWeapon* crossbow = static_cast<GameWeapon*>(Give(hero, "crossbow"));
        ASSERT_EQ(hero->EquipWeapon(crossbow), 1) << c.what;
        crossbow->CurMode().ammo = 0;
        for (const Stack& st : c.pack) {
            GameItem* it = static_cast<GameItem*>(Make(st.name));
            it->Finalize();
            it->amount = st.count;
            ASSERT_TRUE(hero->PlaceItemInGrid(it, st.grid, 0)) << c.what;
        }
        const size_t printed = Printed().size();
        AIState* s = hero->pAIState;
        s->SetTarget(foe, 0);
        s->CombatParty();
        gameThing_FreePending();
        uint32_t stacks = 0;
        for (GameItem* it = hero->pInventory; it; it = it->pNextInInventory) stacks += it->itemType == ITEM_TYPE_AMMO;
        EXPECT_EQ(crossbow->CurMode().ammo, c.ammo) << c.what;
        EXPECT_EQ(stacks, c.stacksLeft) << c.what;
        EXPECT_EQ(hero->pWeapon, crossbow) << c.what;
        EXPECT_EQ(s->attacked != 0, c.fires) << c.what;
        // Only a member left without ammunition says so.
        EXPECT_EQ(Printed().size(), printed + (c.fires ? 0 : 1)) << c.what;
        rpgParty.Clear();
        hero->Destroy(1);
        foe->Destroy(1);
        gameThing_FreePending();
        stdClock.gameTime += 10000;
    }
}

}  // namespace
