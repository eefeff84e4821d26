#include "Game/Sim/simCamera.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameSector.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Sim/simControl.h"
#include "Render/renderCamera.h"
#include "Render/renderMain.h"
#include "Render/renderOptions.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "math/mathAngle.h"
#include "math/mathTrig.h"
#include "platform/platFile.h"
#include "support/camPathWriter.h"
#include "support/tempDataTree.h"

namespace {

// Advances the real-time clock by ms, as a frame tick would.
void RealFrame(uint32_t ms)
{
    stdClock.realTime += ms;
    stdClock.realDelta = ms;
    stdClock.realDeltaSec = static_cast<float>(ms) / 1000.0f;
}

class SimCameraTest : public testing::Test {
protected:
    void SetUp() override
    {
        stdClock = StdClock{};
        stdClock.realTime = 10000;
        stdClock.gameSeconds = 100.0f;
        simCamera_effects = SimCameraScreenEffects{};
        cam = std::make_unique<SimCamera>();
        sector = GameSector{};
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        cam.reset();
        simControl_pCurrentControl = nullptr;
        gameOptions.flags[0] &= ~GAMEOPTIONS_AUTOSLEW;
    }
    // A thing in the test sector at the position, facing +y turned by yaw.
    void Place(GameThing* t, float x, float y, float z, float yaw = 0.0f)
    {
        mathMatrix_FromAnglesPos(&t->matrix, Angles3{0, 0, yaw}, Vector3{x, y, z});
        t->pSector = &sector;
    }
    void Frames(int n, uint32_t ms)
    {
        for (int i = 0; i < n; ++i) {
            RealFrame(ms);
            stdClock.gameSeconds += static_cast<float>(ms) / 1000.0f;
            cam->Update();
        }
    }
    std::unique_ptr<SimCamera> cam;
    GameSector sector;
};

// --- effects --------------------------------------------------------------------

TEST_F(SimCameraTest, ReturningFadeGoesBlackAndComesBack)
{
    ASSERT_NE(cam->AddFade(255.0f, 0.0f, 2000, 1), 0u);
    float darkest = 255.0f;
    for (int i = 0; i < 10; ++i) {
        RealFrame(100);
        cam->UpdateEffects();
        darkest = std::min(darkest, simCamera_effects.fadeLevel);
    }
    EXPECT_NEAR(darkest, 0.0f, 0.01f);
    // The first slot was given back and a fade back up took one.
    int busy = 0;
    for (const SimCameraEffect& e : cam->aEffects) busy += e.handle != 0;
    EXPECT_EQ(busy, 1);
    for (int i = 0; i < 11; ++i) {
        RealFrame(100);
        cam->UpdateEffects();
    }
    EXPECT_NEAR(simCamera_effects.fadeLevel, 255.0f, 0.01f);
    for (const SimCameraEffect& e : cam->aEffects) EXPECT_EQ(e.handle, 0u);
}

TEST_F(SimCameraTest, DarkestFadeAndBrightestFlashWin)
{
    cam->AddFade(255.0f, 100.0f, 1000, 0);
    cam->AddFade(255.0f, 0.0f, 1000, 0);
    cam->AddFlash(0.0f, 100.0f, 1000, 0x0000FF, 0);
    cam->AddFlash(0.0f, 200.0f, 1000, 0xFF0000, 0);
    RealFrame(500);
    cam->UpdateEffects();
    EXPECT_NEAR(simCamera_effects.fadeLevel, 127.5f, 0.01f);
    EXPECT_NEAR(simCamera_effects.flashLevel, 100.0f, 0.01f);
    EXPECT_EQ(simCamera_effects.flashColor, 0xFF0000u);
}

TEST_F(SimCameraTest, EffectSlotsLimitsAndEnds)
{
    for (uint32_t i = 0; i < SIMCAMERA_MAX_EFFECTS; ++i) EXPECT_EQ(cam->AddFilter(1000, 0x112233), i + 1);
    EXPECT_EQ(cam->AddFade(255.0f, 0.0f, 100, 0), 0u);
    cam->ClearAllEffects();

    // A fade of no duration reaches its end on the next update and stays.
    cam->AddFade(255.0f, 0.0f, 0, 0);
    RealFrame(16);
    cam->UpdateEffects();
    EXPECT_EQ(simCamera_effects.fadeLevel, 0.0f);
    RealFrame(16);
    cam->UpdateEffects();
    EXPECT_EQ(simCamera_effects.fadeLevel, 0.0f);

    // A returning flash of 1 ms halves to nothing: no rate from a division by 0.
    cam->ClearAllEffects();
    cam->AddFlash(0.0f, 255.0f, 1, 0xFFFFFF, 1);
    for (int i = 0; i < 3; ++i) {
        RealFrame(16);
        cam->UpdateEffects();
        EXPECT_TRUE(std::isfinite(simCamera_effects.flashLevel));
    }
    EXPECT_EQ(simCamera_effects.flashLevel, 0.0f);

    // Effects run on real time: a paused game changes nothing.
    stdClock.gamePaused = 1;
    cam->AddFade(255.0f, 0.0f, 100, 0);
    RealFrame(200);
    cam->UpdateEffects();
    EXPECT_EQ(simCamera_effects.fadeLevel, 0.0f);
}

struct ScreenFace {
    RenderMaterial* pMaterial;
    float rect[4];
    uint32_t color;
    float texV;
};
std::vector<ScreenFace> g_faces;

void RecordScreenFace(RenderMaterial* pMaterial, const float* pRect, const float*, uint32_t color,
                      const float* pTexMatrix)
{
    g_faces.push_back({pMaterial, {pRect[0], pRect[1], pRect[2], pRect[3]}, color, pTexMatrix ? pTexMatrix[10] : -1});
}

TEST_F(SimCameraTest, DrawsFilterFlashFadeInOrder)
{
    auto* saved = funcDraw_ScreenFace;
    const RenderLightStyle savedStyle = renderMain_aLightStyles[1];
    funcDraw_ScreenFace = RecordScreenFace;
    g_faces.clear();
    renderOptions.screenWidth = 640;
    renderOptions.screenHeight = 480;
    renderMain_aLightStyles[1].bOn = 1;
    renderMain_aLightStyles[1].intensity = 1.0f;

    cam->AddFilter(1000, 0xFF804020);
    cam->AddFlash(0.0f, 255.0f, 0, 0xFF8000, 0);
    cam->AddFade(255.0f, 55.0f, 0, 0);
    RealFrame(16);
    cam->UpdateEffects();
    cam->DrawEffects();
    cam->DrawEffects();

    funcDraw_ScreenFace = saved;
    renderMain_aLightStyles[1] = savedStyle;
    ASSERT_EQ(g_faces.size(), 6u);
    // The filter flickers with light style 1 by a quarter: k = 0.75.
    EXPECT_EQ(g_faces[0].pMaterial, nullptr);
    EXPECT_EQ(g_faces[0].color, (191u << 24) | (96u << 16) | (48u << 8) | 24u);
    EXPECT_EQ(g_faces[0].rect[2], 640.0f);
    EXPECT_EQ(g_faces[0].rect[3], 480.0f);
    EXPECT_EQ(g_faces[0].texV, 0.0f);
    EXPECT_NEAR(g_faces[3].texV, 0.02f, 1e-6f);  // the filter's texture slides each frame
    EXPECT_EQ(g_faces[1].pMaterial, simCamera_pFlashMaterial);
    EXPECT_EQ(g_faces[1].color, 0xFFFF8000u);
    EXPECT_EQ(g_faces[2].pMaterial, simCamera_pFadeMaterial);
    EXPECT_EQ(g_faces[2].color, 0xC8C8C8C8u);
}

// --- following ------------------------------------------------------------------

TEST_F(SimCameraTest, ZoomStepMovesDistanceAtItsSpeedAndKeepsFov)
{
    cam->distance = 300.0f;
    cam->SetDesiredDistance(500.0f);
    cam->SetTargetFov(400.0f);
    cam->ZoomStep(0.1f);
    EXPECT_EQ(cam->fov, 360.0f);
    EXPECT_FLOAT_EQ(cam->distance, 400.0f);
    cam->ZoomStep(0.5f);
    EXPECT_FLOAT_EQ(cam->distance, 500.0f);
    EXPECT_TRUE(cam->flags & SIMCAMERA_FLAG_ZOOMSTEP);
    cam->ZoomStep(0.1f);
    EXPECT_FALSE(cam->flags & SIMCAMERA_FLAG_ZOOMSTEP);
    cam->SetTargetFov(-5.0f);
    cam->ZoomStep(0.1f);
    EXPECT_EQ(cam->fov, 0.0f);
}

TEST_F(SimCameraTest, OrbitDistanceFollowsPitchWithinItsRange)
{
    GameThing t;
    Place(&t, 0, 0, 0);
    cam->SetTarget(&t);
    cam->SetDistanceScale(0.5f);
    struct Case {
        float pitchSpeed;
        float pitch;
        float desired;
    } cases[] = {{-180.0f, 280.0f, 256.0f}, {180.0f, 340.0f, 150.0f}};
    for (const Case& c : cases) {
        cam->angles.pitch = 310.0f;
        cam->pitchSpeed = c.pitchSpeed;
        RealFrame(1000);
        cam->UpdateThirdPerson();
        EXPECT_FLOAT_EQ(cam->angles.pitch, c.pitch);
        EXPECT_NEAR(cam->desiredDistance, c.desired, 0.01f);
    }
    // The camera sits behind the look point by the distance.
    cam->pitchSpeed = 0.0f;
    cam->UpdateThirdPerson();
    EXPECT_NEAR(cam->lookPoint.z, 128.0f, 1e-4f);
    EXPECT_NEAR(mathVector_Distance3(cam->position, cam->lookPoint), cam->distance, 0.1f);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(SimCameraTest, NearFocusChangeGlidesFarOneJumps)
{
    GameThing a, nearThing, farThing;
    Place(&a, 0, 0, 0);
    Place(&nearThing, 1000, 0, 0);
    Place(&farThing, 2000, 0, 0);
    cam->SetTarget(&a);
    cam->SetTarget(&nearThing);
    EXPECT_EQ(cam->targetBlendTime, 100);
    RealFrame(50);
    cam->UpdateThirdPerson();  // t = 0 at the first step
    EXPECT_NEAR(cam->lookPoint.x, 0.0f, 1e-3f);
    cam->UpdateThirdPerson();  // t = 0.5
    EXPECT_NEAR(cam->lookPoint.x, 500.0f, 1e-2f);
    cam->UpdateThirdPerson();
    EXPECT_NEAR(cam->lookPoint.x, 1000.0f, 1e-2f);

    cam->SetTarget(&farThing);  // 1000.1 away would glide no more than this one
    EXPECT_EQ(cam->targetBlendTime, 100);
    Place(&farThing, 3000, 0, 0);
    cam->SetTarget(&nearThing);
    cam->SetTarget(&farThing);
    EXPECT_EQ(cam->targetBlendTime, 0);
    cam->UpdateThirdPerson();
    EXPECT_NEAR(cam->lookPoint.x, 3000.0f, 1e-2f);
}

TEST_F(SimCameraTest, AutomaticSlewWaitsTurnsAndIsCancelledByHand)
{
    gameOptions.flags[0] |= GAMEOPTIONS_AUTOSLEW;
    GameThing t;
    Place(&t, 0, 0, 0, 0.0f);
    cam->SetTarget(&t);
    cam->angles.pitch = 330.0f;
    cam->angles.yaw = 0.0f;
    Frames(1, 100);  // the camera faces +y with the target
    Place(&t, 0, 0, 0, 90.0f);
    Frames(5, 100);  // the turn is seen, then half a second of waiting
    EXPECT_NEAR(cam->angles.yaw, 0.0f, 1e-3f);
    Frames(8, 100);  // past the 1 s delay: slewing
    EXPECT_GT(cam->angles.yaw, 0.01f);
    EXPECT_LT(cam->angles.yaw, 45.0f);
    Frames(20, 100);
    EXPECT_NEAR(cam->angles.yaw, 90.0f, 0.5f);
    EXPECT_EQ(cam->bSlewDone, 1u);

    // A manual turn cancels a slew until the target turns again.
    Place(&t, 0, 0, 0, 180.0f);
    Frames(1, 100);
    cam->AddYaw(1.0f);
    Frames(1, 100);
    cam->ResetPitchYaw();
    const float yaw = cam->angles.yaw;
    Frames(40, 100);
    EXPECT_NEAR(cam->angles.yaw, yaw, 1e-3f);
}

TEST_F(SimCameraTest, ModeChangesAndTheirRefusals)
{
    GameActor actor;
    Place(&actor, 0, 0, 0, 45.0f);
    simControl_pCurrentControl = &actor;

    // Outside modes 4 and 5 the end of a cutscene changes nothing.
    cam->mode = SIMCAMERA_MODE_FREE;
    cam->EndCutscene(0);
    EXPECT_EQ(cam->mode, static_cast<uint32_t>(SIMCAMERA_MODE_FREE));

    actor.actorFlags |= 0x10000000;
    cam->SetFirstPerson();
    EXPECT_EQ(cam->mode, static_cast<uint32_t>(SIMCAMERA_MODE_FREE));
    actor.actorFlags = 0;
    cam->SetFirstPerson();
    EXPECT_EQ(cam->mode, static_cast<uint32_t>(SIMCAMERA_MODE_FIRSTPERSON));
    EXPECT_TRUE(actor.renderFlags & 0x80);

    cam->BeginCutscene(0);
    EXPECT_EQ(cam->mode, static_cast<uint32_t>(SIMCAMERA_MODE_SHOT));
    EXPECT_TRUE(cam->pRenderCamera->flags & 1u);
    cam->EndCutscene(0);
    EXPECT_EQ(cam->mode, static_cast<uint32_t>(SIMCAMERA_MODE_THIRDPERSON));
    EXPECT_EQ(cam->pTarget, &actor);
    EXPECT_FALSE(actor.renderFlags & 0x80);
    EXPECT_FALSE(cam->pRenderCamera->flags & 1u);
    EXPECT_FLOAT_EQ(cam->angles.pitch, 330.0f);
    EXPECT_NEAR(cam->angles.yaw, 45.0f, 0.05f);
    EXPECT_EQ(cam->distance, cam->minDistance);

    cam->ForgetThing(&actor);
    EXPECT_EQ(cam->pTarget, nullptr);
    Frames(1, 16);  // no target: nothing moves, nothing is read
}

// --- paths ----------------------------------------------------------------------

class SimCameraPathTest : public SimCameraTest {
protected:
    void SetUp() override
    {
        SimCameraTest::SetUp();
        ASSERT_TRUE(tree.WriteText("Paths\\keep.txt", ""));
        stdFile_Startup();
        ASSERT_EQ(stdFile_SetRoot(1, tree.Path().c_str(), 1), 1);
    }
    void TearDown() override
    {
        platFile_ClearFailure();
        stdFile_Shutdown();
        SimCameraTest::TearDown();
    }
    void Key(float x, float y, float z, float yaw)
    {
        cam->position = {x, y, z};
        cam->angles = {0, 0, yaw};
        ASSERT_EQ(cam->AddKeyframe(), 1);
    }
    TempDataTree tree;
};

TEST_F(SimCameraPathTest, PlaybackPassesKeyframesEndsOnceAndRests)
{
    Key(0, 0, 0, 350.0f);
    Key(100, 0, 0, 10.0f);
    Key(200, 0, 0, 10.0f);
    EXPECT_FLOAT_EQ(cam->pathLength, 200.0f);
    EXPECT_FLOAT_EQ(cam->aKeyframes[1].start, 100.0f);
    ASSERT_EQ(cam->PlayLoadedPath(7, 100.0f, 0, 0, 80.0f), 1);
    EXPECT_EQ(cam->mode, static_cast<uint32_t>(SIMCAMERA_MODE_PATH));

    RealFrame(500);
    cam->UpdatePath();  // half way to keyframe 1: the yaw crosses 0, not back through 180
    // The first segment starts at rest and leaves along the path: 200 u^2 - 100 u^3.
    EXPECT_NEAR(cam->position.x, 37.5f, 0.01f);
    const float yaw = mathAngle_Wrap180(cam->angles.yaw);
    EXPECT_GT(yaw, -10.0f);
    EXPECT_LT(yaw, 10.0f);
    RealFrame(500);
    cam->UpdatePath();
    EXPECT_NEAR(cam->position.x, 100.0f, 1e-3f);
    EXPECT_NEAR(cam->angles.yaw, 10.0f, 1e-3f);
    RealFrame(1500);
    cam->UpdatePath();
    EXPECT_EQ(cam->position.x, 200.0f);
    const float restTime = cam->pathTime;
    RealFrame(500);
    cam->UpdatePath();
    EXPECT_EQ(cam->pathTime, restTime);  // the end is told once; the camera rests
    EXPECT_EQ(cam->mode, static_cast<uint32_t>(SIMCAMERA_MODE_PATH));
}

TEST_F(SimCameraPathTest, OneKeyframeEndsOnTheFirstFrameAndEmptyPathDoesNotPlay)
{
    EXPECT_EQ(cam->PlayLoadedPath(0, 100.0f, 0, 0, 80.0f), 0);
    Key(5, 6, 7, 30.0f);
    cam->position = {};
    ASSERT_EQ(cam->PlayLoadedPath(0, 100.0f, 0, 0, 80.0f), 1);
    RealFrame(16);
    cam->UpdatePath();
    EXPECT_EQ(cam->position.x, 5.0f);
    EXPECT_EQ(cam->matrix.pos.z, 7.0f);
}

TEST_F(SimCameraPathTest, ZeroLengthSegmentIsSkipped)
{
    Key(0, 0, 0, 0);
    Key(0, 0, 0, 0);
    Key(100, 0, 0, 0);
    EXPECT_EQ(cam->aKeyframes[0].timeScale, 0.0f);  // left as it was
    EXPECT_EQ(cam->aKeyframes[0].p1.x, 0.0f);
    ASSERT_EQ(cam->PlayLoadedPath(0, 100.0f, 0, 0, 80.0f), 1);
    RealFrame(500);
    cam->UpdatePath();
    EXPECT_EQ(cam->curKeyframe, 1u);
    EXPECT_NEAR(cam->position.x, 56.25f, 0.01f);  // 50 u + 200 u^2 - 150 u^3
}

TEST_F(SimCameraPathTest, EditorAddsInsertsDeletesSelects)
{
    Key(0, 0, 0, 0);
    Key(100, 0, 0, 0);
    ASSERT_EQ(cam->SelectKeyframe(0), 1);
    cam->position = {50, 10, 0};
    ASSERT_EQ(cam->InsertKeyframe(), 1);
    ASSERT_EQ(cam->numKeyframes, 3u);
    EXPECT_EQ(cam->aKeyframes[1].position.x, 50.0f);
    EXPECT_EQ(cam->aKeyframes[2].position.x, 100.0f);
    EXPECT_EQ(cam->curKeyframe, 1u);

    EXPECT_EQ(cam->SelectKeyframe(5), 0);
    EXPECT_EQ(cam->curKeyframe, 1u);
    ASSERT_EQ(cam->DeleteKeyframe(), 1);
    EXPECT_EQ(cam->numKeyframes, 2u);
    EXPECT_FLOAT_EQ(cam->pathLength, 100.0f);
    EXPECT_EQ(cam->position.x, 100.0f);  // the keyframe now at the index is taken

    ASSERT_EQ(cam->SelectKeyframe(2), 1);  // the end of the path
    EXPECT_EQ(cam->DeleteKeyframe(), 0);

    cam->ClearPath();
    for (uint32_t i = 0; i < SIMCAMERA_MAX_KEYFRAMES; ++i) Key(static_cast<float>(i), 0, 0, 0);
    EXPECT_EQ(cam->AddKeyframe(), 0);
    ASSERT_EQ(cam->SelectKeyframe(3), 1);
    EXPECT_EQ(cam->InsertKeyframe(), 0);
    EXPECT_EQ(cam->numKeyframes, SIMCAMERA_MAX_KEYFRAMES);
}

// A speed the path cannot play at is refused before the path is read: the
// camera stays in its mode, and a path already playing plays on.
TEST_F(SimCameraPathTest, SpeedsNoPathPlaysAtAreRefused)
{
    Key(0, 0, 0, 0);
    Key(100, 50, 0, 90);
    ASSERT_EQ(cam->WritePath("short"), 1);
    SimCamera other;
    const uint32_t mode = other.mode;
    for (float speed : {std::nanf(""), 0.0f, -50.0f, INFINITY, -INFINITY}) {
        EXPECT_EQ(other.PlayPath(0, "short", speed, 0, 0, 80.0f), 0) << speed;
        EXPECT_EQ(other.mode, mode) << speed;
        EXPECT_EQ(other.numKeyframes, 0u) << speed;
    }
    ASSERT_EQ(other.PlayPath(0, "short", 100.0f, 0, 0, 80.0f), 1);
    EXPECT_EQ(other.PlayLoadedPath(0, std::nanf(""), 0, 0, 80.0f), 0);
    EXPECT_EQ(other.mode, SIMCAMERA_MODE_PATH);
    EXPECT_EQ(other.pathSpeed, 100.0f);
    EXPECT_TRUE(simCamera_IsPathSpeed(0.5f));
}

TEST_F(SimCameraPathTest, WrittenPathReadsBackAndPlays)
{
    Key(0, 0, 0, 0);
    Key(100, 50, 0, 90);
    Key(200, 0, 20, 180);
    ASSERT_EQ(cam->WritePath("tour"), 1);
    EXPECT_FALSE(platFile_Exists((tree.Path() + "/Paths/tour.tmp").c_str()));

    SimCamera other;
    ASSERT_EQ(other.PlayPath(3, "tour", 100.0f, 0, 0, 60.0f), 1);
    EXPECT_EQ(other.numKeyframes, 3u);
    EXPECT_EQ(other.pathLength, cam->pathLength);
    EXPECT_EQ(std::memcmp(other.aKeyframes, cam->aKeyframes, 3 * sizeof(SimCameraKeyframe)), 0);
    EXPECT_EQ(other.fov, 60.0f);

    // A failed write leaves the old file whole.
    cam->ClearPath();
    Key(9, 9, 9, 9);
    platFile_InjectFailure(PLATFILE_OP_RENAME, 0, true);
    EXPECT_EQ(cam->WritePath("tour"), 0);
    platFile_ClearFailure();
    ASSERT_EQ(other.ReadPath("tour"), 1);
    EXPECT_EQ(other.numKeyframes, 3u);

    // An empty path is not written: the reader would refuse the file, and the
    // path that played is kept.
    cam->ClearPath();
    EXPECT_EQ(cam->WritePath("tour"), 0);
    EXPECT_EQ(cam->WritePath("empty"), 0);
    EXPECT_FALSE(platFile_Exists((tree.Path() + "/Paths/empty").c_str()));
    ASSERT_EQ(other.ReadPath("tour"), 1);
    EXPECT_EQ(other.numKeyframes, 3u);
}

TEST_F(SimCameraPathTest, BadFilesAndNamesAreRefusedAndThePathKept)
{
    Key(1, 2, 3, 0);
    Key(4, 5, 6, 0);
    std::vector<CamPathKeyframe> one = {camPathWriter_Keyframe(0, 0, 7, 7, 7, 0, 0, 0)};
    std::vector<CamPathKeyframe> two = {one[0], one[0]};
    std::vector<uint8_t> cut = camPathWriter_Build(2, 0.0f, two);
    cut.resize(cut.size() - 10);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    std::vector<CamPathKeyframe> nanAt = two, infCurve = two, nanYaw = two;
    nanAt[1].words[2] = nan;    // position x
    infCurve[0].words[7] = inf;  // first position coefficient, z
    nanYaw[1].words[16] = nan;   // yaw
    // 20 units apart, and two million.
    const std::vector<CamPathKeyframe> apart = {one[0], camPathWriter_Keyframe(0, 0, 27, 7, 7, 0, 0, 0)};
    const std::vector<CamPathKeyframe> farApart = {one[0], camPathWriter_Keyframe(0, 0, 7, 2.0e6f + 7, 7, 0, 0, 0)};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"zero", camPathWriter_Build(0, 0.0f, {})},
        {"many", camPathWriter_Build(129, 0.0f, std::vector<CamPathKeyframe>(129, one[0]))},
        {"short", cut},
        {"stub", {1, 0}},
        {"nanlength", camPathWriter_Build(2, nan, two)},
        {"inflength", camPathWriter_Build(2, inf, two)},
        {"negative", camPathWriter_Build(2, -1.0f, two)},
        {"nanposition", camPathWriter_Build(2, 10.0f, nanAt)},
        {"infcurve", camPathWriter_Build(2, 10.0f, infCurve)},
        {"nanangle", camPathWriter_Build(2, 10.0f, nanYaw)},
        // Lengths past what the keyframes cover, or past any level, would
        // hold the camera for hours or for ever.
        {"pastkeyframes", camPathWriter_Build(2, 30.0f, apart)},
        {"absurd", camPathWriter_Build(2, 3.0e38f, apart)},
        {"pastlevels", camPathWriter_Build(2, 2.0e6f, farApart)},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(tree.Write(std::string("Paths\\") + c.name, c.bytes));
        EXPECT_EQ(cam->ReadPath(c.name), 0) << c.name;
        EXPECT_EQ(cam->numKeyframes, 2u) << c.name;
        EXPECT_EQ(cam->aKeyframes[1].position.x, 4.0f) << c.name;
    }
    // A length the keyframes cover, or a little short of it, plays.
    for (const float length : {20.0f, 15.0f}) {
        ASSERT_TRUE(tree.Write("Paths\\within", camPathWriter_Build(2, length, apart)));
        SimCamera other;
        EXPECT_EQ(other.ReadPath("within"), 1) << length;
        EXPECT_EQ(other.pathLength, length);
    }
    ASSERT_TRUE(tree.Write("secret", camPathWriter_Build(1, 0.0f, one)));
    for (const char* name : {"..\\secret", "../secret", "a/b", "a\\b", "", "C:secret", "missing"}) {
        EXPECT_EQ(cam->ReadPath(name), 0) << name;
        EXPECT_EQ(cam->WritePath(name), name == std::string("missing") ? 1 : 0) << name;
    }
    EXPECT_EQ(cam->PlayPath(0, "nothing", 100.0f, 0, 0, 80.0f), 0);
    EXPECT_EQ(cam->mode, static_cast<uint32_t>(SIMCAMERA_MODE_SHOT));  // the cutscene was entered
}

// --- cutscene shots -------------------------------------------------------------

class SimCameraShotTest : public SimCameraTest {
protected:
    void SetUp() override
    {
        SimCameraTest::SetUp();
        gameThing_Startup();
        for (GameThing* t : {&a, &b}) {
            t->radius = 50.0f;
            t->AssignGUID();
        }
        Place(&a, 0, 0, 0);
        Place(&b, 200, 0, 0);
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        cam.reset();
        gameThing_Shutdown();
        SimCameraTest::TearDown();
    }
    GameThing a, b;
};

TEST_F(SimCameraShotTest, OpeningShotGlidesToItsFraming)
{
    cam->position = {0, -1000, 500};
    cam->SetupCutscene(&a, nullptr, 0);
    ASSERT_EQ(cam->mode, static_cast<uint32_t>(SIMCAMERA_MODE_SHOT));
    EXPECT_EQ(cam->shotType, 6u);
    EXPECT_NEAR(cam->position.y, -1000.0f, 0.01f);  // the glide starts where the camera was
    const SimCameraShotSetup& s = cam->aShotSetups[6];
    ASSERT_EQ(s.bValid, 1u);
    EXPECT_EQ(s.fov, 60.0f);
    // One target: a = 50 x 1.25; the far and near distances come from tan(30 / 1.33).
    const float t22 = mathTrig_Tan(22.556391f);
    EXPECT_NEAR(s.farDistance, 62.5f / (2 * t22), 1e-3f);
    EXPECT_NEAR(s.nearDistance, 62.5f * 0.25f / (2 * t22), 1e-3f);
    EXPECT_NEAR(s.distances[2], s.nearDistance + 0.75f * (s.farDistance - s.nearDistance), 1e-3f);
    Frames(3, 50);
    EXPECT_EQ(cam->shotTimeLeft, 0);
    Frames(1, 16);
    EXPECT_FLOAT_EQ(cam->fov, 60.0f);
    EXPECT_NEAR(mathVector_Distance3(cam->position, cam->shotEyeEnd), 0.0f, 1e-3f);
    EXPECT_NEAR(mathVector_Distance3(cam->lookPoint, cam->shotLookEnd), 0.0f, 1e-3f);
    // The camera looks at the look point.
    Vector3 toLook;
    mathVector_Subtract3(&toLook, cam->lookPoint, cam->position);
    mathVector_Normalize3(&toLook);
    EXPECT_GT(mathVector_Dot3(toLook, cam->matrix.y), 0.999f);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(SimCameraShotTest, SetupsAreReusedUntilATargetMoves)
{
    cam->SetupCutscene(&a, &b, 0);
    cam->SetShot(4, 2, 1, 0, 0, 0);
    cam->aShotSetups[4].fov = 33.0f;  // marks the setup: a recompute puts 45 back
    cam->SetShot(4, 2, 1, 0, 0, 0);
    EXPECT_EQ(cam->aShotSetups[4].fov, 33.0f);
    Place(&a, 1.5f, 0, 0);
    cam->SetShot(4, 2, 1, 0, 0, 0);
    EXPECT_EQ(cam->aShotSetups[4].fov, 45.0f);
    EXPECT_EQ(cam->aShotSetups[4].posA.x, 1.5f);
}

TEST_F(SimCameraShotTest, DistanceMirrorAndHeightPlaceTheEye)
{
    cam->SetupCutscene(&a, &b, 0);
    const SimCameraShotSetup& s = cam->aShotSetups[4];
    // Index 4 of a quarter pattern: twice the far distance, the look point held at the far one.
    cam->SetShot(4, 2, 4, 0, 0, 0);
    EXPECT_NEAR(mathVector_Distance3(cam->position, cam->lookPoint), 2.0f * s.farDistance, 1e-2f);
    EXPECT_NEAR(mathVector_Distance3(cam->lookPoint, s.lookFar), 0.0f, 1e-3f);

    Vector3 side;
    mathVector_Subtract3(&side, cam->position, cam->lookPoint);
    cam->SetShot(4, 2, 4, 1, 0, 0);
    Vector3 mirrored;
    mathVector_Subtract3(&mirrored, cam->position, cam->lookPoint);
    EXPECT_LT(side.x * mirrored.x + side.y * mirrored.y, 0.0f);

    cam->SetShot(4, 0, 2, 0, 0, 0);
    const float low = cam->position.z - cam->lookPoint.z;
    cam->SetShot(4, 4, 2, 0, 0, 0);
    const float high = cam->position.z - cam->lookPoint.z;
    EXPECT_LT(low, 0.0f);  // variant 0 looks up
    EXPECT_GT(high, 0.0f);
}

TEST_F(SimCameraShotTest, RefusalsAndDegenerateTargets)
{
    // A cutscene without targets and values out of the tables frame nothing.
    cam->BeginCutscene(0);
    const Vector3 before = cam->position;
    cam->SetShot(4, 2, 1, 0, 0, 0);
    EXPECT_EQ(cam->shotType, 0u);
    cam->SetupCutscene(&a, nullptr, 0);
    const std::array<uint32_t, 3> bad[] = {{10, 0, 0}, {1, 5, 0}, {1, 0, 5}, {255, 255, 255}};
    for (const auto& v : bad) {
        cam->SetShot(v[0], v[1], v[2], 0, 0, 0);
        EXPECT_EQ(cam->shotType, 6u);
    }
    EXPECT_EQ(stdDebug_nAssertions, 0u);
    EXPECT_NEAR(cam->position.x, before.x, 0.01f);

    // Both targets in one place, and a target with no height: no NaN camera.
    Place(&b, 0, 0, 0);
    a.radius = b.radius = 0.0f;
    cam->SetupCutscene(&a, &b, 0);
    for (uint32_t type = 1; type < SIMCAMERA_NUM_SHOTS; ++type) {
        cam->SetShot(type, 2, 2, 0, 0, 0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(std::isfinite(cam->position[i])) << type;
            EXPECT_TRUE(std::isfinite(cam->angles[i])) << type;
        }
    }
}

TEST_F(SimCameraShotTest, LostTargetsFreezeOrReduceTheShot)
{
    cam->SetupCutscene(&a, &b, 0);
    cam->SetShot(2, 2, 2, 0, 0, 0);
    cam->targetBGUID = 0x7FFF0001;  // B is gone: its number names nobody
    Frames(1, 16);
    EXPECT_EQ(cam->pTargetB, nullptr);
    cam->SetShot(2, 2, 2, 0, 0, 0);
    EXPECT_EQ(cam->aShotSetups[2].fov, 55.0f);  // still valid: nothing moved
    Place(&a, 2, 0, 0);
    cam->SetShot(2, 2, 2, 0, 0, 0);  // the recompute frames A alone
    EXPECT_EQ(cam->aShotSetups[2].fov, 45.0f);

    const Vector3 held = cam->position;
    cam->targetAGUID = 0x7FFF0002;
    Place(&a, 500, 500, 0);
    cam->SetShot(2, 2, 0, 0, 0, 0);
    Frames(2, 16);
    EXPECT_EQ(cam->position.x, held.x);  // the camera holds still
}

// A target taken out of the world into a pack (no sector) is framed as a
// missing one: no cutscene starts on it, a B of that kind leaves a one-target
// shot, and one taken mid-shot holds the camera, with no assertion.
TEST_F(SimCameraShotTest, TargetsInNoPlaceOfTheWorldAreNotFramed)
{
    b.pSector = nullptr;
    cam->SetupCutscene(&b, nullptr, 0);
    EXPECT_NE(cam->mode, static_cast<uint32_t>(SIMCAMERA_MODE_SHOT));
    cam->SetupCutscene(&a, &b, 0);
    ASSERT_EQ(cam->mode, static_cast<uint32_t>(SIMCAMERA_MODE_SHOT));
    EXPECT_EQ(cam->pTargetB, nullptr);

    cam->SetShot(2, 2, 2, 0, 0, 0);
    Frames(2, 16);
    const Vector3 held = cam->position;
    a.pSector = nullptr;
    Frames(3, 16);
    EXPECT_EQ(cam->position.x, held.x);
    EXPECT_EQ(cam->position.y, held.y);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

}  // namespace
