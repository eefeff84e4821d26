/*
 * Runs timed text overlays against a real font, menu and text box from the UI test kit. A test
 * makes a text with uiFloatText_Display, moves stdClock.realTime by hand, then calls
 * uiFloatText_Update for one text or uiFloatText_DrawAll for the list, and reads back the menu's
 * quads, alpha and position. The texts sit in the global uiFloatText_pList, so the fixture empties
 * it after each test.
 */
#include "UI/uiFloatText.h"

#include <gtest/gtest.h>

#include "Render/rasterLib.h"
#include "UI/uiMenu.h"
#include "UI/uiResource.h"
#include "UI/uiTextBox.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdFont.h"
#include "support/uiTestKit.h"

namespace {

class UiFloatTextTest : public testing::Test {
protected:
    void SetUp() override
    {
        uiTestKit_Startup();
        stdDebug_nAssertions = 0;
        font = uiResource_LoadFont(UITESTKIT_FONT);
        ASSERT_NE(font, nullptr);
    }
    void TearDown() override
    {
        // Texts go before the font they were made with, and the kit shuts down last. The assertion
        // count is read after all that, so an assertion raised during cleanup also fails the test.
        uiFloatText_ClearAll();
        uiResource_ReleaseFont(font);
        uiTestKit_Shutdown();
        EXPECT_EQ(stdDebug_nAssertions, 0u);
    }
    StdFont* font = nullptr;
};

std::vector<UiQuad*> Quads(UiMenu* m)
{
    std::vector<UiQuad*> out;  // the list holds the newest first
    for (UiQuad* q = m->pFirstQuad; q; q = q->pNext) out.insert(out.begin(), q);
    return out;
}

} // namespace

TEST_F(UiFloatTextTest, WideTextIsCutTo640AndDrawnInPiecesOfAtMost256)
{
    // 'W' advances 10: seventy of them are 700 pixels.
    UiFloatText* t = uiFloatText_Display(font, std::string(70, 'W').c_str(), 10000, 0, 0, 1, 0, 0, 0.0f);
    ASSERT_NE(t, nullptr);
    std::vector<UiQuad*> q = Quads(t->pMenu);
    ASSERT_EQ(q.size(), 3u);
    // The 700 pixels are cut to 640, which splits into 256 + 256 + 128, each piece starting where
    // the one before it ends.
    const int xs[] = {0, 256, 512}, ws[] = {256, 256, 128};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(q[i]->x, xs[i]);
        EXPECT_EQ(q[i]->width, ws[i]);
        EXPECT_EQ(q[i]->height, 16);           // (1 + 1) lines of 8
        EXPECT_EQ(q[i]->pBitmap->height, 16);
    }
    EXPECT_EQ(q[2]->pBitmap->width, 128);
    EXPECT_EQ(t->pTextBox->width, 640);
    EXPECT_TRUE(t->pMenu->flags & UIMENU_SHADOW);
}

TEST_F(UiFloatTextTest, ALineCountBeyondTheBitmapsIsClippedToTheirHeight)
{
    // 31 lines give (31 + 1) * 8 = 256, exactly the limit, and 1000 lies far beyond it. With
    // 0xFFFFFFFF the added line wraps a 32-bit count to 0.
    for (uint32_t lines : {31u, 1000u, 0xFFFFFFFFu}) {
        UiFloatText* t = uiFloatText_Display(font, "line\nline\nline", 10000, 0, 0, lines, 0, 0, 0.0f);
        ASSERT_NE(t, nullptr);
        for (UiQuad* q : Quads(t->pMenu)) {
            EXPECT_EQ(q->pBitmap->height, 256);
            EXPECT_LE(q->height, 256);
        }
        EXPECT_LE(t->pTextBox->height, 256);
        uiFloatText_DrawAll();  // composites: the sanitizers see any write past the bitmaps
    }
}

TEST_F(UiFloatTextTest, FadesRiseAndEndOfLife)
{
    stdClock.realTime = 5000;
    UiFloatText* t = uiFloatText_Display(font, "hello", 10000, 2000, 2000, 1, 10, 100, 20.0f);
    ASSERT_NE(t, nullptr);
    // 1000 ms into a 2000 ms fade-in gives half of 255, and a rise of 20 per second takes y from
    // 100 to 120.
    stdClock.realTime = 6000;
    ASSERT_EQ(uiFloatText_Update(t), 1);
    EXPECT_FLOAT_EQ(t->pMenu->maxAlpha, 127.5f);
    EXPECT_FLOAT_EQ(t->drawY, 120.0f);
    // The life ends at 5000 + 10000 = 15000, so 1000 ms of the 2000 ms fade-out remain: half alpha
    // again.
    stdClock.realTime = 14000;
    ASSERT_EQ(uiFloatText_Update(t), 1);
    EXPECT_FLOAT_EQ(t->pMenu->maxAlpha, 127.5f);
    stdClock.realTime = 15000;
    ASSERT_EQ(uiFloatText_Update(t), 1);  // not yet past its end
    stdClock.realTime = 15001;
    uiFloatText_DrawAll();
    EXPECT_EQ(uiFloatText_pList, nullptr);
}

TEST_F(UiFloatTextTest, StillTextAndEmptyText)
{
    EXPECT_EQ(uiFloatText_Display(font, "", 1000, 0, 0, 1, 0, 0, 1.0f), nullptr);
    EXPECT_EQ(uiFloatText_Display(font, nullptr, 1000, 0, 0, 1, 0, 0, 1.0f), nullptr);
    UiFloatText* t = uiFloatText_Display(font, "still", 1000, 0, 0, 1, 5, 7, 0.0f);
    ASSERT_NE(t, nullptr);
    stdClock.realTime += 500;
    uiFloatText_Update(t);
    EXPECT_FLOAT_EQ(t->drawY, 7.0f);
    EXPECT_FLOAT_EQ(t->pMenu->maxAlpha, 255.0f);
    // The text reached its box.
    ASSERT_NE(t->pTextBox->pLastItem, nullptr);
    EXPECT_STREQ(t->pTextBox->pLastItem->pText, "still");
}

TEST_F(UiFloatTextTest, AKeptHandleIsForgottenWhenItsTextGoes)
{
    // Cleared with every other text.
    UiFloatText* kept = uiFloatText_Display(font, "the end", 1000, 0, 0, 1, 0, 0, 0.0f);
    ASSERT_NE(kept, nullptr);
    // The text keeps the address of the caller's pointer and nulls it on removal, so that variable
    // must live as long as the text.
    kept->ppHandle = &kept;
    UiFloatText* other = uiFloatText_Display(font, "other", 1000, 0, 0, 1, 0, 0, 0.0f);
    ASSERT_NE(other, nullptr);
    uiFloatText_ClearAll();
    EXPECT_EQ(kept, nullptr);
    EXPECT_EQ(uiFloatText_pList, nullptr);

    // Gone at the end of its life.
    kept = uiFloatText_Display(font, "brief", 100, 0, 0, 1, 0, 0, 0.0f);
    ASSERT_NE(kept, nullptr);
    kept->ppHandle = &kept;
    stdClock.realTime += 5000;
    uiFloatText_DrawAll();
    EXPECT_EQ(kept, nullptr);
}
