// Light styles and the choice of the lights that light a thing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Game/Gamelib/gameSector.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/World/worldEffects.h"
#include "Game/World/worldRender.h"
#include "Render/renderMain.h"
#include "Render/renderOptions.h"
#include "base/stdDebug.h"
#include "math/mathMisc.h"

namespace {

// Checks how lights are weighed and chosen for a thing, how light styles change over time, and how
// close the fast square root comes to the true one. The choice tests build a sector of lights
// round a thing at the origin, run the chooser, then read weights back from the global chosen
// list. That list, the visible sectors and the light styles are shared between tests, so tests
// reset the ones they depend on before use. The style and root tests call the functions directly
// and need no scene.
RenderLight Point(float x, float intensity, float falloff = 1.0f)
{
    // Zeroing leaves y, z and the style at 0, so x alone sets the distance to a thing at the
    // origin.
    RenderLight l{};
    l.type = RENDER_LIGHT_POINT;
    l.baseIntensity = intensity;
    l.position[0] = x;
    l.falloff = falloff;
    l.range = 1000;
    return l;
}

struct LitScene {
    GameWorld world{};
    GameSector sector{};
    std::vector<RenderLight> lights;
    GameThing thing;

    // The sector and thing hold pointers into this object, so a copied scene would still point at
    // the first one's members.
    explicit LitScene(std::vector<RenderLight> ls) : lights(std::move(ls))
    {
        sector.pWorld = &world;
        sector.aLights = lights.data();
        sector.numLights = static_cast<uint16_t>(lights.size());
        thing.pSector = &sector;
        thing.matrix = mathMatrix_identity;
        // Lights carried by things in visible sectors are candidates too; an empty list keeps them
        // out unless a test adds one.
        worldRender_visibleSectors.numSectors = 0;
    }
    // Reads the result of the latest choice, which each new call to the chooser replaces.
    std::vector<float> Weights() const
    {
        std::vector<float> w;
        for (uint32_t i = 0; i < worldRender_numChosenLights; ++i) w.push_back(worldRender_aChosenLights[i].weight);
        return w;
    }
};

}  // namespace

TEST(WorldLightsTest, StrongestLightsAreKeptAndSortedConstantLast)
{
    renderMain_ResetLightStyles();
    std::vector<RenderLight> ls;
    for (int i = 0; i < 8; ++i) ls.push_back(Point(10.0f * i, 200.0f));  // weights 200, 190, ..., 130
    RenderLight constant{};
    constant.type = RENDER_LIGHT_CONSTANT;
    constant.baseIntensity = 500.0f;
    ls.push_back(constant);
    ls.push_back(Point(0.0f, 300.0f));  // the strongest point light comes last
    LitScene s(ls);

    worldRender_ChooseThingLights(&s.thing, 8);
    // The constant light (500) and the 300 light replaced the two weakest;
    // the constant one sorts after every other kind whatever its weight.
    // Distances come from the fast root, good to a few hundredths here.
    const std::vector<float> want{300, 200, 190, 180, 170, 160, 150, 500};
    const std::vector<float> got = s.Weights();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 0.2f) << i;
    // The list points at the sector's own light, not a copy: eight point lights come first, so the
    // constant one is index 8.
    EXPECT_EQ(worldRender_aChosenLights[7].pLight, &s.lights[8]);

    // A limit of zero must also clear the eight entries left by the call before.
    worldRender_ChooseThingLights(&s.thing, 0);
    EXPECT_EQ(worldRender_numChosenLights, 0u);
}

TEST(WorldLightsTest, WeightsByKind)
{
    renderMain_ResetLightStyles();
    const Vector3 p{0, 0, 0};
    // The spot stands 100 behind the thing on its own axis, inside both cone and range, so it
    // weighs 300 - 100 = 200.
    RenderLight spot = Point(-100.0f, 300.0f);
    spot.type = RENDER_LIGHT_SPOT;
    spot.direction[0] = 1.0f;
    spot.coneThreshold = 0.9f;
    spot.range = 150.0f;
    RenderLight spotAway = spot;
    spotAway.direction[0] = -1.0f;
    // Distance 10 and falloff 2 give 400 / (2 * 10 * 10) = 2.
    RenderLight inv = Point(10.0f, 400.0f, 2.0f);
    inv.type = RENDER_LIGHT_INVSQUARE;
    RenderLight invAtThing = inv;
    // At distance zero the full 400 is expected, not a division by zero.
    invAtThing.position[0] = 0.0f;
    RenderLight odd = Point(0.0f, 100.0f);
    odd.type = 9;
    RenderLight badStyle = Point(0.0f, 100.0f);
    badStyle.style = 1000;  // from a file: past the table
    struct Case {
        const char* name;
        RenderLight light;
        float radius;
        float weight;
    } cases[] = {
        {"point", Point(50.0f, 200.0f), 0.0f, 150.0f},
        {"point minus radius", Point(50.0f, 200.0f), 20.0f, 170.0f},
        {"no falloff", Point(5000.0f, 200.0f, 0.0f), 0.0f, 200.0f},
        {"spot in cone", spot, 0.0f, 200.0f},
        {"spot facing away", spotAway, 0.0f, 0.0f},
        {"inverse square", inv, 0.0f, 2.0f},
        {"inverse square at the thing", invAtThing, 0.0f, 400.0f},
        {"unknown kind", odd, 0.0f, 0.0f},
        {"style past the table", badStyle, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(worldRender_LightWeight(c.light, p, c.radius), c.weight, 1.0f) << c.name;
}

TEST(WorldLightsTest, WorldLightOnlyFillsAFreeSlot)
{
    renderMain_ResetLightStyles();
    LitScene s({Point(0, 100), Point(0, 90)});
    s.sector.flags = SECTOR_WORLDLIGHT;
    s.world.worldLight = Point(0, 50);
    worldRender_ChooseThingLights(&s.thing, 2);
    // Exact comparison works because these lights share the thing's position, so the fast root
    // adds no error.
    EXPECT_EQ(s.Weights(), (std::vector<float>{100, 90}));
    worldRender_ChooseThingLights(&s.thing, 3);
    EXPECT_EQ(s.Weights(), (std::vector<float>{100, 90, 50}));
}

TEST(WorldLightsTest, DynamicLightsOfVisibleSectorsCountWhenOn)
{
    renderMain_ResetLightStyles();
    LitScene s({});
    GameSector other{};
    GameThing torch;
    torch.pDynamicLight = new GameDynamicLight;
    torch.pDynamicLight->light = Point(0, 80);
    // Point fills only baseIntensity, so the current intensity is set by hand.
    torch.pDynamicLight->light.intensity = 80;
    other.pThings = &torch;
    worldRender_visibleSectors.numSectors = 1;
    worldRender_visibleSectors.aSectors[0].pSector = &other;
    worldRender_ChooseThingLights(&s.thing, 4);
    EXPECT_EQ(worldRender_numChosenLights, 0u);  // light off
    torch.flags |= THING_FLAG_LIGHTON;
    worldRender_ChooseThingLights(&s.thing, 4);
    EXPECT_EQ(s.Weights(), (std::vector<float>{80}));
    torch.ClearDynamicLight();
    // The list points at a sector on this stack, so it must be emptied before the test returns.
    worldRender_visibleSectors.numSectors = 0;
}

TEST(WorldLightsTest, StylesStayInTheirRanges)
{
    // A fixed seed makes the random flicker repeat from run to run.
    mathMisc_SRand(7);
    worldEffects_RegisterLightStyles();
    EXPECT_EQ(renderMain_GetLightStyleValue(4), 0.0f);  // registered at 0 until the first update
    // Starting outside 0 to 1 lets the first sample replace each extreme.
    float torchMin = 2, torchMax = -1, pulse6Min = 2;
    uint32_t tubeOffRun = 0, longestOff = 0;
    bool tubeStartsOn = false;
    for (int frame = 0; frame < 3000; ++frame) {
        renderMain_UpdateLightStyles(33);
        const float torch = renderMain_GetLightStyleValue(3);
        torchMin = std::min(torchMin, torch);
        torchMax = std::max(torchMax, torch);
        // The pulses start from 0 and rise; once up, style 6 stays at 0.5 or more.
        if (frame > 100) pulse6Min = std::min(pulse6Min, renderMain_GetLightStyleValue(6));
        const float tube = renderMain_GetLightStyleValue(8);
        if (frame == 0) tubeStartsOn = tube == 1.0f;
        // Adds up milliseconds of unbroken darkness; one lit frame starts the count again.
        tubeOffRun = tube == 0.0f ? tubeOffRun + 33 : 0;
        longestOff = std::max(longestOff, tubeOffRun);
        ASSERT_TRUE(tube == 0.0f || tube == 1.0f);
    }
    EXPECT_GE(torchMin, 0.7f - 1e-4f);
    EXPECT_LE(torchMax, 1.0f + 1e-4f);
    EXPECT_LT(torchMin, 0.8f);  // it does flicker
    EXPECT_GE(pulse6Min, 0.5f);
    EXPECT_TRUE(tubeStartsOn);
    EXPECT_GT(longestOff, 0u);
    // The limit is 191 ms: five dark frames (165 ms) pass, six (198 ms) fail.
    EXPECT_LE(longestOff, 125u + 2 * 33u);  // off for at most an eighth of 1000 ms, seen in 33 ms frames
}

TEST(WorldLightsTest, PulseFoldsBackAtItsEnds)
{
    // Puts the pulse back to 0 and rising. The calls below build on each other, each going on from
    // the value and direction the last one left.
    worldEffects_RegisterLightStyles();
    // Style 5 rises at 0.002 a millisecond: 600 ms takes it to 1.2, folded to 0.8.
    EXPECT_NEAR(worldEffects_PulseStyle(5, 600), 0.8f, 1e-4f);
    // Falling 0.7 from 0.8 reaches 0.1, under the minimum 0.2: 0.2 + 0.1.
    EXPECT_NEAR(worldEffects_PulseStyle(5, 350), 0.3f, 1e-4f);
    // Adds 0.2 to the 0.3 above; a pulse still falling would not reach 0.5.
    EXPECT_NEAR(worldEffects_PulseStyle(5, 100), 0.5f, 1e-4f);  // rising again
}

TEST(WorldLightsTest, FastInverseRoot)
{
    // Multiplying by the true root makes the error relative, so one tolerance suits both 0.25 and
    // 12345.
    for (float x : {0.25f, 1.0f, 2.0f, 100.0f, 12345.0f})
        EXPECT_NEAR(worldRender_InvSqrt(x) * std::sqrt(x), 1.0f, 2e-3f) << x;
    Vector3 v{3, 0, 4};
    float len = 0;
    worldRender_NormalizeFast(&v, &len);
    EXPECT_NEAR(len, 5.0f, 0.01f);
    EXPECT_NEAR(v.x, 0.6f, 0.002f);
    // A zero vector has no direction: the length comes back as 0 and the vector stays zero.
    Vector3 zero{0, 0, 0};
    EXPECT_EQ(worldRender_NormalizeFast(&zero, &len), 0.0f);
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_NEAR(worldRender_Distance({1, 1, 1}, {1, 1, 11}), 10.0f, 0.02f);
}
