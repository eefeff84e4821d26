// The running sample chronicle with its scripts on a real Java machine: the
// people a player meets in the hall and its cellar are seen, each in a figure
// of its own, so that the shopkeeper and the townsman can be found and
// clicked as the brigand and the townsfolk are.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "support/sampleGameTest.h"

namespace {

class SamplePeople : public SampleGameTest {};

TEST_F(SamplePeople, EveryoneInTheHallAndItsCellarWearsAFigure)
{
    GameWorld* hall = gameChronicle.GetWorld(0);
    ASSERT_NE(hall, nullptr);
    // Anna, Ivo, the hound, the townsfolk, the townsman, the brigand, the
    // sleeper and the shopkeeper.
    const std::set<std::string> people = {"hero",    "companion", "hound",   "townsfolk",
                                          "townsman", "brigand",  "sleeper", "shopkeeper"};
    std::set<std::string> met;
    for (GameThing* t = hall->pWorldThings; t; t = t->pNextInWorld) {
        if (!t->IsActor() || t->IsDestroyed() || !people.count(t->templateName)) continue;
        met.insert(t->templateName);
        EXPECT_NE(t->pRenderModel, nullptr) << t->templateName << " is not seen";
    }
    EXPECT_EQ(met, people);
}

}  // namespace
