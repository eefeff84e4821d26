/*
 * Checks the element tree of the interface: keys, links, positions, surfaces, compositing, hover,
 * flashing and deletion. Tests add elements to a menu whose quads are the textures that reach the
 * screen. An update runs callbacks and copies children into their parents and top-level elements
 * into the quads; a draw then uploads what changed. Pixels are therefore read after uiMain_Update,
 * driver calls after uiMain_Draw. Destroy queues an element for the next update, so that callbacks
 * may delete the element they run on.
 */
#include "UI/uiElement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Render/renderMain.h"
#include "UI/uiCursor.h"
#include "UI/uiMenu.h"
#include "UI/uiResource.h"
#include "base/stdBitmap.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "support/recordDriverControl.h"
#include "support/uiTestKit.h"

namespace {

class UiElementTest : public testing::Test {
protected:
    void SetUp() override
    {
        uiTestKit_Startup();
        stdDebug_nAssertions = 0;
        menu = new UiMenu();
    }
    void TearDown() override
    {
        // The menu deletes the elements in it and needs the toolkit still running. The assertion
        // count comes last, so a fault during this teardown fails the test too.
        menu->Destroy();
        uiTestKit_Shutdown();
        EXPECT_EQ(stdDebug_nAssertions, 0u);
    }
    // An element with a surface of one stored value, at (x, y).
    UiElement* Make(const char* n, int x, int y, int w, int h, uint32_t pixelType, uint32_t fill,
                    UiElement* parent = nullptr)
    {
        // Sets the fields directly, without ParseKey, so a test depends on no key it does not
        // check. The element owns the new surface and the menu owns the element: a test must
        // release neither.
        auto* e = new UiElement();
        std::snprintf(e->name, sizeof e->name, "%s", n);
        e->x = x;
        e->y = y;
        e->width = w;
        e->height = h;
        e->SetOwnedSurface(stdBitmap_CreateFilled(w, h, 0, 0, 0, 0, pixelType));
        uiTestKit_Fill(e->pSurface, fill);
        EXPECT_EQ(menu->AddElement(parent, e), 1);
        return e;
    }
    UiMenu* menu = nullptr;
};

int g_frames = 0;
// A plain function that several elements can share, so g_frames sums their calls.
void CountFrame(UiElement*, int) { ++g_frames; }

} // namespace

TEST_F(UiElementTest, TopLevelElementSpanningTwoQuadsIsCompositedIntoBothAndBothReuploaded)
{
    RecordDriverControl driver;
    ASSERT_TRUE(driver.Open());
    ASSERT_EQ(renderMain_LoadDll(RecordDriverControl::Path().c_str()), 1);
    UiQuad* left = uiTestKit_AddQuad(menu, 0, 0, 64, 64, 5);
    UiQuad* right = uiTestKit_AddQuad(menu, 64, 0, 64, 64, 5);
    menu->Open();
    // Drawn once before the element exists, so the calls counted later are uploads caused by it.
    uiMain_Draw();  // first upload of both quads
    // Columns 60 to 67 cross the border at 64: the left quad gets 60 to 63, the right one its own
    // columns 0 to 3. Rows 10 to 13 are covered, so the checks at column 59, column 4 and row 14
    // look just outside.
    UiElement* e = Make("wide", 60, 10, 8, 4, 5, 0xFF112233);
    ASSERT_EQ(e->numOverlaps, 2u);
    driver.Reset();
    uiMain_Update();
    EXPECT_EQ(uiTestKit_Pixel(left->pBitmap, 60, 10), 0xFF112233u);
    EXPECT_EQ(uiTestKit_Pixel(left->pBitmap, 63, 13), 0xFF112233u);
    EXPECT_EQ(uiTestKit_Pixel(left->pBitmap, 59, 10), 0u);
    EXPECT_EQ(uiTestKit_Pixel(right->pBitmap, 0, 10), 0xFF112233u);
    EXPECT_EQ(uiTestKit_Pixel(right->pBitmap, 3, 13), 0xFF112233u);
    EXPECT_EQ(uiTestKit_Pixel(right->pBitmap, 4, 10), 0u);
    EXPECT_EQ(uiTestKit_Pixel(right->pBitmap, 0, 14), 0u);
    uiMain_Draw();
    EXPECT_EQ(driver.CallsStartingWith("funcTexture_RecacheHandle").size(), 2u);
    EXPECT_EQ(driver.CallsStartingWith("funcDraw_ScreenFaceImmediate").size(), 2u);
}

TEST_F(UiElementTest, TransparentChildKeepsParentPixelsAndAnOutsideChildIsNeverComposited)
{
    UiQuad* q = uiTestKit_AddQuad(menu, 0, 0, 64, 64, 2);
    UiElement* parent = Make("parent", 0, 0, 32, 32, 2, 0x801F);
    UiElement* child = Make("child", 4, 4, 2, 1, 2, 0x83E0, parent);
    // All pixels are cleared to 0, the see-through value, and one is then set. The child stands at
    // (4, 4), so its clear pixel falls on the parent's (4, 4) and its opaque one on (5, 4).
    uiTestKit_Fill(child->pSurface, 0);
    reinterpret_cast<uint16_t*>(child->pSurface->pPixels)[1] = 0x83E0;  // pixel (1, 0) opaque
    child->flags |= UIELEMENT_TRANSPARENT;
    // (40, 40) is outside the parent's 32 by 32 but inside the quad, so the last check would catch
    // it being drawn past its parent.
    UiElement* outside = Make("outside", 40, 40, 4, 4, 2, 0xFC00, parent);
    EXPECT_FALSE(outside->flags & UIELEMENT_CLIPPED);
    menu->Open();
    uiMain_Update();
    EXPECT_EQ(uiTestKit_Pixel(parent->pSurface, 4, 4), 0x801Fu);
    EXPECT_EQ(uiTestKit_Pixel(parent->pSurface, 5, 4), 0x83E0u);
    EXPECT_EQ(uiTestKit_Pixel(q->pBitmap, 5, 4), 0x83E0u);
    EXPECT_EQ(uiTestKit_Pixel(q->pBitmap, 40, 40), 0u);
}

// A see-through child given a new picture alone (a frame of the status
// bar's portraits changed to the leader's, say) leaves nothing of its old
// one where the new one is clear: its parent's ground comes back under it.
TEST_F(UiElementTest, ASeeThroughChildRedrawnAloneLeavesNothingOfItsOldPicture)
{
    UiQuad* q = uiTestKit_AddQuad(menu, 0, 0, 64, 64, 2);
    UiElement* parent = Make("parent", 0, 0, 32, 32, 2, 0x801F);
    // The copy has to be taken before the first update, which draws the child into the parent's
    // surface; a later copy would hold the old picture and bring it back.
    parent->pRestore = uiResource_CopyBitmap(parent->pSurface);
    UiElement* child = Make("child", 4, 4, 2, 1, 2, 0x83E0, parent);
    child->flags |= UIELEMENT_TRANSPARENT;
    menu->Open();
    uiMain_Update();
    ASSERT_EQ(uiTestKit_Pixel(parent->pSurface, 4, 4), 0x83E0u);
    ASSERT_EQ(uiTestKit_Pixel(parent->pSurface, 5, 4), 0x83E0u);
    // The new picture is clear at its left pixel.
    reinterpret_cast<uint16_t*>(child->pSurface->pPixels)[0] = 0;
    // Marks the child alone. The ground at (4, 4) must still come back, in the parent and in the
    // quad.
    child->Redraw();
    uiMain_Update();
    EXPECT_EQ(uiTestKit_Pixel(parent->pSurface, 4, 4), 0x801Fu);
    EXPECT_EQ(uiTestKit_Pixel(parent->pSurface, 5, 4), 0x83E0u);
    EXPECT_EQ(uiTestKit_Pixel(q->pBitmap, 4, 4), 0x801Fu);
    EXPECT_EQ(uiTestKit_Pixel(q->pBitmap, 5, 4), 0x83E0u);
}

TEST_F(UiElementTest, HiddenElementNeitherUpdatesNorDrawsAndNeitherDoItsChildren)
{
    UiQuad* q = uiTestKit_AddQuad(menu, 0, 0, 64, 64, 2);
    UiElement* parent = Make("parent", 0, 0, 32, 32, 2, 0x801F);
    UiElement* child = Make("child", 0, 0, 8, 8, 2, 0xFC00, parent);
    g_frames = 0;
    parent->SetCallback(UICALLBACK_FRAME, CountFrame);
    child->SetCallback(UICALLBACK_FRAME, CountFrame);
    // Hidden before the first frame, so neither callback may have run and the quad must still be
    // blank.
    parent->Hide();
    menu->Open();
    uiMain_Update();
    EXPECT_EQ(g_frames, 0);
    EXPECT_EQ(uiTestKit_Pixel(q->pBitmap, 0, 0), 0u);
    parent->Show();
    uiMain_Update();
    // One frame after Show: one call for the parent and one for the child. The child's value is on
    // top at (0, 0), as it is drawn over its parent.
    EXPECT_EQ(g_frames, 2);
    EXPECT_EQ(uiTestKit_Pixel(q->pBitmap, 0, 0), 0xFC00u);
}

TEST_F(UiElementTest, LaterSiblingUnderTheMouseIsHovered)
{
    uiTestKit_AddQuad(menu, 0, 0, 64, 64, 2);
    Make("one", 0, 0, 20, 20, 2, 0);
    // The two overlap from 10 to 19, and the mouse at (15, 15) is inside both. The later sibling
    // wins, and its mouse position is relative to its own corner: 15 - 10 = 5.
    UiElement* two = Make("two", 10, 10, 20, 20, 2, 0);  // inserted after the first
    menu->Open();
    uiCursor_SetPosition(15.0f, 479.0f - 15.0f);
    uiMain_Update();
    EXPECT_EQ(uiMain_pHoverElement, two);
    EXPECT_EQ(two->mouseX, 5);
    EXPECT_EQ(two->mouseY, 5);
}

TEST_F(UiElementTest, FlashingTogglesInGameTimeAndStandsStillWhilePaused)
{
    uiTestKit_AddQuad(menu, 0, 0, 64, 64, 2);
    UiElement* e = Make("flash", 0, 0, 8, 8, 2, 0);
    e->pFlashImage = stdBitmap_CreateFilled(8, 8, 255, 255, 255, 255, 2);
    menu->Open();
    stdClock.gameTime = 1000;
    e->Flash(200, 1000);
    ASSERT_TRUE(e->flags & UIELEMENT_FLASHING);
    std::vector<uint32_t> states;
    for (int i = 0; i < 12; ++i) {
        // The clock is moved by hand, delta and time together, before each update. Steps of 100 ms
        // against a period of 200 show the comparison is strict: 200 does not toggle yet, 300
        // does.
        stdClock.gameDelta = 100;
        stdClock.gameTime += 100;
        uiMain_Update();
        states.push_back(e->flashState);
    }
    // The timer passes 200 ms at every third step; the end comes at +1000 ms.
    EXPECT_EQ(states, (std::vector<uint32_t>{1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0}));
    EXPECT_FALSE(e->flags & UIELEMENT_FLASHING);

    e->Flash(200, 1000);
    stdClock.gamePaused = 1;
    stdClock.gameDelta = 0;
    // No game time passes however many frames run, so the timer stays at 0 and the state at its
    // starting 1.
    for (int i = 0; i < 20; ++i) uiMain_Update();
    EXPECT_TRUE(e->flags & UIELEMENT_FLASHING);
    EXPECT_EQ(e->flashState, 1u);
    EXPECT_EQ(e->flashTimer, 0u);
    // The clock is global, and a pause left on would reach the next test.
    stdClock.gamePaused = 0;
}

TEST_F(UiElementTest, LayoutFlagsCannotSetTheToolkitsOwnBits)
{
    auto* e = new UiElement();
    e->pMenu = menu;
    EXPECT_EQ(e->ParseKey("flags=0xFFFFFFFF", menu), 1);
    // Asking for every bit must leave the toolkit's own ones clear, as they record links and
    // registrations that the layout has not made. Disabled is a bit the layout may set.
    EXPECT_EQ(e->flags & UIELEMENT_INTERNAL_FLAGS, 0u);
    EXPECT_TRUE(e->flags & UIELEMENT_DISABLED);
    delete e;  // no name was ever registered: nothing to unregister

    auto* d = new UiElement();
    d->pMenu = menu;
    EXPECT_EQ(d->ParseKey("flags=0x80000", menu), 1);
    static int clicks;
    clicks = 0;
    d->SetCallback(UICALLBACK_LEFTCLICK, [](UiElement*, int) { ++clicks; });
    // The element is disabled by its key, so the click callback is held back; clearing the bit by
    // hand lets the same call through.
    d->OnLeftClick();
    EXPECT_EQ(clicks, 0);
    d->flags &= ~UIELEMENT_DISABLED;
    d->OnLeftClick();
    EXPECT_EQ(clicks, 1);
    delete d;
}

TEST_F(UiElementTest, KeyKeyReadsItsNumberAsFlagsDoAndANonzeroOneJoinsTheTabRing)
{
    // Decimal, hexadecimal with 0x or octal with 0, as "flags" is read.
    const struct { const char* token; bool joins; } cases[] = {
        {"key=7", true}, {"key=0x10", true}, {"key=010", true}, {"key=0", false}, {"key=0x0", false},
    };
    int n = 0;
    // Read by prefix, "0x10" is 16 and "010" is 8, while "0" and "0x0" are both zero and stay out
    // of the ring. Each element gets a name of its own, e0 to e4.
    for (const auto& c : cases) {
        std::string name = "e" + std::to_string(n++);
        auto* e = uiTestKit_Make<UiElement>(menu, {"name=" + name, "size=4,4", c.token});
        EXPECT_EQ((e->flags & UIELEMENT_IN_TABRING) != 0, c.joins) << c.token;
    }
}

TEST_F(UiElementTest, ParentKeyLinksOnceAndTheLoadersAddThenSucceeds)
{
    UiElement* parent = Make("panel", 0, 0, 40, 40, 2, 0);
    auto* e = new UiElement();
    e->pMenu = menu;
    // The parent key links the element at once, so "panel" must be in the menu before it is read.
    for (const char* t : {"name=label", "pos=4,4", "size=8,8", "parent=panel"}) ASSERT_EQ(e->ParseKey(t, menu), 1) << t;
    EXPECT_EQ(e->pParent, parent);
    EXPECT_EQ(parent->pFirstChild, e);
    // The layout loader adds every element after its keys.
    EXPECT_EQ(menu->AddElement(nullptr, e), 1);
    EXPECT_EQ(e->pParent, parent);
    EXPECT_EQ(e->pNext, nullptr);
    EXPECT_EQ(menu->pFirstElement, parent);
    EXPECT_EQ(parent->pNext, nullptr);
    // A parent that does not exist yet fails the key and links nothing.
    auto* orphan = new UiElement();
    orphan->pMenu = menu;
    EXPECT_EQ(orphan->ParseKey("parent=later", menu), 0);
    EXPECT_FALSE(orphan->flags & UIELEMENT_IN_TREE);
    // It was never linked, so the test still owns it and deletes it itself.
    delete orphan;
}

TEST_F(UiElementTest, BitmapOfAnotherSizeThanTheElementIsNeverReadOrWrittenPastItsEdges)
{
    // One picture is smaller and one larger than the 16 by 16 element, so a copy has to be cut to
    // the smaller of source and target in both directions.
    uiTestKit_AddTga("small", 4, 4, 0xFFFF0000);
    uiTestKit_AddTga("big", 40, 40, 0xFF00FF00);
    uiTestKit_AddQuad(menu, 0, 0, 64, 64, 5);
    menu->pixelType = 5;
    auto* e = new UiElement();
    e->pMenu = menu;
    for (const char* t : {"name=odd", "pos=2,2", "size=16,16", "bitmap=small", "restore=big"})
        ASSERT_EQ(e->ParseKey(t, menu), 1) << t;
    ASSERT_EQ(menu->AddElement(nullptr, e), 1);
    e->Refresh();
    menu->Open();
    uiMain_Update();  // sanitizers catch any stray read or write
    // The small red picture covers (3, 3) as well, so green here means the restore picture was
    // copied over it.
    EXPECT_EQ(uiTestKit_Pixel(e->pSurface, 3, 3), 0xFF00FF00u);
    auto* g = new UiElement();
    g->pMenu = menu;
    // The opposite case: the element is 2 by 2 and both pictures are larger than it.
    for (const char* t : {"name=tiny", "pos=50,50", "size=2,2", "bitmap=big", "hide=small"})
        ASSERT_EQ(g->ParseKey(t, menu), 1) << t;
    ASSERT_EQ(menu->AddElement(nullptr, g), 1);
    g->Refresh();
    uiMain_Update();
    g->HideAndRestore();
    // A bitmap that cannot be loaded and a negative size both fail their key with 0.
    EXPECT_EQ(g->ParseKey("bitmap=missing", menu), 0);
    EXPECT_EQ(g->ParseKey("size=-1,5", menu), 0);
}

TEST_F(UiElementTest, CapturedRestoreImageIsWhatLiesUnderTheElement)
{
    UiQuad* q = uiTestKit_AddQuad(menu, 0, 0, 32, 32, 2);
    // The view shares the quad's pixels, so filling it paints the quad itself.
    StdBitmap view = uiElement_ViewOf(q->pBitmap);
    uiTestKit_Fill(&view, 0x8123);
    auto* e = new UiElement();
    std::snprintf(e->name, sizeof e->name, "cap");
    e->x = e->y = 4;
    e->width = e->height = 6;
    // Must be set before Refresh, which does the capture. No bitmap is given either, so the
    // element's surface is made from the same pixels.
    e->flags |= UIELEMENT_CAPTURE_RESTORE;
    ASSERT_EQ(menu->AddElement(nullptr, e), 1);
    e->Refresh();
    ASSERT_NE(e->pRestore, nullptr);
    ASSERT_NE(e->pSurface, nullptr);
    EXPECT_EQ(uiTestKit_Pixel(e->pRestore, 5, 5), 0x8123u);
    EXPECT_EQ(uiTestKit_Pixel(e->pSurface, 0, 0), 0x8123u);
}

TEST_F(UiElementTest, MovingAnElementMovesItsSubtree)
{
    uiTestKit_AddQuad(menu, 0, 0, 64, 64, 2);
    UiElement* parent = Make("p", 0, 0, 20, 20, 2, 0);
    UiElement* child = Make("c", 5, 5, 4, 4, 2, 0, parent);
    // The parent moves by (30, 10) and the child's own position follows: 5 + 30 = 35 and 5 + 10 =
    // 15. Its offset inside the parent stays 5, while the parent's place in the quad becomes 30.
    parent->SetPosition(30, 10);
    EXPECT_EQ(child->x, 35);
    EXPECT_EQ(child->y, 15);
    EXPECT_EQ(child->clip.dstX, 5);
    EXPECT_EQ(parent->aOverlaps[0].dstX, 30);
}

#include "UI/uiButton.h"
#include "UI/uiCheckBox.h"
#include "UI/uiEdit.h"
#include "UI/uiIcon.h"
#include "UI/uiImageArray.h"
#include "UI/uiProgressBar.h"
#include "UI/uiScrollBar.h"
#include "UI/uiTextListBox.h"

// Throws one list of malformed or extreme tokens at each element class and then runs frames with
// whatever was accepted. Most results are not compared: what counts is that nothing crashes,
// asserts or strays in memory, which a sanitizer build would show.
TEST_F(UiElementTest, HostileLayoutTokensAreRefusedOrBoundedForEveryClass)
{
    uiTestKit_AddQuad(menu, 0, 0, 64, 64, 2);
    Make("plain", 0, 0, 8, 8, 2, 0);
    const std::string huge(100000, 'z');
    const std::vector<std::string> tokens = {
        "name=" + huge, "pos=" + huge, "size=2147483647,2147483647", "size=99999,1", "color=1,2,3",
        "color=-9999999999,0,0,0", "flags=0x7FFFFFFFFFFF", "flags=-1", "parent=plain", "parent=h0",
        "gridsize=2147483647,2147483647", "gridid=x", "slider=plain", "slider=h0", "vscrollbar=plain",
        "hscrollbar=h0", "maxitems=-5", "textboxflags=0xFFFFFFFF", "quanta=-3", "image9=" + huge,
        "fillbitmap=", "=", "==", "key=1", "key=1", "itemspacing=2147483647", "tlbselcolor=1",
        "buttonvalue=1e9", "radiogroup=0x10", "font=" + huge, huge, "",
    };
    std::vector<UiElement*> made = {new UiElement(), new UiButton(), new UiTextBox(), new UiCheckBox(),
                                    new UiIcon(), new UiIconGrid(), new UiEdit(), new UiScrollBar(),
                                    new UiScrollSlider(), new UiTextListBox(), new UiProgressBar(),
                                    new UiImageArray()};
    int i = 0;
    for (UiElement* e : made) {
        e->flags |= UIELEMENT_IN_TREE;  // as the layout loader sets it
        e->pMenu = menu;
        // The name is written straight into the field, so the element can be looked up by
        // "parent=h0" or "slider=h0" once it is added, yet is not registered.
        std::snprintf(e->name, sizeof e->name, "h%d", i++);
        // Results are ignored because a token may be valid for one class and unknown to another.
        for (const std::string& t : tokens) e->ParseKey(t.c_str(), menu);
        EXPECT_FALSE(e->flags & UIELEMENT_REGISTERED);
        // A parent key may have linked the element already, and then it is not added again. If
        // adding is refused, the menu has not taken it and the test must delete it.
        if (!(e->flags & UIELEMENT_IN_TABLE) && !menu->AddElement(nullptr, e)) {
            delete e;
            continue;
        }
        e->Refresh();
    }
    menu->Open();
    // Values that were stored without complaint may do harm later, in layout or drawing, hence
    // some full frames.
    for (int f = 0; f < 3; ++f) {
        uiMain_Update();
        uiMain_Draw();
    }
}

TEST_F(UiElementTest, PositionsAreBoundedWhereTheyAreReadAndMovedIn64Bits)
{
    uiTestKit_AddQuad(menu, 0, 0, 64, 64, 2);
    auto* e = new UiElement();
    e->pMenu = menu;
    struct Case { const char* token; int result; };
    // 1048576 is the last value accepted on either side of zero; one more, 1048577, fails the key.
    const Case cases[] = {
        {"pos=2147483647,0", 0}, {"pos=0,-2147483648", 0}, {"pos=1048577,0", 0},
        {"pos=1048576,-1048576", 1}, {"pos=-1048576,1048576", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(e->ParseKey(c.token, menu), c.result) << c.token;
    std::snprintf(e->name, sizeof e->name, "far");
    e->width = e->height = 8;
    ASSERT_EQ(menu->AddElement(nullptr, e), 1);
    UiElement* child = Make("near", 0, 0, 4, 4, 2, 0, e);
    // From code: the whole range of both arguments, from either end.
    for (int32_t v : {INT32_MAX, INT32_MIN, INT32_MAX, 0}) {
        e->SetPosition(v, -v - 1);
        // Positions set from code are clamped instead of refused, and the child moved along with
        // the element is held to the bound as well.
        EXPECT_GE(e->x, -UIELEMENT_MAX_POS);
        EXPECT_LE(e->x, UIELEMENT_MAX_POS);
        EXPECT_LE(child->x, UIELEMENT_MAX_POS);
    }
    // The frame's hit test of a far element under a far menu.
    e->SetPosition(-UIELEMENT_MAX_POS, UIELEMENT_MAX_POS);
    menu->SetPosition(INT32_MAX, INT32_MIN);
    menu->Open();
    // ComputeMouse and Update are called directly, so the hit test runs at these positions without
    // a whole frame.
    uiMain_pFocusMenu = menu;
    menu->ComputeMouse();
    e->Update();
    EXPECT_FALSE(e->IsHovered());
}

TEST_F(UiElementTest, OwnedSurfaceIsReleasedWhenReplacedAndABorrowedOneNever)
{
    StdBitmap* kept = stdBitmap_CreateFilled(4, 4, 0, 0, 0, 0, 2);
    auto* e = new UiElement();
    e->SetOwnedSurface(stdBitmap_CreateFilled(4, 4, 0, 0, 0, 0, 2));  // released by the next line
    // Replacing the owned surface releases it; kept is now shown but still belongs to the test.
    e->SetBorrowedSurface(kept);
    EXPECT_TRUE(e->IsSurfaceBorrowed());
    // There is nothing to hand over while the surface is borrowed, so the answer is null.
    EXPECT_EQ(e->TakeOwnedSurface(), nullptr);
    e->SetOwnedSurface(stdBitmap_CreateFilled(4, 4, 0, 0, 0, 0, 2));  // the borrowed one stays
    // Taking passes ownership to the caller while the element goes on showing the same surface as
    // a borrowed one.
    StdBitmap* taken = e->TakeOwnedSurface();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(e->pSurface, taken);
    EXPECT_TRUE(e->IsSurfaceBorrowed());
    delete e;  // releases neither
    // Reading kept after the delete would trip a sanitizer if the element had released it; the
    // releases below would then be a second time.
    EXPECT_EQ(kept->width, 4);
    stdBitmap_Release(taken);
    stdBitmap_Release(kept);
}

TEST_F(UiElementTest, AnElementDestroyedInItsOwnFrameCallbackGoesAtTheNextUpdate)
{
    uiTestKit_AddQuad(menu, 0, 0, 64, 64, 2);
    UiElement* parent = Make("parent", 0, 0, 32, 32, 2, 0);
    UiElement* doomed = Make("doomed", 2, 2, 4, 4, 2, 0, parent);
    UiElement* sibling = Make("sibling", 10, 2, 4, 4, 2, 0, parent);
    Make("grandchild", 2, 2, 2, 2, 2, 0, doomed);
    static int frames;
    frames = 0;
    doomed->SetCallback(UICALLBACK_FRAME, [](UiElement* self, int) {
        self->Destroy();
        self->Destroy();  // queued once
    });
    sibling->SetCallback(UICALLBACK_FRAME, [](UiElement*, int) { ++frames; });
    menu->Open();
    // (3, 3) is inside both doomed, which spans 2 to 5, and its grandchild, 2 to 3, so each would
    // be hovered if it were not hidden.
    uiCursor_SetPosition(3.0f, 479.0f - 3.0f);
    uiMain_Update();
    // Still there, hidden, for the rest of the frame; the siblings still ran.
    EXPECT_EQ(menu->FindElement("doomed"), doomed);
    EXPECT_TRUE(doomed->IsHidden());
    EXPECT_EQ(frames, 1);
    EXPECT_NE(uiMain_pHoverElement, doomed);
    EXPECT_NE(uiMain_pHoverElement, menu->FindElement("grandchild"));
    // The queue is emptied in this update. The grandchild goes with its parent, the sibling
    // becomes the first child, and its callback has run once in each of the two frames.
    uiMain_Update();
    EXPECT_EQ(menu->FindElement("doomed"), nullptr);
    EXPECT_EQ(menu->FindElement("grandchild"), nullptr);
    EXPECT_EQ(parent->pFirstChild, sibling);
    EXPECT_EQ(frames, 2);

    // Queued, then deleted with its menu before the queue came to it.
    sibling->Destroy();
    // Deleting the menu deletes lone while it is still queued, so its destructor must take it out
    // of the queue; otherwise the flush would touch freed memory. The sibling, queued in the other
    // menu, has to go all the same.
    UiMenu* other = new UiMenu();
    auto* lone = new UiElement();
    std::snprintf(lone->name, sizeof lone->name, "lone");
    ASSERT_EQ(other->AddElement(nullptr, lone), 1);
    lone->Destroy();
    delete other;
    uiMenu_FlushDeleted();
    EXPECT_EQ(menu->FindElement("sibling"), nullptr);
}

TEST_F(UiElementTest, NestingDeeperThanTheBoundIsRefused)
{
    UiElement* parent = Make("e0", 0, 0, 4, 4, 2, 0);
    // Builds a chain one link at a time, e1 under e0 and so on. Depth UIELEMENT_MAX_DEPTH is still
    // accepted and the next is refused, which ends the loop early.
    for (int depth = 1; depth <= UIELEMENT_MAX_DEPTH + 2; ++depth) {
        auto* e = new UiElement();
        e->pMenu = menu;
        std::string t = "name=e" + std::to_string(depth);
        ASSERT_EQ(e->ParseKey(t.c_str(), menu), 1);
        t = "parent=e" + std::to_string(depth - 1);
        int ok = e->ParseKey(t.c_str(), menu);
        EXPECT_EQ(ok, depth <= UIELEMENT_MAX_DEPTH ? 1 : 0) << depth;
        if (!ok) {
            // The refused key linked nothing, so the menu does not own this element.
            delete e;
            break;
        }
        EXPECT_EQ(uiElement_Depth(e), depth);
        parent = e;
    }
    // A subtree moved under a deep parent is refused as a whole too.
    UiElement* top = Make("top", 0, 0, 4, 4, 2, 0);
    Make("below", 0, 0, 4, 4, 2, 0, top);
    // parent is now the deepest element allowed, so top would land one level too deep and below
    // two. The refusal must leave top where it was, at the top level.
    EXPECT_EQ(menu->MoveElement(parent, top), 0);
    EXPECT_EQ(top->pParent, nullptr);
}
