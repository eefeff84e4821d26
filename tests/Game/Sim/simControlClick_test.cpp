// Clicks of the local player in the sample level's hall: the world camera
// looks straight down on the floor, the cursor is put over a point and the
// mouse buttons come through the input layer as real events.

#include <gtest/gtest.h>

#include <cmath>

#include "Game/AI/aiMain.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Gamelib/sampleLevelFixture.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Main/mainSequence.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Net/netGame.h"
#include "Game/Sim/simCamera.h"
#include "Game/Sim/simCollision.h"
#include "Game/Sim/simControl.h"
#include "Game/Sim/simThing.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiCursor.h"
#include "Render/renderCamera.h"
#include "Render/renderMain.h"
#include "UI/uiCursor.h"
#include "UI/uiMain.h"
#include "base/stdInput.h"
#include "platform/platInput.h"
#include "support/kddWriter.h"

namespace {

// The eye hangs 60 above floor height 0 with a focal length of 100, so one floor unit covers 100 /
// 60, about 1.67 pixels, on the 640x480 screen.
constexpr float EYE_X = 128.0f, EYE_Y = 128.0f, EYE_Z = 60.0f, FOCAL = 100.0f;

// Sends press and release before anything polls, so the next stdInput_Poll has to report a button
// that is already up again. A test that needs the button held sends the press alone.
void Button(uint8_t sdlButton)
{
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = sdlButton;
    platInput_HandleEvent(e);
    e.type = SDL_MOUSEBUTTONUP;
    platInput_HandleEvent(e);
}

// Sends one edge only. The key counts as held across polls until the opposite edge is sent, which
// is how the tests combine Alt, Shift or Control with a click or Tab.
void KeyDown(SDL_Scancode sc, bool bDown)
{
    SDL_Event e{};
    e.type = bDown ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    platInput_HandleEvent(e);
}

// Fixture that puts a fixed camera over the hall and a controlled hero at (40, 128). Over() sets
// the cursor, Click() runs one input step and Frames() lets the world move. Camera, input, options
// and game mode are globals, so TearDown puts back what SetUp and the tests change.
class Clicks : public SampleLevelTest {
protected:
    void SetUp() override
    {
        SampleLevelTest::SetUp();
        Templates({{"hero", sampleLevel_WalkerMods("7")},
                   {"lever", {{"type", "2"}, {"collide", "2"}, {"radius", "10"}, {"height", "40"}}}});
        platInput_Reset();
        ASSERT_EQ(stdInput_Startup(), 1);
        stdInput_Poll();
        // The cursor's screen position is scaled from 640x480 to the screen:
        // these clicks are placed for a screen of that size.
        uiMain_SetScreenSize(640.0f, 480.0f);
        uiCursor_Startup();
        savedMode = mainSequence.mode;
        mainSequence.mode = MAINSEQUENCE_MODE_GAME;
        savedOptions = gameOptions.flags[0];
        // Developer mode starts off whatever the options held before; a test that needs it sets
        // the flag itself, and TearDown restores the saved word.
        gameOptions.flags[0] &= ~GAMEOPTIONS_DEVMODE;

        canvas.centerX = 320;
        canvas.centerY = 240;
        // The axes are screen right (x), viewing direction (y) and screen up (z), with z the cross
        // product of x and y. Over() relies on exactly this orientation.
        rc.matrix.x = {1, 0, 0};
        rc.matrix.y = {0, 0, -1};  // looking down, +y up the screen
        rc.matrix.z = {0, 1, 0};
        rc.matrix.pos = {EYE_X, EYE_Y, EYE_Z};
        rc.fFocal = FOCAL;
        rc.pCanvas = &canvas;
        // The camera's own render camera is kept aside while rc stands in for it, and is handed
        // back in TearDown before cam is destroyed.
        own = cam.pRenderCamera;
        cam.pRenderCamera = &rc;
        // The sector is looked up from the eye position, so this has to come after rc.matrix.pos
        // is set.
        cam.pInSector = w->FindSectorOfPoint(rc.matrix.pos);
        ASSERT_NE(cam.pInSector, nullptr);
        simCamera_pWorldCamera = &cam;

        hero = static_cast<GameActor*>(Place("hero", 40, 128));
        ASSERT_NE(hero, nullptr);
        simThing_FindFloors(w);
        SetCurrentControl(hero);
    }
    void TearDown() override
    {
        // Tests may end with Alt still down. The release is polled here so that the key doesn't
        // carry over into the next test.
        KeyDown(SDL_SCANCODE_LALT, false);
        stdInput_Poll();
        platInput_Reset();
        simCamera_pWorldCamera = nullptr;
        cam.pRenderCamera = own;
        simControl_Shutdown();
        uiCursor_Shutdown();
        mainSequence.mode = savedMode;
        gameOptions.flags[0] = savedOptions;
        netGame.bStorytellerMode = 0;
        SampleLevelTest::TearDown();
    }
    // The cursor over a floor point of the hall.
    void Over(float x, float y, float z = 0.0f)
    {
        const float k = FOCAL / (EYE_Z - z);
        uiCursor_SetPosition(320.0f + (x - EYE_X) * k, 240.0f - (y - EYE_Y) * k);
    }
    // Handles the click without running a frame, so checks made straight after it see the action
    // just started and the actors still where they were, unless the click itself moved them.
    void Click(uint8_t button)
    {
        Button(button);
        stdInput_Poll();
        simControl_ProcessInput();
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) Frame(0.033f);
    }

    uint32_t savedMode = 0, savedOptions = 0;
    RenderCanvas canvas{};
    RenderCamera rc{};
    RenderCamera* own = nullptr;
    SimCamera cam;
    GameActor* hero = nullptr;
};

}  // namespace

TEST_F(Clicks, ALeftClickOnTheFloorWalksThePlayerThere)
{
    Over(100, 140);
    // With a thing under the cursor the click would go to that thing, so the spot has to be empty
    // for this to test a floor click.
    EXPECT_EQ(cui_PickThing(uiCursor_vScreenPos.x, uiCursor_vScreenPos.y), nullptr);
    Click(SDL_BUTTON_LEFT);
    EXPECT_EQ(hero->actionMode, ACTION_MOVE);
    // Waits at most 200 frames of 0.033 s, about 6.6 s, for a walk of some 61 units. If the time
    // runs out, the position checks below fail.
    for (int i = 0; i < 200 && hero->actionMode != ACTION_NONE; ++i) Frames(1);
    EXPECT_NEAR(hero->matrix.pos.x, 100.0f, 8.0f);
    EXPECT_NEAR(hero->matrix.pos.y, 140.0f, 8.0f);
}

TEST_F(Clicks, HoldingTheLeftButtonSteersTheWalkAfterTheCursor)
{
    Over(100, 140);
    // Click() would send the release as well, so the press is sent by hand and the button stays
    // down over the following polls.
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    platInput_HandleEvent(e);
    stdInput_Poll();
    simControl_ProcessInput();
    ASSERT_EQ(hero->actionMode, ACTION_MOVE);
    EXPECT_NEAR(hero->actionPoint.x, 100.0f, 1.0f);
    // Still held, the cursor goes elsewhere: the walk turns after it.
    Over(120, 100);
    // No new press is sent and ProcessInput isn't called here, so the new target has to come from
    // the held button while the frames run.
    for (int i = 0; i < 10; ++i) {
        stdInput_Poll();
        Frames(1);
    }
    ASSERT_EQ(hero->actionMode, ACTION_MOVE);
    EXPECT_NEAR(hero->actionPoint.x, 120.0f, 1.0f);
    EXPECT_NEAR(hero->actionPoint.y, 100.0f, 1.0f);
    // Let go, the cursor leads nowhere.
    e.type = SDL_MOUSEBUTTONUP;
    platInput_HandleEvent(e);
    stdInput_Poll();
    Over(110, 150);
    // The cursor now lies over x = 110, yet the target must keep the 120 it had when the button
    // went up.
    for (int i = 0; i < 10; ++i) {
        stdInput_Poll();
        Frames(1);
    }
    EXPECT_NEAR(hero->actionPoint.x, 120.0f, 1.0f);
}

TEST_F(Clicks, ALeftClickOnAPropActivatesIt)
{
    GameThing* lever = Place("lever", 200, 128);
    // The lever was placed after the fixture's own call, so the floors are looked up again to
    // include it.
    simThing_FindFloors(w);
    // The line from the eye to (200, 128, 0) is still about 8 units up at x = 190, so it meets a
    // column of radius 10 and height 40 before it reaches the floor.
    Over(200, 128);
    EXPECT_EQ(cui_PickThing(uiCursor_vScreenPos.x, uiCursor_vScreenPos.y), lever);
    Click(SDL_BUTTON_LEFT);
    EXPECT_EQ(hero->actionMode, ACTION_ACTIVATE);
    EXPECT_EQ(hero->GetActionTarget(), lever);
}

TEST_F(Clicks, AltRightClickPlacesTheFocusOnlyWithDevMode)
{
    Over(100, 140);
    KeyDown(SDL_SCANCODE_LALT, true);
    Click(SDL_BUTTON_RIGHT);
    // Without developer mode the same Alt click leaves the hero at its starting x of 40.
    EXPECT_NEAR(hero->matrix.pos.x, 40.0f, 1e-3f);
    gameOptions.flags[0] |= GAMEOPTIONS_DEVMODE;
    Click(SDL_BUTTON_RIGHT);
    // No frame has run since the click, so the hero was set down at the point at once rather than
    // walking there.
    EXPECT_NEAR(hero->matrix.pos.x, 100.0f, 1e-2f);
    EXPECT_NEAR(hero->matrix.pos.y, 140.0f, 1e-2f);
}

TEST_F(Clicks, AltRightClickWithoutAFocusOrAControlledActorDoesNothing)
{
    gameOptions.flags[0] |= GAMEOPTIONS_DEVMODE;
    // In this mode the click works on the focus, and the GUID names no thing, so the handler has
    // nothing to place and reports no result.
    netGame.bStorytellerMode = 1;
    simControl_focusGUID = 0x7FFFFFF0;  // gone
    Over(100, 140);
    EXPECT_EQ(hero->RightClickGround(SIMCONTROL_CLICK_ALT), ACTION_RESULT_NONE);
    EXPECT_NEAR(hero->matrix.pos.x, 40.0f, 1e-3f);
    netGame.bStorytellerMode = 0;
    // The second case goes through the whole input path with nobody controlled. The hero is still
    // in the world, so an unwanted placement would show in its position.
    SetCurrentControl(nullptr);
    KeyDown(SDL_SCANCODE_LALT, true);
    Click(SDL_BUTTON_RIGHT);
    EXPECT_NEAR(hero->matrix.pos.x, 40.0f, 1e-3f);
}

TEST_F(Clicks, AClickOnAWallFailsAndTheMiddleButtonIsALeftClick)
{
    // Looking up at the ceiling there is no floor under the cursor.
    rc.matrix.y = {0, 0, 1};
    rc.matrix.z = {0, -1, 0};
    rc.matrix.x = {1, 0, 0};
    // ClickGround is given no point; it takes the cursor and camera as they are, and fails when
    // the pick finds no floor.
    EXPECT_EQ(hero->ClickGround(0), ACTION_RESULT_FAILED);
    // The downward view has to be back before Over(), whose projection holds for that view only.
    rc.matrix.x = {1, 0, 0};
    rc.matrix.y = {0, 0, -1};
    rc.matrix.z = {0, 1, 0};
    Over(100, 140);
    Click(SDL_BUTTON_MIDDLE);
    EXPECT_EQ(hero->actionMode, ACTION_MOVE);
}

TEST_F(Clicks, ARightClickCastsTheCurrentDisciplineAtTheThingOrWhereItNeeds)
{
    ASSERT_EQ(rpgDiscipline_Startup(), 1);
    const std::string groups = KdgWriter().Add({"blood"}).text;
    // Groups are loaded before the entries, since both entries name the group "blood".
    rpgDiscipline_LoadGroupsText(groups.data(), groups.size());
    KddWriter d;
    KddRow mend;
    mend.name = "mend";
    mend.group = "blood";
    // With all costs at zero, a cast can't fail for want of something to pay with.
    mend.costs = {0, 0, 0, 0, 0};
    d.Add(mend);
    KddRow bolt = mend;
    bolt.name = "bolt";
    bolt.targetFlags = 0x18;
    // The target will stand 160 units from the hero, well within 300, so range doesn't decide the
    // outcome.
    bolt.range = 300.0f;
    d.Add(bolt);
    rpgDiscipline_LoadEntriesText(d.text.data(), d.text.size());
    GameThing* lever = Place("lever", 200, 128);
    simThing_FindFloors(w);

    // Nothing current: a right click casts nothing.
    Over(100, 140);
    Click(SDL_BUTTON_RIGHT);
    EXPECT_EQ(hero->actionMode, ACTION_NONE);

    hero->SetDisciplineLevel("mend", 0, 0);
    hero->SetCurrentDiscipline(hero->FindDiscipline("mend"));
    // The cursor is still over the empty floor at (100, 140); "mend" has no target flags set here
    // and is cast all the same. useCount shows whether a cast took place.
    Click(SDL_BUTTON_RIGHT);
    EXPECT_EQ(hero->FindDiscipline("mend")->useCount, 1u);

    // At a thing: a prop is no target of a discipline for actors.
    hero->SetDisciplineLevel("bolt", 0, 0);
    hero->SetCurrentDiscipline(hero->FindDiscipline("bolt"));
    Over(200, 128);
    Click(SDL_BUTTON_RIGHT);
    EXPECT_EQ(hero->FindDiscipline("bolt")->useCount, 0u);
    // The lever makes room for an actor on the same spot. Discipline, cursor and distance stay the
    // same, so only the kind of target explains why the count then goes from 0 to 1.
    lever->Delete();
    GameThing* man = Place("hero", 200, 128);
    simThing_FindFloors(w);
    Over(200, 128);
    ASSERT_EQ(cui_PickThing(uiCursor_vScreenPos.x, uiCursor_vScreenPos.y), man);
    Click(SDL_BUTTON_RIGHT);
    EXPECT_EQ(hero->FindDiscipline("bolt")->useCount, 1u);
    // Both actors go before the disciplines are shut down, and hero is cleared because the
    // fixture's pointer would otherwise dangle.
    hero->Delete();
    hero = nullptr;
    man->Delete();
    rpgDiscipline_Shutdown();
}

TEST_F(Clicks, APartyLeaderTheAIDrivesTakesNoClicks)
{
    ASSERT_TRUE(hero->IsPlayer());
    GameThing* lever = Place("lever", 200, 128);
    simThing_FindFloors(w);
    rpgParty.pCurrent = static_cast<GamePlayer*>(hero);
    // The state lives on this test's stack, so the hero must be detached from it before the test
    // returns.
    AIState state;
    hero->pAIState = &state;
    // Frenzied, afraid or possessed, the leader goes its own way; each of the
    // four clicks fails.
    for (const auto& [mode, aiFlags] : {std::pair<uint32_t, uint32_t>{AIMODE_FRENZIED, 0u},
                                        {AIMODE_AFRAID, 0u},
                                        {AIMODE_PARTY, AISTATE_POSSESSED}}) {
        state.mode = mode;
        state.flags = aiFlags;
        Over(100, 140);
        EXPECT_EQ(hero->ClickGround(0), ACTION_RESULT_FAILED) << mode;
        EXPECT_EQ(hero->RightClickGround(0), ACTION_RESULT_FAILED) << mode;
        EXPECT_EQ(hero->ClickThing(lever, 0), ACTION_RESULT_FAILED) << mode;
        EXPECT_EQ(hero->RightClickThing(lever, 0), ACTION_RESULT_FAILED) << mode;
        EXPECT_EQ(hero->actionMode, ACTION_NONE) << mode;
    }
    // Once the AI lets go the same click walks.
    state.mode = AIMODE_PARTY;
    state.flags = 0;
    Click(SDL_BUTTON_LEFT);
    EXPECT_EQ(hero->actionMode, ACTION_MOVE);
    hero->pAIState = nullptr;
    rpgParty.pCurrent = nullptr;
}

TEST_F(Clicks, TabTakesTheNextCharacterTheWayTheGameStandsIt)
{
    GamePlayer* second = static_cast<GamePlayer*>(Place("hero", 200, 128));
    ASSERT_TRUE(second && second->IsPlayer());
    GamePlayer* lead = static_cast<GamePlayer*>(hero);
    // One full Tab stroke and one input step. Modifier edges sent before the call are picked up by
    // the same poll.
    auto tab = [] {
        KeyDown(SDL_SCANCODE_TAB, true);
        KeyDown(SDL_SCANCODE_TAB, false);
        stdInput_Poll();
        simControl_ProcessInput();
    };

    // The storyteller's Tab moves the focus through the players standing in a
    // world, past one that stands in none, and round to slot 0.
    GamePlayer loose;
    netGame.bStorytellerMode = 1;
    netGame.aPlayers[0].pActor = lead;
    netGame.aPlayers[3].pActor = second;
    // From slot 0 the first Tab reaches slot 3. The second passes slot 5, whose player was never
    // put in a world, and wraps round to slot 0.
    netGame.aPlayers[5].pActor = &loose;
    SetCurrentFocus(lead);
    tab();
    EXPECT_EQ(GetCurrentFocus(), second);
    tab();
    EXPECT_EQ(GetCurrentFocus(), lead);
    // Only the focus travels in this mode; control stays with the hero throughout.
    EXPECT_EQ(GetCurrentControl(), hero);
    // The slots are global and one of them points at a local, so they are emptied before the test
    // goes on.
    for (NetPlayer& p : netGame.aPlayers) p.pActor = nullptr;
    netGame.bStorytellerMode = 0;

    // In developer mode Shift+Tab takes up the world's next player thing into
    // the party; a plain Tab goes round the party.
    ASSERT_TRUE(rpgParty.Add(lead));
    ASSERT_TRUE(rpgParty.SetCurrentPlayer(lead));
    // The party has a single member so far, so going round it ends at the same character.
    tab();
    EXPECT_EQ(GetCurrentControl(), lead);
    gameOptions.flags[0] |= GAMEOPTIONS_DEVMODE;
    KeyDown(SDL_SCANCODE_LSHIFT, true);
    tab();
    // This release isn't polled here; the next tab() picks it up along with its own key, which
    // makes that one a plain Tab.
    KeyDown(SDL_SCANCODE_LSHIFT, false);
    EXPECT_TRUE(rpgParty.InParty(second));
    EXPECT_EQ(rpgParty.pCurrent, second);
    EXPECT_EQ(GetCurrentControl(), second);
    // The party now holds two, so the round leads from second back to lead.
    tab();
    EXPECT_EQ(GetCurrentControl(), lead);

    // Controlling a possessed body, Tab lets it go rather than passing to the
    // next member.
    AIState possessor, body;
    // Both halves of the possession are set up: lead is the possessor and the body carries the
    // flag. The body isn't added to the party.
    possessor.mode = AIMODE_POSSESSING;
    body.flags = AISTATE_POSSESSED;
    lead->pAIState = &possessor;
    GameActor* pBody = static_cast<GameActor*>(Place("hero", 100, 100));
    pBody->pAIState = &body;
    SetCurrentControl(pBody);
    tab();
    EXPECT_EQ(GetCurrentControl(), pBody);
    // An ordinary Tab from lead would have made second the current member, so an unchanged leader
    // shows that the round wasn't taken.
    EXPECT_EQ(rpgParty.pCurrent, lead);
    // Both states are locals, while the actors outlive this test body; neither may keep its
    // pointer.
    lead->pAIState = nullptr;
    pBody->pAIState = nullptr;
    rpgParty.Clear();
}

TEST_F(Clicks, SpaceStopsAWalkThatIsNoActionOfItsOwn)
{
    Over(100, 140);
    Vector3 point;
    // Turns the cursor into the floor point and the surface it lies on, both of which SendToPos
    // needs.
    GameSurface* floor = simCollision_PickScreen(&cam, uiCursor_vScreenPos.x, uiCursor_vScreenPos.y, &point);
    ASSERT_NE(floor, nullptr);
    ASSERT_TRUE(hero->SendToPos(point, floor, 60.0f));
    Frames(2);
    ASSERT_TRUE(hero->IsMoving());
    // The walk runs without an action, so Space has to stop the movement itself; cancelling the
    // current action wouldn't be enough.
    EXPECT_EQ(hero->actionMode, ACTION_NONE);
    KeyDown(SDL_SCANCODE_SPACE, true);
    KeyDown(SDL_SCANCODE_SPACE, false);
    stdInput_Poll();
    simControl_ProcessInput();
    EXPECT_FALSE(hero->IsMoving());
}

// Control with a click on the floor stops the selected members first; the
// others, and everyone without Control, go on with what they do.
TEST_F(Clicks, ControlWithAFloorClickStopsTheSelectedMembersFirst)
{
    GamePlayer* lead = static_cast<GamePlayer*>(hero);
    GamePlayer* picked = static_cast<GamePlayer*>(Place("hero", 200, 128));
    GamePlayer* other = static_cast<GamePlayer*>(Place("hero", 200, 160));
    ASSERT_TRUE(picked && other);
    simThing_FindFloors(w);
    ASSERT_TRUE(rpgParty.Add(lead) && rpgParty.Add(picked) && rpgParty.Add(other));
    ASSERT_TRUE(rpgParty.SetCurrentPlayer(lead));
    // The members' goal differs from the later click at (100, 140), so they have walks of their
    // own that the click may or may not interrupt.
    Over(150, 100);
    Vector3 goal;
    GameSurface* floor = simCollision_PickScreen(&cam, uiCursor_vScreenPos.x, uiCursor_vScreenPos.y, &goal);
    ASSERT_NE(floor, nullptr);
    // Each pass sets the selection again and restarts both walks, so the pass with Control doesn't
    // depend on what the first one left behind.
    for (const bool bControl : {false, true}) {
        picked->actorState |= ACTOR_STATE_SELECTED;
        other->actorState &= ~ACTOR_STATE_SELECTED;
        for (GamePlayer* p : {picked, other}) {
            p->CancelAction(0, 1);
            ASSERT_EQ(p->ActionMove(goal, floor, 0), ACTION_RESULT_STARTED);
        }
        // In the first pass this sends a key up, so the click arrives without Control.
        KeyDown(SDL_SCANCODE_LCTRL, bControl);
        Over(100, 140);
        Click(SDL_BUTTON_LEFT);
        KeyDown(SDL_SCANCODE_LCTRL, false);
        // Polls the release so that Control doesn't stay held into later input.
        stdInput_Poll();
        EXPECT_EQ(hero->actionMode, ACTION_MOVE) << bControl;
        // No frame runs between click and check: the selected member has to be stopped while the
        // click is handled, not at some later update.
        EXPECT_EQ(picked->actionMode, bControl ? ACTION_NONE : ACTION_MOVE) << bControl;
        EXPECT_EQ(picked->IsMoving(), !bControl) << bControl;
        EXPECT_EQ(other->actionMode, ACTION_MOVE) << bControl;
    }
    // The party is global and holds pointers to this test's actors, so it is emptied before the
    // level is taken down.
    rpgParty.Clear();
}
