/*
 * Checks how player input becomes changes to the clock, camera, party, cursor and status bar
 * buttons, and how a locked frame becomes a bitmap on disk. Most input goes in as SDL events
 * handed to the input layer; a poll then gathers them and simControl_ProcessInput acts on the
 * result, so the order is events, poll, process. The game state under test is global, so the
 * fixtures save what they change, point the globals at objects of their own and put things back
 * afterwards. The screenshot tests replace the raster library's lock and unlock pointers with
 * fakes that serve a frame from memory, which lets the file be compared byte by byte and, where
 * ImageMagick is installed, by an outside reader.
 */
#include "Game/Sim/simControl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Main/mainSequence.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Sim/simCamera.h"
#include "Render/rasterLib.h"
#include "Render/renderMain.h"
#include "Render/renderOptions.h"
#include "Game/UI/cuiEdgeScroll.h"
#include "Game/UI/cuiStatusBar.h"
#include "Game/UI/cuiStatusBarST.h"
#include "Game/Net/netGame.h"
#include "Game/UI/cuiEscapeMenu.h"
#include "UI/uiCheckBox.h"
#include "UI/uiCursor.h"
#include "UI/uiMain.h"
#include "UI/uiMenu.h"
#include "base/stdClock.h"
#include "base/stdInput.h"
#include "platform/platFile.h"
#include "platform/platInput.h"
#include "support/testTempDir.h"

namespace {

// The SDL scancode the input layer turns into a scan code.
SDL_Scancode ScancodeFor(int dik)
{
    // Searches the forward mapping for the first scancode that yields the wanted code, so the
    // tests follow the input layer's own table and keep no second one.
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s)
        if (platInput_ScancodeToDik(static_cast<SDL_Scancode>(s)) == dik) return static_cast<SDL_Scancode>(s);
    // This failure is not fatal: the caller goes on and sends an unknown scancode, and the test is
    // still marked as failed.
    ADD_FAILURE() << "no SDL key for scan code " << dik;
    return SDL_SCANCODE_UNKNOWN;
}

// Hands over one edge of a key. The tests poll afterwards, before the control reads the keys.
void Key(int dik, bool bDown)
{
    SDL_Event e{};
    e.type = bDown ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = ScancodeFor(dik);
    platInput_HandleEvent(e);
}

// Fills in the relative motion alone; the absolute position in the event stays 0.
void MouseMove(int32_t dx, int32_t dy)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    platInput_HandleEvent(e);
}

class SimControlTest : public testing::Test {
protected:
    void SetUp() override
    {
        platInput_Reset();
        ASSERT_EQ(stdInput_Startup(), 1);
        stdInput_Poll();
        stdClock = StdClock{};
        // Both clocks get a fixed step of a tenth of a second, so effects that grow with time come
        // out the same on any machine.
        stdClock.realDeltaSec = 0.1f;
        stdClock.gameDeltaSec = 0.1f;
        savedMode = mainSequence.mode;
        mainSequence.mode = MAINSEQUENCE_MODE_GAME;
        savedOptions = gameOptions.flags[0];
        // Developer mode starts off whatever the options held before; a test that needs it sets
        // the flag itself.
        gameOptions.flags[0] &= ~(GAMEOPTIONS_DEVMODE | GAMEOPTIONS_CONSOLE);
        savedDetail = renderOptions.detailFlags;
        uiCursor_Startup();
        // The global points into this fixture, so TearDown must set it back to null before the
        // fixture goes away.
        simCamera_pWorldCamera = &cam;
        // A guid other than 0 lets the focus test tell this actor from no focus at all.
        actor.guid = 77;
        SetCurrentControl(&actor);
    }
    void TearDown() override
    {
        // Let go of every key still held.
        for (int k = 1; k < 256; ++k)
            if (stdInput_aKeys[k].down) Key(k, false);
        // The releases above are events too, so a poll has to take them in before the input layer
        // is reset.
        stdInput_Poll();
        platInput_Reset();
        simCamera_pWorldCamera = nullptr;
        simControl_Shutdown();
        uiCursor_Shutdown();
        rpgParty.Clear();
        mainSequence.mode = savedMode;
        gameOptions.flags[0] = savedOptions;
        renderOptions.detailFlags = savedDetail;
        stdClock = StdClock{};
    }
    // One frame: the keys go down (and the last one up again, a tap), the
    // input is polled and the control reads it.
    void Frame(std::vector<int> held, int tap = 0)
    {
        // Held keys stay down after the frame. A test that wants one up for its next frame sends
        // the release itself, and TearDown lets go of the rest.
        for (int k : held) Key(k, true);
        if (tap) {
            Key(tap, true);
            // Both edges come before a single poll, so the key is already up when the control runs
            // and the press itself has to be noticed.
            Key(tap, false);
        }
        stdInput_Poll();
        simControl_ProcessInput();
    }

public:
    // These are public because the checks in the key table are plain lambdas that read the fixture
    // from outside.
    uint32_t savedMode = 0;
    uint32_t savedOptions = 0;
    uint32_t savedDetail = 0;
    SimCamera cam;
    GameActor actor;
};

// One row of the key table. The keys in held go down and stay down, tap is pressed and released
// within the frame, and a tap of 0 means none. The changed check must be false before the keys
// act: for a developer key the round without developer mode expects exactly that.
struct KeyCase {
    const char* name;
    std::vector<int> held;
    int tap;
    bool bDevKey;
    std::function<bool(SimControlTest&)> changed;
};

class SimControlKeys : public SimControlTest, public testing::WithParamInterface<KeyCase> {};

}  // namespace

// Every hot key and developer key through injected key events: the effect
// is there after the frame; a developer key without "-devmode" does nothing.
TEST_P(SimControlKeys, HasItsEffectAndDeveloperKeysNeedDevMode)
{
    const KeyCase& c = GetParam();
    for (bool bDevMode : {false, true}) {
        SCOPED_TRACE(bDevMode ? "devmode" : "no devmode");
        // The framework has already called SetUp once, and the second round needs fresh globals.
        // TearDown has to come first: a second SetUp on its own would save the changed values as
        // the originals.
        TearDown();
        SetUp();
        RpgDisciplineEntry feed{}, heal{};
        std::snprintf(feed.name, sizeof feed.name, "Feed");
        std::snprintf(heal.name, sizeof heal.name, "Heal");
        RpgDisciplineInstance dHeal{}, dFeed{};
        dFeed.pEntry = &feed;
        dHeal.pEntry = &heal;
        // The actor's list is Feed, then Heal. Feed keeps slot 0 from its zeroed start and Heal
        // takes slot 1, so the number key 2 must find the second entry by its slot.
        dFeed.pNext = &dHeal;
        dHeal.slot = 1;
        actor.pDisciplines = &dFeed;
        if (bDevMode) gameOptions.flags[0] |= GAMEOPTIONS_DEVMODE;
        // The inner SetUp does not rebuild the camera or the actor, so their starting values are
        // set in both rounds. From 0.5 the Minus row must reach 0.55 and the Add row 0.45.
        cam.distanceScale = 0.5f;
        actor.actionMode = ACTION_MOVE;

        Frame(c.held, c.tap);
        // An ordinary key must work in both rounds, a developer key in the second alone. Ctrl+L,
        // for example, expects false without developer mode and true with it.
        EXPECT_EQ(c.changed(*this), !c.bDevKey || bDevMode) << c.name;
        // The disciplines are locals of this round, so the actor must let go of them before they
        // go out of scope.
        actor.pDisciplines = nullptr;
        actor.pCurDiscipline = nullptr;
    }
}

// The detail rows compare by exclusive or with the saved flags. They pass whether the bit was
// switched on or off, but fail if another bit changed as well. S, H, P and the other letters held
// with Ctrl are developer keys, while plain H still picks a discipline; Ctrl+Y uses the right Ctrl
// key so that both sides are covered.
INSTANTIATE_TEST_SUITE_P(
    Table, SimControlKeys,
    testing::Values(
        KeyCase{"Pause", {}, SIMKEY_PAUSE, false, [](SimControlTest&) { return stdClock.gamePaused == 1; }},
        KeyCase{"Space", {}, SIMKEY_SPACE, false, [](SimControlTest& t) { return t.actor.actionMode == 0; }},
        KeyCase{"Z", {SIMKEY_Z}, 0, false,
                [](SimControlTest& t) { return t.cam.mode == SIMCAMERA_MODE_FIRSTPERSON; }},
        KeyCase{"Numpad6", {SIMKEY_NUMPAD6}, 0, false, [](SimControlTest& t) { return t.cam.yawSpeed == -180.0f; }},
        KeyCase{"Numpad4", {SIMKEY_NUMPAD4}, 0, false, [](SimControlTest& t) { return t.cam.yawSpeed == 180.0f; }},
        KeyCase{"Numpad8", {SIMKEY_NUMPAD8}, 0, false,
                [](SimControlTest& t) { return t.cam.pitchSpeed == -180.0f; }},
        KeyCase{"Numpad2", {SIMKEY_NUMPAD2}, 0, false, [](SimControlTest& t) { return t.cam.pitchSpeed == 180.0f; }},
        KeyCase{"Minus", {SIMKEY_MINUS}, 0, false,
                [](SimControlTest& t) { return std::abs(t.cam.distanceScale - 0.55f) < 1e-5f; }},
        KeyCase{"Add", {SIMKEY_ADD}, 0, false,
                [](SimControlTest& t) { return std::abs(t.cam.distanceScale - 0.45f) < 1e-5f; }},
        KeyCase{"F picks Feed", {}, SIMKEY_F, false,
                [](SimControlTest& t) {
                    // The pointer is tested first because it stays null when no discipline was
                    // picked.
                    return t.actor.pCurDiscipline && std::strcmp(t.actor.pCurDiscipline->pEntry->name, "Feed") == 0;
                }},
        KeyCase{"H picks Heal without BloodHealing", {}, SIMKEY_H, false,
                [](SimControlTest& t) {
                    return t.actor.pCurDiscipline && std::strcmp(t.actor.pCurDiscipline->pEntry->name, "Heal") == 0;
                }},
        KeyCase{"2 picks the discipline of hot-key slot 1", {}, SIMKEY_1 + 1, false,
                [](SimControlTest& t) {
                    // Slots count from 0, so SIMKEY_1 + 1, the key 2, stands for slot 1, which is
                    // Heal.
                    return t.actor.pCurDiscipline && std::strcmp(t.actor.pCurDiscipline->pEntry->name, "Heal") == 0;
                }},
        KeyCase{"Ctrl+S pauses", {SIMKEY_LCONTROL}, SIMKEY_S, true,
                [](SimControlTest&) { return stdClock.gamePaused == 1; }},
        KeyCase{"Ctrl+L", {SIMKEY_LCONTROL}, SIMKEY_L, true,
                [](SimControlTest& t) { return (renderOptions.detailFlags ^ t.savedDetail) == 0x100; }},
        KeyCase{"Ctrl+Y", {SIMKEY_RCONTROL}, SIMKEY_Y, true,
                [](SimControlTest& t) { return (renderOptions.detailFlags ^ t.savedDetail) == 0x200; }},
        KeyCase{"Ctrl+W", {SIMKEY_LCONTROL}, SIMKEY_W, true,
                [](SimControlTest& t) { return (renderOptions.detailFlags ^ t.savedDetail) == 0x20; }},
        KeyCase{"Ctrl+H", {SIMKEY_LCONTROL}, SIMKEY_H, true,
                [](SimControlTest& t) { return (renderOptions.detailFlags ^ t.savedDetail) == 0x800; }},
        KeyCase{"Ctrl+N", {SIMKEY_LCONTROL}, SIMKEY_N, true, [](SimControlTest&) { return simControl_bNetStats == 1; }},
        KeyCase{"Ctrl+P", {SIMKEY_LCONTROL}, SIMKEY_P, true,
                [](SimControlTest& t) { return t.cam.mode == SIMCAMERA_MODE_FREE; }}),
    [](const testing::TestParamInfo<KeyCase>& info) {
        // Google Test accepts no spaces or plus signs in a parameter's name, so they are dropped:
        // "Ctrl+S pauses" becomes CtrlSpauses. The shortened names must still differ from one
        // another.
        std::string n;
        for (const char* p = info.param.name; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) n += *p;
        return n;
    });

TEST_F(SimControlTest, PartyKeysChooseMembersThatExistAndNothingElse)
{
    GamePlayer a, b;
    a.guid = 1;
    b.guid = 2;
    ASSERT_TRUE(rpgParty.Add(&a));
    ASSERT_TRUE(rpgParty.Add(&b));
    rpgParty.pCurrent = &a;
    SetCurrentControl(&a);

    // The party keys count from F6 for the first member, so F6 + 1 asks for the second, b.
    Frame({}, SIMKEY_F6 + 1);
    EXPECT_EQ(GetCurrentControl(), &b);
    Frame({}, SIMKEY_F6 + 3);  // no fourth member
    EXPECT_EQ(GetCurrentControl(), &b);
    // With two members, one step on from b comes round to a, and the party's current member must
    // follow the control.
    Frame({}, SIMKEY_TAB);
    EXPECT_EQ(GetCurrentControl(), &a);
    EXPECT_EQ(rpgParty.pCurrent, &a);

    Frame({}, SIMKEY_G);
    EXPECT_TRUE(a.actorState & ACTOR_STATE_SELECTED);
    // The same key a second time takes the selection away again, so G is a toggle.
    Frame({}, SIMKEY_G);
    EXPECT_FALSE(a.actorState & ACTOR_STATE_SELECTED);

    // The stance keys set every member's party mode.
    for (auto [key, mode] : {std::pair{SIMKEY_A, PARTYMODE_ATTACK}, std::pair{SIMKEY_E, PARTYMODE_DEFENSE},
                             std::pair{SIMKEY_N, PARTYMODE_NEUTRAL}}) {
        Frame({}, key);
        // The controlled member and the other one are both checked, since a stance belongs to the
        // party and not to whoever is being steered.
        EXPECT_EQ(rpgParty.GetPartyMode(&a), mode);
        EXPECT_EQ(rpgParty.GetPartyMode(&b), mode);
    }
    // The members are locals and are gone by the time TearDown clears the party, so it is emptied
    // here.
    rpgParty.Clear();
}

TEST_F(SimControlTest, KeysWithNothingToActOnDoNothing)
{
    SetCurrentControl(nullptr);
    // With developer mode on, Ctrl+P is not turned away by the flag and gets as far as the missing
    // actor.
    gameOptions.flags[0] |= GAMEOPTIONS_DEVMODE;
    const uint32_t mode = cam.mode;
    for (int k : {SIMKEY_SPACE, SIMKEY_F, SIMKEY_H, SIMKEY_G, SIMKEY_TAB, SIMKEY_F6, SIMKEY_RETURN, SIMKEY_ESCAPE})
        Frame({}, k);
    Frame({SIMKEY_Z});
    Frame({SIMKEY_LCONTROL}, SIMKEY_P);  // free mode needs a controlled actor
    // Z would normally switch to first person and Ctrl+P to the free camera; without a controlled
    // actor neither may change the mode.
    EXPECT_EQ(cam.mode, mode);
    EXPECT_EQ(GetCurrentControl(), nullptr);
}

TEST_F(SimControlTest, MouseLookTurnsTheCameraAndLeavesTheCursor)
{
    cam.angles = Angles3{300.0f, 0.0f, 10.0f};
    const UiVec2 cursor = uiCursor_vPos;
    // Looking turns half a degree for each count of motion: 40 counts take 20 degrees off the yaw
    // and 20 counts take 10 off the pitch.
    MouseMove(40, 20);
    Frame({SIMKEY_X});
    EXPECT_FLOAT_EQ(cam.angles.yaw, 350.0f);    // 10 - 20, wrapped
    EXPECT_FLOAT_EQ(cam.angles.pitch, 290.0f);  // 300 - 10, inside 280..340
    EXPECT_EQ(uiCursor_vPos.x, cursor.x);
    EXPECT_EQ(uiCursor_vPos.y, cursor.y);

    // Unclamped, 200 counts upward would add 100 degrees and give 390.
    MouseMove(0, -200);  // pitch held at its upper limit
    Frame({SIMKEY_X});
    EXPECT_FLOAT_EQ(cam.angles.pitch, 340.0f);

    Key(SIMKEY_X, false);  // without the look key the mouse moves the cursor
    MouseMove(6, 4);
    Frame({});
    // Here the motion goes to the cursor one for one, while the pitch stays where the look left
    // it.
    EXPECT_FLOAT_EQ(uiCursor_vPos.x, cursor.x + 6.0f);
    EXPECT_FLOAT_EQ(uiCursor_vPos.y, cursor.y + 4.0f);
    EXPECT_FLOAT_EQ(cam.angles.pitch, 340.0f);
}

TEST_F(SimControlTest, TheMouseAtAScreenEdgeTurnsTheCameraBehindTheCharacterOnly)
{
    cuiEdgeScroll_Startup();
    cam.mode = SIMCAMERA_MODE_THIRDPERSON;
    // This is the last column of a screen 640 wide, so the cursor is already against the right
    // edge when the push comes.
    uiCursor_vPos = UiVec2{639.0f, 200.0f};
    MouseMove(12, 0);
    Frame({});
    EXPECT_EQ(cuiEdgeScroll_bActive, 1);
    // The turning speed is the motion with its sign reversed: 12 counts to the right give -12.
    EXPECT_FLOAT_EQ(cam.yawSpeed, -12.0f);

    // Away from the edges nothing turns.
    cam.yawSpeed = 0.0f;
    uiCursor_vPos = UiVec2{320.0f, 200.0f};
    MouseMove(12, 0);
    Frame({});
    EXPECT_EQ(cuiEdgeScroll_bActive, 0);
    EXPECT_FLOAT_EQ(cam.yawSpeed, 0.0f);

    // In first person the edge is no edge.
    cam.mode = SIMCAMERA_MODE_FIRSTPERSON;
    uiCursor_vPos = UiVec2{639.0f, 200.0f};
    // The position and the push are the same as in the first case, so the camera mode alone
    // decides the outcome.
    MouseMove(12, 0);
    Frame({});
    EXPECT_EQ(cuiEdgeScroll_bActive, 0);
    EXPECT_FLOAT_EQ(cam.yawSpeed, 0.0f);
    cuiEdgeScroll_Shutdown();
}

// With a menu under the cursor (the status bar, a pane) the edge still turns
// the camera; with one over a game it holds (the escape menu and the options
// screens it opens), the view holds too, however long the cursor rests there.
// In a network game neither stops the clock: the options screen pauses the
// main sequence alone, and the escape menu nothing.
TEST_F(SimControlTest, TheScreenEdgeTurnsNothingUnderAMenuThatHoldsTheGame)
{
    cuiEdgeScroll_Startup();
    cam.mode = SIMCAMERA_MODE_THIRDPERSON;
    UiMenu menu, escape;
    // Each of the last three rows has a single thing holding the game: the stopped clock, the
    // paused main sequence or the open escape menu. The first row has none of them and is the one
    // that turns.
    struct Case {
        const char* what;
        int clockPaused;
        uint32_t mode;
        bool escapeOpen;
        bool turns;
    } cases[] = {{"a pane", 0, MAINSEQUENCE_MODE_GAME, false, true},
                 {"a single-player screen", 1, MAINSEQUENCE_MODE_GAME, false, false},
                 {"the options in a network game", 0, MAINSEQUENCE_MODE_PAUSED, false, false},
                 {"the escape menu in a network game", 0, MAINSEQUENCE_MODE_GAME, true, false}};
    for (const Case& c : cases) {
        uiMain_pFocusMenu = c.escapeOpen ? &escape : &menu;  // in no layer: the hover pass forgets it
        // The escape menu counts through this pointer and its open flag together, so both are set
        // for its row and undone after it.
        cuiEscapeMenu_pMenu = c.escapeOpen ? &escape : nullptr;
        if (c.escapeOpen) escape.flags |= UIMENU_OPEN;
        stdClock.gamePaused = c.clockPaused;
        mainSequence.mode = c.mode;
        cam.yawSpeed = cam.pitchSpeed = 0.0f;
        uiCursor_vPos = UiVec2{639.0f, 200.0f};
        MouseMove(12, 0);
        Frame({});
        EXPECT_EQ(cuiEdgeScroll_bActive, c.turns ? 1 : 0) << c.what;
        EXPECT_FLOAT_EQ(cam.yawSpeed, c.turns ? -12.0f : 0.0f) << c.what;
        // The flag is cleared by hand so that a turn in one row cannot be taken for a turn in the
        // next.
        cuiEdgeScroll_bActive = 0;
        escape.flags &= ~UIMENU_OPEN;
    }
    // Both menus are locals, so no global may point at them once the test ends.
    cuiEscapeMenu_pMenu = nullptr;
    uiMain_pFocusMenu = nullptr;
    stdClock.gamePaused = 0;
    mainSequence.mode = MAINSEQUENCE_MODE_GAME;
    cuiEdgeScroll_Shutdown();
}

// The edges are looked for where the cursor is once it has moved: a cursor
// put away from an edge in one jump (a window's pointer moved elsewhere,
// over a pane or over the world) turns nothing, and one put against an edge
// turns the view by the motion that took it there.
TEST_F(SimControlTest, ACursorThatLeavesAnEdgeInOneJumpTurnsNothing)
{
    cuiEdgeScroll_Startup();
    cam.mode = SIMCAMERA_MODE_THIRDPERSON;
    UiMenu pane;
    // The first and third rows jump from (639, 479) to (320, 60) and the second from x 0 to 300,
    // all clear of the edges. The last goes from 600 to 639, onto the right edge, and turns by its
    // whole motion of 39. Looking for edges at the old position would get all four wrong.
    struct Case {
        const char* what;
        UiMenu* focus;
        UiVec2 from;
        int dx, dy;
        float yawSpeed;
    } cases[] = {{"off the corner, over a pane", &pane, {639.0f, 479.0f}, -319, -419, 0.0f},
                 {"off the left edge, over a pane", &pane, {0.0f, 200.0f}, 300, 0, 0.0f},
                 {"off the corner, over the world", nullptr, {639.0f, 479.0f}, -319, -419, 0.0f},
                 {"onto the right edge, over a pane", &pane, {600.0f, 200.0f}, 39, 0, -39.0f}};
    for (const Case& c : cases) {
        uiMain_pFocusMenu = c.focus;  // in no layer: the hover pass forgets it
        cam.yawSpeed = cam.pitchSpeed = 0.0f;
        uiCursor_vPos = c.from;
        MouseMove(c.dx, c.dy);
        Frame({});
        // The cursor must land exactly at its start plus the motion, which shows that the jump was
        // taken whole and not cut short at an edge.
        EXPECT_FLOAT_EQ(uiCursor_vPos.x, c.from.x + static_cast<float>(c.dx)) << c.what;
        EXPECT_FLOAT_EQ(uiCursor_vPos.y, c.from.y + static_cast<float>(c.dy)) << c.what;
        EXPECT_FLOAT_EQ(cam.yawSpeed, c.yawSpeed) << c.what;
        EXPECT_FLOAT_EQ(cam.pitchSpeed, 0.0f) << c.what;
        cuiEdgeScroll_bActive = 0;
    }
    uiMain_pFocusMenu = nullptr;
    cuiEdgeScroll_Shutdown();
}

TEST_F(SimControlTest, FreeCameraFliesOnTheRealClockEvenWhenPaused)
{
    cam.mode = SIMCAMERA_MODE_FREE;
    // The mode is written straight into the camera, so its update function has to be set to match
    // by hand.
    cam.pfnUpdate = &SimCamera::UpdateFree;
    cam.position = Vector3{0, 0, 0};
    cam.angles = Angles3{0, 0, 0};
    cam.BuildMatrixFromAngles();
    stdClock.gamePaused = 1;
    // The game clock stands still and the real one moves half a second, so motion that was scaled
    // by game time would come out as 0.
    stdClock.gameDeltaSec = 0.0f;
    stdClock.realDeltaSec = 0.5f;

    Frame({SIMKEY_W});
    // Half a second covers 50 units, a speed of 100 a second along y for a camera with zero
    // angles.
    EXPECT_NEAR(cam.position.y, 50.0f, 1e-3f);
    // Frame leaves keys down, so W is let go here; otherwise it would add its own motion to the
    // next frame.
    Key(SIMKEY_W, false);
    Frame({SIMKEY_LSHIFT, SIMKEY_X});
    // With Shift held the same half second covers 200 units, four times what W did without it.
    EXPECT_NEAR(cam.position.z, 200.0f, 1e-3f);
    Key(SIMKEY_LSHIFT, false);
    Key(SIMKEY_X, false);
    Frame({SIMKEY_LEFT});
    // Left turns 45 degrees in half a second, or 90 a second.
    EXPECT_NEAR(cam.angles.yaw, 45.0f, 1e-3f);
    Key(SIMKEY_LEFT, false);

    // Developer mode is off in this test, so Ctrl+P must be able to leave the free camera without
    // it, although entering needs it.
    Frame({SIMKEY_LCONTROL}, SIMKEY_P);
    EXPECT_NE(cam.mode, SIMCAMERA_MODE_FREE);
}

TEST_F(SimControlTest, PlaybackSpeedKeysAreClampedAndNeedDevMode)
{
    cam.mode = SIMCAMERA_MODE_PATH;
    // Starting 5 below the limit makes one step of the key enough to reach 1000, and the next
    // frame shows the speed held there.
    cam.pathSpeed = 995.0f;
    Frame({SIMKEY_EQUALS});
    EXPECT_EQ(cam.pathSpeed, 995.0f);
    gameOptions.flags[0] |= GAMEOPTIONS_DEVMODE;
    Frame({SIMKEY_EQUALS});
    EXPECT_EQ(cam.pathSpeed, 1000.0f);
    Frame({SIMKEY_EQUALS});
    EXPECT_EQ(cam.pathSpeed, 1000.0f);
}

TEST_F(SimControlTest, AMenuWithTheFocusTakesNoHotKeys)
{
    // No focus menu here, so the world reads the key; chat active stops it.
    simControl_bChatActive = 1;
    Frame({}, SIMKEY_PAUSE);
    EXPECT_EQ(stdClock.gamePaused, 0);
    // Chat is switched off again so that the menu mode alone is what stops the second key press.
    simControl_bChatActive = 0;
    mainSequence.mode = MAINSEQUENCE_MODE_MENU;
    Frame({}, SIMKEY_PAUSE);
    EXPECT_EQ(stdClock.gamePaused, 0);
}

TEST_F(SimControlTest, OutsideTheGameTheCursorFollowsTheMouseOverABareSpot)
{
    // No menu under the cursor: in the front end and the waiting screens it
    // still moves (and can come back over a menu); in a movie it does not.
    struct {
        // The position expected after the frame: (100, 400) moved by (30, -50) is (130, 350), and
        // in a movie it stays at the start.
        uint32_t mode;
        float x, y;
    } cases[] = {{MAINSEQUENCE_MODE_MENU, 130, 350}, {MAINSEQUENCE_MODE_NETWAIT, 130, 350},
                 {MAINSEQUENCE_MODE_PAUSED, 130, 350}, {MAINSEQUENCE_MODE_MOVIE, 100, 400}};
    for (const auto& c : cases) {
        mainSequence.mode = c.mode;
        uiCursor_SetPosition(100, 400);
        stdInput_Poll();
        // The deltas go straight into the polled state, between the poll and the control. Frame
        // does both in one go and leaves no room for that.
        stdInput_mouseDX = 30;
        stdInput_mouseDY = -50;
        simControl_ProcessInput();
        EXPECT_EQ(uiCursor_vPos.x, c.x) << c.mode;
        EXPECT_EQ(uiCursor_vPos.y, c.y) << c.mode;
    }
}

TEST_F(SimControlTest, FocusIsTheControlledActorOutsideStorytellerMode)
{
    EXPECT_EQ(GetCurrentFocus(), &actor);
    SetCurrentFocus(nullptr);
    EXPECT_EQ(simControl_focusGUID, 0u);
    // The stored focus is now 0, yet the controlled actor is still returned: outside storyteller
    // mode the stored value does not decide the answer.
    EXPECT_EQ(GetCurrentFocus(), &actor);
    SetCurrentFocus(&actor);
    EXPECT_EQ(simControl_focusGUID, 77u);
    // Setting the focus also gives the camera its target.
    EXPECT_EQ(cam.pTarget, &actor);
}

// --- screenshots ---------------------------------------------------------------

namespace {

// A frame in memory that the fake lock hands out. The pitch is the length of a row in bytes and
// may exceed what its pixels need; the counters show whether locks and unlocks balance.
struct FakeFrame {
    uint32_t width = 0, height = 0, depth = 32, pitch = 0;
    std::vector<uint8_t> bytes;
    int locks = 0, unlocks = 0;
};
// The lock and unlock hooks are plain functions and carry no fixture, so they find the frame here.
// Null makes the lock fail.
FakeFrame* g_pFrame = nullptr;

void* FakeLock(RasterLockInfo* pInfo)
{
    // A refused lock is not counted, so the balance check concerns the successful ones.
    if (!g_pFrame) return nullptr;
    ++g_pFrame->locks;
    pInfo->pPixels = g_pFrame->bytes.data();
    pInfo->pitch = g_pFrame->pitch;
    pInfo->width = g_pFrame->width;
    pInfo->height = g_pFrame->height;
    pInfo->depth = g_pFrame->depth;
    return pInfo->pPixels;
}

void FakeUnlock()
{
    if (g_pFrame) ++g_pFrame->unlocks;
}

class SimControlShot : public testing::Test {
protected:
    void SetUp() override
    {
        savedLock = funcMain_LockBuffer;
        savedUnlock = funcMain_UnlockBuffer;
        funcMain_LockBuffer = FakeLock;
        funcMain_UnlockBuffer = FakeUnlock;
        savedGamma = renderOptions.gamma;
        // Gamma 1 leaves the colours unchanged, so the bytes in the file can be compared with
        // those in the frame.
        renderOptions.gamma = 1.0f;
        g_pFrame = &frame;
        // Most tests here expect their first shot to be SHOT0000, so nothing may carry over from
        // shots taken before.
        simControl_Shutdown();
    }
    void TearDown() override
    {
        funcMain_LockBuffer = savedLock;
        funcMain_UnlockBuffer = savedUnlock;
        renderOptions.gamma = savedGamma;
        g_pFrame = nullptr;
        // A test that stops early at a failed assertion may leave its injected failure set, so it
        // is removed here as well.
        platFile_ClearFailure();
        simControl_Shutdown();
    }
    // A frame whose pixel (x, y) has blue x, green y, red x + y, fourth byte
    // 0x5A, in rows padded past their width.
    void Make32(uint32_t w, uint32_t h)
    {
        frame.width = w;
        frame.height = h;
        frame.depth = 32;
        frame.pitch = w * 4 + 12;
        // The 12 spare bytes at the end of a row keep the value 0xEE. A writer that took rows to
        // be width * 4 bytes apart would shift the picture and copy this filler into it.
        frame.bytes.assign(static_cast<size_t>(frame.pitch) * h, 0xEE);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                uint8_t* p = &frame.bytes[static_cast<size_t>(y) * frame.pitch + x * 4];
                p[0] = static_cast<uint8_t>(x);
                p[1] = static_cast<uint8_t>(y);
                p[2] = static_cast<uint8_t>(x + y);
                p[3] = 0x5A;
            }
    }
    static std::vector<uint8_t> ReadFile(const std::string& path)
    {
        // A file that cannot be opened gives an empty vector, which the size checks then report.
        std::vector<uint8_t> out;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            int c;
            while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
            std::fclose(f);
        }
        return out;
    }
    static uint32_t U32(const std::vector<uint8_t>& b, size_t o)
    {
        // Reads four bytes, lowest first, and needs o + 3 to lie inside the vector. The top byte
        // is widened before its shift so that it cannot run into the sign bit of an int.
        return b[o] | (b[o + 1] << 8) | (b[o + 2] << 16) | (static_cast<uint32_t>(b[o + 3]) << 24);
    }
    static std::string Run(const std::string& cmd)
    {
        std::string out;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[256];
            while (std::fgets(buf, sizeof buf, p)) out += buf;
            pclose(p);
        }
        return out;
    }

    decltype(funcMain_LockBuffer) savedLock = nullptr;
    decltype(funcMain_UnlockBuffer) savedUnlock = nullptr;
    float savedGamma = 1.0f;
    FakeFrame frame;
    TestTempDir dir;
};

}  // namespace

TEST_F(SimControlShot, ThreeShotsAreBitmapsImageMagickReadsWithTheFramesPixels)
{
    Make32(64, 48);
    TestScopedCwd cwd(dir.Path());
    for (int i = 0; i < 3; ++i) ASSERT_EQ(simControl_TakeScreenshot(), 1);
    EXPECT_EQ(frame.locks, 3);
    // Each shot must give the buffer back, so the two counts agree after three shots.
    EXPECT_EQ(frame.unlocks, 3);
    for (const char* name : {"SHOT0000.BMP", "SHOT0001.BMP", "SHOT0002.BMP"}) {
        const std::vector<uint8_t> b = ReadFile(dir.File(name));
        // The headers take 54 bytes and the pixels 64 * 48 * 4 = 12288, so the file is 12342 bytes
        // long.
        ASSERT_EQ(b.size(), 54u + 64 * 48 * 4) << name;
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(U32(b, 2), b.size());
        EXPECT_EQ(U32(b, 10), 54u);
        EXPECT_EQ(U32(b, 18), 64u);
        EXPECT_EQ(U32(b, 22), 48u);
        EXPECT_EQ(U32(b, 38), 2834u);
        // Bottom-up: the first row in the file is the frame's last, and the
        // fourth byte is the buffer's own.
        const uint8_t* first = &b[54 + 5 * 4];
        // This is pixel (5, 47) of the frame: blue 5, green 47 and red 5 + 47 = 52.
        EXPECT_EQ(first[0], 5);
        EXPECT_EQ(first[1], 47);
        EXPECT_EQ(first[2], 52);
        EXPECT_EQ(first[3], 0x5A);
    }
    // The finished shot must leave no temporary file beside it.
    EXPECT_FALSE(platFile_Exists(dir.File("SHOT0002.BMP.tmp").c_str()));

    // The byte checks above have already run by now; without ImageMagick only the outside reading
    // is left out.
    if (std::system("command -v identify >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ImageMagick";
    EXPECT_EQ(Run("identify -format '%w %h' " + dir.File("SHOT0001.BMP")), "64 48");
    // Pixel (10, 20) of the frame: red 30, green 20, blue 10.
    const std::string px = Run("convert " + dir.File("SHOT0002.BMP") + " -alpha off -format '%[pixel:p{10,20}]' info:");
    EXPECT_EQ(px, "srgb(30,20,10)") << px;
}

TEST_F(SimControlShot, NamesSkipShotsOnDiskAndTheCounterRunsOn)
{
    Make32(4, 4);
    TestScopedCwd cwd(dir.Path());
    for (const char* n : {"SHOT0000.BMP", "SHOT0001.BMP", "SHOT0002.BMP"}) ASSERT_TRUE(dir.Write(n, "old"));
    ASSERT_EQ(simControl_TakeScreenshot(), 1);
    // The counter starts at 0, passes the three names already taken, uses 3 and ends at 4, ready
    // for the next shot.
    EXPECT_EQ(simControl_shotCounter, 4u);
    EXPECT_EQ(ReadFile(dir.File("SHOT0003.BMP")).size(), 54u + 64);
    // The old files must keep their contents; a shot does not overwrite one.
    EXPECT_EQ(dir.Read("SHOT0000.BMP"), "old");
}

// An odd width at 16 bits: each row of the file is padded to 4 bytes, and
// ImageMagick reads the frame back.
TEST_F(SimControlShot, SixteenBitPixelsBecomeFiveFiveFiveWithTheTopBitClear)
{
    frame.width = 3;
    frame.height = 2;
    frame.depth = 16;
    frame.pitch = 6;
    // Top row: white, pure red (5 bits), and green 63 with blue 31; the
    // bottom row black, but for blue in its middle.
    const uint16_t px[6] = {0xFFFF, 0xF800, 0x07FF, 0x0000, 0x001F, 0x0000};
    frame.bytes.assign(12, 0);
    for (int i = 0; i < 6; ++i) {
        // The frame holds its 16-bit pixels with the low byte first.
        frame.bytes[i * 2] = static_cast<uint8_t>(px[i]);
        frame.bytes[i * 2 + 1] = static_cast<uint8_t>(px[i] >> 8);
    }
    TestScopedCwd cwd(dir.Path());
    ASSERT_EQ(simControl_TakeScreenshot(), 1);
    const std::vector<uint8_t> b = ReadFile(dir.File("SHOT0000.BMP"));
    // Three pixels take 6 bytes and the padding brings a row to 8, so two rows make 16 bytes after
    // the headers.
    ASSERT_EQ(b.size(), 54u + 2 * 8);
    EXPECT_EQ(U32(b, 2), b.size());
    EXPECT_EQ(U32(b, 34), 16u);
    EXPECT_EQ(b[28], 16);
    // Bottom-up: the file's second row is the frame's top one.
    auto at = [&](int row, int i) { return static_cast<uint32_t>(b[54 + row * 8 + i * 2] | (b[55 + row * 8 + i * 2] << 8)); };
    // White loses the lowest bit of its six green bits and becomes 0x7FFF, with the top bit clear.
    EXPECT_EQ(at(1, 0), 0x7FFFu);
    EXPECT_EQ(at(1, 1), 31u * 1024);
    // Green 63 is halved to 31 and moves to bit 5, while blue 31 stays where it is: 31 * 32 + 31 =
    // 1023.
    EXPECT_EQ(at(1, 2), 31u * 32 + 31);
    EXPECT_EQ(at(0, 1), 31u);
    EXPECT_EQ(at(0, 3), 0u);  // the padding

    if (std::system("command -v identify >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ImageMagick";
    const std::string file = dir.File("SHOT0000.BMP");
    // Error output is merged in, so a complaint about the file makes the comparison fail even when
    // the size is right.
    EXPECT_EQ(Run("identify -format '%w %h' " + file + " 2>&1"), "3 2");
    auto pixel = [&](int x, int y) {
        return Run("convert " + file + " -alpha off -format '%[pixel:p{" + std::to_string(x) + "," +
                   std::to_string(y) + "}]' info: 2>&1");
    };
    EXPECT_EQ(pixel(0, 0), "srgb(255,255,255)");
    EXPECT_EQ(pixel(1, 0), "srgb(255,0,0)");
    EXPECT_EQ(pixel(2, 0), "srgb(0,255,255)");
    EXPECT_EQ(pixel(1, 1), "srgb(0,0,255)");
    EXPECT_EQ(pixel(2, 1), "srgb(0,0,0)");
}

TEST_F(SimControlShot, RowsWiderThanTheRowBufferAreWrittenWhole)
{
    Make32(5000, 2);
    TestScopedCwd cwd(dir.Path());
    ASSERT_EQ(simControl_TakeScreenshot(), 1);
    const std::vector<uint8_t> b = ReadFile(dir.File("SHOT0000.BMP"));
    ASSERT_EQ(b.size(), 54u + 5000 * 2 * 4);
    // The last pixel of the file's first row (the frame's row 1), past 4096.
    const uint8_t* p = &b[54 + 4999 * 4];
    // The bytes wrap at 256: blue 4999 is stored as 135 and red 4999 + 1 = 5000 as 136.
    EXPECT_EQ(p[0], static_cast<uint8_t>(4999));
    EXPECT_EQ(p[1], 1);
    EXPECT_EQ(p[2], static_cast<uint8_t>(5000));
}

TEST_F(SimControlShot, AFailedWriteOrLockLeavesNoFile)
{
    Make32(8, 8);
    TestScopedCwd cwd(dir.Path());
    platFile_InjectFailure(PLATFILE_OP_WRITE, 3, false);
    // A failed write must be reported as 0, and neither the final name nor the temporary one may
    // remain on disk.
    EXPECT_EQ(simControl_TakeScreenshot(), 0);
    platFile_ClearFailure();
    EXPECT_FALSE(platFile_Exists(dir.File("SHOT0000.BMP").c_str()));
    EXPECT_FALSE(platFile_Exists(dir.File("SHOT0000.BMP.tmp").c_str()));
    // The buffer has to be unlocked on the failing path too.
    EXPECT_EQ(frame.unlocks, frame.locks);

    g_pFrame = nullptr;  // the driver cannot lock
    EXPECT_EQ(simControl_TakeScreenshot(), 0);
    EXPECT_FALSE(platFile_Exists(dir.File("SHOT0001.BMP").c_str()));
}

TEST_F(SimControlShot, F12TakesAShotInAnyCameraMode)
{
    Make32(2, 2);
    TestScopedCwd cwd(dir.Path());
    platInput_Reset();
    // This fixture does not start the input layer, so the test does it here before it sends a key.
    ASSERT_EQ(stdInput_Startup(), 1);
    SimCamera cam;
    cam.mode = SIMCAMERA_MODE_PATH;
    simCamera_pWorldCamera = &cam;
    Key(SIMKEY_F12, true);
    Key(SIMKEY_F12, false);
    stdInput_Poll();
    simControl_ProcessInput();
    // The camera is a local of this test, so the global must not keep its address.
    simCamera_pWorldCamera = nullptr;
    platInput_Reset();
    EXPECT_TRUE(platFile_Exists(dir.File("SHOT0000.BMP").c_str()));
}

TEST_F(SimControlTest, TheStorytellersPKeyPressesItsPauseButton)
{
    UiCheckBox pause;
    // The callback captures nothing and needs a static to count in. That outlives the test, so it
    // is set to 0 on the next line in case the test is repeated.
    static int presses;
    presses = 0;
    pause.SetCallback(UICALLBACK_LEFTPRESS, [](UiElement*, int) { ++presses; });
    cuiStatusBarST_pPauseCheck = &pause;
    Frame({}, SIMKEY_P);  // not the storyteller: nothing
    EXPECT_EQ(presses, 0);
    netGame.bStorytellerMode = 1;
    Frame({}, SIMKEY_P);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(pause.checked, 1);
    Frame({}, SIMKEY_P);
    // The second press runs the callback again and takes the check mark off, as a click on the box
    // would.
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(pause.checked, 0);
    netGame.bStorytellerMode = 0;
    cuiStatusBarST_pPauseCheck = nullptr;
}

TEST_F(SimControlTest, TheRKeyPressesAndLetsGoOfTheRegroupButton)
{
    // The button pointer is still null here, so the key must cope with having nothing to press.
    Frame({}, SIMKEY_R);  // no single-player bar: nothing, and no fault
    UiElement regroup;
    static std::vector<int> calls;
    calls.clear();
    regroup.SetCallback(UICALLBACK_LEFTPRESS, [](UiElement*, int) { calls.push_back(UICALLBACK_LEFTPRESS); });
    regroup.SetCallback(UICALLBACK_LEFTCLICK, [](UiElement*, int) { calls.push_back(UICALLBACK_LEFTCLICK); });
    cuiStatusBarSP_pRegroupButton = &regroup;
    Frame({}, SIMKEY_R);
    // A single tap must give both callbacks in this order, the press first and then the click.
    EXPECT_EQ(calls, (std::vector<int>{UICALLBACK_LEFTPRESS, UICALLBACK_LEFTCLICK}));
    cuiStatusBarSP_pRegroupButton = nullptr;
}
