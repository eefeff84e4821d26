// Timed animations: linear ramps of a thing's values on game time.
#include "Game/Sim/simAnimate.h"

#include <gtest/gtest.h>

#include "Game/Gamelib/thingFixture.h"

namespace {

class SimAnimateTest : public ThingTest {
protected:
    void SetUp() override
    {
        ThingTest::SetUp();
        simAnimate_bStartup = simAnimate_bOpen = 0;
        ASSERT_EQ(simAnimate_Startup(), 1);
        simAnimate_Open();
        thing = gameThing_CreateByType(THING_TYPE_PROP);
        ASSERT_NE(thing, nullptr);
    }
    void TearDown() override
    {
        if (thing) thing->Delete();
        simAnimate_Close();
        simAnimate_Shutdown();
        ThingTest::TearDown();
    }
    // One frame of game time.
    void Step(uint32_t ms)
    {
        stdClock.gameTime += ms;
        stdClock.gameDelta = ms;
        simAnimate_Update();
    }
    GameThing* thing = nullptr;
};

TEST_F(SimAnimateTest, RampMovesByRateAndEndsExactlyOnOvershoot)
{
    float intensity = 200.0f;
    const uint32_t id = simAnimate_AnimateFloat(thing, &intensity, 0.0f, 1000);
    EXPECT_EQ(id, 1u);
    EXPECT_TRUE(thing->flags & THING_FLAG_TIMEDANIMS);
    EXPECT_FLOAT_EQ(simAnimate_aAnimations[0].rate[0], -0.2f);

    Step(250);
    EXPECT_NEAR(intensity, 150.0f, 1e-3f);
    // Paused: no change, yet the end time still comes with game time.
    stdClock.gameDelta = 0;
    simAnimate_Update();
    EXPECT_NEAR(intensity, 150.0f, 1e-3f);
    Step(700);
    EXPECT_NEAR(intensity, 10.0f, 1e-3f);
    Step(400);  // past the end
    EXPECT_EQ(intensity, 0.0f);
    EXPECT_EQ(simAnimate_aAnimations[0].id, 0u);
    EXPECT_EQ(simAnimate_highest, -1);
    Step(100);
    EXPECT_EQ(intensity, 0.0f);
}

TEST_F(SimAnimateTest, VectorRampAndStartsThatDoNothing)
{
    float colour[3] = {1.0f, 0.5f, 0.0f};
    const float same[3] = {1.0f, 0.5f, 0.0f};
    EXPECT_EQ(simAnimate_AnimateVector(thing, colour, same, 100), 0u);
    EXPECT_FALSE(thing->flags & THING_FLAG_TIMEDANIMS);

    // One component differing is enough to start.
    const float target[3] = {1.0f, 0.5f, 1.0f};
    EXPECT_NE(simAnimate_AnimateVector(thing, colour, target, 100), 0u);
    Step(50);
    EXPECT_FLOAT_EQ(colour[0], 1.0f);
    EXPECT_NEAR(colour[2], 0.5f, 1e-5f);
    Step(50);
    EXPECT_EQ(colour[2], 1.0f);

    // No time, or time gone by: the value is set at once and nothing runs.
    float v = 3.0f;
    EXPECT_EQ(simAnimate_AnimateFloat(thing, &v, 7.0f, 0), 0u);
    EXPECT_EQ(v, 7.0f);
    EXPECT_EQ(simAnimate_AnimateFloat(thing, &v, 9.0f, -20), 0u);
    EXPECT_EQ(v, 9.0f);
    EXPECT_EQ(simAnimate_AnimateFloat(thing, &v, 9.0f, 500), 0u);
    EXPECT_EQ(simAnimate_highest, -1);

    EXPECT_EQ(simAnimate_AnimateFloat(nullptr, &v, 1.0f, 10), 0u);
    EXPECT_EQ(simAnimate_AnimateFloat(thing, nullptr, 1.0f, 10), 0u);
    EXPECT_EQ(stdDebug_nAssertions, 2u);
}

TEST_F(SimAnimateTest, FullTableRefusesAndFreedSlotsAreReused)
{
    float values[SIMANIMATE_MAX + 1] = {};
    for (uint32_t i = 0; i < SIMANIMATE_MAX; ++i) EXPECT_EQ(simAnimate_AnimateFloat(thing, &values[i], 1.0f, 1000), i + 1);
    EXPECT_EQ(simAnimate_AnimateFloat(thing, &values[SIMANIMATE_MAX], 5.0f, 1000), 0u);
    EXPECT_EQ(values[SIMANIMATE_MAX], 0.0f);
    EXPECT_EQ(simAnimate_highest, static_cast<int32_t>(SIMANIMATE_MAX - 1));

    // Cancelling the thing frees them all; the next start takes slot 0.
    simAnimate_CancelThing(thing);
    for (const SimAnimation& a : simAnimate_aAnimations) EXPECT_EQ(a.id, 0u);
    EXPECT_EQ(simAnimate_AnimateFloat(thing, &values[0], 2.0f, 1000), SIMANIMATE_MAX + 1);
    EXPECT_EQ(simAnimate_aAnimations[0].pData, &values[0]);
}

TEST_F(SimAnimateTest, RampsEndWithTheirLightAndTheirThing)
{
    // A ramp of the light's intensity must not outlive the light.
    ASSERT_EQ(thing->AllocateDynamicLight(0), 1);
    float other = 0.0f;
    ASSERT_NE(simAnimate_AnimateFloat(thing, &thing->pDynamicLight->light.intensity, 0.0f, 1000), 0u);
    ASSERT_NE(simAnimate_AnimateFloat(thing, &other, 1.0f, 1000), 0u);
    thing->ClearDynamicLight();
    EXPECT_EQ(simAnimate_aAnimations[0].id, 0u);
    EXPECT_NE(simAnimate_aAnimations[1].id, 0u) << "a value outside the light keeps running";
    Step(10);  // under the sanitizer a write into the freed light would fail here

    thing->Delete();
    thing = nullptr;
    EXPECT_EQ(simAnimate_aAnimations[1].id, 0u);
}

}  // namespace
