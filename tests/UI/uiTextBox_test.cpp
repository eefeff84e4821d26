#include "UI/uiTextBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Render/renderOptions.h"
#include "UI/uiCursor.h"
#include "UI/uiElement.h"
#include "UI/uiMain.h"
#include "UI/uiMenu.h"
#include "UI/uiResource.h"
#include "UI/uiScrollBar.h"
#include "base/stdBitmap.h"
#include "base/stdDebug.h"
#include "base/stdInput.h"
#include "support/uiTestKit.h"

namespace {

class UiTextBoxTest : public UiToolkitTest {
protected:
    template <typename T = UiTextBox>
    T* Make(int w, int h, uint32_t textFlags = 0)
    {
        auto* b = new T();
        b->pMenu = menu;
        std::string tokens[] = {"name=box", "pos=0,0", "size=" + std::to_string(w) + "," + std::to_string(h),
                                std::string("font=") + UITESTKIT_FONT};
        for (const std::string& t : tokens) EXPECT_EQ(b->ParseKey(t.c_str(), menu), 1) << t;
        b->textFlags = textFlags;
        EXPECT_EQ(menu->AddElement(nullptr, b), 1);
        b->Refresh();
        return b;
    }
    static std::vector<std::string> Lines(const UiTextItem* item)
    {
        std::vector<std::string> out;  // first line first
        for (const UiTextLine* l = item->pLines; l; l = l->pNext) out.insert(out.begin(), l->pText);
        return out;
    }
};

} // namespace

TEST_F(UiTextBoxTest, FourthItemInAThreeItemBoxDropsTheFirstAndTheRestAreRenumbered)
{
    UiTextBox* b = Make(100, 40);
    b->SetMaxItems(3);
    for (const char* t : {"one", "two", "three", "four"}) b->AddText(t, 0);
    ASSERT_EQ(b->numItems, 3);
    EXPECT_STREQ(b->GetItem(0)->pText, "two");
    EXPECT_STREQ(b->GetItem(2)->pText, "four");
    EXPECT_EQ(b->GetItem(3), nullptr);
    // Laid out from the top: the oldest item is highest.
    EXPECT_EQ(b->GetItem(0)->y, 40 - 8);
    EXPECT_EQ(b->GetItem(2)->y, 40 - 24);
}

TEST_F(UiTextBoxTest, LinesAreSplitAtLineFeedsAndWrappedOnlyWithTheFlag)
{
    UiTextBox* plain = Make(30, 40);
    plain->AddText("ab cd ef\ngh", 0);
    EXPECT_EQ(Lines(plain->pLastItem), (std::vector<std::string>{"ab cd ef", "gh"}));
    plain->Clear();

    plain->textFlags = UITEXTBOX_WRAP;
    struct Case { const char* text; std::vector<std::string> lines; };
    const Case cases[] = {
        // 30 pixels hold five characters of 6.
        {"ab cd ef", {"ab cd", "ef"}},
        {"abcdefghij", {"abcde", "fghij"}},           // a long word breaks inside
        {"abc   defgh", {"abc", "defgh"}},            // the spaces at the break are skipped
        {"", {""}},
        {"WWWW", {"WWW", "W"}},
    };
    for (const Case& c : cases) {
        plain->AddText(c.text, 0);
        EXPECT_EQ(Lines(plain->pLastItem), c.lines) << c.text;
        EXPECT_EQ(plain->pLastItem->height, int32_t(c.lines.size() * UITESTKIT_LINE_HEIGHT));
    }
    EXPECT_TRUE(plain->GetItem(3)->flags & UITEXTITEM_NO_TEXT);
}

TEST_F(UiTextBoxTest, PrintfIsBoundedAndTakesNoFormatFromTheText)
{
    UiTextBox* b = Make(100, 40);
    std::string huge(5000, 'x');
    EXPECT_EQ(UiTextBox::Printf(b, "%s-%d", huge.c_str(), 7), 0);
    EXPECT_EQ(std::string(b->pLastItem->pText).size(), UITEXTBOX_PRINTF_LEN - 1);
    b->AddText("100% %s %n", 0);
    EXPECT_STREQ(b->pLastItem->pText, "100% %s %n");
    EXPECT_EQ(UiTextBox::PrintfColor(b, 0xFF00FF00, "%d", 5), 2);
    EXPECT_EQ(b->pLastItem->color, 0xFF00FF00u);
}

TEST_F(UiTextBoxTest, NewestItemShownAndScrollingIsClamped)
{
    UiTextBox* b = Make(100, 24);
    for (int i = 0; i < 6; ++i) UiTextBox::Printf(b, "line %d", i);
    // Six lines of 8 in a box of 24: the last one sits at y = 24 - 48 = -24.
    EXPECT_EQ(b->pLastItem->y, -24);
    EXPECT_EQ(b->scrollY, 2 + 24);
    b->ScrollTo(-5);
    EXPECT_EQ(b->scrollY, 0);
    b->ScrollTo(1000);
    EXPECT_EQ(b->scrollY, 26);
    b->ScrollBy(-10);
    EXPECT_EQ(b->scrollY, 16);
}

TEST_F(UiTextBoxTest, BottomUpAndVerticalCentring)
{
    UiTextBox* up = Make(100, 40, UITEXTBOX_BOTTOM_UP);
    up->AddText("old", 0);
    up->AddText("new", 0);
    EXPECT_EQ(up->pLastItem->y, 2);   // line height / 4
    EXPECT_EQ(up->pFirstItem->y, 10); // older items above
    menu->RemoveElement(up);
    delete up;

    UiTextBox* mid = Make(100, 40, UITEXTBOX_CENTER_Y);
    mid->AddText("only", 0);
    EXPECT_EQ(mid->scrollY + mid->pFirstItem->y, 16);  // (40 - 8) / 2
    mid->ScrollTo(5);  // a centred box does not scroll
    EXPECT_EQ(mid->scrollY + mid->pFirstItem->y, 16);
}

TEST_F(UiTextBoxTest, TextIsDrawnIntoTheSurfaceInTheItemsColour)
{
    UiTextBox* b = Make(60, 16);
    b->AddItem("A", 0, 0xFFFF0000);
    menu->Open();
    uiMain_Update();
    // The glyph's 4 x 6 block at the left of the top line (y 8 to 13).
    EXPECT_NE(uiTestKit_Pixel(b->pSurface, 0, 8), 0u);
    EXPECT_NE(uiTestKit_Pixel(b->pSurface, 3, 13), 0u);
    EXPECT_EQ(uiTestKit_Pixel(b->pSurface, 4, 8), 0u);
    EXPECT_EQ(uiTestKit_Pixel(b->pSurface, 0, 7), 0u);
}

// A page or a dragged bar that is no whole number of lines leaves a line
// across the box's top or its foot: cut by more than a quarter of a line it
// is left out (the test font's glyph fills the lower six of its eight rows).
TEST_F(UiTextBoxTest, ALineEitherEdgeCutsByMoreThanAQuarterIsLeftOut)
{
    UiTextBox* b = Make(60, 16);
    for (int i = 0; i < 10; ++i) b->AddText("A", 0);
    menu->Open();
    struct Case {
        int32_t offset;
        int32_t row;    // a row of the glyph of the line across an edge
        bool drawn;
        int32_t whole;  // a row of the glyph of a whole line beside it
    };
    const Case cases[] = {
        {2, 12, true, 4},    // the first line, 2 rows over the top: drawn
        {3, 12, false, 4},   // 3 rows over the top: left out
        {5, 14, false, 7},   // 5 rows over: left out
        {14, 0, true, 7},    // the fourth line, 2 rows under the foot: drawn
        {13, 1, false, 7},   // 3 rows under the foot: left out
    };
    for (const Case& c : cases) {
        b->ScrollTo(c.offset);
        ASSERT_EQ(b->scrollY, c.offset);
        uiMain_Update();
        EXPECT_EQ(uiTestKit_Pixel(b->pSurface, 0, c.row) != 0u, c.drawn) << "scrolled to " << c.offset;
        EXPECT_NE(uiTestKit_Pixel(b->pSurface, 0, c.whole), 0u) << "scrolled to " << c.offset;
    }
}

TEST_F(UiTextBoxTest, WheelScrollsAPageWhileHovered)
{
    UiTextBox* b = Make(100, 16);
    for (int i = 0; i < 10; ++i) b->AddText("x", 0);
    b->ScrollTo(0);
    menu->Open();
    uiCursor_SetPosition(10.0f, 479.0f - 5.0f);
    stdInput_mouseDZ = -120;
    uiMain_Update();
    EXPECT_EQ(b->scrollY, 16);
    stdInput_mouseDZ = 120;
    uiMain_Update();
    EXPECT_EQ(b->scrollY, 0);
    stdInput_mouseDZ = 0;
}

TEST_F(UiTextBoxTest, ScrollBarFollowsTheBoxAndTheBoxFollowsTheBar)
{
    auto* bar = new UiScrollBar();
    bar->pMenu = menu;
    for (const char* t : {"name=bar", "pos=110,0", "size=10,24", "vertical=1"}) ASSERT_EQ(bar->ParseKey(t, menu), 1);
    ASSERT_EQ(menu->AddElement(nullptr, bar), 1);
    auto* box = new UiTextBox();
    box->pMenu = menu;
    for (const char* t : {"name=box", "size=100,24", "font=uitest.kfd", "vscrollbar=bar"})
        ASSERT_EQ(box->ParseKey(t, menu), 1) << t;
    EXPECT_EQ(box->ParseKey("vscrollbar=nothing", menu), 0);
    ASSERT_EQ(menu->AddElement(nullptr, box), 1);
    box->Refresh();
    for (int i = 0; i < 6; ++i) box->AddText("x", 0);
    EXPECT_EQ(bar->minimum, -24 - 2);
    EXPECT_EQ(bar->value, -26);
    bar->pfnChange(bar, -10);
    EXPECT_EQ(box->scrollY, 10);
}

TEST_F(UiTextBoxTest, LayoutKeysOfTheBox)
{
    UiTextBox* b = Make(100, 40);
    struct Case { const char* token; int result; };
    const Case cases[] = {
        {"itemspacing=3", 1}, {"textboxflags=0x5", 1}, {"tbtextcolor=1,2,3", 1}, {"maxitems=2", 1},
        {"font=missing.kfd", 0}, {"itemspacing=x", 0}, {"colour=1", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(b->ParseKey(c.token, menu), c.result) << c.token;
    EXPECT_EQ(b->itemSpacing, 3);
    EXPECT_EQ(b->textFlags, 5u);
    EXPECT_EQ(b->defaultColor, 0xFF030201u);
    EXPECT_EQ(b->maxItems, 2);
}

TEST_F(UiTextBoxTest, ABarScrollsOneBoxAndEitherMayGoFirst)
{
    for (int barFirst = 0; barFirst < 2; ++barFirst) {
        auto* bar = new UiScrollBar();
        bar->pMenu = menu;
        for (const char* t : {"name=bar", "size=10,24", "vertical=1"}) ASSERT_EQ(bar->ParseKey(t, menu), 1);
        ASSERT_EQ(menu->AddElement(nullptr, bar), 1);
        UiTextBox* box = Make(100, 24);
        ASSERT_EQ(box->ParseKey("vscrollbar=bar", menu), 1);
        auto* thief = new UiTextBox();
        thief->pMenu = menu;
        EXPECT_EQ(thief->ParseKey("vscrollbar=bar", menu), 0);
        delete thief;
        EXPECT_EQ(bar->pOwnerBox, box);
        if (barFirst) {
            delete bar;
            EXPECT_EQ(box->pVScrollBar, nullptr);
            delete box;
        } else {
            delete box;
            EXPECT_EQ(bar->pOwnerBox, nullptr);
            delete bar;
        }
    }
}

// A see-through text box without a picture of its own (a title over a
// panel) shows the panel around its letters at 32 bits as at 16: its blank
// ground is never copied over what lies under it.
TEST_F(UiTextBoxTest, ASeeThroughBoxLeavesThePanelUnderItsGroundAtBothDepths)
{
    const uint32_t savedFlags = renderOptions.optionFlags;
    const struct {
        uint32_t optionFlags;
        uint32_t pixelType;
        uint32_t panel;
    } depths[] = {{0, 2, 0x8C63u}, {RENDER_OPTION_32BIT, 5, 0xFF3A3A44u}};
    for (const auto& d : depths) {
        SCOPED_TRACE(d.pixelType);
        renderOptions.optionFlags = d.optionFlags;
        auto* m = new UiMenu();
        m->pixelType = d.pixelType;
        UiQuad* q = uiTestKit_AddQuad(m, 0, 0, 64, 64, d.pixelType);
        StdBitmap panel = uiElement_ViewOf(q->pBitmap);
        uiTestKit_Fill(&panel, d.panel);
        auto* title = uiTestKit_Make<UiTextBox>(m, {"name=title", "pos=8,40", "size=48,12",
                                                    std::string("font=") + UITESTKIT_FONT, "flags=4"});
        ASSERT_NE(title->pSurface, nullptr);
        title->AddText("Ab", 0);
        m->Open();
        uiMain_Update();
        int lit = 0;
        for (int y = 40; y < 52; ++y)
            for (int x = 8; x < 56; ++x)
                if (uiTestKit_Pixel(q->pBitmap, x, y) != d.panel) ++lit;
        EXPECT_GT(lit, 0) << "the title's letters are drawn";
        EXPECT_EQ(uiTestKit_Pixel(q->pBitmap, 54, 41), d.panel) << "the title's ground covers the panel";
        m->Destroy();
    }
    renderOptions.optionFlags = savedFlags;
}
