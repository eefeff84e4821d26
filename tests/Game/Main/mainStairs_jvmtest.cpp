// The running sample chronicle with its scripts on a real Java machine: the
// stairs in the hall's cellar take the party to the crypt, where the minutes
// are told in the crypt, and the crypt's stairs take it back to the hall, by
// the chronicle's one exit.

#include <gtest/gtest.h>

#include <cstring>

#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainSequence.h"
#include "Game/RPG/rpgParty.h"
#include "Game/UI/cuiStatusBar.h"
#include "UI/uiTextBox.h"
#include "base/stdClock.h"
#include "support/sampleGameTest.h"

namespace {

class SampleStairs : public SampleGameTest {
protected:
    // The lead reaches the stairs of the location and clicks them: the click
    // the activation sends once the lead stands within reach.
    void ClimbFrom(uint32_t location, const char* pStairs)
    {
        GameWorld* w = gameChronicle.GetWorld(location);
        ASSERT_NE(w, nullptr);
        GameThing* stairs = nullptr;
        for (GameThing* t = w->pWorldThings; t; t = t->pNextInWorld)
            if (!std::strcmp(t->templateName, pStairs)) stairs = t;
        ASSERT_NE(stairs, nullptr) << pStairs;
        ASSERT_NE(stairs->pCodex, nullptr) << pStairs;
        GamePlayer* lead = rpgParty.pCurrent;
        ASSERT_NE(lead, nullptr);
        EXPECT_EQ(stairs->GetDefaultAction(), ACTION_ACTIVATE);
        codexMessage_SendClicked(stairs, lead);
        const uint32_t from = gameChronicle.curLocation;
        for (int i = 0; i < 300 && gameChronicle.curLocation == from; ++i) mainSequence.Frame(0);
        mainSequence.Frame(0);
    }
};

}  // namespace

TEST_F(SampleStairs, TheCellarsStairsLeadToTheCryptAndTheCryptsBackToTheHall)
{
    ASSERT_EQ(gameChronicle.curLocation, 0u);
    ASSERT_NO_FATAL_FAILURE(ClimbFrom(0, "stairsdown"));
    ASSERT_EQ(gameChronicle.curLocation, 1u);
    EXPECT_EQ(mainSequence.bSceneActive, 1u);
    ASSERT_NE(rpgParty.pCurrent, nullptr);
    EXPECT_EQ(rpgParty.pCurrent->GetWorld(), gameChronicle.GetWorld(1));
    // The chronicle's minutes are told in the crypt down there.
    ASSERT_NE(cuiStatusBar_pOutput, nullptr);
    stdClock.gameTime += 61000;
    mainSequence.Frame(0);
    const char* told = nullptr;
    for (const UiTextItem* i = cuiStatusBar_pOutput->pFirstItem; i; i = i->pNext)
        if (i->pText && std::strstr(i->pText, " minute")) told = i->pText;
    ASSERT_NE(told, nullptr);
    EXPECT_NE(std::strstr(told, " in the crypt."), nullptr) << told;

    ASSERT_NO_FATAL_FAILURE(ClimbFrom(1, "stairsup"));
    EXPECT_EQ(gameChronicle.curLocation, 0u);
    EXPECT_EQ(mainSequence.bSceneActive, 1u);
    ASSERT_NE(rpgParty.pCurrent, nullptr);
    EXPECT_EQ(rpgParty.pCurrent->GetWorld(), gameChronicle.GetWorld(0));
}
