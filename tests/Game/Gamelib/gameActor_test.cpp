/*
 * Exercises actors, their inventories and their weapons by setting fields or calling one method,
 * then reading the resulting fields. Plain actors come from gameThing_CreateByType; where settings
 * matter, Templates defines named things first and Make builds them. The Ammunition fixture starts
 * each test with a hero already carrying a pistol. Ownership is checked through the shared counter
 * gameThing_numLive: its value is taken at a chosen moment and compared after a Delete or after
 * gameThing_FreePending, so where the snapshot stands decides what the difference means.
 */
#include "Game/Gamelib/gameActor.h"

#include "Game/Gamelib/gameArmor.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Main/mainPlatform.h"
#include "Game/RPG/rpgClan.h"
#include "UI/uiIcon.h"
#include "support/kcdWriter.h"
#include "thingFixture.h"

namespace {

using Actors = ThingTest;

// SetStat clamps at the moment of the call: to 0 below, and to 10000 above as long as no clan cap
// applies. Blood and mana are further held to the current value of their pool stats, which is why
// each pool is set first.
TEST_F(Actors, StatsAreClampedByClanAndPools) {
    GameActor* a = static_cast<GameActor*>(gameThing_CreateByType(THING_TYPE_ACTOR));
    a->SetStat(RPG_STAT_STRENGTH, -5.0f);
    EXPECT_FLOAT_EQ(a->stats[0], 0.0f);
    a->SetStat(RPG_STAT_STRENGTH, 20000.0f);
    EXPECT_FLOAT_EQ(a->stats[0], 10000.0f);
    rpgClan_Startup();
    KcdRow row;
    row.name = "Isserin";
    row.caps[0] = 50.0f;
    // The text is copied into a string because the KcdWriter temporary is gone at the end of this
    // statement, while the load below still needs the characters.
    const std::string table = KcdWriter().Add(row).text;
    ASSERT_EQ(rpgClan_LoadText(table.data(), table.size()), 1);
    // The row says Isserin and the lookup isserin, so clan names must match without regard to
    // case.
    ASSERT_TRUE(a->SetClanByName("isserin"));
    // 80 is below the general limit of 10000 but above the clan's cap of 50, so only the cap can
    // explain the 50 that is stored.
    a->SetStat(RPG_STAT_STRENGTH, 80.0f);
    EXPECT_FLOAT_EQ(a->stats[0], 50.0f);
    a->SetStat(RPG_STAT_BLOODPOOL, 30.0f);
    a->SetStat(RPG_STAT_BLOOD, 60.0f);
    EXPECT_FLOAT_EQ(a->stats[RPG_STAT_BLOOD], 30.0f);
    a->SetStat(RPG_STAT_MANAPOOL, 10.0f);
    // Base stats obey the same pool rule: 25 is cut to the mana pool of 10.
    a->SetBaseStat(RPG_STAT_MANA, 25.0f, 1);
    EXPECT_FLOAT_EQ(a->baseStats[RPG_STAT_MANA], 10.0f);
    a->SetStat(25, 1.0f);  // no such stat
    // The count covers the whole test, so out-of-range values must be clamped silently and only
    // the bad stat index may assert.
    EXPECT_EQ(stdDebug_nAssertions, 1u);
    a->Delete();
    rpgClan_Shutdown();
}

TEST_F(Actors, BloodDrinkersDieWithoutBlood) {
    struct Case {
        uint8_t type;
        uint32_t flags;
        bool dies;
    } cases[] = {{2, 0, true}, {2, ACTOR_FLAG_NOBLOODDEATH, false}, {0, 0, false}};
    for (const Case& c : cases) {
        GameActor* a = static_cast<GameActor*>(gameThing_CreateByType(THING_TYPE_ACTOR));
        // Type and flags must be set before the blood stat, because SetStat itself decides on
        // death when blood reaches 0. Each case takes a new actor, so a death in one can't carry
        // over to the next.
        a->actorType = c.type;
        a->actorFlags = c.flags;
        a->SetStat(RPG_STAT_BLOOD, 0.0f);
        EXPECT_EQ((a->actorFlags & ACTOR_FLAG_DEAD) != 0, c.dies) << int(c.type);
        a->Delete();
    }
}

TEST_F(Actors, AlliesAndTeams) {
    GameActor* a = static_cast<GameActor*>(gameThing_CreateByType(THING_TYPE_ACTOR));
    GameActor* b = static_cast<GameActor*>(gameThing_CreateByType(THING_TYPE_ACTOR));
    EXPECT_EQ(a->team, 8u);
    EXPECT_EQ(a->IsAlly(b), 1);  // team 8 takes everyone without a side effect
    EXPECT_EQ(a->IsAlly(nullptr), 0);
    b->SetTeam(3, 1);
    EXPECT_TRUE(b->flags & THING_FLAG_ACTORCHANGED);
    EXPECT_EQ(a->IsAlly(b), 1);  // b has no side effect: it counts as 8
    // The relation isn't symmetric: a on team 8 accepts b, but b on team 3 refuses a. Swapping
    // caller and argument can change the answer.
    EXPECT_EQ(b->IsAlly(a), 0);
    a->SetTeam(11, 0);
    b->SetTeam(10, 0);
    // Teams 10 and 11 are different numbers yet count as allies, in both directions.
    EXPECT_EQ(a->IsAlly(b), 1);
    EXPECT_EQ(b->IsAlly(a), 1);
    a->Delete();
    b->Delete();
}

TEST_F(Actors, PartyMembersKeepThePartysCash) {
    GamePlayer* p = static_cast<GamePlayer*>(gameThing_CreateByType(THING_TYPE_PLAYER));
    GameActor* a = static_cast<GameActor*>(gameThing_CreateByType(THING_TYPE_ACTOR));
    ASSERT_TRUE(rpgParty.Add(p));
    p->AddCash(30);
    // Cash is unsigned, so taking 50 from 30 must stop at 0 instead of wrapping. No debt is kept
    // either: adding 70 afterwards gives 70, not 50.
    p->AddCash(-50);
    EXPECT_EQ(rpgParty.cash, 0u);
    p->AddCash(70);
    EXPECT_EQ(p->GetCash(), 70u);
    // A member's GetCash reads the party's purse and its own field stays 0, whereas an actor
    // outside the party keeps its cash to itself.
    EXPECT_EQ(p->cash, 0u);
    a->AddCash(12);
    EXPECT_EQ(a->GetCash(), 12u);
    EXPECT_EQ(rpgParty.cash, 70u);
    p->Delete();  // leaves the party
    EXPECT_EQ(rpgParty.numMembers, 0u);
    a->Delete();
}

TEST_F(Actors, HealthStaysWithinItsMaximum) {
    GameActor* a = static_cast<GameActor*>(gameThing_CreateByType(THING_TYPE_ACTOR));
    a->maxHealth = 80.0f;
    a->SetHealth(120.0f, 0);
    EXPECT_FLOAT_EQ(a->health, 80.0f);
    a->SetHealth(-3.0f, 0);
    EXPECT_FLOAT_EQ(a->health, 0.0f);
    // The change bit is checked with a host in place, so MakeHost has to come before this
    // SetHealth.
    MakeHost();
    a->SetHealth(10.0f, 0);
    EXPECT_TRUE(a->actorState & ACTOR_STATE_VITALSCHANGED);
    a->Delete();
}

class Ammunition : public ThingTest {
protected:
    void SetUp() override {
        ThingTest::SetUp();
        // Both pistol modes name ammunition type 4, the clip's ITEM_ID, so one clip can feed both.
        // The maximums differ, 6 and 8, to show that each mode is limited by its own.
        Templates({{"pistol", {{"type", "5"}, {"WEAPON_AMMOTYPE1", "4"}, {"WEAPON_MAXAMMO1", "6"},
                               {"WEAPON_AMMOTYPE2", "4"}, {"WEAPON_MAXAMMO2", "8"}, {"WEAPON_AMMOUSE1", "2"}}},
                   {"clip", {{"type", "1"}, {"item_type", "9"}, {"ITEM_ID", "4"}}},
                   {"hero", {{"type", "7"}}}});
        hero = static_cast<GamePlayer*>(Make("hero"));
        gun = static_cast<GameWeapon*>(Make("pistol"));
        hero->PlaceItemInGrid(gun, ICON_FLAGID_MAIN, 0);
    }
    void TearDown() override {
        // Deleting the hero also takes the gun and any clips it carries, so they need no Delete of
        // their own. It must happen before the base fixture is torn down.
        hero->Delete();
        ThingTest::TearDown();
    }
    // Puts a new stack of the given size in the hero's inventory. The hero owns it; the returned
    // pointer is only good until the stack is used up.
    GameItem* Clip(uint32_t rounds, uint32_t grid = ICON_FLAGID_MAIN) {
        GameItem* c = static_cast<GameItem*>(Make("clip"));
        c->amount = rounds;
        hero->PlaceItemInGrid(c, grid, 0);
        return c;
    }
    GamePlayer* hero = nullptr;
    GameWeapon* gun = nullptr;
};

TEST_F(Ammunition, ReloadUsesTheSmallestStackWhole) {
    Clip(5);
    GameItem* small = Clip(3);
    Clip(1, ICON_FLAGID_NORELOAD);  // not for reloading
    gun->modes[0].ammo = 1;
    gun->modes[1].ammo = 7;
    uint32_t live = gameThing_numLive;
    ASSERT_EQ(gun->ReloadFromInventory(), 1);
    // The stack of 3 is chosen over the 5, and the 1 is passed over because of its grid. Its
    // rounds go to both modes in full: 1 + 3 = 4, and 7 + 3 = 10 cut to 8.
    EXPECT_EQ(gun->modes[0].ammo, 4u);
    EXPECT_EQ(gun->modes[1].ammo, 8u);  // never above the maximum
    gameThing_FreePending();  // the used stack goes with the end of the frame
    EXPECT_EQ(gameThing_numLive, live - 1);
    // The small stack is already freed here, so its pointer may be compared but not followed.
    for (GameItem* it = hero->pInventory; it; it = it->pNextInInventory) EXPECT_NE(it, small);
    // Full: nothing to do.
    gun->modes[0].ammo = 6;
    // The stack of 5 is still carried, so the 0 comes from both modes being full and not from a
    // lack of ammunition.
    EXPECT_EQ(gun->ReloadFromInventory(), 0);
    // A mode without a maximum never reloads.
    gun->modes[0].maxAmmo = 0;
    gun->modes[0].ammo = 0;
    EXPECT_EQ(gun->ReloadFromInventory(), 0);
}

TEST_F(Ammunition, FiringSpendsAndReloadsWhenEmpty) {
    Clip(4);
    gun->modes[0].ammo = 2;
    // One use costs 2 rounds, which empties mode 0 and triggers the reload from the clip of 4.
    gun->ConsumeAmmo();
    // Both modes share the ammunition type; the empty one reloads at once.
    EXPECT_EQ(gun->modes[0].ammo, 4u);
    EXPECT_EQ(gun->modes[1].ammo, 8u);
    mainPlatform_combatFlags = GAMEWEAPON_CHEAT_FREEAMMO;
    gun->ConsumeAmmo();
    // The combat flags are global, so the cheat is switched off straight after the one call it is
    // meant for. Without it mode 0 would have dropped from 4 to 2.
    mainPlatform_combatFlags = 0;
    EXPECT_EQ(gun->modes[0].ammo, 4u);
}

}  // namespace

namespace {

TEST_F(Actors, WeaponsOverriddenAndEquipped) {
    Templates({{"fists", {{"type", "5"}}},
               {"sword", {{"type", "5"}}},
               {"torch", {{"type", "5"}}},
               {"buckler", {{"type", "6"}}},
               {"hero", {{"type", "7"}, {"ACTOR_WEAPON", "fists"}}}});
    GamePlayer* hero = static_cast<GamePlayer*>(Make("hero"));
    // Finalize is what gives the hero its unarmed weapon, the one named by ACTOR_WEAPON.
    hero->Finalize();
    ASSERT_NE(hero->pUnarmedWeapon, nullptr);
    EXPECT_EQ(hero->pWeapon, hero->pUnarmedWeapon);  // the fists until something is equipped

    GameWeapon* sword = static_cast<GameWeapon*>(Make("sword"));
    EXPECT_EQ(hero->EquipWeapon(sword), 0);  // not carried
    ASSERT_TRUE(hero->PlaceItemInGrid(sword, ICON_FLAGID_MAIN, 0));
    EXPECT_EQ(hero->EquipWeapon(sword), 1);
    EXPECT_EQ(hero->pWeapon, sword);
    // Equipping moves the sword from the main grid to the weapon grid, besides making it current.
    EXPECT_EQ(sword->curGrid, ICON_FLAGID_RWEAPON);
    EXPECT_EQ(hero->EquipWeapon(sword), 0);  // already current

    GameArmor* buckler = static_cast<GameArmor*>(Make("buckler"));
    hero->PlaceItemInGrid(buckler, ICON_FLAGID_MAIN, 0);
    hero->SetShield(buckler);
    GameWeapon* torch = static_cast<GameWeapon*>(Make("torch"));
    hero->PlaceItemInGrid(torch, ICON_FLAGID_MAIN, 0);
    hero->OverrideWeapon(torch, 1, 0);
    EXPECT_EQ(hero->pWeapon, torch);
    EXPECT_EQ(hero->pShield, nullptr);
    hero->OverrideWeapon(sword, 0, 0);  // one override at a time
    EXPECT_EQ(hero->pWeapon, torch);
    hero->CancelOverrideWeapon();
    // Cancelling returns to the weapon held before the override, not to the fists, and brings back
    // the shield that was put away.
    EXPECT_EQ(hero->pWeapon, sword);
    EXPECT_EQ(hero->pShield, buckler);
    EXPECT_EQ(hero->actorState & ACTOR_STATE_WEAPONOVERRIDE, 0u);

    uint32_t live = gameThing_numLive;
    hero->Delete();  // fists, sword, torch and buckler go with it
    // Five things go: the hero, its fists, the sword, the torch and the buckler.
    EXPECT_EQ(gameThing_numLive, live - 5);
}

// A weapon made only to be shown for a while (a script's override) is carried
// by no one: it goes when the override ends or when its actor goes, and a
// carried weapon shown the same way stays.
TEST_F(Actors, AnOverrideWeaponNothingCarriesGoesWithTheOverride) {
    Templates({{"fists", {{"type", "5"}}},
               {"torch", {{"type", "5"}}},
               {"sword", {{"type", "5"}}},
               {"hero", {{"type", "7"}, {"ACTOR_WEAPON", "fists"}}}});
    GamePlayer* hero = static_cast<GamePlayer*>(Make("hero"));
    hero->Finalize();
    // Makes a torch that names the hero as owner but is never placed in a grid, so it isn't part
    // of the inventory.
    auto loose = [&] {
        auto* w = static_cast<GameWeapon*>(Make("torch"));
        w->pOwner = hero;
        return w;
    };

    // Taken before the torch exists, so an equal count afterwards means the torch was made and
    // freed again.
    const uint32_t before = gameThing_numLive;
    hero->OverrideWeapon(loose(), 0, 0);
    hero->CancelOverrideWeapon();
    gameThing_FreePending();
    EXPECT_EQ(gameThing_numLive, before);
    EXPECT_EQ(hero->pWeapon, hero->pUnarmedWeapon);

    GameWeapon* sword = static_cast<GameWeapon*>(Make("sword"));
    ASSERT_TRUE(hero->PlaceItemInGrid(sword, ICON_FLAGID_MAIN, 0));
    const uint32_t carried = gameThing_numLive;
    hero->OverrideWeapon(sword, 0, 0);
    hero->CancelOverrideWeapon();
    gameThing_FreePending();
    EXPECT_EQ(gameThing_numLive, carried);  // the carried sword stays
    EXPECT_EQ(hero->pInventory, sword);

    hero->OverrideWeapon(loose(), 0, 0);
    // Taken after the torch is made and with the override still active: the hero, fists, sword and
    // torch make the 4 that must go.
    const uint32_t live = gameThing_numLive;
    hero->Delete();  // fists, sword and the shown torch
    gameThing_FreePending();
    EXPECT_EQ(gameThing_numLive, live - 4);
}

// A carried weapon used as the override is shown in the hand, the shield put
// away, and its icon no longer shows in the inventory.
TEST_F(Actors, AWeaponUsedAsTheOverrideHidesTheShieldAndItsIcon) {
    Templates({{"fists", {{"type", "5"}}},
               {"torch", {{"type", "5"}}},
               {"buckler", {{"type", "6"}}},
               {"hero", {{"type", "7"}, {"ACTOR_WEAPON", "fists"}}}});
    GamePlayer* hero = static_cast<GamePlayer*>(Make("hero"));
    hero->Finalize();
    GameArmor* buckler = static_cast<GameArmor*>(Make("buckler"));
    hero->PlaceItemInGrid(buckler, ICON_FLAGID_MAIN, 0);
    hero->SetShield(buckler);
    GameWeapon* torch = static_cast<GameWeapon*>(Make("torch"));
    EXPECT_EQ(torch->UseAsOverride(), 0);  // no one carries it
    ASSERT_TRUE(hero->PlaceItemInGrid(torch, ICON_FLAGID_MAIN, 0));
    ASSERT_NE(torch->pIcon, nullptr);  // the inventory gives it its icon
    // Checked while visible, so that the hidden icon below can only be the work of UseAsOverride.
    ASSERT_FALSE(torch->pIcon->IsHidden());
    EXPECT_EQ(torch->UseAsOverride(), 1);
    EXPECT_EQ(hero->pWeapon, torch);
    EXPECT_EQ(hero->pShield, nullptr);
    EXPECT_TRUE(hero->actorState & ACTOR_STATE_WEAPONOVERRIDE);
    EXPECT_TRUE(torch->pIcon->IsHidden());
    hero->CancelOverrideWeapon();
    EXPECT_EQ(hero->pShield, buckler);
    hero->Delete();
    gameThing_FreePending();
}

}  // namespace
