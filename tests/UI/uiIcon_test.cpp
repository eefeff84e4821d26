/*
 * Places icons of one or more cells in a grid that belongs to a menu, and checks refusals, overlap
 * counts, cell arithmetic and who deletes what. The fixture configures the grid through layout
 * tokens, adds it to the menu and refreshes it before any icon is placed. Icons stay the property
 * of the test, while the grid only links to them, so both orders of destruction, icons first and
 * menu first, are run here.
 */
#include "UI/uiIcon.h"

#include <gtest/gtest.h>

#include "UI/uiCursor.h"
#include "UI/uiMenu.h"
#include "base/stdDebug.h"
#include "support/uiTestKit.h"

namespace {

class UiIconTest : public testing::Test {
protected:
    void SetUp() override
    {
        uiTestKit_Startup();
        stdDebug_nAssertions = 0;
        uiTestKit_AddTga("sword", 20, 30, 0xFF808080);
        uiTestKit_AddTga("ring", 10, 10, 0xFF808080);
        uiTestKit_AddTga("Materials\\sword", 32, 32, 0xFF808080);
        uiTestKit_AddTga("Materials\\ring", 16, 16, 0xFF808080);
        menu = new UiMenu();
        uiTestKit_AddQuad(menu, 0, 0, 128, 128, 2);
        // The menu stands away from the origin, so a menu-relative icon position cannot be
        // mistaken for a screen position.
        menu->SetPosition(100, 50);
        grid = new UiIconGrid();
        grid->pMenu = menu;
        // Five by four cells over 50 by 40 pixels make each cell 10 by 10.
        for (const char* t : {"name=pack", "pos=4,8", "size=50,40", "gridsize=5,4", "gridid=2"})
            EXPECT_EQ(grid->ParseKey(t, menu), 1) << t;
        EXPECT_EQ(menu->AddElement(nullptr, grid), 1);
        grid->Refresh();
    }
    void TearDown() override
    {
        for (UiIcon* i : icons) delete i;  // the game's: the grid lets them go
        menu->Destroy();
        // Destroy leaves the menu on a delete list, and the flush is what frees it.
        uiMenu_FlushDeleted();
        uiTestKit_Shutdown();
        EXPECT_EQ(stdDebug_nAssertions, 0u);
    }
    // Makes an icon measured in 10 by 10 cells and records it for deletion in TearDown. The grids
    // argument is a bit mask that must share a bit with the grid's id for a placement to succeed.
    UiIcon* Icon(const char* name, uint32_t grids = 2)
    {
        auto* i = new UiIcon();
        EXPECT_EQ(i->Load(name, 0, 0, 10, 10), 1);
        i->iconGrids = grids;
        icons.push_back(i);
        return i;
    }
    UiMenu* menu = nullptr;
    UiIconGrid* grid = nullptr;
    std::vector<UiIcon*> icons;
};

} // namespace

TEST_F(UiIconTest, PlacementIsRefusedOutsideTheGridAndForTheWrongGrid)
{
    UiIcon* sword = Icon("sword");  // 2 by 3 cells
    EXPECT_EQ(sword->cellsWide, 2);
    EXPECT_EQ(sword->cellsHigh, 3);
    EXPECT_STREQ(sword->name, "sword");
    EXPECT_EQ(grid->cellWidth, 10);
    EXPECT_EQ(grid->cellHeight, 10);
    // At column 4 the sword would need columns 4 and 5, but the last one is 4. The overlap count
    // answers -1 here, which keeps "does not fit" apart from 0, "fits and is free".
    EXPECT_EQ(grid->PlaceIcon(sword, 4, 0), 0);
    EXPECT_EQ(grid->GetNumOverlaps(sword, 4, 0), -1);
    UiIcon* ring = Icon("ring", 1);  // no bit in common with grid id 2
    EXPECT_EQ(grid->PlaceIcon(ring, 0, 0), 0);
    // Columns 3 to 4 and rows 1 to 3 fill the bottom corner exactly, the last position that still
    // fits.
    EXPECT_EQ(grid->PlaceIcon(sword, 3, 1), 1);
    EXPECT_EQ(sword->pParent, grid);
    // Menu-relative like the grid itself.
    EXPECT_EQ(sword->x, 4 + 30);
    EXPECT_EQ(sword->y, 8 + 10);
    EXPECT_EQ(sword->curGrid, 2u);
    // This is the sword's far corner: a lookup finds the icon from a cell it covers, not just from
    // its origin.
    EXPECT_EQ(grid->GetIconAt(4, 3), sword);
    EXPECT_EQ(grid->GetIconAt(2, 1), nullptr);
}

TEST_F(UiIconTest, OverlapsCountDistinctIcons)
{
    UiIcon* a = Icon("ring");
    UiIcon* b = Icon("ring");
    ASSERT_EQ(grid->PlaceIcon(a, 0, 0), 1);
    ASSERT_EQ(grid->PlaceIcon(b, 1, 0), 1);
    // The refused move leaves b at column 1, which is why the sword's count below is 2 and not 1.
    EXPECT_EQ(grid->PlaceIcon(b, 0, 0), 0);
    UiIcon* sword = Icon("sword");
    EXPECT_EQ(grid->GetNumOverlaps(sword, 0, 0), 2);
    EXPECT_EQ(grid->PlaceIcon(sword, 0, 0), 0);
    EXPECT_EQ(grid->GetNumOverlaps(sword, 2, 0), 0);
}

TEST_F(UiIconTest, ZeroSizesNeverDivide)
{
    auto* empty = new UiIconGrid();
    empty->pMenu = menu;
    for (const char* t : {"name=empty", "size=50,40", "gridsize=0,0"}) EXPECT_EQ(empty->ParseKey(t, menu), 1) << t;
    EXPECT_EQ(empty->ParseKey("gridsize=-1,2", menu), 0);
    ASSERT_EQ(menu->AddElement(nullptr, empty), 1);
    empty->Refresh();
    EXPECT_EQ(empty->cellWidth, 0);
    UiIcon* ring = Icon("ring");
    EXPECT_EQ(empty->PlaceIcon(ring, 0, 0), 0);
    // Starting from 7 shows that the call writes -1 itself when the grid has no cells.
    int32_t col = 7, row = 7;
    empty->GetCursorCell(&col, &row);
    EXPECT_EQ(col, -1);
    auto* odd = new UiIcon();
    icons.push_back(odd);
    // A cell width of 0 gives 0 columns, and 10 / 20 rounds down to 0 rows. An icon that covers no
    // cells is then refused like one that does not fit.
    EXPECT_EQ(odd->Load("ring", 0, 0, 0, 20), 1);   // zero cell width, icon smaller than a cell
    EXPECT_EQ(odd->cellsWide, 0);
    EXPECT_EQ(odd->cellsHigh, 0);
    odd->iconGrids = 2;
    EXPECT_EQ(grid->PlaceIcon(odd, 0, 0), 0);
    EXPECT_EQ(grid->GetNumOverlaps(odd, 0, 0), -1);
    // No columns but three rows: each axis is guarded by itself, so the height still divides, 40 /
    // 3 = 13.
    empty->Setup(0, 3, 2);
    EXPECT_EQ(empty->cellHeight, 40 / 3);
}

TEST_F(UiIconTest, DraggedIconIsDetachedWhenPlaced)
{
    UiCursor* arrow = uiCursor_CreateFromMaterial("ring", 0, 0, UICURSOR_HOTSPOT_TOPLEFT);
    ASSERT_NE(arrow, nullptr);
    // The arrow is set first so that detaching the icon has a cursor to go back to.
    uiCursor_Set(arrow);
    UiIcon* ring = Icon("ring");
    uiCursor_AttachIcon(ring);
    EXPECT_EQ(uiCursor_pCurrent, ring->pDragCursor);
    // The hot spot is the middle of the 10 pixel wide icon.
    EXPECT_FLOAT_EQ(ring->pDragCursor->hotX, 5.0f);
    ASSERT_EQ(grid->PlaceIcon(ring, 2, 2), 1);
    EXPECT_EQ(uiCursor_pCurIcon, nullptr);
    EXPECT_EQ(uiCursor_pCurrent, arrow);
    uiCursor_Destroy(arrow);
}

TEST_F(UiIconTest, AGridLetsItsPlacedIconsGoButDeletesTheChildrenALayoutGaveIt)
{
    UiIcon* sword = Icon("sword");
    ASSERT_EQ(grid->PlaceIcon(sword, 0, 0), 1);
    auto* label = new UiElement();
    label->pMenu = menu;
    // The parent token finds the grid by its name, which makes the label a child that the grid
    // owns, unlike the placed sword.
    for (const char* t : {"name=label", "size=4,4", "parent=pack"}) ASSERT_EQ(label->ParseKey(t, menu), 1) << t;
    ASSERT_EQ(label->pParent, grid);
    menu->Destroy();
    uiMenu_FlushDeleted();  // the label goes with the grid (the sanitizer sees a leak otherwise)
    // The sword outlives its grid, so both links must be cleared before TearDown deletes it.
    EXPECT_EQ(sword->pParent, nullptr);
    EXPECT_EQ(sword->pMenu, nullptr);
    // TearDown destroys the menu without a null check, so it needs a live one.
    menu = new UiMenu();
}
