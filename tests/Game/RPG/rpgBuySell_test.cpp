// Shops on the sample level's hall: the list file's wares, prices by the
// shop's factors and the customer's MANIPULATION, buying (a purse too small,
// a full inventory, stock that sells out and comes back on a refill) and
// selling, where the item and the money move together or not at all.

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/sampleLevelFixture.h"
#include "Game/RPG/rpgBuySell.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/RPG/rpgParty.h"
#include "Game/RPG/rpgTreasure.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netMessage.h"
#include "base/stdBytes.h"
#include "base/stdString.h"
#include "support/kttWriter.h"

namespace {

ModList Ware(const char* kind, const char* cost, const char* shape = "4")
{
    return {{"type", kind}, {"collide", "1"}, {"radius", "4"}, {"iconsize", shape}, {"item_type", "0"},
            {"ITEM_BASECOST", cost}};
}

const char kList[] =
    "; the townsman's wares\n"
    "D blade 0\n"
    "d Lantern 1\n"
    "   d blade 5\n"
    "treasure 1 2\n"
    "d nosuch 1\n"
    "t 999 1\n"
    "// end\n";

class Shop : public SampleLevelTest {
protected:
    void SetUp() override
    {
        SampleLevelTest::SetUp();
        rpgEffects_Shutdown();
        rpgEffects_bStartup = 1;
        rpgTreasure_Shutdown();
        rpgTreasure_bStartup = 1;
        rpgBuySell_Startup();
        ModList fixed = Ware("1", "30");
        fixed.push_back({"item_flags", "0x10"});
        Templates({{"hero", sampleLevel_WalkerMods("7")},
                   {"keeper", sampleLevel_WalkerMods("0")},
                   {"blade", Ware("5", "40")},
                   {"lantern", Ware("1", "10")},
                   {"heirloom", fixed},
                   {"ring", Ware("1", "100", "0")}});
        KttWriter t;
        t.Categ("rings", "ring").Class(1).Item("rings", 100);
        rpgTreasure_LoadText(t.text.data(), t.text.size());
        hero = static_cast<GamePlayer*>(Place("hero", 60, 128));
        keeper = Place("keeper", 200, 128);
        ASSERT_TRUE(hero && keeper);
        ASSERT_EQ(rpgBuySell_AddFromText("wares", kList, sizeof kList - 1, keeper, "shop_title", 0, 1.5f, 0.5f, 0, 1,
                                         77),
                  1);
        shop = rpgBuySell_FindByKeeper(keeper);
        ASSERT_NE(shop, nullptr);
        simControl_pCurrentControl = nullptr;
        shop->pCustomer = hero;
    }
    void TearDown() override
    {
        rpgBuySell_Shutdown();
        rpgTreasure_Shutdown();
        rpgEffects_Shutdown();
        rpgParty.Clear();
        SampleLevelTest::TearDown();
    }
    GameItem* Carried(const char* name)
    {
        GameItem* i = static_cast<GameItem*>(Place(name, 100, 100));
        EXPECT_EQ(hero->PlaceItemInGrid(i, ITEM_SLOT_INVENTORY, 0), 1);
        return i;
    }

    GamePlayer* hero = nullptr;
    GameThing* keeper = nullptr;
    RpgBuySellPlace* shop = nullptr;
};

TEST_F(Shop, TheListFileGivesItsWaresInOrder)
{
    ASSERT_EQ(shop->items.size(), 3u);
    EXPECT_EQ(shop->items[0].refillCount, BUYSELL_UNLIMITED);
    EXPECT_EQ(shop->items[1].countLeft, 1);
    EXPECT_EQ(shop->items[2].kind, 2u);
    EXPECT_EQ(shop->items[2].countLeft, 2);
    for (uint32_t i = 0; i < 3; ++i) {
        ASSERT_NE(shop->items[i].pRecord, nullptr);
        EXPECT_EQ(shop->items[i].pRecord->treasureId, i);
        EXPECT_TRUE(shop->items[i].pRecord->itemFlags & 0x2);
    }
    EXPECT_STREQ(shop->items[2].pRecord->pTemplate.Get()->name, "ring");
    // The same list again changes only the numbers; another list is a second shop, used first.
    EXPECT_EQ(rpgBuySell_AddFromText("WARES", nullptr, 0, keeper, "t", 0, 2.0f, 1.0f, 0, 1, 0), 1);
    EXPECT_EQ(shop->buyFactor, 2.0f);
    EXPECT_EQ(rpgBuySell_Count(), 1);
    EXPECT_EQ(rpgBuySell_AddFromText("other", "d lantern 0\n", 12, keeper, "t", 0, 1.0f, 1.0f, 0, 1, 0), 1);
    EXPECT_EQ(rpgBuySell_Count(), 2);
    EXPECT_NE(rpgBuySell_FindByKeeper(keeper), shop);
    // Bad factors and names make no shop.
    EXPECT_EQ(rpgBuySell_AddFromText("x", "", 0, keeper, "t", 0, 0.0f, 1.0f, 0, 1, 0), 0);
    EXPECT_EQ(rpgBuySell_AddFromText("x", "", 0, keeper, "t", 0, 1.0f, -1.0f, 0, 1, 0), 0);
    EXPECT_EQ(rpgBuySell_Add("../../etc/passwd", keeper, "t", 0, 1.0f, 1.0f, 0, 1, 0), 0);
    EXPECT_EQ(rpgBuySell_Add("missing", keeper, "t", 0, 1.0f, 1.0f, 0, 1, 0), 0);
}

// A ware the shop cannot offer is named with the list's file, its line and
// why, and a list that is not there is named too: the pane alone shows only
// that a ware is missing.
TEST_F(Shop, AWareLeftOutIsToldWithItsFileAndLine)
{
    GameThing* other = Place("keeper", 200, 200);
    ASSERT_NE(other, nullptr);
    const char list[] =
        "d blade 0\n"
        "d blad 1\n"
        "d lantern\n"
        "treasure 0 1\n"
        "treasure many 1\n";
    testing::internal::CaptureStderr();
    ASSERT_EQ(rpgBuySell_AddFromText("town.kst", list, sizeof list - 1, other, "t", 0, 1.0f, 1.0f, 0, 1, 0), 1);
    EXPECT_EQ(rpgBuySell_Add("missing.kst", other, "t", 0, 1.0f, 1.0f, 0, 1, 0), 0);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(rpgBuySell_FindByKeeper(other)->items.size(), 1u);
    EXPECT_NE(out.find("town.kst(2): no template \"blad\" is loaded"), std::string::npos) << out;
    EXPECT_NE(out.find("town.kst(3): a ware needs a kind, a ware and a count"), std::string::npos) << out;
    EXPECT_NE(out.find("town.kst(4): treasure class \"0\" is not a number in 1..255"), std::string::npos) << out;
    EXPECT_NE(out.find("town.kst(5): treasure class \"many\""), std::string::npos) << out;
    EXPECT_EQ(out.find("town.kst(1)"), std::string::npos) << out;
    EXPECT_NE(out.find("\"missing.kst\" (Stores)"), std::string::npos) << out;
}

TEST_F(Shop, CountsAndClassNumbersAreDecimalAndBounded)
{
    // A count that is no decimal number of wares, or a class outside 1..255,
    // is refused with its line; "010" is class ten, not eight.
    const struct {
        const char* line;
        bool kept;
        uint32_t treasureClass, refill;
    } cases[] = {
        {"d blade 4294967294", true, 0, 4294967294u},
        {"d blade 4294967295", false, 0, 0},  // the unlimited mark is no count
        {"d blade -1", false, 0, 0},
        {"d blade 0x10", false, 0, 0},
        {"d blade 12abc", false, 0, 0},
        {"t 010 1", true, 10, 1},
        {"t 09 2", true, 9, 2},
        {"t 255 0", true, 255, BUYSELL_UNLIMITED},
        {"t 0x10 1", false, 0, 0},
        {"t 12abc 1", false, 0, 0},
        {"t 256 1", false, 0, 0},
        {"t -3 1", false, 0, 0},
    };
    std::string list;
    for (const auto& c : cases) list += std::string(c.line) + "\n";
    GameThing* other = Place("keeper", 200, 200);
    ASSERT_NE(other, nullptr);
    testing::internal::CaptureStderr();
    ASSERT_EQ(rpgBuySell_AddFromText("hostile.kst", list.data(), list.size(), other, "t", 0, 1.0f, 1.0f, 0, 1, 0), 1);
    const std::string out = testing::internal::GetCapturedStderr();
    const RpgBuySellPlace* place = rpgBuySell_FindByKeeper(other);
    ASSERT_NE(place, nullptr);
    size_t next = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const std::string told = "hostile.kst(" + std::to_string(i + 1) + "): ";
        EXPECT_EQ(out.find(told) == std::string::npos, c.kept) << c.line << "\n" << out;
        if (!c.kept) continue;
        ASSERT_LT(next, place->items.size()) << c.line;
        const RpgBuySellItem& e = place->items[next++];
        EXPECT_EQ(e.refillCount, c.refill) << c.line;
        if (c.treasureClass) {
            EXPECT_EQ(e.treasureClass, c.treasureClass) << c.line;
        }
    }
    EXPECT_EQ(next, place->items.size());
}

TEST_F(Shop, BuyingMovesTheItemAndTheMoneyTogether)
{
    struct Case {
        float manipulation;
        uint32_t cash;
        uint32_t record;
        uint32_t price;
        int bought;
    } cases[] = {
        {50, 100, 0, 60, 1},   // 40 x 1.5 x 1.0
        {0, 100, 0, 78, 1},    // x 1.3
        {100, 100, 0, 42, 1},  // x 0.7
        {50, 59, 0, 60, 0},    // a purse too small
        {50, 60, 0, 60, 1},    // exactly enough
        {50, 0, 1, 15, 0},     // an empty purse
        {50, 1000, 2, 150, 1}, // a treasure ware
        {50, 1000, 9, 0, 0},   // no such ware
    };
    for (const Case& c : cases) {
        hero->stats[RPG_STAT_MANIPULATION] = c.manipulation;
        hero->SetCash(c.cash);
        const int before = hero->CountInventory();
        if (RpgBuySellItem* e = shop->FindEntry(c.record)) {
            EXPECT_EQ(shop->GetBuyPrice(e->pRecord), c.price);
        }
        EXPECT_EQ(shop->Buy(c.record), c.bought) << c.manipulation << " " << c.cash;
        EXPECT_EQ(hero->GetCash(), c.bought ? c.cash - c.price : c.cash);
        EXPECT_EQ(hero->CountInventory(), before + c.bought);
    }
}

TEST_F(Shop, LimitedStockSellsOutAndARefillBringsItBack)
{
    hero->stats[RPG_STAT_MANIPULATION] = 50;
    hero->SetCash(1000);
    ASSERT_EQ(shop->Buy(1), 1);
    EXPECT_EQ(shop->items[1].pRecord, nullptr);
    EXPECT_EQ(shop->Buy(1), 0);
    ASSERT_EQ(shop->Buy(0), 1);
    ASSERT_EQ(shop->Buy(0), 1);
    EXPECT_NE(shop->items[0].pRecord, nullptr);  // unlimited
    rpgBuySell_RefillAll();
    ASSERT_NE(shop->items[1].pRecord, nullptr);
    EXPECT_EQ(shop->items[1].countLeft, 1);
    EXPECT_EQ(shop->Buy(1), 1);
}

TEST_F(Shop, AFullInventoryTakesNoMoney)
{
    hero->SetCash(100000);
    while (shop->Buy(0)) {
    }
    const uint32_t cash = hero->GetCash();
    const int count = hero->CountInventory();
    EXPECT_EQ(count, 10);  // ten 2 x 2 cells in a 10 x 4 grid
    EXPECT_EQ(shop->Buy(0), 0);
    EXPECT_EQ(hero->GetCash(), cash);
    EXPECT_EQ(hero->CountInventory(), count);
}

// A ware with a picture needs room in the grid before anything is paid or
// asked: a client with a full grid sends its host no request.
TEST_F(Shop, AWareWithAPictureIsRefusedAtOnceWhenTheGridIsFull)
{
    hero->SetCash(100000);
    stdString_Copy(shop->items[0].pRecord->iconName, sizeof shop->items[0].pRecord->iconName, "bladeicon");
    while (shop->Buy(0)) {
    }
    EXPECT_EQ(hero->CountInventory(), 10);
    const uint32_t cash = hero->GetCash();
    netGame.aPlayers[0].role = NETPLAYER_ROLE_CLIENT;
    netGame.aPlayers[0].state = NETPLAYER_STATE_INGAME;
    netMessage_ClearPackets();
    EXPECT_EQ(shop->Buy(0), 0);
    EXPECT_EQ(netMessage_aPackets[0].count, 0u);
    EXPECT_EQ(hero->GetCash(), cash);
    netGame = NetGame{};
    // Room made again: the client's request goes.
    GameItem* first = hero->pInventory;
    ASSERT_NE(first, nullptr);
    first->RemoveFromInventory(0, 0);
    first->Delete();
    netGame.aPlayers[0].role = NETPLAYER_ROLE_CLIENT;
    netGame.aPlayers[0].state = NETPLAYER_STATE_INGAME;
    EXPECT_EQ(shop->Buy(0), 1);
    netGame = NetGame{};
    netMessage_ClearPackets();
}

TEST_F(Shop, PricesFollowTheShopsFactorsAndTheCustomersManipulation)
{
    // Buying: the ware's price x 1.5, then x (1.3 - 0.006 x M), whole, at least 1.
    const RpgTreasureProto* blade = shop->FindEntry(0)->pRecord;    // 40, so 60
    const RpgTreasureProto* lantern = shop->FindEntry(1)->pRecord;  // 10, so 15
    struct BuyCase {
        const RpgTreasureProto* ware;
        float manipulation;
        uint32_t price;
    } buys[] = {
        {blade, 37, 64},    // 60 x 1.078 = 64.68
        {blade, 83, 48},    // 60 x 0.802 = 48.12
        {lantern, 13, 18},  // 15 x 1.222 = 18.33
        {blade, -20, 85},   // 60 x 1.42 = 85.2
        {blade, 216, 1},    // 60 x 0.004 = 0.24
        {blade, 250, 1},    // a negative factor
    };
    for (const BuyCase& c : buys) {
        hero->stats[RPG_STAT_MANIPULATION] = c.manipulation;
        EXPECT_EQ(shop->GetBuyPrice(c.ware), c.price) << c.manipulation;
    }
    shop->pCustomer = nullptr;
    EXPECT_EQ(shop->GetBuyPrice(blade), 60u);
    shop->pCustomer = hero;

    // Selling: the item's cost x 0.5, a quarter of that for a found item, then
    // x (0.7 + 0.006 x M), whole, at least 1.
    GameItem* found = Carried("blade");  // 40 x 0.5 / 4 = 5
    GameItem* bought = Carried("blade");  // 20
    bought->itemFlags |= 0x2;  // as a bought item carries it
    struct SellCase {
        GameItem* item;
        float manipulation;
        uint32_t price;
    } sells[] = {
        {found, 37, 4},     // 5 x 0.922 = 4.61
        {found, 83, 5},     // 5 x 1.198 = 5.99
        {found, 0, 3},      // 5 x 0.7 = 3.5
        {bought, 37, 18},   // 20 x 0.922 = 18.44
        {bought, 83, 23},   // 20 x 1.198 = 23.96
        {bought, -150, 1},  // a negative factor
    };
    for (const SellCase& c : sells) {
        hero->stats[RPG_STAT_MANIPULATION] = c.manipulation;
        EXPECT_EQ(shop->GetSellPrice(c.item), c.price) << c.manipulation;
    }
}

TEST_F(Shop, PricesComeOutAsTheDecimalFactorsReadAtTheTruncationEdges)
{
    // A 100-coin ware: trunc(100 x buy factor), then trunc(x (1.3 - 0.006 x M)).
    // Each whole product here is a hair under in float arithmetic.
    RpgTreasureProto* ware = shop->FindEntry(0)->pRecord;
    ware->baseCost = 100;
    ware->numEffects = 0;
    struct BuyCase {
        float factor, manipulation;
        uint32_t flags, price;
    } buys[] = {
        {0.7f, 50, 0, 70},     // 70 x 1.0
        {0.9f, 50, 0, 90},     // 90 x 1.0
        {1.3f, 50, 0, 130},    // 130 x 1.0
        {0.29f, 50, 0, 29},    // 29 x 1.0
        {0.57f, 50, 0, 57},    // 57 x 1.0
        {0.7f, 60, 0, 65},     // 70 x 0.94 = 65.8
        {1.0f, 10, 0, 124},    // 100 x 1.24
        {1.0f, 37.5f, 0, 107}, // 100 x 1.075 = 107.5
        {1.0f, 33.3f, 0, 110}, // 100 x 1.1002 = 110.02
        {1.0f, 200, 0, 10},    // 100 x 0.1
        {1.0f, 205, 0, 7},     // 100 x 0.07
        {1.0f, 216, 0, 1},     // 100 x 0.004 = 0.4, the least price
        {0.7f, 50, 0x8, 100},  // a ware whose price the shop's factor leaves
    };
    for (const BuyCase& c : buys) {
        shop->buyFactor = c.factor;
        hero->stats[RPG_STAT_MANIPULATION] = c.manipulation;
        ware->itemFlags = (ware->itemFlags & ~0x8u) | c.flags;
        EXPECT_EQ(shop->GetBuyPrice(ware), c.price) << c.factor << " " << c.manipulation;
    }

    // A 100-coin item: trunc(100 x sell factor), a quarter of that when found,
    // then trunc(x (0.7 + 0.006 x M)).
    GameItem* ring = Carried("ring");
    ring->baseCost = 100;
    struct SellCase {
        float factor, manipulation;
        bool bought;
        uint32_t price;
    } sells[] = {
        {0.7f, 50, true, 70},    // 70 x 1.0
        {0.29f, 50, true, 29},   // 29 x 1.0
        {0.57f, 50, true, 57},   // 57 x 1.0
        {0.29f, 0, true, 20},    // 29 x 0.7 = 20.3
        {0.9f, 100, true, 117},  // 90 x 1.3
        {0.7f, 100, true, 91},   // 70 x 1.3
        {0.7f, 50, false, 17},   // 70 / 4 = 17.5, so 17
        {0.57f, 60, false, 14},  // 57 / 4 = 14.25, so 14; x 1.06 = 14.84
    };
    for (const SellCase& c : sells) {
        shop->sellFactor = c.factor;
        hero->stats[RPG_STAT_MANIPULATION] = c.manipulation;
        ring->itemFlags = c.bought ? (ring->itemFlags | 0x2u) : (ring->itemFlags & ~0x2u);
        EXPECT_EQ(shop->GetSellPrice(ring), c.price) << c.factor << " " << c.manipulation;
    }
}

TEST_F(Shop, SellingPaysForWhatLeavesTheInventory)
{
    hero->stats[RPG_STAT_MANIPULATION] = 50;
    hero->SetCash(5);
    GameItem* found = Carried("blade");
    // 40 x 0.5, quartered for a found item.
    EXPECT_EQ(shop->GetSellPrice(found), 5u);
    ASSERT_EQ(shop->Sell(found->GetGUID()), 1);
    EXPECT_EQ(hero->GetCash(), 10u);
    EXPECT_EQ(hero->CountInventory(), 0);
    // A bought item sells without the quarter rule.
    GameItem* bought = Carried("lantern");
    bought->itemFlags |= 0x2;
    hero->stats[RPG_STAT_MANIPULATION] = 100;
    EXPECT_EQ(shop->GetSellPrice(bought), 6u);  // 10 x 0.5 x 1.3
    // Not for sale, not carried by the customer, or not matching the mask.
    GameItem* heirloom = Carried("heirloom");
    EXPECT_EQ(shop->Sell(heirloom->GetGUID()), 0);
    GameItem* lying = static_cast<GameItem*>(Place("lantern", 120, 120));
    EXPECT_EQ(shop->Sell(lying->GetGUID()), 0);
    shop->sellMask = 0x4;
    EXPECT_EQ(shop->Sell(bought->GetGUID()), 0);
    EXPECT_EQ(hero->GetCash(), 10u);
    EXPECT_EQ(hero->CountInventory(), 2);
    shop->pCustomer = nullptr;
    EXPECT_EQ(shop->GetSellPrice(bought), 0u);
    EXPECT_EQ(shop->Sell(bought->GetGUID()), 0);
}

TEST_F(Shop, AHugeFactorGivesTheTopPrice)
{
    // Factors a script, a saved shop or a host may give: past every price.
    hero->stats[RPG_STAT_MANIPULATION] = 50;
    GameItem* bought = Carried("blade");
    bought->itemFlags |= 0x2;
    for (float factor : {1e20f, 3.0e38f}) {
        shop->buyFactor = shop->sellFactor = factor;
        EXPECT_EQ(shop->GetBuyPrice(shop->FindEntry(0)->pRecord), 0x7FFFFFFFu) << factor;
        EXPECT_EQ(shop->GetSellPrice(bought), 0x7FFFFFFFu) << factor;
    }
}

TEST_F(Shop, MoneyNeverWraps)
{
    hero->SetCash(0xFFFFFFF0u);
    GameItem* ring = Carried("ring");
    ring->baseCost = 0xFFFFFFF0u;
    ASSERT_EQ(shop->Sell(ring->GetGUID()), 1);
    EXPECT_EQ(hero->GetCash(), 0xFFFFFFFFu);
}

}  // namespace

namespace {

TEST_F(Shop, ShopsAreSavedWholeAndInOrder)
{
    hero->SetCash(1000);
    ASSERT_EQ(shop->Buy(1), 1);
    ASSERT_EQ(rpgBuySell_AddFromText("other", "d lantern 3\n", 12, keeper, "t2", 4, 1.0f, 2.0f, 8, 1, 5), 1);
    StdByteWriter w;
    rpgBuySell_Save(w);
    rpgBuySell_Reset();
    StdByteReader r(w.Data());
    ASSERT_EQ(rpgBuySell_Load(r), 1);
    EXPECT_EQ(r.Left(), 0u);
    ASSERT_EQ(rpgBuySell_Count(), 2);
    RpgBuySellPlace* newest = rpgBuySell_FindByKeeper(keeper);
    ASSERT_NE(newest, nullptr);
    EXPECT_STREQ(newest->listFile, "other");
    EXPECT_EQ(newest->sellMask, 8u);
    RpgBuySellPlace* old = rpgBuySell_At(1);
    ASSERT_NE(old, nullptr);
    EXPECT_STREQ(old->listFile, "wares");
    EXPECT_EQ(old->seed, 77u);
    ASSERT_EQ(old->items.size(), 3u);
    EXPECT_EQ(old->items[1].pRecord, nullptr);  // still sold out
    ASSERT_NE(old->items[2].pRecord, nullptr);
    EXPECT_EQ(old->items[2].pRecord->treasureId, 2u);
    EXPECT_EQ(old->items[2].countLeft, 2);
    // Adding the same list again after a load finds the restored shop.
    EXPECT_EQ(rpgBuySell_AddFromText("other", nullptr, 0, keeper, "t2", 0, 1.0f, 1.0f, 0, 1, 0), 1);
    EXPECT_EQ(rpgBuySell_Count(), 2);
    // Cut short anywhere: refused, no shops left half read.
    for (size_t cut = 0; cut < w.Size(); cut += 13) {
        StdByteReader rc(w.Data().data(), cut);
        EXPECT_EQ(rpgBuySell_Load(rc), 0) << cut;
        EXPECT_EQ(rpgBuySell_Count(), 0);
    }
}

}  // namespace
