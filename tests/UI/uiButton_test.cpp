/*
 * Drives buttons through whole interface frames and checks their state, the bitmap shown and the
 * clicks counted. A test builds its buttons from layout tokens and opens the menu; after that
 * Frame places the mouse and updates, while presses and releases are sent as separate events. The
 * order matters: a frame must first put the mouse over a button before an event can reach it.
 */
#include "UI/uiButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UI/uiCursor.h"
#include "UI/uiMenu.h"
#include "UI/uiResource.h"
#include "base/stdBitmap.h"
#include "base/stdDebug.h"
#include "base/stdInput.h"
#include "support/uiTestKit.h"

namespace {

// Shared by the tests through a plain function callback, so SetUp sets it back to 0.
int g_clicks = 0;
void CountClick(UiElement*, int) { ++g_clicks; }

class UiButtonTest : public UiToolkitTest {
protected:
    void SetUp() override
    {
        UiToolkitTest::SetUp();
        for (const char* n : {"normal", "roll", "down", "grey", "off", "on"}) uiTestKit_AddTga(n, 8, 8, 0xFF000000);
        g_clicks = 0;
    }
    // layoutY counts down from the top as layout positions do, while the cursor's y runs the other
    // way: 12 becomes 479 - 12 = 467. Key and cursor must be set before the update that reads
    // them.
    void Frame(float x, float layoutY, bool leftDown)
    {
        stdInput_aKeys[STDINPUT_MOUSE_LEFT].down = leftDown ? 0x80 : 0;
        uiCursor_SetPosition(x, 479.0f - layoutY);
        uiMain_Update();
    }
};

} // namespace

TEST_F(UiButtonTest, StatesFollowTheMouseAndAClickNeedsPressAndReleaseOnTheButton)
{
    auto* b = Make<UiButton>({"name=ok", "pos=10,10", "size=8,8", "bitmap=normal", "rollover=roll", "depressed=down",
                              "buttonvalue=4"});
    b->SetCallback(UICALLBACK_LEFTCLICK, CountClick);
    menu->Open();
    EXPECT_EQ(b->buttonValue, 4);
    EXPECT_EQ(b->pSurface, b->pNormal);
    Frame(12, 12, false);
    EXPECT_EQ(b->state, UIBUTTON_ROLLOVER);
    EXPECT_EQ(b->pSurface, b->pRollover);
    uiMain_HandleEvent(UIEVENT_LEFTPRESS, 0);
    Frame(12, 12, true);
    EXPECT_EQ(b->state, UIBUTTON_DEPRESSED);
    Frame(60, 60, true);  // moved off
    EXPECT_EQ(b->state, UIBUTTON_NORMAL);
    // The press began on the button but the mouse is now at (60, 60), so this release must not
    // count as a click.
    uiMain_HandleEvent(UIEVENT_LEFTRELEASE, 0);
    EXPECT_EQ(g_clicks, 0);
    Frame(12, 12, false);
    uiMain_HandleEvent(UIEVENT_LEFTPRESS, 0);
    Frame(12, 12, true);
    uiMain_HandleEvent(UIEVENT_LEFTRELEASE, 0);
    EXPECT_EQ(g_clicks, 1);
}

TEST_F(UiButtonTest, GreyedButtonIgnoresTheMouseAndFallsBackToItsNormalBitmap)
{
    auto* plain = Make<UiButton>({"name=plain", "pos=10,10", "size=8,8", "bitmap=normal"});
    auto* grey = Make<UiButton>({"name=grey", "pos=30,10", "size=8,8", "bitmap=normal", "greyed=grey"});
    for (UiButton* b : {plain, grey}) {
        b->SetCallback(UICALLBACK_LEFTCLICK, CountClick);
        b->Disable();
    }
    menu->Open();
    // (32, 12) lies in the grey button, which spans 30 to 37; the later (12, 12) lies in the plain
    // one.
    Frame(32, 12, false);
    EXPECT_EQ(grey->state, UIBUTTON_GREYED);
    EXPECT_EQ(grey->pSurface, grey->pGreyed);
    uiMain_HandleEvent(UIEVENT_LEFTPRESS, 0);
    uiMain_HandleEvent(UIEVENT_LEFTRELEASE, 0);
    EXPECT_EQ(g_clicks, 0);
    Frame(12, 12, false);
    EXPECT_EQ(plain->pSurface, plain->pNormal);
    plain->Enable();
    Frame(12, 12, false);
    EXPECT_EQ(plain->state, UIBUTTON_ROLLOVER);
    EXPECT_EQ(plain->pSurface, plain->pNormal);  // no rollover bitmap
}

TEST_F(UiButtonTest, StatesNamingOneBitmapEachGiveTheirReferenceBack)
{
    // Bitmaps are shared by name: three states of one name hold three references.
    auto* b = Make<UiButton>({"name=same", "pos=40,40", "size=8,8", "bitmap=normal", "rollover=roll",
                              "depressed=roll", "greyed=roll", "rollover=roll"});
    // The greyed bitmap shows at once, with no menu opened and no update.
    b->Disable();
    EXPECT_EQ(b->pSurface, b->pGreyed);
    delete b;
    // This load takes one reference itself. A count of 1 therefore proves that the deleted button
    // gave back its own, including the one taken by the first of the two rollover keys.
    StdBitmap* again = uiResource_LoadBitmap("roll", 2);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->refCount, 1);  // nothing kept a reference of the button's
    uiResource_ReleaseBitmap(again);
}
