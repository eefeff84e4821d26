// A hostile client of the sample hall, Wren's connection in slot 2: each of
// its requests names what is not its own (the host's character, an enemy,
// the host's items), counts past what it has, or comes out of turn (an item
// of its own reported once in the game, which would make what the game
// never gave). The host refuses every one with a line on its output that
// names the message, the sender and why, and nothing of the hall changes.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Game/Gamelib/gamePlayer.h"
#include "Game/Net/netActor.h"
#include "Game/Net/netCombat.h"
#include "Game/Net/netConversation.h"
#include "Game/Net/netItem.h"
#include "Game/Net/netLocation.h"
#include "Game/Net/netSidesFixture.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"

namespace {

// Builds on the two-sided hall fixture to check refusals from the host's side. FromWren packs a
// request as if it had arrived on Wren's connection, DispatchServer judges it, and Look
// photographs the three characters so that a test can compare the hall before and after. The sides
// share one set of things and one netGame, so a test that plays both must finish as the host with
// EndSession before it calls BeClient.
class NetHostilePeer : public NetSidesTest {
protected:
    void SetUp() override
    {
        NetSidesTest::SetUp();
        stdClock.gamePaused = 0;
        // The sword's item_type is what the second test leans on: it has to be an item that can be
        // carried but does not fit on the head.
        Templates({{"coin", {{"type", "1"}, {"collide", "0"}}},
                   {"GoldBag", {{"type", "1"}, {"collide", "0"}}},
                   {"sword", {{"type", "5"}, {"collide", "1"}, {"radius", "4"}, {"iconsize", "1"}, {"item_type", "1"}}}});
    }
    // The fields callback is the message's own field list, so a request is laid out just as the
    // game lays it out. Only the sender is fixed here, which leaves a case free to name anyone's
    // GUID in the body while the connection stays Wren's.
    template <class M, class F>
    NetMessage FromWren(uint32_t type, M m, F fields)
    {
        return netSides_Message(type, m, fields, wrenId);
    }
    // What the hall holds that a refused request must leave as it was.
    struct Hall {
        // One entry per character in each array, in the order Look fills them: hero, Wren, foe.
        uint32_t cash[3];
        float health[3];
        float x[3];
        int items[3];
        uint32_t actions[3];
        // Comparing raw bytes works because each member is four bytes wide, so there is no padding
        // between them. A member of another size could bring in padding and make equal halls
        // differ. Floats are compared bit for bit, so even the smallest drift in health or
        // position counts as a change.
        bool operator==(const Hall& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
    };
    Hall Look() const
    {
        // Zeroed first because the item counts below are only ever incremented.
        Hall h{};
        const GameActor* who[3] = {hero, wren, foe};
        for (int i = 0; i < 3; ++i) {
            h.cash[i] = who[i]->GetCash();
            h.health[i] = who[i]->health;
            h.x[i] = who[i]->matrix.pos.x;
            for (const GameItem* it = who[i]->pInventory; it; it = it->pNextInInventory) ++h.items[i];
            // Catches an action that was begun although nothing has moved or been hurt yet.
            h.actions[i] = who[i]->actionMode;
        }
        return h;
    }
};

// Each case is one packed message, sent in turn to the same running session. A case must return 0,
// raise numRefused by exactly one, print its line, and leave the hall and Wren's seat as they
// were.
TEST_F(NetHostilePeer, EachRequestAboutWhatIsNotTheSendersIsRefusedWithALineAndChangesNothing)
{
    Host();
    // The amounts make the cash case telling: its 400 is more than Wren's 30 but less than the
    // hero's 500, so it is refused only if the host looks at the sender's own purse.
    hero->SetCash(500);
    wren->SetCash(30);
    GameItem* heroCoin = Carried(hero, "coin");
    Carried(wren, "coin");
    const uint32_t heroGuid = hero->GetGUID(), foeGuid = foe->GetGUID();

    // The point is the same for each action, so the cases differ only in actor, code and target.
    auto action = [&](uint32_t actor, uint32_t code, uint32_t target) {
        NetActionRequest r;
        r.actorGuid = actor;
        r.code = code;
        r.targetGuid = target;
        r.point[0] = 100.0f;
        r.point[1] = 160.0f;
        return FromWren(NETMSG_ACTION_REQUEST, r, [](auto& io, NetActionRequest& x) { return NetActionRequest_Fields(io, x); });
    };
    auto move = [](uint32_t actor, uint32_t item, uint32_t location) { return NetInventoryMove{actor, item, location}; };
    // The messages are packed while the table is built, before the first dispatch, so the GUIDs in
    // them are those of the untouched hall.
    const struct Case {
        const char* what;
        NetMessage m;
    } cases[] = {
        {"a walk of the host's character", action(heroGuid, ACTION_MOVE, 0)},
        {"an attack by an enemy", action(foeGuid, ACTION_ATTACK, heroGuid)},
        {"an action that is no request", action(wren->GetGUID(), 31, 0)},
        {"a pick-up of the host's coin", action(wren->GetGUID(), ACTION_PICKUP, heroCoin->GetGUID())},
        {"a cash drop of more than the character has",
         FromWren(NETMSG_DROPCASH_REQUEST, NetDropCash{400}, [](auto& io, NetDropCash& x) { return NetDropCash_Fields(io, x); })},
        {"an equip of the host's coin",
         FromWren(NETMSG_INV_ADD, move(wren->GetGUID(), heroCoin->GetGUID(), ITEM_SLOT_INVENTORY),
                  [](auto& io, NetInventoryMove& x) { return NetInventoryMove_Fields(io, x); })},
        {"a removal from the host's character",
         FromWren(NETMSG_INV_REMOVE, move(heroGuid, heroCoin->GetGUID(), ITEM_SLOT_INVENTORY),
                  [](auto& io, NetInventoryMove& x) { return NetInventoryMove_Fields(io, x); })},
        {"a use of the host's coin", FromWren(NETMSG_ITEM_USE, NetItemUse{heroGuid, heroCoin->GetGUID(), 1},
                                              [](auto& io, NetItemUse& x) { return NetItemUseRequest_Fields(io, x); })},
        {"an item reported for the host's character", [&] {
             NetItemOwnerRequest r;
             r.itemGuid = 77;
             r.ownerGuid = heroGuid;
             std::strcpy(r.templateName, "coin");
             r.location = ITEM_SLOT_INVENTORY;
             return FromWren(NETMSG_ITEM_OWNER_REQUEST, r, [](auto& io, NetItemOwnerRequest& x) { return NetItemOwnerRequest_Fields(io, x); });
         }()},
        {"an item reported once in the game", [&] {
             // The owner is Wren's own character, so ownership gives no ground for refusal. What
             // is wrong is the time: such a report is taken while the slot is still JOINED, and no
             // longer once it is INGAME.
             NetItemOwnerRequest r;
             r.itemGuid = 78;
             r.ownerGuid = wren->GetGUID();
             std::strcpy(r.templateName, "coin");
             r.location = ITEM_SLOT_INVENTORY;
             return FromWren(NETMSG_ITEM_OWNER_REQUEST, r, [](auto& io, NetItemOwnerRequest& x) { return NetItemOwnerRequest_Fields(io, x); });
         }()},
        {"the host's equipment", FromWren(NETMSG_ACTOR_EQUIPMENT, NetEquipment{heroGuid, 0, 0, 0, 0},
                                          [](auto& io, NetEquipment& x) { return NetEquipment_Fields(io, x); })},
        {"a cast by the host's character", [&] {
             NetDisciplineRequest r;
             r.casterGuid = heroGuid;
             std::strcpy(r.name, "feed");
             return FromWren(NETMSG_DISCIPLINE_REQUEST, r, [](auto& io, NetDisciplineRequest& x) { return NetDisciplineRequest_Fields(io, x); });
         }()},
        {"a document of the host's character closed",
         FromWren(NETMSG_READ_TEXT_CLOSED, NetReadTextClosed{heroGuid, 5},
                  [](auto& io, NetReadTextClosed& x) { return NetReadTextClosed_Fields(io, x); })},
        {"a path's end of slot 0", FromWren(NETMSG_CAMERA_PATH, NetPathEnded{0, 5},
                                            [](auto& io, NetPathEnded& x) { return NetPathEnded_Fields(io, x); })},
        {"a trade with no shop open", FromWren(NETMSG_SHOP_TRADE, NetShopTrade{NETSHOP_SELL, 0, heroCoin->GetGUID()},
                                               [](auto& io, NetShopTrade& x) { return NetShopRequest_Fields(io, x); })},
        {"a conversation event with no conversation", FromWren(NETMSG_CONV_EVENT, NetConvEvent{1, 0, 0, 0, 0},
                                                               [](auto& io, NetConvEvent& x) { return NetConvEvent_Fields(io, x); })},
        {"a ready report while in the game", FromWren(NETMSG_CLIENT_READY, NetClientReady{0, 0},
                                                      [](auto& io, NetClientReady& x) { return NetClientReady_Fields(io, x); })},
        {"a ready report of a location the chronicle lacks", FromWren(NETMSG_CLIENT_READY, NetClientReady{4000, 0},
                                                                      [](auto& io, NetClientReady& x) { return NetClientReady_Fields(io, x); })},
        {"a revival of a living character", FromWren(NETMSG_REVIVE_REQUEST, NetReviveRequest{heroGuid},
                                                     [](auto& io, NetReviveRequest& x) { return NetReviveRequest_Fields(io, x); })},
        {"a first location asked for again", FromWren(NETMSG_LOCATION_REQUEST, 0, [](auto&, int) { return true; })},
        {"a departure of the host's slot", FromWren(NETMSG_PLAYER_LEFT, uint8_t{0}, [](auto& io, uint8_t& s) { return io.U8(s); })},
        {"a chat line as the host's character", [&] {
             // Packed by hand, without netSides_Message, so the rewind and the sender's id and
             // slot have to be set here too. WriteBytes takes two bytes, so no terminating zero
             // goes out with the text.
             NetMessage m;
             m.Begin(NETMSG_CHAT_REQUEST);
             m.WriteU32(heroGuid);
             m.WriteU8(2);
             m.WriteBytes("hi", 2);
             m.End();
             m.cursor = 0;
             m.senderId = wrenId;
             m.senderSlot = 2;
             return m;
         }()},
    };
    // Taken once for all the cases, not per case: a change let through by one request also fails
    // each later comparison, so the first case reported is the one to look at.
    const Hall before = Look();
    for (const Case& c : cases) {
        // Read again on each pass, so that a request counted twice, or not at all, shows up in its
        // own case.
        const uint32_t refused = netGame.numRefused;
        // A second apart, so that each refusal gets its own line.
        s_now += 1000;
        // The table is const and reading a message moves its cursor, so the host gets a copy.
        NetMessage m = c.m;
        // Only the dispatch runs under the capture. The checks come after it ends, so their own
        // output is not swallowed.
        testing::internal::CaptureStderr();
        const int result = netGame.DispatchServer(m);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, 0) << c.what;
        EXPECT_EQ(netGame.numRefused, refused + 1) << c.what;
        // Pins the type, the sender and the start of the reason, but not the reason's wording, so
        // a case still passes if the host refuses it on other grounds than its title suggests.
        const std::string line = "message " + std::to_string(c.m.type) + " from " + std::to_string(wrenId) + " dropped: ";
        EXPECT_NE(said.find(line), std::string::npos) << c.what << ": the host said \"" << said << "\"";
        EXPECT_TRUE(Look() == before) << c.what;
        // A refusal costs the sender neither its connection nor its character.
        EXPECT_TRUE(netGame.aPlayers[2].IsConnected()) << c.what;
        EXPECT_EQ(netGame.aPlayers[2].pActor, wren) << c.what;
    }
    // Hall only counts items. The hero and Wren carry one coin each, so an exchange of the two
    // would leave the counts alike; the owner is therefore checked directly.
    EXPECT_EQ(heroCoin->pOwner, hero);
    // Bad input from a peer has to be turned away as a normal outcome, without tripping an
    // assertion on the host.
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// An equip the rules cannot make leaves the item where it was and is told to
// no one: a sword asked onto the head stays in its grid. A coin in the hand
// asked into the inventory goes
// there, on the host and on the client that repeats the host's word, where
// before the hand let go of it into no place at all and it was lost.
TEST_F(NetHostilePeer, AnEquipTheRulesCannotMakeLeavesTheItemWhereItWasAndAnItemFromTheHandIsNeverLost)
{
    Host();
    GameItem* sword = Carried(wren, "sword");
    // A curGrid of 0 means the item lies in no grid, so the sword must start from a real place for
    // "where it was" to mean anything.
    const uint32_t grid = sword->curGrid;
    ASSERT_NE(grid, 0u);
    auto equip = [&](GameItem* it, uint32_t location) {
        return FromWren(NETMSG_INV_ADD, NetInventoryMove{wren->GetGUID(), it->GetGUID(), location},
                        [](auto& io, NetInventoryMove& x) { return NetInventoryMove_Fields(io, x); });
    };
    // Actor and item are both Wren's own and the location is a real slot, so the misfit between
    // sword and head is the one thing left to refuse.
    NetMessage head = equip(sword, ITEM_SLOT_HEAD);
    testing::internal::CaptureStderr();
    EXPECT_EQ(netGame.DispatchServer(head), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    // Here the reason itself is pinned, since a refusal on other grounds would prove nothing about
    // the fit.
    EXPECT_NE(said.find("dropped: an equip the sender's character cannot make"), std::string::npos) << said;
    EXPECT_EQ(sword->curGrid, grid);
    EXPECT_EQ(sword->pOwner, wren);
    // Rules out the sword having been put in the weapon's place instead of the one asked for.
    EXPECT_NE(static_cast<GameItem*>(wren->pWeapon), sword);
    EXPECT_TRUE(SentOfType(NETMSG_INV_ADD).empty());

    // The coin starts on the floor and goes straight to the hand, so it has an owner's hand but no
    // grid cell to fall back on.
    auto* held = static_cast<GameItem*>(Place("coin", 60, 160));
    ASSERT_EQ(wren->SetHeldItem(held), 1);
    NetMessage into = equip(held, ITEM_SLOT_INVENTORY);
    EXPECT_EQ(netGame.DispatchServer(into), 1);
    EXPECT_EQ(wren->pHandItem, nullptr);
    EXPECT_EQ(held->pOwner, wren);
    EXPECT_EQ(held->curGrid, ITEM_SLOT_INVENTORY);
    // The host's own message is kept, so the client half below replays what was really sent and
    // not a copy made by the test.
    std::vector<NetMessage> told = SentOfType(NETMSG_INV_ADD);
    ASSERT_EQ(told.size(), 1u);
    EndSession();

    // Wren's own client, the coin still in its hand, repeats the move.
    BeClient();
    // The same coin and character serve for both sides, and the host half has already moved the
    // coin to the inventory. It is put back in the hand so that the client has the move still to
    // make.
    held->RemoveFromInventory(0, 1);
    ASSERT_EQ(wren->SetHeldItem(held), 1);
    // Rewound to be read from the start, and stamped as coming from the host: id 1 in slot 0.
    told[0].cursor = 0;
    told[0].senderId = 1;
    told[0].senderSlot = 0;
    EXPECT_EQ(netGame.DispatchClient(told[0]), 1);
    // The hand must be empty and the coin in the grid together; either check alone would miss a
    // coin held in two places or in none.
    EXPECT_EQ(wren->pHandItem, nullptr);
    EXPECT_EQ(held->pOwner, wren);
    EXPECT_EQ(held->curGrid, ITEM_SLOT_INVENTORY);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

}  // namespace
