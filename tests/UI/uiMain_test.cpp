/*
 * Drives the interface's event routing end to end: the cursor is moved, uiMain_Update works out
 * what lies under it, and uiMain_HandleEvent sends presses, characters, drops and drags to
 * elements whose callbacks write to a shared log. Comparing the whole log proves both who was
 * called and who was not. Other tests cover rectangle arithmetic, the polygon handed to the render
 * driver, shutdown with menus still open, and which of two overlapping elements gets the mouse.
 * Much of the state is global, so tests put back the focus, cursor and screen size they change.
 */
#include "UI/uiMain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Main/mainPlatform.h"
#include "platform/platWindow.h"
#include "Render/renderMain.h"
#include "UI/uiCursor.h"
#include "UI/uiElement.h"
#include "UI/uiIcon.h"
#include "UI/uiImageArray.h"
#include "UI/uiMenu.h"
#include "UI/uiScrollBar.h"
#include "base/stdBitmap.h"
#include "base/stdDebug.h"
#include "support/recordDriverControl.h"
#include "support/uiTestKit.h"

namespace {

// Callbacks are plain functions without a context pointer, so they share this log. It has to be
// cleared before each sequence that is compared as a whole.
std::vector<std::string> g_log;

// Keeps the argument too, so a typed 'x' sent to b is logged as "b:120".
void Log(UiElement* e, int arg) { g_log.push_back(std::string(e->name) + ":" + std::to_string(arg)); }
void LogPress(UiElement* e, int) { g_log.push_back(std::string("press ") + e->name); }
void LogClick(UiElement* e, int) { g_log.push_back(std::string("click ") + e->name); }
void LogDrop(UiElement* e, int) { g_log.push_back(std::string("drop ") + e->name); }
void LogDrag(UiElement* e, int) { g_log.push_back(std::string("drag ") + e->name); }
// The hovered element may be null, which is logged as "-".
void LogFilter(UiElement* pHover, int code)
{
    g_log.push_back("filter " + std::to_string(code) + " " + (pHover ? pHover->name : "-"));
}

class UiMainTest : public testing::Test {
protected:
    void SetUp() override
    {
        uiTestKit_Startup();
        g_log.clear();
        stdDebug_nAssertions = 0;
        menu = new UiMenu();
        // Two side-by-side elements; the menu has no quads, so the elements
        // make its area.
        a = Add("a", 0, 0);
        b = Add("b", 100, 0);
        menu->Open();
    }
    void TearDown() override
    {
        menu->Destroy();
        uiTestKit_Shutdown();
    }

    // Fills the fields directly instead of parsing layout tokens. With 50 by 50 elements at x 0
    // and 100, x 25 hits a, 125 hits b and 75 falls in the gap.
    UiElement* Add(const char* n, int x, int y)
    {
        auto* e = new UiElement();
        std::snprintf(e->name, sizeof e->name, "%s", n);
        e->x = x;
        e->y = y;
        e->width = e->height = 50;
        e->SetCallback(UICALLBACK_LEFTPRESS, LogPress);
        e->SetCallback(UICALLBACK_LEFTCLICK, LogClick);
        e->SetCallback(UICALLBACK_DROP, LogDrop);
        e->SetCallback(UICALLBACK_DRAG, LogDrag);
        e->SetCallback(UICALLBACK_CHAR, Log);
        EXPECT_EQ(menu->AddElement(nullptr, e), 1);
        return e;
    }
    // Cursor y is downward; layout y 25 is cursor y 479 - 25.
    void MoveTo(float x, float layoutY)
    {
        uiCursor_SetPosition(x, 479.0f - layoutY);
        uiMain_Update();
    }

    UiMenu* menu = nullptr;
    UiElement* a = nullptr;
    UiElement* b = nullptr;
};

} // namespace

TEST_F(UiMainTest, PressOnOneElementReleasedOverAnotherClicksNothing)
{
    MoveTo(25, 25);
    EXPECT_EQ(uiMain_pHoverElement, a);
    uiMain_HandleEvent(UIEVENT_LEFTPRESS, 0);
    // The button is still down when the cursor reaches b. A click needs press and release on one
    // element, so neither a nor b gets one.
    MoveTo(125, 25);
    uiMain_HandleEvent(UIEVENT_LEFTRELEASE, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"press a"}));
    // Pressed and released on the same element: one click.
    g_log.clear();
    // The cursor still rests over b from the first half.
    uiMain_HandleEvent(UIEVENT_LEFTPRESS, 0);
    uiMain_HandleEvent(UIEVENT_LEFTRELEASE, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"press b", "click b"}));
}

TEST_F(UiMainTest, TypedCharacterGoesOnlyToTheKeyFocus)
{
    // Here a is both the menu's focus element and the hovered one, yet the key focus on b outranks
    // it. Once the key focus is cleared, the next character falls back to a.
    menu->pFocusElement = a;
    MoveTo(25, 25);
    uiMain_SetKeyFocus(b);
    uiMain_HandleEvent(UIEVENT_CHAR, 'x');
    EXPECT_EQ(g_log, (std::vector<std::string>{"b:120"}));
    uiMain_SetKeyFocus(nullptr);
    uiMain_HandleEvent(UIEVENT_CHAR, 'y');
    EXPECT_EQ(g_log.back(), "a:121");
}

TEST_F(UiMainTest, WindowCharactersReachTheInterface)
{
    uiMain_SetKeyFocus(a);
    // Goes in through the window procedure, which shows that a character message is passed on to
    // the interface as the same character code, 'q' being 113.
    mainPlatform_WindowProc(nullptr, PLATWINDOW_WM_CHAR, 'q', 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:113"}));
    // The key focus is a global pointer, so it is cleared before TearDown destroys a.
    uiMain_SetKeyFocus(nullptr);
}

TEST_F(UiMainTest, HoverChangeEventOnlyWhenANewElementIsHovered)
{
    menu->pfnEventFilter = LogFilter;
    MoveTo(25, 25);
    MoveTo(25, 30);   // same element
    // Leaving for empty space sends no event, but it does end the hover, so coming back to a
    // counts as new. Four moves thus log two events.
    MoveTo(75, 25);   // empty space between the two
    MoveTo(25, 25);   // back onto a
    EXPECT_EQ(g_log, (std::vector<std::string>{"filter 12 a", "filter 12 a"}));
}

TEST_F(UiMainTest, DropGoesToTheDraggedIconFirst)
{
    auto* icon = new UiIcon();
    std::snprintf(icon->name, sizeof icon->name, "icon");
    icon->SetCallback(UICALLBACK_DROP, LogDrop);
    // The cursors are locals, enough for attaching the icon without loading any image.
    UiCursor cursor{};
    icon->pDragCursor = &cursor;
    UiCursor normal{};
    uiCursor_Set(&normal);
    uiCursor_AttachIcon(icon);
    // Puts a under the cursor as the second receiver: the icon hears of the drop first, then the
    // element below it.
    MoveTo(25, 25);
    uiMain_HandleEvent(UIEVENT_DROP, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"drop icon", "drop a"}));
    uiCursor_DetachIcon();
    // The drag cursor lives on the stack and is not the icon's to free, so the link is cut before
    // the delete. The global cursor pointers are reset for the same reason, as both locals end
    // with this test.
    icon->pDragCursor = nullptr;
    delete icon;
    uiCursor_pCurrent = uiCursor_pPrevious = nullptr;
}

TEST_F(UiMainTest, DragElementOfAClosedMenuIsForgotten)
{
    // Set directly, as if a drag had begun on a.
    uiMain_pDragElement = a;
    uiMain_HandleEvent(UIEVENT_DRAGGING, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"drag a"}));
    menu->Close();
    // After the close and an update no pointer to a is left, so the second drag event reaches
    // nobody and the log stays at one entry.
    uiMain_Update();
    EXPECT_EQ(uiMain_pDragElement, nullptr);
    uiMain_HandleEvent(UIEVENT_DRAGGING, 0);
    EXPECT_EQ(g_log.size(), 1u);
    menu->Open();
}

TEST_F(UiMainTest, RectangleOverlapUsesClosedRanges)
{
    struct Case { UiRect a, b; int overlap; UiRect meet; };
    // A range includes both its ends. 0 to 10 and 10 to 15 share the point 10, so they overlap
    // with a size of 0, while a start at 11 misses. In the third case y runs from -5 to 5 against
    // 0 to 10, which leaves 0 to 5.
    const Case cases[] = {
        {{0, 0, 10, 10}, {10, 10, 5, 5}, 1, {10, 10, 0, 0}},   // corners touch
        {{0, 0, 10, 10}, {11, 0, 5, 5}, 0, {}},
        {{0, 0, 10, 10}, {5, -5, 10, 10}, 1, {5, 0, 5, 5}},
        {{0, 0, 10, 10}, {2, 2, 3, 3}, 1, {2, 2, 3, 3}},
    };
    for (const Case& c : cases) {
        UiRect out{};
        EXPECT_EQ(uiMain_RectsOverlap(c.a, c.b), c.overlap);
        EXPECT_EQ(uiMain_RectIntersect(&out, c.a, c.b), c.overlap);
        // Without an overlap only the return value is checked, so callers should not read the
        // output rectangle then.
        if (c.overlap) {
            EXPECT_EQ(out.x, c.meet.x);
            EXPECT_EQ(out.y, c.meet.y);
            EXPECT_EQ(out.width, c.meet.width);
            EXPECT_EQ(out.height, c.meet.height);
        }
    }
    UiRect u{};
    // The union spans x from 0 to 25 and y from -5 to 10, hence 25 by 15. It also covers the gap
    // between the two.
    uiMain_RectUnion(&u, UiRect{0, 0, 10, 10}, UiRect{20, -5, 5, 5});
    EXPECT_EQ(u.x, 0);
    EXPECT_EQ(u.y, -5);
    EXPECT_EQ(u.width, 25);
    EXPECT_EQ(u.height, 15);
}

TEST(UiMainDraw, PolygonIsScaledToTheScreenAndColourPacked)
{
    RecordDriverControl driver;
    ASSERT_TRUE(driver.Open());
    ASSERT_EQ(renderMain_LoadDll(RecordDriverControl::Path().c_str()), 1);
    // Drops the calls recorded while the driver was loading, so the count below holds the draw
    // alone.
    driver.Reset();
    // Layout coordinates are 640 by 480. This screen is 1.6 times as large both ways, so the
    // corner (640, 480) must arrive as (1024, 768).
    uiMain_SetScreenSize(1024.0f, 768.0f);
    RenderBitmap bm{};
    bm.width = bm.height = 16;
    float pts[3] = {640.0f, 480.0f, 0.0f};
    float uv[2] = {0.5f, 1.0f};
    uiMain_DrawPolygon(pts, uv, 1, &bm, UIMAIN_RENDER_FLAGS, 127.6f, 255.0f, 16.0f, 0.4f);
    std::vector<std::string> calls = driver.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "funcTexture_PreCacheMipMap ");
    EXPECT_EQ(calls[1].rfind("funcDraw_ScreenFaceImmediate 1 f11 h", 0), 0u) << calls[1];
    // The colour is packed as alpha, red, green, blue, each rounded to nearest: 127.6 becomes 80,
    // 255 FF, 16 becomes 10 and 0.4 becomes 00, all in hex. The v coordinate is flipped, so 1
    // arrives as 0.
    EXPECT_NE(calls[1].find("c80FF1000 (1024,768 uv 0.5,0)"), std::string::npos) << calls[1];
    // The screen size is global and would otherwise carry over into later tests.
    uiMain_SetScreenSize(640.0f, 480.0f);
}

TEST_F(UiMainTest, ShutdownClosesEveryLayerAndDeletesWhatWaitsSoAStartIsLikeTheFirst)
{
    auto* dialog = new UiMenu();
    ASSERT_EQ(dialog->ParseKey("dialog=1"), 1);
    dialog->Open();
    ASSERT_NE(uiMenu_pOnTopLayer, nullptr);
    // Sets up every kind of leftover at once: a dialog on the on-top layer, the fixture's menu on
    // the layer pushed down, a pane open on the new layer, and one element and one menu waiting
    // for deletion.
    uiMenu_PushLayer();
    auto* pane = new UiMenu();
    pane->Open();
    a->Destroy();
    pane->Destroy();
    uiMain_Shutdown();
    EXPECT_EQ(uiMenu_pLayerStack, nullptr);
    EXPECT_EQ(uiMenu_pOnTopLayer, nullptr);
    EXPECT_EQ(uiMenu_pDeleteList, nullptr);
    // Shutdown closes menus but deletes only those already waiting, so dialog and menu are still
    // valid objects to ask. The pane and the element a are gone, and their pointers must not be
    // used.
    EXPECT_FALSE(dialog->IsOpen());
    EXPECT_FALSE(menu->flags & UIMENU_OPEN);
    EXPECT_EQ(menu->FindElement("a"), nullptr);
    // Starts again so that the shutdown in TearDown has its matching startup.
    uiMain_Startup();
    EXPECT_EQ(uiMain_pFocusMenu, nullptr);
    delete dialog;
}

// Which of two overlapping elements of a layout takes the mouse: the one that
// comes later among its siblings, which is also the one composited over the
// other. A layout line after the first goes in right after the first element,
// so of two lines after the first the earlier one comes later; a child comes
// after its parent; the first line comes before everything.
namespace {

class UiLayoutPickTest : public UiToolkitTest {};

}  // namespace

TEST_F(UiLayoutPickTest, TheElementDrawnOverTheOtherTakesTheClickAndTheHover)
{
    uiTestKit_AddTga("red", 20, 20, 0xFFFF0000);
    uiTestKit_AddTga("blue", 10, 10, 0xFF0000FF);
    struct Line {
        bool bFrame;  // the image array, else the static spot inside it
        std::vector<std::string> extra;
    };
    struct Case {
        const char* pWhat;
        std::vector<Line> lines;  // in layout order, after the ground (unless bFirst)
        bool bNoGround;
        const char* pWinner;
    };
    // The sibling order decides each case. Ground, frame, spot in the layout become ground, spot,
    // frame in the menu, because the spot goes in right after the ground, so the frame wins.
    // Without the ground the frame itself is first and the spot lands after it, so the spot wins.
    const Case cases[] = {
        {"spot laid after the frame", {{true, {}}, {false, {}}}, false, "frame"},
        {"spot laid before the frame", {{false, {}}, {true, {}}}, false, "spot"},
        {"spot a child of the frame", {{true, {}}, {false, {"parent=frame"}}}, false, "spot"},
        {"frame the layout's first line", {{true, {}}, {false, {}}}, true, "spot"},
    };
    for (const Case& c : cases) {
        g_log.clear();
        // The ground lies well away from the click and only takes the first place in the menu.
        if (!c.bNoGround) Make<UiElement>({"name=ground", "pos=100,100", "size=8,8"});
        for (const Line& l : c.lines) {
            // The frame covers 10 to 30 and the spot 15 to 25 on both axes, so the click at (20,
            // 20) is inside both and only their order can decide.
            std::vector<std::string> tokens = l.bFrame
                ? std::vector<std::string>{"name=frame", "pos=10,10", "size=20,20", "image0=red"}
                : std::vector<std::string>{"name=spot", "pos=15,15", "size=10,10", "bitmap=blue"};
            tokens.insert(tokens.end(), l.extra.begin(), l.extra.end());
            UiElement* e = l.bFrame ? static_cast<UiElement*>(Make<UiImageArray>(tokens)) : Make<UiElement>(tokens);
            e->SetCallback(UICALLBACK_LEFTPRESS, LogPress);
            e->SetCallback(UICALLBACK_LEFTCLICK, LogClick);
        }
        menu->Open();
        // A click in the middle of the spot, pressed and released there.
        uiCursor_SetPosition(20.0f, 479.0f - 20.0f);
        uiMain_Update();
        ASSERT_NE(uiMain_pHoverElement, nullptr) << c.pWhat;
        EXPECT_STREQ(uiMain_pHoverElement->name, c.pWinner) << c.pWhat;
        uiMain_HandleEvent(UIEVENT_LEFTPRESS, 0);
        uiMain_Update();
        uiMain_HandleEvent(UIEVENT_LEFTRELEASE, 0);
        EXPECT_EQ(g_log, (std::vector<std::string>{std::string("press ") + c.pWinner,
                                                   std::string("click ") + c.pWinner}))
            << c.pWhat;
        // What the panel shows there is the winner's picture.
        const uint32_t shown = uiTestKit_Pixel(menu->pFirstQuad->pBitmap, 20, 20);
        // The expected colours are converted to the panel's 16-bit format, since the pixel read
        // back is in that form.
        const uint32_t red = stdBitmap_ConvertColor(255, 0, 0, 255, STDBITMAP_ARGB1555);
        const uint32_t blue = stdBitmap_ConvertColor(0, 0, 255, 255, STDBITMAP_ARGB1555);
        EXPECT_EQ(shown, std::string(c.pWinner) == "frame" ? red : blue) << c.pWhat;
        menu->Close();
        // Empties the menu for the next case. A name that is not there gives null, as the ground
        // does in the last case, and deleting null does nothing.
        for (const char* n : {"spot", "frame", "ground"}) delete menu->FindElement(n);
    }
}
