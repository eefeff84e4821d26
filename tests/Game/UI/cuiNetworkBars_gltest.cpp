// The network bars of the running sample game: this program the host of a
// session on the headless transport, or a client of a host, with the bar of
// that role made as the game is entered; the multiplayer bar's chat edit,
// storyteller button and head view's hint, and the host's storyteller bar,
// driven as a player drives them.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "Game/AI/aiMain.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Main/mainSequence.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netMain.h"
#include "Game/Net/netLocation.h"
#include "Game/Net/netMessage.h"
#include "Game/Net/netPlayer.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiAdvancement.h"
#include "Game/UI/cuiCharacter.h"
#include "Game/UI/cuiEscapeMenu.h"
#include "Game/UI/cuiHeads.h"
#include "Game/UI/cuiConsole.h"
#include "Game/UI/cuiInventory.h"
#include "Game/UI/cuiSTActorPane.h"
#include "Game/UI/cuiSTObjectPane.h"
#include "Game/UI/cuiSTScenePane.h"
#include "Game/UI/cuiStatusBar.h"
#include "Game/UI/cuiStatusBarMP.h"
#include "Game/UI/cuiStatusBarST.h"
#include "Game/UI/cuiVault.h"
#include "Gameutil/gameString.h"
#include "UI/uiButton.h"
#include "UI/uiCheckBox.h"
#include "UI/uiEdit.h"
#include "UI/uiMain.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "base/stdBitmap.h"
#include "base/stdClock.h"
#include "base/stdString.h"
#include "platform/platNet.h"

#include "Game/UI/cuiScreensFixture.h"

namespace {

std::string Last(const UiTextBox* p)
{
    return p && p->pLastItem && p->pLastItem->pText ? p->pLastItem->pText : "";
}

int Count(const UiTextBox* p)
{
    int n = 0;
    for (UiTextItem* i = p ? p->pFirstItem : nullptr; i; i = i->pNext) ++n;
    return n;
}

class NetworkBar : public Screens {
protected:
    void TearDown() override
    {
        // The client's record names a character of the host's world: it is
        // no character of its own to destroy.
        netGame.aPlayers[1].pActor = nullptr;
        netGame.aPlayers[1].state = NETPLAYER_STATE_FREE;
        if (bSession) {
            netGame.Close();
            netMain_Shutdown();
            netGame = NetGame{};
            netMessage_Reset();
            platNet_SetHeadless(false);
        }
        Screens::TearDown();
    }
    // A new game, then this program the host of a session with its lead in
    // slot 0, and the game entered again as the session enters it.
    void EnterAsHost(uint32_t gameFlags = 0)
    {
        ASSERT_NO_FATAL_FAILURE(EnterGame());
        platNet_SetHeadless(true);
        bSession = true;
        ASSERT_EQ(netGame.Host("Evening", "Anna", nullptr, 0), 1);
        netGame.gameFlags = gameFlags;
        netGame.Local().state = NETPLAYER_STATE_INGAME;
        netGame.Local().pActor = lead;
        cui_EnterGame();
        Frames(2);
    }
    // This program a client in slot 1 of a host in slot 0.
    void EnterAsClient()
    {
        ASSERT_NO_FATAL_FAILURE(EnterGame());
        bSession = true;
        NetPlayer& host = netGame.aPlayers[0];
        host.role = NETPLAYER_ROLE_SERVER;
        host.state = NETPLAYER_STATE_INGAME;
        host.id = 1;
        stdString_Copy(host.name, sizeof host.name, "Host");
        netGame.localSlot = 1;
        netGame.Local().role = NETPLAYER_ROLE_CLIENT;
        netGame.Local().state = NETPLAYER_STATE_INGAME;
        netGame.Local().pActor = lead;
        netGame.hostId = 1;
        cui_EnterGame();
        Frames(2);
    }
    // A key as the platform gives it: the key for the game's keys and its
    // character for the edit that has the keyboard.
    void TypeKey(SDL_Scancode sc, int c)
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = sc;
        Push(e);
        mainPlatform_WindowProc(nullptr, PLATWINDOW_WM_CHAR, static_cast<uintptr_t>(c), 0);
        Frames(1);
        e.type = SDL_KEYUP;
        Push(e);
        Frames(2);
    }
    void TypeText(const char* pText)
    {
        for (const char* c = pText; *c; ++c) mainPlatform_WindowProc(nullptr, PLATWINDOW_WM_CHAR, static_cast<uintptr_t>(*c), 0);
        Frames(1);
    }
    bool Chatting() const
    {
        return simControl_bChatActive && uiMain_GetKeyFocus() == cuiStatusBarMP_pChatEdit;
    }

    // The host in storyteller mode, a client in game in slot 1 whose
    // character stands in the same world, and a character of the world in
    // focus.
    void EnterAsStoryteller()
    {
        ASSERT_NO_FATAL_FAILURE(EnterAsHost(NETGAME_FLAG_STMODERATION));
        NetPlayer& client = netGame.aPlayers[1];
        client.role = NETPLAYER_ROLE_CLIENT;
        client.state = NETPLAYER_STATE_INGAME;
        client.id = netMain_pDirectPlay->AddHeadlessClient();
        client.pActor = lead;
        ASSERT_NE(cuiStatusBarMP_pSTButton, nullptr);
        cuiStatusBarMP_pSTButton->Callback(UICALLBACK_LEFTCLICK, 0);
        ASSERT_EQ(pStatusBar->pCurMenu, cuiStatusBarST_pMenu);
        // A character of the world that is nobody's pet.
        for (GameThing* t = lead->GetWorld()->pWorldThings; t && !other; t = t->pNextInWorld) {
            auto* a = t->IsActor() && !t->IsPlayer() ? static_cast<GameActor*>(t) : nullptr;
            if (a && !(a->pAIState && a->pAIState->master)) other = a;
        }
        ASSERT_NE(other, nullptr);
        SetCurrentFocus(other);
        netMain_pDirectPlay->TakeSent();
    }
    // The status messages about a thing the host has sent since last asked.
    int StatusesSent(const GameThing* pThing)
    {
        netGame.FlushPackets();
        int n = 0;
        for (const PlatNetMessage& pm : netMain_pDirectPlay->TakeSent()) {
            NetPacket p;
            p.length = static_cast<uint32_t>(pm.data.size());
            std::copy(pm.data.begin(), pm.data.end(), p.data);
            p.fromId = 1;  // a session's packet, not the transport's own
            uint32_t at = 0;
            NetMessage m;
            while (p.Unpack(&m, &at)) {
                const uint32_t guid = m.payload[0] | m.payload[1] << 8 | m.payload[2] << 16 |
                                      static_cast<uint32_t>(m.payload[3]) << 24;
                n += m.type == NETMSG_THING_STATUS && guid == pThing->GetGUID() ? 1 : 0;
            }
        }
        return n;
    }
    UiElement* StElement(const char* pName)
    {
        UiElement* e = cuiStatusBarST_pMenu ? cuiStatusBarST_pMenu->FindElement(pName) : nullptr;
        EXPECT_NE(e, nullptr) << pName;
        return e;
    }

    bool bSession = false;
    GameActor* other = nullptr;
};

}  // namespace

// A client gets the multiplayer bar with the head view of a network bar; its
// storyteller button is hidden, and pressed all the same it only tells that
// the host switches, and the bar stays as it was.
TEST_F(NetworkBar, AClientsStorytellerButtonOnlyTellsThatTheServerSwitches)
{
    ASSERT_NO_FATAL_FAILURE(EnterAsClient());
    ASSERT_NE(pStatusBar, nullptr);
    EXPECT_EQ(pStatusBar->mode, STATUSBAR_MODE_CLIENT);
    ASSERT_NE(cuiStatusBarMP_pMenu, nullptr);
    EXPECT_EQ(pStatusBar->pCurMenu, cuiStatusBarMP_pMenu);
    EXPECT_TRUE(cuiStatusBarMP_pMenu->IsOpen());
    EXPECT_EQ(cuiStatusBar_pOutput, cuiStatusBarMP_pTextBox);
    EXPECT_EQ(cuiHeads_mode, CUIHEADS_MODE_MP);
    ASSERT_NE(cuiStatusBarMP_pSTButton, nullptr);
    EXPECT_TRUE(cuiStatusBarMP_pSTButton->IsHidden());

    cuiStatusBarMP_pSTButton->Callback(UICALLBACK_LEFTCLICK, 0);
    EXPECT_EQ(Last(cuiStatusBar_pOutput), CUISTATUSBARMP_STREFUSED);
    EXPECT_EQ(pStatusBar->pCurMenu, cuiStatusBarMP_pMenu);
    EXPECT_TRUE(cuiStatusBarMP_pMenu->IsOpen());
    EXPECT_EQ(netGame.bStorytellerMode, 0u);
}

// Enter in the game gives the chat edit the keyboard; Enter on an empty line
// sends nothing and gives the keyboard back, Escape too, without opening the
// escape menu; a typed line goes through the session to the chat box, and
// the game's keys are the game's again.
TEST_F(NetworkBar, TheChatEditSendsALineToTheChatBoxAndAnEmptyLineOnlyEndsTheChat)
{
    ASSERT_NO_FATAL_FAILURE(EnterAsHost());
    ASSERT_NE(pStatusBar, nullptr);
    EXPECT_EQ(pStatusBar->mode, STATUSBAR_MODE_SERVER);
    ASSERT_NE(cuiStatusBarMP_pChatEdit, nullptr);
    ASSERT_NE(cuiStatusBarMP_pChatBox, nullptr);
    EXPECT_FALSE(cuiStatusBarMP_pSTButton->IsHidden());

    MoveTo(320, 300);
    TypeKey(SDL_SCANCODE_RETURN, 13);
    ASSERT_TRUE(Chatting());
    TypeKey(SDL_SCANCODE_RETURN, 13);
    EXPECT_FALSE(simControl_bChatActive);
    EXPECT_EQ(uiMain_GetKeyFocus(), nullptr);
    EXPECT_EQ(Count(cuiStatusBarMP_pChatBox), 0);

    TypeKey(SDL_SCANCODE_RETURN, 13);
    ASSERT_TRUE(Chatting());
    TypeKey(SDL_SCANCODE_ESCAPE, 27);
    EXPECT_FALSE(simControl_bChatActive);
    EXPECT_FALSE(cuiEscapeMenu_IsOpen());

    TypeKey(SDL_SCANCODE_RETURN, 13);
    ASSERT_TRUE(Chatting());
    TypeText("good evening");
    EXPECT_STREQ(cuiStatusBarMP_pChatEdit->GetText(), "good evening");
    TypeKey(SDL_SCANCODE_RETURN, 13);
    EXPECT_FALSE(simControl_bChatActive);
    EXPECT_STREQ(cuiStatusBarMP_pChatEdit->GetText(), "");
    ASSERT_EQ(Count(cuiStatusBarMP_pChatBox), 1);
    EXPECT_NE(Last(cuiStatusBarMP_pChatBox).find("good evening"), std::string::npos) << Last(cuiStatusBarMP_pChatBox);
    EXPECT_NE(Last(cuiStatusBarMP_pChatBox).find(lead->GetName()), std::string::npos) << Last(cuiStatusBarMP_pChatBox);
}

// Over the head view the hint names the player under control and its
// vitals; while the controlled actor is no player thing it shows nothing.
TEST_F(NetworkBar, TheHeadHintShowsThePlayersVitalsAndNothingForAnotherActor)
{
    ASSERT_NO_FATAL_FAILURE(EnterAsClient());
    UiElement* spot = cuiStatusBarMP_pHeadHotSpot;
    ASSERT_NE(spot, nullptr);
    ASSERT_NE(spot->pfnHint, nullptr);
    UiTextBox* small = pStatusBar->pDescription0;
    ASSERT_NE(small, nullptr);

    spot->pfnHint(spot, small, 0);
    ASSERT_EQ(Count(small), 2);
    EXPECT_STREQ(small->pFirstItem->pText, lead->GetName());
    const std::string vitals = Last(small);
    EXPECT_NE(vitals.find(std::to_string(static_cast<int>(lead->health))), std::string::npos) << vitals;
    EXPECT_EQ(vitals.find('%'), std::string::npos) << vitals;
    // Both lines show whole in the small box, the name not cut at its top.
    for (const UiTextItem* i = small->pFirstItem; i; i = i->pNext) {
        EXPECT_GE(small->scrollY + i->y, 0) << i->pText;
        EXPECT_LE(small->scrollY + i->y + i->height, small->height) << i->pText;
    }
    EXPECT_EQ(pStatusBar->bDescShown, 1);
    pStatusBar->HideDescription(1);

    GameActor* other = nullptr;
    for (GameThing* t = lead->GetWorld()->pWorldThings; t && !other; t = t->pNextInWorld)
        if (t->IsActor() && !t->IsPlayer()) other = static_cast<GameActor*>(t);
    ASSERT_NE(other, nullptr);
    SetCurrentControl(other);
    small->Clear();
    spot->pfnHint(spot, small, 0);
    EXPECT_EQ(Count(small), 0);
    EXPECT_EQ(pStatusBar->bDescShown, 0);
    SetCurrentControl(lead);
}

// A client that leaves its game for the menus takes none of its lines into
// the next game it joins, whose start does not empty its boxes: they are
// emptied as the game ends.
TEST_F(NetworkBar, AClientLeavingItsGameTakesNoneOfItsLinesIntoTheNext)
{
    ASSERT_NO_FATAL_FAILURE(EnterAsClient());
    ASSERT_EQ(cuiStatusBar_pOutput, cuiStatusBarMP_pTextBox);
    ASSERT_NE(cuiStatusBarMP_pChatBox, nullptr);
    UiTextBox::Printf(cuiStatusBar_pOutput, "%s", "Host found the crypt.");
    UiTextBox::Printf(cuiStatusBarMP_pChatBox, "%s", "<Host> down here");
    // The lead stands in for the client's character but is the new game's
    // own: it goes with the game, as a network character would not.
    netGame.Local().pActor = nullptr;
    mainSequence.RequestMainMenu(0);
    Frames(3);
    ASSERT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_MENU);
    ASSERT_EQ(pStatusBar ? pStatusBar->mode : -1, STATUSBAR_MODE_CLIENT);
    EXPECT_EQ(Count(cuiStatusBarMP_pTextBox), 0);
    EXPECT_EQ(Count(cuiStatusBarMP_pChatBox), 0);
}

// The host's storyteller button brings the storyteller's bar with the
// messages, the chat and the pane buttons moved into it; its player button
// takes them back to the multiplayer bar.
// A client opens the vault only when its host says so: its own asking does
// nothing, and the host's vault message opens the pane for the character
// under its control.
TEST_F(NetworkBar, AClientOpensTheVaultWhenTheHostSendsTheVaultMessage)
{
    ASSERT_NO_FATAL_FAILURE(EnterAsClient());
    cuiVault_Open(lead->GetGUID(), 0, 0);
    EXPECT_EQ(cuiVault_bOpen, 0);

    NetMessage vault;
    vault.type = NETMSG_VAULT;
    vault.size = 0;
    vault.senderId = 1;
    vault.senderSlot = 0;
    ASSERT_EQ(netGame.DispatchClient(vault), 1);
    Frames(2);
    ASSERT_EQ(cuiVault_bOpen, 1);
    ASSERT_NE(cuiVault_pMenu, nullptr);
    EXPECT_TRUE(cuiVault_pMenu->IsOpen());
    EXPECT_TRUE(cuiInv_IsOpen());
    ClickElement(cuiVault_pMenu, "vaultOKButton");
    EXPECT_EQ(cuiVault_bOpen, 0);
}

// In a network game the messages, the chat and its entry come into the
// advancement bar at the places they keep in the network bars: none of them
// lies over accept or undo, and a click on accept accepts.
TEST_F(NetworkBar, TheAdvancementBarsButtonsStayClearOfTheSharedElements)
{
    ASSERT_NO_FATAL_FAILURE(EnterAsHost());
    lead->experience = 5000;
    mainSequence.Advance(lead->GetGUID());
    Frames(2);
    ASSERT_EQ(cuiAdvancement_bOpen, 1);
    ASSERT_NE(cuiAdvancement_pMenu, nullptr);
    struct Box {
        int x0, y0, x1, y1;
    };
    auto boxOf = [](const UiElement* e) {
        Box b{e->x, e->y, e->x + e->width, e->y + e->height};
        return b;
    };
    const UiElement* shared[] = {cuiStatusBarMP_pTextBox, cuiStatusBarMP_pTextScroll, cuiStatusBarMP_pChatBox,
                                 cuiStatusBarMP_pChatScroll, cuiStatusBarMP_pChatEdit};
    for (const char* name : {"ADVokButton", "ADVresetButton"}) {
        const UiElement* button = cuiAdvancement_pMenu->FindElement(name);
        ASSERT_NE(button, nullptr) << name;
        const Box b = boxOf(button);
        for (const UiElement* e : shared) {
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->pMenu, cuiAdvancement_pMenu);
            const Box o = boxOf(e);
            const bool overlap = o.x0 < b.x1 && b.x0 < o.x1 && o.y0 < b.y1 && b.y0 < o.y1;
            EXPECT_FALSE(overlap) << name << " lies under " << e->name;
        }
    }
    ClickElement(cuiAdvancement_pMenu, "ADVokButton");
    EXPECT_EQ(cuiAdvancement_bOpen, 0);
    EXPECT_EQ(cuiStatusBarMP_pChatEdit->pMenu, cuiStatusBarMP_pMenu);
}

TEST_F(NetworkBar, TheStorytellerBarTakesTheSharedElementsAndGivesThemBack)
{
    ASSERT_NO_FATAL_FAILURE(EnterAsStoryteller());
    EXPECT_TRUE(cuiStatusBarST_pMenu->IsOpen());
    EXPECT_FALSE(cuiStatusBarMP_pMenu->IsOpen());
    EXPECT_EQ(netGame.bStorytellerMode, 1u);
    for (UiElement* e : {static_cast<UiElement*>(cuiStatusBarMP_pTextBox), static_cast<UiElement*>(cuiStatusBarMP_pChatBox),
                         static_cast<UiElement*>(cuiStatusBarMP_pChatEdit), pStatusBar->pInventoryButton})
        EXPECT_EQ(e->pMenu, cuiStatusBarST_pMenu) << e->name;
    EXPECT_EQ(cuiStatusBar_pOutput, cuiStatusBarMP_pTextBox);

    ClickElement(cuiStatusBarST_pMenu, "sbSTCharacterButton");
    EXPECT_EQ(pStatusBar->pCurMenu, cuiStatusBarMP_pMenu);
    EXPECT_TRUE(cuiStatusBarMP_pMenu->IsOpen());
    EXPECT_FALSE(cuiStatusBarST_pMenu->IsOpen());
    EXPECT_EQ(netGame.bStorytellerMode, 0u);
    EXPECT_EQ(cuiStatusBarMP_pTextBox->pMenu, cuiStatusBarMP_pMenu);
    EXPECT_EQ(pStatusBar->pQuestButton->pMenu, cuiStatusBarMP_pMenu);
}

// The vault opened on the host in storyteller mode is the player's: the
// storyteller's bar gives way to the player's own while it is open.
TEST_F(NetworkBar, TheVaultLeavesTheStorytellerBar)
{
    ASSERT_NO_FATAL_FAILURE(EnterAsStoryteller());
    ASSERT_EQ(pStatusBar->pCurMenu, cuiStatusBarST_pMenu);
    ASSERT_EQ(GetCurrentControl(), lead);
    cuiVault_Open(lead->GetGUID(), 0, 0);
    Frames(2);
    ASSERT_EQ(cuiVault_bOpen, 1);
    EXPECT_EQ(pStatusBar->pCurMenu, cuiStatusBarMP_pMenu);
    EXPECT_FALSE(cuiStatusBarST_pMenu->IsOpen());
    EXPECT_EQ(netGame.bStorytellerMode, 0u);
    cuiVault_Close();
    EXPECT_EQ(cuiVault_bOpen, 0);
}

// Each press of the attitude button moves the focus on to the next of talk,
// neutral and enemy and back, with a line in the message box and the
// actor's status sent to the clients each time.
TEST_F(NetworkBar, ThreePressesOfTheAttitudeButtonComeBackToTheFirstAttitude)
{
    ASSERT_NO_FATAL_FAILURE(EnterAsStoryteller());
    const int first = cuiStatusBarST_GetCharMode(other);
    const int lines = Count(cuiStatusBar_pOutput);
    std::vector<const void*> shown;
    for (int i = 1; i <= 3; ++i) {
        StElement("sbCharModeButton")->Callback(UICALLBACK_LEFTCLICK, 0);
        EXPECT_EQ(cuiStatusBarST_GetCharMode(other), (first + i) % 3) << i;
        EXPECT_EQ(Count(cuiStatusBar_pOutput), lines + i);
        EXPECT_NE(Last(cuiStatusBar_pOutput).find(other->GetName()), std::string::npos) << Last(cuiStatusBar_pOutput);
        EXPECT_EQ(StatusesSent(other), 1) << i;
        // The button shows the attitude it is now at, a picture each.
        const int mode = cuiStatusBarST_GetCharMode(other);
        shown.push_back(cuiStatusBarST_pCharModeButton->pNormal);
        EXPECT_NE(shown.back(), nullptr);
        EXPECT_EQ(mode == 0, (other->actorFlags & CUISTATUSBARST_FLAG_TALK) != 0);
        EXPECT_EQ(mode == 1, (other->actorFlags & CUISTATUSBARST_FLAG_NEUTRAL) != 0);
    }
    EXPECT_EQ(cuiStatusBarST_GetCharMode(other), first);
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_NE(shown[1], shown[2]);
    EXPECT_NE(shown[0], shown[2]);
}

// A player's character in the session is not deleted, nor a protected
// thing; another character of the world is.
TEST_F(NetworkBar, APlayersCharacterInTheSessionCannotBeDeleted)
{
    ASSERT_NO_FATAL_FAILURE(EnterAsStoryteller());
    SetCurrentFocus(lead);
    StElement("sbDeleteObjectButton")->Callback(UICALLBACK_LEFTCLICK, 0);
    EXPECT_EQ(Last(cuiStatusBar_pOutput), gameString_Get("UI_STSBDELTHINGERROR"));
    EXPECT_EQ(lead->flags & THING_FLAG_DESTROYED, 0u);

    SetCurrentFocus(other);
    other->flags |= CUISTATUSBARST_FLAG_PROTECTED;
    StElement("sbDeleteObjectButton")->Callback(UICALLBACK_LEFTCLICK, 0);
    EXPECT_EQ(Last(cuiStatusBar_pOutput), gameString_Get("UI_STSBDELETEPROTECTED"));
    EXPECT_EQ(other->flags & THING_FLAG_DESTROYED, 0u);

    other->flags &= ~CUISTATUSBARST_FLAG_PROTECTED;
    StElement("sbDeleteObjectButton")->Callback(UICALLBACK_LEFTCLICK, 0);
    EXPECT_NE(other->flags & THING_FLAG_DESTROYED, 0u);
    Frames(2);
    SetCurrentFocus(nullptr);
    StElement("sbDeleteObjectButton")->Callback(UICALLBACK_LEFTCLICK, 0);
    EXPECT_EQ(Last(cuiStatusBar_pOutput), gameString_Get("UI_STSBDELETENOSELECTION"));
}

// The pause box holds the game for everyone; the bar opened again shows it
// checked while the game is paused, and unchecked it lets the game go on.
TEST_F(NetworkBar, ReopeningTheStorytellerBarShowsThePauseBoxCheckedWhilePaused)
{
    ASSERT_NO_FATAL_FAILURE(EnterAsStoryteller());
    ASSERT_NE(cuiStatusBarST_pPauseCheck, nullptr);
    EXPECT_EQ(cuiStatusBarST_pPauseCheck->checked, 0);
    ClickElement(cuiStatusBarST_pMenu, "sbPauseButton");
    EXPECT_EQ(stdClock.gamePaused, 1);
    EXPECT_EQ(Last(cuiStatusBar_pOutput), gameString_Get("UI_STSBPAUSE"));

    ClickElement(cuiStatusBarST_pMenu, "sbSTCharacterButton");
    ASSERT_EQ(pStatusBar->pCurMenu, cuiStatusBarMP_pMenu);
    cuiStatusBarST_pPauseCheck->SetChecked(0);
    cuiStatusBarMP_pSTButton->Callback(UICALLBACK_LEFTCLICK, 0);
    ASSERT_EQ(pStatusBar->pCurMenu, cuiStatusBarST_pMenu);
    EXPECT_EQ(cuiStatusBarST_pPauseCheck->checked, 1);

    ClickElement(cuiStatusBarST_pMenu, "sbPauseButton");
    EXPECT_EQ(stdClock.gamePaused, 0);
    EXPECT_EQ(Last(cuiStatusBar_pOutput), gameString_Get("UI_STSBUNPAUSE"));
}

// Possessing another character hands control to it; possessing the one
// under control gives control back to the host's own character.
TEST_F(NetworkBar, PossessingTheControlledActorGivesControlBackToTheHostsCharacter)
{
    ASSERT_NO_FATAL_FAILURE(EnterAsStoryteller());
    ASSERT_EQ(cuiStatusBarST_Possess(other), 1);
    EXPECT_EQ(GetCurrentControl(), other);
    EXPECT_EQ(cuiStatusBarST_pPossessCheck->checked, 1);
    EXPECT_NE(Last(cuiStatusBar_pOutput).find(other->GetName()), std::string::npos);
    ASSERT_EQ(cuiStatusBarST_Possess(other), 1);
    EXPECT_EQ(GetCurrentControl(), lead);
    EXPECT_EQ(cuiStatusBarST_pPossessCheck->checked, 0);
    EXPECT_EQ(cuiStatusBarST_Possess(nullptr), 0);
}

// The storyteller's bar brings the object and scene panes, whose boxes open
// and close them; the bar's end takes the panes with it.
TEST_F(NetworkBar, TheStorytellerBarsBoxesOpenAndCloseItsPanes)
{
    ASSERT_NO_FATAL_FAILURE(EnterAsStoryteller());
    ASSERT_TRUE(cuiSTObjectPane_bLoaded);
    ASSERT_TRUE(cuiSTScenePane_bLoaded);
    EXPECT_FALSE(cuiSTObjectPane_IsOpen());
    ClickElement(cuiStatusBarST_pMenu, "sbObjectPaneCheck");
    EXPECT_TRUE(cuiSTObjectPane_IsOpen());
    ClickElement(cuiStatusBarST_pMenu, "sbObjectPaneCheck");
    EXPECT_FALSE(cuiSTObjectPane_IsOpen());
    ClickElement(cuiStatusBarST_pMenu, "sbScenePaneCheck");
    EXPECT_TRUE(cuiSTScenePane_IsOpen());
    ClickElement(cuiStatusBarST_pMenu, "sbScenePaneCheck");
    EXPECT_FALSE(cuiSTScenePane_IsOpen());

    cuiStatusBar_Shutdown();
    EXPECT_FALSE(cuiSTObjectPane_bLoaded);
    EXPECT_FALSE(cuiSTScenePane_bLoaded);
    cuiStatusBar_Startup();
}

// The actor pane's mode button shows the storyteller bar's pictures of the
// chosen character's attitude; when the bar goes, the pane's menu goes after
// it and must not let go of those pictures a second time.
TEST_F(NetworkBar, TheActorPanesModeButtonKeepsNoPictureOfTheBarThatWent)
{
    ASSERT_NO_FATAL_FAILURE(EnterAsStoryteller());
    ClickElement(cuiStatusBarST_pMenu, "sbActorPaneCheck");
    Frames(1);
    ASSERT_NE(cuiSTActorPane_pMenu, nullptr);
    ASSERT_TRUE(cuiSTActorPane_pMenu->IsOpen());
    UiButton* mode = cuiSTActorPane_pMenu->FindButton("stapCharMode");
    ASSERT_NE(mode, nullptr);
    ASSERT_NE(mode->pNormal, nullptr);
    // The attitude's picture covers the whole button, not a corner of it.
    EXPECT_EQ(mode->pNormal->width, mode->width);
    EXPECT_EQ(mode->pNormal->height, mode->height);
    cuiStatusBar_Shutdown();
    uiMenu_FlushDeleted();
    cuiStatusBar_Startup();
}

// The storyteller's pause and the host's loading show a client a panel that
// says which of the two holds its game.
TEST_F(NetworkBar, AClientsPauseAndLoadingScreensSayWhatHoldsTheGame)
{
    ASSERT_NO_FATAL_FAILURE(EnterAsClient());
    for (const auto& [menu, title] : {std::pair{1, "netPauseTitle"}, std::pair{0, "netLoadTitle"}}) {
        ASSERT_EQ(netGame.OnPause(NetPause{static_cast<uint8_t>(menu), 1}), 1) << title;
        auto* shown = static_cast<UiMenu*>(netGame.pPauseScreen);
        ASSERT_NE(shown, nullptr) << title;
        UiElement* e = shown->FindElement(title);
        ASSERT_NE(e, nullptr) << title;
        EXPECT_FALSE(e->IsHidden()) << title;
        EXPECT_EQ(netGame.OnPause(NetPause{static_cast<uint8_t>(menu), 0}), 1) << title;
        EXPECT_EQ(netGame.pPauseScreen, nullptr) << title;
    }
}

// The focus the storyteller picks is named in its bar; the host's backslash
// switches between the multiplayer and the storyteller's bars.
TEST_F(NetworkBar, TheStorytellersFocusIsNamedAndBackslashSwitchesTheBars)
{
    ASSERT_NO_FATAL_FAILURE(EnterAsStoryteller());
    ASSERT_NE(cuiStatusBarST_pTargetDescription, nullptr);
    EXPECT_EQ(Last(cuiStatusBarST_pTargetDescription), other->GetName());
    SetCurrentFocus(lead);
    EXPECT_EQ(Last(cuiStatusBarST_pTargetDescription), lead->GetName());

    GameKey(SDL_SCANCODE_BACKSLASH);
    EXPECT_EQ(pStatusBar->pCurMenu, cuiStatusBarMP_pMenu);
    EXPECT_EQ(netGame.bStorytellerMode, 0u);
    GameKey(SDL_SCANCODE_BACKSLASH);
    EXPECT_EQ(pStatusBar->pCurMenu, cuiStatusBarST_pMenu);
    EXPECT_EQ(netGame.bStorytellerMode, 1u);

    // The console's "rename" names the focus anew, and the bar shows the new name.
    SetCurrentFocus(other);
    ASSERT_EQ(cuiConsole_Execute("rename Bob"), 1);
    EXPECT_STREQ(other->GetName(), "Bob");
    EXPECT_EQ(Last(cuiStatusBarST_pTargetDescription), "Bob");
}
