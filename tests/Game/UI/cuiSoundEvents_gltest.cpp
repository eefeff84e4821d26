// The interface's sounds of the running sample game, heard on the loopback
// device: which sound of "ui.kag" each event of play starts. The hot keys
// click; a hot slot's click and the discipline keys chime; the effects
// volume plays its test tone; the shop sounds a purchase, a refusal and a
// sale; a rank gained, a discipline learned and the lead's death each have
// their own sound.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <map>
#include <iterator>
#include <string>
#include <vector>

#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gameMixer.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameSound.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/RPG/rpgBuySell.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgParty.h"
#include "Game/RPG/rpgTreasure.h"
#include "Game/UI/cuiBuySell.h"
#include "Game/UI/cuiDiscipline.h"
#include "Game/UI/cuiElements.h"
#include "Game/UI/cuiMainMenu.h"
#include "Game/UI/cuiOptions.h"
#include "Game/UI/cuiSound.h"
#include "Game/UI/cuiStatusBar.h"
#include "UI/uiFloatText.h"
#include "UI/uiScrollBar.h"
#include "UI/uiTextBox.h"
#include "base/stdFont.h"

#include "Game/UI/cuiScreensFixture.h"
#include "support/testGame.h"

namespace {

using Heard = std::map<std::string, int>;

class UiSounds : public Screens {
protected:
    UiSounds() { bSound = true; }
    // The interface's sounds started since the last look, by their sound
    // files' names and how many times each plays. The loopback device plays
    // only as far as it is rendered, so every sound started is still on its
    // channel; the channels are stopped after the look.
    Heard Listen()
    {
        Heard h;
        if (!gameMixer_pMixer) return h;
        for (const GameMixerChannel& c : gameMixer_pMixer->aChannels)
            if (c.IsActive() && c.pSound && !std::strncmp(c.pSound->name, "ui_", 3)) ++h[c.pSound->name];
        gameMixer_pMixer->StopAll();
        return h;
    }
};

}  // namespace

TEST_F(UiSounds, TheVolumeScreenPlaysItsTestToneAtTheNewLevel)
{
    ASSERT_NE(gameMixer_pMixer, nullptr);
    ASSERT_NE(cuiSound_pFoleySet, nullptr);
    ClickElement(cuiMainMenu_pMenu, "mmOptions");
    ClickElement(cuiOptions_pMenu, "opSoundButton");
    ASSERT_NE(cuiOptionsSound_pMenu, nullptr);
    UiScrollBar* bar = cuiOptionsSound_pMenu->FindScrollBar("opsoSoundScroll");
    ASSERT_NE(bar, nullptr);
    const int32_t before = bar->value;
    Listen();
    DragSlider(bar->pSlider, -40);
    EXPECT_LT(bar->value, before);
    EXPECT_FLOAT_EQ(gameMixer_pMixer->effectsVolume, static_cast<float>(bar->value) * 0.01f);
    const Heard h = Listen();
    EXPECT_GE(h.count("ui_volume"), 1u);
    EXPECT_GE(h.count("ui_press"), 1u);  // the slider's press
}

TEST_F(UiSounds, EachEventOfPlayStartsItsOwnSound)
{
    ASSERT_NE(cuiSound_pFoleySet, nullptr);
    ASSERT_NO_FATAL_FAILURE(EnterGame());
    RpgDisciplineInstance* mend = lead->FindDiscipline("bloodmend");
    RpgDisciplineInstance* bolt = lead->FindDiscipline("bloodbolt");
    ASSERT_TRUE(mend && bolt);
    Listen();

    // The hot keys: a click each, two for Space (the line skipped and the
    // character stopped), a chime for the discipline keys.
    const struct {
        SDL_Scancode key;
        Heard sounds;
    } keys[] = {
        {SDL_SCANCODE_D, {{"ui_press", 1}}},  // the discipline pane opens
        {SDL_SCANCODE_D, {{"ui_press", 1}}},  // and closes
        {SDL_SCANCODE_G, {{"ui_press", 1}}},
        {SDL_SCANCODE_SPACE, {{"ui_press", 2}}},
        {SDL_SCANCODE_C, {{"ui_press", 1}}},
        {SDL_SCANCODE_C, {{"ui_press", 1}}},
        {SDL_SCANCODE_H, {{"ui_discipline", 1}}},
        {SDL_SCANCODE_2, {{"ui_discipline", 1}}},
    };
    for (const auto& k : keys) {
        GameKey(k.key);
        EXPECT_EQ(Listen(), k.sounds) << SDL_GetScancodeName(k.key);
    }

    // A click on a hot slot chimes besides the slot's press and release.
    ASSERT_NE(pStatusBar, nullptr);
    ASSERT_EQ(pStatusBar->apDisciplineHotSlots[0]->pDiscipline, mend);
    ClickElement(pStatusBar->apDisciplineHotSlots[0]->pMenu, "sbdiscipline0");
    EXPECT_EQ(lead->pCurDiscipline, mend);
    EXPECT_EQ(Listen(), (Heard{{"ui_press", 1}, {"ui_release", 1}, {"ui_discipline", 1}}));

    // A discipline newly learned is announced once, while the pane shows.
    GameKey(SDL_SCANCODE_D);
    ASSERT_TRUE(cuiDiscipline_IsOpen());
    Listen();
    bolt->flags |= DISCINST_FLAG_UNOPENED;
    cuiDiscipline_Refresh(lead);
    EXPECT_EQ(Listen(), (Heard{{"ui_learned", 1}}));
    cuiDiscipline_Refresh(lead);
    EXPECT_EQ(Listen(), Heard{});
    GameKey(SDL_SCANCODE_D);
    Listen();

    // A rank gained.
    const uint32_t rank = lead->GetRank();
    lead->AwardExperience(100000);
    ASSERT_GT(lead->GetRank(), rank);
    EXPECT_EQ(Listen(), (Heard{{"ui_rank", 1}}));

    // The hall's shop: a purchase the purse cannot pay is refused, one it
    // can is made, and a sale; Escape ends the trade with a click.
    GameWorld* hall = gameChronicle.GetWorld(0);
    ASSERT_NE(hall, nullptr);
    GameActor* keeper = testGame_FindActor(hall, "shopkeeper");
    ASSERT_NE(keeper, nullptr);
    ASSERT_EQ(rpgBuySell_Add("sample.kst", keeper, "shop_hall", 0, 1.0f, 1.0f, 0, 0, 0), 1);
    ASSERT_EQ(rpgBuySell_Execute(keeper, 0, lead->GetGUID(), nullptr, 0), 1);
    Frames(2);
    RpgBuySellPlace* shop = rpgBuySell_pActive;
    ASSERT_NE(shop, nullptr);
    const RpgTreasureProto* vial = shop->items[0].pRecord;
    ASSERT_NE(vial, nullptr);
    const uint32_t price = shop->GetBuyPrice(vial);
    lead->SetCash(price - 1);
    Listen();
    EXPECT_EQ(shop->Buy(vial->treasureId), 0);
    EXPECT_EQ(Listen(), (Heard{{"ui_cantbuy", 1}}));
    lead->SetCash(price);
    EXPECT_EQ(shop->Buy(vial->treasureId), 1);
    EXPECT_EQ(lead->GetCash(), 0u);
    EXPECT_EQ(Listen(), (Heard{{"ui_coins", 1}}));
    GameItem* bought = nullptr;
    for (GameItem* i = lead->pInventory; i; i = i->pNextInInventory)
        if (i->itemFlags & 0x2) bought = i;
    ASSERT_NE(bought, nullptr);
    EXPECT_EQ(shop->Sell(bought->GetGUID()), 1);
    EXPECT_GT(lead->GetCash(), 0u);
    EXPECT_EQ(Listen(), (Heard{{"ui_sold", 1}}));
    GameKey(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(cuiBuySell_bOpen);
    EXPECT_EQ(Listen(), (Heard{{"ui_press", 1}}));

    // The lead's death, and every other member's after it.
    ASSERT_EQ(lead->Kill(nullptr, DAMAGEKIND_MELEE, DAMAGE_NORMAL, 1000.0f, 0), 1);
    EXPECT_EQ(Listen(), (Heard{{"ui_death", 1}}));
    std::vector<GamePlayer*> others(std::begin(rpgParty.aMembers), std::end(rpgParty.aMembers));
    for (GamePlayer* p : others) {
        if (p && p != lead && p->Kill(nullptr, DAMAGEKIND_MELEE, DAMAGE_NORMAL, 1000.0f, 0)) {
            EXPECT_EQ(Listen(), (Heard{{"ui_death", 1}}));
        }
    }
    // With the party dead the end-game message shows; the program shut
    // down and started again frees it only once.
    for (int i = 0; i < 20 && !mainSequence_pMessage; ++i) Frames(1);
    ASSERT_NE(mainSequence_pMessage, nullptr);
    // Both of its lines, the message and the key to press, show whole: the
    // text is as wide as the wider of them.
    const UiTextBox* said = mainSequence_pMessage->pTextBox;
    ASSERT_TRUE(said && said->pFont);
    std::vector<std::string> lines;
    for (int32_t i = 0; i < said->numItems; ++i) {
        const UiTextItem* item = said->GetItem(i);
        ASSERT_TRUE(item && item->pText);
        for (const char *p = item->pText, *end; ; p = end + 1) {
            end = std::strchr(p, '\n');
            lines.emplace_back(p, end ? static_cast<size_t>(end - p) : std::strlen(p));
            if (!end) break;
        }
    }
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines) EXPECT_LE(stdFont_GetStringWidth(said->pFont, line.c_str()), said->width) << line;
    Stop();
    EXPECT_EQ(mainSequence_pMessage, nullptr);
    Start();
    Frames(2);
}
