// Carried items on the sample level's hall: the grids and their cells, the
// order of the tries when picking up, the hand, cash, charges, two-handed
// weapons, rearranging, and random runs of pick-ups, equips, unequips,
// drops and hand-overs that must leave every item in exactly one place.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Gamelib/sampleLevelFixture.h"
#include "Game/Main/mainPlatform.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/RPG/rpgInventory.h"
#include "Game/RPG/rpgParty.h"
#include "Game/RPG/rpgText.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cuiRead.h"
#include "UI/uiIcon.h"
#include "UI/uiMenu.h"
#include "base/stdClock.h"
#include "base/stdFile.h"
#include "base/stdInput.h"
#include "platform/platFile.h"
#include "support/kedWriter.h"
#include "support/ktxWriter.h"

namespace {

// Icon shape codes: 0 is 1 x 1, 3 is 1 x 4, 4 is 2 x 2.
ModList ItemMods(const char* shape, const char* itemType, const char* kind = "1")
{
    // The five keys the item templates here start from; callers push more onto the returned list.
    // The values stay strings because they go into the template as mod text, so a number such as
    // "4" for iconsize is passed quoted.
    return {{"type", kind}, {"collide", "1"}, {"radius", "4"}, {"iconsize", shape}, {"item_type", itemType}};
}

// Fixture with one hero in the hall and a small set of item templates. Tests place items in the
// room through Item() and then move them by calling the hero's own inventory methods, so each test
// starts with an empty inventory and an empty hand.
class Inventory : public SampleLevelTest {
protected:
    void SetUp() override
    {
        SampleLevelTest::SetUp();
        ModList cash = ItemMods("0", "0");
        cash.push_back({"item_flags", "0x80"});
        cash.push_back({"item_amount", "50"});
        ModList vial = ItemMods("0", "0");
        vial.push_back({"item_amount", "3"});
        // Copied after the amount was pushed, so the flask also has 3 charges. It differs from the
        // vial only in the flag added next, which is what makes it vanish when spent.
        ModList flask = vial;
        flask.push_back({"item_flags", "0x1"});
        // Same shape, item type and kind as the plain sword below. Only the extra flag sets it
        // apart, so a difference in how the two are worn comes from that flag.
        ModList greatsword = ItemMods("1", "1", "5");
        greatsword.push_back({"item_flags", "0x8000"});
        Templates({{"hero", sampleLevel_WalkerMods("7")},
                   {"box", ItemMods("4", "0")},
                   {"pole", ItemMods("3", "0")},
                   {"potion", ItemMods("0", "0")},
                   {"helmet", ItemMods("0", "2")},
                   {"cash", cash},
                   {"vial", vial},
                   {"flask", flask},
                   {"greatsword", greatsword},
                   {"buckler", ItemMods("4", "3", "6")},
                   {"sword", ItemMods("1", "1", "5")}});
        hero = static_cast<GamePlayer*>(Place("hero", 60, 128));
        ASSERT_NE(hero, nullptr);
    }
    void TearDown() override
    {
        // The party is a global that some tests add the hero to. It is emptied before the base
        // class takes the level down, so that it does not carry a pointer to this hero into the
        // next test.
        rpgParty.Clear();
        SampleLevelTest::TearDown();
    }
    // The cast is unchecked, so the name has to be one of the item templates. Items that must lie
    // apart are given their own coordinates, the others share the default spot.
    GameItem* Item(const char* name, float x = 100, float y = 100)
    {
        return static_cast<GameItem*>(Place(name, x, y));
    }
    static std::pair<int32_t, int32_t> Cell(const GameItem* i) { return {i->pIcon->column, i->pIcon->row}; }

    GamePlayer* hero = nullptr;
};

TEST_F(Inventory, ItemsTakeTheFirstFreeCellsRowByRow)
{
    // Boxes are 2 x 2 and the inventory is 10 cells wide, so five fill the first two rows at
    // columns 0 to 8, and the sixth starts again at column 0 of row 2.
    const std::pair<int32_t, int32_t> expected[] = {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}, {0, 2}};
    for (const auto& cell : expected) {
        GameItem* b = Item("box");
        ASSERT_EQ(hero->PlaceItemInGrid(b, ITEM_SLOT_INVENTORY, 0), 1);
        EXPECT_EQ(Cell(b), cell);
        EXPECT_EQ(b->curGrid, ITEM_SLOT_INVENTORY);
        EXPECT_EQ(b->GetWorld(), nullptr);  // it left the room
        // Asks for the cell diagonally opposite the box's own, so the lookup must answer for the
        // whole area an item covers and not just its top left cell.
        EXPECT_EQ(hero->FindItemInGrid(ITEM_SLOT_INVENTORY, cell.first + 1, cell.second + 1), b);
    }
    // A 2 x 2 item never goes to the 5 x 1 quick-use grid.
    EXPECT_EQ(hero->PlaceItemInGrid(Item("box"), ITEM_SLOT_QUICKUSE, 0), 0);
    // The refused box must not have been listed on the way: six were placed, six are counted.
    EXPECT_EQ(hero->CountInventory(), 6);
    int32_t w = 0, h = 0;
    // A wear slot has no cells, so the size query answers false for it. Callers use that answer to
    // tell worn items from items in a grid.
    EXPECT_FALSE(rpgInventory_GridSize(ITEM_SLOT_HEAD, &w, &h));
    EXPECT_TRUE(rpgInventory_GridSize(ITEM_SLOT_VAULT, &w, &h));
    // Both sizes checked in one number: 10 wide and 9 high gives 10 * 100 + 9 = 1009.
    EXPECT_EQ(w * 100 + h, 1009);
}

TEST_F(Inventory, APotionGoesToQuickUseFirstAndAHelmetToTheInventory)
{
    // Both items are 1 x 1, so either would fit a quick-use cell. What separates them is the item
    // type, 0 for the potion and 2 for the helmet.
    GameItem* potion = Item("potion");
    GameItem* helmet = Item("helmet");
    ASSERT_EQ(hero->PickUpItem(potion, 0), 1);
    ASSERT_EQ(hero->PickUpItem(helmet, 0), 1);
    EXPECT_EQ(potion->curGrid, ITEM_SLOT_QUICKUSE);
    EXPECT_EQ(helmet->curGrid, ITEM_SLOT_INVENTORY);
}

TEST_F(Inventory, AFullInventoryPutsTheItemInTheHandAndThenRefuses)
{
    // Ten boxes of four cells use up all 40 inventory cells, and five potions the 5 x 1 quick-use
    // grid, which leaves the hand as the last place to try.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(hero->PlaceItemInGrid(Item("box"), ITEM_SLOT_INVENTORY, 0), 1);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(hero->PlaceItemInGrid(Item("potion"), ITEM_SLOT_QUICKUSE, 0), 1);
    GameItem* first = Item("potion");
    GameItem* second = Item("potion", 120, 100);
    ASSERT_EQ(hero->PickUpItem(first, 0), 1);
    EXPECT_EQ(hero->pHandItem, first);
    // An item in the hand is tied to the actor by pHolder alone. pOwner stays null because that
    // one belongs to items in the inventory list.
    EXPECT_EQ(first->pHolder, hero);
    EXPECT_EQ(first->pOwner, nullptr);
    EXPECT_EQ(first->GetWorld(), nullptr);
    EXPECT_EQ(hero->PickUpItem(second, 0), 0);
    EXPECT_EQ(second->GetWorld(), w);  // it stays where it lay
    EXPECT_EQ(second->pOwner, nullptr);
}

TEST_F(Inventory, WithAltHeldThePlayerTakesWhatItPicksUpInHand)
{
    ASSERT_TRUE(rpgParty.Add(hero));
    rpgParty.pCurrent = hero;
    GameItem* potion = Item("potion");
    ASSERT_EQ(hero->AddToInventory(potion, 0), 1);
    EXPECT_EQ(potion->curGrid, ITEM_SLOT_QUICKUSE);
    EXPECT_EQ(hero->pHandItem, nullptr);

    // Presses the key by writing the input state directly. The state is global, so it has to be
    // released again before the test can end.
    stdInput_aKeys[SIMKEY_LMENU].down = 0x80;
    GameItem* helmet = Item("helmet");
    GameItem* box = Item("box", 120, 100);
    // The results are kept and checked only after the key is released. An ASSERT leaves the test
    // at once, and failing here would leave Alt held down for later tests.
    const int tookHelmet = hero->AddToInventory(helmet, 0);
    // The hand is full now: the next goes to the grid.
    const int tookBox = hero->AddToInventory(box, 0);
    stdInput_aKeys[SIMKEY_LMENU].down = 0;
    ASSERT_EQ(tookHelmet, 1);
    EXPECT_EQ(hero->pHandItem, helmet);
    EXPECT_EQ(helmet->pHolder, hero);
    // No grid and no wear slot: a curGrid of 0 is how an item in the hand reads.
    EXPECT_EQ(helmet->curGrid, 0u);
    EXPECT_EQ(helmet->GetWorld(), nullptr);
    ASSERT_EQ(tookBox, 1);
    EXPECT_EQ(box->curGrid, ITEM_SLOT_INVENTORY);
}

TEST_F(Inventory, UsingADocumentOpensItsTextForItsReader)
{
    // The file layer comes up first, then the text table, then the letter's text. The text must be
    // loaded before the letter is placed, because the item is expected to have its pText from the
    // start.
    stdFile_Startup();
    ASSERT_EQ(rpgText_Startup(), 1);
    KtxWriter k;
    k.Text("letter", "none", 0).Title("A Letter").Paragraph(0xE0D0A0).Raw("Come to the crypt.").End();
    platFile_AddMemoryFile("Strings/letters.ktx", k.text.data(), k.text.size());
    ASSERT_EQ(rpgText_LoadFile("letters.ktx"), 1);
    const std::string kui = "name=readTextBox\n"
                            "element textbox name=readTextBox pos=0,40 size=300,200\n"
                            "element textbox name=mpReadTextTitle pos=0,250 size=300,20\n"
                            "element button name=readOkButton pos=0,0 size=64,16\n";
    platFile_AddMemoryFile("Ui/ReadTextBox.kui", kui.data(), kui.size());
    ModList letter = ItemMods("0", "13");
    letter.push_back({"ITEM_TEXT", "letter"});
    Templates({{"letter", letter}});
    GameItem* it = Item("letter");
    ASSERT_NE(it, nullptr);
    ASSERT_NE(it->pText, nullptr);
    ASSERT_EQ(hero->PickUpItem(it, 0), 1);
    stdClock.gamePaused = 0;
    // Use returns 0 here as it does for an item that survives its use; 1 is the answer when the
    // item was destroyed by it.
    EXPECT_EQ(it->Use(1, 0), 0);
    // Noted now and checked at the end, so that a failed expectation cannot get in the way of the
    // clean-up. The box is closed and the deleted menus flushed before the text and the files
    // beneath them go.
    const bool shown = cuiRead_IsOpen();
    cuiRead_Close();
    uiMenu_FlushDeleted();
    rpgText_Shutdown();
    platFile_ClearMemoryFiles();
    stdFile_Shutdown();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(it->IsDestroyed());  // read, not used up
    EXPECT_EQ(it->pOwner, hero);
}

TEST_F(Inventory, CashBecomesThePartysMoney)
{
    ASSERT_TRUE(rpgParty.Add(hero));
    rpgParty.SetCash(10);
    GameItem* c = Item("cash");
    ASSERT_EQ(hero->PickUpItem(c, 0), 1);
    // The 10 already in the party plus the item's amount of 50. The item itself is used up by the
    // pick-up and never listed.
    EXPECT_EQ(rpgParty.cash, 60u);
    EXPECT_TRUE(c->IsDestroyed());
    EXPECT_EQ(hero->CountInventory(), 0);
}

TEST_F(Inventory, ChargesRunOutIntoDestructionOrUselessness)
{
    // Both start with 3 charges. Two uses leave 1 and return 0; the third takes the last one,
    // where the flask is destroyed and returns 1 while the vial stays, empty and marked unusable.
    for (const char* name : {"flask", "vial"}) {
        GameItem* i = Item(name);
        ASSERT_EQ(hero->PlaceItemInGrid(i, ITEM_SLOT_QUICKUSE, 0), 1);
        EXPECT_EQ(i->Use(1, 0), 0) << name;
        EXPECT_EQ(i->Use(1, 0), 0) << name;
        const bool destroys = name[0] == 'f';
        EXPECT_EQ(i->Use(1, 0), destroys ? 1 : 0) << name;
        if (destroys) {
            // The item is still read after its destruction, so this relies on destroyed items
            // being marked first and not freed within the call.
            EXPECT_TRUE(i->IsDestroyed());
            EXPECT_EQ(i->pOwner, nullptr);
        } else {
            EXPECT_EQ(i->amount, 0u);
            EXPECT_NE(i->itemFlags & ITEM_FLAG_UNUSABLE, 0u);
            EXPECT_EQ(i->Use(1, 0), 0);
        }
    }
    // A cost beyond what is left runs the charges out at once.
    GameItem* v = Item("vial");
    ASSERT_EQ(hero->PlaceItemInGrid(v, ITEM_SLOT_QUICKUSE, 0), 1);
    // 3 charges less a cost of 7 must stop at 0. The amount is unsigned, so a plain subtraction
    // would wrap round to a huge number of charges.
    EXPECT_EQ(v->SpendCharges(7), 0);
    EXPECT_EQ(v->amount, 0u);
}

TEST_F(Inventory, AQuickUseCellUsedUpIsRefilledFromTheInventoryWithBackpackAutoLoad)
{
    // The options are global to all tests, so the whole flag word is saved and put back after both
    // runs.
    const uint32_t saved = gameOptions.flags[0];
    for (bool autoload : {false, true}) {
        gameOptions.flags[0] = autoload ? (saved | GAMEOPTIONS_BACKPACKAUTOLOAD) : (saved & ~GAMEOPTIONS_BACKPACKAUTOLOAD);
        GameItem* cell = Item("flask");
        // One charge left, so the single use below destroys the flask and empties its cell.
        cell->amount = 1;
        // In the second round the inventory also still holds the spare of the first, which stayed
        // there with the option off. The test expects the newly placed flask to move up, so the
        // order in which spares are searched matters.
        GameItem* spare = Item("flask");
        ASSERT_EQ(hero->PlaceItemInGrid(cell, ITEM_SLOT_QUICKUSE, 0), 1);
        ASSERT_EQ(hero->PlaceItemInGrid(spare, ITEM_SLOT_INVENTORY, 0), 1);
        // Read before the use, because the item is destroyed by it and the cell has to be looked
        // up afterwards.
        const int32_t x = cell->pIcon->column;
        hero->UseQuickUseItem(x);
        EXPECT_TRUE(cell->IsDestroyed());
        EXPECT_EQ(hero->FindItemInGrid(ITEM_SLOT_QUICKUSE, x, 0), autoload ? spare : nullptr) << autoload;
        EXPECT_EQ(spare->curGrid, autoload ? ITEM_SLOT_QUICKUSE : ITEM_SLOT_INVENTORY);
    }
    gameOptions.flags[0] = saved;
}

TEST_F(Inventory, ATwoHandedWeaponAndAShieldExcludeEachOther)
{
    GameItem* great = Item("greatsword");
    GameItem* buckler = Item("buckler");
    ASSERT_EQ(hero->EquipItem(great, ITEM_SLOT_RIGHTWEAPON, 0, 0), ACTION_RESULT_STARTED);
    EXPECT_EQ(hero->pWeapon, great);
    EXPECT_EQ(hero->EquipItem(buckler, ITEM_SLOT_LEFTWEAPON, 0, 0), ACTION_RESULT_FAILED);
    EXPECT_EQ(buckler->GetWorld(), w);
    ASSERT_EQ(hero->Unequip(great, 0), ACTION_RESULT_STARTED);
    // With nothing worn the actor falls back on its unarmed weapon; pWeapon does not become null.
    EXPECT_EQ(hero->pWeapon, hero->pUnarmedWeapon);
    // The same request that failed above now succeeds, which shows that the worn greatsword was
    // the obstacle. The next line tries the pair the other way round.
    ASSERT_EQ(hero->EquipItem(buckler, ITEM_SLOT_LEFTWEAPON, 0, 0), ACTION_RESULT_STARTED);
    EXPECT_EQ(hero->EquipItem(great, ITEM_SLOT_RIGHTWEAPON, 0, 0), ACTION_RESULT_FAILED);
    // Location bits outside the wear slots are refused.
    EXPECT_EQ(hero->EquipItem(great, ITEM_SLOT_INVENTORY, 0, 0), ACTION_RESULT_FAILED);
}

// A two-handed weapon fills both weapon slots: asked for the left one (a drop
// on the pane's left slot, a host's report) it is worn in the right one, the
// slot it lists; a one-handed weapon is not worn in a slot it does not list,
// and a two-handed one waits for both slots of its pair.
TEST_F(Inventory, AWearSlotIsOneTheItemFits)
{
    GameItem* great = Item("greatsword");
    GameItem* sword = Item("sword");
    ASSERT_EQ(hero->EquipItem(great, ITEM_SLOT_LEFTWEAPON, 0, 0), ACTION_RESULT_STARTED);
    EXPECT_EQ(great->curGrid, ITEM_SLOT_RIGHTWEAPON);
    EXPECT_EQ(hero->pWeapon, great);
    ASSERT_EQ(hero->Unequip(great, 0), ACTION_RESULT_STARTED);
    // Taking a thing off does not give it a cell. Until this call the greatsword would be listed
    // with neither a grid nor a wear slot.
    ASSERT_EQ(hero->ReturnItemToGrid(great), 1);
    EXPECT_EQ(hero->EquipItem(sword, ITEM_SLOT_LEFTWEAPON, 0, 0), ACTION_RESULT_FAILED);
    EXPECT_EQ(hero->EquipItem(sword, ITEM_SLOT_HEAD, 0, 0), ACTION_RESULT_FAILED);
    // A refused equip must leave no trace: the sword is still lying in the room, with no location
    // and no equipped flag.
    EXPECT_EQ(sword->curGrid, 0u);
    EXPECT_FALSE(sword->itemFlags & ITEM_FLAG_EQUIPPED);
    // Something already in the left slot (as a host may report it) keeps the
    // two-handed weapon out of the right one.
    GameItem* buckler = Item("buckler");
    ASSERT_EQ(hero->EquipItem(buckler, ITEM_SLOT_LEFTWEAPON, 0, 0), ACTION_RESULT_STARTED);
    // The last argument is 1 here where the other calls pass 0, and the rule for two-handed
    // weapons has to hold all the same. The greatsword stays in the inventory cell it came from.
    EXPECT_EQ(hero->EquipItem(great, ITEM_SLOT_RIGHTWEAPON, 0, 1), ACTION_RESULT_FAILED);
    EXPECT_EQ(great->curGrid, ITEM_SLOT_INVENTORY);
}

TEST_F(Inventory, RearrangingPlacesEveryItemAgainOrLeavesTheLayoutAsItWas)
{
    // Scattered items, a tall one among them: rearranged largest first.
    GameItem* pole = Item("pole");
    GameItem* box = Item("box");
    GameItem* potion = Item("potion");
    // Placed smallest first, the potion lands at column 0, the box at 1 and the pole at 3, so the
    // arrangement has to move all three.
    ASSERT_EQ(hero->PlaceItemInGrid(potion, ITEM_SLOT_INVENTORY, 0), 1);
    ASSERT_EQ(hero->PlaceItemInGrid(box, ITEM_SLOT_INVENTORY, 0), 1);
    ASSERT_EQ(hero->PlaceItemInGrid(pole, ITEM_SLOT_INVENTORY, 0), 1);
    hero->ArrangeInventory();
    // Pole and box both cover four cells, and the tall pole is expected first. It fills column 0,
    // the box takes columns 1 and 2, and the potion gets the next free cell of the top row, column
    // 3.
    EXPECT_EQ(Cell(pole), std::make_pair(0, 0));
    EXPECT_EQ(Cell(box), std::make_pair(1, 0));
    EXPECT_EQ(Cell(potion), std::make_pair(3, 0));
    for (GameItem* i : {pole, box, potion}) EXPECT_EQ(i->curGrid, ITEM_SLOT_INVENTORY);
}

TEST_F(Inventory, AMoveWhoseDisplacedItemFindsNoPlaceLeavesBothWhereTheyWere)
{
    // The inventory full (nine boxes and four potions), a box in the vault's
    // first cell, the hand full.
    for (int i = 0; i < 9; ++i) ASSERT_EQ(hero->PlaceItemInGrid(Item("box"), ITEM_SLOT_INVENTORY, 0), 1);
    GameItem* potion = nullptr;
    for (int i = 0; i < 4; ++i) {
        potion = Item("potion");
        ASSERT_EQ(hero->PlaceItemInGrid(potion, ITEM_SLOT_INVENTORY, 0), 1);
    }
    // The boxes leave only columns 8 and 9 of the last two rows, so the fourth potion sits at
    // column 9, row 3. Lifting it out would free a single cell, too little for the 2 x 2 box it
    // displaces.
    const auto potionCell = Cell(potion);
    GameItem* vaulted = Item("box");
    ASSERT_EQ(hero->PlaceItemInGrid(vaulted, ITEM_SLOT_VAULT, 0), 1);
    GameItem* held = Item("helmet");
    ASSERT_EQ(hero->SetHeldItem(held), 1);

    // The box it would push out has nowhere to go: nothing moves.
    EXPECT_EQ(hero->MoveItemToGrid(potion, ITEM_SLOT_VAULT), 0);
    EXPECT_EQ(potion->curGrid, ITEM_SLOT_INVENTORY);
    EXPECT_EQ(Cell(potion), potionCell);
    // Cell 1, 1 is the box's far corner, so finding it there shows that the box still lies at the
    // grid's first cell.
    EXPECT_EQ(hero->FindItemInGrid(ITEM_SLOT_VAULT, 1, 1), vaulted);
    EXPECT_EQ(hero->pHandItem, held);

    // With the hand free the pushed-out box goes there and the move holds.
    ASSERT_EQ(hero->DropItemAt(held, {100, 100, 0}, nullptr), 1);
    EXPECT_EQ(held->GetWorld(), w);
    EXPECT_EQ(hero->MoveItemToGrid(potion, ITEM_SLOT_VAULT), 1);
    // The potion takes the vault's first cell although the vault has free cells elsewhere: the
    // move swaps with what lies there and does not look for an empty spot.
    EXPECT_EQ(hero->FindItemInGrid(ITEM_SLOT_VAULT, 0, 0), potion);
    EXPECT_EQ(hero->pHandItem, vaulted);
    EXPECT_EQ(vaulted->pOwner, nullptr);
}

// --- every item in exactly one place --------------------------------------------------------------

class InventoryRuns : public Inventory {
protected:
    // Each item is in the world, in one actor's list or in one actor's hand;
    // listed items sit inside their grid and overlap no other.
    void CheckOnePlace(const std::vector<GameItem*>& items, const std::vector<GamePlayer*>& actors, int step)
    {
        // Counts sightings: one for each list, hand or room an item is found in. A total of 0
        // means the item was lost, 2 that it was left behind somewhere when it moved.
        std::map<const GameItem*, int> places;
        for (GamePlayer* a : actors) {
            GameItem* prev = nullptr;
            for (GameItem* i = a->pInventory; i; i = i->pNextInInventory) {
                ++places[i];
                ASSERT_EQ(i->pOwner, a) << "step " << step;
                // The list is doubly linked, so each back link is compared with the item just
                // visited. A bad unlink would show here even when the forward walk still works.
                ASSERT_EQ(i->pPrevInInventory, prev) << "step " << step;
                ASSERT_EQ(i->GetWorld(), nullptr) << "step " << step;
                prev = i;
                int32_t gw, gh;
                // No grid size means the item is worn, which needs at least one wear bit. Worn
                // items have no cells, so the checks below are skipped.
                if (!rpgInventory_GridSize(i->curGrid, &gw, &gh)) {
                    ASSERT_NE(i->curGrid & ITEM_SLOT_WEARMASK, 0u) << "step " << step << " a listed item nowhere";
                    continue;
                }
                const int32_t x = i->pIcon->column, y = i->pIcon->row;
                ASSERT_TRUE(x >= 0 && y >= 0 && x + i->pIcon->cellsWide <= gw && y + i->pIcon->cellsHigh <= gh)
                    << "step " << step;
                // Looks up every cell the item covers. If two items overlapped, the shared cell
                // could return only one of them, and the check would fail for the other.
                for (int32_t cx = x; cx < x + i->pIcon->cellsWide; ++cx)
                    for (int32_t cy = y; cy < y + i->pIcon->cellsHigh; ++cy)
                        ASSERT_EQ(a->FindItemInGrid(i->curGrid, cx, cy), i) << "step " << step << " overlap";
            }
            if (a->pHandItem) {
                ++places[a->pHandItem];
                ASSERT_EQ(a->pHandItem->pHolder, a);
                ASSERT_EQ(a->pHandItem->pOwner, nullptr);
                ASSERT_EQ(a->pHandItem->GetWorld(), nullptr);
            }
        }
        for (GameItem* i : items) {
            if (i->GetWorld()) {
                ++places[i];
                ASSERT_EQ(i->pOwner, nullptr);
                ASSERT_EQ(i->pHolder, nullptr);
            }
            // An item seen nowhere has no entry yet; the map's operator[] then creates one with 0,
            // which fails the comparison as it should.
            ASSERT_EQ(places[i], 1) << "step " << step << ": " << i->templateName << " is in " << places[i]
                                    << " places";
        }
    }
};

// Runs 3000 random operations by two actors on 28 shared items and checks all items after each
// one. The return values are mostly ignored, since a refused operation must keep the items in
// order just as an accepted one must.
TEST_F(InventoryRuns, RandomPickUpsEquipsUnequipsDropsAndHandOversKeepEveryItemInOnePlace)
{
    GamePlayer* other = static_cast<GamePlayer*>(Place("hero", 100, 160));
    ASSERT_NE(other, nullptr);
    const std::vector<GamePlayer*> actors = {hero, other};
    const char* kinds[] = {"box", "pole", "potion", "helmet", "sword", "buckler", "greatsword"};
    std::vector<GameItem*> items;
    // Four of each of the seven kinds, spread from x = 30 to 219 and over five rows.
    for (int i = 0; i < 28; ++i) items.push_back(Item(kinds[i % 7], 30.0f + 7.0f * i, 60.0f + (i % 5) * 20.0f));
    // A fixed seed and an own generator make each run repeat the same steps, so the step number in
    // a failure message leads back to the same operation.
    uint32_t seed = 2024;
    auto next = [&](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator are poor: with an odd factor and an odd addend the
        // lowest one simply alternates, and next(2) would take turns between the actors. Dropping
        // eight bits avoids that.
        return (seed >> 8) % n;
    };
    const uint32_t wear[] = {ITEM_SLOT_HEAD, ITEM_SLOT_RIGHTWEAPON, ITEM_SLOT_LEFTWEAPON};
    const uint32_t grids[] = {ITEM_SLOT_QUICKUSE, ITEM_SLOT_INVENTORY, ITEM_SLOT_VAULT};
    for (int step = 0; step < 3000; ++step) {
        GamePlayer* a = actors[next(2)];
        // Chosen without regard to who has the item, so actors also try to equip, drop or move
        // what lies in the room or belongs to the other.
        GameItem* i = items[next(static_cast<uint32_t>(items.size()))];
        switch (next(7)) {
            case 0: a->PickUpItem(i, 0); break;
            case 1: a->EquipItem(i, wear[next(3)], 0, 0); break;
            case 2:
                // Completes the unequip by finding a cell, but only if the item is still in this
                // actor's list.
                if (a->Unequip(i, 0) == ACTION_RESULT_STARTED && i->pOwner == a) a->ReturnItemToGrid(i);
                break;
            // Braces evaluate their values from left to right, so x always takes the earlier
            // random number and the run stays repeatable across compilers.
            case 3: a->DropItemAt(i, {40.0f + next(180), 40.0f + next(180), 0.0f}, nullptr); break;
            case 4: rpgInventory_GiveItem(i, actors[next(2)]); break;
            case 5: a->MoveItemToGrid(i, grids[next(3)]); break;
            case 6: a->ArrangeInventory(); break;
        }
        CheckOnePlace(items, actors, step);
        // An ASSERT in the helper only returns from the helper. Without this the loop would go on
        // with items already out of order.
        if (HasFatalFailure()) return;
    }
    // Catches complaints from the game's own assertions, which are counted and need not have
    // failed a check above.
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

}  // namespace

// A worn sword's might is the wearer's while it is worn: put on once however
// often it is worn, taken off with it, kept through death and revival.
TEST_F(Inventory, AWornItemsEffectsLastWhileItIsWornThroughDeathAndRevival)
{
    // Starts from an empty effect table and marks it as started by hand, so that the text built
    // here can be loaded into it.
    rpgEffects_Shutdown();
    rpgEffects_bStartup = 1;
    KedWriter k;
    k.AddStandard();
    k.Add({"ef_might", "none", 0, "none", 3, RPG_STAT_STRENGTH, 5, 0, 0, 0, 0, {2, 4, 6, 8, 10, 12}});
    ASSERT_GT(rpgEffects_LoadText(k.text.data(), k.text.size()), 0);
    ModList mighty = ItemMods("1", "1", "5");
    mighty.push_back({"ITEM_EFFECTNAME0", "ef_might"});
    // Levels count from 0, so level 1 picks the second value, 4, and a strength of 10 becomes 14.
    mighty.push_back({"ITEM_EFFECTLEVEL0", "1"});
    Templates({{"mighty", mighty}});
    hero->baseStats[RPG_STAT_STRENGTH] = hero->stats[RPG_STAT_STRENGTH] = 10.0f;
    // Raises the limits well above 14 so that they do not cut the bonus short.
    for (float& m : hero->statMax) m = 100.0f;
    GameItem* sword = Item("mighty");
    ASSERT_NE(sword, nullptr);
    ASSERT_EQ(hero->PickUpItem(sword, 0), 1);
    auto strength = [this] { return hero->stats[RPG_STAT_STRENGTH]; };
    ASSERT_EQ(hero->EquipItem(sword, ITEM_SLOT_RIGHTWEAPON, 0, 0), ACTION_RESULT_STARTED);
    EXPECT_FLOAT_EQ(strength(), 14.0f);
    ASSERT_EQ(hero->Unequip(sword, 0), ACTION_RESULT_STARTED);
    EXPECT_FLOAT_EQ(strength(), 10.0f);
    ASSERT_EQ(hero->EquipItem(sword, ITEM_SLOT_RIGHTWEAPON, 0, 0), ACTION_RESULT_STARTED);
    // The second wearing gives 14 again. An effect left over from the first would make it 18.
    EXPECT_FLOAT_EQ(strength(), 14.0f);

    hero->health = 1.0f;
    ASSERT_EQ(hero->Kill(nullptr, DAMAGEKIND_OTHER, DAMAGE_NORMAL, 5.0f, 0), 1);
    EXPECT_FLOAT_EQ(strength(), 14.0f);
    ASSERT_EQ(hero->Revive(1.0f, 1.0f, 0, 0), 1);
    EXPECT_NE(sword->itemFlags & ITEM_FLAG_EQUIPPED, 0u);
    // Still 14 after the revival: the sword stayed on, and its effect was neither lost nor added a
    // second time.
    EXPECT_FLOAT_EQ(strength(), 14.0f);
    ASSERT_EQ(hero->Unequip(sword, 0), ACTION_RESULT_STARTED);
    EXPECT_FLOAT_EQ(strength(), 10.0f);
    // The revival's own effects go before the table they name.
    hero->DestroyEffects();
    rpgEffects_Shutdown();
}

TEST_F(Inventory, AWearerOfAnEffectDeletedAfterTheEffectTableStoppedIsTakenApartCleanly)
{
    // The table ends the effects it gave when it stops: the wearer deleted
    // afterwards has none left to read (the sanitizers watch), and neither
    // has the sword it wore.
    rpgEffects_Shutdown();
    rpgEffects_bStartup = 1;
    KedWriter k;
    k.AddStandard();
    k.Add({"ef_might", "none", 0, "none", 3, RPG_STAT_STRENGTH, 5, 0, 0, 0, 0, {2, 4, 6, 8, 10, 12}});
    ASSERT_GT(rpgEffects_LoadText(k.text.data(), k.text.size()), 0);
    ModList mighty = ItemMods("1", "1", "5");
    mighty.push_back({"ITEM_EFFECTNAME0", "ef_might"});
    mighty.push_back({"ITEM_EFFECTLEVEL0", "1"});
    Templates({{"mighty", mighty}});
    for (float& m : hero->statMax) m = 100.0f;
    GameItem* sword = Item("mighty");
    ASSERT_NE(sword, nullptr);
    ASSERT_EQ(hero->PickUpItem(sword, 0), 1);
    ASSERT_EQ(hero->EquipItem(sword, ITEM_SLOT_RIGHTWEAPON, 0, 0), ACTION_RESULT_STARTED);
    ASSERT_NE(hero->pEffects, nullptr);
    // Stopped while the sword is still worn, so the actor has a live effect at the moment the
    // table goes.
    rpgEffects_Shutdown();
    EXPECT_EQ(hero->pEffects, nullptr);
    hero->Delete();
    // The pointer must not be used after Delete. The frame that follows lets the world run once
    // with the actor gone.
    hero = nullptr;
    Frame(0.01f);
}

// A move that fails half-way puts the item back through its recorded place:
// the same cell of a grid, the same wear slot worn again, or the same hand.
TEST_F(Inventory, AnItemTakenFromItsPlaceGoesBackToTheSamePlace)
{
    GameItem* potion = Item("potion");
    GameItem* box = Item("box");
    GameItem* sword = Item("sword");
    GameItem* helmet = Item("helmet");
    // The potion goes to quick use, the box and the sword to the inventory. With the sword then
    // worn and the helmet held, each kind of place is filled.
    ASSERT_TRUE(hero->PickUpItem(potion, 1) && hero->PickUpItem(box, 1) && hero->PickUpItem(sword, 1));
    ASSERT_EQ(hero->EquipItem(sword, ITEM_SLOT_RIGHTWEAPON, 0, 0), ACTION_RESULT_STARTED);
    ASSERT_EQ(hero->SetHeldItem(helmet), 1);
    struct Case {
        GameItem* item;
        uint32_t location;
    };
    // Location 0 stands for the hand, as an item there has no grid.
    for (const Case& c : {Case{potion, ITEM_SLOT_QUICKUSE}, Case{box, ITEM_SLOT_INVENTORY},
                          Case{sword, ITEM_SLOT_RIGHTWEAPON}, Case{helmet, 0}}) {
        // Place and cell must be read before the removal, which clears the owner and the holder
        // that say where the item was.
        const RpgItemPlace was = rpgInventory_PlaceOf(c.item);
        const auto cell = Cell(c.item);
        ASSERT_EQ(c.item->curGrid, c.location) << c.item->templateName;
        ASSERT_EQ(c.item->RemoveFromInventory(0, 1), 1) << c.item->templateName;
        EXPECT_EQ(c.item->pOwner, nullptr);
        EXPECT_EQ(c.item->pHolder, nullptr);
        rpgInventory_PutBack(c.item, was);
        EXPECT_EQ(c.item->curGrid, c.location) << c.item->templateName;
        EXPECT_EQ(Cell(c.item), cell) << c.item->templateName;
        if (c.location) {
            EXPECT_EQ(c.item->pOwner, hero) << c.item->templateName;
        } else {
            EXPECT_EQ(hero->pHandItem, c.item);
        }
    }
    EXPECT_EQ(hero->pWeapon, sword);
    EXPECT_NE(sword->itemFlags & ITEM_FLAG_EQUIPPED, 0u);
    // Potion, box and the worn sword are listed; the helmet in the hand does not count.
    EXPECT_EQ(hero->CountInventory(), 3);
}
