// The status bar of the running sample game, driven through the input layer
// as a player drives it: the journal's button that flashes on news and opens
// the journal, whose lines tell about their quests in the description boxes;
// the message box that goes into the advancement bar and comes back, and
// leaves nothing of its lines on the panel once they are gone; and a
// chronicle of the other skin, for which the bar and the side panes are made
// again.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <cstring>
#include <strings.h>
#include <fstream>
#include <string>
#include <thread>

#include "Game/Gamelib/gameItem.h"
#include "Game/Net/netGame.h"
#include "Game/RPG/rpgAdvance.h"
#include "Game/RPG/rpgQuest.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiAdvancement.h"
#include "Game/UI/cuiCharacter.h"
#include "Game/UI/cuiDiscipline.h"
#include "Game/UI/cuiElements.h"
#include "Game/UI/cuiInventory.h"
#include "Game/UI/cuiQuest.h"
#include "Game/UI/cuiStatusBar.h"
#include "UI/uiButton.h"
#include "UI/uiCheckBox.h"
#include "UI/uiIcon.h"
#include "UI/uiTextBox.h"
#include "platform/platTime.h"

#include "Game/UI/cuiScreensFixture.h"

namespace {

// The lit picture of the sample tree's buttons (data/gen_ui.cmake).
constexpr uint32_t BUTTON_LIT = 0x5A4834;

std::string First(const UiTextBox* p)
{
    return p && p->pFirstItem && p->pFirstItem->pText ? p->pFirstItem->pText : "";
}

// Pixels of text (bright on the dark panels) in a part of the layout space.
int BrightIn(const Frame& f, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t c = ColourAt(f, x, y);
            n += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) > 450 ? 1 : 0;
        }
    return n;
}

class StatusBar : public Screens {
protected:
    // The middle of an element whose position is relative to its menu.
    void MoveOnto(const UiElement* e)
    {
        ASSERT_NE(e, nullptr);
        MoveTo(e->pMenu->x + e->x + e->width / 2, e->pMenu->y + e->y + e->height / 2);
    }
    uint32_t FaceOf(const UiElement* e)
    {
        return ColourAt(ReadFrame(), e->pMenu->x + e->x + 3, e->pMenu->y + e->y + 3);
    }
};

}  // namespace

// News in the journal makes its button flash, its lit picture and its own by
// turns, until the journal is opened; a press on it opens and closes the
// journal. The mouse over a quest's line or over its step's line tells about
// the quest in both description boxes, over a step's picture about the step,
// over an empty line nothing. A game's end stops the flashing.
TEST_F(StatusBar, TheJournalsButtonFlashesOnNewsAndOpensTheJournalWhoseLinesTellAboutTheirQuest)
{
    EnterGame();
    ASSERT_NE(pStatusBar, nullptr);
    UiElement* button = pStatusBar->pQuestButton;
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->type, UIELEMENTTYPE_CHECKBOX);
    EXPECT_EQ(button->pMenu, cuiStatusBarSP_pMenu);
    EXPECT_FALSE(button->flags & UIELEMENT_FLASHING);
    MoveTo(320, 300);
    EXPECT_TRUE(Near(FaceOf(button), BUTTON)) << std::hex << FaceOf(button);

    // The townsman's quest, as his talk gives it.
    RpgQuest* q = rpgQuest_Load("crypt", 0);
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(q->numItems, 2u);
    EXPECT_TRUE(button->flags & UIELEMENT_FLASHING);
    bool bLit = false, bOwn = false;
    for (int k = 0; k < 200 && !(bLit && bOwn); ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        Frames(1);
        const uint32_t c = FaceOf(button);
        bLit |= Near(c, BUTTON_LIT);
        bOwn |= Near(c, BUTTON);
    }
    EXPECT_TRUE(bLit);
    EXPECT_TRUE(bOwn);

    ClickElement(cuiStatusBarSP_pMenu, "sbQuestButton");
    ASSERT_TRUE(cuiQuest_IsOpen());
    EXPECT_FALSE(button->flags & UIELEMENT_FLASHING);
    EXPECT_EQ(static_cast<UiCheckBox*>(button)->checked, 1);
    MoveTo(320, 300);
    EXPECT_TRUE(Near(FaceOf(button), BUTTON_LIT)) << std::hex << FaceOf(button);  // its checked picture
    // News while the journal is open is read at once.
    q->pItems[0].SetFlags(RPGQUEST_FLAG_DONE);
    EXPECT_FALSE(button->flags & UIELEMENT_FLASHING);

    // The lines: the quest, then its two steps; a done step shows its picture.
    ASSERT_EQ(cuiQuest_aLines[1].iconKind, CUIQUEST_LINE_ITEM);
    struct Hover {
        const UiElement* pElement;
        std::string small, large;
    } hovers[] = {
        {cuiQuest_aLines[0].pText, q->pName, q->pDesc},
        {cuiQuest_aLines[1].pText, q->pName, q->pDesc},
        {cuiQuest_aLines[1].pIcon, q->pItems[0].pName, q->pItems[0].pDesc},
        {cuiQuest_aLines[2].pText, q->pName, q->pDesc},
    };
    for (const Hover& h : hovers) {
        SCOPED_TRACE(h.pElement ? h.pElement->name : "none");
        MoveOnto(h.pElement);
        Frames(1);
        EXPECT_EQ(pStatusBar->bDescShown, 1);
        EXPECT_TRUE(pStatusBar->pDescSmall->IsOpen());
        EXPECT_TRUE(pStatusBar->pDescLarge->IsOpen());
        EXPECT_EQ(First(pStatusBar->pDescription0), h.small);
        EXPECT_EQ(First(pStatusBar->pDescription1), h.large);
    }
    MoveOnto(cuiQuest_aLines[5].pText);
    Frames(1);
    EXPECT_EQ(pStatusBar->bDescShown, 0);

    ClickElement(cuiStatusBarSP_pMenu, "sbQuestButton");
    EXPECT_FALSE(cuiQuest_IsOpen());
    EXPECT_EQ(static_cast<UiCheckBox*>(button)->checked, 0);
    q->pItems[1].SetFlags(RPGQUEST_FLAG_DONE);
    EXPECT_TRUE(button->flags & UIELEMENT_FLASHING);
    cui_ResetStatusBar();
    EXPECT_FALSE(button->flags & UIELEMENT_FLASHING);
}

// While a player advances, the game's messages show in the advancement bar,
// where the message box goes from the status bar; the raise buttons' hints
// show although the status bar lies below. Accepted, the box is back in the
// status bar with what it holds.
TEST_F(StatusBar, AdvancementTakesTheMessageBoxIntoItsBarAndGivesItBack)
{
    EnterGame();
    UiTextBox* out = cuiStatusBar_pOutput;
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->pMenu, cuiStatusBarSP_pMenu);
    lead->experience = 5000;
    mainSequence.Advance(lead->GetGUID());
    Frames(2);
    ASSERT_EQ(cuiAdvancement_bOpen, 1);
    ASSERT_NE(cuiAdvancement_pMenu, nullptr);
    EXPECT_EQ(cuiStatusBar_pOutput, out);
    EXPECT_EQ(out->pMenu, cuiAdvancement_pMenu);

    // The box lies at its own place in the advancement bar, left of its
    // buttons, and shows what is printed to it.
    const int x0 = cuiAdvancement_pMenu->x + out->x, y0 = cuiAdvancement_pMenu->y + out->y;
    MoveTo(630, 470);
    EXPECT_EQ(BrightIn(ReadFrame(), x0, y0, x0 + out->width, y0 + out->height), 0);
    UiTextBox::Printf(out, "%s", "The crypt lies below the hall.");
    Frames(1);
    EXPECT_GT(BrightIn(ReadFrame(), x0, y0, x0 + out->width, y0 + out->height), 40);

    UiElement* raise = cuiChar_apAdvButtons[RPG_STAT_STRENGTH];
    ASSERT_NE(raise, nullptr);
    MoveOnto(raise);
    Frames(1);
    EXPECT_EQ(pStatusBar->bDescShown, 1);
    EXPECT_TRUE(pStatusBar->pDescSmall->IsOpen());
    EXPECT_FALSE(First(pStatusBar->pDescription0).empty());

    ClickElement(cuiAdvancement_pMenu, "ADVokButton");
    ASSERT_EQ(cuiAdvancement_bOpen, 0);
    EXPECT_EQ(cuiStatusBar_pOutput, out);
    EXPECT_EQ(out->pMenu, cuiStatusBarSP_pMenu);
    EXPECT_EQ(First(out), "The crypt lies below the hall.");
    MoveTo(320, 300);
    EXPECT_GT(BrightIn(ReadFrame(), out->x, out->y, out->x + out->width, out->y + out->height), 40);
}

// The description boxes fade in over 0.3 s: shown, the small box starts
// clear and grows solid, and the large box that waits fades in too when its
// time comes.
// A greyed button tells nothing, and what was told of the element under the
// mouse before does not stay up over it.
TEST_F(StatusBar, AGreyedButtonClearsTheHintBeforeIt)
{
    EnterGame();
    ASSERT_NE(pStatusBar, nullptr);
    UiElement* journal = pStatusBar->pQuestButton;
    ASSERT_NE(journal, nullptr);
    ASSERT_NE(pStatusBar->pMapButton, nullptr);
    ASSERT_EQ(pStatusBar->pMapButton->type, UIELEMENTTYPE_BUTTON);
    auto* map = static_cast<UiButton*>(pStatusBar->pMapButton);
    ASSERT_NE(map->pHintText, nullptr);
    MoveOnto(journal);
    Frames(1);
    ASSERT_EQ(pStatusBar->bDescShown, 1);
    ASSERT_EQ(First(pStatusBar->pDescription0), "Journal");
    map->Disable();
    MoveOnto(map);
    Frames(1);
    EXPECT_EQ(pStatusBar->bDescShown, 0);
    map->Enable();
    MoveOnto(journal);
    Frames(1);
    MoveOnto(map);
    Frames(1);
    EXPECT_EQ(pStatusBar->bDescShown, 1);
    EXPECT_EQ(First(pStatusBar->pDescription0), "Map");
}

TEST_F(StatusBar, TheDescriptionBoxesFadeIn)
{
    EnterGame();
    ASSERT_TRUE(pStatusBar && pStatusBar->pDescSmall && pStatusBar->pDescLarge);
    // The mouse on the bar's bare panel, between the portraits and the
    // quick-use slot: over the world with nothing under it, the frame would
    // put the boxes away again.
    MoveTo(200, 71);
    Frames(2);
    ASSERT_EQ(pStatusBar->bDescShown, 0);
    UiMenu* small = pStatusBar->pDescSmall;
    UiMenu* large = pStatusBar->pDescLarge;
    pStatusBar->ShowDescription(CUI_DESC_SMALLTHENLARGE);
    EXPECT_TRUE(small->IsOpen());
    EXPECT_TRUE(small->flags & UIMENU_FADEIN);
    EXPECT_FALSE(large->IsOpen());
    Frames(1);
    EXPECT_LT(small->DrawAlpha(), small->maxAlpha);

    pStatusBar->descShowTime = platTime_GetMilliseconds();
    Frames(1);
    EXPECT_TRUE(large->IsOpen());
    EXPECT_TRUE(large->flags & UIMENU_FADEIN);
    EXPECT_LT(large->DrawAlpha(), large->maxAlpha);
    for (int k = 0; k < 100 && (large->flags & UIMENU_FADEIN); ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Frames(1);
    }
    EXPECT_FALSE(small->flags & UIMENU_FADEIN);
    EXPECT_FALSE(large->flags & UIMENU_FADEIN);
    EXPECT_EQ(large->DrawAlpha(), large->maxAlpha);
    EXPECT_TRUE(small->IsOpen() && large->IsOpen());
}

// While a store or the vault holds the pane buttons off, they are gone from
// the bar, the panel showing where they were; given back, they show again.
TEST_F(StatusBar, ThePaneButtonsHeldOffLeaveThePanelAndComeBack)
{
    // The panel's two checker colours (data/gen_ui.cmake).
    const auto bPanel = [](uint32_t c) { return Near(c, 0x4C443A) || Near(c, 0x443C32); };
    EnterGame();
    ASSERT_NE(pStatusBar, nullptr);
    MoveTo(320, 300);
    Frames(1);
    const UiElement* buttons[] = {pStatusBar->pInventoryButton, pStatusBar->pCharacterButton,
                                  pStatusBar->pQuestButton, pStatusBar->pDisciplineButton};
    for (const UiElement* b : buttons) {
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(Near(FaceOf(b), BUTTON)) << b->name << std::hex << " " << FaceOf(b);
    }
    pStatusBar->DisableButtons(1);
    Frames(1);
    for (const UiElement* b : buttons) {
        EXPECT_TRUE(b->IsHidden()) << b->name;
        EXPECT_TRUE(bPanel(FaceOf(b))) << b->name << std::hex << " " << FaceOf(b);
    }
    pStatusBar->EnableButtons();
    Frames(1);
    for (const UiElement* b : buttons) EXPECT_TRUE(Near(FaceOf(b), BUTTON)) << b->name << std::hex << " " << FaceOf(b);
}

// The storyteller's advancement for the session's players opens the bar for
// the host's own character first.
TEST_F(StatusBar, TheHostsAdvancementForItsPlayersOpensTheBarOnItsOwnCharacter)
{
    EnterGame();
    lead->experience = 5000;
    NetPlayer& host = netGame.aPlayers[0];
    const auto role = host.role;
    const auto state = host.state;
    GameActor* const actor = host.pActor;
    host.role = NETPLAYER_ROLE_SERVER;
    host.state = NETPLAYER_STATE_INGAME;
    host.pActor = lead;
    rpgAdvance_BeginHost();
    const bool open = cuiAdvancement_bOpen != 0;
    GamePlayer* turn = rpgAdvance_pPlayer;
    host.role = role;
    host.state = state;
    host.pActor = actor;
    cuiAdvancement_Close(0);
    EXPECT_EQ(turn, lead);
    EXPECT_TRUE(open);
    EXPECT_EQ(rpgAdvance_pPlayer, nullptr);
}

// The message box lies over the bar's panel: lines that scroll up out of it,
// or that go when it is emptied, leave nothing of themselves on the panel.
TEST_F(StatusBar, TheMessageBoxLeavesNoTraceOfLinesThatAreGone)
{
    EnterGame();
    UiTextBox* out = cuiStatusBar_pOutput;
    ASSERT_NE(out, nullptr);
    MoveTo(320, 300);
    const int x0 = out->pMenu->x + out->x, y0 = out->pMenu->y + out->y;
    for (int i = 0; i < 40; ++i) {
        UiTextBox::Printf(out, "Line %d of the fight, a long one to fill the box.", i);
        Frames(1);
    }
    EXPECT_GT(BrightIn(ReadFrame(), x0, y0, x0 + out->width, y0 + out->height), 40);
    out->Clear();
    Frames(1);
    EXPECT_EQ(BrightIn(ReadFrame(), x0, y0, x0 + out->width, y0 + out->height), 0);
}

// A full message box shows whole lines only: none is cut in half at its
// top edge (or its bottom), however many wrapped lines came before.
TEST_F(StatusBar, TheFullMessageBoxShowsOnlyWholeLines)
{
    EnterGame();
    UiTextBox* out = cuiStatusBar_pOutput;
    ASSERT_NE(out, nullptr);
    const int32_t lh = out->LineHeight();
    ASSERT_GT(lh, 0);
    for (int i = 0; i < 40; ++i) {
        UiTextBox::Printf(out, i % 3 ? "Line %d." : "Line %d of the fight, a long one that wraps.", i);
        Frames(1);
        int shown = 0;
        for (const UiTextItem* p = out->pFirstItem; p; p = p->pNext) {
            int32_t k = 0;
            for (const UiTextLine* l = p->pLines; l; l = l->pNext, ++k) {
                const int32_t top = out->scrollY + p->y + k * lh;
                if (top + lh <= 0 || top >= out->height) continue;
                ++shown;
                EXPECT_TRUE(top >= 0 && top + lh <= out->height) << "message " << i << ": a line at " << top << " in "
                                                                 << out->height;
            }
        }
        EXPECT_GT(shown, 0);
    }
}

// The portraits of a party of four are laid from x 168 to 472 at y 2 (64
// high): no other part of the bar lies under them, and the lines of the
// message box and of the large description box are wrapped to their width.
TEST_F(StatusBar, TheBarKeepsTheRowOfFourPortraitsClearAndWrapsItsTexts)
{
    EnterGame();
    ASSERT_NE(cuiStatusBarSP_pMenu, nullptr);
    const UiMenu* bar = cuiStatusBarSP_pMenu;
    const int x0 = 320 - 32 - 3 * 40, x1 = x0 + 3 * 80 + 64, y0 = 2, y1 = 66;
    for (UiElement* e = bar->NextElement(nullptr); e; e = bar->NextElement(e)) {
        if (!strncasecmp(e->name, "statusIndicators", 16) || !strncasecmp(e->name, "statusHotspot", 13) ||
            !strcasecmp(e->name, "statusPortraits"))
            continue;
        const bool bClear = e->x + e->width <= x0 || e->x >= x1 || e->y + e->height <= y0 || e->y >= y1;
        EXPECT_TRUE(bClear) << e->name << " at " << e->x << "," << e->y;
    }
    UiTextBox* out = cuiStatusBar_pOutput;
    ASSERT_NE(out, nullptr);
    UiTextBox::Printf(out, "%s", "The hall has waited for you, wanderer. Walk where you will.");
    Frames(1);
    ASSERT_NE(out->pLastItem, nullptr);
    EXPECT_GT(out->pLastItem->numLines, 1) << "one line, cut at the box's edge";
    // So are a long description's in the large description box.
    ASSERT_NE(pStatusBar, nullptr);
    UiTextBox* large = pStatusBar->pDescription1;
    ASSERT_NE(large, nullptr);
    UiTextBox::Printf(large, "%s", "The townsman of the hall asked you to see what stirs in the crypt below it.");
    Frames(1);
    ASSERT_NE(large->pLastItem, nullptr);
    EXPECT_GT(large->pLastItem->numLines, 1);
}

// The journal's and the disciplines' buttons tell their names in the small
// description box as the mouse comes onto them; pressed, they open their
// pane on the left, under the box: the box stays on top, its name shown,
// not hidden by the pane.
TEST_F(StatusBar, APaneOpenedUnderTheButtonsHintLeavesTheHintOnTop)
{
    EnterGame();
    ASSERT_TRUE(pStatusBar && pStatusBar->pDescSmall && cuiQuest_pMenu && cuiDiscipline_pMenu);
    const struct {
        UiElement* pButton;
        UiMenu* pPane;
        const char* pName;
    } cases[] = {{pStatusBar->pQuestButton, cuiQuest_pMenu, "Journal"},
                 {pStatusBar->pDisciplineButton, cuiDiscipline_pMenu, "Disciplines"}};
    for (const auto& c : cases) {
        ASSERT_NE(c.pButton, nullptr) << c.pName;
        MoveOnto(c.pButton);
        for (int i = 0; i < 10; ++i) {
            Frames(1);
            SDL_Delay(40);
        }
        ASSERT_EQ(First(pStatusBar->pDescription0), c.pName);
        const int before = BrightIn(ReadFrame(), 200, 120, 300, 146);
        ASSERT_GT(before, 20) << c.pName;
        // Pressed where it is: the pane opens and the mouse stays on it.
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        Push(e);
        Frames(1);
        e.type = SDL_MOUSEBUTTONUP;
        Push(e);
        for (int i = 0; i < 10; ++i) {
            Frames(1);
            SDL_Delay(40);
        }
        ASSERT_TRUE(c.pPane->IsOpen()) << c.pName;
        EXPECT_EQ(First(pStatusBar->pDescription0), c.pName);
        ASSERT_TRUE(pStatusBar->pDescSmall->IsOpen()) << c.pName;
        bool bAbove = false;
        for (const UiMenu* m = c.pPane->pNext; m; m = m->pNext) bAbove = bAbove || m == pStatusBar->pDescSmall;
        EXPECT_TRUE(bAbove) << c.pName << ": the pane is drawn over the box";
        EXPECT_GE(BrightIn(ReadFrame(), 200, 120, 300, 146), before / 2) << c.pName << ": its name is hidden";
        // Pressed again, the pane closes.
        MoveTo(500, 300);
        Frames(2);
        MoveOnto(c.pButton);
        Frames(1);
        e.type = SDL_MOUSEBUTTONDOWN;
        Push(e);
        Frames(1);
        e.type = SDL_MOUSEBUTTONUP;
        Push(e);
        Frames(2);
        EXPECT_FALSE(c.pPane->IsOpen()) << c.pName;
        MoveTo(500, 300);
        Frames(12);
    }
}

// The mouse over a hot slot tells about its discipline; moved on to an empty
// slot beside it, the boxes go instead of telling about the last one still.
TEST_F(StatusBar, AnEmptyHotSlotPutsTheLastDisciplinesDescriptionAway)
{
    EnterGame();
    ASSERT_NE(pStatusBar, nullptr);
    disciplineslot* full = nullptr;
    disciplineslot* empty = nullptr;
    for (disciplineslot* s : pStatusBar->apDisciplineHotSlots) {
        ASSERT_NE(s, nullptr);
        if (s->pDiscipline && !full) full = s;
        if (!s->pDiscipline && full && !empty) empty = s;
    }
    ASSERT_TRUE(full && empty);
    MoveOnto(full);
    Frames(2);
    EXPECT_EQ(pStatusBar->bDescShown, 1);
    EXPECT_GT(pStatusBar->pDescription0->numItems, 0);
    MoveOnto(empty);
    Frames(2);
    EXPECT_EQ(pStatusBar->bDescShown, 0);
}

// The mouse over the lead's portrait names her and tells her health, blood
// and frenzy in the small description box: both lines show whole, the first
// not cut at the box's top.
TEST_F(StatusBar, ThePortraitsHintShowsBothItsLinesWhole)
{
    EnterGame();
    ASSERT_NE(pStatusBar, nullptr);
    UiElement* spot = pStatusBar->apHotspot[0];
    ASSERT_NE(spot, nullptr);
    MoveOnto(spot);
    Frames(2);
    UiTextBox* small = pStatusBar->pDescription0;
    ASSERT_NE(small, nullptr);
    ASSERT_EQ(small->numItems, 2);
    EXPECT_EQ(First(small), lead->GetName());
    for (const UiTextItem* i = small->pFirstItem; i; i = i->pNext) {
        EXPECT_GE(small->scrollY + i->y, 0) << i->pText;
        EXPECT_LE(small->scrollY + i->y + i->height, small->height) << i->pText;
    }
}

TEST(ChronicleSkin, BitZeroWithoutBitOneAsksForTheAlternateSkin)
{
    const struct {
        uint32_t flags;
        int skin;
    } cases[] = {{0, 0}, {1, 1}, {2, 0}, {3, 0}, {5, 1}, {0xFFFFFFFDu, 1}, {0xFFFFFFFFu, 0}};
    for (const auto& c : cases) EXPECT_EQ(cui_ChronicleSkin(c.flags), c.skin) << c.flags;
}

// A chronicle that asks for the alternate skin: the front end stays in the
// normal one; entering its first location remakes the status bar and the
// side panes in the other skin's panels, and they work as before: the bar's
// buttons open their panes and the items are in their places.
TEST_F(StatusBar, AChronicleOfTheOtherSkinRemakesTheBarAndThePanesInIt)
{
    Stop();
    {
        std::ofstream ksc(dir.File("Chronicles/sample.ksc"), std::ios::app);
        ksc << "\nflags 1\n";
    }
    Start();
    EXPECT_EQ(cui_bAltSkin, 0);
    EnterGame();
    EXPECT_EQ(cui_bAltSkin, 1);
    ASSERT_NE(pStatusBar, nullptr);
    EXPECT_EQ(pStatusBar->spSkin, 1);
    ASSERT_NE(pStatusBar->pSPMenu, nullptr);
    EXPECT_EQ(pStatusBar->pCurMenu, pStatusBar->pSPMenu);
    EXPECT_EQ(cuiStatusBar_pOutput, cuiStatusBarSP_pTextBox);
    EXPECT_EQ(cuiChar_bAltSkin, 1);

    // The other skin's panels are a cold blue where the normal ones are brown.
    auto blue = [](uint32_t c) {
        const int r = (c >> 16) & 0xFF, b = c & 0xFF;
        return b > r + 20;
    };
    MoveTo(320, 300);
    EXPECT_TRUE(blue(ColourAt(ReadFrame(), 240, 12))) << std::hex << ColourAt(ReadFrame(), 240, 12);

    ClickElement(cuiStatusBarSP_pMenu, "sbQuestButton");
    ASSERT_TRUE(cuiQuest_IsOpen());
    MoveTo(630, 470);
    EXPECT_TRUE(blue(ColourAt(ReadFrame(), 8, 124))) << std::hex << ColourAt(ReadFrame(), 8, 124);
    ClickElement(cuiStatusBarSP_pMenu, "sbQuestButton");
    EXPECT_FALSE(cuiQuest_IsOpen());

    ClickElement(cuiStatusBarSP_pMenu, "sbCharacterButton");
    ASSERT_TRUE(cuiChar_IsOpen());
    MoveTo(20, 470);
    EXPECT_TRUE(blue(ColourAt(ReadFrame(), 632, 124))) << std::hex << ColourAt(ReadFrame(), 632, 124);
    ClickElement(cuiStatusBarSP_pMenu, "sbCharacterButton");

    ClickElement(cuiStatusBarSP_pMenu, "sbInventoryButton");
    ASSERT_TRUE(cuiInv_IsOpen());
    MoveTo(630, 470);
    EXPECT_TRUE(blue(ColourAt(ReadFrame(), 8, 124))) << std::hex << ColourAt(ReadFrame(), 8, 124);
    // Every carried item's icon lies in the new pane's grid or slot, or in
    // the new bar's quick-use slot, of its place.
    int carried = 0;
    for (GameItem* i = lead->pInventory; i; i = i->pNextInInventory) {
        if (!i->pIcon) continue;
        ++carried;
        const UiElement* parent = i->pIcon->pParent;
        ASSERT_NE(parent, nullptr) << i->GetGUID();
        EXPECT_TRUE(parent->pMenu == cuiInv_pMenu || parent->pMenu == cuiStatusBarSP_pMenu);
        if (parent->pMenu == cuiStatusBarSP_pMenu) {
            EXPECT_EQ(parent, pStatusBar->pQuickUse);
        }
    }
    EXPECT_GT(carried, 0);
}
