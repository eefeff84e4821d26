/*
 * Exercises menus without a game: opening and closing, layers and music, fades, drawing through a
 * recording driver, focus and tab order, key parsing, and moving elements between menus. The
 * fixture starts the UI for a test, keeps the menus it must destroy, and ends by checking that no
 * assertion was counted. Callbacks set on the menus append lines to a shared log, so a test can
 * compare the order of events with an expected list. Tests that check pixels or focus first run an
 * update, since the focus and the composited bitmaps are read after it.
 */
#include "UI/uiMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "Render/renderMain.h"
#include "UI/uiCursor.h"
#include "UI/uiEdit.h"
#include "UI/uiElement.h"
#include "UI/uiScrollBar.h"
#include "UI/uiTextBox.h"
#include "UI/uiTextListBox.h"
#include "base/stdBitmap.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdHashtable.h"
#include "support/recordDriverControl.h"
#include "support/uiTestKit.h"

namespace {

// Shared by the callbacks below and emptied in SetUp. Tests also clear it midway, to drop lines
// from their preparation before the step they check.
std::vector<std::string> g_log;
void OnClose(UiMenu* m) { g_log.push_back(std::string("close ") + m->name); }
void OnMusic(UiMenu* m, const char* music) { g_log.push_back(std::string("music ") + m->name + " " + music); }
// Used as a frame callback, so the destroy arrives while the update is still working on that same
// menu.
void DestroySelf(UiMenu* m) { m->Destroy(); }
void KeyHandler(UiMenu* m) { g_log.push_back(std::string("keys ") + m->name); }
void LogFrame(UiMenu* m) { g_log.push_back(std::string("frame ") + m->name); }
// Target of CloseAnother. It is set just around one update and then nulled, so a later frame
// cannot close a menu by accident.
UiMenu* g_pCloseOnFrame = nullptr;
// Logs before closing, so the frame line comes ahead of the close line that the target's own
// callback writes.
void CloseAnother(UiMenu* m)
{
    LogFrame(m);
    if (g_pCloseOnFrame) g_pCloseOnFrame->Close();
}
// Swaps its own frame callback for the plain log before reopening. The menu goes to the end of its
// layer, where the same pass may reach it again, and with this callback still in place it would
// reopen itself over and over.
void ReopenSelf(UiMenu* m)
{
    LogFrame(m);
    m->pfnFrame = LogFrame;
    m->Close();
    m->Open();
}
// Run from a menu of the normal stack, this takes away the on-top layer while the update pass is
// under way.
void CloseOnTopLayer(UiMenu* m)
{
    LogFrame(m);
    uiMenu_CloseOnTopLayer();
}

class UiMenuTest : public testing::Test {
protected:
    // The assertion count is zeroed after the kit has started, so TearDown judges what happens
    // from here on.
    void SetUp() override
    {
        uiTestKit_Startup();
        g_log.clear();
        stdDebug_nAssertions = 0;
    }
    // The menus go before the kit that they rely on, and the assertion count is read last so that
    // faults during shutdown count too.
    void TearDown() override
    {
        for (UiMenu* m : menus) m->Destroy();
        uiTestKit_Shutdown();
        EXPECT_EQ(stdDebug_nAssertions, 0u);
    }
    // A menu with one quad covering (x, y) to (x + 100, y + 100).
    UiMenu* Make(const char* name, int x = 0, int y = 0)
    {
        auto* m = new UiMenu();
        std::snprintf(m->name, sizeof m->name, "%s", name);
        uiTestKit_AddQuad(m, x, y, 100, 100, 2);
        m->pfnClose = OnClose;
        menus.push_back(m);
        return m;
    }
    // Layout y runs upward and cursor y downward on a screen 480 high, so layout y 60 becomes
    // cursor y 419.
    void MouseAtLayout(float x, float y) { uiCursor_SetPosition(x, 479.0f - y); }

    // Menus that TearDown will destroy. A test that has a menu freed itself must take it out of
    // here, or leave it out from the start, because TearDown would otherwise use a dead pointer.
    std::vector<UiMenu*> menus;
};

} // namespace

// The menus cover 0 to 100 and 50 to 150 on both axes, so (60, 60) lies in both and (10, 10) in
// the first alone.
TEST_F(UiMenuTest, LaterOfTwoOverlappingMenusTakesTheFocusUnlessOneIsModal)
{
    UiMenu* first = Make("first");
    UiMenu* second = Make("second", 50, 50);
    first->Open();
    second->Open();
    MouseAtLayout(60, 60);
    uiMain_Update();
    EXPECT_EQ(uiMain_pFocusMenu, second);
    MouseAtLayout(10, 10);  // only the first is under the mouse
    uiMain_Update();
    EXPECT_EQ(uiMain_pFocusMenu, first);

    // Both are closed and reopened in the same order, so the modal flag is the one difference from
    // the first round. The second menu is still the later one, yet the focus stays with the modal
    // menu.
    second->Close();
    first->Close();
    first->flags |= UIMENU_MODAL;
    first->Open();
    second->Open();
    MouseAtLayout(60, 60);
    uiMain_Update();
    EXPECT_EQ(uiMain_pFocusMenu, first);
}

// All three menus cover the same square, so the mouse position cannot decide between them. Only
// the no-focus flag and the layer can.
TEST_F(UiMenuTest, NoFocusMenuNeverTakesTheFocusAndOnTopLayerWins)
{
    UiMenu* low = Make("low");
    UiMenu* glass = Make("glass");
    glass->flags |= UIMENU_NOFOCUS;
    low->Open();
    glass->Open();
    MouseAtLayout(10, 10);
    uiMain_Update();
    EXPECT_EQ(uiMain_pFocusMenu, low);
    UiMenu* top = Make("top");
    ASSERT_EQ(top->ParseKey("ontop=1"), 1);
    // Opened, closed and opened again to check that a menu with the on-top key goes back to the
    // on-top layer on a later opening, and not into the normal stack.
    top->Open();
    top->Close();
    top->Open();
    uiMain_Update();
    EXPECT_EQ(uiMain_pFocusMenu, top);
    EXPECT_EQ(top->pLayer, uiMenu_pOnTopLayer);
}

TEST_F(UiMenuTest, VisibilityGroupClosesOnlyTheFirstMenuOfTheGroup)
{
    UiMenu* a = Make("a");
    UiMenu* b = Make("b");
    UiMenu* c = Make("c");
    UiMenu* other = Make("other");
    a->visGroup = b->visGroup = c->visGroup = 3;
    other->visGroup = 4;
    a->Open();
    other->Open();
    b->Open();  // closes a
    EXPECT_FALSE(a->flags & UIMENU_OPEN);
    EXPECT_TRUE(other->flags & UIMENU_OPEN);
    c->Open();  // closes b only
    EXPECT_FALSE(b->flags & UIMENU_OPEN);
    // Opening c logs a single close, since a was already shut by b. The menu of group 4 does not
    // appear, so the match is by group number.
    EXPECT_EQ(g_log, (std::vector<std::string>{"close a", "close b"}));
}

// Three menus lie in the lower layer. The last opened has no music, so the pop has to pass over it
// to the latest one that has.
TEST_F(UiMenuTest, PoppingALayerClosesItsMenusAndRestartsTheMusicBelow)
{
    UiMenu* older = Make("older");
    UiMenu* newer = Make("newer");
    UiMenu* silent = Make("silent");
    for (UiMenu* m : {older, newer}) m->pfnMusic = OnMusic;
    ASSERT_EQ(older->ParseKey("music=calm.mp3"), 1);
    ASSERT_EQ(newer->ParseKey("music=storm.mp3"), 1);
    older->Open();
    newer->Open();
    silent->Open();
    uiMenu_PushLayer();
    UiMenu* pane = Make("pane");
    UiMenu* pane2 = Make("pane2");
    pane->Open();
    pane2->Open();
    // Drops whatever the openings logged, leaving the lines of the pop alone.
    g_log.clear();
    uiMenu_PopLayer();
    // The popped layer's menus close in the order they were opened, and the music below restarts
    // only after both are closed.
    EXPECT_EQ(g_log, (std::vector<std::string>{"close pane", "close pane2", "music newer storm.mp3"}));
    EXPECT_EQ(uiMenu_GetTopLayerMenu(), older);
}

// With steps of 0.25 s over 0.5 s the first update still shows the starting alpha 255, the second
// shows half of it, 127.5, and the third closes the menu instead of showing 0.
TEST_F(UiMenuTest, FadeOutClosesAtTheEndWithoutEverDrawingAtZero)
{
    UiMenu* m = Make("fade");
    m->Open();
    stdClock.realDeltaSec = 0.25f;
    m->FadeOut(0.5f);
    std::vector<float> alphas;
    // The limit of four keeps a fade that fails to end from hanging the test. The open flag is
    // tested again after the update because the closing update must not add an alpha.
    for (int i = 0; i < 4 && (m->flags & UIMENU_OPEN); ++i) {
        uiMain_Update();
        if (m->flags & UIMENU_OPEN) alphas.push_back(m->DrawAlpha());
    }
    EXPECT_EQ(alphas, (std::vector<float>{255.0f, 127.5f}));
    EXPECT_FALSE(m->flags & UIMENU_OPEN);
    EXPECT_EQ(g_log, (std::vector<std::string>{"close fade"}));
}

// A fade's first update shows its starting alpha and time counts from the next one. Two updates of
// 0.25 s in a 1 s fade-in thus give 0 and then 255 * 0.25 = 63.75.
TEST_F(UiMenuTest, FadeInDuringAFadeOutTurnsRoundFromTheCurrentAlpha)
{
    UiMenu* m = Make("turn");
    stdClock.realDeltaSec = 0.25f;
    m->FadeIn(1.0f);
    EXPECT_TRUE(m->flags & UIMENU_OPEN);
    EXPECT_EQ(m->curAlpha, 0.0f);
    uiMain_Update();
    uiMain_Update();  // alpha 63.75
    m->FadeOut(1.0f);
    EXPECT_FLOAT_EQ(m->fadeStart, 63.75f);
    // This is the first update of the fade-out, so the alpha is still 63.75 and the new fade-in
    // must start from that value, not from 0.
    uiMain_Update();
    m->FadeIn(1.0f);
    EXPECT_TRUE(m->flags & UIMENU_FADEIN);
    EXPECT_FALSE(m->flags & UIMENU_FADEOUT);
    EXPECT_FLOAT_EQ(m->fadeStart, 63.75f);
}

// The negative width asks for a mirrored quad. Joining the menu turns it into a positive width and
// swaps the u coordinates. The quad uses 64 of the bitmap's 128 columns and 32 of its 64 rows, so
// both u and v reach 0.5.
TEST_F(UiMenuTest, MirroredQuadAndDrawGoThroughTheDriver)
{
    RecordDriverControl driver;
    ASSERT_TRUE(driver.Open());
    ASSERT_EQ(renderMain_LoadDll(RecordDriverControl::Path().c_str()), 1);
    auto* m = new UiMenu();
    menus.push_back(m);
    UiQuad* q = uiTestKit_AddQuad(m, 10, 20, -64, 32, 2, 128, 64);
    EXPECT_EQ(q->width, 64);
    EXPECT_FLOAT_EQ(q->aUV[0][0], 0.5f);  // left corners take the right edge of the used part
    EXPECT_FLOAT_EQ(q->aUV[1][0], 0.0f);
    EXPECT_FLOAT_EQ(q->aUV[2][1], 0.5f);
    m->SetPosition(100, 50);
    m->Open();
    // Discards the driver calls made up to here, so the three counted below come from the draw
    // alone.
    driver.Reset();
    EXPECT_EQ(uiMain_Draw(), 1);
    std::vector<std::string> calls = driver.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], "funcTexture_PreCacheMipMap ");
    EXPECT_EQ(calls[1].rfind("funcTexture_RecacheHandle", 0), 0u);
    // Bottom-left corner at (100 + 10, 480 - 50 - 20); the
    // driver's v counts from the top of the bitmap.
    EXPECT_NE(calls[2].find("f11"), std::string::npos);
    // The right edge is 110 + 64 = 174 and the top 410 - 32 = 378. The driver's v is one minus the
    // quad's: 0 at the bottom becomes 1, and 0.5 at the top stays 0.5.
    EXPECT_NE(calls[2].find("cFFFFFFFF (110,410 uv 0.5,1) (174,410 uv 0,1) (174,378 uv 0,0.5)"),
              std::string::npos)
        << calls[2];
    driver.Reset();
    uiMain_Draw();  // uploaded once only
    EXPECT_EQ(driver.CallsStartingWith("funcTexture_RecacheHandle").size(), 0u);
}

// The single quad reaches the driver twice. The dark copy has to come first, since a later face is
// drawn over an earlier one.
TEST_F(UiMenuTest, ShadowPassDrawsDarkFirst)
{
    RecordDriverControl driver;
    ASSERT_TRUE(driver.Open());
    ASSERT_EQ(renderMain_LoadDll(RecordDriverControl::Path().c_str()), 1);
    UiMenu* m = Make("shadow");
    m->flags |= UIMENU_SHADOW;
    m->Open();
    driver.Reset();
    uiMain_Draw();
    std::vector<std::string> faces = driver.CallsStartingWith("funcDraw_ScreenFaceImmediate");
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_NE(faces[0].find("cFF101010"), std::string::npos);
    EXPECT_NE(faces[1].find("cFFFFFFFF"), std::string::npos);
}

// Opening alone does not count as being drawn. The first call is ignored without a log line, and
// after one draw the same call goes through.
TEST_F(UiMenuTest, KeyHandlerWaitsForTheFirstDraw)
{
    UiMenu* m = Make("keys");
    m->pfnKeyHandler = KeyHandler;
    m->Open();
    m->CallKeyHandler();
    EXPECT_TRUE(g_log.empty());
    m->Draw(0, 0);
    m->CallKeyHandler();
    EXPECT_EQ(g_log, (std::vector<std::string>{"keys keys"}));
}

TEST_F(UiMenuTest, DestroyingAMenuFromItsOwnCallbackIsSafe)
{
    // Not added to the fixture's list, because this menu is freed within the test and TearDown
    // would destroy it a second time.
    auto* m = new UiMenu();
    uiTestKit_AddQuad(m, 0, 0, 10, 10, 2);
    m->pfnFrame = DestroySelf;
    m->Open();
    // The menu must outlive its callback, so destroying only puts it on the delete list, and the
    // memory is released by the following update.
    uiMain_Update();  // the frame callback queues it
    EXPECT_EQ(uiMenu_pDeleteList, m);
    m->Destroy();     // a second destroy does not queue it twice
    uiMain_Update();  // freed here
    EXPECT_EQ(uiMenu_pDeleteList, nullptr);
}

// A menu whose frame closes the menu after it in its layer, or closes the
// whole on-top layer, takes no frame from the menus after those: each one
// still open is updated in the same pass.
TEST_F(UiMenuTest, AnUpdateThatClosesAnotherMenuLeavesTheRestOfTheirFrames)
{
    UiMenu* a = Make("a");
    UiMenu* b = Make("b");
    UiMenu* c = Make("c");
    a->pfnFrame = CloseAnother;
    b->pfnFrame = c->pfnFrame = LogFrame;
    for (UiMenu* m : {a, b, c}) m->Open();
    // The layer is a, b, c. The frame of a closes b, the very menu the pass would go to next, so b
    // must log no frame while c still gets one.
    g_pCloseOnFrame = b;
    uiMenu_UpdateAll();
    g_pCloseOnFrame = nullptr;
    EXPECT_EQ(g_log, (std::vector<std::string>{"frame a", "close b", "frame c"}));

    // A menu that closes and opens itself again (now last of the layer)
    // leaves the menus after it their frame.
    g_log.clear();
    // Opened again, b joins at the end and the layer is a, c, b. When a then reopens itself it
    // moves behind them, giving c, b, a.
    b->Open();
    a->pfnFrame = ReopenSelf;
    uiMenu_UpdateAll();
    // Only c and b are counted, each once. Whether a gets another frame from its new place in the
    // same pass is left open here.
    for (const char* line : {"frame c", "frame b"})
        EXPECT_EQ(std::count(g_log.begin(), g_log.end(), line), 1) << line;

    // The on-top layer freed from a frame of the stack's menus is not
    // walked afterwards; the stack's menus after that one still run.
    g_log.clear();
    UiMenu* top = Make("top");
    top->flags |= UIMENU_ONTOP;
    top->pfnFrame = LogFrame;
    top->Open();
    ASSERT_NE(uiMenu_pOnTopLayer, nullptr);
    c->pfnFrame = CloseOnTopLayer;  // the layer is c, b, a now
    // The count covers the three menus of the stack. The on-top menu is closed by the first frame,
    // before its own turn, and logs none.
    EXPECT_EQ(uiMenu_UpdateAll(), 3);
    EXPECT_EQ(uiMenu_pOnTopLayer, nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"frame c", "close top", "frame b", "frame a"}));
}

TEST_F(UiMenuTest, FindByTypeAndDuplicateNames)
{
    UiMenu* m = Make("finds");
    auto* list = new UiTextListBox();
    std::snprintf(list->name, sizeof list->name, "list");
    auto* twin = new UiElement();
    std::snprintf(twin->name, sizeof twin->name, "list");
    auto* nameless = new UiElement();
    // Names are the keys of the menu's lookup, so a second "list" and an element without a name
    // are refused. A refused element still belongs to the caller, hence the two deletes at the
    // end.
    EXPECT_EQ(m->AddElement(nullptr, list), 1);
    EXPECT_EQ(m->AddElement(nullptr, twin), 0);
    EXPECT_EQ(m->AddElement(nullptr, nameless), 0);
    // A typed lookup also checks the kind of element: the name exists, but it is a list box and
    // not a text box. Upper and lower case are treated alike.
    EXPECT_EQ(m->FindTextBox("list"), nullptr);
    EXPECT_EQ(m->FindTextListBox("LIST"), list);
    delete twin;
    delete nameless;
}

// A parent comes before its children, and siblings keep the order they were added in. The element
// b is added before a1 and a2 but is visited after them, so the order follows the tree and not the
// time of adding.
TEST_F(UiMenuTest, NextElementWalksTheTreeDepthFirst)
{
    UiMenu* m = Make("tree");
    auto mk = [&](const char* n, UiElement* parent) {
        auto* e = new UiElement();
        std::snprintf(e->name, sizeof e->name, "%s", n);
        EXPECT_EQ(m->AddElement(parent, e), 1);
        return e;
    };
    UiElement* a = mk("a", nullptr);
    UiElement* b = mk("b", nullptr);  // after a
    mk("a1", a);
    mk("a2", a);                      // after the first child
    mk("b1", b);
    std::string order;
    for (UiElement* e = m->NextElement(nullptr); e; e = m->NextElement(e)) order += std::string(e->name) + " ";
    EXPECT_EQ(order, "a a1 a2 b b1 ");
}

TEST_F(UiMenuTest, TokensAreSplitWithinBounds)
{
    char key[UIMENU_KEY_LEN], value[UIMENU_VALUE_LEN];
    // The value ends at a second equals sign, so "=3" is dropped and the token is still accepted.
    EXPECT_EQ(uiMenu_SplitToken("pos=1,2=3", key, sizeof key, value, sizeof value), 1);
    EXPECT_STREQ(key, "pos");
    EXPECT_STREQ(value, "1,2");
    std::string longKey(5000, 'k');
    std::string longValue = "name=" + std::string(5000, 'v');
    // An overlong key or value is refused, not cut. So are an empty key, an empty value and a
    // token without an equals sign.
    for (const std::string& t : {longKey + "=1", longValue, std::string("=1"), std::string("pos="),
                                 std::string("nothing")}) {
        EXPECT_EQ(uiMenu_SplitToken(t.c_str(), key, sizeof key, value, sizeof value), 0) << t.substr(0, 20);
    }

    UiMenu* m = Make("keys");
    struct Case { const char* token; int result; };
    // The good position comes first and the bad ones after it, so the checks on x and y below also
    // show that a refused key leaves the old position alone. The last name has 37 characters and
    // is accepted, but cut to 31.
    const Case cases[] = {
        {"pos=12,34", 1}, {"pos=12", 0}, {"pos=x,1", 0}, {"pos=99999999999,1", 0}, {"dialog=1", 1},
        {"visgroup=7", 1}, {"unknown=1", 0}, {"name=AVeryLongMenuNameThatGoesOnAndOnAndOn", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(m->ParseKey(c.token), c.result) << c.token;
    EXPECT_EQ(m->x, 12);
    EXPECT_EQ(m->y, 34);
    // The one key "dialog=1" sets both flags.
    EXPECT_EQ(m->flags & (UIMENU_MODAL | UIMENU_ONTOP), UIMENU_MODAL | UIMENU_ONTOP);
    EXPECT_EQ(m->visGroup, 7);
    EXPECT_EQ(std::string(m->name).size(), 31u);

    UiQuad q;
    EXPECT_EQ(uiMenu_ParseQuadKey(&q, "pos=5,6"), 1);
    EXPECT_EQ(uiMenu_ParseQuadKey(&q, "size=-64,32"), 1);
    // The smallest int has no positive counterpart, so a width like this could not be turned round
    // for mirroring. The earlier size stays, with its sign, as the quad has not joined a menu yet.
    EXPECT_EQ(uiMenu_ParseQuadKey(&q, "size=-2147483648,1"), 0);
    EXPECT_EQ(uiMenu_ParseQuadKey(&q, "mat=missing"), 0);
    EXPECT_EQ(q.width, -64);
}

TEST_F(UiMenuTest, TabRingSkipsHiddenElements)
{
    UiMenu* m = Make("tabs");
    UiElement* e[3];
    for (int i = 0; i < 3; ++i) {
        e[i] = new UiElement();
        std::snprintf(e[i]->name, sizeof e[i]->name, "e%d", i);
        ASSERT_EQ(m->AddElement(nullptr, e[i]), 1);
        ASSERT_EQ(m->AddToTabRing(e[i]), 1);
    }
    // Entering an element twice would break the ring's links, so the second attempt is refused.
    // Opening the menu then gives the focus to the ring's first element.
    EXPECT_EQ(m->AddToTabRing(e[0]), 0);
    m->Open();
    EXPECT_EQ(m->pFocusElement, e[0]);
    e[1]->flags |= UIELEMENT_HIDDEN;
    m->FocusNext();
    EXPECT_EQ(m->pFocusElement, e[2]);
    m->FocusNext();
    EXPECT_EQ(m->pFocusElement, e[0]);
    m->FocusPrevious();
    EXPECT_EQ(m->pFocusElement, e[2]);
    // The ring now holds only the hidden e1, while e2 keeps the focus though it is no longer in
    // the ring. The search has to stop after coming round once, or it would circle on e1 for ever.
    e[0]->RemoveFromTabRing();
    e[2]->RemoveFromTabRing();
    m->FocusNext();  // only a hidden element is left: the focus stays
    EXPECT_EQ(m->pFocusElement, e[2]);
}

// The edit is the one element of the three that enters the tab ring by itself. Moving it must
// therefore mend the ring, the menu's focus and the name lookup of both menus.
TEST_F(UiMenuTest, SharedChatEditMovesBetweenTwoBarsAndBackAndGoesWithTheMenuHoldingIt)
{
    UiMenu* mp = Make("statusbarmp");
    UiMenu* st = Make("statusbarst");
    std::string font = std::string("font=") + UITESTKIT_FONT;
    auto* chatBox = uiTestKit_Make<UiTextBox>(mp, {"name=sbChatBox", "pos=0,20", "size=80,20", font});
    auto* bar = uiTestKit_Make<UiScrollBar>(mp, {"name=sbChatScrollBar", "pos=80,20", "size=8,20"});
    auto* edit = uiTestKit_Make<UiEdit>(mp, {"name=sbChatEdit", "pos=0,0", "size=80,10", font});
    auto* stOwn = uiTestKit_Make<UiEdit>(st, {"name=stTarget", "pos=0,40", "size=80,10", font});
    ASSERT_EQ(mp->pTabRing, edit);
    mp->Open();
    EXPECT_EQ(mp->pFocusElement, edit);
    uiMain_SetKeyFocus(edit);
    // Set by hand, so that the move has a visible caret to turn off.
    edit->bCaretShown = 1;

    // A second trip starts from the state the first one left, so a stale link or name from the
    // first would show up here.
    for (int trip = 0; trip < 2; ++trip) {
        for (UiElement* e : std::initializer_list<UiElement*>{chatBox, bar, edit}) ASSERT_EQ(st->MoveElement(nullptr, e), 1);
        EXPECT_EQ(mp->FindElement("sbChatEdit"), nullptr);
        EXPECT_EQ(mp->FindElement("sbChatBox"), nullptr);
        EXPECT_EQ(st->FindEdit("sbChatEdit"), edit);
        EXPECT_EQ(edit->pMenu, st);
        EXPECT_EQ(mp->pFirstElement, nullptr);
        EXPECT_EQ(mp->pTabRing, nullptr);
        EXPECT_EQ(mp->pFocusElement, nullptr);
        EXPECT_FALSE(edit->bCaretShown);  // it lost the old menu's focus
        // In the new menu's ring, after what was there.
        EXPECT_EQ(st->pTabRing, stOwn);
        // The ring is circular: the edit joins behind stOwn and points back to it. Once the edit
        // has left, stOwn points to itself.
        EXPECT_EQ(stOwn->pNextTab, edit);
        EXPECT_EQ(edit->pNextTab, stOwn);
        EXPECT_EQ(uiMain_GetKeyFocus(), edit);  // the key focus follows the element
        // Back again.
        for (UiElement* e : std::initializer_list<UiElement*>{chatBox, bar, edit}) ASSERT_EQ(mp->MoveElement(nullptr, e), 1);
        EXPECT_EQ(st->FindElement("sbChatEdit"), nullptr);
        EXPECT_EQ(mp->FindElement("sbChatEdit"), edit);
        EXPECT_EQ(mp->pTabRing, edit);
        EXPECT_EQ(st->pTabRing, stOwn);
        EXPECT_EQ(stOwn->pNextTab, stOwn);
        // Exactly three elements are reached, so the round trip has neither lost one nor linked
        // one twice.
        int n = 0;
        for (UiElement* e = mp->NextElement(nullptr); e; e = mp->NextElement(e)) ++n;
        EXPECT_EQ(n, 3);
    }
    // A name the target already holds refuses the move and changes nothing.
    uiTestKit_Make<UiElement>(st, {"name=sbChatBox", "size=4,4"});
    EXPECT_EQ(st->MoveElement(nullptr, chatBox), 0);
    EXPECT_EQ(mp->FindElement("sbChatBox"), chatBox);
    EXPECT_EQ(chatBox->pMenu, mp);
    // An add cannot enter another menu's element in a second table.
    EXPECT_EQ(st->AddElement(nullptr, bar), 0);
    EXPECT_EQ(bar->pMenu, mp);

    // Moved into the storyteller bar, which is then deleted: the elements
    // go with it, and the multiplayer bar's lookups find nothing freed.
    ASSERT_EQ(st->MoveElement(nullptr, edit), 1);
    st->Destroy();
    // The menu is taken off the fixture's list before the flush frees it, so TearDown does not
    // touch it again.
    menus.erase(std::find(menus.begin(), menus.end(), st));
    uiMenu_FlushDeleted();
    EXPECT_EQ(mp->FindElement("sbChatEdit"), nullptr);
    EXPECT_EQ(uiMain_GetKeyFocus(), nullptr);
    EXPECT_EQ(mp->pTabRing, nullptr);
    // With an empty ring and no key focus, stepping the focus and updating must do nothing with
    // the edit that was freed.
    mp->FocusNext();
    uiMain_Update();
}

TEST_F(UiMenuTest, AMovedMessageBoxLeavesItsOldPanelCleanAndTakesTheNewPanelAsItsGround)
{
    // The status bar's messages go into the advancement bar and back: the
    // bar they leave shows its own panel where they stood, not their last
    // lines, and in the other bar they stand on that bar's panel.
    uiTestKit_AddTga("panelSP.tga", 64, 64, 0xFF4C443A);
    uiTestKit_AddTga("panelADV.tga", 64, 64, 0xFF2C2620);
    UiMenu* m[2];
    UiQuad* q[2];
    const char* mats[2] = {"mat=panelSP.tga", "mat=panelADV.tga"};
    for (int i = 0; i < 2; ++i) {
        m[i] = new UiMenu();
        menus.push_back(m[i]);
        q[i] = new UiQuad();
        for (const char* t : {mats[i], "pos=0,0", "size=64,64"}) ASSERT_EQ(uiMenu_ParseQuadKey(q[i], t), 1) << t;
        m[i]->AddQuad(q[i]);
    }
    // Pixel (60, 60) lies outside the box, which covers 4 to 43 across and 4 to 27 the other way.
    // The colour is read back from the bitmap so that later comparisons use the bitmap's own pixel
    // format.
    const uint32_t groundSP = uiTestKit_Pixel(q[0]->pBitmap, 60, 60);
    const uint32_t groundADV = uiTestKit_Pixel(q[1]->pBitmap, 60, 60);
    ASSERT_NE(groundSP, groundADV);
    std::string font = std::string("font=") + UITESTKIT_FONT;
    auto* box = uiTestKit_Make<UiTextBox>(m[0], {"name=sbTextbox", "pos=4,4", "size=40,24", font, "flags=6"});
    box->AddText("WWW WWW", 0);
    box->AddText("WWW WWW", 0);
    m[0]->Open();
    m[1]->Open();
    uiMain_Update();
    // Pixels of a panel that are not of the given colour.
    auto count = [](UiQuad* quad, uint32_t ground) {
        int n = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (uiTestKit_Pixel(quad->pBitmap, x, y) != ground) ++n;
        return n;
    };
    // Without ink here, the counts of zero after the move would prove nothing.
    ASSERT_GT(count(q[0], groundSP), 0);  // the lines are drawn in the first bar

    for (int trip = 0; trip < 2; ++trip) {
        ASSERT_EQ(m[1]->MoveElement(nullptr, box), 1);
        uiMain_Update();
        EXPECT_EQ(count(q[0], groundSP), 0) << "trip " << trip;
        const int inked = count(q[1], groundADV);
        // The old panel's colour must not occur in any of the 64 * 64 pixels. A box that carried
        // its former background along would leave some.
        EXPECT_GT(inked, 0);
        // Only the letters differ from the new panel: the ground is its own.
        EXPECT_EQ(count(q[1], groundSP), 64 * 64);

        ASSERT_EQ(m[0]->MoveElement(nullptr, box), 1);
        uiMain_Update();
        EXPECT_EQ(count(q[1], groundADV), 0);
        // The same number of differing pixels in both bars means the same text was drawn again,
        // with nothing left over from the other panel.
        EXPECT_EQ(count(q[0], groundSP), inked);
    }
}

// The child is in the tab ring of its menu, so moving its parent must also carry over the child's
// name, menu pointer and ring entry.
TEST_F(UiMenuTest, MovingASubtreeCarriesEveryNameAndRefusesALoop)
{
    UiMenu* a = Make("a");
    UiMenu* b = Make("b");
    auto* panel = uiTestKit_Make<UiElement>(a, {"name=panel", "size=40,40"});
    auto* child = uiTestKit_Make<UiElement>(a, {"name=child", "size=4,4", "parent=panel", "key=1"});
    auto* host = uiTestKit_Make<UiElement>(b, {"name=host", "size=60,60"});
    EXPECT_EQ(a->MoveElement(child, panel), 0);  // under its own child
    EXPECT_EQ(b->MoveElement(panel, host), 0);   // a parent of another menu
    ASSERT_EQ(b->MoveElement(host, panel), 1);
    EXPECT_EQ(panel->pParent, host);
    EXPECT_EQ(child->pMenu, b);
    EXPECT_EQ(b->FindElement("child"), child);
    EXPECT_EQ(a->FindElement("child"), nullptr);
    EXPECT_EQ(b->pTabRing, child);
    EXPECT_EQ(a->pTabRing, nullptr);
    // Within one menu a move only changes the parent.
    ASSERT_EQ(b->MoveElement(nullptr, panel), 1);
    EXPECT_EQ(panel->pParent, nullptr);
    EXPECT_EQ(b->FindElement("panel"), panel);
    EXPECT_EQ(b->pTabRing, child);
}

TEST_F(UiMenuTest, TwoMenusOfOneMaterialCompositeIntoBitmapsOfTheirOwn)
{
    uiTestKit_AddTga("panel.tga", 64, 64, 0xFF000000);
    UiMenu* m[2];
    UiQuad* q[2];
    for (int i = 0; i < 2; ++i) {
        m[i] = new UiMenu();
        menus.push_back(m[i]);
        q[i] = new UiQuad();
        for (const char* t : {"mat=panel.tga", "pos=0,0", "size=64,64"}) ASSERT_EQ(uiMenu_ParseQuadKey(q[i], t), 1) << t;
        m[i]->AddQuad(q[i]);
    }
    ASSERT_NE(q[0]->pBitmap, q[1]->pBitmap);
    EXPECT_EQ(q[0]->pBitmap->width, 64);
    // Both quads start from the same material, so this value serves as the untouched pixel for
    // either one.
    uint32_t before = uiTestKit_Pixel(q[1]->pBitmap, 5, 5);
    EXPECT_EQ(uiTestKit_Pixel(q[0]->pBitmap, 5, 5), before);  // the material's pixels
    auto* e = new UiElement();
    std::snprintf(e->name, sizeof e->name, "mark");
    // The element covers pixels 4 to 7 on both axes, so the tested pixel (5, 5) lies inside it.
    e->x = e->y = 4;
    e->width = e->height = 4;
    e->SetOwnedSurface(stdBitmap_CreateFilled(4, 4, 0, 0, 0, 0, m[0]->pixelType));
    uiTestKit_Fill(e->pSurface, 0xFFFF);
    ASSERT_EQ(m[0]->AddElement(nullptr, e), 1);
    m[0]->Open();
    uiMain_Update();
    EXPECT_EQ(uiTestKit_Pixel(q[0]->pBitmap, 5, 5), 0xFFFFu);
    // Had the two quads shared one bitmap, the mark drawn by the first menu would be seen here as
    // well.
    EXPECT_EQ(uiTestKit_Pixel(q[1]->pBitmap, 5, 5), before);
    // A material that does not load still fails the key.
    UiQuad spare;
    EXPECT_EQ(uiMenu_ParseQuadKey(&spare, "mat=missing.tga"), 0);
}

TEST_F(UiMenuTest, HostilePositionsAreRefusedOrBoundedInMenusAndQuads)
{
    UiMenu* m = Make("far");
    UiQuad quad;
    struct Case { const char* token; int menuResult; int quadResult; };
    const Case cases[] = {
        {"pos=2147483647,2147483647", 0, 0}, {"pos=-2147483648,0", 0, 0},
        {"pos=1048576,-1048576", 1, 1}, {"pos=12,34", 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m->ParseKey(c.token), c.menuResult) << c.token;
        EXPECT_EQ(uiMenu_ParseQuadKey(&quad, c.token), c.quadResult) << c.token;
    }
    // The value comes from the last accepted token. The bound itself, 1048576, was accepted with
    // either sign just before.
    EXPECT_EQ(m->x, 12);
    // Quads and positions from code are bounded when they join the menu.
    auto* q = new UiQuad();
    // These fields are set directly and bypass the parser's checks, so it falls to AddQuad to
    // bound them.
    q->pBitmap = uiTestKit_Blank(4, 4, 2);
    q->x = INT32_MAX;
    q->y = INT32_MIN;
    q->width = INT32_MIN;
    q->height = INT32_MIN;
    m->AddQuad(q);
    UiRect r = q->Rect();
    // The sums are made in 64 bits so that the check itself cannot overflow.
    EXPECT_LE(int64_t(r.x) + r.width, int64_t(UIELEMENT_MAX_POS) + UIELEMENT_MAX_SIZE);
    EXPECT_GE(r.height, 0);
    // Both extremes are passed in directly. The mouse test, and then the opening and update, must
    // cope with the bounded position without arithmetic going out of range.
    m->SetPosition(INT32_MIN, INT32_MAX);
    uiCursor_SetPosition(639.0f, 0.0f);
    m->ComputeMouse();
    EXPECT_FALSE(m->ContainsMouse());
    m->Open();
    uiMain_Update();
}

TEST_F(UiMenuTest, ManyElementsAreFoundAndTheCountIsBounded)
{
    UiMenu* m = Make("big");
    auto name = [](uint32_t i) { return "e" + std::to_string(i); };
    for (uint32_t i = 0; i < UIMENU_MAX_ELEMENTS; ++i) {
        auto* e = new UiElement();
        std::snprintf(e->name, sizeof e->name, "%s", name(i).c_str());
        ASSERT_EQ(m->AddElement(nullptr, e), 1) << i;
    }
    // The table grew with the elements: chains stay short.
    EXPECT_GE(m->pElementTable->numBuckets * 2, m->pElementTable->numEntries);
    for (uint32_t i = 0; i < UIMENU_MAX_ELEMENTS; i += 97) {
        UiElement* e = m->FindElement(name(i).c_str());
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e->name, name(i).c_str());
    }
    // The menu is full, so even an unused name is refused, and the caller has to delete the
    // element itself.
    auto* extra = new UiElement();
    std::snprintf(extra->name, sizeof extra->name, "extra");
    EXPECT_EQ(m->AddElement(nullptr, extra), 0);
    delete extra;
    // Removing one makes room again.
    delete m->FindElement("e5");
    EXPECT_EQ(m->FindElement("e5"), nullptr);
    auto* again = new UiElement();
    std::snprintf(again->name, sizeof again->name, "again");
    EXPECT_EQ(m->AddElement(nullptr, again), 1);
}
