#include "UI/uiImageArray.h"

#include <gtest/gtest.h>

#include "UI/uiElement.h"
#include "UI/uiMain.h"
#include "base/stdBitmap.h"
#include "support/uiTestKit.h"

namespace {

class UiImageArrayTest : public UiToolkitTest {};

} // namespace

TEST_F(UiImageArrayTest, ImageArrayKeepsItsImageWhenAnIdIsMissing)
{
    uiTestKit_AddTga("zero", 4, 4, 0xFF000000);
    uiTestKit_AddTga("one", 4, 4, 0xFFFFFFFF);
    auto* a = Make<UiImageArray>({"name=faces", "size=4,4", "image0=zero", "image1=one"});
    EXPECT_EQ(a->ParseKey("image7=missing", menu), 0);
    EXPECT_EQ(a->ParseKey("image10=one", menu), 0);
    EXPECT_EQ(a->pSurface, a->FindImage(0)->pBitmap);
    EXPECT_EQ(a->SetImage(5), 0);
    EXPECT_EQ(a->pSurface, a->FindImage(0)->pBitmap);
    EXPECT_EQ(a->SetImage(1), 1);
    EXPECT_EQ(a->pSurface, a->FindImage(1)->pBitmap);
    StdBitmap* mine = stdBitmap_CreateFilled(4, 4, 1, 2, 3, 255, 2);
    EXPECT_EQ(a->SetImageBitmap(1, mine), 1);  // replaces the owned image on show
    EXPECT_EQ(a->pSurface, mine);
    menu->RemoveElement(a);
    delete a;
    stdBitmap_Release(mine);
}

TEST_F(UiImageArrayTest, ABitmapOfItsOwnIsDroppedForTheImages)
{
    uiTestKit_AddTga("zero", 4, 4, 0xFF000000);
    uiTestKit_AddTga("own", 4, 4, 0xFFFFFFFF);
    auto* a = Make<UiImageArray>({"name=faces", "size=4,4", "bitmap=own", "image0=zero"});
    EXPECT_TRUE(a->IsSurfaceBorrowed());
    EXPECT_EQ(a->pSurface, a->FindImage(0)->pBitmap);
    auto* b = Make<UiImageArray>({"name=blank", "size=4,4", "bitmap=own"});
    EXPECT_EQ(b->pSurface, nullptr);  // no image 0: nothing to show
}

// A see-through array over a panel, giving back what lay under it (flag 8):
// a new picture with clear pixels where the old one was inked shows the
// panel there, not the old picture. The discipline pane's level dots stood
// on plates of the brown skin's colour only to hide the dots before them.
TEST_F(UiImageArrayTest, ASeeThroughArrayShowsThePanelWhereItsNewPictureIsClear)
{
    UiQuad* q = menu->pFirstQuad;
    ASSERT_NE(q, nullptr);
    StdBitmap panel = uiElement_ViewOf(q->pBitmap);
    uiTestKit_Fill(&panel, 0x8123);
    uiTestKit_AddTga("none", 4, 4, 0x00000000);
    uiTestKit_AddTga("full", 4, 4, 0xFFFFFFFF);
    auto* a = Make<UiImageArray>({"name=dots", "pos=8,8", "size=4,4", "flags=12", "image0=none", "image1=full"});
    menu->Open();
    uiMain_Update();
    EXPECT_EQ(uiTestKit_Pixel(q->pBitmap, 9, 9), 0x8123u) << "the clear picture shows the panel";
    ASSERT_EQ(a->SetImage(1), 1);
    uiMain_Update();
    EXPECT_EQ(uiTestKit_Pixel(q->pBitmap, 9, 9), 0xFFFFu);
    ASSERT_EQ(a->SetImage(0), 1);
    uiMain_Update();
    EXPECT_EQ(uiTestKit_Pixel(q->pBitmap, 9, 9), 0x8123u) << "the old picture stayed";
    EXPECT_EQ(uiTestKit_Pixel(q->pBitmap, 20, 20), 0x8123u);
}
