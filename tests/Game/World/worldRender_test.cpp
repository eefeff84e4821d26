// World drawing against the recording driver: the calls a frame issues.
#include "Game/World/worldRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Sim/simControl.h"
#include "Game/World/worldEffects.h"
#include "Render/renderCamera.h"
#include "Render/renderMain.h"
#include "Render/renderOptions.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "Render/renderModel.h"
#include "base/stdBytes.h"
#include "support/kilWriter.h"
#include "support/kodWriter.h"
#include "support/recordDriverControl.h"

namespace {

struct DrawnModel {
    RenderModelInstance* pInstance;
    float light;
};
std::vector<DrawnModel> worldRenderTest_drawn;
int RecordModel(RenderModelInstance* inst, RenderModelInstance*, uint32_t)
{
    worldRenderTest_drawn.push_back({inst, inst->lightColor[0]});
    return 1;
}

// A strip 20 wide and 10 high standing in the thing's x-z plane.
RenderModelInstance* Strip()
{
    KodModel strip = kodWriter_MakeStrip();
    for (KodVertex& v : strip.vertices) {
        v.pos[0] = v.pos[0] * 10.0f - 10.0f;
        v.pos[2] *= 10.0f;
    }
    std::vector<uint8_t> bytes = kodWriter_WriteEmbedded(strip, {});
    StdByteReader r(bytes);
    return renderModel_LoadFromFile(r, 0);
}

class WorldRenderTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(driver.Open()) << RecordDriverControl::Path();
        ASSERT_EQ(renderMain_LoadDll(RecordDriverControl::Path().c_str()), 1);
        renderMain_stateFlags = 0;
        savedOptions = renderOptions;
        savedDebug = mainPlatform_debugFlags;
        renderOptions.renderFlags = 0;
        renderOptions.detailFlags = 0;
        renderOptions.maxThingLights = 8;
        renderOptions.maxThingShadows = 0;
        renderOptions.maxDecals = 0;
        mainPlatform_debugFlags = WORLDRENDER_DEBUG_DRAWTHINGS;
        canvas = renderMain_NewCanvas(1, 0, 0, 639, 479);
        camera = RenderCamera::Create(90, 0, 1, 5000, 1.0f);
        camera->SetCanvas(canvas);
        worldEffects_RegisterLightStyles();
    }
    void TearDown() override
    {
        if (world) world->Destroy();
        RenderCamera::Destroy(camera);
        renderMain_FreeCanvas(canvas);
        renderOptions = savedOptions;
        mainPlatform_debugFlags = savedDebug;
        renderMain_pCurrentCamera = nullptr;
    }

    // Two box rooms along x, joined by an opening in the x = 100 wall; the
    // camera stands in the first looking down +x.
    void Load(uint32_t groupFlags0, uint32_t groupFlags1, uint32_t sectorFlags0 = 0)
    {
        KilLevel level;
        KilRooms rooms;
        KilBoxRoom a;
        a.groupFlags = groupFlags0;
        a.sectorFlags = sectorFlags0;
        KilBoxRoom b;
        b.min = {100, 0, 0};
        b.max = {200, 100, 100};
        b.groupFlags = groupFlags1;
        rooms.AddRoom(a);
        rooms.AddRoom(b);
        rooms.JoinRooms(0, 1, 0, 20, 80, 0, 80);
        ASSERT_TRUE(rooms.Build(level));
        KilFile f = kilWriter_Write(level);
        world = gameWorld_LoadFromMemory(f.bytes.data(), f.bytes.size(), "rooms.kil", 1, 0);
        ASSERT_NE(world, nullptr);
        Matrix34 m;
        mathMatrix_FromDirection(&m, Vector3{1, 0, 0});
        m.pos = {20, 50, 50};
        camera->SetMatrix(m);
        view = {camera, &world->aSectors[0]};
    }

    std::vector<std::string> Draw()
    {
        driver.Reset();
        worldRender_Draw(world, &view);
        return driver.Calls();
    }

    static std::vector<std::string> Starting(const std::vector<std::string>& calls, const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
    static std::vector<uint32_t> GroupModes(const std::vector<std::string>& calls)
    {
        std::vector<uint32_t> modes;
        for (const std::string& c : Starting(calls, "funcDraw_SurfaceGroup "))
            modes.push_back(static_cast<uint32_t>(std::stoul(c.substr(c.rfind(' ') + 1))));
        return modes;
    }

    RecordDriverControl driver;
    RenderOptions savedOptions{};
    uint32_t savedDebug = 0;
    RenderCanvas* canvas = nullptr;
    RenderCamera* camera = nullptr;
    GameWorld* world = nullptr;
    WorldRenderView view{};
};

}  // namespace

TEST_F(WorldRenderTest, FrameClearsPoolsEachSectorAndDrawsGroupsInTheirModes)
{
    Load(0x1000, 0x1000 | SURFACEGROUP_SEETHROUGH1);
    renderMain_frameNum = 77;
    const std::vector<std::string> calls = Draw();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(Starting(calls, "funcMain_Clear"), (std::vector<std::string>{"funcMain_Clear 0 1"}));
    EXPECT_EQ(Starting(calls, "funcDraw_SetVertexPool").size(), 2u);
    EXPECT_EQ(GroupModes(calls), (std::vector<uint32_t>{WORLDRENDER_GROUP_OPAQUE, WORLDRENDER_GROUP_TRANSLUCENT}));
    EXPECT_EQ(calls.back(), "funcDraw_FlushCache 1");
    EXPECT_EQ(worldRender_stats.numSectors, 2u);
    EXPECT_EQ(world->aSectors[1].lastDrawnFrame, 77u);
    // The sorted groups come after every sector's groups, the black ambient last.
    auto sorted = std::find(calls.begin(), calls.end(), "funcDraw_SortedGroups 0 0 0");
    ASSERT_NE(sorted, calls.end());
    EXPECT_EQ(std::count(sorted, calls.end(), "funcLight_SetAmbient 0 0 0"), 1);

    // Flagged-groups-only mode leaves out groups without 0x1000 and clears
    // with the fog colour; a group forced to mode 0 ignores its see-through bit.
    world->Destroy();
    world = nullptr;
    Load(0x0, 0x1000 | SURFACEGROUP_SEETHROUGH2 | SURFACEGROUP_ALWAYSMODE0);
    renderOptions.renderFlags = RENDER_FLAG_FOGCLEAR;
    renderMain_fogColor = 0xFF102030;
    const std::vector<std::string> fog = Draw();
    EXPECT_EQ(Starting(fog, "funcMain_Clear"), (std::vector<std::string>{"funcMain_Clear 4279246896 0"}));
    EXPECT_EQ(GroupModes(fog), (std::vector<uint32_t>{WORLDRENDER_GROUP_OPAQUE}));
    renderMain_fogColor = 0;
}

TEST_F(WorldRenderTest, WorldOffAndSectorFreeze)
{
    Load(0x1000, 0x1000);
    renderOptions.renderFlags = RENDER_FLAG_NOWORLD;
    EXPECT_TRUE(GroupModes(Draw()).empty());
    renderOptions.renderFlags = 0;
    Draw();
    ASSERT_EQ(worldRender_visibleSectors.numSectors, 2u);

    // Frozen, the camera turns away from the opening but both sectors are
    // still drawn, and the frame neither clears nor rebuilds the list.
    mainPlatform_debugFlags |= WORLDRENDER_DEBUG_FREEZE;
    Matrix34 m;
    mathMatrix_FromDirection(&m, Vector3{-1, 0, 0});
    m.pos = {20, 50, 50};
    camera->SetMatrix(m);
    const std::vector<std::string> frozen = Draw();
    EXPECT_TRUE(Starting(frozen, "funcMain_Clear").empty());
    EXPECT_EQ(GroupModes(frozen).size(), 2u);

    // A world that goes while frozen (a location change) takes its sectors
    // out of the kept list; the next world's first frame builds its own.
    world->Destroy();
    world = nullptr;
    EXPECT_EQ(worldRender_visibleSectors.numSectors, 0u);
    Load(0x1000, 0x1000);
    const std::vector<std::string> next = Draw();
    EXPECT_EQ(Starting(next, "funcMain_Clear").size(), 1u);
    ASSERT_EQ(worldRender_visibleSectors.numSectors, 2u);
    EXPECT_EQ(worldRender_visibleSectors.aSectors[0].pSector, &world->aSectors[0]);
    camera->SetMatrix(m);
    mainPlatform_debugFlags &= ~WORLDRENDER_DEBUG_FREEZE;
    Draw();
    EXPECT_EQ(worldRender_visibleSectors.numSectors, 1u);
}

TEST_F(WorldRenderTest, MirrorsTakeAReflectionPassOrDrawAsPlainGroups)
{
    Load(0x1000 | SURFACEGROUP_MIRROR, 0x1000, SECTOR_HASREFLECTIONS);
    const std::vector<std::string> on = Draw();
    // The mirror group is left out of the plain pass and laid over the
    // reflection, which is drawn under render-state flag 8.
    const std::vector<uint32_t> modes = GroupModes(on);
    EXPECT_EQ(std::count(modes.begin(), modes.end(), WORLDRENDER_GROUP_MIRROROVERLAY), 1);
    EXPECT_EQ(Starting(on, "funcMode_SetFlags 8").size(), 1u);
    EXPECT_EQ(renderMain_stateFlags & WORLDRENDER_STATE_MIRROR, 0u);
    EXPECT_GE(Starting(on, "funcMain_Clear 0 1").size(), 2u);  // the frame's, then the reflection's depth

    renderOptions.detailFlags = RENDER_DETAIL_NOREFLECTIONS;
    const std::vector<std::string> off = Draw();
    EXPECT_EQ(GroupModes(off), (std::vector<uint32_t>{WORLDRENDER_GROUP_OPAQUE, WORLDRENDER_GROUP_OPAQUE}));
    EXPECT_TRUE(Starting(off, "funcMode_SetFlags").empty());
}

TEST_F(WorldRenderTest, RectUnionReportsAChange)
{
    float r[4];
    const float a[4] = {0, 0, 10, 10}, b[4] = {-5, 2, 8, 20};
    EXPECT_EQ(mathMisc_RectUnion(r, a, b), 1);
    EXPECT_EQ(std::vector<float>(r, r + 4), (std::vector<float>{-5, 0, 10, 20}));
    const float inner[4] = {1, 1, 2, 2};
    EXPECT_EQ(mathMisc_RectUnion(r, inner, a), 0);
}

TEST_F(WorldRenderTest, HiddenThingsAndHaloCounts)
{
    Load(0x1000, 0x1000);
    GameThing lamp;
    lamp.renderFlags = THING_RENDER_HALO;
    lamp.pHaloMaterial = reinterpret_cast<RenderMaterial*>(0x10);  // only passed on
    lamp.haloColor = 0xFF804020;
    lamp.haloIntensity = 255.0f;
    lamp.matrix = mathMatrix_identity;
    lamp.matrix.pos = {50, 50, 50};
    lamp.pSector = &world->aSectors[0];
    world->aSectors[0].pThings = &lamp;
    std::vector<std::string> calls = Draw();
    // One halo list for the (empty) twinkles and one for the lamp.
    EXPECT_EQ(Starting(calls, "funcDraw_HaloList").size(), 2u);
    lamp.renderFlags |= THING_RENDER_HIDDEN;
    calls = Draw();
    EXPECT_EQ(Starting(calls, "funcDraw_HaloList").size(), 1u);
    world->aSectors[0].pThings = nullptr;
}

TEST_F(WorldRenderTest, CarriedThingsAreDrawnWithTheirCarrierOnly)
{
    Load(0x1000, 0x1000);
    GameThing carrier, lamp;
    carrier.matrix = mathMatrix_identity;
    carrier.matrix.pos = {50, 50, 50};
    carrier.pSector = &world->aSectors[0];
    lamp.renderFlags = THING_RENDER_HALO;
    lamp.pHaloMaterial = reinterpret_cast<RenderMaterial*>(0x10);  // only passed on
    lamp.haloColor = 0xFF804020;
    lamp.haloIntensity = 255.0f;
    lamp.matrix = mathMatrix_identity;
    lamp.pSector = &world->aSectors[0];
    // Both stand in the sector's list; the lamp is drawn once, through its carrier.
    carrier.pNextInSector = &lamp;
    world->aSectors[0].pThings = &carrier;
    ASSERT_EQ(carrier.Attach(&lamp, -1, Vector3{0, 0, 10}, Angles3{0, 0, 0}, 0), 1);
    std::vector<std::string> calls = Draw();
    EXPECT_EQ(Starting(calls, "funcDraw_HaloList").size(), 2u);  // the twinkles' list and the lamp's
    // The carrier the first-person camera looks out of shows nothing it
    // carries either: it would hang in front of the eye.
    carrier.renderFlags = THING_RENDER_FIRSTPERSON;
    calls = Draw();
    EXPECT_EQ(Starting(calls, "funcDraw_HaloList").size(), 1u);
    carrier.renderFlags = 0;
    carrier.renderFlags |= THING_RENDER_HIDDEN;  // a hidden carrier hides what it carries
    calls = Draw();
    EXPECT_EQ(Starting(calls, "funcDraw_HaloList").size(), 1u);
    EXPECT_EQ(carrier.Detach(&lamp), 1);
    world->aSectors[0].pThings = nullptr;
}

TEST_F(WorldRenderTest, HalosAndTwinklesBehindAWallAreHidden)
{
    Load(0x1000, 0x1000);
    // Two lamps in the far room: one seen through the opening, one whose line
    // from the camera meets the wall above it. A person stands in the line
    // of the first; people do not hide halos.
    GameThing seen, hidden;
    for (GameThing* t : {&seen, &hidden}) {
        t->renderFlags = THING_RENDER_HALO | THING_RENDER_TWINKLE;
        t->pHaloMaterial = reinterpret_cast<RenderMaterial*>(0x10);  // only passed on
        t->haloColor = 0xFFFFFFFF;
        t->matrix = mathMatrix_identity;
        t->pSector = &world->aSectors[1];
    }
    seen.matrix.pos = {150, 50, 50};
    hidden.matrix.pos = {120, 95, 95};
    seen.pNextInSector = &hidden;
    world->aSectors[1].pThings = &seen;
    GameActor person;
    person.matrix = mathMatrix_identity;
    person.matrix.pos = {60, 50, 45};
    person.collide = 1;
    person.radius = 10;
    person.pSector = &world->aSectors[0];
    world->aSectors[0].pThings = &person;

    const StdClock savedClock = stdClock;
    stdClock.realDeltaSec = 0.1f;
    std::vector<std::string> calls;
    for (int frame = 0; frame < 6; ++frame) calls = Draw();
    EXPECT_EQ(seen.haloIntensity, 255.0f);
    EXPECT_EQ(hidden.haloIntensity, 0.0f);
    std::vector<std::string> halos = Starting(calls, "funcDraw_HaloList");
    EXPECT_EQ(std::count_if(halos.begin(), halos.end(),
                            [](const std::string& c) { return c.find(" cFFFFFFFF") != std::string::npos; }),
              1);
    EXPECT_EQ(std::count_if(halos.begin(), halos.end(),
                            [](const std::string& c) { return c.find(" c00000000") != std::string::npos; }),
              1);

    // A halo that comes to lie behind the wall fades out at 500 a second.
    hidden.haloIntensity = 255.0f;
    Draw();
    EXPECT_NEAR(hidden.haloIntensity, 205.0f, 1e-3f);
    for (int frame = 0; frame < 5; ++frame) Draw();
    EXPECT_EQ(hidden.haloIntensity, 0.0f);

    // While a twinkle is on, only the lamp in view twinkles.
    RenderMaterial* savedTwinkle = worldEffects_pTwinkleMaterial;
    worldEffects_pTwinkleMaterial = reinterpret_cast<RenderMaterial*>(0x20);
    worldEffects_twinkle = WorldTwinkleTimer{1, stdClock.gameTime, stdClock.gameTime + 500, stdClock.gameTime + 5000,
                                             0.5f};
    Draw();
    ASSERT_EQ(worldEffects_numTwinkles, 1u);
    EXPECT_EQ(worldEffects_aTwinkles[0].x, 150.0f);
    worldEffects_pTwinkleMaterial = savedTwinkle;
    worldEffects_ResetTwinkle();

    stdClock = savedClock;
    world->aSectors[0].pThings = nullptr;
    world->aSectors[1].pThings = nullptr;
}

TEST_F(WorldRenderTest, TranslucentThingsComeLastFarthestFirstAndCastNoShadow)
{
    Load(0x1000, 0x1000);
    renderOptions.shadowMode = 1;
    renderOptions.maxThingShadows = 1;
    renderOptions.shadowMaxDist = 1000;
    struct Placed {
        uint32_t type;
        float x;
        float alpha;
        int sector;
    } placed[] = {{THING_TYPE_ACTOR, 70, 1.0f, 0}, {THING_TYPE_PROP, 40, 0.5f, 0}, {THING_TYPE_PROP, 150, 0.5f, 1},
                  {THING_TYPE_ITEM, 60, 1.0f, 0}};
    GameThing things[4];
    for (int i = 0; i < 4; ++i) {
        GameThing& t = things[i];
        t.type = placed[i].type;
        t.matrix = mathMatrix_identity;
        t.matrix.pos = {placed[i].x, 50, 50};
        t.collide = 1;
        t.radius = 40;
        t.renderFlags = THING_RENDER_SHADOW;
        t.pRenderModel = Strip();
        ASSERT_NE(t.pRenderModel, nullptr);
        t.pRenderModel->fAlpha = placed[i].alpha;
        GameSector* s = &world->aSectors[placed[i].sector];
        t.pSector = s;
        t.pNextInSector = s->pThings;
        s->pThings = &t;
    }
    const auto savedDraw = funcModel_Draw;
    funcModel_Draw = RecordModel;
    worldRenderTest_drawn.clear();
    std::vector<std::string> calls = Draw();
    ASSERT_EQ(worldRenderTest_drawn.size(), 4u);
    // The two opaque things first (the item lit at least at 100 in the dark
    // room), then the translucent ones far to near.
    EXPECT_EQ(worldRenderTest_drawn[2].pInstance, things[2].pRenderModel);
    EXPECT_EQ(worldRenderTest_drawn[3].pInstance, things[1].pRenderModel);
    for (int i = 0; i < 2; ++i) {
        const DrawnModel& d = worldRenderTest_drawn[i];
        if (d.pInstance == things[3].pRenderModel) EXPECT_EQ(d.light, 100.0f);
        else EXPECT_EQ(d.pInstance, things[0].pRenderModel);
    }
    EXPECT_EQ(worldRender_stats.numThings, 4u);
    // Only the two opaque things cast their drop shadows.
    const size_t opaqueFaces = Starting(calls, "funcDraw_Face ").size();
    EXPECT_GT(opaqueFaces, 0u);
    things[0].renderFlags = things[3].renderFlags = 0;
    calls = Draw();
    EXPECT_TRUE(Starting(calls, "funcDraw_Face ").empty());

    funcModel_Draw = savedDraw;
    for (int i = 0; i < 2; ++i) world->aSectors[i].pThings = nullptr;
    for (GameThing& t : things) {
        t.pRenderModel->Destroy(1);
        t.pRenderModel = nullptr;
    }
}

// The solid things of a sector are drawn nearest the eye first, whatever
// their order in the sector's list, so that what stands behind the first of
// a crowd fails the depth test before it is shaded: nearest by depth along
// the view, not by distance (the one off to the side at x = 45 is nearer
// the eye's plane, farther from the eye, than the one straight ahead at 50).
TEST_F(WorldRenderTest, SolidThingsOfASectorAreDrawnNearestTheEyeFirst)
{
    Load(0x1000, 0x1000);
    const Vector3 at[] = {{90, 50, 50}, {30, 50, 50}, {70, 50, 50}, {50, 50, 50}, {45, 28, 50}, {80, 60, 55}};
    constexpr int n = sizeof at / sizeof at[0];
    GameThing things[n];
    GameSector* s = &world->aSectors[0];
    for (int i = 0; i < n; ++i) {
        GameThing& t = things[i];
        t.type = THING_TYPE_PROP;
        t.matrix = mathMatrix_identity;
        t.matrix.pos = at[i];
        t.pRenderModel = Strip();
        ASSERT_NE(t.pRenderModel, nullptr);
        t.pSector = s;
        t.pNextInSector = s->pThings;
        s->pThings = &t;
    }
    const auto savedDraw = funcModel_Draw;
    funcModel_Draw = RecordModel;
    worldRenderTest_drawn.clear();
    Draw();
    funcModel_Draw = savedDraw;
    s->pThings = nullptr;
    const int nearestFirst[n] = {1, 4, 3, 2, 5, 0};
    ASSERT_EQ(worldRenderTest_drawn.size(), static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) EXPECT_EQ(worldRenderTest_drawn[i].pInstance, things[nearestFirst[i]].pRenderModel) << i;
    EXPECT_EQ(worldRender_stats.numThings, static_cast<uint32_t>(n));
    for (GameThing& t : things) {
        t.pRenderModel->Destroy(1);
        t.pRenderModel = nullptr;
    }
}

// What the controlled actor cannot perceive is not drawn, and what it only
// just perceives is drawn see-through; without a controlled actor all is seen.
TEST_F(WorldRenderTest, AThingTheControlledActorCannotPerceiveIsNotDrawn)
{
    Load(0x1000, 0x1000);
    GameThing hidden;
    hidden.type = THING_TYPE_PROP;
    hidden.matrix = mathMatrix_identity;
    hidden.matrix.pos = {70, 50, 50};
    hidden.stealth = 3;
    hidden.pRenderModel = Strip();
    ASSERT_NE(hidden.pRenderModel, nullptr);
    hidden.pSector = &world->aSectors[0];
    world->aSectors[0].pThings = &hidden;
    GameActor viewer;
    const auto savedDraw = funcModel_Draw;
    funcModel_Draw = RecordModel;
    struct Case {
        bool bControlled;
        uint8_t perception;
        size_t drawn;
        float seeThrough;
    } cases[] = {{false, 0, 1, 1.0f}, {true, 2, 0, 1.0f}, {true, 3, 1, 0.3f}, {true, 4, 1, 0.5f}, {true, 9, 1, 1.0f}};
    for (const Case& c : cases) {
        viewer.perception = c.perception;
        SetCurrentControl(c.bControlled ? &viewer : nullptr);
        hidden.pRenderModel->fSeeThrough = 1.0f;
        worldRenderTest_drawn.clear();
        Draw();
        EXPECT_EQ(worldRenderTest_drawn.size(), c.drawn) << int(c.perception);
        EXPECT_FLOAT_EQ(hidden.pRenderModel->fSeeThrough, c.seeThrough) << int(c.perception);
    }
    SetCurrentControl(nullptr);
    funcModel_Draw = savedDraw;
    world->aSectors[0].pThings = nullptr;
    hidden.pRenderModel->Destroy(1);
    hidden.pRenderModel = nullptr;
}

namespace {

std::vector<std::vector<RenderLight*>> worldRenderTest_lights;
int RecordLights(RenderModelInstance*, RenderModelInstance*, uint32_t)
{
    std::vector<RenderLight*> chosen;
    for (uint32_t i = 0; i < worldRender_numChosenLights; ++i) chosen.push_back(worldRender_aChosenLights[i].pLight);
    worldRenderTest_lights.push_back(chosen);
    return 1;
}

}  // namespace

// The lights carried by the things of the visible sectors are gathered once
// for the pass; each thing drawn chooses from them what it would choose
// walking the sectors' things itself, ties and all.
TEST_F(WorldRenderTest, ThingsDrawnChooseTheCarriedLightsTheyWouldFindThemselves)
{
    Load(0x1000, 0x1000);
    std::mt19937 rng(6);
    std::uniform_real_distribution<float> x(5.0f, 195.0f), yz(5.0f, 95.0f);
    std::uniform_int_distribution<int> strength(1, 4);
    constexpr int kTorches = 30, kProps = 12;
    GameThing torches[kTorches], props[kProps];
    auto link = [this](GameThing& t, const Vector3& p) {
        t.matrix = mathMatrix_identity;
        t.matrix.pos = p;
        GameSector* s = &world->aSectors[p.x < 100.0f ? 0 : 1];
        t.pSector = s;
        t.pNextInSector = s->pThings;
        s->pThings = &t;
    };
    for (int i = 0; i < kTorches; ++i) {
        GameThing& t = torches[i];
        link(t, {x(rng), yz(rng), yz(rng)});
        t.pDynamicLight = new GameDynamicLight;
        RenderLight& l = t.pDynamicLight->light;
        l.type = RENDER_LIGHT_POINT;
        l.baseIntensity = l.intensity = 100.0f * static_cast<float>(strength(rng));  // many alike
        l.intensity = i % 5 ? l.intensity : 0.0f;                                       // some out
        l.falloff = 0.0f;
        l.range = 1000.0f;
        for (int k = 0; k < 3; ++k) l.position[k] = (&t.matrix.pos.x)[k];
        if (i % 4) t.flags |= THING_FLAG_LIGHTON;
    }
    for (int i = 0; i < kProps; ++i) {
        GameThing& t = props[i];
        t.type = THING_TYPE_PROP;
        link(t, {x(rng) * 0.5f + 30.0f, yz(rng), yz(rng)});
        t.pRenderModel = Strip();
        ASSERT_NE(t.pRenderModel, nullptr);
    }
    renderOptions.maxThingLights = 3;
    const auto savedDraw = funcModel_Draw;
    funcModel_Draw = RecordLights;
    worldRenderTest_lights.clear();
    Draw();
    funcModel_Draw = savedDraw;
    ASSERT_EQ(worldRender_visibleSectors.numSectors, 2u);
    ASSERT_EQ(worldRenderTest_lights.size(), static_cast<size_t>(worldRender_stats.numThings));
    ASSERT_GT(worldRender_stats.numThings, 3u);
    // The same things in their draw order: nearest the eye first.
    std::vector<GameThing*> drawn;
    for (GameThing& t : props) drawn.push_back(&t);
    const Matrix34& v = camera->view;
    auto depth = [&v](const GameThing* t) {
        const Vector3& p = t->matrix.pos;
        return v.x.z * p.x + v.y.z * p.y + v.z.z * p.z + v.pos.z;
    };
    std::stable_sort(drawn.begin(), drawn.end(),
                     [&depth](const GameThing* a, const GameThing* b) { return depth(a) < depth(b); });
    size_t k = 0;
    for (GameThing* t : drawn) {
        if (!worldRender_InViewCone(camera, t, t->matrix)) continue;
        ASSERT_LT(k, worldRenderTest_lights.size());
        worldRender_ChooseThingLights(t, 3);
        std::vector<RenderLight*> alone;
        for (uint32_t i = 0; i < worldRender_numChosenLights; ++i) alone.push_back(worldRender_aChosenLights[i].pLight);
        EXPECT_EQ(worldRenderTest_lights[k], alone) << "thing " << k;
        EXPECT_EQ(alone.size(), 3u);
        ++k;
    }
    EXPECT_EQ(k, worldRenderTest_lights.size());
    world->aSectors[0].pThings = world->aSectors[1].pThings = nullptr;
    for (GameThing& t : torches) t.ClearDynamicLight();
    for (GameThing& t : props) {
        t.pRenderModel->Destroy(1);
        t.pRenderModel = nullptr;
    }
}

// Against every point of a thing's box that the camera sees (a grid through
// the box, each point put through the camera's matrix): a thing with any
// such point is never out of the view cone, from cameras turned every way.
TEST_F(WorldRenderTest, NothingOfAThingInViewIsLeftOutByTheViewCone)
{
    Load(0x1000, 0x1000);
    RenderModelInstance* model = Strip();
    ASSERT_NE(model, nullptr);
    Vector3 lo = model->pModel->aCorners[0], hi = lo;
    for (const Vector3& c : model->pModel->aCorners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
    }
    GameThing t;
    t.type = THING_TYPE_PROP;
    t.pRenderModel = model;
    std::mt19937 rng(8);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f), turn(0.0f, 360.0f);
    int seen = 0, culled = 0;
    for (int k = 0; k < 400; ++k) {
        Vector3 look = {unit(rng), unit(rng), 0.5f * unit(rng)};
        if (!(mathVector_Length3(look) > 0.1f)) continue;
        Matrix34 m;
        mathMatrix_FromDirection(&m, look);
        m.pos = {50.0f + 40.0f * unit(rng), 50.0f + 40.0f * unit(rng), 50.0f + 40.0f * unit(rng)};
        camera->SetMatrix(m);
        mathMatrix_FromAngles(&t.matrix, Angles3{20.0f * unit(rng), 20.0f * unit(rng), turn(rng)});
        t.matrix.pos = {m.pos.x + 150.0f * unit(rng), m.pos.y + 150.0f * unit(rng), m.pos.z + 60.0f * unit(rng)};
        bool visible = false;
        const float* c = camera->combined.m;
        for (int i = 0; i <= 6 && !visible; ++i)
            for (int j = 0; j <= 6 && !visible; ++j)
                for (int l = 0; l <= 6 && !visible; ++l) {
                    const Vector3 local = {lo.x + (hi.x - lo.x) * i / 6.0f, lo.y + (hi.y - lo.y) * j / 6.0f,
                                           lo.z + (hi.z - lo.z) * l / 6.0f};
                    Vector3 p;
                    mathMatrix_RotateVector(&p, local, t.matrix);
                    p = mathVector_Sum3(p, t.matrix.pos);
                    float q[4];
                    for (int r = 0; r < 4; ++r) q[r] = c[r] * p.x + c[4 + r] * p.y + c[8 + r] * p.z + c[12 + r];
                    visible = q[3] > 0.0f && std::fabs(q[0]) < q[3] && std::fabs(q[1]) < q[3] && std::fabs(q[2]) < q[3];
                }
        const bool inCone = worldRender_InViewCone(camera, &t, t.matrix);
        if (visible) {
            EXPECT_TRUE(inCone) << "view " << k;
        }
        seen += visible;
        culled += !inCone;
    }
    EXPECT_GT(seen, 40);
    EXPECT_GT(culled, 100);

    // A thing behind the camera sends nothing to the driver; shadows off.
    Matrix34 m;
    mathMatrix_FromDirection(&m, Vector3{1, 0, 0});
    m.pos = {20, 50, 50};
    camera->SetMatrix(m);
    t.matrix = mathMatrix_identity;
    t.pSector = &world->aSectors[0];
    world->aSectors[0].pThings = &t;
    for (const float x : {60.0f, 5.0f}) {
        t.matrix.pos = {x, 50, 40};
        const std::vector<std::string> calls = Draw();
        const size_t n = x > 20.0f ? 1u : 0u;
        EXPECT_EQ(Starting(calls, "funcLight_NewModel").size(), n) << x;
        EXPECT_EQ(Starting(calls, "funcLight_ClearLights").size(), n) << x;
        EXPECT_EQ(worldRender_stats.numThings, n) << x;
    }
    world->aSectors[0].pThings = nullptr;
    model->Destroy(1);
    t.pRenderModel = nullptr;
}
