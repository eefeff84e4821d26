// The storyteller's actor, controls and location panes on their own layouts
// and a headless host: the player list greys the host's own row and kicks
// only the player asked about, the actor list shows the focus's location
// and keeps its selection, and the location pane moves the focus character
// or every player.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Game/Net/netStorytellerFixture.h"
#include "Game/Net/netTestMessages.h"
#include "Game/UI/cuiDialog.h"
#include "Game/UI/cuiSTActorPane.h"
#include "Game/UI/cuiSTControlsPane.h"
#include "Game/UI/cuiSTLocationPane.h"
#include "Game/UI/cuiStatusBar.h"
#include "Game/UI/cuiStatusBarST.h"
#include "Gameutil/gameString.h"
#include "UI/uiButton.h"
#include "UI/uiCheckBox.h"
#include "UI/uiMenu.h"
#include "UI/uiTextListBox.h"
#include "base/stdClock.h"
#include "platform/platFile.h"
#include "support/uiTestKit.h"

namespace {

constexpr const char* kLayouts[] = {"stActorPane", "stControlPane", "stLocationPane", "messageBox"};

std::vector<std::string> Rows(const UiTextBox& box)
{
    std::vector<std::string> out;
    for (UiTextItem* i = box.pFirstItem; i; i = i->pNext) out.emplace_back(i->pText ? i->pText : "");
    return out;
}

class STPanes : public StorytellerHostTest {
protected:
    void SetUp() override
    {
        StorytellerHostTest::SetUp();
        uiTestKit_Startup();
        uiTestKit_AddFont("DefaultFont10.kfd");
        gameString_Startup();
        for (const auto& [k, v] : std::vector<std::pair<const char*, const char*>>{
                 {"UI_STCPSERVER", "host"}, {"UI_STCPKICKQUESTION", "Send away"}, {"UI_GENERAL_HEALTH", "Health"},
                 {"UI_STCPLOCKED", "Locked."}, {"UI_STCPUNLOCKED", "Open."}, {"hall", "The Hall"},
                 {"crypt", "The Crypt"}})
            gameString_Add(k, v);
        // Every picture the layouts name, as one-colour memory files.
        std::set<std::string> pictures{"dlgPanel.tga", "dlgOk.tga", "dlgCancel.tga"};
        const std::regex picture("(?:bitmap|rollover|depressed|checkedbitmap|mat)=([A-Za-z0-9_]+\\.tga)");
        for (const char* n : kLayouts) {
            std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/data/tree/Ui/" + n + ".kui", std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            layouts.push_back(s.str());
            ASSERT_FALSE(layouts.back().empty()) << n;
            const std::string& text = layouts.back();
            for (std::sregex_iterator i(text.begin(), text.end(), picture), end; i != end; ++i)
                pictures.insert((*i)[1]);
            platFile_AddMemoryFile((std::string("ui\\") + n + ".kui").c_str(), text.data(), text.size());
        }
        for (const std::string& p : pictures) uiTestKit_AddTga(p, 16, 16, 0xFF404040);

        stdString_Copy(gameChronicle.aLocations[0].name, sizeof gameChronicle.aLocations[0].name, "hall");
        stdString_Copy(gameChronicle.aLocations[1].name, sizeof gameChronicle.aLocations[1].name, "crypt");
        gameChronicle.curLocation = 0;
        cuiStatusBar_pOutput = &messages;

        ASSERT_EQ(cuiSTActorPane_Startup(), 1);
        ASSERT_EQ(cuiSTLocationPane_Startup(), 1);
        ASSERT_EQ(cuiSTControlsPane_Startup(), 1);
    }
    void TearDown() override
    {
        cuiDialog_Shutdown();
        cuiSTActorPane_Shutdown();
        cuiSTLocationPane_Shutdown();
        cuiSTControlsPane_Shutdown();
        uiMenu_FlushDeleted();
        cuiStatusBar_pOutput = nullptr;
        for (const char* n : kLayouts) platFile_RemoveMemoryFile((std::string("ui\\") + n + ".kui").c_str());
        gameString_Shutdown();
        uiTestKit_Shutdown();
        stdClock = StdClock{};
        StorytellerHostTest::TearDown();
    }
    GameActor* Guard(TestWorld& w, float x, float health)
    {
        auto* a = static_cast<GameActor*>(Place("guard", w, x < 100 ? 0 : 1, At(x)));
        if (a) a->health = health;
        return a;
    }

    // A click on one of the actor pane's buttons, as the toolkit hands it on.
    void Press(const char* pButton)
    {
        UiElement* e = cuiSTActorPane_pMenu->FindElement(pButton);
        ASSERT_NE(e, nullptr) << pButton;
        e->Callback(UICALLBACK_LEFTCLICK, 0);
    }

    std::vector<std::string> layouts;
    UiTextBox messages;
};

TEST_F(STPanes, ThePlayerListGreysTheHostsOwnRowAndKicksOnlyThePlayerAskedAbout)
{
    PlatNetSession* dp = Host();
    AddClient(dp, 2, "Wren", nullptr, 0.0f);
    AddClient(dp, 5, "Tamsin", nullptr, 0.0f);
    cuiSTControlsPane_pMenu->Open();
    UiTextListBox* list = cuiSTControlsPane_pCastList;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"Anna (host)", "Wren", "Tamsin"}));
    EXPECT_EQ(list->GetItem(0)->color, CUISTCONTROLSPANE_GREY);
    // Row 0 is the host's: it cannot be selected, so nothing is, and no kick is asked.
    EXPECT_EQ(list->GetSelectedIndex(), -1);
    EXPECT_EQ(cuiSTControlsPane_Kick(), 0);
    list->Select(0, 0);
    EXPECT_EQ(list->GetSelectedIndex(), -1);

    list->Select(2, 0);
    EXPECT_EQ(list->GetSelectedData(), 5u);
    EXPECT_EQ(Rows(*cuiSTControlsPane_pSelected), (std::vector<std::string>{"Tamsin"}));
    ASSERT_EQ(cuiSTControlsPane_Kick(), 1);
    ASSERT_NE(cuiDialog_pMessageBox, nullptr);
    EXPECT_EQ(Rows(*cuiDialog_pMessageBox->pTextBox), (std::vector<std::string>{"Send away Tamsin?"}));
    cuiDialog_End(cuiDialog_pMessageBox, CUIDIALOG_RESULT_OK);
    EXPECT_FALSE(netGame.aPlayers[5].IsConnected());
    EXPECT_TRUE(netGame.aPlayers[2].IsConnected());
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"Anna (host)", "Wren"}));

    // Cancel keeps the player; a slot let go and taken by another since the
    // question is not freed.
    list->Select(1, 0);
    ASSERT_EQ(cuiSTControlsPane_Kick(), 1);
    cuiDialog_End(cuiDialog_pMessageBox, CUIDIALOG_RESULT_CANCEL);
    EXPECT_TRUE(netGame.aPlayers[2].IsConnected());
    list->Select(1, 0);
    ASSERT_EQ(cuiSTControlsPane_Kick(), 1);
    netGame.FreeSlot(2);
    AddClient(dp, 2, "Ivo", nullptr, 0.0f);
    cuiDialog_End(cuiDialog_pMessageBox, CUIDIALOG_RESULT_OK);
    EXPECT_TRUE(netGame.aPlayers[2].IsConnected());
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"Anna (host)", "Ivo"}));
}

// A kick is the departure of a player who leaves: every other client hears
// of it, one in another location too, so that none keeps the slot taken;
// and the host's box says the player was kicked.
TEST_F(STPanes, AKickIsADepartureThatAPlayerInAnotherLocationHearsOf)
{
    gameString_Add("UI_NET_KICKED", "has been kicked from the game.");
    PlatNetSession* dp = Host();
    GamePlayer* wren = AddClient(dp, 2, "Wren", &crypt, 60.0f);
    AddClient(dp, 5, "Tamsin", &hall, 40.0f);
    ASSERT_NE(wren->GetWorld(), netGame.aPlayers[5].pActor->GetWorld());
    const uint32_t wrenId = netGame.aPlayers[2].id, tamsinId = netGame.aPlayers[5].id;
    netTest_Sent(dp);
    cuiSTControlsPane_pMenu->Open();
    cuiSTControlsPane_pCastList->Select(2, 0);
    ASSERT_EQ(cuiSTControlsPane_pCastList->GetSelectedData(), 5u);
    ASSERT_EQ(cuiSTControlsPane_Kick(), 1);
    cuiDialog_End(cuiDialog_pMessageBox, CUIDIALOG_RESULT_OK);
    EXPECT_FALSE(netGame.aPlayers[5].IsConnected());
    int told = 0;
    for (auto& [id, m] : netTest_Sent(dp)) {
        if (m.type != NETMSG_PLAYER_LEFT) continue;
        EXPECT_EQ(id, wrenId);
        EXPECT_NE(id, tamsinId);
        EXPECT_EQ(m.size, 4u);
        EXPECT_EQ(m.payload[0], 5u);
        ++told;
    }
    EXPECT_EQ(told, 1);
    const std::vector<std::string> said = Rows(messages);
    EXPECT_NE(std::find(said.begin(), said.end(), "Tamsin has been kicked from the game."), said.end());
}

TEST_F(STPanes, TheControlsShowTheSessionsSwitchesAndTheElapsedTimeOncePerSecond)
{
    Host();
    netGame.gameFlags = NETGAME_FLAG_LOCKED;
    cuiSTControlsPane_pMenu->Open();
    UiCheckBox* lock = cuiSTControlsPane_pMenu->FindCheckBox("stcpGameLock");
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->checked, 1);
    EXPECT_EQ(cuiSTControlsPane_pMenu->FindCheckBox("stcpCommLock")->checked, 0);
    lock->OnLeftPress();
    EXPECT_EQ(netGame.gameFlags & NETGAME_FLAG_LOCKED, 0u);
    EXPECT_EQ(Rows(messages), (std::vector<std::string>{"Open."}));

    stdClock.gameTime = (1 * 3600 + 2 * 60 + 3) * 1000 + 200;
    cuiSTControlsPane_Update();
    EXPECT_EQ(Rows(*cuiSTControlsPane_pElapsed), (std::vector<std::string>{"01 : 02 : 03"}));
    // Within the same second nothing is written again.
    cuiSTControlsPane_pElapsed->Clear();
    stdClock.gameTime += 500;
    cuiSTControlsPane_Update();
    EXPECT_TRUE(Rows(*cuiSTControlsPane_pElapsed).empty());
    stdClock.gameTime += 400;
    cuiSTControlsPane_Update();
    EXPECT_EQ(Rows(*cuiSTControlsPane_pElapsed), (std::vector<std::string>{"01 : 02 : 04"}));
}

TEST_F(STPanes, TheActorListShowsTheFocusLocationsCharactersAndKeepsItsSelection)
{
    PlatNetSession* dp = Host();
    GameActor* guard = Guard(hall, 150.0f, 42.7f);
    GamePlayer* wren = AddClient(dp, 1, "Wren", &hall, 20.0f);
    // Made from the hero's template, she carries the hero's cast name; the
    // storyteller still reads her by her player's name.
    ASSERT_NE(wren, nullptr);
    stdString_Copy(wren->castId, sizeof wren->castId, "anna");
    wren->pCastName = "Anna";
    Guard(crypt, 30.0f, 10.0f);  // elsewhere: not listed
    GameActor* gone = Guard(hall, 160.0f, 5.0f);
    gone->Destroy(1);  // destroyed: not listed
    Place("lamp", hall, 0, At(10.0f));

    // Without a focus the list stays empty.
    cuiSTActorPane_pMenu->Open();
    UiTextListBox* list = cuiSTActorPane_pList;
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(Rows(*list).empty());

    SetCurrentFocus(guard);
    cuiSTActorPane_Refresh();
    // The world's list order: the newest first.
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"Wren (Health: 100)", "guard (Health: 42)"}));
    EXPECT_EQ(list->GetItem(0)->color, CUISTACTORPANE_PLAYERCOLOR);
    EXPECT_NE(list->GetItem(1)->color, CUISTACTORPANE_PLAYERCOLOR);
    EXPECT_EQ(list->GetSelectedIndex(), 0);
    EXPECT_EQ(Rows(*cuiSTActorPane_pCurrent), (std::vector<std::string>{"Wren"}));
    // A character of the story is read by its cast name.
    guard->pCastName = "Old Tom";
    stdString_Copy(guard->castId, sizeof guard->castId, "tom");
    list->Select(1, 0);
    EXPECT_EQ(Rows(*cuiSTActorPane_pCurrent), (std::vector<std::string>{"Old Tom"}));
    guard->castId[0] = 0;
    guard->pCastName = nullptr;

    list->Select(1, 0);
    EXPECT_EQ(cuiSTActorPane_Selected(), guard->GetGUID());
    cuiSTActorPane_pCurrent->Clear();
    guard->health = 12.0f;
    GameActor* newcomer = Guard(hall, 170.0f, 80.0f);
    cuiSTActorPane_Refresh();
    EXPECT_EQ(Rows(*list),
              (std::vector<std::string>{"guard (Health: 80)", "Wren (Health: 100)", "guard (Health: 12)"}));
    // Kept without the select handler running again.
    EXPECT_EQ(cuiSTActorPane_Selected(), guard->GetGUID());
    EXPECT_TRUE(Rows(*cuiSTActorPane_pCurrent).empty());

    // The select button makes it the focus; deleting the selected actor
    // redraws the list and the first row is selected.
    Press("stapSelect");
    EXPECT_EQ(GetCurrentFocus(), guard);
    SetCurrentFocus(newcomer);
    guard->Destroy(1);
    guard->Delete();
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"guard (Health: 80)", "Wren (Health: 100)"}));
    EXPECT_EQ(cuiSTActorPane_Selected(), newcomer->GetGUID());
    (void)wren;
}

// A character of the focus's location that is hurt or healed shows its new
// health in the list at once.
TEST_F(STPanes, TheActorListFollowsTheHealthOfTheFocusLocationsCharacters)
{
    Host();
    GameActor* guard = Guard(hall, 150.0f, 42.7f);
    GameActor* other = Guard(crypt, 30.0f, 10.0f);
    netGame.bStorytellerMode = 1;
    cuiSTActorPane_pMenu->Open();
    SetCurrentFocus(guard);
    cuiSTActorPane_Refresh();
    ASSERT_EQ(Rows(*cuiSTActorPane_pList), (std::vector<std::string>{"guard (Health: 42)"}));
    guard->SetHealth(7.0f, 0);
    EXPECT_EQ(Rows(*cuiSTActorPane_pList), (std::vector<std::string>{"guard (Health: 7)"}));
    other->SetHealth(3.0f, 0);
    EXPECT_EQ(Rows(*cuiSTActorPane_pList), (std::vector<std::string>{"guard (Health: 7)"}));
}

TEST_F(STPanes, KillingFromThePaneKillsEvenAnUnkillableCharacter)
{
    Host();
    GameActor* guard = Guard(hall, 150.0f, 50.0f);
    guard->actorFlags |= ACTOR_FLAG_INVULNERABLE;
    SetCurrentFocus(guard);
    cuiSTActorPane_pMenu->Open();
    ASSERT_EQ(cuiSTActorPane_Selected(), guard->GetGUID());
    Press("stapKill");
    EXPECT_TRUE(guard->actorFlags & ACTOR_FLAG_DEAD);
    EXPECT_EQ(guard->actorFlags & ACTOR_FLAG_INVULNERABLE, 0u);
    EXPECT_EQ(Rows(*cuiSTActorPane_pList), (std::vector<std::string>{"guard (Health: 0)"}));
    // A revival from the bar's button (or the console, a script, a client's
    // request) shows the new health without the list being redrawn by hand.
    netGame.bStorytellerMode = 1;
    guard->maxHealth = 60.0f;
    cuiStatusBarST_Revive(guard);
    EXPECT_EQ(Rows(*cuiSTActorPane_pList), (std::vector<std::string>{"guard (Health: 60)"}));
    Press("stapKill");
    Press("stapRevive");
    EXPECT_EQ(Rows(*cuiSTActorPane_pList), (std::vector<std::string>{"guard (Health: 60)"}));
    // Closed, the pane keeps no rows and its buttons act on nothing.
    cuiSTActorPane_pMenu->Close();
    EXPECT_TRUE(Rows(*cuiSTActorPane_pList).empty());
    EXPECT_EQ(cuiSTActorPane_Selected(), 0u);
}

TEST_F(STPanes, TheLocationPaneMovesTheFocusCharacterOrEveryPlayerOnAHost)
{
    PlatNetSession* dp = Host();
    cuiSTLocationPane_pMenu->Open();
    UiTextListBox* list = cuiSTLocationPane_pList;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Rows(*list), (std::vector<std::string>{"The Hall *", "The Crypt"}));
    EXPECT_EQ(list->GetSelectedIndex(), 0);
    EXPECT_EQ(Rows(*cuiSTLocationPane_pName), (std::vector<std::string>{"The Hall"}));

    // The focus stands in the hall already: going there does nothing.
    GameActor* guard = Guard(hall, 150.0f, 50.0f);
    SetCurrentControl(guard);
    SetCurrentFocus(guard);
    EXPECT_EQ(cuiSTLocationPane_Load(), 0);
    EXPECT_EQ(guard->GetWorld(), &hall.world);

    list->Select(1, 0);
    EXPECT_EQ(Rows(*cuiSTLocationPane_pName), (std::vector<std::string>{"The Crypt"}));
    EXPECT_EQ(cuiSTLocationPane_Load(), 1);
    EXPECT_EQ(guard->GetWorld(), &crypt.world);
    EXPECT_FLOAT_EQ(guard->matrix.pos.x, 60.0f);

    // Everyone: a client's character in the hall is sent to the crypt.
    GamePlayer* wren = AddClient(dp, 1, "Wren", &hall, 20.0f);
    dp->TakeSent();
    EXPECT_EQ(cuiSTLocationPane_JumpAll(), 1);
    EXPECT_EQ(netGame.aPlayers[1].location, 1u);
    EXPECT_EQ(netGame.aPlayers[1].state, NETPLAYER_STATE_READY);
    EXPECT_EQ(wren->GetWorld(), nullptr);
    netGame.FlushPackets();
    bool toldWren = false;
    for (const PlatNetMessage& m : dp->TakeSent()) toldWren |= m.fromId == netGame.aPlayers[1].id;
    EXPECT_TRUE(toldWren);

    // Without a selected row neither button does anything.
    list->Clear();
    EXPECT_EQ(cuiSTLocationPane_Load(), 0);
    EXPECT_EQ(cuiSTLocationPane_JumpAll(), 0);
}

}  // namespace
