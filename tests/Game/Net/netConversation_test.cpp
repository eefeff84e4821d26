// The sequences the host runs for a client's player and that player's
// program shows: cutscene shots, their end and camera paths; a conversation
// run on the player's machine whose lines come back to the host and whose
// voice lines are subtitled for the players near; and a shop whose stock
// the host sends and whose trades the host makes and answers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Game/Gamelib/gameVoice.h"
#include "Game/Net/netConversation.h"
#include "Game/Net/netSidesFixture.h"
#include "Game/RPG/rpgBuySell.h"
#include "Game/RPG/rpgCastList.h"
#include "Game/RPG/rpgConversation.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/RPG/rpgTreasure.h"
#include "Game/Sim/simCamera.h"
#include "Game/UI/cuiSubtitle.h"
#include "Gameutil/gameString.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "platform/platFile.h"
#include "support/kcoWriter.h"
#include "support/kvoWriter.h"
#include "support/uiTestKit.h"
#include "base/stdString.h"

namespace {

ModList Ware(const char* kind, const char* cost)
{
    return {{"type", kind}, {"collide", "1"}, {"radius", "4"}, {"iconsize", "0"}, {"item_type", "0"},
            {"ITEM_BASECOST", cost}};
}

const char kWares[] = "d blade 0\nd lantern 1\n";

constexpr auto kConvEvent = [](auto& io, NetConvEvent& x) { return NetConvEvent_Fields(io, x); };
constexpr auto kTrade = [](auto& io, NetShopTrade& x) { return NetShopRequest_Fields(io, x); };
constexpr auto kPathEnded = [](auto& io, NetPathEnded& x) { return NetPathEnded_Fields(io, x); };

// A sent message's payload as its description reads it.
template <class M, class F>
M Read(NetMessage m, F fields)
{
    m.cursor = 0;
    NetMessageReader r(m);
    M out;
    EXPECT_TRUE(fields(r, out));
    return out;
}

class Sequences : public NetSidesTest {
protected:
    void SetUp() override
    {
        NetSidesTest::SetUp();
        // The subtitle box on the game's own layout.
        uiTestKit_Startup();
        uiTestKit_AddFont("DefaultFont10.kfd");
        std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/data/tree/Ui/subtitle.kui", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        layout = s.str();
        ASSERT_FALSE(layout.empty());
        platFile_AddMemoryFile("ui\\subtitle.kui", layout.data(), layout.size());
        ASSERT_EQ(cuiSubtitle_Startup(), 1);

        ASSERT_EQ(gameVoice_Startup(), 1);
        ASSERT_EQ(rpgConversation_Startup(), 1);
        ASSERT_EQ(rpgCastList_Startup(), 1);
        rpgConversation_Open();
        foe->pCastName = "townsman";
        stdString_Copy(foe->castId, sizeof foe->castId, "townsman");
        ASSERT_EQ(rpgCastList_Open(w), 1);
        KvoWriter v;
        v.Voice("hello", "nosound", "Good day to you.");
        v.Voice("bye", "nosound", "Farewell.");
        platFile_AddMemoryFile("Strings/talk.kvo", v.text.data(), v.text.size());
        ASSERT_EQ(gameVoice_LoadFile("talk"), 1);
        KcoWriter k;
        k.Conversation("townsman").Event("start").Line("hello", "townsman").AnswerReturn("bye", 7);
        kco = k.text;
        platFile_AddMemoryFile("Conversations/talk.kco", kco.data(), kco.size());
        conv = rpgConversation_FindOrLoad("talk", "townsman");
        ASSERT_NE(conv, nullptr);

        rpgEffects_Shutdown();
        rpgEffects_bStartup = 1;
        rpgTreasure_Shutdown();
        rpgTreasure_bStartup = 1;
        rpgBuySell_Startup();
        Templates({{"blade", Ware("5", "40")}, {"lantern", Ware("1", "10")}});
        platFile_AddMemoryFile("Stores/wares", kWares, sizeof kWares - 1);
    }
    void TearDown() override
    {
        EndSession();
        simCamera_pWorldCamera = nullptr;
        delete pWorld;
        rpgBuySell_Shutdown();
        rpgTreasure_Shutdown();
        rpgEffects_Shutdown();
        rpgConversation_Shutdown();
        rpgCastList_Shutdown();
        gameVoice_Shutdown();
        cuiSubtitle_Shutdown();
        uiMenu_FlushDeleted();
        uiTestKit_Shutdown();
        NetSidesTest::TearDown();
    }
    // The host, with a camera of its own for Wren's player.
    void HostWithCamera()
    {
        Host();
        netGame.aPlayers[2].pCamera = new SimCamera();
    }
    template <class M, class F>
    int FromWren(uint32_t type, const M& m, F fields)
    {
        NetMessage msg = netSides_Message(type, m, fields, wrenId);
        return netGame.DispatchServer(msg);
    }
    // Wren's program, with her 500 again, replays the host's result of a
    // purchase made in the shop's trade.
    int ReplayPurchaseOnWren(RpgBuySellPlace* shop, NetMessage& result)
    {
        wren->cash = 500;
        BeClient();
        shop->pCustomer = wren;
        rpgBuySell_pActive = shop;
        result.cursor = 0;
        return netGame.DispatchClient(result);
    }
    // What the host sent to Wren, by type.
    std::vector<NetMessage> ToWren(uint32_t type)
    {
        std::vector<NetMessage> out;
        for (auto& [id, m] : Sent())
            if (id == wrenId && m.type == type) out.push_back(m);
        return out;
    }
    static std::string LastSubtitle()
    {
        if (!cuiSubtitle_IsOpen() || !cuiSubtitle_pTextBox->numItems) return "";
        return cuiSubtitle_pTextBox->GetItem(cuiSubtitle_pTextBox->numItems - 1)->pText;
    }

    // The world camera of this side, kept to the end of the test.
    SimCamera& WorldCamera()
    {
        if (!pWorld) pWorld = new SimCamera();
        simCamera_pWorldCamera = pWorld;
        return *pWorld;
    }

    // Both of Wren's grids filled with lanterns.
    void FillWrensGrids()
    {
        size_t n = 0;
        for (; n < 400; ++n) {
            GameItem* l = static_cast<GameItem*>(Place("lantern", 60, 160));
            if (!wren->PlaceItemInGrid(l, ITEM_SLOT_INVENTORY, 0) && !wren->PlaceItemInGrid(l, ITEM_SLOT_QUICKUSE, 0)) {
                l->Destroy(1);
                l->Delete();
                break;
            }
        }
        ASSERT_GT(n, 0u);
        ASSERT_LT(n, 400u);
    }
    // On the host, Wren stands at the keeper's counter of the store with her
    // grids full and 500 in cash; the price of its first ware.
    void WrenAtTheCounterWithFullGrids(const char* store, RpgBuySellPlace*& shop, uint32_t& price)
    {
        ASSERT_EQ(rpgBuySell_Add(store, foe, "shop_title", 0, 1.0f, 1.0f, 0, 0, 0), 1);
        shop = rpgBuySell_FindByKeeper(foe);
        ASSERT_NE(shop, nullptr);
        FillWrensGrids();
        Host();
        wren->cash = 500;
        ASSERT_EQ(rpgBuySell_Execute(foe, 0, wren->GetGUID(), nullptr, 0), 1);
        price = shop->GetBuyPrice(shop->items[0].pRecord);
        Sent();
    }
    // Wren's program: the host's copy leaves her hand, and the purchase
    // replayed there puts the same ware, under the host's GUID, in her hand
    // and takes its price; then the shop closes.
    void ReplayHandPurchaseOnWren(RpgBuySellPlace* shop, NetMessage& result, uint32_t itemGuid, uint32_t price)
    {
        GameItem* hostsItem = wren->pHandItem;
        wren->ClearHeldItem();
        hostsItem->Delete();
        ASSERT_EQ(ReplayPurchaseOnWren(shop, result), 1);
        ASSERT_NE(wren->pHandItem, nullptr);
        EXPECT_EQ(wren->pHandItem->GetGUID(), itemGuid);
        EXPECT_EQ(wren->cash, 500u - price);
        rpgBuySell_pActive = nullptr;
        shop->pCustomer = nullptr;
    }

    std::string layout, kco;
    RpgConversation* conv = nullptr;
    SimCamera* pWorld = nullptr;
};

// ---------------------------------------------------------------------------
// Cameras.

TEST_F(Sequences, ACutsceneForAClientsPlayerIsFramedOnItsMachine)
{
    SimCamera& world = WorldCamera();
    HostWithCamera();
    SimCamera* wrensCamera = netGame.aPlayers[2].pCamera;
    // The host's own view stays where it is; Wren's camera here keeps the targets.
    world.SetupCutscene(foe, hero, wren->GetGUID());
    EXPECT_EQ(world.mode, static_cast<uint32_t>(SIMCAMERA_MODE_THIRDPERSON));
    EXPECT_EQ(wrensCamera->targetAGUID, foe->GetGUID());
    EXPECT_EQ(wrensCamera->targetBGUID, hero->GetGUID());
    world.SetShot(3, 1, 4, 1, 500, wren->GetGUID());
    world.EndCutscene(wren->GetGUID());
    std::vector<NetMessage> shots = ToWren(NETMSG_CAMERA_SHOT);
    ASSERT_EQ(shots.size(), 1u);
    const auto shot = Read<NetCameraShot>(shots[0], [](auto& io, NetCameraShot& x) { return NetCameraShot_Fields(io, x); });
    EXPECT_EQ(shot.type, 3);
    EXPECT_EQ(shot.distance, 4);
    EXPECT_EQ(shot.mirror, 1);
    EXPECT_EQ(shot.ms, 500u);
    EXPECT_EQ(shot.targetA, foe->GetGUID());
    EXPECT_EQ(shot.targetB, hero->GetGUID());
    // The host's own cutscene is not sent.
    world.SetupCutscene(foe, nullptr, hero->GetGUID());
    EXPECT_EQ(world.mode, static_cast<uint32_t>(SIMCAMERA_MODE_SHOT));
    EXPECT_TRUE(ToWren(NETMSG_CAMERA_SHOT).empty());
    world.EndCutscene(hero->GetGUID());
    EndSession();

    // Wren's program frames the shot, then returns to its own camera.
    BeClient();
    simControl_pCurrentControl = wren;
    shots[0].cursor = 0;
    ASSERT_EQ(netGame.DispatchClient(shots[0]), 1);
    EXPECT_EQ(world.mode, static_cast<uint32_t>(SIMCAMERA_MODE_SHOT));
    EXPECT_EQ(world.pTargetA, foe);
    EXPECT_EQ(world.pTargetB, hero);
    EXPECT_EQ(world.shotType, 3u);
    NetMessage end = netSides_Message(NETMSG_CAMERA_END, NetCameraEnd{}, [](auto& io, NetCameraEnd& x) {
        return NetCameraEnd_Fields(io, x);
    }, 1);
    ASSERT_EQ(netGame.DispatchClient(end), 1);
    EXPECT_EQ(world.mode, static_cast<uint32_t>(SIMCAMERA_MODE_THIRDPERSON));
    // Out of range, a shot changes nothing; without a character in a world, neither.
    NetCameraShot bad;
    bad.type = SIMCAMERA_NUM_SHOTS;
    NetMessage m = netSides_Message(NETMSG_CAMERA_SHOT, bad, [](auto& io, NetCameraShot& x) {
        return NetCameraShot_Fields(io, x);
    }, 1);
    EXPECT_EQ(netGame.DispatchClient(m), 0);
    simControl_pCurrentControl = nullptr;
    shots[0].cursor = 0;
    EXPECT_EQ(netGame.DispatchClient(shots[0]), 0);
    EXPECT_EQ(world.mode, static_cast<uint32_t>(SIMCAMERA_MODE_THIRDPERSON));
}

TEST_F(Sequences, APathsEndIsTakenOnlyFromItsOwnPlayerAndOnlyOnce)
{
    HostWithCamera();
    netGame.aPlayers[2].pCamera->pathScriptGUID = 41;
    const struct {
        const char* what;
        NetPathEnded m;
    } refused[] = {
        {"another slot", {3, 41}},
        {"the host's slot", {0, 41}},
        {"another script", {2, 40}},
        {"no script", {2, 0}},
    };
    for (const auto& c : refused) EXPECT_EQ(FromWren(NETMSG_CAMERA_PATH, c.m, kPathEnded), 0) << c.what;
    EXPECT_EQ(FromWren(NETMSG_CAMERA_PATH, NetPathEnded{2, 41}, kPathEnded), 1);
    EXPECT_EQ(netGame.aPlayers[2].pCamera->pathScriptGUID, 0u);
    EXPECT_EQ(FromWren(NETMSG_CAMERA_PATH, NetPathEnded{2, 41}, kPathEnded), 0);
    // The host's path for Wren travels by name, and a name that is not plain does not play.
    EXPECT_EQ(netGame.SendCameraPath("intro", 90.0f, 41, 2), 1);
    std::vector<NetMessage> paths = ToWren(NETMSG_CAMERA_PATH);
    ASSERT_EQ(paths.size(), 1u);
    const auto path = Read<NetCameraPath>(paths[0], [](auto& io, NetCameraPath& x) { return NetCameraPath_Fields(io, x); });
    EXPECT_STREQ(path.name, "intro");
    EXPECT_EQ(path.speed, 90.0f);
    EndSession();
    BeClient();
    SimCamera& world = WorldCamera();
    NetCameraPath climb;
    stdString_Copy(climb.name, sizeof climb.name, "../../intro");
    NetMessage m = netSides_Message(NETMSG_CAMERA_PATH, climb, [](auto& io, NetCameraPath& x) {
        return NetCameraPath_Fields(io, x);
    }, 1);
    EXPECT_EQ(netGame.DispatchClient(m), 0);
    EXPECT_EQ(world.mode, static_cast<uint32_t>(SIMCAMERA_MODE_THIRDPERSON));
    // A path of the host's that ends here (skipped) is reported to the host.
    world.pathScriptGUID = 41;
    world.SkipPath();
    ASSERT_EQ(LastRequest().type, static_cast<uint32_t>(NETMSG_CAMERA_PATH));
    const auto ended = Read<NetPathEnded>(LastRequest(), kPathEnded);
    EXPECT_EQ(ended.slot, 2);
    EXPECT_EQ(ended.scriptGuid, 41u);
}

// ---------------------------------------------------------------------------
// Conversations.

TEST_F(Sequences, AClientsPlayerTalksOnItsOwnMachineAndTheHostHearsHowItEnds)
{
    Host();
    simControl_pCurrentControl = hero;
    // Without the automatic storyteller the host starts no conversation.
    EXPECT_EQ(rpgConversation_Execute(wren->GetGUID(), foe->GetGUID(), conv, CONVFLAG_NOTIFY, nullptr, 0), 0);
    netGame.gameFlags |= NETGAME_FLAG_AUTOSTORYTELLER;
    ASSERT_EQ(rpgConversation_Execute(wren->GetGUID(), foe->GetGUID(), conv, CONVFLAG_NOTIFY, nullptr, 0), 1);
    EXPECT_EQ(rpgConversation_pCurrent, nullptr);  // not on the host's screen
    RpgConversationInstance* rec = netGame.aPlayers[2].pConversation;
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->playerGUID, wren->GetGUID());
    // The townsman talks with one player at a time.
    EXPECT_EQ(rpgConversation_Execute(hero->GetGUID(), foe->GetGUID(), conv, 0, nullptr, 0), 0);
    std::vector<NetMessage> starts = ToWren(NETMSG_CONV_START);
    ASSERT_EQ(starts.size(), 1u);
    simControl_pCurrentControl = nullptr;
    EndSession();

    // Wren's program runs it; its first line and its end go to the host.
    BeClient();
    simControl_pCurrentControl = wren;
    starts[0].cursor = 0;
    ASSERT_EQ(netGame.DispatchClient(starts[0]), 1);
    ASSERT_NE(rpgConversation_pCurrent, nullptr);
    EXPECT_EQ(rpgConversation_pCurrent->flags, CONVFLAG_NOTIFY);
    stdClock.gameTime += 10;
    rpgConversation_Update();
    ASSERT_EQ(LastRequest().type, static_cast<uint32_t>(NETMSG_CONV_EVENT));
    NetConvEvent e = Read<NetConvEvent>(LastRequest(), kConvEvent);
    EXPECT_EQ(e.event, NETCONV_EVENT_REACHED);
    EXPECT_EQ(e.section, 0u);
    EXPECT_EQ(e.line, 0u);
    EXPECT_EQ(e.speaker, foe->GetGUID());
    rpgConversation_Abort(1);
    e = Read<NetConvEvent>(LastRequest(), kConvEvent);
    EXPECT_EQ(e.event, NETCONV_EVENT_ENDED);
    EXPECT_EQ(e.section, 1u);  // aborted
    simControl_pCurrentControl = nullptr;
    EndSession();

    // A start naming a file outside the conversations is refused.
    BeClient();
    simControl_pCurrentControl = wren;
    NetConvStart climb;
    stdString_Copy(climb.fileName, sizeof climb.fileName, "../talk");
    stdString_Copy(climb.name, sizeof climb.name, "townsman");
    NetMessage bad = netSides_Message(NETMSG_CONV_START, climb, [](auto& io, NetConvStart& x) {
        return NetConvStart_Fields(io, x);
    }, 1);
    EXPECT_EQ(netGame.DispatchClient(bad), 0);
    EXPECT_EQ(rpgConversation_pCurrent, nullptr);
    simControl_pCurrentControl = nullptr;
    EndSession();

    // The host frees Wren's record on the end, and the townsman may talk again.
    Host();
    netGame.gameFlags |= NETGAME_FLAG_AUTOSTORYTELLER;
    ASSERT_EQ(rpgConversation_Execute(wren->GetGUID(), foe->GetGUID(), conv, 0, nullptr, 0), 1);
    NetConvEvent end{NETCONV_EVENT_ENDED, 7, 0, 0, 0};
    EXPECT_EQ(FromWren(NETMSG_CONV_EVENT, end, kConvEvent), 1);
    EXPECT_EQ(netGame.aPlayers[2].pConversation, nullptr);
    EXPECT_EQ(rpgConversation_Execute(wren->GetGUID(), foe->GetGUID(), conv, 0, nullptr, 0), 1);
}

TEST_F(Sequences, AClientsTalkEndsOnTheHostWhenItsOwnerIsDestroyed)
{
    Host();
    netGame.gameFlags |= NETGAME_FLAG_AUTOSTORYTELLER;
    ASSERT_EQ(rpgConversation_Execute(wren->GetGUID(), foe->GetGUID(), conv, 0, nullptr, 0), 1);
    ASSERT_NE(netGame.aPlayers[2].pConversation, nullptr);
    // Another thing's end leaves it running.
    GameActor* passer = Actor("man", 90, 128);
    passer->Destroy(1);
    EXPECT_NE(netGame.aPlayers[2].pConversation, nullptr);

    // The record goes with its owner, as the host's own talk would, and
    // what Wren's program still reports of it is refused.
    foe->Destroy(1);
    EXPECT_EQ(netGame.aPlayers[2].pConversation, nullptr);
    const uint32_t refused = netGame.numRefused;
    NetConvEvent end{NETCONV_EVENT_ENDED, 7, 0, 0, 0};
    EXPECT_EQ(FromWren(NETMSG_CONV_EVENT, end, kConvEvent), 0);
    EXPECT_EQ(netGame.numRefused, refused + 1);
}

TEST_F(Sequences, AConversationEventWithoutARunningConversationIsIgnored)
{
    Host();
    for (uint8_t event : {NETCONV_EVENT_REACHED, NETCONV_EVENT_CHOSEN, NETCONV_EVENT_ENDED}) {
        NetConvEvent e{event, 0, 0, foe->GetGUID(), 100};
        EXPECT_EQ(FromWren(NETMSG_CONV_EVENT, e, kConvEvent), 0) << int(event);
    }
    EXPECT_TRUE(Sent().empty());
    // With one running, an index past its lines is refused too.
    netGame.gameFlags |= NETGAME_FLAG_AUTOSTORYTELLER;
    ASSERT_EQ(rpgConversation_Execute(wren->GetGUID(), foe->GetGUID(), conv, 0, nullptr, 0), 1);
    Sent();
    for (NetConvEvent e : {NetConvEvent{NETCONV_EVENT_REACHED, 2, 0, 0, 0}, NetConvEvent{NETCONV_EVENT_REACHED, 0, 1, 0, 0},
                           NetConvEvent{NETCONV_EVENT_CHOSEN, 0, 0, 0, 0x80000000u}})
        EXPECT_EQ(FromWren(NETMSG_CONV_EVENT, e, kConvEvent), 0);
    EXPECT_NE(netGame.aPlayers[2].pConversation, nullptr);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(Sequences, AVoiceLineIsSubtitledOnlyForPlayersWithinItsRange)
{
    const std::string townsman = std::string("<") + gameString_Get("townsman") + "> Good day to you.";
    const struct {
        float distance;
        bool bHeard;
    } cases[] = {{700.0f, true}, {900.0f, false}, {800.0f, true}};
    for (const auto& c : cases) {
        Host();
        // Ash plays slot 3; Ash and the host's hero stand that far from Wren.
        GameActor* ash = Actor("hero", 40, 160);
        NetPlayer& p = netGame.aPlayers[3];
        p.role = NETPLAYER_ROLE_CLIENT;
        p.state = NETPLAYER_STATE_INGAME;
        p.id = dp->AddHeadlessClient();
        p.pActor = ash;
        for (GameActor* a : {ash, hero}) a->matrix.pos = {wren->matrix.pos.x + c.distance, wren->matrix.pos.y, wren->matrix.pos.z};
        cuiSubtitle_SetDuration(0);
        ASSERT_EQ(netGame.SendConversationVoice(2, conv, 0, 0, foe->GetGUID()), 1);
        std::vector<NetMessage> toAsh;
        for (auto& [id, m] : Sent())
            if (m.type == NETMSG_CONV_VOICE) {
                EXPECT_EQ(id, p.id) << "only Ash hears, not the speaker";
                toAsh.push_back(m);
            }
        EXPECT_EQ(toAsh.size(), c.bHeard ? 1u : 0u) << c.distance;
        EXPECT_EQ(LastSubtitle(), c.bHeard ? townsman : "") << "the host at " << c.distance;
        EndSession();
        if (!c.bHeard) continue;
        // Ash's program shows the line as the host sent it.
        BeClient();
        cuiSubtitle_SetDuration(0);
        toAsh[0].cursor = 0;
        EXPECT_EQ(netGame.DispatchClient(toAsh[0]), 1);
        EXPECT_EQ(LastSubtitle(), townsman);
        EndSession();
    }
    // Wren's own answer goes by Wren's name; a line that does not exist goes nowhere.
    Host();
    hero->matrix.pos = wren->matrix.pos;
    ASSERT_EQ(netGame.SendConversationVoice(2, conv, 0, 1, wren->GetGUID()), 1);
    EXPECT_EQ(LastSubtitle(), "<Wren> Farewell.");
    EXPECT_EQ(netGame.SendConversationVoice(2, conv, 0, 2, 0), 0);
    EXPECT_EQ(netGame.SendConversationVoice(2, conv, 1, 0, 0), 0);
    EXPECT_EQ(netGame.SendConversationVoice(2, conv, -1, 0, 0), 0);
}

// ---------------------------------------------------------------------------
// Shops.

TEST_F(Sequences, AShopOpensOnTheClientWithTheHostsWaresAndStock)
{
    ASSERT_EQ(rpgBuySell_Add("wares", foe, "shop_title", 0, 1.5f, 0.5f, 0, 0, 0), 1);
    RpgBuySellPlace* shop = rpgBuySell_FindByKeeper(foe);
    ASSERT_NE(shop, nullptr);
    ASSERT_EQ(shop->items.size(), 2u);
    const uint32_t seed = shop->seed;
    shop->items[1].countLeft = 0;  // the lantern is sold out on the host
    Host();
    ASSERT_EQ(rpgBuySell_Execute(foe, 0, wren->GetGUID(), nullptr, 0), 1);
    EXPECT_EQ(netGame.aPlayers[2].pShop, shop);
    EXPECT_EQ(shop->pCustomer, wren);
    EXPECT_EQ(rpgBuySell_pActive, nullptr);  // nothing opens on the host's screen
    std::vector<NetMessage> opens = ToWren(NETMSG_SHOP_OPEN);
    ASSERT_EQ(opens.size(), 1u);
    EndSession();
    rpgBuySell_Shutdown();
    rpgBuySell_Startup();

    BeClient();
    simControl_pCurrentControl = wren;
    opens[0].cursor = 0;
    ASSERT_EQ(netGame.DispatchClient(opens[0]), 1);
    RpgBuySellPlace* copy = rpgBuySell_pActive;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->pCustomer, wren);
    EXPECT_EQ(copy->seed, seed);
    EXPECT_EQ(copy->buyFactor, 1.5f);
    ASSERT_EQ(copy->items.size(), 2u);
    EXPECT_NE(copy->items[0].pRecord, nullptr);
    EXPECT_EQ(copy->items[1].pRecord, nullptr);  // sold out here too
    // Leaving the shop tells the host.
    rpgBuySell_EndActive();
    ASSERT_EQ(LastRequest().type, static_cast<uint32_t>(NETMSG_SHOP_TRADE));
    EXPECT_EQ(Read<NetShopTrade>(LastRequest(), kTrade).code, NETSHOP_DONE);
    simControl_pCurrentControl = nullptr;
}

TEST_F(Sequences, AShopOpeningThatDoesNotReadOrNamesNoPlainListIsRefused)
{
    BeClient();
    simControl_pCurrentControl = wren;
    auto fields = [](auto& io, NetShopOpen& x) { return NetShopOpen_Fields(io, x); };
    NetShopOpen ok;
    stdString_Copy(ok.listFile, sizeof ok.listFile, "wares");
    stdString_Copy(ok.titleKey, sizeof ok.titleKey, "shop_title");
    ok.keeperGuid = foe->GetGUID();
    const struct {
        const char* what;
        void (*spoil)(NetShopOpen&, GameActor*);
    } cases[] = {
        {"a list file in another folder", [](NetShopOpen& m, GameActor*) { stdString_Copy(m.listFile, 32, "../wares"); }},
        {"a keeper that is no actor", [](NetShopOpen& m, GameActor*) { m.keeperGuid = 0x7777; }},
        {"a factor that is not a number", [](NetShopOpen& m, GameActor*) { m.buyFactor = NAN; }},
        {"a factor of 0", [](NetShopOpen& m, GameActor*) { m.sellFactor = 0.0f; }},
    };
    for (const auto& c : cases) {
        NetShopOpen m = ok;
        c.spoil(m, foe);
        NetMessage msg = netSides_Message(NETMSG_SHOP_OPEN, m, fields, 1);
        EXPECT_EQ(netGame.DispatchClient(msg), 0) << c.what;
        EXPECT_EQ(rpgBuySell_pActive, nullptr) << c.what;
    }
    // More stock entries than a message holds, and a list file name without its end.
    NetMessage many = netSides_Message(NETMSG_SHOP_OPEN, ok, fields, 1);
    many.payload[32 + 32 + 4 * 6] = NETSHOP_MAXENTRIES + 1;
    EXPECT_EQ(netGame.DispatchClient(many), 0);
    NetMessage unterminated = netSides_Message(NETMSG_SHOP_OPEN, ok, fields, 1);
    std::memset(unterminated.payload, 'w', 32);
    EXPECT_EQ(netGame.DispatchClient(unterminated), 0);
    EXPECT_EQ(rpgBuySell_pActive, nullptr);
    simControl_pCurrentControl = nullptr;
}

TEST_F(Sequences, ATradeFromAPlayerWithoutAnOpenShopIsIgnored)
{
    ASSERT_EQ(rpgBuySell_Add("wares", foe, "shop_title", 0, 1.0f, 1.0f, 0, 0, 0), 1);
    Host();
    wren->cash = 500;
    for (NetShopTrade t : {NetShopTrade{NETSHOP_BUY, 0, 0}, NetShopTrade{NETSHOP_SELL, 0, 1}, NetShopTrade{NETSHOP_DONE, 0, 0}})
        EXPECT_EQ(FromWren(NETMSG_SHOP_TRADE, t, kTrade), 0) << int(t.code);
    EXPECT_EQ(wren->cash, 500u);
    EXPECT_EQ(wren->pInventory, nullptr);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(Sequences, ABuyRequestOnTheHostTakesTheCashAndTheClientGetsTheItem)
{
    ASSERT_EQ(rpgBuySell_Add("wares", foe, "shop_title", 0, 1.0f, 1.0f, 0, 0, 0), 1);
    RpgBuySellPlace* shop = rpgBuySell_FindByKeeper(foe);
    Host();
    wren->cash = 500;
    ASSERT_EQ(rpgBuySell_Execute(foe, 0, wren->GetGUID(), nullptr, 0), 1);
    const uint32_t price = shop->GetBuyPrice(shop->items[0].pRecord);
    Sent();
    // A ware the shop does not have is refused.
    EXPECT_EQ(FromWren(NETMSG_SHOP_TRADE, NetShopTrade{NETSHOP_BUY, 9, 0}, kTrade), 0);
    EXPECT_EQ(FromWren(NETMSG_SHOP_TRADE, NetShopTrade{NETSHOP_BUY, 0, 0}, kTrade), 1);
    EXPECT_EQ(wren->cash, 500u - price);
    ASSERT_NE(wren->pInventory, nullptr);
    const uint32_t itemGuid = wren->pInventory->GetGUID();
    std::vector<NetMessage> results = ToWren(NETMSG_SHOP_TRADE);
    ASSERT_EQ(results.size(), 1u);
    const auto bought = Read<NetShopTrade>(results[0], [](auto& io, NetShopTrade& x) { return NetShopResult_Fields(io, x); });
    EXPECT_EQ(bought.code, NETSHOP_BUY);
    EXPECT_EQ(bought.recordId, 0u);
    EXPECT_EQ(bought.itemGuid, itemGuid);
    // Leaving ends the trade and clears the slot's shop.
    EXPECT_EQ(FromWren(NETMSG_SHOP_TRADE, NetShopTrade{NETSHOP_DONE, 0, 0}, kTrade), 1);
    EXPECT_EQ(netGame.aPlayers[2].pShop, nullptr);
    EXPECT_EQ(shop->pCustomer, nullptr);
    EndSession();

    // Wren's program makes the same item under the host's GUID and pays for it.
    GameItem* hostsItem = wren->pInventory;
    hostsItem->RemoveFromInventory(0, 1);
    hostsItem->Delete();
    ASSERT_EQ(ReplayPurchaseOnWren(shop, results[0]), 1);
    ASSERT_NE(wren->pInventory, nullptr);
    EXPECT_EQ(wren->pInventory->GetGUID(), itemGuid);
    EXPECT_EQ(wren->cash, 500u - price);
    // With no shop open a result is ignored.
    rpgBuySell_pActive = nullptr;
    shop->pCustomer = nullptr;
    results[0].cursor = 0;
    EXPECT_EQ(netGame.DispatchClient(results[0]), 0);
}

// A client whose grids are full still gets what it bought: the host hands
// the ware over as a pick-up, into the hand, and the client's copy of the
// purchase goes to the same place.
TEST_F(Sequences, AWareWithNoRoomInAClientsGridsIsHandedOverIntoTheHand)
{
    RpgBuySellPlace* shop = nullptr;
    uint32_t price = 0;
    ASSERT_NO_FATAL_FAILURE(WrenAtTheCounterWithFullGrids("wares", shop, price));
    EXPECT_EQ(FromWren(NETMSG_SHOP_TRADE, NetShopTrade{NETSHOP_BUY, 0, 0}, kTrade), 1);
    ASSERT_NE(wren->pHandItem, nullptr);
    EXPECT_STREQ(wren->pHandItem->templateName, "blade");
    EXPECT_EQ(wren->cash, 500u - price);
    const uint32_t itemGuid = wren->pHandItem->GetGUID();
    std::vector<NetMessage> results = ToWren(NETMSG_SHOP_TRADE);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(Read<NetShopTrade>(results[0], [](auto& io, NetShopTrade& x) { return NetShopResult_Fields(io, x); }).itemGuid,
              itemGuid);
    EndSession();

    // Wren's program: the same blade, under the host's GUID, in the hand.
    ReplayHandPurchaseOnWren(shop, results[0], itemGuid, price);
}

// A pick-up is used up when it is picked up: bought by a client with no
// room left, it is the ware itself that goes into the hand, on the host and
// on the client alike; with the hand full too, nothing is sold.
TEST_F(Sequences, APickUpWareWithNoRoomInAClientsGridsGoesIntoTheHandNotUsedUp)
{
    ModList orb = Ware("1", "30");
    orb[4] = {"item_type", "7"};
    Templates({{"orb", orb}});
    static const char kOrbs[] = "d orb 0\n";
    platFile_AddMemoryFile("Stores/orbs", kOrbs, sizeof kOrbs - 1);
    RpgBuySellPlace* shop = nullptr;
    uint32_t price = 0;
    ASSERT_NO_FATAL_FAILURE(WrenAtTheCounterWithFullGrids("orbs", shop, price));
    EXPECT_EQ(FromWren(NETMSG_SHOP_TRADE, NetShopTrade{NETSHOP_BUY, 0, 0}, kTrade), 1);
    ASSERT_NE(wren->pHandItem, nullptr);
    EXPECT_STREQ(wren->pHandItem->templateName, "orb");
    EXPECT_FALSE(wren->pHandItem->IsDestroyed());
    EXPECT_EQ(wren->cash, 500u - price);
    std::vector<NetMessage> results = ToWren(NETMSG_SHOP_TRADE);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(Read<NetShopTrade>(results[0], [](auto& io, NetShopTrade& x) { return NetShopResult_Fields(io, x); }).itemGuid,
              wren->pHandItem->GetGUID());
    // A second one finds the hand taken: refused, and no money moves.
    Sent();
    FromWren(NETMSG_SHOP_TRADE, NetShopTrade{NETSHOP_BUY, 0, 0}, kTrade);
    EXPECT_EQ(wren->cash, 500u - price);
    EXPECT_TRUE(ToWren(NETMSG_SHOP_TRADE).empty());
    const uint32_t itemGuid = wren->pHandItem->GetGUID();
    EndSession();

    // Wren's program: the same orb, under the host's GUID, in the hand.
    ASSERT_NO_FATAL_FAILURE(ReplayHandPurchaseOnWren(shop, results[0], itemGuid, price));
    EXPECT_FALSE(wren->pHandItem->IsDestroyed());
}

TEST_F(Sequences, ASellRequestOnTheHostPaysAndTheClientsCopyGoesToo)
{
    ASSERT_EQ(rpgBuySell_Add("wares", foe, "shop_title", 0, 1.0f, 1.0f, 0, 0, 0), 1);
    RpgBuySellPlace* shop = rpgBuySell_FindByKeeper(foe);
    GameItem* lantern = static_cast<GameItem*>(Place("lantern", 60, 160));
    ASSERT_EQ(wren->PlaceItemInGrid(lantern, ITEM_SLOT_INVENTORY, 0), 1);
    const uint32_t guid = lantern->GetGUID();
    Host();
    wren->cash = 0;
    ASSERT_EQ(rpgBuySell_Execute(foe, 0, wren->GetGUID(), nullptr, 0), 1);
    const uint32_t price = shop->GetSellPrice(lantern);
    Sent();
    EXPECT_EQ(FromWren(NETMSG_SHOP_TRADE, NetShopTrade{NETSHOP_SELL, 0, guid}, kTrade), 1);
    EXPECT_EQ(wren->cash, price);
    EXPECT_EQ(wren->pInventory, nullptr);
    std::vector<NetMessage> results = ToWren(NETMSG_SHOP_TRADE);
    ASSERT_EQ(results.size(), 1u);
    EndSession();

    GameItem* copy = static_cast<GameItem*>(Place("lantern", 60, 160));
    copy->SetGUID(guid);
    ASSERT_EQ(wren->PlaceItemInGrid(copy, ITEM_SLOT_INVENTORY, 0), 1);
    wren->cash = 0;
    BeClient();
    shop->pCustomer = wren;
    rpgBuySell_pActive = shop;
    results[0].cursor = 0;
    ASSERT_EQ(netGame.DispatchClient(results[0]), 1);
    EXPECT_EQ(wren->pInventory, nullptr);
    EXPECT_EQ(wren->cash, price);
    rpgBuySell_pActive = nullptr;
    shop->pCustomer = nullptr;
}

}  // namespace
