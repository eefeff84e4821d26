// The hall's shopkeeper in the running sample chronicle, with its scripts on
// a real Java machine: a click on her walks the party's lead to her and her
// script opens her shop, whose pane lists the hall's stores; her script is
// asked before a sale, and ending the trade closes the pane.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Game/Codex/codexMain.h"
#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainSequence.h"
#include "Game/RPG/rpgBuySell.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Net/netGame.h"
#include "Game/UI/cuiBuySell.h"
#include "Game/UI/cuiStatusBar.h"
#include "UI/uiTextBox.h"
#include "UI/uiTextListBox.h"
#include "base/stdDebug.h"
#include "base/stdIni.h"
#include "support/recordDriverControl.h"
#include "support/sampleData.h"
#include "support/testGame.h"
#include "support/testSandbox.h"
#include "support/testTempDir.h"
#include "support/sampleGameTest.h"

namespace {

class SampleShop : public SampleGameTest {
protected:
    // The hall's shopkeeper, or null.
    static GameActor* Keeper()
    {
        return testGame_FindActor(gameChronicle.GetWorld(0), "shopkeeper");
    }
};

TEST_F(SampleShop, AClickOnTheKeeperOpensHerShopAndHerScriptAllowsTheSale)
{
    GameWorld* hall = gameChronicle.GetWorld(0);
    GamePlayer* lead = rpgParty.pCurrent;
    ASSERT_TRUE(hall && lead);
    GameActor* keeper = Keeper();
    ASSERT_NE(keeper, nullptr);
    ASSERT_NE(keeper->pCodex, nullptr);

    // The click's road from the thing under the cursor: she is walked to,
    // and her script adds her shop and opens it. She walks across the hall
    // from the entry, on the real clock: a few seconds of frames at most.
    lead->ClickThing(keeper, 0);
    for (int i = 0; i < 3000 && !cuiBuySell_bOpen; ++i) mainSequence.Frame(0);
    ASSERT_TRUE(cuiBuySell_bOpen);
    RpgBuySellPlace* shop = rpgBuySell_FindByKeeper(keeper);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(rpgBuySell_pActive, shop);
    EXPECT_EQ(shop->pCustomer, lead);
    EXPECT_STREQ(shop->listFile, "sample.kst");
    ASSERT_NE(cuiBuySell_pStoreList, nullptr);
    EXPECT_EQ(cuiBuySell_pStoreList->numItems, 3);

    // Her script is asked and says yes: the vial she carries is sold.
    GameItem* vial = nullptr;
    for (GameItem* i = lead->pInventory; i; i = i->pNextInInventory)
        if (!std::strcmp(i->templateName, "bloodvial")) vial = i;
    ASSERT_NE(vial, nullptr);
    const uint32_t cash = lead->GetCash(), price = shop->GetSellPrice(vial);
    EXPECT_EQ(shop->Sell(vial->GetGUID()), 1);
    EXPECT_EQ(lead->GetCash(), cash + price);

    // Done: the trade ends and the pane closes.
    rpgBuySell_EndActive();
    EXPECT_FALSE(cuiBuySell_bOpen);
    EXPECT_EQ(shop->pCustomer, nullptr);
    mainSequence.Frame(0);
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_GAME);
}

// On a network host the keeper's farewell goes to the player who traded,
// the host's own included: said to nobody, no screen showed it.
TEST_F(SampleShop, TheKeepersFarewellIsSaidToHerCustomerOnANetworkHost)
{
    GamePlayer* lead = rpgParty.pCurrent;
    GameActor* keeper = Keeper();
    ASSERT_TRUE(lead && keeper && cuiStatusBar_pOutput);
    const NetPlayer savedLocal = netGame.Local();
    netGame.Local().role = NETPLAYER_ROLE_SERVER;
    netGame.Local().state = NETPLAYER_STATE_INGAME;
    netGame.Local().pActor = lead;
    ASSERT_TRUE(netGame.IsServer());
    lead->ClickThing(keeper, 0);
    for (int i = 0; i < 3000 && !cuiBuySell_bOpen; ++i) mainSequence.Frame(0);
    ASSERT_TRUE(cuiBuySell_bOpen);
    const int32_t before = cuiStatusBar_pOutput->numItems;
    rpgBuySell_EndActive();
    std::vector<std::string> said;
    for (int32_t i = before; UiTextItem* item = cuiStatusBar_pOutput->GetItem(i); ++i)
        said.emplace_back(item->pText ? item->pText : "");
    netGame.Local() = savedLocal;
    EXPECT_EQ(said, std::vector<std::string>{"Come again."});
}

// A client's player who goes while trading on a network host: the shop ends
// and the keeper's script says her farewell to whoever traded, after the
// player's character is gone. Before, the slot still held the deleted
// character then, and looking the player up read freed memory.
TEST_F(SampleShop, AClientWhoGoesInTheMiddleOfATradeEndsItAndTheHostGoesOn)
{
    GamePlayer* lead = rpgParty.pCurrent;
    GameActor* keeper = Keeper();
    ASSERT_TRUE(lead && keeper && keeper->pCodex);
    const NetGame saved = netGame;
    netGame.Local().role = NETPLAYER_ROLE_SERVER;
    netGame.Local().state = NETPLAYER_STATE_INGAME;
    netGame.Local().pActor = lead;
    NetPlayer& kit = netGame.aPlayers[1];
    ASSERT_EQ(kit.CreateActor(7, "hero", "Kit", 0), 1);
    kit.state = NETPLAYER_STATE_INGAME;
    GameActor* kitActor = kit.pActor;
    ASSERT_NE(kitActor, nullptr);
    kitActor->TeleportTo(gameChronicle.GetWorld(0), GamePlacement{keeper->pSector, keeper->matrix});

    // Her script opens her shop to Kit, in Kit's slot on the host.
    codexMessage_SendClicked(keeper, kitActor);
    RpgBuySellPlace* shop = rpgBuySell_FindByKeeper(keeper);
    ASSERT_NE(shop, nullptr);
    ASSERT_EQ(kit.pShop, shop);
    ASSERT_EQ(shop->pCustomer, kitActor);

    // Kit's program goes.
    EXPECT_EQ(netGame.FreeSlot(1), 1);
    EXPECT_FALSE(netGame.aPlayers[1].IsConnected());
    EXPECT_EQ(netGame.aPlayers[1].pActor, nullptr);
    EXPECT_EQ(shop->pCustomer, nullptr);
    EXPECT_EQ(rpgBuySell_pActive, nullptr);
    mainSequence.Frame(0);
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_GAME);
    netGame = saved;
}

// A script opens trading in its own name: a script GUID that names nobody's
// opens nothing, and the keeper's own script opens it.
TEST_F(SampleShop, TradingOpensOnlyForALiveScript)
{
    GamePlayer* lead = rpgParty.pCurrent;
    GameActor* keeper = Keeper();
    ASSERT_TRUE(lead && keeper && keeper->pCodex);
    JNIEnv* env = codexMain_pJavaEnv;
    jclass codex = env->FindClass("Codex");
    jmethodID add = env->GetStaticMethodID(codex, "AddBuySell", "(ILjava/lang/String;ILjava/lang/String;IFFI)Z");
    jmethodID open = env->GetStaticMethodID(codex, "ExecuteBuySell", "(IIII)Z");
    ASSERT_TRUE(add && open);
    const jint script = static_cast<jint>(keeper->pCodex->guid);
    const jint k = static_cast<jint>(keeper->GetGUID()), customer = static_cast<jint>(lead->GetGUID());
    jstring list = env->NewStringUTF("sample.kst");
    jstring title = env->NewStringUTF("SHOP_TITLE");
    ASSERT_TRUE(env->CallStaticBooleanMethod(codex, add, script, list, k, title, 0, 1.0f, 1.0f, 0));
    EXPECT_FALSE(env->CallStaticBooleanMethod(codex, open, 987654, k, customer, 0));
    EXPECT_EQ(rpgBuySell_pActive, nullptr);
    EXPECT_TRUE(env->CallStaticBooleanMethod(codex, open, script, k, customer, 0));
    EXPECT_NE(rpgBuySell_pActive, nullptr);
    rpgBuySell_EndActive();
    env->DeleteLocalRef(title);
    env->DeleteLocalRef(list);
    env->DeleteLocalRef(codex);
}

}  // namespace
