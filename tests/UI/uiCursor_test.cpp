/*
 * Checks where the cursor may go, how its layout position maps to the screen, what it draws and
 * which image is current. Position, limits, visibility and the current and previous images are
 * globals of the interface, so each test starts the toolkit afresh and shuts it down after. The
 * drawing test loads a recording driver and compares the text of its calls. The image tests use
 * cursors on the stack and must not leave the globals pointing at them.
 */
#include "UI/uiCursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Render/renderMain.h"
#include "UI/uiIcon.h"
#include "UI/uiMain.h"
#include "base/stdDebug.h"
#include "support/recordDriverControl.h"
#include "support/uiTestKit.h"

namespace {

class UiCursorTest : public testing::Test {
protected:
    void SetUp() override
    {
        uiTestKit_Startup();
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        // Tests here change the screen size, so it goes back to 640 by 480, where one layout unit
        // is one pixel.
        uiMain_SetScreenSize(640.0f, 480.0f);
        uiTestKit_Shutdown();
    }
};

} // namespace

TEST_F(UiCursorTest, StartsInTheMiddleAndClampsToTheScreen)
{
    EXPECT_EQ(uiCursor_vPos.x, 320.0f);
    EXPECT_EQ(uiCursor_vPos.y, 240.0f);
    // The last position is one less than the size: 700 stops at 639, and -5 at 0.
    uiCursor_SetPosition(700.0f, -5.0f);
    EXPECT_EQ(uiCursor_vPos.x, 639.0f);
    EXPECT_EQ(uiCursor_vPos.y, 0.0f);
    // The move starts from (639, 0): 639 - 1000 is below 0 and 0 + 1000 is above 479, so both axes
    // end at the opposite edge.
    uiCursor_Move(-1000.0f, 1000.0f);
    EXPECT_EQ(uiCursor_vPos.x, 0.0f);
    EXPECT_EQ(uiCursor_vPos.y, 479.0f);
    uiMain_SetScreenSize(1024.0f, 768.0f);
    uiCursor_SetPosition(320.0f, 240.0f);
    // The scale is 1024 / 640 = 1.6, hence 320 * 1.6 = 512 and 240 * 1.6 = 384.
    EXPECT_FLOAT_EQ(uiCursor_vScreenPos.x, 512.0f);
    EXPECT_FLOAT_EQ(uiCursor_vScreenPos.y, 384.0f);
    // Pushing a limit moves a cursor that lies outside it at once: from (320, 240) to the corner
    // at 20.
    uiCursor_PushLimit(10.0f, 10.0f, 20.0f, 20.0f);
    EXPECT_EQ(uiCursor_vPos.x, 20.0f);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// The interface keeps its proportions on any screen: scaled evenly, centred,
// and the cursor free to go over the world at the sides (or above and below).
TEST_F(UiCursorTest, OnScreensThatAreNot4By3TheSpaceIsScaledEvenlyAndCentred)
{
    // The scale is the smaller of w / 640 and h / 480, and the space left over is halved. For
    // 1280x720 that is min(2, 1.5) = 1.5, so the layout is 960 wide and starts at (1280 - 960) / 2
    // = 160. For 1280x1024 the width decides: scale 2, height 960, offset 32.
    struct Case {
        float w, h, scale, offX, offY;
    };
    const Case cases[] = {
        {640, 480, 1.0f, 0, 0},     {1024, 768, 1.6f, 0, 0},     {1280, 720, 1.5f, 160, 0},
        {1920, 1080, 2.25f, 240, 0}, {1280, 1024, 2.0f, 0, 32}, {2560, 1080, 2.25f, 560, 0},
    };
    for (const Case& c : cases) {
        uiMain_SetScreenSize(c.w, c.h);
        EXPECT_FLOAT_EQ(uiMain_fScaleX, c.scale) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(uiMain_fScaleY, c.scale) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(uiMain_ToScreenX(0.0f), c.offX) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(uiMain_ToScreenY(0.0f), c.offY) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(uiMain_ToScreenX(640.0f), c.w - c.offX) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(uiMain_ToScreenY(480.0f), c.h - c.offY) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(uiMain_FromScreenX(uiMain_ToScreenX(123.0f)), 123.0f);
        // The cursor reaches every edge of the screen, no further.
        uiCursor_SetPosition(-5000.0f, -5000.0f);
        // The bounds allow one layout unit, which is c.scale pixels, plus half a pixel for
        // rounding. At the far edge the cursor stops about one unit short of the full width, as
        // 639 does on a 640 screen.
        EXPECT_LE(uiCursor_vScreenPos.x, 0.5f) << c.w << "x" << c.h;
        EXPECT_GT(uiCursor_vScreenPos.x, -c.scale - 0.5f) << c.w << "x" << c.h;
        EXPECT_LE(uiCursor_vScreenPos.y, 0.5f) << c.w << "x" << c.h;
        uiCursor_SetPosition(5000.0f, 5000.0f);
        EXPECT_GE(uiCursor_vScreenPos.x, c.w - c.scale - 0.5f) << c.w << "x" << c.h;
        EXPECT_LT(uiCursor_vScreenPos.x, c.w + c.scale + 0.5f) << c.w << "x" << c.h;
        EXPECT_GE(uiCursor_vScreenPos.y, c.h - c.scale - 0.5f) << c.w << "x" << c.h;
    }
    // Back at 4:3 the space is the screen again, and a pushed limit still holds.
    uiMain_SetScreenSize(640.0f, 480.0f);
    uiCursor_SetPosition(-10.0f, 700.0f);
    EXPECT_EQ(uiCursor_vPos.x, 0.0f);
    EXPECT_EQ(uiCursor_vPos.y, 479.0f);
    uiMain_SetScreenSize(1280.0f, 720.0f);
    uiCursor_PushLimit(10.0f, 10.0f, 20.0f, 20.0f);
    // At 1280x720 the left side reaches 160 / 1.5, about 107 units, below zero, so -100 would
    // still be on the screen. The pushed limit wins and holds x at 10.
    uiCursor_SetPosition(-100.0f, 100.0f);
    EXPECT_EQ(uiCursor_vPos.x, 10.0f);
    EXPECT_EQ(uiCursor_vPos.y, 20.0f);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(UiCursorTest, HotSpotsAndTextureCoordinatesOfADrawnCursor)
{
    RecordDriverControl driver;
    ASSERT_TRUE(driver.Open());
    ASSERT_EQ(renderMain_LoadDll(RecordDriverControl::Path().c_str()), 1);
    RenderBitmap* bm = uiTestKit_Blank(128, 64, 2);
    UiCursor* wide = uiCursor_Create(bm, 64, 32, UICURSOR_HOTSPOT_TOPLEFT);
    // The image covers part of the bitmap: 64 of 128 across and 32 of 64 down, so both coordinates
    // end at 0.5.
    EXPECT_FLOAT_EQ(wide->aUV[1][0], 0.5f);
    EXPECT_FLOAT_EQ(wide->aUV[2][1], 0.5f);
    wide->pMaterial = nullptr;  // the bitmap goes with the next cursor
    uiCursor_Destroy(wide);

    // The driver's v counts from the top of the bitmap: 1 - the cursor's v.
    struct Case { uint32_t kind; const char* corners; };
    // With the cursor at 100 and a size of 32, the centre spot spans 84 to 116, the top left one
    // 100 to 132 and the bottom right one 68 to 100. u ends at 32 / 128 = 0.25, and v runs from 1
    // to 1 - 32 / 64 = 0.5.
    const Case cases[] = {
        {UICURSOR_HOTSPOT_CENTER, "(84,116 uv 0,1) (116,116 uv 0.25,1) (116,84 uv 0.25,0.5)"},
        {UICURSOR_HOTSPOT_TOPLEFT, "(100,132 uv 0,1) (132,132 uv 0.25,1) (132,100 uv 0.25,0.5)"},
        {UICURSOR_HOTSPOT_BOTTOMRIGHT, "(68,100 uv 0,1) (100,100 uv 0.25,1) (100,68 uv 0.25,0.5)"},
    };
    uiCursor_SetPosition(100.0f, 100.0f);
    for (const Case& c : cases) {
        // Destroying a cursor gives back a reference to its bitmap, so each pass adds one first;
        // the test's own is released at the end.
        bm->refCount++;
        UiCursor* cur = uiCursor_Create(bm, 32, 32, c.kind);
        uiCursor_Set(cur);
        driver.Reset();
        uiCursor_Draw();
        std::vector<std::string> calls = driver.Calls();
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[0], "funcMain_FlushFrames 0");
        EXPECT_NE(calls.back().find(c.corners), std::string::npos) << calls.back();
        uiCursor_Destroy(cur);
    }
    uiCursor_Hide();
    driver.Reset();
    // A hidden cursor makes no driver call at all, not even the flush that comes first in a
    // visible draw.
    uiCursor_Draw();
    EXPECT_TRUE(driver.Calls().empty());
    uiCursor_Show();
    bm->Release();
}

TEST_F(UiCursorTest, AttachingAndDetachingAnIconRestoresTheCursor)
{
    UiCursor arrow{}, drag{};
    uiCursor_Set(&arrow);
    UiIcon icon;
    icon.pDragCursor = &drag;
    // Attaching returns the cursor it replaces. While an icon is attached, a further try returns 0
    // and changes nothing.
    EXPECT_EQ(uiCursor_AttachIcon(&icon), &arrow);
    EXPECT_EQ(uiCursor_Get(), &drag);
    EXPECT_EQ(uiCursor_TryAttachIcon(&icon), 0);
    uiCursor_DetachIcon();
    EXPECT_EQ(uiCursor_Get(), &arrow);
    EXPECT_EQ(uiCursor_pCurIcon, nullptr);
    // arrow and drag live on the stack and are gone by the time TearDown runs, so neither the icon
    // nor the globals may still point at them.
    icon.pDragCursor = nullptr;
    uiCursor_pCurrent = uiCursor_pPrevious = nullptr;
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// A cut scene hides the cursor and the game sets its own images; a start
// after a shutdown shows the cursor again and names no image that went.
TEST_F(UiCursorTest, ShutdownForgetsTheImagesAndAStartShowsTheCursorAgain)
{
    UiCursor arrow{}, other{};
    uiCursor_Set(&arrow);
    uiCursor_Set(&other);
    uiCursor_Hide();
    ASSERT_EQ(uiMain_Shutdown(), 1);
    // The toolkit is left started, since TearDown shuts it down once more.
    ASSERT_EQ(uiMain_Startup(), 1);
    EXPECT_EQ(uiCursor_Get(), nullptr);
    EXPECT_EQ(uiCursor_pPrevious, nullptr);
    EXPECT_EQ(uiCursor_pCurIcon, nullptr);
    EXPECT_EQ(uiCursor_IsVisible(), 1);
}
