// The feed bar and the discipline pane's advancement rows in the running
// sample game, on a clock of the test's own: the lead feeding on the hall's
// sleeping townsman shows his blood draining in the feed bar, and in
// advancement mode the pane's rows take raise buttons that raise a
// discipline, which the advancement bar's Undo and the Escape key take back.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <string>

#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/RPG/rpgAdvance.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgParty.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiAdvancement.h"
#include "Game/UI/cuiCharacter.h"
#include "Game/UI/cuiDiscipline.h"
#include "Game/UI/cuiElements.h"
#include "Game/UI/cuiFeed.h"
#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameutilTemplate.h"
#include "UI/uiButton.h"
#include "UI/uiImageArray.h"
#include "UI/uiProgressBar.h"
#include "UI/uiTextBox.h"
#include "platform/platTime.h"

#include "Game/UI/cuiScreensFixture.h"
#include "support/testGame.h"

namespace {

uint32_t g_clockMs = 0;
uint32_t OwnClock() { return g_clockMs; }

// The blood of the sample tree's bars (data/gen_ui.cmake).
constexpr uint32_t BLOOD = 0xC01818;

class FeedAndRows : public Screens {
protected:
    void TearDown() override
    {
        Screens::TearDown();
        platTime_SetSource(nullptr);
    }
    // From here on frames are 33 ms of the test's clock, which goes on from
    // the real time the game last read.
    void UseOwnClock()
    {
        g_clockMs = platTime_GetMilliseconds();
        platTime_SetSource(OwnClock);
    }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i) {
            g_clockMs += 33;
            mainSequence.Frame(0);
        }
    }
    GameActor* FindActor(const char* pTemplate) const
    {
        for (GameThing* t = lead->GetWorld()->pWorldThings; t; t = t->pNextInWorld)
            if (t->IsActor() && !std::strcmp(t->templateName, pTemplate)) return static_cast<GameActor*>(t);
        return nullptr;
    }
    // Pixels of the bars' blood along the middle row of the feed bar's
    // progress bar, in the frame.
    int FeedBarBlood()
    {
        const UiProgressBar* p = cuiFeed_pProgress;
        const int x0 = cuiFeed_pMenu->x + p->x, y = cuiFeed_pMenu->y + p->y + p->height / 2;
        const Frame f = ReadFrame();
        int n = 0;
        for (int x = x0; x < x0 + p->width; ++x) n += Near(ColourAt(f, x, y), BLOOD) ? 1 : 0;
        return n;
    }
};

}  // namespace

// Told to feed on the sleeping townsman in the hall's corner, the lead walks
// up to him and feeds: the feed bar opens above the status bar with his pool
// as its range and his blood as its value, and shrinks in the frame as the
// blood goes; when the lead lets go, the bar closes.
TEST_F(FeedAndRows, FeedingOnTheSleepingTownsmanDrainsTheFeedBar)
{
    EnterGame();
    UseOwnClock();
    MoveTo(630, 300);
    GameActor* sleeper = FindActor("sleeper");
    ASSERT_NE(sleeper, nullptr);
    const float pool = sleeper->stats[RPG_STAT_BLOODPOOL];
    ASSERT_GT(pool, 0.0f);
    ASSERT_EQ(sleeper->stats[RPG_STAT_BLOOD], pool);
    ASSERT_NE(cuiFeed_pMenu, nullptr);
    ASSERT_NE(cuiFeed_pProgress, nullptr);
    EXPECT_FALSE(cuiFeed_pMenu->IsOpen());

    // As a script's feed order starts it.
    ASSERT_EQ(lead->ActionFeed(sleeper, 0), ACTION_RESULT_STARTED);
    for (int k = 0; k < 300 && lead->actionMode != ACTION_FEEDING; ++k) Ticks(1);
    ASSERT_EQ(lead->actionMode, ACTION_FEEDING);
    Ticks(2);
    ASSERT_TRUE(cuiFeed_pMenu->IsOpen());
    EXPECT_EQ(cuiFeed_pMenu->x, 2);
    EXPECT_EQ(cuiFeed_pMenu->y, 131);
    EXPECT_EQ(cuiFeed_pProgress->maximum, pool);
    EXPECT_EQ(cuiFeed_pProgress->value, sleeper->stats[RPG_STAT_BLOOD]);
    const int full = FeedBarBlood();
    EXPECT_NEAR(full, cuiFeed_pProgress->width * sleeper->stats[RPG_STAT_BLOOD] / pool, 4.0);

    // Two of the feed's ticks, a second apart, take three points each.
    const float before = sleeper->stats[RPG_STAT_BLOOD];
    Ticks(70);
    const float after = sleeper->stats[RPG_STAT_BLOOD];
    EXPECT_LE(after, before - 6.0f);
    EXPECT_GT(after, 0.0f);
    EXPECT_EQ(cuiFeed_pProgress->value, after);
    EXPECT_NEAR(FeedBarBlood(), cuiFeed_pProgress->width * after / pool, 4.0);
    EXPECT_LT(FeedBarBlood(), full);

    lead->CancelAction(0, 1);
    Ticks(2);
    EXPECT_NE(lead->actionMode, ACTION_FEEDING);
    EXPECT_FALSE(cuiFeed_pMenu->IsOpen());
    EXPECT_EQ(FeedBarBlood(), 0);
}

// Outside advancement the pane's rows have no raise buttons; in advancement
// mode each shown row has one, its hint gives the cost (red when more than
// is left), and a press raises the discipline, its dots one further. The
// advancement bar's Undo and the Escape key over the pane take it back.
TEST_F(FeedAndRows, TheDisciplinePanesRaiseButtonsRaiseAndUndoInAdvancement)
{
    EnterGame();
    RpgDisciplineInstance* bolt = lead->FindDiscipline("bloodbolt");
    ASSERT_NE(bolt, nullptr);
    const int32_t level = bolt->level;
    ASSERT_GE(level, 0);
    ASSERT_LT(level, 5);
    GameKey(SDL_SCANCODE_D);
    ASSERT_TRUE(cuiDiscipline_IsOpen());
    UiMenu* pane = cuiDiscipline_pMenu;
    auto raise = [&](int i) {
        char name[16];
        std::snprintf(name, sizeof name, "advDisc%d", i);
        return pane->FindButton(name);
    };
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(raise(i), nullptr);
        EXPECT_TRUE(raise(i)->IsHidden()) << i;
    }
    // The panel where the middle (the sign) of the rows' raise buttons
    // stands in advancement mode.
    const auto signOf = [&](const UiElement* e) {
        return ColourAt(ReadFrame(), pane->x + e->x + e->width / 2, pane->y + e->y + e->height / 2);
    };
    MoveTo(630, 470);
    const uint32_t panel[2] = {signOf(raise(0)), signOf(raise(1))};
    GameKey(SDL_SCANCODE_D);

    lead->experience = 5000;
    const int32_t cost = rpgAdvance_GetDisciplineCost(lead, bolt->pEntry->name);
    ASSERT_GT(cost, 0);
    mainSequence.Advance(lead->GetGUID());
    Frames(2);
    ASSERT_EQ(cuiAdvancement_bOpen, 1);
    ASSERT_TRUE(cuiDiscipline_IsOpen());
    // The sample's three disciplines fill the first three rows.
    ASSERT_EQ(static_cast<disciplineslot*>(pane->FindElement("slot1"))->pDiscipline, bolt);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(raise(i)->IsHidden(), i >= 3) << i;
    UiButton* boltRaise = raise(1);
    MoveTo(630, 470);
    const uint32_t face =
        ColourAt(ReadFrame(), pane->x + boltRaise->x + 3, pane->y + boltRaise->y + 3);
    EXPECT_TRUE(Near(face, BUTTON)) << std::hex << face;
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(Near(signOf(raise(i)), panel[i])) << i << std::hex << " " << signOf(raise(i));
    UiImageArray* dots = pane->FindImageArray("slot1dots");
    ASSERT_NE(dots, nullptr);
    auto dotsShow = [&](int32_t lv) { return dots->pSurface == dots->FindImage(lv + 1)->pBitmap; };
    EXPECT_TRUE(dotsShow(level));

    // The hint: the discipline and what a raise costs, white while it can
    // be paid, red when not.
    MoveTo(pane->x + boltRaise->x + 16, pane->y + boltRaise->y + 16);
    Frames(1);
    UiTextBox* large = pStatusBar->pDescription1;
    ASSERT_NE(large, nullptr);
    ASSERT_NE(large->pLastItem, nullptr);
    EXPECT_NE(std::string(large->pLastItem->pText).find(std::to_string(cost)), std::string::npos)
        << large->pLastItem->pText;
    EXPECT_EQ(large->pLastItem->color, 0xFFFFFFFFu);
    lead->experience = static_cast<uint32_t>(cost) - 1;
    cui_RefreshRollover();
    EXPECT_EQ(large->pLastItem->color, 0xFFFF0000u);
    lead->experience = 5000;

    ClickElement(pane, "advDisc1");
    EXPECT_EQ(bolt->level, level + 1);
    EXPECT_EQ(lead->experience, 5000u - static_cast<uint32_t>(cost));
    EXPECT_TRUE(dotsShow(level + 1));
    EXPECT_FALSE(boltRaise->IsHidden());
    ClickElement(cuiAdvancement_pMenu, "ADVresetButton");
    // The undo gives the player back the disciplines it had.
    bolt = lead->FindDiscipline("bloodbolt");
    ASSERT_NE(bolt, nullptr);
    EXPECT_EQ(bolt->level, level);
    EXPECT_EQ(lead->experience, 5000u);
    Frames(1);
    EXPECT_TRUE(dotsShow(level));

    ClickElement(pane, "advDisc1");
    ASSERT_EQ(bolt->level, level + 1);
    MoveTo(pane->x + 160, pane->y + 300);
    Key(SDL_SCANCODE_ESCAPE);
    bolt = lead->FindDiscipline("bloodbolt");
    ASSERT_NE(bolt, nullptr);
    EXPECT_EQ(bolt->level, level);
    EXPECT_EQ(lead->experience, 5000u);
    EXPECT_EQ(cuiAdvancement_bOpen, 1);

    ClickElement(cuiAdvancement_pMenu, "ADVokButton");
    EXPECT_EQ(cuiAdvancement_bOpen, 0);
    EXPECT_EQ(bolt->level, level);
    EXPECT_FALSE(cuiDiscipline_IsOpen());

    // Out of advancement mode the pane shows the panel where the buttons were.
    GameKey(SDL_SCANCODE_D);
    ASSERT_TRUE(cuiDiscipline_IsOpen());
    MoveTo(630, 470);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(raise(i)->IsHidden()) << i;
        EXPECT_TRUE(Near(signOf(raise(i)), panel[i])) << i << std::hex << " " << signOf(raise(i));
    }
}

// A tab of a group the character no longer has goes from the pane, and the
// panel shows where it stood: a second group, of a discipline of its own,
// gives the lead a second tab, and taking that discipline away takes it.
TEST_F(FeedAndRows, ATabOfAGroupNoLongerHeldLeavesThePanel)
{
    EnterGame();
    const char kGroup[] = "shadow\tdiscBlood 300 0\n";
    const char kEntry[] = "shadowstep\tshadow discMend DiscBloodMend - 1 0 0 0 0 0 100 2 3 4 5 6 "
                          "4000 3500 3000 2500 2000 - - - - - -\n";
    ASSERT_EQ(rpgDiscipline_LoadGroupsText(kGroup, sizeof kGroup - 1), 1);
    ASSERT_EQ(rpgDiscipline_LoadEntriesText(kEntry, sizeof kEntry - 1), 1);
    GameKey(SDL_SCANCODE_D);
    ASSERT_TRUE(cuiDiscipline_IsOpen());
    UiMenu* pane = cuiDiscipline_pMenu;
    UiElement* second = pane->FindElement("discTab1");
    ASSERT_NE(second, nullptr);
    const auto faceOf = [&] { return ColourAt(ReadFrame(), pane->x + second->x + 3, pane->y + second->y + 3); };
    MoveTo(630, 470);
    EXPECT_TRUE(second->IsHidden());
    const uint32_t panel = faceOf();

    ASSERT_NE(lead->AddDiscipline("shadowstep", 0), nullptr);
    ASSERT_EQ(lead->SetDisciplineLevel("shadowstep", 0, 0), 1);
    cuiDiscipline_Refresh(lead);
    MoveTo(630, 470);
    ASSERT_FALSE(second->IsHidden());
    const uint32_t tab = faceOf();
    ASSERT_FALSE(Near(tab, panel)) << std::hex << tab;

    ASSERT_EQ(lead->RemoveDiscipline("shadowstep"), 1);
    cuiDiscipline_Refresh(lead);
    MoveTo(630, 470);
    EXPECT_TRUE(second->IsHidden());
    EXPECT_TRUE(Near(faceOf(), panel)) << std::hex << faceOf();
}

// With a second member in the party, accepting the lead's turn gives the
// member the next one: the open discipline pane shows his disciplines, and
// a raise button raises his, not one of the lead's rows left from before.
TEST_F(FeedAndRows, TheNextMembersTurnShowsHisDisciplinesInThePane)
{
    EnterGame();
    GamePlayer* ivo = AddCompanion();
    ASSERT_NE(ivo, nullptr);
    ASSERT_EQ(ivo->FindDiscipline("bloodbolt"), nullptr);
    ASSERT_NE(ivo->AddDiscipline("bloodbolt", 0), nullptr);
    ASSERT_EQ(ivo->SetDisciplineLevel("bloodbolt", 0, 0), 1);
    RpgDisciplineInstance* his = ivo->FindDiscipline("bloodbolt");
    ASSERT_NE(his, nullptr);
    RpgDisciplineInstance* hers = lead->FindDiscipline("bloodbolt");
    ASSERT_NE(hers, nullptr);
    const int32_t herLevel = hers->level;
    lead->experience = 5000;
    ivo->experience = 5000;

    mainSequence.Advance(lead->GetGUID());
    Frames(2);
    ASSERT_EQ(cuiAdvancement_bOpen, 1);
    ASSERT_EQ(rpgAdvance_pPlayer, lead);
    ASSERT_TRUE(cuiDiscipline_IsOpen());
    UiMenu* pane = cuiDiscipline_pMenu;
    auto row = [&](int i) {
        char name[16];
        std::snprintf(name, sizeof name, "slot%d", i);
        return static_cast<disciplineslot*>(pane->FindElement(name))->pDiscipline;
    };
    ASSERT_EQ(row(1), hers);

    ClickElement(cuiAdvancement_pMenu, "ADVokButton");
    ASSERT_EQ(cuiAdvancement_bOpen, 1);
    ASSERT_EQ(rpgAdvance_pPlayer, ivo);
    ASSERT_TRUE(cuiDiscipline_IsOpen());
    EXPECT_EQ(cuiDiscipline_pPane->pActor, ivo);
    ASSERT_EQ(row(0), his);
    for (int i = 1; i < 5; ++i) EXPECT_TRUE(!row(i) || row(i)->pOwner == ivo) << i;
    const int32_t cost = rpgAdvance_GetDisciplineCost(ivo, "bloodbolt");
    ASSERT_GT(cost, 0);
    ClickElement(pane, "advDisc0");
    EXPECT_EQ(his->level, 1);
    EXPECT_EQ(ivo->experience, 5000u - static_cast<uint32_t>(cost));
    EXPECT_EQ(hers->level, herLevel);
    EXPECT_EQ(lead->experience, 5000u);
    ClickElement(cuiAdvancement_pMenu, "ADVokButton");
    EXPECT_EQ(cuiAdvancement_bOpen, 0);
}

// A discipline dragged from the pane onto a hot slot takes that slot's key,
// whether the hand is slow or quick: in a frame of a quick drag the mouse is
// off the pane's small icon before its movement counts as a drag, and the
// drag still starts from the icon the button went down on.
TEST_F(FeedAndRows, ADisciplineDraggedOntoAHotSlotTakesItsKeyHoweverQuickTheHand)
{
    EnterGame();
    GameKey(SDL_SCANCODE_D);
    ASSERT_TRUE(cuiDiscipline_IsOpen());
    auto drag = [&](const char* pRow, int hotKey, int steps) -> RpgDisciplineInstance* {
        auto* row = static_cast<disciplineslot*>(cuiDiscipline_pMenu->FindElement(pRow));
        const disciplineslot* hot = pStatusBar->apDisciplineHotSlots[hotKey];
        if (!row || !row->pDiscipline || !hot) return nullptr;
        const int x0 = row->pMenu->x + row->x + row->width / 2, y0 = row->pMenu->y + row->y + row->height / 2;
        const int x1 = hot->pMenu->x + hot->x + hot->width / 2, y1 = hot->pMenu->y + hot->y + hot->height / 2;
        Drag(x0, y0, x1, y1, steps);
        return row->pDiscipline;
    };
    // Quick: four moves, the first of them off the icon at once.
    RpgDisciplineInstance* bolt = drag("slot1", 0, 4);
    ASSERT_NE(bolt, nullptr);
    EXPECT_STREQ(bolt->pEntry->name, "bloodbolt");
    EXPECT_EQ(pStatusBar->apDisciplineHotSlots[0]->pDiscipline, bolt);
    EXPECT_EQ(bolt->slot, 0);
    // Slow: thirty moves, on the icon until the drag has begun.
    RpgDisciplineInstance* feed = drag("slot2", 1, 30);
    ASSERT_NE(feed, nullptr);
    EXPECT_STREQ(feed->pEntry->name, "feed");
    EXPECT_EQ(pStatusBar->apDisciplineHotSlots[1]->pDiscipline, feed);
    EXPECT_EQ(feed->slot, 1);
    EXPECT_EQ(pStatusBar->apDisciplineHotSlots[0]->pDiscipline, bolt);
}
