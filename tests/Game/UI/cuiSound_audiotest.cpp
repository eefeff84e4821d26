// The interface's sounds through the mixer on a loopback device, with an
// interface set whose every mode has a sound of its own: a mode plays its
// own sound and no other, and the shop's purchase, refusal and sale play
// theirs, the refusal and the sale in the variant the chronicle's info bit
// picks.

#include "Game/UI/cuiSound.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameFoley.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gameMixer.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameSound.h"
#include "Game/Gamelib/sampleLevelFixture.h"
#include "Game/RPG/rpgBuySell.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/RPG/rpgTreasure.h"
#include "base/stdFile.h"
#include "base/stdIni.h"
#include "platform/platSound.h"
#include "support/kagWriter.h"
#include "support/tempDataTree.h"
#include "support/testTempDir.h"
#include "support/wavWriter.h"

namespace {

// The name of the interface set's sound for a mode.
std::string ModeSound(uint32_t mode)
{
    // The same string is the file stem in SetUp and the name Heard() reports, so mode 5 gives
    // "ui05" in both places. Two letters, at most ten digits and the terminator fit in the 16
    // bytes.
    char name[16];
    std::snprintf(name, sizeof name, "ui%02u", mode);
    return name;
}

// SetUp writes the data first, then starts the file system, mixer, foley and interface sounds in
// that order, as each later stage is asserted on top of the earlier ones. Tests then trigger a
// sound and compare the names Heard() collects.
class UiSoundPlay : public SampleLevelTest {
protected:
    void SetUp() override
    {
        SampleLevelTest::SetUp();
        StdIni::SetFilePath(dir.File("lirenne.ini").c_str());
        stdFile_Startup();
        // The position in this table is the mode number, so its order must match the mode
        // constants: entry 5, NEGATIVE, is bound to ui05.wav. A missing name would leave a null
        // pointer for the string built below.
        static const char* const kModes[GAMEFOLEY_NUM_UI_MODES] = {
            "BUTTONDEPRESS",   "BUTTONRELEASE",  "BUTTONROLLOVER",   "LISTSELECTCHANGED", "LISTCURRENTCHANGED",
            "NEGATIVE",        "VOLUMETEST",     "AFTERPURCHASEDA",  "AFTERPURCHASEMD",   "AFTERSELLDA",
            "AFTERSELLMD",     "CANTBUY",        "CHARACTERCHANGE",  "NEWDISCIPLINE",     "DISCIPLINESELECT",
            "MPMESSAGE1",      "MPMESSAGE2",     "STMESSAGE1",       "STMESSAGE2",        "NEWRANK",
            "STPOSSESS",       "STCREATEOBJ"};
        KagWriter kag;
        for (uint32_t m = 0; m < GAMEFOLEY_NUM_UI_MODES; ++m) {
            // Every file holds the same samples; only the name tells one sound from another.
            ASSERT_TRUE(tree.Write("Sounds/Gameplay/" + ModeSound(m) + ".wav",
                                   wavWriter_Build(WavWriterFormat{}, wavWriter_Constant(200, 1, 100))));
            kag.Line(std::string(kModes[m]) + " " + ModeSound(m) + ".wav 0.6 local");
        }
        ASSERT_TRUE(tree.WriteText("Sounds/Gameplay/ui.kag", kag.text));
        ASSERT_EQ(stdFile_SetRoot(1, tree.Path().c_str(), 1), 1);
        // Set before the mixer starts, so that it opens on the loopback device.
        platSound_SetLoopback(1);
        ASSERT_EQ(gameMixer_Startup(0), 1);
        ASSERT_NE(gameMixer_pMixer, nullptr);
        ASSERT_EQ(gameFoley_Startup(), 1);
        ASSERT_EQ(cuiSound_Startup(), 1);
        ASSERT_NE(cuiSound_pFoleySet, nullptr);
        // The chronicle is global and outlives the fixture, so its flags are put back in TearDown.
        savedInfoFlags = gameChronicle.infoFlags;
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        gameChronicle.infoFlags = savedInfoFlags;
        rpgBuySell_Shutdown();
        rpgTreasure_Shutdown();
        rpgEffects_Shutdown();
        rpgParty.Clear();
        // From here the stages go down in the reverse of their starting order.
        cuiSound_Shutdown();
        gameFoley_Shutdown();
        gameMixer_Shutdown();
        platSound_SetLoopback(0);
        stdFile_Shutdown();
        StdIni::SetFilePath(nullptr);
        SampleLevelTest::TearDown();
    }
    // The sounds started since the last look (the loopback device plays
    // only as far as it is rendered, so each is still on its channel); the
    // channels are stopped after.
    std::vector<std::string> Heard()
    {
        std::vector<std::string> names;
        // Names come in channel order, not in the order of starting. Comparing the whole list with
        // a single name therefore also fails when a second sound plays or none does.
        for (const GameMixerChannel& c : gameMixer_pMixer->aChannels)
            if (c.IsActive() && c.pSound) names.push_back(c.pSound->name);
        // Without this a sound would still be active at the next call and be counted twice.
        gameMixer_pMixer->StopAll();
        return names;
    }

    TempDataTree tree;
    TestTempDir dir;
    uint32_t savedInfoFlags = 0;
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(UiSoundPlay, EachModePlaysItsOwnSoundAndNothingElsePlays)
{
    for (uint32_t m = 0; m < GAMEFOLEY_NUM_UI_MODES; ++m) {
        cuiSound_Play(m);
        EXPECT_EQ(Heard(), Names{ModeSound(m)}) << m;
    }
    // The first number past the last mode and the largest possible one: both must be ignored, and
    // one look afterwards covers the two.
    cuiSound_Play(GAMEFOLEY_NUM_UI_MODES);
    cuiSound_Play(0xFFFFFFFFu);
    EXPECT_EQ(Heard(), Names{});
    // Without the set the interface is silent.
    cuiSound_Shutdown();
    // TearDown shuts the interface sounds down once more, so a repeated shutdown has to be
    // harmless.
    cuiSound_Play(CUISOUND_PRESS);
    EXPECT_EQ(Heard(), Names{});
}

TEST_F(UiSoundPlay, TheShopSoundsAPurchaseARefusalAndASaleInTheChroniclesVariant)
{
    rpgEffects_Shutdown();
    // The flag is set by hand in place of the module's own startup, and the treasure module below
    // is treated the same way.
    rpgEffects_bStartup = 1;
    rpgTreasure_Shutdown();
    rpgTreasure_bStartup = 1;
    rpgBuySell_Startup();
    Templates({{"hero", sampleLevel_WalkerMods("7")},
               {"keeper", sampleLevel_WalkerMods("0")},
               {"blade", {{"type", "5"}, {"collide", "1"}, {"radius", "4"}, {"iconsize", "4"}, {"item_type", "0"},
                          {"ITEM_BASECOST", "40"}}}});
    auto* hero = static_cast<GamePlayer*>(Place("hero", 60, 128));
    GameThing* keeper = Place("keeper", 200, 128);
    ASSERT_TRUE(hero && keeper);
    const char list[] = "D blade 0\n";
    // The length leaves out the terminating null: 10 characters for this list.
    ASSERT_EQ(rpgBuySell_AddFromText("wares", list, sizeof list - 1, keeper, "t", 0, 1.0f, 1.0f, 0, 1, 0), 1);
    RpgBuySellPlace* shop = rpgBuySell_FindByKeeper(keeper);
    ASSERT_NE(shop, nullptr);
    simControl_pCurrentControl = nullptr;
    shop->pCustomer = hero;
    // Asked of the shop rather than taken from the base cost of 40, so the cash amounts below sit
    // exactly at the limit.
    const uint32_t price = shop->GetBuyPrice(shop->items[0].pRecord);

    // Bit 0 alone picks the variant: 0x1 and 0x3 give the alternate sounds, 0x0 and 0x2 the normal
    // ones, whatever bit 1 holds.
    const struct {
        uint32_t infoFlags;
        uint32_t refused, sold;
    } cases[] = {{0x0, CUISOUND_SHOPREFUSED, CUISOUND_SOLD},
                 {0x1, CUISOUND_SHOPREFUSEDALT, CUISOUND_SOLDALT},
                 {0x3, CUISOUND_SHOPREFUSEDALT, CUISOUND_SOLDALT},
                 {0x2, CUISOUND_SHOPREFUSED, CUISOUND_SOLD}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.infoFlags);
        gameChronicle.infoFlags = c.infoFlags;
        // One short of the price is the largest sum that must still be refused; the exact price
        // below must be enough.
        hero->SetCash(price - 1);
        // Drops whatever was already playing, so the next look holds the refusal alone.
        Heard();
        EXPECT_EQ(shop->Buy(0), 0);
        EXPECT_EQ(Heard(), Names{ModeSound(c.refused)});
        hero->SetCash(price);
        EXPECT_EQ(shop->Buy(0), 1);
        EXPECT_EQ(Heard(), Names{ModeSound(CUISOUND_BOUGHT)});
        ASSERT_NE(hero->pInventory, nullptr);
        // Taken before the sale, as the same id is offered again afterwards, when the hero no
        // longer has the blade.
        const uint32_t blade = hero->pInventory->GetGUID();
        EXPECT_EQ(shop->Sell(blade), 1);
        EXPECT_EQ(Heard(), Names{ModeSound(c.sold)});
        // A sale refused is silent.
        EXPECT_EQ(shop->Sell(blade), 0);
        EXPECT_EQ(Heard(), Names{});
    }
}
