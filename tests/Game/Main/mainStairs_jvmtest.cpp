// The running sample chronicle with its scripts on a real Java machine: the
// stairs in the hall's cellar take the party to the crypt, where the minutes
// are told in the crypt, and the crypt's stairs take it back to the hall, by
// the chronicle's one exit.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainSequence.h"
#include "Game/RPG/rpgParty.h"
#include "Game/UI/cuiStatusBar.h"
#include "UI/uiTextBox.h"
#include "Gameutil/gameString.h"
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

// The crypt's scene damaged on the disk: the level alone has nowhere to put
// the party, so neither the stairs nor a jump take it there. It stays in the
// hall, its scene running, and the message box names the file.
TEST_F(SampleStairs, ADamagedCryptKeepsThePartyInTheHallWithALineNamingItsScene)
{
    const std::string scene = dir.File("Scenes/crypt.ksd");
    const auto size = std::filesystem::file_size(scene);
    ASSERT_GT(size, 300u);
    std::filesystem::resize_file(scene, 300);
    const std::string line = "The party cannot go there: crypt.ksd is missing or damaged.";
    auto told = [&line] {
        int n = 0;
        for (const UiTextItem* i = cuiStatusBar_pOutput ? cuiStatusBar_pOutput->pFirstItem : nullptr; i; i = i->pNext)
            n += i->pText && std::string(i->pText).rfind(line, 0) == 0;
        return n;
    };
    ASSERT_NE(std::string(gameString_Get("UI_LOCATIONFAILED")).find("%F"), std::string::npos);

    GameWorld* hall = gameChronicle.GetWorld(0);
    GameThing* stairs = nullptr;
    for (GameThing* t = hall->pWorldThings; t; t = t->pNextInWorld)
        if (!std::strcmp(t->templateName, "stairsdown")) stairs = t;
    ASSERT_NE(stairs, nullptr);
    GamePlayer* lead = rpgParty.pCurrent;
    ASSERT_NE(lead, nullptr);
    codexMessage_SendClicked(stairs, lead);
    for (int i = 0; i < 10; ++i) mainSequence.Frame(0);
    EXPECT_EQ(gameChronicle.curLocation, 0u);
    EXPECT_EQ(mainSequence.bSceneActive, 1u);
    EXPECT_EQ(rpgParty.pCurrent, lead);
    EXPECT_EQ(lead->GetWorld(), hall);
    EXPECT_EQ(told(), 1);
    EXPECT_EQ(gameChronicle.GetWorld(1), nullptr) << "nothing of the crypt is kept";

    ASSERT_EQ(mainSequence.Jump(1, 0, 0, 0), 1);
    for (int i = 0; i < 3; ++i) mainSequence.Frame(0);
    EXPECT_EQ(gameChronicle.curLocation, 0u);
    EXPECT_EQ(mainSequence.bSceneActive, 1u);
    EXPECT_EQ(lead->GetWorld(), hall);
    EXPECT_EQ(told(), 2);
}
