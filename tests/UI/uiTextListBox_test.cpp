#include "UI/uiTextListBox.h"

#include <gtest/gtest.h>

#include <string>

#include "UI/uiCursor.h"
#include "support/uiTestKit.h"

namespace {

class UiTextListBoxTest : public UiToolkitTest {
protected:
    template <typename T>
    T* Make(int w, int h)
    {
        return UiToolkitTest::Make<T>({"name=box", "pos=0,0", "size=" + std::to_string(w) + "," + std::to_string(h),
                                       std::string("font=") + UITESTKIT_FONT});
    }
};

} // namespace

TEST_F(UiTextListBoxTest, ListBoxTracksTheCursorItemAndSkipsNonSelectableItems)
{
    auto* list = Make<UiTextListBox>(100, 40);
    list->AddText("first", 11);
    list->AddText("second", 22);
    list->DisableItem(1);
    menu->Open();
    // The first item spans y 32 to 40, the second 24 to 32.
    uiCursor_SetPosition(10.0f, 479.0f - 35.0f);
    uiMain_Update();
    EXPECT_EQ(list->GetCursorIndex(), 0);
    uiMain_HandleEvent(UIEVENT_LEFTPRESS, 0);
    EXPECT_EQ(list->GetSelectedIndex(), 0);
    EXPECT_EQ(list->GetSelectedData(), 11u);
    uiCursor_SetPosition(10.0f, 479.0f - 28.0f);
    uiMain_Update();
    EXPECT_EQ(list->GetCursorIndex(), -1);
    uiMain_HandleEvent(UIEVENT_LEFTPRESS, 0);
    EXPECT_EQ(list->GetSelectedIndex(), 0);
    EXPECT_EQ(list->Select(1, 7), 7);
    EXPECT_EQ(list->GetSelectedIndex(), 0);
    list->Clear();
    EXPECT_EQ(list->GetSelectedIndex(), -1);
    EXPECT_EQ(list->GetSelectedData(), 0u);
}

TEST_F(UiTextListBoxTest, SelectBringsAnItemOfTheFirstPageToTheTopAndALaterOneIntoView)
{
    // Ten items of 8 in a box 40 high: item i lies at y 32 - 8 i, item 9 at -40.
    auto* list = Make<UiTextListBox>(100, 40);
    for (int i = 0; i < 10; ++i) list->AddText(("item" + std::to_string(i)).c_str(), uint32_t(i));
    struct Case { int32_t scrollFrom; int32_t index; int32_t scrollTo; };
    const Case cases[] = {
        {0, 9, 40},   // below the box: its bottom comes to the box's bottom
        {42, 0, 0},   // above the box: its top comes to the box's top
        {0, 5, 8},    // partly below
        {20, 5, 20},  // a later item in view already: no scrolling
        {20, 3, 24},  // an item of the first page comes to the top, even in view
        {0, 1, 8},
        {0, 0, 0},
    };
    for (const Case& c : cases) {
        list->ScrollTo(c.scrollFrom);
        ASSERT_EQ(list->scrollY, c.scrollFrom);
        list->Select(c.index, 0);
        EXPECT_EQ(list->GetSelectedIndex(), c.index);
        EXPECT_EQ(list->scrollY, c.scrollTo) << "item " << c.index << " from " << c.scrollFrom;
        EXPECT_TRUE(list->IsItemVisible(list->GetItem(c.index)));
    }
}
