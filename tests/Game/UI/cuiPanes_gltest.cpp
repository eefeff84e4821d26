// The inventory, vault and character panes of the running sample game,
// driven through the input layer as a player drives them: the hot keys open
// them, clicks pick items up into the hand, put them down, swap them and use
// them, and the frame read back shows the items where the inventory rules
// put them.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <strings.h>
#include <thread>
#include <functional>
#include <string>
#include <vector>

#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/RPG/rpgAdvance.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Sim/simCamera.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiAdvancement.h"
#include "Game/UI/cuiCharacter.h"
#include "Game/UI/cuiCursor.h"
#include "Game/UI/cuiDialog.h"
#include "Game/UI/cuiElements.h"
#include "Game/Net/netGame.h"
#include "Game/UI/cuiInventory.h"
#include "Game/UI/cuiMainMenu.h"
#include "Game/UI/cuiMap.h"
#include "Game/UI/cuiStatusBar.h"
#include "Game/UI/cuiVault.h"
#include "Gameutil/gameutilTemplate.h"
#include "UI/uiEdit.h"
#include "UI/uiIcon.h"
#include "UI/uiProgressBar.h"
#include "UI/uiTextBox.h"
#include "base/stdClock.h"

#include "Game/UI/cuiScreensFixture.h"

namespace {

// The icon pictures of the sample tree (data/gen_ui.cmake).
constexpr uint32_t SWORD = 0xC8C8D0;
constexpr uint32_t BOW = 0x8B5A2B;

std::string Text(const UiTextBox* p)
{
    return p && p->pLastItem && p->pLastItem->pText ? p->pLastItem->pText : "";
}

class Panes : public Screens {
protected:
    // A new item of a sample template, picked up by the lead.
    GameItem* Give(const char* pTemplate)
    {
        GameThing* t = gameThing_CreateFromTemplate(gameutilTemplate_Find(pTemplate));
        EXPECT_TRUE(t && t->IsItem()) << pTemplate;
        if (!t || !t->IsItem()) return nullptr;
        auto* item = static_cast<GameItem*>(t);
        EXPECT_EQ(lead->PickUpItem(item, 1), 1) << pTemplate;
        EXPECT_NE(item->pIcon, nullptr) << pTemplate;
        return item;
    }
    // The middle of an element whose position is relative to its menu.
    void ClickMiddle(const UiElement* e, uint8_t button = SDL_BUTTON_LEFT)
    {
        ASSERT_NE(e, nullptr);
        ASSERT_NE(e->pMenu, nullptr);
        Click(e->pMenu->x + e->x + e->width / 2, e->pMenu->y + e->y + e->height / 2, button);
    }
    // Puts the held item's lower left corner on a cell of a grid.
    void ClickCell(UiIconGrid* g, int col, int row)
    {
        ASSERT_NE(g, nullptr);
        ASSERT_TRUE(lead->pHandItem && lead->pHandItem->pIcon);
        const UiIcon* held = lead->pHandItem->pIcon;
        Click(g->pMenu->x + g->x + col * g->cellWidth + held->width / 2,
              g->pMenu->y + g->y + row * g->cellHeight + held->height / 2);
    }
    weargrid* Slot(int index) { return static_cast<weargrid*>(cuiInv_apGrids[index]); }
    // How many places hold the item: the hand, the lead's carried list, the
    // world. And whether the panes show it where its place is.
    int Places(GameItem* i) const
    {
        int n = lead->pHandItem == i ? 1 : 0;
        for (GameItem* o = lead->pInventory; o; o = o->pNextInInventory) n += o == i ? 1 : 0;
        return n + (i->GetWorld() ? 1 : 0);
    }
    bool ShownWhereItIs(GameItem* i) const
    {
        if (lead->pHandItem == i) return i->pIcon->pParent == nullptr && uiCursor_pCurIcon == i->pIcon;
        if (i->pOwner != lead) return i->pIcon->pParent == nullptr;
        if (i->curGrid & ICON_FLAGID_WEARSLOTS) {
            for (int k = 1; k <= 9; ++k)
                if (cuiInv_apGrids[k]->iconGridId == i->curGrid)
                    return static_cast<weargrid*>(cuiInv_apGrids[k])->pItem == i;
            return false;
        }
        const UiElement* parent = i->pIcon->pParent;
        return parent && static_cast<const UiIconGrid*>(parent)->iconGridId == i->curGrid;
    }
    // The negative cursor stands a quarter of a second (real time); a drop
    // meanwhile would find the cell under the negative cursor.
    void WaitOutNegativeCursor()
    {
        for (int k = 0; k < 100 && pCuiCursor && pCuiCursor->bNegative; ++k) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            Frames(1);
        }
    }
    uint32_t ColourOfMiddle(const UiElement* e)
    {
        // The mouse cursor stands aside, off the element.
        MoveTo(630, 470);
        if (getenv("CORVANE_DUMP_FRAME")) {
            const Frame f = ReadFrame();
            FILE* out = std::fopen(getenv("CORVANE_DUMP_FRAME"), "wb");
            std::fprintf(out, "P6\n%u %u\n255\n", f.width, f.height);
            for (uint32_t c : f.rgb) {
                const unsigned char px[3] = {static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 8),
                                             static_cast<unsigned char>(c)};
                std::fwrite(px, 1, 3, out);
            }
            std::fclose(out);
        }
        return ColourAt(ReadFrame(), e->pMenu->x + e->x + e->width / 2, e->pMenu->y + e->y + e->height / 2);
    }
};

}  // namespace

// The I key opens the pane with the lead's carried items on its grid; items
// go between the grid, the wear slots (with the twin rule of a two-handed
// bow), the quick-use slot and the hand, each always in exactly one place;
// a refused drop keeps the item in the hand with the negative cursor.
// In a network game the purse shown is the controlled character's own: money
// it is given or spends shows at once, as the party's purse does alone.
TEST_F(Panes, InANetworkGameThePurseShownFollowsTheCharactersOwnCash)
{
    EnterGame();
    GameKey(SDL_SCANCODE_I);
    ASSERT_TRUE(cuiInv_IsOpen());
    struct Host {
        Host()
        {
            netGame.Local().role = NETPLAYER_ROLE_SERVER;
            netGame.Local().state = NETPLAYER_STATE_INGAME;
        }
        ~Host() { netGame = NetGame{}; }
    } host;
    ASSERT_TRUE(netGame.IsServer());
    lead->SetCash(40);
    EXPECT_EQ(Text(cuiInv_pGold), "40");
    lead->AddCash(5);
    EXPECT_EQ(lead->GetCash(), 45u);
    EXPECT_EQ(Text(cuiInv_pGold), "45");
}

TEST_F(Panes, TheInventoryPaneMovesItemsBetweenGridsSlotsAndTheHand)
{
    EnterGame();
    // She starts with a short sword on the belt and a vial of blood in her pack.
    GameItem* shortsword = lead->FindItemInGrid(ITEM_SLOT_QUICKUSE, 0, 0);
    GameItem* vial = lead->FindItemInGrid(ITEM_SLOT_INVENTORY, 0, 0);
    ASSERT_TRUE(shortsword && vial);
    ASSERT_STREQ(shortsword->templateName, "shortsword");
    ASSERT_STREQ(vial->templateName, "bloodvial");
    GameItem* sword = Give("sword");
    GameItem* bow = Give("bow");
    ASSERT_TRUE(sword && bow);
    EXPECT_EQ(sword->curGrid, ITEM_SLOT_INVENTORY);

    GameKey(SDL_SCANCODE_I);
    ASSERT_TRUE(cuiInv_IsOpen());
    ASSERT_EQ(sword->pIcon->pParent, cuiInv_apGrids[0]);
    EXPECT_TRUE(Near(ColourOfMiddle(sword->pIcon), SWORD)) << std::hex << ColourOfMiddle(sword->pIcon);
    EXPECT_EQ(Text(cuiInv_pGold), "250");
    // The mouse on an item names it in the description box and, on the
    // pane, tells its details in the large box at once.
    MoveTo(sword->pIcon->pMenu->x + sword->pIcon->x + 10, sword->pIcon->pMenu->y + sword->pIcon->y + 10);
    Frames(1);
    ASSERT_NE(pStatusBar->pDescription0, nullptr);
    ASSERT_NE(pStatusBar->pDescription1, nullptr);
    EXPECT_NE(Text(pStatusBar->pDescription0).find(sword->GetName()), std::string::npos)
        << Text(pStatusBar->pDescription0);
    EXPECT_TRUE(pStatusBar->bDescShown);
    EXPECT_NE(pStatusBar->pDescription1->pFirstItem, nullptr);
    ASSERT_NE(pStatusBar->pDescLarge, nullptr);
    EXPECT_TRUE(pStatusBar->pDescLarge->IsOpen());
    EXPECT_FALSE(pStatusBar->bDescDelayed);
    // On the bar's quick-use slot the details wait their moment.
    pStatusBar->HideDescription(1);
    MoveTo(shortsword->pIcon->pMenu->x + shortsword->pIcon->x + 5,
           shortsword->pIcon->pMenu->y + shortsword->pIcon->y + 5);
    Frames(1);
    EXPECT_TRUE(pStatusBar->bDescShown);
    EXPECT_TRUE(pStatusBar->bDescDelayed);
    MoveTo(630, 470);
    Frames(1);

    UiIconGrid* grid = cuiInv_apGrids[0];
    UiIconGrid* quick = cuiInv_apGrids[CUIINV_QUICKUSE];
    ASSERT_NE(quick, nullptr);
    EXPECT_EQ(shortsword->pIcon->pParent, quick);
    struct Step {
        const char* what;
        std::function<void()> act;
        std::function<bool()> check;
        bool bRefused;
    };
    const std::vector<Step> steps = {
        {"the sword into the hand", [&] { ClickMiddle(sword->pIcon); },
         [&] { return lead->pHandItem == sword && sword->curGrid == 0; }, false},
        {"into the empty right weapon slot", [&] { ClickMiddle(Slot(4)); },
         [&] { return sword->curGrid == ITEM_SLOT_RIGHTWEAPON && lead->pWeapon == sword && !lead->pHandItem; }, false},
        {"the short sword from the belt swapped in for it",
         [&] {
             ClickMiddle(shortsword->pIcon);
             ClickMiddle(Slot(4));
         },
         [&] { return shortsword->curGrid == ITEM_SLOT_RIGHTWEAPON && lead->pHandItem == sword; }, false},
        {"a sword on the head is refused", [&] { ClickMiddle(Slot(1)); },
         [&] { return lead->pHandItem == sword; }, true},
        {"the sword back on the grid", [&] { ClickCell(grid, 9, 0); },
         [&] {
             return sword->curGrid == ITEM_SLOT_INVENTORY && sword->pIcon->column == 9 && sword->pIcon->row == 0 &&
                    !lead->pHandItem;
         },
         false},
        {"the two-handed bow on the left slot goes to its twin",
         [&] {
             ClickMiddle(bow->pIcon);
             ClickMiddle(Slot(5));
         },
         [&] {
             return bow->curGrid == ITEM_SLOT_RIGHTWEAPON && Slot(4)->pItem == bow && Slot(5)->pItem == bow &&
                    lead->pHandItem == shortsword;
         },
         false},
        {"a short sword on the neck is refused", [&] { ClickMiddle(Slot(2)); },
         [&] { return lead->pHandItem == shortsword; }, true},
        {"onto the belt's fourth cell", [&] { ClickCell(quick, 3, 0); },
         [&] { return shortsword->curGrid == ITEM_SLOT_QUICKUSE && shortsword->pIcon->column == 3 && !lead->pHandItem; },
         false},
        {"the vial swapped onto the belt for it",
         [&] {
             ClickMiddle(vial->pIcon);
             ClickCell(quick, 3, 0);
         },
         [&] { return vial->curGrid == ITEM_SLOT_QUICKUSE && vial->pIcon->column == 3 && lead->pHandItem == shortsword; },
         false},
        {"the short sword onto the grid beside the sword", [&] { ClickCell(grid, 8, 0); },
         [&] { return shortsword->curGrid == ITEM_SLOT_INVENTORY && shortsword->pIcon->column == 8 && !lead->pHandItem; },
         false},
        {"the bow over both swords is refused",
         [&] {
             ClickMiddle(Slot(4));
             ASSERT_EQ(lead->pHandItem, bow);
             ClickCell(grid, 8, 0);
         },
         [&] { return lead->pHandItem == bow && lead->pWeapon != bow; }, true},
        {"the bow onto the grid's free cells", [&] { ClickCell(grid, 2, 0); },
         [&] { return bow->curGrid == ITEM_SLOT_INVENTORY && bow->pIcon->column == 2 && !lead->pHandItem; }, false},
    };
    uint32_t expectNegatives = cuiCursor_nNegativeFlashes;
    for (const Step& s : steps) {
        s.act();
        EXPECT_TRUE(s.check()) << s.what;
        if (s.bRefused) ++expectNegatives;
        EXPECT_EQ(cuiCursor_nNegativeFlashes, expectNegatives) << s.what;
        for (GameItem* i : {sword, shortsword, bow, vial}) {
            EXPECT_EQ(Places(i), 1) << s.what << ": " << i->templateName;
            EXPECT_TRUE(ShownWhereItIs(i)) << s.what << ": " << i->templateName;
        }
        WaitOutNegativeCursor();
    }
    // The frame shows the bow where it lies on the grid.
    EXPECT_TRUE(Near(ColourOfMiddle(bow->pIcon), BOW)) << std::hex << ColourOfMiddle(bow->pIcon);

    // A right click on the vial in the quick-use slot drinks it: it is used
    // from its cell and, empty, gone.
    const uint32_t vialGuid = vial->GetGUID();
    ClickMiddle(vial->pIcon, SDL_BUTTON_RIGHT);
    Frames(1);
    EXPECT_EQ(gameThing_FindByGUID(vialGuid), nullptr);
    EXPECT_EQ(lead->FindItemInGrid(ITEM_SLOT_QUICKUSE, 3, 0), nullptr);
    EXPECT_EQ(quick->pFirstChild, nullptr);

    // Cash dropped through the cash button lies at her feet as a bag.
    ClickElement(cuiInv_pMenu, "invGoldbutton");
    ASSERT_NE(cuiDialog_pInputBox, nullptr);
    cuiDialog_pInputBox->pEdit->SetText("30");
    Key(SDL_SCANCODE_RETURN);
    EXPECT_EQ(lead->GetCash(), 220u);
    EXPECT_EQ(Text(cuiInv_pGold), "220");
    GameItem* bag = nullptr;
    for (GameThing* t = lead->GetWorld()->pWorldThings; t; t = t->pNextInWorld)
        if (!strcasecmp(t->templateName, "GoldBag") && static_cast<GameItem*>(t)->amount == 30)
            bag = static_cast<GameItem*>(t);
    ASSERT_NE(bag, nullptr);
    // Picked up again, the bag is cash in the purse, not an item in the pack.
    EXPECT_EQ(lead->PickUpItem(bag, 1), 1);
    EXPECT_EQ(lead->GetCash(), 250u);
    EXPECT_EQ(Text(cuiInv_pGold), "250");

    // I again closes the pane; a pane whose actor leaves control closes too.
    GameKey(SDL_SCANCODE_I);
    EXPECT_FALSE(cuiInv_IsOpen());
    GameKey(SDL_SCANCODE_I);
    ASSERT_TRUE(cuiInv_IsOpen());
    SetCurrentControl(nullptr);
    Frames(2);
    EXPECT_FALSE(cuiInv_IsOpen());
    SetCurrentControl(lead);
}

// The bow worn where a host's report, or a drop on the left weapon slot, asks
// for the left weapon fills both weapon slots of the open pane, and the
// pane's refresh finds every item a place.
TEST_F(Panes, TheBowAskedForTheLeftWeaponSlotIsShownInBoth)
{
    EnterGame();
    GameItem* bow = Give("bow");
    ASSERT_TRUE(bow);
    GameKey(SDL_SCANCODE_I);
    ASSERT_TRUE(cuiInv_IsOpen());
    ASSERT_EQ(lead->EquipItem(bow, ITEM_SLOT_LEFTWEAPON, 1, 1), ACTION_RESULT_STARTED);
    EXPECT_EQ(bow->curGrid, ITEM_SLOT_RIGHTWEAPON);
    EXPECT_EQ(lead->pWeapon, bow);
    cuiInv_Refresh(lead);
    EXPECT_EQ(Slot(4)->pItem, bow);
    EXPECT_EQ(Slot(5)->pItem, bow);
    EXPECT_EQ(Places(bow), 1);
    EXPECT_TRUE(ShownWhereItIs(bow));
    EXPECT_EQ(stdDebug_nAssertions, 0u);
    Frames(2);
}

// The vault opens beside the inventory pane, takes an item into its own
// grid and gives it back; Escape closes it, and a second open while it is
// open changes nothing.
TEST_F(Panes, TheVaultKeepsItemsOutOfTheCarriedGrid)
{
    EnterGame();
    GameItem* sword = Give("sword");
    ASSERT_NE(sword, nullptr);
    cuiVault_Open(lead->GetGUID(), 0, 0);
    // Two panes side by side leave no world to draw: the view pauses, and
    // the pause lets the mouse settle for a frame.
    Frames(2);
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_PAUSED);
    ASSERT_EQ(cuiVault_bOpen, 1);
    ASSERT_NE(cuiVault_pMenu, nullptr);
    UiMenu* vault = cuiVault_pMenu;
    EXPECT_TRUE(cuiInv_IsOpen());
    EXPECT_EQ(Text(vault->FindTextBox("vaultCurrentChar")), "Anna");
    cuiVault_Open(lead->GetGUID(), 0, 0);
    EXPECT_EQ(cuiVault_pMenu, vault);

    UiIconGrid* vaultGrid = vault->FindIconGrid("vaultGrid");
    ASSERT_NE(vaultGrid, nullptr);
    ClickMiddle(sword->pIcon);
    ASSERT_EQ(lead->pHandItem, sword);
    ClickCell(vaultGrid, 4, 5);
    EXPECT_EQ(sword->curGrid, ITEM_SLOT_VAULT);
    EXPECT_EQ(sword->pIcon->pParent, vaultGrid);
    EXPECT_EQ(Places(sword), 1);
    EXPECT_TRUE(Near(ColourOfMiddle(sword->pIcon), SWORD)) << std::hex << ColourOfMiddle(sword->pIcon);
    // The hot keys are not read while the vault is open.
    GameKey(SDL_SCANCODE_I);
    EXPECT_TRUE(cuiInv_IsOpen());

    // Escape over the pane closes the vault and the inventory pane with it;
    // the sword stays in the vault when it opens again.
    MoveTo(480, 300);
    Key(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(cuiVault_bOpen, 0);
    EXPECT_FALSE(cuiInv_IsOpen());
    EXPECT_EQ(sword->pIcon->pParent, nullptr);
    EXPECT_EQ(sword->curGrid, ITEM_SLOT_VAULT);
    cuiVault_Open(lead->GetGUID(), 0, 0);
    Frames(2);
    ASSERT_NE(cuiVault_pMenu, nullptr);
    vaultGrid = cuiVault_pMenu->FindIconGrid("vaultGrid");
    EXPECT_EQ(sword->pIcon->pParent, vaultGrid);
    ClickMiddle(sword->pIcon);
    ClickCell(cuiInv_apGrids[0], 0, 0);
    EXPECT_EQ(sword->curGrid, ITEM_SLOT_INVENTORY);
    EXPECT_EQ(Places(sword), 1);
    ClickElement(cuiVault_pMenu, "vaultOKButton");
    EXPECT_EQ(cuiVault_bOpen, 0);
}

// With her hand full and her pack too broken up for the bow, picking it up
// rearranges the pack first; the pane open meanwhile shows the bow in the
// cell it took, as it shows every other item it takes.
TEST_F(Panes, AnItemTakenAfterThePackIsRearrangedShowsOnThePane)
{
    EnterGame();
    for (GameItem* start : {lead->FindItemInGrid(ITEM_SLOT_QUICKUSE, 0, 0),
                            lead->FindItemInGrid(ITEM_SLOT_INVENTORY, 0, 0)}) {
        ASSERT_NE(start, nullptr);
        ASSERT_EQ(start->RemoveFromInventory(0, 1), 1);
        start->Destroy(1);
    }
    // Ten swords, one a column, three rows high; two columns are emptied so
    // no two free columns stand side by side.
    std::vector<GameItem*> swords;
    for (int i = 0; i < 10; ++i) swords.push_back(Give("sword"));
    for (int col : {2, 5}) {
        GameItem* s = lead->FindItemInGrid(ITEM_SLOT_INVENTORY, col, 0);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->RemoveFromInventory(0, 1), 1);
        s->Destroy(1);
    }
    GameKey(SDL_SCANCODE_I);
    ASSERT_TRUE(cuiInv_IsOpen());
    GameItem* held = Give("sword");
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(held->RemoveFromInventory(0, 1), 1);
    ASSERT_EQ(lead->SetHeldItem(held), 1);

    GameThing* t = gameThing_CreateFromTemplate(gameutilTemplate_Find("bow"));
    ASSERT_TRUE(t && t->IsItem());
    auto* bow = static_cast<GameItem*>(t);
    ASSERT_EQ(lead->PickUpItem(bow, 1), 1);
    EXPECT_EQ(bow->curGrid, ITEM_SLOT_INVENTORY);
    EXPECT_EQ(bow->pIcon->column, 8);
    EXPECT_EQ(Places(bow), 1);
    EXPECT_TRUE(ShownWhereItIs(bow));
    EXPECT_EQ(lead->pHandItem, held);
}

// The C key shows the lead's sheet; in advancement mode a raise button
// spends experience on a stat, the reset button undoes it and OK accepts;
// the game stands still meanwhile. A human's sheet shows mana and faith, and
// a sheet of an actor that is deleted closes.
// A cutscene that begins while the lead is in advancement mode ends the
// advancement as accepted, and the game goes on under the cutscene.
TEST_F(Panes, ACutsceneEndsAdvancement)
{
    EnterGame();
    lead->experience = 5000;
    mainSequence.Advance(lead->GetGUID());
    Frames(2);
    ASSERT_EQ(cuiAdvancement_bOpen, 1);
    ASSERT_NE(simCamera_pWorldCamera, nullptr);
    simCamera_pWorldCamera->BeginCutscene(0);
    EXPECT_EQ(cuiAdvancement_bOpen, 0);
    EXPECT_EQ(rpgAdvance_pPlayer, nullptr);
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_GAME);
    EXPECT_EQ(stdClock.gamePaused, 0);
    simCamera_pWorldCamera->EndCutscene(0);
    Frames(2);
    EXPECT_EQ(simCamera_pWorldCamera->mode, static_cast<uint32_t>(SIMCAMERA_MODE_THIRDPERSON));
}

// Closing the game panes before a screen that takes the whole game leaves
// advancement mode too, and gives the game its time back.
TEST_F(Panes, ClosingTheGamePanesLeavesAdvancement)
{
    EnterGame();
    lead->experience = 5000;
    mainSequence.Advance(lead->GetGUID());
    Frames(2);
    ASSERT_EQ(cuiAdvancement_bOpen, 1);
    EXPECT_GT(stdClock.gamePaused, 0);
    cui_CloseGamePanes();
    EXPECT_EQ(cuiAdvancement_bOpen, 0);
    EXPECT_EQ(rpgAdvance_pPlayer, nullptr);
    EXPECT_FALSE(cuiChar_IsOpen());
    EXPECT_EQ(stdClock.gamePaused, 0);
    Frames(2);
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_GAME);
}

// The status bar's map button opens the map, as M does.
TEST_F(Panes, TheStatusBarsMapButtonOpensTheMap)
{
    EnterGame();
    ASSERT_NE(pStatusBar, nullptr);
    ASSERT_NE(pStatusBar->pMapButton, nullptr);
    ClickElement(pStatusBar->pCurMenu, "sbMapButton");
    ASSERT_NE(cuiMap_pMenu, nullptr);
    EXPECT_TRUE(cuiMap_pMenu->IsOpen());
    cuiMap_Close();
    EXPECT_EQ(cuiMap_pMenu, nullptr);
}

// Enter accepts a member's turn with the mouse still on a raise button: the
// hint then tells the next member's cost, not the last one's.
TEST_F(Panes, AfterAcceptTheHintTellsTheNextMembersCost)
{
    EnterGame();
    GamePlayer* ivo = AddCompanion();
    ASSERT_NE(ivo, nullptr);
    ASSERT_EQ(rpgParty.aMembers[0], lead);
    lead->experience = 5000;
    ivo->experience = 5000;
    ivo->baseStats[RPG_STAT_STRENGTH] = lead->baseStats[RPG_STAT_STRENGTH] + 2.0f;
    const int32_t leadCost = rpgAdvance_GetStatCost(lead, RPG_STAT_STRENGTH);
    const int32_t ivoCost = rpgAdvance_GetStatCost(ivo, RPG_STAT_STRENGTH);
    ASSERT_GT(leadCost, 0);
    ASSERT_GT(ivoCost, 0);
    ASSERT_NE(leadCost, ivoCost);
    mainSequence.Advance(lead->GetGUID());
    Frames(2);
    ASSERT_EQ(cuiAdvancement_bOpen, 1);
    ASSERT_EQ(rpgAdvance_pPlayer, lead);
    UiElement* raise = cuiChar_apAdvButtons[RPG_STAT_STRENGTH];
    ASSERT_NE(raise, nullptr);
    MoveTo(raise->pMenu->x + raise->x + raise->width / 2, raise->pMenu->y + raise->y + raise->height / 2);
    Frames(1);
    ASSERT_NE(Text(pStatusBar->pDescription0).find(std::to_string(leadCost)), std::string::npos)
        << Text(pStatusBar->pDescription0);
    Key(SDL_SCANCODE_RETURN);
    Frames(1);
    ASSERT_EQ(rpgAdvance_pPlayer, ivo);
    EXPECT_NE(Text(pStatusBar->pDescription0).find(std::to_string(ivoCost)), std::string::npos)
        << Text(pStatusBar->pDescription0);
    Key(SDL_SCANCODE_RETURN);
    Frames(2);
    EXPECT_EQ(cuiAdvancement_bOpen, 0);
}

TEST_F(Panes, TheCharacterPaneAndAdvancementRaiseAcceptAndUndo)
{
    EnterGame();
    GameKey(SDL_SCANCODE_C);
    ASSERT_TRUE(cuiChar_IsOpen());
    ASSERT_NE(cuiChar_pMenu, nullptr);
    EXPECT_EQ(Text(cuiChar_pMenu->FindTextBox("charName")), "Anna");
    const float strength = lead->baseStats[RPG_STAT_STRENGTH];
    EXPECT_EQ(Text(cuiChar_pMenu->FindTextBox("charBaseStrength")), std::to_string(static_cast<int>(strength)));
    UiElement* raise = cuiChar_apAdvButtons[RPG_STAT_STRENGTH];
    ASSERT_NE(raise, nullptr);
    EXPECT_TRUE(raise->IsHidden());
    EXPECT_FALSE(cuiChar_pMenu->FindProgressBar("charBloodBar")->IsHidden());
    EXPECT_TRUE(cuiChar_pMenu->FindElement("charManaLabel")->IsHidden());

    lead->experience = 5000;
    const int32_t cost = rpgAdvance_GetStatCost(lead, RPG_STAT_STRENGTH);
    ASSERT_GT(cost, 0);
    // A script's advance request puts her into advancement mode.
    mainSequence.Advance(lead->GetGUID());
    Frames(2);
    ASSERT_EQ(cuiAdvancement_bOpen, 1);
    EXPECT_EQ(rpgAdvance_pPlayer, lead);
    EXPECT_EQ(stdClock.gamePaused, 1);
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_PAUSED);
    ASSERT_TRUE(cuiChar_IsOpen());
    EXPECT_FALSE(raise->IsHidden());
    EXPECT_TRUE(cuiChar_apAdvButtons[RPG_STAT_FAITH]->IsHidden());  // not for a Corvane
    // The button's own face (inside its frame, beside its sign) shows.
    MoveTo(630, 470);
    const uint32_t face = ColourAt(ReadFrame(), raise->pMenu->x + raise->x + 3, raise->pMenu->y + raise->y + 3);
    EXPECT_TRUE(Near(face, BUTTON)) << std::hex << face;

    ClickMiddle(raise);
    EXPECT_EQ(lead->baseStats[RPG_STAT_STRENGTH], strength + 1.0f);
    EXPECT_EQ(lead->experience, 5000u - static_cast<uint32_t>(cost));
    // The hint under the mouse follows the raise: it tells the next cost.
    const int32_t next = rpgAdvance_GetStatCost(lead, RPG_STAT_STRENGTH);
    ASSERT_NE(next, cost);
    EXPECT_NE(Text(pStatusBar->pDescription0).find(std::to_string(next)), std::string::npos)
        << Text(pStatusBar->pDescription0);
    EXPECT_EQ(Text(cuiChar_pMenu->FindTextBox("charBaseStrength")), std::to_string(static_cast<int>(strength) + 1));
    EXPECT_EQ(Text(cuiChar_pMenu->FindTextBox("charEarnedExp")), std::to_string(5000 - cost));
    // Escape with the mouse still on the button undoes the raise, and the
    // hint tells the first raise's cost again, not the one undone.
    Key(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(lead->baseStats[RPG_STAT_STRENGTH], strength);
    EXPECT_EQ(Text(pStatusBar->pDescription0).find(std::to_string(next)), std::string::npos)
        << Text(pStatusBar->pDescription0);
    EXPECT_NE(Text(pStatusBar->pDescription0).find(std::to_string(cost)), std::string::npos)
        << Text(pStatusBar->pDescription0);
    ClickMiddle(raise);
    ASSERT_EQ(lead->baseStats[RPG_STAT_STRENGTH], strength + 1.0f);
    ClickElement(cuiAdvancement_pMenu, "ADVresetButton");
    EXPECT_EQ(lead->baseStats[RPG_STAT_STRENGTH], strength);
    EXPECT_EQ(lead->experience, 5000u);
    EXPECT_EQ(Text(cuiChar_pMenu->FindTextBox("charBaseStrength")), std::to_string(static_cast<int>(strength)));

    // The raise's hint is red while its cost is more than is left.
    UiTextBox* hint = pStatusBar->pDescription0;
    ASSERT_NE(hint, nullptr);
    cuiChar_RaiseStatHint(raise, hint, 0);
    ASSERT_NE(hint->pLastItem, nullptr);
    EXPECT_EQ(hint->pLastItem->color, 0xffffffffu);
    // The stat is named as the sample's string table names it.
    EXPECT_EQ(Text(hint), "Raising Strength costs " + std::to_string(cost) + " experience.");
    lead->experience = static_cast<uint32_t>(cost) - 1;
    cuiChar_RaiseStatHint(raise, hint, 0);
    EXPECT_EQ(hint->pLastItem->color, 0xffff0000u);
    lead->experience = 5000;

    ClickMiddle(raise);
    ClickElement(cuiAdvancement_pMenu, "ADVokButton");
    EXPECT_EQ(cuiAdvancement_bOpen, 0);
    EXPECT_EQ(rpgAdvance_pPlayer, nullptr);
    EXPECT_EQ(lead->baseStats[RPG_STAT_STRENGTH], strength + 1.0f);
    EXPECT_EQ(stdClock.gamePaused, 0);
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_GAME);
    EXPECT_FALSE(cuiChar_IsOpen());

    // A human: mana and faith with their labels.
    GameKey(SDL_SCANCODE_C);
    ASSERT_TRUE(cuiChar_IsOpen());
    lead->actorType = 2;
    cuiChar_Refresh(lead);
    EXPECT_FALSE(cuiChar_pMenu->FindElement("charManaLabel")->IsHidden());
    EXPECT_FALSE(cuiChar_pMenu->FindProgressBar("charManaBar")->IsHidden());
    EXPECT_TRUE(cuiChar_pMenu->FindProgressBar("charBloodBar")->IsHidden());
    EXPECT_FALSE(cuiChar_pMenu->FindElement("charFaithLabel")->IsHidden());
    EXPECT_TRUE(cuiChar_pMenu->FindProgressBar("charFrenzyBar")->IsHidden());
    EXPECT_EQ(Text(cuiChar_pMenu->FindTextBox("charGeneration")), "Human");
    lead->actorType = 0;

    // The sheet of a thing that is deleted closes.
    GameThing* other = nullptr;
    for (GameThing* t = lead->GetWorld()->pWorldThings; t && !other; t = t->pNextInWorld)
        if (t->IsActor() && t != lead) other = t;
    ASSERT_NE(other, nullptr);
    cuiChar_Refresh(static_cast<GameActor*>(other));
    EXPECT_EQ(cuiChar_GetDisplayedActor(), other);
    other->Delete();
    Frames(3);
    EXPECT_FALSE(cuiChar_IsOpen());
    EXPECT_EQ(cuiChar_GetDisplayedActor(), nullptr);

    // The storyteller's generation steps stay within 2 and 13.
    EXPECT_EQ(cuiChar_StepGeneration(2, 0), 2);
    EXPECT_EQ(cuiChar_StepGeneration(13, 1), 13);
    EXPECT_EQ(cuiChar_StepGeneration(8, 1), 9);
    EXPECT_EQ(cuiChar_StepGeneration(8, 0), 7);
}

// Out of advancement mode the sheet shows none of the raise buttons it had
// in it: where each stood, the panel shows again as it did before.
TEST_F(Panes, TheRaiseButtonsLeaveThePanelWhenAdvancementEnds)
{
    EnterGame();
    GameKey(SDL_SCANCODE_C);
    ASSERT_TRUE(cuiChar_IsOpen());
    const UiElement* raise[] = {cuiChar_apAdvButtons[RPG_STAT_STRENGTH], cuiChar_apAdvButtons[RPG_STAT_APPEARANCE]};
    // The middle of a button, where its sign stands.
    const auto signOf = [&](const UiElement* e) {
        return ColourAt(ReadFrame(), e->pMenu->x + e->x + e->width / 2, e->pMenu->y + e->y + e->height / 2);
    };
    MoveTo(630, 470);
    uint32_t before[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(raise[i], nullptr);
        before[i] = signOf(raise[i]);
    }
    GameKey(SDL_SCANCODE_C);

    lead->experience = 5000;
    mainSequence.Advance(lead->GetGUID());
    Frames(2);
    ASSERT_EQ(cuiAdvancement_bOpen, 1);
    ASSERT_TRUE(cuiChar_IsOpen());
    MoveTo(630, 470);
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(Near(signOf(raise[i]), before[i])) << raise[i]->name << std::hex << " " << signOf(raise[i]);
    ClickElement(cuiAdvancement_pMenu, "ADVokButton");
    ASSERT_EQ(cuiAdvancement_bOpen, 0);

    GameKey(SDL_SCANCODE_C);
    ASSERT_TRUE(cuiChar_IsOpen());
    MoveTo(630, 470);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(raise[i]->IsHidden());
        EXPECT_TRUE(Near(signOf(raise[i]), before[i])) << raise[i]->name << std::hex << " " << signOf(raise[i]);
    }
}

// A human's sheet lays the mana and faith labels over the blood and frenzy
// ones; the sheet of a vampire shown after it (an embrace, control going
// back from a human) shows its own labels again, not the human's. A human
// has no clan: the vampire's clan picture goes from the sheet.
TEST_F(Panes, AVampiresSheetAfterAHumansShowsItsOwnPoolLabels)
{
    EnterGame();
    GameKey(SDL_SCANCODE_C);
    ASSERT_TRUE(cuiChar_IsOpen());
    const char* const names[] = {"charBloodLabel", "charFrenzyLabel"};
    const auto pixels = [&](const UiElement* e) {
        const Frame f = ReadFrame();
        std::vector<uint32_t> v;
        for (int y = 0; y < e->height; ++y)
            for (int x = 0; x < e->width; ++x) v.push_back(ColourAt(f, e->pMenu->x + e->x + x, e->pMenu->y + e->y + y));
        return v;
    };
    const auto differing = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        int n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += Near(a[i], b[i]) ? 0 : 1;
        return n;
    };
    MoveTo(630, 470);
    std::vector<uint32_t> own[2];
    for (int i = 0; i < 2; ++i) {
        const UiElement* e = cuiChar_pMenu->FindElement(names[i]);
        ASSERT_NE(e, nullptr) << names[i];
        own[i] = pixels(e);
    }
    const UiElement* clan = cuiChar_pMenu->FindElement("charClanBox");
    ASSERT_NE(clan, nullptr);
    const auto panel = [](uint32_t c) { return Near(c, 0x3A3430) || Near(c, 0x36302C); };
    const auto onPanel = [&](const std::vector<uint32_t>& v) {
        return static_cast<int>(std::count_if(v.begin(), v.end(), panel));
    };
    const int clanArea = clan->width * clan->height;
    EXPECT_LT(onPanel(pixels(clan)), clanArea / 2);
    lead->actorType = 2;
    cuiChar_Refresh(lead);
    MoveTo(630, 470);
    for (int i = 0; i < 2; ++i)
        EXPECT_GT(differing(pixels(cuiChar_pMenu->FindElement(names[i])), own[i]), 20) << names[i];
    EXPECT_TRUE(clan->IsHidden());
    // The panel's ground, but for the frame along its edge.
    EXPECT_GT(onPanel(pixels(clan)), clanArea * 3 / 4);
    lead->actorType = 0;
    cuiChar_Refresh(lead);
    MoveTo(630, 470);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(differing(pixels(cuiChar_pMenu->FindElement(names[i])), own[i]), 0) << names[i];
}

// The open sheet follows its figures as the rules change them under it: a
// stat, a base stat, a soak, the experience and the weapon's damage show at
// once, without the sheet being opened again.
TEST_F(Panes, TheOpenSheetFollowsTheFiguresAsTheyChange)
{
    EnterGame();
    GameKey(SDL_SCANCODE_C);
    ASSERT_TRUE(cuiChar_IsOpen());
    ASSERT_NE(lead->pUnarmedWeapon, nullptr);

    lead->SetStat(RPG_STAT_STRENGTH, 7.0f);
    EXPECT_EQ(Text(cuiChar_pMenu->FindTextBox("charStrength")), "7");
    lead->SetBaseStat(RPG_STAT_DEXTERITY, 6.0f, 1);
    EXPECT_EQ(Text(cuiChar_pMenu->FindTextBox("charBaseDexterity")), "6");
    const float pool = lead->stats[RPG_STAT_BLOODPOOL];
    ASSERT_GE(pool, 3.0f);
    lead->SetStat(RPG_STAT_BLOOD, pool - 3.0f);
    EXPECT_EQ(Text(cuiChar_pMenu->FindTextBox("charBlood")), std::to_string(static_cast<int>(pool - 3.0f)));
    lead->SetSoak(DAMAGE_LETHAL, 4.0f);
    lead->SetBaseSoak(DAMAGE_LETHAL, 3.0f);
    EXPECT_EQ(Text(cuiChar_pMenu->FindTextBox("charLethal")), "4");
    EXPECT_EQ(Text(cuiChar_pMenu->FindTextBox("charBaseLethal")), "3");
    const uint32_t total = lead->totalExperience;
    lead->AwardExperience(25);
    EXPECT_EQ(Text(cuiChar_pMenu->FindTextBox("charExperience")), std::to_string(total + 25));

    lead->pUnarmedWeapon->modes[0].damage = 13;
    lead->pUnarmedWeapon->curMode = 0;
    lead->SetWeapon(nullptr);
    EXPECT_EQ(lead->pWeapon, lead->pUnarmedWeapon);
    EXPECT_EQ(Text(cuiChar_pMenu->FindTextBox("charDamage")), "13");
}

// A figure of the sheet that changes while the sheet is shown leaves nothing
// of the figure before on the panel: a long number that becomes a short one,
// and then another short one, shows only the short one on the panel's own
// ground.
TEST_F(Panes, AChangingFigureOfTheSheetLeavesNothingOfTheOneBefore)
{
    EnterGame();
    GameKey(SDL_SCANCODE_C);
    ASSERT_TRUE(cuiChar_IsOpen());
    UiTextBox* box = cuiChar_pMenu->FindTextBox("charExperience");
    ASSERT_NE(box, nullptr);
    MoveTo(630, 470);
    const int x0 = box->pMenu->x + box->x, y0 = box->pMenu->y + box->y;
    // Beyond the first figure's place, to the box's right edge.
    const int beyond = x0 + 12, x1 = x0 + box->width;
    const auto panel = [](uint32_t c) { return Near(c, 0x3A3430) || Near(c, 0x36302C); };
    const uint32_t totals[] = {88888, 1, 7};
    for (uint32_t total : totals) {
        lead->totalExperience = total;
        cuiChar_RefreshExperience(lead);
        Frames(1);
        ASSERT_EQ(Text(box), std::to_string(total));
        const Frame f = ReadFrame();
        int bright = 0;
        for (int y = y0; y < y0 + box->height; ++y)
            for (int x = beyond; x < x1; ++x) {
                const uint32_t c = ColourAt(f, x, y);
                bright += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) > 300 ? 1 : 0;
            }
        if (total > 9) EXPECT_GT(bright, 10) << total;
        else EXPECT_EQ(bright, 0) << total;
        // The box's ground is the panel's, not a plate of its own.
        const uint32_t ground = ColourAt(f, x1 - 2, y0 + 2);
        EXPECT_TRUE(panel(ground)) << total << " " << std::hex << ground;
    }
}

