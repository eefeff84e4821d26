#include "UI/uiCheckBox.h"

#include <gtest/gtest.h>

#include <string>

#include "support/uiTestKit.h"

namespace {

class UiCheckBoxTest : public UiToolkitTest {
protected:
    void SetUp() override
    {
        UiToolkitTest::SetUp();
        for (const char* n : {"off", "on"}) uiTestKit_AddTga(n, 8, 8, 0xFF000000);
    }
};

} // namespace

TEST_F(UiCheckBoxTest, RadioGroupKeepsOneBoxChecked)
{
    UiCheckBox* box[3];
    UiCheckBox* other;
    for (int i = 0; i < 3; ++i) {
        box[i] = Make<UiCheckBox>({"name=r" + std::to_string(i), "pos=" + std::to_string(10 + 20 * i) + ",10",
                                   "size=8,8", "bitmap=off", "checkedbitmap=on", "radiogroup=2"});
    }
    other = Make<UiCheckBox>({"name=toggle", "pos=10,40", "size=8,8", "bitmap=off", "checkedbitmap=on"});
    box[0]->OnLeftPress();
    box[2]->OnLeftPress();
    EXPECT_EQ(box[0]->checked + box[1]->checked + box[2]->checked, 1);
    EXPECT_EQ(box[2]->checked, 1);
    EXPECT_EQ(box[2]->pSurface, box[2]->pChecked);
    EXPECT_EQ(box[0]->pSurface, box[0]->pUnchecked);
    box[2]->OnLeftPress();  // pressing the checked one keeps it checked
    EXPECT_EQ(box[2]->checked, 1);
    other->OnLeftPress();
    other->OnLeftPress();
    EXPECT_EQ(other->checked, 0);
    EXPECT_EQ(box[2]->checked, 1);
}

TEST_F(UiCheckBoxTest, ItsOwnBitmapBecomesTheUncheckedImageAndGoesWithTheBox)
{
    // "bitmap" gives the box a surface of its own; the refresh hands it over
    // to the unchecked image and shows it borrowed, whichever is shown when
    // the box goes (the sanitizer sees a double free or a leak otherwise).
    for (int checked = 0; checked < 2; ++checked) {
        auto* box = Make<UiCheckBox>({"name=b" + std::to_string(checked), "size=8,8", "bitmap=off",
                                      "checkedbitmap=on"});
        EXPECT_TRUE(box->IsSurfaceBorrowed());
        EXPECT_EQ(box->pSurface, box->pUnchecked);
        box->SetChecked(checked);
        EXPECT_EQ(box->pSurface, checked ? box->pChecked : box->pUnchecked);
        box->Refresh();  // a second refresh keeps what it shows
        EXPECT_EQ(box->pSurface, checked ? box->pChecked : box->pUnchecked);
        delete box;
    }
}
