// Items in a session: a client's equip, remove, wear, vault and use requests
// as the host checks and makes them and the clients repeat them, items made
// again on the host under host GUIDs when a player joins, and the host's
// pick-ups and drops replayed on the clients.

#include <gtest/gtest.h>

#include <vector>

#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Net/netItem.h"
#include "Game/Net/netSidesFixture.h"
#include "Game/Net/netThing.h"
#include "UI/uiIcon.h"

namespace {

ModList ItemMods(const char* shape, const char* itemType, const char* kind = "1")
{
    return {{"type", kind}, {"collide", "1"}, {"radius", "4"}, {"iconsize", shape}, {"item_type", itemType}};
}

class ItemReplication : public NetSidesTest {
protected:
    void SetUp() override
    {
        NetSidesTest::SetUp();
        ModList vial = ItemMods("0", "0");
        vial.push_back({"item_amount", "3"});
        Templates({{"box", ItemMods("4", "0")},
                   {"potion", ItemMods("0", "0")},
                   {"vial", vial},
                   {"helmet", ItemMods("0", "2")},
                   {"cap", ItemMods("0", "2")},
                   {"sword", ItemMods("1", "1", "5")}});
    }
    // The host's view of a message Wren's client built last.
    NetMessage FromWren(NetMessage m) const
    {
        m.cursor = 0;
        m.senderId = wrenId;
        m.senderSlot = 2;
        return m;
    }
    // Fills an actor's grids to the last cell, with boxes and then potions.
    void FillGrids(GameActor* a)
    {
        while (a->PlaceItemInGrid(Item("box"), ITEM_SLOT_INVENTORY, 0)) {
        }
        while (a->PlaceItemInGrid(Item("potion"), ITEM_SLOT_INVENTORY, 0)) {
        }
        while (a->PlaceItemInGrid(Item("potion"), ITEM_SLOT_QUICKUSE, 0)) {
        }
    }
    GameItem* Item(const char* name) { return static_cast<GameItem*>(Place(name, 100, 100)); }
    GameItem* Worn(GameActor* a, const char* name, uint32_t slot)
    {
        GameItem* it = Carried(a, name);
        EXPECT_EQ(a->EquipItem(it, slot, 0, 0), ACTION_RESULT_STARTED);
        return it;
    }
    template <class M, class F>
    int ToHost(uint32_t type, const M& m, F fields)
    {
        NetMessage msg = netSides_Message(type, m, fields, wrenId);
        return netGame.DispatchServer(msg);
    }
    // The GUIDs a client asked the host about since the last call.
    static std::vector<uint32_t> Queries()
    {
        std::vector<uint32_t> out;
        for (NetMessage& m : netTest_ToHost()) {
            NetThingGuid q;
            NetMessageReader r(m);
            if (m.type == NETMSG_THING_QUERY && NetThingGuid_Fields(r, q)) out.push_back(q.guid);
        }
        netMessage_ClearPackets();
        return out;
    }
};

constexpr auto kMove = [](auto& io, NetInventoryMove& x) { return NetInventoryMove_Fields(io, x); };
constexpr auto kWear = [](auto& io, NetInventoryWear& x) { return NetInventoryWear_Fields(io, x); };
constexpr auto kVault = [](auto& io, NetVaultMove& x) { return NetVaultMove_Fields(io, x); };
constexpr auto kOwner = [](auto& io, NetItemOwner& x) { return NetItemOwner_Fields(io, x); };
constexpr auto kRemove = [](auto& io, NetInventoryMove& x) { return NetInventoryRemove_Fields(io, x); };

// ---------------------------------------------------------------------------
// Equipping and taking off.

TEST_F(ItemReplication, AClientsEquipIsMadeOnTheHostAndRepeatedOnTheClients)
{
    GameItem* helmet = Carried(wren, "helmet");
    GameItem* heroCap = Carried(hero, "cap");
    // Wren's client asks: nothing changes there yet.
    BeClient();
    EXPECT_EQ(wren->EquipItem(helmet, ITEM_SLOT_HEAD, 1, 0), ACTION_RESULT_NONE);
    EXPECT_FALSE(helmet->itemFlags & ITEM_FLAG_EQUIPPED);
    NetMessage ask = FromWren(LastRequest());
    ASSERT_EQ(ask.type, static_cast<uint32_t>(NETMSG_INV_ADD));
    EndSession();

    Host();
    // Refused: another character's item, another character, a place that is none.
    const struct {
        const char* what;
        NetInventoryMove m;
    } refused[] = {
        {"the hero's cap", {wren->GetGUID(), heroCap->GetGUID(), ITEM_SLOT_HEAD}},
        {"the hero", {hero->GetGUID(), heroCap->GetGUID(), ITEM_SLOT_HEAD}},
        {"no place", {wren->GetGUID(), helmet->GetGUID(), 0}},
        {"two places", {wren->GetGUID(), helmet->GetGUID(), ITEM_SLOT_HEAD | ITEM_SLOT_INVENTORY}},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(ToHost(NETMSG_INV_ADD, c.m, kMove), 0) << c.what;
        EXPECT_FALSE(heroCap->itemFlags & ITEM_FLAG_EQUIPPED) << c.what;
        EXPECT_FALSE(helmet->itemFlags & ITEM_FLAG_EQUIPPED) << c.what;
    }
    EXPECT_TRUE(Sent().empty());
    ASSERT_EQ(netGame.DispatchServer(ask), 1);
    EXPECT_EQ(helmet->curGrid, ITEM_SLOT_HEAD);
    EXPECT_TRUE(helmet->itemFlags & ITEM_FLAG_EQUIPPED);
    std::vector<NetMessage> told = SentOfType(NETMSG_INV_ADD);
    ASSERT_EQ(told.size(), 1u);
    EndSession();

    // Wren's client repeats it, the helmet worn there too.
    helmet->RemoveFromInventory(0, 1);
    ASSERT_EQ(wren->PickUpItem(helmet, 1), 1);
    BeClient();
    told[0].cursor = 0;
    ASSERT_EQ(netGame.DispatchClient(told[0]), 1);
    EXPECT_EQ(helmet->curGrid, ITEM_SLOT_HEAD);
    EXPECT_TRUE(helmet->itemFlags & ITEM_FLAG_EQUIPPED);
}

TEST_F(ItemReplication, ARemovalThatCannotGoBackToAFullInventoryWithAFullHandIsRefusedAndTheItemStaysWorn)
{
    GameItem* helmet = Worn(wren, "helmet", ITEM_SLOT_HEAD);
    FillGrids(wren);
    GameItem* held = Item("potion");
    ASSERT_TRUE(wren->SetHeldItem(held));
    Host();
    const NetInventoryMove m{wren->GetGUID(), helmet->GetGUID(), ITEM_SLOT_HEAD};
    EXPECT_EQ(ToHost(NETMSG_INV_REMOVE, m, kMove), 0);
    EXPECT_EQ(helmet->pOwner, wren);
    EXPECT_EQ(helmet->curGrid, ITEM_SLOT_HEAD);
    EXPECT_TRUE(helmet->itemFlags & ITEM_FLAG_EQUIPPED);
    EXPECT_EQ(wren->pHandItem, held);
    EXPECT_TRUE(SentOfType(NETMSG_INV_REMOVE).empty());  // the clients keep it worn as well

    // With the hand free the helmet goes into it.
    wren->ClearHeldItem();
    held->Delete();
    ASSERT_EQ(ToHost(NETMSG_INV_REMOVE, m, kMove), 1);
    EXPECT_EQ(wren->pHandItem, helmet);
    EXPECT_FALSE(helmet->itemFlags & ITEM_FLAG_EQUIPPED);
    ASSERT_EQ(SentOfType(NETMSG_INV_REMOVE).size(), 1u);
}

TEST_F(ItemReplication, ASwappedWornItemEndsInAnEmptyHandElseTheSwapIsRefused)
{
    GameItem* helmet = Worn(wren, "helmet", ITEM_SLOT_HEAD);
    GameItem* cap = Carried(wren, "cap");
    FillGrids(wren);
    GameItem* held = Item("potion");
    ASSERT_TRUE(wren->SetHeldItem(held));
    Host();
    const NetInventoryWear m{wren->GetGUID(), cap->GetGUID(), helmet->GetGUID(), ITEM_SLOT_HEAD};
    // The grids are full and the hand holds a potion: the helmet has nowhere to go.
    EXPECT_EQ(ToHost(NETMSG_INV_WEAR, m, kWear), 0);
    EXPECT_EQ(helmet->curGrid, ITEM_SLOT_HEAD);
    EXPECT_TRUE(helmet->itemFlags & ITEM_FLAG_EQUIPPED);
    EXPECT_FALSE(cap->itemFlags & ITEM_FLAG_EQUIPPED);
    // Wren only hears of the refusal: its cursor flashes.
    std::vector<std::pair<uint32_t, NetMessage>> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, wrenId);
    EXPECT_EQ(sent[0].second.type, static_cast<uint32_t>(NETMSG_ACTION));
    // Refused too: the item taken off is not at the place named.
    NetInventoryWear wrongPlace = m;
    wrongPlace.location = ITEM_SLOT_NECK;
    EXPECT_EQ(ToHost(NETMSG_INV_WEAR, wrongPlace, kWear), 0);

    // With a free hand the swap goes ahead.
    wren->ClearHeldItem();
    held->Delete();
    ASSERT_EQ(ToHost(NETMSG_INV_WEAR, m, kWear), 1);
    EXPECT_EQ(cap->curGrid, ITEM_SLOT_HEAD);
    EXPECT_EQ(helmet->curGrid, ITEM_SLOT_INVENTORY);  // the cap's cell was free again
    std::vector<NetMessage> told = SentOfType(NETMSG_INV_WEAR);
    ASSERT_EQ(told.size(), 1u);
    EndSession();

    // The client that plays Wren: the same swap, the helmet in its hand.
    wren->ClearHeldItem();
    cap->RemoveFromInventory(0, 1);
    ASSERT_EQ(wren->EquipItem(helmet, ITEM_SLOT_HEAD, 0, 0), ACTION_RESULT_STARTED);
    ASSERT_EQ(wren->PickUpItem(cap, 1), 1);
    BeClient();
    simControl_pCurrentControl = wren;
    told[0].cursor = 0;
    ASSERT_EQ(netGame.DispatchClient(told[0]), 1);
    EXPECT_EQ(cap->curGrid, ITEM_SLOT_HEAD);
    EXPECT_EQ(wren->pHandItem, helmet);
}

// ---------------------------------------------------------------------------
// The vault.

TEST_F(ItemReplication, AVaultMoveWithOnlyAnItemOutPutsItInTheHandOfThePlayerWhoControlsTheActor)
{
    GameItem* box = Item("box");
    ASSERT_EQ(wren->PlaceItemInGrid(box, ITEM_SLOT_VAULT, 0), 1);
    GameItem* heroBox = Item("box");
    ASSERT_EQ(hero->PlaceItemInGrid(heroBox, ITEM_SLOT_VAULT, 0), 1);
    Host();
    // The hero's item is not Wren's to take out, nor the hero's vault Wren's.
    EXPECT_EQ(ToHost(NETMSG_INV_CONTAINER, NetVaultMove{wren->GetGUID(), 0, heroBox->GetGUID()}, kVault), 0);
    EXPECT_EQ(ToHost(NETMSG_INV_CONTAINER, NetVaultMove{hero->GetGUID(), 0, heroBox->GetGUID()}, kVault), 0);
    EXPECT_EQ(heroBox->curGrid, ITEM_SLOT_VAULT);
    // Nor may Wren put the hero's item in.
    GameItem* loose = Item("potion");
    EXPECT_EQ(ToHost(NETMSG_INV_CONTAINER, NetVaultMove{wren->GetGUID(), loose->GetGUID(), 0}, kVault), 0);
    EXPECT_EQ(loose->GetWorld(), w);

    ASSERT_EQ(ToHost(NETMSG_INV_CONTAINER, NetVaultMove{wren->GetGUID(), 0, box->GetGUID()}, kVault), 1);
    EXPECT_EQ(box->curGrid, ITEM_SLOT_INVENTORY);  // the host is no one's hand
    std::vector<NetMessage> told = SentOfType(NETMSG_INV_CONTAINER);
    ASSERT_EQ(told.size(), 1u);
    EndSession();

    box->RemoveFromInventory(0, 1);
    ASSERT_EQ(wren->PlaceItemInGrid(box, ITEM_SLOT_VAULT, 0), 1);
    BeClient();
    simControl_pCurrentControl = wren;
    told[0].cursor = 0;
    ASSERT_EQ(netGame.DispatchClient(told[0]), 1);
    EXPECT_EQ(wren->pHandItem, box);
    EXPECT_EQ(box->curGrid, 0u);
}

// ---------------------------------------------------------------------------
// Joining: the new player's items under host GUIDs.

TEST_F(ItemReplication, AfterAJoinEveryItemOfTheNewCharacterHasTheHostsGuidOnEverySide)
{
    GameItem* helmet = Worn(wren, "helmet", ITEM_SLOT_HEAD);
    GameItem* vial = Carried(wren, "vial");
    GameItem* held = Item("potion");
    ASSERT_TRUE(wren->SetHeldItem(held));
    const uint32_t clientGuids[2] = {helmet->GetGUID(), vial->GetGUID()};
    // Wren's client reports its items, the one in its hand too.
    BeClient();
    std::vector<NetMessage> reports;
    for (GameItem* it : {helmet, vial, held}) {
        netGame.RequestItemOwner(it);
        reports.push_back(FromWren(LastRequest()));
    }
    EndSession();

    // The host has Wren's character without those items: it makes them.
    GameActor* hostWren = Actor("hero", 60, 200);
    Host();
    netGame.aPlayers[2].pActor = hostWren;
    netGame.aPlayers[2].state = NETPLAYER_STATE_JOINED;  // the reports come on the join's answer
    for (NetMessage& r : reports) {
        r.senderId = wrenId;
        r.payload[4] = static_cast<uint8_t>(hostWren->GetGUID());  // the owner is Wren's character here
        r.payload[5] = static_cast<uint8_t>(hostWren->GetGUID() >> 8);
        r.payload[6] = static_cast<uint8_t>(hostWren->GetGUID() >> 16);
        r.payload[7] = static_cast<uint8_t>(hostWren->GetGUID() >> 24);
        ASSERT_EQ(netGame.DispatchServer(r), 1);
    }
    ASSERT_EQ(hostWren->CountInventory(), 3);
    std::vector<NetMessage> owners = SentOfType(NETMSG_ITEM_OWNER);
    ASSERT_EQ(owners.size(), 3u);
    std::vector<uint32_t> hostGuids;
    for (NetMessage& o : owners) {
        NetMessageReader rd(o);
        NetItemOwner m;
        ASSERT_TRUE(NetItemOwner_Fields(rd, m));
        GameItem* made = static_cast<GameItem*>(gameThing_FindByGUID(m.itemGuid));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->pOwner, hostWren);
        EXPECT_NE(m.itemGuid, m.formerGuid);
        // What came from the hand is told where the host put it.
        EXPECT_EQ(m.location, made->curGrid);
        EXPECT_NE(m.location, 0u);
        hostGuids.push_back(m.itemGuid);
    }
    EXPECT_EQ(static_cast<GameItem*>(gameThing_FindByGUID(hostGuids[0]))->curGrid, ITEM_SLOT_HEAD);
    // A report for a character the sender does not play makes nothing.
    reports[0].cursor = 0;
    reports[0].payload[4] = static_cast<uint8_t>(hero->GetGUID());
    reports[0].payload[5] = static_cast<uint8_t>(hero->GetGUID() >> 8);
    reports[0].payload[6] = static_cast<uint8_t>(hero->GetGUID() >> 16);
    reports[0].payload[7] = static_cast<uint8_t>(hero->GetGUID() >> 24);
    EXPECT_EQ(netGame.DispatchServer(reports[0]), 0);
    EXPECT_EQ(hero->CountInventory(), 0);
    // Once Wren is in the game, a report of its own makes nothing more.
    netGame.aPlayers[2].state = NETPLAYER_STATE_INGAME;
    reports[1].cursor = 0;
    EXPECT_EQ(netGame.DispatchServer(reports[1]), 0);
    EXPECT_EQ(hostWren->CountInventory(), 3);
    EndSession();

    // On Wren's own client the items take the host's GUIDs.
    BeClient();
    for (size_t i = 0; i < owners.size(); ++i) {
        NetItemOwner m;
        owners[i].cursor = 0;
        NetMessageReader rd(owners[i]);
        ASSERT_TRUE(NetItemOwner_Fields(rd, m));
        m.ownerGuid = wren->GetGUID();  // the character Wren's client knows
        NetMessage mine = netSides_Message(NETMSG_ITEM_OWNER, m, kOwner, 1);
        ASSERT_EQ(netGame.DispatchClient(mine), 1);
    }
    EXPECT_EQ(gameThing_FindByGUID(hostGuids[0]), helmet);
    EXPECT_EQ(gameThing_FindByGUID(hostGuids[1]), vial);
    EXPECT_EQ(gameThing_FindByGUID(hostGuids[2]), held);
    EXPECT_EQ(wren->pHandItem, held);
    EXPECT_EQ(helmet->curGrid, ITEM_SLOT_HEAD);
    EXPECT_EQ(gameThing_FindByGUID(clientGuids[0]), nullptr);
}

TEST_F(ItemReplication, AClientAsksTheHostAboutAGuidItDoesNotKnowAndDropsTheMessage)
{
    GameItem* helmet = Carried(wren, "helmet");
    const uint32_t nobody = 0x7FFF0001;
    const uint32_t where = helmet->curGrid;
    BeClient();
    netMessage_ClearPackets();
    const struct {
        const char* what;
        uint32_t type;
        NetInventoryMove m;
        std::vector<uint32_t> asked;
    } cases[] = {
        {"an unknown actor", NETMSG_INV_ADD, {nobody, helmet->GetGUID(), ITEM_SLOT_HEAD}, {nobody}},
        {"an unknown item", NETMSG_INV_ADD, {wren->GetGUID(), nobody, ITEM_SLOT_HEAD}, {nobody}},
        {"an unknown item taken off", NETMSG_INV_REMOVE, {wren->GetGUID(), nobody, 0}, {nobody}},
        // Known, but no item: the host's answer would make nothing new.
        {"an actor where an item belongs", NETMSG_INV_ADD, {wren->GetGUID(), foe->GetGUID(), ITEM_SLOT_HEAD}, {}},
    };
    for (const auto& c : cases) {
        NetMessage msg = c.type == NETMSG_INV_ADD ? netSides_Message(c.type, c.m, kMove, 1)
                                                  : netSides_Message(c.type, c.m, kRemove, 1);
        EXPECT_EQ(netGame.DispatchClient(msg), 0) << c.what;
        EXPECT_EQ(Queries(), c.asked) << c.what;
        EXPECT_EQ(helmet->curGrid, where) << c.what;
    }
    // A pick-up of an unknown item, and an owner message of an unknown owner.
    NetMessage pickup = netSides_Message(NETMSG_ITEM_PICKUP, NetItemPickup{foe->GetGUID(), nobody},
                                         [](auto& io, NetItemPickup& x) { return NetItemPickup_Fields(io, x); }, 1);
    EXPECT_EQ(netGame.DispatchClient(pickup), 0);
    EXPECT_EQ(Queries(), std::vector<uint32_t>{nobody});
    NetItemOwner owner;
    owner.ownerGuid = nobody;
    stdString_Copy(owner.templateName, sizeof owner.templateName, "cap");
    owner.itemGuid = nobody + 1;
    owner.location = ITEM_SLOT_HEAD;
    NetMessage told = netSides_Message(NETMSG_ITEM_OWNER, owner, kOwner, 1);
    EXPECT_EQ(netGame.DispatchClient(told), 0);
    EXPECT_EQ(Queries(), std::vector<uint32_t>{nobody});
    EXPECT_EQ(gameThing_FindByGUID(nobody + 1), nullptr);
}

// ---------------------------------------------------------------------------
// Use, pick-up and drop.

TEST_F(ItemReplication, AUseIsTheHostsAndTheClientRepeatsItsCharges)
{
    GameItem* vial = Carried(wren, "vial");
    GameItem* heroVial = Carried(hero, "vial");
    Host();
    const auto use = [](auto& io, NetItemUse& x) { return NetItemUseRequest_Fields(io, x); };
    EXPECT_EQ(ToHost(NETMSG_ITEM_USE, NetItemUse{wren->GetGUID(), heroVial->GetGUID(), 1}, use), 0);
    EXPECT_EQ(heroVial->amount, 3u);
    ASSERT_EQ(ToHost(NETMSG_ITEM_USE, NetItemUse{wren->GetGUID(), vial->GetGUID(), 1}, use), 1);
    EXPECT_EQ(vial->amount, 2u);
    std::vector<NetMessage> told = SentOfType(NETMSG_ITEM_USE);
    ASSERT_EQ(told.size(), 1u);
    EndSession();
    vial->amount = 3;
    BeClient();
    told[0].cursor = 0;
    ASSERT_EQ(netGame.DispatchClient(told[0]), 1);
    EXPECT_EQ(vial->amount, 2u);
}

// The host spends what a use spends in the game, one charge, whatever the
// request's byte says; and an item in the vault is not used from afar.
TEST_F(ItemReplication, AUseSpendsOneChargeWhateverItAsksAndNothingInTheVaultIsUsed)
{
    GameItem* vial = Carried(wren, "vial");
    GameItem* kept = Carried(wren, "vial");
    ASSERT_EQ(kept->RemoveFromInventory(0, 1), 1);
    ASSERT_EQ(wren->PlaceItemInGrid(kept, ITEM_SLOT_VAULT, 0), 1);
    ASSERT_EQ(kept->pOwner, wren);
    Host();
    const auto use = [](auto& io, NetItemUse& x) { return NetItemUseRequest_Fields(io, x); };
    struct {
        uint32_t charges;
        uint32_t left;
    } cases[] = {{0, 2}, {200, 1}};
    for (const auto& c : cases) {
        ASSERT_EQ(ToHost(NETMSG_ITEM_USE, NetItemUse{wren->GetGUID(), vial->GetGUID(), c.charges}, use), 1) << c.charges;
        EXPECT_EQ(vial->amount, c.left) << c.charges;
    }
    std::vector<NetMessage> told = SentOfType(NETMSG_ITEM_USE);
    ASSERT_EQ(told.size(), 2u);
    for (NetMessage& m : told) {
        NetItemUse u;
        NetMessageReader r(m);
        ASSERT_TRUE(NetItemUse_Fields(r, u));
        EXPECT_EQ(u.charges, 1u);
    }
    EXPECT_EQ(ToHost(NETMSG_ITEM_USE, NetItemUse{wren->GetGUID(), kept->GetGUID(), 1}, use), 0);
    EXPECT_EQ(kept->amount, 3u);
    EXPECT_EQ(kept->curGrid, ITEM_SLOT_VAULT);
    EXPECT_TRUE(SentOfType(NETMSG_ITEM_USE).empty());
}

TEST_F(ItemReplication, AnItemTheHostsActorTakesFromTheFloorIsReplayed)
{
    GameItem* sword = static_cast<GameItem*>(Place("sword", foe->matrix.pos.x + 10.0f, foe->matrix.pos.y));
    ASSERT_NE(sword, nullptr);
    Host();
    ASSERT_EQ(foe->ActionPickup(sword, 0), ACTION_RESULT_STARTED);
    EXPECT_EQ(sword->pOwner, foe);
    EXPECT_EQ(SentOfType(NETMSG_ITEM_PICKUP).size(), 1u);
}

TEST_F(ItemReplication, TheHostsPickUpsAndDropsAreReplayed)
{
    GameItem* sword = Item("sword");
    Host();
    ASSERT_EQ(foe->AddToInventory(sword, 0), 1);
    std::vector<NetMessage> picked = SentOfType(NETMSG_ITEM_PICKUP);
    ASSERT_EQ(picked.size(), 1u);
    ASSERT_EQ(foe->DropItemAt(sword, Vector3{120.0f, 100.0f, 0.0f}, nullptr), 1);
    std::vector<NetMessage> dropped = SentOfType(NETMSG_ITEM_DROP);
    ASSERT_EQ(dropped.size(), 1u);
    EndSession();

    BeClient();
    picked[0].cursor = 0;
    ASSERT_EQ(netGame.DispatchClient(picked[0]), 1);
    EXPECT_EQ(sword->pOwner, foe);
    EXPECT_EQ(sword->GetWorld(), nullptr);
    dropped[0].cursor = 0;
    ASSERT_EQ(netGame.DispatchClient(dropped[0]), 1);
    EXPECT_EQ(sword->pOwner, nullptr);
    EXPECT_EQ(sword->GetWorld(), w);
    EXPECT_NEAR(sword->matrix.pos.x, 120.0f, 1e-3f);
}

}  // namespace
