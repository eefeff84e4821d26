// What the online lobby tells the player when the room answers no: each of
// the server's refusals (handed to the online layer as the room would send
// them) comes to the message box the lobby shows, and the lobby goes back to
// the room it was in.

#include <gtest/gtest.h>

#include <string>

#include "Game/Net/netLobby.h"
#include "Game/Net/netWON.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiDialog.h"
#include "Gameutil/gameString.h"
#include "UI/uiMain.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "base/stdDebug.h"
#include "platform/platFile.h"
#include "platform/platOnline.h"
#include "support/kuiWriter.h"
#include "support/uiTestKit.h"

namespace {

// Hands the online layer XMPP stanzas in its test mode, without a server, and checks which message
// the lobby shows and which room it ends in. ConnectRoom starts an entry and moves currentRoom at
// once, Inject delivers the room's answer, netLobby.Update lets the lobby act on it, and TakeBox
// reads and closes the message box. SetUp builds that box from a layout held in memory. No string
// table is loaded, so the texts compared are the string names themselves.
std::string Last(const UiTextBox* pBox)
{
    return pBox && pBox->pLastItem && pBox->pLastItem->pText ? pBox->pLastItem->pText : "";
}

// Only delivers the stanza; the tests call netLobby.Update afterwards for the lobby to react. It
// returns void because ASSERT macros need that.
void Inject(const std::string& xml)
{
    ASSERT_EQ(platOnline_InjectStanza(xml.data(), xml.size()), PLATONLINE_OK);
}

// Builds an error presence sent from the player's own place in the room. The nickname "alice" has
// to match the userName set in SetUp, and the condition becomes the name of the element inside the
// error.
std::string Refusal(const char* pRoomNode, const char* pCondition)
{
    return std::string("<presence from='") + pRoomNode + "@conference.localhost/alice' type='error'>"
           "<error type='cancel'><" + pCondition + " xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></presence>";
}

class OnlineMessages : public testing::Test {
protected:
    void SetUp() override
    {
        uiTestKit_Startup();
        uiMain_Shutdown();
        uiMain_Startup();
        gameString_Startup();
        uiTestKit_AddTga("panel.tga", 64, 64, 0xFF302820);
        uiTestKit_AddTga("button.tga", 64, 64, 0xFF302820);
        KuiLayout box;
        // The smallest layout the message box needs here: text boxes for title and text, which
        // TakeBox reads, and the two buttons.
        box.Property("name=messageBox").Property("dialog=1").Property("ontop=1").Quad(
            {"mat=panel.tga", "pos=0,0", "size=64,64"});
        box.Element("textbox", {"name=mbTitle", "size=60,10", "font=" + std::string(UITESTKIT_FONT)});
        box.Element("textbox", {"name=mbTextBox", "pos=0,10", "size=60,10", "font=" + std::string(UITESTKIT_FONT)});
        box.Element("button", {"name=mbOkButton", "pos=0,30", "size=8,8", "bitmap=button.tga"});
        box.Element("button", {"name=mbCancelButton", "pos=20,30", "size=8,8", "bitmap=button.tga"});
        const std::string text = kuiWriter_Write(box);
        platFile_AddMemoryFile("ui\\messageBox.kui", text.data(), text.size());
        // A global other suites share, so its value is kept and put back in TearDown.
        savedStartup = cui_bStartup;
        cui_bStartup = 1;
        platOnline_Initialize();
        platOnline_SetTestMode(true);
        // Mode, state and name are written by hand, since OpenOnline and Login would need a
        // server.
        netLobby.mode = NETLOBBY_MODE_ONLINE;
        netLobby.state = NETLOBBY_STATE_LOBBY;
        std::snprintf(netLobby.userName, sizeof netLobby.userName, "%s", "alice");
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        // A test that fails before TakeBox leaves its box open, so it is ended before the dialogs
        // shut down.
        if (cuiDialog_pMessageBox) cuiDialog_End(cuiDialog_pMessageBox, CUIDIALOG_RESULT_OK);
        netLobby_Shutdown();
        cuiDialog_Shutdown();
        uiMenu_PopAllLayers();
        uiMenu_FlushDeleted();
        cui_bStartup = savedStartup;
        gameString_Shutdown();
        uiTestKit_Shutdown();
        // Checked last, so assertions raised while shutting down count as well.
        EXPECT_EQ(stdDebug_nAssertions, 0u);
    }
    // The box shown: its title and text, then it is closed.
    std::pair<std::string, std::string> TakeBox()
    {
        CuiDialog* d = cuiDialog_pMessageBox;
        // No box gives two empty strings, so a missing message fails the comparison instead of
        // reading through null.
        if (!d) return {};
        // Both texts are copied before the dialog ends, as its text boxes may be gone afterwards.
        std::pair<std::string, std::string> r{Last(d->pTitle), Last(d->pTextBox)};
        cuiDialog_End(d, CUIDIALOG_RESULT_OK);
        return r;
    }
    int savedStartup = 0;
};

TEST_F(OnlineMessages, EachRefusalOfTheRoomIsToldAndTheLobbyStaysWhereItWas)
{
    // Three conditions have a text of their own. Any other falls to the general server error,
    // followed by the online layer's words, as item-not-found shows.
    const struct {
        const char* pCondition;
        const char* pText;
    } cases[] = {
        {"conflict", "UI_NET_NAMEINUSE"},
        {"not-authorized", "UI_NET_WRONGROOMPASSWORD"},
        {"service-unavailable", "UI_NET_ROOMFULL"},
        {"item-not-found", "UI_NET_SERVERERROR the server refused the request"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pCondition);
        ASSERT_EQ(netLobby.ConnectRoom("hall", "Hall", nullptr, 0, 0), 1);
        // The handle is set while the answer is still open, so the 0 checked below is really the
        // refusal's doing.
        EXPECT_NE(netLobby.currentRoom, 0);
        Inject(Refusal("hall", c.pCondition));
        netLobby.Update();
        const auto box = TakeBox();
        EXPECT_EQ(box.first, "UI_NET_JOINROOMERROR");
        EXPECT_EQ(box.second, c.pText);
        EXPECT_EQ(netLobby.currentRoom, 0) << "no room, as before";
        EXPECT_STREQ(netLobby.currentRoomName, "");
    }
}

TEST_F(OnlineMessages, ARefusedNewRoomGoesBackToTheRoomBefore)
{
    ASSERT_EQ(netLobby.ConnectRoom("hall", "Hall", nullptr, 0, 0), 1);
    // Status 110 is the multi-user chat protocol's mark for one's own presence, which confirms
    // that the player is in the room.
    Inject("<presence from='hall@conference.localhost/alice'><x xmlns='http://jabber.org/protocol/muc#user'>"
           "<status code='110'/></x></presence>");
    // The lobby screen the entered room opens is not part of this test.
    cui_bStartup = 0;
    netLobby.Update();
    cui_bStartup = 1;
    ASSERT_STREQ(netLobby.currentRoomName, "Hall");
    const int hall = netLobby.currentRoom;
    // Trying a second room keeps the first in previousRoom until the answer comes, so there is
    // something to return to.
    ASSERT_EQ(netLobby.ConnectRoom("crypt", "Crypt", "pw", 0, 0), 1);
    EXPECT_EQ(netLobby.previousRoom, hall);
    Inject(Refusal("crypt", "not-authorized"));
    netLobby.Update();
    EXPECT_EQ(TakeBox().second, "UI_NET_WRONGROOMPASSWORD");
    EXPECT_EQ(netLobby.currentRoom, hall);
    EXPECT_EQ(netLobby.previousRoom, 0);
    // The old room's session has to stay open through the attempt; restoring the handle alone
    // would leave the player in a closed room.
    EXPECT_TRUE(platOnline_RoomIsOpen(hall));
    EXPECT_STREQ(netLobby.currentRoomName, "Hall");
}

TEST_F(OnlineMessages, WithoutTheServerOrWithAListedNameNoRoomIsMadeOrEnteredAndTheMessageSaysWhy)
{
    // One room is listed by hand, so the name "Hall" is found taken while "Crypt" gets as far as
    // the login check.
    netLobby.numRooms = 1;
    std::snprintf(netLobby.rooms[0].displayName, sizeof netLobby.rooms[0].displayName, "%s", "Hall");
    EXPECT_EQ(netLobby.CreateRoom("Hall", nullptr, 0), 0);
    EXPECT_EQ(TakeBox(), std::make_pair(std::string("UI_NET_WONERROR"), std::string("UI_NET_ROOMEXISTS")));
    EXPECT_EQ(netLobby.CreateRoom("Crypt", nullptr, 0), 0) << "not logged in";
    EXPECT_EQ(TakeBox(), std::make_pair(std::string("UI_NET_WONERROR"), std::string("UI_NET_CANTCREATEROOM")));
    // A room to enter without the server: the layer's text of it.
    platOnline_SetTestMode(false);
    // With test mode off there is no connection, so ConnectRoom fails in the call itself and shows
    // its box without an Update.
    EXPECT_EQ(netLobby.ConnectRoom("hall", "Hall", nullptr, 0, 0), 0);
    EXPECT_EQ(TakeBox(),
              std::make_pair(std::string("UI_NET_WONERROR"), std::string("UI_NET_SERVERERROR not connected to the server")));
    EXPECT_EQ(netLobby.currentRoom, 0);
    EXPECT_EQ(netLobby.CreateRoom("", nullptr, 0), 0);
    EXPECT_EQ(netLobby.CreateRoom(std::string(40, 'n').c_str(), nullptr, 0), 0);
    EXPECT_EQ(cuiDialog_pMessageBox, nullptr) << "a name that cannot be a room's is no message";
}

}  // namespace
