// The game's own element classes: wear slots with their two-handed twins,
// soak slices, and the cursor and edge turning that follow the mouse.

#include <gtest/gtest.h>

#include <string>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Main/mainSequence.h"
#include "Game/Sim/simCamera.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiCursor.h"
#include "Game/UI/cuiEdgeScroll.h"
#include "Game/UI/cuiElements.h"
#include "UI/uiCursor.h"
#include "UI/uiTextBox.h"
#include "base/stdDebug.h"
#include "base/stdInput.h"
#include "platform/platTime.h"
#include "support/uiTestKit.h"

namespace {

// This clock stands still until a test adds to it, so a test can stop one millisecond short of a
// limit and then step onto it.
uint32_t g_now = 1000;
uint32_t Now() { return g_now; }

// An item with an icon that wear slots of grid 1 take.
struct Held {
    GameItem item;
    UiIcon icon;
    explicit Held(bool bTwoHanded)
    {
        item.itemFlags = bTwoHanded ? CUI_ITEM_TWOHANDED : 0;
        item.pIcon = &icon;
        icon.pItemThing = &item;
        // Matches the gridid=1 of both slots in the fixture; a test sets another value to get a
        // refusal.
        icon.iconGrids = 1;
    }
};

class WearSlotTest : public UiToolkitTest {
protected:
    void SetUp() override
    {
        UiToolkitTest::SetUp();
        right = Make<weargrid>({"name=right", "size=32,32", "gridid=1"});
        left = Make<weargrid>({"name=left", "pos=40,0", "size=32,32", "gridid=1"});
        // One call links both sides: the first test removes an item through the left slot and
        // finds the right one emptied too.
        right->LinkTwin(left);
    }
    weargrid* right = nullptr;
    weargrid* left = nullptr;
};

}  // namespace

TEST_F(WearSlotTest, ATwoHandedItemFillsBothTwinsAndLeavesBothWhenRemoved)
{
    Held sword(true);
    // The point (5, 5) lies off the slot's corner, yet column ends up 0, because a wear slot holds
    // one item as a whole and not one per cell.
    ASSERT_EQ(right->PlaceIcon(&sword.icon, 5, 5), 1);
    EXPECT_EQ(right->pItem, &sword.item);
    EXPECT_EQ(left->pItem, &sword.item);
    // The icon carries the gridid of the slot that took it, and goes back to 0 once it is removed.
    EXPECT_EQ(sword.icon.curGrid, 1u);
    EXPECT_EQ(sword.icon.column, 0);
    EXPECT_EQ(right->GetIconAt(3, 3), &sword.icon);
    // Removed from either slot, it leaves both.
    left->Remove();
    EXPECT_EQ(left->pItem, nullptr);
    EXPECT_EQ(right->pItem, nullptr);
    EXPECT_EQ(sword.icon.curGrid, 0u);

    Held dagger(false);
    // The contrast to the sword: a one-handed item stays in the slot it was put in, and the twin
    // stays empty.
    ASSERT_EQ(left->PlaceIcon(&dagger.icon, 0, 0), 1);
    EXPECT_EQ(right->pItem, nullptr);
    // A full slot, a grid the icon does not fit, or an icon without an item is refused.
    Held other(false);
    // The icon fits grid 1, so only the dagger already in the slot can be the reason for this
    // refusal.
    EXPECT_EQ(left->PlaceIcon(&other.icon, 0, 0), 0);
    other.icon.iconGrids = 2;
    // The right slot is empty, so here the grid mismatch alone decides.
    EXPECT_EQ(right->PlaceIcon(&other.icon, 0, 0), 0);
    UiIcon bare;
    // The grid is made to fit so that the missing item is the only thing left to refuse.
    bare.iconGrids = 1;
    EXPECT_EQ(right->PlaceIcon(&bare, 0, 0), 0);
    EXPECT_EQ(right->PlaceIcon(nullptr, 0, 0), 0);
    // The dagger is a local and ends with this test, while the slots live on until the fixture is
    // torn down.
    left->Remove();
}

TEST_F(WearSlotTest, OverlapsCountTheItemsADropWouldDisplace)
{
    Held sword(true), dagger(false), shield(false);
    struct Case {
        const char* what;
        GameItem* pRight;
        GameItem* pLeft;
        Held* pDropped;
        int expected;
    };
    // The count is of distinct items, not of full slots. With the dagger on the right and the
    // shield on the left, the sword needs both slots and displaces 2; with one two-handed sword
    // filling both, the same pointer is found twice and counts as 1. A one-handed item looks only
    // at the slot it is dropped on, so the shield in the twin gives 0.
    const Case cases[] = {
        {"two-handed on empty slots", nullptr, nullptr, &sword, 0},
        {"two-handed on an empty slot whose twin is full", nullptr, &dagger.item, &sword, 1},
        {"two-handed on a full slot, empty twin", &dagger.item, nullptr, &sword, 1},
        {"two-handed on a full slot whose twin holds another", &dagger.item, &shield.item, &sword, 2},
        {"two-handed over a two-handed", &sword.item, &sword.item, &sword, 1},
        {"one-handed on an empty slot", nullptr, &shield.item, &dagger, 0},
        {"one-handed on a full slot", &shield.item, nullptr, &dagger, 1},
    };
    for (const Case& c : cases) {
        // Written straight into the slots, without PlaceIcon, so that rows can set up any pair of
        // contents and the icons' own state stays untouched.
        right->pItem = c.pRight;
        left->pItem = c.pLeft;
        EXPECT_EQ(right->GetNumOverlaps(&c.pDropped->icon, 0, 0), c.expected) << c.what;
    }
    UiIcon bare;
    // -1 means there is no item to ask about, which keeps it apart from 0, a drop that displaces
    // nothing.
    EXPECT_EQ(right->GetNumOverlaps(&bare, 0, 0), -1);
    EXPECT_EQ(right->GetNumOverlaps(nullptr, 0, 0), -1);
    right->pItem = left->pItem = nullptr;
    // Without a twin a two-handed item over a full slot displaces one.
    right->LinkTwin(nullptr);
    // Cleared by hand as well, so the link is gone from both sides whatever LinkTwin(nullptr) does
    // to the former twin.
    left->pTwin = nullptr;
    right->pItem = &dagger.item;
    EXPECT_EQ(right->GetNumOverlaps(&sword.icon, 0, 0), 1);
    right->pItem = nullptr;
}

TEST_F(WearSlotTest, ASlotGoneFirstLeavesItsTwinUnlinked)
{
    Held sword(true);
    ASSERT_EQ(right->PlaceIcon(&sword.icon, 0, 0), 1);
    delete right;
    // The fixture's pointer would otherwise dangle; from here on only the left slot may be used.
    right = nullptr;
    EXPECT_EQ(left->pTwin, nullptr);
    EXPECT_EQ(left->pItem, nullptr);
}

TEST_F(UiToolkitTest, ASoakSliceShowsOneOfSevenImagesAndItsNumber)
{
    for (int i = 0; i < CUI_SLICE_IMAGES; ++i) uiTestKit_AddTga("soak" + std::to_string(i), 8, 8, 0xFF000000u + i);
    auto* pSlice = Make<soakslice>({"name=s", "size=8,8", "sliceprefix=soak"});
    auto* pNumber = Make<UiTextBox>({"name=n", "size=40,8", "font=" + std::string(UITESTKIT_FONT)});
    pSlice->pNumericValue = pNumber;
    struct Case {
        float value;
        int image;
        const char* text;
    };
    // The pictures fit seven equal steps of 100 / 7, about 14.29: 14 is still in step 0, 15 is in
    // step 1 and 50.7 in step 3. 100 would come out as step 7 and is held at 6, and -5 is held at
    // 0. The number is not held to that range, so 250 reads "250", and its fraction is cut off,
    // not rounded: 50.7 reads "50".
    const Case cases[] = {{100.0f, 6, "100"}, {99.0f, 6, "99"}, {14.0f, 0, "14"}, {15.0f, 1, "15"},
                          {-5.0f, 0, "-5"},   {250.0f, 6, "250"}, {50.7f, 3, "50"}};
    for (const Case& c : cases) {
        pSlice->SetValue(c.value);
        EXPECT_EQ(pSlice->pSurface, pSlice->apSliceBitmaps[c.image]) << c.value;
        // A fatal check, because the next line reads through this pointer.
        ASSERT_NE(pNumber->pFirstItem, nullptr);
        EXPECT_STREQ(pNumber->pFirstItem->pText, c.text) << c.value;
    }
}

TEST_F(UiToolkitTest, ASoakSliceWhosePicturesAreMissingShowsItsNumberAlone)
{
    // A layout naming pictures the data lacks: no assertion (in the game one
    // gives the display back), no picture, and the number still shown.
    stdDebug_nAssertions = 0;
    auto* pSlice = Make<soakslice>({"name=s", "size=8,8", "sliceprefix=nosuch"});
    auto* pNumber = Make<UiTextBox>({"name=n", "size=40,8", "font=" + std::string(UITESTKIT_FONT)});
    pSlice->pNumericValue = pNumber;
    for (StdBitmap* p : pSlice->apSliceBitmaps) EXPECT_EQ(p, nullptr);
    pSlice->SetValue(42.0f);
    ASSERT_NE(pNumber->pFirstItem, nullptr);
    EXPECT_STREQ(pNumber->pFirstItem->pText, "42");
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// --- the cursor ----------------------------------------------------------------

namespace {

class CuiCursorTest : public testing::Test {
protected:
    void SetUp() override
    {
        uiTestKit_Startup();
        for (const char* n : {"cursorDefault", "cursorAttack", "cursorPickup", "cursorTalk", "cursorNegative",
                              "cursorSelect", "cursorScroll", "cursorTarget"})
            uiTestKit_AddTga(n, 32, 32, 0xFFFFFFFF);
        g_now = 1000;
        platTime_SetSource(Now);
        savedMode = mainSequence.mode;
        mainSequence.mode = MAINSEQUENCE_MODE_GAME;
        // Zeroed before the cursor starts, so the check in TearDown covers its startup as well as
        // the test.
        stdDebug_nAssertions = 0;
        cuiCursor_Startup();
        // A fatal failure here skips the test body but TearDown still runs, so the mode it
        // restores has to be saved before this point.
        ASSERT_NE(pCuiCursor, nullptr);
        // Sides are judged against the controlled actor: team 1 is the player's own, team 2 is
        // hostile.
        player.team = 1;
        enemy.team = 2;
        friendly.team = 1;
        simControl_pCurrentControl = &player;
    }
    void TearDown() override
    {
        // These globals point at members of the fixture, or at things of a test, and must not
        // outlast them.
        simControl_pCurrentControl = nullptr;
        cui_pRolloverThing = nullptr;
        if (uiCursor_pCurIcon) uiCursor_DetachIcon();
        cuiCursor_Shutdown();
        platTime_SetSource(nullptr);
        mainSequence.mode = savedMode;
        uiTestKit_Shutdown();
        EXPECT_EQ(stdDebug_nAssertions, 0u);
    }
    // Puts a thing under the mouse, runs one update and returns the kind chosen. With no icon in
    // hand it also checks that the cursor on screen is the one belonging to that kind; an icon in
    // hand shows its own cursor, so the check is left out then.
    int KindOver(GameThing* pThing)
    {
        cui_pRolloverThing = pThing;
        pCuiCursor->Update();
        if (!uiCursor_pCurIcon) {
            EXPECT_EQ(uiCursor_pCurrent, pCuiCursor->apCursors[pCuiCursor->kind]);
        }
        return pCuiCursor->kind;
    }
    GameActor player, enemy, friendly;
    uint32_t savedMode = 0;
};

GameThing* MakeThing(uint32_t type)
{
    GameThing* p = gameThing_CreateByType(type);
    return p;
}

}  // namespace

TEST_F(CuiCursorTest, TheCursorFollowsWhatLiesUnderTheMouse)
{
    GameThing* pItem = MakeThing(THING_TYPE_WEAPON);
    GameThing* pDoor = MakeThing(THING_TYPE_PROP);
    ASSERT_NE(pItem, nullptr);
    ASSERT_NE(pDoor, nullptr);
    GameActor talker;
    // For actors the flag picks the cursor: ACTOR_FLAG_ACTIVATE gives the talk cursor,
    // ACTOR_FLAG_ACTIVATENPC the pickup one.
    talker.actorFlags = ACTOR_FLAG_ACTIVATE;
    GameActor lootable;
    lootable.actorFlags = ACTOR_FLAG_ACTIVATENPC;
    EXPECT_EQ(KindOver(&enemy), CUICURSOR_ATTACK);
    EXPECT_EQ(KindOver(pItem), CUICURSOR_PICKUP);
    EXPECT_EQ(KindOver(pDoor), CUICURSOR_DEFAULT);
    EXPECT_EQ(KindOver(&talker), CUICURSOR_TALK);
    EXPECT_EQ(KindOver(&lootable), CUICURSOR_PICKUP);
    EXPECT_EQ(KindOver(nullptr), CUICURSOR_DEFAULT);
    // An ally leaves the cursor as it was.
    EXPECT_EQ(KindOver(&enemy), CUICURSOR_ATTACK);
    // The attack cursor set just before is what makes this visible: an ally that reset the cursor
    // would give the default instead.
    EXPECT_EQ(KindOver(&friendly), CUICURSOR_ATTACK);
    // The rollover pointer has moved on to the ally by now, so it does not refer to either deleted
    // thing.
    delete pItem;
    delete pDoor;
}

TEST_F(CuiCursorTest, ARefusalShowsTheNegativeCursorFor250ms)
{
    // Set beforehand so that the update which ends the flash has an enemy to choose a cursor for.
    cui_pRolloverThing = &enemy;
    pCuiCursor->FlashNegative();
    EXPECT_EQ(pCuiCursor->kind, CUICURSOR_NEGATIVE);
    g_now += 200;
    pCuiCursor->FlashNegative();  // a second refusal restarts the time
    // The clock now reads 1449: 449 ms after the first refusal but only 249 after the second, so
    // the negative cursor stays only if the second restarted the time.
    g_now += 249;
    pCuiCursor->Update();
    EXPECT_EQ(pCuiCursor->kind, CUICURSOR_NEGATIVE);
    EXPECT_EQ(cuiCursor_nNegativeFlashes, 2u);
    // At 1450 exactly 250 ms have passed, and that already counts as over.
    g_now += 1;
    pCuiCursor->Update();
    EXPECT_EQ(pCuiCursor->bNegative, 0);
    EXPECT_EQ(pCuiCursor->kind, CUICURSOR_ATTACK);
}

TEST_F(CuiCursorTest, AnItemInHandIsTheCursorUntilItIsLetGo)
{
    Held sword(false);
    sword.icon.pDragCursor = uiCursor_CreateFromMaterial("cursorSelect", 32, 32, UICURSOR_HOTSPOT_CENTER);
    ASSERT_NE(sword.icon.pDragCursor, nullptr);
    player.pHandItem = &sword.item;
    // Changing pHandItem does not by itself touch the cursor in this test; Reset reads the
    // controlled actor's hand and attaches or drops the icon to match.
    pCuiCursor->Reset();
    EXPECT_EQ(uiCursor_pCurIcon, &sword.icon);
    // Hovering an enemy while dragging keeps the item's cursor.
    EXPECT_EQ(KindOver(&enemy), CUICURSOR_DEFAULT);
    EXPECT_EQ(uiCursor_pCurrent, sword.icon.pDragCursor);
    // A refusal ends into the item again.
    pCuiCursor->FlashNegative();
    // Exactly the length of the flash, the first moment at which an update ends it.
    g_now += CUICURSOR_NEGATIVE_MS;
    pCuiCursor->Update();
    EXPECT_EQ(uiCursor_pCurIcon, &sword.icon);
    player.pHandItem = nullptr;
    pCuiCursor->Reset();
    EXPECT_EQ(uiCursor_pCurIcon, nullptr);
    EXPECT_EQ(uiCursor_pCurrent, pCuiCursor->apCursors[CUICURSOR_DEFAULT]);
}

// --- screen-edge turning -------------------------------------------------------

TEST(CuiEdgeScroll, TheMouseAtAnEdgeTurnsTheCamera)
{
    SimCamera camera;
    // There is no fixture here, so the globals this test changes are put back by hand at its end.
    SimCamera* pSaved = simCamera_pWorldCamera;
    simCamera_pWorldCamera = &camera;
    const uint32_t savedFlags = gameOptions.flags[0];
    cuiEdgeScroll_Startup();
    struct Case {
        float x, y;
        bool bPitchOption;
        bool bActive, bPitch, bYaw;
    };
    // The edges are the outermost pixels of a 640 by 480 screen, and x = 3 is already inside.
    // Being held at an edge and turning are separate results: the top row with the pitch option
    // off is active but turns nothing.
    const Case cases[] = {
        {320, 240, true, false, false, false},  // the middle
        {639, 240, true, true, false, true},    // the right edge
        {0, 240, true, true, false, true},      // the left edge
        {320, 479, true, true, true, false},    // the bottom
        {320, 0, false, true, false, false},    // the top with MousePitch off: held, not pitched
        {639, 479, true, true, true, true},     // a corner: both at once
        {3, 240, true, false, false, false},    // just inside
    };
    for (const Case& c : cases) {
        // Clears the speeds left by the row before, which would otherwise pass for this row's
        // result.
        camera.ResetPitchYaw();
        // Only the pitch bit differs between rows; the other options stay as they were found.
        gameOptions.flags[0] = c.bPitchOption ? (savedFlags | GAMEOPTIONS_MOUSEPITCH) : (savedFlags & ~GAMEOPTIONS_MOUSEPITCH);
        uiCursor_vPos = UiVec2{c.x, c.y};
        // The same movement is fed to each row, so only the position and the option decide whether
        // the camera turns.
        stdInput_mouseDX = 3;
        stdInput_mouseDY = -2;
        cuiEdgeScroll_Update();
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(cuiEdgeScroll_bActive != 0, c.bActive);
        EXPECT_EQ(camera.pitchSpeed != 0.0f, c.bPitch);
        EXPECT_EQ(camera.yawSpeed != 0.0f, c.bYaw);
        // The sign comes from the mouse movement, not from which edge is touched: with a movement
        // of 3 to the right, the left and the right edge both give a negative yaw speed.
        if (c.bYaw) {
            EXPECT_LT(camera.yawSpeed, 0.0f);
        }
        // Pitch too runs against the movement: -2 gives a positive speed.
        if (c.bPitch) {
            EXPECT_GT(camera.pitchSpeed, 0.0f);
        }
    }
    stdInput_mouseDX = stdInput_mouseDY = 0;
    gameOptions.flags[0] = savedFlags;
    cuiEdgeScroll_Shutdown();
    uiCursor_vPos = UiVec2{320, 240};
    simCamera_pWorldCamera = pSaved;
}
