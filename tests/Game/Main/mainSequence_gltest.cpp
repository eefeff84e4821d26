// The running game on the sample data tree, in this process and through the
// OpenGL driver: started as the README's run command starts it, with "-auto" its first
// frames enter the first location of the sample chronicle, and the frame read
// back through the driver shows the room's lit, textured surfaces where the
// world camera looks, with the torch burning on the far wall.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <chrono>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Game/AI/aiMain.h"
#include "Game/Gamelib/gameThing.h"

#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameContainer.h"
#include "Game/Gamelib/gameMotion.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Main/mainSequence.h"
#include "Game/Sim/simCamera.h"
#include "Game/UI/cuiMap.h"
#include "UI/uiFloatText.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cuiCharacter.h"
#include "Game/Codex/codexMain.h"
#include "Game/RPG/rpgClan.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Sim/simParticle.h"
#include "Game/RPG/rpgConversation.h"
#include "Game/RPG/rpgQuest.h"
#include "Game/RPG/rpgRollover.h"
#include "Game/RPG/rpgText.h"
#include "Game/UI/cuiConversation.h"
#include "Game/UI/cuiEffects.h"
#include "Game/UI/cuiEscapeMenu.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/UI/cuiQuest.h"
#include "Gameutil/gameutilTemplate.h"
#include "Game/UI/cuiRead.h"
#include "Game/RPG/rpgBuySell.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiBuySell.h"
#include "Game/UI/cuiDiscipline.h"
#include "Game/UI/cuiInventory.h"
#include "Game/UI/cuiElements.h"
#include "Game/Gamelib/gameItem.h"
#include "UI/uiButton.h"
#include <initializer_list>
#include <cstdlib>
#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameString.h"
#include "platform/platFile.h"
#include "Game/UI/cuiMainMenu.h"
#include "Game/UI/cuiSubtitle.h"
#include "Game/UI/cuiSpLoadSave.h"
#include "UI/uiMenu.h"
#include "UI/uiScrollBar.h"
#include "UI/uiTextListBox.h"
#include "base/stdClock.h"
#include "Game/World/worldEffects.h"
#include "Render/renderKeyframe.h"
#include "Render/renderModel.h"
#include "Render/rasterLib.h"
#include "Render/renderCamera.h"
#include "UI/uiCursor.h"
#include "UI/uiImageArray.h"
#include "UI/uiMain.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "Game/Gamelib/gameWeapon.h"
#include "math/mathMisc.h"
#include "math/mathVector.h"
#include "platform/platInput.h"
#include "platform/platTime.h"
#include "Render/renderMain.h"
#include "Render/renderOptions.h"
#include "base/stdDebug.h"
#include "base/stdFont.h"
#include "base/stdIni.h"
#include "base/stdPlatform.h"
#include "platform/platWindow.h"
#include "support/testSandbox.h"
#include "support/sampleData.h"
#include "support/testFrame.h"
#include "support/testGame.h"
#include "support/testTempDir.h"

namespace {

using Frame = TestFrame;

Frame ReadFrame() { return testFrame_Read(); }

bool Lit(uint32_t c)
{
    return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) > 24;
}

}  // namespace

// The program's start-up with the command line that the run script gives
// it and "-auto", which goes from the title straight into a new game, on a
// copy of the sample data tree.
class RunningGame : public testing::Test {
protected:
    void SetUp() override
    {
        if (!getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
        const std::string copyError = sampleData_CopyTree(dir.Path());
        ASSERT_TRUE(copyError.empty()) << copyError;
        cwd = std::make_unique<TestScopedCwd>(dir.Path());
        StdIni::SetFilePath(dir.File("lirenne.ini").c_str());
        stdDebug_nAssertions = 0;
        // The shared generator as a program starts with it: what the earlier
        // tests of the run drew must not change this game's dice.
        mathMisc_SRand(1);
        mathMisc_dwRandomState = 0;
        ASSERT_TRUE(platWindow_RegisterClass(MAINPLATFORM_CLASS_NAME, mainPlatform_WindowProc));
        mainPlatform_ResetStartup();
        mainPlatform_ParseCommandLine("-chron sample.ksc -auto -window -nocutscenes -nosound");
        mainPlatform_SetDefaultChronicle();
        renderOptions.screenWidth = 320;
        renderOptions.screenHeight = 240;
        renderOptions.savedScreenWidth = 320;
        renderOptions.savedScreenHeight = 240;
        mainPlatform_hWnd = platWindow_Create(MAINPLATFORM_CLASS_NAME, 0, 0, 320, 240);
        ASSERT_NE(mainPlatform_hWnd, nullptr);
        stdPlatform_SetMainWindow(mainPlatform_hWnd);
        mainSequence = MainSequence{};
        mainSequence_bootStage = MAINSEQUENCE_BOOT_START;
        ASSERT_EQ(mainSequence.Startup(), 1);
        bStarted = true;
    }
    void TearDown() override
    {
        if (!bStarted) return;
        mainSequence.Shutdown();
        platWindow_Shutdown();
        mainPlatform_hWnd = nullptr;
        mainPlatform_bChronicleArg = 0;  // no later test of the process starts this chronicle
        StdIni::SetFilePath(testSandbox_IniPath());
        platTime_SetSource(nullptr);
        EXPECT_EQ(stdDebug_nAssertions, 0u);
    }

    TestTempDir dir;
    std::unique_ptr<TestScopedCwd> cwd;
    bool bStarted = false;
};

TEST_F(RunningGame, TheSampleChronicleShowsItsFirstRoomLitAndTextured)
{
    // The first frame opens the game and, for "-auto", asks for the new game, which starts
    // the chronicle at its end; the next frames draw the location.
    for (int i = 0; i < 3; ++i) mainSequence.Frame(0);
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_GAME);
    EXPECT_EQ(mainSequence.bSceneActive, 1u);
    ASSERT_EQ(gameChronicle.bActive, 1u);
    EXPECT_EQ(gameChronicle.curLocation, 0u);
    GameWorld* hall = gameChronicle.GetWorld(0);
    ASSERT_NE(hall, nullptr);
    ASSERT_NE(simCamera_pWorldCamera, nullptr);
    // The camera looks after the party's lead, who stands in the hall.
    EXPECT_EQ(simCamera_pWorldCamera->pInSector, &hall->aSectors[0]);
    ASSERT_NE(rpgParty.pCurrent, nullptr);
    EXPECT_EQ(simCamera_pWorldCamera->pTarget, rpgParty.pCurrent);
    EXPECT_NE(mainSequence_frameSteps & MAINSEQUENCE_FRAME_WORLD, 0u);

    const Frame f = ReadFrame();
    ASSERT_GT(f.width, 0u);
    if (getenv("CORVANE_DUMP_FRAME")) {
        FILE* out = std::fopen(getenv("CORVANE_DUMP_FRAME"), "wb");
        if (out) {
            std::fprintf(out, "P6\n%u %u\n255\n", f.width, f.height);
            for (uint32_t c : f.rgb) {
                const unsigned char px[3] = {static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 8),
                                             static_cast<unsigned char>(c)};
                std::fwrite(px, 1, 3, out);
            }
            std::fclose(out);
        }
    }
    // The camera stands inside the hall, so walls, floor and ceiling fill the
    // whole frame: nearly every pixel is lit, and the stone's two shades of
    // its checkered texture both show.
    size_t lit = 0;
    std::set<uint32_t> colours;
    for (uint32_t c : f.rgb) {
        if (Lit(c)) ++lit;
        colours.insert(c);
    }
    EXPECT_GT(lit, f.rgb.size() * 9 / 10) << lit << " of " << f.rgb.size();
    EXPECT_GT(colours.size(), 20u);

    // The torch on the far wall burns: its fire is in the active list with
    // live flames, which show warm in the frame, and the spell's beam runs
    // between its two stones.
    const SimEmitter* fire = nullptr;
    const SimEmitter* beam = nullptr;
    for (GameThing* t = hall->pWorldThings; t; t = t->pNextInWorld) {
        if (!t->pEmitter) continue;
        if (t->pEmitter->GetType() == EMITTER_TYPE_FIRE) fire = t->pEmitter;
        if (t->pEmitter->GetType() == EMITTER_TYPE_BEAM) beam = t->pEmitter;
    }
    ASSERT_NE(fire, nullptr);
    ASSERT_NE(beam, nullptr);
    EXPECT_TRUE(fire->bActive);
    EXPECT_TRUE(beam->bActive);
    size_t warm = 0;
    for (uint32_t c : f.rgb) {
        if (((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 100 && (c & 0xFF) < 120) ++warm;
    }
    // How many flames stand in one small frame follows the shared random
    // generator, which the tests run before this one have moved on.
    EXPECT_GT(warm, 0u);

    // A barrel struck hard enough bursts: its staves fly up, the blast
    // scorches the floor and wall beside it, and the broken shell swells,
    // fades and goes within the second.
    GameContainer* barrel = nullptr;
    for (GameThing* t = hall->pWorldThings; t; t = t->pNextInWorld)
        if (t->type == THING_TYPE_CONTAINER && !std::strcmp(t->templateName, "barrel"))
            barrel = static_cast<GameContainer*>(t);
    ASSERT_NE(barrel, nullptr);
    auto countDecals = [] {
        size_t n = 0;
        for (const WorldDecal& d : worldEffects_aDecals) n += d.link.word0 ? 1 : 0;
        return n;
    };
    const size_t decalsBefore = countDecals();
    barrel->Damage(100.0f);
    EXPECT_TRUE(barrel->IsDestroyed());
    mainSequence.Frame(0);
    uint32_t burstGuid = 0;
    size_t staves = 0;
    for (GameThing* t = hall->pWorldThings; t; t = t->pNextInWorld) {
        if (!std::strcmp(t->templateName, "barrel_burst")) burstGuid = t->guid;
        if (!std::strcmp(t->templateName, "barrel_stave")) {
            ++staves;
            EXPECT_TRUE(t->IsMoving());
            EXPECT_GT(t->expireTime, 0u);
        }
    }
    ASSERT_NE(burstGuid, 0u);
    EXPECT_EQ(staves, 6u);
    EXPECT_GT(countDecals(), decalsBefore);
    float lastAlpha = 1.0f;
    for (int i = 0; i < 300 && gameThing_FindByGUID(burstGuid); ++i) {
        GameThing* burst = gameThing_FindByGUID(burstGuid);
        if (burst->pRenderModel) lastAlpha = burst->pRenderModel->fAlpha;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        mainSequence.Frame(0);
    }
    EXPECT_EQ(gameThing_FindByGUID(burstGuid), nullptr);
    EXPECT_LT(lastAlpha, 0.5f);
    EXPECT_EQ(stdDebug_nAssertions, 0u);

    // Through the exit to the crypt, one frame after it was taken.
    mainSequence.Jump(1, 0, 0, 0);
    mainSequence.Frame(0);
    EXPECT_EQ(gameChronicle.curLocation, 1u);
    mainSequence.Frame(0);
    const Frame g = ReadFrame();
    lit = 0;
    for (uint32_t c : g.rgb) lit += Lit(c) ? 1 : 0;
    EXPECT_GT(lit, g.rgb.size() * 9 / 10);

    // The status bar along the bottom shows a party member's health (green)
    // and blood (red), and both shrink when the player is hit.
    GamePlayer& player = *rpgParty.pCurrent;
    player.SetHealth(100.0f, 1);
    player.stats[RPG_STAT_BLOODPOOL] = 10.0f;
    player.stats[RPG_STAT_BLOOD] = 10.0f;
    ASSERT_NE(pStatusBar, nullptr);
    auto barPixels = [](const Frame& fr, bool bGreen) {
        size_t n = 0;
        for (uint32_t y = fr.height * 3 / 4; y < fr.height; ++y)
            for (uint32_t x = 0; x < fr.width; ++x) {
                const uint32_t c = fr.At(x, y), r = c >> 16 & 0xFF, gr = c >> 8 & 0xFF;
                n += bGreen ? (gr > 140 && r < 100) : (r > 150 && gr < 60);
            }
        return n;
    };
    mainSequence.Frame(0);
    const Frame full = ReadFrame();
    const size_t health = barPixels(full, true), blood = barPixels(full, false);
    EXPECT_GT(health, 100u);
    EXPECT_GT(blood, 100u);
    player.SetHealth(25.0f, 1);
    player.stats[RPG_STAT_BLOOD] = 5.0f;
    // The bars read the party in one frame and show it in the next.
    mainSequence.Frame(0);
    mainSequence.Frame(0);
    const Frame hurt = ReadFrame();
    EXPECT_NEAR(static_cast<double>(barPixels(hurt, true)), health / 4.0, health / 10.0);
    EXPECT_NEAR(static_cast<double>(barPixels(hurt, false)), blood / 2.0, blood / 10.0);
}

namespace {

uint32_t g_clockMs = 100000;
uint32_t TestClock() { return g_clockMs; }

// Frames from here on are timed by the test, from the same time in every
// run: the frame clock goes on from it, so the first frame is as long as any
// other, and what the game seeds from the hour (the shared generator, which
// the fire's particles draw on, and so which of the dice the fight gets) is
// the same in every run.
void UseTestClock()
{
    g_clockMs = 100000;
    stdClock.lastTime = g_clockMs;
    platTime_SetSource(TestClock);
}

// Where a point of the world shows through the world camera's view, in the
// 640 by 480 layout space as the cursor is placed in it.
void CursorPointOf(const Vector3& p, float* pX, float* pY)
{
    RenderCamera* rc = simCamera_GetRenderCamera();
    ASSERT_NE(rc, nullptr);
    const Matrix34& m = rc->matrix;
    const Vector3 d = {p.x - m.pos.x, p.y - m.pos.y, p.z - m.pos.z};
    Vector3 v = {mathVector_Dot3(d, m.x), mathVector_Dot3(d, m.y), mathVector_Dot3(d, m.z)};
    ASSERT_GT(v.y, 1.0f) << "the point is behind the camera";
    rc->ProjectPoints(&v, 1);
    *pX = v.x / uiMain_fScaleX;
    *pY = v.y / uiMain_fScaleY;
}

// The same point in the layout space with y upward.
void ScreenOf(const Vector3& p, float* pX, float* pY)
{
    ASSERT_NO_FATAL_FAILURE(CursorPointOf(p, pX, pY));
    *pY = 480.0f - *pY;
}

// The cursor over a world point, through the world camera's view.
void CursorOver(const Vector3& p)
{
    float x = 0.0f, y = 0.0f;
    ASSERT_NO_FATAL_FAILURE(CursorPointOf(p, &x, &y));
    uiCursor_SetPosition(x, y);
}

// The hall's shade lurks by the north wall, behind the view from the entry:
// she comes out before the cellar's doorway, ahead of the lead, and the
// cursor goes over her chest.
void CursorOverShade(GameThing* shade)
{
    shade->SetPos({226.0f, 104.0f, 0.0f});
    Vector3 at = shade->matrix.pos;
    at.z += 36.0f;
    CursorOver(at);
}

void Click(uint8_t button)
{
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = button;
    platInput_HandleEvent(e);
    e.type = SDL_MOUSEBUTTONUP;
    platInput_HandleEvent(e);
}

void LeftClick() { Click(SDL_BUTTON_LEFT); }

// Frames of 33 ms on the test clock.
void Frames(int n)
{
    for (int i = 0; i < n; ++i) {
        g_clockMs += 33;
        mainSequence.Frame(0);
    }
}

// The sample game on the test clock, three frames in: the character the
// player leads once its scene has begun, or null.
GamePlayer* LeadOnTheTestClock()
{
    UseTestClock();
    Frames(3);
    EXPECT_EQ(mainSequence.bSceneActive, 1u);
    return mainSequence.bSceneActive ? rpgParty.pCurrent : nullptr;
}

}  // namespace

// A new game of the sample chronicle starts with its character at the hall's
// entry, under control: a left click on the floor walks it there, and the
// camera goes with it.
TEST_F(RunningGame, ALeftClickWalksThePartysLeadAndTheCameraFollows)
{
    UseTestClock();
    auto frames = [](int n) {
        for (int i = 0; i < n; ++i) {
            g_clockMs += 33;
            mainSequence.Frame(0);
        }
    };
    frames(3);
    ASSERT_EQ(mainSequence.bSceneActive, 1u);
    GameWorld* hall = gameChronicle.GetWorld(0);
    ASSERT_NE(hall, nullptr);

    // The chronicle's character, from its template and sheet, leads a party of one.
    ASSERT_EQ(rpgParty.numMembers, 1u);
    GamePlayer* lead = rpgParty.pCurrent;
    ASSERT_NE(lead, nullptr);
    EXPECT_EQ(lead, rpgParty.aMembers[0]);
    EXPECT_EQ(lead->partySlot, 0);
    EXPECT_STREQ(lead->playerName, "Anna");
    EXPECT_EQ(rpgParty.cash, 250u);
    EXPECT_EQ(GetCurrentControl(), lead);
    EXPECT_NE(lead->actorState & ACTOR_STATE_SELECTED, 0u);
    EXPECT_EQ(lead->GetWorld(), hall);
    EXPECT_NEAR(lead->matrix.pos.x, 180.0f, 0.5f);
    EXPECT_NEAR(lead->matrix.pos.y, 60.0f, 0.5f);
    // The status bar shows its portrait frame.
    ASSERT_NE(pStatusBar, nullptr);
    ASSERT_NE(pStatusBar->apIndicators[0], nullptr);
    EXPECT_FALSE(pStatusBar->apIndicators[0]->IsHidden());
    EXPECT_TRUE(!pStatusBar->apIndicators[1] || pStatusBar->apIndicators[1]->IsHidden());

    ASSERT_NE(simCamera_pWorldCamera, nullptr);
    EXPECT_EQ(simCamera_pWorldCamera->pTarget, lead);
    // Ahead of her, in the open, and above the status bar on the screen:
    // nearer points lie under the bar, which takes the click.
    const Vector3 goal = {220.0f, 120.0f, 0.0f};
    CursorOver(goal);
    LeftClick();
    frames(1);
    EXPECT_EQ(lead->actionMode, ACTION_MOVE);
    for (int i = 0; i < 300 && lead->actionMode != ACTION_NONE; ++i) frames(1);
    EXPECT_EQ(lead->actionMode, ACTION_NONE);
    EXPECT_NEAR(lead->matrix.pos.x, goal.x, 10.0f);
    EXPECT_NEAR(lead->matrix.pos.y, goal.y, 10.0f);
    // The camera keeps the lead in view: it looks at where the lead went.
    frames(30);
    const Vector3 look = simCamera_pWorldCamera->lookPoint;
    EXPECT_NEAR(look.x, lead->matrix.pos.x, 16.0f);
    EXPECT_NEAR(look.y, lead->matrix.pos.y, 16.0f);

    // Saved and restored, the party comes back: its character where it stood,
    // with what it carries, the purse, and under control.
    const Vector3 saved = lead->matrix.pos;
    const int carried = lead->CountInventory();
    EXPECT_EQ(carried, 2);
    mainSequence.saveSlotRequested = 1;
    ASSERT_EQ(mainSequence.SaveGame(), 1);
    rpgParty.AddCash(-100);
    mainSequence.restoreSlotRequested = 1;
    ASSERT_EQ(mainSequence.RestoreGame(), 1);
    frames(2);
    ASSERT_EQ(rpgParty.numMembers, 1u);
    GamePlayer* back = rpgParty.pCurrent;
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->playerName, "Anna");
    EXPECT_EQ(back->GetWorld(), gameChronicle.GetWorld(0));
    EXPECT_NEAR(back->matrix.pos.x, saved.x, 0.5f);
    EXPECT_NEAR(back->matrix.pos.y, saved.y, 0.5f);
    EXPECT_EQ(back->CountInventory(), carried);
    EXPECT_EQ(rpgParty.cash, 250u);
    EXPECT_EQ(GetCurrentControl(), back);
    EXPECT_EQ(simCamera_pWorldCamera->pTarget, back);
}

namespace {

// Frames of 33 ms on the test clock.
void RunFrames(int n)
{
    for (int i = 0; i < n; ++i) {
        g_clockMs += 33;
        mainSequence.Frame(0);
    }
}

}  // namespace

// A lead who possesses the brigand steers him with the panes showing him, and
// gets control and its own panes back when the possession ends.
TEST_F(RunningGame, APossessingLeadHandsItsPanesToItsVictimAndTakesThemBack)
{
    UseTestClock();
    RunFrames(3);
    GameWorld* hall = gameChronicle.GetWorld(0);
    GamePlayer* lead = rpgParty.pCurrent;
    ASSERT_TRUE(hall && lead && lead->pAIState);
    GameActor* brigand = testGame_FindActor(hall, "brigand");
    ASSERT_TRUE(brigand && brigand->pAIState);
    ASSERT_NE(cuiChar_pMenu, nullptr);
    ASSERT_TRUE(lead->pAIState->EnterPossessing(brigand));
    EXPECT_EQ(GetCurrentControl(), brigand);
    EXPECT_EQ(cuiChar_GetDisplayedActor(), brigand);
    lead->pAIState->LeavePossessing(brigand->GetGUID());
    EXPECT_EQ(GetCurrentControl(), lead);
    EXPECT_EQ(cuiChar_GetDisplayedActor(), lead);
}

// A scene start shows the controlled character in the panes, whoever they
// showed before (a companion's sheet left up by advancement, say).
TEST_F(RunningGame, ASceneStartShowsTheControlledCharacterInThePanes)
{
    UseTestClock();
    RunFrames(3);
    GameWorld* hall = gameChronicle.GetWorld(0);
    GamePlayer* lead = rpgParty.pCurrent;
    ASSERT_TRUE(hall && lead);
    GameActor* brigand = testGame_FindActor(hall, "brigand");
    ASSERT_NE(brigand, nullptr);
    ASSERT_NE(cuiChar_pMenu, nullptr);
    cuiChar_Refresh(brigand);
    ASSERT_EQ(cuiChar_GetDisplayedActor(), brigand);
    ASSERT_EQ(mainSequence.ChangeLocation(1, 0, -1, 0), 1);
    RunFrames(1);
    ASSERT_EQ(GetCurrentControl(), lead);
    EXPECT_EQ(cuiChar_GetDisplayedActor(), lead);
}

// The cellar's brigand stands behind the doorway's wall, out of the hall's
// sight: it notices the lead in the doorway, runs up and attacks, and, with a
// class that makes a fighter afraid once a third of its health is left (the
// sample's brigand fights to the death), flees when hurt so far.
TEST_F(RunningGame, TheCellarsBrigandFightsThePartysLeadAndFleesWhenHurt)
{
    UseTestClock();
    auto frames = RunFrames;
    frames(3);
    ASSERT_EQ(mainSequence.bSceneActive, 1u);
    GameWorld* hall = gameChronicle.GetWorld(0);
    GamePlayer* lead = rpgParty.pCurrent;
    ASSERT_TRUE(hall && lead && lead->pAIState);
    GameActor* brigand = testGame_FindActor(hall, "brigand");
    ASSERT_NE(brigand, nullptr);
    ASSERT_NE(brigand->pAIState, nullptr);
    frames(30);
    EXPECT_EQ(brigand->pAIState->target, 0u);  // the lead at the entry is out of its sight
    EXPECT_EQ(brigand->pAIState->mode, AIMODE_ENEMYSEARCH);

    lead->SetPos({250.0f, 128.0f, 0.0f});  // in the doorway
    lead->UpdateFloor(1);
    auto dist = [&] {
        const float dx = lead->matrix.pos.x - brigand->matrix.pos.x, dy = lead->matrix.pos.y - brigand->matrix.pos.y;
        return std::sqrt(dx * dx + dy * dy);
    };
    for (int i = 0; i < 60 && !brigand->pAIState->target; ++i) frames(1);
    EXPECT_EQ(brigand->pAIState->target, lead->GetGUID());
    EXPECT_EQ(brigand->pAIState->mode, AIMODE_ENEMY);
    bool attacked = false;
    for (int i = 0; i < 200 && !attacked; ++i) {
        frames(1);
        // An attack within reach goes straight to its swing, which its fists
        // end at once: the AI's own record of the attack tells.
        attacked = brigand->pAIState->lastAttackTime != 0 && brigand->GetActionTarget() == lead;
    }
    EXPECT_TRUE(attacked);
    for (int i = 0; i < 100 && dist() > 60.0f; ++i) frames(1);
    EXPECT_LE(dist(), 60.0f);

    ASSERT_NE(brigand->pAIState->pClass, nullptr);
    EXPECT_EQ(brigand->pAIState->pClass->lowHealth, 0.0f);
    brigand->pAIState->pClass->lowHealth = 0.34f;
    brigand->Damage(lead, DAMAGEKIND_MELEE, DAMAGE_NORMAL, 45.0f, 1, 0);
    EXPECT_EQ(brigand->pAIState->mode, AIMODE_AFRAID);
    // It runs: how soon it is clear of her depends on the way it finds past
    // the hall's things, so it is given a few seconds.
    const float near = dist();
    for (int i = 0; i < 150 && dist() <= near + 40.0f; ++i) frames(1);
    EXPECT_GT(dist(), near + 40.0f);
}

// The crypt's acolyte knows Blood Bolt from its AI class: once it has the
// lead in sight and in reach it casts the bolt at her and pays its blood.
TEST_F(RunningGame, TheCryptsAcolyteCastsItsBloodBoltAtTheLead)
{
    UseTestClock();
    RunFrames(3);
    ASSERT_EQ(mainSequence.bSceneActive, 1u);
    ASSERT_EQ(mainSequence.ChangeLocation(1, 0, -1, 0), 1);
    RunFrames(3);
    GameWorld* crypt = gameChronicle.GetWorld(1);
    GamePlayer* lead = rpgParty.pCurrent;
    ASSERT_TRUE(crypt && lead && lead->pWorld == crypt);
    GameActor* acolyte = testGame_FindActor(crypt, "acolyte");
    ASSERT_TRUE(acolyte && acolyte->pAIState);
    RpgDisciplineInstance* bolt = acolyte->FindDiscipline("bloodbolt");
    ASSERT_NE(bolt, nullptr);  // its class taught it
    const float blood = acolyte->stats[RPG_STAT_BLOOD];
    ASSERT_GE(blood, 3.0f);
    // The niche's door is opened first, as a click on it would.
    GameThing* door = nullptr;
    for (GameThing* t = crypt->pWorldThings; t; t = t->pNextInWorld)
        if (!std::strcmp(t->templateName, "door")) door = t;
    ASSERT_NE(door, nullptr);
    ASSERT_TRUE(door->MoveToFrame(1, 1000.0f, 0));
    for (int i = 0; i < 30 && door->IsMoving(); ++i) RunFrames(1);
    ASSERT_FALSE(door->IsMoving());
    lead->SetPos({230.0f, 100.0f, 0.0f});  // in sight through the niche's opening, in reach
    lead->UpdateFloor(1);
    for (int i = 0; i < 300 && acolyte->stats[RPG_STAT_BLOOD] >= blood; ++i) RunFrames(1);
    EXPECT_EQ(acolyte->pAIState->target, lead->GetGUID());
    EXPECT_FLOAT_EQ(acolyte->stats[RPG_STAT_BLOOD], blood - 3.0f);  // the bolt's cost at its first level
    EXPECT_GT(bolt->reloadUntil, 0u);  // cast, and reloading
}

// A hit from where it cannot see turns the brigand on the one who struck:
// it comes through the doorway after the lead.
TEST_F(RunningGame, AHitFromOutOfSightTurnsTheBrigandOnTheLead)
{
    UseTestClock();
    auto frames = RunFrames;
    frames(3);
    GameWorld* hall = gameChronicle.GetWorld(0);
    GamePlayer* lead = rpgParty.pCurrent;
    ASSERT_TRUE(hall && lead);
    GameActor* brigand = testGame_FindActor(hall, "brigand");
    ASSERT_TRUE(brigand && brigand->pAIState);
    frames(10);
    ASSERT_EQ(brigand->pAIState->target, 0u);
    brigand->Damage(lead, DAMAGEKIND_MISSILE, DAMAGE_NORMAL, 5.0f, 1, 0);
    EXPECT_EQ(brigand->pAIState->target, lead->GetGUID());
    for (int i = 0; i < 150 && brigand->GetSector() != lead->GetSector(); ++i) frames(1);
    EXPECT_EQ(brigand->GetSector(), lead->GetSector());  // it came into the hall
}

namespace {

// The program's output while a test runs, taken back however the test ends
// and passed on to the real output.
class CapturedOutput {
public:
    CapturedOutput()
    {
        std::fflush(stdout);
        testing::internal::CaptureStdout();
    }
    ~CapturedOutput() { Take(); }
    const std::string& Take()
    {
        if (!bTaken) {
            std::fflush(stdout);
            text = testing::internal::GetCapturedStdout();
            bTaken = true;
            // Passed on, with whatever the test reported meanwhile.
            std::fputs(text.c_str(), stdout);
        }
        return text;
    }

private:
    std::string text;
    bool bTaken = false;
};

}  // namespace

// A left click on an enemy, to the end of the road: the brigand, once he has
// seen the lead in the cellar's doorway and come at her, is a foe to her, and
// a click on him makes her attack him and close to her weapon's reach while
// he takes her as his target; her blows are struck at her swing's key frame,
// his health falls, and he dies with his death motion, the scripts telling
// the output each step in order. Whatever the dice give, she keeps at him
// (a click again whenever her attack has ended) until he is dead.
TEST_F(RunningGame, ALeftClickOnTheBrigandFightsHimToHisDeath)
{
    CapturedOutput output;
    UseTestClock();
    int frame = 0;
    auto frames = [&frame](int n) {
        for (int i = 0; i < n; ++i) {
            g_clockMs += 33;
            mainSequence.Frame(0);
            ++frame;
        }
    };
    frames(3);
    ASSERT_EQ(mainSequence.bSceneActive, 1u);
    GameWorld* hall = gameChronicle.GetWorld(0);
    GamePlayer* lead = rpgParty.pCurrent;
    ASSERT_TRUE(hall && lead && lead == GetCurrentControl());
    GameActor* brigand = nullptr;
    for (GameThing* t = hall->pWorldThings; t; t = t->pNextInWorld)
        if (t->IsActor() && !std::strcmp(t->templateName, "brigand")) brigand = static_cast<GameActor*>(t);
    ASSERT_TRUE(brigand && brigand->pAIState);

    frames(30);
    // In the doorway, where the brigand sees her.
    lead->SetPos({250.0f, 128.0f, 0.0f});
    lead->UpdateFloor(1);

    auto dist = [&] {
        const float dx = lead->matrix.pos.x - brigand->matrix.pos.x, dy = lead->matrix.pos.y - brigand->matrix.pos.y;
        return std::sqrt(dx * dx + dy * dy);
    };
    // He sees her and comes at her; the click on him, at his middle, through
    // the camera that follows her.
    for (int i = 0; i < 150 && brigand->pAIState->target != lead->GetGUID(); ++i) frames(1);
    // She steps back into the hall, and he follows her out of the cellar.
    lead->SetPos({180.0f, 128.0f, 0.0f});
    lead->UpdateFloor(1);
    for (int i = 0; i < 150 && (brigand->GetSector() != lead->GetSector() || dist() > 100.0f); ++i) frames(1);
    bool attacking = false;
    for (int tries = 0; tries < 20 && !attacking; ++tries) {
        frames(1);
        Vector3 at = brigand->matrix.pos;
        at.z += 36.0f;
        CursorOver(at);
        LeftClick();
        frames(1);
        attacking = lead->actionMode == ACTION_ATTACK && lead->GetActionTarget() == brigand;
    }
    ASSERT_TRUE(attacking) << "the brigand at " << brigand->matrix.pos.x << "," << brigand->matrix.pos.y;
    const int attackFrame = frame;

    int reachFrame = -1, targetFrame = -1;
    const float reach = lead->pWeapon ? lead->pWeapon->CurMode().maxDistance : 40.0f;
    for (int i = 0; i < 300 && (reachFrame < 0 || targetFrame < 0); ++i) {
        frames(1);
        if (reachFrame < 0 && dist() <= reach + lead->radius + brigand->radius) reachFrame = frame;
        if (targetFrame < 0 && brigand->pAIState->target == lead->GetGUID()) targetFrame = frame;
    }
    EXPECT_GE(reachFrame, attackFrame);
    EXPECT_GT(targetFrame, 0);
    EXPECT_EQ(lead->GetActionTarget(), brigand);

    // Both have their figure and its motions, and he holds his knife.
    ASSERT_TRUE(lead->pRenderModel && lead->pMotionSet && lead->pRenderModel->pMixer);
    ASSERT_TRUE(brigand->pRenderModel && brigand->pMotionSet && brigand->pRenderModel->pMixer);
    ASSERT_NE(lead->pWeapon, nullptr);
    EXPECT_NE(brigand->pRenderModel->apSubModels[1], nullptr) << "his knife is not shown in his hand";

    const float full = brigand->health;
    int swingFrame = -1, woundFrame = -1, deathFrame = -1;
    for (int i = 0; i < 1200 && deathFrame < 0; ++i) {
        frames(1);
        if (swingFrame < 0 && lead->actionMode == ACTION_SWING) swingFrame = frame;
        if (woundFrame < 0 && brigand->health < full) woundFrame = frame;
        if (brigand->actorFlags & ACTOR_FLAG_DEAD) deathFrame = frame;
        // A click is one attack: once its swing is over, a blow of his has
        // made her flinch (which ends her attack), or she has lost him as he
        // fled, a player clicks on him again, and where he has run out of the
        // camera's sight, goes after him as a click on him would.
        auto attacking = [&] { return lead->actionMode == ACTION_ATTACK || lead->actionMode == ACTION_SWING; };
        if (deathFrame < 0 && i % 10 == 9 && !attacking()) {
            Vector3 at = brigand->matrix.pos;
            at.z += 36.0f;
            CursorOver(at);
            LeftClick();
            frames(1);
            if (!attacking()) lead->ClickThing(brigand, 0);
        }
    }
    ASSERT_GT(deathFrame, 0) << "the brigand still has " << brigand->health << " health";
    EXPECT_GE(swingFrame, reachFrame);
    // A swing's blow lands at its key frame, frames after the swing began.
    EXPECT_GT(woundFrame, swingFrame);
    EXPECT_GE(deathFrame, woundFrame);
    EXPECT_EQ(brigand->health, 0.0f);
    // He falls with his death motion, held at its end.
    const RenderKeyframeMixer* mixer = brigand->pRenderModel->pMixer;
    const int slow = brigand->pMotionSet->FindMotion(gameMotion_FindMotionId("deathslow"), 0);
    const int quick = brigand->pMotionSet->FindMotion(gameMotion_FindMotionId("deathquick"), 0);
    ASSERT_TRUE(slow >= 0 && quick >= 0);
    EXPECT_TRUE(mixer->action.pAnim == brigand->pMotionSet->aMotions[slow].pTrack ||
                mixer->action.pAnim == brigand->pMotionSet->aMotions[quick].pTrack);
    frames(60);
    EXPECT_NE(mixer->action.flags & RENDERKEYFRAME_HELD, 0u);
    EXPECT_EQ(stdDebug_nAssertions, 0u);

    // The scripts, where the script host runs, tell each step in its order.
    const std::string& text = output.Take();
    if (codexMain_bStartup) {
        const size_t swing = text.find("Anna swings.");
        const size_t lands = text.find("Anna's blow lands:");
        const size_t hurt = text.find("The brigand is hurt");
        const size_t fights = text.find("The brigand is hurt and fights back.");
        const size_t dead = text.find("The brigand falls dead.");
        ASSERT_NE(swing, std::string::npos) << text;
        ASSERT_NE(lands, std::string::npos) << text;
        ASSERT_NE(hurt, std::string::npos) << text;
        ASSERT_NE(fights, std::string::npos) << text;
        ASSERT_NE(dead, std::string::npos) << text;
        EXPECT_LT(swing, hurt);
        // A wound is told once its blow is over, after its hit.
        EXPECT_NE(text.find("The brigand is hurt", lands), std::string::npos) << text;
        EXPECT_LT(fights, dead);
        // The killing blow's hit is told after the death it dealt, as what it was.
        EXPECT_NE(text.find("'s blow lands: a killing blow.", dead), std::string::npos) << text;
    }
}

// A cutscene closes the status bar, and its end gives it back with the
// player's control, the world's view above it again.
TEST_F(RunningGame, TheStatusBarComesBackWhenACutsceneEnds)
{
    UseTestClock();
    RunFrames(3);
    ASSERT_TRUE(pStatusBar && pStatusBar->pCurMenu && simCamera_pWorldCamera);
    ASSERT_TRUE(pStatusBar->pCurMenu->IsOpen());
    simCamera_pWorldCamera->BeginCutscene(0);
    RunFrames(2);
    EXPECT_FALSE(pStatusBar->pCurMenu->IsOpen());
    simCamera_pWorldCamera->EndCutscene(0);
    RunFrames(2);
    EXPECT_TRUE(pStatusBar->pCurMenu->IsOpen());
    EXPECT_EQ(simCamera_pWorldCamera->mode, SIMCAMERA_MODE_THIRDPERSON);
}

// A spoken line high on the screen, as a script's voice shows it while the
// room's name is still up: the line stands below the name, not over it.
TEST_F(RunningGame, ASpokenLineStandsBelowTheRoomsName)
{
    UseTestClock();
    RunFrames(3);
    const UiFloatText* title = uiFloatText_pList;
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(title->pTextBox && title->pTextBox->pFont);
    ASSERT_TRUE(cuiSubtitle_pMenu && cuiSubtitle_pTextBox);
    cuiSubtitle_Open(1);
    cuiSubtitle_AddLine("The hall has waited for you, wanderer. Walk where you will.");
    cuiSubtitle_SetDuration(5000);
    RunFrames(1);
    ASSERT_TRUE(cuiSubtitle_IsOpen());
    // The name's line is the top one of its box (y grows upward).
    const int32_t nameBottom = static_cast<int32_t>(title->drawY) + title->pTextBox->y + title->pTextBox->height -
                               static_cast<int32_t>(title->pTextBox->pFont->lineHeight);
    const int32_t lineTop = cuiSubtitle_pMenu->y + cuiSubtitle_pTextBox->y + cuiSubtitle_pTextBox->height;
    EXPECT_LE(lineTop, nameBottom);
    cuiSubtitle_SetDuration(0);
}

// A chronicle that ends in a cutscene goes to the menus with the cursor
// shown again.
TEST_F(RunningGame, AnEndingInACutsceneLeavesTheCursorShownOverTheMenus)
{
    UseTestClock();
    RunFrames(3);
    ASSERT_TRUE(simCamera_pWorldCamera && mainSequence.bSceneActive);
    simCamera_pWorldCamera->BeginCutscene(0);
    RunFrames(1);
    ASSERT_EQ(uiCursor_bVisible, 0);
    mainSequence.EndGame(MAINSEQUENCE_ENDGAME_FINISHED);
    RunFrames(3);
    ASSERT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_MENU);
    EXPECT_EQ(uiCursor_bVisible, 1);
}

// A new game after the main menu starts with none of the last game's
// messages in the status bar.
TEST_F(RunningGame, ANewGameStartsWithAnEmptyMessageBox)
{
    UseTestClock();
    RunFrames(3);
    ASSERT_TRUE(cuiStatusBar_pOutput && mainSequence.bSceneActive);
    UiTextBox::Printf(cuiStatusBar_pOutput, "%s", "a message of the last game");
    ASSERT_GT(cuiStatusBar_pOutput->numItems, 0);
    mainSequence.RequestMainMenu(0);
    RunFrames(2);
    ASSERT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_MENU);
    mainSequence.request = MAINSEQUENCE_REQUEST_NEWGAME;
    RunFrames(3);
    ASSERT_TRUE(mainSequence.bSceneActive);
    EXPECT_EQ(cuiStatusBar_pOutput->numItems, 0);
}

namespace {

void Key(SDL_Scancode sc)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = sc;
    platInput_HandleEvent(e);
    e.type = SDL_KEYUP;
    platInput_HandleEvent(e);
}

}  // namespace

// The character knows the sample's two disciplines on hot keys 1 and 2: a
// right click casts the chosen one, on herself or at the thing under the
// cursor, and her blood falls by what the level costs.
TEST_F(RunningGame, HotKeysChooseADisciplineAndARightClickCastsIt)
{
    GamePlayer* lead = LeadOnTheTestClock();
    ASSERT_NE(lead, nullptr);
    ASSERT_NE(lead->pClan, nullptr);
    EXPECT_STREQ(lead->pClan->name, "tolvek");
    RpgDisciplineInstance* mend = lead->FindDiscipline("bloodmend");
    RpgDisciplineInstance* bolt = lead->FindDiscipline("bloodbolt");
    ASSERT_TRUE(mend && bolt);
    const float blood = lead->stats[RPG_STAT_BLOOD];
    ASSERT_GE(blood, 6.0f);

    lead->SetHealth(50.0f, 1);
    Key(SDL_SCANCODE_1);
    Frames(1);
    EXPECT_EQ(lead->pCurDiscipline, mend);
    CursorOver({220.0f, 120.0f, 0.0f});  // the floor ahead, above the status bar
    Click(SDL_BUTTON_RIGHT);
    // The cast takes effect, and its blood is paid, at its motion's moment
    // (frame 16 of 30 at 30 a second); then the motion plays out.
    Frames(2);
    EXPECT_EQ(lead->actionMode, ACTION_CAST);
    EXPECT_FLOAT_EQ(lead->stats[RPG_STAT_BLOOD], blood);
    Frames(18);
    EXPECT_EQ(mend->useCount, 1u);
    EXPECT_FLOAT_EQ(lead->stats[RPG_STAT_BLOOD], blood - 3.0f);  // level 1 costs 3
    // Its script heals her where the script host runs.
    if (codexMain_bStartup) {
        EXPECT_FLOAT_EQ(lead->health, 65.0f);
    }

    Frames(15);
    // A crate stands at (200, 200): no target for a bolt at actors.
    Key(SDL_SCANCODE_2);
    Frames(1);
    EXPECT_EQ(lead->pCurDiscipline, bolt);
    GameThing* crate = nullptr;
    for (GameThing* t = gameChronicle.GetWorld(0)->pWorldThings; t; t = t->pNextInWorld)
        if (t->type == THING_TYPE_PROP && t->matrix.pos.x == 200.0f && t->matrix.pos.y == 200.0f) crate = t;
    ASSERT_NE(crate, nullptr);
    CursorOver({200.0f, 200.0f, 20.0f});
    Click(SDL_BUTTON_RIGHT);
    Frames(2);
    EXPECT_EQ(bolt->useCount, 0u);
    EXPECT_FLOAT_EQ(lead->stats[RPG_STAT_BLOOD], blood - 3.0f);

    // The townsman, whom a click talks to, is no target; the shade by the
    // far wall is, and in reach.
    GameActor* townsman = nullptr;
    GameActor* shade = nullptr;
    for (GameThing* t = gameChronicle.GetWorld(0)->pWorldThings; t; t = t->pNextInWorld)
        if (t->type == THING_TYPE_ACTOR)
            (static_cast<GameActor*>(t)->actorFlags & ACTOR_FLAG_ACTIVATENPC ? townsman : shade) =
                static_cast<GameActor*>(t);
    ASSERT_TRUE(townsman && shade);
    EXPECT_EQ(lead->RightClickThing(townsman, 0), ACTION_RESULT_FAILED);
    const float before = shade->health;
    EXPECT_EQ(lead->RightClickThing(shade, 0), ACTION_RESULT_STARTED);
    Frames(20);
    EXPECT_EQ(bolt->useCount, 1u);
    EXPECT_FLOAT_EQ(lead->stats[RPG_STAT_BLOOD], blood - 6.0f);
    if (codexMain_bStartup) {
        EXPECT_LT(shade->health, before);
    }
    // Reloading, a second bolt once the first's motion is over is refused
    // and costs nothing.
    Frames(15);
    EXPECT_EQ(lead->RightClickThing(shade, 0), ACTION_RESULT_FAILED);
    EXPECT_FLOAT_EQ(lead->stats[RPG_STAT_BLOOD], blood - 6.0f);
}

// A party member the player does not steer looks after itself: Anna, badly
// hurt while the player leads Brother Ivo, casts her Blood Mend on herself
// and pays its blood.
TEST_F(RunningGame, ABadlyHurtMemberThePlayerDoesNotSteerMendsHerself)
{
    GamePlayer* anna = LeadOnTheTestClock();
    ASSERT_NE(anna, nullptr);
    RpgDisciplineInstance* mend = anna->FindDiscipline("bloodmend");
    ASSERT_NE(mend, nullptr);
    GamePlayer* ivo = nullptr;
    for (GamePlayer* p : rpgParty.aMembers)
        if (p && p != anna) ivo = p;
    if (!ivo) {  // he joins through the chronicle's script
        GameThing* thing = gameThing_CreateFromTemplate(gameutilTemplate_Find("companion"));
        ASSERT_TRUE(thing && thing->IsPlayer());
        thing->Finalize();
        ivo = static_cast<GamePlayer*>(thing);
        // Beside her, so that she has no need to follow him.
        ivo->matrix.pos = {anna->matrix.pos.x + 40.0f, anna->matrix.pos.y, anna->matrix.pos.z};
        ivo->AddToWorld(anna->pWorld);
        ASSERT_TRUE(rpgParty.Add(ivo));
    } else {
        ivo->SetPos({anna->matrix.pos.x + 40.0f, anna->matrix.pos.y, anna->matrix.pos.z});
        ivo->UpdateFloor(1);
    }
    ASSERT_TRUE(rpgParty.SetCurrentPlayer(ivo));
    Frames(1);
    const float blood = anna->stats[RPG_STAT_BLOOD];
    ASSERT_GE(blood, 3.0f);
    anna->SetHealth(20.0f, 1);
    for (int i = 0; i < 300 && mend->useCount == 0; ++i) Frames(1);
    EXPECT_EQ(mend->useCount, 1u);
    for (int i = 0; i < 60 && anna->stats[RPG_STAT_BLOOD] >= blood; ++i) Frames(1);
    EXPECT_FLOAT_EQ(anna->stats[RPG_STAT_BLOOD], blood - 3.0f);  // level 1 costs 3
}

namespace {

// The cursor on a text item of a list in an open menu, in the UI's
// top-down cursor units (menus and items count y upwards).
void CursorOnItem(const UiTextBox* box, const UiTextItem* item)
{
    const UiMenu* m = box->pMenu;
    const float x = static_cast<float>(m->x + box->x + item->x + 20);
    const float y = 479.0f - static_cast<float>(m->y + box->y + box->scrollY + item->y + item->height / 2);
    uiCursor_SetPosition(x, y);
}

// Pixels of a frame inside a UI rectangle (640 x 480 units, y upwards) that
// pass the test.
template <typename F>
int CountIn(const Frame& f, int x0, int y0, int x1, int y1, F test)
{
    const float sx = static_cast<float>(f.width) / 640.0f, sy = static_cast<float>(f.height) / 480.0f;
    int n = 0;
    for (uint32_t py = static_cast<uint32_t>((480 - y1) * sy); py < static_cast<uint32_t>((480 - y0) * sy); ++py)
        for (uint32_t px = static_cast<uint32_t>(x0 * sx); px < static_cast<uint32_t>(x1 * sx); ++px)
            if (test(f.At(px, py))) ++n;
    return n;
}

void DumpFrame(const Frame& f, const char* pName)
{
    const char* dir = getenv("CORVANE_DUMP_DIR");
    if (!dir) return;
    FILE* out = std::fopen((std::string(dir) + "/" + pName + ".ppm").c_str(), "wb");
    if (!out) return;
    std::fprintf(out, "P6\n%u %u\n255\n", f.width, f.height);
    for (uint32_t c : f.rgb) {
        const unsigned char px[3] = {static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 8),
                                     static_cast<unsigned char>(c)};
        std::fwrite(px, 1, 3, out);
    }
    std::fclose(out);
}

// Text lighter than the panels it stands on.
bool Bright(uint32_t c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) > 300; }

bool NearColour(uint32_t c, uint32_t want)
{
    for (int s : {0, 8, 16})
        if (std::abs(static_cast<int>((c >> s) & 0xFF) - static_cast<int>((want >> s) & 0xFF)) > 12) return false;
    return true;
}

GameActor* Townsman()
{
    // The hall's shopkeeper is a talker too: the townsman is the one of his name.
    for (GameThing* t = gameChronicle.GetWorld(0)->pWorldThings; t; t = t->pNextInWorld)
        if (t->type == THING_TYPE_ACTOR && (static_cast<GameActor*>(t)->actorFlags & ACTOR_FLAG_ACTIVATENPC) &&
            !std::strcmp(t->GetName(), "Townsman"))
            return static_cast<GameActor*>(t);
    return nullptr;
}

// Frames until the running conversation waits for an answer, Space
// skipping each spoken line; false when it never does.
bool UntilAnswering()
{
    for (int i = 0; i < 200; ++i) {
        const RpgConversationInstance* r = rpgConversation_pCurrent;
        if (r && r->bAwaitingAnswer && !r->bClosing) return true;
        if (i % 10 == 9) Key(SDL_SCANCODE_SPACE);
        Frames(1);
    }
    return false;
}

}  // namespace

// Talking to the townsman: his line stands in the subtitle box and the
// player's answers in the conversation pane above it, where a click on one
// chooses it and a number key chooses another; the status bar, closed for
// the talk, comes back when it ends.
TEST_F(RunningGame, TheTownsmansAnswersStandInThePaneAndAClickChoosesOne)
{
    GamePlayer* lead = LeadOnTheTestClock();
    GameActor* townsman = Townsman();
    ASSERT_TRUE(lead && townsman);
    RpgConversation* talk = rpgConversation_FindOrLoad("sample", "townsman");
    ASSERT_NE(talk, nullptr);
    ASSERT_EQ(rpgConversation_Execute(lead->GetGUID(), townsman->GetGUID(), talk, CONVFLAG_ABORTABLE, nullptr, 0), 1);
    // The scene's cast list names him: his lines are his to speak.
    EXPECT_EQ(talk->pSections[0].pLines[0].target, townsman->GetGUID());
    ASSERT_TRUE(UntilAnswering());
    DumpFrame(ReadFrame(), "talk");
    ASSERT_TRUE(cuiConversation_bLoaded);
    ASSERT_NE(cuiConversation_pResponse, nullptr);
    ASSERT_TRUE(cuiConversation_IsShown());
    EXPECT_EQ(cuiConversation_pResponse->numItems, 3);
    EXPECT_FALSE(pStatusBar->pCurMenu->IsOpen());
    EXPECT_TRUE(cuiSubtitle_IsOpen());
    Frames(1);
    // The pane's panel and its answer lines show, clear of the subtitles.
    ASSERT_NE(cuiConv_pMenu, nullptr);
    const UiQuad* panel = cuiConv_pMenu->pFirstQuad;
    ASSERT_NE(panel, nullptr);
    const int px0 = cuiConv_pMenu->x + panel->x, py0 = cuiConv_pMenu->y + panel->y;
    const int px1 = px0 + panel->width, py1 = py0 + panel->height;
    const Frame f = ReadFrame();
    EXPECT_GT(CountIn(f, px0, py0, px1, py1, [](uint32_t c) { return NearColour(c, 0x3A3A44) || NearColour(c, 0x32323C); }),
              1000);
    EXPECT_GT(CountIn(f, px0 + 8, py0 + 6, px1 - 8, py1 - 6, Bright), 40);
    ASSERT_NE(cuiSubtitle_pMenu, nullptr);
    EXPECT_GE(py0, cuiSubtitle_pMenu->y + 80) << "the answers lie over the subtitles";
    // Both speakers stand in view, from their feet to their heads: the
    // pane across the middle of the view hid them for the whole talk.
    for (const GameActor* a : {static_cast<const GameActor*>(lead), static_cast<const GameActor*>(townsman)}) {
        for (float up : {0.0f, 30.0f, 60.0f}) {
            const Vector3 at = {a->matrix.pos.x, a->matrix.pos.y, a->matrix.pos.z + up};
            float sx = 0.0f, sy = 0.0f;
            ScreenOf(at, &sx, &sy);
            const bool bHidden = sx > px0 && sx < px1 && sy > py0 && sy < py1;
            EXPECT_FALSE(bHidden) << a->GetName() << " at " << sx << "," << sy << " (" << up << " up) is behind the answers";
        }
    }

    // The first answer asks about the hall: a click on it goes there.
    UiTextItem* first = cuiConversation_pResponse->GetItem(0);
    ASSERT_NE(first, nullptr);
    CursorOnItem(cuiConversation_pResponse, first);
    Frames(1);
    LeftClick();
    Frames(1);
    ASSERT_NE(rpgConversation_pCurrent, nullptr);
    EXPECT_EQ(rpgConversation_pCurrent->section, 1);
    EXPECT_FALSE(cuiConversation_IsShown());
    EXPECT_EQ(cuiConversation_pResponse->numItems, 0);

    // Back at the start, the third answer's key says goodbye and the talk ends.
    ASSERT_TRUE(UntilAnswering());
    ASSERT_TRUE(cuiConversation_IsShown());
    Key(SDL_SCANCODE_3);
    Frames(1);
    EXPECT_FALSE(cuiConversation_IsShown());
    for (int i = 0; i < 200 && rpgConversation_pCurrent; ++i) Frames(1);
    EXPECT_EQ(rpgConversation_pCurrent, nullptr);
    EXPECT_FALSE(cuiConversation_bLoaded);
    EXPECT_FALSE(cuiSubtitle_IsOpen());
    EXPECT_TRUE(pStatusBar->pCurMenu->IsOpen());
}

// The note on the board in the hall opens in the reading box: its title and
// paragraphs stand on the box's panel while game time stands still, and
// Enter puts it away.
TEST_F(RunningGame, TheHallsNoteReadsIntoTheReadingBox)
{
    UseTestClock();
    Frames(3);
    GamePlayer* lead = rpgParty.pCurrent;
    ASSERT_NE(lead, nullptr);
    // A floating text and a first-person view give way to the page.
    ASSERT_NE(uiFloatText_Display(mainSequence_pTitleFont, "Over the page", 8000, 0, 0, 1, 0, 200, 0.0f), nullptr);
    ASSERT_NE(simCamera_pWorldCamera, nullptr);
    simCamera_pWorldCamera->SetFirstPerson();
    ASSERT_EQ(simCamera_pWorldCamera->mode, static_cast<uint32_t>(SIMCAMERA_MODE_FIRSTPERSON));
    ASSERT_EQ(rpgText_Execute(0, lead->GetGUID(), 0, "note_hall", 0), 1);
    EXPECT_EQ(uiFloatText_pList, nullptr);
    EXPECT_EQ(simCamera_pWorldCamera->mode, static_cast<uint32_t>(SIMCAMERA_MODE_THIRDPERSON));
    ASSERT_TRUE(cuiRead_IsOpen());
    EXPECT_EQ(stdClock.gamePaused, 1);
    ASSERT_TRUE(cuiRead_pTextBox && cuiRead_pTitle);
    ASSERT_NE(cuiRead_pTitle->pFirstItem, nullptr);
    EXPECT_STREQ(cuiRead_pTitle->pFirstItem->pText, "A Note Left on a Crate");
    EXPECT_EQ(cuiRead_pTextBox->numItems, 2);
    const uint32_t before = stdClock.gameTime;
    Frames(2);
    EXPECT_EQ(stdClock.gameTime, before);
    const Frame f = ReadFrame();
    DumpFrame(f, "read");
    EXPECT_GT(CountIn(f, 96, 64, 544, 416, [](uint32_t c) { return NearColour(c, 0x34302A) || NearColour(c, 0x302C26); }),
              3000);
    // The title and the paragraphs' pale lines.
    EXPECT_GT(CountIn(f, 112, 380, 528, 404, Bright), 20);
    EXPECT_GT(CountIn(f, 120, 120, 520, 308, Bright), 40);
    Key(SDL_SCANCODE_RETURN);
    Frames(1);
    EXPECT_FALSE(cuiRead_IsOpen());
    EXPECT_EQ(stdClock.gamePaused, 0);
    Frames(2);
    EXPECT_GT(stdClock.gameTime, before);
}

// Leaving a location ends what its scene had up: a script's jump while the
// map is open takes the map down with the hall. An autosave that fails is
// told to the player, not only on the program's output.
TEST_F(RunningGame, ALocationChangeClosesTheMapAndTellsOfAFailedAutosave)
{
    UseTestClock();
    Frames(3);
    cuiMap_Open();
    ASSERT_NE(cuiMap_pMenu, nullptr);
    ASSERT_EQ(mainSequence.Jump(1, 0, 0, 0), 1);
    Frames(2);
    ASSERT_EQ(gameChronicle.curLocation, 1u);
    EXPECT_EQ(cuiMap_pMenu, nullptr);
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_GAME);
    EXPECT_EQ(stdClock.gamePaused, 0);
    ASSERT_NE(uiFloatText_pList, nullptr) << "the crypt's title shows";

    ASSERT_TRUE(cuiStatusBar_pOutput);
    cuiStatusBar_pOutput->Clear();
    platFile_InjectFailure(PLATFILE_OP_ALL, 0, true);
    ASSERT_EQ(mainSequence.ChangeLocation(0, 0, -1, 0), 1);
    platFile_ClearFailure();
    EXPECT_EQ(gameChronicle.curLocation, 0u);
    ASSERT_NE(cuiStatusBar_pOutput->pLastItem, nullptr);
    EXPECT_STREQ(cuiStatusBar_pOutput->pLastItem->pText, gameString_Get("SPLOADSAVE_SAVEFAILED"));
}

// The journal opens on Q over the left half of the world and lists the
// crypt quest the townsman gives, with its two steps; Q closes it again.
TEST_F(RunningGame, TheJournalListsTheCryptQuest)
{
    UseTestClock();
    Frames(3);
    RpgQuest* q = rpgQuest_Load("crypt", 0);
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(q->numItems, 2u);
    EXPECT_FALSE(cuiQuest_IsOpen());
    CursorOver(rpgParty.pCurrent->matrix.pos);
    Key(SDL_SCANCODE_Q);
    Frames(2);
    ASSERT_TRUE(cuiQuest_IsOpen());
    const char* want[] = {q->pName, q->pItems[0].pName, q->pItems[1].pName};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(cuiQuest_aLines[i].pText, nullptr);
        ASSERT_NE(cuiQuest_aLines[i].pText->pFirstItem, nullptr) << i;
        EXPECT_STREQ(cuiQuest_aLines[i].pText->pFirstItem->pText, want[i]);
        EXPECT_EQ(cuiQuest_aLines[i].textKind, CUIQUEST_LINE_QUEST);
    }
    EXPECT_EQ(cuiQuest_aLines[3].pText->pFirstItem, nullptr);
    const Frame f = ReadFrame();
    DumpFrame(f, "journal");
    EXPECT_GT(CountIn(f, 0, 116, 320, 480, [](uint32_t c) { return NearColour(c, 0x2C2620) || NearColour(c, 0x28221C); }),
              3000);
    EXPECT_GT(CountIn(f, 52, 356, 308, 468, Bright), 30);
    // Done, the quest shows its picture on its line.
    q->SetFlags(RPGQUEST_FLAG_DONE);
    EXPECT_EQ(cuiQuest_aLines[0].iconKind, CUIQUEST_LINE_QUEST);
    EXPECT_EQ(cuiQuest_aLines[1].iconKind, CUIQUEST_LINE_NONE);
    Key(SDL_SCANCODE_Q);
    Frames(1);
    EXPECT_FALSE(cuiQuest_IsOpen());
}

// The journal names itself at its top, and with no quest open it shows its
// eight lines as empty frames: it read as a bare panel, not as a journal.
TEST_F(RunningGame, AnEmptyJournalShowsItsTitleAndItsEmptyLines)
{
    UseTestClock();
    Frames(3);
    rpgQuest_Clear();
    CursorOver(rpgParty.pCurrent->matrix.pos);
    Key(SDL_SCANCODE_Q);
    Frames(2);
    ASSERT_TRUE(cuiQuest_IsOpen());
    for (const CuiQuestLine& l : cuiQuest_aLines) {
        ASSERT_NE(l.pText, nullptr);
        EXPECT_EQ(l.pText->pFirstItem, nullptr);
    }
    const Frame f = ReadFrame();
    DumpFrame(f, "journal-empty");
    // The title, in the words' colour, above the first line.
    const UiElement* title = cuiQuest_pMenu->FindElement("questTitle");
    ASSERT_NE(title, nullptr);
    const int tx = cuiQuest_pMenu->x + title->x, ty = cuiQuest_pMenu->y + title->y;
    EXPECT_GT(CountIn(f, tx, ty, tx + title->width, ty + title->height, Bright), 30);
    EXPECT_GE(title->y, cuiQuest_aLines[0].pText->y + cuiQuest_aLines[0].pText->height);
    // Each empty line's frame stands out from the panel (on a frame read
    // smaller than the layout, its thin lines are blended with the panel).
    for (const CuiQuestLine& l : cuiQuest_aLines) {
        ASSERT_NE(l.pIcon, nullptr);
        const int x = cuiQuest_pMenu->x + l.pIcon->x, y = cuiQuest_pMenu->y + l.pIcon->y;
        auto lighter = [](uint32_t c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) > 0x2C + 0x26 + 0x20 + 48; };
        EXPECT_GT(CountIn(f, x, y, x + l.pIcon->width, y + l.pIcon->height, lighter), 10) << l.pIcon->name;
    }
    Key(SDL_SCANCODE_Q);
    Frames(1);
    EXPECT_FALSE(cuiQuest_IsOpen());
}

// Effects on the lead show their icons at the right above the status bar,
// right to left in their rows (armour in the second row above), and the
// mouse over one names its effect in the small description box.
TEST_F(RunningGame, TheLeadsEffectsShowTheirIconsAndTheMouseNamesThem)
{
    UseTestClock();
    Frames(3);
    GamePlayer* lead = rpgParty.pCurrent;
    ASSERT_NE(lead, nullptr);
    ASSERT_NE(lead->AddEffectByLevel("ef_armour", 60000, 0, 0, 0, 0, 0.0f), 0u);
    ASSERT_NE(lead->AddEffectByLevel("ef_poison", 60000, 0, 0, 0, 0, 0.0f), 0u);
    ASSERT_NE(lead->AddEffectByLevel("ef_poison", 60000, 0, 0, 0, 0, 0.0f), 0u);
    RpgEffectInstance* ap[8];
    float x[8], y[8];
    ASSERT_EQ(cuiEffects_Layout(ap, x, y, 8), 3);
    // Row 0 from the right: the two poisons; row 1 the armour, 36 higher.
    int poison = 0;
    for (int i = 0; i < 3; ++i) {
        if (ap[i]->pEffect->iconColumn) {
            EXPECT_FLOAT_EQ(x[i], 609.0f);
            EXPECT_FLOAT_EQ(y[i], 305.0f - 36.0f);
        } else {
            EXPECT_FLOAT_EQ(x[i], 609.0f - 31.0f * static_cast<float>(poison++));
            EXPECT_FLOAT_EQ(y[i], 305.0f);
        }
    }
    Frames(1);
    const Frame f = ReadFrame();
    // The icons are drawn in UI units, y down, at their alpha over the
    // world; the frame counts y up. Poison is green, armour a pale blue-grey.
    auto green = [](uint32_t c) {
        const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        return g > r + 50 && g > b + 50;
    };
    auto steel = [](uint32_t c) {
        const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        return r + g + b > 250 && b > r + 10;
    };
    EXPECT_GT(CountIn(f, 578, 480 - 337, 636, 480 - 305, green), 150);
    EXPECT_EQ(CountIn(f, 540, 480 - 337, 574, 480 - 305, green), 0);
    EXPECT_GT(CountIn(f, 609, 480 - 301, 636, 480 - 269, steel), 60);
    uiCursor_SetPosition(620.0f, 320.0f);
    EXPECT_NE(cuiEffects_HitTest(), nullptr);
    Frames(1);
    ASSERT_TRUE(pStatusBar && pStatusBar->pDescription0);
    ASSERT_NE(pStatusBar->pDescription0->pFirstItem, nullptr);
    EXPECT_STREQ(pStatusBar->pDescription0->pFirstItem->pText, cuiEffects_HitTest()->pEffect->pText);
    // Between two icons of a row, 27 wide and 31 apart, nothing is hit.
    uiCursor_SetPosition(607.0f, 320.0f);
    EXPECT_EQ(cuiEffects_HitTest(), nullptr);
}

namespace {

void Button(uint8_t button, bool bDown)
{
    SDL_Event e{};
    e.type = bDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    platInput_HandleEvent(e);
}

void MouseMotion(int dx, int dy)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    platInput_HandleEvent(e);
}

// The cursor over the middle of an element, in the cursor's space (y down).
void CursorOnElement(const UiElement* p)
{
    ASSERT_NE(p, nullptr);
    int32_t x = p->x, y = p->y;
    const UiElement* top = p;
    for (const UiElement* q = p->pParent; q; q = q->pParent) {
        x += q->x;
        y += q->y;
        top = q;
    }
    ASSERT_NE(top->pMenu, nullptr);
    x += top->pMenu->x;
    y += top->pMenu->y;
    uiCursor_SetPosition(static_cast<float>(x) + p->width * 0.5f, 480.0f - (static_cast<float>(y) + p->height * 0.5f));
}

// Pixels of a checkered picture's two colours in a part of the frame.
size_t Count(const Frame& f, uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1, std::initializer_list<uint32_t> cs)
{
    size_t n = 0;
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x)
            for (uint32_t c : cs) {
                const uint32_t p = f.At(x, y);
                auto near = [](uint32_t a, uint32_t b, int s) {
                    return std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) <= 12;
                };
                if (near(p, c, 16) && near(p, c, 8) && near(p, c, 0)) ++n;
            }
    return n;
}

}  // namespace

// The mouse on a quest's line tells about the quest in the description boxes;
// Q closes the journal under the mouse, and with nothing in the world under
// it the boxes go away with the pane.
TEST_F(RunningGame, ClosingTheJournalUnderTheMousePutsItsDescriptionAway)
{
    UseTestClock();
    Frames(3);
    ASSERT_NE(rpgQuest_Load("crypt", 0), nullptr);
    Key(SDL_SCANCODE_Q);
    Frames(2);
    ASSERT_TRUE(cuiQuest_IsOpen());
    ASSERT_NE(pStatusBar, nullptr);
    CursorOnElement(cuiQuest_aLines[0].pText);
    Frames(2);
    ASSERT_TRUE(pStatusBar->bDescShown);
    ASSERT_NE(pStatusBar->pDescription1->pFirstItem, nullptr);
    Key(SDL_SCANCODE_Q);
    Frames(2);
    EXPECT_FALSE(cuiQuest_IsOpen());
    EXPECT_EQ(cui_pRolloverThing, nullptr);
    EXPECT_FALSE(pStatusBar->bDescShown);
    Frames(12);
    EXPECT_FALSE(pStatusBar->pDescLarge->IsOpen());
    EXPECT_FALSE(pStatusBar->pDescSmall->IsOpen());
}

// Key D opens the discipline pane on the right: the sample's group on its
// tab and its disciplines in rows with their level dots, their icons in
// the frame; a discipline dragged from the pane onto a hot slot of the
// status bar is what that slot's number key chooses from then on.
TEST_F(RunningGame, TheDisciplinePaneShowsTheDisciplinesAndADragOntoAHotSlotRebindsItsKey)
{
    GamePlayer* lead = LeadOnTheTestClock();
    ASSERT_NE(lead, nullptr);
    RpgDisciplineInstance* mend = lead->FindDiscipline("bloodmend");
    RpgDisciplineInstance* bolt = lead->FindDiscipline("bloodbolt");
    RpgDisciplineInstance* feed = lead->FindDiscipline("feed");
    ASSERT_TRUE(mend && bolt && feed);
    ASSERT_NE(pStatusBar, nullptr);
    // The status bar's hot slots show the sheet's keys: 1 Blood Mend, 2 Blood
    // Bolt, 3 Feed.
    ASSERT_NE(pStatusBar->apDisciplineHotSlots[3], nullptr);
    EXPECT_EQ(pStatusBar->apDisciplineHotSlots[0]->pDiscipline, mend);
    EXPECT_EQ(pStatusBar->apDisciplineHotSlots[1]->pDiscipline, bolt);
    EXPECT_EQ(pStatusBar->apDisciplineHotSlots[2]->pDiscipline, feed);
    EXPECT_EQ(pStatusBar->apDisciplineHotSlots[3]->pDiscipline, nullptr);

    const Frame before = ReadFrame();
    CursorOver({128.0f, 160.0f, 0.0f});
    Key(SDL_SCANCODE_D);
    Frames(2);
    ASSERT_TRUE(cuiDiscipline_IsOpen());
    ASSERT_NE(cuiDiscipline_pPane, nullptr);
    EXPECT_EQ(cuiDiscipline_pPane->pActor, lead);
    ASSERT_EQ(cuiDiscipline_pPane->aTabs.size(), 1u);
    EXPECT_STREQ(cuiDiscipline_pPane->aTabs[0].pGroup->name, "blood");
    UiMenu* pane = cuiDiscipline_pMenu;
    auto slot = [&](int i) { return static_cast<disciplineslot*>(pane->FindElement(i ? "slot1" : "slot0")); };
    ASSERT_TRUE(slot(0) && slot(1));
    EXPECT_EQ(slot(0)->pDiscipline, mend);
    EXPECT_EQ(slot(1)->pDiscipline, bolt);
    EXPECT_EQ(pane->FindImageArray("slot0dots")->FindImage(2)->pBitmap, pane->FindImageArray("slot0dots")->pSurface);
    EXPECT_EQ(pane->FindImageArray("slot1dots")->FindImage(1)->pBitmap, pane->FindImageArray("slot1dots")->pSurface);
    ASSERT_GT(pane->FindTextBox("slot0text")->numItems, 0);
    EXPECT_STREQ(pane->FindTextBox("slot0text")->pFirstItem->pText, "Blood Mend");

    // In the frame: the left half above the bar is the pane, with the two
    // icons (Blood Mend purple, Blood Bolt orange) in it, and not before.
    const Frame open = ReadFrame();
    if (getenv("CORVANE_DUMP_FRAME")) {
        FILE* out = std::fopen(getenv("CORVANE_DUMP_FRAME"), "wb");
        std::fprintf(out, "P6\n%u %u\n255\n", open.width, open.height);
        for (uint32_t c : open.rgb) {
            const unsigned char px[3] = {static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 8),
                                         static_cast<unsigned char>(c)};
            std::fwrite(px, 1, 3, out);
        }
        std::fclose(out);
    }
    const uint32_t w = open.width, top = 0, bottom = open.height * 3 / 4;
    EXPECT_GT(Count(open, 0, w / 2, top, bottom, {0x8050A0, 0x402850}), 40u);
    EXPECT_GT(Count(open, 0, w / 2, top, bottom, {0xA07030, 0x604018}), 40u);
    EXPECT_EQ(Count(before, 0, w / 2, top, bottom, {0x8050A0, 0x402850}), 0u);

    // Blood Bolt dragged from its row onto the fourth hot slot (key 4).
    CursorOnElement(slot(1));
    Frames(1);
    Button(SDL_BUTTON_LEFT, true);
    Frames(1);
    MouseMotion(3, 0);
    Frames(1);
    ASSERT_NE(uiCursor_pCurIcon, nullptr);
    EXPECT_EQ(uiCursor_pCurIcon, bolt->pEntry->pIcon);
    CursorOnElement(pStatusBar->apDisciplineHotSlots[3]);
    Frames(1);
    Button(SDL_BUTTON_LEFT, false);
    Frames(2);
    EXPECT_EQ(uiCursor_pCurIcon, nullptr);
    EXPECT_EQ(bolt->slot, 3);
    EXPECT_EQ(pStatusBar->apDisciplineHotSlots[3]->pDiscipline, bolt);
    EXPECT_EQ(pStatusBar->apDisciplineHotSlots[2]->pDiscipline, feed);
    EXPECT_EQ(pStatusBar->apDisciplineHotSlots[1]->pDiscipline, nullptr);

    // Key 4 now chooses Blood Bolt; key 2 chooses nothing any more, and
    // key 3 Feed as before.
    Key(SDL_SCANCODE_1);
    Frames(1);
    EXPECT_EQ(lead->pCurDiscipline, mend);
    Key(SDL_SCANCODE_2);
    Frames(1);
    EXPECT_EQ(lead->pCurDiscipline, mend);
    Key(SDL_SCANCODE_3);
    Frames(1);
    EXPECT_EQ(lead->pCurDiscipline, feed);
    Key(SDL_SCANCODE_4);
    Frames(1);
    EXPECT_EQ(lead->pCurDiscipline, bolt);
    EXPECT_EQ(pStatusBar->pCurDisciplineSlot->pDiscipline, bolt);

    // Key D again closes the pane, and the world fills the view again.
    Key(SDL_SCANCODE_D);
    Frames(2);
    EXPECT_FALSE(cuiDiscipline_IsOpen());
    const Frame closed = ReadFrame();
    EXPECT_EQ(Count(closed, 0, w / 2, top, bottom, {0x8050A0, 0x402850}), 0u);
}

namespace {

// The cursor over a line of a list box, in the cursor's space.
void CursorOnLine(const UiTextListBox* pList, int32_t index)
{
    const UiTextItem* pItem = pList ? pList->GetItem(index) : nullptr;
    ASSERT_NE(pItem, nullptr);
    const float y = static_cast<float>(pList->pMenu->y + pList->y + pList->scrollY + pItem->y) + pItem->height * 0.5f;
    uiCursor_SetPosition(static_cast<float>(pList->pMenu->x + pList->x) + 20.0f, 480.0f - y);
}

void PressAndRelease()
{
    Button(SDL_BUTTON_LEFT, true);
    Frames(1);
    Button(SDL_BUTTON_LEFT, false);
    Frames(1);
}

}  // namespace

// The hall's shop, as its keeper's script opens it: the shop pane lists the
// wares at their prices, greys what the purse cannot pay, and its buy and
// sell buttons move the item and the money together; Escape ends the trade.
TEST_F(RunningGame, TheShopPaneBuysAndSellsAtTheShopsPricesAndGreysWhatThePurseCannotPay)
{
    UseTestClock();
    Frames(3);
    GameWorld* hall = gameChronicle.GetWorld(0);
    GamePlayer* lead = rpgParty.pCurrent;
    ASSERT_TRUE(hall && lead);
    GameActor* keeper = testGame_FindActor(hall, "shopkeeper");
    ASSERT_NE(keeper, nullptr);
    // At MANIPULATION 50 the customer pays and gets the shop's own prices.
    lead->stats[RPG_STAT_MANIPULATION] = 50.0f;
    const Frame before = ReadFrame();
    ASSERT_EQ(rpgBuySell_Add("sample.kst", keeper, "shop_hall", 0, 1.0f, 1.0f, 0, 0, 0), 1);
    ASSERT_EQ(rpgBuySell_Execute(keeper, 0, lead->GetGUID(), nullptr, 0), 1);
    Frames(2);
    ASSERT_TRUE(cuiBuySell_bOpen);
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_PAUSED);
    RpgBuySellPlace* shop = rpgBuySell_pActive;
    ASSERT_NE(shop, nullptr);
    UiTextListBox* list = cuiBuySell_pStoreList;
    ASSERT_NE(list, nullptr);
    // The list: the vial (unlimited), the sword (one) and a drawn ware.
    ASSERT_EQ(shop->items.size(), 3u);
    ASSERT_EQ(list->numItems, 3);
    const RpgTreasureProto* vial = shop->items[0].pRecord;
    const RpgTreasureProto* sword = shop->items[1].pRecord;
    ASSERT_TRUE(vial && sword);
    char want[64];
    std::snprintf(want, sizeof want, "Vial of blood (%u)", vial->GetPrice());
    EXPECT_STREQ(list->GetItem(0)->pText, want);
    std::snprintf(want, sizeof want, "Short sword (%u)", sword->GetPrice());
    EXPECT_STREQ(list->GetItem(1)->pText, want);
    EXPECT_EQ(list->GetItem(0)->color, CUIBUYSELL_AFFORDABLE);
    // The description boxes over the middle of the screen, which a ware's
    // or an item's details open, leave the pane's buttons uncovered.
    ASSERT_TRUE(pStatusBar && pStatusBar->pDescSmall && pStatusBar->pDescLarge);
    for (const UiMenu* box : {pStatusBar->pDescSmall, pStatusBar->pDescLarge}) {
        ASSERT_NE(box->pFirstQuad, nullptr);
        for (const UiQuad* q = box->pFirstQuad; q; q = q->pNext) {
            const int32_t qx = box->x + q->x, qy = box->y + q->y;
            for (const UiElement* b : {static_cast<const UiElement*>(cuiBuySell_pBuyButton),
                                       static_cast<const UiElement*>(cuiBuySell_pSellButton),
                                       static_cast<const UiElement*>(cuiBuySell_pDisplayBox)}) {
                ASSERT_NE(b, nullptr);
                const int32_t bx = b->pMenu->x + b->x, by = b->pMenu->y + b->y;
                const bool overlap = bx < qx + q->width && qx < bx + b->width && by < qy + q->height && qy < by + b->height;
                EXPECT_FALSE(overlap) << b->name << " under " << box->name;
            }
        }
    }

    // The pane stands on the right, where the world was.
    const Frame open = ReadFrame();
    const uint32_t w = open.width, bottom = open.height * 3 / 4;
    EXPECT_GT(Count(open, w / 2, w, 0, bottom, {0x245068, 0x204860}), 1000u);
    EXPECT_LT(Count(before, w / 2, w, 0, bottom, {0x245068, 0x204860}), 100u);

    // The sword bought: its price leaves the purse, it goes into her pack,
    // and, the last of its kind, its line goes.
    const uint32_t cash = lead->GetCash();
    const uint32_t swordPrice = sword->GetPrice();
    ASSERT_GE(cash, swordPrice);
    CursorOnLine(list, 1);
    Frames(1);
    PressAndRelease();
    EXPECT_EQ(cuiBuySell_pBuyRecord, sword);
    CursorOnElement(cuiBuySell_pBuyButton);
    Frames(1);
    PressAndRelease();
    EXPECT_EQ(lead->GetCash(), cash - swordPrice);
    GameItem* bought = nullptr;
    for (GameItem* i = lead->pInventory; i; i = i->pNextInInventory)
        if (!std::strcmp(i->templateName, "shortsword") && (i->itemFlags & 0x2)) bought = i;
    ASSERT_NE(bought, nullptr);
    EXPECT_EQ(shop->items[1].pRecord, nullptr);
    EXPECT_EQ(list->numItems, 2);
    // Nothing stays chosen, and no line stays lit.
    EXPECT_EQ(cuiBuySell_pBuyRecord, nullptr);
    EXPECT_EQ(list->pSelected, nullptr);
    for (int32_t i = 0; i < list->numItems; ++i)
        EXPECT_EQ(list->ItemColor(list->GetItem(i)), list->GetItem(i)->color) << "line " << i;
    EXPECT_EQ(cuiBuySell_pBuyButton->state, UIBUTTON_GREYED);
    // A ware's line under the mouse tells about the ware; the empty picture
    // box beside it tells nothing, and the ware's description goes.
    CursorOnLine(list, 0);
    Frames(2);
    EXPECT_EQ(pStatusBar->bDescShown, 1);
    CursorOnElement(cuiBuySell_pDisplayBox);
    Frames(2);
    EXPECT_EQ(pStatusBar->bDescShown, 0);

    // One vial of many bought: the vial's line stays lit and chosen.
    const uint32_t vialPrice = shop->GetBuyPrice(vial);
    ASSERT_GE(lead->GetCash(), vialPrice);
    const uint32_t beforeVial = lead->GetCash();
    CursorOnLine(list, 0);
    Frames(1);
    PressAndRelease();
    ASSERT_EQ(cuiBuySell_pBuyRecord, vial);
    CursorOnElement(cuiBuySell_pBuyButton);
    Frames(1);
    PressAndRelease();
    EXPECT_EQ(lead->GetCash(), beforeVial - vialPrice);
    EXPECT_EQ(cuiBuySell_pBuyRecord, vial);
    ASSERT_NE(list->pSelected, nullptr);
    EXPECT_EQ(list->pSelected, list->GetItem(0));
    for (int32_t i = 1; i < list->numItems; ++i)
        EXPECT_EQ(list->ItemColor(list->GetItem(i)), list->GetItem(i)->color) << "line " << i;

    // A purse too small: the vial's line is grey, its price red, and Buy
    // does nothing.
    lead->AddCash(-static_cast<int32_t>(lead->GetCash()) + static_cast<int32_t>(vial->GetPrice()) - 1);
    const uint32_t poor = lead->GetCash();
    cuiBuySell_Refresh();
    Frames(1);
    EXPECT_EQ(list->GetItem(0)->color, CUIBUYSELL_TOODEAR);
    ASSERT_NE(cuiBuySell_pValue->pFirstItem, nullptr);
    EXPECT_EQ(cuiBuySell_pValue->pFirstItem->color, CUIBUYSELL_PRICE_TOODEAR);
    EXPECT_EQ(cuiBuySell_pBuyButton->state, UIBUTTON_GREYED);
    CursorOnElement(cuiBuySell_pBuyButton);
    Frames(1);
    PressAndRelease();
    EXPECT_EQ(lead->GetCash(), poor);

    // The sword sold back, chosen in the inventory pane beside the shop: a
    // bought item sells at its whole cost.
    ASSERT_TRUE(cuiInv_IsOpen());
    ASSERT_NE(bought->pIcon, nullptr);
    const uint32_t sellPrice = shop->GetSellPrice(bought);
    EXPECT_EQ(sellPrice, bought->GetCost());
    const uint32_t guid = bought->GetGUID();
    // An icon in a grid stands at its place in the pane.
    ASSERT_NE(bought->pIcon->pMenu, nullptr);
    uiCursor_SetPosition(static_cast<float>(bought->pIcon->pMenu->x + bought->pIcon->x) + bought->pIcon->width * 0.5f,
                         480.0f - (static_cast<float>(bought->pIcon->pMenu->y + bought->pIcon->y) +
                                   bought->pIcon->height * 0.5f));
    Frames(1);
    PressAndRelease();
    EXPECT_EQ(cuiBuySell_pSellItem, bought);
    EXPECT_EQ(lead->pHandItem, nullptr);  // chosen, not picked up
    CursorOnElement(cuiBuySell_pSellButton);
    Frames(1);
    PressAndRelease();
    EXPECT_EQ(lead->GetCash(), poor + sellPrice);
    const GameThing* gone = gameThing_FindByGUID(guid);
    EXPECT_TRUE(!gone || (gone->flags & THING_FLAG_DESTROYED));

    // Her MANIPULATION rises while the pane is open: the list shows the
    // prices she would now pay.
    lead->SetStat(RPG_STAT_MANIPULATION, 80.0f);
    ASSERT_NE(shop->GetBuyPrice(vial), vial->GetPrice());
    std::snprintf(want, sizeof want, "Vial of blood (%u)", shop->GetBuyPrice(vial));
    ASSERT_GT(list->numItems, 0);
    EXPECT_STREQ(list->GetItem(0)->pText, want);

    // Escape ends the trade: the pane closes and the world goes on.
    Key(SDL_SCANCODE_ESCAPE);
    Frames(2);
    EXPECT_FALSE(cuiBuySell_bOpen);
    EXPECT_EQ(rpgBuySell_pActive, nullptr);
    EXPECT_EQ(shop->pCustomer, nullptr);
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_GAME);
}

// A store of more wares than its list shows: the bar beside the list pages
// down to the last ware and back up to the first, and its knob goes along.
TEST_F(RunningGame, AShopOfMoreWaresThanItsListShowsPagesByItsScrollBar)
{
    UseTestClock();
    Frames(3);
    GamePlayer* lead = rpgParty.pCurrent;
    GameActor* keeper = testGame_FindActor(gameChronicle.GetWorld(0), "shopkeeper");
    ASSERT_TRUE(lead && keeper);
    std::string wares;
    for (int i = 0; i < 14; ++i) wares += i % 2 ? "design shortsword 1\n" : "design bloodvial 1\n";
    ASSERT_TRUE(dir.Write("Stores/long.kst", wares));
    ASSERT_EQ(rpgBuySell_Add("long.kst", keeper, "shop_hall", 0, 1.0f, 1.0f, 0, 0, 0), 1);
    ASSERT_EQ(rpgBuySell_Execute(keeper, 0, lead->GetGUID(), nullptr, 0), 1);
    Frames(2);
    ASSERT_TRUE(cuiBuySell_bOpen);
    UiTextListBox* list = cuiBuySell_pStoreList;
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->numItems, 14);
    const UiTextItem* first = list->GetItem(0);
    const UiTextItem* last = list->GetItem(13);
    EXPECT_TRUE(list->IsItemVisible(first));
    EXPECT_FALSE(list->IsItemVisible(last));
    UiScrollBar* bar = list->pVScrollBar;
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->pSlider, nullptr);
    const int32_t knobAtTop = bar->pSlider->y;

    // Presses on the track below the knob, then above it.
    auto pressTrack = [&](bool bBelow) {
        const float x = static_cast<float>(bar->pMenu->x + bar->x) + bar->width * 0.5f;
        const int32_t y = bar->pMenu->y + bar->y + (bBelow ? 2 : bar->height - 2);
        uiCursor_SetPosition(x, 480.0f - static_cast<float>(y));
        Frames(1);
        PressAndRelease();
    };
    for (int i = 0; i < 4 && !list->IsItemVisible(last); ++i) pressTrack(true);
    EXPECT_TRUE(list->IsItemVisible(last));
    EXPECT_FALSE(list->IsItemVisible(first));
    EXPECT_LT(bar->pSlider->y, knobAtTop);  // y upward: the knob went down
    for (int i = 0; i < 4 && !list->IsItemVisible(first); ++i) pressTrack(false);
    EXPECT_TRUE(list->IsItemVisible(first));
    EXPECT_EQ(bar->pSlider->y, knobAtTop);
    rpgBuySell_EndActive();
    Frames(1);
}

// The name of what lies under the mouse shows in the small description box
// above the status bar: the shade's in the colour of its health, the sword's
// with its details to follow in the large box; over the bare floor the boxes
// go.
TEST_F(RunningGame, TheThingUnderTheMouseShowsItsRolloverAboveTheStatusBar)
{
    UseTestClock();
    Frames(3);
    GameWorld* hall = gameChronicle.GetWorld(0);
    ASSERT_NE(hall, nullptr);
    GameActor* shade = nullptr;
    GameThing* sword = nullptr;
    for (GameThing* t = hall->pWorldThings; t; t = t->pNextInWorld) {
        if (t->IsActor() && !std::strcmp(t->templateName, "shade")) shade = static_cast<GameActor*>(t);
        if (t->IsItem() && !std::strcmp(t->templateName, "sword")) sword = t;
    }
    ASSERT_TRUE(shade && sword);
    ASSERT_NE(pStatusBar, nullptr);
    ASSERT_TRUE(pStatusBar->pDescription0 && pStatusBar->pDescription1);
    shade->SetHealth(20.0f, 1);  // of 40
    // The shade is drawn in a borrowed body, so that her glow has a model to colour.
    if (!shade->pRenderModel) shade->pRenderModel = renderModel_CreateInstanceByName("brigand");
    ASSERT_NE(shade->pRenderModel, nullptr);

    CursorOverShade(shade);
    Frames(2);
    ASSERT_EQ(cui_pRolloverThing, shade);
    // Her model glows in the colour of what a click would do to her.
    EXPECT_EQ(shade->pRenderModel->highlightColor, cui_HighlightColor(shade));
    EXPECT_EQ(shade->GetDefaultAction() == ACTION_ATTACK, shade->pRenderModel->highlightColor == 0xFF600000u);
    EXPECT_TRUE(pStatusBar->bDescShown);
    EXPECT_FALSE(pStatusBar->bDescDelayed);
    const UiTextItem* line = pStatusBar->pDescription0->pFirstItem;
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line->pText, "A shade");
    EXPECT_EQ(line->color, 0xFFFF7C7Cu);  // 255 x 20 / 41
    // Hurt while under the mouse, her name tells it at once.
    ASSERT_GT(shade->Damage(nullptr, DAMAGEKIND_OTHER, DAMAGE_NORMAL, 10.0f, 1, 0), 0.0f);
    line = pStatusBar->pDescription0->pFirstItem;
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->color, rpgRollover_HealthColor(shade->health, shade->maxHealth));
    EXPECT_NE(line->color, 0xFFFF7C7Cu);

    // Out on the floor before her, clear of the bar along the bottom.
    sword->SetPos({206.0f, 120.0f, 0.0f});
    Vector3 at = sword->matrix.pos;
    at.z += 2.0f;
    CursorOver(at);
    Frames(2);
    ASSERT_EQ(cui_pRolloverThing, sword);
    ASSERT_NE(sword->pRenderModel, nullptr);
    EXPECT_EQ(sword->pRenderModel->highlightColor, 0xFF005050u);  // to be picked up
    line = pStatusBar->pDescription0->pFirstItem;
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line->pText, sword->GetName());
    EXPECT_GT(pStatusBar->pDescription1->numItems, 0);

    CursorOver({240.0f, 140.0f, 0.0f});
    Frames(2);
    EXPECT_EQ(cui_pRolloverThing, nullptr);
    EXPECT_FALSE(pStatusBar->bDescShown);
}

// With the journal open on the left, the shade in the world beside it tells
// her name; the mouse going on to the journal's bare margin, where no
// element lies, puts her name away.
TEST_F(RunningGame, AThingsRolloverGoesAsTheMouseComesOntoAPanesBareGround)
{
    UseTestClock();
    Frames(3);
    GameActor* shade = testGame_FindActor(gameChronicle.GetWorld(0), "shade");
    ASSERT_NE(shade, nullptr);
    ASSERT_NE(pStatusBar, nullptr);
    Key(SDL_SCANCODE_Q);
    Frames(2);
    ASSERT_TRUE(cuiQuest_IsOpen());
    CursorOverShade(shade);  // in the view beside the journal too
    Frames(2);
    ASSERT_EQ(cui_pRolloverThing, shade);
    ASSERT_TRUE(pStatusBar->bDescShown);
    // The journal's left margin, beside its pictures (the pane stands at 0,116).
    ASSERT_GT(uiCursor_vScreenPos.x / uiMain_fScaleX, 320.0f);
    uiCursor_SetPosition(4.0f, 480.0f - 300.0f);
    Frames(2);
    EXPECT_EQ(uiMain_pHoverElement, nullptr);
    EXPECT_EQ(cui_pRolloverThing, nullptr);
    EXPECT_FALSE(pStatusBar->bDescShown);
}

// The hall's townsfolk stroll between its interest points and are nobody's
// foe; the hound stands with the party's side (its script, which binds it to
// the lead, and Ivo's joining need the Java machine).
TEST_F(RunningGame, TheHallsTownsfolkStrollBetweenItsInterestPoints)
{
    UseTestClock();
    auto frames = RunFrames;
    frames(3);
    ASSERT_EQ(mainSequence.bSceneActive, 1u);
    GameWorld* hall = gameChronicle.GetWorld(0);
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->numPlacedPoints, 3u);
    GameActor* hound = testGame_FindActor(hall, "hound");
    ASSERT_TRUE(hound && hound->pAIState);
    EXPECT_TRUE(hound->IsAlly(rpgParty.pCurrent));
    std::vector<GameActor*> folk;
    std::vector<Vector3> from;
    for (GameThing* t = hall->pWorldThings; t; t = t->pNextInWorld)
        if (t->IsActor() && !std::strcmp(t->templateName, "townsfolk")) {
            folk.push_back(static_cast<GameActor*>(t));
            from.push_back(t->matrix.pos);
        }
    ASSERT_EQ(folk.size(), 2u);
    // Each goes to another of its points (the three stand over 40 apart;
    // each may draw the one it stands at). The waits between walks are cut
    // to a second here, so the run is short; the AI's own tests time them.
    std::vector<float> walked(folk.size(), 0.0f);
    auto allWalked = [&] { return std::all_of(walked.begin(), walked.end(), [](float w) { return w > 40.0f; }); };
    for (int i = 0; i < 900 && !allWalked(); ++i) {
        frames(1);
        for (size_t k = 0; k < folk.size(); ++k) {
            walked[k] =
                std::max(walked[k], std::hypot(folk[k]->matrix.pos.x - from[k].x, folk[k]->matrix.pos.y - from[k].y));
            AIState* s = folk[k]->pAIState;
            if (i % 30 == 29 && !folk[k]->IsMoving() && s->nextThink > stdClock.gameTime)
                s->nextThink = stdClock.gameTime;
        }
    }
    for (size_t k = 0; k < folk.size(); ++k) EXPECT_GT(walked[k], 40.0f) << "townsfolk " << k << " walked its route";
    for (GameActor* f : folk) {
        EXPECT_EQ(f->pAIState->mode, AIMODE_PEDWANDER);
        // Walking round each other they may come out to the middle, but
        // not into the lead's way from the entry (at x 180) to the doorway.
        EXPECT_LT(f->matrix.pos.x, 150.0f) << "on the hall's west side";
    }
}

// The save and load screens list many slots: at the top, on every page the
// mouse wheel turns and at the end, each slot the list shows is whole, none
// cut at the list's top or foot.
TEST_F(RunningGame, TheSaveAndLoadListsShowOnlyWholeSlotsOnEveryPage)
{
    UseTestClock();
    Frames(2);
    for (int screen = 0; screen < 2; ++screen) {
        SCOPED_TRACE(screen ? "load" : "save");
        if (screen) cuiSpLoad_Open();
        else cuiSpSave_Open();
        Frames(1);
        UiTextListBox* list = screen ? cuiSpLoad_pList : cuiSpSave_pList;
        ASSERT_NE(list, nullptr);
        if (screen == 0) {
            ASSERT_GT(list->numItems, 8);  // more slots than a page
        }
        auto check = [&](const char* where) {
            int shown = 0;
            for (UiTextItem* p = list->pFirstItem; p; p = p->pNext) {
                const int32_t bottom = list->scrollY + p->y, top = bottom + p->height;
                if (top <= 0 || bottom >= list->height) continue;
                EXPECT_GE(bottom, 0) << where << ": slot " << p->index << " is cut at the foot";
                EXPECT_LE(top, list->height) << where << ": slot " << p->index << " is cut at the top";
                ++shown;
            }
            if (list->numItems > 0) {
                EXPECT_GT(shown, 0) << where;
            }
        };
        check("the top");
        for (int page = 0; page < 20; ++page) {
            const int32_t before = list->scrollY;
            list->ScrollTo(list->scrollY + list->height);  // what a turn of the wheel does
            if (list->scrollY == before) break;
            check(("page " + std::to_string(page + 1)).c_str());
        }
        if (screen) cuiSpLoad_Close();
        else cuiSpSave_Close();
        Frames(1);
    }
}

// An end-game message that comes while a screen covers the game (a network
// game goes on under the options) waits under it: it is drawn once the game
// is back on top, and not over the screen opened again later.
TEST_F(RunningGame, AnEndGameMessageShownUnderAScreenWaitsForTheGame)
{
    UseTestClock();
    Frames(3);
    ASSERT_EQ(mainSequence.bSceneActive, 1u);
    mainSequence.request = MAINSEQUENCE_REQUEST_LOADPANE;
    Frames(2);
    ASSERT_TRUE(cuiSpLoad_pMenu && cuiSpLoad_pMenu->IsOpen());
    ASSERT_EQ(mainSequence.DoEndGame(MAINSEQUENCE_ENDGAME_HUMANITY), 1);
    ASSERT_NE(mainSequence_pMessage, nullptr);
    Frames(1);
    ASSERT_NE(mainSequence_pMessage, nullptr);
    EXPECT_TRUE(mainSequence_pMessage->bHidden) << "drawn over the load screen";
    cuiSpLoad_Close();
    Frames(2);
    ASSERT_NE(mainSequence_pMessage, nullptr);
    EXPECT_FALSE(mainSequence_pMessage->bHidden) << "not drawn over the game";
    for (int again = 0; again < 2; ++again) {
        mainSequence.request = MAINSEQUENCE_REQUEST_LOADPANE;
        Frames(2);
        ASSERT_TRUE(cuiSpLoad_pMenu && cuiSpLoad_pMenu->IsOpen());
        ASSERT_NE(mainSequence_pMessage, nullptr);
        EXPECT_TRUE(mainSequence_pMessage->bHidden) << "drawn over the load screen opened again";
        cuiSpLoad_Close();
        Frames(2);
        ASSERT_NE(mainSequence_pMessage, nullptr);
        EXPECT_FALSE(mainSequence_pMessage->bHidden);
    }
}

// The whole party dead, the end-game message tells it with the key to go on:
// its box lies wholly on the screen, so its first line is not cut at the top,
// and Escape opens the escape menu over it, where the game that is over can
// no longer be saved (over a slot's playable game) but a saved one loaded.
TEST_F(RunningGame, TheFallenPartysMessageShowsWholeAndEscapeOpensTheMenu)
{
    UseTestClock();
    Frames(3);
    ASSERT_EQ(mainSequence.bSceneActive, 1u);
    std::vector<GamePlayer*> members(std::begin(rpgParty.aMembers), std::end(rpgParty.aMembers));
    for (GamePlayer* p : members)
        if (p) p->Kill(nullptr, DAMAGEKIND_MELEE, DAMAGE_NORMAL, 1000.0f, 0);
    for (int i = 0; i < 20 && !mainSequence_pMessage; ++i) Frames(1);
    ASSERT_NE(mainSequence_pMessage, nullptr);
    const UiTextBox* box = mainSequence_pMessage->pTextBox;
    ASSERT_TRUE(box && box->pFont);
    EXPECT_GE(mainSequence_pMessage->drawY, 0.0f);
    EXPECT_LE(mainSequence_pMessage->drawY + static_cast<float>(box->height), 480.0f)
        << "a box " << box->height << " high at " << mainSequence_pMessage->drawY;
    // In a type short enough it stands where it always did.
    if (3 * box->pFont->lineHeight <= 50) {
        EXPECT_FLOAT_EQ(mainSequence_pMessage->drawY, 430.0f);
    }
    EXPECT_FALSE(cuiEscapeMenu_IsOpen());
    Key(SDL_SCANCODE_ESCAPE);
    Frames(2);
    EXPECT_TRUE(cuiEscapeMenu_IsOpen());
    ASSERT_NE(mainSequence_pMessage, nullptr);
    EXPECT_FALSE(mainSequence_pMessage->bHidden);  // it stands beside the escape menu
    const UiButton* save = cuiEscapeMenu_pMenu->FindButton("emSaveButton");
    const UiButton* load = cuiEscapeMenu_pMenu->FindButton("emLoadButton");
    ASSERT_TRUE(save && load);
    EXPECT_EQ(save->state, UIBUTTON_GREYED);
    EXPECT_NE(load->state, UIBUTTON_GREYED);
    // The menu's Load Game covers the game with the load screen: the
    // message is not drawn over it, and is there again when the player
    // goes back to the game without loading.
    mainSequence.request = MAINSEQUENCE_REQUEST_LOADPANE;
    Frames(2);
    ASSERT_TRUE(cuiSpLoad_pMenu && cuiSpLoad_pMenu->IsOpen());
    ASSERT_NE(mainSequence_pMessage, nullptr);
    EXPECT_TRUE(mainSequence_pMessage->bHidden);
    cuiSpLoad_Close();
    Frames(2);
    ASSERT_NE(mainSequence_pMessage, nullptr);
    EXPECT_FALSE(mainSequence_pMessage->bHidden);
}
