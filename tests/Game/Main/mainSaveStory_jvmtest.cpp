// The running sample chronicle with its scripts on a real Java machine,
// saved and loaded and its locations left and entered again: the story's
// lines are told once, and a load brings the game back without playing its
// events again.

#include <gtest/gtest.h>

#include <strings.h>

#include <string>

#include "Game/AI/aiMain.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainSequence.h"
#include "Game/RPG/rpgParty.h"
#include "Game/UI/cuiStatusBar.h"
#include "UI/uiTextBox.h"
#include "support/sampleGameTest.h"

namespace {

class SampleStory : public SampleGameTest {
protected:
    // How often the game-message box holds the line.
    static int Told(const char* line)
    {
        int n = 0;
        for (UiTextItem* i = cuiStatusBar_pOutput ? cuiStatusBar_pOutput->pFirstItem : nullptr; i; i = i->pNext)
            n += i->pText && std::string(i->pText) == line;
        return n;
    }
    static GameActor* Find(uint32_t location, const char* name)
    {
        GameWorld* w = gameChronicle.GetWorld(location);
        for (GameThing* t = w ? w->pWorldThings : nullptr; t; t = t->pNextInWorld)
            if (t->IsActor() && !t->IsDestroyed() && !strcasecmp(t->templateName, name))
                return static_cast<GameActor*>(t);
        return nullptr;
    }
    // The hound follows the party's lead.
    static void ExpectHoundHers()
    {
        GameActor* hound = Find(0, "hound");
        ASSERT_NE(hound, nullptr);
        ASSERT_NE(rpgParty.pCurrent, nullptr);
        EXPECT_TRUE(hound->AIIsPet());
        ASSERT_NE(hound->pAIState, nullptr);
        EXPECT_EQ(hound->pAIState->master, rpgParty.pCurrent->GetGUID());
    }
    static void Go(uint32_t location)
    {
        ASSERT_EQ(mainSequence.Jump(location, 0, 0, 0), 1);
        mainSequence.Frame(0);
        ASSERT_EQ(gameChronicle.curLocation, location);
    }
};

TEST_F(SampleStory, TheHoundComesToHeelOnceAndStaysHersThroughALoadAndTheCrypt)
{
    const char* heel = "The hound comes to heel.";
    EXPECT_EQ(Told(heel), 1);
    ExpectHoundHers();

    mainSequence.RequestSave(1);
    mainSequence.Frame(0);
    mainSequence.RequestRestore(1);
    mainSequence.Frame(0);
    ASSERT_EQ(gameChronicle.curLocation, 0u);
    // The load emptied the box; the hound is bound again without a word.
    EXPECT_EQ(Told(heel), 0);
    ExpectHoundHers();

    Go(1);
    Go(0);
    EXPECT_EQ(Told(heel), 0);
    ExpectHoundHers();
}

}  // namespace
