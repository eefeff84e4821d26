/*
 * Checks a progress bar that draws the last columns of its fill picture and holds its value inside
 * its range.
 */
#include "UI/uiProgressBar.h"

#include <gtest/gtest.h>

#include "base/stdBitmap.h"
#include "support/uiTestKit.h"

namespace {

class UiProgressBarTest : public UiToolkitTest {};

} // namespace

TEST_F(UiProgressBarTest, ProgressBarShowsTheRightmostColumnsOfItsFill)
{
    uiTestKit_AddTga("fill", 200, 4, 0xFFFFFFFF);
    auto* p = Make<UiProgressBar>({"name=health", "pos=0,0", "size=200,4", "bitmap=fill", "fillbitmap=fill"});
    ASSERT_NE(p->pFill, nullptr);
    ASSERT_NE(p->pSurface, nullptr);
    // Mark each fill column with its number so the copied range shows.
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 4; ++y) {
            uint8_t* px = p->pFill->pPixels + (size_t(y) * 200 + x) * stdBitmap_BytesPerPixel(p->pFill->pixelType);
            px[0] = uint8_t(x);
        }
    p->SetValue(25);
    EXPECT_EQ(p->FilledWidth(), 50);
    p->DrawContent();
    // 25 of 100 fills 200 * 25 / 100 = 50 columns, taken from fill column 200 - 50 = 150 on.
    EXPECT_EQ(uiTestKit_Pixel(p->pSurface, 0, 0) & 0xFF, 150u);
    EXPECT_EQ(uiTestKit_Pixel(p->pSurface, 49, 3) & 0xFF, 199u);
    p->SetValue(1000);
    EXPECT_EQ(p->value, 100.0f);
    // An empty range leaves the maximum at 100 and drops the value to 0.
    p->SetRange(10, 10);
    EXPECT_EQ(p->value, 0.0f);
    EXPECT_EQ(p->maximum, 100.0f);
    EXPECT_EQ(p->FilledWidth(), 0);
}
